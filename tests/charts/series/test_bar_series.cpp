// The bar series: how the bars of one kind share the categories (counts,
// width, places along both axes, stacks, extents, depth), the shapes they
// draw, their marks, the hit test, samples, the gallery, chart files, and
// a real chart's pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "application_chart_types.h"
#include "charts/canvas/effects.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/engine_test_chart.h"
#include "charts/engine/figure_canvas.h"
#include "charts/engine/scaled_axis.h"
#include "charts/engine/series.h"
#include "charts/engine/series_test_chart.h"
#include "charts/engine/series_types.h"
#include "charts/series/bar_series.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "test_util/gui_test_env.h"
#include "test_util/object_text.h"

namespace qmx {
namespace {

// Series on a chart whose plot is (0, 0)-(600, 400): the bottom axis runs
// 0..10 over 0..600 pixels (value v at 60 v), the left axis 0..10 over
// 400..0 (value v at 400 - 40 v). The chart owns nothing: the series are
// the fixture's.
template <class S = TBarSeries>
struct BarChart {
    // Builds the chart on a canvas that records drawing calls, sets the plot and the depth of a
    // slot, then attaches the series in index order, which is the order their places along the
    // axis follow.
    explicit BarChart(int seriesCount, bool is3D = false) {
        view.SetOrthogonal(true);
        chart = std::make_unique<test::TSeriesTestChart>(std::make_unique<test::TFigureCanvas>(is3D, &view));
        chart->Plot = Rect(0, 0, 600, 400);
        chart->View3D = is3D;
        chart->SlotDepth = 20;
        for (int i = 0; i < seriesCount; ++i) {
            series.push_back(std::make_unique<S>(nullptr));
            series.back()->SetParentChart(chart.get());
        }
        Scale(0, 10, 0, 10);
    }
    ~BarChart() {
        // The series leave while the chart is still alive. Members are then destroyed in reverse
        // order: the series, the chart with its canvas, and last the view that the canvas was
        // given the address of.
        for (auto& s : series) s->SetParentChart(nullptr);
    }
    // Changes the value ranges and keeps the pixel lengths at 600 and 400, so the pixels per value
    // follow from the range: -1 to 3 across gives 150 pixels for one category.
    void Scale(double xMin, double xMax, double yMin, double yMax) {
        test::ScaleAxis(chart->Bottom, xMin, xMax, 0, 600);
        test::ScaleAxis(chart->Left, yMin, yMax, 0, 400);
    }
    // What a drawing pass does before the points: counts, depth, width.
    void Layout() {
        // Each step runs over all series before the next one starts, because what one series gets
        // depends on its neighbours: the width needs the counts of the whole kind, and the depth
        // range needs the slot assigned before it.
        for (auto& s : series) s->BeforeChartDraw();
        // Starts the numbering of the depth slots afresh, so a second Layout in the same test does
        // not go on from the slots of the first.
        chart->LastDepthSlot = -1;
        for (auto& s : series) s->AssignZOrder();
        for (auto& s : series) s->ComputeDepthRange();
        for (auto& s : series) s->CalcBarWidth();
    }
    S& operator[](size_t i) { return *series[i]; }
    // The cast holds because the constructor installs this very canvas type.
    test::TFigureCanvas& Canvas() { return static_cast<test::TFigureCanvas&>(chart->Canvas()); }

    // Has to stay declared before chart, whose canvas holds its address, so that it is destroyed
    // after it.
    TView3DOptions view;
    std::unique_ptr<test::TSeriesTestChart> chart;
    std::vector<std::unique_ptr<S>> series;
};

std::vector<double> Vec(const TChartValueList& l) { return {l.Values().begin(), l.Values().end()}; }

// Points get the categories 0, 1, 2 and so on in the order given. For horizontal bars the values
// go to the X list and the categories run along the vertical axis.
void Fill(TChartSeries& s, std::initializer_list<double> values) {
    for (double v : values) s.AddValue(v);
}

// ---- counts and width ----------------------------------------------------------------------
TEST(BarLayout, CountsAndWidthFollowTheSeriesThePointsAndTheAxisLength) {
    struct Case {
        const char* Name;
        int Series, Points;
        bool SideMargins;
        int Percent;
        bool AutoBarSize;
        // 0 leaves the width to be calculated; another value is used as it stands, even if it is
        // odd.
        int CustomWidth;
        // The results expected for every series of the row. With side margins the margin is the
        // width times the number of bars, 12 x 3 = 36; without them it is half of that, 14 x 3 div
        // 2 = 21.
        int MaxBarPoints, NumBars, Width, Margin;
    };
    // The side margins add one slot to the points: 10 points make 11 slots. The axis length is
    // divided by the slots, reduced to the percentage, and then shared by the bars standing side
    // by side.
    const Case cases[] = {
        // 600 div 11 = 54, Round(0.7 x 54) div 3 = 38 div 3 = 12.
        {"three side by side", 3, 10, true, 70, false, 0, 11, 3, 12, 36},
        // 600 div 10 = 60, 42 div 3 = 14, margin 14 x 3 div 2.
        {"no side margins", 3, 10, false, 70, false, 0, 10, 3, 14, 21},
        // 600 div 31 = 19, Round(13.3) = 13, made even.
        {"odd width made even", 1, 30, true, 70, false, 0, 31, 1, 14, 14},
        // Round(600 / (10 + 2)) = 50, Round(0.7 x 50) = 35 -> 36.
        {"auto bar size", 1, 4, true, 70, true, 0, 5, 1, 36, 36},
        // Round(600 / 12) = 50, Round(0.77 x 50) = Round(38.5) = 38 (half to even).
        {"auto bar size, half to even", 1, 4, true, 77, true, 0, 5, 1, 38, 38},
        {"fixed width kept as it is", 2, 5, true, 70, false, 7, 6, 2, 7, 14},
        {"no points", 2, 0, true, 70, false, 0, 0, 2, 0, 0},
        {"full width", 1, 9, true, 100, false, 0, 10, 1, 60, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        BarChart<> b(c.Series);
        for (auto& s : b.series) {
            for (int i = 0; i < c.Points; ++i) s->AddPointXY(i, i + 1);
            s->SetBarWidthPercent(c.Percent);
            s->SetAutoBarSize(c.AutoBarSize);
            s->SetCustomBarWidth(c.CustomWidth);
        }
        // Set on the first series alone, since the setting spreads to the others of its class.
        b[0].SetSideMargins(c.SideMargins);
        b.Layout();
        for (size_t k = 0; k < b.series.size(); ++k) {
            EXPECT_EQ(b[k].MaxBarPoints(), c.MaxBarPoints);
            EXPECT_EQ(b[k].NumBars(), c.NumBars);
            // Counted from 1 in the order the series were attached.
            EXPECT_EQ(b[k].BarOrder(), static_cast<int>(k) + 1);
            EXPECT_EQ(b[k].BarWidth(), c.Width);
            EXPECT_EQ(b[k].BarMargin(), c.Margin);
        }
    }
}

TEST(BarLayout, PointsPerPageAndOtherSeriesTakePartInTheSlotCount) {
    BarChart<> b(1);
    Fill(b[0], {1, 2, 3});
    TLineSeries line(nullptr);
    line.SetParentChart(b.chart.get());
    Fill(line, {1, 2, 3, 4, 5, 6, 7});
    b.Layout();
    // The line's 7 points widen the slots; the bar series comes after it
    // and, having fewer points, adds no side margin.
    EXPECT_EQ(b[0].MaxBarPoints(), 7);
    // A page limit of 4 points caps the slots, although the line still holds 7 points.
    b.chart->PerPage = 4;
    b.Layout();
    EXPECT_EQ(b[0].MaxBarPoints(), 4);
    // The line is destroyed before the fixture at the end of the test, so it has to leave the
    // chart first.
    line.SetParentChart(nullptr);
}

// ---- places along the category axis --------------------------------------------------------
TEST(BarPositions, SideBySideBarsStandAroundTheCategoryAndOffsetsMoveThem) {
    BarChart<> b(3);
    for (auto& s : b.series)
        for (int i = 0; i < 10; ++i) s->AddPointXY(i, 1);
    b.Layout();
    // The pixel positions below are all worked out with this width, so nothing after it would make
    // sense if it were different.
    ASSERT_EQ(b[0].BarWidth(), 12);
    // Category 4 lies at pixel 240: bar k of 3 at 240 + (k - 1.5 - 1) x 12.
    EXPECT_EQ(b[0].CategoryPosition(4), 240 - 18);
    EXPECT_EQ(b[1].CategoryPosition(4), 240 - 6);
    EXPECT_EQ(b[2].CategoryPosition(4), 240 + 6);
    int x = 0, y = 0;
    b[1].ScreenPosOfPoint(4, x, y);
    EXPECT_EQ(x, 240);  // lines and marks aim at the middle of the bar
    // The offset is a percentage of the bar's width: 50 % of 12 moves it 6 pixels on, -25 % moves
    // it 3 back. It takes effect without a new layout.
    b[1].SetOffsetPercent(50);
    EXPECT_EQ(b[1].CategoryPosition(4), 240 - 6 + 6);
    b[1].SetOffsetPercent(-25);
    EXPECT_EQ(b[1].CategoryPosition(4), 240 - 6 - 3);
    b[0].SetMultiBar(mbNone);
    // The number of bars per category has changed from three to one, so the width has to be worked
    // out anew; the single bar is then centred on its category.
    b.Layout();
    EXPECT_EQ(b[0].NumBars(), 1);
    EXPECT_EQ(b[0].CategoryPosition(4), 240 - b[0].BarWidth() / 2);
}

TEST(BarPositions, SideAllSeriesFollowOneAnotherAlongTheAxis) {
    BarChart<> b(2);
    Fill(b[0], {1, 2, 3, 4, 5});
    Fill(b[1], {1, 2, 3, 4});
    // Set on one series, but the assertion that follows relies on it having reached the other.
    b[0].SetMultiBar(mbSideAll);
    ASSERT_EQ(b[1].GetMultiBar(), mbSideAll);
    b.Layout();
    // The first series takes the categories 0 to 4, so the second begins at 5 and its four points
    // end at 8, which is also the X extent it has to report.
    EXPECT_EQ(b[1].PreviousPointCount(), 5);
    const int half = b[1].BarWidth() / 2;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b[1].CategoryPosition(i), 60 * (5 + i) - half) << i;
    EXPECT_EQ(b[1].LargestXValue(), 8);
    EXPECT_EQ(b[0].LargestXValue(), 4);
    // The side-all margin is one bar, not one per series.
    EXPECT_EQ(b[1].BarMargin(), b[1].BarWidth());
    EXPECT_FALSE(b[1].SharesZOrder());
}

// ---- stacks --------------------------------------------------------------------------------
TEST(BarStacks, StackedBarsStartWhereTheSameSignSumEnds) {
    BarChart<> b(3);
    // Room for both signs: the value 0 now lies 80 pixels above the bottom, at 320.
    b.Scale(-1, 10, -2, 8);  // value v at 400 - 40 (v + 2)
    Fill(b[0], {3});
    Fill(b[1], {-2});
    Fill(b[2], {4});
    b[0].SetMultiBar(mbStacked);
    b.Layout();
    auto px = [](double v) { return 400 - static_cast<int>(40 * (v + 2)); };
    struct Span {
        double From, To;
    };
    // The third series starts at 3, on top of the first, and not at 1: the -2 between them has the
    // other sign and grows downwards from 0 in a pile of its own.
    const Span spans[] = {{0, 3}, {0, -2}, {3, 7}};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Stacked series share one column, so they count as a single bar per category.
        EXPECT_EQ(b[k].NumBars(), 1);
        EXPECT_EQ(b[k].OriginPosition(0), px(spans[k].From));
        EXPECT_EQ(b[k].ValueEndPosition(0), px(spans[k].To));
    }
    // With true the series' own value is included, which gives the far end of its bar: 3 + 4 = 7.
    // With false it would be the start.
    EXPECT_EQ(b[2].StackOriginValue(0, true), 7);
    EXPECT_EQ(b[1].StackOriginValue(0, true), -2);
    // The value axis takes -2 .. 7 from the three series.
    double lo = 0, hi = 0;
    // Gathers the extents the way an axis would, as the union over the series. No single one
    // reports both ends of the stack.
    for (auto& s : b.series) {
        lo = std::min(lo, s->SmallestYValue());
        hi = std::max(hi, s->LargestYValue());
    }
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 7);
    // Drawing order at the point: the negative one first, then the others.
    EXPECT_EQ(b[0].StackedSeriesOrder(0, 3, 0), (std::vector<int>{1, 0, 2}));
}

TEST(BarStacks, StackGroupsStandInColumnsOfTheirOwn) {
    BarChart<> b(3);
    for (auto& s : b.series) Fill(*s, {2, 2});
    b[0].SetMultiBar(mbStacked);
    // The group is a setting of the single series, unlike MultiBar: the first and third stay
    // together in one group while the second gets its own.
    b[1].SetStackGroup(1);
    b.Layout();
    EXPECT_EQ(b[0].NumBars(), 2);
    EXPECT_EQ(b[0].BarOrder(), 1);
    EXPECT_EQ(b[1].BarOrder(), 2);
    EXPECT_EQ(b[2].BarOrder(), 1);
    // The third stacks on the first only.
    EXPECT_EQ(b[2].StackOriginValue(1, false), 2);
    EXPECT_EQ(b[1].StackOriginValue(1, false), 0);
    EXPECT_EQ(b[2].CategoryPosition(1), b[0].CategoryPosition(1));
    // The second group's column follows the first directly, one bar width further along, while
    // both series of the first group stand at the same place.
    EXPECT_EQ(b[1].CategoryPosition(1), b[0].CategoryPosition(1) + b[0].BarWidth());
}

TEST(BarStacks, StackedToHundredShareTheColumnByTheirPart) {
    BarChart<> b(2);
    // The axis is set to percent, because that is what the bars of this stack are measured in.
    b.Scale(0, 10, 0, 100);  // percent p at 400 - 4 p
    Fill(b[0], {1, 0});
    Fill(b[1], {3, 0});
    b[0].SetMultiBar(mbStacked100);
    b.Layout();
    EXPECT_EQ(b[0].OriginPosition(0), 400);
    // The first value is 1 out of 1 + 3, a quarter of the 400 pixels. The second fills the
    // remaining 75 % and reaches the top.
    EXPECT_EQ(b[0].ValueEndPosition(0), 400 - 100);  // 25 %
    EXPECT_EQ(b[1].OriginPosition(0), 400 - 100);
    EXPECT_EQ(b[1].ValueEndPosition(0), 0);  // 100 %
    // The extents are percentages as well: 0 to 100, even though the largest value added is 3.
    EXPECT_EQ(b[0].LargestYValue(), 100);
    EXPECT_EQ(b[0].SmallestYValue(), 0);
    // A stack whose total is 0 draws both ends at the screen coordinate 0.
    EXPECT_EQ(b[1].OriginPosition(1), 0);
    EXPECT_EQ(b[1].ValueEndPosition(1), 0);
}

TEST(BarStacks, ASelfStackedSeriesPilesItsPointsAtItsOwnCategory) {
    BarChart<> b(3);
    // Four units over 600 pixels put category v at 150 (v + 1). The third series stands at
    // category 2, its own place among the series, hence the 150 x (2 + 1) below.
    b.Scale(-1, 3, 0, 10);
    Fill(b[0], {1});
    Fill(b[1], {1});
    Fill(b[2], {2, 3, 5});
    b[2].SetMultiBar(mbSelfStack);
    ASSERT_EQ(b[0].GetMultiBar(), mbSelfStack);
    // All points of the pile share one category, so the visible ones can't be found by searching
    // the X values. With the search off, the range further down covers every point, 0 to 2.
    EXPECT_FALSE(b[2].SearchVisibleRange);
    b.Layout();
    // Running sums of 2, 3 and 5: each point starts where the one before it ended, and the last
    // end, 10, is the largest Y value.
    const double spans[][2] = {{0, 2}, {2, 5}, {5, 10}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b[2].OriginPosition(i), 400 - 40 * static_cast<int>(spans[i][0])) << i;
        EXPECT_EQ(b[2].ValueEndPosition(i), 400 - 40 * static_cast<int>(spans[i][1])) << i;
        EXPECT_EQ(b[2].CategoryPosition(i), 150 * (2 + 1) - b[2].BarWidth() / 2) << i;
    }
    EXPECT_EQ(b[2].LargestYValue(), 10);
    EXPECT_EQ(b[2].SmallestXValue(), 2);
    EXPECT_EQ(b[2].LargestXValue(), 2);
    b[2].CalcVisiblePointRange();
    EXPECT_EQ(b[2].FirstVisibleIndex, 0);
    EXPECT_EQ(b[2].LastVisibleIndex, 2);
    // Leaving the self stack turns the search back on, also for the other series of the kind.
    b[0].SetMultiBar(mbSide);
    EXPECT_TRUE(b[2].SearchVisibleRange);
    // Falling below the origin: the lowest end of the pile, -2 - 3.
    b[2].SetMultiBar(mbSelfStack);
    b[2].ClearPoints();
    // The sum runs on across signs here: -2, then -5, then -1. The lowest end is -5, and since no
    // end rises above the origin, the largest Y value is 0 and not 4.
    Fill(b[2], {-2, -3, 4});
    EXPECT_EQ(b[2].SmallestYValue(), -5);
    EXPECT_EQ(b[2].LargestYValue(), 0);
}

// Self-stacked series stand one per category: the slots are counted over
// the series (and the side margin), so a lone series' bar and its margins
// fit on the axis instead of taking it whole.
TEST(BarStacks, SelfStackedSeriesShareTheAxisOneSlotEach) {
    struct Case {
        int Series;
        bool SideMargins;
        int MaxBarPoints, Width;
    };
    // 600 div 2 = 300, Round(0.7 x 300) = 210; 600 div 4 = 150 -> 105 -> 106;
    // 600 div 3 = 200 -> 140.
    for (const Case c : {Case{1, true, 2, 210}, Case{3, true, 4, 106}, Case{3, false, 3, 140}}) {
        SCOPED_TRACE(c.Series);
        BarChart<> b(c.Series);
        for (auto& s : b.series) Fill(*s, {2, 3, 5});
        b[0].SetMultiBar(mbSelfStack);
        // Without side margins the slot count is simply the number of series; with them it is one
        // more.
        b[0].SetSideMargins(c.SideMargins);
        b.Layout();
        EXPECT_EQ(b[0].NumBars(), 1);
        EXPECT_EQ(b[0].MaxBarPoints(), c.MaxBarPoints);
        EXPECT_EQ(b[0].BarWidth(), c.Width);
        // The bar and the room on both sides stay within the axis.
        EXPECT_LT(b[0].BarWidth() + 2 * b[0].BarMargin(), 600 + b[0].BarWidth());
    }
}

TEST(BarStacks, PlainBarsStartAtTheOriginOrTheAxisEnd) {
    BarChart<> b(1);
    b.Scale(0, 10, -5, 5);  // value v at 200 - 40 v
    Fill(b[0], {3, -2});
    b.Layout();
    // The origin is 0 at first, in the middle of this axis at pixel 200.
    EXPECT_EQ(b[0].OriginPosition(0), 200);
    b[0].SetYOrigin(1);
    EXPECT_EQ(b[0].OriginPosition(1), 160);
    b[0].SetUseYOrigin(false);
    EXPECT_EQ(b[0].OriginPosition(1), 400);  // the bottom of the vertical axis
    // With the origin switched off the extent comes from the values alone, so -2 is the smallest.
    EXPECT_EQ(b[0].SmallestYValue(), -2);
    b[0].SetUseYOrigin(true);
    // An origin below all values widens the extent, since the bars are drawn from there and the
    // axis has to reach it.
    b[0].SetYOrigin(-4);
    EXPECT_EQ(b[0].SmallestYValue(), -4);  // the extent reaches the origin
}

// ---- depth -----------------------------------------------------------------------------------
TEST(BarDepth, SeriesOfOneKindShareASlotAndDepthPercentNarrowsIt) {
    BarChart<> b(2, true);
    Fill(b[0], {1});
    Fill(b[1], {2});
    b.Layout();
    // Side by side series have their places next to each other, so they need no depth of their own
    // and use the same slot.
    EXPECT_EQ(b[0].EffectiveZOrder(), b[1].EffectiveZOrder());
    EXPECT_EQ(b[1].DepthStart(), 0);
    EXPECT_EQ(b[1].DepthEnd(), 20);
    // Half of the 20 units of the slot, kept in its middle: 5 to 15. The slot itself is unchanged,
    // so recalculating the depth range is enough.
    b[1].SetDepthPercent(50);
    b[1].ComputeDepthRange();
    EXPECT_EQ(b[1].DepthStart(), 5);
    EXPECT_EQ(b[1].DepthEnd(), 15);
    // 0 does not make the bar flat; it stands for the whole depth of the slot.
    b[1].SetDepthPercent(0);
    b[1].ComputeDepthRange();
    EXPECT_EQ(b[1].DepthStart(), 0);
    EXPECT_EQ(b[1].DepthEnd(), 20);
    // Without MultiBar each series takes its own slot.
    b[0].SetMultiBar(mbNone);
    // The whole layout has to run again here, because the slots are handed out anew.
    b.Layout();
    EXPECT_NE(b[0].EffectiveZOrder(), b[1].EffectiveZOrder());
}

// ---- kind-wide settings ------------------------------------------------------------------------
TEST(BarKind, MultiBarAndSideMarginsReachTheSeriesOfTheSetterClassOnly) {
    test::TSeriesTestChart chart;
    TBarSeries a(nullptr), c(nullptr);
    THorizBarSeries h(nullptr);
    a.SetParentChart(&chart);
    h.SetParentChart(&chart);
    // Reaches the series of exactly this class. The horizontal series on the same chart keeps its
    // own setting, as the checks further down show.
    a.SetMultiBar(mbStacked);
    a.SetSideMargins(false);
    // A series joining the chart takes them from the first of its class.
    c.SetParentChart(&chart);
    EXPECT_EQ(c.GetMultiBar(), mbStacked);
    EXPECT_FALSE(c.GetSideMargins());
    EXPECT_EQ(h.GetMultiBar(), mbSide);
    EXPECT_TRUE(h.GetSideMargins());
    // Works from any member of the class: set on the series that joined last, it arrives at the
    // first.
    c.SetMultiBar(mbStacked100);
    EXPECT_EQ(a.GetMultiBar(), mbStacked100);
    EXPECT_EQ(h.GetMultiBar(), mbSide);
    // Detached while the chart and the series all still exist.
    for (TChartSeries* s :
         {static_cast<TChartSeries*>(&a), static_cast<TChartSeries*>(&c), static_cast<TChartSeries*>(&h)})
        s->SetParentChart(nullptr);
}

