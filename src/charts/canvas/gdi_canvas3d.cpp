/*
 * Draws chart shapes and text on a TCanvas, either straight to the target or through an off-screen
 * bitmap, and maps chart points with a depth to screen points. InitProjection picks the target
 * canvas and the kind of view, and CalcProjectionCenter then sets the centre, zoom and
 * perspective, so both have to run before points are projected. The methods that take a depth
 * project their points first and pass the result to the 2D primitives. Those primitives call the
 * canvas directly, or, while a gradient is active, fill with it and draw the outline on top. Clips
 * sit on a stack, so a temporary clip for a gradient can lie inside one set by the caller.
 */
#include "charts/canvas/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"

namespace qmx {

namespace {
constexpr double kDeg = std::numbers::pi / 180.0;
// The rotation's sines and cosines are taken in extended precision.
constexpr long double kDegExt = std::numbers::pi_v<long double> / 180.0L;

// Screen coordinate from an extended-precision value: to the nearest pixel,
// halves to even, clamped to -32767..32767.
int RoundExtendedToScreen(long double v) {
    // NaN is the one value that differs from itself; it becomes 0 because converting it to int is
    // undefined.
    if (!(v == v)) return 0;
    // The limits are tested before the cast, so infinities and huge values from a near-zero
    // perspective divisor also end as valid ints.
    if (v > 32767.0L) return 32767;
    if (v < -32767.0L) return -32767;
    // rint rounds as nearbyint does (in the rounding mode in force, ties to
    // even) and is one instruction instead of a library call.
    return static_cast<int>(std::rint(v));
}

// Selects a font description for a scope and puts the previous one back,
// also when drawing throws.
class TLogFontScope {
public:
    // prev_ is filled in the initializer list, before SetLogFont runs in the body, so it describes
    // the font from before the change.
    TLogFontScope(TCanvas& c, const TLogFont& lf) : c_(c), prev_(c.LogFontOf(c.Font())) { c_.SetLogFont(lf); }
    ~TLogFontScope() { c_.SetLogFont(prev_); }
    TLogFontScope(const TLogFontScope&) = delete;
    TLogFontScope& operator=(const TLogFontScope&) = delete;

private:
    // Held by reference, so the canvas must outlive the scope.
    TCanvas& c_;
    TLogFont prev_;
};

// Takes the plain average of the three channels, without brightness weights: pure red (255, 0, 0)
// becomes 85, 85, 85.
TColor Grey(TColor c) {
    c = ColorToRGB(c);
    const int g = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
    return RGB(g, g, g);
}

// Blends channel by channel; t = 0 gives a and t = 1 gives b. Halves round away from zero, so 0 to
// 255 at t = 0.5 is 127.5 and becomes 128. t must stay within 0..1 or a channel can leave 0..255.
TColor Mix(TColor a, TColor b, double t) {
    a = ColorToRGB(a);
    b = ColorToRGB(b);
    auto ch = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)), ch(GetBValue(a), GetBValue(b)));
}
}  // namespace

TPlotCanvas3D::TPlotCanvas3D(const TChartCanvasLibrary* library) : TCanvas3D(library) {}

TPlotCanvas3D::~TPlotCanvas3D() { FreeBufferBitmap(); }

// ---- attributes ---------------------------------------------------------------------------
TColor TPlotCanvas3D::GetBackColor() const {
    // The device keeps no readable background colour; the canvas remembers it.
    return backColor_;
}
// Asks the device while there is one, since the mode may have been changed there directly; the
// remembered value is the fallback without a device.
int TPlotCanvas3D::GetBackMode() const {
    return canvas_ && canvas_->Device() ? canvas_->Device()->GetBkMode() : backMode_;
}
unsigned TPlotCanvas3D::GetTextAlign() const { return canvas_ ? canvas_->GetTextAlign() : 0; }
void TPlotCanvas3D::SetBackColor(TColor c) {
    // Stored already resolved to RGB, so GetBackColor returns the resolved colour and not the
    // symbolic one passed in.
    backColor_ = ColorToRGB(c);
    if (canvas_) canvas_->SetBkColor(backColor_);
}
void TPlotCanvas3D::SetBackMode(int mode) {
    backMode_ = mode;
    if (canvas_) canvas_->SetBkMode(mode);
}
void TPlotCanvas3D::SetTextAlign(unsigned flags) {
    // Without a canvas the flags are dropped; unlike the background colour and mode, they are not
    // remembered here.
    if (canvas_) canvas_->SetTextAlign(flags);
}
TColor TPlotCanvas3D::GetPixel(int x, int y) const { return canvas_ ? canvas_->GetPixel(x, y) : CLR_INVALID; }
void TPlotCanvas3D::SetPixel(int x, int y, TColor c) { canvas_->SetPixel(x, y, ColorToRGB(c)); }

void TPlotCanvas3D::SetMonochrome(bool b) {
    if (b == monochrome_) return;
    monochrome_ = b;
    // Makes RedrawFromBuffer refuse the old picture, which still has the previous colours, so that
    // the chart is painted again.
    dirty_ = true;
    if (view3DOptions_ && view3DOptions_->Repaint) view3DOptions_->Repaint();
}

void TPlotCanvas3D::SetBufferedDisplay(bool b) {
    // Switching off drops the bitmap unless KeepBitmapWhileUnbuffered is set, and FreeBufferBitmap
    // then also detaches canvas_ if it was drawing into it. Switching on reuses a bitmap that
    // exists; without one, the next InitProjection creates it.
    if (b == buffered_) return;
    buffered_ = b;
    if (!b) {
        if (bitmap_ && !KeepBitmapWhileUnbuffered) {
            FreeBufferBitmap();
            dirty_ = true;
        }
    } else if (bitmap_) {
        AttachCanvas(&bitmap_->Canvas());
    }
}

