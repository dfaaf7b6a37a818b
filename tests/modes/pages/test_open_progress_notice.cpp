// What the main window adds to a long open's delayed progress (whose timing
// is tested without a window, tests/core/test_delayed_progress.cpp): the
// wait cursor and the notice naming the file in the status line of the page
// shown, following the page and giving the line back at the end; a close
// asked for while the open runs stops it, and the window's close comes
// again only once the open has ended.
#include "modes/pages/common/open_progress_notice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/controls/comctrls.h"
#include "platform/controls/forms.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

TEST(OpenProgressNotice, NamesTheFileInTheShownStatusLineAndStopsTheOpenOnClose) {
    test::EnsureGuiSession();
    TScriptedDialogs dialogs;
    TApplication app{&dialogs};
    TStatusBar reportBar(nullptr);
    TStatusBar pageBar(nullptr);
    pageBar.SetSimpleText("page text");
    TStatusBar* shownBar = &pageBar;
    int closesAgain = 0;
    TOpenProgressNotice::TInputs in;
    in.Text = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    in.StatusBar = [&shownBar] { return shownBar; };
    in.AfterStop = [&closesAgain] { ++closesAgain; };
    TOpenProgressNotice notice(app, in);
    // No open runs: a close goes ahead, nothing is stepped.
    EXPECT_FALSE(notice.StopRunningOpen());
    EXPECT_FALSE(notice.StepRunningOpen());

    int64_t now = 0;
    {
        TDelayedProgress open([&now] { return now; }, notice.For("/data/runs/pos1000000.dt2"));
        EXPECT_TRUE(notice.StepRunningOpen());
        EXPECT_EQ(pageBar.GetSimpleText(), "page text");
        EXPECT_EQ(app.Screen().GetCursor(), crDefault);

        now = kProgressDelayMs;
        open.Step();
        const std::string notice1 = "<InfoOtwieraniePliku> pos1000000.dt2";
        EXPECT_TRUE(pageBar.GetSimplePanel());
        EXPECT_EQ(pageBar.GetSimpleText(), notice1);
        EXPECT_EQ(app.Screen().GetCursor(), crHourGlass);

        // The open brought the report page to the front: the notice moves.
        shownBar = &reportBar;
        now += TDelayedProgress::kMessagesEveryMs;
        open.Step();
        EXPECT_EQ(reportBar.GetSimpleText(), notice1);
        EXPECT_FALSE(pageBar.GetSimplePanel());
        EXPECT_EQ(pageBar.GetSimpleText(), "page text");

        // The operator closes the window: held, and the open stops.
        EXPECT_TRUE(notice.StopRunningOpen());
        now += TDelayedProgress::kMessagesEveryMs;
        EXPECT_THROW(open.Step(), EProgressStopped);
        EXPECT_EQ(closesAgain, 0);
    }
    EXPECT_EQ(closesAgain, 1);
    EXPECT_EQ(app.Screen().GetCursor(), crDefault);
    EXPECT_FALSE(reportBar.GetSimplePanel());
    EXPECT_EQ(reportBar.GetSimpleText(), "");
    EXPECT_FALSE(notice.StopRunningOpen());

    // An open that ends normally asks for no close.
    {
        TDelayedProgress open([&now] { return now; }, notice.For("b.dt2"));
        now += 2 * kProgressDelayMs;
        open.Step();
    }
    EXPECT_EQ(closesAgain, 1);
}

}  // namespace
}  // namespace qmx
