// The evaluation's axis requests carried out on a real chart: the number
// format of a range, the range with its margin, the zero line, each request
// kind, and the positioning report's main chart scaled from the calls a
// replayed report records.
#include "modes/pages/common/chart_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/main_state.h"
#include "evaluation/positioning_report.h"
#include "evaluation/recording_report_view.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

struct AxisRequests : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    std::unique_ptr<TChart> chart = std::make_unique<TChart>(nullptr);
    std::vector<std::unique_ptr<TLineSeries>> owned;

    TLineSeries& NewLine() {
        owned.push_back(std::make_unique<TLineSeries>(nullptr));
        chart->AttachSeries(*owned.back());
        return *owned.back();
    }
    // Drop the series before the chart that lists them.
    void TearDown() override {
        for (auto& s : owned) chart->RemoveSeries(*s);
    }
    static void Fix(TChartAxis& a, double lo, double hi) {
        a.SetAutomatic(false);
        a.SetMinimum(std::min(a.GetMinimum(), lo));
        a.SetMaximum(hi);
        a.SetMinimum(lo);
    }
};

// Masks worked out by hand from the rule: k is the smallest k >= 1 with
// 10^-k below |a - b| / 100; the step is a tenth of the range.
TEST(AxisFormatForRange, MaskAndStepOfARange) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a, b;
        const char* mask;
        double increment;
    } cases[] = {
        {0, 1, "#####0.###", 0.1},  // 0.01: 10^-2 is not below it
        {1, 0, "#####0.###", 0.1},  // either order
        {0, 0, "#####", 1},  // empty range
        {7.5, 7.5, "#####", 1},
        {0, 10, "#####0.##", 1},  // 0.1: k = 2
        {0, 40, "#####0.#", 4},  // 0.4: k = 1
        {-300, 700, "#####0.#", 100},  // 10: k = 1 at least
        {3, -3, "#####0.##", 0.6},  // 0.06
        {0, 0.002, "#####0.#####", 0.0002},  // 2e-5
        {0, nan, "0", 1},  // failures
        {-inf, 1, "0", 1},
    };
    for (const Case& c : cases) {
        std::string mask = "unset";
        double increment = -1;
        AxisFormatForRange(mask, increment, c.a, c.b);
        EXPECT_EQ(mask, c.mask) << c.a << ".." << c.b;
        EXPECT_DOUBLE_EQ(increment, c.increment) << c.a << ".." << c.b;
    }
    // The smallest ranges still end.
    std::string mask;
    double increment = 0;
    AxisFormatForRange(mask, increment, 0, 5e-320);
    EXPECT_GT(mask.size(), 300u);
}

TEST_F(AxisRequests, RangeWithMarginMovesTheAxisAnywhereWithoutRaising) {
    struct Case {
        const char* what;
        double axisMin, axisMax;
        bool setMin, setMax;
        double m, M;
        double wantMin, wantMax;
    } cases[] = {
        {"the worked example", -100, 100, true, true, 0, 10, -0.5, 10.5},
        {"moved up past the maximum", -5, -1, true, true, 100, 200, 95, 205},
        {"moved down past the minimum", 1000, 2000, true, true, 0, 10, -0.5, 10.5},
        {"overlapping", 5, 15, true, true, 0, 10, -0.5, 10.5},
        {"maximum only, minimum above it", 50, 60, false, true, 0, 10, 9.5, 10.5},
        {"minimum only, maximum below it", -60, -50, true, false, 0, 10, -0.5, 0.5},
        {"maximum only keeps the minimum", -3, 4, false, true, 0, 10, -3, 10.5},
        {"minimum only keeps the maximum", -3, 40, true, false, 0, 10, -0.5, 40},
        {"one value", 0, 10, true, true, 5, 5, 5, 6},
        {"no data", 2, 3, true, true, 1e12, -1e12, 2, 3},
        {"no maximum", 2, 3, true, true, 0, -1e12, 2, 3},
        {"not finite", 2, 3, true, true, 0, std::numeric_limits<double>::quiet_NaN(), 2, 3},
    };
    for (const Case& c : cases) {
        TChartAxis& a = chart->LeftAxis();
        Fix(a, c.axisMin, c.axisMax);
        EXPECT_NO_THROW(SetAxisRangeWithMargin(a, c.setMin, c.setMax, c.m, c.M)) << c.what;
        EXPECT_DOUBLE_EQ(a.GetMinimum(), c.wantMin) << c.what;
        EXPECT_DOUBLE_EQ(a.GetMaximum(), c.wantMax) << c.what;
    }
}

// A flat curve gets a unit either side, so the margin puts it mid-chart;
// a real range, no data and values that are no numbers pass as they are.
TEST(FlatCurveRange, OnlyAFlatCurveIsWidened) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double m, M, wantMin, wantMax;
    } cases[] = {{0, 0, -1, 1}, {-3.5, -3.5, -4.5, -2.5}, {0, 10, 0, 10}, {1e12, -1e12, 1e12, -1e12}};
    for (const auto& c : cases) {
        const auto [low, high] = RangeAroundFlatCurve(c.m, c.M);
        EXPECT_EQ(low, c.wantMin) << c.m;
        EXPECT_EQ(high, c.wantMax) << c.m;
    }
    const auto [low, high] = RangeAroundFlatCurve(nan, nan);
    EXPECT_TRUE(std::isnan(low) && std::isnan(high));
}

TEST_F(AxisRequests, ZeroLineOnlyWhenTheLeftRangeHoldsZeroInside) {
    TLineSeries& data = NewLine();
    TLineSeries& zero = NewLine();
    for (int i = 0; i <= 4; ++i) data.AddPointXY(10 + 5 * i, i - 2);
    int processed = 0;
    // Automatic axes: the range the series give (what the next paint takes).
    DrawZeroLine(*chart, zero, [&] { ++processed; });
    ASSERT_EQ(zero.PointCount(), 2);
    EXPECT_EQ(zero.XValues()[0], 10);
    EXPECT_EQ(zero.XValues()[1], 30);
    EXPECT_EQ(zero.YValues()[0], 0);
    EXPECT_EQ(processed, 1);

    // A fixed bottom axis gives its own ends.
    zero.ClearPoints();
    Fix(chart->BottomAxis(), -7, 70);
    DrawZeroLine(*chart, zero);
    ASSERT_EQ(zero.PointCount(), 2);
    EXPECT_EQ(zero.XValues()[0], -7);
    EXPECT_EQ(zero.XValues()[1], 70);

    // Zero on an end or outside the range: no line, messages all the same.
    for (auto [lo, hi] : {std::pair{0.0, 5.0}, {-5.0, 0.0}, {1.0, 5.0}}) {
        zero.ClearPoints();
        Fix(chart->LeftAxis(), lo, hi);
        DrawZeroLine(*chart, zero, [&] { ++processed; });
        EXPECT_EQ(zero.PointCount(), 0) << lo << ".." << hi;
    }
    EXPECT_EQ(processed, 4);
}

TEST_F(AxisRequests, EveryRequestKind) {
    using K = TAxisFormatRequest::TKind;
    TLineSeries& s = NewLine();
    s.AddPointXY(0, -0.25);
    s.AddPointXY(40, 0.75);
    TChartAxis& left = chart->LeftAxis();
    TChartAxis& bottom = chart->BottomAxis();
    left.SetIncrement(3);
    left.SetAxisValuesFormat("0.0");

    ApplyAxisFormat(left, TAxisFormatRequest{});
    EXPECT_EQ(left.GetIncrement(), 3);
    EXPECT_EQ(left.GetAxisValuesFormat(), "0.0");

    ApplyAxisFormat(left, TAxisFormatRequest{K::Increment, 1, 0, 0});
    EXPECT_EQ(left.GetIncrement(), 1);
    EXPECT_EQ(left.GetAxisValuesFormat(), "0.0");

    ApplyAxisFormat(left, TAxisFormatRequest{K::FromRange, 0, 0, 10});
    EXPECT_EQ(left.GetIncrement(), 1);
    EXPECT_EQ(left.GetAxisValuesFormat(), "#####0.##");

    // The automatic axes' own ranges are the series' -0.25..0.75 and 0..40.
    ApplyAxisFormat(left, TAxisFormatRequest{K::FromOwnRange, 0, 0, 0});
    EXPECT_EQ(left.GetIncrement(), 0.1);
    EXPECT_EQ(left.GetAxisValuesFormat(), "#####0.###");
    ApplyAxisFormat(bottom, TAxisFormatRequest{K::FromOwnRange, 0, 0, 0});
    EXPECT_EQ(bottom.GetIncrement(), 4);
    EXPECT_EQ(bottom.GetAxisValuesFormat(), "#####0.#");

    TAxisRangeRequest range;
    range.SetMinimum = range.SetMaximum = true;
    range.Minimum = 0;
    range.Maximum = 10;
    ApplyAxisRange(left, range);  // not applied
    EXPECT_TRUE(left.GetAutomatic());
    range.Apply = true;
    ApplyAxisRange(left, range);
    EXPECT_FALSE(left.GetAutomatic());
    EXPECT_EQ(left.GetMinimum(), -0.5);
    EXPECT_EQ(left.GetMaximum(), 10.5);
    // Without data the axis stops ranging automatically and keeps its range.
    ApplyAxisRange(bottom, TAxisRangeRequest{true, true, true, kNoValue, -kNoValue});
    EXPECT_FALSE(bottom.GetAutomatic());

    TDynamicAxisFormat dynamic;
    dynamic.Increment = 0;  // automatic steps
    ApplyAxisFormat(left, dynamic);
    EXPECT_EQ(left.GetIncrement(), 0);
    EXPECT_EQ(left.GetAxisValuesFormat(), "#####0.###");
    dynamic.FromRange = true;
    dynamic.RangeFrom = 2;
    dynamic.RangeTo = 1;
    ApplyAxisFormat(left, dynamic);
    EXPECT_EQ(left.GetIncrement(), 0.1);
    EXPECT_EQ(left.GetAxisValuesFormat(), "#####0.###");
    dynamic.RangeFrom = dynamic.RangeTo = 0;  // numbered by sample, no range
    ApplyAxisFormat(left, dynamic);
    EXPECT_EQ(left.GetIncrement(), 1);
    EXPECT_EQ(left.GetAxisValuesFormat(), "#####");
}

