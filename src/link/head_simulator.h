// The built-in head simulator: answers written command frames from a reply
// table, streams data frames from its own thread while the matching commands
// are active, and queues everything as bytes for the simulated read, so the
// receive thread sees what a head would send.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/threads.h"

namespace qmx {

class TLinkState;
class THeadSimulator;

// Serial number and variant the simulated head reports.
inline constexpr uint32_t kSimulatedSerialNumber = 0xDEADC0DE;
inline constexpr uint8_t kSimulatedVariant = 0xC9;
// The vacuum wavelength it reports (service command 15), in millionths of a
// nanometre.
inline constexpr uint32_t kSimulatedVacuumWavelength = 0x25BAAE58;
// Its wireless meteo station (variant 0xC9): sensor k's raw temperature, and
// the humidity (%) that sensor 0's frame carries; no pressure.
inline constexpr uint16_t SimulatedMeteoRaw(int sensor) { return uint16_t(0x5A00 + 0x10 * sensor); }
inline constexpr uint8_t kSimulatedHumidity = 0x40;

// Stream flags.
enum : uint8_t {
    ssMeasurement = 0x01,
    ssVelocity = 0x02,
    ssSample = 0x04,
    ssMeteo = 0x08,
    ssXY = 0x10,
    ssXYZ = 0x20,
    ssDynamic = 0x40,
};

// The queue holds at most this many bytes before a writer waits (one
// write's replies or one data frame may go beyond it).
inline constexpr size_t kSimulatorQueueCap = 100 * 16;
// How long a data frame waits for room in a full queue before it is dropped,
// as a head drops what its line cannot carry.
inline constexpr int64_t kSimulatorDataWaitMs = 100;

// The data bytes of a 16-byte frame (3..14).
using TSimulatorFrameData = std::array<uint8_t, 12>;

// The simulator window's check boxes.
struct TSimulatorControls {
    bool StabilizationWarning = false;  // "stabilizacja_warning"
    bool Stabilized = true;  // "stabilizacja"
    bool Overspeed = false;  // "predkosc"
    bool SignalOk = true;  // "sygnał"
    bool OverspeedAndLowSignal = false;  // "predkosc i sygnal"
    bool HeadOn = true;  // "glowica on/off"
};

// Status word of the simulated head for the given check boxes.
uint16_t SimulatedStatusWord(const TSimulatorControls& c);
// The "predkosc i sygnal" box: ticking it clears "predkosc" and ticks "sygnał".
void SetOverspeedAndLowSignal(TSimulatorControls& c, bool ticked);

// Returns a whole number in 0..range-1 (0 when range <= 0).
using TRandomSource = std::function<int(int range)>;
// A seeded Mersenne twister.
TRandomSource MakeDefaultRandomSource();

// Circularity tables: the increments of two sine periods over n points,
// starting at a point and with random noise added.
inline constexpr int kCircularityPoints = 1600;
struct TCircularityTables {
    std::array<int32_t, kCircularityPoints> Forward{};
    std::array<int32_t, kCircularityPoints> Backward{};
    std::vector<std::pair<int, int>> Chart;  // (point number, running sum + noise)
};
TCircularityTables BuildCircularityTables(int startPoint, int noise, const TRandomSource& random);
// An edit's text as the tables take it: not an integer gives 0.
int SimulatorEditValue(const std::string& text);

// The data passes: one pass of the active streams a millisecond, as the
// head streams, run in bursts every kSimulatorWakeMs (the passes due since
// the last burst, each with the values of the burst's time): a thousand
// wake-ups a second cost more than the passes themselves. A pass that paces
// itself (the sample stream's 20 ms, the dynamic stream's wait for room) is
// followed by the next a millisecond after it ended.
//
// Who runs a burst: the data thread, or, while a reader waits for input
// (WaitForData, the program's receive thread) and only unpaced streams run,
// that reader itself when it wakes at the burst's time. One schedule serves
// both, so the bytes and their times are the same either way; the reader
// wakes once per burst anyway, and the data thread then only looks every
// kSimulatorDrivenWakeMs (in case the reader falls behind), and at once when
// the reader is stopped (WakeReader).
inline constexpr int64_t kSimulatorWakeMs = 10;
inline constexpr int64_t kSimulatorDrivenWakeMs = 100;
// The sample stream's pause within a pass, before its sample frame.
inline constexpr int64_t kSamplePauseMs = 20;
class TSymulacjaDataThread : public TThread {
public:
    explicit TSymulacjaDataThread(THeadSimulator& simulator) : simulator_(simulator) {}
    ~TSymulacjaDataThread() override { TerminateAndWait(); }

protected:
    void Execute() override;

private:
    THeadSimulator& simulator_;
};

// What a motion source gives the simulator at a data pass: the head's count
// before zeroing and the beam position channels' readings (X and Y as the
// XY frame carries them).
struct TSimulatedMotion {
    int32_t Count = 0;
    int16_t BeamX = 0;
    int16_t BeamY = 0;
};
// The motion at a time of the simulator's clock (ms).
using TMotionSource = std::function<TSimulatedMotion(uint64_t tickMs)>;

class THeadSimulator {
public:
    THeadSimulator(TLinkState& state, IClock& clock, TRandomSource random = {});
    ~THeadSimulator();
    THeadSimulator(const THeadSimulator&) = delete;
    THeadSimulator& operator=(const THeadSimulator&) = delete;

    // Window side (the shell posts these to the simulator window).
    std::function<void(bool visible)> OnWindowVisible;
    std::function<void(const std::string& message)> OnError;

    // Reset of the simulated link: stops a running data thread, shows the
    // window, starts a new data thread and queues the greeting. False when
    // the thread could not be created ("Błąd utworzenia wątku symulatora!").
    bool Start();
    // Close: stops the data thread and hides the window.
    void Stop();
    bool DataThreadRunning() const;
    // The greeting block a reset queues: four text lines, four bytes, the
    // variant and the four bytes of the serial number.
    static std::vector<uint8_t> Greeting();

    // ---- the simulated device ----
    // Bytes waiting for the simulated read (0 when none).
    size_t QueuedBytes() const;
    // Takes at most count queued bytes; the number taken.
    size_t Read(uint8_t* buffer, size_t count);
    // Answers the command frames in the bytes (a frame may span writes; a
    // frame with a bad start byte or CRC is ignored as a head would). Waits
    // while the queue is over its cap; gives up after writeWaitMs and returns
    // 0 then, else count.
    int Write(const uint8_t* data, size_t count);
    void ClearQueue();
    // Waits on the simulator's clock until bytes are queued and pauseMs has
    // passed, timeoutMs has passed or WakeReader is called. While only
    // unpaced streams run, the caller runs the bursts at their times within
    // the wait, and bytes queued wait for a burst due within readGapMs (the
    // least time between the caller's reads), to be read with its bytes.
    void WaitForData(int64_t timeoutMs, int64_t pauseMs = 0, int64_t readGapMs = 0);
    void WakeReader() {
        ++wakes_;
        queued_.SetEvent();
        passWake_.SetEvent();  // the passes may be the data thread's again
    }
    void SetWriteWaitLimit(int64_t ms) { writeWaitMs_ = ms; }
    // How long the data thread's frames wait for room (negative: until there
    // is room, none dropped; a host that reads late then gets them late).
    void SetDataWaitLimit(int64_t ms) { dataWaitMs_ = ms; }

    // Queues a 16-byte frame: 0xAA, group, command, data at 3..14 (missing
    // bytes 0, more than 12 dropped), CRC-8 at 15.
    void QueueFrame(uint8_t group, uint8_t command, const std::vector<uint8_t>& data);
    // Queues bytes as they are.
    void QueueRaw(const std::vector<uint8_t>& bytes);
    // Data frames skipped because the queue stayed full.
    uint64_t DroppedDataFrames() const { return droppedData_.load(); }

    // ---- window-side state ----
    void SetControls(const TSimulatorControls& c);
    TSimulatorControls Controls() const;
    uint16_t StatusWord() const { return statusWord_.load(); }
    // Distance track bar position (-450..450): the simulated count is x 1000.
    void SetDistancePosition(int position);
    int32_t Distance() const { return distance_.load(); }
    // A moving machine in place of the track bar and the random beam bytes
    // (empty: the track bar again). Zeroing (72) counts from the count the
    // source gave last.
    void SetMotionSource(TMotionSource source);
    // Zeroings (72) carried out so far.
    uint64_t Zeroings() const { return zeroings_.load(); }
    // The source's count the last zeroing counts from.
    int32_t MotionZero() const {
        std::lock_guard<std::mutex> lock(motionMutex_);
        return motionZero_;
    }
    // Rebuilds the circularity tables from the two edits' values.
    void SetCircularity(int startPoint, int noise);
    TCircularityTables CircularityTables() const;
    // Tables made elsewhere (a scripted motion of a test head).
    void SetCircularityTables(const TCircularityTables& tables);
    // Start button: plays backward first, then forward, alternating; from the start.
    void StartPlayback();
    int Playback() const;  // 0 stopped, 1 forward, 2 backward
    int TablePosition() const;
    // Sample commands (61, 63-66) that came while a playback was under way:
    // each starts the table again.
    uint64_t PlaybackRewinds() const { return rewinds_.load(); }

