// Frames as the head sends them, for the receive-side tests.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "link/frames.h"

namespace qmx::test {

using Bytes = std::vector<uint8_t>;

// 16-byte reply: AA, group, command, data (bytes 3..14, missing ones 0), CRC
// by the bitwise CRC of the command frames.
inline Bytes Reply(uint8_t group, uint8_t cmd, std::initializer_list<uint8_t> data = {}) {
    Bytes f(16, 0);
    f[0] = 0xAA;
    f[1] = group;
    f[2] = cmd;
    size_t k = 3;
    for (uint8_t b : data) {
        if (k < 15) f[k++] = b;
    }
    f[15] = Crc8(f.data(), 15);
    return f;
}

// The same with data bytes placed at their frame positions.
inline Bytes ReplyAt(uint8_t group, uint8_t cmd, std::initializer_list<std::pair<size_t, uint8_t>> bytes) {
    Bytes f(16, 0);
    f[0] = 0xAA;
    f[1] = group;
    f[2] = cmd;
    for (auto [pos, b] : bytes) f[pos] = b;
    f[15] = Crc8(f.data(), 15);
    return f;
}

// 115-byte block: AB, level, command, status, ten groups of four 22-bit
// samples packed most significant bit first.
inline Bytes Block(uint8_t level, uint8_t cmd, uint16_t status, const std::array<int32_t, 40>& samples) {
    Bytes f(115, 0);
    f[0] = 0xAB;
    f[1] = level;
    f[2] = cmd;
    f[3] = static_cast<uint8_t>(status >> 8);
    f[4] = static_cast<uint8_t>(status);
    for (size_t g = 0; g < 10; ++g) {
        // 88 bits, filled bit by bit so the packing is independent of the
        // decoder's word arithmetic.
        size_t bit = 0;
        for (size_t j = 0; j < 4; ++j) {
            const uint32_t v = static_cast<uint32_t>(samples[4 * g + j]) & 0x3FFFFF;
            for (int b = 21; b >= 0; --b, ++bit) {
                if (v >> b & 1) f[5 + 11 * g + bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
            }
        }
    }
    return f;
}

// 22-byte block of the second head line.
inline Bytes ShortBlock(uint8_t level, uint8_t cmd, uint16_t status, const std::array<int32_t, 4>& samples) {
    Bytes f(22, 0);
    f[0] = 0xAC;
    f[2] = cmd;
    f[3] = level;
    f[4] = static_cast<uint8_t>(status >> 8);
    f[5] = static_cast<uint8_t>(status);
    for (size_t j = 0; j < 4; ++j) {
        const auto u = static_cast<uint32_t>(samples[j]);
        for (size_t k = 0; k < 4; ++k) f[6 + 4 * j + k] = static_cast<uint8_t>(u >> (24 - 8 * k));
    }
    return f;
}

inline void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

}  // namespace qmx::test
