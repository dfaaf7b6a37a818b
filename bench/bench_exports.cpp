// Controller exports: a 1024-point compensation table in each format, built,
// put into a memo offscreen in one update, and saved. Anchor in the same run:
// copying the same lines into a plain string list.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "exports/compensation_tables.h"
#include "platform/components/strings.h"
#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"

namespace {

using namespace qmx;

// Feeds made-up measurement data to the table builder through the source interface and times what
// is done with the resulting lines. One constant source, filled in its constructor and shared
// through Source(), serves all the benchmarks, so a given format is always built from the same
// input. The build benchmark makes its table inside the timed loop; the memo, save and copy
// benchmarks make it beforehand and time only the handling of its lines.
class TBenchSource : public ICompensationSource {
public:
    TBenchSource() {
        // The reference stays usable through the loop because no further cycle is added to cycles_
        // while it is held.
        TPunkt& first = cycles_.Add().Punkt;
        for (int i = 0; i < 1024; ++i) {
            TPunktItem& p = mean_.Add();
            p.Dystans = 2.5 * i;
            // A sine of amplitude 0.004 plus a drift that reaches 0.001023 at i = 1023. Xr then
            // lies 0.002 to 0.004 above Xa, so the two values never coincide.
            p.Xa = 0.004 * std::sin(i * 0.01) + 1e-6 * i;
            p.Xr = p.Xa + 0.003 + 0.001 * std::cos(i * 0.03);
            first.Add().Dystans = p.Dystans;
        }
        header_.Os = "X";
        header_.DataPomiaru = "2026-12-13";
    }
    const TPunkt& MeanPoints() const override { return mean_; }
    const TCykl& CurrentCycles() const override { return cycles_; }
    const TNaglowekPliku& CurrentHeader() const override { return header_; }
    bool RotaryAxis() const override { return false; }
    double ExpansionCoefficient() const override { return 11.7e-6; }
    const TUnitSettings& Units() const override { return units_; }
    std::string OpenedFileName() const override { return "bench.pos"; }
    TDateTime Now() const override { return 46000.5; }
    const TFormatSettings& DateFormat() const override { return dates_; }
    bool BackwardMeasured() const override { return true; }

private:
    TPunkt mean_;
    TCykl cycles_;
    TNaglowekPliku header_;
    TUnitSettings units_;
    TFormatSettings dates_;
};

const TBenchSource& Source() {
    static const TBenchSource source;
    return source;
}

TCompensationOptions OptionsOf(int format) {
    TCompensationOptions o;
    // The number is cast unchecked, so the ranges registered below decide which formats are asked
    // for: DenseRange includes both ends, and 0 to 5 gives six runs per benchmark.
    o.Format = static_cast<TCompensationFormat>(format);
    return o;
}

void BM_CompensationBuild(benchmark::State& state) {
    const TCompensationOptions o = OptionsOf(static_cast<int>(state.range(0)));
    size_t lines = 0;
    for (auto _ : state) {
        TCompensationTable t = BuildCompensationTable(Source(), o);
        lines = t.Lines.size();
        benchmark::DoNotOptimize(t);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_CompensationMemo(benchmark::State& state) {
    TForm form(nullptr);
    TMemo* memo = MakeControl<TMemo>(&form, &form, "Memo", 0, 0, 600, 400);
    const TCompensationTable t = BuildCompensationTable(Source(), OptionsOf(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        TStrings& lines = memo->Lines();
        lines.BeginUpdate();
        // Without clearing, each pass would append another copy of the table and the memo would
        // grow with the iteration count.
        lines.Clear();
        for (const std::string& l : t.Lines) lines.Add(l);
        lines.EndUpdate();
    }
}

void BM_CompensationSave(benchmark::State& state) {
    const TCompensationTable t = BuildCompensationTable(Source(), OptionsOf(static_cast<int>(state.range(0))));
    const std::string file = (std::filesystem::temp_directory_path() / "qmx_bench_table.txt").string();
    for (auto _ : state) SaveCompensationFile(file, t.Lines);
    // Every pass writes to the same path; removal waits until the loop is over so that it is not
    // timed.
    std::filesystem::remove(file);
}

// The anchor: the same lines copied into a plain string list.
void BM_CopyLinesAnchor(benchmark::State& state) {
    const TCompensationTable t = BuildCompensationTable(Source(), OptionsOf(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        TStringList list;
        for (const std::string& l : t.Lines) list.Add(l);
        benchmark::DoNotOptimize(list);
    }
}

BENCHMARK(BM_CompensationBuild)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompensationMemo)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompensationSave)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyLinesAnchor)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
