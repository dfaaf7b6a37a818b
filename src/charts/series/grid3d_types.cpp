/*
 * Adds the surface, water fall and colour grid series to a context's type registry and takes them
 * out again, both by walking one table, so a new row is enough to have a type registered and
 * unregistered.
 */
#include "charts/engine/engine_context.h"
#include "charts/series/further_series.h"
#include "charts/series/surface_series.h"

namespace qmx {

namespace {

// The family in gallery order; each type shows one series in its thumbnail.
struct TGrid3DType {
    TSeriesClassRef Class;
    const char* Description;
};

const TGrid3DType kGrid3DTypes[] = {
    {&TSurfaceSeries::StaticClassInfo(), "Surface"},
    {&TWaterFallSeries::StaticClassInfo(), "Water Fall"},
    {&TColorGridSeries::StaticClassInfo(), "Color Grid"},
};

}  // namespace

void RegisterGrid3DSeriesTypes(TChartEngineContext& context) {
    const TChartTextRef page{TChartTextGroup::FurtherLabels, "3D"};
    for (const TGrid3DType& t : kGrid3DTypes)
        context.SeriesTypes().RegisterSeriesType(t.Class, {TChartTextGroup::FurtherSeriesTypes, t.Description}, page,
                                                 1);
}

// Types are found by class alone; the descriptions and the page play no part here.
void UnregisterGrid3DSeriesTypes(TChartEngineContext& context) {
    for (const TGrid3DType& t : kGrid3DTypes) context.SeriesTypes().UnregisterSeriesType(t.Class);
}

}  // namespace qmx
