// Cutting a cell into colour bands (the cases worked by hand, then random
// cells with saddles checked point by point by iso_oracle.py and as areas by
// shapely in iso_shapely_check.py), and the arrow
// heads and tower orders of the vector and tower series.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "charts/series/iso_bands_p.h"
#include "charts/series/tower_geometry_p.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

// Shoelace formula over the ring of vertices, with the modulo closing it from the last vertex back
// to the first. The result is signed by the winding, so callers take its absolute value. A corner
// triangle (0,0), (0.5,0), (0,0.5) sums to 0.25 and gives 0.125. A polygon without vertices gives
// 0.
double Area(const TIsoBandPolygon& p) {
    double a = 0;
    for (size_t i = 0; i < p.Vertices.size(); ++i) {
        const auto u = IsoVertexInUnitCell(p.Vertices[i]);
        const auto v = IsoVertexInUnitCell(p.Vertices[(i + 1) % p.Vertices.size()]);
        a += u[0] * v[1] - v[0] * u[1];
    }
    return a / 2;
}

// Keeps the order of the polygons and repeats a band that falls into several parts, so comparing
// with a list checks order and number of parts together.
std::vector<int> Bands(const TIsoCellBands& b) {
    std::vector<int> out;
    for (const auto& p : b.Polygons) out.push_back(p.Band);
    return out;
}

bool HasCorner(const TIsoBandPolygon& p, int corner) {
    for (const auto& v : p.Vertices)
        if (v.Corner == corner) return true;
    return false;
}

