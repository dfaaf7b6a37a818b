/*
 * Runs the measurement loop on a worker thread: it waits for raw head samples, smooths their
 * counts, turns them into the value of the selected measurement kind and gives the results to the
 * window thread. Views, status changes, run stops and beeps are queued in a mutex-guarded
 * hand-over that the window thread drains from a posted call, while page handlers run
 * synchronously with the worker waiting for them. After each processed frame a device check
 * decides whether measuring goes on and whether the next frame is computed at all. The owner
 * object starts, stops and restarts the worker and holds the atomics through which other threads
 * request a restart, a point or a channel zero. Stopping closes the hand-over first, then
 * terminates, wakes and joins the worker.
 */
#include "link/signal_thread.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "core/units.h"
#include "link/connection.h"
#include "link/meteo.h"
#include "link/rotary_link.h"
#include "platform/rtl/dispatcher.h"

namespace qmx {

namespace {

// Nearest integer, halves to even (the default rounding mode).
int64_t RoundHalfEven(double x) {
    // The bounds keep the cast defined: 9.2e18 lies just below 2^63 (about 9.223e18), so whatever
    // reaches the cast fits in an int64_t. NaN and infinities become 0.
    if (!std::isfinite(x)) return 0;
    const double r = std::nearbyint(x);
    if (r >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (r <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

bool IsDistanceCommand(int32_t f) { return f == 5 || f == 21; }
bool IsVelocityCommand(int32_t f) { return f == 6 || f == 22; }

}  // namespace

// Exponential smoothing for small changes only; a step of limit or more is passed on unsmoothed,
// so a real jump shows at once. With k 0.25 and limit 8, going from 100 to 104 gives 0.75 * 100 +
// 0.25 * 104 = 101, while going from 100 to 110 gives 110.
double SmoothValue(double value, double previous, double k, double limit) {
    if (std::fabs(value - previous) < limit) return (1 - k) * previous + k * value;
    return value;
}

// Returns no handler for pages and methods outside the table; Dispatch then ends the frame without
// calling anybody.
std::optional<TPageHandlerKind> SelectPageHandler(int32_t page, uint8_t positioningMethod, uint8_t straightnessMethod) {
    switch (page) {
        case pgPositioning:
            switch (positioningMethod) {
                case 0: return TPageHandlerKind::PositioningLinear;
                case 1: return TPageHandlerKind::PilgrimStep;
                case 2: return TPageHandlerKind::EffectivePilgrimStep;
                case 3: return TPageHandlerKind::PilgrimStep3;
                default: return std::nullopt;
            }
        case pgVelocity: return TPageHandlerKind::Velocity;
        case pgStraightness:
            switch (straightnessMethod) {
                case 0:
                case 1:
                case 3: return TPageHandlerKind::Straightness;
                case 2: return TPageHandlerKind::Straightness3D;
                default: return std::nullopt;
            }
        case pgFFT: return TPageHandlerKind::Fft;
        case pgDynamic: return TPageHandlerKind::Dynamic;
        default: return std::nullopt;
    }
}

// Works from its inputs and the rotary callback alone, so the caller must gather one consistent
// set first. Either Value or CalibrationReading is filled, and Compute stores whichever is
// present.
TValueResult ComputeValue(const TValueInputs& in, const std::function<double(double)>& followRotary) {
    TUnitSettings units;
    units.OpticsResolution = in.OpticsResolution;
    units.OpticsType = in.OpticsType;
    const int32_t f = in.FrameCommand;
    const double c = in.Count;
    // Length in metres.
    const double length = (f == 21 || f == 22) ? c * 1e-10 : c / 4 * in.Wavelength * 1e-9;

    TValueResult result;
    double v = 0.0;
    switch (in.Kind) {
        case mkDistance:
        case mkDistance3D:
            v = length * 1000;
            // The step of command 21 is a fixed length, so the resolution scale is left out for
            // it; the optics type applies to both commands.
            if (f != 21) v = ScaleByResolution(units, v);
            v = ScaleByOpticsType(units, v);
            break;
        case mkVelocity:
            v = length * 1e6;
            if (f != 22) v = ScaleByResolution(units, v);
            v = ScaleByOpticsType(units, v);
            break;
        case mkAngle: {
            // The resolution applies to angles whatever the frame command.
            const double d = ScaleByResolution(units, length);
            if (in.RotaryCalibrationRunning) {
                // Calibration needs the bare reading, so sign and rotary correction are skipped
                // and Value stays unset, which makes the caller keep its last value.
                result.CalibrationReading = d * 1000;
                return result;
            }
            if (in.RotaryMode) {
                const double r = in.Geometry.Radius;
                const double beta = in.Geometry.StartAngle;
                // Adds the travelled length to the start position on the circle, takes the angle
                // back and subtracts the start angle. With StartAngle 0, Radius 100 and d * 1000 =
                // 1 the sine is 0.01, which gives about -2062.68 arc seconds.
                v = -RadToArcSec(SafeArcSin((std::sin(beta) * r + d * 1000) / r) - beta);
                if (in.RotaryLinkValid && followRotary) v = followRotary(v);
            } else {
                v = RadToArcSec(SafeArcSin(d * 1000 / in.AngularOpticsCoeff));
            }
            break;
        }
        case mkWollaston: {
            double d = length;
            if (f != 21) d = ScaleByResolution(units, d);
            v = d * 1e6 * in.WollastonCoeff;
            break;
        }
        default: break;
    }
    // The order matters: a non-finite result becomes 0 first, then the sign is applied, and the
    // start point comes last so that it is not negated. A distance of 12.5 with SignMinus and
    // start point 100 gives 87.5.
    if (!std::isfinite(v)) v = 0.0;
    if (in.SignMinus) v = -v;
    if (in.Kind == mkDistance) v += in.DistanceStartPoint;
    result.Value = v;
    return result;
}

// Turns the device flags into a verdict without touching shared state; RunDeviceCheck applies it.
// The checks run in rising priority, since a later one overwrites the code of an earlier one, so
// reordering them changes which state is shown. A head that is not ready outranks everything and
// returns at once.
TDeviceVerdict CheckDeviceState(const TDeviceInputs& in) {
    TDeviceVerdict out;
    if (!in.HeadReady) {
        out.NoLink = true;
        out.StopMeasurement = true;
        out.StopCause = dsNoLink;
        out.State = dsNoLink;
        out.Active = false;
        return out;
    }
    out.Active = true;
    // State is left unset here, so the caller keeps the device state it had.
    if (in.Page == pgService) return out;

    uint8_t code = dsNone;
    const bool keepsRunning = in.Page == pgStraightness && in.StraightnessMethod == 2;  // 3D straightness
    // Ends the run and also stops value computation from the next frame on, until a later check
    // finds the device usable again.
    auto block = [&](uint8_t c) {
        out.StopMeasurement = true;
        out.StopCause = c;
        code = c;
        out.Active = false;
    };
    if (!in.RotaryConnected) code = dsRotaryNotConnected;
    if (!in.SignalLevelOk && !in.SignalLevelIgnore && !in.XyzReadout && !keepsRunning) {
        block(dsSignalTooLow);
        out.ClearReadingValid = true;
    }
    if (!in.VelocityOk && !in.OverspeedIgnore && !in.XyzReadout && !keepsRunning) {
        // Relies on the signal check having run just before: if that one blocked, both faults are
        // merged into one combined code, otherwise velocity alone is reported.
        block(code == dsSignalTooLow ? dsSignalLowAndVelocityHigh : dsVelocityTooHigh);
        out.ClearReadingValid = true;
    }
    // A warning replaces the code and keeps frames being computed, but a stop already requested by
    // the checks above stays in the verdict.
    if (in.StabilizationWarning) {
        code = dsStabilizationWarning;
        out.Active = true;
    }
    if (!in.RotaryLinkValid && in.RotaryConnected && in.RotaryMode) {
        code = dsRotaryLinkLost;
        out.Active = true;
    }
    // These two come last so that they override the warnings and clear Active again; with both
    // present the head being off wins.
    if (!in.LaserStable) block(dsLaserNotStable);
    if (!in.HeadOn) block(dsHeadOff);
    out.State = code;
    out.Condition = code != dsNone;
    return out;
}

std::string WavelengthText(double nm) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", nm);
    return buf;
}

// ---- the hand-over to the window thread -------------------------------------------------------

bool TFrameHandOver::DueLocked(bool urgent, uint64_t nowMs) {
    // The caller must hold the mutex. Returning true marks a delivery as pending, and further
    // calls return false until Deliver clears the mark, so no second delivery is requested
    // meanwhile. Urgent items skip the minimum interval but not the pending check; items that are
    // not due stay queued for a later push or Flush.
    if (pending_ || !display_) return false;
    if (!urgent && posted_ && nowMs - lastPostMs_ < uint64_t(kFrameDeliveryIntervalMs)) return false;
    pending_ = true;
    posted_ = true;
    lastPostMs_ = nowMs;
    return true;
}

bool TFrameHandOver::PushFrame(const TSignalFrameView& view, uint64_t nowMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!display_) return false;
    // When the queue is full the oldest frame is given up, so a busy window thread loses history
    // but still gets the latest reading.
    if (frames_.size() >= kFrameHandOverLimit) frames_.erase(frames_.begin());
    frames_.push_back(view);
    return DueLocked(false, nowMs);
}

bool TFrameHandOver::PushStatus(int32_t page, uint8_t state, uint64_t nowMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!display_) return false;
    // Only the newest status is kept; one not yet delivered is overwritten.
    status_ = {page, state};
    return DueLocked(false, nowMs);
}

bool TFrameHandOver::PushRunStopped(uint8_t cause, uint64_t nowMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!display_) return false;
    runStopped_ = cause;
    return DueLocked(true, nowMs);
}

bool TFrameHandOver::PushBeep(uint64_t nowMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!display_) return false;
    // Beeps are counted rather than overwritten, so several pushed before one delivery all sound.
    ++beeps_;
    return DueLocked(true, nowMs);
}

bool TFrameHandOver::Flush(uint64_t nowMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Run stops and beeps are not looked at, because their own pushes are urgent and ignore the
    // interval; only frames and a status can be held back by it.
    if (frames_.empty() && !status_) return false;
    return DueLocked(true, nowMs);
}

// Takes the queued items under the lock but calls the window's functions without it, so the worker
// can push meanwhile and a callback can call Close without deadlock.
void TFrameHandOver::Deliver() {
    const TSignalDisplay* display;
    std::optional<std::pair<int32_t, uint8_t>> status;
    std::optional<uint8_t> runStopped;
    int beeps;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared before anything is shown, so that a frame pushed during the callbacks can
        // request the next delivery.
        pending_ = false;
        display = display_;
        if (!display) return;
        delivering_.clear();
        // Swapping with the emptied vector hands both buffers back and forth, which avoids copying
        // the frames and reuses their storage.
        delivering_.swap(frames_);
        status = std::exchange(status_, std::nullopt);
        runStopped = std::exchange(runStopped_, std::nullopt);
        beeps = std::exchange(beeps_, 0);
    }
    // A window may stop the thread from within (Close): what is left is not shown.
    auto closed = [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        return display_ == nullptr;
    };
    for (size_t i = 0; i < delivering_.size(); ++i) {
        if (!display->ShowFrame || closed()) break;
        // Marks each frame that has a newer one behind it in the batch: of three frames the first
        // two are superseded and the last is not.
        delivering_[i].Superseded = i + 1 < delivering_.size();
        display->ShowFrame(delivering_[i]);
    }
    if (status && display->RepaintStatus && !closed()) display->RepaintStatus(status->first, status->second);
    if (runStopped && display->RunStopped && !closed()) display->RunStopped(*runStopped);
    for (; beeps > 0 && display->ExclamationBeep && !closed(); --beeps) display->ExclamationBeep();
}

// From here on pushes return false, and a delivery already posted finds no display and returns.
void TFrameHandOver::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    display_ = nullptr;
    frames_.clear();
    status_.reset();
    runStopped_.reset();
    beeps_ = 0;
}

bool TFrameHandOver::Pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_;
}

// ---- the thread ----------------------------------------------------------------------------

TOdczytSygnaluThread::TOdczytSygnaluThread(TSignalReader& owner, std::shared_ptr<TFrameHandOver> handOver)
    : owner_(owner), handOver_(std::move(handOver)) {
    // The callback keeps a plain pointer, so the rotary link must outlive this thread. Without a
    // rotary link the callback stays empty and ComputeValue leaves the angle uncorrected.
    if (owner_.rotary_) {
        TRotaryLink* rotary = owner_.rotary_;
        followRotary_ = [rotary](double v) { return rotary->FollowAngle(v); };
    }
}

// The join has to happen here, because Execute uses members of this class that are gone once the
// base destructor runs. Terminate comes before Wake so that a woken loop sees the request.
TOdczytSygnaluThread::~TOdczytSygnaluThread() {
    Terminate();
    Wake();
    TerminateAndWait();
}

// Sets both events the loop can sleep on: stop_ ends a Pause, the data event ends the wait in
// NextFrame.
void TOdczytSygnaluThread::Wake() {
    stop_.SetEvent();
    owner_.link_.LinkEvents[leMeasurementData].SetEvent();
}

bool TOdczytSygnaluThread::Sync(const std::function<void()>& fn) {
    // The flag is raised inside the call, on the window thread, so it means that fn is running and
    // not merely queued. The guard object lowers it even if fn throws. The owner reads it to
    // recognise a stop made from within fn, where a join would wait for itself.
    return owner_.dispatcher_.Synchronize(CancelToken(), [&] {
        struct TEnd {
            std::atomic<bool>& flag;
            ~TEnd() { flag = false; }
        } end{inHandOver_};
        inHandOver_ = true;
        fn();
    });
}

void TOdczytSygnaluThread::PostDelivery(bool post) {
    // The posted call shares ownership of the hand-over, so it stays valid if the thread object is
    // destroyed first.
    if (post) owner_.dispatcher_.Post([handOver = handOver_] { handOver->Deliver(); });
}

void TOdczytSygnaluThread::Pause(int64_t ms) { owner_.clock_.WaitForEvent(stop_, ms); }

// Resets the state of the previous run, then handles one frame per turn until it is terminated or
// too many waits bring nothing.
void TOdczytSygnaluThread::Execute() {
    TLinkState& link = owner_.link_;
    {
        std::lock_guard<std::mutex> lock(link.ValuesLock);
        link.CurrentSample.Value = 0;
        link.CurrentSample.FrameCommand = 0;
        link.CurrentSample.SignalLevel = 0;
    }
    previous_ = TMeasurementSample{};
    previousVelocity_ = 0.0;
    distanceCount_ = {};
    velocityCount_ = {};
    computedKind_.reset();
    owner_.channelXOffset_ = 0.0;
    owner_.channelYOffset_ = 0.0;
    // Makes ProcessFrame spend the first frame on resetting its own state.
    owner_.restartRequested_ = true;
    fields_.RunStarted = false;
    // Data announced before the start are not this thread's.
    TMeasurementSample raw;
    link.TakeRawSample(taken_, raw);
    missCountdown_ = kMissesToleratedAtStart;

    while (!Terminated()) {
        bool signalled = false;
        const bool frame = NextFrame(raw, signalled);
        if (Terminated()) break;
        if (!frame) {
            if (signalled) continue;  // woken without new data
            // What waited for the next frame is shown now.
            PostDelivery(handOver_->Flush(owner_.clock_.TickCount()));
            Pause(kSignalMissPauseMs);
            if (Terminated()) break;
            // Bytes being split may still hold the frame.
            if (link.ParsingInProgress) continue;
            // A countdown of 2 tolerates two empty waits and gives up on the third. Each frame
            // refills it, with a tolerance separate from the one used at the start.
            if (missCountdown_ > 0) {
                --missCountdown_;
                continue;
            }
            LoseLink();
            return;
        }
        framesSeen_.fetch_add(1, std::memory_order_relaxed);
        missCountdown_ = kMissesToleratedAfterFrame;
        ProcessFrame(raw);
        // Set for every frame taken, including those ProcessFrame leaves early, so a waiter learns
        // that the sample was consumed and not that a value was computed.
        link.LinkEvents[leSampleProcessed].SetEvent();
    }
}

// On a false return, signalled tells a wake-up without a new sample from a timeout; only the
// timeout counts as a miss in Execute. The early returns leave it untouched, so the caller must
// start it at false.
bool TOdczytSygnaluThread::NextFrame(TMeasurementSample& raw, bool& signalled) {
    TLinkState& link = owner_.link_;
    // A frame that came while the previous one was processed is taken at once.
    if (link.TakeRawSample(taken_, raw)) return true;
    // The event is reset before the last look: a frame announced after that
    // look sets it again and ends the wait.
    TSimpleEvent& event = link.LinkEvents[leMeasurementData];
    event.ResetEvent();
    if (link.TakeRawSample(taken_, raw)) return true;
    signalled = owner_.clock_.WaitForEvent(event, kSignalWaitMs) == TWaitResult::wrSignaled;
    return link.TakeRawSample(taken_, raw);
}

void TOdczytSygnaluThread::LoseLink() {
    // Clearing HeadReady makes the check below take its no-link branch, whatever the other flags
    // say.
    owner_.acq_.HeadReady = false;
    RunDeviceCheck(owner_.acq_.Settings());
    // Set before the post, so that a RestartOdczytSygnalu called from OnLinkLost sees the loss and
    // does not start the thread again.
    linkLost_ = true;
    // The window thread closes the link; this thread only ends.
    if (owner_.Display.OnLinkLost) owner_.dispatcher_.Post(owner_.Display.OnLinkLost);
}

// Arms, filters, computes, shows, dispatches and checks, in that order; each step uses what the
// one before stored in fields_ or the stream counts. After a restart the first frame only resets,
// a later one with a stable laser only arms, so the third is the earliest that can be computed.
void TOdczytSygnaluThread::ProcessFrame(const TMeasurementSample& raw) {
    TLinkState& link = owner_.link_;
    TAcquisitionState& acq = owner_.acq_;
    TLinkConnection& conn = owner_.connection_;
    // The settings of this frame, as one set.
    const TAcquisitionSettings settings = acq.Settings();

    double vacuum;
    {
        std::lock_guard<std::mutex> lock(link.ValuesLock);
        vacuum = link.VacuumWavelength;
    }

    if (owner_.restartRequested_.exchange(false)) {
        stableSeen_ = false;
        active_ = false;
        dataRequestCountdown_ = kDataRequestInterval;
        return;
    }
    if (!stableSeen_ && conn.IsLaserStable()) {
        // The first stable frame only arms the thread.
        stableSeen_ = true;
        active_ = true;
        fields_.Triggered = false;
        fields_.PreviousTriggered = false;
        // A point requested before arming is dropped, so it cannot trigger on the first computed
        // frame.
        owner_.acceptRequested_ = false;
        fields_.Value = 0.0;
        fields_.RunStarted = false;
        dataRequestCountdown_ = kDataRequestInterval;
        // The head now reports the laser ready: the page's status bar, and a
        // page that waits for the laser, learn it with this frame.
        if (acq.ProgramMode != pgService)
            PostDelivery(handOver_->PushStatus(acq.ProgramMode, acq.DeviceState, owner_.clock_.TickCount()));
        return;
    }

    const int32_t level =
        static_cast<int32_t>(RoundHalfEven(SmoothValue(raw.SignalLevel, previous_.SignalLevel, 0.1, 20)));
    // The rounded level is fed back, so the next smoothing starts from the number that was shown:
    // 50 followed by a raw 60 becomes 51.
    previous_.SignalLevel = level;
    {
        std::lock_guard<std::mutex> lock(link.ValuesLock);
        link.CurrentSample.SignalLevel = level;
    }
    double wavelength = owner_.compensation_.Compensate(vacuum);
    // An unusable compensation result falls back to the vacuum wavelength, because every
    // quarter-wave length is multiplied by this number.
    if (!std::isfinite(wavelength) || wavelength <= 0) wavelength = vacuum;
    fields_.Wavelength = wavelength;

    TSignalFrameView view;
    view.Page = acq.ProgramMode;
    view.SignalLevel = level;
    view.Wavelength = wavelength;

    // While inactive the window still gets level and wavelength, and the check still runs, since
    // it is what can set active_ again for the next frame.
    if (!active_) {
        PostDelivery(handOver_->PushFrame(view, owner_.clock_.TickCount()));
        RunDeviceCheck(settings);
        return;
    }

    // Must run before Compute, which reads the stream counts stored here.
    CountFilter(raw, link.ZnrHead, settings);
    int32_t frameCommand;
    {
        std::lock_guard<std::mutex> lock(link.ValuesLock);
        frameCommand = link.CurrentSample.FrameCommand;
    }
    const bool ownStream = Compute(frameCommand, settings);

    const bool levelOk = conn.IsSignalLevelOk();
    // A count of the other stream leaves the value as it was: no reading of
    // the kind came with it.
    view.HasReadout = ownStream;
    view.Kind = acq.MeasurementKind;
    view.Value = fields_.Value;
    view.ChannelX = fields_.ChannelX;
    view.ChannelY = fields_.ChannelY;
    view.CounterValue = counterValue_;
    view.SignalLevelOk = levelOk;
    view.StraightnessMethod = acq.StraightnessMethod;
    PostDelivery(handOver_->PushFrame(view, owner_.clock_.TickCount()));

    // Trigger latch: the external trigger is polled every frame (it
    // acknowledges the press); either source clears the accept request.
    fields_.PreviousTriggered = fields_.Triggered;
    const bool external = conn.ExternalTriggerPressed();
    // The exchange stands left of the || on purpose: the other way round, an external press would
    // skip it and leave the request to trigger again on a later frame.
    if (owner_.acceptRequested_.exchange(false) || external) fields_.Triggered = true;

    Dispatch();
    RunDeviceCheck(settings);

    if (!levelOk) {
        // Asks again for data only while the level is bad. With an interval of 3 the countdown
        // goes 3, 2, 1, 0 and the fourth bad frame sends the request; good frames leave the
        // countdown where it is.
        if (dataRequestCountdown_ == 0) {
            conn.RequestData();
            dataRequestCountdown_ = kDataRequestInterval;
        } else {
            --dataRequestCountdown_;
        }
    }
}

// Updates the count of the stream the frame belongs to. A command of neither stream changes only
// the current frame command and the unfiltered counter value.
void TOdczytSygnaluThread::CountFilter(const TMeasurementSample& raw, bool znr, const TAcquisitionSettings& settings) {
    counterValue_ = RoundHalfEven(raw.Value);
    const double limit = settings.OpticsResolution == 1 ? 128 : 8;
    // With znr set, k = 1 makes the smoothing return the raw count unchanged.
    const double k = znr ? 1.0 : settings.FilterCoeff;
    const int32_t f = raw.FrameCommand;

    std::lock_guard<std::mutex> lock(owner_.link_.ValuesLock);
    TMeasurementSample& cur = owner_.link_.CurrentSample;
    cur.FrameCommand = f;
    // Each stream is smoothed against its own last count: with both streams
    // on, a distance count is no step from a velocity count.
    if (IsDistanceCommand(f)) {
        const double filtered = settings.DistanceFilter ? SmoothValue(raw.Value, previous_.Value, k, limit) : raw.Value;
        // The count is remembered before the zero offset is taken off, so setting a new zero is no
        // step for the filter. A filtered count of 1050 with offset 1000 keeps 1050 here and
        // yields 50.
        previous_.Value = filtered;
        cur.Filtered = filtered;
        cur.Value = filtered - cur.ZeroOffset;
        distanceCount_ = {cur.Value, f, true};
    } else if (IsVelocityCommand(f)) {
        // Velocity counts are not zeroed.
        const double v = settings.VelocityFilter ? SmoothValue(raw.Value, previousVelocity_, k, limit) : raw.Value;
        previousVelocity_ = v;
        cur.Value = v;
        velocityCount_ = {v, f, true};
    }
}

// Returns false only for a frame of the opposite stream. For the velocity kind, command 6 is a new
// reading, command 5 returns false, and a command of neither stream returns true without being a
// new reading.
bool TOdczytSygnaluThread::Compute(int32_t frameCommand, const TAcquisitionSettings& settings) {
    TLinkState& link = owner_.link_;
    TAcquisitionState& acq = owner_.acq_;

    TValueInputs in;
    in.Kind = acq.MeasurementKind;
    // The velocity kind reads the velocity stream, every other kind the
    // distance stream; the page may have both on (a kind changed while
    // the other stream runs).
    const bool velocityKind = in.Kind == mkVelocity;
    const TStreamCount& stream = velocityKind ? velocityCount_ : distanceCount_;
    const bool otherStream = velocityKind ? IsDistanceCommand(frameCommand) : IsVelocityCommand(frameCommand);
    fields_.NewReading = velocityKind ? IsVelocityCommand(frameCommand) : IsDistanceCommand(frameCommand);
    // A value of another kind is no reading of this one: until the kind's
    // own stream brings a count it reads 0.
    if (computedKind_ != in.Kind) {
        computedKind_ = in.Kind;
        fields_.Value = 0.0;
        // Velocity counts from before the kind changed are stale, so they are ignored unless this
        // very frame brought one. The distance count is a position and stays usable.
        if (velocityKind) velocityCount_.Seen = fields_.NewReading;
    }

    int32_t readingX, readingY;
    double scaleX, scaleY;
    {
        std::lock_guard<std::mutex> lock(link.ValuesLock);
        readingX = link.BeamReadingX;
        readingY = link.BeamReadingY;
        scaleX = link.BeamScaleX;
        scaleY = link.BeamScaleY;
    }
    // The count and its command come from the stored stream, not from the current frame, so the
    // length formula always matches the count it is applied to.
    in.Count = stream.Count;
    in.FrameCommand = stream.FrameCommand;
    in.Wavelength = fields_.Wavelength;
    in.OpticsResolution = settings.OpticsResolution;
    in.OpticsType = settings.OpticsType;
    in.SignMinus = settings.SignMinus;
    in.DistanceStartPoint = settings.DistanceStartPoint;
    in.WollastonCoeff = settings.WollastonCoeff;
    in.AngularOpticsCoeff = settings.AngularOpticsCoeff;
    in.RotaryMode = acq.RotaryMode;
    in.RotaryCalibrationRunning = acq.RotaryCalibrationRunning;
    in.RotaryLinkValid = owner_.connection_.IsReadingValid();
    in.Geometry = acq.RotaryGeometry();

    // The distance stream's count starts at 0 (the start point); a velocity
    // needs a count of its own stream.
    if (!velocityKind || stream.Seen) {
        const TValueResult r = ComputeValue(in, followRotary_);
        if (r.CalibrationReading) acq.AngleCalibrationReading = *r.CalibrationReading;
        if (r.Value) fields_.Value = *r.Value;
    }

    double xRaw = 0.0, yRaw = 0.0;
    // Without a position or with a zero scale both channels read 0 instead of dividing by zero. Y
    // is negated: a reading of 200 at scale 100 becomes -2.
    if (link.BeamPositionAvailable && scaleX != 0 && scaleY != 0) {
        xRaw = readingX / scaleX;
        yRaw = -readingY / scaleY;
    }
    // Published before the offsets are taken off, because ZeroSignalChannel uses these raw values
    // as the new offset: raw 2.5 taken as offset makes an unchanged position read 0.
    owner_.channelXRaw_ = xRaw;
    owner_.channelYRaw_ = yRaw;
    fields_.ChannelX = FromDisplayUnit(1, xRaw - owner_.channelXOffset_);
    fields_.ChannelY = FromDisplayUnit(1, yRaw - owner_.channelYOffset_);
    acq.BeamPositionX = fields_.ChannelX;
    acq.BeamPositionY = fields_.ChannelY;
    return !otherStream;
}

