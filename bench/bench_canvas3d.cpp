// Chart canvas throughput: projected 3D line segments and texts drawn into
// a 1920x1080 off-screen bitmap through the rotated projection.
#include <benchmark/benchmark.h>

#include <string>

#include "charts/canvas/canvas.h"
#include "platform/graphics/colors.h"

namespace {

void BM_ProjectedLinesAndTexts(benchmark::State& state) {
    using namespace qmx;
    TView3DOptions opts;
    opts.SetOrthogonal(false);
    opts.SetElevation(330);
    opts.SetRotation(310);
    opts.SetPerspective(15);
    opts.SetZoom(70);
    TPlotCanvas3D canvas;
    const TRect area{0, 0, 1920, 1080};
    for (auto _ : state) {
        // Projection, centre and drawing state are set anew in each pass, before the first line,
        // because the lines and texts below are placed through them.
        canvas.InitProjection(nullptr, &opts, clWhite, true, area);
        canvas.CalcProjectionCenter(400, area, area);
        canvas.ResetDrawingState();
        for (int i = 0; i < 1000000; ++i) {
            // Remainders spread the segments without a random generator. The end points reach at
            // most x = 1899 + 15 = 1914 and y = 1059 + 9 = 1068, inside the area before
            // projection, and z stays below the depth of 400.
            const int x = (i * 37) % 1900, y = (i * 101) % 1060, z = i % 400;
            canvas.LineAtDepth(x, y, x + 15, y + 9, z);
        }
        for (int i = 0; i < 10000; ++i) canvas.TextOutAtDepth((i * 53) % 1800, (i * 29) % 1040, i % 400, "12.345");
        benchmark::DoNotOptimize(canvas.BufferBitmap());
    }
}
BENCHMARK(BM_ProjectedLinesAndTexts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
