#include "platform/graphics/colors.h"

#include <array>

#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

namespace {

constexpr int32_t rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// The classic desktop scheme; fixed so that every render is the same on any
// machine.
constexpr std::array<int32_t, 31> kClassicScheme = {
    rgb(212, 208, 200),  //  0 scroll bar
    rgb(58, 110, 165),  //  1 desktop
    rgb(10, 36, 106),  //  2 active caption
    rgb(128, 128, 128),  //  3 inactive caption
    rgb(212, 208, 200),  //  4 menu
    rgb(255, 255, 255),  //  5 window
    rgb(0, 0, 0),  //  6 window frame
    rgb(0, 0, 0),  //  7 menu text
    rgb(0, 0, 0),  //  8 window text
    rgb(255, 255, 255),  //  9 caption text
    rgb(212, 208, 200),  // 10 active border
    rgb(212, 208, 200),  // 11 inactive border
    rgb(128, 128, 128),  // 12 application work space
    rgb(10, 36, 106),  // 13 highlight
    rgb(255, 255, 255),  // 14 highlight text
    rgb(212, 208, 200),  // 15 button face
    rgb(128, 128, 128),  // 16 button shadow
    rgb(128, 128, 128),  // 17 grey text
    rgb(0, 0, 0),  // 18 button text
    rgb(212, 208, 200),  // 19 inactive caption text
    rgb(255, 255, 255),  // 20 button highlight
    rgb(64, 64, 64),  // 21 3D dark shadow
    rgb(212, 208, 200),  // 22 3D light
    rgb(0, 0, 0),  // 23 tooltip text
    rgb(255, 255, 225),  // 24 tooltip background
    rgb(181, 181, 181),  // 25 (unused slot)
    rgb(0, 0, 128),  // 26 hot-tracked item
    rgb(166, 202, 240),  // 27 active caption gradient
    rgb(192, 192, 192),  // 28 inactive caption gradient
    rgb(10, 36, 106),  // 29 menu highlight
    rgb(212, 208, 200),  // 30 menu bar
};

constexpr TColorIdent kIdents[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

}  // namespace

int32_t GetSysColor(int index) {
    if (index < 0 || index >= static_cast<int>(kClassicScheme.size())) return 0;
    return kClassicScheme[static_cast<size_t>(index)];
}

int32_t ColorToRGB(TColor color) {
    if (color < 0) return GetSysColor(color & 0xFF);
    return color;
}

const TIntegerType& ColorPropertyType() {
    static const auto entries = [] {
        std::array<TIdentMapEntry, std::size(kIdents)> a{};
        for (size_t i = 0; i < a.size(); ++i) a[i] = {kIdents[i].value, kIdents[i].name};
        return a;
    }();
    static const TIntegerType type{"TColor", entries};
    return type;
}

const TColorIdent* ColorIdentTable(size_t& count) {
    count = std::size(kIdents);
    return kIdents;
}

bool ColorToIdent(TColor color, std::string& ident) {
    for (const auto& e : kIdents)
        if (e.value == color) {
            ident = e.name;
            return true;
        }
    return false;
}

bool IdentToColor(std::string_view ident, TColor& color) {
    for (const auto& e : kIdents)
        if (SameText(ident, e.name)) {
            color = e.value;
            return true;
        }
    return false;
}

std::string ColorToString(TColor color) {
    std::string s;
    if (ColorToIdent(color, s)) return s;
    return "$" + IntToHex(static_cast<uint32_t>(color), 8);
}

TColor StringToColor(std::string_view s) {
    TColor c = 0;
    if (IdentToColor(s, c)) return c;
    int64_t v = 0;
    // Hexadecimal forms cover the full 32 bits (system colours); decimals
    // must fit a signed or unsigned 32-bit value.
    if (!TryStrToInt(s, v) || v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX))
        throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return static_cast<TColor>(static_cast<uint32_t>(v));
}

}  // namespace qmx