// A positioning run of two cycles over targets 0..40 mm, replayed through the
// report rebuild; the main chart's recorded points go into line series of a
// real chart and the recorded axes call scales it.
struct ReplayedReport : AxisRequests {
    TMainState state;
    TPositioningRun run;
    TRecordingReportView view;
    TPositioningReport report{state, run, view};

    void SetUp() override {
        state.CreateCollections();
        TFormatSettings fs;
        fs.DecimalSeparator = '.';
        report.Options.Format = fs;
        const double xa[2][5] = {{1, 2, 0, -1, 3}, {3, 2, 2, 1, 5}};
        const double xr[2][5] = {{0, 1, 2, -1, 1}, {2, 3, 0, 1, 3}};
        for (int c = 0; c < 2; ++c) {
            TCyklItem& cycle = run.CurrentCycles.Add();
            for (int j = 0; j < 5; ++j) {
                TPunktItem& p = cycle.Punkt.Add();
                p.Dystans = 10.0 * j;
                p.Xa = xa[c][j] / 1000;
                p.Xr = xr[c][j] / 1000;
            }
        }
    }
    // Every main-chart point the view received (zero line aside) into the
    // chart, the series active as the view left them; lo..hi over all points.
    void Replay(double& lo, double& hi) {
        lo = 1e12, hi = -1e12;
        for (int k = 0; k < kReportSeriesKinds; ++k) {
            const auto kind = static_cast<TReportSeriesKind>(k);
            if (kind == TReportSeriesKind::ZeroLine) continue;
            const auto& recorded = view.Of(0, kind);
            if (recorded.Points.empty()) continue;
            TLineSeries& s = NewLine();
            s.SetActive(recorded.Active);
            for (auto [x, y] : recorded.Points) {
                s.AddPointXY(x, y);
                lo = std::min(lo, y), hi = std::max(hi, y);
            }
        }
    }
    void Scale(TLineSeries& zero, const TRecordingReportView::AxesCall& c, int* processed = nullptr) {
        ScaleMainAxes(*chart, zero, c.AutoMin, c.AutoMax, c.MinY, c.MaxY, c.AnyPoint, c.PointNumberAxis, [processed] {
            if (processed) ++*processed;
        });
    }
};

TEST_F(ReplayedReport, TheRecordedCallScalesTheMainChart) {
    for (TReportSeriesSet& s : state.Fields.ReportSeries) {
        s = {};
        s.ForwardMean = s.ForwardBand = s.BackwardMean = s.BackwardBand = s.Reversal = true;
    }
    report.WykresRaportuPozycjonowania(0, 1);
    ASSERT_EQ(view.AxesCalls.size(), 1u);
    const auto call = view.AxesCalls[0];
    double lo = 0, hi = 0;
    Replay(lo, hi);
    // Worked out from the run: the widest points are the forward bands, at
    // 40 mm mean 4 µm + 3 sigma (sigma of 3 and 5: sqrt 2) and at 30 mm
    // mean 0 - 3 sigma (-1 and 1).
    const double r2 = std::sqrt(2.0);
    EXPECT_NEAR(lo, -3 * r2, 1e-9);
    EXPECT_NEAR(hi, 4 + 3 * r2, 1e-9);
    EXPECT_NEAR(call.MinY, lo, 1e-9);
    EXPECT_NEAR(call.MaxY, hi, 1e-9);
    ASSERT_TRUE(call.AutoMin && call.AutoMax && call.AnyPoint && !call.PointNumberAxis);

    TLineSeries& zero = NewLine();
    int processed = 0;
    // The axis starts anywhere, far above the data.
    Fix(chart->LeftAxis(), 100, 200);
    Scale(zero, call, &processed);
    TChartAxis& left = chart->LeftAxis();
    EXPECT_FALSE(left.GetAutomatic());
    const double e = (4 + 6 * r2) * 0.05;
    EXPECT_NEAR(left.GetMinimum(), -3 * r2 - e, 1e-12);
    EXPECT_NEAR(left.GetMaximum(), 4 + 3 * r2 + e, 1e-12);
    // The left range holds zero: the zero line spans the bottom axis' 0..40.
    ASSERT_EQ(zero.PointCount(), 2);
    EXPECT_EQ(zero.XValues()[0], 0);
    EXPECT_EQ(zero.XValues()[1], 40);
    EXPECT_EQ(zero.YValues()[1], 0);
    EXPECT_EQ(processed, 2);
    // Bottom 0..40: "#####0.#" by 4; left 13.73 wide: 0.137, k = 1.
    EXPECT_EQ(chart->BottomAxis().GetAxisValuesFormat(), "#####0.#");
    EXPECT_DOUBLE_EQ(chart->BottomAxis().GetIncrement(), 4);
    EXPECT_EQ(left.GetAxisValuesFormat(), "#####0.#");
    EXPECT_NEAR(left.GetIncrement(), (4 + 6 * r2 + 2 * e) / 10, 1e-12);
}

TEST_F(ReplayedReport, FixedEndsPointNumbersAndAnEmptyRun) {
    report.Options.AutoMaximum = false;
    report.Options.PointNumberAxis = true;
    report.WykresRaportuPozycjonowania(0, 0);  // cycle view of cycle 0
    ASSERT_EQ(view.AxesCalls.size(), 1u);
    double lo = 0, hi = 0;
    Replay(lo, hi);
    TLineSeries& zero = NewLine();
    // The operator's fixed maximum stays; the minimum follows the data.
    Fix(chart->LeftAxis(), -50, 50);
    Scale(zero, view.AxesCalls[0]);
    const double e = (hi - lo) * 0.05;
    EXPECT_NEAR(chart->LeftAxis().GetMinimum(), lo - e, 1e-12);
    EXPECT_EQ(chart->LeftAxis().GetMaximum(), 50);
    // Point numbers: the bottom format of 0..0.
    EXPECT_EQ(chart->BottomAxis().GetAxisValuesFormat(), "#####");
    EXPECT_EQ(chart->BottomAxis().GetIncrement(), 1);
    EXPECT_EQ(zero.PointCount(), 2);

    // No cycle holds a point: increments 1, formats as they were, the
    // range untouched (no data), no zero line when zero is on an end.
    run.CurrentCycles.Clear();
    run.CurrentCycles.Add();
    view = TRecordingReportView{};
    report.WykresRaportuPozycjonowania(0, 1);
    ASSERT_EQ(view.AxesCalls.size(), 1u);
    ASSERT_FALSE(view.AxesCalls[0].AnyPoint);
    chart->LeftAxis().SetIncrement(0.5);
    chart->LeftAxis().SetAxisValuesFormat("0.00");
    Fix(chart->LeftAxis(), 0, 3);
    zero.ClearPoints();
    Scale(zero, view.AxesCalls[0]);
    EXPECT_EQ(chart->LeftAxis().GetIncrement(), 1);
    EXPECT_EQ(chart->BottomAxis().GetIncrement(), 1);
    EXPECT_EQ(chart->LeftAxis().GetAxisValuesFormat(), "0.00");
    EXPECT_EQ(chart->LeftAxis().GetMinimum(), 0);
    EXPECT_EQ(chart->LeftAxis().GetMaximum(), 3);
    EXPECT_EQ(zero.PointCount(), 0);
}

}  // namespace
}  // namespace qmx
