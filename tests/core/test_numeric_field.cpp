// The numeric fields' check: which texts a field takes, which wait for more
// typing and which it refuses, and the message it refuses them with; then
// the real spin edit's logic refusing: its value never leaves the range.
#include "core/numeric_field.h"

#include <gtest/gtest.h>

#include <string>

#include "core/language.h"
#include "core/real_spin.h"

namespace qmx {
namespace {

TFormatSettings PointDecimals() { return TFormatSettings::Invariant(); }

constexpr TNumericVerdict kOk = TNumericVerdict::Accepted;
constexpr TNumericVerdict kWait = TNumericVerdict::Typing;
constexpr TNumericVerdict kNo = TNumericVerdict::Refused;

// Letters, nothing, negative, huge, while typing and when finished, for a
// count of 2..1024, a length of -50000..50000, a negative-only range and a
// field without limits. A number past a limit on its own side of zero is
// refused at once (typing on only moves it further); one short of the range
// may still grow into it.
TEST(NumericField, VerdictTable) {
    struct Case {
        const char* text;
        double min, max;
        int precision;
        TNumericVerdict typing, finished;
        double value;  // when accepted
    } cases[] = {
        {"5", 2, 1024, 0, kOk, kOk, 5},
        {"1024", 2, 1024, 0, kOk, kOk, 1024},
        {"1025", 2, 1024, 0, kNo, kNo, 0},
        {"9999", 2, 1024, 0, kNo, kNo, 0},
        {"99999999", 2, 1024, 0, kNo, kNo, 0},
        {"1", 2, 1024, 0, kWait, kNo, 0},  // on the way to 16
        {"0", 2, 1024, 0, kWait, kNo, 0},
        {"", 2, 1024, 0, kWait, kNo, 0},
        {"-", 2, 1024, 0, kWait, kNo, 0},
        {"-3", 2, 1024, 0, kNo, kNo, 0},
        {"abc", 2, 1024, 0, kNo, kNo, 0},
        {"1e9", 2, 1024, 0, kNo, kNo, 0},
        {"12x", 2, 1024, 0, kNo, kNo, 0},
        {"-50000", -50000, 50000, 3, kOk, kOk, -50000},
        {"-50001", -50000, 50000, 3, kNo, kNo, 0},
        {"50000.0004", -50000, 50000, 3, kOk, kOk, 50000},  // the limit as shown with 3 decimals
        {"50000.001", -50000, 50000, 3, kNo, kNo, 0},
        {"12.5", -50000, 50000, 3, kOk, kOk, 12.5},
        {"12,5", -50000, 50000, 3, kOk, kOk, 12.5},
        {"-5", -100, -10, 1, kWait, kNo, 0},  // on the way to -50
        {"-500", -100, -10, 1, kNo, kNo, 0},
        {"7", -100, -10, 1, kNo, kNo, 0},
        {"123456789", 0, 0, 3, kOk, kOk, 123456789},  // no limits: any number
        {"", 0, 0, 3, kWait, kNo, 0},
        {"x", 0, 0, 3, kNo, kNo, 0},
        {"1968503.94", -1968503.937007874, 1968503.937007874, 2, kOk, kOk, 1968503.937007874},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" in " + std::to_string(c.min) + ".." + std::to_string(c.max));
        const TNumericRange range{c.min, c.max};
        const TNumericCheck typing = CheckNumericText(c.text, range, c.precision, false, PointDecimals());
        const TNumericCheck finished = CheckNumericText(c.text, range, c.precision, true, PointDecimals());
        EXPECT_EQ(typing.Verdict, c.typing);
        EXPECT_EQ(finished.Verdict, c.finished);
        if (c.finished == kOk) {
            EXPECT_DOUBLE_EQ(finished.Value, c.value);
            EXPECT_TRUE(range.Contains(finished.Value));
        }
    }
}

// The field's message names its range with its decimals, in both languages;
// a field without limits asks for a number.
TEST(NumericField, MessageNamesTheRange) {
    TLanguage language(std::string(QMX_SOURCE_DIR) + "/data/Languages/");
    struct Case {
        const char* id;
        TNumericRange range;
        int precision;
        const char* text;
    } cases[] = {
        {"en", {2, 1024}, 0, "Enter a number from 2 to 1024."},
        {"en", {-50000, 50000}, 3, "Enter a number from -50000.000 to 50000.000."},
        {"en", {0, 0}, 3, "Enter a number."},
        {"pl", {2, 1024}, 0, "Podaj liczb\u0119 z zakresu od 2 do 1024."},
        {"pl", {0, 0}, 1, "Podaj liczb\u0119."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        language.LanguageId = c.id;
        language.LoadLanguageStrings(c.id);
        EXPECT_EQ(NumericRangeMessage(language, c.range, c.precision, PointDecimals()), c.text);
    }
}

// A refusing spin edit's value: the typed number while it is in the range,
// else the value taken last; leaving puts that value back for anything not
// in the range. Without refusing, the spin edit keeps its own rules.
TEST(NumericField, RefusingSpinValueStaysInRange) {
    struct Case {
        const char* typed;
        double value;  // Value() while the text stands
        bool exitRefuses;
        const char* textAfterExit;
    } cases[] = {
        {"16", 16, false, "16"},
        {"99999999", 5, true, "5"},
        {"1", 5, true, "5"},
        {"", 5, true, "5"},
        {"abc", 5, true, "5"},
        {"-7", 5, true, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TRealSpinEditLogic spin{PointDecimals()};
        spin.SetPrecision(0);
        spin.MinValue = 2;
        spin.MaxValue = 1024;
        spin.Refuses = true;
        spin.SetValue(5);
        spin.SetTypedText(c.typed);
        EXPECT_DOUBLE_EQ(spin.Value(), c.value);
        EXPECT_EQ(spin.Text(), c.typed);  // the text is the field's to put back
        EXPECT_EQ(spin.Exit(), c.exitRefuses);
        EXPECT_EQ(spin.Text(), c.textAfterExit);
        EXPECT_GE(spin.Value(), 2);
        EXPECT_LE(spin.Value(), 1024);
    }
    // The value taken last follows typed numbers in range.
    TRealSpinEditLogic spin{PointDecimals()};
    spin.SetPrecision(0);
    spin.MinValue = 2;
    spin.MaxValue = 1024;
    spin.Refuses = true;
    spin.SetValue(5);
    spin.SetTypedText("40");
    EXPECT_DOUBLE_EQ(spin.Value(), 40);
    spin.SetTypedText("4000");
    EXPECT_DOUBLE_EQ(spin.Value(), 40);
    EXPECT_TRUE(spin.Exit());
    EXPECT_EQ(spin.Text(), "40");
}

}  // namespace
}  // namespace qmx
