// The send queue and the send thread: every command for the head is queued
// with WyslijRamke and written by one thread, one frame at a time, each
// resent until the head acknowledges it (at most six writes).
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/frames.h"
#include "link/link_state.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/threads.h"

namespace qmx {

inline constexpr int kSendRingSlots = 101;
// Writes of one frame; the acknowledgement wait starts at 100 ms and grows by
// half for the last two tries: 100, 100, 100, 100, 150, 225 ms.
inline constexpr int kSendTries = 6;
inline constexpr int64_t kAckFirstWaitMs = 100;
// Pause after each frame before the next one is taken.
inline constexpr int64_t kSendPauseMs = 3;
// How often WaitUntilSent looks whether the queue is sent.
inline constexpr int64_t kSendDrainPollMs = 2;
// How long a producer off the window thread waits for room in a full queue
// before the frame is dropped: long enough for the send loop to give up one
// unanswered frame (775 ms of waits plus the writes).
inline constexpr int64_t kFullQueueWaitMs = 1000;

// The frame monitor's switches for sent frames.
struct TSentTraceFlags {
    bool Monitor = false;  // the monitor runs
    bool Sent = false;  // "sent" filter
    bool Adc = false;  // group 0xAD
    bool Sys = false;  // group 0xB0
    bool Dsp = false;  // group 0xD5
};

// Whether a queued frame of this group is traced; groups other than the
// three named ones pass whenever the monitor and the "sent" filter are on.
bool SentFrameTracePasses(const TSentTraceFlags& flags, uint8_t group);
// "<tick> AA,B0,52,00,00,00,00,B7,"
std::string FormatSentFrameTrace(uint64_t tick, const TRamkaKomendy& frame);
// Whether an acknowledgement naming lastAckCommand ends the wait for frame:
// the same command; and for a frame of command 0x82 holding 97 or 99 in one
// of its parameter bytes, also 97 or 99.
bool AcknowledgesFrame(const TRamkaKomendy& frame, int32_t lastAckCommand);

// Whether the head acknowledges the command: the service-mode commands
// (0xB0 80, 81, 82) are answered by a line of text instead, so having been
// written is all a sender learns of them.
bool ExpectsAcknowledgement(uint8_t group, uint8_t command);

// What became of commands the operator gave.
enum class TSendOutcome : uint8_t {
    Acknowledged,  // every frame was acknowledged by the head
    NotSent,  // no link (or a full queue): not every frame left
    NotAcknowledged,  // written, but the head did not acknowledge every one
};

// The operator's text for an outcome.
const char* SendOutcomeKey(TSendOutcome outcome);

struct TCommandSpec {
    int Group = 0;
    int Command = 0;
    int P1 = 0;
    int P2 = 0;
};

class TSendLink;

// The frames of one SendConfirmed call: each queued frame holds it, and the
// last to let go (sent, given up, or dropped with the queue by a stop) posts
// the outcome to the window thread.
class TSendBatch {
public:
    TSendBatch(IDispatcher& dispatcher, size_t frames, std::function<void(TSendOutcome)> done)
        : dispatcher_(dispatcher), frames_(frames), done_(std::move(done)) {}
    ~TSendBatch();
    TSendBatch(const TSendBatch&) = delete;
    TSendBatch& operator=(const TSendBatch&) = delete;
    // One frame is through: acknowledged, or written where no
    // acknowledgement comes.
    void Confirmed() { confirmed_.fetch_add(1); }
    void NotSent() { notSent_ = true; }

private:
    IDispatcher& dispatcher_;
    size_t frames_;
    std::function<void(TSendOutcome)> done_;
    std::atomic<size_t> confirmed_{0};
    std::atomic<bool> notSent_{false};
};

class TWysylanieRamkaThread : public TThread {
public:
    enum class TEnqueueResult { Queued, Dropped, Stopped };

    explicit TWysylanieRamkaThread(TSendLink& link);
    ~TWysylanieRamkaThread() override;

    // Any thread. Queues a frame; with the queue full a producer off the
    // window thread waits up to kFullQueueWaitMs for room, the window thread
    // not at all; then the frame is dropped and counted. A queued frame is
    // never overwritten.
    // batch, when given, is told of the frame's acknowledgement.
    TEnqueueResult Enqueue(int group, int command, int p1, int p2, std::shared_ptr<TSendBatch> batch = nullptr);
    // Ends every wait of the thread and of producers waiting for room; call
    // after Terminate().
    void WakeForStop();
    // Frames queued and not yet taken.
    int32_t QueuedFrames() const;

protected:
    void Execute() override;

private:
    bool TakeNext(TRamkaKomendy& frame, std::shared_ptr<TSendBatch>& batch);
    enum class TFrameResult { NotWritten, Written, Acknowledged };
    // Written: the last try was written and not acknowledged.
    TFrameResult SendFrame(const TRamkaKomendy& frame);