// ---- shapes ----------------------------------------------------------------------------------
TEST(BarShapes, EachStyleDrawsItsFigureBetweenTheBarEnds) {
    struct Case {
        TBarStyle Style;
        bool Is3D;
        const char* Call;
    };
    // One bar of value 5 at category 5: width 60 (100 % of 600 div 10),
    // left 270, right 331 (width + 1), value end 200, origin 400.
    const Case cases[] = {
        {bsRectangle, false, "Rectangle 270 200 331 400"},
        {bsRectGradient, false, "Rectangle 270 200 331 400"},
        {bsPyramid, false, "Polygon 270,400 300,200 331,400"},
        {bsInvPyramid, false, "Polygon 270,200 300,400 331,200"},
        {bsCone, false, "Polygon 270,400 300,200 331,400"},
        {bsEllipse, false, "Ellipse 270 200 331 400"},
        {bsDiamond, false, "Polygon 300,200 331,300 300,400 270,300"},
        {bsRectangle, true, "Cube 270 331 200 400 0 20 1"},
        {bsPyramid, true, "Pyramid 1 270 200 331 400 0 20 1"},
        {bsInvPyramid, true, "Pyramid 1 270 400 331 200 0 20 1"},
        {bsEllipse, true, "EllipseAtDepth 270 200 331 400 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(std::to_string(static_cast<int>(c.Style))) + (c.Is3D ? " 3D" : " 2D"));
        BarChart<> b(1, c.Is3D);
        // The other points have the value 1, so the expected call, with its 200 at the value end,
        // can come from point 5 only.
        for (int i = 0; i < 10; ++i) b[0].AddPointXY(i, i == 5 ? 5 : 1);
        b[0].SetBarWidthPercent(70);
        // The fixed width decides here, whatever the percentage says. Category 5 lies at pixel
        // 300, which puts the left edge at 300 - 30 = 270.
        b[0].SetCustomBarWidth(60);
        b[0].SetMultiBar(mbNone);
        b[0].SetBarStyle(c.Style);
        b.Layout();
        // Clears the record, so that Calls holds just what drawing this one point leaves.
        b.Canvas().ClearAll();
        b[0].DrawPoint(5);
        const auto& calls = b.Canvas().Calls;
        // The figure has to be among the calls; other recorded calls around it do no harm.
        EXPECT_NE(std::find(calls.begin(), calls.end(), std::string(c.Call)), calls.end())
            << testing::PrintToString(calls);
    }
}

// The slant cube is the cylinder with four sides: every face it fills has
// four corners (no sixteen-sided cap), the sides turned by 45 degrees so
// that an edge faces the viewer; flat, a rectangle with a line down the
// middle.
TEST(BarShapes, TheSlantCubeIsAFourSidedCylinder) {
    for (bool is3D : {true, false}) {
        SCOPED_TRACE(is3D);
        BarChart<> b(1, is3D);
        for (int i = 0; i < 10; ++i) b[0].AddPointXY(i, i == 5 ? 5 : 1);
        b[0].SetCustomBarWidth(60);
        b[0].SetMultiBar(mbNone);
        b[0].SetBarStyle(bsSlantCube);
        b.Layout();
        b.Canvas().ClearAll();
        b[0].DrawPoint(5);
        int polygons = 0;
        for (const std::string& call : b.Canvas().Calls) {
            if (call.rfind("Polygon", 0) != 0) continue;
            ++polygons;
            // Each corner is written as x,y with blanks between the corners, so the number of
            // commas is the number of corners.
            EXPECT_EQ(std::count(call.begin(), call.end(), ','), 4) << call;
        }
        if (is3D) {
            // Two sides and the top.
            EXPECT_EQ(polygons, 3) << testing::PrintToString(b.Canvas().Calls);
        } else {
            EXPECT_EQ(polygons, 0);
            // The flat form has no faces to fill: it is the plain rectangle of the bar, and the
            // loop above must not have met a polygon.
            EXPECT_NE(std::find(b.Canvas().Calls.begin(), b.Canvas().Calls.end(), "Rectangle 270 200 331 400"),
                      b.Canvas().Calls.end());
        }
    }
}

TEST(BarShapes, CustomStyleAndNullPointsDrawNothing) {
    BarChart<> b(1);
    Fill(b[0], {4, 5});
    b[0].AddNullPoint();
    b.Layout();
    // The custom style leaves the drawing to others, so the series itself must put nothing on the
    // canvas.
    b[0].SetBarStyle(bsCustom);
    b.Canvas().ClearAll();
    b[0].DrawPoint(0);
    EXPECT_TRUE(b.Canvas().Calls.empty()) << testing::PrintToString(b.Canvas().Calls);
    // Back to a style that does draw, so an empty record now has to come from the point being null
    // and not from the style.
    b[0].SetBarStyle(bsRectangle);
    b[0].DrawPoint(2);
    EXPECT_TRUE(b.Canvas().Calls.empty()) << testing::PrintToString(b.Canvas().Calls);
    // The null point still counts in the slots.
    EXPECT_EQ(b[0].MaxBarPoints(), 4);
}

// A per-point visual object (none in the program; this one writes down what
// it is handed) draws its point instead of the bar or the psVisual pointer.
class TRecordingVisual : public TSeriesPointVisual {
public:
    using TSeriesPointVisual::TSeriesPointVisual;
    // Keeps addresses rather than contents, so a test can tell whether the series passed its own
    // pen and brush or something that just looks the same.
    void Draw(TCanvas3D& canvas, const TChartPen& pen, const TChartBrush& brush, int transparency,
              TColor color) override {
        ++Draws;
        Canvas = &canvas;
        Pen = &pen;
        Brush = &brush;
        Transparency = transparency;
        Color = color;
    }
    // A count and not a flag: the tests also check that drawing other points leaves it unchanged.
    int Draws = 0;
    const TCanvas3D* Canvas = nullptr;
    const TChartPen* Pen = nullptr;
    const TChartBrush* Brush = nullptr;
    int Transparency = -1;
    TColor Color = clNone;
};

TEST(BarShapes, APointsVisualObjectDrawsInsteadOfTheBar) {
    BarChart<> b(1, true);
    Fill(b[0], {4, 5, 6});
    // Gives the points colours of their own, so the colour handed over has to be that of point 1
    // and not one for the whole series.
    b[0].SetColorEachPoint(true);
    b[0].SetTransparency(30);
    // The series is given as the owner, and the test does not delete the object itself.
    auto* visual = new TRecordingVisual(&b[0]);
    b[0].Visuals().SetItem(1, visual);
    b.Layout();
    b.Canvas().ClearAll();
    b[0].DrawPoint(1);
    // The recording object draws nothing on the canvas, so any call found here would come from the
    // bar that it is meant to replace.
    EXPECT_TRUE(b.Canvas().Calls.empty()) << testing::PrintToString(b.Canvas().Calls);
    ASSERT_EQ(visual->Draws, 1);
    // The place to draw in is not a parameter of Draw; the object finds it in its Block, which the
    // series has to fill in beforehand.
    EXPECT_EQ(visual->Block().Rect, b[0].CalcBarBounds(1));
    EXPECT_EQ(visual->Block().ZBack, b[0].DepthEnd());
    EXPECT_EQ(visual->Block().ZFront, b[0].DepthStart());
    // Depth grows away from the viewer, so the front has the smaller coordinate.
    EXPECT_LT(visual->Block().ZFront, visual->Block().ZBack);
    EXPECT_EQ(visual->Canvas, &b.chart->Canvas());
    EXPECT_EQ(visual->Pen, &b[0].BarPen());
    EXPECT_EQ(visual->Brush, &b[0].BarBrush());
    EXPECT_EQ(visual->Transparency, 30);
    EXPECT_EQ(visual->Color, b[0].PointColor(1));
    // The other points draw their bars.
    b[0].DrawPoint(0);
    EXPECT_FALSE(b.Canvas().Calls.empty());
    EXPECT_EQ(visual->Draws, 1);
}

TEST(PointerVisual, APsVisualPointerIsDrawnByThePointsVisualObjectOnly) {
    // No bar series at all: just the chart, the axes and the recording canvas are used.
    BarChart<> b(0, true);
    TPointSeries points(nullptr);
    points.SetParentChart(b.chart.get());
    Fill(points, {2, 3, 4});
    points.Pointer().SetStyle(psVisual);
    points.Pointer().SetHorizSize(5);
    points.Pointer().SetVertSize(7);
    points.Pointer().SetTransparency(20);
    auto* visual = new TRecordingVisual(&points);
    points.Visuals().SetItem(2, visual);
    // The same steps as the fixture's Layout, done by hand because Layout goes over its own series
    // only and does not know this one.
    points.BeforeChartDraw();
    b.chart->LastDepthSlot = -1;
    points.AssignZOrder();
    points.ComputeDepthRange();
    b.Canvas().ClearAll();
    points.DrawPointerAt(100, 200, 2, 0x123456);
    ASSERT_EQ(visual->Draws, 1);
    // The sizes are half extents around the centre: 100 - 5 to 100 + 5 across and 200 - 7 to 200 +
    // 7 down.
    EXPECT_EQ(visual->Block().Rect, (TRect{95, 193, 105, 207}));
    EXPECT_EQ(visual->Block().ZBack, points.Pointer().BackDepth());
    EXPECT_EQ(visual->Block().ZFront, points.Pointer().FrontDepth());
    // The pointer hands on the pen and brush of the series, while the transparency is the one set
    // on the pointer.
    EXPECT_EQ(visual->Pen, &points.Pen());
    EXPECT_EQ(visual->Brush, &points.Brush());
    EXPECT_EQ(visual->Transparency, 20);
    EXPECT_EQ(visual->Color, 0x123456);
    // Without a visual object a psVisual pointer draws nothing; the others
    // draw their shape.
    b.Canvas().ClearAll();
    points.DrawPointerAt(50, 60, 0, 0x123456);
    EXPECT_EQ(visual->Draws, 1);
    // Kept as a copy, because the record is cleared before the second style is drawn.
    const auto withoutVisual = b.Canvas().Calls;
    points.Pointer().SetStyle(psRectangle);
    b.Canvas().ClearAll();
    points.DrawPointerAt(50, 60, 0, 0x123456);
    // The same pointer as a rectangle must leave more calls than the visual style did without an
    // object; what both may have in common cancels out.
    EXPECT_GT(b.Canvas().Calls.size(), withoutVisual.size());
    points.SetParentChart(nullptr);
}

TEST(BarShapes, RoundedAtTheValueEndTakesACornerNoLargerThanTheBar) {
    BarChart<> b(1);
    b.Scale(0, 10, 0, 40);  // value v at 400 - 10 v: a bar of 1 is 10 pixels long
    // Point 1 gives a bar 10 pixels long, the other two give bars of 300 pixels.
    for (int i = 0; i < 3; ++i) b[0].AddPointXY(i, i == 1 ? 1 : 30);
    b[0].SetBarStyle(bsRoundRectangle);
    b.Layout();
    struct Case {
        TBarRound Round;
        int Index;
        int Corner;
    };
    // The corner is 16 unless the bar is too short: rounded at the value end, the 10 pixel bar
    // takes 10. Rounded at both ends, the same bar keeps 16.
    for (const Case c : {Case{brAtValue, 1, 10}, Case{brAtValue, 0, 16}, Case{brBothEnds, 1, 16}}) {
        b[0].SetBarRound(c.Round);
        b.Canvas().ClearAll();
        b[0].DrawPoint(c.Index);
        int rounds = 0;
        for (const std::string& call : b.Canvas().Calls) {
            if (call.rfind("RoundRect", 0) != 0) continue;
            ++rounds;
            // The last two numbers of the recorded call are the width and height of the corner, so
            // comparing the end of the text leaves the rectangle out of it.
            const std::string tail = " " + std::to_string(c.Corner) + " " + std::to_string(c.Corner);
            EXPECT_EQ(call.substr(call.size() - tail.size()), tail) << call;
        }
        // Exactly one call must have been found; without this the check in the loop could pass by
        // never running.
        EXPECT_EQ(rounds, 1) << testing::PrintToString(b.Canvas().Calls);
    }
}

// ---- colours -----------------------------------------------------------------------------------
TEST(BarColours, DarkPenAndRelativeGradient) {
    BarChart<> b(1);
    Fill(b[0], {10, 5, -4, 0});
    b[0].SetSeriesColor(RGB(200, 100, 40));
    // With no darkening set, the pen keeps its own colour and does not follow the bar.
    EXPECT_EQ(b[0].BarPenColor(0), b[0].BarPen().GetColor());
    // The setting tells how much is kept: 255 - 130 = 125 is taken off each channel, and what
    // would fall below 0 stays at 0, as green and blue do here. At 255 nothing is taken off and
    // the pen has the bar's colour.
    b[0].SetDarkPen(130);
    EXPECT_EQ(b[0].BarPenColor(0), RGB(75, 0, 0));  // 125 off each channel
    b[0].SetDarkPen(255);
    EXPECT_EQ(b[0].BarPenColor(0), RGB(200, 100, 40));

    b[0].Gradient().SetStartColor(RGB(0, 0, 0));
    EXPECT_EQ(b[0].RelativeGradientEnd(1), RGB(200, 100, 40));  // not relative: the bar colour
    // Relative to the extremes, the gradient gets only as far towards the bar's colour as the
    // value goes: 5 out of 10 from black gives half of (200, 100, 40).
    b[0].SetGradientRelative(true);
    EXPECT_EQ(b[0].RelativeGradientEnd(0), RGB(200, 100, 40));  // the largest value
    EXPECT_EQ(b[0].RelativeGradientEnd(1), RGB(100, 50, 20));  // half of it
    EXPECT_EQ(b[0].RelativeGradientEnd(2), RGB(200, 100, 40));  // the smallest, below 0
    // Negative bars grow the other way, so their gradient is turned round to start at the origin
    // as well. An inverted axis reverses both cases.
    EXPECT_FALSE(b[0].GradientSwapped(1));
    EXPECT_TRUE(b[0].GradientSwapped(2));
    b.chart->Left.SetInverted(true);
    EXPECT_TRUE(b[0].GradientSwapped(1));
    EXPECT_FALSE(b[0].GradientSwapped(2));
    b.chart->Left.SetInverted(false);

    // The swap lasts for the drawing of the bar only.
    b[0].SetBarStyle(bsRectGradient);
    b.Layout();
    // Point 2 is the negative bar, for which the colours are swapped while it is drawn. If they
    // were not put back, the start colour would be wrong for the next bar and for whoever reads
    // the setting.
    b[0].DrawPoint(2);
    EXPECT_EQ(b[0].Gradient().GetStartColor(), RGB(0, 0, 0));
    EXPECT_TRUE(b[0].Gradient().GetVisible());
    b[0].SetBarStyle(bsRectangle);
    b[0].DrawPoint(2);
    // The gradient's visibility follows the style at drawing time: the gradient style switched it
    // on, and the plain rectangle switches it off again.
    EXPECT_FALSE(b[0].Gradient().GetVisible());
}

// ---- marks -------------------------------------------------------------------------------------
TEST(BarMarks, HorizontalMarksOnTheBarCentreBetweenZeroAndTheValue) {
    test::EnsureGuiSession();
    // Declared before the chart, which is given its address, so that it is still there when the
    // chart is destroyed.
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    test::TEngineTestChart chart(nullptr, &lib);
    chart.SetBounds(0, 0, 600, 400);
    chart.SetView3D(false);
    auto& s = test::NewSeries<THorizBarSeries>(chart);
    Fill(s, {50, 80, 20});
    s.SetMarksOnBar(true);
    s.SetMarksLocation(mlCenter);
    // The positions of the marks come out of a drawing, so the chart has to be drawn before they
    // can be read.
    chart.DrawRecorded();
    for (int i = 0; i < 3; ++i) {
        const TSeriesMarkPosition* p = s.Marks().Positions().GetPosition(i);
        ASSERT_NE(p, nullptr) << i;
        // For horizontal bars the value is the X value, so the centre is half way between the
        // pixels of 0 and of that value on the bottom axis.
        const int mid = (chart.BottomAxis().HorizPixelOf(0) + chart.BottomAxis().HorizPixelOf(s.XValueAt(i))) / 2;
        // The text (not the box with its margins) is centred on the middle.
        EXPECT_NEAR(p->TopLeft.X, mid - s.Marks().MarkTextWidth(i) / 2, 1) << i;
        // The mark has to lie across the centre, which catches a box that starts or ends there.
        EXPECT_LT(p->TopLeft.X, mid);
        EXPECT_GT(p->TopLeft.X + p->Width, mid);
        // Across the bar the mark lies on it.
        EXPECT_GE(p->TopLeft.Y + p->Height, s.CategoryPosition(i));
    }
}

TEST(BarMarks, MarksStandAboveThePositiveBarsAndBelowTheNegativeOnes) {
    test::EnsureGuiSession();
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    test::TEngineTestChart chart(nullptr, &lib);
    chart.SetBounds(0, 0, 600, 400);
    chart.SetView3D(false);
    auto& s = test::NewSeries<TBarSeries>(chart);
    Fill(s, {50, -30});
    // With automatic placement off, the expected places follow from the bar end and the length of
    // the callout alone.
    s.SetAutoMarkPosition(false);
    chart.DrawRecorded();
    const int length = s.Marks().GetCallout()->GetLength();
    ASSERT_EQ(length, 20);
    const TSeriesMarkPosition* up = s.Marks().Positions().GetPosition(0);
    const TSeriesMarkPosition* down = s.Marks().Positions().GetPosition(1);
    ASSERT_TRUE(up && down);
    // Screen coordinates grow downwards: the mark of 50 has to end up at smaller Y values than its
    // bar's end, the mark of -30 at larger ones.
    const int top0 = s.ValueEndPosition(0), end1 = s.ValueEndPosition(1);
    // The arrow runs Length from the bar end to the box.
    EXPECT_EQ(up->ArrowStart.Y, top0);
    EXPECT_EQ(up->ArrowEnd.Y, top0 - length);
    EXPECT_LT(up->TopLeft.Y + up->Height, top0 - length + 2);
    EXPECT_EQ(down->ArrowStart.Y, end1);
    // Below the bar the arrow's end is reckoned to the far side of the box, so the box height is
    // added; the box itself begins Length below the bar end.
    EXPECT_EQ(down->ArrowEnd.Y, end1 + length + down->Height);
    EXPECT_GE(down->TopLeft.Y, end1 + length);
    // Both over the middle of their bars.
    EXPECT_NEAR(up->TopLeft.X + up->Width / 2, s.CategoryPosition(0) + s.BarWidth() / 2, 1);
}

// ---- hit test ----------------------------------------------------------------------------------
TEST(BarHit, ShapesAreHitInsideTheirOutlineOnly) {
    struct Probe {
        TBarStyle Style;
        bool Is3D;
        int X, Y;
        bool Hit;
    };
    // The bar of point 5: 270..330 across, 200..400 along (value 5).
    const Probe probes[] = {
        {bsRectangle, false, 300, 300, true},  {bsRectangle, false, 272, 205, true},
        {bsRectangle, false, 340, 300, false}, {bsRectangle, false, 300, 190, false},
        {bsPyramid, false, 300, 210, true},    {bsPyramid, false, 275, 210, false},
        {bsPyramid, false, 275, 395, true},    {bsInvPyramid, false, 275, 395, false},
        {bsInvPyramid, false, 275, 205, true}, {bsEllipse, false, 300, 300, true},
        {bsEllipse, false, 272, 205, false},   {bsRectangle, true, 300, 300, true},
        {bsRectangle, true, 340, 300, false},  {bsPyramid, true, 275, 215, false},
        {bsPyramid, true, 300, 300, true},     {bsEllipse, true, 272, 205, false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::string(std::to_string(static_cast<int>(p.Style))) + (p.Is3D ? " 3D " : " 2D ") +
                     std::to_string(p.X) + "," + std::to_string(p.Y));
        BarChart<> b(1, p.Is3D);
        // The neighbouring bars are only 40 pixels high, from 360 to 400. A probe that misses bar
        // 5 therefore hits none of the others, and the search has to answer -1.
        for (int i = 0; i < 10; ++i) b[0].AddPointXY(i, i == 5 ? 5 : 1);
        b[0].SetCustomBarWidth(60);
        b[0].SetMultiBar(mbNone);
        b[0].SetBarStyle(p.Style);
        b.Layout();
        // Nothing is drawn in this test, so the projection and the visible range are prepared by
        // hand before the hit test.
        b.chart->Project();
        b[0].CalcVisiblePointRange();
        EXPECT_EQ(b[0].BarHit(5, p.X, p.Y), p.Hit);
        // BarHit asks about one given bar, PointIndexAt searches for the point; the two have to
        // agree on every probe.
        EXPECT_EQ(b[0].PointIndexAt(p.X, p.Y), p.Hit ? 5 : -1);
    }
}

TEST(BarHit, HorizontalBarsAreHitAlongTheirValueAxis) {
    struct Probe {
        TBarStyle Style;
        int X, Y;
        bool Hit;
    };
    // The bar of point 5: across 180..220 (category 5 at 200), along 0..300
    // (value 5). Turned by a quarter, pyramids have their base at the far
    // end of the value axis and the apex at the near one.
    const Probe probes[] = {
        {bsRectangle, 150, 200, true}, {bsRectangle, 150, 225, false},  {bsRectangle, 310, 200, false},
        {bsPyramid, 290, 185, true},   {bsPyramid, 10, 185, false},     {bsPyramid, 10, 200, true},
        {bsInvPyramid, 10, 185, true}, {bsInvPyramid, 290, 185, false}, {bsEllipse, 5, 182, false},
        {bsEllipse, 150, 200, true},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(static_cast<int>(p.Style)) + " " + std::to_string(p.X) + "," + std::to_string(p.Y));
        BarChart<THorizBarSeries> b(1);
        // Value first, category second, the reverse of the vertical bars.
        for (int i = 0; i < 10; ++i) b[0].AddPointXY(i == 5 ? 5 : 1, i);
        b[0].SetCustomBarHeight(40);
        b[0].SetMultiBar(mbNone);
        b[0].SetBarStyle(p.Style);
        b.Layout();
        b[0].CalcVisiblePointRange();
        // Category 5 lies at 400 - 40 x 5 = 200, and half of the height 40 above it is 180. The
        // probes rely on this place.
        ASSERT_EQ(b[0].CategoryPosition(5), 180);
        EXPECT_EQ(b[0].BarHit(5, p.X, p.Y), p.Hit);
    }
}

// ---- samples, gallery, registry ----------------------------------------------------------------
TEST(BarSamples, SampleCountAndXValuesFollowTheOtherSeries) {
    BarChart<> b(1);
    TChartRandom random(7);
    // The number a bar series proposes when the chart gives it no other to go by.
    EXPECT_EQ(b[0].SamplePointCount(), 6);
    TLineSeries line(nullptr);
    line.SetParentChart(b.chart.get());
    line.AddPointXY(3, 1);
    line.AddPointXY(9, 2);
    b[0].FillSampleValues(random, 6);
    EXPECT_EQ(b[0].PointCount(), 6);
    // The samples stand at 0 to 5, not at the X values 3 and 9 that the line on the same chart
    // has.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b[0].XValueAt(i), i);
    // A second bar series takes the first one's count.
    TBarSeries second(nullptr);
    second.SetParentChart(b.chart.get());
    EXPECT_EQ(second.SamplePointCount(), 6);
    // Both locals are destroyed before the fixture and its chart, so they are detached here.
    second.SetParentChart(nullptr);
    line.SetParentChart(nullptr);
}

TEST(BarGallery, SubTypesAndTheRegistryPlaces) {
    TBarSeries s(nullptr);
    std::vector<std::string> names;
    s.AddGallerySubTypes([&](const std::string& n) { names.push_back(n); });
    EXPECT_EQ(names,
              (std::vector<std::string>{"Normal", "Colors", "Pyramid", "Ellipse", "Inv. Pyramid", "Gradient", "Stack",
                                        "Stack 100%", "Self Stacked", "Sides", "Side All"}));
    // The number is the place in the list of names, counted from 0: 4 is "Inv. Pyramid" and 8
    // "Self Stacked". Names and numbers have to be changed together.
    s.ApplyGallerySubType(4);
    EXPECT_EQ(s.GetBarStyle(), bsInvPyramid);
    s.ApplyGallerySubType(8);
    EXPECT_EQ(s.GetMultiBar(), mbSelfStack);
    EXPECT_EQ(s.EditorClassName(), "TBarSeriesEditor");

    TClassRegistry classes;
    TChartEngineContext context(classes);
    TChartTexts texts;
    test::RegisterApplicationChartTypes(context, texts);
    const TPlotSeriesTypes& types = context.SeriesTypes();
    std::vector<std::string> standard;
    // Keeps the registry's order and looks at one page; entries that have no series class are
    // passed over.
    for (int i = 0; i < types.Count(); ++i)
        if (types.GetType(i).PageTitle.Key == "Standard" && types.GetType(i).SeriesClassRef)
            standard.push_back(types.GetType(i).SeriesClassRef->Name());
    // Compares the first nine at most. The minimum keeps resize from filling a shorter list up
    // with empty names.
    standard.resize(std::min<size_t>(standard.size(), 9));
    EXPECT_EQ(standard,
              (std::vector<std::string>{"TLineSeries", "TBarSeries", "THorizBarSeries", "TAreaSeries", "TPointSeries",
                                        "TPieSeries", "TFastLineSeries", "THorizLineSeries", "THorizAreaSeries"}));
    EXPECT_EQ(types.Find(&THorizBarSeries::StaticClassInfo())->Description.Key, "Horizontal\rBar");
    const int count = types.Count();
    // The types are registered already, so registering them once more must not add second entries.
    RegisterBarSeriesTypes(context);
    EXPECT_EQ(types.Count(), count);
    UnregisterBarSeriesTypes(context);
    // Exactly the two types of this kind go, the vertical and the horizontal bars.
    EXPECT_EQ(types.Count(), count - 2);
    EXPECT_EQ(types.Find(&TBarSeries::StaticClassInfo()), nullptr);
}

// ---- chart files -------------------------------------------------------------------------------
TEST(BarStream, SettingsAndPointsComeBackFromAChartFile) {
    test::EnsureGuiSession();
    TClassRegistry registry;
    TChartEngineContext engine(registry);
    // The reader needs the series classes in the registry to create them from the names in the
    // stream.
    RegisterBarSeriesTypes(engine);
    registry.Register<test::TEngineTestChart>();
    TChartCanvasLibrary lib;
    test::TEngineTestChart chart(nullptr, &lib);
    // Created with the chart as owner and given a name, then attached: the test does not delete
    // the series, and the file is written from the chart alone.
    auto* bar = new TBarSeries(&chart);
    bar->SetName("Bars");
    chart.AttachSeries(*bar);
    auto* horiz = new THorizBarSeries(&chart);
    horiz->SetName("Horiz");
    chart.AttachSeries(*horiz);
    Fill(*bar, {3, -1, 4});
    Fill(*horiz, {2, 7});
    bar->SetBarStyle(bsRoundRectangle);
    bar->SetBarRound(brAtValue);
    bar->SetMultiBar(mbStacked100);
    bar->SetBarWidthPercent(55);
    bar->SetOffsetPercent(-20);
    bar->SetYOrigin(1.5);
    bar->SetUseYOrigin(false);
    bar->SetDarkPen(90);
    bar->SetDepthPercent(40);
    bar->SetStackGroup(3);
    bar->SetMarksOnBar(true);
    bar->SetMarksLocation(mlCenter);
    bar->SetCustomBarWidth(9);
    bar->SetTransparency(30);
    bar->Shadow().SetVisible(true);
    bar->Shadow().SetHorizSize(4);
    bar->TickLines().SetVisible(true);
    bar->SetGradientRelative(true);
    bar->Gradient().SetStartColor(RGB(1, 2, 3));
    horiz->SetCustomBarHeight(11);
    // Set on the horizontal series only. The side margins are shared within a class, so the
    // vertical bars are not touched.
    horiz->SetSideMargins(false);
    horiz->SetBarStyle(bsCone);

    TMemoryStream out;
    WriteComponentToStream(chart, out);
    // The text form is easier to search; these lines show that the settings are written by name,
    // before the reading side is tried.
    const std::string text = ObjectBinaryToText(out.DataString());
    for (const char* line : {"BarStyle = bsRoundRectangle", "MultiBar = mbStacked100", "CustomBarWidth = 9",
                             "CustomBarHeight = 11", "MarksLocation = mlCenter", "SideMargins = False"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    // A second, empty chart: whatever it has afterwards must have come out of the stream.
    test::TEngineTestChart again(nullptr, &lib);
    TMemoryStream back(out.DataString());
    ReadComponentFromStream(back, registry, &again);
    ASSERT_EQ(again.SeriesList().size(), 2u);
    // The casts check the classes as well, and the indexes show that the series come back in the
    // order in which they were attached.
    auto* b = dynamic_cast<TBarSeries*>(again.SeriesList()[0]);
    auto* h = dynamic_cast<THorizBarSeries*>(again.SeriesList()[1]);
    ASSERT_TRUE(b && h);
    EXPECT_EQ(b->GetBarStyle(), bsRoundRectangle);
    EXPECT_EQ(b->GetBarRound(), brAtValue);
    EXPECT_EQ(b->GetMultiBar(), mbStacked100);
    EXPECT_EQ(b->GetBarWidthPercent(), 55);
    EXPECT_EQ(b->GetOffsetPercent(), -20);
    EXPECT_EQ(b->GetYOrigin(), 1.5);
    EXPECT_FALSE(b->GetUseYOrigin());
    EXPECT_EQ(b->GetDarkPen(), 90);
    EXPECT_EQ(b->GetDepthPercent(), 40);
    EXPECT_EQ(b->GetStackGroup(), 3);
    EXPECT_TRUE(b->GetMarksOnBar());
    EXPECT_EQ(b->GetMarksLocation(), mlCenter);
    EXPECT_EQ(b->GetCustomBarWidth(), 9);
    EXPECT_EQ(b->GetTransparency(), 30);
    EXPECT_TRUE(b->Shadow().GetVisible());
    EXPECT_EQ(b->Shadow().GetHorizSize(), 4);
    EXPECT_TRUE(b->TickLines().GetVisible());
    EXPECT_TRUE(b->GetGradientRelative());
    EXPECT_EQ(b->Gradient().GetStartColor(), RGB(1, 2, 3));
    // The list that holds the bar lengths: the Y values for vertical bars. For the horizontal
    // series it is the X list, compared further down.
    EXPECT_EQ(Vec(b->MandatoryList()), Vec(bar->MandatoryList()));
    EXPECT_EQ(h->GetCustomBarHeight(), 11);
    EXPECT_FALSE(h->GetSideMargins());
    EXPECT_EQ(h->GetBarStyle(), bsCone);
    EXPECT_EQ(h->MandatoryList().GetName(), "Bar");
    EXPECT_EQ(Vec(h->XValues()), Vec(horiz->XValues()));
    // Not set anywhere in this test: the arrow length of a bar series' marks has to be the same 20
    // after loading.
    EXPECT_EQ(b->Marks().GetCallout()->GetLength(), 20);
}

// ---- pixels of a real chart --------------------------------------------------------------------
struct BarPixels : test::EngineChartFixture {
    // A flat chart with neither axes nor grid, so that no line can run through a pixel that the
    // tests probe.
    void SetUp() override {
        MakeChart(false);
        chart->BottomAxis().SetVisible(false);
        chart->LeftAxis().SetVisible(false);
        chart->LeftAxis().Grid().SetVisible(false);
        chart->BottomAxis().Grid().SetVisible(false);
    }
    // The panel's own colour: what shows where no bar is.
    std::unique_ptr<TBitmap> Render() {
        // Drawing the chart also lays it out, so the tests call Render first and ask for bar
        // positions afterwards.
        auto bmp = chart->MakeBitmap(clWhite, TRect{0, 0, 600, 400});
        // Taken close to the corner, where no bar reaches.
        back = bmp->GetPixel(2, 2);
        return bmp;
    }
    TColor back = clWhite;
};

TEST_F(BarPixels, SideBySideBarsFillTheirOwnColumnsFromTheOrigin) {
    auto& red = test::NewSeries<TBarSeries>(*chart);
    auto& blue = test::NewSeries<TBarSeries>(*chart);
    // The lowest byte of a colour is red, so 0x0000FF is red and 0xFF0000 blue.
    red.SetSeriesColor(0x0000FF);
    blue.SetSeriesColor(0xFF0000);
    red.Marks().SetVisible(false);
    blue.Marks().SetVisible(false);
    Fill(red, {4, -2, 6});
    Fill(blue, {2, 5, 3});
    auto bmp = Render();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The middle of the bar, well away from its outline, which has a colour of its own.
        const int rx = red.CategoryPosition(i) + red.BarWidth() / 2;
        const int bx = blue.CategoryPosition(i) + blue.BarWidth() / 2;
        EXPECT_EQ(blue.CategoryPosition(i), red.CategoryPosition(i) + red.BarWidth());
        const int r0 = red.OriginPosition(i), r1 = red.ValueEndPosition(i);
        // Half way between origin and value end, which works for the negative bar too, whichever
        // of the two is higher.
        EXPECT_EQ(bmp->GetPixel(rx, (r0 + r1) / 2), 0x0000FF);
        EXPECT_EQ(bmp->GetPixel(bx, (blue.OriginPosition(i) + blue.ValueEndPosition(i)) / 2), 0xFF0000);
        // Beyond the value end the chart shows through.
        const int beyond = r1 < r0 ? r1 - 4 : r1 + 4;
        EXPECT_EQ(bmp->GetPixel(rx, beyond), back);
    }
    // The negative bar reaches down from the origin.
    EXPECT_GT(red.ValueEndPosition(1), red.OriginPosition(1));
    // Between two categories nothing is drawn.
    const int gap = (blue.CategoryPosition(0) + blue.BarWidth() + red.CategoryPosition(1)) / 2;
    EXPECT_EQ(bmp->GetPixel(gap + 1, red.OriginPosition(0) - 2), back);
}

TEST_F(BarPixels, HorizontalStackedBarsTouchEndToEnd) {
    auto& a = test::NewSeries<THorizBarSeries>(*chart);
    auto& c = test::NewSeries<THorizBarSeries>(*chart);
    a.SetSeriesColor(0x00A000);
    c.SetSeriesColor(0x00FFFF);
    a.Marks().SetVisible(false);
    c.Marks().SetVisible(false);
    // Set on one series and shared by the other, since both are of the same class.
    a.SetMultiBar(mbStacked);
    Fill(a, {3, 5});
    Fill(c, {4, 1});
    auto bmp = Render();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The second part begins on the very pixel where the first ends, so no gap and no overlap
        // shows in the stack.
        EXPECT_EQ(c.OriginPosition(i), a.ValueEndPosition(i));
        const int y = a.CategoryPosition(i) + a.BarWidth() / 2;
        EXPECT_EQ(bmp->GetPixel((a.OriginPosition(i) + a.ValueEndPosition(i)) / 2, y), 0x00A000);
        EXPECT_EQ(bmp->GetPixel((c.OriginPosition(i) + c.ValueEndPosition(i)) / 2, y), 0x00FFFF);
        // Past the end of the whole stack the panel's colour shows again.
        EXPECT_EQ(bmp->GetPixel(c.ValueEndPosition(i) + 4, y), back);
    }
}

