#include "charts/engine/series.h"


namespace qmx {

void AppendPointsXY(TChartSeries& series, const double* x, const double* y, size_t stride, int n) {
    if (n <= 0) return;
    // Only an empty list is given its size: batches appended one after the
    // other keep the geometric growth.
    const TChartValueLists& lists = series.AllValueLists();
    for (int i = 0; i < lists.Count(); ++i)
        if (lists[i].Count() == 0) lists[i].Reserve(n);
    series.BeginPointUpdate();
    series.AddPointsXY(x, y, stride, n);
    series.EndPointUpdate();
}

void RefillPointsXY(TChartSeries& series, const double* x, const double* y, size_t stride, int n) {
    series.BeginPointUpdate();
    series.DeletePoints(0, series.PointCount());
    AppendPointsXY(series, x, y, stride, n);
    series.EndPointUpdate();
}

}  // namespace qmx
