/*
 * Tests how the positioning report is rebuilt, using a small run whose results can be worked out
 * by hand. The fixture hands the report a state, a run and a recording view. A test changes flags,
 * options or readings, calls the rebuild with a zero-based cycle index and a view number, then
 * reads curves, tables and titles back from the view, and means, sigmas and straightness from the
 * run. View 1 draws statistics over the cycles, view 0 draws one cycle with arrows, and view 2
 * repeats the view used last. Linear readings are stored in millimetres and drawn in micrometres;
 * rotary ones are stored in arc seconds and drawn in the chosen angle unit. The view keeps
 * counting its axis and span calls across rebuilds, so those counts depend on the order of calls
 * in a test.
 */
#include "evaluation/positioning_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/main_state.h"
#include "core/units.h"
#include "evaluation/positioning_readings.h"
#include "evaluation/recording_report_view.h"
#include "evaluation/standards_evaluation.h"

namespace qmx {
namespace {

using KPositioningReport = TReportSeriesKind;
// Sample standard deviation of two readings 2 µm apart, the spread most points of the measured
// axis have: for 1 and 3 the mean is 2 and the result is √((1 + 1) / (2 - 1)) = √2.
constexpr double kSqrt2PositioningReport = 1.4142135623730951;

// Fixes the decimal point, so that cell texts compare equal to the expected ones and std::stod can
// read them back.
TFormatSettings Dot() {
    TFormatSettings fs;
    fs.DecimalSeparator = '.';
    return fs;
}

// Two cycles of five targets 0..40 mm, deviations in micrometres:
//   measured axis  cycle 0 Xa 1 2 0 -1 3  Xr 0 1 2 -1 1
//                  cycle 1 Xa 3 2 2  1 5  Xr 2 3 0  1 3
//   second axis    Xa 2j + (1 0 0 0 1), Xr 0.5 µm higher, both cycles alike
//   third axis     Xa 3 µm everywhere, Xr 4 µm
// The side lists' Dystans start as the readings, not the targets.
struct ReportRun : ::testing::Test {
    TMainState state;
    TPositioningRun run;
    TRecordingReportView view;
    // Declared after state, run and view because it is built from them and members are initialised
    // in declaration order. Tests change those three objects afterwards and expect the next
    // rebuild to see it.
    TPositioningReport report{state, run, view};
    std::vector<std::string> memo;

    void SetUp() override {
        state.CreateCollections();
        // Three axes are the default here; tests of a one-axis run switch this off before they
        // rebuild.
        state.Modes.Positioning3D = true;
        report.Options.Format = Dot();
        report.Memo = [this](const std::string& s) { memo.push_back(s); };
        // Written in µm to keep the expected curves readable; the loop divides by 1000 because the
        // lists hold millimetres.
        const double xa[2][5] = {{1, 2, 0, -1, 3}, {3, 2, 2, 1, 5}};
        const double xr[2][5] = {{0, 1, 2, -1, 1}, {2, 3, 0, 1, 3}};
        const double bump[5] = {1, 0, 0, 0, 1};
        for (int c = 0; c < 2; ++c) {
            TCyklItem& cycle = Data().CurrentCycles.Add();
            for (int j = 0; j < 5; ++j) {
                const double target = 10.0 * j;
                Add(cycle.Punkt, target, xa[c][j] / 1000, xr[c][j] / 1000);
                // The target offsets on both side lists make the rebuild's overwriting of Dystans
                // visible: 0.0123 too high here, 0.0456 too low on the third axis. The second axis
                // reads 1, 2, 4, 6, 9 µm forward, which is a slope of 2 µm per point with a bump
                // at each end.
                Add(cycle.Punkt_X, target + 0.0123, (2 * j + bump[j]) / 1000, (2 * j + bump[j] + 0.5) / 1000);
                Add(cycle.Punkt_Y, target - 0.0456, 0.003, 0.004);
            }
        }
        // Garbage the rebuild must replace.
        Add(Data().MeanPoints, 99, 99, 99);
        Add(Data().StraightnessXPoints, 99, 99, 99);
    }
    TPositioningRun& Data() { return run; }
    // The arguments follow the order target, forward, backward, in millimetres. It is static so
    // that the captureless lambdas of the damage cases below can call it.
    static void Add(TPunkt& l, double d, double xa, double xr) {
        TPunktItem& p = l.Add();
        p.Dystans = d;
        p.Xa = xa;
        p.Xr = xr;
    }
    // The assignment from {} first drops whatever flags an earlier call set, so that the
    // bidirectional and VDI lines are hidden even after SetAllSeries. The run flags go back to
    // their defaults, with which the single readings are expected to show.
    void SetIsoSeries() {
        for (TReportSeriesSet& s : state.Fields.ReportSeries) {
            s = {};
            s.ForwardMean = s.ForwardBand = s.BackwardMean = s.BackwardBand = s.Reversal = true;
        }
    }
    // Every statistics line shown (the hidden ones take no points).
    void SetAllSeries() {
        for (TReportSeriesSet& s : state.Fields.ReportSeries) {
            s = {};
            s.ForwardMean = s.ForwardBand = s.BackwardMean = s.BackwardBand = s.Reversal = true;
            s.BidirectionalMean = s.BidirectionalBand = s.VDI = true;
        }
    }
    // Returns the drawn values of one series in drawing order, already in the unit of the chart.
    // Chart 0 is the measured axis, 1 the second and 2 the third; hidden series can be read as
    // well, which is how tests prove that they are empty.
    std::vector<double> Ys(int chart, KPositioningReport kind) {
        std::vector<double> y;
        for (auto& p : view.Of(chart, kind).Points) y.push_back(p.second);
        return y;
    }
    std::vector<double> Xs(int chart, KPositioningReport kind) {
        std::vector<double> x;
        for (auto& p : view.Of(chart, kind).Points) x.push_back(p.first);
        return x;
    }
    // The size check guards the indexing below it. ASSERT_EQ leaves only this helper, not the
    // calling test, so later checks of the test still run after a mismatch.
    static void ExpectValues(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << ' ' << i;
    }
};

// Chart 0 adds no letter, chart 1 adds X and chart 2 adds Y. The letter follows the whole stem,
// VDI included, and stands directly before LineSeries, PointSeries or ArrowSeries, as in
// ...MinusAVDI + X + LineSeries.
TEST(ReportSeriesNames, AxisLetterBeforeTheTypeSuffix) {
    EXPECT_EQ(ReportSeriesName(0, KPositioningReport::MeanForward), "PozycjonowanieRaportSredniaDoPrzoduLineSeries");
    EXPECT_EQ(ReportSeriesName(1, KPositioningReport::MeanForward), "PozycjonowanieRaportSredniaDoPrzoduXLineSeries");
    EXPECT_EQ(ReportSeriesName(2, KPositioningReport::ReadingsBackward), "PozycjonowanieRaportPomiaryDoTyluYPointSeries");
    EXPECT_EQ(ReportSeriesName(0, KPositioningReport::ArrowBackward), "PozycjonowanieRaportPomiarDoTyluArrowSeries");
    EXPECT_EQ(ReportSeriesName(0, KPositioningReport::PlusBidirectional),
              "PozycjonowanieRaportSredniaPlus3SigmaDwukierunkowaLineSeries");
    EXPECT_EQ(ReportSeriesName(1, KPositioningReport::VdiMinusA), "PozycjonowanieRaportSredniaMinusAVDIXLineSeries");
    EXPECT_EQ(ReportSeriesName(0, KPositioningReport::VdiU), "PozycjonowanieRaportSredniaUVDILineSeries");
    EXPECT_EQ(ReportSeriesName(2, KPositioningReport::Reversal), "PozycjonowanieRaportLuzZwrotnyYLineSeries");
    EXPECT_EQ(ReportSeriesName(0, KPositioningReport::ZeroLine), "PozycjonowanieRaportLiniaZeraLineSeries");
}

TEST_F(ReportRun, RebuildWritesTargetsMeansSigmasAndSideStraightness) {
    SetIsoSeries();
    report.WykresRaportuPozycjonowania(0, 1);
    // Compared exactly, because the side targets must be the measured axis's targets themselves
    // and not values close to them: 10.0123 has to become 10.
    for (const TCyklItem& c : Data().CurrentCycles)
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(c.Punkt_X[j].Dystans, 10.0 * j);
            EXPECT_EQ(c.Punkt_Y[j].Dystans, 10.0 * j);
        }
    // A rebuild that appended to the list would leave six points here, the 99 from SetUp being the
    // first.
    ASSERT_EQ(Data().MeanPoints.Count(), 5);
    // Point 4 reads 3 and 5 µm forward, so its mean is 4 µm, stored as 0.004 mm.
    EXPECT_NEAR(Data().MeanPoints[4].Xa, 0.004, 1e-15);
    EXPECT_NEAR(Data().SigmaPoints[0].Xa, kSqrt2PositioningReport / 1000, 1e-15);
    EXPECT_EQ(Data().MeanPointsX[3].Dystans, 30);
    // Line through the end points of the mean second axis: 1 + 2j µm.
    ASSERT_EQ(Data().StraightnessXPoints.Count(), 5);
    const double rx[5] = {0, -1, -1, -1, 0};
    for (int j = 0; j < 5; ++j) {
        EXPECT_NEAR(Data().StraightnessXPoints[j].Xa, rx[j] / 1000, 1e-15) << j;
        // The backward readings lie 0.5 µm higher but give the same deviations, because they are
        // measured from a line through their own end points. Taken from the forward line they
        // would each keep the 0.5.
        EXPECT_NEAR(Data().StraightnessXPoints[j].Xr, rx[j] / 1000, 1e-15) << j;
        // A constant 3 µm lies on its own end-point line, so nothing is left.
        EXPECT_NEAR(Data().StraightnessYPoints[j].Xa, 0, 1e-15) << j;
    }
    // Every straightness deviation computed went to the memo: per cycle and
    // for the means, both side axes, five points each.
    EXPECT_EQ(memo.size(), (2 + 1) * 2 * 5u);
}

TEST_F(ReportRun, ReferenceRangePicksThePointsOfTheSideLine) {
    SetAllSeries();
    // The range counts points from zero and includes both ends, so 1 and 3 are the second and
    // fourth target. It has to be set before the rebuild, which fits the line.
    report.State.RefRangeXFirst = 1;
    report.State.RefRangeXLast = 3;
    report.WykresRaportuPozycjonowania(0, 1);
    // Line through points 1 and 3: 2j µm, leaving the bump.
    const double rx[5] = {1, 0, 0, 0, 1};
    for (int j = 0; j < 5; ++j) EXPECT_NEAR(Data().StraightnessXPoints[j].Xa, rx[j] / 1000, 1e-15);
    // The side chart's mean curve and table show the same.
    ExpectValues(Ys(1, KPositioningReport::MeanForward), {1, 0, 0, 0, 1}, "side mean");
    // Cells are addressed by table, column and row. Row 0 is the heading, column 0 the point
    // number, column 1 forward and column 2 backward, so this is the forward deviation of the
    // first point, 1 µm.
    EXPECT_EQ(view.Cell(1, 1, 1), FormatInUnit(report.Options.Units, 1, 0.001, Dot()));
    EXPECT_EQ(view.Cell(1, 0, 5), "5");
    // Six rows are the heading and five points.
    EXPECT_EQ(view.RowCounts[1], 6);
    EXPECT_EQ(view.RowCounts[2], 6);
}

TEST_F(ReportRun, StatisticsViewCurves) {
    SetAllSeries();
    report.WykresRaportuPozycjonowania(0, 1);
    // Three standard deviations of a point whose two readings lie 2 µm apart, about 4.243 µm.
    const double r = 3 * kSqrt2PositioningReport;
    ExpectValues(Xs(0, KPositioningReport::MeanForward), {0, 10, 20, 30, 40}, "x");
    ExpectValues(Ys(0, KPositioningReport::MeanForward), {2, 2, 1, 0, 4}, "forward mean");
    // Point 1 reads 2 µm in both cycles, so its spread is zero and the curve touches the mean
    // there.
    ExpectValues(Ys(0, KPositioningReport::PlusForward), {2 + r, 2, 1 + r, r, 4 + r}, "forward +3s");
    ExpectValues(Ys(0, KPositioningReport::MinusBackward), {1 - r, 2 - r, 1 - r, -r, 2 - r}, "backward -3s");
    ExpectValues(Ys(0, KPositioningReport::MeanBidirectional), {1.5, 2, 1, 0, 3}, "bidirectional");
    // The bidirectional spread pools the four readings of a point instead of averaging the two
    // directions. Point 0 has 1, 3, 0, 2 with mean 1.5; the squares 0.25 + 2.25 + 2.25 + 0.25 make
    // 5, and 5 divided by 4 - 1 gives 5/3.
    const double p0 = 3 * std::sqrt(5.0 / 3.0);
    EXPECT_NEAR(Ys(0, KPositioningReport::PlusBidirectional)[0], 1.5 + p0, 1e-9);
    // Forward mean less backward mean: 2 - 1 = 1 at point 0 and 4 - 2 = 2 at point 4. The sign
    // matters, as the second axis has a negative reversal.
    ExpectValues(Ys(0, KPositioningReport::Reversal), {1, 0, 0, 0, 2}, "reversal");
    // VDI at point 4: b = 3, B = 2, A = (2 + 3(√2 + √2)) / 2.
    EXPECT_NEAR(Ys(0, KPositioningReport::VdiPlusU)[4], 5, 1e-9);
    // The U curves lie at b + B and b - B, here 3 + 2 = 5 and 3 - 2 = 1.
    EXPECT_NEAR(Ys(0, KPositioningReport::VdiMinusU)[4], 1, 1e-9);
    // A is (2 + 6√2) / 2, about 5.243, which puts the lower curve near -2.243.
    EXPECT_NEAR(Ys(0, KPositioningReport::VdiMinusA)[4], 3 - (2 + 2 * r) / 2, 1e-9);
    // Single readings of both cycles.
    EXPECT_EQ(view.Of(0, KPositioningReport::ReadingsForward).Points.size(), 10u);
    // Two cycles of five points. The points are stored whether or not the series is active.
    EXPECT_EQ(view.Of(1, KPositioningReport::ReadingsBackward).Points.size(), 10u);
    // Second axis: curves around its straightness; the pooled deviation of
    // {a, a, a + 0.5, a + 0.5} is √(0.25/3); the VDI U curves from its own
    // mean reversal, -0.5 µm.
    const double band = 3 * std::sqrt(0.25 / 3);
    // The band is about 0.866 µm, so the mean deviations 0 and -1 move to 0.866 and -0.134. The
    // spread comes from the raw readings, which is why the 0.5 µm between the directions counts
    // here although straightening removes it from the means.
    ExpectValues(Ys(1, KPositioningReport::PlusBidirectional), {band, band - 1, band - 1, band - 1, band}, "side bidirectional");
    // The mean deviations 0 and -1 plus the reversal of -0.5 give -0.5 and -1.5.
    ExpectValues(Ys(1, KPositioningReport::VdiPlusU), {-0.5, -1.5, -1.5, -1.5, -0.5}, "side VDI + U");
    // The raw readings differ by 1 µm between the directions, 3 against 4, but each direction is
    // straightened on its own, so both means are zero and so is their difference.
    ExpectValues(Ys(2, KPositioningReport::Reversal), {0, 0, 0, 0, 0}, "third axis reversal");
}

// A statistics line the settings hide, and a one-axis run's side charts,
// take no points (a run of a million points would hold every hidden line's
// values); the main chart's error axis still spans the hidden lines.
TEST_F(ReportRun, HiddenStatisticsLinesTakeNoPointsAndTheAxisStillSpansThem) {
    state.Modes.Positioning3D = false;
    SetAllSeries();
    report.WykresRaportuPozycjonowania(0, 1);
    ASSERT_EQ(view.AxesCalls.size(), 1u);
    // Kept as a copy rather than a reference, because the second rebuild adds another entry to
    // AxesCalls.
    const auto all = view.AxesCalls[0];
    SetIsoSeries();
    report.WykresRaportuPozycjonowania(0, 1);
    ASSERT_EQ(view.AxesCalls.size(), 2u);
    EXPECT_EQ(view.AxesCalls[1].MinY, all.MinY);
    EXPECT_EQ(view.AxesCalls[1].MaxY, all.MaxY);
    EXPECT_EQ(Ys(0, KPositioningReport::MeanForward).size(), 5u);
    EXPECT_EQ(Ys(0, KPositioningReport::Reversal).size(), 5u);
    for (KPositioningReport hidden : {KPositioningReport::MeanBidirectional, KPositioningReport::PlusBidirectional, KPositioningReport::VdiMean, KPositioningReport::VdiPlusU, KPositioningReport::VdiMinusA})
        EXPECT_TRUE(Ys(0, hidden).empty()) << static_cast<int>(hidden);
    for (int side : {1, 2})
        for (KPositioningReport kind : {KPositioningReport::MeanForward, KPositioningReport::PlusForward, KPositioningReport::MeanBackward, KPositioningReport::Reversal})
            EXPECT_TRUE(Ys(side, kind).empty()) << side << ' ' << static_cast<int>(kind);
    // The single readings stay: the All cycles item shows them without a rebuild.
    EXPECT_EQ(view.Of(0, KPositioningReport::ReadingsForward).Points.size(), 10u);
}

TEST_F(ReportRun, SeriesShownFollowTheFlagsOfEachAxis) {
    SetIsoSeries();
    // Gives the third axis a different choice from the other two, so that flags read from the
    // wrong axis would show up.
    state.Fields.ReportSeries[2] = {};
    state.Fields.ReportSeries[2].VDI = true;
    report.WykresRaportuPozycjonowania(0, 1);
    for (int c : {0, 1}) {
        EXPECT_TRUE(view.Of(c, KPositioningReport::MeanForward).Active);
        EXPECT_TRUE(view.Of(c, KPositioningReport::BandForward).Active);
        EXPECT_TRUE(view.Of(c, KPositioningReport::MinusBackward).Active);
        EXPECT_TRUE(view.Of(c, KPositioningReport::Reversal).Active);
        EXPECT_FALSE(view.Of(c, KPositioningReport::MeanBidirectional).Active);
        EXPECT_FALSE(view.Of(c, KPositioningReport::VdiA).Active);
        EXPECT_TRUE(view.LegendVisible[c]);
    }
    for (KPositioningReport k : {KPositioningReport::VdiMean, KPositioningReport::VdiPlusU, KPositioningReport::VdiMinusU, KPositioningReport::VdiPlusA, KPositioningReport::VdiMinusA, KPositioningReport::VdiU, KPositioningReport::VdiA})
        EXPECT_TRUE(view.Of(2, k).Active);
    EXPECT_FALSE(view.Of(2, KPositioningReport::MeanForward).Active);
    EXPECT_TRUE(view.Of(0, KPositioningReport::ZeroLine).Active);
    EXPECT_TRUE(view.Of(1, KPositioningReport::MeasurementBackward).Active);
    EXPECT_FALSE(view.Of(0, KPositioningReport::MeasurementForward).Active);
    // Legend entries hold no points.
    EXPECT_TRUE(view.Of(0, KPositioningReport::BandForward).Points.empty());
    EXPECT_TRUE(view.Of(0, KPositioningReport::VdiU).Points.empty());
    // Curves of hidden series take no points (they still widen the error
    // axis: HiddenStatisticsLinesTakeNoPointsAndTheAxisStillSpansThem).
    EXPECT_TRUE(view.Of(0, KPositioningReport::MeanBidirectional).Points.empty());
}

TEST_F(ReportRun, SingleReadingsOnlyWithAllCycles) {
    SetIsoSeries();
    report.WykresRaportuPozycjonowania(0, 1);
    for (int c = 0; c < 3; ++c) {
        EXPECT_FALSE(view.Of(c, KPositioningReport::ReadingsForward).Active);
        EXPECT_FALSE(view.Of(c, KPositioningReport::ReadingsBackward).Active);
    }
    report.Options.AllCycles = true;
    // A changed option reaches the view only through a rebuild, so the call is repeated.
    report.WykresRaportuPozycjonowania(0, 1);
    for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(view.Of(c, KPositioningReport::ReadingsForward).Active);
        EXPECT_TRUE(view.Of(c, KPositioningReport::ReadingsBackward).Active);
    }
}

// The measured runs show while their flags are set, in both views; the
// other series do not depend on them.
TEST_F(ReportRun, TheRunFlagsShowOrHideTheMeasuredRuns) {
    // Without this the single readings would be hidden whatever the run flags say, and the cases
    // with a flag set could not pass.
    report.Options.AllCycles = true;
    struct TCase {
        bool Forward, Backward;
    };
    for (const TCase& t : {TCase{true, true}, TCase{false, true}, TCase{true, false}, TCase{false, false}}) {
        // The run flags are set before the standard is chosen. A standard that reset the whole set
        // would bring the default flags back and fail the cases with false.
        for (TReportSeriesSet& r : state.Fields.ReportSeries) {
            r.RunsForward = t.Forward;
            r.RunsBackward = t.Backward;
        }
        // A standard chosen afterwards sets its series and leaves the runs alone.
        SetReportSeriesForStandard(state.Fields, pnISO230_2);
        SetReportSeriesForStandardY(state.Fields, pnISO230_2);
        SetReportSeriesForStandardZ(state.Fields, pnISO230_2);
        for (int v : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << t.Forward << t.Backward << " view " << v);
            report.WykresRaportuPozycjonowania(0, v);
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(view.Of(c, KPositioningReport::ReadingsForward).Active, t.Forward);
                EXPECT_EQ(view.Of(c, KPositioningReport::ReadingsBackward).Active, t.Backward);
                // Only the cycle view ties the measurement lines to the run flags here; in the
                // statistics view the mean curve has to stay active even with both flags off.
                if (v == 0) {
                    EXPECT_EQ(view.Of(c, KPositioningReport::MeasurementForward).Active, t.Forward);
                    EXPECT_EQ(view.Of(c, KPositioningReport::MeasurementBackward).Active, t.Backward);
                } else {
                    EXPECT_TRUE(view.Of(c, KPositioningReport::MeanForward).Active);
                }
            }
        }
    }
}

TEST_F(ReportRun, ForwardOnlyRunDrawsNoBackwardCurves) {
    SetIsoSeries();
    // One missing backward value in the first cycle is enough to make the whole run count as
    // forward only. The side lists still hold their backward values, yet their backward curves
    // have to vanish too.
    Data().CurrentCycles[0].Punkt[2].Xr = kNoValue;
    report.WykresRaportuPozycjonowania(0, 1);
    for (int c = 0; c < 3; ++c) {
        for (KPositioningReport k : {KPositioningReport::ReadingsBackward, KPositioningReport::MeanBackward, KPositioningReport::PlusBackward, KPositioningReport::MeanBidirectional, KPositioningReport::VdiMean,
                    KPositioningReport::VdiPlusA, KPositioningReport::Reversal})
            EXPECT_TRUE(view.Of(c, k).Points.empty()) << c << ' ' << ReportSeriesName(c, k);
        EXPECT_EQ(view.Of(c, KPositioningReport::MeanForward).Points.size(), 5u);
    }
    // The backward column of the side table stays blank while the forward column next to it is
    // filled.
    EXPECT_EQ(view.Cell(1, 2, 1), "");
    EXPECT_NE(view.Cell(1, 1, 1), "");
}

TEST_F(ReportRun, ErrorAxisRangeCoversEveryMeasuredAxisValue) {
    SetIsoSeries();
    report.WykresRaportuPozycjonowania(0, 1);
    ASSERT_EQ(view.AxesCalls.size(), 1u);
    const auto& a = view.AxesCalls[0];
    // With 3√2 at about 4.243, the axis has to reach from -4.243 to 8.243.
    const double r = 3 * kSqrt2PositioningReport;
    // Highest: forward mean + 3s at point 4; lowest: minus curves at point 3.
    EXPECT_NEAR(a.MaxY, 4 + r, 1e-9);
    EXPECT_NEAR(a.MinY, -r, 1e-9);
    EXPECT_TRUE(a.AnyPoint);
    EXPECT_TRUE(a.AutoMin);
    EXPECT_EQ(view.BarSkipMoves, 3);
    // The main table stays empty in the statistics view.
    EXPECT_EQ(view.Cell(0, 1, 1), "");
    EXPECT_EQ(view.RowCounts[0], 2);
    EXPECT_EQ(view.SpanCalls, 1);
}

