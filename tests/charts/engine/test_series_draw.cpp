/*
 * Exercises what a chart series does around drawing: choosing visible points, paging, the drawing
 * loop, value and pixel conversion, axis choice and streaming, depth slots, mouse tracking, legend
 * items and gallery thumbnails. A test typically builds a TDrawChart with known axis scales,
 * attaches a stub series and compares indexes, pixels or logged strings with values worked out by
 * hand. Evidence is gathered in shared logs: the canvas collects entities, the series collects
 * drawn indexes, and the chart collects calls and repaint counts, so tests clear or reset these
 * between steps. Series must be detached from a chart before that chart is destroyed, which the
 * declaration order usually ensures.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "charts/canvas/canvas.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/recording_canvas.h"
#include "platform/rtl/streams.h"
#include "series_test_chart.h"

namespace qmx {

// Series types of two lines of descent, for the kind test.
class TKindSeries : public TChartSeries {
    // Pairs with the QMX_BEGIN_CLASS block below, which names the parent class a second time; the
    // two have to change together if the base changes.
    QMX_DECLARE_CLASS(TKindSeries)
public:
    explicit TKindSeries(TComponent* owner = nullptr) : TChartSeries(owner) {}
};
// One level below TKindSeries, so the kind test can compare a class with its descendant in both
// directions.
class TKindChildSeries : public TKindSeries {
    QMX_DECLARE_CLASS(TKindChildSeries)
public:
    explicit TKindChildSeries(TComponent* owner = nullptr) : TKindSeries(owner) {}
};
// A sibling of TKindSeries: the two share only TChartSeries as an ancestor, which must not be
// enough to make them the same kind.
class TOtherKindSeries : public TChartSeries {
    QMX_DECLARE_CLASS(TOtherKindSeries)
public:
    explicit TOtherKindSeries(TComponent* owner = nullptr) : TChartSeries(owner) {}
};
// clang-format off
QMX_BEGIN_CLASS(TKindSeries, TChartSeries)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TKindChildSeries, TKindSeries)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TOtherKindSeries, TChartSeries)
QMX_END_CLASS()
// clang-format on

namespace {

// A chart canvas that records the entities drawing opens and closes.
class TEntityCanvasSeriesDraw : public TPlotCanvas3D {
public:
    // Without this flag the series draws its points without opening entities, and the log would
    // stay empty.
    TEntityCanvasSeriesDraw() { SupportsEntities = true; }
    // Flattens the nesting into one list: "<" plus the name opens an entity, a trailing "*" tells
    // that an object came with it, and ">" closes the latest one. Point 1 with a visual therefore
    // logs "<1*", ">".
    void BeginEntity(std::string_view name, const void* object) override {
        Entities.push_back("<" + std::string(name) + (object ? "*" : ""));
    }
    void EndEntity() override { Entities.push_back(">"); }
    std::vector<std::string> Entities;
};

// A chart drawing on an entity-recording canvas over its recording device,
// the axes as a pass over the chart rectangle (100, 50)-(600, 450) leaves
// them: bottom and top 0..10, left and right 0..100.
class TDrawChart : public test::TSeriesTestChart {
public:
    TDrawChart() : TSeriesTestChart(std::make_unique<TEntityCanvasSeriesDraw>()) {
        // Project runs first and its recorded output is dropped, so a test starts with an empty
        // recording. The axes are scaled afterwards, so that the ranges the expected pixels are
        // computed from are the ones left standing.
        Project();
        Rec.Clear();
        test::ScaleAxis(Bottom, 0, 10, Plot.Left, Plot.Right);
        test::ScaleAxis(Top, 0, 10, Plot.Left, Plot.Right);
        test::ScaleAxis(Left, 0, 100, Plot.Top, Plot.Bottom);
        test::ScaleAxis(Right, 0, 100, Plot.Top, Plot.Bottom);
    }
    // Hides the base accessor to give tests the entity log. The cast holds because the constructor
    // always hands the base a TEntityCanvasSeriesDraw.
    TEntityCanvasSeriesDraw& Canvas() { return static_cast<TEntityCanvasSeriesDraw&>(TSeriesTestChart::Canvas()); }
};

// A series type that draws each point by noting its index, and answers the
// mouse over the points listed in Hot.
class TNoteSeries : public TChartSeries {
public:
    explicit TNoteSeries(TComponent* owner = nullptr) : TChartSeries(owner) {}
    // Looks up no value, so tests can drive the drawing loop with indexes set by hand, even on a
    // series without points.
    void DrawPoint(int index) override { Drawn.push_back(index); }
    // Counts the query before answering, so a test can prove that no search took place. A hit
    // depends on x alone and always reports point 0; -1 means no point.
    int PointIndexAt(int x, int) override {
        ++Asked;
        return x == HotX ? 0 : -1;
    }
    // Overwrites the caller's background and style only where a test has set a value; otherwise
    // the values passed in stay as they are.
    void PrepareLegendCanvas(int, TColor& back, TBrushStyle& style) override {
        if (LegendBack != clNone) back = LegendBack;
        if (LegendStyle >= 0) style = static_cast<TBrushStyle>(LegendStyle);
    }
    std::vector<int> Drawn;
    int HotX = -1;
    int Asked = 0;
    // clNone means "leave the background alone", which differs from clDefault: that one is written
    // through to the caller.
    TColor LegendBack = clNone;
    // Held as an int rather than a TBrushStyle so that -1 can mean "leave the style alone"; 0 is
    // already bsSolid.
    int LegendStyle = -1;
};

// Lays the series out horizontally, so its points are limited by the left axis and its mandatory
// values run along the bottom one.
class TFlatSeries : public TNoteSeries {
public:
    TFlatSeries() { SetHorizontalLayout(); }
};

// ---- visible range ------------------------------------------------------------------------
// X 0..9 (Y likewise for a horizontal series) against an axis showing
// Min..Max over the chart rectangle.
struct RangeCase {
    const char* What;
    double Min, Max;
    bool Inverted = false;
    // Copied to KeepEdgePoints: whether the first point past the high bound stays in the range, as
    // a line needs it to run on to the edge.
    bool KeepEdge = false;
    bool Search = true;
    // Applied to the list that runs along the limiting axis: X normally, Y for a horizontal
    // series. Narrowing the range relies on that list being sorted, so loNone yields all points.
    TChartListOrder Order = loAscending;
    bool Horizontal = false;
    // In pixels, not axis units, so their effect on the expected indexes depends on the scale of
    // the axis.
    int MinOffset = 0, MaxOffset = 0;
    // Expected inclusive indexes; -1, -1 stands for no visible point.
    int First, Last;
};

TEST(SeriesVisibleRange, PointsInsideTheAxisRange) {
    // With points 0..9 and an axis of 2.5..6.5, point 3 is the first not below the low bound and 6
    // the last not above the high one; keeping the edge point adds 7. Bounds that fall exactly on
    // points, as in 3..6, include both.
    const RangeCase cases[] = {
        {"point-like type", 2.5, 6.5, false, false, true, loAscending, false, 0, 0, 3, 6},
        {"line-like type keeps the point beyond", 2.5, 6.5, false, true, true, loAscending, false, 0, 0, 3, 7},
        {"inverted axis", 2.5, 6.5, true, false, true, loAscending, false, 0, 0, 3, 6},
        {"inverted, line-like", 2.5, 6.5, true, true, true, loAscending, false, 0, 0, 3, 7},
        {"ends on points", 3, 6, false, false, true, loAscending, false, 0, 0, 3, 6},
        {"all points left of the range", 20, 30, false, false, true, loAscending, false, 0, 0, -1, -1},
        // Nothing exceeds the high bound from the first point on: it stays.
        {"all points right of the range", -20, -10, false, false, true, loAscending, false, 0, 0, 0, 0},
        {"range wider than the points", -5, 50, false, false, true, loAscending, false, 0, 0, 0, 9},
        {"no order draws all", 2.5, 6.5, false, false, true, loNone, false, 0, 0, 0, 9},
        {"search off draws all", 2.5, 6.5, false, false, false, loAscending, false, 0, 0, 0, 9},
        {"horizontal series along the left axis", 2.5, 6.5, false, false, true, loAscending, true, 0, 0, 3, 6},
        {"horizontal series, inverted", 2.5, 6.5, true, true, true, loAscending, true, 0, 0, 3, 7},
        // 50 pixels a unit: the offsets move the edges by one unit.
        {"offsets", 0, 10, false, false, true, loAscending, false, 50, 100, 1, 8},
        // 40 pixels a unit; the bottom edge moves up by the maximum offset.
        {"offsets, horizontal series", 0, 10, false, false, true, loAscending, true, 80, 40, 1, 8},
    };
    for (const RangeCase& c : cases) {
        // Declared before the series so that the series is destroyed first, while its chart still
        // exists.
        TDrawChart chart;
        std::unique_ptr<TNoteSeries> s =
            c.Horizontal ? std::make_unique<TFlatSeries>() : std::make_unique<TNoteSeries>();
        s->SetParentChart(&chart);
        s->KeepEdgePoints = c.KeepEdge;
        s->SearchVisibleRange = c.Search;
        // Set before the points are added, so the order is in force for them from the start.
        s->OtherValueList().SetOrder(c.Order);
        for (int i = 0; i < 10; ++i) s->AddPointXY(i, i);
        // The axis that limits the points is the one their ordered values run along, hence the
        // left axis for a horizontal series.
        TChartAxis& axis = c.Horizontal ? chart.Left : chart.Bottom;
        if (c.Horizontal) test::ScaleAxis(axis, c.Min, c.Max, chart.Plot.Top, chart.Plot.Bottom);
        else test::ScaleAxis(axis, c.Min, c.Max, chart.Plot.Left, chart.Plot.Right);
        // Inverting comes after scaling and keeps Min and Max, so the expected indexes match those
        // of the upright axis; only the screen edges swap roles.
        axis.SetInvertedQuiet(c.Inverted);
        axis.SetMinimumOffset(c.MinOffset);
        axis.SetMaximumOffset(c.MaxOffset);
        s->CalcVisiblePointRange();
        EXPECT_EQ(s->FirstVisibleIndex, c.First) << c.What;
        EXPECT_EQ(s->LastVisibleIndex, c.Last) << c.What;
    }
}

// Covers the two inputs that cannot be limited by an axis: no points gives -1, -1, and points
// without a chart are all visible.
TEST(SeriesVisibleRange, EmptyOrChartlessSeries) {
    TNoteSeries s;
    // A stale value that is neither -1 nor a valid index, so the test fails if the calculation
    // returns early without resetting the range.
    s.FirstVisibleIndex = s.LastVisibleIndex = 4;
    s.CalcVisiblePointRange();
    EXPECT_EQ(s.FirstVisibleIndex, -1);
    EXPECT_EQ(s.LastVisibleIndex, -1);
    // Without a chart there is no axis to limit the points.
    s.AddPointXY(1, 1);
    s.AddPointXY(2, 1);
    s.CalcVisiblePointRange();
    EXPECT_EQ(s.FirstVisibleIndex, 0);
    EXPECT_EQ(s.LastVisibleIndex, 1);
}

// The scans of the visible range as written down for it, on the raw values.
TVisibleIndexRange ReferenceScan(const std::vector<double>& v, double low, double high, bool keepEdge) {
    TVisibleIndexRange r;
    const int n = static_cast<int>(v.size()) - 1;
    // With no values n is -1 and indexing v[0] would be out of bounds, so the default range,
    // meaning nothing visible, is returned at once.
    if (n < 0) return r;
    int first = 0;
    // Skips the values below the low bound. For 0..9 and a low of 2.5 it stops at index 3; for a
    // low of 20 it runs past the end, and nothing is visible. A NaN stops the skipping, since no
    // comparison with it is true.
    if (!(v[0] > low)) {
        while (first <= n && low > v[static_cast<size_t>(first)]) ++first;
        if (first > n) return r;
    }
    int last;
    // The negated form matters for NaN: a NaN at the end makes the comparison false and so keeps
    // the last index, whereas a test for "not above the high bound" written with <= would send it
    // into the scan below.
    if (!(v[static_cast<size_t>(n)] > high)) {
        last = n;
    } else {
        // Climbs from the first visible index to the first value that is not below the high bound.
        // With 0..9, a first of 3 and a high of 6.5 it stops at index 7.
        last = first;
        while (last < n && high > v[static_cast<size_t>(last)]) ++last;
        // Steps back off values beyond the high bound, 7 to 6 in that example. It may pass below
        // first: bounds 2.2 and 2.8 on 0..9 give first 3 and last 2, a range with nothing in it.
        // The limit of 0 explains why points wholly above the range leave 0, 0.
        if (!keepEdge)
            while (last > 0 && high < v[static_cast<size_t>(last)]) --last;
    }
    return {first, last};
}

// Random sorted series, some left unsorted (or holding NaN) by overwritten
// values, against random axis ranges: the series' range is the one the
// scans give.
TEST(SeriesVisibleRange, EqualsTheScansOnRandomSeries) {
    // A fixed seed makes the rounds repeatable, so the round number in a failure message is enough
    // to reach the same data again.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> value(-100, 100);
    for (int round = 0; round < 400; ++round) {
        TDrawChart chart;
        TNoteSeries s;
        s.SetParentChart(&chart);
        s.KeepEdgePoints = round % 2 == 0;
        // From 0 to 59 points, so empty series are among the cases.
        const int n = static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) s.AddPointXY(std::round(value(rng)), 0);  // rounding makes equal values
        // Overwrites values in every third round only. The check on n comes first because the
        // index below is taken modulo n, which must not be 0.
        if (n > 0 && round % 3 == 0) {
            const int k = static_cast<int>(rng() % 4) + 1;
            for (int j = 0; j < k; ++j) {
                const double v = rng() % 5 == 0 ? std::nan("") : std::round(value(rng));
                // Writes the value in place after the points were added, which is how a series
                // comes to hold values out of order although its list is meant to ascend.
                s.XValues().SetValueAt(static_cast<int>(rng() % n), v);
            }
        }
        double a = value(rng), b = value(rng);
        // ScaleAxis is given the smaller bound first, so the two random values are put in order.
        if (a > b) std::swap(a, b);
        test::ScaleAxis(chart.Bottom, a, b, chart.Plot.Left, chart.Plot.Right);
        s.CalcVisiblePointRange();
        const std::vector<double> values(s.XValues().Values().begin(), s.XValues().Values().end());
        // The bounds are read back from the plot edges instead of using a and b, so that both
        // sides compare against the same converted doubles and a rounding difference cannot shift
        // an index.
        const TVisibleIndexRange want = ReferenceScan(values, chart.Bottom.ScreenToValue(chart.Plot.Left),
                                                      chart.Bottom.ScreenToValue(chart.Plot.Right), s.KeepEdgePoints);
        // ASSERT ends the test at the first round that differs, rather than repeating similar
        // failures over the remaining rounds.
        ASSERT_EQ(s.FirstVisibleIndex, want.First) << "round " << round;
        ASSERT_EQ(s.LastVisibleIndex, want.Last) << "round " << round;
    }
}

// ---- paging -------------------------------------------------------------------------------
TEST(SeriesPaging, PageIndexRangeOfTheCurrentPage) {
    struct Case {
        int Count, PerPage, Page, First, Last;
    };
    // Pages count from 1, so page 3 of 25 points at 10 a page is 20..24. A page size of 0 or less
    // puts all points on one page. Page 5 would start at 40, beyond the points, and falls back to
    // 10..19, because the third page is not full; with 5 points there is no full page and 0..4
    // remains. INT_MAX checks that a start index too large for an int ends in the same fallback.
    const Case cases[] = {
        {0, 10, 1, -1, -1},
        {25, 0, 3, 0, 24},
        {25, -1, 1, 0, 24},
        {25, 10, 1, 0, 9},
        {25, 10, 3, 20, 24},
        {30, 10, 3, 20, 29},
        {5, 10, 1, 0, 4},
        // A page beyond the points falls back to the last full page.
        {30, 10, 4, 20, 29},
        {25, 10, 5, 10, 19},
        {25, 10, INT_MAX, 10, 19},
        {5, 10, 2, 0, 4},
    };
    for (const Case& c : cases) {
        TDrawChart chart;
        chart.PerPage = c.PerPage;
        chart.Page = c.Page;
        TNoteSeries s;
        s.SetParentChart(&chart);
        for (int i = 0; i < c.Count; ++i) s.AddY(i);
        // A value that none of the cases expects, so an output left unwritten shows up as a
        // failure.
        int first = 7, last = 7;
        s.PageIndexRange(first, last);
        EXPECT_EQ(first, c.First) << c.Count << " points, " << c.PerPage << " per page, page " << c.Page;
        EXPECT_EQ(last, c.Last) << c.Count << " points, " << c.PerPage << " per page, page " << c.Page;
        // The visible range of a paged chart is the page, whatever the axis
        // shows (it takes its range from the page).
        if (c.PerPage > 0) {
            // By the axis alone points 3..6 would be visible; page 3 of 25 must still give 20..24.
            test::ScaleAxis(chart.Bottom, 2.5, 6.5, chart.Plot.Left, chart.Plot.Right);
            s.CalcVisiblePointRange();
            EXPECT_EQ(s.FirstVisibleIndex, c.First);
            EXPECT_EQ(s.LastVisibleIndex, c.Last);
        }
    }
}

// ---- drawing loop -------------------------------------------------------------------------
TEST(SeriesDrawing, DrawnForwardFollowsTheAxisAndTheViewingSide) {
    struct Case {
        bool Horizontal, ViewedFromLeft, Inverted, Forward;
    };
    // A vertical series is drawn forward when the inversion and the viewing side agree, both off
    // or both on: each of the two reverses the order, so together they cancel out. For a
    // horizontal series only the inversion counts, as the last row shows.
    const Case cases[] = {
        {false, false, false, true}, {false, false, true, false}, {false, true, false, false},
        {false, true, true, true},   {true, false, false, true},  {true, false, true, false},
        {true, true, false, true},
    };
    for (const Case& c : cases) {
        TDrawChart chart;
        chart.ViewedFromLeft = c.ViewedFromLeft;
        (c.Horizontal ? chart.Left : chart.Bottom).SetInvertedQuiet(c.Inverted);
        std::unique_ptr<TNoteSeries> s =
            c.Horizontal ? std::make_unique<TFlatSeries>() : std::make_unique<TNoteSeries>();
        s->SetParentChart(&chart);
        // Set by hand instead of being calculated, as the series has no points; only the direction
        // of the walk is under test.
        s->FirstVisibleIndex = 2;
        s->LastVisibleIndex = 4;
        EXPECT_EQ(s->ValuesDrawnForward(), c.Forward) << c.Horizontal << c.ViewedFromLeft << c.Inverted;
        EXPECT_EQ(s->FirstDrawnIndex(), c.Forward ? 2 : 4);
        EXPECT_EQ(s->LastDrawnIndex(), c.Forward ? 4 : 2);
        // The order among whole series follows the viewing side alone, unlike the order of the
        // points within one.
        EXPECT_EQ(s->SeriesDrawnForward(), !c.ViewedFromLeft);
        s->DrawVisiblePoints();
        EXPECT_EQ(s->Drawn, (c.Forward ? std::vector<int>{2, 3, 4} : std::vector<int>{4, 3, 2}));
    }
}

// The expected log nests the points inside the series: its entity opens first, the four visible
// points open and close within it, and the last ">" belongs to the series.
TEST(SeriesDrawing, EachPointIsItsOwnEntityAndTheSeriesOpensOneByItsTitle) {
    TDrawChart chart;
    TNoteSeries s;
    s.SetParentChart(&chart);
    for (int i = 0; i < 10; ++i) s.AddPointXY(i, i);
    test::ScaleAxis(chart.Bottom, 2.5, 6.5, chart.Plot.Left, chart.Plot.Right);
    s.CalcVisiblePointRange();
    s.BeginCanvasEntity();
    s.DrawVisiblePoints();
    // BeginCanvasEntity only opens the entity, so its caller has to close it once the points are
    // drawn.
    chart.Canvas().EndEntity();
    EXPECT_EQ(s.Drawn, (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(chart.Canvas().Entities,
              (std::vector<std::string>{"<Series1", "<3", ">", "<4", ">", "<5", ">", "<6", ">", ">"}));

    // Nothing visible draws nothing; a canvas without entities gets none.
    s.Drawn.clear();
    chart.Canvas().Entities.clear();
    // An index of -1 has to stop the loop altogether. The entity log was cleared before this step,
    // so it also shows that no stray entity was opened.
    s.FirstVisibleIndex = s.LastVisibleIndex = -1;
    s.DrawVisiblePoints();
    // Turning entities off affects the log only: points 0 and 1 must still be drawn.
    chart.Canvas().SupportsEntities = false;
    s.FirstVisibleIndex = 0;
    s.LastVisibleIndex = 1;
    s.DrawVisiblePoints();
    EXPECT_EQ(s.Drawn, (std::vector<int>{0, 1}));
    EXPECT_TRUE(chart.Canvas().Entities.empty());
}

// Points carry their per-point visual into their entity; a disabled
// template keeps them out of the entities.
TEST(SeriesDrawing, PointEntitiesCarryTheirVisuals) {
    TDrawChart chart;
    TNoteSeries s;
    s.SetParentChart(&chart);
    for (int i = 0; i < 3; ++i) s.AddY(i);
    TSeriesPointVisual own(nullptr);
    s.Visuals().SetItem(1, &own);
    s.FirstVisibleIndex = 0;
    s.LastVisibleIndex = 2;
    s.DrawVisiblePoints();
    // Only point 1 has a visual of its own, so only its entity carries an object, marked by the
    // star.
    EXPECT_EQ(chart.Canvas().Entities, (std::vector<std::string>{"<0", ">", "<1*", ">", "<2", ">"}));

    TSeriesPointVisual templ(&s);
    // From here a point without its own visual gets one made from the template while it is drawn,
    // so 0 and 2 carry an object as well.
    s.Visuals().SetTemplate(&templ);
    chart.Canvas().Entities.clear();
    s.DrawVisiblePoints();
    EXPECT_EQ(chart.Canvas().Entities, (std::vector<std::string>{"<0*", ">", "<1*", ">", "<2*", ">"}));
    EXPECT_NE(s.Visuals().Existing(2), nullptr);  // a copy of the template

    // Disabling the template switches entities off for all three points, including point 1 with
    // its own visual, but not their drawing.
    templ.Enabled = false;
    chart.Canvas().Entities.clear();
    s.Drawn.clear();
    s.DrawVisiblePoints();
    EXPECT_TRUE(chart.Canvas().Entities.empty());
    EXPECT_EQ(s.Drawn, (std::vector<int>{0, 1, 2}));
    // Both visuals are locals declared after the series and are destroyed before it, so they are
    // detached while they still exist.
    s.Visuals().SetTemplate(nullptr);
    s.Visuals().SetItem(1, nullptr);
}

// A point that fails to draw still closes its entity.
TEST(SeriesDrawing, FailingPointClosesItsEntity) {
    // Throws from inside an open entity, the one moment at which a missing close would leave the
    // canvas nested wrongly for what is drawn next.
    struct TFailing : TNoteSeries {
        void DrawPoint(int) override { throw ChartException("bad point"); }
    };
    TDrawChart chart;
    TFailing s;
    s.SetParentChart(&chart);
    s.AddY(1);
    s.FirstVisibleIndex = s.LastVisibleIndex = 0;
    EXPECT_THROW(s.DrawVisiblePoints(), ChartException);
    EXPECT_EQ(chart.Canvas().Entities, (std::vector<std::string>{"<0", ">"}));
}

// The handlers write to the same log as the chart's tool notifications, which makes the order
// between the two visible: on both sides of the values, tools are told before the series' own
// event runs.
TEST(SeriesDrawing, ToolsHearBeforeTheDrawValuesEvents) {
    TDrawChart chart;
    TNoteSeries s;
    s.SetParentChart(&chart);
    s.BeforeDrawValues = [&](TChartSeries&) { chart.Calls.push_back("before"); };
    s.AfterDrawValues = [&](TChartSeries&) { chart.Calls.push_back("after"); };
    s.FireBeforeDrawValues();
    s.FireAfterDrawValues();
    EXPECT_EQ(chart.Calls, (std::vector<std::string>{"tools 1", "before", "tools 4", "after"}));
}

// The open form leaves out its end index and the closed form includes it. From 3 to 3 that means
// no index against one, and a closed range whose end lies before its start is empty rather than
// reversed.
TEST(SeriesDrawing, IndexRanges) {
    EXPECT_EQ(TChartSeries::IndexRangeOpen(2, 5), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(TChartSeries::IndexRangeClosed(2, 5), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_TRUE(TChartSeries::IndexRangeOpen(3, 3).empty());
    EXPECT_EQ(TChartSeries::IndexRangeClosed(3, 3), (std::vector<int>{3}));
    EXPECT_TRUE(TChartSeries::IndexRangeClosed(4, 3).empty());
}

// ---- conversions --------------------------------------------------------------------------
// Bottom 0..10 over x 100..600 (50 px a unit), left 0..100 over y 450..50
// (4 px a unit).
TEST(SeriesConversions, ValuesAndPixelsThroughTheSeriesAxes) {
    TDrawChart chart;
    TNoteSeries s;
    s.SetParentChart(&chart);
    s.AddPointXY(2, 25);
    s.AddPointXY(10, 100);
    s.AddPointXY(10.02, 0);
    // X is 100 + 5 * 50 = 350. Y counts up from the bottom edge, so 25 becomes 450 - 25 * 4 = 350.
    EXPECT_EQ(s.ScreenXOfValue(5), 350);
    EXPECT_EQ(s.ScreenYOfValue(25), 350);
    EXPECT_EQ(s.ScreenXOfPoint(0), 200);
    EXPECT_EQ(s.ScreenYOfPoint(0), 350);
    int x = 0, y = 0;
    s.ScreenPosOfPoint(1, x, y);
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 50);
    EXPECT_DOUBLE_EQ(s.ValueAtScreenX(350), 5);
    EXPECT_DOUBLE_EQ(s.ValueAtScreenY(350), 25);
    // Sizes are lengths, not positions, so the left edge at 100 plays no part: 2 * 50 = 100.
    // Negative sizes give 0 instead of a negative length.
    EXPECT_EQ(s.XSizeInPixels(2), 100);
    EXPECT_EQ(s.YSizeInPixels(10), 40);
    EXPECT_EQ(s.XSizeInPixels(0), 0);
    EXPECT_EQ(s.XSizeInPixels(-3), 0);
    // A vertical series measures its mandatory value along Y: 450 - 50 * 4 = 250.
    EXPECT_EQ(s.ScreenOfMandatoryValue(50), 250);
    EXPECT_TRUE(s.PointInChartRect(0));
    EXPECT_TRUE(s.PointInChartRect(1));  // on the corner
    // 100 + 10.02 * 50 = 601, one pixel beyond the right edge at 600, while the edge itself still
    // counts as inside.
    EXPECT_FALSE(s.PointInChartRect(2));  // x 601

    // The series' choice of axes decides which axis converts.
    test::ScaleAxis(chart.Top, 0, 5, 100, 600);
    // Both new scales differ from the old ones, so using the wrong axis shows: 5 on top is 100 + 5
    // * 100 = 600, and 100 on the right is 450 - 100 * 2 = 250.
    test::ScaleAxis(chart.Right, 0, 200, 50, 450);
    s.SetHorizAxis(aTopAxis);
    s.SetVertAxis(aRightAxis);
    EXPECT_EQ(s.ScreenXOfValue(5), 600);
    EXPECT_EQ(s.ScreenYOfValue(100), 250);

    TFlatSeries h;
    h.SetParentChart(&chart);
    // Goes through the bottom axis, giving 100 + 5 * 50 = 350; the left axis would have given 430.
    EXPECT_EQ(h.ScreenOfMandatoryValue(5), 350);

    // Without a chart nothing converts.
    TNoteSeries alone;
    EXPECT_EQ(alone.ScreenXOfValue(5), 0);
    EXPECT_EQ(alone.ValueAtScreenY(5), 0);
}

// ---- axis choice --------------------------------------------------------------------------
TEST(SeriesAxes, ChoicesResolveToTheChartsAxes) {
    TDrawChart chart;
    // The second constructor argument tells the directions apart: true for the horizontal axis,
    // false for the vertical one added next.
    chart.Custom.push_back(std::make_unique<TChartAxis>(nullptr, true, true));
    chart.Custom.push_back(std::make_unique<TChartAxis>(nullptr, false, true));
    TChartAxis& customH = *chart.Custom[0];
    TChartAxis& customV = *chart.Custom[1];
    TNoteSeries s;
    EXPECT_EQ(s.HorizAxisRef(), nullptr);
    s.SetParentChart(&chart);
    struct Case {
        THorizAxis H;
        TVertAxis V;
        TChartAxis* Custom;
        TChartAxis* WantH;
        TChartAxis* WantV;
    };
    // "Both" resolves to a single axis, bottom or left, where one reference is needed. The custom
    // choices fall back to the same two while no custom axis is set.
    const Case cases[] = {
        {aBottomAxis, aLeftAxis, nullptr, &chart.Bottom, &chart.Left},
        {aTopAxis, aRightAxis, nullptr, &chart.Top, &chart.Right},
        {aBothHorizAxis, aBothVertAxis, nullptr, &chart.Bottom, &chart.Left},
        {aCustomHorizAxis, aCustomVertAxis, nullptr, &chart.Bottom, &chart.Left},
    };
    for (const Case& c : cases) {
        s.SetHorizAxis(c.H);
        s.SetVertAxis(c.V);
        EXPECT_EQ(s.HorizAxisRef(), c.WantH) << c.H;
        EXPECT_EQ(s.VertAxisRef(), c.WantV) << c.V;
    }
    // "Both" uses either axis of its direction.
    s.SetHorizAxis(aBothHorizAxis);
    s.SetVertAxis(aLeftAxis);
    EXPECT_TRUE(s.UsesAxis(chart.Top));
    EXPECT_TRUE(s.UsesAxis(chart.Bottom));
    EXPECT_TRUE(s.UsesAxis(chart.Left));
    EXPECT_FALSE(s.UsesAxis(chart.Right));
    EXPECT_EQ(s.ValueListOfAxis(chart.Top), &s.XValues());
    EXPECT_EQ(s.ValueListOfAxis(chart.Left), &s.YValues());
    // An axis the series does not use has no value list, so callers must expect nullptr here.
    EXPECT_EQ(s.ValueListOfAxis(chart.Right), nullptr);
    EXPECT_EQ(s.ValueAxis(), &chart.Left);
    // Attachment ignores UsesAxes and looks at the direction asked for.
    EXPECT_TRUE(s.AttachedAlong(chart.Top, true));
    EXPECT_FALSE(s.AttachedAlong(chart.Top, false));
    EXPECT_TRUE(s.AttachedAlong(chart.Left, false));
    EXPECT_FALSE(s.AttachedAlong(chart.Right, false));

    // Handing over a custom axis also switches the choice itself to the custom kind, so no
    // separate SetHorizAxis call is needed.
    s.SetCustomHorizAxis(&customH);
    s.SetCustomVertAxis(&customV);
    EXPECT_EQ(s.GetHorizAxis(), aCustomHorizAxis);
    EXPECT_EQ(s.HorizAxisRef(), &customH);
    EXPECT_EQ(s.VertAxisRef(), &customV);
    // Another choice forgets the custom axis; nullptr goes back to the
    // standard axis.
    s.SetHorizAxis(aTopAxis);
    EXPECT_EQ(s.GetCustomHorizAxis(), nullptr);
    s.SetCustomVertAxis(nullptr);
    EXPECT_EQ(s.GetVertAxis(), aLeftAxis);
    EXPECT_EQ(s.VertAxisRef(), &chart.Left);

    // The references are resolved through the chart, so leaving it must make them nullptr again
    // rather than keep pointing at its axes.
    s.SetParentChart(nullptr);
    EXPECT_EQ(s.HorizAxisRef(), nullptr);
    EXPECT_EQ(s.VertAxisRef(), nullptr);
}

// Rewinds before reading to get the whole content, and again afterwards so that the same stream
// can be read as a component next.
std::string Bytes(TMemoryStream& m) {
    std::string bin(static_cast<size_t>(m.GetSize()), '\0');
    m.SetPosition(0);
    m.Read(bin.data(), bin.size());
    m.SetPosition(0);
    return bin;
}

// Turns object text into a binary stream, rewound because the reader starts at the current
// position. This lets a test feed in property values that a series would not write itself.
TMemoryStream FromText(const std::string& text) {
    TMemoryStream m;
    const std::string bin = ObjectTextToBinary(text);
    m.Write(bin.data(), bin.size());
    m.SetPosition(0);
    return m;
}

// The custom axes are stored by their index in the chart; an index the
// chart does not have is a reading error and leaves the standard axis.
TEST(SeriesAxes, CustomAxesStreamAsCheckedIndexes) {
    TDrawChart chart;
    // Gives three axes of which only index 1 is vertical, so the stored indexes 2 and 1 cannot be
    // mistaken for a default of 0.
    for (int i = 0; i < 3; ++i) chart.Custom.push_back(std::make_unique<TChartAxis>(nullptr, i != 1, true));
    TClassRegistry reg;
    // Reading without a target object has to create the series from the class name in the stream,
    // for which the class must be registered.
    reg.Register<TChartSeries>();
    {
        TChartSeries s(nullptr);
        s.SetName("Series1");
        s.SetParentChart(&chart);
        s.SetCustomHorizAxis(chart.Custom[2].get());
        s.SetCustomVertAxis(chart.Custom[1].get());
        s.SetIdentifier("run");
        // Only the low six bits are kept: 0xFF comes out as 0x3F, the 63 expected in the text
        // below.
        s.SetStyleFlags(0xFF);
        TMemoryStream m;
        WriteComponentToStream(s, m);
        const std::string text = ObjectBinaryToText(Bytes(m));
        for (const char* line : {"HorizAxis = aCustomHorizAxis", "VertAxis = aCustomVertAxis", "CustomHorizAxis = 2",
                                 "CustomVertAxis = 1", "Identifier = 'run'", "Style = 63"})
            EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

        // Read into a series of the chart: resolved at once.
        TChartSeries r(nullptr);
        r.SetParentChart(&chart);
        ReadComponentFromStream(m, reg, &r);
        EXPECT_EQ(r.HorizAxisRef(), chart.Custom[2].get());
        EXPECT_EQ(r.VertAxisRef(), chart.Custom[1].get());
        EXPECT_EQ(r.GetIdentifier(), "run");
        EXPECT_EQ(r.GetStyleFlags(), 0x3F);

        // Read without a chart: resolved when the series joins one.
        m.SetPosition(0);
        // The reader creates the object here, so the unique_ptr takes ownership. The cast relies
        // on the stream holding a TChartSeries.
        std::unique_ptr<TChartSeries> later(static_cast<TChartSeries*>(ReadComponentFromStream(m, reg)));
        // With no chart there is nothing to look the index up in, so it waits until SetParentChart
        // below.
        EXPECT_EQ(later->HorizAxisRef(), nullptr);
        later->SetParentChart(&chart);
        EXPECT_EQ(later->HorizAxisRef(), chart.Custom[2].get());
        EXPECT_EQ(later->VertAxisRef(), chart.Custom[1].get());
    }
    // The chart has three axes, so 3 is the first index past the end; the other two values cover a
    // negative index and the largest int.
    for (const char* bad : {"3", "-1", "2147483647"}) {
        TChartSeries r(nullptr);
        r.SetParentChart(&chart);
        TMemoryStream m = FromText(std::string("object Series1: TChartSeries\n  CustomHorizAxis = ") + bad + "\nend\n");
        EXPECT_THROW(ReadComponentFromStream(m, reg, &r), EReadError) << bad;
        // The error must leave nothing half set: both the resolved axis and the stored choice are
        // still the standard ones.
        EXPECT_EQ(r.HorizAxisRef(), &chart.Bottom) << bad;
        EXPECT_EQ(r.GetHorizAxis(), aBottomAxis) << bad;
    }
    // Without a chart a bad index waits and is dropped when the series
    // joins one.
    TMemoryStream m = FromText("object Series1: TChartSeries\n  CustomVertAxis = 7\nend\n");
    std::unique_ptr<TChartSeries> r(static_cast<TChartSeries*>(ReadComponentFromStream(m, reg)));
    r->SetParentChart(&chart);
    EXPECT_EQ(r->VertAxisRef(), &chart.Left);
}

// ---- element settings ---------------------------------------------------------------------
TEST(SeriesSettings, SettersRepaintOnlyOnChange) {
    TDrawChart chart;
    TNoteSeries s;
    s.SetParentChart(&chart);
    // These are the values a fresh series already has. If a default changes, its entry here has to
    // change with it, or the call will count as a repaint.
    const std::vector<std::function<void()>> same = {
        [&] { s.SetDepth(-1); },
        [&] { s.SetDepthSlot(-1); },
        [&] { s.SetCursor(crDefault); },
        [&] { s.SetShowInLegend(true); },
        [&] { s.SetValueFormat("#,##0.###"); },
        [&] { s.SetPercentFormat("##0.## %"); },
    };
    const std::vector<std::function<void()>> changed = {
        [&] { s.SetDepth(5); },
        [&] { s.SetDepthSlot(2); },
        [&] { s.SetCursor(crHandPoint); },
        [&] { s.SetShowInLegend(false); },
        [&] { s.SetValueFormat("0.0"); },
        [&] { s.SetPercentFormat("0 %"); },
        [&] { s.Pen().SetColor(clRed); },
        [&] { s.Brush().SetStyle(bsClear); },
    };
    // Attaching the series may already have asked for repaints, so the count starts here.
    chart.Invalidations = 0;
    for (const auto& f : same) f();
    EXPECT_EQ(chart.Invalidations, 0);
    for (size_t i = 0; i < changed.size(); ++i) {
        changed[i]();
        // The count must grow by exactly one for a call, which catches a setter that repaints
        // twice as well as one that does not repaint.
        EXPECT_EQ(chart.Invalidations, static_cast<int>(i) + 1) << i;
    }
}

// Either argument may be the descendant, so the answer does not depend on which series is asked.
// Siblings are different kinds, while a plain TChartSeries is the same kind as any series derived
// from it.
TEST(SeriesSettings, SameKindWhenEitherClassInheritsFromTheOther) {
    TChartSeries base(nullptr);
    TKindSeries kind;
    TKindChildSeries child;
    TOtherKindSeries other;
    EXPECT_TRUE(kind.IsSameKind(child));
    EXPECT_TRUE(child.IsSameKind(kind));
    EXPECT_TRUE(kind.IsSameKind(kind));
    EXPECT_TRUE(base.IsSameKind(other));
    EXPECT_FALSE(kind.IsSameKind(other));
    EXPECT_FALSE(other.IsSameKind(child));
}

// ---- depth --------------------------------------------------------------------------------
TEST(SeriesDepth, SlotsAreHandedOutInTurn) {
    TDrawChart chart;
    chart.View3D = true;
    TNoteSeries a, b, fixed, c;
    for (TNoteSeries* s : {&a, &b, &fixed, &c}) s->SetParentChart(&chart);
    fixed.SetDepthSlot(5);
    chart.LastDepthSlot = -1;
    // The order of the loop decides the result: from -1 the counter gives 0 to a and 1 to b, the
    // fixed slot raises it to 5, and c takes 6. Slots 2 to 4 stay unused.
    for (TNoteSeries* s : {&a, &b, &fixed, &c}) s->AssignZOrder();
    EXPECT_EQ(a.ZOrderIndex, 0);
    EXPECT_EQ(b.ZOrderIndex, 1);
    EXPECT_EQ(c.ZOrderIndex, 6);  // after the fixed slot raised the counter
    EXPECT_EQ(chart.LastDepthSlot, 6);
    EXPECT_EQ(fixed.EffectiveZOrder(), 5);
    EXPECT_EQ(c.EffectiveZOrder(), 6);
    EXPECT_EQ(fixed.LargestZValue(), 5);
    EXPECT_EQ(c.SmallestZValue(), 6);

    // In 2D every automatic slot is 0 and the counter stays.
    chart.View3D = false;
    chart.LastDepthSlot = -1;
    b.AssignZOrder();
    EXPECT_EQ(b.ZOrderIndex, 0);
    EXPECT_EQ(chart.LastDepthSlot, -1);
}

TEST(SeriesDepth, DepthRangeOfTheSlot) {
    struct Case {
        int SlotPixels, ZOrder, Depth, Start, End, Middle;
    };
    // The start is the slot times its pixels. The end adds the depth, or a whole slot when the
    // depth is -1, and the middle adds half of that: slot 1 of 24 pixels with depth 10 gives 24,
    // 34 and 24 + 5 = 29. Integer halving explains 5 / 2 = 2 and -3 / 2 = -1.
    const Case cases[] = {
        {24, 1, -1, 24, 48, 36},
        {24, 0, -1, 0, 24, 12},
        {24, 1, 10, 24, 34, 29},
        {24, 2, 0, 48, 48, 48},
        {5, 0, -1, 0, 5, 2},
        // A negative depth halves toward zero.
        {5, 0, -3, 0, -3, -1},
    };
    for (const Case& c : cases) {
        TDrawChart chart;
        chart.SlotDepth = c.SlotPixels;
        TNoteSeries s;
        s.SetParentChart(&chart);
        s.ZOrderIndex = c.ZOrder;
        // -1 is the default and means a depth of one whole slot, so those cases leave the setting
        // untouched.
        if (c.Depth != -1) s.SetDepth(c.Depth);
        s.ComputeDepthRange();
        EXPECT_EQ(s.DepthStart(), c.Start);
        EXPECT_EQ(s.DepthEnd(), c.End);
        EXPECT_EQ(s.DepthMiddle(), c.Middle);
        // The marks take the middle of the series' depth, so they have to follow when the range is
        // computed again.
        EXPECT_EQ(s.Marks().ZPosition, c.Middle);
    }
}

// Only active series count for a slot. Slot 0 holds a and c, slot 1 holds b and the inactive d, so
// b has its slot to itself; the first of a slot is the earliest active series in it.
TEST(SeriesDepth, SharedSlotsAndTheFirstOfASlot) {
    TDrawChart chart;
    TNoteSeries a, b, c, d;
    for (TNoteSeries* s : {&a, &b, &c, &d}) s->SetParentChart(&chart);
    a.SetDepthSlot(0);
    b.SetDepthSlot(1);
    c.SetDepthSlot(0);
    d.SetDepthSlot(1);
    d.SetActive(false);
    EXPECT_TRUE(a.SharesZOrder());
    EXPECT_TRUE(c.SharesZOrder());
    EXPECT_FALSE(b.SharesZOrder());  // d is inactive
    EXPECT_TRUE(a.FirstInDepthSlot());
    EXPECT_FALSE(c.FirstInDepthSlot());
    EXPECT_TRUE(b.FirstInDepthSlot());
    EXPECT_FALSE(d.FirstInDepthSlot());  // inactive
    a.SetActive(false);
    // With a inactive, c moves up to be the first of slot 0 and no longer shares it with anyone.
    EXPECT_TRUE(c.FirstInDepthSlot());
    EXPECT_FALSE(c.SharesZOrder());
    a.SetActive(true);
    // A chart without depth ordering shares nothing; nor do series with Z
    // values.
    chart.DepthOrder = false;
    EXPECT_FALSE(a.SharesZOrder());
    chart.DepthOrder = true;
    c.HasZValues = true;
    // One partner with Z values is enough to end the sharing for both, not just for the series
    // that has them.
    EXPECT_FALSE(a.SharesZOrder());
    EXPECT_FALSE(c.SharesZOrder());
}

// ---- mouse --------------------------------------------------------------------------------
TEST(SeriesMouse, EnteringAndLeavingAreReportedOnce) {
    TDrawChart chart;
    TNoteSeries s;
    s.SetParentChart(&chart);
    s.HotX = 10;
    // Nothing to tell: the points are not even searched.
    EXPECT_FALSE(s.CheckMouseOver(10, 0));
    EXPECT_EQ(s.Asked, 0);

    std::vector<std::string> events;
    s.OnMouseEnter = [&](TChartSeries&) { events.push_back("enter"); };
    s.OnMouseLeave = [&](TChartSeries&) { events.push_back("leave"); };
    EXPECT_FALSE(s.CheckMouseOver(5, 0));
    EXPECT_TRUE(s.CheckMouseOver(10, 0));
    // Staying over the points still returns true, but must not report entering a second time; the
    // event list below holds a single "enter".
    EXPECT_TRUE(s.CheckMouseOver(10, 0));
    EXPECT_TRUE(s.MouseOver);
    EXPECT_FALSE(s.CheckMouseOver(5, 0));
    EXPECT_FALSE(s.CheckMouseOver(5, 0));
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_EQ(chart.Cursor, crDefault);

    // A cursor of its own is shown over the points and given back when the
    // series leaves the chart.
    chart.SavedCursor = crArrow;
    s.SetCursor(crHandPoint);
    EXPECT_TRUE(s.CheckMouseOver(10, 0));
    EXPECT_EQ(chart.Cursor, crHandPoint);
    // The series leaves while the mouse is still over it, so no later mouse move could give the
    // cursor back.
    s.SetParentChart(nullptr);
    EXPECT_EQ(chart.Cursor, crArrow);

    // The enter and leave handlers are still set here, so this also shows that they do not count
    // as click events.
    EXPECT_FALSE(s.HasClickEvents());
    s.OnDblClick = [](TChartSeries&, int, TMouseButton, TShiftState, int, int) {};
    EXPECT_TRUE(s.HasClickEvents());
}

// ---- legend -------------------------------------------------------------------------------
// Y -3, 5, 2 (magnitudes total 10) at X 0, 1, 2; labels "", "B", "".
TEST(SeriesLegend, ItemTextsOfEveryStyle) {
    TNoteSeries s;
    s.AddPointXY(0, -3);
    s.AddPointXY(1, 5, "B");
    s.AddPointXY(2, 2);
    // Kept as a string of its own: written as "\x06B", the escape would take the B as a further
    // hex digit and produce a different character.
    const std::string sep = "\x06";
    struct Case {
        TLegendTextStyle Style;
        int Index;
        std::string Text;
    };
    // Percentages divide by the sum of magnitudes, 3 + 5 + 2 = 10, and keep the sign of the value:
    // -3 gives -30 %. Where the label is empty the separator is dropped too, so point 0 shows a
    // bare "-3".
    const Case cases[] = {
        {ltsPlain, 1, "B"},
        {ltsPlain, 0, ""},
        {ltsLeftValue, 1, "5" + sep + "B"},
        {ltsLeftValue, 0, "-3"},
        {ltsRightValue, 1, "B" + sep + "5"},
        {ltsRightValue, 2, "2"},
        {ltsLeftPercent, 1, "50 %" + sep + "B"},
        {ltsLeftPercent, 0, "-30 %"},  // no magnitude of the value itself
        {ltsRightPercent, 1, "B" + sep + "50 %"},
        {ltsRightPercent, 2, "20 %"},
        {ltsXValue, 2, "2"},
        {ltsValue, 1, "5"},
        {ltsPercent, 2, "20 %"},
        {ltsXAndValue, 1, "1" + sep + "5"},
        {ltsXAndPercent, 0, "0" + sep + "-30 %"},
    };
    for (const Case& c : cases) EXPECT_EQ(s.LegendItemText(c.Index, c.Style), c.Text) << c.Style << " " << c.Index;

    s.ValueFormat = "0.00";
    EXPECT_EQ(s.LegendItemText(2, ltsRightValue), "2.00");
    // The X value has no axis to format it here, so it picks up the series' own format and turns
    // from "2" into "2.00".
    EXPECT_EQ(s.LegendItemText(2, ltsXValue), "2.00");  // no chart: the value format
    // On a chart the X text is the horizontal axis' label.
    TDrawChart chart;
    s.SetParentChart(&chart);
    chart.Bottom.SetAxisValuesFormat("0.0 mm");
    EXPECT_EQ(s.LegendItemText(2, ltsXAndValue), "2.0 mm" + sep + "2.00");
    s.SetParentChart(nullptr);  // the chart goes first
    // A total of 0 counts as 100 %.
    TNoteSeries zero;
    zero.AddY(0);
    zero.AddY(0);
    // Avoids dividing by a total of 0, with the result that both points show 100 %.
    EXPECT_EQ(zero.LegendItemText(1, ltsPercent), "100 %");
    // Three points end at index 2, so 3 is the first index that must be refused.
    EXPECT_THROW(s.LegendItemText(3, ltsValue), ChartException);
}

// Drawing a legend item borrows the series' brush and changes it for a moment. The test checks
// that the symbol sees the change while the series keeps its style and no repaint is requested.
TEST(SeriesLegend, ItemDrawingHoldsRepaintsAndLeavesTheBrush) {
    TDrawChart chart;
    TNoteSeries s;
    s.SetParentChart(&chart);
    s.SetSeriesColor(clRed);
    s.AddY(1);
    s.AddNullPoint();
    s.AddY(3, "", clBlue);
    const TRect r = Rect(10, 20, 30, 30);

    // The series itself: its colour, the chart's colour behind; the brush
    // style the series prepares is used for the symbol only, unnoticed.
    s.LegendStyle = bsCross;
    chart.Invalidations = 0;
    // Index -1 stands for the series as a whole rather than one of its points.
    s.DrawLegendItem(-1, r);
    // Colours are logged with the blue byte first, so 0000FF is clRed. Style 6 is the bsCross the
    // series asked for, while its own brush must read bsSolid again afterwards.
    EXPECT_EQ(chart.Calls, (std::vector<std::string>{"brush 0000FF style 6 back FFFFFF", "symbol 10,20"}));
    EXPECT_EQ(s.Brush().GetStyle(), bsSolid);
    EXPECT_TRUE(chart.RepaintEnabled);
    EXPECT_EQ(chart.Invalidations, 0);

    // A point with its own colour over the legend's background; the series
    // may choose another background.
    chart.Calls.clear();
    s.LegendStyle = -1;
    chart.LegendBack = clYellow;
    s.DrawLegendItem(2, r);
    s.LegendBack = clGreen;
    s.DrawLegendItem(0, r);
    // Unlike clNone, which makes the stub keep quiet, clDefault is handed on as the background and
    // has to be resolved to the legend's yellow.
    s.LegendBack = clDefault;  // back to the legend's
    s.DrawLegendItem(0, r);
    EXPECT_EQ(chart.Calls,
              (std::vector<std::string>{"brush FF0000 style 0 back 00FFFF", "symbol 10,20",
                                        "brush 0000FF style 0 back 008000", "symbol 10,20",
                                        "brush 0000FF style 0 back 00FFFF", "symbol 10,20"}));

    // The series' pen outlines the symbol unless the legend hands the
    // chart a symbol pen.
    s.Pen().SetColor(clMaroon);
    s.DrawLegendItem(0, r);
    EXPECT_EQ(chart.Canvas().Pen().GetColor(), clMaroon);
    TChartPen symbolPen;
    symbolPen.SetColor(clNavy);
    // The chart holds a plain pointer to a local pen, which is why it is cleared again once the
    // check is done.
    chart.SymbolPen = &symbolPen;
    s.DrawLegendItem(0, r);
    EXPECT_EQ(chart.Canvas().Pen().GetColor(), clNavy);
    chart.SymbolPen = nullptr;

    // A null point and a series that colours each point draw no symbol.
    chart.Calls.clear();
    s.DrawLegendItem(1, r);
    s.SetColorEachPoint(true);
    s.DrawLegendItem(-1, r);
    EXPECT_TRUE(chart.Calls.empty());
    // The items without a symbol must leave repainting enabled as well.
    EXPECT_TRUE(chart.RepaintEnabled);
}

// Without a chart an untitled series has no name to show; on a chart it is named by its position,
// so b, attached second, becomes "Series2". The \x06 separator stays in the display title, but
// SeriesTitleOrName turns it into a space.
TEST(SeriesLegend, TitlesOfSeries) {
    TDrawChart chart;
    TNoteSeries a, b;
    EXPECT_EQ(b.DisplayTitle(), "");
    a.SetParentChart(&chart);
    b.SetParentChart(&chart);
    EXPECT_EQ(b.DisplayTitle(), "Series2");
    EXPECT_EQ(SeriesTitleOrName(b), "Series2");
    b.SetTitle("X\x06Y");
    EXPECT_EQ(b.DisplayTitle(), "X\x06Y");
    EXPECT_EQ(SeriesTitleOrName(b), "X Y");
}

// ---- gallery ------------------------------------------------------------------------------
TEST(SeriesGallery, ThumbnailLookAndTheOneSubType) {
    TDrawChart chart;
    TNoteSeries a, b;
    a.SetParentChart(&chart);
    b.SetParentChart(&chart);
    a.SetupAsGalleryThumbnail(true, 0);
    b.SetupAsGalleryThumbnail(true, 0);
    EXPECT_EQ(a.GetSeriesColor(), chart.PaletteColorFor(0));
    EXPECT_EQ(b.GetSeriesColor(), chart.PaletteColorFor(3));
    EXPECT_TRUE(a.GetColorEachPoint());
    EXPECT_FALSE(a.Marks().GetVisible());
    EXPECT_EQ(a.Marks().GetDrawEvery(), 2);
    EXPECT_EQ(a.Marks().Font().GetSize(), 7);
    EXPECT_EQ(a.Marks().GetCallout()->GetLength(), 4);
    // A disabled thumbnail turns silver in place of its palette colour, replacing what the enabled
    // call set before.
    b.SetupAsGalleryThumbnail(false, 0);
    EXPECT_EQ(b.GetSeriesColor(), clSilver);
    std::vector<std::string> names;
    // Sub-types are reported through a callback, one name a call; the base behaviour offers a
    // single "Normal".
    a.AddGallerySubTypes([&](const std::string& n) { names.push_back(n); });
    EXPECT_EQ(names, std::vector<std::string>{"Normal"});
}

}  // namespace
}  // namespace qmx
