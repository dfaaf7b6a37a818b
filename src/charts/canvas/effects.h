// The chart library's effects face: what charts, pages and editors set on
// their elements beyond pens and brushes.
//
// - Drop shadows and embosses of rectangles, rounded rectangles, ellipses and
//   polygons (plain, fading or blurred into the canvas's off-screen bitmap),
//   and colour gradients in ten directions with a middle colour, a balance
//   curve, a rotation and a semi-transparent sub-gradient.
// - The chart font: the platform font plus the text effects the canvas draws
//   (outline pen, gradient or picture filling the letters, shadow, emboss,
//   letter spacing, quality); its default name and size are the library's
//   default chart font, set once at start-up from the text catalogue.
// - Chart texts in a small HTML subset (see the functions below).
// - Pictures with image filters: the filter base with its optional region,
//   the ordered filter list, the picture applying it whenever it is drawn
//   (stored in chart forms through the stream-only property "FilterItems"),
//   and the filter catalogue with the list of classes editors offer and chart
//   forms may name.
// - High-quality bitmap resizing and the installation of the effects into a
//   canvas library.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "charts/canvas/canvas.h"
#include "platform/components/component.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/picture.h"

namespace qmx {

// ---- shadows, embosses and gradients ------------------------------------------------------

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

// ---- the chart font -----------------------------------------------------------------------

class TChartTexts;
class TPlotPicture;

// A gradient filling the letters; with Outline it fills the widened outline
// of the letters instead of their inside.
class TPlotFontGradient : public TPlotGradient {
    QMX_DECLARE_CLASS(TPlotFontGradient)
public:
    explicit TPlotFontGradient(TChangeHandler onChange = {}) : TPlotGradient(std::move(onChange)) {}
    void Assign(const TPersistent& source) override;
    bool GetOutline() const { return outline_; }
    void SetOutline(bool v) { Set(outline_, v); }

private:
    bool outline_ = false;
};

class TPlotFont : public TFont, public IChartFont {
    QMX_DECLARE_CLASS(TPlotFont)
public:
    // onChange becomes the font's OnChange; library gives the default chart
    // font (nullptr: Arial, 8).
    explicit TPlotFont(TChangeHandler onChange = {}, const TChartCanvasLibrary* library = nullptr);
    ~TPlotFont() override;
    void Assign(const TPersistent& source) override;

    // Sub-objects, created on first read; a setter with nullptr frees the
    // object, otherwise copies the value into it.
    TPlotEmboss* GetEmboss() const;
    void SetEmboss(TPlotEmboss* v);
    TPlotFontGradient* GetGradient() const;
    void SetGradient(TPlotFontGradient* v);
    TChartHiddenPen* GetOutLine() const;
    void SetOutLine(TChartHiddenPen* v);
    TPlotPicture* GetPicture() const;
    void SetPicture(TPlotPicture* v);
    TPlotShadow* GetShadow() const;
    void SetShadow(TPlotShadow* v);
    bool HasEmboss() const { return emboss_ != nullptr; }
    bool HasShadow() const { return shadow_ != nullptr; }
    bool HasOutLine() const { return outline_ != nullptr; }
    bool HasPictureObject() const { return picture_ != nullptr; }

    int GetInterCharSize() const { return interCharSize_; }
    void SetInterCharSize(int v);
    TFontQuality GetQuality() const { return quality_; }
    void SetQuality(TFontQuality v);

    // What the owner does not write to the form (black and no style unless
    // the owner changes them).
    TColor DefaultColor = kColorBlack;
    TFontStyles DefaultStyle;
    const std::string& DefaultName() const { return defaultName_; }
    int DefaultSize() const { return defaultSize_; }

    // The canvas that last selected this font.
    TPlotCanvas* OwnerCanvas() const { return canvas_; }

    // ---- IChartFont ----
    TFont& PlatformFont() override { return *this; }
    int InterCharSize() const override { return interCharSize_; }
    TFontQuality Quality() const override { return quality_; }
    bool GetShadow(TTextCopyEffect& out) const override;
    bool GetEmboss(TTextCopyEffect& out) const override;
    TChartPen* OutlinePen() const override { return outline_.get(); }
    bool HasGradient() const override { return gradient_ != nullptr; }
    ICanvasGradient& Gradient() override { return *GetGradient(); }
    bool GradientOutline() const override { return gradient_ && gradient_->GetOutline(); }
    bool HasPicture() const override;
    void DrawPicture(TPlotCanvas& canvas, const TRect& r) override;
    void SetOwnerCanvas(TPlotCanvas* canvas) override { canvas_ = canvas; }

private:
    // What the sub-objects call: the font's OnChange with them as sender.
    TChangeHandler OwnerHandler();

