// A 3D point series of 10^5 points repainted into a 1920 x 1080 bitmap in a
// rotated perspective view (rotation 310, elevation 335, perspective 30):
// once as the flatness map draws its lines (pen width 2, no pointers) and
// once with the default 3D pointers. Anchor in the same run: the same
// points, X and Y only, in a fast line series of the same chart in 2D.
#include <benchmark/benchmark.h>

#include <memory>

#include "charts/canvas/effects/blending.h"
#include "charts/engine/chart.h"
#include "charts/engine/series-types/series_3d.h"
#include "charts/engine/series-types/series_fastline.h"
#include "platform/controls/gui_session.h"
#include "platform/graphics/bitmap.h"

namespace qmx {
namespace {

constexpr int kPoints = 100'000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// Points per line of the grid the points lie on.
constexpr int kRow = 320;

TGuiSession& Session() {
    static TGuiSession session(true);
    return session;
}

double Height(int i) { return (i * 7919 % 1000) * 0.001 + (i % kRow) * 0.01; }

struct RotatedChart {
    TChartCanvasLibrary lib;
    std::unique_ptr<TChart> chart;
    explicit RotatedChart(bool view3D = true) {
        Session();
        InstallChartEffects(lib);
        chart = std::make_unique<TChart>(nullptr, &lib);
        chart->SetBounds(0, 0, kWidth, kHeight);
        chart->Legend().SetVisible(false);
        chart->SetView3D(view3D);
        TView3DOptions& v = chart->View3DOptions();
        v.SetOrthogonal(false);
        v.SetRotation(310);
        v.SetElevation(335);
        v.SetPerspective(30);
    }
    void Run(benchmark::State& state) {
        for (auto _ : state) {
            auto bmp = chart->MakeBitmap(0xFFFFFF, TRect{0, 0, kWidth, kHeight});
            benchmark::DoNotOptimize(bmp.get());
        }
        state.SetItemsProcessed(state.iterations() * kPoints);
    }
};

TPoint3DSeries& Point3D(RotatedChart& c) {
    auto* s = new TPoint3DSeries(c.chart.get());
    c.chart->AttachSeries(*s);
    s->BeginPointUpdate();
    for (int i = 0; i < kPoints; ++i) s->AppendXYZ(i % kRow, Height(i), i / kRow);
    s->EndPointUpdate();
    return *s;
}

void BM_FastLine2DAnchor(benchmark::State& state) {
    RotatedChart c(false);
    auto* s = new TFastLineSeries(c.chart.get());
    c.chart->AttachSeries(*s);
    s->BeginPointUpdate();
    for (int i = 0; i < kPoints; ++i) s->AddPointXY(i % kRow + (i / kRow) * 1e-3, Height(i));
    s->EndPointUpdate();
    c.Run(state);
}
BENCHMARK(BM_FastLine2DAnchor)->Unit(benchmark::kMillisecond);

void BM_Point3DLines(benchmark::State& state) {
    RotatedChart c;
    TPoint3DSeries& s = Point3D(c);
    s.LinePen().SetColor(clBlack);
    s.LinePen().SetWidth(2);
    s.Pointer().SetVisible(false);
    c.Run(state);
}
BENCHMARK(BM_Point3DLines)->Unit(benchmark::kMillisecond);

// The same with the default pen of width 1: what the wide pen's stroking
// costs.
void BM_Point3DThinLines(benchmark::State& state) {
    RotatedChart c;
    TPoint3DSeries& s = Point3D(c);
    s.Pointer().SetVisible(false);
    c.Run(state);
}
BENCHMARK(BM_Point3DThinLines)->Unit(benchmark::kMillisecond);

void BM_Point3DPointers(benchmark::State& state) {
    RotatedChart c;
    Point3D(c);
    c.Run(state);
}
BENCHMARK(BM_Point3DPointers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmx
