// The environment groups built on a form: the controls under their names
// with the spin edits' limits, the wired boxes' value-or-spin switch stored
// in the settings, typed values reaching the settings in hPa and °C from
// the group in use, and the wireless sensors clicked as the operator does
// (all three off unchecks "Temp. bazy" and shows its spin edit).
#include <gtest/gtest.h>

#include <string>

#include "core/controls/real_spin_edit.h"
#include "core/settings.h"
#include "modes/pages/readout/environment_inputs.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/colors.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

using Q = TEnvironmentQuantity;

// A fixture that builds the environment groups on a real form and stands in for their host. The
// host's pointers and callbacks lead back to the fixture's own members, so a test clicks or types
// through env_ and then reads the effect in settings_, flags_, the counters or pictures_.
class EnvironmentInputsWindow : public ::testing::Test {
protected:
    // The GUI session comes first because controls are created right after it. The host is filled
    // completely before it is moved into the constructor, since it can't be changed from here
    // afterwards.
    void SetUp() override {
        test::EnsureGuiSession();
        form_ = new TForm(&owner_);
        form_->SetBounds(0, 0, 640, 480);
        TEnvironmentHost host;
        host.Settings = &settings_;
        host.SensorUsed = &flags_;
        // Asked through a callback, so a test can flip wireless_ after the groups are built.
        host.WirelessMeteo = [this] { return wireless_; };
        host.SettingsChanged = [this] { ++settingsChanged_; };
        host.WirelessChanged = [this] { ++wirelessChanged_; };
        // Only records the name; the image itself stays unloaded. The trailing space keeps the
        // names apart in the order they were asked for.
        host.LoadPicture = [this](TImage&, const std::string& name) { pictures_ += name + " "; };
        env_ = std::make_unique<TEnvironmentInputs>(owner_, *form_, 8, 8, std::move(host));
    }
    // Frees the groups while the owner, the form and the settings they were given still exist.
    void TearDown() override { env_.reset(); }

    TComponent owner_{nullptr};
    TForm* form_ = nullptr;
    TSettingsData settings_;
    // One flag for each of wireless sensors 1 to 3. -1 is the state in use; a click that switches
    // a sensor off leaves 0.
    TWirelessSensorFlags flags_{-1, -1, -1};
    bool wireless_ = false;
    int settingsChanged_ = 0, wirelessChanged_ = 0;
    std::string pictures_;
    std::unique_ptr<TEnvironmentInputs> env_;
};

TEST_F(EnvironmentInputsWindow, BuiltUnderTheirNamesWithTheLimits) {
    // The lookup goes through the owner, so a control made without its name or under another owner
    // fails here.
    for (const char* name :
         {"LinioweDaneMeteoGroupBox", "LinioweWilgotnoscCheckBox", "LinioweCisnienieValueLabel",
          "LinioweTemperaturaMaterialuRealSpinEdit", "LinioweTemperatura3ValueLabel", "LinioweWiDaneMeteoGroupBox",
          "LinioweWiTemperaturaBazyCheckBox", "LinioweWiTemperatura0ValueLabel", "LinioweWiTemperatura3BateriaImage",
          "LinioweWiTemperatura2SygnalImage", "LinioweWiCisnienieRealSpinEdit"})
        EXPECT_NE(owner_.FindComponent(name), nullptr) << name;
    EXPECT_EQ(env_->LinioweDaneMeteoGroupBox->GetCaption(), "Dane Meteo");
    EXPECT_EQ(env_->LinioweWiDaneMeteoGroupBox->GetCaption(), "Dane WiMeteo");
    EXPECT_EQ(env_->LinioweWiTemperaturaBazyCheckBox->GetCaption(), "Temp. bazy");
    EXPECT_TRUE(env_->LinioweDaneMeteoGroupBox->GetVisible());
    EXPECT_FALSE(env_->LinioweWiDaneMeteoGroupBox->GetVisible());
    // A checked box means the sensor supplies the value: the value label shows, with "--" before
    // any reading, and the spin edit is hidden.
    EXPECT_TRUE(env_->LinioweWilgotnoscCheckBox->GetChecked());
    EXPECT_EQ(env_->LinioweWilgotnoscValueLabel->GetCaption(), "--");
    EXPECT_FALSE(env_->LinioweWilgotnoscRealSpinEdit->GetVisible());
    // Position 0, not merely found: sensor 0's battery picture must be the first one loaded and
    // its signal picture the second.
    EXPECT_EQ(pictures_.find("bat0 syg0"), 0u);

    // The spin edits' limits: min, max, step, decimals, start.
    const struct {
        Q Quantity;
        bool Wireless;
        double Min, Max, Step;
        int Decimals;
        double Start;
    } limits[] = {
        {Q::Humidity, false, 10, 100, 1, 0, 50},
        {Q::Humidity, true, 10, 100, 1, 0, 50},
        {Q::Pressure, false, 0, 1200, 1, 1, 1013},
        {Q::Pressure, true, 800, 1200, 0.1, 1, 1013.2},
        {Q::AirTemperature, false, 0, 40, 0.01, 2, 20},
        {Q::AirTemperature, true, 0, 40, 0.01, 2, 20},
        {Q::MaterialTemperature, false, 0, 40, 0.01, 2, 20},
        {Q::MaterialTemperature, true, 0, 40, 0.01, 2, 20},
    };
    for (const auto& l : limits) {
        TRealSpinEdit& s = env_->SpinEdit(l.Quantity, l.Wireless);
        SCOPED_TRACE(s.GetName());
        // Limits are compared exactly, as they should be the very constants listed; only the start
        // value below is allowed a few units of rounding.
        EXPECT_EQ(s.GetMinValue(), l.Min);
        EXPECT_EQ(s.GetMaxValue(), l.Max);
        EXPECT_EQ(s.GetIncrement(), l.Step);
        EXPECT_EQ(s.GetPrecision(), l.Decimals);
        EXPECT_DOUBLE_EQ(s.GetValue(), l.Start);
    }
    // Building stored nothing.
    EXPECT_EQ(settingsChanged_, 0);
}

TEST_F(EnvironmentInputsWindow, WiredBoxesSwitchValueAndSpinAndAreStored) {
    env_->LinioweTemperaturaMaterialuCheckBox->UserClick();
    EXPECT_FALSE(settings_.MaterialTemperatureSensor);
    EXPECT_FALSE(env_->LinioweTemperaturaMaterialuValueLabel->GetVisible());
    EXPECT_TRUE(env_->LinioweTemperaturaMaterialuRealSpinEdit->GetVisible());
    // The material temperature box also governs the three wired sensors' labels, not just its own
    // value label.
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(env_->LinioweTemperaturaLabel[k]->GetVisible());
        EXPECT_FALSE(env_->LinioweTemperaturaValueLabel[k]->GetVisible());
    }
    // An exact count, so a handler that ran twice for one click would fail.
    EXPECT_EQ(settingsChanged_, 1);
    // The settings reader: the stored boxes with their handlers.
    settings_.MaterialTemperatureSensor = true;
    settings_.HumiditySensor = false;
    // Writing to settings_ touches no control; the boxes and the value-or-spin switch follow only
    // once this is called.
    env_->ShowSettings();
    EXPECT_TRUE(env_->LinioweTemperaturaMaterialuValueLabel->GetVisible());
    EXPECT_TRUE(env_->LinioweTemperaturaLabel[1]->GetVisible());
    EXPECT_FALSE(env_->LinioweWilgotnoscCheckBox->GetChecked());
    EXPECT_TRUE(env_->LinioweWilgotnoscRealSpinEdit->GetVisible());
    EXPECT_TRUE(env_->LinioweCisnienieValueLabel->GetVisible());
}

TEST_F(EnvironmentInputsWindow, TypedValuesFromTheGroupInUse) {
    // With unit 1, pressure is typed in mmHg: 30 x 1.33322 = 39.9966 hPa.
    settings_.PressureUnit = 1;
    // With unit 1, temperature is typed in °F: (68 - 32) x 5 / 9 = 20 °C.
    settings_.TemperatureUnit = 1;
    env_->LinioweCisnienieRealSpinEdit->SetText("30");
    EXPECT_NEAR(settings_.ManualPressure, 39.9966, 1e-9);
    // The edit is built with a maximum of 40, which 68 would exceed.
    env_->LinioweTemperaturaPowietrzaRealSpinEdit->SetMaxValue(100);
    env_->LinioweTemperaturaPowietrzaRealSpinEdit->SetText("68");
    EXPECT_NEAR(settings_.ManualAirTemperature, 20, 1e-12);
    // With a wireless station the wireless edit is read, whichever changed.
    wireless_ = true;
    // Back to °C, so 25.5 must arrive unconverted.
    settings_.TemperatureUnit = 0;
    env_->LinioweWiTemperaturaBazyRealSpinEdit->SetText("25.5");
    EXPECT_NEAR(settings_.ManualMaterialTemperature, 25.5, 1e-12);
    // The other group shows the value taken.
    EXPECT_EQ(env_->LinioweTemperaturaMaterialuRealSpinEdit->GetText(), "25.50");
    // A unit out of range stores nothing and tells no one.
    settings_.PressureUnit = 5;
    // The earlier edits have already notified, so the count is compared with this snapshot rather
    // than with zero.
    const int changed = settingsChanged_;
    // 900 lies within the wireless edit's 800 to 1200 and the wireless group is in use, so the
    // unit alone is what stops the store. The 39.9966 from the first edit must survive.
    env_->LinioweWiCisnienieRealSpinEdit->SetText("900");
    EXPECT_NEAR(settings_.ManualPressure, 39.9966, 1e-9);
    EXPECT_EQ(settingsChanged_, changed);
}

TEST_F(EnvironmentInputsWindow, AllWirelessSensorsOffUnchecksBaseTemperature) {
    env_->ShowWirelessGroup(true);
    EXPECT_TRUE(env_->WirelessGroupShown());
    EXPECT_FALSE(env_->LinioweDaneMeteoGroupBox->GetVisible());
    // Each sensor is clicked through a different control, value label, battery image and signal
    // image, to show that all three kinds toggle it. After two clicks sensor 3 is still on, so the
    // box must stay checked.
    env_->LinioweWiTemperaturaValueLabel[1]->Click();
    env_->LinioweWiTemperaturaBateriaImage[2]->Click();
    EXPECT_TRUE(env_->LinioweWiTemperaturaBazyCheckBox->GetChecked());
    env_->LinioweWiTemperaturaSygnalImage[3]->Click();
    EXPECT_FALSE(env_->LinioweWiTemperaturaBazyCheckBox->GetChecked());
    EXPECT_FALSE(env_->LinioweWiTemperaturaBazyValueLabel->GetVisible());
    EXPECT_TRUE(env_->LinioweWiTemperaturaBazyRealSpinEdit->GetVisible());
    EXPECT_EQ(flags_, (TWirelessSensorFlags{0, 0, 0}));
    // Starts at 1 because index 0 is the air sensor, which has its own box and no flag here.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(env_->LinioweWiTemperaturaValueLabel[k]->Font().GetStyle().Contains(fsStrikeOut));
        EXPECT_EQ(env_->LinioweWiTemperaturaValueLabel[k]->Font().GetColor(), clSilver);
    }
    EXPECT_FALSE(env_->LinioweWiTemperaturaBazyCheckBox->GetChecked());
    // One setting: the wired group's box follows.
    EXPECT_FALSE(settings_.MaterialTemperatureSensor);
    EXPECT_FALSE(env_->LinioweTemperaturaMaterialuCheckBox->GetChecked());
    // A lower bound: three clicks must give at least three notices, but further ones are allowed.
    EXPECT_GE(wirelessChanged_, 3);
    // "TP" toggles the air box and is struck out with it.
    env_->LinioweWiTemperaturaValueLabel[0]->Click();
    EXPECT_FALSE(env_->LinioweWiTemperaturaPowietrzaCheckBox->GetChecked());
    EXPECT_TRUE(env_->LinioweWiTemperaturaPowietrzaRealSpinEdit->GetVisible());
    EXPECT_TRUE(env_->LinioweWiTemperaturaValueLabel[0]->Font().GetStyle().Contains(fsStrikeOut));
}

}  // namespace
}  // namespace qmx
