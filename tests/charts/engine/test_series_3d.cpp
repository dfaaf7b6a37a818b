// 3D point and bubble series: points at depths of their own, the line in
// drawing order, the depth axis they widen, hit tests and gallery sub-types.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "charts/canvas/effects.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "engine_test_chart.h"
#include "entity_canvas.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "series_test_chart.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

// Checks the 3D point series and its bubble variant from three angles: series built without a
// chart for their lists, copying, samples and gallery names; series in a whole chart whose canvas
// records its device calls; and a series on a flat canvas with axes scaled by hand, where expected
// pixels can be worked out on paper. Values that depend on layout are read back from the axes
// after a drawing pass and compared with what the series computed. Where a fixed number would say
// too little, a test builds a second source of truth instead: an outside script, a twin random
// generator, or the same line drawn another way.
struct Point3DChart : EngineChartFixture {
    void SetUp() override { MakeChart(true); }
    TPoint3DSeries& NewPoint3D() { return NewSeries<TPoint3DSeries>(*chart); }
};

// Copies the span into a vector because std::span has no operator==, and so that a failing
// expectation can print the values.
std::vector<double> Vec(std::span<const double> v) { return {v.begin(), v.end()}; }

// The series' line pieces as the device got them: the MoveTo and LineTo
// calls while the series' pen (of a colour nothing else uses) is selected.
std::vector<std::string> LinePieces(const TRecordingCanvas& rec, TColor penColor) {
    // The text "color=$" takes 7 characters, so even eight hex digits and the closing zero just
    // fit into 16. The padding to six digits matters: 0x0A0B0C must become "color=$0A0B0C" to be
    // found in the log.
    char colour[16];
    std::snprintf(colour, sizeof colour, "color=$%06X", static_cast<unsigned>(penColor));
    std::vector<std::string> out;
    bool selected = false;
    // Holds the latest MoveTo for as long as nothing but pen selections has followed it. In the
    // log MoveTo a, SelectPen, LineTo b the move comes before the pen is known, so it is kept here
    // and added once the pen turns out to be the wanted one.
    std::string move;
    for (const std::string& line : rec.Log()) {
        const bool isMove = line.rfind("MoveTo", 0) == 0;
        if (line.rfind("SelectPen", 0) == 0) {
            // Selecting the same pen again must not add the move a second time: with the pen
            // already selected, the MoveTo went into the result when it was met.
            const bool was = selected;
            selected = line.find(colour) != std::string::npos;
            // The device takes the pen only when the first piece is drawn.
            if (selected && !was && !move.empty()) out.push_back(move);
        } else if (selected && (isMove || line.rfind("LineTo", 0) == 0)) {
            out.push_back(line);
        }
        // Moves are remembered under other pens too, since the pen may change right after one. Any
        // call other than a pen selection uses the move up, so a stale position never gets into a
        // later piece.
        if (isMove) move = line;
        else if (line.rfind("SelectPen", 0) != 0) move.clear();
    }
    return out;
}

TEST(Point3D, RefusedAppendLeavesAllThreeListsAndAcceptedPointsKeepTheirOrder) {
    TPoint3DSeries s(nullptr);
    EXPECT_EQ(s.AppendXYZ(5, 1, 10), 0);
    EXPECT_EQ(s.AppendXYZ(2, 2, 20), 1);
    // The veto has to stop both ways of adding, the plain one and the one with label and colour.
    // The next accepted point then gets index 2, which shows that the refused calls left no gap in
    // the numbering.
    s.OnBeforeAdd = [](TChartSeries&) { return false; };
    EXPECT_EQ(s.AppendXYZ(3, 3, 30), -1);
    EXPECT_EQ(s.AddPointXYZ(1, 4, 40, "a", clRed), -1);
    s.OnBeforeAdd = nullptr;
    EXPECT_EQ(s.AddPointXYZ(0, 5, 50, "b", clRed), 2);
    // X is not sorted: points stay in the order they came.
    EXPECT_EQ(Vec(s.XValues().Values()), (std::vector<double>{5, 2, 0}));
    EXPECT_EQ(Vec(s.YValues().Values()), (std::vector<double>{1, 2, 5}));
    EXPECT_EQ(Vec(s.ZValues().Values()), (std::vector<double>{10, 20, 50}));
    EXPECT_EQ(s.GetPointLabel(2), "b");
    EXPECT_EQ(s.PointColor(2), clRed);
    // Deleting must take the Z value along with X and Y; a list left behind would pair each later
    // point with its neighbour's depth.
    s.DeletePoint(0);
    EXPECT_EQ(Vec(s.ZValues().Values()), (std::vector<double>{20, 50}));
}

