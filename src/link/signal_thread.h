// The signal thread: turns every measurement frame of the head into the
// current value of the running measurement. Per frame it smooths the signal
// level, compensates the wavelength, filters the count, computes the value of
// the measurement kind, hands the readouts and the sample to the window
// thread, evaluates the head's status into the device state and notices a
// lost link.
//
// Threads: the thread takes each frame from the link's measurement-data slot
// (TLinkState::TakeRawSample): a frame that arrives while the previous one is
// processed is taken next, and only a newer one replaces it. It reads the
// compensation snapshot and the window's mode and settings in
// TAcquisitionState (the settings as one snapshot per frame; the measured
// quantity and the rotary mode are the window's own values, shared). What the window
// shows (frames, the status bar, the end of a run, the beep) goes through a
// TFrameHandOver: the thread never waits for the window thread to draw. Every
// page handler and the readout trigger run on the window thread through the
// dispatcher's blocking, cancellable call, once per frame, so a run loses no
// sample. On a lost link it only posts OnLinkLost; the window thread closes
// the link.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "link/acquisition_state.h"
#include "link/link_state.h"
#include "link/page_handler.h"
#include "platform/rtl/threads.h"

namespace qmx {

class IDispatcher;
class TCompensation;
class TLinkConnection;
class TRotaryLink;

inline constexpr int64_t kSignalWaitMs = 500;  // wait for a measurement frame
inline constexpr int64_t kSignalMissPauseMs = 10;  // pause after a missed wait
inline constexpr int32_t kMissesToleratedAtStart = 50;
inline constexpr int32_t kMissesToleratedAfterFrame = 10;
inline constexpr int32_t kDataRequestInterval = 10;  // frames between requests while the level is low
inline constexpr int64_t kHandlerPauseMs = 50;
// The service page's terminal lists drop their first line beyond this count
// before a line is added, so they hold at most one more.
inline constexpr size_t kTerminalListLimit = 200;

// (1 - k) · prev + k · value when |value - prev| < limit, else value.
double SmoothValue(double value, double previous, double k, double limit);

// ---- value of a sample -------------------------------------------------------------

struct TValueInputs {
    double Count = 0.0;  // CurrentSample.Value
    int32_t FrameCommand = 0;  // 5/21 distance, 6/22 velocity (21, 22: units of 0.1 nm)
    double Wavelength = 0.0;  // compensated, nm
    uint8_t Kind = mkDistance;
    int32_t OpticsResolution = 0;
    int32_t OpticsType = 0;
    bool SignMinus = false;
    double DistanceStartPoint = 0.0;  // mm
    double WollastonCoeff = 31.0;
    double AngularOpticsCoeff = 50.8;  // mm
    bool RotaryMode = false;
    bool RotaryCalibrationRunning = false;
    bool RotaryLinkValid = false;
    TRotaryGeometry Geometry;
};

struct TValueResult {
    // Absent while the rotary calibration runs: the reading goes to the
    // calibration and the value stays as it was.
    std::optional<double> Value;
    std::optional<double> CalibrationReading;  // mm
};

// The value in the base unit of the kind: mm (distance), mm/s (velocity),
// arc seconds (angle), the Wollaston value. followRotary, when set, is given
// the angle of a rotary-mode frame with a valid rotary link (outside the
// calibration) and returns it with the table's turns added.
TValueResult ComputeValue(const TValueInputs& in, const std::function<double(double)>& followRotary = {});

// ---- device state ----------------------------------------------------------------------

struct TDeviceInputs {
    bool HeadReady = false;
    int32_t Page = pgIntro;
    bool LaserStable = false;
    bool SignalLevelOk = false;
    bool VelocityOk = false;
    bool StabilizationWarning = false;
    bool HeadOn = true;
    bool SignalLevelIgnore = false;
    bool OverspeedIgnore = false;
    bool XyzReadout = false;
    uint8_t StraightnessMethod = 0;
    bool RotaryConnected = false;
    bool RotaryLinkValid = false;
    bool RotaryMode = false;
};

struct TDeviceVerdict {
    bool Active = false;
    std::optional<uint8_t> State;  // absent: the device state is left as it is
    bool StopMeasurement = false;  // MeasurementRunning := false
    uint8_t StopCause = dsNone;  // with StopMeasurement: the condition that stops (the last one found)
    bool NoLink = false;  // head not ready: LinkConnected := false, beep
    bool ClearReadingValid = false;
    bool Condition = false;  // a condition was found (the next check repaints)
};

TDeviceVerdict CheckDeviceState(const TDeviceInputs& in);

// ---- window side ---------------------------------------------------------------------

// What one frame shows: the level bars, the wavelength label, the readouts and
// the service page's terminal lists of the current page.
struct TSignalFrameView {
    int32_t Page = 0;
    int32_t SignalLevel = 0;  // smoothed
    double Wavelength = 0.0;  // compensated, nm
    // The value was computed from this frame: not for a count of the
    // stream the measurement kind does not read.
    bool HasReadout = false;
    uint8_t Kind = mkDistance;
    double Value = 0.0;  // base unit of the kind
    double ChannelX = 0.0;  // mm
    double ChannelY = 0.0;
    int64_t CounterValue = 0;  // raw count, nearest integer
    bool SignalLevelOk = false;  // readouts of pages 3, 6 and 7 only then
    uint8_t StraightnessMethod = 0;
    // A newer frame follows in the same hand-over: a window that only draws
    // the latest value skips this one; one that records every frame does not.
    bool Superseded = false;
};

// The wavelength label's text: fixed-point with 6 decimals.
std::string WavelengthText(double nm);
// Appends a line to a terminal list of the service page, dropping the first
// line when more than kTerminalListLimit are held.
template <class TList, class TLine>
void AppendTerminalLine(TList& list, TLine line) {
    if (list.size() > kTerminalListLimit) list.erase(list.begin());
    list.push_back(std::move(line));
}

// Window-side effects, all run on the window thread: ShowFrame,
// RepaintStatus, ExclamationBeep and RunStopped through the frame hand-over,
// ReadoutTrigger through the blocking call, OnLinkLost posted. Set before the
// thread starts (ShowFrame's chain may change on the window thread).
struct TSignalDisplay {
    std::function<void(const TSignalFrameView&)> ShowFrame;
    // The status bar of the page is repainted with the device state.
    std::function<void(int32_t page, uint8_t deviceState)> RepaintStatus;
    std::function<void()> ExclamationBeep;
    // Readout trigger of pages 2 and 12: the spreadsheet transfer timer is
    // enabled and a default beep sounds.
    std::function<void()> ReadoutTrigger;
    // Posted to the window thread once the link counts as lost; it performs
    // the orderly stop of the link there.
    std::function<void()> OnLinkLost;
    // The device check has ended a run (window thread, once per run), for
    // the condition named (a device state: dsNoLink for the lost link).
    std::function<void(uint8_t cause)> RunStopped;
};

// ---- the hand-over to the window thread ---------------------------------------------------

// The windows draw at most 25 times a second.
inline constexpr int64_t kFrameDeliveryIntervalMs = 40;
// Frames held for one delivery at most (the oldest go first): more than the
// terminal lists keep.
inline constexpr size_t kFrameHandOverLimit = 256;

// What the signal thread hands to the window thread without waiting for it.
// The signal thread queues each frame and the status changes; at most one
// delivery is posted at a time, and it takes whatever was queued until it
// runs. Frames and status repaints wait until kFrameDeliveryIntervalMs has
// passed since the last delivery was posted (the next frame, or Flush after
// a missed wait, posts them); the end of a run and the beep are posted at
// once. The Push calls return whether the caller is to post Deliver now.
// Shared between the two threads by a shared_ptr: a posted delivery outlives
// a stop, after which (Close) it does nothing.
class TFrameHandOver {
public:
    explicit TFrameHandOver(const TSignalDisplay& display) : display_(&display) {}

    // Signal thread; nowMs on the signal thread's clock.
    bool PushFrame(const TSignalFrameView& view, uint64_t nowMs);
    // The status bar of page is to show state (the newest counts).
    bool PushStatus(int32_t page, uint8_t state, uint64_t nowMs);
    // The device check ended a run; the no-link beep. Both go at once.
    bool PushRunStopped(uint8_t cause, uint64_t nowMs);
    bool PushBeep(uint64_t nowMs);
    // After a missed wait: frames or a status held back go now.
    bool Flush(uint64_t nowMs);

    // Window thread: shows every frame queued (all but the last marked
    // Superseded), then the status, the end of the run and the beep.
    void Deliver();
    // Window thread: no delivery shows anything from now on.
    void Close();
    // A delivery is posted and has not yet run (tests).
    bool Pending() const;

private:
    bool DueLocked(bool urgent, uint64_t nowMs);

    mutable std::mutex mutex_;
    const TSignalDisplay* display_;  // null once closed
    bool pending_ = false;
    bool posted_ = false;  // a delivery has been posted before
    uint64_t lastPostMs_ = 0;
    std::vector<TSignalFrameView> frames_;
    std::optional<std::pair<int32_t, uint8_t>> status_;
    std::optional<uint8_t> runStopped_;
    int beeps_ = 0;
    // The window thread's side of the frames, swapped with frames_ so
    // neither side allocates per frame.
    std::vector<TSignalFrameView> delivering_;
};

// ---- the thread ------------------------------------------------------------------------

class TSignalReader;

class TOdczytSygnaluThread : public TThread {
public:
    TOdczytSygnaluThread(TSignalReader& owner, std::shared_ptr<TFrameHandOver> handOver);
    ~TOdczytSygnaluThread() override;
    // Ends a wait or pause at once; call after Terminate().
    void Wake();