// ---- projection ------------------------------------------------------------------------------
TRect TPlotCanvas3D::InitProjection(TCanvas* dest, TView3DOptions* options, TColor, bool is3D, const TRect& r) {
    // Returns the rectangle to draw in. When buffered, this is r moved to the origin: (10, 20,
    // 110, 70) comes back as (0, 0, 100, 50), while Bounds keeps the original position.
    Bounds = r;
    view3DOptions_ = options;
    if (options) FontZoom = options->GetFontZoom();
    is3D_ = is3D;
    // Reset on each call so that a flat view, or one without options, does not inherit the last
    // view's projection; CalcProjectionCenter sets the real zoom later.
    orthogonal_ = false;
    zoom_ = 1.0;
    if (is3D_) {
        if (options) {
            orthogonal_ = options->GetOrthogonal();
            if (orthogonal_) {
                int a = options->GetOrthoAngle();
                // Angles above 90 are mirrored: 135 is treated as 45 with orthoX_ = -1, which
                // sends depth to the left instead of the right.
                if (a > 90) {
                    orthoX_ = -1.0;
                    a = 180 - a;
                } else {
                    orthoX_ = 1.0;
                }
                const double s = std::sin(a * kDeg), c = std::cos(a * kDeg);
                // orthoY_ is the tangent of the angle, the rise per unit of depth: 45 degrees
                // gives 1.0 and 30 gives about 0.577. Near 90 the tangent would grow without
                // limit, so a cosine below 0.01 switches to 1.0.
                orthoY_ = c < 0.01 ? 1.0 : s / c;
            }
        }
        if (!orthogonal_) PrepareRotation();
    }
    if (buffered_) {
        const int w = r.Right - r.Left, h = r.Bottom - r.Top;
        if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
        // An inverted rectangle gives a negative width or height, which is raised to 0 for the
        // bitmap; the returned rectangle still carries w and h as computed.
        bitmap_->SetSize(std::max(w, 0), std::max(h, 0));
        bitmap_->Canvas().OnChange = nullptr;
        // OnChanging stays: it keeps the bitmap's rows and its drawing surface
        // in step when effects write pixels between canvas calls.
        AttachCanvas(&bitmap_->Canvas());
        return TRect{0, 0, w, h};
    }
    AttachCanvas(dest);
    return r;
}

void TPlotCanvas3D::PrepareRotation() {
    // Without options the three angles stay 0 and the rotation leaves points unturned.
    double e = 0, r = 0, t = 0;
    if (view3DOptions_) {
        e = -view3DOptions_->Elevation();
        r = -view3DOptions_->Rotation();
        t = view3DOptions_->GetTilt();
    }
    // Perspective is switched off here and turned on by CalcProjectionCenter, which therefore has
    // to come after InitProjection.
    perspective_ = false;
    perspFactor_ = 0;
    sinE_ = std::sin(static_cast<long double>(e) * kDegExt);
    cosE_ = std::cos(static_cast<long double>(e) * kDegExt);
    sinR_ = std::sin(static_cast<long double>(r) * kDegExt);
    cosR_ = std::cos(static_cast<long double>(r) * kDegExt);
    sinT_ = std::sin(static_cast<long double>(t) * kDegExt);
    cosT_ = std::cos(static_cast<long double>(t) * kDegExt);
    // Lets Project use the shorter formula when there is no tilt.
    tilt_ = t != 0;
}

void TPlotCanvas3D::CalcProjectionCenter(int maxDepth, const TRect&, const TRect& cr) {
    XCenter = (cr.Left + cr.Right) / 2;
    YCenter = (cr.Top + cr.Bottom) / 2;
    // Halves go to the even number: a depth of 5 gives 2.5 and becomes 2, a depth of 7 gives 3.5
    // and becomes 4.
    ZCenter = RoundHalfEven(maxDepth * 0.5);
    // XCenter and YCenter are the pivot in chart coordinates, screenX_ and screenY_ the place
    // where that pivot appears. With cr from 0 to 301 the pivot is 150, and a horizontal offset of
    // 20 puts it at 170 on the screen.
    screenX_ = XCenter;
    screenY_ = YCenter;
    if (view3DOptions_) {
        screenX_ += view3DOptions_->GetHorizOffset();
        screenY_ += view3DOptions_->GetVertOffset();
        if (is3D_) {
            zoom_ = view3DOptions_->Zoom() * 0.01;
            zoomTexts_ = view3DOptions_->GetZoomText();
            perspective_ = view3DOptions_->GetPerspective() > 0;
            // The factor shrinks with the chart's width, so the strength of the effect does not
            // depend on the chart's size. Perspective 15 at zoom 1.0 and width 500 gives 15 / 150
            // / 500 = 0.0002 per unit of depth. The lower bound of 1 avoids dividing by zero for
            // an empty rectangle.
            if (perspective_)
                perspFactor_ =
                    view3DOptions_->GetPerspective() * zoom_ * (1.0 / 150.0) / std::max(cr.Right - cr.Left, 1);
        }
    }
}

void TPlotCanvas3D::ProjectXYZ(int& x, int& y, int z) const {
    // In a flat view the point stays as it is and z has no effect.
    if (!is3D_) return;
    const TPoint p = Project(x, y, z, false);
    x = p.X;
    y = p.Y;
}

// Asks for the tilt formula even without a tilt. Its intermediate values are narrowed to double,
// so a point very close to half a pixel can round differently from ProjectXYZ.
TPoint TPlotCanvas3D::ProjectXYZFloat(double x, double y, int z) const { return Project(x, y, z, true); }

TPoint TPlotCanvas3D::Project(double X, double Y, int Z, bool tiltFormula) const {
    // The flat case rounds and nothing more: neither zoom nor the screen offset is applied.
    if (!is3D_) return TPoint{RoundToScreen(X), RoundToScreen(Y)};
    // The scaled offset is rounded and then the screen centre added: rounding
    // after adding it moves exact halves by a pixel with an odd centre.
    if (orthogonal_) {
        // Depth counts from 0 here, not from ZCenter. With orthoX_, orthoY_ and zoom_ all 1, a
        // point 5 right of the pivot at Z = 10 gives px = 15 and py = -10: deeper points move
        // right and up.
        const double px = (Z * orthoX_ + (X - XCenter)) * zoom_;
        const double py = ((Y - YCenter) - Z * orthoY_) * zoom_;
        return TPoint{std::clamp(RoundToScreen(px) + screenX_, -32767, 32767),
                      std::clamp(RoundToScreen(py) + screenY_, -32767, 32767)};
    }
    // Rotated views turn about the chart's middle, so the depth is taken relative to ZCenter as
    // well.
    const long double x = X - XCenter, y = Y - YCenter, z = Z - ZCenter;
    // q is the depth left after the turn about the vertical axis; the elevation then mixes it with
    // y.
    const double q = static_cast<double>(z * cosR_ - x * sinR_);
    long double s = zoom_;
    // The divisor grows with the turned depth, which makes farther points smaller: without
    // elevation, q = 500 and a factor of 0.0002 give 1.1, so the scale drops to about 0.909 of the
    // zoom.
    if (perspective_) s = zoom_ / ((cosE_ * q + y * sinE_) * perspFactor_ + 1);
    // Rounded from extended precision: a double in between would turn values
    // just beside a half (zoom 70 gives 66.50000000000000632) into halves.
    long double sx, sy;
    if (tilt_ || tiltFormula) {
        // u and v are the horizontal and vertical offsets after rotation and elevation; the tilt
        // then turns them within the screen plane.
        const double u = static_cast<double>(x * cosR_ + z * sinR_);
        const double v = static_cast<double>(y * cosE_ - sinE_ * q);
        sx = (cosT_ * u - sinT_ * v) * s;
        sy = (cosT_ * v + sinT_ * u) * s;
    } else {
        sx = (x * cosR_ + z * sinR_) * s;
        sy = (y * cosE_ - sinE_ * q) * s;
    }
    return TPoint{std::clamp(RoundExtendedToScreen(sx) + screenX_, -32767, 32767),
                  std::clamp(RoundExtendedToScreen(sy) + screenY_, -32767, 32767)};
}

