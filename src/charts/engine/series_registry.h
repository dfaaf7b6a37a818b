// The registry of series and function types: the classes the gallery
// offers, in the order they registered, with their gallery names and pages.
// Registering a type also registers its classes with the class registry
// form streams create objects from. The engine context owns the one
// registry; the series and function types register with it, so it knows no
// chart: the factories that make series on a chart are in series_factory.h.
// Window thread only.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "charts/canvas/utilities.h"
#include "platform/graphics/graphics.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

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

}  // namespace qmx
