// Meteo unit conversions and the texts the header and the readout show.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "link/meteo_format.h"

namespace qmx {
namespace {

// Checks the unit conversions, then the temperature, pressure and humidity texts built for
// display. Each formatter is given its number format as an argument, so the expected texts do not
// depend on the machine's locale. A reading that is not finite, or a unit index outside the known
// ones, must give "--".
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TFormatSettings Dot() { return TFormatSettings::Invariant(); }

TEST(MeteoFormat, ConversionsUseTheMillimetreOfMercuryConstant) {
    EXPECT_DOUBLE_EQ(CelsiusToFahrenheit(100), 212);
    EXPECT_DOUBLE_EQ(CelsiusToFahrenheit(-40), -40);
    EXPECT_DOUBLE_EQ(FahrenheitToCelsius(212), 100);
    EXPECT_DOUBLE_EQ(HPaToMmHg(1.33322), 1);
    // An inch of mercury is 25.4 mm of it, so 1.33322 * 25.4 = 33.863788 hPa.
    EXPECT_DOUBLE_EQ(HPaToInHg(1.33322 * 25.4), 1);
    EXPECT_DOUBLE_EQ(MmHgToHPa(760), 1013.2472);
    EXPECT_DOUBLE_EQ(InHgToHPa(1), 33.863788);
    // Round trips must agree within the few units in the last place that EXPECT_DOUBLE_EQ allows.
    for (double hPa : {800.0, 1013.25, 1100.0}) {
        EXPECT_DOUBLE_EQ(MmHgToHPa(HPaToMmHg(hPa)), hPa);
        EXPECT_DOUBLE_EQ(InHgToHPa(HPaToInHg(hPa)), hPa);
    }
}

TEST(MeteoFormat, TemperatureTextHasTwoDecimalsAndUnit) {
    struct Case {
        // 0 selects Celsius and 1 Fahrenheit; the input is in Celsius either way.
        int unit;
        double celsius;
        const char* text;
    };
    const Case cases[] = {
        {0, 20, "20.00 \u00B0C"},
        {0, 19.874, "19.87 \u00B0C"},
        {0, -5.5, "-5.50 \u00B0C"},
        {0, 123.456, "123.50 \u00B0C"},  // four significant digits
        {1, 20, "68.00 \u00B0F"},
        {1, 100, "212.00 \u00B0F"},
        {2, 20, "--"},
        {-1, 20, "--"},
        {0, kNaN, "--"},
        {1, kInf, "--"},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(FormatTemperature(tc.unit, tc.celsius, Dot()), tc.text) << tc.unit << " " << tc.celsius;
    TFormatSettings comma = Dot();
    comma.DecimalSeparator = ',';
    EXPECT_EQ(FormatTemperature(0, 20.15, comma), "20,15 \u00B0C");
}

TEST(MeteoFormat, PressureTextPerUnit) {
    struct Case {
        // 0 selects hPa, 1 mmHg and 2 inHg, shown with one, two and three decimals. 1013.25 is
        // exact in binary, so "1013.3" pins a tie rounding up, not to even.
        int unit;
        double hPa;
        const char* text;
    };
    const Case cases[] = {
        {0, 1013.2, "1013.2 hPa"}, {0, 1013.25, "1013.3 hPa"},  {0, 999.96, "1000.0 hPa"}, {1, 1013.25, "760.00 mmHg"},
        {1, 1.33322, "1.00 mmHg"}, {2, 1013.25, "29.921 inHg"}, {3, 1013.25, "--"},        {0, kNaN, "--"},
        {2, kInf, "--"},
    };
    for (const auto& tc : cases) EXPECT_EQ(FormatPressure(tc.unit, tc.hPa, Dot()), tc.text) << tc.unit << " " << tc.hPa;
}

TEST(MeteoFormat, HumidityTextHasNoDecimals) {
    EXPECT_EQ(FormatHumidity(45, Dot()), "45%");
    // Rounds to the nearest whole percent: 45.4 gives 45, 45.6 gives 46.
    EXPECT_EQ(FormatHumidity(45.4, Dot()), "45%");
    EXPECT_EQ(FormatHumidity(45.6, Dot()), "46%");
    EXPECT_EQ(FormatHumidity(4, Dot()), "4%");
    EXPECT_EQ(FormatHumidity(kNaN, Dot()), "--");
}

}  // namespace
}  // namespace qmx
