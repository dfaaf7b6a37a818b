// The grid base of the 3D grid family: filling a grid, the regular and the
// irregular index, cell corners, the sample surface against numpy, and the
// bounds the index keeps for values that would make it huge.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "charts/engine/engine_context.h"
#include "charts/series/surface_series.h"
#include "grid3d_oracle.h"

namespace qmx::test {
namespace {

using XYZ = std::tuple<double, double, double>;

std::vector<XYZ> Points(const TCustom3DGridSeries& s) {
    std::vector<XYZ> v;
    for (int i = 0; i < s.PointCount(); ++i) v.emplace_back(s.XValueAt(i), s.YValueAt(i), s.ZValues().GetValueAt(i));
    return v;
}

TEST(GridFill, NodesFollowRowsOuterColumnsInner) {
    TCustom3DGridSeries s(nullptr);
    s.OnGetYValue = [](TChartSeries&, int x, int z) { return x * 10.0 + z; };
    s.FillGrid(3, 2);
    EXPECT_EQ(Points(s), (std::vector<XYZ>{{1, 11, 1}, {2, 21, 1}, {3, 31, 1}, {1, 12, 2}, {2, 22, 2}, {3, 32, 2}}));
    EXPECT_EQ(s.GetNumXValues(), 3);
    EXPECT_EQ(s.GetNumZValues(), 2);
    EXPECT_EQ(s.Palette().size(), 32u) << "the palette follows the new values";
}

TEST(GridFill, SettingTheSizeRefillsOnlyWhenTheGridCanBeFilled) {
    TCustom3DGridSeries s(nullptr);
    s.AppendXYZ(1, 1, 1);
    s.SetNumXValues(20);
    EXPECT_EQ(s.PointCount(), 0) << "no event at run time: cleared and left empty";
    EXPECT_EQ(s.IndexNumX(), 20);
    TCustom3DGridSeries designed(nullptr);
    designed.SetDesigning(true);
    designed.SetNumXValues(20);
    EXPECT_EQ(designed.PointCount(), 20 * 10);
    TCustom3DGridSeries evented(nullptr);
    evented.OnGetYValue = [](TChartSeries&, int, int) { return 1.0; };
    evented.SetNumZValues(3);
    EXPECT_EQ(evented.PointCount(), 10 * 3);
}

TEST(GridFill, SampleSurfaceAgreesWithNumpy) {
    TCustom3DGridSeries s(nullptr);
    TChartRandom random;
    s.AddRandomSamples(random, 0, false);
    EXPECT_EQ(s.PointCount(), 0) << "no samples for a count of 0";
    s.FillSampleValues(random, 7);
    EXPECT_FALSE(s.SampleFilling());
    ASSERT_EQ(s.PointCount(), 49);
    const auto want = Words(AskGrid3DOracle({"sample 7 7"})[0]);
    ASSERT_EQ(want.size(), 49u);
    for (int i = 0; i < 49; ++i) EXPECT_NEAR(s.YValueAt(i), std::stod(want[static_cast<size_t>(i)]), 1e-12) << i;
    // FillSampleValues(0) fills NumXValues x NumXValues.
    s.FillSampleValues(random, 0);
    EXPECT_EQ(s.PointCount(), 49);
    // Without event, design state or sample filling a node is 0.
    EXPECT_EQ(s.GridValueAt(2, 3), 0);
}

// ---- the index -----------------------------------------------------------------------------
TEST(GridIndex, RegularGridFromXFiveAndZZero) {
    TCustom3DGridSeries s(nullptr);
    for (int z = 0; z <= 3; ++z)
        for (int x = 5; x <= 9; ++x) s.AppendXYZ(x, x * z, z);
    s.BuildGridIndex();
    EXPECT_EQ(s.GetNumXValues(), 5);
    EXPECT_EQ(s.GetNumZValues(), 4);
    EXPECT_TRUE(s.XStartsOffZero());
    EXPECT_FALSE(s.ZStartsOffZero());
    EXPECT_EQ(s.GridIndexAt(1, 1), 0);
    EXPECT_EQ(s.GridIndexAt(5, 4), 19);
    EXPECT_EQ(s.GridIndexAt(0, 1), -1) << "row 0 and column 0 stay empty";
    EXPECT_EQ(s.GridIndexAt(6, 1), -1);
}

// Regular X and Z are rounded halves to even; two points on one node keep
// the later.
TEST(GridIndex, RegularRoundingAndTheLaterPointOnANode) {
    const struct {
        double x;
        int column;
    } cases[] = {{2.5, 2}, {3.5, 4}, {2.49, 2}, {1.5, 2}, {4, 4}};
    TCustom3DGridSeries s(nullptr);
    s.AppendXYZ(0, 0, 0);
    for (const auto& c : cases) s.AppendXYZ(c.x, 1, 0);
    s.BuildGridIndex();
    EXPECT_EQ(s.GetNumXValues(), 5);
    // 2.5 (point 1), 2.49 (3) and 1.5 (4) all fall on column 2 + 1: the last wins.
    EXPECT_EQ(s.GridIndexAt(3, 1), 4);
    EXPECT_EQ(s.GridIndexAt(5, 1), 5) << "3.5 and 4 both on column 4; the later";
}

TEST(GridIndex, IrregularGridListsDistinctValuesInOrder) {
    TCustom3DGridSeries s(nullptr);
    s.SetIrregularGrid(true);
    const double xs[] = {0.5, 2.25, 0.5, 7};
    const double zs[] = {1, 1, 3.5, 3.5};
    for (int i = 0; i < 4; ++i) s.AppendXYZ(xs[i], i, zs[i]);
    s.BuildGridIndex();
    EXPECT_EQ(s.GetNumXValues(), 3);
    EXPECT_EQ(s.GetNumZValues(), 2);
    EXPECT_EQ(s.GridIndexAt(1, 1), 0);
    EXPECT_EQ(s.GridIndexAt(2, 1), 1);
    EXPECT_EQ(s.GridIndexAt(1, 2), 2);
    EXPECT_EQ(s.GridIndexAt(3, 2), 3);
    EXPECT_EQ(s.GridIndexAt(3, 1), -1);
    EXPECT_FALSE(s.IndexedAsIrregular()) << "asked for, not fallen back to";
}

TEST(GridIndex, ClearingLeavesAnEmptyIndexOfTheGridSize) {
    TCustom3DGridSeries s(nullptr);
    EXPECT_EQ(s.IndexNumX(), 10);
    EXPECT_EQ(s.IndexNumZ(), 10);
    EXPECT_EQ(s.GridIndexAt(10, 10), -1);
    s.AppendXYZ(0, 1, 0);
    s.AppendXYZ(1, 1, 0);
    s.BuildGridIndex();
    EXPECT_EQ(s.GetNumXValues(), 2);
    s.ClearPoints();
    EXPECT_EQ(s.IndexNumX(), 2);
    EXPECT_EQ(s.GridIndexAt(1, 1), -1);
}

// Corners [x][z], [x+dx][z], [x+dx][z+dz], [x][z+dz] for the walking steps;
// the test stops at the first missing corner.
TEST(GridCells, CornersFollowTheStepsAndStopAtAGap) {
    TCustom3DGridSeries s(nullptr);
    for (int z = 1; z <= 3; ++z)
        for (int x = 1; x <= 3; ++x)
            if (!(x == 3 && z == 3)) s.AppendXYZ(x, 0, z);  // node (3, 3) missing
    s.BuildGridIndex();
    auto at = [&](int x, int z) { return s.GridIndexAt(x, z); };
    const struct {
        int x, z, dx, dz;
        bool found;
    } cases[] = {
        {1, 1, 1, 1, true},    {2, 2, -1, -1, true}, {2, 1, 1, 1, true},   {2, 2, 1, 1, false},  // (3, 3) missing
        {3, 3, -1, -1, false}, {3, 1, 1, 1, false},  {1, 1, -1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z << " steps " << c.dx << "," << c.dz);
        s.Dx = c.dx;
        s.Dz = c.dz;
        EXPECT_EQ(s.CellCorners(c.x, c.z), c.found);
        if (c.found) {
            EXPECT_EQ(s.Corner[0], at(c.x, c.z));
            EXPECT_EQ(s.Corner[1], at(c.x + c.dx, c.z));
            EXPECT_EQ(s.Corner[2], at(c.x + c.dx, c.z + c.dz));
            EXPECT_EQ(s.Corner[3], at(c.x, c.z + c.dz));
        }
    }
    // A grid of one column has no cells.
    TCustom3DGridSeries line(nullptr);
    for (int z = 1; z <= 4; ++z) line.AppendXYZ(1, 0, z);
    line.BuildGridIndex();
    EXPECT_FALSE(line.CellCorners(1, 1));
}

// ---- bounds --------------------------------------------------------------------------------
// X or Z in micrometres, a stray 1e300 or a NaN would span a regular index of
// gigabytes (or overflow its size): non-finite values stay out, and a regular
// grid too large for its points is indexed by its distinct values.
TEST(GridBounds, HugeOrNonFiniteValuesKeepTheIndexSmall) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        std::vector<double> xs;
        int numX;
        bool irregular;
    } cases[] = {
        {"NaN", {0, 1, nan, 2}, 3, false},
        {"infinities", {0, -inf, 1, inf}, 2, false},
        {"1e300", {0, 1, 1e300}, 3, true},
        {"micrometres", {0, 250000, 500000, 750000000}, 4, true},
        {"minus 1e300", {-1e300, 0, 1e300}, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TCustom3DGridSeries s(nullptr);
        for (double x : c.xs) s.AppendXYZ(x, 1, 0);
        s.BuildGridIndex();
        EXPECT_EQ(s.GetNumXValues(), c.numX);
        EXPECT_EQ(s.GetNumZValues(), 1);
        EXPECT_EQ(s.IndexedAsIrregular(), c.irregular);
        EXPECT_EQ(s.GridIndexAt(1, 1), 0);
    }
    // NaN in Z keeps the point out as well.
    TCustom3DGridSeries s(nullptr);
    s.AppendXYZ(0, 1, nan);
    s.BuildGridIndex();
    EXPECT_EQ(s.GetNumXValues(), 0);
}

TEST(GridBounds, SizesBeyondTheLimitLeaveTheIndexEmpty) {
    TCustom3DGridSeries s(nullptr);
    s.ResetGridIndex(100000, 100000);
    EXPECT_EQ(s.IndexNumX(), 0);
    EXPECT_EQ(s.GridIndexAt(5, 5), -1);
    s.SetNumXValues(2000000000);
    EXPECT_EQ(s.IndexNumX(), 0);
}

// A million distinct X (one row) and a scattered cloud: both bounded; the
// cloud, whose distinct values would make a grid of 10^10 cells, is not
// indexed.
TEST(GridBounds, AMillionDistinctValuesStayBoundedInTimeAndMemory) {
    const auto t0 = std::chrono::steady_clock::now();
    TCustom3DGridSeries row(nullptr);
    row.SetIrregularGrid(true);
    row.BeginPointUpdate();
    for (int i = 0; i < 1000000; ++i) row.AppendXYZ(static_cast<double>((i * 7919LL) % 1000000) * 0.001, 1, 0);
    row.EndPointUpdate();
    row.BuildGridIndex();
    EXPECT_EQ(row.GetNumXValues(), 1000000);
    EXPECT_EQ(row.GetNumZValues(), 1);
    EXPECT_EQ(row.GridIndexAt(1, 1), 0);

    TCustom3DGridSeries cloud(nullptr);
    cloud.BeginPointUpdate();
    for (int i = 0; i < 100000; ++i) cloud.AppendXYZ(i * 3.0, 1, static_cast<double>((i * 7919LL) % 100000) * 3.0);
    cloud.EndPointUpdate();
    cloud.BuildGridIndex();
    EXPECT_EQ(cloud.GetNumXValues(), 0);
    EXPECT_EQ(cloud.GetNumZValues(), 0);
    // Far inside what a quadratic scan of the distinct values would take.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
}

TEST(GridSeries, CopiesFromGridSeriesOnlyAndAssignsTheGrid) {
    TCustom3DGridSeries a(nullptr), b(nullptr);
    a.OnGetYValue = [](TChartSeries&, int x, int z) { return x + z; };
    a.FillGrid(4, 3);
    a.SetIrregularGrid(true);
    EXPECT_TRUE(b.IsValidSourceOf(a));
    TCustom3DPaletteSeries plain(nullptr);
    EXPECT_FALSE(b.IsValidSourceOf(plain));
    b.CopyAllPointsOf(a);
    EXPECT_EQ(b.PointCount(), 12);
    EXPECT_EQ(b.GetNumXValues(), 4);
    EXPECT_EQ(b.GridIndexAt(4, 3), 11);
    TCustom3DGridSeries c(nullptr);
    c.Assign(a);
    EXPECT_TRUE(c.GetIrregularGrid());
    EXPECT_EQ(c.GetNumXValues(), 4);
    EXPECT_EQ(c.GetNumZValues(), 3);
}

}  // namespace
}  // namespace qmx::test
