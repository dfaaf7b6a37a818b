/*
 * Implements cancellation, events, real and virtual clocks, and the worker thread built on them.
 * Terminating a thread raises its flag and then cancels its token, which runs the subscribed
 * callbacks on the terminating thread. Run() carries the worker from Execute() through storing an
 * escaped exception to setting the finished event, and timed waits watch that event. The virtual
 * clock keeps its counters under one mutex and uses one condition variable both for blocked
 * sleepers and for a test counting them.
 */
#include "platform/rtl/threads.h"

#include <chrono>
#include <map>

namespace qmx {

// ---- TCancelToken -----------------------------------------------------------------

struct TCancelToken::State {
    // Callbacks run under this mutex so Unsubscribe() can promise they are done.
    std::mutex mutex;
    std::atomic<bool> cancelled{false};
    uint64_t nextId = 1;
    std::map<uint64_t, std::function<void()>> callbacks;
};

TCancelToken::TCancelToken() : state_(std::make_shared<State>()) {}

void TCancelToken::Cancel() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Only the first call gets past the exchange, so a repeated Cancel() runs nothing.
    if (state_->cancelled.exchange(true)) return;
    auto callbacks = std::move(state_->callbacks);
    state_->callbacks.clear();
    for (auto& [id, fn] : callbacks) fn();
}

bool TCancelToken::Cancelled() const { return state_->cancelled.load(); }

uint64_t TCancelToken::Subscribe(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    uint64_t id = state_->nextId++;
    // The flag is tested under the mutex Cancel() holds, so fn is either in the map before
    // Cancel() empties it or sees the flag here; it cannot fall between the two. In the second
    // case the returned id was never stored, and unsubscribing it erases nothing.
    if (state_->cancelled.load()) fn();
    else state_->callbacks.emplace(id, std::move(fn));
    return id;
}

void TCancelToken::Unsubscribe(uint64_t id) {
    // Taking the mutex is what waits for a callback still running in Cancel().
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->callbacks.erase(id);
}

// ---- TSimpleEvent ---------------------------------------------------------------

TSimpleEvent::TSimpleEvent(bool manualReset, bool initialState) : manualReset_(manualReset), signaled_(initialState) {}

TSimpleEvent::~TSimpleEvent() { EndSystemMutex(mutex_); }

void TSimpleEvent::SetEvent() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signaled_ = true;
    }
    // A manual-reset event stays set, so all waiters can pass; an auto-reset one is used up by the
    // first, so waking more would be wasted.
    if (manualReset_) cv_.notify_all();
    else cv_.notify_one();
}

void TSimpleEvent::ResetEvent() {
    std::lock_guard<std::mutex> lock(mutex_);
    signaled_ = false;
}

TWaitResult TSimpleEvent::WaitFor(int64_t timeoutMs) {
    // now() + a huge duration overflows the clock's nanoseconds and would end
    // the wait at once; beyond a century the wait has no limit.
    constexpr int64_t kLongestTimedWaitMs = int64_t{100} * 365 * 24 * 3600 * 1000;
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers spurious wake-ups and an event that was set before the wait began.
    auto ready = [this] { return signaled_; };
    bool ok;
    if (timeoutMs < 0 || timeoutMs > kLongestTimedWaitMs) {
        cv_.wait(lock, ready);
        ok = true;
    } else {
        ok = cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    if (!ok) return TWaitResult::wrTimeout;
    // Resetting under the same lock lets one set release one waiter. Sets do not add up: two in a
    // row with no waiter between them release a single wait.
    if (!manualReset_) signaled_ = false;
    return TWaitResult::wrSignaled;
}

bool TSimpleEvent::IsSet() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return signaled_;
}

// ---- clocks ---------------------------------------------------------------------

uint64_t TSteadyClock::TickCount() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TDateTime TSteadyClock::Now() { return qmx::Now(); }

void TSteadyClock::Sleep(int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else std::this_thread::yield();
}

TFakeClock::TFakeClock(uint64_t startTick, TDateTime startTime, TFakeClockMode mode)
    : mode_(mode), tick_(startTick), startTime_(startTime) {}

uint64_t TFakeClock::TickCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return tick_;
}

TDateTime TFakeClock::Now() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A day has 86400000 ms: from 45000.5, an elapsed 21600000 ms (six hours) gives 45000.75.
    return startTime_ + static_cast<double>(elapsed_) / 86400000.0;
}

bool TFakeClock::BlockUntil(std::unique_lock<std::mutex>& lock, uint64_t deadline, const std::function<bool()>& ready) {
    // Counted and announced with the lock held until the wait releases it, so a test that sees the
    // new count can call Advance() without slipping in ahead of this waiter.
    ++waits_;
    cv_.notify_all();
    for (;;) {
        // Tested before the deadline, so an event set by the time the deadline is reached still
        // counts as signalled.
        if (ready && ready()) return true;
        if (tick_ >= deadline) return false;
        // Events do not know this clock, so a waiter looks at its event again
        // every millisecond.
        if (ready) cv_.wait_for(lock, std::chrono::milliseconds(1));
        else cv_.wait(lock);
    }
}

