/*
 * Draws a chart series as a pie, turning point values into slice angles and, on request, merging
 * small slices into one extra point. For a draw, BeforeChartDraw sorts and regroups the points and
 * clears the angles, FireBeforeDrawValues may narrow the panel to one cell of a grid,
 * DrawVisiblePoints works out angles and offsets and draws the slices, and FireAfterDrawValues
 * gives the panel its rectangle back. Angles are radians without the rotation. The group flags and
 * the explosion and depth lists are indexed by point, so deleting, swapping or clearing points has
 * to carry them along.
 */
#include "charts/engine/series_types.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <numbers>
#include <optional>

#include "charts/canvas/panel.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TPieOtherSlice, TPersistent)
    .Int("Color", &TPieOtherSlice::GetColor, &TPieOtherSlice::SetColor).Default(clDefault)
        .Idents(ColorPropertyType())
    .Obj("Legend", &TPieOtherSlice::GetLegend, &TPieOtherSlice::SetLegend)
        .Stored([](const TPieOtherSlice& o) { return o.LegendIfAny() != nullptr; })
    .Enum("Style", &TPieOtherSlice::GetStyle, &TPieOtherSlice::SetStyle).Default(poNone)
    .Str("Text", &TPieOtherSlice::GetText, &TPieOtherSlice::SetText).Stored(&TPieOtherSlice::TextStored)
    .Float("Value", &TPieOtherSlice::GetValue, &TPieOtherSlice::SetValue).NoDefault()
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TPieMarks, TPersistent)
    .Bool("VertCenter", &TPieMarks::GetVertCenter, &TPieMarks::SetVertCenter).Default(false)
    .Int("LegSize", &TPieMarks::GetLegSize, &TPieMarks::SetLegSize).Default(0)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TPieSeries, TCircledSeries)
    .Int("AngleSize", &TPieSeries::GetAngleSize, &TPieSeries::SetAngleSize).Default(360)
    .Bool("AutoMarkPosition", &TPieSeries::GetAutoMarkPosition, &TPieSeries::SetAutoMarkPosition).Default(true)
    .Int("BevelPercent", &TPieSeries::GetBevelPercent, &TPieSeries::SetBevelPercent).Default(0)
    .Int("CircleBackColor", &TCircledSeries::GetCircleBackColor, &TCircledSeries::SetCircleBackColor)
        .Default(clDefault).Idents(ColorPropertyType())
    .Bool("ColorEachPoint", &TChartSeries::GetColorEachPoint, &TChartSeries::SetColorEachPoint).Default(true)
    .Bool("Dark3D", &TPieSeries::GetDark3D, &TPieSeries::SetDark3D).Default(true)
    .Int("DarkPen", &TPieSeries::GetDarkPen, &TPieSeries::SetDarkPen).Default(0)
    .Enum("EdgeStyle", &TPieSeries::GetEdgeStyle, &TPieSeries::SetEdgeStyle).Default(edNone)
    .Int("ExplodeBiggest", &TPieSeries::GetExplodeBiggest, &TPieSeries::SetExplodeBiggest).Default(0)
    .Obj("Gradient", &TCircledSeries::GetGradient, &TCircledSeries::SetGradient)
        .Stored(&TCircledSeries::GradientStored)
    .Int("GradientBright", &TPieSeries::GetGradientBright, &TPieSeries::SetGradientBright).Default(0)
    .Enum("MultiPie", &TPieSeries::GetMultiPie, &TPieSeries::SetMultiPie).Default(mpAutomatic)
    .Obj("OtherSlice", &TPieSeries::OtherSlice, &TPieSeries::SetOtherSlice)
    .Obj("PieMarks", &TPieSeries::PieMarks, &TPieSeries::SetPieMarks)
    .Obj("PiePen", &TPieSeries::PiePen, &TChartSeries::SetPen)
    .Obj("PieValues", &TPieSeries::PieValues)
    .Int("RotationAngle", &TCircledSeries::GetRotationAngle, &TCircledSeries::SetRotationAngle).Default(0)
    .Int("Transparency", &TPieSeries::GetTransparency, &TPieSeries::SetTransparency).Default(0)
    .Bool("UsePatterns", &TPieSeries::GetUsePatterns, &TPieSeries::SetUsePatterns).Default(false)
QMX_END_CLASS()
// clang-format on

namespace {

constexpr double kPi = std::numbers::pi;

// dy counts upwards, as the sine of an angle does, while screen Y grows downwards; hence the
// minus.
TPoint Moved(TPoint p, int dx, int dy) { return TPoint{p.X + dx, p.Y - dy}; }

// The panel's chart rectangle and its size and centre.
void SetPanelPlotRect(TCustomPlotPanel& panel, const TRect& r) {
    // The five fields describe one rectangle and have to change together. Halves are cut to whole
    // pixels: Left 10 and Right 111 give a width of 101 and a centre of 60.
    panel.PlotRect = r;
    panel.PlotWidth = r.Right - r.Left;
    panel.PlotHeight = r.Bottom - r.Top;
    panel.PlotXCenter = (r.Left + r.Right) / 2;
    panel.PlotYCenter = (r.Top + r.Bottom) / 2;
}

// The sample labels, in turn.
constexpr const char* kSampleLabels[] = {"Cars",  "Phones",    "Tables", "Monitors",
                                         "Lamps", "Keyboards", "Bikes",  "Chairs"};

}  // namespace

// ---- TSliceValueList ------------------------------------------------------------------------
int TSliceValueList::GetValue(int index) const {
    // The list may be shorter than the series has points. An index without an entry reads as 0,
    // which for explosions means that the slice stays in place.
    return index >= 0 && index < Count() ? values_[static_cast<size_t>(index)] : 0;
}

// Fills the gap up to the index with zeros, so setting entry 3 of an empty list leaves four
// entries. The list grows even when the new value is 0, but then nothing is repainted.
void TSliceValueList::SetValue(int index, int v) {
    if (index < 0) return;
    GrowTo(index + 1);
    int& slot = values_[static_cast<size_t>(index)];
    if (slot == v) return;
    slot = v;
    if (pie_) pie_->Repaint();
}

// Later entries move down by one, as the points do. An index without an entry is ignored, so
// DeletePoint can call this for lists that are shorter than the point count.
void TSliceValueList::Delete(int index) {
    if (index >= 0 && index < Count()) values_.erase(values_.begin() + index);
}

