/*
 * Fits a circle or ellipse into the chart's plot rectangle and gives derived series its centre,
 * radii and angle conversion. FireBeforeDrawValues runs the base notices and then
 * CalcCircleGeometry, which passes circleRect_ through CalcCircleSize and ApplyRadius; AngleToPos
 * and DrawCircle read the results, so they need that pass first. Circled and the custom radii are
 * spread over related series of the chart by ForEachSharing. Separately, SetActive, Added and
 * Removed move the panel's 3D view options into saved3DOptions_ and back, and a filled
 * saved3DOptions_ marks that this series holds them.
 */
#include "charts/engine/series_types.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "charts/canvas/panel.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "platform/controls/forms.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TCircledShadow, TPlotShadow)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TCircledEmboss, TPlotEmboss)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TCircledSeries, TChartSeries)
    .Bool("Circled", &TCircledSeries::GetCircled, &TCircledSeries::SetCircled).Default(false)
    .Int("CustomXRadius", &TCircledSeries::GetCustomXRadius, &TCircledSeries::SetCustomXRadius).Default(0)
    .Int("CustomYRadius", &TCircledSeries::GetCustomYRadius, &TCircledSeries::SetCustomYRadius).Default(0)
    .Obj("Emboss", &TCircledSeries::Emboss, &TCircledSeries::SetEmboss)
    .Obj("Shadow", &TCircledSeries::Shadow, &TCircledSeries::SetShadow)
QMX_END_CLASS()
// clang-format on

namespace {

constexpr TColor kCircleEffectColor = 0xA0A0A0;

}  // namespace

TCircledSeries::TCircledSeries(TComponent* owner) : TChartSeries(owner) {
    auto changed = [this](TObject&) { Repaint(); };
    emboss_ = std::make_unique<TCircledEmboss>(changed);
    shadow_ = std::make_unique<TCircledShadow>(changed);
    // The current visibility is passed back in, so these calls change just the default colour and
    // size.
    emboss_->SetDefaults(emboss_->GetVisible(), kCircleEffectColor, 3);
    shadow_->SetDefaults(shadow_->GetVisible(), kCircleEffectColor, 3);
    XValues().SetName("Angle");
    SearchVisibleRange = false;
}

TCircledSeries::~TCircledSeries() {
    // The base class leaves the chart after this part is gone: the options
    // go back now.
    if (ParentChart() && saved3DOptions_) {
        // A panel being destroyed gets nothing back; the saved copy is then simply freed with this
        // object.
        TCustomPlotPanel* panel = ChartPanelOf();
        if (panel && !panel->IsDestroying()) Restore3DOptions();
    }
}

void TCircledSeries::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TCircledSeries*>(&source)) {
        // Fields are written directly because the setters for Circled and the custom radii would
        // also change the other series of this chart. Rotation does go through its setter, which
        // recomputes rotationRadians_ as well.
        circled_ = s->circled_;
        SetRotationAngle(s->rotationAngle_);
        customXRadius_ = s->customXRadius_;
        customYRadius_ = s->customYRadius_;
        circleBackColor_ = s->circleBackColor_;
        emboss_->Assign(*s->emboss_);
        shadow_->Assign(*s->shadow_);
    }
    TChartSeries::Assign(source);
}

TCustomPlotPanel* TCircledSeries::ChartPanelOf() const { return ParentChart() ? ParentChart()->ChartPanel() : nullptr; }

// ---- settings ----------------------------------------------------------------------------
template <class F>
void TCircledSeries::ForEachSharing(F f) {
    if (!ParentChart()) return;
    // Walks a copy of the list, so the loop stays valid if f leads to a change in the chart's own
    // list.
    for (TChartSeries* s : std::vector<TChartSeries*>(ParentChart()->SeriesList())) {
        auto* c = dynamic_cast<TCircledSeries*>(s);
        // The test runs from this series upwards: c takes part when this object's class is c's
        // class or derives from it. A plain ancestor type is reached, a more derived one is not.
        // This series matches too, so f also runs on it.
        if (c && InheritsFrom(c->ClassInfo())) f(*c);
    }
}

void TCircledSeries::SetCircled(bool v) {
    SetBooleanField(circled_, v);
    ForEachSharing([v](TCircledSeries& s) {
        s.circled_ = v;
        // While loading, custom radii already read must survive whatever order the properties
        // arrive in. Otherwise they go back to 0, which ApplyRadius takes as "compute from the
        // rectangle".
        if (!s.IsLoading()) {
            s.customXRadius_ = 0;
            s.customYRadius_ = 0;
        }
    });
}

void TCircledSeries::SetCustomXRadius(int v) {
    SetIntegerField(customXRadius_, v);
    ForEachSharing([v](TCircledSeries& s) { s.customXRadius_ = v; });
}

void TCircledSeries::SetCustomYRadius(int v) {
    SetIntegerField(customYRadius_, v);
    ForEachSharing([v](TCircledSeries& s) { s.customYRadius_ = v; });
}

void TCircledSeries::SetRotationAngle(int v) {
    // The remainder keeps its sign: 450 is stored as 90, -90 stays -90.
    SetIntegerField(rotationAngle_, v % 360);
    rotationRadians_ = rotationAngle_ * std::numbers::pi / 180.0;
}

void TCircledSeries::SetEmboss(const TPlotEmboss* v) {
    if (v) emboss_->Assign(*v);
}

void TCircledSeries::SetShadow(const TPlotShadow* v) {
    if (v) shadow_->Assign(*v);
}

TPersistent* TCircledSeries::GetGradient() const { return dynamic_cast<TPersistent*>(Brush().GetGradient()); }
void TCircledSeries::SetGradient(const TPersistent* v) { Brush().SetGradient(dynamic_cast<const ICanvasGradient*>(v)); }

// ---- geometry ----------------------------------------------------------------------------
void TCircledSeries::AngleToPos(double angle, double radiusX, double radiusY, int& x, int& y) const {
    // Screen rows grow downwards, so the sine is subtracted. With centre (200, 150), RotationAngle
    // 90, angle 0 and both radii 50, the cosine is 0 and the sine 1, giving (200, 100), straight
    // above the centre.
    const double a = angle + rotationRadians_;
    x = RoundToScreen(static_cast<double>(circleXCenter_) + RoundToScreen(std::cos(a) * radiusX));
    y = RoundToScreen(static_cast<double>(circleYCenter_) - RoundToScreen(std::sin(a) * radiusY));
}

TPoint TCircledSeries::AngleToPoint(double angle, double radiusX, double radiusY) const {
    TPoint p;
    AngleToPos(angle, radiusX, radiusY, p.X, p.Y);
    return p;
}

TColor TCircledSeries::EffectiveBackColor() const {
    if (circleBackColor_ != clDefault) return circleBackColor_;
    TCustomPlotPanel* panel = ChartPanelOf();
    if (panel && panel->PrintingActive) return clWhite;
    TColor c = clDefault;
    if (const auto* chart = dynamic_cast<const TCustomChart*>(panel); chart && !chart->BackWall().GetTransparent())
        c = chart->BackWall().GetColor();
    // Reached with clDefault when the panel is no TCustomChart, its back wall is transparent, or
    // the wall itself has the default colour.
    if (c == clDefault && ParentChart()) c = ParentChart()->GetChartColor();
    return c;
}

void TCircledSeries::PrepareLegendCanvas(int, TColor& backColor, TBrushStyle&) { backColor = EffectiveBackColor(); }

void TCircledSeries::CalcCircleSize() {
    TRect& r = circleRect_;
    // Even sizes make the halves exact, so centre plus and minus radius gives the same rectangle
    // again. Left 10 and Right 111 are 101 wide; Right becomes 110, the centre 60 and the half
    // width 50.
    if ((r.Right - r.Left) % 2 != 0) --r.Right;
    if ((r.Bottom - r.Top) % 2 != 0) --r.Bottom;
    // Also catches a rectangle turned inside out by large mark margins: a width of -6 becomes 4,
    // measured from Left.
    if (r.Right - r.Left < 4) r.Right = r.Left + 4;
    if (r.Bottom - r.Top < 4) r.Bottom = r.Top + 4;
    circleWidth_ = r.Right - r.Left;
    circleHeight_ = r.Bottom - r.Top;
    circleXCenter_ = (r.Left + r.Right) / 2;
    circleYCenter_ = (r.Top + r.Bottom) / 2;
}

void TCircledSeries::ApplyRadius() {
    // Custom radii beyond the screen are taken at the screen's limit, so the
    // sizes and corners below stay in range.
    const int limit = TChartAxis::kPixelLimit;
    // Zero means no custom radius. The computed branch halves circleWidth_, so CalcCircleSize must
    // have run on the current rectangle.
    if (customXRadius_ != 0) {
        xRadius_ = std::clamp(customXRadius_, -limit, limit);
        circleWidth_ = 2 * xRadius_;
    } else {
        xRadius_ = circleWidth_ / 2;
    }
    if (customYRadius_ != 0) {
        yRadius_ = std::clamp(customYRadius_, -limit, limit);
        circleHeight_ = 2 * yRadius_;
    } else {
        yRadius_ = circleHeight_ / 2;
    }
    circleRect_ = {circleXCenter_ - xRadius_, circleYCenter_ - yRadius_, circleXCenter_ + xRadius_,
                   circleYCenter_ + yRadius_};
}

double TCircledSeries::ScreenRatio() const {
    const TApplication* app = ApplicationOf(ChartPanelOf());
    if (!app) return 0;
    const int h = app->Screen().Height();
    // Zero means the ratio is unknown; CalcCircleGeometry then leaves its correction factor at 1.
    return h > 0 ? static_cast<double>(app->Screen().Width()) / h : 0;
}

void TCircledSeries::FireBeforeDrawValues() {
    TChartSeries::FireBeforeDrawValues();
    CalcCircleGeometry();
}

void TCircledSeries::CalcCircleGeometry() {
    if (!ParentChart()) return;
    // Each pass starts again from the plot rectangle, so the insets below do not add up from one
    // drawing to the next.
    circleRect_ = ParentChart()->GetPlotRect();
    CalcCircleSize();
    if (Marks().GetVisible() && ShrinkForMarks) {
        TCanvas3D& canvas = ParentChart()->ChartCanvas();
        // Space taken by the callout and both pen borders. A length of 8 and a pen width of 1 give
        // 10; with a text height of 13, top and bottom each move in by 23.
        int l = Marks().GetCallout()->GetLength();
        if (Marks().Pen().GetVisible()) l += 2 * Marks().Pen().GetWidth();
        canvas.SelectFont(Marks().Font());
        const int h = canvas.TextHeight("W");
        circleRect_.Top += l + h;
        circleRect_.Bottom -= l + h;
        int widest = 0;
        if (auto* panel = dynamic_cast<TCustomAxisPanel*>(ChartPanelOf())) widest = panel->WidestMark();
        const int w = canvas.TextWidth("W") + widest + l;
        circleRect_.Left += w;
        circleRect_.Right -= w;
        CalcCircleSize();
    } else {
        // Without room reserved for its own marks, this series takes the circle of one that has
        // them, so that both are drawn at the same size.
        AdoptMarkedCircle();
    }
    if (circled_) {
        ApplyRadius();
        // The screen's pixels are taken as square on the screen itself: this
        // platform's devices report their own size, not the screen's, in
        // millimetres, so only a printer's page gives a physical ratio.
        const double screen = ScreenRatio();
        const TCustomPlotPanel* panel = ChartPanelOf();
        double device = screen;
        if (panel && panel->PrintingActive)
            if (const TCanvas* ref = ParentChart()->ChartCanvas().ReferenceCanvas()) device = DeviceAspectRatio(*ref);
        // Factor between the radii of a round circle: horizontal = vertical * a. On screen both
        // ratios are equal and it is 1. When printing with a screen ratio of 1.6 and a device
        // ratio of 0.8 it is 2.
        double a = 1;
        if (screen > 0) a = device > 0 ? screen / device : screen;
        const int d = RoundToScreen(yRadius_ * a);
        // The longer side is shrunk, so the result stays inside the rectangle. With a = 1 and
        // radii 200 and 120, each side moves in by 80 and both radii become 120.
        if (xRadius_ > d) {
            circleRect_.Left += xRadius_ - d;
            circleRect_.Right -= xRadius_ - d;
        } else {
            const int e = yRadius_ - RoundToScreen(xRadius_ / a);
            circleRect_.Top += e;
            circleRect_.Bottom -= e;
        }
        CalcCircleSize();
    }
    // Runs last so that the radii follow the corrected size; a nonzero custom radius overrides the
    // correction on its axis.
    ApplyRadius();
}

