// The head emulator's machine measured by the linear point detection, sample
// by sample on the script's clock (motion_playback.h): the plan the emulator
// plays under --motion must be measured whole, each visit stored once with
// the deviation the script gave the machine there, whether the targets are
// listed or generated from the readings (then the overrun where the axis
// turns is taken and dropped again).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "motion_playback.h"

namespace qmx::test {
namespace {

struct TMotionCase {
    const char* Name;
    int Points, Cycles;
    bool Listed;
    // The page stops after each cycle and the operator presses "Next"; the
    // machine rests CyclePauseMs before each later cycle meanwhile.
    bool Next = false;
    int64_t CyclePauseMs = 0;
    // The emulator program's machine with the shot scripts' rests at the
    // lead-in points and targets (--lead-hold and --dwell); 0: the defaults.
    int64_t HoldMs = 0;
};

class PositioningMotion : public ::testing::TestWithParam<TMotionCase> {};

TEST_P(PositioningMotion, TheEmulatorsLinearPlanIsMeasuredVisitByVisit) {
    const TMotionCase& k = GetParam();
    const auto error = [](int c, int p, bool backward) {
        return c == 0 && p == 0 && !backward ? 0.0 : 0.001 * p + (backward ? 0.004 : 0.0) + 0.0005 * c;
    };
    const std::vector<TMotionVisit> plan = LinearMotionPlan(k.Points, k.Cycles, 2.0, error);
    std::vector<double> targets;
    if (k.Listed)
        for (int p = 0; p < k.Points; ++p) targets.push_back(2.0 * p);
    TMotionPlayback play(k.Cycles, targets);
    play.StopEveryCycle = k.Next;
    play.NextDelayMs = 4000;  // the operator's reaction, well within the machine's pause
    TMotionOptions o;
    o.CyclePauseMs = k.CyclePauseMs;
    if (k.HoldMs > 0) o = EmulatorMotionOptions(k.HoldMs, k.CyclePauseMs, k.HoldMs);
    TMotionScript script(plan, o);
    play.Play(script, o.MmPerCount);
    if (k.Next) EXPECT_EQ(play.NextPresses, k.Cycles - 1);

    EXPECT_FALSE(play.Running()) << "the run waits at point " << play.Detector.State().PointIndex
                                 << (play.Detector.State().Backward ? " backward" : " forward") << " of cycle "
                                 << play.Detector.State().CycleIndex;
    // Generated targets: the overrun is stored as a point, then taken back.
    EXPECT_EQ(play.Stored(), int(plan.size()) + (k.Listed ? 0 : 1));
    EXPECT_EQ(play.View.CountPrefix("RedrawPositioningChart"), k.Listed ? 0 : 1);
    EXPECT_EQ(play.View.CountPrefix("FinishPositioningMeasurement"), k.Next ? k.Cycles : 1);
    ASSERT_EQ(play.Run.TargetPoints.Count(), k.Points);
    for (int p = 0; p < k.Points; ++p) EXPECT_EQ(play.Run.TargetPoints[p].Dystans, 2.0 * p);
    ASSERT_EQ(play.Run.CurrentCycles.Count(), k.Cycles);
    // The noise at the visit and at the zero point, and a count either way.
    const double tolerance = 2 * o.Noise + 2 * o.MmPerCount;
    for (const TMotionVisit& v : plan) {
        const TPunkt& points = play.Run.CurrentCycles[v.Cycle].Punkt;
        ASSERT_LT(v.Point, points.Count()) << "cycle " << v.Cycle;
        const double got = v.Backward ? points[v.Point].Xr : points[v.Point].Xa;
        EXPECT_NEAR(got, v.Expected, tolerance)
            << "cycle " << v.Cycle << " point " << v.Point << (v.Backward ? " back" : " fwd");
    }
}

// The chart editor's live shots run 5 × 1 with generated targets.
INSTANTIATE_TEST_SUITE_P(Plans, PositioningMotion,
                         ::testing::Values(TMotionCase{"generated_5x1", 5, 1, false},
                                           TMotionCase{"generated_4x2", 4, 2, false},
                                           TMotionCase{"listed_5x2", 5, 2, true},
                                           // As the shot scripts run it: the machine
                                           // rests 10 s before cycle 2, "Next" 4 s
                                           // after the page stopped.
                                           TMotionCase{"generated_4x2_next", 4, 2, false, true, 10000},
                                           TMotionCase{"listed_4x2_next", 4, 2, true, true, 10000},
                                           // The rest at the first lead-in point is no
                                           // zero point, however long.
                                           TMotionCase{"generated_4x2_next_long_holds", 4, 2, false, true, 10000, 8000},
                                           TMotionCase{"listed_4x1_long_holds", 4, 1, true, false, 0, 8000}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qmx::test
