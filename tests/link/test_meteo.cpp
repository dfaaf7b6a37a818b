// Meteo: calibration tables, averaging, the choice of used values, the air
// factor against the modified Edlén equation, and the meteo thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/units.h"
#include "link/frames.h"
#include "link/meteo.h"
#include "link/meteo_format.h"
#include "test_util/run_command.h"

using namespace qmx;

namespace {

// Runs a Python oracle of this folder with input on stdin; its stdout.
std::string RunOracle(const std::string& script, const std::string& args, const std::string& input) {
    // The script's path is quoted as one word, while args stands outside the quotes and may hold
    // several words or none. Just the output comes back, so a script that fails shows up here as
    // empty or short text; the tests check for that before they compare numbers.
    return qmx::test::RunCommandWithInput(std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/" + script + "' " + args,
                                          input)
        .Out;
}

// Reading stops at the first token that is not a number and drops the rest of the line. The result
// may therefore be shorter than expected, and callers compare its size before indexing into it.
std::vector<double> ParseNumbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> v;
    double d;
    while (in >> d) v.push_back(d);
    return v;
}

TMeteoTable MakeTable(std::initializer_list<std::pair<int32_t, int32_t>> points) {
    // The table starts zeroed, so points left out would stay (0, 0), which makes a segment without
    // width. Nothing here checks the number of points; the tables in these tests give eight.
    TMeteoTable t{};
    size_t i = 0;
    for (auto [x, y] : points) t[i++] = {x, y};
    return t;
}

// Fixture calibration: temperature raw r -> resistance 1000 + r/250 ohm; a
// resistance table of a platinum-like sensor (1000 ohm at 0 °C, 3.85 ohm/K);
// humidity raw/10 %; pressure raw/10 hPa.
TMeteoTable TemperatureAdc() {
    // X is the raw value and Y whole ohms. The sensor at 20 °C has 1077 ohm, which is raw 19250:
    // between the second and third points, 1040 + 9250 · 40 / 10000 = 1077.
    return MakeTable({{0, 1000},
                      {10000, 1040},
                      {20000, 1080},
                      {30000, 1120},
                      {40000, 1160},
                      {50000, 1200},
                      {60000, 1240},
                      {70000, 1280}});
}
TMeteoTable SensorTable() {
    // X is in tenths of an ohm and Y in hundredths of a degree: {10385, 1000} means 1038.5 ohm at
    // 10.00 °C. ResistanceTemperature undoes both scalings, so the points must be written in these
    // units.
    return MakeTable({{9615, -1000},
                      {10000, 0},
                      {10385, 1000},
                      {10770, 2000},
                      {11155, 3000},
                      {11540, 4000},
                      {11925, 5000},
                      {12310, 6000}});
}
TMeteoTable TenthsTable() {
    // Y is a tenth of X, already in the unit of the reading: raw 10132 gives 1013.2 hPa and raw
    // 455 gives 45.5 %.
    return MakeTable({{0, 0},
                      {10000, 1000},
                      {20000, 2000},
                      {30000, 3000},
                      {40000, 4000},
                      {50000, 5000},
                      {60000, 6000},
                      {70000, 7000}});
}
// Fills the wired station's tables: a temperature channel goes through its adc table to a
// resistance and then through its res table to a temperature. Channels 4 and 5 need one step and
// share the same table, so results do not depend on which of the two serves humidity.
void LoadFixtureTables(std::array<TMeteoTable, 6>& adc, std::array<TMeteoTable, 4>& res) {
    for (int k = 0; k < 4; ++k) {
        adc[k] = TemperatureAdc();
        res[k] = SensorTable();
    }
    adc[4] = TenthsTable();
    adc[5] = TenthsTable();
}
// Raw value of the fixture's temperature sensor for t °C (exact for multiples of 0.4 K).
int32_t RawForTemperature(double t) { return static_cast<int32_t>(std::lround((t * 3.85) * 250)); }

}  // namespace

// ---- the air factor ----------------------------------------------------------------

TEST(AirFactor, ReproducesTheWorkedValue) {
    // 20 °C, 1013.25 hPa, 50 %: N about 271.97.
    const double f = AirFactorOf(20.0, 50.0, 1013.25);
    // The expected factor is written to eight decimals, so the tolerance is half a unit of the
    // last one.
    EXPECT_NEAR(f, 0.99972811, 5e-9);
    // The factor is the reciprocal of the air's refractive index, so 1e6 / f - 1e6 gives back the
    // refractivity N in millionths.
    EXPECT_NEAR(1e6 / f - 1e6, 271.97, 0.01);
}

// A factor of exactly 1.0 leaves a length unchanged when Compensate multiplies by it, so a failed
// computation switches the air correction off instead of passing NaN or infinity on to the
// displayed values.
TEST(AirFactor, FailedComputationGivesOne) {
    EXPECT_EQ(AirFactorOf(std::nan(""), 50, 1013.25), 1.0);
    EXPECT_EQ(AirFactorOf(20, std::nan(""), 1013.25), 1.0);
    EXPECT_EQ(AirFactorOf(1e6, 50, 1013.25), 1.0);  // exp overflows
    EXPECT_EQ(AirFactorOf(20, 50, std::numeric_limits<double>::infinity()), 1.0);
}

TEST(AirFactor, OracleSaturationPressureMatchesPublishedValue) {
    // IAPWS-IF97 saturation pressure at 20 °C: 2.3392 kPa.
    const std::string out = RunOracle("edlen_oracle.py", "--selftest", "");
    // Checked first because std::stod throws on empty text, and the exception would hide the
    // reason given here.
    ASSERT_FALSE(out.empty()) << "oracle did not run";
    // The oracle answers in pascals: 2.3392 kPa is 2339.2 Pa.
    EXPECT_NEAR(std::stod(out), 2339.2, 0.1);
}

// The grid has 11 temperatures, 11 pressures and 7 humidities, 847 points. They go to the oracle
// in one run, so the process is started once and its answers are matched to the points by their
// order alone.
TEST(AirFactor, WithinOnePpmOfModifiedEdlenOver15To25C950To1050hPa20To80Percent) {
    std::vector<std::tuple<double, double, double>> grid;
    std::ostringstream in;
    in.precision(17);
    for (int t = 15; t <= 25; ++t)
        for (int p = 950; p <= 1050; p += 10)
            for (int rh = 20; rh <= 80; rh += 10) {
                // The point is kept and written in the same step, which keeps grid and input in
                // the same order. The text has pressure before humidity, whereas AirFactorOf takes
                // humidity before pressure.
                grid.emplace_back(t, p, rh);
                in << t << ' ' << p << ' ' << rh << '\n';
            }
    const std::string out = RunOracle("edlen_oracle.py", "633", in.str());
    std::istringstream lines(out);
    double worst = 0;
    std::string where;
    size_t n = 0;
    for (const auto& [t, p, rh] : grid) {
        double ref = 0;
        // A missing answer must end the test: going on would compare the remaining points with 0
        // and divide by it.
        ASSERT_TRUE(static_cast<bool>(lines >> ref)) << "oracle output ends at line " << n;
        ++n;
        const double ppm = (AirFactorOf(t, rh, p) - ref) / ref * 1e6;
        // The size of the deviation decides, but worst keeps its sign, so the message tells
        // whether the factor lies above or below the reference.
        if (std::fabs(ppm) > std::fabs(worst)) {
            worst = ppm;
            where = std::to_string(t) + " C, " + std::to_string(p) + " hPa, " + std::to_string(rh) + " %";
        }
    }
    EXPECT_EQ(n, grid.size());
    EXPECT_LT(std::fabs(worst), 1.0) << "worst " << worst << " ppm at " << where;
    // Puts the largest deviation into the test report even when the test passes, so a shrinking
    // margin can be noticed before the limit of 1 ppm is reached.
    RecordProperty("worst_ppm", std::to_string(worst) + " at " + where);
}

// ---- table interpolation -------------------------------------------------------------

TEST(TableValue, AgreesWithScipyOnIncreasingTables) {
    const std::vector<TMeteoTable> tables = {
        TemperatureAdc(),
        TenthsTable(),
        // Uneven spacing, falling and rising segments, negative values.
        MakeTable({{-500, 300}, {-20, -40}, {7, 12}, {90, 95}, {1000, -2000}, {1001, 7}, {4000, 4000}, {4100, -3}}),
        // Head words near 16 bits: products beyond 32 bits.
        MakeTable({{100, 65000},
                   {9000, 0},
                   {20000, 65535},
                   {30000, 100},
                   {45000, 60000},
                   {50000, 2},
                   {60000, 65535},
                   {65535, 0}}),
    };
    // One list serves all the tables: it holds points of the uneven table, values between points,
    // and values outside each table at both ends, such as -501 and 4101 for the uneven one and
    // 65536 for the one ending at 65535.
    const std::vector<double> inputs = {-100000, -501,  -500,  -499.5,  -20,   0,     7,     8.25,  89,
                                        90,      999,   1000,  1000.5,  1001,  2500,  4099,  4100,  4101,
                                        9000,    19999, 45000, 59999.5, 65535, 65536, 70000, 100000};
    std::ostringstream in;
    // Seventeen significant digits carry a double through text and back unchanged; rounding in the
    // text would otherwise count as a difference between the two interpolations.
    in.precision(17);
    // Each table becomes one line: its points as x,y pairs, a bar, then the inputs. The oracle has
    // to answer with one line per table, in the same order.
    for (const auto& t : tables) {
        for (const auto& p : t) in << p.X << ',' << p.Y << ' ';
        in << '|';
        for (double v : inputs) in << ' ' << v;
        in << '\n';
    }
    const std::string out = RunOracle("interp_oracle.py", "", in.str());
    std::istringstream lines(out);
    for (size_t ti = 0; ti < tables.size(); ++ti) {
        std::string line;
        ASSERT_TRUE(static_cast<bool>(std::getline(lines, line))) << "oracle output missing for table " << ti;
        const auto expected = ParseNumbers(line);
        ASSERT_EQ(expected.size(), inputs.size());
        // The tolerance grows with the expected value: 1e-9 near zero and about 6.5e-5 at 65000,
        // where rounding in the products is larger as well.
        for (size_t i = 0; i < inputs.size(); ++i)
            EXPECT_NEAR(TableValue(tables[ti], inputs[i]), expected[i], 1e-9 * (1 + std::fabs(expected[i])))
                << "table " << ti << " input " << inputs[i];
    }
}

TEST(TableValue, ResistanceTableScalesPointsAndAgreesWithScipy) {
    const TMeteoTable t = SensorTable();
    // The first and last resistances lie outside the table, which runs from 961.5 to 1231.0 ohm;
    // 961.5, 1000.0, 1038.5, 1077.0 and 1231.0 are points of it.
    const std::vector<double> r = {900.0, 961.5, 1000.0, 1038.5, 1077.0, 1100.25, 1231.0, 1300.0};
    std::ostringstream in;
    in.precision(17);
    // The oracle gets the points already in ohms and degrees, {10770, 2000} as 1077 and 20,
    // because ResistanceTemperature takes ohms and returns °C while the table holds scaled
    // integers.
    for (const auto& p : t) in << p.X / 10.0 << ',' << p.Y / 100.0 << ' ';
    in << '|';
    for (double v : r) in << ' ' << v;
    in << '\n';
    const auto expected = ParseNumbers(RunOracle("interp_oracle.py", "", in.str()));
    ASSERT_EQ(expected.size(), r.size());
    for (size_t i = 0; i < r.size(); ++i) EXPECT_NEAR(ResistanceTemperature(t, r[i]), expected[i], 1e-9) << r[i];
    EXPECT_NEAR(ResistanceTemperature(t, 1077.0), 20.0, 1e-12);
}

