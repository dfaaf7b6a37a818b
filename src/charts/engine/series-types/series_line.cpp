/*
 * Implements the line, point and area series, upright and horizontal, on one shared base that
 * holds the pens, pointer, stacking, smoothing and hit testing. The derived classes mostly set
 * flags of that base, in the constructor and again after Assign, and describe their gallery
 * variants. Stacking runs through StackedSum: StackedPosition turns its sums into pixels for the
 * screen coordinates and the origin, and the value ranges use the same sums, so the axis fits what
 * is placed on it. Hit testing works on those screen coordinates within the visible range, which
 * must have been calculated before. SmoothPoints moves the real points into an owned hidden series
 * and lets a function fill this one, and undoes that when smoothing goes off.
 */
#include "charts/engine/series_types.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "charts/canvas/panel.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/engine/functions.h"
#include "charts/engine/series.h"
#include "platform/components/component_stream.h"

namespace qmx {

namespace {
// The published event of the base class as a member of the class publishing it.
using TClickPointerEvent = TEvent<void(TCustomSeries&, int, int, int)>;
// In C++ the address of an inherited member keeps the type of the class that declares it, even
// when written through the derived class. The conversion here gives a member pointer typed for C,
// so that each class can publish the event as its own.
template <class C>
TClickPointerEvent C::*ClickPointerOf() {
    // Converting a member pointer from base to derived is well defined as long as TCustomSeries is
    // an unambiguous, non-virtual base of C.
    return static_cast<TClickPointerEvent C::*>(&TCustomSeries::OnClickPointer);
}
}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TCustomLineSeries, TChartSeries)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TCustomSeries, TCustomLineSeries)
    .Event("OnGetPointerStyle", &TCustomSeries::OnGetPointerStyle)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TLineSeries, TCustomSeries)
    .Bool("ColorEachLine", &TCustomSeries::GetColorEachLine, &TCustomSeries::SetColorEachLine).Default(true)
    .Obj("Emboss", &TCustomSeries::Emboss, &TCustomSeries::SetEmboss)
    .Obj("Gradient", &TCustomSeries::GetGradient, &TCustomSeries::SetGradient)
        .Stored(&TCustomSeries::GradientStored)
    .Obj("Shadow", &TCustomSeries::Shadow, &TCustomSeries::SetShadow)
    .Enum("Stacked", &TCustomSeries::GetStacked, &TCustomSeries::SetStacked).Default(cssNone)
    .Bool("ClickableLine", &TCustomSeries::GetClickableLine, &TCustomSeries::SetClickableLine).Default(true)
    .Bool("Dark3D", &TCustomSeries::GetDark3D, &TCustomSeries::SetDark3D).Default(true)
    .Bool("InvertedStairs", &TCustomSeries::GetInvertedStairs, &TCustomSeries::SetInvertedStairs).Default(false)
    .Enum("LineBrush", &TCustomSeries::GetLineBrush, &TCustomSeries::SetLineBrush).Default(bsSolid)
    .Int("LineHeight", &TCustomSeries::GetLineHeight, &TCustomSeries::SetLineHeight).Default(0)
    .Obj("LinePen", &TCustomLineSeries::LinePen, &TCustomLineSeries::SetLinePen)
    .Obj("OutLine", &TCustomSeries::OutLine, &TCustomSeries::SetOutLine)
    .Obj("Pointer", &TCustomSeries::Pointer, &TCustomSeries::SetPointer)
    .Bool("Stairs", &TCustomSeries::GetStairs, &TCustomSeries::SetStairs).Default(false)
    .Enum("TreatNulls", &TCustomLineSeries::GetTreatNulls, &TCustomLineSeries::SetTreatNulls).Default(tnDontPaint)
    .Int("Transparency", &TCustomSeries::GetTransparency, &TCustomSeries::SetTransparency).Default(0)
    .Event("OnClickPointer", ClickPointerOf<TLineSeries>())
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(THorizLineSeries, TLineSeries)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TPointSeries, TCustomSeries)
    // The stream default stays true, so a point series writes its false.
    .Bool("ClickableLine", &TCustomSeries::GetClickableLine, &TCustomSeries::SetClickableLine).Default(true)
    .Obj("Pointer", &TCustomSeries::Pointer, &TCustomSeries::SetPointer)
    .Enum("Stacked", &TCustomSeries::GetStacked, &TCustomSeries::SetStacked).Default(cssNone)
    .Int("Transparency", &TCustomSeries::GetTransparency, &TCustomSeries::SetTransparency).Default(0)
    .Event("OnClickPointer", ClickPointerOf<TPointSeries>())
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TAreaSeries, TCustomSeries)
    .Bool("ColorEachLine", &TCustomSeries::GetColorEachLine, &TCustomSeries::SetColorEachLine).Default(true)
    .Obj("Gradient", &TCustomSeries::GetGradient, &TCustomSeries::SetGradient)
        .Stored(&TCustomSeries::GradientStored)
    .Enum("AreaBrush", &TCustomSeries::GetAreaBrush, &TCustomSeries::SetAreaBrush).Default(bsSolid)
    .Obj("AreaChartBrush", &TCustomSeries::AreaChartBrush, &TCustomSeries::SetAreaChartBrush)
    .Int("AreaColor", &TCustomSeries::GetAreaColor, &TCustomSeries::SetAreaColor)
        .Default(clDefault).Idents(ColorPropertyType())
    .Obj("AreaLinesPen", &TCustomSeries::AreaLinesPen, &TCustomSeries::SetAreaLinesPen)
    .Bool("ClickableLine", &TCustomSeries::GetClickableLine, &TCustomSeries::SetClickableLine).Default(true)
    .Bool("Dark3D", &TCustomSeries::GetDark3D, &TCustomSeries::SetDark3D).Default(true)
    .Bool("DrawArea", &TCustomSeries::GetDrawArea, &TCustomSeries::SetDrawArea).Default(false)
    .Bool("InvertedStairs", &TCustomSeries::GetInvertedStairs, &TCustomSeries::SetInvertedStairs).Default(false)
    .Obj("LinePen", &TCustomLineSeries::LinePen, &TCustomLineSeries::SetLinePen)
    .Enum("MultiArea", &TAreaSeries::GetMultiArea, &TAreaSeries::SetMultiArea).Default(maNone)
    .Obj("Pointer", &TCustomSeries::Pointer, &TCustomSeries::SetPointer)
    .Bool("Stairs", &TCustomSeries::GetStairs, &TCustomSeries::SetStairs).Default(false)
    .Int("StackGroup", &TAreaSeries::GetStackGroup, &TAreaSeries::SetStackGroup).Default(0)
    .Int("Transparency", &TCustomSeries::GetTransparency, &TCustomSeries::SetTransparency).Default(0)
    .Enum("TreatNulls", &TCustomLineSeries::GetTreatNulls, &TCustomLineSeries::SetTreatNulls).Default(tnDontPaint)
    .Bool("UseYOrigin", &TAreaSeries::GetUseYOrigin, &TAreaSeries::SetUseYOrigin).Default(false)
    .Float("YOrigin", &TAreaSeries::GetYOrigin, &TAreaSeries::SetYOrigin).NoDefault()
    .Event("OnClickPointer", ClickPointerOf<TAreaSeries>())
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(THorizAreaSeries, TAreaSeries)
QMX_END_CLASS()
// clang-format on

// ---- TCustomLineSeries ---------------------------------------------------------------------
void TCustomLineSeries::Assign(const TPersistent& source) {
    // A source that is not a line-type series leaves the null treatment as it was; the base class
    // still copies what it can from it.
    if (const auto* s = dynamic_cast<const TCustomLineSeries*>(&source)) treatNulls_ = s->treatNulls_;
    TChartSeries::Assign(source);
}

// Setting the value already held does nothing, so no needless repaint is asked for. The value also
// decides whether MandatoryExtreme counts null points.
void TCustomLineSeries::SetTreatNulls(TTreatNullsStyle v) {
    if (treatNulls_ == v) return;
    treatNulls_ = v;
    Repaint();
}

// ---- construction --------------------------------------------------------------------------
TCustomSeries::TCustomSeries(TComponent* owner) : TCustomLineSeries(owner) {
    // One handler serves all the drawing parts: a change to any of them repaints the series. It
    // captures this, which holds because the parts are owned by the series. The pointer is the
    // exception and gets pointerOwner_ instead, through which it finds the chart panel.
    auto changed = [this](TObject&) { Repaint(); };
    pointer_ = std::make_unique<TSeriesPointer>(&pointerOwner_);
    areaLinesPen_ = std::make_unique<TChartPen>(changed);
    outLine_ = std::make_unique<TChartHiddenPen>(changed);
    emboss_ = std::make_unique<TPlotEmboss>(changed);
    shadow_ = std::make_unique<TPlotShadow>(changed);
    areaChartBrush_ = std::make_unique<TChartBrush>(changed);
    // The line and area constructors turn this on again, as their pieces join neighbouring points;
    // point series keep it off.
    KeepEdgePoints = false;
}

// The series is going: the base class frees the smoothing source with the
// other sources this series owns, and the function with it.
TCustomSeries::~TCustomSeries() {
    // Both pointers are plain references without ownership, so they are cleared here and not
    // deleted.
    smoothSource_ = nullptr;
    smoothFunction_ = nullptr;
}

// Null while the series is in no chart, so callers have to allow for a missing panel.
TCustomPlotPanel* TCustomSeries::TPointerOwner::PointerChart() const {
    return s_.ParentChart() ? s_.ParentChart()->ChartPanel() : nullptr;
}

// The pointer gets its panel after the base class has done its part, and Removed goes the opposite
// way: the pointer lets go of the panel first, while the base class has not yet run.
void TCustomSeries::Added() {
    TCustomLineSeries::Added();
    pointer_->SetParent(pointerOwner_.PointerChart());
}

void TCustomSeries::Removed() {
    pointer_->SetParent(nullptr);
    TCustomLineSeries::Removed();
}

// Values go straight into the fields and the owned parts are copied by content, so this series
// keeps its own objects and their change handlers. Writing stacked_ directly also means that
// copying does not spread the stacking to the other series of the chart, as SetStacked would. The
// null treatment is left to the parent class.
void TCustomSeries::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TCustomSeries*>(&source)) {
        clickableLine_ = s->clickableLine_;
        areaChartBrush_->Assign(*s->areaChartBrush_);
        areaColor_ = s->areaColor_;
        areaLinesPen_->Assign(*s->areaLinesPen_);
        colorEachLine_ = s->colorEachLine_;
        dark3D_ = s->dark3D_;
        drawArea_ = s->drawArea_;
        drawLine_ = s->drawLine_;
        invertedStairs_ = s->invertedStairs_;
        lineHeight_ = s->lineHeight_;
        pointer_->Assign(*s->pointer_);
        stacked_ = s->stacked_;
        stairs_ = s->stairs_;
        outLine_->Assign(*s->outLine_);
        emboss_->Assign(*s->emboss_);
        shadow_->Assign(*s->shadow_);
        SetTransparency(s->GetTransparency());
    }
    TCustomLineSeries::Assign(source);
}

// This and the setters after it copy the settings into the object already owned, so references to
// it and its repaint handler stay valid. A null argument changes nothing.
void TCustomSeries::SetAreaChartBrush(const TChartBrush* v) {
    if (v) areaChartBrush_->Assign(*v);
}
void TCustomSeries::SetAreaLinesPen(const TChartPen* v) {
    if (v) areaLinesPen_->Assign(*v);
}
void TCustomSeries::SetEmboss(const TPlotEmboss* v) {
    if (v) emboss_->Assign(*v);
}
void TCustomSeries::SetShadow(const TPlotShadow* v) {
    if (v) shadow_->Assign(*v);
}
void TCustomSeries::SetOutLine(const TChartPen* v) {
    if (v) outLine_->Assign(*v);
}
void TCustomSeries::SetPointer(const TSeriesPointer* v) {
    if (v) pointer_->Assign(*v);
}

// The brush deals in ICanvasGradient while a published object must be a TPersistent, so this casts
// across from one base to the other. The result is null when there is no gradient or when it is
// not a TPersistent.
TPersistent* TCustomSeries::GetGradient() const { return dynamic_cast<TPersistent*>(Brush().GetGradient()); }
// The cast back gives null for an object that is not a gradient, and the brush then receives that
// null.
void TCustomSeries::SetGradient(const TPersistent* v) { Brush().SetGradient(dynamic_cast<const ICanvasGradient*>(v)); }

void TCustomSeries::SetTransparency(TPlotTransparency v) {
    if (transparency_ == v) return;
    transparency_ = v;
    Repaint();
}

// A fixed area colour applies only when points are not coloured one by one and the colour is not
// clDefault. With areaColor_ red, a blue point gives a red area; with colour-each-point on, the
// same point gives a blue one.
TColor TCustomSeries::AreaColorFor(TColor color) const {
    return GetColorEachPoint() || areaColor_ == clDefault ? color : areaColor_;
}

// The copy kept for smoothing is out of date once the points go, so the flag makes the next
// SmoothPoints take them afresh.
void TCustomSeries::ClearPoints() {
    TCustomLineSeries::ClearPoints();
    SmoothRefresh = true;
}