TEST_F(ReportRun, StatisticsViewEvaluatesEveryAxisOfAThreeAxisRun) {
    // The report keeps plain pointers to this environment and to the lists, so both have to
    // outlive the rebuilds below.
    TEvaluationEnvironment env;
    env.MachineChoiceEnabled = false;
    env.Format = Dot();
    TResultLines lists[3];
    report.Evaluation.Environment = &env;
    report.Evaluation.Lists = {&lists[0], &lists[1], &lists[2]};
    report.Evaluation.StandardIndex = {-1, 1, 1};
    report.WykresRaportuPozycjonowania(0, 1);
    for (const TResultLines& l : lists) EXPECT_FALSE(l.Lines.empty());
    EXPECT_EQ(report.Evaluation.StandardIndex[0], 0);  // no choice: the first standard
    // The first axis falls back to standard 0 while the second uses 1. Different line counts show
    // that each axis was evaluated by its own standard.
    EXPECT_NE(lists[0].Lines.size(), lists[1].Lines.size());

    // A one-axis run evaluates only the measured axis; the cycle view never does.
    for (TResultLines& l : lists) l.Lines.clear();
    state.Modes.Positioning3D = false;
    report.WykresRaportuPozycjonowania(0, 1);
    EXPECT_FALSE(lists[0].Lines.empty());
    EXPECT_TRUE(lists[1].Lines.empty());
    EXPECT_EQ(view.SpanCalls, 1);  // only the three-axis rebuild showed spans
    // Emptied again so that lines left by the statistics view cannot pass for output of the cycle
    // view.
    lists[0].Lines.clear();
    report.WykresRaportuPozycjonowania(0, 0);
    EXPECT_TRUE(lists[0].Lines.empty());
}

TEST_F(ReportRun, ViewTwoKeepsThePreviousViewAndItsTitles) {
    report.WykresRaportuPozycjonowania(1, 1);
    EXPECT_EQ(view.Titles[0], "InfoWykPoz");
    // View 2 is resolved to the stored mode before drawing, so State.ReportViewMode stays 1 and
    // never becomes 2.
    report.WykresRaportuPozycjonowania(1, 2);
    EXPECT_EQ(report.State.ReportViewMode, 1);
    EXPECT_EQ(view.Titles[0], "InfoWykPoz");
    EXPECT_TRUE(view.LegendVisible[0]);
    report.WykresRaportuPozycjonowania(1, 0);
    EXPECT_EQ(report.State.ReportViewMode, 0);
    report.WykresRaportuPozycjonowania(0, 2);
    // The cycle argument counts from zero, the title from one: cycle 0 is shown as number 1.
    EXPECT_EQ(view.Titles[2], "InfoNrCykl - 1");
    EXPECT_FALSE(view.LegendVisible[0]);
    state.Modes.RotaryMode.Set(true);
    state.Modes.RotaryRun = true;
    report.WykresRaportuPozycjonowania(0, 1);
    // Only the measured axis gets the angular title; the side charts keep the linear one.
    EXPECT_EQ(view.Titles[0], "InfoWykPozAng");
    EXPECT_EQ(view.Titles[1], "InfoWykPoz");
}

TEST_F(ReportRun, CycleViewShowsOneCycleWithArrows) {
    report.WykresRaportuPozycjonowania(1, 0);
    // Cycle index 1 is the second cycle. On the main chart it becomes the measurement lines, and
    // the single readings hold just the remaining cycle.
    ExpectValues(Ys(0, KPositioningReport::MeasurementForward), {3, 2, 2, 1, 5}, "shown cycle forward");
    ExpectValues(Ys(0, KPositioningReport::MeasurementBackward), {2, 3, 0, 1, 3}, "shown cycle backward");
    ExpectValues(Ys(0, KPositioningReport::ReadingsForward), {1, 2, 0, -1, 3}, "other cycle");
    // Side readings of both cycles, from each cycle's own straightness.
    ExpectValues(Ys(1, KPositioningReport::ReadingsForward), {0, -1, -1, -1, 0, 0, -1, -1, -1, 0}, "side readings");
    // An arrow is stored as start x, start y, end x, end y. The forward one runs from the first
    // point (0, 3) to the second (10, 2).
    const auto& fa = view.Of(0, KPositioningReport::ArrowForward).Arrows;
    ASSERT_EQ(fa.size(), 1u);
    EXPECT_EQ(fa[0][0], 0);
    EXPECT_EQ(fa[0][2], 10);
    EXPECT_NEAR(fa[0][3], 2, 1e-9);
    const auto& ba = view.Of(0, KPositioningReport::ArrowBackward).Arrows;
    ASSERT_EQ(ba.size(), 1u);
    EXPECT_EQ(ba[0][0], 40);  // from the last point towards the one before
    EXPECT_EQ(ba[0][2], 30);
    // Main table: point numbers and the shown cycle's deviations.
    EXPECT_EQ(view.RowCounts[0], 6);
    EXPECT_EQ(view.Cell(0, 0, 5), "5");
    // Row 5 is point 4 of the shown cycle, 5 µm forward; the backward cell below is point 0 with 2
    // µm.
    EXPECT_EQ(view.Cell(0, 1, 5), FormatInUnit(report.Options.Units, 1, 0.005, Dot()));
    EXPECT_EQ(view.Cell(0, 2, 1), FormatInUnit(report.Options.Units, 1, 0.002, Dot()));
    // Side lines and tables from the mean straightness.
    ExpectValues(Ys(1, KPositioningReport::MeasurementForward), {0, -1, -1, -1, 0}, "side line");
    EXPECT_EQ(view.Cell(2, 1, 3), FormatInUnit(report.Options.Units, 1, 0, Dot()));
    EXPECT_FALSE(view.LegendVisible[0]);
    EXPECT_TRUE(view.Of(0, KPositioningReport::ArrowForward).Active);
    // The points of the other cycle were stored above, but the series stays inactive while
    // AllCycles is off.
    EXPECT_FALSE(view.Of(0, KPositioningReport::ReadingsForward).Active);
    EXPECT_FALSE(view.Of(0, KPositioningReport::MeanForward).Active);
    EXPECT_EQ(view.SpanCalls, 1);
}

// A one-axis run's side charts are hidden: its cycle view draws up no side
// line and no side reading, while the main chart and the side tables (made
// when shown) stay as for three axes.
TEST_F(ReportRun, OneAxisCycleViewDrawsUpNoHiddenSideLines) {
    state.Modes.Positioning3D = false;
    report.WykresRaportuPozycjonowania(1, 0);
    ExpectValues(Ys(0, KPositioningReport::MeasurementForward), {3, 2, 2, 1, 5}, "shown cycle forward");
    for (int chart : {1, 2})
        for (KPositioningReport kind : {KPositioningReport::MeasurementForward, KPositioningReport::MeasurementBackward, KPositioningReport::ReadingsForward, KPositioningReport::ReadingsBackward})
            EXPECT_TRUE(view.Of(chart, kind).Points.empty()) << chart << " " << static_cast<int>(kind);
    EXPECT_EQ(view.Cell(2, 1, 3), FormatInUnit(report.Options.Units, 1, 0, Dot()));
    EXPECT_EQ(view.SpanCalls, 0);
}

TEST_F(ReportRun, CycleViewTargetColumnAndPointNumberAxis) {
    report.Options.ShowTargetColumn = true;
    report.Options.PointNumberAxis = true;
    report.WykresRaportuPozycjonowania(0, 0);
    EXPECT_EQ(view.Cell(0, 0, 0), "Ref [mm]");
    // Row 3 is the third point, target 20 mm, since row 0 holds the heading.
    EXPECT_EQ(view.Cell(0, 0, 3), "20");
    EXPECT_EQ(view.Cell(1, 0, 0), "Ref [mm]");
    EXPECT_EQ(view.Cell(1, 0, 5), "40");
    // Point numbers start at 1 and replace the targets on the axis even though the table shows
    // targets.
    ExpectValues(Xs(0, KPositioningReport::MeasurementForward), {1, 2, 3, 4, 5}, "point numbers");
    EXPECT_EQ(view.AxisTitles[0].second, "InfoNrPunkt");
    EXPECT_TRUE(view.AxesCalls.back().PointNumberAxis);
}

TEST_F(ReportRun, RotaryTargetsAsDegreesAndMinutes) {
    state.Modes.RotaryMode.Set(true);
    state.Modes.RotaryRun = true;
    report.Options.Units.RotaryMode = true;
    report.Options.Units.ProgramMode = pgPositioningReport;
    report.Options.ShowTargetColumn = true;
    // That is 11107.9 arc seconds. The cell is expected to match 11107, so the fraction is cut off
    // and not rounded up to 11108.
    Data().CurrentCycles[0].Punkt[1].Dystans = 3 * 3600 + 5 * 60 + 7.9;
    report.WykresRaportuPozycjonowania(0, 0);
    EXPECT_EQ(view.Cell(0, 0, 0), "Ref");
    EXPECT_EQ(view.Cell(0, 0, 2), FormatArcSecAsDegMin(3 * 3600 + 5 * 60 + 7));
    EXPECT_EQ(view.AxisTitles[0].second, "InfoKat [ asec ]");
    EXPECT_EQ(view.AxisTitles[0].first, "InfoBlad [ asec ]");
}

// A rotary run's errors are drawn in the unit their axis names and listed in
// it: arc seconds as measured, µrad (x π / 648000 x 1e6), mdeg (/ 3.6).
TEST_F(ReportRun, RotaryErrorsAreDrawnInTheUnitTheirAxisNames) {
    constexpr double kPi = 3.14159265358979323846;
    state.Modes.Positioning3D = false;
    state.Modes.RotaryMode.Set(true);
    state.Modes.RotaryRun = true;
    report.Options.Units.RotaryMode = true;
    report.Options.Units.ProgramMode = pgPositioningReport;
    // Chosen for round results: 3.6 arc seconds are 1 mdeg and about 17.453 µrad, and -36 are -10
    // mdeg. The negative and the zero value go through the same conversion.
    const double asec[] = {3.6, 7.2, -36, 0, 72};
    for (int j = 0; j < 5; ++j) Data().CurrentCycles[1].Punkt[j].Xa = asec[j];
    struct Case {
        int AngleUnit;
        const char* Name;
        double PerAsec;
    };
    for (const Case& c : {Case{0, "asec", 1}, Case{1, "\u03BCrad", kPi / 648000 * 1e6}, Case{2, "mdeg", 1 / 3.6}}) {
        SCOPED_TRACE(c.Name);
        report.Options.Units.AngleUnit = c.AngleUnit;
        report.WykresRaportuPozycjonowania(1, 0);
        EXPECT_EQ(view.AxisTitles[0].first, std::string("InfoBlad [ ") + c.Name + " ]");
        EXPECT_EQ(view.Cell(0, 1, 0), std::string("Xa [") + c.Name + "]");
        const std::vector<double> drawn = Ys(0, KPositioningReport::MeasurementForward);
        ASSERT_EQ(drawn.size(), 5u);
        const int decimals = UnitDecimals(report.Options.Units, IndeksJednostki(report.Options.Units, true));
        for (int j = 0; j < 5; ++j) {
            // The tolerance is relative, so for the zero reading it is zero and the drawn value
            // has to be exactly 0.
            EXPECT_NEAR(drawn[static_cast<size_t>(j)], asec[j] * c.PerAsec, 1e-6 * std::fabs(asec[j] * c.PerAsec)) << j;
            // The cell is rounded to the unit's decimals, so it may differ from the drawn value by
            // half a step of the last digit; 0.51 leaves a little room for floating-point error.
            EXPECT_NEAR(std::stod(view.Cell(0, 1, j + 1)), drawn[static_cast<size_t>(j)],
                        0.51 * std::pow(10.0, -decimals))
                << j;
        }
    }
}

