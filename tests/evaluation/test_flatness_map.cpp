// Flatness map: resampling with fillers, the envelope and grid ties, the
// lowering to 0, the drawn polylines, and redraws asked for during a redraw.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/language.h"
#include "core/main_state.h"
#include "evaluation/straightness_run.h"
#include "evaluation/flatness_map.h"
#include "evaluation/flatness_run.h"
#include "evaluation/point_statistics.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

using TSurface = std::function<double(double x, double y)>;

// One measured line from (x0, y0) to (x1, y1). Its direction matters, since positions are counted
// from the start point. steps must be at least 1, because Measure divides by it.
struct TPlateLine {
    double x0, y0, x1, y1;
    int steps;  // points - 1
};

// The envelope pattern over a square plate of side L, in line order.
std::vector<TPlateLine> EnvelopeLines(double L, int steps) {
    // A line's index in this list is its role in the envelope, and the tests below address lines
    // by it: 1 and 3 are the diagonals, 0, 2, 4 and 5 the edges, 6 and 7 the centre lines at h. A
    // new order would change what those tests check.
    const double h = L / 2;
    return {{0, 0, L, 0, steps}, {0, 0, L, L, steps}, {0, 0, 0, L, steps}, {0, L, L, 0, steps},
            {0, L, L, L, steps}, {L, 0, L, L, steps}, {0, h, L, h, steps}, {h, 0, h, L, steps}};
}

// The horizontal lines come first, so vertical line j has index nH + j. Both counts must be at
// least 2, as the spacing is L / (count - 1). With L = 900, nH = 3 and nV = 4 the rows lie at y =
// 0, 450, 900 and the columns at x = 0, 300, 600, 900.
std::vector<TPlateLine> GridLines(double L, int nH, int nV, int steps) {
    std::vector<TPlateLine> lines;
    for (int i = 0; i < nH; ++i) lines.push_back({0, L * i / (nH - 1), L, L * i / (nH - 1), steps});
    for (int j = 0; j < nV; ++j) lines.push_back({L * j / (nV - 1), 0, L * j / (nV - 1), L, steps});
    return lines;
}

// Holds one run and one map working on it. A test fills the run's lines, through Measure or by
// writing deviations directly, sets the options and calls Redraw. It then reads the heights from
// run.FlatnessCycles and the drawn series and axes from map.View.
class FlatnessMapTest : public ::testing::Test {
protected:
    FlatnessMapTest() : map(run, units, [this] { OnMessages(); }) {
        units.ProgramMode = pgFlatness;
        folder_ = fs::temp_directory_path() / ("qmx_flat_lang_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        std::ofstream f(folder_ / "Qmx50_3D_en.lng");
        f << "[ID]\nId_Jezyk=en\nNazwa_Jezyk=English\n\n[Strings]\nInfoBlad=Error\nInfoDyst=Distance\n"
             "InfoElew=Flatness\n";
        f.close();
        language = std::make_unique<TLanguage>(folder_.string() + "/");
        language->LoadLanguageStrings("en");
        // -1 stands for the whole set and creates the sixteen empty lines. Measure and the tests
        // index into them without adding any, so this has to come first.
        map.ClearStraightnessCycle(-1);
    }
    ~FlatnessMapTest() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // Measures the surface along each line as the page stores it: positions
    // from the line's start, heights, then deviations from the end-point line.
    void Measure(const std::vector<TPlateLine>& plate, const TSurface& z) {
        for (size_t k = 0; k < plate.size(); ++k) {
            const TPlateLine& l = plate[k];
            const double length = std::hypot(l.x1 - l.x0, l.y1 - l.y0);
            TPunkt& raw = lines.CurrentCycles[static_cast<int>(k)].Punkt;
            raw.Clear();
            for (int i = 0; i <= l.steps; ++i) {
                const double t = static_cast<double>(i) / l.steps;
                raw.Add() = {t * length, z(l.x0 + t * (l.x1 - l.x0), l.y0 + t * (l.y1 - l.y0)), 0};
            }
            // Each line loses its own offset and slope here, so its two ends become 0. The map has
            // to work out from the pattern how the lines lie relative to each other.
            RemoveEndPointLine(raw, lines.StraightnessCycles[static_cast<int>(k)].Punkt);
        }
    }

    // highlight is the index of the line that goes to View.Highlight instead of its own entry in
    // View.Lines. An index beyond the pattern highlights nothing.
    void Redraw(int highlight = 0) { map.RedrawFlatnessMap(highlight, options, *language); }

    double Lowest() const {
        double lo = kNoValue;
        for (const TCyklItem& c : run.FlatnessCycles)
            for (const TPunktItem& p : c.Punkt) lo = std::min(lo, p.Xa);
        return lo;
    }
    double Highest() const {
        double hi = -kNoValue;
        for (const TCyklItem& c : run.FlatnessCycles)
            for (const TPunktItem& p : c.Punkt) hi = std::max(hi, p.Xa);
        return hi;
    }

    void OnMessages() {
        ++messages;
        if (onMessages) onMessages();
    }

    TFlatnessRun run;
    TStraightnessRun& lines = run.Lines;
    TUnitSettings units;
    TFlatnessOptions options;
    TFlatnessMap map;
    std::unique_ptr<TLanguage> language;
    std::function<void()> onMessages;
    int messages = 0;

private:
    fs::path folder_;
};

// ---- resampling --------------------------------------------------------------------------

TEST(FlatnessResample, FillersGoInTheMiddleOfEmptyWindows) {
    struct Case {
        int points;
        std::vector<double> fillers;  // in tenths of the line's length
    };
    // A point on a window border counts for the window before it. Six points on 500 mm sit at 0,
    // 2, 4, 6, 8 and 10 tenths and fill windows 1, 2, 4, 6, 8 and 10 of ten. The empty windows 3,
    // 5, 7 and 9 get fillers at 2.5, 4.5, 6.5 and 8.5. Eleven points fill all ten, and a single
    // point has no length to divide.
    const Case cases[] = {
        {6, {2.5, 4.5, 6.5, 8.5}},
        {2, {1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5}},
        {11, {}},
        {1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        TPunkt line;
        const double length = 500;
        for (int i = 0; i < c.points; ++i) {
            const double d = c.points > 1 ? length * i / (c.points - 1) : 0;
            line.Add() = {d, 0.001 * d * (length - d) / length, 7};
        }
        TPunkt out;
        ResampleFlatnessLine(line, kEnvelopeWindows, out);
        ASSERT_EQ(out.Count(), c.points + static_cast<int>(c.fillers.size()));
        // Measured points stay, in order, with their values.
        int measured = 0;
        size_t filler = 0;
        for (const TPunktItem& p : out) {
            // Walks both lists at once: an output point equal to the next measured point counts as
            // that point, and anything else has to be the next expected filler. A lost or altered
            // measured point thus shows up as a wrong filler or a wrong final count.
            if (measured < c.points && p == line[measured]) {
                ++measured;
                continue;
            }
            ASSERT_LT(filler, c.fillers.size());
            EXPECT_NEAR(p.Dystans, c.fillers[filler] * length / 10, 1e-9);
            EXPECT_NEAR(p.Xa, InterpolateAtPosition(line, false, p.Dystans).Value, 1e-15);
            EXPECT_EQ(p.Xr, 7);
            ++filler;
        }
        EXPECT_EQ(measured, c.points);
        EXPECT_EQ(filler, c.fillers.size());
        if (c.points > 0) {
            EXPECT_EQ(out[0], line[0]);
            EXPECT_EQ(out[out.Count() - 1], line[c.points - 1]);
        }
    }
}

TEST(FlatnessResample, PositionsAreAscendingAndEveryWindowHoldsAPoint) {
    TPunkt line;
    const double positions[] = {0, 0.7, 0.71, 3.3, 9.99, 10};
    for (double d : positions) line.Add() = {d, d * d, 0};
    TPunkt out;
    ResampleFlatnessLine(line, 31, out);
    for (int i = 1; i < out.Count(); ++i) EXPECT_LT(out[i - 1].Dystans, out[i].Dystans);
    std::vector<bool> held(31, false);
    // Maps a position to one of 31 equal windows: 3.3 gives 10.23, so window 10. The end position
    // 10 gives 31 and is held back to the last window, 30, instead of writing past the end.
    for (const TPunktItem& p : out) held[std::min(30, static_cast<int>(p.Dystans / 10 * 31))] = true;
    for (int k = 0; k < 31; ++k) EXPECT_TRUE(held[static_cast<size_t>(k)]) << k;
}

// ---- lines and data ------------------------------------------------------------------------

TEST_F(FlatnessMapTest, ClearingMakesSixteenLinesOrEmptiesOne) {
    EXPECT_EQ(lines.CurrentCycles.Count(), kFlatnessLineCount);
    EXPECT_EQ(lines.StraightnessCycles.Count(), kFlatnessLineCount);
    EXPECT_FALSE(map.FlatnessHasData());
    lines.CurrentCycles[3].Punkt.Add();
    lines.StraightnessCycles[3].Punkt.Add();
    lines.CurrentCycles[4].Punkt.Add();
    EXPECT_TRUE(map.FlatnessHasData());
    map.ClearStraightnessCycle(3);
    EXPECT_EQ(lines.CurrentCycles[3].Punkt.Count(), 0);
    EXPECT_EQ(lines.StraightnessCycles[3].Punkt.Count(), 0);
    EXPECT_EQ(lines.CurrentCycles[4].Punkt.Count(), 1);
    map.ClearStraightnessCycle(40);  // no such line: nothing happens
    EXPECT_EQ(lines.CurrentCycles.Count(), kFlatnessLineCount);
}

// ---- surfaces ---------------------------------------------------------------------------------

TEST_F(FlatnessMapTest, PlanesGiveAFlatMapAtZero) {
    // A tilted plane must look the same as a level one, because removing the end-point line leaves
    // deviations of 0, up to rounding, on each line.
    const TSurface planes[] = {[](double, double) { return 0.0; },
                               [](double x, double y) { return 0.25 + 1e-4 * x - 3e-5 * y; }};
    for (uint8_t method : {fmEnvelope, fmGrid}) {
        for (const TSurface& plane : planes) {
            SCOPED_TRACE(static_cast<int>(method));
            options.Method = method;
            // These counts have to match the GridLines call below. They tell the map where the
            // horizontal lines end: with 4, index 4 is the first vertical line.
            options.HorizontalLines = 4;
            options.VerticalLines = 5;
            map.ClearStraightnessCycle(-1);
            Measure(method == fmEnvelope ? EnvelopeLines(800, 16) : GridLines(800, 4, 5, 16), plane);
            Redraw();
            ASSERT_TRUE(map.FlatnessHasData());
            for (const TCyklItem& c : run.FlatnessCycles)
                for (const TPunktItem& p : c.Punkt) EXPECT_NEAR(p.Xa, 0, 1e-12);
            EXPECT_NEAR(ComputeFlatnessSpan(run), 0, 1e-12);
        }
    }
}

// A spherical bowl centred on the plate: the map's flatness is the sag of
// the measured points, c^2 / R where a line point lies on the centre (half
// side c).
TEST_F(FlatnessMapTest, SphericalBowlGivesItsSag) {
    // With c = 500 and R = 2.5e7 the corners lie at r2 = 500000, so the sag is 500000 / (2 * R) =
    // 0.01 mm, or 10 µm.
    const double L = 1000, c = L / 2, R = 2.5e7;
    const TSurface bowl = [&](double x, double y) {
        const double r2 = (x - c) * (x - c) + (y - c) * (y - c);
        return R - std::sqrt(R * R - r2);  // the sphere itself, not its parabola
    };
    struct Case {
        uint8_t method;
        int nH, nV, steps;
        // 1e-6 of a 0.01 mm sag is 1e-8 mm. Doubles near R = 2.5e7 are about 4e-9 apart, so the
        // rounding in R - sqrt(...) alone comes close to this limit.
        double tolerance;  // relative
    };
    const Case cases[] = {
        {fmEnvelope, 3, 3, 20, 1e-6}, {fmGrid, 3, 3, 20, 1e-6}, {fmGrid, 5, 5, 20, 1e-6},
        {fmGrid, 8, 8, 14, 1e-6},     {fmGrid, 4, 6, 15, 0.02},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.method) << " " << k.nH << "x" << k.nV);
        options.Method = k.method;
        options.HorizontalLines = k.nH;
        options.VerticalLines = k.nV;
        map.ClearStraightnessCycle(-1);
        const auto lines = k.method == fmEnvelope ? EnvelopeLines(L, k.steps) : GridLines(L, k.nH, k.nV, k.steps);
        Measure(lines, bowl);
        // Sag of the measured points: corners against the point nearest the centre.
        double lowest = kNoValue;
        for (const TPlateLine& l : lines)
            for (int i = 0; i <= l.steps; ++i) {
                const double t = static_cast<double>(i) / l.steps;
                lowest = std::min(lowest, bowl(l.x0 + t * (l.x1 - l.x0), l.y0 + t * (l.y1 - l.y0)));
            }
        // Taken from the stations rather than from c * c / R, because a pattern may miss the
        // centre. The 8 x 8 grid comes no nearer than 1000 / 14, about 71.4 mm, which gives a sag
        // of about 0.0099 mm instead of 0.01.
        const double sag = bowl(0, 0) - lowest;
        if (k.tolerance < 1e-3 && (k.nH % 2 == 1 || k.method == fmEnvelope)) EXPECT_NEAR(sag, c * c / R, 1e-6 * sag);
        Redraw();
        // The map is lowered by its own smallest height, and a number minus itself is exactly 0,
        // so no tolerance is needed.
        EXPECT_EQ(Lowest(), 0.0);
        const double flatness = ComputeFlatnessSpan(run);
        EXPECT_NEAR(flatness, sag, sag * k.tolerance);
        EXPECT_EQ(flatness, Highest());
    }
}

