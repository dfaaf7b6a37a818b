// A head emulator for link tests: the simulator's replies and data streams
// served on a pseudo-terminal and over TCP, with the WiFi discovery answered
// on UDP, and faults injected into the byte stream on request.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/head_simulator.h"
#include "loader_emulator.h"
#include "link/link_state.h"
#include "platform/rtl/threads.h"

namespace qmx::test {

struct TEmulatorFaults {
    bool SplitFrames = false;  // each frame in two writes, cut at offsets 1, 2, ... in turn
    int CrcErrorEvery = 0;  // every n-th 16-byte frame has a damaged data byte
    bool GarbageBetweenFrames = false;  // a few bytes that start no frame before each frame
    int LoseAckEvery = 0;  // every n-th acknowledgement is not sent
    int LateAckEvery = 0;  // every n-th acknowledgement comes LateAckMs later
    int LateAckMs = 150;
    int DuplicateAckEvery = 0;  // every n-th acknowledgement is sent twice
    int ForeignAckEvery = 0;  // every n-th acknowledgement is preceded by one naming another command
    int DropLinkAfterDataFrames = 0;  // the link is closed after this many data frames
    uint32_t Seed = 1;
};

struct TEmulatorStats {
    uint64_t MeasurementFramesSent = 0;  // measurement frames written undamaged
    uint64_t DataFramesSent = 0;
    uint64_t FramesDamaged = 0;  // damaged frames written
    uint64_t AcksLost = 0, AcksLate = 0, AcksDuplicated = 0, AcksForeign = 0;
    uint64_t CommandBytesReceived = 0;
    uint64_t LinkDrops = 0;
    uint64_t DiscoveryAnswers = 0;
};

class THeadEmulator {
public:
    // machineClock: the time of the simulated head's streams and motion
    // (a compressed one lets a soak run hours of frames); the link's own
    // timing stays real.
    explicit THeadEmulator(const TEmulatorFaults& faults = {}, IClock* machineClock = nullptr);
    ~THeadEmulator();
    THeadEmulator(const THeadEmulator&) = delete;
    THeadEmulator& operator=(const THeadEmulator&) = delete;

    // A new pseudo-terminal; its device path is what the program opens.
    bool OpenPty();
    std::string PtyPath() const;
    // Serves the link on a descriptor the test made instead (one end of a
    // socket pair standing for a Bluetooth link) and takes it over; the
    // peer closing it ends the link.
    bool ServeDescriptor(int fd);
    // TCP data port (one client at a time; a new client after a drop).
    bool ListenTcp(const std::string& ip, uint16_t port);
    // Answers "QMX50-3D" with "WLAN-QMX50-3D" from ip:port (address reuse on).
    bool StartUdpResponder(const std::string& ip, uint16_t port);
    // A FIFO read line by line: "reset", "drop", "quit".
    bool OpenControlFifo(const std::string& path);

    bool Start();
    void Stop();
    // Bytes a second the line carries on the head's clock (0, the start's:
    // as fast as the descriptor takes them, a frame waiting for a late
    // reader rather than lost); frames beyond it wait in the head, which
    // drops what it cannot queue, as a head on a serial line does.
    void SetLineSpeed(int bytesPerSecond);
    // Faults from now on.
    void SetFaults(const TEmulatorFaults& faults);
    bool QuitRequested() const { return quit_.load(); }

    // The head was reset: its greeting follows (a pty has no DTR, so the
    // control channel or the test triggers it).
    void Reset();
    // Closes the link from the head's side.
    void DropLink();
    // The head's trigger button pressed once: the trigger bit (0x0200) of
    // the status word is set in the measurement frames of the next `ms`
    // milliseconds (an operator's press), then released. Also the control
    // line "trigger".
    void PressTrigger(int ms = kTriggerPressMs);
    static constexpr int kTriggerPressMs = 200;
    bool TcpClientConnected() const { return tcpClient_.load() >= 0; }

    THeadSimulator& Simulator() { return *sim_; }

    // ---- the boot loader of a second-line head ----
    // From now on the entry frame (AA D1 60 / 70 ...) switches the head to
    // its loader; after "DONE" the head runs its program again (greeting,
    // streams) and a later entry frame starts a new loading.
    void ArmLoader(const TLoaderScript& script = {});
    // The head switched on afresh in its loader: 'L' every 20 ms until 'F'.
    void PowerOnLoader(int kind, const TLoaderScript& script = {});
    // A copy of the loader as it is now (Off when never armed).
    TLoaderCore Loader() const;
    TEmulatorStats Stats() const;
    // Every byte the link wrote to the head, in order, since the start or
    // the last ClearCommandLog.
    std::vector<uint8_t> CommandLog() const;
    void ClearCommandLog();

private:
    struct TChunk {
        std::vector<uint8_t> Bytes;
        uint64_t Due = 0;
        bool Measurement = false;  // counts as sent once written
        bool Data = false;
        bool Damaged = false;  // counts as damaged once written
    };
    class TIoThread;
    class TCommandThread;

    void IoLoop(TThread& self);
    void CommandLoop(TThread& self);
    void TakeSimulatorOutput(uint64_t now);
    void AddFrame(const std::vector<uint8_t>& frame, uint64_t now);
    void FlushDue(uint64_t now);
    bool WriteAll(int fd, const uint8_t* p, size_t n);
    void CloseLinkFds();
    void StopStreams();
    void HandleControlLine(const std::string& line);
    int NextRandom(int range);

    TEmulatorFaults faults_;
    TLinkState state_;
    TSteadyClock clock_;
    IClock* machineClock_ = &clock_;
    int lineBytesPerSecond_ = 0;
    uint64_t lineTick_ = 0;
    double lineBudget_ = 0;
    std::unique_ptr<THeadSimulator> sim_;

    mutable std::mutex mutex_;  // fds, queues and stats
    int ptyMaster_ = -1;
    std::string ptyPath_;
    bool servesDescriptor_ = false;  // ptyMaster_ is a given socket
    int tcpListen_ = -1;
    std::atomic<int> tcpClient_{-1};
    int udp_ = -1;
    int controlFd_ = -1, controlKeep_ = -1;
    std::string controlLine_;

    std::vector<uint8_t> raw_;  // simulator output not yet framed
    std::deque<TChunk> outbox_;  // in order
    std::vector<TChunk> late_;  // held back acknowledgements
    std::deque<uint8_t> commandBytes_;  // from the link, for the simulator
    std::vector<uint8_t> commandLog_;  // everything the link wrote
    TSimpleEvent commandEvent_{false};
    TEmulatorStats stats_;
    uint64_t triggerUntil_ = 0;  // measurement frames carry the trigger bit until then
    uint64_t frame16Count_ = 0, ackCount_ = 0, dataCount_ = 0, splitOffset_ = 0;
    uint32_t rng_;
    std::atomic<bool> dropRequested_{false}, resetRequested_{false}, quit_{false};

    std::unique_ptr<TThread> io_, command_;
    // The loader (armed or on); guarded by mutex_.
    std::unique_ptr<TLoaderCore> loader_;
    uint64_t lastAnnounce_ = 0;
    // Feeds link bytes to an armed loader; true when they were the loader's
    // (the simulator does not see them).
    bool FeedLoader(const std::vector<uint8_t>& bytes);
};

}  // namespace qmx::test
