// Display units: unit index choice, conversions with the system's constants,
// fixed decimals per unit, and the angle and rounding helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/units.h"

namespace qmx {
namespace {

// Feeds the unit helpers fixed inputs and compares the results with values worked out by hand,
// mostly as tables of cases walked by a loop. Lengths enter in millimetres, angles in arc seconds
// and speeds in mm/s; a unit index then picks the conversion and the number of decimals. A bad
// index or a NaN comes back as 0 from the conversions and as the text "0" from the formatters,
// while the power and rounding helpers may return infinity or NaN. The tests share only the two
// constants and Dot(), so they can run in any order.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The expected texts are written with a decimal point, so they hold only with these settings; the
// comma case copies them and changes just the separator.
TFormatSettings Dot() { return TFormatSettings::Invariant(); }

TEST(Units, SuffixTablesUseMicroSignAndGreekMu) {
    EXPECT_EQ(kUnitNames[0], "mm");
    EXPECT_EQ(kUnitNames[1], "\xC2\xB5m");  // U+00B5
    EXPECT_EQ(kUnitNames[5],
              "\xCE\xBC"
              "rad");  // U+03BC
    EXPECT_EQ(kUnitNames[7], "mdeg");
    EXPECT_EQ(kVelocityUnitNames[5], "in/min");
    // The micro-radian suffix stands in two tables, and this keeps both spelled with the same
    // Greek letter.
    EXPECT_EQ(kAngleUnitNames[1], kUnitNames[5]);
    EXPECT_EQ(kAngleUnitNames[2], "deg");
}

// Each row gives the settings and the two indices expected from them, one for positions and one
// for deviations. They differ where deviations use a finer unit: mm with µm, inch with mil, degree
// with mdeg. Arc seconds and µrad serve for both.
TEST(Units, UnitIndexFollowsUnitSystemAndAngleContext) {
    struct Case {
        int distance, angle;
        bool rotary;
        int mode, dynamicQuantity, straightness;
        int position, deviation;
    };
    const Case cases[] = {
        {0, 0, false, 3, 0, 0, 0, 1},  {1, 0, false, 3, 0, 0, 0, 1},  // µm chosen: positions still in mm
        {2, 0, false, 3, 0, 0, 2, 3},  {3, 0, false, 3, 0, 0, 2, 3}, {7, 0, false, 3, 0, 0, 2, 3},
        {0, 0, true, 3, 0, 0, 4, 4},   {0, 1, true, 3, 0, 0, 5, 5},  {0, 2, true, 3, 0, 0, 6, 7},
        {2, 2, false, 15, 3, 0, 6, 7},  // dynamic page measuring an angle
        {2, 0, false, 15, 2, 0, 2, 3}, {0, 1, false, 7, 0, 3, 5, 5},  // pitch and yaw on a straightness page
        {0, 1, false, 9, 0, 3, 5, 5},  {0, 1, false, 8, 0, 3, 0, 1}, {0, 1, false, 7, 0, 2, 0, 1},
    };
    // The loop variable has to stay a reference: the messages print &tc - cases, the row number,
    // which means nothing for a copy.
    for (const auto& tc : cases) {
        TUnitSettings u;
        u.DistanceUnit = tc.distance;
        u.AngleUnit = tc.angle;
        u.RotaryMode = tc.rotary;
        u.ProgramMode = tc.mode;
        u.DynamicQuantity = tc.dynamicQuantity;
        u.StraightnessMethod = tc.straightness;
        EXPECT_EQ(IndeksJednostki(u, false), tc.position) << &tc - cases;
        EXPECT_EQ(IndeksJednostki(u, true), tc.deviation) << &tc - cases;
    }
}

TEST(Units, DisplayConversionsAndTheirInverses) {
    struct Case {
        // Indices 0 to 3 take a base value in mm, 4 to 7 one in arc seconds. For index 7, 36 arc
        // seconds are 36 / 3600 = 0.01 degree, shown as 10 mdeg.
        int index;
        double base, shown;
    };
    const Case cases[] = {
        {0, 1.5, 1.5},       {1, 0.0123, 12.3},     {2, 25.4, 1},  {3, 0.0254, 1}, {3, 1, 1000 / 25.4}, {4, 36, 36},
        {5, 1, 4.848136811}, {5, 100, 484.8136811}, {6, 36, 0.01}, {6, 3600, 1},   {7, 36, 10},         {7, -7.2, -2},
    };
    for (const auto& tc : cases) {
        // The tolerance is relative, a few units in the last place at most, so a constant rounded
        // to fewer digits would fail here.
        EXPECT_NEAR(ToDisplayUnit(tc.index, tc.base), tc.shown, std::fabs(tc.shown) * 1e-15) << tc.index;
        EXPECT_NEAR(FromDisplayUnit(tc.index, tc.shown), tc.base, std::fabs(tc.base) * 1e-15) << tc.index;
    }
    // The worked example is exact both ways.
    EXPECT_EQ(ToDisplayUnit(7, 36), 10.0);
    EXPECT_EQ(FromDisplayUnit(7, 10), 36.0);
    EXPECT_EQ(ToDisplayUnit(5, 1), 4.848136811);
    // -1 and 8 lie just outside the valid range 0 to 7 on either side.
    for (int bad : {-1, 8, 100}) {
        EXPECT_EQ(ToDisplayUnit(bad, 5), 0) << bad;
        EXPECT_EQ(FromDisplayUnit(bad, 5), 0) << bad;
    }
    // A failed conversion gives 0.
    EXPECT_EQ(ToDisplayUnit(1, 1e306), 0);
    // 1e306 degrees times 3600 would be 3.6e309, above the largest double of about 1.8e308; the
    // overflow must come out as 0, not as infinity.
    EXPECT_EQ(FromDisplayUnit(6, 1e306), 0);
    // Index 0 needs no arithmetic, yet a NaN must not pass through it unchanged.
    EXPECT_EQ(ToDisplayUnit(0, kNaN), 0);
}

TEST(Units, VelocityAndWollastonConversions) {
    struct Case {
        int index;
        double x, expected;
    };
    // For the two invalid indices the expected value is 0, which makes the tolerance 0 as well, so
    // the result must be exactly 0.
    for (const Case& tc : {Case{0, 10, 10}, Case{1, 10, 600}, Case{2, 10, 0.01}, Case{3, 10, 0.6}, Case{4, 25.4, 1},
                           Case{5, 25.4, 60}, Case{6, 10, 0}, Case{-1, 10, 0}})
        EXPECT_NEAR(ToVelocityUnit(tc.index, tc.x), tc.expected, 1e-15 * std::fabs(tc.expected)) << tc.index;
    EXPECT_EQ(ToSmallLengthUnit(1, 2.5), 2.5);
    EXPECT_NEAR(ToSmallLengthUnit(3, 25.4), 1, 1e-15) << "25.4 um is one mil";
    EXPECT_NEAR(ToSmallLengthUnit(3, 147130.5), 5792.539370, 1e-6);
    // Only indices 1 (µm) and 3 (mil) give a value among those tried here; the mm and inch indices
    // return 0.
    EXPECT_EQ(ToSmallLengthUnit(0, 2.5), 0);
    EXPECT_EQ(ToSmallLengthUnit(2, 2.5), 0);
}

TEST(Units, LengthAndVelocityConversionTable) {
    struct Case {
        // A plain function pointer lets one loop check every helper for both its factor and its
        // answer to NaN.
        double (*fn)(double);
        double x, expected;
        const char* name;
    };
    const Case cases[] = {
        {MmToUm, 1.5, 1500, "MmToUm"},
        {UmToMm, 1500, 1.5, "UmToMm"},
        {MmToInch, 50.8, 2, "MmToInch"},
        {InchToMm, 2, 50.8, "InchToMm"},
        {MmToMils, 0.0254, 1, "MmToMils"},
        {MilsToMm, 1, 0.0254, "MilsToMm"},
        {MmPerSToMmPerMin, 2, 120, "MmPerSToMmPerMin"},
        {MmPerSToMPerS, 2500, 2.5, "MmPerSToMPerS"},
        {MmPerSToMPerMin, 1000, 60, "MmPerSToMPerMin"},
        {MmPerSToInPerS, 50.8, 2, "MmPerSToInPerS"},
        {MmPerSToInPerMin, 25.4, 60, "MmPerSToInPerMin"},
    };
    for (const auto& tc : cases) {
        EXPECT_NEAR(tc.fn(tc.x), tc.expected, 1e-15 * std::fabs(tc.expected)) << tc.name;
        EXPECT_EQ(tc.fn(kNaN), 0) << tc.name;
    }
}

TEST(Units, AngleHelpersUseTheSystemConstants) {
    EXPECT_EQ(RadToArcSec(1), 206264.8);  // not 206264.806
    // The constant is held in extended precision, so the Double 206264.8 is
    // not exactly one radian.
    EXPECT_DOUBLE_EQ(ArcSecToRad(206264.8), 1);
    // This is the textbook number of arc seconds in a radian; a helper switched to it would alter
    // displayed values in the seventh digit and fail here.
    EXPECT_NE(RadToArcSec(1), 206264.80624709636);
    EXPECT_NEAR(RadToArcSec(0.001), 206.2648, 1e-12);
    EXPECT_NEAR(RadToDeg(std::acos(-1.0)), 180, 1e-13);
    // The flag selects degrees when true and µrad when false, in both directions.
    EXPECT_NEAR(ArcSecToAngleUnit(true, 3600), 1, 1e-15);
    EXPECT_EQ(ArcSecToAngleUnit(false, 1), 4.848136811);
    EXPECT_NEAR(AngleUnitToArcSec(true, 1), 3600, 1e-12);
    EXPECT_NEAR(AngleUnitToArcSec(false, 4.848136811), 1, 1e-15);
}

TEST(Units, SafeArcSinIsZeroOutsideItsDomain) {
    // std::asin gives NaN outside -1 to 1. Here a ratio just past either end gives 0, while the
    // end 1 itself still gives a quarter turn.
    EXPECT_EQ(SafeArcSin(1.0000001), 0);
    EXPECT_EQ(SafeArcSin(-1.0000001), 0);
    EXPECT_EQ(SafeArcSin(kNaN), 0);
    EXPECT_EQ(SafeArcSin(kInf), 0);
    EXPECT_DOUBLE_EQ(SafeArcSin(1), std::acos(-1.0) / 2);
    EXPECT_DOUBLE_EQ(SafeArcSin(-0.5), -std::acos(-1.0) / 6);
}

TEST(Units, PowersByRepeatedMultiplication) {
    EXPECT_EQ(PowerOfTwo(0), 1);
    EXPECT_EQ(PowerOfTwo(10), 1024);
    EXPECT_EQ(PowerOfTwo(-3), 0.125);
    // 2^-1100 is below the smallest subnormal double, 2^-1074, so it underflows to 0.
    EXPECT_EQ(PowerOfTwo(-1100), 0);
    EXPECT_EQ(IntPower(0, 0), 1);
    // The exponent comes first: IntPower(3, 2) is 2^3 = 8, whereas swapped arguments would give 9.
    EXPECT_EQ(IntPower(3, 2), 8);
    EXPECT_EQ(IntPower(-2, 4), 0.0625);
    EXPECT_EQ(IntPower(2, 1.5), 2.25);
    EXPECT_EQ(IntPower(5, -1), -1);
    EXPECT_EQ(IntPower(4, -1), 1);
    EXPECT_EQ(IntPower(4, 10), 10000);
    // Huge exponents end quickly.
    EXPECT_EQ(IntPower(INT32_MAX, 1), 1);
    // 0.5 to the power -2^31 is 2^(2^31), far beyond the double range. The magnitude of INT32_MIN
    // does not fit in 32 bits, which makes it the edge case for negative exponents.
    EXPECT_TRUE(std::isinf(IntPower(INT32_MIN, 0.5)));
    EXPECT_EQ(PowerOfTwo(INT32_MIN), 0);
}

// The value is first rounded to one decimal more than asked for, then to a whole number of steps.
// 0.01244 becomes 0.0124 and then 0.012, but 0.01249 becomes 0.0125 and rounds up to 0.013.
TEST(Units, RoundToStepRoundsHalfAStepAwayFromZero) {
    struct Case {
        int decimals;
        double step, value, rounded;
    };
    const Case cases[] = {
        {3, 0.001, 0.01234, 0.012},
        {3, 0.001, -0.0125, -0.013},
        {3, 0.001, 0.0125, 0.013},
        {3, 0.001, 0.01244, 0.012},
        {3, 0.001, 0.01249, 0.013},  // first rounded to 4 decimals: 0.0125
        {3, 0.001, 0, 0},
        {2, 0.05, 1.024, 1.0},
        {2, 0.05, 1.025, 1.05},
        {2, 0.05, -1.076, -1.1},
        {-1, 1, 2.5, 3},
        {-1, 1, 2.4, 2},
    };
    for (const auto& tc : cases) {
        // 99 matches no expected remainder, so a call that left the output argument untouched
        // would be noticed.
        double remainder = 99;
        const double r = RoundToStep(tc.decimals, tc.step, tc.value, remainder);
        EXPECT_NEAR(r, tc.rounded, 1e-15) << tc.value;
        EXPECT_EQ(remainder, tc.value - r) << tc.value;
    }
    double remainder = 0;
    RoundToStep(3, 0.001, 0.01234, remainder);
    EXPECT_NEAR(remainder, 0.00034, 1e-15);
    // A step that vanishes at this scale leaves the value as it is.
    EXPECT_EQ(RoundToStep(3, 0.00001, 0.5, remainder), 0.5);
    // The previous call left about 0.00034 in this variable, so the 0 shows that it is written
    // even when no rounding takes place.
    EXPECT_EQ(remainder, 0);
    // Unlike the unit conversions, rounding hands a NaN back, with a remainder of 0.
    EXPECT_TRUE(std::isnan(RoundToStep(3, 0.001, kNaN, remainder)));
    EXPECT_EQ(remainder, 0);
}

TEST(Units, FormatInUnitUsesFixedDecimalsPerUnit) {
    struct Case {
        int index;
        double x;
        bool extended;
        int straightness;
        const char* text;
    };
    // Extended precision adds decimals for most units: mm go from 4 to 6, µm from 1 to 3, mdeg
    // from 2 to 4. Inches keep 6, and straightness method 2 holds µm at 1 decimal even when
    // extended. Invalid input gives a bare "0" without decimals.
    const Case cases[] = {
        {1, 0.0123, false, 0, "12.3"},
        {1, 0.0123, true, 0, "12.300"},
        {1, 0.0123, true, 2, "12.3"},
        {0, 1.23456789, false, 0, "1.2346"},
        {0, 1.23456789, true, 0, "1.234568"},
        {2, 25.4, false, 0, "1.000000"},
        {2, 25.4, true, 0, "1.000000"},
        {3, 0.0254, true, 0, "1.00"},
        {4, 12.4, false, 0, "12"},
        {4, 12.4, true, 0, "12.4"},
        {5, 1, false, 0, "5"},
        {5, 1, true, 0, "4.8"},
        {6, 36, false, 0, "0.010"},
        {6, 36, true, 0, "0.01000"},
        {7, 36, false, 0, "10.00"},
        {7, 36, true, 0, "10.0000"},
        {0, -0.00012, false, 0, "-0.0001"},
        {0, 123456.7, false, 0, "123456.7000"},  // no thousands separator
        {8, 1, false, 0, "0"},
        {-1, 1, false, 0, "0"},
        {0, kNaN, false, 0, "0"},
        {1, kInf, false, 0, "0"},
    };
    for (const auto& tc : cases) {
        TUnitSettings u;
        u.ExtendedPrecision = tc.extended;
        u.StraightnessMethod = tc.straightness;
        EXPECT_EQ(FormatInUnit(u, tc.index, tc.x, Dot()), tc.text) << tc.index << " " << tc.x;
    }
    TFormatSettings comma = Dot();
    comma.DecimalSeparator = ',';
    EXPECT_EQ(FormatInUnit(TUnitSettings{}, 0, 1.5, comma), "1,5000");
}

TEST(Units, VelocityAngleAndPlainFormats) {
    struct Case {
        int index;
        double x;
        const char* text;
    };
    // Decimals depend on the speed unit: 1234.5 mm/s is 1.2345 m/s and prints with 5 decimals as
    // "1.23450".
    for (const Case& tc :
         {Case{0, 12.3456, "12.346"}, Case{1, 1, "60.0000"}, Case{2, 1234.5, "1.23450"}, Case{3, 1000, "60.000000"},
          Case{4, 25.4, "1.00000"}, Case{5, 25.4, "60.000000"}, Case{6, 1, "0"}, Case{0, kNaN, "0"}})
        EXPECT_EQ(FormatInVelocityUnit(tc.index, tc.x, Dot()), tc.text) << tc.index;
    // The index here counts angle units only: 0 is arc seconds, 1 µrad and 2 degrees, so 3 is
    // already invalid.
    EXPECT_EQ(FormatAngleValue(0, 12.34, Dot()), "12.3");
    EXPECT_EQ(FormatAngleValue(1, 1, Dot()), "4.8481");
    EXPECT_EQ(FormatAngleValue(2, 3600, Dot()), "1.0000");
    EXPECT_EQ(FormatAngleValue(3, 1, Dot()), "0");
    EXPECT_EQ(FormatAccelerationValue(9.806, Dot()), "9.81");
    EXPECT_EQ(FormatTwoDecimals(1.5, Dot()), "1.50");
    EXPECT_EQ(FormatTwoDecimals(kNaN, Dot()), "0");
}

TEST(Units, OpticsScalingAndTemperatureNormalisation) {
    TUnitSettings u;
    EXPECT_EQ(ScaleByResolution(u, 32), 32);
    EXPECT_EQ(ScaleByOpticsType(u, 10), 10);
    u.OpticsResolution = 1;
    u.OpticsType = 1;
    // With both options at 1 the resolution scaling gives a sixteenth (32 to 2) and the type
    // scaling a half (10 to 5); default settings leave values alone.
    EXPECT_EQ(ScaleByResolution(u, 32), 2);
    EXPECT_EQ(ScaleByOpticsType(u, 10), 5);

    // At the reference temperature only the air factor acts.
    EXPECT_EQ(KompensacjaTemperatury(100, 1, 20, 20, 11.7e-6), 100);
    EXPECT_DOUBLE_EQ(KompensacjaTemperatury(100, 0.9997281, 20, 20, 24.5e-6), 99.97281);
    // The length is divided by 1 + (temperature - reference) * coefficient. At 25 against 20
    // degrees that is 1.0000585, so 100 becomes about 99.99415; at 15 degrees the result exceeds
    // 100.
    EXPECT_DOUBLE_EQ(KompensacjaTemperatury(100, 1, 25, 20, 11.7e-6), 100 / (1 + 5 * 11.7e-6));
    EXPECT_DOUBLE_EQ(KompensacjaTemperatury(100, 1, 15, 20, 11.7e-6), 100 / (1 - 5 * 11.7e-6));
}

}  // namespace
}  // namespace qmx
