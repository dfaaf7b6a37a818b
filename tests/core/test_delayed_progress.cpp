// The delayed progress of a long operation (a file open): a quick one shows
// nothing and passes no messages; one still running past the delay shows the
// notice (and the bar at the position reached) until it ends, fails or is
// stopped, and lets messages through at most every tenth of a second; a stop
// asked for meanwhile ends it at its next step.
#include "core/delayed_progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qmx {
namespace {

// What the window hears, in order.
struct TProgressViewLog : IDelayedProgressView {
    std::vector<std::string> calls;
    bool stopAsked = false;
    // The operator asks to stop while the n-th messages pass (0: never).
    int stopAtMessages = 0;
    int messages = 0;
    void ProgressRuns(IProgress* running) override { calls.push_back(running ? "begin" : "end"); }
    void ShowProgressNotice(bool shown) override { calls.push_back(shown ? "show" : "hide"); }
    void PassMessages() override {
        calls.push_back("messages");
        if (++messages == stopAtMessages) stopAsked = true;
    }
    bool StopRequested() const override { return stopAsked; }
};

// (time of each step after the start, what the view hears in all)
struct TNoticeCase {
    const char* what;
    std::vector<int> stepsAtMs;
    std::vector<std::string> calls;
};

TEST(DelayedProgress, ShowsPastTheDelayThenLetsMessagesThroughAtMostEveryTenthOfASecond) {
    const TNoticeCase cases[] = {
        {"a short open shows nothing", {0, 500, 999}, {"begin", "end"}},
        {"past a second: shown, messages, hidden at the end", {0, 1000}, {"begin", "show", "messages", "hide", "end"}},
        {"steps closer than 100 ms pass no messages",
         {1200, 1250, 1299, 1300, 1450},
         {"begin", "show", "messages", "messages", "messages", "hide", "end"}},
    };
    for (const TNoticeCase& c : cases) {
        SCOPED_TRACE(c.what);
        int64_t now = 45000;
        TProgressViewLog view;
        {
            TDelayedProgress progress([&now] { return now; }, &view);
            const int64_t start = now;
            for (int ms : c.stepsAtMs) {
                now = start + ms;
                progress.Step();
            }
        }
        EXPECT_EQ(view.calls, c.calls);
    }
}

// The delay counts from the start of the whole operation: a read made of
// several lists (the cycles, then each cycle's points) and the stages after
// it (the evaluation, the page) show the notice once a second has passed
// in all, not a second into one list.
TEST(DelayedProgress, TheDelayCountsFromTheStartAcrossListsAndStages) {
    int64_t now = 0;
    TProgressViewLog view;
    TProgressState bar;
    TDelayedProgress progress([&now] { return now; }, &view, &bar);
    progress.Show(1);  // the cycles
    progress.Step();
    now = 400;
    progress.Show(1'000'000);  // the first cycle's points
    for (int i = 0; i < 100; ++i) progress.Step();
    now = 800;
    progress.Close();
    progress.Close();
    EXPECT_FALSE(progress.Shown());
    now = 1000;
    progress.Step();  // a stage after the read
    EXPECT_TRUE(progress.Shown());
    EXPECT_EQ(view.calls, (std::vector<std::string>{"begin", "show", "messages"}));
    // No list runs: the bar stays closed.
    EXPECT_EQ(bar.ShowCount(), 0);
}

struct TDelayedBarCase {
    const char* Name;
    int64_t MsPerStep;  // the clock's advance per step
    int Steps;
    bool Shown;  // the bar was shown
    int BarSteps;  // steps the bar took
};

class DelayedProgressBar : public testing::TestWithParam<TDelayedBarCase> {};

TEST_P(DelayedProgressBar, ShowsTheBarOnlyPastTheDelayAtThePositionReached) {
    const TDelayedBarCase& c = GetParam();
    int64_t now = 5000;
    TProgressState bar;
    TDelayedProgress progress(bar, [&now] { return now; });
    progress.Show(100000);
    for (int i = 0; i < c.Steps; ++i) {
        now += c.MsPerStep;
        progress.Step();
    }
    EXPECT_EQ(bar.ShowCount(), c.Shown ? 1 : 0) << c.Name;
    EXPECT_EQ(bar.Visible(), c.Shown) << c.Name;
    EXPECT_EQ(bar.Position(), c.BarSteps) << c.Name;
    progress.Close();
    EXPECT_FALSE(bar.Visible()) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, DelayedProgressBar,
                         testing::Values(
                             // 1,000 steps in 0.999 s: never shown.
                             TDelayedBarCase{"quick", 1, 999, false, 0},
                             // Due at the 1,000th step (1 s): shown there with the 1,000 steps taken.
                             TDelayedBarCase{"exactly due", 1, 1000, true, 1000},
                             // Due at step 100, then follows the 50 further steps.
                             TDelayedBarCase{"slow", 10, 150, true, 150},
                             // No step: nothing shown however long the list.
                             TDelayedBarCase{"no step", 1, 0, false, 0}),
                         [](const auto& info) {
                             std::string n = info.param.Name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

// The readers' pause for messages brings the notice once due, without a
// step; before that it passes nothing (a quick open runs undisturbed).
TEST(DelayedProgress, TheReadersPauseShowsWhenDueAndPassesMessagesOnlyThen) {
    int64_t now = 0;
    TProgressViewLog view;
    TDelayedProgress progress([&now] { return now; }, &view);
    progress.Show(50000);
    progress.ProcessMessages();
    EXPECT_EQ(view.messages, 0);
    now = kProgressDelayMs;
    progress.ProcessMessages();
    EXPECT_TRUE(progress.Shown());
    EXPECT_EQ(view.messages, 1);
    // Between lists the notice stays and the stages still pass messages.
    progress.Close();
    now += 10 * kProgressDelayMs;
    progress.Step();
    EXPECT_EQ(view.messages, 2);
    progress.End();
    // After the end nothing more reaches the window.
    now += 10 * kProgressDelayMs;
    progress.Step();
    progress.ProcessMessages();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"begin", "show", "messages", "messages", "hide", "end"}));
}

// A failing open (an exception through the operation) takes the notice and
// the bar away; so does one that failed before anything was shown, which
// shows nothing at all.
TEST(DelayedProgress, AFailureTakesTheNoticeAndTheBarAway) {
    for (const int64_t failAt : {int64_t{300}, int64_t{1500}}) {
        SCOPED_TRACE(failAt);
        int64_t now = 0;
        TProgressViewLog view;
        TProgressState bar;
        try {
            TDelayedProgress progress([&now] { return now; }, &view, &bar);
            progress.Show(30000);
            now = failAt;
            progress.Step();
            throw std::runtime_error("damaged file");
        } catch (const std::runtime_error&) {}
        EXPECT_FALSE(bar.Visible());
        const std::vector<std::string> expected = failAt < kProgressDelayMs
            ? std::vector<std::string>{"begin", "end"}
            : std::vector<std::string>{"begin", "show", "messages", "hide", "end"};
        EXPECT_EQ(view.calls, expected);
    }
}

// The operator closes the program while the open lets messages through: the
// step that passed them throws, the operation knows it was stopped, and the
// notice goes away.
TEST(DelayedProgress, AStopAskedForWhileMessagesPassEndsTheOperationAtThatStep) {
    int64_t now = 0;
    TProgressViewLog view;
    view.stopAtMessages = 2;
    int stepsDone = 0;
    bool stopped = false;
    try {
        TDelayedProgress progress([&now] { return now; }, &view);
        for (int i = 0; i < 100; ++i) {
            now = 900 + 50 * i;  // shown at 1000 ms, messages every 100 ms
            try {
                progress.Step();
            } catch (const EProgressStopped&) {
                stopped = progress.Stopped();
                throw;
            }
            ++stepsDone;
        }
    } catch (const EProgressStopped&) {}
    EXPECT_TRUE(stopped);
    // Steps at 900, 950, 1000 (shown, first messages) and 1050; the stop at 1100.
    EXPECT_EQ(stepsDone, 4);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"begin", "show", "messages", "messages", "hide", "end"}));
}

}  // namespace
}  // namespace qmx
