// Drawing basics shared by every canvas target: colours, points and
// rectangles, the device constants the drawing code passes around, and the
// pen, brush and font settings objects (persistents with published
// properties and a change notification; the chart library derives from them
// and streams their properties first).
//
// Colours are TColor 0x00BBGGRR. Values with the top bit set are system
// colours (0xFF0000nn, nn the index), resolved by ColorToRGB (colors.h) before any
// pixel arithmetic; clNone 0x1FFFFFFF and clDefault 0x20000000 are markers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/components/component.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

using TColor = int32_t;

inline constexpr TColor kColorBlack = 0x000000;
inline constexpr TColor kColorWhite = 0xFFFFFF;
// Default font colour: the system's window text colour.
inline constexpr TColor kColorWindowText = static_cast<TColor>(0xFF000008u);

constexpr TColor RGB(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(TColor c) { return c & 0xFF; }
constexpr int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(TColor c) { return (c >> 16) & 0xFF; }

struct TPoint {
    int X = 0;
    int Y = 0;
    constexpr bool operator==(const TPoint&) const = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    constexpr bool operator==(const TSize&) const = default;
};

// Left/top inclusive, right/bottom exclusive (the drawing conventions follow).
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool operator==(const TRect&) const = default;
};
constexpr TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }
constexpr TRect Bounds(int l, int t, int w, int h) { return TRect{l, t, l + w, t + h}; }

// ---- device constants ---------------------------------------------------------
// Raster operations of pens (binary: pen P, destination D).
enum : int {
    R2_BLACK = 1,
    R2_NOTMERGEPEN = 2,
    R2_MASKNOTPEN = 3,
    R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5,
    R2_NOT = 6,
    R2_XORPEN = 7,
    R2_NOTMASKPEN = 8,
    R2_MASKPEN = 9,
    R2_NOTXORPEN = 10,
    R2_NOP = 11,
    R2_MERGENOTPEN = 12,
    R2_COPYPEN = 13,
    R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15,
    R2_WHITE = 16
};
// Ternary raster operations of block transfers (source S, pattern P, destination D).
enum : uint32_t {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328,
    NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6,
    MERGECOPY = 0x00C000CA,
    MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021,
    PATPAINT = 0x00FB0A09,
    PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062
};
// Pen styles of device pens (TLogPen::Style).
enum : uint32_t {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
    PS_USERSTYLE = 7,
    PS_ALTERNATE = 8,
    PS_STYLE_MASK = 0x0000000F,
    PS_ENDCAP_ROUND = 0x0000,
    PS_ENDCAP_SQUARE = 0x0100,
    PS_ENDCAP_FLAT = 0x0200,
    PS_ENDCAP_MASK = 0x0F00,
    PS_JOIN_ROUND = 0x0000,
    PS_JOIN_BEVEL = 0x1000,
    PS_JOIN_MITER = 0x2000,
    PS_JOIN_MASK = 0xF000,
    PS_COSMETIC = 0x00000,
    PS_GEOMETRIC = 0x10000,
    PS_TYPE_MASK = 0xF0000
};
// Hatch styles of device brushes.
enum : int { HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5 };
// Background modes.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
// Text alignment flags.
enum : unsigned {
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
    TA_RTLREADING = 256,
    TA_HORZ_MASK = 6,
    TA_VERT_MASK = 24
};
// ExtTextOut options.
enum : unsigned { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };
// Mapping modes.
enum : int {
    MM_TEXT = 1,
    MM_LOMETRIC = 2,
    MM_HIMETRIC = 3,
    MM_LOENGLISH = 4,
    MM_HIENGLISH = 5,
    MM_TWIPS = 6,
    MM_ISOTROPIC = 7,
    MM_ANISOTROPIC = 8
};
// Region combination and clip modes.
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
// Region complexity results.
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
// Arc directions and polygon fill modes.
enum : int { AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2 };
enum : int { ALTERNATE = 1, WINDING = 2 };
// Font weights, qualities and charsets used by the drawing code.
enum : int { FW_NORMAL = 400, FW_BOLD = 700 };
enum : uint8_t {
    DEFAULT_QUALITY = 0,
    DRAFT_QUALITY = 1,
    PROOF_QUALITY = 2,
    NONANTIALIASED_QUALITY = 3,
    ANTIALIASED_QUALITY = 4,
    CLEARTYPE_QUALITY = 5
};
enum : uint8_t { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, EASTEUROPE_CHARSET = 238 };
enum : uint8_t { DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2 };
inline constexpr TColor CLR_INVALID = static_cast<TColor>(0xFFFFFFFFu);
// Device capabilities (TCanvas::GetDeviceCaps): sizes in millimetres and
// pixels, resolution in pixels per inch.
enum : int { HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, LOGPIXELSX = 88, LOGPIXELSY = 90 };

// ---- settings objects ----------------------------------------------------------
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
QMX_ENUM_NAMES(TPenStyle, "psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame",
               "psUserStyle", "psAlternate")

enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
QMX_ENUM_NAMES(TPenMode, "pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot", "pmMaskPenNot",
               "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask", "pmXor", "pmNotXor")
// R2_* code of a pen mode.
int PenModeToROP2(TPenMode mode);

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
QMX_ENUM_NAMES(TBrushStyle, "bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross",
               "bsDiagCross")

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
QMX_ENUM_NAMES(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")
using TFontStyles = TSet<TFontStyle>;

enum TFontPitch { fpDefault, fpVariable, fpFixed };
QMX_ENUM_NAMES(TFontPitch, "fpDefault", "fpVariable", "fpFixed")

using TFontCharset = uint8_t;

class TCanvas;

// A picture that can draw itself on a canvas (bitmaps, metafiles, icons).
class TGraphic : public TPersistent {
    QMX_DECLARE_CLASS(TGraphic)
public:
    virtual bool Empty() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // Draws the picture stretched into rect (logical units of the canvas).
    virtual void Draw(TCanvas& canvas, const TRect& rect) const = 0;
    // The pixels as 0xAARRGGBB rows, top-down, for pictures that have pixels
    // (pattern brushes tile them); false for the others.
    virtual bool ToArgb32(std::vector<uint32_t>& argb, int& width, int& height) const { return false; }
    bool Transparent = false;
    TEvent<void(TObject&)> OnChange;

protected:
    void Changed() {
        if (OnChange) OnChange(*this);
    }
};

// Base of pen, brush and font: OnChange after each change of a property.
class TGraphicsObject : public TPersistent {
    QMX_DECLARE_CLASS(TGraphicsObject)
public:
    TEvent<void(TObject&)> OnChange;

protected:
    virtual void Changed();
};

class TPen : public TGraphicsObject {
    QMX_DECLARE_CLASS(TPen)
public:
    TColor GetColor() const { return color_; }
    void SetColor(TColor v);
    int GetWidth() const { return width_; }
    void SetWidth(int v);
    TPenStyle GetStyle() const { return style_; }
    void SetStyle(TPenStyle v);
    TPenMode GetMode() const { return mode_; }
    void SetMode(TPenMode v);
    void Assign(const TPersistent& source) override;
    // Assign from a source known to be a pen, without the type check.
    void AssignPen(const TPen& source);

private:
    TColor color_ = kColorBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
};

class TBrush : public TGraphicsObject {
    QMX_DECLARE_CLASS(TBrush)
public:
    TColor GetColor() const { return color_; }
    void SetColor(TColor v);
    TBrushStyle GetStyle() const { return style_; }
    void SetStyle(TBrushStyle v);
    // Pattern picture (not owned); while set it takes the place of the style.
    const TGraphic* GetBitmap() const { return bitmap_; }
    void SetBitmap(const TGraphic* v);
    void Assign(const TPersistent& source) override;

private:
    TColor color_ = kColorWhite;
    TBrushStyle style_ = bsSolid;
    const TGraphic* bitmap_ = nullptr;
};

// Font by family name and size in points (or Height in pixels: negative is
// the character height, positive the cell height) at PixelsPerInch.
class TFont : public TGraphicsObject {
    QMX_DECLARE_CLASS(TFont)
public:
    std::string GetName() const { return name_; }
    void SetName(const std::string& v);
    int GetSize() const;
    void SetSize(int points);
    int GetHeight() const { return height_; }
    void SetHeight(int v);
    TFontStyles GetStyle() const { return style_; }
    void SetStyle(TFontStyles v);
    TFontCharset GetCharset() const { return charset_; }
    void SetCharset(TFontCharset v);
    TFontPitch GetPitch() const { return pitch_; }
    void SetPitch(TFontPitch v);
    TColor GetColor() const { return color_; }
    void SetColor(TColor v);
    // Escapement and orientation in tenths of a degree, counter-clockwise.
    int GetOrientation() const { return orientation_; }
    void SetOrientation(int v);
    // Resolution Size converts at (96 offscreen; the device's otherwise).
    int PixelsPerInch = 96;
    void Assign(const TPersistent& source) override;

private:
    std::string name_ = "MS Sans Serif";
    int height_ = -11;  // 8 points at 96 pixels per inch
    TFontStyles style_;
    TFontCharset charset_ = DEFAULT_CHARSET;
    TFontPitch pitch_ = fpDefault;
    TColor color_ = kColorWindowText;
    int orientation_ = 0;
};

// Integer multiply-divide rounded to nearest (halves away from zero), as
// font sizes and mapping modes compute.
int MulDiv(int a, int b, int c);

}  // namespace qmx
