/*
 * Keeps closures, synchronous calls and integer messages in one first-in, first-out queue and runs
 * them on the thread that currently counts as the window thread. Post, PostMessage and Synchronize
 * push items from other threads or from inside an item; ProcessPending, RunUntil and LocalWait
 * take them out singly through Step and sleep in WaitForWork when none is left. One mutex guards
 * the queue, the state of synchronous items and the message handler. It is released before a
 * closure or handler runs, so these may push work or start a nested loop.
 */
#include "dispatcher.h"

#include <algorithm>

namespace qmx {

// A Sync item goes from Queued to Running to Done, or from Queued to Withdrawn. The waiting thread
// shares ownership, so it can still read error after the loop has dropped the item.
struct TTestDispatcher::Item {
    enum class Kind { Work, Sync, Message };
    enum class State { Queued, Running, Done, Withdrawn };
    Kind kind = Kind::Work;
    std::function<void()> fn;
    int msg = 0;
    // Sync items only; guarded by the dispatcher's mutex.
    State state = State::Queued;
    std::exception_ptr error;
};

TTestDispatcher::TTestDispatcher(IClock* clock)
    : clock_(clock ? clock : &steadyClock_), windowThread_(std::this_thread::get_id()) {}

TTestDispatcher::~TTestDispatcher() = default;

void TTestDispatcher::Push(std::shared_ptr<Item> item) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(item));
    }
    // Set after the insertion, so a loop that has just found the queue empty is woken.
    workArrived_.SetEvent();
}

std::shared_ptr<TTestDispatcher::Item> TTestDispatcher::Pop() {
    std::lock_guard<std::mutex> lock(mutex_);
    while (!queue_.empty()) {
        auto item = std::move(queue_.front());
        queue_.pop_front();
        if (item->kind == Item::Kind::Sync) {
            if (item->state == Item::State::Withdrawn) continue;
            // Marked under the lock that removes the item: from here on a cancelled caller can no
            // longer withdraw it.
            item->state = Item::State::Running;
        }
        return item;
    }
    return nullptr;
}

// Returns true when fn ran, false when cancellation came before it started. An exception from fn
// reaches the caller either way it is run.
bool TTestDispatcher::Synchronize(const TCancelToken& cancel, std::function<void()> fn) {
    if (cancel.Cancelled()) return false;
    // Queuing here would block the very thread that has to empty the queue.
    if (IsWindowThread()) {
        fn();
        return true;
    }
    auto item = std::make_shared<Item>();
    item->kind = Item::Kind::Sync;
    item->fn = std::move(fn);

    // The token's callback takes our mutex, so it is (un)subscribed while we
    // do not hold it.
    TCancelToken token = cancel;
    uint64_t sub = token.Subscribe([this] {
        std::lock_guard<std::mutex> lock(mutex_);
        cv_.notify_all();
    });
    Push(item);
    bool ran;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Running does not end the wait even when cancelled, because fn may still be using the
        // caller's locals.
        cv_.wait(lock, [&] {
            return item->state == Item::State::Done ||
                   (item->state == Item::State::Queued && token.Cancelled());
        });
        ran = item->state == Item::State::Done;
        if (!ran) {
            item->state = Item::State::Withdrawn;
            for (auto it = queue_.begin(); it != queue_.end(); ++it)
                if (*it == item) {
                    queue_.erase(it);
                    break;
                }
        }
    }
    token.Unsubscribe(sub);
    // Comes after Unsubscribe, so a throwing fn leaves no callback behind that points to this
    // object.
    if (ran && item->error) std::rethrow_exception(item->error);
    return ran;
}

void TTestDispatcher::Post(std::function<void()> fn) {
    auto item = std::make_shared<Item>();
    item->kind = Item::Kind::Work;
    item->fn = std::move(fn);
    Push(std::move(item));
}

void TTestDispatcher::PostMessage(int msg) {
    auto item = std::make_shared<Item>();
    item->kind = Item::Kind::Message;
    item->msg = msg;
    Push(std::move(item));
}

bool TTestDispatcher::IsWindowThread() const { return windowThread_.load() == std::this_thread::get_id(); }

// The loops call this on entry, so a Synchronize made from inside an item runs in place.
void TTestDispatcher::BecomeWindowThread() { windowThread_.store(std::this_thread::get_id()); }

TTestDispatcher::TStep TTestDispatcher::Step(int& msg) {
    std::shared_ptr<Item> item = Pop();
    if (!item) return TStep::Empty;
    switch (item->kind) {
        case Item::Kind::Message:
            msg = item->msg;
            return TStep::Message;
        case Item::Kind::Work:
            item->fn();  // an exception reaches whoever runs the loop
            return TStep::Ran;
        case Item::Kind::Sync: {
            std::exception_ptr error;
            try {
                item->fn();
            } catch (...) {
                error = std::current_exception();  // raised again in the waiting thread
            }
            {
                // Error and Done change together, so the waiter cannot see Done without its error.
                std::lock_guard<std::mutex> lock(mutex_);
                item->error = error;
                item->state = Item::State::Done;
            }
            // Callers of Synchronize share cv_, so all are woken and check their own item.
            cv_.notify_all();
            return TStep::Ran;
        }
    }
    return TStep::Empty;
}

uint64_t TTestDispatcher::Tick() const { return clock_->TickCount(); }

void TTestDispatcher::WaitForWork(int64_t ms) {
    {
        // Reset only while the queue is seen empty: a Push after this point
        // sets the event again.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!queue_.empty()) return;
        workArrived_.ResetEvent();
    }
    clock_->WaitForEvent(workArrived_, ms);
}

void TTestDispatcher::HandleMainLoopMessage(int msg) {
    if (msg == kQuitMessage) {
        quitReceived_.store(true);
        return;
    }
    std::function<void(int)> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied so that the handler runs unlocked and may itself post or replace the handler.
        handler = messageHandler_;
    }
    if (handler) handler(msg);
}

// Also runs items pushed meanwhile, so it returns only once the queue is found empty; the count
// includes messages.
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
        if (step != TStep::Empty) continue;
        // On real time done() is also looked at every millisecond, so a
        // worker may end the loop with a plain flag.
        const bool realTime = clock_ == &steadyClock_;
        if (timeoutMs < 0) {
            WaitForWork(realTime ? 1 : kInfinite);
            continue;
        }
        // With timeoutMs 100 and 70 ms gone, left is 30: the wait is 1 ms on the steady clock, 30
        // on a supplied one. Time is checked only when the queue is empty.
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
            // Checked after handled items too, so a stream of work cannot prolong the wait: with
            // timeoutMs 50, an item that took 60 leaves -10 and the result is 0.
            if (timeoutMs >= 0 && left() <= 0) return 0;
            continue;
        }
        if (timeoutMs < 0) {
            WaitForWork(kInfinite);
            continue;
        }
        int64_t remaining = left();
        if (remaining <= 0) return 0;
        WaitForWork(remaining);
    }
}

size_t TTestDispatcher::PendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

void TTestDispatcher::SetMessageHandler(std::function<void(int)> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    messageHandler_ = std::move(handler);
}

bool TTestDispatcher::QuitReceived() const { return quitReceived_.load(); }

}  // namespace qmx
