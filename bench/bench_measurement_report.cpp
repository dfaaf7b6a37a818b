// The measurement report of a three-axis positioning run without the table,
// from the drivers' call to the joined page file (title, three protocols,
// three chart pages turned into pictures, the join; the print dialog then
// cancelled), against its anchor in the same run: the same seven pieces
// prepared and saved, without turning and joining. Goal: within 2×.
// And RotateBitmap of a 1123 × 794 page against a plain transposing loop
// over the same pixels: goal within 3×.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "core/mode_reports.h"
#include "core/startup_sequence.h"
#include "platform/controls/forms.h"
#include "platform/controls/gui_session.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/files.h"
#include "platform/rtl/typinfo.h"
#include "reports/engine/rp_engine.h"
#include "reports/engine/rp_printer.h"
#include "reports/forms/chart_page.h"
#include "reports/forms/protocol_form.h"
#include "reports/forms/report_bitmaps.h"
#include "reports/forms/report_context.h"
#include "reports/forms/report_drivers.h"
#include "reports/forms/title_form.h"

namespace {

using namespace qmx;

TTempFolder& BenchFolder() {
    static TTempFolder folder;
    return folder;
}

struct TBenchWorld {
    TBenchWorld() : session(true), printers(std::vector<TPrinterEntry>{}) {
        TRpEngineServices services{
            .Printers = printers, .Dialogs = dialogs, .Dispatcher = dispatcher, .TempFolder = temp};
        engine = std::make_unique<TRpEngine>(registry, std::move(services));
        files = std::make_unique<TReportPageFiles>(temp);
        charts = std::make_unique<TChartEngineContext>(registry);
        owner = std::make_unique<TForm>(nullptr);
        // Three charts of a run of 11 targets and 3 cycles each way.
        for (int a = 0; a < 3; ++a) {
            auto* chart = new TChart(owner.get());
            chart->SetBounds(0, 0, 700, 420);
            for (int s = 0; s < 6; ++s) {
                auto* line = new TLineSeries(owner.get());
                line->SetParentChart(chart);
                for (int j = 0; j <= 10; ++j) line->AddPointXY(50.0 * j, 0.001 * std::sin(0.4 * j + s + a));
            }
            chartList.push_back(chart);
        }
        TReportServices s;
        s.Engine = engine.get();
        s.PageFiles = files.get();
        s.ProgramMode = [] { return 4; };
        s.Positioning3D = [] { return true; };
        s.Header = [] {
            TReportHeader h{"Frezarka FX-7", "SN 4711", "X", "2026-12-13"};
            h.Firm = "Fabryka Obrabiarek";
            h.Operator = "J. Nowak";
            return h;
        };
        s.ProtocolData = [](int axis) {
            TProtocolPageData d;
            d.Standard = "ISO 230-2";
            d.ResultsLines = {"ISO 230-2", "Forward:|[\u00b5m]|", "Repeatability R|3.2|", "Systematic error E|5.1|"};
            return d;
        };
        context = std::make_unique<TReportContext>(std::move(s));
        drivers = std::make_unique<TReportDrivers>(*context);
    }
    TGuiSession session;
    TClassRegistry registry;
    TScriptedDialogs dialogs;
    TTestDispatcher dispatcher;
    // Not part of the world, which is never freed: removed at exit.
    TTempFolder& temp = BenchFolder();
    TPrinters printers;
    std::unique_ptr<TRpEngine> engine;
    std::unique_ptr<TReportPageFiles> files;
    std::unique_ptr<TChartEngineContext> charts;
    std::unique_ptr<TForm> owner;
    std::vector<TCustomChart*> chartList;
    std::unique_ptr<TReportContext> context;
    std::unique_ptr<TReportDrivers> drivers;
};

TBenchWorld& World() {
    static TBenchWorld* w = new TBenchWorld;
    return *w;
}

// Page files stay until the program ends; a run of hundreds of reports
// would otherwise leave gigabytes behind and time a filling disk.
void DropPageFiles(benchmark::State& state, TBenchWorld& w) {
    state.PauseTiming();
    w.files->DeleteOwn();
    state.ResumeTiming();
}

void BM_ThreeAxisReportToJoinedFile(benchmark::State& state) {
    TBenchWorld& w = World();
    const std::vector<std::string> titles{"Positioning", "Positioning - Y", "Positioning - Z"};
    const std::vector<std::string> descriptions(3);
    for (auto _ : state) {
        w.dialogs.AnswerMessage(mrNo);  // no table
        w.dialogs.AnswerPrint(std::nullopt);  // the joined file made, nothing printed
        if (!w.drivers->PrintMeasurementReportCharts(TReportOutput::Print, w.chartList, titles, descriptions))
            state.SkipWithError("the report failed");
        DropPageFiles(state, w);
    }
    state.counters["pages/s"] = benchmark::Counter(7, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ThreeAxisReportToJoinedFile)->Unit(benchmark::kMillisecond);

// Anchor: the seven pieces prepared and saved as they are.
void BM_SevenPiecesPreparedAndSaved(benchmark::State& state) {
    TBenchWorld& w = World();
    TReportContext& c = *w.context;
    for (auto _ : state) {
        RenderTitleReport(c);
        for (int axis = 1; axis <= 3; ++axis) RenderProtocolReport(c, axis);
        TRaportDrukowanieWykresForm form(c);
        for (int i = 0; i < 3; ++i) {
            form.SetChart(w.chartList[static_cast<size_t>(i)], "Positioning", "");
            form.RaportBandRep->Prepare();
            SavePageFile(*form.RaportBandRep->RpPrinter(), c.NewPageFile());
        }
        DropPageFiles(state, w);
    }
    state.counters["pages/s"] = benchmark::Counter(7, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SevenPiecesPreparedAndSaved)->Unit(benchmark::kMillisecond);

TBitmap& Page() {
    static TBitmap* b = [] {
        auto* p = new TBitmap;
        p->SetPixelFormat(pf24bit);
        p->SetSize(1123, 794);
        for (int y = 0; y < 794; ++y) {
            uint8_t* row = p->ScanLine(y);
            for (int x = 0; x < 3 * 1123; ++x) row[x] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
        }
        return p;
    }();
    return *b;
}

void BM_RotateBitmap(benchmark::State& state) {
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(794, 1123);
    for (auto _ : state) {
        RotateBitmap(Page(), target, 90);
        benchmark::DoNotOptimize(target.ScanLine(0));
    }
}
BENCHMARK(BM_RotateBitmap)->Unit(benchmark::kMillisecond);

// Anchor: the same pixels transposed by a plain loop over scan lines.
void BM_TransposeLoop(benchmark::State& state) {
    TBitmap& source = Page();
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(794, 1123);
    std::vector<const uint8_t*> rows(794);
    std::vector<uint8_t*> out(1123);
    for (auto _ : state) {
        for (int y = 0; y < 794; ++y) rows[static_cast<size_t>(y)] = source.ScanLine(y);
        for (int y = 0; y < 1123; ++y) out[static_cast<size_t>(y)] = target.ScanLine(y);
        for (int x = 0; x < 1123; ++x)
            for (int y = 0; y < 794; ++y) {
                const uint8_t* s = rows[static_cast<size_t>(y)] + 3 * x;
                uint8_t* t = out[static_cast<size_t>(1122 - x)] + 3 * y;
                t[0] = s[0];
                t[1] = s[1];
                t[2] = s[2];
            }
        benchmark::DoNotOptimize(target.ScanLine(0));
    }
}
BENCHMARK(BM_TransposeLoop)->Unit(benchmark::kMillisecond);

}  // namespace
