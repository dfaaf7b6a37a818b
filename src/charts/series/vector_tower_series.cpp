/*
 * Draws vectors and grid towers and puts both, with the contour and iso-surface series, into the
 * list of series types. A vector keeps its end point in three extra value lists, which also widen
 * the axis extents, and is drawn as one line plus optional heads. For towers, painting and hit
 * testing share one path: a node order from the tower geometry, then GridIndexAt, then TowerBox
 * for the pixels. DrawTower turns that box into the chosen shape. Registration places each type by
 * a fixed family order, whatever is already in the list.
 */
#include "charts/series/vector_tower_series_p.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <utility>

#include "charts/canvas/canvas.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/series/contour_series_p.h"
#include "charts/series/iso_surface_series_p.h"
#include "charts/series/tower_geometry_p.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TVector3DSeries, TCustom3DPaletteSeries)
    .Int("ArrowHeight", &TVector3DSeries::GetArrowHeight, &TVector3DSeries::SetArrowHeight).Default(4)
    .Int("ArrowWidth", &TVector3DSeries::GetArrowWidth, &TVector3DSeries::SetArrowWidth).Default(4)
    .Obj("EndArrow", &TVector3DSeries::EndArrow, &TVector3DSeries::SetEndArrow)
    .Obj("EndXValues", &TVector3DSeries::EndXValues, &TVector3DSeries::SetEndXValues)
    .Obj("EndYValues", &TVector3DSeries::EndYValues, &TVector3DSeries::SetEndYValues)
    .Obj("EndZValues", &TVector3DSeries::EndZValues, &TVector3DSeries::SetEndZValues)
    .Obj("StartArrow", &TVector3DSeries::StartArrow, &TVector3DSeries::SetStartArrow)
QMX_END_CLASS()

QMX_BEGIN_CLASS(TTowerSeries, TCustom3DGridSeries)
    .Bool("Dark3D", &TTowerSeries::GetDark3D, &TTowerSeries::SetDark3D).Default(true)
    .Float("Origin", &TTowerSeries::GetOrigin, &TTowerSeries::SetOrigin)
    .Int("PercentDepth", &TTowerSeries::GetPercentDepth, &TTowerSeries::SetPercentDepth).Default(100)
    .Int("PercentWidth", &TTowerSeries::GetPercentWidth, &TTowerSeries::SetPercentWidth).Default(100)
    .Enum("TowerStyle", &TTowerSeries::GetTowerStyle, &TTowerSeries::SetTowerStyle).Default(tsCube)
    .Int("Transparency", &TTowerSeries::GetTransparency, &TTowerSeries::SetTransparency).Default(0)
    .Bool("UseOrigin", &TTowerSeries::GetUseOrigin, &TTowerSeries::SetUseOrigin).Default(false)
QMX_END_CLASS()
// clang-format on

// ---- vector series -------------------------------------------------------------------------

TVector3DSeries::TVector3DSeries(TComponent* owner) : TCustom3DPaletteSeries(owner) {
    // AddValueList hands back references, and the pointers kept here are not freed by this class.
    endX_ = &AddValueList("EndX");
    endY_ = &AddValueList("EndY");
    endZ_ = &AddValueList("EndZ");
    XValues().SetDateTimeDefault(false);
    XValues().SetDateTime(false);
    // A vector that starts out of view can still reach into it, so the points are not narrowed to
    // the visible range.
    SearchVisibleRange = false;
    startArrow_ = std::make_unique<TChartHiddenPen>([this](TObject&) { Repaint(); });
    // clDefault stands for the colour of the point and is resolved in DrawHead at each draw, so
    // the heads follow later colour changes.
    startArrow_->SetColor(clDefault);
    endArrow_ = std::make_unique<TChartPen>([this](TObject&) { Repaint(); });
    endArrow_->SetColor(clDefault);
}