    // Observation (tests, diagnostics).
    bool LinkLost() const { return linkLost_.load(); }
    uint64_t FramesSeen() const { return framesSeen_.load(); }
    // A call this thread handed to the window thread is running there (the
    // thread waits for it).
    bool InHandOver() const { return inHandOver_.load(); }

protected:
    void Execute() override;

private:
    // The next frame: one announced while the previous was processed at
    // once, else the first within the wait. False when none came; signalled
    // then tells a wake without data from a time-out.
    bool NextFrame(TMeasurementSample& raw, bool& signalled);
    void ProcessFrame(const TMeasurementSample& raw);
    void CountFilter(const TMeasurementSample& raw, bool znr, const TAcquisitionSettings& settings);
    // Computes the value of the measurement kind from the last count of the
    // kind's stream; false when the frame is a count of the other stream.
    bool Compute(int32_t frameCommand, const TAcquisitionSettings& settings);
    void Dispatch();
    void RunDeviceCheck(const TAcquisitionSettings& settings);
    void LoseLink();
    bool Sync(const std::function<void()>& fn);
    // Posts a delivery of the hand-over when post says so.
    void PostDelivery(bool post);
    void Pause(int64_t ms);

    TSignalReader& owner_;
    std::shared_ptr<TFrameHandOver> handOver_;
    TSimpleEvent stop_;
    std::atomic<bool> linkLost_{false};
    std::atomic<uint64_t> framesSeen_{0};
    std::atomic<bool> inHandOver_{false};

    uint64_t taken_ = 0;  // serial of the measurement data taken last
    int32_t missCountdown_ = kMissesToleratedAtStart;
    int32_t dataRequestCountdown_ = kDataRequestInterval;
    bool stableSeen_ = false;
    bool active_ = false;
    bool statusRepaintPending_ = false;
    TMeasurementSample previous_;  // the distance stream's filter state and the level's
    double previousVelocity_ = 0.0;  // the velocity stream's filter state
    // The last count of each stream and the frame command it came with: a
    // value is computed from its own kind's stream only (a velocity never
    // from a distance count, nor the other way round).
    struct TStreamCount {
        double Count = 0.0;
        int32_t FrameCommand = 0;
        bool Seen = false;
    };
    TStreamCount distanceCount_, velocityCount_;
    std::optional<uint8_t> computedKind_;  // the kind fields_.Value was last computed for
    int64_t counterValue_ = 0;
    TSignalFields fields_;
    std::function<double(double)> followRotary_;
};

// The signal unit: owns the thread and is what the pages call (window thread).
class TSignalReader {
public:
    // rotary may be null (no rotary table).
    TSignalReader(TLinkState& link, TAcquisitionState& acquisition, TCompensation& compensation,
                  TLinkConnection& connection, IDispatcher& dispatcher, IClock& clock, TRotaryLink* rotary = nullptr);
    ~TSignalReader();
    TSignalReader(const TSignalReader&) = delete;
    TSignalReader& operator=(const TSignalReader&) = delete;

    // Starts the thread unless one runs (a thread that ended on a lost link
    // is joined and replaced). True, false on a failure.
    bool UruchomOdczytSygnalu();
    // Stops the thread and waits for it: a blocking call it waits for is
    // withdrawn, and a frame delivery not yet run shows nothing. Called from within a call the thread handed over (a page's
    // finish), it does not wait: the thread ends once that call returns and
    // is joined later. True, false on a failure or when called on the thread.
    bool ZatrzymajOdczytSygnalu();
    // A run's end under a page that stays (its results shown): the running
    // thread is stopped as ZatrzymajOdczytSygnalu stops it, so nothing more
    // reaches the finished run, and a fresh one started in its place, so the
    // lamps go on following the head between runs. Nothing starts where no
    // thread ran (no link, a thread ended on a loss) or when called on the
    // thread. True, false on a failure.
    bool RestartOdczytSygnalu();
    bool ResetSignalThreadState();
    bool RequestPointAcceptance();
    // 0 clears the X channel's offset, 1 sets it to the X reading, 2 and 3
    // the same for Y.
    bool ZeroSignalChannel(int n);
    bool Running() const;
    TOdczytSygnaluThread* Thread() const { return thread_.get(); }

    // The handler a page runs; null: none (the page does nothing).
    void SetPageHandler(TPageHandlerKind kind, IPageHandler* handler);

    TSignalDisplay Display;

private:
    friend class TOdczytSygnaluThread;

    TLinkState& link_;
    TAcquisitionState& acq_;
    TCompensation& compensation_;
    TLinkConnection& connection_;
    IDispatcher& dispatcher_;
    IClock& clock_;
    TRotaryLink* rotary_;

    std::array<std::atomic<IPageHandler*>, kPageHandlerKindCount> handlers_{};
    std::atomic<bool> restartRequested_{false};
    std::atomic<bool> acceptRequested_{false};
    std::atomic<double> channelXRaw_{0.0}, channelXOffset_{0.0};
    std::atomic<double> channelYRaw_{0.0}, channelYOffset_{0.0};
    std::unique_ptr<TOdczytSygnaluThread> thread_;
    std::shared_ptr<TFrameHandOver> handOver_;  // the running thread's
    // Threads stopped from within their own hand-over, not yet joined.
    std::vector<std::unique_ptr<TOdczytSygnaluThread>> stopping_;
    void JoinStopped();
};

}  // namespace qmx