TPoint TPlotCanvas3D::ProjectToScreen(int x, int y, int z) {
    // x and y are copies, so the caller's chart coordinates survive, unlike with ProjectXYZ.
    ProjectXYZ(x, y, z);
    return TPoint{x, y};
}

// Solves the projection for the chart X, Y that land on the screen point at
// depth z (rotated, tilted and perspective views included).
void TPlotCanvas3D::UnprojectXY(int& X, int& Y, int Z) {
    // X and Y come in as screen coordinates and go out as chart coordinates. A flat view needs no
    // change, and a zoom of 0 maps the whole chart to one point and cannot be undone.
    if (!is3D_ || zoom_ == 0) return;
    const double A = (X - screenX_) / zoom_;
    const double B = (Y - screenY_) / zoom_;
    if (orthogonal_) {
        // Reverses the orthogonal branch of Project. The point that landed at 15, -10 from the
        // screen centre with Z = 10 gives 15 - 10 = 5 and -10 + 10 = 0, its original offsets from
        // the pivot.
        X = RoundHalfEven(A - Z * orthoX_) + XCenter;
        Y = RoundHalfEven(B + Z * orthoY_) + YCenter;
        return;
    }
    const double ce = static_cast<double>(cosE_), se = static_cast<double>(sinE_);
    const double cr = static_cast<double>(cosR_), sr = static_cast<double>(sinR_);
    const double ct = tilt_ ? static_cast<double>(cosT_) : 1.0, st = tilt_ ? static_cast<double>(sinT_) : 0.0;
    // Undo the tilt: (A, B) = R(t) (u, v) / denominator.
    const double U = ct * A + st * B;
    const double V = -st * A + ct * B;
    // With pf = 0 the divisor d is 1 and the equations below reduce to the plain rotation.
    const double pf = perspective_ ? perspFactor_ : 0.0;
    const double z = Z - ZCenter;
    // u = U * d, v = V * d with d = 1 + pf * (ce * (z*cr - x*sr) + se * y); linear in x, y.
    const double a11 = cr + U * pf * ce * sr, a12 = -U * pf * se;
    // Putting d into u = x*cr + z*sr = U*d and moving the x and y terms to the left gives the
    // first row; the second comes from v = y*ce - se*(z*cr - x*sr) = V*d in the same way. A change
    // to the formulas in Project has to be repeated in these coefficients.
    const double b1 = U * (1 + pf * ce * cr * z) - sr * z;
    const double a21 = se * sr + V * pf * ce * sr, a22 = ce - V * pf * se;
    const double b2 = V * (1 + pf * ce * cr * z) + se * cr * z;
    const double det = a11 * a22 - a12 * a21;
    // At a rotation of 90 degrees without perspective, det is cr * ce, about 6e-17 at most, and a
    // screen point no longer fixes one chart point. X and Y then keep the screen values they came
    // in with.
    if (std::abs(det) < 1e-12) return;  // the plane is seen edge-on
    // Cramer's rule for the two equations.
    const double x = (b1 * a22 - a12 * b2) / det;
    const double y = (a11 * b2 - a21 * b1) / det;
    X = RoundToScreen(x + XCenter);
    Y = RoundToScreen(y + YCenter);
}

void TPlotCanvas3D::SuspendProjection() {
    // Calls nest. The outermost one saves the flag; saving again inside would store the false set
    // here, and the view would stay flat after the last resume.
    if (suspended_++ == 0) {
        savedIs3D_ = is3D_;
        is3D_ = false;
    }
}

void TPlotCanvas3D::ResumeProjection() {
    // A resume without a matching suspend is ignored, so the counter cannot go below zero.
    if (suspended_ <= 0) return;
    if (--suspended_ == 0) is3D_ = savedIs3D_;
}

// ---- buffer ------------------------------------------------------------------------------------
void TPlotCanvas3D::ShowBuffer(TCanvas* dest, TCanvas* panelCanvas, const TRect& r) {
    if (buffered_ && bitmap_ && dest) {
        CopyBufferTo(r.Left, r.Top, *dest);
        // From here on RedrawFromBuffer may reuse the bitmap, until something marks it dirty
        // again.
        dirty_ = false;
    }
    // Runs without a buffer too: drawing after this point goes to the panel and no longer into the
    // bitmap.
    AttachCanvas(panelCanvas);
}

void TPlotCanvas3D::CopyBufferTo(int x, int y, TCanvas& dest) {
    if (!bitmap_) return;
    dest.BitBlt(x, y, bitmap_->GetWidth(), bitmap_->GetHeight(), bitmap_->Canvas(), 0, 0, SRCCOPY);
}

bool TPlotCanvas3D::RedrawFromBuffer() {
    // A false result tells the caller that nothing was copied and the chart has to be drawn. The
    // copy goes to canvas_, which should be the panel's canvas as left by ShowBuffer, not the
    // bitmap's own.
    if (dirty_ || !bitmap_ || !canvas_) return false;
    CopyBufferTo(0, 0, *canvas_);
    return true;
}

void TPlotCanvas3D::SetBufferBitmap(std::unique_ptr<TBitmap> bitmap) { bitmap_ = std::move(bitmap); }

void TPlotCanvas3D::FreeBufferBitmap() {
    // The pointer is cleared before the bitmap goes, because its canvas goes with it and canvas_
    // would be left dangling. A canvas_ that points elsewhere is kept.
    if (bitmap_ && canvas_ == &bitmap_->Canvas()) canvas_ = nullptr;
    bitmap_.reset();
}

