// What the page displays show after a unit, measurement-kind or resolution
// change: digit up-downs, precisions, ranges and unit captions. Window-free;
// the main window sets its controls from the result (the settings hook
// OnApplyUnits and the page entries run it).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/units.h"

namespace qmx {

struct TUnitsInputs {
    int MeasurementKind = 0;  // 0 distance, 1 3D distance, 2 velocity, 3 angle, 4 Wollaston
    TUnitSettings Units;  // unit choices, extended precision, optics resolution
    bool ZnrHead = false;
    double DistanceStartPoint = 0;  // mm
    int TemperatureUnit = 0;  // 0 °C, 1 °F
    int PressureUnit = 0;  // 0 hPa, 1 mmHg, 2 inHg
    double ManualHumidity = 50;  // %
    double ManualPressure = 0;  // hPa
    double ManualAirTemperature = 0, ManualMaterialTemperature = 0;  // °C
};

struct TSpinSetting {
    double Min = 0, Max = 0, Value = 0;
    std::optional<int> Precision;
    std::optional<double> Increment;
    bool operator==(const TSpinSetting&) const = default;
};

struct TUpDownSetting {
    int Max = 0;
    std::optional<int> Position;  // nullopt: kept
    bool operator==(const TUpDownSetting&) const = default;
};

// Each optional is a control the kind changes; nullopt leaves it as it is.
struct TUnitsAndPrecision {
    TUpDownSetting Readout;
    std::string ReadoutUnit;
    bool StartPointEnabled = false;
    std::optional<TSpinSetting> StartPoint;  // readout's and positioning's
    std::optional<TUpDownSetting> Positioning;
    std::optional<std::string> PositioningMeasuredLabel, PositioningTargetLabel;
    std::optional<TUpDownSetting> Straightness;
    std::optional<int> StraightnessChartPrecision;
    std::optional<std::string> StraightnessUnit;
    // The 3D run's two chart readouts: the beam-position channels as
    // deviations, in the deviation unit the charts use.
    std::optional<std::string> StraightnessChartUnit;
    std::optional<TUpDownSetting> Velocity;
    std::optional<std::string> VelocityUnitLabel;
    // Every kind: the humidity, the pressure and the temperatures, each in
    // its unit and range with the stored manual value.
    TSpinSetting Humidity, Pressure, AirTemperature, MaterialTemperature;
};

// The base decimal digits of a unit index (0 for an index outside the table).
int LengthDigits(int unit);
int VelocityDigits(int unit);
int AngleDigits(int unit);
int WollastonDigits(int unit);

TUnitsAndPrecision ApplyUnitsAndPrecision(const TUnitsInputs& in, const std::function<std::string(const char*)>& text);

// The positioning displays' measured and target labels while the page
// measures a rotary axis: "InfoWartMierz" and "InfoWartZad", each with
// " [" + the angle unit + "]". (Earlier versions cut the length unit off
// and named none, so a reading in µrad or degrees showed no unit at all.)
struct TPositioningLabels {
    std::string Measured, Target;
    bool operator==(const TPositioningLabels&) const = default;
};
TPositioningLabels RotaryPositioningLabels(int angleUnit, const std::function<std::string(const char*)>& text);

}  // namespace qmx
