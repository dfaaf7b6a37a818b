// Filling a series with many points at once (a page's chart step refilling
// millions of samples).
#pragma once

#include <cstddef>

namespace qmx {

class TChartSeries;

// The points (x[i * stride], y[i * stride]), i < n, as AddPointXY adds them,
// with the additions announced once at the end (an update bracket), so the
// chart repaints once instead of once a point. An empty series takes room
// for all n at once.
void AppendPointsXY(TChartSeries& series, const double* x, const double* y, size_t stride, int n);

// The series' points replaced by these in one update bracket: its points
// deleted with the room of its value lists kept, then AppendPointsXY;
// dependants hear once that the data were replaced. A series redrawn with
// about as many points again neither allocates nor touches fresh memory.
void RefillPointsXY(TChartSeries& series, const double* x, const double* y, size_t stride, int n);

}  // namespace qmx
