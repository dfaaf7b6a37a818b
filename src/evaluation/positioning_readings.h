// The readings of a positioning run: storing accepted readings as deviations
// from their targets in the current cycles, taking points back, the running
// means the pilgrim-step chart lines show, and the 100 ms averaging timer of
// the three-axis acceptance. Window-free: the page is reached through the
// parts of positioning_view.h, the target-correction dialog through a
// callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/main_state.h"
#include "evaluation/positioning_run.h"
#include "evaluation/positioning_view.h"

namespace qmx {

enum class TAcceptanceMode : uint8_t { Automatic, Timed, Manual };

// The detection parameters and menu switches in force for a positioning run.
// The defaults are those before any configuration is applied.
struct TPositioningSettings {
    double DetectWindow = 1.0;  // W: mm, arc seconds for rotary runs
    double DetectVibration = 0.02;  // Vib
    int32_t AcceptTime = 10;  // settle samples
    double DetectError = 0.8;  // Err
    bool ForwardOnly = false;
    TAcceptanceMode Acceptance = TAcceptanceMode::Automatic;
    bool ResetApproach = false;  // no approach to the start point, no zeroing
    bool AutomaticSign = false;
    bool TargetCorrection = false;  // the operator confirms each target
};

// Interval of the averaging timer and the three-second side-axis averaging.
inline constexpr int kAveragingTimerMs = 100;
inline constexpr int kSideAxisAveragingTicks = 30;
// Points per positioning cycle.
inline constexpr int kMaxPositioningPoints = 1024;

// Everything a positioning run shares between the point detection, the
// reading store and the averaging timer. The application owns one.
struct TPositioningSession {
    TPositioningSession(TMainState& state, TPositioningRun& run, const TPositioningPageParts& page = {})
        : State(state), Run(run), page_(page) {}

    TMainState& State;  // mode globals, AveragingCountdown
    TPositioningRun& Run;  // targets and cycles
    TPositioningSettings Settings;

    // The page's parts in force: the page once it exists, none ({}) after
    // it leaves.
    void AttachPage(const TPositioningPageParts& page) { page_ = page; }
    IPositioningIndicators& Indicators() { return page_.Indicators ? *page_.Indicators : absent_; }
    IPositioningRunControl& Control() { return page_.Control ? *page_.Control : absent_; }
    IPositioningLiveChart& Chart() { return page_.Chart ? *page_.Chart : absent_; }

    // Side-axis readings stored with a point of a three-axis run; the
    // averaging timer smooths them towards the beam position.
    double SideAxisReadingX = 0.0;
    double SideAxisReadingY = 0.0;
    bool SideAxisPending = false;  // a manual acceptance has not started its averaging
    bool AveragingTimerEnabled = true;  // the timer runs from start-up until a countdown ends

    // The target-value dialog: offered the stored target, returns the
    // confirmed one. Empty: the stored target is kept.
    std::function<double(double)> ConfirmTarget;

    // Whether the targets come from the list: the choice the operator sees
    // in the menu, asked each time it matters (never copied, so a re-entry
    // before the first Start clears no list). Empty: generated targets.
    std::function<bool()> TargetsFromList;
    bool TargetsAutomatic() const { return !TargetsFromList || !TargetsFromList(); }

    TPositioningRun& Data() const { return Run; }

private:
    TPositioningPageParts page_;
    TAbsentPositioningPage absent_;
};

// Empties the current cycles (and the target list when targets are
// generated, TargetsAutomatic) and makes the run's first cycle, or all cycles for the
// pilgrim-step methods. The run takes the one-way setting in force.
void ClearPositioningCycles(TPositioningSession& s);

// Stores an accepted reading (base unit) of target `point` in `cycle`: a
// forward reading makes the point (Xa = reading - target, Xr = no value), a
// backward one sets its Xr. channelX/Y are the side-axis readings kept in a
// three-axis run. False, storing nothing, when the cycle, the target or (for a
// backward reading) the forward point does not exist.
bool StorePositioningReading(TPositioningSession& s, int cycle, int point, bool backward, double reading,
                             double channelX, double channelY);

// Takes target `point` out of the target list and out of the three lists of
// `cycle`. Indexes out of range leave that list as it is.
void DeletePositioningPoint(TPositioningSession& s, int cycle, int point);

// Mean of a point's target and of its forward (or backward) deviation over
// cycles 0..cycle: the sums divided by cycle + 1, as the pilgrim-step chart
// lines show it. Cycles that lack the point add nothing to the sums.
struct TRunningMean {
    double Dystans = 0.0;
    double Deviation = 0.0;
};
TRunningMean PositioningRunningMean(const TCykl& cycles, int cycle, int point, bool backward);

// "-" for negative seconds, then whole degrees, "° ", minutes and "'";
// seconds are dropped.
std::string FormatArcSecAsDegMin(int seconds);

// Starts the side-axis averaging: AveragingCountdown 30, the bar at 30, the
// timer running.
void StartSideAxisAveraging(TPositioningSession& s);

// One 100 ms tick of the averaging timer (nothing while it is disabled): the
// side-axis readings follow the beam position (0.95 old + 0.05 new), the bar
// steps down, and the countdown ends by hiding the bar (showing the accept
// button under manual acceptance) and stopping the timer. The averaging
// leaves Start alone: a run's Stop stays offered through it.
void AveragingTimerTick(TPositioningSession& s, double beamPositionX, double beamPositionY);

}  // namespace qmx
