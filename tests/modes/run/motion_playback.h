// The head emulator's machine (motion_script.h) measured by the positioning
// point detection without a link or a window: the playback stands in for
// the signal thread on the script's own clock (a frame every FrameMs, the
// 50 ms pause after a settle sample, 30 frames skipped after zeroing, the
// averaging timer ticking every 100 ms) and for the page (a cycle's end adds
// the next cycle until the count, the finish ends the run). What the
// emulator plays to the program in the shot scripts is played here in
// milliseconds of real time.
#pragma once

#include <cstdint>
#include <vector>

#include "core/main_state.h"
#include "evaluation/point_detection.h"
#include "evaluation/positioning_readings.h"
#include "evaluation/positioning_run.h"
#include "evaluation/recording_positioning_view.h"
#include "motion_script.h"

namespace qmx::test {

class TMotionPlayback {
public:
    // targets empty: generated from the readings.
    TMotionPlayback(int cycles, const std::vector<double>& targets, bool threeAxis = false)
        : Session(State, Run, View.Parts()), Detector(TPageHandlerKind::PositioningLinear, Session) {
        State.CreateCollections();
        State.Modes.ProgramMode = pgPositioning;
        State.Modes.PositioningMethod = 0;
        State.Modes.CycleCount = cycles;
        State.Modes.Positioning3D = threeAxis;
        Session.TargetsFromList = [list = !targets.empty()] { return list; };
        ClearPositioningCycles(Session);
        for (double t : targets) Run.TargetPoints.Add().Dystans = t;
        State.Modes.Run.Set(true);
        View.OnZeroCounter = [this] {
            offset_ += Fields.Value;
            skip_ = 30;
        };
        View.OnCycleEnded = [this] {
            if (!StopEveryCycle && Run.CurrentCycles.Count() < State.Modes.CycleCount) Run.CurrentCycles.Add();
            else View.FinishPositioningMeasurement();
        };
        View.OnFinish = [this] {
            State.Modes.Run.Set(false);
            stoppedAt_ = TimeMs;
        };
    }

    bool Running() const { return State.Modes.Run.Running(); }
    int Stored() const { return View.CountPrefix("AddPositioningPointToChart"); }

    // Plays the script from its time 0 until the run ends or the script has
    // ended; the beam channels are read as the program scales them
    // (counts / countsPerMicrometre, mm).
    void Play(TMotionScript& script, double mmPerCount, double countsPerMicrometre = 18.0) {
        script.Begin(0);
        for (int64_t t = 0; !script.Ended(uint64_t(t));) {
            if (!Running()) {
                // The operator's "Next", while cycles remain.
                if (!StopEveryCycle || Run.CurrentCycles.Count() >= State.Modes.CycleCount) break;
                if (t >= stoppedAt_ + NextDelayMs) {
                    Run.CurrentCycles.Add();
                    State.Modes.Run.Set(true);
                    Fields.DetectState = 0;
                    ++NextPresses;
                }
            }
            const TSimulatedMotion m = script.At(uint64_t(t));
            Fields.Value = double(m.Count) * mmPerCount - offset_;
            Fields.ChannelX = double(m.BeamX) / countsPerMicrometre / 1000.0;
            Fields.ChannelY = -double(m.BeamY) / countsPerMicrometre / 1000.0;
            bool pause = false;
            if (!Running()) {
            } else if (skip_ > 0) {
                --skip_;
            } else {
                pause = Detector.HandleSample(Fields);
            }
            const int64_t next = t + FrameMs + (pause ? 50 : 0);
            for (int64_t tick = (t / kAveragingTimerMs + 1) * kAveragingTimerMs; tick <= next;
                 tick += kAveragingTimerMs)
                AveragingTimerTick(Session, Fields.ChannelX, Fields.ChannelY);
            t = next;
            TimeMs = t;
        }
    }

    int64_t FrameMs = 10;
    int64_t TimeMs = 0;
    bool StopEveryCycle = false;
    int64_t NextDelayMs = 1500;  // from the stop to the press
    int NextPresses = 0;
    TMainState State;
    TPositioningRun Run;
    TRecordingPositioningView View;
    TPositioningSession Session;
    TPositioningDetector Detector;
    TSignalFields Fields;

private:
    double offset_ = 0.0;
    int skip_ = 0;
    int64_t stoppedAt_ = 0;
};

}  // namespace qmx::test
