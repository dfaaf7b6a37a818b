// Which handler runs when code (not the operator) sets a control's state.
//
// Windows rely on these rules: they set check boxes to run the dependent
// logic, and set combo boxes and speed buttons without running any. The
// widget layer keeps each control's state in one of the small models below
// and so follows the table by construction; the table itself names the
// rules for the tests and for readers.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace qmx {

enum class TControlKind {
    CheckBox,
    RadioButton,
    Edit,
    RealSpinEdit,
    ScrollBar,
    ComboBox,
    UpDown,
    SpeedButton,
    MenuItem,
    RadioGroup
};

enum class TCodeSetEvent {
    None,  // nothing runs
    OnClickWhenChanged,  // OnClick once, when the state changes either way
    OnClickWhenChecked,  // OnClick once, when it changes to checked
    OnChangeWhenChanged,  // OnChange once, when the value changes
};

struct TCodeSetRule {
    TControlKind Kind;
    std::string_view ControlClass;
    std::string_view Property;
    TCodeSetEvent Event;
};

// One row per control kind, in TControlKind order.
std::span<const TCodeSetRule> CodeSetRules();
const TCodeSetRule& CodeSetRule(TControlKind kind);

using TNotify = std::function<void()>;

// Check box Checked: OnClick when the state changes, in both directions.
class TCheckState {
public:
    TNotify OnClick;

    bool Checked() const { return checked_; }
    void SetChecked(bool value);
    // "Is checked, and its click handler runs": the handler runs exactly
    // once, also when the box was already checked.
    void CheckAndClick();
    // A click by the operator: toggles (which runs OnClick).
    void UserClick() { SetChecked(!checked_); }

private:
    bool checked_ = false;
};

// Radio button Checked: becoming checked turns the siblings off (they run
// nothing) and then runs OnClick; unchecking runs nothing.
class TRadioState {
public:
    TNotify OnClick;
    // Sets Checked false on every other radio button of the same parent.
    TNotify TurnSiblingsOff;

    bool Checked() const { return checked_; }
    void SetChecked(bool value);
    void CheckAndClick();
    // A click by the operator checks the button; on a checked one it runs
    // nothing.
    void UserClick() { SetChecked(true); }

private:
    bool checked_ = false;
};

// Edit Text and the real spin edit's text (its Value writes the text):
// OnChange when the text differs from the current one.
class TTextState {
public:
    TNotify OnChange;

    const std::string& Text() const { return text_; }
    void SetText(std::string value);

private:
    std::string text_;
};

// Scroll bar Position, kept within Min..Max: OnChange when the position
// changes.
class TScrollPosition {
public:
    TNotify OnChange;

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetPosition(int value);
    // Throws std::invalid_argument when max < min; the position is clamped
    // into the new range (and OnChange runs when that moved it).
    void SetRange(int min, int max);

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

// Combo box ItemIndex and up-down Position: setting from code runs nothing.
class TSilentIndex {
public:
    int Value() const { return value_; }
    void SetValue(int value) { value_ = value; }

private:
    int value_ = -1;
};

// Speed button Down, runs nothing. With GroupIndex 0 the button never stays
// down; a button that is down with AllowAllUp false cannot be raised (only
// pressing another of its group raises it); going down raises the others of
// the group (UpdateExclusive).
class TSpeedDownState {
public:
    int GroupIndex = 0;
    bool AllowAllUp = false;
    // Raises the other buttons of the same parent and group (their
    // ReleaseByGroup).
    TNotify UpdateExclusive;

    bool Down() const { return down_; }
    void SetDown(bool value);
    // Another button of the group went down.
    void ReleaseByGroup() { down_ = false; }

private:
    bool down_ = false;
};

// Menu item Checked, runs nothing; a radio item that becomes checked
// unchecks the other radio items of its group (TurnSiblingsOff).
class TMenuCheckState {
public:
    bool RadioItem = false;
    int GroupIndex = 0;
    TNotify TurnSiblingsOff;

    bool Checked() const { return checked_; }
    void SetChecked(bool value);
    void UncheckByGroup() { checked_ = false; }

private:
    bool checked_ = false;
};

// Radio group ItemIndex: choosing another item checks that item's button,
// whose click reaches the group, so OnClick runs once; the same index or -1
// (no item) runs nothing.
class TGroupIndex {
public:
    TNotify OnClick;

    int Value() const { return value_; }
    void SetValue(int value);

private:
    int value_ = -1;
};

}  // namespace qmx
