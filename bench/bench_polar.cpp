// The circularity chart repainted at 1920 x 1080: a 2D chart with three
// polar series of 3,600 points each (forward, backward and ideal profile;
// Circled, AngleIncrement 10, brush clear, pointer hidden), with the rings
// and angle labels, drawn whole into a bitmap (MakeBitmap). Anchor in the
// same run: the same chart with three fast line series of the same point
// count instead, over the same canvas size. Each both ways: into a new
// bitmap (MakeBitmap), and repainted into one kept bitmap as a window's
// repaint does (Draw).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "charts/canvas/effects.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "platform/graphics/bitmap.h"

namespace qmx {
namespace {

constexpr int kPoints = 3600;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A measured roundness profile: radius 100 with lobes and a little noise.
double Radius(int profile, int i) {
    const double a = i * 2 * std::numbers::pi / kPoints;
    return 100 + profile * 0.5 + 2 * std::sin(3 * a) + 0.7 * std::cos(7 * a + profile) + 0.1 * ((i * 7919) % 13);
}

void FillCircularity(TChart& chart) {
    for (int p = 0; p < 3; ++p) {
        auto* s = new TPolarSeries(nullptr);
        chart.AttachSeries(*s);
        s->SetCircled(true);
        s->SetAngleIncrement(10);
        s->Brush().SetStyle(bsClear);
        s->Pointer().SetVisible(false);
        s->SetCircleLabels(true);
        s->BeginPointUpdate();
        for (int i = 0; i < kPoints; ++i) s->AddPolar(i * 360.0 / kPoints, Radius(p, i));
        s->EndPointUpdate();
    }
}

void FillFastLines(TChart& chart) {
    for (int p = 0; p < 3; ++p) {
        auto* s = new TFastLineSeries(nullptr);
        chart.AttachSeries(*s);
        s->BeginPointUpdate();
        for (int i = 0; i < kPoints; ++i) s->AddPointXY(i * 360.0 / kPoints, Radius(p, i));
        s->EndPointUpdate();
    }
}

void Run(benchmark::State& state, void (*fill)(TChart&), bool newBitmap) {
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    TChart chart(nullptr, &lib);
    chart.SetBounds(0, 0, kWidth, kHeight);
    chart.SetView3D(false);
    fill(chart);
    TBitmap kept;
    kept.SetSize(kWidth, kHeight);
    for (auto _ : state) {
        if (newBitmap) {
            auto bmp = chart.MakeBitmap(0xFFFFFF, TRect{0, 0, kWidth, kHeight});
            benchmark::DoNotOptimize(bmp.get());
        } else {
            chart.Draw(&kept.Canvas(), TRect{0, 0, kWidth, kHeight});
            benchmark::DoNotOptimize(kept.Canvas().GetPixel(5, 5));
        }
    }
    state.SetItemsProcessed(state.iterations() * 3 * kPoints);
}

void BM_CircularityChart(benchmark::State& state) { Run(state, FillCircularity, true); }
void BM_FastLineAnchor(benchmark::State& state) { Run(state, FillFastLines, true); }
void BM_CircularityChartRepaint(benchmark::State& state) { Run(state, FillCircularity, false); }
void BM_FastLineAnchorRepaint(benchmark::State& state) { Run(state, FillFastLines, false); }
BENCHMARK(BM_CircularityChart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastLineAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CircularityChartRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastLineAnchorRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmx
