// The receive side: splitting the head's byte stream, the greeting, and the
// parsers of replies and sample blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "frame_test_util.h"
#include "link/frame_parser.h"
#include "link/frames.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/threads.h"

namespace qmx {
namespace {

using test::Block;
using test::Bytes;
using test::Reply;
using test::ReplyAt;
using test::ShortBlock;

// Joins the four words with commas, the form in which the recorded calls are compared.
std::string Str(const std::array<uint16_t, 4>& v) {
    return std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + "," + std::to_string(v[3]);
}

// Gives each test a parser with its own link state and a display whose callbacks turn every call
// into a short text. Tests feed bytes and then compare three things: the link state, the list of
// display calls in order, and the monitor log, which is kept apart from the calls.
class FrameParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name is captured by value because the returned callback lives much longer than this
        // helper's argument.
        auto rec = [this](std::string name) {
            return [this, name](const std::string& s) { calls.push_back(name + ":" + s); };
        };
        display.LogReceivedFrame = [this](const std::string& s) { log.push_back(s); };
        display.ShowTerminalLine = rec("terminal");
        display.WriteTerminalFileLine = rec("terminalfile");
        display.ShowFrameViewLine = rec("view");
        display.WriteChartFileLine = rec("chartfile");
        display.ShowConnectionListLine = rec("list");
        display.ShowCrcErrorCount = [this](int32_t n) { calls.push_back("crc:" + std::to_string(n)); };
        display.DynamicCrcError = [this] { calls.push_back("dyncrc"); };
        display.ShowWirelessMeteoPanel = [this] { calls.push_back("wirelesspanel"); };
        display.ShowHeadSerial = [this](int32_t v) { calls.push_back("serial:" + std::to_string(v)); };
        display.HandOverValue79 = [this](int32_t v) { calls.push_back("v79:" + std::to_string(v)); };
        display.ShowSystemVersion = [this](uint16_t v) { calls.push_back("sysver:" + std::to_string(v)); };
        display.ShowZnrHeadSettings = [this](const std::array<uint16_t, 4>& v) { calls.push_back("znr:" + Str(v)); };
        // Only the first point's X and the last point's Y are recorded, enough to see that the six
        // words were paired as X, Y in order.
        display.AddPhaseChartPoints = [this](const std::array<TPhasePoint, 3>& p) {
            calls.push_back("phasechart:" + std::to_string(p[0].X) + "," + std::to_string(p[2].Y));
        };
        display.ShowPhase = [this](uint16_t v) { calls.push_back("phase:" + std::to_string(v)); };
        display.UpdateRotaryControls = [this](bool b) { calls.push_back(std::string("rotary:") + (b ? "1" : "0")); };
        display.ShowConverterReadout = [this](const TConverterReadout& r) {
            calls.push_back("convreadout:" + std::to_string(r.Channels[0]) + "," + std::to_string(r.Channels[3]) + "," +
                            std::to_string(r.StateBytes[0]) + "," + std::to_string(r.StateBytes[3]));
        };
        display.ShowRegisterValues = [this](const std::array<uint16_t, 4>& v) {
            calls.push_back("registers:" + Str(v));
        };
        display.ShowConverterSettings = [this](const TConverterSettings& s) {
            calls.push_back("convsettings:" + std::to_string(s.Preheating) + "," + std::to_string(s.RegulationRange) +
                            "," + std::to_string(s.TimeConstant) + "," + std::to_string(s.UnitStep) + "," +
                            std::to_string(s.Level) + "," + std::to_string(s.Fork) + "," + std::to_string(s.HoldTime));
        };
        display.ShowWavelength = [this](double v) {
            char b[40];
            std::snprintf(b, sizeof b, "%.6f", v);
            calls.push_back(std::string("wavelength:") + b);
        };
        display.ShowBeamParameters = [this](double sx, double sy, int32_t ox, int32_t oy) {
            char b[80];
            std::snprintf(b, sizeof b, "%.1f,%.1f,%d,%d", sx, sy, ox, oy);
            calls.push_back(std::string("beamparams:") + b);
        };
        display.ShowXyzLimits = [this](const std::array<uint16_t, 3>& lo, const std::array<uint16_t, 3>& hi) {
            calls.push_back("xyzlimits:" + std::to_string(lo[0]) + "," + std::to_string(hi[2]));
        };
        display.LoadIndicatorLimits = [this](int32_t a, int32_t b) {
            calls.push_back("indicator:" + std::to_string(a) + "," + std::to_string(b));
        };
        display.ShowConverterSerial = [this](uint32_t v) { calls.push_back("convserial:" + std::to_string(v)); };
        display.ShowConverterVersion = [this](uint16_t v) { calls.push_back("convver:" + std::to_string(v)); };
        // Not the whole record is written, but the four channels, the two power bytes, the average
        // of the first channel and the Y reading. The expected texts in the beam tests follow this
        // order.
        display.ShowBeamReadings = [this](const TBeamReadings& r) {
            calls.push_back("beam:" + std::to_string(r.A) + "," + std::to_string(r.B) + "," + std::to_string(r.C) +
                            "," + std::to_string(r.D) + "," + std::to_string(r.PowerX) + "," +
                            std::to_string(r.PowerY) + "," + std::to_string(r.AverageA) + "," +
                            std::to_string(r.ReadingY));
        };
        display.UpdateAlignmentChart = [this](const TBeamReadings&) { calls.push_back("alignment"); };
        display.ShowXyzReadings = [this](const std::array<uint16_t, 3>& raw, double, double) {
            calls.push_back("xyz:" + std::to_string(raw[0]) + "," + std::to_string(raw[2]));
        };
        display.ShowHeadTilt = [this](double, double) { calls.push_back("headtilt"); };
        display.ShowProcessorVersion = [this](uint16_t v) { calls.push_back("dspver:" + std::to_string(v)); };
        display.SetPointNumber = [this](uint8_t v) { calls.push_back("point:" + std::to_string(v)); };
        display.ShowReadTable = [this](const std::array<int16_t, 6>& v) {
            calls.push_back("readtable:" + std::to_string(v[0]) + "," + std::to_string(v[5]));
        };
        display.ShowRotaryState = [this](uint8_t s, uint16_t e) {
            calls.push_back("rotarystate:" + std::to_string(s) + "," + std::to_string(e));
        };
        NewParser();
    }

    // Replaces the parser alone. A half-received frame is gone with the old one, while counters,
    // events and settings in the link state stay, so tests that need those at zero reset them
    // separately.
    void NewParser() {
        parser = std::make_unique<TFrameParser>(TReceiveContext{state, dispatcher, clock, display, flags, acq}, cancel);
    }

    // Hands all bytes over as one batch. Tests about frames cut between batches call the parser
    // directly with a pointer and a length.
    void Feed(const Bytes& b) { parser->AnalizujStrumien(b.data(), static_cast<int>(b.size())); }

    // Turns on each monitor filter but not the terminal's or the chart's switches, so the log gets
    // all frames while the list of calls is left to the display.
    void MonitorAll() {
        flags.Monitor = true;
        flags.Received = true;
        flags.Adc = flags.Dsp = flags.Sys = flags.CrcErrors = flags.Data = flags.Greeting = true;
    }

    bool Event(TLinkEvent e) { return state.LinkEvents[e].IsSet(); }
    // Reads the settings, changes one value and puts the copy back, so the other settings keep
    // what they had.
    void SetXyAveraging(int32_t rows) {
        TAcquisitionSettings s = acq.Settings();
        s.XyAveragingCount = rows;
        acq.SetSettings(s);
    }
    // Events stay set until they are reset. Without this a loop's later cases would pass on an
    // event left over from an earlier one.
    void ResetEvents() {
        for (auto& e : state.LinkEvents) e.ResetEvent();
    }

    TLinkState state;
    // The clock stands at 123456 unless a test moves it, which is why the expected monitor lines
    // begin with that number. It is declared before the dispatcher, which takes its address.
    TFakeClock clock{123456};
    TTestDispatcher dispatcher{&clock};
    TReceiveDisplay display;
    TReceiveMonitorFlags flags;
    TAcquisitionState acq;
    TCancelToken cancel;
    std::unique_ptr<TFrameParser> parser;
    std::vector<std::string> calls;
    std::vector<std::string> log;
};

// ---- CRC ------------------------------------------------------------------------

TEST(HeadFrameCrc, TableFormAgreesWithTheBitwiseStepAndTheCheckValue) {
    // The string "123456789" is the usual input for stating a CRC's check value, so the constants
    // can be compared with other implementations.
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(HeadFrameCrc8(check, sizeof check), 0xF7);
    std::mt19937 rng(7);
    // Lengths run from 0 to 39, five times each, so the empty input is covered as well. The fixed
    // seed keeps a failure repeatable.
    for (int n = 0; n < 200; ++n) {
        Bytes b(static_cast<size_t>(n % 40));
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        EXPECT_EQ(HeadFrameCrc8(b.data(), b.size()), Crc8(b.data(), b.size()));
    }
    // A good frame gives 0 over all its 16 bytes.
    const Bytes f = Reply(0xB0, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_EQ(HeadFrameCrc8(f.data(), f.size()), 0);
}

// Compares with an independent implementation, run as a Python script. The script gets the first
// 15 bytes of each frame as one hexadecimal argument and prints one CRC per line, which must equal
// the frame's sixteenth byte.
TEST(HeadFrameCrc, AgreesWithCrcmod) {
    const std::vector<Bytes> frames = {
        Reply(0xB0, 5, {0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0, 0, 0x01, 0x09, 0xFF}),
        Reply(0xAD, 15, {0x25, 0xBA, 0xAE, 0x58}),
        Reply(0xD5, 1, {0xF5, 0xDC, 0x0F, 0xE8, 2, 0x33, 1, 0x44, 100, 0x10, 0x09, 0xFF}),
        Reply(0xB0, 97, {0, 0x15, 0, 0x15, 0, 0x15, 0, 0x15, 0, 0, 0, 0x18}),
    };
    std::string cmd = std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/head_frame_crc.py";
    for (const auto& f : frames) {
        cmd += ' ';
        for (size_t i = 0; i < 15; ++i) {
            char h[3];
            std::snprintf(h, sizeof h, "%02X", f[i]);
            cmd += h;
        }
    }
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[64];
    size_t k = 0;
    while (std::fgets(line, sizeof line, p)) {
        // Keeps a surplus line from reading past the frames. Too few lines are caught by the count
        // at the end, and a script that fails by its exit status.
        ASSERT_LT(k, frames.size());
        EXPECT_EQ(std::stoi(line, nullptr, 16), frames[k][15]) << "frame " << k;
        ++k;
    }
    ASSERT_EQ(pclose(p), 0);
    EXPECT_EQ(k, frames.size());
}

// ---- group 0xB0 replies ----------------------------------------------------------

TEST_F(FrameParserTest, MeasurementFramesStoreTheCountAndSetTheirThreeEventsWithoutAcknowledging) {
    state.ZeroSettleCount = 3;
    state.LastAckCommand = 77;
    // The count is the first four data bytes, high byte first: FF FF FF FE is -2. Data bytes 9 and
    // 10 form the status word 0x0109, and the last one, 200, is the signal level.
    Feed(Reply(0xB0, 5, {0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0, 0, 0x01, 0x09, 200}));
    EXPECT_EQ(state.RawSample.Value, -2);
    EXPECT_EQ(state.RawSample.FrameCommand, 5);
    EXPECT_EQ(state.RawSample.SignalLevel, 200);
    // The caller's own mark of what it has already taken. The first call advances it and returns
    // the sample; the second finds nothing newer and returns false.
    uint64_t taken = 0;
    TMeasurementSample raw;
    ASSERT_TRUE(state.TakeRawSample(taken, raw));  // offered to the signal thread
    EXPECT_EQ(raw.Value, -2);
    EXPECT_FALSE(state.TakeRawSample(taken, raw));  // once
    EXPECT_EQ(state.StatusWord.load(), 0x0109);
    EXPECT_EQ(state.ZeroSettleCount.load(), 2);
    EXPECT_TRUE(Event(leSampleProcessed));
    EXPECT_TRUE(Event(leMeasurementData));
    EXPECT_TRUE(Event(leFirstDataAfterStart));
    EXPECT_FALSE(Event(leAcknowledge));
    // 77 was put there beforehand, so this shows that a measurement leaves the last acknowledged
    // command alone; a waiting request must not be ended by data that happens to stream past.
    EXPECT_EQ(state.LastAckCommand.load(), 77);

    // The settle count stops at 0.
    state.ZeroSettleCount = 0;
    // The other commands with the same layout. The largest positive count must not turn negative
    // on its way through the conversion.
    for (uint8_t cmd : {6, 7, 22}) {
        Feed(Reply(0xB0, cmd, {0x7F, 0xFF, 0xFF, 0xFF}));
        EXPECT_EQ(state.RawSample.FrameCommand, cmd);
        EXPECT_EQ(state.RawSample.Value, 2147483647);
    }
    EXPECT_EQ(state.ZeroSettleCount.load(), 0);
    EXPECT_FALSE(Event(leAcknowledge));
}

TEST_F(FrameParserTest, SecondLineCountIsA56BitSignedNumber) {
    struct Case {
        std::initializer_list<uint8_t> bytes;
        // The seven bytes are sign-extended from bit 55, so 80 followed by zeros is -2^55. A
        // double holds 53 significant bits; the literal for 2^55 - 1 is therefore rounded to 2^55
        // before the comparison. The last case is 0x01000002 = 16777218, with its lowest bits
        // kept.
        double value;
    } cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {{0x80, 0, 0, 0, 0, 0, 0}, -36028797018963968.0},
        {{0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 36028797018963967.0},
        {{0, 0, 0, 0x01, 0, 0, 0x02}, 16777218.0},
    };
    for (const auto& c : cases) {
        Feed(Reply(0xB0, 21, c.bytes));
        EXPECT_EQ(state.RawSample.Value, c.value);
        EXPECT_EQ(state.RawSample.FrameCommand, 21);
    }
    EXPECT_TRUE(Event(leFirstDataAfterStart));
}

TEST_F(FrameParserTest, MeteoFramesFillTheRawWordsAndSetTheMeteoEvent) {
    Feed(Reply(0xB0, 8, {0, 1, 0, 2, 0, 3, 0, 4, 0x12, 0x34, 0xAB, 0xCD}));
    // Six words, each with its high byte first, so 12 34 becomes 0x1234 and AB CD becomes 0xABCD
    // without a sign.
    EXPECT_EQ(state.MeteoRaw, (std::array<int32_t, 6>{1, 2, 3, 4, 0x1234, 0xABCD}));
    EXPECT_TRUE(Event(leMeteoData));
    EXPECT_FALSE(Event(leAcknowledge));

    // With a wireless station the wired words stay; the sixth is always taken.
    state.WirelessMeteo = true;
    // Nines fill the first five words to show that they are ignored; only the sixth changes, from
    // 0xABCD to 7.
    Feed(Reply(0xB0, 8, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0, 7}));
    EXPECT_EQ(state.MeteoRaw, (std::array<int32_t, 6>{1, 2, 3, 4, 0x1234, 7}));

    // Wireless sensors: index, word, byte 6 (sensor 0 only), battery, signal.
    Feed(Reply(0xB0, 10, {0, 0x01, 0x00, 55, 90, 33}));
    // Sensor 3 sends 66 in the byte that sensor 0 uses for the fifth word. The word must still be
    // 55 afterwards.
    Feed(Reply(0xB0, 10, {3, 0x02, 0x00, 66, 80, 22}));
    EXPECT_EQ(state.MeteoRaw[0], 256);
    EXPECT_EQ(state.MeteoRaw[4], 55);
    EXPECT_EQ(state.MeteoRaw[3], 512);
    EXPECT_EQ(state.SensorBattery[0], 90);
    EXPECT_EQ(state.SensorSignal[0], 33);
    EXPECT_EQ(state.SensorBattery[3], 80);
    EXPECT_EQ(state.SensorSignal[3], 22);
    const auto before = state.MeteoRaw;
    // Index 4 is one past the last sensor. Stored without a check, its word would land in the
    // fifth place of MeteoRaw.
    Feed(Reply(0xB0, 10, {4, 0xFF, 0xFF, 1, 1, 1}));  // no such sensor: nothing stored
    EXPECT_EQ(state.MeteoRaw, before);
}

// For each command three things are checked together: which display call was made, whether the
// reply was marked as handed over, and that the acknowledgement carries the command. The last two
// are independent, as commands 50 and 200 show: acknowledged, but nothing handed over.
TEST_F(FrameParserTest, RepliesAcknowledgeStoreHandOverAndMarkTheReply) {
    struct Case {
        Bytes frame;
        std::vector<std::string> calls;
        bool handedOver;
    } cases[] = {
        {Reply(0xB0, 56, {0xDE, 0xAD, 0xC0, 0xDE}), {"serial:-559038242"}, true},
        {Reply(0xB0, 79, {0x12, 0x34, 0x56, 0x78}), {"v79:1193046"}, true},
        {Reply(0xB0, 83, {0xAA, 0xBB}), {"sysver:43707"}, true},
        {Reply(0xB0, 164, {0, 1, 0, 2, 0, 3, 0xFF, 0xFF}), {"znr:1,2,3,65535"}, true},
        {Reply(0xB0, 181, {0xFF, 0xE7}), {"phase:65511"}, true},
        {Reply(0xB0, 167, {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6}), {}, false},  // not on the service page
        {Reply(0xB0, 50), {}, false},
        {Reply(0xB0, 200), {}, false},
    };
    for (auto& c : cases) {
        calls.clear();
        ResetEvents();
        state.ReplyHandedOver = false;
        state.LastAckCommand = -1;
        Feed(c.frame);
        SCOPED_TRACE("command " + std::to_string(c.frame[2]));
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(state.ReplyHandedOver.load(), c.handedOver);
        EXPECT_TRUE(Event(leAcknowledge));
        EXPECT_EQ(state.LastAckCommand.load(), c.frame[2]);
        EXPECT_FALSE(Event(leMeasurementData));
    }
    // Set by the first case and still there after all the others, so none of the other replies
    // writes the serial number.
    EXPECT_EQ(state.SerialNumber.load(), static_cast<int32_t>(0xDEADC0DE));

    // The phase chart is fed on the service page only.
    acq.ProgramMode = pgService;
    calls.clear();
    Feed(Reply(0xB0, 167, {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6}));
    ASSERT_FALSE(calls.empty());
    // The last call is looked at because the service page also shows the frame in its view, which
    // puts another text into the list.
    EXPECT_EQ(calls.back(), "phasechart:1,6");
    EXPECT_TRUE(state.ReplyHandedOver.load());
}

// Events are not reset inside the loop, so one acknowledgement from any of these commands would
// show in the checks that follow it too.
TEST_F(FrameParserTest, DataCommandsWithoutDataNeverAcknowledge) {
    for (uint8_t cmd : {11, 12, 23}) {
        Feed(Reply(0xB0, cmd, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        EXPECT_FALSE(Event(leAcknowledge)) << int(cmd);
    }
}

TEST_F(FrameParserTest, TableBlocksAreStoredOnceAndLogged) {
    // The last data byte is the start position in the table and the block number is that position
    // divided by 8: 16 / 8 = 2. The first eight data bytes are the block itself.
    Feed(Reply(0xB0, 99, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 16}));  // block start 16: block 2
    EXPECT_TRUE(Event(leAcknowledge));
    EXPECT_EQ(state.LastAckCommand.load(), 99);
    EXPECT_TRUE(state.ReplyProcessed[2]);
    EXPECT_FALSE(state.ReplyHandedOver.load());  // blocks do not answer a request
    for (int i = 0; i < 8; ++i) EXPECT_EQ(state.TableBlocks[16 + i], i + 1);
    EXPECT_EQ(log, (std::vector<std::string>{"2"}));  // logged whatever the flags

    // A block that is already there is ignored (but acknowledged).
    ResetEvents();
    // The nines must not overwrite the stored block, yet the frame is acknowledged, so a head that
    // sends a block twice does not leave the program waiting.
    Feed(Reply(0xB0, 97, {9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 0, 16}));
    EXPECT_EQ(state.TableBlocks[16], 1);
    EXPECT_TRUE(Event(leAcknowledge));
    EXPECT_EQ(log.size(), 1u);

    // Block 0 is a block like any other: setting it is not a reply hand-over.
    Feed(Reply(0xB0, 97, {0xA0, 0, 0, 0, 0, 0, 0, 0xA7, 0, 0, 0, 0}));
    EXPECT_TRUE(state.ReplyProcessed[0]);
    EXPECT_FALSE(state.ReplyHandedOver.load());
    EXPECT_EQ(state.TableBlocks[0], 0xA0);
    EXPECT_EQ(state.TableBlocks[7], 0xA7);

    // The highest start byte stays inside the table.
    Feed(Reply(0xB0, 97, {1, 1, 1, 1, 1, 1, 1, 0xEE, 0, 0, 0, 255}));
    // 255 / 8 = 31, so this is block 31, but its bytes go to positions 255 to 262. The table
    // therefore needs at least 263 entries, more than the 256 that a start byte can name.
    EXPECT_TRUE(state.ReplyProcessed[31]);
    EXPECT_EQ(state.TableBlocks[262], 0xEE);
}

TEST_F(FrameParserTest, RotaryModeUpdatesTheStartButtonAfterMainFrames) {
    Feed(Reply(0xB0, 5));
    EXPECT_TRUE(calls.empty());
    acq.RotaryMode.Set(true);
    state.ReadingValid = true;
    Feed(Reply(0xB0, 5));
    state.ReadingValid = false;
    Feed(Block(1, 12, 0, {}));
    Feed(Reply(0xAD, 99));  // not a main frame
    // Four frames after the mode was switched on or off give only two calls. The first came before
    // rotary mode, the last is from another group, and the two between report the reading's
    // validity of their own moment.
    EXPECT_EQ(calls, (std::vector<std::string>{"rotary:1", "rotary:0"}));
}

TEST(PhaseChart, KeepsAtMost1002Points) {
    std::vector<TPhasePoint> series;
    auto add = [&](uint16_t first) {
        AppendPhaseChartPoints(series,
                               {TPhasePoint{first, 0}, TPhasePoint{static_cast<uint16_t>(first + 1), 0},
                                TPhasePoint{static_cast<uint16_t>(first + 2), 0}});
    };
    for (uint16_t i = 0; i < 400; ++i) {
        add(static_cast<uint16_t>(3 * i));
        ASSERT_LE(series.size(), 1002u);
    }
    // 333 calls give 999 points. From then on each call adds three, finds 1002, more than 1000,
    // and drops the three oldest. The last X is 3 * 399 + 2 = 1199 and the first 201.
    EXPECT_EQ(series.size(), 999u);  // 999 + 3 is more than 1000: back to 999
    EXPECT_EQ(series.back().X, 1199);
    EXPECT_EQ(series.front().X, 1199 - 998);
    // A series that already holds 1002 points (the bound) stays there.
    series.resize(1002);
    add(5000);
    EXPECT_EQ(series.size(), 1002u);
    EXPECT_EQ(series.back().X, 5002);
}

// ---- sample frames -------------------------------------------------------------------

TEST_F(FrameParserTest, FirstLineSampleFramesAppendFourLittleEndianWords) {
    state.ZeroSettleCount = 5;
    // After one unused byte come four words with the low byte first, so 34 12 is 0x1234. The
    // status word behind them has its high byte first, 01 0D, and the level is last. The two byte
    // orders meet in one frame and must not be made alike.
    Feed(Reply(0xB0, 9, {0, 0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80, 0x01, 0x00, 0x01, 0x0D, 77}));
    ASSERT_EQ(state.FftSamples.Count(), 4u);
    EXPECT_EQ(state.FftSamples.At(0), 0x1234);
    // Stays 0xFFFF and is not read as -1: these words are unsigned, unlike the samples of the
    // longer block frames.
    EXPECT_EQ(state.FftSamples.At(1), 0xFFFF);
    EXPECT_EQ(state.FftSamples.At(2), 0x8000);
    EXPECT_EQ(state.FftSamples.At(3), 1);
    EXPECT_EQ(state.RawSample.FrameCommand, 9);
    EXPECT_EQ(state.RawSample.Value, 0);
    EXPECT_EQ(state.RawSample.SignalLevel, 77);
    EXPECT_EQ(state.StatusWord.load(), 0x010D);
    EXPECT_EQ(state.ZeroSettleCount.load(), 4);
    // The counter counts samples, not frames: one frame adds 4. The settle count, in contrast,
    // went down by one for the whole frame.
    EXPECT_EQ(state.FftBlockCounter.load(), 4);
    EXPECT_FALSE(Event(leAcknowledge));
    EXPECT_FALSE(Event(leFirstDataAfterStart));

    Feed(Reply(0xB0, 13, {0, 1, 0, 2, 0, 3, 0, 4, 0}));
    ASSERT_EQ(state.DynamicSamples.Count(), 4u);
    EXPECT_EQ(state.DynamicSamples.At(0), 1);
    EXPECT_EQ(state.RawSample.FrameCommand, 13);
    EXPECT_EQ(state.DynamicBlockCounter.load(), 4);
}

// A head streaming sample frames beside its measurement frames: a sample
// frame not announced after a measurement frame that was leaves the
// signal thread's slot holding the measurement (RawSample still shows the
// last frame). Taken with the sample frame's command, the measurement's
// serial would hand the point detection the previous reading once more.
TEST_F(FrameParserTest, AnUnannouncedSampleFrameLeavesTheAnnouncedMeasurementInTheSlot) {
    uint64_t taken = 0;
    TMeasurementSample raw;
    // Brings the mark up to date first, so that what is taken later can only come from the frames
    // fed below.
    state.TakeRawSample(taken, raw);
    Feed(Reply(0xB0, 5, {0x00, 0x01, 0x00, 0x00, 0, 0, 0, 0, 0, 0x01, 0x09, 200}));
    Feed(Reply(0xB0, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8, 0x01, 0x09, 180}));
    EXPECT_EQ(state.RawSample.FrameCommand, 9);
    ASSERT_TRUE(state.TakeRawSample(taken, raw));
    // The slot still holds the frame with command 5 and its value 0x00010000 = 65536, although
    // RawSample has moved on to command 9.
    EXPECT_EQ(raw.FrameCommand, 5);
    EXPECT_EQ(raw.Value, 65536);
    EXPECT_EQ(raw.SignalLevel, 200);
    EXPECT_FALSE(state.TakeRawSample(taken, raw));
}

// For the FFT frames the cadence follows from the sample counter and its limit of 255. Sixty-four
// frames of 4 samples make 256, and the 65th carries the event; seven blocks of 40 make 280, and
// the eighth carries it. The dynamic frames of blocks and second-line heads come at shorter
// intervals.
TEST_F(FrameParserTest, SampleEventsComeAtTheirCadence) {
    struct Case {
        const char* what;
        bool znr;
        Bytes frame;
        int every;
    } cases[] = {
        {"first-line FFT", false, Reply(0xB0, 9), 65},
        {"first-line dynamic", false, Reply(0xB0, 13), 65},
        {"second-line FFT", true, ShortBlock(1, 9, 0, {}), 65},
        {"second-line dynamic", true, ShortBlock(1, 13, 0, {}), 4},
        {"FFT block", false, Block(1, 12, 0, {}), 8},
        {"dynamic block", false, Block(1, 23, 0, {}), 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        state.ZnrHead = c.znr;
        // Both buffers are reset so that each case counts its frames from the beginning, whatever
        // the case before left over.
        state.ResetFftSampleBuffer();
        state.ResetDynamicSampleBuffer();
        ResetEvents();
        uint64_t taken = 0;
        TMeasurementSample raw;
        state.TakeRawSample(taken, raw);
        // Three full periods are run, to show that the count restarts after each event and does
        // not drift by a frame.
        for (int k = 1; k <= 3 * c.every; ++k) {
            Feed(c.frame);
            ASSERT_EQ(Event(leMeasurementData), k % c.every == 0) << "frame " << k;
            // The signal thread's slot offers data exactly with the event.
            ASSERT_EQ(state.TakeRawSample(taken, raw), k % c.every == 0) << "frame " << k;
            // The event stays set once it was set; without the reset every later frame of the
            // period would look like the one that carried it.
            state.LinkEvents[leMeasurementData].ResetEvent();
        }
    }
}

TEST_F(FrameParserTest, BlockFramesCarryFortySignExtended22BitSamples) {
    std::array<int32_t, 40> s{};
    // The two ends of the 22-bit range, -2^21 and 2^21 - 1, values around zero, and alternating
    // bit patterns. Forty samples packed at 22 bits do not start on byte boundaries, so a wrong
    // shift shows in some of them even when others come out right.
    const int32_t special[] = {-2097152, 2097151, -1, 0, 1, -2, 0x155555, -0x155555};
    std::mt19937 rng(3);
    for (size_t i = 0; i < 40; ++i) {
        s[i] = i < 8 ? special[i] : static_cast<int32_t>(rng() % 4194304) - 2097152;
    }
    state.ZeroSettleCount = 9;
    Feed(Block(150, 12, 0x1234, s));
    ASSERT_EQ(state.FftSamples.Count(), 40u);
    for (size_t i = 0; i < 40; ++i) EXPECT_EQ(state.FftSamples.At(i), s[i]) << i;
    EXPECT_EQ(state.RawSample.FrameCommand, 12);
    EXPECT_EQ(state.RawSample.SignalLevel, 150);
    EXPECT_EQ(state.StatusWord.load(), 0x1234);
    // One block takes the settle count from 9 to 0, where a 16-byte frame takes off only one. It
    // must stop at 0 and not go negative.
    EXPECT_EQ(state.ZeroSettleCount.load(), 0);
    EXPECT_EQ(state.FftBlockCounter.load(), 40);

    // The same payload under the other command goes to the dynamic buffer, while the bits are
    // unpacked the same way.
    Feed(Block(150, 23, 0x1234, s));
    ASSERT_EQ(state.DynamicSamples.Count(), 40u);
    EXPECT_EQ(state.DynamicSamples.At(0), -2097152);
    EXPECT_EQ(state.DynamicSamples.At(1), 2097151);
    EXPECT_FALSE(Event(leAcknowledge));
}

TEST_F(FrameParserTest, SecondLineShortBlocksCarryFourSigned32BitSamples) {
    // Frames of this length are accepted from a second-line head only, so the flag has to be set
    // before the first one is fed.
    state.ZnrHead = true;
    state.ZeroSettleCount = 9;
    // The extremes of 32 bits go through unchanged, and the one short frame clears the settle
    // count as a long block does.
    Feed(ShortBlock(99, 9, 0x1001, {INT32_MIN, -1, INT32_MAX, 12345}));
    ASSERT_EQ(state.FftSamples.Count(), 4u);
    EXPECT_EQ(state.FftSamples.At(0), INT32_MIN);
    EXPECT_EQ(state.FftSamples.At(1), -1);
    EXPECT_EQ(state.FftSamples.At(2), INT32_MAX);
    EXPECT_EQ(state.FftSamples.At(3), 12345);
    EXPECT_EQ(state.RawSample.SignalLevel, 99);
    EXPECT_EQ(state.StatusWord.load(), 0x1001);
    EXPECT_EQ(state.ZeroSettleCount.load(), 0);
    Feed(ShortBlock(99, 13, 0x1001, {7, 8, 9, 10}));
    ASSERT_EQ(state.DynamicSamples.Count(), 4u);
    EXPECT_EQ(state.DynamicSamples.At(3), 10);
}

// A frame whose start byte, length and command disagree (or that belongs to
// the other head line) is dropped whole: nothing stored, no event, no ack.
TEST_F(FrameParserTest, FramesInTheWrongLayoutStoreNothingAndAcknowledgeNothing) {
    struct Case {
        const char* what;
        bool znr;
        Bytes frame;
    } cases[] = {
        {"16-byte 9 from a second-line head", true, Reply(0xB0, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
        {"16-byte 13 from a second-line head", true, Reply(0xB0, 13, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
        {"22-byte frame from a first-line head", false, ShortBlock(5, 9, 0x1111, {1, 2, 3, 4})},
        {"22-byte dynamic frame from a first-line head", false, ShortBlock(5, 13, 0x1111, {1, 2, 3, 4})},
        {"16-byte 12", false, Reply(0xB0, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
        {"16-byte 23", true, Reply(0xB0, 23, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        state.ZnrHead = c.znr;
        // Values that none of the frames carries, so any write to the status word or the settle
        // count shows up.
        state.StatusWord = 0x4242;
        state.ZeroSettleCount = 7;
        const uint64_t before = parser->MismatchedFrameCount();
        Feed(c.frame);
        EXPECT_EQ(parser->MismatchedFrameCount(), before + 1);
        EXPECT_EQ(state.FftSamples.Count(), 0u);
        EXPECT_EQ(state.DynamicSamples.Count(), 0u);
        EXPECT_EQ(state.FftBlockCounter.load(), 0);
        EXPECT_EQ(state.DynamicBlockCounter.load(), 0);
        EXPECT_EQ(state.StatusWord.load(), 0x4242);
        EXPECT_EQ(state.ZeroSettleCount.load(), 7);
        // One fixture serves all cases and no valid frame is ever fed, so the command is still the
        // initial 0 at the end.
        EXPECT_EQ(state.RawSample.FrameCommand, 0);
        for (int e = 0; e < kLinkEventCount; ++e) EXPECT_FALSE(state.LinkEvents[e].IsSet()) << e;
    }
    // Parsers called directly with a block frame of a foreign command.
    Bytes block = Block(1, 5, 0, {});
    // Called past the splitter, which would already have turned a block with command 5 away. The
    // parser has to make the same check itself.
    parser->ParseMainFrame(block.data(), block.size());
    EXPECT_EQ(state.RawSample.FrameCommand, 0);
}

TEST_F(FrameParserTest, AFullSampleBufferStoresNoMoreButCountersAndEventsGoOn) {
    // Fill the FFT buffer to two below its limit.
    std::vector<int32_t> fill(kFftSampleLimit - 2, 5);
    ASSERT_EQ(state.FftSamples.Append(fill.data(), fill.size()), fill.size());
    std::array<int32_t, 40> s{};
    s.fill(-7);
    Feed(Block(1, 12, 0, s));
    // Room for limit + 1: three of the forty fit, none past the end.
    EXPECT_EQ(state.FftSamples.Count(), kFftSampleLimit + 1);
    // The last place holds a sample of the new block: the part that fits is stored, and the block
    // is not refused as a whole.
    EXPECT_EQ(state.FftSamples.At(kFftSampleLimit), -7);
    // The counter goes on although nothing more is stored. If it stopped, the event that wakes the
    // consumer would never come and the buffer could never be emptied.
    for (int k = 0; k < 8; ++k) Feed(Block(1, 12, 0, s));
    EXPECT_EQ(state.FftSamples.Count(), kFftSampleLimit + 1);
    EXPECT_TRUE(Event(leMeasurementData));  // the eighth block frame passed 255
    // The consumer frees room; sampling goes on.
    state.FftSamples.Consume(100);
    Feed(Block(1, 12, 0, s));
    EXPECT_EQ(state.FftSamples.Count(), kFftSampleLimit + 1 - 100 + 40);
}

// ---- group 0xAD ----------------------------------------------------------------------

TEST_F(FrameParserTest, ServiceRepliesAcknowledgeFirstThenStoreAndHandOver) {
    struct Case {
        Bytes frame;
        std::string call;
    } cases[] = {
        {Reply(0xAD, 1, {0, 1, 0, 2, 0, 3, 0xFF, 0xFE, 0x11, 0x22, 0x33, 0x44}), "convreadout:1,65534,17,68"},
        {Reply(0xAD, 4, {0, 10, 0, 20, 0, 30, 0, 40}), "registers:10,20,30,40"},
        {Reply(0xAD, 8, {0x01, 0x00, 0xEE, 0xEE, 0x00, 0x02, 0x00, 0x03, 4, 5, 6, 7}), "convsettings:256,2,4,5,3,6,7"},
        {Reply(0xAD, 18, {0, 0, 10, 200}), "indicator:10,200"},
        {Reply(0xAD, 18, {0, 0, 77, 77}), "indicator:0,255"},
        {Reply(0xAD, 44, {0x00, 0x0F, 0x42, 0x3F}), "convserial:999999"},
        {Reply(0xAD, 46, {0xDE, 0xAD}), "convver:57005"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.call);
        calls.clear();
        ResetEvents();
        state.ReplyHandedOver = false;
        Feed(c.frame);
        EXPECT_EQ(calls, (std::vector<std::string>{c.call}));
        EXPECT_TRUE(Event(leAcknowledge));
        EXPECT_EQ(state.LastAckCommand.load(), c.frame[2]);
        EXPECT_TRUE(state.ReplyHandedOver.load());
    }
    // Other commands are acknowledged and carry nothing.
    calls.clear();
    state.ReplyHandedOver = false;
    Feed(Reply(0xAD, 2, {1, 2, 3}));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(state.LastAckCommand.load(), 2);
    EXPECT_FALSE(state.ReplyHandedOver.load());
}

TEST_F(FrameParserTest, WavelengthOffsetsAndBeamScale) {
    // The first four bytes are the wavelength in millionths: 0x25BAAE58 = 632991320 gives
    // 632.99132. The two words behind it are signed offsets, FF 9C being -100.
    Feed(Reply(0xAD, 15, {0x25, 0xBA, 0xAE, 0x58, 0xFF, 0x9C, 0x00, 0x64}));
    EXPECT_DOUBLE_EQ(state.VacuumWavelength, 0x25BAAE58 / 1e6);
    EXPECT_EQ(state.BeamOffsetX, -100);
    EXPECT_EQ(state.BeamOffsetY, 100);
    // One word in tenths sets both scales: 0x00B4 = 180 gives 18.0. The offsets stored by the
    // frame before are shown again unchanged.
    Feed(Reply(0xAD, 21, {0x00, 0xB4}));
    EXPECT_DOUBLE_EQ(state.BeamScaleX, 18.0);
    EXPECT_DOUBLE_EQ(state.BeamScaleY, 18.0);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"wavelength:632.991320", "beamparams:1.0,1.0,-100,100",
                                        "beamparams:18.0,18.0,-100,100"}));
}

TEST_F(FrameParserTest, XyzCalibrationAndTiltWithLimitsAndZeroHalfSpan) {
    // Channel 0: 1000..3000 (mean 2000, half span 1000); channel 1 zero span;
    // channel 2: 0..2000.
    Feed(Reply(0xAD, 17, {0x03, 0xE8, 0x0B, 0xB8, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0xD0}));
    EXPECT_EQ(state.HeadChannelMean, (std::array<double, 3>{2000, 256, 1000}));
    EXPECT_EQ(state.HeadChannelHalfSpan, (std::array<double, 3>{1000, 0, 1000}));
    EXPECT_EQ(calls.back(), "xyzlimits:1000,2000");

    const double kDeg = 180.0 / M_PI;
    ResetEvents();
    // v0 = 0.5 -> tilt = -30 degrees; v2 beyond the span -> limited to 0.9999.
    Feed(Reply(0xD5, 2, {0x09, 0xC4, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_NEAR(state.HeadTilt[1], -30.0, 1e-9);
    EXPECT_NEAR(state.HeadTilt[0], std::asin(0.9999) * kDeg, 1e-9);
    EXPECT_FALSE(Event(leAcknowledge));
    // Zero half spans give 0.
    Feed(Reply(0xAD, 17, {0x03, 0xE8, 0x03, 0xE8}));
    Feed(Reply(0xD5, 2, {0x09, 0xC4, 0, 0, 0xFF, 0xFF}));
    EXPECT_EQ(state.HeadTilt[1], 0.0);
    EXPECT_EQ(state.HeadTilt[0], 0.0);

    // Shown on the service page and, with its box, on the readout page.
    calls.clear();
    // Removes the view's callback, so that the list holds the readings only. The parser must cope
    // with a display function that is not set.
    display.ShowFrameViewLine = nullptr;
    acq.ProgramMode = pgService;
    Feed(Reply(0xD5, 2, {0, 5, 0, 6, 0, 7}));
    acq.ProgramMode = pgReadout;
    Feed(Reply(0xD5, 2, {0, 5, 0, 6, 0, 7}));
    acq.ReadoutXyzChecked = true;
    Feed(Reply(0xD5, 2, {0, 5, 0, 6, 0, 7}));
    // Three frames give two calls: the raw values on the service page, nothing on the readout page
    // without its box, and the tilt once the box is checked.
    EXPECT_EQ(calls, (std::vector<std::string>{"xyz:5,7", "headtilt"}));
}

// ---- group 0xD5 ----------------------------------------------------------------------

TEST_F(FrameParserTest, BeamPositionChannelsTakeOffsetsAndSigns) {
    acq.ProgramMode = pgService;
    display.ShowFrameViewLine = nullptr;
    // One row means no averaging, so the averaged values equal those of the single frame.
    SetXyAveraging(1);
    // a = 0xFFFF - 0 -> -1; b = 0x8000 - 0 -> -32768; c = 0x7FFF; d = 0x0001.
    Feed(Reply(0xD5, 1, {0xFF, 0xFF, 0x80, 0x00, 0x7F, 0xFF, 0x00, 0x01, 33, 44}));
    EXPECT_EQ(calls, (std::vector<std::string>{"beam:-1,-32768,32767,1,33,44,-1,1"}));
    EXPECT_EQ(state.BeamReadingX, 32767);
    EXPECT_EQ(state.BeamReadingY, 1);
    EXPECT_FALSE(Event(leAcknowledge));
    // Offsets are taken off before the sign.
    state.BeamOffsetX = 100;
    state.BeamOffsetY = -100;
    calls.clear();
    // The second channel is 0x7FFF + 100 = 32867, which as a signed 16-bit number is 32867 - 65536
    // = -32669. Only the first two channels take the offsets; the third and fourth stay 0.
    Feed(Reply(0xD5, 1, {0x00, 0x00, 0x7F, 0xFF}));
    EXPECT_EQ(calls, (std::vector<std::string>{"beam:-100,-32669,0,0,0,0,-100,0"}));
}

TEST_F(FrameParserTest, BeamAveragingRingWrapsWithinItsSizeAndClampsIt) {
    // Sends one value in the third channel and zeros in the others, so BeamReadingX shows the
    // average of that channel's ring alone.
    auto feed = [&](uint16_t c) {
        Feed(Reply(0xD5, 1, {0, 0, 0, 0, static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)}));
    };
    SetXyAveraging(4);
    feed(4);
    EXPECT_EQ(state.BeamReadingX, 1);  // (4 + 0 + 0 + 0) / 4
    feed(8);
    feed(12);
    feed(16);
    EXPECT_EQ(state.BeamReadingX, 10);
    // The ring is full, so 40 takes the oldest row: (40 + 8 + 12 + 16) / 4 = 19.
    feed(40);  // replaces the 4
    EXPECT_EQ(state.BeamReadingX, 19);
    // Shrinking below the write position restarts at row 0 (>=, not =).
    SetXyAveraging(1);
    feed(100);
    EXPECT_EQ(state.BeamReadingX, 100);
    feed(101);
    EXPECT_EQ(state.BeamReadingX, 101);
    // Sizes outside 1..256 are clamped: 0 acts as 1, 10000 as 256.
    SetXyAveraging(0);
    feed(7);
    EXPECT_EQ(state.BeamReadingX, 7);
    SetXyAveraging(10000);
    // 300 frames are more than the 256 rows, so every row holds 256 and the mean is exactly 256,
    // whatever the rows held before.
    for (int k = 0; k < 300; ++k) feed(256);
    EXPECT_EQ(state.BeamReadingX, 256);
    // Halves round to even, as the head rounds them: 2 rows, 1 + 0.
    SetXyAveraging(2);
    feed(1);
    feed(0);
    EXPECT_EQ(state.BeamReadingX, 0);
    feed(3);
    EXPECT_EQ(state.BeamReadingX, 2);  // (0 + 3) / 2 = 1.5
}

TEST_F(FrameParserTest, AlignmentChartOnlyOnTheReadoutPageWithItsBox) {
    acq.ProgramMode = pgReadout;
    Feed(Reply(0xD5, 1));
    EXPECT_TRUE(calls.empty());
    acq.ReadoutXyChecked = true;
    // The same frame is fed before and after the box is checked; the averaging goes on in both
    // cases, the chart is drawn only in the second.
    Feed(Reply(0xD5, 1));
    EXPECT_EQ(calls, (std::vector<std::string>{"alignment"}));
}

TEST_F(FrameParserTest, ProcessorVersionSetsTheHeadOptions) {
    struct Case {
        uint16_t v;
        bool beam, xyz;
    } cases[] = {{0, true, true},     {999, true, true},   {1000, false, false}, {1999, false, false},
                 {2000, true, false}, {2999, true, false}, {3000, true, true},   {57005, true, true}};
    for (auto c : cases) {
        state.ReplyHandedOver = false;
        Feed(Reply(0xD5, 3, {static_cast<uint8_t>(c.v >> 8), static_cast<uint8_t>(c.v)}));
        EXPECT_EQ(state.BeamPositionAvailable.load(), c.beam) << c.v;
        EXPECT_EQ(state.XyzHeadAvailable.load(), c.xyz) << c.v;
        EXPECT_TRUE(state.ReplyHandedOver.load());
        EXPECT_EQ(state.LastAckCommand.load(), 3);
        EXPECT_EQ(calls.back(), "dspver:" + std::to_string(c.v));
    }
}

TEST_F(FrameParserTest, TableRepliesAcknowledgeAndShowOnTheServicePage) {
    display.ShowFrameViewLine = nullptr;
    // ReplyAt takes positions within the whole frame, so 4 is the second data byte, behind start
    // byte, group, command and one data byte.
    Feed(ReplyAt(0xD5, 8, {{4, 17}}));
    Feed(Reply(0xD5, 9, {0xFF, 0xFF, 0, 2, 0, 3, 0, 4, 0, 5, 0x80, 0x00}));
    // Off the service page nothing is shown, but the frames are acknowledged all the same; the
    // request that asked for them must not hang because the user changed the page.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(state.LastAckCommand.load(), 9);
    acq.ProgramMode = pgService;
    Feed(ReplyAt(0xD5, 8, {{4, 17}}));
    Feed(Reply(0xD5, 9, {0xFF, 0xFF, 0, 2, 0, 3, 0, 4, 0, 5, 0x80, 0x00}));
    // Byte 3 is the state, bytes 5 and 6 the word 0x0102 = 258, and byte 7 the position, which is
    // stored in the link state and not passed to the display call.
    Feed(ReplyAt(0xD5, 48, {{3, 18}, {5, 0x01}, {6, 0x02}, {7, 42}}));
    Feed(Reply(0xD5, 44));
    EXPECT_EQ(calls, (std::vector<std::string>{"point:17", "readtable:-1,-32768", "rotarystate:18,258"}));
    EXPECT_EQ(state.RotaryPosition.load(), 42);
    EXPECT_EQ(state.LastAckCommand.load(), 44);
}

// ---- splitter ---------------------------------------------------------------------------

TEST_F(FrameParserTest, BadCrcDropsTheFrameCountsItAndTheNextStartByteBeginsAFrame) {
    Bytes bad = Reply(0xB0, 56, {0, 0, 0, 9});
    // Changing the CRC byte leaves the data readable, so a parser that did not check the CRC would
    // report serial number 9.
    bad[15] ^= 0x5A;
    Bytes stream = bad;
    test::Append(stream, Reply(0xB0, 56, {0, 0, 0, 7}));
    Feed(stream);
    EXPECT_EQ(state.CrcErrorCount.load(), 1);
    EXPECT_EQ(state.SerialNumber.load(), 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"crc:1", "serial:7"}));
    EXPECT_EQ(state.LastAckCommand.load(), 56);

    // The count restarts at 0 above one million.
    state.CrcErrorCount = kMaxCrcErrorCount;
    Feed(bad);
    EXPECT_EQ(state.CrcErrorCount.load(), 0);
}

TEST_F(FrameParserTest, BytesBeforeTheFirstStartByteAreIgnored) {
    // Contains 0xAD, which is a group code, and the line end bytes, but none of the three start
    // bytes. They are skipped without being counted as errors.
    Bytes stream = {0x00, 0x13, 0xFF, 0xA9, 0xAD, 0x0D, 0x0A};
    test::Append(stream, Reply(0xB0, 83, {0x01, 0x02}));
    Feed(stream);
    EXPECT_EQ(calls, (std::vector<std::string>{"sysver:258"}));
    EXPECT_EQ(state.CrcErrorCount.load(), 0);
}

TEST_F(FrameParserTest, OnlyTheFirst64999BytesOfABatchAreSplit) {
    // Leaves room for exactly eight of the first frame's 16 bytes before the limit. The rest of
    // the batch is not looked at, and the frame stays half-received, as the split state of 8
    // shows.
    Bytes stream(64999 - 8, 0x00);
    test::Append(stream, Reply(0xB0, 83, {0x01, 0x02}));  // crosses the limit
    test::Append(stream, Reply(0xB0, 83, {0x03, 0x04}));  // wholly beyond it
    Feed(stream);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(parser->SplitState(), 8);  // eight bytes of the first frame are in
}

// The frames of a realistic stream in the order the parser recognised them,
// as the monitor (all filters on) writes them.
class SplitterMixTest : public FrameParserTest {
protected:
    struct Mix {
        Bytes stream;
        std::vector<std::string> expected;  // one entry per valid frame, in order
        int crcErrors = 0;
    };

    static std::string Hex(const Bytes& f) {
        std::string s;
        AppendFrameHex(s, f.data(), f.size());
        return s;
    }

    // Every valid frame is logged: replies with the tick, blocks without.
    void AddValid(Mix& m, const Bytes& f) {
        // The stream and the expectation grow together. A frame of 16 bytes is a reply and is
        // logged with the tick count in front; the longer ones are blocks and are logged without
        // it.
        test::Append(m.stream, f);
        m.expected.push_back(f.size() == 16 ? "123456 " + Hex(f) : Hex(f));
    }

    // The payloads are full of start bytes, AA, AB and AC, so the splitter cannot rely on these
    // values marking a frame. A seed fixes the stream; crcEvery and garbage of 0 leave out the
    // damaged frames and the noise.
    Mix MakeMix(int frames, int crcEvery, int garbage, uint32_t seed) {
        std::mt19937 rng(seed);
        Mix m;
        for (int k = 0; k < frames; ++k) {
            const int kind = static_cast<int>(rng() % 6);
            Bytes f;
            switch (kind) {
                case 0:
                    f = Reply(0xB0, 5, {static_cast<uint8_t>(rng()), 0xAA, 0xAB, 0xAC, 0, 0, 0, 0, 0, 1, 9, 200});
                    break;
                case 1: f = Reply(0xB0, 8, {0xAA, 0xAA, 0xAA}); break;
                case 2: f = Reply(0xAD, 1, {static_cast<uint8_t>(rng()), 0xAC}); break;
                case 3: f = Reply(0xD5, 1, {0xF5, 0xDC, 0x0F, 0xE8, static_cast<uint8_t>(rng())}); break;
                case 4: {
                    std::array<int32_t, 40> s{};
                    for (auto& x : s) x = static_cast<int32_t>(rng() % 4194304) - 2097152;
                    f = Block(static_cast<uint8_t>(rng()), rng() % 2 ? 12 : 23, 0x0109, s);
                    break;
                }
                default:
                    f = ShortBlock(3, rng() % 2 ? 9 : 13, 0x1001, {static_cast<int32_t>(rng()), 0xAAAA, -1, 0});
                    break;
            }
            // With crcEvery = 3 a damaged reply goes in before frames 2, 5, 8 and so on; with 1 it
            // goes before each frame.
            if (crcEvery > 0 && k % crcEvery == crcEvery - 1) {
                // A damaged reply: its bytes are lost, the next frame is not.
                Bytes bad = Reply(0xB0, 5, {static_cast<uint8_t>(rng()), 0xAA, 0xAB, 0xAC});
                // The byte is changed with a value from 1 to 255, never 0, so it always differs.
                // Positions 3 to 14 keep the damage inside the data and leave start byte, group,
                // command and CRC as they were.
                bad[3 + rng() % 12] ^= static_cast<uint8_t>(1 + rng() % 255);
                test::Append(m.stream, bad);
                ++m.crcErrors;
            }
            AddValid(m, f);
            for (int g = 0; g < garbage; ++g) {
                // Noise with false start bytes, but no false block start
                // followed by a block command (a block has no CRC).
                uint8_t b = static_cast<uint8_t>(rng());
                if (b == 0xAB || b == 0xAC) b = 0xAA;
                m.stream.push_back(b);
            }
        }
        return m;
    }

    // Takes the CRC error lines out of the log, since MonitorAll has them written too. What
    // remains are the recognised frames in order.
    std::vector<std::string> Received() const {
        std::vector<std::string> out;
        for (const auto& l : log) {
            if (l.find("[ER]") == std::string::npos) out.push_back(l);
        }
        return out;
    }

    // Without garbage the frames are exactly the valid ones and every damaged
    // frame is one CRC error. Garbage may hold a false frame whose CRC
    // happens to pass (1 in 256); it must not cost a valid frame.
    void Check(const Mix& m, int garbage, uint32_t seed) {
        const auto got = Received();
        if (garbage == 0) {
            ASSERT_EQ(got, m.expected) << "seed " << seed;
            ASSERT_EQ(state.CrcErrorCount.load(), m.crcErrors) << "seed " << seed;
            return;
        }
        size_t k = 0;
        for (const auto& line : got) {
            if (k < m.expected.size() && line == m.expected[k]) ++k;
        }
        ASSERT_EQ(k, m.expected.size()) << "seed " << seed << ": valid frame " << k << " lost";
        // What was not matched are false frames, and more than two in one stream would mean that
        // the CRC check lets too much through.
        ASSERT_LE(got.size() - k, 2u) << "seed " << seed;
    }

    // Must run before each new pass over a stream: it clears what the last one recorded, and the
    // new parser has no bytes left over from it.
    void Restart() {
        log.clear();
        calls.clear();
        state.CrcErrorCount = 0;
        NewParser();
    }
};

TEST_F(SplitterMixTest, EverySplitOffsetOfAFrameMixGivesTheSameFrames) {
    MonitorAll();
    state.ZnrHead = true;  // 22-byte frames are valid
    const Mix m = MakeMix(24, 0, 0, 11);
    ASSERT_GT(m.stream.size(), 600u);
    // The cuts at 0 and at the full length make one of the two batches empty, which must change
    // nothing.
    for (size_t cut = 0; cut <= m.stream.size(); ++cut) {
        Restart();
        parser->AnalizujStrumien(m.stream.data(), static_cast<int>(cut));
        parser->AnalizujStrumien(m.stream.data() + cut, static_cast<int>(m.stream.size() - cut));
        ASSERT_EQ(Received(), m.expected) << "cut at " << cut;
        ASSERT_EQ(state.CrcErrorCount.load(), 0);
    }
}

TEST_F(SplitterMixTest, CrcErrorsAndGarbageLoseNoValidFrame) {
    MonitorAll();
    state.ZnrHead = true;
    // The second case puts a damaged reply before every valid frame, and the last has 40 bytes of
    // noise after each frame, so the false starts overlap frames in many ways.
    struct Case {
        int crcEvery, garbage;
    } cases[] = {{3, 0}, {1, 0}, {0, 5}, {4, 7}, {2, 40}};
    for (auto c : cases) {
        SCOPED_TRACE("crc every " + std::to_string(c.crcEvery) + ", garbage " + std::to_string(c.garbage));
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            const Mix m = MakeMix(60, c.crcEvery, c.garbage, seed);
            // One batch, then random batch sizes.
            Restart();
            Feed(m.stream);
            Check(m, c.garbage, seed);
            Restart();
            std::mt19937 rng(seed);
            for (size_t pos = 0; pos < m.stream.size();) {
                // Batches of 1 to 40 bytes, the last one cut to what is left. Most frames are thus
                // spread over more than one batch, and the result must equal that of the single
                // batch.
                const size_t n = std::min<size_t>(1 + rng() % 40, m.stream.size() - pos);
                parser->AnalizujStrumien(m.stream.data() + pos, static_cast<int>(n));
                pos += n;
            }
            Check(m, c.garbage, seed);
        }
    }
}

TEST_F(FrameParserTest, AFalseBlockStartCostsNoFollowingFrame) {
    // A block's command is its third byte. In AB 01 05 that is 5, no block command. AC 00 is
    // followed by the reply's start byte, so AA is taken for the command and found wrong; it must
    // then be examined again as a start byte.
    Bytes stream = {0xAB, 0x01, 0x05, 0xAC, 0x00};  // block starts with foreign commands
    test::Append(stream, Reply(0xB0, 83, {0, 1}));
    Feed(stream);
    EXPECT_EQ(calls, (std::vector<std::string>{"sysver:1"}));
    EXPECT_EQ(parser->FalseStartCount(), 2u);
}

// Only the bytes of a frame already counted as a CRC error hide the failures
// of frames starting in them. A false start in those bytes that reaches on into
// the stream, or a false block start in the stream, must not hide the next
// damaged frame.
TEST_F(FrameParserTest, EveryDamagedFrameAfterAFalseStartIsOneCrcError) {
    // A damaged reply as the head's line damages it: a data byte changed.
    auto damage = [](Bytes f) {
        // The last data byte is changed and the CRC byte kept, because two of the cases depend on
        // what the CRC byte is.
        f[14] ^= 0x5A;
        return f;
    };
    // A reply whose CRC byte is the block start byte.
    Bytes crcAb;
    // Tries values for one data byte until the CRC comes out as the block start byte, so the test
    // needs no frame worked out by hand.
    for (int v = 0; v < 256 && crcAb.empty(); ++v) {
        Bytes f = Reply(0xB0, 50, {static_cast<uint8_t>(v)});
        if (f[15] == kBlockStart) crcAb = f;
    }
    ASSERT_FALSE(crcAb.empty());
    const Bytes startInData = ReplyAt(0xB0, 50, {{10, 0xAA}});  // a false start reaching 6 bytes past the frame
    // The subtraction wraps in eight bits, so a result above 2 means the CRC byte is none of AA,
    // AB and AC. If it were one, the frame would bring a second false start and the case would
    // test something else.
    ASSERT_EQ(static_cast<uint8_t>(damage(startInData)[15] - kReplyStart) > 2, true);
    const Bytes other = Reply(0xB0, 51, {3});
    const Bytes good = Reply(0xB0, 83, {1, 2});

    struct Case {
        const char* name;
        Bytes stream;
        // Counts the damaged frames in the stream, not the false starts: bytes that merely look
        // like a start must not add an error of their own.
        int crcErrors;
    };
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) test::Append(out, p);
        return out;
    };
    const Case cases[] = {
        // The false start at byte 10 of the first frame takes in the start of
        // the second one (a repeated acknowledgement, say).
        {"start byte in the data, the same frame again", join({damage(startInData), {0x00}, damage(startInData)}), 2},
        {"start byte in the data, another damaged frame", join({damage(startInData), {0x00}, damage(other)}), 2},
        {"start byte in the data, garbage, a damaged frame",
         join({damage(startInData), {0x00, 0x11, 0x22, 0x33}, damage(other)}), 2},
        // The CRC byte is a false block start whose command byte is the next
        // frame's start byte.
        {"block start as the CRC byte", join({damage(crcAb), {0x00}, damage(other)}), 2},
        {"false block start in the stream", join({{0xAB, 0x00}, damage(other)}), 1},
        {"false short block start in the stream", join({{0x01, 0xAC}, damage(other)}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The good reply at the end shows that the splitter has found its way back after each
        // case; 01 02 is version 258.
        const Bytes stream = join({c.stream, {0x00}, good});
        // In one batch and byte by byte.
        for (bool single : {false, true}) {
            NewParser();
            state.CrcErrorCount = 0;
            calls.clear();
            if (single) {
                // One byte per batch, so that the memory of which bytes belong to a counted error
                // has to survive from batch to batch.
                for (uint8_t b : stream) Feed({b});
            } else {
                Feed(stream);
            }
            EXPECT_EQ(state.CrcErrorCount.load(), c.crcErrors) << (single ? "byte by byte" : "one batch");
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.back(), "sysver:258");
        }
    }
}

// ---- monitor and service page texts -------------------------------------------------

TEST_F(FrameParserTest, MonitorTracesFollowTheFilters) {
    const Bytes adc = Reply(0xAD, 46, {1});
    const Bytes sys = Reply(0xB0, 83, {1});
    const Bytes data = Reply(0xB0, 5);
    const Bytes dsp = Reply(0xD5, 44);
    // Group 0x11 is none of the known ones. Its frame is logged whenever received frames are, and
    // no group filter hides it.
    const Bytes other = Reply(0x11, 1);
    const Bytes block = Block(1, 12, 0, {});
    auto feedAll = [&] {
        log.clear();
        for (const Bytes* f : {&adc, &sys, &data, &dsp, &other, &block}) Feed(*f);
    };
    auto hex = [](const Bytes& f) {
        std::string s;
        AppendFrameHex(s, f.data(), f.size());
        return s;
    };
    feedAll();
    EXPECT_TRUE(log.empty());  // monitor off

    flags.Monitor = true;  // defaults: received, ADC, DSP, SYS on; data off
    feedAll();
    EXPECT_EQ(log,
              (std::vector<std::string>{"123456 " + hex(adc), "123456 " + hex(sys), "123456 " + hex(dsp),
                                        "123456 " + hex(other)}));
    // Turning two filters off and one on at the same time shows that the measurement frame and the
    // sample block hang on the data filter, not on that of the system group, though the reply's
    // group is 0xB0 as well.
    flags.Sys = false;
    flags.Adc = false;
    flags.Data = true;
    feedAll();
    EXPECT_EQ(
        log,
        (std::vector<std::string>{"123456 " + hex(data), "123456 " + hex(dsp), "123456 " + hex(other), hex(block)}));
    // This switch stands above the group filters: with it off, frames are not logged even if their
    // own filter is on.
    flags.Received = false;
    feedAll();
    EXPECT_TRUE(log.empty());
    // Each byte is written as two digits and a comma, so the first 12 characters are four bytes:
    // start, group, command 83 = 0x53 and the first data byte.
    EXPECT_EQ(hex(sys).substr(0, 12), "AA,B0,53,01,");
}

TEST_F(FrameParserTest, CrcErrorTextGoesToLogTerminalAndDynamicPage) {
    Bytes bad = Reply(0xB0, 5);
    bad[15] = 0x00;
    // The CRC over all 16 bytes is 0 for a good frame. What is left for this one is shown after
    // the bytes, followed by the mark [ER].
    const uint8_t residue = HeadFrameCrc8(bad.data(), 16);
    char tail[8];
    std::snprintf(tail, sizeof tail, "%02X[ER]", residue);
    std::string text;
    AppendFrameHex(text, bad.data(), 16);
    text += tail;

    flags.Monitor = true;
    Feed(bad);
    EXPECT_TRUE(log.empty());  // the CRC filter is off by default
    // The error is counted and the count shown even though nothing is logged; the filter affects
    // the texts only.
    EXPECT_EQ(calls, (std::vector<std::string>{"crc:1"}));

    calls.clear();
    flags.CrcErrors = true;
    flags.TerminalShowData = true;
    flags.TerminalSaveData = true;
    acq.ProgramMode = pgDynamic;
    acq.Run.Set(true);
    Feed(bad);
    EXPECT_EQ(log, (std::vector<std::string>{text}));  // no tick count
    // The dynamic page is told only while it is the current page and a run is on. The text itself
    // goes unchanged to the log, the terminal and the terminal's file, each by its own switch.
    EXPECT_EQ(calls, (std::vector<std::string>{"crc:2", "dyncrc", "terminal:" + text, "terminalfile:" + text}));
}

TEST_F(FrameParserTest, ServicePageShowsFramesInTheViewAndDataFramesInTheTerminal) {
    acq.ProgramMode = pgService;
    flags.ChartSaveData = true;
    auto hex = [](const Bytes& f) {
        std::string s;
        AppendFrameHex(s, f.data(), f.size());
        return s;
    };
    const Bytes adc = Reply(0xAD, 77);
    const Bytes data = Reply(0xB0, 7);
    // A table block takes the same way as measurement data: to the terminal and its file, not to
    // the frame view.
    const Bytes table = Reply(0xB0, 97, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8});
    const Bytes sys = Reply(0xB0, 60);
    Feed(adc);
    Feed(data);  // terminal switches off: not shown
    flags.TerminalShowData = true;
    Feed(data);
    flags.TerminalSaveData = true;
    Feed(table);
    Feed(sys);
    // The chart's file gets only the frame of group 0xAD, although the system reply is shown in
    // the view as well.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"view:" + hex(adc), "chartfile:" + hex(adc), "terminal:" + hex(data),
                                        "terminal:" + hex(table), "terminalfile:" + hex(table), "view:" + hex(sys)}));
    // Elsewhere nothing is shown.
    calls.clear();
    acq.ProgramMode = pgPositioning;
    Feed(adc);
    Feed(data);
    EXPECT_TRUE(calls.empty());
}

