// The delayed progress of an open: a quick list shows nothing; a list still
// running after the delay shows the bar at the position reached and follows
// it; pending messages reach the window all along, shown or not.
#include "core/delayed_progress.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qmx {
namespace {

struct TDelayedProgressCase {
    const char* Name;
    int64_t MsPerStep;  // the clock's advance per step
    int Steps;
    bool Shown;  // the sink was shown
    int SinkSteps;  // steps the sink's bar took
};

class DelayedProgressTable : public testing::TestWithParam<TDelayedProgressCase> {};

TEST_P(DelayedProgressTable, ShowsTheBarOnlyPastTheDelayAtThePositionReached) {
    const TDelayedProgressCase& c = GetParam();
    int64_t now = 5000;
    TProgressState sink;
    TDelayedProgress progress(sink, [&now] { return now; });
    progress.Show(100000);
    for (int i = 0; i < c.Steps; ++i) {
        now += c.MsPerStep;
        progress.Step();
    }
    EXPECT_EQ(sink.ShowCount(), c.Shown ? 1 : 0) << c.Name;
    EXPECT_EQ(sink.Visible(), c.Shown) << c.Name;
    EXPECT_EQ(sink.Position(), c.SinkSteps) << c.Name;
    progress.Close();
    EXPECT_FALSE(sink.Visible()) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, DelayedProgressTable,
                         testing::Values(
                             // 1,000 steps in 0.999 s: never shown.
                             TDelayedProgressCase{"quick", 1, 999, false, 0},
                             // Due at the 1,000th step (1 s): shown there with the 1,000 steps taken.
                             TDelayedProgressCase{"exactly due", 1, 1000, true, 1000},
                             // Due at step 100, then follows the 50 further steps.
                             TDelayedProgressCase{"slow", 10, 150, true, 150},
                             // No step: nothing shown however long the list.
                             TDelayedProgressCase{"no step", 1, 0, false, 0}),
                         [](const auto& info) {
                             std::string n = info.param.Name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST(DelayedProgress, PassesMessagesOnAndShowsWhenDueWithoutAStep) {
    int64_t now = 0;
    TProgressState sink;
    TDelayedProgress progress(sink, [&now] { return now; });
    progress.Show(50000);
    progress.ProcessMessages();
    EXPECT_EQ(sink.ProcessMessagesCount(), 1);
    EXPECT_FALSE(sink.Visible());
    // Work between steps (an evaluation) still brings the bar once due.
    now = kProgressDelayMs;
    progress.ProcessMessages();
    EXPECT_TRUE(sink.Visible());
    EXPECT_EQ(sink.ProcessMessagesCount(), 2);
    progress.Close();
    // After the list nothing shows, and messages still pass.
    now += 10 * kProgressDelayMs;
    progress.Step();
    progress.ProcessMessages();
    EXPECT_FALSE(sink.Visible());
    EXPECT_EQ(sink.ShowCount(), 1);
    EXPECT_EQ(sink.ProcessMessagesCount(), 3);
}

TEST(DelayedProgress, ASecondListStartsItsOwnDelay) {
    int64_t now = 0;
    TProgressState sink;
    TDelayedProgress progress(sink, [&now] { return now; });
    progress.Show(30000);
    now = 2 * kProgressDelayMs;
    progress.Step();
    ASSERT_TRUE(progress.Shown());
    // The next list (the next cycle) closes the first bar; its own clock starts.
    progress.Show(30000);
    EXPECT_FALSE(sink.Visible());
    now += kProgressDelayMs - 1;
    progress.Step();
    EXPECT_FALSE(sink.Visible());
    now += 1;
    progress.Step();
    EXPECT_TRUE(sink.Visible());
    EXPECT_EQ(sink.Position(), 2);
}

}  // namespace
}  // namespace qmx
