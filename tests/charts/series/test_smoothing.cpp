// The smoothing function and its B-spline: the curve's points from the
// source, the settings, the single-point case, the registration with the
// engine context, and the spline's control vertices against scipy.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "charts/engine/engine_context.h"
#include "charts/engine/engine_test_chart.h"
#include "charts/series/bspline_p.h"
#include "charts/series/further_series.h"
#include "charts/series/smoothing_function_p.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

using TPointsSmoothing = std::vector<std::pair<double, double>>;

struct Smoothing : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TEngineTestChart chart;
    TEngineTestSeries& source = NewSeries(chart);
    TEngineTestSeries& target = NewSeries(chart);
    TSmoothingFunction* function = new TSmoothingFunction(nullptr);
    int clears = 0;

    void SetUp() override {
        target.AttachFunction(function);
        target.OnClearValues = [this](TChartSeries&) { ++clears; };
    }
    void Smooth(const TPointsSmoothing& points, bool interpolate, int factor) {
        source.ClearPoints();
        for (const auto& [x, y] : points) source.AddPointXY(x, y);
        function->SetInterpolate(interpolate);
        function->SetFactor(factor);
        target.SetDataSource(&source);
        target.CheckDataSource();
    }
    std::pair<double, double> At(int i) const { return {target.XValueAt(i), target.YValueAt(i)}; }
};

void ExpectNear(std::pair<double, double> got, std::pair<double, double> want, const std::string& what) {
    EXPECT_NEAR(got.first, want.first, 1e-12) << what;
    EXPECT_NEAR(got.second, want.second, 1e-12) << what;
}

TEST_F(Smoothing, TheCurveRunsThroughOrNearTheSourcePoints) {
    struct Case {
        bool interpolate;
        std::pair<double, double> middle;
    };
    // Interpolating: through (1, 1) at the seventh point (t = 0.5); without:
    // the weights 1/6, 2/3, 1/6 of the vertices 0, 1, 0 give 2/3.
    for (const Case& c : {Case{true, {1, 1}}, Case{false, {1, 2.0 / 3}}}) {
        Smooth({{0, 0}, {1, 1}, {2, 0}}, c.interpolate, 4);
        ASSERT_EQ(target.PointCount(), 13);
        ExpectNear(At(0), {0, 0}, "first");
        ExpectNear(At(6), c.middle, "middle");
        ExpectNear(At(12), {2, 0}, "last");
    }
}

TEST_F(Smoothing, TwoPointsGiveTheStraightSegmentAndThePieceCountIsCapped) {
    Smooth({{0, 1}, {4, 9}}, true, 4);
    ASSERT_EQ(target.PointCount(), 9);
    for (int i = 0; i < 9; ++i) ExpectNear(At(i), {i * 0.5, 1 + i}, "point " + std::to_string(i));

    TPointsSmoothing many;
    for (int i = 0; i < 200; ++i) many.emplace_back(i, std::sin(i * 0.1));
    Smooth(many, true, 4);
    EXPECT_EQ(target.PointCount(), 601);
    ExpectNear(At(600), many.back(), "last");
}

// Earlier versions put the Factor + 1 points of one source point at (0, 0),
// which stretched the axes to the origin.
TEST_F(Smoothing, OneSourcePointGivesFactorPlusOnePointsAtThatPoint) {
    Smooth({{5, 7}}, true, 3);
    ASSERT_EQ(target.PointCount(), 4);
    for (int i = 0; i < 4; ++i) ExpectNear(At(i), {5, 7}, "point " + std::to_string(i));
    Smooth({}, true, 3);
    EXPECT_EQ(target.PointCount(), 0);
}

TEST_F(Smoothing, SettingsRecalculateOnlyWhenTheyChange) {
    EXPECT_TRUE(function->GetInterpolate());
    EXPECT_EQ(function->GetFactor(), 4);
    EXPECT_EQ(function->GetPeriod(), 1);
    EXPECT_FALSE(function->AcceptsPeriod);
    EXPECT_EQ(function->EditorClassName(), "TSmoothFuncEditor");
    Smooth({{0, 0}, {1, 1}, {2, 0}}, true, 4);
    const int before = clears;
    function->SetFactor(0);
    EXPECT_EQ(function->GetFactor(), 1);
    EXPECT_EQ(target.PointCount(), 4);
    EXPECT_GT(clears, before);
    const int after = clears;
    function->SetFactor(1);
    function->SetFactor(-5);
    function->SetInterpolate(true);
    EXPECT_EQ(clears, after);
    function->SetInterpolate(false);
    EXPECT_GT(clears, after);
}

