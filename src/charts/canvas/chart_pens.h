// Pens, brushes and the 3D view options every chart element owns. They are
// persistents whose published names and defaults are the chart form format
// (for example Pointer.Pen.Visible, View3DOptions.Elevation); the pen and
// brush stream the platform TPen/TBrush properties first.
#pragma once

#include <functional>
#include <memory>

#include "charts/canvas/canvas3d.h"
#include "platform/graphics/graphics.h"

namespace qmx {

class TPicture;

enum TPenEndStyle : uint8_t { esRound, esSquare, esFlat };
QMX_ENUM_NAMES(TPenEndStyle, "esRound", "esSquare", "esFlat")

using TChangeHandler = std::function<void(TObject& sender)>;

class TChartPen : public TPen {
    QMX_DECLARE_CLASS(TChartPen)
public:
    explicit TChartPen(TChangeHandler onChange = {});
    void Assign(const TPersistent& source) override;

    TPenEndStyle GetEndStyle() const { return endStyle_; }
    void SetEndStyle(TPenEndStyle v);
    bool GetSmallDots() const { return smallDots_; }
    void SetSmallDots(bool v);
    int GetSmallSpace() const { return smallSpace_; }
    void SetSmallSpace(int v);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v);
    void Hide() { SetVisible(false); }
    void Show() { SetVisible(true); }

    bool DefaultVisible() const { return defaultVisible_; }
    TPenEndStyle DefaultEndStyle() const { return defaultEndStyle_; }

protected:
    bool defaultVisible_ = true;
    TPenEndStyle defaultEndStyle_ = esRound;
    bool visible_ = true;

private:
    TPenEndStyle endStyle_ = esRound;
    bool smallDots_ = false;
    int smallSpace_ = 0;
};

// Outline pens that are off unless the user turns them on.
class TChartHiddenPen : public TChartPen {
    QMX_DECLARE_CLASS(TChartHiddenPen)
public:
    explicit TChartHiddenPen(TChangeHandler onChange = {});
};

// Axis grids.
class TDottedGrayPen : public TChartPen {
    QMX_DECLARE_CLASS(TDottedGrayPen)
public:
    explicit TDottedGrayPen(TChangeHandler onChange = {});
};

// Ticks.
class TDarkGrayPen : public TChartPen {
    QMX_DECLARE_CLASS(TDarkGrayPen)
public:
    explicit TDarkGrayPen(TChangeHandler onChange = {});
};

class TWhitePen : public TChartPen {
    QMX_DECLARE_CLASS(TWhitePen)
public:
    explicit TWhitePen(TChangeHandler onChange = {});
};

// Brush with a pattern background colour, an optional image and an optional
// gradient (both created on first read).
class TChartBrush : public TBrush {
    QMX_DECLARE_CLASS(TChartBrush)
public:
    explicit TChartBrush(TChangeHandler onChange = {});
    ~TChartBrush() override;
    void Assign(const TPersistent& source) override;

    TColor GetBackColor() const { return backColor_; }
    void SetBackColor(TColor v);

    // Created on first use; its change notification is the brush's handler.
    TPicture& GetImage();
    TPicture* ImageIfAny() const { return image_.get(); }
    // Copies the picture (nullptr releases the image); always notifies.
    void SetImage(const TPicture* picture);
    bool HasImageGraphic() const;

    // The gradient as a persistent of the effects layer (created by the
    // factory installed with SetGradientFactory; nullptr without one).
    ICanvasGradient* GetGradient();
    ICanvasGradient* GradientIfAny() const { return gradient_.get(); }
    void SetGradient(const ICanvasGradient* gradient);

    // How brushes make their gradient (the effects layer installs it).
    using TGradientFactory = std::function<std::unique_ptr<ICanvasGradient>(TChangeHandler)>;
    void SetGradientFactory(TGradientFactory f) { gradientFactory_ = std::move(f); }

private:
    void NotifyChange();
    TColor backColor_;
    std::unique_ptr<TPicture> image_;
    std::unique_ptr<ICanvasGradient> gradient_;
    TGradientFactory gradientFactory_;
    TChangeHandler handler_;
};

class TView3DOptions : public TPersistent {
    QMX_DECLARE_CLASS(TView3DOptions)
public:
    // repaint: what the owner panel does after a change (may be empty).
    explicit TView3DOptions(std::function<void()> repaint = {});
    void Assign(const TPersistent& source) override;

    // Floating point inside; the published properties are rounded integers.
    double Elevation() const { return elevation_; }
    double HorizOffset() const { return horizOffset_; }
    double Rotation() const { return rotation_; }
    double VertOffset() const { return vertOffset_; }
    double Zoom() const { return zoom_; }
    void SetElevationF(double v);
    void SetHorizOffsetF(double v);
    void SetRotationF(double v);
    void SetVertOffsetF(double v);
    void SetZoomF(double v);

    int GetElevation() const { return RoundHalfEven(elevation_); }
    void SetElevation(int v) { SetElevationF(v); }
    int GetHorizOffset() const { return RoundHalfEven(horizOffset_); }
    void SetHorizOffset(int v) { SetHorizOffsetF(v); }
    int GetRotation() const { return RoundHalfEven(rotation_); }
    void SetRotation(int v) { SetRotationF(v); }
    int GetVertOffset() const { return RoundHalfEven(vertOffset_); }
    void SetVertOffset(int v) { SetVertOffsetF(v); }
    int GetZoom() const { return RoundHalfEven(zoom_); }
    void SetZoom(int v) { SetZoomF(v); }

    int GetFontZoom() const { return fontZoom_; }
    void SetFontZoom(int v);
    bool GetOrthogonal() const { return orthogonal_; }
    void SetOrthogonal(bool v);
    int GetOrthoAngle() const { return orthoAngle_; }
    void SetOrthoAngle(int v);
    int GetPerspective() const { return perspective_; }
    void SetPerspective(int v);  // capped at 100
    int GetTilt() const { return tilt_; }
    void SetTilt(int v);
    bool GetZoomText() const { return zoomText_; }
    void SetZoomText(bool v);

    // Depth slope of the orthogonal view (1 in the rotated view).
    double CalcOrthoRatio() const;

    std::function<void(bool horizontal)> OnOffsetChanged;
    std::function<void(int newZoom)> OnZoomChanging;
    std::function<void()> Repaint;

private:
    void Changed() {
        if (Repaint) Repaint();
    }
    double elevation_ = 345.0;
    int fontZoom_ = 100;
    double horizOffset_ = 0;
    bool orthogonal_ = true;
    int orthoAngle_ = 45;
    int perspective_ = 15;
    double rotation_ = 345.0;
    int tilt_ = 0;
    double vertOffset_ = 0;
    double zoom_ = 100.0;
    bool zoomText_ = true;
};

// Device pen of a chart pen: dotted pens, end styles and geometric widths.
TLogPen CreateDottedGdiPen(TColor color, int spacing);
// The geometric-pen style bits of a chart pen (type, style, end and join).
uint32_t ChartPenGdiStyle(const TChartPen& pen);

}  // namespace qmx
