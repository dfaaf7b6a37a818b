// The environment inputs' rules: typed values into the stored ones with the
// unit conversions (worked examples: 30 mmHg is 39.9966 hPa,
// 68 °F is 20 °C), nothing stored for a unit out of range, and the wireless
// group's sensors and "Temp. bazy" on a view that runs a box's handler when
// its state changes, as the window's check boxes do.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "core/settings.h"
#include "modes/run/readout/environment_rules.h"

namespace qmx {
namespace {

using Q = TEnvironmentQuantity;

TEST(EnvironmentRules, TypedValuesStoredInHPaAndCelsius) {
    const struct {
        Q Quantity;
        double Typed;
        int PressureUnit, TemperatureUnit;
        double Stored;
    } cases[] = {
        {Q::Pressure, 30, 1, 0, 39.9966},  // the worked example
        {Q::Pressure, 1013.2, 0, 1, 1013.2},
        {Q::Pressure, 1, 2, 0, 25.4 * 1.33322},  // an inch of mercury is 25.4 mm of it
        {Q::AirTemperature, 68, 0, 1, 20},
        {Q::MaterialTemperature, 68, 0, 1, 20},
        {Q::AirTemperature, 21.5, 2, 0, 21.5},
        {Q::MaterialTemperature, 32, 0, 1, 0},
        {Q::Humidity, 55, 2, 1, 55},
    };
    for (const auto& c : cases) {
        const auto v = StoredEnvironmentValue(c.Quantity, c.Typed, c.PressureUnit, c.TemperatureUnit);
        ASSERT_TRUE(v.has_value());
        EXPECT_NEAR(*v, c.Stored, 1e-9) << static_cast<int>(c.Quantity) << " " << c.Typed;
    }
}

TEST(EnvironmentRules, OutOfRangeUnitStoresNothing) {
    TSettingsData s;
    s.ManualPressure = 1000;
    s.ManualAirTemperature = 18;
    s.ManualMaterialTemperature = 19;
    s.PressureUnit = 3;
    s.TemperatureUnit = 2;
    EXPECT_FALSE(StoreTypedEnvironmentValue(s, Q::Pressure, 30));
    EXPECT_FALSE(StoreTypedEnvironmentValue(s, Q::AirTemperature, 68));
    EXPECT_FALSE(StoreTypedEnvironmentValue(s, Q::MaterialTemperature, 68));
    EXPECT_EQ(s.ManualPressure, 1000);
    EXPECT_EQ(s.ManualAirTemperature, 18);
    EXPECT_EQ(s.ManualMaterialTemperature, 19);
    s.PressureUnit = -1;
    EXPECT_FALSE(StoreTypedEnvironmentValue(s, Q::Pressure, 30));
    EXPECT_EQ(s.ManualPressure, 1000);
}

TEST(EnvironmentRules, StoresIntoTheSettingsManualValues) {
    TSettingsData s;
    s.PressureUnit = 1;
    s.TemperatureUnit = 1;
    EXPECT_TRUE(StoreTypedEnvironmentValue(s, Q::Pressure, 30));
    EXPECT_NEAR(s.ManualPressure, 39.9966, 1e-9);
    EXPECT_TRUE(StoreTypedEnvironmentValue(s, Q::AirTemperature, 68));
    EXPECT_NEAR(s.ManualAirTemperature, 20, 1e-12);
    EXPECT_TRUE(StoreTypedEnvironmentValue(s, Q::MaterialTemperature, 77));
    EXPECT_NEAR(s.ManualMaterialTemperature, 25, 1e-12);
    EXPECT_TRUE(StoreTypedEnvironmentValue(s, Q::Humidity, 63));
    EXPECT_EQ(s.ManualHumidity, 63);
}

// The wireless group as its handlers see it: a box's handler runs when its
// state changes.
class TFakeWirelessView : public IWirelessMeteoView {
public:
    explicit TFakeWirelessView(TWirelessSensorFlags& flags) : flags_(flags) {
        for (int b = 0; b < 4; ++b) checked[b] = true;
    }
    bool Checked(TWirelessBox box) const override { return checked.at(static_cast<int>(box)); }
    void SetChecked(TWirelessBox box, bool v) override {
        if (checked[static_cast<int>(box)] == v) return;
        checked[static_cast<int>(box)] = v;
        WirelessBoxClick(box, *this, flags_);
    }
    void ShowSensorValue(TWirelessBox box, bool shown) override { valueShown[static_cast<int>(box)] = shown; }
    void SetSensorStruck(int sensor, bool struck) override { this->struck.at(sensor) = struck; }

