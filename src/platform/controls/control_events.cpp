/*
 * Holds the state behind check boxes, radio buttons, text, scroll positions and similar controls,
 * and decides which handler an assignment runs. Setters return early when nothing changes and
 * store the new value before calling out, so a handler that assigns the same value again does not
 * recurse. A table states the same rules per control kind for lookup.
 */
#include "platform/controls/control_events.h"

#include <algorithm>
#include <stdexcept>

namespace qmx {

namespace {

// Row order matters: CodeSetRule indexes by the numeric value of the kind and does not compare the
// first column.
constexpr TCodeSetRule kRules[] = {
    {TControlKind::CheckBox, "TCheckBox", "Checked", TCodeSetEvent::OnClickWhenChanged},
    {TControlKind::RadioButton, "TRadioButton", "Checked", TCodeSetEvent::OnClickWhenChecked},
    {TControlKind::Edit, "TEdit", "Text", TCodeSetEvent::OnChangeWhenChanged},
    {TControlKind::RealSpinEdit, "TRealSpinEdit", "Text", TCodeSetEvent::OnChangeWhenChanged},
    {TControlKind::ScrollBar, "TScrollBar", "Position", TCodeSetEvent::OnChangeWhenChanged},
    {TControlKind::ComboBox, "TComboBox", "ItemIndex", TCodeSetEvent::None},
    {TControlKind::UpDown, "TUpDown", "Position", TCodeSetEvent::None},
    {TControlKind::SpeedButton, "TSpeedButton", "Down", TCodeSetEvent::None},
    {TControlKind::MenuItem, "TMenuItem", "Checked", TCodeSetEvent::None},
    {TControlKind::RadioGroup, "TRadioGroup", "ItemIndex", TCodeSetEvent::OnClickWhenChecked},
};

void Run(const TNotify& handler) {
    if (handler) handler();
}

}  // namespace

std::span<const TCodeSetRule> CodeSetRules() { return kRules; }

const TCodeSetRule& CodeSetRule(TControlKind kind) { return kRules[static_cast<size_t>(kind)]; }

void TCheckState::SetChecked(bool value) {
    if (checked_ == value) return;
    checked_ = value;  // the handler sees the new state
    Run(OnClick);
}

void TCheckState::CheckAndClick() {
    if (checked_) {
        // SetChecked would return silently here, so the click is run directly.
        Run(OnClick);
        return;
    }
    SetChecked(true);
}

void TRadioState::SetChecked(bool value) {
    if (checked_ == value) return;
    checked_ = value;
    // Clearing is silent, so a sibling switched off through this setter runs no handlers.
    if (!value) return;
    Run(TurnSiblingsOff);
    Run(OnClick);
}

void TRadioState::CheckAndClick() {
    if (checked_) {
        Run(OnClick);
        return;
    }
    SetChecked(true);
}

void TTextState::SetText(std::string value) {
    if (value == text_) return;
    text_ = std::move(value);
    Run(OnChange);
}

void TScrollPosition::SetPosition(int value) {
    value = std::clamp(value, min_, max_);
    if (value == position_) return;
    position_ = value;
    Run(OnChange);
}

void TScrollPosition::SetRange(int min, int max) {
    if (max < min) throw std::invalid_argument("scroll bar: Max is below Min");
    min_ = min;
    max_ = max;
    // Re-clamps to the new limits: position 80 with range 0 to 50 becomes 50 and runs OnChange,
    // while 30 stays and runs nothing.
    SetPosition(position_);
}

void TSpeedDownState::SetDown(bool value) {
    if (GroupIndex == 0) value = false;
    if (value == down_) return;
    // Past the equality test, a down button can only be going up, which needs AllowAllUp.
    if (down_ && !AllowAllUp) return;
    down_ = value;
    if (value) Run(UpdateExclusive);
}

void TMenuCheckState::SetChecked(bool value) {
    if (value == checked_) return;
    checked_ = value;
    if (value && RadioItem) Run(TurnSiblingsOff);
}

void TGroupIndex::SetValue(int value) {
    // Everything below -1 collapses to -1, so going from -1 to -5 changes nothing.
    if (value < -1) value = -1;
    if (value == value_) return;
    value_ = value;
    if (value >= 0) Run(OnClick);
}

}  // namespace qmx
