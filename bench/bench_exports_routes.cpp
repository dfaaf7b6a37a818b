// Route programs at their largest: 1024 points and 255 cycles in each
// method (over two million lines for the first pilgrim-step method).
// Generation, filling the route dialog's memo offscreen in one update and
// saving the file, each against the anchor of copying the same lines into a
// plain string list in the same run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "core/controls/real_spin_edit.h"
#include "exports/route_program.h"
#include "platform/components/strings.h"
#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"

namespace qmx {
namespace {

TRouteParameters Largest(int method) {
    TRouteParameters p;
    p.Method = method;
    p.Points = 1024;
    p.Cycles = 255;
    p.MoveAway = RouteMoveAwayDefault(method);
    return p;
}

const std::vector<std::string>& Program(int method) {
    static std::vector<std::string> programs[4];
    if (programs[method].empty()) programs[method] = GenerujProgramCNC(Largest(method));
    return programs[method];
}

void BM_RouteGenerate(benchmark::State& state) {
    const TRouteParameters p = Largest(static_cast<int>(state.range(0)));
    size_t lines = 0;
    for (auto _ : state) {
        auto l = GenerujProgramCNC(p);
        lines = l.size();
        benchmark::DoNotOptimize(l.data());
    }
    state.counters["lines"] = static_cast<double>(lines);
}

// Anchor: the same lines copied into a plain string list.
void BM_RouteCopyToStringList(benchmark::State& state) {
    const auto& lines = Program(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TStringList list;
        list.BeginUpdate();
        for (const auto& l : lines) list.Add(l);
        list.EndUpdate();
        benchmark::DoNotOptimize(list.Count());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}

void BM_RouteFillMemo(benchmark::State& state) {
    const auto& lines = Program(static_cast<int>(state.range(0)));
    TApplication app;
    auto form = std::make_unique<TForm>(&app);
    TMemo* memo = MakeControl<TMemo>(form.get(), form.get(), "TabelaProgramuMemo", 0, 0, 300, 400);
    for (auto _ : state) {
        TStrings& m = memo->Lines();
        m.BeginUpdate();
        m.Clear();
        for (const auto& l : lines) m.Add(l);
        m.EndUpdate();
        benchmark::DoNotOptimize(m.Count());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}

void BM_RouteSave(benchmark::State& state) {
    const auto& lines = Program(static_cast<int>(state.range(0)));
    const auto file = std::filesystem::temp_directory_path() / ("qmx_bench_route_" + std::to_string(::getpid()));
    for (auto _ : state) SaveRouteFile(file.string(), lines);
    std::filesystem::remove(file);
    state.counters["lines"] = static_cast<double>(lines.size());
}

BENCHMARK(BM_RouteGenerate)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteCopyToStringList)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteFillMemo)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RouteSave)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmx
