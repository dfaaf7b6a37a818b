// The system's message boxes: body and caption are language texts; errors
// under "ErrInfo" with the error icon, questions about unsaved data or about
// leaving a running measurement under "ErrUwag" with the warning icon, the
// missing-machine-data question under "InfoPyt" with the question icon.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "platform/rtl/dialogs.h"

namespace qmx {

class TLanguage;

// Held by the windows next to their language and dialog service.
class TMessageBoxes {
public:
    TMessageBoxes(IDialogService& dialogs, const TLanguage& language) : dialogs_(dialogs), language_(language) {}

    // The text of key under "ErrInfo", OK, error icon.
    void ShowErrorText(std::string_view key) const;
    // The link's failures: the caption carries the error code,
    // "<ErrInfo> (<code>)".
    void ShowErrorTextWithCode(std::string_view key, int code) const;
    // A text already built (a formatted language text) under "ErrInfo".
    void ShowError(const std::string& text) const;
    // The text of key under "ErrUwag", OK, warning icon.
    void ShowWarningText(std::string_view key) const;
    // A question under "ErrUwag" with the warning icon (overwrite, delete,
    // too few points, method change, ...); the pressed button's result.
    TModalResult AskWarning(std::string_view key, TMsgButtons buttons) const;

    // "InfoPomNieZap" under "ErrUwag", Yes/No/Cancel: mrYes save first, mrNo
    // go on without saving, mrCancel stay. Some pages ask it with the
    // question icon.
    TModalResult AskUnsavedData(TMsgIcon icon = TMsgIcon::Warning) const;
    // "InfoAplTrakPom" under "ErrUwag", Yes/No, warning icon: true only on
    // Yes; No, Esc or the box's close keep the run.
    bool ConfirmLeaveRunningMeasurement() const;
    // "InfoBrakInfoMasz" under "InfoPyt", Yes/No, question icon: true on Yes
    // (open the machine-data dialog).
    bool AskEnterMachineData() const;

    IDialogService& Dialogs() const { return dialogs_; }

    // A save dialog that never replaces a file unasked: a name that exists
    // asks "InfoPlikZastap" (Yes/No/Cancel). Yes takes the name, No shows the
    // dialog again on it, Cancel gives up as a cancelled dialog does.
    // filesWritten, when set, gives every file a write under the chosen name
    // creates or replaces: the question names those that exist
    // ("InfoPlikiZastap" for more than one).
    using TFilesWritten = std::function<std::vector<std::string>(const std::string& chosen)>;
    TFileDialogResult SaveFileAskingToReplace(TFileDialogOptions options, const TFilesWritten& filesWritten = {}) const;

    // The settings file that could not be read, or the damaged lines it held,
    // named under "ErrInfo" ("ErrUstNieOdcz" / "ErrUstUszkodz").
    void ShowSettingsNotRead(const TSettingsModel::TFileProblem& problem) const;
    // "ErrUstNieZap": the file and why, under "ErrInfo".
    void ShowSettingsNotWritten(const TSettingsModel::TFileProblem& problem) const;
    // Writes the settings at exit until they are written or the operator
    // lets them go: write(settingsFile, targetPointsFile) gives the problem,
    // empty when written. A failure asks "ErrUstNieZap" and "InfoUstZapWybor"
    // (Yes/No/Cancel): Yes tries again, No writes them to a file chosen in a
    // save dialog (its target points beside it), Cancel quits without them.
    // True when they were written somewhere.
    using TSettingsWrite =
        std::function<TSettingsModel::TFileProblem(const std::string& settingsFile, const std::string& targetFile)>;
    bool WriteSettingsAsking(const std::string& settingsFile, const std::string& targetPointsFile,
                             const TSettingsWrite& write) const;

private:
    std::string Text(std::string_view key) const;

    IDialogService& dialogs_;
    const TLanguage& language_;
};

// The same for windows that hold only a text look-up.
TFileDialogResult SaveFileAskingToReplace(IDialogService& dialogs,
                                          const std::function<std::string(std::string_view)>& text,
                                          TFileDialogOptions options,
                                          const TMessageBoxes::TFilesWritten& filesWritten = {});

}  // namespace qmx