// Readout and service pages only react to a trigger; other pages need a running measurement and a
// registered handler.
void TOdczytSygnaluThread::Dispatch() {
    TAcquisitionState& acq = owner_.acq_;
    const int32_t page = acq.ProgramMode;
    if (page == pgReadout || page == pgService) {
        if (fields_.Triggered) {
            if (owner_.Display.ReadoutTrigger)
                Sync([&] {
                    owner_.Display.ReadoutTrigger();
                    // Cleared within the synchronized call, so the trigger stays latched if that
                    // call is cancelled before it runs.
                    fields_.Triggered = false;
                });
            else fields_.Triggered = false;
        }
        return;
    }
    if (!acq.Run.Running()) {
        fields_.RunStarted = false;
        return;
    }
    // Frames right after a zeroing are skipped.
    if (owner_.link_.ZeroSettleCount != 0) return;
    if (!fields_.RunStarted) {
        fields_.DetectState = 0;
        fields_.RunStarted = true;
    }
    const auto kind = SelectPageHandler(page, acq.PositioningMethod, acq.StraightnessMethod);
    if (!kind) return;
    // Loaded once into a local, so the null test and the call use the same pointer even if
    // SetPageHandler changes the slot in between.
    IPageHandler* handler = owner_.handlers_[static_cast<size_t>(*kind)].load();
    if (!handler) return;
    bool pause = false;
    Sync([&] { pause = handler->HandleSample(fields_); });
    // The settle pause of the handlers, after the window thread is free again.
    if (pause) Pause(kHandlerPauseMs);
}

// Collects the flags, lets CheckDeviceState judge them and writes the verdict back to the shared
// state.
void TOdczytSygnaluThread::RunDeviceCheck(const TAcquisitionSettings& settings) {
    // Every input is shared state a thread may read; only what the window
    // shows goes through the hand-over.
    TSignalReader& o = owner_;
    TAcquisitionState& acq = o.acq_;
    TLinkConnection& conn = o.connection_;
    TDeviceInputs in;
    in.HeadReady = acq.HeadReady;
    in.Page = acq.ProgramMode;
    in.LaserStable = conn.IsLaserStable();
    in.SignalLevelOk = conn.IsSignalLevelOk();
    in.VelocityOk = conn.IsVelocityOk();
    in.StabilizationWarning = conn.IsStabilizationWarning();
    in.HeadOn = conn.IsHeadOn();
    in.SignalLevelIgnore = settings.SignalLevelIgnore;
    in.OverspeedIgnore = settings.OverspeedIgnore;
    in.XyzReadout = in.Page == pgReadout && acq.ReadoutXyzChecked;
    in.StraightnessMethod = acq.StraightnessMethod;
    in.RotaryConnected = o.rotary_ != nullptr && o.rotary_->Connected();
    in.RotaryLinkValid = conn.IsReadingValid();
    in.RotaryMode = acq.RotaryMode;

    const TDeviceVerdict v = CheckDeviceState(in);
    const uint64_t now = o.clock_.TickCount();
    // Cut is tried only when the verdict asks for a stop, and its result decides whether the
    // window is told, along with the cause.
    if (v.StopMeasurement && acq.Run.Cut()) PostDelivery(handOver_->PushRunStopped(v.StopCause, now));
    if (v.ClearReadingValid) o.link_.ReadingValid = false;
    if (v.State) acq.DeviceState = *v.State;
    // Takes effect with the next frame; the present one has already been computed or skipped.
    active_ = v.Active;
    if (v.NoLink) {
        o.link_.LinkConnected = false;
        handOver_->PushStatus(in.Page, dsNoLink, now);
        PostDelivery(handOver_->PushBeep(now));
        return;
    }
    if (in.Page == pgService) return;
    // Repaints one check after a condition was seen, which also gives one last repaint once it has
    // cleared. For the conditions no, yes, yes, no, no the repaints fall on the third and fourth
    // checks.
    if (statusRepaintPending_) PostDelivery(handOver_->PushStatus(in.Page, acq.DeviceState, now));
    statusRepaintPending_ = v.Condition;
}

