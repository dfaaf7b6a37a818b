// One move of the measuring bar (the last cross's pixels put back, the new
// ones saved, cross and box drawn on the window image) over a shown
// 1920x1080 chart of a 10,000-point line, against the anchor in the same
// run: a full repaint of that chart (its drawing pass). Goal: a move costs
// at most a tenth of it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "app/chart_measuring_bar.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/main_state.h"
#include "modes/shell/measuring_bar.h"
#include "platform/controls/forms.h"
#include "platform/controls/test_input.h"

namespace qmx {
namespace {

constexpr int kW = 1920, kH = 1080, kPoints = 10'000;

struct TShownChart {
    TApplication app;
    TForm* form;
    TChart* chart;
    TShownChart() {
        form = new TForm(&app);
        form->SetBounds(0, 0, kW, kH);
        chart = new TChart(form);
        chart->SetParent(form);
        chart->SetBounds(0, 0, kW, kH);
        chart->SetView3D(false);
        auto* s = new TFastLineSeries(chart);
        for (int i = 0; i < kPoints; ++i) s->AddPointXY(i, std::sin(i * 0.01) * 50 + (i * 7919 % 100) * 0.1);
        chart->AttachSeries(*s);
        form->Show();
        test_input::ProcessEvents();
        chart->Repaint();
    }
};

// The anchor: the chart drawn afresh (its drawing pass over all points).
void BM_FullRepaintAnchor(benchmark::State& state) {
    TShownChart shown;
    for (auto _ : state) {
        shown.chart->Invalidate();
        shown.chart->Repaint();
    }
}
BENCHMARK(BM_FullRepaintAnchor)->Unit(benchmark::kMicrosecond);

// For scale: a repaint that only shows the chart's buffered image again.
void BM_BufferedRepaint(benchmark::State& state) {
    TShownChart shown;
    for (auto _ : state) shown.chart->Repaint();
}
BENCHMARK(BM_BufferedRepaint)->Unit(benchmark::kMicrosecond);

void BM_MeasuringBarMove(benchmark::State& state) {
    TShownChart shown;
    TMainFields fields;
    fields.WindowActive = true;
    TMeasuringBar bar(fields);
    TChartBarSurface surface(*shown.chart);
    bar.SkipMoves = 0;
    const TRect plot = shown.chart->PlotRect;
    int step = 0;
    for (auto _ : state) {
        // Across the plot, so every move restores, saves and draws anew.
        const int x = plot.Left + 1 + step % (plot.Right - plot.Left - 2);
        const int y = plot.Top + 1 + (step * 7) % (plot.Bottom - plot.Top - 2);
        bar.MouseMove(surface, x, y, false);
        ++step;
    }
    state.counters["skipped"] = bar.SkipMoves;
}
BENCHMARK(BM_MeasuringBarMove)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qmx
