// The chart engine as the application sets it up (its types through
// RegisterChartTypes, and the library texts the gallery shows): for the
// programs and tests that show or apply the gallery as the running program
// has it.
#pragma once

#include "charts/canvas/utilities.h"
#include "charts/engine/engine_context.h"
#include "charts/series/further_series.h"

namespace qmx::test {

// texts must outlive the context's use of them.
inline void RegisterApplicationChartTypes(TChartEngineContext& context, TChartTexts& texts) {
    texts.AssignChartTexts();
    texts.AssignProChartTexts();
    context.SeriesTypes().SetTexts(&texts);
    RegisterChartTypes(context);
}

}  // namespace qmx::test