// ---- gradient fill ---------------------------------------------------------------------------
void TPlotCanvas3D::FillGradientRect(const TRect& r, TColor start, TColor end, TGradientDirection dir, int balance,
                                     int radialX, int radialY) {
    TGradientFill f;
    f.StartColor = start;
    f.EndColor = end;
    f.Direction = dir;
    f.Balance = balance;
    f.RadialX = radialX;
    f.RadialY = radialY;
    // An installed painter takes over the whole fill, including the balance and the radial
    // offsets, which the fallback below does not use.
    if (library_ && library_->FillGradient) {
        library_->FillGradient(*this, r, f);
        return;
    }
    // Plain linear bands when no band painter is installed.
    const bool vertical = dir == gdTopBottom || dir == gdBottomTop;
    const bool horizontal = dir == gdLeftRight || dir == gdRightLeft;
    TBrush& b = canvas_->Brush();
    // Colour and style are kept because the bands change the caller's brush; both are put back at
    // the end.
    const TBrushStyle st = b.GetStyle();
    const TColor col = b.GetColor();
    // The fallback has no bands for diagonal, corner or radial directions and fills with the start
    // colour alone.
    if (!vertical && !horizontal) {
        b.SetColor(start);
        canvas_->FillRect(r);
    } else {
        const int n = vertical ? r.Bottom - r.Top : r.Right - r.Left;
        const bool reverse = dir == gdBottomTop || dir == gdRightLeft;
        for (int i = 0; i < n; ++i) {
            // t runs from 0 on the first line to 1 on the last: five lines get 0, 0.25, 0.5, 0.75
            // and 1. A single line takes t = 0 and avoids dividing by zero; an empty rectangle
            // skips the loop.
            const double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
            b.SetColor(Mix(start, end, reverse ? 1 - t : t));
            canvas_->FillRect(vertical ? TRect{r.Left, r.Top + i, r.Right, r.Top + i + 1}
                                       : TRect{r.Left + i, r.Top, r.Left + i + 1, r.Bottom});
        }
    }
    b.SetColor(col);
    b.SetStyle(st);
}

void TPlotCanvas3D::GradientFill(const TRect& r) {
    ICanvasGradient* g = GetGradient();
    if (!g) return;
    TGradientFill f = g->FillValues();
    // Works on the local copy from FillValues, so the gradient object keeps its colours when
    // monochrome is switched off again.
    if (monochrome_) {
        f.StartColor = Grey(f.StartColor);
        f.EndColor = Grey(f.EndColor);
        f.MidColor = Grey(f.MidColor);
    }
    const bool vertical = f.Direction == gdTopBottom || f.Direction == gdBottomTop;
    const bool horizontal = f.Direction == gdLeftRight || f.Direction == gdRightLeft;
    if (f.Direction == gdRadial) {
        FillGradientRect(r, f.StartColor, f.EndColor, f.Direction, f.Balance, f.RadialX, f.RadialY);
    } else if (f.UseMidColor && (vertical || horizontal)) {
        // Both halves share the dividing coordinate, so no gap or overlap arises: a height from 0
        // to 101 splits into 0..50 and 50..101.
        TRect a = r, b = r;
        if (vertical) a.Bottom = b.Top = (r.Top + r.Bottom) / 2;
        else a.Right = b.Left = (r.Left + r.Right) / 2;
        // Bands put their first colour at the bottom (right), so the top
        // (left) half runs middle..end and the other start..middle: the whole
        // reads end, middle, start; the reversed directions the other way.
        const bool rev = f.Direction == gdBottomTop || f.Direction == gdRightLeft;
        // Balance is fixed at 50 in both halves so that the middle colour stays at the dividing
        // line; in linear fills f.Balance counts when there is no middle colour.
        FillGradientRect(a, rev ? f.StartColor : f.MidColor, rev ? f.MidColor : f.EndColor, f.Direction, 50, 0, 0);
        FillGradientRect(b, rev ? f.MidColor : f.StartColor, rev ? f.EndColor : f.MidColor, f.Direction, 50, 0, 0);
    } else if (f.UseMidColor) {
        FillGradientRect(r, f.StartColor, f.EndColor, f.Direction, 50, 0, 0);
    } else {
        FillGradientRect(r, f.StartColor, f.EndColor, f.Direction, f.Balance, 0, 0);
    }
}

// ---- 2D primitives ----------------------------------------------------------------------------
namespace {
// Brush style bsClear for an outline over a gradient fill, restored after.
class TClearBrushScope {
public:
    // Changes the style alone; the brush's colour is not saved or touched.
    explicit TClearBrushScope(TBrush& b) : b_(b), style_(b.GetStyle()) { b_.SetStyle(bsClear); }
    ~TClearBrushScope() { b_.SetStyle(style_); }
    TClearBrushScope(const TClearBrushScope&) = delete;
    TClearBrushScope& operator=(const TClearBrushScope&) = delete;

private:
    TBrush& b_;
    TBrushStyle style_;
};
}  // namespace

void TPlotCanvas3D::Rectangle(int l, int t, int r, int b) {
    if (IsGradientActive()) {
        GradientFill(TRect{l, t, r, b});
        // With the normal brush, the Rectangle call for the outline would paint its interior over
        // the gradient.
        TClearBrushScope s(canvas_->Brush());
        canvas_->Rectangle(l, t, r, b);
    } else {
        canvas_->Rectangle(l, t, r, b);
    }
}

void TPlotCanvas3D::RoundRect(int l, int t, int r, int b, int w, int h) {
    if (IsGradientActive()) {
        {
            // The clip is installed first and the guard is created straight after it. The inner
            // block ends the guard before the outline is drawn, so that the clip of the fill does
            // not cut the border.
            ClipToRoundRect(TRect{l, t, r + 1, b + 1}, w, h);
            TClipGuard g(*this);
            GradientFill(TRect{l, t, r + 1, b + 1});
        }
        TClearBrushScope s(canvas_->Brush());
        canvas_->RoundRect(l, t, r, b, w, h);
    } else {
        canvas_->RoundRect(l, t, r, b, w, h);
    }
}

void TPlotCanvas3D::Ellipse(int l, int t, int r, int b) {
    if (IsGradientActive()) {
        {
            // Clip and fill use the same box, one pixel wider and higher than the one passed to
            // the outline.
            ClipToEllipse(TRect{l, t, r + 1, b + 1}, false);
            TClipGuard g(*this);
            GradientFill(TRect{l, t, r + 1, b + 1});
        }
        TClearBrushScope s(canvas_->Brush());
        canvas_->Ellipse(l, t, r, b);
    } else {
        canvas_->Ellipse(l, t, r, b);
    }
}

void TPlotCanvas3D::Polygon(std::span<const TPoint> pts) {
    if (pts.empty()) return;
    if (IsGradientActive()) {
        {
            ClipToPolygon(pts, false);
            TClipGuard g(*this);
            // The gradient is spread over the bounding box and the clip cuts it to the polygon, so
            // the colours run across the full extent of the shape.
            GradientFill(CalcPolygonBounds(pts));
        }
        TClearBrushScope s(canvas_->Brush());
        canvas_->Polygon(pts);
    } else {
        canvas_->Polygon(pts);
    }
}

void TPlotCanvas3D::Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    if (IsGradientActive()) {
        canvas_->BeginPath();
        canvas_->Pie(l, t, r, b, x1, y1, x2, y2);
        canvas_->EndPath();
        // The region from a path is already in device units, so it goes to InstallClip without the
        // conversion that the other clips need. Making it uses up the path, which is why the
        // outline below is a fresh Pie call.
        InstallClip(canvas_->PathToRegion(), RGN_AND);
        {
            TClipGuard g(*this);
            GradientFill(TRect{l, t, r, b});
        }
        TClearBrushScope s(canvas_->Brush());
        canvas_->Pie(l, t, r, b, x1, y1, x2, y2);
    } else {
        canvas_->Pie(l, t, r, b, x1, y1, x2, y2);
    }
}

void TPlotCanvas3D::PieByAngles(const TRect& r, double a1, double a2) {
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    // Angles are in radians, counterclockwise from the right; y is subtracted because screen y
    // grows downwards. Pie uses these points as directions from the centre, so they may lie
    // outside the ellipse, and the full width instead of half loses less to rounding. In a box (0,
    // 0, 100, 60), angle 0 gives (150, 30) and a quarter turn gives (50, -30).
    auto pt = [&](double a) {
        return TPoint{RoundHalfEven(std::cos(a) * (r.Right - r.Left)) + cx,
                      cy - RoundHalfEven(std::sin(a) * (r.Bottom - r.Top))};
    };
    const TPoint p1 = pt(a1), p2 = pt(a2);
    Pie(r.Left, r.Top, r.Right, r.Bottom, p1.X, p1.Y, p2.X, p2.Y);
}

void TPlotCanvas3D::DrawDonutSlice(int cx, int cy, int rx, int ry, double a1, double a2, double hole) {
    // hole is a percentage of the outer radius: rx = 100 and hole = 40 give an inner radius of 40.
    const double irx = hole * rx * 0.01, iry = hole * ry * 0.01;
    auto po = [&](double a) {
        return TPoint{RoundHalfEven(std::cos(a) * rx) + cx, cy - RoundHalfEven(std::sin(a) * ry)};
    };
    auto pi = [&](double a) {
        return TPoint{RoundHalfEven(std::cos(a) * irx) + cx, cy - RoundHalfEven(std::sin(a) * iry)};
    };
    const TPoint o1 = po(a1), o2 = po(a2), i1 = pi(a1), i2 = pi(a2);
    const int rix = RoundHalfEven(irx), riy = RoundHalfEven(iry);
    auto path = [&] {
        canvas_->MoveTo(o1.X, o1.Y);
        canvas_->BeginPath();
        canvas_->MoveTo(o1.X, o1.Y);
        canvas_->ArcTo(cx - rx, cy - ry, cx + rx, cy + ry, o1.X, o1.Y, o2.X, o2.Y);
        // The inner arc runs back from i2 to i1, against the outer one, so that the figure closes
        // as a ring segment. If rounding makes both inner points equal, ArcTo would draw a
        // complete ellipse, so a line to that point makes a wedge instead.
        if (i1 != i2) {
            canvas_->SetArcDirection(AD_CLOCKWISE);
            canvas_->ArcTo(cx - rix, cy - riy, cx + rix, cy + riy, i2.X, i2.Y, i1.X, i1.Y);
            // Put back at once, since the direction is device state and later arcs on this canvas
            // would otherwise run the wrong way.
            canvas_->SetArcDirection(AD_COUNTERCLOCKWISE);
        } else {
            canvas_->LineTo(i1.X, i1.Y);
        }
        canvas_->CloseFigure();
        canvas_->EndPath();
    };
    path();
    if (!IsGradientActive()) {
        canvas_->StrokeAndFillPath();
        return;
    }
    InstallClip(canvas_->PathToRegion(), RGN_AND);
    {
        TClipGuard g(*this);
        // The fill spans the box of the complete ellipse, not of the slice, so slices of one donut
        // share the same run of colours.
        GradientFill(TRect{cx - rx, cy - ry, cx + rx, cy + ry});
    }
    // Recorded a second time because turning the path into a region consumed it.
    path();
    canvas_->StrokePath();
}

void TPlotCanvas3D::Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
    canvas_->Arc(l, t, r, b, x3, y3, x4, y4);
}
void TPlotCanvas3D::MoveTo(int x, int y) { canvas_->MoveTo(x, y); }
void TPlotCanvas3D::LineTo(int x, int y) { canvas_->LineTo(x, y); }
void TPlotCanvas3D::Polyline(std::span<const TPoint> pts) {
    if (!pts.empty()) canvas_->Polyline(pts);
}

void TPlotCanvas3D::FillRect(const TRect& r) {
    if (IsGradientActive()) GradientFill(r);
    else canvas_->FillRect(r);
}

void TPlotCanvas3D::Draw(int x, int y, const TGraphic* g) {
    if (g && !g->Empty()) canvas_->Draw(x, y, *g);
}
void TPlotCanvas3D::StretchDraw(const TRect& r, const TGraphic* g) {
    if (g && !g->Empty()) canvas_->StretchDraw(r, *g);
}

// ---- clipping ---------------------------------------------------------------------------------
// Each clip saves the clip in force and RemoveClip puts it back, so clips nest.
void TPlotCanvas3D::InstallClip(const TRegion& region, int mode) {
    // The old clip is saved before the new one is selected. hadClip keeps "no clip at all" apart
    // from an empty region, which would hide everything. The region must be in device units.
    ClipSave save;
    save.hadClip = canvas_->GetClipRgn(save.previous);
    clipStack_.push_back(std::move(save));
    canvas_->SelectClipRgn(&region, mode);
}

void TPlotCanvas3D::RemoveClip() {
    if (!canvas_) return;
    // With nothing saved, the clip is removed altogether.
    if (clipStack_.empty()) {
        canvas_->SelectClipRgn(nullptr);
        return;
    }
    ClipSave s = std::move(clipStack_.back());
    clipStack_.pop_back();
    if (s.hadClip) canvas_->SelectClipRgn(&s.previous);
    else canvas_->SelectClipRgn(nullptr);
}

namespace {
// Clip regions are in device units while drawing uses logical ones; without this step a shifted or
// scaled origin would put the clip in the wrong place. Converting two corners is enough for shifts
// and scaling, but not for a rotated coordinate system.
TRect DeviceRect(const TCanvas& c, const TRect& r) {
    const TPoint a = c.LPtoDP({r.Left, r.Top}), b = c.LPtoDP({r.Right, r.Bottom});
    return TRect{a.X, a.Y, b.X, b.Y};
}
}  // namespace

void TPlotCanvas3D::ClipToRect(const TRect& r) { InstallClip(TRegion::FromRect(DeviceRect(*canvas_, r)), RGN_AND); }

void TPlotCanvas3D::ClipToRoundRect(const TRect& r, int w, int h) {
    InstallClip(TRegion::FromRoundRect(DeviceRect(*canvas_, r), w, h), RGN_AND);
}

void TPlotCanvas3D::ClipToEllipse(const TRect& r, bool invert) {
    const TRegion e = TRegion::FromEllipse(DeviceRect(*canvas_, r));
    if (!invert) {
        InstallClip(e, RGN_AND);
        return;
    }
    // Outside the ellipse within the clip in force (the whole device without one).
    TRegion current;
    const bool had = canvas_->GetClipRgn(current);
    if (!had) {
        const TSize s = canvas_->Device() ? canvas_->Device()->DeviceSize() : TSize{};
        current = TRegion::FromRect(TRect{0, 0, s.cx, s.cy});
    }
    InstallClip(TRegion::Combine(current, e, RGN_XOR), RGN_COPY);
}

void TPlotCanvas3D::ClipToPolygon(std::span<const TPoint> pts, bool invert) {
    if (pts.size() < 3) {
        // No region: the clip stays as it is, still paired with a RemoveClip.
        ClipSave save;
        save.hadClip = canvas_->GetClipRgn(save.previous);
        clipStack_.push_back(std::move(save));
        return;
    }
    std::vector<TPoint> d(pts.begin(), pts.end());
    for (TPoint& p : d) p = canvas_->LPtoDP(p);
    // ALTERNATE is the even-odd rule: where a self-crossing polygon covers an area twice, that
    // area counts as outside.
    const TRegion rg = TRegion::FromPolygon(d, ALTERNATE);
    TRegion current;
    // RGN_DIFF needs something to subtract from, so without a clip in force the whole device
    // rectangle takes that role.
    if (invert && !canvas_->GetClipRgn(current)) {
        const TSize s = canvas_->Device() ? canvas_->Device()->DeviceSize() : TSize{};
        InstallClip(TRegion::Combine(TRegion::FromRect(TRect{0, 0, s.cx, s.cy}), rg, RGN_DIFF), RGN_COPY);
        return;
    }
    InstallClip(rg, invert ? RGN_DIFF : RGN_AND);
}

void TPlotCanvas3D::ClipToCube(const TRect& r, int z0, int z1) {
    if (!is3D_) {
        // The flat clip leaves out one pixel at the left, top and bottom, but not at the right:
        // (10, 10, 100, 80) becomes (11, 11, 100, 79).
        ClipToRect(TRect{r.Left + 1, r.Top + 1, r.Right, r.Bottom - 1});
        return;
    }
    // The outline of a box seen from any side is the convex hull of its eight projected corners,
    // so the order in which they are listed does not matter.
    std::vector<TPoint> p = {ProjectToScreen(r.Left, r.Bottom, z0), ProjectToScreen(r.Left, r.Bottom, z1),
                             ProjectToScreen(r.Left, r.Top, z1),    ProjectToScreen(r.Right, r.Top, z1),
                             ProjectToScreen(r.Right, r.Top, z0),   ProjectToScreen(r.Right, r.Bottom, z0),
                             ProjectToScreen(r.Left, r.Top, z0),    ProjectToScreen(r.Right, r.Bottom, z1)};
    ComputeConvexHull(p);
    ClipToPolygon(p, false);
}

// ---- text -----------------------------------------------------------------------------------------
TRect TPlotCanvas3D::TextRectAt(int x, int y, std::string_view text) {
    const int w = TextWidth(text), h = TextHeight(text);
    unsigned a = GetTextAlign();
    // Takes off TA_BOTTOM, which is 8, to leave the horizontal part: TA_CENTER with TA_BOTTOM is
    // 14 and becomes 6, which is TA_CENTER.
    if (a > 7) a -= 8;
    if (a == TA_RIGHT) return TRect{x - w, y, x, y + h};
    if (a == TA_CENTER) return TRect{x - w / 2, y, x + w / 2, y + h};
    return TRect{x, y, x + w, y + h};
}

void TPlotCanvas3D::DrawTextCopy(const TTextCopyEffect& e, int sign, int& x, int& y, std::string_view text) {
    if (!e.Visible || (e.HorizSize == 0 && e.VertSize == 0)) return;
    // A positive size moves the copy, a negative one moves the main text through the references x
    // and y. With sign 1, a size of 3 puts the copy at x + 3, while -3 leaves the copy at x and
    // moves the text to x + 3. Sign -1 turns both directions round for the emboss.
    int cx = x, cy = y;
    if (e.HorizSize >= 0) cx = x + e.HorizSize * sign;
    else x = x - e.HorizSize * sign;
    if (e.VertSize >= 0) cy = y + e.VertSize * sign;
    else y = y - e.VertSize * sign;
    std::unique_ptr<IPlotBlend> blend;
    if (e.Transparency > 0) blend = BeginBlending(TextRectAt(cx, cy, text), e.Transparency);
    // Ends the blending on leaving the function, after the blur and also when drawing throws. It
    // is declared after blend, so it is destroyed first and still finds the object.
    struct EndBlend {
        TPlotCanvas3D& c;
        std::unique_ptr<IPlotBlend>& b;
        ~EndBlend() {
            if (b) c.EndBlending(std::move(b));
        }
    } endBlend{*this, blend};
    canvas_->SetTextColor(ColorToRGB(e.Color));
    canvas_->TextOut(cx, cy, text);
    // The blur works on the pixels of the off-screen bitmap, so the copy stays sharp when there is
    // none.
    if (e.Smooth && e.SmoothBlur > 0 && bitmap_ && library_ && library_->BlurArea) {
        const TSize ext = canvas_->TextExtent(text);
        int bx = cx;
        unsigned a = GetTextAlign();
        if (a > 7) a -= 8;
        if (a == TA_RIGHT) bx -= ext.cx;
        else if (a == TA_CENTER) bx -= ext.cx / 2;
        // Cut to the bitmap's edges, so text partly outside it does not lead the blur to pixels
        // that do not exist.
        const TRect area{std::max(0, bx - 1), std::max(0, cy), std::min(bitmap_->GetWidth() - 1, bx + ext.cx),
                         std::min(bitmap_->GetHeight() - 1, cy + ext.cy - 1)};
        library_->BlurArea(*this, area, e.SmoothBlur);
        // Keeps the main text, drawn next, from filling its background box over the blurred copy.
        SetBackMode(kBackModeTransparent);
    }
}

