/*
 * Shows the program's message boxes and its replace-asking save dialog, with texts fetched by key
 * from the language object and boxes opened through the dialog service. The plain methods fetch a
 * text, pair it with a title and either return or drop the answer. Saving is a loop that offers
 * the file dialog until a name is free, replacing is agreed to or the operator gives up. Writing
 * the settings is a second loop around that one, which repeats until a write reports no problem or
 * the operator cancels.
 */
#include "core/message_boxes.h"

#include "core/language.h"
#include "platform/rtl/files.h"

namespace qmx {

std::string TMessageBoxes::Text(std::string_view key) const { return language_.GetLanguageText(key); }

void TMessageBoxes::ShowErrorText(std::string_view key) const { ShowError(Text(key)); }

// The code goes into the title, not the message: code 5 puts " (5)" after the "ErrInfo" text.
void TMessageBoxes::ShowErrorTextWithCode(std::string_view key, int code) const {
    dialogs_.MessageBox(Text(key), language_.GetLanguageText("ErrInfo") + " (" + std::to_string(code) + ")",
                        TMsgButtons::OK, TMsgIcon::Error);
}

// Takes finished text, not a key, so callers can pass messages already filled from a pattern.
void TMessageBoxes::ShowError(const std::string& text) const {
    dialogs_.MessageBox(text, language_.GetLanguageText("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error);
}

void TMessageBoxes::ShowWarningText(std::string_view key) const {
    dialogs_.MessageBox(Text(key), language_.GetLanguageText("ErrUwag"), TMsgButtons::OK, TMsgIcon::Warning);
}

TModalResult TMessageBoxes::AskWarning(std::string_view key, TMsgButtons buttons) const {
    return dialogs_.MessageBox(Text(key), language_.GetLanguageText("ErrUwag"), buttons, TMsgIcon::Warning);
}

TModalResult TMessageBoxes::AskUnsavedData(TMsgIcon icon) const {
    return dialogs_.MessageBox(language_.GetLanguageText("InfoPomNieZap"), language_.GetLanguageText("ErrUwag"),
                               TMsgButtons::YesNoCancel, icon);
}

// Only Yes gives true; any other result counts as staying with the measurement.
bool TMessageBoxes::ConfirmLeaveRunningMeasurement() const {
    return dialogs_.MessageBox(language_.GetLanguageText("InfoAplTrakPom"), language_.GetLanguageText("ErrUwag"),
                               TMsgButtons::YesNo, TMsgIcon::Warning) == mrYes;
}

bool TMessageBoxes::AskEnterMachineData() const {
    return dialogs_.MessageBox(language_.GetLanguageText("InfoBrakInfoMasz"), language_.GetLanguageText("InfoPyt"),
                               TMsgButtons::YesNo, TMsgIcon::Question) == mrYes;
}

// The qmx:: prefix is needed: inside the class the plain name finds this member, not the free
// function that does the work.
TFileDialogResult TMessageBoxes::SaveFileAskingToReplace(TFileDialogOptions options,
                                                         const TFilesWritten& filesWritten) const {
    return qmx::SaveFileAskingToReplace(
        dialogs_, [this](std::string_view key) { return Text(key); }, std::move(options), filesWritten);
}

TFileDialogResult SaveFileAskingToReplace(IDialogService& dialogs,
                                          const std::function<std::string(std::string_view)>& text,
                                          TFileDialogOptions options,
                                          const TMessageBoxes::TFilesWritten& filesWritten) {
    // The question is ours, in the operator's language, so the dialog must
    // not ask its own as well.
    options.OverwritePrompt = false;
    // Only the No answer comes round again; each other outcome returns from inside the loop.
    for (;;) {
        const TFileDialogResult r = dialogs.SaveFile(options);
        if (!r.Ok) return r;
        // A write of several files (a set) replaces any of them: each one
        // that exists is named.
        std::vector<std::string> existing;
        // Without a filesWritten function just the chosen name is checked.
        for (const std::string& f : filesWritten ? filesWritten(r.FileName) : std::vector<std::string>{r.FileName})
            if (FileExists(f)) existing.push_back(f);
        if (existing.empty()) return r;
        std::string question;
        if (existing.size() == 1) {
            question = FillLanguagePattern(text("InfoPlikZastap"), {existing.front()});
        } else {
            std::string names;
            // The first name brings only its opening quote, later ones a comma too: a.txt and
            // b.txt become "a.txt", "b.txt".
            for (const std::string& f : existing) names += (names.empty() ? "\"" : ", \"") + f + "\"";
            question = FillLanguagePattern(text("InfoPlikiZastap"), {names});
        }
        const TModalResult answer =
            dialogs.MessageBox(question, text("ErrUwag"), TMsgButtons::YesNoCancel, TMsgIcon::Warning);
        if (answer == mrYes) return r;
        // Neither Yes nor No ends the save as a cancelled dialog does: Ok false and no name, but
        // the file type last picked is kept.
        if (answer != mrNo) return TFileDialogResult{false, {}, r.FilterIndex};
        // No: choose again, starting from the name and type just refused.
        options.FileName = r.FileName;
        options.FilterIndex = r.FilterIndex;
    }
}

void TMessageBoxes::ShowSettingsNotRead(const TSettingsModel::TFileProblem& problem) const {
    if (problem.Empty()) return;
    // A reason takes precedence; the count of damaged lines is shown only when the reason is
    // empty.
    if (!problem.Reason.empty())
        ShowError(FillLanguagePattern(Text("ErrUstNieOdcz"), {problem.FileName, problem.Reason}));
    else
        ShowError(FillLanguagePattern(Text("ErrUstUszkodz"), {problem.FileName, std::to_string(problem.DamagedLines)}));
}

void TMessageBoxes::ShowSettingsNotWritten(const TSettingsModel::TFileProblem& problem) const {
    if (problem.Empty()) return;
    ShowError(FillLanguagePattern(Text("ErrUstNieZap"), {problem.FileName, problem.Reason}));
}

// Returns true once a write reports an empty problem, false when the operator gives up while the
// last one still stands.
bool TMessageBoxes::WriteSettingsAsking(const std::string& settingsFile, const std::string& targetPointsFile,
                                        const TSettingsWrite& write) const {
    TSettingsModel::TFileProblem problem = write(settingsFile, targetPointsFile);
    while (!problem.Empty()) {
        const std::string question =
            FillLanguagePattern(Text("ErrUstNieZap"), {problem.FileName, problem.Reason}) + " " + Text("InfoUstZapWybor");
        switch (dialogs_.MessageBox(question, Text("ErrUwag"), TMsgButtons::YesNoCancel, TMsgIcon::Warning)) {
            case mrYes: problem = write(settingsFile, targetPointsFile); break;
            case mrNo: {
                TFileDialogOptions o;
                o.Filter = "*.ini|*.ini" + Text("FileAll");
                o.DefaultExt = "ini";
                o.FileName = ExtractFileName(settingsFile);
                // The target-points file follows into the chosen folder under its own name:
                // picking D:\x\new.ini with points.dat also writes D:\x\points.dat.
                const TFileDialogResult chosen = SaveFileAskingToReplace(o);
                // A cancelled dialog asks again: the settings are not let go
                // without the operator's Cancel.
                if (chosen.Ok)
                    problem = write(chosen.FileName, ExtractFilePath(chosen.FileName) + ExtractFileName(targetPointsFile));
                // Leaves only the switch; the while condition then tests the new problem, or the
                // old one if no file was chosen.
                break;
            }
            default: return false;
        }
    }
    return true;
}

}  // namespace qmx