TEST_F(ReportRun, ShortCycleGetsNoArrows) {
    // Points are taken from the end of the three lists alike, which keeps their lengths equal and
    // leaves targets 0 and 10.
    for (TCyklItem& c : Data().CurrentCycles)
        for (TPunkt* l : {&c.Punkt, &c.Punkt_X, &c.Punkt_Y})
            while (l->Count() > 2) l->Delete(l->Count() - 1);
    report.WykresRaportuPozycjonowania(0, 0);
    EXPECT_TRUE(view.Of(0, KPositioningReport::ArrowForward).Arrows.empty());
    EXPECT_TRUE(view.Of(0, KPositioningReport::ArrowBackward).Arrows.empty());
    EXPECT_EQ(view.Of(0, KPositioningReport::MeasurementForward).Points.size(), 2u);
}

TEST_F(ReportRun, RunWithoutPointsLeavesEmptyTables) {
    Data().CurrentCycles.Clear();
    report.WykresRaportuPozycjonowania(0, 1);
    ASSERT_EQ(view.AxesCalls.size(), 1u);
    EXPECT_FALSE(view.AxesCalls[0].AnyPoint);
    for (int t = 0; t < 3; ++t) {
        // An empty table keeps two rows, the heading and one blank row.
        EXPECT_EQ(view.RowCounts[t], 2);
        EXPECT_EQ(view.Cell(t, 1, 1), "");
    }
    EXPECT_EQ(view.Cell(0, 1, 0), "Xa [\u00B5m]");
    EXPECT_EQ(view.Cell(2, 2, 0), "Zr [\u00B5m]");
    EXPECT_EQ(Data().MeanPoints.Count(), 0);
    report.WykresRaportuPozycjonowania(0, 0);
    // The view still records the first rebuild, so the entry of this one is at index 1.
    EXPECT_FALSE(view.AxesCalls[1].AnyPoint);
}

TEST_F(ReportRun, RebuildClearsWhatThePreviousOneDrew) {
    report.Options.AllCycles = true;
    report.WykresRaportuPozycjonowania(1, 0);
    report.WykresRaportuPozycjonowania(1, 1);
    EXPECT_TRUE(view.Of(0, KPositioningReport::MeasurementForward).Points.empty());
    EXPECT_TRUE(view.Of(0, KPositioningReport::ArrowForward).Arrows.empty());
    EXPECT_FALSE(view.Of(0, KPositioningReport::ArrowForward).Active);
    EXPECT_EQ(view.Cell(0, 1, 1), "");
    // Ten points are exactly two cycles of five. Readings left over from the cycle view would make
    // it more.
    EXPECT_EQ(view.Of(0, KPositioningReport::ReadingsForward).Points.size(), 10u);
}

TEST_F(ReportRun, InconsistentListsAreDrawnAsFarAsTheyReach) {
    // Runs that were not prepared for the report: cycles of unequal length,
    // side lists shorter than the measured one, a later backward value missing.
    struct Damage {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each one gets
        // the cycles to damage as its argument.
        void (*apply)(TCykl&);
    };
    const Damage cases[] = {
        {"later cycle longer", [](TCykl& c) { Add(c[1].Punkt, 50, 0, 0); }},
        {"later cycle shorter", [](TCykl& c) { c[1].Punkt.Delete(4); }},
        {"side list short", [](TCykl& c) { c[0].Punkt_X.Delete(4); }},
        {"side lists empty",
         [](TCykl& c) {
             for (auto& y : c) y.Punkt_Y.Clear();
         }},
        {"later backward missing", [](TCykl& c) { c[1].Punkt[3].Xr = kNoValue; }},
        {"empty first cycle", [](TCykl& c) { c[0] = TCyklItem{}; }},
    };
    for (const Damage& d : cases) {
        TearDown();
        state.FreeCollections();
        SetUp();
        d.apply(Data().CurrentCycles);
        // Five points end at index 4, so the range for the side line reaches past the list and has
        // to be handled without reading there.
        report.State.RefRangeXLast = 7;  // beyond the list as well
        for (int v : {0, 1}) {
            EXPECT_NO_THROW(report.WykresRaportuPozycjonowania(1, v)) << d.what;
            // Searches every series of every chart, inactive ones included, because a wrong value
            // can sit in a series that is not shown.
            for (const auto& chart : view.Charts)
                for (const auto& series : chart)
                    for (const auto& p : series.Points)
                        EXPECT_LT(std::fabs(p.second), 1e6) << d.what;  // no no-value mark drawn
        }
    }
}

}  // namespace
}  // namespace qmx
