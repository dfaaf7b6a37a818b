// The straightness table page's cells, from the page's column table.
#include <gtest/gtest.h>

#include "core/main_pages.h"
#include "core/units.h"
#include "evaluation/straightness.h"
#include "modes/run/straightness/straightness_table.h"

namespace qmx::test {
namespace {

std::string Key(std::string_view k) { return std::string(k); }

TEST(StraightnessTable, CellsByMethod) {
    TPunkt points;
    points.Add() = {0, 0.0012, 0.5};
    points.Add() = {12.5, -0.003, 0.0021};
    TUnitSettings units;
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.DecimalSeparator = ',';
    auto rows = StraightnessTableRows(points, smWollaston, units, Key, fs);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0],
              (TStraightnessTableRow{"InfoNr", "InfoDyst [mm]", "Xv [\u00B5m]", "Xh [\u00B5m]", "Dv [mm]", "Dh [mm]"}));
    // 0.0012 mm: 1,2 µm and 0,0012 mm with the locale's separator.
    EXPECT_EQ(rows[1], (TStraightnessTableRow{"0", "0,0000", "1,2", "--", "0,0012", "--"}));
    EXPECT_EQ(rows[2], (TStraightnessTableRow{"1", "12,5000", "-3,0", "--", "-0,0030", "--"}));
    rows = StraightnessTableRows(points, sm3D, units, Key, fs);
    EXPECT_EQ(rows[2], (TStraightnessTableRow{"1", "12,5000", "-3,0", "2,1", "-0,0030", "0,0021"}));
    EXPECT_EQ(StraightnessTableRows(TPunkt{}, sm3D, units, Key, fs).size(), 1u);
}

// Pitch and yaw make the deviations angles; the position stays a place
// along the line, in its length unit (as every printed straightness table
// gives it).
TEST(StraightnessTable, PitchYawShowsAnglesBesideLengthPositions) {
    TUnitSettings units;
    units.ProgramMode = pgStraightnessTable;
    units.StraightnessMethod = smPitchYaw;
    units.AngleUnit = 0;
    TPunkt points;
    points.Add() = {100, 4.0, 0};
    const auto rows = StraightnessTableRows(points, smPitchYaw, units, Key, TFormatSettings::Invariant());
    EXPECT_EQ(rows[0][1], "InfoDyst [mm]");
    EXPECT_EQ(rows[0][2], "Xv [asec]");
    EXPECT_EQ(rows[0][4], "Dv [asec]");
    EXPECT_EQ(rows[1][1], "100.0000");
    EXPECT_EQ(rows[1][2], "4");  // whole arc seconds
}

TEST(StraightnessTable, StatusPanels) {
    EXPECT_EQ(StraightnessStatusPanels(600), (std::array<int, 3>{100, 200, 300}));
    EXPECT_EQ(StraightnessStatusPanels(7), (std::array<int, 3>{1, 2, 4}));
}

}  // namespace
}  // namespace qmx::test
