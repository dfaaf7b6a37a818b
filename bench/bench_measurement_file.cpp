// Writing and reading a cycles file of 100,000 points in memory (10 cycles of
// 10,000 points, so no progress stepping), one-axis and three-axis.
#include <benchmark/benchmark.h>

#include <string>

#include "core/collections.h"
#include "core/measurement_file.h"
#include "platform/rtl/streams.h"

namespace {

using namespace qmx;

constexpr int kCycles = 10;
constexpr int kPointsPerCycle = 10000;

TCykl MakeCycles(bool threeAxis) {
    TCykl cycles;
    for (int c = 0; c < kCycles; ++c) {
        TCyklItem& item = cycles.Add();
        for (int i = 0; i < kPointsPerCycle; ++i) {
            item.Punkt.Add() = {0.5 * i, 0.001 * (i % 97), -0.002 * (i % 89)};
            if (threeAxis) {
                item.Punkt_X.Add() = {0.5 * i, 0.003, kNoValue};
                item.Punkt_Y.Add() = {0.5 * i, -0.003, 0};
            }
        }
    }
    return cycles;
}

struct Context {
    TNaglowekPliku header;
    bool positioning3D;
    int angleUnit = 0;
    TMeasurementFileContext ctx{header, positioning3D, angleUnit, 3, false, {}, nullptr};
    explicit Context(bool threeAxis) : positioning3D(threeAxis) {
        header.Wariant = threeAxis ? "1" : "0";
        header.TypMaszyny = "Frezarka FV-580";
        header.Operator = "Jan Kowalski";
    }
};

void BM_WriteCyclesFile(benchmark::State& state) {
    const bool threeAxis = state.range(0) != 0;
    const TCykl cycles = MakeCycles(threeAxis);
    Context c(threeAxis);
    int64_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream s;
        if (!ZapiszCykle(cycles, s, "", c.ctx)) state.SkipWithError("write failed");
        bytes = s.GetSize();
        benchmark::DoNotOptimize(s.Memory());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["points"] = kCycles * kPointsPerCycle * (threeAxis ? 3 : 1);
}

void BM_ReadCyclesFile(benchmark::State& state) {
    const bool threeAxis = state.range(0) != 0;
    Context c(threeAxis);
    TMemoryStream file;
    ZapiszCykle(MakeCycles(threeAxis), file, "", c.ctx);
    for (auto _ : state) {
        file.SetPosition(0);
        TCykl cycles;
        std::string trailer;
        if (!WczytajCykle(cycles, file, false, trailer, c.ctx)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(cycles.Count());
    }
    state.SetBytesProcessed(state.iterations() * file.GetSize());
    state.counters["points"] = kCycles * kPointsPerCycle * (threeAxis ? 3 : 1);
}

BENCHMARK(BM_WriteCyclesFile)->ArgName("threeAxis")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadCyclesFile)->ArgName("threeAxis")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
