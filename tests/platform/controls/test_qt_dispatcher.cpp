// The window-thread dispatcher on the GUI runtime's event loop: blocking
// calls from workers and their cancellation, posted work and messages, local
// waits and the main loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "test_util/gui_test_env.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/rtl/sysutils.h"

namespace qmx {
namespace {

constexpr int64_t kGenerous = 10000;  // a bound that only a hang reaches
constexpr int kDone = 2001;

using TClock = std::chrono::steady_clock;

int64_t MsSince(TClock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - t0).count();
}

class QtDispatcher : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
};

TEST_F(QtDispatcher, SynchronizeRunsOnTheWindowThreadAndWaits) {
    TQtDispatcher d;
    const std::thread::id window = std::this_thread::get_id();
    EXPECT_TRUE(d.IsWindowThread());
    std::thread::id ranOn;
    int value = 0;
    bool result = false;
    bool workerSawWindow = true;
    TFunctionThread worker([&](TFunctionThread& self) {
        workerSawWindow = d.IsWindowThread();
        value = 1;  // handed over by the call below
        result = d.Synchronize(self, [&] {
            ranOn = std::this_thread::get_id();
            value *= 10;
        });
        value += 1;
        d.PostMessage(kQuitMessage);
    });
    worker.Start();
    d.Run();  // the main loop serves the call and ends at the quit
    worker.WaitFor();
    EXPECT_TRUE(d.QuitReceived());
    EXPECT_FALSE(workerSawWindow);
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn, window);
    EXPECT_EQ(value, 11);

    // On the window thread itself the call runs at once.
    bool inline_ = false;
    EXPECT_TRUE(d.Synchronize(TCancelToken(), [&] { inline_ = true; }));
    EXPECT_TRUE(inline_);
    EXPECT_EQ(d.PendingCount(), 0u);
}

