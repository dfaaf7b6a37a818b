// The axis scaling dialog's rules without its window: the spin edits' range,
// decimals and unit for every unit row, the title's letter, and the rule
// that keeps the maximum above the minimum. Expected limits are the
// ±50000 mm and ±2000000 mm/s of the dialog converted by hand (Python
// doubles), not through the program's conversions.
#include "modes/run/common/axis_scaling.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qmx {
namespace {

constexpr double kInch = 1968.5039370078741;  // 50000 / 25.4
constexpr double kMils = 1968503.937007874;  // 50000 * 1000 / 25.4

struct TRow {
    int Index;
    double Limit;
    int Precision;
    const char* Suffix;
};

void ExpectRange(const TAxisSpinRange& r, const TRow& row) {
    SCOPED_TRACE(row.Index);
    EXPECT_DOUBLE_EQ(r.MinValue, -row.Limit);
    EXPECT_DOUBLE_EQ(r.MaxValue, row.Limit);
    EXPECT_EQ(r.Precision, row.Precision);
    EXPECT_EQ(r.Increment, 1.0);
    EXPECT_EQ(r.Suffix, row.Suffix);
}

// Degrees and mdeg take the mils row (limits and 2 decimals) but keep their
// own unit; an index past the table does the same without a unit.
TEST(AxisScalingRanges, LengthAndAngleRows) {
    const TRow rows[] = {
        {0, 50000, 4, "mm"},   {1, 50000000, 1, "\u00B5m"}, {2, kInch, 6, "inch"}, {3, kMils, 2, "mils"},
        {4, 50000, 1, "asec"}, {5, 50000, 1, "\u03BCrad"},  {6, kMils, 2, "deg"},  {7, kMils, 2, "mdeg"},
        {8, kMils, 2, ""},     {-1, kMils, 2, ""},
    };
    for (const TRow& row : rows) ExpectRange(LengthAxisRange(row.Index), row);
}

TEST(AxisScalingRanges, VelocityRows) {
    const TRow rows[] = {
        {0, 2000000, 3, "mm/s"},
        {1, 120000000, 4, "mm/min"},
        {2, 2000, 5, "m/s"},
        {3, 120000, 6, "m/min"},
        {4, 78740.15748031497, 5, "in/s"},
        {5, 4724409.448818898, 6, "in/min"},
        {9, 4724409.448818898, 6, "in/min"},
    };
    for (const TRow& row : rows) ExpectRange(VelocityAxisRange(row.Index), row);
}

TEST(AxisScalingRanges, LetterOfTheTitle) {
    EXPECT_EQ(AxisLetter(0), 'X');
    EXPECT_EQ(AxisLetter(1), 'Y');
    EXPECT_EQ(AxisLetter(2), 'Z');
    EXPECT_EQ(AxisLetter(7), 'Z');
    EXPECT_EQ(AxisLetter(-1), 'Z');
}

// The keeping rule: the field left (or entered) keeps its value and the
// other end moves 1 away, unless that end sits at its limit; then the field
// moves. Values as the spin edits hold them.
TEST(AxisScalingKeep, MaximumStaysAboveMinimum) {
    using E = TAxisEnd;
    const TAxisSpinRange mm = LengthAxisRange(0), um = LengthAxisRange(1), inch = LengthAxisRange(2),
                         mils = LengthAxisRange(3);
    struct Case {
        const char* what;
        const TAxisSpinRange* range;
        E field;
        double maximum, minimum;
        std::optional<E> moves;
        double to;
    } cases[] = {
        {"in order: nothing", &mm, E::Maximum, 5, 2, std::nullopt, 0},
        {"in order, minimum left: nothing", &mm, E::Minimum, 5, 2, std::nullopt, 0},
        {"2..5 um, maximum typed 1 and left", &um, E::Maximum, 1, 2, E::Minimum, 0},
        {"equal ends, maximum left", &mm, E::Maximum, 3, 3, E::Minimum, 2},
        {"minimum typed 7 above 5 and left", &mm, E::Minimum, 5, 7, E::Maximum, 8},
        {"both at the lower limit, maximum left", &mm, E::Maximum, -50000, -50000, E::Maximum, -49999},
        {"both at the upper limit, minimum left", &mm, E::Minimum, 50000, 50000, E::Minimum, 49999},
        {"um: both at the upper limit, minimum left", &um, E::Minimum, 5e7, 5e7, E::Minimum, 5e7 - 1},
        // The limit as a 6-decimal field holds it (-1968.503937) counts as the limit.
        {"inch: both at the lower limit, maximum left", &inch, E::Maximum, -1968.503937, -1968.503937, E::Maximum,
         -1967.503937},
        {"inch: both at the upper limit, minimum left", &inch, E::Minimum, 1968.503937, 1968.503937, E::Minimum,
         1967.503937},
        // A 2-decimal field rounds the mils limit outwards (-1968503.94).
        {"mils: both at the lower limit, maximum left", &mils, E::Maximum, -1968503.94, -1968503.94, E::Maximum,
         -1968502.94},
        {"mils: a hundredth inside the limit is not at it", &mils, E::Maximum, -1968503.93, -1968503.93, E::Minimum,
         -1968504.93},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto change = KeepMaximumAboveMinimum(c.field, c.maximum, c.minimum, *c.range);
        ASSERT_EQ(change.has_value(), c.moves.has_value());
        if (!change) continue;
        EXPECT_EQ(change->End, *c.moves);
        EXPECT_DOUBLE_EQ(change->Value, c.to);
    }
}

TEST(AxisScalingKeep, ApplySetsTheMaximumFirstOnlyAboveTheAxis) {
    EXPECT_TRUE(MaximumFirst(11, 10));
    EXPECT_FALSE(MaximumFirst(10, 10));
    EXPECT_FALSE(MaximumFirst(-5, 10));
}

}  // namespace
}  // namespace qmx
