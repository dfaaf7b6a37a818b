// A full drawing pass of a 2D chart with one series of 10^5 rectangle
// pointers into a 1920 x 1080 bitmap (MakeBitmap: background, axis layout,
// visible range, pointers clipped to the box). Anchors in the same run:
// clearing a bitmap of that size, and 10^5 rectangles drawn straight on its
// canvas (what the pointers cost without the chart around them).
#include <benchmark/benchmark.h>

#include <memory>

#include "bare_axis_chart.h"
#include "charts/canvas/effects.h"
#include "platform/graphics/bitmap.h"

namespace qmx {
namespace {

constexpr int kPoints = 100'000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

double Wave(int i) { return (i * 7919 % 1000) * 0.01 + (i % 100) * 0.1; }

void BM_ClearBitmapAnchor(benchmark::State& state) {
    TBitmap bmp;
    bmp.SetSize(kWidth, kHeight);
    for (auto _ : state) {
        bmp.Canvas().Brush().SetColor(0xFFFFFF);
        bmp.Canvas().FillRect(TRect{0, 0, kWidth, kHeight});
        benchmark::DoNotOptimize(bmp.Canvas().GetPixel(5, 5));
    }
}
BENCHMARK(BM_ClearBitmapAnchor)->Unit(benchmark::kMillisecond);

void BM_RectanglesStraightOnTheBitmap(benchmark::State& state) {
    TBitmap bmp;
    bmp.SetSize(kWidth, kHeight);
    TCanvas& c = bmp.Canvas();
    for (auto _ : state) {
        c.Brush().SetColor(0xFFFFFF);
        c.FillRect(TRect{0, 0, kWidth, kHeight});
        c.Brush().SetColor(0x0000FF);
        for (int i = 0; i < kPoints; ++i) {
            const int x = 20 + static_cast<int>(static_cast<long long>(i) * (kWidth - 40) / kPoints);
            const int y = 20 + static_cast<int>(Wave(i) * (kHeight - 40) / 20);
            c.Rectangle(TRect{x - 2, y - 2, x + 3, y + 3});
        }
        benchmark::DoNotOptimize(c.GetPixel(5, 5));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_RectanglesStraightOnTheBitmap)->Unit(benchmark::kMillisecond);

void BM_ChartPassWithPointers(benchmark::State& state) {
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    test::TBareAxisChart chart(nullptr, &lib);
    chart.SetBounds(0, 0, kWidth, kHeight);
    chart.SetView3D(false);
    chart.SetColor(0xFFFFFF);
    // Pointers of 2 pixels through the series' axes.
    auto* s = new test::TPointerTestSeries(chart, 2);
    chart.AttachSeries(*s);
    s->BeginPointUpdate();
    for (int i = 0; i < kPoints; ++i) s->AddPointXY(i, Wave(i));
    s->EndPointUpdate();
    for (auto _ : state) {
        auto bmp = chart.MakeBitmap(0xFFFFFF, TRect{0, 0, kWidth, kHeight});
        benchmark::DoNotOptimize(bmp.get());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ChartPassWithPointers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmx
