// What runs when code sets a control's state: one test per row of the rule
// table, each checking that the row and the state model agree.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "test_util/gui_test_env.h"
#include "platform/controls/control_events.h"

namespace qmx {
namespace {

TEST(CodeSetRules, OneRowPerControlKindInOrder) {
    const auto rules = CodeSetRules();
    ASSERT_EQ(rules.size(), 10u);
    for (size_t i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(static_cast<size_t>(rules[i].Kind), i);
        EXPECT_EQ(&CodeSetRule(rules[i].Kind), &rules[i]);
    }
}

TEST(CodeSetRules, CheckBoxCheckedRunsOnClickOnEveryChange) {
    const auto& row = CodeSetRule(TControlKind::CheckBox);
    EXPECT_EQ(row.Property, "Checked");
    EXPECT_EQ(row.Event, TCodeSetEvent::OnClickWhenChanged);

    TCheckState box;
    std::vector<bool> seen;  // the state the handler sees
    box.OnClick = [&] { seen.push_back(box.Checked()); };
    box.SetChecked(true);
    box.SetChecked(true);  // no change: nothing
    box.SetChecked(false);
    box.SetChecked(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));

    // "Is checked, and its click handler runs": exactly once either way.
    seen.clear();
    box.CheckAndClick();
    box.CheckAndClick();
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    // The operator's click toggles and reports it.
    box.UserClick();
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(seen.size(), 3u);
}

TEST(CodeSetRules, RadioButtonCheckedRunsOnClickOnlyWhenItBecomesChecked) {
    const auto& row = CodeSetRule(TControlKind::RadioButton);
    EXPECT_EQ(row.Property, "Checked");
    EXPECT_EQ(row.Event, TCodeSetEvent::OnClickWhenChecked);

    // Two buttons on one parent.
    TRadioState a, b;
    int clicksA = 0, clicksB = 0;
    a.OnClick = [&] {
        ++clicksA;
        EXPECT_FALSE(b.Checked());  // the sibling is off before the handler runs
    };
    b.OnClick = [&] { ++clicksB; };
    a.TurnSiblingsOff = [&] { b.SetChecked(false); };
    b.TurnSiblingsOff = [&] { a.SetChecked(false); };

    b.SetChecked(true);
    EXPECT_EQ(clicksB, 1);
    a.SetChecked(true);  // turns b off without b's handler
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 1);
    EXPECT_FALSE(b.Checked());
    a.SetChecked(true);  // no change
    EXPECT_EQ(clicksA, 1);
    a.SetChecked(false);  // unchecking runs nothing
    EXPECT_EQ(clicksA, 1);

    a.CheckAndClick();
    a.CheckAndClick();
    EXPECT_EQ(clicksA, 3);
    a.UserClick();  // already checked: nothing
    EXPECT_EQ(clicksA, 3);
}

TEST(CodeSetRules, EditTextRunsOnChangeWhenTheTextChanges) {
    const auto& row = CodeSetRule(TControlKind::Edit);
    EXPECT_EQ(row.Property, "Text");
    EXPECT_EQ(row.Event, TCodeSetEvent::OnChangeWhenChanged);

    TTextState edit;
    std::vector<std::string> seen;
    edit.OnChange = [&] { seen.push_back(edit.Text()); };
    edit.SetText("12");
    edit.SetText("12");
    edit.SetText("");
    EXPECT_EQ(seen, (std::vector<std::string>{"12", ""}));
}

TEST(CodeSetRules, RealSpinEditTextRunsOnChangeWhenTheTextChanges) {
    const auto& row = CodeSetRule(TControlKind::RealSpinEdit);
    EXPECT_EQ(row.Property, "Text");
    EXPECT_EQ(row.Event, TCodeSetEvent::OnChangeWhenChanged);

    // Its Value writes the formatted text: writing the same value again
    // gives the same text and runs nothing; a new precision re-formats the
    // text and runs OnChange.
    TTextState spin;
    int changes = 0;
    spin.OnChange = [&] { ++changes; };
    spin.SetText("0,000");
    spin.SetText("0,000");
    EXPECT_EQ(changes, 1);
    spin.SetText("0,00");
    EXPECT_EQ(changes, 2);
}

TEST(CodeSetRules, ScrollBarPositionRunsOnChangeWhenItMoves) {
    const auto& row = CodeSetRule(TControlKind::ScrollBar);
    EXPECT_EQ(row.Property, "Position");
    EXPECT_EQ(row.Event, TCodeSetEvent::OnChangeWhenChanged);

    TScrollPosition bar;
    std::vector<int> seen;
    bar.OnChange = [&] { seen.push_back(bar.Position()); };
    bar.SetPosition(30);
    bar.SetPosition(30);
    bar.SetPosition(500);  // clamped to Max
    bar.SetPosition(101);  // still Max: no change
    bar.SetRange(0, 50);  // the range pulls the position in
    bar.SetRange(0, 60);  // position stays
    EXPECT_EQ(seen, (std::vector<int>{30, 100, 50}));
    EXPECT_THROW(bar.SetRange(10, 5), std::invalid_argument);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 60);
}

TEST(CodeSetRules, ComboBoxItemIndexRunsNothing) {
    const auto& row = CodeSetRule(TControlKind::ComboBox);
    EXPECT_EQ(row.Property, "ItemIndex");
    EXPECT_EQ(row.Event, TCodeSetEvent::None);
    TSilentIndex combo;  // no handler to attach
    EXPECT_EQ(combo.Value(), -1);
    combo.SetValue(2);
    EXPECT_EQ(combo.Value(), 2);
}

TEST(CodeSetRules, UpDownPositionRunsNothing) {
    const auto& row = CodeSetRule(TControlKind::UpDown);
    EXPECT_EQ(row.Property, "Position");
    EXPECT_EQ(row.Event, TCodeSetEvent::None);
    TSilentIndex upDown;
    upDown.SetValue(7);
    EXPECT_EQ(upDown.Value(), 7);
}

TEST(CodeSetRules, SpeedButtonDownRunsNothingAndKeepsItsGroup) {
    const auto& row = CodeSetRule(TControlKind::SpeedButton);
    EXPECT_EQ(row.Property, "Down");
    EXPECT_EQ(row.Event, TCodeSetEvent::None);

    // Outside a group the button never stays down.
    TSpeedDownState lone;
    lone.SetDown(true);
    EXPECT_FALSE(lone.Down());

    TSpeedDownState a, b;
    a.GroupIndex = b.GroupIndex = 1;
    a.UpdateExclusive = [&] { b.ReleaseByGroup(); };
    b.UpdateExclusive = [&] { a.ReleaseByGroup(); };
    a.SetDown(true);
    b.SetDown(true);
    EXPECT_FALSE(a.Down());
    EXPECT_TRUE(b.Down());
    // Without AllowAllUp the down button cannot be raised by itself...
    b.SetDown(false);
    EXPECT_TRUE(b.Down());
    // ...with it, it can.
    b.AllowAllUp = true;
    b.SetDown(false);
    EXPECT_FALSE(b.Down());
}

TEST(CodeSetRules, MenuItemCheckedRunsNothingAndKeepsItsRadioGroup) {
    const auto& row = CodeSetRule(TControlKind::MenuItem);
    EXPECT_EQ(row.Property, "Checked");
    EXPECT_EQ(row.Event, TCodeSetEvent::None);

    // Group 2 of the measurement menu: automatic, timed and manual acceptance.
    TMenuCheckState items[3];
    for (int i = 0; i < 3; ++i) {
        items[i].RadioItem = true;
        items[i].GroupIndex = 2;
        items[i].TurnSiblingsOff = [&items, i] {
            for (int j = 0; j < 3; ++j)
                if (j != i && items[j].GroupIndex == items[i].GroupIndex) items[j].UncheckByGroup();
        };
    }
    items[0].SetChecked(true);
    items[1].SetChecked(true);
    EXPECT_FALSE(items[0].Checked());
    EXPECT_TRUE(items[1].Checked());
    EXPECT_FALSE(items[2].Checked());
    // Unchecking leaves the group with none checked.
    items[1].SetChecked(false);
    EXPECT_FALSE(items[1].Checked());

    // A plain item toggles alone.
    TMenuCheckState plain;
    plain.TurnSiblingsOff = [] { FAIL() << "a plain item has no group"; };
    plain.SetChecked(true);
    EXPECT_TRUE(plain.Checked());
}

TEST(CodeSetRules, RadioGroupItemIndexRunsOnClickWhenAnotherItemIsChosen) {
    const auto& row = CodeSetRule(TControlKind::RadioGroup);
    EXPECT_EQ(row.Property, "ItemIndex");
    EXPECT_EQ(row.Event, TCodeSetEvent::OnClickWhenChecked);

    TGroupIndex group;
    std::vector<int> seen;  // the index the handler sees
    group.OnClick = [&] { seen.push_back(group.Value()); };
    group.SetValue(1);
    group.SetValue(1);  // the same item: nothing
    group.SetValue(2);
    group.SetValue(-1);  // no item: nothing
    group.SetValue(0);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
}

}  // namespace
}  // namespace qmx

// ---- keypad digits ----------------------------------------------------------------

namespace qmx {
namespace {

// The GUI runtime's key numbers: its digit keys are their characters, Enter
// (the keypad's) is 0x01000005.
constexpr int kRuntimeKey0 = 0x30, kRuntimeKey4 = 0x34, kRuntimeKey9 = 0x39, kRuntimeEnter = 0x01000005,
              kRuntimePlus = 0x2B, kRuntimeA = 0x41;

// The main row's digits give '0'..'9', the keypad's 0x60..0x69; other keys
// do not care where they came from. (The peers pass the runtime's keypad
// flag; the smoke run types on both.)
TEST(VirtualKeys, KeypadDigitsHaveCodesOfTheirOwn) {
    struct TCase {
        int runtimeKey;
        bool keypad;
        uint16_t expected;
    };
    const TCase cases[] = {
        {kRuntimeKey0, false, 0x30},       {kRuntimeKey4, false, 0x34},   {kRuntimeKey9, false, 0x39},
        {kRuntimeKey0, true, 0x60},        {kRuntimeKey4, true, 0x64},    {kRuntimeKey9, true, 0x69},
        {kRuntimeEnter, true, vk::Return}, {kRuntimePlus, true, vk::Add}, {kRuntimeA, true, 'A'},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(VirtualKeyFromRuntimeKey(c.runtimeKey, c.keypad), c.expected)
            << std::hex << c.runtimeKey << " keypad " << c.keypad;
}

}  // namespace
}  // namespace qmx

// ---- keys climbing to the parents -------------------------------------------------

namespace qmx {
namespace {

// A key the focused control does not take reaches the form's preview once,
// not once more for every windowed parent on its way up, and the parents'
// own key handlers never see it.
TEST(KeyPreview, AKeyReachesTheFormOnceThroughNestedParents) {
    test::EnsureGuiSession();
    TApplication app;
    auto* form = new TForm(&app);
    form->SetBounds(0, 0, 300, 200);
    auto* outer = new TPanel(form);
    outer->SetParent(form);
    outer->SetBounds(0, 0, 300, 200);
    auto* inner = new TPanel(form);
    inner->SetParent(outer);
    inner->SetBounds(10, 10, 200, 100);
    auto* edit = new TEdit(form);
    edit->SetParent(inner);
    edit->SetBounds(10, 10, 100, 24);
    form->Show();
    edit->SetFocus();
    test_input::ProcessEvents();
    std::vector<uint16_t> seen;
    int parentKeys = 0;
    form->KeyPreview = true;
    form->OnKeyDown = [&](TObject&, uint16_t& key, TShiftState) { seen.push_back(key); };
    outer->OnKeyDown = inner->OnKeyDown = [&](TObject&, uint16_t&, TShiftState) { ++parentKeys; };
    test_input::SendKey(*edit, '4', {}, '4');
    test_input::SendKey(*edit, vk::Numpad0 + 4, {}, '4');
    test_input::SendKey(*edit, vk::F2);
    EXPECT_EQ(seen, (std::vector<uint16_t>{'4', 0x64, vk::F2}));
    EXPECT_EQ(parentKeys, 0);
}

}  // namespace
}  // namespace qmx
