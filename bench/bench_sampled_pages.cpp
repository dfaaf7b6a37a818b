// The FFT and dynamic pages' drawing, each against an anchor in the same run.
//
// FFT: a continuous window of 2^11 samples (a first-line head, 2.048 s of
// signal) and of 2^21 (a second-line head on USB, 128 x faster, 16.4 s)
// stored, transformed (spectrum recomputed), copied into the time and
// spectrum charts by the page's chart step and both charts repainted at
// 960 x 540; the anchor is the reference library's real-input transform of
// the same number of values. Goal: under a tenth of the window's duration.
//
// Dynamic: a chart of 6,000,000 samples refilled by the page's chart step and
// repainted at 1920 x 1080 (the fast line's column decimation), against the
// Qt plotting library drawing the same points with its adaptive sampling.
// Goal: no slower than the anchor.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <QImage>
#include <QPen>
#include <QVector>
#include <qcustomplot.h>

#include <cmath>
#include <vector>

#include "bare_axis_chart.h"
#include "charts/canvas/effects.h"
#include "charts/engine/series_types.h"
#include "evaluation/fft_page.h"
#include "evaluation/sampled_runs.h"
#include "modes/pages/dynamic/dynamic_chart_step.h"
#include "modes/pages/fft/fft_chart_step.h"
#include "platform/graphics/bitmap.h"

namespace qmx {
namespace {

double Vibration(int i, int n) {
    return 0.01 * std::sin(2 * M_PI * 50.0 * i / 1000.0) + 0.002 * std::sin(i * 0.37 + n);
}

// ---- FFT window ----------------------------------------------------------------------------

void BM_FFTWindow_AnchorReferenceTransform(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double* in = fftw_alloc_real(static_cast<size_t>(n));
    fftw_complex* out = fftw_alloc_complex(static_cast<size_t>(n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    for (int i = 0; i < n; ++i) in[i] = Vibration(i, n);
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
}

void BM_FFTWindow_StoredTransformedRedrawnRepainted(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool secondLine = n > (1 << 14);
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    test::TBareAxisChart time(nullptr, &lib), spectrum(nullptr, &lib);
    for (test::TBareAxisChart* c : {&time, &spectrum}) {
        c->SetBounds(0, 0, 960, 540);
        c->SetView3D(false);
        c->SetColor(clWhite);
        c->SetBufferedDisplay(false);
    }
    TFFTChartStep step(time, spectrum);
    for (TFastLineSeries* s : {step.TimeSeries().As<TFastLineSeries>(), step.Spectrum().As<TFastLineSeries>()}) {
        s->SetDrawAllPoints(false);
        s->SetDrawAllPointsStyle(daMinMax);
    }
    TCykl cycles;
    TFFTRun run(cycles);  // its spectrum and transform kept from window to window, as the handler's
    TFFTViewOptions options;
    options.ZnrHead = secondLine;
    options.LinkKind = secondLine ? 0 : 3;
    const TTextLookup text = [](std::string_view k) { return std::string(k); };
    const TTickSource ticks = [] { return 0u; };
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(960, 540);
    const TRect r{0, 0, 960, 540};
    const auto window = [&] {
        ClearFFTCycles(cycles, run.SpectrumPoints);
        cycles[0].Punkt.Reserve(n);  // as the FFT handler does for its window
        for (int i = 0; i < n; ++i) StoreFFTSample(cycles, false, false, i, Vibration(i, n), 0.0, 0.0);
        step.Fill(
            RedrawFFTCharts(cycles, run.SpectrumPoints, run.Transform, options, false, true, text, 45000.0, ticks));
        time.Draw(&target.Canvas(), r);
        spectrum.Draw(&target.Canvas(), r);
        benchmark::DoNotOptimize(target.Canvas().GetPixel(5, 5));
    };
    // A continuous run: the loop measures a window after the first one.
    window();
    for (auto _ : state) window();
    state.counters["window_s"] = n / (secondLine ? 128000.0 : 1000.0);
}

BENCHMARK(BM_FFTWindow_AnchorReferenceTransform)->Arg(1 << 11)->Arg(1 << 21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFTWindow_StoredTransformedRedrawnRepainted)->Arg(1 << 11)->Arg(1 << 21)->Unit(benchmark::kMillisecond);

// ---- dynamic chart ---------------------------------------------------------------------------

constexpr int kDynamicSamples = 6'000'000;
constexpr int kWidth = 1920, kHeight = 1080;

const TDynamicChartData& DynamicData() {
    static TDynamicChartData d = [] {
        TDynamicChartData c;
        c.HasValueSeries = true;
        c.Values.reserve(kDynamicSamples);
        for (int i = 0; i < kDynamicSamples; ++i) c.Values.push_back({i / 100000.0, 1000 * Vibration(i, 7)});
        c.Minimum = -12;
        c.Maximum = 12;
        c.ZeroLine = {{0, 0}, {c.Values.back().X, 0}};
        return c;
    }();
    return d;
}

void BM_DynamicChart_AnchorPlottingLibrary(benchmark::State& state) {
    const TDynamicChartData& d = DynamicData();
    QVector<double> x, y;
    x.reserve(kDynamicSamples);
    y.reserve(kDynamicSamples);
    for (const TDynamicPoint& p : d.Values) {
        x.push_back(p.X);
        y.push_back(p.Y);
    }
    QCustomPlot plot;
    plot.setNotAntialiasedElements(QCP::aeAll);
    QCPGraph* g = plot.addGraph();
    g->setPen(QPen(QColor(0, 0, 255), 1));
    g->setAdaptiveSampling(true);
    g->setData(x, y, true);
    plot.xAxis->setRange(0, d.Values.back().X);
    plot.yAxis->setRange(-13, 13);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QCPPainter painter(&image);
        plot.toPainter(&painter, kWidth, kHeight);
        painter.end();
        benchmark::DoNotOptimize(image.pixel(5, 5));
    }
}

void BM_DynamicChart_RefilledRepainted(benchmark::State& state) {
    const TDynamicChartData& d = DynamicData();
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    test::TBareAxisChart chart(nullptr, &lib);
    chart.SetBounds(0, 0, kWidth, kHeight);
    chart.SetView3D(false);
    chart.SetColor(clWhite);
    chart.SetBufferedDisplay(false);
    chart.LeftAxis().SetAutomatic(false);
    chart.LeftAxis().SetMaximum(13);
    chart.LeftAxis().SetMinimum(-13);
    TDynamicChartStep step(chart);
    step.Values().As<TFastLineSeries>()->SetDrawAllPoints(false);
    step.Values().As<TFastLineSeries>()->SetDrawAllPointsStyle(daMinMax);
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(kWidth, kHeight);
    const TRect r{0, 0, kWidth, kHeight};
    // The page has drawn a run before, as the anchor has its data set: the
    // loop measures a redraw, not the first one.
    step.Fill(d);
    for (auto _ : state) {
        step.Fill(d);
        chart.Draw(&target.Canvas(), r);
        benchmark::DoNotOptimize(target.Canvas().GetPixel(5, 5));
    }
}

BENCHMARK(BM_DynamicChart_AnchorPlottingLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynamicChart_RefilledRepainted)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmx
