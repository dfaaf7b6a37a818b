/*
 * Implements series whose points have a Z value beside X and Y: a common base, points joined by a
 * line, and bubbles with a radius for each point. In a drawing pass DrawVisiblePoints leads to
 * DrawPoint, which sets the point's depth range before using it and keeps the last drawn position
 * in fields for the next line piece. When only a plain line is to be drawn, the pass collects
 * screen points instead and strokes them at the end. Bubbles replace the depth, pointer size and
 * value extremes and leave the rest of the drawing to the point series.
 */
#include "charts/engine/series_types.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "charts/canvas/panel.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "platform/components/component_stream.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TCustom3DSeries, TChartSeries)
    .Int("TimesZOrder", &TCustom3DSeries::GetTimesZOrder, &TCustom3DSeries::SetTimesZOrder).Default(3)
    .Obj("ZValues", &TCustom3DSeries::ZValues, &TCustom3DSeries::SetZValues)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TPoint3DSeries, TCustom3DSeries)
    .Obj("BaseLine", &TPoint3DSeries::BaseLine, &TPoint3DSeries::SetBaseLine)
    .Float("DepthSize", &TPoint3DSeries::GetDepthSize, &TPoint3DSeries::SetDepthSize)
        .Stored(&TPoint3DSeries::DepthSizeStored)
    .Obj("LinePen", &TPoint3DSeries::LinePen, &TPoint3DSeries::SetLinePen)
    .Obj("Pointer", &TPoint3DSeries::Pointer, &TPoint3DSeries::SetPointer)
    .Event("OnClickPointer", &TPoint3DSeries::OnClickPointer)
    .Event("OnGetPointerStyle", &TPoint3DSeries::OnGetPointerStyle)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TBubble3DSeries, TPoint3DSeries)
    .Bool("ColorEachPoint", &TChartSeries::GetColorEachPoint, &TChartSeries::SetColorEachPoint).Default(true)
    .Obj("RadiusValues", &TBubble3DSeries::RadiusValues, &TBubble3DSeries::SetRadiusValues)
QMX_END_CLASS()
// clang-format on

namespace {

// Gives null when the series has no chart or its chart has no axes; the callers below test for
// that.
TCustomAxisPanel* AxisPanelOf(const TChartSeries& s) { return dynamic_cast<TCustomAxisPanel*>(s.ParentChart()); }

// clNone and everything above it, compared signed, is no colour to draw
// with; the system colours lie below zero and draw.
bool DrawsNothing(TColor color) { return static_cast<int32_t>(color) >= static_cast<int32_t>(clNone); }

}  // namespace

// ---- TCustom3DSeries -----------------------------------------------------------------------
TCustom3DSeries::TCustom3DSeries(TComponent* owner) : TChartSeries(owner) {
    zValues_ = &AddValueList("Z");
    HasZValues = true;
    // Every point is drawn, in the order it was added.
    SearchVisibleRange = false;
    XValues().SetOrder(loNone);
}

void TCustom3DSeries::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TCustom3DSeries*>(&source); s && s != this) {
        zValues_->Assign(*s->zValues_);
        timesZOrder_ = s->timesZOrder_;
    }
    TChartSeries::Assign(source);
}

void TCustom3DSeries::SetZValues(const TChartValueList* v) {
    if (v) zValues_->Assign(*v);
}

int TCustom3DSeries::AddPointXYZ(double x, double y, double z, const std::string& label, TColor color) {
    // AddPointXY takes no Z, so the value waits in the list's PendingValue. It has to be set
    // before the call that adds the point.
    zValues_->PendingValue = z;
    return AddPointXY(x, y, label, color);
}

TChartAxis* TCustom3DSeries::DepthAxisRef() const {
    TCustomAxisPanel* panel = AxisPanelOf(*this);
    return panel ? &panel->DepthAxis() : nullptr;
}

int TCustom3DSeries::CalcZPos(int index) const {
    const TChartAxis* axis = DepthAxisRef();
    // Without a depth axis every point lies at depth 0.
    return axis ? axis->PixelOf(zValues_->GetValueAt(index)) : 0;
}

bool TCustom3DSeries::DepthAxisReversed() const {
    const TChartAxis* axis = DepthAxisRef();
    const bool inverted = axis && axis->GetInverted();
    TCustomAxisPanel* panel = AxisPanelOf(*this);
    if (!panel) return inverted;
    const int rotation = panel->View3DOptions().GetRotation();
    // Between 90 and 270 degrees, both ends excluded, the chart is seen from behind and the axis
    // runs the other way. At 180 a normal axis counts as reversed and an inverted one as not
    // reversed.
    return rotation > 90 && rotation < 270 ? !inverted : inverted;
}

TChartValueList* TCustom3DSeries::ValueListOfAxis(const TChartAxis& axis) const {
    if (axis.IsDepth) return zValues_;
    return TChartSeries::ValueListOfAxis(axis);
}

bool TCustom3DSeries::UsesAxis(const TChartAxis& axis) const { return axis.IsDepth || TChartSeries::UsesAxis(axis); }

void TCustom3DSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    // An index of -1 belongs to no point, so the marks keep the Z position they have.
    if (index != -1) Marks().ZPosition = CalcZPos(index);
    TChartSeries::DrawPointMark(index, text, position);
}

void TCustom3DSeries::AssignZOrder() {
    TChartSeries::AssignZOrder();
    if (ISeriesParentChart* chart = ParentChart()) chart->SetLastDepthSlot(timesZOrder_);
}

void TCustom3DSeries::PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle) {
    TChartSeries::PrepareLegendCanvas(index, backColor, brushStyle);
    auto* chart = dynamic_cast<TCustomChart*>(ParentChart());
    // Done after the base class has prepared the canvas, so that this pen style is the one that
    // remains: continuous legend symbols are drawn without an outline.
    if (chart && chart->Legend().Symbol().GetContinuous()) chart->ChartCanvas().Pen().SetStyle(psClear);
}

bool TCustom3DSeries::CanCopyFrom(const TComponent& source) const {
    return &source != this && dynamic_cast<const TCustom3DSeries*>(&source) != nullptr;
}

// ---- TPoint3DSeries ------------------------------------------------------------------------
TPoint3DSeries::TPoint3DSeries(TComponent* owner) : TCustom3DSeries(owner) {
    pointer_ = std::make_unique<TSeriesPointer>(&pointerOwner_);
    baseLine_ = std::make_unique<TChartHiddenPen>([this](TObject&) { StyleChanged(); });
}

TPoint3DSeries::~TPoint3DSeries() {
    // Both refer back to the series, the pen through its callback and the pointer through
    // pointerOwner_, so they are released while the other members still exist.
    baseLine_.reset();
    pointer_.reset();
}

TCustomPlotPanel* TPoint3DSeries::TPointerOwner::PointerChart() const {
    return s_.ParentChart() ? s_.ParentChart()->ChartPanel() : nullptr;
}

void TPoint3DSeries::Added() {
    TCustom3DSeries::Added();
    pointer_->SetParent(pointerOwner_.PointerChart());
}

void TPoint3DSeries::Removed() {
    // The reverse order of Added: the pointer gives up the chart before the base class handles the
    // removal.
    pointer_->SetParent(nullptr);
    TCustom3DSeries::Removed();
}

void TPoint3DSeries::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TPoint3DSeries*>(&source); s && s != this) {
        pointer_->Assign(*s->pointer_);
        depthSize_ = s->depthSize_;
        baseLine_->Assign(*s->baseLine_);
    }
    TCustom3DSeries::Assign(source);
}

void TPoint3DSeries::SetPointer(const TSeriesPointer* v) {
    if (v) pointer_->Assign(*v);
}

void TPoint3DSeries::SetBaseLine(const TChartPen* v) {
    if (v) baseLine_->Assign(*v);
}

int TPoint3DSeries::PointDepthHalfSize(int) const {
    const TChartAxis* axis = DepthAxisRef();
    // DepthSize is the full depth of a point: one that spans 40 pixels gives 20 on each side of
    // the middle.
    return axis ? axis->SpanInPixels(depthSize_) / 2 : 0;
}

void TPoint3DSeries::CalcPointDepth(int index) {
    const int middle = CalcZPos(index);
    // At least one pixel each way, so a zero DepthSize or a missing axis still gives a range with
    // some thickness, such as 49, 50, 51 for a middle of 50.
    const int half = std::max(1, PointDepthHalfSize(index));
    SetDepthRange(middle - half, middle, middle + half);
}

// The whole DepthSize is added at the upper end: a largest Z of 50 with a DepthSize of 10 reports
// 60.
double TPoint3DSeries::LargestZValue() const { return TCustom3DSeries::LargestZValue() + depthSize_; }

void TPoint3DSeries::GetHorizMargins(int& left, int& right) {
    TCustom3DSeries::GetHorizMargins(left, right);
    pointer_->InflateHorizMargins(left, right);
}

void TPoint3DSeries::GetVertMargins(int& top, int& bottom) {
    TCustom3DSeries::GetVertMargins(top, bottom);
    pointer_->InflateVertMargins(top, bottom);
}

TSeriesPointerStyle TPoint3DSeries::PointerStyleFor(int index) {
    return OnGetPointerStyle ? OnGetPointerStyle(*this, index) : pointer_->GetStyle();
}

void TPoint3DSeries::DrawPoint(int index) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    const TColor color = PointColor(index);
    // A null point leaves the line to start again at the last point drawn.
    if (DrawsNothing(color)) return;
    CalcPointDepth(index);
    const int x = ScreenXOfPoint(index), y = ScreenYOfPoint(index);
    TCanvas3D& canvas = chart->ChartCanvas();
    if (batchLine_) {
        // The point is projected at once because the depth range holds only for this index and is
        // overwritten by the next. The pointer, base line and prev fields are not needed in this
        // mode.
        lineRun_.push_back(canvas.ProjectToScreen(x, y, DepthMiddle()));
        return;
    }
    if (pointer_->GetVisible()) {
        pointer_->PrepareCanvas(canvas, color);
        const TSeriesPointerStyle style = PointerStyleFor(index);
        // With psVisual no shape is drawn here, but the base line and the line to the previous
        // point still are.
        if (style != psVisual)
            pointer_->DrawShape(canvas, chart->GetView3D(), x, y, pointer_->GetHorizSize(), pointer_->GetVertSize(),
                                style, color);
    }
    if (baseLine_->GetVisible() && VertAxisRef()) {
        const int floor = VertAxisRef()->PixelEnd;
        // The base line starts below the pointer and runs down to the axis end. With y 100, a
        // vertical size of 4 and the floor at 300 it covers 104 to 300; a point whose pointer
        // already reaches the floor gets none.
        const int from = y + pointer_->GetVertSize();
        if (from < floor) {
            const int z = CalcZPos(index);
            canvas.SelectPen(*baseLine_);
            canvas.MoveToXYZ(x, from, z);
            canvas.LineToXYZ(x, floor, z);
        }
    }
    // The first point drawn starts the line; that is the first index unless
    // it was a null point, whose "previous point" would be left over from
    // the pass before.
    if (havePrev_ && LinePen().GetVisible()) {
        canvas.SelectPen(LinePen());
        canvas.SetBackMode(kBackModeTransparent);
        // The pen is moved explicitly, as the base line drawn just before leaves it at the floor.
        canvas.MoveToXYZ(prevX_, prevY_, prevZ_);
        canvas.LineToXYZ(x, y, DepthMiddle());
    }
    // Remembered only for points that were drawn: a null point returns earlier, so the next piece
    // joins the points on either side of it.
    prevX_ = x;
    prevY_ = y;
    prevZ_ = DepthMiddle();
    havePrev_ = true;
}

// With nothing drawn between the line's pieces (no pointers, no base lines)
// and a solid pen in copy mode, the pieces joined end to end are one
// polyline: a wide pen's round caps meeting at each point cover what its
// round joins do, and a thin pen leaves out each piece's last pixel, which
// the next piece draws. Stroking runs of points instead of single pieces
// saves a pen selection, a projection and a stroke per point. Dashes would
// run on across the points instead of starting again at each, square and
// flat ends would become bevelled and mitred joins, and a mixing pen mode
// would mix the overlaps once instead of twice: those pens draw piece by
// piece, as does a canvas that groups what it draws by point.
void TPoint3DSeries::DrawVisiblePoints() {
    havePrev_ = false;
    ISeriesParentChart* chart = ParentChart();
    const TChartPen& pen = LinePen();
    batchLine_ = chart && !chart->ChartCanvas().SupportsEntities && !pointer_->GetVisible() &&
        !baseLine_->GetVisible() && pen.GetVisible() && pen.GetStyle() == psSolid && pen.GetMode() == pmCopy &&
        !pen.GetSmallDots() && (pen.GetWidth() < 2 || pen.GetEndStyle() == esRound);
    if (!batchLine_) {
        TCustom3DSeries::DrawVisiblePoints();
        return;
    }
    lineRun_.clear();
    // The destructor ends the batch on every way out, an exception included; otherwise a later
    // DrawPoint would go on collecting instead of drawing. It runs after FlushLineRun, which still
    // needs the collected points.
    struct TEnd {
        TPoint3DSeries& S;
        ~TEnd() {
            S.batchLine_ = false;
            S.lineRun_.clear();
        }
    } end{*this};
    TCustom3DSeries::DrawVisiblePoints();
    FlushLineRun();
}

void TPoint3DSeries::FlushLineRun() {
    ISeriesParentChart* chart = ParentChart();
    if (!chart || lineRun_.size() < 2) return;
    TCanvas3D& canvas = chart->ChartCanvas();
    canvas.SelectPen(LinePen());
    canvas.SetBackMode(kBackModeTransparent);
    // In pieces of a few dozen points, each starting where the last ended:
    // where a painter strokes the line (a printer page), the outline of a
    // long wide line at once is far slower to fill than those of its pieces.
    constexpr size_t kPiece = 32;
    // Neighbouring pieces share one point, so each step is 31. For 70 points the pieces are 0 to
    // 31, 31 to 62 and 62 to 69. The condition at + 1 < size avoids a last piece of a single
    // point: 63 points end after the second piece.
    const std::span<const TPoint> all(lineRun_);
    for (size_t at = 0; at + 1 < all.size(); at += kPiece - 1)
        canvas.Polyline(all.subspan(at, std::min(kPiece, all.size() - at)));
    // The pen is left at the end of the line, as the last piece leaves it.
    canvas.MoveTo(lineRun_.back().X, lineRun_.back().Y);
}

void TPoint3DSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    CalcPointDepth(index);
    Marks().ZPosition = pointer_->GetVisible() ? DepthMiddle() : DepthStart();
    // Moves the position in place, so it has to come before the base class draws the mark there.
    Marks().GetCallout()->ApplyOffset(position);
    TCustom3DSeries::DrawPointMark(index, text, position);
}

// Looks for a hit by the base class first and tries the pointers only if there is none. This is
// more than a query: a hit on a pointer also fires OnClickPointer, with the original screen
// coordinates. Where pointers overlap, the lowest index wins.
int TPoint3DSeries::PointIndexAt(int x, int y) {
    const int inherited = TCustom3DSeries::PointIndexAt(x, y);
    if (inherited != -1 || !pointer_->GetVisible()) return inherited;
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return -1;
    TCanvas3D& canvas = chart->ChartCanvas();
    for (int i = 0; i < PointCount(); ++i) {
        // Fresh copies for each point, because UnprojectXY changes them in place and each point
        // has its own depth. The comparison is strict: with a horizontal size of 4, a click 3
        // pixels off hits and one 4 pixels off misses.
        int cx = x, cy = y;
        canvas.UnprojectXY(cx, cy, CalcZPos(i));
        if (std::abs(cx - ScreenXOfPoint(i)) < pointer_->GetHorizSize() &&
            std::abs(cy - ScreenYOfPoint(i)) < pointer_->GetVertSize()) {
            if (OnClickPointer) OnClickPointer(*this, i, x, y);
            return i;
        }
    }
    return -1;
}

bool TPoint3DSeries::HasClickEvents() const {
    // The pointer event counts only while the pointer is visible, in step with PointIndexAt, which
    // does not fire it for a hidden one.
    return TCustom3DSeries::HasClickEvents() || (pointer_->GetVisible() && static_cast<bool>(OnClickPointer));
}

void TPoint3DSeries::DrawLegendSymbol(int index, const TRect& r) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart || !pointer_->GetVisible()) {
        TCustom3DSeries::DrawLegendSymbol(index, r);
        return;
    }
    // An index of -1 stands for the series as a whole: it takes the series colour and the
    // pointer's own style, and the style event, which expects a point, is not called.
    TColor color = index == -1 ? GetSeriesColor() : LegendItemColor(index);
    TSeriesPointerStyle style = pointer_->GetStyle();
    if (OnGetPointerStyle && index != -1) {
        style = PointerStyleFor(index);
        color = pointer_->Brush().GetColor();
    }
    if (style == psVisual) return;
    TCanvas3D& canvas = chart->ChartCanvas();
    pointer_->PrepareCanvas(canvas, color);
    pointer_->DrawLegendShape(canvas, r, LinePen().GetVisible(), style, color);
}

