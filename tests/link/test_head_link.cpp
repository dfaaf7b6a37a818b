// THeadLink with the built-in simulator: the stop of acquisition and its
// commands, the reset button, shutdown in the middle of a start-up, and the
// window thread's handling of a lost link, including a loss that is old news
// by the time the window thread gets to it. Time runs twenty times faster.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_comm.h"
#include "link/head_link.h"
#include "platform/rtl/dispatcher.h"
#include "scaled_clock.h"

namespace qmx::test {
namespace {

// The test dispatcher, with posted work held back on request until the test
// lets it through.
class THoldingDispatcher : public IDispatcher {
public:
    using IDispatcher::Synchronize;
    bool Synchronize(const TCancelToken& cancel, std::function<void()> fn) override {
        return inner.Synchronize(cancel, std::move(fn));
    }
    void Post(std::function<void()> fn) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (hold_) {
                held_.push_back(std::move(fn));
                return;
            }
        }
        inner.Post(std::move(fn));
    }
    void PostMessage(int msg) override { inner.PostMessage(msg); }
    using IDispatcher::LocalWait;
    int LocalWait(const std::set<int>& messages, int64_t timeoutMs) override {
        return inner.LocalWait(messages, timeoutMs);
    }
    bool IsWindowThread() const override { return inner.IsWindowThread(); }

    void Hold() {
        std::lock_guard<std::mutex> lock(mutex_);
        hold_ = true;
    }
    size_t HeldCount() {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_.size();
    }
    // Runs the held work here (the window thread).
    void RunHeld() {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            work.swap(held_);
        }
        for (auto& fn : work) fn();
    }

    TTestDispatcher inner;

private:
    std::mutex mutex_;
    bool hold_ = false;
    std::vector<std::function<void()>> held_;
};

// The scaled clock, which a test can stop: while stopped, time-outs and
// sleeps do not run out (a set event still ends a wait), so a signal
// thread's miss count stands still while the test looks at the link, however
// long the machine keeps the test from running.
class TStoppableClock : public IClock {
public:
    uint64_t TickCount() override { return scaled_.TickCount(); }
    TDateTime Now() override { return scaled_.Now(); }
    void Sleep(int64_t ms) override {
        scaled_.Sleep(ms);
        while (Stopped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    TWaitResult WaitForEvent(TSimpleEvent& event, int64_t timeoutMs) override {
        for (;;) {
            const TWaitResult r = scaled_.WaitForEvent(event, timeoutMs);
            if (r == TWaitResult::wrSignaled || !Stopped) return r;
        }
    }

    std::atomic<bool> Stopped{false};

private:
    TScaledClock<20> scaled_;
};

class HeadLinkTest : public ::testing::Test {
protected:
    HeadLinkTest() { link = std::make_unique<THeadLink>(dispatcher, clock, rotaryClient); }
    ~HeadLinkTest() override {
        link.reset();
        dispatcher.inner.ProcessPending();
    }

    bool Await(const std::function<bool()>& done, int64_t ms = 15000) { return dispatcher.inner.RunUntil(done, ms); }

    void ConnectSimulator() {
        link->State.SimulationMode = true;
        ASSERT_EQ(link->Connect(0, "", "", "QMX50"), 1);
        ASSERT_TRUE(link->Send.SendThreadRunning());
        ASSERT_TRUE(link->Receive.ReceiveThreadRunning());
    }
    // The readout page with a head taken as started up.
    void StartReadout() {
        link->Acquisition.HeadReady = true;
        link->Acquisition.ProgramMode = pgReadout;
        ASSERT_TRUE(link->Signal.UruchomOdczytSygnalu());
    }
    bool AllStopped() {
        return !link->Signal.Running() && !link->Meteo.Running() && !link->Startup.Running() &&
            !link->Send.SendThreadRunning() && !link->Receive.ReceiveThreadRunning();
    }

    TStoppableClock clock;
    THoldingDispatcher dispatcher;
    test::TFakeCommClient rotaryClient{dispatcher};
    std::unique_ptr<THeadLink> link;
};

TEST_F(HeadLinkTest, DisconnectQueuesTheStopCommandsInOrderThenEndsTheThreadsAndCloses) {
    ConnectSimulator();
    std::mutex m;
    std::vector<int> commands;
    link->Send.SetTraceFlags({true, true, true, true, true});
    link->Send.OnSentFrameTrace = [&](const std::string& line) {
        // "<tick> AA,B0,3C,..."
        const size_t at = line.find(" AA,");
        if (at == std::string::npos) return;
        std::lock_guard<std::mutex> lock(m);
        commands.push_back(std::stoi(line.substr(at + 7, 2), nullptr, 16));
    };
    StartReadout();
    ASSERT_TRUE(link->Meteo.UruchomOdczytMeteo());

    EXPECT_TRUE(link->Disconnect());
    EXPECT_TRUE(AllStopped());
    EXPECT_FALSE(link->State.LinkConnected);
    EXPECT_FALSE(link->State.SimulationMode);
    std::lock_guard<std::mutex> lock(m);
    // Stream stop, meteo off (wireless station and meteo), data request,
    // XY and XYZ channels off, then 86 and the stream stop again.
    EXPECT_EQ(commands, (std::vector<int>{60, 122, 71, 61, 63, 65, 64, 89, 94, 86, 60}));
}

// The disconnect waits for its stop commands to reach the head, not for a
// fixed settle time: the last of them (60, the stream stop) has ended the
// simulated streams long before the settle limit. On the real clock.
TEST(HeadLinkDisconnect, ClosesOnceTheStopCommandsAreSent) {
    TSteadyClock clock;
    TTestDispatcher dispatcher;
    test::TFakeCommClient rotaryClient{dispatcher};
    THeadLink link(dispatcher, clock, rotaryClient);
    link.State.SimulationMode = true;
    ASSERT_EQ(link.Connect(0, "", "", "QMX50"), 1);
    ASSERT_TRUE(link.Send.WyslijRamke(0xB0, 50, 0, 0));  // the measurement stream
    ASSERT_TRUE(dispatcher.RunUntil([&] { return link.Simulator.StreamFlags() != 0; }, 5000));
    const uint64_t start = clock.TickCount();
    EXPECT_TRUE(link.Disconnect());
    const uint64_t took = clock.TickCount() - start;
    EXPECT_EQ(link.Simulator.StreamFlags(), 0);
    EXPECT_FALSE(link.Send.SendThreadRunning());
    EXPECT_FALSE(link.Receive.ReceiveThreadRunning());
    EXPECT_LT(took, uint64_t(kDisconnectSettleMs) / 2);
    dispatcher.ProcessPending();
}

// The connect button opens the link through the connection object directly;
// the start-up's reconnect must open that same device again.
TEST_F(HeadLinkTest, StartupReconnectOpensTheDeviceTheLastConnectOpened) {
    link->State.SimulationMode = true;
    ASSERT_EQ(link->Connection.PolaczUrzadzenie(0, "", "Microsoft", "QMX50"), 1);
    link->Startup.Display.ReconnectLink();
    // The disconnect ended the simulation, so the second open reaches for
    // the real device: by the name and stack the first one used.
    EXPECT_FALSE(link->State.SimulationMode);
    EXPECT_EQ(link->Connection.LastConnectArgs().DeviceName, "QMX50");
    EXPECT_EQ(link->Connection.LastConnectArgs().Stack, "Microsoft");
    link->Disconnect();
}

TEST_F(HeadLinkTest, ResetStopsTheAcquisitionThreadsAndAwaitsTheGreeting) {
    ConnectSimulator();
    StartReadout();
    ASSERT_TRUE(link->Meteo.UruchomOdczytMeteo());
    link->State.LinkEvents[leGreeting].ResetEvent();
    // (In simulation the driver refuses the line clear the reset ends with,
    // so its result is false; the simulated head still restarts.)
    link->ResetHead();
    EXPECT_FALSE(link->Signal.Running());
    EXPECT_FALSE(link->Meteo.Running());
    ASSERT_TRUE(Await([&] { return link->State.LinkEvents[leGreeting].IsSet(); }));
    EXPECT_FALSE(link->State.GreetingMode);
    EXPECT_EQ(link->State.HeadProgramState.load(), 2);
    EXPECT_TRUE(link->Send.SendThreadRunning());
}

TEST_F(HeadLinkTest, ShutdownDuringTheStartUpEndsEveryThreadBeforeTheLinkCloses) {
    ConnectSimulator();
    std::vector<int> progress;
    link->Startup.Display.SetProgress = [&](int p) { progress.push_back(p); };
    ASSERT_TRUE(link->StartHeadStartup());
    ASSERT_TRUE(Await([&] { return !progress.empty(); }));  // into the identification
    StartReadout();
    ASSERT_TRUE(link->Meteo.UruchomOdczytMeteo());

    link->Shutdown();
    EXPECT_TRUE(AllStopped());
    EXPECT_FALSE(link->State.LinkConnected);
    EXPECT_FALSE(link->Simulator.DataThreadRunning());
    EXPECT_LT(progress.back(), 100);
    link->Shutdown();  // again: nothing left to do
    EXPECT_TRUE(AllStopped());
}

TEST_F(HeadLinkTest, LostLinkIsStoppedOnTheWindowThreadUnlessTheThreadWasReplacedMeanwhile) {
    ConnectSimulator();
    int heard = 0;
    link->OnLinkLost = [&] { ++heard; };
    dispatcher.Hold();
    // No stream: the signal thread gives the link up after its misses.
    StartReadout();
    ASSERT_TRUE(Await([&] { return dispatcher.HeldCount() == 1; }));
    EXPECT_FALSE(link->Acquisition.HeadReady);
    EXPECT_EQ(link->Acquisition.DeviceState, dsNoLink);

    // The page is entered again before the window thread gets to the loss:
    // a new signal thread runs, and the old loss closes nothing. The clock
    // stands meanwhile, or a slow machine could let the new thread's own
    // misses run out first.
    clock.Stopped = true;
    link->Acquisition.HeadReady = true;
    ASSERT_TRUE(link->Signal.UruchomOdczytSygnalu());
    dispatcher.RunHeld();
    EXPECT_EQ(link->LinkLossStops(), 0);
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(link->Signal.Running());
    EXPECT_TRUE(link->Send.SendThreadRunning());
    EXPECT_TRUE(link->Receive.ReceiveThreadRunning());
    clock.Stopped = false;

    // The new thread's own loss stops everything, then the window hears of it.
    ASSERT_TRUE(Await([&] { return dispatcher.HeldCount() == 1; }));
    dispatcher.RunHeld();
    EXPECT_EQ(link->LinkLossStops(), 1);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(AllStopped());
    EXPECT_FALSE(link->State.LinkConnected);
}

TEST_F(HeadLinkTest, LossStillQueuedWhenTheLinkIsDestroyedDoesNothing) {
    ConnectSimulator();
    dispatcher.Hold();
    StartReadout();
    ASSERT_TRUE(Await([&] { return dispatcher.HeldCount() == 1; }));
    link.reset();
    dispatcher.RunHeld();  // must not touch the destroyed link
    SUCCEED();
}

}  // namespace
}  // namespace qmx::test
