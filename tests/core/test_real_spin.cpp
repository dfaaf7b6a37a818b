/*
 * Drives TRealSpinEditLogic directly, with no window, then checks the layout arithmetic of the
 * spin button and the splitting of header-list lines. In the spin tests the text carries the
 * state: values written, typed or stepped end up as text in the current precision, and reading the
 * value can itself rewrite that text. SpinFixture hooks the three events to counters, so a test
 * can tell a real change from a mere report. Limits, precision and flags are set before the call
 * that is to obey them, because the checks read its result at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/real_spin.h"

namespace qmx {
namespace {

TFormatSettings Dot() { return TFormatSettings::Invariant(); }
// Differs from Dot() in the decimal separator alone, so a result that differs between the two
// comes from separator handling.
TFormatSettings Comma() {
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.DecimalSeparator = ',';
    return fs;
}

struct SpinFixture : ::testing::Test {
    TRealSpinEditLogic spin{Dot()};
    int changes = 0, upDowns = 0, beeps = 0;
    void SetUp() override {
        // The hooks capture the fixture, which owns spin, so the counters are there for as long as
        // spin can call them. They are set after construction, so nothing the constructor does is
        // counted. gtest builds a new fixture for each test, and the counts start from zero.
        spin.OnChange = [this] { ++changes; };
        spin.OnUpDownChange = [this] { ++upDowns; };
        spin.OnBeep = [this] { ++beeps; };
    }
};

TEST_F(SpinFixture, StartsAtZeroWithThreeDecimals) {
    EXPECT_EQ(spin.Text(), "0,000");
    EXPECT_EQ(spin.Precision(), 3);
}

// Value written through the text: rounded to Precision decimals (ties of the
// decimal digits away from zero), limited when limits are set.
TEST_F(SpinFixture, ValueTextTable) {
    struct Case {
        double Min, Max;
        int Precision;
        double Value;
        const char* Text;
    };
    // The tie cases tell rounding away from zero from rounding to even, which would give 2.2, 0.12
    // and 2 for 2.25, 0.125 and 2.5. 5.5549 must be rounded once from all its digits: going
    // through 5.555 first would end in 5.56.
    for (const Case& c : {Case{0, 0, 1, 2.25, "2.3"}, Case{0, 0, 1, -2.25, "-2.3"}, Case{0, 0, 2, 0.125, "0.13"},
                          Case{0, 0, 3, 1.0, "1.000"}, Case{0, 0, 3, -12345.678, "-12345.678"},  // no limits
                          Case{0, 0, 0, 2.5, "3"}, Case{0, 0, 0, 1234567.4, "1234567"}, Case{1, 10, 3, 12, "10.000"},
                          Case{1, 10, 3, -3, "1.000"}, Case{1, 10, 2, 5.5549, "5.55"}, Case{-5, 5, 1, -5.04, "-5.0"}}) {
        SCOPED_TRACE(c.Value);
        // Each case sets both limits, so none are left from the case before; a pair of zeros means
        // no limits, which is why -12345.678 passes.
        spin.MinValue = c.Min;
        spin.MaxValue = c.Max;
        spin.SetPrecision(c.Precision);
        // Comes after limits and precision, which must be in force by now: 12 under 1..10 with
        // three decimals gives "10.000".
        spin.SetValue(c.Value);
        EXPECT_EQ(spin.Text(), c.Text);
    }
}

TEST_F(SpinFixture, SeparatorOfTheLocale) {
    TRealSpinEditLogic pl(Comma());
    pl.SetValue(2.25);
    EXPECT_EQ(pl.Text(), "2,250");
    // Typed text is parsed with the same separator as the output.
    pl.SetTypedText("1,5");
    EXPECT_DOUBLE_EQ(pl.Value(), 1.5);
}

TEST_F(SpinFixture, NonNumericTextBecomesMinValue) {
    spin.MinValue = 1;
    spin.MaxValue = 10;
    spin.SetPrecision(2);
    spin.SetTypedText("abc");
    // Sets aside whatever typing counted, so the one change expected below comes from reading the
    // value.
    changes = 0;
    // Reading is not passive here: "abc" is no number, so Value() returns the minimum, rewrites
    // the text as "1.00" and reports the change. The checks on text and count therefore have to
    // follow this line.
    EXPECT_EQ(spin.Value(), 1.0);
    EXPECT_EQ(spin.Text(), "1.00");
    EXPECT_EQ(changes, 1);
    spin.SetTypedText("");
    EXPECT_EQ(spin.Value(), 1.0);
}

TEST_F(SpinFixture, PrecisionOutsideZeroToFourteenIgnored) {
    spin.SetValue(3.14159);
    for (int p : {15, -1}) {
        // A refused precision leaves the text alone as well as the number: 15 and -1 lie just
        // outside both ends of the range.
        spin.SetPrecision(p);
        EXPECT_EQ(spin.Precision(), 3);
        EXPECT_EQ(spin.Text(), "3.142");
    }
    // An accepted precision reformats the present text at once, with no new SetValue: "3.142"
    // becomes "3".
    spin.SetPrecision(0);
    EXPECT_EQ(spin.Text(), "3");
}

// OnChange only when the text really changes.
TEST_F(SpinFixture, ChangeEventOnlyForNewText) {
    spin.SetValue(4);
    EXPECT_EQ(changes, 1);
    spin.SetValue(4.0001);  // same text in three decimals
    EXPECT_EQ(changes, 1);
}

TEST_F(SpinFixture, SteppingLimitsAndAlwaysReports) {
    spin.MinValue = 1;
    spin.MaxValue = 10;
    spin.Increment = 0.5;
    // Placed off the half-unit grid so that one step overshoots: 9.75 + 0.5 = 10.25, limited to
    // 10. The next step down starts from the limited value and gives 9.5, not 9.75.
    spin.SetValue(9.75);
    spin.StepUp();
    EXPECT_EQ(spin.Text(), "10.000");
    spin.StepUp();  // at the limit: unchanged, still reported
    EXPECT_EQ(spin.Text(), "10.000");
    EXPECT_EQ(upDowns, 2);
    spin.StepDown();
    EXPECT_EQ(spin.Text(), "9.500");
    // The editor switched off does not block stepping.
    spin.EditorEnabled = false;
    spin.StepDown();
    EXPECT_EQ(spin.Text(), "9.000");
    // Read-only: a beep and nothing else.
    spin.ReadOnly = true;
    upDowns = 0;
    spin.StepUp();
    EXPECT_EQ(spin.Text(), "9.000");
    EXPECT_EQ(upDowns, 0);
    EXPECT_EQ(beeps, 1);
}

TEST_F(SpinFixture, TypedCharacters) {
    using A = TSpinKeyAction;
    struct Case {
        char32_t Key;
        bool Minus, Editor;
        A Action;
    };
    // Minus only decides about '-'. A blank is dropped without a beep even with the editor off,
    // while other keys, backspace (8) included, then beep.
    for (const Case& c :
         {Case{'7', true, true, A::Accept}, Case{'.', true, true, A::Accept}, Case{'%', true, true, A::Accept},
          Case{'\'', true, true, A::Accept}, Case{8, true, true, A::Accept}, Case{'-', true, true, A::Accept},
          Case{'-', false, true, A::DropBeep}, Case{'+', true, true, A::DropBeep}, Case{',', true, true, A::DropBeep},
          Case{'e', true, true, A::DropBeep}, Case{0x104, true, true, A::DropBeep},
          Case{' ', true, true, A::Drop}, Case{' ', true, false, A::Drop},
          Case{'5', true, false, A::DropBeep}, Case{8, true, false, A::DropBeep}}) {
        SCOPED_TRACE(static_cast<int>(c.Key));
        // Both flags are set for every case because spin is shared by the whole loop.
        spin.Minus = c.Minus;
        spin.EditorEnabled = c.Editor;
        EXPECT_EQ(spin.KeyPress(c.Key), c.Action);
    }
    TRealSpinEditLogic pl(Comma());
    EXPECT_EQ(pl.KeyPress(','), TSpinKeyAction::Accept);
    EXPECT_EQ(pl.KeyPress('.'), TSpinKeyAction::Accept);  // always passes
}

TEST_F(SpinFixture, CutAndPasteNeedAnEditableEditor) {
    EXPECT_TRUE(spin.CutPasteAllowed());
    spin.ReadOnly = true;
    EXPECT_FALSE(spin.CutPasteAllowed());
    spin.ReadOnly = false;
    spin.EditorEnabled = false;
    EXPECT_FALSE(spin.CutPasteAllowed());
}

TEST_F(SpinFixture, LeavingKeepsInRangeTextAndLimitsOthers) {
    spin.MinValue = 1;
    spin.MaxValue = 10;
    // In range, the text stays as typed, with one decimal although the precision is three. Only
    // the out-of-range "15" is replaced, and then in full format.
    spin.SetTypedText("5.5");
    spin.Exit();
    EXPECT_EQ(spin.Text(), "5.5");
    spin.SetTypedText("15");
    spin.Exit();
    EXPECT_EQ(spin.Text(), "10.000");
}

TEST(SpinLayout, ButtonAndMinimumHeight) {
    // 24 pixels with 3D borders: round(38/3) = 13 wide, 19 high, 6 from the right.
    const TSpinButtonBounds b = SpinButtonBounds(100, 24, true);
    EXPECT_EQ(b.Width, 13);
    EXPECT_EQ(b.Height, 19);
    EXPECT_EQ(b.Top, 0);
    // Measured from the right edge: 100 - 13 - 6 puts Left at 81.
    EXPECT_EQ(100 - (b.Left + b.Width), 6);
    const TSpinButtonBounds f = SpinButtonBounds(100, 24, false);  // round(42/3) = 14
    // Without 3D borders the button touches the right edge: 100 - 14 = 86. The height loses 3
    // pixels instead of 5, so 24 gives 21.
    EXPECT_EQ(f.Left, 86);
    EXPECT_EQ(f.Top, 1);
    EXPECT_EQ(f.Width, 14);
    EXPECT_EQ(f.Height, 21);
    // 2·(20−5)/3 = 10 exactly; 2·(21−5)/3 = 10.67 → 11.
    EXPECT_EQ(SpinButtonBounds(80, 20, true).Width, 10);
    EXPECT_EQ(SpinButtonBounds(80, 21, true).Width, 11);
    EXPECT_EQ(SpinEditMinHeight(16, 16, 1), 16 + 4 + 4 + 2);
    // The second term is a quarter of the smaller height in whole pixels: 13 / 4 gives 3, where 16
    // / 4 gave 4 above.
    EXPECT_EQ(SpinEditMinHeight(13, 16, 1), 13 + 3 + 4 + 2);  // the smaller height
    // The text ends 2 pixels left of the button: 100 - 13 - 2.
    EXPECT_EQ(SpinTextRight(100, 13), 85);
}

TEST(HeaderListFields, SplitUnderSections) {
    using V = std::vector<std::string>;
    // The result has exactly as many fields as there are sections. Surplus fields are dropped, so
    // "d" is not joined to "c", and missing ones are filled with empty strings.
    EXPECT_EQ(HeaderListFields("a|b|c|d", '|', 3), (V{"a", "b", "c"}));
    EXPECT_EQ(HeaderListFields("whole line", '|', 3), (V{"whole line", "", ""}));
    EXPECT_EQ(HeaderListFields("a||c", '|', 3), (V{"a", "", "c"}));
    EXPECT_EQ(HeaderListFields("a|b", '|', 3), (V{"a", "b", ""}));
    EXPECT_EQ(HeaderListFields("a|", '|', 3), (V{"a", "", ""}));
    // Adjacent separators are not merged, even blanks: the two between 2 and 3 enclose an empty
    // field.
    EXPECT_EQ(HeaderListFields("1 2  3", ' ', 4), (V{"1", "2", "", "3"}));
    EXPECT_TRUE(HeaderListFields("a|b", '|', 0).empty());  // background only
    EXPECT_EQ(HeaderListCell(40, 120).Right, 114);
    // The line falls on the last pixel of the section: 40 + 90 - 1.
    EXPECT_EQ(HeaderTrackLineX(40, 90), 129);
}

}  // namespace
}  // namespace qmx
