// The visible range of a series as the drawing pass asks for it: a
// 10^7-point series zoomed to the middle 1 % of its X values, the bounds
// taken from the bottom axis at the edges of the chart rectangle and the
// indexes found by binary search in the sorted X list (anchor: the linear
// scans from the start over the same bounds, goal at least 1000x faster).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "charts/engine/series.h"
#include "series_test_chart.h"

namespace qmx {
namespace {

constexpr int kPoints = 10'000'000;
const TRect kPlot = Rect(50, 20, 1870, 1040);

// Just what the visible range reads of a chart: the rectangle and the axes.
struct TBenchChart : test::TSeriesTestChart {
    TBenchChart() {
        Plot = kPlot;
        RepaintEnabled = false;
        Record = false;
    }
};

struct TZoomedSeries {
    TBenchChart Chart;
    TChartSeries Series{nullptr};
    TZoomedSeries() {
        Series.SetParentChart(&Chart);
        Series.BeginPointUpdate();
        for (int i = 0; i < kPoints; ++i) Series.AddPointXY(i, i % 1000);
        Series.EndPointUpdate();
        // The middle 1 % of the X values across the chart rectangle.
        test::ScaleAxis(Chart.Bottom, 0.495 * kPoints, 0.505 * kPoints, kPlot.Left, kPlot.Right);
    }
};

TZoomedSeries& Zoomed() {
    static TZoomedSeries* z = new TZoomedSeries;
    return *z;
}

void BM_SeriesVisibleRangeScan(benchmark::State& state) {
    TZoomedSeries& z = Zoomed();
    const TChartAxis& a = z.Chart.Bottom;
    for (auto _ : state) {
        const double low = a.ScreenToValue(kPlot.Left);
        const double high = a.ScreenToValue(kPlot.Right);
        benchmark::DoNotOptimize(z.Series.XValues().ScanVisibleIndexRange(low, high, z.Series.KeepEdgePoints));
    }
}
BENCHMARK(BM_SeriesVisibleRangeScan)->Unit(benchmark::kMicrosecond);

void BM_SeriesCalcVisiblePointRange(benchmark::State& state) {
    TZoomedSeries& z = Zoomed();
    for (auto _ : state) {
        z.Series.CalcVisiblePointRange();
        benchmark::DoNotOptimize(z.Series.FirstVisibleIndex);
        benchmark::DoNotOptimize(z.Series.LastVisibleIndex);
    }
    if (z.Series.FirstVisibleIndex != 4'950'000 || z.Series.LastVisibleIndex != 5'050'000)
        state.SkipWithError("unexpected visible range");
}
BENCHMARK(BM_SeriesCalcVisiblePointRange)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qmx