    mutable std::unique_ptr<TPlotEmboss> emboss_;
    mutable std::unique_ptr<TPlotFontGradient> gradient_;
    mutable std::unique_ptr<TChartHiddenPen> outline_;
    mutable std::unique_ptr<TPlotPicture> picture_;
    mutable std::unique_ptr<TPlotShadow> shadow_;
    int interCharSize_ = 0;
    TFontQuality quality_ = fqBest;
    std::string defaultName_;
    int defaultSize_ = 8;
    TPlotCanvas* canvas_ = nullptr;
};

// Sets the library's default chart font from the text catalogue: the size is
// the integer value of the text "8", the name the text "Arial"; on a system
// whose primary language is Japanese (17) 8 becomes 9 and Arial the
// Japanese proportional Gothic face. Runs once at start-up, before any chart
// font is made.
void InitDefaultChartFont(TChartCanvasLibrary& library, const TChartTexts* texts, int primaryLanguage);

// ---- HTML-subset texts ---------------------------------------------------------------------
// Line breaks, size steps, headings, sub- and superscript, bold, italic,
// underline, strike-out, FONT name/size/colour/weight, centring, a horizontal
// rule, image placeholders and four character entities. The interpreter works
// on the canvas font, which it leaves as the tags changed it. Every call
// starts with empty tag and font stacks. Malformed markup never throws out of
// drawing: a "<" without ">" writes the rest literally, and a FONT tag with an
// unknown field, a bad size or colour is written literally like any unknown
// tag. Images are never loaded; they draw a placeholder.

class TPlotCanvas;

TSize MeasureHtmlText(TPlotCanvas& canvas, std::string_view text);
void DrawHtmlText(TPlotCanvas& canvas, int x, int y, std::string_view text);
void RenderHtmlText(TPlotCanvas& canvas, int x, int y, TSize& extent, bool display, std::string_view text);

// ---- pictures and image filters ---------------------------------------------------------

class TBitmap;
class TPlotFilter;
class TFilterClassList;

// What a filter asks of the chart editor's form creator to build its page:
// controls bound to its published properties.
class TFormCreator {
public:
    virtual ~TFormCreator() = default;
    // Scroll bar bounds; the filter may change them later.
    struct ScrollRange {
        int Min = 0;
        int Max = 0;
    };
    virtual void AddCheckBox(std::string_view prop, std::string_view caption, std::function<void()> onClick = {}) = 0;
    virtual void AddColor(std::string_view prop, std::string_view caption) = 0;
    virtual void AddCombo(std::string_view prop) = 0;
    virtual void AddInteger(std::string_view prop, std::string_view caption, int min, int max) = 0;
    virtual ScrollRange* AddScroll(std::string_view prop, int min, int max) = 0;
};

class TFilterRegion : public TPersistent {
    QMX_DECLARE_CLASS(TFilterRegion)
public:
    void Assign(const TPersistent& source) override;
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

class TPlotFilter : public TCollectionItem {
    QMX_DECLARE_CLASS(TPlotFilter)
public:
    explicit TPlotFilter(TCollection* collection);
    ~TPlotFilter() override;

    // Changes the pixels inside the inclusive rectangle (the base builds the
    // row table only).
    virtual void Apply(TBitmap& bitmap, const TRect& r);
    virtual void CreateEditor(TFormCreator& creator, std::function<void(TPlotFilter&)> changed);
    virtual std::string Description() const;
    void Assign(const TPersistent& source) override;

    // The region (or the whole bitmap) limited to the bitmap, then Apply.
    void ApplyToBitmap(TBitmap& bitmap);
    // A filter of the class applied once to the whole bitmap.
    static void ApplyTo(const TClassInfo& filterClass, TBitmap& bitmap);

    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool v);
    TFilterRegion* GetRegion() const;  // created on first read
    void SetRegion(TFilterRegion* r);
    bool HasRegion() const { return region_ != nullptr; }

    bool RegionAllowed = true;
    bool RowTableKept = false;
    std::vector<uint8_t*> Lines;

protected:
    // Owner notification after a property change.
    void PropertyChanged();
    std::function<void(TPlotFilter&)> editorChanged_;

private:
    bool enabled_ = true;
    mutable std::unique_ptr<TFilterRegion> region_;
};

class TFilterItems : public TCollection {
    QMX_DECLARE_CLASS(TFilterItems)
public:
    explicit TFilterItems(TPersistent* owner = nullptr);
    TPlotFilter* GetItem(int index) const { return ItemAs<TPlotFilter>(index); }
    // A filter of that class created inside the collection.
    TPlotFilter* Add(const TClassInfo& filterClass);
    template <class F>
    F* Add() {
        return static_cast<F*>(Add(F::StaticClassInfo()));
    }
    void ApplyToBitmap(TBitmap& bitmap);
    void Assign(const TPersistent& source) override;
    bool ChangedFlag = false;

    // The "FilterItems" stream form; the reader creates only classes of the
    // list (the standard catalogue when none is given).
    void WriteItems(TWriter& writer) const;
    void ReadItems(TReader& reader, const TFilterClassList* classes);

protected:
    void Update(TCollectionItem* item) override;
};

class TPlotPicture : public TPicture {
    QMX_DECLARE_CLASS(TPlotPicture)
public:
    TPlotPicture();
    ~TPlotPicture() override;

    TFilterItems* GetFilters() const;  // created on first read
    void SetFilters(TFilterItems* f);
    bool HasFilters() const { return filters_ && filters_->Count() > 0; }
    // The graphic after the enabled filters (recomputed on each call), or the
    // graphic itself without filters.
    const TGraphic* FilteredGraphic();
    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;
    void NotifyChange() {
        if (OnChange) OnChange(*this);
    }

    // Filter classes "FilterItems" may name (nullptr: the standard catalogue).
    const TFilterClassList* FilterClasses = nullptr;

private:
    mutable std::unique_ptr<TFilterItems> filters_;
    std::unique_ptr<TBitmap> filtered_;
};

class TConvolveFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TConvolveFilter)
public:
    explicit TConvolveFilter(TCollection* collection);
    void Apply(TBitmap& bitmap, const TRect& r) override;
    // above-left, above, above-right, left, centre, right, below-left, below, below-right
    float Weights[9] = {};
    float InvTotal = 1.0f / 9.0f;
};

class TBlurFilter : public TConvolveFilter {
    QMX_DECLARE_CLASS(TBlurFilter)
public:
    explicit TBlurFilter(TCollection* collection);
    void Apply(TBitmap& bitmap, const TRect& r) override;
    void CreateEditor(TFormCreator& creator, std::function<void(TPlotFilter&)> changed) override;
    std::string Description() const override { return "Blur"; }
    int GetAmount() const { return amount_; }
    void SetAmount(int v);
    int GetSteps() const { return steps_; }
    void SetSteps(int v);

private:
    int amount_ = 1;
    int steps_ = 1;
};

// ---- the filter catalogue --------------------------------------------------------------

// Ordered list of filter classes. A new list holds the standard catalogue
// (21 classes); the application's library context owns one and may add more.
class TFilterClassList {
public:
    TFilterClassList();
    // Adds each class not yet listed.
    void Register(std::initializer_list<const TClassInfo*> classes);
    const std::vector<const TClassInfo*>& Classes() const { return classes_; }
    // nullptr unless listed (case-insensitive).
    const TClassInfo* Find(std::string_view name) const;
    // The standard catalogue (immutable).
    static const TFilterClassList& Standard();

private:
    std::vector<const TClassInfo*> classes_;
};

class TResizeFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TResizeFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    void CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) override;
    std::string Description() const override { return "Resize"; }
    int Width = 0, Height = 0;
};

class TCropFilter : public TResizeFilter {
    QMX_DECLARE_CLASS(TCropFilter)
public:
    using TResizeFilter::TResizeFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    void CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) override;
    std::string Description() const override { return "Crop"; }
    int Left = 0, Top = 0;
    bool Smooth = false;
};

class TInvertFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TInvertFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    std::string Description() const override { return "Invert"; }
};

enum TGrayMethod { gmSimple, gmEye, gmEye2 };
QMX_ENUM_NAMES(TGrayMethod, "gmSimple", "gmEye", "gmEye2")

class TGrayScaleFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TGrayScaleFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    void CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) override;
    std::string Description() const override { return "Gray scale"; }
    TGrayMethod Method = gmSimple;
};

class TFlipFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TFlipFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    std::string Description() const override { return "Flip"; }
};

class TReverseFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TReverseFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    std::string Description() const override { return "Reverse"; }
};

class TAmountFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TAmountFilter)
public:
    explicit TAmountFilter(TCollection* c, int amount = 5, bool onlyPositive = false)
        : TPlotFilter(c), Amount(amount), OnlyPositive(onlyPositive) {}
    void CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) override;
    bool Percent = true;
    int Amount;
    bool OnlyPositive;
    // The scroll range its editor shows for the current Percent.
    void ScrollRangeFor(int& min, int& max) const;