// ---- the owner ----------------------------------------------------------------------------------

TSignalReader::TSignalReader(TLinkState& link, TAcquisitionState& acquisition, TCompensation& compensation,
                             TLinkConnection& connection, IDispatcher& dispatcher, IClock& clock, TRotaryLink* rotary)
    : link_(link),
      acq_(acquisition),
      compensation_(compensation),
      connection_(connection),
      dispatcher_(dispatcher),
      clock_(clock),
      rotary_(rotary) {
    for (auto& h : handlers_) h = nullptr;
}

TSignalReader::~TSignalReader() {
    ZatrzymajOdczytSygnalu();
    if (handOver_) handOver_->Close();
    // Destroying the parked threads joins them while the members they refer to still exist.
    stopping_.clear();
}

// Collects threads that were stopped from within their own callback. One still inside it is kept
// for a later call, since joining it now would block the window thread it is waiting for.
void TSignalReader::JoinStopped() {
    std::erase_if(stopping_, [](const std::unique_ptr<TOdczytSygnaluThread>& t) {
        if (t->InHandOver()) return false;
        t->WaitFor();
        return true;
    });
}

bool TSignalReader::UruchomOdczytSygnalu() {
    try {
        JoinStopped();
        // Starting twice is harmless: a live thread is kept, and only a finished one is joined and
        // replaced.
        if (thread_ && !thread_->Finished()) return true;
        if (thread_) {
            thread_->WaitFor();
            thread_.reset();
        }
        if (handOver_) handOver_->Close();
        // Each thread gets its own hand-over, so deliveries still queued from the previous run
        // find theirs closed and show nothing.
        handOver_ = std::make_shared<TFrameHandOver>(Display);
        thread_ = std::make_unique<TOdczytSygnaluThread>(*this, handOver_);
        thread_->Start();
        return true;
    } catch (...) {
        thread_.reset();
        return false;
    }
}

bool TSignalReader::ZatrzymajOdczytSygnalu() {
    try {
        JoinStopped();
        if (!thread_) return true;
        // A thread cannot join itself, so a stop requested on the worker is refused.
        if (thread_->IsCurrentThread()) return false;
        if (handOver_) handOver_->Close();
        thread_->Terminate();
        thread_->Wake();
        // The worker is waiting for the callback that led to this stop, so a join would deadlock.
        // It is parked instead and ends after the callback returns; true therefore does not mean
        // it has finished.
        if (thread_->InHandOver()) {
            stopping_.push_back(std::move(thread_));
            return true;
        }
        thread_->WaitFor();
        thread_.reset();
        return true;
    } catch (...) {
        return false;
    }
}

bool TSignalReader::RestartOdczytSygnalu() {
    // Read before the stop, which resets thread_. A thread that was not running or had lost its
    // link is not started again, and the call still succeeds.
    const bool ran = thread_ && !thread_->Finished() && !thread_->LinkLost();
    if (thread_ && thread_->IsCurrentThread()) return false;
    if (!ZatrzymajOdczytSygnalu()) return false;
    return !ran || UruchomOdczytSygnalu();
}

bool TSignalReader::ResetSignalThreadState() {
    // Only sets a flag: the worker resets itself on its next frame and arms again once the laser
    // is stable.
    restartRequested_ = true;
    return true;
}

bool TSignalReader::RequestPointAcceptance() {
    acceptRequested_ = true;
    return true;
}

// Odd numbers make the present raw position the zero of channel X or Y, even ones remove that
// offset. Other numbers change nothing and still return true; the effect shows with the next
// computed frame.
bool TSignalReader::ZeroSignalChannel(int n) {
    switch (n) {
        case 0: channelXOffset_ = 0.0; break;
        case 1: channelXOffset_ = channelXRaw_.load(); break;
        case 2: channelYOffset_ = 0.0; break;
        case 3: channelYOffset_ = channelYRaw_.load(); break;
        default: break;
    }
    return true;
}

bool TSignalReader::Running() const { return thread_ && !thread_->Finished(); }

void TSignalReader::SetPageHandler(TPageHandlerKind kind, IPageHandler* handler) {
    // The handler is not owned here and must stay valid while it is registered; null makes
    // Dispatch skip the page.
    handlers_[static_cast<size_t>(kind)] = handler;
}

}  // namespace qmx