TEST(IsoBands, CellZeroOneTwoOneGivesThreeBandsRoundItsCorners) {
    // Corners 0, 1, 2, 1; levels 0.5, 1.5, 2.5: a triangle round corner 0,
    // a band through corners 1 and 3, the rest round corner 2.
    const std::vector<double> levels = {0.5, 1.5, 2.5};
    // The corner values go round the cell, so corner 0 is next to corners 1 and 3 and opposite
    // corner 2.
    const auto b = CutCellIntoBands({0, 1, 2, 1}, levels);
    ASSERT_EQ(Bands(b), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(b.Polygons[0].Vertices.size(), 3u);
    EXPECT_TRUE(HasCorner(b.Polygons[0], 0));
    // Level 0.5 lies half way from 0 to 1 on both edges at corner 0, so the triangle has legs of
    // 0.5 and the area 0.5 * 0.5 / 2.
    EXPECT_NEAR(std::fabs(Area(b.Polygons[0])), 0.125, 1e-12);
    EXPECT_TRUE(HasCorner(b.Polygons[1], 1) && HasCorner(b.Polygons[1], 3));
    // Corners 1 and 3 plus the two ends of both cut lines.
    EXPECT_EQ(b.Polygons[1].Vertices.size(), 6u);
    // The unit cell less the two corner triangles: 1 - 2 * 0.125.
    EXPECT_NEAR(std::fabs(Area(b.Polygons[1])), 0.75, 1e-12);
    EXPECT_TRUE(HasCorner(b.Polygons[2], 2));
    EXPECT_NEAR(std::fabs(Area(b.Polygons[2])), 0.125, 1e-12);
    // Two cut lines, one per level inside the cell.
    ASSERT_EQ(b.Cuts.size(), 2u);
    EXPECT_EQ(b.Cuts[0].Level, 0);
    EXPECT_EQ(b.Cuts[1].Level, 1);
    EXPECT_NEAR(b.Cuts[0].A.T, 0.5, 1e-12);
}

TEST(IsoBands, PartsAboveTheLastLevelOrCellsAboveItAreLeftOut) {
    struct Case {
        const char* name;
        std::array<double, 4> values;
        std::vector<double> levels;
        std::vector<int> bands;
        double area;  // total drawn
    };
    // The first area is 0.125 + 0.75, the top triangle being left out. A value equal to a level
    // belongs to the band above it: corner 1 at level 1 goes to band 1, so nothing of band 0
    // appears. A NaN corner yields no polygons at all.
    const Case cases[] = {
        {"without 2.5 the top stays out", {0, 1, 2, 1}, {0.5, 1.5}, {0, 1}, 0.875},
        {"a cell all at 3 is above every level", {3, 3, 3, 3}, {0.5, 1.5, 2.5}, {}, 0},
        {"a flat cell below the first level is one band", {0.2, 0.2, 0.2, 0.2}, {0.5, 1.5}, {0}, 1},
        {"a level on the lowest corner starts the next band", {1, 2, 2, 2}, {1, 3}, {1}, 1},
        {"no levels", {0, 1, 2, 1}, {}, {}, 0},
        {"a non-finite corner", {0, NAN, 2, 1}, {0.5, 1.5, 2.5}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto b = CutCellIntoBands(c.values, c.levels);
        EXPECT_EQ(Bands(b), c.bands);
        double area = 0;
        // The absolute value is taken before adding, since polygons wound in opposite ways would
        // otherwise cancel out.
        for (const auto& p : b.Polygons) area += std::fabs(Area(p));
        EXPECT_NEAR(area, c.area, 1e-12);
    }
}

TEST(IsoBands, SaddleFallsApartByItsMeanValue) {
    // Corners 1, 0, 1, 0 with the level 0.5: mean 0.5 at the level keeps
    // the high part whole, so the low band is two triangles; at 0.6 the low
    // part holds together and the high corners are cut off.
    const std::vector<double> at = {0.5, 2};
    // The level 2 is above all corners and cuts nothing, but it closes band 1 from above; without
    // it the part over 0.5 would be left out.
    auto b = CutCellIntoBands({1, 0, 1, 0}, at);
    ASSERT_EQ(Bands(b), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(b.Cuts.size(), 2u);
    EXPECT_EQ(b.Polygons[0].Vertices.size(), 3u);
    // The high part runs through both high corners and the four points where the level crosses the
    // edges.
    EXPECT_EQ(b.Polygons[2].Vertices.size(), 6u);
    const std::vector<double> above = {0.6, 2};
    b = CutCellIntoBands({1, 0, 1, 0}, above);
    // The mean 0.5 is now under the level 0.6, so the low part becomes the six-cornered piece and
    // the two high corners become triangles.
    ASSERT_EQ(Bands(b), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(b.Polygons[0].Vertices.size(), 6u);
}

TEST(IsoBands, RandomCellsAreCoveredOnceBelowTheLastLevel) {
    // Values and levels from a few integers so that levels fall on corners
    // and repeat; saddles come often.
    std::mt19937 rng(109);
    std::uniform_int_distribution<int> value(0, 6);
    std::uniform_real_distribution<double> real(0, 6);
    std::ostringstream in;
    // Seventeen significant digits bring a double back unchanged from text, so the scripts work on
    // the same values as the code here.
    in.precision(17);
    int saddles = 0;
    for (int c = 0; c < 400; ++c) {
        std::array<double, 4> v;
        for (auto& x : v) x = c % 2 ? value(rng) : real(rng);
        std::vector<double> levels;
        const int n = 1 + c % 5;
        for (int i = 0; i < n; ++i) levels.push_back(c % 3 ? value(rng) + 0.5 * (c % 2) : real(rng));
        // Band numbers follow the position in the list of levels, so the random ones are put in
        // ascending order first.
        std::sort(levels.begin(), levels.end());
        const auto b = CutCellIntoBands(v, levels);
        for (double l : levels) {
            int crossings = 0;
            for (int i = 0; i < 4; ++i) {
                const double a = v[static_cast<size_t>(i)], e = v[static_cast<size_t>((i + 1) % 4)];
                // The half-open test sorts a corner lying on the level with the high side, so it
                // is not counted on both of its edges. Going round four corners the number of
                // crossings is even, and 4 means that high and low corners alternate.
                crossings += std::min(a, e) < l && l <= std::max(a, e) && l < *std::max_element(v.begin(), v.end());
            }
            // Counts pairs of cell and level: a repeated level counts again.
            saddles += crossings == 4;
        }
        in << "values " << v[0] << " " << v[1] << " " << v[2] << " " << v[3] << "\nlevels";
        for (double l : levels) in << " " << l;
        in << "\n";
        // A cell without polygons still sends its values, levels and end line, so the scripts can
        // also tell when something should have been drawn.
        for (const auto& p : b.Polygons) {
            in << "poly " << p.Band;
            for (const auto& vx : p.Vertices) {
                const auto xy = IsoVertexInUnitCell(vx);
                in << " " << xy[0] << " " << xy[1];
            }
            in << "\n";
        }
        in << "end\n";
    }
    // Guards the random data itself: with few saddles the comparison below would say little about
    // them.
    EXPECT_GT(saddles, 20);
    // Point by point in numpy, and as areas with shapely's geometry.
    for (const char* oracle : {"/iso_oracle.py", "/iso_shapely_check.py"}) {
        SCOPED_TRACE(oracle);
        const auto r = test::RunCommandWithInput(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + oracle, in.str());
        EXPECT_EQ(r.ExitCode, 0) << r.Out;
        // rfind with position 0 tests whether the output starts with "ok", so a script that ends
        // with code 0 but prints something else still fails.
        EXPECT_EQ(r.Out.rfind("ok", 0), 0u) << r.Out;
    }
}

TEST(VectorArrow, WingsPointBackAlongTheLine) {
    struct Case {
        const char* name;
        TPoint from, to;
        TPoint wing1, wing2;
    };
    // Tip at the end point (100, 50); length 4, half width 4.
    const Case cases[] = {
        {"to the right", {90, 50}, {100, 50}, {96, 46}, {96, 54}},
        {"to the left", {110, 50}, {100, 50}, {104, 54}, {104, 46}},
        {"down the screen", {100, 40}, {100, 50}, {104, 46}, {96, 46}},
        {"up the screen", {100, 60}, {100, 50}, {96, 54}, {104, 54}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both wings lie 4 back from the tip and 4 to the side: for a line to the right, x is 100
        // - 4 and y is 50 - 4 and 50 + 4. As y grows down the screen, the first wing is on the
        // left hand of the direction of travel in all four cases.
        const auto w = ArrowHeadWings(100, 50, c.from, c.to, 4, 4);
        EXPECT_EQ(w[0], c.wing1);
        EXPECT_EQ(w[1], c.wing2);
    }
}

std::vector<TGridNode> Nodes(std::initializer_list<std::pair<int, int>> xz) {
    std::vector<TGridNode> out;
    for (auto [x, z] : xz) out.push_back({x, z});
    return out;
}

TEST(TowerOrder, FarTowersPaintFirstAndNearOnesAreHitFirst) {
    struct Case {
        const char* name;
        bool reversed, forward;
        std::vector<TGridNode> draw, hit;
    };
    // Both orders run through x outside and z inside. For drawing, forward makes x ascend and
    // reversed makes z ascend. For hits, reversed makes z descend while x still follows forward;
    // without reversed, x descends and z ascends whatever forward says. The hit list is therefore
    // not simply the draw list read backwards.
    const Case cases[] = {
        {"reversed, forward", true, true, Nodes({{1, 1}, {1, 2}, {2, 1}, {2, 2}}),
         Nodes({{1, 2}, {1, 1}, {2, 2}, {2, 1}})},
        {"reversed, backward", true, false, Nodes({{2, 1}, {2, 2}, {1, 1}, {1, 2}}),
         Nodes({{2, 2}, {2, 1}, {1, 2}, {1, 1}})},
        {"not reversed, forward", false, true, Nodes({{1, 2}, {1, 1}, {2, 2}, {2, 1}}),
         Nodes({{2, 1}, {2, 2}, {1, 1}, {1, 2}})},
        {"not reversed, backward", false, false, Nodes({{2, 2}, {2, 1}, {1, 2}, {1, 1}}),
         Nodes({{2, 1}, {2, 2}, {1, 1}, {1, 2}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TowerDrawOrder(2, 2, c.reversed, c.forward), c.draw);
        EXPECT_EQ(TowerHitOrder(2, 2, c.reversed, c.forward), c.hit);
    }
    // A grid without columns gives an empty order even though it has rows.
    EXPECT_TRUE(TowerDrawOrder(0, 3, false, true).empty());
}

}  // namespace
}  // namespace qmx
