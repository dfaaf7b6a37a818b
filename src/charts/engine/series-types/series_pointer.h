// The symbol a series draws at each of its points: one of fourteen shapes,
// flat or (in a 3D chart) as a cube, pyramid or disc across the series'
// depth, with its own pen and brush that may take the point's colour.
// Window thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "charts/canvas/panel.h"
#include "platform/graphics/colors.h"

namespace qmx {

enum TSeriesPointerStyle : uint8_t {
    psRectangle,
    psCircle,
    psTriangle,
    psDownTriangle,
    psCross,
    psDiagCross,
    psStar,
    psDiamond,
    psSmallDot,
    psNothing,
    psLeftTriangle,
    psRightTriangle,
    psHexagon,
    // Drawn by the series through a per-point visual object; the pointer
    // itself draws nothing.
    psVisual
};
QMX_ENUM_NAMES(TSeriesPointerStyle, "psRectangle", "psCircle", "psTriangle", "psDownTriangle", "psCross", "psDiagCross",
               "psStar", "psDiamond", "psSmallDot", "psNothing", "psLeftTriangle", "psRightTriangle", "psHexagon",
               "psVisual")

// What a pointer reads of the series that owns it. The series base holds no
// pointer; the series types that draw one implement this.
class ISeriesPointerOwner {
public:
    // The chart the series belongs to (nullptr: none).
    virtual TCustomPlotPanel* PointerChart() const = 0;
    // The series' depth band on the chart's depth axis.
    virtual int DepthStart() const = 0;
    virtual int DepthMiddle() const = 0;
    virtual int DepthEnd() const = 0;

protected:
    ~ISeriesPointerOwner() = default;
};

class TSeriesPointer : public TPlotCustomShapeBrushPen {
    QMX_DECLARE_CLASS(TSeriesPointer)
public:
    // The parent chart is the series' chart when a series is given.
    explicit TSeriesPointer(ISeriesPointerOwner* series = nullptr);
    ~TSeriesPointer() override;
    // From a pointer: the settings (no repaint), then brush, pen and Visible.
    void Assign(const TPersistent& source) override;

    ISeriesPointerOwner* Series() const { return series_; }

    // ---- published settings; a change repaints the parent chart ----
    bool GetDark3D() const { return dark3D_; }
    void SetDark3D(bool v) { Store(dark3D_, v); }
    // Half depth of the 3D shape around the series' middle; 0: the series'
    // whole depth.
    int GetDepth() const { return depth_; }
    void SetDepth(int v) { Store(depth_, v); }
    bool GetDraw3D() const { return draw3D_; }
    void SetDraw3D(bool v) { Store(draw3D_, v); }
    bool GetInflateMargins() const { return inflateMargins_; }
    void SetInflateMargins(bool v) { Store(inflateMargins_, v); }
    TSeriesPointerStyle GetStyle() const { return style_; }
    void SetStyle(TSeriesPointerStyle v) { Store(style_, v); }
    TPlotTransparency GetTransparency() const { return transparency_; }
    void SetTransparency(TPlotTransparency v) { Store(transparency_, v); }
    // Half width and half height in pixels. ChartException "Pointer size
    // must be greater than zero" for a value <= 0; the old size stays.
    int GetHorizSize() const { return horizSize_; }
    void SetHorizSize(int v);
    int GetVertSize() const { return vertSize_; }
    void SetVertSize(int v);
    void SetSize(int v);
    // Stores a size unchecked and without repaint (series types' defaults).
    void StoreHorizSize(int v) { horizSize_ = v; }
    void StoreVertSize(int v) { vertSize_ = v; }

    TPlotEmboss* GetEmboss() const { return emboss_.get(); }
    void SetEmboss(const TPersistent* v);
    TPlotShadow* GetShadow() const { return shadow_.get(); }
    void SetShadow(const TPersistent* v);
    // The brush's gradient (created on first read).
    TPersistent* GetGradient() const;
    void SetGradient(const TPersistent* v);
    TColor GetBrushColor() const { return Brush().GetColor(); }
    void SetBrushColor(TColor c) { Brush().SetColor(c); }

    // Not published: the editor's and the series types' switches.
    bool SizeEditable = true;
    // false: the gradient's end colour follows the colour of each point.
    bool FixedGradient = false;

    // ---- margins and depth ----
    // When Visible and InflateMargins, both margins become at least size + 1.
    void InflateHorizMargins(int& a, int& b) const;
    void InflateVertMargins(int& a, int& b) const;
    int FrontDepth() const;
    int MiddleDepth() const;
    int BackDepth() const;

    // ---- drawing ----
    // Pen and brush of the canvas for a point of this colour: clDefault in
    // Pen.Color or Brush.Color takes the point's colour (a hatched brush
    // with clDefault fills with Brush.BackColor); a hidden pen draws none.
    void PrepareCanvas(TPlotCanvas& canvas, TColor color) const;
    void PrepareCanvasOwnColor(TPlotCanvas& canvas) const { PrepareCanvas(canvas, Brush().GetColor()); }
    // On the parent chart's canvas, 3D when the chart is; nothing without a
    // chart. The caller prepares the canvas first.
    void DrawPointer(int x, int y, TSeriesPointerStyle style, TColor color);
    void DrawAt(int x, int y) { DrawPointer(x, y, style_, Brush().GetColor()); }
    void DrawAtPoint(const TPoint& p) { DrawAt(p.X, p.Y); }
    // The shape of style centred on (x, y) with the given half sizes, with
    // shadow, emboss, transparency and the gradient's end colour.
    void DrawShape(TCanvas3D& canvas, bool is3D, int x, int y, int horizSize, int vertSize, TSeriesPointerStyle style,
                   TColor color);
    // The legend symbol: the shape flat in the middle of r, no larger than
    // the pointer and smaller when a line goes through it.
    void DrawLegendShape(TCanvas3D& canvas, const TRect& r, bool lineShown, TSeriesPointerStyle style, TColor color);

private:
    template <class T>
    void Store(T& field, T v) {
        if (field != v) {
            field = v;
            Changed();
        }
    }
    static void CheckSize(int v);
    void DrawEffects(TCanvas3D& canvas, TSeriesPointerStyle style, const TRect& r, int z, const TPoint* hexagon);
    void FollowPointColor(TCanvas3D& canvas, TColor color);

    ISeriesPointerOwner* series_ = nullptr;
    bool dark3D_ = true;
    int depth_ = 0;
    bool draw3D_ = true;
    bool inflateMargins_ = true;
    TSeriesPointerStyle style_ = psRectangle;
    TPlotTransparency transparency_ = 0;
    int horizSize_ = 4;
    int vertSize_ = 4;
    std::unique_ptr<TPlotEmboss> emboss_;
    std::unique_ptr<TPlotShadow> shadow_;
};

}  // namespace qmx