void TFakeClock::Sleep(int64_t ms) {
    if (ms <= 0) return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (mode_ == TFakeClockMode::Manual) {
        // The deadline is absolute: at tick 1000, Sleep(250) waits for 1250, so Advance(100)
        // leaves it blocked and a further Advance(150) releases it.
        BlockUntil(lock, tick_ + static_cast<uint64_t>(ms), nullptr);
        slept_ += static_cast<uint64_t>(ms);
        return;
    }
    tick_ += static_cast<uint64_t>(ms);
    elapsed_ += static_cast<uint64_t>(ms);
    slept_ += static_cast<uint64_t>(ms);
}

TWaitResult TFakeClock::WaitForEvent(TSimpleEvent& event, int64_t timeoutMs) {
    if (event.WaitFor(0) == TWaitResult::wrSignaled) return TWaitResult::wrSignaled;
    // An endless wait on an event nobody sets would hang the test; block for
    // real then, as a stuck program would.
    if (timeoutMs < 0) return event.WaitFor(kInfinite);
    // A pure poll returns before BlockUntil() and so does not raise WaitCount().
    if (timeoutMs == 0) return TWaitResult::wrTimeout;
    if (mode_ == TFakeClockMode::Manual) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The test takes the event's mutex while the clock's is held, and it consumes an
        // auto-reset event, so it must not be repeated after success.
        bool signaled = BlockUntil(lock, tick_ + static_cast<uint64_t>(timeoutMs),
                                   [&event] { return event.WaitFor(0) == TWaitResult::wrSignaled; });
        if (signaled) return TWaitResult::wrSignaled;
        slept_ += static_cast<uint64_t>(timeoutMs);
        return TWaitResult::wrTimeout;
    }
    // Sleep() locks the mutex itself, so it is called with the lock free; it also adds the time to
    // slept_.
    Sleep(timeoutMs);
    return TWaitResult::wrTimeout;
}

void TFakeClock::Advance(int64_t ms) {
    if (ms <= 0) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tick_ += static_cast<uint64_t>(ms);
        elapsed_ += static_cast<uint64_t>(ms);
    }
    cv_.notify_all();
}

void TFakeClock::SetNow(TDateTime t) {
    std::lock_guard<std::mutex> lock(mutex_);
    startTime_ = t;
    // Now() restarts exactly at t. tick_ stays as it is, so deadlines of blocked waiters do not
    // move.
    elapsed_ = 0;
}

uint64_t TFakeClock::SleptMs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return slept_;
}

uint64_t TFakeClock::WaitCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waits_;
}

bool TFakeClock::AwaitWaitCount(uint64_t n, int64_t realTimeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs), [&] { return waits_ >= n; });
}

// ---- TThread ----------------------------------------------------------------------

TThread::TThread() = default;

TThread::~TThread() { TerminateAndWait(); }

void TThread::Start() {
    if (started_) throw EInvalidOperation("Thread already started");
    started_ = true;
    thread_ = std::thread([this] { Run(); });
}

void TThread::Run() {
    // Stored before Execute() so that IsCurrentThread() already holds inside it. Until then the id
    // is the default one, which matches no running thread.
    workerId_.store(std::this_thread::get_id());
    try {
        Execute();
    } catch (...) {
        // An exception leaving a std::thread function would end the process. It is stored before
        // the finished event is set, so whoever sees the thread finished also finds the exception.
        std::lock_guard<std::mutex> lock(fatalMutex_);
        fatal_ = std::current_exception();
    }
    finished_.SetEvent();
}

void TThread::Terminate() {
    // Set before the callbacks run, so a worker woken by one already reads Terminated() as true.
    terminated_.store(true);
    cancel_.Cancel();
}

// thread_ belongs to the owner: the worker may run before Start() has
// finished storing it, so the worker's own calls never look at it.
void TThread::WaitFor() {
    if (IsCurrentThread()) throw EInvalidOperation("A thread cannot wait for itself");
    // Not joinable when never started or already joined, so repeated calls are harmless.
    if (thread_.joinable()) thread_.join();
}

bool TThread::WaitFor(int64_t timeoutMs) {
    // A thread that was never started counts as ended; its finished event would never be set.
    if (!started_) return true;
    return finished_.WaitFor(timeoutMs) == TWaitResult::wrSignaled;
}

void TThread::TerminateAndWait() {
    Terminate();
    // On the worker itself the join is skipped, since a thread cannot join itself.
    if (!IsCurrentThread() && thread_.joinable()) thread_.join();
}

std::exception_ptr TThread::FatalException() const {
    std::lock_guard<std::mutex> lock(fatalMutex_);
    return fatal_;
}

std::string TThread::FatalMessage() const {
    std::exception_ptr e = FatalException();
    if (!e) return {};
    try {
        // Rethrowing is the way to reach the type behind an exception_ptr; the local e keeps the
        // object alive while its text is copied.
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "Unknown exception";
    }
}

bool TThread::IsCurrentThread() const { return workerId_.load() == std::this_thread::get_id(); }

}  // namespace qmx
