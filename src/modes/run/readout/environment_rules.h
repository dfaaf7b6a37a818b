// The readout page's environment inputs without windows: a typed meteo
// value turned into the value the compensation stores (hPa, °C), and the
// rules of the wireless station's group (which material sensors enter the
// mean, what "Temp. bazy" does). The group's controls are reached through
// IWirelessMeteoView; the values live in the controls and the settings, not
// here. Window thread.
#pragma once

#include <array>
#include <optional>

namespace qmx {

struct TSettingsData;

enum class TEnvironmentQuantity : int { Humidity, Pressure, AirTemperature, MaterialTemperature };

// The stored value of a typed one: humidity as typed; pressure from the unit
// in force (0 hPa, 1 mmHg, 2 inHg); temperatures from °C (0) or °F (1).
// Another unit gives nothing: nothing is stored.
std::optional<double> StoredEnvironmentValue(TEnvironmentQuantity quantity, double typed, int pressureUnit,
                                             int temperatureUnit);

// Stores a typed value into the settings' manual value of its quantity
// (ManualHumidity, ManualPressure, ManualAirTemperature,
// ManualMaterialTemperature) with the settings' units; false when the unit
// is out of range and nothing was stored.
bool StoreTypedEnvironmentValue(TSettingsData& settings, TEnvironmentQuantity quantity, double typed);

// ---- the wireless group ----

inline constexpr int kWirelessMaterialSensors = 3;
// -1: the material sensor enters the mean material temperature, 0: it does not.
using TWirelessSensorFlags = std::array<int, kWirelessMaterialSensors>;

enum class TWirelessBox : int { Pressure, AirTemperature, Humidity, BaseTemperature };

// The wireless group's controls as its handlers see them. SetChecked runs
// the box's click handler when the state changes, as a click does.
class IWirelessMeteoView {
public:
    virtual ~IWirelessMeteoView() = default;
    virtual bool Checked(TWirelessBox box) const = 0;
    virtual void SetChecked(TWirelessBox box, bool checked) = 0;
    // The box's value label shown (true) or its spin edit (false).
    virtual void ShowSensorValue(TWirelessBox box, bool shown) = 0;
    // Sensor 0 ("TP", air) and 1..3 (material): its value label drawn
    // normally, or struck out in silver.
    virtual void SetSensorStruck(int sensor, bool struck) = 0;
};

// A box's click handler, after its state changed: the value label or the
// spin edit; the air box strikes "TP" out while unchecked; "Temp. bazy"
// checked draws the three material sensors normally and takes all of them
// into the mean, unchecked strikes them out and leaves the flags.
void WirelessBoxClick(TWirelessBox box, IWirelessMeteoView& view, TWirelessSensorFlags& flags);

// A click on a sensor (its value label or pictures): "TP" (0) toggles the
// air box; a material sensor 1..3 toggles its flag: off strikes it out, on
// draws it normally and checks "Temp. bazy" when it is not; with no sensor
// left in the mean, "Temp. bazy" is unchecked (the typed base temperature
// is used).
void WirelessSensorClick(int sensor, IWirelessMeteoView& view, TWirelessSensorFlags& flags);

}  // namespace qmx
