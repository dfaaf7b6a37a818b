/*
 * Answers dialog requests from a prepared queue instead of showing windows, and holds the helpers
 * for button sets, file filters, default extensions and printer settings. The Answer methods
 * append to answers_ in the order the dialogs are expected. Each dialog method describes its call
 * in a TRequest and passes it to Next, which records it and takes the front answer. A missing
 * answer, one of another kind, or a message box result without a matching button ends in Fail,
 * which throws. A cancelled dialog comes back as an empty optional, or as Ok false for the file
 * dialogs.
 */
#include "platform/rtl/dialogs.h"

#include <algorithm>
#include <utility>

namespace qmx {

// MessageBox checks a scripted answer against this list, so a new button set needs its results
// here before it can be answered.
std::vector<TModalResult> ButtonResults(TMsgButtons buttons) {
    switch (buttons) {
        case TMsgButtons::OK: return {mrOk};
        case TMsgButtons::OKCancel: return {mrOk, mrCancel};
        case TMsgButtons::AbortRetryIgnore: return {mrAbort, mrRetry, mrIgnore};
        case TMsgButtons::YesNoCancel: return {mrYes, mrNo, mrCancel};
        case TMsgButtons::YesNo: return {mrYes, mrNo};
        case TMsgButtons::RetryCancel: return {mrRetry, mrCancel};
    }
    return {};
}

// Sets with a Cancel button give mrCancel. Of the others, OK gives its single result, Yes/No gives
// mrNo, and Abort/Retry/Ignore gives mrNone because none of its buttons means leaving things
// alone.
TModalResult CloseResult(TMsgButtons buttons) {
    switch (buttons) {
        case TMsgButtons::OK: return mrOk;
        case TMsgButtons::YesNo: return mrNo;
        case TMsgButtons::AbortRetryIgnore: return mrNone;
        case TMsgButtons::OKCancel:
        case TMsgButtons::YesNoCancel:
        case TMsgButtons::RetryCancel: return mrCancel;
    }
    return mrNone;
}

std::string_view ModalResultName(TModalResult result) {
    // Indexed by the result's value, so the order must match the numbering of the mr constants.
    // Values outside the table give "mr?" below.
    static constexpr std::string_view kNames[] = {"mrNone", "mrOk", "mrCancel", "mrAbort",   "mrRetry",    "mrIgnore",
                                                  "mrYes",  "mrNo", "mrAll",    "mrNoToAll", "mrYesToAll", "mrClose"};
    if (result >= 0 && result < static_cast<int>(std::size(kNames))) return kNames[result];
    return "mr?";
}

std::string_view DialogKindName(TDialogKind kind) {
    switch (kind) {
        case TDialogKind::MessageBox: return "message box";
        case TDialogKind::Open: return "open dialog";
        case TDialogKind::Save: return "save dialog";
        case TDialogKind::Color: return "colour dialog";
        case TDialogKind::Font: return "font dialog";
        case TDialogKind::Print: return "print dialog";
        case TDialogKind::PrinterSetup: return "printer set-up dialog";
        case TDialogKind::BrowseFolder: return "folder dialog";
        case TDialogKind::Input: return "input box";
    }
    return "dialog";
}

// Splits at the bars first and then takes the parts in pairs of description and patterns:
// "Text|*.txt; *.log|All|*.*" gives two filters, the first with the patterns "*.txt" and "*.log".
std::vector<TFileFilter> ParseFileFilter(std::string_view filter) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The bound includes the size so that a text ending in a bar still yields its empty last part.
    while (start <= filter.size()) {
        const size_t bar = filter.find('|', start);
        const size_t end = bar == std::string_view::npos ? filter.size() : bar;
        parts.push_back(filter.substr(start, end - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    std::vector<TFileFilter> out;
    if (filter.empty()) return out;
    // A last description without a pattern part is left out.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        TFileFilter f;
        f.Description = std::string(parts[i]);
        std::string_view pats = parts[i + 1];
        size_t p = 0;
        while (p <= pats.size()) {
            const size_t semi = pats.find(';', p);
            const size_t e = semi == std::string_view::npos ? pats.size() : semi;
            std::string_view one = pats.substr(p, e - p);
            while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
            while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
            // Doubled or trailing semicolons add no pattern, but the filter itself is kept even
            // when its pattern list stays empty.
            if (!one.empty()) f.Patterns.emplace_back(one);
            if (semi == std::string_view::npos) break;
            p = semi + 1;
        }
        out.push_back(std::move(f));
    }
    return out;
}

// Adds the extension only to a name without one: "report" with "txt" or ".txt" gives "report.txt",
// while "report.csv" stays as it is.
std::string ApplyDefaultExt(const std::string& fileName, std::string_view defaultExt) {
    while (!defaultExt.empty() && defaultExt.front() == '.') defaultExt.remove_prefix(1);
    if (fileName.empty() || defaultExt.empty()) return fileName;
    // Both kinds of slash end a folder part, whichever platform the path comes from.
    const size_t sep = fileName.find_last_of("/\\");
    const size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
    if (nameStart >= fileName.size()) return fileName;  // a folder, not a file
    // The search starts at the name, so a dot in a folder, as in "/data.old/report", does not
    // count as an extension.
    const size_t dot = fileName.find('.', nameStart);
    // A leading dot (".profile") is part of the name, not an extension; a
    // trailing dot asks for no extension.
    if (dot != std::string::npos && dot > nameStart) return fileName;
    return fileName + "." + std::string(defaultExt);
}

// --- TScriptedDialogs ---

TScriptedDialogs& TScriptedDialogs::Queue(TAnswer answer) {
    // Answers leave at the front in the order they were queued. Returning the object lets calls be
    // chained.
    answers_.push_back(std::move(answer));
    return *this;
}

TScriptedDialogs& TScriptedDialogs::AnswerMessage(TModalResult result) {
    TAnswer a{TDialogKind::MessageBox};
    a.Ok = true;
    a.Result = result;
    return Queue(std::move(a));
}

TScriptedDialogs& TScriptedDialogs::AnswerOpen(std::optional<std::string> fileName, int filterIndex) {
    TAnswer a{TDialogKind::Open};
    // An empty optional scripts a cancelled dialog; the remaining answer methods that take an
    // optional follow the same rule.
    a.Ok = fileName.has_value();
    a.Text = fileName.value_or("");
    a.Number = filterIndex;
    return Queue(std::move(a));
}

TScriptedDialogs& TScriptedDialogs::AnswerSave(std::optional<std::string> fileName, int filterIndex) {
    TAnswer a{TDialogKind::Save};
    a.Ok = fileName.has_value();
    a.Text = fileName.value_or("");
    a.Number = filterIndex;
    return Queue(std::move(a));
}

TScriptedDialogs& TScriptedDialogs::AnswerColor(std::optional<int32_t> color) {
    TAnswer a{TDialogKind::Color};
    a.Ok = color.has_value();
    a.Number = color.value_or(0);
    return Queue(std::move(a));
}

TScriptedDialogs& TScriptedDialogs::AnswerColor(int32_t color, const TCustomColors& customColors) {
    TAnswer a{TDialogKind::Color};
    a.Ok = true;
    a.Number = color;
    // Set only by this overload. After the other one ChooseColor leaves the caller's custom
    // colours untouched.
    a.CustomColors = customColors;
    return Queue(std::move(a));
}

TScriptedDialogs& TScriptedDialogs::AnswerFont(std::optional<TFontChoice> font) {
    TAnswer a{TDialogKind::Font};
    a.Ok = font.has_value();
    if (font) a.Font = *font;
    return Queue(std::move(a));
}

TScriptedDialogs& TScriptedDialogs::AnswerPrint(std::optional<TPrintChoice> choice) {
    TAnswer a{TDialogKind::Print};
    a.Ok = choice.has_value();
    if (choice) a.PrintChoice = *choice;
    return Queue(std::move(a));
}

TScriptedDialogs& TScriptedDialogs::AnswerPrinterSetup(std::optional<std::string> printer) {
    TAnswer a{TDialogKind::PrinterSetup};
    a.Ok = printer.has_value();
    a.Text = printer.value_or("");
    return Queue(std::move(a));
}

TScriptedDialogs& TScriptedDialogs::AnswerFolder(std::optional<std::string> folder) {
    TAnswer a{TDialogKind::BrowseFolder};
    a.Ok = folder.has_value();
    a.Text = folder.value_or("");
    return Queue(std::move(a));
}

TScriptedDialogs& TScriptedDialogs::AnswerInput(std::optional<std::string> value) {
    TAnswer a{TDialogKind::Input};
    a.Ok = value.has_value();
    a.Text = value.value_or("");
    return Queue(std::move(a));
}

void TScriptedDialogs::Fail(std::string message) {
    // Noted before the throw, so the failure stays on record even when a caller catches the
    // exception.
    failures_.push_back(message);
    throw EUnexpectedDialog(message);
}

TScriptedDialogs::TAnswer TScriptedDialogs::Next(TRequest request) {
    // Kind and description are taken now because the request is moved away below, and both are
    // still needed for the failure messages.
    const TDialogKind kind = request.Kind;
    std::string what = std::string(DialogKindName(kind));
    if (!request.Caption.empty() || !request.Text.empty())
        what += " \"" + request.Caption + "\": \"" + request.Text + "\"";
    // Recorded before the checks, so a dialog nobody expected also shows up among the requests.
    requests_.push_back(std::move(request));
    if (answers_.empty()) Fail("unexpected " + what + " (no answer left)");
    TAnswer a = std::move(answers_.front());
    // The answer is gone from the queue even when its kind turns out not to fit.
    answers_.pop_front();
    if (a.Kind != kind)
        Fail("unexpected " + what + " (the next answer is for a " + std::string(DialogKindName(a.Kind)) + ")");
    return a;
}

TModalResult TScriptedDialogs::MessageBox(const TMessageBoxRequest& request) {
    TRequest r;
    r.Kind = TDialogKind::MessageBox;
    r.Text = request.Text;
    r.Caption = request.Caption;
    r.Buttons = request.Buttons;
    r.Icon = request.Icon;
    r.Position = request.Position;
    const TAnswer a = Next(std::move(r));
    const auto allowed = ButtonResults(request.Buttons);
    // A scripted result must belong to one of the buttons shown: mrYes for an OKCancel box fails.
    if (std::find(allowed.begin(), allowed.end(), a.Result) == allowed.end())
        Fail("message box \"" + request.Caption + "\": \"" + request.Text + "\" has no button for " +
             std::string(ModalResultName(a.Result)));
    return a.Result;
}

TFileDialogResult TScriptedDialogs::FileAnswer(TDialogKind kind, const TFileDialogOptions& options) {
    TRequest r;
    r.Kind = kind;
    r.Text = options.Title;
    r.File = options;
    const TAnswer a = Next(std::move(r));
    TFileDialogResult out;
    out.Ok = a.Ok;
    // A cancelled dialog hands back the file name and filter index it was opened with, not those
    // in the answer.
    out.FilterIndex = a.Ok ? a.Number : options.FilterIndex;
    // The default extension is applied to open and save dialogs alike, since both come through
    // here.
    out.FileName = a.Ok ? ApplyDefaultExt(a.Text, options.DefaultExt) : options.FileName;
    return out;
}

TFileDialogResult TScriptedDialogs::OpenFile(const TFileDialogOptions& options) {
    return FileAnswer(TDialogKind::Open, options);
}

TFileDialogResult TScriptedDialogs::SaveFile(const TFileDialogOptions& options) {
    return FileAnswer(TDialogKind::Save, options);
}

std::optional<int32_t> TScriptedDialogs::ChooseColor(int32_t initial, TCustomColors& customColors) {
    TRequest r;
    r.Kind = TDialogKind::Color;
    r.Value = std::to_string(initial);
    r.CustomColors = customColors;
    const TAnswer a = Next(std::move(r));
    if (!a.Ok) return std::nullopt;
    // Reached only for an accepted dialog, so cancelling leaves the caller's custom colours as
    // they were.
    if (a.CustomColors) customColors = *a.CustomColors;
    return a.Number;
}

std::optional<TFontChoice> TScriptedDialogs::ChooseFont(const TFontChoice& initial) {
    TRequest r;
    r.Kind = TDialogKind::Font;
    r.Value = initial.Name;
    const TAnswer a = Next(std::move(r));
    if (!a.Ok) return std::nullopt;
    return a.Font;
}

std::optional<TPrintChoice> TScriptedDialogs::Print(const TPrintChoice& initial) {
    TRequest r;
    r.Kind = TDialogKind::Print;
    r.Value = initial.Printer;
    r.PrintChoice = initial;
    const TAnswer a = Next(std::move(r));
    if (!a.Ok) return std::nullopt;
    TPrintChoice out = a.PrintChoice;
    // The flags are the caller's own and not part of the scripted choice, so whatever the answer
    // holds there is replaced.
    out.Flags = initial.Flags;
    // Merged, not copied, so an answer need only flag the printer settings it changes.
    out.DeviceMode = ChangedDeviceMode(initial.DeviceMode, a.PrintChoice.DeviceMode);
    return out;
}

std::optional<std::string> TScriptedDialogs::PrinterSetup(const std::string& currentPrinter) {
    TRequest r;
    r.Kind = TDialogKind::PrinterSetup;
    r.Value = currentPrinter;
    const TAnswer a = Next(std::move(r));
    if (!a.Ok) return std::nullopt;
    return a.Text;
}

std::optional<std::string> TScriptedDialogs::BrowseFolder(const std::string& title, const std::string& initialDir) {
    TRequest r;
    r.Kind = TDialogKind::BrowseFolder;
    r.Text = title;
    r.Value = initialDir;
    const TAnswer a = Next(std::move(r));
    if (!a.Ok) return std::nullopt;
    return a.Text;
}

std::optional<std::string> TScriptedDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                                                        const std::string& value) {
    TRequest r;
    r.Kind = TDialogKind::Input;
    r.Caption = caption;
    r.Text = prompt;
    r.Value = value;
    const TAnswer a = Next(std::move(r));
    if (!a.Ok) return std::nullopt;
    return a.Text;
}

// With changes flagging just DM_COPIES and Copies 3, the result has three copies and keeps the
// paper, orientation and other values of base. A new member of TDeviceMode needs its own line
// here, or changes to it are lost.
TDeviceMode ChangedDeviceMode(const TDeviceMode& base, const TDeviceMode& changes) {
    TDeviceMode out = base;
    const uint32_t f = changes.Fields;
    if (f & DM_ORIENTATION) out.Orientation = changes.Orientation;
    if (f & DM_PAPERSIZE) out.PaperSize = changes.PaperSize;
    if (f & DM_PAPERLENGTH) out.PaperLength = changes.PaperLength;
    if (f & DM_PAPERWIDTH) out.PaperWidth = changes.PaperWidth;
    if (f & DM_COPIES) out.Copies = changes.Copies;
    if (f & DM_DEFAULTSOURCE) out.DefaultSource = changes.DefaultSource;
    if (f & DM_PRINTQUALITY) out.PrintQuality = changes.PrintQuality;
    if (f & DM_COLOR) out.Color = changes.Color;
    if (f & DM_DUPLEX) out.Duplex = changes.Duplex;
    if (f & DM_YRESOLUTION) out.YResolution = changes.YResolution;
    if (f & DM_COLLATE) out.Collate = changes.Collate;
    return out;
}

TDialogPlace PrintDialogPlace(int screenWidth, int screenHeight, int width, int height) {
    // Centres the dialog across the screen and leaves a third of the spare height above it: 400 by
    // 400 on a 1000 by 700 screen gives 300 and 100. A dialog larger than the screen can give
    // negative values.
    return {(screenWidth - width) / 2, (screenHeight - height) / 3};
}

}  // namespace qmx