    std::map<int, bool> checked;
    std::map<int, bool> valueShown{{0, true}, {1, true}, {2, true}, {3, true}};
    std::array<bool, 4> struck{};

private:
    TWirelessSensorFlags& flags_;
};

constexpr int kBase = static_cast<int>(TWirelessBox::BaseTemperature);
constexpr int kAir = static_cast<int>(TWirelessBox::AirTemperature);

TEST(EnvironmentRules, AllWirelessSensorsOffUnchecksBaseTemperature) {
    TWirelessSensorFlags flags{-1, -1, -1};
    TFakeWirelessView view(flags);
    WirelessSensorClick(1, view, flags);
    WirelessSensorClick(3, view, flags);
    EXPECT_TRUE(view.checked[kBase]);  // one sensor still in the mean
    EXPECT_EQ(flags, (TWirelessSensorFlags{0, -1, 0}));
    WirelessSensorClick(2, view, flags);
    EXPECT_FALSE(view.checked[kBase]);
    EXPECT_FALSE(view.valueShown[kBase]);  // the typed base temperature's spin edit
    EXPECT_EQ(flags, (TWirelessSensorFlags{0, 0, 0}));
    EXPECT_EQ(view.struck, (std::array<bool, 4>{false, true, true, true}));
}

TEST(EnvironmentRules, SensorBackOnChecksBaseTemperatureWhichTakesAllSensors) {
    TWirelessSensorFlags flags{0, 0, 0};
    TFakeWirelessView view(flags);
    view.checked[kBase] = false;
    view.struck = {false, true, true, true};
    WirelessSensorClick(2, view, flags);
    // Checking "Temp. bazy" runs its handler: every sensor back in the mean.
    EXPECT_TRUE(view.checked[kBase]);
    EXPECT_TRUE(view.valueShown[kBase]);
    EXPECT_EQ(flags, (TWirelessSensorFlags{-1, -1, -1}));
    EXPECT_EQ(view.struck, (std::array<bool, 4>{false, false, false, false}));
}

TEST(EnvironmentRules, SensorOffAndOnWithBaseChecked) {
    TWirelessSensorFlags flags{-1, -1, -1};
    TFakeWirelessView view(flags);
    WirelessSensorClick(2, view, flags);
    EXPECT_TRUE(view.struck[2]);
    WirelessSensorClick(2, view, flags);
    EXPECT_FALSE(view.struck[2]);
    EXPECT_TRUE(view.checked[kBase]);
    EXPECT_EQ(flags, (TWirelessSensorFlags{-1, -1, -1}));
}

TEST(EnvironmentRules, BaseTemperatureBox) {
    TWirelessSensorFlags flags{-1, 0, -1};
    TFakeWirelessView view(flags);
    view.SetChecked(TWirelessBox::BaseTemperature, false);
    EXPECT_FALSE(view.valueShown[kBase]);
    EXPECT_EQ(view.struck, (std::array<bool, 4>{false, true, true, true}));
    EXPECT_EQ(flags, (TWirelessSensorFlags{-1, 0, -1}));  // left as they were
    view.SetChecked(TWirelessBox::BaseTemperature, true);
    EXPECT_TRUE(view.valueShown[kBase]);
    EXPECT_EQ(view.struck, (std::array<bool, 4>{false, false, false, false}));
    EXPECT_EQ(flags, (TWirelessSensorFlags{-1, -1, -1}));
}

TEST(EnvironmentRules, AirSensorClickTogglesTheAirBox) {
    TWirelessSensorFlags flags{-1, -1, -1};
    TFakeWirelessView view(flags);
    WirelessSensorClick(0, view, flags);
    EXPECT_FALSE(view.checked[kAir]);
    EXPECT_FALSE(view.valueShown[kAir]);
    EXPECT_TRUE(view.struck[0]);
    WirelessSensorClick(0, view, flags);
    EXPECT_TRUE(view.checked[kAir]);
    EXPECT_TRUE(view.valueShown[kAir]);
    EXPECT_FALSE(view.struck[0]);
    EXPECT_EQ(flags, (TWirelessSensorFlags{-1, -1, -1}));
    // Pressure and humidity: value label or spin edit only.
    for (TWirelessBox box : {TWirelessBox::Pressure, TWirelessBox::Humidity}) {
        view.SetChecked(box, false);
        EXPECT_FALSE(view.valueShown[static_cast<int>(box)]);
        view.SetChecked(box, true);
        EXPECT_TRUE(view.valueShown[static_cast<int>(box)]);
    }
    EXPECT_EQ(view.struck, (std::array<bool, 4>{}));
}

}  // namespace
}  // namespace qmx
