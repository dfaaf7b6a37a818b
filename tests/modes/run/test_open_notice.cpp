/*
 * Moves a manual clock forward by hand, reports steps to an open notice and compares the ordered
 * calls its view receives, the last of them made when the notice goes out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modes/run/common/open_notice.h"
#include "platform/rtl/threads.h"

namespace qmx {
namespace {

struct TNoticeRecorder : IOpenNoticeView {
    std::vector<std::string> calls;
    void ShowOpenNotice(bool shown) override { calls.push_back(shown ? "show" : "hide"); }
    void ProcessOpenMessages() override { calls.push_back("messages"); }
};

// (time of each step after the start, what the view hears in all)
struct TNoticeCase {
    const char* what;
    // Must ascend: the loop turns each time into an advance from the one before.
    std::vector<int> stepsAtMs;
    std::vector<std::string> calls;
};

TEST(OpenNotice, ShowsPastASecondThenLetsMessagesThroughAtMostEveryTenthOfASecond) {
    // Both limits are inclusive: 999 shows nothing while 1000 does, and after the messages at
    // 1200, 1299 is 99 ms on and passes none while 1300 does.
    const TNoticeCase cases[] = {
        {"a short open shows nothing", {0, 500, 999}, {}},
        {"past a second: shown, messages, hidden at the end", {0, 1000}, {"show", "messages", "hide"}},
        {"steps closer than 100 ms pass no messages",
         {1200, 1250, 1299, 1300, 1450},
         {"show", "messages", "messages", "messages", "hide"}},
    };
    for (const TNoticeCase& c : cases) {
        SCOPED_TRACE(c.what);
        TFakeClock clock(1000, 45000.5, TFakeClockMode::Manual);
        TNoticeRecorder view;
        {
            // The inner block ends the notice before the calls are compared; otherwise "hide"
            // would be missing.
            TOpenNotice notice(clock, &view);
            int at = 0;
            for (int ms : c.stepsAtMs) {
                clock.Advance(ms - at);
                at = ms;
                notice.Step();
            }
        }
        EXPECT_EQ(view.calls, c.calls);
    }
}

// The readers' progress calls: Show and Close draw nothing of their own;
// ProcessMessages counts as a step. Without a view nothing happens.
TEST(OpenNotice, ServesTheReadersProgressAndNeedsNoView) {
    TFakeClock clock(1000, 45000.5, TFakeClockMode::Manual);
    TNoticeRecorder view;
    {
        TOpenNotice notice(clock, &view);
        IProgress& progress = notice;
        progress.Show(1'000'000);
        clock.Advance(1500);
        progress.ProcessMessages();
        progress.Close();
        // Close has not hidden it; the "hide" expected below comes from the notice's destruction.
        EXPECT_TRUE(notice.Shown());
    }
    EXPECT_EQ(view.calls, (std::vector<std::string>{"show", "messages", "hide"}));
    // Even 5000 ms on, a step leaves it not shown.
    TOpenNotice silent(clock, nullptr);
    clock.Advance(5000);
    silent.Step();
    EXPECT_FALSE(silent.Shown());
}

}  // namespace
}  // namespace qmx
