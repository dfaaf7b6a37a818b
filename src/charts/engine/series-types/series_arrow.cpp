/*
 * Keeps, measures, draws and hit-tests arrows whose tails are the series' ordinary points and
 * whose tips sit at the same index in two extra value lists. A new arrow parks its tip as pending
 * values, then goes through the normal point insertion. Drawing and mouse tests both turn the two
 * ends into screen points first and use the same sizes, body percentage and middle depth, so what
 * is hit matches what is drawn. The axis extremes take in tips as well as tails.
 */
#include "charts/engine/series_types.h"

#include <algorithm>
#include <cmath>

#include "charts/canvas/canvas.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TArrowSeries, TPointSeries)
    .Int("ArrowHeight", &TArrowSeries::GetArrowHeight, &TArrowSeries::SetArrowHeight).Default(4)
    .Int("ArrowPercent", &TArrowSeries::GetArrowPercent, &TArrowSeries::SetArrowPercent).Default(50)
    .Int("ArrowWidth", &TArrowSeries::GetArrowWidth, &TArrowSeries::SetArrowWidth).Default(4)
    .Obj("EndXValues", &TArrowSeries::EndXValues, &TArrowSeries::SetEndXValues)
    .Obj("EndYValues", &TArrowSeries::EndYValues, &TArrowSeries::SetEndYValues)
    .Obj("StartXValues", &TArrowSeries::GetStartXValues)
    .Obj("StartYValues", &TArrowSeries::GetStartYValues)
QMX_END_CLASS()
// clang-format on

namespace {

// The nearest integer of a sample bound, kept within the generator's range.
int SampleRange(double v) {
    // Written as a negation so that NaN, which fails every comparison, also gives 0 along with
    // zero and negative bounds.
    if (!(v > 0)) return 0;
    // The cap comes before the rounding because a double beyond the int range could not be
    // converted. For example, 7.5 gives 8 and 1e12 gives 2147483647.
    return RoundHalfEven(std::min(v, 2147483647.0));
}

}  // namespace

// The end lists are made by the series' own AddValueList, and endX_ and endY_ only point at them.
// The setters therefore copy into these lists and never replace the pointers.
TArrowSeries::TArrowSeries(TComponent* owner) : TPointSeries(owner) {
    endX_ = &AddValueList("EndX");
    endX_->SetDateTimeDefault(true);
    endY_ = &AddValueList("EndY");
    XValues().SetDateTimeDefault(true);
    // Every arrow is drawn: its end may lie in view while its start does not.
    SearchVisibleRange = false;
    Pointer().SetInflateMargins(false);
    Marks().Pen().SetVisible(false);
    Marks().SetTransparent(true);
    Marks().TransparentDefault = true;
}

// From another arrow series the transparency is taken before the snapshot below, so the source's
// value is what survives the inherited copy. From any other source the snapshot holds this series'
// present value, and the body percentage stays as it was.
void TArrowSeries::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TArrowSeries*>(&source)) {
        arrowPercent_ = s->arrowPercent_;
        transparency_ = s->transparency_;
    }
    // The point series' part would take the pointer's transparency: keep
    // the arrows' own.
    const TPlotTransparency own = transparency_;
    TPointSeries::Assign(source);
    transparency_ = own;
}

// Accepts classes derived from the arrow series too, but refuses the series itself as its own
// source.
bool TArrowSeries::CanCopyFrom(const TComponent& source) const {
    return &source != this && dynamic_cast<const TArrowSeries*>(&source) != nullptr;
}

// Null is ignored and leaves the list as it is.
void TArrowSeries::SetEndXValues(const TChartValueList* v) {
    if (v) endX_->Assign(*v);
}
void TArrowSeries::SetEndYValues(const TChartValueList* v) {
    if (v) endY_->Assign(*v);
}

// Both pending values must be set before AddPointXY, which does the insertion that places them
// beside the start values. Set afterwards, they would miss this arrow.
int TArrowSeries::AppendArrow(double x0, double y0, double x1, double y1, const std::string& label, TColor color) {
    endX_->PendingValue = x1;
    endY_->PendingValue = y1;
    return AddPointXY(x0, y0, label, color);
}

// ---- extremes ------------------------------------------------------------------------------
double TArrowSeries::LargestXValue() const {
    // The tips count only when there are points, so an empty series gives the inherited answer.
    // With starts at 2 and 5 and ends at 9 and 1, the largest X is 9 and the smallest is 1,
    // neither of which the starts alone would show.
    const double base = TPointSeries::LargestXValue();
    return PointCount() > 0 ? std::max(base, endX_->LargestValue()) : base;
}
double TArrowSeries::SmallestXValue() const {
    const double base = TPointSeries::SmallestXValue();
    return PointCount() > 0 ? std::min(base, endX_->SmallestValue()) : base;
}
double TArrowSeries::LargestYValue() const {
    const double base = TPointSeries::LargestYValue();
    return PointCount() > 0 ? std::max(base, endY_->LargestValue()) : base;
}
double TArrowSeries::SmallestYValue() const {
    const double base = TPointSeries::SmallestYValue();
    return PointCount() > 0 ? std::min(base, endY_->SmallestValue()) : base;
}

