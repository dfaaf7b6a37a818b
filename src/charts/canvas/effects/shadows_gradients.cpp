/*
 * Registers the properties of shadows, embosses and gradients and paints them on a chart canvas. A
 * shadow's draw calls first pass through BeginDraw, which may open a blend, and then paint a plain
 * shape, fading lines or a blurred mask multiplied into the canvas's buffer bitmap; the emboss
 * reuses this with the offset reversed. A gradient hands its values to the canvas's own gradient
 * or falls back to FillGradientBands, while rotated fills go through a temporary bitmap and radial
 * ones through nested ellipses. Scope guards undo temporary pen, clip, blend and angle changes, so
 * their order of declaration matters.
 */
#include "charts/canvas/effects.h"
#include "charts/canvas/effects/shadows_gradients_p.h"
#include "charts/canvas/effects/image_filters_p.h"
#include "charts/canvas/effects/resampling_p.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"

namespace qmx {

// ---- metadata ------------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPlotShadow, TPersistent)
    .Bool("Clip", &TPlotShadow::GetClip, &TPlotShadow::SetClip).Default(false)
    .Int("Color", &TPlotShadow::GetColor, &TPlotShadow::SetColor).Idents(ColorPropertyType())
        .Stored([](const TPlotShadow& s) { return s.GetColor() != s.DefaultColor(); })
    .Int("HorizSize", &TPlotShadow::GetHorizSize, &TPlotShadow::SetHorizSize)
        .Stored([](const TPlotShadow& s) { return s.GetHorizSize() != s.DefaultSize(); })
    .Bool("Smooth", &TPlotShadow::GetSmooth, &TPlotShadow::SetSmooth).Default(true)
    .Int("SmoothBlur", &TPlotShadow::GetSmoothBlur, &TPlotShadow::SetSmoothBlur).Default(0)
    .Int("Transparency", &TPlotShadow::GetTransparency, &TPlotShadow::SetTransparency).Default(0)
    .Int("VertSize", &TPlotShadow::GetVertSize, &TPlotShadow::SetVertSize)
        .Stored([](const TPlotShadow& s) { return s.GetVertSize() != s.DefaultSize(); })
    .Bool("Visible", &TPlotShadow::GetVisible, &TPlotShadow::SetVisible)
        .Stored([](const TPlotShadow& s) { return s.GetVisible() != s.DefaultVisible(); })
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TPlotEmboss, TPlotShadow)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TCustomPlotGradient, TPersistent)
QMX_END_CLASS()
    // clang-format on

#define QMX_GRADIENT_PROPS(Class)                                                      \
    .Int("Angle", &Class::GetAngle, &Class::SetAngle)                                  \
        .Default(0)                                                                    \
        .Int("Balance", &Class::GetBalance, &Class::SetBalance)                        \
        .Default(50)                                                                   \
        .Enum("Direction", &Class::GetDirection, &Class::SetDirection)                 \
        .Stored([](const Class& g) { return g.GetDirection() != g.DefaultDirection; }) \
        .Int("EndColor", &Class::GetEndColor, &Class::SetEndColor)                     \
        .Idents(ColorPropertyType())                                                   \
        .Stored([](const Class& g) { return g.GetEndColor() != g.DefaultEndColor; })   \
        .Int("MidColor", &Class::GetMidColor, &Class::SetMidColor)                     \
        .Default(clNone)                                                               \
        .Idents(ColorPropertyType())                                                   \
        .Int("RadialX", &Class::GetRadialX, &Class::SetRadialX)                        \
        .Default(0)                                                                    \
        .Int("RadialY", &Class::GetRadialY, &Class::SetRadialY)                        \
        .Default(0)                                                                    \
        .Int("StartColor", &Class::GetStartColor, &Class::SetStartColor)               \
        .Idents(ColorPropertyType())                                                   \
        .Stored([](const Class& g) { return g.GetStartColor() != g.DefaultStartColor; })

// clang-format off
QMX_BEGIN_CLASS(TPlotGradient, TCustomPlotGradient)
    QMX_GRADIENT_PROPS(TPlotGradient)
    .Obj("SubGradient", &TPlotGradient::GetSubGradient, &TPlotGradient::SetSubGradient)
    .Bool("Visible", &TPlotGradient::GetVisible, &TPlotGradient::SetVisible)
        .Stored([](const TPlotGradient& g) { return g.GetVisible() != g.DefaultVisible; })
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TSubGradient, TCustomPlotGradient)
    QMX_GRADIENT_PROPS(TSubGradient)
    .Int("Transparency", &TSubGradient::GetTransparency, &TSubGradient::SetTransparency).Default(50)
    .Bool("Visible", &TSubGradient::GetVisible, &TSubGradient::SetVisible)
        .Stored([](const TSubGradient& g) { return g.GetVisible() != g.DefaultVisible; })
QMX_END_CLASS()
// clang-format on

namespace {
// Null when the canvas is of another kind; callers test for that before they touch pixels or paint
// bands directly.
TPlotCanvas3D* AsGdi(TPlotCanvas& c) { return dynamic_cast<TPlotCanvas3D*>(&c); }

// Pen style and colour of the canvas restored on scope exit.
class TPenRestore {
public:
    explicit TPenRestore(TPlotCanvas& c) : pen_(c.Pen()), style_(pen_.GetStyle()), color_(pen_.GetColor()) {}
    ~TPenRestore() {
        pen_.SetStyle(style_);
        pen_.SetColor(color_);
    }
    TPenRestore(const TPenRestore&) = delete;
    TPenRestore& operator=(const TPenRestore&) = delete;

private:
    // Must stay declared before style_ and color_: members are initialised in declaration order,
    // and both read their value through this reference.
    TPen& pen_;
    TPenStyle style_;
    TColor color_;
};

// Ends the blend held by a shadow whatever happens while drawing.
struct TEndBlend {
    TPlotCanvas& canvas;
    // Refers to the caller's pointer, which is still empty when the guard is created and is filled
    // later by BeginDraw. The guard must be declared after that pointer so that it is destroyed
    // first.
    std::unique_ptr<IPlotBlend>& blend;
    // A destructor that lets an exception out ends the program, so a failure while ending the
    // blend is swallowed. An empty pointer means that no blend was opened.
    ~TEndBlend() {
        try {
            if (blend) canvas.EndBlending(std::move(blend));
        } catch (...) {}
    }
};

int Avg3(TColor c) {
    const TColor rgb = ColorToRGB(c);
    return (GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb)) / 3;
}
}  // namespace

// ---- shadow ------------------------------------------------------------------------------------
TPlotShadow::TPlotShadow(TChangeHandler onChange) : OnChange(std::move(onChange)) {}

// Sets the current values and the defaults together, so right after this call the Stored tests
// find no difference and these properties count as unchanged. OnChange is not called.
void TPlotShadow::SetDefaults(bool visible, TColor color, int size) {
    visible_ = defaultVisible_ = visible;
    color_ = defaultColor_ = color;
    horizSize_ = vertSize_ = defaultSize_ = size;
}

void TPlotShadow::Assign(const TPersistent& source) {
    // Copies the fields directly, without OnChange. The defaults are left alone, so the target
    // goes on judging by its own defaults which values need storing.
    if (const auto* s = dynamic_cast<const TPlotShadow*>(&source)) {
        color_ = s->color_;
        horizSize_ = s->horizSize_;
        smooth_ = s->smooth_;
        smoothBlur_ = s->smoothBlur_;
        transparency_ = s->transparency_;
        vertSize_ = s->vertSize_;
        visible_ = s->visible_;
        return;
    }
    TPersistent::Assign(source);
}

int TPlotShadow::GetSize() const { return std::max(std::abs(horizSize_), std::abs(vertSize_)); }

void TPlotShadow::SetSize(int v) {
    SetHorizSize(v);
    SetVertSize(v);
}

// A blur of 0 gives (1.8 + 180) * 0.01 = 1.818 and a blur of 100 gives 1.828. A larger base makes
// the weights in BlurKernel fall off faster from the centre.
double TPlotShadow::BlurBase(int smoothBlur) { return ((smoothBlur + 180) * 0.01 + 180) * 0.01; }

std::vector<int> TPlotShadow::BlurKernel(int size, double base) {
    // A size of 0 yields a single weight, so that axis passes through without blur, and the
    // division by size below is avoided.
    if (size <= 0) return {100000};
    std::vector<int> k(static_cast<size_t>(2 * size + 1));
    for (int i = 0; i <= 2 * size; ++i) {
        const double d = i - size;
        // Bell-shaped weights with 100000 at the centre. Size 2 and base 1.818 give 30256, 74166,
        // 100000, 74166, 30256. They are not normalised; DrawSmooth divides by the sum of the
        // weights it really used.
        k[static_cast<size_t>(i)] = RoundHalfEven(100000.0 * std::pow(base, -(d * d) / size));
    }
    return k;
}

// The blur reads and writes pixels, so it needs a canvas with a buffer bitmap that is not
// recording a metafile. Other canvases get the substitutes chosen in DrawShape and DrawEllipse.
bool TPlotShadow::CanDrawSmooth(TCanvas3D& canvas) const {
    const TPlotCanvas3D* c = AsGdi(canvas);
    return c && !c->Metafiling && c->BufferBitmap() != nullptr;
}

// False means there is nothing to paint, because the colour is clNone or both offsets are 0, and
// the caller must stop. In that case blend stays empty, so the caller's TEndBlend has nothing to
// end.
bool TPlotShadow::BeginDraw(TCanvas3D& canvas, const TRect& r, int z, std::unique_ptr<IPlotBlend>& blend) {
    if (color_ == clNone || (horizSize_ == 0 && vertSize_ == 0)) return false;
    if (!(smooth_ && CanDrawSmooth(canvas))) {
        canvas.Brush().SetColor(color_);
        canvas.Brush().SetStyle(bsSolid);
        canvas.Pen().SetStyle(psClear);
    }
    // The blend must cover the place where the shadow lands, so the rectangle is moved by the
    // offset before it is projected. It stays open after this call until the caller's TEndBlend
    // closes it.
    if (transparency_ > 0) {
        const TRect o{r.Left + horizSize_, r.Top + vertSize_, r.Right + horizSize_, r.Bottom + vertSize_};
        blend = canvas.BeginBlending(canvas.ProjectRectBounds(o, z), transparency_);
    }
    return true;
}

void TPlotShadow::DrawShape(TCanvas3D& canvas, const TRect& r, int z, int roundSize, double angle) {
    // The three locals are destroyed in reverse order: the blend ends first, and the pen gets its
    // style and colour back last. This also holds when BeginDraw returns false or drawing throws.
    TPenRestore pen(canvas);
    std::unique_ptr<IPlotBlend> blend;
    TEndBlend end{canvas, blend};
    if (!BeginDraw(canvas, r, z, blend)) return;
    if (!smooth_ || GetSize() == 0) {
        DrawPlain(canvas, r, z, roundSize, angle);
    } else if (!CanDrawSmooth(canvas)) {
        if (canvas.IsTrue3DCanvas()) {
            const TRect o{r.Left + horizSize_, r.Top + vertSize_, r.Right + horizSize_, r.Bottom + vertSize_};
            canvas.RoundRectAtDepthAlt(o, z + 0.5001, roundSize);
        } else {
            DrawFading(canvas, r, z);
        }
    } else if (angle == 0) {
        DrawSmooth(canvas, r, {}, roundSize, false, false);
    } else {
        // A blurred shadow is not rotated: the plain rotated shape stands in.
        DrawPlain(canvas, r, z, roundSize, angle);
    }
}

void TPlotShadow::DrawRotatedPolygon(TCanvas3D& canvas, const TRect& o, int z, double angle) {
    // Turns the corners about the integer centre. As y grows downwards, a positive angle turns
    // counterclockwise: for the rectangle (0, 0)-(20, 10) and 90 degrees the centre is (10, 5),
    // and the corner (20, 0) moves to (5, -5).
    const int cx = (o.Left + o.Right) / 2, cy = (o.Top + o.Bottom) / 2;
    const double a = std::fmod(angle, 360.0) * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const TPoint corners[4] = {{o.Left, o.Top}, {o.Right, o.Top}, {o.Right, o.Bottom}, {o.Left, o.Bottom}};
    TPoint p[4];
    for (int i = 0; i < 4; ++i) {
        const int dx = corners[i].X - cx, dy = corners[i].Y - cy;
        p[i] = {RoundHalfEven(dx * c + dy * s) + cx, RoundHalfEven(-dx * s + dy * c) + cy};
    }
    if (canvas.IsTrue3DCanvas()) canvas.PolygonAtDepth(p, z);
    else canvas.Polygon(p);
}

