#include "charts/engine/series_append.h"

#include "charts/engine/series.h"
#include "charts/engine/value_list.h"

namespace qmx {

void AppendPointsXY(TChartSeries& series, const double* x, const double* y, size_t stride, int n) {
    if (n <= 0) return;
    series.BeginPointUpdate();
    const bool plain =
        series.AllValueLists().Count() == 2 && !series.HasColorList() && series.Labels().Empty() && !series.OnBeforeAdd;
    TChartValueList& xs = series.XValues();
    TChartValueList& ys = series.YValues();
    for (int i = 0; i < n; ++i) {
        const double xi = x[static_cast<size_t>(i) * stride];
        const double yi = y[static_cast<size_t>(i) * stride];
        if (plain) {
            // What AddPointXY does for such a series: X where its order puts
            // it, Y at the same index.
            ys.PendingValue = yi;
            ys.InsertValue(xs.AddValue(xi), yi);
        } else {
            series.AddPointXY(xi, yi);
        }
    }
    series.EndPointUpdate();
}

}  // namespace qmx
