// Text encodings: the program works in UTF-8; files of the measuring system
// store single-byte ANSI text (Windows-1250 unless the setting says otherwise)
// and some logs UTF-16LE.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qmx {

inline constexpr std::string_view kDefaultAnsiCodePage = "CP1250";

// Characters the code page cannot hold become '?'. Bad UTF-8 input bytes are
// treated as their own code points. Never throws.
std::string Utf8ToAnsi(std::string_view utf8, std::string_view codePage = kDefaultAnsiCodePage);
std::string AnsiToUtf8(std::string_view ansi, std::string_view codePage = kDefaultAnsiCodePage);
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// Little-endian byte form of UTF-16 text (no byte-order mark).
std::string Utf8ToUtf16LEBytes(std::string_view utf8);
std::string Utf16LEBytesToUtf8(std::string_view bytes);
bool IsValidUtf8(std::string_view s);
// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);
// The bytes that begin a two-byte character of a double-byte ANSI code page
// ("CP932": 0x81-0x9F and 0xE0-0xFC; also CP936, CP949, CP950); none for a
// single-byte one such as "CP1250" or any other name.
std::bitset<256> LeadBytes(std::string_view codePage);
// Ordinal comparison of two UTF-8 texts by their UTF-16 code units (a
// character beyond the first plane sorts by its first half, below U+E000);
// bytes that are no UTF-8 count as the code points of their values.
// Negative, 0 or positive.
int CompareUtf16Units(std::string_view a, std::string_view b);
// Number of code points (for cutting texts "to N characters").
size_t Utf8Length(std::string_view s);
// The first n code points.
std::string Utf8Left(std::string_view s, size_t n);

// ---- short strings in fixed-size fields ------------------------------------
// A field of maximum length N occupies N + 1 bytes: the length byte and the
// characters; the rest carries no meaning.
// Reads the raw characters (the length byte is clamped to the field).
std::string ReadShortStringRaw(const uint8_t* field, size_t maxLen);
// Writes a length byte and the characters, cut to maxLen; the rest of the field
// (maxLen + 1 bytes in all) is zero-filled.
void WriteShortStringRaw(uint8_t* field, size_t maxLen, std::string_view raw);
// The same with conversion between UTF-8 and the ANSI code page.
std::string ReadShortString(const uint8_t* field, size_t maxLen, std::string_view codePage = kDefaultAnsiCodePage);
void WriteShortString(uint8_t* field, size_t maxLen, std::string_view utf8,
                      std::string_view codePage = kDefaultAnsiCodePage);

}  // namespace qmx
