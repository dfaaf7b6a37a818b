// The image filter catalogue: pixel filters (invert, grey scale, mosaic,
// brightness, contrast, gamma, colour, hue/luminance/saturation, sharpen,
// emboss, soften, bevel, flip, reverse), geometric filters (resize, crop,
// zoom, rotate, mirror, tile) and the list of filter classes that editors
// offer and chart forms may name.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "charts/canvas/canvas3d.h"
#include "charts/canvas/effects/plot_picture.h"

namespace qmx {

// Ordered list of filter classes. A new list holds the standard catalogue
// (21 classes); the application's library context owns one and may add more.
class TFilterClassList {
public:
    TFilterClassList();
    // Adds each class not yet listed.
    void Register(std::initializer_list<const TClassInfo*> classes);
    // The reference belongs to the list: it is valid only as long as the list lives, and a later
    // Register may invalidate iterators into it.
    const std::vector<const TClassInfo*>& Classes() const { return classes_; }
    // nullptr unless listed (case-insensitive).
    const TClassInfo* Find(std::string_view name) const;
    // The standard catalogue (immutable).
    static const TFilterClassList& Standard();

private:
    // Holds no nulls and no duplicates, which Register ensures. The pointers are not owned; the
    // standard ones refer to the static class records.
    std::vector<const TClassInfo*> classes_;
};

// A new bitmap of w x h holding the resampled bitmap.
std::unique_ptr<TBitmap> ResizedCopy(TBitmap& bitmap, int w, int h);

// Scales the whole bitmap to a fixed size, without keeping its proportions.
class TResizeFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TResizeFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    void CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) override;
    std::string Description() const override { return "Resize"; }
    // Target size in pixels; while either is 0 or less, the bitmap is left unchanged.
    int Width = 0, Height = 0;
};

// Enlarges a cut-out to the full size of the bitmap. The inherited Width and Height measure the
// cut-out, not the result.
class TCropFilter : public TResizeFilter {
    QMX_DECLARE_CLASS(TCropFilter)
public:
    using TResizeFilter::TResizeFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    void CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) override;
    std::string Description() const override { return "Crop"; }
    // Upper left corner of the cut-out, in pixels of the bitmap.
    int Left = 0, Top = 0;
    // Chooses resampling for the enlargement instead of the canvas's plain stretch.
    bool Smooth = false;
};

class TInvertFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TInvertFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    std::string Description() const override { return "Invert"; }
};

// The plain mean and two weighted ones that favour green; gmEye2 does its weighting in integers.
enum TGrayMethod { gmSimple, gmEye, gmEye2 };
// The names must stay in the order of the enumerators above; add new ones to both lists.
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

// Turns the region upside down by swapping rows.
class TFlipFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TFlipFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    std::string Description() const override { return "Flip"; }
};

// Swaps left and right within each row of the region.
class TReverseFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TReverseFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    std::string Description() const override { return "Reverse"; }
};

// Shared base of the filters governed by a single number. It supplies the properties and the
// editor, while the derived classes supply Apply.
class TAmountFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TAmountFilter)
public:
    explicit TAmountFilter(TCollection* c, int amount = 5, bool onlyPositive = false)
        : TPlotFilter(c), Amount(amount), OnlyPositive(onlyPositive) {}
    void CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) override;
    // Brightness and contrast read this to interpret Amount; mosaic and gamma use Amount in the
    // same way whatever it says.
    bool Percent = true;
    int Amount;
    // Affects only the range of the editor's scroll bar. A negative Amount set from code is still
    // stored, so the derived Apply methods have to cope with it.
    bool OnlyPositive;
    // The scroll range its editor shows for the current Percent.
    void ScrollRangeFor(int& min, int& max) const;

private:
    // Null until CreateEditor has run, then the range of the Amount scroll bar, which the Percent
    // check box adjusts.
    TFormCreator::ScrollRange* scroll_ = nullptr;
};

class TMosaicFilter : public TAmountFilter {
    QMX_DECLARE_CLASS(TMosaicFilter)
public:
    // Amount is the side of a block in pixels. The 8 repeats the default in the metadata; change
    // the two together.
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
    // Amount is the gamma value in hundredths, so 100 leaves the picture as it is. The 70 also
    // appears in the metadata.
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
    // Added to the channels and clamped to 0..255; negative values take colour away.
    int Red = 0, Green = 0, Blue = 0;
};

class THueLumSatFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(THueLumSatFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    void CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) override;
    std::string Description() const override { return "Hue,Lum,Sat"; }
    // Offsets on the 0..240 scale of the colour model below; 0 leaves that component as it is.
    int Hue = 0, Luminance = 0, Saturation = 0;
};
// Colour model of the hue filter (0..240 scale).
void RGBToHLS(int r, int g, int b, int& h, int& l, int& s);
// Hue is wrapped by one turn at most, so h has to stay within -160..400; the filter passes 0..255.
void HLSToRGB(int h, int l, int s, int& r, int& g, int& b);

// Differs from its base only in the weights set by the constructor, as do the emboss and soften
// filters below.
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
    // Stores the angle unreduced, in degrees. Apply brings values above 360 back into range when
    // it runs.
    void SetAngle(double v) {
        if (v != angle_) angle_ = v;
    }
    // Enlarges the bitmap to enclose the turned picture. Quarter and half turns take no notice of
    // it.
    bool AutoSize = true;
    // Fills the corners a turn exposes; clNone makes the result transparent instead.
    TColor BackColor = 0xFFFFFF;

private:
    double angle_ = 0;
};

// The side of the original on which its reflection is placed.
enum TMirrorDirection { mdDown, mdUp, mdRight, mdLeft };
QMX_ENUM_NAMES(TMirrorDirection, "mdDown", "mdUp", "mdRight", "mdLeft")

class TMirrorFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TMirrorFilter)
public:
    // Apply doubles the whole bitmap in one direction, which cannot be confined to a region.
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
    // Apply raises values below 1 to 1 and stores them here.
    int NumCols = 3, NumRows = 3;
};

class TBevelFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TBevelFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    void CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) override;
    std::string Description() const override { return "Bevel"; }
    // Bright is added at the top and left edges and subtracted at the bottom and right ones; Size
    // is the number of one-pixel rings.
    int Bright = 64, Size = 15;
};

class TZoomFilter : public TPlotFilter {
    QMX_DECLARE_CLASS(TZoomFilter)
public:
    using TPlotFilter::TPlotFilter;
    void Apply(TBitmap& bitmap, const TRect& r) override;
    void CreateEditor(TFormCreator& c, std::function<void(TPlotFilter&)> changed) override;
    std::string Description() const override { return "Zoom"; }
    // The share of width and height that is cut away, half of it at each side; 0 cuts nothing.
    double Percent = 10;
    bool Smooth = false;
};

// Rotation of a rotated gradient's bitmap by the gradient's angle.
void RotateGradientBitmap(double angle, TBitmap& bitmap);

}  // namespace qmx
