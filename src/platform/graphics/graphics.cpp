/*
 * Keeps the state of pens, brushes and fonts and tells listeners when it changes. A setter
 * compares the new value with the stored one, writes it and then calls Changed(), so an OnChange
 * handler already sees the updated object. Assign writes the fields of a source of the same class
 * directly and notifies once at the end; a source of another class goes to the base class. Font
 * size is not stored: it is computed through MulDiv from the pixel height and PixelsPerInch. The
 * property tables name the same getters and setters that code calls.
 */
#include "platform/graphics/graphics.h"
#include "platform/graphics/colors.h"

#include <cstdlib>

namespace qmx {

// The product is formed in 64 bits, so a * b cannot overflow. Rounding works on magnitudes and the
// sign is put back last, which sends halves away from zero: MulDiv(8, 96, 72) is (768 + 36) / 72 =
// 11, and with -8 it is -11. A zero divisor yields -1, which a caller cannot tell from a real
// result of -1.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const int64_t p = static_cast<int64_t>(a) * b;
    const int64_t half = std::llabs(c) / 2;
    const bool neg = (p < 0) != (c < 0);
    const int64_t q = (std::llabs(p) + half) / std::llabs(c);
    return static_cast<int>(neg ? -q : q);
}

int PenModeToROP2(TPenMode mode) {
    // Indexed by the ordinal of TPenMode, so the order must follow that enum, not the R2_ values:
    // pmXor is 14 and picks R2_XORPEN, which is 7.
    static constexpr int kCodes[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                     R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                     R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                     R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
    const int i = static_cast<int>(mode);
    // A mode outside the enum, such as a cast integer, draws as a plain copy pen instead of
    // reading past the table.
    return i >= 0 && i < 16 ? kCodes[i] : R2_COPYPEN;
}

// clang-format off
QMX_BEGIN_CLASS(TGraphic, TPersistent)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TGraphicsObject, TPersistent)
QMX_END_CLASS()
// clang-format on

void TGraphicsObject::Changed() {
    if (OnChange) OnChange(*this);
}

// ---- pen ----------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPen, TGraphicsObject)
    .Int("Color", &TPen::GetColor, &TPen::SetColor).Default(kColorBlack).Idents(ColorPropertyType())
    .Enum("Mode", &TPen::GetMode, &TPen::SetMode).Default(pmCopy)
    .Enum("Style", &TPen::GetStyle, &TPen::SetStyle).Default(psSolid)
    .Int("Width", &TPen::GetWidth, &TPen::SetWidth).Default(1)
QMX_END_CLASS()
// clang-format on

void TPen::SetColor(TColor v) {
    if (v != color_) {
        color_ = v;
        Changed();
    }
}
void TPen::SetWidth(int v) {
    if (v != width_) {
        width_ = v;
        Changed();
    }
}
void TPen::SetStyle(TPenStyle v) {
    if (v != style_) {
        style_ = v;
        Changed();
    }
}
void TPen::SetMode(TPenMode v) {
    if (v != mode_) {
        mode_ = v;
        Changed();
    }
}

void TPen::Assign(const TPersistent& source) {
    if (auto* p = dynamic_cast<const TPen*>(&source)) {
        AssignPen(*p);
        return;
    }
    TGraphicsObject::Assign(source);
}

// Writes the fields directly because going through the setters could fire OnChange up to four
// times, with half-copied states in between. The notification comes even when nothing differs, and
// the target keeps its own OnChange handler.
void TPen::AssignPen(const TPen& source) {
    color_ = source.color_;
    width_ = source.width_;
    style_ = source.style_;
    mode_ = source.mode_;
    Changed();
}

// ---- brush --------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TBrush, TGraphicsObject)
    .Int("Color", &TBrush::GetColor, &TBrush::SetColor).Default(kColorWhite).Idents(ColorPropertyType())
    .Enum("Style", &TBrush::GetStyle, &TBrush::SetStyle).Default(bsSolid)
QMX_END_CLASS()
// clang-format on

