/*
 * Passes text between byte strings and UTF-16 units one element at a time, counts and cuts UTF-8
 * by code point, and reads and writes fixed fields made of a length byte followed by text. The
 * ShortString pair runs the Raw pair through the code-page functions, which return their input
 * unchanged.
 */
#include "encoding.h"

#include <cstring>

namespace qmx {

// Provisional: pass-through until the iconv conversions land.
std::string Utf8ToAnsi(std::string_view utf8, std::string_view) { return std::string(utf8); }
std::string AnsiToUtf8(std::string_view ansi, std::string_view) { return std::string(ansi); }
std::u16string Utf8ToUtf16(std::string_view utf8) { return std::u16string(utf8.begin(), utf8.end()); }
std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string r;
    for (char16_t c : utf16) r.push_back(static_cast<char>(c));
    return r;
}
std::string Utf8ToUtf16LEBytes(std::string_view utf8) {
    std::string r;
    for (char16_t c : Utf8ToUtf16(utf8)) {
        r.push_back(static_cast<char>(c & 0xFF));
        r.push_back(static_cast<char>(c >> 8));
    }
    return r;
}
std::string Utf16LEBytesToUtf8(std::string_view bytes) {
    std::u16string u;
    // Units are low byte first; the bound drops an odd last byte.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        u.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    return Utf16ToUtf8(u);
}
bool IsValidUtf8(std::string_view) { return true; }
size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
// Stops at the lead byte after the nth character, so continuation bytes of the last kept one stay:
// "aéb" with n = 2 gives three bytes.
std::string Utf8Left(std::string_view s, size_t n) {
    size_t i = 0, count = 0;
    while (i < s.size()) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (count == n) break;
            ++count;
        }
        ++i;
    }
    return std::string(s.substr(0, i));
}

// The field holds maxLen + 1 bytes; a length byte above maxLen is cut to it.
std::string ReadShortStringRaw(const uint8_t* field, size_t maxLen) {
    size_t len = field[0];
    if (len > maxLen) len = maxLen;
    return std::string(reinterpret_cast<const char*>(field + 1), len);
}
// Cuts by bytes, at maxLen or 255, and zeroes the whole field first so no earlier text remains
// behind a shorter one.
void WriteShortStringRaw(uint8_t* field, size_t maxLen, std::string_view raw) {
    size_t len = raw.size() < maxLen ? raw.size() : maxLen;
    if (len > 255) len = 255;
    std::memset(field, 0, maxLen + 1);
    field[0] = static_cast<uint8_t>(len);
    std::memcpy(field + 1, raw.data(), len);
}
std::string ReadShortString(const uint8_t* field, size_t maxLen, std::string_view cp) {
    return AnsiToUtf8(ReadShortStringRaw(field, maxLen), cp);
}
void WriteShortString(uint8_t* field, size_t maxLen, std::string_view utf8, std::string_view cp) {
    WriteShortStringRaw(field, maxLen, Utf8ToAnsi(utf8, cp));
}

}  // namespace qmx
