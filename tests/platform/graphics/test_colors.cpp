/*
 * Pins the numeric values of the named colours and the conversions between number, RGB and text
 * that stored forms depend on. One test fixes the system colour values, the next resolves them
 * through a fixed scheme, and the others run the identifier table and literal strings through the
 * text conversions in both directions. ColorToString falls back to eight hex digits where the
 * table has no name, and StringToColor takes names, hex and decimal. IdentToColor and ColorToIdent
 * know names only: on a miss they answer false and leave their output untouched.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/graphics/colors.h"
#include "platform/rtl/sysutils.h"

using namespace qmx;

TEST(Colors, SystemColourValuesCarryTheirIndexInTheLowByte) {
    // Values as form streams hold them.
    EXPECT_EQ(static_cast<uint32_t>(clBtnShadow), 0xFF000010u);
    EXPECT_EQ(static_cast<uint32_t>(clBtnHighlight), 0xFF000014u);
    EXPECT_EQ(static_cast<uint32_t>(clInfoBk), 0xFF000018u);
    EXPECT_EQ(static_cast<uint32_t>(clBtnFace), 0xFF00000Fu);
    EXPECT_EQ(static_cast<uint32_t>(clScrollBar), 0xFF000000u);
    EXPECT_EQ(static_cast<uint32_t>(clMenuBar), 0xFF00001Eu);
    EXPECT_EQ(clNone, 0x1FFFFFFF);
    EXPECT_EQ(clDefault, 0x20000000);
}

TEST(Colors, ColorToRGBResolvesFromTheFixedClassicScheme) {
    struct Case {
        TColor in;
        int32_t rgb;
    } cases[] = {
        {clBtnFace, 0xC8D0D4},
        {clBtnShadow, 0x808080},
        {clBtnHighlight, 0xFFFFFF},
        {clWindow, 0xFFFFFF},
        {clWindowText, 0x000000},
        {clInfoBk, 0xE1FFFF},
        {clInfoText, 0x000000},
        {clHighlight, 0x6A240A},
        {clHighlightText, 0xFFFFFF},
        {cl3DDkShadow, 0x404040},
        {clActiveCaption, 0x6A240A},
        {clGrayText, 0x808080},
        // Older streams set only the top bit.
        {static_cast<TColor>(0x80000005u), 0xFFFFFF},
        {static_cast<TColor>(0x8000000Fu), 0xC8D0D4},
        // Plain colours and the two markers pass unchanged.
        {clRed, 0x0000FF},
        {0x123456, 0x123456},
        {clNone, clNone},
        {clDefault, clDefault},
        // An index beyond the scheme is black rather than a stray read.
        {static_cast<TColor>(0xFF0000FFu), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ColorToRGB(c.in), c.rgb) << std::hex << static_cast<uint32_t>(c.in);
    // Red sits in the low byte and blue in the third, so 0xE1FFFF splits into red 255, green 255
    // and blue 0xE1 = 225.
    EXPECT_EQ(GetRValue(ColorToRGB(clInfoBk)), 255);
    EXPECT_EQ(GetGValue(ColorToRGB(clInfoBk)), 255);
    EXPECT_EQ(GetBValue(ColorToRGB(clInfoBk)), 225);
}

TEST(Colors, EveryIdentifierRoundTripsAndNamesAreUnique) {
    size_t n = 0;
    const TColorIdent* t = ColorIdentTable(n);
    ASSERT_EQ(n, 52u);
    std::set<std::string> names;
    for (size_t i = 0; i < n; ++i) {
        // The second member of insert's result is false for a name already seen. Two entries
        // sharing one value would fail at the ident comparison instead, since a value can print
        // under one name only.
        EXPECT_TRUE(names.insert(t[i].name).second) << t[i].name;
        std::string ident;
        ASSERT_TRUE(ColorToIdent(t[i].value, ident));
        EXPECT_EQ(ident, t[i].name);
        EXPECT_EQ(StringToColor(t[i].name), t[i].value);
        EXPECT_EQ(ColorToString(t[i].value), t[i].name);
    }
    std::vector<std::string> listed;
    GetColorValues([&](const std::string& s) { listed.push_back(s); });
    ASSERT_EQ(listed.size(), n);
    EXPECT_EQ(listed.front(), "clBlack");
    EXPECT_EQ(listed.back(), "clWindowText");
}

TEST(Colors, StringForms) {
    EXPECT_EQ(ColorToString(0xFF8000), "$00FF8000");
    EXPECT_EQ(ColorToString(1), "$00000001");
    EXPECT_EQ(ColorToString(static_cast<TColor>(0x80000005u)), "$80000005");
    // The grey aliases are constants only; they print under the table's name.
    EXPECT_EQ(ColorToString(clLtGray), "clSilver");
    EXPECT_EQ(ColorToString(clDkGray), "clGray");
    TColor alias = 0;
    EXPECT_FALSE(IdentToColor("clLtGray", alias));

    struct Case {
        const char* text;
        TColor value;
    } cases[] = {
        {"clred", clRed},           {"CLBTNFACE", clBtnFace},  {"$00FF8000", 0xFF8000},
        {"$FF000010", clBtnShadow}, {"0x0000FF", clRed},       {"255", 255},
        {"-16777201", clBtnFace},   {"4278190095", clBtnFace}, {"$1FFFFFFF", clNone},
    };
    // Decimal text may be signed or unsigned: -16777201 and 4278190095 are the same 32 bits,
    // 0xFF00000F, which is clBtnFace.
    for (const auto& c : cases) EXPECT_EQ(StringToColor(c.text), c.value) << c.text;

    // 4294967296 is 2^32 and -2147483649 is one below the smallest 32-bit integer, so both are out
    // of range; the nine hex digits of the last entry are too.
    for (const char* bad : {"", "clRedd", "Red", "$", "12x", "4294967296", "-2147483649", "$1FFFFFFFF"})
        EXPECT_THROW(StringToColor(bad), EConvertError) << bad;

    TColor c = 7;
    EXPECT_FALSE(IdentToColor("$00000001", c));
    EXPECT_EQ(c, 7);
    std::string ident = "x";
    EXPECT_FALSE(ColorToIdent(0x123456, ident));
    EXPECT_EQ(ident, "x");
}
