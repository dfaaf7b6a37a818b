// Forms (top-level windows), the application object with its screen, timers
// and the dialog-on-demand slot.
//
// A form is a windowed control without a parent; its peer is a top-level
// window. Left/Top are the window frame's position, Width/Height the size
// inside the frame; a main menu, when set, takes the top of that and the
// client area is the rest.
//
// Building a form: the constructor (or the code that creates it) builds the
// controls, then calls DoCreate() once, which runs OnCreate. TFormSlot and
// TApplication::CreateForm do that call.
//
// Closing: Close() asks OnCloseQuery, then OnClose decides with a
// TCloseAction (default caHide); caFree frees the form after the current
// event (Release()), never inside its own handler. Closing the main form
// ends the application's loop.
//
// ShowModal() runs a local loop until ModalResult is set (a button with a
// modal result sets it) or the form is closed, and returns ModalResult; a
// close query refusing keeps the dialog open.
//
// KeyPreview: the form's OnKeyDown/OnKeyUp/OnKeyPress see the keys of all its
// controls first; a key set to 0 there does not reach the control. Then the
// main menu's shortcuts get the key, then the control.
//
// Dialog keys come before all that: Enter that the focused control does not
// want clicks the focused button, or else the button marked Default; Esc
// clicks the button marked Cancel (only buttons that are shown and enabled,
// with no shift key held). A key a button took goes no further. A button
// with a modal result closes a modal form so.
//
// Everything here runs on the window thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/rtl/dialogs.h"

namespace qmx {

class TApplication;
class TMainMenu;
class TQtDispatcher;
class TScreen;
class ITimerSource;

enum TFormStyle : uint8_t { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
QMX_ENUM_NAMES(TFormStyle, "fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop")

enum TPosition : uint8_t {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
QMX_ENUM_NAMES(TPosition, "poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
               "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter")

enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
QMX_ENUM_NAMES(TWindowState, "wsNormal", "wsMinimized", "wsMaximized")

enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };
QMX_ENUM_NAMES(TCloseAction, "caNone", "caHide", "caFree", "caMinimize")

using TCloseEvent = TEvent<void(TObject&, TCloseAction&)>;
using TCloseQueryEvent = TEvent<void(TObject&, bool&)>;

// A private window message (2000, 2001, ...) with its two parameters.
struct TMessage {
    int Msg = 0;
    intptr_t WParam = 0;
    intptr_t LParam = 0;
    intptr_t Result = 0;
};
using TMessageEvent = TEvent<void(TObject&, TMessage&)>;

class TCustomForm : public TWinControl, public IModalResultTarget, public IKeyPreviewTarget {
    QMX_DECLARE_CLASS(TCustomForm)
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    // The application this form belongs to (through its owners; nullptr
    // for a form outside any application).
    TApplication* Application() const { return app_; }

    // Runs OnCreate once; the creating code calls it when the controls are
    // built.
    void DoCreate();
    bool Created() const { return created_; }

    // ---- showing and closing ----
    void SetVisible(bool visible) override;
    // Shows the window in front.
    void Show();
    TModalResult ShowModal();
    bool Modal() const { return modalRun_ != nullptr; }
    TModalResult GetModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) override;
    // The operator's or the code's close request.
    void Close();
    // OnCloseQuery's answer (true when there is none).
    virtual bool CloseQuery();
    // Frees the form once the current event is over: from the event loop
    // that was running when it was asked, never inside a loop nested in code
    // still running for the form (a message box raised while it hides); a
    // modal form is freed after its ShowModal has returned.
    void Release();
    bool Releasing() const { return releasing_; }
    // True while the form is being closed (hidden at the end of its modal
    // run, or by Close): what its controls do on losing the focus then
    // judges nothing, since what was typed is dropped or already taken.
    bool Closing() const { return closing_; }

    // ---- window properties ----
    TFormBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TFormStyle GetFormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    TPosition GetPosition() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    TWindowState GetWindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);
    bool KeyPreview = false;
    int ClientWidth() const override { return GetWidth(); }
    int ClientHeight() const override;
    int GetClientWidth() const { return ClientWidth(); }
    int GetClientHeight() const { return ClientHeight(); }

