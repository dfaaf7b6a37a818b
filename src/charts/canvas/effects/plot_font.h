// The font of every chart text: the platform font plus the text effects the
// chart canvas draws (outline pen, gradient or picture filling the letters,
// drop shadow, emboss, letter spacing and rendering quality). Its default
// name and size are the library's default chart font, set once at start-up
// from the text catalogue.
#pragma once

#include <memory>
#include <string>

#include "charts/canvas/canvas3d.h"
#include "charts/canvas/chart_pens.h"
#include "charts/canvas/effects/shadows_gradients.h"
#include "platform/graphics/graphics.h"

namespace qmx {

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
inline constexpr int kLangJapanese = 17;
void InitDefaultChartFont(TChartCanvasLibrary& library, const TChartTexts* texts, int primaryLanguage);

}  // namespace qmx
