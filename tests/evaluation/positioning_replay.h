// Replays a positioning run through the point detection without a window: a
// simulated machine drives the axis to each target in the order the method
// visits them (a lead-in, travel, overshoot, exponential settling, seeded
// noise), the operator presses the accept key under manual acceptance, and
// the replay stands in for the signal thread (first-sample state, 30 frames
// skipped after zeroing, the 50 ms pause, 100 ms averaging-timer ticks) and
// for the page (cycle end adds the next cycle until the count, finish ends
// the run). Other tests use MakePositioningRun to get realistic cycles.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "core/main_state.h"
#include "evaluation/point_detection.h"
#include "evaluation/positioning_readings.h"
#include "evaluation/recording_positioning_view.h"

namespace qmx::test {

struct TReplayOptions {
    TPageHandlerKind Kind = TPageHandlerKind::PositioningLinear;
    std::vector<double> Targets{0, 10, 20, 30, 40};  // empty: targets generated from the readings
    // For generated targets: where the operator stops (the first is the start);
    // the last forward stop is the overrun that the turn takes back.
    std::vector<double> GeneratedStops{0, 10, 20, 30, 40};
    int Cycles = 2;
    bool ForwardOnly = false;
    bool ThreeAxis = false;
    TAcceptanceMode Acceptance = TAcceptanceMode::Automatic;
    bool ResetApproach = false;
    uint32_t Seed = 1;
    double Noise = 0.002;  // uniform ±, mm
    double Overshoot = 0.3;  // mm beyond the target in the travel direction
    double Lead = 3.0;  // the approach starts this far before the target
    double Step = 0.5;  // travel per sample, mm
    int SampleMs = 20;
    int DwellLimit = 4000;  // samples a visit waits for its acceptance
    // Deviation of the machine at a visit (cycle, point, backward); mm.
    std::function<double(int, int, bool)> Error = [](int c, int p, bool backward) {
        if (c == 0 && p == 0 && !backward) return 0.0;  // the zero point
        return 0.0004 * p * p - 0.003 * p + (backward ? 0.006 : 0.0) + 0.0015 * c;
    };
    // Side-axis channels of a three-axis run at a point (mm).
    std::function<double(int)> SideX = [](int p) { return 0.001 * p; };
    std::function<double(int)> SideY = [](int p) { return -0.002 * p + 0.0005; };
};

struct TVisit {
    int Cycle = 0;
    int Point = 0;
    bool Backward = false;
    double Target = 0;  // nominal position
    double Expected = 0;  // deviation the machine had there
};

class TPositioningReplay {
public:
    explicit TPositioningReplay(const TReplayOptions& o)
        : Options(o), Session(State, Data, View.Parts()), Detector(o.Kind, Session), rng_(o.Seed) {
        State.CreateCollections();
        State.Modes.ProgramMode = pgPositioning;
        State.Modes.PositioningMethod = MethodOf(o.Kind);
        State.Modes.CycleCount = o.Cycles;
        State.Modes.Positioning3D = o.ThreeAxis;
        Session.Settings.ForwardOnly = o.ForwardOnly;
        Session.Settings.Acceptance = o.Acceptance;
        Session.Settings.ResetApproach = o.ResetApproach;
        Session.TargetsFromList = [list = !o.Targets.empty()] { return list; };
        ClearPositioningCycles(Session);
        for (double t : o.Targets) Data.TargetPoints.Add().Dystans = t;
        State.Modes.Run.Set(true);

        View.OnZeroCounter = [this] {
            offset_ += Fields.Value;
            skip_ = 30;
            ++Zeroings;
        };
        View.OnCycleEnded = [this] {
            TCykl& cycles = Data.CurrentCycles;
            if (cycles.Count() < State.Modes.CycleCount) cycles.Add();
            else View.FinishPositioningMeasurement();
        };
        View.OnFinish = [this] { State.Modes.Run.Set(false); };
    }

    static uint8_t MethodOf(TPageHandlerKind k) {
        switch (k) {
            case TPageHandlerKind::PilgrimStep: return 1;
            case TPageHandlerKind::EffectivePilgrimStep: return 2;
            case TPageHandlerKind::PilgrimStep3: return 3;
            default: return 0;
        }
    }

    bool Running() const { return State.Modes.Run.Running(); }
    int Stored() const { return View.CountPrefix("AddPositioningPointToChart"); }

    // One sample at the machine's position.
    void Feed() {
        if (!Running()) return;
        const double noise = std::uniform_real_distribution<double>(-Options.Noise, Options.Noise)(rng_);
        Fields.Value = (View.SignMinus ? -1.0 : 1.0) * (position_ + noise) - offset_;
        Fields.ChannelX = Options.SideX(sidePoint_);
        Fields.ChannelY = Options.SideY(sidePoint_);
        ++Samples;
        if (skip_ > 0) {
            --skip_;
            Advance(Options.SampleMs);
            return;
        }
        if (pressPending_) {
            Fields.Triggered = true;
            pressPending_ = false;
        }
        const bool pause = Detector.HandleSample(Fields);
        if (pause) ++Pauses;
        Advance(Options.SampleMs + (pause ? 50 : 0));
    }

    void MoveTo(double target) {
        while (Running() && std::fabs(target - position_) > 1e-12) {
            const double d = target - position_;
            position_ += std::fabs(d) <= Options.Step ? d : std::copysign(Options.Step, d);
            Feed();
        }
    }

    // Drives to a visit and waits for its reading (or the end of the run).
    void Visit(const TVisit& v) {
        const double dir = v.Backward ? -1.0 : 1.0;
        const double lead = v.Target - dir * Options.Lead;
        sidePoint_ = v.Point;
        if ((position_ - lead) * dir > 0) MoveTo(lead);
        const double rest = v.Target + v.Expected;
        MoveTo(rest + dir * Options.Overshoot);
        for (int k = 1; k <= 14 && Running(); ++k) {
            position_ = rest + dir * Options.Overshoot * std::ldexp(1.0, -k);
            Feed();
        }
        position_ = rest;
        const int before = Stored();
        for (int i = 0; i < Options.DwellLimit && Running() && Stored() == before; ++i) {
            if (Options.Acceptance == TAcceptanceMode::Manual && i == 5) pressPending_ = true;
            Feed();
        }
        Visits.push_back(v);
    }

    // The visits of the method, in order.
    std::vector<TVisit> Plan() const {
        std::vector<TVisit> plan;
        const auto& t = Options.Targets;
        const int n = static_cast<int>(t.size());
        const int cycles = Options.Cycles;
        auto add = [&](int c, int p, bool b) { plan.push_back({c, p, b, t[p], Options.Error(c, p, b)}); };
        switch (Options.Kind) {
            case TPageHandlerKind::PositioningLinear:
                for (int c = 0; c < cycles; ++c) {
                    for (int p = 0; p < n; ++p) add(c, p, false);
                    if (!Options.ForwardOnly)
                        for (int p = n - 1; p >= 0; --p) add(c, p, true);
                }
                break;
            case TPageHandlerKind::PilgrimStep:
                for (int p = 0; p < n; ++p)
                    for (int c = 0; c < cycles; ++c) {
                        add(c, p, false);
                        add(c, p, true);
                    }
                break;
            case TPageHandlerKind::EffectivePilgrimStep:
                for (int p = 0; p < n; ++p) {
                    for (int c = 0; c < cycles; ++c) add(c, p, false);
                    for (int c = 0; c < cycles; ++c) add(c, p, true);
                }
                break;
            default:
                for (int c = 0; c < cycles; ++c) add(c, 0, false);
                for (int k = 0; k + 1 < n; ++k)
                    for (int c = 0; c < cycles; ++c) {
                        add(c, k + 1, false);
                        add(c, k, true);
                    }
                break;
        }
        return plan;
    }

    // Plays the whole run; afterwards the axis leaves the last point so that
    // an end decided on leaving is reached too.
    void Run() {
        if (Options.Targets.empty()) {
            RunGenerated();
        } else {
            for (const TVisit& v : Plan()) {
                if (!Running()) break;
                Visit(v);
            }
        }
        for (int i = 0; i < 40 && Running(); ++i) MoveTo(position_ - 1.0);
    }

    TReplayOptions Options;
    TMainState State;
    TPositioningRun Data;
    // The session's page: the recording one until a test attaches another.
    TRecordingPositioningView View;
    TPositioningSession Session;
    TPositioningDetector Detector;
    TSignalFields Fields;
    std::vector<TVisit> Visits;
    int Samples = 0;
    int Pauses = 0;
    int Zeroings = 0;
    int64_t TimeMs = 0;

private:
    void Advance(int ms) {
        for (int i = 0; i < ms; ++i) {
            ++TimeMs;
            if (TimeMs % kAveragingTimerMs == 0) AveragingTimerTick(Session, Fields.ChannelX, Fields.ChannelY);
        }
    }

    // Linear run with generated targets: the stops forward (the last one an
    // overrun taken back at the turn), backward over the stops before it,
    // then the further cycles over the targets the first cycle made.
    void RunGenerated() {
        const auto& s = Options.GeneratedStops;
        const int n = static_cast<int>(s.size());
        for (int p = 0; p < n && Running(); ++p) Visit({0, p, false, s[p], Options.Error(0, p, false)});
        if (!Options.ForwardOnly)
            for (int p = n - 2; p >= 0 && Running(); --p) Visit({0, p, true, s[p], Options.Error(0, p, true)});
        for (int c = 1; c < Options.Cycles && Running(); ++c) {
            for (int p = 0; p + 1 < n && Running(); ++p) Visit({c, p, false, s[p], Options.Error(c, p, false)});
            if (!Options.ForwardOnly)
                for (int p = n - 2; p >= 0 && Running(); --p) Visit({c, p, true, s[p], Options.Error(c, p, true)});
        }
    }

    std::mt19937 rng_;
    double position_ = 0.0;
    double offset_ = 0.0;
    int skip_ = 0;
    int sidePoint_ = 0;
    bool pressPending_ = false;
};

// A finished run of the given method: its cycles and targets.
struct TReplayedRun {
    TCykl Cycles;
    TPunkt Targets;
    bool Finished = false;
};
inline TReplayedRun MakePositioningRun(const TReplayOptions& options) {
    TPositioningReplay replay(options);
    replay.Run();
    TReplayedRun run;
    run.Cycles.Assign(replay.Data.CurrentCycles);
    run.Targets.Assign(replay.Data.TargetPoints);
    run.Finished = !replay.Running();
    return run;
}

}  // namespace qmx::test