    // The main menu shown above the client area (nullptr: none).
    TMainMenu* GetMenu() const { return menu_; }
    void SetMenu(TMainMenu* menu);

    // The focused control inside this form (nullptr: none).
    TWinControl* ActiveControl() const;

    // ---- events ----
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    // Private messages posted to the form (TApplication::PostMessage).
    TMessageEvent OnMessage;

    // ---- input: what the window reports, and what tests do as the operator ----
    void DoKeyDown(uint16_t& key, TShiftState shift) override;
    void DoKeyUp(uint16_t& key, TShiftState shift) override;
    void DoKeyPress(char& key) override;
    void PreviewKeyDown(TWinControl& control, uint16_t& key, TShiftState shift) override;
    void PreviewKeyUp(TWinControl& control, uint16_t& key, TShiftState shift) override;
    void PreviewKeyPress(TWinControl& control, char& key) override;
    bool DialogKey(TWinControl& focused, uint16_t key, TShiftState shift) override;
    void DoActivate();
    void DoDeactivate();
    // The window was resized or moved by the operator (or the window
    // system): bounds follow, children realign, OnResize runs.
    void WindowGeometryChanged(int left, int top, int width, int height);
    // Resizes the window as the operator would by dragging its border.
    void OperatorResize(int width, int height);
    // A private message reached the form: runs OnMessage.
    virtual void WndProc(TMessage& message);

    // Keeps the weak references of posted work (messages, the release).
    std::weak_ptr<void> AliveToken() const { return alive_; }

protected:
    void Notification(TComponent* component, TOperation operation) override;
    QWidget* ClientWidget() const override;
    void BoundsChanged() override;
    void TextChanged() override;
    virtual void DoClose(TCloseAction& action);
    virtual void DoShow();
    virtual void DoHide();

private:
    friend class TApplication;
    class TFormPeer;
    // The modal close: query, OnClose; ModalResult back to none on refusal.
    void CloseModal();
    // Queues the deletion (Release without the modal wait).
    void PostRelease();
    void ApplyWindowFlags();
    void ApplyPosition();
    void LayoutPeer();
    int MenuBarHeight() const;
    bool RunShortCut(uint16_t key, TShiftState shift);