void TPoint3DSeries::AddRandomSamples(TChartRandom& random, int count, bool) {
    for (int i = 0; i < count; ++i) {
        // Drawn in separate statements to fix the order x, y, z. As arguments of the call they
        // would be evaluated in an unspecified order, and the same random sequence could give
        // different points.
        const double x = random.Next(100);
        const double y = random.Next(100);
        const double z = random.Next(100);
        AppendXYZ(x, y, z);
    }
}

void TPoint3DSeries::AddGallerySubTypes(const TGallerySubTypeCallback& add) {
    TCustom3DSeries::AddGallerySubTypes(add);
    // The order of the names has to match the numbers in ApplyGallerySubType, where "No Point" is
    // 1 and "No Border" 7, then "Point 2D" is 8 and "Triangle" to "Hexagon" are 9 to 15. A name
    // added in between shifts all that follow.
    for (const char* name : {"No Point", "Lines", "No Line", "Colors", "Marks", "Hollow", "No Border"}) add(name);
    if (OffersPointerStyles())
        for (const char* name : {"Point 2D", "Triangle", "Star", "Circle", "Down Tri.", "Cross", "Diamond", "Hexagon"})
            add(name);
}

void TPoint3DSeries::ApplyGallerySubType(int index) {
    TSeriesPointer& p = *pointer_;
    switch (index) {
        case 1: p.SetVisible(false); return;
        case 2: baseLine_->SetVisible(true); return;
        case 3: LinePen().SetVisible(false); return;
        case 4: SetColorEachPoint(true); return;
        case 5: Marks().SetVisible(true); return;
        case 6: p.Brush().SetStyle(bsClear); return;
        case 7: p.Pen().SetVisible(false); return;
        default: break;
    }
    // The styles stand in the order of their gallery names, so index 11, "Circle", picks entry 2,
    // psCircle. A series type that offers no pointer styles leaves 8 and above to the base class.
    if (OffersPointerStyles()) {
        static constexpr TSeriesPointerStyle kStyles[] = {psTriangle, psStar,    psCircle, psDownTriangle,
                                                          psCross,    psDiamond, psHexagon};
        if (index == 8) {
            p.SetDraw3D(false);
            return;
        }
        if (index >= 9 && index <= 15) {
            p.SetStyle(kStyles[index - 9]);
            return;
        }
    }
    TCustom3DSeries::ApplyGallerySubType(index);
}

void TPoint3DSeries::SetupAsGalleryThumbnail(bool coloredPalette, int index) {
    TCustom3DSeries::SetupAsGalleryThumbnail(coloredPalette, index);
    LinePen().SetColor(clNavy);
    if (TCustomPlotPanel* panel = ParentChart() ? ParentChart()->ChartPanel() : nullptr)
        panel->View3DOptions().SetZoom(60);
}

// ---- TBubble3DSeries -----------------------------------------------------------------------
TBubble3DSeries::TBubble3DSeries(TComponent* owner) : TPoint3DSeries(owner) {
    radiusValues_ = &AddValueList("Radius");
    // The size comes from each point's radius in DrawPoint, so it is not a setting to edit.
    Pointer().SizeEditable = false;
    Pointer().SetStyle(psCircle);
    // Has to agree with the Default(true) registered for this class: a value equal to the default
    // is not written, so a loaded series relies on the constructor for it.
    SetColorEachPoint(true);
    LinePen().SetVisible(false);
}

void TBubble3DSeries::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TBubble3DSeries*>(&source); s && s != this)
        radiusValues_->Assign(*s->radiusValues_);
    TPoint3DSeries::Assign(source);
}

void TBubble3DSeries::SetRadiusValues(const TChartValueList* v) {
    if (v) radiusValues_->Assign(*v);
}

int TBubble3DSeries::AddBubble(double x, double y, double z, double radius, const std::string& label, TColor color) {
    // The radius waits in its list while AddPointXYZ does the same for Z; both are in place before
    // the point is added.
    radiusValues_->PendingValue = radius;
    return AddPointXYZ(x, y, z, label, color);
}