// Only lengthens the list; a smaller count leaves it as it is.
void TSliceValueList::GrowTo(int count) {
    if (Count() < count) values_.resize(static_cast<size_t>(count), 0);
}

// Does nothing unless both entries exist. SwapValueIndex therefore grows the list first, or a
// value would stay behind at its old index.
void TSliceValueList::Exchange(int a, int b) {
    if (a < 0 || b < 0 || a >= Count() || b >= Count()) return;
    std::swap(values_[static_cast<size_t>(a)], values_[static_cast<size_t>(b)]);
}

// ---- TPieOtherSlice -------------------------------------------------------------------------
TPieOtherSlice::TPieOtherSlice(TPieSeries* owner) : owner_(owner) {}

TPieOtherSlice::~TPieOtherSlice() = default;

// The owner is repainted because the colour, style, text and limit take effect only when
// BeforeChartDraw builds the other slice again.
void TPieOtherSlice::Changed() {
    if (owner_) owner_->Repaint();
}

void TPieOtherSlice::SetColor(TColor v) {
    if (color_ == v) return;
    color_ = v;
    Changed();
}

void TPieOtherSlice::SetStyle(TPieOtherStyle v) {
    if (style_ == v) return;
    style_ = v;
    Changed();
}

// The fallback is applied on reading; text_ itself stays empty, so an unset text can still be told
// from one set to "Other".
std::string TPieOtherSlice::SliceText() const { return text_.empty() ? std::string("Other") : text_; }

void TPieOtherSlice::SetText(const std::string& v) {
    if (text_ == v) return;
    text_ = v;
    Changed();
}

// The limit below which BeforeChartDraw groups a point. The style decides whether it is compared
// with a percentage of the total or with the plain magnitude.
void TPieOtherSlice::SetValue(double v) {
    if (value_ == v) return;
    value_ = v;
    Changed();
}

// Creates the legend on the first call, even though the method is const. Code that must not bring
// one into being, such as the drawing and the Stored test, asks LegendIfAny instead.
TChartLegend* TPieOtherSlice::GetLegend() const {
    if (!legend_) {
        TCustomAxisPanel* chart = owner_ ? dynamic_cast<TCustomAxisPanel*>(owner_->ParentChart()) : nullptr;
        legend_ = std::make_unique<TChartLegend>(chart);
        // Starts hidden, so that merely reading the property does not make DrawVisiblePoints draw
        // a second legend.
        legend_->SetVisible(false);
        legend_->SetShownSeries(owner_);
    }
    return legend_.get();
}

// Copies the settings into this slice's own legend and never keeps the pointer passed in. Null
// deletes the legend, after which a pointer obtained earlier from GetLegend no longer holds.
void TPieOtherSlice::SetLegend(const TChartLegend* v) {
    if (!v) {
        legend_.reset();
        return;
    }
    TChartLegend* legend = GetLegend();
    legend->Assign(*v);
    // Set again after Assign, so that the legend lists this slice's owner whatever the copied
    // settings brought along.
    legend->SetShownSeries(owner_);
}

// The chart is given to a legend when it is constructed, so changing charts means building a new
// legend and copying the settings over. Pointers to the old one end here. Without a legend there
// is nothing to move, as GetLegend takes the current chart when it makes one.
void TPieOtherSlice::MoveLegendTo(TCustomAxisPanel* chart) {
    if (!legend_ || legend_->Chart() == chart) return;
    auto moved = std::make_unique<TChartLegend>(chart);
    moved->Assign(*legend_);
    moved->SetShownSeries(owner_);
    legend_ = std::move(moved);
}

// Copies the fields directly, without the setters and their repaints. A source without a legend
// removes the one held here, and owner_ keeps pointing to this slice's own series.
void TPieOtherSlice::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TPieOtherSlice*>(&source);
    if (!s) return TPersistent::Assign(source);
    color_ = s->color_;
    SetLegend(s->legend_.get());
    style_ = s->style_;
    text_ = s->text_;
    value_ = s->value_;
}

// ---- TPieMarks ------------------------------------------------------------------------------
void TPieMarks::SetLegSize(int v) {
    if (legSize_ == v) return;
    legSize_ = v;
    if (series_) series_->Repaint();
}

void TPieMarks::SetVertCenter(bool v) {
    if (vertCenter_ == v) return;
    vertCenter_ = v;
    if (series_) series_->Repaint();
}

// series_ is not copied: these settings go on belonging to their own series.
void TPieMarks::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TPieMarks*>(&source);
    if (!s) return TPersistent::Assign(source);
    vertCenter_ = s->vertCenter_;
    legSize_ = s->legSize_;
}

// ---- construction ---------------------------------------------------------------------------
TPieSeries::TPieSeries(TComponent* owner) : TCircledSeries(owner) {
    // Both objects exist for the whole life of the series, and Assign, BeforeChartDraw and
    // DrawPointMark use them without a null test.
    otherSlice_ = std::make_unique<TPieOtherSlice>(this);
    pieMarks_ = std::make_unique<TPieMarks>(this);
    // The slices draw with the brush's gradient.
    Brush().SetGradientFactory([](TChangeHandler h) { return std::make_unique<TPlotGradient>(std::move(h)); });
    XValues().SetName("");
    YValues().SetName("Pie");
    Marks().SetVisible(true);
    Marks().GetCallout()->SetLength(8);
    Marks().GetCallout()->LengthDefault = 8;
    SetColorEachPoint(true);
    // Slices are placed by their order and size; CalcAngles reads no X values.
    XValuesMatter = false;
    // Has to follow the factory set above, since the gradient is taken from the brush. White is
    // the start colour, and SetGradientColors later puts the slice's own colour at the other end.
    if (TCustomPlotGradient* g = PieGradient()) {
        g->SetStartColor(clWhite);
        g->SetDirection(gdRadial);
    }
}

TPieSeries::~TPieSeries() = default;

// Gives null when the brush holds no gradient of this type, so callers have to test the result.
TCustomPlotGradient* TPieSeries::PieGradient() const {
    return dynamic_cast<TCustomPlotGradient*>(Brush().GetGradient());
}