// ---- smoothing ----------------------------------------------------------------------------
namespace {

// The X and Y columns alone, unsorted, as they stand.
void CopyXYValues(const TChartSeries& from, TChartSeries& to) {
    // Both lists are emptied first, then filled in step by index, so that entry i of X and entry i
    // of Y still belong to the same point. Labels and colours are not carried over.
    TChartValueList& x = to.XValues();
    TChartValueList& y = to.YValues();
    x.ClearAll();
    y.ClearAll();
    for (int i = 0; i < from.PointCount(); ++i) {
        x.InsertValue(i, from.XValues().GetValueAt(i));
        y.InsertValue(i, from.YValues().GetValueAt(i));
    }
}

}  // namespace

// Brings the points in line with smoothed_. Turning it on copies the points to a hidden source
// series and attaches a function that reads from it; turning it off copies them back and removes
// the source. A non-null smoothSource_ marks that the first half has been done, so repeated calls
// do not stack one smoothing on another.
void TCustomSeries::SmoothPoints() {
    if (smoothed_) {
        if (smoothSource_) return;
        ISeriesParentChart* chart = ParentChart();
        if (!chart || !chart->HasSmoothingFunction()) return;
        // Owned by this series, so it is freed with it if smoothing is never turned off. Marked
        // internal and kept out of the editor and the legend, since it is only storage for the
        // real points.
        auto* source = new TCustomSeries(this);
        source->Internal = true;
        source->SetShowInEditor(false);
        source->SetShowInLegend(false);
        smoothSource_ = source;
        if (source->PointCount() == 0 || SmoothRefresh) CopyXYValues(*this, *source);
        // Points from a source of the user's stay as they are.
        if (GetDataSource() && !SmoothRefresh) return;
        smoothFunction_ = chart->NewSmoothingFunction(true, 8);
        // Must be read before the function and the source are attached: from then on the points
        // are calculated ones, and the old value is needed when smoothing is undone.
        hadOwnPoints_ = HasOwnPoints;
        AttachFunction(smoothFunction_);
        SetDataSource(source);
        SmoothRefresh = false;
        Repaint();
        return;
    }
    // Undoing needs a source with fewer points than are shown now. With 10 points kept and 80 on
    // the curve the 10 are restored; with 10 and 10 nothing is touched.
    if (!smoothSource_ || smoothSource_->PointCount() >= PointCount()) return;
    // The function and the data source are let go before the points are replaced, so the restored
    // points no longer have the curve's source behind them.
    AttachFunction(nullptr);
    SetDataSource(nullptr);
    // The curve's labels, colours and marks go with its points.
    ClearPoints();
    // Has to happen while the source still exists, as it holds the only copy of the unsmoothed X
    // and Y values.
    CopyXYValues(*smoothSource_, *this);
    // The unsmoothed points are this series' own again and are stored with it.
    HasOwnPoints = hadOwnPoints_;
    // The member is cleared before the object is deleted, so a removal notice arriving during the
    // delete finds nothing to match and no code can reach the dying series through it.
    TCustomSeries* source = std::exchange(smoothSource_, nullptr);
    // When either side is already being destroyed, the deletion is left to the owner, since a
    // second delete would free the object twice.
    if (!source->IsDestroying() && !IsDestroying()) {
        source->ClearPoints();
        delete source;
    }
    Repaint();
}

// The source and the function can be removed by someone else, for example when their owner frees
// them. Dropping the reference here keeps SmoothPoints from using a dead object.
void TCustomSeries::Notification(TComponent* component, TOperation operation) {
    TCustomLineSeries::Notification(component, operation);
    if (operation != opRemove || !component) return;
    if (component == static_cast<TComponent*>(smoothSource_)) smoothSource_ = nullptr;
    if (component == static_cast<TComponent*>(smoothFunction_)) smoothFunction_ = nullptr;
}

// A handler on a hidden pointer does not count, which matches PointIndexAt: it fires
// OnClickPointer only when the pointer is visible.
bool TCustomSeries::HasClickEvents() const {
    return TCustomLineSeries::HasClickEvents() || (pointer_->GetVisible() && static_cast<bool>(OnClickPointer));
}

// A handler, when set, decides the style for each point and replaces the pointer's own style
// entirely. PointerHit asks here too, so a point the handler sets to psNothing cannot be clicked
// by its pointer.
TSeriesPointerStyle TCustomSeries::PointerStyleFor(int index) {
    return OnGetPointerStyle ? OnGetPointerStyle(*this, index) : pointer_->GetStyle();
}

// ---- stacking ------------------------------------------------------------------------------
void TCustomSeries::SetStacked(TCustomSeriesStack v) {
    // Stacking is a property of a group of series, so the change is passed on to related series in
    // the chart. Without a chart the value is only stored.
    if (stacked_ == v) return;
    stacked_ = v;
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    // Every series whose class lies on this one's line of descent from
    // TCustomSeries takes the value: all line series stack together.
    for (TChartSeries* s : chart->SeriesList()) {
        auto* custom = dynamic_cast<TCustomSeries*>(s);
        if (!custom || custom == this) continue;
        // Climbs from this series' class up to TCustomSeries and looks for an exact match with the
        // other's class. Set on a THorizLineSeries, the value reaches THorizLineSeries,
        // TLineSeries and TCustomSeries objects but not a TAreaSeries, which lies on another
        // branch.
        const TClassInfo* cls = &ClassInfo();
        const TClassInfo* stop = &TCustomSeries::StaticClassInfo();
        for (;; cls = cls->Parent()) {
            if (&custom->ClassInfo() == cls) {
                // Written to the field directly: the setter would start the same walk again from
                // the other series and repaint for each one.
                custom->stacked_ = v;
                break;
            }
            if (cls == stop || !cls->Parent()) break;
        }
    }
    Repaint();
}

// Adds up the values at one index over the active series that stack with this one, counting only
// those with the sign of this series' value; zero counts as positive. Without includeSelf the sum
// stops before this series and gives the base it stands on; with it, the whole list is summed. For
// series valued 3, -2 and 4, the third gets 3 without itself and 7 with, and the first gets 0 and
// 7. The index must be valid for this series.
double TCustomSeries::StackedSum(int index, bool includeSelf) const {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return 0;
    const bool positive = MandatoryList().GetValueAt(index) >= 0;
    double sum = 0;
    for (TChartSeries* s : chart->SeriesList()) {
        if (s == this && !includeSelf) break;
        auto* custom = dynamic_cast<TCustomSeries*>(s);
        // A series with too few points has no value at this index and is passed over, so series of
        // different lengths can be stacked.
        if (!custom || !custom->GetActive() || !StacksWith(*custom) || custom->PointCount() <= index) continue;
        const double v = custom->MandatoryList().GetValueAt(index);
        if (positive ? v > 0 : v < 0) sum += v;
    }
    return sum;
}

// Gives the pixel of a value measured from the base of this series in the stack, so a value of 0
// gives the base itself. In the 100% style with 3 below and an own value of 1, the total is 4:
// value 0 lands at 75 and value 1 at 100.
int TCustomSeries::StackedPosition(int index, double value) const {
    TChartAxis* axis = ValueAxis();
    const int end = axis ? axis->PixelEnd : 0;
    const double s = StackedSum(index, false);
    if (stacked_ == cssStack100) {
        const double total = StackedSum(index, true);
        // All values of this sign being zero would mean a division by zero, so the point is put at
        // the axis end. For negative values the total is negative too and the signs cancel: -1
        // below and -3 here give -4 * 100 / -4 = 100, which stays within the 0 to 100 range.
        if (total == 0) return end;
        return ScreenOfMandatoryValue((s + value) * 100.0 / total);
    }
    // Screen coordinates grow to the right and down, so taking the smaller one keeps the position
    // from passing the axis end.
    return std::min(ScreenOfMandatoryValue(s + value), end);
}

// Only the coordinate that carries the value is stacked: X here for horizontal series, Y in
// ScreenYOfPoint for upright ones. The other coordinate comes from the base class unchanged.
int TCustomSeries::ScreenXOfPoint(int index) const {
    if (!YIsMandatory() && IsStacked()) return StackedPosition(index, XValues().GetValueAt(index));
    return TCustomLineSeries::ScreenXOfPoint(index);
}

int TCustomSeries::ScreenYOfPoint(int index) const {
    if (YIsMandatory() && IsStacked()) return StackedPosition(index, YValues().GetValueAt(index));
    return TCustomLineSeries::ScreenYOfPoint(index);
}

// The edge from which areas are filled and against which horizontal marks choose their side. In a
// stack it is the top of the series below, so it differs from point to point; otherwise it is the
// edge of the axis where the values start.
int TCustomSeries::OriginPosition(int index) const {
    if (IsStacked()) return StackedPosition(index, 0);
    if (YIsMandatory()) {
        const TChartAxis* a = VertAxisRef();
        if (!a) return 0;
        return a->GetInverted() ? a->PixelStart : a->PixelEnd;
    }
    const TChartAxis* a = HorizAxisRef();
    if (!a) return 0;
    // The choice is the reverse of the vertical one, because horizontal values start at the left,
    // the smaller pixel, while vertical ones start at the bottom, the larger pixel.
    return a->GetInverted() ? a->PixelEnd : a->PixelStart;
}

void TCustomSeries::AssignZOrder() {
    ISeriesParentChart* chart = ParentChart();
    if (stacked_ != cssNone && chart) {
        // Stacked series share the slot of the series placed before them.
        ZOrderIndex = chart->GetLastDepthSlot();
        return;
    }
    TCustomLineSeries::AssignZOrder();
}

// ---- value ranges --------------------------------------------------------------------------
double TCustomSeries::MandatoryExtreme(bool smallest) const {
    // Returns the smallest or largest value along the value axis. Null points are left out unless
    // they are treated as ordinary values (tnIgnore). The flag any is needed because result starts
    // at 0, which would otherwise win as the smallest of 5, 7 and 9. With no usable point the
    // result is 0.
    const TChartValueList& list = MandatoryList();
    const bool skipNulls = GetTreatNulls() != tnIgnore;
    bool any = false;
    double result = 0;
    for (int i = 0; i < PointCount(); ++i) {
        if (skipNulls && IsNullPoint(i)) continue;
        const double v = list.GetValueAt(i);
        if (!any || (smallest ? v < result : v > result)) result = v;
        any = true;
    }
    return result;
}

// Here and in the three methods after it, the stacking rules apply only to the direction that
// carries the values; the other direction is left to the base class. The 100% style has the fixed
// range 0 to 100, whatever the data.
double TCustomSeries::LargestYValue() const {
    if (!YIsMandatory()) return TCustomLineSeries::LargestYValue();
    if (stacked_ == cssStack100) return 100;
    double r = MandatoryExtreme(false);
    // The top of each point is the base below it plus its own value: with 4 below and an own value
    // of 3 the axis has to reach 7, though the largest own value is 3.
    if (stacked_ == cssStack)
        for (int i = 0; i < PointCount(); ++i) r = std::max(r, StackedSum(i, false) + YValues().GetValueAt(i));
    return r;
}

// The counterpart for the lower end: with -2 already stacked and an own value of -3 the range has
// to go down to -5.
double TCustomSeries::SmallestYValue() const {
    if (!YIsMandatory()) return TCustomLineSeries::SmallestYValue();
    if (stacked_ == cssStack100) return 0;
    double r = MandatoryExtreme(true);
    if (stacked_ == cssStack)
        for (int i = 0; i < PointCount(); ++i) r = std::min(r, StackedSum(i, false) + YValues().GetValueAt(i));
    return r;
}

// The same rules as for Y, taken from the X list, because for horizontal series X holds the
// values.
double TCustomSeries::LargestXValue() const {
    if (YIsMandatory()) return TCustomLineSeries::LargestXValue();
    if (stacked_ == cssStack100) return 100;
    double r = MandatoryExtreme(false);
    if (stacked_ == cssStack)
        for (int i = 0; i < PointCount(); ++i) r = std::max(r, StackedSum(i, false) + XValues().GetValueAt(i));
    return r;
}

double TCustomSeries::SmallestXValue() const {
    if (YIsMandatory()) return TCustomLineSeries::SmallestXValue();
    if (stacked_ == cssStack100) return 0;
    double r = MandatoryExtreme(true);
    // Stacked negatives reach below the smallest own value, as they do for
    // vertical series; without this term they were drawn outside the axis.
    if (stacked_ == cssStack)
        for (int i = 0; i < PointCount(); ++i) r = std::min(r, StackedSum(i, false) + XValues().GetValueAt(i));
    return r;
}

// ---- margins -------------------------------------------------------------------------------
// Stairs and the outline reach beyond the points by their pen widths.
void TCustomSeries::LineMargins(int& a, int& b) const {
    // The margins are raised to the needed width and not added to. A stairs pen of 2 and an
    // outline of 6 need 6; a margin that is already 10 stays 10.
    if (!drawLine_) return;
    int need = 0;
    if (stairs_) need = LinePen().GetWidth();
    if (outLine_->GetVisible()) need = std::max(need, outLine_->GetWidth());
    a = std::max(a, need);
    b = std::max(b, need);
}

void TCustomSeries::GetHorizMargins(int& left, int& right) {
    TCustomLineSeries::GetHorizMargins(left, right);
    pointer_->InflateHorizMargins(left, right);
    LineMargins(left, right);
    if (Marks().GetVisible() && !YIsMandatory()) right = std::max(left, MarksOffset());
}

void TCustomSeries::GetVertMargins(int& top, int& bottom) {
    TCustomLineSeries::GetVertMargins(top, bottom);
    pointer_->InflateVertMargins(top, bottom);
    LineMargins(top, bottom);
    if (Marks().GetVisible() && YIsMandatory()) top = std::max(bottom, MarksOffset());
    ISeriesParentChart* chart = ParentChart();
    // The extra line height takes up room below the points, but it applies only in 3D and to
    // series without an area, so other series keep the smaller margin.
    if (lineHeight_ > 0 && !drawArea_ && chart && chart->GetView3D() && bottom < lineHeight_) bottom = lineHeight_;
}

// ---- marks ---------------------------------------------------------------------------------
int TCustomSeries::MarksOffset() {
    // The room a mark needs between itself and its point. Virtual, since a horizontal line series
    // has to measure the text of its marks instead.
    const TMarksCallout& callout = *Marks().GetCallout();
    return callout.GetLength() + callout.GetDistance();
}

void TCustomSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    // Marks are placed at the front depth of this series, which can change between drawings as
    // slots are assigned, so it is set for each mark. Horizontal series skip the callout offset
    // below and shift the position in their own overrides before coming here.
    Marks().ZPosition = DepthStart();
    // The callout is read as the margins read it, so a mark stands off its
    // point by the same Length whether or not anything touched the callout.
    if (YIsMandatory()) Marks().GetCallout()->ApplyOffset(position);
    TCustomLineSeries::DrawPointMark(index, text, position);
}

// Horizontal marks stand beside the points, so the margin depends on the widest text. Measured
// over the visible points only; when no visible range is known (LastVisibleIndex negative) every
// point is taken. Both ends are held within the list, hidden marks do not count, and with no
// points the result is 0.
int THorizLineSeries::MarksOffset() {
    int widest = 0;
    const int first = std::max(FirstVisibleIndex, 0);
    const int last = LastVisibleIndex < 0 ? PointCount() - 1 : std::min(LastVisibleIndex, PointCount() - 1);
    for (int i = first; i <= last; ++i)
        if (Marks().MarkItem(i).GetVisible()) widest = std::max(widest, Marks().MarkTextWidth(i));
    return widest;
}

void THorizLineSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    const TMarksCallout& callout = *Marks().GetCallout();
    const int distance = callout.GetDistance();
    int offset = callout.GetLength() + distance;
    // A point left of the origin gets its mark on the left, any other on the right. With Length 8,
    // Distance 2 and a mark 40 wide, the right side shifts the box by 10 + 20 = 30 and the left
    // side by -50 + 20 = -30, so the two are mirror images.
    if (position.ArrowStart.X < OriginPosition(index)) {
        offset = -offset - position.Width;
        position.ArrowStart.X -= distance;
    } else {
        position.ArrowStart.X += distance;
    }
    position.TopLeft.X += offset + position.Width / 2;
    position.TopLeft.Y += position.Height / 2;
    position.ArrowEnd.X += offset;
    // The base class draws from the position as changed here, so all the shifts have to be made
    // before this call.
    TLineSeries::DrawPointMark(index, text, position);
}

void THorizAreaSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    const TMarksCallout& callout = *Marks().GetCallout();
    const int away = callout.GetLength() + callout.GetDistance();
    // Centres the mark on the height of the arrow's end; with the start put at the same height
    // further down, the arrow runs level. The start moves by Distance and the end by Length +
    // Distance, so with 8 and 2 they move by 2 and 10, which makes the arrow 8 longer to the
    // right.
    position.TopLeft.Y = position.ArrowEnd.Y - position.Height / 2;
    position.TopLeft.X += away + position.Width / 2;
    position.ArrowEnd.X += away;
    position.ArrowStart.Y = position.ArrowEnd.Y;
    position.ArrowStart.X += callout.GetDistance();
    TAreaSeries::DrawPointMark(index, text, position);
}

// ---- visible range and mouse ---------------------------------------------------------------
bool TCustomSeries::PointInChartRect(int index) const {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return false;
    const int x = ScreenXOfPoint(index), y = ScreenYOfPoint(index);
    const TRect r = chart->GetPlotRect();
    const int h = pointer_->GetHorizSize(), v = pointer_->GetVertSize();
    return x - h <= r.Right && x + h >= r.Left && y - v <= r.Bottom && y + v >= r.Top;
}

// Takes the base class's range and widens it at both ends. A negative index means that nothing is
// visible, and such a range is left as it is. PointIndexAt works from the result.
void TCustomSeries::CalcVisiblePointRange() {
    TCustomLineSeries::CalcVisiblePointRange();
    const int count = PointCount();
    if (FirstVisibleIndex < 0 || LastVisibleIndex < 0) return;
    const TChartValueList& other = OtherValueList();
    // Points outside whose pointer still reaches into the chart, and points
    // sharing the edge points' position along the axis.
    while (LastVisibleIndex < count - 1 && PointInChartRect(LastVisibleIndex + 1)) ++LastVisibleIndex;
    // Runs after the pointer check so that it also covers the neighbours of points just added. For
    // positions 1, 2, 2, 3 and a last visible index of 1, the range grows to index 2.
    while (LastVisibleIndex < count - 1 && other.GetValueAt(LastVisibleIndex + 1) == other.GetValueAt(LastVisibleIndex))
        ++LastVisibleIndex;
    while (FirstVisibleIndex > 0 && PointInChartRect(FirstVisibleIndex - 1)) --FirstVisibleIndex;
    // The same at the front: without it, points sharing one position could be split by the edge of
    // the range, with part of them never drawn or hit.
    while (FirstVisibleIndex > 0 && other.GetValueAt(FirstVisibleIndex - 1) == other.GetValueAt(FirstVisibleIndex))
        --FirstVisibleIndex;
}

// The point is prepared first because the sizes are read from the pointer afterwards. The limits
// are exclusive: with a size of 4 a distance of 3 is a hit and 4 is not. Derived series can
// replace this test, and PointIndexAt then uses theirs.
bool TCustomSeries::PointerHit(int index, int x, int y, int pointX, int pointY) {
    PreparePointerFor(index);
    return PointerStyleFor(index) != psNothing && std::abs(x - pointX) < pointer_->GetHorizSize() &&
        std::abs(y - pointY) < pointer_->GetVertSize();
}

