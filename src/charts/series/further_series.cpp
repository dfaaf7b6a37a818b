#include "charts/series/further_series.h"

#include "charts/engine/engine_context.h"
#include "charts/engine/functions.h"
#include "charts/engine/series_types.h"
#include "charts/series/bar_series.h"
#include "charts/series/smoothing_function_p.h"
#include "charts/series/vector_tower_series_p.h"

namespace qmx {

void RegisterFurtherSeriesTypes(TChartEngineContext& context) {
    context.SeriesTypes().RegisterFunctionType(&TSmoothingFunction::Class, {TChartTextGroup::Functions, "Smoothing"},
                                               {TChartTextGroup::GalleryPages, "Extended"}, 1);
    context.SmoothingFunctionFactory = [](TComponent* owner, bool interpolate, int factor) -> TPlotFunction* {
        auto* f = new TSmoothingFunction(owner);
        f->SetInterpolate(interpolate);
        f->SetFactor(factor);
        return f;
    };
    // ---- bar series ----
    RegisterBarSeriesTypes(context);
    // ---- end of bar series ----
    // ---- the 3D grid family ----
    RegisterGrid3DSeriesTypes(context);
    // ---- contour, vector 3D, tower and iso-surface series ----
    RegisterContourVectorTowerTypes(context);
    // ---- end of contour, vector 3D, tower and iso-surface series ----
}

void UnregisterFurtherSeriesTypes(TChartEngineContext& context) {
    context.SeriesTypes().UnregisterFunctionType(&TSmoothingFunction::Class);
    context.SmoothingFunctionFactory = nullptr;
    // ---- bar series ----
    UnregisterBarSeriesTypes(context);
    // ---- end of bar series ----
    // ---- the 3D grid family ----
    UnregisterGrid3DSeriesTypes(context);
    // ---- contour, vector 3D, tower and iso-surface series ----
    UnregisterContourVectorTowerTypes(context);
    // ---- end of contour, vector 3D, tower and iso-surface series ----
}

void RegisterChartTypes(TChartEngineContext& context) {
    RegisterSeriesUnitTypes(context);
    RegisterPoint3DSeriesTypes(context);
    RegisterArrowSeriesType(context);
    RegisterShapeSeriesType(context);
    RegisterPolarSeriesTypes(context);
    RegisterBasicFunctionTypes(context);
    RegisterBubbleSeriesType(context);
    RegisterGanttSeriesType(context);
    RegisterFurtherSeriesTypes(context);
}

}  // namespace qmx
