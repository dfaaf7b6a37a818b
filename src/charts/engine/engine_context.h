// What every chart of the application shares in the engine: the class
// registrations streams need to create engine objects by name, the limit of
// the axes' value-to-pixel conversions, and the data-source styles the
// series editor offers. The application owns one beside its
// TChartCanvasLibrary and its TClassRegistry (which must outlive it); no
// other state of the engine is process-wide. Window thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/chart_random.h"
#include "charts/engine/series_registry.h"
#include "platform/controls/controls.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

class TChartSeries;
class TChartTexts;
class TComponent;
class TPlotFunction;
class TStrings;

// The names of the colour palettes a chart can be switched to by number
// (0, the default, then 1 to 16) in palette-number order, as library text
// keys.
class TColorPalettes {
public:
    // The numbered palettes and the default one.
    int Count() const;
    // The name of palette n in the catalogue's current language (the key
    // without a catalogue).
    std::string Name(int n, const TChartTexts* texts = nullptr) const;
    // With addDefault "Default" first without an object; then every name
    // with its palette number as the item's object.
    void AddNamesTo(TStrings& items, bool addDefault, const TChartTexts* texts = nullptr) const;
};

// A way of filling a series that the series editor offers beside typing
// points, random samples, another series and a function.
class TDataSourceStyle {
public:
    virtual ~TDataSourceStyle() = default;
    virtual std::string Caption() const = 0;
    // Whether it can fill the series of that chart.
    virtual bool AppliesTo(const TComponent& chart) const = 0;
    // Whether the series' data source is one of its kind.
    virtual bool IsSourceOf(const TChartSeries& series) const = 0;
};

using TDataSourceStylesList = std::vector<std::unique_ptr<TDataSourceStyle>>;

// Registers the engine's streamed classes into registry; a class added to
// the engine adds its line in the .cpp. Returns the classes it registered
// that were not registered before.
std::vector<const TClassInfo*> RegisterEngineClasses(TClassRegistry& registry);

class TChartEngineContext {
public:
    // Registers the engine classes into registry.
    explicit TChartEngineContext(TClassRegistry& registry);
    // Unregisters the classes this context registered.
    ~TChartEngineContext();
    TChartEngineContext(const TChartEngineContext&) = delete;
    TChartEngineContext& operator=(const TChartEngineContext&) = delete;

    TClassRegistry& Registry() const { return registry_; }
    // Screen positions computed from values are clamped to ±PixelLimit.
    static constexpr int PixelLimit = TChartAxis::kPixelLimit;
    TDataSourceStylesList& DataSourceStyles() { return dataSourceStyles_; }
    const TDataSourceStylesList& DataSourceStyles() const { return dataSourceStyles_; }

private:
    TClassRegistry& registry_;
    std::vector<const TClassInfo*> registered_;
    TDataSourceStylesList dataSourceStyles_;

    // ==== type registry, palettes and library-wide settings ====
public:
    // The series and function types the gallery offers (they register
    // their classes into Registry()).
    TPlotSeriesTypes& SeriesTypes() { return seriesTypes_; }
    const TPlotSeriesTypes& SeriesTypes() const { return seriesTypes_; }
    const TColorPalettes& PaletteNames() const { return paletteNames_; }
    // Tool and animation classes; none in this program.
    TPlotToolTypes& ChartToolTypes() { return chartToolTypes_; }
    TPlotToolTypes& ChartAnimationTypes() { return chartAnimationTypes_; }
    // The keys that must be held to start panning.
    TShiftState PanKeyShift;
    // The wheel scrolls the vertical axes.
    bool WheelScrolls = true;
    // Palette entries of the gallery thumbnails' two colours.
    int FirstGalleryColorIndex = 3;
    int SecondGalleryColorIndex = 0;
    // Seeded from the clock when the context is made; charts reach it
    // through their const context when they fill sample values.
    TChartRandom& Random() const { return random_; }

private:
    TPlotSeriesTypes seriesTypes_{registry_};
    TColorPalettes paletteNames_;
    TPlotToolTypes chartToolTypes_;
    TPlotToolTypes chartAnimationTypes_;
    mutable TChartRandom random_;
    // ==== end of type registry, palettes and settings ====

    // ==== the smoothing function of line and area series ====
public:
    // Makes the function a smoothed line or area series attaches: owned by
    // owner, passing through its points (interpolate) or near them, factor
    // curve pieces per point. Installed by the registration of the further
    // series types; empty until then.
    using TSmoothingFactory = std::function<TPlotFunction*(TComponent* owner, bool interpolate, int factor)>;
    TSmoothingFactory SmoothingFunctionFactory;
    // ==== end of the smoothing function ====
};

// Installs the standard series types the gallery lists first: line, area,
// point, pie, fast line, horizontal line and horizontal area, in that order,
// and the engine's further types. The bar and horizontal bar series come
// with a later library, which inserts its two entries at indexes 1 and 2
// (after the line) when it installs itself, so the gallery keeps the
// standard order.
void RegisterSeriesUnitTypes(TChartEngineContext& context);

}  // namespace qmx
