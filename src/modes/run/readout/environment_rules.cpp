/*
 * Converts typed environment values to the units the settings store, and keeps the wireless
 * group's boxes, sensor labels and mean flags in step. The two click handlers work on each other:
 * a sensor click may change a box through SetChecked, which runs that box's click handler, so
 * flags and labels can change during the call.
 */
#include "modes/run/readout/environment_rules.h"

#include <algorithm>
#include <cmath>

#include "core/settings.h"
#include "link/meteo_format.h"

namespace qmx {

namespace {

std::optional<double> Temperature(double typed, int unit) {
    switch (unit) {
        case 0: return typed;
        case 1: return FahrenheitToCelsius(typed);
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<double> StoredEnvironmentValue(TEnvironmentQuantity quantity, double typed, int pressureUnit,
                                             int temperatureUnit) {
    switch (quantity) {
        case TEnvironmentQuantity::Humidity: return typed;
        case TEnvironmentQuantity::Pressure:
            switch (pressureUnit) {
                case 0: return typed;
                case 1: return MmHgToHPa(typed);
                case 2: return InHgToHPa(typed);
                default: return std::nullopt;
            }
        case TEnvironmentQuantity::AirTemperature:
        case TEnvironmentQuantity::MaterialTemperature: return Temperature(typed, temperatureUnit);
    }
    return std::nullopt;
}

bool StoreTypedEnvironmentValue(TSettingsData& s, TEnvironmentQuantity quantity, double typed) {
    const std::optional<double> v = StoredEnvironmentValue(quantity, typed, s.PressureUnit, s.TemperatureUnit);
    // An unknown unit ends here, before any setting is touched.
    if (!v) return false;
    switch (quantity) {
        // The humidity edit has no decimals; the setting is whole percent.
        case TEnvironmentQuantity::Humidity: s.ManualHumidity = static_cast<int32_t>(std::lround(*v)); break;
        case TEnvironmentQuantity::Pressure: s.ManualPressure = *v; break;
        case TEnvironmentQuantity::AirTemperature: s.ManualAirTemperature = *v; break;
        case TEnvironmentQuantity::MaterialTemperature: s.ManualMaterialTemperature = *v; break;
    }
    return true;
}

void WirelessBoxClick(TWirelessBox box, IWirelessMeteoView& view, TWirelessSensorFlags& flags) {
    // The handler runs after the change, so this is the box's new state.
    const bool checked = view.Checked(box);
    view.ShowSensorValue(box, checked);
    if (box == TWirelessBox::AirTemperature) view.SetSensorStruck(0, !checked);
    if (box == TWirelessBox::BaseTemperature) {
        for (int k = 1; k <= kWirelessMaterialSensors; ++k) view.SetSensorStruck(k, !checked);
        if (checked) flags.fill(-1);
    }
}

void WirelessSensorClick(int sensor, IWirelessMeteoView& view, TWirelessSensorFlags& flags) {
    if (sensor == 0) {
        // Only the box is switched; its click handler then strikes the label out or restores it.
        view.SetChecked(TWirelessBox::AirTemperature, !view.Checked(TWirelessBox::AirTemperature));
        return;
    }
    // Guards the flags[sensor - 1] access below.
    if (sensor < 1 || sensor > kWirelessMaterialSensors) return;
    int& flag = flags[sensor - 1];
    flag = flag != 0 ? 0 : -1;
    if (flag == 0) {
        view.SetSensorStruck(sensor, true);
    } else {
        view.SetSensorStruck(sensor, false);
        // Checking the box runs its click handler, which takes all three sensors into the mean.
        // From flags 0, 0, 0, a click on sensor 2 therefore brings back all of them.
        if (!view.Checked(TWirelessBox::BaseTemperature)) view.SetChecked(TWirelessBox::BaseTemperature, true);
    }
    // Tested after the toggle: with flags 0, -1, 0, a click on sensor 2 leaves none in the mean
    // and unchecks the box.
    if (std::all_of(flags.begin(), flags.end(), [](int f) { return f == 0; }))
        view.SetChecked(TWirelessBox::BaseTemperature, false);
}

}  // namespace qmx