private:
    TFormCreator::ScrollRange* scroll_ = nullptr;
};

class TMosaicFilter : public TAmountFilter {
    QMX_DECLARE_CLASS(TMosaicFilter)
public:
    explicit TMosaicFilter(TCollection* c) : TAmountFilter(c, 8, true) {}
    void Apply(TBitmap& bitmap, const TRect& r) override;
    std::string Description() const override { return "Mosaic"; }
};

class TBrightnessFilter : public TAmountFilter {
    QMX_DECLARE_CLASS(TBrightnessFilter)
public:
    explicit TBrightnessFilter(TCollection* c) : TAmountFilter(c) {}
    void Apply(TBitmap& bitmap, const TRect& r) override;
    std::string Description() const override { return "Brightness"; }
};

class TContrastFilter : public TAmountFilter {
    QMX_DECLARE_CLASS(TContrastFilter)
public:
    explicit TContrastFilter(TCollection* c) : TAmountFilter(c) {}
    void Apply(TBitmap& bitmap, const TRect& r) override;
    std::string Description() const override { return "Contrast"; }
};

class TGammaCorrectionFilter : public TAmountFilter {
    QMX_DECLARE_CLASS(TGammaCorrectionFilter)
public:
    explicit TGammaCorrectionFilter(TCollection* c) : TAmountFilter(c, 70, true) {}
    void Apply(TBitmap& bitmap, const TRect& r) override;
    std::string Description() const override { return "Gamma correction"; }
};

class TColorFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TColorFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    void CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) override;
    std::string Description() const override { return "Color"; }
    int Red = 0, Green = 0, Blue = 0;
};

class THueLumSatFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(THueLumSatFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    void CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) override;
    std::string Description() const override { return "Hue,Lum,Sat"; }
    int Hue = 0, Luminance = 0, Saturation = 0;
};

class TSharpenFilter : public TConvolveFilter {
    QMX_DECLARE_CLASS(TSharpenFilter)
public:
    explicit TSharpenFilter(TCollection* c);
    std::string Description() const override { return "Sharpen"; }
};

class TEmbossFilter : public TConvolveFilter {
    QMX_DECLARE_CLASS(TEmbossFilter)
public:
    explicit TEmbossFilter(TCollection* c);
    std::string Description() const override { return "Emboss"; }
};

class TSoftenFilter : public TConvolveFilter {
    QMX_DECLARE_CLASS(TSoftenFilter)
public:
    explicit TSoftenFilter(TCollection* c);
    std::string Description() const override { return "Antialias"; }
};

class TRotateFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TRotateFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    void CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) override;
    std::string Description() const override { return "Rotate"; }
    double GetAngle() const { return angle_; }
    void SetAngle(double v) {
        if (v != angle_) angle_ = v;
    }
    bool AutoSize = true;
    TColor BackColor = 0xFFFFFF;

private:
    double angle_ = 0;
};

enum TMirrorDirection { mdDown, mdUp, mdRight, mdLeft };
QMX_ENUM_NAMES(TMirrorDirection, "mdDown", "mdUp", "mdRight", "mdLeft")

class TMirrorFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TMirrorFilter)
public:
    explicit TMirrorFilter(TCollection* c) : TPlotFilter(c) { RegionAllowed = false; }
    void Apply(TBitmap& bitmap, const TRect& r) override;
    void CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) override;
    std::string Description() const override { return "Mirror"; }
    TMirrorDirection Direction = mdDown;
};

class TTileFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TTileFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    void CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) override;
    std::string Description() const override { return "Tile"; }
    int NumCols = 3, NumRows = 3;
};

class TBevelFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TBevelFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    void CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) override;
    std::string Description() const override { return "Bevel"; }
    int Bright = 64, Size = 15;
};

class TZoomFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TZoomFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    void CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) override;
    std::string Description() const override { return "Zoom"; }
    double Percent = 10;
    bool Smooth = false;
};

// ---- resizing and installation -------------------------------------------------------------
// Separable two-pass filter with fixed-point weights: Lanczos-3 for best
// quality, a triangle kernel for speed.

// Replaces the destination's content with the source resized to the
// destination's size. Nothing happens unless both are at least 2 x 2.
void ResampleBitmap(TBitmap& source, TBitmap& destination);
void ResampleBitmapQuality(TBitmap& source, TBitmap& destination, bool fast);

// Fills the library's effect factories (gradient objects, blends, gradient
// band painting, blurs of text shadows, HTML-subset text).
void InstallChartEffects(TChartCanvasLibrary& library);

}  // namespace qmx
