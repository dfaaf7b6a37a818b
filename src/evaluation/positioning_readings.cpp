#include "evaluation/positioning_readings.h"

#include <stdexcept>

namespace qmx {

void ClearPositioningCycles(TPositioningSession& s) {
    TPositioningRun& d = s.Data();
    d.CurrentCycles.Clear();
    if (s.TargetsAutomatic()) d.TargetPoints.Clear();
    // The run is measured the way the setting stands now, to its end.
    d.MeasuredForwardOnly = s.Settings.ForwardOnly;
    d.MeasuredMethod = s.State.Modes.PositioningMethod;
    // The linear method adds each further cycle when the previous one ends;
    // the pilgrim-step methods measure all cycles interleaved.
    // An unset count still gets one cycle to store into.
    const int configured = s.State.Modes.CycleCount > 0 ? s.State.Modes.CycleCount : 1;
    const int cycles = s.State.Modes.PositioningMethod == 0 ? 1 : configured;
    for (int i = 0; i < cycles; ++i) d.CurrentCycles.Add();
}

bool StorePositioningReading(TPositioningSession& s, int cycle, int point, bool backward, double reading,
                             double channelX, double channelY) {
    TPositioningRun& d = s.Data();
    if (cycle < 0 || cycle >= d.CurrentCycles.Count()) return false;
    if (point < 0 || point >= d.TargetPoints.Count()) return false;
    TCyklItem& c = d.CurrentCycles[cycle];
    const double stored = d.TargetPoints[point].Dystans;
    // Under target correction only the deviations use the confirmed target;
    // the point keeps the list's target.
    double target = stored;
    if (s.Settings.TargetCorrection && s.ConfirmTarget) target = s.ConfirmTarget(stored);
    const bool threeAxis = s.State.Modes.Positioning3D;

    if (!backward) {
        // A point measured again (after a repeat) is overwritten in place
        // rather than appended behind the list.
        if (point > c.Punkt.Count()) return false;
        auto slot = [point](TPunkt& list) -> TPunktItem& {
            while (list.Count() <= point) list.Add();
            return list[point];
        };
        TPunktItem& m = slot(c.Punkt);
        TPunktItem& x = slot(c.Punkt_X);
        TPunktItem& y = slot(c.Punkt_Y);
        m.Dystans = stored;
        m.Xa = reading - target;
        m.Xr = kNoValue;
        if (threeAxis) {
            x.Dystans = reading;
            y.Dystans = reading;
            x.Xa = channelX;
            y.Xa = channelY;
        }
        d.NoteMeasured();
        return true;
    }
    if (point >= c.Punkt.Count()) return false;
    c.Punkt[point].Xr = reading - target;
    if (threeAxis) {
        if (point < c.Punkt_X.Count()) c.Punkt_X[point].Xr = channelX;
        if (point < c.Punkt_Y.Count()) c.Punkt_Y[point].Xr = channelY;
    }
    d.NoteMeasured();
    return true;
}

void DeletePositioningPoint(TPositioningSession& s, int cycle, int point) {
    TPositioningRun& d = s.Data();
    auto drop = [point](TPunkt& list) {
        if (point >= 0 && point < list.Count()) list.Delete(point);
    };
    drop(d.TargetPoints);
    if (cycle < 0 || cycle >= d.CurrentCycles.Count()) return;
    TCyklItem& c = d.CurrentCycles[cycle];
    drop(c.Punkt);
    drop(c.Punkt_X);
    drop(c.Punkt_Y);
}

TRunningMean PositioningRunningMean(const TCykl& cycles, int cycle, int point, bool backward) {
    TRunningMean m;
    if (cycle < 0) return m;
    const int last = cycle < cycles.Count() ? cycle : cycles.Count() - 1;
    for (int i = 0; i <= last; ++i) {
        const TPunkt& p = cycles[i].Punkt;
        if (point < 0 || point >= p.Count()) continue;
        const double v = backward ? p[point].Xr : p[point].Xa;
        m.Dystans += p[point].Dystans;
        // A missing value counts as a zero contribution, as in the statistics.
        if (v != kNoValue) m.Deviation += v;
    }
    m.Dystans /= cycle + 1;
    m.Deviation /= cycle + 1;
    return m;
}

std::string FormatArcSecAsDegMin(int seconds) {
    std::string text;
    long long s = seconds;
    if (s < 0) {
        text = "-";
        s = -s;
    }
    text += std::to_string(s / 3600) + "\u00B0 " + std::to_string((s % 3600) / 60) + "'";
    return text;
}

void StartSideAxisAveraging(TPositioningSession& s) {
    s.State.Fields.AveragingCountdown = kSideAxisAveragingTicks;
    s.Indicators().ShowAveragingBar(kSideAxisAveragingTicks, kSideAxisAveragingTicks);
    s.AveragingTimerEnabled = true;
}

void AveragingTimerTick(TPositioningSession& s, double beamPositionX, double beamPositionY) {
    if (!s.AveragingTimerEnabled) return;
    s.SideAxisReadingX = 0.95 * s.SideAxisReadingX + 0.05 * beamPositionX;
    s.SideAxisReadingY = 0.95 * s.SideAxisReadingY + 0.05 * beamPositionY;
    s.Indicators().StepAveragingBarDown();
    int& countdown = s.State.Fields.AveragingCountdown;
    if (countdown > 0) {
        --countdown;
        if (countdown == 0) {
            s.Indicators().HideAveragingBar();
            s.AveragingTimerEnabled = false;
            if (s.Settings.Acceptance == TAcceptanceMode::Manual) s.Indicators().SetAcceptState(true, true);
        }
    }
}

}  // namespace qmx
