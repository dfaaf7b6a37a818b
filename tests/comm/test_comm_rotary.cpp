// The rotary table's link over the library's serial client: a small table
// on a pseudo-terminal registered under a port number answers "H", moves and
// replies; a table that drops off the line ends the link.
#include <termios.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fake_rotary_table.h"
#include "comm/comm_client.h"
#include "fake_bindings.h"
#include "link/link_state.h"
#include "link/acquisition_state.h"
#include "link/rotary_link.h"
#include "modes/run/common/rotary_link_control.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/threads.h"

namespace qmx {
namespace {

using test::TFakeRotaryTable;

// Members are built in the order they are declared, and that order matters: the context takes the
// dispatcher and the bindings, the API and the client take the context, and the link takes the
// state, the dispatcher and the client.
class RotaryTableRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(table.Ok()) << "no pseudo-terminal";
        // Key and suffix are joined into one string, so the tests can compare the whole run of
        // status changes in order.
        link.ShowStatus = [this](const std::string& key, const std::string& suffix) {
            statuses.push_back(key + suffix);
        };
        // From here on port 42 stands for the pseudo-terminal's device path; the client is given
        // the same number below.
        context.SerialPorts().Register(kTablePort, table.DevicePath());
        ASSERT_EQ(api.Load(), kCommSuccess);
        link.ConfigureClient(kTablePort);
    }
    bool RunUntil(const std::function<bool()>& done) { return dispatcher.RunUntil(done, 5000); }

    static constexpr uint32_t kTablePort = 42;
    TFakeRotaryTable table{70};
    TLinkState state;
    TTestDispatcher dispatcher;
    test::TFakeBindings fakes;
    TCommContext context{dispatcher, fakes.Make()};
    TCommAPI api{context};
    TCommClient client{context};
    TRotaryLink link{state, dispatcher, client};
    std::vector<std::string> statuses;
};

TEST_F(RotaryTableRunTest, TheTableFollowsTheAngleAndItsRepliesMoveTheRunOn) {
    // 5 differs from the fake table's 70, so reading 70 later shows that the value came from its
    // answer.
    state.RotaryPosition = 5;  // stale until the table answers
    ASSERT_EQ(client.Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return link.Connected() && link.RotaryReady() && !table.Commands().empty(); }));
    EXPECT_EQ(statuses, std::vector<std::string>{"RotaryConnected"});
    EXPECT_EQ(table.Commands(), std::vector<std::string>{"H"});
    EXPECT_EQ(state.RotaryPosition.load(), 70);
    // The line settings as they stood when the last command arrived: 9600 baud, eight data bits,
    // no parity and, with CSTOPB clear, one stop bit.
    termios t = table.SettingsAtLastCommand();
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB));

    // The signal thread's frames: each angle that runs off turns the table;
    // the next frame waits until the table's answer has made it ready.
    const double angles[] = {12000, 30000, 50000, -12000, -45000, 100};
    // Written by the signal thread alone and read after the join, so it needs no lock.
    std::vector<double> values;
    std::atomic<bool> done{false};
    std::thread signal([&] {
        for (double a : angles) {
            values.push_back(link.FollowAngle(a));
            // At most 5000 sleeps of a millisecond, so a table that never answers cannot hold the
            // thread for good.
            for (int i = 0; i < 5000 && !link.RotaryReady(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done = true;
    });
    // The test thread keeps the dispatcher running while the signal thread waits for the table to
    // be ready.
    ASSERT_TRUE(RunUntil([&] { return done.load(); }));
    signal.join();
    ASSERT_TRUE(RunUntil([&] { return link.RotaryReady(); }));

    // From 70 the turns are +1, +2, +3, -1 and -3, and the positions wrap after 71: 71, then 73 -
    // 72 = 1, then 4, 3 and 0. The last angle, 100, is too small to send a command.
    EXPECT_EQ(table.Commands(), (std::vector<std::string>{"H", "A71", "A01", "A04", "A03", "A00"}));
    EXPECT_EQ(table.Position(), 0);
    EXPECT_EQ(state.RotaryPosition.load(), 0);
    EXPECT_EQ(state.RotaryTurns.load(), 1 + 2 + 3 - 1 - 3);
    const double step = kArcSecPerRotaryStep;
    // Each result adds the turns counted before that frame. The third, 50000, gets 1 + 2 steps;
    // its own three show up in the fourth as 6.
    EXPECT_EQ(values,
              (std::vector<double>{12000, 30000 + 1 * step, 50000 + 3 * step, -12000 + 6 * step, -45000 + 5 * step,
                                   100 + 2 * step}));
}

TEST_F(RotaryTableRunTest, WhileTheTableMovesNoFurtherCommandGoesOut) {
    ASSERT_EQ(client.Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return link.RotaryReady() && !table.Commands().empty(); }));
    // The table still takes commands but no longer answers them.
    table.Silent = true;
    std::thread first([&] { link.FollowAngle(20000); });
    first.join();
    dispatcher.ProcessPending();
    ASSERT_TRUE(table.WaitForCommands(2));
    std::thread more([&] {
        // The step of the first command is already counted in the returned angle, though the table
        // has not reported its arrival.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(link.FollowAngle(20000), 20000 + kArcSecPerRotaryStep);
    });
    more.join();
    dispatcher.ProcessPending();
    EXPECT_EQ(table.Commands(), (std::vector<std::string>{"H", "A71"}));
    EXPECT_FALSE(link.RotaryReady());

    // The table reports the position when it arrives; the run goes on.
    table.Send("01 071\r");
    ASSERT_TRUE(RunUntil([&] { return link.RotaryReady(); }));
    EXPECT_EQ(state.RotaryPosition.load(), 71);

    // The table drops off the line.
    table.PowerOff();
    ASSERT_TRUE(RunUntil([&] { return !link.Connected(); }));
    dispatcher.ProcessPending();
    EXPECT_EQ(statuses, (std::vector<std::string>{"RotaryConnected", "RotaryDisconnected"}));
}

// "+5°" and "-5°" on the positioning page: one position each way, and
// nothing while the table has not answered its last command.
TEST_F(RotaryTableRunTest, FiveDegreeButtonsStepOnePositionAndNothingWhileTheTableMoves) {
    TAcquisitionState acquisition;
    TFakeClock clock;
    TRotaryLinkControl buttons(
        {acquisition, state, clock, dispatcher, {}, [this](int steps) { return link.ObrocStol(steps); }, {}});
    ASSERT_EQ(client.Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return link.RotaryReady() && !table.Commands().empty(); }));

    EXPECT_TRUE(buttons.StepTable(+1));  // 70 + 1
    ASSERT_TRUE(RunUntil([&] { return table.Commands().size() == 2 && link.RotaryReady(); }));
    EXPECT_EQ(state.RotaryPosition.load(), 71);
    EXPECT_TRUE(buttons.StepTable(-1));
    ASSERT_TRUE(RunUntil([&] { return table.Commands().size() == 3 && link.RotaryReady(); }));
    EXPECT_EQ(state.RotaryPosition.load(), 70);

    table.Silent = true;
    // This press is accepted and sent as A69; with no answer to it, the two presses that follow
    // are refused.
    EXPECT_TRUE(buttons.StepTable(-1));
    ASSERT_TRUE(table.WaitForCommands(4));
    EXPECT_FALSE(buttons.StepTable(+1));
    EXPECT_FALSE(buttons.StepTable(-1));
    dispatcher.ProcessPending();
    // Waits a while for a fifth command, so that one sent late would still be noticed.
    EXPECT_FALSE(table.WaitForCommands(5, 300));
    EXPECT_EQ(table.Commands(), (std::vector<std::string>{"H", "A71", "A70", "A69"}));
    // The fake table moved to 69 although it kept silent.
    EXPECT_EQ(table.Position(), 69);
}

}  // namespace
}  // namespace qmx
