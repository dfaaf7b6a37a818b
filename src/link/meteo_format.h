// Unit conversions and display texts of the meteo values (temperatures in °C,
// pressure in hPa, relative humidity in %).
#pragma once

#include <string>

#include "platform/rtl/sysutils.h"

namespace qmx {

double CelsiusToFahrenheit(double x);
double FahrenheitToCelsius(double x);
double HPaToMmHg(double x);
double HPaToInHg(double x);
double MmHgToHPa(double x);
double InHgToHPa(double x);

// unit 0: "20.00 °C", 1: the Fahrenheit value with "°F"; "--" otherwise.
std::string FormatTemperature(int unit, double celsius, const TFormatSettings& fs = LocaleFormatSettings());
// "50%"; "--" on a failure.
std::string FormatHumidity(double rh, const TFormatSettings& fs = LocaleFormatSettings());
// unit 0 "hPa" (1 decimal), 1 "mmHg" (2), 2 "inHg" (3); "--" otherwise.
std::string FormatPressure(int unit, double hPa, const TFormatSettings& fs = LocaleFormatSettings());

}  // namespace qmx
