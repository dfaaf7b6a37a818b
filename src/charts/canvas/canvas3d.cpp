/*
 * Provides the drawing helpers of a chart canvas: rounding and rectangle arithmetic, colour
 * conversion, pen, font and blend handling, and drawing at a depth. A platform canvas has to be
 * attached before pens, fonts or text are used, because those methods go through canvas_ without
 * testing it. The depth methods turn x, y and z into screen points with ProjectToScreen and hand
 * the result to flat calls such as MoveTo, LineTo and Polygon. Gradient, blend and HTML support
 * come from optional hooks in the library, and drawing goes on without them when they are unset.
 * The selected font and the pending transparency are state that later calls read.
 */
#include "charts/canvas/canvas.h"
#include "charts/canvas/canvas3d_p.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"

namespace qmx {

// ---- library -------------------------------------------------------------------------
TChartCanvasLibrary::TChartCanvasLibrary() {
    // The entry holds a factory, not an instance, so each call yields a new canvas that the caller
    // owns.
    CanvasClasses.push_back({"TPlotCanvas3D", [](const TChartCanvasLibrary* lib) -> std::unique_ptr<TCanvas3D> {
                                 return std::make_unique<TPlotCanvas3D>(lib);
                             }});
}

// Matches the name exactly, including case, and returns null when nothing fits. The result points
// into CanvasClasses, so don't keep it across changes to that list.
const TChartCanvasLibrary::CanvasClass* TChartCanvasLibrary::FindCanvasClass(std::string_view name) const {
    for (const auto& c : CanvasClasses)
        if (c.Name == name) return &c;
    return nullptr;
}

// ---- geometry and colours ----------------------------------------------------------------
int RoundHalfEven(double v) {
    // Only NaN differs from itself. It becomes 0 here because converting NaN to int is undefined.
    if (!(v == v)) return 0;
    double r = std::nearbyint(v);  // default rounding mode: to nearest, ties to even
    // Saturates before the cast, since converting an out-of-range double to int is undefined. Ties
    // go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    if (r > 2147483647.0) return 2147483647;
    if (r < -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(r);
}

// Like RoundHalfEven, but limited to -32767..32767, so the range is symmetric and a result can be
// negated within 16 bits.
int RoundToScreen(double v) {
    if (!(v == v)) return 0;
    if (v > 32767.0) return 32767;
    if (v < -32767.0) return -32767;
    return RoundHalfEven(v);
}

TRect NormalizeRect(const TRect& r) {
    TRect o = r;
    if (o.Left > o.Right) std::swap(o.Left, o.Right);
    if (o.Top > o.Bottom) std::swap(o.Top, o.Bottom);
    return o;
}

TSize RectSize(const TRect& r) { return TSize{r.Right - r.Left, r.Bottom - r.Top}; }

// All four edges count as inside, so a rectangle with Left equal to Right still contains one
// column.
bool IsXYInRect(int x, int y, const TRect& r) { return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom; }
bool IsPointInRect(const TPoint& p, const TRect& r) { return IsXYInRect(p.X, p.Y, r); }

// The bounds are inclusive: Right and Bottom are the largest coordinates found, not one past them.
// Seeding from the first point keeps the origin out of the result; an empty span gives an all-zero
// rectangle.
TRect CalcPolygonBounds(std::span<const TPoint> pts) {
    if (pts.empty()) return {};
    TRect r{pts[0].X, pts[0].Y, pts[0].X, pts[0].Y};
    for (const TPoint& p : pts) {
        r.Left = std::min(r.Left, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Right = std::max(r.Right, p.X);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    return r;
}

// Uses at most the first n points and limits n to the span size. Right and Bottom are moved one
// past the last pixel, so the single point (5,5) gives (5,5,6,6), where CalcPolygonBounds gives
// (5,5,5,5).
TRect CalcPointsBoundsRect(std::span<const TPoint> pts, int n) {
    n = std::min<int>(n, static_cast<int>(pts.size()));
    if (n <= 0) return {};
    TRect r = CalcPolygonBounds(pts.first(static_cast<size_t>(n)));
    ++r.Right;
    ++r.Bottom;
    return r;
}

// Takes the sign of the cross product of the two edges that meet at p1. With y growing downward,
// (0,0), (10,0), (10,10) gives -10*10 - 0*0 = -100, so a clockwise turn on screen returns true.
// Collinear points give 0 and return false.
bool IsBackFace(const TPoint& p0, const TPoint& p1, const TPoint& p2) {
    const int64_t v =
        static_cast<int64_t>(p0.X - p1.X) * (p2.Y - p1.Y) - static_cast<int64_t>(p2.X - p1.X) * (p0.Y - p1.Y);
    return v < 0;
}

bool IsBackFacePoints(std::span<const TPoint> pts) { return pts.size() >= 3 && IsBackFace(pts[0], pts[1], pts[2]); }

void SplitRGB(TColor c, int& r, int& g, int& b) {
    r = GetRValue(c);
    g = GetGValue(c);
    b = GetBValue(c);
}

// ColorToRGB comes first because system colour constants are not plain channel values. Channels
// stop at 0, so a strong darkening can shift the hue: (200,50,0) less 60 gives (140,0,0).
TColor DarkenColor(TColor c, int amount) {
    int r, g, b;
    SplitRGB(ColorToRGB(c), r, g, b);
    return RGB(std::max(0, r - amount), std::max(0, g - amount), std::max(0, b - amount));
}

TColor BrightenColor(TColor c, int amount) {
    int r, g, b;
    SplitRGB(ColorToRGB(c), r, g, b);
    return RGB(std::min(255, r + amount), std::min(255, g + amount), std::min(255, b + amount));
}

namespace {
// The 0..240 scale of hue, lightness and saturation used by colour dialogs.
constexpr int kHLSMax = 240;
constexpr int kRGBMax = 255;

// Gives one channel as a piecewise line over the hue circle: rising from n1 to n2 over 0..40, flat
// at n2 up to 120, falling back until 160, then n1. The wrap is applied once, which is enough for
// callers that pass a hue of 0..240 shifted by 80. Adding 20 before dividing by 40 rounds to
// nearest.
int HueToRGB(int n1, int n2, int hue) {
    if (hue < 0) hue += kHLSMax;
    if (hue > kHLSMax) hue -= kHLSMax;
    if (hue < kHLSMax / 6) return n1 + ((n2 - n1) * hue + kHLSMax / 12) / (kHLSMax / 6);
    if (hue < kHLSMax / 2) return n2;
    if (hue < kHLSMax * 2 / 3) return n1 + ((n2 - n1) * (kHLSMax * 2 / 3 - hue) + kHLSMax / 12) / (kHLSMax / 6);
    return n1;
}
}  // namespace

// Integer conversion to the 0..240 scale. Pure red has cMax 255 and cMin 0, so lightness is
// 61455/510 = 120, saturation 240 and hue 40 - 40 = 0. Greys have no hue of their own and report
// 160 with saturation 0.
void ColorToHLS(TColor c, uint16_t& hue, uint16_t& lightness, uint16_t& saturation) {
    int r, g, b;
    SplitRGB(ColorToRGB(c), r, g, b);
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    const int l = ((cMax + cMin) * kHLSMax + kRGBMax) / (2 * kRGBMax);
    int h = kHLSMax * 2 / 3;
    int s = 0;
    if (cMax != cMin) {
        const int d = cMax - cMin;
        // The half is decided on the exact sum, not on the rounded
        // lightness, so colours just above it take the upper formula.
        if (cMax + cMin <= kRGBMax) s = (d * kHLSMax + (cMax + cMin) / 2) / (cMax + cMin);
        else s = (d * kHLSMax + (2 * kRGBMax - cMax - cMin) / 2) / (2 * kRGBMax - cMax - cMin);
        // Each value is the channel's distance from the maximum, scaled to 0..40 and rounded. The
        // division by d is possible only because greys were excluded above.
        const int rd = ((cMax - r) * (kHLSMax / 6) + d / 2) / d;
        const int gd = ((cMax - g) * (kHLSMax / 6) + d / 2) / d;
        const int bd = ((cMax - b) * (kHLSMax / 6) + d / 2) / d;
        // The largest channel picks the sector: red starts at 0, green at 80, blue at 160. On a
        // tie red is tested before green, so yellow gives 40 - 0 = 40.
        if (r == cMax) h = bd - gd;
        else if (g == cMax) h = kHLSMax / 3 + rd - bd;
        else h = kHLSMax * 2 / 3 + gd - rd;
        // Hues between blue and red come out negative in the red sector: magenta gives 0 - 40 =
        // -40, which becomes 200.
        if (h < 0) h += kHLSMax;
        if (h > kHLSMax) h -= kHLSMax;
    }
    hue = static_cast<uint16_t>(h);
    lightness = static_cast<uint16_t>(l);
    saturation = static_cast<uint16_t>(s);
}

// Reverses ColorToHLS up to integer rounding, after limiting each input to 0..240. Hue 0,
// lightness 120, saturation 240 gives m2 = 240 and m1 = 0, hence (255,0,0).
TColor HLSToColor(int hue, int lightness, int saturation) {
    hue = std::clamp(hue, 0, kHLSMax);
    lightness = std::clamp(lightness, 0, kHLSMax);
    saturation = std::clamp(saturation, 0, kHLSMax);
    if (saturation == 0) {
        const int v = (lightness * kRGBMax + kHLSMax / 2) / kHLSMax;
        return RGB(v, v, v);
    }
    const int m2 = lightness <= kHLSMax / 2 ? (lightness * (kHLSMax + saturation) + kHLSMax / 2) / kHLSMax
                                            : lightness + saturation - (lightness * saturation + kHLSMax / 2) / kHLSMax;
    const int m1 = 2 * lightness - m2;
    auto channel = [&](int h) {
        return std::clamp((HueToRGB(m1, m2, h) * kRGBMax + kHLSMax / 2) / kHLSMax, 0, kRGBMax);
    };
    // Red and blue read the same curve as green, a third of the circle ahead and behind.
    return RGB(channel(hue + kHLSMax / 3), channel(hue), channel(hue - kHLSMax / 3));
}

// Describes the block by its centre and positive sizes, so swapped edges or depths do no harm. Y
// is flipped against height to grow upward: Top 0, Bottom 40 and height 100 give a centre of 80.
// Dividing by 2.0 keeps half pixels.
void SetBlockFromRect(TBlock3D& block, const TRect& r, int height, int z0, int z1) {
    block.X = (r.Left + r.Right) / 2.0;
    block.Y = height - (r.Top + r.Bottom) / 2.0;
    block.Z = (z0 + z1) / 2.0;
    block.Width = std::abs(r.Right - r.Left);
    block.Height = std::abs(r.Bottom - r.Top);
    block.Depth = std::abs(z0 - z1);
}

// Degrees run counter-clockwise from the right-hand side, since the sine is subtracted from a
// downward y. A z below 1 skips the projection and returns the flat point.
TPoint PointOnEllipse(TCanvas3D& canvas, const TRect& r, double angleDegrees, int z) {
    const int cx = (r.Left + r.Right) / 2;
    const int cy = (r.Top + r.Bottom) / 2;
    const double hw = (r.Right - r.Left) / 2.0;
    const double hh = (r.Bottom - r.Top) / 2.0;
    const double a = angleDegrees * std::numbers::pi / 180.0;
    TPoint p{RoundHalfEven(std::cos(a) * hw) + cx, cy - RoundHalfEven(std::sin(a) * hh)};
    if (z >= 1) return canvas.ProjectToScreen(p.X, p.Y, z);
    return p;
}

// ---- TPlotCanvas ---------------------------------------------------------------------------
TPlotCanvas::TPlotCanvas(const TChartCanvasLibrary* library) : library_(library) {}
TPlotCanvas::~TPlotCanvas() = default;

void TPlotCanvas::SelectPen(const TPen& pen) { SelectPenWithColor(pen, pen.GetColor()); }

// Hides an existing gradient, so IsGradientActive stays false on the new canvas until the gradient
// is made visible again.
void TPlotCanvas::AttachCanvas(TCanvas* canvas) {
    canvas_ = canvas;
    if (gradient_) gradient_->SetVisible(false);
}

// Puts pen, brush, font, gradient and text settings back to fixed defaults, and does nothing
// without a canvas. Clearing selectedFont_ matters for measuring: until the next SelectFont,
// TextWidth and TextHeight add no shadow or emboss offset.
void TPlotCanvas::ResetDrawingState() {
    if (!canvas_) return;
    TPen& p = canvas_->Pen();
    p.SetColor(kColorBlack);
    p.SetWidth(1);
    p.SetStyle(psSolid);
    p.SetMode(pmCopy);
    TBrush& b = canvas_->Brush();
    b.SetBitmap(nullptr);
    b.SetColor(kColorWhite);
    b.SetStyle(bsSolid);
    TFont& f = canvas_->Font();
    f.SetColor(kColorBlack);
    f.SetStyle({});
    f.SetCharset(DEFAULT_CHARSET);
    f.SetName("Arial");
    f.SetSize(8);
    if (gradient_) gradient_->ResetDefaults();
    pendingTransparency_ = 0;
    selectedFont_ = nullptr;
    SetBackColor(kColorWhite);
    SetBackMode(kBackModeTransparent);
    SetTextAlign(TA_LEFT | TA_TOP);
}

// Creates the gradient on first use and keeps it. The result is null when the library or its
// factory is absent, so callers have to test it.
ICanvasGradient* TPlotCanvas::GetGradient() {
    if (!gradient_ && library_ && library_->NewGradient) gradient_ = library_->NewGradient();
    return gradient_.get();
}

// Reads gradient_ directly instead of calling GetGradient, so asking the question never creates a
// gradient.
bool TPlotCanvas::IsGradientActive() const {
    return canvas_ && canvas_->Brush().GetStyle() != bsClear && gradient_ && gradient_->GetVisible();
}

// Needs an attached canvas, and keeps the font's address in selectedFont_ for later measuring, so
// the font has to outlive its selection.
void TPlotCanvas::SelectFont(IChartFont& font) {
    TFont& src = font.PlatformFont();
    TFont& dst = canvas_->Font();
    // Changes the source font itself, so that both fonts use the target's resolution before the
    // copy.
    src.PixelsPerInch = dst.PixelsPerInch;
    dst.Assign(src);
    // The zoom starts from the source size, so repeated selections don't add up: size 10 at a
    // FontZoom of 150 gives 15 each time. It has to follow Assign, which would overwrite it, as
    // does the monochrome colour below.
    if (FontZoom != 100.0) dst.SetSize(RoundHalfEven(src.GetSize() * FontZoom * 0.01));
    if (GetMonochrome()) dst.SetColor(kColorBlack);
    canvas_->SetTextCharacterExtra(font.InterCharSize());
    if (ICanvasGradient* g = GetGradient()) g->AssignGradient(font.Gradient());
    selectedFont_ = &font;
    font.SetOwnerCanvas(this);
}

// With a brush that isn't solid, the darker colour goes to the background colour and the brush
// colour is left alone.
void TPlotCanvas::SetDarkerBrushColor(TColor color, int amount) {
    const TColor c = DarkenColor(color, amount);
    if (canvas_->Brush().GetStyle() != bsSolid) SetBackColor(c);
    else canvas_->Brush().SetColor(c);
}

// Keeps the low seven bits of the transparency for EndBlending. The value lives in the canvas and
// not in the blend, so finish one blend before beginning the next. A null result means no blending
// is available, and EndBlending accepts it.
std::unique_ptr<IPlotBlend> TPlotCanvas::BeginBlending(const TRect& r, int transparency) {
    pendingTransparency_ = transparency & 0x7F;
    if (!library_ || !library_->NewBlend) return nullptr;
    auto blend = library_->NewBlend(*this, r);
    if (blend) blend->SetRectangle(r);
    return blend;
}

void TPlotCanvas::EndBlending(std::unique_ptr<IPlotBlend> blend) {
    if (blend) blend->Finish(pendingTransparency_);
}

// Turns each angle into a point on the ellipse inscribed in the box, because Arc takes end points
// and not angles. For the box (0,0,100,50) the centre is (50,25), and 90 degrees gives (50,0), the
// top.
void TPlotCanvas::ArcByAngles(int l, int t, int r, int b, double startDeg, double endDeg) {
    const int hw = (r - l) / 2;
    const int hh = (b - t) / 2;
    const int cx = l + hw, cy = t + hh;
    auto pt = [&](double deg) {
        const double a = deg * std::numbers::pi / 180.0;
        return TPoint{RoundHalfEven(std::cos(a) * hw) + cx, cy - RoundHalfEven(std::sin(a) * hh)};
    };
    const TPoint p1 = pt(startDeg), p2 = pt(endDeg);
    Arc(l, t, r, b, p1.X, p1.Y, p2.X, p2.Y);
}

// Draws width nested one-pixel outlines and leaves r as the area inside them. The edges move in by
// one first, since Right and Bottom lie one past the last pixel, and move back at the end:
// (0,0,100,50) with width 2 becomes (2,2,98,48). The pen keeps its last colour and style.
void TPlotCanvas::DrawFrame3D(TRect& r, TColor topLeft, TColor bottomRight, int width) {
    TPen& pen = canvas_->Pen();
    pen.SetWidth(1);
    pen.SetStyle(psSolid);
    --r.Bottom;
    --r.Right;
    for (int i = 0; i < width; ++i) {
        pen.SetColor(topLeft);
        const TPoint a[3] = {{r.Left, r.Bottom}, {r.Left, r.Top}, {r.Right, r.Top}};
        Polyline(a);
        pen.SetColor(bottomRight);
        // Ends one pixel beyond the left edge because a GDI polyline leaves out its final pixel;
        // the corner would otherwise be missed.
        const TPoint c[3] = {{r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left - 1, r.Bottom}};
        Polyline(c);
        ++r.Left;
        ++r.Top;
        --r.Right;
        --r.Bottom;
    }
    ++r.Bottom;
    ++r.Right;
}

// Adds the horizontal offsets of a visible shadow and emboss to the plain extent. Absolute values
// are used because an effect shifted left takes as much room as one shifted right.
int TPlotCanvas::TextWidth(std::string_view text) {
    int w = canvas_->TextExtent(text).cx;
    if (selectedFont_) {
        TTextCopyEffect e;
        if (selectedFont_->GetShadow(e) && e.Visible) w += std::abs(e.HorizSize);
        if (selectedFont_->GetEmboss(e) && e.Visible) w += std::abs(e.HorizSize);
    }
    return w;
}

int TPlotCanvas::TextHeight(std::string_view text) {
    int h = canvas_->TextExtent(text).cy;
    if (selectedFont_) {
        TTextCopyEffect e;
        if (selectedFont_->GetShadow(e) && e.Visible) h += std::abs(e.VertSize);
        if (selectedFont_->GetEmboss(e) && e.Visible) h += std::abs(e.VertSize);
    }
    return h;
}

void TPlotCanvas::HorizontalLine(int x0, int x1, int y) {
    MoveTo(x0, y);
    LineTo(x1, y);
}
void TPlotCanvas::VerticalLine(int x, int y0, int y1) {
    MoveTo(x, y0);
    LineTo(x, y1);
}
void TPlotCanvas::Line(int x0, int y0, int x1, int y1) {
    MoveTo(x0, y0);
    LineTo(x1, y1);
}

// Without an HTML hook in the library the text is drawn as it stands, markup included.
void TPlotCanvas::TextOutFormatted(int x, int y, std::string_view text, bool html) {
    if (html && library_ && library_->DrawHtmlText) library_->DrawHtmlText(*this, x, y, text);
    else TextOut(x, y, text);
}

// Graham scan that replaces p by its hull, with the pivot last. The square (0,0), (10,0), (10,10),
// (0,10) with (5,5) inside becomes (10,10), (0,10), (0,0), (10,0). Two points or fewer return
// false, and three return true; both leave p untouched. Four or more collinear points shrink to
// two and still return true.
bool TPlotCanvas::ComputeConvexHull(std::vector<TPoint>& p) {
    if (p.size() <= 2) return false;
    if (p.size() == 3) return true;
    // Pivot: smallest Y, among equal Y the largest X.
    size_t pivotIndex = 0;
    int minY = 10000000, maxX = -10000000;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i].Y < minY || (p[i].Y == minY && p[i].X > maxX)) {
            minY = p[i].Y;
            maxX = p[i].X;
            pivotIndex = i;
        }
    }
    const TPoint pivot = p[pivotIndex];
    // Order doesn't matter before the sort, so the last point fills the gap and nothing has to
    // shift.
    p[pivotIndex] = p.back();
    p.pop_back();
    // The key is the cosine of the direction to the pivot. No point lies above the pivot, so the
    // directions span half a circle, where the cosine orders them without an arctangent. Copies of
    // the pivot would divide by zero and get 0.
    auto key = [&](const TPoint& q) {
        const float dx = static_cast<float>(pivot.X - q.X);
        const float dy = static_cast<float>(pivot.Y - q.Y);
        const float d = std::hypot(dx, dy);
        return d == 0.0f ? 0.0f : dx / d;
    };
    std::vector<std::pair<float, TPoint>> k;
    k.reserve(p.size());
    for (const TPoint& q : p) k.emplace_back(key(q), q);
    std::stable_sort(k.begin(), k.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < p.size(); ++i) p[i] = k[i].second;
    int i = 1;
    while (i >= 1 && i < static_cast<int>(p.size())) {
        const int last = static_cast<int>(p.size()) - 1;
        const TPoint behind = p[i - 1];
        // The pivot closes the outline, so it serves as the successor of the last point.
        const TPoint front = (i == last) ? pivot : p[i + 1];
        const TPoint pi = p[i];
        const int64_t v = static_cast<int64_t>(behind.X - pi.X) * (front.Y - pi.Y) -
            static_cast<int64_t>(front.X - pi.X) * (behind.Y - pi.Y);
        // Same cross product as IsBackFace, taken at p[i]. A zero also removes the point, which
        // drops collinear points and duplicates.
        if (v < 0) {
            ++i;
        } else {
            p.erase(p.begin() + i);
            // Steps back because the removal gives the previous point a new successor and it may
            // no longer be a corner. Index 0 is never tested.
            i = std::max(1, i - 1);
        }
    }
    p.push_back(pivot);
    return true;
}

// ---- blend guard -----------------------------------------------------------------------------
TBlendGuard::TBlendGuard(TPlotCanvas& c, const TRect& r, int transparency)
    : c_(c), blend_(c.BeginBlending(r, transparency)) {}
// Hands the blend over on every way out of the scope, exceptions included. A null blend makes
// EndBlending do nothing.
TBlendGuard::~TBlendGuard() {
    try {
        c_.EndBlending(std::move(blend_));
    } catch (...) {
        // A failing blend must not escape a destructor; the drawing stays opaque.
    }
}

// ---- TCanvas3D ---------------------------------------------------------------------------------
void TCanvas3D::CopySettingsFrom(const TCanvas3D& other) {
    SetMonochrome(other.GetMonochrome());
    view3DOptions_ = other.view3DOptions_;
}

// Projects only two opposite corners, so the rounded shape stays parallel to the screen axes, and
// the corner size is not scaled with depth. A roundness of zero or less goes to RectangleAtDepth.
void TCanvas3D::RoundRectAtDepth(const TRect& r, double z, double roundness) {
    if (roundness > 0) {
        const int iz = RoundHalfEven(z);
        const TPoint a = ProjectToScreen(r.Left, r.Top, iz);
        const TPoint b = ProjectToScreen(r.Right, r.Bottom, iz);
        const int c = RoundHalfEven(roundness);
        RoundRect(a.X, a.Y, b.X, b.Y, c, c);
    } else {
        RectangleAtDepth(r, RoundHalfEven(z));
    }
}

void TCanvas3D::HorizontalLineAtDepth(int x0, int x1, int y, int z) { LineAtDepth(x0, y, x1, y, z); }
void TCanvas3D::VerticalLineAtDepth(int x, int y0, int y1, int z) { LineAtDepth(x, y0, x, y1, z); }

void TCanvas3D::DepthLine(int x, int y, int z0, int z1) {
    MoveToXYZ(x, y, z0);
    LineToXYZ(x, y, z1);
}

// Calls nest: only the first suspension and the matching last ResumeRotation reach the projection
// hooks. A surplus resume is ignored, so the counter can't go negative.
void TCanvas3D::SuspendRotation() {
    if (rotationSuspended_++ == 0) SuspendProjection();
}

void TCanvas3D::ResumeRotation() {
    if (rotationSuspended_ <= 0) return;
    if (--rotationSuspended_ == 0) ResumeProjection();
}

void TCanvas3D::LineAtDepth(int x0, int y0, int x1, int y1, int z) {
    MoveToXYZ(x0, y0, z);
    LineToXYZ(x1, y1, z);
}

void TCanvas3D::MoveToXYZ(int x, int y, int z) {
    const TPoint p = ProjectToScreen(x, y, z);
    MoveTo(p.X, p.Y);
}

void TCanvas3D::LineToXYZ(int x, int y, int z) {
    const TPoint p = ProjectToScreen(x, y, z);
    LineTo(p.X, p.Y);
}

void TCanvas3D::PolygonAtDepth(std::span<const TPoint> pts, int z) {
    if (pts.empty()) return;
    const auto p = ProjectPoints(pts, z);
    Polygon(p);
}

void TCanvas3D::PolylineAtDepth(std::span<const TPoint> pts, int z) {
    if (pts.empty()) return;
    const auto p = ProjectPoints(pts, z);
    Polyline(p);
}

// Projects two corners without reordering them, so Left may exceed Right after a rotation. Use
// ProjectRectBounds when the area has to cover all four corners.
TRect TCanvas3D::ProjectRect(const TRect& r, int z) {
    const TPoint a = ProjectToScreen(r.Left, r.Top, z);
    const TPoint b = ProjectToScreen(r.Right, r.Bottom, z);
    return TRect{a.X, a.Y, b.X, b.Y};
}

// Projects only the anchor, then turns the scaled text box around it and returns the enclosing
// upright rectangle. Text of 40 by 10, aligned left and top and turned by 90 degrees, reaches from
// 0 to 10 in x and from -40 to 0 in y relative to the anchor.
TRect TCanvas3D::TextBoxAtDepth(int x, int y, int z, std::string_view text, double angle, unsigned align) {
    const double k = DepthTextScale();
    const double w = TextWidth(text) * k, h = TextHeight(text) * k;
    double l = 0, t = 0;
    // TA_CENTER contains the TA_RIGHT bit, so it is compared as a full mask and tested first.
    if ((align & TA_CENTER) == TA_CENTER) l = -w / 2;
    else if (align & TA_RIGHT) l = -w;
    if (align & TA_BOTTOM) t = -h;
    const TPoint p = ProjectToScreen(x, y, z);
    // Turned counter-clockwise on a screen whose y grows downward.
    const double a = angle * (M_PI / 180), c = std::cos(a), s = std::sin(a);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (double dx : {l, l + w})
        for (double dy : {t, t + h}) {
            const double u = dx * c + dy * s, v = dy * c - dx * s;
            if (first || u < x0) x0 = u;
            if (first || u > x1) x1 = u;
            if (first || v < y0) y0 = v;
            if (first || v > y1) y1 = v;
            first = false;
        }
    return TRect{p.X + RoundHalfEven(x0), p.Y + RoundHalfEven(y0), p.X + RoundHalfEven(x1), p.Y + RoundHalfEven(y1)};
}

// Returns the corners in order around the outline, so they can be drawn as a polygon without
// crossing edges.
TFourPoints TCanvas3D::ProjectRectCorners(const TRect& r, int z) {
    return TFourPoints{{ProjectToScreen(r.Left, r.Top, z), ProjectToScreen(r.Right, r.Top, z),
                        ProjectToScreen(r.Right, r.Bottom, z), ProjectToScreen(r.Left, r.Bottom, z)}};
}

TRect TCanvas3D::ProjectRectBounds(const TRect& r, int z) {
    const TFourPoints p = ProjectRectCorners(r, z);
    return CalcPointsBoundsRect(p.P, 4);
}

std::vector<TPoint> TCanvas3D::ProjectPoints(std::span<const TPoint> pts, int z) {
    std::vector<TPoint> out;
    out.reserve(pts.size());
    for (const TPoint& p : pts) out.push_back(ProjectToScreen(p.X, p.Y, z));
    return out;
}

// Draws every pixel as its own projected quadrilateral, so the image follows the rotation at a
// cost of one polygon per pixel. The pen is left clear afterwards, which also keeps outlines off
// the cells.
void TCanvas3D::DrawBitmapOnPlane(const TRect& r, const TGraphic* graphic, TCanvasPlane plane, int position) {
    if (!graphic || graphic->Empty()) return;
    Pen().SetStyle(psClear);
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    std::unique_ptr<TBitmap> made;
    if (!graphic->ToArgb32(argb, w, h)) {
        // Graphics that can't deliver pixels themselves are painted into a 24-bit bitmap, which is
        // read instead.
        made = std::make_unique<TBitmap>(graphic->GetWidth(), graphic->GetHeight(), pf24bit);
        graphic->Draw(made->Canvas(), TRect{0, 0, made->GetWidth(), made->GetHeight()});
        if (!made->ToArgb32(argb, w, h)) return;
    }
    if (w == 0 || h == 0) return;
    const double sy = static_cast<double>(r.Bottom - r.Top) / h;
    const double sx = static_cast<double>(r.Right - r.Left) / w;
    // Maps image axes to space: on cpX columns run along z, on cpY rows run along z, and otherwise
    // position is the depth.
    auto proj = [&](int col, int row) {
        switch (plane) {
            case cpX: return ProjectToScreen(position, row, col);
            case cpY: return ProjectToScreen(col, position, row);
            default: return ProjectToScreen(col, row, position);
        }
    };
    // The recolourable brush changes colour per cell without making a brush
    // each time; the plain way selects a new solid brush per colour.
    const bool dcBrush = library_ && library_->HasDCBrushColor && !IsGradientActive();
    // Restores the ordinary brush on leaving the function, even if a drawing call throws. It holds
    // null, and does nothing, when the DC brush was not chosen.
    struct Reselect {
        TCanvas* c;
        ~Reselect() {
            if (c) c->ReselectBrush();
        }
    } reselect{dcBrush ? canvas_ : nullptr};
    if (dcBrush) {
        Brush().SetStyle(bsSolid);
        canvas_->SelectDCBrush();
    }
    for (int i = 0; i < h; ++i) {
        // Both edges come from the same rounded formula, so one row's end is the next row's start
        // and no gaps appear. Three rows over 10 pixels have their edges at 0, 3, 7 and 10.
        const int y0 = r.Top + RoundHalfEven(i * sy), y1 = r.Top + RoundHalfEven((i + 1) * sy);
        for (int k = 0; k < w; ++k) {
            const int x0 = r.Left + RoundHalfEven(k * sx), x1 = r.Left + RoundHalfEven((k + 1) * sx);
            const uint32_t px = argb[static_cast<size_t>(i) * w + k];
            // The top eight bits, the alpha, are dropped, so transparent pixels are painted in
            // full colour.
            const TColor c = RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
            if (dcBrush) canvas_->SetDCBrushColor(c);
            else Brush().SetColor(c);
            const TPoint q[4] = {proj(x0, y0), proj(x1, y0), proj(x1, y1), proj(x0, y1)};
            Polygon(q);
        }
    }
}

}  // namespace qmx
