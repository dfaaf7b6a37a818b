// The function base: when a function recalculates, how it cuts its source
// into periods and where it puts the calculated points. A summing function
// makes every value traceable to the source points it covered.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "charts/engine/engine_context.h"
#include "charts/engine/functions.h"
#include "engine_test_chart.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"

namespace qmx::test {
namespace {

// Sums the source's values over the range (all for -1, -1) and across the
// sources at an index; counts its calculations.
class TSumFunction : public TPlotFunction {
public:
    using TPlotFunction::TPlotFunction;
    double CalculateRange(TChartSeries& source, int first, int last) override {
        ++Ranges;
        if (first < 0) {
            first = 0;
            last = source.PointCount() - 1;
        }
        double sum = 0;
        for (int i = first; i <= last; ++i) sum += SourceValueList(source).GetValueAt(i);
        return sum;
    }
    double CalculateAcrossSources(const std::vector<TChartSeries*>& sources, int index) override {
        double sum = 0;
        for (TChartSeries* s : sources)
            if (index < s->PointCount()) sum += s->YValues().GetValueAt(index);
        return sum;
    }
    int Ranges = 0;
};

using TPoints = std::vector<std::pair<double, double>>;

TPoints PointsOf(const TChartSeries& s) {
    TPoints out;
    for (int i = 0; i < s.PointCount(); ++i) out.emplace_back(s.XValueAt(i), s.YValueAt(i));
    return out;
}

struct FunctionTest : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TEngineTestChart chart;
    TEngineTestSeries& source = NewSeries(chart);
    TEngineTestSeries& target = NewSeries(chart);
    TSumFunction* function = new TSumFunction(nullptr);

    void SetUp() override { target.AttachFunction(function); }
    void Fill(const TPoints& points) {
        source.ClearPoints();
        for (const auto& [x, y] : points) source.AddPointXY(x, y);
    }
    // The source's points, then the function's settings, then the source.
    void Calculate(const TPoints& points, double period, TFunctionPeriodStyle style,
                   TFunctionPeriodAlign align = paCenter) {
        Fill(points);
        function->SuspendRecalc();
        function->SetPeriod(period);
        function->SetPeriodStyle(style);
        function->SetPeriodAlign(align);
        function->ResumeRecalc();
        target.SetDataSource(&source);
    }
};

TPoints Ramp(int n) {
    TPoints p;
    for (int i = 0; i < n; ++i) p.emplace_back(i, i);
    return p;
}

TEST_F(FunctionTest, PeriodZeroGivesOnePointMidSpanOrAFlatSegmentForLineParents) {
    Calculate({{2, 1}, {4, 2}, {10, 4}}, 0, psNumPoints);
    EXPECT_EQ(PointsOf(target), (TPoints{{6, 7}}));

    target.SinglePointAllowed = false;  // as line, area and fast line series
    target.CheckDataSource();
    EXPECT_EQ(PointsOf(target), (TPoints{{2, 7}, {10, 7}}));
}

TEST_F(FunctionTest, NumPointsPeriodsDropAnIncompleteLastGroup) {
    Calculate(Ramp(10), 3, psNumPoints);
    // Groups 0-2, 3-5, 6-8 at their centres; point 9 is dropped.
    EXPECT_EQ(PointsOf(target), (TPoints{{1, 3}, {4, 12}, {7, 21}}));
}

TEST_F(FunctionTest, AlignmentPlacesThePointAtTheFirstCentreOrLastX) {
    const std::pair<TFunctionPeriodAlign, double> cases[] = {{paFirst, 10}, {paCenter, 20}, {paLast, 30}};
    for (const auto& [align, x] : cases) {
        Calculate({{10, 1}, {20, 1}, {30, 1}}, 3, psNumPoints, align);
        EXPECT_EQ(PointsOf(target), (TPoints{{x, 3}})) << align;
    }
}

TEST_F(FunctionTest, RangePeriodsAddEmptyPeriodsWithValueZero) {
    Calculate({{0, 1}, {1, 2}, {25, 4}}, 10, psRange, paFirst);
    EXPECT_EQ(PointsOf(target), (TPoints{{0, 3}, {10, 0}, {20, 4}}));
    // Centred: between the period's start and just below its end.
    Calculate({{0, 1}, {1, 2}, {25, 4}}, 10, psRange, paCenter);
    const TPoints centred{{4.995, 3}, {14.995, 0}, {24.995, 4}};
    ASSERT_EQ(target.PointCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(target.XValueAt(i), centred[static_cast<size_t>(i)].first, 1e-12);
        EXPECT_EQ(target.YValueAt(i), centred[static_cast<size_t>(i)].second);
    }
}

// A period that rounds to no points read before the first point and never
// moved on; it counts as one point now.
TEST_F(FunctionTest, APeriodRoundingBelowOnePointCountsAsOnePoint) {
    for (double period : {0.5, 0.4, 1e-9}) {
        Calculate({{1, 5}, {2, 6}, {3, 7}}, period, psNumPoints, paFirst);
        EXPECT_EQ(PointsOf(target), (TPoints{{1, 5}, {2, 6}, {3, 7}})) << period;
    }
}

// A period too small to move the start of a range (X far from zero) added
// empty periods for ever; the calculation ends instead.
TEST_F(FunctionTest, ARangeWhoseStartNoLongerGrowsEndsTheCalculation) {
    Calculate({{1e17, 5}, {1e17 + 64, 6}}, 1, psRange, paFirst);
    EXPECT_TRUE(PointsOf(target).empty());
    // A period that still moves the start works through the points.
    Calculate({{1e17, 5}, {1e17 + 64, 6}}, 64, psRange, paFirst);
    EXPECT_EQ(PointsOf(target), (TPoints{{1e17, 5}, {1e17 + 64, 6}}));
}

TEST_F(FunctionTest, ANegativePeriodRaisesAndKeepsTheOldOne) {
    function->SetPeriod(2);
    try {
        function->SetPeriod(-1);
        FAIL() << "no exception";
    } catch (const ChartException& e) {
        EXPECT_STREQ(e.what(), "Function Period should be >= 0");
    }
    EXPECT_EQ(function->GetPeriod(), 2);
}

TEST_F(FunctionTest, SettingsRecalculateAtOnceUnlessSuspended) {
    Calculate(Ramp(10), 0, psNumPoints);
    ASSERT_EQ(target.PointCount(), 1);
    function->SetPeriod(5);
    EXPECT_EQ(target.PointCount(), 2);
    function->SuspendRecalc();
    function->SetPeriod(2);
    function->SetPeriodAlign(paLast);
    EXPECT_EQ(target.PointCount(), 2);
    function->ResumeRecalc();
    EXPECT_EQ(PointsOf(target), (TPoints{{1, 1}, {3, 5}, {5, 9}, {7, 13}, {9, 17}}));
    // Unchanged values do not recalculate.
    const int ranges = function->Ranges;
    function->SetPeriod(2);
    function->SetPeriodStyle(psNumPoints);
    EXPECT_EQ(function->Ranges, ranges);
}

// Additions and deletions of the source are not copied into a series with a
// function; a full refresh recalculates.
TEST_F(FunctionTest, ADependantWithAFunctionRecalculatesOnlyOnFullRefreshes) {
    Calculate({{1, 1}, {2, 2}}, 0, psNumPoints);
    EXPECT_EQ(PointsOf(target), (TPoints{{1.5, 3}}));
    source.AddPointXY(3, 3);
    source.DeletePoint(0);
    EXPECT_EQ(PointsOf(target), (TPoints{{1.5, 3}}));
    source.NotifyDataChanged();
    EXPECT_EQ(PointsOf(target), (TPoints{{2.5, 5}}));
}

TEST_F(FunctionTest, SeveralSourcesCombinePointByPointAlongTheLongest) {
    TEngineTestSeries& second = NewSeries(chart);
    Fill({{0, 1}, {1, 2}});
    second.AddPointXY(10, 10, "a");
    second.AddPointXY(11, 20, "b");
    second.AddPointXY(12, 30, "c");
    target.AddDataSource(&source);
    target.AddDataSource(&second);
    EXPECT_EQ(PointsOf(target), (TPoints{{10, 11}, {11, 22}, {12, 30}}));
    EXPECT_EQ(target.GetPointLabel(2), "c");
}

TEST_F(FunctionTest, ParentSeriesMovesTheFunctionAndTheSeriesFreesIt) {
    TEngineTestSeries& other = NewSeries(chart);
    function->SetParentSeries(&other);
    EXPECT_EQ(target.FunctionComponent(), nullptr);
    EXPECT_EQ(other.FunctionComponent(), function);
    EXPECT_EQ(function->ParentSeries(), &other);
    EXPECT_EQ(function->GetParentComponent(), &other);
    // Freed on its own, the function leaves its series.
    delete function;
    EXPECT_EQ(other.FunctionComponent(), nullptr);
    // Attaching another frees the one attached.
    auto* a = new TSumFunction(nullptr);
    auto* b = new TSumFunction(nullptr);
    b->SetPeriod(3);
    other.AttachFunction(a);
    a->Assign(*b);
    EXPECT_EQ(a->GetPeriod(), 3);
    TComponent watcher(nullptr);
    other.AttachFunction(b);
    EXPECT_EQ(other.FunctionComponent(), b);
    EXPECT_EQ(b->ParentSeries(), &other);
    EXPECT_EQ(b->EditorClassName(), "TPlotFunctionEditor");
}

// A function streams nested in its series, with its settings; reading it
// back attaches it to the series read, which takes its source by name.
TEST(FunctionStream, AFunctionIsReadBackIntoItsSeries) {
    EnsureGuiSession();
    TClassRegistry registry;
    TChartEngineContext engine(registry);
    registry.Register<TEngineTestChart>();
    registry.Register<TEngineTestSeries>();
    auto write = [] {
        TEngineTestChart chart;
        chart.SetName("Chart");
        auto* src = new TEngineTestSeries(&chart);
        src->SetName("Src");
        chart.AttachSeries(*src);
        auto* avg = new TEngineTestSeries(&chart);
        avg->SetName("Avg");
        chart.AttachSeries(*avg);
        src->AddPointXY(1, 1);
        auto* f = new TPlotFunction(&chart);
        f->SetName("PlotFunction1");
        f->SetPeriod(2);
        f->SetPeriodStyle(psRange);
        f->SetParentSeries(avg);
        avg->SetDataSource(src);
        TMemoryStream m;
        WriteComponentToStream(chart, m);
        return m.DataString();
    };
    const std::string binary = write();
    const std::string text = ObjectBinaryToText(binary);
    const auto avgAt = text.find("object Avg: TEngineTestSeries");
    const auto fAt = text.find("object PlotFunction1: TPlotFunction");
    ASSERT_NE(avgAt, std::string::npos) << text;
    ASSERT_NE(fAt, std::string::npos) << text;
    EXPECT_LT(avgAt, fAt);
    EXPECT_NE(text.find("DataSource = Src"), std::string::npos) << text;
    EXPECT_NE(text.find("PeriodStyle = psRange"), std::string::npos) << text;
    EXPECT_NE(text.find("Period = 2"), std::string::npos) << text;

    TEngineTestChart chart;
    TMemoryStream in(binary);
    ReadComponentFromStream(in, registry, &chart);
    auto* avg = dynamic_cast<TChartSeries*>(chart.FindComponent("Avg"));
    ASSERT_NE(avg, nullptr);
    ASSERT_NE(avg->FunctionComponent(), nullptr);
    EXPECT_EQ(avg->FunctionComponent()->GetPeriod(), 2);
    EXPECT_EQ(avg->FunctionComponent()->GetPeriodStyle(), psRange);
    EXPECT_EQ(avg->GetDataSource(), chart.FindComponent("Src"));
}

}  // namespace
}  // namespace qmx::test
