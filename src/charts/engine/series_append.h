// Filling a series with many points at once (a page's chart step refilling
// millions of samples).
#pragma once

#include <cstddef>

namespace qmx {

class TChartSeries;

// The points (x[i * stride], y[i * stride]), i < n, as AddPointXY adds them,
// with the additions announced once at the end (an update bracket). A plain
// X/Y series (no further value list, no per-point colour or label, no
// veto) takes them straight into its two lists; any other series point by
// point through AddPointXY.
void AppendPointsXY(TChartSeries& series, const double* x, const double* y, size_t stride, int n);

}  // namespace qmx