// Works in two halves around the base call: plain settings before it, per-point lists after it. A
// source of another series type skips both halves and goes through the base class alone.
void TPieSeries::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TPieSeries*>(&source)) {
        angleSize_ = s->angleSize_;
        autoMarkPosition_ = s->autoMarkPosition_;
        dark3D_ = s->dark3D_;
        darkPen_ = s->darkPen_;
        explodeBiggest_ = s->explodeBiggest_;
        multiPie_ = s->multiPie_;
        usePatterns_ = s->usePatterns_;
        otherSlice_->Assign(*s->otherSlice_);
        pieMarks_->Assign(*s->pieMarks_);
    }
    TCircledSeries::Assign(source);
    // After the points: copying them clears the slice lists.
    if (const auto* s = dynamic_cast<const TPieSeries*>(&source)) {
        explodePercents_.Assign(s->explodePercents_);
        sliceDepths_.Assign(s->sliceDepths_);
    }
    // Runs for a source of any type, so a pie filled from another kind of series still gets a
    // colour for each slice.
    SetColorEachPoint(true);
}

// A legend created before the series had a chart was built with a null chart, so it is rebuilt for
// the chart the series has now joined.
void TPieSeries::Added() {
    TCircledSeries::Added();
    otherSlice_->MoveLegendTo(dynamic_cast<TCustomAxisPanel*>(ParentChart()));
}

// The legend must not go on referring to the chart that was left. During destruction the rebuild
// is skipped, as the legend goes away with otherSlice_.
void TPieSeries::Removed() {
    TCircledSeries::Removed();
    if (!IsDestroying()) otherSlice_->MoveLegendTo(nullptr);
}

// ---- settings -------------------------------------------------------------------------------
void TPieSeries::SetEdgeStyle(TEdgeStyle v) {
    if (edgeStyle_ == v) return;
    edgeStyle_ = v;
    Repaint();
}

void TPieSeries::SetMultiPie(TMultiPie v) {
    if (multiPie_ == v) return;
    multiPie_ = v;
    Repaint();
}

void TPieSeries::SetTransparency(TPlotTransparency v) {
    if (transparency_ == v) return;
    transparency_ = v;
    Repaint();
}

// Applies the value at once as well as on later draws. This matters for 0: DrawVisiblePoints
// applies only values above 0, so the step that moves the biggest slice back in happens here.
void TPieSeries::SetExplodeBiggest(int v) {
    SetIntegerField(explodeBiggest_, v);
    ApplyExplodeBiggest();
}

void TPieSeries::SetGradientBright(int v) {
    SetIntegerField(gradientBright_, v);
    // SetGradientColors leaves the start colour alone when the brightness is 0. White has to be
    // restored here, or the last darkened or brightened colour would remain.
    if (v == 0)
        if (TCustomPlotGradient* g = PieGradient()) g->SetStartColor(clWhite);
}

// Null leaves the present settings untouched; the object itself is never replaced.
void TPieSeries::SetOtherSlice(const TPieOtherSlice* v) {
    if (v) otherSlice_->Assign(*v);
}

void TPieSeries::SetPieMarks(const TPieMarks* v) {
    if (v) pieMarks_->Assign(*v);
}

// ---- grouping and angles --------------------------------------------------------------------
bool TPieSeries::IsGrouped(int index) const {
    // grouped_ is filled by BeforeChartDraw and may be shorter than the point list, for example
    // after points were added. A point without a flag counts as not grouped.
    return index >= 0 && index < PointCount() && static_cast<size_t>(index) < grouped_.size() &&
        grouped_[static_cast<size_t>(index)] != 0;
}

// The other slice is an ordinary point known by its special X value, so it can be found again
// after sorting has changed its index.
void TPieSeries::RemoveOtherSlice() {
    const int index = XValues().Locate(kOtherSliceX);
    if (index >= 0) DeletePoint(index);
}

// Builds the other slice from scratch for each draw: the old one is removed, the flags are reset,
// small points are flagged and their sum is added as a new point. Flagged points stay in the
// series and are only skipped when slices are drawn.
void TPieSeries::BeforeChartDraw() {
    TCircledSeries::BeforeChartDraw();
    // A mark the user moved stays with the other slice made anew.
    std::optional<TSeriesMarkPosition> otherMark;
    // The position is copied now because the sort and the removal below change the indexes. For
    // the same reason RemoveOtherSlice looks the point up again instead of using this index.
    const int other = XValues().Locate(kOtherSliceX);
    if (other >= 0)
        if (const TSeriesMarkPosition* p = Marks().Positions().GetPosition(other); p && p->Custom) otherMark = *p;
    if (PieValues().GetOrder() != loNone) PieValues().Sort();
    RemoveOtherSlice();
    // Empty angles are the signal for DrawVisiblePoints and DrawPointMark to run CalcAngles on the
    // new points.
    angles_.clear();
    // The points keep their X values: a series changed to a pie and on to
    // another type draws its points where they were.
    grouped_.assign(static_cast<size_t>(PointCount()), 0);
    if (otherSlice_->GetStyle() == poNone) return;
    // Taken after the old other slice is gone, as it would otherwise count its points a second
    // time.
    const double total = YValues().SumOfAbsValues();
    // Covers a total of zero, which cannot be divided by, and also one that is not a number, since
    // every comparison with it is false.
    if (!(total > 0)) return;
    double grouped = 0;
    bool any = false;
    const int count = PointCount();
    for (int i = 0; i < count; ++i) {
        const double magnitude = std::fabs(YValues().Values()[static_cast<size_t>(i)]);
        // With poBelowPercent, the values 100, 60, 30 and 10 have a total of 200 and become 50,
        // 30, 15 and 5 percent. A limit of 10 then groups just the last one. The test is strict,
        // so a slice of exactly 10 percent stays on its own.
        const double v = otherSlice_->GetStyle() == poBelowPercent ? magnitude * 100 / total : magnitude;
        if (v < otherSlice_->GetValue()) {
            grouped += magnitude;
            grouped_[static_cast<size_t>(i)] = 1;
            any = true;
        }
    }
    if (!any) return;
    const int index = AddPointXY(kOtherSliceX, grouped, otherSlice_->SliceText(), otherSlice_->GetColor());
    // The new point need not land at the end, so a flag goes in at the same index to keep the
    // later flags beside their points. It is 0 because the other slice itself is drawn. An index
    // equal to the size appends.
    if (index >= 0 && static_cast<size_t>(index) <= grouped_.size())
        grouped_.insert(grouped_.begin() + index, 0);
    // The grouped values count once, in the other slice.
    YValues().DiscountAbsValues(grouped);
    if (otherMark && index >= 0) Marks().Positions().SetPosition(index, *otherMark);
}

