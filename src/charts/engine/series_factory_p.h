// The series factory's own helpers: a new series' name and a tool's copy.
#pragma once

#include <string>
#include "charts/engine/engine_context.h"

namespace qmx {

// "Series" and the lowest number not yet used among owner's components.
std::string SeriesDefaultName(const TComponent* owner);

// A tool of the same class owned by owner, named "ChartTool" and a free
// number, assigned from tool.
TChartTool& CloneChartTool(TChartTool& tool, TComponent* owner);

}  // namespace qmx
