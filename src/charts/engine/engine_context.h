// The engine context face of the chart engine: what the application owns
// and registers for every chart. It holds, in this order: the engine's
// random numbers (sample values); the registries of series, function and
// tool types; making, cloning and replacing series by class; and the engine
// context itself (TChartEngineContext). Window thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "platform/controls/controls.h"
#include "platform/graphics/graphics.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

// The random generator of the chart engine: the sample values of series and
// the engine's other random choices draw from it. A 32-bit linear
// congruential generator, so a seed gives the same sequence on every
// machine (tests seed it). The engine context owns one. Window thread only.

class TChartRandom {
public:
    explicit TChartRandom(uint32_t seed = 0) : seed_(seed) {}

    uint32_t Seed() const { return seed_; }
    void SetSeed(uint32_t seed) { seed_ = seed; }
    // An integer 0 <= r < range; 0 for a range of 0 or less.
    int Next(int range) {
        Step();
        if (range <= 0) return 0;
        return static_cast<int>((static_cast<uint64_t>(seed_) * static_cast<uint32_t>(range)) >> 32);
    }
    // A value 0 <= r < 1.
    double NextDouble() {
        Step();
        return static_cast<double>(seed_) / 4294967296.0;
    }

private:
    void Step() { seed_ = seed_ * 134775813u + 1u; }
    uint32_t seed_;
};

// The registry of series and function types: the classes the gallery
// offers, in the order they registered, with their gallery names and pages.
// Registering a type also registers its classes with the class registry
// form streams create objects from. The engine context owns the one
// registry; the series and function types register with it, so it knows no
// chart: the factories that make series on a chart are in series_factory.h.
// Window thread only.

class TCanvas;
class TChartSeries;
class TChartTool;
class TClassBitmapLibrary;
class TComponent;
class TCustomAxisPanel;

// A series class.
using TSeriesClassRef = const TClassInfo*;

// A function type as the registry and the series factories know it: its
// streamed class and how to make one that calculates into a series. Each
// function class defines one constant of these.
struct TFunctionClass {
    const TClassInfo& (*Info)();
    // A new function owned by owner whose target series is target.
    TComponent* (*Create)(TComponent* owner, TChartSeries& target);
};
using TFunctionClassRef = const TFunctionClass*;

// The function type of the function class F (a TPlotFunction with an owner
// constructor); each class defines its constant with it in its source.
template <class F>
constexpr TFunctionClass FunctionClassOf() {
    return TFunctionClass{&F::StaticClassInfo, [](TComponent* owner, TChartSeries& target) -> TComponent* {
                              auto* f = new F(owner);
                              f->SetParentSeries(&target);
                              return f;
                          }};
}

// A text of the library catalogue, looked up when shown so that it follows
// a change of language.
struct TChartTextRef {
    TChartTextGroup Group = TChartTextGroup::SeriesTypes;
    std::string Key;
    // The catalogue's text, the key without a catalogue.
    std::string Text(const TChartTexts* texts) const { return texts ? texts->Text(Group, Key) : Key; }
};

// One gallery entry.
struct TPlotSeriesType {
    // None for a function entry.
    TSeriesClassRef SeriesClassRef = nullptr;
    // None for a plain series entry.
    TFunctionClassRef FunctionClassRef = nullptr;
    TChartTextRef Description;
    // The gallery page, e.g. "Standard".
    TChartTextRef PageTitle;
    // Series the gallery thumbnail shows.
    int PreviewSeriesCount = 1;
    // 0 for the plain type; variants of a class pair count from 1.
    int VariantNumber = 0;
};

class TPlotSeriesTypes {
public:
    // Registers the types' classes into classes, which must outlive the
    // registry.
    explicit TPlotSeriesTypes(TClassRegistry& classes);
    // Unregisters the classes the registry was first to register.
    ~TPlotSeriesTypes();
    TPlotSeriesTypes(const TPlotSeriesTypes&) = delete;
    TPlotSeriesTypes& operator=(const TPlotSeriesTypes&) = delete;

    int Count() const { return static_cast<int>(types_.size()); }
    // EListError out of range.
    const TPlotSeriesType& GetType(int index) const;
    // The first entry of the series class without a function, nullptr when
    // none.
    const TPlotSeriesType* Find(TSeriesClassRef seriesClass) const;

