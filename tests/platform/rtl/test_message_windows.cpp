// Message windows: posts from many threads, sends that run on the owner's
// thread (directly there, blocking elsewhere), timers, closed windows, and
// windows owned by a worker that pumps its own loop.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rtl/dispatcher.h"
#include "platform/rtl/message_windows.h"

namespace qmx {
namespace {

// The waits end as soon as their condition holds, so a large bound does not slow a passing run.
constexpr int64_t kGenerousMessageWindows = 10000;  // a bound that only a hang reaches

// One delivered message together with the thread its procedure ran on, which is what the tests
// check ownership by.
struct TReceived {
    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;
    std::thread::id thread;
};

// A window that writes down what reaches it.
class TRecordingWindow {
public:
    // The procedure captures this, so the object must stay where it is while the window is open.
    // Returning wParam * 2 gives Send a result that depends on its argument: 21 comes back as 42,
    // which a default of 0 could not imitate.
    TRecordingWindow(TMessageWindows& windows, IMessageOwner& owner) : windows_(windows) {
        handle = windows.Open(owner, [this](uint32_t msg, uintptr_t wParam, intptr_t lParam) {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back({msg, wParam, lParam, std::this_thread::get_id()});
            return static_cast<intptr_t>(wParam * 2);
        });
    }
    // The window closes before mutex_ and received_ are destroyed, since the procedure uses both.
    // A test may have closed it already, because closing twice does nothing.
    ~TRecordingWindow() { windows_.Close(handle); }
    // A copy is returned, so callers can walk through it without the lock while more messages
    // arrive.
    std::vector<TReceived> Received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    size_t Count() const { return Received().size(); }

    TWindowHandle handle = 0;

private:
    // The windows object must outlive this one. The tests therefore declare dispatcher or loop,
    // owner and windows first, and destruction runs in the reverse order.
    TMessageWindows& windows_;
    mutable std::mutex mutex_;
    std::vector<TReceived> received_;
};

TEST(MessageWindows, PostsFromManyThreadsArriveOnTheWindowThreadInEachThreadsOrder) {
    TTestDispatcher dispatcher;
    TDispatcherOwner owner(dispatcher);
    TMessageWindows windows;
    TRecordingWindow window(windows, owner);
    ASSERT_NE(window.handle, 0u);

    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            // wParam carries the poster's number and lParam its running count, so the order can be
            // checked for each thread later.
            for (int i = 0; i < kEach; ++i) EXPECT_TRUE(windows.Post(window.handle, 1037, t, i));
        });
    // This thread delivers messages while the posters are still running, until all 4 * 500 = 2000
    // have arrived.
    ASSERT_TRUE(dispatcher.RunUntil([&] { return window.Count() == kThreads * kEach; }, kGenerousMessageWindows));
    for (auto& p : posters) p.join();

    // A missing entry starts at 0, so each thread's messages must count 0, 1, 2 and so on. Threads
    // may interleave: (0,0), (1,0), (0,1) passes, but (0,1) before (0,0) fails.
    std::map<uintptr_t, intptr_t> next;
    for (const auto& r : window.Received()) {
        EXPECT_EQ(r.thread, std::this_thread::get_id());
        EXPECT_EQ(r.msg, 1037u);
        EXPECT_EQ(r.lParam, next[r.wParam]++) << "thread " << r.wParam;
    }
}

TEST(MessageWindows, SendRunsDirectlyOnTheOwnersThread) {
    TTestDispatcher dispatcher;
    TDispatcherOwner owner(dispatcher);
    TMessageWindows windows;
    TRecordingWindow window(windows, owner);
    EXPECT_EQ(windows.Send(window.handle, 1028, 21), 42);
    ASSERT_EQ(window.Count(), 1u);  // before any loop turned
    // The call never went through the queue. Queueing it would block forever, as the thread
    // waiting for it is the one that must run it.
    EXPECT_EQ(dispatcher.PendingCount(), 0u);
}

TEST(MessageWindows, SendFromAWorkerBlocksUntilTheOwnerRanIt) {
    TTestDispatcher dispatcher;
    TDispatcherOwner owner(dispatcher);
    TMessageWindows windows;
    TRecordingWindow window(windows, owner);
    std::atomic<bool> returned{false};
    // A plain variable is enough, because this thread reads it only after join.
    intptr_t result = 0;
    std::thread worker([&] {
        result = windows.Send(window.handle, 1036, 5);
        returned = true;
    });
    // Nothing runs it but the window thread's loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The sleep gives the worker time to reach Send. If it is slower than that, both expectations
    // still hold, so a busy machine cannot make them fail.
    EXPECT_FALSE(returned.load());
    EXPECT_EQ(window.Count(), 0u);
    // The loop must turn before the join: the worker waits for this thread to run the procedure,
    // so joining first would lock up both.
    ASSERT_TRUE(dispatcher.RunUntil([&] { return returned.load(); }, kGenerousMessageWindows));
    worker.join();
    EXPECT_EQ(result, 10);
    ASSERT_EQ(window.Count(), 1u);
    EXPECT_EQ(window.Received()[0].thread, std::this_thread::get_id());
}

TEST(MessageWindows, ASendWithdrawnByItsTokenReturnsWithoutRunning) {
    TTestDispatcher dispatcher;
    TDispatcherOwner owner(dispatcher);
    TMessageWindows windows;
    TRecordingWindow window(windows, owner);
    TCancelToken cancel;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        // A withdrawn send returns 0, while a procedure that ran would have returned 10.
        EXPECT_EQ(windows.Send(window.handle, 1036, 5, 0, cancel), 0);
        returned = true;
    });
    while (dispatcher.PendingCount() == 0) std::this_thread::yield();
    // The wait above ends only when the call is queued, so the token withdraws a send already on
    // its way and not one that has yet to start.
    cancel.Cancel();
    worker.join();
    EXPECT_TRUE(returned.load());
    // Whatever is left in the queue is processed here, and it must not reach the procedure any
    // more.
    dispatcher.ProcessPending();
    EXPECT_EQ(window.Count(), 0u);
}

TEST(MessageWindows, AClosedWindowGetsNothing) {
    TTestDispatcher dispatcher;
    TDispatcherOwner owner(dispatcher);
    TMessageWindows windows;
    TRecordingWindow window(windows, owner);
    const TWindowHandle handle = window.handle;
    // True means that the message was accepted, not that it will be delivered.
    EXPECT_TRUE(windows.Post(handle, 1037));  // pending when the window closes: lost
    windows.Close(handle);
    EXPECT_FALSE(windows.IsWindow(handle));
    EXPECT_FALSE(windows.Post(handle, 1037));
    // Send has no separate failure result: 0 can mean a closed window or a procedure that returned
    // 0.
    EXPECT_EQ(windows.Send(handle, 1036, 3), 0);
    EXPECT_FALSE(windows.SetTimer(handle, 1, 1));
    dispatcher.ProcessPending();
    EXPECT_EQ(window.Count(), 0u);
    windows.Close(handle);  // twice: nothing

    // A new window never gets the old handle, so late messages stay lost.
    TRecordingWindow other(windows, owner);
    EXPECT_NE(other.handle, handle);
}

TEST(MessageWindows, AProcedureMayCloseItsOwnWindow) {
    TTestDispatcher dispatcher;
    TDispatcherOwner owner(dispatcher);
    TMessageWindows windows;
    int calls = 0;
    TWindowHandle handle = 0;
    // The handle is captured by reference because its value is known only after Open returns. That
    // works because this same thread delivers the messages, and only in ProcessPending below.
    handle = windows.Open(owner, [&](uint32_t, uintptr_t, intptr_t) {
        ++calls;
        windows.Close(handle);
        return intptr_t(0);
    });
    windows.Post(handle, 1027);
    // Both messages are queued before either runs. The first call closes the window, so the second
    // is dropped and calls stays at 1.
    windows.Post(handle, 1027);
    dispatcher.ProcessPending();
    EXPECT_EQ(calls, 1);
}

TEST(MessageWindows, TimersPostTheTimerMessageUntilKilled) {
    TTestDispatcher dispatcher;
    TDispatcherOwner owner(dispatcher);
    TMessageWindows windows;
    TRecordingWindow window(windows, owner);
    // Two timers with the same interval show that they are kept apart by id, which arrives in
    // wParam.
    ASSERT_TRUE(windows.SetTimer(window.handle, 7, 5));
    ASSERT_TRUE(windows.SetTimer(window.handle, 8, 5));
    ASSERT_TRUE(dispatcher.RunUntil(
        [&] {
            int sevens = 0, eights = 0;
            for (const auto& r : window.Received()) (r.wParam == 7 ? sevens : eights)++;
            return sevens >= 3 && eights >= 3;
        },
        kGenerousMessageWindows));
    for (const auto& r : window.Received()) EXPECT_EQ(r.msg, wmTimer);

    EXPECT_TRUE(windows.KillTimer(window.handle, 7));
    // The second kill finds no timer and says so with false.
    EXPECT_FALSE(windows.KillTimer(window.handle, 7));
    EXPECT_TRUE(windows.KillTimer(window.handle, 8));
    // A tick already on its way is not delivered after the kill.
    const size_t before = window.Count();
    // The wait covers several intervals of 5, so a timer that was still running would have posted
    // by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    dispatcher.ProcessPending();
    EXPECT_EQ(window.Count(), before);
}