// Lays the visible slices end to end from angle 0 by a running sum of magnitudes, so negative
// values get slices too. Grouped points add nothing to the sum and end where they start. The
// rotation is left out and has to be added by code that works with the raw angles.
void TPieSeries::CalcAngles() {
    const double full = angleSize_ * kPi / 180;
    const int count = PointCount();
    const auto y = YValues().Values();
    const int first = FirstVisibleIndex;
    const int last = std::min(LastVisibleIndex, count - 1);
    double total = 0;
    // With grouping, BeforeChartDraw has already taken the grouped amount off this sum. In its
    // example the list holds 100, 60, 30, 10 and the other slice's 10, and the sum reads 200
    // instead of 210, just what the drawn slices add up to.
    if (otherSlice_->GetStyle() != poNone || first == -1) {
        total = YValues().SumOfAbsValues();
    } else {
        for (int i = first; i <= last; ++i) total += std::fabs(y[static_cast<size_t>(i)]);
    }
    angles_.assign(static_cast<size_t>(count), TPieAngle{});
    if (first < 0) return;
    double running = 0;
    for (int i = first; i <= last; ++i) {
        TPieAngle& a = angles_[static_cast<size_t>(i)];
        // Reusing the previous end, rather than computing it again, leaves no gap or overlap
        // between neighbours.
        a.StartAngle = i == first ? 0 : angles_[static_cast<size_t>(i - 1)].EndAngle;
        // When all values are zero, the first visible point takes the whole pie and the others
        // start and end at its far edge with no width.
        if (total == 0) {
            a.EndAngle = full;
        } else {
            if (!IsGrouped(i)) running += std::fabs(y[static_cast<size_t>(i)]);
            // Values 1, 1 and 2 on a full circle end at 90, 180 and 360 degrees. When the sum
            // reaches the total, the exact full angle is used, so rounding cannot leave the pie
            // slightly open.
            a.EndAngle = running == total ? full : running * full / total;
            if (a.EndAngle - a.StartAngle > full) a.EndAngle = a.StartAngle + full;
        }
        a.MidAngle = (a.StartAngle + a.EndAngle) / 2;
    }
}

// Inactive pies take no cell in the grid. Without a chart the series counts as a single pie.
int TPieSeries::ActivePieCount() const {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return 1;
    int n = 0;
    for (const TChartSeries* s : chart->SeriesList())
        if (s->GetActive() && s->IsSameKind(*this)) ++n;
    return n;
}

// ---- slice geometry -------------------------------------------------------------------------
bool TPieSeries::Monochrome() const {
    ISeriesParentChart* chart = ParentChart();
    return chart && chart->ChartCanvas().GetMonochrome();
}

TCustomPlotPanel* TPieSeries::Panel() const {
    ISeriesParentChart* chart = ParentChart();
    return chart ? chart->ChartPanel() : nullptr;
}

// Patterns tell slices apart when asked for or when a monochrome canvas paints them all black. The
// remainder is taken twice because C++ keeps the sign: index 7 gives 1, and index -2 gives first
// -2, then 4. Index -1 stands for no point and stays solid.
TBrushStyle TPieSeries::SlicePattern(int index) const {
    static constexpr TBrushStyle kPatterns[] = {bsHorizontal, bsVertical, bsFDiagonal,
                                                bsBDiagonal,  bsCross,    bsDiagCross};
    if ((usePatterns_ || Monochrome()) && index != -1) return kPatterns[((index % 6) + 6) % 6];
    return bsSolid;
}

// The entry is a percentage of the series' depth: from 0 to 40, an entry of 25 ends the slice at
// 10. A slice without an entry takes the full depth.
int TPieSeries::SliceDepth(int index) const {
    if (index < 0 || index >= sliceDepths_.Count()) return DepthEnd();
    return DepthStart() + RoundHalfEven(sliceDepths_.GetValue(index) * (DepthEnd() - DepthStart()) * 0.01);
}

// Gives the radii that reach the rim of a slice after it has moved out: 20 percent on a radius of
// 100 gives 120. Marks and point positions use them in place of an offset.
void TPieSeries::ExplodedRadii(int index, int& rx, int& ry) const {
    const double f = explodePercents_.GetValue(index) * 0.01 + 1;
    rx = RoundHalfEven(XRadius() * f);
    ry = RoundHalfEven(YRadius() * f);
}

// The shift runs along the middle of the slice, with dy counted upwards, so callers subtract it
// from Y. With a radius of 100 and 50 percent, a middle at 0 degrees gives 50, 0 and one at 90
// degrees gives 0, 50. It needs the angles and drawSliceSides_ to be set beforehand; otherwise it
// answers no shift.
void TPieSeries::ExplodeOffset(int index, int& dx, int& dy) const {
    dx = dy = 0;
    const int percent = explodePercents_.GetValue(index);
    if (!drawSliceSides_ || percent <= 0 || index < 0 || index >= static_cast<int>(angles_.size())) return;
    const double a = angles_[static_cast<size_t>(index)].MidAngle + RotationRadians();
    const double p = percent * 0.01;
    dx = RoundHalfEven(std::cos(a) * XRadius() * p);
    dy = RoundHalfEven(std::sin(a) * YRadius() * p);
}

void TPieSeries::PreparePiePen(int index) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    // A positive darkPen_ draws the border in the slice's own colour, darkened by 255 less that
    // number: 32 passes 223. Zero, or an index without a point, keeps the pen's colour.
    const TColor color =
        darkPen_ <= 0 || index < 0 ? PiePen().GetColor() : DarkenColor(PointColor(index), 255 - darkPen_);
    chart->ChartCanvas().SelectPenWithColor(PiePen(), color);
}

// The sign of the brightness selects the start colour: -40 darkens the slice colour by 40, and 40
// brightens it by 40. At 0 the start colour is left as it stands.
void TPieSeries::SetGradientColors(TCustomPlotGradient& gradient, TColor color) const {
    gradient.SetEndColor(color);
    if (gradientBright_ < 0) gradient.SetStartColor(DarkenColor(color, -gradientBright_));
    else if (gradientBright_ > 0) gradient.SetStartColor(BrightenColor(color, gradientBright_));
}

