/*
 * Takes one reading per station of a straightness line with a state machine that runs one state's
 * work per sample. State 0 resets the run, 5 arms the wait, 6 waits for acceptance, and 7 and 8
 * separate the station from the next; 3D lines add 1 for the start reference and 9 for the wait
 * after an operator's trigger. The state lives in the signal fields handed in, while the index,
 * reference and settle count live here. The countdown belongs to the shared positioning session,
 * whose timer has to tick between samples or the timed waits never end.
 */
#include "modes/sampling/straightness_sampling.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "core/language.h"
#include "modes/sampling/sample_increment.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/threads.h"

namespace qmx {

TStraightnessSampling::TStraightnessSampling(TPageHandlerKind kind, TStraightnessMeasurement& measurement,
                                             TPositioningSession& timer, IStraightnessSamplingView& view,
                                             const TLanguage& language, IClock& clock,
                                             std::function<TStraightnessSamplingSettings()> settings)
    : kind_(kind),
      measurement_(measurement),
      timer_(timer),
      standIn_(view),
      view_(&view),
      language_(language),
      clock_(clock),
      settings_(std::move(settings)) {
    // HandleSample treats whatever is not Straightness3D as a line, so another kind would be
    // sampled by the line rules without notice.
    if (kind != TPageHandlerKind::Straightness && kind != TPageHandlerKind::Straightness3D)
        throw std::invalid_argument("TStraightnessSampling: not a straightness handler");
}

int& TStraightnessSampling::Countdown() { return timer_.State.Fields.AveragingCountdown; }

// Starts a wait of 100 ms ticks, so 20 is two seconds. The count is set while the timer is off,
// and the timer has to be switched on again because it stops itself once a wait has run out.
void TStraightnessSampling::ArmTimer(int ticks) {
    timer_.AveragingTimerEnabled = false;
    Countdown() = ticks;
    timer_.AveragingTimerEnabled = true;
}

bool TStraightnessSampling::HandleSample(TSignalFields& f) {
    // The settings are fetched for every sample, so a changed acceptance mode applies even in the
    // middle of a station. The call stands outside the try, so a throwing callback is not mistaken
    // for an unprepared run.
    const TStraightnessSamplingSettings s = settings_ ? settings_() : TStraightnessSamplingSettings{};
    bool pause = false;
    try {
        // If the handler throws, the assignment does not happen and pause stays false.
        pause = kind_ == TPageHandlerKind::Straightness3D ? Handle3D(f, s) : HandleLine(f, s);
    } catch (const std::exception&) {
        // No line to store into: the page never prepared the run.
        f.DetectState = kRunEndedState;
        view_->FinishStraightnessMeasurement();
    }
    // A trigger counts only for the sample it came with, so one pressed
    // during the pause after a station does not take the next one.
    f.Triggered = false;
    return pause;
}

bool TStraightnessSampling::HandleLine(TSignalFields& f, const TStraightnessSamplingSettings& s) {
    const bool manual = s.Acceptance == TAcceptanceMode::Manual;
    switch (f.DetectState) {
        case 0:
            pointIndex_ = 0;
            settleCount_ = 0;
            f.DetectState = 5;
            break;
        case 5:
            view_->ShowStraightnessMessage("InfoPrzesOdb", pointIndex_);
            view_->ProcessMessages();
            // Rounding comes before the multiplication, so the wait is in whole seconds: 2.0 s
            // gives 20 ticks.
            ArmTimer(static_cast<int>(Round(s.Time)) * 10);
            barMaximum_ = Countdown();
            view_->SetTimeBar(barMaximum_, barMaximum_);
            f.DetectState = 6;
            break;
        case 6:
            // Automatic acceptance has no stability test here: the station is
            // taken when its time has run out, wherever the reflector is.
            if (!manual) view_->SetTimeBarPosition(Countdown());
            // Manual acceptance ignores the countdown and needs a trigger on this very sample.
            // Both side channels are passed as 0 here.
            if (manual ? f.Triggered : Countdown() == 0) Accept(f, s, 0, 0);
            break;
        case 7:
            ArmTimer(kStationPauseTicks);
            f.DetectState = 8;
            break;
        case 8:
            if (Countdown() == 0) {
                ++pointIndex_;
                f.DetectState = 5;
            }
            break;
        default: break;
    }
    return false;
}

bool TStraightnessSampling::Handle3D(TSignalFields& f, const TStraightnessSamplingSettings& s) {
    const bool automatic = s.Acceptance == TAcceptanceMode::Automatic;
    const bool manual = s.Acceptance == TAcceptanceMode::Manual;
    // The side averaging is added to the set time: 2.0 s makes a wait of 5 s, or 50 ticks.
    const int waitTicks = static_cast<int>(Round(s.Time + kSideAveragingSeconds)) * 10;
    bool pause = false;
    switch (f.DetectState) {
        case 0:
            pointIndex_ = 0;
            settleCount_ = 0;
            f.DetectState = 1;
            break;
        case 1:
            // Only the first station starts from here. Later ones return to state 5 and measure
            // from the reference the previous station left.
            reference_ = f.Value;
            view_->ShowStraightnessMessage("InfoPrzesOdb", pointIndex_);
            f.DetectState = 5;
            break;
        case 5:
            if (automatic) {
                // The axis has to move on by the point distance; moving back
                // only drags the reference along.
                if (f.Value - reference_ > s.PointDistance) {
                    reference_ = f.Value;
                    f.DetectState = 6;
                } else if (reference_ - f.Value > s.PointDistance) {
                    // With a distance of 0.1 and the reference at 10.0, a reading of 9.85 becomes
                    // the new reference, and the axis then has to pass 9.95.
                    reference_ = f.Value;
                }
            } else {
                f.DetectState = 6;
            }
            // Until an automatic run sees the axis move on, each sample arms the full wait afresh.
            ArmTimer(waitTicks);
            barMaximum_ = waitTicks;
            view_->SetAveragingLabelVisible(false);
            view_->SetTimeBar(barMaximum_, barMaximum_);
            break;
        case 6:
            TakeSideReadingsAtAveragingStart(f, s);
            if (automatic) {
                // Readings are compared with the reference, not with one another, so a slow drift
                // adds up until it leaves the band. With a vibration of 0.02 and the reference at
                // 5.00, a reading of 5.03 becomes the reference and the count restarts at 0.
                if (std::fabs(reference_ - f.Value) < s.PointVibration) {
                    ++settleCount_;
                    pause = true;
                } else {
                    reference_ = f.Value;
                    settleCount_ = 0;
                }
                if (settleCount_ == s.PointCheckNumber) {
                    Accept(f, s, f.ChannelX, f.ChannelY);
                    reference_ = f.Value;
                }
            } else if (!manual) {
                if (Countdown() == 0) Accept(f, s, timer_.SideAxisReadingX, timer_.SideAxisReadingY);
                view_->SetTimeBarPosition(Countdown());
            } else if (f.Triggered) {
                // The trigger does not store the station yet. It starts a fresh full wait in state
                // 9, so the side readings are taken after the operator's press.
                view_->SetAcceptButtonVisible(false);
                view_->SetTimeBarVisible(true);
                ArmTimer(waitTicks);
                barMaximum_ = waitTicks;
                view_->SetAveragingLabelVisible(false);
                view_->SetTimeBar(barMaximum_, barMaximum_);
                f.DetectState = 9;
            }
            break;
        case 7:
            if (automatic && std::fabs(f.Value - reference_) > s.PointVibration) {
                f.DetectState = 8;
            } else {
                // The pause after the station runs on the timer, which has
                // stopped itself at the end of the wait.
                ArmTimer(kStationPauseTicks);
                f.DetectState = 8;
            }
            break;
        case 8:
            // Automatic acceptance goes on without the pause, as state 5 holds it until the axis
            // has moved by the point distance.
            if (automatic || Countdown() == 0) {
                ++pointIndex_;
                f.DetectState = 5;
            }
            break;
        case 9:
            TakeSideReadingsAtAveragingStart(f, s);
            if (Countdown() == 0) {
                view_->SetAcceptButtonVisible(true);
                view_->SetTimeBarVisible(false);
                Accept(f, s, timer_.SideAxisReadingX, timer_.SideAxisReadingY);
            }
            view_->SetTimeBarPosition(Countdown());
            break;
        default: break;
    }
    return pause;
}

void TStraightnessSampling::TakeSideReadingsAtAveragingStart(const TSignalFields& f,
                                                             const TStraightnessSamplingSettings& s) {
    // A wait armed at 50 ticks with a time of 2.0 s gives 50 - 20 = 30, so the channels are copied
    // with three seconds left. Several samples may meet the same count; each copies again and the
    // last one stays.
    if (static_cast<double>(Countdown()) != barMaximum_ - 10.0 * s.Time) return;
    timer_.SideAxisReadingX = f.ChannelX;
    timer_.SideAxisReadingY = f.ChannelY;
    view_->SetAveragingLabelVisible(true);
}

void TStraightnessSampling::Accept(TSignalFields& f, const TStraightnessSamplingSettings& s, double channelX,
                                   double channelY) {
    // The limit is tested before storing: with 1023, indexes 0 to 1022 can be stored, and
    // accepting index 1023 ends the run with a message naming 1024.
    if (pointIndex_ >= s.StationLimit) {
        f.DetectState = kRunEndedState;
        view_->FinishStraightnessMeasurement();
        view_->ShowFormattedError("ErrZaDuzLiczPunkt", s.StationLimit + 1);
        return;
    }
    const int cycle = timer_.State.Fields.CurrentCycleIndex;
    view_->ShowStraightnessMessage("InfoPunktZalicz", pointIndex_);
    view_->DefaultBeep();
    // The chart call gets only the cycle and index, so the reading has to be stored first. A throw
    // from either call skips state 7 and ends the run in HandleSample.
    measurement_.StoreStraightnessReading(s.Options, cycle, pointIndex_, f.Value, channelX, channelY);
    measurement_.AddStraightnessPointToChart(cycle, pointIndex_, s.Options);
    measurement_.SetStraightnessChartTitles(pointIndex_, s.Options, language_, clock_.Now());
    view_->StraightnessPointShown(cycle, pointIndex_);
    // The settle count belongs to the station just taken; the next one
    // starts counting afresh.
    settleCount_ = 0;
    f.DetectState = 7;
}

}  // namespace qmx
