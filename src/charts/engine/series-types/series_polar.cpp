/*
 * Draws polar, radar and polar bar series, where a point is an angle and a value and the value
 * becomes a distance from the circle's centre. FireBeforeDrawValues must settle the circle's
 * geometry before points are placed; the first active series of a class also paints the circle
 * there, and the grid is painted there or, when it belongs in front, by the last series in
 * FireAfterDrawValues. RadialPosition turns angle and value into pixels for painting and hit
 * testing alike. During DrawVisiblePoints the positions are cached, and oldX_ and oldY_ carry the
 * line from one DrawPoint to the next. The radar spreads its points evenly over a ring count set
 * in BeforeChartDraw, which also turns the circles into polygons.
 */
#include "charts/engine/series_types.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "charts/canvas/panel.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TCustomPolarSeries, TCircledSeries)
QMX_END_CLASS()
// clang-format on

namespace {

constexpr double kPiSeriesPolar = std::numbers::pi;
// Angles are kept in degrees throughout, while AngleToPoint is given radians; this factor converts
// at the call.
constexpr double kDegree = kPiSeriesPolar / 180.0;
// Distances beyond this are far off any screen; keeping them finite keeps
// the pixel arithmetic saturating rather than overflowing.
constexpr double kDistanceLimit = 1e9;

// A pointer to a member of the base class converts to one of the derived class C, which gives the
// property table the type of the class being published. It does not compile for a C that is not
// derived from TCustomPolarSeries.
template <class C>
TOnGetPolarLabel C::*CircleLabelEventOf() {
    return static_cast<TOnGetPolarLabel C::*>(&TCustomPolarSeries::OnGetCircleLabel);
}
using TPointerStyleEvent = TEvent<TSeriesPointerStyle(TChartSeries&, int)>;
template <class C>
TPointerStyleEvent C::*PointerStyleEventOf() {
    return static_cast<TPointerStyleEvent C::*>(&TCustomPolarSeries::OnGetPointerStyle);
}

}  // namespace

// The properties the polar and polar bar series publish; the radar leaves
// out the angle settings.
#define QMX_POLAR_COMMON(C)                                                                                         \
    .Obj("Brush", &TChartSeries::Brush, &TChartSeries::SetBrush)                                                    \
        .Int("CircleBackColor", &TCircledSeries::GetCircleBackColor, &TCircledSeries::SetCircleBackColor)           \
        .Default(clDefault)                                                                                         \
        .Idents(ColorPropertyType())                                                                                \
        .Obj("CircleGradient", &TCircledSeries::GetGradient, &TCircledSeries::SetGradient)                          \
        .Stored(&TCircledSeries::GradientStored)                                                                    \
        .Bool("CircleLabels", &TCustomPolarSeries::GetCircleLabels, &TCustomPolarSeries::SetCircleLabels)           \
        .Default(false)                                                                                             \
        .Obj("CircleLabelsFont", &TCustomPolarSeries::CircleLabelsFont, &TCustomPolarSeries::SetCircleLabelsFont)   \
        .Bool("CircleLabelsRotated", &TCustomPolarSeries::GetCircleLabelsRotated,                                   \
              &TCustomPolarSeries::SetCircleLabelsRotated)                                                          \
        .Default(false)                                                                                             \
        .Obj("CirclePen", &TCustomPolarSeries::CirclePen, &TCustomPolarSeries::SetCirclePen)                        \
        .Bool("CloseCircle", &TCustomPolarSeries::GetCloseCircle, &TCustomPolarSeries::SetCloseCircle)              \
        .Default(true)                                                                                              \
        .Int("LabelsMargin", &TCustomPolarSeries::GetLabelsMargin, &TCustomPolarSeries::SetLabelsMargin)            \
        .Default(3)                                                                                                 \
        .Obj("Pen", &TChartSeries::Pen, &TChartSeries::SetPen)                                                      \
        .Obj("Pointer", &TCustomPolarSeries::Pointer, &TCustomPolarSeries::SetPointer)                              \
        .Float("RadiusIncrement", &TCustomPolarSeries::GetRadiusIncrement, &TCustomPolarSeries::SetRadiusIncrement) \
        .Obj("RadiusValues", &TCustomPolarSeries::RadiusValues)                                                     \
        .Stored(&TCustomPolarSeries::RadiusValuesStored)                                                            \
        .Int("Transparency", &TCustomPolarSeries::GetTransparency, &TCustomPolarSeries::SetTransparency)            \
        .Default(0)                                                                                                 \
        .Event("OnGetPointerStyle", PointerStyleEventOf<C>())

// clang-format off
QMX_BEGIN_CLASS(TPolarSeries, TCustomPolarSeries)
    QMX_POLAR_COMMON(TPolarSeries)
    .Float("AngleIncrement", &TCustomPolarSeries::GetAngleIncrement, &TCustomPolarSeries::SetAngleIncrement)
    .Obj("AngleValues", &TPolarSeries::AngleValues)
    .Bool("CircleLabelsInside", &TCustomPolarSeries::GetCircleLabelsInside,
          &TCustomPolarSeries::SetCircleLabelsInside).Default(false)
    .Bool("ClockWiseLabels", &TCustomPolarSeries::GetClockWiseLabels, &TCustomPolarSeries::SetClockWiseLabels)
        .Default(false)
    .Int("RotationAngle", &TCircledSeries::GetRotationAngle, &TCircledSeries::SetRotationAngle).Default(0)
    .Enum("TreatNulls", &TCustomPolarSeries::GetTreatNulls, &TCustomPolarSeries::SetTreatNulls).Default(tnIgnore)
    .Event("OnGetCircleLabel", CircleLabelEventOf<TPolarSeries>())
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TRadarSeries, TCustomPolarSeries)
    QMX_POLAR_COMMON(TRadarSeries)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TPolarBarSeries, TPolarSeries)
QMX_END_CLASS()
    // clang-format on

#undef QMX_POLAR_COMMON

// ==== TCustomPolarSeries ==================================================================
TCustomPolarSeries::TCustomPolarSeries(TComponent* owner) : TCircledSeries(owner) {
    auto changed = [this](TObject&) { Repaint(); };
    circleLabelsFont_ = std::make_unique<TPlotFont>(changed);
    circlePen_ = std::make_unique<TChartPen>(changed);
    // The pointer reads chart and depths through pointerOwner_, so that member has to stay valid
    // as long as the pointer does. The pointer's parent is set later, in Added.
    pointer_ = std::make_unique<TSeriesPointer>(&pointerOwner_);
    // RadiusValuesStored compares with this same name; the two must be changed together.
    YValues().SetName("Radius");
    // A clear brush means an unfilled series: FillSector returns at once, PointIndexAt tests lines
    // and symbols but no areas, and SetSeriesColor colours the pen.
    Brush().SetStyle(bsClear);
}

TCustomPolarSeries::~TCustomPolarSeries() = default;

void TCustomPolarSeries::Assign(const TPersistent& source) {
    // Font, pen and pointer are copied into the existing objects, not replaced, so their change
    // callbacks and the pointer's owner remain those of this series.
    if (const auto* s = dynamic_cast<const TCustomPolarSeries*>(&source)) {
        circleLabels_ = s->circleLabels_;
        circleLabelsFont_->Assign(*s->circleLabelsFont_);
        circleLabelsInside_ = s->circleLabelsInside_;
        circleLabelsRotated_ = s->circleLabelsRotated_;
        circlePen_->Assign(*s->circlePen_);
        pointer_->Assign(*s->pointer_);
        labelsMargin_ = s->labelsMargin_;
        clockWiseLabels_ = s->clockWiseLabels_;
        closeCircle_ = s->closeCircle_;
        transparency_ = s->transparency_;
        treatNulls_ = s->treatNulls_;
    }
    TCircledSeries::Assign(source);
}

void TCustomPolarSeries::Added() {
    TCircledSeries::Added();
    // Asked after the base call, so that the panel is that of the chart the series has just
    // joined.
    pointer_->SetParent(ChartPanelOf());
    if (ComponentState().Contains(csDesigning))
        if (TCustomPlotPanel* panel = ChartPanelOf()) panel->SetView3D(false);
}

void TCustomPolarSeries::Removed() {
    // Cleared before the base class lets go of the chart, so the pointer is not left with a parent
    // the series no longer belongs to.
    pointer_->SetParent(nullptr);
    TCircledSeries::Removed();
}

// ---- settings ----------------------------------------------------------------------------
double TCustomPolarSeries::GetAngleIncrement() const {
    // The increment lives in the horizontal axis. Without a chart, an axis or a positive increment
    // the answer is 10, so DrawRing gets a usable step from here in those cases too.
    const TChartAxis* h = ParentChart() ? HorizAxisRef() : nullptr;
    if (!h || h->GetIncrement() <= 0) return 10;
    return h->GetIncrement();
}

void TCustomPolarSeries::SetAngleIncrement(double v) {
    // Without a chart there is nowhere to keep the value and it is dropped. Series that use the
    // same axis share the increment.
    if (TChartAxis* h = ParentChart() ? HorizAxisRef() : nullptr) h->SetIncrement(v);
}

double TCustomPolarSeries::GetRadiusIncrement() const {
    const TChartAxis* v = ParentChart() ? VertAxisRef() : nullptr;
    // Unlike the angle increment there is no substitute step here: a missing axis gives 0.
    return v ? v->GetIncrement() : 0;
}

void TCustomPolarSeries::SetRadiusIncrement(double v) {
    if (TChartAxis* a = ParentChart() ? VertAxisRef() : nullptr) a->SetIncrement(v);
}

void TCustomPolarSeries::SetCircleLabelsFont(const TPlotFont* v) {
    // The settings are copied, so the caller keeps its own font object; a null leaves the present
    // font as it is. The pen and pointer setters work the same way.
    if (v) circleLabelsFont_->Assign(*v);
}

void TCustomPolarSeries::SetCirclePen(const TChartPen* v) {
    if (v) circlePen_->Assign(*v);
}

void TCustomPolarSeries::SetPointer(const TSeriesPointer* v) {
    if (v) pointer_->Assign(*v);
}

void TCustomPolarSeries::SetTransparency(TPlotTransparency v) {
    if (transparency_ == v) return;
    transparency_ = v;
    Repaint();
}

void TCustomPolarSeries::SetTreatNulls(TTreatNullsStyle v) {
    if (treatNulls_ == v) return;
    treatNulls_ = v;
    Repaint();
}

void TCustomPolarSeries::SetRadiusValues(const TChartValueList* v) {
    if (v) YValues().Assign(*v);
}

bool TCustomPolarSeries::RadiusValuesStored() const {
    const TChartValueList& y = YValues();
    // The list is written out once it differs from the state a new series has: the name Radius, no
    // date values, no order and no value source.
    return y.GetName() != "Radius" || y.GetDateTime() || y.GetOrder() != loNone || !y.GetValueSource().empty();
}

void TCustomPolarSeries::MirrorAngles() {
    TChartValueList& angles = GetAngleValues();
    // An angle of 30 becomes 330, and 0 becomes 360, which is the same place on the circle.
    // Running the loop a second time restores the original angles.
    for (int i = 0; i < angles.Count(); ++i) angles.SetValueAt(i, 360 - angles.Values()[static_cast<size_t>(i)]);
}

void TCustomPolarSeries::SetClockWiseLabels(bool v) {
    // Mirrored only on a change: writing the same value twice must not
    // turn the points back while the flag stays.
    if (clockWiseLabels_ == v) return;
    clockWiseLabels_ = v;
    Repaint();
    MirrorAngles();
}

void TCustomPolarSeries::SetSeriesColor(TColor color) {
    TCircledSeries::SetSeriesColor(color);
    // With a clear brush the line is what shows the series, so the pen takes the colour. On a
    // filled series the pen keeps its own.
    if (Brush().GetStyle() == bsClear) Pen().SetColor(color);
}

void TCustomPolarSeries::StyleChanged() { TCircledSeries::StyleChanged(); }

void TCustomPolarSeries::SetAngleValues(const TChartValueList* v) {
    // The base class keeps the angles in the X values; TPolarSeries overrides this with a list of
    // its own.
    if (v) XValues().Assign(*v);
}

// The index is not checked, so it must lie within the angle list. The radar overrides this and
// works from its ring count.
double TCustomPolarSeries::PointAngle(int index) const { return GetAngleValues().Values()[static_cast<size_t>(index)]; }

// ---- positions ---------------------------------------------------------------------------
bool TCustomPolarSeries::RadialDistance(double value, double radius, const TChartAxis& axis, double& distance) {
    const double minimum = axis.ScaleMinimum, maximum = axis.ScaleMaximum;
    if (!(maximum != minimum) || !std::isfinite(value) || !std::isfinite(radius)) return false;
    const bool inverted = axis.GetInverted();
    const double d = inverted ? maximum - value : value - minimum;
    double result;
    if (axis.GetLogarithmic()) {
        // Outside the logarithm's domain, or with no logarithmic span (a
        // minimum of 0 or less taken as ln 1 with a maximum of 1), the point
        // lies at the centre.
        if (!(d > 0) || value <= 0 || maximum <= 0) return false;
        const double lnMin = minimum > 0 ? std::log(minimum) : 0.0;
        const double lnMax = std::log(maximum);
        const double span = lnMax - lnMin;
        if (!(span != 0) || !std::isfinite(span)) return false;
        // On an axis from 1 to 1000 with radius 90, a value of 10 covers a third of the
        // logarithmic span and gives 30. Inverted, the remaining two thirds give 60.
        const double part = inverted ? lnMax - std::log(value) : std::log(value) - lnMin;
        result = std::nearbyint(radius * part / span);
        // Below ln 1 when the minimum is taken as 0: not on this side of the
        // centre either.
        if (result < 0) return false;
    } else {
        // The negated comparison also rejects a NaN that came from the axis limits. A value below
        // the minimum, or above the maximum on an inverted axis, belongs at the centre.
        if (!(d >= 0)) return false;
        // The upper end is not limited to the circle: 300 on an axis from 0 to 200 with radius 100
        // gives 150, outside the rim. Cutting that off is left to the clipping in
        // DrawVisiblePoints.
        result = d * radius / (maximum - minimum);
    }
    if (std::isnan(result)) return false;
    distance = std::clamp(result, -kDistanceLimit, kDistanceLimit);
    return true;
}