void TPieSeries::ApplyExplodeBiggest() {
    const int count = PointCount();
    if (count == 0) return;
    ISeriesParentChart* chart = ParentChart();
    int index = -1;
    const auto y = YValues().Values();
    // With paging on, only the current page is searched, so that the slice pulled out is one on
    // view. Among equal values the strict comparison keeps the first.
    if (chart && chart->GetMaxPointsPerPage() > 0 && FirstVisibleIndex >= 0) {
        const int last = std::min(LastVisibleIndex, count - 1);
        for (int i = FirstVisibleIndex; i <= last; ++i)
            if (index < 0 || y[static_cast<size_t>(i)] > y[static_cast<size_t>(index)]) index = i;
    } else {
        index = YValues().Locate(YValues().LargestValue());
    }
    if (index >= 0) explodePercents_.SetValue(index, explodeBiggest_);
}

// ---- drawing --------------------------------------------------------------------------------
void TPieSeries::MultiPieLayout() {
    // Gives each active pie its own cell of the chart rectangle, filled row by row in the order of
    // the series list. A single pie keeps the whole rectangle.
    const int n = ActivePieCount();
    ISeriesParentChart* chart = ParentChart();
    TCustomPlotPanel* panel = Panel();
    if (n < 2 || !chart || !panel) return;
    // Counts the active pies ahead of this one, which is the number of its cell.
    int k = 0;
    for (const TChartSeries* s : chart->SeriesList()) {
        if (s == this) break;
        if (s->GetActive() && s->IsSameKind(*this)) ++k;
    }
    // Both counts come from the square root. Five pies have 2.24, giving 2 columns and, from 2.74,
    // 3 rows; the fourth pie, with k 3, goes to column 1, row 1. Four pies give 2.5 for the rows,
    // which rounds half to even to 2.
    const int columns = std::max(1, RoundHalfEven(std::sqrt(static_cast<double>(n))));
    const int rows = std::max(1, RoundHalfEven(std::sqrt(static_cast<double>(n)) + 0.5));
    const TRect r = chart->GetPlotRect();
    const int w = (r.Right - r.Left) / columns;
    const int h = (r.Bottom - r.Top) / rows;
    const int col = k % columns, row = k / columns;
    const TRect cell{r.Left + col * w, r.Top + row * h, r.Left + (col + 1) * w, r.Top + (row + 1) * h};
    SetPanelPlotRect(*panel, chart->ChartCanvas().ProjectRect(cell, 0));
}

void TPieSeries::FireBeforeDrawValues() {
    if (ISeriesParentChart* chart = ParentChart()) {
        // Saved before the layout narrows the panel. If it were not put back after the draw, the
        // next pie would divide this pie's cell instead of the whole rectangle.
        savedChartRect_ = chart->GetPlotRect();
        chartRectSaved_ = true;
    }
    if (multiPie_ == mpAutomatic) MultiPieLayout();
    TCircledSeries::FireBeforeDrawValues();
}

void TPieSeries::FireAfterDrawValues() {
    // The flag pairs each restore with one save, so a call without a preceding save leaves the
    // panel alone.
    if (chartRectSaved_) {
        chartRectSaved_ = false;
        if (TCustomPlotPanel* panel = Panel(); panel && panel->PlotRect != savedChartRect_) {
            SetPanelPlotRect(*panel, savedChartRect_);
        }
    }
    TCircledSeries::FireAfterDrawValues();
}

// Without grouping, the range is one page of point indexes. CalcAngles then sums that range alone,
// so each page fills a whole pie of its own.
void TPieSeries::CalcVisiblePointRange() {
    if (otherSlice_->GetStyle() != poNone) {
        TCircledSeries::CalcVisiblePointRange();
        return;
    }
    PageIndexRange(FirstVisibleIndex, LastVisibleIndex);
}

// Sorts the visible slices by how far their middle lies from a quarter of the pie's angle, nearest
// first. On a full circle that quarter is 90 degrees, the back of a tilted pie. Middles of 45, 135
// and 270 degrees have distances of 45, 45 and 180, so the front slice comes last.
std::vector<int> TPieSeries::DrawOrder() const {
    std::vector<int> order = IndexRangeClosed(FirstVisibleIndex, std::min(LastVisibleIndex, PointCount() - 1));
    const double full = angleSize_ * kPi / 180;
    const double quarter = full / 4;
    auto distance = [&](int i) {
        double a = (static_cast<size_t>(i) < angles_.size() ? angles_[static_cast<size_t>(i)].MidAngle : 0) +
            RotationRadians();
        if (a > full) a -= full;
        if (a <= quarter) return quarter - a;
        if (a - quarter <= kPi) return a - quarter;
        // Beyond half a turn the way round the other side is shorter: on a full circle, 350
        // degrees is 260 past the quarter, hence 100 away.
        return full - (a - quarter);
    };
    std::vector<double> d(order.size());
    for (size_t j = 0; j < order.size(); ++j) d[j] = distance(order[j]);
    // The callbacks receive positions, not point indexes. The distances therefore have to be
    // swapped together with the order, or a slice would be compared by another's distance.
    SortWithCallbacks(
        0, static_cast<int>(order.size()) - 1,
        [&](int a, int b) {
            const double da = d[static_cast<size_t>(a)], db = d[static_cast<size_t>(b)];
            return da < db ? -1 : (da > db ? 1 : 0);
        },
        [&](int a, int b) {
            std::swap(order[static_cast<size_t>(a)], order[static_cast<size_t>(b)]);
            std::swap(d[static_cast<size_t>(a)], d[static_cast<size_t>(b)]);
        });
    return order;
}

