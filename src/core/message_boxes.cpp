#include "core/message_boxes.h"

#include "core/language.h"

namespace qmx {

std::string TMessageBoxes::Text(std::string_view key) const { return language_.GetLanguageText(key); }

void TMessageBoxes::ShowErrorText(std::string_view key) const { ShowError(Text(key)); }

void TMessageBoxes::ShowErrorTextWithCode(std::string_view key, int code) const {
    dialogs_.MessageBox(Text(key), language_.GetLanguageText("ErrInfo") + " (" + std::to_string(code) + ")",
                        TMsgButtons::OK, TMsgIcon::Error);
}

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

bool TMessageBoxes::ConfirmLeaveRunningMeasurement() const {
    return dialogs_.MessageBox(language_.GetLanguageText("InfoAplTrakPom"), language_.GetLanguageText("ErrUwag"),
                               TMsgButtons::YesNo, TMsgIcon::Warning) != mrNo;
}

bool TMessageBoxes::AskEnterMachineData() const {
    return dialogs_.MessageBox(language_.GetLanguageText("InfoBrakInfoMasz"), language_.GetLanguageText("InfoPyt"),
                               TMsgButtons::YesNo, TMsgIcon::Question) == mrYes;
}

}  // namespace qmx
