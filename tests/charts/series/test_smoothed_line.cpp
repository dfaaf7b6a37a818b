// Smoothed line and area series on a whole chart: the drawing pass swaps
// the points for the curve through them and back, keeping the unsmoothed
// points in a hidden series the series owns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/engine_test_chart.h"
#include "charts/engine/series_types.h"
#include "charts/series/further_series.h"
#include "charts/series/smoothing_function_p.h"
#include "platform/graphics/recording_canvas.h"

namespace qmx::test {
namespace {

using TPoints = std::vector<std::pair<double, double>>;

// Five points one apart in X, so four spline segments; the sample arithmetic below rests on that
// count.
const TPoints kUnsmoothed{{0, 1}, {1, 3}, {2, 2}, {3, 5}, {4, 4}};

// Pairs compare with exact equality, so a match means the points were carried over unchanged, not
// recomputed.
TPoints PointsOf(const TChartSeries& s) {
    TPoints p;
    for (int i = 0; i < s.PointCount(); ++i) p.emplace_back(s.XValueAt(i), s.YValueAt(i));
    return p;
}

// Members are destroyed in reverse order, so the chart goes before the context, registry and
// library it was given pointers to.
struct SmoothedSeries : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TChartCanvasLibrary lib;
    TClassRegistry classes;
    TChartEngineContext context{classes};
    std::unique_ptr<TChart> chart;
    TRecordingCanvas rec{1000, 1000};

    void SetUp() override {
        InstallChartEffects(lib);
        chart = std::make_unique<TChart>(nullptr, &lib);
        chart->ReplaceCanvas(std::make_unique<TEntityRecordingCanvas>(&lib));
        chart->SetBevelOuter(bvNone);
        chart->SetBufferedDisplay(false);
        chart->SetBounds(0, 0, 600, 400);
        chart->SetView3D(false);
        chart->SetEngineContext(&context);
        // Fills the context's SmoothingFunctionFactory. The chart already points at this context,
        // so it is enough to register before the first Draw.
        RegisterFurtherSeriesTypes(context);
    }
    void Draw() {
        rec.Clear();
        chart->Draw(&rec, chart->GetPanelRect());
    }
    // Returns the series before any drawing pass, so it still holds its own points and has no
    // source. Callers must Draw before they look for the curve.
    template <class S>
    S& NewSmoothed() {
        auto* s = new S(chart.get());
        s->SetParentChart(chart.get());
        for (const auto& [x, y] : kUnsmoothed) s->AddPointXY(x, y);
        s->SetSmoothed(true);
        return *s;
    }
    // Counts by walking the chart's components, because the chart and not the series owns the
    // function; one left behind by a series shows up here.
    int SmoothingFunctionsOfChart() const {
        int n = 0;
        for (int i = 0; i < chart->ComponentCount(); ++i)
            if (dynamic_cast<TSmoothingFunction*>(chart->Components(i))) ++n;
        return n;
    }
};

template <class S>
void CheckSmoothingAndBack(SmoothedSeries& f, const std::string& what) {
    SCOPED_TRACE(what);
    // The count is compared relatively because a run ends with its series smoothed again: after
    // the line run the chart still owns one function, so the area run starts from 1.
    const int functionsBefore = f.SmoothingFunctionsOfChart();
    S& s = f.NewSmoothed<S>();
    EXPECT_EQ(s.SmoothSource(), nullptr);
    f.Draw();

    // The curve: Factor 8 samples per unsmoothed point plus the end, evenly
    // along the spline; it interpolates, so every tenth sample is an
    // unsmoothed point.
    ASSERT_EQ(s.PointCount(), 5 * 8 + 1);
    // The 41 samples span 40 steps over 4 segments, 10 steps each. For k = 2, sample 20 lies at
    // 20/40 = 0.5 of the curve, which is the point (2, 2).
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(s.XValueAt(10 * k), kUnsmoothed[k].first, 1e-9) << k;
        EXPECT_NEAR(s.YValueAt(10 * k), kUnsmoothed[k].second, 1e-9) << k;
    }
    TCustomSeries* source = s.SmoothSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(PointsOf(*source), kUnsmoothed);
    EXPECT_EQ(source->Owner(), &s);
    EXPECT_TRUE(source->Internal);
    EXPECT_FALSE(source->GetShowInEditor());
    EXPECT_FALSE(source->GetShowInLegend());
    EXPECT_EQ(s.GetDataSource(), source);
    auto* function = dynamic_cast<TSmoothingFunction*>(s.FunctionComponent());
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(s.SmoothFunction(), function);
    EXPECT_TRUE(function->GetInterpolate());
    EXPECT_EQ(function->GetFactor(), 8);
    // Unlike the hidden source, the function is not owned by the series, so it does not go with
    // the series through ownership and has to be removed separately.
    EXPECT_EQ(function->Owner(), f.chart.get());
    EXPECT_FALSE(s.SmoothRefresh);

    // Later passes keep the same source and curve.
    f.Draw();
    // Had the second pass taken the curve as its input, the same rule would give 41 * 8 + 1 = 329
    // points.
    EXPECT_EQ(s.SmoothSource(), source);
    EXPECT_EQ(s.PointCount(), 41);

    s.SetSmoothed(false);
    f.Draw();
    EXPECT_EQ(PointsOf(s), kUnsmoothed);
    EXPECT_EQ(s.SmoothSource(), nullptr);
    EXPECT_EQ(s.FunctionComponent(), nullptr);
    EXPECT_EQ(s.SmoothFunction(), nullptr);
    EXPECT_EQ(s.GetDataSource(), nullptr);
    EXPECT_EQ(f.SmoothingFunctionsOfChart(), functionsBefore);
    // A null SmoothSource would also fit a hidden series that was merely unlinked; this shows that
    // the series owns none any more.
    for (int i = 0; i < s.ComponentCount(); ++i) EXPECT_EQ(dynamic_cast<TChartSeries*>(s.Components(i)), nullptr);
    // The unsmoothed points are stored with the series again.
    EXPECT_TRUE(s.HasOwnPoints);

    // Smoothing once more starts from the restored points.
    s.SetSmoothed(true);
    f.Draw();
    // Only the points are compared from here on, since the new source need not have the old one's
    // address.
    EXPECT_EQ(s.PointCount(), 41);
    ASSERT_NE(s.SmoothSource(), nullptr);
    EXPECT_EQ(PointsOf(*s.SmoothSource()), kUnsmoothed);
}

TEST_F(SmoothedSeries, LineAndAreaShowTheCurveWhileSmoothedAndTheirPointsAfter) {
    CheckSmoothingAndBack<TLineSeries>(*this, "line");
    CheckSmoothingAndBack<TAreaSeries>(*this, "area");
}

TEST_F(SmoothedSeries, WithoutTheSmoothingFactoryThePointsStay) {
    struct Case {
        const char* what;
        bool context;
        bool functions;
    };
    // The order of the cases matters: unregistering in the second is not undone, so the case that
    // needs the factory registered must run first.
    for (const Case c : {Case{"no engine context", false, true}, Case{"no functions library", true, false}}) {
        SCOPED_TRACE(c.what);
        if (!c.functions) UnregisterFurtherSeriesTypes(context);
        chart->SetEngineContext(c.context ? &context : nullptr);
        auto& s = NewSmoothed<TLineSeries>();
        Draw();
        EXPECT_EQ(PointsOf(s), kUnsmoothed);
        EXPECT_EQ(s.SmoothSource(), nullptr);
        EXPECT_EQ(s.FunctionComponent(), nullptr);
        // Leaves the chart without this series before the next case adds its own.
        delete &s;
    }
}

// The point series accepts SetSmoothed, and the factory is registered here, so it is the series
// type alone that keeps its points as they are.
TEST_F(SmoothedSeries, OtherTypesAreNotSmoothed) {
    auto& s = NewSmoothed<TPointSeries>();
    Draw();
    EXPECT_EQ(PointsOf(s), kUnsmoothed);
    EXPECT_EQ(s.SmoothSource(), nullptr);
}

TEST_F(SmoothedSeries, ASmoothedSeriesGoesWithItsSourceAndFunction) {
    auto& s = NewSmoothed<TLineSeries>();
    Draw();
    ASSERT_NE(s.SmoothSource(), nullptr);
    delete &s;
    // The chart is still alive, so a count of zero means that deleting the series also freed the
    // function.
    EXPECT_EQ(SmoothingFunctionsOfChart(), 0);
    EXPECT_TRUE(chart->SeriesList().empty());

    // The chart going first frees the function it owns before the series.
    NewSmoothed<TAreaSeries>();
    // The function exists only after a pass; without this Draw the chart would have nothing to
    // free ahead of the series.
    Draw();
    EXPECT_EQ(SmoothingFunctionsOfChart(), 1);
    // The check is that destruction completes without a crash, with the series coping with a
    // function that is already gone. Nothing may use the chart afterwards, as the pointer is null.
    chart.reset();
}

}  // namespace
}  // namespace qmx::test