    uint8_t StreamFlags() const { return streams_.load(); }

    // One pass of the active streams (tests).
    void RunDataPass();
    // The data thread: runs the burst due, unless a reader runs them, and
    // waits until the next burst's time (or a stream starts, or a stop).
    void RunDataThreadStep();
    bool StopRequested() const { return stopFlag_.load(); }
    IClock& Clock() { return clock_; }
    // The clock time of the next burst of passes.
    uint64_t NextBurstTime() const { return nextBurst_.load(); }
    // A reader waiting for input runs the bursts (see kSimulatorDrivenWakeMs).
    bool ReaderRunsPasses() const;

private:
    void AnswerFrame(const uint8_t* frame);
    void Enqueue(const uint8_t* bytes, size_t n);
    bool WaitForRoom(int64_t limitMs, bool dataThread);
    void QueueData(const uint8_t* bytes, size_t n);
    void QueueDataFrame(uint8_t group, uint8_t command, const TSimulatorFrameData& data);
    // With passMutex_ held. A pass in two halves: the frames before the
    // sample stream's pause (true when that pause follows: the pass stays
    // open), then the rest. The burst due, the time until the next one.
    bool BeginPassLocked();
    void FinishPassLocked();
    int64_t RunBurstLocked(bool joinNextPass = false);
    int RandomBelow(int range);
    void StopDataThread();

    TLinkState& state_;
    IClock& clock_;
    TRandomSource random_;
    std::mutex randomMutex_;

    mutable std::mutex queueMutex_;
    std::vector<uint8_t> queue_;
    TSimpleEvent queued_;  // set as bytes enter an empty queue; reset by WaitForData before it waits
    std::atomic<uint64_t> wakes_{0};  // WakeReader calls
    std::atomic<uint64_t> droppedData_{0};
    std::atomic<uint64_t> rewinds_{0};
    int64_t writeWaitMs_ = 1000;
    std::atomic<int64_t> dataWaitMs_{kSimulatorDataWaitMs};

    // Command frame assembly across writes (writer side only).
    std::array<uint8_t, 8> cmd_{};
    size_t cmdLen_ = 0;
    std::mutex writeMutex_;

    std::atomic<uint8_t> streams_{0};
    std::atomic<int32_t> distance_{0};
    std::atomic<uint64_t> zeroings_{0};
    mutable std::mutex motionMutex_;
    TMotionSource motion_;
    TSimulatedMotion lastMotion_;
    int32_t motionZero_ = 0;
    std::atomic<uint16_t> statusWord_{0};
    mutable std::mutex controlsMutex_;
    TSimulatorControls controls_;

    mutable std::mutex tableMutex_;
    // The plain tables (start 0, no noise) are made when first read: most
    // sessions never play circularity back. With tableMutex_ held.
    const TCircularityTables& TablesLocked() const;
    mutable bool tablesMade_ = false;
    mutable TCircularityTables tables_;
    int tablePosition_ = 0;
    int playback_ = 0;
    bool lastBackward_ = false;

    // The pass schedule, whoever runs the passes. A reader runs unpaced
    // passes only: it never waits for room it is the one to make.
    mutable std::mutex passMutex_;
    uint64_t due_ = 0;  // the next pass's time
    int meteoSensor_ = 0;
    bool passByReader_ = false;
    struct TOpenPass {
        uint8_t Streams = 0;
        uint16_t Status = 0;
        bool Moving = false;
        TSimulatedMotion Motion;
    } pass_;  // what the pass's second half sends with
    std::atomic<uint64_t> nextBurst_{0};
    // A pass is open: the next burst is its second half. Read by a waiting
    // reader without passMutex_, changed under it.
    std::atomic<bool> passOpen_{false};
    std::atomic<uint64_t> readerWaitMs_{0};  // when a reader last waited for a burst
    std::atomic<bool> passesRunning_{false};  // a data thread owns the schedule
    TSimpleEvent passWake_;  // a stream started or a stop: the data thread looks at once
    std::atomic<bool> stopFlag_{false};
    mutable std::mutex threadMutex_;
    std::unique_ptr<TSymulacjaDataThread> thread_;
};

}  // namespace qmx
