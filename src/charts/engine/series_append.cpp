#include "charts/engine/series_append.h"

#include "charts/engine/series.h"

namespace qmx {

void AppendPointsXY(TChartSeries& series, const double* x, const double* y, size_t stride, int n) {
    if (n <= 0) return;
    series.BeginPointUpdate();
    for (int i = 0; i < n; ++i)
        series.AddPointXY(x[static_cast<size_t>(i) * stride], y[static_cast<size_t>(i) * stride]);
    series.EndPointUpdate();
}

}  // namespace qmx