    // Registers the classes given; then appends an entry unless it is a
    // plain one (variant 0) whose class pair is already listed.
    void AddSeriesType(TSeriesClassRef seriesClass, TFunctionClassRef functionClass, TChartTextRef description,
                       TChartTextRef pageTitle, int previewSeriesCount, int variantNumber);
    // The same, the entry put at index (0..Count) instead of last, so that a
    // library installed later places its types where the gallery order has
    // them. EListError for an index out of range.
    void InsertSeriesType(int index, TSeriesClassRef seriesClass, TFunctionClassRef functionClass,
                          TChartTextRef description, TChartTextRef pageTitle, int previewSeriesCount,
                          int variantNumber);
    void RegisterSeriesType(TSeriesClassRef seriesClass, TChartTextRef description, TChartTextRef pageTitle,
                            int previewSeriesCount);
    // Gallery page "Standard", two series.
    void RegisterStandardSeriesType(TSeriesClassRef seriesClass, TChartTextRef description);
    void RegisterFunctionType(TFunctionClassRef functionClass, TChartTextRef description, TChartTextRef pageTitle,
                              int previewSeriesCount);
    void RegisterStandardFunctionType(TFunctionClassRef functionClass, TChartTextRef description);
    // Removes every entry of the class, variants included; the classes stay
    // known to the stream reader.
    void UnregisterSeriesType(TSeriesClassRef seriesClass);
    void UnregisterFunctionType(TFunctionClassRef functionClass);
    void UnregisterSeriesTypes(std::span<const TSeriesClassRef> classes);
    void UnregisterFunctionTypes(std::span<const TFunctionClassRef> classes);

    // The gallery name of the series' class, else its class name.
    std::string SeriesTypeDescription(const TChartSeries& series) const;

    // The catalogue the descriptions and pages are shown from; none: the keys.
    const TChartTexts* Texts() const { return texts_; }
    void SetTexts(const TChartTexts* texts) { texts_ = texts; }

private:
    void RegisterClass(const TClassInfo& cls);
    // Registers the classes; false for a plain entry already listed.
    bool Admit(TSeriesClassRef seriesClass, TFunctionClassRef functionClass, int variantNumber);

    TClassRegistry& classes_;
    const TChartTexts* texts_ = nullptr;
    std::vector<const TClassInfo*> registered_;
    std::vector<TPlotSeriesType> types_;
};

// Tool and animation classes the editors offer; no type is registered in
// this program, so both lists stay empty.
using TPlotToolTypes = std::vector<const TClassInfo*>;

// Making, cloning and replacing series on a chart, and drawing a series'
// legend symbol on any canvas: the factories over the registry of series
// and function types. Kept apart from the registry, which the series types
// register with and so must not know the chart. Window thread only.

class TCanvas;
class TChartSeries;
class TChartTool;
class TClassBitmapLibrary;
class TComponent;
class TCustomAxisPanel;

// The class of the series' function, nullptr without one.
TFunctionClassRef SeriesFunctionClass(const TChartSeries& series);

// A function of the class owned by the series' owner, calculating into the
// series, named "PlotFunction" and a free number.
TComponent& CreateSeriesFunction(TChartSeries& series, TFunctionClassRef functionClass);

// A new series of the class, named "Series" and a free number. Its owner is owner,
// or the chart when owner is nullptr or a series of the chart is owned by
// the chart itself; without either the caller owns it. It is attached to
// the chart (when one is given) and gets a function of functionClass (when
// one is given). EInvalidOperation when the class is not a series class.
TChartSeries& CreateNewSeries(TComponent* owner, TCustomAxisPanel* chart, TSeriesClassRef seriesClass,
                              TFunctionClassRef functionClass = nullptr);

// A copy of the series (class, function class, settings and points) with a
// new name, owned by owner and attached to chart; the one-argument form
// puts it beside the source (the source's owner and chart). The source is
// untouched.
TChartSeries& CloneChartSeries(TChartSeries& series);
TChartSeries& CloneChartSeries(TChartSeries& series, TCustomAxisPanel* chart);
TChartSeries& CloneChartSeries(TChartSeries& series, TComponent* owner, TCustomAxisPanel* chart);

// Nothing when the series already is of newClass; otherwise a new series of
// newClass (same owner and chart) replaces it and series points to it.
void ChangeSeriesClass(TChartSeries*& series, TSeriesClassRef newClass);

// Nothing when they are the same series. Otherwise replacement takes over
// old: its settings and points, its data and mouse events, its dependants,
// its place in the chart's list and its name; old is freed and then points
// to replacement.
void ReplaceSeries(TChartSeries*& old, TChartSeries& replacement);

// Draws the series' legend symbol into r of canvas. A series without a chart
// joins chart for the call, or a chart made for the purpose when chart is
// nullptr, and is without one again afterwards.
void DrawSeriesSymbolOn(TChartSeries& series, TCanvas& canvas, const TRect& r, TCustomAxisPanel* chart = nullptr);

// The bitmap resource named after the component's class, drawn at (x, y);
// nothing when the library has none.
void DrawComponentClassBitmap(const TClassBitmapLibrary& bitmaps, TCanvas& canvas, const TComponent& component, int x,
                              int y);

// What every chart of the application shares in the engine: the class
// registrations streams need to create engine objects by name, the limit of
// the axes' value-to-pixel conversions, and the data-source styles the
// series editor offers. The application owns one beside its
// TChartCanvasLibrary and its TClassRegistry (which must outlive it); no
// other state of the engine is process-wide. Window thread only.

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
