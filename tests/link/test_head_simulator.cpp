#include "link/head_simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "link/frames.h"
#include "link/link_state.h"

using namespace qmx;

namespace {

using Bytes = std::vector<uint8_t>;

// Splits the simulator's output: 0xAA frames of 16 bytes, 0xAB frames of 115;
// anything else is a stray byte and fails the test.
std::vector<Bytes> SplitFrames(const Bytes& in) {
    std::vector<Bytes> out;
    size_t k = 0;
    while (k < in.size()) {
        size_t len = in[k] == 0xAA ? 16 : in[k] == 0xAB ? 115 : 0;
        if (len == 0 || k + len > in.size()) {
            ADD_FAILURE() << "stray byte at " << k;
            break;
        }
        out.emplace_back(in.begin() + ptrdiff_t(k), in.begin() + ptrdiff_t(k + len));
        k += len;
    }
    return out;
}

int32_t Unpack22(const uint8_t* group, int index) {
    uint32_t v = 0;
    for (int b = 0; b < 22; ++b) {
        int pos = index * 22 + b;
        v = (v << 1) | ((group[pos / 8] >> (7 - pos % 8)) & 1);
    }
    return (v & 0x200000) ? int32_t(v | 0xFFC00000u) : int32_t(v);
}

class HeadSimulatorTest : public ::testing::Test {
protected:
    TLinkState state;
    TFakeClock clock;
    // The top of the range every time: noise and random bytes are predictable.
    THeadSimulator sim{state, clock, [](int range) { return range > 0 ? range - 1 : 0; }};

    void Command(uint8_t group, uint8_t command, int p1 = 0, int p2 = 0) {
        TRamkaKomendy f = MakeCommandFrame(group, command, p1, p2);
        ASSERT_EQ(sim.Write(f.Data(), f.Bytes.size()), 8);
    }
    Bytes ReadAll() {
        Bytes out(sim.QueuedBytes());
        out.resize(sim.Read(out.data(), out.size()));
        return out;
    }
    std::vector<Bytes> Frames() { return SplitFrames(ReadAll()); }
};

struct ReplyCase {
    uint8_t group, command;
    uint8_t replyGroup, replyCommand;
    Bytes data;  // bytes 3.. of the reply; the rest must be 0
};

TEST_F(HeadSimulatorTest, ReplyTableAnswersEachCommandWithItsFrame) {
    const ReplyCase cases[] = {
        {0xB0, 50, 0xB0, 50, {}},
        {0xB0, 56, 0xB0, 56, {0xDE, 0xAD, 0xC0, 0xDE, 0, 0, 0xC9}},
        {0xB0, 72, 0xB0, 72, {}},
        {0xB0, 80, 0x0D, 0x0A, {0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x01, 0x09}},
        {0xB0, 83, 0xB0, 83, {0xAA, 0xBB}},
        {0xB0, 100, 0xB0, 100, {0xEF, 0xFF}},
        {0xB0, 110, 0xB0, 110, {0xEF, 0xFF}},
        {0xB0, 255, 0xB0, 255, {0xEF, 0xFF}},
        {0xB0, 71, 0xB0, 0, {}},  // not in the table: command 0
        {0xB0, 200, 0xB0, 0, {}},
        {0xAD, 15, 0xAD, 15, {0x25, 0xBA, 0xAE, 0x58}},
        {0xAD, 17, 0xAD, 17, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0xAA, 0xBB}},
        {0xAD, 18, 0xAD, 18, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0xAA, 0xBB}},
        {0xAD, 21, 0xAD, 21, {0x00, 0xB4, 0xCC, 0xDD, 0xEE, 0xFF, 0xAA, 0xBB}},
        {0xAD, 44, 0xAD, 44, {0xDE, 0xAD, 0xC0, 0xDE}},
        {0xAD, 46, 0xAD, 46, {0xDE, 0xAD}},
        {0xAD, 5, 0xAD, 5, {}},
        {0xD5, 3, 0xD5, 3, {0xDE, 0xAD}},
        {0xD5, 7, 0xD5, 7, {}},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << int(c.group) << " command " << int(c.command));
        Command(c.group, c.command);
        auto frames = Frames();
        ASSERT_EQ(frames.size(), 1u);
        const Bytes& f = frames[0];
        EXPECT_EQ(f[1], c.replyGroup);
        EXPECT_EQ(f[2], c.replyCommand);
        Bytes data(f.begin() + 3, f.begin() + 15);
        Bytes want = c.data;
        want.resize(12, 0);
        EXPECT_EQ(data, want);
        EXPECT_EQ(Crc8(f.data(), 16), 0);
    }
}

TEST_F(HeadSimulatorTest, OtherGroupsAndDamagedFramesGetNoReply) {
    Command(0x12, 56);
    EXPECT_EQ(sim.QueuedBytes(), 0u);
    TRamkaKomendy f = MakeCommandFrame(0xB0, 56, 0, 0);
    f.Bytes[7] ^= 0x01;
    EXPECT_EQ(sim.Write(f.Data(), 8), 8);
    EXPECT_EQ(sim.QueuedBytes(), 0u);
}

TEST_F(HeadSimulatorTest, CommandFramesAreAssembledAcrossWritesAndAfterStrayBytes) {
    TRamkaKomendy f = MakeCommandFrame(0xB0, 56, 0, 0);
    const uint8_t noise[] = {0x00, 0x13, 0x0D};
    sim.Write(noise, sizeof noise);
    for (uint8_t b : f.Bytes) sim.Write(&b, 1);
    auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][2], 56);

    // A false start: the good frame inside the rejected bytes is still found.
    Bytes stream = {0xAA, 0x11};
    stream.insert(stream.end(), f.Bytes.begin(), f.Bytes.end());
    sim.Write(stream.data(), stream.size());
    frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][2], 56);
}

TEST_F(HeadSimulatorTest, CommandsSwitchTheStreams) {
    struct Step {
        uint8_t command;
        uint8_t streams;
    };
    const Step steps[] = {
        {50, ssMeasurement}, {52, ssMeasurement | ssVelocity},
        {51, ssVelocity},    {53, 0},
        {66, ssSample},      {67, 0},
        {70, ssMeteo},       {122, 0},
        {121, ssMeteo},      {72, ssMeteo},  // zeroing keeps the meteo station reporting
        {122, 0},
        {88, ssXY},          {93, ssXY | ssXYZ},
        {89, ssXYZ},         {94, 0},
        {174, ssDynamic},    {175, 0},
        {50, ssMeasurement}, {60, 0},
    };
    for (const Step& s : steps) {
        Command(0xB0, s.command);
        EXPECT_EQ(sim.StreamFlags(), s.streams) << "after command " << int(s.command);
    }
    ReadAll();
}

// Every page entry sends 58 before its set-up, and the positioning entry of
// a further cycle ("&Następny", "&Powtórz", the automatic next cycle) sends
// no 50 after it: the head keeps measuring through its mode commands, or a
// run of several cycles would lose its link after the first.
TEST_F(HeadSimulatorTest, ModeCommandsKeepTheMeasurementStream) {
    for (const uint8_t mode : {57, 58, 59}) {
        Command(0xB0, 50);
        Command(0xB0, 88);
        Command(0xB0, 70);
        Command(0xB0, 52);
        ASSERT_EQ(sim.StreamFlags(), ssMeasurement | ssXY | ssMeteo | ssVelocity);
        Command(0xB0, mode);
        EXPECT_EQ(sim.StreamFlags(), ssMeasurement) << "after command " << int(mode);
        ReadAll();
        sim.RunDataPass();
        const auto frames = Frames();
        ASSERT_EQ(frames.size(), 1u) << "after command " << int(mode);
        EXPECT_EQ(frames[0][2], 5);
    }
    // 60 stops the head: no stream goes on.
    Command(0xB0, 60);
    EXPECT_EQ(sim.StreamFlags(), 0);
    ReadAll();
}

TEST_F(HeadSimulatorTest, TableRequestsAnswerWithNumberedBlocks) {
    Command(0xB0, 97);
    auto frames = Frames();
    ASSERT_EQ(frames.size(), 16u);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i][2], 97);
        EXPECT_EQ(Bytes(frames[i].begin() + 3, frames[i].begin() + 11),
                  (Bytes{0x00, 0x15, 0x00, 0x15, 0x00, 0x15, 0x00, 0x15}));
        EXPECT_EQ(frames[i][14], 8 * i);
    }
    Command(0xB0, 99);
    frames = Frames();
    ASSERT_EQ(frames.size(), 24u);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(Bytes(frames[i].begin() + 3, frames[i].begin() + 11), Bytes(8, 0x20));
        EXPECT_EQ(frames[i][14], 8 * i);
    }
}

TEST_F(HeadSimulatorTest, ZeroingClearsTheCount) {
    sim.SetDistancePosition(12);
    EXPECT_EQ(sim.Distance(), 12000);
    Command(0xB0, 72);
    EXPECT_EQ(sim.Distance(), 0);
    sim.SetDistancePosition(9999);
    EXPECT_EQ(sim.Distance(), 450000);
}

TEST_F(HeadSimulatorTest, GreetingCarriesTheWholeSerialNumber) {
    bool shown = false;
    sim.OnWindowVisible = [&](bool v) { shown = v; };
    ASSERT_TRUE(sim.Start());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(sim.DataThreadRunning());
    Bytes want = {0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x09, 0xC9, 0xDE, 0xAD, 0xC0, 0xDE};
    EXPECT_EQ(ReadAll(), want);
    sim.Stop();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(sim.DataThreadRunning());
}

TEST_F(HeadSimulatorTest, QueueIsBytesReadInOrderAndEmptyReportsZero) {
    EXPECT_EQ(sim.QueuedBytes(), 0u);
    uint8_t buf[64];
    EXPECT_EQ(sim.Read(buf, sizeof buf), 0u);
    Command(0xB0, 56);
    Command(0xB0, 83);
    EXPECT_EQ(sim.QueuedBytes(), 32u);
    // A short read leaves the rest in place.
    ASSERT_EQ(sim.Read(buf, 10), 10u);
    EXPECT_EQ(buf[2], 56);
    EXPECT_EQ(sim.QueuedBytes(), 22u);
    ASSERT_EQ(sim.Read(buf, sizeof buf), 22u);
    EXPECT_EQ(buf[6 + 2], 83);
    EXPECT_EQ(sim.QueuedBytes(), 0u);
}

TEST_F(HeadSimulatorTest, WriterOverTheCapWaitsAndGivesUpWithoutAnswering) {
    sim.QueueRaw(Bytes(kSimulatorQueueCap + 1, 0x00));
    TRamkaKomendy f = MakeCommandFrame(0xB0, 56, 0, 0);
    uint64_t before = clock.SleptMs();
    EXPECT_EQ(sim.Write(f.Data(), 8), 0);
    EXPECT_GE(clock.SleptMs() - before, 1000u);
    EXPECT_EQ(sim.QueuedBytes(), kSimulatorQueueCap + 1);
    // At the cap (not over it) the write goes through.
    uint8_t one;
    sim.Read(&one, 1);
    EXPECT_EQ(sim.Write(f.Data(), 8), 8);
    EXPECT_EQ(sim.QueuedBytes(), kSimulatorQueueCap + 16);
}

TEST(HeadSimulatorRealTime, WriterOverTheCapResumesWhenTheReaderTakesBytes) {
    TLinkState state;
    TSteadyClock clock;
    THeadSimulator sim(state, clock);
    sim.QueueRaw(Bytes(kSimulatorQueueCap + 100, 0x00));
    TFunctionThread reader([&](TFunctionThread&) {
        clock.Sleep(30);
        uint8_t buf[4096];
        sim.Read(buf, sizeof buf);
    });
    reader.Start();
    TRamkaKomendy f = MakeCommandFrame(0xB0, 56, 0, 0);
    uint64_t t0 = clock.TickCount();
    EXPECT_EQ(sim.Write(f.Data(), 8), 8);
    EXPECT_GE(clock.TickCount() - t0, 20u);
    reader.WaitFor();
    EXPECT_EQ(sim.QueuedBytes(), 16u);
}

// Without a limit on the data thread's wait, a reader that comes late (a
// test's host held up by a loaded machine) gets every frame of the pass, in
// order, none dropped.
TEST(HeadSimulatorRealTime, DataFramesWithoutAWaitLimitWaitForALateReader) {
    TLinkState state;
    TSteadyClock clock;
    THeadSimulator sim(state, clock);
    sim.SetDataWaitLimit(-1);
    TRamkaKomendy start = MakeCommandFrame(0xB0, 174, 0, 0);
    ASSERT_EQ(sim.Write(start.Data(), 8), 8);
    sim.SetDistancePosition(-7);
    Bytes got;
    std::atomic<bool> passDone{false};
    TFunctionThread reader([&](TFunctionThread&) {
        clock.Sleep(3 * kSimulatorDataWaitMs);
        uint8_t buf[4096];
        // Whatever is queued until the pass is over, then what is left.
        for (bool last = false; !last;) {
            last = passDone.load();
            const size_t n = sim.Read(buf, sizeof buf);
            got.insert(got.end(), buf, buf + n);
            if (n == 0 && !last) clock.Sleep(1);
        }
    });
    reader.Start();
    sim.RunDataPass();
    passDone = true;
    reader.WaitFor();
    EXPECT_EQ(sim.DroppedDataFrames(), 0u);
    // The block frames of the pass, after the command's acknowledgement.
    std::vector<Bytes> blocks;
    for (const Bytes& f : SplitFrames(got))
        if (f.size() == 115) blocks.push_back(f);
    ASSERT_EQ(blocks.size(), 50u);
    for (const Bytes& f : blocks) ASSERT_EQ(Unpack22(f.data() + 5, 0), -7000);
}

TEST_F(HeadSimulatorTest, MeasurementFramesCarryDistanceStatusAndLevel) {
    Command(0xB0, 50);
    ReadAll();
    sim.SetDistancePosition(-123);
    sim.RunDataPass();
    auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    const Bytes& f = frames[0];
    EXPECT_EQ(f[1], 0xB0);
    EXPECT_EQ(f[2], 5);
    EXPECT_EQ(int32_t(uint32_t(f[3]) << 24 | f[4] << 16 | f[5] << 8 | f[6]), -123000);
    EXPECT_EQ(f[12] << 8 | f[13], sim.StatusWord());
    EXPECT_EQ(f[14], 255);
    EXPECT_EQ(Crc8(f.data(), 16), 0);

    // A head of the second line sends command 21 with a 56-bit count.
    state.ZnrHead = true;
    sim.RunDataPass();
    frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][2], 21);
    int64_t v = 0;
    for (int k = 3; k <= 9; ++k) v = v << 8 | frames[0][k];
    if (v & (int64_t(1) << 55)) v -= int64_t(1) << 56;
    EXPECT_EQ(v, -123000);
}

TEST_F(HeadSimulatorTest, VelocityMeteoAndBeamFrames) {
    Command(0xB0, 52);
    Command(0xB0, 70);
    Command(0xB0, 88);
    Command(0xB0, 93);
    ReadAll();
    for (int pass = 0; pass < 6; ++pass) {
        sim.RunDataPass();
        auto frames = Frames();
        ASSERT_EQ(frames.size(), 4u);
        EXPECT_EQ(frames[0][2], 6);
        EXPECT_EQ(frames[0][6], 29);  // random 0..29
        EXPECT_EQ(frames[1][2], 10);
        EXPECT_EQ(frames[1][3], pass % 5);  // sensors in turn
        EXPECT_EQ(frames[1][14], 0);
        EXPECT_EQ((Bytes{frames[2][1], frames[2][2], frames[2][3], frames[2][4], frames[2][5], frames[2][6],
                         frames[2][7], frames[2][8], frames[2][9], frames[2][10], frames[2][11], frames[2][14]}),
                  (Bytes{0xD5, 1, 0xF5, 0xDC, 0x0F, 0xE8, 2, 255, 1, 255, 100, 255}));
        EXPECT_EQ((Bytes{frames[3][1], frames[3][2], frames[3][3], frames[3][4], frames[3][5], frames[3][6],
                         frames[3][7], frames[3][11]}),
                  (Bytes{0xD5, 2, 6, 255, 3, 255, 2, 100}));
        for (auto& f : frames) EXPECT_EQ(Crc8(f.data(), 16), 0);
    }
}

TEST_F(HeadSimulatorTest, SampleFramesPlayTheCircularityTableAsCommandNine) {
    sim.SetCircularity(0, 0);
    Command(0xB0, 66);
    ReadAll();
    // Stopped: zeros, the position stays.
    sim.RunDataPass();
    auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][0], 0xAA);
    EXPECT_EQ(frames[0][2], 9);
    EXPECT_EQ(Bytes(frames[0].begin() + 3, frames[0].begin() + 12), Bytes(9, 0));
    EXPECT_EQ(sim.TablePosition(), 0);

    auto tables = sim.CircularityTables();
    sim.StartPlayback();  // the first press plays backward
    EXPECT_EQ(sim.Playback(), 2);
    int frameCount = 0;
    for (int pass = 0; pass < 400; ++pass) {
        sim.RunDataPass();
        for (auto& f : Frames()) {
            for (int k = 0; k < 4; ++k) {
                int16_t v = int16_t(f[4 + 2 * k] | f[5 + 2 * k] << 8);
                ASSERT_EQ(v, int16_t(-tables.Backward[size_t(4 * frameCount + k)]));
            }
            ++frameCount;
        }
    }
    EXPECT_EQ(sim.TablePosition(), kCircularityPoints);
    sim.RunDataPass();
    EXPECT_EQ(sim.Playback(), 0);  // the end stops playback
    ReadAll();
    sim.StartPlayback();
    EXPECT_EQ(sim.Playback(), 1);
    EXPECT_EQ(sim.TablePosition(), 0);
    sim.RunDataPass();
    auto f = Frames().at(0);
    EXPECT_EQ(int16_t(f[4] | f[5] << 8), int16_t(tables.Forward[0]));
    // A table request rewinds.
    Command(0xB0, 61);
    EXPECT_EQ(sim.TablePosition(), 0);
}

// A simulator never given tables plays the start tables (start point 0, no
// noise), whether the data pass or the window reads them first.
TEST_F(HeadSimulatorTest, WithoutTablesSetThePlaybackPlaysTheStartTables) {
    const TCircularityTables start = BuildCircularityTables(0, 0, {});
    Command(0xB0, 66);
    ReadAll();
    sim.StartPlayback();  // backward first
    sim.RunDataPass();
    const std::vector<Bytes> frames = Frames();
    ASSERT_FALSE(frames.empty());
    const Bytes& f = frames.front();
    ASSERT_EQ(f[2], 9);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(int16_t(f[4 + 2 * k] | f[5 + 2 * k] << 8), int16_t(-start.Backward[size_t(k)])) << k;
    const TCircularityTables read = sim.CircularityTables();
    EXPECT_EQ(read.Forward, start.Forward);
    EXPECT_EQ(read.Chart, start.Chart);
}

// A playback goes on until the table's end whatever the runs do: a run's
// sample command rewinds a table still playing from the run before, and the
// new run gets it from its start while the axis it recorded has not come
// back. A scripted run lets the table play out before the next run starts.
TEST_F(HeadSimulatorTest, ARunsSampleCommandRewindsATableStillPlayingAndItPlaysOn) {
    sim.SetCircularity(0, 0);
    const auto tables = sim.CircularityTables();
    Command(0xB0, 66);
    sim.StartPlayback();
    for (int pass = 0; pass < 133; ++pass) sim.RunDataPass();  // 532 samples of the last run
    ReadAll();
    int32_t playedSum = 0;
    for (int k = 0; k < 532; ++k) playedSum -= tables.Backward[size_t(k)];
    EXPECT_NE(playedSum, 0);  // the axis stands off its start
    Command(0xB0, 66);  // the next run
    EXPECT_EQ(sim.TablePosition(), 0);
    EXPECT_EQ(sim.Playback(), 2);
    sim.RunDataPass();
    std::vector<Bytes> frames = Frames();
    ASSERT_FALSE(frames.empty());
    const Bytes& f = frames.back();
    EXPECT_EQ(f[2], 9);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(int16_t(f[4 + 2 * k] | f[5 + 2 * k] << 8), int16_t(-tables.Backward[size_t(k)]));
}

TEST_F(HeadSimulatorTest, DynamicStreamSendsBlockFramesAndTheQueueStaysCapped) {
    Command(0xB0, 174);
    ReadAll();
    sim.SetDistancePosition(-7);
    sim.RunDataPass();
    Bytes all = ReadAll();
    EXPECT_LE(all.size(), kSimulatorQueueCap + 115);
    auto frames = SplitFrames(all);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.size() + sim.DroppedDataFrames(), 50u);
    for (const Bytes& f : frames) {
        ASSERT_EQ(f.size(), 115u);
        EXPECT_EQ(f[1], 255);
        EXPECT_EQ(f[2], 23);
        EXPECT_EQ(f[3] << 8 | f[4], sim.StatusWord());
        for (int g = 0; g < 10; ++g)
            for (int k = 0; k < 4; ++k) ASSERT_EQ(Unpack22(f.data() + 5 + 11 * g, k), -7000);
    }
}

TEST(HeadSimulatorRealTime, DataThreadStreamsToAReaderAndStopsOnClose) {
    TLinkState state;
    TSteadyClock clock;
    THeadSimulator sim(state, clock);
    ASSERT_TRUE(sim.Start());
    TRamkaKomendy f = MakeCommandFrame(0xB0, 174, 0, 0);
    sim.Write(f.Data(), 8);
    size_t got = 0;
    uint8_t buf[8192];
    uint64_t t0 = clock.TickCount();
    while (got < 200 * 115 && clock.TickCount() - t0 < 5000) {
        got += sim.Read(buf, sizeof buf);
        EXPECT_LE(sim.QueuedBytes(), kSimulatorQueueCap + 16 + 115);
        clock.Sleep(1);
    }
    EXPECT_GE(got, 200u * 115);
    sim.Stop();
    EXPECT_FALSE(sim.DataThreadRunning());
}

struct StatusCase {
    TSimulatorControls c;
    uint16_t word;
};

TEST(SimulatorStatusWord, CheckBoxesMapToStatusBits) {
    TSimulatorControls def;
    const StatusCase cases[] = {
        {def, 0x1009},
        {{false, false, false, false, false, false}, 0x0000},
        {{true, false, false, false, false, false}, 0x0800},
        {{false, true, false, false, false, false}, 0x0001},
        {{false, false, true, false, false, false}, 0x0100},
        {{false, false, false, true, false, false}, 0x0008},
        {{false, false, false, true, true, false}, 0x0100},  // overspeed and low signal wins
        {{false, false, false, false, false, true}, 0x1000},
    };
    for (const StatusCase& s : cases) EXPECT_EQ(SimulatedStatusWord(s.c), s.word);
    TSimulatorControls c;
    c.Overspeed = true;
    c.SignalOk = false;
    SetOverspeedAndLowSignal(c, true);
    EXPECT_FALSE(c.Overspeed);
    EXPECT_TRUE(c.SignalOk);
    EXPECT_EQ(SimulatedStatusWord(c) & 0x0108, 0x0100);  // overspeed, low signal
}

TEST(SimulatorCircularity, NoiseAndStartPointShiftTheTables) {
    auto top = [](int range) { return range > 0 ? range - 1 : 0; };
    auto plain = BuildCircularityTables(0, 0, top);
    auto noisy = BuildCircularityTables(0, 5, top);  // r = 4 -> 40
    for (int k = 0; k < kCircularityPoints; ++k) {
        EXPECT_EQ(noisy.Forward[size_t(k)], plain.Forward[size_t(k)] + 40);
        EXPECT_EQ(plain.Backward[size_t(kCircularityPoints - 1 - k)], plain.Forward[size_t(k)]);
    }
    auto shifted = BuildCircularityTables(100, 0, top);
    EXPECT_EQ(shifted.Forward[0], plain.Forward[100]);
    EXPECT_EQ(shifted.Chart.front().first, 1);
    EXPECT_EQ(shifted.Chart.back().first, kCircularityPoints);
    EXPECT_EQ(SimulatorEditValue("12"), 12);
    EXPECT_EQ(SimulatorEditValue("x1"), 0);
    EXPECT_EQ(SimulatorEditValue(""), 0);
}

// The tables against a Free Pascal program computing them in extended
// precision.
TEST(SimulatorCircularity, MatchesFreePascalReference) {
    namespace fs = std::filesystem;
    if (std::string(QMX_FPC).empty()) GTEST_SKIP() << "fpc missing";
    fs::path dir = fs::temp_directory_path() / ("qmx_circ_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path exe = dir / "circularity";
    std::string cmd = std::string(QMX_FPC) + " -O1 -v0 -FE" + dir.string() + " -o" + exe.string() + " " + QMX_TEST_DIR +
        "/oracle/circularity.pas > " + (dir / "fpc.log").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    auto top = [](int) { return 0; };
    for (int start : {0, 37, 800, -5}) {
        SCOPED_TRACE(start);
        fs::path out = dir / "out.txt";
        ASSERT_EQ(std::system((exe.string() + " " + std::to_string(start) + " > " + out.string()).c_str()), 0);
        std::ifstream in(out);
        auto t = BuildCircularityTables(start, 0, top);
        for (int k = 0; k < kCircularityPoints; ++k) {
            int x, sum, fwd, bwd;
            ASSERT_TRUE(in >> x >> sum >> fwd >> bwd);
            EXPECT_EQ(t.Chart[size_t(k)].first, x);
            EXPECT_EQ(t.Chart[size_t(k)].second, sum);
            EXPECT_EQ(t.Forward[size_t(k)], fwd);
            EXPECT_EQ(t.Backward[size_t(k)], bwd);
        }
    }
    fs::remove_all(dir);
}

}  // namespace