void TPlotShadow::DrawPlain(TCanvas3D& canvas, const TRect& r, int z, int roundSize, double angle) {
    const int h = horizSize_, v = vertSize_;
    const TRect o{r.Left + h, r.Top + v, r.Right + h, r.Bottom + v};
    // Rotated and rounded shapes are painted in full. For a plain rectangle just the strips that
    // stick out are painted, since the shape itself covers the rest. With r = (0, 0)-(100, 50) and
    // both offsets 5, they are (5, 50)-(105, 56) below and (100, 5)-(106, 56) on the right.
    if (DrawShapedPlain(canvas, o, z, roundSize, angle)) return;
    auto rect = [&](int l, int t, int rr, int b) { StripAt(canvas, z, l, t, rr, b); };
    if (v != 0) {
        if (v > 0) rect(r.Left + h, r.Bottom, r.Right + h, r.Bottom + 1 + v);
        else rect(r.Left + h, r.Top + 1, r.Right + h, r.Top + v);
    }
    if (h != 0) {
        if (h > 0) rect(r.Right, r.Top + v, r.Right + 1 + h, r.Bottom + v + 1);
        else rect(r.Left + 1, r.Top + v, r.Left + h, r.Bottom + v + 1);
    }
}

void TPlotShadow::DrawPlainRoundRect(TCanvas3D& canvas, const TRect& o, int roundSize) {
    canvas.RoundRectOfRect(o, roundSize, roundSize);
}

// True means that the whole shape has been painted and the caller must not add strips. An angle
// takes precedence over roundSize, so a rotated shape has square corners.
bool TPlotShadow::DrawShapedPlain(TCanvas3D& canvas, const TRect& o, int z, int roundSize, double angle) {
    if (angle != 0) {
        DrawRotatedPolygon(canvas, o, z, angle);
        return true;
    }
    if (roundSize > 0) {
        DrawPlainRoundRect(canvas, o, roundSize);
        return true;
    }
    return false;
}

void TPlotShadow::StripAt(TCanvas3D& canvas, int z, int l, int t, int r, int b) {
    if (canvas.IsTrue3DCanvas()) canvas.RectangleAtDepth(TRect{l, t, r, b}, z);
    else canvas.Rectangle(l, t, r, b);
}

void TPlotShadow::DrawFading(TCanvas3D& canvas, const TRect& r, int z) {
    TPen& pen = canvas.Pen();
    pen.SetStyle(psSolid);
    const bool true3D = canvas.IsTrue3DCanvas();
    const int h = horizSize_, v = vertSize_;
    // Sizes read from a file may be huge: the fading stops at 255 steps,
    // where the colour has reached white anyway.
    if (v != 0) {
        TColor c = color_;
        pen.SetColor(c);
        // The share of the way to white that each line covers. For a grey of 128 and an offset of
        // 4 it is 127 / 4 = 31.75, rounded to 32. The test for v != 0 above also protects this
        // division.
        const int step = RoundHalfEven((255.0 - Avg3(color_)) / v);
        for (int i = 1; i <= std::min(std::abs(v), 256); ++i) {
            // The line's right end moves out one pixel per step, which gives the corner a diagonal
            // edge. With both offsets 4 and r.Right at 100, the first line ends at 100 and the
            // fourth at 103; the vertical lines below grow in the same way.
            const int y = r.Bottom + i - 1;
            if (true3D) canvas.HorizontalLineAtDepth(r.Left + h, r.Right + h + i - v - 1, y, z);
            else canvas.HorizontalLine(r.Left + h, r.Right + h + i - v - 1, y);
            c = BrightenColor(c, step);
            pen.SetColor(c);
        }
    }
    if (h != 0) {
        TColor c = color_;
        pen.SetColor(c);
        const int step = RoundHalfEven((255.0 - Avg3(color_)) / h);
        for (int i = 1; i <= std::min(std::abs(h), 256); ++i) {
            const int x = r.Right + i - 1;
            if (true3D) canvas.VerticalLineAtDepth(x, r.Top + v, r.Bottom + v + i - h - 1, z);
            else canvas.VerticalLine(x, r.Top + v, r.Bottom + v + i - h - 1);
            if (true3D) canvas.SetPixelXYZ(r.Right + i - 2, r.Bottom + v + i - h - 2, z, c);
            else canvas.SetPixel(r.Right + i - 2, r.Bottom + v + i - h - 2, c);
            c = BrightenColor(c, step);
            pen.SetColor(c);
        }
    }
}

void TPlotShadow::DrawSmooth(TCanvas3D& canvas, const TRect& r, std::span<const TPoint> points, int roundSize,
                             bool isPolygon, bool isEllipse) {
    TPlotCanvas3D* gdi = AsGdi(canvas);
    TBitmap* dest = gdi ? gdi->BufferBitmap() : nullptr;
    if (!dest) return;
    int ah = std::abs(horizSize_), av = std::abs(vertSize_);
    // The work bitmap is larger than the shape by ah and av on each side, so the blur has room to
    // spread. For a shape from 0 to 100 and ah = 5 the width is 111, and the shape is painted from
    // 5 to 106.
    const int64_t W64 = std::max<int64_t>(1, int64_t{r.Right} + 2 * ah - r.Left + 1);
    const int64_t H64 = std::max<int64_t>(1, int64_t{r.Bottom} + 2 * av - r.Top + 1);
    // The kernels have 2 * ah + 1 and 2 * av + 1 entries and are tested on their own, because a
    // reversed rectangle can give a small bitmap with a long kernel. The fallback sets brush and
    // pen itself, since BeginDraw leaves them alone when a blur is possible.
    if (!EffectBitmapFits(W64, H64) || 2 * ah + 1 > kMaxEffectBitmapSide || 2 * av + 1 > kMaxEffectBitmapSide) {
        // Too large to blur at draw time: the plain shadow instead.
        canvas.Brush().SetColor(color_);
        canvas.Brush().SetStyle(bsSolid);
        canvas.Pen().SetStyle(psClear);
        DrawPlain(canvas, r, 0, roundSize, 0);
        return;
    }
    const int W = static_cast<int>(W64), H = static_cast<int>(H64);
    TBitmap work(W, H, pf24bit);
    {
        TCanvas& wc = work.Canvas();
        wc.Brush().SetColor(color_);
        wc.Brush().SetStyle(bsSolid);
        wc.Pen().SetStyle(psClear);
        // Polygon points must already be relative to the bitmap's top left corner; DrawPolygon
        // shifts them before the call.
        if (isPolygon) {
            wc.Polygon(points);
        } else {
            const TRect inner{ah, av, W - ah, H - av};
            if (isEllipse) wc.Ellipse(inner);
            else if (roundSize > 0)
                wc.RoundRect(inner.Left, inner.Top, inner.Right, inner.Bottom, roundSize, roundSize);
            else wc.Rectangle(inner);
        }
    }
    work.SetPixelFormat(pf24bit);
    // Both start out non-negative, so it is AdjustSmoothOffsets that decides the side. A negative
    // result moves the bitmap left or up by twice the offset, and the whole bitmap is then blurred
    // because the visible part is no longer just the right and bottom strips.
    int oh = ah, ov = av;
    AdjustSmoothOffsets(oh, ov);
    bool whole = isPolygon || isEllipse || DrawWholeShadow || roundSize > 0;
    int X = r.Left, Y = r.Top;
    if (oh < 0) {
        X -= 2 * ah;
        whole = true;
    }
    if (ov < 0) {
        Y -= 2 * av;
        whole = true;
    }
    const double base = BlurBase(smoothBlur_);
    const std::vector<int> kh = BlurKernel(ah, base), kv = BlurKernel(av, base);
    const int dw = dest->GetWidth(), dh = dest->GetHeight();
    // Limits the work to pixels that exist in the target. With X = -10 the loop starts at 10; with
    // X = 750, W = 111 and a target 800 wide it ends at 49. Without this the writes below would
    // leave the scan line.
    const int x0 = std::max(0, -X), x1 = std::min(W - 1, dw - X - 1);
    const int y0 = std::max(0, -Y), y1 = std::min(H - 1, dh - Y - 1);
    if (x1 < x0 || y1 < y0) return;
    auto inStrip = [&](int x, int y) { return whole || x >= W - (2 * ah + 1) || y >= H - (2 * av + 1); };
    // Pass 1 over rows (all rows the column pass may read).
    std::vector<int> tmp(static_cast<size_t>(W) * H * 3, 255);
    for (int y = 0; y < H; ++y) {
        const uint8_t* row = work.ScanLine(y);
        for (int x = x0; x <= x1; ++x) {
            // Without a whole blur the column pass reads the right strip and
            // the rows from av above the bottom strip.
            if (!whole && !(x >= W - (2 * ah + 1) || y >= H - (3 * av + 1))) continue;
            // Each sample adds up to 255 * 100000 = 25,500,000, so a wide kernel would overflow 32
            // bits. Samples beyond the bitmap are skipped and their weight is missing from total
            // too, which keeps the result an average in the range of the input at the borders.
            int64_t s[3] = {0, 0, 0}, total = 0;
            for (int k = 0; k <= 2 * ah; ++k) {
                const int sx = x + k - ah;
                if (sx < 0 || sx >= W) continue;
                const int w = kh[static_cast<size_t>(k)];
                total += w;
                for (int c = 0; c < 3; ++c) s[c] += static_cast<int64_t>(w) * row[sx * 3 + c];
            }
            for (int c = 0; c < 3; ++c)
                tmp[(static_cast<size_t>(y) * W + x) * 3 + c] = total ? static_cast<int>(s[c] / total) : 255;
        }
    }
    TRegion clipRgn;
    // The loop below writes straight into the buffer, past the canvas's own clipping, so the clip
    // region has to be tested for each pixel.
    const bool hasClip = clip_ && canvas.ReferenceCanvas() && canvas.ReferenceCanvas()->GetClipRgn(clipRgn);
    const int bpp = dest->BitsPerPixel() / 8;
    // Just 3 and 4 byte pixels can be handled; any other format leaves the target untouched. Of a
    // 4 byte pixel the last byte is not changed.
    if (bpp != 3 && bpp != 4) return;
    for (int y = y0; y <= y1; ++y) {
        uint8_t* drow = dest->ScanLine(Y + y);
        for (int x = x0; x <= x1; ++x) {
            if (!inStrip(x, y)) continue;
            if (hasClip && !clipRgn.Contains(X + x, Y + y)) continue;
            int64_t s[3] = {0, 0, 0}, total = 0;
            for (int k = 0; k <= 2 * av; ++k) {
                const int sy = y + k - av;
                if (sy < 0 || sy >= H) continue;
                const int w = kv[static_cast<size_t>(k)];
                total += w;
                for (int c = 0; c < 3; ++c)
                    s[c] += static_cast<int64_t>(w) * tmp[(static_cast<size_t>(sy) * W + x) * 3 + c];
            }
            if (total == 0) continue;
            uint8_t* p = drow + (X + x) * bpp;
            // The blurred colour multiplies the pixel already there: 255 leaves it as it is, and a
            // blurred value of 128 turns 200 into 200 * 128 / 255, rounded to 100. The divisor
            // holds total because s is still the weighted sum. Equal channels share s[0], which
            // gives the same result as the other branch.
            if (s[0] == s[1] && s[1] == s[2]) {
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<uint8_t>(RoundHalfEven(static_cast<double>(p[c]) * s[0] / (total * 255.0)));
            } else {
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<uint8_t>(RoundHalfEven(static_cast<double>(p[c]) * s[c] / (total * 255.0)));
            }
        }
    }
    gdi->Invalidate();
}

void TPlotShadow::DrawPolygon(TCanvas3D& canvas, std::span<const TPoint> points) {
    if (points.empty()) return;
    TPenRestore pen(canvas);
    // Works on a copy, because the points are moved twice: by the shadow's offset, and for a blur
    // also to the origin of the work bitmap.
    std::vector<TPoint> p(points.begin(), points.end());
    for (TPoint& q : p) {
        q.X += horizSize_;
        q.Y += vertSize_;
    }
    const TRect b = CalcPolygonBounds(p);
    std::unique_ptr<IPlotBlend> blend;
    TEndBlend end{canvas, blend};
    // The blend rectangle is the offset bounds: undo the offset BeginDraw adds.
    const TRect shape{b.Left - horizSize_, b.Top - vertSize_, b.Right - horizSize_, b.Bottom - vertSize_};
    if (!BeginDraw(canvas, shape, 0, blend)) return;
    if (smooth_ && CanDrawSmooth(canvas)) {
        // DrawSmooth places its bitmap at b.Left, b.Top, so the points must count from there. With
        // bounds starting at (100, 50), the point (105, 53) becomes (5, 3).
        for (TPoint& q : p) {
            q.X -= b.Left;
            q.Y -= b.Top;
        }
        DrawSmooth(canvas, b, p, 0, true, false);
    } else {
        canvas.Polygon(p);
    }
}

void TPlotShadow::DrawEllipse(TCanvas3D& canvas, const TRect& r, int z) {
    TPenRestore pen(canvas);
    std::unique_ptr<IPlotBlend> blend;
    TEndBlend end{canvas, blend};
    if (!BeginDraw(canvas, r, z, blend)) return;
    const TRect o{r.Left + horizSize_, r.Top + vertSize_, r.Right + horizSize_, r.Bottom + vertSize_};
    if (smooth_) {
        // DrawSmooth works in buffer pixels and knows no depth, so the offset ellipse is projected
        // first. The unblurred branch passes z on to the canvas instead.
        const TRect pr = canvas.ProjectRect(o, z);
        if (CanDrawSmooth(canvas)) {
            DrawSmooth(canvas, pr, {}, 0, false, true);
        } else if (!canvas.IsTrue3DCanvas()) {
            // Without a pixel buffer the soft edge is imitated: a radial gradient from a darker to
            // a lighter tone of the shadow colour, clipped to the ellipse.
            canvas.ClipToEllipse(pr, false);
            TClipGuard g(canvas);
            TPlotGradient grad;
            grad.SetStartColor(DarkenColor(color_, 128));
            grad.SetEndColor(BrightenColor(color_, 32));
            grad.DrawRadial(canvas, pr);
        }
    } else {
        canvas.EllipseAtDepth(o.Left, o.Top, o.Right, o.Bottom, z);
    }
}

// ---- emboss ------------------------------------------------------------------------------------------
TPlotEmboss::TPlotEmboss(TChangeHandler onChange) : TPlotShadow(std::move(onChange)) {
    // The value and its default change together, so an emboss starts hidden and its Visible
    // property does not count as changed.
    visible_ = false;
    defaultVisible_ = false;
}

void TPlotEmboss::DrawPlain(TCanvas3D& canvas, const TRect& r, int z, int roundSize, double angle) {
    const int h = GetHorizSize(), v = GetVertSize();
    // Mirrors the shadow: the offset is subtracted and the strips lie above and to the left. With
    // r = (0, 0)-(100, 50) and both sizes 5 they are (-4, -4)-(97, 2) and (-4, -4)-(2, 47).
    const TRect o{r.Left - h, r.Top - v, r.Right - h, r.Bottom - v};
    if (DrawShapedPlain(canvas, o, z, roundSize, angle)) return;
    auto rect = [&](int l, int t, int rr, int b) { StripAt(canvas, z, l, t, rr, b); };
    if (v != 0) rect(r.Left - h + 1, r.Top - v + 1, r.Right - h + 2, r.Top + 2);
    if (h != 0) rect(r.Left - h + 1, r.Top - v + 1, r.Left + 2, r.Bottom - v + 2);
}

void TPlotEmboss::DrawEllipse(TCanvas3D& canvas, const TRect& r, int z) {
    // The same shadow on the opposite side.
    const int h = GetHorizSize(), v = GetVertSize();
    auto saved = OnChange;
    // The sizes change just for the duration of this call, so the handler is taken out to keep the
    // setters from reporting it in the middle of drawing.
    OnChange = nullptr;
    SetHorizSize(-h);
    SetVertSize(-v);
    struct Back {
        TPlotEmboss& e;
        int h, v;
        TChangeHandler handler;
        // Runs even when drawing throws. The sizes go back first, while OnChange is still empty;
        // restoring the handler before them would report two changes.
        ~Back() {
            e.SetHorizSize(h);
            e.SetVertSize(v);
            e.OnChange = handler;
        }
    } back{*this, h, v, saved};
    TPlotShadow::DrawEllipse(canvas, r, z);
}

// ---- gradient ------------------------------------------------------------------------------------------
TCustomPlotGradient::TCustomPlotGradient(TChangeHandler onChange) : OnChange(std::move(onChange)) {}
TCustomPlotGradient::~TCustomPlotGradient() = default;

void TCustomPlotGradient::ResetDefaults() {
    visible_ = false;
    direction_ = gdTopBottom;
    startColor_ = 0xFFFFFF;
    // Red is in the low byte, as the unpacking in DrawRadial shows, so this value is yellow and
    // not cyan.
    endColor_ = 0x00FFFF;
    midColor_ = clNone;
    useMid_ = false;
    balance_ = 50;
    angle_ = 0;
    radialX_ = radialY_ = 0;
}

void TCustomPlotGradient::Assign(const TPersistent& source) {
    if (const auto* g = dynamic_cast<const TCustomPlotGradient*>(&source)) {
        angle_ = g->angle_;
        balance_ = g->balance_;
        direction_ = g->direction_;
        endColor_ = g->endColor_;
        midColor_ = g->midColor_;
        radialX_ = g->radialX_;
        radialY_ = g->radialY_;
        startColor_ = g->startColor_;
        visible_ = g->visible_;
        useMid_ = g->useMid_;
        // The sub-gradient is copied in depth, so the two gradients never share one, and a source
        // without one removes the target's. Transparency is not among the fields copied above,
        // hence the separate calls here and below.
        if (g->sub_) {
            GetSubGradient()->Assign(*g->sub_);
            sub_->SetTransparency(g->sub_->GetTransparency());
        } else {
            sub_.reset();
        }
        if (const auto* s = dynamic_cast<const TSubGradient*>(g))
            if (auto* me = dynamic_cast<TSubGradient*>(this)) me->SetTransparency(s->GetTransparency());
        return;
    }
    TPersistent::Assign(source);
}

void TCustomPlotGradient::AssignGradient(const ICanvasGradient& source) {
    // A gradient of this family is copied whole. From any other kind just the fill values and
    // visibility are known, so the angle and the sub-gradient keep what they had.
    if (const auto* g = dynamic_cast<const TCustomPlotGradient*>(&source)) {
        Assign(*g);
        return;
    }
    const TGradientFill f = source.FillValues();
    startColor_ = f.StartColor;
    endColor_ = f.EndColor;
    midColor_ = f.MidColor;
    useMid_ = f.UseMidColor;
    direction_ = f.Direction;
    balance_ = f.Balance;
    radialX_ = f.RadialX;
    radialY_ = f.RadialY;
    visible_ = source.GetVisible();
}

TGradientFill TCustomPlotGradient::FillValues() const {
    TGradientFill f;
    f.StartColor = startColor_;
    f.EndColor = endColor_;
    f.MidColor = GetMidColor();
    f.UseMidColor = useMid_;
    f.Direction = direction_;
    f.Balance = balance_;
    f.RadialX = radialX_;
    f.RadialY = radialY_;
    return f;
}

void TCustomPlotGradient::SetMidColor(TColor v) {
    // clNone switches the middle colour off but keeps midColor_, so UseMiddleColor can bring the
    // old colour back.
    if (v == clNone) {
        if (useMid_) {
            useMid_ = false;
            if (OnChange) OnChange(*this);
        }
        return;
    }
    // Must be worked out before the fields are overwritten, or no change would ever be seen.
    const bool notify = !useMid_ || v != midColor_;
    useMid_ = true;
    midColor_ = v;
    if (notify && OnChange) OnChange(*this);
}

void TCustomPlotGradient::UseMiddleColor() {
    if (!useMid_) {
        useMid_ = true;
        if (OnChange) OnChange(*this);
    }
}

TSubGradient* TCustomPlotGradient::GetSubGradient() const {
    // Created on first use, even through a const object. Code that just wants to know whether a
    // sub-gradient exists must test sub_, as DrawSubGradient does, because calling this method
    // makes one.
    if (!sub_) sub_ = std::make_unique<TSubGradient>(OnChange);
    return sub_.get();
}

void TCustomPlotGradient::SetSubGradient(TSubGradient* v) {
    if (!v) {
        sub_.reset();
        return;
    }
    // Copies the values into the gradient's own object; the caller keeps v. A null argument
    // removes the sub-gradient.
    GetSubGradient()->Assign(*v);
    sub_->SetTransparency(v->GetTransparency());
}

void TCustomPlotGradient::Draw(TPlotCanvas& canvas, const TRect& r, int roundSize) {
    // DrawRotated calls back into this method with the angle set to 0, and that inner call also
    // paints the sub-gradient. Returning here keeps it from being painted twice.
    if (angle_ != 0) {
        DrawRotated(canvas, r, roundSize);
        return;
    }
    {
        if (roundSize > 0) canvas.ClipToRoundRect(r, roundSize, roundSize);
        // Removes the round clip at the end of the inner block, also after an exception.
        // DrawSubGradient runs after that and sets its own clip from roundSize if it needs one.
        struct Unclip {
            TPlotCanvas& c;
            bool on;
            ~Unclip() {
                if (on) c.RemoveClip();
            }
        } unclip{canvas, roundSize > 0};
        if (ICanvasGradient* g = canvas.GetGradient()) {
            g->AssignGradient(*this);
            canvas.FillRect(r);
        } else {
            // No canvas gradient: paint the bands directly.
            if (TPlotCanvas3D* gdi = AsGdi(canvas)) FillGradientBands(*gdi, r, FillValues());
        }
    }
    DrawSubGradient(canvas, r, roundSize);
}

void TCustomPlotGradient::DrawSubGradient(TPlotCanvas& canvas, const TRect& r, int roundSize) {
    if (!sub_ || !sub_->GetVisible()) return;
    // The guard is set up around the sub-gradient alone, so its transparency does not affect the
    // main fill, which is already painted.
    TBlendGuard blend(canvas, r, sub_->GetTransparency());
    if (sub_->GetDirection() == gdRadial) sub_->DrawRadial(canvas, r);
    else sub_->Draw(canvas, r, roundSize);
}