TEST_F(Point3DChart, PointDepthIsAtLeastTwoPixelsAndFollowsDepthSize) {
    auto& s = NewPoint3D();
    s.AppendXYZ(0, 0, 0);
    s.AppendXYZ(1, 1, 50);
    s.AppendXYZ(2, 2, 100);
    chart->DrawRecorded();
    TChartAxis& depth = chart->DepthAxis();
    // DepthSize 0: each pointer still spans one pixel each way.
    for (int i = 0; i < 3; ++i) {
        // DepthStart, DepthMiddle and DepthEnd describe one point at a time, the one last handed
        // to CalcPointDepth, so the call has to come before they are read.
        s.CalcPointDepth(i);
        EXPECT_EQ(s.DepthMiddle(), depth.PixelOf(s.ZValues().GetValueAt(i))) << i;
        EXPECT_EQ(s.DepthStart(), s.DepthMiddle() - 1) << i;
        EXPECT_EQ(s.DepthEnd(), s.DepthMiddle() + 1) << i;
    }
    s.SetDepthSize(20);
    chart->DrawRecorded();
    const int half = chart->DepthAxis().SpanInPixels(20) / 2;
    // With a half of 1 the result would be the same as the one-pixel minimum checked above, and
    // the test could not tell whether DepthSize had any effect.
    ASSERT_GT(half, 1);
    s.CalcPointDepth(1);
    // The depth is twice the halved span, not the span itself: an odd span of 7 pixels gives a
    // half of 3 and a depth of 6.
    EXPECT_EQ(s.DepthEnd() - s.DepthStart(), 2 * half);
}

TEST_F(Point3DChart, DepthAxisShowsZValuesUpToTheLargestZPlusDepthSize) {
    auto& s = NewPoint3D();
    s.AppendXYZ(0, 0, 10);
    s.AppendXYZ(1, 1, 35);
    s.SetDepthSize(5);
    chart->DepthAxis().SetMaximumRound(false);
    chart->DrawRecorded();
    EXPECT_EQ(chart->DepthAxis().EffectiveLabelStyle(), talValue);
    // With rounding of the maximum off the axis ends at exactly 35 + 5 = 40. DepthSize is added at
    // the far end; the near end is 0 although the smallest Z is 10.
    EXPECT_DOUBLE_EQ(chart->DepthAxis().GetMaximum(), 40);
    EXPECT_DOUBLE_EQ(chart->DepthAxis().GetMinimum(), 0);
    EXPECT_DOUBLE_EQ(s.SmallestZValue(), 10);
    EXPECT_EQ(s.ValueListOfAxis(chart->DepthAxis()), &s.ZValues());
    EXPECT_TRUE(s.UsesAxis(chart->DepthAxis()));
    // A horizontal axis keeps value labels although the points have texts.
    s.SetPointLabel(0, "first");
    chart->DrawRecorded();
    EXPECT_EQ(chart->BottomAxis().EffectiveLabelStyle(), talValue);
}

TEST_F(Point3DChart, TakingADepthSlotSetsTheCounterToTimesZOrder) {
    auto& a = NewPoint3D();
    // The three starting values tell setting from adding: adding 3 to 0, 1 and 7 would give 3, 4
    // and 10, while the counter is expected to be 3 each time. The same goes for the step to 5
    // below, which starts from 3 and does not reach 8.
    for (int last : {0, 1, 7}) {
        chart->LastDepthSlot = last;
        a.AssignZOrder();
        EXPECT_EQ(chart->LastDepthSlot, 3) << last;
    }
    a.SetTimesZOrder(5);
    a.AssignZOrder();
    EXPECT_EQ(chart->LastDepthSlot, 5);
}

TEST_F(Point3DChart, DepthAxisReversedOnlyStrictlyBetween90And270) {
    auto& s = NewPoint3D();
    const struct {
        int rotation;
        bool turned;
    } cases[] = {{0, false},  {89, false},  {90, false},  {91, true},  {180, true},
                 {269, true}, {270, false}, {271, false}, {345, false}};
    for (bool inverted : {false, true}) {
        chart->DepthAxis().SetInverted(inverted);
        for (const auto& c : cases) {
            chart->View3DOptions().SetOrthogonal(false);
            chart->View3DOptions().SetRotation(c.rotation);
            // The two causes cancel each other out. A plain axis seen from 180 degrees is
            // reversed, an inverted one seen from there is not; at 90 and 270 themselves only the
            // inversion counts.
            EXPECT_EQ(s.DepthAxisReversed(), inverted != c.turned) << c.rotation << " inverted " << inverted;
        }
    }
}

