// The base of the 3D grid family: a series with X, Y and Z values whose
// points are coloured by their Y value, either along a continuous colour
// range (EndColor at the smallest value, MidColor half way, StartColor at the
// largest) or through a palette of value steps, and whose legend lists the
// colour steps instead of the points. The palette is built lazily (before a
// drawing that finds it empty, on every change of its settings); a custom
// palette is kept with the series in the chart file ("CustomPalette": a
// 32-bit count, then per entry an 8-byte UpToValue and a 4-byte colour).
// Window thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "charts/engine/series-types/series_3d.h"

namespace qmx {

class TStream;

// How BuildPalette colours its entries; stored by ordinal.
enum TPlotPaletteStyle : uint8_t { psPale, psStrong, psGrayScale, psInvGray, psRainbow, psCustom };
QMX_ENUM_NAMES(TPlotPaletteStyle, "psPale", "psStrong", "psGrayScale", "psInvGray", "psRainbow", "psCustom")

// One palette step: values below UpToValue (and at or above the step
// before) take Color.
struct TPaletteEntry {
    double UpToValue = 0;
    TColor Color = 0;
    bool operator==(const TPaletteEntry&) const = default;
};
// Kept in ascending order of UpToValue.
using TCustom3DPalette = std::vector<TPaletteEntry>;

// The 25 colours of the rainbow palette, red to violet.
std::span<const TColor> RainbowPaletteColors();

// Asked last for the colour of each point (series, point index, colour).
using TChartSurfaceGetColor = TEvent<void(TChartSeries&, int, TColor&)>;

class TCustom3DPaletteSeries : public TCustom3DSeries {
    QMX_DECLARE_CLASS(TCustom3DPaletteSeries)
public:
    explicit TCustom3DPaletteSeries(TComponent* owner);
    ~TCustom3DPaletteSeries() override;
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TGrid3DSeriesEditor"; }

    // ---- published settings ----
    // Colour of the largest value of the range.
    TColor GetStartColor() const { return startColor_; }
    void SetStartColor(TColor v);
    // clNone: a two-colour range.
    TColor GetMidColor() const { return midColor_; }
    void SetMidColor(TColor v);
    // Colour of the smallest value of the range.
    TColor GetEndColor() const { return endColor_; }
    void SetEndColor(TColor v);
    // True turns ColorEachPoint off.
    bool GetUseColorRange() const { return useColorRange_; }
    void SetUseColorRange(bool v);
    // Read only while UseColorRange is off; True turns ColorEachPoint off
    // and builds the palette when there are points.
    bool GetUsePalette() const { return usePalette_; }
    void SetUsePalette(bool v);
    TPlotPaletteStyle GetPaletteStyle() const { return paletteStyle_; }
    // A change empties the palette unless the new style is psCustom.
    void SetPaletteStyle(TPlotPaletteStyle v);
    // The next four rebuild the palette.
    int GetPaletteSteps() const { return paletteSteps_; }
    void SetPaletteSteps(int v);
    double GetPaletteMin() const { return paletteMin_; }
    void SetPaletteMin(double v);
    bool GetUsePaletteMin() const { return usePaletteMin_; }
    void SetUsePaletteMin(bool v);
    // 0: the Y range spread over the steps.
    double GetPaletteStep() const { return paletteStep_; }
    void SetPaletteStep(double v);
    // Every n-th entry in the legend; below 1 stored as 1.
    int GetLegendEvery() const { return legendEvery_; }
    void SetLegendEvery(int v);

    TChartSurfaceGetColor OnGetColor;

    // ---- the palette ----
    const TCustom3DPalette& Palette() const { return palette_; }
    // Steps 0: PaletteSteps. Repaints.
    void BuildPalette(int steps = 0);
    // Keeps the ascending order (after equal values); the new entry's index.
    int InsertPaletteEntry(double upToValue, TColor color);
    void ClearPalette() { palette_.clear(); }
    // Rebuilds, then entry i takes colors[i mod size]; nothing for none.
    void AssignPaletteColors(std::span<const TColor> colors);
    // Each entry takes ValueColor of its UpToValue.
    void RecolorPaletteFromRange();
    // Builds the palette when it is empty and there are points.
    void EnsurePalette();
    // psCustom with the chart's colours when its palette index is not 0,
    // else psRainbow.
    void ApplyDefaultPaletteStyle();

