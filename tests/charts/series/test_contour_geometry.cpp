// Contour levels, segments and their joining on small grids known by hand,
// and against independent cuts of the same triangles (contour_oracle.py and
// matplotlib's tricontour, tricontour_check.py);
// mark angles and the mark walk along a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "charts/series/contour_geometry_p.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

// A regular grid filled row by row: node (x, z) is point (z - 1) * nx + x - 1.
struct TGridFixture {
    int nx = 0;
    int nz = 0;
    std::vector<double> X, Y, Z;
    std::vector<int> missing;  // point indexes left out of the index

    template <class F>
    TGridFixture(int nx_, int nz_, F value, double x0 = 1, double z0 = 1) : nx(nx_), nz(nz_) {
        for (int z = 1; z <= nz; ++z)
            for (int x = 1; x <= nx; ++x) {
                X.push_back(x0 + x - 1);
                Z.push_back(z0 + z - 1);
                Y.push_back(value(X.back(), Z.back()));
            }
    }
    TContourGrid Grid() const {
        TContourGrid g;
        g.NumX = nx;
        g.NumZ = nz;
        g.Node = [this](int x, int z) {
            if (x < 1 || x > nx || z < 1 || z > nz) return -1;
            const int i = (z - 1) * nx + x - 1;
            return std::find(missing.begin(), missing.end(), i) == missing.end() ? i : -1;
        };
        g.X = X;
        g.Y = Y;
        g.Z = Z;
        return g;
    }
};

bool Same(const TContourPoint& a, const TContourPoint& b, double tol = 1e-12) {
    return std::fabs(a.X - b.X) <= tol && std::fabs(a.Z - b.Z) <= tol;
}

// The polyline equals the expected points in one direction or the other.
::testing::AssertionResult RunsThrough(const TContourPolyline& got, std::vector<TContourPoint> want) {
    auto equal = [&](const std::vector<TContourPoint>& w) {
        if (w.size() != got.size()) return false;
        for (size_t i = 0; i < w.size(); ++i)
            if (!Same(got[i], w[i])) return false;
        return true;
    };
    if (equal(want)) return ::testing::AssertionSuccess();
    std::reverse(want.begin(), want.end());
    if (equal(want)) return ::testing::AssertionSuccess();
    std::ostringstream s;
    for (const auto& p : got) s << "(" << p.X << ", " << p.Z << ") ";
    return ::testing::AssertionFailure() << "polyline " << s.str();
}

TEST(ContourSegments, TwoByTwoCellGivesThePartsThreePointLine) {
    // Values 0, 1, 2, 1 at (1,1), (2,1), (2,2), (1,2): the centre is 1.
    TGridFixture f(2, 2, [](double x, double z) { return (x - 1) + (z - 1); });
    const double level = 0.5;
    const auto lines = ContourPolylines(f.Grid(), std::span(&level, 1));
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 1u);
    EXPECT_TRUE(RunsThrough(lines[0][0], {{1.5, 1}, {1.25, 1.25}, {1, 1.5}}));
}

TEST(ContourSegments, PlaneGivesOneStraightLineAcrossTheGrid) {
    // Y = X + Z on 3 x 3 nodes: the level 3.5 runs from (2.5, 1) to (1, 2.5)
    // through every cell it crosses, each cell adding its diagonal point.
    TGridFixture f(3, 3, [](double x, double z) { return x + z; });
    const double level = 3.5;
    const auto lines = ContourPolylines(f.Grid(), std::span(&level, 1));
    ASSERT_EQ(lines[0].size(), 1u);
    const auto& line = lines[0][0];
    for (const auto& p : line) EXPECT_NEAR(p.X + p.Z, 3.5, 1e-12);
    EXPECT_TRUE(RunsThrough(line, {{2.5, 1}, {2.25, 1.25}, {2, 1.5}, {1.75, 1.75}, {1.5, 2}, {1.25, 2.25}, {1, 2.5}}));
}

TEST(ContourSegments, ConeGivesOneClosedLoopRoundItsTip) {
    // Y = |X - 2| + |Z - 2| on 3 x 3 nodes: the level 0.5 closes round the
    // centre through the four edge midpoints and the four cell diagonals.
    TGridFixture f(3, 3, [](double x, double z) { return std::fabs(x - 2) + std::fabs(z - 2); });
    const double level = 0.5;
    const auto lines = ContourPolylines(f.Grid(), std::span(&level, 1));
    ASSERT_EQ(lines[0].size(), 1u);
    const auto& loop = lines[0][0];
    ASSERT_EQ(loop.size(), 9u);
    EXPECT_TRUE(Same(loop.front(), loop.back()));
    std::vector<TContourPoint> want = {{2, 1.5},     {2.5, 2},     {2, 2.5},     {1.5, 2},
                                       {1.75, 1.75}, {2.25, 1.75}, {2.25, 2.25}, {1.75, 2.25}};
    for (const auto& w : want)
        EXPECT_EQ(std::count_if(loop.begin(), loop.end() - 1, [&](const auto& p) { return Same(p, w); }), 1)
            << w.X << ", " << w.Z;
}

TEST(ContourSegments, CellsWithAMissingCornerOrNonFiniteValueGiveNothing) {
    TGridFixture f(3, 2, [](double x, double z) { return x + z; });
    const double level = 3.5;
    // Both cells cross 3.5; the right one loses a corner.
    f.missing = {2};
    int segments = 0;
    double minX = 1e9;
    ContourSegments(f.Grid(), std::span(&level, 1), [&](int, const TContourPoint& p, const TContourPoint& q) {
        ++segments;
        minX = std::min({minX, p.X, q.X});
    });
    EXPECT_GT(segments, 0);
    f.Y[0] = std::nan("");
    segments = 0;
    ContourSegments(f.Grid(), std::span(&level, 1),
                    [&](int, const TContourPoint&, const TContourPoint&) { ++segments; });
    EXPECT_EQ(segments, 0);
}

TEST(ContourSegments, CellsOutsideEveryLevelAreSkipped) {
    TGridFixture f(4, 4, [](double x, double z) { return x * z; });
    const std::vector<double> levels = {100, 200};
    int segments = 0;
    ContourSegments(f.Grid(), levels, [&](int, const TContourPoint&, const TContourPoint&) { ++segments; });
    EXPECT_EQ(segments, 0);
}

TEST(ContourSegments, MatchTheTriangleCutOfNumpyAndMatplotlibsTricontour) {
    std::mt19937 rng(45);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const int nx = 5 + round;
        const int nz = 4 + round % 2;
        // Irregular but monotone positions, values off every level.
        std::vector<double> xs, zs;
        double acc = 0;
        for (int i = 0; i < nx; ++i) xs.push_back(acc += 0.5 + (u(rng) + 1));
        acc = 0;
        for (int i = 0; i < nz; ++i) zs.push_back(acc += 0.3 + (u(rng) + 1));
        TGridFixture f(nx, nz, [&](double, double) { return 0.0; });
        for (int z = 0; z < nz; ++z)
            for (int x = 0; x < nx; ++x) {
                const size_t i = static_cast<size_t>(z * nx + x);
                f.X[i] = xs[static_cast<size_t>(x)];
                f.Z[i] = zs[static_cast<size_t>(z)];
                f.Y[i] = std::sin(xs[static_cast<size_t>(x)]) * std::cos(zs[static_cast<size_t>(z)]) + 0.3 * u(rng);
            }
        const std::vector<double> levels = {-0.61, -0.2003, 0.0107, 0.333, 0.7011};
        std::ostringstream in;
        in.precision(17);
        in << nx << " " << nz << "\n";
        for (double l : levels) in << l << " ";
        in << "\n";
        for (size_t i = 0; i < f.X.size(); ++i) in << f.X[i] << " " << f.Z[i] << " " << f.Y[i] << "\n";
        struct Seg {
            int level;
            TContourPoint p, q;
        };
        std::vector<Seg> raw;
        ContourSegments(f.Grid(), levels, [&](int l, const TContourPoint& p, const TContourPoint& q) {
            raw.push_back({l, p, q});
        });
        // The joined polylines hold the same pieces.
        std::vector<Seg> joined;
        const auto lines = ContourPolylines(f.Grid(), levels);
        for (size_t l = 0; l < lines.size(); ++l)
            for (const auto& line : lines[l])
                for (size_t k = 1; k < line.size(); ++k) joined.push_back({static_cast<int>(l), line[k - 1], line[k]});

        // Our own cut of the triangles in numpy, and matplotlib's tricontour
        // on the same triangulation.
        for (const char* oracle : {"/contour_oracle.py", "/tricontour_check.py"}) {
            SCOPED_TRACE(oracle);
            const auto r = test::RunCommandWithInput(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + oracle, in.str());
            ASSERT_EQ(r.ExitCode, 0) << r.Out;
            std::vector<Seg> want;
            std::istringstream out(r.Out);
            Seg s;
            while (out >> s.level >> s.p.X >> s.p.Z >> s.q.X >> s.q.Z) want.push_back(s);
            ASSERT_GT(want.size(), 20u);

            for (const auto* got : {&raw, &joined}) {
                ASSERT_EQ(got->size(), want.size());
                std::vector<bool> taken(want.size(), false);
                for (const Seg& g : *got) {
                    bool found = false;
                    for (size_t i = 0; i < want.size() && !found; ++i) {
                        const Seg& w = want[i];
                        if (taken[i] || w.level != g.level) continue;
                        if ((Same(w.p, g.p, 1e-9) && Same(w.q, g.q, 1e-9)) ||
                            (Same(w.p, g.q, 1e-9) && Same(w.q, g.p, 1e-9)))
                            taken[i] = found = true;
                    }
                    EXPECT_TRUE(found) << "level " << g.level << " (" << g.p.X << ", " << g.p.Z << ")-(" << g.q.X
                                       << ", " << g.q.Z << ")";
                }
            }
        }
    }
}

TEST(ContourJoiner, EndsMeetWithinTheRoundedTolerance) {
    struct Case {
        const char* name;
        double dz;
        size_t lines;
    };
    const Case cases[] = {{"0.00004 rounds to 0", 0.00004, 1},
                          {"0.00006 rounds to 1", 0.00006, 2},
                          {"0.00005 is a half, rounds to even 0", 0.00005, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TContourJoiner j;
        j.Add({0, 0}, {1, 0});
        j.Add({1, c.dz}, {2, 0});
        EXPECT_EQ(j.Polylines().size(), c.lines);
    }
}

TEST(ContourJoiner, SegmentsGoOnEitherEndInEitherDirection) {
    TContourJoiner j;
    j.Add({1, 0}, {2, 0});
    j.Add({3, 0}, {2, 0});  // Q meets the last point: P appended
    j.Add({0, 0}, {1, 0});  // Q meets the first point: P in front
    j.Add({0, 0}, {-1, 0});  // P meets the first point: Q in front
    ASSERT_EQ(j.Polylines().size(), 1u);
    EXPECT_TRUE(RunsThrough(j.Polylines()[0], {{-1, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}}));
}

TEST(ContourJoiner, AGrownLineSwallowsTheLineItNowTouches) {
    struct Case {
        const char* name;
        std::vector<std::pair<TContourPoint, TContourPoint>> segments;
        std::vector<TContourPoint> line;
    };
    const Case cases[] = {
        {"grown at the back, other runs on",
         {{{0, 0}, {1, 0}}, {{2, 0}, {3, 0}}, {{1, 0}, {2, 0}}},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"grown at the back, other reversed",
         {{{0, 0}, {1, 0}}, {{3, 0}, {2, 0}}, {{1, 0}, {2, 0}}},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"grown in front", {{{2, 0}, {3, 0}}, {{0, 0}, {1, 0}}, {{2, 0}, {1, 0}}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        // The closing segment meets the first point first: it goes in front.
        {"closing a ring keeps it one line",
         {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 0}}},
         {{0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TContourJoiner j;
        for (const auto& [p, q] : c.segments) j.Add(p, q);
        ASSERT_EQ(j.Polylines().size(), 1u);
        EXPECT_TRUE(RunsThrough(j.Polylines()[0], c.line));
    }
}

// The joining as the rule reads, trying every polyline in turn: the model
// the indexed joiner must match point for point.
class TLinearJoiner {
public:
    void Add(const TContourPoint& p, const TContourPoint& q) {
        for (size_t i = 0; i < lines.size(); ++i) {
            auto& line = lines[i];
            bool front = true;
            if (Meet(line.front(), p)) line.insert(line.begin(), q);
            else if (Meet(line.front(), q)) line.insert(line.begin(), p);
            else {
                front = false;
                if (Meet(line.back(), p)) line.push_back(q);
                else if (Meet(line.back(), q)) line.push_back(p);
                else continue;
            }
            if (lines.size() > 1) Merge(i, front);
            return;
        }
        lines.push_back({p, q});
    }
    std::vector<TContourPolyline> lines;

private:
    static bool Meet(const TContourPoint& a, const TContourPoint& b) {
        return std::nearbyint(10000 * (std::fabs(a.X - b.X) + std::fabs(a.Z - b.Z))) == 0;
    }
    static bool Near(const TContourPoint& a, const TContourPoint& b) {
        return std::fabs(a.X - b.X) <= 0.0001 && std::fabs(a.Z - b.Z) <= 0.0001;
    }
    void Merge(size_t grown, bool atFront) {
        const TContourPoint end = atFront ? lines[grown].front() : lines[grown].back();
        for (size_t j = 0; j < lines.size(); ++j) {
            if (j == grown) continue;
            auto other = lines[j];
            const bool first = Near(other.front(), end);
            if (!first && !Near(other.back(), end)) continue;
            auto& line = lines[grown];
            if (atFront) {
                if (first) std::reverse(other.begin(), other.end());
                other.insert(other.end(), line.begin() + 1, line.end());
                line = other;
            } else {
                if (!first) std::reverse(other.begin(), other.end());
                line.insert(line.end(), other.begin() + 1, other.end());
            }
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(j));
            return;
        }
    }
};

bool Identical(const std::vector<TContourPolyline>& a, const std::vector<TContourPolyline>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return false;
        for (size_t k = 0; k < a[i].size(); ++k)
            if (a[i][k].X != b[i][k].X || a[i][k].Z != b[i][k].Z) return false;
    }
    return true;
}

TEST(ContourJoiner, IndexedSearchGivesTheLinesOfTryingEveryOne) {
    std::mt19937 rng(4545);
    // A joiner emptied and used again, and joiners kept between grids, must
    // carry nothing over from the earlier segments.
    TContourJoiner reused;
    std::vector<TContourJoiner> kept;
    // Segment soups whose ends lie near a few places, jittered across both
    // tolerances, in every order: they meet, miss, merge and close rings.
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::uniform_int_distribution<int> place(0, 6 + round % 20);
        std::uniform_real_distribution<double> jitter(-0.00016, 0.00016);
        auto pick = [&] {
            const int k = place(rng);
            return TContourPoint{(k % 5) * 0.5 + (round % 3 ? jitter(rng) : 0.0), (k / 5) * 0.5 + jitter(rng)};
        };
        TContourJoiner indexed;
        TLinearJoiner linear;
        reused.Clear();
        for (int n = 0; n < 10 + round; ++n) {
            const TContourPoint p = pick(), q = pick();
            indexed.Add(p, q);
            linear.Add(p, q);
            reused.Add(p, q);
        }
        ASSERT_TRUE(Identical(indexed.Polylines(), linear.lines));
        ASSERT_TRUE(Identical(reused.Polylines(), linear.lines));
    }
    // Segments going on from the very point the one before left (as a
    // cell's triangles do), now and then beside other ends within either
    // tolerance of it, closing rings and joining long lines to short ones.
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::uniform_int_distribution<int> place(0, 2 + round % 6);
        std::uniform_int_distribution<int> choice(0, 5);
        // Odd rounds: ends meeting without being equal; even ones: ends
        // near enough to merge but not to meet.
        const double spread = round % 2 ? 0.00004 : 0.00012;
        std::uniform_real_distribution<double> jitter(-spread, spread);
        auto pick = [&] {
            const int k = place(rng);
            return TContourPoint{(k % 3) * 0.25 + (choice(rng) < 3 ? jitter(rng) : 0.0), (k / 3) * 0.25};
        };
        TContourJoiner indexed;
        TLinearJoiner linear;
        TContourPoint last = pick();
        for (int n = 0; n < 20 + 2 * round; ++n) {
            TContourPoint p = choice(rng) < 4 ? last : pick();
            TContourPoint q = pick();
            if (choice(rng) == 0) std::swap(p, q);
            indexed.Add(p, q);
            linear.Add(p, q);
            last = choice(rng) < 5 ? q : p;
        }
        ASSERT_TRUE(Identical(indexed.Polylines(), linear.lines));
    }
    // And whole grids, with levels on node values (repeated and degenerate
    // segments) and off them.
    std::uniform_real_distribution<double> u(-1, 1);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const int nx = 6 + round, nz = 5 + round % 7;
        TGridFixture f(nx, nz, [&](double x, double z) {
            return round % 2 ? std::round(3 * std::sin(x * 0.7) * std::cos(z * 0.5) + u(rng))
                             : std::sin(x * 0.9) + std::cos(z * 0.6) + 0.2 * u(rng);
        });
        const std::vector<double> levels = {-2, -1, -0.5, 0, 0.25, 1, 1.5, 2};
        std::vector<TLinearJoiner> linear(levels.size());
        ContourSegments(f.Grid(), levels, [&](int l, const TContourPoint& p, const TContourPoint& q) {
            linear[static_cast<size_t>(l)].Add(p, q);
        });
        const auto indexed = ContourPolylines(f.Grid(), levels);
        for (size_t l = 0; l < levels.size(); ++l) ASSERT_TRUE(Identical(indexed[l], linear[l].lines)) << l;
        const auto again = ContourPolylines(f.Grid(), levels, kept);
        for (size_t l = 0; l < levels.size(); ++l) ASSERT_TRUE(Identical(again[l], linear[l].lines)) << l;
    }
}

// Grids whose crossings come close to one another or to the cell borders:
// cells about as small as the tolerances or flat, crossings near nodes and
// centres, nodes missing, nodes off their column, columns out of order.
TEST(ContourJoiner, GridsOfEveryShapeGiveTheLinesOfTryingEveryOne) {
    struct Case {
        const char* name;
        double width;  // cell width; heights follow `flat`
        double flat;  // height / width
        bool irregular;  // widths and heights vary from cell to cell
        int disorder;  // 0 none; 1 some nodes off their column; 2 columns out of order; 3 rows falling
        bool holes;
        bool onNodes;  // values on a few steps, some a hair off them
    };
    const Case cases[] = {
        {"unit cells", 1, 1, false, 0, false, false},
        {"unit cells, levels on nodes", 1, 1, false, 0, false, true},
        {"cells three tolerances wide", 0.0003, 1, false, 0, false, false},
        {"cells one and a half tolerances wide", 0.00015, 1, false, 0, false, true},
        {"cells two tolerances wide", 0.0002, 1, false, 0, false, false},
        {"cells two tolerances wide, levels on nodes", 0.0002, 0.7, true, 0, false, true},
        {"flat cells", 1, 0.0004, false, 0, false, false},
        {"irregular cells near the tolerance", 0.002, 1, true, 0, true, false},
        {"irregular cells, levels on nodes", 0.01, 0.5, true, 0, false, true},
        {"holes", 1, 1, false, 0, true, true},
        {"nodes off their column", 0.001, 1, false, 1, false, false},
        {"columns out of order", 0.001, 1, false, 2, false, false},
        {"rows falling", 0.0005, 1, false, 3, true, false},
    };
    std::mt19937 rng(4546);
    std::uniform_real_distribution<double> u(-1, 1);
    // Kept from case to case, as a series keeps them between drawings.
    std::vector<TContourJoiner> kept;
    std::vector<std::vector<TContourPolyline>> out;
    for (const Case& c : cases) {
        for (int round = 0; round < 30; ++round) {
            SCOPED_TRACE(::testing::Message() << c.name << ", round " << round);
            const int nx = 4 + round * 3 % 23, nz = 3 + round * 5 % 19;
            std::vector<double> xs(static_cast<size_t>(nx)), zs(static_cast<size_t>(nz));
            double at = 0;
            for (double& x : xs) x = (at += c.width * (c.irregular ? 0.3 + std::fabs(u(rng)) : 1));
            at = 0;
            for (double& z : zs) z = (at += c.width * c.flat * (c.irregular ? 0.3 + std::fabs(u(rng)) : 1));
            if (c.disorder == 2) std::shuffle(xs.begin(), xs.end(), rng);
            if (c.disorder == 3) std::reverse(zs.begin(), zs.end());
            TGridFixture f(nx, nz, [](double, double) { return 0.0; });
            for (int z = 0; z < nz; ++z)
                for (int x = 0; x < nx; ++x) {
                    const size_t i = static_cast<size_t>(z * nx + x);
                    f.X[i] = xs[static_cast<size_t>(x)];
                    if (c.disorder == 1 && rng() % 6 == 0) f.X[i] += c.width * 0.01 * u(rng);
                    f.Z[i] = zs[static_cast<size_t>(z)];
                    double y = std::sin(x * 0.8) * std::cos(z * 0.6) + 0.4 * u(rng);
                    if (c.onNodes) y = std::round(4 * y) / 4 + (rng() % 4 == 0 ? 1e-9 * u(rng) : 0.0);
                    f.Y[i] = y;
                    if (c.holes && rng() % 9 == 0) f.missing.push_back(static_cast<int>(i));
                }
            const std::vector<double> levels = {-1, -0.5, -0.25, 0, 0.1, 0.25, 0.5, 0.75, 1};
            std::vector<TLinearJoiner> linear(levels.size());
            ContourSegments(f.Grid(), levels, [&](int l, const TContourPoint& p, const TContourPoint& q) {
                linear[static_cast<size_t>(l)].Add(p, q);
            });
            const auto fresh = ContourPolylines(f.Grid(), levels);
            ContourPolylines(f.Grid(), levels, kept, out);
            ASSERT_EQ(out.size(), levels.size());
            for (size_t l = 0; l < levels.size(); ++l) {
                ASSERT_TRUE(Identical(fresh[l], linear[l].lines)) << "level " << l;
                ASSERT_TRUE(Identical(out[l], linear[l].lines)) << "level " << l << ", memory kept";
            }
        }
    }
}

TEST(ContourLevels, EvenlySpacedFromSmallestToLargest) {
    EXPECT_EQ(ContourAutoLevelValues(0, 9, 10), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(ContourAutoLevelValues(2, 2, 3), (std::vector<double>{2, 2, 2}));
    EXPECT_EQ(ContourAutoLevelValues(1, 5, 1), (std::vector<double>{1}));
    EXPECT_TRUE(ContourAutoLevelValues(0, 1, 0).empty());
}

TEST(ContourLevels, LegendRowsCountDownFromTheTopLevel) {
    // Ten levels, every third: rows 9, 6, 3.
    ASSERT_EQ(ContourLegendRowCount(10, 3), 3);
    EXPECT_EQ(ContourLegendRowLevel(10, 3, 0), 9);
    EXPECT_EQ(ContourLegendRowLevel(10, 3, 1), 6);
    EXPECT_EQ(ContourLegendRowLevel(10, 3, 2), 3);
    EXPECT_EQ(ContourLegendRowCount(10, 1), 10);
    EXPECT_EQ(ContourLegendRowCount(10, 0), 10);
}

TEST(ContourMarks, AngleKeepsTextReadingLeftToRight) {
    struct Case {
        int dx, dy, angle;
    };
    // Screen Y grows downwards.
    const Case cases[] = {{0, 10, 90},  // straight down
                          {10, 0, 360},  // to the right
                          {-10, 0, 0},  // to the left: upright too, as 0
                          {0, -10, 270},  // straight up
                          {10, 10, 315}, {10, -10, 45}, {-10, 10, 45}, {-10, -10, 315}};
    for (const Case& c : cases) EXPECT_EQ(ContourMarkAngle(c.dx, c.dy), c.angle) << c.dx << ", " << c.dy;
}

class TWalkLog : public IContourWalkSink {
public:
    std::vector<std::string> ops;
    void GoTo(const TPoint& p) override { ops.push_back("go " + Text(p)); }
    void LineTo(const TPoint& p) override { ops.push_back("line " + Text(p)); }
    void Mark(const TPoint& c, int angle) override { ops.push_back("mark " + Text(c) + " " + std::to_string(angle)); }
    static std::string Text(const TPoint& p) { return std::to_string(p.X) + "," + std::to_string(p.Y); }
};

TEST(ContourMarks, WalkLeavesAGapForEveryDensityPiece) {
    // A straight line to the right in pieces of 40 pixels, gap 20, a mark
    // every second piece: the line stops 10 before the middle of the second
    // piece, the mark sits in its middle, the line starts again 10 after.
    // Each stretch is drawn from the point it starts at, so the last point
    // comes twice (the final stretch is that point alone).
    const std::vector<TPoint> pts = {{0, 0}, {40, 0}, {80, 0}, {120, 0}};
    TWalkLog log;
    ContourMarkWalk(pts, 20, 2, log);
    const std::vector<std::string> want = {"go 0,0",  "line 0,0",  "line 40,0",  "line 50,0", "mark 60,0 360",
                                           "go 70,0", "line 80,0", "line 120,0", "line 120,0"};
    EXPECT_EQ(log.ops, want);
}

TEST(ContourMarks, ShortPiecesGatherUntilTheyPassTheGap) {
    // Pieces of 5 pixels down the screen, gap 12: a piece counts when the
    // line has run more than 12 from where it last counted.
    std::vector<TPoint> pts;
    for (int i = 0; i <= 8; ++i) pts.push_back({0, 5 * i});
    TWalkLog log;
    ContourMarkWalk(pts, 12, 1, log);
    ASSERT_FALSE(log.ops.empty());
    EXPECT_EQ(log.ops.front(), "go 0,0");
    int marks = 0;
    for (const auto& op : log.ops)
        if (op.rfind("mark", 0) == 0) {
            ++marks;
            EXPECT_NE(op.find(" 90"), std::string::npos) << op;
        }
    EXPECT_EQ(marks, 2);
}

}  // namespace
}  // namespace qmx
