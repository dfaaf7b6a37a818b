// Straightness runs in the running program against the head emulator whose
// machine line is known: a bow of 20 µm over 1.9 m with the laser tilted
// 20 µm per metre against the axis, read by angle and by Wollaston optics
// station by station. After Stop the page's deviations from the end-point
// line, in the run and on the vertical chart, are the bow that a Python
// model of the line gives, within the head's resolution.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/engine/series-types/series_line.h"
#include "core/controls/real_spin_edit.h"
#include "head_emulator_core.h"
#include "link/head_link.h"
#include "link/scaled_clock.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "motion_script.h"
#include "platform/controls/buttons.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

constexpr double kBow = 0.020;  // mm
constexpr double kTilt = 2e-5;  // mm per mm
constexpr int kStations = 20;
constexpr double kBase = 100;  // mm

class StraightnessProfileRun : public ::testing::Test {
protected:
    void TearDown() override {
        if (shell_) {
            dialogs_.AnswerMessage(mrNo);  // the close asks for the unsaved run
            if (shell_->MainForm()) shell_->MainForm()->Close();
            shell_->Link().Shutdown();
        }
        shell_.reset();
        if (emu_) emu_->Stop();
        folder_.reset();
    }

    // The program on the emulated head, started up, on the menu page. Fine
    // resolution (a sixteenth of a count) and no distance smoothing: each
    // station's reading is its own.
    void Open() {
        test::EnsureGuiSession();
        folder_ = std::make_unique<test::TShellFolder>("qmx_straightness_profile_");
        emu_ = std::make_unique<test::THeadEmulator>();
        ASSERT_TRUE(emu_->OpenPty());
        ASSERT_TRUE(emu_->Start());
        std::ofstream(folder_->SettingsFile())
            << "[Options]\nType_Connection=0\nOptics_Resolution=1\n[Service Parameter]\nDistance_Filter=0\n";
        shell_ = std::make_unique<TQmxApplication>(
            folder_->Options(dialogs_, timers_, clock_, [] { return std::vector<std::string>{}; }));
        fs::create_directories(folder_->Root / "sysfs");
        THeadLink& link = shell_->Link();
        link.Driver.SetSysfsRoot((folder_->Root / "sysfs").string());
        link.Driver.SetUseLibFtdi(false);
        shell_->CreateMainForm();
        TMainForm& f = *shell_->MainForm();
        // A pty has no DTR: each reset of the start-up also tells the emulator.
        link.Startup.Display.ResetHead = [&link, this] {
            link.ResetHead();
            emu_->Reset();
        };
        link.Driver.SetExtraDevices({{emu_->PtyPath(), "QMX50 emulated", "EMU1"}});
        f.SetProgramMode(pgService);
        f.SerwisPolaczenieRSRadioButton->UserClick();
        f.SerwisPolaczenieSzukajButton->UserClick();
        f.SerwisPolaczenieUSBRadioButton->UserClick();
        f.SerwisPolaczeniePolaczButton->UserClick();
        ASSERT_TRUE(link.State.LinkConnected.load());
        if (!link.Acquisition.HeadReady.load()) link.StartHeadStartup();
        ASSERT_TRUE(test::PumpUntil(
            *shell_, [&] { return link.Acquisition.HeadReady.load(); }, 30000));
        f.SetProgramMode(pgMenu);
    }

    // A timed run of kStations stations on the profile; its page after Stop.
    TStraightnessPageWindow& Measure(bool angle) {
        TMainForm& f = *shell_->MainForm();
        test::TStraightnessProfileOptions o;
        o.Optics = angle ? test::TStraightnessOptics::Angle : test::TStraightnessOptics::Wollaston;
        o.BaseLength = kBase;
        const double length = (kStations - 1) * kBase;
        const auto bow = test::TStraightnessProfile::Bow(kBow, length);
        o.Height = [bow](double x) { return bow(x) + kTilt * x; };
        o.MmPerCount = 0.000158 / 16;
        o.Stations = kStations;
        profile_ = std::make_unique<test::TStraightnessProfile>(o, stored_);
        emu_->Simulator().SetMotionSource(profile_->Source());

        auto* w = dynamic_cast<TStraightnessPageWindow*>(&f.PageFace(pgStraightness));
        EXPECT_NE(w, nullptr);
        f.MenuItem("CzasoweZaliczenieMenuItem")->Click();
        f.State().Modes.StraightnessMethod = angle ? smAngular : smWollaston;
        f.State().Modes.StraightnessReference = srEndPoints;
        f.State().Fields.BaseLength = kBase;
        f.ModeButton(TModeButton::Straightness)->Click();
        w->ProstoliniowoscPomiarCzasRealSpinEdit->SetValue(0.1);
        EXPECT_TRUE(w->ProstoliniowoscPomiarStartButton->GetVisible())
            << w->ProstoliniowoscPomiarKomunikatLabel->GetCaption();
        const TStraightnessRun& run = f.Sampling()->StraightnessRun;
        auto points = [&run] { return run.CurrentCycles.Count() ? run.CurrentCycles[0].Punkt.Count() : 0; };
        w->ProstoliniowoscPomiarStartButton->Click();
        // A tenth of a second of the averaging timer every 10 ms: the head
        // has sent the next station's reading long before it is taken.
        auto tick = std::chrono::steady_clock::now();
        EXPECT_TRUE(test::PumpUntil(
            *shell_,
            [&] {
                stored_ = points();
                if (std::chrono::steady_clock::now() - tick > std::chrono::milliseconds(10)) {
                    timers_.Advance(100);
                    tick = std::chrono::steady_clock::now();
                }
                return points() >= kStations;
            },
            60000))
            << points() << " stations";
        w->ProstoliniowoscPomiarStartButton->Click();  // Stop
        return *w;
    }

    // The Python model's deviations, µm.
    static std::vector<double> Expected() {
        const std::string script =
            std::string(QMX_PYTHON) + " '" + QMX_SOURCE_DIR + "/tests/app/straightness_profile.py'";
        std::ostringstream args;
        args << " " << kBow << " " << kTilt << " " << kStations << " " << kBase;
        const test::TCommandResult r = test::RunCommand(script + args.str());
        EXPECT_EQ(r.ExitCode, 0) << r.Out;
        std::istringstream in(r.Out);
        std::vector<double> out;
        for (double d; in >> d;) out.push_back(d);
        return out;
    }

    void ExpectProfile(TStraightnessPageWindow& w, double toleranceUm) {
        const std::vector<double> expected = Expected();
        ASSERT_EQ(expected.size(), size_t(kStations));
        const TStraightnessRun& run = shell_->MainForm()->Sampling()->StraightnessRun;
        ASSERT_EQ(run.StraightnessCycles.Count(), 1);
        const TPunkt& line = run.StraightnessCycles[0].Punkt;
        ASSERT_EQ(line.Count(), kStations);
        const TLineSeries& chart = *w.ProstoliniowoscPionowyPomiarLineSeries;
        ASSERT_EQ(chart.PointCount(), kStations);
        for (int i = 0; i < kStations; ++i) {
            EXPECT_NEAR(line[i].Dystans, i * kBase, 1e-9) << i;
            EXPECT_NEAR(line[i].Xa * 1000, expected[size_t(i)], toleranceUm) << "station " << i;
            EXPECT_NEAR(chart.YValues().GetValueAt(i), expected[size_t(i)], toleranceUm) << "chart point " << i;
        }
        // The span is the bow's size.
        EXPECT_NE(w.ProstoliniowoscWykresPionowyDsLabel->GetCaption().find("Ds: 20."), std::string::npos)
            << w.ProstoliniowoscWykresPionowyDsLabel->GetCaption();
    }

    std::unique_ptr<test::TShellFolder> folder_;
    std::unique_ptr<test::THeadEmulator> emu_;
    std::unique_ptr<test::TStraightnessProfile> profile_;
    std::atomic<int64_t> stored_{0};
    TScriptedDialogs dialogs_;
    TManualTimerSource timers_;
    test::TScaledClock<10> clock_;
    std::unique_ptr<TQmxApplication> shell_;
};

// One count is 0.0099 µm of path: through the 50.8 mm arm on a 100 mm base
// 0.02 µm of height, carried on from station to station; the wavelength the
// program computes with differs from the emulator's by about 0.2 %.
TEST_F(StraightnessProfileRun, AngleOpticsShowTheMachinesBow) {
    Open();
    if (HasFatalFailure()) return;
    ExpectProfile(Measure(true), 0.06);
}

// One count is 0.0099 µm of path, 0.31 µm of Wollaston deviation.
TEST_F(StraightnessProfileRun, WollastonOpticsShowTheMachinesBow) {
    Open();
    if (HasFatalFailure()) return;
    ExpectProfile(Measure(false), 0.25);
}

}  // namespace
}  // namespace qmx