    // ---- colours ----
    // Range, else palette, else the series colour.
    TColor ValueColor(double value) const;
    // The first entry above value, else the last; the series colour for
    // an empty palette.
    TColor LookupPaletteColor(double value) const;
    // The range colour at fraction 0..1.
    TColor RangeColorAt(double fraction) const;
    // Recomputes 1 / (largest Y - smallest Y), 0 for no range.
    void UpdateValueRange();
    double InverseValueRange() const { return inverseRange_; }
    // The stored colour, else the base's (ColorEachPoint, or neither range
    // nor palette), else ValueColor of Y; OnGetColor last.
    TColor PointColor(int index) const override;
    // True when PointColor of every point is ValueColor of its Y: no
    // stored colours, no OnGetColor, no ColorEachPoint, a range or a
    // palette in use.
    bool PointColorsFromValues() const;
    // ValueColor of the Y of each point given (clNone for -1) into out,
    // the same colours as one by one, the range's bounds read once.
    void ValueColors(std::span<const int> points, TColor* out) const;
    // All that ValueColors reads besides the Y values: colours made from
    // values stay right while this and the Y list's changes stay the same.
    struct TValueColourState {
        bool UseColorRange = false;
        bool UsePalette = false;
        TColor Start = 0;
        TColor Mid = 0;
        TColor End = 0;
        TColor Series = 0;
        double InverseRange = 0;
        TCustom3DPalette Palette;
        bool operator==(const TValueColourState&) const = default;
    };
    TValueColourState ValueColourState() const;

    // ---- legend ----
    // The palette entry shown by legend row.
    int LegendRowToEntry(int row) const;
    int GetPointCount() const override;
    std::string LegendItemText(int index, TLegendTextStyle style) const override;
    TColor LegendItemColor(int index) const override;
    void DrawLegendSymbol(int index, const TRect& r) override;

    // ---- series life ----
    void BeforeChartDraw() override;
    void ClearPoints() override;
    void CopyAllPointsOf(TChartSeries& source) override;

    // ---- gallery ----
    void AddGallerySubTypes(const TGallerySubTypeCallback& add) override;
    void ApplyGallerySubType(int index) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;
    // The gallery chart in 3D (or flat-looking 2D) with this family's view.
    virtual void ApplyGalleryView(bool is3D);

    // ---- the "CustomPalette" stream ----
    void DefineProperties(TFiler& filer) override;
    void WriteCustomPalette(TStream& stream) const;
    // EReadError unless the count is >= 0 and the data holds exactly that
    // many entries; the palette is then unchanged.
    void ReadCustomPalette(TStream& stream);

private:
    void UpdateColorComponents();
    // RangeColorAt, inline for the loop over many points.
    TColor RangeColour(double f) const;
    bool HasPaletteLegend() const;

    TColor startColor_ = 0x800000;
    TColor midColor_ = clNone;
    TColor endColor_ = clWhite;
    bool useColorRange_ = true;
    bool usePalette_ = false;
    TPlotPaletteStyle paletteStyle_ = psPale;
    int paletteSteps_ = 32;
    double paletteMin_ = 0;
    bool usePaletteMin_ = false;
    double paletteStep_ = 0;
    int legendEvery_ = 1;
    TCustom3DPalette palette_;
    // Range components: EndColor's bytes, MidColor's bytes, and the
    // differences per component (start - end without a middle colour;
    // mid - end and start - mid with one).
    int endRGB_[3] = {0, 0, 0};
    int midRGB_[3] = {0, 0, 0};
    int rangeRGB_[3] = {0, 0, 0};
    int midRangeRGB_[3] = {0, 0, 0};
    double inverseRange_ = 0;
};

}  // namespace qmx