void TPieSeries::DrawVisiblePoints() {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    // Repeated on each draw, as the points or the page may have changed since the property was
    // set.
    if (explodeBiggest_ > 0) ApplyExplodeBiggest();
    const int last = std::min(LastVisibleIndex, PointCount() - 1);
    // Finds the visible slice that is pulled out furthest; -1 means that none is.
    int most = -1;
    for (int i = std::max(0, FirstVisibleIndex); FirstVisibleIndex >= 0 && i <= last; ++i)
        if (explodePercents_.GetValue(i) > 0 &&
            (most < 0 || explodePercents_.GetValue(i) > explodePercents_.GetValue(most)))
            most = i;
    // The angles and then drawSliceSides_ have to be ready before ExplodeOffset below, which
    // answers no shift without them.
    if (angles_.empty()) CalcAngles();
    drawSliceSides_ = most >= 0 || sliceDepths_.Count() > 0;
    if (most >= 0) {
        int dx, dy;
        ExplodeOffset(most, dx, dy);
        // Makes room for the slice that moves out: half its shift is taken off each side, so a dx
        // of 30 moves Left and Right in by 15 each. The sizes and radii are then worked out again
        // from the smaller circle, as the slices are drawn with them.
        TRect r = CircleRect();
        r.Left += std::abs(dx) / 2;
        r.Right -= std::abs(dx) / 2;
        r.Top += std::abs(dy) / 2;
        r.Bottom -= std::abs(dy) / 2;
        SetCircleRect(r);
        CalcCircleSize();
        ApplyRadius();
    }
    TCanvas3D& canvas = chart->ChartCanvas();
    // Shadow and emboss come before the slices so that the slices cover them.
    if (Shadow().GetVisible()) Shadow().DrawEllipse(canvas, CircleRect(), DepthEnd() - 10);
    if (Emboss().GetVisible()) Emboss().DrawEllipse(canvas, CircleRect(), DepthEnd() - 10);

    // A flat pie, or a closed one with no slice moved out and no depths of its own, shows no cut
    // faces, so the order of the slices does not matter and the base class can draw them.
    if (!chart->GetView3D() || (!drawSliceSides_ && angleSize_ == 360)) {
        TCircledSeries::DrawVisiblePoints();
    } else {
        // Slices further back first, so nearer ones cover them.
        const bool partial = !drawSliceSides_;
        for (int i : DrawOrder()) {
            // In an open pie with no slice moved out, the inner faces touch their neighbours. Only
            // the first and last slices have a face in the open, so only they draw their sides.
            if (partial) drawSliceSides_ = i == FirstVisibleIndex || i == LastVisibleIndex;
            TEntityScope entity(canvas, std::to_string(i), Visuals().Existing(i), canvas.SupportsEntities);
            DrawPoint(i);
        }
        if (partial) drawSliceSides_ = false;
    }

    if (TChartLegend* legend = otherSlice_->LegendIfAny(); legend && legend->GetVisible()) {
        // While currentLegend_ is set, GetPointCount and LegendIndexToValueIndex answer with the
        // grouped points. The destructor clears it even if drawing throws, so the main legend does
        // not list them afterwards.
        struct TClear {
            const TChartLegend*& Current;
            ~TClear() { Current = nullptr; }
        } clear{currentLegend_};
        currentLegend_ = legend;
        legend->Draw();
    }
}

// Sets up brush and pen for one slice and then has DrawSlice draw it. Circles under 5 pixels
// either way are skipped, and so are grouped points, which the other slice stands for.
void TPieSeries::DrawPoint(int index) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart || CircleWidth() < 5 || CircleHeight() < 5 || IsGrouped(index)) return;
    // The pattern has to be on the brush before SetBrushCanvas passes that brush to the canvas.
    Brush().SetStyle(SlicePattern(index));
    const TColor color = Monochrome() ? clBlack : PointColor(index);
    TCanvas3D& canvas = chart->ChartCanvas();
    if (color == clNone) {
        canvas.Brush().SetStyle(bsClear);
    } else {
        // The canvas takes a copy of the gradient: its colours are set first.
        if (TCustomPlotGradient* g = PieGradient(); g && g->GetVisible()) SetGradientColors(*g, color);
        chart->SetBrushCanvas(color, Brush(), EffectiveBackColor());
    }
    PreparePiePen(index);
    DrawSlice(index);
}

void TPieSeries::DrawSlice(int index) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart || index < 0 || index >= static_cast<int>(angles_.size())) return;
    const TPieAngle& a = angles_[static_cast<size_t>(index)];
    int dx, dy;
    ExplodeOffset(index, dx, dy);
    TCanvas3D& canvas = chart->ChartCanvas();
    if (chart->GetView3D()) {
        if (Visuals().Existing(index)) return;
        // The stored angles leave out the rotation, so it is added to both ends here.
        canvas.DrawPie3D(CircleXCenter() + dx, CircleYCenter() - dy, XRadius(), YRadius(), DepthStart(),
                         SliceDepth(index), a.StartAngle + RotationRadians(), a.EndAngle + RotationRadians(), dark3D_,
                         drawSliceSides_, 0, bevelPercent_, transparency_);
        return;
    }
    // The ends fall on whole pixels, so a very thin slice can have both on the same one. The width
    // limit in the test below is in radians: 1 is about 57 degrees.
    const TPoint p1 = AngleToPoint(a.StartAngle, XRadius(), YRadius());
    const TPoint p2 = AngleToPoint(a.EndAngle, XRadius(), YRadius());
    // Coinciding ends draw the whole circle: only for a single point or a
    // slice really that wide, not for a sliver.
    if (p1 == p2 && PointCount() != 1 && !(a.EndAngle - a.StartAngle > 1)) return;
    const TRect& r = CircleRect();
    // The ends move by the same amount as the rectangle, which keeps the slice's shape while it
    // shifts.
    const TPoint q1 = Moved(p1, dx, dy), q2 = Moved(p2, dx, dy);
    canvas.Pie(r.Left + dx, r.Top - dy, r.Right + dx, r.Bottom - dy, q1.X, q1.Y, q2.X, q2.Y);
}

