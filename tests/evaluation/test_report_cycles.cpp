// What the report evaluates of a run that was stopped (its first cycle too,
// then continued with Next) or left an empty cycle, by every method and for
// an MPS axis: the cycles kept, the mean cycle the report, the table page
// and the compensation tables read, and the figures, against report_cycles_oracle.py, which works them out from the readings.
#include <gtest/gtest.h>

#include "evaluation/mps_run.h"
#include "evaluation/point_statistics.h"
#include "evaluation/positioning_report_copy.h"
#include "evaluation/positioning_run.h"
#include "evaluation/report_cycles_cases.h"

namespace qmx {
namespace {

using test::TRunCase;

TEST(ReportCycles, EachMethodAveragesOnlyWhatWasMeasured) {
    for (const TRunCase& c : test::AllRunCases()) {
        SCOPED_TRACE(c.Name());
        const test::TReadings readings = test::CaseReadings(c);
        const test::TOracleResult o = test::RunCyclesOracle(c, readings);
        ASSERT_GE(o.Kept, 1) << "oracle failed";
        ASSERT_EQ(static_cast<int>(o.Means.size()), test::CaseMeanTargets(c));

        if (c.Mps()) {
            TMPSRun mps;
            mps.MPSAxis = 1;
            mps.StoreRun(test::CaseCycles(readings));
            mps.ComputeMeans();
            const TPunkt& mean = mps.Means[1].Punkt;
            ASSERT_EQ(mean.Count(), static_cast<int>(o.Means.size()));
            for (int j = 0; j < mean.Count(); ++j) {
                EXPECT_NEAR(mean[j].Xa, o.Means[static_cast<size_t>(j)].first, 1e-15) << j;
                EXPECT_NEAR(mean[j].Xr, o.Means[static_cast<size_t>(j)].second, 1e-15) << j;
            }
            continue;
        }

        TPositioningRun run;
        run.CurrentCycles = test::CaseCycles(readings);
        TPositioningReportCopy copy;
        TPositioningRun& shown = copy.Prepare(run, {c.Method(), c.ForwardOnly()});
        EXPECT_EQ(shown.CurrentCycles.Count(), o.Kept);
        // The mean cycle: what the report's lines, the table page's mean row
        // and the compensation tables show.
        const TPunkt& mean = shown.MeanPoints;
        ASSERT_EQ(mean.Count(), static_cast<int>(o.Means.size()));
        for (int j = 0; j < mean.Count(); ++j) {
            EXPECT_NEAR(mean[j].Xa, o.Means[static_cast<size_t>(j)].first, 1e-15) << j;
            EXPECT_NEAR(mean[j].Xr, o.Means[static_cast<size_t>(j)].second, 1e-15) << j;
        }
        // The run keeps every reading.
        EXPECT_EQ(run.CurrentCycles.Count(), static_cast<int>(readings.size()));
        // The report's figures; one cycle kept (evaluated after the "too few
        // cycles" question) has no deviations to compare.
        if (o.Kept < 2) continue;
        ComputeCycleStatistics(shown);
        const auto acc = ComputeAccuracyFigures(shown.MeanPoints, shown.SigmaPoints);
        const auto dev = ComputePositionDeviationFigures(shown.MeanPoints);
        const auto rep = ComputeRepeatabilityFigures(shown.MeanPoints, shown.SigmaPoints);
        const auto rev = ComputeMeanAndMaxReversal(shown.MeanPoints);
        const std::pair<const char*, double> ours[] = {
            {"A_fwd", acc.AccuracyForward},        {"A_bwd", acc.AccuracyBackward},
            {"A", acc.AccuracyBidirectional},      {"A_pooled", acc.AccuracyPooled},
            {"R_fwd", rep.RepeatabilityForward},   {"R_bwd", rep.RepeatabilityBackward},
            {"R", rep.RepeatabilityBidirectional}, {"R_pooled", rep.RepeatabilityPooled},
            {"E_fwd", dev.DeviationForward},       {"E_bwd", dev.DeviationBackward},
            {"E", dev.DeviationBidirectional},     {"M", acc.MeanSpan},
            {"B", rev.ReversalMax},                {"B_mean", rev.ReversalMean},
            {"spread", ComputeMaxPointSpread(shown.CurrentCycles)},
            {"Ps_max", rep.ScatterMax},            {"PsU", rep.ScatterPlusReversalMax},
            {"P", acc.PositionalUncertainty},
        };
        for (const auto& [key, v] : ours) {
            ASSERT_TRUE(o.Figures.count(key)) << key;
            EXPECT_NEAR(v, o.Figures.at(key), 1e-12) << key;
        }
    }
}

}  // namespace
}  // namespace qmx
