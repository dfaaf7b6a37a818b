/*
 * Wraps the runtime's top-level windows as forms and supplies the timers, screen data, data
 * modules, application object and form slots around them. Events reach a form through its window
 * object, which reports geometry, activation, keys and close requests; changes made in code travel
 * the other way, with a flag that stops the two from echoing. ShowModal runs a nested event loop
 * that a modal result, Terminate or the form's deletion ends. Deferred work holds a weak token, so
 * it can tell that its object has gone. Exceptions from guarded handlers go to the application, or
 * to standard error if there is none.
 */
#include "platform/controls/forms.h"
#include "platform/controls/window_modality.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QIcon>
#include <QMenuBar>
#include <QMetaObject>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/controls/qt_controls_p.h"
#include "platform/controls/qt_dispatcher.h"

#include "platform/controls/menus.h"
#include "platform/controls/qt_menus_p.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// Writes what an exception says when nobody else can show it.
void ReportToStandardError(std::exception_ptr error) {
    try {
        // An exception_ptr cannot be inspected directly; rethrowing it here lets the catch clauses
        // sort it by type.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "unknown exception in an event handler\n");
    }
}

// The application of the program's windows, for a window no owner ties to
// one (the chart editor's dialog is made without an owner): that of the
// modal window, the active window, else of any window that has one.
// Nullptr without a GUI runtime or when no window belongs to an application.
TApplication* ApplicationOfWindows() {
    if (!QApplication::instance()) return nullptr;
    const auto of = [](const QWidget* w) -> TApplication* {
        // A window that belongs to no form, such as one the runtime opened itself, makes the cast
        // give null, and the search goes on with the next candidate.
        const auto* form = w ? dynamic_cast<const TCustomForm*>(ControlOfWidget(w->window())) : nullptr;
        return form ? form->Application() : nullptr;
    };
    if (TApplication* app = of(QApplication::activeModalWidget())) return app;
    if (TApplication* app = of(QApplication::activeWindow())) return app;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (TApplication* app = of(w)) return app;
    return nullptr;
}

// Runs fn; an exception goes to the application (the form's, else that of
// the program's windows), or to the standard error when there is none.
// Nothing escapes into the runtime's loop.
void Guarded(TApplication* app, const std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        // The lookup is left until something has failed. app came in by value, so fn may delete
        // the form it was read from and the error still finds its way.
        if (!app) app = ApplicationOfWindows();
        if (app) app->HandleException(std::current_exception());
        else ReportToStandardError(std::current_exception());
    }
}

bool OffscreenRuntime() { return QGuiApplication::platformName() == QStringLiteral("offscreen"); }

// Puts a window in front (the off-screen runtime has no stacking).
void RaiseWindow(QWidget* window, bool activate) {
    if (OffscreenRuntime()) return;
    window->raise();
    if (activate) window->activateWindow();
}

// Marks a window made modal because a dialog was up when it was shown.
constexpr const char* kModalOverDialog = "qmxModalOverDialog";
// Marks a window the program shows of its own accord (window_modality.h).
constexpr const char* kOwnAccord = "qmxShownOfItsOwnAccord";

bool OwnAccord(const QWidget* window) { return window->property(kOwnAccord).toBool(); }

// Such a window, the dialogs gone: back to blocking nothing.
void EndModalOverDialog(QWidget* window) {
    // A window that was never marked has no such property; it reads as false and is left alone.
    if (!window->property(kModalOverDialog).toBool()) return;
    window->setProperty(kModalOverDialog, false);
    // The runtime takes a new modality only while the window is hidden.
    const bool shown = window->isVisible();
    if (shown) window->hide();
    window->setWindowModality(Qt::NonModal);
    if (shown) window->show();
}

}  // namespace

// ---- the form's window -----------------------------------------------------------

// The top-level window: an optional menu bar over the client widget that
// holds the controls.
class TCustomForm::TFormPeer : public TPeer<QWidget> {
public:
    explicit TFormPeer(TCustomForm* form) : TPeer<QWidget>(form, pfNone), form_(form) { setWindowFlags(Qt::Window); }

protected:
    bool event(QEvent* e) override {
        // The menu bar asks for another height when its menus are shown or
        // hidden: the client area follows it.
        if (e->type() == QEvent::LayoutRequest) {
            // LayoutPeer puts the client area at y = bar height, so a y that differs means the bar
            // has changed. Requests that leave the height alone cost no new layout.
            TCustomForm* f = Form();
            if (f && f->menu_ && f->client_->y() != f->MenuBarHeight())
                Guarded(f->app_, [f] {
                    f->LayoutPeer();
                    f->Realign();
                });
        }
        return TPeer<QWidget>::event(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        ReportGeometry();
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        ReportGeometry();
    }
    void closeEvent(QCloseEvent* e) override {
        // The form decides (close query, close action); the window stays
        // until it does.
        e->ignore();
        // Close may hide the window, end a modal run, terminate the program or release the form.
        // The event is refused beforehand, so the runtime does not hide the window by itself when
        // the form says no.
        if (TCustomForm* f = Form()) Guarded(f->app_, [f] { f->Close(); });
    }
    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        TCustomForm* f = Form();
        if (!f) return;
        if (e->type() == QEvent::ActivationChange) {
            // The same event type announces both gaining and losing activation, so the window's
            // present state decides which handler runs.
            const bool active = isActiveWindow();
            Guarded(f->app_, [f, active] { active ? f->DoActivate() : f->DoDeactivate(); });
        } else if (e->type() == QEvent::WindowStateChange) {
            const Qt::WindowStates s = windowState();
            // Minimized is tested first because a window minimized while maximized carries both
            // flags. The field is set directly: SetWindowState would ask the window to change
            // state again.
            f->windowState_ = (s & Qt::WindowMinimized) ? wsMinimized
                : (s & Qt::WindowMaximized)             ? wsMaximized
                                                        : wsNormal;
        }
    }
    void keyPressEvent(QKeyEvent* e) override {
        // A key a control did not take travels up to the window; the form
        // saw it already (KeyPreview) and must not get it twice.
        if (!OwnKey()) {
            e->ignore();
            return;
        }
        TCustomForm* f = Form();
        Guarded(f ? f->app_ : nullptr, [&] { TPeer<QWidget>::keyPressEvent(e); });
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (!OwnKey()) {
            e->ignore();
            return;
        }
        TCustomForm* f = Form();
        Guarded(f ? f->app_ : nullptr, [&] { TPeer<QWidget>::keyReleaseEvent(e); });
    }

private:
    // With control_ null the stored form is not handed out, and the event handlers above do
    // without it.
    TCustomForm* Form() const { return control_ ? form_ : nullptr; }
    // True when the focus is nowhere, on the window itself or on the client area. With the focus
    // on a control inside the form it is false, and the key handlers drop the event as one already
    // seen.
    bool OwnKey() const {
        const QWidget* focus = QApplication::focusWidget();
        return focus == nullptr || focus == this || (form_ && focus == form_->client_);
    }
    void ReportGeometry() {
        TCustomForm* f = Form();
        if (!f) return;
        f->LayoutPeer();
        // For a window pos() includes the frame, and so does the move() in BoundsChanged, so Left
        // and Top survive the round trip. Width and height leave the frame out on both sides.
        const QPoint p = pos();
        const int w = width(), h = height();
        Guarded(f->app_, [f, p, w, h] { f->WindowGeometryChanged(p.x(), p.y(), w, h); });
    }

    TCustomForm* form_;
};

// Lives on the stack of ShowModal. modalRun_ points to it during the run, so that SetModalResult,
// EndModalLoops and the destructor can end the wait.
struct TCustomForm::TModalRun {
    QEventLoop Loop;
};

// ---- TCustomForm ---------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TCustomForm, TWinControl)
    .Enum("BorderStyle", &TCustomForm::GetBorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable)
    .Enum("FormStyle", &TCustomForm::GetFormStyle, &TCustomForm::SetFormStyle).Default(fsNormal)
    .Enum("Position", &TCustomForm::GetPosition, &TCustomForm::SetPosition).Default(poDesigned)
    .Enum("WindowState", &TCustomForm::GetWindowState, &TCustomForm::SetWindowState).Default(wsNormal)
    .Bool("KeyPreview", &TCustomForm::KeyPreview).Default(false)
    .Int("ClientWidth", &TCustomForm::GetClientWidth, &TControl::SetClientWidth)
    .Int("ClientHeight", &TCustomForm::GetClientHeight, &TControl::SetClientHeight)
    .Obj("Menu", &TCustomForm::GetMenu, &TCustomForm::SetMenu)
    .Event("OnCreate", &TCustomForm::OnCreate)
    .Event("OnDestroy", &TCustomForm::OnDestroy)
    .Event("OnShow", &TCustomForm::OnShow)
    .Event("OnHide", &TCustomForm::OnHide)
    .Event("OnClose", &TCustomForm::OnClose)
    .Event("OnCloseQuery", &TCustomForm::OnCloseQuery)
    .Event("OnActivate", &TCustomForm::OnActivate)
    .Event("OnDeactivate", &TCustomForm::OnDeactivate)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TForm, TCustomForm)
QMX_END_CLASS()
// clang-format on

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    // The window and its client area have to exist before SetBounds below, because BoundsChanged
    // moves the one and lays out the other.
    peer_ = new TFormPeer(this);
    client_ = new QWidget(peer_);
    client_->show();
    AttachWidget(peer_);
    // A form is hidden until shown.
    LayoutState().Visible = false;
    // Null when no application stands in the owner chain. Such a form is in no screen list, and
    // its errors go through ApplicationOfWindows.
    app_ = ApplicationOf(owner);
    if (app_) app_->screen_.forms_.push_back(this);
    SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() {
    // A ShowModal further down the stack must get control back. It then finds its alive token
    // expired and returns mrCancel without touching the form.
    if (modalRun_) modalRun_->Loop.exit();
    // OnDestroy pairs with DoCreate: a form that never got that far does not fire it. The guard
    // keeps a handler's exception from leaving the destructor.
    if (created_ && OnDestroy) Guarded(app_, [this] { OnDestroy(*this); });
    // Owned components (the menu among them) go while the form is whole.
    Destroying();
    DestroyComponents();
    // An owned menu has already cleared menu_ through Notification. One still set here has another
    // owner, and its bar must leave peer_ first, or the runtime would delete the bar together with
    // its parent window.
    if (menu_) SetMenu(nullptr);
    if (app_) {
        auto& forms = app_->screen_.forms_;
        forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
        if (app_->screen_.activeForm_ == this) app_->screen_.activeForm_ = nullptr;
        if (app_->mainForm_ == this) app_->mainForm_ = nullptr;
    }
}

void TCustomForm::DoCreate() {
    if (created_) return;
    // Set before the handler runs, so a nested call does not fire OnCreate again. If the handler
    // raises, the form still counts as created and OnDestroy will run.
    created_ = true;
    if (OnCreate) OnCreate(*this);
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    // The menu is on its way out, so just the pointer is dropped; SetMenu would reach for the bar
    // of a dying menu. MenuBarHeight then gives 0 and the client area moves up to the top.
    if (operation == opRemove && component != nullptr && component == menu_) {
        // Its bar goes with it.
        menu_ = nullptr;
        LayoutPeer();
        Realign();
    }
}

QWidget* TCustomForm::ClientWidget() const { return client_; }

int TCustomForm::MenuBarHeight() const { return menu_ ? RuntimeMenuBar(*menu_)->sizeHint().height() : 0; }

// A window lower than its bar gives 0 instead of a negative height: with a bar of 22, a height of
// 240 leaves 218 and a height of 10 leaves 0.
int TCustomForm::ClientHeight() const { return std::max(0, GetHeight() - MenuBarHeight()); }

// The bar is a plain child at the top of the window and the client area takes the rest. Controls
// sit in client_, so their coordinates start below the bar. Call this after a change of size, menu
// or bar height.
void TCustomForm::LayoutPeer() {
    const int bar = MenuBarHeight();
    if (menu_) RuntimeMenuBar(*menu_)->setGeometry(0, 0, GetWidth(), bar);
    client_->setGeometry(0, bar, GetWidth(), std::max(0, GetHeight() - bar));
}

void TCustomForm::SetMenu(TMainMenu* menu) {
    if (menu == menu_) return;
    if (menu_) {
        QMenuBar* old = RuntimeMenuBar(*menu_);
        old->hide();
        // Without a parent the old bar is no longer deleted along with this window and stays with
        // its menu.
        old->setParent(nullptr);
        RemoveFreeNotification(menu_);
    }
    menu_ = menu;
    if (menu_) {
        // Asks for the opRemove call in Notification, without which menu_ would dangle once the
        // menu is freed elsewhere.
        FreeNotification(menu_);
        QMenuBar* bar = RuntimeMenuBar(*menu_);
        bar->setParent(peer_);
        bar->show();
    }
    // During destruction the client area and the controls need no new layout, so the detaching
    // above is enough.
    if (IsDestroying()) return;
    LayoutPeer();
    Realign();
}

bool TCustomForm::RunShortCut(uint16_t key, TShiftState shift) { return menu_ && menu_->IsShortCut(key, shift); }

void TCustomForm::BoundsChanged() {
    // While the flag is set the new bounds came from the window itself, and moving or resizing it
    // again would only echo them back.
    if (!syncingGeometry_) {
        peer_->move(GetLeft(), GetTop());
        peer_->resize(GetWidth(), GetHeight());
    }
    LayoutPeer();
    TWinControl::BoundsChanged();
}

void TCustomForm::WindowGeometryChanged(int left, int top, int width, int height) {
    // Bounds set from code come back as move and resize events; equal values end the round trip
    // here.
    if (left == GetLeft() && top == GetTop() && width == GetWidth() && height == GetHeight()) return;
    TValueScope syncingGeometry(syncingGeometry_, true);
    SetBounds(left, top, width, height);
}

void TCustomForm::OperatorResize(int width, int height) {
    // The size is read back from the window below instead of taken from the arguments, because the
    // runtime holds a resize to the window's minimum and maximum.
    peer_->resize(width, height);
    // A hidden window hears of it only when shown.
    WindowGeometryChanged(GetLeft(), GetTop(), peer_->width(), peer_->height());
}

void TCustomForm::TextChanged() { peer_->setWindowTitle(QString::fromStdString(text_)); }

void TCustomForm::ApplyWindowFlags() {
    // Dialog and tool windows replace the base type, while the other styles add hints to it.
    // Stay-on-top is added last so that it goes with whichever type was chosen.
    Qt::WindowFlags flags = Qt::Window;
    switch (borderStyle_) {
        case bsNone: flags |= Qt::FramelessWindowHint; break;
        case bsSingle: flags |= Qt::MSWindowsFixedSizeDialogHint; break;
        case bsDialog: flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint; break;
        case bsToolWindow:
        case bsSizeToolWin: flags = Qt::Tool; break;
        case bsSizeable: break;
    }
    if (formStyle_ == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
    // Must be read before the flags change, since setWindowFlags hides the window and the answer
    // would then be false.
    const bool shown = peer_->isVisible();
    peer_->setWindowFlags(flags);  // hides the window
    if (shown) peer_->show();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style) {
    if (style == borderStyle_) return;
    borderStyle_ = style;
    ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle style) {
    if (style == formStyle_) return;
    formStyle_ = style;
    ApplyWindowFlags();
}

void TCustomForm::SetWindowState(TWindowState state) {
    // For a hidden form the state is just stored; SetVisible picks the matching show call from it
    // later.
    windowState_ = state;
    if (!peer_->isVisible()) return;
    switch (state) {
        case wsNormal: peer_->showNormal(); break;
        case wsMinimized: peer_->showMinimized(); break;
        case wsMaximized: peer_->showMaximized(); break;
    }
}

void TCustomForm::ApplyPosition() {
    // Set before the early returns, so that placing happens once, at the first showing. Later
    // showings keep the position the user or the program gave the form.
    positioned_ = true;
    const TCustomForm* around = nullptr;
    switch (position_) {
        case poMainFormCenter: around = app_ ? app_->MainForm() : nullptr; break;
        case poOwnerFormCenter: around = dynamic_cast<const TCustomForm*>(Owner()); break;
        case poScreenCenter:
        case poDesktopCenter: break;
        // The remaining settings keep the bounds the form already has.
        default: return;
    }
    // A form cannot be centred on itself, and a hidden one would give a place the user does not
    // see; both cases fall back to the primary screen.
    if (around == this || (around && !around->GetVisible())) around = nullptr;
    TRect r;
    if (around) {
        r = around->BoundsRect();
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        const QRect g = screen->geometry();
        r = TRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
    // Half the difference in size goes on each side: around a form at Left 100 and 800 wide, a
    // form 320 wide lands at 100 + (800 - 320) / 2 = 340. A form larger than its surroundings gets
    // a negative offset and sticks out evenly.
    SetBounds(r.Left + (r.Width() - GetWidth()) / 2, r.Top + (r.Height() - GetHeight()) / 2, GetWidth(), GetHeight());
}

void TCustomForm::SetVisible(bool visible) {
    if (visible == GetVisible()) {
        // Showing a form that is already visible brings it forward without firing OnShow again or
        // changing its modality.
        if (visible) RaiseWindow(peer_, false);
        return;
    }
    TControl::SetVisible(visible);
    if (visible) {
        if (!positioned_) ApplyPosition();
        // OnShow runs before the window appears, so what the handler changes is there when it is
        // first seen. Placing comes earlier still, so the handler sees the final position and can
        // override it.
        DoShow();
        // A window shown while a modal one is up (a preview, a picture or a
        // progress window opened from a dialog) would be blocked by it: it
        // could neither be used nor closed, and code waiting for it would
        // wait for ever. It is modal itself until hidden. ShowModal sets its
        // own modality first; the main window stays behind every dialog.
        // A window the program shows of its own accord (the simulator's at a
        // reconnect) stays one of its own: made modal, it would leave the
        // dialog it came up over unable to close.
        if (peer_->isWindow() && peer_->windowModality() == Qt::NonModal && QApplication::activeModalWidget() &&
            !(app_ && app_->MainForm() == this) && !OwnAccord(peer_)) {
            // Has to come before the show calls below, because the runtime takes a new modality
            // only while the window is hidden. The mark tells this modality from the one ShowModal
            // sets, so that hiding undoes just this one.
            peer_->setWindowModality(Qt::ApplicationModal);
            peer_->setProperty(kModalOverDialog, true);
        }
        switch (windowState_) {
            case wsNormal: peer_->show(); break;
            case wsMinimized: peer_->showMinimized(); break;
            case wsMaximized: peer_->showMaximized(); break;
        }
        RaiseWindow(peer_, false);
    } else {
        peer_->hide();
        if (peer_->property(kModalOverDialog).toBool()) {
            peer_->setProperty(kModalOverDialog, false);
            peer_->setWindowModality(Qt::NonModal);
            // The dialog it was opened from takes the keys again.
            if (QWidget* dialog = QApplication::activeModalWidget()) RaiseWindow(dialog, true);
        }
        // OnHide comes last, when the window is gone and the borrowed modality has been lifted.
        DoHide();
    }
}

void TCustomForm::Show() {
    SetVisible(true);
    // Shown of its own accord over a dialog: the dialog keeps the keys.
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog && dialog != peer_ && OwnAccord(peer_)) RaiseWindow(dialog, true);
    else RaiseWindow(peer_, true);
}

void SetShownOfItsOwnAccord(TCustomForm& form, bool own) {
    // The mark is a property of the window, and SetVisible reads it while showing, so set it
    // before the form is shown. A form without a window is left unmarked.
    if (QWidget* window = form.Widget()) window->setProperty(kOwnAccord, own);
}

bool ShownOfItsOwnAccord(const TCustomForm& form) {
    const QWidget* window = form.Widget();
    return window && OwnAccord(window);
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(*this);
}

void TCustomForm::DoHide() {
    if (OnHide) OnHide(*this);
}

void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose) OnClose(*this, action);
}

bool TCustomForm::CloseQuery() {
    // Without a handler the answer is yes; a handler has to clear the flag to refuse.
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(*this, canClose);
    return canClose;
}

void TCustomForm::SetModalResult(TModalResult result) {
    modalResult_ = result;
    // This ends the wait but does not close the form yet: ShowModal wakes, asks CloseModal and may
    // go back to waiting. Setting mrNone leaves the loop running.
    if (modalRun_ && result != mrNone) modalRun_->Loop.exit();
}

TModalResult TCustomForm::ShowModal() {
    // A form that is visible, disabled or already modal is refused before anything has been
    // changed, so there is nothing to undo on this path.
    if (GetVisible() || !GetEnabled() || Modal()) throw EInvalidOperation("Cannot make a visible window modal");
    TModalRun run;
    // Handlers run during the wait may delete the form. The token is a local, so it can still be
    // asked when the members are gone.
    const std::weak_ptr<int> alive = alive_;
    modalRun_ = &run;
    modalResult_ = mrNone;
    // The list is how Terminate reaches the nested loops, and its becoming empty tells the
    // clean-up that the last dialog has closed.
    if (app_) app_->modalForms_.push_back(this);
    // Leaves the form as it was, also when a handler raises.
    struct TEnd {
        TCustomForm* form;
        const std::weak_ptr<int>& alive;
        ~TEnd() {
            // With the form deleted, even clearing its fields would touch freed memory.
            if (alive.expired()) return;
            form->closing_ = false;
            form->modalRun_ = nullptr;
            form->peer_->setWindowModality(Qt::NonModal);
            if (TApplication* app = form->app_) {
                auto& list = app->modalForms_;
                list.erase(std::remove(list.begin(), list.end(), form), list.end());
                // A window opened from the last dialog and still shown (one
                // that outlives it) blocks nothing once no dialog is up.
                if (list.empty())
                    for (int i = 0; i < app->Screen().FormCount(); ++i) EndModalOverDialog(app->Screen().Forms(i)->peer_);
            }
            // A release asked while it ran waits for the hide and its
            // consequences (a field's message box on losing the focus).
            if (form->releaseAfterModal_) {
                form->releaseAfterModal_ = false;
                form->PostRelease();
            }
        }
    } end{this, alive};
    peer_->setWindowModality(Qt::ApplicationModal);
    // Runs OnShow, which may already set a modal result; the loop below then does not wait at all.
    Show();
    for (;;) {
        const bool terminated = app_ && app_->Terminated();
        // The result and the termination are tested before waiting, because exec() starts afresh
        // and an exit() called earlier would not stop it.
        if (modalResult_ == mrNone && !terminated) run.Loop.exec();
        if (alive.expired()) return mrCancel;  // freed while it ran
        // Termination overrides the result and skips CloseQuery and OnClose, so a form cannot hold
        // up the end of the program here.
        if (app_ && app_->Terminated()) {
            modalResult_ = mrCancel;
            break;
        }
        if (modalResult_ != mrNone) {
            // CloseModal puts mrNone back when the close is refused. Example: a button sets mrOk,
            // the loop ends, OnCloseQuery says no, the result is mrNone again and the next round
            // waits on.
            CloseModal();
            if (modalResult_ != mrNone) break;
        }
    }
    closing_ = true;
    if (GetVisible()) SetVisible(false);
    // The value is copied before end is destroyed, so the clean-up does not affect what the caller
    // gets.
    return modalResult_;
}

void TCustomForm::CloseModal() {
    // caNone stands for a refused CloseQuery. If the query agrees, OnClose starts from caHide and
    // may change it.
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    switch (action) {
        case caNone: modalResult_ = mrNone; break;
        // The run is still on, so Release just notes the wish, and the clean-up of ShowModal posts
        // the deletion after the form has been hidden.
        case caFree: Release(); break;
        default: break;
    }
}

void TCustomForm::Close() {
    if (Modal()) {
        // The queries are left to ShowModal, which calls CloseModal once its loop has ended;
        // asking here as well would put the question to the user twice.
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    // Closing the main form ends the program, whichever action other than caNone the handler
    // chose.
    if (app_ && app_->MainForm() == this) {
        app_->Terminate();
        return;
    }
    switch (action) {
        case caHide: {
            TValueScope closing(closing_, true);
            SetVisible(false);
            break;
        }
        case caMinimize: SetWindowState(wsMinimized); break;
        // Close is often called from the form's own window event, so the form must outlive this
        // call; Release defers the deletion.
        case caFree: Release(); break;
        case caNone: break;
    }
}

void TCustomForm::Release() {
    // A second request must not post a second deletion.
    if (releasing_) return;
    releasing_ = true;
    if (modalRun_) {
        releaseAfterModal_ = true;
        return;
    }
    PostRelease();
}

namespace {

// Deletes the form when the event loop that was running at the request
// (level) is the one that runs the deletion; inside a deeper loop (a message
// box opened by code still running for the form) it looks again shortly,
// since that loop's end cannot be awaited any other way.
void DeleteReleasedForm(std::weak_ptr<int> alive, std::function<void()> deleteForm, int level) {
    if (alive.expired()) return;
    // Suppose the request came at level 1 and a message box now runs a loop at level 2: 2 > 1 sets
    // a 10 ms timer and returns. Once the box has closed, a tick finds level 1, and the form is
    // deleted with none of that inner code left on the stack.
    if (QThread::currentThread()->loopLevel() > level) {
        QTimer::singleShot(10, qApp, [alive, deleteForm, level] { DeleteReleasedForm(alive, deleteForm, level); });
        return;
    }
    deleteForm();
}

}  // namespace

void TCustomForm::PostRelease() {
    // The form may be deleted by other means before the queued call runs; the token then turns the
    // call into nothing.
    const std::weak_ptr<int> alive = alive_;
    TCustomForm* form = this;
    // form is not read until this function is called, which happens after the token check. Guarded
    // takes the application by value, so an error during deletion can be reported without the
    // form.
    std::function<void()> deleteForm = [form] { Guarded(form->app_, [form] { delete form; }); };
    const int level = QThread::currentThread()->loopLevel();
    // A queued call waits for the event loop even within the same thread, so the handlers now on
    // the stack finish while the form still exists.
    QMetaObject::invokeMethod(
        qApp, [alive, deleteForm, level] { DeleteReleasedForm(alive, deleteForm, level); }, Qt::QueuedConnection);
}

TWinControl* TCustomForm::ActiveControl() const {
    // The focus may sit on an inner widget of a control, so the walk goes up until a widget stands
    // for a windowed control. It stops at the form's window, and focus in another window gives
    // nullptr.
    for (QWidget* w = QApplication::focusWidget(); w && w != peer_; w = w->parentWidget()) {
        if (!peer_->isAncestorOf(w)) return nullptr;
        if (auto* win = dynamic_cast<TWinControl*>(ControlOfWidget(w)); win && win != this) return win;
    }
    return nullptr;
}

void TCustomForm::DoKeyDown(uint16_t& key, TShiftState shift) {
    TWinControl::DoKeyDown(key, shift);
    // A key of 0 means it has been used. A handler that clears it therefore keeps the menu's short
    // cut from running, and a short cut that runs clears it for whoever comes next.
    if (key != 0 && RunShortCut(key, shift)) key = 0;
}

void TCustomForm::DoKeyUp(uint16_t& key, TShiftState shift) { TWinControl::DoKeyUp(key, shift); }

void TCustomForm::DoKeyPress(char& key) { TWinControl::DoKeyPress(key); }

void TCustomForm::PreviewKeyDown(TWinControl&, uint16_t& key, TShiftState shift) {
    if (KeyPreview && OnKeyDown) OnKeyDown(*this, key, shift);
    // KeyPreview governs the form's handler alone; the menu's short cuts work from a focused
    // control either way.
    if (key != 0 && RunShortCut(key, shift)) key = 0;
}

void TCustomForm::PreviewKeyUp(TWinControl&, uint16_t& key, TShiftState shift) {
    if (KeyPreview && OnKeyUp) OnKeyUp(*this, key, shift);
}

void TCustomForm::PreviewKeyPress(TWinControl&, char& key) {
    if (KeyPreview && OnKeyPress) OnKeyPress(*this, key);
}

namespace {

// The first button of the form, depth first in child order, that answers
// the key: Default for Enter, Cancel for Esc.
TButton* DialogButton(const TWinControl& parent, uint16_t key) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(parent.Controls(i));
        if (!child) continue;
        if (auto* button = dynamic_cast<TButton*>(child);
            button && (key == vk::Return ? button->GetDefault() : button->Cancel) && button->CanFocus())
            return button;
        if (TButton* inner = DialogButton(*child, key)) return inner;
    }
    return nullptr;
}

}  // namespace

