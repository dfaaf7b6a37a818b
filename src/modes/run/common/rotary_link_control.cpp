#include "modes/run/common/rotary_link_control.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "link/acquisition_state.h"
#include "link/link_state.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/threads.h"

namespace qmx {

namespace {

constexpr double kSin5 = 0.0871557427476;
constexpr double kMinusOneLessCos5 = -0.0038053019082;
constexpr double kFiveDegreesRad = 0.0872664626;
// One local wait of the calibration's waits, real time.
constexpr int64_t kWaitSliceMs = 50;

std::string Fixed5(double v, const TFormatSettings& fs) { return FloatToStrF(v, TFloatFormat::ffFixed, 5, 5, fs); }

}  // namespace

TRotaryCalibrationResult EvaluateRotaryCalibration(double q, double s, const TFormatSettings& fs) {
    TRotaryCalibrationResult r;
    const double aq = std::fabs(q), as = std::fabs(s);
    const bool oppositeSigns = (q > 0 && s < 0) || (q < 0 && s > 0);
    r.Valid = aq > 4.3 && aq < 4.7 && as >= 4.3 && as <= 4.7 && oppositeSigns;
    if (!r.Valid) {
        r.RLabel = Fixed5(q, fs);
        r.BetaLabel = Fixed5(s, fs);
        return r;
    }
    if (s > 0) std::swap(q, s);
    r.Beta = std::atan((s + q) * kSin5 / ((q - s) * kMinusOneLessCos5));
    r.Radius = q / (std::sin(r.Beta + kFiveDegreesRad) - std::sin(r.Beta));
    r.RLabel = "Wartosc r:" + Fixed5(r.Radius, fs);
    r.BetaLabel = "Wartosc beta:" + Fixed5(r.Beta, fs);
    return r;
}

bool TRotaryLinkControl::WaitServingTheWindow(int64_t ms) {
    // Short local waits until the clock has run ms: the dispatcher's own
    // time-outs are real time, the calibration's are on the clock.
    const uint64_t end = ctx_.Clock.TickCount() + uint64_t(ms);
    for (;;) {
        const uint64_t now = ctx_.Clock.TickCount();
        if (now >= end) return true;
        if (ctx_.Dispatcher.LocalWait({}, std::min<int64_t>(kWaitSliceMs, int64_t(end - now))) == kQuitMessage)
            return false;
        // A clock that did not move over a whole slice of real time keeps
        // virtual time: its own sleep runs what is left of the wait.
        if (ctx_.Clock.TickCount() == now) ctx_.Clock.Sleep(int64_t(end - now));
    }
}

void TRotaryLinkControl::RunWhenFree(std::function<void()> request) {
    if (!request) return;
    if (calibrating_) {
        held_.push_back(std::move(request));
        return;
    }
    request();
}

void TRotaryLinkControl::LinkButtonClick() {
    if (calibrating_) return;
    if (ctx_.MayReenterCurrentMode && !ctx_.MayReenterCurrentMode()) return;
    if (ctx_.SetLinkButtonEnabled) ctx_.SetLinkButtonEnabled(false);
    const bool valid = ctx_.Link.ReadingValid;
    if (ctx_.SetLinkGlyph) ctx_.SetLinkGlyph(valid);
    if (valid) {
        ctx_.Link.ReadingValid = false;
        if (ctx_.SetStepButtonsEnabled) ctx_.SetStepButtonsEnabled(true);
    } else if (CalibrateRotaryLink()) {
        ctx_.Link.RotaryTurns = 0;
        if (ctx_.SetStepButtonsEnabled) ctx_.SetStepButtonsEnabled(false);
    }
    if (ctx_.ReenterCurrentMode) ctx_.ReenterCurrentMode();
    if (ctx_.SetLinkButtonEnabled) ctx_.SetLinkButtonEnabled(true);
}

bool TRotaryLinkControl::CalibrateRotaryLink() {
    if (calibrating_) return false;
    calibrating_ = true;
    ctx_.Acquisition.RotaryCalibrationRunning = true;
    if (ctx_.ZerujLicznik) ctx_.ZerujLicznik();

    auto turn = [&](int steps) {
        if (ctx_.ObrocStol) ctx_.ObrocStol(steps);
    };
    // Each reading after the table has settled; the quit leaves the table
    // where it stands and both readings unset (refused).
    double q = 0.0, s = 0.0;
    bool waited = WaitServingTheWindow(1000);
    if (waited) {
        turn(1);
        waited = WaitServingTheWindow(5000);
    }
    if (waited) {
        q = ctx_.Acquisition.AngleCalibrationReading.load();
        turn(-2);
        waited = WaitServingTheWindow(5000);
    }
    if (waited) {
        s = ctx_.Acquisition.AngleCalibrationReading.load();
        turn(1);
        waited = WaitServingTheWindow(4000);
    }

    const TRotaryCalibrationResult r = EvaluateRotaryCalibration(waited ? q : 0.0, waited ? s : 0.0);
    if (r.Valid) {
        TRotaryGeometry g;
        g.Radius = r.Radius;
        g.StartAngle = r.Beta;
        ctx_.Acquisition.SetRotaryGeometry(g);
        ctx_.Link.ReadingValid = true;
    }
    if (ctx_.ShowCalibration) ctx_.ShowCalibration(r.RLabel, r.BetaLabel);
    ctx_.Acquisition.RotaryCalibrationRunning = false;
    calibrating_ = false;

    // What came in during the waits, now that the page may go.
    std::vector<std::function<void()>> held = std::move(held_);
    held_.clear();
    for (auto& request : held) request();
    return r.Valid;
}

}  // namespace qmx
