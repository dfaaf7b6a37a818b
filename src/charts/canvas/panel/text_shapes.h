// The framed box behind every chart text (titles, legend, axis titles,
// marks, walls): rectangle, rounded rectangle or ellipse with fill, brush,
// gradient, picture, shadow, emboss, bevel, transparency and font.
#pragma once

#include <memory>

#include "charts/canvas/effects/plot_font.h"
#include "charts/canvas/panel/panel_extended.h"

namespace qmx {

enum TChartObjectShapeStyle : uint8_t { fosRectangle, fosRoundRectangle, fosEllipse };
QMX_ENUM_NAMES(TChartObjectShapeStyle, "fosRectangle", "fosRoundRectangle", "fosEllipse")
enum TTextFormat : uint8_t { ttfNormal, ttfHtml };
QMX_ENUM_NAMES(TTextFormat, "ttfNormal", "ttfHtml")

// A brush, a pen and a Visible flag belonging to a panel (or none).
class TPlotCustomShapeBrushPen : public TPersistent {
    QMX_DECLARE_CLASS(TPlotCustomShapeBrushPen)
public:
    TPlotCustomShapeBrushPen();
    ~TPlotCustomShapeBrushPen() override;
    void Assign(const TPersistent& source) override;

    virtual void SetParent(TCustomPlotPanel* panel) { parent_ = panel; }
    TCustomPlotPanel* GetParent() const { return parent_; }
    TChartBrush& Brush() const { return *brush_; }
    void SetBrush(const TChartBrush* v);
    TChartPen& Pen() const { return *pen_; }
    void SetPen(const TChartPen* v);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v);
    void Hide() { SetVisible(false); }
    // Repaints the parent when there is one.
    void Changed();

protected:
    TCustomPlotPanel* parent_ = nullptr;
    bool visible_ = true;

private:
    std::unique_ptr<TChartBrush> brush_;
    std::unique_ptr<TChartPen> pen_;
};

// A colour property of an older stream: a colour name or an integer.
TColor ReadColorProperty(TReader& reader);

class TPlotCustomShape : public TPlotCustomShapeBrushPen {
    QMX_DECLARE_CLASS(TPlotCustomShape)
public:
    explicit TPlotCustomShape(TCustomPlotPanel* panel = nullptr);
    ~TPlotCustomShape() override;
    void Assign(const TPersistent& source) override;

    TPanelBevel GetBevel() const { return bevel_; }
    void SetBevel(TPanelBevel v) { Store(bevel_, v); }
    int GetBevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v) { Store(bevelWidth_, v); }
    TColor GetColor() const { return color_; }
    void SetColor(TColor v);
    // nullptr frees the emboss / shadow; a later read finds it absent.
    TPlotEmboss* GetEmboss() const { return emboss_.get(); }
    void SetEmboss(const TPlotEmboss* v);
    TPlotFont& Font() const { return *font_; }
    void SetFont(const TPlotFont* v);
    TPersistent* GetGradient() const;
    void SetGradient(const TPersistent* v);
    // Created on first use.
    TBackImage* GetPicture() const;
    void SetPicture(const TBackImage* v);
    bool HasPicture() const { return picture_ != nullptr; }
    int GetRoundSize() const { return roundSize_; }
    void SetRoundSize(int v) { Store(roundSize_, v); }
    TPlotShadow* GetShadow() const { return shadow_.get(); }
    void SetShadow(const TPlotShadow* v);
    TChartObjectShapeStyle GetShapeStyle() const { return shapeStyle_; }
    void SetShapeStyle(TChartObjectShapeStyle v) { Store(shapeStyle_, v); }
    TTextFormat GetTextFormat() const { return textFormat_; }
    void SetTextFormat(TTextFormat v) { Store(textFormat_, v); }
    TPlotTransparency GetTransparency() const { return transparency_; }
    void SetTransparency(TPlotTransparency v) { Store(transparency_, v); }
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool TransparentDefault = false;

    TRect BoxBounds;
    int GetWidth() const { return BoxBounds.Right - BoxBounds.Left + 1; }
    int GetHeight() const { return BoxBounds.Bottom - BoxBounds.Top + 1; }
    void SetHeight(int h) { BoxBounds.Bottom = BoxBounds.Top + h - 1; }

    void Draw() { DrawRect(BoxBounds, 0, 0); }
    // The box in r turned by angle degrees at depth z on the parent's canvas.
    void DrawRect(const TRect& r, double angle, int z);

    void DefineProperties(TFiler& filer) override;

protected:
    virtual void EmbossDefaults(TPlotEmboss& e);
    virtual void ShadowDefaults(TPlotShadow& s);

private:
    template <class T>
    void Store(T& field, T v) {
        if (field != v) {
            field = v;
            Changed();
        }
    }
    void DrawOutline(TCanvas3D& c, const TRect& r, double angle, int z);
    void DrawShadowCopy(TCanvas3D& c, TPlotShadow& s, int sign, const TRect& r, double angle, int z);
    void ReadShadowColor(TReader& reader);

    TPanelBevel bevel_ = bvNone;
    int bevelWidth_ = 2;
    TColor color_ = 0xFFFFFF;
    std::unique_ptr<TPlotEmboss> emboss_;
    std::unique_ptr<TPlotFont> font_;
    int roundSize_ = 16;
    std::unique_ptr<TPlotShadow> shadow_;
    TChartObjectShapeStyle shapeStyle_ = fosRectangle;
    TTextFormat textFormat_ = ttfNormal;
    bool transparent_ = false;
    mutable std::unique_ptr<TBackImage> picture_;
    TPlotTransparency transparency_ = 0;
};

// The plain published box.
class TPlotShape : public TPlotCustomShape {
    QMX_DECLARE_CLASS(TPlotShape)
public:
    using TPlotCustomShape::TPlotCustomShape;
};

// The corners of r turned by angle degrees about its centre: (Left, Top),
// (Right, Top), (Right, Bottom), (Left, Bottom).
TFourPoints RotateRectCorners(const TRect& r, double angle);

}  // namespace qmx