TEST_F(Point3DChart, AHitExactlyAtThePointerSizeMisses) {
    chart->SetView3D(false);
    auto& s = NewPoint3D();
    s.Pointer().SetHorizSize(4);
    s.Pointer().SetVertSize(3);
    s.AppendXYZ(0, 0, 0);
    // The second point lies far from the first, so the small offsets tried around it cannot touch
    // the pointer of point 0.
    s.AppendXYZ(10, 10, 0);
    chart->DrawRecorded();
    const int x = s.ScreenXOfPoint(1), y = s.ScreenYOfPoint(1);
    std::vector<std::vector<int>> clicks;
    // PointIndexAt raises this event itself when it finds a pointer, so the list collects hits as
    // a side effect of the queries below.
    s.OnClickPointer = [&](TPoint3DSeries&, int i, int cx, int cy) { clicks.push_back({i, cx, cy}); };
    // The limits are strict in each direction. With sizes 4 and 3 an offset of (3, 2) hits, while
    // 4 across or 3 down already misses even though the other offset is 0.
    const struct {
        int dx, dy, expect;
    } cases[] = {{3, 2, 1}, {-3, -2, 1}, {4, 0, -1}, {-4, 0, -1}, {0, 3, -1}, {0, -3, -1}};
    for (const auto& c : cases) EXPECT_EQ(s.PointIndexAt(x + c.dx, y + c.dy), c.expect) << c.dx << ',' << c.dy;
    // Six queries but two hits: a miss must not raise the event. The event carries the queried
    // position, x + 3 and y + 2, and not the centre of the point.
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], (std::vector<int>{1, x + 3, y + 2}));
    // A hidden pointer is never hit.
    s.Pointer().SetVisible(false);
    EXPECT_EQ(s.PointIndexAt(x, y), -1);
}

// Drawn on a flat entity canvas: the line pieces in chart coordinates.
struct Point3DDrawn : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TSeriesTestChart chart{std::make_unique<TEntityCanvas>(TRect{0, 0, 200, 200})};
    // Declared after the chart and therefore destroyed before it, so the series never outlives the
    // chart that SetUp makes its parent.
    TPoint3DSeries s{nullptr};
    // The cast is valid only because the chart above is built with a TEntityCanvas; giving the
    // fixture another kind of canvas means changing this line too.
    TEntityCanvas& Canvas() { return static_cast<TEntityCanvas&>(chart.Canvas()); }
    void SetUp() override {
        s.SetParentChart(&chart);
        // Both axes map 0..10 to 100 pixels, and the vertical one grows upwards: a value (x, y)
        // lands at pixel (10x, 100 - 10y), so (2, 5) is drawn at (20, 50). The expected lines in
        // the tests of this fixture follow from that.
        ScaleAxis(chart.Bottom, 0, 10, 0, 100);
        ScaleAxis(chart.Left, 0, 10, 0, 100);
        s.Pointer().SetVisible(false);
        s.LinePen().SetColor(0x0A0B0C);
    }
    void Draw() {
        // Clearing first lets a test draw several times and judge each pass alone. The visible
        // range is worked out after that and before the drawing, because points may have been
        // added or removed since the last pass.
        Canvas().ClearRecords();
        s.CalcVisiblePointRange();
        s.DrawVisiblePoints();
    }
    // Picks out the series line by the pen colour set in SetUp, so lines drawn with other pens do
    // not count. A test that changes the line colour would get an empty list here.
    std::vector<std::vector<int>> SeriesLines() {
        std::vector<std::vector<int>> out;
        for (const TEntityLine& l : Canvas().Lines)
            if (l.Color == 0x0A0B0C) out.push_back({l.X0, l.Y0, l.X1, l.Y1});
        return out;
    }
};

TEST_F(Point3DDrawn, ANullPointBreaksNothingButItsOwnPieces) {
    s.AppendXYZ(1, 1, 0);
    s.AppendXYZ(2, 5, 0);
    // The colour clNone is what makes this a null point. Its position would be (30, 10), which
    // must not turn up as the end of a piece.
    s.AddPointXYZ(3, 9, 0, "", clNone);
    s.AppendXYZ(4, 2, 0);
    Draw();
    // The piece after the null point starts at the last point drawn.
    EXPECT_EQ(SeriesLines(), (std::vector<std::vector<int>>{{10, 90, 20, 50}, {20, 50, 40, 80}}));
}

// A null first point leaves nothing to start from: the line begins at the
// first point drawn, not at a point of the pass before.
TEST_F(Point3DDrawn, ANullFirstPointStartsTheLineAtTheNextPoint) {
    s.AppendXYZ(1, 1, 0);
    s.AppendXYZ(2, 5, 0);
    Draw();
    // The pass before ended at (20, 50), which is also where the first drawn point of the next
    // pass lies. A start position carried over would show up as an extra piece of zero length
    // there, ahead of the one expected.
    s.SetStoredPointColor(0, clNone);
    s.AppendXYZ(4, 2, 0);
    Draw();
    EXPECT_EQ(SeriesLines(), (std::vector<std::vector<int>>{{20, 50, 40, 80}}));
}

TEST_F(Point3DDrawn, ColoursFromClNoneUpDrawNothingWhileSystemColoursDraw) {
    const struct {
        TColor color;
        bool draws;
    } cases[] = {{clRed, true},
                 {clNone - 1, true},
                 {clNone, false},
                 {0x30000000, false},
                 {0x7FFFFFFF, false},
                 {clBtnFace, true},
                 {static_cast<TColor>(0xFF000005), true}};
    // A single point has no line piece, so without its pointer the log would be empty for each
    // colour and the cases could not be told apart.
    s.Pointer().SetVisible(true);
    for (const auto& c : cases) {
        s.ClearPoints();
        s.AddPointXYZ(5, 5, 0, "", c.color);
        Draw();
        EXPECT_EQ(Canvas().Recorder().Log().empty(), !c.draws) << std::hex << c.color;
    }
}

TEST_F(Point3DDrawn, BaseLineDropsToTheFloorWhenThePointerEndsAboveIt) {
    s.Pointer().SetVisible(true);
    s.Pointer().SetVertSize(4);
    s.BaseLine().SetVisible(true);
    s.BaseLine().SetColor(0x0D0E0F);
    s.AppendXYZ(5, 5, 0);  // y 50: drops from 54 to 100
    s.AppendXYZ(6, 0, 0);  // y 100: the pointer reaches the floor
    s.LinePen().SetVisible(false);
    Draw();
    std::vector<std::vector<int>> drops;
    for (const TEntityLine& l : Canvas().Lines)
        if (l.Color == 0x0D0E0F) drops.push_back({l.X0, l.Y0, l.X1, l.Y1});
    // Only the first point gets a drop, from 50 + 4 = 54 down to the floor at 100. For the second
    // the pointer would end at 104, already past the floor, so nothing is left to draw.
    EXPECT_EQ(drops, (std::vector<std::vector<int>>{{50, 54, 50, 100}}));
}

// The series drawn in a rotated perspective view by a whole pass lands
// where the axes' definitions and the foundation's projection put it.
TEST_F(Point3DChart, ScreenPositionsAgreeWithTheProjectionOracle) {
    TView3DOptions& v = chart->View3DOptions();
    v.SetOrthogonal(false);
    v.SetRotation(310);
    v.SetElevation(335);
    v.SetPerspective(30);
    v.SetZoom(80);
    auto& s = NewPoint3D();
    s.Pointer().SetVisible(false);
    s.LinePen().SetColor(0x0A0B0C);
    std::vector<std::array<double, 3>> pts;
    // X climbs steadily while the remainders scatter Y and Z: for i = 1 the point is (-4.5, 24.5,
    // 33). The line thus jumps through the whole depth, and a mistake in one axis cannot hide
    // behind the others.
    for (int i = 0; i < 40; ++i) pts.push_back({i * 2.5 - 7, (i * 37 % 23) * 1.75, (i * 11 % 17) * 3.0});
    for (const auto& p : pts) s.AppendXYZ(p[0], p[1], p[2]);
    chart->DrawRecorded();
    std::ostringstream in;
    // Seventeen significant digits bring a double back unchanged from text, so the script computes
    // with the same numbers as the chart and rounding to pixels cannot differ because of the
    // transfer.
    in.precision(17);
    // The input is positional: one line each for the bottom, left and depth axes, then the view
    // line starting with "rot", then the points. The script has to be changed together with this
    // order. It is all read after the drawing, when the scales and the plot rectangle are those
    // the pass used.
    for (const TChartAxis* a :
         {&chart->BottomAxis(), &chart->LeftAxis(), static_cast<TChartAxis*>(&chart->DepthAxis())})
        in << a->ScaleMinimum << ' ' << a->ScaleMaximum << ' ' << a->PixelStart << ' ' << a->PixelEnd << ' '
           << a->PixelSize << ' ' << (a->GetInverted() ? 1 : 0) << '\n';
    const TRect r = chart->PlotRect;
    in << "rot " << r.Left << ' ' << r.Top << ' ' << r.Right << ' ' << r.Bottom << ' ' << chart->DepthPixels << ' '
       << v.GetHorizOffset() << ' ' << v.GetVertOffset() << ' ' << v.GetZoom() << ' ' << v.GetElevation() << ' '
       << v.GetRotation() << ' ' << v.GetTilt() << ' ' << v.GetPerspective() << ' ' << v.GetOrthoAngle() << '\n';
    for (const auto& p : pts) in << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    const TCommandResult oracle =
        RunCommandWithInput(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/point3d_oracle.py", in.str());
    ASSERT_EQ(oracle.ExitCode, 0);
    std::istringstream out(oracle.Out);
    std::vector<std::string> at;
    // Reading stops at the end of the output or at the first thing that is not a number, so an
    // error text or a short answer is caught by the count check that follows.
    for (int x, y; out >> x >> y;) at.push_back(std::to_string(x) + " " + std::to_string(y));
    ASSERT_EQ(at.size(), pts.size());
    // Each piece moves to the end of the one before.
    std::vector<std::string> want;
    // Starts at 1 because a piece needs two ends: 40 points make 39 pieces and so 78 expected
    // calls.
    for (size_t i = 1; i < at.size(); ++i) {
        want.push_back("MoveTo " + at[i - 1]);
        want.push_back("LineTo " + at[i]);
    }
    const std::vector<std::string> got = LinePieces(chart->Recording, 0x0A0B0C);
    EXPECT_EQ(got, want);
}

// The chart's own canvas, but grouping what it draws by point: a series
// then draws its line piece by piece.
class TPointGroupingCanvas : public TPlotCanvas3D {
public:
    explicit TPointGroupingCanvas(const TChartCanvasLibrary* library) : TPlotCanvas3D(library) {
        // This flag is the one difference from the base canvas, so any difference between the
        // pictures compared below comes from how the line is split up and not from the canvas.
        SupportsEntities = true;
    }
};

// Without pointers and base lines a solid pen draws the line in runs of
// points; the picture must be the one of the line drawn piece by piece, with
// a null point, a point repeated and the line turning back in the points,
// for thin and wide pens.
TEST(Point3D, TheLineDrawnInRunsHasThePixelsOfTheLineDrawnPieceByPiece) {
    EnsureGuiSession();
    // Builds a fresh chart for each picture and returns its pixels. The argument byPoint swaps in
    // the grouping canvas, and line = false gives the same chart without the line, to compare
    // against.
    auto picture = [](int width, bool byPoint, bool line) {
        TChartCanvasLibrary lib;
        InstallChartEffects(lib);
        TChart chart(nullptr, &lib);
        if (byPoint) chart.ReplaceCanvas(std::make_unique<TPointGroupingCanvas>(&lib));
        chart.SetBounds(0, 0, 240, 180);
        chart.Legend().SetVisible(false);
        chart.SetView3D(true);
        TView3DOptions& v = chart.View3DOptions();
        v.SetOrthogonal(false);
        v.SetRotation(310);
        v.SetElevation(335);
        v.SetPerspective(30);
        auto* s = new TPoint3DSeries(&chart);
        chart.AttachSeries(*s);
        s->Pointer().SetVisible(false);
        s->LinePen().SetColor(clBlack);
        s->LinePen().SetWidth(width);
        s->LinePen().SetVisible(line);
        // Rows of points there and, higher up, back again.
        for (int i = 0; i < 90; ++i) {
            // Counts 0 to 44 and then 44 back to 0, so the second half passes over the same X and
            // Z positions as the first, 1.5 higher. X is the remainder by 9 and Z the whole
            // quotient: i = 30 gives X 3, Z 3 and, with the spike added there, Y 3.
            const int k = i < 45 ? i : 89 - i;
            s->AppendXYZ(k % 9, (k * 7 % 5) * 0.5 + (i < 45 ? 0 : 1.5) + (i == 30 ? 3 : 0), k / 9);
        }
        s->AppendXYZ(8, 1, 4);
        // The null point sits in the middle of a row, so a run has to carry on from point 19 to
        // point 21 as the separate pieces do.
        s->SetStoredPointColor(20, clNone);
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        chart.MakeBitmap(clWhite, TRect{0, 0, 240, 180})->ToArgb32(px, w, h);
        return px;
    };
    const std::vector<uint32_t> blank = picture(1, false, false);
    for (int width : {1, 2, 3, 5}) {
        const std::vector<uint32_t> runs = picture(width, false, true);
        const std::vector<uint32_t> pieces = picture(width, true, true);
        // An assertion and not an expectation, because the loop below indexes both pictures with
        // the size of the first.
        ASSERT_EQ(runs.size(), pieces.size());
        int differ = 0, drawn = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            // The mask drops the alpha byte, so just the colours are compared.
            differ += (runs[i] & 0xFFFFFF) != (pieces[i] & 0xFFFFFF);
            drawn += (runs[i] & 0xFFFFFF) != (blank[i] & 0xFFFFFF);
        }
        EXPECT_EQ(differ, 0) << "width " << width;
        // Two pictures that both lack the line would also agree in each pixel; counting the pixels
        // that differ from the blank chart rules that out.
        EXPECT_GT(drawn, 200) << "width " << width;
    }
}