TPoint TCustomPolarSeries::RadialPosition(double angle, double value, const TChartAxis* horizAxis,
                                          const TChartAxis* vertAxis) const {
    double dx = 0, dy = 0;
    // The two directions are measured separately, each with its own axis and radius. A missing
    // axis counts as a failed measurement.
    const bool okX = horizAxis && RadialDistance(value, XRadius(), *horizAxis, dx);
    const bool okY = vertAxis && RadialDistance(value, YRadius(), *vertAxis, dy);
    TPoint p = AngleToPoint(angle * kDegree, dx, dy);
    // Just the failed direction falls back to the centre; the other coordinate keeps its measured
    // place.
    if (!okX) p.X = CircleXCenter();
    if (!okY) p.Y = CircleYCenter();
    return p;
}

void TCustomPolarSeries::ScreenPosOfPoint(int index, int& x, int& y) const {
    // The vertical axis measures both directions here, so a value has the same scale all round.
    // TPolarSeries uses the horizontal axis for the X direction instead.
    const TPoint p =
        RadialPosition(PointAngle(index), YValues().Values()[static_cast<size_t>(index)], VertAxisRef(), VertAxisRef());
    x = p.X;
    y = p.Y;
}

int TCustomPolarSeries::ScreenXOfPoint(int index) const {
    int x, y;
    ScreenPosOfPoint(index, x, y);
    return x;
}

int TCustomPolarSeries::ScreenYOfPoint(int index) const {
    int x, y;
    ScreenPosOfPoint(index, x, y);
    return y;
}

// ---- colours -----------------------------------------------------------------------------
TColor TCustomPolarSeries::DrawColorOf(int index) const {
    const TColor c = PointColor(index);
    // The colour clNone is replaced under tnIgnore because DrawPoint then paints null points like
    // the others and needs a real colour. The substitute is the palette colour of the index, or
    // the series colour when points are not coloured one by one.
    if (c != clNone || treatNulls_ != tnIgnore) return c;
    if (GetColorEachPoint() && ParentChart()) return ParentChart()->PaletteColorFor(index);
    return GetSeriesColor();
}

// ---- the series of one class -------------------------------------------------------------
TCustomPolarSeries* TCustomPolarSeries::FirstOfClass() const {
    if (!ParentChart()) return nullptr;
    // Inactive series are passed over, so hiding the first one hands its work to the next. The
    // test is against the class of this object, and series of derived classes match as well.
    for (TChartSeries* s : ParentChart()->SeriesList())
        if (s->GetActive() && s->InheritsFrom(ClassInfo())) return static_cast<TCustomPolarSeries*>(s);
    return nullptr;
}

TCustomPolarSeries* TCustomPolarSeries::LastOfClass() const {
    if (!ParentChart()) return nullptr;
    const auto& list = ParentChart()->SeriesList();
    // The same search from the end of the list, which finds the series painted over the others of
    // its class.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->GetActive() && (*it)->InheritsFrom(ClassInfo())) return static_cast<TCustomPolarSeries*>(*it);
    return nullptr;
}

bool TCustomPolarSeries::AxesBehind() const {
    auto* panel = dynamic_cast<TCustomAxisPanel*>(ChartPanelOf());
    if (!panel) return true;
    // In a 3D view that is not orthogonal the chart can be turned until its far plane faces the
    // viewer, and then front and back change places. FireBeforeDrawValues and FireAfterDrawValues
    // both ask this question in a paint; the answer must not change between them, or the grid
    // would appear twice or not at all.
    bool behind = panel->GetAxisBehind();
    if (panel->GetView3D() && !panel->View3DOptions().GetOrthogonal() && panel->FaceVisible(panel->DepthPixels))
        behind = !behind;
    return behind;
}

// ---- drawing -----------------------------------------------------------------------------
void TCustomPolarSeries::FireBeforeDrawValues() {
    TCircledSeries::FireBeforeDrawValues();
    if (!ParentChart()) return;
    const bool first = FirstOfClass() == this;
    // Labels outside the circle need room in the plot rectangle. That rectangle belongs to the
    // panel and is shared, so the other series of the class must not shrink it again.
    if (first && circleLabels_ && !circleLabelsInside_) {
        if (TCustomPlotPanel* panel = ChartPanelOf()) {
            TCanvas3D& canvas = ParentChart()->ChartCanvas();
            canvas.SelectFont(*circleLabelsFont_);
            // With a line height of 14 and a width of 20 for the text 360, the rectangle loses 16
            // above and below and 20 on either side.
            const int h = canvas.LineHeight() + 2;
            const int w = canvas.TextWidth("360");
            panel->PlotRect.Top += h;
            panel->PlotRect.Bottom -= h;
            panel->PlotRect.Left += w;
            panel->PlotRect.Right -= w;
        }
    }
    // Again, in the rectangle the labels leave.
    CalcCircleGeometry();
    // The return comes after the geometry is recalculated because the later series place their
    // points in the reduced rectangle too.
    if (!first) return;
    DrawPolarCircle();
    if (AxesBehind()) DrawPolarGrid();
}

void TCustomPolarSeries::FireAfterDrawValues() {
    // The last series of the class paints the grid so that it lies over the points of the ones
    // before it.
    if (ParentChart() && !AxesBehind() && LastOfClass() == this) DrawPolarGrid();
    TCircledSeries::FireAfterDrawValues();
}