// ---- greeting --------------------------------------------------------------------------

Bytes Greeting(uint8_t variant, uint32_t serial) {
    Bytes g = {0xAA, 'Q', 'M', 'X', 13, 10, 'B',  'o',  'o',  't',  13,     10,
               13,   10,  'v', '3', 13, 10, 0x00, 0x09, 0x01, 0x02, variant};
    for (int k = 3; k >= 0; --k) g.push_back(static_cast<uint8_t>(serial >> (8 * k)));
    return g;
}

TEST_F(FrameParserTest, GreetingReadsLinesVariantAndSerialNumber) {
    MonitorAll();
    // The mode is set before feeding. The greeting begins with AA, which would otherwise be taken
    // for the start of a reply.
    state.GreetingMode = true;
    Feed(Greeting(0xC9, 0x00012345));
    // The parser ends the mode itself after the serial number's last byte, so what follows is
    // split into frames again.
    EXPECT_FALSE(state.GreetingMode.load());
    EXPECT_TRUE(Event(leGreeting));
    EXPECT_EQ(state.HeadProgramState.load(), 2);
    EXPECT_EQ(state.SerialNumber.load(), 0x12345);
    EXPECT_TRUE(state.WirelessMeteo.load());
    // Bytes outside printable ASCII show as their hexadecimal value.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"list:<AA>QMX", "list:Boot", "list:", "list:v3", "wirelesspanel",
                                        "list:<00><09><01><02><C9>", "serial:74565", "list:74565"}));
    EXPECT_EQ(log, (std::vector<std::string>{"123456 <00><09><01><02><C9>", "123456 00012345"}));
    EXPECT_EQ(parser->SplitState(), 0);

    // Frames follow in the same batch after the greeting.
    calls.clear();
    // The switch has to happen inside the batch: the reply behind the serial number is in the same
    // call and must not be read as greeting text.
    state.GreetingMode = true;
    Bytes g = Greeting(0xB1, 7);
    test::Append(g, Reply(0xB0, 83, {0, 5}));
    Feed(g);
    EXPECT_EQ(state.HeadProgramState.load(), 1);
    EXPECT_EQ(calls.back(), "sysver:5");
}

TEST_F(FrameParserTest, GreetingVariantsAndUnknownVariantBytes) {
    struct Case {
        uint8_t variant;
        uint8_t programState;
        // B1 means program state 1, the other three state 2, and only C9 and CA announce a
        // wireless station. The flags are cleared before each case, as the parser sets the
        // wireless flag but the test must see where it stays off.
        bool wireless;
    } cases[] = {{0xB1, 1, false}, {0xC8, 2, false}, {0xC9, 2, true}, {0xCA, 2, true}};
    for (auto c : cases) {
        state.WirelessMeteo = false;
        state.GreetingMode = true;
        state.HeadProgramState = 0;
        calls.clear();
        Bytes g = Greeting(0x00, 0);
        g.pop_back();  // serial bytes after the variant
        // Together with pop_back this removes the four serial bytes, so that the last byte left is
        // the variant, which is then replaced by 0x55. Two unknown bytes thus stand before the
        // real variant, and both must be passed over without starting the serial number.
        g.resize(g.size() - 3);
        g.back() = 0x55;  // not a variant byte: waits
        g.push_back(0x56);
        g.push_back(c.variant);
        for (uint8_t b : {0, 0, 0, 42}) g.push_back(b);
        Feed(g);
        EXPECT_EQ(state.HeadProgramState.load(), c.programState) << int(c.variant);
        EXPECT_EQ(state.WirelessMeteo.load(), c.wireless) << int(c.variant);
        EXPECT_EQ(state.SerialNumber.load(), 42);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "wirelesspanel"), c.wireless ? 1 : 0);
    }
}

TEST_F(FrameParserTest, GreetingSurvivesEverySplitIncludingCrLfAcrossBatches) {
    const Bytes g = Greeting(0xC8, 0xDEADC0DE);
    // Tries every cut, including those between CR and LF and inside the serial number. Six list
    // lines are expected each time: four text lines, the bytes up to the variant, and the number.
    // A CR forgotten at the end of a batch would lose one.
    for (size_t cut = 0; cut <= g.size(); ++cut) {
        calls.clear();
        ResetEvents();
        NewParser();
        state.GreetingMode = true;
        parser->AnalizujStrumien(g.data(), static_cast<int>(cut));
        parser->AnalizujStrumien(g.data() + cut, static_cast<int>(g.size() - cut));
        ASSERT_TRUE(Event(leGreeting)) << "cut " << cut;
        ASSERT_EQ(state.SerialNumber.load(), static_cast<int32_t>(0xDEADC0DE)) << "cut " << cut;
        ASSERT_EQ(
            std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("list:", 0) == 0; }), 6)
            << "cut " << cut;
    }
}

TEST_F(FrameParserTest, GreetingLinesAreCappedAndLoneCrOrLfIgnored) {
    state.GreetingMode = true;
    Bytes g(1000, 'x');
    // The CR before 'y' and the LF before 'z' do not form a pair and so end no line. Only the
    // final CR LF does, which leaves one line in the list.
    for (int b : {13, int('y'), 10, int('z'), 13, 10}) g.push_back(static_cast<uint8_t>(b));
    Feed(g);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "list:" + std::string(kMaxGreetingLine, 'x'));
    // The cap limits what is stored, not what is read: the x's beyond it and the two letters after
    // them are counted as cut.
    EXPECT_EQ(parser->GreetingBytesCut(), 1000 - kMaxGreetingLine + 2);  // and 'y', 'z'
    EXPECT_EQ(parser->SplitState(), 2);
}

// What the connection list shows of a greeting: printable text, each other
// byte as "<XX>", and the serial number as an unsigned decimal number.
TEST_F(FrameParserTest, GreetingShowsPrintableTextAndTheUnsignedSerial) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::string> list;
        std::string serialTrace;
    } cases[] = {
        {"simulator block, serial 0xDEADC0DE",
         {0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x09, 0xC9, 0xDE, 0xAD, 0xC0, 0xDE},
         {"list:", "list:", "list:", "list:", "list:<0D><0A><00><09><C9>", "list:3735929054"},
         "DEADC0DE"},
        {"text with a tab, DEL and a high byte, serial 0xFFFFFFFF",
         {'H', 'e', 'a', 'd', '\t', '1', 13,  10,  0x7F, '~',  ' ',  13,   10,  0xE9,
          13,  10,  13,  10,  'A',  'b', '<', '>', 0xC8, 0xFF, 0xFF, 0xFF, 0xFF},
         {"list:Head<09>1", "list:<7F>~ ", "list:<E9>", "list:", "list:Ab<><C8>", "list:4294967295"},
         "FFFFFFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        log.clear();
        NewParser();
        MonitorAll();
        state.GreetingMode = true;
        Feed(c.bytes);
        ASSERT_TRUE(Event(leGreeting));
        std::vector<std::string> list;
        for (const std::string& call : calls)
            if (call.rfind("list:", 0) == 0) list.push_back(call);
        EXPECT_EQ(list, c.list);
        ASSERT_FALSE(log.empty());
        // The monitor's last line gives the serial number as eight hexadecimal digits behind the
        // tick count, while the list shows it in decimal.
        EXPECT_EQ(log.back(), "123456 " + c.serialTrace);
    }
}

TEST_F(FrameParserTest, SimulatorGreetingBlockIsRead) {
    // The simulator's block: four empty lines, four bytes, variant 0xC9 and
    // the serial number (here with all four bytes).
    state.GreetingMode = true;
    Feed({0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x09, 0xC9, 0x03, 0x01, 0x63, 0x00});
    EXPECT_TRUE(Event(leGreeting));
    // The bytes 03 01 63 00 are read with the high byte first, and the final 00 is part of the
    // number, not an end mark.
    EXPECT_EQ(state.SerialNumber.load(), 0x03016300);
    EXPECT_TRUE(state.WirelessMeteo.load());
}

TEST_F(FrameParserTest, SwitchingModesDropsAHalfFrame) {
    const Bytes f = Reply(0xB0, 83, {0, 9});
    // Seven bytes are waiting when the mode changes. If they were kept, the first nine bytes of
    // the whole frame fed at the end would complete them to 16 and the version would not be read
    // properly.
    parser->AnalizujStrumien(f.data(), 7);  // half a frame
    state.GreetingMode = true;
    Feed(Greeting(0xC8, 5));
    EXPECT_EQ(state.SerialNumber.load(), 5);
    EXPECT_EQ(state.HeadProgramState.load(), 2);
    Feed(f);
    EXPECT_EQ(calls.back(), "sysver:9");
}

}  // namespace
}  // namespace qmx
