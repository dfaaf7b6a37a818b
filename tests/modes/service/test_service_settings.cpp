// The service page's logic without the window: the frames of its commands,
// the decimal/hexadecimal converter, the texts it shows, the way back from
// the page, and the readout page's alignment arrows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/main_pages.h"
#include "core/mode_operations.h"
#include "modes/service/service_registers.h"
#include "modes/service/service_settings.h"
#include "modes/service/service_tables.h"
#include "core/recording_mode_operations.h"
#include "service_frame_print.h"

namespace qmx {
namespace {

using F = TServiceFrame;
using TFramesServiceSettings = std::vector<TServiceFrame>;

// The spin edits' values become integers to the nearest, halves to even.
TEST(ServiceCommands, RoundsSpinValuesHalvesToEven) {
    const std::pair<double, int> cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},    {3.5, 4},    {-0.5, 0},
                                            {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {65535, 65535}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(RoundValue(value), expected) << value;
}

// The frames of the commands that compute their parameters, with the
// worked examples of the page's description.
TEST(ServiceCommands, ComputedFrames) {
    struct TCase {
        const char* what;
        TFramesServiceSettings frames;
        TFramesServiceSettings expected;
    };
    const TCase cases[] = {
        {"PID 1000/3/5", PidFrames(1000, 3, 5), {{0xAD, 7, 1000, 773}}},
        {"PID halves to even", PidFrames(2.5, 1.5, 0.5), {{0xAD, 7, 2, 512}}},
        {"PID 8-bit parts full", PidFrames(65535, 255, 255), {{0xAD, 7, 65535, 65535}}},
        {"stabilisation", StabilisationFrames(300, 2, 7), {{0xAD, 9, 300, 2 * 256 + 7}}},
        {"head serial 123456", HeadSerialFrames(123456), {{0xB0, 80}, {0xB0, 57, 1, 57920}, {0xB0, 81}}},
        {"head serial 999999", HeadSerialFrames(999999), {{0xB0, 80}, {0xB0, 57, 15, 16959}, {0xB0, 81}}},
        {"converter serial 70000", ConverterSerialFrames(70000), {{0xAD, 45, 1, 4464}}},
        {"phase -2.5", PhaseWriteFrames(-2.5), {{0xB0, 182, 0xFFE7}}},
        {"phase 10", PhaseWriteFrames(10), {{0xB0, 182, 100}}},
        {"phase -0.1", PhaseWriteFrames(-0.1), {{0xB0, 182, 0xFFFF}}},
        {"phase 0.7", PhaseWriteFrames(0.7), {{0xB0, 182, 7}}},
        {"read table 15", ReadTableFrames(15), {{0xD5, 9, 15}}},
        {"write table negative", WriteTableFrames(-15000, 1), {{0xD5, 8, 65536 - 15000, 1}}},
        {"pre-heating", PreheatingFrames(1234), {{0xAD, 6, 1234}}},
        {"state 5", SetStateFrames(5), {{0xAD, 100, 5}}},
        {"no state chosen", SetStateFrames(-1), {}},
        {"register row", RegisterWriteFrames(10, 20), {{0xAD, 2, 10, 20}}},
        {"EEPROM row", EepromWriteFrames(30, 40), {{0xAD, 3, 30, 40}}},
        {"ignore level on", IgnoreLevelFrames(true), {{0xB0, 59}}},
        {"ignore level off", IgnoreLevelFrames(false), {{0xB0, 58}}},
        {"versions", VersionReadFrames(), {{0xB0, 56}, {0xB0, 83}, {0xAD, 44}, {0xAD, 46}, {0xD5, 3}}},
        {"meteo on, wired", MeteoOnFrames(false), {{0xB0, 70}}},
        {"meteo on, wireless", MeteoOnFrames(true), {{0xB0, 121}, {0xB0, 70}}},
        {"meteo off", MeteoOffFrames(), {{0xB0, 122}, {0xB0, 71}}},
        {"ZNR offsets", ZnrOffsetFrames(1, 2), {{0xB0, 165, 1, 2}}},
        {"ZNR amplitudes", ZnrAmplitudeFrames(3, 4), {{0xB0, 166, 3, 4}}},
        {"vibrometer range 15", VibrometerRangeFrames(15), {{0xB0, 183, 15}}},
        {"vibrometer no range", VibrometerRangeFrames(-1), {}},
        {"vibrometer dead time -30000", VibrometerDeadTimeFrames(-30000), {{0xB0, 184, 65536 - 30000}}},
        {"vibrometer threshold", VibrometerThresholdFrames(100), {{0xB0, 185, 100}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.frames, c.expected);
    }
}

// The value PhaseValue keeps: tenths truncated toward zero.
TEST(ServiceCommands, PhaseTenthsTruncateTowardZero) {
    const std::pair<double, int32_t> cases[] = {{-2.5, -25}, {2.5, 25}, {0.29, 2}, {-0.29, -2}, {9.99, 99},
                                                {-10, -100}, {0.3, 3},  {2.3, 23}, {-4.1, -41}};
    for (const auto& [phase, tenths] : cases) EXPECT_EQ(PhaseTenths(phase), tenths) << phase;
}

// Decimal to the low byte in hex, hex to a 32-bit decimal, "0" on a
// conversion error.
TEST(ServiceConverter, DecimalAndHexadecimal) {
    const std::pair<const char*, const char*> toHex[] = {
        {"300", "2C"}, {"255", "FF"},        {"0", "00"},         {"-1", "FF"},          {"abc", "0"},
        {"", "0"},     {"2147483647", "FF"}, {"2147483648", "0"}, {"-2147483648", "00"}, {"1.5", "0"}};
    for (const auto& [dec, hex] : toHex) EXPECT_EQ(DecimalToHexText(dec), hex) << dec;
    const std::pair<const char*, const char*> toDec[] = {{"FF", "255"},
                                                         {"ff", "255"},
                                                         {"0", "0"},
                                                         {"FFFFFFFF", "-1"},
                                                         {"80000000", "-2147483648"},
                                                         {"7FFFFFFF", "2147483647"},
                                                         {"100000000", "0"},
                                                         {"xyz", "0"},
                                                         {"", "0"},
                                                         {"-1", "0"},
                                                         {"$FF", "0"}};
    for (const auto& [hex, dec] : toDec) EXPECT_EQ(HexToDecimalText(hex), dec) << hex;
}

TEST(ServiceDisplays, TextsOfTheReplies) {
    EXPECT_EQ(Hex4(-1), "FFFF");
    EXPECT_EQ(Hex4(0x12345), "2345");
    EXPECT_EQ(Hex4(10), "000A");
    EXPECT_EQ(PhaseFromReply(25), 25);
    EXPECT_DOUBLE_EQ(PhaseShown(PhaseFromReply(25)), 2.5);
    EXPECT_EQ(PhaseFromReply(0xFFE7), -25);
    EXPECT_DOUBLE_EQ(PhaseShown(-150), -10.0);  // the edit's limit
    EXPECT_DOUBLE_EQ(PhaseShown(150), 10.0);
    const std::pair<int, const char*> rotary[] = {{0, "init"}, {1, "init"}, {2, "idle"},   {3, ""},  {4, "busy"},
                                                  {5, ""},     {17, ""},    {18, "ready"}, {19, ""}, {-1, ""}};
    for (const auto& [state, text] : rotary) EXPECT_EQ(RotaryStateText(state), text) << state;
    EXPECT_EQ(RotaryErrorKey(21), "RotaryErrorCode21");
}

// "&Wróć" by the page the service page was opened from.
TEST(ServiceReturn, ThroughThePageOperations) {
    const std::pair<int, const char*> cases[] = {
        {2, "ShowReadoutPage"},
        {3, "ShowPositioningPage false"},
        {5, "ShowPositioningTablePage"},
        {6, "ShowVelocityPage"},
        {7, "ShowStraightnessPage"},
        {8, "ShowStraightness3DPage"},
        {9, "ShowStraightnessTablePage"},
        {10, "ShowFlatnessPage true"},
        {11, "ShowFFTPage"},
        {15, "ShowDynamicPage"},
        {0, "menu"},
        {1, "menu"},
        {12, "menu"},
        {13, "menu"},
        {14, "menu"},
        {16, "menu"},
        {-1, "menu"},
    };
    for (const auto& [page, call] : cases) {
        TRecordingModeOperations ops;
        ReturnFromServicePage(ops, page, false, [&ops] { ops.Calls.push_back("menu"); });
        EXPECT_EQ(ops.Calls, std::vector<std::string>{call}) << page;
    }
    for (bool second : {false, true}) {
        TRecordingModeOperations ops;
        ReturnFromServicePage(ops, 4, second, nullptr);
        EXPECT_EQ(
            ops.Calls,
            std::vector<std::string>{second ? "ShowPositioningReportPage true" : "ShowPositioningReportPage false"});
    }
}

// "&Wróć" to a page holding a run open or measured data shows that page as
// it was left: no entry runs over its run's next target, a cut run's
// stations or its results. A page holding nothing comes back through its
// page operation; the MPS page comes back with whatever axes it holds.
TEST(ServiceReturn, APageHoldingARunComesBackAsItWasLeft) {
    struct TCase {
        const char* name;
        int page;
        bool runOpen;
        bool data;
        std::vector<std::string> calls;
    };
    const TCase cases[] = {
        {"positioning run open", pgPositioning, true, true, {"as left 3"}},
        {"positioning run open, no point yet", pgPositioning, true, false, {"as left 3"}},
        {"velocity finished, unsaved", pgVelocity, false, true, {"as left 6"}},
        {"straightness cut", pgStraightness, true, true, {"as left 7"}},
        {"FFT with samples", pgFFT, false, true, {"as left 11"}},
        {"MPS with axes", pgMPS, false, true, {"as left 14"}},
        {"positioning report", pgPositioningReport, false, true, {"as left 4"}},
        {"velocity empty", pgVelocity, false, false, {"ShowVelocityPage"}},
        {"positioning empty", pgPositioning, false, false, {"ShowPositioningPage false"}},
        {"readout", pgReadout, false, false, {"ShowReadoutPage"}},
        // The set's page always: its Menu ends the multi-axis mode, which the
        // main menu would leave on under a positioning run of no set.
        {"MPS empty", pgMPS, false, false, {"as left 14"}},
        // The pages of no measurement hold none: the menu, as before.
        {"empty page", pgParallelism, true, true, {"menu"}},
        {"menu page", pgMenu, true, true, {"menu"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingModeOperations ops;
        ops.HasData = [&](int page) { return c.data && page == c.page; };
        ReturnFromServicePage(
            ops, c.page, false, [&ops] { ops.Calls.push_back("menu"); }, c.runOpen,
            [&ops](int page) { ops.Calls.push_back("as left " + std::to_string(page)); });
        EXPECT_EQ(ops.Calls, c.calls);
    }
}

// A head started up while the service page was shown (a reconnect made
// there) streams to no page: "&Wróć" shows every measuring page as it was
// left, held data or not, and has the head started for it; the MPS page and
// the pages of no measurement come back as before, with no head start.
TEST(ServiceReturn, AHeadStartedUpHereIsStartedForThePageItReturnsTo) {
    struct TCase {
        const char* name;
        int page;
        bool data;
        std::vector<std::string> calls;
    };
    const TCase cases[] = {
        {"positioning with a cycle", pgPositioning, true, {"as left 3", "head 3"}},
        {"positioning empty", pgPositioning, false, {"as left 3", "head 3"}},
        {"positioning report", pgPositioningReport, true, {"as left 4", "head 4"}},
        {"straightness empty", pgStraightness, false, {"as left 7", "head 7"}},
        {"velocity results", pgVelocity, true, {"as left 6", "head 6"}},
        {"FFT empty", pgFFT, false, {"as left 11", "head 11"}},
        {"dynamic results", pgDynamic, true, {"as left 15", "head 15"}},
        {"readout", pgReadout, false, {"as left 2", "head 2"}},
        {"MPS with axes", pgMPS, true, {"as left 14"}},
        {"MPS empty", pgMPS, false, {"as left 14"}},
        {"menu page", pgMenu, false, {"menu"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingModeOperations ops;
        ops.HasData = [&](int page) { return c.data && page == c.page; };
        ReturnFromServicePage(
            ops, c.page, false, [&ops] { ops.Calls.push_back("menu"); }, false,
            [&ops](int page) { ops.Calls.push_back("as left " + std::to_string(page)); },
            [&ops](int page) { ops.Calls.push_back("head " + std::to_string(page)); });
        EXPECT_EQ(ops.Calls, c.calls);
    }
}

// "Pokaż tablice": sensors then channels, each with its heading, eight
// points and a blank line.
TEST(ServiceMeteoTables, Lines) {
    TMeteoTablesView t;
    t.Resistance[1][0] = {1100, 2000};  // 110.0 ohm at 20.00 degrees
    t.Adc[4][7] = {-5, 77};
    const auto lines = MeteoTableLines(t, [](const std::string& k) { return "<" + k + ">"; });
    ASSERT_EQ(lines.size(), 1u + 4 * 10 + 2 + 6 * 10);
    EXPECT_EQ(lines[0], "<InfoTabKalSens>");
    EXPECT_EQ(lines[1], "<InfoTemp>_0");
    EXPECT_EQ(lines[11], "<InfoTemp>_1");
    EXPECT_EQ(lines[12], "20.00  110.00");
    EXPECT_EQ(lines[2], "0.00  0.00");
    EXPECT_EQ(lines[10], " ");
    EXPECT_EQ(lines[41], "---");
    EXPECT_EQ(lines[42], "<InfoTabKalMet>");
    EXPECT_EQ(lines[43], "<InfoTemp>_0");
    EXPECT_EQ(lines[83], "<InfoWilg>");
    EXPECT_EQ(lines[91], "-5  77");
    EXPECT_EQ(lines[93], "<InfoCis>");
    EXPECT_EQ(lines.back(), " ");
}

// The arrows of spots outside the chart: the worked example, both sides of
// both axes, and the cases that would draw NaN or infinity.
TEST(AlignmentChart, ArrowTips) {
    const TAxisRange x{-100, 100}, y{-100, 100};
    struct TCase {
        const char* what;
        TAlignmentInput in;
        TAxisRange x, y;
        bool blueArrow;
        double blueTipX, blueTipY;
        bool redArrow;
        double redTipX, redTipY;
    };
    const TCase cases[] = {
        {"(200, 10)", {200, 10, 0, 0, 1, 1}, x, y, true, 75, 3.75, true, 50, 2.5},
        {"left", {-400, 100, 0, 0, 1, 1}, x, y, true, -75, 18.75, true, -50, 12.5},
        {"above", {10, 200, 0, 0, 1, 1}, x, y, true, 3.75, 75, true, 2.5, 50},
        {"below", {-10, -200, 0, 0, 1, 1}, x, y, true, -3.75, -75, true, -2.5, -50},
        {"inside", {50, 50, 0, 0, 1, 1}, x, y, false, 0, 0, false, 0, 0},
        {"red outside only", {50, 0, 100, 0, 1, 1}, x, y, false, 0, 0, true, 50, 0},
        {"scaled", {400, 0, 0, 0, 2, 2}, x, y, true, 75, 0, true, 50, 0},
        {"scaled inside", {198, 0, 0, 0, 2, 2}, x, y, false, 0, 0, false, 0, 0},
        {"no X scale: origin", {500, 500, 9, 9, 0, 1}, x, y, false, 0, 0, false, 0, 0},
        {"origin outside the ranges", {0, 0, 0, 0, 1, 1}, {10, 20}, {10, 20}, false, 0, 0, false, 0, 0},
        {"zero-width x axis", {200, 10, 0, 0, 1, 1}, {5, 5}, y, false, 0, 0, false, 0, 0},
        {"zero-width y axis", {200, 10, 0, 0, 1, 1}, x, {0, 0}, false, 0, 0, false, 0, 0},
        {"tiny scale overflows", {2000000000, 0, 0, 0, 1e-320, 1}, x, y, false, 0, 0, false, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TAlignmentView v = ComputeAlignment(c.in, c.x, c.y);
        EXPECT_EQ(v.Blue.ArrowVisible, c.blueArrow);
        EXPECT_EQ(v.Red.ArrowVisible, c.redArrow);
        if (c.blueArrow) {
            EXPECT_DOUBLE_EQ(v.Blue.TipX, c.blueTipX);
            EXPECT_DOUBLE_EQ(v.Blue.TipY, c.blueTipY);
        }
        if (c.redArrow) {
            EXPECT_DOUBLE_EQ(v.Red.TipX, c.redTipX);
            EXPECT_DOUBLE_EQ(v.Red.TipY, c.redTipY);
        }
        for (double d : {v.Blue.X, v.Blue.Y, v.Blue.TipX, v.Blue.TipY, v.Red.X, v.Red.Y, v.Red.TipX, v.Red.TipY})
            EXPECT_TRUE(std::isfinite(d));
    }
}

TEST(AlignmentChart, SpotsAndColours) {
    const TAxisRange r{-100, 100};
    TAlignmentInput in{30, -20, 4, 6, 2, 4, 11, 10};
    TAlignmentView v = ComputeAlignment(in, r, r);
    EXPECT_DOUBLE_EQ(v.Blue.X, 15);
    EXPECT_DOUBLE_EQ(v.Blue.Y, -5);
    EXPECT_DOUBLE_EQ(v.Red.X, 17);
    EXPECT_DOUBLE_EQ(v.Red.Y, -3.5);
    EXPECT_TRUE(v.Blue.PowerOk);  // 11 > 10
    EXPECT_FALSE(v.Red.PowerOk);  // 10 is not above 10
    in.ScaleY = 0;
    v = ComputeAlignment(in, r, r);
    EXPECT_EQ(v.Blue.X, 0);
    EXPECT_EQ(v.Red.Y, 0);
}

TEST(HeadTilt, LabelText) {
    EXPECT_EQ(HeadTiltLabel(12.34), "12.3 \u00B0");
    EXPECT_EQ(TiltText(123.44), "123.4");
}

}  // namespace
}  // namespace qmx
