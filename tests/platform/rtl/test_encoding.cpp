// Code-page, UTF-16 and short-string conversions. Code-page bytes are checked
// against Python's codecs as well as against a table taken from them.
#include "platform/rtl/encoding.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace qmx {
namespace {

const std::string kPolish = "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ";
// 'ąćęłńóśźżĄĆĘŁŃÓŚŹŻ'.encode('cp1250')
const std::string kPolish1250 = "\xb9\xe6\xea\xb3\xf1\xf3\x9c\x9f\xbf\xa5\xc6\xca\xa3\xd1\xd3\x8c\x8f\xaf";

std::string Hex(std::string_view s) {
    std::string r;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        r += buf;
    }
    return r;
}

// Hex digits printed by Debian's Python for text.encode(codec).
std::string PythonEncode(const std::string& text, const std::string& codec) {
    const std::string cmd =
        std::string(QMX_PYTHON) + " -c \"import sys; print(sys.argv[1].encode('" + codec + "').hex())\" '" + text + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "popen failed";
    std::string out;
    std::array<char, 256> buf{};
    while (fgets(buf.data(), static_cast<int>(buf.size()), p)) out += buf.data();
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

TEST(CodePage, PolishLettersMatchPythonsCp1250AndRoundTrip) {
    EXPECT_EQ(Hex(Utf8ToAnsi(kPolish)), Hex(kPolish1250));
    EXPECT_EQ(Hex(Utf8ToAnsi(kPolish)), PythonEncode(kPolish, "cp1250"));
    const std::string mixed = "Pomiar: Łódź, €12 „x” – ok";
    EXPECT_EQ(Hex(Utf8ToAnsi(mixed, "CP1250")), PythonEncode(mixed, "cp1250"));
    EXPECT_EQ(AnsiToUtf8(kPolish1250), kPolish);
    EXPECT_EQ(AnsiToUtf8(Utf8ToAnsi(mixed)), mixed);
    // The code page is a parameter; a bare number is accepted as the setting holds it.
    EXPECT_EQ(Hex(Utf8ToAnsi("ąé", "1250")), Hex("\xb9\xe9"));
    EXPECT_EQ(Hex(Utf8ToAnsi("Жж", "CP1251")), PythonEncode("Жж", "cp1251"));
    EXPECT_EQ(AnsiToUtf8("\xd6\xf6", "1251"), "Цц");
}

TEST(CodePage, UnmappableAndMalformedInputNeverFails) {
    // Characters the code page cannot hold become '?'.
    EXPECT_EQ(Utf8ToAnsi("a\xe4\xb8\xad"
                         "b😀c"),
              "a?b?c");
    // A byte that starts no UTF-8 sequence stands for the code point of its value:
    // 0xE9 is 'é', which CP1250 holds at 0xE9.
    EXPECT_EQ(Hex(Utf8ToAnsi("x\xe9y")), Hex("x\xe9y"));
    // Truncated sequence at the end.
    EXPECT_EQ(Utf8ToAnsi("ab\xc5").size(), 3u);
    // Bytes CP1250 leaves undefined read as the code point of the same value and go back unchanged.
    const std::string undefinedBytes = "\x81\x83\x88\x90\x98";
    const std::string read = AnsiToUtf8(undefinedBytes);
    EXPECT_TRUE(IsValidUtf8(read));
    EXPECT_EQ(read, "\xc2\x81\xc2\x83\xc2\x88\xc2\x90\xc2\x98");
    EXPECT_EQ(Hex(Utf8ToAnsi(read)), Hex(undefinedBytes));
    // An unknown code page falls back to the default one.
    EXPECT_EQ(Hex(Utf8ToAnsi("ł", "NO-SUCH-CODEPAGE")), "b3");
    EXPECT_EQ(AnsiToUtf8("plain"), "plain");
    EXPECT_EQ(Utf8ToAnsi(""), "");
}

// Texts of ASCII alone are left as they are; one letter beyond ASCII at any
// place (either side of an eight-byte step) still goes through the code page.
TEST(CodePage, AsciiTextsAndOneLetterAnywhere) {
    std::string ascii;
    for (int c = 0; c < 0x80; ++c) ascii += static_cast<char>(c);
    for (const char* page : {"CP1250", "1252", "CP932"}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(Hex(Utf8ToAnsi(ascii, page)), Hex(ascii));
        EXPECT_EQ(Hex(AnsiToUtf8(ascii, page)), Hex(ascii));
    }
    const std::string printable = "0123456789abcdefghij";
    EXPECT_EQ(Hex(Utf8ToAnsi(printable)), PythonEncode(printable, "cp1250"));
    for (size_t at = 0; at <= 17; ++at) {
        SCOPED_TRACE(at);
        const std::string text = printable.substr(0, at) + "\u0142" + printable.substr(at, 17 - at);
        EXPECT_EQ(Hex(Utf8ToAnsi(text)), PythonEncode(text, "cp1250"));
        EXPECT_EQ(AnsiToUtf8(Utf8ToAnsi(text)), text);
    }
}

TEST(Utf16, SurrogatePairsAndBadUnits) {
    const std::string clef = "𝄞";  // U+1D11E
    EXPECT_EQ(Hex(Utf8ToUtf16LEBytes(clef)), "34d81edd");
    EXPECT_EQ(Hex(Utf8ToUtf16LEBytes("Aż")), PythonEncode("Aż", "utf-16le"));
    const std::u16string units = Utf8ToUtf16("a" + clef + "ł");
    ASSERT_EQ(units.size(), 4u);
    EXPECT_EQ(units[1], 0xD834);
    EXPECT_EQ(units[2], 0xDD1E);
    EXPECT_EQ(units[3], 0x0142);
    EXPECT_EQ(Utf16ToUtf8(units), "a" + clef + "ł");
    EXPECT_EQ(Utf16LEBytesToUtf8(Utf8ToUtf16LEBytes(kPolish)), kPolish);
    // A lone surrogate or an odd last byte becomes U+FFFD; the rest survives.
    EXPECT_EQ(Utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy");
    EXPECT_EQ(Utf16LEBytesToUtf8(std::string("a\0b", 3)), "a\xEF\xBF\xBD");
    EXPECT_EQ(Utf16LEBytesToUtf8(""), "");
    // Each unit below 0x80 is its one byte, NUL included; 0x80 takes two.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a\0\x7F", 3)), std::string("a\0\x7F", 3));
    EXPECT_EQ(Utf16ToUtf8(u"a\x80"), "a\xC2\x80");
    EXPECT_EQ(Utf16ToUtf8(u""), "");
}

TEST(Utf8, ValidityLengthAndPrefix) {
    EXPECT_TRUE(IsValidUtf8(kPolish));
    EXPECT_TRUE(IsValidUtf8("𝄞 plain"));
    EXPECT_FALSE(IsValidUtf8("\xc0\xaf"));  // overlong '/'
    EXPECT_FALSE(IsValidUtf8("\xed\xa0\x80"));  // encoded surrogate
    EXPECT_FALSE(IsValidUtf8("\xf4\x90\x80\x80"));  // beyond U+10FFFF
    EXPECT_FALSE(IsValidUtf8("ab\xc5"));  // truncated
    EXPECT_FALSE(IsValidUtf8(kPolish1250));
    EXPECT_EQ(Utf8Length(kPolish), 18u);
    EXPECT_EQ(Utf8Left(kPolish, 3), "ąćę");
    EXPECT_EQ(Utf8Left("ab", 5), "ab");
}

TEST(ShortString, LengthByteIsClampedToTheField) {
    uint8_t field[6] = {200, 'a', 'b', 'c', 'd', 'e'};
    EXPECT_EQ(ReadShortStringRaw(field, 5), "abcde");
    field[0] = 2;
    EXPECT_EQ(ReadShortStringRaw(field, 5), "ab");
    uint8_t polish[4] = {3, 0xb3, 0xf3, 0x9f};
    EXPECT_EQ(ReadShortString(polish, 3), "łóź");
    uint8_t empty[3] = {0, 'x', 'y'};
    EXPECT_EQ(ReadShortString(empty, 2), "");
}

TEST(ShortString, WritingCutsWholeCharactersAndZeroFills) {
    uint8_t field[8];
    std::fill(std::begin(field), std::end(field), 0xEE);
    WriteShortString(field, 5, "Łódź 2024");
    const uint8_t expected[8] = {5, 0xa3, 0xf3, 0x64, 0x9f, 0x20, 0, 0};
    EXPECT_EQ(std::string(field, field + 6), std::string(expected, expected + 6));
    EXPECT_EQ(field[6], 0xEE);  // outside the field
    WriteShortString(field, 5, "ab");
    EXPECT_EQ(field[0], 2);
    for (int i = 3; i < 6; ++i) EXPECT_EQ(field[i], 0) << i;
    EXPECT_EQ(ReadShortString(field, 5), "ab");
    // Multi-byte code page: a character that does not fit whole is left out.
    uint8_t wide[5];
    WriteShortString(wide, 4, "a日本", "CP932");
    EXPECT_EQ(wide[0], 3);
    EXPECT_EQ(Hex(std::string(wide + 1, wide + 4)), PythonEncode("a日", "cp932"));
    EXPECT_EQ(wide[4], 0);
    // Fields longer than a length byte can say hold 255 characters.
    std::vector<uint8_t> big(301, 0xEE);
    WriteShortStringRaw(big.data(), 300, std::string(400, 'x'));
    EXPECT_EQ(big[0], 255);
    EXPECT_EQ(big[255], 'x');
    EXPECT_EQ(big[256], 0);
    EXPECT_EQ(ReadShortStringRaw(big.data(), 300).size(), 255u);
}

// Lead bytes by the code pages' published tables.
TEST(LeadBytes, MultiByteCodePagesOnly) {
    struct Case {
        const char* codePage;
        std::vector<std::pair<int, int>> ranges;
    } cases[] = {
        {"CP1250", {}},
        {"1250", {}},
        {"CP1252", {}},
        {"cp932", {{0x81, 0x9F}, {0xE0, 0xFC}}},
        {"CP932", {{0x81, 0x9F}, {0xE0, 0xFC}}},
        {"CP936", {{0x81, 0xFE}}},
        {"CP949", {{0x81, 0xFE}}},
        {"CP950", {{0x81, 0xFE}}},
        {"no such code page", {}},
    };
    for (const Case& c : cases) {
        std::bitset<256> want;
        for (auto [lo, hi] : c.ranges)
            for (int b = lo; b <= hi; ++b) want.set(b);
        EXPECT_EQ(LeadBytes(c.codePage), want) << c.codePage;
    }
}

// UTF-16 order against the converter's UTF-16 text compared unit by unit.
TEST(CompareUtf16Units, OrdersByCodeUnits) {
    const std::vector<std::string> texts = {
        "",       "a",          "B",          "ab",         "abc",         "ą",       "Ą",    "\uFFFD", "\uE000",
        "\uD7FF", "\U0001F600", "\U0001F601", "\U00010000", "x\U0001F600", "x\uFFFD", "\xff", "\xc3",   "\xc3\xbf"};
    const auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = 0; j < texts.size(); ++j) {
            const std::u16string a = Utf8ToUtf16(texts[i]), b = Utf8ToUtf16(texts[j]);
            const int want = a < b ? -1 : a > b ? 1 : 0;
            EXPECT_EQ(sign(CompareUtf16Units(texts[i], texts[j])), want) << Hex(texts[i]) << " " << Hex(texts[j]);
        }
}

}  // namespace
}  // namespace qmx
