// The base of the series drawn inside a circle or ellipse (pie, polar,
// radar, polar bar). Before each drawing pass it fits the circle into the
// chart rectangle (leaving room for marks, optionally corrected to look round
// on the screen), keeps its centre and radii for the drawing, marks and hit
// tests of the series type, and turns an angle and two radii into a screen
// point. While it is active in a chart it keeps the chart's 3D view options
// aside and gives them back when it leaves, is deactivated or goes.
// Window thread only.
#pragma once

#include <memory>

#include "charts/canvas/effects.h"
#include "charts/engine/series.h"

namespace qmx {

class TCustomPlotPanel;

// The circle's shadow and emboss: grey 0xA0A0A0 by default.
class TCircledShadow : public TPlotShadow {
    QMX_DECLARE_CLASS(TCircledShadow)
public:
    using TPlotShadow::TPlotShadow;
};

class TCircledEmboss : public TPlotEmboss {
    QMX_DECLARE_CLASS(TCircledEmboss)
public:
    using TPlotEmboss::TPlotEmboss;
};

class TCircledSeries : public TChartSeries {
    QMX_DECLARE_CLASS(TCircledSeries)
public:
    explicit TCircledSeries(TComponent* owner);
    ~TCircledSeries() override;

    // From a circled series: Circled, RotationAngle, the custom radii,
    // CircleBackColor, Emboss and Shadow; then the series base.
    void Assign(const TPersistent& source) override;

    // ---- settings ----
    TColor GetCircleBackColor() const { return circleBackColor_; }
    void SetCircleBackColor(TColor v) { SetColorField(circleBackColor_, v); }
    bool GetCircled() const { return circled_; }
    // Every series of the chart whose class is this one's or an ancestor of
    // it takes the value, and (unless it is being read) computed radii.
    void SetCircled(bool v);
    int GetCustomXRadius() const { return customXRadius_; }
    int GetCustomYRadius() const { return customYRadius_; }
    // Shared likewise by every such series of the chart.
    void SetCustomXRadius(int v);
    void SetCustomYRadius(int v);
    // Degrees, stored modulo 360.
    int GetRotationAngle() const { return rotationAngle_; }
    void SetRotationAngle(int v);
    double RotationRadians() const { return rotationRadians_; }
    TCircledEmboss& Emboss() const { return *emboss_; }
    void SetEmboss(const TPlotEmboss* v);
    TCircledShadow& Shadow() const { return *shadow_; }
    void SetShadow(const TPlotShadow* v);
    // The element brush's gradient (created on first read).
    TPersistent* GetGradient() const;
    void SetGradient(const TPersistent* v);
    bool GradientStored() const { return Brush().GradientIfAny() != nullptr; }
    // Leave room around the circle for visible marks.
    bool ShrinkForMarks = true;

    // ---- the circle of the current pass ----
    int XRadius() const { return xRadius_; }
    int YRadius() const { return yRadius_; }
    int CircleWidth() const { return circleWidth_; }
    int CircleHeight() const { return circleHeight_; }
    int CircleXCenter() const { return circleXCenter_; }
    int CircleYCenter() const { return circleYCenter_; }
    const TRect& CircleRect() const { return circleRect_; }
    // The chart's 3D options as they were when this series took them;
    // nullptr while it holds none.
    const TView3DOptions* Saved3DOptions() const { return saved3DOptions_.get(); }

    // Angle in radians (0 right, counter-clockwise, RotationAngle added) at
    // the two radii from the centre; saturated to screen coordinates.
    void AngleToPos(double angle, double radiusX, double radiusY, int& x, int& y) const;
    TPoint AngleToPoint(double angle, double radiusX, double radiusY) const;
    // CircleBackColor, else white while printing, else the back wall's
    // colour when it is not transparent, else the chart's colour.
    TColor EffectiveBackColor() const;
    bool HasBackColor() const { return circleBackColor_ != clDefault && circleBackColor_ != clNone; }

    // ---- the series base ----
    void SetActive(bool v) override;
    void Added() override;
    void Removed() override;
    // The inherited notices, then the circle of this pass.
    void FireBeforeDrawValues() override;
    bool PointInChartRect(int index) const override { return true; }
    // The effective circle back colour.
    void PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle) override;
    bool UsesAxis(const TChartAxis& axis) const override { return true; }
    bool UsesAxes() const override { return false; }

    // The ellipse of the circle with the canvas' pen and brush, after the
    // shadow and emboss; nothing in a rotated 3D chart.
    virtual void DrawCircle();
    // The circle of the first active series of the same kind with visible
    // marks (computed first when it comes later in the chart).
    virtual void AdoptMarkedCircle();
    // The view a series type wants while it holds the chart's options.
    virtual void Apply3DViewDefaults() {}
    // Takes the chart's 3D options aside (restore false, or active and
    // staying) or gives them back.
    virtual void HoldOrRestore3DOptions(bool restore);

    // The panel of the chart; nullptr without one.
    TCustomPlotPanel* ChartPanelOf() const;

protected:
    // The circle of this pass from the chart rectangle (what
    // FireBeforeDrawValues does after the inherited notices).
    void CalcCircleGeometry();
    // Width and height even and at least 4, centre from CircleRect.
    void CalcCircleSize();
    // The custom radii, or half the circle's size; CircleRect around the
    // centre.
    void ApplyRadius();
    // Screen width over height as the aspect correction reads it; 0 when
    // the chart belongs to no application.
    virtual double ScreenRatio() const;
    void SetCircleRect(const TRect& r) { circleRect_ = r; }

private:
    // Every series of the chart this series' settings are shared with.
    template <class F>
    void ForEachSharing(F f);
    void Restore3DOptions();
    // The chart is there and neither going nor on a true 3D canvas.
    bool CanHold3DOptions() const;

    TColor circleBackColor_ = clDefault;
    bool circled_ = false;
    int customXRadius_ = 0;
    int customYRadius_ = 0;
    int rotationAngle_ = 0;
    double rotationRadians_ = 0;
    std::unique_ptr<TCircledEmboss> emboss_;
    std::unique_ptr<TCircledShadow> shadow_;
    std::unique_ptr<TView3DOptions> saved3DOptions_;

    int xRadius_ = 0;
    int yRadius_ = 0;
    int circleWidth_ = 0;
    int circleHeight_ = 0;
    int circleXCenter_ = 0;
    int circleYCenter_ = 0;
    TRect circleRect_{};
};

}  // namespace qmx