TEST_F(QtDispatcher, SynchronizeRaisesTheWindowThreadsExceptionInTheCaller) {
    TQtDispatcher d;
    std::string caught;
    TFunctionThread worker([&](TFunctionThread& self) {
        try {
            d.Synchronize(self, [] { throw std::runtime_error("display failed"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        d.PostMessage(kDone);
    });
    worker.Start();
    EXPECT_EQ(d.LocalWait({kDone}, kGenerous), kDone);  // the loop itself is unharmed
    worker.WaitFor();
    EXPECT_EQ(caught, "display failed");
}

// The window thread stops a worker that is waiting for a synchronized call
// the window thread will not run (it is busy stopping the worker): the call
// is withdrawn, the worker returns, the owner's join does not dead-lock, and
// the call never runs later.
TEST_F(QtDispatcher, StoppingAThreadWithdrawsItsPendingCall) {
    TQtDispatcher d;
    std::atomic<bool> ran{false};
    std::atomic<int> result{-1};
    TFunctionThread worker([&](TFunctionThread& self) { result = d.Synchronize(self, [&] { ran = true; }) ? 1 : 0; });
    worker.Start();
    while (d.PendingCount() == 0) std::this_thread::yield();  // the call is queued
    worker.TerminateAndWait();  // window thread: stop and join, running nothing
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(d.PendingCount(), 0u);
    d.ProcessMessages();  // its wake-up is still in the runtime's queue
    EXPECT_EQ(d.LocalWait({kDone}, 20), 0);
    EXPECT_FALSE(ran.load());

    // A call made after the stop request does not run either.
    TCancelToken stopped;
    stopped.Cancel();
    std::thread([&] { result = d.Synchronize(stopped, [&] { ran = true; }) ? 1 : 0; }).join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(d.Synchronize(stopped, [&] { ran = true; }));  // also on the window thread
    d.ProcessMessages();
    EXPECT_FALSE(ran.load());
}

// A call already running when the stop request comes is finished and
// reported as run.
TEST_F(QtDispatcher, ACallAlreadyRunningCompletes) {
    TQtDispatcher d;
    bool result = false;
    TFunctionThread* self = nullptr;
    TFunctionThread worker([&](TFunctionThread& t) {
        result = d.Synchronize(t, [&] { self->Terminate(); });
        d.PostMessage(kDone);
    });
    self = &worker;
    worker.Start();
    EXPECT_EQ(d.LocalWait({kDone}, kGenerous), kDone);
    worker.WaitFor();
    EXPECT_TRUE(result);
    EXPECT_TRUE(worker.Terminated());
}

// Many workers calling at once, some of them stopped while they wait: every
// call either ran once on the window thread or was withdrawn, never both.
TEST_F(QtDispatcher, ConcurrentCallsAndStops) {
    TQtDispatcher d;
    constexpr int kWorkers = 6;
    constexpr int kCalls = 200;
    int runs[kWorkers] = {};  // window thread only
    std::atomic<int> reported[kWorkers] = {};
    std::atomic<int> finished{0};
    std::vector<std::unique_ptr<TFunctionThread>> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.push_back(std::make_unique<TFunctionThread>([&, w](TFunctionThread& self) {
            for (int i = 0; i < kCalls && !self.Terminated(); ++i)
                if (d.Synchronize(self, [&, w] { ++runs[w]; })) ++reported[w];
            if (++finished == kWorkers) d.PostMessage(kDone);
        }));
    for (auto& w : workers) w->Start();
    // Serve for a while, then stop the odd workers from inside the loop.
    d.Post([&] {
        for (int w = 1; w < kWorkers; w += 2) workers[w]->Terminate();
    });
    EXPECT_EQ(d.LocalWait({kDone}, kGenerous), kDone);
    for (auto& w : workers) w->WaitFor();
    d.ProcessMessages();
    for (int w = 0; w < kWorkers; ++w) {
        EXPECT_EQ(runs[w], reported[w].load()) << "worker " << w;
        if (w % 2 == 0) {
            EXPECT_EQ(runs[w], kCalls) << "worker " << w;
        }
    }
    EXPECT_EQ(d.PendingCount(), 0u);
}

TEST_F(QtDispatcher, PostReturnsAtOnceAndRunsInOrder) {
    TQtDispatcher d;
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
    d.ProcessMessages();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(messages, std::vector<int>{2005});
    EXPECT_EQ(d.PendingCount(), 0u);
    EXPECT_FALSE(d.QuitReceived());
    d.PostMessage(kQuitMessage);
    d.ProcessMessages();
    EXPECT_TRUE(d.QuitReceived());
    d.Run();  // returns at once: the quit came already
}

// The main loop ends at the quit; what was queued after it stays queued.
TEST_F(QtDispatcher, RunEndsAtTheQuit) {
    TQtDispatcher d;
    std::vector<std::string> seen;
    d.SetMessageHandler([&](int m) { seen.push_back("msg " + std::to_string(m)); });
    d.Post([&] { seen.push_back("work"); });
    d.PostMessage(2010);
    d.Post([&] { d.PostMessage(kQuitMessage); });
    d.Post([&] { seen.push_back("before quit"); });
    std::thread([&] { d.Post([&] { seen.push_back("from worker"); }); }).join();
    d.Run();
    EXPECT_EQ(seen, (std::vector<std::string>{"work", "msg 2010", "before quit", "from worker"}));
    EXPECT_TRUE(d.QuitReceived());
}

// Work and message handlers may raise; the loop goes on and the exception
// handler hears of it.
TEST_F(QtDispatcher, ExceptionsOfPostedWorkReachTheExceptionHandler) {
    TQtDispatcher d;
    std::vector<std::string> errors;
    d.SetExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            errors.push_back(x.what());
        }
    });
    d.SetMessageHandler([](int m) { throw std::runtime_error("message " + std::to_string(m)); });
    bool after = false;
    d.Post([] { throw std::runtime_error("work"); });
    d.PostMessage(2000);
    d.Post([&] { after = true; });
    EXPECT_EQ(d.LocalWait({kDone}, 30), 0);
    EXPECT_TRUE(after);
    EXPECT_EQ(errors, (std::vector<std::string>{"work", "message 2000"}));
}

// The awaited message ends the wait without being dispatched; what came
// before it runs, what comes after it waits for the main loop.
TEST_F(QtDispatcher, LocalWaitEndsAtAnAwaitedMessage) {
    TQtDispatcher d;
    std::vector<std::string> seen;
    d.SetMessageHandler([&](int m) { seen.push_back("msg " + std::to_string(m)); });
    d.Post([&] { seen.push_back("work"); });
    d.PostMessage(2000);  // not awaited here
    d.PostMessage(2012);
    d.Post([&] { seen.push_back("later"); });
    const auto t0 = TClock::now();
    EXPECT_EQ(d.LocalWait({2001, 2012}, 5000), 2012);
    EXPECT_LT(MsSince(t0), 2500);
    EXPECT_EQ(seen, (std::vector<std::string>{"work", "msg 2000"}));
    EXPECT_EQ(d.PendingCount(), 1u);
    d.ProcessMessages();
    EXPECT_EQ(seen.back(), "later");

    // Also when work inside the wait processes messages itself.
    seen.clear();
    d.Post([&] {
        d.ProcessMessages();
        seen.push_back("processed");
    });
    d.PostMessage(2012);
    d.Post([&] { seen.push_back("later"); });
    EXPECT_EQ(d.LocalWait({2012}, 5000), 2012);
    EXPECT_EQ(seen, std::vector<std::string>{"processed"});
    EXPECT_EQ(d.PendingCount(), 1u);
    d.ProcessMessages();
    EXPECT_EQ(seen.back(), "later");
}

TEST_F(QtDispatcher, LocalWaitTimesOut) {
    TQtDispatcher d;
    std::vector<int> messages;
    d.SetMessageHandler([&](int m) { messages.push_back(m); });
    d.PostMessage(2001);  // not awaited: handled, the wait goes on
    auto t0 = TClock::now();
    EXPECT_EQ(d.LocalWait({2000}, 40), 0);
    EXPECT_GE(MsSince(t0), 40);
    EXPECT_LT(MsSince(t0), 2500);
    EXPECT_EQ(messages, std::vector<int>{2001});

    // Work that keeps coming does not stretch the time-out.
    std::atomic<bool> keepBusy{true};
    int busyRuns = 0;
    std::function<void()> busy = [&] {
        ++busyRuns;
        if (keepBusy) d.Post(busy);
    };
    d.Post(busy);
    t0 = TClock::now();
    EXPECT_EQ(d.LocalWait({2010}, 30), 0);
    EXPECT_GE(MsSince(t0), 30);
    EXPECT_LT(MsSince(t0), 2500);
    EXPECT_GT(busyRuns, 1);
    keepBusy = false;
    d.ProcessMessages();
    EXPECT_EQ(d.PendingCount(), 0u);
}

// An application quit arriving during a local wait ends it and is posted
// again, so the main loop (or an outer local wait) still sees it.
TEST_F(QtDispatcher, LocalWaitPassesAQuitOn) {
    TQtDispatcher d;
    bool after = false;
    d.PostMessage(kQuitMessage);
    d.Post([&] { after = true; });
    d.PostMessage(2000);
    EXPECT_EQ(d.LocalWait({2000}, 5000), kQuitMessage);
    EXPECT_FALSE(after);  // the quit came first
    EXPECT_FALSE(d.QuitReceived());
    d.Run();  // the main loop runs what is left and ends at the passed-on quit
    EXPECT_TRUE(after);
    EXPECT_TRUE(d.QuitReceived());

    // Nested: the inner wait passes the quit to the outer one, which passes
    // it to the main loop.
    TQtDispatcher n;
    int inner = 0;
    int outer = 0;
    n.Post([&] {
        outer = n.LocalWait({2001}, 5000);
        // The outer wait ended: the main loop takes over.
    });
    n.Post([&] { inner = n.LocalWait({2010}, 5000); });  // runs inside the outer wait
    n.PostMessage(kQuitMessage);
    const auto t0 = TClock::now();
    n.Run();
    EXPECT_LT(MsSince(t0), 2500);
    EXPECT_EQ(inner, kQuitMessage);
    EXPECT_EQ(outer, kQuitMessage);
    EXPECT_TRUE(n.QuitReceived());
}

// Nested waits: a message only the outer wait awaits is dispatched while the
// inner one runs; the message after the inner one's waits for the outer.
TEST_F(QtDispatcher, NestedLocalWaits) {
    TQtDispatcher d;
    std::vector<std::string> seen;
    d.SetMessageHandler([&](int m) { seen.push_back("msg " + std::to_string(m)); });
    int inner = -5;
    d.Post([&] {
        inner = d.LocalWait({2010}, 5000);
        seen.push_back("inner ended");
    });
    d.PostMessage(2001);  // the outer's, but the inner wait is running
    d.PostMessage(2010);
    d.PostMessage(2001);
    EXPECT_EQ(d.LocalWait({2001}, 5000), 2001);
    EXPECT_EQ(inner, 2010);
    EXPECT_EQ(seen, (std::vector<std::string>{"msg 2001", "inner ended"}));

    // The outer time-out passing during an inner wait ends the outer wait as
    // soon as the inner one has ended.
    int innerResult = -5;
    d.Post([&] { innerResult = d.LocalWait({2010}, 80); });
    const auto t0 = TClock::now();
    EXPECT_EQ(d.LocalWait({2001}, 20), 0);
    EXPECT_GE(MsSince(t0), 80);
    EXPECT_LT(MsSince(t0), 2500);
    EXPECT_EQ(innerResult, 0);
}

// A worker's synchronized calls run inside a local wait, and the message it
// posts afterwards ends that wait: the connection sequence.
TEST_F(QtDispatcher, WorkersAreServedDuringALocalWait) {
    TQtDispatcher d;
    std::vector<int> steps;
    TFunctionThread worker([&](TFunctionThread& self) {
        d.Synchronize(self, [&] { steps.push_back(1); });
        d.Synchronize(self, [&] { steps.push_back(2); });
        d.PostMessage(kDone);
    });
    worker.Start();
    EXPECT_EQ(d.LocalWait({kDone}, kGenerous), kDone);
    worker.WaitFor();
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
}

TEST_F(QtDispatcher, WindowThreadOnlyCalls) {
    TQtDispatcher d;
    int raised = 0;
    std::thread([&] {
        try {
            d.LocalWait({2000}, 0);
        } catch (const EInvalidOperation&) {
            ++raised;
        }
        try {
            d.ProcessMessages();
        } catch (const EInvalidOperation&) {
            ++raised;
        }
        try {
            d.Run();
        } catch (const EInvalidOperation&) {
            ++raised;
        }
    }).join();
    EXPECT_EQ(raised, 3);
}

}  // namespace
}  // namespace qmx