TEST_F(BarPixels, ATransparentBarLetsTheBarBehindShowThrough) {
    chart->SetView3D(false);
    // This local hides the fixture's member of the same name, which Render still sets but this
    // test does not use.
    auto& back = test::NewSeries<TBarSeries>(*chart);
    auto& front = test::NewSeries<TBarSeries>(*chart);
    // Puts both bars at the same place, one behind the other in depth. Side by side they would not
    // overlap, and there would be nothing to shine through.
    back.SetMultiBar(mbNone);
    back.Marks().SetVisible(false);
    front.Marks().SetVisible(false);
    back.SetSeriesColor(0x0000FF);
    front.SetSeriesColor(0xFF0000);
    Fill(back, {5});
    Fill(front, {5});
    front.SetTransparency(50);
    auto bmp = Render();
    const int x = front.CategoryPosition(0) + front.BarWidth() / 2;
    const int y = (front.OriginPosition(0) + front.ValueEndPosition(0)) / 2;
    int r = 0, g = 0, bl = 0;
    SplitRGB(bmp->GetPixel(x, y), r, g, bl);
    // Half of pure blue over pure red leaves about 255 / 2 = 127 in both channels. The tolerance
    // allows for rounding in the blending.
    EXPECT_NEAR(r, 127, 3);
    EXPECT_NEAR(bl, 127, 3);
    EXPECT_EQ(g, 0);
}

// The shadow of a gradient bar is the bar's shape in the shadow's colour:
// its gradient runs to grey, not to the bar's colour.
TEST_F(BarPixels, TheShadowOfAGradientBarIsGrey) {
    auto& s = test::NewSeries<TBarSeries>(*chart);
    // The three channels of this colour differ from one another, so a shadow taking it over would
    // fail the test for grey.
    s.SetSeriesColor(0x0080FF);
    s.Marks().SetVisible(false);
    s.SetBarStyle(bsRectGradient);
    s.Shadow().SetVisible(true);
    // A hard edge keeps the strip beside the bar at the full shadow colour instead of fading out.
    s.Shadow().SetSmooth(false);
    s.Shadow().SetHorizSize(6);
    s.Shadow().SetVertSize(6);
    Fill(s, {5});
    auto bmp = Render();
    // Normalised, so that Right is the right edge and Top and Bottom average to the middle
    // whichever way the bar is described.
    const TRect r = NormalizeRect(s.CalcBarBounds(0));
    // The strip the shadow shows right of the bar, half way down.
    for (int dy : {-20, 0, 20}) {
        int red = 0, green = 0, blue = 0;
        // The shadow is shifted 6 pixels to the right, so 3 pixels past the edge is the middle of
        // the visible strip.
        SplitRGB(bmp->GetPixel(r.Right + 3, (r.Top + r.Bottom) / 2 + dy), red, green, blue);
        EXPECT_EQ(red, green) << dy;
        EXPECT_EQ(green, blue) << dy;
        // White has equal channels too; the limit makes sure that a shadow was drawn at all.
        EXPECT_LT(red, 250) << dy;
    }
}

}  // namespace
}  // namespace qmx