void TVector3DSeries::Assign(const TPersistent& source) {
    // A source of another type skips this block and goes straight to the base class. The pens are
    // copied by content, so each series keeps its own pen objects.
    if (const auto* s = dynamic_cast<const TVector3DSeries*>(&source)) {
        arrowHeight_ = s->arrowHeight_;
        arrowWidth_ = s->arrowWidth_;
        endArrow_->Assign(*s->endArrow_);
        startArrow_->Assign(*s->startArrow_);
    }
    TCustom3DPaletteSeries::Assign(source);
}

bool TVector3DSeries::CanCopyFrom(const TComponent& source) const {
    return &source != this && dynamic_cast<const TVector3DSeries*>(&source) != nullptr;
}

void TVector3DSeries::SetEndXValues(const TChartValueList* v) {
    // Null leaves the list as it is; the other setters here that take a pointer do the same.
    if (v) endX_->Assign(*v);
}
void TVector3DSeries::SetEndYValues(const TChartValueList* v) {
    if (v) endY_->Assign(*v);
}
void TVector3DSeries::SetEndZValues(const TChartValueList* v) {
    if (v) endZ_->Assign(*v);
}
void TVector3DSeries::SetStartArrow(const TChartPen* v) {
    if (v) startArrow_->Assign(*v);
}
void TVector3DSeries::SetEndArrow(const TChartPen* v) {
    if (v) endArrow_->Assign(*v);
}

int TVector3DSeries::AddVector(double x0, double y0, double z0, double x1, double y1, double z1,
                               const std::string& label, TColor color) {
    // The end values must be pending before AddPointXYZ runs, because that call takes only the
    // start point and adds the whole record.
    endX_->PendingValue = x1;
    endY_->PendingValue = y1;
    endZ_->PendingValue = z1;
    return AddPointXYZ(x0, y0, z0, label, color);
}

double TVector3DSeries::LargestXValue() const {
    const double base = TCustom3DPaletteSeries::LargestXValue();
    // The end list counts only when there are points, so an empty series keeps the base class's
    // answer. With a largest start X of 5 and a largest end X of 9 the result is 9.
    return PointCount() > 0 ? std::max(base, endX_->LargestValue()) : base;
}
double TVector3DSeries::SmallestXValue() const {
    const double base = TCustom3DPaletteSeries::SmallestXValue();
    return PointCount() > 0 ? std::min(base, endX_->SmallestValue()) : base;
}
double TVector3DSeries::LargestYValue() const {
    const double base = TCustom3DPaletteSeries::LargestYValue();
    return PointCount() > 0 ? std::max(base, endY_->LargestValue()) : base;
}
double TVector3DSeries::SmallestYValue() const {
    const double base = TCustom3DPaletteSeries::SmallestYValue();
    return PointCount() > 0 ? std::min(base, endY_->SmallestValue()) : base;
}
double TVector3DSeries::LargestZValue() const {
    // Unlike X and Y, the Z extent starts from the value list itself and not from a base class
    // method.
    const double base = ZValues().LargestValue();
    return PointCount() > 0 ? std::max(base, endZ_->LargestValue()) : base;
}
double TVector3DSeries::SmallestZValue() const {
    const double base = ZValues().SmallestValue();
    return PointCount() > 0 ? std::min(base, endZ_->SmallestValue()) : base;
}

void TVector3DSeries::DrawHead(const TChartPen& pen, TColor pointColor, int x, int y, int z, const TPoint& from,
                               const TPoint& to) {
    TCanvas3D& c = ParentChart()->ChartCanvas();
    c.SelectPenWithColor(pen, pen.GetColor() == clDefault ? pointColor : pen.GetColor());
    // The direction comes from the projected line, so the head follows the slope seen on the
    // screen. The wing offsets are then added to the tip's own x and y and drawn at its depth z,
    // which keeps the head in one plane. ArrowWidth is the length along the line, ArrowHeight the
    // half width across it.
    const auto wings = ArrowHeadWings(x, y, from, to, arrowWidth_, arrowHeight_);
    c.MoveToXYZ(wings[0].X, wings[0].Y, z);
    c.LineToXYZ(x, y, z);
    c.LineToXYZ(wings[1].X, wings[1].Y, z);
}

