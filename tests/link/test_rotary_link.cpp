// The rotary table link: commands, the reply parser, the turn logic the
// signal thread uses. The run against a table over the library's serial
// client is in the communication library's tests.
#include "link/rotary_link.h"

#include <termios.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fake_comm.h"
#include "link/link_state.h"
#include "platform/rtl/dispatcher.h"

namespace qmx {
namespace {

using test::TFakeCommClient;

class RotaryLinkTest : public ::testing::Test {
protected:
    RotaryLinkTest() {
        client.SetState(csConnected);
        link.ShowStatus = [this](const std::string& key, const std::string& suffix) {
            statuses.push_back(key + suffix);
        };
        link.ShowCommError = [this](int code) { commErrors.push_back(code); };
    }
    std::vector<std::string> Written() const {
        std::vector<std::string> out;
        for (const auto& w : client.Writes()) out.emplace_back(w.begin(), w.end());
        return out;
    }
    void Feed(const std::string& s) { link.HandleData(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
    // Makes the table ready again by a status line that sends nothing.
    void MakeReady() {
        Feed("99\r");
        ASSERT_TRUE(link.RotaryReady());
    }

    TLinkState state;
    TTestDispatcher dispatcher;
    TFakeCommClient client{dispatcher};
    TRotaryLink link{state, dispatcher, client};
    std::vector<std::string> statuses;
    std::vector<int> commErrors;
};

TEST_F(RotaryLinkTest, TurnCommandsTheTargetPositionOnce) {
    struct TCase {
        int Position, Steps;
        const char* Sent;
    };
    const TCase cases[] = {
        {70, 3, "A01\r"},  // past the last position
        {1, -3, "A70\r"},  // below the first
        {0, 72, "A00\r"},  // a whole turn
        {71, -72, "A71\r"}, {5, 0, "A05\r"},  // one digit is sent with its leading zero
        {10, -1, "A09\r"},  {40, 2, "A42\r"},
    };
    int turns = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Position) + " " + std::to_string(c.Steps));
        state.RotaryPosition = c.Position;
        const size_t before = client.Writes().size();
        EXPECT_TRUE(link.ObrocStol(c.Steps));
        turns += c.Steps;
        EXPECT_EQ(state.RotaryTurns.load(), turns);
        ASSERT_EQ(Written().size(), before + 1);
        EXPECT_EQ(Written().back(), c.Sent);
        EXPECT_FALSE(link.RotaryReady());

        // While the command is outstanding further turns are dropped, not queued.
        EXPECT_FALSE(link.ObrocStol(1));
        link.WyslijKomendeStolu("H");
        EXPECT_EQ(state.RotaryTurns.load(), turns);
        EXPECT_EQ(Written().size(), before + 1);
        MakeReady();
    }
}

TEST_F(RotaryLinkTest, CommandsAreFormattedAndEndInCarriageReturn) {
    Feed("01 abc");  // a partial reply is forgotten when a command goes out
    link.WyslijKomendeStolu("A5");
    EXPECT_EQ(link.RotaryReply(), "");
    MakeReady();
    link.WyslijKomendeStolu("H");
    MakeReady();
    link.WyslijKomendeStolu("A12");
    EXPECT_EQ(Written(), (std::vector<std::string>{"A05\r", "H\r", "A12\r"}));

    // An empty command sends nothing but still waits for a status line.
    MakeReady();
    link.WyslijKomendeStolu("");
    EXPECT_EQ(Written().size(), 3u);
    EXPECT_FALSE(link.RotaryReady());
}

TEST_F(RotaryLinkTest, StatusLinesSetPositionAndReadiness) {
    struct TCase {
        const char* Line;
        bool ReadyBefore;
        int Position;  // after the line (starts at 30)
        bool ReadyAfter;
        const char* Sent;  // "" nothing
    };
    const TCase cases[] = {
        {"01 042", false, 42, true, ""},
        {"18 POS 007", false, 7, true, ""},
        {"01 071", false, 71, true, ""},
        {"01 000", true, 0, true, ""},
        // Positions the table cannot have leave the last known one.
        {"01 123", false, 30, true, ""},
        {"01 072", false, 30, true, ""},
        {"01 -05", false, 30, true, ""},
        {"18 abc", false, 30, true, ""},
        {"01", false, 1, true, ""},  // the last three characters are the whole line
        // Codes asking for the table's status: "H" only when nothing is outstanding.
        {"05", true, 30, true, "H\r"},
        {"05 motor", false, 30, true, ""},
        {"00", true, 30, true, "H\r"},
        {"19", true, 30, true, "H\r"},
        {"13", true, 30, true, "H\r"},
        {"02", false, 30, true, ""},
        {"99", false, 30, true, ""},
        // Not a status line: nothing changes.
        {"xx 012", false, 30, false, ""},
        {"1x 012", false, 30, false, ""},
        {"", false, 30, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        // A fresh link: ready, nothing received yet.
        TLinkState st;
        TFakeCommClient fc(dispatcher);
        fc.SetState(csConnected);
        TRotaryLink fresh(st, dispatcher, fc);
        st.RotaryPosition = 30;
        if (!c.ReadyBefore) fresh.WyslijKomendeStolu("Z");
        const size_t before = fc.Writes().size();
        const std::string line = std::string(c.Line) + "\r";
        fresh.HandleData(reinterpret_cast<const uint8_t*>(line.data()), line.size());
        EXPECT_EQ(st.RotaryPosition.load(), c.Position);
        EXPECT_EQ(fresh.RotaryReady(), c.ReadyAfter);
        const auto written = fc.Writes();
        ASSERT_EQ(written.size() - before, std::string(c.Sent).empty() ? 0u : 1u);
        if (written.size() > before) {
            EXPECT_EQ(std::string(written.back().begin(), written.back().end()), c.Sent);
        }
    }
}

TEST_F(RotaryLinkTest, RepliesAccumulateUntilTheNextCommandWithinTheirCap) {
    link.WyslijKomendeStolu("A03");
    Feed("01 0");
    Feed("03\r");  // split over two data events
    EXPECT_EQ(state.RotaryPosition.load(), 3);
    EXPECT_EQ(link.RotaryReply(), "01 003");
    // A further line without a command between: the code stays the first
    // line's, the position comes from the end.
    Feed("18 004\r");
    EXPECT_EQ(link.RotaryReply(), "01 00318 004");
    EXPECT_EQ(state.RotaryPosition.load(), 4);
    // A short line then ends the text in digits that are no position: the
    // table's position stays what it was.
    Feed("05\r");
    EXPECT_EQ(link.RotaryReply(), "01 00318 00405");
    EXPECT_EQ(state.RotaryPosition.load(), 4);
    EXPECT_EQ(Written(), std::vector<std::string>{"A03\r"});

    // A table that never stops talking cannot grow the reply without bound;
    // what the parser reads (code and last characters) is the same.
    for (int i = 0; i < 5000; ++i) Feed("18 POSITION 0" + std::to_string(10 + i % 50));
    EXPECT_LE(link.RotaryReply().size(), kRotaryReplyCap);
    EXPECT_EQ(link.RotaryReply().substr(0, 2), "01");
    Feed("\r");
    EXPECT_EQ(state.RotaryPosition.load(), 10 + 4999 % 50);
}

TEST_F(RotaryLinkTest, AWriteErrorIsShownAndLeavesTheTableNotReady) {
    client.WriteReturn = 40;
    EXPECT_TRUE(link.ObrocStol(1));
    EXPECT_EQ(commErrors, std::vector<int>{40});
    EXPECT_FALSE(link.RotaryReady());
    EXPECT_FALSE(link.ObrocStol(1));
    EXPECT_EQ(state.RotaryTurns.load(), 1);
}

TEST_F(RotaryLinkTest, ConnectionEventsShowTheirStatusAndAskTheTable) {
    client.SetState(csIdle);
    EXPECT_FALSE(link.Connected());
    link.ConfigureClient(107);
    EXPECT_EQ(client.Transport, trSerial);
    EXPECT_EQ(client.Serial.Port, 107u);
    EXPECT_EQ(client.Serial.BaudRate, 9600u);
    EXPECT_EQ(client.Serial.DataBits, 8);
    EXPECT_EQ(client.Serial.Parity, 0);
    EXPECT_EQ(client.Serial.StopBits, 1);

    client.Outcome = TFakeCommClient::TOutcome::Refused;
    client.RefusedError = 1002;
    client.Connect();
    dispatcher.ProcessPending();
    EXPECT_FALSE(link.EverConnected());  // a refused connection is none
    client.Outcome = TFakeCommClient::TOutcome::Connected;
    client.Connect();
    dispatcher.ProcessPending();
    EXPECT_TRUE(link.Connected());
    client.Disconnect();
    dispatcher.ProcessPending();
    // The readout keeps offering the table's reading after it went.
    EXPECT_FALSE(link.Connected());
    EXPECT_TRUE(link.EverConnected());
    EXPECT_EQ(statuses, (std::vector<std::string>{"RotaryError 1002", "RotaryConnected", "RotaryDisconnected"}));
    EXPECT_EQ(Written(), std::vector<std::string>{"H\r"});  // asked on connecting only
}

TEST(RotaryStepsForAngle, FollowsTheAngleInWholeSteps) {
    const std::pair<double, int> cases[] = {
        {0, 0},       {11000, 0}, {-11000, 0},  {11000.01, 1}, {-11000.01, -1}, {22000, 1}, {22000.5, 2},
        {-22001, -2}, {44000, 2}, {44000.5, 3}, {-44001, -3},  {1e9, 3},        {-1e9, -3},
    };
    for (auto [angle, steps] : cases) EXPECT_EQ(RotaryStepsForAngle(angle), steps) << angle;
}

TEST_F(RotaryLinkTest, SignalThreadCountsTheTurnAndTheNextFrameAddsIt) {
    state.RotaryPosition = 10;
    state.RotaryTurns = 2;
    std::vector<double> values;
    // Frames computed on a worker: the turn is counted there, only the
    // write waits for the window thread.
    std::thread signal([&] {
        values.push_back(link.FollowAngle(12000));  // turns the table +1
        values.push_back(link.FollowAngle(12500));  // not ready: no further turn
        values.push_back(link.FollowAngle(-500));
    });
    signal.join();
    EXPECT_EQ(values, (std::vector<double>{12000 + 2 * 18000.0, 12500 + 3 * 18000.0, -500 + 3 * 18000.0}));
    EXPECT_EQ(state.RotaryTurns.load(), 3);
    EXPECT_TRUE(Written().empty());
    dispatcher.ProcessPending();
    EXPECT_EQ(Written(), std::vector<std::string>{"A11\r"});

    // Zeroing clears the count; the value then carries no turns.
    state.RotaryTurns = 0;
    Feed("01 011\r");
    std::thread next([&] { values.push_back(link.FollowAngle(-23000)); });
    next.join();
    EXPECT_EQ(values.back(), -23000);
    EXPECT_EQ(state.RotaryTurns.load(), -2);
    dispatcher.ProcessPending();
    EXPECT_EQ(Written().back(), "A09\r");
}

TEST_F(RotaryLinkTest, AStatusLineBeforeTheQueuedWriteKeepsTheClaim) {
    state.RotaryPosition = 70;
    std::thread signal([&] { EXPECT_TRUE(link.ObrocStol(3)); });
    signal.join();
    // A line the table sent on its own arrives before the queued write runs:
    // it neither asks for the status nor frees the table.
    Feed("05\r");
    EXPECT_FALSE(link.RotaryReady());
    EXPECT_TRUE(Written().empty());
    dispatcher.ProcessPending();
    EXPECT_EQ(Written(), std::vector<std::string>{"A01\r"});
    EXPECT_FALSE(link.RotaryReady());
    Feed("01 001\r");
    EXPECT_TRUE(link.RotaryReady());
    EXPECT_EQ(state.RotaryPosition.load(), 1);
}

TEST_F(RotaryLinkTest, AWriteQueuedForARemovedLinkIsDropped) {
    {
        TFakeCommClient other(dispatcher);
        auto temp = std::make_unique<TRotaryLink>(state, dispatcher, other);
        std::thread signal([&] { temp->ObrocStol(1); });
        signal.join();
        temp.reset();
        dispatcher.ProcessPending();
        EXPECT_TRUE(other.Writes().empty());
        EXPECT_FALSE(other.OnData);
    }
}

}  // namespace
}  // namespace qmx