void TCircledSeries::AdoptMarkedCircle() {
    if (!ParentChart()) return;
    const std::vector<TChartSeries*>& list = ParentChart()->SeriesList();
    bool after = false;
    for (TChartSeries* s : list) {
        if (s == this) {
            after = true;
            continue;
        }
        if (!s->GetActive() || !IsSameKind(*s) || !s->Marks().GetVisible()) continue;
        auto* c = dynamic_cast<TCircledSeries*>(s);
        if (!c) continue;
        // A series later in the list has not had its turn in this pass, so its rectangle would be
        // stale without this call.
        if (after) c->FireBeforeDrawValues();
        circleRect_ = c->circleRect_;
        CalcCircleSize();
        // The adopted rectangle gives the centre and size, but this series' own custom radii still
        // win.
        ApplyRadius();
        return;
    }
}

void TCircledSeries::DrawCircle() {
    if (!ParentChart()) return;
    TCustomPlotPanel* panel = ChartPanelOf();
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    const bool is3D = ParentChart()->GetView3D();
    if (is3D && panel && !panel->View3DOptions().GetOrthogonal()) return;
    TRect r{circleXCenter_ - circleWidth_ / 2, circleYCenter_ - circleHeight_ / 2, circleXCenter_ + circleWidth_ / 2,
            circleYCenter_ + circleHeight_ / 2};
    // Shadow and emboss come before the ellipse so that it covers them. They get the unprojected
    // rectangle together with the depth; projection for the ellipse follows.
    if (shadow_->GetVisible() && shadow_->GetSize() != 0) shadow_->DrawShape(canvas, r, DepthEnd(), 0, 0);
    if (emboss_->GetVisible() && emboss_->GetSize() != 0) emboss_->DrawShape(canvas, r, DepthEnd(), 0, 0);
    if (is3D) r = canvas.ProjectRect(r, DepthEnd());
    canvas.Ellipse(r.Left, r.Top, r.Right, r.Bottom);
}

// ---- 3D view options ---------------------------------------------------------------------
bool TCircledSeries::CanHold3DOptions() const {
    TCustomPlotPanel* panel = ChartPanelOf();
    // The canvas is asked without drawing: a window-sized image made for a
    // series attached while its page is built would be wasted until shown.
    return panel && !panel->IsDestroying() && !panel->HasTrue3DCanvas();
}

void TCircledSeries::Restore3DOptions() {
    if (!saved3DOptions_) return;
    if (TCustomPlotPanel* panel = ChartPanelOf()) panel->View3DOptions().Assign(*saved3DOptions_);
    saved3DOptions_.reset();
}

void TCircledSeries::HoldOrRestore3DOptions(bool restore) {
    if (!CanHold3DOptions()) return;
    // A request to restore is turned into a hold while the series is active and not being
    // destroyed.
    if (!restore || (GetActive() && !IsDestroying())) {
        // Saving only once matters: a second save would store the view set by Apply3DViewDefaults
        // in place of the chart's own.
        if (!saved3DOptions_) {
            saved3DOptions_ = std::make_unique<TView3DOptions>();
            saved3DOptions_->Assign(ChartPanelOf()->View3DOptions());
            Apply3DViewDefaults();
        }
    } else {
        Restore3DOptions();
    }
}

void TCircledSeries::SetActive(bool v) {
    const bool was = GetActive();
    TChartSeries::SetActive(v);
    // Acts only on a real change of state. Switching off passes true and gives the options back;
    // switching on passes false and takes them.
    if (was != GetActive()) HoldOrRestore3DOptions(!GetActive());
}

void TCircledSeries::Added() {
    TChartSeries::Added();
    if (GetActive()) HoldOrRestore3DOptions(false);
}

void TCircledSeries::Removed() {
    // Before the base forgets the chart.
    Restore3DOptions();
    TChartSeries::Removed();
}

}  // namespace qmx