// ---- drawing -------------------------------------------------------------------------------
TPoint TArrowSeries::StartScreenPoint(int index) const { return {ScreenXOfPoint(index), ScreenYOfPoint(index)}; }

// The ends are axis values like the starts, so they pass through the series' own axis conversion
// and follow zooming and scrolling.
TPoint TArrowSeries::EndScreenPoint(int index) const {
    return {ScreenXOfValue(endX_->GetValueAt(index)), ScreenYOfValue(endY_->GetValueAt(index))};
}

std::vector<TPoint> TArrowSeries::ArrowPolygon(const TPoint& start, const TPoint& end) const {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return {};
    return CalcArrowPolygon(chart->ChartCanvas(), start, end, GetArrowWidth(), GetArrowHeight(), DepthMiddle(),
                            arrowPercent_);
}

void TArrowSeries::DrawPoint(int index) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->ChartCanvas();
    const TColor color = PointColor(index);
    const bool is3D = chart->GetView3D();
    // The 3D arrow is a filled polygon and needs pen and brush; the 2D arrow is made of lines, so
    // the pen alone is selected.
    if (is3D) Pointer().PrepareCanvas(canvas, color);
    else canvas.SelectPenWithColor(Pointer().Pen(), color);
    const TPoint start = StartScreenPoint(index), end = EndScreenPoint(index);
    auto draw = [&] {
        canvas.DrawArrow(is3D, start, end, GetArrowWidth(), GetArrowHeight(), DepthMiddle(), arrowPercent_);
    };
    // An opaque arrow skips the blend and its bounds calculation altogether.
    if (transparency_ == 0) {
        draw();
        return;
    }
    TRect bounds = CalcPolygonBounds(ArrowPolygon(start, end));
    // The bounds grow by one pixel to the right and below: a polygon reaching x = 30 gets Right =
    // 31.
    ++bounds.Right;
    ++bounds.Bottom;
    // The guard has to live until the arrow is drawn, since its destructor ends the blend at the
    // end of the function.
    TBlendGuard blend(canvas, bounds, transparency_);
    draw();
}

int TArrowSeries::PointIndexAt(int x, int y) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return -1;
    const bool is3D = chart->GetView3D();
    const TPoint p{x, y};
    constexpr int kTolerance = 3;
    for (int i = 0; i < PointCount(); ++i) {
        const TPoint start = StartScreenPoint(i), end = EndScreenPoint(i);
        const std::vector<TPoint> poly = ArrowPolygon(start, end);
        // A 3D arrow is hit anywhere inside its filled outline. A 2D arrow has no filled body, so
        // its strokes are tested with a tolerance of 3 pixels instead.
        if (is3D) {
            if (IsPointInPolygon(p, poly)) return i;
            continue;
        }
        if (IsPointNearSegment(p, start, end, kTolerance)) return i;
        // The shaft has been tested above; these are the two head strokes, running from the tip to
        // outline corners 3 and 5. The size check guards the indexing, because the outline is
        // empty for a zero-length arrow.
        if (poly.size() == 7 &&
            (IsPointNearSegment(p, end, poly[5], kTolerance) || IsPointNearSegment(p, end, poly[3], kTolerance)))
            return i;
    }
    return -1;
}

// ---- samples and gallery -------------------------------------------------------------------
void TArrowSeries::AddRandomSamples(TChartRandom& random, int count, bool) {
    const TSampleBounds b = RandomSampleBounds(count);
    // The X range spans all samples together: 3 samples with a step of 2.5 give 7.5, rounded to 8.
    const int xRange = SampleRange(count * b.StepX);
    const int yRange = SampleRange(b.DifY);
    // Every arrow starts from MinX: the starts do not walk along X.
    for (int i = 0; i < count; ++i) {
        // Four draws per arrow, each in its own statement, fix the order in which the generator is
        // used. Reordering them would change the samples a given generator state produces.
        const double x0 = b.MinX + random.Next(xRange);
        const double y0 = b.MinY + random.Next(yRange);
        const double x1 = x0 + random.Next(xRange);
        const double y1 = y0 + random.Next(yRange);
        AppendArrow(x0, y0, x1, y1);
    }
}

void TArrowSeries::SetupAsGalleryThumbnail(bool coloredPalette, int index) {
    TPointSeries::SetupAsGalleryThumbnail(coloredPalette, index);
    // The chart's shared generator is preferred; a local one serves when there is no chart or the
    // chart offers none.
    if (TChartRandom* shared = ParentChart() ? ParentChart()->SampleRandom() : nullptr) {
        FillSampleValues(*shared, 3);
    } else {
        TChartRandom random;
        FillSampleValues(random, 3);
    }
    // Set after the inherited thumbnail setup so that these sizes have the last word.
    SetArrowWidth(12);
    SetArrowHeight(12);
}

}  // namespace qmx