void TPlotCanvas3D::TextOut(int x, int y, std::string_view text) { TextOutPlain(x, y, text, true); }

// qualityFont: make the font in the chart font's quality (not for a rotated
// font, which carries its own).
void TPlotCanvas3D::TextOutPlain(int x, int y, std::string_view text, bool qualityFont) {
    IChartFont* f = selectedFont_;
    if (f) {
        // The copies come first so that the text lies over them. Both may shift x and y, and the
        // later steps use the shifted position.
        TTextCopyEffect e;
        if (f->GetShadow(e)) DrawTextCopy(e, 1, x, y, text);
        if (f->GetEmboss(e)) DrawTextCopy(e, -1, x, y, text);
    }
    // Set after the copies, because DrawTextCopy leaves its own colour selected.
    canvas_->SetTextColor(ColorToRGB(canvas_->Font().GetColor()));
    if (!f) {
        canvas_->TextOut(x, y, text);
        return;
    }
    std::optional<TLogFontScope> quality;
    // Kept in an optional outside the if, so that the font stays selected to the end of the
    // function and is put back on each return.
    if (qualityFont && f->Quality() != fqDefault) {
        TLogFont lf = canvas_->LogFontOf(canvas_->Font());
        lf.Quality = f->Quality() == fqBest ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY;
        quality.emplace(*canvas_, lf);
    }
    TChartPen* outlinePen = f->OutlinePen();
    const bool outline = outlinePen && outlinePen->GetVisible();
    const bool gradient = f->HasGradient() && f->Gradient().GetVisible();
    const bool picture = f->HasPicture();
    if (!outline && !gradient && !picture) {
        canvas_->TextOut(x, y, text);
        return;
    }
    if (outline) SelectPenWithColor(*outlinePen, outlinePen->GetColor());
    else canvas_->Pen().SetStyle(psClear);
    canvas_->Brush().SetColor(canvas_->Font().GetColor());
    canvas_->Brush().SetStyle(bsSolid);
    // In opaque mode a text path encloses the space between the letters and their character box;
    // transparent mode makes it the letters themselves.
    SetBackMode(kBackModeTransparent);
    auto record = [&] {
        canvas_->BeginPath();
        canvas_->TextOut(x, y, text);
        canvas_->EndPath();
    };
    record();
    bool stroke = outline;
    if (gradient || picture) {
        const bool gradOutline = gradient && f->GradientOutline();
        // Turns the path into the area the pen would cover, so that the gradient fills the outline
        // of the letters and not their inside.
        if (gradOutline) canvas_->WidenPath();
        // Does by hand what InstallClip does, since this clip comes from the current path and not
        // from a TRegion; without the saved entry, removing the clip would take off an outer one.
        clipStack_.push_back(ClipSave{});
        clipStack_.back().hadClip = canvas_->GetClipRgn(clipStack_.back().previous);
        canvas_->SelectClipPath(RGN_AND);
        {
            TClipGuard g(*this);
            const TRect tr = TextRectAt(x, y, text);
            // A visible gradient wins over a picture when the font has both.
            if (gradient) {
                if (ICanvasGradient* cg = GetGradient()) {
                    // GradientFill reads the canvas's own gradient, so the font's settings are
                    // copied into it first.
                    cg->AssignGradient(f->Gradient());
                    GradientFill(tr);
                }
            } else {
                f->DrawPicture(*this, tr);
            }
        }
        // The gradient has already painted the outline, so a stroke would cover it with the pen's
        // colour.
        if (gradOutline) stroke = false;
        if (stroke) {
            // Selecting the clip consumed the path, so it is recorded again for the stroke; the
            // clear brush keeps the fill below visible.
            record();
            canvas_->Brush().SetStyle(bsClear);
        }
    }
    if (stroke) {
        // A font colour of clNone gives hollow letters: the outline is drawn and the inside left
        // as it was.
        if (canvas_->Font().GetColor() == clNone) canvas_->StrokePath();
        else canvas_->StrokeAndFillPath();
    } else if (!gradient && !picture) {
        canvas_->FillPath();
    }
}

void TPlotCanvas3D::DrawRotatedText(int x, int y, std::string_view text, double angle) {
    if (angle > 360) angle = std::fmod(angle, 360.0);
    canvas_->Brush().SetStyle(bsClear);
    TLogFont lf = canvas_->LogFontOf(canvas_->Font());
    // Font angles are in tenths of a degree, so 45 becomes 450.
    lf.Escapement = RoundHalfEven(angle * 10);
    lf.Orientation = lf.Escapement;
    lf.OutPrecision = 7;
    lf.Quality = ANTIALIASED_QUALITY;
    if (zoomTexts_ && zoom_ != 1.0) {
        // At least 1 point, because a font height of 0 would select a default size. A 10 point
        // font at zoom 0.75 gives 7.5 and rounds to 8; at 96 pixels per inch the height is -11,
        // negative because it measures the characters without their internal leading.
        const int size = std::max(RoundHalfEven(canvas_->Font().GetSize() * zoom_), 1);
        lf.Height = -MulDiv(size, canvas_->Font().PixelsPerInch, 72);
    }
    TLogFontScope scope(*canvas_, lf);
    TextOutPlain(x, y, text, false);
}

void TPlotCanvas3D::TextOutAtDepthFormatted(int x, int y, int z, std::string_view text, bool html) {
    ProjectXYZ(x, y, z);
    std::optional<TLogFontScope> scaled;
    if (zoomTexts_ && zoom_ != 1.0) {
        const int size = std::max(RoundHalfEven(canvas_->Font().GetSize() * zoom_), 1);
        // When the zoom does not change the whole point size, the current font is kept and
        // TextOutPlain can still apply the font's quality.
        if (size != canvas_->Font().GetSize()) {
            TLogFont lf = canvas_->LogFontOf(canvas_->Font());
            lf.Height = -MulDiv(size, canvas_->Font().PixelsPerInch, 72);
            scaled.emplace(*canvas_, lf);
        }
    }
    // With a scaled font the quality step is turned off, because TextOutPlain would build its font
    // description anew from the canvas font and could lose the zoomed height.
    if (html && library_ && library_->DrawHtmlText) library_->DrawHtmlText(*this, x, y, text);
    else TextOutPlain(x, y, text, !scaled.has_value());
}

double TPlotCanvas3D::DepthTextScale() {
    // The font is zoomed by whole points, as the drawing does it.
    if (!zoomTexts_ || zoom_ == 1.0 || !canvas_) return 1.0;
    const int size = canvas_->Font().GetSize();
    if (size <= 0) return zoom_;
    // Returns the ratio really drawn, not the zoom: size 10 at zoom 0.77 gives 7.7, rounds to 8
    // and returns 0.8. Measuring with the plain zoom would not match the text.
    return std::max(RoundHalfEven(size * zoom_), 1) / static_cast<double>(size);
}

void TPlotCanvas3D::DrawRotatedTextAtDepth(int x, int y, int z, std::string_view text, double angle) {
    // Projects the anchor point alone; the angle is used on the screen as given and does not
    // follow the view's rotation.
    ProjectXYZ(x, y, z);
    DrawRotatedText(x, y, text, angle);
}

// ---- at a depth ---------------------------------------------------------------------------------------
void TPlotCanvas3D::StorePlane(const TPoint& a, const TPoint& b, const TPoint& c, const TPoint& d) {
    // The corners must be in order around the plane; swapping two neighbours would make the
    // polygon cross itself.
    plane_.P[0] = a;
    plane_.P[1] = b;
    plane_.P[2] = c;
    plane_.P[3] = d;
}

void TPlotCanvas3D::DrawStoredPlane() { Polygon(plane_.P); }

void TPlotCanvas3D::RectangleAtDepth(const TRect& r, int z) {
    StorePlane(ProjectToScreen(r.Left, r.Top, z), ProjectToScreen(r.Right, r.Top, z),
               ProjectToScreen(r.Right, r.Bottom, z), ProjectToScreen(r.Left, r.Bottom, z));
    DrawStoredPlane();
}

void TPlotCanvas3D::PlaneAtDepth(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3, int z) {
    StorePlane(ProjectPoint(p0, z), ProjectPoint(p1, z), ProjectPoint(p2, z), ProjectPoint(p3, z));
    DrawStoredPlane();
}

void TPlotCanvas3D::PlaneBetweenDepths(const TPoint& p, const TPoint& q, int z0, int z1) {
    // Sweeps the edge p-q through the depth: out along it at z0 and back at z1.
    StorePlane(ProjectPoint(p, z0), ProjectPoint(q, z0), ProjectPoint(q, z1), ProjectPoint(p, z1));
    DrawStoredPlane();
}

void TPlotCanvas3D::HorizontalPlane(int x0, int y, int x1, int z0, int z1) {
    StorePlane(ProjectToScreen(x0, y, z0), ProjectToScreen(x1, y, z0), ProjectToScreen(x1, y, z1),
               ProjectToScreen(x0, y, z1));
    DrawStoredPlane();
}

void TPlotCanvas3D::SidePlane(int x, int y0, int y1, int z0, int z1) {
    StorePlane(ProjectToScreen(x, y0, z0), ProjectToScreen(x, y0, z1), ProjectToScreen(x, y1, z1),
               ProjectToScreen(x, y1, z0));
    DrawStoredPlane();
}

void TPlotCanvas3D::PlaneXYZFloat(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3, int z0,
                                  int z1) {
    // The first two points lie at z0 and the last two at z1, so the plane can slope through the
    // depth.
    StorePlane(ProjectXYZFloat(p0.X, p0.Y, z0), ProjectXYZFloat(p1.X, p1.Y, z0), ProjectXYZFloat(p2.X, p2.Y, z1),
               ProjectXYZFloat(p3.X, p3.Y, z1));
    DrawStoredPlane();
}

void TPlotCanvas3D::PolygonXYZ(std::span<const TPoint3D> pts) {
    std::vector<TPoint> p;
    p.reserve(pts.size());
    for (const TPoint3D& q : pts) p.push_back(ProjectToScreen(q.X, q.Y, q.Z));
    Polygon(p);
}

void TPlotCanvas3D::EllipseAtDepth(int l, int t, int r, int b, int z) {
    if (!is3D_) {
        // The canvas leaves out the right and bottom edge of an ellipse's box; adding 1 makes r
        // and b inclusive.
        Ellipse(l, t, r + 1, b + 1);
        return;
    }
    // An orthogonal view shifts and scales without turning, so the shape stays an ellipse and two
    // projected corners are enough.
    if (orthogonal_) {
        const TPoint a = ProjectToScreen(l, t, z), c = ProjectToScreen(r, b, z);
        Ellipse(a.X, a.Y, c.X, c.Y);
        return;
    }
    const int cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
    TPoint p[64];
    for (int i = 0; i < 63; ++i) {
        const double a = i * 2 * std::numbers::pi / 63;
        p[i] = ProjectXYZFloat(std::sin(a) * rx + cx, std::cos(a) * ry + cy, z);
    }
    // Closes the ring exactly, without a rounding gap, and gives the last triangle its p[i + 1].
    p[63] = p[0];
    if (canvas_->Brush().GetStyle() != bsClear) {
        const TPoint c = ProjectXYZFloat(cx, cy, z);
        const TPenStyle ps = canvas_->Pen().GetStyle();
        // Without this, the pen would draw the spokes between the centre and the rim.
        canvas_->Pen().SetStyle(psClear);
        // Gives the pen its style back at the end of this block, before the test for the outline
        // below; otherwise that test would find psClear and skip the rim.
        struct Restore {
            TPen& pen;
            TPenStyle s;
            ~Restore() { pen.SetStyle(s); }
        } restore{canvas_->Pen(), ps};
        for (int i = 0; i < 63; ++i) {
            const TPoint tri[3] = {c, p[i], p[i + 1]};
            Polygon(tri);
        }
    }
    if (canvas_->Pen().GetStyle() != psClear) Polyline(p);
}

void TPlotCanvas3D::CircleAtDepth(int x, int y, int z, double radius) {
    // Halves go to the even number, so a radius of 2.5 draws as 2 and 3.5 as 4.
    const int r = RoundHalfEven(radius);
    EllipseAtDepth(x - r, y - r, x + r, y + r, z);
}

void TPlotCanvas3D::SetPixelXYZ(int x, int y, int z, TColor c) {
    ProjectXYZ(x, y, z);
    // For a wider pen, a line of no length leaves a dot of the pen's width; the dot takes the
    // pen's colour and c is not used.
    if (canvas_->Pen().GetWidth() <= 1) {
        SetPixel(x, y, c);
    } else {
        canvas_->MoveTo(x, y);
        canvas_->LineTo(x, y);
    }
}

TColor TPlotCanvas3D::GetPixelXYZ(int x, int y, int z) {
    ProjectXYZ(x, y, z);
    return GetPixel(x, y);
}

}  // namespace qmx
