// The point table of a three-axis run of 10 cycles × 200 points as the
// composite report renders it: the counting pass and the rendering pass
// over the three axes (each table prepared twice), three page files and
// their join, against its anchor in the same run: one Prepare and Save of
// the same 6000 rows as a single report. Goal: within 2.5×.
// And JoinReportPages of those three files against copying their bytes
// into one file: goal within 3×. Pages per second are in the counters.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/collections.h"
#include "core/startup_sequence.h"
#include "platform/controls/gui_session.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/files.h"
#include "platform/rtl/typinfo.h"
#include "reports/engine/rp_engine.h"
#include "reports/engine/rp_printer.h"
#include "reports/forms/report_context.h"
#include "reports/forms/report_forms.h"
#include "reports/forms/report_pages.h"

namespace {

using namespace qmx;

constexpr int kCycles = 10;
constexpr int kPoints = 200;

struct TBenchWorld {
    TBenchWorld() : session(true), printers(std::vector<TPrinterEntry>{}) {
        TRpEngineServices services{
            .Printers = printers, .Dialogs = dialogs, .Dispatcher = dispatcher, .TempFolder = temp};
        engine = std::make_unique<TRpEngine>(registry, std::move(services));
        files = std::make_unique<TReportPageFiles>(temp);
        for (int c = 0; c < kCycles; ++c) {
            TCyklItem& item = run.Add();
            for (int j = 0; j < kPoints; ++j)
                for (TPunkt* list : {&item.Punkt, &item.Punkt_X, &item.Punkt_Y}) {
                    TPunktItem& p = list->Add();
                    p.Dystans = 5.0 * j;
                    p.Xa = 0.0001 * (j % 17);
                    p.Xr = -0.0001 * (j % 13);
                }
        }
        // The same rows as one single table: the three axes' cycles one
        // after the other.
        for (int axis = 0; axis < 3; ++axis)
            for (int c = 0; c < kCycles; ++c) {
                const TCyklItem& from = run[c];
                single.Add().Punkt = axis == 0 ? from.Punkt : axis == 1 ? from.Punkt_X : from.Punkt_Y;
            }
        units.ProgramMode = 3;
    }
    TReportServices Services(const TCykl* cycles) {
        TReportServices s;
        s.Engine = engine.get();
        s.PageFiles = files.get();
        s.Units = [this] { return units; };
        s.ProgramMode = [] { return 3; };
        s.Positioning3D = [] { return true; };
        s.CurrentCycles = [cycles] { return cycles; };
        s.ReportCycles = [cycles] { return cycles; };
        return s;
    }
    TGuiSession session;
    TClassRegistry registry;
    TScriptedDialogs dialogs;
    TTestDispatcher dispatcher;
    TTempFolder temp;
    TPrinters printers;
    std::unique_ptr<TRpEngine> engine;
    std::unique_ptr<TReportPageFiles> files;
    TUnitSettings units;
    TCykl run, single;
};

TBenchWorld& World() {
    static TBenchWorld* w = new TBenchWorld;
    return *w;
}

void BM_CompositeThreeAxisTable(benchmark::State& state) {
    TBenchWorld& w = World();
    TReportContext context(w.Services(&w.run));
    int pages = 0;
    for (auto _ : state) {
        context.Numbering = {};
        context.Numbering.CompositeReportActive = true;
        context.Numbering.ReportPageNumber = 4;
        context.Numbering.ReportPageCount = 4;
        TRaportTabelaPomiarowPozycjonowanieForm form(context);
        form.UsePageLabel(true);
        auto files = RenderAxisTables(context.Numbering, form, [&] { return context.NewPageFile(); });
        const std::string joined = context.NewPageFile();
        if (JoinReportPages(joined, &files, w.temp) != 0) state.SkipWithError("join failed");
        pages = context.Numbering.ReportPageCount - 3;
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompositeThreeAxisTable)->Unit(benchmark::kMillisecond);

// Anchor: the same rows as one single report, prepared once and saved.
void BM_SingleTablePrepareSave(benchmark::State& state) {
    TBenchWorld& w = World();
    TReportContext context(w.Services(&w.single));
    int pages = 0;
    for (auto _ : state) {
        TRaportTabelaPomiarowPozycjonowanieForm form(context);
        pages = form.Prepare();
        form.Save(context.NewPageFile());
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SingleTablePrepareSave)->Unit(benchmark::kMillisecond);

// The three tables' page files, made once.
const std::vector<std::string>& AxisFiles() {
    static std::vector<std::string> files = [] {
        TBenchWorld& w = World();
        TReportContext context(w.Services(&w.run));
        context.Numbering.CompositeReportActive = true;
        TRaportTabelaPomiarowPozycjonowanieForm form(context);
        form.UsePageLabel(true);
        return RenderAxisTables(context.Numbering, form, [&] { return context.NewPageFile(); });
    }();
    return files;
}

void BM_JoinReportPages(benchmark::State& state) {
    const auto& files = AxisFiles();
    const std::string out = World().files->NewPageFile();
    for (auto _ : state)
        if (JoinReportPages(out, &files, World().temp) != 0) state.SkipWithError("join failed");
    TRpPrinter check(*World().engine);
    check.Load(out);
    state.counters["pages/s"] = benchmark::Counter(check.PageCount(), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_JoinReportPages)->Unit(benchmark::kMillisecond);

// Anchor: the files' bytes copied into one file.
void BM_CopyPageFileBytes(benchmark::State& state) {
    const auto& files = AxisFiles();
    const std::string out = World().files->NewPageFile();
    for (auto _ : state) {
        std::ofstream o(out, std::ios::binary | std::ios::trunc);
        for (const std::string& f : files) {
            std::ifstream in(f, std::ios::binary);
            o << in.rdbuf();
        }
    }
}
BENCHMARK(BM_CopyPageFileBytes)->Unit(benchmark::kMillisecond);

}  // namespace