// A copy of a smoothed series (the report copies the screen chart's series)
// smooths as the original: its function takes Factor and Interpolate with
// the base settings, and draws the same curve.
TEST_F(Smoothing, ACopyOfTheSeriesKeepsFactorAndInterpolate) {
    Smooth({{0, 0}, {1, 1}, {2, 0}}, false, 8);
    ASSERT_EQ(target.PointCount(), 25);
    TSmoothingFunction other(nullptr);
    other.Assign(*function);
    EXPECT_EQ(other.GetFactor(), 8);
    EXPECT_FALSE(other.GetInterpolate());
    EXPECT_EQ(other.GetPeriod(), 1);

    TChartSeries& copy = CloneChartSeries(target);
    auto* copied = dynamic_cast<TSmoothingFunction*>(copy.FunctionComponent());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, function);
    EXPECT_EQ(copied->GetFactor(), 8);
    EXPECT_FALSE(copied->GetInterpolate());
    ASSERT_EQ(copy.PointCount(), 25);
    for (int i = 0; i < 25; ++i) ExpectNear({copy.XValueAt(i), copy.YValueAt(i)}, At(i), std::to_string(i));
}

// A horizontal series runs its points along Y: a horizontal target smooths
// a horizontal source along the source's Y values, its Y list ordered; a
// target of the other orientation keeps its points in the order they come.
TEST_F(Smoothing, HorizontalSeriesAreSmoothedAlongTheirYValues) {
    class THoriz : public TEngineTestSeries {
    public:
        THoriz() : TEngineTestSeries(nullptr) {
            SetHorizontalLayout();
            XValues().SetOrder(loNone);
            YValues().SetOrder(loAscending);
        }
    };
    THoriz horiz, horizTarget;
    chart.AttachSeries(horiz);
    chart.AttachSeries(horizTarget);
    horiz.AddPointXY(0, 0);
    horiz.AddPointXY(1, 1);
    horiz.AddPointXY(0, 2);
    auto* f = new TSmoothingFunction(nullptr);
    horizTarget.AttachFunction(f);
    horizTarget.YValues().SetOrder(loNone);
    horizTarget.XValues().SetOrder(loAscending);
    horizTarget.SetDataSource(&horiz);
    ASSERT_EQ(horizTarget.PointCount(), 13);
    ExpectNear({horizTarget.XValueAt(6), horizTarget.YValueAt(6)}, {1, 1}, "middle");
    ExpectNear({horizTarget.XValueAt(12), horizTarget.YValueAt(12)}, {0, 2}, "last");
    EXPECT_EQ(horizTarget.YValues().GetOrder(), loAscending);
    EXPECT_EQ(horizTarget.XValues().GetOrder(), loNone);
    EXPECT_TRUE(horizTarget.SearchVisibleRange);

    target.SetDataSource(&horiz);
    EXPECT_EQ(target.PointCount(), 13);
    EXPECT_EQ(target.XValues().GetOrder(), loNone);
    EXPECT_EQ(target.YValues().GetOrder(), loAscending);
    EXPECT_FALSE(target.SearchVisibleRange);
    target.SetDataSource(nullptr);
    horizTarget.SetDataSource(nullptr);
}

TEST(FurtherSeries, RegistrationAddsTheGalleryEntryAndTheSmoothingFactory) {
    EnsureGuiSession();
    TClassRegistry classes;
    TChartEngineContext context(classes);
    EXPECT_FALSE(context.SmoothingFunctionFactory);
    RegisterFurtherSeriesTypes(context);
    // The further series types register beside it.
    const TPlotSeriesType* found = nullptr;
    for (int i = 0; i < context.SeriesTypes().Count(); ++i)
        if (context.SeriesTypes().GetType(i).FunctionClassRef) {
            ASSERT_EQ(found, nullptr);
            found = &context.SeriesTypes().GetType(i);
        }
    ASSERT_NE(found, nullptr);
    const TPlotSeriesType& type = *found;
    EXPECT_EQ(type.FunctionClassRef, &TSmoothingFunction::Class);
    EXPECT_EQ(type.Description.Key, "Smoothing");
    EXPECT_EQ(type.PageTitle.Key, "Extended");
    EXPECT_NE(classes.GetClass("TSmoothingFunction"), nullptr);

    // What a smoothed line series does: the function from the factory over
    // a hidden series holding the points.
    TEngineTestChart chart;
    TEngineTestSeries& line = NewSeries(chart);
    TEngineTestSeries& hidden = NewSeries(chart);
    hidden.AddPointXY(0, 0);
    hidden.AddPointXY(1, 1);
    hidden.AddPointXY(2, 0);
    ASSERT_TRUE(context.SmoothingFunctionFactory);
    TPlotFunction* f = context.SmoothingFunctionFactory(&chart, true, 8);
    auto* smoothing = dynamic_cast<TSmoothingFunction*>(f);
    ASSERT_NE(smoothing, nullptr);
    EXPECT_EQ(smoothing->GetFactor(), 8);
    line.AttachFunction(f);
    line.SetDataSource(&hidden);
    EXPECT_EQ(line.PointCount(), 25);
    EXPECT_EQ(SeriesFunctionClass(line), &TSmoothingFunction::Class);

    UnregisterFurtherSeriesTypes(context);
    EXPECT_EQ(context.SeriesTypes().Count(), 0);
    EXPECT_FALSE(context.SmoothingFunctionFactory);
}

// ---- the spline -----------------------------------------------------------------------------
TEST(BSpline, EndVerticesContinueTheEndSegmentsAndFewPointsNeedNoVertices) {
    TBSpline s;
    EXPECT_EQ(s.VertexCount(), 0);
    EXPECT_EQ(s.PointAt(0.5).X, 0);
    s.AddPoint(1, 2);
    EXPECT_EQ(s.VertexCount(), 0);
    EXPECT_EQ(s.PointAt(0.3).Y, 2);
    s.AddPoint(3, 6);
    s.AddPoint(4, 0);
    ASSERT_EQ(s.VertexCount(), 3);
    EXPECT_EQ(s.Vertex(0).X, -1);
    EXPECT_EQ(s.Vertex(0).Y, -2);
    EXPECT_EQ(s.Vertex(4).X, 5);
    EXPECT_EQ(s.Vertex(4).Y, -6);
    s.SetSampleCount(1000);
    EXPECT_EQ(s.SampleCount(), TBSpline::kMaxSampleCount);
}

// The interpolating spline's control vertices are the solution of a banded
// system; scipy solves the system written from the same rules on its own.
TEST(BSpline, InterpolatingVerticesMatchScipysBandedSolver) {
    std::mt19937 rng(16);
    std::uniform_real_distribution<double> u(-50, 50);
    std::vector<std::vector<std::pair<double, double>>> sets;
    std::vector<std::pair<double, double>> random;
    for (int i = 0; i < 60; ++i) random.emplace_back(i + u(rng) * 0.01, u(rng));
    sets.push_back(random);
    // Three coinciding points (a corner written three times) keep their
    // rows as identity rows.
    sets.push_back({{0, 0}, {1, 3}, {2, 1}, {2, 1}, {2, 1}, {3, 4}, {4, -2}, {5, 0}});
    sets.push_back({{0, 0}, {1, 1}, {2, 0}});
    for (const auto& pts : sets) {
        TBSpline spline;
        spline.SetInterpolating(true);
        std::ostringstream in;
        in.precision(17);
        for (const auto& [x, y] : pts) {
            spline.AddPoint(x, y);
            in << x << " " << y << "\n";
        }
        const auto r =
            RunCommandWithInput(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/spline_oracle.py", in.str());
        ASSERT_EQ(r.ExitCode, 0) << r.Out;
        std::istringstream out(r.Out);
        ASSERT_EQ(spline.VertexCount(), static_cast<int>(pts.size()));
        for (int i = 1; i <= spline.VertexCount(); ++i) {
            double x = 0, y = 0;
            ASSERT_TRUE(out >> x >> y) << i;
            EXPECT_NEAR(spline.Vertex(i).X, x, 1e-9) << i;
            EXPECT_NEAR(spline.Vertex(i).Y, y, 1e-9) << i;
        }
        // And the curve meets every point at its parameter (a tripled
        // point's neighbours only pull the curve).
        const int n = static_cast<int>(pts.size());
        if (n == 8) continue;
        for (int i = 0; i < n; ++i) {
            const TSplinePoint p = spline.PointAt(static_cast<double>(i) / (n - 1));
            EXPECT_NEAR(p.X, pts[static_cast<size_t>(i)].first, 1e-9) << i;
            EXPECT_NEAR(p.Y, pts[static_cast<size_t>(i)].second, 1e-9) << i;
        }
    }
}

}  // namespace
}  // namespace qmx::test
