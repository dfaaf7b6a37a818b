// Contour lines of a 500 x 500 grid at 20 levels: the level segments of
// every cell alone (the anchor, same run) and the segments joined into
// polylines as the contour series draws them (goal: joining at most doubles
// the time of the segments alone).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "charts/series/contour_geometry_p.h"

namespace qmx {
namespace {

constexpr int kSide = 500;
constexpr int kLevels = 20;

struct TGrid {
    std::vector<double> X, Y, Z, Levels;
    TContourGrid View;
    TGrid() {
        for (int z = 1; z <= kSide; ++z)
            for (int x = 1; x <= kSide; ++x) {
                X.push_back(x);
                Z.push_back(z);
                // A few hills and a slope: rings, open lines and saddles.
                Y.push_back(std::sin(x * 0.05) * std::cos(z * 0.04) + 0.001 * x);
            }
        for (int i = 0; i < kLevels; ++i) Levels.push_back(-1 + 2.5 * i / (kLevels - 1) + 1e-7);
        View.NumX = kSide;
        View.NumZ = kSide;
        View.Node = [](int x, int z) { return (z - 1) * kSide + x - 1; };
        View.X = X;
        View.Y = Y;
        View.Z = Z;
    }
};

const TGrid& Grid() {
    static const TGrid grid;
    return grid;
}

void BM_ContourSegmentsAlone_Anchor(benchmark::State& state) {
    const TGrid& g = Grid();
    for (auto _ : state) {
        long segments = 0;
        ContourSegments(g.View, g.Levels, [&](int, const TContourPoint&, const TContourPoint&) { ++segments; });
        benchmark::DoNotOptimize(segments);
    }
}
BENCHMARK(BM_ContourSegmentsAlone_Anchor)->Unit(benchmark::kMillisecond);

void BM_ContourSegmentsJoined(benchmark::State& state) {
    const TGrid& g = Grid();
    // Kept between drawings, as the contour series keeps them: the joiners
    // and the polylines of the drawing before.
    std::vector<TContourJoiner> joiners;
    std::vector<std::vector<TContourPolyline>> lines;
    for (auto _ : state) {
        ContourPolylines(g.View, g.Levels, joiners, lines);
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_ContourSegmentsJoined)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmx
