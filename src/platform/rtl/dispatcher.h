// Hand-over of work from worker threads to the window thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/rtl/dispatch_queue.h"
#include "platform/rtl/threads.h"

namespace qmx {

// The application's quit request, as seen by a local wait.
constexpr int kQuitMessage = -1;

class IDispatcher {
public:
    virtual ~IDispatcher() = default;

    // Runs fn on the window thread and waits for it. Called on the window
    // thread itself it runs fn at once.
    //
    // Returns true when fn ran, false when it did not run. When cancel is
    // cancelled while the call waits (the calling thread is being
    // terminated), a call not yet started is withdrawn and false returned at
    // once; a call already running is waited for and true returned. A call
    // made with an already cancelled token returns false without running.
    // An exception raised by fn is raised again in the calling thread.
    virtual bool Synchronize(const TCancelToken& cancel, std::function<void()> fn) = 0;
    // The same with the calling worker's own token.
    bool Synchronize(const TThread& thread, std::function<void()> fn) {
        return Synchronize(thread.CancelToken(), std::move(fn));
    }

    // Queues fn for the window thread and returns at once.
    virtual void Post(std::function<void()> fn) = 0;
    // Queues a private message (2000, 2001, 2010, 2012, ...) or kQuitMessage.
    virtual void PostMessage(int msg) = 0;

    // Window thread only: a local loop that runs queued work until one of the
    // awaited messages arrives (returned; it is not dispatched), timeoutMs
    // passes (0 returned) or the application quit arrives (kQuitMessage
    // returned; the quit is posted again so the main loop still sees it).
    virtual int LocalWait(const std::set<int>& messages, int64_t timeoutMs) = 0;
    int LocalWait(std::initializer_list<int> messages, int64_t timeoutMs) {
        return LocalWait(std::set<int>(messages), timeoutMs);
    }

    virtual bool IsWindowThread() const = 0;
};

// A dispatcher for tests and headless runs: a queue processed by whichever
// thread calls ProcessPending(), RunUntil() or LocalWait(); that thread is the
// window thread from then on (initially the constructing thread). Thread-safe.
//
// Time-outs are measured on the injected clock (a steady clock when none is
// given): an idle loop waits for work through IClock::WaitForEvent. With an
// auto-advancing TFakeClock a time-out passes at once in virtual time; with
// a manual one the loop waits until work arrives or the test advances the
// time past the deadline.
//
// Destroy it only after every thread that may call it has been stopped.
class TTestDispatcher : public IDispatcher {
public:
    explicit TTestDispatcher(IClock* clock = nullptr);
    ~TTestDispatcher() override;

    using IDispatcher::Synchronize;
    bool Synchronize(const TCancelToken& cancel, std::function<void()> fn) override;
    void Post(std::function<void()> fn) override;
    void PostMessage(int msg) override;
    using IDispatcher::LocalWait;
    int LocalWait(const std::set<int>& messages, int64_t timeoutMs) override;
    bool IsWindowThread() const override;

    // Makes the calling thread the window thread.
    void BecomeWindowThread();
    // Runs everything queued, including what the work queues meanwhile;
    // returns the number of items handled.
    size_t ProcessPending();
    // Runs queued work until done() holds or timeoutMs passes (kInfinite: no
    // limit); waits for work while idle. done() is looked at after each item
    // and, without an injected clock, at least every millisecond. Returns done().
    bool RunUntil(const std::function<bool()>& done, int64_t timeoutMs);
    // Items waiting in the queue.
    size_t PendingCount() const;

    // Messages handled by ProcessPending()/RunUntil() (not awaited by a local
    // wait) go to this handler; without one they are dropped.
    void SetMessageHandler(std::function<void(int)> handler);
    // A kQuitMessage reached the main loop (ProcessPending()/RunUntil()).
    bool QuitReceived() const;

private:
    enum class TStep { Ran, Message, Empty };

    // Takes the next item; runs work, returns messages.
    TStep Step(int& msg);
    uint64_t Tick() const;
    // Waits up to ms (kInfinite: no limit) for an item to arrive.
    void WaitForWork(int64_t ms);
    void HandleMainLoopMessage(int msg);

    TSteadyClock steadyClock_;
    IClock* clock_;
    TSimpleEvent workArrived_;  // set by every push, reset by an idle loop
    TDispatchQueue queue_{[this] { workArrived_.SetEvent(); }};
    mutable std::mutex handlerMutex_;
    std::atomic<std::thread::id> windowThread_;
    std::function<void(int)> messageHandler_;
    std::atomic<bool> quitReceived_{false};
};

}  // namespace qmx