    TApplication* app_ = nullptr;
    TFormPeer* peer_ = nullptr;
    QWidget* client_ = nullptr;
    TMainMenu* menu_ = nullptr;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    TModalResult modalResult_ = mrNone;
    struct TModalRun;
    TModalRun* modalRun_ = nullptr;
    bool created_ = false;
    bool releasing_ = false;
    bool releaseAfterModal_ = false;
    bool closing_ = false;
    bool positioned_ = false;
    bool syncingGeometry_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class TForm : public TCustomForm {
    QMX_DECLARE_CLASS(TForm)
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// ---- data modules ------------------------------------------------------------------

// A container of non-visual components (datasets among them) without a
// window. One that belongs to an application (through its owners) is on
// the application's screen list while it exists.
class TDataModule : public TComponent {
    QMX_DECLARE_CLASS(TDataModule)
public:
    explicit TDataModule(TComponent* owner);
    ~TDataModule() override;
    TApplication* Application() const { return app_; }

private:
    friend class TApplication;
    TApplication* app_ = nullptr;
};

// ---- timers ----------------------------------------------------------------------

// Where timers get their ticks: the runtime's timers, or a manual clock in
// tests.
class ITimerSource {
public:
    virtual ~ITimerSource() = default;
    // Calls fire every intervalMs (> 0) until Stop; returns the timer's id.
    virtual int Start(int intervalMs, std::function<void()> fire) = 0;
    virtual void Stop(int id) = 0;
};

// The runtime's timers (window thread).
class TRuntimeTimerSource final : public ITimerSource {
public:
    TRuntimeTimerSource();
    ~TRuntimeTimerSource() override;
    int Start(int intervalMs, std::function<void()> fire) override;
    void Stop(int id) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Virtual time: Advance(ms) fires every timer that falls due, in the order of
// their due times (equal times: the earlier started first), a periodic timer
// as often as its interval fits.
class TManualTimerSource final : public ITimerSource {
public:
    int Start(int intervalMs, std::function<void()> fire) override;
    void Stop(int id) override;
    void Advance(int64_t ms);
    int64_t Now() const { return now_; }
    size_t ActiveCount() const { return timers_.size(); }

private:
    struct TEntry {
        int Interval = 0;
        int64_t Due = 0;
        uint64_t Order = 0;
        std::shared_ptr<std::function<void()>> Fire;
    };
    std::map<int, TEntry> timers_;
    int64_t now_ = 0;
    int nextId_ = 1;
    uint64_t nextOrder_ = 0;
};

class TTimer : public TComponent {
    QMX_DECLARE_CLASS(TTimer)
public:
    // Ticks come from the owner's application, else from the runtime.
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    int GetInterval() const { return interval_; }
    void SetInterval(int ms);
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Another tick source (tests); nullptr: the runtime's again.
    void SetTimerSource(ITimerSource* source);
    bool Running() const { return id_ != 0; }
    // What a tick does: runs OnTimer.
    virtual void Timer();

    // Ticks while Enabled and Interval > 0.
    TEvent<void(TObject&)> OnTimer;

private:
    ITimerSource& Source();
    void Restart();

    int interval_ = 1000;
    bool enabled_ = true;
    ITimerSource* source_ = nullptr;
    std::unique_ptr<ITimerSource> ownSource_;
    int id_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// ---- the screen -------------------------------------------------------------------

class TScreen {
public:
    explicit TScreen(TApplication& app) : app_(app) {}
    // The cursor shown everywhere while it is not crDefault.
    TCursor GetCursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    // Cursors of the program's own, by number, loaded from picture files.
    void SetCursorFile(TCursor cursor, const std::string& fileName);
    bool HasCursor(TCursor cursor) const;
    int PixelsPerInch() const;
    // Colours the primary screen shows: 2^depth up to 8 bits per pixel,
    // -1 (unlimited) for deeper screens.
    int64_t ColorCount() const;
    // Primary screen size and its work area (without task bars).
    int Width() const;
    int Height() const;
    int WorkAreaWidth() const;
    int WorkAreaHeight() const;
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TCustomForm* Forms(int index) const { return forms_.at(static_cast<size_t>(index)); }
    bool FormExists(const TCustomForm* form) const;
    TCustomForm* ActiveForm() const { return activeForm_; }
    TWinControl* ActiveControl() const;
    // The application's data modules, in order of creation.
    int DataModuleCount() const { return static_cast<int>(dataModules_.size()); }
    TDataModule* DataModules(int index) const;  // EListError out of range

private:
    friend class TCustomForm;
    friend class TDataModule;
    friend class TApplication;
    TApplication& app_;
    std::vector<TCustomForm*> forms_;
    std::vector<TDataModule*> dataModules_;
    TCustomForm* activeForm_ = nullptr;
    TCursor cursor_ = crDefault;
    std::map<TCursor, std::string> cursorFiles_;
};

// ---- the application ----------------------------------------------------------

using TExceptionEvent = std::function<void(TObject& sender, std::exception_ptr error)>;

// The running program's window-thread services. An ordinary object the
// program owns (needs the GUI runtime, TGuiSession, to exist). Forms it owns
// are freed with it.
class TApplication : public TComponent {
    QMX_DECLARE_CLASS(TApplication)
public:
    // dialogs: where unhandled exceptions are shown (nullptr: standard
    // error); timers: the tick source of the application's timers (nullptr:
    // the runtime's).
    explicit TApplication(IDialogService* dialogs = nullptr, ITimerSource* timers = nullptr);
    ~TApplication() override;

    TQtDispatcher& Dispatcher() const { return *dispatcher_; }
    TScreen& Screen() { return screen_; }
    const TScreen& Screen() const { return screen_; }
    ITimerSource& Timers() const { return *timers_; }
    IDialogService* Dialogs() const { return dialogs_; }

    // Creates a form owned by the application (the constructor gets the
    // application as owner, then args), runs its OnCreate; the first one
    // becomes the main form.
    template <class F, class... A>
    F* CreateForm(A&&... args) {
        auto* form = new F(this, std::forward<A>(args)...);
        FormCreated(*form);
        return form;
    }
    TCustomForm* MainForm() const { return mainForm_; }

    // Handles everything pending (runtime events and queued work).
    void ProcessMessages();
    // Handles what is pending but the operator's mouse and keys: the windows
    // repaint while a step waits, and nothing the operator does runs inside it.
    void ProcessMessagesWithoutInput();
    // Waits for the next event and handles it with everything pending.
    void HandleMessage();
    // Shows the main form and runs the main loop until Terminate (closing
    // the main form terminates).
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Queues a private message for the form; it reaches form.WndProc on the
    // window thread unless the form is gone by then. Any thread.
    void PostMessage(TCustomForm& form, int msg, intptr_t wparam = 0, intptr_t lparam = 0);

    std::string Title;
    // The executable's full name.
    std::string ExeName() const;
    int HintPause = 500;
    int HintHidePause = 2500;
    // The program's icon, from a picture file (PNG).
    void SetIconFile(const std::string& fileName);
    const std::string& IconFile() const { return iconFile_; }
    // Brings the program's active (or main) window to the front.
    void BringToFront();

    // An exception escaping an event handler: OnException when set, else a
    // message box through the dialog service, else the standard error.
    TExceptionEvent OnException;
    void HandleException(std::exception_ptr error);
    // Runs fn, handing an escaping exception to HandleException.
    void Guard(const std::function<void()>& fn);

private:
    friend class TCustomForm;
    void FormCreated(TCustomForm& form);
    void EndModalLoops();

    IDialogService* dialogs_;
    std::unique_ptr<TQtDispatcher> dispatcher_;
    std::unique_ptr<ITimerSource> ownTimers_;
    ITimerSource* timers_;
    TScreen screen_{*this};
    TCustomForm* mainForm_ = nullptr;
    bool terminated_ = false;
    std::string iconFile_;
    std::vector<TCustomForm*> modalForms_;
};

// The application a component belongs to through its owners (nullptr: none).
TApplication* ApplicationOf(const TComponent* component);

// ---- dialogs on demand ----------------------------------------------------------

// Holds a dialog that is created when it is needed and not open: kept while
// it exists (a dialog that hides on close is reused), forgotten when it frees
// itself on close (caFree: the next use builds it afresh from its design),
// freed with the slot at shutdown.
class TFormSlotBase : public TComponent {
public:
    TFormSlotBase() : TComponent(nullptr) {}
    ~TFormSlotBase() override;
    bool Exists() const { return form_ != nullptr; }
    // Frees the dialog now (not from inside its own handlers).
    void Free();

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void Hold(TCustomForm* form);
    TCustomForm* form_ = nullptr;
};

template <class F>
class TFormSlot : public TFormSlotBase {
public:
    // make builds the dialog with its controls (owner and arguments as the
    // caller wants); DoCreate runs after it.
    explicit TFormSlot(std::function<F*()> make) : make_(std::move(make)) {}

    F* Form() const { return static_cast<F*>(form_); }
    // The open dialog, created when it is not.
    F& Open() {
        // A dialog that freed itself on close and waits to be deleted is no
        // longer open: a new one is built.
        if (form_ && form_->Releasing()) Free();
        if (!form_) {
            F* form = make_();
            Hold(form);
            form->DoCreate();
        }
        return *Form();
    }
    // Creates the dialog when it is not open, runs prepare (may be empty),
    // shows it modally and returns true (result: its ModalResult). When
    // creating or showing raises, the dialog is freed and false returned.
    bool ShowModal(const std::function<void(F&)>& prepare = {}, TModalResult* result = nullptr) {
        try {
            F& form = Open();
            if (prepare) prepare(form);
            const TModalResult r = form.ShowModal();
            if (result) *result = r;
            return true;
        } catch (...) {
            Free();
            if (result) *result = mrNone;
            return false;
        }
    }

private:
    std::function<F*()> make_;
};

}  // namespace qmx
