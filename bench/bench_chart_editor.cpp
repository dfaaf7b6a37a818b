// The chart editor as the operator meets it: opening the editor dialog
// (Execute until its modal loop runs) on a chart of three line series of
// 10^4 points each, and filling the gallery's "Standard" page (its
// miniature charts made and painted, smooth drawing off and on). The
// anchor in the same run: one full repaint of that chart at the size it
// has on screen, painted by its window.
#include <benchmark/benchmark.h>

#include "bench_editor_chart.h"

#include <chrono>
#include <memory>
#include <string>

#include "charts/editor/chart_editor.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/plot3d_page.h"
#include "charts/editor/series_gallery.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "charts/series/further_series.h"
#include "platform/controls/forms.h"
#include "platform/controls/gui_session.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"

namespace qmx {
namespace {

constexpr int kSeries = 3;
constexpr int kPoints = 10'000;
constexpr int kChartWidth = 800;
constexpr int kChartHeight = 500;

// The program's chart contexts and a shown window with the measured chart.
struct TEditorRig : bench::TEditorBenchRig {
    TEditorRig() {
        RegisterChartTypes(engine);
        RegisterEditorPages(registry);
        InstallGalleryHooks(context);
        form = new TForm(&app);
        form->SetBounds(0, 0, kChartWidth, kChartHeight);
        chart = new TChart(form);
        chart->SetName("Chart1");
        chart->SetParent(form);
        chart->SetAlign(alClient);
        chart->SetEngineContext(&engine);
        chart->SetView3D(false);
        for (int k = 0; k < kSeries; ++k) {
            auto* s = new TLineSeries(form);
            s->SetName("Series" + std::to_string(k + 1));
            chart->AttachSeries(*s);
            s->BeginPointUpdate();
            for (int i = 0; i < kPoints; ++i) s->AddPointXY(i, ((i * 7919 + k * 131) % 1000) * 0.001 + k);
            s->EndPointUpdate();
        }
        form->Show();
        test_input::ProcessEvents();
    }
    ~TEditorRig() { UnregisterFurtherSeriesTypes(engine); }
};

TEditorRig& Rig() {
    static TEditorRig* rig = new TEditorRig;
    return *rig;
}

void BM_ChartRepaintAnchor(benchmark::State& state) {
    TEditorRig& rig = Rig();
    for (auto _ : state) {
        bench::RepaintChartFully(*rig.chart);
    }
    state.counters["paints"] = rig.chart->PeerPaintCount();
    state.counters["width"] = rig.chart->GetWidth();
    state.counters["height"] = rig.chart->GetHeight();
}
BENCHMARK(BM_ChartRepaintAnchor)->Unit(benchmark::kMillisecond);

// From Execute until the shown dialog's modal loop runs its first posted
// task; closing and freeing the dialog are left out of the time.
void BM_EditorExecuteToShown(benchmark::State& state) {
    TEditorRig& rig = Rig();
    TChartEditor editor(rig.form);
    editor.SetContext(&rig.context);
    ConfigureProgramChartEditor(editor);
    editor.SetChart(rig.chart);
    std::chrono::steady_clock::time_point start, shown;
    editor.OnShow = [&](TObject&) {
        rig.app.Dispatcher().Post([&] {
            shown = std::chrono::steady_clock::now();
            editor.Dialog()->SetModalResult(mrCancel);
        });
    };
    for (auto _ : state) {
        start = std::chrono::steady_clock::now();
        editor.Execute();
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
}
BENCHMARK(BM_EditorExecuteToShown)->UseManualTime()->Unit(benchmark::kMillisecond);

// The "Standard" page made and every miniature chart painted; argument:
// smooth drawing.
void BM_GalleryStandardPage(benchmark::State& state) {
    TEditorRig& rig = Rig();
    auto* form = new TForm(&rig.app);
    form->SetBounds(0, 0, 470, 360);  // the gallery dialog's panel
    auto* panel = new TChartGalleryPanel(form, &rig.context);
    panel->SetParent(form);
    panel->SetAlign(alClient);
    panel->SetSmooth(state.range(0) != 0);
    form->Show();
    test_input::ProcessEvents();
    int charts = 0;
    for (auto _ : state) {
        panel->CreateGalleryPage("Standard");
        for (TGalleryChart* c : panel->Charts()) c->Repaint();
        charts = static_cast<int>(panel->Charts().size());
    }
    state.counters["charts"] = charts;
    delete form;
}
BENCHMARK(BM_GalleryStandardPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmx
