// Worker threads, events, the critical section, cancel tokens and clocks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/rtl/threads.h"

namespace qmx {
namespace {

// Waits (for real, bounded) until pred holds; for hand-overs between threads.
template <class Pred>
bool Eventually(Pred pred, int ms = 5000) {
    // The deadline is on the steady clock, so a change of the wall clock cannot stretch or cut the
    // wait. It is looked at only after pred has failed, so a condition that already holds succeeds
    // even with ms = 0.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

// ---- threads ------------------------------------------------------------------

TEST(Thread, TerminateEndsTheLoopAndTheOwnerJoins) {
    TSimpleEvent running;
    std::atomic<int> rounds{0};
    // The lambda captures running and rounds by reference. Both are declared before t and so are
    // destroyed after it, which keeps them alive for as long as the thread can touch them.
    TFunctionThread t([&](TFunctionThread& self) {
        EXPECT_TRUE(self.IsCurrentThread());
        running.SetEvent();
        while (!self.Terminated()) ++rounds;
    });
    EXPECT_FALSE(t.Started());
    EXPECT_TRUE(t.WaitFor(0));  // never started: nothing to wait for
    t.Start();
    EXPECT_TRUE(t.Started());
    EXPECT_THROW(t.Start(), EInvalidOperation);
    // Holds the test back until the body has been entered; otherwise the checks below could pass
    // merely because the thread had not got going yet.
    ASSERT_EQ(running.WaitFor(5000), TWaitResult::wrSignaled);
    EXPECT_FALSE(t.IsCurrentThread());
    EXPECT_FALSE(t.WaitFor(1));  // still running
    EXPECT_FALSE(t.Finished());
    // Only raises a flag that the loop polls. The same request shows through Terminated and
    // through the thread's cancel token, and the body ends by returning on its own.
    t.Terminate();
    EXPECT_TRUE(t.Terminated());
    EXPECT_TRUE(t.CancelToken().Cancelled());
    t.WaitFor();
    EXPECT_TRUE(t.Finished());
    EXPECT_TRUE(t.WaitFor(0));
    EXPECT_GT(rounds.load(), 0);
    EXPECT_EQ(t.FatalException(), nullptr);
    EXPECT_EQ(t.FatalMessage(), "");
    t.WaitFor();  // joining twice is harmless
}

TEST(Thread, DestroyingTheOwnerStopsAndJoinsTheThread) {
    std::atomic<bool> bodyEnded{false};
    TSimpleEvent running;
    {
        TFunctionThread t([&](TFunctionThread& self) {
            running.SetEvent();
            // Nothing signals this event, so each WaitFor(1) is a pause of about 1 ms between two
            // looks at Terminated.
            TSimpleEvent never;
            while (!self.Terminated()) never.WaitFor(1);
            // Set only after the loop has ended. The check after the block therefore holds only if
            // the destructor both asked for the end and waited for it; bodyEnded lives outside the
            // block so it can still be read then.
            bodyEnded = true;
        });
        t.Start();
        ASSERT_EQ(running.WaitFor(5000), TWaitResult::wrSignaled);
    }
    EXPECT_TRUE(bodyEnded.load());  // ended before the owner was gone
    TFunctionThread neverStarted([](TFunctionThread&) {});
}

// A derived thread that uses its own members stops itself in its own
// destructor, before those members go.
class TCountingThread : public TThread {
public:
    ~TCountingThread() override { TerminateAndWait(); }
    // Has no lock: the worker appends to it, and the test reads it only once TerminateAndWait has
    // joined the worker.
    std::vector<int> Seen;
    // Auto-reset and initially unset, so one SetEvent gives one entry in Seen.
    TSimpleEvent Go{false, false};

protected:
    void Execute() override {
        while (!Terminated()) {
            // Each entry is the size before the push, so the first signal adds 0 and a second
            // would add 1. The 1 ms limit also bounds how long a Terminate goes unnoticed.
            if (Go.WaitFor(1) == TWaitResult::wrSignaled) Seen.push_back(static_cast<int>(Seen.size()));
        }
    }
};

TEST(Thread, DerivedThreadWithMembers) {
    auto t = std::make_unique<TCountingThread>();
    t->Start();
    t->Go.SetEvent();
    // Once the event reads as unset, the worker is past its wait and will push before it looks at
    // Terminated again. Without this step the loop could end before taking the signal, and Seen
    // would stay empty.
    ASSERT_TRUE(Eventually([&] { return !t->Go.IsSet(); }));  // the auto-reset event was taken
    t->TerminateAndWait();
    EXPECT_EQ(t->Seen, std::vector<int>{0});
    // The destructor calls TerminateAndWait a second time, on a thread already joined, and this
    // must not hang or throw.
    t.reset();
}

TEST(Thread, ExceptionsStayInTheThread) {
    // An exception leaving a std::thread's function would end the whole process, so the wrapper
    // has to catch it and keep it for the owner to read after the join.
    TFunctionThread t([](TFunctionThread&) { throw std::runtime_error("boom"); });
    t.Start();
    t.WaitFor();
    EXPECT_TRUE(t.Finished());
    EXPECT_NE(t.FatalException(), nullptr);
    EXPECT_EQ(t.FatalMessage(), "boom");

    // An int carries no what() text, so a fixed message stands in for it.
    TFunctionThread u([](TFunctionThread&) { throw 42; });
    u.Start();
    u.WaitFor();
    EXPECT_EQ(u.FatalMessage(), "Unknown exception");
}

TEST(Thread, WaitingForItselfIsRefused) {
    // 0 means the body did not get that far, 1 that the self-wait returned, 2 that it was refused.
    std::atomic<int> outcome{0};
    TFunctionThread t([&](TFunctionThread& self) {
        try {
            // A thread joining itself would wait for its own end for ever, hence the exception.
            self.WaitFor();
            outcome = 1;
        } catch (const EInvalidOperation&) {
            outcome = 2;
        }
        self.TerminateAndWait();  // allowed: terminates without joining
    });
    t.Start();
    t.WaitFor();
    EXPECT_EQ(outcome.load(), 2);
    EXPECT_TRUE(t.Terminated());
}

// ---- events -------------------------------------------------------------------

TEST(Event, ManualResetStaysSignalledForAllWaiters) {
    TSimpleEvent ev;  // manual reset, not signalled
    EXPECT_FALSE(ev.IsSet());
    EXPECT_EQ(ev.WaitFor(0), TWaitResult::wrTimeout);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    // A waiter may reach WaitFor before or after SetEvent. Both ways it gets through, because a
    // manual-reset event stays set until ResetEvent.
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (ev.WaitFor(kInfinite) == TWaitResult::wrSignaled) ++released;
        });
    ev.SetEvent();
    for (auto& w : waiters) w.join();
    EXPECT_EQ(released.load(), 3);
    EXPECT_EQ(ev.WaitFor(0), TWaitResult::wrSignaled);
    EXPECT_EQ(ev.WaitFor(10), TWaitResult::wrSignaled);
    EXPECT_TRUE(ev.IsSet());
    ev.ResetEvent();
    EXPECT_EQ(ev.WaitFor(0), TWaitResult::wrTimeout);

