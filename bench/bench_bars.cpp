// A bar chart of N bars (100, 1000 and 10^4; values of a slow wave with
// noise, half of them below 0) replotted at 1920 x 1080: one series of
// filled rectangles from the origin with a pen, and three series stacked.
// Anchor in the same run: a widely used Qt plotting library drawing the same
// bars (same widths, pen and brush, no antialiasing) over the same axis
// ranges, with its grid and tick labels, into a QImage of that size. Ours:
// the chart fully replotted into a bitmap (background, layout of the bars
// and axes, grid, ticks, labels, the bars), marks off as the anchor has none.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPen>
#include <QVector>
#include <qcustomplot.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bare_axis_chart.h"
#include "charts/canvas/effects.h"
#include "charts/series/bar_series.h"
#include "platform/graphics/bitmap.h"

namespace qmx {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Value of bar i of n in series k.
double Value(int i, int n, int k) {
    uint32_t r = static_cast<uint32_t>(i * 2654435761u + k * 40503u);
    r = r * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(r >> 8) / (1 << 24) - 0.5) * 20;
    return 50 * std::sin(2 * M_PI * 3 * i / n + k) + noise;
}

// ---- anchor -----------------------------------------------------------------------------------
void RunAnchor(benchmark::State& state, int series) {
    const int n = static_cast<int>(state.range(0));
    QCustomPlot plot;
    plot.setNotAntialiasedElements(QCP::aeAll);
    QCPBars* below = nullptr;
    double lo = 0, hi = 0;
    std::vector<double> sums(static_cast<size_t>(n), 0.0);
    for (int k = 0; k < series; ++k) {
        auto* bars = new QCPBars(plot.xAxis, plot.yAxis);
        bars->setPen(QPen(QColor(0, 0, 0), 1));
        bars->setBrush(QColor(255, 0, 0));
        bars->setWidthType(QCPBars::wtPlotCoords);
        bars->setWidth(0.7);
        QVector<double> x(n), y(n);
        for (int i = 0; i < n; ++i) {
            x[i] = i;
            // The anchor stacks on the bars below whatever their sign: the
            // values are made positive for the stacked case.
            y[i] = series > 1 ? std::fabs(Value(i, n, k)) : Value(i, n, k);
            sums[static_cast<size_t>(i)] += y[i];
            lo = std::min(lo, y[i]);
            hi = std::max(hi, series > 1 ? sums[static_cast<size_t>(i)] : y[i]);
        }
        bars->setData(x, y, true);
        if (below) bars->moveAbove(below);
        below = bars;
    }
    plot.xAxis->setRange(-1, n);
    plot.yAxis->setRange(lo, hi);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QCPPainter painter(&image);
        plot.toPainter(&painter, kWidth, kHeight);
        painter.end();
        benchmark::DoNotOptimize(image.pixel(5, 5));
    }
    state.SetItemsProcessed(state.iterations() * n * series);
}

// ---- our chart -------------------------------------------------------------------------------
void RunChart(benchmark::State& state, int series) {
    const int n = static_cast<int>(state.range(0));
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    test::TBareAxisChart chart(nullptr, &lib);
    chart.SetBounds(0, 0, kWidth, kHeight);
    chart.SetView3D(false);
    chart.SetColor(clWhite);
    std::vector<std::unique_ptr<TBarSeries>> bars;
    for (int k = 0; k < series; ++k) {
        bars.push_back(std::make_unique<TBarSeries>(nullptr));
        TBarSeries& s = *bars.back();
        s.SetSeriesColor(0x0000FF);
        s.Marks().SetVisible(false);
        chart.AttachSeries(s);
        if (series > 1) s.SetMultiBar(mbStacked);
        s.BeginPointUpdate();
        for (int i = 0; i < n; ++i) s.AddValue(series > 1 ? std::fabs(Value(i, n, k)) : Value(i, n, k));
        s.EndPointUpdate();
    }
    const TRect r{0, 0, kWidth, kHeight};
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(kWidth, kHeight);
    chart.SetBufferedDisplay(false);
    for (auto _ : state) {
        chart.Draw(&target.Canvas(), r);
        benchmark::DoNotOptimize(target.Canvas().GetPixel(5, 5));
    }
    for (auto& s : bars) chart.RemoveSeries(*s);
    state.SetItemsProcessed(state.iterations() * n * series);
}

void BM_Anchor_Bars(benchmark::State& st) { RunAnchor(st, 1); }
void BM_Anchor_StackedBars3(benchmark::State& st) { RunAnchor(st, 3); }
void BM_BarChart(benchmark::State& st) { RunChart(st, 1); }
void BM_BarChart_Stacked3(benchmark::State& st) { RunChart(st, 3); }
BENCHMARK(BM_Anchor_Bars)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarChart)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_StackedBars3)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarChart_Stacked3)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmx
