/*
 * Checks that a series keeps its value lists, colours, labels and visuals in step while points are
 * added, appended in bulk, sorted and deleted, and that its chart and dependants hear of it. Small
 * doubles stand around the series: a chart that counts events and repaints, a dependant that logs
 * calls, and a series with a third column. The helpers copy lists into vectors, so a whole state
 * is compared at once. Counters and logs keep growing within a test, so a test clears them or
 * takes a baseline just before the step it measures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/canvas.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/engine/labels_list_p.h"
#include "charts/engine/series.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/streams.h"
#include "series_test_chart.h"

namespace qmx {
namespace {

// A chart that announces series coming and going and repaints for them, as
// the panel does; its chart rectangle is 100 x 100.
class TTestChart : public test::TSeriesTestChart {
public:
    TTestChart() { Plot = {0, 0, 100, 100}; }
    void AddSeries(TChartSeries& s) override {
        // The base class does its own part first, so the event and the repaint go out after it;
        // removal keeps the same order.
        TSeriesTestChart::AddSeries(s);
        BroadcastSeriesEvent(s, TChartSeriesEvent::Added);
        Invalidate();
    }
    void RemoveSeries(TChartSeries& s) override {
        TSeriesTestChart::RemoveSeries(s);
        BroadcastSeriesEvent(s, TChartSeriesEvent::Removed);
        Invalidate();
    }
};

// A dependant that records what its source asks of it, by code.
class TFollower : public TChartSeries {
public:
    explicit TFollower(TComponent* owner = nullptr) : TChartSeries(owner) {}
    // Nothing is copied from the source: a call leaves just its code and index in the log. Code 1
    // is one point copied, 2 a deletion, 3 a full copy and 0 a clear.
    void CopyPoint(TChartSeries&, int index) override { Calls.push_back({1, index}); }
    void CopyAllPointsOf(TChartSeries&) override { Calls.push_back({3, 0}); }
    // The index is -1 when the source deletes a range, as
    // DeletePointsRemovesTheRangeOfEveryPerPointList expects.
    void SourcePointDeleted(TChartSeries&, int index) override { Calls.push_back({2, index}); }
    void ClearPoints() override {
        Calls.push_back({0, 0});
        // Passed on to the real clear, because LinksAreForgottenWhenEitherSeriesGoes needs the
        // follower's own OnClearValues to fire while its source is notifying.
        TChartSeries::ClearPoints();
    }
    struct Call {
        int Code;
        int Index;
        // Lets EXPECT_EQ compare whole logs, so a missing, extra or reordered call fails the test.
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> Calls;
};

// A series type with a third column, and one laid out horizontally.
class TZSeries : public TChartSeries {
public:
    // The base class is constructed before the member is initialised, so AddValueList runs on a
    // complete TChartSeries.
    TZSeries() : TChartSeries(nullptr), ZValues(AddValueList("Z")) {}
    using TChartSeries::SetHorizontalLayout;
    // A reference bound once at construction, not a copy: setting PendingValue through it reaches
    // the list the series fills when it adds a point.
    TChartValueList& ZValues;
};

// Compares by value later on, so it suits lists without NaN, which never equals itself; BitsOf
// serves the others.
std::vector<double> ValuesOf(const TChartValueList& l) { return {l.Values().begin(), l.Values().end()}; }

// Asks by point index instead of reading the label list, so the result has one entry per point
// even where the label list is shorter or absent.
std::vector<std::string> LabelsOf(const TChartSeries& s) {
    std::vector<std::string> out;
    for (int i = 0; i < s.PointCount(); ++i) out.push_back(s.GetPointLabel(i));
    return out;
}

// Stored colours, not the drawn ones: clDefault here means the point has no colour of its own,
// where PointColor would go on to the series or the palette.
std::vector<TColor> StoredColorsOf(const TChartSeries& s) {
    std::vector<TColor> out;
    for (int i = 0; i < s.PointCount(); ++i) out.push_back(s.GetStoredPointColor(i));
    return out;
}

// A call that does not throw gives "(no exception)", which then shows up as a mismatch with the
// expected message. Other exception types pass through and fail the test.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ChartException& e) {
        return e.what();
    }
    return "(no exception)";
}

// ---- adding ---------------------------------------------------------------------------------
TEST(Series, AddPointXYInsertsInXOrderBehindEqualX) {
    struct Row {
        TChartListOrder order;
        std::vector<int> indexes;
        std::vector<double> x, y;
    };
    // The points (2,5), (1,7), (2,9) arrive in this order in each row. Ascending: the first goes
    // to 0, X 1 goes before it at 0, and the second X 2 goes behind its equal at 2. Descending: 0,
    // then 1, then 1 again, between the equal X and X 1.
    const Row rows[] = {
        {loAscending, {0, 0, 2}, {1, 2, 2}, {7, 5, 9}},
        {loDescending, {0, 1, 1}, {2, 2, 1}, {5, 9, 7}},
        {loNone, {0, 1, 2}, {2, 1, 2}, {5, 7, 9}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.order));
        TZSeries s;
        s.XValues().SetOrder(row.order);
        std::vector<int> indexes;
        const double points[][3] = {{2, 5, 50}, {1, 7, 70}, {2, 9, 90}};
        for (const auto& p : points) {
            // AddPointXY takes no third coordinate, so the value has to be pending in the list
            // before the call. It is ten times Y, which lets the loop below check that the columns
            // moved together.
            s.ZValues.PendingValue = p[2];
            indexes.push_back(s.AddPointXY(p[0], p[1]));
        }
        EXPECT_EQ(indexes, row.indexes);
        EXPECT_EQ(ValuesOf(s.XValues()), row.x);
        EXPECT_EQ(ValuesOf(s.YValues()), row.y);
        // The third column follows its Y value.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(s.ZValues.GetValueAt(i), s.YValueAt(i) * 10);
    }
}

// A bulk append equals the same points added one by one inside an update
// bracket: the lists (bit for bit, NaN included), the order (a point out of
// X order goes where AddPointXY puts it), the third column's pending value,
// the statistics (running ones when they were up to date before), the
// sortedness the visible range relies on, the change counts, the pending
// values, colours and labels, and one announcement at the end.
std::vector<uint64_t> BitsOf(const TChartValueList& l) {
    std::vector<uint64_t> out;
    // Bits instead of doubles, because NaN is unequal to itself and 0.0 equals -0.0; the bit
    // patterns settle both cases.
    for (const double v : l.Values()) out.push_back(std::bit_cast<uint64_t>(v));
    return out;
}

// Sums are compared to the last bit. Floating-point addition depends on its order, so the bulk
// append has to add the values up in the same order as single additions do.
std::vector<uint64_t> StatisticsOf(const TChartValueList& l) {
    return {std::bit_cast<uint64_t>(l.SmallestValue()), std::bit_cast<uint64_t>(l.LargestValue()),
            std::bit_cast<uint64_t>(l.SumOfValues()), std::bit_cast<uint64_t>(l.SumOfAbsValues())};
}

TEST(Series, AppendPointsXYEqualsAddingEachPointInAnUpdateBracket) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    enum TBefore { None, Plain, Coloured, Labelled };
    struct Row {
        const char* Name;
        TChartListOrder Order;
        std::vector<double> Xy;  // x0, y0, x1, y1, ...
        TBefore Before;  // points the series had: (-1, 0) and (10, 4)
        bool StatisticsRead;  // read before the append, so kept running
    };
    // In "before the existing points" the series holds X -1 and 10: 11 and 12 go to the end, 5
    // goes between the old points, and 13 goes to the end again. In "descending after points" the
    // old points stand as 10, -1, and the result is 20, 10, 3, 1, -1.
    const Row rows[] = {
        {"empty", loAscending, {}, None, false},
        {"in order", loAscending, {0, 5, 1, -2, 1, 7, 3, 0.5}, None, false},
        {"in order, running statistics", loAscending, {0, 5, 1, -2, 1, 7, 3, 0.5}, Plain, true},
        {"out of order", loAscending, {2, 5, 1, 7, 2, 9, 0, 1, 4, 4}, None, true},
        {"before the existing points", loAscending, {11, 1, 12, 2, 5, 3, 13, 4}, Plain, true},
        {"descending", loDescending, {3, 1, 3, 2, 1, 3, 2, 4}, None, false},
        {"descending after points", loDescending, {3, 1, 20, 2, 1, 3}, Plain, true},
        {"no order", loNone, {2, 1, 1, 2, 3, 3}, Plain, true},
        {"no order, unsorted", loNone, {2, 1, 1, 2, 3, 3}, None, false},
        {"NaN in X and Y", loAscending, {0, 1, nan, 2, 1, nan, 0.5, 3, 2, 4}, Plain, true},
        {"NaN first, no order", loNone, {nan, 1, 2, 2}, None, false},
        {"NaN first, descending", loDescending, {nan, 1, 2, 2, 1, 3, 5, 4}, None, true},
        {"NaN after points, ascending", loAscending, {nan, 1, 11, 2, 12, 3}, Plain, false},
        {"X and Y both rising", loAscending, {0, 1, 1, 2, 1, 2, 3, 5}, None, true},
        {"both rising after points", loAscending, {10, 4, 11, 6, 12, 6}, Plain, false},
        {"rising, then Y falls", loAscending, {0, 1, 1, 2, 2, 0, 3, 5}, None, false},
        {"negative values", loAscending, {0, -5, 1, -1, 2, -7}, Plain, true},
        {"after a coloured point", loAscending, {0, 1, 2, 3, 1, 5, 11, 6}, Coloured, false},
        {"after a labelled point", loAscending, {0, 1, 2, 3, 1, 5, 11, 6}, Labelled, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TTestChart chart;
        TZSeries bulk, single;
        // Both series get the same history, so a difference found below can come just from the way
        // the new points were added.
        for (TZSeries* s : {&bulk, &single}) {
            s->SetParentChart(&chart);
            s->XValues().SetOrder(row.Order);
            s->ZValues.PendingValue = 3;
            if (row.Before == Coloured) s->AddPointXY(-1, 0, {}, clRed);
            else if (row.Before == Labelled) s->AddPointXY(-1, 0, "first");
            else if (row.Before == Plain) s->AddPointXY(-1, 0);
            if (row.Before != None) s->AddPointXY(10, 4);
            // Differs from the 3 of the existing points, so a new point that took its third value
            // from anywhere but the pending value would show.
            s->ZValues.PendingValue = 7.5;
            // Reading a sum brings the statistics up to date, so the append then has running
            // values to carry on instead of a fresh calculation.
            if (row.StatisticsRead)
                for (const TChartValueList* l : {&s->XValues(), &s->YValues(), &s->ZValues}) l->SumOfValues();
        }
        // Baselines for the change counts: the comparison below is of the growth caused by the
        // append, not of the totals.
        std::vector<std::uint64_t> counts, singleCounts;
        for (const TChartValueList* l : {&bulk.XValues(), &bulk.YValues(), &bulk.ZValues})
            counts.push_back(l->ChangeCount());
        for (const TChartValueList* l : {&single.XValues(), &single.YValues(), &single.ZValues})
            singleCounts.push_back(l->ChangeCount());
        int announced = 0;
        bulk.OnAfterAdd = [&](TChartSeries&, int) { ++announced; };
        chart.Events.clear();
        const int n = static_cast<int>(row.Xy.size() / 2);
        // X and Y lie interleaved, so both pointers advance by 2: X from elements 0, 2, 4 and Y
        // from 1, 3, 5. The guard is needed because an empty vector has no element 0 to take the
        // address of.
        if (n > 0) AppendPointsXY(bulk, &row.Xy[0], &row.Xy[1], 2, n);
        EXPECT_EQ(announced, 0);
        // Has to come before the bracket on the other series: that one sits in the same chart, and
        // its end announces a data change too.
        EXPECT_EQ(chart.Count(TChartSeriesEvent::DataChanged), n > 0 ? 1 : 0);
        single.BeginPointUpdate();
        for (int i = 0; i < n; ++i) single.AddPointXY(row.Xy[size_t(2 * i)], row.Xy[size_t(2 * i + 1)]);
        single.EndPointUpdate();
        const std::pair<const TChartValueList*, const TChartValueList*> lists[] = {
            {&bulk.XValues(), &single.XValues()},
            {&bulk.YValues(), &single.YValues()},
            {&bulk.ZValues, &single.ZValues},
        };
        // The index k ties each pair to its baseline, so the pairs must stay in the order X, Y, Z
        // used when the counts were taken.
        for (size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            const auto [b, o] = lists[k];
            EXPECT_EQ(b->ChangeCount() - counts[k], o->ChangeCount() - singleCounts[k]);
            EXPECT_EQ(b->KnownNonDecreasing(), o->KnownNonDecreasing());
            EXPECT_EQ(std::bit_cast<uint64_t>(b->PendingValue), std::bit_cast<uint64_t>(o->PendingValue));
            EXPECT_EQ(BitsOf(*b), BitsOf(*o));
            EXPECT_EQ(StatisticsOf(*b), StatisticsOf(*o));
        }
        EXPECT_EQ(bulk.HasColorList(), single.HasColorList());
        EXPECT_EQ(StoredColorsOf(bulk), StoredColorsOf(single));
        // LabelsOf reads an absent list and a list of blanks alike, so the number of entries is
        // compared as well.
        EXPECT_EQ(bulk.Labels().Count(), single.Labels().Count());
        EXPECT_EQ(LabelsOf(bulk), LabelsOf(single));
    }
}

// A handler that may refuse points sees every one of them, in order, as
// AddPointXY offers them.
TEST(Series, AppendPointsXYOffersEachPointToOnBeforeAdd) {
    TChartSeries s(nullptr);
    std::vector<double> offered;
    s.OnBeforeAdd = [&](TChartSeries& series) {
        // The handler gets no coordinates; the offered point can be read as the pending values of
        // the two lists.
        offered.push_back(series.XValues().PendingValue);
        return series.YValues().PendingValue >= 0;
    };
    // Five X, Y pairs. The Y values -1 and -5 are refused, so X 1 and 3 are missing from the
    // result, while Y 0 passes the test for >= 0.
    const double xy[] = {0, 1, 1, -1, 2, 2, 3, -5, 4, 0};
    AppendPointsXY(s, &xy[0], &xy[1], 2, 5);
    EXPECT_EQ(offered, (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ValuesOf(s.XValues()), (std::vector<double>{0, 2, 4}));
    EXPECT_EQ(ValuesOf(s.YValues()), (std::vector<double>{1, 2, 0}));
}

// A series may be given its own points: they are read before its lists
// grow (and move).
TEST(Series, AppendPointsXYTakesTheSeriesOwnPoints) {
    TChartSeries s(nullptr);
    // Without an order the copies go to the end. In ascending order they would be sorted in among
    // the originals, giving 0, 0, 1, 1, 2, 2.
    s.XValues().SetOrder(loNone);
    for (int i = 0; i < 3; ++i) s.AddPointXY(i, 5 + i);
    // X and Y come from separate arrays here, so the step from one value to the next is 1.
    AppendPointsXY(s, s.XValues().Values().data(), s.YValues().Values().data(), 1, 3);
    EXPECT_EQ(ValuesOf(s.XValues()), (std::vector<double>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(ValuesOf(s.YValues()), (std::vector<double>{5, 6, 7, 5, 6, 7}));
}

// A refill replaces the points and leaves the lists as the same points
// added to an empty series would: sorted again after unsorted ones.
TEST(Series, RefillPointsXYEqualsTheNewPointsAlone) {
    TZSeries refilled, fresh;
    refilled.XValues().SetOrder(loNone);
    fresh.XValues().SetOrder(loNone);
    // X runs 5, 2, 9. The fall from 5 to 2 is what makes the list lose its known sortedness, which
    // the refill must bring back.
    const double old[] = {5, 1, 2, 2, 9, 3};
    AppendPointsXY(refilled, &old[0], &old[1], 2, 3);
    EXPECT_FALSE(refilled.XValues().KnownNonDecreasing());
    const double xy[] = {0, 4, 1, 3, 2, 2, 3, 1};
    RefillPointsXY(refilled, &xy[0], &xy[1], 2, 4);
    AppendPointsXY(fresh, &xy[0], &xy[1], 2, 4);
    EXPECT_TRUE(refilled.XValues().KnownNonDecreasing());
    for (const auto& [r, f] :
         {std::pair{&refilled.XValues(), &fresh.XValues()}, std::pair{&refilled.YValues(), &fresh.YValues()},
          std::pair{&refilled.ZValues, &fresh.ZValues}}) {
        EXPECT_EQ(ValuesOf(*r), ValuesOf(*f));
        EXPECT_EQ(StatisticsOf(*r), StatisticsOf(*f));
        EXPECT_EQ(r->KnownNonDecreasing(), f->KnownNonDecreasing());
    }
    // X is 0, 1, 2, 3 after the refill; 1 and 2 lie between 0.5 and 2.5, and they stand at indexes
    // 1 and 2.
    EXPECT_EQ(refilled.XValues().VisibleIndexRange(0.5, 2.5, false), (TVisibleIndexRange{1, 2}));
}

TEST(Series, AddOperationsFillTheUnattendedCoordinateWithTheCount) {
    TChartSeries s(nullptr);
    EXPECT_EQ(s.AddY(10), 0);  // (0, 10)
    EXPECT_EQ(s.AddX(5), 1);  // (5, 1)
    EXPECT_EQ(s.AddValue(20), 1);  // (2, 20) goes before X 5
    s.NullValue = -1;
    EXPECT_EQ(s.AddNullPoint("gap"), 2);  // (3, -1)
    EXPECT_EQ(s.AddNullPointXY(9, 4), 4);
    EXPECT_EQ(ValuesOf(s.XValues()), (std::vector<double>{0, 2, 3, 5, 9}));
    EXPECT_EQ(ValuesOf(s.YValues()), (std::vector<double>{10, 20, -1, 1, 4}));
    // The last point is null although its Y is 4, so being null does not depend on the stored
    // value; a null point shows itself by the colour clNone.
    const std::vector<bool> nulls{false, false, true, false, true};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.IsNullPoint(i), nulls[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(s.PointColor(2), clNone);
    EXPECT_EQ(s.GetPointLabel(2), "gap");

    // Horizontal series: the value goes to X, Y counts.
    TZSeries h;
    h.SetHorizontalLayout();
    EXPECT_FALSE(h.YIsMandatory());
    // 7 is added with Y 0 and 3 with Y 1. Sorting by X puts 3 first, so the Y list reads 1, 0.
    h.AddValue(7);
    h.AddValue(3);
    EXPECT_EQ(ValuesOf(h.XValues()), (std::vector<double>{3, 7}));
    EXPECT_EQ(ValuesOf(h.YValues()), (std::vector<double>{1, 0}));
    EXPECT_EQ(h.MandatoryValueAt(0), 3);
}

TEST(Series, OnBeforeAddRefusesWithoutAnyChange) {
    TTestChart chart;
    TChartSeries s(nullptr);
    TFollower d;
    s.AddLinkedSeries(d);
    s.SetParentChart(&chart);
    std::vector<double> seen;
    int afterAdds = 0;
    // Refuses X above 10; sees the values about to be added.
    s.OnBeforeAdd = [&](TChartSeries& series) {
        seen.push_back(series.XValues().PendingValue);
        return series.XValues().PendingValue <= 10;
    };
    s.OnAfterAdd = [&](TChartSeries&, int) { ++afterAdds; };
    EXPECT_EQ(s.AddPointXY(1, 1), 0);
    // Taken after the accepted point, so that the refused one has to leave this number as it is.
    const int invalidations = chart.Invalidations;
    d.Calls.clear();
    // The refused point carries a label and a colour on purpose: a series that created either list
    // before asking the handler would be caught by the checks below. The index returned for a
    // refusal is -1.
    EXPECT_EQ(s.AddPointXY(11, 2, "label", clRed), -1);
    EXPECT_EQ(seen, (std::vector<double>{1, 11}));
    EXPECT_EQ(afterAdds, 1);
    EXPECT_EQ(s.PointCount(), 1);
    EXPECT_EQ(s.YValues().Count(), 1);
    EXPECT_FALSE(s.HasColorList());
    EXPECT_TRUE(s.Labels().Empty());
    EXPECT_TRUE(d.Calls.empty());
    EXPECT_EQ(chart.Invalidations, invalidations);
}

TEST(Series, AdditionIsAnnouncedToHandlerDependantsAndChart) {
    TTestChart chart;
    TChartSeries s(nullptr);
    s.SetParentChart(&chart);
    TFollower d;
    s.AddLinkedSeries(d);
    std::vector<int> afterAdds;
    s.OnAfterAdd = [&](TChartSeries&, int index) { afterAdds.push_back(index); };
    const int before = chart.Invalidations;
    s.AddPointXY(3, 0);
    s.AddPointXY(1, 0);
    // Index 0 twice: X 3 enters an empty series, then X 1 goes in front of it. The handler and the
    // dependants are told where the point landed, not how many were added.
    EXPECT_EQ(afterAdds, (std::vector<int>{0, 0}));
    EXPECT_EQ(d.Calls, (std::vector<TFollower::Call>{{1, 0}, {1, 0}}));
    EXPECT_EQ(chart.Invalidations, before + 2);
    // An inactive series does not repaint.
    s.SetActive(false);
    const int inactive = chart.Invalidations;
    s.AddPointXY(5, 0);
    EXPECT_EQ(chart.Invalidations, inactive);
}

// ---- colours and labels ---------------------------------------------------------------------
TEST(Series, ColorListAppearsWithTheFirstOwnColourAndMovesWithInsertions) {
    TChartSeries s(nullptr);
    s.AddPointXY(1, 0);
    // Passing clDefault explicitly counts as having no colour, so no list is made for it.
    s.AddPointXY(3, 0, "", clDefault);
    EXPECT_FALSE(s.HasColorList());
    s.AddPointXY(2, 0, "", clRed);  // inserted at 1
    ASSERT_TRUE(s.HasColorList());
    // The list comes into being with clDefault for the points that were there before, so it is as
    // long as the series from the start and indexes match.
    EXPECT_EQ(StoredColorsOf(s), (std::vector<TColor>{clDefault, clRed, clDefault}));
    s.AddPointXY(0, 0);  // inserted at 0, default colour
    EXPECT_EQ(StoredColorsOf(s), (std::vector<TColor>{clDefault, clDefault, clRed, clDefault}));

    // Setting clDefault without a list creates none.
    TChartSeries t(nullptr);
    t.AddPointXY(0, 0);
    t.SetStoredPointColor(0, clDefault);
    EXPECT_FALSE(t.HasColorList());
    t.SetStoredPointColor(0, clBlue);
    EXPECT_EQ(t.GetStoredPointColor(0), clBlue);
    // Reading past the end gives clDefault, whereas setting a colour there raises, as
    // PublicPointAccessOutsideThePointsRaises shows.
    EXPECT_EQ(t.GetStoredPointColor(7), clDefault);
}

TEST(Series, PointColorFallsBackToSeriesThenPalette) {
    TTestChart chart;
    chart.FreeColor = clTeal;
    TChartSeries s(nullptr);
    s.AddPointXY(0, 0, "", clRed);
    s.AddPointXY(1, 0);
    s.AddPointXY(2, 0);
    // Without a chart: no series colour yet, the built-in palette when each point is coloured.
    EXPECT_EQ(s.PointColor(0), clRed);
    EXPECT_EQ(s.PointColor(1), clDefault);
    s.SetColorEachPoint(true);
    EXPECT_EQ(s.PointColor(2), BuiltInPalette()[2]);
    s.SetParentChart(&chart);
    EXPECT_EQ(s.PointColor(2), 0x102);
    s.SetColorEachPoint(false);
    // With the palette off, a point without its own colour takes the series colour, here the
    // FreeColor the chart gave when the series joined. Point 0 keeps its own colour throughout.
    EXPECT_EQ(s.PointColor(1), clTeal);
    EXPECT_EQ(s.PointColor(0), clRed);
}

TEST(Series, LabelsStayAbsentUntilTheFirstNonEmptyOne) {
    struct Row {
        std::vector<std::pair<double, std::string>> points;
        std::vector<std::string> labels;
        int entries;
    };
    // Entries are either 0 or the full number of points. Third row: "e" stands at 0, the blank for
    // X 1 pushes it to 1, and "c" for X 3 goes between them. Last row: two blanks create nothing,
    // and "c" at index 2 then makes three entries at once.
    const Row rows[] = {
        {{{1, ""}, {2, ""}, {3, ""}}, {"", "", ""}, 0},
        {{{1, ""}, {2, "b"}, {3, ""}}, {"", "b", ""}, 3},
        // Insertions in front move the labels along.
        {{{5, "e"}, {1, ""}, {3, "c"}}, {"", "c", "e"}, 3},
        {{{2, ""}, {1, ""}, {3, "c"}}, {"", "", "c"}, 3},
    };
    for (const Row& row : rows) {
        TChartSeries s(nullptr);
        for (const auto& [x, label] : row.points) s.AddPointXY(x, 0, label);
        EXPECT_EQ(LabelsOf(s), row.labels);
        EXPECT_EQ(s.Labels().Count(), row.entries);
    }
    TChartSeries s(nullptr);
    s.AddPointXY(0, 0);
    s.AddPointXY(1, 0);
    s.SetPointLabel(1, "one");
    EXPECT_EQ(LabelsOf(s), (std::vector<std::string>{"", "one"}));
    s.SetPointLabel(1, "");
    EXPECT_EQ(s.GetPointLabel(1), "");
}

TEST(LabelsList, SparseEntriesReadEmpty) {
    TLabelsList l;
    l.InsertLabel(0, "");
    EXPECT_EQ(l.Count(), 0);
    // Grows the list to 6 entries, of which 0 to 4 are blank.
    l.SetLabel(5, "A");
    EXPECT_EQ(l.Count(), 6);
    EXPECT_EQ(l.GetLabel(3), "");
    EXPECT_EQ(l.GetLabel(5), "A");
    EXPECT_EQ(l.GetLabel(9), "");
    EXPECT_EQ(l.GetLabel(-1), "");
    l.SetLabel(9, "");  // beyond the list: nothing
    EXPECT_EQ(l.Count(), 6);
    // Unlike the insertion into the empty list above, a blank now takes a place, because entries
    // behind it must move: "A" goes from 5 to 6.
    l.InsertLabel(0, "");
    EXPECT_EQ(l.Count(), 7);
    EXPECT_EQ(l.GetLabel(6), "A");
    l.InsertLabel(9, "B");  // extended to 9 entries first
    EXPECT_EQ(l.Count(), 10);
    EXPECT_EQ(l.GetLabel(9), "B");
    l.SetLabel(6, "abc");
    EXPECT_EQ(l.IndexOfLabel("ABC", false), 6);
    EXPECT_EQ(l.IndexOfLabel("ABC", true), -1);
    // A search for the empty label finds nothing, although the list holds blank entries.
    EXPECT_EQ(l.IndexOfLabel("", false), -1);
    // Takes entries 5, 6 and 7 out of 10, "abc" among them, so "B" moves from 9 to 6.
    l.DeleteLabels(5, 3);
    EXPECT_EQ(l.Count(), 7);
    EXPECT_EQ(l.GetLabel(6), "B");
    l.DeleteLabels(20, 1);
    EXPECT_EQ(l.Count(), 7);
}

TEST(Series, SeriesColourChosenByTheChartStaysUnstored) {
    TTestChart chart, other;
    chart.FreeColor = clTeal;
    TChartSeries s(nullptr);
    s.SetParentChart(&chart);
    EXPECT_EQ(s.GetStoredSeriesColor(), clDefault);
    EXPECT_EQ(s.GetSeriesColor(), clTeal);
    // Joining the chart has announced the series already; the log is emptied so that it shows what
    // setting the colour does.
    chart.Events.clear();
    // Setting the colour that is in effect already stores nothing and announces nothing, so the
    // series still counts as coloured by the chart.
    s.SetSeriesColor(clTeal);
    EXPECT_EQ(s.GetStoredSeriesColor(), clDefault);
    EXPECT_TRUE(chart.Events.empty());
    s.SetSeriesColor(clRed);
    EXPECT_EQ(s.GetStoredSeriesColor(), clRed);
    EXPECT_EQ(s.DefaultColor(), clRed);
    EXPECT_EQ(chart.Count(TChartSeriesEvent::ColorChanged), 1);
    // A series with its own colour keeps it on joining another chart.
    s.SetParentChart(&other);
    EXPECT_EQ(s.GetSeriesColor(), clRed);
}

// ---- deleting -------------------------------------------------------------------------------
TEST(Series, DeleteIndexOutsideThePointsRaisesTheSeriesMessage) {
    struct Row {
        int count;
        int index;
        const char* message;
    };
    // The upper bound in the message is the number of points less 1, which is why an empty series
    // reads "0 to -1".
    const Row rows[] = {
        {5, 5, "Series Delete: ValueIndex 5 out of bounds (0 to 4)."},
        {5, -1, "Series Delete: ValueIndex -1 out of bounds (0 to 4)."},
        {0, 0, "Series Delete: ValueIndex 0 out of bounds (0 to -1)."},
    };
    for (const Row& row : rows) {
        TChartSeries s(nullptr);
        for (int i = 0; i < row.count; ++i) s.AddPointXY(i, i);
        EXPECT_EQ(MessageOf([&] { s.DeletePoint(row.index); }), row.message);
        EXPECT_EQ(s.PointCount(), row.count);
    }
    // A negative start of a range raises the same way; a start beyond the end does nothing.
    TChartSeries s(nullptr);
    for (int i = 0; i < 5; ++i) s.AddPointXY(i, i);
    EXPECT_EQ(MessageOf([&] { s.DeletePoints(-2, 3); }), "Series Delete: ValueIndex -2 out of bounds (0 to 4).");
    s.DeletePoints(5, 3);
    s.DeletePoints(2, 0);
    EXPECT_EQ(s.PointCount(), 5);
}

TEST(Series, DeletePointRemovesEveryPerPointEntry) {
    TZSeries s;
    TFollower d;
    s.AddLinkedSeries(d);
    for (int i = 0; i < 4; ++i) {
        s.ZValues.PendingValue = 10 * i;
        s.AddPointXY(i, i, i == 3 ? "three" : "", i == 1 ? clRed : clDefault);
    }
    // A visual without an owner, living on the stack: the series may move it to another index but
    // must not free it. Locals go in reverse order, so it is destroyed before s and has to be
    // taken out of its slot first.
    TSeriesPointVisual kept(nullptr);
    s.Visuals().SetItem(1, new TSeriesPointVisual(&s));  // owned: freed with its point
    s.Visuals().SetItem(3, &kept);
    d.Calls.clear();
    s.DeletePoint(1);
    EXPECT_EQ(s.Visuals().Count(), 3);
    // Index 1 now belongs to the former point 2, which never had a visual; kept has moved from 3
    // to 2 with its point.
    EXPECT_EQ(s.Visuals().Existing(1), nullptr);
    EXPECT_EQ(s.Visuals().Existing(2), &kept);
    s.Visuals().SetItem(2, nullptr);  // kept goes before the series
    EXPECT_EQ(ValuesOf(s.XValues()), (std::vector<double>{0, 2, 3}));
    EXPECT_EQ(ValuesOf(s.YValues()), (std::vector<double>{0, 2, 3}));
    EXPECT_EQ(ValuesOf(s.ZValues), (std::vector<double>{0, 20, 30}));
    EXPECT_EQ(StoredColorsOf(s), (std::vector<TColor>{clDefault, clDefault, clDefault}));
    EXPECT_EQ(LabelsOf(s), (std::vector<std::string>{"", "", "three"}));
    EXPECT_EQ(d.Calls, (std::vector<TFollower::Call>{{2, 1}}));
}

TEST(Series, DeletePointsRemovesTheRangeOfEveryPerPointList) {
    struct Row {
        int start, quantity;
        bool removeGap;
        std::vector<double> x;
        std::vector<TColor> colors;
        bool colorList;
        std::vector<std::string> labels;
    };
    // Points X 0..5; own colours on 1 and 2; a label on 4.
    const Row rows[] = {
        {1, 2, false, {0, 3, 4, 5}, {clDefault, clDefault, clDefault, clDefault}, true, {"", "", "d", ""}},
        {0, 3, false, {3, 4, 5}, {clDefault, clDefault, clDefault}, true, {"", "d", ""}},
        {0, 6, false, {}, {}, false, {}},
        {3, 99, false, {0, 1, 2}, {clDefault, clRed, clBlue}, true, {"", "", ""}},
        {1, 2, true, {0, 1, 2, 3}, {clDefault, clDefault, clDefault, clDefault}, true, {"", "", "d", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.start);
        TChartSeries s(nullptr);
        TFollower d;
        s.AddLinkedSeries(d);
        s.AddPointXY(0, 0);
        s.AddPointXY(1, 0, "", clRed);
        s.AddPointXY(2, 0, "", clBlue);
        s.AddPointXY(3, 0);
        s.AddPointXY(4, 0, "d");
        s.AddPointXY(5, 0);
        d.Calls.clear();
        s.DeletePoints(row.start, row.quantity, row.removeGap);
        EXPECT_EQ(ValuesOf(s.XValues()), row.x);
        EXPECT_EQ(s.YValues().Count(), static_cast<int>(row.x.size()));
        EXPECT_EQ(StoredColorsOf(s), row.colors);
        EXPECT_EQ(s.HasColorList(), row.colorList);
        EXPECT_EQ(LabelsOf(s), row.labels);
        // Guards front(), which needs a non-empty log. A range is told as one deletion with index
        // -1, not point by point.
        ASSERT_FALSE(d.Calls.empty());
        EXPECT_EQ(d.Calls.front(), (TFollower::Call{2, -1}));
    }
}

TEST(Series, ClearPointsEmptiesEverythingAndTellsDependants) {
    TTestChart chart;
    TZSeries s;
    s.SetParentChart(&chart);
    TFollower d;
    s.AddLinkedSeries(d);
    int clears = 0;
    s.OnClearValues = [&](TChartSeries&) { ++clears; };
    s.AddPointXY(1, 2, "a", clRed);
    // Given real indexes so that the reset to -1 by the clear can be seen.
    s.FirstVisibleIndex = 0;
    s.LastVisibleIndex = 0;
    d.Calls.clear();
    const int before = chart.Invalidations;
    s.ClearPoints();
    for (int i = 0; i < s.AllValueLists().Count(); ++i) EXPECT_EQ(s.AllValueLists()[i].Count(), 0);
    EXPECT_FALSE(s.HasColorList());
    EXPECT_TRUE(s.Labels().Empty());
    EXPECT_EQ(s.FirstVisibleIndex, -1);
    EXPECT_EQ(s.LastVisibleIndex, -1);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(d.Calls, (std::vector<TFollower::Call>{{0, 0}}));
    EXPECT_EQ(chart.Invalidations, before + 1);
}

// ---- updates and dependants -----------------------------------------------------------------
TEST(Series, UpdateBracketMakesDependantsCopyOnce) {
    TTestChart chart;
    TChartSeries s(nullptr);
    s.SetParentChart(&chart);
    TFollower a, b;
    s.AddLinkedSeries(a);
    s.AddLinkedSeries(b);
    int afterAdds = 0;
    s.OnAfterAdd = [&](TChartSeries&, int) { ++afterAdds; };
    chart.Events.clear();
    s.BeginPointUpdate();
    s.BeginPointUpdate();
    for (int i = 0; i < 3; ++i) s.AddPointXY(i, i);
    // A changed value, a deletion and a clear are mixed in with the additions, because each would
    // notify the dependants by itself outside a bracket.
    s.YValues().SetValueAt(0, 5);
    s.DeletePoint(2);
    s.ClearPoints();
    s.AddPointXY(7, 7);
    // Closes just the inner bracket; the outer one is still open, so nothing has been announced
    // yet.
    s.EndPointUpdate();
    EXPECT_EQ(afterAdds, 0);
    EXPECT_TRUE(a.Calls.empty());
    EXPECT_EQ(chart.Count(TChartSeriesEvent::DataChanged), 0);
    s.EndPointUpdate();
    EXPECT_EQ(a.Calls, (std::vector<TFollower::Call>{{3, 0}}));
    EXPECT_EQ(b.Calls, (std::vector<TFollower::Call>{{3, 0}}));
    EXPECT_EQ(chart.Count(TChartSeriesEvent::DataChanged), 1);
    // An unmatched end does nothing.
    s.EndPointUpdate();
    EXPECT_EQ(a.Calls.size(), 1u);
    EXPECT_EQ(s.UpdateCount(), 0);
    // The clear inside the bracket took the earlier points, so just (7, 7) is left: the changes
    // themselves happen at once and it is their announcement that waits.
    EXPECT_EQ(s.PointCount(), 1);
}

// A bracket's changes reach the screen when it ends: a chart drawn while the
// bracket was open (a clear, then a paint) must not keep that picture.
TEST(Series, TheEndOfAnUpdateBracketRepaintsTheChartOnce) {
    struct Row {
        const char* name;
        bool active;
        std::function<void(TChartSeries&)> change;
        int repaints;  // at the outermost end
    };
    const Row rows[] = {
        {"points added", true, [](TChartSeries& s) { s.AddPointXY(1, 2); s.AddPointXY(3, 4); }, 1},
        {"a value changed", true, [](TChartSeries& s) { s.YValues().SetValueAt(0, 5); }, 1},
        {"a point deleted", true, [](TChartSeries& s) { s.DeletePoint(0); }, 1},
        {"a hidden series' points", false, [](TChartSeries& s) { s.AddPointXY(1, 2); }, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TTestChart chart;
        TChartSeries s(nullptr);
        s.SetParentChart(&chart);
        s.AddPointXY(0, 0);
        // Switched before the bracket opens, so that a repaint caused by the switch itself stays
        // out of the count.
        s.SetActive(r.active);
        s.BeginPointUpdate();
        s.BeginPointUpdate();
        r.change(s);
        s.EndPointUpdate();
        // Read after the inner end, so the difference below belongs to the outermost end alone.
        const int open = chart.Invalidations;
        s.EndPointUpdate();
        EXPECT_EQ(chart.Invalidations - open, r.repaints);
    }
}

TEST(Series, DependantsFollowTheChangesTheirSourceEventsName) {
    struct Row {
        int sourceEvents;
        std::vector<TFollower::Call> calls;
    };
    // Each row runs: add at 0, value change at 0, delete 0, add, clear, data changed.
    const Row rows[] = {
        {15, {{1, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}, {3, 0}}},
        {0, {{3, 0}}},
        {4, {{1, 0}, {1, 0}, {3, 0}}},
        {2, {{3, 0}, {3, 0}}},
        {1, {{2, 0}, {3, 0}}},
        {8, {{0, 0}, {3, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sourceEvents);
        TChartSeries s(nullptr);
        TFollower d;
        d.SetSourceEvents(row.sourceEvents);
        s.AddLinkedSeries(d);
        s.AddLinkedSeries(d);  // listed once
        s.AddPointXY(1, 1);
        s.YValues().SetValueAt(0, 2);
        s.DeletePoint(0);
        s.AddPointXY(1, 1);
        s.ClearPoints();
        s.NotifyDataChanged();
        EXPECT_EQ(d.Calls, row.calls);
    }
}

TEST(Series, LinksAreForgottenWhenEitherSeriesGoes) {
    auto source = std::make_unique<TChartSeries>(nullptr);
    auto dependant = std::make_unique<TFollower>();
    source->AddLinkedSeries(*dependant);
    // The dependant goes first. The source must drop its link, or the addition below would call a
    // destroyed object.
    dependant.reset();
    EXPECT_TRUE(source->LinkedSeries().empty());
    source->AddPointXY(1, 1);  // tells nobody

    auto kept = std::make_unique<TFollower>();
    auto second = std::make_unique<TFollower>();
    TFollower third;
    source->AddLinkedSeries(*kept);
    source->AddLinkedSeries(*second);
    source->AddLinkedSeries(third);
    // Dependants that go or stop following while their source notifies are skipped.
    kept->OnClearValues = [&](TChartSeries&) {
        second.reset();
        source->RemoveLinkedSeries(third);
    };
    source->ClearPoints();
    EXPECT_EQ(source->LinkedSeries(), (std::vector<TChartSeries*>{kept.get()}));
    EXPECT_TRUE(third.Calls.empty());
    // Now the source goes first; kept has to stay usable without it.
    source.reset();
    kept->AddPointXY(2, 2);
    EXPECT_EQ(kept->PointCount(), 1);
}

// ---- the chart ------------------------------------------------------------------------------
TEST(Series, ParentChartKeepsTheSeriesListAndHearsOfChanges) {
    TTestChart one, two;
    auto s = std::make_unique<TChartSeries>(nullptr);
    s->SetParentChart(&one);
    EXPECT_EQ(one.SeriesList(), (std::vector<TChartSeries*>{s.get()}));
    EXPECT_EQ(one.Count(TChartSeriesEvent::Added), 1);
    s->SetParentChart(&two);
    EXPECT_TRUE(one.SeriesList().empty());
    EXPECT_EQ(two.SeriesList().size(), 1u);
    EXPECT_EQ(s->ParentChart(), &two);

    s->SetTitle("Run 1");
    // The same title again changes nothing, so one event is expected for the two calls.
    s->SetTitle("Run 1");
    s->SetActive(false);
    EXPECT_EQ(two.Count(TChartSeriesEvent::TitleChanged), 1);
    EXPECT_EQ(two.Count(TChartSeriesEvent::ActiveChanged), 1);

    // A changed value source re-reads the series, except while updating.
    const int refreshes = two.Refreshes;
    s->XValues().SetValueSource("Time");
    EXPECT_EQ(two.Refreshes, refreshes + 1);
    s->BeginPointUpdate();
    s->XValues().SetValueSource("Other");
    EXPECT_EQ(two.Refreshes, refreshes + 1);
    s->EndPointUpdate();

    // Destroying a series takes it out of its chart, which would otherwise hold a dangling
    // pointer.
    s.reset();
    EXPECT_TRUE(two.SeriesList().empty());
}

// ---- checked access -------------------------------------------------------------------------
TEST(Series, PublicPointAccessOutsideThePointsRaises) {
    TChartSeries s(nullptr);
    s.AddPointXY(1, 2);
    s.AddPointXY(3, 4);
    // Wrapped in functions so that each call runs inside EXPECT_THROW. The series has points 0 and
    // 1, so index 2 is the first one past the end.
    const std::vector<std::function<void()>> calls = {
        [&] { s.XValueAt(-1); },
        [&] { s.YValueAt(2); },
        [&] { s.MandatoryValueAt(5); },
        [&] { s.XValues().SetValueAt(2, 0); },
        [&] { s.SetPointLabel(2, "x"); },
        [&] { s.SetPointLabel(-1, "x"); },
        [&] { s.SetStoredPointColor(2, clRed); },
    };
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_THROW(calls[i](), ChartException) << i;
    EXPECT_EQ(s.XValueAt(1), 3);
    EXPECT_EQ(s.YValueAt(0), 2);
    // The refused setters must not leave a label or colour list behind either, so the check comes
    // before anything is changed.
    EXPECT_TRUE(s.Labels().Empty());
    EXPECT_FALSE(s.HasColorList());
}

TEST(Series, SortMovesColoursAndLabelsWithTheirPoints) {
    TChartSeries s(nullptr);
    s.XValues().SetOrder(loNone);
    s.AddPointXY(2, 20, "b");
    s.AddPointXY(3, 30, "", clRed);
    s.AddPointXY(1, 10, "a");
    TSeriesPointVisual visual(nullptr);
    s.Visuals().SetItem(0, &visual);
    s.XValues().SetOrder(loAscending);
    s.XValues().Sort();
    // The points stand as X 2, 3, 1 before the sort and go to indexes 1, 2 and 0, so the visual
    // set at 0 is found at 1.
    EXPECT_EQ(s.Visuals().Existing(1), &visual);
    // The visual is a local that is destroyed before the series, so its slot is emptied first.
    s.Visuals().SetItem(1, nullptr);
    EXPECT_EQ(ValuesOf(s.XValues()), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(ValuesOf(s.YValues()), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(LabelsOf(s), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(StoredColorsOf(s), (std::vector<TColor>{clDefault, clDefault, clRed}));
}

TEST(Series, ValueListByNameSearchesOnlyFurtherLists) {
    TZSeries s;
    // Addresses are compared, since the list itself is wanted and not an equal one. "z" finds "Z"
    // whatever the case. "X" is not looked up among the first two lists and falls back, like an
    // unknown name, to the mandatory list, here Y.
    EXPECT_EQ(&s.ValueListByName("z"), &s.ZValues);
    EXPECT_EQ(&s.ValueListByName("X"), &s.YValues());
    EXPECT_EQ(&s.ValueListByName("nothing"), &s.MandatoryList());
}

// ---- stream ---------------------------------------------------------------------------------
TEST(Series, PublishedSettingsRoundTripThroughTheComponentStream) {
    TChartSeries s(nullptr);
    s.SetName("Series1");
    s.SetTitle("Positions");
    s.SetSeriesColor(clRed);
    s.SetColorEachPoint(true);
    s.SetActive(false);
    s.XValues().SetDateTime(true);
    s.YValues().SetOrder(loDescending);
    s.SetDepth(7);
    s.SetHorizAxis(aTopAxis);
    s.SetVertAxis(aBothVertAxis);
    s.SetValueFormat("0.0");
    s.SetPercentFormat("0 %");
    s.SetCursor(crHandPoint);
    s.SetShowInLegend(false);
    s.Brush().SetStyle(bsCross);
    TMemoryStream m;
    WriteComponentToStream(s, m);
    std::string bin(static_cast<size_t>(m.GetSize()), '\0');
    // Writing leaves the stream at its end, so it is rewound before the bytes are read, and again
    // below before the component is.
    m.SetPosition(0);
    m.Read(bin.data(), bin.size());
    const std::string text = ObjectBinaryToText(bin);
    // XValues.Order and YValues.Name are not set above but are expected in the text all the same.
    for (const char* line : {"Active = False", "ColorEachPoint = True", "SeriesColor = clRed", "Title = 'Positions'",
                             "XValues.DateTime = True", "XValues.Order = loAscending", "YValues.Name = 'Y'",
                             "YValues.Order = loDescending", "Depth = 7", "HorizAxis = aTopAxis",
                             "VertAxis = aBothVertAxis", "ValueFormat = '0.0'", "PercentFormat = '0 %'",
                             "Cursor = crHandPoint", "ShowInLegend = False", "Brush.Style = bsCross"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    m.SetPosition(0);
    TClassRegistry reg;
    // The reader creates the object from the class name in the stream, so the class has to be
    // registered before reading.
    reg.Register<TChartSeries>();
    // No existing component is passed in, so the reader makes a new one, and the smart pointer
    // takes it over.
    std::unique_ptr<TChartSeries> r(static_cast<TChartSeries*>(ReadComponentFromStream(m, reg)));
    EXPECT_EQ(r->GetTitle(), "Positions");
    EXPECT_EQ(r->GetStoredSeriesColor(), clRed);
    EXPECT_TRUE(r->GetColorEachPoint());
    EXPECT_FALSE(r->GetActive());
    EXPECT_TRUE(r->XValues().GetDateTime());
    EXPECT_EQ(r->YValues().GetOrder(), loDescending);
    EXPECT_EQ(r->GetDepth(), 7);
    EXPECT_EQ(r->GetHorizAxis(), aTopAxis);
    EXPECT_EQ(r->GetVertAxis(), aBothVertAxis);
    EXPECT_EQ(r->ValueFormat, "0.0");
    EXPECT_EQ(r->PercentFormat, "0 %");
    EXPECT_EQ(r->GetCursor(), crHandPoint);
    EXPECT_FALSE(r->GetShowInLegend());
    EXPECT_EQ(r->Brush().GetStyle(), bsCross);

    // Defaults are not written.
    TChartSeries plain(nullptr);
    plain.SetName("Series2");
    TMemoryStream m2;
    WriteComponentToStream(plain, m2);
    std::string bin2(static_cast<size_t>(m2.GetSize()), '\0');
    m2.SetPosition(0);
    m2.Read(bin2.data(), bin2.size());
    const std::string text2 = ObjectBinaryToText(bin2);
    // Plain substring search over the whole text: a part of a name such as "ShowIn" or "Style"
    // rules out each property whose name contains it.
    for (const char* absent :
         {"Active", "ColorEachPoint", "SeriesColor", "Title", "Brush", "Cursor", "Depth", "HorizAxis", "VertAxis",
          "ShowIn", "ValueFormat", "PercentFormat", "Identifier", "Style", "Custom"})
        EXPECT_EQ(text2.find(absent), std::string::npos) << absent << "\n" << text2;
}

}  // namespace
}  // namespace qmx
