/*
 * Draws points as bubbles whose radius comes from an extra value list and is measured in axis
 * units. The series has a single pointer, whose stored size is rewritten for each bubble, so
 * drawing, the visibility test and the mouse test each load the size of their own point before
 * using it. The legend likewise loads a size of its own. The Y and Z extremes are widened by the
 * radii so that the axes can hold whole bubbles and not just their centres.
 */
#include "charts/engine/series_types.h"

#include <algorithm>
#include <cmath>

#include "charts/canvas/canvas.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TBubbleSeries, TPointSeries)
    .Bool("ColorEachPoint", &TChartSeries::GetColorEachPoint, &TChartSeries::SetColorEachPoint).Default(true)
    .Obj("RadiusValues", &TBubbleSeries::RadiusValues, &TBubbleSeries::SetRadiusValues)
    .Bool("Squared", &TBubbleSeries::GetSquared, &TBubbleSeries::SetSquared).Default(true)
QMX_END_CLASS()
// clang-format on

TBubbleSeries::TBubbleSeries(TComponent* owner) : TPointSeries(owner) {
    radiusValues_ = &AddValueList("Radius");
    TSeriesPointer& p = Pointer();
    // Pointer sizes are overwritten for each bubble, so the size is not offered for editing, and
    // the room for the bubbles comes from the value extremes, not from inflated margins.
    p.SetInflateMargins(false);
    p.SetStyle(psCircle);
    p.SizeEditable = false;
    Marks().Pen().SetVisible(false);
    Marks().TransparentDefault = true;
    Marks().SetTransparent(true);
    SetColorEachPoint(true);
    KeepEdgePoints = false;
}

// Only another bubble series supplies the squared setting; from other sources it keeps its present
// value while the inherited part is still copied.
void TBubbleSeries::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TBubbleSeries*>(&source)) squared_ = s->squared_;
    TPointSeries::Assign(source);
}

// Compares the exact class, so a series of a derived class is refused even though Assign would
// read its squared setting.
bool TBubbleSeries::CanCopyFrom(const TComponent& source) const { return &source.ClassInfo() == &ClassInfo(); }

void TBubbleSeries::SetRadiusValues(const TChartValueList* v) {
    if (v) radiusValues_->Assign(*v);
}

int TBubbleSeries::AddBubble(double x, double y, double radius, const std::string& label, TColor color) {
    // Must precede AddPointXY, which inserts the point that this pending radius belongs to.
    radiusValues_->PendingValue = radius;
    return AddPointXY(x, y, label, color);
}

// ---- size of each bubble -------------------------------------------------------------------
// A radius far beyond the axis saturates its pixel span; the sizes stop at
// the pixel limit so that the pointer's corners stay within int.
void TBubbleSeries::BubbleSizes(int index, int& horizSize, int& vertSize) const {
    const double radius = radiusValues_->GetValueAt(index);
    // The radius is always measured on the Y axis first. Squared bubbles reuse that span for the
    // width and stay round; otherwise the width is measured on the X axis. With radius 5, 4 pixels
    // per Y unit and 10 per X unit, the half sizes are 20 by 20 when squared and 50 by 20 when
    // not.
    vertSize = std::min(YSizeInPixels(radius), TChartAxis::kPixelLimit);
    horizSize = squared_ ? vertSize : std::min(XSizeInPixels(radius), TChartAxis::kPixelLimit);
}

// Leaves the pointer holding this bubble's half sizes until the next store, so call it right
// before the pointer is used.
void TBubbleSeries::PreparePointerFor(int index) {
    int h = 0, v = 0;
    BubbleSizes(index, h, v);
    Pointer().StoreHorizSize(h);
    Pointer().StoreVertSize(v);
}

// ---- ranges --------------------------------------------------------------------------------
double TBubbleSeries::LargestYValue() const {
    double r = TPointSeries::LargestYValue();
    const auto y = YValues().Values();
    const auto radius = radiusValues_->Values();
    // Each point is checked because the highest centre need not have the highest edge: y 10 with
    // radius 3 reaches 13, above y 12 with radius 0.5. The loop stops at the shorter list, and an
    // empty series keeps the inherited value.
    for (size_t i = 0; i < y.size() && i < radius.size(); ++i) r = std::max(r, y[i] + radius[i]);
    return r;
}

double TBubbleSeries::SmallestYValue() const {
    double r = TPointSeries::SmallestYValue();
    const auto y = YValues().Values();
    const auto radius = radiusValues_->Values();
    // Mirrors the largest value with the lower edges: y 10 with radius 3 gives 7, below y 8 with
    // radius 0.5.
    for (size_t i = 0; i < y.size() && i < radius.size(); ++i) r = std::min(r, y[i] - radius[i]);
    return r;
}

double TBubbleSeries::LargestZValue() const {
    if (!Pointer().GetDraw3D()) return TPointSeries::LargestZValue();
    return radiusValues_->LargestValue();
}

double TBubbleSeries::SmallestZValue() const {
    if (!Pointer().GetDraw3D()) return TPointSeries::SmallestZValue();
    // The depth range is symmetric about 0, so the lower bound is the negated largest radius, not
    // the smallest one. Radii 2 and 5 give -5 to 5.
    return -radiusValues_->LargestValue();
}

// ---- drawing and mouse ---------------------------------------------------------------------
void TBubbleSeries::DrawPoint(int index) {
    if (!ParentChart() || !Pointer().GetVisible()) return;
    const TColor color = DrawPointColor(index);
    // A point coloured clNone is left out before the pointer is touched.
    if (color == clNone) return;
    PreparePointerFor(index);
    DrawPointerAt(ScreenXOfPoint(index), ScreenYOfPoint(index), index, color);
}

bool TBubbleSeries::PointInChartRect(int index) const {
    int h = 0, v = 0;
    // The inherited test must see this bubble's size, not that of the last one handled. The two
    // stores are spelled out here because PreparePointerFor is not const.
    BubbleSizes(index, h, v);
    Pointer().StoreHorizSize(h);
    Pointer().StoreVertSize(v);
    return TPointSeries::PointInChartRect(index);
}

bool TBubbleSeries::PointerHit(int index, int x, int y, int pointX, int pointY) {
    PreparePointerFor(index);
    const int h = Pointer().GetHorizSize(), v = Pointer().GetVertSize();
    // The stored sizes are half extents around the centre: pointX 100 with h 20 gives a box from
    // 80 to 120.
    const int l = pointX - h, t = pointY - v, r = pointX + h, b = pointY + v;
    const TPoint p{x, y};
    switch (PointerStyleFor(index)) {
        case psCircle:
        // A hexagon is tested by the ellipse in its box, an approximation of its outline.
        case psHexagon: return IsPointInEllipse(p, TRect{l, t, r, b});
        case psTriangle: return IsPointInVertTriangle(p, l, r, b, t);
        // The same helper as for the upright triangle; swapping the last two arguments turns the
        // shape over.
        case psDownTriangle: return IsPointInVertTriangle(p, l, r, t, b);
        case psDiamond: {
            const TPoint pts[4] = {{l, pointY}, {pointX, t}, {r, pointY}, {pointX, b}};
            return IsPointInPolygon(p, pts);
        }
        case psLeftTriangle: return IsPointInHorizTriangle(p, t, b, r, l);
        case psRightTriangle: return IsPointInHorizTriangle(p, t, b, l, r);
        case psNothing: return false;
        // The remaining styles use the plain box with its edges excluded, so a bubble of radius 0
        // is never hit.
        default: return x > l && x < r && y > t && y < b;
    }
}

void TBubbleSeries::DrawLegendSymbol(int index, const TRect& r) {
    // The smaller side of the symbol's rectangle serves both sizes, so 20 by 12 stores 12 and 12.
    // Without this the pointer would still carry the size of the last bubble.
    const int size = std::min(r.Right - r.Left, r.Bottom - r.Top);
    Pointer().StoreHorizSize(size);
    Pointer().StoreVertSize(size);
    TPointSeries::DrawLegendSymbol(index, r);
}

// ---- samples and gallery -------------------------------------------------------------------
void TBubbleSeries::AddRandomSamples(TChartRandom& random, int count, bool) {
    const TSampleBounds bounds = RandomSampleBounds(count);
    const int below = static_cast<int>(std::nearbyint(bounds.DifY));
    double x = bounds.MinX;
    for (int i = 0; i < count; ++i) {
        const double y = random.Next(below);
        // Adding 10 keeps the divisor away from zero, and the last term gives every bubble a
        // minimum size. With DifY 150 and a draw of 5, the radius is 150 / 15 + 150 / 15 = 20.
        const double radius = std::nearbyint(bounds.DifY / (random.Next(15) + 10)) + bounds.DifY / 15;
        AddBubble(x, y, radius);
        x += bounds.StepX;
    }
}

void TBubbleSeries::SetupAsGalleryThumbnail(bool coloredPalette, int index) {
    TPointSeries::SetupAsGalleryThumbnail(coloredPalette, index);
    // The brush may have no gradient, hence the null test before it is switched on.
    if (ICanvasGradient* g = Pointer().Brush().GetGradient()) g->SetVisible(true);
}

}  // namespace qmx