// A segment is used only if its second x is greater than its first. Otherwise the result is 0,
// which for equal x values also avoids a division by zero. The rule applies to the segment chosen
// for the input, not to the table as a whole.
TEST(TableValue, NonIncreasingSegmentGivesZero) {
    // A table never loaded: every x is 0.
    EXPECT_EQ(TableValue(TMeteoTable{}, 5), 0.0);
    EXPECT_EQ(TableValue(TMeteoTable{}, -5), 0.0);
    // First pair falling, input below the second point: that segment is used.
    const TMeteoTable falling =
        MakeTable({{20, 0}, {10, 100}, {30, 200}, {40, 300}, {50, 400}, {60, 500}, {70, 600}, {80, 700}});
    // The input 5 is below the second x, 10, so the segment from (20, 0) to (10, 100) is chosen
    // and refused because it falls.
    EXPECT_EQ(TableValue(falling, 5), 0.0);
    // Between (30, 200) and (40, 300), 35 gives 200 + 5 · 100 / 10 = 250; the falling first pair
    // does no harm here.
    EXPECT_DOUBLE_EQ(TableValue(falling, 35), 250.0);  // a later segment still interpolates
    // Last pair equal, input beyond the table.
    const TMeteoTable flatEnd =
        MakeTable({{0, 0}, {10, 100}, {20, 200}, {30, 300}, {40, 400}, {50, 500}, {60, 600}, {60, 700}});
    // Beyond the table the last segment counts, and its two x values are both 60.
    EXPECT_EQ(TableValue(flatEnd, 100), 0.0);
    EXPECT_DOUBLE_EQ(TableValue(flatEnd, 45), 450.0);
    // Not a number.
    EXPECT_EQ(TableValue(TenthsTable(), std::nan("")), 0.0);
    EXPECT_EQ(ResistanceTemperature(TMeteoTable{}, 1077.0), 0.0);
}

// ---- averaging --------------------------------------------------------------------------

TEST(MeteoAverager, StartsFromTheDesignValues) {
    TMeteoAverager a;
    EXPECT_EQ(a.Channel(0)[49], 550);
    EXPECT_EQ(a.Channel(3)[0], 550);
    // The averager numbers its channels as the link's words are ordered, humidity at 4 and
    // pressure at 5. A TMeteoRaw has them the other way round, pressure at 4 and humidity at 5, as
    // the sets pushed below show. Mixing up the two orders would average one quantity into the
    // other's history.
    EXPECT_EQ(a.Channel(4)[0], 950);  // humidity
    EXPECT_EQ(a.Channel(5)[0], 11000);  // pressure
}

// A value farther from the history than the window replaces all fifty entries, so a real change
// shows at once; a smaller step is averaged in as one entry of fifty. The comparison is strict: a
// step equal to the window is still averaged.
TEST(MeteoAverager, StepAboveTheWindowRefillsTheChannel) {
    struct Case {
        int rawIndex;
        int32_t start, value, position;
        int32_t expected;
    };
    // Temperatures and humidity: window = position; pressure: 3 x position.
    const Case cases[] = {
        {0, 550, 561, 10, 561},  // 11 > 10: refilled
        {0, 550, 560, 10, 550},  // (560 + 49·550) / 50 = 550.2
        {2, 550, 540, 10, 549},  // (540 + 49·550) / 50 = 549.8
        {kMeteoHumidity, 950, 961, 10, 961},
        {kMeteoHumidity, 950, 960, 10, 950},
        {kMeteoPressure, 11000, 11031, 10, 11031},  // 31 > 30
        {kMeteoPressure, 11000, 11030, 10, 11000},  // averaged in: 11000.6
        {kMeteoPressure, 11000, 10969, 10, 10969},
        {kMeteoPressure, 11000, 11001, 0, 11001},  // window 0: any change refills
    };
    for (const auto& c : cases) {
        // A new averager for each case, so the history is at its start values again and start in
        // the table holds true.
        TMeteoAverager a;
        // The other channels get their start values, so that only the channel under test moves.
        TMeteoRaw raw = {550, 550, 550, 550, 11000, 950};
        raw[c.rawIndex] = c.value;
        // Push overwrites the raw values with the averaged ones, which is why the result is read
        // from the same array.
        a.Push(raw, c.position);
        EXPECT_EQ(raw[c.rawIndex], c.expected) << "raw " << c.rawIndex << " value " << c.value;
    }
}

TEST(MeteoAverager, MeanOverFiftySetsTruncated) {
    TMeteoAverager a;
    TMeteoRaw raw{};
    raw = {550, 550, 550, 550, 11000, 950};
    for (int n = 1; n <= 51; ++n) {
        // The set is written anew in each round because the last Push left averages in it; pushing
        // those again would feed the mean back into the history.
        raw = {550, 550, 550, 560, 11030, 955};
        // Position 40 allows steps of 40, and of 120 for pressure. The steps here are 10, 30 and
        // 5, so no channel is refilled and the mean moves gradually.
        a.Push(raw, 40);
        // After m sets, m of the fifty entries hold the new value. For the temperature, m = 4
        // gives 550.8, cut to 550, and m = 5 gives 551. The 51st set replaces an entry that is
        // already new, so the mean stays at the full step.
        const int m = std::min(n, 50);
        EXPECT_EQ(raw[3], 550 + 10 * m / 50) << n;
        EXPECT_EQ(raw[kMeteoPressure], 11000 + 30 * m / 50) << n;
        EXPECT_EQ(raw[kMeteoHumidity], 950 + 5 * m / 50) << n;
        EXPECT_EQ(raw[0], 550);
    }
}

// A raw 0 stands for an absent sensor in ConvertMeteo and ApplyMeteo. From a large value the drop
// to 0 exceeds the window and refills the channel, but from 5 it is within the window of 10 and
// would be averaged over many sets as a falling reading. The fourth zero entry ends that: the mean
// would still be 46 · 5 / 50 = 4.6, yet the result is 0.
TEST(MeteoAverager, ChannelReadingZeroKeepsZeroOnceFourEntriesAreZero) {
    TMeteoAverager a;
    TMeteoRaw raw = {5, 550, 550, 550, 11000, 950};
    a.Push(raw, 10);  // refilled with 5
    EXPECT_EQ(raw[0], 5);
    const int32_t expected[] = {4, 4, 4, 0, 0};  // 49·5/50, 48·5/50, 47·5/50, then zero
    for (int32_t e : expected) {
        raw = {0, 550, 550, 550, 11000, 950};
        a.Push(raw, 10);
        EXPECT_EQ(raw[0], e);
    }
}

// ---- conversion ---------------------------------------------------------------------------

TEST(ConvertMeteo, WiredSensorsThroughBothTables) {
    std::array<TMeteoTable, 6> adc;
    std::array<TMeteoTable, 4> res;
    LoadFixtureTables(adc, res);
    // The order is air, three material sensors, pressure, humidity. The first value is raw 19250,
    // which the first table turns into 1077.0 ohm and the second into 20.0 °C.
    const TMeteoRaw raw = {RawForTemperature(20.0), RawForTemperature(21.6), RawForTemperature(2.0), 0, 10132, 455};
    const TMeteoReadings r = ConvertMeteo(raw, false, adc, res);
    EXPECT_NEAR(r.Resistance[0], 1077.0, 1e-9);
    EXPECT_NEAR(r.Reading[0], 20.0, 1e-9);
    EXPECT_NEAR(r.Reading[1], 21.6, 1e-9);
    EXPECT_NEAR(r.Reading[2], 2.0, 1e-9);
    EXPECT_EQ(r.Resistance[3], 0.0);  // absent
    EXPECT_EQ(r.Reading[3], -1.0);
    EXPECT_NEAR(r.Reading[kMeteoPressure], 1013.2, 1e-9);
    EXPECT_NEAR(r.Reading[kMeteoHumidity], 45.5, 1e-9);
}

TEST(ConvertMeteo, AbsentChannelsGiveValuesTheRangeTestsReject) {
    std::array<TMeteoTable, 6> adc;
    std::array<TMeteoTable, 4> res;
    LoadFixtureTables(adc, res);
    for (bool wireless : {false, true}) {
        const TMeteoReadings r = ConvertMeteo(TMeteoRaw{}, wireless, adc, res);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(r.Reading[k], -1.0);
        EXPECT_EQ(r.Reading[kMeteoPressure], 799.0);
        EXPECT_EQ(r.Reading[kMeteoHumidity], 4.0);
    }
}

TEST(ConvertMeteo, WirelessStationReportsHundredthsAndPercent) {
    std::array<TMeteoTable, 6> adc;
    std::array<TMeteoTable, 4> res;
    LoadFixtureTables(adc, res);
    // Sensor 0 absent, the others present: the absent one keeps -1.0.
    const TMeteoRaw raw = {0, 2150, 1999, 2301, 10040, 47};
    // With the wireless flag set, temperatures are divided by 100 and humidity is taken as whole
    // percent, both without the tables: 2150 is 21.5 °C and 47 is 47 %, where a wired 455 means
    // 45.5 %.
    const TMeteoReadings r = ConvertMeteo(raw, true, adc, res);
    EXPECT_EQ(r.Reading[0], -1.0);
    EXPECT_DOUBLE_EQ(r.Reading[1], 21.5);
    EXPECT_DOUBLE_EQ(r.Reading[2], 19.99);
    EXPECT_DOUBLE_EQ(r.Reading[3], 23.01);
    EXPECT_DOUBLE_EQ(r.Reading[kMeteoHumidity], 47.0);
    EXPECT_NEAR(r.Reading[kMeteoPressure], 1004.0, 1e-9);  // pressure still through its table
}

// ---- choice of the used values ---------------------------------------------------------------

namespace {
TMeteoReadings Readings(double air, double m1, double m2, double m3, double p, double rh) {
    TMeteoReadings r;
    // Pressure comes before humidity here, as in TMeteoRaw, and the parameters keep that order.
    // Resistances are left alone, as the choice of values is tested on the readings.
    r.Reading = {air, m1, m2, m3, p, rh};
    return r;
}
// Any value but 0 marks a sensor as present; the quantity itself is taken from the readings.
const TMeteoRaw kAllPresent = {1, 1, 1, 1, 1, 1};
}  // namespace

// The limits belong to the range: 0 to 55 °C, 800 to 1100 hPa and 5 to 95 %. Outside it the fixed
// values 20 °C, 1013.2 hPa and 50 % are used, and the text shows dashes instead of the rejected
// measurement.
TEST(ApplyMeteo, RangeLimitsOfEachMeasuredValue) {
    struct Case {
        double air, p, rh;
        double usedAir, usedP, usedRh;
    };
    const Case cases[] = {
        {55.0, 1100.0, 5.0, 55.0, 1100.0, 5.0},
        {55.01, 1100.1, 4.9, 20.0, 1013.2, 50.0},
        {0.0, 800.0, 95.0, 0.0, 800.0, 95.0},
        {-0.01, 799.9, 95.1, 20.0, 1013.2, 50.0},
    };
    TMeteoControls controls;
    for (const auto& c : cases) {
        const TMeteoApplied a = ApplyMeteo(kAllPresent, Readings(c.air, 20, 20, 20, c.p, c.rh), controls, 20.0);
        EXPECT_EQ(a.AirTemperature, c.usedAir) << c.air;
        EXPECT_EQ(a.AirPressure, c.usedP) << c.p;
        EXPECT_EQ(a.AirHumidity, c.usedRh) << c.rh;
        // The value was accepted exactly if the expected one equals the reading. This works
        // because no case measures a fallback value itself, such as 20.0 °C; a new case must keep
        // to that.
        EXPECT_EQ(*a.AirTemperatureText, c.usedAir == c.air ? FormatTemperature(0, c.air) : "--");
        EXPECT_EQ(*a.PressureText, c.usedP == c.p ? FormatPressure(0, c.p) : "--");
        EXPECT_EQ(*a.HumidityText, c.usedRh == c.rh ? FormatHumidity(c.rh) : "--");
    }
}

TEST(ApplyMeteo, ZeroRawValueFallsBackWhateverTheReading) {
    // The readings are all within range, so only the zero raw values can cause the fallback. The
    // reference of 21.0 differs from the air's fallback of 20.0 to show that the material uses the
    // former.
    const TMeteoApplied a = ApplyMeteo(TMeteoRaw{}, Readings(25, 25, 25, 25, 1000, 40), TMeteoControls{}, 21.0);
    EXPECT_EQ(a.AirTemperature, 20.0);
    EXPECT_EQ(a.MaterialTemperature, 21.0);  // the reference temperature
    EXPECT_EQ(a.AirHumidity, 50.0);
    EXPECT_EQ(a.AirPressure, 1013.2);
    EXPECT_EQ(a.SensorTexts[0], "--");
    EXPECT_EQ(*a.MaterialTemperatureText, "--");
}

TEST(ApplyMeteo, MaterialTemperatureIsTheMeanOfTheChosenValidSensors) {
    TMeteoControls c;
    // Sensor 3 out of range; sensors 1 and 2 valid.
    TMeteoApplied a = ApplyMeteo(kAllPresent, Readings(20, 21.0, 22.0, 60.0, 1000, 40), c, 20.0);
    // The mean of 21.0 and 22.0; the 60.0 of sensor 3 is above 55 and does not count. SensorTexts
    // starts at 0, so sensor 3 is entry 2.
    EXPECT_DOUBLE_EQ(a.MaterialTemperature, 21.5);
    EXPECT_EQ(a.SensorTexts[2], "--");
    EXPECT_EQ(a.SensorTexts[1], FormatTemperature(0, 22.0));
    EXPECT_EQ(*a.MaterialTemperatureText, FormatTemperature(0, 21.5));
    // Sensor 2 left out of the mean, still shown.
    c.MaterialSensorUsed = {true, false, true};
    a = ApplyMeteo(kAllPresent, Readings(20, 21.0, 22.0, 60.0, 1000, 40), c, 20.0);
    // Sensors 1 and 3 are chosen, but 3 is out of range, which leaves 21.0 alone.
    EXPECT_DOUBLE_EQ(a.MaterialTemperature, 21.0);
    EXPECT_EQ(a.SensorTexts[1], FormatTemperature(0, 22.0));
    // None chosen: no length normalisation (material = reference).
    c.MaterialSensorUsed = {false, false, false};
    // All three readings are valid here, so the fallback to the reference, 20.5, comes from the
    // choice alone.
    a = ApplyMeteo(kAllPresent, Readings(20, 21.0, 22.0, 23.0, 1000, 40), c, 20.5);
    EXPECT_EQ(a.MaterialTemperature, 20.5);
}

TEST(ApplyMeteo, TypedValuesForTheQuantitiesWhoseSensorIsNotChosen) {
    TMeteoControls c;
    c.ManualAirTemperature = 22.5;
    c.ManualMaterialTemperature = 23.0;
    c.ManualHumidity = 40;
    c.ManualPressure = 990.0;
    c.Measured = {false, false, false, false};
    TMeteoApplied a = ApplyMeteo(kAllPresent, Readings(21, 21, 21, 21, 1000, 60), c, 20.0);
    EXPECT_EQ(a.AirTemperature, 22.5);
    EXPECT_EQ(a.MaterialTemperature, 23.0);
    EXPECT_EQ(a.AirHumidity, 40);
    EXPECT_EQ(a.AirPressure, 990.0);
    // A typed quantity gets no text at all, unlike a measured one that was rejected, whose text is
    // "--".
    EXPECT_FALSE(a.AirTemperatureText || a.MaterialTemperatureText || a.HumidityText || a.PressureText);
    EXPECT_EQ(a.SensorTexts[0], FormatTemperature(0, 21.0));  // sensors are shown anyway
    // Each quantity by its own choice (air, material, humidity, pressure).
    c.Measured = {true, false, true, false};
    // This array has humidity before pressure, the reverse of the readings. The result mixes both
    // sources: air and humidity measured, material and pressure typed.
    a = ApplyMeteo(kAllPresent, Readings(21, 21, 21, 21, 1000, 60), c, 20.0);
    EXPECT_EQ(a.AirTemperature, 21.0);
    EXPECT_EQ(a.MaterialTemperature, 23.0);
    EXPECT_EQ(a.AirHumidity, 60.0);
    EXPECT_EQ(a.AirPressure, 990.0);
}

TEST(ApplyMeteo, TextsInTheChosenUnits) {
    TMeteoControls c;
    c.TemperatureUnit = 1;
    c.PressureUnit = 1;
    const TMeteoApplied a = ApplyMeteo(kAllPresent, Readings(20, 25, 25, 25, 1013.2, 50), c, 20.0);
    EXPECT_EQ(*a.AirTemperatureText, FormatTemperature(1, 20.0));
    // The comparison above uses the same formatter on both sides and would hold even if it ignored
    // the unit; this one looks for the unit itself.
    EXPECT_NE(a.AirTemperatureText->find("\u00B0F"), std::string::npos);
    EXPECT_EQ(*a.PressureText, FormatPressure(1, 1013.2));
}

// A signal more than 10 away from the previous signal is taken over at once; otherwise the level
// moves by a twentieth towards it. The class is then formed from the level, not from the signal.
TEST(WirelessSensorClasses, SignalLevelSmoothedAndBatteryBands) {
    TSignalSmoother s;
    EXPECT_EQ(s.Update(20), 3);  // jump: 20 > 10 from 0
    EXPECT_EQ(s.Level(), 20.0);
    EXPECT_EQ(s.Update(12), 3);  // within 10: 0.95·20 + 0.05·12 = 19.6
    EXPECT_DOUBLE_EQ(s.Level(), 19.6);
    EXPECT_EQ(s.Update(1), 1);  // 11 from the previous signal: jump to 1
    EXPECT_EQ(s.Update(0), 1);  // 0.95
    TSignalSmoother t;
    EXPECT_EQ(t.Update(5), 0);  // 0.25
    // The distance is measured from the previous signal, 5, and not from the level of 0.25: from
    // the level it would be 10.75 and cause a jump to 11.
    EXPECT_EQ(t.Update(11), 1);  // 6 from the previous: 0.2375 + 0.55 = 0.7875
    // The pairs stand on both sides of each band's edge: 15 and 16, 18 and 19, 23 and 24, 31 and
    // 32. From 32 on the class shown here is 0 again, not the highest.
    const std::pair<int, int> battery[] = {{0, 0},  {15, 0}, {16, 1}, {18, 1}, {19, 2},
                                           {23, 2}, {24, 3}, {31, 3}, {32, 0}, {255, 0}};
    for (auto [b, cls] : battery) EXPECT_EQ(BatteryClass(b), cls) << b;
}

// ---- compensation values -------------------------------------------------------------------

TEST(Compensation, StartsWithTheInitialValuesAndCompensatesOnOneSet) {
    TCompensation c;
    const TCompensationValues v = c.Snapshot();
    EXPECT_EQ(v.AirTemperature, 20.0);
    EXPECT_EQ(v.MaterialTemperature, 20.0);
    EXPECT_EQ(v.AirHumidity, 50.0);
    EXPECT_EQ(v.AirPressure, 1013.2);
    EXPECT_EQ(v.AirFactor, 1.0);
    EXPECT_EQ(v.MaterialCoefficient, 24.5e-6);
    // Exact equality holds because the initial factor is 1 and the material is at the reference
    // temperature, so the length is multiplied and divided by 1.
    EXPECT_EQ(c.Compensate(632.99), 632.99);
    c.SetMeteo(21, 25, 40, 1000, 0.9997);
    c.SetReferenceTemperature(20.0);
    c.SetMaterialCoefficient(MaterialCoefficientOf(3, 0));
    // The material is 5 K above the reference, and material 3 has the coefficient 11.7e-6, so the
    // length is divided by 1.0000585 to bring it to the reference temperature: about 632.763.
    EXPECT_NEAR(c.Compensate(632.99), 632.99 * 0.9997 / (5 * 11.7e-6 + 1), 1e-12);
    // Index 4 takes the coefficient passed in; for index 1 the second argument has no effect.
    EXPECT_EQ(MaterialCoefficientOf(4, 13e-6), 13e-6);
    EXPECT_EQ(MaterialCoefficientOf(1, 13e-6), 17.4e-6);
}

TEST(Compensation, ReaderNeverSeesAHalfWrittenSet) {
    TCompensation c;
    // The initial values differ from one another, so a snapshot taken before the writer's first
    // set would count as mixed without this line.
    c.SetMeteo(0, 0, 0, 0, 0);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // All five values of a set are equal, so any difference within a snapshot proves that it
        // holds parts of two sets.
        for (int i = 1; !stop.load(); ++i) c.SetMeteo(i, i, i, i, i);
    });
    int mixed = 0;
    for (int n = 0; n < 200000; ++n) {
        const TCompensationValues v = c.Snapshot();
        if (v.MaterialTemperature != v.AirTemperature || v.AirHumidity != v.AirTemperature ||
            v.AirPressure != v.AirTemperature || v.AirFactor != v.AirTemperature)
            ++mixed;
    }
    // The writer runs until it sees this flag, so the flag must be set before join, which would
    // otherwise wait for ever.
    stop = true;
    writer.join();
    EXPECT_EQ(mixed, 0);
}

// ---- the meteo thread ------------------------------------------------------------------------

namespace {

// Runs the real meteo thread on a fake clock, with the test acting as the window thread. The
// thread's display calls are handed over through the dispatcher and recorded in the vectors while
// the test serves it, so a test has to process window work before it looks at them.
class MeteoThreadTest : public ::testing::Test {
protected:
    void SetUp() override { Build(TFakeClockMode::AutoAdvance); }
    // The thread must end before the members go: the vectors its display calls write to are
    // declared after the reader and are destroyed before it. Stopping has to succeed for a reader
    // that is not running too, as after MeteoOff.
    void TearDown() override {
        if (reader) {
            EXPECT_TRUE(reader->ZatrzymajOdczytMeteo());
        }
    }

    void Build(TFakeClockMode mode) {
        // The old reader refers to the clock and dispatcher replaced below, so it has to go first.
        // A test may call Build again for another clock mode; state and compensation are kept.
        reader.reset();
        clock = std::make_unique<TFakeClock>(1000, 45000.5, mode);
        // Real-time hand-overs: the loop looks at its condition every millisecond.
        dispatcher = std::make_unique<TTestDispatcher>();
        {
            std::lock_guard lock(state.ValuesLock);
            LoadFixtureTables(state.MeteoAdcTables, state.MeteoResistanceTables);
        }
        reader = std::make_unique<TMeteoReader>(state, compensation, *dispatcher, *clock,
                                                [this](int g, int c, int p1, int p2) {
                                                    frames.push_back({g, c, p1, p2});
                                                    return true;
                                                });
        TMeteoControls controls;
        // Without averaging, each set's own values reach the compensation. SetControls replaces
        // the whole set of controls, so a test that calls it again must switch averaging off again
        // if it wants that.
        controls.Averaging = false;
        reader->SetControls(controls);
        reader->Display.ShowReadIndicator = [this](bool shown) { indicator.push_back(shown); };
        reader->Display.ShowApplied = [this](const TMeteoApplied& a) { applied.push_back(a); };
        reader->Display.ShowRawValues = [this](const TMeteoRawTexts& t) { rawTexts.push_back(t); };
        reader->Display.ShowReadings = [this](const TMeteoReadingTexts& t) { readingTexts.push_back(t); };
        reader->Display.ShowSensorPictures = [this](const TSensorPictures& p) { pictures.push_back(p); };
    }

    // Meteo words as the frame parser stores them: 0-3 temperatures, 4 humidity, 5 pressure.
    void SendSet(std::array<int32_t, 6> words) {
        {
            std::lock_guard lock(state.ValuesLock);
            state.MeteoRaw = words;
        }
        // Set only after the words are stored and the lock is released; a thread woken earlier
        // could take the previous set.
        state.LinkEvents[leMeteoData].SetEvent();
    }
    // Processes window work until the set count reaches n and the thread has
    // reset the event.
    bool AwaitSets(size_t n) {
        // Waiting for the applied set alone is not enough: if the next set's event came before the
        // thread had reset this one, the reset would wipe it out and that set would be lost.
        return dispatcher->RunUntil([&] { return applied.size() >= n && !state.LinkEvents[leMeteoData].IsSet(); },
                                    5000);
    }
    // Starts the thread and waits until it idles: its start clears the meteo
    // event, so a set sent before then would be lost.
    void StartIdle() {
        ASSERT_TRUE(reader->UruchomOdczytMeteo());
        // The first indicator call shows that the thread has been through a wait without data, and
        // so is past the reset at its start.
        ASSERT_TRUE(dispatcher->RunUntil([&] { return !indicator.empty(); }, 5000));
    }
    void SendAndAwait(std::array<int32_t, 6> words) {
        // Counted before sending, so the wait below is for this set and cannot be satisfied by an
        // earlier one.
        const size_t n = applied.size() + 1;
        SendSet(words);
        ASSERT_TRUE(AwaitSets(n));
    }