void TCustomPolarSeries::DrawPolarCircle() {
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    TEntityScope group(canvas, "Circle", nullptr, canvas.SupportsEntities);
    canvas.Brush().SetStyle(HasBackColor() ? bsSolid : bsClear);
    if (HasBackColor()) canvas.Brush().SetColor(GetCircleBackColor());
    auto* panel = dynamic_cast<TCustomPlotPanelExtended*>(ChartPanelOf());
    // The image is cut to an ellipse on the screen, so it is painted in a flat or orthogonal view,
    // where the circle still has that form.
    const bool flat = !ParentChart()->GetView3D() || (panel && panel->View3DOptions().GetOrthogonal());
    if (panel && panel->HasBackImage() && panel->GetBackImageInside() && flat) {
        TRect r = CircleRect();
        r.Left += 1;
        r.Right += 1;
        r.Top += 1;
        r.Bottom += 1;
        if (ParentChart()->GetView3D()) r = canvas.ProjectRect(r, panel->DepthPixels);
        canvas.ClipToEllipse(r, false);
        // The guard ends with this block, so the ring below is painted after it is gone.
        TClipGuard clip(canvas);
        panel->DrawBackImageIn(r, 0);
    }
    canvas.SelectPen(*circlePen_);
    // A visible gradient replaces the solid or clear brush chosen at the start; otherwise that
    // brush fills the ring.
    if (const ICanvasGradient* g = Brush().GradientIfAny(); g && g->GetVisible()) canvas.SelectBrush(Brush());
    DrawRing(CircleWidth() / 2, CircleHeight() / 2, DepthEnd());
}

void TCustomPolarSeries::DrawRing(int radiusX, int radiusY, int z) {
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    const int cx = CircleXCenter(), cy = CircleYCenter();
    // A ring count of 0 means a true circle. Otherwise the ring is a polygon with that many
    // corners, as the radar sets it up.
    if (ringCount_ == 0) {
        canvas.EllipseAtDepth(cx - radiusX, cy - radiusY, cx + radiusX, cy + radiusY, z);
        return;
    }
    const double step = GetAngleIncrement() * kDegree;
    std::vector<TPoint> corners;
    corners.reserve(static_cast<size_t>(ringCount_) + 1);
    // There is one corner more than the count, and the last falls on the first to close the
    // outline. With 5 rings and a step of 72, corner 5 is at 360 degrees. This relies on the angle
    // increment being 360 divided by the ring count, which the radar sets before drawing.
    for (int i = 0; i <= ringCount_; ++i) corners.push_back(AngleToPoint(i * step, radiusX, radiusY));
    if (canvas.Brush().GetStyle() != bsClear) {
        const TPenStyle style = canvas.Pen().GetStyle();
        // The area is filled as a fan of triangles around the centre. The pen is hidden meanwhile
        // so that no spokes appear, and is then restored for the outline.
        canvas.Pen().SetStyle(psClear);
        for (int i = 0; i < ringCount_; ++i)
            canvas.TriangleAtDepth(TPoint{cx, cy}, corners[static_cast<size_t>(i)], corners[static_cast<size_t>(i) + 1],
                                   z);
        canvas.Pen().SetStyle(style);
    }
    canvas.MoveToXYZ(corners[0].X, corners[0].Y, z);
    for (int i = 1; i <= ringCount_; ++i)
        canvas.LineToXYZ(corners[static_cast<size_t>(i)].X, corners[static_cast<size_t>(i)].Y, z);
}

void TCustomPolarSeries::DrawPolarGrid() {
    if (!ParentChart()) return;
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    auto* panel = dynamic_cast<TCustomAxisPanel*>(ChartPanelOf());
    if (panel) panel->FireBeforeDrawAxes();
    TEntityScope group(canvas, "Grid", nullptr, canvas.SupportsEntities);
    // The angle grid and labels.
    if (TChartAxis* h = HorizAxisRef(); h && (h->Grid().GetVisible() || circleLabels_)) {
        double step = h->GetIncrement();
        if (step <= 0) step = 10;
        const bool grid = h->Grid().GetVisible();
        int index = 0;
        // The angle is calculated from the index instead of being added up, so rounding errors do
        // not grow along the way. The small tolerance keeps a step such as 360 / 7 from producing
        // one more spoke just short of 360.
        for (double angle = 0; angle < 360 - 1e-12; angle = ++index * step) {
            if (circleLabels_) DrawAngleLabel(index, angle);
            if (grid) {
                const TColor c = h->Grid().GetColor();
                canvas.SelectPenWithColor(h->Grid(), c == clDefault ? TColor(0x808080) : c);
                canvas.Brush().SetStyle(bsClear);
                canvas.SetBackMode(kBackModeTransparent);
                const TPoint p = AngleToPoint(angle * kDegree, XRadius(), YRadius());
                canvas.LineAtDepth(CircleXCenter(), CircleYCenter(), p.X, p.Y, DepthEnd());
            }
        }
    }
    DrawRadiusGrid();
    if (panel && panel->GetAxisVisible()) DrawPolarAxes();
}

void TCustomPolarSeries::DrawRadiusGrid() {
    TChartAxis* v = VertAxisRef();
    if (!v || !v->Grid().GetVisible()) return;
    const double step = v->LabelStepForAxis();
    if (!(step > 0)) return;
    const double minimum = v->ScaleMinimum, maximum = v->ScaleMaximum;
    // Limits the work: a tiny step would ask for an enormous number of rings. As negated
    // comparisons both tests also turn away NaN limits.
    if (!(std::fabs(maximum / step) <= INT_MAX) || !((maximum - minimum) / step < 10000)) return;
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    const TColor c = v->Grid().GetColor();
    canvas.SelectPenWithColor(v->Grid(), c == clDefault ? TColor(0x808080) : c);
    canvas.Brush().SetStyle(bsClear);
    canvas.SetBackMode(kBackModeTransparent);
    const double span = maximum - minimum;
    auto ring = [&](double value) {
        const int rx = span != 0 ? RoundToScreen(XRadius() * (value - minimum) / span) : 0;
        const int ry = span != 0 ? RoundToScreen(YRadius() * (value - minimum) / span) : 0;
        DrawRing(rx, ry, DepthEnd());
    };
    // Rings are drawn from the outside in. With rounding, a maximum of 95 and a step of 20 start
    // at 80; without it the first value is 95 itself.
    double value = v->GetRoundFirstLabel() ? std::trunc(maximum / step) * step : maximum;
    // Truncation goes towards zero, so a maximum of -5 with a step of 20 starts at 0, beyond the
    // scale. The inner loop brings that down to -20 before the first ring.
    if (v->GetLabelsOnAxis()) {
        while (value > maximum) value -= step;
        for (; value >= minimum; value -= step) ring(value);
    } else {
        // When labels are not wanted on the axis ends, the rings at the minimum and at the maximum
        // are left out as well.
        for (; value > minimum; value -= step)
            if (value < maximum) ring(value);
    }
}

void TCustomPolarSeries::DrawPolarAxes() {
    auto* panel = dynamic_cast<TCustomAxisPanel*>(ChartPanelOf());
    TChartAxis* h = HorizAxisRef();
    TChartAxis* v = VertAxisRef();
    if (!panel || !h || !v) return;
    const int cx = CircleXCenter(), cy = CircleYCenter();
    // Along a radius: the line off the radius by the ticks, the labels
    // beyond the ticks, the title beyond the labels.
    auto draw = [&](TChartAxis& axis, const TChartAxis& range, int across, int outward, int start, int end,
                    bool inverted) {
        // With across 200, outward 1, ticks of 4 and a label band of 30, the line lies at 204, the
        // labels at 208 and the title at 238. An outward of -1 mirrors this to the other side.
        const int line = across + outward * axis.TicksSize();
        const int labels = line + outward * axis.TicksSize();
        const int title = labels + outward * axis.LabelBandSize();
        const bool was = axis.GetInverted();
        // The axis is inverted for this one call, and TBack puts its own setting back when the
        // lambda ends, even through an exception.
        axis.SetInvertedQuiet(inverted);
        struct TBack {
            TChartAxis& a;
            bool v;
            ~TBack() { a.SetInvertedQuiet(v); }
        } back{axis, was};
        // The scale comes from range, not from the axis being drawn, so the four axes around the
        // centre show the scale the points are measured by.
        axis.DrawDetached(labels, title, line, false, range.ScaleMinimum, range.ScaleMaximum, range.GetIncrement(),
                          start, end);
    };
    // This axis covers the upper radius, from the rim down to the centre.
    if (panel->RightAxis().GetVisible())
        draw(panel->RightAxis(), *v, cx, 1, cy - YRadius(), cy,
             RightAxisFollowsInverted() ? v->GetInverted() : panel->RightAxis().GetInverted());
    // With a polygon ring the axis on the upper radius is the last one drawn; the other three
    // belong to the round form.
    if (ringCount_ != 0) return;
    // The left axis runs downwards from the centre and the top axis to the left. Both are forced
    // to inverted so that their values grow away from the centre.
    if (panel->LeftAxis().GetVisible()) draw(panel->LeftAxis(), *v, cx, -1, cy, cy + YRadius(), true);
    if (panel->TopAxis().GetVisible()) draw(panel->TopAxis(), *h, cy, -1, cx - XRadius(), cx, true);
    if (panel->BottomAxis().GetVisible())
        draw(panel->BottomAxis(), *h, cy, 1, cx, cx + XRadius(), panel->BottomAxis().GetInverted());
}

std::string TCustomPolarSeries::GetCircleLabel(int, double angle) {
    // Clockwise labels count the other way: 30 is shown as 330. At angle 0 this gives 360, which
    // the next line turns into 0.
    double shown = clockWiseLabels_ ? 360 - angle : angle;
    if (shown == 360) shown = 0;
    return FormatFloat(ValueFormat, shown) + "\xC2\xB0";
}

void TCustomPolarSeries::DrawAngleLabel(int index, double angle) {
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    if (angle >= 360) angle -= 360;
    std::string text = GetCircleLabel(index, angle);
    // The event comes after the default text has been built, so a handler receives that text along
    // with the angle and the index.
    if (OnGetCircleLabel) OnGetCircleLabel(*this, angle, index, text);
    canvas.SelectFont(*circleLabelsFont_);
    canvas.Brush().SetStyle(bsClear);
    canvas.SetBackMode(kBackModeTransparent);
    const int h = canvas.TextHeight("W");
    int rx = XRadius(), ry = YRadius();
    // Inside labels are first moved in by three blanks and one text height, then by the margin in
    // percent. Outside labels just take the margin: a radius of 200 with a margin of 3 puts them
    // at 206.
    if (circleLabelsInside_) {
        const int blanks = canvas.TextWidth("   ");
        rx -= blanks;
        ry -= h;
        rx -= RoundToScreen(rx * labelsMargin_ / 100.0);
        ry -= RoundToScreen(ry * labelsMargin_ / 100.0);
    } else {
        rx += RoundToScreen(rx * labelsMargin_ / 100.0);
        ry += RoundToScreen(ry * labelsMargin_ / 100.0);
    }
    TPoint p = AngleToPoint(angle * kDegree, rx, ry);
    // The direction the label reads in on the screen; taken modulo 360 so
    // that a turned circle (the radar's 90) places its labels as well.
    double b = std::fmod(angle + GetRotationAngle(), 360.0);
    if (b < 0) b += 360;
    const int z = DepthEnd();
    if (circleLabelsRotated_) {
        // Text on the left half would stand on its head, so it is turned by another 180 degrees
        // and aligned at its right end. A direction of 120 is thus drawn at 300.
        const bool leftHalf = 90 < b && b < 270;
        const int dir = leftHalf ? 1 : -1;
        // Moves the anchor by half the text height across the reading direction, so the middle of
        // the text lies on the radius. At 0 degrees this is a plain shift up by half the height.
        p.X += dir * RoundToScreen(std::sin(b * kDegree) * h / 2.0);
        p.Y += dir * RoundToScreen(std::cos(b * kDegree) * h / 2.0);
        canvas.SetTextAlign(leftHalf ? TA_RIGHT : TA_LEFT);
        canvas.DrawRotatedTextAtDepth(p.X, p.Y, z, text, leftHalf ? b + 180 : b);
    } else {
        // Labels level with the centre are centred vertically. Those in the upper half are raised
        // by a full height to stand above their anchor, and those in the lower half hang below it.
        if (b == 0 || b == 180) p.Y -= h / 2;
        else if (0 < b && b < 180) p.Y -= h;
        unsigned align;
        if (b == 90 || b == 270) align = TA_CENTER;
        else if ((90 < b && b < 270) != circleLabelsInside_) align = TA_RIGHT;
        else align = TA_LEFT;
        // At 0 and 180 degrees the text is moved sideways by half the width of a digit, to the
        // right and to the left respectively.
        if (b == 0) p.X += canvas.TextWidth("0") / 2;
        else if (b == 180) p.X -= canvas.TextWidth("0") / 2;
        canvas.SetTextAlign(align);
        canvas.TextOutAtDepth(p.X, p.Y, z, text);
    }
    // The alignment is state of the canvas, so it is put back to left for whatever is written
    // next.
    canvas.SetTextAlign(TA_LEFT);
}

void TCustomPolarSeries::SelectLinePen(TColor pointColor, bool forLegend) {
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    const TColor own = Pen().GetColor();
    // The legend entry of the whole series takes the series colour whatever the pen says. For a
    // point, a pen of clDefault takes the colour of that point.
    const TColor color = forLegend ? GetSeriesColor() : (own == clDefault ? pointColor : own);
    canvas.SelectPenWithColor(Pen(), color);
}

TPoint TCustomPolarSeries::DrawnPosition(int index) const {
    // The cache starts at the first visible point: with FirstVisibleIndex 20, point 23 is in slot
    // 3. Outside DrawVisiblePoints the cache is empty and the position is calculated.
    const int k = index - FirstVisibleIndex;
    if (k >= 0 && k < static_cast<int>(positions_.size())) return positions_[static_cast<size_t>(k)];
    TPoint p;
    ScreenPosOfPoint(index, p.X, p.Y);
    return p;
}

