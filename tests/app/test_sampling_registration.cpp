// The main window's sampling handlers in the running program: made with the
// collections and registered with the signal unit, so a velocity run on the
// built-in simulator stores its samples; the averaging timer counts the
// straightness waits down; the close takes them away before the collections.
#include <gtest/gtest.h>

#include <fstream>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "app/splash_screen.h"
#include "link/scaled_clock.h"
#include "modes/sampling/sampling_handlers.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"
#include "charts/engine/series_types.h"
#include "modes/pages/velocity/velocity_window.h"
#include "platform/controls/stdctrls.h"

namespace qmx {
namespace {

TEST(SamplingRegistration, AVelocityRunOnTheSimulatorStoresItsSamplesThroughTheMainWindowsHandler) {
    test::EnsureGuiSession();
    test::TShellFolder folder("qmx_sampling_registration_");
    TScriptedDialogs dialogs;
    TManualTimerSource timers;
    test::TScaledClock<20> clock;
    std::ofstream(folder.SettingsFile()) << "[Options]\n";
    auto shell = std::make_unique<TQmxApplication>(
        folder.Options(dialogs, timers, clock, [] { return std::vector<std::string>{"QMX50 Sim"}; }));
    TQmxApplication& s = *shell;
    s.ShowSplash();
    s.CreateMainForm();
    TMainForm& f = *s.MainForm();
    ASSERT_NE(f.Sampling(), nullptr);
    TSamplingHandlers& sampling = *f.Sampling();
    THeadLink& link = s.Link();

    s.Splash()->SplashButton1->UserClick();  // the simulator
    s.ChooseStartupDevice([&] { timers.Advance(10); });
    ASSERT_TRUE(test::PumpUntil(
        s, [&] { return link.Acquisition.HeadReady.load(); }, 20000));

    // The averaging timer of the window counts a wait down and stops itself.
    f.State().Fields.AveragingCountdown = 3;
    sampling.AveragingSession.AveragingTimerEnabled = true;
    timers.Advance(300);
    EXPECT_EQ(f.State().Fields.AveragingCountdown, 0);
    EXPECT_FALSE(sampling.AveragingSession.AveragingTimerEnabled);

    // The velocity page as its Start would leave it.
    f.SetProgramMode(pgVelocity);
    link.Acquisition.MeasurementKind.Set(mkVelocity);
    sampling.Velocity.ClearVelocityCycles();
    f.SetMeasurementRunning(true);
    // Its run unsaved from Start on (the page marks it so once it shows the
    // head ready, whenever that status comes in).
    ASSERT_NE(f.VelocityPage(), nullptr);
    f.VelocityPage()->Run().SetSaved(false);
    ASSERT_TRUE(link.Signal.UruchomOdczytSygnalu());
    ASSERT_TRUE(link.Send.WyslijRamke(0xB0, 52, 0, 0));  // velocity stream on
    const TPunkt& samples = f.State().Data()->CurrentCycles[0].Punkt;
    ASSERT_TRUE(test::PumpUntil(
        s, [&] { return samples.Count() >= 50; }, 20000));
    f.SetMeasurementRunning(false);
    link.Send.WyslijRamke(0xB0, 53, 0, 0);
    for (int i = 0; i < samples.Count(); ++i) EXPECT_GE(samples[i].Dystans, 0.0) << i;
    EXPECT_EQ(sampling.VelocityHandler.PointIndex(), samples.Count());
    // The page, made on its visit above, showed every sample live.
    ASSERT_NE(f.VelocityPage(), nullptr);
    EXPECT_EQ(f.VelocityPage()->PredkoscPomiarSeries.PointCount(), samples.Count());

    // The stand-in page's finish ends the run and stamps the header.
    f.State().HeldRun().Header.DataPomiaru = "";
    f.SetMeasurementRunning(true);
    sampling.Pages.FinishVelocityMeasurement();
    EXPECT_FALSE(f.State().Modes.Run.Running());
    EXPECT_FALSE(f.State().HeldRun().Header.DataPomiaru.empty());
    EXPECT_EQ(s.LogLines().back(), "sampling: FinishVelocityMeasurement");

    // The close asks for the run left unsaved; No drops it.
    const size_t asked = dialogs.Requests().size();
    dialogs.AnswerMessage(mrNo);
    f.Close();
    ASSERT_EQ(dialogs.Requests().size(), asked + 1);
    EXPECT_EQ(dialogs.Requests().back().Text, s.Language().GetLanguageText("InfoPomNieZap"));
    EXPECT_EQ(f.Sampling(), nullptr);
}

}  // namespace
}  // namespace qmx
