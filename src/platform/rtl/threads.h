// Worker threads, events, the critical section and the injectable clock.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/rtl/sysutils.h"

namespace qmx {

// Wait without a time limit.
constexpr int64_t kInfinite = -1;

enum class TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

// ---- cancellation -----------------------------------------------------------
// A shared cancel flag. Copies refer to the same flag. A default-made token can
// be cancelled like any other; TThread owns one that Terminate() cancels.
class TCancelToken {
public:
    TCancelToken();
    void Cancel();
    bool Cancelled() const;
    // Runs fn once when the token is cancelled (at once, on the calling thread,
    // when it already is). fn must not call Subscribe/Unsubscribe itself.
    uint64_t Subscribe(std::function<void()> fn);
    // After the return fn is neither running nor will it run.
    void Unsubscribe(uint64_t id);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// ---- events -------------------------------------------------------------------
// A manual-reset event by default: once set it stays signalled until reset.
// An auto-reset event releases one waiter and resets itself.
class TSimpleEvent {
public:
    explicit TSimpleEvent(bool manualReset = true, bool initialState = false);
    ~TSimpleEvent();
    TSimpleEvent(const TSimpleEvent&) = delete;
    TSimpleEvent& operator=(const TSimpleEvent&) = delete;
    void SetEvent();
    void ResetEvent();
    // timeoutMs < 0 (kInfinite): no limit; 0: just test the state. Time-outs
    // of centuries count as no limit.
    TWaitResult WaitFor(int64_t timeoutMs);
    bool IsSet() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool manualReset_;
    bool signaled_;
};

// ---- critical section -----------------------------------------------------------
// Re-entrant: the owning thread may enter again (and must leave as often).
// Ends the system mutex under a standard one when its owner goes. The
// standard mutex leaves that out (its destructor does nothing), so a race
// detector takes a later mutex at the same address (a stack reused by the
// next owner) for the same one and joins the two lock orders into cycles
// that no run can reach. Call it from the owner's destructor, unlocked.
template <class TMutex>
void EndSystemMutex(TMutex& mutex) noexcept {
    pthread_mutex_destroy(mutex.native_handle());
}

class TCriticalSection {
public:
    TCriticalSection() = default;
    ~TCriticalSection() { EndSystemMutex(mutex_); }
    TCriticalSection(const TCriticalSection&) = delete;
    TCriticalSection& operator=(const TCriticalSection&) = delete;
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    bool TryEnter() { return mutex_.try_lock(); }
    // For std::lock_guard and friends.
    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return TryEnter(); }

private:
    std::recursive_mutex mutex_;
};

// Holds a critical section for its own lifetime.
class TCriticalSectionGuard {
public:
    explicit TCriticalSectionGuard(TCriticalSection& cs) : cs_(cs) { cs_.Enter(); }
    ~TCriticalSectionGuard() { cs_.Leave(); }
    TCriticalSectionGuard(const TCriticalSectionGuard&) = delete;
    TCriticalSectionGuard& operator=(const TCriticalSectionGuard&) = delete;

private:
    TCriticalSection& cs_;
};

// ---- clock ----------------------------------------------------------------------
class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds since an arbitrary start; never goes back. 64 bits, so
    // differences stay right beyond the 49.7 days of a 32-bit counter.
    virtual uint64_t TickCount() = 0;
    // Local wall-clock time as a day count.
    virtual TDateTime Now() = 0;
    virtual void Sleep(int64_t ms) = 0;
    // Waits for an event with a time-out measured on this clock. The default
    // waits for real; the fake clock lets the time-out pass in virtual time.
    virtual TWaitResult WaitForEvent(TSimpleEvent& event, int64_t timeoutMs) { return event.WaitFor(timeoutMs); }
};

// The program's clock: a monotonic counter, the system's local time, real sleeps.
class TSteadyClock : public IClock {
public:
    uint64_t TickCount() override;
    TDateTime Now() override;
    void Sleep(int64_t ms) override;
};

// Virtual time for tests: starts at startTick and startTime and moves only
// by Advance() and, in the auto-advance mode, by Sleep() and timed-out waits.
// Thread-safe.
//
// AutoAdvance: Sleep() and a wait for an unset event let their time pass at
// once and return; a single thread runs through any number of time-outs
// without real waiting.
// Manual: Sleep() and timed waits block until Advance() has moved the time
// to their deadline (a wait also ends when its event is set), so a test can
// step a worker thread: read WaitCount(), act, AwaitWaitCount() for the
// worker's next wait, check, Advance().
enum class TFakeClockMode { AutoAdvance, Manual };

class TFakeClock : public IClock {
public:
    explicit TFakeClock(uint64_t startTick = 1000, TDateTime startTime = 45000.5,
                        TFakeClockMode mode = TFakeClockMode::AutoAdvance);
    uint64_t TickCount() override;
    TDateTime Now() override;
    void Sleep(int64_t ms) override;
    // A signalled event is taken at once; otherwise the time-out passes in
    // virtual time (see the modes). An endless wait blocks for real.
    TWaitResult WaitForEvent(TSimpleEvent& event, int64_t timeoutMs) override;
    void Advance(int64_t ms);
    void SetNow(TDateTime t);
    // Total virtual time slept through Sleep() and timed-out waits.
    uint64_t SleptMs() const;
    // Manual mode: how many blocking sleeps and waits have begun so far, and
    // a real-time bounded wait until that number reaches n (true when it has).
    uint64_t WaitCount() const;
    bool AwaitWaitCount(uint64_t n, int64_t realTimeoutMs) const;

private:
    // Manual mode: blocks until the time reaches deadline or ready() holds;
    // true when ready() ended it. Called with lock held.
    bool BlockUntil(std::unique_lock<std::mutex>& lock, uint64_t deadline, const std::function<bool()>& ready);

    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    const TFakeClockMode mode_;
    uint64_t tick_;
    uint64_t elapsed_ = 0;  // virtual ms since startTime_
    uint64_t slept_ = 0;
    uint64_t waits_ = 0;
    TDateTime startTime_;
};

// ---- threads ----------------------------------------------------------------------
// A worker thread owned by the object that creates it. Derive and implement
// Execute(); it should test Terminated() regularly.
//
// The owner stops it with Terminate() and joins it with WaitFor(); the
// destructor does both. A class whose Execute() uses its own members must call
// TerminateAndWait() in its own destructor, since those members are gone by
// the time ~TThread runs.
//
// An exception escaping Execute() ends the thread and is kept in
// FatalException(); it never reaches the process.
//
// A thread never deletes itself: destroying the object on its own worker
// thread ends the process (its thread would still be running).
class TThread {
public:
    TThread();
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts Execute() on a new thread; EInvalidOperation when already started.
    void Start();
    // Asks the thread to stop: sets Terminated() and cancels CancelToken(), so
    // a pending IDispatcher::Synchronize call of this thread returns.
    void Terminate();
    bool Terminated() const { return terminated_.load(); }
    // Joins the thread (does nothing when it was never started). Called on
    // the thread itself it raises EInvalidOperation instead of dead-locking.
    void WaitFor();
    // Waits up to timeoutMs for Execute() to end; true when it has. Does not join.
    bool WaitFor(int64_t timeoutMs);
    void TerminateAndWait();

    bool Started() const { return started_; }
    // Execute() has returned (or raised).
    bool Finished() const { return finished_.IsSet(); }
    std::exception_ptr FatalException() const;
    // what() of the fatal exception, or "" when there is none.
    std::string FatalMessage() const;
    const TCancelToken& CancelToken() const { return cancel_; }
    // True on this object's own worker thread.
    bool IsCurrentThread() const;

protected:
    virtual void Execute() = 0;

private:
    void Run();

    std::thread thread_;
    std::atomic<std::thread::id> workerId_{};
    std::atomic<bool> terminated_{false};
    bool started_ = false;
    TSimpleEvent finished_;
    TCancelToken cancel_;
    mutable std::mutex fatalMutex_;
    std::exception_ptr fatal_;
};

// A TThread running a function: handy for small workers and tests.
class TFunctionThread : public TThread {
public:
    explicit TFunctionThread(std::function<void(TFunctionThread&)> body) : body_(std::move(body)) {}
    ~TFunctionThread() override { TerminateAndWait(); }

protected:
    void Execute() override { body_(*this); }

private:
    std::function<void(TFunctionThread&)> body_;
};

}  // namespace qmx