// Nothing is clipped yet. This stores the ellipse and a smaller one inside it, by which DrawPoint
// decides whether a point needs the clip at all.
void TCustomPolarSeries::PrepareClip(const TRect& r) {
    clipPoints_ = true;
    clipOn_ = false;
    clipRect_ = r;
    // What reaches past a point: the pen, the pointer, a pixel of rounding
    // and the ellipse's own edge on either side.
    int margin = Pen().GetVisible() ? Pen().GetWidth() + 2 : 2;
    if (pointer_->GetVisible()) margin += std::max(pointer_->GetHorizSize(), pointer_->GetVertSize()) + 1;
    // With a pen 1 wide and a pointer size of 4 the margin is 3 + 5 = 8, so a rectangle 200 wide
    // gives an inner radius of 92.
    clipRX_ = (r.Right - r.Left) / 2.0 - margin;
    clipRY_ = (r.Bottom - r.Top) / 2.0 - margin;
    clipCX_ = (r.Left + r.Right) / 2.0;
    clipCY_ = (r.Top + r.Bottom) / 2.0;
}

bool TCustomPolarSeries::WellInside(const TPoint& p) const {
    // When the margin uses up the whole radius no point counts as inside, and so the clip is used
    // throughout.
    if (!(clipRX_ > 0) || !(clipRY_ > 0)) return false;
    const double u = (p.X - clipCX_) / clipRX_, v = (p.Y - clipCY_) / clipRY_;
    return u * u + v * v <= 1;
}

void TCustomPolarSeries::ClipFor(bool needed) {
    // The clip changes when the need changes, so a run of points on the same side costs a single
    // switch. Before PrepareClip has run this does nothing.
    if (!clipPoints_ || needed == clipOn_) return;
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    if (needed) canvas.ClipToEllipse(clipRect_, false);
    else canvas.RemoveClip();
    clipOn_ = needed;
}

void TCustomPolarSeries::EndClip() {
    // clipOn_ tells whether the clip was set by this series, so a clip that it did not set is not
    // removed here.
    if (clipOn_ && ParentChart()) ParentChart()->ChartCanvas().RemoveClip();
    clipOn_ = false;
    clipPoints_ = false;
}

void TCustomPolarSeries::DrawVisiblePoints() {
    if (!ParentChart()) return;
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    oldX_ = CircleXCenter();
    oldY_ = CircleYCenter();
    // Runs on every way out of the method, exceptions included. A clip left on would cut later
    // drawing, and old positions would be wrong once the geometry changes.
    struct TForget {
        TCustomPolarSeries& s;
        ~TForget() {
            s.EndClip();
            s.positions_.clear();
        }
    } forget{*this};
    positions_.clear();
    // A negative first index means there are no visible points, and the cache then stays empty.
    if (FirstVisibleIndex >= 0)
        for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i) {
            TPoint p;
            ScreenPosOfPoint(i, p.X, p.Y);
            positions_.push_back(p);
        }
    auto* panel = dynamic_cast<TCustomAxisPanel*>(ChartPanelOf());
    // The class test lets polar series and those derived from them through; a radar is not clipped
    // here.
    if (panel && panel->GetClipPoints() && InheritsFrom(TPolarSeries::StaticClassInfo())) {
        TRect r = CircleRect();
        r.Left += 1;
        r.Right += 1;
        r.Top += 1;
        r.Bottom += 1;
        const bool is3D = ParentChart()->GetView3D();
        if (is3D) r = canvas.ProjectRect(r, panel->DepthPixels);
        PrepareClip(r);
        // In 3D the points are projected: the whole pass is clipped.
        if (is3D) {
            ClipFor(true);
            // Zero radii make WellInside fail for whatever point is tested, so DrawPoint keeps
            // asking for the clip and it stays on.
            clipRX_ = clipRY_ = 0;
        }
    }
    canvas.Brush().SetStyle(bsClear);
    canvas.SetBackMode(kBackModeTransparent);
    TCircledSeries::DrawVisiblePoints();
}

TSeriesPointerStyle TCustomPolarSeries::PointerStyleFor(int index) {
    return OnGetPointerStyle ? OnGetPointerStyle(*this, index) : pointer_->GetStyle();
}

void TCustomPolarSeries::DrawPoint(int index) {
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    const bool isNull = IsNullPoint(index);
    // Under tnIgnore a null point goes on and is drawn like the others. With a setting other than
    // tnDontPaint it is passed over and oldX_ and oldY_ stay, so the next line starts at the last
    // point drawn.
    if (isNull && treatNulls_ != tnIgnore) {
        if (treatNulls_ == tnDontPaint) {
            // The pen goes on to the next point; the next line starts there.
            const int next = index < LastVisibleIndex ? index + 1 : FirstVisibleIndex;
            const TPoint p = DrawnPosition(next);
            canvas.MoveToXYZ(p.X, p.Y, DepthStart());
            // When the next point is drawn its position equals the old one and LinePolarTo adds no
            // line. With a null point 1 between 0 and 2, nothing joins 0 and 2.
            oldX_ = p.X;
            oldY_ = p.Y;
        }
        return;
    }
    const TPoint p = DrawnPosition(index);
    const int x = p.X, y = p.Y;
    if (clipPoints_) {
        // Testing the two ends is enough: an ellipse is convex, so a line between two inner points
        // stays inside, and so does the sector they form with the centre.
        bool near = !WellInside(p) || !WellInside(TPoint{oldX_, oldY_});
        // The last point also draws the closing line, so the first point has to be inside as well.
        if (!near && index == LastVisibleIndex && closeCircle_) near = !WellInside(DrawnPosition(FirstVisibleIndex));
        ClipFor(near);
    }
    const TColor color = DrawColorOf(index);
    SelectLinePen(color, false);
    LinePolarTo(index, x, y);
    // The symbol is painted after its line so that it covers the line's end.
    if (pointer_->GetVisible()) {
        const TSeriesPointerStyle style = PointerStyleFor(index);
        pointer_->PrepareCanvas(canvas, color);
        if (style != psVisual) {
            TEntityScope group(canvas, "SeriesPointer", nullptr, canvas.SupportsEntities);
            pointer_->DrawShape(canvas, ParentChart()->GetView3D(), x, y, pointer_->GetHorizSize(),
                                pointer_->GetVertSize(), style, color);
        }
    }
    // Updated at the very end because LinePolarTo and the clip test above still need the position
    // of the previous point.
    oldX_ = x;
    oldY_ = y;
}

// Fills the triangle between the centre and two neighbouring points in the colour of the given
// index. The caller has to draw its line afterwards, or the fill would cover it.
void TCustomPolarSeries::FillSector(int index, const TPoint& from, const TPoint& to) {
    if (Brush().GetStyle() == bsClear) return;
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    const TColor color = DrawColorOf(index);
    canvas.SelectBrushWithColor(Brush(), color);
    canvas.Pen().SetStyle(psClear);
    const TPoint centre{CircleXCenter(), CircleYCenter()};
    const int z = DepthStart();
    {
        std::unique_ptr<TBlendGuard> blend;
        if (transparency_ > 0) {
            TPoint pts[3] = {centre, from, to};
            // The bounds for the blend are screen pixels, so in 3D the corners have to be
            // projected first. The triangle itself is still given in chart coordinates.
            if (ParentChart()->GetView3D())
                for (TPoint& p : pts) p = canvas.ProjectToScreen(p.X, p.Y, z);
            blend = std::make_unique<TBlendGuard>(canvas, CalcPolygonBounds(pts), transparency_);
        }
        canvas.TriangleAtDepth(centre, from, to, z);
    }
    // The pen was cleared for the triangle, so the line pen is selected again for the caller. The
    // blend has ended with the block above and does not affect that line.
    SelectLinePen(color, false);
}

void TCustomPolarSeries::LinePolarTo(int index, int x, int y) {
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    const int z = DepthStart();
    // The first visible point has no predecessor, so the pen is just placed there.
    if (index == FirstVisibleIndex) {
        canvas.MoveToXYZ(x, y, z);
    } else if (x != oldX_ || y != oldY_) {
        FillSector(index, TPoint{oldX_, oldY_}, TPoint{x, y});
        // The start is set again explicitly, so the line does not depend on where the pen stands
        // after the fill.
        canvas.MoveToXYZ(oldX_, oldY_, z);
        canvas.LineToXYZ(x, y, z);
    }
    // The closing piece from the last point to the first. A single visible point is left out, as
    // it would be joined to itself. The sector takes the colour of the first point.
    if (index == LastVisibleIndex && closeCircle_ && index != FirstVisibleIndex) {
        const int first = FirstVisibleIndex;
        const TPoint p0 = DrawnPosition(first);
        const int x0 = p0.X, y0 = p0.Y;
        if (GetColorEachPoint() && Brush().GetStyle() != bsClear) SelectLinePen(DrawColorOf(first), false);
        FillSector(first, TPoint{x, y}, TPoint{x0, y0});
        canvas.MoveToXYZ(x, y, z);
        canvas.LineToXYZ(x0, y0, z);
    }
}

void TCustomPolarSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    Marks().ApplyCalloutOffset(position);
    TCircledSeries::DrawPointMark(index, text, position);
}

void TCustomPolarSeries::DrawLegendSymbol(int index, const TRect& r) {
    if (!ParentChart()) return;
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    const bool line = Pen().GetVisible();
    if (line) {
        // An index of -1 stands for the series as a whole and takes the series colour; other
        // indexes show the colour of their point.
        SelectLinePen(index == -1 ? GetSeriesColor() : DrawColorOf(index), index == -1);
        canvas.HorizontalLine(r.Left, r.Right, (r.Top + r.Bottom) / 2);
    }
    if (pointer_->GetVisible()) {
        const TColor color = index == -1 ? GetSeriesColor() : DrawColorOf(index);
        pointer_->PrepareCanvas(canvas, color);
        // The symbol may use half the box at most but is never smaller than 1. In a box 5 wide a
        // pointer size of 4 becomes 2.
        const int hs = std::max(1, std::min(pointer_->GetHorizSize(), (r.Right - r.Left) / 2));
        const int vs = std::max(1, std::min(pointer_->GetVertSize(), (r.Bottom - r.Top) / 2));
        pointer_->DrawShape(canvas, false, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, hs, vs, pointer_->GetStyle(),
                            color);
    }
    // With line and symbol both hidden the entry would be empty, so the base class draws its own
    // symbol.
    if (!line && !pointer_->GetVisible()) TCircledSeries::DrawLegendSymbol(index, r);
}

// ---- mouse -------------------------------------------------------------------------------
int TCustomPolarSeries::PointIndexAt(int x, int y) {
    if (!ParentChart() || FirstVisibleIndex < 0 || LastVisibleIndex < FirstVisibleIndex) return -1;
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    TPoint p{x, y};
    // The mouse position is taken back to the plane of the series' front depth, where the point
    // positions can be compared with it directly.
    canvas.UnprojectXY(p.X, p.Y, DepthStart());
    const TPoint centre{CircleXCenter(), CircleYCenter()};
    const bool filled = Brush().GetStyle() != bsClear;
    const bool pen = Pen().GetVisible();
    TPoint prev{};
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i) {
        TPoint q;
        ScreenPosOfPoint(i, q.X, q.Y);
        if (q == p) return i;
        // The comparison is strict: with a size of 4, offsets up to 3 pixels count as a hit.
        if (pointer_->GetVisible() && std::abs(p.X - q.X) < pointer_->GetHorizSize() &&
            std::abs(p.Y - q.Y) < pointer_->GetVertSize())
            return i;
        if (i > FirstVisibleIndex) {
            // A piece between two points belongs to the one it starts from, so a hit between
            // points 3 and 4 returns 3. The points are tried in index order and the first hit
            // wins.
            if (filled && IsPointInTrianglePoints(p, centre, prev, q)) return i - 1;
            if (pen && IsPointOnLine(p, prev, q)) return i - 1;
        }
        prev = q;
    }
    if (closeCircle_ && LastVisibleIndex > FirstVisibleIndex) {
        TPoint first;
        ScreenPosOfPoint(FirstVisibleIndex, first.X, first.Y);
        // The closing piece starts at the last visible point and reports that index, in keeping
        // with the rule for the other pieces.
        if ((filled && IsPointInTrianglePoints(p, centre, prev, first)) || (pen && IsPointOnLine(p, prev, first)))
            return LastVisibleIndex;
    }
    return -1;
}

// ---- samples and gallery -----------------------------------------------------------------
void TCustomPolarSeries::AddRandomSamples(TChartRandom& random, int count, bool) {
    // The angles are spread evenly and end on the full circle: four samples lie at 90, 180, 270
    // and 360.
    for (int i = 1; i <= count; ++i) AddPointXY(360.0 / count * i, random.Next(1000) + 1);
}

void TCustomPolarSeries::AddGallerySubTypes(const TGallerySubTypeCallback& add) {
    TCircledSeries::AddGallerySubTypes(add);
    // The order of these names has to match cases 1 to 6 of ApplyGallerySubType; other indexes are
    // handed to the base class there.
    for (const char* name : {"No Point", "No Line", "Filled", "Labels", "No Border", "No Circle"}) add(name);
}

