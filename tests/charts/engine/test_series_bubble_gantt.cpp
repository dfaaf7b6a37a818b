// The bubble and Gantt series: bubble sizes from the radius on each axis,
// their ranges and hit shapes; Gantt bars from start to end, the connectors
// to the next task, hits, marks and ranges; samples, the stream, the gallery
// sub-types and the registration.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <algorithm>
#include <string>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "engine_test_chart.h"
#include "entity_canvas.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "scaled_axis.h"
#include "series_test_chart.h"
#include "test_util/object_text.h"

namespace qmx {
namespace {

// The entity canvas that also writes down ellipses and rectangles:
// "ellipse l t r b", "rect l t r b".
class TShapeRecorder : public test::TEntityCanvas {
public:
    // Each override writes its line before handing the call on, so Shapes keeps the calls in
    // drawing order and the base canvas still does its own recording. Tests compare the whole
    // vector, so one extra or missing shape fails them.
    void Ellipse(int l, int t, int r, int b) override {
        Shapes.push_back("ellipse " + Four(l, t, r, b));
        test::TEntityCanvas::Ellipse(l, t, r, b);
    }
    void Rectangle(int l, int t, int r, int b) override {
        Shapes.push_back("rect " + Four(l, t, r, b));
        test::TEntityCanvas::Rectangle(l, t, r, b);
    }
    // Belongs to this class alone: the base's ClearRecords knows nothing of it, so a test that
    // draws twice and compares shapes clears it by hand.
    std::vector<std::string> Shapes;

private:
    static std::string Four(int a, int b, int c, int d) {
        return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d);
    }
};

// Chart rectangle (100, 50)-(600, 450); bottom axis 0..10 (50 pixels a
// unit), left axis 0..100 (4 pixels a unit, 0 at y = 450).
class TBubbleChart : public test::TSeriesTestChart {
public:
    // Both scales are linear, so a point lands at x = 100 + 50 * X and y = 450 - 4 * Y: the value
    // (5, 50) becomes (350, 250). Every pixel number expected below follows from these two
    // formulas.
    TBubbleChart() : TSeriesTestChart(std::make_unique<TShapeRecorder>()) {
        test::ScaleAxis(Bottom, 0, 10, Plot.Left, Plot.Right);
        test::ScaleAxis(Left, 0, 100, Plot.Top, Plot.Bottom);
    }
    // The cast is unchecked. It holds because the constructor hands the base a TShapeRecorder;
    // passing another canvas there would make this undefined behaviour.
    TShapeRecorder& Shapes() { return static_cast<TShapeRecorder&>(Canvas()); }
};

// Stands in for a full chart paint: the visible index range is set by hand to cover every point
// before the points are drawn. On an empty series the last index becomes -1, below the first.
void DrawAll(TChartSeries& s) {
    s.FirstVisibleIndex = 0;
    s.LastVisibleIndex = s.PointCount() - 1;
    s.DrawVisiblePoints();
}

// ---- bubble --------------------------------------------------------------------------------------

TEST(BubbleSeries, Defaults) {
    TBubbleSeries b(nullptr);
    EXPECT_EQ(b.Pointer().GetStyle(), psCircle);
    EXPECT_FALSE(b.Pointer().GetInflateMargins());
    EXPECT_FALSE(b.Pointer().SizeEditable);
    EXPECT_FALSE(b.Marks().Pen().GetVisible());
    EXPECT_TRUE(b.Marks().GetTransparent());
    EXPECT_TRUE(b.GetSquared());
    EXPECT_TRUE(b.GetColorEachPoint());
    EXPECT_FALSE(b.KeepEdgePoints);
    EXPECT_EQ(b.RadiusValues().GetName(), "Radius");
    // The list is named "Radius" but looked up as "radius", so the search ignores case. Comparing
    // addresses proves it returns the series' own list and not a copy.
    EXPECT_EQ(&b.ValueListByName("radius"), &b.RadiusValues());
    EXPECT_EQ(b.SamplePointCount(), 8);
    EXPECT_EQ(b.EditorClassName(), "TBubbleSeriesEditor");

    const int i = b.AddBubble(3, 4, 5, "a", clRed);
    EXPECT_EQ(b.RadiusValues().GetValueAt(i), 5);
    EXPECT_EQ(b.GetPointLabel(i), "a");
    EXPECT_EQ(b.PointColor(i), clRed);
}

// A bubble at (5, 50): screen (350, 250).
TEST(BubbleSeries, SizeFollowsTheRadiusOnEachAxis) {
    // A squared bubble takes both half sizes from the vertical axis: radius 10 gives 10 * 4 = 40
    // pixels, so 350 - 40 = 310 to 390 and 210 to 290. Unsquared, the half width comes from the
    // horizontal axis: 2.5 * 50 = 125 gives 225 to 475, while the half height stays 2.5 * 4 = 10.
    // Negative and NaN radii collapse to the centre. The limit is 32767 pixels a side: 350 + 32767
    // = 33117.
    const struct {
        double Radius;
        bool Squared;
        const char* Ellipse;
    } cases[] = {
        {10, true, "ellipse 310 210 390 290"},
        // 10 units are 500 pixels across: an ellipse.
        {10, false, "ellipse -150 210 850 290"},
        {2.5, false, "ellipse 225 240 475 260"},
        {0, true, "ellipse 350 250 350 250"},
        {0, false, "ellipse 350 250 350 250"},
        {-3, true, "ellipse 350 250 350 250"},
        {std::nan(""), false, "ellipse 350 250 350 250"},
        // A radius far beyond the axes stops at the pixel limit.
        {1e12, true, "ellipse -32417 -32517 33117 33017"},
        {std::numeric_limits<double>::infinity(), false, "ellipse -32417 -32517 33117 33017"},
    };
    for (const auto& c : cases) {
        // A new chart and series for each case, so the recorded shapes hold exactly one ellipse.
        TBubbleChart chart;
        TBubbleSeries b(nullptr);
        b.SetParentChart(&chart);
        b.SetSquared(c.Squared);
        b.AddBubble(5, 50, c.Radius);
        // Counted after the setup, so repaints asked for by adding the bubble are left out and
        // just those from drawing would show.
        const int repaints = chart.Invalidations;
        DrawAll(b);
        EXPECT_EQ(chart.Shapes().Shapes, std::vector<std::string>{c.Ellipse}) << c.Radius << " " << c.Squared;
        // The sizes are written without repainting.
        EXPECT_EQ(chart.Invalidations, repaints);
    }
}

TEST(BubbleSeries, NullPointsAndAHiddenPointerDrawNothing) {
    TBubbleChart chart;
    TBubbleSeries b(nullptr);
    b.SetParentChart(&chart);
    b.AddBubble(2, 20, 5);
    // The colour clNone makes this a null point. It keeps its index and its radius but must leave
    // no ellipse, so the one expected shape is the first bubble: centre (200, 370), half size 5 *
    // 4 = 20.
    b.AddBubble(4, 40, 5, "", clNone);
    DrawAll(b);
    EXPECT_EQ(chart.Shapes().Shapes, std::vector<std::string>{"ellipse 180 350 220 390"});
    chart.Shapes().Shapes.clear();
    b.Pointer().SetVisible(false);
    DrawAll(b);
    EXPECT_TRUE(chart.Shapes().Shapes.empty());
}

// The vertical range takes the extremes of Y plus and minus the radius: the top is max(50 + 10, 20
// + 30) = 60, the bottom min(50 - 10, 20 - 30) = -10. The horizontal range ignores the radii and
// ends at 2. The depth runs over plus and minus the largest radius, 30, and falls to 0 once the
// pointer is flat.
TEST(BubbleSeries, RadiiWidenTheVerticalRangeAndA3DPointerTheDepth) {
    TBubbleSeries b(nullptr);
    b.AddBubble(1, 50, 10);
    b.AddBubble(2, 20, 30);
    EXPECT_EQ(b.LargestYValue(), 60);
    EXPECT_EQ(b.SmallestYValue(), -10);
    EXPECT_EQ(b.LargestXValue(), 2);
    EXPECT_EQ(b.LargestZValue(), 30);
    EXPECT_EQ(b.SmallestZValue(), -30);
    b.Pointer().SetDraw3D(false);
    EXPECT_EQ(b.LargestZValue(), 0);
    EXPECT_EQ(b.SmallestZValue(), 0);
    // Radii that stay inside the points' own range change nothing.
    TBubbleSeries small(nullptr);
    // The first bubble spans 49 to 51, well inside 0..100, and the points at the two extremes have
    // radius 0.
    small.AddBubble(1, 50, 1);
    small.AddBubble(2, 0, 0);
    small.AddBubble(3, 100, 0);
    EXPECT_EQ(small.LargestYValue(), 100);
    EXPECT_EQ(small.SmallestYValue(), 0);
}

// The bubble at (5, 50) with radius 10: the pointer rectangle
// (310, 210)-(390, 290).
TEST(BubbleSeries, HitsFollowThePointerShapeSizedForThePoint) {
    // The outline itself is outside for the rectangle: x = 311 and 389 hit, 310 and 390 do not.
    // For the circle, (315, 215) lies 35 pixels off on both axes, about 49.5 from the centre and
    // so beyond the radius of 40, although it is within the bounding rectangle.
    const struct {
        TSeriesPointerStyle Style;
        std::vector<TPoint> In, Out;
    } cases[] = {
        {psCircle, {{350, 250}, {389, 250}, {350, 211}}, {{315, 215}, {385, 285}, {391, 250}}},
        {psHexagon, {{350, 250}, {389, 250}}, {{315, 215}}},
        {psRectangle, {{311, 211}, {389, 289}}, {{310, 250}, {390, 250}, {350, 290}}},
        {psCross, {{315, 215}}, {{390, 290}}},
        // Base at the bottom, apex at the top middle, and the reverse.
        {psTriangle, {{350, 215}, {315, 287}}, {{315, 215}, {385, 215}}},
        {psDownTriangle, {{350, 285}, {315, 213}}, {{315, 285}, {385, 285}}},
        {psDiamond, {{350, 215}, {315, 250}}, {{315, 215}, {385, 285}}},
        // Base on the right edge, apex at the left middle, and the reverse.
        {psLeftTriangle, {{315, 250}, {387, 215}}, {{315, 215}, {315, 285}}},
        {psRightTriangle, {{385, 250}, {313, 215}}, {{385, 215}, {385, 285}}},
        {psNothing, {}, {{350, 250}}},
    };
    for (const auto& c : cases) {
        TBubbleChart chart;
        TBubbleSeries b(nullptr);
        b.SetParentChart(&chart);
        b.AddBubble(5, 50, 10);
        b.Pointer().SetStyle(c.Style);
        // Nothing has been drawn at this point, so PointerHit must work out the size from the
        // point's radius itself. The last two arguments are the point's own screen position.
        for (const TPoint& p : c.In)
            EXPECT_TRUE(b.PointerHit(0, p.X, p.Y, 350, 250)) << c.Style << " " << p.X << "," << p.Y;
        for (const TPoint& p : c.Out)
            EXPECT_FALSE(b.PointerHit(0, p.X, p.Y, 350, 250)) << c.Style << " " << p.X << "," << p.Y;
    }
    // The series' own search sizes every bubble before testing it.
    TBubbleChart chart;
    TBubbleSeries b(nullptr);
    b.SetParentChart(&chart);
    // The two bubbles cover x = 192..208 and x = 270..430 on the row y = 250. So 205 falls in the
    // first, 300 in the second, and 215 in the gap between them, which gives -1.
    b.AddBubble(2, 50, 2);  // (200, 250), 8 pixels
    b.AddBubble(5, 50, 20);  // (350, 250), 80 pixels
    // The visible range is set by hand because no drawing has done it, and the search needs it to
    // know which points to try.
    b.FirstVisibleIndex = 0;
    b.LastVisibleIndex = 1;
    EXPECT_EQ(b.PointIndexAt(205, 250), 0);
    EXPECT_EQ(b.PointIndexAt(300, 250), 1);
    EXPECT_EQ(b.PointIndexAt(215, 250), -1);
    // A bubble far larger than the chart is hit anywhere inside it.
    b.RadiusValues().SetValueAt(1, 1e15);
    // The corner (0, 0) is about 430 pixels from the centre (350, 250). It is a hit only if the
    // huge radius is limited to a large pixel size and does not overflow into a small or negative
    // one.
    EXPECT_TRUE(b.PointerHit(1, 0, 0, 350, 250));
}

TEST(BubbleSeries, VisibleRangeTakesBubblesReachingIntoTheChart) {
    TBubbleChart chart;
    TBubbleSeries b(nullptr);
    b.SetParentChart(&chart);
    // Needed for the widths below: squared, radius 2 would take the vertical scale and be just 8
    // pixels, so the bubble at x = 50 would end at 58, short of the chart's left edge at 100.
    b.SetSquared(false);
    b.AddBubble(-1, 50, 2);  // x = 50, 100 pixels wide: reaches x = 150
    b.AddBubble(-1.5, 50, 0.5);  // x = 25, 25 pixels wide: stays left of 100
    // Points are kept in ascending X, so the second bubble, at -1.5, went in before the first.
    // Index 1 is therefore the bubble at -1 and index 0 the one at -1.5.
    EXPECT_TRUE(b.PointInChartRect(1));
    EXPECT_FALSE(b.PointInChartRect(0));
}

TEST(BubbleSeries, LegendSymbolSizeIsTheSmallerSideOfItsRectangle) {
    TBubbleChart chart;
    TBubbleSeries b(nullptr);
    b.SetParentChart(&chart);
    b.LinePen().SetVisible(false);
    b.AddBubble(5, 50, 10);
    // The rectangle is 20 by 8, so the pointer gets 8 both ways, replacing the size left by the
    // radius. When drawn, the half width stays 8, as 20 / 2 + 1 = 11 allows it, and the half
    // height is cut to 8 / 2 + 1 = 5. Around the centre (20, 14) that gives 12..28 and 9..19.
    b.DrawLegendSymbol(-1, TRect{10, 10, 30, 18});
    EXPECT_EQ(b.Pointer().GetHorizSize(), 8);
    EXPECT_EQ(b.Pointer().GetVertSize(), 8);
    // The point series' symbol keeps within the rectangle: half sizes of at
    // most half the side plus one.
    EXPECT_EQ(chart.Shapes().Shapes, std::vector<std::string>{"ellipse 12 9 28 19"});
}

// Without a chart the samples run from 0 by 1 over 0..1000.
TEST(BubbleSeries, RandomSamplesDrawYThenTheRadius) {
    TBubbleSeries b(nullptr);
    // Two generators with the same seed yield the same sequence, so the test can predict each
    // sample. It works only while the loop below draws in the same order as the series, and an
    // extra draw on either side would shift every later value.
    TChartRandom random(77), replay(77);
    b.AddRandomSamples(random, 8, false);
    ASSERT_EQ(b.PointCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const double y = replay.Next(1000);
        // The first term is rounded and the second is not. A draw of 0 gives 1000 / 10 = 100 and a
        // radius of about 166.67; a draw of 10 gives 1000 / 20 = 50 and about 116.67.
        const double radius = std::nearbyint(1000.0 / (replay.Next(15) + 10)) + 1000.0 / 15;
        EXPECT_EQ(b.XValueAt(i), i);
        EXPECT_EQ(b.YValueAt(i), y);
        EXPECT_EQ(b.RadiusValues().GetValueAt(i), radius);
        EXPECT_EQ(b.GetPointLabel(i), "");
    }
}

TEST(BubbleSeries, AssignStreamAndCopying) {
    TBubbleSeries a(nullptr), b(nullptr);
    a.SetSquared(false);
    a.Pointer().SetHorizSize(9);
    b.Assign(a);
    EXPECT_FALSE(b.GetSquared());
    EXPECT_EQ(b.Pointer().GetHorizSize(), 9);
    TPointSeries point(nullptr);
    // Copying is allowed from the same class, but refused from the plain point series and from
    // another series type.
    EXPECT_TRUE(a.CanCopyFrom(b));
    EXPECT_FALSE(a.CanCopyFrom(point));
    TGanttSeries gantt(nullptr);
    EXPECT_FALSE(a.CanCopyFrom(gantt));

    TBubbleSeries plain(nullptr);
    plain.SetName("Bubbles");
    // Values equal to the constructor's defaults are left out of the stream. A default changed in
    // the class without its stream counterpart shows up here as an unexpected name in the text.
    std::string text = test::ObjectTextOf(plain);
    for (const char* absent : {"Squared", "ColorEachPoint", "Marks.Transparent"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
    // All three are turned to the opposite of their defaults, so each must now be written, and
    // reading it back has something to restore.
    plain.SetSquared(false);
    plain.SetColorEachPoint(false);
    plain.Marks().SetTransparent(false);
    plain.AddBubble(1, 2, 3);
    plain.AddBubble(4, 5, 6);
    text = test::ObjectTextOf(plain);
    for (const char* present : {"Squared = False", "ColorEachPoint = False", "Marks.Transparent = False"})
        EXPECT_NE(text.find(present), std::string::npos) << present << "\n" << text;

    TMemoryStream m;
    WriteComponentToStream(plain, m);
    // Writing leaves the position at the end of the data, so the stream is rewound before it is
    // read.
    m.SetPosition(0);
    TClassRegistry registry;
    TChartEngineContext context(registry);
    // The unique_ptr takes over the component the reader returns. The cast gives null for a
    // missing component or one of another class, and the next check stops the test before it is
    // used.
    std::unique_ptr<TBubbleSeries> back(dynamic_cast<TBubbleSeries*>(ReadComponentFromStream(m, registry)));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->GetSquared());
    ASSERT_EQ(back->PointCount(), 2);
    EXPECT_EQ(back->RadiusValues().GetValueAt(1), 6);
    EXPECT_EQ(back->YValueAt(1), 5);
}

// ---- Gantt ---------------------------------------------------------------------------------------

TEST(GanttSeries, Defaults) {
    TGanttSeries g(nullptr);
    EXPECT_FALSE(g.YIsMandatory());
    // The start times are the list each task must have, so Y, which holds the row, is optional
    // here.
    EXPECT_EQ(&g.MandatoryList(), &g.StartValues());
    EXPECT_EQ(g.StartValues().GetName(), "Start");
    EXPECT_EQ(g.EndValues().GetName(), "End");
    EXPECT_EQ(g.NextTask().GetName(), "NextTask");
    EXPECT_TRUE(g.StartValues().GetDateTime());
    EXPECT_TRUE(g.EndValues().GetDateTime());
    EXPECT_FALSE(g.NextTask().GetDateTime());
    EXPECT_FALSE(g.GetClickableLine());
    EXPECT_FALSE(g.SearchVisibleRange);
    EXPECT_TRUE(g.GetColorEachPoint());
    EXPECT_EQ(g.Pointer().GetStyle(), psRectangle);
    // Two names for one pen object: a change to the connecting pen is a change to the line pen as
    // well.
    EXPECT_EQ(&g.ConnectingPen(), &g.LinePen());
    EXPECT_EQ(g.EditorClassName(), "TGanttSeriesEditor");
}

// Points added in bulk enter as AddPointXY adds them one by one: a next
// task set before the batch goes to its first task only.
TEST(GanttSeries, PointsAddedInBulkEnterAsOneByOne) {
    TGanttSeries bulk(nullptr), single(nullptr);
    // X and Y alternate, so the batch call passes the first X, the first Y, a step of 2 and a
    // count of 3. It reads starts 1, 2, 3 and rows 0, 1, 2.
    const double xy[] = {1, 0, 2, 1, 3, 2};
    // A pending value is handed to the next point added and then used up. Setting it before the
    // batch shows whether the bulk path uses it once, as separate additions do, or gives it to the
    // whole batch.
    bulk.NextTask().PendingValue = 2;
    bulk.EndValues().PendingValue = 9;
    AppendPointsXY(bulk, &xy[0], &xy[1], 2, 3);
    single.NextTask().PendingValue = 2;
    single.EndValues().PendingValue = 9;
    for (int i = 0; i < 3; ++i) single.AddPointXY(xy[2 * i], xy[2 * i + 1]);
    ASSERT_EQ(bulk.PointCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bulk.NextTask().GetValueAt(i), single.NextTask().GetValueAt(i)) << i;
        EXPECT_EQ(bulk.EndValues().GetValueAt(i), single.EndValues().GetValueAt(i)) << i;
    }
    // The comparison above would also pass if both ways were wrong alike, so the first and last
    // links are checked against fixed values.
    EXPECT_EQ(bulk.NextTask().GetValueAt(0), 2);
    EXPECT_EQ(bulk.NextTask().GetValueAt(2), -1);
}

TEST(GanttSeries, EveryTaskEntersWithoutANextTask) {
    TGanttSeries g(nullptr);
    EXPECT_EQ(g.AddGantt(1, 4, 0, "a"), 0);
    EXPECT_EQ(g.AddGanttColor(2, 6, 1, "b", clRed), 1);
    // The general ways of adding, which know nothing of tasks, must also leave the link at -1. A
    // default of 0 would link every such task to the first one.
    g.AddPointXY(3, 2);
    g.AddValue(9);
    g.AddNullPointXY(5, 3);
    ASSERT_EQ(g.PointCount(), 5);
    for (int i = 0; i < g.PointCount(); ++i) EXPECT_EQ(g.NextTask().GetValueAt(i), -1) << i;
    EXPECT_EQ(g.EndValues().GetValueAt(0), 4);
    EXPECT_EQ(g.EndValues().GetValueAt(1), 6);
    EXPECT_EQ(g.PointColor(1), clRed);
    EXPECT_EQ(g.GetPointLabel(1), "b");
    // The end widens the horizontal range.
    EXPECT_EQ(g.LargestXValue(), 9);
    g.EndValues().SetValueAt(2, 30);
    EXPECT_EQ(g.LargestXValue(), 30);
    // A next task set for one addition stays with that task only, also
    // when the addition is refused.
    g.NextTask().PendingValue = 0;
    EXPECT_EQ(g.AddGantt(40, 41, 0), 5);
    g.AddGantt(50, 51, 0);
    EXPECT_EQ(g.NextTask().GetValueAt(5), 0);
    EXPECT_EQ(g.NextTask().GetValueAt(6), -1);
    // Returning false refuses the addition, and AddGantt reports it with -1. The pending link 3
    // must be dropped along with the refused task, or the task at 70 would pick it up.
    g.OnBeforeAdd = [](TChartSeries&) { return false; };
    g.NextTask().PendingValue = 3;
    EXPECT_EQ(g.AddGantt(60, 61, 0), -1);
    g.OnBeforeAdd = nullptr;
    g.AddGantt(70, 71, 0);
    EXPECT_EQ(g.NextTask().GetValueAt(7), -1);
}

// Task 0: 1..3 on row 10 (x 150..250, y 410); task 1: 5..8 on row 20
// (x 350..500, y 370); bars 4 pixels high each way.
struct GanttDraw : ::testing::Test {
    TBubbleChart chart;
    // Declared after the chart, so it is destroyed first, while the chart it is attached to still
    // exists.
    TGanttSeries g{nullptr};
    void SetUp() override {
        g.SetParentChart(&chart);
        g.AddGantt(1, 3, 10);
        g.AddGantt(5, 8, 20);
        // Red marks the connectors: Connectors() writes the colour of each line, so a line drawn
        // with another pen shows up as "other".
        g.ConnectingPen().SetColor(clRed);
    }
    // Turns every recorded line into text such as "250,410>300,410 z0 red", in drawing order. Just
    // the depth of the starting point is written; the depth test looks at both ends.
    std::vector<std::string> Connectors() {
        std::vector<std::string> out;
        for (const test::TEntityLine& l : chart.Shapes().Lines)
            out.push_back(std::to_string(l.X0) + "," + std::to_string(l.Y0) + ">" + std::to_string(l.X1) + "," +
                          std::to_string(l.Y1) + " z" + std::to_string(l.Z0) + (l.Color == clRed ? " red" : " other"));
        return out;
    }
};

TEST_F(GanttDraw, BarsRunFromStartToEndOnTheirRows) {
    DrawAll(g);
    // The right and bottom edges are one past the last pixel: task 0 ends at x = 250 and gives
    // 251, and its row 410 with 4 pixels each way gives 406 to 410 + 4 + 1 = 415.
    EXPECT_EQ(chart.Shapes().Shapes, (std::vector<std::string>{"rect 150 406 251 415", "rect 350 366 501 375"}));
    EXPECT_TRUE(Connectors().empty());
    // An odd length loses its last pixel to the halving.
    chart.Shapes().Shapes.clear();
    // The length is now 101 pixels. Half of it, in whole pixels, is 50, so the bar is drawn as 150
    // plus twice 50 and ends at 250 as before.
    g.EndValues().SetValueAt(0, 3.02);  // x1 = 251
    DrawAll(g);
    EXPECT_EQ(chart.Shapes().Shapes[0], "rect 150 406 251 415");
    // A hidden pointer draws neither bars nor connectors.
    chart.Shapes().Shapes.clear();
    // A valid link is set first, so the missing connector can be put down to the hidden pointer
    // and not to a missing next task.
    g.NextTask().SetValueAt(0, 1);
    g.Pointer().SetVisible(false);
    DrawAll(g);
    EXPECT_TRUE(chart.Shapes().Shapes.empty());
    EXPECT_TRUE(Connectors().empty());
}

TEST_F(GanttDraw, AConnectorLeadsOnlyToAnExistingTask) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Three segments: from the end of task 0 to halfway between the bars, (250 + 350) / 2 = 300,
    // then up to the other row, then on to the start of task 1.
    const std::vector<std::string> toTask1{"250,410>300,410 z0 red", "300,410>300,370 z0 red",
                                           "300,370>350,370 z0 red"};
    // The link is stored as a double and rounded to an index, so 0.6 and 1.4 both lead to task 1.
    // NaN, the infinities and numbers outside the int range must be ruled out before the
    // conversion, since converting them to int is undefined in C++.
    const struct {
        double Next;
        std::vector<std::string> Lines;
    } cases[] = {
        {1, toTask1}, {0.6, toTask1}, {1.4, toTask1}, {-1, {}},    {2, {}},  // one past the last task
        {1.5, {}},  // halves go to the even neighbour: 2
        {nan, {}},    {inf, {}},      {-inf, {}},     {1e300, {}}, {-2147483649.0, {}},
    };
    for (const auto& c : cases) {
        // The fixture's chart serves all the cases, so the lines of the case before are dropped
        // first.
        chart.Shapes().ClearRecords();
        g.NextTask().SetValueAt(0, c.Next);
        DrawAll(g);
        EXPECT_EQ(Connectors(), c.Lines) << c.Next;
    }
    // A task leading to an earlier one goes back to its start.
    chart.Shapes().ClearRecords();
    g.NextTask().SetValueAt(0, -1);
    g.NextTask().SetValueAt(1, 0);
    DrawAll(g);
    // The halfway point is taken the same way when the target lies to the left: from the end at
    // 500 to the start at 150 gives (500 + 150) / 2 = 325.
    EXPECT_EQ(Connectors(),
              (std::vector<std::string>{"500,370>325,370 z0 red", "325,370>325,410 z0 red", "325,410>150,410 z0 red"}));
    // A hidden connecting pen draws none.
    chart.Shapes().ClearRecords();
    g.ConnectingPen().SetVisible(false);
    DrawAll(g);
    EXPECT_TRUE(Connectors().empty());
}

TEST_F(GanttDraw, ConnectorsRunAtTheSeriesMiddleDepth) {
    // The depth settings come before ComputeDepthRange, which works from them. The check that the
    // middle is above 0 keeps the comparison below from passing on a flat chart, where every depth
    // would be 0.
    chart.View3D = true;
    chart.SlotDepth = 20;
    g.ComputeDepthRange();
    ASSERT_GT(g.DepthMiddle(), 0);
    g.NextTask().SetValueAt(0, 1);
    DrawAll(g);
    int red = 0;
    for (const test::TEntityLine& l : chart.Shapes().Lines)
        if (l.Color == clRed) {
            ++red;
            EXPECT_EQ(l.Z0, g.DepthMiddle());
            EXPECT_EQ(l.Z1, g.DepthMiddle());
        }
    // One connector is three segments. Without this count the loop would also pass if no red line
    // had been drawn at all.
    EXPECT_EQ(red, 3);
}

TEST_F(GanttDraw, AHitLiesOnTheBarBetweenStartAndEnd) {
    // Along the bar both ends count as hits, x = 150 and x = 250. Across it the limits do not:
    // with 4 pixels each way around 410, the rows 407 to 413 hit, while 406 and 414 miss.
    const struct {
        int X, Y;
        bool Hit;
    } cases[] = {
        {150, 410, true},  {250, 410, true},  {200, 413, true},  {200, 407, true},
        {149, 410, false}, {251, 410, false}, {200, 414, false}, {200, 406, false},
    };
    for (const auto& c : cases) EXPECT_EQ(g.PointerHit(0, c.X, c.Y, 150, 410), c.Hit) << c.X << "," << c.Y;
    g.FirstVisibleIndex = 0;
    g.LastVisibleIndex = 1;
    EXPECT_EQ(g.PointIndexAt(450, 372), 1);
    // On task 0's row but past its end at 250, and 40 pixels below task 1's row, so no bar is
    // found.
    EXPECT_EQ(g.PointIndexAt(300, 410), -1);
}

TEST_F(GanttDraw, TheMarkMovesRightByHalfTheBarAndDownByHalfItsHeight) {
    TSeriesMarkPosition p;
    // Task 0 is 100 pixels long, so the mark and the arrow's end move right by 50: 140 to 190 and
    // 150 to 200. The height that counts is the mark's own 14, not the bar's, so both move down by
    // 7: 380 to 387 and 400 to 407. The arrow's start stays put.
    p.ArrowStart = {150, 410};
    p.ArrowEnd = {150, 400};
    p.TopLeft = {140, 380};
    p.Width = 20;
    p.Height = 14;
    g.DrawPointMark(0, "a", p);
    const TSeriesMarkPosition* stored = g.Marks().Positions().GetPosition(0);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->TopLeft.X, 190);
    EXPECT_EQ(stored->TopLeft.Y, 387);
    EXPECT_EQ(stored->ArrowEnd.X, 200);
    EXPECT_EQ(stored->ArrowEnd.Y, 407);
    EXPECT_EQ(stored->ArrowStart.X, 150);
    EXPECT_EQ(stored->ArrowStart.Y, 410);
}

TEST(GanttSeries, RandomSamplesAreChainedTasksOnTenRows) {
    const char* names[] = {"Design",  "Prototyping", "Development", "Sales",       "Marketing",
                           "Testing", "Manufac.",    "Debugging",   "New Version", "Banking"};
    for (int count : {1, 5, 40}) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            TGanttSeries g(nullptr);
            TChartRandom random(seed), replay(seed);
            // Read before the samples are made. Should midnight pass in between, the starts are
            // still not earlier than this day.
            const double today = std::floor(Now());
            g.AddRandomSamples(random, count, false);
            // The first draw sets the number of tasks, so the replay needs no more than this one
            // call. Counts of 1 and 5 are kept as they are, since the drawn limit is at least 10;
            // a count of 40 is cut to the drawn limit plus one.
            const int expected = std::min(count - 1, 10 + replay.Next(20)) + 1;
            ASSERT_EQ(g.PointCount(), expected) << count;
            std::vector<int> rows;
            for (int i = 0; i < g.PointCount(); ++i) {
                const double start = g.StartValues().GetValueAt(i), end = g.EndValues().GetValueAt(i);
                const int row = static_cast<int>(g.YValueAt(i));
                // The row doubles as the index of the name, so a label has to stay with its row
                // when tasks are reordered by start.
                EXPECT_EQ(g.GetPointLabel(i), names[row]);
                EXPECT_GE(end - start, 9);
                EXPECT_LE(end - start, 24);
                EXPECT_GE(start, today);
                // Links name a task or none (a later task starting earlier
                // moves the ones after it, so the link may name another).
                EXPECT_TRUE(g.NextTaskIndex(i) >= -1 && g.NextTaskIndex(i) < g.PointCount());
                rows.push_back(row);
            }
            // Rows 0..9 in turn.
            std::vector<int> want;
            // Rows were given out in turn but the tasks are stored by start time, so their order
            // is lost. Both lists are sorted to compare how often each row occurs: 13 tasks would
            // use rows 0, 1 and 2 twice and the others once.
            for (int k = 0; k < expected; ++k) want.push_back(k % 10);
            std::sort(rows.begin(), rows.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(rows, want);
        }
    }
}

TEST(GanttSeries, AssignStreamAndCopying) {
    TGanttSeries a(nullptr), b(nullptr);
    a.ConnectingPen().SetColor(clBlue);
    a.ConnectingPen().SetWidth(3);
    b.Assign(a);
    EXPECT_EQ(b.ConnectingPen().GetColor(), clBlue);
    EXPECT_EQ(b.ConnectingPen().GetWidth(), 3);
    TBubbleSeries bubble(nullptr);
    EXPECT_TRUE(a.CanCopyFrom(b));
    EXPECT_FALSE(a.CanCopyFrom(bubble));

    TGanttSeries g(nullptr);
    g.SetName("Tasks");
    std::string text = test::ObjectTextOf(g);
    EXPECT_EQ(text.find("ColorEachPoint"), std::string::npos) << text;
    g.ConnectingPen().SetColor(clRed);
    g.AddGantt(1, 4, 0, "a");
    g.AddGantt(5, 7, 1, "b");
    g.NextTask().SetValueAt(0, 1);
    text = test::ObjectTextOf(g);
    // The pen is streamed under its Gantt name, although the same object is also reachable as the
    // line pen.
    EXPECT_NE(text.find("ConnectingPen.Color = clRed"), std::string::npos) << text;

    TMemoryStream m;
    WriteComponentToStream(g, m);
    m.SetPosition(0);
    TClassRegistry registry;
    TChartEngineContext context(registry);
    std::unique_ptr<TGanttSeries> back(dynamic_cast<TGanttSeries*>(ReadComponentFromStream(m, registry)));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->PointCount(), 2);
    EXPECT_EQ(back->EndValues().GetValueAt(1), 7);
    EXPECT_EQ(back->NextTask().GetValueAt(0), 1);
    // The missing link is stored as -1 and has to come back as such; read as 0 it would tie the
    // last task to the first.
    EXPECT_EQ(back->NextTask().GetValueAt(1), -1);
    EXPECT_EQ(back->GetPointLabel(1), "b");
    EXPECT_EQ(back->ConnectingPen().GetColor(), clRed);
}

// ---- gallery and registration ----------------------------------------------------------------------

// Each sub-type applied to a series with samples on a chart changes what
// the series streams (but "Normal", and those the type has already), and
// the chart draws it.
template <class S>
void EverySubTypeApplies(const std::set<std::string>& unchanged) {
    std::vector<std::string> names;
    // The order in which the names are reported gives the index that ApplyGallerySubType takes, so
    // position i in this list and sub-type i must stay in step.
    S(nullptr).AddGallerySubTypes([&](const std::string& n) { names.push_back(n); });
    ASSERT_GT(names.size(), 1u);
    test::EnsureGuiSession();
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        const std::string& name = names[static_cast<size_t>(i)];
        test::TEngineTestChart chart;
        S& s = test::NewSeries<S>(chart, &chart);
        s.SetName("S");
        TChartRandom random(5);
        s.FillSampleValues(random);
        // Taken after the sample points are in, because they are part of the streamed text. The
        // only step between the two texts is then the sub-type.
        const std::string before = test::ObjectTextOf(s);
        s.ApplyGallerySubType(i);
        const std::string after = test::ObjectTextOf(s);
        if (i == 0 || unchanged.count(name)) EXPECT_EQ(before, after) << name;
        else EXPECT_NE(before, after) << name;
        EXPECT_NO_THROW(chart.DrawRecorded()) << name;
        // Every entity begun while drawing must also have been ended, otherwise the recorder still
        // counts it as open.
        EXPECT_EQ(chart.Recorder().OpenEntities(), 0) << name;
    }
}

TEST(BubbleGanttGallery, EverySubTypeApplies) {
    // Both colour each point already.
    EverySubTypeApplies<TBubbleSeries>({"Colors"});
    EverySubTypeApplies<TGanttSeries>({"Colors"});
}

TEST(BubbleGanttGallery, Thumbnails) {
    TBubbleChart chart;
    TBubbleSeries b(nullptr);
    b.SetParentChart(&chart);
    b.SetupAsGalleryThumbnail(true, 0);
    ASSERT_NE(b.Pointer().Brush().GetGradient(), nullptr);
    EXPECT_TRUE(b.Pointer().Brush().GetGradient()->GetVisible());

    TGanttSeries g(nullptr);
    g.SetParentChart(&chart);
    g.SetupAsGalleryThumbnail(false, 1);
    EXPECT_FALSE(g.GetColorEachPoint());
    EXPECT_EQ(g.Pointer().GetVertSize(), 3);
    EXPECT_TRUE(g.Pointer().Brush().GetGradient()->GetVisible());
    // The same series is set up again, so the flag has to be switched back on and not merely left
    // at its default.
    g.SetupAsGalleryThumbnail(true, 1);
    EXPECT_TRUE(g.GetColorEachPoint());
}

TEST(BubbleGanttGallery, OfferedOnceOnTheStandardPage) {
    TClassRegistry registry;
    TChartEngineContext context(registry);
    // Registering a second time must not add a second entry, so the count below stays at 2.
    for (int k = 0; k < 2; ++k) {
        RegisterBubbleSeriesType(context);
        RegisterGanttSeriesType(context);
    }
    const TPlotSeriesTypes& types = context.SeriesTypes();
    ASSERT_EQ(types.Count(), 2);
    const TPlotSeriesType* bubble = types.Find(&TBubbleSeries::StaticClassInfo());
    const TPlotSeriesType* gantt = types.Find(&TGanttSeries::StaticClassInfo());
    ASSERT_NE(bubble, nullptr);
    ASSERT_NE(gantt, nullptr);
    EXPECT_EQ(bubble->Description.Key, "Bubble");
    EXPECT_EQ(gantt->Description.Key, "Gantt");
    for (const TPlotSeriesType* t : {bubble, gantt}) {
        EXPECT_EQ(t->PageTitle.Key, "Standard");
        EXPECT_EQ(t->PreviewSeriesCount, 1);
        EXPECT_EQ(t->FunctionClassRef, nullptr);
    }
    // Registration also makes each class known by name to the registry under the context, which
    // reading a series from a stream relies on.
    EXPECT_NE(registry.GetClass("TBubbleSeries"), nullptr);
    EXPECT_NE(registry.GetClass("TGanttSeries"), nullptr);
}

}  // namespace
}  // namespace qmx
