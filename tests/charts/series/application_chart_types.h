// The series and function types the application enters into its chart
// engine, in the order it enters them (TQmxApplication::CreateChartContexts),
// with the library texts the gallery shows: for the programs and tests that
// show or apply the gallery as the running program has it. A type added
// there is added here.
#pragma once

#include "charts/canvas/panel/library_texts.h"
#include "charts/engine/basic_functions.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series-types/series_3d.h"
#include "charts/engine/series-types/series_arrow.h"
#include "charts/engine/series-types/series_bubble.h"
#include "charts/engine/series-types/series_gantt.h"
#include "charts/engine/series-types/series_polar.h"
#include "charts/engine/series-types/series_shape.h"
#include "charts/engine/series-types/standard_series_types.h"
#include "charts/series/further_series.h"

namespace qmx::test {

// texts must outlive the context's use of them.
inline void RegisterApplicationChartTypes(TChartEngineContext& context, TChartTexts& texts) {
    texts.AssignChartTexts();
    texts.AssignProChartTexts();
    context.SeriesTypes().Texts = &texts;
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

}  // namespace qmx::test
