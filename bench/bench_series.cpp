// The visible range of a series as the drawing pass asks for it: a
// 10^7-point series zoomed to the middle 1 % of its X values, the bounds
// taken from the bottom axis at the edges of the chart rectangle and the
// indexes found by binary search in the sorted X list. Anchor in the same
// run: std::lower_bound and std::upper_bound over the same X values with
// the same bounds (goal within 1.5x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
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

// The same bounds, with the series' slack for rounding; the first value
// not below the low bound and the last not above the high one (the series
// keeps no edge point), by std::lower_bound and std::upper_bound.
void BM_StdLowerBoundAnchor(benchmark::State& state) {
    TZoomedSeries& z = Zoomed();
    if (z.Series.KeepEdgePoints) state.SkipWithError("the series keeps its edge points");
    const TChartAxis& a = z.Chart.Bottom;
    const std::span<const double> xs = z.Series.XValues().Values();
    std::ptrdiff_t first = 0, last = 0;
    for (auto _ : state) {
        double low = a.ScreenToValue(kPlot.Left);
        double high = a.ScreenToValue(kPlot.Right);
        const double slack = std::max({std::abs(low), std::abs(high), std::abs(high - low)}) * 1e-12;
        low -= slack;
        high += slack;
        const auto f = std::lower_bound(xs.begin(), xs.end(), low);
        first = f - xs.begin();
        last = std::upper_bound(f, xs.end(), high) - xs.begin() - 1;
        benchmark::DoNotOptimize(first);
        benchmark::DoNotOptimize(last);
    }
    z.Series.CalcVisiblePointRange();
    if (first != z.Series.FirstVisibleIndex || last != z.Series.LastVisibleIndex)
        state.SkipWithError("the anchor's range differs from the series'");
}
BENCHMARK(BM_StdLowerBoundAnchor)->Unit(benchmark::kMicrosecond);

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
