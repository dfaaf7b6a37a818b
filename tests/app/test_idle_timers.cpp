// The main window's repeating timers while nothing is attached: a timer whose
// tick changed nothing stops without a link, one with work left runs on, a
// connection's change starts it again; the service chart's timer runs only
// on its page with its chart shown. Virtual time through the manual timers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "app/service_tools.h"
#include "core/main_pages.h"
#include "link/connection_commands.h"
#include "link/head_link.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

class IdleTimers : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiSession();
        folder_ = std::make_unique<test::TShellFolder>("qmx_idle_timers_");
        TQmxOptions o = folder_->Options(dialogs_, timers_, clock_, [] { return std::vector<std::string>{}; });
        o.Link.StopAcquisition = [] { return true; };
        o.Link.Disconnect = [] {};
        o.Sleep = [](int) {};
        shell_ = std::make_unique<TQmxApplication>(std::move(o));
        shell_->ShowSplash();
        shell_->CreateMainForm();
        form_ = shell_->MainForm();
        form_->SetProgramMode(pgMenu);
    }
    void TearDown() override {
        shell_.reset();
        folder_.reset();
    }
    bool Enabled(const char* timer) const { return form_->Timer(timer)->GetEnabled(); }
    TPositioningSession& Session() { return form_->Sampling()->AveragingSession; }

    std::unique_ptr<test::TShellFolder> folder_;
    TScriptedDialogs dialogs_;
    TManualTimerSource timers_;
    TFakeClock clock_{1000, 45658.5};
    std::unique_ptr<TQmxApplication> shell_;
    TMainForm* form_ = nullptr;
};

// The menu page without a head: after a second only the connection label's
// timer is left of the three that start enabled.
TEST_F(IdleTimers, TheIdleMenuPageArmsNoRepeatingTimerOfItsOwnWithoutALink) {
    ASSERT_FALSE(shell_->Link().State.LinkConnected.load());
    timers_.Advance(1000);
    EXPECT_FALSE(Enabled("MikroSekundaTimer"));
    EXPECT_FALSE(Enabled("SerwisWykresTimer"));
    EXPECT_TRUE(Enabled("TypPolaczeniaTimer"));
    // Nothing else of the window ticks either: one source timer is left.
    EXPECT_EQ(timers_.ActiveCount(), 1u);
    // Time going on does not start them.
    timers_.Advance(5000);
    EXPECT_FALSE(Enabled("MikroSekundaTimer"));
    EXPECT_EQ(timers_.ActiveCount(), 1u);
}

// The averaging timer keeps ticking while a tick still changes something,
// link or not: a countdown left running runs to its end, the side readings
// are smoothed 0.95 x old + 0.05 x new every 100 ms.
TEST_F(IdleTimers, TheAveragingTimerRunsOnWhileItsTicksHaveWork) {
    TPositioningSession& s = Session();
    s.AveragingTimerEnabled = true;
    s.SideAxisReadingX = 2.0;
    s.SideAxisReadingY = -4.0;
    form_->State().Fields.AveragingCountdown = 3;
    shell_->Link().Acquisition.BeamPositionX = 1.0;
    shell_->Link().Acquisition.BeamPositionY = 0.0;
    form_->ArmIdleTimers();
    timers_.Advance(100);
    EXPECT_DOUBLE_EQ(s.SideAxisReadingX, 1.95);
    EXPECT_DOUBLE_EQ(s.SideAxisReadingY, -3.8);
    EXPECT_EQ(form_->State().Fields.AveragingCountdown, 2);
    EXPECT_TRUE(Enabled("MikroSekundaTimer"));
    timers_.Advance(200);
    // The countdown's end turns the averaging off; the next tick finds
    // nothing to do and the timer stops.
    EXPECT_EQ(form_->State().Fields.AveragingCountdown, 0);
    EXPECT_FALSE(s.AveragingTimerEnabled);
    EXPECT_TRUE(Enabled("MikroSekundaTimer"));
    timers_.Advance(100);
    EXPECT_FALSE(Enabled("MikroSekundaTimer"));
    const double x = s.SideAxisReadingX;
    timers_.Advance(1000);
    EXPECT_EQ(s.SideAxisReadingX, x);
}

// Stopped without a link, the averaging timer starts again with each change
// of the connection and with each page change.
TEST_F(IdleTimers, AConnectionChangeOrAPageChangeStartsTheAveragingTimerAgain) {
    timers_.Advance(1000);
    ASSERT_FALSE(Enabled("MikroSekundaTimer"));
    shell_->Connection().LinkClosed();
    EXPECT_TRUE(Enabled("MikroSekundaTimer"));
    timers_.Advance(200);
    ASSERT_FALSE(Enabled("MikroSekundaTimer"));
    form_->SetProgramMode(pgReadout);
    EXPECT_TRUE(Enabled("MikroSekundaTimer"));
    // With a link it never stops itself, whether its ticks change anything
    // or not.
    shell_->Link().State.LinkConnected = true;
    timers_.Advance(1000);
    EXPECT_TRUE(Enabled("MikroSekundaTimer"));
    shell_->Link().State.LinkConnected = false;
}

// The service chart's timer: only page 12 with "Wyświetlaj wykres" checked
// gives its ticks anything to count.
TEST_F(IdleTimers, TheServiceChartTimerRunsOnlyOnItsPageWithTheChartShown) {
    TServiceTools& t = form_->ServiceTools();
    struct Row {
        int Page;
        bool Shown;
        bool Runs;
    };
    const Row rows[] = {{pgService, true, true},
                        {pgService, false, false},
                        {pgMenu, true, false},
                        {pgReadout, true, false},
                        {pgMenu, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.Page) + (r.Shown ? " shown" : " not shown"));
        form_->SetProgramMode(r.Page);
        t.SerwisWykresWyswietlajWykresCheckBox->SetChecked(r.Shown);
        EXPECT_EQ(Enabled("SerwisWykresTimer"), r.Runs);
        const int32_t before = t.Chart().ChartTickCount;
        timers_.Advance(100);
        EXPECT_EQ(t.Chart().ChartTickCount, r.Runs ? (before + 1) % 2 : before);
        EXPECT_EQ(Enabled("SerwisWykresTimer"), r.Runs);
    }
    // Leaving the page stops it; coming back with the box still checked
    // starts it.
    form_->SetProgramMode(pgService);
    t.SerwisWykresWyswietlajWykresCheckBox->SetChecked(true);
    form_->SetProgramMode(pgMenu);
    EXPECT_FALSE(Enabled("SerwisWykresTimer"));
    form_->SetProgramMode(pgService);
    EXPECT_TRUE(Enabled("SerwisWykresTimer"));
}

}  // namespace
}  // namespace qmx
