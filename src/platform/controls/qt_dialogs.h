// The dialog service with the GUI runtime's own dialogs: message boxes with
// their icon and buttons, open and save dialogs, colour, font, print,
// printer set-up, folder and input dialogs. Each runs modally on the window
// thread and answers in the terms of dialogs.h.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/dialogs.h"

namespace qmx {

// A dialog on screen, as an automation (or a test) answers it.
class TShownDialog {
public:
    virtual ~TShownDialog() = default;
    virtual TDialogKind Kind() const = 0;
    // Box text or prompt; window caption.
    virtual std::string Text() const = 0;
    virtual std::string Caption() const = 0;
    // Results of a message box's buttons, in order (empty for the others).
    virtual std::vector<TModalResult> Buttons() const = 0;
    // The texts of the dialog's buttons as shown ("&" marks the access key):
    // a message box's in order, the other dialogs' button row.
    virtual std::vector<std::string> ButtonTexts() const = 0;
    virtual bool IsOpen() const = 0;
    // Presses the button with that result (message boxes).
    virtual void Press(TModalResult result) = 0;
    // Escape, as the operator presses it.
    virtual void PressEscape() = 0;
    // The typed value: input text, file or folder name, colour "#rrggbb".
    virtual void SetValue(const std::string& value) = 0;
    // The file types the operator can choose, as the list shows them (file
    // dialogs; empty for the others).
    virtual std::vector<std::string> FileTypes() const = 0;
    // Chooses the file type at index (1-based, as FilterIndex).
    virtual void ChooseFileType(int index) = 0;
    // The colour dialog's custom colour at 0..15, "#rrggbb" (what the
    // operator's "add to custom colours" stores).
    virtual std::string CustomColor(int index) const = 0;
    virtual void SetCustomColor(int index, const std::string& value) = 0;
    virtual void Accept() = 0;
    virtual void Cancel() = 0;
};

class TQtDialogs final : public IDialogService {
public:
    TQtDialogs();
    ~TQtDialogs() override;
    TQtDialogs(const TQtDialogs&) = delete;
    TQtDialogs& operator=(const TQtDialogs&) = delete;

    // Called once each dialog is up and waiting for the operator.
    void SetShownHook(std::function<void(TShownDialog&)> hook) { hook_ = std::move(hook); }

    TModalResult MessageBox(const TMessageBoxRequest& request) override;
    using IDialogService::MessageBox;
    TFileDialogResult OpenFile(const TFileDialogOptions& options) override;
    // Asks before replacing a file only when the options say so; callers
    // with a question in their own words leave it off.
    TFileDialogResult SaveFile(const TFileDialogOptions& options) override;
    std::optional<int32_t> ChooseColor(int32_t initial, TCustomColors& customColors) override;
    using IDialogService::ChooseColor;
    std::optional<TFontChoice> ChooseFont(const TFontChoice& initial) override;
    std::optional<TPrintChoice> Print(const TPrintChoice& initial) override;
    std::optional<std::string> PrinterSetup(const std::string& currentPrinter) override;
    std::optional<std::string> BrowseFolder(const std::string& title, const std::string& initialDir) override;
    std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                          const std::string& value) override;

    // The runtime's name filters for a filter text ("Text (*.txt)|*.txt|..."):
    // description and patterns; the dialog shows only the description.
    static std::vector<std::string> NameFilters(const std::string& filter);

private:
    struct TRun;
    // Runs the dialog modally, the hook answering once it is up.
    int Exec(TRun& run);
    TFileDialogResult FileDialog(const TFileDialogOptions& options, bool save);

    std::function<void(TShownDialog&)> hook_;
};

}  // namespace qmx
