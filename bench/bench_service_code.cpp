// The service code watched while the operator types: 200 main-row digits (a
// technician typing values, no code among them) through the main window's
// watch, whose candidates are hashed on a worker thread, against an anchor
// doing the least the same recognition needs: the rule run with the code in
// clear, no hash at all. A third case gives one check of a candidate (the
// stored hash, a hundred thousand rounds), which earlier versions ran on
// the window thread for every digit from the eighth on.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/service_lock.h"
#include "modes/shell/main_keys.h"

namespace {

constexpr int kDigits = 200;

std::vector<uint16_t> TypedDigits() {
    std::mt19937 rng(88);
    std::vector<uint16_t> keys;
    for (int i = 0; i < kDigits; ++i) keys.push_back(static_cast<uint16_t>('0' + rng() % 10));
    return keys;
}

void BM_ServiceCodeWatch200Digits(benchmark::State& state) {
    const std::vector<uint16_t> keys = TypedDigits();
    std::atomic<int> answers{0};
    // The answers would run on the window thread; here they are only counted.
    qmx::TBackgroundCodeCheck check([&answers](std::function<void()>) { ++answers; });
    qmx::TServiceCodeWatch watch{std::string(qmx::kDefaultServiceCodeHash)};
    watch.SetCheck(check.AsCheck());
    for (auto _ : state) {
        watch.FieldKey();
        for (uint16_t k : keys) watch.Key(k);
        benchmark::DoNotOptimize(watch.Run().size());
    }
    state.counters["per_digit"] = benchmark::Counter(static_cast<double>(state.iterations()) * kDigits,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["hashes"] = static_cast<double>(check.Hashed());
}
BENCHMARK(BM_ServiceCodeWatch200Digits)->Unit(benchmark::kMicrosecond);

// The rule with the plain code: a position and a compare per key.
void BM_ServiceCodeWatch200DigitsAnchor(benchmark::State& state) {
    const std::vector<uint16_t> keys = TypedDigits();
    const std::string code = "47120583";
    for (auto _ : state) {
        size_t pos = 0;
        int opened = 0;
        for (uint16_t k : keys) {
            if (pos < code.size() && static_cast<uint16_t>(code[pos]) == k) {
                if (++pos == code.size()) {
                    ++opened;
                    pos = 0;
                }
            } else {
                pos = 0;
            }
        }
        benchmark::DoNotOptimize(opened);
    }
}
BENCHMARK(BM_ServiceCodeWatch200DigitsAnchor)->Unit(benchmark::kMicrosecond);

// One candidate against the stored hash.
void BM_ServiceCodeOneHashCheck(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(qmx::CheckLockPassword(qmx::kDefaultServiceCodeHash, "12345678"));
}
BENCHMARK(BM_ServiceCodeOneHashCheck)->Unit(benchmark::kMillisecond);

}  // namespace
