#include "charts/series/further_series.h"

#include "charts/engine/engine_context.h"
#include "charts/series/smoothing_function.h"

namespace qmx {

void RegisterFurtherSeriesTypes(TChartEngineContext& context) {
    context.SeriesTypes().RegisterFunctionType(&TSmoothingFunction::Class,
                                               {TChartTextGroup::Functions, "Smoothing"},
                                               {TChartTextGroup::GalleryPages, "Extended"}, 1);
    context.SmoothingFunctionFactory = [](TComponent* owner, bool interpolate, int factor) -> TPlotFunction* {
        auto* f = new TSmoothingFunction(owner);
        f->SetInterpolate(interpolate);
        f->SetFactor(factor);
        return f;
    };
}

void UnregisterFurtherSeriesTypes(TChartEngineContext& context) {
    context.SeriesTypes().UnregisterFunctionType(&TSmoothingFunction::Class);
    context.SmoothingFunctionFactory = nullptr;
}

}  // namespace qmx