void TBrush::SetColor(TColor v) {
    // Choosing a colour makes a cleared brush solid again.
    if (v == color_ && !(style_ == bsClear)) return;
    color_ = v;
    // Colour and style change together before the single notification, so a handler never sees the
    // new colour on a brush that is still clear.
    if (style_ == bsClear) style_ = bsSolid;
    Changed();
}
void TBrush::SetStyle(TBrushStyle v) {
    if (v != style_) {
        style_ = v;
        Changed();
    }
}
// Compares pointers only: altering the pixels of the picture already set raises no change here.
// The picture must outlive its use by the brush.
void TBrush::SetBitmap(const TGraphic* v) {
    if (v != bitmap_) {
        bitmap_ = v;
        Changed();
    }
}

void TBrush::Assign(const TPersistent& source) {
    if (auto* b = dynamic_cast<const TBrush*>(&source)) {
        color_ = b->color_;
        style_ = b->style_;
        // Copies the pointer, so both brushes then refer to the same picture.
        bitmap_ = b->bitmap_;
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

// ---- font ---------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TFont, TGraphicsObject)
    .Int("Charset", [](const TFont& f) { return static_cast<int>(f.GetCharset()); },
         [](TFont& f, int v) { f.SetCharset(static_cast<TFontCharset>(v)); }).Default(DEFAULT_CHARSET)
    .Int("Color", &TFont::GetColor, &TFont::SetColor).Default(kColorWindowText).Idents(ColorPropertyType())
    .Int("Height", &TFont::GetHeight, &TFont::SetHeight)
    .Str("Name", &TFont::GetName, &TFont::SetName)
    .Int("Orientation", &TFont::GetOrientation, &TFont::SetOrientation).Default(0)
    .Enum("Pitch", &TFont::GetPitch, &TFont::SetPitch).Default(fpDefault)
    .Int("Size", &TFont::GetSize, &TFont::SetSize).NotStored()
    .Set("Style", &TFont::GetStyle, &TFont::SetStyle).Default(TFontStyles{})
QMX_END_CLASS()
// clang-format on

void TFont::SetName(const std::string& v) {
    // An empty name is ignored and the previous one stays.
    if (!v.empty() && v != name_) {
        name_ = v;
        Changed();
    }
}
// Inverse of SetSize, with the sign flipped because character heights are negative: -11 at 96
// pixels per inch gives 8 points. A positive cell height comes out as a negative size, 16 giving
// -12.
int TFont::GetSize() const { return -MulDiv(height_, 72, PixelsPerInch); }
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, PixelsPerInch, 72)); }
void TFont::SetHeight(int v) {
    if (v != height_) {
        height_ = v;
        Changed();
    }
}
void TFont::SetStyle(TFontStyles v) {
    if (!(v == style_)) {
        style_ = v;
        Changed();
    }
}
void TFont::SetCharset(TFontCharset v) {
    if (v != charset_) {
        charset_ = v;
        Changed();
    }
}
void TFont::SetPitch(TFontPitch v) {
    if (v != pitch_) {
        pitch_ = v;
        Changed();
    }
}
void TFont::SetColor(TColor v) {
    if (v != color_) {
        color_ = v;
        Changed();
    }
}
void TFont::SetOrientation(int v) {
    if (v != orientation_) {
        orientation_ = v;
        Changed();
    }
}

// PixelsPerInch is not copied; the height is converted to the target's own value. Going through
// whole points can differ from scaling pixels: -11 at 96 is 8 points, which becomes -21 at 192,
// not -22.
void TFont::Assign(const TPersistent& source) {
    if (auto* f = dynamic_cast<const TFont*>(&source)) {
        name_ = f->name_;
        // The size in points is what carries over between resolutions.
        height_ = f->PixelsPerInch == PixelsPerInch ? f->height_ : -MulDiv(f->GetSize(), PixelsPerInch, 72);
        style_ = f->style_;
        charset_ = f->charset_;
        pitch_ = f->pitch_;
        color_ = f->color_;
        orientation_ = f->orientation_;
        Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

}  // namespace qmx
