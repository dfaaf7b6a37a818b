/*
 * Delivers messages to window procedures on their owner's thread and drives timers from one
 * background thread. TMessageWindows looks up a handle and hands a closure to the window's owner,
 * through Post without waiting or through RunAndWait for a result. TMessageLoop offers such calls
 * over a queue, which moves only while its owner thread calls ProcessPending or PumpUntil. The
 * loop's mutex guards queue and item states, the registry's mutex windows and timers. The
 * registry's lock is held while posting to an owner, so an owner must not call back into the
 * registry from within Post.
 */
#include "platform/rtl/message_windows.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <vector>

namespace qmx {

// ---- TMessageLoop ---------------------------------------------------------------

namespace {

// One queued call. A sync item goes from Queued to Running to Done, or from Queued to Withdrawn;
// once Running it can no longer be withdrawn. Items without sync stay Queued, as nobody waits for
// them.
struct TLoopItem {
    enum class TState { Queued, Running, Done, Withdrawn };
    std::function<void()> fn;
    bool sync = false;
    TState state = TState::Queued;  // sync items; guarded by the loop's mutex
    std::exception_ptr error;
};

}  // namespace

// Shared with waiting callers, so it outlives the loop while one still waits. workArrived wakes
// the pumping owner, syncDone the callers of RunAndWait.
struct TMessageLoop::State {
    std::mutex mutex;
    std::condition_variable workArrived;
    std::condition_variable syncDone;
    std::deque<std::shared_ptr<TLoopItem>> queue;
    // Atomic because IsOwnerThread reads it without the mutex; the constructing thread is the
    // first owner.
    std::atomic<std::thread::id> owner{std::this_thread::get_id()};
    bool stopped = false;
};

TMessageLoop::TMessageLoop() : state_(std::make_shared<State>()) {}

TMessageLoop::~TMessageLoop() { Stop(); }

void TMessageLoop::Post(std::function<void()> fn) {
    auto item = std::make_shared<TLoopItem>();
    item->fn = std::move(fn);
    std::lock_guard<std::mutex> lock(state_->mutex);
    // After Stop the call is dropped without notice.
    if (state_->stopped) return;
    state_->queue.push_back(std::move(item));
    state_->workArrived.notify_all();
}

bool TMessageLoop::RunAndWait(const TCancelToken& cancel, std::function<void()> fn) {
    // Queueing here would make the thread wait for itself. The direct call runs ahead of queued
    // items and regardless of cancel or Stop.
    if (IsOwnerThread()) {
        fn();
        return true;
    }
    if (cancel.Cancelled()) return false;
    // Only the shared state from here: the loop may be stopped and destroyed
    // while this caller waits.
    auto state = state_;
    auto item = std::make_shared<TLoopItem>();
    item->fn = std::move(fn);
    item->sync = true;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->stopped) return false;
        state->queue.push_back(item);
        state->workArrived.notify_all();
    }
    // Subscribed with the mutex released, since the callback locks it. A cancel withdraws only an
    // item that is still Queued; a Running one is waited for.
    uint64_t subscription = TCancelToken(cancel).Subscribe([state, item] {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (item->state == TLoopItem::TState::Queued) item->state = TLoopItem::TState::Withdrawn;
        state->syncDone.notify_all();
    });
    bool ran;
    std::exception_ptr error;
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        // Running does not end the wait: fn may refer to the caller's locals, as the closure in
        // Send does, and must not outlive them.
        state->syncDone.wait(lock, [&] {
            return item->state == TLoopItem::TState::Done || item->state == TLoopItem::TState::Withdrawn;
        });
        ran = item->state == TLoopItem::TState::Done;
        error = item->error;
    }
    // Done outside the mutex, because a callback under way may be waiting for it.
    TCancelToken(cancel).Unsubscribe(subscription);
    // An exception from fn on the owner thread surfaces here, in the caller's thread.
    if (error) std::rethrow_exception(error);
    return ran;
}

bool TMessageLoop::IsOwnerThread() const { return state_->owner.load() == std::this_thread::get_id(); }

// To be called on the thread that will pump; RunAndWait uses this to choose between a direct call
// and the queue.
void TMessageLoop::BecomeOwnerThread() { state_->owner.store(std::this_thread::get_id()); }

