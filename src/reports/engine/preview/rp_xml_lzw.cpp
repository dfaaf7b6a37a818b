#include "reports/engine/preview/rp_xml_lzw.h"

#include <array>

namespace qmx {

namespace {
constexpr int kClear = 256;
constexpr int kEnd = 257;
constexpr int kFirstFree = 258;
constexpr int kTableSize = 4096;
}  // namespace

std::string RpLzwDecode(std::string_view input, size_t maxOutput) {
    // Entry i is entry prefix[i] followed by suffix[i] (prefix -1: one byte).
    std::array<int16_t, kTableSize> prefix{};
    std::array<uint8_t, kTableSize> suffix{};
    std::array<uint8_t, kTableSize> first{};
    std::array<uint16_t, kTableSize> length{};
    for (int i = 0; i < 256; ++i) {
        prefix[i] = -1;
        suffix[i] = first[i] = static_cast<uint8_t>(i);
        length[i] = 1;
    }
    int next = kFirstFree;
    int width = 9;
    // The entry before next still waits for the first byte of the string
    // that follows it; none right after a clear or once the table is full.
    bool pending = false;

    std::string out;
    size_t pos = 0;
    uint32_t bits = 0;
    int bitCount = 0;
    for (;;) {
        while (bitCount < width) {
            if (pos >= input.size()) throw ERpLzwError("LZWDecode: End of stream");
            bits = (bits << 8) | static_cast<uint8_t>(input[pos++]);
            bitCount += 8;
        }
        const int code = static_cast<int>((bits >> (bitCount - width)) & ((1u << width) - 1));
        bitCount -= width;
        bits &= (1u << bitCount) - 1;

        if (code == kEnd) break;
        if (code == kClear) {
            next = kFirstFree;
            width = 9;
            pending = false;
            continue;
        }
        if (code >= next) throw ERpLzwError("LZWDecode: code>=idxCodeTable");
        if (pending) {
            // For code == next - 1 this is the entry's own first byte.
            suffix[next - 1] = first[code];
            length[next - 1] = static_cast<uint16_t>(length[prefix[next - 1]] + 1);
        }
        const size_t n = length[code];
        if (out.size() + n > maxOutput) throw ERpLzwError("LZWDecode: picture too large");
        out.resize(out.size() + n);
        char* dst = out.data() + out.size();
        for (int c = code; c >= 0; c = prefix[c]) *--dst = static_cast<char>(suffix[c]);

        if (next < kTableSize) {
            // The new entry starts as this string; the next code completes it.
            prefix[next] = static_cast<int16_t>(code);
            first[next] = first[code];
            length[next] = static_cast<uint16_t>(length[code] + 1);
            ++next;
            pending = true;
            if (next == 512 || next == 1024 || next == 2048) ++width;
        } else {
            // Full without a clear: keep 12-bit codes, add nothing more.
            pending = false;
        }
    }
    return out;
}

}  // namespace qmx
