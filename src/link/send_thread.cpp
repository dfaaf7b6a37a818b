/*
 * Sends command frames one at a time from a ring queue, with retries, and reports what became of
 * them. TSendLink hands each command to Enqueue, which stores it under SendLock; Execute takes the
 * wire, takes the oldest frame, lets SendFrame write it until it is acknowledged or out of tries,
 * then gives the wire back. SendLock guards the ring and thread_, pauseMutex_ guards paused_ and
 * writing_. A stop must call Terminate() before WakeForStop(), because the woken waits look at
 * Terminated(). The frames of one SendConfirmed call share a TSendBatch, whose destructor posts
 * the outcome.
 */
#include "link/send_thread.h"

namespace qmx {

namespace {

int32_t NextSlot(int32_t index) { return index < kSendRingSlots - 1 ? index + 1 : 0; }

// Each switch has its own bit, so all five fit in one atomic byte and change together: Monitor,
// Sent and Sys give 1 + 2 + 8 = 11.
enum : uint8_t { tfMonitor = 1, tfSent = 2, tfAdc = 4, tfSys = 8, tfDsp = 16 };

}  // namespace

bool SentFrameTracePasses(const TSentTraceFlags& flags, uint8_t group) {
    if (!flags.Monitor || !flags.Sent) return false;
    switch (group) {
        case kGroupService: return flags.Adc;
        case kGroupMain: return flags.Sys;
        case kGroupTables: return flags.Dsp;
        default: return true;
    }
}

std::string FormatSentFrameTrace(uint64_t tick, const TRamkaKomendy& frame) {
    std::string line = std::to_string(tick);
    line += ' ';
    AppendFrameHex(line, frame.Data(), kCommandFrameSize);
    return line;
}

bool AcknowledgesFrame(const TRamkaKomendy& frame, int32_t lastAckCommand) {
    if (lastAckCommand == frame.Command()) return true;
    if (frame.Command() != cmd::kTableAckCommand) return false;
    if (lastAckCommand != cmd::kReadTableA && lastAckCommand != cmd::kReadTableB) return false;
    // Either table command is accepted whichever one the frame holds: a frame with only
    // kReadTableA in Bytes[3] also ends its wait on kReadTableB.
    for (size_t i = 3; i <= 6; ++i)
        if (frame.Bytes[i] == cmd::kReadTableA || frame.Bytes[i] == cmd::kReadTableB) return true;
    return false;
}

bool ExpectsAcknowledgement(uint8_t group, uint8_t command) {
    return !(group == kGroupMain && (command == cmd::kServiceBegin || command == cmd::kServiceEnd || command == 82));
}

const char* SendOutcomeKey(TSendOutcome outcome) {
    switch (outcome) {
        case TSendOutcome::Acknowledged: return "WiMeteoPotwierdzenie";
        case TSendOutcome::NotSent: return "ErrKomendaNieWyslana";
        default: return "ErrKomendaBezPotwierdzenia";
    }
}

// ---- TSendBatch ----------------------------------------------------------------------

TSendBatch::~TSendBatch() {
    if (!done_) return;
    // NotSent wins over the count, so a batch that could not be queued whole is not reported as
    // acknowledged. Of 3 frames, 2 confirmed give NotAcknowledged and 3 give Acknowledged; a batch
    // without frames has 0 of 0 and ends as Acknowledged.
    const TSendOutcome outcome = notSent_             ? TSendOutcome::NotSent
        : confirmed_.load() == frames_ ? TSendOutcome::Acknowledged
                                          : TSendOutcome::NotAcknowledged;
    try {
        dispatcher_.Post([done = std::move(done_), outcome] { done(outcome); });
    } catch (...) {
        // Nothing left to tell it to.
    }
}

// ---- TWysylanieRamkaThread ----------------------------------------------------------

TWysylanieRamkaThread::TWysylanieRamkaThread(TSendLink& link) : link_(link) {}

TWysylanieRamkaThread::~TWysylanieRamkaThread() {
    if (Started() && !Finished()) {
        Terminate();
        WakeForStop();
    }
    TerminateAndWait();
}

void TWysylanieRamkaThread::WakeForStop() {
    stopEvent_.SetEvent();
    workEvent_.SetEvent();
    roomEvent_.SetEvent();
    // Ends a pending acknowledgement wait; the loop then sees Terminated().
    link_.state_.LinkEvents[leAcknowledge].SetEvent();
    // Ends a wait for Resume().
    { std::lock_guard<std::mutex> lock(link_.pauseMutex_); }
    // The lock taken and dropped just above waits out a thread that has tested the condition but
    // not yet gone to sleep; without it this notification could fall into that gap and be lost.
    link_.pauseCv_.notify_all();
}

TWysylanieRamkaThread::TEnqueueResult TWysylanieRamkaThread::Enqueue(int group, int command, int p1, int p2,
                                                                     std::shared_ptr<TSendBatch> batch) {
    const TRamkaKomendy frame = MakeCommandFrame(group, command, p1, p2);
    // The window thread must never stall, and the send thread cannot make
    // room while it waits for room itself.
    const bool mayWait = !link_.dispatcher_.IsWindowThread() && !IsCurrentThread();
    const uint64_t start = link_.clock_.TickCount();
    for (;;) {
        bool queued = false;
        uint64_t tick = 0;
        uint64_t droppedNo = 0;
        int64_t remaining = 0;
        {
            TCriticalSectionGuard guard(link_.state_.SendLock);
            if (Terminated()) return TEnqueueResult::Stopped;
            tick = link_.clock_.TickCount();
            if (Count < kSendRingSlots) {
                SendRing[WriteIndex] = frame;
                batches_[WriteIndex] = std::move(batch);
                WriteIndex = NextSlot(WriteIndex);
                ++Count;
                // Set under the lock, just as TakeNext resets it under the lock, so the signal for
                // a frame added right after the ring was found empty is not wiped.
                workEvent_.SetEvent();
                queued = true;
            } else {
                const auto waited = static_cast<int64_t>(tick - start);
                // A producer that wakes after 400 ms and finds the ring full again has 600 of the
                // 1000 ms left; at zero or below, or when it may not wait, the frame is dropped.
                remaining = mayWait ? kFullQueueWaitMs - waited : 0;
                if (remaining <= 0) droppedNo = ++link_.dropped_;
                else roomEvent_.ResetEvent();
            }
        }
        // Traces run outside the lock: a trace that hands over to the window
        // thread must not hold up the window thread's own frames.
        if (queued) {
            if (link_.OnSentFrameTrace && SentFrameTracePasses(link_.TraceFlags(), frame.Group())) {
                try {
                    link_.OnSentFrameTrace(FormatSentFrameTrace(tick, frame));
                } catch (...) {
                    // The frame is queued; a failing log does not undo that.
                }
            }
            return TEnqueueResult::Queued;
        }
        if (droppedNo != 0) {
            if (link_.OnDroppedFrameTrace) {
                std::string line = FormatSentFrameTrace(tick, frame);
                line += " dropped: send queue full (" + std::to_string(droppedNo) + ")";
                try {
                    link_.OnDroppedFrameTrace(line);
                } catch (...) {}
            }
            return TEnqueueResult::Dropped;
        }
        // The event was reset under SendLock while the ring was full, so a slot freed between the
        // unlock and this wait still signals it. Waking promises no slot, as another producer may
        // take it first; hence the loop.
        link_.clock_.WaitForEvent(roomEvent_, remaining);
    }
}

int32_t TWysylanieRamkaThread::QueuedFrames() const {
    TCriticalSectionGuard guard(link_.state_.SendLock);
    return Count;
}

bool TWysylanieRamkaThread::TakeNext(TRamkaKomendy& frame, std::shared_ptr<TSendBatch>& batch) {
    TCriticalSectionGuard guard(link_.state_.SendLock);
    if (Count == 0) {
        workEvent_.ResetEvent();
        return false;
    }
    frame = SendRing[ReadIndex];
    // Moving empties the slot; a reference left in the ring would hold back the batch's outcome
    // until the slot was used again.
    batch = std::move(batches_[ReadIndex]);
    ReadIndex = NextSlot(ReadIndex);
    --Count;
    roomEvent_.SetEvent();
    return true;
}

void TWysylanieRamkaThread::Execute() {
    TRamkaKomendy frame;
    while (!Terminated()) {
        if (!link_.EnterWire(*this)) break;
        std::shared_ptr<TSendBatch> batch;
        if (!TakeNext(frame, batch)) {
            // Given back before sleeping, or Pause() would wait on an idle thread until the next
            // frame came.
            link_.LeaveWire();
            // Idle: sleep until a frame is queued (or the stop), instead of
            // looking every 3 ms.
            if (Terminated()) break;
            // The stop flag was tested after TakeNext reset the event. A stop that came before the
            // reset is caught by that test, and a later one sets the event again, so this endless
            // wait does not miss it.
            link_.clock_.WaitForEvent(workEvent_, kInfinite);
            continue;
        }
        const TFrameResult result = SendFrame(frame);
        if (batch && (result == TFrameResult::Acknowledged ||
                      (result == TFrameResult::Written && !ExpectsAcknowledgement(frame.Group(), frame.Command()))))
            batch->Confirmed();
        // The batch's outcome goes once its last frame is through.
        batch.reset();
        link_.LeaveWire();
        link_.clock_.WaitForEvent(stopEvent_, kSendPauseMs);
    }
}

// Each try clears the event, writes the frame and waits for an answer; a failed write goes
// straight to the next try without waiting. The result of giving up reflects the last try alone,
// so a frame written five times and refused on the sixth is NotWritten.
TWysylanieRamkaThread::TFrameResult TWysylanieRamkaThread::SendFrame(const TRamkaKomendy& frame) {
    TSimpleEvent& ack = link_.state_.LinkEvents[leAcknowledge];
    int64_t wait = kAckFirstWaitMs;
    for (int tries = kSendTries;;) {
        // Clears a signal left from an earlier frame or try, which would otherwise end this wait
        // before the head had answered.
        ack.ResetEvent();
        // After the reset: a stop that set the event before it is seen here.
        if (Terminated()) return TFrameResult::NotWritten;
        bool written = false;
        try {
            written = link_.port_.WyslijDane(frame.Data(), static_cast<int>(kCommandFrameSize));
        } catch (...) {
            written = false;
        }
        if (written && link_.clock_.WaitForEvent(ack, wait) == TWaitResult::wrSignaled) {
            if (Terminated()) return TFrameResult::NotWritten;
            if (AcknowledgesFrame(frame, link_.state_.LastAckCommand.load())) return TFrameResult::Acknowledged;
            // Another command's acknowledgement: the try is used up.
            ack.ResetEvent();
        }
        // Given up: a batch's outcome says so; a keep-alive's silence is the
        // link watch's business.
        if (--tries == 0) return written ? TFrameResult::Written : TFrameResult::NotWritten;
        // tries is already lowered here: with 5, 4 or 3 left the wait stays 100 ms, with 2 left it
        // becomes 100 + 50 = 150, with 1 left 150 + 75 = 225.
        if (tries < 3) wait += wait / 2;
    }
}

// ---- TSendLink ------------------------------------------------------------------------

TSendLink::TSendLink(TLinkState& state, ILinkPort& port, IClock& clock, IDispatcher& dispatcher)
    : state_(state), port_(port), clock_(clock), dispatcher_(dispatcher) {}

TSendLink::~TSendLink() { StopSendThread(); }

bool TSendLink::StartSendThread() {
    std::lock_guard<std::mutex> lifecycle(lifecycle_);
    try {
        std::shared_ptr<TWysylanieRamkaThread> old;
        {
            TCriticalSectionGuard guard(state_.SendLock);
            if (thread_ && !thread_->Finished()) return true;
            old = std::move(thread_);
        }
        // A thread that ended on its own is joined before a new one starts.
        if (old) old->WaitFor();
        auto thread = std::make_shared<TWysylanieRamkaThread>(*this);
        thread->Start();
        // Published only once it has started: if Start() throws, thread_ stays empty and a later
        // call can try again.
        TCriticalSectionGuard guard(state_.SendLock);
        thread_ = std::move(thread);
        return true;
    } catch (...) {
        return false;
    }
}

bool TSendLink::StopSendThread() {
    std::lock_guard<std::mutex> lifecycle(lifecycle_);
    std::shared_ptr<TWysylanieRamkaThread> thread;
    {
        TCriticalSectionGuard guard(state_.SendLock);
        // The copy keeps the thread alive after SendLock is released. Joining under the lock could
        // block the send thread in TakeNext, and neither side would go on.
        thread = thread_;
    }
    if (!thread) return true;
    try {
        thread->Terminate();
        thread->WakeForStop();
        thread->WaitFor();
    } catch (...) {
        return false;
    }
    TCriticalSectionGuard guard(state_.SendLock);
    // The local copy still holds the thread and is declared before the guard, so if it is the last
    // reference, the destructor, which lets go of queued batches, runs after SendLock is released.
    if (thread_ == thread) thread_.reset();
    return true;
}

bool TSendLink::SendThreadRunning() const {
    TCriticalSectionGuard guard(state_.SendLock);
    return thread_ && !thread_->Finished();
}

bool TSendLink::WaitUntilSent(int64_t limitMs) {
    const uint64_t start = clock_.TickCount();
    for (;;) {
        std::shared_ptr<TWysylanieRamkaThread> thread;
        {
            TCriticalSectionGuard guard(state_.SendLock);
            thread = thread_;
        }
        if (!thread || thread->Finished()) return true;
        // The thread takes the wire before it takes a frame and leaves it
        // after the frame's acknowledgement wait: an empty queue and a free
        // wire, read in this order, mean the last frame is through.
        bool idle = thread->QueuedFrames() == 0;
        if (idle) {
            std::lock_guard<std::mutex> lock(pauseMutex_);
            idle = !writing_;
        }
        if (idle) return true;
        // Tested after the look, so a limit of 0 still looks once. Frames held back by Pause()
        // keep the queue from emptying and use up the whole limit.
        if (static_cast<int64_t>(clock_.TickCount() - start) >= limitMs) return false;
        clock_.Sleep(kSendDrainPollMs);
    }
}

bool TSendLink::WyslijRamke(int group, int command, int p1, int p2) {
    try {
        std::shared_ptr<TWysylanieRamkaThread> thread;
        {
            TCriticalSectionGuard guard(state_.SendLock);
            thread = thread_;
        }
        if (!thread || thread->Finished()) return false;
        return thread->Enqueue(group, command, p1, p2) == TWysylanieRamkaThread::TEnqueueResult::Queued;
    } catch (...) {
        return false;
    }
}

void TSendLink::SendConfirmed(const std::vector<TCommandSpec>& frames, std::function<void(TSendOutcome)> done) {
    // This function keeps its own reference to the batch, so the outcome is not posted while
    // frames are still being added, even if the first ones are already acknowledged.
    auto batch = std::make_shared<TSendBatch>(dispatcher_, frames.size(), std::move(done));
    std::shared_ptr<TWysylanieRamkaThread> thread;
    {
        TCriticalSectionGuard guard(state_.SendLock);
        thread = thread_;
    }
    if (!thread || thread->Finished()) {
        batch->NotSent();
        return;
    }
    for (const TCommandSpec& f : frames) {
        TWysylanieRamkaThread::TEnqueueResult r = TWysylanieRamkaThread::TEnqueueResult::Stopped;
        try {
            r = thread->Enqueue(f.Group, f.Command, f.P1, f.P2, batch);
        } catch (...) {
        }
        if (r != TWysylanieRamkaThread::TEnqueueResult::Queued) {
            // Only marks the batch: frames queued earlier stay in the queue, and the outcome is
            // posted once they have let go of it.
            batch->NotSent();
            return;
        }
    }
}

void TSendLink::Pause() {
    std::unique_lock<std::mutex> lock(pauseMutex_);
    // A flag, not a count: one Resume() ends the hold however many times Pause() was called.
    paused_ = true;
    pauseCv_.wait(lock, [this] { return !writing_; });
}

void TSendLink::Resume() {
    {
        std::lock_guard<std::mutex> lock(pauseMutex_);
        paused_ = false;
    }
    pauseCv_.notify_all();
}

bool TSendLink::Paused() const {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    return paused_;
}

bool TSendLink::EnterWire(const TThread& thread) {
    std::unique_lock<std::mutex> lock(pauseMutex_);
    pauseCv_.wait(lock, [&] { return !paused_ || thread.Terminated(); });
    if (thread.Terminated()) return false;
    writing_ = true;
    return true;
}

void TSendLink::LeaveWire() {
    {
        std::lock_guard<std::mutex> lock(pauseMutex_);
        writing_ = false;
    }
    pauseCv_.notify_all();
}

void TSendLink::SetTraceFlags(const TSentTraceFlags& flags) {
    uint8_t bits = 0;
    if (flags.Monitor) bits |= tfMonitor;
    if (flags.Sent) bits |= tfSent;
    if (flags.Adc) bits |= tfAdc;
    if (flags.Sys) bits |= tfSys;
    if (flags.Dsp) bits |= tfDsp;
    traceFlags_.store(bits);
}

TSentTraceFlags TSendLink::TraceFlags() const {
    const uint8_t bits = traceFlags_.load();
    TSentTraceFlags flags;
    flags.Monitor = (bits & tfMonitor) != 0;
    flags.Sent = (bits & tfSent) != 0;
    flags.Adc = (bits & tfAdc) != 0;
    flags.Sys = (bits & tfSys) != 0;
    flags.Dsp = (bits & tfDsp) != 0;
    return flags;
}

}  // namespace qmx
