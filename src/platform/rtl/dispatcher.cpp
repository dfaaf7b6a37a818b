/*
 * Worker threads put work, messages and synchronized calls into one queue, and the thread that
 * runs a loop takes them out one at a time through Step. ProcessPending, RunUntil and LocalWait
 * each claim the window-thread role first, then differ in when they stop and what they do with
 * messages. An idle loop sleeps in WaitForWork on an event that each push sets.
 */
#include "platform/rtl/dispatcher.h"

#include <algorithm>

namespace qmx {

TTestDispatcher::TTestDispatcher(IClock* clock)
    : clock_(clock ? clock : &steadyClock_), windowThread_(std::this_thread::get_id()) {}

TTestDispatcher::~TTestDispatcher() = default;

bool TTestDispatcher::Synchronize(const TCancelToken& cancel, std::function<void()> fn) {
    // Tested before the thread check, so a cancelled token stops the call on the window thread
    // too.
    if (cancel.Cancelled()) return false;
    // Queueing here would block forever: this thread would wait for an item that only it can run.
    if (IsWindowThread()) {
        fn();
        return true;
    }
    return queue_.SynchronizeFromWorker(cancel, std::move(fn));
}

void TTestDispatcher::Post(std::function<void()> fn) { queue_.Post(std::move(fn)); }

void TTestDispatcher::PostMessage(int msg) { queue_.PostMessage(msg); }

bool TTestDispatcher::IsWindowThread() const { return windowThread_.load() == std::this_thread::get_id(); }

void TTestDispatcher::BecomeWindowThread() { windowThread_.store(std::this_thread::get_id()); }

TTestDispatcher::TStep TTestDispatcher::Step(int& msg) {
    using Item = TDispatchQueue::Item;
    std::shared_ptr<Item> item = queue_.Pop();
    if (!item) return TStep::Empty;
    switch (item->kind) {
        case Item::Kind::Message: msg = item->msg; return TStep::Message;
        case Item::Kind::Work:
            // The item has already left the queue, so work that throws is not run again by the
            // next loop.
            item->fn();  // an exception reaches whoever runs the loop
            return TStep::Ran;
        case Item::Kind::Sync: queue_.CompleteSync(*item); return TStep::Ran;
    }
    return TStep::Empty;
}

uint64_t TTestDispatcher::Tick() const { return clock_->TickCount(); }

void TTestDispatcher::WaitForWork(int64_t ms) {
    {
        // Reset only while the queue is seen empty: a Push after this point
        // sets the event again.
        std::lock_guard<std::mutex> lock(queue_.Mutex());
        if (!queue_.EmptyLocked()) return;
        workArrived_.ResetEvent();
    }
    // Waits with the queue's mutex released, since a push needs it to add the item and set the
    // event.
    clock_->WaitForEvent(workArrived_, ms);
}

void TTestDispatcher::HandleMainLoopMessage(int msg) {
    if (msg == kQuitMessage) {
        quitReceived_.store(true);
        return;
    }
    // Called from a copy outside the lock, so a handler may itself call SetMessageHandler without
    // deadlocking.
    std::function<void(int)> handler;
    {
        std::lock_guard<std::mutex> lock(handlerMutex_);
        handler = messageHandler_;
    }
    if (handler) handler(msg);
}

size_t TTestDispatcher::ProcessPending() {
    BecomeWindowThread();
    size_t count = 0;
    for (;;) {
        int msg = 0;
        TStep step = Step(msg);
        if (step == TStep::Empty) return count;
        ++count;
        if (step == TStep::Message) HandleMainLoopMessage(msg);
    }
}

bool TTestDispatcher::RunUntil(const std::function<bool()>& done, int64_t timeoutMs) {
    BecomeWindowThread();
    const uint64_t start = Tick();
    for (;;) {
        if (done()) return true;
        int msg = 0;
        TStep step = Step(msg);
        if (step == TStep::Message) HandleMainLoopMessage(msg);
        // The time-out is looked at only once the queue is empty, so a steady flow of work can
        // outlast it.
        if (step != TStep::Empty) continue;
        // On real time done() is also looked at every millisecond, so a
        // worker may end the loop with a plain flag.
        const bool realTime = clock_ == &steadyClock_;
        if (timeoutMs < 0) {
            WaitForWork(realTime ? 1 : kInfinite);
            continue;
        }
        // With timeoutMs 50, a start at 1000 and a tick of 1030, 20 ms are left: an injected clock
        // waits all 20, the steady clock 1 before done() is asked again.
        int64_t left = timeoutMs - static_cast<int64_t>(Tick() - start);
        if (left <= 0) return done();
        WaitForWork(realTime ? std::min<int64_t>(left, 1) : left);
    }
}

int TTestDispatcher::LocalWait(const std::set<int>& messages, int64_t timeoutMs) {
    BecomeWindowThread();
    const uint64_t start = Tick();
    auto left = [&] { return timeoutMs - static_cast<int64_t>(Tick() - start); };
    for (;;) {
        int msg = 0;
        TStep step = Step(msg);
        if (step == TStep::Message) {
            // Tested before the awaited set, so a quit is posted again even when the caller lists
            // it.
            if (msg == kQuitMessage) {
                // The application is closing: end the wait, and leave the quit
                // for the main loop.
                PostMessage(kQuitMessage);
                return kQuitMessage;
            }
            if (messages.count(msg)) return msg;
            HandleMainLoopMessage(msg);
        }
        if (step != TStep::Empty) {
            // Unlike RunUntil, the deadline is checked after each item, so timeoutMs 0 handles at
            // most one and leaves the rest queued.
            if (timeoutMs >= 0 && left() <= 0) return 0;
            continue;
        }
        if (timeoutMs < 0) {
            // No polling is needed on real time, because only a queued message can end this wait.
            WaitForWork(kInfinite);
            continue;
        }
        int64_t remaining = left();
        if (remaining <= 0) return 0;
        WaitForWork(remaining);
    }
}

size_t TTestDispatcher::PendingCount() const { return queue_.Size(); }

void TTestDispatcher::SetMessageHandler(std::function<void(int)> handler) {
    std::lock_guard<std::mutex> lock(handlerMutex_);
    messageHandler_ = std::move(handler);
}

bool TTestDispatcher::QuitReceived() const { return quitReceived_.load(); }

}  // namespace qmx
