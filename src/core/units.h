// Display units: lengths are held in millimetres, velocities in mm/s and angles
// in arc seconds; a unit index selects the unit a value is shown, typed and
// reported in.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/sysutils.h"

namespace qmx {

// Unit choices of the operator plus the mode context that decides whether the
// current page shows lengths or angles. The application owns one instance.
struct TUnitSettings {
    int DistanceUnit = 0;  // "Distance_Unit": 0 mm, 1 µm, 2 inch, 3 mils (< 2 metric)
    int VelocityUnit = 0;  // "Velocity_Unit": index of kVelocityUnitNames
    int AngleUnit = 0;  // "Angle_Unit": 0 asec, 1 µrad, 2 deg
    int WollastonUnit = 1;  // "Wollaston_Unit": 1 µm or 3 mils
    bool ExtendedPrecision = false;  // "Extended precision": more decimals
    int OpticsResolution = 0;  // "Optics_Resolution": 1 divides raw counts by 16
    int OpticsType = 0;  // "Optics_Type": 1 halves raw counts

    // Mode context (mirrors of the main window state).
    bool RotaryMode = false;
    int ProgramMode = 0;  // index of the current page
    int DynamicQuantity = 0;  // 3: the dynamic page measures an angle
    int StraightnessMethod = 0;  // 2: 3D, 3: pitch and yaw
};

// Suffix of each length/angle unit index (µ of index 1 is the micro sign,
// that of index 5 the Greek mu).
inline constexpr std::array<std::string_view, 8> kUnitNames = {"mm",   "\u00B5m",   "inch", "mils",
                                                               "asec", "\u03BCrad", "deg",  "mdeg"};
inline constexpr std::array<std::string_view, 6> kVelocityUnitNames = {"mm/s",  "mm/min", "m/s",
                                                                       "m/min", "in/s",   "in/min"};
// Indexed by AngleUnit.
inline constexpr std::array<std::string_view, 3> kAngleUnitNames = {"asec", "\u03BCrad", "deg"};

// The constants as the measuring program uses them (206264.8, not 206264.806).
inline constexpr long double kArcSecPerRad = 206264.8L;
inline constexpr long double kMicroRadPerArcSec = 4.848136811L;
inline constexpr long double kOneOver3600 = 1.0L / 3600.0L;
inline constexpr long double kPi = 3.141592653589793238462643383279502884L;

// Unit index in force on the current page: positions with deviation false,
// errors and deviations with deviation true.
int IndeksJednostki(const TUnitSettings& units, bool deviation);

// Base unit (mm, or arc seconds for 4..7) to the shown unit and back; 0 for an
// unknown index or a failed conversion.
double ToDisplayUnit(int index, double x);
double FromDisplayUnit(int index, double x);
double ToVelocityUnit(int index, double x);
// Wollaston readings (µm): 1 keeps x, 3 gives mils, anything else 0.
double ToSmallLengthUnit(int index, double x);

// Fixed decimals per unit; "0" for an unknown index or a failure.
int UnitDecimals(const TUnitSettings& units, int index);
std::string FormatInUnit(const TUnitSettings& units, int index, double x,
                         const TFormatSettings& fs = LocaleFormatSettings());
// The same, or "--" for a value not measured (kNoValue).
std::string FormatMeasuredInUnit(const TUnitSettings& units, int index, double x,
                                 const TFormatSettings& fs = LocaleFormatSettings());
std::string FormatInVelocityUnit(int index, double x, const TFormatSettings& fs = LocaleFormatSettings());
std::string FormatAccelerationValue(double x, const TFormatSettings& fs = LocaleFormatSettings());
std::string FormatTwoDecimals(double x, const TFormatSettings& fs = LocaleFormatSettings());
// kind 0 arc seconds (1 decimal), 1 microradians (4), 2 degrees (4).
std::string FormatAngleValue(int kind, double x, const TFormatSettings& fs = LocaleFormatSettings());

double ScaleByResolution(const TUnitSettings& units, double x);
double ScaleByOpticsType(const TUnitSettings& units, double x);

// x · airFactor / ((materialTemperature − referenceTemperature) · coefficient + 1).
double KompensacjaTemperatury(double x, double airFactor, double materialTemperature, double referenceTemperature,
                              double coefficient);

double MmToUm(double x);
double UmToMm(double x);
double MmToInch(double x);
double InchToMm(double x);
double MmToMils(double x);
double MilsToMm(double x);
double MmPerSToMmPerMin(double x);
double MmPerSToMPerS(double x);
double MmPerSToMPerMin(double x);
double MmPerSToInPerS(double x);
double MmPerSToInPerMin(double x);

double RadToDeg(double x);
double RadToArcSec(double x);
double ArcSecToRad(double x);
// degrees true: arc seconds to degrees; false: to microradians.
double ArcSecToAngleUnit(bool degrees, double x);
double AngleUnitToArcSec(bool degrees, double x);
// asin(x) for −1 ≤ x ≤ 1, else 0.
double SafeArcSin(double x);
double PowerOfTwo(int32_t n);
double IntPower(int32_t n, double x);

// value rounded to a multiple of step (half a step or more rounds away from
// zero) at decimals + 1 digits; remainder = value − result.
double RoundToStep(int decimals, double step, double value, double& remainder);

}  // namespace qmx