int TBubble3DSeries::PointDepthHalfSize(int index) const {
    const TChartAxis* axis = DepthAxisRef();
    // Not halved, unlike DepthSize in the base class, because a radius is already half the
    // bubble's depth.
    return axis ? axis->SpanInPixels(radiusValues_->GetValueAt(index)) : 0;
}

void TBubble3DSeries::CalcPointDepth(int index) {
    ISeriesParentChart* chart = ParentChart();
    // Only a 3D pointer on a true 3D canvas gets the range centred on its Z position.
    if (Pointer().GetDraw3D() && chart && chart->ChartCanvas().IsTrue3DCanvas()) {
        TPoint3DSeries::CalcPointDepth(index);
        return;
    }
    // The bubble lies behind its Z position.
    const int half = std::max(1, PointDepthHalfSize(index));
    const int start = CalcZPos(index);
    // For a Z position at 50 and a half size of 10 the range is 50, 60, 70, where the centred one
    // would be 40, 50, 60.
    SetDepthRange(start, start + half, start + 2 * half);
}

void TBubble3DSeries::DrawPoint(int index) {
    // The radius is measured on the vertical scale and used for both directions, so the bubble is
    // as wide as it is high. The sizes have to be stored before the inherited drawing, which reads
    // them for the shape and for the start of the base line.
    const int size = YSizeInPixels(radiusValues_->GetValueAt(index));
    Pointer().StoreHorizSize(size);
    Pointer().StoreVertSize(size);
    TPoint3DSeries::DrawPoint(index);
}

namespace {

// The extreme of value ± radius over the points, and base.
double RadiusExtreme(const TChartValueList& values, const TChartValueList& radii, bool largest, double base) {
    // Starting from base means that a series without points reports the inherited value. With
    // values 10 and 12 and radii 3 and 0.5, the largest is 13 and the smallest 7, both from the
    // first point.
    double r = base;
    for (int i = 0; i < values.Count(); ++i) {
        const double v = values.GetValueAt(i), d = radii.GetValueAt(i);
        r = largest ? std::max(r, v + d) : std::min(r, v - d);
    }
    return r;
}

}  // namespace

double TBubble3DSeries::LargestYValue() const {
    return RadiusExtreme(YValues(), *radiusValues_, true, TPoint3DSeries::LargestYValue());
}
double TBubble3DSeries::SmallestYValue() const {
    return RadiusExtreme(YValues(), *radiusValues_, false, TPoint3DSeries::SmallestYValue());
}
double TBubble3DSeries::LargestZValue() const {
    // The inherited value already includes DepthSize, and the larger of the two counts, not their
    // sum: a largest Z of 50 with a DepthSize of 10 and a radius of 4 gives 60, not 64.
    return RadiusExtreme(ZValues(), *radiusValues_, true, TPoint3DSeries::LargestZValue());
}
double TBubble3DSeries::SmallestZValue() const {
    return RadiusExtreme(ZValues(), *radiusValues_, false, TPoint3DSeries::SmallestZValue());
}

void TBubble3DSeries::AddRandomSamples(TChartRandom& random, int count, bool) {
    const TSampleBounds b = RandomSampleBounds(count);
    double x = b.MinX;
    for (int i = 0; i < count; ++i) {
        const double y = random.Next(static_cast<int>(std::nearbyint(b.DifY)));
        const double z = random.Next(200);
        // The second term keeps the radius above zero for a positive DifY. With a DifY of 150, a
        // draw of 0 gives 15 + 10 = 25 and a draw of 14 gives 6 + 10 = 16.
        const double radius = std::nearbyint(b.DifY / (random.Next(15) + 10)) + b.DifY / 15;
        AddBubble(x, y, z, radius);
        x += b.StepX;
    }
}

void TBubble3DSeries::SetupAsGalleryThumbnail(bool coloredPalette, int index) {
    TPoint3DSeries::SetupAsGalleryThumbnail(coloredPalette, index);
    // The brush may give no gradient, in which case the thumbnail keeps its plain fill.
    if (ICanvasGradient* g = Pointer().Brush().GetGradient()) g->SetVisible(true);
}

}  // namespace qmx
