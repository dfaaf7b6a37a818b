// The main window's device-state bars and the readout's meteo groups on the
// real window: every page's bar has the five owner-drawn panels, a click on
// the readout's bar re-enters the page, the meteo groups' controls are the
// only ones of their names, and the operator's choices reach the meteo
// reader's controls through the settings (wired) or the window's mirror
// (wireless).
#include <gtest/gtest.h>

#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "config/forms/configuration_dialog.h"
#include "core/controls/real_spin_edit.h"
#include "link/head_link.h"
#include "link/meteo.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/readout/environment_inputs.h"
#include "modes/run/common/state_status_bar.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/extctrls.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

class ReadoutEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiSession();
        folder_ = std::make_unique<test::TShellFolder>("qmx_renv_");
    }
    void TearDown() override {
        shell_.reset();
        folder_.reset();
    }
    TMainForm& Built() {
        TQmxOptions o = folder_->Options(dialogs_, timers_, clock_, [] { return std::vector<std::string>{}; });
        o.Link.StopAcquisition = [] { return true; };
        o.Link.Disconnect = [] {};
        o.Sleep = [this](int ms) { slept_.push_back(ms); };
        shell_ = std::make_unique<TQmxApplication>(std::move(o));
        shell_->ShowSplash();
        shell_->CreateMainForm();
        TMainForm& f = *shell_->MainForm();
        f.SetBounds(0, 0, 800, 600);
        return f;
    }
    int CountNamed(TMainForm& f, const std::string& name) {
        int n = 0;
        for (int i = 0; i < f.ComponentCount(); ++i)
            if (f.Components(i)->GetName() == name) ++n;
        return n;
    }
    std::unique_ptr<test::TShellFolder> folder_;
    TScriptedDialogs dialogs_;
    TManualTimerSource timers_;
    TFakeClock clock_{1000, 45658.5};
    std::unique_ptr<TQmxApplication> shell_;
    std::vector<int> slept_;
};

TEST_F(ReadoutEnvironment, EveryStateBarHasTheFivePanels) {
    TMainForm& f = Built();
    int bars = 0;
    for (int page = 0; page < kMainPageCount; ++page) {
        TStatusBar* bar = f.StateStatusBar(page);
        if (!bar) continue;
        ++bars;
        ASSERT_EQ(bar->Panels().Count(), kStatePanelCount) << bar->GetName();
        for (int i = 0; i < kStatePanelCount; ++i) EXPECT_EQ(bar->Panels()[i]->GetStyle(), psOwnerDraw);
        EXPECT_TRUE(bar->OnDrawPanel);
    }
    EXPECT_EQ(bars, 12);  // eight bars, three pages sharing the positioning and straightness ones
}

// The connection-type timer's blink in the laser-unstable state: the
// readout's bar paints the laser panel red and button face in turn.
TEST_F(ReadoutEnvironment, LaserUnstableBarBlinksWithTheTimer) {
    TMainForm& f = Built();
    f.SetProgramMode(pgReadout);
    TStatusBar* bar = f.StateStatusBar(pgReadout);
    ASSERT_NE(bar, nullptr);
    bar->SetBounds(0, 0, 800, 19);
    // The head's state shows on an open link.
    shell_->Link().State.LinkConnected = true;
    shell_->Link().Acquisition.DeviceState = 3;
    TTimer* timer = f.Timer("TypPolaczeniaTimer");
    ASSERT_NE(timer, nullptr);
    const TRect laser = bar->PanelRect(1);
    std::vector<TColor> seen;
    for (int tick = 0; tick < 3; ++tick) {
        timer->OnTimer(*timer);
        TImageCanvas c(800, 19);
        bar->PaintTo(c);
        seen.push_back(c.GetPixel(laser.Left + 2, laser.Top + 1));
        EXPECT_EQ(c.GetPixel(bar->PanelRect(0).Left, 4), clLime);  // the link is fine
    }
    const TColor face = ColorToRGB(clBtnFace);
    EXPECT_TRUE((seen == std::vector<TColor>{clRed, face, clRed}) || (seen == std::vector<TColor>{face, clRed, face}))
        << std::hex << seen[0] << " " << seen[1] << " " << seen[2];
}

TEST_F(ReadoutEnvironment, HeadOffClickOnTheReadoutBarReentersThePage) {
    TMainForm& f = Built();
    f.SetProgramMode(pgReadout);
    TStatusBar* bar = f.StateStatusBar(pgReadout);
    ASSERT_NE(bar, nullptr);
    bar->SetBounds(0, 0, 800, 19);
    // The head's state shows on an open link.
    shell_->Link().State.LinkConnected = true;
    shell_->Link().Acquisition.DeviceState = 2;
    // The readout page's entry shows its message afresh.
    auto* message = dynamic_cast<TLabel*>(f.FindComponent("LinioweKomunikatLabel"));
    ASSERT_NE(message, nullptr);
    message->SetCaption("");
    test_input::SendMouseUp(*bar, mbLeft, {}, 200, 8);  // the laser panel
    EXPECT_EQ(slept_, (std::vector<int>{50}));
    // On the open link the entry starts the head again and says so.
    EXPECT_FALSE(message->GetCaption().empty());
    EXPECT_EQ(shell_->Link().Acquisition.DeviceState.load(), 0);
    shell_->Link().State.LinkConnected = false;
}

TEST_F(ReadoutEnvironment, OneSetOfMeteoControlsReachingTheMeteoReader) {
    std::ofstream(folder_->SettingsFile()) << "[Options]\nHumidity_CheckBox=0\n";
    TMainForm& f = Built();
    TEnvironmentInputs& env = f.EnvironmentInputs();
    for (const char* name : {"LinioweWilgotnoscRealSpinEdit", "LinioweCisnienieRealSpinEdit",
                             "LinioweTemperaturaPowietrzaRealSpinEdit", "LinioweTemperaturaMaterialuRealSpinEdit"})
        EXPECT_EQ(CountNamed(f, name), 1) << name;
    EXPECT_EQ(f.LinioweCisnienieRealSpinEdit, env.LinioweCisnienieRealSpinEdit);
    EXPECT_EQ(env.LinioweDaneMeteoGroupBox->GetParent(), f.MainNotebook->Page(pgReadout));
    // The stored box came in with its handler.
    EXPECT_FALSE(env.LinioweWilgotnoscCheckBox->GetChecked());
    EXPECT_TRUE(env.LinioweWilgotnoscRealSpinEdit->GetVisible());
    EXPECT_FALSE(shell_->Link().Meteo.Controls().Wired.Humidity);

    TMeteoReader& meteo = shell_->Link().Meteo;
    env.LinioweCisnienieCheckBox->UserClick();
    EXPECT_FALSE(meteo.Controls().Wired.Pressure);
    EXPECT_FALSE(shell_->Settings.PressureSensor);
    // Typed in mmHg, held in hPa.
    shell_->Settings.PressureUnit = 1;
    shell_->Settings.OnApplyUnits();
    // The unit change ran the pressure handler on the re-scaled edit.
    EXPECT_NEAR(shell_->Settings.ManualPressure, env.LinioweCisnienieRealSpinEdit->GetValue() * 1.33322, 1e-9);
    env.LinioweCisnienieRealSpinEdit->SetText("700");
    EXPECT_NEAR(shell_->Settings.ManualPressure, 700 * 1.33322, 1e-9);
    EXPECT_NEAR(meteo.Controls().ManualPressure, 700 * 1.33322, 1e-9);

    // A wireless station answers: its group, and its choices in the reader.
    ASSERT_TRUE(shell_->Link().Receive.Display.ShowWirelessMeteoPanel);
    shell_->Link().Receive.Display.ShowWirelessMeteoPanel();
    EXPECT_TRUE(env.LinioweWiDaneMeteoGroupBox->GetVisible());
    EXPECT_FALSE(env.LinioweDaneMeteoGroupBox->GetVisible());
    EXPECT_FALSE(meteo.Controls().WiredGroupVisible);
    for (int k = 1; k <= 3; ++k) env.LinioweWiTemperaturaValueLabel[k]->Click();
    EXPECT_EQ(meteo.Controls().MaterialSensorUsed, (std::array<bool, 3>{false, false, false}));
    EXPECT_FALSE(meteo.Controls().Wireless.MaterialTemperature);
    EXPECT_EQ(f.State().Fields.MaterialSensorUsed, (std::array<int, 3>{0, 0, 0}));
}

// The meteo thread's texts land in both groups; a quantity without a text
// (its typed value in force) keeps its label.
TEST_F(ReadoutEnvironment, MeteoValuesInBothGroups) {
    TMainForm& f = Built();
    TEnvironmentInputs& env = f.EnvironmentInputs();
    ASSERT_TRUE(shell_->Link().Meteo.Display.ShowApplied);
    TMeteoApplied a;
    a.AirTemperatureText = "20.41 C";
    a.SensorTexts = {"20.10 C", "--", "20.30 C"};
    a.PressureText = "1002.5 hPa";
    shell_->Link().Meteo.Display.ShowApplied(a);
    for (TLabel* l : {env.LinioweTemperaturaPowietrzaValueLabel, env.LinioweWiTemperaturaPowietrzaValueLabel,
                      env.LinioweWiTemperaturaValueLabel[0]})
        EXPECT_EQ(l->GetCaption(), "20.41 C") << l->GetName();
    EXPECT_EQ(env.LinioweTemperaturaValueLabel[1]->GetCaption(), "--");
    EXPECT_EQ(env.LinioweWiTemperaturaValueLabel[3]->GetCaption(), "20.30 C");
    EXPECT_EQ(env.LinioweWiCisnienieValueLabel->GetCaption(), "1002.5 hPa");
    EXPECT_EQ(env.LinioweWilgotnoscValueLabel->GetCaption(), "--");  // no text: unchanged
}

// Every value typed with its sensor unticked is in force at once, in every
// unit, whether typed before or after a Configuration › Apply (which puts
// the units in force and leaves the page as it is): the compensation equals
// a hand computation of the air factor and the material expansion (the
// Python oracle, written from the meteo part's formula), with no meteo set
// from the head at all. Each quantity is typed alone, so each one counts.
TEST_F(ReadoutEnvironment, EveryTypedValueIsInForceInEveryUnitBeforeAndAfterAnApply) {
    TMainForm& f = Built();
    f.SetProgramMode(pgReadout);
    TEnvironmentInputs& env = f.EnvironmentInputs();
    for (TCheckBox* box : {env.LinioweWilgotnoscCheckBox, env.LinioweCisnienieCheckBox,
                           env.LinioweTemperaturaPowietrzaCheckBox, env.LinioweTemperaturaMaterialuCheckBox})
        if (box->GetChecked()) box->UserClick();
    const TCompensation& compensation = shell_->Link().Compensation;
    ASSERT_DOUBLE_EQ(compensation.Snapshot().ReferenceTemperature, 20.0);
    // The reference temperature and the material's coefficient in force.
    std::ostringstream reference;
    reference << std::setprecision(17) << " 20 " << compensation.Snapshot().MaterialCoefficient << ' ';
    constexpr double kLength = 71.2;  // mm

    auto apply = [&](int temperatureUnit, int pressureUnit) {
        test::WhenModal<TKonfiguracjaForm>(shell_->App(), [&](TKonfiguracjaForm& d) {
            d.MeteoJednostkaTemperaturaRadioGroup->UserSelect(temperatureUnit);
            d.MeteoJednostkaCisnienieRadioGroup->UserSelect(pressureUnit);
            d.ZastosujButton->UserClick();
        });
        f.MenuItem("KonfiguracjaMenuItem")->Click();
        ASSERT_EQ(shell_->Settings.TemperatureUnit, temperatureUnit);
        ASSERT_EQ(shell_->Settings.PressureUnit, pressureUnit);
    };
    const char* const kTemperatureUnits[] = {"C", "F"};
    const char* const kPressureUnits[] = {"hPa", "mmHg", "inHg"};
    // The values typed, by unit; the shown values in force are read back
    // from the fields (an Apply re-scales them into the new unit).
    struct TTyped {
        const char* Air[2];
        const char* Material[2];
        const char* Pressure[3];
        const char* Humidity;
    };
    const TTyped sets[] = {
        {{"23.5", "50"}, {"26.25", "104"}, {"985.5", "740", "29.1"}, "80"},
        {{"18", "68"}, {"12.5", "50"}, {"1031", "765.5", "30.4"}, "35"},
    };
    for (int tu = 0; tu < 2; ++tu)
        for (int pu = 0; pu < 3; ++pu)
            for (bool afterApply : {false, true}) {
                SCOPED_TRACE(std::string(kTemperatureUnits[tu]) + " " + kPressureUnits[pu] +
                             (afterApply ? ", typed after an Apply" : ", typed before an Apply"));
                apply(tu, pu);
                const TTyped& typed = sets[afterApply ? 1 : 0];
                const std::pair<TEnvironmentQuantity, std::string> steps[] = {
                    {TEnvironmentQuantity::AirTemperature, typed.Air[tu]},
                    {TEnvironmentQuantity::MaterialTemperature, typed.Material[tu]},
                    {TEnvironmentQuantity::Pressure, typed.Pressure[pu]},
                    {TEnvironmentQuantity::Humidity, typed.Humidity},
                };
                for (const auto& [quantity, text] : steps) {
                    env.SpinEdit(quantity, false).SetText(text);
                    if (!afterApply) continue;
                    // Typed after the Apply: in force at once.
                    std::ostringstream in;
                    in << std::setprecision(17);
                    auto shown = [&](TEnvironmentQuantity q) { return env.SpinEdit(q, false).GetValue(); };
                    in << shown(TEnvironmentQuantity::AirTemperature) << ' ' << kTemperatureUnits[tu] << ' '
                       << shown(TEnvironmentQuantity::MaterialTemperature) << ' '
                       << shown(TEnvironmentQuantity::Humidity) << ' ' << shown(TEnvironmentQuantity::Pressure) << ' '
                       << kPressureUnits[pu] << reference.str() << kLength << '\n';
                    const std::string out = test::RunCommandWithInput(
                        std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/compensation_oracle.py'", in.str()).Out;
                    ASSERT_FALSE(out.empty()) << "oracle did not run";
                    EXPECT_NEAR(compensation.Compensate(kLength), std::stod(out), 1e-12)
                        << "after typing " << text << "; " << in.str();
                }
                if (afterApply) continue;
                // Typed before an Apply in the same units: in force after it.
                apply(tu, pu);
                std::ostringstream in;
                in << std::setprecision(17) << typed.Air[tu] << ' ' << kTemperatureUnits[tu] << ' '
                   << typed.Material[tu] << ' ' << typed.Humidity << ' ' << typed.Pressure[pu] << ' '
                   << kPressureUnits[pu] << reference.str() << kLength << '\n';
                const std::string out = test::RunCommandWithInput(
                    std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/compensation_oracle.py'", in.str()).Out;
                ASSERT_FALSE(out.empty()) << "oracle did not run";
                EXPECT_NEAR(compensation.Compensate(kLength), std::stod(out), 1e-12) << in.str();
            }
    EXPECT_TRUE(dialogs_.Failures().empty());
}

}  // namespace
}  // namespace qmx
