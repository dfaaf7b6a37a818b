// Colour values 0x00BBGGRR, the named colours and the system colours.
//
// System colours carry their index in the low byte with the high byte set
// (0xFF0000nn; values with only the top bit set, 0x800000nn, as older
// streams hold them, resolve the same way). They are resolved from one fixed
// classic scheme, never from the desktop, so renders are reproducible.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics/graphics.h"

namespace qmx {

// Named colours.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;

// Draws nothing / takes the element's default colour.
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor SystemColor(int index) { return static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(index)); }

inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);
inline constexpr TColor clHotLight = SystemColor(26);
inline constexpr TColor clGradientActiveCaption = SystemColor(27);
inline constexpr TColor clGradientInactiveCaption = SystemColor(28);
inline constexpr TColor clMenuHighlight = SystemColor(29);
inline constexpr TColor clMenuBar = SystemColor(30);

// RGB of a system colour index from the fixed classic scheme (0x00BBGGRR);
// unknown indexes give black.
int32_t GetSysColor(int index);

// Negative values (system colours) are looked up by their low byte; every
// other value, clNone and clDefault included, is returned unchanged.
int32_t ColorToRGB(TColor color);

// Identifier of a colour ("clRed", "clBtnFace"); false for colours without one.
bool ColorToIdent(TColor color, std::string& ident);
// Colour of an identifier (ASCII case-insensitive); false for unknown names.
bool IdentToColor(std::string_view ident, TColor& color);
// The identifier, else "$" followed by eight hexadecimal digits ("$00FF8000").
std::string ColorToString(TColor color);
// An identifier or an integer ("$00FF8000", "0x..", decimal, signed);
// anything else raises EConvertError.
TColor StringToColor(std::string_view s);

// Calls proc with every identifier, in table order (colour pickers list them).
template <class Proc>
void GetColorValues(Proc&& proc);

struct TColorIdent {
    TColor value;
    const char* name;
};
// The identifier table in its fixed order.
const TColorIdent* ColorIdentTable(size_t& count);

struct TIntegerType;  // typinfo.h
// The colour type of published properties: colours with a name are streamed
// by it ("clBtnFace"), others as numbers.
const TIntegerType& ColorPropertyType();

template <class Proc>
void GetColorValues(Proc&& proc) {
    size_t n = 0;
    const TColorIdent* t = ColorIdentTable(n);
    for (size_t i = 0; i < n; ++i) proc(std::string(t[i].name));
}

}  // namespace qmx
