/*
 * Fills the engine context's list of series and function types, from which the gallery is built.
 * Each entry ties a class to a text reference for its name, a text reference for its gallery page
 * and the number of series shown there. The names are keys within a text group, so a key and its
 * group have to fit together. The functions work on the context passed in and keep no state of
 * their own; the 3D and polar groups can also be taken out again.
 */
#include "charts/engine/engine_context.h"

#include <utility>

#include "charts/engine/functions.h"
#include "charts/engine/series_types.h"

namespace qmx {

// Also the registration of the engine's further types (declared beside each
// type), which keeps the engine context out of the series types.
void RegisterSeriesUnitTypes(TChartEngineContext& context) {
    TPlotSeriesTypes& types = context.SeriesTypes();
    // Needed for the types below that go on this page with one series; RegisterStandardSeriesType
    // supplies the page itself and uses two.
    const TChartTextRef standard{TChartTextGroup::GalleryPages, "Standard"};
    auto text = [](const char* key) { return TChartTextRef{TChartTextGroup::SeriesTypes, key}; };
    // The bar library inserts "Bar" and "Horizontal\rBar" after the line.
    types.RegisterStandardSeriesType(&TLineSeries::StaticClassInfo(), text("Line"));
    types.RegisterStandardSeriesType(&TAreaSeries::StaticClassInfo(), text("Area"));
    types.RegisterStandardSeriesType(&TPointSeries::StaticClassInfo(), text("Point"));
    // A pie takes the longer call because it is shown with a single series instead of two.
    types.RegisterSeriesType(&TPieSeries::StaticClassInfo(), text("Pie"), standard, 1);
    types.RegisterStandardSeriesType(&TFastLineSeries::StaticClassInfo(), text("Fast Line"));
    // The \r is part of the key and has to stay exactly as written for the text to be found.
    types.RegisterSeriesType(&THorizLineSeries::StaticClassInfo(), text("Horizontal\rLine"), standard, 1);
    types.RegisterSeriesType(&THorizAreaSeries::StaticClassInfo(), text("Horizontal\rArea"), standard, 1);
}

// ---- the further engine types ----------------------------------------------------------
// Kept here, beside the standard ones, so that the series types themselves
// need not know the engine context.

void RegisterPoint3DSeriesTypes(TChartEngineContext& context) {
    TPlotSeriesTypes& types = context.SeriesTypes();
    // This page name is looked up under FurtherLabels, unlike the other pages here, which come
    // from GalleryPages.
    const TChartTextRef page{TChartTextGroup::FurtherLabels, "3D"};
    types.RegisterSeriesType(&TPoint3DSeries::StaticClassInfo(), {TChartTextGroup::FurtherSeriesTypes, "Point 3D"},
                             page, 1);
    types.RegisterSeriesType(&TBubble3DSeries::StaticClassInfo(), {TChartTextGroup::FurtherSeriesTypes, "Bubble 3D"},
                             page, 1);
}

void UnregisterPoint3DSeriesTypes(TChartEngineContext& context) {
    // Has to name the same classes as the registration above; a type added only there would stay
    // registered after this call.
    const TSeriesClassRef classes[] = {&TPoint3DSeries::StaticClassInfo(), &TBubble3DSeries::StaticClassInfo()};
    context.SeriesTypes().UnregisterSeriesTypes(classes);
}

void RegisterArrowSeriesType(TChartEngineContext& context) {
    context.SeriesTypes().RegisterSeriesType(&TArrowSeries::StaticClassInfo(), {TChartTextGroup::SeriesTypes, "Arrow"},
                                             {TChartTextGroup::GalleryPages, "Extended"}, 2);
}

void RegisterBubbleSeriesType(TChartEngineContext& context) {
    context.SeriesTypes().RegisterSeriesType(&TBubbleSeries::StaticClassInfo(),
                                             {TChartTextGroup::SeriesTypes, "Bubble"},
                                             {TChartTextGroup::GalleryPages, "Standard"}, 1);
}

void RegisterGanttSeriesType(TChartEngineContext& context) {
    context.SeriesTypes().RegisterSeriesType(&TGanttSeries::StaticClassInfo(), {TChartTextGroup::SeriesTypes, "Gantt"},
                                             {TChartTextGroup::GalleryPages, "Standard"}, 1);
}

void RegisterShapeSeriesType(TChartEngineContext& context) {
    // The standard call offers two series, which is what TChartShape::SetupAsGalleryThumbnail
    // counts on when it gives the second one a circle and a text of its own.
    context.SeriesTypes().RegisterStandardSeriesType(&TChartShape::StaticClassInfo(),
                                                     {TChartTextGroup::SeriesTypes, "Shape"});
}

void RegisterBasicFunctionTypes(TChartEngineContext& context) {
    // One row per function, so a new one needs only a row here. The class pointers are addresses
    // of static members and stay valid after this local table is gone.
    const std::pair<const TFunctionClass*, const char*> types[] = {
        {&TAddPlotFunction::Class, "Add"},           {&TSubtractPlotFunction::Class, "Subtract"},
        {&TMultiplyPlotFunction::Class, "Multiply"}, {&TDividePlotFunction::Class, "Divide"},
        {&THighPlotFunction::Class, "High"},         {&TLowPlotFunction::Class, "Low"},
        {&TAveragePlotFunction::Class, "Average"},   {&TCustomPlotFunction::Class, "y = f(x)"},
        {&TMedianPlotFunction::Class, "Median"},     {&TModePlotFunction::Class, "Mode"},
    };
    for (const auto& [cls, name] : types)
        context.SeriesTypes().RegisterFunctionType(cls, {TChartTextGroup::Functions, name},
                                                   {TChartTextGroup::GalleryPages, "Functions"}, 2);
}

namespace {
// Shared by registering and unregistering, so both cover the same classes. The order matters: the
// names in RegisterPolarSeriesTypes are matched to it by index.
const TSeriesClassRef kPolarClasses[] = {&TPolarSeries::StaticClassInfo(), &TRadarSeries::StaticClassInfo(),
                                         &TPolarBarSeries::StaticClassInfo()};
}  // namespace

void RegisterPolarSeriesTypes(TChartEngineContext& context) {
    TPlotSeriesTypes& types = context.SeriesTypes();
    const TChartTextRef page{TChartTextGroup::GalleryPages, "Extended"};
    const char* names[] = {"Polar", "Radar", "Polar Bar"};
    // Index 1 pairs TRadarSeries with "Radar". The bound is written out, so a fourth type needs a
    // class, a name and a higher bound together; with the class alone it would be unregistered but
    // never registered.
    for (int i = 0; i < 3; ++i)
        types.RegisterSeriesType(kPolarClasses[i], TChartTextRef{TChartTextGroup::FurtherSeriesTypes, names[i]}, page,
                                 2);
}

void UnregisterPolarSeriesTypes(TChartEngineContext& context) {
    context.SeriesTypes().UnregisterSeriesTypes(kPolarClasses);
}

}  // namespace qmx