// Finds the point under the mouse, or -1. After the base class's own search, the visible points
// are walked in drawing order, each tested by its pointer first and then by the piece of line or
// area that joins it to the one before.
int TCustomSeries::PointIndexAt(int x, int y) {
    ISeriesParentChart* chart = ParentChart();
    // Changes x and y in place, from the screen to the plane at the series' depth, so that they
    // can be compared with the points' flat coordinates. It has to come before click is built from
    // them.
    if (chart) chart->ChartCanvas().UnprojectXY(x, y, DepthStart());
    const int inherited = TCustomLineSeries::PointIndexAt(x, y);
    if (inherited != -1 || FirstVisibleIndex < 0 || LastVisibleIndex < 0) return inherited;
    const TPoint click{x, y};
    // The piece leading into the first visible point starts at the point before it, so the scan
    // begins one earlier when lines can be clicked, but never below 0.
    const int start = clickableLine_ ? std::max(0, FirstVisibleIndex - 1) : FirstVisibleIndex;
    // In drawing order, so that the point scanned before is the one a
    // piece (and a stair) starts from.
    const bool ascending = !(HorizAxisRef() && HorizAxisRef()->GetInverted());
    const bool is3D = chart && chart->GetView3D();
    const int w = chart ? chart->GetSlotDepthPixels() : 0;
    const int h = chart ? chart->GetSlotDepthRise() : 0;

    // Tests the piece from q to p. In 3D it is a ribbon: the line and its copy moved back by the
    // slot's depth form the four corners.
    auto onLine = [&](const TPoint& q, const TPoint& p) {
        if (is3D) {
            const TPoint poly[4] = {q, {q.X + w, q.Y - h}, {p.X + w, p.Y - h}, p};
            return IsPointInPolygon(click, poly);
        }
        // Inverted stairs go along Y first and then along X; plain stairs do the opposite. From
        // (0,10) to (5,4) the corner is at (0,4) for the inverted form and at (5,10) for the plain
        // one.
        if (invertedStairs_)
            return IsPointOnLineXY(click, q.X, q.Y, q.X, p.Y) || IsPointOnLineXY(click, q.X, p.Y, p.X, p.Y);
        if (stairs_) return IsPointOnLineXY(click, q.X, q.Y, p.X, q.Y) || IsPointOnLineXY(click, p.X, q.Y, p.X, p.Y);
        return IsPointOnLineXY(click, q.X, q.Y, p.X, p.Y);
    };
    // Tests the filled shape between the piece and the origin. For stairs the slanted edge is
    // levelled: to the later point's value when inverted, to the earlier one's otherwise. Each
    // side asks for its own origin, since in a stack the base differs between the two points.
    auto inArea = [&](int qi, const TPoint& q, int pi, const TPoint& p) {
        if (YIsMandatory()) {
            int y1 = q.Y, y2 = p.Y;
            if (invertedStairs_) y1 = p.Y;
            else if (stairs_) y2 = q.Y;
            const TPoint poly[4] = {{q.X, y1}, {p.X, y2}, {p.X, OriginPosition(pi)}, {q.X, OriginPosition(qi)}};
            return IsPointInPolygon(click, poly);
        }
        // The same shape with the axes exchanged: values run along X, so the stairs level the X
        // coordinates and the origin is an X position.
        int x1 = q.X, x2 = p.X;
        if (invertedStairs_) x1 = p.X;
        else if (stairs_) x2 = q.X;
        const TPoint poly[4] = {{x1, q.Y}, {x2, p.Y}, {OriginPosition(pi), p.Y}, {OriginPosition(qi), q.Y}};
        return IsPointInPolygon(click, poly);
    };

    bool havePrev = false;
    TPoint q{};
    int qi = -1;
    // Tests one point and the piece behind it, then remembers the point in q and qi for the next
    // call. It therefore has to be called for neighbouring points in order, without gaps.
    auto visit = [&](int i) -> int {
        if (i >= PointCount()) return -1;
        const TPoint p{ScreenXOfPoint(i), ScreenYOfPoint(i)};
        int result = -1;
        // The pointer is tried before the line, so a click where both lie names this point and
        // raises the event. Clicks on the line or area return an index without raising it.
        if (pointer_->GetVisible() && PointerHit(i, x, y, p.X, p.Y)) {
            if (OnClickPointer) OnClickPointer(*this, i, x, y);
            result = i;
        } else if (havePrev && (p.X != q.X || p.Y != q.Y) && clickableLine_ &&
                   (onLine(q, p) || (drawArea_ && inArea(qi, q, i, p)))) {
            // A piece is named by the lower of its two indexes, so the piece between points 4 and
            // 5 gives 4 whichever way the scan runs.
            result = std::min(i, qi);
        }
        havePrev = true;
        q = p;
        qi = i;
        return result;
    };
    // The scan ends at the first hit, so where points overlap the one earlier in this order is
    // returned and at most one OnClickPointer is raised.
    if (ascending) {
        for (int i = start; i <= LastVisibleIndex; ++i)
            if (const int r = visit(i); r != -1) return r;
    } else {
        for (int i = LastVisibleIndex; i >= start; --i)
            if (const int r = visit(i); r != -1) return r;
    }
    return -1;
}

// ---- TLineSeries ---------------------------------------------------------------------------
TLineSeries::TLineSeries(TComponent* owner) : TCustomSeries(owner) {
    // A line needs two points to show, so a single one is not accepted, and the pointers are off
    // until asked for.
    SetDrawLine(true);
    SinglePointAllowed = false;
    Pointer().SetVisible(false);
    KeepEdgePoints = true;
}

// The base class copies the draw flags and the pointer from any TCustomSeries, so what makes this
// a line series is put back afterwards: an area source would otherwise leave its filled area on.
void TLineSeries::Assign(const TPersistent& source) {
    TCustomSeries::Assign(source);
    const auto* obj = dynamic_cast<const TObject*>(&source);
    // Pointers are kept only from a source that is itself a line series. Copying from a
    // TPointSeries brings a visible pointer along, which is hidden here.
    if (!obj || !(&obj->ClassInfo() == &ClassInfo() || obj->InheritsFrom(TLineSeries::StaticClassInfo())))
        Pointer().SetVisible(false);
    SetDrawArea(false);
    SetDrawLine(true);
}

// The order of the names matters: they correspond to cases 1 to 8 of ApplyGallerySubType, so a
// name added or moved here needs the same change there.
void TLineSeries::AddGallerySubTypes(const TGallerySubTypeCallback& add) {
    TCustomSeries::AddGallerySubTypes(add);
    for (const char* name : {"Stairs", "Points", "Height", "Hollow", "Colors", "Marks", "No Border", "Outline"})
        add(name);
}

