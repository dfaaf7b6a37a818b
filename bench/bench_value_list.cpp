// Value lists on the road of a measured point: appending 10^7 X values in
// order (anchor: std::vector<double>::push_back of the same values, goal
// within 1.5x), the same with the statistics kept current by the appends,
// and the visible index range of a 10^7-point list zoomed to its middle 1 %
// by binary search (anchor: std::lower_bound over the same values for the
// same two indexes, goal within 1.5x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <span>
#include <vector>

#include "charts/engine/series.h"

namespace qmx {
namespace {

constexpr int kPoints = 10'000'000;

void BM_VectorPushBack(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<double> v;
        for (int i = 0; i < kPoints; ++i) v.push_back(i * 0.5);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_VectorPushBack)->Unit(benchmark::kMillisecond);

void BM_ValueListAppendInOrder(benchmark::State& state) {
    for (auto _ : state) {
        TChartValueList l(nullptr, "X");
        l.SetOrder(loAscending);
        for (int i = 0; i < kPoints; ++i) l.AddValue(i * 0.5);
        benchmark::DoNotOptimize(l.Values().data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ValueListAppendInOrder)->Unit(benchmark::kMillisecond);

// A chart that reads the extremes while points arrive: the appends keep
// the statistics current.
void BM_ValueListAppendWithStatistics(benchmark::State& state) {
    for (auto _ : state) {
        TChartValueList l(nullptr, "X");
        l.SetOrder(loAscending);
        l.AddValue(0);
        benchmark::DoNotOptimize(l.LargestValue());
        for (int i = 1; i < kPoints; ++i) l.AddValue(i * 0.5);
        benchmark::DoNotOptimize(l.LargestValue());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ValueListAppendWithStatistics)->Unit(benchmark::kMillisecond);

const TChartValueList& SortedList() {
    static const TChartValueList* list = [] {
        auto* l = new TChartValueList(nullptr, "X");
        l->SetOrder(loAscending);
        for (int i = 0; i < kPoints; ++i) l->AddValue(i);
        return l;
    }();
    return *list;
}

// The middle 1 % of the values.
constexpr double kLow = 0.495 * kPoints;
constexpr double kHigh = 0.505 * kPoints;

// The first value not below the low bound; the last value, or when it is
// above the high bound the first not below that (the edge point kept).
void BM_StdLowerBoundAnchor(benchmark::State& state) {
    const TChartValueList& l = SortedList();
    const std::span<const double> v = l.Values();
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(v.size()) - 1;
    std::ptrdiff_t first = 0, last = 0;
    for (auto _ : state) {
        const auto f = std::lower_bound(v.begin(), v.end(), kLow);
        first = f - v.begin();
        last = v[static_cast<size_t>(n)] > kHigh ? std::min(std::lower_bound(f, v.end(), kHigh) - v.begin(), n) : n;
        benchmark::DoNotOptimize(first);
        benchmark::DoNotOptimize(last);
    }
    const TVisibleIndexRange r = l.VisibleIndexRange(kLow, kHigh, true);
    if (first != r.First || last != r.Last) state.SkipWithError("the anchor's range differs from the list's");
}
BENCHMARK(BM_StdLowerBoundAnchor)->Unit(benchmark::kMicrosecond);

void BM_VisibleRangeBinary(benchmark::State& state) {
    const TChartValueList& l = SortedList();
    if (!l.KnownNonDecreasing()) state.SkipWithError("list not known sorted");
    for (auto _ : state) benchmark::DoNotOptimize(l.VisibleIndexRange(kLow, kHigh, true));
}
BENCHMARK(BM_VisibleRangeBinary)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qmx