bool TCustomForm::DialogKey(TWinControl& focused, uint16_t key, TShiftState shift) {
    if (key != vk::Return && key != vk::Escape) return false;
    // With Shift, Ctrl or Alt held the key is not a dialog key, and false leaves it to the caller.
    if (shift.Contains(ssShift) || shift.Contains(ssCtrl) || shift.Contains(ssAlt)) return false;
    TButton* button = nullptr;
    // Enter on a button presses that button, whichever is the default.
    if (key == vk::Return) button = dynamic_cast<TButton*>(&focused);
    // Reached by Esc, and by Enter when the focus is on something other than a button, such as an
    // edit field.
    if (!button) button = DialogButton(*this, key);
    if (!button) return false;
    button->Click();
    return true;
}

void TCustomForm::DoActivate() {
    // Set before the handler so that it sees the new active form. DoDeactivate leaves the field
    // alone, so it keeps naming the form activated last, which BringToFront relies on when the
    // program is in the background.
    if (app_) app_->screen_.activeForm_ = this;
    if (OnActivate) OnActivate(*this);
}

void TCustomForm::DoDeactivate() {
    if (OnDeactivate) OnDeactivate(*this);
}

void TCustomForm::WndProc(TMessage& message) {
    // Receives what TApplication::PostMessage sends to a form and, for the main form, the private
    // messages that no local wait took.
    if (OnMessage) OnMessage(*this, message);
}

// ---- timers ------------------------------------------------------------------------

struct TRuntimeTimerSource::Impl {
    std::map<int, std::unique_ptr<QTimer>> timers;
    // Ids begin at 1 because TTimer uses 0 to say that no timer is running.
    int nextId = 1;
};

TRuntimeTimerSource::TRuntimeTimerSource() : impl_(std::make_unique<Impl>()) {}

TRuntimeTimerSource::~TRuntimeTimerSource() {
    for (auto& [id, timer] : impl_->timers) timer->stop();
}

int TRuntimeTimerSource::Start(int intervalMs, std::function<void()> fire) {
    if (intervalMs <= 0) throw EInvalidOperation("A timer needs an interval above 0");
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(intervalMs);
    // The callback is stored in the timer's own connection and so lives exactly as long as the
    // timer. Together with deleteLater in Stop, this keeps a callback intact while it stops
    // itself.
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [fire = std::move(fire)] { fire(); });
    timer->start();
    const int id = impl_->nextId++;
    impl_->timers.emplace(id, std::move(timer));
    return id;
}

void TRuntimeTimerSource::Stop(int id) {
    auto it = impl_->timers.find(id);
    // Stopping an id that is unknown or already stopped does nothing.
    if (it == impl_->timers.end()) return;
    it->second->stop();
    // It may be stopping from inside its own tick.
    it->second.release()->deleteLater();
    // release() has left the entry with a null pointer, so erasing it does not delete the timer a
    // second time.
    impl_->timers.erase(it);
}

int TManualTimerSource::Start(int intervalMs, std::function<void()> fire) {
    if (intervalMs <= 0) throw EInvalidOperation("A timer needs an interval above 0");
    const int id = nextId_++;
    // The first tick is due one interval after the source's present time. The running order number
    // settles which of two timers due together goes first: the one started earlier.
    timers_.emplace(
        id,
        TEntry{intervalMs, now_ + intervalMs, nextOrder_++, std::make_shared<std::function<void()>>(std::move(fire))});
    return id;
}

void TManualTimerSource::Stop(int id) { timers_.erase(id); }

// Plays the ticks up to the target in order of their due times. With timers of 30 and 50 started
// at 0, Advance(100) fires at 30, 50, 60, 90 and 100, since a tick due exactly at the target still
// counts. A negative step is taken as 0.
void TManualTimerSource::Advance(int64_t ms) {
    const int64_t target = now_ + std::max<int64_t>(0, ms);
    for (;;) {
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.Due > target) continue;
            if (next == timers_.end() || it->second.Due < next->second.Due ||
                (it->second.Due == next->second.Due && it->second.Order < next->second.Order))
                next = it;
        }
        if (next == timers_.end()) break;
        // The clock stands at the tick's own time while it fires, so a timer started in the
        // callback counts from there and may fire within this same Advance.
        now_ = next->second.Due;
        // Moved on before the call, because the callback may erase this entry and next must not be
        // used afterwards. Adding to the due time, not to the clock, keeps the ticks evenly
        // spaced.
        next->second.Due += next->second.Interval;
        // The tick may stop or start timers, this one included.
        const auto fire = next->second.Fire;
        (*fire)();
    }
    now_ = target;
}

// clang-format off
QMX_BEGIN_CLASS(TTimer, TComponent)
    .Bool("Enabled", &TTimer::GetEnabled, &TTimer::SetEnabled).Default(true)
    .Int("Interval", &TTimer::GetInterval, &TTimer::SetInterval).Default(1000)
    .Event("OnTimer", &TTimer::OnTimer)
QMX_END_CLASS()
// clang-format on

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    // Timers under an application share its source, so giving the application a manual source puts
    // them on manual time.
    if (TApplication* app = ApplicationOf(owner)) source_ = &app->Timers();
    Restart();
}

TTimer::~TTimer() {
    if (id_) Source().Stop(id_);
}

// A timer with no application gets a runtime source of its own, made at first need.
ITimerSource& TTimer::Source() {
    if (source_) return *source_;
    if (!ownSource_) ownSource_ = std::make_unique<TRuntimeTimerSource>();
    return *ownSource_;
}

void TTimer::Restart() {
    // The old run must be stopped first, or both would tick. The new one starts a whole interval
    // from now.
    if (id_) {
        Source().Stop(id_);
        id_ = 0;
    }
    // An interval of 0 or less just leaves the timer silent; passed on to Start it would raise.
    if (!enabled_ || interval_ <= 0) return;
    const std::weak_ptr<int> alive = alive_;
    id_ = Source().Start(interval_, [this, alive] {
        // The token is checked before this is touched, so a tick that outlives the component does
        // nothing.
        if (!alive.expired()) Timer();
    });
}

void TTimer::SetInterval(int ms) {
    // Setting the same interval again does not restart the countdown.
    if (ms == interval_) return;
    interval_ = ms;
    Restart();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Restart();
}

void TTimer::SetTimerSource(ITimerSource* source) {
    if (id_) {
        // The id belongs to the old source, so it has to be stopped before source_ changes;
        // Restart alone would take it to the new source.
        Source().Stop(id_);
        id_ = 0;
    }
    source_ = source;
    Restart();
}

void TTimer::Timer() {
    if (!OnTimer) return;
    // The application is looked up before the handler runs, and an error in the handler does not
    // reach the timer source's loop.
    Guarded(ApplicationOf(this), [this] { OnTimer(*this); });
}

// ---- the screen -------------------------------------------------------------------

void TScreen::SetCursor(TCursor cursor) {
    if (cursor == cursor_) return;
    // Override cursors form a stack in the runtime. Taking off the previous one first keeps at
    // most one from here on it, so crDefault brings the normal cursor back.
    if (cursor_ != crDefault) QApplication::restoreOverrideCursor();
    cursor_ = cursor;
    if (cursor == crDefault) return;
    const auto file = cursorFiles_.find(cursor);
    // A registered file wins over the standard shape with the same number.
    if (file != cursorFiles_.end())
        QApplication::setOverrideCursor(QCursor(QPixmap(QString::fromStdString(file->second))));
    else QApplication::setOverrideCursor(QCursor(ToCursorShape(cursor)));
}

// The cursor now on show keeps its picture, since SetCursor returns early for an unchanged value;
// the new file shows at the next change to this cursor.
void TScreen::SetCursorFile(TCursor cursor, const std::string& fileName) {
    if (fileName.empty()) cursorFiles_.erase(cursor);
    else cursorFiles_[cursor] = fileName;
}

bool TScreen::HasCursor(TCursor cursor) const {
    return cursorFiles_.count(cursor) != 0 || (cursor <= crDefault && cursor >= crSizeAll);
}

int64_t TScreen::ColorCount() const {
    const QScreen* s = OffscreenRuntime() ? nullptr : QGuiApplication::primaryScreen();
    const int depth = s ? s->depth() : 32;
    // -1 stands for more than 256 colours: depth 8 gives 1 << 8 = 256, depth 24 or 32 gives -1.
    // The lower bound of 1 keeps a depth of 0 from being reported as a single colour.
    return depth > 8 ? -1 : int64_t{1} << std::max(depth, 1);
}

int TScreen::PixelsPerInch() const {
    if (OffscreenRuntime()) return 96;
    const QScreen* s = QGuiApplication::primaryScreen();
    // Adding 0.5 before the cut rounds to the nearest whole number: 95.6 gives 96.
    return s ? static_cast<int>(s->logicalDotsPerInchY() + 0.5) : 96;
}

int TScreen::Width() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int TScreen::Height() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

int TScreen::WorkAreaWidth() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    // The available area leaves out what the desktop reserves for panels and task bars, unlike
    // Width.
    return s ? s->availableGeometry().width() : 0;
}

int TScreen::WorkAreaHeight() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry().height() : 0;
}

