// The application's window-thread dispatcher on the GUI runtime's event loop.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <set>

#include "platform/rtl/dispatcher.h"

namespace qmx {

// Serves IDispatcher on the event loop of the thread that creates it (the
// window thread). The GUI runtime (a TGuiSession, or any application object
// of the runtime) must exist first and outlive the dispatcher; the
// constructor raises EInvalidOperation otherwise.
//
// Work, synchronized calls and messages share one queue, handled in the order
// they were queued, one item per turn of the event loop so the runtime's own
// events (painting, timers) keep flowing while workers post much.
//
// Time-outs are real time (the runtime's timers).
//
// Destroy it on the window thread, after every thread that may call it has
// been stopped.
class TQtDispatcher : public IDispatcher {
public:
    TQtDispatcher();
    ~TQtDispatcher() override;
    TQtDispatcher(const TQtDispatcher&) = delete;
    TQtDispatcher& operator=(const TQtDispatcher&) = delete;

    using IDispatcher::Synchronize;
    bool Synchronize(const TCancelToken& cancel, std::function<void()> fn) override;
    void Post(std::function<void()> fn) override;
    void PostMessage(int msg) override;
    // Window thread only (EInvalidOperation elsewhere).
    using IDispatcher::LocalWait;
    int LocalWait(const std::set<int>& messages, int64_t timeoutMs) override;
    bool IsWindowThread() const override;

    // Window thread only: handles the runtime's pending events and everything
    // queued, including what the work queues meanwhile. Inside a local wait
    // it stops once that wait has got its message.
    void ProcessMessages();
    // Window thread only: the main loop, until the quit message arrives.
    // Returns at once when it has arrived already.
    void Run();
    // A kQuitMessage reached the main loop (Run() or ProcessMessages()).
    bool QuitReceived() const;
    // Items waiting in the queue.
    size_t PendingCount() const;

    // Private messages not taken by a local wait go to this handler; without
    // one they are dropped. Called on the window thread.
    void SetMessageHandler(std::function<void(int)> handler);
    // An exception escaping posted work or a message handler goes here, since
    // it cannot travel through the event loop. Without a handler its text is
    // written to the standard error.
    void SetExceptionHandler(std::function<void(std::exception_ptr)> handler);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qmx