// Runs items in posting order, including those added meanwhile, and returns how many ran. The
// mutex is free while fn runs, so fn may itself post.
size_t TMessageLoop::ProcessPending() {
    size_t handled = 0;
    for (;;) {
        std::shared_ptr<TLoopItem> item;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            while (!state_->queue.empty() && !item) {
                item = std::move(state_->queue.front());
                state_->queue.pop_front();
                if (item->sync) {
                    // A withdrawn item is skipped uncounted and the search goes on. Marking
                    // Running under the same lock as the removal leaves a cancel no gap in
                    // between.
                    if (item->state == TLoopItem::TState::Withdrawn) item.reset();
                    else item->state = TLoopItem::TState::Running;
                }
            }
        }
        if (!item) return handled;
        ++handled;
        if (!item->sync) {
            // An exception from a posted call leaves ProcessPending; the items behind it stay
            // queued.
            item->fn();
            continue;
        }
        std::exception_ptr error;
        try {
            item->fn();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Error and state change under one lock, so the waiter sees both together.
        item->error = error;
        item->state = TLoopItem::TState::Done;
        state_->syncDone.notify_all();
    }
}

// A negative timeout waits without limit, and 0 makes one pass. done is checked again only after
// work arrives or time runs out, so a change made on another thread should come with a Post.
bool TMessageLoop::PumpUntil(const std::function<bool()>& done, int64_t timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        ProcessPending();
        if (done()) return true;
        std::unique_lock<std::mutex> lock(state_->mutex);
        if (state_->stopped) return false;
        // Work may have arrived after ProcessPending returned and before the lock was taken.
        if (!state_->queue.empty()) continue;
        if (timeoutMs < 0) {
            state_->workArrived.wait(lock, [&] { return state_->stopped || !state_->queue.empty(); });
        } else if (!state_->workArrived.wait_until(lock, deadline,
                                                   [&] { return state_->stopped || !state_->queue.empty(); })) {
            // done runs without the mutex, so it may use the loop itself.
            lock.unlock();
            return done();
        }
    }
}

// Queued sync callers get false from RunAndWait and posted calls are discarded. An item already
// Running has left the queue and finishes normally.
void TMessageLoop::Stop() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopped = true;
    for (auto& item : state_->queue)
        if (item->sync) item->state = TLoopItem::TState::Withdrawn;
    state_->queue.clear();
    state_->workArrived.notify_all();
    state_->syncDone.notify_all();
}

// ---- TMessageWindows ------------------------------------------------------------

namespace {

using TSteady = std::chrono::steady_clock;

struct TWindow;

// Shared by the window's table and a tick on its way. The flags are atomic because the tick reads
// them without the registry's mutex.
struct TTimer {
    uintptr_t id = 0;
    std::chrono::milliseconds interval{0};
    TSteady::time_point due;
    std::atomic<bool> alive{true};
    std::atomic<bool> pending{false};  // a wmTimer is on its way to the owner
};

// Queued closures keep the window alive after Close has removed it from the table; open then tells
// them to do nothing.
struct TWindow {
    TWindowHandle handle = 0;
    IMessageOwner* owner = nullptr;
    TWindowProc proc;
    std::atomic<bool> open{true};
    std::map<uintptr_t, std::shared_ptr<TTimer>> timers;  // guarded by the registry's mutex
};

void Deliver(const std::shared_ptr<TWindow>& window, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // Checked at delivery, so a message posted before Close is dropped if it arrives afterwards.
    if (window->open.load()) window->proc(msg, wParam, lParam);
}

}  // namespace

struct TMessageWindows::Impl {
    mutable std::mutex mutex;
    std::map<TWindowHandle, std::shared_ptr<TWindow>> windows;
    // Starts at 1 because Open returns 0 for failure.
    TWindowHandle nextHandle = 1;
    // The timer thread, started by the first SetTimer.
    std::condition_variable timersChanged;
    std::thread timerThread;
    bool stopping = false;

    // The result stays valid after the lock is released, but the window may be closed by then, so
    // users test open.
    std::shared_ptr<TWindow> Find(TWindowHandle handle) const {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = windows.find(handle);
        return it == windows.end() ? nullptr : it->second;
    }

    // Each round collects the due timers, posts their ticks and sleeps until the earliest next due
    // time. The mutex is released only during the sleep.
    void RunTimers() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            auto now = TSteady::now();
            auto next = TSteady::time_point::max();
            std::vector<std::pair<std::shared_ptr<TWindow>, std::shared_ptr<TTimer>>> due;
            for (auto& [handle, window] : windows) {
                for (auto& [id, timer] : window->timers) {
                    if (timer->due <= now) {
                        // While a tick is still undelivered no second one is posted, so a slow
                        // owner does not gather a backlog.
                        if (!timer->pending.exchange(true)) due.emplace_back(window, timer);
                        timer->due += timer->interval;
                        // Adding the interval keeps the rhythm: due 1000, interval 100, now 1030
                        // gives 1100. At now 1250 that would still be past, so the next is 1350
                        // and missed ticks are dropped.
                        if (timer->due <= now) timer->due = now + timer->interval;
                    }
                    if (timer->due < next) next = timer->due;
                }
            }
            // Posted under the registry's lock, so a window closed (and its
            // owner gone) after Close returned never gets one.
            for (auto& [window, timer] : due) {
                window->owner->Post([window = window, timer = timer] {
                    // Cleared before the procedure runs, so the next tick can be queued during a
                    // long handler.
                    timer->pending.store(false);
                    if (timer->alive.load()) Deliver(window, wmTimer, timer->id, 0);
                });
            }
            // With no timers it sleeps until notified. A spurious wake-up only causes another
            // scan.
            if (next == TSteady::time_point::max()) timersChanged.wait(lock);
            else timersChanged.wait_until(lock, next);
        }
    }
};

