// Report geometry: the one rounding rule, the units a length is shown in,
// the unit-converting size holders every report, band and control keeps its
// lengths in, the frame that draws lines on any side of them, and the
// colours the design surface paints with.
//
// Every length is held in tenths of a millimetre ("Native"); a unit is only
// how a holder presents it. Window thread.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/rtl/object.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

class TCanvas;
class TControl;
class TFiler;
class TReader;
class TWriter;
class TRpBasePanel;

// The integer nearest to x, ties to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// Every whole number of the report layout comes from a fractional one
// through this. Not-a-number gives 0; values beyond int are clamped.
inline int RpNearest(double x) {
    if (std::isnan(x)) return 0;
    if (x >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (x <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    const double f = std::floor(x);
    const double d = x - f;
    const double r = d < 0.5 ? f : d > 0.5 ? f + 1 : (std::fmod(f, 2.0) == 0 ? f : f + 1);
    return static_cast<int>(r);
}

enum class TRpUnit : uint8_t { MM, Inches, Pixels, Characters, Native };
QMX_ENUM_NAMES(TRpUnit, "MM", "Inches", "Pixels", "Characters", "Native")

// What a new size holder takes from the engine: the screen's resolution and
// the unit it starts in (Inches when the system measures imperially).
struct TRpUnitDefaults {
    int ScreenPixelsPerInch = 96;
    TRpUnit Units = TRpUnit::MM;
};

// The conversion of a length v in 0.1 mm into unit (FromNative) and back
// (ToNative, its exact inverse). Horizontal lengths are widths, left
// positions, left and right margins and column space; the others vertical.
// fontSize is the absolute point size the character unit counts by; zoom in
// per cent applies to pixels only.
struct TRpUnitScale {
    int ScreenPixelsPerInch = 96;
    int Zoom = 100;
    double FontSize = 10;
    double FromNative(TRpUnit unit, bool horizontal, double v) const;
    double ToNative(TRpUnit unit, bool horizontal, double v) const;
};

// Something that shows itself at a zoom: a report or band panel, a printable
// control. A panel passes its zoom to the children that are.
class IRpZoomed {
public:
    virtual ~IRpZoomed() = default;
    // Zoom in per cent.
    virtual void SetZoom(int zoom) = 0;
};

// ---- the frame ---------------------------------------------------------------------------
// Lines along any side of a band, a control or the page. Belongs to a
// control, which repaints when a property changes.
class TRpFrame : public TPersistent {
    QMX_DECLARE_CLASS(TRpFrame)
public:
    explicit TRpFrame(TControl* control = nullptr);

    TColor GetColor() const { return color_; }
    void SetColor(TColor v);
    // 0 top, 1 bottom, 2 left, 3 right; other indices read false and are ignored.
    bool GetDraw(int index) const;
    void SetDraw(int index, bool v);
    bool GetDrawTop() const { return draw_[0]; }
    void SetDrawTop(bool v) { SetDraw(0, v); }
    bool GetDrawBottom() const { return draw_[1]; }
    void SetDrawBottom(bool v) { SetDraw(1, v); }
    bool GetDrawLeft() const { return draw_[2]; }
    void SetDrawLeft(bool v) { SetDraw(2, v); }
    bool GetDrawRight() const { return draw_[3]; }
    void SetDrawRight(bool v) { SetDraw(3, v); }
    // The pen style of the report's page frame on screen.
    TPenStyle GetStyle() const { return style_; }
    void SetStyle(TPenStyle v);
    // Line thickness in points (1/72 inch); -1 one device pixel, 0 none.
    int GetWidth() const { return width_; }
    void SetWidth(int v);

    // Any side selected.
    bool IsDrawn() const { return draw_[0] || draw_[1] || draw_[2] || draw_[3]; }
    // Width 1, Style, Color.
    void SetPen(TPen& pen) const;
    // Thickness in device pixels of the vertical (left, right) lines at
    // xFactor and of the horizontal ones at yFactor (pixels per 0.1 mm).
    int LineWidthX(double xFactor) const;
    int LineWidthY(double yFactor) const;
    // Draws the selected sides as filled strips inside r.
    void PaintIt(TCanvas& canvas, const TRect& r, double xFactor, double yFactor) const;

    TControl* Control() const { return control_; }
    TPersistent* GetOwner() const override;
    void Assign(const TPersistent& source) override;

private:
    void Changed();
    TControl* control_;
    TColor color_ = kColorBlack;
    bool draw_[4] = {false, false, false, false};
    TPenStyle style_ = psSolid;
    int width_ = 1;
};

// ---- size holders ------------------------------------------------------------------------
// A fixed number of lengths in 0.1 mm, presented in Units. The holder stores
// them as the defined property "Values" (a list of floats in index order,
// always written); Loaded re-applies them.
class TRpUnitBase : public TPersistent {
    QMX_DECLARE_CLASS(TRpUnitBase)
public:
    // report: the report whose font the character unit counts by (may be
    // set later); count: the number of lengths; horizontal: which of them
    // are horizontal, by index.
    TRpUnitBase(TRpBasePanel* report, TRpUnitDefaults defaults, std::vector<bool> horizontal);
    ~TRpUnitBase() override;

    // ---- conversions (in the holder's resolution, zoom and report font) ----
    virtual double FromNative(TRpUnit unit, bool horizontal, double value) const;
    virtual double ToNative(TRpUnit unit, bool horizontal, double value) const;
    virtual TRpUnit GetUnits() const { return units_; }
    // Re-applies after the values were read from a stream.
    virtual void Loaded();
    // The "Values" list; ReadValues ignores surplus entries and keeps the
    // values a short list does not give.
    virtual void ReadValues(TReader& reader);
    // Pushes the values to the owner (the panel's bounds); nothing here.
    virtual void Apply() {}
    virtual void SetUnits(TRpUnit units);
    virtual void WriteValues(TWriter& writer) const;
    // Index in the holder's unit; an index out of range reads 0 / is ignored.
    virtual double GetValue(int index) const;
    // Stores value (in the holder's unit) converted to 0.1 mm.
    virtual void SetValue(int index, double value);

    // Remembers Units and switches to Pixels without side effects; RestoreUnits goes back.
    void SaveUnits();
    void RestoreUnits();

    // The lengths in 0.1 mm, unconverted.
    int Count() const { return static_cast<int>(native_.size()); }
    double GetNative(int index) const;
    void SetNative(int index, double value);
    bool IsHorizontal(int index) const;
    // A length in screen pixels at the holder's resolution and zoom (unrounded).
    double PixelValue(int index) const { return FromNative(TRpUnit::Pixels, IsHorizontal(index), GetNative(index)); }

    TRpBasePanel* GetReport() const { return report_; }
    void SetReport(TRpBasePanel* report) { report_ = report; }
    int ScreenPixelsPerInch() const { return screenPixelsPerInch_; }
    void SetScreenPixelsPerInch(int ppi) {
        if (ppi > 0) screenPixelsPerInch_ = ppi;
    }
    int GetZoom() const { return zoom_; }
    void SetZoom(int zoom) {
        if (zoom > 0) zoom_ = zoom;
    }
    // Absolute point size of the report's font (10 without a report).
    double FontSize() const;
    TRpUnitScale Scale() const;
    // Set while the holder pushes its values into its panel's bounds.
    bool Updating = false;

    void DefineProperties(TFiler& filer) override;
    void Assign(const TPersistent& source) override;

protected:
    std::vector<double> native_;

private:
    std::vector<bool> horizontal_;
    TRpBasePanel* report_;
    int screenPixelsPerInch_;
    TRpUnit units_;
    TRpUnit savedUnits_;
    int zoom_ = 100;
};

// ---- design-surface colours --------------------------------------------------------------
struct TRpDesignColors {
    TPenStyle RulerMinorStyle;
    TPenStyle RulerMajorStyle;
    TColor RulerMinorColor;
    TColor RulerMajorColor;
    std::string RulerFontName;
    int RulerFontSize;
    TColor RulerFontColor;
    TPenStyle MarginStyle;
    TColor MarginColor;
    TPenStyle BandFrameStyle;
    TColor BandFrameColor;
};
// The high-colour set for a screen of more than 256 colours (or a negative,
// unlimited count), else the low-colour set.
TRpDesignColors RpDesignColorsFor(int64_t screenColors);

}  // namespace qmx
