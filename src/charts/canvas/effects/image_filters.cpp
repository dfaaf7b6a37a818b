/*
 * Changes bitmaps in place, either by rewriting the bytes of a region or by building a new bitmap
 * and swapping it in. Every Apply here first calls TPlotFilter::Apply; the pixel filters then
 * reach the rows through Lines and give up when it is empty. Resize, mirror and rotate can change
 * the bitmap's size, while crop, zoom and tile fill the size it already has. Some filters are
 * built from others: zoom runs a temporary crop, mirror and half-turn rotation run flip and
 * reverse, and sharpen, emboss and soften only supply weights to TConvolveFilter. The metadata
 * blocks publish the properties, and the CreateEditor methods refer to them by the same names.
 */
#include "charts/canvas/effects.h"
#include "charts/canvas/effects/image_filters_p.h"
#include "charts/canvas/effects/resampling_p.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// ---- class list ---------------------------------------------------------------------------
TFilterClassList::TFilterClassList() {
    // The order here becomes the order of Classes(). TAmountFilter is left out because it only
    // serves as a base and has no Apply of its own.
    Register({&TInvertFilter::StaticClassInfo(),    &TGrayScaleFilter::StaticClassInfo(),
              &TMosaicFilter::StaticClassInfo(),    &TFlipFilter::StaticClassInfo(),
              &TReverseFilter::StaticClassInfo(),   &TBrightnessFilter::StaticClassInfo(),
              &TContrastFilter::StaticClassInfo(),  &TColorFilter::StaticClassInfo(),
              &THueLumSatFilter::StaticClassInfo(), &TBlurFilter::StaticClassInfo(),
              &TSharpenFilter::StaticClassInfo(),   &TGammaCorrectionFilter::StaticClassInfo(),
              &TEmbossFilter::StaticClassInfo(),    &TSoftenFilter::StaticClassInfo(),
              &TCropFilter::StaticClassInfo(),      &TResizeFilter::StaticClassInfo(),
              &TRotateFilter::StaticClassInfo(),    &TMirrorFilter::StaticClassInfo(),
              &TTileFilter::StaticClassInfo(),      &TBevelFilter::StaticClassInfo(),
              &TZoomFilter::StaticClassInfo()});
}

void TFilterClassList::Register(std::initializer_list<const TClassInfo*> classes) {
    // Null entries are skipped and a class already present keeps its first position, so
    // registering a class twice changes nothing. The linear search suits a list of a few dozen
    // entries.
    for (const TClassInfo* c : classes)
        if (c && std::find(classes_.begin(), classes_.end(), c) == classes_.end()) classes_.push_back(c);
}

const TClassInfo* TFilterClassList::Find(std::string_view name) const {
    for (const TClassInfo* c : classes_)
        if (SameText(c->Name(), name)) return c;
    return nullptr;
}

const TFilterClassList& TFilterClassList::Standard() {
    // Built on the first call and shared from then on; C++ makes this initialisation thread-safe.
    // Because it is const, additions have to go into a separate TFilterClassList.
    static const TFilterClassList list;
    return list;
}

// ---- helpers -----------------------------------------------------------------------------------
namespace {
inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Calls f with a pointer to the first of three bytes of each pixel, stored as blue, green, red.
// Both ends of r are inclusive, and nothing is checked here, so r must lie inside the rows held in
// lines.
template <class F>
void ForEachPixel(std::vector<uint8_t*>& lines, const TRect& r, F f) {
    for (int y = r.Top; y <= r.Bottom; ++y) {
        uint8_t* row = lines[static_cast<size_t>(y)];
        for (int x = r.Left; x <= r.Right; ++x) f(row + x * 3);
    }
}

// Replaces the bitmap's content and size by another bitmap's.
void TakeBitmap(TBitmap& target, TBitmap& source) {
    // The format is set before the swap, so target is sure to receive 24-bit pixels. Afterwards
    // source holds the former content of target.
    source.SetPixelFormat(pf24bit);
    target.Swap(source);
}

void StretchInto(TBitmap& dst, const TBitmap& src, const TRect& dstRect) { dst.Canvas().StretchDraw(dstRect, src); }
}  // namespace

std::unique_ptr<TBitmap> ResizedCopy(TBitmap& bitmap, int w, int h) {
    // Sizes below 1 are raised to 1, so a request for 0 x 50 gives a 1 x 50 bitmap.
    auto out = std::make_unique<TBitmap>(std::max(w, 1), std::max(h, 1), pf24bit);
    ResampleBitmap(bitmap, *out);
    return out;
}

// ---- metadata ----------------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TResizeFilter, TPlotFilter)
    .Int("Width", &TResizeFilter::Width).Default(0)
    .Int("Height", &TResizeFilter::Height).Default(0)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TCropFilter, TResizeFilter)
    .Int("Left", &TCropFilter::Left).Default(0)
    .Bool("Smooth", &TCropFilter::Smooth).Default(false)
    .Int("Top", &TCropFilter::Top).Default(0)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TInvertFilter, TPlotFilter)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TGrayScaleFilter, TPlotFilter)
    .Enum("Method", &TGrayScaleFilter::Method).Default(gmSimple)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TFlipFilter, TPlotFilter)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TReverseFilter, TPlotFilter)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TAmountFilter, TPlotFilter)
    .Bool("Percent", &TAmountFilter::Percent).Default(true)
    .Int("Amount", &TAmountFilter::Amount).Default(5)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TMosaicFilter, TAmountFilter)
    .Int("Amount", &TAmountFilter::Amount).Default(8)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TBrightnessFilter, TAmountFilter)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TContrastFilter, TAmountFilter)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TGammaCorrectionFilter, TAmountFilter)
    .Int("Amount", &TAmountFilter::Amount).Default(70)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TColorFilter, TPlotFilter)
    .Int("Red", &TColorFilter::Red).Default(0)
    .Int("Green", &TColorFilter::Green).Default(0)
    .Int("Blue", &TColorFilter::Blue).Default(0)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(THueLumSatFilter, TPlotFilter)
    .Int("Hue", &THueLumSatFilter::Hue).Default(0)
    .Int("Luminance", &THueLumSatFilter::Luminance).Default(0)
    .Int("Saturation", &THueLumSatFilter::Saturation).Default(0)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TSharpenFilter, TConvolveFilter)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TEmbossFilter, TConvolveFilter)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TSoftenFilter, TConvolveFilter)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TRotateFilter, TPlotFilter)
    .Float("Angle", &TRotateFilter::GetAngle, &TRotateFilter::SetAngle)
    .Bool("AutoSize", &TRotateFilter::AutoSize).Default(true)
    .Int("BackColor", &TRotateFilter::BackColor).Default(0xFFFFFF).Idents(ColorPropertyType())
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TMirrorFilter, TPlotFilter)
    .Enum("Direction", &TMirrorFilter::Direction).Default(mdDown)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TTileFilter, TPlotFilter)
    .Int("NumCols", &TTileFilter::NumCols).Default(3)
    .Int("NumRows", &TTileFilter::NumRows).Default(3)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TBevelFilter, TPlotFilter)
    .Int("Bright", &TBevelFilter::Bright).Default(64)
    .Int("Size", &TBevelFilter::Size).Default(15)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TZoomFilter, TPlotFilter)
    .Float("Percent", &TZoomFilter::Percent)
    .Bool("Smooth", &TZoomFilter::Smooth).Default(false)
QMX_END_CLASS()
// clang-format on

// ---- pixel filters ---------------------------------------------------------------------------------
void TInvertFilter::Apply(TBitmap& bitmap, const TRect& r) {
    TPlotFilter::Apply(bitmap, r);
    // Without rows there is nothing to index. The test has to follow the base call, and the other
    // pixel filters keep the same order.
    if (Lines.empty()) return;
    ForEachPixel(Lines, r, [](uint8_t* p) {
        // A value of 200 becomes 55, and a second pass turns it back into 200, so applying the
        // filter twice restores the picture.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(255 - p[c]);
    });
}

void TGrayScaleFilter::Apply(TBitmap& bitmap, const TRect& r) {
    TPlotFilter::Apply(bitmap, r);
    if (Lines.empty()) return;
    const TGrayMethod m = Method;
    ForEachPixel(Lines, r, [m](uint8_t* p) {
        const int b = p[0], g = p[1], rr = p[2];
        int v;
        // For red 100, green 200, blue 100 the plain mean gives 400 / 3 = 133, gmEye gives 30 +
        // 118 + 11 = 159, and gmEye2 gives 4800 >> 5 = 150. The gmEye2 weights add up to 32, so
        // the shift by 5 is the matching division and white stays 255.
        if (m == gmSimple) v = (b + g + rr) / 3;
        else if (m == gmEye) v = RoundHalfEven(0.3 * rr + 0.59 * g + 0.11 * b);
        else v = (11 * rr + 16 * g + 5 * b) >> 5;
        p[0] = p[1] = p[2] = Clamp255(v);
    });
}

void TGrayScaleFilter::CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) {
    TPlotFilter::CreateEditor(c, std::move(changed));
    c.AddCombo("Method");
}

void TFlipFilter::Apply(TBitmap& bitmap, const TRect& r) {
    TPlotFilter::Apply(bitmap, r);
    if (Lines.empty()) return;
    // Row y trades places with row Top + Bottom - y, and the loop stops at the middle; going
    // further would swap the pairs back. With rows 0..4 it swaps 0 with 4 and 1 with 3, and row 2
    // stays.
    for (int y = r.Top; y < r.Top + r.Bottom - y; ++y) {
        uint8_t* a = Lines[static_cast<size_t>(y)] + r.Left * 3;
        uint8_t* b = Lines[static_cast<size_t>(r.Top + r.Bottom - y)] + r.Left * 3;
        // Only the bytes from Left to Right inclusive move, so columns outside the region are
        // untouched.
        std::swap_ranges(a, a + (r.Right - r.Left + 1) * 3, b);
    }
}

void TReverseFilter::Apply(TBitmap& bitmap, const TRect& r) {
    TPlotFilter::Apply(bitmap, r);
    if (Lines.empty()) return;
    for (int y = r.Top; y <= r.Bottom; ++y) {
        uint8_t* row = Lines[static_cast<size_t>(y)];
        // The same pairing as in the flip, but along one row. Three bytes move at a time, so the
        // pixels change order while the channels inside each pixel do not.
        for (int x = r.Left; x < r.Left + r.Right - x; ++x)
            std::swap_ranges(row + x * 3, row + x * 3 + 3, row + (r.Left + r.Right - x) * 3);
    }
}

void TAmountFilter::ScrollRangeFor(int& min, int& max) const {
    // With Percent the range is -100..100, otherwise -255..255; OnlyPositive raises the lower end
    // to 0.
    max = Percent ? 100 : 255;
    min = OnlyPositive ? 0 : -max;
}

void TAmountFilter::CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) {
    TPlotFilter::CreateEditor(c, std::move(changed));
    int mn, mx;
    ScrollRangeFor(mn, mx);
    // The returned range is kept so that the check box callback below can rewrite its limits while
    // the editor is open. That callback captures this, so the filter must outlive the control that
    // calls it.
    scroll_ = c.AddScroll("Amount", mn, mx);
    c.AddCheckBox("Percent", "Percent", [this] {
        if (scroll_) ScrollRangeFor(scroll_->Min, scroll_->Max);
    });
}

void TMosaicFilter::Apply(TBitmap& bitmap, const TRect& r) {
    TPlotFilter::Apply(bitmap, r);
    // An Amount below 1 has to leave here, since a step of 0 would keep the loops below from ever
    // advancing.
    if (Lines.empty() || Amount < 1) return;
    const int a = Amount;
    // Replaces one inclusive rectangle by its mean colour. It sums all pixels first and writes
    // only afterwards, so the mean comes from the original values.
    auto block = [&](int x0, int y0, int x1, int y1) {
        // An empty rectangle would make n zero or negative and spoil the division.
        if (x1 < x0 || y1 < y0) return;
        // The sums and the pixel count are 64-bit, because a large block of bright pixels could
        // exceed the range of int.
        int64_t s[3] = {0, 0, 0};
        const int64_t n = static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (int c = 0; c < 3; ++c) s[c] += Lines[static_cast<size_t>(y)][x * 3 + c];
        uint8_t m[3];
        for (int c = 0; c < 3; ++c) m[c] = Clamp255(RoundHalfEven(static_cast<double>(s[c]) / n));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) std::copy_n(m, 3, Lines[static_cast<size_t>(y)] + x * 3);
    };
    auto row = [&](int y0, int y1) {
        int x = r.Left;
        // Full blocks are laid while more than a columns follow x; the last block takes whatever
        // remains and may be up to a + 1 wide. With a = 8, columns 0..19 split into 0..7, 8..15
        // and 16..19, while columns 0..16 split into 0..7 and 8..16.
        for (; x < r.Right - a; x += a) block(x, y0, x + a - 1, y1);
        block(x, y0, r.Right, y1);
    };
    int y = r.Top;
    for (; y < r.Bottom - a; y += a) row(y, y + a - 1);
    row(y, r.Bottom - 1);
}

void TBrightnessFilter::Apply(TBitmap& bitmap, const TRect& r) {
    TPlotFilter::Apply(bitmap, r);
    if (Lines.empty() || Amount == 0) return;
    // A percentage is scaled to the byte range once, before the loop: 5 gives 12.75, rounded to
    // 13, and -100 gives -255, which turns every pixel black. Without Percent, Amount is added as
    // it stands.
    const int a = Percent ? RoundHalfEven(static_cast<double>(static_cast<float>(Amount * 0.01)) * 255) : Amount;
    ForEachPixel(Lines, r, [a](uint8_t* p) {
        for (int c = 0; c < 3; ++c) p[c] = Clamp255(p[c] + a);
    });
}

