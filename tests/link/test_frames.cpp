/*
 * Checks the CRC-8 routine and the building of 8-byte command frames. Expected values come from
 * fixed byte strings and from a Python script, which gets the inputs as hex lines in a temporary
 * file and answers with one hex CRC per line. Random frames and strings go through that script in
 * a single batch, so its results are matched to the inputs purely by position. Further tests cover
 * folding a CRC in steps, finding single-bit errors, the byte layout of a frame and its text form
 * for the monitor.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "link/frames.h"

namespace qmx {
namespace {

std::string Hex(const uint8_t* data, size_t n) {
    std::string s;
    // Two hex digits and the terminating null; a byte never needs more.
    char buf[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", data[i]);
        s += buf;
    }
    return s;
}

std::string Hex(const std::vector<uint8_t>& v) { return Hex(v.data(), v.size()); }

// CRCs of the byte strings as crcmod computes them (tests/link/crc_oracle.py).
std::vector<int> OracleCrcs(const std::vector<std::vector<uint8_t>>& inputs) {
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's input.
    const auto path =
        std::filesystem::temp_directory_path() / ("qmx_crc_oracle_" + std::to_string(::getpid()) + ".txt");
    {
        // The inner block closes the stream, which flushes it, before the script reads the file.
        // An empty input becomes a blank line and still holds its place in the order.
        std::ofstream out(path);
        for (const auto& v : inputs) out << Hex(v) << '\n';
    }
    const std::string cmd = std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/crc_oracle.py < " + path.string();
    std::vector<int> result;
    FILE* p = popen(cmd.c_str(), "r");
    // If the pipe can't be opened the result stays empty, which the caller notices as a size
    // mismatch.
    if (p) {
        char line[16];
        while (std::fgets(line, sizeof line, p)) result.push_back(static_cast<int>(std::strtol(line, nullptr, 16)));
        pclose(p);
    }
    std::filesystem::remove(path);
    return result;
}

std::vector<uint8_t> TextBytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(Crc8, KnownValues) {
    struct Case {
        std::vector<uint8_t> data;
        uint8_t crc;
    };
    const Case cases[] = {
        {TextBytes("123456789"), 0xF7},  // catalogue check value
        {{0xAA, 0xB0, 0x52, 0, 0, 0, 0}, 0xB7},
        {{0xAA, 0xB0, 0x38, 0, 0, 0, 0}, 0x27},
        {{}, 0xFF},  // nothing folded in: the start value
    };
    for (const auto& c : cases) EXPECT_EQ(Crc8(c.data.data(), c.data.size()), c.crc) << Hex(c.data);
}

TEST(Crc8, StepsFoldLikeTheWholeRun) {
    // Four bytes, one of them with the top bit set; the continuation check below splits them two
    // and two.
    const auto data = TextBytes("AB\x01\xff");
    uint8_t crc = kCrc8Init;
    for (uint8_t b : data) crc = ObliczCRC8(crc, b);
    EXPECT_EQ(crc, Crc8(data.data(), data.size()));
    // The continuation of a run is a run with the intermediate start value.
    EXPECT_EQ(Crc8(data.data() + 2, 2, Crc8(data.data(), 2)), crc);
}

TEST(Crc8, MatchesCrcmodOnRandomFramesAndStrings) {
    std::mt19937 rng(20240531);
    // Reaches past 16 bits on both sides, so negative and oversized parameters are cut down before
    // the CRC is compared.
    std::uniform_int_distribution<int> any(-70000, 140000);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> len(0, 40);

    std::vector<TRamkaKomendy> frames;
    std::vector<std::vector<uint8_t>> inputs;
    for (int i = 0; i < 400; ++i) {
        // Every fourth frame gets a random group instead of a known one.
        const int groups[] = {kGroupMain, kGroupService, kGroupTables, byte(rng)};
        frames.push_back(MakeCommandFrame(groups[i % 4], byte(rng), any(rng), any(rng)));
        // Only the first seven bytes go to the script; the eighth is the frame's own CRC, the
        // value under test.
        inputs.emplace_back(frames.back().Bytes.begin(), frames.back().Bytes.begin() + 7);
    }
    std::vector<std::vector<uint8_t>> strings{TextBytes("123456789")};
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> v(len(rng));
        for (auto& b : v) b = static_cast<uint8_t>(byte(rng));
        strings.push_back(v);
    }
    // Frames come first, then strings, so the answer for string i is at frames.size() + i, as the
    // loops below rely on.
    inputs.insert(inputs.end(), strings.begin(), strings.end());

    const std::vector<int> oracle = OracleCrcs(inputs);
    // Must stop the test here, since the loops index the answers without a bounds check.
    ASSERT_EQ(oracle.size(), inputs.size()) << "the crcmod oracle did not run";
    for (size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(frames[i].Bytes[7], oracle[i]) << Hex(frames[i].Data(), 8);
    for (size_t i = 0; i < strings.size(); ++i) {
        const auto& v = strings[i];
        ASSERT_EQ(Crc8(v.data(), v.size()), oracle[frames.size() + i]) << Hex(v);
    }
    // The first string is the catalogue input, so this checks the script itself against the known
    // value.
    EXPECT_EQ(oracle[frames.size()], 0xF7);
}

TEST(Crc8, GoodHeadFrameChecksToZero) {
    // A 16-byte head frame carries the CRC of its first 15 bytes; the CRC over
    // all 16 is then 0, and any single-bit error shows.
    std::mt19937 rng(7);
    for (int n = 0; n < 100; ++n) {
        std::array<uint8_t, 16> f{};
        f[0] = kFrameStartByte;
        for (size_t i = 1; i < 15; ++i) f[i] = static_cast<uint8_t>(rng());
        f[15] = Crc8(f.data(), 15);
        ASSERT_EQ(Crc8(f.data(), 16), 0);
        // Picks one of the 128 bits, CRC byte included: bit 77 is byte 9, mask 0x20.
        const size_t bit = rng() % 128;
        f[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        ASSERT_NE(Crc8(f.data(), 16), 0);
    }
}

TEST(CommandFrame, Layout) {
    struct Case {
        int group, command, p1, p2;
        // Start byte, group, command, then two bytes for each parameter, high byte first.
        const char* bytes0to6;
    };
    const Case cases[] = {
        {0xB0, 0x52, 0, 0, "AAB05200000000"},
        {0xAD, 15, 0x1234, 0xABCD, "AAAD0F1234ABCD"},  // big-endian parameters
        {0xB0, 50, 0x10000, 0x10001, "AAB03200000001"},  // bits above 16 dropped
        {0xD5, 9, -1, -2, "AAD509FFFFFFFE"},  // negative values as 16-bit two's complement
        {0x1B0, 0x138, 0, 0, "AAB03800000000"},  // bits above 8 dropped
    };
    for (const auto& c : cases) {
        const TRamkaKomendy f = MakeCommandFrame(c.group, c.command, c.p1, c.p2);
        EXPECT_EQ(Hex(f.Data(), 7), c.bytes0to6);
        EXPECT_EQ(f.Bytes[7], Crc8(f.Data(), 7));
    }
    const TRamkaKomendy f = MakeCommandFrame(0xAD, 15, 0x1234, 0xABCD);
    EXPECT_EQ(f.Group(), 0xAD);
    EXPECT_EQ(f.Command(), 15);
    EXPECT_EQ(f.P1(), 0x1234);
    // 0xABCD has its top bit set, so this also shows that the parameter is read back without sign
    // extension.
    EXPECT_EQ(f.P2(), 0xABCD);
}

TEST(CommandFrame, FixedSequences) {
    EXPECT_EQ(Hex(kWakeUpFrame.data(), 8), "AAB05200000000B7");
    EXPECT_EQ(Hex(kIdentifyFrame.data(), 8), "AAB0380000000027");
    // Compares all eight bytes, so the constants and the builder can't drift apart, CRC included.
    EXPECT_EQ(MakeCommandFrame(kGroupMain, cmd::kWakeUp, 0, 0).Bytes, kWakeUpFrame);
    EXPECT_EQ(MakeCommandFrame(kGroupMain, cmd::kIdentify, 0, 0).Bytes, kIdentifyFrame);
    // The second-line USB reset is sent exactly as heads have always received
    // it: the reset command with the identify frame's CRC byte, which does not
    // check.
    EXPECT_EQ(Hex(kSecondLineUsbResetFrame.data(), 8), "AAB0520000000027");
    EXPECT_NE(Crc8(kSecondLineUsbResetFrame.data(), 7), kSecondLineUsbResetFrame[7]);
}

TEST(CommandFrame, MonitorText) {
    // Starting from a non-empty string shows that the text is appended, not replaced. Each byte is
    // followed by a comma, the last one too.
    std::string s = "x ";
    AppendFrameHex(s, kWakeUpFrame.data(), kWakeUpFrame.size());
    EXPECT_EQ(s, "x AA,B0,52,00,00,00,00,B7,");
    const uint8_t lower[] = {0x0a, 0xfe};
    std::string t;
    AppendFrameHex(t, lower, 2);
    EXPECT_EQ(t, "0A,FE,");
}

}  // namespace
}  // namespace qmx