TEST_F(FlatnessMapTest, EnvelopeOfABowlIsSquareWithCornersHighAndCentreLow) {
    const double L = 1000, c = L / 2, R = 2.5e7;
    Measure(EnvelopeLines(L, 20),
            [&](double x, double y) { return ((x - c) * (x - c) + (y - c) * (y - c)) / (2 * R); });
    Redraw();
    // The diagonals are the longest lines and set both extents: the map is square.
    const TFlatnessExtents& e = map.Extents();
    EXPECT_NEAR(e.W(), std::sqrt(2.0) * L, 1e-9);
    EXPECT_NEAR(e.H(), e.W(), 1e-9);
    const double sag = c * c / R;
    for (int line : {0, 2, 4, 5}) {
        const TPunkt& p = run.FlatnessCycles[line].Punkt;
        EXPECT_NEAR(p[0].Xa, sag, 1e-12);
        EXPECT_NEAR(p[p.Count() - 1].Xa, sag, 1e-12);
    }
    const TPunkt& d1 = run.FlatnessCycles[1].Punkt;
    // Positions on a diagonal are measured along it, so a horizontal map coordinate is divided by
    // cos(45°) to find the matching position. With X0 = 0 the centre at 707.1 becomes 1000.
    EXPECT_NEAR(InterpolateAtPosition(d1, false, (e.X0 + e.W() / 2) / std::cos(std::atan(1.0))).Value, 0, 1e-12);
}

// ---- ramps and ties -------------------------------------------------------------------------

TEST_F(FlatnessMapTest, EdgesAreRampedBetweenTheDiagonalsCorners) {
    // Deviation lines whose ends are not 0: the diagonals carry the corners.
    auto straight = [](TPunkt& line, int n, double first, double last) {
        // Writes n points 100 mm apart, rising evenly from first to last; n must be at least 2.
        // Measure is no use here, because it brings the ends of each line to 0.
        line.Clear();
        for (int i = 0; i < n; ++i) line.Add() = {100.0 * i, first + (last - first) * i / (n - 1), 0};
    };
    for (int i = 0; i < 8; ++i) straight(lines.StraightnessCycles[i].Punkt, 6, 0, 0);
    straight(lines.StraightnessCycles[1].Punkt, 8, 0.000, 0.004);  // c00, c11
    straight(lines.StraightnessCycles[3].Punkt, 8, 0.002, 0.001);  // c01, c10
    Redraw();
    struct Edge {
        int line;
        double from, to;
    };
    for (const Edge& edge :
         {Edge{0, 0.000, 0.001}, Edge{2, 0.000, 0.002}, Edge{4, 0.002, 0.004}, Edge{5, 0.001, 0.004}}) {
        SCOPED_TRACE(edge.line);
        const TPunkt& p = run.FlatnessCycles[edge.line].Punkt;
        ASSERT_EQ(p.Count(), 10);  // 6 points and 4 fillers
        EXPECT_NEAR(p[p.Count() - 1].Xa - p[0].Xa, edge.to - edge.from, 1e-15);
        // Linear in the point index, fillers included.
        for (int i = 1; i < p.Count(); ++i) EXPECT_NEAR(p[i].Xa - p[i - 1].Xa, (edge.to - edge.from) / 9, 1e-15) << i;
    }
    EXPECT_EQ(Lowest(), 0.0);
}

TEST_F(FlatnessMapTest, CentreLinesMeetAtTheMeanCentreHeight) {
    // Flat edges, diagonals with a bump and dip: the tent brings every line
    // through the centre to the mean of their centre heights.
    auto line = [&](int i, int n, double centre) {
        TPunkt& p = lines.StraightnessCycles[i].Punkt;
        p.Clear();
        for (int k = 0; k < n; ++k) p.Add() = {100.0 * k, k == n / 2 ? centre : 0.0, 0};
    };
    for (int i = 0; i < 8; ++i) line(i, 11, 0);
    line(1, 11, 0.004);
    line(3, 11, -0.002);
    line(6, 11, 0.001);
    Redraw();
    const TFlatnessExtents& e = map.Extents();
    const double cx = e.X0 + e.W() / 2, cy = e.Y0 + e.H() / 2, diag = cx / std::cos(std::atan(e.H() / e.W()));
    const double h1 = InterpolateAtPosition(run.FlatnessCycles[1].Punkt, false, diag).Value;
    EXPECT_NEAR(InterpolateAtPosition(run.FlatnessCycles[3].Punkt, false, diag).Value, h1, 1e-15);
    EXPECT_NEAR(InterpolateAtPosition(run.FlatnessCycles[6].Punkt, false, cx).Value, h1, 1e-15);
    EXPECT_NEAR(InterpolateAtPosition(run.FlatnessCycles[7].Punkt, false, cy).Value, h1, 1e-15);
    EXPECT_EQ(Lowest(), 0.0);
}

// ---- failures and requests -------------------------------------------------------------------

TEST_F(FlatnessMapTest, OnePointLineGetsNoRampAndTheMapIsFinished) {
    for (uint8_t method : {fmEnvelope, fmGrid}) {
        SCOPED_TRACE(static_cast<int>(method));
        options.Method = method;
        map.ClearStraightnessCycle(-1);
        Measure(method == fmEnvelope ? EnvelopeLines(600, 12) : GridLines(600, 3, 3, 12),
                [](double x, double y) { return 1e-8 * x * y; });
        // Line 0 measured at one station only.
        TPunkt& single = lines.StraightnessCycles[0].Punkt;
        single.Clear();
        single.Add() = {0, 0.003, 0};
        // Reset so that the 3 found below was written by this redraw and not by the previous pass.
        map.View.BarSkipMoves = 0;
        Redraw(99);
        EXPECT_EQ(map.View.BarSkipMoves, 3);  // reached the end of the redraw
        ASSERT_EQ(run.FlatnessCycles[0].Punkt.Count(), 1);
        EXPECT_EQ(run.FlatnessCycles[0].Punkt[0].Dystans, map.Extents().X0);
        EXPECT_EQ(Lowest(), 0.0);
        EXPECT_FALSE(map.View.Lines[2].empty());
        EXPECT_TRUE(map.View.Highlight.empty());  // beyond the pattern
        EXPECT_EQ(map.View.LeftAxis.Kind, TFlatnessAxisFormat::TKind::FromOwnRange);
    }
}

TEST_F(FlatnessMapTest, RedrawRequestsDuringARedrawAreCoalesced) {
    Measure(EnvelopeLines(600, 12), [](double x, double y) { return 1e-8 * x * x + 1e-9 * y; });
    std::vector<int> redrawsSeen;
    // Lets the hook ask once. Without it the second run would ask again from its own messages, and
    // the redraws would not end.
    bool asked = false;
    onMessages = [&] {
        redrawsSeen.push_back(map.View.Redraws);
        if (!asked) {
            asked = true;
            // Both calls return without drawing, as a redraw is under way. The second request
            // replaces the first, so 5 is the line that counts.
            map.RedrawFlatnessMap(4, options, *language);  // a zoom ...
            map.RedrawFlatnessMap(5, options, *language);  // ... and a line choice meanwhile
        }
    };
    Redraw(1);
    EXPECT_EQ(map.View.Redraws, 2);  // the first run, then the latest request once
    // No run began inside another: the counter never went back.
    for (size_t i = 1; i < redrawsSeen.size(); ++i) EXPECT_LE(redrawsSeen[i - 1], redrawsSeen[i]);
    EXPECT_FALSE(map.View.Highlight.empty());
    EXPECT_TRUE(map.View.Lines[5].empty());  // line 5 drawn highlighted by the last request
    EXPECT_FALSE(map.View.Lines[1].empty());

    onMessages = nullptr;
    Redraw(1);
    EXPECT_EQ(map.View.Redraws, 3);  // a later request runs normally
}

// With nothing measured there is no size to scale to. The map falls back to extents from 0 to 1
// and increments of 1, and the span of no points is 0.
TEST_F(FlatnessMapTest, NoMeasuredLineGivesAnEmptyMapWithUnitIncrements) {
    for (uint8_t method : {fmEnvelope, fmGrid}) {
        options.Method = method;
        Redraw();
        EXPECT_EQ(map.Extents().X0, 0);
        EXPECT_EQ(map.Extents().X1, 1);
        EXPECT_EQ(map.Extents().Y1, 1);
        EXPECT_EQ(ComputeFlatnessSpan(run), 0);
        EXPECT_TRUE(map.View.Highlight.empty());
        for (const auto& l : map.View.Lines) EXPECT_TRUE(l.empty());
        EXPECT_EQ(map.View.BottomAxis.Kind, TFlatnessAxisFormat::TKind::Increment);
        EXPECT_EQ(map.View.DepthAxis.Increment, 1);
    }
}

// ---- drawing ------------------------------------------------------------------------------------

TEST_F(FlatnessMapTest, DrawnPointsAreWholeUnitsOnThePlate) {
    options.Method = fmGrid;
    options.HorizontalLines = 3;
    options.VerticalLines = 4;
    // The flags decide which axis ends are set. The checks below expect both ends of the bottom
    // axis, the minimum but not the maximum of the left axis, and no minimum on the depth axis.
    options.AxisAuto = {true, true, true, false, false, true};
    Measure(GridLines(900, 3, 4, 9), [](double x, double y) { return 2e-8 * (x - 300) * (x - 300) + 1e-5 * y; });
    Redraw(1);
    // Line 1 (y = 450 mm) goes to the highlight series.
    ASSERT_FALSE(map.View.Highlight.empty());
    EXPECT_TRUE(map.View.Lines[1].empty());
    for (const auto& p : map.View.Highlight) EXPECT_EQ(p.Z, 450);
    // Vertical line 2 of 4 (index 3 + 2) at x = 600 mm.
    for (const auto& p : map.View.Lines[5]) EXPECT_EQ(p.X, 600);
    double top = 0;
    for (const auto& series : map.View.Lines)
        for (const auto& p : series) {
            EXPECT_EQ(p.X, std::nearbyint(p.X));
            EXPECT_EQ(p.Y, std::nearbyint(p.Y));  // whole micrometres
            EXPECT_EQ(p.Z, std::nearbyint(p.Z));
            top = std::max(top, p.Y);
        }
    EXPECT_EQ(top, std::nearbyint(ComputeFlatnessSpan(run) * 1000));
    EXPECT_EQ(map.View.LeftAxisTitle, "Error [ \u00B5m ]");
    EXPECT_EQ(map.View.BottomAxisTitle, "Distance [ mm ]");
    const TFlatnessAxisRange& left = map.View.LeftRange;
    EXPECT_TRUE(left.Apply);
    EXPECT_TRUE(left.SetMinimum);
    EXPECT_FALSE(left.SetMaximum);
    EXPECT_EQ(left.Minimum, 0);
    // The axis limit keeps the unrounded span, unlike the drawn points, and is filled in although
    // SetMaximum is false.
    EXPECT_NEAR(left.Maximum, ComputeFlatnessSpan(run) * 1000, 1e-9);
    EXPECT_FALSE(map.View.DepthRange.SetMinimum);
    EXPECT_EQ(map.View.DepthRange.Maximum, 900);
    EXPECT_TRUE(map.View.BottomRange.SetMinimum && map.View.BottomRange.SetMaximum);
    EXPECT_EQ(map.View.BarSkipMoves, 3);
    EXPECT_GT(messages, 0);
}

TEST_F(FlatnessMapTest, FlatnessValueTextShowsTheSpanInTheDeviationUnit) {
    Measure(EnvelopeLines(1000, 20), [](double x, double) { return 1e-8 * (x - 500) * (x - 500); });
    Redraw();
    const std::string expected = "Flatness: " + FormatInUnit(units, 1, ComputeFlatnessSpan(run)) + " \u00B5m";
    EXPECT_EQ(map.FlatnessValueText(*language), expected);
}

}  // namespace
}  // namespace qmx
