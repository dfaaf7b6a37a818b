/*
 * Turns temperature, humidity and pressure values, kept in °C, % and hPa, into display text, and
 * converts single values between units in both directions. The formatters pass through one
 * fixed-point helper, so an unknown unit and a number that cannot be shown both end as "--".
 * Nothing here keeps state, so calls may come in any order.
 */
#include "link/meteo_format.h"

#include <cmath>

namespace qmx {

namespace {

// Both directions of the mmHg and inHg conversions use this one factor, so a round trip returns
// the value up to rounding.
constexpr double kHPaPerMmHg = 1.33322;

// Fixed-point text; a value that is not finite or cannot be formatted is "--".
bool TryFixed(double v, int precision, int digits, const TFormatSettings& fs, std::string& out) {
    if (!std::isfinite(v)) return false;
    // An exception becomes false, and out keeps its old text because the assignment happens only
    // after the conversion succeeds.
    try {
        out = FloatToStrF(v, TFloatFormat::ffFixed, precision, digits, fs);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

double CelsiusToFahrenheit(double x) { return x * 1.8 + 32; }
double FahrenheitToCelsius(double x) { return (x - 32) / 1.8; }
double HPaToMmHg(double x) { return x / kHPaPerMmHg; }
double HPaToInHg(double x) { return x / kHPaPerMmHg / 25.4; }
double MmHgToHPa(double x) { return x * kHPaPerMmHg; }
double InHgToHPa(double x) { return x * kHPaPerMmHg * 25.4; }

std::string FormatTemperature(int unit, double celsius, const TFormatSettings& fs) {
    std::string text;
    switch (unit) {
        case 0:
            if (TryFixed(celsius, 4, 2, fs, text)) return text + " \u00B0C";
            break;
        case 1:
            if (TryFixed(CelsiusToFahrenheit(celsius), 4, 2, fs, text)) return text + " \u00B0F";
            break;
        default: break;
    }
    return "--";
}

std::string FormatHumidity(double rh, const TFormatSettings& fs) {
    std::string text;
    if (TryFixed(rh, 15, 0, fs, text)) return text + "%";
    return "--";
}

std::string FormatPressure(int unit, double hPa, const TFormatSettings& fs) {
    std::string text;
    switch (unit) {
        case 0:
            if (TryFixed(hPa, 5, 1, fs, text)) return text + " hPa";
            break;
        case 1:
            if (TryFixed(HPaToMmHg(hPa), 5, 2, fs, text)) return text + " mmHg";
            break;
        case 2:
            if (TryFixed(HPaToInHg(hPa), 5, 3, fs, text)) return text + " inHg";
            break;
        default: break;
    }
    return "--";
}

}  // namespace qmx
