// Readings of a positioning run: storing, taking points back, running means,
// the averaging timer and the settings a configuration puts in force.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "evaluation/positioning_readings.h"
#include "positioning_replay.h"

using namespace qmx;

namespace {

// Members are built in declaration order, so state, run and view exist before session, which is
// constructed from them. Moving session above them would hand it objects not yet constructed.
struct Fixture {
    explicit Fixture(std::vector<double> targets = {0, 100, 200}, uint8_t method = 0, int cycles = 2)
        : session(state, run, view.Parts()) {
        state.CreateCollections();
        state.Modes.PositioningMethod = method;
        state.Modes.CycleCount = cycles;
        session.TargetsFromList = [] { return true; };
        // Clearing comes before the targets are added. It creates the cycles that readings are
        // stored into, one for method 0 and CycleCount for the pilgrim methods, so the method and
        // the count must already be set.
        ClearPositioningCycles(session);
        for (double t : targets) run.TargetPoints.Add().Dystans = t;
    }
    TCykl& Cycles() { return run.CurrentCycles; }
    TMainState state;
    TPositioningRun run;
    TRecordingPositioningView view;
    TPositioningSession session;
};

}  // namespace

// The forward reading appends the point with its deviation from the target, 100.5 - 100 = 0.5, and
// leaves Xr at kNoValue. The backward reading then fills Xr of that same point, 99.5 - 100 = -0.5.
// The side values 0.3 and 0.4 are passed in to show that they are dropped while Positioning3D is
// off.
TEST(PositioningStore, ForwardMakesThePointAndBackwardCompletesIt) {
    Fixture f;
    ASSERT_TRUE(StorePositioningReading(f.session, 0, 0, false, 0.0, 0, 0));
    ASSERT_TRUE(StorePositioningReading(f.session, 0, 1, false, 100.5, 0.3, 0.4));
    const TPunktItem& p = f.Cycles()[0].Punkt[1];
    EXPECT_EQ(p.Dystans, 100.0);
    EXPECT_DOUBLE_EQ(p.Xa, 0.5);
    EXPECT_EQ(p.Xr, kNoValue);
    ASSERT_TRUE(StorePositioningReading(f.session, 0, 1, true, 99.5, 0.3, 0.4));
    EXPECT_DOUBLE_EQ(f.Cycles()[0].Punkt[1].Xr, -0.5);
    // Not a three-axis run: the side lists get points that stay at 0.
    ASSERT_EQ(f.Cycles()[0].Punkt_X.Count(), 2);
    ASSERT_EQ(f.Cycles()[0].Punkt_Y.Count(), 2);
    EXPECT_EQ(f.Cycles()[0].Punkt_X[1], TPunktItem{});
    EXPECT_EQ(f.Cycles()[0].Punkt_Y[1], TPunktItem{});
}

// With Positioning3D on, a side point's Dystans is the forward main reading, 0.25, and not the
// target 0. The backward reading of 0.15 adds its side value as Xr but leaves that position alone.
TEST(PositioningStore, ThreeAxisRunKeepsTheReadingAndTheSideChannels) {
    Fixture f;
    f.state.Modes.Positioning3D = true;
    ASSERT_TRUE(StorePositioningReading(f.session, 0, 0, false, 0.25, 0.003, -0.004));
    ASSERT_TRUE(StorePositioningReading(f.session, 0, 0, true, 0.15, 0.005, -0.006));
    const TCyklItem& c = f.Cycles()[0];
    EXPECT_EQ(c.Punkt_X[0], (TPunktItem{0.25, 0.003, 0.005}));
    EXPECT_EQ(c.Punkt_Y[0], (TPunktItem{0.25, -0.004, -0.006}));
}

// The corrected target serves for the subtraction alone: 100.5 - 100.2 = 0.3 forward and 100.1 -
// 100.2 = -0.1 backward, while the point keeps Dystans 100.
TEST(PositioningStore, TargetCorrectionChangesOnlyTheDeviations) {
    Fixture f;
    f.session.Settings.TargetCorrection = true;
    std::vector<double> offered;
    f.session.ConfirmTarget = [&](double t) {
        offered.push_back(t);
        return t + 0.2;
    };
    StorePositioningReading(f.session, 0, 0, false, 0.0, 0, 0);
    StorePositioningReading(f.session, 0, 1, false, 100.5, 0, 0);
    StorePositioningReading(f.session, 0, 1, true, 100.1, 0, 0);
    // The backward reading is offered 100 again, not 100.2, so a correction does not pile up from
    // one reading to the next.
    EXPECT_EQ(offered, (std::vector<double>{0.0, 100.0, 100.0}));  // once per reading
    const TPunktItem& p = f.Cycles()[0].Punkt[1];
    EXPECT_EQ(p.Dystans, 100.0);
    EXPECT_NEAR(p.Xa, 0.3, 1e-12);
    EXPECT_NEAR(p.Xr, -0.1, 1e-12);
    // Without the switch the dialog is not asked.
    f.session.Settings.TargetCorrection = false;
    StorePositioningReading(f.session, 0, 2, false, 200.0, 0, 0);
    EXPECT_EQ(offered.size(), 3u);
    EXPECT_EQ(f.Cycles()[0].Punkt[2].Xa, 0.0);
}

TEST(PositioningStore, RefusesWhatWouldCorruptTheCycles) {
    Fixture f;
    StorePositioningReading(f.session, 0, 0, false, 0.0, 0, 0);
    // A full copy, so that a refused store which still changed part of a cycle, such as a side
    // list, shows up in the comparison.
    const TCykl before = f.Cycles();
    struct Case {
        int cycle, point;
        bool backward;
        const char* why;
    } cases[] = {
        {5, 0, false, "no such cycle"},          {-1, 0, false, "negative cycle"},
        {0, 3, false, "no such target"},         {0, 2, false, "a gap before the point"},
        {0, 1, true, "backward before forward"},
    };
    // Method 0 leaves a single cycle, here holding point 0. Point 2 has a target but would land at
    // index 2 of a list of length 1, and a backward reading at point 1 finds no point to complete.
    for (const auto& c : cases) {
        EXPECT_FALSE(StorePositioningReading(f.session, c.cycle, c.point, c.backward, 1.0, 0, 0)) << c.why;
        EXPECT_EQ(f.Cycles(), before) << c.why;
    }
    // A point measured again forward is overwritten in place.
    EXPECT_TRUE(StorePositioningReading(f.session, 0, 0, false, 0.01, 0, 0));
    EXPECT_EQ(f.Cycles()[0].Punkt.Count(), 1);
    EXPECT_DOUBLE_EQ(f.Cycles()[0].Punkt[0].Xa, 0.01);
}

TEST(PositioningClear, LinearStartsWithOneCyclePilgrimWithAll) {
    struct Case {
        uint8_t method;
        int cycleCount;
        bool automaticTargets;
        int cycles;
        int targetsLeft;
    } cases[] = {{0, 5, false, 1, 3},
                 {0, 5, true, 1, 0},
                 {1, 5, false, 5, 3},
                 {3, 2, true, 2, 0},
                 {2, 0, false, 1, 3}};  // an unset count still gets a cycle to store into
    for (const auto& c : cases) {
        // The two extra cycles make the starting count differ from the expected one in each case.
        // With method 3 and a count of 2, four cycles must shrink to two.
        Fixture f({0, 1, 2}, c.method, c.cycleCount);
        f.Cycles().Add();
        f.Cycles().Add();
        // When the targets do not come from a list, clearing empties them too; otherwise they
        // survive for the next run.
        f.session.TargetsFromList = [list = !c.automaticTargets] { return list; };
        ClearPositioningCycles(f.session);
        EXPECT_EQ(f.Cycles().Count(), c.cycles);
        for (const auto& cy : f.Cycles()) EXPECT_EQ(cy.Punkt.Count(), 0);
        EXPECT_EQ(f.run.TargetPoints.Count(), c.targetsLeft);
    }
}

TEST(PositioningDelete, TakesTheTargetAndTheCyclePointOutTogether) {
    Fixture f({0, 10, 20, 30});
    f.state.Modes.Positioning3D = true;
    // Side values of p and -p mark each point, so a side list that shifted differently from the
    // main list would be noticed.
    for (int p = 0; p < 4; ++p) StorePositioningReading(f.session, 0, p, false, 10.0 * p + 0.01 * p, p, -p);
    DeletePositioningPoint(f.session, 0, 3);
    const TCyklItem& c = f.Cycles()[0];
    ASSERT_EQ(f.run.TargetPoints.Count(), 3);
    EXPECT_EQ(c.Punkt.Count(), 3);
    EXPECT_EQ(c.Punkt_X.Count(), 3);
    EXPECT_EQ(c.Punkt_Y.Count(), 3);
    // Deleting from the middle moves the later entries down: target 20 and its side reading 2.0 go
    // from index 2 to index 1 in step.
    DeletePositioningPoint(f.session, 0, 1);
    EXPECT_EQ(f.run.TargetPoints[1].Dystans, 20.0);
    EXPECT_EQ(c.Punkt[1].Dystans, 20.0);
    EXPECT_DOUBLE_EQ(c.Punkt_X[1].Xa, 2.0);
    // Out of range: the lists stay as they are.
    DeletePositioningPoint(f.session, 0, 7);
    // Targets go from two to one here, while the two points of cycle 0 stay, because the target
    // and the cycle's point are checked separately.
    DeletePositioningPoint(f.session, 4, 0);  // the target goes, no cycle to change
    EXPECT_EQ(c.Punkt.Count(), 2);
    EXPECT_EQ(f.run.TargetPoints.Count(), 1);
}

// Forward, the means are 0.003, then 0.009 / 2 = 0.0045, then 0.009 / 3 = 0.003. Backward, they
// are -0.002, then -0.002 / 2 = -0.001, then 0.009 / 3 = 0.003.
TEST(PilgrimRunningMean, SumsOverTheCyclesSoFarDividedByTheirNumber) {
    Fixture f({0, 10}, 1, 3);
    const double fwd[3] = {0.003, 0.006, 0.0};
    const double bwd[3] = {-0.002, kNoValue, 0.011};
    for (int c = 0; c < 3; ++c) {
        StorePositioningReading(f.session, c, 0, false, 0.0, 0, 0);
        StorePositioningReading(f.session, c, 1, false, 10.0 + fwd[c], 0, 0);
        // Skipping the store leaves Xr at kNoValue, which the mean must not add as if it were a
        // measured deviation.
        if (bwd[c] != kNoValue) StorePositioningReading(f.session, c, 1, true, 10.0 + bwd[c], 0, 0);
    }
    struct Case {
        int cycle;
        bool backward;
        double dystans, deviation;
    } cases[] = {
        {0, false, 10.0, 0.003},
        {1, false, 10.0, 0.0045},
        {2, false, 10.0, 0.003},
        {0, true, 10.0, -0.002},
        // The missing backward value of cycle 1 adds nothing and still counts.
        {1, true, 10.0, -0.001},
        {2, true, 10.0, 0.003},
    };
    for (const auto& c : cases) {
        const TRunningMean m = PositioningRunningMean(f.Cycles(), c.cycle, 1, c.backward);
        EXPECT_NEAR(m.Dystans, c.dystans, 1e-12) << c.cycle;
        EXPECT_NEAR(m.Deviation, c.deviation, 1e-12) << c.cycle << c.backward;
    }
}

TEST(PilgrimRunningMean, FollowsADeletedReading) {
    // A generated-target run: the overrun is taken back, and the means of the
    // following cycle line up with the first cycle's points again.
    qmx::test::TReplayOptions o;
    // With no targets given, the replay produces its own, and four are left at the end.
    o.Targets.clear();
    o.Kind = TPageHandlerKind::PositioningLinear;
    o.Cycles = 2;
    const auto run = qmx::test::MakePositioningRun(o);
    ASSERT_TRUE(run.Finished);
    ASSERT_EQ(run.Targets.Count(), 4);
    for (int p = 0; p < 4; ++p) {
        const TRunningMean m = PositioningRunningMean(run.Cycles, 1, p, false);
        EXPECT_DOUBLE_EQ(m.Dystans, run.Targets[p].Dystans);
        EXPECT_NEAR(m.Deviation, (run.Cycles[0].Punkt[p].Xa + run.Cycles[1].Punkt[p].Xa) / 2, 1e-15);
    }
    // Past the deleted point nothing is left to average.
    EXPECT_EQ(PositioningRunningMean(run.Cycles, 1, 4, false).Deviation, 0.0);
}

// Seconds are cut off, not rounded: 7199 is 1° 59' 59" and stays at 59'. The sign is written
// separately, so -59 keeps its minus although both figures are 0, and a full turn is not wrapped
// back to 0.
TEST(ArcSecText, DegreesAndMinutesWithoutSeconds) {
    const std::pair<int, const char*> cases[] = {
        {3725, "1\u00B0 2'"},  {-59, "-0\u00B0 0'"},   {0, "0\u00B0 0'"},
        {7199, "1\u00B0 59'"}, {-3661, "-1\u00B0 1'"}, {1296000, "360\u00B0 0'"},
    };
    for (auto [s, text] : cases) EXPECT_EQ(FormatArcSecAsDegMin(s), text) << s;
}

TEST(SideAxisAveragingTimer, SmoothsTheSideReadingsAndEndsTheCountdown) {
    for (auto acceptance : {TAcceptanceMode::Automatic, TAcceptanceMode::Manual}) {
        Fixture f;
        f.session.Settings.Acceptance = acceptance;
        f.session.SideAxisReadingX = 1.0;
        AveragingTimerTick(f.session, 3.0, -1.0);
        // Each tick keeps 95 % of the old value and takes 5 % of the new one: 0.95 * 1.0 + 0.05 *
        // 3.0 = 1.1. Y starts from 0 and reaches -0.05.
        EXPECT_DOUBLE_EQ(f.session.SideAxisReadingX, 0.95 + 0.15);
        EXPECT_DOUBLE_EQ(f.session.SideAxisReadingY, -0.05);
        EXPECT_TRUE(f.session.AveragingTimerEnabled);  // nothing to count down: keeps running

        StartSideAxisAveraging(f.session);
        EXPECT_EQ(f.view.Count("ShowAveragingBar(30,30)"), 1);
        // The countdown starts at 30, so 29 ticks leave 1 and the bar still showing. The thirtieth
        // reaches 0, stops the timer and hides the bar.
        for (int i = 0; i < 29; ++i) AveragingTimerTick(f.session, 0, 0);
        EXPECT_EQ(f.state.Fields.AveragingCountdown, 1);
        EXPECT_EQ(f.view.Count("HideAveragingBar"), 0);
        AveragingTimerTick(f.session, 0, 0);
        EXPECT_EQ(f.state.Fields.AveragingCountdown, 0);
        EXPECT_FALSE(f.session.AveragingTimerEnabled);
        EXPECT_EQ(f.view.Count("HideAveragingBar"), 1);
        // The accept button is offered at the end of the countdown in manual acceptance; in
        // automatic mode it is not touched.
        EXPECT_EQ(f.view.Count("AcceptButton(enabled,visible)"), acceptance == TAcceptanceMode::Manual ? 1 : 0);
        // One tick before the countdown and thirty during it: the bar steps on each tick of a
        // running timer, even with nothing to count down.
        EXPECT_EQ(f.view.AveragingBarSteps, 31);
        // A stopped timer does nothing.
        const double x = f.session.SideAxisReadingX;
        // Had this tick been processed, a reading of 100 would have moved X visibly and added a
        // step to the bar.
        AveragingTimerTick(f.session, 100, 100);
        EXPECT_EQ(f.session.SideAxisReadingX, x);
        EXPECT_EQ(f.view.AveragingBarSteps, 31);
    }
}

TEST(PositioningSettings, DefaultsBeforeAnyConfiguration) {
    // Before any configuration: 1.0, 0.02, 10, 0.8.
    const TPositioningSettings d;
    EXPECT_EQ(d.DetectWindow, 1.0);
    EXPECT_EQ(d.DetectVibration, 0.02);
    EXPECT_EQ(d.AcceptTime, 10);
    EXPECT_EQ(d.DetectError, 0.8);
}