// Works out the arrow, the text box and an optional bend for one mark, starting at the rim of the
// slice where it ends up after any shift.
void TPieSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    if (IsGrouped(index)) return;
    int rx, ry;
    ExplodedRadii(index, rx, ry);
    // Marks may be asked for before the slices were drawn, when the angles are still empty.
    if (angles_.empty()) CalcAngles();
    if (index >= static_cast<int>(angles_.size())) return;
    const double m = angles_[static_cast<size_t>(index)].MidAngle;
    Marks().ZPosition = SliceDepth(index);
    position.ArrowStartFixed = true;
    TMarksCallout& callout = *Marks().GetCallout();
    const int distance = callout.GetDistance();
    // The arrow starts at the gap and ends at the gap plus the length: with a radius of 100, a
    // distance of 5 and a length of 8 it runs from 105 to 113.
    const int l = callout.GetLength() + distance;
    position.ArrowEnd = AngleToPoint(m, rx + l, ry + l);
    position.ArrowStart = AngleToPoint(m, rx + distance, ry + distance);
    const bool right = position.ArrowEnd.X > CircleXCenter();
    const bool below = position.ArrowEnd.Y > CircleYCenter();
    // The box grows away from the pie, so one of its corners meets the arrow's end. Above the
    // centre, an end at Y 50 and a height of 20 put the top at 30.
    position.TopLeft.X = right ? position.ArrowEnd.X : position.ArrowEnd.X - position.Width;
    position.TopLeft.Y = below ? position.ArrowEnd.Y : position.ArrowEnd.Y - position.Height;
    // Moves the arrow's end to the middle of the box's side, 40 in the same example. The box has
    // been placed already and stays where it is.
    if (pieMarks_->GetVertCenter()) position.ArrowEnd.Y += below ? position.Height / 2 : -(position.Height / 2);
    const int leg = pieMarks_->GetLegSize();
    // The leg is a level stretch at the outer end of the arrow, which is why the bend takes its Y
    // from the arrow's end.
    if (leg != 0) {
        position.HasBend = true;
        if (right) {
            // A leg longer than the arrow is wide would put the bend behind the start, and the
            // line would double back. The bend is then set at the start's X and the box is pushed
            // outwards. With a start of 100, an end of 110 and a leg of 20, the bend is at 100 and
            // the end at 130; with an end of 140, the bend is at 120 and nothing moves.
            if (position.ArrowEnd.X - leg < position.ArrowStart.X) {
                position.BendPoint.X = position.ArrowStart.X;
                position.ArrowEnd.X += leg;
                position.TopLeft.X = position.ArrowEnd.X;
            } else {
                position.BendPoint.X = position.ArrowEnd.X - leg;
            }
        } else {
            // The mirror case: a start of 100, an end of 90 and a leg of 20 put the bend at 100
            // and the end at 80, with the box's right edge against it.
            if (position.ArrowStart.X < position.ArrowEnd.X + leg) {
                position.BendPoint.X = position.ArrowStart.X;
                position.ArrowEnd.X = position.ArrowStart.X - leg;
                position.TopLeft.X = position.ArrowEnd.X - position.Width;
            } else {
                position.BendPoint.X = position.ArrowEnd.X + leg;
            }
        }
        position.BendPoint.Y = position.ArrowEnd.Y;
    } else {
        position.HasBend = false;
        position.BendPoint = TPoint{0, 0};
    }
    // Comes once the arrow and box are complete and before the base class draws them.
    if (autoMarkPosition_) Marks().MoveAboveOverlaps(FirstVisibleIndex, index, position);
    TCircledSeries::DrawPointMark(index, text, position);
}

// ---- 3D view and gallery --------------------------------------------------------------------
void TPieSeries::Apply3DViewDefaults() {
    TCustomPlotPanel* panel = Panel();
    if (!panel) return;
    TView3DOptions& view = panel->View3DOptions();
    view.SetOrthogonal(false);
    view.SetRotation(360);
    view.SetElevation(315);
    view.SetPerspective(0);
    view.SetTilt(0);
}

void TPieSeries::ApplyGalleryView() {
    TCustomPlotPanel* panel = Panel();
    if (!panel) return;
    TView3DOptions& view = panel->View3DOptions();
    view.SetOrthogonal(false);
    view.SetRotation(0);
    view.SetElevation(305);
}

void TPieSeries::GalleryChanged3D(bool is3D) {
    if (TCustomPlotPanel* panel = Panel()) panel->SetView3D(is3D);
    ApplyGalleryView();
    // The flat pie is kept round, while the 3D one is left free to fill its rectangle.
    SetCircled(!is3D);
}

void TPieSeries::SetupAsGalleryThumbnail(bool coloredPalette, int index) {
    TCircledSeries::SetupAsGalleryThumbnail(coloredPalette, index);
    // Thumbnails show the same sample slices each time.
    TChartRandom random(static_cast<uint32_t>(index + 1));
    FillSampleValues(random, 8);
    if (auto* chart = dynamic_cast<TCustomAxisPanel*>(ParentChart())) chart->SetChart3DPercent(75);
    Marks().GetCallout()->SetLength(0);
    Marks().SetDrawEvery(1);
    if (TCustomPlotGradient* g = PieGradient()) g->SetVisible(true);
    ApplyGalleryView();
    SetColorEachPoint(coloredPalette);
}

// The cases 1 to 7 of ApplyGallerySubType follow the order of these names, so moving or inserting
// a name means renumbering the cases.
void TPieSeries::AddGallerySubTypes(const TGallerySubTypeCallback& add) {
    TCircledSeries::AddGallerySubTypes(add);
    for (const char* name : {"Patterns", "Exploded", "Shadow", "Marks", "Semi Pie", "No Border", "Dark Border"})
        add(name);
}

void TPieSeries::ApplyGallerySubType(int index) {
    switch (index) {
        case 1:
            SetUsePatterns(true);
            if (TCustomPlotGradient* g = PieGradient()) g->SetVisible(false);
            break;
        case 2: SetExplodeBiggest(30); break;
        case 3:
            Shadow().SetHorizSize(10);
            Shadow().SetVertSize(10);
            break;
        case 4:
            Marks().SetVisible(true);
            // The points are replaced so that the two new ones make up the whole pie, at 30 and 70
            // percent.
            ClearPoints();
            AddValue(30, "A");
            AddValue(70, "B");
            break;
        case 5: SetAngleSize(180); break;
        case 6: PiePen().SetVisible(false); break;
        case 7: SetDarkPen(32); break;
        default: TCircledSeries::ApplyGallerySubType(index);
    }
}

// The added 1 keeps a draw of 0 from producing a slice without width. After eight points the
// labels start again from the first.
void TPieSeries::AddRandomSamples(TChartRandom& random, int count, bool) {
    for (int i = 0; i < count; ++i)
        AddValue(1 + random.Next(1000), kSampleLabels[i % std::size(kSampleLabels)], clDefault);
}

// ---- positions, extremes, hit test ----------------------------------------------------------
void TPieSeries::ScreenPosOfPoint(int index, int& x, int& y) const {
    // Places the point at the middle of the slice's outer edge, moved out with the slice. Until
    // the angles are worked out, the base class answers.
    if (index >= 0 && index < static_cast<int>(angles_.size())) {
        int rx, ry;
        ExplodedRadii(index, rx, ry);
        const TPoint p = AngleToPoint(angles_[static_cast<size_t>(index)].MidAngle, rx, ry);
        x = p.X;
        y = p.Y;
        return;
    }
    TCircledSeries::ScreenPosOfPoint(index, x, y);
}

int TPieSeries::ScreenXOfPoint(int index) const {
    // This X value only marks the other slice and is no place on an axis, so it is not converted.
    if (index >= 0 && index < PointCount() && XValues().Values()[static_cast<size_t>(index)] == kOtherSliceX) return 0;
    return TCircledSeries::ScreenXOfPoint(index);
}

// The axis gets its own limits back rather than those of the data, so a pie does not stretch it.
// Without an axis the answer is 0.
double TPieSeries::LargestXValue() const { return HorizAxisRef() ? HorizAxisRef()->GetMaximum() : 0; }
double TPieSeries::SmallestXValue() const { return HorizAxisRef() ? HorizAxisRef()->GetMinimum() : 0; }
double TPieSeries::LargestYValue() const { return VertAxisRef() ? VertAxisRef()->GetMaximum() : 0; }
double TPieSeries::SmallestYValue() const { return VertAxisRef() ? VertAxisRef()->GetMinimum() : 0; }

// Asks the base class first, then tests each slice as a polygon in screen coordinates, shifted the
// way it was drawn. Before the first draw there are no angles and so no hit.
int TPieSeries::PointIndexAt(int x, int y) {
    const int inherited = TCircledSeries::PointIndexAt(x, y);
    if (inherited != -1) return inherited;
    ISeriesParentChart* chart = ParentChart();
    if (!chart || angles_.empty()) return -1;
    TCanvas3D& canvas = chart->ChartCanvas();
    // Points may have been added or deleted since the angles were worked out, so the shorter of
    // the two counts is the limit.
    const int count = std::min(PointCount(), static_cast<int>(angles_.size()));
    TPoint polygon[32];
    for (int i = 0; i < count; ++i) {
        const TPieAngle& a = angles_[static_cast<size_t>(i)];
        int dx, dy;
        ExplodeOffset(i, dx, dy);
        auto at = [&](TPoint p) { return canvas.ProjectToScreen(p.X + dx, p.Y - dy, DepthEnd()); };
        polygon[0] = at(AngleToPoint(a.StartAngle, XRadius(), YRadius()));
        polygon[1] = at(TPoint{CircleXCenter(), CircleYCenter()});
        // The 32 corners are the start of the rim, the centre and 30 rim points running back from
        // the end. For a slice from 0 to 90 degrees the step is 3, the points go 90, 87 and so on
        // down to 3, and the outline closes at 0.
        const double step = (a.EndAngle - a.StartAngle) / 30;
        for (int k = 0; k < 30; ++k) polygon[2 + k] = at(AngleToPoint(a.EndAngle - k * step, XRadius(), YRadius()));
        if (IsPointInPolygon(TPoint{x, y}, polygon)) return i;
    }
    return -1;
}

// ---- points ---------------------------------------------------------------------------------
void TPieSeries::ClearPoints() {
    // All four are indexed by point; left in place, their entries would apply to whatever points
    // are added next.
    explodePercents_.Clear();
    sliceDepths_.Clear();
    angles_.clear();
    grouped_.clear();
    TCircledSeries::ClearPoints();
}

// Removes the point's entry from each list in the same step, so that the points after it keep
// their own flags, explosions and depths.
void TPieSeries::DeletePoint(int index) {
    TCircledSeries::DeletePoint(index);
    if (index >= 0 && static_cast<size_t>(index) < grouped_.size()) grouped_.erase(grouped_.begin() + index);
    explodePercents_.Delete(index);
    sliceDepths_.Delete(index);
}

void TPieSeries::SwapValueIndex(int a, int b) {
    TCircledSeries::SwapValueIndex(a, b);
    if (a >= 0 && b >= 0 && static_cast<size_t>(a) < grouped_.size() && static_cast<size_t>(b) < grouped_.size())
        std::swap(grouped_[static_cast<size_t>(a)], grouped_[static_cast<size_t>(b)]);
    for (TSliceValueList* list : {&explodePercents_, &sliceDepths_}) {
        // An empty list stays empty. Growing the depths here would give the slices entries of 0
        // and make DrawVisiblePoints draw their sides.
        if (list->Count() == 0) continue;
        // Exchange needs both entries: with three points and a single entry of 30, swapping 0 and
        // 2 first grows the list to 30, 0, 0 and then gives 0, 0, 30.
        list->GrowTo(PointCount());
        list->Exchange(a, b);
    }
}

void TPieSeries::SortByOrder() {
    XValues().SetOrder(loAscending);
    Repaint();
}

void TPieSeries::WriteData(TStream& stream, std::string_view codePage) {
    // The other slice is derived from the remaining points, so it is not written with them; the
    // next BeforeChartDraw makes it again.
    RemoveOtherSlice();
    TCircledSeries::WriteData(stream, codePage);
}

// ---- legend ---------------------------------------------------------------------------------
int TPieSeries::GetPointCount() const {
    // The main legend counts the points that are not grouped, the other slice among them. The
    // other slice's legend, while it draws, counts the grouped ones.
    const bool wantGrouped = currentLegend_ != nullptr;
    int n = 0;
    for (int i = 0; i < PointCount(); ++i)
        if (IsGrouped(i) == wantGrouped) ++n;
    return n;
}

int TPieSeries::LegendIndexToValueIndex(int index) const {
    const bool wantGrouped = currentLegend_ != nullptr;
    int k = index;
    for (int i = 0; i < PointCount(); ++i)
        if (IsGrouped(i) == wantGrouped && k-- == 0) return i;
    return index;
}

void TPieSeries::PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle) {
    TCircledSeries::PrepareLegendCanvas(index, backColor, brushStyle);
    PreparePiePen(index);
    // Set after the base call, so that the symbol shows the same pattern as its slice.
    brushStyle = SlicePattern(index);
}

void TPieSeries::DrawLegendSymbol(int index, const TRect& r) {
    ISeriesParentChart* chart = ParentChart();
    TCustomPlotGradient* g = PieGradient();
    if (chart && g && g->GetVisible() && index >= 0) {
        const TColor color = Monochrome() ? clBlack : PointColor(index);
        if (color != clNone)
            if (auto* canvasGradient = dynamic_cast<TCustomPlotGradient*>(chart->ChartCanvas().GetGradient())) {
                // The slice's colours go into the canvas's own gradient, after the copy that would
                // overwrite them. The series' gradient is not altered by drawing a legend.
                canvasGradient->AssignGradient(*g);
                canvasGradient->SetVisible(true);
                SetGradientColors(*canvasGradient, color);
            }
    }
    TCircledSeries::DrawLegendSymbol(index, r);
}

}  // namespace qmx
