// The window thread's queue shared by the dispatchers: posted work, private
// messages and synchronized calls from workers. A worker's pending call is
// withdrawn when its thread is stopped, so a stop never waits for a window
// thread that is itself waiting for the worker.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace qmx {

class TCancelToken;

class TDispatchQueue {
public:
    struct Item {
        enum class Kind { Work, Sync, Message };
        enum class State { Queued, Running, Done, Withdrawn };
        Kind kind = Kind::Work;
        std::function<void()> fn;
        int msg = 0;
        // Sync items only; guarded by the queue's mutex.
        State state = State::Queued;
        std::exception_ptr error;
    };

    // onPushed runs with the queue's mutex held after every push (it wakes
    // the window thread's loop).
    explicit TDispatchQueue(std::function<void()> onPushed) : onPushed_(std::move(onPushed)) {}
    ~TDispatchQueue();

    void Post(std::function<void()> fn);
    void PostMessage(int msg);
    // From a worker thread: queues fn and waits until the window thread ran
    // it (true; its exception is raised here) or cancel withdrew it (false).
    bool SynchronizeFromWorker(const TCancelToken& cancel, std::function<void()> fn);

    // Window thread: the next item (withdrawn calls skipped), or null.
    std::shared_ptr<Item> Pop();
    // Window thread: runs a synchronized call and hands its outcome back.
    void CompleteSync(Item& item);

    size_t Size() const;
    // The mutex onPushed runs under; loops take it to look at the queue and
    // reset their wake-up atomically with respect to pushes.
    std::mutex& Mutex() const { return mutex_; }
    bool EmptyLocked() const { return queue_.empty(); }

private:
    void Push(std::shared_ptr<Item> item);

    std::function<void()> onPushed_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;  // sync calls done or cancelled
    std::deque<std::shared_ptr<Item>> queue_;
};

}  // namespace qmx
