// Digits, ranges and unit captions per measurement kind, unit and
// resolution, as the unit tables give them.
#include <gtest/gtest.h>

#include <string>

#include "modes/shell/units_precision.h"

namespace qmx {
namespace {

std::string KeyUnitsPrecision(const char* key) { return key; }

// In the expected values an empty optional means that the result must not have that setting for
// this kind, which is not the same as zero digits.
struct TCaseUnitsPrecision {
    const char* name;
    int kind, unit, resolution;
    bool znr, extended;
    int readoutMax;
    // Expected for plain distance alone, where it is one less than the readout's maximum in every
    // row.
    std::optional<int> readoutPos;
    const char* readoutUnit;
    std::optional<int> positioningMax, straightnessMax, velocityMax;
};

// The first three rows show how the readout's digits grow: 5 for mm, 6 with the fine resolution, 7
// with the second-line head added. The positioning and straightness digits stay at 7 and 4
// throughout these rows.
TEST(UnitsAndPrecision, UpDownsAndUnitsPerKind) {
    // unit: the unit index of the kind's quantity.
    const TCaseUnitsPrecision cases[] = {
        {"mm", 0, 0, 0, false, false, 5, 4, "mm", 7, 4, {}},
        {"mm fine", 0, 0, 1, false, false, 6, 5, "mm", 7, 4, {}},
        {"mm fine, second-line head", 0, 0, 1, true, false, 7, 6, "mm", 7, 4, {}},
        {"\u00B5m extended", 0, 1, 0, false, true, 2, 1, "\u00B5m", 4, 3, {}},
        {"inch", 0, 2, 0, false, false, 7, 6, "inch", 9, 6, {}},
        {"mils fine", 0, 3, 1, false, false, 4, 3, "mils", 5, 2, {}},
        {"3D mm", 1, 0, 0, false, true, 5, {}, "mm", 4, 4, {}},
        {"3D inch fine, second-line head", 1, 2, 1, true, false, 8, {}, "inch", 6, 6, {}},
        {"velocity mm/s", 2, 0, 0, false, false, 3, {}, "mm/s", {}, {}, 3},
        {"velocity m/min fine", 2, 3, 1, false, false, 7, {}, "m/min", {}, {}, 6},
        {"velocity in/s", 2, 4, 0, false, false, 5, {}, "in/s", {}, {}, 5},
        {"angle asec", 3, 0, 0, false, false, 1, {}, "asec", {}, 1, {}},
        {"angle deg fine", 3, 2, 1, false, false, 4, {}, "deg", {}, 3, {}},
        {"Wollaston \u00B5m", 4, 1, 0, false, false, 1, {}, "\u00B5m", {}, 1, {}},
        {"Wollaston mils fine", 4, 3, 1, false, false, 1, {}, "mils", {}, 0, {}},
    };
    for (const TCaseUnitsPrecision& c : cases) {
        SCOPED_TRACE(c.name);
        TUnitsInputs in;
        in.MeasurementKind = c.kind;
        in.ZnrHead = c.znr;
        in.Units.OpticsResolution = c.resolution;
        in.Units.ExtendedPrecision = c.extended;
        // Each kind reads its own unit index, and kinds 0 and 1 share the distance one. Just the
        // matching field is set, so a result taken from another kind's field shows up as a wrong
        // unit wherever the index is not the default.
        if (c.kind <= 1) in.Units.DistanceUnit = c.unit;
        if (c.kind == 2) in.Units.VelocityUnit = c.unit;
        if (c.kind == 3) in.Units.AngleUnit = c.unit;
        if (c.kind == 4) in.Units.WollastonUnit = c.unit;
        const TUnitsAndPrecision r = ApplyUnitsAndPrecision(in, KeyUnitsPrecision);
        EXPECT_EQ(r.Readout.Max, c.readoutMax);
        EXPECT_EQ(r.Readout.Position, c.readoutPos);
        EXPECT_EQ(r.ReadoutUnit, c.readoutUnit);
        // Turns an optional setting into an optional number, so that an absent setting compares
        // equal to an empty expectation and is never dereferenced.
        EXPECT_EQ(r.Positioning ? std::optional<int>(r.Positioning->Max) : std::nullopt, c.positioningMax);
        EXPECT_EQ(r.Straightness ? std::optional<int>(r.Straightness->Max) : std::nullopt, c.straightnessMax);
        EXPECT_EQ(r.Velocity ? std::optional<int>(r.Velocity->Max) : std::nullopt, c.velocityMax);
        EXPECT_EQ(r.StartPointEnabled, c.kind <= 1);
        // The angle and Wollaston kinds measure straightness in the readout's own unit.
        if (c.kind == 3 || c.kind == 4) EXPECT_EQ(r.StraightnessUnit, std::optional<std::string>(c.readoutUnit));
    }
}

TEST(UnitsAndPrecision, DistanceKindCaptionsAndStartPoint) {
    TUnitsInputs in;
    in.Units.DistanceUnit = 1;  // µm
    // The start point is stored in mm and shown in the chosen unit: 12.5 mm becomes 12,500 µm. The
    // limits are ±50,000 mm, hence ±50,000,000 µm.
    in.DistanceStartPoint = 12.5;
    const TUnitsAndPrecision r = ApplyUnitsAndPrecision(in, KeyUnitsPrecision);
    ASSERT_TRUE(r.StartPoint);
    EXPECT_DOUBLE_EQ(r.StartPoint->Min, -50'000'000.0);
    EXPECT_DOUBLE_EQ(r.StartPoint->Max, 50'000'000.0);
    EXPECT_DOUBLE_EQ(r.StartPoint->Value, 12'500.0);
    EXPECT_EQ(r.StartPoint->Precision, 1);
    EXPECT_EQ(r.StartPoint->Increment, 1.0);
    EXPECT_EQ(r.Positioning->Position, 1);
    EXPECT_EQ(r.PositioningMeasuredLabel, "InfoWartMierz [\u00B5m]");
    EXPECT_EQ(r.PositioningTargetLabel, "InfoWartZad [\u00B5m]");
    EXPECT_EQ(r.StraightnessUnit, "\u00B5m");
    EXPECT_EQ(r.StraightnessChartPrecision, 0);
    // The same input is changed and applied again; extended precision adds one digit to the chart.
    // It stays on for the inch part below.
    in.Units.ExtendedPrecision = true;
    EXPECT_EQ(ApplyUnitsAndPrecision(in, KeyUnitsPrecision).StraightnessChartPrecision, 1);

    in.Units.DistanceUnit = 2;  // inch
    // 25.4 mm is exactly one inch, and the 50,000 mm limit becomes about 1968.5 inch.
    in.DistanceStartPoint = 25.4;
    const TUnitsAndPrecision inch = ApplyUnitsAndPrecision(in, KeyUnitsPrecision);
    EXPECT_NEAR(inch.StartPoint->Max, 50000 / 25.4, 1e-9);
    EXPECT_NEAR(inch.StartPoint->Value, 1.0, 1e-12);
    EXPECT_EQ(inch.StartPoint->Precision, 6);
}

// The 3D run's chart readouts show the beam-position channels as deviations
// (the unit the charts and the grid use), so their unit labels name the
// deviation unit, never the position unit.
TEST(UnitsAndPrecision, StraightnessChartReadoutUnitIsTheDeviationUnit) {
    // Metric distance units map to µm and the inch ones to mils, for plain distance and 3D alike.
    struct TChartCase {
        const char* name;
        int kind, distanceUnit;
        const char* chartUnit;
    } const cases[] = {
        {"mm", 0, 0, "\u00B5m"}, {"\u00B5m", 0, 1, "\u00B5m"}, {"inch", 0, 2, "mils"},
        {"mils", 0, 3, "mils"},  {"3D mm", 1, 0, "\u00B5m"},   {"3D inch", 1, 2, "mils"},
    };
    for (const TChartCase& c : cases) {
        SCOPED_TRACE(c.name);
        TUnitsInputs in;
        in.MeasurementKind = c.kind;
        in.Units.DistanceUnit = c.distanceUnit;
        in.Units.ProgramMode = 7;  // the straightness page
        in.Units.StraightnessMethod = 2;  // 3D
        const TUnitsAndPrecision r = ApplyUnitsAndPrecision(in, KeyUnitsPrecision);
        EXPECT_EQ(r.StraightnessChartUnit, std::optional<std::string>(c.chartUnit));
    }
    // An angle run has no deviation unit, so the label must be absent, not empty.
    TUnitsInputs angle;
    angle.MeasurementKind = 3;
    EXPECT_FALSE(ApplyUnitsAndPrecision(angle, KeyUnitsPrecision).StraightnessChartUnit);
}

TEST(UnitsAndPrecision, VelocityCaption) {
    TUnitsInputs in;
    in.MeasurementKind = 2;
    in.Units.VelocityUnit = 1;
    const TUnitsAndPrecision r = ApplyUnitsAndPrecision(in, KeyUnitsPrecision);
    // The two spaces before the bracket are part of the expected caption; the positioning labels
    // have one.
    EXPECT_EQ(r.VelocityUnitLabel, "InfoPred  [mm/min]");
    EXPECT_FALSE(r.StartPoint);
    EXPECT_FALSE(r.PositioningMeasuredLabel);
}

// Meteo ranges in the chosen units (1 mmHg = 1.3332237 hPa, 1 inch = 25.4
// mm; °F = 1.8 °C + 32), the manual values converted alike; the program's
// rounded mmHg factor stays within 0.01.
TEST(UnitsAndPrecision, MeteoRangesInTheirUnits) {
    struct TMeteo {
        int pressureUnit, temperatureUnit;
        double pMin, pMax, pValue, tMax, tValue;
    };
    // Row two: 800 / 1.3332237 = 600.05 mmHg, and 21.5 × 1.8 + 32 = 70.7 °F. Row three divides the
    // mmHg figures by 25.4, so 759.962 becomes 29.920 inch.
    const TMeteo cases[] = {
        {0, 0, 800, 1100, 1013.2, 55, 21.5},
        {1, 1, 600.049, 825.068, 759.962, 131, 70.7},
        {2, 0, 23.624, 32.483, 29.920, 55, 21.5},
    };
    for (const TMeteo& c : cases) {
        TUnitsInputs in;
        in.PressureUnit = c.pressureUnit;
        in.TemperatureUnit = c.temperatureUnit;
        in.ManualHumidity = 63;
        in.ManualPressure = 1013.2;
        in.ManualAirTemperature = 21.5;
        in.ManualMaterialTemperature = 21.5;
        const TUnitsAndPrecision r = ApplyUnitsAndPrecision(in, KeyUnitsPrecision);
        // Humidity has no unit choice, so its range of 5 to 95 holds in every row, and the whole
        // setting is compared, including the two fields that must stay unset.
        EXPECT_EQ(r.Humidity, (TSpinSetting{5, 95, 63, std::nullopt, std::nullopt}));
        EXPECT_NEAR(r.Pressure.Min, c.pMin, 1e-2);
        EXPECT_NEAR(r.Pressure.Max, c.pMax, 1e-2);
        EXPECT_NEAR(r.Pressure.Value, c.pValue, 1e-2);
        // Temperatures get the tight tolerance, as their conversion has no rounded factor.
        EXPECT_NEAR(r.AirTemperature.Max, c.tMax, 1e-9);
        EXPECT_NEAR(r.AirTemperature.Value, c.tValue, 1e-9);
        EXPECT_NEAR(r.MaterialTemperature.Min, c.temperatureUnit ? 32 : 0, 1e-9);
    }
}

// A rotary run's displays name the angle unit; none for an index outside
// the table.
TEST(UnitsAndPrecision, RotaryPositioningLabelsNameTheAngleUnit) {
    EXPECT_EQ(RotaryPositioningLabels(0, KeyUnitsPrecision), (TPositioningLabels{"InfoWartMierz [asec]", "InfoWartZad [asec]"}));
    // The micro letter here is the Greek mu, U+03BC, while the µm captions use the micro sign,
    // U+00B5. They look alike but differ as strings, so one cannot replace the other.
    EXPECT_EQ(RotaryPositioningLabels(1, KeyUnitsPrecision),
              (TPositioningLabels{"InfoWartMierz [\u03BCrad]", "InfoWartZad [\u03BCrad]"}));
    EXPECT_EQ(RotaryPositioningLabels(2, KeyUnitsPrecision), (TPositioningLabels{"InfoWartMierz [deg]", "InfoWartZad [deg]"}));
    // For an unknown index the brackets go too, leaving the bare caption.
    EXPECT_EQ(RotaryPositioningLabels(5, KeyUnitsPrecision), (TPositioningLabels{"InfoWartMierz", "InfoWartZad"}));
}

// A unit index outside the tables (a damaged settings file) gives no digits
// and no caption rather than reading past a table.
TEST(UnitsAndPrecision, UnknownUnitIndex) {
    // The length units used above are 0 to 3, so 4 is the first index past them; the velocity
    // check covers the negative side.
    EXPECT_EQ(LengthDigits(4), 0);
    EXPECT_EQ(VelocityDigits(-1), 0);
    TUnitsInputs in;
    in.MeasurementKind = 3;
    in.Units.AngleUnit = 7;
    const TUnitsAndPrecision r = ApplyUnitsAndPrecision(in, KeyUnitsPrecision);
    EXPECT_EQ(r.Readout.Max, 0);
    EXPECT_EQ(r.ReadoutUnit, "");
}

}  // namespace
}  // namespace qmx