void TContrastFilter::Apply(TBitmap& bitmap, const TRect& r) {
    TPlotFilter::Apply(bitmap, r);
    if (Lines.empty()) return;
    const bool pct = Percent;
    const int amount = Amount;
    const double f = static_cast<float>(Amount * 0.01);
    ForEachPixel(Lines, r, [&](uint8_t* p) {
        for (int c = 0; c < 3; ++c) {
            const int v = p[c];
            // With Percent the strength k grows with the pixel's own value; otherwise it is the
            // same for all pixels.
            const int k = pct ? RoundHalfEven(v * f) : amount;
            // Values move away from 128 for a positive k and towards it for a negative one, while
            // 128 itself never changes. With Amount 50 in percent, 200 gets k = 100 and 100 * 72 /
            // 256 = 28, giving 228; 100 gets k = 50 and -1400 / 256 = -5, giving 95. Integer
            // division cuts towards zero.
            p[c] = Clamp255(v + k * (v - 128) / 256);
        }
    });
}

void TGammaCorrectionFilter::Apply(TBitmap& bitmap, const TRect& r) {
    TPlotFilter::Apply(bitmap, r);
    if (Lines.empty()) return;
    // The sign of Amount is ignored, and the lower bound keeps an Amount of 0 from dividing by
    // zero in the exponent.
    const double g = std::max(std::abs(Amount) * 0.01, 0.001);
    uint8_t table[256];
    // Entry 0 is set by hand because the logarithm of 0 is minus infinity.
    table[0] = 0;
    // Computes 255 * (i / 255) ^ (1 / g). With Amount 70, 128 becomes 95; with 200 it becomes 181.
    // An Amount below 100 therefore darkens the middle tones and one above 100 lightens them,
    // while 0 and 255 stay fixed. The table spares the exponential for each channel of each pixel.
    for (int i = 1; i < 256; ++i) table[i] = Clamp255(RoundHalfEven(255 * std::exp(std::log(i / 255.0) / g)));
    ForEachPixel(Lines, r, [&](uint8_t* p) {
        for (int c = 0; c < 3; ++c) p[c] = table[p[c]];
    });
}

void TColorFilter::Apply(TBitmap& bitmap, const TRect& r) {
    TPlotFilter::Apply(bitmap, r);
    if (Lines.empty() || (Red == 0 && Green == 0 && Blue == 0)) return;
    // Listed in the byte order of a pixel, so that index c fits both add and p.
    const int add[3] = {Blue, Green, Red};
    ForEachPixel(Lines, r, [&](uint8_t* p) {
        for (int c = 0; c < 3; ++c)
            if (add[c] != 0) p[c] = Clamp255(p[c] + add[c]);
    });
}

void TColorFilter::CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) {
    TPlotFilter::CreateEditor(c, std::move(changed));
    c.AddScroll("Red", -255, 255);
    c.AddScroll("Green", -255, 255);
    c.AddScroll("Blue", -255, 255);
}

// Works in double and rounds only at the end. Hue runs round a circle of 240 units with red at 0,
// green at 80 and blue at 160; pure red gives h 0, l 120, s 240.
void RGBToHLS(int r, int g, int b, int& h, int& l, int& s) {
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double L = ((mx + mn) * 240 + 255) / 510;
    double H, S;
    // For a grey the divisions by mx - mn below would be by zero. The hue of 160 has no effect
    // while saturation stays 0, but a filter that adds saturation turns greys blue because of it.
    if (mx == mn) {
        H = 160;
        S = 0;
    } else {
        // The divisor is the distance to black for dark colours and to white for light ones.
        // Neither can be zero here, since mx and mn differ.
        if (L <= 120) S = ((mx - mn) * 240 + (mx + mn) / 2) / (mx + mn);
        else S = ((mx - mn) * 240 + (510 - mx - mn) / 2) / (510 - mx - mn);
        // Each term tells how far a channel lies below the largest one, on a scale of 40. The
        // half-unit added to each cancels out when two of them are subtracted.
        const double dR = ((mx - r) * 40 + (mx - mn) / 2) / (mx - mn);
        const double dG = ((mx - g) * 40 + (mx - mn) / 2) / (mx - mn);
        const double dB = ((mx - b) * 40 + (mx - mn) / 2) / (mx - mn);
        if (r == mx) H = dB - dG;
        else if (g == mx) H = 80 + dR - dB;
        else H = 160 + dG - dR;
        // The red branch goes negative when blue exceeds green: 255, 0, 128 gives about -20, which
        // wraps round to 220.
        if (H < 0) H += 240;
        if (H > 240) H -= 240;
    }
    h = RoundHalfEven(H);
    l = RoundHalfEven(L);
    s = RoundHalfEven(S);
}

void HLSToRGB(int h, int l, int s, int& r, int& g, int& b) {
    // Without saturation the hue plays no part and all channels are equal. The limit matters
    // because the filter may pass an l of up to 255, above the 240 that already stands for white.
    if (s == 0) {
        r = g = b = std::min(255, RoundHalfEven(l * 255.0 / 240));
        return;
    }
    const double L = l, S = s;
    // m2 is the level of the strongest channel and m1 that of the weakest; they lie equally far
    // from L, so m1 follows from 2 * L - m2.
    const double m2 = L <= 120 ? (L * (240 + S) + 120) / 240 : L + S - (L * S + 120) / 240;
    const double m1 = 2 * L - m2;
    // Reads one channel off a curve over the hue circle: rising from m1 to m2 over 0..40, level to
    // 120, falling to 160, then m1 up to 240. Red, green and blue use the same curve, shifted by
    // 80 units, a third of the circle. Wrapping adds or subtracts a single turn.
    auto channel = [&](double hue) {
        if (hue < 0) hue += 240;
        if (hue > 240) hue -= 240;
        double v;
        if (hue < 40) v = m1 + ((m2 - m1) * hue + 20) / 40;
        else if (hue < 120) v = m2;
        else if (hue < 160) v = m1 + ((m2 - m1) * (160 - hue) + 20) / 40;
        else v = m1;
        v = RoundHalfEven(v);
        // The clamp is needed even for ordinary colours: pure red reaches 255.5 here, which rounds
        // to 256.
        return std::clamp(RoundHalfEven((v * 255 + 120) / 240), 0, 255);
    };
    r = channel(h + 80.0);
    g = channel(h);
    b = channel(h - 80.0);
}

void THueLumSatFilter::Apply(TBitmap& bitmap, const TRect& r) {
    TPlotFilter::Apply(bitmap, r);
    // Leaving early when all three are 0 matters for exactness too: 256 grey levels pass through
    // only 241 lightness values, so the conversion there and back would alter some pixels by
    // itself.
    if (Lines.empty() || (Hue == 0 && Luminance == 0 && Saturation == 0)) return;
    ForEachPixel(Lines, r, [&](uint8_t* p) {
        int h, l, s;
        // The bytes are stored blue first, hence the reversed indexes here and in the writes
        // below.
        RGBToHLS(p[2], p[1], p[0], h, l, s);
        // The sum is held at the ends of 0..255: 200 plus 100 gives 255. HLSToRGB then wraps
        // values beyond 240 back into the circle.
        if (Hue != 0) h = std::clamp(h + Hue, 0, 255);
        if (Luminance != 0) l = std::clamp(l + Luminance, 0, 255);
        if (Saturation != 0) s = std::clamp(s + Saturation, 0, 255);
        int rr, gg, bb;
        HLSToRGB(h, l, s, rr, gg, bb);
        p[0] = Clamp255(bb);
        p[1] = Clamp255(gg);
        p[2] = Clamp255(rr);
    });
}

void THueLumSatFilter::CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) {
    TPlotFilter::CreateEditor(c, std::move(changed));
    c.AddScroll("Hue", -255, 255);
    c.AddScroll("Luminance", -255, 255);
    c.AddScroll("Saturation", -255, 255);
}

TSharpenFilter::TSharpenFilter(TCollection* c) : TConvolveFilter(c) {
    // Eight neighbours at -0.125 and a centre of 2 add up to 1. Weights[4] is the middle of the
    // nine values, so it has to be set after the loop.
    for (float& w : Weights) w = -0.125f;
    Weights[4] = 2;
}
TEmbossFilter::TEmbossFilter(TCollection* c) : TConvolveFilter(c) {
    const float w[9] = {0, -1, 0, -1, 1, 1, 0, -1, 0};
    std::copy_n(w, 9, Weights);
}
TSoftenFilter::TSoftenFilter(TCollection* c) : TConvolveFilter(c) {
    const float w[9] = {0, 0, 0, 0, 1, 1, 0, 1, 1};
    std::copy_n(w, 9, Weights);
}

void TBevelFilter::Apply(TBitmap& bitmap, const TRect& r) {
    TPlotFilter::Apply(bitmap, r);
    if (Lines.empty()) return;
    // Both helpers clamp, so a strong Bright saturates at white or black instead of wrapping
    // round.
    auto bright = [&](int x, int y) {
        uint8_t* p = Lines[static_cast<size_t>(y)] + x * 3;
        for (int c = 0; c < 3; ++c) p[c] = Clamp255(p[c] + Bright);
    };
    auto dark = [&](int x, int y) {
        uint8_t* p = Lines[static_cast<size_t>(y)] + x * 3;
        for (int c = 0; c < 3; ++c) p[c] = Clamp255(p[c] - Bright);
    };
    // Rings beyond half the rectangle change nothing, so Size is bounded by it.
    const int rings = std::min(Size, std::max(r.Bottom - r.Top, r.Right - r.Left) / 2 + 1);
    // Ring k lies k pixels inside the rectangle: its top and left edges are lightened, its bottom
    // and right edges darkened. A Size of 0 or less draws nothing.
    for (int k = 0; k < rings; ++k) {
        // Stops the upper and lower edges before they meet. With rows 0..4 only rings 0 and 1
        // pass, and row 2 gets no horizontal edge.
        if (k < (r.Bottom - r.Top) / 2) {
            for (int x = r.Left + k; x <= r.Right - k; ++x) {
                bright(x, r.Top + k);
                dark(x, r.Bottom - k);
            }
        }
        if (k < (r.Right - r.Left) / 2) {
            // Starts one row below the ring's top edge, because the loop above has already
            // lightened both upper corners.
            for (int y = r.Top + k + 1; y <= r.Bottom - k; ++y) {
                bright(r.Left + k, y);
                dark(r.Right - k, y);
            }
        }
    }
}

void TBevelFilter::CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) {
    TPlotFilter::CreateEditor(c, std::move(changed));
    c.AddScroll("Bright", 1, 255);
    c.AddScroll("Size", 1, 1000);
}

// ---- geometric filters ------------------------------------------------------------------------------
void TResizeFilter::Apply(TBitmap& bitmap, const TRect& r) {
    TPlotFilter::Apply(bitmap, r);
    // Width and Height start at 0, so a new filter leaves the bitmap alone until both are set. The
    // size check comes before anything is allocated. The region is not used for the scaling: the
    // whole bitmap is resized.
    if (Width <= 0 || Height <= 0 || !EffectBitmapFits(Width, Height)) return;
    auto copy = ResizedCopy(bitmap, Width, Height);
    TakeBitmap(bitmap, *copy);
}

void TResizeFilter::CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) {
    TPlotFilter::CreateEditor(c, std::move(changed));
    c.AddInteger("Width", "Width", 0, 10000);
    c.AddInteger("Height", "Height", 0, 10000);
}

void TCropFilter::Apply(TBitmap& bitmap, const TRect& r) {
    TPlotFilter::Apply(bitmap, r);
    // Like the resize filter, it does nothing until both sizes are set.
    if (Width <= 0 || Height <= 0 || !EffectBitmapFits(Width, Height) || bitmap.Empty()) return;
    // The cut-out goes to a bitmap of its own, because the original is overwritten next. It is
    // then stretched over the full bitmap, so cropping enlarges a detail and the bitmap keeps its
    // size.
    TBitmap part(Width, Height, pf24bit);
    part.Canvas().CopyRect(TRect{0, 0, Width, Height}, bitmap.Canvas(),
                           TRect{Left, Top, Left + Width - 1, Top + Height - 1});
    if (Smooth) {
        ResampleBitmap(part, bitmap);
    } else {
        StretchInto(bitmap, part, TRect{0, 0, bitmap.GetWidth() - 1, bitmap.GetHeight() - 1});
    }
    bitmap.SetPixelFormat(pf24bit);
}

void TCropFilter::CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) {
    // The base editor already offers Width and Height, which here give the size of the cut-out.
    TResizeFilter::CreateEditor(c, changed);
    c.AddInteger("Left", "Left", 0, 10000);
    c.AddInteger("Top", "Top", 0, 10000);
    c.AddCheckBox("Smooth", "Smooth");
}

void TZoomFilter::Apply(TBitmap& bitmap, const TRect& r) {
    TPlotFilter::Apply(bitmap, r);
    if (bitmap.Empty()) return;
    const int w = r.Right - r.Left + 1, h = r.Bottom - r.Top + 1;
    // Half of Percent is taken off at each side. A 200 x 100 region at 10 percent loses 10 columns
    // left and right and 5 rows above and below, so 180 x 90 is enlarged back to 200 x 100.
    const int mx = RoundHalfEven(w * Percent * 0.005), my = RoundHalfEven(h * Percent * 0.005);
    TCropFilter crop(nullptr);
    crop.Smooth = Smooth;
    // At 100 percent the margins use up the whole size, and the crop filter ignores a width or
    // height of 0.
    crop.Width = std::max(1, w - 2 * mx);
    crop.Height = std::max(1, h - 2 * my);
    const bool whole =
        r.Left == 0 && r.Top == 0 && r.Right == bitmap.GetWidth() - 1 && r.Bottom == bitmap.GetHeight() - 1;
    // The crop stretches over the whole bitmap it is given. It can work directly when the region
    // covers everything; otherwise the region is copied out, zoomed by itself and drawn back, so
    // that the surroundings survive.
    if (whole) {
        crop.Left = mx + r.Left;
        crop.Top = my + r.Top;
        crop.ApplyToBitmap(bitmap);
    } else {
        // part starts at 0, 0, so the offsets of the region must not be added here.
        crop.Left = mx;
        crop.Top = my;
        TBitmap part(w, h, pf24bit);
        // r includes its last column and row, so 1 is added to make the source rectangle w by h.
        part.Canvas().CopyRect(TRect{0, 0, w, h}, bitmap.Canvas(), TRect{r.Left, r.Top, r.Right + 1, r.Bottom + 1});
        crop.ApplyToBitmap(part);
        bitmap.Canvas().Draw(r.Left, r.Top, part);
        bitmap.SetPixelFormat(pf24bit);
    }
}

void TZoomFilter::CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) {
    TPlotFilter::CreateEditor(c, std::move(changed));
    c.AddScroll("Percent", 0, 100);
    c.AddCheckBox("Smooth", "Smooth");
}

void TTileFilter::Apply(TBitmap& bitmap, const TRect& r) {
    TPlotFilter::Apply(bitmap, r);
    // The corrected counts are stored in the filter itself, and they protect the divisions below
    // from zero.
    if (NumCols < 1) NumCols = 1;
    if (NumRows < 1) NumRows = 1;
    const int cw = (r.Right - r.Left) / NumCols, ch = (r.Bottom - r.Top) / NumRows;
    // With more columns or rows than the region has pixels, a cell would shrink to nothing, so the
    // bitmap is left as it is.
    if (cw < 1 || ch < 1) return;
    // The cell is a reduced copy of the whole bitmap, made before the first Draw; otherwise later
    // tiles would contain earlier ones.
    auto cell = ResizedCopy(bitmap, cw, ch);
    TCanvas& canvas = bitmap.Canvas();
    for (int i = 0; i < NumCols; ++i)
        for (int j = 0; j < NumRows; ++j) canvas.Draw(cw * i, ch * j, *cell);
    bitmap.SetPixelFormat(pf24bit);
}

void TTileFilter::CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) {
    TPlotFilter::CreateEditor(c, std::move(changed));
    c.AddInteger("NumCols", "Columns", 1, 1000);
    c.AddInteger("NumRows", "Rows", 1, 1000);
}

void TMirrorFilter::Apply(TBitmap& bitmap, const TRect& r) {
    TPlotFilter::Apply(bitmap, r);
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    if (w < 1 || h < 1) return;
    const bool horizontal = Direction == mdRight || Direction == mdLeft;
    // The doubled side is computed in 64 bits, so the check sees the true size. Only after it has
    // passed is 2 * w or 2 * h computed as int.
    if (!EffectBitmapFits(horizontal ? 2 * int64_t{w} : w, horizontal ? h : 2 * int64_t{h})) return;
    // The row copies below move w * 3 bytes, which requires 24-bit pixels.
    bitmap.SetPixelFormat(pf24bit);
    TBitmap copy(w, h, pf24bit);
    for (int y = 0; y < h; ++y) std::copy_n(bitmap.ScanLine(y), w * 3, copy.ScanLine(y));
    if (horizontal) TPlotFilter::ApplyTo(TReverseFilter::StaticClassInfo(), copy);
    else TPlotFilter::ApplyTo(TFlipFilter::StaticClassInfo(), copy);
    TBitmap out(horizontal ? 2 * w : w, horizontal ? h : 2 * h, pf24bit);
    // Direction names the side on which the reflection appears. With mdDown a 100 x 50 bitmap
    // becomes 100 x 100: rows 0..49 are the original and row 50 repeats row 49, so the halves meet
    // without a seam. With mdUp or mdLeft the reflected copy comes first.
    const bool originalFirst = Direction == mdRight || Direction == mdDown;
    const TBitmap& first = originalFirst ? bitmap : copy;
    const TBitmap& second = originalFirst ? copy : bitmap;
    for (int y = 0; y < h; ++y) {
        if (horizontal) {
            std::copy_n(first.ScanLine(y), w * 3, out.ScanLine(y));
            std::copy_n(second.ScanLine(y), w * 3, out.ScanLine(y) + w * 3);
        } else {
            std::copy_n(first.ScanLine(y), w * 3, out.ScanLine(y));
            std::copy_n(second.ScanLine(y), w * 3, out.ScanLine(y + h));
        }
    }
    TakeBitmap(bitmap, out);
}

void TMirrorFilter::CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) {
    TPlotFilter::CreateEditor(c, std::move(changed));
    c.AddCombo("Direction");
}

void TRotateFilter::Apply(TBitmap& bitmap, const TRect& r) {
    TPlotFilter::Apply(bitmap, r);
    // Reduced with fmod: a huge stored angle must not loop.
    if (angle_ > 360) SetAngle(std::fmod(angle_, 360.0) == 0 ? 360.0 : std::fmod(angle_, 360.0));
    const int W = bitmap.GetWidth(), H = bitmap.GetHeight();
    // A half turn is a flip plus a reverse: exact, done in place, the size unchanged and no
    // background exposed.
    if (angle_ == 180) {
        TPlotFilter::ApplyTo(TFlipFilter::StaticClassInfo(), bitmap);
        TPlotFilter::ApplyTo(TReverseFilter::StaticClassInfo(), bitmap);
        return;
    }
    if (angle_ == 0) return;
    int nw = W, nh = H;
    // The angle is turned round because the loop at the end maps target pixels back to the source;
    // the picture itself turns clockwise.
    const float a = static_cast<float>((360 - angle_) * std::numbers::pi / 180.0);
    const double c = std::cos(a), s = std::sin(a);
    // A quarter turn swaps width and height even when AutoSize is off.
    if (angle_ == 90 || angle_ == 270) {
        nw = H;
        nh = W;
    } else if (AutoSize) {
        // Finds the box that encloses the turned picture. The two shares must add up, so the sign
        // between them depends on whether sine and cosine agree. At 30 degrees a 200 x 100 bitmap
        // has c = 0.866 and s = -0.5, giving 173.2 + 50 = 223 by 187. Without AutoSize the old
        // size stays and the corners are cut off.
        if (s * c > 0) {
            nw = std::abs(RoundHalfEven(W * c + H * s));
            nh = std::abs(RoundHalfEven(W * s + H * c));
        } else {
            nw = std::abs(RoundHalfEven(W * c - H * s));
            nh = std::abs(RoundHalfEven(W * s - H * c));
        }
    }
    // Bitmaps only one pixel wide or high are left unturned.
    if (!(W > 1 && H > 1) || !EffectBitmapFits(nw, nh) || nw < 1 || nh < 1) return;
    TBitmap out(nw, nh, pf24bit);
    if (BackColor == clNone) {
        // With clNone the uncovered corners are left to transparency. Any colour but white is
        // painted over the whole target first, because the copy loops write only where a source
        // pixel exists.
        out.Transparent = true;
    } else if (ColorToRGB(BackColor) != 0xFFFFFF) {
        out.Canvas().Brush().SetColor(BackColor);
        out.Canvas().Brush().SetStyle(bsSolid);
        out.Canvas().FillRect(TRect{0, 0, nw, nh});
        out.SetPixelFormat(pf24bit);
    }
    // Quarter turns copy pixel by pixel without rounding. Clockwise, the top left pixel lands at
    // column H - 1 of row 0.
    if (angle_ == 90) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                std::copy_n(Lines[static_cast<size_t>(y)] + x * 3, 3, out.ScanLine(x) + (H - 1 - y) * 3);
    } else if (angle_ == 270) {
        // The opposite quarter turn: the top left pixel lands at column 0 of the last row, W - 1.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                std::copy_n(Lines[static_cast<size_t>(y)] + x * 3, 3, out.ScanLine(W - 1 - x) + y * 3);
    } else {
        // Goes through the target and looks up the nearest source pixel for each position. Going
        // from source to target instead would leave holes where rounding skips a pixel. Positions
        // whose source lies outside the picture keep the background.
        for (int y2 = 0; y2 < nh; ++y2) {
            uint8_t* row = out.ScanLine(y2);
            const int dy = y2 - nh / 2;
            for (int x2 = 0; x2 < nw; ++x2) {
                const int dx = x2 - nw / 2;
                const int sx = RoundHalfEven(dx * c - dy * s + W / 2);
                const int sy = RoundHalfEven(dx * s + dy * c + H / 2);
                if (sx >= 0 && sx < W && sy >= 0 && sy < H)
                    std::copy_n(Lines[static_cast<size_t>(sy)] + sx * 3, 3, row + x2 * 3);
            }
        }
    }
    // The row pointers refer to the old pixels, which the swap hands to out and which are freed
    // when out goes out of scope.
    Lines.clear();
    // Read before the swap and set again after it, so the result does not depend on what Swap does
    // with the flag.
    const bool transparent = out.Transparent;
    TakeBitmap(bitmap, out);
    bitmap.Transparent = transparent;
}

void TRotateFilter::CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) {
    TPlotFilter::CreateEditor(c, std::move(changed));
    c.AddScroll("Angle", 0, 360);
    c.AddColor("BackColor", "Back");
    c.AddCheckBox("AutoSize", "Autosize");
}

void RotateGradientBitmap(double angle, TBitmap& bitmap) {
    // Uses the filter's defaults, so the bitmap grows to enclose the turned picture and the
    // exposed corners are white.
    TRotateFilter f(nullptr);
    f.SetAngle(angle);
    f.ApplyToBitmap(bitmap);
}

}  // namespace qmx
