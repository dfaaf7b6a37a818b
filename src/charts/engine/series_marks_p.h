// Which points of a series get a mark and with what text: the marks' drawing
// and the axis panel's widest mark share them.
#pragma once

#include <string>
#include <vector>
#include "charts/engine/series.h"

namespace qmx {

// The points first..last that get a mark: every DrawEvery-th index, not a
// null point, with a non-empty text and a visible format.
std::vector<int> MarkedPoints(TChartSeries& series, int first, int last);

// The mark text of point index as the marks' style builds it; empty means
// no mark. A relative percent against a first value of 0 is no mark (a
// division by 0 would print INF or NAN).
std::string BuildMarkText(TChartSeries& series, int index);

}  // namespace qmx