// Each variant changes one setting of a series that otherwise keeps its defaults. Indexes not
// listed are passed to the base class.
void TLineSeries::ApplyGallerySubType(int index) {
    switch (index) {
        case 1: SetStairs(true); break;
        case 2: Pointer().SetVisible(true); break;
        case 3: SetLineHeight(5); break;
        case 4: SetLineBrush(bsClear); break;
        case 5: SetColorEachPoint(true); break;
        case 6: Marks().SetVisible(true); break;
        case 7: LinePen().SetVisible(false); break;
        case 8: OutLine().SetVisible(true); break;
        default: TCustomSeries::ApplyGallerySubType(index);
    }
}

// The legend symbol takes the series' line pen and line brush style; the colour passed in is left
// alone. Without a chart there is no canvas to prepare, but the brush style is still set.
void TLineSeries::PrepareLegendCanvas(int, TColor&, TBrushStyle& brushStyle) {
    if (ISeriesParentChart* chart = ParentChart())
        chart->ChartCanvas().SelectPenWithColor(LinePen(), LinePen().GetColor());
    brushStyle = GetLineBrush();
}

// Swaps the roles of the two lists: X now holds the values and stays in the order given, while Y
// holds the positions and is kept ascending, so that the line runs along the vertical axis.
THorizLineSeries::THorizLineSeries(TComponent* owner) : TLineSeries(owner) {
    SetHorizontalLayout();
    SearchVisibleRange = false;
    XValues().SetOrder(loNone);
    YValues().SetOrder(loAscending);
}

// ---- TPointSeries --------------------------------------------------------------------------
TPointSeries::TPointSeries(TComponent* owner) : TCustomSeries(owner) {
    // The marks sit on the points.
    Marks().GetCallout()->SetLength(0);
    // The default is lowered together with the length, so that 0 counts as the unchanged value for
    // this class.
    Marks().GetCallout()->LengthDefault = 0;
    Pointer().SetVisible(true);
    SetDrawArea(false);
    SetDrawLine(false);
    SetClickableLine(false);
}

// Restores the traits of a point series that the base class has just overwritten; after copying
// from a line series the points would otherwise be joined and the pointers might be hidden.
void TPointSeries::Assign(const TPersistent& source) {
    TCustomSeries::Assign(source);
    Pointer().SetVisible(true);
    SetDrawArea(false);
    SetDrawLine(false);
    SetClickableLine(false);
}

// A fixed brush colour would cover the colours of the single points, so it is reset to clDefault.
// Turning the option off does not bring the earlier brush colour back.
void TPointSeries::SetColorEachPoint(bool v) {
    TCustomSeries::SetColorEachPoint(v);
    if (v) Pointer().Brush().SetColor(clDefault);
}

// The first five names match cases 1 to 5 of ApplyGallerySubType. The pointer styles follow as 6
// to 13 and are offered only by classes that let the style be chosen.
void TPointSeries::AddGallerySubTypes(const TGallerySubTypeCallback& add) {
    TCustomSeries::AddGallerySubTypes(add);
    for (const char* name : {"Colors", "Marks", "Hollow", "No Border", "Gradient"}) add(name);
    if (OffersPointerStyles())
        for (const char* name : {"Point 2D", "Triangle", "Star", "Circle", "Down Tri.", "Cross", "Diamond", "Hexagon"})
            add(name);
}

void TPointSeries::ApplyGallerySubType(int index) {
    TSeriesPointer& p = Pointer();
    switch (index) {
        case 1: SetColorEachPoint(true); return;
        case 2: Marks().SetVisible(true); return;
        case 3: p.Brush().SetStyle(bsClear); return;
        case 4: p.Pen().SetVisible(false); return;
        case 5:
            if (ICanvasGradient* g = p.Brush().GetGradient()) g->SetVisible(true);
            return;
        default: break;
    }
    // The same condition as when the names were added: in a class without pointer styles, 6 and up
    // mean something else and go on to the base class.
    if (OffersPointerStyles()) {
        switch (index) {
            case 6: p.SetDraw3D(false); return;
            case 7: p.SetStyle(psTriangle); return;
            case 8: p.SetStyle(psStar); return;
            case 9:
                p.SetStyle(psCircle);
                // Both sizes are set alike, so that the circle is round.
                p.SetHorizSize(8);
                p.SetVertSize(8);
                return;
            case 10: p.SetStyle(psDownTriangle); return;
            case 11: p.SetStyle(psCross); return;
            case 12: p.SetStyle(psDiamond); return;
            case 13: p.SetStyle(psHexagon); return;
            default: break;
        }
    }
    TCustomSeries::ApplyGallerySubType(index);
}

// Small previews get smaller pointers: size 6 from a plot width of 50 on, and 4 below that or
// without a chart. The second series of the preview gets triangles so that the two can be told
// apart.
void TPointSeries::SetupAsGalleryThumbnail(bool coloredPalette, int index) {
    TCustomSeries::SetupAsGalleryThumbnail(coloredPalette, index);
    ISeriesParentChart* chart = ParentChart();
    const int size = chart && chart->GetPlotRect().Width() >= 50 ? 6 : 4;
    Pointer().SetHorizSize(size);
    Pointer().SetVertSize(size);
    if (chart && chart->SeriesList().size() > 1 && chart->SeriesList()[1] == this) Pointer().SetStyle(psTriangle);
}

// ---- TAreaSeries ---------------------------------------------------------------------------
TAreaSeries::TAreaSeries(TComponent* owner) : TCustomSeries(owner) {
    SetDrawArea(true);
    SinglePointAllowed = false;
    Pointer().SetVisible(false);
    KeepEdgePoints = true;
}

// The area and the line are switched on whatever the source had. Origin and stack group exist only
// in area series, so from any other source they keep their values here and the pointer is hidden.
void TAreaSeries::Assign(const TPersistent& source) {
    TCustomSeries::Assign(source);
    SetDrawArea(true);
    SetDrawLine(true);
    if (const auto* s = dynamic_cast<const TAreaSeries*>(&source)) {
        yOrigin_ = s->yOrigin_;
        stackGroup_ = s->stackGroup_;
        useYOrigin_ = s->useYOrigin_;
    } else {
        Pointer().SetVisible(false);
    }
}

// MultiArea has no storage of its own; it is a view of the Stacked value. Any value other than the
// two stacked styles reads as maNone.
TMultiArea TAreaSeries::GetMultiArea() const {
    switch (GetStacked()) {
        case cssStack: return maStacked;
        case cssStack100: return maStacked100;
        default: return maNone;
    }
}

// The comparison is made on the translated value, so setting maNone leaves a Stacked value that
// already reads as maNone untouched. A real change goes through SetStacked and so also reaches
// related series.
void TAreaSeries::SetMultiArea(TMultiArea v) {
    if (GetMultiArea() == v) return;
    SetStacked(v == maStacked ? cssStack : v == maStacked100 ? cssStack100 : cssNone);
}

