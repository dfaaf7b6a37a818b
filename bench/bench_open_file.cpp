// Opening a positioning file (.dt2) as File/Open does: the file read into
// the run, the report page entered in its browse view (the first cycle's
// chart, deviation grid and reversal error) and the main chart drawn once to
// an image of the chart's size, against the anchor in the same run: one
// fread of the file and one QPainter::drawPolyline of its points
// (open_file_anchor.h). The files hold one cycle of 10, 1,000, 100,000 and
// 1,000,000 points and are written once, by the program's own writer, to a
// temporary folder. Goals: 100,000 points within 10x the anchor; the cost
// per point at 1,000,000 within 1.5x of that at 1,000.
//
// Memory: what the open page holds per point and the peak of the open above
// the memory before it, beside the same file read alone into a run's cycles
// (BM_ReadPositioningFileAlone). Goals at 1,000,000 points: under 200 bytes
// a point held, a peak under 300 MB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_page_host.h"
#include "charts/engine/chart.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/measurement_file.h"
#include "evaluation/positioning_run.h"
#include "gui_main.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "modes/run/positioning/positioning_files.h"
#include "open_file_anchor.h"
#include "peak_memory.h"
#include "positioning_file_read.h"
#include "platform/controls/forms.h"
#include "platform/controls/notebook.h"
#include "platform/graphics/bitmap.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// A deviation of a few micrometres that wanders along the axis.
double OpenBenchDeviation(int i, double phase) { return 0.002 * std::sin(i * 0.001 + phase) + 1e-5 * (i % 7); }

// The temporary folder of the files, removed when the program ends.
class TOpenBenchFiles {
public:
    TOpenBenchFiles() {
        std::string tmpl = (fs::temp_directory_path() / "qmx-bench-open-XXXXXX").string();
        dir_ = ::mkdtemp(tmpl.data());
    }
    // QMX_BENCH_KEEP_FILES set: the files stay, for opening them in the program.
    ~TOpenBenchFiles() {
        if (std::getenv("QMX_BENCH_KEEP_FILES")) {
            std::fprintf(stderr, "files kept in %s\n", dir_.c_str());
            return;
        }
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The file of `points` points, written on first use.
    const std::string& File(int points) {
        auto it = files_.find(points);
        if (it != files_.end()) return it->second;
        const std::string name = (fs::path(dir_) / ("pos" + std::to_string(points) + ".dt2")).string();
        TMainState state;
        TPositioningRun run;
        TCyklItem& cycle = run.CurrentCycles.Add();
        cycle.Punkt.Reserve(points);
        for (int i = 0; i < points; ++i)
            cycle.Punkt.Add() = {0.5 * i, OpenBenchDeviation(i, 0.0), OpenBenchDeviation(i, 0.3)};
        TUnitSettings units;
        TScriptedDialogs dialogs;
        TLanguage language{fs::temp_directory_path().string()};
        TPositioningFiles writer(
            TPositioningFileEnv{run, state.Modes, units, state.HeldRun().Header, dialogs, language});
        if (!writer.WritePositioningFile(name, false)) return files_[points] = std::string();
        return files_[points] = name;
    }

private:
    std::string dir_;
    std::map<int, std::string> files_;
};

TOpenBenchFiles& Files() { return bench::Kept<TOpenBenchFiles>(); }

// The process's resident memory now, in MB (the big lists freed are given
// back to the system, so this is what the open holds).
double OpenBenchRssMb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long pages = 0, resident = 0;
    const int got = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return got == 2 ? resident * (::sysconf(_SC_PAGESIZE) / 1048576.0) : 0;
}

// The peak resident memory counted from now on (VmHWM set back to the
// present resident memory; a kernel without the reset keeps the old peak).
void ResetPeakResident() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The report page on a main window's notebook, the reader wired as the
// main window wires it (the read ends on the report page's browse view).
struct TOpenBenchPage {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    std::unique_ptr<bench::TPageHost> host;
    TPositioningRun run;
    TUnitSettings units;
    std::unique_ptr<TPositioningReportForm> page;
    std::unique_ptr<TPositioningFiles> files;

    TOpenBenchPage() {
        form->SetBounds(0, 0, 1200, 800);
        auto* notebook = new TNotebook(form.get());
        notebook->SetName("MainNotebook");
        notebook->SetParent(form.get());
        for (int p = 0; p < kMainPageCount; ++p) notebook->Pages().Add("p" + std::to_string(p));
        host = std::make_unique<bench::TPageHost>(*form);
        page = std::make_unique<TPositioningReportForm>(*host, *notebook->Page(pgPositioningReport),
                                                        TPositioningReportContext{host->state, run},
                                                        TPositioningReportFormInputs{});
        TMainState& state = host->state;
        TPositioningFileEnv env{run, state.Modes, units, state.HeldRun().Header,
                                host->dialogs, host->language};
        env.ShowReportFirstCycle = [this] {
            host->state.Fields.CurrentCycleIndex = 0;
            run.ReportState.ResetRefRanges();
            page->Page().ShowPositioningReportPage(false);
        };
        files = std::make_unique<TPositioningFiles>(std::move(env));
    }
    ~TOpenBenchPage() {
        files.reset();
        page.reset();
        host.reset();
        form.reset();
    }
    TChart& Chart() const { return *page->ChartsOf[0]; }
};

int ChartWidth(const TChart& c) { return c.GetWidth() > 0 ? c.GetWidth() : 960; }
int ChartHeight(const TChart& c) { return c.GetHeight() > 0 ? c.GetHeight() : 540; }

// The file of n points; empty, the benchmark skipped, when it could not be
// written.
const std::string& BenchFile(benchmark::State& st, int n) {
    const std::string& name = Files().File(n);
    if (name.empty()) st.SkipWithError("the file could not be written");
    return name;
}

// The memory a benchmark holds from here on: what stays resident per point
// and the peak above the start, with the point count.
class THeldMemory {
public:
    THeldMemory() : rssBefore_(OpenBenchRssMb()) { ResetPeakResident(); }
    void Count(benchmark::State& st, int n) const {
        st.counters["held_bytes_per_point"] = (OpenBenchRssMb() - rssBefore_) * 1048576.0 / n;
        st.counters["peak_mb"] = bench::PeakResidentKb() / 1024.0 - rssBefore_;
        st.counters["points"] = n;
    }

private:
    double rssBefore_;
};

void BM_OpenPositioningFile(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    const std::string& name = BenchFile(st, n);
    if (name.empty()) return;
    const THeldMemory held;
    TOpenBenchPage page;
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    for (auto _ : st) {
        if (!page.files->ReadPositioningFile(name, false)) {
            st.SkipWithError("the file could not be read");
            return;
        }
        TChart& chart = page.Chart();
        const int w = ChartWidth(chart), h = ChartHeight(chart);
        target.SetSize(w, h);
        chart.Draw(&target.Canvas(), TRect{0, 0, w, h});
        benchmark::DoNotOptimize(target.Canvas().GetPixel(5, 5));
    }
    // What the open page holds per point: the run, its statistics, the
    // chart's series and the grid.
    held.Count(st, n);
    st.counters["per_point"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenPositioningFile)->Arg(10)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The file read alone, as the open reads it, into a run's cycles: what the
// measured values themselves hold.
void BM_ReadPositioningFileAlone(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    const std::string& name = BenchFile(st, n);
    if (name.empty()) return;
    const THeldMemory held;
    TPositioningRun run;
    for (auto _ : st) {
        TCykl read;
        if (!bench::ReadPositioningCycles(name, read)) {
            st.SkipWithError("the file could not be read");
            return;
        }
        run.ClearResults();
        run.CurrentCycles = std::move(read);
        benchmark::DoNotOptimize(run.CurrentCycles.Count());
    }
    held.Count(st, n);
}
BENCHMARK(BM_ReadPositioningFileAlone)->Arg(10)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_OpenFileAnchor(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    const std::string& name = BenchFile(st, n);
    if (name.empty()) return;
    // The chart's size as the page lays it out.
    int w = 960, h = 540;
    {
        TOpenBenchPage page;
        w = ChartWidth(page.Chart());
        h = ChartHeight(page.Chart());
    }
    std::vector<QPointF> points(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        points[i] = QPointF(w * (i + 0.5) / n, h * (0.5 - 100.0 * OpenBenchDeviation(i, 0.0)));
    std::vector<char> bytes;
    for (auto _ : st) {
        bench::OpenFileAnchorPass(name.c_str(), points, w, h, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    st.counters["points"] = n;
    st.counters["per_point"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenFileAnchor)->Arg(10)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmx
