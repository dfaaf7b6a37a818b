// The rotary table link on the positioning pages: its calibration, the link
// button and the 5-degree steps, without windows. Window thread.
//
// The calibration turns the table one step each way and reads the laser's
// chord at both positions (the signal thread publishes it in
// AngleCalibrationReading while RotaryCalibrationRunning is set); from the
// two readings it finds the table radius and the start angle the signal
// thread turns the laser reading into an angle with.
//
// It waits about 15 s on the clock in the dispatcher's local waits, as the
// program's other waits on the window thread do: the window thread goes on
// serving the head's frames (each waits for it) and the operator, so the
// readings taken after each wait are the head's at that moment. A close or
// a page change arriving then would free the page the wait runs on, so the
// window hands such requests to RunWhenFree, which keeps them until the
// calibration has ended. The application's quit ends the calibration
// unfinished (refused).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/sysutils.h"

namespace qmx {

class IClock;
class IDispatcher;
class TAcquisitionState;
class TLinkState;

// One calibration's verdict from its two readings (mm x 1000): q one step
// forward, s one step back.
struct TRotaryCalibrationResult {
    bool Valid = false;
    double Beta = 0.0;  // rad (valid only)
    double Radius = 0.0;  // mm (valid only)
    // The service page's labels: "Wartosc r:" + r and "Wartosc beta:" + beta
    // when valid; the raw q and s, without the prefixes, when not.
    std::string RLabel;
    std::string BetaLabel;
};

// q must lie strictly inside 4.3..4.7, s inside it or on its ends, and
// the two must have opposite signs (a zero has none).
TRotaryCalibrationResult EvaluateRotaryCalibration(double q, double s,
                                                   const TFormatSettings& fs = LocaleFormatSettings());

struct TRotaryLinkContext {
    TAcquisitionState& Acquisition;
    TLinkState& Link;  // ReadingValid: the angle comes from the table link
    IClock& Clock;  // the waits' time
    IDispatcher& Dispatcher;  // the window thread's: its local waits
    std::function<void()> ZerujLicznik;  // zeroes the head's counter
    std::function<bool(int steps)> ObrocStol;  // turns the table (TRotaryLink)
    // The service page's two labels.
    std::function<void(const std::string& r, const std::string& beta)> ShowCalibration;
    // The link button and its glyph (SetRotaryLinkGlyph), the 5-degree
    // buttons, and the fresh run the button ends with (ReenterCurrentMode).
    std::function<void(bool)> SetLinkButtonEnabled;
    std::function<void(bool on)> SetLinkGlyph;
    std::function<void(bool)> SetStepButtonsEnabled;
    std::function<void()> ReenterCurrentMode;
    // Asked before the button changes the link: the page is entered again
    // after it, and the table turned and the counter zeroed under a
    // recording; false leaves everything as it was. Unset: allowed.
    std::function<bool()> MayReenterCurrentMode;
};

// The link button's glyph (SetRotaryLinkGlyph): image 1 on, 0 off, loaded
// only when the state differs from the one shown last. The button, the
// readout entry and the frame parser all call it, often with no change.
class TRotaryLinkGlyph {
public:
    explicit TRotaryLinkGlyph(std::function<void(int image)> load) : load_(std::move(load)) {}
    void Set(bool on) {
        if (shown_ == on) return;
        shown_ = on;
        if (load_) load_(on ? 1 : 0);
    }

private:
    std::function<void(int)> load_;
    std::optional<bool> shown_;  // none yet: the first call loads
};

class TRotaryLinkControl {
public:
    explicit TRotaryLinkControl(TRotaryLinkContext ctx) : ctx_(std::move(ctx)) {}

    // Runs the calibration; on success writes the geometry and makes the
    // link's reading valid. Returns whether it succeeded. Requests handed
    // to RunWhenFree meanwhile are carried out, in order, before it returns.
    bool CalibrateRotaryLink();
    bool Calibrating() const { return calibrating_; }

    // The link button: with a valid reading it only switches the link off
    // (the 5-degree buttons come back); without one it calibrates, and a
    // calibration that succeeds starts the table's count afresh and takes
    // the 5-degree buttons away. The button is off meanwhile.
    void LinkButtonClick();

    // Carries out a request that may free the page (a close, a page change)
    // at once, or after the running calibration.
    void RunWhenFree(std::function<void()> request);

    // "+5°" / "-5°": one step of the table; nothing while it is still moving.
    bool StepTable(int direction) { return ctx_.ObrocStol && ctx_.ObrocStol(direction > 0 ? 1 : -1); }

private:
    // False when the application quits meanwhile.
    bool WaitServingTheWindow(int64_t ms);

    TRotaryLinkContext ctx_;
    bool calibrating_ = false;
    std::vector<std::function<void()>> held_;
};

}  // namespace qmx
