// Message boxes and the common dialogs behind one service, so that every
// window asks the operator the same way and tests answer with a script.
//
// The widget layer implements IDialogService with real dialogs;
// TScriptedDialogs answers from a queue and records each request.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/device_mode.h"

namespace qmx {

// Modal results with the numbers forms, message boxes and stored settings
// use; a message box answers with the result of the button pressed.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;
inline constexpr TModalResult mrClose = 11;

enum class TMsgIcon { None, Error, Warning, Question, Information };
enum class TMsgButtons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

// The results a box with these buttons can give, in button order.
std::vector<TModalResult> ButtonResults(TMsgButtons buttons);
// What closing the box (Escape, the window's close box) gives: Cancel where
// the box has it, No for Yes/No, OK for a lone OK; mrNone for
// Abort/Retry/Ignore, which cannot be closed that way.
TModalResult CloseResult(TMsgButtons buttons);
std::string_view ModalResultName(TModalResult result);

// A screen position (top-left corner) of a dialog window.
struct TDialogPlace {
    int Left = 0;
    int Top = 0;
    bool operator==(const TDialogPlace&) const = default;
};

struct TMessageBoxRequest {
    std::string Text;
    std::string Caption;
    TMsgButtons Buttons = TMsgButtons::OK;
    TMsgIcon Icon = TMsgIcon::None;
    // The box's top-left corner on the screen; none: where the system puts it.
    std::optional<TDialogPlace> Position;
};

// One entry of a file filter "Text files (*.txt)|*.txt|All files|*.*".
struct TFileFilter {
    std::string Description;
    std::vector<std::string> Patterns;  // from "*.a;*.b"
};
// Pairs of description and patterns; a trailing description without patterns
// is dropped.
std::vector<TFileFilter> ParseFileFilter(std::string_view filter);

struct TFileDialogOptions {
    std::string Title;
    std::string Filter;
    int FilterIndex = 1;  // 1-based, as stored by the callers
    std::string InitialDir;
    std::string FileName;  // proposed name
    std::string DefaultExt;  // without the dot
    // Save dialogs: ask before replacing an existing file, and before
    // creating one that does not exist yet.
    bool OverwritePrompt = false;
    bool CreatePrompt = false;
};

struct TFileDialogResult {
    bool Ok = false;
    std::string FileName;  // full name, default extension applied
    int FilterIndex = 1;
};

// A name without an extension in its last component gets ".ext"; names that
// already have one, and an empty ext, are kept.
std::string ApplyDefaultExt(const std::string& fileName, std::string_view defaultExt);

struct TFontChoice {
    std::string Name = "Arial";
    int Size = 8;  // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int32_t Color = 0;  // 0x00BBGGRR
};

enum class TPrintRange { AllPages, Selection, PageNums };

// Flags of the classic print dialog, as the report engine's print dialog
// states what it offers.
inline constexpr uint32_t PD_SELECTION = 0x1;
inline constexpr uint32_t PD_PAGENUMS = 0x2;
inline constexpr uint32_t PD_NOSELECTION = 0x4;
inline constexpr uint32_t PD_NOPAGENUMS = 0x8;
inline constexpr uint32_t PD_COLLATE = 0x10;
inline constexpr uint32_t PD_PRINTTOFILE = 0x20;
inline constexpr uint32_t PD_NOWARNING = 0x80;
inline constexpr uint32_t PD_SHOWHELP = 0x800;
inline constexpr uint32_t PD_ENABLEPRINTHOOK = 0x1000;
inline constexpr uint32_t PD_ENABLESETUPHOOK = 0x2000;
inline constexpr uint32_t PD_DISABLEPRINTTOFILE = 0x80000;
inline constexpr uint32_t PD_HIDEPRINTTOFILE = 0x100000;

struct TPrintChoice {
    int Copies = 1;
    bool Collate = false;
    TPrintRange Range = TPrintRange::AllPages;
    int FromPage = 0;
    int ToPage = 0;
    int MinPage = 0;
    int MaxPage = 0;
    std::string Printer;  // chosen printer; empty = the default one
    // In: the PD_ flags saying what the dialog offers (with the hook flag
    // the dialog is placed by PrintDialogPlace); unset: the page range is
    // offered when MaxPage > 0 and the selection when Range asks for it.
    std::optional<uint32_t> Flags;
    bool PrintToFile = false;
    // In: printers of the program's own, listed after the system's (the PDF
    // printers and "Print to file (PDF)"); the dialog hands back the one
    // chosen by its name in Printer. The runtime's own file entry is not
    // offered beside them.
    std::vector<std::string> OwnPrinters;
    // In: a line the dialog shows above its choices (that the machine has no
    // system printer); empty: none.
    std::string Notice;
    // In: the printer's device mode; out: the one chosen. Members the
    // dialog cannot show keep the value they came in with.
    TDeviceMode DeviceMode;
};

// Where the print dialog's hook puts a w x h window on a sw x sh screen:
// centred across, a third of the free height down (integer divisions).
TDialogPlace PrintDialogPlace(int screenWidth, int screenHeight, int width, int height);

// The sixteen custom colours of the colour dialog (0x00BBGGRR each), kept
// by the caller between dialogs.
using TCustomColors = std::array<int32_t, 16>;

class IDialogService {
public:
    virtual ~IDialogService() = default;

    virtual TModalResult MessageBox(const TMessageBoxRequest& request) = 0;
    virtual TFileDialogResult OpenFile(const TFileDialogOptions& options) = 0;
    virtual TFileDialogResult SaveFile(const TFileDialogOptions& options) = 0;
    // nullopt when the operator cancels. The dialog starts with the given
    // custom colours; a confirmed dialog writes its custom colours back, a
    // cancelled one leaves them.
    virtual std::optional<int32_t> ChooseColor(int32_t initial, TCustomColors& customColors) = 0;
    // The same with custom colours that are not kept (all white).
    std::optional<int32_t> ChooseColor(int32_t initial) {
        TCustomColors custom;
        custom.fill(0xFFFFFF);
        return ChooseColor(initial, custom);
    }
    virtual std::optional<TFontChoice> ChooseFont(const TFontChoice& initial) = 0;
    virtual std::optional<TPrintChoice> Print(const TPrintChoice& initial) = 0;
    // The chosen printer's name.
    virtual std::optional<std::string> PrinterSetup(const std::string& currentPrinter) = 0;
    virtual std::optional<std::string> BrowseFolder(const std::string& title, const std::string& initialDir) = 0;
    // The edited value, nullopt on Cancel.
    virtual std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                                  const std::string& value) = 0;

    TModalResult MessageBox(std::string text, std::string caption, TMsgButtons buttons, TMsgIcon icon) {
        return MessageBox(TMessageBoxRequest{std::move(text), std::move(caption), buttons, icon, {}});
    }
    // The edited value, or defaultValue on Cancel.
    std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue) {
        return InputQuery(caption, prompt, defaultValue).value_or(defaultValue);
    }
};

enum class TDialogKind { MessageBox, Open, Save, Color, Font, Print, PrinterSetup, BrowseFolder, Input };
std::string_view DialogKindName(TDialogKind kind);

// Raised by TScriptedDialogs when a dialog comes that the script did not
// expect.
class EUnexpectedDialog : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Test double: answers from a queue in order and records every request.
// A dialog of another kind than the next answer, a dialog after the last
// answer, or a message-box answer the box has no button for raises
// EUnexpectedDialog and is also kept in Failures(), so that code which
// catches every exception still cannot hide it.
class TScriptedDialogs final : public IDialogService {
public:
    struct TRequest {
        TDialogKind Kind = TDialogKind::MessageBox;
        std::string Text;  // box text, prompt, dialog title
        std::string Caption;  // box caption, input caption
        TMsgButtons Buttons = TMsgButtons::OK;
        TMsgIcon Icon = TMsgIcon::None;
        TFileDialogOptions File;  // open/save
        std::string Value;  // input value, initial folder, current printer
        TCustomColors CustomColors{};  // the custom colours a colour dialog was given
        TPrintChoice PrintChoice;  // what a print dialog was given
        std::optional<TDialogPlace> Position;  // where a message box was asked to appear
    };

    // Queueing answers; nullopt/false stands for Cancel.
    TScriptedDialogs& AnswerMessage(TModalResult result);
    TScriptedDialogs& AnswerOpen(std::optional<std::string> fileName, int filterIndex = 1);
    TScriptedDialogs& AnswerSave(std::optional<std::string> fileName, int filterIndex = 1);
    TScriptedDialogs& AnswerColor(std::optional<int32_t> color);
    // A confirmed colour with the custom colours the operator left.
    TScriptedDialogs& AnswerColor(int32_t color, const TCustomColors& customColors);
    TScriptedDialogs& AnswerFont(std::optional<TFontChoice> font);
    // A confirmed print dialog gives the choice with the device mode the
    // dialog was given, changed in the members flagged in the answer's
    // DeviceMode.Fields (what the operator chose in the driver's part).
    TScriptedDialogs& AnswerPrint(std::optional<TPrintChoice> choice);
    TScriptedDialogs& AnswerPrinterSetup(std::optional<std::string> printer);
    TScriptedDialogs& AnswerFolder(std::optional<std::string> folder);
    TScriptedDialogs& AnswerInput(std::optional<std::string> value);

    const std::vector<TRequest>& Requests() const { return requests_; }
    const std::vector<std::string>& Failures() const { return failures_; }
    size_t PendingAnswers() const { return answers_.size(); }

    TModalResult MessageBox(const TMessageBoxRequest& request) override;
    using IDialogService::MessageBox;
    TFileDialogResult OpenFile(const TFileDialogOptions& options) override;
    TFileDialogResult SaveFile(const TFileDialogOptions& options) override;
    std::optional<int32_t> ChooseColor(int32_t initial, TCustomColors& customColors) override;
    using IDialogService::ChooseColor;
    std::optional<TFontChoice> ChooseFont(const TFontChoice& initial) override;
    std::optional<TPrintChoice> Print(const TPrintChoice& initial) override;
    std::optional<std::string> PrinterSetup(const std::string& currentPrinter) override;
    std::optional<std::string> BrowseFolder(const std::string& title, const std::string& initialDir) override;
    std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                          const std::string& value) override;

private:
    struct TAnswer {
        explicit TAnswer(TDialogKind kind) : Kind(kind) {}
        TDialogKind Kind;
        bool Ok = false;
        TModalResult Result = mrNone;
        std::string Text;
        int Number = 0;
        TFontChoice Font;
        TPrintChoice PrintChoice;
        std::optional<TCustomColors> CustomColors;
    };
    TScriptedDialogs& Queue(TAnswer answer);
    // Records the request and takes the next answer, which must be of its kind.
    TAnswer Next(TRequest request);
    [[noreturn]] void Fail(std::string message);
    TFileDialogResult FileAnswer(TDialogKind kind, const TFileDialogOptions& options);

    std::deque<TAnswer> answers_;
    std::vector<TRequest> requests_;
    std::vector<std::string> failures_;
};

}  // namespace qmx