TMessageWindows::TMessageWindows() : impl_(std::make_unique<Impl>()) {}

TMessageWindows::~TMessageWindows() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
        for (auto& [handle, window] : impl_->windows) {
            window->open.store(false);
            for (auto& [id, timer] : window->timers) timer->alive.store(false);
        }
        impl_->timersChanged.notify_all();
    }
    // Joined with the mutex released, since RunTimers needs it to see stopping and return.
    if (impl_->timerThread.joinable()) impl_->timerThread.join();
    EndSystemMutex(impl_->mutex);
}

TWindowHandle TMessageWindows::Open(IMessageOwner& owner, TWindowProc proc) {
    if (!proc) return 0;
    auto window = std::make_shared<TWindow>();
    // Only the address is kept: the owner must live until the window is closed or the registry
    // destroyed.
    window->owner = &owner;
    window->proc = std::move(proc);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    window->handle = impl_->nextHandle++;
    impl_->windows.emplace(window->handle, window);
    return window->handle;
}

void TMessageWindows::Close(TWindowHandle handle) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->windows.find(handle);
    if (it == impl_->windows.end()) return;
    auto& window = it->second;
    window->open.store(false);
    for (auto& [id, timer] : window->timers) timer->alive.store(false);
    window->timers.clear();
    // Comes last, because window refers into this entry.
    impl_->windows.erase(it);
    impl_->timersChanged.notify_all();
}

bool TMessageWindows::IsWindow(TWindowHandle handle) const { return impl_->Find(handle) != nullptr; }

bool TMessageWindows::Post(TWindowHandle handle, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->windows.find(handle);
    if (it == impl_->windows.end()) return false;
    // Posted under the lock, so Close cannot come between lookup and hand-over. True means handed
    // over, not delivered.
    it->second->owner->Post([window = it->second, msg, wParam, lParam] { Deliver(window, msg, wParam, lParam); });
    return true;
}

intptr_t TMessageWindows::Send(TWindowHandle handle, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return Send(handle, msg, wParam, lParam, TCancelToken());
}

intptr_t TMessageWindows::Send(TWindowHandle handle, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                               const TCancelToken& cancel) {
    auto window = impl_->Find(handle);
    if (!window) return 0;
    // On the owner's thread the procedure is called directly and cancel is not consulted. The
    // registry's lock is not held, so the procedure may open, close or post.
    if (window->owner->IsOwnerThread()) return window->open.load() ? window->proc(msg, wParam, lParam) : 0;
    intptr_t result = 0;
    window->owner->RunAndWait(cancel, [&] {
        if (window->open.load()) result = window->proc(msg, wParam, lParam);
    });
    // Stays 0 when the call was cancelled or the window closed, which looks the same as a
    // procedure returning 0.
    return result;
}

bool TMessageWindows::SetTimer(TWindowHandle handle, uintptr_t id, uint32_t intervalMs) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->windows.find(handle);
    if (it == impl_->windows.end()) return false;
    // An existing id keeps its timer object and restarts with the new interval.
    auto& timer = it->second->timers[id];
    if (!timer) {
        timer = std::make_shared<TTimer>();
        timer->id = id;
    }
    // An interval of 0 would leave the timer due at once in every round and keep the thread
    // spinning.
    timer->interval = std::chrono::milliseconds(intervalMs == 0 ? 1 : intervalMs);
    timer->due = TSteady::now() + timer->interval;
    if (!impl_->timerThread.joinable()) impl_->timerThread = std::thread([this] { impl_->RunTimers(); });
    // The new due time may be earlier than the one the thread sleeps towards.
    impl_->timersChanged.notify_all();
    return true;
}

bool TMessageWindows::KillTimer(TWindowHandle handle, uintptr_t id) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->windows.find(handle);
    if (it == impl_->windows.end()) return false;
    auto timer = it->second->timers.find(id);
    if (timer == it->second->timers.end()) return false;
    // A tick already posted still holds this object and finds alive false. A later SetTimer with
    // the same id makes a new object, so the old tick cannot fire for it.
    timer->second->alive.store(false);
    it->second->timers.erase(timer);
    impl_->timersChanged.notify_all();
    return true;
}

}  // namespace qmx
