// Point detection of positioning runs: whole runs replayed per method, and
// the single rules of the state machine on short scripted sample streams.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/measurement_file.h"
#include "evaluation/point_detection.h"
#include "positioning_replay.h"

using namespace qmx;
using qmx::test::MakePositioningRun;
using qmx::test::TPositioningReplay;
using qmx::test::TReplayOptions;

namespace {

// Noise at the stored sample plus noise at the zeroing sample.
constexpr double kTolerance = 0.0045;

std::string Name(TPageHandlerKind k) {
    switch (k) {
        case TPageHandlerKind::PositioningLinear: return "linear";
        case TPageHandlerKind::PilgrimStep: return "pilgrim";
        case TPageHandlerKind::EffectivePilgrimStep: return "effective pilgrim";
        default: return "pilgrim 3";
    }
}

// Every planned visit left its deviation at its place, and nothing else was stored.
void ExpectCyclesMatchVisits(const TPositioningReplay& r, int pointsPerCycle, bool backwardExpected) {
    const TCykl& cycles = r.Data.CurrentCycles;
    ASSERT_EQ(cycles.Count(), r.Options.Cycles);
    for (const auto& c : cycles) EXPECT_EQ(c.Punkt.Count(), pointsPerCycle);
    int backwardVisits = 0;
    for (const auto& v : r.Visits) {
        const TPunktItem& p = cycles[v.Cycle].Punkt[v.Point];
        EXPECT_DOUBLE_EQ(p.Dystans, v.Target);
        const double got = v.Backward ? p.Xr : p.Xa;
        EXPECT_NEAR(got, v.Expected, kTolerance)
            << "cycle " << v.Cycle << " point " << v.Point << (v.Backward ? " backward" : " forward");
        backwardVisits += v.Backward;
    }
    if (!backwardExpected) {
        for (const auto& c : cycles)
            for (const auto& p : c.Punkt) EXPECT_EQ(p.Xr, kNoValue);
    }
    EXPECT_EQ(r.View.CountPrefix("AddPositioningPointToChart"), static_cast<int>(r.Visits.size()));
    (void)backwardVisits;
}

}  // namespace

// ---- whole runs ---------------------------------------------------------------------------

struct TRunCase {
    TPageHandlerKind Kind;
    int Cycles;
    bool ForwardOnly;
    TAcceptanceMode Acceptance;
    int ExpectedZeroings;
};

class ReplayedRun : public ::testing::TestWithParam<TRunCase> {};

TEST_P(ReplayedRun, EveryTargetOfEveryCycleIsStoredAndTheRunFinishesOnce) {
    const TRunCase& rc = GetParam();
    TReplayOptions o;
    o.Kind = rc.Kind;
    o.Cycles = rc.Cycles;
    o.ForwardOnly = rc.ForwardOnly;
    o.Acceptance = rc.Acceptance;
    o.Seed = 7 + rc.Cycles;
    TPositioningReplay r(o);
    r.Run();
    SCOPED_TRACE(Name(rc.Kind));

    EXPECT_FALSE(r.Running());
    EXPECT_EQ(r.View.Count("FinishPositioningMeasurement"), 1);
    EXPECT_EQ(r.Zeroings, rc.ExpectedZeroings);
    const int plannedVisits = static_cast<int>(r.Plan().size());
    EXPECT_EQ(static_cast<int>(r.Visits.size()), plannedVisits);
    ExpectCyclesMatchVisits(r, 5, !rc.ForwardOnly);
    // The linear method makes its cycles one at a time; the pilgrim-step
    // methods had them all from the start.
    const int cycleEnds = r.View.Count("PositioningCycleEnded");
    EXPECT_EQ(cycleEnds, rc.Kind == TPageHandlerKind::PositioningLinear ? rc.Cycles - 1 : 0);
    EXPECT_EQ(r.View.Count("Error(ErrZaDuzLiczPunkt,1024)"), 0);
    // Settle samples ask for the pause only under automatic acceptance.
    if (rc.Acceptance == TAcceptanceMode::Manual) EXPECT_EQ(r.Pauses, 0);
    else EXPECT_GT(r.Pauses, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, ReplayedRun,
    ::testing::Values(TRunCase{TPageHandlerKind::PositioningLinear, 3, false, TAcceptanceMode::Automatic, 1},
                      TRunCase{TPageHandlerKind::PositioningLinear, 2, true, TAcceptanceMode::Automatic, 1},
                      TRunCase{TPageHandlerKind::PositioningLinear, 2, false, TAcceptanceMode::Manual, 0},
                      // Timed acceptance has no rule of its own here: it settles as automatic.
                      TRunCase{TPageHandlerKind::PositioningLinear, 2, false, TAcceptanceMode::Timed, 1},
                      TRunCase{TPageHandlerKind::PilgrimStep, 3, false, TAcceptanceMode::Automatic, 1},
                      TRunCase{TPageHandlerKind::PilgrimStep, 2, false, TAcceptanceMode::Manual, 0},
                      TRunCase{TPageHandlerKind::EffectivePilgrimStep, 3, false, TAcceptanceMode::Automatic, 1},
                      TRunCase{TPageHandlerKind::EffectivePilgrimStep, 2, false, TAcceptanceMode::Manual, 0}));

// The one-way setting changed while a run stands between its cycles
// decides the next run: this one goes on the way it began.
TEST(ReplayedRun, ARunGoesOnTheWayItBeganWhenTheSettingChanges) {
    for (const bool began : {false, true}) {
        SCOPED_TRACE(began ? "begun forward only" : "begun both ways");
        TReplayOptions o;
        o.Cycles = 2;
        o.ForwardOnly = began;
        TPositioningReplay r(o);
        r.Session.Settings.ForwardOnly = !began;
        r.Run();
        EXPECT_FALSE(r.Running());
        EXPECT_EQ(r.View.Count("FinishPositioningMeasurement"), 1);
        EXPECT_EQ(static_cast<int>(r.Visits.size()), static_cast<int>(r.Plan().size()));
        ExpectCyclesMatchVisits(r, 5, !began);
    }
}

TEST(ReplayedRun, PilgrimStep3EndsAfterThePairOfTheLastTwoPoints) {
    TReplayOptions o;
    o.Kind = TPageHandlerKind::PilgrimStep3;
    o.Cycles = 3;
    o.Acceptance = TAcceptanceMode::Manual;  // the end comes from leaving the last pair
    TPositioningReplay r(o);
    r.Run();
    EXPECT_FALSE(r.Running());
    EXPECT_EQ(r.View.Count("FinishPositioningMeasurement"), 1);
    ExpectCyclesMatchVisits(r, 5, true);
    // The last target is measured forward only.
    for (const auto& c : r.Data.CurrentCycles) {
        EXPECT_EQ(c.Punkt[4].Xr, kNoValue);
        EXPECT_NE(c.Punkt[3].Xr, kNoValue);
    }
}

TEST(ReplayedRun, PilgrimStep3AutomaticZeroesOnceAndStoresEveryPair) {
    TReplayOptions o;
    o.Kind = TPageHandlerKind::PilgrimStep3;
    o.Cycles = 2;
    TPositioningReplay r(o);
    r.Run();
    EXPECT_FALSE(r.Running());
    EXPECT_EQ(r.Zeroings, 1);
    ExpectCyclesMatchVisits(r, 5, true);
}

TEST(ReplayedRun, ThreeAxisRunStoresTheSideChannelsAfterTheAveraging) {
    TReplayOptions o;
    o.ThreeAxis = true;
    o.Cycles = 2;
    TPositioningReplay r(o);
    r.Run();
    EXPECT_FALSE(r.Running());
    ExpectCyclesMatchVisits(r, 5, true);
    for (const auto& v : r.Visits) {
        const TCyklItem& c = r.Data.CurrentCycles[v.Cycle];
        const double x = v.Backward ? c.Punkt_X[v.Point].Xr : c.Punkt_X[v.Point].Xa;
        const double y = v.Backward ? c.Punkt_Y[v.Point].Xr : c.Punkt_Y[v.Point].Xa;
        EXPECT_NEAR(x, o.SideX(v.Point), 1e-12);
        EXPECT_NEAR(y, o.SideY(v.Point), 1e-12);
        if (!v.Backward) {
            // The side lists carry the measured-axis reading as position.
            EXPECT_NEAR(c.Punkt_X[v.Point].Dystans, v.Target + v.Expected, kTolerance);
        }
    }
    // Each point waited for its 3-second averaging: 30 ticks of 100 ms.
    // At least one averaging per visit (a settle broken by the decaying
    // overshoot starts it again).
    EXPECT_GE(r.View.Count("ShowAveragingBar(30,30)"), static_cast<int>(r.Visits.size()));
    EXPECT_GE(r.TimeMs, static_cast<int64_t>(r.Visits.size()) * 3000);
}

TEST(ReplayedRun, GeneratedTargetsTakeTheOverrunBackAtTheTurn) {
    TReplayOptions o;
    o.Targets.clear();
    o.GeneratedStops = {0, 10, 20, 30, 40};
    o.Cycles = 2;
    TPositioningReplay r(o);
    r.Run();
    EXPECT_FALSE(r.Running());
    const TPunkt& targets = r.Data.TargetPoints;
    ASSERT_EQ(targets.Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(targets[i].Dystans, 10.0 * i);
    // The point taken at the turn is deleted once, with a redraw.
    EXPECT_EQ(r.View.Count("RedrawPositioningChart(true)"), 1);
    const TCykl& cycles = r.Data.CurrentCycles;
    ASSERT_EQ(cycles.Count(), 2);
    for (const auto& c : cycles) {
        ASSERT_EQ(c.Punkt.Count(), 4);
        for (const auto& p : c.Punkt) EXPECT_NE(p.Xr, kNoValue);
    }
    for (const auto& v : r.Visits) {
        if (v.Point >= 4) continue;  // the overrun
        const TPunktItem& p = cycles[v.Cycle].Punkt[v.Point];
        EXPECT_NEAR(v.Backward ? p.Xr : p.Xa, v.Expected, kTolerance);
    }
}

TEST(ReplayedRun, GeneratedTargetsForwardOnlyRestartAtTheTurn) {
    TReplayOptions o;
    o.Targets.clear();
    o.ForwardOnly = true;
    o.Cycles = 2;
    TPositioningReplay r(o);
    r.Run();
    EXPECT_FALSE(r.Running());
    EXPECT_EQ(r.Data.TargetPoints.Count(), 4);
    const TCykl& cycles = r.Data.CurrentCycles;
    ASSERT_EQ(cycles.Count(), 2);
    EXPECT_EQ(cycles[0].Punkt.Count(), 4);
    EXPECT_EQ(cycles[1].Punkt.Count(), 4);
    EXPECT_EQ(r.View.Count("FinishPositioningMeasurement"), 1);
}

TEST(ReplayedRun, PointLimitEndsTheRunWithTheMessage) {
    TReplayOptions o;
    o.Targets.clear();
    for (int i = 0; i < 1100; ++i) o.Targets.push_back(5.0 * i);
    o.Cycles = 1;
    o.ForwardOnly = true;
    o.Noise = 0.0005;
    o.Error = [](int, int, bool) { return 0.0; };
    TPositioningReplay r(o);
    r.Run();
    EXPECT_FALSE(r.Running());
    EXPECT_EQ(r.View.Count("Error(ErrZaDuzLiczPunkt,1024)"), 1);
    EXPECT_EQ(r.View.Count("FinishPositioningMeasurement"), 1);
    EXPECT_EQ(r.Data.CurrentCycles[0].Punkt.Count(), 1024);
    EXPECT_EQ(r.View.Calls.back(), "Error(ErrZaDuzLiczPunkt,1024)");
}

TEST(ReplayedRun, SavedRunReadsBackIdentical) {
    for (bool threeAxis : {false, true}) {
        TReplayOptions o;
        o.Kind = TPageHandlerKind::EffectivePilgrimStep;
        o.ThreeAxis = threeAxis;
        o.Cycles = 2;
        const auto run = MakePositioningRun(o);
        ASSERT_TRUE(run.Finished);
        const auto file =
            std::filesystem::temp_directory_path() / ("qmx_detect_roundtrip_" + std::to_string(threeAxis) + ".dt2");
        TNaglowekPliku header;
        header.Wariant = threeAxis ? "1" : "0";  // how the page marks a three-axis run
        bool positioning3D = threeAxis;
        int angleUnit = 0;
        TMeasurementFileContext ctx{header, positioning3D, angleUnit, pgPositioning, false, {}, nullptr};
        ASSERT_TRUE(ZapiszCykle(run.Cycles, file.string(), "", ctx));
        TCykl back;
        std::string trailer;
        positioning3D = false;  // the file says what it holds
        ASSERT_TRUE(WczytajCykle(back, file.string(), false, trailer, ctx));
        std::filesystem::remove(file);
        EXPECT_EQ(positioning3D, threeAxis);
        // A one-axis file holds the measured axis only (the side lists read
        // back as its copies).
        ASSERT_EQ(back.Count(), run.Cycles.Count());
        for (int c = 0; c < back.Count(); ++c) {
            EXPECT_EQ(back[c].Punkt, run.Cycles[c].Punkt);
            if (threeAxis) {
                EXPECT_EQ(back[c], run.Cycles[c]);
            } else {
                EXPECT_EQ(back[c].Punkt_X, run.Cycles[c].Punkt);
            }
        }
    }
}

// ---- single rules on scripted samples ------------------------------------------------------

namespace {

// A session on linear targets 0, 10, 20 with the default settings; samples
// are fed by hand.
struct Scripted {
    explicit Scripted(TPageHandlerKind kind = TPageHandlerKind::PositioningLinear,
                      std::vector<double> targets = {0, 10, 20})
        : session(state, run, view.Parts()), detector(kind, session) {
        state.CreateCollections();
        state.Modes.PositioningMethod = TPositioningReplay::MethodOf(kind);
        state.Modes.CycleCount = 1;
        session.TargetsFromList = [list = !targets.empty()] { return list; };
        ClearPositioningCycles(session);
        for (double t : targets) run.TargetPoints.Add().Dystans = t;
    }
    bool Feed(double v, bool trigger = false) {
        f.Value = v;
        if (trigger) f.Triggered = true;
        return detector.HandleSample(f);
    }
    void FeedN(int n, double v) {
        for (int i = 0; i < n; ++i) Feed(v);
    }
    // A frame without a count: the signal thread hands over the value it had.
    bool FeedRepeat(bool trigger = false) {
        f.NewReading = false;
        if (trigger) f.Triggered = true;
        const bool pause = detector.HandleSample(f);
        f.NewReading = true;
        return pause;
    }
    int Stored() const { return view.CountPrefix("AddPositioningPointToChart"); }

    TMainState state;
    TPositioningRun run;
    TRecordingPositioningView view;
    TPositioningSession session;
    TPositioningDetector detector;
    TSignalFields f;
};

}  // namespace

TEST(LinearStart, TheAxisMustLeaveByWAndComeBackWithin2WBeforeSettling) {
    Scripted s;
    s.Feed(0);  // start
    s.Feed(0);  // cycle start: approach of the start point
    EXPECT_EQ(s.f.DetectState, 3);
    s.FeedN(30, 0.0);  // standing still settles nothing
    EXPECT_EQ(s.view.Count("ZeroCounter"), 0);
    s.Feed(-0.9);
    EXPECT_EQ(s.f.DetectState, 3);  // not yet beyond W
    s.Feed(-1.1);
    EXPECT_EQ(s.f.DetectState, 4);
    s.Feed(-3.0);
    EXPECT_EQ(s.f.DetectState, 4);  // still more than 2 W away
    s.Feed(-1.9);
    EXPECT_EQ(s.f.DetectState, 6);
    s.FeedN(10, 0.0);
    EXPECT_EQ(s.view.Count("ZeroCounter"), 1);
    EXPECT_EQ(s.Stored(), 0);  // the zeroing stores nothing
    s.Feed(0.001);  // the next sample handed over is accepted at once
    EXPECT_EQ(s.Stored(), 1);
    EXPECT_NEAR(s.run.CurrentCycles[0].Punkt[0].Xa, 0.001, 1e-12);
}

// The detection reaches the window's indicators, the page's run control and
// the live chart each as its own part; with no page attached the run goes
// on and nothing is shown.
TEST(PositioningPageParts, EachPartTakesOnlyItsOwnCallsAndNoPageTakesNone) {
    Scripted s;
    TRecordingPositioningView shown, control, chart;
    s.session.AttachPage({&shown, &control, &chart});
    // Out of the start and back, settled: zeroed; the next sample is point 0.
    s.Feed(0);
    s.Feed(0);
    s.Feed(-1.1);
    s.Feed(-1.9);
    s.FeedN(10, 0.0);
    s.Feed(0.001);
    ASSERT_EQ(s.run.CurrentCycles[0].Punkt.Count(), 1);
    EXPECT_TRUE(s.view.Calls.empty());  // the parts replaced the first page
    EXPECT_EQ(control.Calls, (std::vector<std::string>{"ZeroCounter"}));
    EXPECT_EQ(chart.Calls, (std::vector<std::string>{"AddPositioningPointToChart(0,0,forward)"}));
    EXPECT_EQ(shown.Count("ShowAcceptedLabel"), 1);
    EXPECT_EQ(shown.Count("Beep"), 1);
    for (const std::string& call : shown.Calls)
        EXPECT_TRUE(call.find("Positioning") == std::string::npos && call != "ZeroCounter") << call;

    // The page left: point 1 is measured and stored all the same.
    const auto seen = std::array<size_t, 3>{shown.Calls.size(), control.Calls.size(), chart.Calls.size()};
    s.session.AttachPage({});
    s.Feed(5);
    s.Feed(5);
    s.FeedN(12, 10.0);
    EXPECT_EQ(s.run.CurrentCycles[0].Punkt.Count(), 2);
    EXPECT_EQ((std::array<size_t, 3>{shown.Calls.size(), control.Calls.size(), chart.Calls.size()}), seen);
    EXPECT_TRUE(s.view.Calls.empty());
}

TEST(LinearStart, ResetApproachSettlesAtOnceWithoutZeroing) {
    Scripted s;
    s.session.Settings.ResetApproach = true;
    s.Feed(0.2);
    s.Feed(0.2);
    EXPECT_EQ(s.f.DetectState, 6);
    s.FeedN(10, 0.2);
    EXPECT_EQ(s.Stored(), 0);
    s.Feed(0.2);
    EXPECT_EQ(s.view.Count("ZeroCounter"), 0);
    EXPECT_EQ(s.Stored(), 1);
    EXPECT_NEAR(s.run.CurrentCycles[0].Punkt[0].Xa, 0.2, 1e-12);
}

TEST(LinearStart, AutomaticSignTurnsTheSignWhenTheAxisLeavesInThePlusDirection) {
    struct Case {
        double leave;
        bool minusDown;
        const char* click;  // nullptr: none
    } cases[] = {{1.5, false, "SignMinus"}, {1.5, true, "SignPlus"}, {-1.5, false, nullptr}};
    for (const auto& c : cases) {
        Scripted s;
        s.session.Settings.AutomaticSign = true;
        s.view.SignMinus = c.minusDown;
        s.Feed(0);
        s.Feed(0);
        s.Feed(c.leave);
        EXPECT_EQ(s.f.DetectState, 4);
        EXPECT_EQ(s.view.Count("SignMinus"), c.click && std::string(c.click) == "SignMinus" ? 1 : 0);
        EXPECT_EQ(s.view.Count("SignPlus"), c.click && std::string(c.click) == "SignPlus" ? 1 : 0);
    }
}

TEST(PointSettling, TenSamplesWithinTheBandAcceptAndOneOutsideStartsAgain) {
    Scripted s;
    s.session.Settings.ResetApproach = true;
    s.Feed(0);
    s.Feed(0);
    s.FeedN(11, 0);  // the zero point (no zeroing with this switch)
    s.Feed(0);
    ASSERT_EQ(s.Stored(), 1);
    s.Feed(0.5);  // leave the point
    s.Feed(2.0);  // beyond W from target 0: search target 1
    EXPECT_EQ(s.f.DetectState, 5);
    s.Feed(9.5);  // within the 0.8 error window
    EXPECT_EQ(s.f.DetectState, 6);
    EXPECT_TRUE(s.Feed(9.51));  // a settle sample asks for the pause
    for (int i = 0; i < 8; ++i) s.Feed(9.51 + 0.001 * i);
    EXPECT_EQ(s.Stored(), 1);
    EXPECT_FALSE(s.Feed(9.54));  // outside the band: the reference moves, the count restarts
    for (int i = 0; i < 9; ++i) s.Feed(9.54);
    EXPECT_EQ(s.Stored(), 1);
    s.Feed(9.54);
    EXPECT_EQ(s.Stored(), 2);
    EXPECT_NEAR(s.run.CurrentCycles[0].Punkt[1].Xa, -0.46, 1e-12);
}

// Frames without a count repeat the reading before them; they are no
// samples of the axis. The soak's first cycle, where the emulated head
// streamed sample frames after the zeroing: the reading at the end of the
// travel, 50 um beyond the rest, repeated through the settle pauses, was
// taken as ten settle samples and stored 49.6 um off. Each row starts at
// target 10 in the error window; rest 10.0, overshoot 10.05 settling.
TEST(PointSettling, FramesWithoutACountAreNoSamples) {
    struct TStep {
        double Value;  // NAN: a frame without a count
        bool Trigger;
    };
    constexpr double kRepeat = NAN;
    struct Case {
        const char* Name;
        bool Manual;
        std::vector<TStep> Steps;
        double Stored;  // Xa of target 10
    };
    std::vector<TStep> overshootHeld{{9.3, false}, {10.0496, false}};
    for (int i = 0; i < 10; ++i) overshootHeld.push_back({kRepeat, false});
    for (double v : {10.0307, 10.0143, 10.0048, 10.0010}) overshootHeld.push_back({v, false});
    for (int i = 0; i < 8; ++i) overshootHeld.push_back({10.0, false});
    const Case cases[] = {
        {"the overshoot repeated through the settle", false, overshootHeld, 0.0},
        {"a trigger on a repeat stores the next reading", true,
         {{9.3, false}, {10.0496, false}, {kRepeat, true}, {kRepeat, false}, {10.001, false}}, 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Scripted s;
        s.session.Settings.ResetApproach = true;
        s.Feed(0);
        s.Feed(0);
        s.FeedN(12, 0);  // the zero point
        if (c.Manual) s.session.Settings.Acceptance = TAcceptanceMode::Manual;
        s.Feed(0.5);
        s.Feed(2.0);  // searching target 10
        ASSERT_EQ(s.Stored(), 1);
        ASSERT_EQ(s.f.DetectState, 5);
        for (size_t k = 0; k < c.Steps.size(); ++k) {
            const TStep& step = c.Steps[k];
            if (std::isnan(step.Value)) s.FeedRepeat(step.Trigger);
            else s.Feed(step.Value, step.Trigger);
            if (k + 1 < c.Steps.size()) ASSERT_EQ(s.Stored(), 1) << "stored at step " << k;
        }
        ASSERT_EQ(s.Stored(), 2);
        EXPECT_NEAR(s.run.CurrentCycles[0].Punkt[1].Xa, c.Stored, 1e-9);
    }
}

TEST(PointSettling, LeavingTheErrorWindowReturnsToTheSearch) {
    Scripted s;
    s.session.Settings.ResetApproach = true;
    s.Feed(0);
    s.Feed(0);
    s.FeedN(12, 0);
    s.Feed(0.5);
    s.Feed(2.0);
    s.Feed(9.5);
    ASSERT_EQ(s.f.DetectState, 6);
    const int hidden = s.view.Count("HideInWindowLabel");
    s.Feed(10.9);  // 0.9 beyond the target
    EXPECT_EQ(s.f.DetectState, 5);
    EXPECT_EQ(s.view.Count("HideInWindowLabel"), hidden + 1);
    EXPECT_EQ(s.Stored(), 1);
}

TEST(ManualAcceptance, StoresAtTheFirstSampleAfterTheTrigger) {
    Scripted s;
    s.session.Settings.Acceptance = TAcceptanceMode::Manual;
    s.session.Settings.ResetApproach = true;
    s.Feed(0);
    s.Feed(0);
    s.FeedN(40, 0.003);
    EXPECT_EQ(s.Stored(), 0);
    EXPECT_FALSE(s.Feed(0.003, true));
    EXPECT_EQ(s.Stored(), 1);
    EXPECT_EQ(s.view.Count("HideZeroButton"), 1);
    EXPECT_EQ(s.view.Count("ZeroCounter"), 0);
}

TEST(ManualAcceptance, ThreeAxisWaitsForTheAveraging) {
    Scripted s;
    s.state.Modes.Positioning3D = true;
    s.session.Settings.Acceptance = TAcceptanceMode::Manual;
    s.session.Settings.ResetApproach = true;
    s.Feed(0);
    s.Feed(0);
    s.f.ChannelX = 0.004;
    s.f.ChannelY = -0.002;
    s.Feed(0, true);
    EXPECT_EQ(s.Stored(), 0);
    EXPECT_EQ(s.state.Fields.AveragingCountdown, 30);
    EXPECT_EQ(s.view.Count("AcceptButton(disabled,hidden)"), 1);
    for (int tick = 0; tick < 29; ++tick) {
        AveragingTimerTick(s.session, 0.004, -0.002);
        s.Feed(0);
    }
    EXPECT_EQ(s.Stored(), 0);
    AveragingTimerTick(s.session, 0.004, -0.002);
    EXPECT_EQ(s.view.Count("AcceptButton(enabled,visible)"), 1);
    s.Feed(0);
    ASSERT_EQ(s.Stored(), 1);
    EXPECT_TRUE(s.session.SideAxisPending);
    const TCyklItem& c = s.run.CurrentCycles[0];
    EXPECT_NEAR(c.Punkt_X[0].Xa, 0.004, 1e-12);
    EXPECT_NEAR(c.Punkt_Y[0].Xa, -0.002, 1e-12);
}

TEST(LinearEnd, TwoWayRunsEndAtPointZeroBackwardOfTheLastCycle) {
    Scripted s;
    s.session.Settings.ResetApproach = true;
    auto settle = [&](double v) { s.FeedN(11, v); };
    s.Feed(0);
    s.Feed(0);
    settle(0);
    s.Feed(0);  // point 0
    for (double t : {10.0, 20.0}) {
        s.Feed(t - 8);
        s.Feed(t - 5);
        s.Feed(t);
        settle(t);
    }
    ASSERT_EQ(s.Stored(), 3);
    // Leave the last target and come back: measured again backward.
    s.Feed(21.5);
    s.Feed(23);
    s.Feed(20.1);
    settle(20.1);
    EXPECT_EQ(s.Stored(), 4);
    EXPECT_NEAR(s.run.CurrentCycles[0].Punkt[2].Xr, 0.1, 1e-12);
    for (double t : {10.0, 0.0}) {
        s.Feed(t + 8);
        s.Feed(t + 5);
        s.Feed(t);
        settle(t);
    }
    EXPECT_EQ(s.Stored(), 6);
    EXPECT_EQ(s.view.Count("FinishPositioningMeasurement"), 1);
    // The finishing point is still stored after the finish call.
    EXPECT_NE(s.run.CurrentCycles[0].Punkt[0].Xr, kNoValue);
}

TEST(GeneratedTarget, RotaryTargetsAreWholeDegrees) {
    // Rotary settings; V in arc seconds.
    struct Case {
        TPageHandlerKind kind;
        TAcceptanceMode acceptance;
        double v;
        double target;
    } cases[] = {
        // Automatic: V / 3600 to the nearest whole degree, halves to even.
        {TPageHandlerKind::PilgrimStep, TAcceptanceMode::Automatic, 5400.0, 7200.0},
        {TPageHandlerKind::PilgrimStep, TAcceptanceMode::Automatic, 9000.0, 7200.0},
        {TPageHandlerKind::PilgrimStep, TAcceptanceMode::Automatic, -5400.4, -7200.0},
        // Pilgrim-step manual: rounded to whole seconds, then cut toward zero.
        {TPageHandlerKind::PilgrimStep, TAcceptanceMode::Manual, -5400.4, -3600.0},
        {TPageHandlerKind::PilgrimStep, TAcceptanceMode::Manual, 7199.6, 7200.0},
        // The linear method rounds to the nearest degree under manual acceptance too.
        {TPageHandlerKind::PositioningLinear, TAcceptanceMode::Manual, -5400.4, -7200.0},
    };
    for (const auto& c : cases) {
        Scripted s(c.kind, {});
        s.state.Modes.RotaryMode.Set(true);
        s.session.Settings = {600, 5, 20, 1800};
        s.session.Settings.Acceptance = c.acceptance;
        s.session.Settings.ResetApproach = true;
        s.Feed(0);
        s.Feed(0);
        if (c.kind != TPageHandlerKind::PositioningLinear) {
            s.Feed(10);  // movement: search
            s.Feed(c.v);  // more than W away while the zero point is pending
        } else {
            s.Feed(c.v);
        }
        const bool manual = c.acceptance == TAcceptanceMode::Manual;
        for (int i = 0; i < 80 && s.Stored() == 0; ++i) s.Feed(c.v, manual);
        ASSERT_EQ(s.run.TargetPoints.Count(), 1) << c.v;
        EXPECT_EQ(s.run.TargetPoints[0].Dystans, c.target) << c.v;
    }
}

TEST(PositioningHandler, OnlyPositioningKindsAreAccepted) {
    TMainState state;
    TPositioningRun run;
    TRecordingPositioningView view;
    TPositioningSession session(state, run, view.Parts());
    EXPECT_THROW((TPositioningDetector{TPageHandlerKind::Velocity, session}), std::invalid_argument);
    for (auto k : {TPageHandlerKind::PositioningLinear, TPageHandlerKind::PilgrimStep,
                   TPageHandlerKind::EffectivePilgrimStep, TPageHandlerKind::PilgrimStep3}) {
        EXPECT_EQ(SelectPageHandler(pgPositioning, TPositioningReplay::MethodOf(k), 0), k);
        EXPECT_NO_THROW((TPositioningDetector{k, session}));
    }
}

TEST(PositioningHandler, ANewRunDoesNotInheritTheSettleCount) {
    Scripted s;
    s.session.Settings.ResetApproach = true;
    s.Feed(0);
    s.Feed(0);
    s.FeedN(9, 0);  // settling, one sample short of the acceptance
    EXPECT_EQ(s.detector.State().SettleCount, 9);
    s.f.DetectState = 0;  // next run
    s.run.CurrentCycles.Clear();
    s.run.CurrentCycles.Add();
    s.Feed(0);
    s.Feed(0);
    s.Feed(0);
    EXPECT_EQ(s.detector.State().SettleCount, 1);
    EXPECT_EQ(s.view.Count("ZeroCounter"), 0);
    EXPECT_EQ(s.Stored(), 0);
}