// The data thread on a stepped clock: a pass a millisecond, but one wake-up
// per kSimulatorWakeMs rather than per pass.
TEST(HeadSimulatorDataThread, StreamsAPassAMillisecondWakingOncePerWakeInterval) {
    TLinkState state;
    TFakeClock clock(1000, 45000.5, TFakeClockMode::Manual);
    THeadSimulator sim(state, clock);
    TRamkaKomendy start = MakeCommandFrame(0xB0, 50, 0, 1);
    ASSERT_EQ(sim.Write(start.Data(), 8), 8);
    auto measurementFrames = [&sim] {
        Bytes out(sim.QueuedBytes());
        out.resize(sim.Read(out.data(), out.size()));
        int n = 0;
        for (size_t k = 0; k + 16 <= out.size(); ++k)
            if (out[k] == 0xAA && out[k + 1] == 0xB0 && out[k + 2] == 5) ++n, k += 15;
        return n;
    };
    ASSERT_TRUE(sim.Start());
    ASSERT_TRUE(clock.AwaitWaitCount(1, 5000));
    int frames = measurementFrames();
    const uint64_t waitsBefore = clock.WaitCount();
    constexpr int kSteps = 10;
    for (int i = 0; i < kSteps; ++i) {
        const uint64_t w = clock.WaitCount();
        clock.Advance(kSimulatorWakeMs);
        ASSERT_TRUE(clock.AwaitWaitCount(w + 1, 5000)) << "step " << i;
        frames += measurementFrames();
    }
    // 100 ms of streaming: about 100 frames, over one wake-up per step.
    EXPECT_NEAR(frames, 1 + kSteps * kSimulatorWakeMs, 2);
    EXPECT_EQ(clock.WaitCount() - waitsBefore, uint64_t(kSteps));
    // The thread sleeps on the stepped clock: the time moves on until it ends.
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        sim.Stop();
        stopped = true;
    });
    while (!stopped) {
        clock.Advance(kSimulatorWakeMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stopper.join();
}

namespace {

// Virtual time for threads that wait on it: it stands still while any of
// them runs and moves, when all wait and none of their events is set, to
// the earliest end of their waits. So a thread that reads the time and then
// waits is never overtaken. Counts each thread's waits.
class TLockstepClock final : public IClock {
public:
    explicit TLockstepClock(uint64_t start) : tick_(start) {}
    uint64_t TickCount() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return tick_;
    }
    TDateTime Now() override { return 45000.5; }
    void Sleep(int64_t ms) override {
        TSimpleEvent never;
        WaitForEvent(never, ms);
    }
    TWaitResult WaitForEvent(TSimpleEvent& event, int64_t timeoutMs) override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (event.WaitFor(0) == TWaitResult::wrSignaled) return TWaitResult::wrSignaled;
        if (timeoutMs == 0) return TWaitResult::wrTimeout;
        const uint64_t deadline = timeoutMs < 0 ? UINT64_MAX : tick_ + uint64_t(timeoutMs);
        ++waits_[std::this_thread::get_id()];
        waiting_.push_back({&event, deadline});
        const auto me = std::prev(waiting_.end());
        changed_.notify_all();
        TWaitResult r = TWaitResult::wrTimeout;
        for (;;) {
            if (event.WaitFor(0) == TWaitResult::wrSignaled) {
                r = TWaitResult::wrSignaled;
                break;
            }
            if (tick_ >= deadline) break;
            // Events do not know this clock: a waiter looks at its own often.
            changed_.wait_for(lock, std::chrono::microseconds(100));
        }
        waiting_.erase(me);
        changed_.notify_all();
        return r;
    }
    // The test thread: once `threads` wait and none of their events is set,
    // moves the time to the earliest end of a wait, at most to `until`;
    // false when the time was not moved within the real-time limit.
    bool Step(size_t threads, uint64_t until) {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto idle = [&] {
            if (waiting_.size() < threads) return false;
            for (const auto& w : waiting_)
                if (w.Event->WaitFor(0) == TWaitResult::wrSignaled) return false;
            return true;
        };
        if (!changed_.wait_for(lock, std::chrono::seconds(10), [&] {
                if (!idle()) return false;
                // Still idle a moment later: no waiter is about to wake.
                return true;
            }))
            return false;
        uint64_t next = until;
        for (const auto& w : waiting_) next = std::min(next, w.Deadline);
        tick_ = std::max(tick_, next);
        changed_.notify_all();
        return true;
    }
    // Waits until `threads` wait on the clock again (the time's effects done).
    bool AwaitIdle(size_t threads) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
            if (waiting_.size() < threads) return false;
            for (const auto& w : waiting_)
                if (w.Event->WaitFor(0) == TWaitResult::wrSignaled || tick_ >= w.Deadline) return false;
            return true;
        });
    }
    uint64_t Waits(std::thread::id id) {
        std::lock_guard<std::mutex> lock(mutex_);
        return waits_[id];
    }

private:
    struct TWaiter {
        TSimpleEvent* Event;
        uint64_t Deadline;
    };
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t tick_;
    std::list<TWaiter> waiting_;
    std::map<std::thread::id, uint64_t> waits_;
};

// What a reader of the simulated device got: the clock's time of each read
// and the frames read then.
struct TBurstRead {
    uint64_t Tick = 0;
    std::vector<Bytes> Frames;
    bool operator==(const TBurstRead&) const = default;
};
void PrintTo(const TBurstRead& r, std::ostream* os) { *os << r.Frames.size() << " frames at " << r.Tick; }

// One second of the simulator's streams on virtual time. The machine's
// count is the clock's time, so each frame tells when it was made. Without
// a reader the test reads what the data thread has queued whenever the time
// moves; with one, a reader thread waits for input (WaitForData, then
// everything queued) and records each read; with readGapMs, as the receive
// thread does, no sooner than readGapMs after its last read with bytes. Who
// made each pass, and the data thread's and the reader's waits over the
// second.
struct TBurstRun {
    std::vector<TBurstRead> Reads;
    int PassesOnReader = 0, PassesOnDataThread = 0;
    uint64_t DataThreadWaits = 0, ReaderWaits = 0;
};

TBurstRun RunSimulatorSecond(const std::vector<uint8_t>& streamCommands, bool reader, int64_t readGapMs = 0) {
    constexpr uint64_t kStart = 1000;
    TLinkState state;
    TLockstepClock clock(kStart);
    THeadSimulator sim(state, clock, [](int range) { return range > 0 ? range - 1 : 0; });
    TBurstRun run;
    std::mutex runMutex;
    std::thread::id readerId{}, dataId{};
    std::atomic<bool> readerStarted{false};
    sim.SetMotionSource([&](uint64_t tick) {
        std::lock_guard<std::mutex> lock(runMutex);
        if (readerStarted && std::this_thread::get_id() == readerId) ++run.PassesOnReader;
        else {
            ++run.PassesOnDataThread;
            dataId = std::this_thread::get_id();
        }
        return TSimulatedMotion{int32_t(tick), int16_t(tick % 1000), int16_t(-int(tick % 1000))};
    });
    for (uint8_t c : streamCommands) {
        TRamkaKomendy f = MakeCommandFrame(0xB0, c, 0, 0);
        EXPECT_EQ(sim.Write(f.Data(), f.Bytes.size()), 8);
    }
    sim.ClearQueue();
    const auto take = [&sim] {
        Bytes out(sim.QueuedBytes());
        out.resize(sim.Read(out.data(), out.size()));
        return out;
    };
    const auto record = [&](uint64_t tick, const Bytes& got) {
        // The greeting is no frame (the start's first pass may come before it).
        Bytes frames = got;
        const Bytes greeting = THeadSimulator::Greeting();
        const auto at = std::search(frames.begin(), frames.end(), greeting.begin(), greeting.end());
        if (at != frames.end()) frames.erase(at, at + ptrdiff_t(greeting.size()));
        if (frames.empty()) return;
        std::lock_guard<std::mutex> lock(runMutex);
        run.Reads.push_back({tick, SplitFrames(frames)});
    };
    std::atomic<bool> stop{false};
    std::thread readerThread;
    EXPECT_TRUE(sim.Start());
    if (reader) {
        readerThread = std::thread([&] {
            {
                std::lock_guard<std::mutex> lock(runMutex);
                readerId = std::this_thread::get_id();
            }
            readerStarted = true;
            uint64_t lastRead = 0;
            while (!stop) {
                const uint64_t now = clock.TickCount();
                const int64_t pause = lastRead + uint64_t(readGapMs) > now ? int64_t(lastRead + readGapMs - now) : 0;
                sim.WaitForData(50, pause, readGapMs);
                const Bytes got = take();
                if (!got.empty()) lastRead = clock.TickCount();
                record(clock.TickCount(), got);
            }
        });
    }
    const size_t threads = reader ? 2 : 1;
    EXPECT_TRUE(clock.AwaitIdle(threads));
    if (!reader) record(clock.TickCount(), take());
    const uint64_t dataWaitsBefore = clock.Waits(dataId), readerWaitsBefore = clock.Waits(readerId);
    while (clock.TickCount() < kStart + 1000) {
        EXPECT_TRUE(clock.Step(threads, kStart + 1000)) << "at " << clock.TickCount();
        EXPECT_TRUE(clock.AwaitIdle(threads)) << "at " << clock.TickCount();
        if (!reader) record(clock.TickCount(), take());
    }
    run.DataThreadWaits = clock.Waits(dataId) - dataWaitsBefore;
    run.ReaderWaits = clock.Waits(readerId) - readerWaitsBefore;
    // The second measured ends here: once the reader stops, the data thread
    // takes the passes again while the time moves on to let both threads out.
    TBurstRun measured;
    {
        std::lock_guard<std::mutex> lock(runMutex);
        measured = run;
    }
    stop = true;
    // The threads may sleep on the clock on their way out: the time moves on
    // until both have ended.
    std::atomic<bool> stopped{false};
    std::thread stepper([&] {
        while (!stopped) {
            sim.WakeReader();
            clock.Step(0, UINT64_MAX / 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    sim.Stop();
    if (readerThread.joinable()) readerThread.join();
    stopped = true;
    stepper.join();
    return measured;
}

int32_t BurstCount(const Bytes& f) {
    return int32_t(uint32_t(f[3]) << 24 | uint32_t(f[4]) << 16 | uint32_t(f[5]) << 8 | f[6]);
}

}  // namespace

// The receive thread waiting for input runs the passes itself, at the times
// the data thread would: the bytes, their times and their number a second
// are the same, and the data thread wakes only every kSimulatorDrivenWakeMs.
// The distance stream alone: a burst every 10 ms of ten passes, each with
// the machine's count at the burst.
TEST(HeadSimulatorBursts, AWaitingReaderRunsTheDistanceStreamsBurstsAtTheirTimes) {
    const TBurstRun threaded = RunSimulatorSecond({50}, false);
    const TBurstRun driven = RunSimulatorSecond({50}, true);
    EXPECT_EQ(driven.Reads, threaded.Reads);
    // From the rule: the start's pass at 1000, then ten passes every 10 ms.
    ASSERT_EQ(driven.Reads.size(), 101u);
    for (size_t k = 0; k < driven.Reads.size(); ++k) {
        const TBurstRead& r = driven.Reads[k];
        EXPECT_EQ(r.Tick, 1000 + 10 * k);
        ASSERT_EQ(r.Frames.size(), k == 0 ? 1u : 10u) << k;
        for (const Bytes& f : r.Frames) {
            EXPECT_EQ(f[2], 5);
            EXPECT_EQ(BurstCount(f), int32_t(r.Tick));
        }
    }
    EXPECT_EQ(threaded.PassesOnReader, 0);
    EXPECT_LE(driven.PassesOnDataThread, 1);  // the start's, before the reader waits
    EXPECT_GE(driven.PassesOnReader, 1000);
    // The data thread sleeps through the bursts it no longer runs: at most
    // 25 wake-ups a second.
    EXPECT_GE(threaded.DataThreadWaits, 100u);
    EXPECT_LE(driven.DataThreadWaits, 26u);
}

// The readout page's streams: distance, sample (the zeroing's command 64)
// and the beam position. A pass every 21 ms: its distance frame at once,
// the sample and beam frames after the sample stream's 20 ms pause.
TEST(HeadSimulatorBursts, AWaitingReaderRunsTheSampleStreamsPassesInTheirTwoHalves) {
    const TBurstRun threaded = RunSimulatorSecond({50, 64, 86}, false);
    const TBurstRun driven = RunSimulatorSecond({50, 64, 86}, true);
    EXPECT_EQ(driven.Reads, threaded.Reads);
    ASSERT_GE(driven.Reads.size(), 2 * 47u);
    for (size_t k = 0; k < driven.Reads.size(); ++k) {
        const TBurstRead& r = driven.Reads[k];
        const uint64_t pass = 1000 + 21 * (k / 2);
        ASSERT_EQ(r.Frames.size(), k % 2 == 0 ? 1u : 2u) << k;
        if (k % 2 == 0) {
            EXPECT_EQ(r.Tick, pass) << k;
            EXPECT_EQ(r.Frames[0][2], 5);
            EXPECT_EQ(BurstCount(r.Frames[0]), int32_t(pass));
        } else {
            EXPECT_EQ(r.Tick, pass + 20) << k;
            EXPECT_EQ(r.Frames[0][2], 9);
            // The beam position as the machine stood at the pass's start.
            EXPECT_EQ(r.Frames[1][1], 0xD5);
            EXPECT_EQ(int(r.Frames[1][7]) << 8 | r.Frames[1][8], int(pass % 1000));
        }
    }
    EXPECT_EQ(driven.Reads.size(), threaded.Reads.size());
    EXPECT_GE(driven.PassesOnReader, 46);
    EXPECT_LE(driven.PassesOnDataThread, 1);
    EXPECT_LE(driven.DataThreadWaits, 26u);
}

// A reader that reads at least 3 ms apart (the receive thread) would take a
// pass's second half no sooner than with the next pass's first half a
// millisecond later: it runs the two at once and wakes once a pass. The
// frames, and the times they tell, are the threaded schedule's.
TEST(HeadSimulatorBursts, AReaderThatPausesBetweenReadsTakesBothHalvesInOneWakeUp) {
    const TBurstRun threaded = RunSimulatorSecond({50, 64, 86}, false);
    const TBurstRun paced = RunSimulatorSecond({50, 64, 86}, true, 3);
    std::vector<Bytes> expected, got;
    for (const TBurstRead& r : threaded.Reads) expected.insert(expected.end(), r.Frames.begin(), r.Frames.end());
    for (const TBurstRead& r : paced.Reads) got.insert(got.end(), r.Frames.begin(), r.Frames.end());
    // The last pass's second half may fall after the second.
    ASSERT_GE(got.size(), expected.size() - 2);
    ASSERT_LE(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], expected[k]) << k;
    // From the rule: the distance frame at once, the two others with the
    // next pass's distance frame; passes 21 ms apart.
    ASSERT_GE(paced.Reads.size(), 47u);
    for (size_t k = 0; k < paced.Reads.size(); ++k) {
        const TBurstRead& r = paced.Reads[k];
        const uint64_t pass = 1000 + 21 * k;
        // The start's pass may come just after the greeting was read.
        if (k == 0) EXPECT_LE(r.Tick, pass + 3);
        else EXPECT_EQ(r.Tick, pass) << k;
        ASSERT_EQ(r.Frames.size(), k == 0 ? 1u : 3u) << k;
        EXPECT_EQ(BurstCount(r.Frames.back()), int32_t(pass)) << k;
    }
    EXPECT_LE(paced.ReaderWaits, 49u);
    EXPECT_LE(paced.PassesOnDataThread, 1);  // the start's, before the reader waits
}