void TCustomPlotGradient::DrawRotated(TPlotCanvas& canvas, const TRect& r, int roundSize) {
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    const double a = std::fmod(360.0 - angle_, 360.0) * std::numbers::pi / 180.0;
    const double s = std::sin(a), c = std::cos(a);
    int bw, bh;
    // Finds the size of the box around the rotated rectangle, with 2 pixels to spare. The branch
    // picks the sign that makes both terms add up instead of cancelling. A 100 x 50 area at 90
    // degrees needs a bitmap of 52 x 102.
    if (s * c > 0) {
        bw = std::abs(RoundHalfEven(w * c + h * s)) + 2;
        bh = std::abs(RoundHalfEven(w * s + h * c)) + 2;
    } else {
        bw = std::abs(RoundHalfEven(w * c - h * s)) + 2;
        bh = std::abs(RoundHalfEven(w * s - h * c)) + 2;
    }
    if (!EffectBitmapFits(bw, bh)) return;
    TBitmap bmp(bw, bh, pf24bit);
    {
        TPlotCanvas3D tmp(canvas.Library());
        tmp.AttachCanvas(&bmp.Canvas());
        tmp.SetBufferedDisplay(false);
        const int saved = angle_;
        // With the angle still set, the Draw call below would come back here without end. Back
        // restores it when the block closes, which must happen before RotateGradientBitmap reads
        // it.
        angle_ = 0;
        struct Back {
            int& a;
            int v;
            ~Back() { a = v; }
        } back{angle_, saved};
        tmp.Brush().SetStyle(bsSolid);
        tmp.Pen().SetStyle(psClear);
        Draw(tmp, TRect{0, 0, bw, bh}, 0);
    }
    RotateGradientBitmap(angle_, bmp);
    canvas.ClipToRect(r);
    TClipGuard g(canvas);
    // Centres the rotated bitmap on r: one that is 102 wide over an area 100 wide starts 1 pixel
    // further left. The clip set above cuts off what hangs over.
    canvas.Draw(r.Left - (bmp.GetWidth() - w) / 2, r.Top - (bmp.GetHeight() - h) / 2, &bmp);
    canvas.Brush().SetStyle(bsClear);
    canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

void TCustomPlotGradient::DrawRadial(TPlotCanvas& canvas, const TRect& rect) {
    const TRect r = NormalizeRect(rect);
    {
        canvas.ClipToRect(r);
        TClipGuard clip(canvas);
        ICanvasGradient* cg = canvas.GetGradient();
        // Read before the gradient is hidden, so that Back can restore it. If the canvas gradient
        // stayed visible, it could take the place of the brush colour in the fills below.
        const bool cgVisible = cg && cg->GetVisible();
        if (cg) cg->SetVisible(false);
        TBrush& brush = canvas.Brush();
        const TColor savedBrush = brush.GetColor();
        const TPenStyle savedPen = canvas.Pen().GetStyle();
        struct Back {
            ICanvasGradient* cg;
            bool vis;
            TBrush& b;
            TColor bc;
            TPen& p;
            TPenStyle ps;
            ~Back() {
                if (cg) cg->SetVisible(vis);
                b.SetColor(bc);
                p.SetStyle(ps);
            }
        } back{cg, cgVisible, brush, savedBrush, canvas.Pen(), savedPen};
        const int w = r.Right - r.Left, h = r.Bottom - r.Top;
        // At most 255 steps, since an 8-bit channel has no more to offer. For 200 x 100 pixels
        // there are 200 steps, and the radii grow by 0.5 and 0.25 per step.
        int steps = std::min(255, std::max(w, h));
        if (steps > 0) {
            const double xs = w * 0.5 / steps, ys = h * 0.5 / steps;
            const int sr = startColor_ & 0xFF, sg = (startColor_ >> 8) & 0xFF, sb = (startColor_ >> 16) & 0xFF;
            const int er = endColor_ & 0xFF, eg = (endColor_ >> 8) & 0xFF, eb = (endColor_ >> 16) & 0xFF;
            double dr = er - sr, dg = eg - sg, db = eb - sb;
            // At balance 50 these become differences per step; otherwise they stay full
            // differences and are scaled by the power curve in the loop.
            if (balance_ == 50) {
                dr /= steps;
                dg /= steps;
                db /= steps;
            }
            canvas.Pen().SetStyle(psClear);
            brush.SetStyle(bsSolid);
            brush.SetColor(endColor_);
            // The ellipses do not reach the corners, so the area is first filled with the end
            // colour.
            canvas.FillRect(r);
            if ((w % 2) != 0 || (h % 2) != 0) --steps;
            const double cx = radialX_ + 1 + (r.Left + r.Right) * 0.5;
            const double cy = radialY_ + 1 + (r.Top + r.Bottom) * 0.5;
            // From the largest ellipse to the smallest, because each one paints over the inside of
            // the one before. The start colour therefore ends up in the centre.
            for (int k = steps; k >= 0; --k) {
                int cr, cgc, cb;
                if (balance_ == 50) {
                    cr = (sr + RoundHalfEven(k * dr)) & 0xFF;
                    cgc = (sg + RoundHalfEven(k * dg)) & 0xFF;
                    cb = (sb + RoundHalfEven(k * db)) & 0xFF;
                } else {
                    const double f = std::pow((k + 1.0) / (steps + 1.0), 0.5 + 0.015 * balance_);
                    cr = std::clamp(sr + RoundHalfEven(f * dr), 0, 255);
                    cgc = std::clamp(sg + RoundHalfEven(f * dg), 0, 255);
                    cb = std::clamp(sb + RoundHalfEven(f * db), 0, 255);
                }
                brush.SetColor(RGB(cr, cgc, cb));
                canvas.Ellipse(RoundHalfEven(cx - k * xs), RoundHalfEven(cy - k * ys), RoundHalfEven(cx + k * xs),
                               RoundHalfEven(cy + k * ys));
            }
        }
    }
    DrawSubGradient(canvas, r, 0);
}

// ---- band painting ----------------------------------------------------------------------------------------
TColor GradientStepColor(TColor c1, TColor c2, int i, int n, int balance) {
    const int r1 = GetRValue(c1), g1 = GetGValue(c1), b1 = GetBValue(c1);
    const int r2 = GetRValue(c2), g2 = GetGValue(c2), b2 = GetBValue(c2);
    if (n <= 0) return c1;
    // Balance 50 is a straight line and needs its own branch, as the curve below would have an
    // exponent of 1.25 there. Integer division truncates: from 0 to 255 with i = 1 and n = 4 gives
    // 63.
    if (balance == 50) return RGB(r1 + i * (r2 - r1) / n, g1 + i * (g2 - g1) / n, b1 + i * (b2 - b1) / n);
    // At balance 100 the exponent is 2. With i = 1 and n = 3 the fraction is (2 / 4) squared =
    // 0.25, so a channel going from 0 to 255 gets 64.
    const double f = std::pow((i + 1.0) / (n + 1.0), 0.5 + 0.015 * balance);
    return RGB(std::clamp(r1 + RoundHalfEven((r2 - r1) * f), 0, 255),
               std::clamp(g1 + RoundHalfEven((g2 - g1) * f), 0, 255),
               std::clamp(b1 + RoundHalfEven((b2 - b1) * f), 0, 255));
}

void FillGradientBands(TPlotCanvas3D& canvas, const TRect& r, const TGradientFill& fill) {
    const TGradientDirection dir = fill.Direction;
    if (dir == gdRadial) {
        TPlotGradient g;
        g.SetStartColor(fill.StartColor);
        g.SetEndColor(fill.EndColor);
        g.SetBalance(fill.Balance);
        g.SetRadialX(fill.RadialX);
        g.SetRadialY(fill.RadialY);
        g.DrawRadial(canvas, r);
        return;
    }
    TCanvas* dc = canvas.ReferenceCanvas();
    if (!dc) return;
    TColor c1 = ColorToRGB(fill.StartColor), c2 = ColorToRGB(fill.EndColor);
    // The loops below have a fixed painting order, so these directions swap the two colours
    // instead. For gdFromCenter the frames run inwards from the edge, and the swap leaves the
    // start colour in the middle.
    if (dir == gdBottomTop || dir == gdRightLeft || dir == gdFromCenter || dir == gdFromTopLeft ||
        dir == gdFromBottomLeft)
        std::swap(c1, c2);
    const int balance = fill.Balance;
    TBrush& brush = dc->Brush();
    const TColor savedColor = brush.GetColor();
    const TBrushStyle savedStyle = brush.GetStyle();
    // The recolourable brush paints each band without a new brush.
    const bool dcBrush = canvas.Library() && canvas.Library()->HasDCBrushColor;
    struct Back {
        TCanvas& dc;
        TColor c;
        TBrushStyle s;
        // ReselectBrush comes last, once colour and style are back, so that the canvas does not go
        // on with the brush chosen for the bands.
        ~Back() {
            dc.Brush().SetColor(c);
            dc.Brush().SetStyle(s);
            dc.ReselectBrush();
        }
    } back{*dc, savedColor, savedStyle};
    brush.SetStyle(bsSolid);
    if (dcBrush) dc->SelectDCBrush();
    auto band = [&](int x0, int y0, int x1, int y1, TColor c) {
        // Narrow areas can produce empty or reversed bands, which are skipped before they reach
        // PatBlt.
        if (x1 <= x0 || y1 <= y0) return;
        if (dcBrush) dc->SetDCBrushColor(c);
        else brush.SetColor(c);
        dc->PatBlt(x0, y0, x1 - x0, y1 - y0, PATCOPY);
    };
    const int L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
    switch (dir) {
        case gdTopBottom:
        case gdBottomTop: {
            // At most 256 bands. Neighbours compute their common edge with the same expression, so
            // rounding leaves no gaps: a height of 600 gives bands of 2, 2 and 3 pixels at the
            // start, and the last one ends exactly at T.
            const int a = B - T, count = std::min(a, 256), n = count - 1;
            if (n <= 0) return;
            for (int i = 0; i < count; ++i)
                band(L, B - a * (i + 1) / count, R, B - a * i / count, GradientStepColor(c1, c2, i, n, balance));
            break;
        }
        case gdLeftRight:
        case gdRightLeft: {
            const int a = R - L, count = std::min(a, 256), n = count - 1;
            if (n <= 0) return;
            for (int i = 0; i < count; ++i)
                band(R - a * (i + 1) / count, T, R - a * i / count, B, GradientStepColor(c1, c2, i, n, balance));
            break;
        }
        case gdFromCenter: {
            // Paints one-pixel frames from the edge inwards. For 100 x 60 the limits are hw = 50
            // and hh = 30; after 30 steps just b still grows, and a + b ends at n = 80, the full
            // second colour. The exit test follows the painting so that the last frame is
            // included.
            const int hw = (R - L) >> 1, hh = (B - T) >> 1, n = std::max(1, hw + hh);
            int a = 0, b = 0;
            while (true) {
                const TColor c = GradientStepColor(c1, c2, a + b, n, balance);
                band(L + b, T + a, L + b + 1, B - a, c);
                band(R - b - 1, T + a, R - b, B - a, c);
                band(L + b, T + a, R - b, T + a + 1, c);
                band(L + b, B - a - 1, R - b, B - a, c);
                if (a >= hh && b >= hw) break;
                if (a < hh) ++a;
                if (b < hw) ++b;
            }
            break;
        }
        case gdFromTopLeft:
        case gdFromBottomLeft: {
            const int w = R - L, h = B - T, n = std::max(1, w + h);
            if (w <= 0 || h <= 0) return;
            int cols = 0, rows = 0;
            // Each pass adds one column and one row until both sides are full, painting an
            // L-shaped edge. For 3 x 1 pixels cols + rows runs through 2, 3 and 4, and 4 is n.
            while (cols < w || rows < h) {
                if (cols < w) ++cols;
                if (rows < h) ++rows;
                const TColor c = GradientStepColor(c1, c2, cols + rows, n, balance);
                if (dir == gdFromTopLeft) {
                    band(L + cols - 1, T, L + cols, T + rows, c);
                    band(L, T + rows - 1, L + cols, T + rows, c);
                } else {
                    band(L + cols - 1, B - rows, L + cols, B, c);
                    band(L, B - rows, L + cols, B - rows + 1, c);
                }
            }
            break;
        }
        case gdDiagonalUp:
        case gdDiagonalDown: {
            TPen& pen = dc->Pen();
            const TColor pc = pen.GetColor();
            const int pw = pen.GetWidth();
            const TPenStyle ps = pen.GetStyle();
            const TPenMode pm = pen.GetMode();
            struct PenBack {
                TPen& p;
                TColor c;
                int w;
                TPenStyle s;
                TPenMode m;
                ~PenBack() {
                    p.SetColor(c);
                    p.SetWidth(w);
                    p.SetStyle(s);
                    p.SetMode(m);
                }
            } penBack{pen, pc, pw, ps, pm};
            // Each line has to replace the pixels under it exactly, whatever width, style or mode
            // the pen had before; penBack restores all of them, also on the early return below.
            pen.SetWidth(1);
            pen.SetStyle(psSolid);
            pen.SetMode(pmCopy);
            int t = T, b = B;
            if (dir == gdDiagonalDown) {
                --t;
                --b;
            }
            const int w = R - L, h = b - t, m = w + h;
            if (m <= 0) return;
            const int n = std::max(1, std::min(255, m - 1));
            for (int k = 0; k < m; ++k) {
                pen.SetColor(GradientStepColor(c1, c2, k * n / m, n, balance));
                TPoint p, q;
                if (dir == gdDiagonalUp) {
                    p = k < h ? TPoint{L, b - k} : TPoint{L + k - h, t};
                    q = k < w ? TPoint{L + k, b} : TPoint{R, b - (k - w)};
                } else {
                    p = k < h ? TPoint{L, t + k} : TPoint{L + k - h, b};
                    q = k < w ? TPoint{L + k, t} : TPoint{R, t + (k - w)};
                }
                dc->MoveTo(p.X, p.Y);
                dc->LineTo(q.X, q.Y);
            }
            break;
        }
        default: break;
    }
}

}  // namespace qmx