    TSimpleEvent initiallySet(true, true);
    EXPECT_EQ(initiallySet.WaitFor(0), TWaitResult::wrSignaled);
}

TEST(Event, AutoResetReleasesOneWaiterPerSignal) {
    TSimpleEvent ev(false, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            if (ev.WaitFor(kInfinite) == TWaitResult::wrSignaled) ++released;
        });
    ev.SetEvent();
    ASSERT_TRUE(Eventually([&] { return released.load() == 1; }));
    EXPECT_FALSE(ev.IsSet());  // taken by the one it released
    // Sent only after the first signal was seen to be taken. Two calls in a row could merge into
    // one set state, and the second waiter would then block the join for ever.
    ev.SetEvent();
    for (auto& w : waiters) w.join();
    EXPECT_EQ(released.load(), 2);

    // With nobody waiting, the signal is kept for the next wait, and for that one alone.
    ev.SetEvent();
    EXPECT_EQ(ev.WaitFor(0), TWaitResult::wrSignaled);
    EXPECT_EQ(ev.WaitFor(0), TWaitResult::wrTimeout);
}

TEST(Event, TimedWaits) {
    TSimpleEvent ev;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(ev.WaitFor(3), TWaitResult::wrTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(3));

    // A wait that ends only by the signal, for time-outs long enough to
    // overflow the clock if added naively.
    for (int64_t timeout : {int64_t{3600000}, std::numeric_limits<int64_t>::max(), int64_t{1} << 53}) {
        // The event is manual-reset, so the signal of the previous round would otherwise end this
        // wait at once.
        ev.ResetEvent();
        std::thread setter([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ev.SetEvent();
        });
        // An overflowed deadline would lie in the past and give wrTimeout. On a clock counting
        // nanoseconds in 64 bits, 2^53 ms is about 9e21 ns, far beyond the limit of about 9.2e18,
        // while one hour fits easily.
        EXPECT_EQ(ev.WaitFor(timeout), TWaitResult::wrSignaled) << timeout;
        setter.join();
    }
}

