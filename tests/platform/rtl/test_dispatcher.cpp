// The window-thread dispatcher: blocking calls from workers and their
// cancellation, posted work and messages, and local waits.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/dispatcher.h"

namespace qmx {
namespace {

constexpr int64_t kGenerous = 10000;  // a bound that only a hang reaches

TEST(Dispatcher, SynchronizeRunsOnTheWindowThreadAndWaits) {
    TTestDispatcher d;
    const std::thread::id window = std::this_thread::get_id();
    EXPECT_TRUE(d.IsWindowThread());
    std::thread::id ranOn;
    int value = 0;
    std::atomic<bool> returned{false};
    bool result = false;
    TFunctionThread worker([&](TFunctionThread& self) {
        EXPECT_FALSE(d.IsWindowThread());
        value = 1;  // handed over by the call below
        result = d.Synchronize(self, [&] {
            ranOn = std::this_thread::get_id();
            value *= 10;
        });
        value += 1;
        returned = true;
    });
    worker.Start();
    ASSERT_TRUE(d.RunUntil([&] { return returned.load(); }, kGenerous));
    worker.WaitFor();
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn, window);
    EXPECT_EQ(value, 11);

    // On the window thread itself the call runs at once.
    bool inline_ = false;
    EXPECT_TRUE(d.Synchronize(TCancelToken(), [&] { inline_ = true; }));
    EXPECT_TRUE(inline_);
    EXPECT_EQ(d.PendingCount(), 0u);
}

TEST(Dispatcher, SynchronizeRaisesTheWindowThreadsExceptionInTheCaller) {
    TTestDispatcher d;
    std::string caught;
    std::atomic<bool> returned{false};
    TFunctionThread worker([&](TFunctionThread& self) {
        try {
            d.Synchronize(self, [] { throw std::runtime_error("display failed"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        returned = true;
    });
    worker.Start();
    ASSERT_TRUE(d.RunUntil([&] { return returned.load(); }, kGenerous));  // the loop itself is unharmed
    worker.WaitFor();
    EXPECT_EQ(caught, "display failed");
}

// The window thread stops a worker that is waiting for a synchronized call
// the window thread will not run (it is busy stopping the worker): the call
// is withdrawn, the worker returns and the owner's join does not dead-lock.
TEST(Dispatcher, StoppingAThreadReleasesItsPendingCall) {
    TTestDispatcher d;
    std::atomic<bool> ran{false};
    std::atomic<int> result{-1};
    TFunctionThread worker([&](TFunctionThread& self) { result = d.Synchronize(self, [&] { ran = true; }) ? 1 : 0; });
    worker.Start();
    while (d.PendingCount() == 0) std::this_thread::yield();  // the call is queued
    worker.TerminateAndWait();  // window thread: stop and join, running nothing
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(d.PendingCount(), 0u);  // withdrawn
    EXPECT_EQ(d.ProcessPending(), 0u);
    EXPECT_FALSE(ran.load());

    // A call made after the stop request does not run either.
    TCancelToken stopped;
    stopped.Cancel();
    std::thread([&] { result = d.Synchronize(stopped, [&] { ran = true; }) ? 1 : 0; }).join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(ran.load());
    EXPECT_FALSE(d.Synchronize(stopped, [&] { ran = true; }));  // also on the window thread
    EXPECT_FALSE(ran.load());
}

// A call already running when the stop request comes is finished and
// reported as run.
TEST(Dispatcher, ACallAlreadyRunningCompletes) {
    TTestDispatcher d;
    std::atomic<bool> returned{false};
    bool result = false;
    TFunctionThread* self = nullptr;
    TFunctionThread worker([&](TFunctionThread& t) {
        result = d.Synchronize(t, [&] { self->Terminate(); });
        returned = true;
    });
    self = &worker;
    worker.Start();
    ASSERT_TRUE(d.RunUntil([&] { return returned.load(); }, kGenerous));
    worker.WaitFor();
    EXPECT_TRUE(result);
    EXPECT_TRUE(worker.Terminated());
}

TEST(Dispatcher, PostReturnsAtOnceAndRunsInOrder) {
    TTestDispatcher d;
    std::vector<int> order;
    std::vector<int> messages;
    d.SetMessageHandler([&](int m) { messages.push_back(m); });
    std::thread([&] {
        d.Post([&] { order.push_back(1); });
        d.PostMessage(2005);
        d.Post([&] {
            order.push_back(2);
            d.Post([&] { order.push_back(4); });  // queued by work runs in the same pass
        });
        d.Post([&] { order.push_back(3); });
    }).join();
    EXPECT_TRUE(order.empty());  // nothing ran on the posting thread
    EXPECT_EQ(d.PendingCount(), 4u);
    EXPECT_EQ(d.ProcessPending(), 5u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(messages, std::vector<int>{2005});
    EXPECT_FALSE(d.QuitReceived());
    d.PostMessage(kQuitMessage);
    d.ProcessPending();
    EXPECT_TRUE(d.QuitReceived());
}

// The awaited message ends the wait without being dispatched; what came
// before it runs, what comes after it waits for the main loop.
TEST(Dispatcher, LocalWaitEndsAtAnAwaitedMessage) {
    TFakeClock clock;
    TTestDispatcher d(&clock);
    std::vector<std::string> seen;
    d.SetMessageHandler([&](int m) { seen.push_back("msg " + std::to_string(m)); });
    d.Post([&] { seen.push_back("work"); });
    d.PostMessage(2000);  // not awaited here
    d.PostMessage(2012);
    d.Post([&] { seen.push_back("later"); });
    EXPECT_EQ(d.LocalWait({2001, 2012}, 5000), 2012);
    EXPECT_EQ(seen, (std::vector<std::string>{"work", "msg 2000"}));
    EXPECT_EQ(d.PendingCount(), 1u);
    EXPECT_EQ(clock.TickCount(), 1000u);  // no time passed
    d.ProcessPending();
    EXPECT_EQ(seen.back(), "later");
}

TEST(Dispatcher, LocalWaitTimesOut) {
    TFakeClock clock;
    TTestDispatcher d(&clock);
    d.PostMessage(2001);  // not awaited: handled, the wait goes on
    EXPECT_EQ(d.LocalWait({2000}, 20000), 0);
    EXPECT_EQ(clock.TickCount(), 21000u);  // exactly the time-out, in virtual time

    // Work that keeps coming does not stretch the time-out.
    bool keepBusy = true;
    std::function<void()> busy = [&] {
        clock.Advance(1);
        if (keepBusy) d.Post(busy);
    };
    d.Post(busy);
    EXPECT_EQ(d.LocalWait({2010}, 50), 0);
    EXPECT_EQ(clock.TickCount(), 21050u);
    keepBusy = false;
    EXPECT_EQ(d.ProcessPending(), 1u);  // the last busy item
    EXPECT_EQ(clock.TickCount(), 21051u);
    EXPECT_FALSE(d.RunUntil([] { return false; }, 100));
    EXPECT_EQ(clock.TickCount(), 21151u);

    // And with the real clock.
    TTestDispatcher real;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(real.LocalWait({2000}, 3), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(3));
}

// An application quit arriving during a local wait ends it and is posted
// again, so the main loop (or an outer local wait) still sees it.
TEST(Dispatcher, LocalWaitPassesAQuitOn) {
    TFakeClock clock;
    TTestDispatcher d(&clock);
    bool after = false;
    d.PostMessage(kQuitMessage);
    d.Post([&] { after = true; });
    d.PostMessage(2000);
    EXPECT_EQ(d.LocalWait({2000}, 5000), kQuitMessage);
    EXPECT_FALSE(after);  // the quit came first
    EXPECT_FALSE(d.QuitReceived());
    d.ProcessPending();
    EXPECT_TRUE(after);
    EXPECT_TRUE(d.QuitReceived());

    // Nested: the inner wait passes the quit to the outer one.
    TTestDispatcher n(&clock);
    int inner = 0;
    n.Post([&] { inner = n.LocalWait({2010}, 5000); });
    n.PostMessage(kQuitMessage);
    EXPECT_EQ(n.LocalWait({2001}, 5000), kQuitMessage);
    EXPECT_EQ(inner, kQuitMessage);
    EXPECT_EQ(n.PendingCount(), 1u);
    n.ProcessPending();
    EXPECT_TRUE(n.QuitReceived());
    EXPECT_EQ(clock.TickCount(), 1000u);
}

// A worker's synchronized calls run inside a local wait, and the message it
// posts afterwards ends that wait: the connection sequence.
TEST(Dispatcher, WorkersAreServedDuringALocalWait) {
    TTestDispatcher d;
    std::vector<int> steps;
    TFunctionThread worker([&](TFunctionThread& self) {
        d.Synchronize(self, [&] { steps.push_back(1); });
        d.Synchronize(self, [&] { steps.push_back(2); });
        d.PostMessage(2001);
    });
    worker.Start();
    EXPECT_EQ(d.LocalWait({2001}, kGenerous), 2001);
    worker.WaitFor();
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
}

// With a manual fake clock the wait blocks until a message arrives or the
// test moves the time past its deadline.
TEST(Dispatcher, LocalWaitWithManualClock) {
    TFakeClock clock(0, 0.0, TFakeClockMode::Manual);
    TTestDispatcher d(&clock);
    std::atomic<int> got{-5};
    std::thread window([&] { got = d.LocalWait({2000}, 5000); });
    ASSERT_TRUE(clock.AwaitWaitCount(1, kGenerous));
    clock.Advance(4999);
    EXPECT_EQ(got.load(), -5);
    d.PostMessage(2000);
    window.join();
    EXPECT_EQ(got.load(), 2000);

    std::thread timed([&] { got = d.LocalWait({2000}, 5000); });
    ASSERT_TRUE(clock.AwaitWaitCount(2, kGenerous));
    clock.Advance(5000);
    timed.join();
    EXPECT_EQ(got.load(), 0);
}

}  // namespace
}  // namespace qmx