TEST(MessageWindows, AnUnpumpedTimerHasAtMostOneTickPending) {
    TTestDispatcher dispatcher;
    TDispatcherOwner owner(dispatcher);
    TMessageWindows windows;
    TRecordingWindow window(windows, owner);
    ASSERT_TRUE(windows.SetTimer(window.handle, 1, 2));
    while (dispatcher.PendingCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // No loop turns during the sleep, so ticks would pile up if each interval posted its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // twenty intervals
    // (Once handled, the next tick may be on its way at once.)
    EXPECT_EQ(dispatcher.PendingCount(), 1u);
}

TEST(MessageWindows, AWorkerPumpingItsOwnLoopOwnsItsWindows) {
    TTestDispatcher dispatcher;
    TMessageWindows windows;
    std::atomic<TWindowHandle> handle{0};
    std::atomic<bool> quit{false};
    std::thread::id workerId;
    std::vector<TReceived> received;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        // The loop is created inside the worker, which makes that thread the owner. It is declared
        // before the window, so the window closes first.
        TMessageLoop loop;
        TRecordingWindow window(windows, loop);
        handle = window.handle;
        loop.PumpUntil([&] { return quit.load(); }, kGenerousMessageWindows);
        // The copy is taken while the window still exists; the test reads it only after join.
        received = window.Received();
    });
    while (!handle.load()) std::this_thread::yield();
    EXPECT_TRUE(windows.Post(handle, 1037, 1));
    // The blocking send fixes the order: post 1, then this send, then posts 2 and 3. The timer
    // starts only after those, so the first four places are known.
    EXPECT_EQ(windows.Send(handle, 1036, 4), 8);  // blocks until the worker ran it
    EXPECT_TRUE(windows.Post(handle, 1037, 2));
    windows.Post(handle, 1037, 3);
    // The timer's ticks are pumped by the worker too.
    windows.SetTimer(handle, 9, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The flag is set before the wake-up message, otherwise the loop could wake, still see false
    // and go back to waiting.
    quit = true;
    windows.Post(handle, 0);  // wakes the loop
    worker.join();

    ASSERT_GE(received.size(), 4u);
    EXPECT_EQ(received[0].wParam, 1u);
    EXPECT_EQ(received[1].msg, 1036u);
    EXPECT_EQ(received[2].wParam, 2u);
    EXPECT_EQ(received[3].wParam, 3u);
    bool ticked = false;
    for (const auto& r : received) {
        EXPECT_EQ(r.thread, workerId);
        ticked = ticked || (r.msg == wmTimer && r.wParam == 9);
    }
    EXPECT_TRUE(ticked);
    // The worker's window belongs to its own loop, so nothing may end up with this thread's
    // dispatcher.
    EXPECT_EQ(dispatcher.PendingCount(), 0u);
}

TEST(MessageWindows, AStoppedOrDestroyedLoopReleasesItsSenders) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "stopped");
        TMessageWindows windows;
        auto loop = std::make_unique<TMessageLoop>();  // owned by this thread, which never pumps it
        int calls = 0;
        TWindowHandle window = windows.Open(*loop, [&](uint32_t, uintptr_t, intptr_t) {
            ++calls;
            return intptr_t(1);
        });
        std::atomic<bool> returned{false};
        std::thread sender([&] {
            // The procedure would return 1, so 0 shows that the sender was let go without it
            // having run.
            EXPECT_EQ(windows.Send(window, 1036, 1), 0);
            returned = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(returned.load());
        if (destroy) {
            windows.Close(window);  // the owner's windows go before it does
            loop.reset();
        } else {
            loop->Stop();
        }
        // The join is a check in itself: a sender that was not released would hang here.
        sender.join();
        EXPECT_EQ(calls, 0);
        // The stopped loop keeps nothing to run later; in the other round the loop no longer
        // exists.
        if (loop) EXPECT_EQ(loop->ProcessPending(), 0u);
        windows.Close(window);
    }
}

}  // namespace
}  // namespace qmx
