// The axis scaling dialog's rules without its window: the spin edits' range,
// decimals and unit for every unit row, the title's letter, and what
// leaving a field takes or refuses. Expected limits are the
// ±50000 mm and ±2000000 mm/s of the dialog converted by hand (Python
// doubles), not through the program's conversions.
#include "modes/run/common/axis_scaling.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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

// Leaving a field: what it holds is taken while the minimum stays below the
// maximum; otherwise the field goes back to what it held before and nothing
// else is touched. Each row is a dialog opened on a range and a series of
// fields left; after each step the two ends are as the operator left them.
TEST(AxisScalingEntry, ALeftFieldIsTakenOrRefusedAlone) {
    using E = TAxisEnd;
    struct Step {
        E field;
        double value;  // what the field left holds
        std::optional<double> back;  // refused: the value it returns to
    };
    struct Case {
        const char* what;
        double maximum, minimum;  // as the dialog opened
        std::vector<Step> steps;
        double takenMaximum, takenMinimum;
    } cases[] = {
        {"maximum raised, minimum lowered", 10, 0, {{E::Maximum, 12, {}}, {E::Minimum, -3, {}}}, 12, -3},
        {"maximum -100 under the minimum 0", 10, 0, {{E::Maximum, -100, 10}}, 10, 0},
        {"minimum 500 over the maximum 10", 10, 0, {{E::Minimum, 500, 0}}, 10, 0},
        // The velocity chart with the maximum on Auto at 4.817 mm/s.
        {"minimum 10 over an automatic maximum's 4.817", 4.817, 0.25, {{E::Minimum, 10, 0.25}}, 4.817, 0.25},
        {"minimum typed equal to the maximum", 5, 2, {{E::Minimum, 5, 2}}, 5, 2},
        {"maximum typed equal to the minimum", 5, 2, {{E::Maximum, 2, 5}}, 5, 2},
        {"refused after a taken step: back to the last taken",
         10,
         0,
         {{E::Maximum, 20, {}}, {E::Minimum, 15, {}}, {E::Maximum, 12, 20}},
         20,
         15},
        {"both ends moved past each other in the right order",
         10,
         0,
         {{E::Maximum, 600, {}}, {E::Minimum, 500, {}}},
         600,
         500},
        {"an empty range left untouched", 3, 3, {{E::Maximum, 3, {}}, {E::Minimum, 3, {}}}, 3, 3},
        {"at the lower limit", -50000, -50000, {{E::Maximum, -50000, {}}, {E::Maximum, -49999, {}}}, -49999, -50000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAxisRangeEntry entry(c.maximum, c.minimum);
        for (const Step& s : c.steps) {
            const double other = entry.Taken(s.field == E::Maximum ? E::Minimum : E::Maximum);
            const auto back = entry.Leave(s.field, s.value, other);
            ASSERT_EQ(back.has_value(), s.back.has_value()) << s.value;
            if (back) EXPECT_EQ(*back, *s.back);
        }
        EXPECT_EQ(entry.Taken(E::Maximum), c.takenMaximum);
        EXPECT_EQ(entry.Taken(E::Minimum), c.takenMinimum);
    }
}

TEST(AxisScalingKeep, ApplySetsTheMaximumFirstOnlyAboveTheAxis) {
    EXPECT_TRUE(MaximumFirst(11, 10));
    EXPECT_FALSE(MaximumFirst(10, 10));
    EXPECT_FALSE(MaximumFirst(-5, 10));
}

}  // namespace
}  // namespace qmx