    // Members are destroyed in reverse order, so the state, compensation, clock and dispatcher
    // outlive the reader that holds references to them. Keep the reader declared after them.
    TLinkState state;
    TCompensation compensation;
    std::unique_ptr<TFakeClock> clock;
    std::unique_ptr<TTestDispatcher> dispatcher;
    std::unique_ptr<TMeteoReader> reader;
    std::vector<std::array<int, 4>> frames;
    std::vector<bool> indicator;
    std::vector<TMeteoApplied> applied;
    std::vector<TMeteoRawTexts> rawTexts;
    std::vector<TMeteoReadingTexts> readingTexts;
    std::vector<TSensorPictures> pictures;
};

// In the order of the link's words, with humidity before pressure: air 20.0 °C, material 20.8 and
// 21.6 °C with the third sensor absent, 50.0 % and 1013.2 hPa. The material mean is 21.2 °C.
const std::array<int32_t, 6> kStandardSet = {
    RawForTemperature(20.0), RawForTemperature(20.8), RawForTemperature(21.6), 0, 500, 10132};

}  // namespace

TEST_F(MeteoThreadTest, WaitsAtMost500MsThenIdles200MsAndHidesTheIndicator) {
    Build(TFakeClockMode::Manual);
    state.LinkEvents[leMeteoData].SetEvent();  // stale: reset when the thread starts
    ASSERT_TRUE(reader->UruchomOdczytMeteo());
    // The thread is now in its first wait, so its start is over and the event can be checked. With
    // the manual clock, time passes only through Advance.
    ASSERT_TRUE(clock->AwaitWaitCount(1, 5000));
    EXPECT_FALSE(state.LinkEvents[leMeteoData].IsSet());
    clock->Advance(499);
    // Serves any call already handed over, so that an empty indicator list means none was made and
    // not that one is still queued.
    dispatcher->ProcessPending();
    EXPECT_EQ(clock->WaitCount(), 1u);
    EXPECT_TRUE(indicator.empty());
    clock->Advance(1);  // the 500 ms wait ends
    // The second wait is the 200 ms pause; the indicator changes only after it, 700 ms after the
    // start in all.
    ASSERT_TRUE(clock->AwaitWaitCount(2, 5000));
    clock->Advance(199);
    dispatcher->ProcessPending();
    EXPECT_TRUE(indicator.empty());
    clock->Advance(1);
    ASSERT_TRUE(dispatcher->RunUntil([&] { return !indicator.empty(); }, 5000));
    EXPECT_FALSE(indicator.back());
    EXPECT_FALSE(reader->Thread()->DataSeen());
    ASSERT_TRUE(clock->AwaitWaitCount(3, 5000));  // waiting for the next set again
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(compensation.Snapshot().AirFactor, 1.0);
}

TEST_F(MeteoThreadTest, ProcessesEachSetOnceAndResetsTheEvent) {
    Build(TFakeClockMode::Manual);
    ASSERT_TRUE(reader->UruchomOdczytMeteo());
    ASSERT_TRUE(clock->AwaitWaitCount(1, 5000));
    SendSet(kStandardSet);
    ASSERT_TRUE(AwaitSets(1));
    EXPECT_TRUE(reader->Thread()->DataSeen());
    EXPECT_TRUE(indicator.back());
    ASSERT_TRUE(clock->AwaitWaitCount(2, 5000));  // waiting again, the set not taken twice
    dispatcher->ProcessPending();
    EXPECT_EQ(applied.size(), 1u);

    const TCompensationValues v = compensation.Snapshot();
    EXPECT_NEAR(v.AirTemperature, 20.0, 1e-9);
    EXPECT_NEAR(v.MaterialTemperature, 21.2, 1e-9);  // sensors 1 and 2; 3 absent
    EXPECT_NEAR(v.AirHumidity, 50.0, 1e-9);
    EXPECT_NEAR(v.AirPressure, 1013.2, 1e-9);
    // The factor is computed from the values actually used, in the same set, so snapshot and
    // factor belong together.
    EXPECT_EQ(v.AirFactor, AirFactorOf(v.AirTemperature, v.AirHumidity, v.AirPressure));
    EXPECT_EQ(*applied[0].PressureText, FormatPressure(0, 1013.2));
    EXPECT_EQ(applied[0].SensorTexts[2], "--");
    EXPECT_TRUE(rawTexts.empty());  // the service page's meteo tab is not in view
    EXPECT_TRUE(pictures.empty());  // wired station
}

TEST_F(MeteoThreadTest, AveragesOverFiftySets) {
    TMeteoControls controls;
    controls.Averaging = true;
    controls.AveragingPosition = 40;
    reader->SetControls(controls);
    StartIdle();
    // Pressure, for instance, goes from the start value 11000 to 10132, a step of 868 against a
    // window of 120.
    SendAndAwait(kStandardSet);  // far from the start values: history refilled
    EXPECT_NEAR(compensation.Snapshot().AirPressure, 1013.2, 1e-9);
    auto set = kStandardSet;
    set[5] = 10162;  // 30 raw units: within 3 x 40
    for (int n = 1; n <= 50; ++n) {
        SendAndAwait(set);
        // The mean is cut to a whole raw unit before the table divides it by ten: one set gives
        // 10132.6 and still 1013.2 hPa, two give 10133 and 1013.3, fifty give 1016.2.
        EXPECT_NEAR(compensation.Snapshot().AirPressure, (10132 + 30 * n / 50) / 10.0, 1e-9) << n;
    }
    set[5] = 10300;  // 138 > 120: refilled at once
    SendAndAwait(set);
    EXPECT_NEAR(compensation.Snapshot().AirPressure, 1030.0, 1e-9);
}

TEST_F(MeteoThreadTest, AbsentSensorsFallBackAndManualValuesWhenSwitchedOff) {
    // Chosen to differ from the air's fallback of 20.0, so the check on the material temperature
    // shows which of the two was used.
    compensation.SetReferenceTemperature(20.5);
    StartIdle();
    SendAndAwait({0, 0, 0, 0, 0, 0});
    TCompensationValues v = compensation.Snapshot();
    EXPECT_EQ(v.AirTemperature, 20.0);
    EXPECT_EQ(v.MaterialTemperature, 20.5);
    EXPECT_EQ(v.AirHumidity, 50.0);
    EXPECT_EQ(v.AirPressure, 1013.2);
    EXPECT_EQ(v.AirFactor, AirFactorOf(20.0, 50.0, 1013.2));
    EXPECT_EQ(*applied.back().AirTemperatureText, "--");

    TMeteoControls controls;
    controls.Averaging = false;
    controls.Measured = {false, false, false, false};
    controls.ManualAirTemperature = 23.0;
    controls.ManualMaterialTemperature = 24.0;
    controls.ManualHumidity = 35;
    controls.ManualPressure = 980.0;
    // The controls change while the thread is running and apply from the next set on. That set has
    // valid measurements, which the typed values must override.
    reader->SetControls(controls);
    SendAndAwait(kStandardSet);
    v = compensation.Snapshot();
    EXPECT_EQ(v.AirTemperature, 23.0);
    EXPECT_EQ(v.MaterialTemperature, 24.0);
    EXPECT_EQ(v.AirHumidity, 35.0);
    EXPECT_EQ(v.AirPressure, 980.0);
    EXPECT_EQ(v.AirFactor, AirFactorOf(23.0, 35.0, 980.0));
    EXPECT_FALSE(applied.back().AirTemperatureText.has_value());
}

TEST_F(MeteoThreadTest, ServiceTabShowsRawValuesAndReadings) {
    TMeteoControls controls;
    controls.Averaging = false;
    controls.ServiceMeteoTabShown = true;
    reader->SetControls(controls);
    StartIdle();
    SendAndAwait({RawForTemperature(20.0), 0, 0, 0, 500, 10132});
    ASSERT_EQ(rawTexts.size(), 1u);
    EXPECT_EQ(rawTexts[0].Dec[0], std::to_string(RawForTemperature(20.0)));
    // The texts follow the order of TMeteoRaw, not that of the words sent: the pressure, sent
    // last, is found at kMeteoPressure. The hexadecimal text has four digits, padded with zeros.
    EXPECT_EQ(rawTexts[0].Hex[kMeteoPressure], "2794");  // 10132
    EXPECT_EQ(rawTexts[0].Dec[kMeteoHumidity], "500");
    EXPECT_EQ(rawTexts[0].Hex[1], "0000");
    ASSERT_EQ(readingTexts.size(), 1u);
    // Formatted with the locale's settings, as the expected text would otherwise fail wherever the
    // decimal separator is a comma.
    const TFormatSettings& fs = LocaleFormatSettings();
    EXPECT_EQ(readingTexts[0].Resistance[0], FloatToStrF(1077.0, TFloatFormat::ffFixed, 5, 1, fs));
    EXPECT_EQ(readingTexts[0].Reading[0], FormatTemperature(0, 20.0));
    EXPECT_FALSE(readingTexts[0].Grey[0]);
    EXPECT_TRUE(readingTexts[0].Grey[1]);  // absent: -1.0 °C
    EXPECT_EQ(readingTexts[0].Reading[kMeteoPressure], FormatPressure(0, 1013.2));
    EXPECT_FALSE(readingTexts[0].Grey[kMeteoPressure]);
}

TEST_F(MeteoThreadTest, WirelessStationShowsSensorPictures) {
    state.WirelessMeteo = true;
    {
        std::lock_guard lock(state.ValuesLock);
        // Smoothing starts from 0: 20 is a jump and gives class 3, while 2 and 9 are within 10 and
        // give levels of 0.1 and 0.45, both class 0.
        state.SensorSignal = {20, 2, 0, 9};
        state.SensorBattery = {25, 17, 20, 5};
    }
    StartIdle();
    // Hundredths of a degree and whole percent, as a wireless station sends them; the third
    // material sensor is absent and stays out of the mean.
    SendAndAwait({2150, 2200, 2250, 0, 45, 10132});
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].Signal, (std::array<std::string, 4>{"syg3", "syg0", "syg0", "syg0"}));
    EXPECT_EQ(pictures[0].Battery, (std::array<std::string, 4>{"bat3", "bat1", "bat2", "bat0"}));
    const TCompensationValues v = compensation.Snapshot();
    EXPECT_DOUBLE_EQ(v.AirTemperature, 21.5);
    EXPECT_DOUBLE_EQ(v.MaterialTemperature, (22.0 + 22.5) / 2);
    EXPECT_DOUBLE_EQ(v.AirHumidity, 45.0);
}

TEST_F(MeteoThreadTest, StopsPromptlyWhileAHandOverIsPending) {
    ASSERT_TRUE(reader->UruchomOdczytMeteo());
    SendSet(kStandardSet);
    // Nobody serves the window thread: the thread blocks in a hand-over.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto t0 = std::chrono::steady_clock::now();
    // This call comes from the very thread that should serve the hand-over, so the stop has to
    // release the blocked meteo thread itself; waiting for the hand-over to be served would never
    // end.
    EXPECT_TRUE(reader->ZatrzymajOdczytMeteo());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_FALSE(reader->Running());
    EXPECT_TRUE(reader->UruchomOdczytMeteo());  // and starts again
    EXPECT_TRUE(reader->UruchomOdczytMeteo());  // already running: nothing new
    EXPECT_TRUE(reader->Running());
}

TEST_F(MeteoThreadTest, MeteoButtonsSendTheirCommands) {
    reader->MeteoOn();
    EXPECT_TRUE(reader->Running());
    reader->MeteoOff();
    EXPECT_FALSE(reader->Running());
    state.WirelessMeteo = true;
    reader->MeteoOn();
    reader->MeteoOff();
    const std::vector<std::array<int, 4>> expected = {
        {kGroupMain, cmd::kMeteoOn, 0, 0},  {kGroupMain, cmd::kWirelessMeteoOff, 0, 0},
        {kGroupMain, cmd::kMeteoOff, 0, 0}, {kGroupMain, cmd::kWirelessMeteoOn, 0, 0},
        {kGroupMain, cmd::kMeteoOn, 0, 0},  {kGroupMain, cmd::kWirelessMeteoOff, 0, 0},
        {kGroupMain, cmd::kMeteoOff, 0, 0},
    };
    // Compares the whole list, so the order counts as well. Wireless on is sent just once, in the
    // second pass and ahead of meteo on, while wireless off goes out in the wired pass too, ahead
    // of meteo off.
    EXPECT_EQ(frames, expected);
}