void TCustomPolarSeries::ApplyGallerySubType(int index) {
    switch (index) {
        case 1: pointer_->SetVisible(false); break;
        case 2: Pen().SetVisible(false); break;
        case 3: Brush().SetStyle(bsSolid); break;
        case 4: SetCircleLabels(true); break;
        case 5: pointer_->Pen().SetVisible(false); break;
        case 6: circlePen_->SetVisible(false); break;
        default: TCircledSeries::ApplyGallerySubType(index);
    }
}

void TCustomPolarSeries::SetupAsGalleryThumbnail(bool coloredPalette, int index) {
    TCircledSeries::SetupAsGalleryThumbnail(coloredPalette, index);
    SetCircled(true);
    // A thumbnail has room for few spokes, and a step of 90 leaves four.
    if (TChartAxis* h = ParentChart() ? HorizAxisRef() : nullptr) h->SetIncrement(90);
    if (auto* panel = dynamic_cast<TCustomAxisPanel*>(ChartPanelOf())) {
        panel->SetChart3DPercent(5);
        panel->RightAxis().SetLabels(false);
        panel->TopAxis().SetLabels(false);
        panel->View3DOptions().SetOrthogonal(false);
        panel->View3DOptions().SetElevationF(360);
        panel->View3DOptions().SetZoomF(90);
    }
}

// ==== TPolarSeries ========================================================================
TPolarSeries::TPolarSeries(TComponent* owner) : TCustomPolarSeries(owner) {
    // The angles get a list of their own and the ascending order moves there from the X values, so
    // the line runs around the circle by angle.
    angleValues_ = &AddValueList("AngleValues");
    angleValues_->SetOrder(loAscending);
    XValues().SetOrder(loNone);
}

int TPolarSeries::AddPolar(double angle, double value, const std::string& label, TColor color) {
    // AddPointXY takes no angle, so it is left with the list before the call. The value is passed
    // as both X and Y, because the radius is measured along both axes here.
    angleValues_->PendingValue = angle;
    const int index = AddPointXY(value, value, label, color);
    // An index of -1 means that no point was added, so there is no slot to write the angle to.
    if (index != -1) angleValues_->SetValueAt(index, angle);
    return index;
}

void TPolarSeries::SetAngleValues(const TChartValueList* v) {
    if (v) angleValues_->Assign(*v);
}

TPoint TPolarSeries::PositionOfPoint(int index) const {
    return RadialPosition(PointAngle(index), YValues().Values()[static_cast<size_t>(index)], HorizAxisRef(),
                          VertAxisRef());
}

void TPolarSeries::ScreenPosOfPoint(int index, int& x, int& y) const {
    const TPoint p = PositionOfPoint(index);
    x = p.X;
    y = p.Y;
}

int TPolarSeries::ScreenXOfPoint(int index) const { return PositionOfPoint(index).X; }
int TPolarSeries::ScreenYOfPoint(int index) const { return PositionOfPoint(index).Y; }

int TPolarSeries::ScreenYOfValue(double v) const {
    const TChartAxis* a = VertAxisRef();
    // The value is mirrored about the middle of the scale before the base class converts it: on a
    // scale from 0 to 100, 30 is looked up as 70. ValueAtScreenY applies the same mirroring on the
    // way back.
    return TCustomPolarSeries::ScreenYOfValue(a ? a->ScaleMaximum + a->ScaleMinimum - v : v);
}

// The sign is dropped because a radius has none.
double TPolarSeries::ValueAtScreenX(int pixel) const { return std::fabs(TCustomPolarSeries::ValueAtScreenX(pixel)); }

double TPolarSeries::ValueAtScreenY(int pixel) const {
    const TChartAxis* a = VertAxisRef();
    const double v = TCustomPolarSeries::ValueAtScreenY(pixel);
    return std::fabs(a ? a->ScaleMaximum + a->ScaleMinimum - v : v);
}

void TPolarSeries::AddRandomSamples(TChartRandom& random, int count, bool) {
    for (int i = 1; i <= count; ++i) AddPolar(360.0 / count * i, random.Next(1000) + 1);
}

// ==== TRadarSeries ========================================================================
TRadarSeries::TRadarSeries(TComponent* owner) : TCustomPolarSeries(owner) {}

void TRadarSeries::BeforeChartDraw() {
    TCustomPolarSeries::BeforeChartDraw();
    // A turn of 90 degrees puts the first corner at the top.
    SetRotationAngle(90);
    int count = 0;
    if (ParentChart())
        for (const TChartSeries* s : ParentChart()->SeriesList())
            if (s->GetActive()) count = std::max(count, s->PointCount());
    SetRingCount(count);
    // Five points give a step of 72. With no points the increment is left alone, which avoids a
    // division by zero.
    if (count > 0) SetAngleIncrement(360.0 / count);
}

double TRadarSeries::PointAngle(int index) const {
    const int rings = RingCount();
    if (rings <= 0) return 0;
    // Clockwise, the corners are counted backwards while point 0 stays in place: with 5 rings,
    // point 1 goes to corner 4 at 288 degrees instead of 72. The outer modulo turns corner 5 back
    // into 0.
    const int corner = GetClockWiseLabels() ? (rings - index % rings) % rings : index;
    return 360.0 / rings * corner;
}

std::string TRadarSeries::GetCircleLabel(int index, double) {
    const int rings = RingCount();
    // Here the index is a corner, and the same formula leads back to the point: with 5 rings,
    // corner 4 belongs to point 1.
    const int point = GetClockWiseLabels() && rings > 0 ? (rings - index % rings) % rings : index;
    // This series may have fewer points than the ring has corners. Such a corner, or a point
    // without a label, shows its number.
    std::string text = point < PointCount() ? GetPointLabel(point) : std::string();
    return text.empty() ? std::to_string(point) : text;
}

void TRadarSeries::AddRandomSamples(TChartRandom& random, int count, bool) {
    static constexpr const char* kSampleLabels[] = {"Cars", "Phones", "Tables", "Monitors", "Lamps"};
    for (int i = 0; i < count; ++i) AddY(random.Next(1000), kSampleLabels[i % 5]);
}

void TRadarSeries::SetupAsGalleryThumbnail(bool coloredPalette, int index) {
    TCustomPolarSeries::SetupAsGalleryThumbnail(coloredPalette, index);
    // A thumbnail shows the same shape every time.
    TChartRandom random(static_cast<uint32_t>(index + 1));
    FillSampleValues(random);
}

// ==== TPolarBarSeries =====================================================================
TPolarBarSeries::TPolarBarSeries(TComponent* owner) : TPolarSeries(owner) {}

void TPolarBarSeries::LinePolarTo(int index, int x, int y) {
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    canvas.SelectPenWithColor(Pen(), DrawColorOf(index));
    // A bar is a line from the centre to the point. It does not depend on the previous point, so
    // there is no sector to fill and no closing piece.
    canvas.LineAtDepth(CircleXCenter(), CircleYCenter(), x, y, DepthStart());
}

}  // namespace qmx
