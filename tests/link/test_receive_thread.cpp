// The receive thread: its poll loop over the link port, its start and stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "frame_test_util.h"
#include "link/connection.h"
#include "link/head_simulator.h"
#include "link/receive_thread.h"
#include "link/usb_device.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/threads.h"

namespace qmx {
namespace {

using test::Bytes;
using test::Reply;

// A link port that hands out scripted batches, one per read; an empty batch
// reads nothing. Records the largest read asked for and the tick of each read.
class FakePort : public ILinkPort {
public:
    explicit FakePort(IClock& clock) : clock_(clock) {}
    bool WyslijDane(const uint8_t*, int) override { return true; }
    int ReadAvailable(uint8_t* buffer, int maxBytes) override {
        std::lock_guard<std::mutex> lock(m_);
        ticks.push_back(clock_.TickCount());
        largestAsk = std::max(largestAsk, maxBytes);
        if (batches_.empty()) return 0;
        Bytes b = std::move(batches_.front());
        batches_.pop_front();
        const int n = std::min<int>(static_cast<int>(b.size()), maxBytes);
        std::copy(b.begin(), b.begin() + n, buffer);
        return n;
    }
    void Push(Bytes b) {
        std::lock_guard<std::mutex> lock(m_);
        batches_.push_back(std::move(b));
    }
    size_t Reads() {
        std::lock_guard<std::mutex> lock(m_);
        return ticks.size();
    }
    std::vector<uint64_t> Ticks() {
        std::lock_guard<std::mutex> lock(m_);
        return ticks;
    }
    int largestAsk = 0;

private:
    IClock& clock_;
    std::mutex m_;
    std::deque<Bytes> batches_;
    std::vector<uint64_t> ticks;
};

bool WaitUntil(const std::function<bool()>& cond, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ReceiveThreadTest : public ::testing::Test {
protected:
    TLinkState state;
    TFakeClock clock{5000};
    TTestDispatcher dispatcher{&clock};
    FakePort port{clock};
    TAcquisitionState acquisition;
    TReceiveLink link{state, acquisition, port, clock, dispatcher};
};

TEST_F(ReceiveThreadTest, FramesSplitAcrossReadsReachTheParsers) {
    const Bytes f = Reply(0xB0, 5, {0, 0, 0x01, 0x00, 0, 0, 0, 0, 0, 0x01, 0x09, 99});
    port.Push(Bytes(f.begin(), f.begin() + 5));
    port.Push({});
    port.Push(Bytes(f.begin() + 5, f.end()));
    ASSERT_TRUE(link.StartReceiveThread());
    EXPECT_TRUE(link.ReceiveThreadRunning());
    ASSERT_EQ(state.LinkEvents[leMeasurementData].WaitFor(5000), TWaitResult::wrSignaled);
    EXPECT_EQ(state.RawSample.Value, 256);
    EXPECT_EQ(state.StatusWord.load(), 0x0109);
    EXPECT_TRUE(link.StopReceiveThread());
    EXPECT_FALSE(link.ReceiveThreadRunning());
    EXPECT_EQ(state.StatusWord.load(), 0);  // cleared on exit
    EXPECT_FALSE(state.ParsingInProgress.load());
    EXPECT_EQ(port.largestAsk, kReceiveChunkBytes);
}

TEST_F(ReceiveThreadTest, PollsEvery3msAndWaits3msMoreWhenNothingCame) {
    port.Push(Reply(0xB0, 60));  // data
    port.Push({});  // nothing
    port.Push({});
    port.Push(Reply(0xB0, 60));
    ASSERT_TRUE(link.StartReceiveThread());
    ASSERT_TRUE(WaitUntil([&] { return port.Reads() >= 5; }));
    link.StopReceiveThread();
    const auto t = port.Ticks();
    ASSERT_GE(t.size(), 5u);
    EXPECT_EQ(t[1] - t[0], 3u);
    EXPECT_EQ(t[2] - t[1], 6u);
    EXPECT_EQ(t[3] - t[2], 6u);
    EXPECT_EQ(t[4] - t[3], 3u);
}

// A clock that notes, at each pause of the loop, whether the head's
// acknowledgement has been taken yet.
class TPauseWatchClock : public TFakeClock {
public:
    std::function<void()> OnSleep;
    void Sleep(int64_t ms) override {
        if (OnSleep) OnSleep();
        TFakeClock::Sleep(ms);
    }
};

// What a read brings is split before the loop pauses: an acknowledgement
// reaches the send thread 3 ms sooner, for every frame it sends.
TEST(ReceiveThreadOrder, TheBytesReadAreSplitBeforeThePause) {
    TLinkState state;
    TPauseWatchClock clock;
    TTestDispatcher dispatcher{&clock};
    FakePort port{clock};
    TAcquisitionState acquisition;
    TReceiveLink link{state, acquisition, port, clock, dispatcher};
    std::atomic<int> firstPause{-1};  // 1: acknowledged at the first pause after the read
    clock.OnSleep = [&] {
        if (port.Reads() >= 1 && firstPause.load() < 0) firstPause = state.LinkEvents[leAcknowledge].IsSet() ? 1 : 0;
    };
    port.Push(Reply(0xB0, 60));
    ASSERT_TRUE(link.StartReceiveThread());
    ASSERT_TRUE(WaitUntil([&] { return firstPause.load() >= 0; }));
    link.StopReceiveThread();
    EXPECT_EQ(firstPause.load(), 1);
    EXPECT_EQ(state.LastAckCommand.load(), 60);
}

TEST_F(ReceiveThreadTest, StopJoinsPromptlyWhileAHandOverWaitsForTheWindow) {
    std::atomic<int> shown{0};
    link.Display.ShowSystemVersion = [&](uint16_t) { ++shown; };
    port.Push(Reply(0xB0, 83, {0, 7}));
    port.Push(Reply(0xB0, 83, {0, 8}));
    ASSERT_TRUE(link.StartReceiveThread());
    // The window thread (this one) does not serve the call: the thread waits.
    ASSERT_TRUE(WaitUntil([&] { return dispatcher.PendingCount() == 1; }));
    EXPECT_TRUE(state.ParsingInProgress.load());
    EXPECT_EQ(state.LastAckCommand.load(), 83);  // acknowledged before the hand-over
    EXPECT_FALSE(state.ReplyHandedOver.load());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(link.StopReceiveThread());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(link.ReceiveThreadRunning());
    EXPECT_EQ(dispatcher.PendingCount(), 0u);  // the call was withdrawn
    dispatcher.ProcessPending();
    EXPECT_EQ(shown.load(), 0);
    EXPECT_FALSE(state.ParsingInProgress.load());
}

TEST_F(ReceiveThreadTest, HandOversRunOnTheWindowThreadBeforeTheReplyIsMarked) {
    std::thread::id shownOn;
    bool markedBefore = true;
    link.Display.ShowSystemVersion = [&](uint16_t) {
        shownOn = std::this_thread::get_id();
        markedBefore = state.ReplyHandedOver.load();
    };
    port.Push(Reply(0xB0, 83, {0, 7}));
    ASSERT_TRUE(link.StartReceiveThread());
    // Served by this thread, the window thread (real time: the receive
    // thread's polling runs the fake clock's time-outs out at once).
    ASSERT_TRUE(WaitUntil([&] {
        dispatcher.ProcessPending();
        return state.ReplyHandedOver.load();
    }));
    EXPECT_EQ(shownOn, std::this_thread::get_id());
    EXPECT_FALSE(markedBefore);
    EXPECT_TRUE(link.StopReceiveThread());
}

TEST_F(ReceiveThreadTest, ARestartedThreadStartsWithAnEmptySplitter) {
    const Bytes f = Reply(0xB0, 83, {0, 7});
    port.Push(Bytes(f.begin(), f.begin() + 9));
    ASSERT_TRUE(link.StartReceiveThread());
    // The read after the batch orders its splitting before this look (the
    // port's lock); nothing more comes meanwhile.
    ASSERT_TRUE(WaitUntil([&] { return port.Reads() >= 2; }));
    EXPECT_EQ(link.Thread()->Parser().SplitState(), 9);
    ASSERT_TRUE(link.StopReceiveThread());
    // The rest of the old frame is not taken for a frame; the next one is.
    port.Push(Bytes(f.begin() + 9, f.end()));
    port.Push(Reply(0xB0, 60));
    ASSERT_TRUE(link.StartReceiveThread());
    ASSERT_EQ(state.LinkEvents[leAcknowledge].WaitFor(5000), TWaitResult::wrSignaled);
    EXPECT_EQ(state.LastAckCommand.load(), 60);
    EXPECT_TRUE(link.StopReceiveThread());
    EXPECT_TRUE(link.StopReceiveThread());  // stopping a stopped link is fine
}

TEST_F(ReceiveThreadTest, StartTwiceKeepsOneThread) {
    ASSERT_TRUE(link.StartReceiveThread());
    const auto* first = link.Thread();
    ASSERT_TRUE(link.StartReceiveThread());
    EXPECT_EQ(link.Thread(), first);
    EXPECT_TRUE(link.StopReceiveThread());
    EXPECT_EQ(link.Thread(), nullptr);
}

// A link that queues bytes as a device does: a read takes what is there, up
// to the size asked for, and the rest waits for the next read.
class QueuePort : public ILinkPort {
public:
    bool WyslijDane(const uint8_t*, int) override { return true; }
    int ReadAvailable(uint8_t* buffer, int maxBytes) override {
        std::lock_guard<std::mutex> lock(m_);
        const int n = std::min<int>(static_cast<int>(queue_.size()), maxBytes);
        std::copy(queue_.begin(), queue_.begin() + n, buffer);
        queue_.erase(queue_.begin(), queue_.begin() + n);
        return n;
    }
    void Push(const Bytes& b) {
        std::lock_guard<std::mutex> lock(m_);
        queue_.insert(queue_.end(), b.begin(), b.end());
    }
    size_t Queued() {
        std::lock_guard<std::mutex> lock(m_);
        return queue_.size();
    }

private:
    std::mutex m_;
    std::deque<uint8_t> queue_;
};

// A full pass of the link: the link holds a batch of exactly the bytes one
// pass may take, or more, when the thread reads. Every frame arrives,
// whichever frame straddles the end of a pass, and none fails its CRC.
TEST(ReceiveThreadPass, AFullPassLosesNoByte) {
    for (const size_t batch : {size_t(65000), size_t(65168)}) {
        SCOPED_TRACE(batch);
        TLinkState state;
        TFakeClock clock{5000};
        TTestDispatcher dispatcher{&clock};
        QueuePort port;
        TAcquisitionState acquisition;
        TReceiveLink link{state, acquisition, port, clock, dispatcher};
        // FFT frames of the first head line, numbered in their first sample.
        const size_t frames = (batch + 15) / 16;
        Bytes stream;
        for (size_t i = 0; i < frames; ++i) {
            const Bytes f = Reply(0xB0, 9, {0, uint8_t(i & 0xFF), uint8_t(i >> 8)});
            stream.insert(stream.end(), f.begin(), f.end());
        }
        // The batch is all there before the first read; the rest of its last
        // frame comes after it.
        port.Push(Bytes(stream.begin(), stream.begin() + std::ptrdiff_t(batch)));
        ASSERT_TRUE(link.StartReceiveThread());
        ASSERT_TRUE(WaitUntil([&] { return port.Queued() == 0; }));
        port.Push(Bytes(stream.begin() + std::ptrdiff_t(batch), stream.end()));
        // Stopping ends the split of a pass in progress, so the thread is
        // stopped only once every frame has arrived (or the wait gave up).
        WaitUntil([&] { return state.FftSamples.Count() >= 4 * frames; });
        EXPECT_EQ(port.Queued(), 0u);
        ASSERT_TRUE(link.StopReceiveThread());

        EXPECT_EQ(state.CrcErrorCount.load(), 0);
        EXPECT_EQ(state.FftSamples.Count(), 4 * frames);
        for (size_t i = 0; i < frames && 4 * i < state.FftSamples.Count(); ++i) {
            if (state.FftSamples.At(4 * i) != int32_t(i)) {
                ADD_FAILURE() << "frame " << i << " missing";
                break;
            }
        }
    }
}

// ---- the simulated head: the reader waits for its queue -------------------------

// A clock that counts the pauses and waits the receive thread begins.
class TPauseCountClock : public TFakeClock {
public:
    using TFakeClock::TFakeClock;
    std::atomic<uint64_t> Pauses{0};
    void Sleep(int64_t ms) override {
        if (!inWait_) ++Pauses;
        TFakeClock::Sleep(ms);
    }
    // A timed-out wait passes its time through Sleep: one pause all the same.
    TWaitResult WaitForEvent(TSimpleEvent& event, int64_t timeoutMs) override {
        ++Pauses;
        inWait_ = true;
        const TWaitResult r = TFakeClock::WaitForEvent(event, timeoutMs);
        inWait_ = false;
        return r;
    }

private:
    static thread_local bool inWait_;
};

thread_local bool TPauseCountClock::inWait_ = false;

// The receive thread on the simulated USB device, through the connection as
// the program wires it; the simulator's data thread is not started, so only
// what a test queues arrives.
struct TSimulatedLinkRig {
    explicit TSimulatedLinkRig(TFakeClockMode mode) : clock(1000, 45000.5, mode) {
        state.SimulationMode = true;
        usb.Open("QMX50");
    }
    // A thread left pausing on the manual clock (a failed test) is moved on
    // until it has stopped.
    ~TSimulatedLinkRig() {
        std::atomic<bool> stopped{false};
        std::thread stopper([&] {
            link.StopReceiveThread();
            stopped = true;
        });
        while (!stopped) {
            clock.Advance(kReceiveInputWaitMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        stopper.join();
    }
    TLinkState state;
    TPauseCountClock clock;
    TTestDispatcher dispatcher{&clock};
    TFtDriver driver;
    THeadSimulator sim{state, clock};
    TUsbDevice usb{state, driver, &sim};
    TUsbDeviceLinkAdapter adapter{usb};
    TLinkConnection connection{state, dispatcher, clock, TLinkDevices{&adapter}};
    TAcquisitionState acquisition;
    TReceiveLink link{state, acquisition, connection, clock, dispatcher};
};

// Polling an idle simulator every 6 ms cost a wake-up (and its pauses) 167
// times a second while nothing changed.
TEST(ReceiveThreadOnSimulator, AnIdleLinkWakesTheReaderOnlyAtTheWaitsEnd) {
    TSimulatedLinkRig rig(TFakeClockMode::AutoAdvance);
    ASSERT_TRUE(rig.link.StartReceiveThread());
    ASSERT_TRUE(WaitUntil([&] { return rig.clock.SleptMs() >= 5000; }));
    // Bytes queued now reach the splitter.
    rig.sim.QueueFrame(0xB0, 5, {0, 0, 0x01, 0x00, 0, 0, 0, 0, 0, 0x01, 0x09, 99});
    ASSERT_EQ(rig.state.LinkEvents[leMeasurementData].WaitFor(5000), TWaitResult::wrSignaled);
    EXPECT_EQ(rig.state.RawSample.Value, 256);
    rig.link.StopReceiveThread();
    const double pausesPerSecond = 1000.0 * double(rig.clock.Pauses.load()) / double(rig.clock.SleptMs());
    EXPECT_LE(pausesPerSecond, 1000.0 / kReceiveInputWaitMs + 1) << rig.clock.Pauses.load() << " pauses in "
                                                                   << rig.clock.SleptMs() << " ms";
}

// Queued bytes end the wait at once, without the clock moving on; a stop
// ends it too.
TEST(ReceiveThreadOnSimulator, QueuedBytesAndAStopEndTheWaitAtOnce) {
    TSimulatedLinkRig rig(TFakeClockMode::Manual);
    ASSERT_TRUE(rig.link.StartReceiveThread());
    ASSERT_TRUE(rig.clock.AwaitWaitCount(1, 5000));
    rig.sim.QueueFrame(0xB0, 5, {0, 0, 0x01, 0x00, 0, 0, 0, 0, 0, 0x01, 0x09, 99});
    EXPECT_EQ(rig.state.LinkEvents[leMeasurementData].WaitFor(5000), TWaitResult::wrSignaled);
    // No pause after the read: straight to the wait for more.
    ASSERT_TRUE(rig.clock.AwaitWaitCount(2, 5000));
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        rig.link.StopReceiveThread();
        stopped = true;
    });
    const bool promptly = WaitUntil([&] { return stopped.load(); });
    if (!promptly) rig.clock.Advance(kReceiveInputWaitMs);  // lets the thread end all the same
    stopper.join();
    EXPECT_TRUE(promptly);
}

}  // namespace
}  // namespace qmx
