// Drop shadows and embosses of rectangles, rounded rectangles, ellipses and
// polygons (plain, fading or blurred into the canvas's off-screen bitmap),
// and colour gradients in ten directions with a middle colour, a balance
// curve, a rotation and a semi-transparent sub-gradient.
#pragma once

#include <memory>
#include <span>

#include "charts/canvas/canvas3d.h"
#include "charts/canvas/chart_pens.h"
#include "platform/graphics/colors.h"

namespace qmx {

class TBitmap;
class TPlotCanvas3D;

class TPlotShadow : public TPersistent {
    QMX_DECLARE_CLASS(TPlotShadow)
public:
    explicit TPlotShadow(TChangeHandler onChange = {});
    void Assign(const TPersistent& source) override;
    // Sets Visible, Color and both sizes and records them as the defaults.
    void SetDefaults(bool visible, TColor color, int size);

    bool GetClip() const { return clip_; }
    void SetClip(bool v) { Set(clip_, v); }
    TColor GetColor() const { return color_; }
    void SetColor(TColor v) { Set(color_, v); }
    int GetHorizSize() const { return horizSize_; }
    void SetHorizSize(int v) { Set(horizSize_, v); }
    int GetVertSize() const { return vertSize_; }
    void SetVertSize(int v) { Set(vertSize_, v); }
    bool GetSmooth() const { return smooth_; }
    void SetSmooth(bool v) { Set(smooth_, v); }
    int GetSmoothBlur() const { return smoothBlur_; }
    void SetSmoothBlur(int v) { Set(smoothBlur_, v); }
    TPlotTransparency GetTransparency() const { return transparency_; }
    void SetTransparency(TPlotTransparency v) { Set(transparency_, v); }
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v) { Set(visible_, v); }
    int GetSize() const;
    void SetSize(int v);

    TColor DefaultColor() const { return defaultColor_; }
    int DefaultSize() const { return defaultSize_; }
    bool DefaultVisible() const { return defaultVisible_; }

    void DrawRect(TCanvas3D& canvas, const TRect& r) { DrawShape(canvas, r, 0, 0, 0); }
    void DrawShape(TCanvas3D& canvas, const TRect& r, int z, int roundSize, double angle);
    void DrawPolygon(TCanvas3D& canvas, std::span<const TPoint> points);
    virtual void DrawEllipse(TCanvas3D& canvas, const TRect& r, int z);

    // Owners set it before drawing: blur the whole shadow, not only the
    // right and bottom strips.
    bool DrawWholeShadow = false;
    TChangeHandler OnChange;

    // Blur base of the smooth shadow for a SmoothBlur value.
    static double BlurBase(int smoothBlur);
    // Integer Gaussian kernel of 2*size+1 weights scaled by 100000.
    static std::vector<int> BlurKernel(int size, double base);

protected:
    virtual void DrawPlain(TCanvas3D& canvas, const TRect& r, int z, int roundSize, double angle);
    virtual void DrawPlainRoundRect(TCanvas3D& canvas, const TRect& r, int roundSize);
    // The rotated and the rounded shadow of the offset rectangle o; false
    // when the shadow is a plain one (drawn as strips by the caller).
    bool DrawShapedPlain(TCanvas3D& canvas, const TRect& o, int z, int roundSize, double angle);
    // One strip at depth z (or flat on a 2D canvas).
    static void StripAt(TCanvas3D& canvas, int z, int l, int t, int r, int b);
    virtual void AdjustSmoothOffsets(int& h, int& v) {}
    bool BeginDraw(TCanvas3D& canvas, const TRect& r, int z, std::unique_ptr<IPlotBlend>& blend);
    bool CanDrawSmooth(TCanvas3D& canvas) const;
    void DrawSmooth(TCanvas3D& canvas, const TRect& r, std::span<const TPoint> points, int roundSize, bool isPolygon,
                    bool isEllipse);
    void DrawFading(TCanvas3D& canvas, const TRect& r, int z);
    void DrawRotatedPolygon(TCanvas3D& canvas, const TRect& offset, int z, double angle);
    template <class T>
    void Set(T& field, T v) {
        if (field != v) {
            field = v;
            if (OnChange) OnChange(*this);
        }
    }

    bool visible_ = true;
    TColor defaultColor_ = 0xC0C0C0;
    int defaultSize_ = 0;
    bool defaultVisible_ = true;

private:
    bool clip_ = false;
    TColor color_ = 0xC0C0C0;
    int horizSize_ = 0;
    int vertSize_ = 0;
    bool smooth_ = true;
    int smoothBlur_ = 0;
    TPlotTransparency transparency_ = 0;
};

class TPlotEmboss : public TPlotShadow {
    QMX_DECLARE_CLASS(TPlotEmboss)
public:
    explicit TPlotEmboss(TChangeHandler onChange = {});
    void DrawEllipse(TCanvas3D& canvas, const TRect& r, int z) override;

protected:
    void DrawPlain(TCanvas3D& canvas, const TRect& r, int z, int roundSize, double angle) override;
    void AdjustSmoothOffsets(int& h, int& v) override {
        h = -h;
        v = -v;
    }
};

class TSubGradient;

class TCustomPlotGradient : public TPersistent, public ICanvasGradient {
    QMX_DECLARE_CLASS(TCustomPlotGradient)
public:
    explicit TCustomPlotGradient(TChangeHandler onChange = {});
    ~TCustomPlotGradient() override;
    void Assign(const TPersistent& source) override;

    // ICanvasGradient
    bool GetVisible() const override { return visible_; }
    void SetVisible(bool v) override { Set(visible_, v); }
    void ResetDefaults() override;
    void AssignGradient(const ICanvasGradient& source) override;
    TGradientFill FillValues() const override;

    int GetAngle() const { return angle_; }
    void SetAngle(int v) { Set(angle_, v); }
    int GetBalance() const { return balance_; }
    void SetBalance(int v) { Set(balance_, v); }
    TGradientDirection GetDirection() const { return direction_; }
    void SetDirection(TGradientDirection v) { Set(direction_, v); }
    TColor GetEndColor() const { return endColor_; }
    void SetEndColor(TColor v) { Set(endColor_, v); }
    TColor GetStartColor() const { return startColor_; }
    void SetStartColor(TColor v) { Set(startColor_, v); }
    TColor GetMidColor() const { return useMid_ ? midColor_ : clNone; }
    void SetMidColor(TColor v);
    bool HasMiddleColor() const { return useMid_; }
    void UseMiddleColor();
    int GetRadialX() const { return radialX_; }
    void SetRadialX(int v) { Set(radialX_, v); }
    int GetRadialY() const { return radialY_; }
    void SetRadialY(int v) { Set(radialY_, v); }

    // The sub-gradient, created on first read (Transparency 50).
    TSubGradient* GetSubGradient() const;
    bool HasSubGradient() const { return sub_ != nullptr; }
    void SetSubGradient(TSubGradient* v);

    TGradientDirection DefaultDirection = gdTopBottom;
    TColor DefaultEndColor = 0x00FFFF;
    TColor DefaultStartColor = 0xFFFFFF;
    bool DefaultVisible = false;
    TChangeHandler OnChange;

    void Draw(TPlotCanvas& canvas, const TRect& r, int roundSize = 0);
    void DrawRadial(TPlotCanvas& canvas, const TRect& r);

protected:
    template <class T>
    void Set(T& field, T v) {
        if (field != v) {
            field = v;
            if (OnChange) OnChange(*this);
        }
    }
    void DrawSubGradient(TPlotCanvas& canvas, const TRect& r, int roundSize);
    void DrawRotated(TPlotCanvas& canvas, const TRect& r, int roundSize);

private:
    int angle_ = 0;
    int balance_ = 50;
    TGradientDirection direction_ = gdTopBottom;
    TColor endColor_ = 0x00FFFF;
    TColor midColor_ = clNone;
    bool useMid_ = false;
    int radialX_ = 0, radialY_ = 0;
    TColor startColor_ = 0xFFFFFF;
    bool visible_ = false;
    mutable std::unique_ptr<TSubGradient> sub_;
};

class TPlotGradient : public TCustomPlotGradient {
    QMX_DECLARE_CLASS(TPlotGradient)
public:
    using TCustomPlotGradient::TCustomPlotGradient;
};

class TSubGradient : public TCustomPlotGradient {
    QMX_DECLARE_CLASS(TSubGradient)
public:
    explicit TSubGradient(TChangeHandler onChange = {}) : TCustomPlotGradient(std::move(onChange)) {}
    TPlotTransparency GetTransparency() const { return transparency_; }
    void SetTransparency(TPlotTransparency v) { Set(transparency_, v); }

private:
    TPlotTransparency transparency_ = 50;
};

// Band painting of a gradient fill (the canvas's FillGradientRect): linear
// directions in at most 256 bands, corner and centre fills, diagonals.
void FillGradientBands(TPlotCanvas3D& canvas, const TRect& r, const TGradientFill& fill);
// Colour of step i of n between c1 and c2 under a balance.
TColor GradientStepColor(TColor c1, TColor c2, int i, int n, int balance);

}  // namespace qmx