void TVector3DSeries::DrawPoint(int index) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& c = chart->ChartCanvas();
    // With a transparent background the gaps of a dashed pen show what lies behind the line.
    c.SetBackMode(TRANSPARENT);
    const TColor color = PointColor(index);
    c.SelectPenWithColor(Pen(), color);
    const int x0 = ScreenXOfPoint(index);
    const int y0 = ScreenYOfPoint(index);
    const int z0 = CalcZPos(index);
    const int x1 = ScreenXOfValue(endX_->GetValueAt(index));
    const int y1 = ScreenYOfValue(endY_->GetValueAt(index));
    const TChartAxis* depth = DepthAxisRef();
    // Without a depth axis the end of the vector lies at depth 0.
    const int z1 = depth ? depth->PixelOf(endZ_->GetValueAt(index)) : 0;
    c.MoveToXYZ(x0, y0, z0);
    c.LineToXYZ(x1, y1, z1);
    // The projections below serve only the heads, so they are skipped when neither is visible.
    if (!startArrow_->GetVisible() && !endArrow_->GetVisible()) return;
    const TPoint from = c.ProjectToScreen(x0, y0, z0);
    const TPoint to = c.ProjectToScreen(x1, y1, z1);
    if (startArrow_->GetVisible()) DrawHead(*startArrow_, color, x0, y0, z0, from, to);
    if (endArrow_->GetVisible()) DrawHead(*endArrow_, color, x1, y1, z1, from, to);
}

void TVector3DSeries::AddRandomSamples(TChartRandom&, int count, bool) {
    for (int i = 0; i < count; ++i) {
        // The angle runs through four full turns over the samples, and the random source is not
        // used, so the same count gives the same picture. For count 250 and i 125 the angle is 4
        // pi, which gives the start (125, 125, 1) and the end (125, 125, 126). A count of 0 never
        // reaches the division.
        const double b = i * 8 * std::numbers::pi / count;
        AddVector(i + std::sin(b), i, std::cos(b), i + 2 * std::sin(b), i + 0.6 * count * std::sin(b) * std::cos(b),
                  (i + 1) * std::cos(b));
    }
}

// ---- tower series --------------------------------------------------------------------------

TTowerSeries::TTowerSeries(TComponent* owner) : TCustom3DGridSeries(owner) {}

void TTowerSeries::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TTowerSeries*>(&source)) {
        dark3D_ = s->dark3D_;
        origin_ = s->origin_;
        percentDepth_ = s->percentDepth_;
        percentWidth_ = s->percentWidth_;
        towerStyle_ = s->towerStyle_;
        transparency_ = s->transparency_;
        useOrigin_ = s->useOrigin_;
    }
    TCustom3DGridSeries::Assign(source);
}

void TTowerSeries::SetTowerStyle(TTowerStyle v) {
    // Setting the current style again costs no repaint.
    if (v == towerStyle_) return;
    towerStyle_ = v;
    Repaint();
}

void TTowerSeries::SetTransparency(TPlotTransparency v) {
    if (v == transparency_) return;
    transparency_ = v;
    Repaint();
}

// A tower at 100 percent reaches 0.5 to either side of its node, so the extents grow by that much:
// nodes 1 to 5 need 0.5 to 5.5. The margin is fixed and does not follow PercentWidth or
// PercentDepth.
double TTowerSeries::LargestXValue() const { return XValues().LargestValue() + 0.5; }
double TTowerSeries::SmallestXValue() const { return XValues().SmallestValue() - 0.5; }
double TTowerSeries::LargestZValue() const { return ZValues().LargestValue() + 0.5; }
double TTowerSeries::SmallestZValue() const { return ZValues().SmallestValue() - 0.5; }

TTowerBox TTowerSeries::TowerBox(int index) const {
    // Percent to half size in axis units: 80 gives 0.4, so a tower at X 3 spans 2.6 to 3.4.
    const double hw = percentWidth_ * 0.005;
    const double hd = percentDepth_ * 0.005;
    const double x = XValueAt(index);
    const double z = ZValues().GetValueAt(index);
    TTowerBox b;
    b.Left = ScreenXOfValue(x - hw);
    b.Right = ScreenXOfValue(x + hw);
    b.Top = ScreenYOfPoint(index);
    b.Bottom = ScreenYOfValue(useOrigin_ ? origin_ : YValues().SmallestValue());
    // OriginPos must be taken before the swap, since it is what later tells a rising tower from a
    // hanging one. With the origin at pixel 200 and the value at pixel 260, the box becomes Top
    // 200 and Bottom 260, and OriginPos stays 200.
    b.OriginPos = b.Bottom;
    if (b.Bottom < b.Top) std::swap(b.Top, b.Bottom);
    const TChartAxis* depth = DepthAxisRef();
    // Without a depth axis the box is flat, with front and back both at 0.
    b.Front = depth ? depth->PixelOf(z - hd) : 0;
    b.Back = depth ? depth->PixelOf(z + hd) : 0;
    return b;
}

void TTowerSeries::DrawTower(TCanvas3D& c, const TTowerBox& b) {
    const int f = b.Front;
    const int k = b.Back;
    // The end of the tower that shows the value: Top for a rising tower, Bottom for a hanging one.
    // The arrow, cone and pyramid have a direction and so take OriginPos and this value, while the
    // cube and cylinders work from the ordered Top and Bottom.
    const int value = b.OriginPos == b.Bottom ? b.Top : b.Bottom;
    switch (towerStyle_) {
        case tsCube: c.DrawCube(b.Left, b.Right, b.Top, b.Bottom, f, k, dark3D_); break;
        // A rectangle has no depth of its own and stands halfway between front and back.
        case tsRectangle: c.RectangleAtDepth(TRect{b.Left, b.Top, b.Right, b.Bottom}, (f + k) / 2); break;
        case tsCover: c.HorizontalPlane(b.Left, b.Top, b.Right, k, f); break;
        case tsCylinder: c.DrawCylinder(true, b.Left, b.Top, b.Right, b.Bottom, f, k, dark3D_); break;
        case tsArrow: {
            const int mid = (b.Left + b.Right) / 2;
            const int w = b.Right - b.Left;
            c.DrawArrow(true, {mid, b.OriginPos}, {mid, value}, w / 2, w, (f + k) / 2, 50);
            break;
        }
        case tsCone: c.DrawCone(true, b.Left, value, b.Right, b.OriginPos, f, k, dark3D_, 0); break;
        case tsPyramid: c.DrawPyramid(true, b.Left, value, b.Right, b.OriginPos, f, k, dark3D_); break;
        case tsSlantCube: {
            // Puts the canvas's side count back when the case is left, even by an exception.
            // Otherwise later cylinders on the same canvas would be drawn with four sides too.
            struct TSides {
                TCanvas3D& c;
                int was;
                ~TSides() { c.CylinderSideCount = was; }
            } sides{c, c.CylinderSideCount};
            // A cylinder with four sides gives the slanted cube.
            c.CylinderSideCount = 4;
            c.DrawCylinder(true, b.Left, b.Top, b.Right, b.Bottom, f, k, dark3D_);
            break;
        }
    }
}

void TTowerSeries::DrawVisiblePoints() {
    ISeriesParentChart* chart = ParentChart();
    if (!chart || PointCount() == 0) return;
    TCanvas3D& c = chart->ChartCanvas();
    c.SelectPen(Pen());
    c.Brush().Assign(Brush());
    c.Brush().SetColor(GetSeriesColor());
    // Blending is done over a screen rectangle, and only on a canvas that is not truly 3D.
    const bool blend = transparency_ > 0 && !c.IsTrue3DCanvas();
    for (const TGridNode& n :
         TowerDrawOrder(GetNumXValues(), GetNumZValues(), DepthAxisReversed(), ValuesDrawnForward())) {
        const int index = GridIndexAt(n.X, n.Z);
        // A negative index means that the grid has no point at this node.
        if (index < 0) continue;
        const TColor color = PointColor(index);
        // A point coloured clNone is not drawn, and PointIndexAt skips it as well, so it cannot be
        // hit.
        if (color == clNone) continue;
        if (Brush().GetStyle() != bsClear) c.Brush().SetColor(color);
        const TTowerBox b = TowerBox(index);
        if (!blend) {
            DrawTower(c, b);
            continue;
        }
        TRect r;
        if (towerStyle_ == tsRectangle) {
            const TPoint top[4] = {c.ProjectToScreen(b.Left, b.Top, b.Front),
                                   c.ProjectToScreen(b.Right, b.Top, b.Front),
                                   c.ProjectToScreen(b.Right, b.Top, b.Back), c.ProjectToScreen(b.Left, b.Top, b.Back)};
            r = CalcPolygonBounds(top);
        } else {
            // Front and back faces project to different places, so the rectangle must enclose
            // both. A front of (10, 20, 30, 80) and a back of (16, 12, 36, 72) give (10, 12, 36,
            // 80).
            const TRect front = c.ProjectRectBounds(TRect{b.Left, b.Top, b.Right, b.Bottom}, b.Front);
            const TRect back = c.ProjectRectBounds(TRect{b.Left, b.Top, b.Right, b.Bottom}, b.Back);
            r = TRect{std::min(front.Left, back.Left), std::min(front.Top, back.Top), std::max(front.Right, back.Right),
                      std::max(front.Bottom, back.Bottom)};
        }
        // The guard lives until the end of this loop pass, so each tower is blended on its own,
        // over the ones already painted.
        TBlendGuard guard(c, r, transparency_);
        DrawTower(c, b);
    }
}

int TTowerSeries::PointIndexAt(int x, int y) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart || PointCount() == 0) return -1;
    TCanvas3D& c = chart->ChartCanvas();
    const TPoint p{x, y};
    for (const TGridNode& n :
         TowerHitOrder(GetNumXValues(), GetNumZValues(), DepthAxisReversed(), ValuesDrawnForward())) {
        const int index = GridIndexAt(n.X, n.Z);
        if (index < 0 || PointColor(index) == clNone) continue;
        const TTowerBox b = TowerBox(index);
        const TPoint top[4] = {c.ProjectToScreen(b.Left, b.Top, b.Front), c.ProjectToScreen(b.Right, b.Top, b.Front),
                               c.ProjectToScreen(b.Right, b.Top, b.Back), c.ProjectToScreen(b.Left, b.Top, b.Back)};
        if (IsPointInPolygon(p, top)) return index;
        // A cover is drawn as a single plane and has no front face to hit.
        if (towerStyle_ == tsCover) continue;
        const TPoint front[4] = {c.ProjectToScreen(b.Left, b.Top, b.Front), c.ProjectToScreen(b.Right, b.Top, b.Front),
                                 c.ProjectToScreen(b.Right, b.Bottom, b.Front),
                                 c.ProjectToScreen(b.Left, b.Bottom, b.Front)};
        if (IsPointInPolygon(p, front)) return index;
    }
    return -1;
}

void TTowerSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    // The position is changed in place, so this must come before the base class draws the mark
    // there.
    Marks().ApplyCalloutOffset(position);
    TCustom3DGridSeries::DrawPointMark(index, text, position);
}

void TTowerSeries::AddGallerySubTypes(const TGallerySubTypeCallback& add) {
    TCustom3DGridSeries::AddGallerySubTypes(add);
    // The order of these names is tied to the numbers in ApplyGallerySubType. There "No Border" is
    // 2, which counts on the base class having added exactly two names before these.
    for (const char* name :
         {"No Border", "Single Color", "Marks", "Hollow", "Rectangle", "Cover", "Circle", "Arrow", "Cone", "Pyramid"})
        add(name);
}