TEST(Point3D, EveryGallerySubTypeApplies) {
    std::vector<std::string> names;
    TPoint3DSeries probe(nullptr);
    probe.AddGallerySubTypes([&](const std::string& n) { names.push_back(n); });
    EXPECT_EQ(names,
              (std::vector<std::string>{"Normal", "No Point", "Lines", "No Line", "Colors", "Marks", "Hollow",
                                        "No Border", "Point 2D", "Triangle", "Star", "Circle", "Down Tri.", "Cross",
                                        "Diamond", "Hexagon"}));
    using Check = bool (*)(const TPoint3DSeries&);
    // Entry i belongs to sub-type i, so this table and the list of names above must keep the same
    // order. "Normal" has no setting of its own to look at and its check always holds.
    const Check checks[] = {
        [](const TPoint3DSeries&) { return true; },
        [](const TPoint3DSeries& s) { return !s.Pointer().GetVisible(); },
        [](const TPoint3DSeries& s) { return s.BaseLine().GetVisible(); },
        [](const TPoint3DSeries& s) { return !s.LinePen().GetVisible(); },
        [](const TPoint3DSeries& s) { return s.GetColorEachPoint(); },
        [](const TPoint3DSeries& s) { return s.Marks().GetVisible(); },
        [](const TPoint3DSeries& s) { return s.Pointer().Brush().GetStyle() == bsClear; },
        [](const TPoint3DSeries& s) { return !s.Pointer().Pen().GetVisible(); },
        [](const TPoint3DSeries& s) { return !s.Pointer().GetDraw3D(); },
        [](const TPoint3DSeries& s) { return s.Pointer().GetStyle() == psTriangle; },
        [](const TPoint3DSeries& s) { return s.Pointer().GetStyle() == psStar; },
        [](const TPoint3DSeries& s) { return s.Pointer().GetStyle() == psCircle; },
        [](const TPoint3DSeries& s) { return s.Pointer().GetStyle() == psDownTriangle; },
        [](const TPoint3DSeries& s) { return s.Pointer().GetStyle() == psCross; },
        [](const TPoint3DSeries& s) { return s.Pointer().GetStyle() == psDiamond; },
        [](const TPoint3DSeries& s) { return s.Pointer().GetStyle() == psHexagon; },
    };
    ASSERT_EQ(std::size(checks), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        // A new series for each sub-type, so that a setting left by an earlier one cannot satisfy
        // a later check.
        TPoint3DSeries s(nullptr);
        s.ApplyGallerySubType(static_cast<int>(i));
        EXPECT_TRUE(checks[i](s)) << names[i];
    }
    // The bubble offers no pointer styles; its first eight apply the same.
    std::vector<std::string> bubble;
    TBubble3DSeries b(nullptr);
    b.AddGallerySubTypes([&](const std::string& n) { bubble.push_back(n); });
    EXPECT_EQ(bubble, std::vector<std::string>(names.begin(), names.begin() + 8));
    for (size_t i = 1; i < bubble.size(); ++i) {
        TBubble3DSeries s(nullptr);
        s.ApplyGallerySubType(static_cast<int>(i));
        EXPECT_TRUE(checks[i](s)) << "bubble " << bubble[i];
    }
}

TEST_F(Point3DChart, ThumbnailTurnsTheLineNavyAndZoomsTheChart) {
    auto& s = NewPoint3D();
    s.SetupAsGalleryThumbnail(true, 0);
    EXPECT_EQ(s.LinePen().GetColor(), clNavy);
    // The zoom belongs to the chart and not to the series, so making a thumbnail also changes the
    // view of whatever else the chart shows.
    EXPECT_EQ(chart->View3DOptions().GetZoom(), 60);
}

TEST_F(Point3DChart, BubblesWidenTheRangesByTheirRadiiAndSizeTheirPointers) {
    auto& b = NewSeries<TBubble3DSeries>(*chart);
    EXPECT_EQ(b.AddBubble(1, 10, 20, 3), 0);
    EXPECT_EQ(b.AddBubble(2, 4, 5, 6), 1);
    EXPECT_EQ(Vec(b.RadiusValues().Values()), (std::vector<double>{3, 6}));
    // Each bubble is widened by its own radius before the extremes are taken. Y gives 10 + 3 = 13
    // and 4 - 6 = -2, Z gives 20 + 3 = 23 and 5 - 6 = -1; adding the largest radius to the largest
    // Y would give 16 instead.
    EXPECT_DOUBLE_EQ(b.LargestYValue(), 13);
    EXPECT_DOUBLE_EQ(b.SmallestYValue(), -2);
    EXPECT_DOUBLE_EQ(b.LargestZValue(), 23);
    EXPECT_DOUBLE_EQ(b.SmallestZValue(), -1);
    EXPECT_TRUE(b.GetColorEachPoint());
    EXPECT_FALSE(b.LinePen().GetVisible());
    EXPECT_EQ(b.Pointer().GetStyle(), psCircle);
    chart->DrawRecorded();
    // The flat canvas puts the bubble behind its Z position.
    b.CalcPointDepth(1);
    // The whole radius counts as half the depth, at least one pixel, so a bubble is two radii
    // deep. Unlike the point series, whose pointer is centred on its Z position, the bubble begins
    // there.
    const int half = std::max(1, chart->DepthAxis().SpanInPixels(6));
    EXPECT_EQ(b.DepthStart(), b.CalcZPos(1));
    EXPECT_EQ(b.DepthMiddle(), b.DepthStart() + half);
    EXPECT_EQ(b.DepthEnd(), b.DepthStart() + 2 * half);
    // The last point drawn left its radius in the pointer.
    EXPECT_EQ(b.Pointer().GetHorizSize(), chart->LeftAxis().SpanInPixels(6));
}

TEST(Point3D, RandomSamplesDrawXYAndZInThatOrder) {
    TPoint3DSeries s(nullptr);
    // Two generators with the same seed yield the same sequence, so the mirror repeats the series'
    // draws as long as both ask in the same order and with the same limits. A draw added or moved
    // in the series shifts the numbers after it.
    TChartRandom random(1234), mirror(1234);
    s.AddRandomSamples(random, 5, false);
    ASSERT_EQ(s.PointCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.XValueAt(i), mirror.Next(100)) << i;
        EXPECT_EQ(s.YValueAt(i), mirror.Next(100)) << i;
        EXPECT_EQ(s.ZValues().GetValueAt(i), mirror.Next(100)) << i;
    }
}

TEST(Point3D, BubbleSamplesAdvanceXAndDrawYZAndTheRadiusInThatOrder) {
    TBubble3DSeries b(nullptr);
    TChartRandom random(99), mirror(99);
    b.AddRandomSamples(random, 4, false);
    ASSERT_EQ(b.PointCount(), 4);
    // Without a chart: X from 0 by 1, a Y span of 1000.
    for (int i = 0; i < 4; ++i) {
        // Initialisers in one declaration run from left to right, so Y is drawn before Z, as in
        // the series.
        const double y = mirror.Next(1000), z = mirror.Next(200);
        // A draw of 6 gives 1000 / 16 = 62.5, which nearbyint takes to the even 62 in the default
        // rounding mode; adding 1000 / 15 makes a radius of about 128.67. A draw of 0 gives 100 +
        // 66.67.
        const double radius = std::nearbyint(1000.0 / (mirror.Next(15) + 10)) + 1000.0 / 15;
        EXPECT_EQ(b.XValueAt(i), i);
        EXPECT_EQ(b.YValueAt(i), y) << i;
        EXPECT_EQ(b.ZValues().GetValueAt(i), z) << i;
        EXPECT_DOUBLE_EQ(b.RadiusValues().GetValueAt(i), radius) << i;
    }
}

TEST_F(Point3DChart, MarksStandAtTheirPointsOwnDepth) {
    auto& s = NewPoint3D();
    s.AppendXYZ(0, 0, 10);
    s.AppendXYZ(1, 1, 90);
    s.Marks().SetVisible(true);
    std::vector<int> depths;
    s.OnGetMarkText = [&](TChartSeries&, int, std::string&) { depths.push_back(s.Marks().ZPosition); };
    chart->DrawRecorded();
    // A mark's text is asked for before it is placed: each question sees
    // the depth the mark before was drawn at, and the last stays after the
    // pass.
    ASSERT_EQ(depths.size(), 2u);
    EXPECT_EQ(depths[1], s.CalcZPos(0));
    EXPECT_EQ(s.Marks().ZPosition, s.CalcZPos(1));
    // Without this the two checks above would also hold if the marks stood at one common depth.
    EXPECT_NE(s.CalcZPos(0), s.CalcZPos(1));
}

TEST(Point3D, CopiesOnlyFrom3DSeriesAndAssignsTheirSettings) {
    TPoint3DSeries a(nullptr), b(nullptr);
    TEngineTestSeries flat(nullptr);
    EXPECT_TRUE(a.CanCopyFrom(b));
    EXPECT_FALSE(a.CanCopyFrom(flat));
    // A series is refused as a source for itself, although its type would fit.
    EXPECT_FALSE(a.CanCopyFrom(a));
    b.SetDepthSize(2.5);
    b.SetTimesZOrder(7);
    b.BaseLine().SetVisible(true);
    b.Pointer().SetStyle(psStar);
    b.AppendXYZ(1, 2, 3);
    a.Assign(b);
    EXPECT_EQ(a.GetDepthSize(), 2.5);
    EXPECT_EQ(a.GetTimesZOrder(), 7);
    EXPECT_TRUE(a.BaseLine().GetVisible());
    EXPECT_EQ(a.Pointer().GetStyle(), psStar);
}

// As the measuring forms store them: the settings read from object text,
// and the points with their Z values through the "Data" stream.
TEST(Point3D, SeriesOfAFormAreReadAndWrittenWithTheirZValues) {
    EnsureGuiSession();
    TClassRegistry registry;
    TChartEngineContext engine(registry);
    // The text below names two classes. The test registers the chart's class by hand and leaves
    // the series' class to the engine context built on the same registry.
    registry.Register<TEngineTestChart>();
    TChartCanvasLibrary lib;
    TEngineTestChart chart(nullptr, &lib);
    TMemoryStream in(
        ObjectTextToBinary("object Chart: TEngineTestChart\n"
                           "  object Line: TPoint3DSeries\n"
                           "    LinePen.Width = 2\n"
                           "    Pointer.Visible = False\n"
                           "    DepthSize = 4.0\n"
                           "    TimesZOrder = 2\n"
                           "    XValues.Order = loNone\n"
                           "    ZValues.Order = loNone\n"
                           "  end\n"
                           "end\n"));
    ReadComponentFromStream(in, registry, &chart);
    ASSERT_EQ(chart.SeriesList().size(), 1u);
    auto* line = dynamic_cast<TPoint3DSeries*>(chart.SeriesList()[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->LinePen().GetWidth(), 2);
    EXPECT_FALSE(line->Pointer().GetVisible());
    EXPECT_EQ(line->GetDepthSize(), 4.0);
    EXPECT_EQ(line->GetTimesZOrder(), 2);
    // The X values go in descending order on purpose: the order loNone read from the text must
    // keep them as 3, 1, and the Z values 7, 9 must stay with them through writing and reading.
    line->AppendXYZ(3, 1, 7);
    line->AppendXYZ(1, 2, 9);
    // Has to be set before the chart is written, since the second half of the test expects the
    // points back and not just the settings.
    line->SaveDataForced = true;
    TMemoryStream out;
    WriteComponentToStream(chart, out);
    const std::string text = ObjectBinaryToText(out.DataString());
    EXPECT_NE(text.find("DepthSize = 4"), std::string::npos) << text;
    EXPECT_NE(text.find("TimesZOrder = 2"), std::string::npos) << text;

    // A second, empty chart takes the written bytes, so a value found in it can only have come
    // through the stream.
    TEngineTestChart again(nullptr, &lib);
    TMemoryStream back(out.DataString());
    ReadComponentFromStream(back, registry, &again);
    ASSERT_EQ(again.SeriesList().size(), 1u);
    auto* copy = dynamic_cast<TPoint3DSeries*>(again.SeriesList()[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Vec(copy->XValues().Values()), (std::vector<double>{3, 1}));
    EXPECT_EQ(Vec(copy->ZValues().Values()), (std::vector<double>{7, 9}));
    // A depth size of 0 is not written.
    copy->SetDepthSize(0);
    TMemoryStream plain;
    WriteComponentToStream(again, plain);
    EXPECT_EQ(ObjectBinaryToText(plain.DataString()).find("DepthSize"), std::string::npos);
}

TEST(Point3D, GalleryListsBothTypesOnThePage3D) {
    TClassRegistry registry;
    TChartEngineContext context(registry);
    TPlotSeriesTypes& types = context.SeriesTypes();
    // The context may already hold types when it is created, so the test compares against this
    // count instead of a fixed number.
    const int before = types.Count();
    RegisterPoint3DSeriesTypes(context);
    ASSERT_EQ(types.Count(), before + 2);
    const TPlotSeriesType* p = types.Find(&TPoint3DSeries::StaticClassInfo());
    const TPlotSeriesType* b = types.Find(&TBubble3DSeries::StaticClassInfo());
    ASSERT_TRUE(p && b);
    EXPECT_EQ(p->Description.Key, "Point 3D");
    EXPECT_EQ(b->Description.Key, "Bubble 3D");
    EXPECT_EQ(p->PageTitle.Key, "3D");
    // The names and the page are the catalogue's texts, not bare keys.
    TChartTexts texts;
    // Both sets of texts are loaded before the lookups, which then search one catalogue for the
    // two descriptions and the page titles.
    texts.AssignChartTexts();
    texts.AssignProChartTexts();
    for (const TChartTextRef* ref : {&p->Description, &b->Description, &p->PageTitle, &b->PageTitle})
        EXPECT_TRUE(texts.Contains(ref->Group, ref->Key)) << ref->Key;
    EXPECT_EQ(registry.GetClass("TPoint3DSeries"), &TPoint3DSeries::StaticClassInfo());
    // Unregistering has to take out both types; the count returning to its first value shows that
    // neither stays in the gallery.
    UnregisterPoint3DSeriesTypes(context);
    EXPECT_EQ(types.Count(), before);
}

}  // namespace
}  // namespace qmx::test