    TSendLink& link_;
    // Guarded by TLinkState::SendLock. Count tells a full ring from an empty
    // one; the read side also takes the lock, briefly, to take a frame.
    std::array<TRamkaKomendy, kSendRingSlots> SendRing{};
    std::array<std::shared_ptr<TSendBatch>, kSendRingSlots> batches_{};
    int32_t WriteIndex = 0;
    int32_t ReadIndex = 0;
    int32_t Count = 0;
    TSimpleEvent workEvent_;  // set when a frame is queued
    TSimpleEvent roomEvent_;  // set when a frame leaves the ring
    TSimpleEvent stopEvent_;  // ends the pause between frames
};

// Owns the send thread (one at most) and is the way the rest of the program
// queues commands.
class TSendLink {
public:
    TSendLink(TLinkState& state, ILinkPort& port, IClock& clock, IDispatcher& dispatcher);
    ~TSendLink();
    TSendLink(const TSendLink&) = delete;
    TSendLink& operator=(const TSendLink&) = delete;

    // Starts the thread unless it runs; the queue starts empty. False on
    // failure.
    bool StartSendThread();
    // Terminates the thread, wakes its waits and joins it: on return the
    // thread has ended and nothing more is written. The frame in flight and
    // the queued frames are abandoned. False when the thread could not be
    // joined (called on the send thread itself).
    bool StopSendThread();
    bool SendThreadRunning() const;
    // Waits until every queued frame has been written and its
    // acknowledgement wait has ended, at most limitMs (looking every
    // kSendDrainPollMs): true when nothing is left, also without a thread.
    // Not for the send thread itself.
    bool WaitUntilSent(int64_t limitMs);

    // Queues one frame; true means queued, not sent. False when there is no
    // send thread, when the queue stayed full, or on an exception.
    bool WyslijRamke(int group, int command, int p1, int p2);
    // Queues the frames in order and posts done to the window thread with
    // their outcome: once every one was acknowledged, at once when one could
    // not be queued (the rest are not), or once the last was written or
    // dropped by a stop while one went unacknowledged. Nothing is given up
    // in silence: the operator's commands say what became of them.
    void SendConfirmed(const std::vector<TCommandSpec>& frames, std::function<void(TSendOutcome)> done);

    // Any thread.
    void SetTraceFlags(const TSentTraceFlags& flags);
    TSentTraceFlags TraceFlags() const;
    // Frames dropped because the queue was full.
    uint64_t DroppedFrameCount() const { return dropped_.load(); }

    // Holds the send thread between frames, so raw bytes can go on the wire
    // without a frame in between: on return no frame is being written and
    // none will be until Resume(). A frame in flight is finished first (with
    // its acknowledgement wait); frames queued meanwhile wait in the queue.
    // Not for the send thread itself.
    void Pause();
    void Resume();
    bool Paused() const;

    // Set before the link is used. Both run on the producer's thread, outside
    // SendLock, so they may block or hand over to the window thread.
    // A queued frame that passes the monitor's filters: "<tick> AA,..,B7,".
    std::function<void(const std::string&)> OnSentFrameTrace;
    // A dropped frame, always: "<tick> AA,..,B7, dropped: send queue full (<count>)".
    std::function<void(const std::string&)> OnDroppedFrameTrace;

private:
    friend class TWysylanieRamkaThread;

    TLinkState& state_;
    ILinkPort& port_;
    IClock& clock_;
    IDispatcher& dispatcher_;
    std::mutex lifecycle_;  // serialises start and stop
    std::shared_ptr<TWysylanieRamkaThread> thread_;  // guarded by state_.SendLock
    std::atomic<uint8_t> traceFlags_{0};
    std::atomic<uint64_t> dropped_{0};

    // The send thread takes the wire for one frame; false when it is stopped.
    bool EnterWire(const TThread& thread);
    void LeaveWire();
    mutable std::mutex pauseMutex_;
    std::condition_variable pauseCv_;
    bool paused_ = false;  // guarded by pauseMutex_
    bool writing_ = false;  // guarded by pauseMutex_
};

}  // namespace qmx
