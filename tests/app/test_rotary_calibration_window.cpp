// The rotary table's calibration in the running program: the head emulator
// on a pseudo-terminal reads a reflector on the stand-in rotary table (a
// second pseudo-terminal), whose position the table's commands move. The
// readout page's type list chooses "Rotary table", the link button
// calibrates, and the rotary positioning page may then start a run. Nothing
// is set by hand: the page, the signal thread and the link carry it all.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "comm/comm_client.h"
#include "comm/fake_rotary_table.h"
#include "head_emulator_core.h"
#include "link/scaled_clock.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/readout/readout_window.h"
#include "modes/run/common/rotary_link_control.h"
#include "platform/controls/buttons.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"
#include "rotary_table_motion.h"
#include "service_tab_shell.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using TSteady = std::chrono::steady_clock;

constexpr uint32_t kTablePort = 101;
constexpr int kTableStart = 10;

class RotaryCalibrationWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiSession();
        ASSERT_TRUE(table_.Ok()) << "no pseudo-terminal";
        folder_ = std::make_unique<test::TShellFolder>("qmx_rotary_calibration_");
        ASSERT_TRUE(emu_.OpenPty());
        emu_.Simulator().SetMotionSource(test::RotaryTableMotion(reflector_, [this] { return table_.Position(); }));
        ASSERT_TRUE(emu_.Start());
        ASSERT_NO_FATAL_FAILURE(test::MenuPageOnEmulator(
            shell_, form_, *folder_,
            folder_->Options(dialogs_, timers_, clock_, [] { return std::vector<std::string>{}; }), emu_.PtyPath()));

        // The table's port as the configuration's rotary tab connects it.
        shell_->Comm().SerialPorts().Register(kTablePort, table_.DevicePath());
        shell_->Link().Rotary.ConfigureClient(kTablePort);
        ASSERT_EQ(shell_->CommRotaryClient().Connect(), kCommSuccess);
        ASSERT_TRUE(Pump([&] { return shell_->Link().Rotary.Connected() && shell_->Link().Rotary.RotaryReady(); }));
    }
    void TearDown() override {
        if (shell_) {
            shell_->CommRotaryClient().Disconnect();
            shell_->Link().Shutdown();
        }
        shell_.reset();
        emu_.Stop();
        folder_.reset();
    }
    bool Pump(const std::function<bool()>& done) { return test::PumpUntil(*shell_, done, 30000); }

    test::TRotaryReflector reflector_{51.0, 0.1, kTableStart};
    test::TFakeRotaryTable table_{kTableStart};
    std::unique_ptr<test::TShellFolder> folder_;
    test::THeadEmulator emu_;
    TScriptedDialogs dialogs_;
    TManualTimerSource timers_;
    // Four times real time: the calibration's 15 s take about 4 s.
    test::TScaledClock<4> clock_;
    std::unique_ptr<TQmxApplication> shell_;
    TMainForm* form_ = nullptr;
};

TEST_F(RotaryCalibrationWindow, TheReadoutsRotaryTypeCalibratesAndTheRotaryRunMayStart) {
    THeadLink& link = shell_->Link();
    form_->ModeOperations().ModeButtonClick(TModeButton::Readout);
    ASSERT_EQ(form_->State().Modes.ProgramMode, pgReadout);
    TReadoutPageWindow& page = *form_->ReadoutWindow();
    ASSERT_TRUE(Pump([&] { return page.LinioweZerowanieButton->GetEnabled(); }));

    // "Rotary table", the list's last entry while a table is connected:
    // the signal thread measures what the page now shows.
    TComboBox& types = *page.LiniowePomiarTypComboBox;
    ASSERT_EQ(types.Items().Count(), 6);
    types.UserSelect(5);
    EXPECT_TRUE(page.RotaryParamGroupBox->GetVisible());
    EXPECT_EQ(link.Acquisition.MeasurementKind, mkAngle);
    EXPECT_TRUE(link.Acquisition.RotaryMode);

    // Every head frame in rotary mode waits for the window thread; the
    // calibration's waits must go on serving them.
    std::vector<TSteady::time_point> served;
    std::mutex servedMutex;
    auto shown = link.Receive.Display.UpdateRotaryControls;
    TRotaryLinkControl& control = *form_->RotaryLink();
    link.Receive.Display.UpdateRotaryControls = [&](bool valid) {
        if (control.Calibrating()) {
            std::lock_guard<std::mutex> lock(servedMutex);
            served.push_back(TSteady::now());
        }
        if (shown) shown(valid);
    };
    ASSERT_FALSE(link.State.ReadingValid.load());
    const auto begin = TSteady::now();
    page.RotaryLinkSpeedButton->Click();
    link.Receive.Display.UpdateRotaryControls = shown;

    // One step forward and back from the start, and home again.
    EXPECT_EQ(table_.Position(), kTableStart);
    EXPECT_TRUE(link.State.ReadingValid.load()) << "q and s out of range or of one sign";
    const TRotaryGeometry g = link.Acquisition.RotaryGeometry();
    // The geometry found is the reflector's, within the air's compensation.
    EXPECT_NEAR(g.Radius, reflector_.RadiusMm, 0.05);
    EXPECT_NEAR(g.StartAngle, reflector_.BetaRad, 1e-3);

    // The window served frames all through the calibration: a wait that
    // held the window thread would serve none for its whole length, and its
    // four-second and five-second waits are each over a fifth of the whole.
    // Measured against the calibration's own length, so that a loaded machine,
    // which stretches every gap a little, does not read as a held thread. The
    // page's entry afterwards waits for its first data as every entry does.
    {
        std::lock_guard<std::mutex> lock(servedMutex);
        ASSERT_GT(served.size(), 100u);
        double longest = std::chrono::duration<double, std::milli>(served.front() - begin).count();
        for (size_t i = 1; i < served.size(); ++i)
            longest = std::max(longest, std::chrono::duration<double, std::milli>(served[i] - served[i - 1]).count());
        const double span = std::chrono::duration<double, std::milli>(served.back() - begin).count();
        RecordProperty("LongestFrameGapMs", std::to_string(longest));
        std::printf("calibration: %zu frames served over %.0f ms, longest gap %.1f ms\n", served.size(), span,
                    longest);
        EXPECT_LT(longest, span / 5);
    }

    // The rotary positioning page: Start follows the valid link.
    page.LinioweMenuButton->Click();
    ASSERT_EQ(form_->State().Modes.ProgramMode, pgMenu);
    form_->ModeOperations().ModeButtonClick(TModeButton::Rotary);
    ASSERT_EQ(form_->State().Modes.ProgramMode, pgPositioning);
    TPositioningPageForm& rotary = *form_->PositioningWindow();
    EXPECT_TRUE(Pump([&] { return rotary.StartButton->GetVisible() && rotary.StartButton->GetEnabled(); }));
    EXPECT_TRUE(dialogs_.Failures().empty());
}

}  // namespace
}  // namespace qmx