// Narrows the base class's rule: the other series must also be an area series of the same group.
// Areas in groups 0 and 1 thus form two separate stacks in one chart, for the sums as well as for
// the depth slots.
bool TAreaSeries::StacksWith(const TCustomSeries& other) const {
    const auto* area = dynamic_cast<const TAreaSeries*>(&other);
    return TCustomSeries::StacksWith(other) && area && area->stackGroup_ == stackGroup_;
}

// A fixed origin takes precedence even in a stack, where the area would otherwise begin on top of
// the series below.
int TAreaSeries::OriginPosition(int index) const {
    if (useYOrigin_) return ScreenOfMandatoryValue(yOrigin_);
    return TCustomSeries::OriginPosition(index);
}

// Gives all areas of one stack the same depth slot. The list is walked up to this series: if an
// active member of its stack comes earlier, its slot is taken over, otherwise this is the first
// and gets a new one. This relies on the earlier series having been assigned theirs before.
void TAreaSeries::AssignZOrder() {
    ISeriesParentChart* chart = ParentChart();
    if (GetMultiArea() == maNone || !chart) {
        TCustomSeries::AssignZOrder();
        return;
    }
    for (TChartSeries* s : chart->SeriesList()) {
        if (!s->GetActive()) continue;
        if (s == this) {
            // The first of the stack takes an automatic slot of its own.
            const TCustomSeriesStack saved = GetStacked();
            // The base class gives a stacked series the slot last used, so the style is taken off
            // for the length of the call to get a new slot. The local object's destructor puts it
            // back, also when the call throws.
            StoreStacked(cssNone);
            struct TRestore {
                TAreaSeries& S;
                TCustomSeriesStack V;
                ~TRestore() { S.StoreStacked(V); }
            } restore{*this, saved};
            TCustomSeries::AssignZOrder();
            return;
        }
        const auto* custom = dynamic_cast<const TCustomSeries*>(s);
        if (custom && StacksWith(*custom)) {
            ZOrderIndex = s->EffectiveZOrder();
            return;
        }
    }
}

// Areas of a stack overlap in one slot, so the order of drawing follows the direction of the value
// axis: backwards when it is inverted. Without an axis they are drawn forward.
bool TAreaSeries::SeriesDrawnForward() const {
    if (GetMultiArea() == maNone) return TCustomSeries::SeriesDrawnForward();
    const TChartAxis* a = ValueAxis();
    return !(a && a->GetInverted());
}

// The origin has to lie on the axis as well, so it widens the range on the value side. For values
// from 3 to 8, an origin of 10 raises the largest to 10 and an origin of 0 lowers the smallest to
// 0.
double TAreaSeries::LargestYValue() const {
    const double r = TCustomSeries::LargestYValue();
    return useYOrigin_ && YIsMandatory() ? std::max(r, yOrigin_) : r;
}
double TAreaSeries::SmallestYValue() const {
    const double r = TCustomSeries::SmallestYValue();
    return useYOrigin_ && YIsMandatory() ? std::min(r, yOrigin_) : r;
}
// For horizontal areas the origin is an X value, so the X range is widened and Y is left as it is.
double TAreaSeries::LargestXValue() const {
    const double r = TCustomSeries::LargestXValue();
    return useYOrigin_ && !YIsMandatory() ? std::max(r, yOrigin_) : r;
}
double TAreaSeries::SmallestXValue() const {
    const double r = TCustomSeries::SmallestXValue();
    return useYOrigin_ && !YIsMandatory() ? std::min(r, yOrigin_) : r;
}

// The colour starts from the canvas brush as the caller has set it and is replaced only when a
// separate area colour applies. Without a chart the colour and style passed in stay as they are.
void TAreaSeries::PrepareLegendCanvas(int, TColor& backColor, TBrushStyle& brushStyle) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->ChartCanvas();
    backColor = AreaColorFor(canvas.Brush().GetColor());
    canvas.SelectPenWithColor(AreaLinesPen(), AreaLinesPen().GetColor());
    brushStyle = GetAreaBrush();
}

// These nine names stand for cases 1 to 9 of ApplyGallerySubType, in the same order.
void TAreaSeries::AddGallerySubTypes(const TGallerySubTypeCallback& add) {
    TCustomSeries::AddGallerySubTypes(add);
    for (const char* name :
         {"Stairs", "Marks", "Colors", "Hollow", "No Lines", "Stack", "Stack 100%", "Points", "Gradient"})
        add(name);
}

void TAreaSeries::ApplyGallerySubType(int index) {
    switch (index) {
        case 1: SetStairs(true); break;
        case 2: Marks().SetVisible(true); break;
        case 3: SetColorEachPoint(true); break;
        case 4: SetAreaBrush(bsClear); break;
        case 5: AreaLinesPen().SetVisible(false); break;
        // Goes through SetMultiArea, so the other areas of the preview chart are stacked along
        // with this one.
        case 6: SetMultiArea(maStacked); break;
        case 7: SetMultiArea(maStacked100); break;
        case 8: Pointer().SetVisible(true); break;
        case 9:
            if (ICanvasGradient* g = Brush().GetGradient()) g->SetVisible(true);
            break;
        default: TCustomSeries::ApplyGallerySubType(index);
    }
}

void TAreaSeries::SetupAsGalleryThumbnail(bool coloredPalette, int index) {
    TCustomSeries::SetupAsGalleryThumbnail(coloredPalette, index);
    ISeriesParentChart* chart = ParentChart();
    // The engine context's gallery colour indexes as they start; a series has
    // no way to the context.
    constexpr int kFirstGalleryColor = 3, kSecondGalleryColor = 0;
    // The start and end colours belong to TCustomPlotGradient and not to the interface, hence the
    // cast; with another kind of gradient only the series colour is set.
    auto* g = dynamic_cast<TCustomPlotGradient*>(Brush().GetGradient());
    if (g) g->SetVisible(true);
    if (!chart) return;
    // Comes before the gradient colours, because the start colour is read back from the series.
    SetSeriesColor(chart->PaletteColorFor(kFirstGalleryColor));
    if (g) {
        g->SetStartColor(GetSeriesColor());
        g->SetEndColor(chart->PaletteColorFor(kSecondGalleryColor));
    }
}

// X holds the values and keeps its order, Y is sorted as the position, and the gradient is turned
// so that it runs along the values, from right to left.
THorizAreaSeries::THorizAreaSeries(TComponent* owner) : TAreaSeries(owner) {
    SetHorizontalLayout();
    XValues().SetOrder(loNone);
    YValues().SetOrder(loAscending);
    if (auto* g = dynamic_cast<TCustomPlotGradient*>(Brush().GetGradient())) g->SetDirection(gdRightLeft);
}

}  // namespace qmx