// ---- critical section -----------------------------------------------------------

TEST(CriticalSection, ExcludesOtherThreadsAndIsReentrant) {
    TCriticalSection cs;
    long counter = 0;  // deliberately not atomic
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            for (int k = 0; k < 20000; ++k) {
                TCriticalSectionGuard g(cs);
                ++counter;
            }
        });
    for (auto& w : workers) w.join();
    // 4 workers times 20000 rounds; an increment lost to a race would leave the sum lower.
    EXPECT_EQ(counter, 80000);

    cs.Enter();
    cs.Enter();  // the owner may enter again
    bool otherGot = true;
    // TryEnter has to run on another thread, since the owner would be let in again. The immediate
    // join makes otherGot readable here without a lock.
    std::thread([&] { otherGot = cs.TryEnter(); }).join();
    EXPECT_FALSE(otherGot);
    cs.Leave();
    std::thread([&] { otherGot = cs.TryEnter(); }).join();
    EXPECT_FALSE(otherGot);  // still held once
    cs.Leave();
    std::thread([&] {
        otherGot = cs.TryEnter();
        // The helper that got the section must leave it itself, before its thread ends.
        if (otherGot) cs.Leave();
    }).join();
    EXPECT_TRUE(otherGot);
}

// ---- cancel tokens ----------------------------------------------------------------

TEST(CancelToken, CallbacksRunOnceAndCopiesShareTheFlag) {
    TCancelToken token;
    TCancelToken copy = token;
    int a = 0, b = 0, c = 0;
    token.Subscribe([&] { ++a; });
    uint64_t idB = copy.Subscribe([&] { ++b; });
    copy.Unsubscribe(idB);
    EXPECT_FALSE(copy.Cancelled());
    copy.Cancel();
    EXPECT_TRUE(token.Cancelled());
    // The second Cancel, through the other copy, finds the flag set and runs nothing: a stays 1.
    token.Cancel();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    token.Subscribe([&] { ++c; });  // already cancelled: runs at once
    EXPECT_EQ(c, 1);
    EXPECT_FALSE(TCancelToken().Cancelled());
}

// ---- clocks ------------------------------------------------------------------------

TEST(FakeClock, AutoAdvanceLetsTimePassAtOnce) {
    TFakeClock clock(1000, 45000.5);
    EXPECT_EQ(clock.TickCount(), 1000u);
    EXPECT_EQ(clock.Now(), 45000.5);
    clock.Sleep(250);
    clock.Sleep(0);
    // Zero and negative sleeps add nothing, so the count is 1000 + 250 = 1250.
    clock.Sleep(-5);
    EXPECT_EQ(clock.TickCount(), 1250u);
    // Now counts in days, and a day has 86400000 ms.
    EXPECT_DOUBLE_EQ(clock.Now(), 45000.5 + 250.0 / 86400000.0);
    clock.Advance(50);
    EXPECT_EQ(clock.TickCount(), 1300u);
    // Advance moves the time but is not counted as sleep: the ticks rise by 50, SleptMs stays at
    // 250.
    EXPECT_EQ(clock.SleptMs(), 250u);

    TSimpleEvent manual(true, true), once(false, true), unset;
    EXPECT_EQ(clock.WaitForEvent(manual, 500), TWaitResult::wrSignaled);
    EXPECT_TRUE(manual.IsSet());
    EXPECT_EQ(clock.WaitForEvent(once, 500), TWaitResult::wrSignaled);
    EXPECT_FALSE(once.IsSet());
    EXPECT_EQ(clock.TickCount(), 1300u);  // a signalled event takes no time
    EXPECT_EQ(clock.WaitForEvent(unset, 500), TWaitResult::wrTimeout);
    EXPECT_EQ(clock.TickCount(), 1800u);
    EXPECT_EQ(clock.WaitForEvent(unset, 0), TWaitResult::wrTimeout);
    EXPECT_EQ(clock.TickCount(), 1800u);
    // A timed-out wait counts as sleep: 250 + 500 = 750.
    EXPECT_EQ(clock.SleptMs(), 750u);

    clock.SetNow(46000.25);
    EXPECT_EQ(clock.Now(), 46000.25);
    EXPECT_EQ(clock.TickCount(), 1800u);  // the tick count is not wall time
}

// A worker that gives up after 51 consecutive 500 ms time-outs (with a 10 ms
// pause after each) runs through them in virtual time.
TEST(FakeClock, WorkerRunsThroughTimeOutsInVirtualTime) {
    TFakeClock clock;
    TSimpleEvent frame;
    int misses = 0;
    TFunctionThread t([&](TFunctionThread& self) {
        while (!self.Terminated()) {
            frame.ResetEvent();
            if (clock.WaitForEvent(frame, 500) == TWaitResult::wrSignaled) continue;
            clock.Sleep(10);
            // The pause comes before the count, so the 51st miss has its 10 ms too: 51 * 510 =
            // 26010, and the clock ends at 27010.
            if (++misses == 51) return;
        }
    });
    t.Start();
    t.WaitFor();
    EXPECT_EQ(misses, 51);
    EXPECT_EQ(clock.TickCount(), 1000u + 51 * 510);
}

// In the manual mode the test steps a worker's waits one by one.
TEST(FakeClock, ManualModeStepsAWorker) {
    TFakeClock clock(1000, 45000.0, TFakeClockMode::Manual);
    TSimpleEvent frame;
    struct Record {
        TWaitResult result;
        uint64_t tick;
    };
    std::vector<Record> log;  // written by the worker only between the waits below
    TFunctionThread t([&](TFunctionThread& self) {
        while (!self.Terminated()) {
            TWaitResult r = clock.WaitForEvent(frame, 500);
            // Looked at right after the wait, so the wait that the test releases after Terminate
            // leaves no entry in log.
            if (self.Terminated()) break;
            log.push_back({r, clock.TickCount()});
            // Must follow the wait, or the signal of the second round would also satisfy the third
            // at once.
            frame.ResetEvent();
        }
    });
    t.Start();
    // The worker must have begun its wait, with the deadline at 1000 + 500 = 1500, before the
    // clock is moved; an earlier Advance would shift that deadline.
    ASSERT_TRUE(clock.AwaitWaitCount(1, 5000));
    clock.Advance(499);
    EXPECT_EQ(clock.WaitCount(), 1u);  // the deadline has not come
    clock.Advance(1);
    // The second wait begins only after the first result was logged, which is what allows the test
    // to read log here.
    ASSERT_TRUE(clock.AwaitWaitCount(2, 5000));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].result, TWaitResult::wrTimeout);
    EXPECT_EQ(log[0].tick, 1500u);

    clock.Advance(200);
    // At tick 1700 the second wait still has 300 ms to go until 2000, so the signal ends it and
    // not the time.
    frame.SetEvent();
    ASSERT_TRUE(clock.AwaitWaitCount(3, 5000));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].result, TWaitResult::wrSignaled);
    EXPECT_EQ(log[1].tick, 1700u);

    // Has to come before Advance: a worker woken first could log a third entry. The third wait
    // began at 1700, so 500 ms more reach its deadline.
    t.Terminate();
    clock.Advance(500);  // releases the pending wait
    t.WaitFor();
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(clock.SleptMs(), 1000u);  // the two timed-out waits
}

TEST(FakeClock, ManualSleepBlocksUntilAdvanced) {
    TFakeClock clock(0, 0.0, TFakeClockMode::Manual);
    std::atomic<bool> woke{false};
    TFunctionThread t([&](TFunctionThread&) {
        clock.Sleep(100);
        woke = true;
    });
    t.Start();
    ASSERT_TRUE(clock.AwaitWaitCount(1, 5000));
    clock.Advance(60);
    EXPECT_FALSE(woke.load());
    // 60 + 40 reaches the deadline of 100 exactly, and that is enough to wake the sleeper.
    clock.Advance(40);
    t.WaitFor();
    EXPECT_TRUE(woke.load());
    EXPECT_EQ(clock.TickCount(), 100u);
    // The single Sleep counted as one wait; no second one comes, so this gives up after its 1 ms
    // limit.
    EXPECT_FALSE(clock.AwaitWaitCount(2, 1));
}

TEST(SteadyClock, MonotonicRealTime) {
    TSteadyClock clock;
    uint64_t a = clock.TickCount();
    clock.Sleep(2);
    uint64_t b = clock.TickCount();
    EXPECT_GE(b - a, 2u);
    // The difference of two day counts times 86400 is in seconds; 5 s leaves room for a slow
    // machine.
    EXPECT_LT(std::fabs(clock.Now() - qmx::Now()) * 86400.0, 5.0);
    TSimpleEvent set(true, true), unset;
    EXPECT_EQ(clock.WaitForEvent(set, 1000), TWaitResult::wrSignaled);
    EXPECT_EQ(clock.WaitForEvent(unset, 1), TWaitResult::wrTimeout);
}

}  // namespace
}  // namespace qmx
