// A fast line of 10^6 and of 10^4 points at 1920 x 1080, pen width 1, no
// antialiasing. The anchor, in the same run: a widely used Qt plotting
// library drawing the same points over the same axis ranges, with its grid
// and tick labels, into a QImage of that size, with its adaptive sampling
// and with every point, and into a new QImage each time as our new-bitmap
// case. Ours: the chart fully replotted into a bitmap (background, axis
// layout, grid, ticks, labels, the series) with column decimation (daMinMax)
// and with every point (DrawAllPoints, the default: the pixels of every
// point, drawn per pixel column by the pieces that set them); and the
// series alone on a bitmap (its drawing loop and the canvas). Goal: every
// point within 1.5x the anchor's adaptive sampling, for 10^6 and 10^4.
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
#include "charts/engine/series_types.h"
#include "platform/graphics/bitmap.h"
#include "series_test_chart.h"

namespace qmx {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kYMin = -80, kYMax = 80;

// A measured signal: a slow wave with noise, X = index.
struct TSignal {
    std::vector<double> X, Y;
};

const TSignal& Signal(int n) {
    static TSignal large, small;
    TSignal& s = n == 1'000'000 ? large : small;
    if (static_cast<int>(s.X.size()) == n) return s;
    s.X.resize(static_cast<size_t>(n));
    s.Y.resize(static_cast<size_t>(n));
    uint32_t r = 12345;
    for (int i = 0; i < n; ++i) {
        r = r * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(r >> 8) / (1 << 24) - 0.5) * 40;
        s.X[static_cast<size_t>(i)] = i;
        s.Y[static_cast<size_t>(i)] = 50 * std::sin(2 * M_PI * 5 * i / n) + noise;
    }
    return s;
}

// ---- anchor -----------------------------------------------------------------------------------
void RunAnchor(benchmark::State& state, int n, bool adaptive, bool newImage = false) {
    const TSignal& s = Signal(n);
    QCustomPlot plot;
    plot.setNotAntialiasedElements(QCP::aeAll);
    QCPGraph* g = plot.addGraph();
    g->setPen(QPen(QColor(0, 0, 255), 1));
    g->setAdaptiveSampling(adaptive);
    g->setData(QVector<double>(s.X.begin(), s.X.end()), QVector<double>(s.Y.begin(), s.Y.end()), true);
    plot.xAxis->setRange(0, n - 1);
    plot.yAxis->setRange(kYMin, kYMax);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        if (newImage) {
            // Made white, as the chart makes its new bitmap.
            QImage fresh(kWidth, kHeight, QImage::Format_RGB32);
            fresh.fill(Qt::white);
            QCPPainter painter(&fresh);
            plot.toPainter(&painter, kWidth, kHeight);
            painter.end();
            benchmark::DoNotOptimize(fresh.pixel(5, 5));
            continue;
        }
        QCPPainter painter(&image);
        plot.toPainter(&painter, kWidth, kHeight);
        painter.end();
        benchmark::DoNotOptimize(image.pixel(5, 5));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Anchor_1e6_AdaptiveSampling(benchmark::State& st) { RunAnchor(st, 1'000'000, true); }
void BM_Anchor_1e6_AdaptiveSampling_NewImage(benchmark::State& st) { RunAnchor(st, 1'000'000, true, true); }
void BM_Anchor_1e6_EveryPoint(benchmark::State& st) { RunAnchor(st, 1'000'000, false); }
void BM_Anchor_1e4_AdaptiveSampling(benchmark::State& st) { RunAnchor(st, 10'000, true); }
void BM_Anchor_1e4_EveryPoint(benchmark::State& st) { RunAnchor(st, 10'000, false); }
BENCHMARK(BM_Anchor_1e6_AdaptiveSampling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_1e6_AdaptiveSampling_NewImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_1e6_EveryPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_1e4_AdaptiveSampling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_1e4_EveryPoint)->Unit(benchmark::kMillisecond);

// ---- our chart, fully replotted ----------------------------------------------------------------
// The chart is replotted into one bitmap again and again, as the anchor
// into one QImage; newBitmap: into a new bitmap each time (MakeBitmap, the
// chart's picture export); ends: only the first and the last point.
void RunChart(benchmark::State& state, int n, bool decimate, bool newBitmap = false, bool ends = false) {
    const TSignal& s = Signal(n);
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    test::TBareAxisChart chart(nullptr, &lib);
    chart.SetBounds(0, 0, kWidth, kHeight);
    chart.SetView3D(false);
    chart.SetColor(clWhite);
    chart.BottomAxis().SetAutomatic(false);
    chart.BottomAxis().SetMaximum(n - 1);
    chart.BottomAxis().SetMinimum(0);
    chart.LeftAxis().SetAutomatic(false);
    chart.LeftAxis().SetMaximum(kYMax);
    chart.LeftAxis().SetMinimum(kYMin);
    auto* series = new TFastLineSeries(nullptr);
    series->SetSeriesColor(clBlue);
    chart.AttachSeries(*series);
    series->BeginPointUpdate();
    for (int i = 0; i < n; ++i)
        if (!ends || i == 0 || i == n - 1) series->AddPointXY(s.X[static_cast<size_t>(i)], s.Y[static_cast<size_t>(i)]);
    series->EndPointUpdate();
    series->SetDrawAllPoints(!decimate);
    series->SetDrawAllPointsStyle(daMinMax);
    const TRect r{0, 0, kWidth, kHeight};
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(kWidth, kHeight);
    // Unbuffered, the pass draws straight onto the target's canvas.
    chart.SetBufferedDisplay(false);
    for (auto _ : state) {
        if (newBitmap) {
            auto bmp = chart.MakeBitmap(clWhite, r, 0, pf32bit);
            benchmark::DoNotOptimize(bmp.get());
        } else {
            chart.Draw(&target.Canvas(), r);
            benchmark::DoNotOptimize(target.Canvas().GetPixel(5, 5));
        }
    }
    chart.RemoveSeries(*series);
    delete series;
    state.SetItemsProcessed(state.iterations() * n);
}

// Two points over the axis ranges of 10^4: what the chart around the series
// costs (axes are drawn only for a series that uses them).
void BM_ChartOfTwoPoints(benchmark::State& st) { RunChart(st, 10'000, true, false, true); }
void BM_FastLineChart_1e6_MinMax_NewBitmap(benchmark::State& st) { RunChart(st, 1'000'000, true, true); }
void BM_FastLineChart_1e6_MinMax(benchmark::State& st) { RunChart(st, 1'000'000, true); }
void BM_FastLineChart_1e6_EveryPoint(benchmark::State& st) { RunChart(st, 1'000'000, false); }
void BM_FastLineChart_1e4_MinMax(benchmark::State& st) { RunChart(st, 10'000, true); }
void BM_FastLineChart_1e4_EveryPoint(benchmark::State& st) { RunChart(st, 10'000, false); }
BENCHMARK(BM_ChartOfTwoPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastLineChart_1e6_MinMax_NewBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastLineChart_1e6_MinMax)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastLineChart_1e6_EveryPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastLineChart_1e4_MinMax)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastLineChart_1e4_EveryPoint)->Unit(benchmark::kMillisecond);

// ---- the series alone -------------------------------------------------------------------------
// A chart of one canvas over a bitmap, axes scaled over the plot area by
// hand: what the series' drawing costs without the chart around it.
class TBitmapChart : public test::TSeriesTestChart {
public:
    TBitmapChart() {
        Plot = TRect{60, 20, kWidth - 20, kHeight - 40};
        DepthOrder = false;
        RepaintEnabled = false;
        Record = false;
        bitmap_.SetSize(kWidth, kHeight);
        Canvas().SetBufferedDisplay(false);
        test::ScaleAxis(Left, kYMin, kYMax, Plot.Top, Plot.Bottom);
        ScaleX(1);
    }
    void ScaleX(double maximum) { test::ScaleAxis(Bottom, 0, maximum, Plot.Left, Plot.Right); }
    void Begin() {
        Canvas().InitProjection(&bitmap_.Canvas(), nullptr, clWhite, false, TRect{0, 0, kWidth, kHeight});
        bitmap_.Canvas().Brush().SetColor(clWhite);
        bitmap_.Canvas().FillRect(TRect{0, 0, kWidth, kHeight});
    }
    TColor Probe() { return bitmap_.Canvas().GetPixel(960, 540); }

private:
    TBitmap bitmap_;
};

void RunSeriesAlone(benchmark::State& state, int n, bool decimate) {
    const TSignal& s = Signal(n);
    TBitmapChart chart;
    chart.ScaleX(n - 1);
    TFastLineSeries series;
    series.SetParentChart(&chart);
    series.BeginPointUpdate();
    for (int i = 0; i < n; ++i) series.AddPointXY(s.X[static_cast<size_t>(i)], s.Y[static_cast<size_t>(i)]);
    series.EndPointUpdate();
    series.SetDrawAllPoints(!decimate);
    series.SetDrawAllPointsStyle(daMinMax);
    for (auto _ : state) {
        chart.Begin();
        series.CalcVisiblePointRange();
        series.DrawVisiblePoints();
        benchmark::DoNotOptimize(chart.Probe());
    }
    series.SetParentChart(nullptr);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_FastLineAlone_1e6_MinMax(benchmark::State& st) { RunSeriesAlone(st, 1'000'000, true); }
void BM_FastLineAlone_1e6_EveryPoint(benchmark::State& st) { RunSeriesAlone(st, 1'000'000, false); }
void BM_FastLineAlone_1e4_MinMax(benchmark::State& st) { RunSeriesAlone(st, 10'000, true); }
void BM_FastLineAlone_1e4_EveryPoint(benchmark::State& st) { RunSeriesAlone(st, 10'000, false); }
BENCHMARK(BM_FastLineAlone_1e6_MinMax)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastLineAlone_1e6_EveryPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastLineAlone_1e4_MinMax)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastLineAlone_1e4_EveryPoint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmx
