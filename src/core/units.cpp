/*
 * Converts values held in millimetres, mm/s and arc seconds to and from the units shown, and turns
 * them into text. IndeksJednostki derives a unit index from the settings, and that index then
 * selects both the factor and the number of decimals. FormatInUnit takes the decimals first,
 * converts with ToDisplayUnit and prints through Fixed. Conversions run in long double and end in
 * Checked, so an overflow comes out as 0 and not as infinity. No state is kept between calls:
 * settings and number format arrive as arguments.
 */
#include "core/units.h"

#include <cmath>
#include <limits>

#include "core/collections.h"
#include "core/main_pages.h"
namespace qmx {

namespace {

// Intermediate results are computed in extended precision, as the measuring
// program did; a result that is not finite counts as a failed conversion.
double Checked(long double v) {
    const double d = static_cast<double>(v);
    return std::isfinite(d) ? d : 0.0;
}

// Both a non-finite value and an exception from FloatToStrF end as "0", so a failed format never
// reaches the caller as an error.
std::string Fixed(double v, int decimals, const TFormatSettings& fs, int precision = 15) {
    if (!std::isfinite(v)) return "0";
    try {
        return FloatToStrF(v, TFloatFormat::ffFixed, precision, decimals, fs);
    } catch (...) {
        return "0";
    }
}

// Rotary mode wins on any page. The other two selectors count only together with their own page,
// so a DynamicQuantity of 3 left set while another page is open does not turn lengths into angles.
bool IsAngleValue(const TUnitSettings& u) {
    if (u.RotaryMode) return true;
    if (u.ProgramMode == pgDynamic && u.DynamicQuantity == 3) return true;
    if ((u.ProgramMode == pgStraightness || u.ProgramMode == pgStraightnessTable) && u.StraightnessMethod == 3)
        return true;
    return false;
}

}  // namespace

int IndeksJednostki(const TUnitSettings& units, bool deviation) {
    if (IsAngleValue(units)) {
        switch (units.AngleUnit) {
            case 0: return 4;
            case 1: return 5;
            // Any AngleUnit other than 0 and 1 is taken as degrees, the one angle unit where
            // deviations get a finer index: 6 (deg) for positions, 7 (mdeg) for errors.
            default: return deviation ? 7 : 6;
        }
    }
    // Only metric or imperial matters here: DistanceUnit 0 and 1 both give mm for positions and µm
    // for deviations, 2 and 3 both give inch and mils.
    const bool metric = units.DistanceUnit < 2;
    if (deviation) return metric ? 1 : 3;
    return metric ? 0 : 2;
}

double ToDisplayUnit(int index, double x) {
    const long double v = x;
    switch (index) {
        case 0: return Checked(v);
        case 1: return Checked(v * 1000);
        case 2: return Checked(v / 25.4L);
        // 0.0254 mm is 25.4 µm, which gives 1 mil.
        case 3: return Checked(v * 1000 / 25.4L);
        case 4: return Checked(v);
        case 5: return Checked(v * kMicroRadPerArcSec);
        case 6: return Checked(v / 3600);
        case 7: return Checked(v / 3600 * 1000);
        default: return 0;
    }
}

// Each case undoes the same case of ToDisplayUnit, so a factor changed in one must be changed in
// the other, or typed values will not match shown ones.
double FromDisplayUnit(int index, double x) {
    const long double v = x;
    switch (index) {
        case 0: return Checked(v);
        case 1: return Checked(v / 1000);
        case 2: return Checked(v * 25.4L);
        case 3: return Checked(v * 25.4L / 1000);
        case 4: return Checked(v);
        case 5: return Checked(v / kMicroRadPerArcSec);
        case 6: return Checked(v * 3600);
        case 7: return Checked(v / 1000 * 3600);
        default: return 0;
    }
}

double ToVelocityUnit(int index, double x) {
    const long double v = x;
    switch (index) {
        case 0: return Checked(v);
        case 1: return Checked(v * 60);
        case 2: return Checked(v / 1000);
        // 50 mm/s · 60 / 1000 = 3 m/min.
        case 3: return Checked(v * 60 / 1000);
        case 4: return Checked(v / 25.4L);
        case 5: return Checked(v * 60 / 25.4L);
        default: return 0;
    }
}

// The indices match those of the length table, but x is in µm here, so ToDisplayUnit, which
// expects mm, would give a result 1000 times too large.
double ToSmallLengthUnit(int index, double x) {
    if (index == 1) return Checked(x);
    // The reading is in µm: a mil is 25.4 µm (earlier versions took it for mm).
    if (index == 3) return Checked(static_cast<long double>(x) / 25.4L);
    return 0;
}

int UnitDecimals(const TUnitSettings& units, int index) {
    const bool ext = units.ExtendedPrecision;
    switch (index) {
        case 0: return ext ? 6 : 4;
        // Straightness method 2 stays at one decimal even with extended precision.
        case 1: return (ext && units.StraightnessMethod != 2) ? 3 : 1;
        case 2: return 6;
        case 3: return 2;
        case 4: return ext ? 1 : 0;
        case 5: return ext ? 1 : 0;
        case 6: return ext ? 5 : 3;
        case 7: return ext ? 4 : 2;
        // Marks an unknown index; FormatInUnit tests for it before formatting.
        default: return -1;
    }
}

std::string FormatInUnit(const TUnitSettings& units, int index, double x, const TFormatSettings& fs) {
    const int decimals = UnitDecimals(units, index);
    // x has to be tested before the conversion: Checked would turn a NaN into 0, which would then
    // print with decimals, as a real zero does.
    if (decimals < 0 || !std::isfinite(x)) return "0";
    return Fixed(ToDisplayUnit(index, x), decimals, fs);
}

std::string FormatMeasuredInUnit(const TUnitSettings& units, int index, double x, const TFormatSettings& fs) {
    return MeasuredText(x, [&](double v) { return FormatInUnit(units, index, v, fs); });
}

std::string FormatInVelocityUnit(int index, double x, const TFormatSettings& fs) {
    // In the order of the cases of ToVelocityUnit. A further unit needs an entry here, a case
    // there and a wider bound in the test below, which keeps the array access in range.
    static constexpr int kDecimals[6] = {3, 4, 5, 6, 5, 6};
    if (index < 0 || index > 5 || !std::isfinite(x)) return "0";
    return Fixed(ToVelocityUnit(index, x), kDecimals[index], fs);
}

std::string FormatAccelerationValue(double x, const TFormatSettings& fs) { return Fixed(x, 2, fs); }

std::string FormatTwoDecimals(double x, const TFormatSettings& fs) { return Fixed(x, 2, fs); }

std::string FormatAngleValue(int kind, double x, const TFormatSettings& fs) {
    if (!std::isfinite(x)) return "0";
    switch (kind) {
        case 0: return Fixed(x, 1, fs);
        case 1: return Fixed(ArcSecToAngleUnit(false, x), 4, fs);
        case 2: return Fixed(ArcSecToAngleUnit(true, x), 4, fs);
        default: return "0";
    }
}

double ScaleByResolution(const TUnitSettings& units, double x) { return units.OpticsResolution == 1 ? x / 16 : x; }

double ScaleByOpticsType(const TUnitSettings& units, double x) { return units.OpticsType == 1 ? x / 2 : x; }

double KompensacjaTemperatury(double x, double airFactor, double materialTemperature, double referenceTemperature,
                              double coefficient) {
    // With 30° against a reference of 20° and a coefficient of 0.00001 the divisor is 1.0001, so x
    // = 1000 with an air factor of 1 becomes about 999.90.
    const long double divisor =
        (static_cast<long double>(materialTemperature) - referenceTemperature) * coefficient + 1;
    if (divisor == 0) return 0;
    return Checked(static_cast<long double>(x) * airFactor / divisor);
}

double MmToUm(double x) { return Checked(static_cast<long double>(x) * 1000); }
double UmToMm(double x) { return Checked(static_cast<long double>(x) / 1000); }
double MmToInch(double x) { return Checked(static_cast<long double>(x) / 25.4L); }
double InchToMm(double x) { return Checked(static_cast<long double>(x) * 25.4L); }
double MmToMils(double x) { return Checked(static_cast<long double>(x) * 1000 / 25.4L); }
double MilsToMm(double x) { return Checked(static_cast<long double>(x) * 25.4L / 1000); }
double MmPerSToMmPerMin(double x) { return Checked(static_cast<long double>(x) * 60); }
double MmPerSToMPerS(double x) { return Checked(static_cast<long double>(x) / 1000); }
double MmPerSToMPerMin(double x) { return Checked(static_cast<long double>(x) * 60 / 1000); }
double MmPerSToInPerS(double x) { return Checked(static_cast<long double>(x) / 25.4L); }
double MmPerSToInPerMin(double x) { return Checked(static_cast<long double>(x) * 60 / 25.4L); }

double RadToDeg(double x) { return Checked(static_cast<long double>(x) * 180 / kPi); }
// kArcSecPerRad is slightly short of the reciprocal of kMicroRadPerArcSec: 1 rad taken through
// here and on to microradians gives about 999999.97.
double RadToArcSec(double x) { return Checked(static_cast<long double>(x) * kArcSecPerRad); }
double ArcSecToRad(double x) { return Checked(static_cast<long double>(x) / kArcSecPerRad); }

double ArcSecToAngleUnit(bool degrees, double x) {
    if (degrees) return Checked(static_cast<long double>(x) * kOneOver3600);
    return Checked(static_cast<long double>(x) * kMicroRadPerArcSec);
}

// Divides by the very constants ArcSecToAngleUnit multiplies by, so the two stay inverse to each
// other.
double AngleUnitToArcSec(bool degrees, double x) {
    if (degrees) return Checked(static_cast<long double>(x) / kOneOver3600);
    return Checked(static_cast<long double>(x) / kMicroRadPerArcSec);
}

double SafeArcSin(double x) {
    if (!(x >= -1.0 && x <= 1.0)) return 0;  // NaN included
    return std::asin(x);
}

double PowerOfTwo(int32_t n) {
    long double r = 1;
    // Repeated doubling or halving; stops once the result can no longer change.
    if (n > 0) {
        for (int64_t i = 0; i < n && std::isfinite(r); ++i) r *= 2;
    } else {
        // n is widened before the sign change because the negative of the smallest int32_t does
        // not fit in 32 bits.
        for (int64_t i = 0; i < -static_cast<int64_t>(n) && r != 0; ++i) r /= 2;
    }
    // This cast does not go through Checked, so n = 2000 gives infinity and not 0.
    return static_cast<double>(r);
}

double IntPower(int32_t n, double x) {
    if (n == 0) return 1;
    const int64_t count = n > 0 ? n : -static_cast<int64_t>(n);
    const long double base = x;
    if (base == 1 || base == -1) {
        // The loop would never settle; only the parity matters.
        return (base < 0 && (count & 1)) ? -1.0 : 1.0;
    }
    long double r = 1;
    if (n > 0) {
        // Leaving at 0 or a non-finite value keeps a huge count short once the result is settled;
        // a NaN base ends after one step.
        for (int64_t i = 0; i < count && std::isfinite(r) && r != 0; ++i) r *= base;
    } else {
        for (int64_t i = 0; i < count && std::isfinite(r) && r != 0; ++i) r /= base;
    }
    return static_cast<double>(r);
}

double RoundToStep(int decimals, double step, double value, double& remainder) {
    const int p = decimals >= 0 ? decimals + 1 : 1;
    // IntPower takes the exponent first. With decimals = 1, p is 2 and the scale 100.
    const long double scale = IntPower(p, 10.0);
    const long double fs = std::fabs(static_cast<long double>(value)) * scale;
    const long double gs = static_cast<long double>(step) * scale;
    // Out of the integer range, not a number, or a step that vanishes at this
    // scale: the value stays as it is.
    constexpr long double kLimit = 9.0e18L;
    // The comparisons are negated so that NaN fails them too. The limit lies below the largest
    // int64_t, about 9.22e18, so the casts that follow fit.
    if (!(fs <= kLimit) || !(std::fabs(gs) <= kLimit)) {
        remainder = 0;
        return value;
    }
    // Ties to even, in extended precision.
    const int64_t f = static_cast<int64_t>(std::nearbyint(fs));
    const int64_t g = static_cast<int64_t>(std::nearbyint(gs));
    // Guards the division below: with decimals = 0 a step of 0.04 scales to 0.4 and rounds to 0.
    if (g <= 0) {
        remainder = 0;
        return value;
    }
    const int64_t q = f / g;
    const int64_t r = f % g;
    const int64_t half = g / 2;
    // For value 1.26, step 0.5 and decimals 1: f = 126, g = 50, q = 2, r = 26, which reaches half
    // = 25, so m = 150, the result is 1.5 and the remainder -0.24.
    const int64_t m = r < half ? q * g : (q + 1) * g;
    double rounded = static_cast<double>(static_cast<long double>(m) / scale);
    // The rounding ran on the magnitude, so -1.26 mirrors 1.26 and gives -1.5.
    if (value < 0) rounded = -rounded;
    remainder = value - rounded;
    return rounded;
}

}  // namespace qmx