TDataModule* TScreen::DataModules(int index) const {
    if (index < 0 || index >= DataModuleCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return dataModules_[static_cast<size_t>(index)];
}

// ---- data modules -----------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TDataModule, TComponent)
QMX_END_CLASS()
// clang-format on

TDataModule::TDataModule(TComponent* owner) : TComponent(owner), app_(ApplicationOf(owner)) {
    if (app_) app_->Screen().dataModules_.push_back(this);
}

TDataModule::~TDataModule() {
    // Owned components go while the module is still listed as whole.
    Destroying();
    DestroyComponents();
    if (app_) {
        auto& modules = app_->Screen().dataModules_;
        modules.erase(std::remove(modules.begin(), modules.end(), this), modules.end());
    }
}

// Compares addresses without following the pointer, so it can be asked about a form that may have
// been deleted.
bool TScreen::FormExists(const TCustomForm* form) const {
    return form && std::find(forms_.begin(), forms_.end(), form) != forms_.end();
}

TWinControl* TScreen::ActiveControl() const {
    // Unlike the form's own ActiveControl, the walk does not stop at the window, so with the focus
    // on no control inside it the form itself can be the answer.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* win = dynamic_cast<TWinControl*>(ControlOfWidget(w))) return win;
    return nullptr;
}

// ---- the application ------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TApplication, TComponent)
QMX_END_CLASS()
// clang-format on

void ReportEventException(const TComponent* component, std::exception_ptr error) noexcept {
    try {
        TApplication* app = ApplicationOf(component);
        if (!app) app = ApplicationOfWindows();
        if (app) {
            app->HandleException(error);
            return;
        }
    } catch (...) {
        // An error raised while reporting takes the place of the first one and is written out
        // below, since nothing may leave a noexcept function.
        error = std::current_exception();
    }
    ReportToStandardError(error);
}

TApplication* ApplicationOf(const TComponent* component) {
    // The search begins with the component itself, so an application finds itself; a null
    // component gives nullptr.
    for (const TComponent* c = component; c; c = c->Owner())
        if (auto* app = dynamic_cast<const TApplication*>(c)) return const_cast<TApplication*>(app);
    return nullptr;
}

TApplication::TApplication(IDialogService* dialogs, ITimerSource* timers)
    : TComponent(nullptr), dialogs_(dialogs), dispatcher_(std::make_unique<TQtDispatcher>()) {
    // A source passed in stays the caller's and has to outlive the application; without one the
    // application makes and keeps its own.
    if (!timers) {
        ownTimers_ = std::make_unique<TRuntimeTimerSource>();
        timers = ownTimers_.get();
    }
    timers_ = timers;
    dispatcher_->SetExceptionHandler([this](std::exception_ptr e) { HandleException(e); });
    // Private messages no local wait takes go to the main window.
    dispatcher_->SetMessageHandler([this](int msg) {
        // A message that arrives before there is a main form is dropped.
        if (!mainForm_) return;
        TMessage m;
        m.Msg = msg;
        mainForm_->WndProc(m);
    });
}

TApplication::~TApplication() {
    Destroying();
    DestroyComponents();
    // Forms and data modules of other owners stay; they no longer have an
    // application.
    for (TCustomForm* form : screen_.forms_) form->app_ = nullptr;
    screen_.forms_.clear();
    for (TDataModule* module : screen_.dataModules_) module->app_ = nullptr;
    screen_.dataModules_.clear();
    screen_.SetCursor(crDefault);
    // Both handlers capture this, so they are taken off before the object goes.
    dispatcher_->SetMessageHandler(nullptr);
    dispatcher_->SetExceptionHandler(nullptr);
}

void TApplication::FormCreated(TCustomForm& form) {
    // OnCreate runs first: if it raises, the form does not become the main form. The first form to
    // get through takes that place.
    form.DoCreate();
    if (!mainForm_) mainForm_ = &form;
}

void TApplication::ProcessMessages() { dispatcher_->ProcessMessages(); }

// User input is held back, not lost: the runtime delivers it the next time events are processed
// without this flag.
void TApplication::ProcessMessagesWithoutInput() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void TApplication::HandleMessage() {
    // Blocks until the runtime has something to do; what was posted to the dispatcher is then
    // worked off.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    dispatcher_->ProcessMessages();
}

void TApplication::Run() {
    if (mainForm_ && !mainForm_->GetVisible() && !terminated_) mainForm_->Show();
    // Tested again because showing the main form runs OnShow, which may itself terminate the
    // program.
    if (!terminated_) dispatcher_->Run();
    terminated_ = true;
}

void TApplication::Terminate() {
    if (terminated_) return;
    // Set before the loops are ended, because ShowModal asks Terminated() as soon as its loop
    // returns and turns that into mrCancel.
    terminated_ = true;
    dispatcher_->PostMessage(kQuitMessage);
    EndModalLoops();
}

void TApplication::EndModalLoops() {
    // Nested loops unwind from the innermost outward, each when control gets back to it, so the
    // dialogs on top close first.
    for (TCustomForm* form : modalForms_)
        if (form->modalRun_) form->modalRun_->Loop.exit();
}

void TApplication::PostMessage(TCustomForm& form, int msg, intptr_t wparam, intptr_t lparam) {
    const std::weak_ptr<void> alive = form.AliveToken();
    TCustomForm* target = &form;
    dispatcher_->Post([alive, target, msg, wparam, lparam] {
        // Delivery comes later, and a form deleted in the meantime must not be called.
        if (alive.expired()) return;
        TMessage m;
        m.Msg = msg;
        m.WParam = wparam;
        m.LParam = lparam;
        target->WndProc(m);
    });
}

std::string TApplication::ExeName() const {
    std::error_code ec;
    // The link names the running program on Linux. With an error code passed in, a failed lookup
    // gives an empty string instead of an exception.
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

void TApplication::SetIconFile(const std::string& fileName) {
    iconFile_ = fileName;
    QApplication::setWindowIcon(fileName.empty() ? QIcon() : QIcon(QString::fromStdString(fileName)));
}

void TApplication::BringToFront() {
    // The form activated last comes first, then the main form. A hidden choice is left hidden.
    TCustomForm* form = screen_.activeForm_ ? screen_.activeForm_ : mainForm_;
    if (!form || !form->GetVisible()) return;
    RaiseWindow(form->Widget(), true);
}

// Tries the program's handler, then a message box, then standard error, stopping at the first that
// gets through. If one of them raises, its own exception replaces the error and is what the next
// one reports.
void TApplication::HandleException(std::exception_ptr error) {
    if (OnException) {
        try {
            OnException(*this, error);
            return;
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (dialogs_) {
        std::string text;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            text = e.what();
        } catch (...) {
            text = "Unknown error";
        }
        try {
            dialogs_->MessageBox(text, Title, TMsgButtons::OK, TMsgIcon::Error);
            return;
        } catch (...) {
            error = std::current_exception();
        }
    }
    ReportToStandardError(error);
}

void TApplication::Guard(const std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        HandleException(std::current_exception());
    }
}

// ---- dialogs on demand -------------------------------------------------------------

TFormSlotBase::~TFormSlotBase() { Free(); }

void TFormSlotBase::Free() {
    if (!form_) return;
    TCustomForm* form = form_;
    // The pointer is cleared and the notification withdrawn before the delete, so handlers run by
    // the deletion find the slot empty and cannot free the form twice.
    form_ = nullptr;
    form->RemoveFreeNotification(this);
    delete form;
}

void TFormSlotBase::Hold(TCustomForm* form) {
    // The pointer is simply replaced; a form held before is not deleted here.
    form_ = form;
    if (form_) form_->FreeNotification(this);
}

void TFormSlotBase::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // A form deleted by someone else empties the slot, so Free does not delete it again.
    if (operation == opRemove && component == form_) form_ = nullptr;
}

}  // namespace qmx
