// A large positioning run through every action the operator takes on it, in
// the running program (off-screen, main window 1280 x 1024): File › Open on
// the positioning page (the report page's browse view), Report (the
// evaluation view, its too-few-cycles question answered OK), Browse (the
// report buttons' Back), the measurement table and its Back, Report again,
// File › Save as (which ends on the browse view), Back (the browse buttons'
// Back: the positioning page with its live charts and tables redrawn), the
// compensation table, File › Export and the print preview of the report (the
// table of measured points declined). The files hold one cycle of 100,000
// and 1,000,000 points, written once by the program's own writer.
//
// Each action is a counter in milliseconds: its wall time (_ms) and the
// process's processor time meanwhile (_cpu_ms, what it costs on one core
// whatever else the machine runs), beside the pages of memory it touched
// for the first time (_page_faults: fresh memory costs at 1,000,000 points
// what reused memory does not at 100,000);
// report_bytes_per_point is what the program holds more with the report
// page in its evaluation view than on the positioning page with a run of ten points, counted
// on the heap (malloc's bytes in use) and, beside it, the resident memory.
// The anchor in the same run: the file read alone into a run's cycles.
//
// Goals: every action at 1,000,000 points within 12 times its cost at
// 100,000 and a few seconds at most; the report page under 300 bytes a point.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "app/main_form.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "app/qmx_application.h"
#include "bench_program.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/measurement_file.h"
#include "core/recording_mode_dialogs.h"
#include "evaluation/positioning_run.h"
#include "exports/forms/compensation_form.h"
#include "gui_main.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "modes/pages/positioning/positioning_table_form.h"
#include "modes/run/positioning/positioning_files.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "positioning_file_read.h"
#include "reports/engine/preview/rp_standard_preview.h"
#include "reports/engine/rp_printer.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double LargeRunDeviation(int i, double phase) { return 0.002 * std::sin(i * 0.001 + phase) + 1e-5 * (i % 7); }

// Bytes the heap has handed out and not taken back (small blocks and
// mapped ones).
double HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks) + static_cast<double>(m.hblkhd);
}

// The resident memory after the freed memory went back to the system.
double ResidentBytes() {
    malloc_trim(0);
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long pages = 0, resident = 0;
    const int got = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return got == 2 ? static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) : 0;
}

struct TLargeRunProgram : bench::TBenchProgram {
    TRecordingModeDialogs machineData;
    std::map<int, std::string> files;

    TLargeRunProgram() : TBenchProgram("large_run", 1280, 1024) {
        app->InstallExportDialogs();
        app->InstallReportForms();
        TMainForm& f = Form();
        // Save as asks for the machine data first: answered by a stand-in.
        TModeDialogs d = f.ModeDialogs();
        d.MachineData = &machineData;
        f.ModeDialogs() = d;
        f.State().HeldRun().Header.TypMaszyny = "BENCH";
        fs::create_directories(root / "files");
        for (int n : {10, 100'000, 1'000'000}) {
            const std::string name = (root / "files" / ("run" + std::to_string(n) + ".dt2")).string();
            // The file carries its machine, as a run measured for one is saved:
            // an opened file without it asks for it before Save as and Print.
            TMainState state;
            state.HeldRun().Header.TypMaszyny = "BENCH";
            TPositioningRun run;
            TCyklItem& cycle = run.CurrentCycles.Add();
            cycle.Punkt.Reserve(n);
            for (int i = 0; i < n; ++i)
                cycle.Punkt.Add() = {0.5 * i, LargeRunDeviation(i, 0.0), LargeRunDeviation(i, 0.3)};
            TUnitSettings units;
            TScriptedDialogs writerDialogs;
            TPositioningFiles writer(TPositioningFileEnv{run, state.Modes, units, state.HeldRun().Header,
                                                         writerDialogs, app->Language()});
            if (writer.WritePositioningFile(name, false)) files[n] = name;
        }
    }
    // The file of the benchmark's point count (its argument); null, and the
    // benchmark skipped, when it could not be written.
    const std::string* FileOf(benchmark::State& st) const {
        const auto it = files.find(static_cast<int>(st.range(0)));
        if (it != files.end()) return &it->second;
        st.SkipWithError("the file could not be written");
        return nullptr;
    }
    // QMX_BENCH_KEEP_FILES set: the files are copied to the temporary
    // folder's qmx_large_run_files, for opening them in the program.
    ~TLargeRunProgram() {
        if (!std::getenv("QMX_BENCH_KEEP_FILES")) return;
        const fs::path kept = fs::temp_directory_path() / "qmx_large_run_files";
        std::error_code ec;
        fs::create_directories(kept, ec);
        for (const auto& [n, name] : files) fs::copy_file(name, kept / fs::path(name).filename(), fs::copy_options::overwrite_existing, ec);
        std::fprintf(stderr, "files kept in %s\n", kept.c_str());
    }

    // The positioning page on a run of ten points (read from a file, then
    // Back): the report page's series and copy and the live tables hold
    // next to nothing.
    void SmallRun() {
        TMainForm& f = Form();
        f.State().Modes.Run.Set(false);
        f.SetProgramMode(pgPositioning);
        f.PositioningRun().DataSaved = true;
        dialogs.AnswerOpen(files.at(10));
        f.OtworzMenuItemClick(nullptr);
        Report().BrowseBackButton->Click();
        app->App().ProcessMessages();
    }

    TMenuItem& Item(const char* name) { return *Form().MenuItem(name); }
    TPositioningReportForm& Report() { return *Form().PositioningReportWindow(); }
};

TLargeRunProgram& Program() { return bench::Kept<TLargeRunProgram>(); }

// The processor time of the process in milliseconds (on a loaded machine
// the wall time counts the other programs' turns too).
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The processor milliseconds of each action, added up by its name.
std::map<std::string, double>& CpuOf() {
    static std::map<std::string, double> cpu;
    return cpu;
}

// The page faults of the process so far (a page of fresh memory touched).
double PageFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_minflt + u.ru_majflt);
}

// The page faults of each action, added up by its name.
std::map<std::string, double>& FaultsOf() {
    static std::map<std::string, double> faults;
    return faults;
}

// The wall milliseconds one action takes (its processor time noted too).
double Timed(const std::string& name, const std::function<void()>& action) {
    const double cpu = CpuMs();
    const double faults = PageFaults();
    const auto start = Clock::now();
    action();
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    CpuOf()[name] += CpuMs() - cpu;
    FaultsOf()[name] += PageFaults() - faults;
    return wall;
}

// The preview opened by open() (which returns once it is closed): the time
// until its pages are made, the window closed as soon as they are.
double TimedPreview(TApplication& app, const std::function<void()>& open) {
    std::atomic<bool> stop{false};
    std::atomic<bool> met{false};
    Clock::time_point ready{};
    std::thread closer([&] {
        while (!stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            app.Dispatcher().Post([&] {
                if (met.load()) return;
                for (int i = 0; i < app.Screen().FormCount(); ++i) {
                    auto* w = dynamic_cast<TRpStandardPreview*>(app.Screen().Forms(i));
                    if (!w || !w->GetVisible()) continue;
                    TRpPrinter* p = w->RpPrinter();
                    if (!p || p->Status() != TRpPrinterStatus::Ready || !p->Prepared) return;
                    ready = Clock::now();
                    met.store(true);
                    w->Close();
                    return;
                }
            });
        }
    });
    const auto start = Clock::now();
    open();
    stop.store(true);
    closer.join();
    app.ProcessMessages();
    if (!met.load()) return -1;
    return std::chrono::duration<double, std::milli>(ready - start).count();
}

void BM_LargeRunActions(benchmark::State& st) {
    TLargeRunProgram& p = Program();
    const int n = static_cast<int>(st.range(0));
    const std::string* written = p.FileOf(st);
    if (!written) return;
    const std::string& file = *written;
    TMainForm& f = p.Form();
    TApplication& app = p.app->App();
    const TModeGlobals& modes = f.State().Modes;
    std::map<std::string, double> ms;
    double heapPerPoint = 0, residentPerPoint = 0;
    bool wrong = false;
    const auto expect = [&](int page, const char* what) {
        if (modes.ProgramMode != page && !wrong) {
            wrong = true;
            st.SkipWithError((std::string("not on the expected page after ") + what).c_str());
        }
    };
    for (auto _ : st) {
        p.SmallRun();
        expect(pgPositioning, "the small run");
        const double heap0 = HeapInUse();
        const double resident0 = ResidentBytes();

        p.dialogs.AnswerOpen(file);
        ms["open"] += Timed("open", [&] { f.OtworzMenuItemClick(nullptr); });
        expect(pgPositioningReport, "open");

        // One cycle: too few for the standards, evaluated all the same.
        p.dialogs.AnswerMessage(mrOk);
        ms["report"] += Timed("report", [&] { p.Report().BrowseButtons[static_cast<int>(TReportBrowseButton::Report)]->Click(); });
        heapPerPoint = (HeapInUse() - heap0) / n;
        {
            // The part of it the report charts' series hold (their X and Y
            // values), and how many series hold points.
            double bytes = 0;
            int filled = 0, active = 0;
            for (TChart* chart : p.Report().ChartsOf)
                for (TChartSeries* s : chart->SeriesList()) {
                    if (s->PointCount() == 0) continue;
                    ++filled;
                    active += s->GetActive() ? 1 : 0;
                    bytes += 16.0 * s->PointCount();
                }
            st.counters["series_bytes_per_point"] = bytes / n;
            st.counters["series_with_points"] = filled;
            st.counters["series_shown"] = active;
        }
        residentPerPoint = (ResidentBytes() - resident0) / n;

        ms["browse"] += Timed("browse", [&] { p.Report().ReportBackButton->Click(); });
        ms["table"] += Timed("table", [&] { p.Item("TabelaPomiarowMenuItem").Click(); });
        expect(pgPositioningTable, "table");
        ms["table_back"] += Timed("table_back", [&] { f.PositioningTableWindow()->BackButton->Click(); });
        expect(pgPositioningReport, "table back");

        p.dialogs.AnswerMessage(mrOk);
        p.Report().BrowseButtons[static_cast<int>(TReportBrowseButton::Report)]->Click();
        const std::string saved = (p.root / "files" / "saved.dt2").string();
        p.dialogs.AnswerSave(saved);
        ms["save_as"] += Timed("save_as", [&] { p.Item("ZapiszJakoMenuItem").Click(); });
        if (!fs::exists(saved) && !wrong) {
            wrong = true;
            st.SkipWithError("Save as wrote no file");
        }
        ms["back"] += Timed("back", [&] { p.Report().BrowseBackButton->Click(); });
        expect(pgPositioning, "back");

        // The compensation table, closed as soon as it is shown.
        app.Dispatcher().Post([&app] {
            for (int i = 0; i < app.Screen().FormCount(); ++i)
                if (auto* d = dynamic_cast<TTabelaKompensacjiForm*>(app.Screen().Forms(i)); d && d->Modal())
                    d->ZamknijButton->UserClick();
        });
        ms["compensation_table"] += Timed("compensation_table", [&] { p.Item("TabelaKompensacjiMenuItem").Click(); });

        const std::string exported = (p.root / "files" / "export.txt").string();
        p.dialogs.AnswerSave(exported);
        ms["export"] += Timed("export", [&] { p.Item("EksportMenuItem").Click(); });
        if (!fs::exists(exported) && !wrong) {
            wrong = true;
            st.SkipWithError("Export wrote no file");
        }

        p.dialogs.AnswerMessage(mrOk);
        p.Report().BrowseButtons[static_cast<int>(TReportBrowseButton::Report)]->Click();
        p.dialogs.AnswerMessage(mrNo);  // no table of measured points
        const double previewCpu = CpuMs();
        const double previewFaults = PageFaults();
        const double preview = TimedPreview(app, [&] { p.Item("PodgladWydrukuMenuItem").Click(); });
        CpuOf()["print_preview"] += CpuMs() - previewCpu;
        FaultsOf()["print_preview"] += PageFaults() - previewFaults;
        if (preview < 0 && !wrong) {
            wrong = true;
            st.SkipWithError("no preview was shown");
        }
        ms["print_preview"] += preview;
        fs::remove(saved);
        fs::remove(exported);
    }
    for (const auto& [name, total] : ms) st.counters[name + "_ms"] = total / static_cast<double>(st.iterations());
    for (const auto& [name, total] : CpuOf()) st.counters[name + "_cpu_ms"] = total / static_cast<double>(st.iterations());
    for (const auto& [name, total] : FaultsOf())
        st.counters[name + "_page_faults"] = total / static_cast<double>(st.iterations());
    CpuOf().clear();
    FaultsOf().clear();
    st.counters["report_bytes_per_point"] = heapPerPoint;
    st.counters["report_resident_bytes_per_point"] = residentPerPoint;
    st.counters["points"] = n;
    p.SmallRun();
}
BENCHMARK(BM_LargeRunActions)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The anchor: the same file read alone into a run's cycles.
void BM_LargeRunFileReadAlone(benchmark::State& st) {
    TLargeRunProgram& p = Program();
    const int n = static_cast<int>(st.range(0));
    const std::string* written = p.FileOf(st);
    if (!written) return;
    const std::string& file = *written;
    const double heap0 = HeapInUse();
    TPositioningRun run;
    for (auto _ : st) {
        TCykl read;
        if (!bench::ReadPositioningCycles(file, read)) {
            st.SkipWithError("the file could not be read");
            return;
        }
        run.CurrentCycles = std::move(read);
        benchmark::DoNotOptimize(run.CurrentCycles.Count());
    }
    st.counters["run_bytes_per_point"] = (HeapInUse() - heap0) / n;
    st.counters["points"] = n;
}
BENCHMARK(BM_LargeRunFileReadAlone)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmx
