/*
 * Decides whether a text occurs on a recorded page by walking the metafile's records, decoding
 * each text-output string to UTF-16 and looking for the wanted text in it, with both sides
 * upper-cased unless case matters.
 */
#include "reports/engine/rp_pagesearch.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

constexpr uint32_t kExtTextOutA = 83;
constexpr uint32_t kExtTextOutW = 84;
// nChars and offString of the record's text object.
constexpr size_t kCharsAt = 44;
constexpr size_t kStringAt = 48;

uint32_t U32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

bool PageContainsText(std::string_view text, const TMetafile& page, bool matchCase, std::string_view codePage) {
    const std::u16string wanted = Utf8ToUtf16(matchCase ? std::string(text) : AnsiUpperCase(text));
    if (wanted.empty()) return false;
    bool found = false;
    page.EnumRecords([&](uint32_t type, const uint8_t* record, size_t size) {
        if (type != kExtTextOutA && type != kExtTextOutW) return true;
        if (size < kStringAt + 4) return true;
        const uint64_t chars = U32(record + kCharsAt);
        const uint64_t at = U32(record + kStringAt);
        const uint64_t unit = type == kExtTextOutW ? 2 : 1;
        // The 64-bit product cannot overflow, and testing at first keeps size - at from wrapping
        // below zero. A wide record of 100 bytes with its string at 76 may hold 12 characters (24
        // bytes); with 13 it is skipped.
        if (at > size || chars * unit > size - at) return true;
        std::u16string r;
        if (type == kExtTextOutW) {
            r.resize(chars);
            for (size_t i = 0; i < chars; ++i)
                r[i] = static_cast<char16_t>(record[at + 2 * i] | record[at + 2 * i + 1] << 8);
        } else {
            r = Utf8ToUtf16(AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(record + at), chars), codePage));
        }
        if (!matchCase) r = WideUpperCase(r);
        if (r.find(wanted) != std::u16string::npos) found = true;
        // One hit settles the answer, so no further records are asked for after it.
        return !found;
    });
    return found;
}

}  // namespace qmx
