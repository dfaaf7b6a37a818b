/*
 * Checks how TSendLink queues, repeats, traces and drops frames, using a port that records writes
 * and plays the head's part. A frame goes from WyslijRamke into the link's ring, and the send
 * thread takes it out and calls WyslijDane, which notes the tick and places the acknowledgement in
 * the shared TLinkState before it returns. On the fake clock time moves only through waits or
 * Advance, so the spacing between writes can be compared exactly. Tests call AwaitWrites before
 * StopSendThread, because a stop abandons frames that are still queued.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "link/send_thread.h"
#include "platform/rtl/dispatcher.h"

namespace qmx {
namespace {

// The head side of the link: records every write with the clock's tick and
// answers as the receive thread would (LastAckCommand, then the event).
class FakePortSendThread : public ILinkPort {
public:
    // The tick is read when the write begins, before a closed gate can hold it, so it gives the
    // start of the write and not its end.
    struct Write {
        uint64_t tick;
        TRamkaKomendy frame;
    };
    // The two fields are independent: a write can report failure and still bring an
    // acknowledgement, which one of the retry cases relies on.
    struct Answer {
        bool written = true;
        int ack = -1;  // command to acknowledge, -1 for none
    };
    // Decides the answer to the n-th write (0-based); the default
    // acknowledges the frame's own command.
    std::function<Answer(const TRamkaKomendy&, size_t n)> reply;

    FakePortSendThread(TLinkState& state, IClock& clock) : state_(state), clock_(clock) {}

    // Runs on the send thread: records the frame, waits while the gate is closed, then answers.
    // Recording first lets AwaitWrites see a write that is still being held.
    bool WyslijDane(const uint8_t* data, int count) override {
        EXPECT_EQ(count, 8);
        TRamkaKomendy f;
        std::copy(data, data + 8, f.Bytes.begin());
        size_t n;
        {
            // The wait below releases the mutex, so the test can still call Writes, AwaitWrites
            // and OpenGate while the send thread is held here.
            std::unique_lock<std::mutex> lock(mutex_);
            n = writes_.size();
            writes_.push_back({clock_.TickCount(), f});
            cv_.notify_all();
            cv_.wait(lock, [&] { return gateOpen_; });
        }
        // Called without the mutex, so tests set reply before they start the thread.
        const Answer a = reply ? reply(f, n) : Answer{true, f.Command()};
        // Zero is a real acknowledgement number here; only a negative value means silence. One
        // retry case answers with 0 to stand for another command.
        if (a.ack >= 0) {
            // The number goes in before the event that announces it. Both are in place before the
            // write returns, so an acknowledged frame costs no waiting time and only the pause
            // after it shows in the ticks.
            state_.LastAckCommand.store(a.ack);
            state_.LinkEvents[leAcknowledge].SetEvent();
        }
        return a.written;
    }
    // Answers reach the link through the shared state, so there are never any received bytes to
    // offer.
    int ReadAvailable(uint8_t*, int) override { return 0; }

    // Holds each write that reaches the gate from now on. OpenGate has to follow before the thread
    // is stopped, since a held thread cannot leave WyslijDane.
    void CloseGate() {
        std::lock_guard<std::mutex> lock(mutex_);
        gateOpen_ = false;
    }
    void OpenGate() {
        std::lock_guard<std::mutex> lock(mutex_);
        gateOpen_ = true;
        cv_.notify_all();
    }
    // Waits (real time, bounded) until n writes have begun.
    bool AwaitWrites(size_t n) {
        // The count runs from the creation of the port, not from the previous call. The time limit
        // turns a missing write into a failed assertion instead of a hanging test.
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return writes_.size() >= n; });
    }
    // Returns a copy taken under the lock, so a test can look at it while the thread goes on
    // writing.
    std::vector<Write> Writes() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return writes_;
    }

private:
    // State and clock must be the same objects the link uses: acknowledgements travel through the
    // first, and write ticks are compared with the link's waits through the second.
    TLinkState& state_;
    IClock& clock_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Write> writes_;
    bool gateOpen_ = true;
};

class SendThreadTest : public ::testing::Test {
protected:
    void SetUp() override { Build(TFakeClockMode::AutoAdvance); }
    // The gate opens first because a write held there would keep the thread from ending. The stop
    // comes before the members are destroyed, as the thread uses the port, the clock and the
    // state.
    void TearDown() override {
        port->OpenGate();
        EXPECT_TRUE(link->StopSendThread());
    }

    // Replaces clock, port and link, so write numbers start again at 0 and the new port has no
    // reply set. The state, the dispatcher and the collected traces are kept.
    void Build(TFakeClockMode mode, uint64_t startTick = 1000) {
        if (link) {
            port->OpenGate();
            link->StopSendThread();
        }
        // The link goes before the port, and both before the clock is replaced, since each holds
        // references to what goes after it.
        link.reset();
        port.reset();
        clock = std::make_unique<TFakeClock>(startTick, 45000.5, mode);
        port = std::make_unique<FakePortSendThread>(state, *clock);
        link = std::make_unique<TSendLink>(state, *port, *clock, dispatcher);
        // The trace callbacks can run on whichever thread queues a frame, including a test's
        // worker, hence the mutex around both lists.
        link->OnSentFrameTrace = [this](const std::string& s) {
            std::lock_guard<std::mutex> lock(traceMutex);
            traces.push_back(s);
        };
        link->OnDroppedFrameTrace = [this](const std::string& s) {
            std::lock_guard<std::mutex> lock(traceMutex);
            drops.push_back(s);
        };
    }

    // Write ticks relative to the first write.
    std::vector<uint64_t> Offsets(const std::vector<FakePortSendThread::Write>& w, size_t from, size_t to) {
        // The range excludes to, and the first entry is 0: ticks 1000, 1003, 1006 give 0, 3, 6.
        std::vector<uint64_t> r;
        for (size_t i = from; i < to; ++i) r.push_back(w[i].tick - w[from].tick);
        return r;
    }

    TLinkState state;
    TTestDispatcher dispatcher;  // the test's thread is the window thread
    std::unique_ptr<TFakeClock> clock;
    std::unique_ptr<FakePortSendThread> port;
    std::unique_ptr<TSendLink> link;
    std::mutex traceMutex;
    std::vector<std::string> traces;
    std::vector<std::string> drops;
};

// Before a start and after a stop WyslijRamke refuses the frame. The empty write list shows that
// the frame refused before the start was not kept for the thread that started later.
TEST_F(SendThreadTest, WithoutThreadNothingIsQueued) {
    EXPECT_FALSE(link->WyslijRamke(0xB0, 50, 0, 0));
    ASSERT_TRUE(link->StartSendThread());
    EXPECT_TRUE(link->StartSendThread());  // already running: nothing new
    EXPECT_TRUE(link->SendThreadRunning());
    ASSERT_TRUE(link->StopSendThread());
    EXPECT_FALSE(link->SendThreadRunning());
    EXPECT_FALSE(link->WyslijRamke(0xB0, 50, 0, 0));
    EXPECT_TRUE(port->Writes().empty());
    EXPECT_TRUE(link->StopSendThread());  // nothing to stop
}

TEST_F(SendThreadTest, AcknowledgedFramesGoOutOnceEach3MsApart) {
    ASSERT_TRUE(link->StartSendThread());
    EXPECT_TRUE(link->WyslijRamke(0xB0, 50, 0, 1));
    EXPECT_TRUE(link->WyslijRamke(0xAD, 15, 0, 0));
    EXPECT_TRUE(link->WyslijRamke(0xD5, 9, 3, 0));
    ASSERT_TRUE(port->AwaitWrites(3));
    ASSERT_TRUE(link->StopSendThread());
    const auto w = port->Writes();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].frame, MakeCommandFrame(0xB0, 50, 0, 1));
    EXPECT_EQ(w[1].frame, MakeCommandFrame(0xAD, 15, 0, 0));
    EXPECT_EQ(w[2].frame, MakeCommandFrame(0xD5, 9, 3, 0));
    EXPECT_EQ(Offsets(w, 0, 3), (std::vector<uint64_t>{0, 3, 6}));
}

// The outcome of one frame under a given head behaviour: the offsets of its
// writes, and the next frame (command 99, always acknowledged) follows.
struct RetryCase {
    const char* name;
    std::function<FakePortSendThread::Answer(const TRamkaKomendy&, size_t)> reply;
    std::vector<uint64_t> writeOffsets;  // of command 50, from its first write
    // Counted from the first write of command 50, like writeOffsets, so it includes all tries and
    // the 3 ms pause.
    uint64_t nextFrameOffset;
};

TEST_F(SendThreadTest, RetriesAndAcknowledgementRules) {
    // Command 99 is queued behind the tested frame; the tick of its write shows when the link was
    // done with command 50.
    const auto sentinelAcked = [](const TRamkaKomendy& f) { return f.Command() == 99; };
    const RetryCase cases[] = {
        {"never answered: six writes, waits 100,100,100,100,150,225",
         [&](const TRamkaKomendy& f, size_t) {
             // Four waits of 100 put the fifth write at 400, the wait of 150 puts the sixth at
             // 550, and the last wait of 225 ends at 775. After the pause command 99 goes out at
             // 778.
             return FakePortSendThread::Answer{true, sentinelAcked(f) ? 99 : -1};
         },
         {0, 100, 200, 300, 400, 550},
         775 + 3},
        {"answered at the third write",
         [&](const TRamkaKomendy& f, size_t n) {
             // The index n counts writes of both frames, so writes 0 and 1 stay silent, write 2 is
             // acknowledged at 200, and command 99 as write 3 is acknowledged too.
             return FakePortSendThread::Answer{true, n >= 2 ? f.Command() : -1};
         },
         {0, 100, 200},
         200 + 3},
        {"another command's acknowledgement uses the try at once",
         [&](const TRamkaKomendy& f, size_t n) {
             // Acknowledgement 0 does not match command 50, yet it ends the wait. The repeat
             // therefore follows in the same tick, and the third write gets the right number.
             return FakePortSendThread::Answer{true, n >= 2 ? f.Command() : 0};
         },
         {0, 0, 0},
         3},
        {"only foreign acknowledgements: given up after six writes",
         [&](const TRamkaKomendy& f, size_t) {
             // 51 never matches 50, so all six tries are used up without any time passing.
             return FakePortSendThread::Answer{true, sentinelAcked(f) ? 99 : 51};
         },
         {0, 0, 0, 0, 0, 0},
         3},
        {"failed writes use the tries without waiting",
         [&](const TRamkaKomendy& f, size_t) {
             // The write fails and nothing is acknowledged; offsets of 0 show that the link does
             // not wait for an answer to a frame that never went out.
             return FakePortSendThread::Answer{sentinelAcked(f), sentinelAcked(f) ? 99 : -1};
         },
         {0, 0, 0, 0, 0, 0},
         3},
        {"a failed write uses its try even when an acknowledgement arrives",
         [&](const TRamkaKomendy& f, size_t n) {
             // Write 0 fails although command 50 is acknowledged, so a second write is needed: two
             // writes at offset 0, then command 99 after the pause.
             return FakePortSendThread::Answer{n >= 1 || sentinelAcked(f), f.Command()};
         },
         {0, 0},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(TFakeClockMode::AutoAdvance);
        port->reply = c.reply;
        ASSERT_TRUE(link->StartSendThread());
        EXPECT_TRUE(link->WyslijRamke(0xB0, 50, 0, 0));
        EXPECT_TRUE(link->WyslijRamke(0xB0, 99, 0, 0));
        const size_t n = c.writeOffsets.size();
        ASSERT_TRUE(port->AwaitWrites(n + 1));
        ASSERT_TRUE(link->StopSendThread());
        const auto w = port->Writes();
        // The exact count, with command 99 in the last place, rules out a try too many as well as
        // one too few.
        ASSERT_EQ(w.size(), n + 1);
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(w[i].frame.Command(), 50) << i;
        EXPECT_EQ(Offsets(w, 0, n), c.writeOffsets);
        EXPECT_EQ(w[n].frame.Command(), 99);
        EXPECT_EQ(w[n].tick - w[0].tick, c.nextFrameOffset);
    }
}

TEST(Acknowledgement, WhichCommandsEndTheWait) {
    struct Case {
        int command, p1, p2, lastAck;
        bool acknowledged;
    };
    // A shifted value such as 97 << 8 puts 97 in the high byte of its parameter and 0 in the low
    // one, so these rows show that each byte is looked at by itself.
    const Case cases[] =
        {
            {50, 0, 0, 50, true},
            {50, 0, 0, 0, false},
            {50, 0, 0, 51, false},
            {0x82, 0, 0, 0x82, true},
            {0x82, 97, 0, 97, true},
            {0x82, 0, 99, 99, true},
            {0x82, 97 << 8, 0, 97, true},  // any of the four parameter bytes
            {0x82, 0, 99 << 8, 99, true},
            {0x82, 97, 0, 99, true},  // either table reply counts once a parameter names a table
            {0x82, 0, 0, 97, false},  // no table named
            {0x82, 98, 0, 98, false},
            {0x82, 97, 0, 98, false},
            {0x52, 97, 0, 97, false},  // only command 0x82 has the table rule
            {97, 0, 0, 99, false},
        };
    for (const auto& c : cases)
        EXPECT_EQ(AcknowledgesFrame(MakeCommandFrame(0xB0, c.command, c.p1, c.p2), c.lastAck), c.acknowledged)
            << c.command << " " << c.p1 << " " << c.p2 << " ack " << c.lastAck;
}

// Parameter 97 is answered with 99. Two writes 3 ms apart show that the first try was accepted; a
// rejected answer would have repeated command 0x82.
TEST_F(SendThreadTest, TableReplyAcknowledgesCommand0x82) {
    port->reply = [](const TRamkaKomendy& f, size_t) {
        return FakePortSendThread::Answer{true, f.Command() == 0x82 ? 99 : f.Command()};
    };
    ASSERT_TRUE(link->StartSendThread());
    EXPECT_TRUE(link->WyslijRamke(0xB0, 0x82, 97, 0));
    EXPECT_TRUE(link->WyslijRamke(0xB0, 50, 0, 0));
    ASSERT_TRUE(port->AwaitWrites(2));
    ASSERT_TRUE(link->StopSendThread());
    const auto w = port->Writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[1].frame.Command(), 50);
    EXPECT_EQ(w[1].tick - w[0].tick, 3u);
}

TEST_F(SendThreadTest, QueueKeepsOrderAcrossTheRingsEnd) {
    ASSERT_TRUE(link->StartSendThread());
    // Three rounds of 90 walk the indices past slot 100 and back to 0.
    std::vector<TRamkaKomendy> expected;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 90; ++i) {
            const int k = round * 90 + i;
            // The command repeats every seven frames, but k in the first parameter makes each
            // frame unique, so a lost or swapped frame shows in the comparison.
            expected.push_back(MakeCommandFrame(0xB0, 50 + k % 7, k, 0));
            ASSERT_TRUE(link->WyslijRamke(0xB0, 50 + k % 7, k, 0));
        }
        // Emptying the queue after each round keeps at most 90 frames in its 101 slots, so no
        // frame is refused while the indices wrap.
        ASSERT_TRUE(port->AwaitWrites(expected.size()));
    }
    ASSERT_TRUE(link->StopSendThread());
    const auto w = port->Writes();
    ASSERT_EQ(w.size(), expected.size());
    for (size_t i = 0; i < w.size(); ++i) ASSERT_EQ(w[i].frame, expected[i]) << i;
    EXPECT_EQ(link->DroppedFrameCount(), 0u);
}

TEST_F(SendThreadTest, FullQueueDropsNewFramesAndNeverOverwritesQueuedOnes) {
    port->CloseGate();
    ASSERT_TRUE(link->StartSendThread());
    ASSERT_TRUE(link->WyslijRamke(0xB0, 60, 0, 0));  // taken by the thread, held in the write
    // Frame 60 must have left the ring before it is filled, or it would still take a slot and the
    // last of the 101 frames would be refused.
    ASSERT_TRUE(port->AwaitWrites(1));
    // All 101 slots take a frame.
    for (int i = 0; i < kSendRingSlots; ++i) ASSERT_TRUE(link->WyslijRamke(0xAD, 2, i, 0)) << i;

    // The window thread never waits: dropped at once, no time passes.
    const uint64_t t0 = clock->TickCount();
    EXPECT_FALSE(link->WyslijRamke(0xB0, 51, 1, 0));
    EXPECT_EQ(clock->TickCount(), t0);
    EXPECT_EQ(link->DroppedFrameCount(), 1u);

    // Another thread waits for room, then drops.
    bool workerResult = true;
    // The result starts as true, so the check below passes only if the call really returned false.
    std::thread worker([&] { workerResult = link->WyslijRamke(0xB0, 51, 2, 0); });
    worker.join();
    EXPECT_FALSE(workerResult);
    // The send thread is held at the gate and cannot wait on the clock, so the time that passed is
    // the worker's wait alone.
    EXPECT_EQ(clock->TickCount() - t0, static_cast<uint64_t>(kFullQueueWaitMs));
    EXPECT_EQ(link->DroppedFrameCount(), 2u);
    {
        std::lock_guard<std::mutex> lock(traceMutex);
        ASSERT_EQ(drops.size(), 2u);
        EXPECT_EQ(drops[0],
                  FormatSentFrameTrace(t0, MakeCommandFrame(0xB0, 51, 1, 0)) + " dropped: send queue full (1)");
        // A four-digit tick and its space take 5 characters and seven bytes with their commas 21,
        // together 26. Command 51 appears as 33, and a parameter's high byte comes first: 1 is
        // 00,01.
        EXPECT_EQ(drops[0].substr(0, 26), std::to_string(t0) + " AA,B0,33,00,01,00,00,");
        EXPECT_NE(drops[1].find("AA,B0,33,00,02,00,00,"), std::string::npos);
        EXPECT_NE(drops[1].find(" dropped: send queue full (2)"), std::string::npos);
    }

    // Released, the thread sends everything that was queued, in order.
    port->OpenGate();
    ASSERT_TRUE(port->AwaitWrites(1 + kSendRingSlots));
    ASSERT_TRUE(link->StopSendThread());
    const auto w = port->Writes();
    ASSERT_EQ(w.size(), 1u + kSendRingSlots);
    EXPECT_EQ(w[0].frame.Command(), 60);
    for (int i = 0; i < kSendRingSlots; ++i) ASSERT_EQ(w[1 + i].frame, MakeCommandFrame(0xAD, 2, i, 0)) << i;
}

TEST_F(SendThreadTest, WaitingProducerGetsInWhenRoomAppears) {
    Build(TFakeClockMode::Manual);
    port->CloseGate();
    ASSERT_TRUE(link->StartSendThread());
    ASSERT_TRUE(link->WyslijRamke(0xB0, 60, 0, 0));
    ASSERT_TRUE(port->AwaitWrites(1));
    for (int i = 0; i < kSendRingSlots; ++i) ASSERT_TRUE(link->WyslijRamke(0xAD, 2, i, 0));

    // Read before the worker starts and while the gate holds the send thread, so the next wait
    // counted is the producer's own.
    const uint64_t waits = clock->WaitCount();
    bool workerResult = false;
    std::thread worker([&] { workerResult = link->WyslijRamke(0xB0, 51, 0, 0); });
    ASSERT_TRUE(clock->AwaitWaitCount(waits + 1, 5000));  // the producer waits for room
    port->OpenGate();  // frame 60 acknowledged; the thread pauses 3 ms
    ASSERT_TRUE(clock->AwaitWaitCount(waits + 2, 5000));
    // Manual time moves only here, so the producer is still waiting when the pause ends and a slot
    // becomes free.
    clock->Advance(kSendPauseMs);  // the thread takes the next frame: a slot is free
    worker.join();
    EXPECT_TRUE(workerResult);
    EXPECT_EQ(link->DroppedFrameCount(), 0u);
    {
        std::lock_guard<std::mutex> lock(traceMutex);
        EXPECT_TRUE(drops.empty());
    }
}

// The disconnect's wait for its stop commands: over once the last frame is
// through, bounded while a frame is still on its way. On the real clock, as
// the wait looks at the queue between real pauses.
TEST(SendLinkWait, EndsWhenTheQueueIsThroughOrAtItsLimit) {
    TLinkState state;
    TSteadyClock clock;
    TTestDispatcher dispatcher;
    FakePortSendThread port(state, clock);
    TSendLink link(state, port, clock, dispatcher);
    EXPECT_TRUE(link.WaitUntilSent(1000));  // no thread: nothing to wait for
    ASSERT_TRUE(link.StartSendThread());
    for (int command : {60, 89, 94, 86}) EXPECT_TRUE(link.WyslijRamke(0xB0, command, 0, 0));
    uint64_t start = clock.TickCount();
    EXPECT_TRUE(link.WaitUntilSent(1000));
    EXPECT_EQ(port.Writes().size(), 4u);
    // Each frame is acknowledged at once and followed by a short pause, so the wait must end well
    // before its limit of 1000 ms.
    EXPECT_LT(clock.TickCount() - start, 500u);

    // A write that does not come back: the wait ends at its limit.
    port.CloseGate();
    EXPECT_TRUE(link.WyslijRamke(0xB0, 60, 0, 0));
    // The four earlier writes count too, so the fifth is the held one. From here the frame is out
    // of the queue but its write has not returned.
    ASSERT_TRUE(port.AwaitWrites(5));
    start = clock.TickCount();
    // An empty queue is not enough: the frame still inside the port's write has to keep the wait
    // going until the limit.
    EXPECT_FALSE(link.WaitUntilSent(300));
    EXPECT_GE(clock.TickCount() - start, 300u);
    port.OpenGate();
    EXPECT_TRUE(link.WaitUntilSent(1000));
    EXPECT_TRUE(link.StopSendThread());
}

TEST_F(SendThreadTest, StopDuringAcknowledgementWaitReturnsPromptly) {
    // Manual time never advances here: only the stop can end the wait.
    Build(TFakeClockMode::Manual);
    port->reply = [](const TRamkaKomendy&, size_t) { return FakePortSendThread::Answer{true, -1}; };
    ASSERT_TRUE(link->StartSendThread());
    const uint64_t waits = clock->WaitCount();
    ASSERT_TRUE(link->WyslijRamke(0xB0, 50, 0, 0));
    ASSERT_TRUE(link->WyslijRamke(0xB0, 51, 0, 0));
    ASSERT_TRUE(clock->AwaitWaitCount(waits + 1, 5000));  // waiting for the acknowledgement
    // Stopping on another thread lets the test measure the time and report a slow stop instead of
    // hanging in it.
    auto stopping = std::async(std::launch::async, [&] { return link->StopSendThread(); });
    const bool prompt = stopping.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    if (!prompt) clock->Advance(10000);  // let the wait run out so the test can end
    EXPECT_TRUE(prompt);
    EXPECT_TRUE(stopping.get());
    EXPECT_FALSE(link->SendThreadRunning());
    const auto w = port->Writes();
    ASSERT_EQ(w.size(), 1u);  // abandoned: neither repeated nor followed
    EXPECT_FALSE(link->WyslijRamke(0xB0, 50, 0, 0));
}

TEST_F(SendThreadTest, RestartedThreadStartsWithAnEmptyQueue) {
    Build(TFakeClockMode::Manual);
    port->reply = [](const TRamkaKomendy&, size_t) { return FakePortSendThread::Answer{true, -1}; };
    ASSERT_TRUE(link->StartSendThread());
    const uint64_t waits = clock->WaitCount();
    ASSERT_TRUE(link->WyslijRamke(0xB0, 60, 0, 0));
    ASSERT_TRUE(clock->AwaitWaitCount(waits + 1, 5000));  // 60 in flight
    // Waits behind 60, which is never acknowledged, so it cannot have been written when the stop
    // comes.
    ASSERT_TRUE(link->WyslijRamke(0xB0, 61, 0, 0));  // still queued at the stop
    ASSERT_TRUE(link->StopSendThread());
    ASSERT_TRUE(link->StartSendThread());
    ASSERT_TRUE(link->WyslijRamke(0xB0, 62, 0, 0));
    ASSERT_TRUE(port->AwaitWrites(2));
    // Frame 62 gets no acknowledgement either; on a clock that stands still it is not repeated,
    // which keeps the total at two writes.
    ASSERT_TRUE(link->StopSendThread());
    const auto w = port->Writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].frame.Command(), 60);
    EXPECT_EQ(w[1].frame.Command(), 62);
}

TEST(SentFrameTrace, Filters) {
    struct Case {
        TSentTraceFlags flags;
        uint8_t group;
        bool traced;
    };
    // The first two flags switch all tracing. The third, fourth and fifth each govern one group:
    // 0xAD, 0xB0 and 0xD5. A group without its own flag, such as 0x42, passes even when those
    // three are off.
    const TSentTraceFlags all{true, true, true, true, true};
    const TSentTraceFlags noSys{true, true, true, false, true};
    const TSentTraceFlags noAdc{true, true, false, true, true};
    const TSentTraceFlags noDsp{true, true, true, true, false};
    const TSentTraceFlags groupsOff{true, true, false, false, false};
    const TSentTraceFlags monitorOff{false, true, true, true, true};
    const TSentTraceFlags sentOff{true, false, true, true, true};
    const Case cases[] = {
        {all, 0xB0, true},         {all, 0xAD, true},       {all, 0xD5, true},        {noSys, 0xB0, false},
        {noSys, 0xAD, true},       {noSys, 0xD5, true},     {noAdc, 0xAD, false},     {noAdc, 0xB0, true},
        {noDsp, 0xD5, false},      {groupsOff, 0x42, true}, {groupsOff, 0xB0, false}, {monitorOff, 0xB0, false},
        {monitorOff, 0x42, false}, {sentOff, 0xAD, false},  {sentOff, 0x42, false},
    };
    for (const auto& c : cases) EXPECT_EQ(SentFrameTracePasses(c.flags, c.group), c.traced) << int(c.group);
}

TEST_F(SendThreadTest, QueuedFramesAreTracedWithTheClocksTick) {
    Build(TFakeClockMode::Manual, 123456);  // the time stands still
    // At most the first frame reaches the port, so the traces of the later ones must come from
    // queueing and not from writing.
    port->CloseGate();
    ASSERT_TRUE(link->StartSendThread());
    // The flags are applied as each frame is queued, so a change between two calls affects just
    // the frames after it.
    link->SetTraceFlags({true, true, true, true, true});
    ASSERT_TRUE(link->WyslijRamke(0xB0, 0x52, 0, 0));
    link->SetTraceFlags({true, true, true, false, true});  // "SYS" off
    ASSERT_TRUE(link->WyslijRamke(0xB0, 0x52, 0, 0));
    ASSERT_TRUE(link->WyslijRamke(0xAD, 1, 0, 0));
    ASSERT_TRUE(link->WyslijRamke(0x42, 1, 0, 0));
    link->SetTraceFlags({false, true, true, true, true});  // monitor off
    ASSERT_TRUE(link->WyslijRamke(0xAD, 1, 0, 0));
    std::lock_guard<std::mutex> lock(traceMutex);
    const auto ad = MakeCommandFrame(0xAD, 1, 0, 0);
    const auto other = MakeCommandFrame(0x42, 1, 0, 0);
    // Three traces for five accepted frames: the second, with its group switched off, and the
    // fifth, with the monitor off, are queued without a trace.
    EXPECT_EQ(traces,
              (std::vector<std::string>{"123456 AA,B0,52,00,00,00,00,B7,", FormatSentFrameTrace(123456, ad),
                                        FormatSentFrameTrace(123456, other)}));
    EXPECT_EQ(traces[1].substr(0, 22), "123456 AA,AD,01,00,00,");
}

}  // namespace
}  // namespace qmx
