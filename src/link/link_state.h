// The shared state of the head link: the seven link events, the send lock and
// the values the link's threads and the rest of the program meet in. One
// object, owned by the application and passed to every link class.
//
// Scalars that several threads touch are atomics. Compound values (samples,
// meteo words, head tables) are guarded by ValuesLock; the hand-over order of
// the design is kept: values first, then the event.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "link/sample_buffer.h"
#include "platform/rtl/threads.h"

namespace qmx {

// One measurement value (raw record: as the frame carried it; current record:
// after the signal thread's filtering).
struct TMeasurementSample {
    double Value = 0.0;
    double ZeroOffset = 0.0;
    double Filtered = 0.0;
    int32_t FrameCommand = 0;
    int32_t SignalLevel = 0;
};

// One point of a meteo calibration table read from the head.
struct TMeteoTablePoint {
    int32_t X = 0;
    int32_t Y = 0;
};
using TMeteoTable = std::array<TMeteoTablePoint, 8>;

// Indices into TLinkState::LinkEvents.
enum TLinkEvent : int {
    leMeasurementData = 0,  // new measurement data
    leSampleProcessed = 1,
    leMeteoData = 2,
    leAcknowledge = 3,  // with LastAckCommand
    leBluetoothFirstData = 4,
    leGreeting = 5,
    leFirstDataAfterStart = 6,
};
inline constexpr int kLinkEventCount = 7;

// LinkKind / ChosenLinkKind values.
enum TLinkKind : uint8_t { lkUsb = 0, lkBluetooth = 1, lkWifi = 2, lkNone = 3 };

// Sample buffer limits: appending stops at these counts; room for one more.
inline constexpr size_t kFftSampleLimit = 2199998;
inline constexpr size_t kDynamicSampleLimit = 560565;

class TLinkState {
public:
    TLinkState();
    TLinkState(const TLinkState&) = delete;
    TLinkState& operator=(const TLinkState&) = delete;

    std::array<TSimpleEvent, kLinkEventCount> LinkEvents;  // manual reset, start non-signalled
    TCriticalSection SendLock;

    std::atomic<uint8_t> LinkKind{lkNone};
    std::atomic<uint8_t> ChosenLinkKind{lkUsb};
    std::atomic<bool> LinkConnected{false};
    // The open link fell silent and was closed on its own (not by the
    // operator): set by the loss, cleared by the next connection and by a
    // disconnect. Read through LinkConditionOf (link/link_watch.h).
    std::atomic<bool> LinkLost{false};
    // Tick of the last bytes the receive thread read (set also when a link
    // opens): how long the head has been silent.
    std::atomic<uint64_t> LastReceiveTick{0};
    // Tick at which the receive thread last looked for bytes (the start of
    // its latest read, stored after that read's LastReceiveTick): how far
    // the link's silence is known. Read it before LastReceiveTick.
    std::atomic<uint64_t> LastLookTick{0};
    std::atomic<bool> SimulationMode{false};
    std::atomic<bool> ZnrHead{false};
    std::atomic<bool> GreetingMode{false};
    std::atomic<uint8_t> HeadProgramState{0};  // 0 none, 1 boot loader, 2 head program
    std::atomic<bool> WirelessMeteo{false};
    std::atomic<int32_t> SerialNumber{0};
    std::atomic<uint16_t> StatusWord{0};
    std::atomic<int32_t> ZeroSettleCount{0};
    // How often the counter has been zeroed since the program started (a
    // reading recorded across a change of it is on another zero).
    std::atomic<uint32_t> CounterZeroings{0};
    std::atomic<int32_t> LastAckCommand{0};
    std::atomic<bool> ParsingInProgress{false};
    std::atomic<int32_t> CrcErrorCount{0};
    // A reply's values have been handed to the window thread (the start-up
    // thread's "request answered"); kept apart from the table block flags.
    std::atomic<bool> ReplyHandedOver{false};
    std::atomic<bool> ReadingValid{false};
    std::atomic<bool> BeamPositionAvailable{false};
    std::atomic<bool> XyzHeadAvailable{false};
    std::atomic<int32_t> RotaryPosition{0};
    std::atomic<int32_t> RotaryTurns{0};  // whole turns of the rotary table; zeroing clears them

    // Window thread only.
    std::string WifiHostAddress;
    std::string SavedDeviceName;
    bool TriggerLatched = false;
    uint32_t LastTriggerTick = 0;

    // Guarded by ValuesLock.
    mutable std::mutex ValuesLock;
    TMeasurementSample RawSample;
    TMeasurementSample CurrentSample;
    std::array<int32_t, 6> MeteoRaw{};
    std::array<uint8_t, 4> SensorBattery{};
    std::array<uint8_t, 4> SensorSignal{};
    // Meteo calibration tables read at start-up: 0-3 temperature raw value to
    // resistance, 4 humidity raw value to %, 5 pressure raw value to hPa; and
    // per temperature sensor resistance x 10 to temperature x 100.
    std::array<TMeteoTable, 6> MeteoAdcTables{};
    std::array<TMeteoTable, 4> MeteoResistanceTables{};
    double VacuumWavelength = 632.9912526;  // nm, until the head reports its own
    int32_t BeamOffsetX = 0, BeamOffsetY = 0;
    double BeamScaleX = 1.0, BeamScaleY = 1.0;
    int32_t BeamReadingX = 0, BeamReadingY = 0;
    std::array<double, 3> HeadChannelMean{};
    std::array<double, 3> HeadChannelHalfSpan{};
    std::array<double, 2> HeadTilt{};
    // Table block received, by block number (the block's start byte / 8).
    std::array<bool, 64> ReplyProcessed{};
    std::array<uint8_t, 512> TableBlocks{};

    // High-rate samples: the receive thread appends, the FFT and dynamic
    // measurements read.
    TSampleBuffer FftSamples{kFftSampleLimit};
    TSampleBuffer DynamicSamples{kDynamicSampleLimit};
    std::atomic<int32_t> FftBlockCounter{0};
    std::atomic<int32_t> DynamicBlockCounter{0};

    void ResetFftSampleBuffer();
    void ResetDynamicSampleBuffer();

    // The measurement data for the signal thread, a latest-value slot.
    // StoreRawSample writes the frame's values to RawSample and, with
    // announce, also to the slot with a new serial, in one step; the caller
    // then sets LinkEvents[leMeasurementData]. TakeRawSample hands over the
    // data announced after those the taker took last (taken: its serial):
    // data announced while the signal thread processes the previous ones
    // wait for it, and only newer data announced before it looks replace
    // them. A frame that is not announced (a sample frame between two of the
    // FFT's announced ones) leaves the slot alone: had it overwritten the
    // measurement frame announced just before it, the signal thread would
    // take the sample frame's command under the measurement's serial and
    // hand the point detection the previous reading once more.
    void StoreRawSample(int32_t frameCommand, double value, int32_t signalLevel, bool announce);
    bool TakeRawSample(uint64_t& taken, TMeasurementSample& raw) const;

private:
    uint64_t rawSampleSerial_ = 0;  // ValuesLock
    TMeasurementSample announced_;  // ValuesLock: the data of rawSampleSerial_
};

// The byte path of the link in use as the send and receive threads see it;
// implemented by the connection.
class ILinkPort {
public:
    virtual ~ILinkPort() = default;
    // Raw bytes on the link in use; false when not all were written or no
    // link is open.
    virtual bool WyslijDane(const uint8_t* data, int count) = 0;
    // Waits briefly for input as the link kind does (the TCP link up to
    // 200 ms), then copies at most maxBytes of what the link holds; the
    // number copied, 0 when nothing came.
    virtual int ReadAvailable(uint8_t* buffer, int maxBytes) = 0;
    // Whether WaitForInput returns as input comes; a port that cannot tell
    // is polled instead.
    virtual bool SignalsInput() const { return false; }
    // Where SignalsInput: waits until input is there and pauseMs has passed
    // (the reader's pause between reads, spent in the same wait), timeoutMs
    // has passed or WakeReader is called. Input that a port knows more will
    // join within readGapMs (the least time between the reader's reads) may
    // be held for it, to be read in one read.
    virtual void WaitForInput(int64_t /*timeoutMs*/, int64_t /*pauseMs*/, int64_t /*readGapMs*/) {}
    // Ends a WaitForInput under way (its reader is stopping).
    virtual void WakeReader() {}
};

}  // namespace qmx
