/*
 * Turns the unit choices, measurement kind and optics resolution into digit counts, ranges and
 * captions for the page controls. Small tables give the base digits of a unit, and the main
 * function adds to them by kind and resolution. Controls that the kind does not touch stay unset
 * in the result, while the readout and the four climate settings are filled for every kind.
 * Nothing is stored or written to a control here, so the caller must apply the result after each
 * change.
 */
#include "modes/shell/units_precision.h"

#include <algorithm>
#include <array>

#include "link/meteo_format.h"
#include "modes/run/readout/readout_page.h"

namespace qmx {

namespace {

// An index outside the table gives 0 digits instead of reading past the end; the table's size
// comes from its type, so tables of different lengths share this.
template <size_t N>
int Lookup(const std::array<int, N>& table, int index) {
    return index >= 0 && index < static_cast<int>(N) ? table[static_cast<size_t>(index)] : 0;
}

// An index outside the table gives an empty name, which callers can test for.
template <size_t N>
std::string Name(const std::array<std::string_view, N>& names, int index) {
    return index >= 0 && index < static_cast<int>(N) ? std::string(names[static_cast<size_t>(index)]) : std::string();
}

// Any unit other than 1 and 2 leaves the value in hPa.
double PressureIn(int unit, double hPa) {
    switch (unit) {
        case 1: return HPaToMmHg(hPa);
        case 2: return HPaToInHg(hPa);
        default: return hPa;
    }
}

double TemperatureIn(int unit, double celsius) { return unit == 1 ? CelsiusToFahrenheit(celsius) : celsius; }

}  // namespace

int LengthDigits(int unit) { return Lookup(std::array{4, 1, 6, 2}, unit); }
int VelocityDigits(int unit) { return Lookup(std::array{3, 4, 5, 6, 5, 6}, unit); }
int AngleDigits(int unit) { return Lookup(std::array{1, 1, 3}, unit); }
int WollastonDigits(int unit) { return Lookup(std::array{1, 1, 0, 0}, unit); }

TUnitsAndPrecision ApplyUnitsAndPrecision(const TUnitsInputs& in, const std::function<std::string(const char*)>& text) {
    const TUnitSettings& u = in.Units;
    const bool fine = u.OpticsResolution == 1;
    const int d = LengthDigits(u.DistanceUnit);
    const std::string lengthUnit = Name(kUnitNames, u.DistanceUnit);
    TUnitsAndPrecision r;

    // Shared by kinds 0 and 1, the two that measure length. The other kinds never run it, so
    // StartPointEnabled stays false and the length labels stay unset for them.
    auto lengthKindControls = [&] {
        r.StartPointEnabled = true;
        // The limits and the value are held in mm and converted alike, so the range covers the
        // same ±50000 mm in every display unit.
        r.StartPoint = TSpinSetting{ToDisplayUnit(u.DistanceUnit, -50000.0), ToDisplayUnit(u.DistanceUnit, 50000.0),
                                    ToDisplayUnit(u.DistanceUnit, in.DistanceStartPoint), d, 1.0};
        r.PositioningMeasuredLabel = text("InfoWartMierz") + " [" + lengthUnit + "]";
        r.PositioningTargetLabel = text("InfoWartZad") + " [" + lengthUnit + "]";
        r.StraightnessUnit = lengthUnit;
        // The chart readouts convert the channels with the deviation index
        // (the page's ShowFrame); the caption names that unit.
        r.StraightnessChartUnit = Name(kUnitNames, IndeksJednostki(u, true));
    };

    switch (in.MeasurementKind) {
        case 0: {
            // With 4 base digits the maximum is 5 at normal resolution, 6 at fine, and 7 at fine
            // with the ZNR head. The position starts one below the maximum.
            const int max = fine ? d + (in.ZnrHead ? 3 : 2) : d + 1;
            r.Readout = {max, max - 1};
            lengthKindControls();
            // The base digits are the starting position, and up to three more may be chosen.
            r.Positioning = TUpDownSetting{d + 3, d};
            r.Straightness = TUpDownSetting{u.ExtendedPrecision ? d + 2 : d, std::nullopt};
            r.StraightnessChartPrecision = u.ExtendedPrecision ? 1 : 0;
            break;
        }
        case 1:
            // Unlike kind 0, the head makes no difference here, and the position the operator
            // chose is kept.
            r.Readout = {fine ? d + 2 : d + 1, std::nullopt};
            lengthKindControls();
            r.Positioning = TUpDownSetting{d, std::nullopt};
            r.Straightness = TUpDownSetting{d, std::nullopt};
            break;
        case 2: {
            const int v = VelocityDigits(u.VelocityUnit);
            const std::string unit = Name(kVelocityUnitNames, u.VelocityUnit);
            r.Readout = {fine ? v + 1 : v, std::nullopt};
            r.Velocity = TUpDownSetting{v, std::nullopt};
            r.VelocityUnitLabel = text("InfoPred") + "  [" + unit + "]";
            break;
        }
        case 3: {
            const int a = AngleDigits(u.AngleUnit);
            const std::string unit = Name(kAngleUnitNames, u.AngleUnit);
            r.Readout = {fine ? a + 1 : a, std::nullopt};
            r.Straightness = TUpDownSetting{a, std::nullopt};
            r.StraightnessUnit = unit;
            break;
        }
        // Also takes every kind outside 0 to 4, in step with the readout unit chosen below.
        default: {  // 4, Wollaston
            const int w = WollastonDigits(u.WollastonUnit);
            const std::string unit = Name(kUnitNames, u.WollastonUnit);
            r.Readout = {fine ? w + 1 : w, std::nullopt};
            r.Straightness = TUpDownSetting{w, std::nullopt};
            r.StraightnessUnit = unit;
            break;
        }
    }

    // The readout's caption names the unit its display converts to, as the
    // recorder and the spreadsheet rows do.
    r.ReadoutUnit = ReadoutUnitName(static_cast<uint8_t>(in.MeasurementKind >= 0 && in.MeasurementKind < 4 ? in.MeasurementKind : 4), u);

    // Only humidity has its value clamped here, so a stored 100 shows as 95; the pressure and
    // temperature values are passed on converted but not limited.
    r.Humidity = {5, 95, std::clamp(in.ManualHumidity, 5.0, 95.0), std::nullopt, std::nullopt};
    r.Pressure = {PressureIn(in.PressureUnit, 800), PressureIn(in.PressureUnit, 1100),
                  PressureIn(in.PressureUnit, in.ManualPressure), std::nullopt, std::nullopt};
    // Limits and value pass through the same conversion: 0 to 55 °C becomes 32 to 131 °F.
    r.AirTemperature = {TemperatureIn(in.TemperatureUnit, 0), TemperatureIn(in.TemperatureUnit, 55),
                        TemperatureIn(in.TemperatureUnit, in.ManualAirTemperature), std::nullopt, std::nullopt};
    r.MaterialTemperature = {TemperatureIn(in.TemperatureUnit, 0), TemperatureIn(in.TemperatureUnit, 55),
                             TemperatureIn(in.TemperatureUnit, in.ManualMaterialTemperature), std::nullopt,
                             std::nullopt};
    return r;
}

TPositioningLabels RotaryPositioningLabels(int angleUnit, const std::function<std::string(const char*)>& text) {
    const std::string unit = Name(kAngleUnitNames, angleUnit);
    // An unknown unit index drops the brackets too, so that the label does not end in " []".
    const std::string suffix = unit.empty() ? std::string() : " [" + unit + "]";
    return {text("InfoWartMierz") + suffix, text("InfoWartZad") + suffix};
}

}  // namespace qmx
