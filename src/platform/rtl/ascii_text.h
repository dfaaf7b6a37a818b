// Plain ASCII text: the same bytes in UTF-8 and in every ANSI code page, so
// the conversions between them can leave it as it is.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace qmx {

// Only bytes below 0x80.
inline bool IsPlainAscii(std::string_view s) {
    // Eight bytes at a time: a day of recorder rows is megabytes of text.
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, s.data() + i, sizeof word);
        if (word & kHighBits) return false;
    }
    for (; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
    return true;
}

}  // namespace qmx