void TTowerSeries::ApplyGallerySubType(int index) {
    // Entry 0 belongs to sub-type 6, "Rectangle". Sub-type 8, "Circle", picks entry 2, the
    // cylinder. A new style has to be added here, in the name list and in the range check below.
    static constexpr TTowerStyle kStyles[] = {tsRectangle, tsCover, tsCylinder, tsArrow, tsCone, tsPyramid};
    switch (index) {
        case 2: Pen().SetVisible(false); break;
        case 3: SetUsePalette(false); break;
        case 4: Marks().SetVisible(true); break;
        case 5: Brush().SetStyle(bsClear); break;
        default:
            if (index >= 6 && index <= 11) SetTowerStyle(kStyles[index - 6]);
            else TCustom3DGridSeries::ApplyGallerySubType(index);
    }
}

void TTowerSeries::SetupAsGalleryThumbnail(bool coloredPalette, int index) {
    TCustom3DGridSeries::SetupAsGalleryThumbnail(coloredPalette, index);
    SetSampleFilling(true);
    // The thumbnail grid has 25 nodes, five along each axis.
    FillGrid(5, 5);
}

// ---- registration --------------------------------------------------------------------------

namespace {

// The gallery order of the whole 3D grid family; this unit's types go in
// after the family members registered before them.
const char* const kFamilyOrder[] = {"TSurfaceSeries",  "TContourSeries", "TWaterFallSeries", "TColorGridSeries",
                                    "TVector3DSeries", "TTowerSeries",   "TIsoSurfaceSeries"};

// The position in kFamilyOrder, found by class name; null or a class outside the family gives -1.
int FamilyPlace(const TClassInfo* cls) {
    for (int i = 0; i < static_cast<int>(std::size(kFamilyOrder)); ++i)
        if (cls && cls->Name() == kFamilyOrder[i]) return i;
    return -1;
}

}  // namespace

void RegisterContourVectorTowerTypes(TChartEngineContext& context) {
    TPlotSeriesTypes& types = context.SeriesTypes();
    const TChartTextRef page{TChartTextGroup::FurtherLabels, "3D"};
    const std::pair<TSeriesClassRef, const char*> mine[] = {
        {&TContourSeries::StaticClassInfo(), "Contour"},
        {&TVector3DSeries::StaticClassInfo(), "Vector 3D"},
        {&TTowerSeries::StaticClassInfo(), "Tower"},
        {&TIsoSurfaceSeries::StaticClassInfo(), "Iso-Surface"},
    };
    for (const auto& [cls, description] : mine) {
        const int place = FamilyPlace(cls);
        // After the last earlier member, else before the first later one.
        int after = -1;
        int before = -1;
        // The list is scanned anew for each type because the previous insertion has moved the
        // positions. With Surface, WaterFall and ColorGrid present, Contour finds after = 1 and
        // goes between Surface and WaterFall; Vector 3D then finds after = 5 if it follows
        // ColorGrid at position 3 plus Contour, that is, the end of the list.
        for (int i = 0; i < types.Count(); ++i) {
            const int p = FamilyPlace(types.GetType(i).SeriesClassRef);
            // The test for p >= 0 keeps types outside the family, whose place is -1, from counting
            // as earlier members.
            if (p >= 0 && p < place) after = i + 1;
            if (p > place && before < 0) before = i;
        }
        const int at = after >= 0 ? after : (before >= 0 ? before : types.Count());
        types.InsertSeriesType(at, cls, nullptr, {TChartTextGroup::FurtherSeriesTypes, description}, page, 1, 0);
    }
}

void UnregisterContourVectorTowerTypes(TChartEngineContext& context) {
    // The same four classes that registration inserts; a type added there must be added here too,
    // or it stays in the list.
    const TSeriesClassRef classes[] = {&TContourSeries::StaticClassInfo(), &TVector3DSeries::StaticClassInfo(),
                                       &TTowerSeries::StaticClassInfo(), &TIsoSurfaceSeries::StaticClassInfo()};
    context.SeriesTypes().UnregisterSeriesTypes(classes);
}

}  // namespace qmx
