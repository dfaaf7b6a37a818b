/*
 * Draws the line between a point and its mark, and registers the streamed settings of both callout
 * classes. A mark's position is first moved up by ApplyOffset; Draw then shifts its points into
 * the chart's bounds, strokes the arrow and, when there is no arrow head, puts the pointer shape
 * at the arrow's start. Changed settings are reported through Changed, or through the owning
 * series for the length.
 */
#include "charts/engine/series.h"

#include "charts/canvas/panel.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TCallout, TSeriesPointer)
    .Obj("Arrow", &TCallout::Arrow, &TCallout::SetArrow)
    .Enum("ArrowHead", &TCallout::GetArrowHead, &TCallout::SetArrowHead).Default(ahNone)
    .Int("ArrowHeadSize", &TCallout::GetArrowHeadSize, &TCallout::SetArrowHeadSize).Default(8)
    .Int("Distance", &TCallout::GetDistance, &TCallout::SetDistance).Default(0)
    .Bool("Draw3D", &TCallout::GetDraw3D, &TCallout::SetDraw3D).Default(false)
    .Bool("InflateMargins", &TCallout::GetInflateMargins, &TCallout::SetInflateMargins).Default(true)
    .Enum("Style", &TCallout::GetStyle, &TCallout::SetStyle).Default(psRectangle)
    .Bool("Visible", &TCallout::GetVisible, &TCallout::SetVisible).Default(true)
QMX_END_CLASS()
// clang-format on

TCallout::TCallout(ISeriesPointerOwner* series) : TSeriesPointer(series) {
    arrow_ = std::make_unique<TWhitePen>([this](TObject&) { Changed(); });
    // Defaults of a fresh callout, set as fields: nothing to repaint yet.
    TCustomPlotPanel* chart = GetParent();
    // The chart is kept in a local while the setters run without a parent, and is put back last.
    SetParent(nullptr);
    SetInflateMargins(true);
    FixedGradient = true;
    SetStyle(psRectangle);
    SetVisible(true);
    SetDraw3D(false);
    Brush().SetColor(0);
    SetParent(chart);
}

TCallout::~TCallout() = default;

void TCallout::Assign(const TPersistent& source) {
    if (const auto* c = dynamic_cast<const TCallout*>(&source)) {
        distance_ = c->distance_;
        arrow_->Assign(*c->arrow_);
        arrowHead_ = c->arrowHead_;
        arrowHeadSize_ = c->arrowHeadSize_;
    }
    TSeriesPointer::Assign(source);
}

void TCallout::Draw(TColor /*color*/, TPoint arrowStart, bool hasBend, int z, TPoint arrowEnd, TPoint bendPoint) {
    TCustomPlotPanel* chart = GetParent();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas3D();
    const bool is3D = chart->GetView3D();
    const TRect& bounds = chart->PassBounds;
    if (bounds.Left != 0 || bounds.Top != 0) {
        // The points are copies, so the caller's stay as they were. With bounds at Left 10, Top
        // 20, a start of (5, 5) becomes (15, 25).
        for (TPoint* p : {&arrowStart, &arrowEnd, &bendPoint}) {
            p->X += bounds.Left;
            p->Y += bounds.Top;
        }
    }
    if (arrow_->GetVisible()) {
        PrepareCanvasOwnColor(canvas);
        if (arrowHead_ != ahSolid) canvas.Brush().SetStyle(bsClear);
        canvas.SelectPenWithColor(*arrow_, arrow_->GetColor());
        // An arrow with a head is one straight piece: hasBend and bendPoint count only for the
        // plain lines below.
        if (arrowHead_ == ahLine || arrowHead_ == ahSolid) {
            canvas.ArrowHalfBody(arrowHead_ == ahSolid, arrowEnd, arrowStart, arrowHeadSize_, arrowHeadSize_, z);
        } else if (is3D) {
            if (hasBend) {
                canvas.LineAtDepthOfPoints(arrowStart, bendPoint, z);
                canvas.LineAtDepthOfPoints(bendPoint, arrowEnd, z);
            } else {
                canvas.LineAtDepthOfPoints(arrowStart, arrowEnd, z);
            }
        } else if (hasBend) {
            canvas.Line(arrowStart.X, arrowStart.Y, bendPoint.X, bendPoint.Y);
            canvas.Line(bendPoint.X, bendPoint.Y, arrowEnd.X, arrowEnd.Y);
        } else {
            canvas.Line(arrowStart.X, arrowStart.Y, arrowEnd.X, arrowEnd.Y);
        }
    }
    if (arrowHead_ == ahNone && GetVisible()) {
        PrepareCanvasOwnColor(canvas);
        // In a 3D view the point is projected here and the shape then drawn flat at the projected
        // place, hence the false passed to DrawShape.
        const TPoint at = is3D ? canvas.ProjectPoint(arrowStart, z) : arrowStart;
        DrawShape(canvas, false, at.X, at.Y, GetHorizSize(), GetVertSize(), GetStyle(), Brush().GetColor());
    }
}

// ---- TMarksCallout ---------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TMarksCallout, TCallout)
    .Int("Length", &TMarksCallout::GetLength, &TMarksCallout::SetLength).Stored(&TMarksCallout::LengthStored)
    .Bool("Visible", &TMarksCallout::GetVisible, &TMarksCallout::SetVisible).Default(false)
QMX_END_CLASS()
// clang-format on

TMarksCallout::TMarksCallout(TChartSeries* series)
    : TCallout(dynamic_cast<ISeriesPointerOwner*>(series)), owner_(series) {
    TCustomPlotPanel* chart = GetParent();
    SetParent(nullptr);
    // The TCallout constructor has already run and switched Visible on; a marks callout starts
    // hidden, in agreement with the Default(false) registered above.
    SetVisible(false);
    SetParent(chart);
    Arrow().SetColor(0xFFFFFF);
}

void TMarksCallout::Assign(const TPersistent& source) {
    if (const auto* c = dynamic_cast<const TMarksCallout*>(&source)) length_ = c->length_;
    TCallout::Assign(source);
}

void TMarksCallout::SetLength(int v) {
    if (length_ == v) return;
    length_ = v;
    if (owner_) owner_->Repaint();
}

void TMarksCallout::ApplyOffset(TSeriesMarkPosition& p) const {
    const int distance = GetDistance();
    // Y grows downwards, so subtracting moves up. With Length 8 and Distance 2, the mark and the
    // arrow's end rise by 10 and the arrow's start by 2, which leaves 8 pixels for the arrow.
    p.TopLeft.Y -= length_ + distance;
    p.ArrowEnd.Y -= length_ + distance;
    p.ArrowStart.Y -= distance;
}

}  // namespace qmx
