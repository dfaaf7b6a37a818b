// Filling a series with many points at once (a page's chart step refilling
// millions of samples).
#pragma once

#include <cstddef>

namespace qmx {

class TChartSeries;

// The points (x[i * stride], y[i * stride]), i < n, as AddPointXY adds them,
// with the additions announced once at the end (an update bracket), so the
// chart repaints once instead of once a point.
void AppendPointsXY(TChartSeries& series, const double* x, const double* y, size_t stride, int n);

}  // namespace qmx
