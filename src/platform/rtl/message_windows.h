// Message windows: hidden windows that only receive messages. Worker threads
// and outside libraries reach the object that owns a window through them, on
// the thread the window belongs to.
//
// Handles live in one registry (TMessageWindows), owned by whoever makes the
// component context; handles are never reused, so a message for a window that
// was closed is dropped, and messages still pending when a window closes are
// lost. A window belongs to an owner (IMessageOwner): the window thread
// (TDispatcherOwner, posting through IDispatcher::Post) or a worker that pumps
// its own queue (TMessageLoop). Post works from any thread and returns at
// once; Send runs the window's procedure directly on the owner's thread and
// blocks any other thread until the owner has run it. A window's timers post
// wmTimer (wParam = the timer's id), at most one pending per timer, and none
// is delivered after KillTimer or Close.
//
// A thread blocked in Send does not serve sends made to its own windows
// meanwhile, so two owners must never send to each other; workers post, or
// send with their cancel token so that stopping them withdraws the call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/rtl/dispatcher.h"
#include "platform/rtl/threads.h"

namespace qmx {

// Every message number the system's message windows use.
enum TWindowMessage : uint32_t {
    wmTimer = 275,
    // The communication library's private messages.
    wmCommTransport = 1025,  // transport availability (wParam transport code, lParam 1 present)
    wmCommStack = 1026,  // stack availability (wParam stack code + 1, lParam 1 present)
    wmCommLinkEnded = 1027,  // a connection's link ended
    wmCommApiUnloaded = 1028,  // the library is being unloaded (sent)
    wmCommApiChanged = 1029,  // availability changed (posted)
    wmCommInquiryStarted = 1030,
    wmCommInquiryResult = 1031,  // wParam: a device list or none
    wmCommInquiryWait = 1032,
    wmCommToshibaSdp = 1033,  // a Toshiba SDP link's progress (wParam the stack's code)
    wmCommToshibaSearch = 1034,  // a Toshiba service search's progress
    wmCommWidcommDevices = 1035,  // wParam: 6-byte addresses, lParam: count
    wmCommConnectResult = 1036,  // wParam: error code
    wmCommDataAppended = 1037,
    wmCommWidcommData = 1039,  // wParam: bytes, lParam: count
    wmCommWidcommLinkWarning = 1040,
    wmCommToshiba1 = 1041,
    wmCommToshiba2 = 1042,
    wmCommToshiba3 = 1043,
    wmCommToshiba4 = 1044,
    wmCommBlueSoleilConnection = 1047,  // a BlueSoleil connection notice (wParam the stack handle)
    wmCommWlanNotification = 1049,
    wmCommDeviceFound = 1050,
    wmCommDeviceLost = 1051,
    wmCommDiscoveryFinished = 1053,
    wmCommWidcommReleased = 1054,
    wmCommNuiStatus = 1070,
};

using TWindowHandle = uintptr_t;  // 0: no window
using TWindowProc = std::function<intptr_t(uint32_t msg, uintptr_t wParam, intptr_t lParam)>;

// The thread a window belongs to.
class IMessageOwner {
public:
    virtual ~IMessageOwner() = default;
    // Queues fn for the owner thread.
    virtual void Post(std::function<void()> fn) = 0;
    // Runs fn on the owner thread and waits for it; false when it did not run
    // (cancel was cancelled first, or the owner stopped pumping for good).
    virtual bool RunAndWait(const TCancelToken& cancel, std::function<void()> fn) = 0;
    virtual bool IsOwnerThread() const = 0;
};

// The window thread as owner.
class TDispatcherOwner : public IMessageOwner {
public:
    explicit TDispatcherOwner(IDispatcher& dispatcher) : dispatcher_(dispatcher) {}
    void Post(std::function<void()> fn) override { dispatcher_.Post(std::move(fn)); }
    bool RunAndWait(const TCancelToken& cancel, std::function<void()> fn) override {
        return dispatcher_.Synchronize(cancel, std::move(fn));
    }
    bool IsOwnerThread() const override { return dispatcher_.IsWindowThread(); }

private:
    IDispatcher& dispatcher_;
};

// A worker's own message queue; the thread that makes it (or last called
// BecomeOwnerThread) pumps it. Stop ends it for good: pending work is
// dropped and waiting senders are released.
class TMessageLoop : public IMessageOwner {
public:
    TMessageLoop();
    ~TMessageLoop() override;
    TMessageLoop(const TMessageLoop&) = delete;
    TMessageLoop& operator=(const TMessageLoop&) = delete;

    void Post(std::function<void()> fn) override;
    bool RunAndWait(const TCancelToken& cancel, std::function<void()> fn) override;
    bool IsOwnerThread() const override;

    void BecomeOwnerThread();
    // Owner thread: runs everything queued; returns the number of items run.
    size_t ProcessPending();
    // Owner thread: runs queued work until done() holds, timeoutMs passes
    // (kInfinite: no limit) or the loop is stopped; waits while idle.
    // Returns done().
    bool PumpUntil(const std::function<bool()>& done, int64_t timeoutMs);
    void Stop();

private:
    struct State;
    std::shared_ptr<State> state_;
};

// The registry of message windows.
class TMessageWindows {
public:
    TMessageWindows();
    ~TMessageWindows();  // stops the timer thread; windows left open are dropped
    TMessageWindows(const TMessageWindows&) = delete;
    TMessageWindows& operator=(const TMessageWindows&) = delete;

    // A new window of owner; 0 when it cannot be made (no procedure).
    TWindowHandle Open(IMessageOwner& owner, TWindowProc proc);
    // Closes the window and its timers; nothing for an unknown handle. Call it
    // on the owner's thread (a procedure may close its own window).
    void Close(TWindowHandle window);
    bool IsWindow(TWindowHandle window) const;

    // False (message dropped) for a window that is not open.
    bool Post(TWindowHandle window, uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    // The procedure's result; 0 for a window that is not open (or closed
    // before the owner got to the message, or cancel cancelled meanwhile).
    intptr_t Send(TWindowHandle window, uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    intptr_t Send(TWindowHandle window, uint32_t msg, uintptr_t wParam, intptr_t lParam, const TCancelToken& cancel);

    // Starts (or restarts with the new interval) the window's timer id;
    // false for a window that is not open.
    bool SetTimer(TWindowHandle window, uintptr_t id, uint32_t intervalMs);
    // False when the timer did not run.
    bool KillTimer(TWindowHandle window, uintptr_t id);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qmx
