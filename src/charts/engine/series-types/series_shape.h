// The shape series: one figure (rectangle, ellipse, line, triangle, cube,
// ...) with optional lines of text inside, spanned by two corners. The
// corners are the series' first two points; their values are axis values,
// pixels, or a start in axis values with a size in pixels. Pages move a
// shape by writing X0, Y0, X1 and Y1. Window thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "charts/canvas/effects.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "platform/components/strings.h"

namespace qmx {

class TChartEngineContext;

enum TChartShapeStyle : uint8_t {
    chasRectangle,
    chasCircle,
    chasVertLine,
    chasHorizLine,
    chasTriangle,
    chasInvertTriangle,
    chasLine,
    chasDiamond,
    chasCube,
    chasCross,
    chasDiagCross,
    chasStar,
    chasPyramid,
    chasInvertPyramid
};
QMX_ENUM_NAMES(TChartShapeStyle, "chasRectangle", "chasCircle", "chasVertLine", "chasHorizLine", "chasTriangle",
               "chasInvertTriangle", "chasLine", "chasDiamond", "chasCube", "chasCross", "chasDiagCross", "chasStar",
               "chasPyramid", "chasInvertPyramid")

// What the corner values are: pixels, axis values, or corner 0 in axis
// values with X1 and Y1 a width and height in pixels.
enum TChartShapeXYStyle : uint8_t { xysPixels, xysAxis, xysAxisOrigin };
QMX_ENUM_NAMES(TChartShapeXYStyle, "xysPixels", "xysAxis", "xysAxisOrigin")

enum TPlotVertAlign : uint8_t { vaTop, vaCenter, vaBottom };
QMX_ENUM_NAMES(TPlotVertAlign, "vaTop", "vaCenter", "vaBottom")

class TChartShape : public TChartSeries {
    QMX_DECLARE_CLASS(TChartShape)
public:
    explicit TChartShape(TComponent* owner);
    ~TChartShape() override;
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TChartShapeEditor"; }
    // Only another shape.
    bool CanCopyFrom(const TComponent& source) const override;

    // ---- settings; a change repaints ----
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment v) { Store(alignment_, v); }
    TPlotFont& Font() const { return *font_; }
    void SetFont(const TPlotFont* v);
    bool GetRoundRectangle() const { return roundRectangle_; }
    void SetRoundRectangle(bool v) { Store(roundRectangle_, v); }
    TChartShapeStyle GetStyle() const { return style_; }
    void SetStyle(TChartShapeStyle v) { Store(style_, v); }
    TStrings& Text() const { return *text_; }
    TStrings* GetText() const { return text_.get(); }
    // Copies v into the owned lines.
    virtual void SetText(const TStrings* v);
    TPlotTransparency GetTransparency() const { return transparency_; }
    void SetTransparency(TPlotTransparency v) { Store(transparency_, v); }
    // No fill.
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v) { Store(transparent_, v); }
    TPlotVertAlign GetVertAlign() const { return vertAlign_; }
    void SetVertAlign(TPlotVertAlign v) { Store(vertAlign_, v); }
    TChartShapeXYStyle GetXYStyle() const { return xyStyle_; }
    void SetXYStyle(TChartShapeXYStyle v) { Store(xyStyle_, v); }
    // The brush's gradient (created on first read).
    TPersistent* GetGradient() const;
    void SetGradient(const TPersistent* v);
    // The brush follows the series colour.
    void SetSeriesColor(TColor color) override;

    // ---- corners ----
    // Readers and writers first add (0, 0) points until the corner exists,
    // one attempt per missing point; when OnBeforeAdd refuses one, a reader
    // answers 0 and a writer changes nothing. A write goes straight into
    // the point's value: no re-sort, no notice to dependent series.
    double GetX0();
    void SetX0(double v) { SetCorner(0, true, v); }
    double GetY0();
    void SetY0(double v) { SetCorner(0, false, v); }
    double GetX1();
    void SetX1(double v) { SetCorner(1, true, v); }
    double GetY1();
    void SetY1(double v) { SetCorner(1, false, v); }
    // The value of a corner already present, 0 for a missing one; adds
    // nothing (the form writer reads the corners this way).
    double StoredCorner(int index, bool x) const;
    // The points are the series' own (stored with it); repaints.
    void PointsChanged();

    // ---- geometry ----
    // The corner rectangle in screen pixels as the corners give it (not
    // normalized); empty while the shape has fewer than two points.
    virtual TRect GetShapeBounds() const;
    // The bounds normalized, at least one pixel wide and high.
    TRect CalcShapeRect() const;

    // ---- series overrides ----
    bool UsesAxes() const override { return xyStyle_ != xysPixels; }
    void AssignZOrder() override;
    bool SharesZOrder() const override { return false; }
    // The whole figure at index 0, only while the shape has exactly two
    // points.
    void DrawPoint(int index) override;
    // 0 on the figure, else -1.
    int PointIndexAt(int x, int y) override;
    // The figure flat in r.
    void DrawLegendSymbol(int index, const TRect& r) override;
    // Two points, the number asked for aside.
    void AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) override;

    // ---- drawing parts ----
    void DrawShape(bool is3D, const TRect& r);
    void DrawShapeText(const TRect& r);

    // ---- gallery ----
    void AddGallerySubTypes(const TGallerySubTypeCallback& add) override;
    void ApplyGallerySubType(int index) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;

protected:
    // Form reading is over: the corners read keep their places.
    void Loaded() override;

private:
    template <class T>
    void Store(T& field, T v) {
        if (field == v) return;
        field = v;
        Repaint();
    }
    // Adds (0, 0) points until index exists; false when one was refused.
    bool EnsureCorner(int index);
    double GetCorner(int index, bool x);
    void SetCorner(int index, bool x, double v);
    void AddDefaultPoints();

    TAlignment alignment_ = taCenter;
    std::unique_ptr<TPlotFont> font_;
    bool roundRectangle_ = false;
    TChartShapeStyle style_ = chasCircle;
    std::unique_ptr<TStringList> text_;
    TPlotTransparency transparency_ = 0;
    bool transparent_ = false;
    TPlotVertAlign vertAlign_ = vaCenter;
    TChartShapeXYStyle xyStyle_ = xysAxis;
    // The corners read from a form (X0, Y0, X1, Y1) and which of them were.
    double loadedValues_[4] = {};
    int loadedCorners_ = 0;
};

// Offers the shape in the gallery (page "Standard", two series); a second
// call adds nothing.
void RegisterShapeSeriesType(TChartEngineContext& context);

}  // namespace qmx
