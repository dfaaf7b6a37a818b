// The chart editor's pages and property dialogs as the operator first opens
// them, on a chart of 20 line series and 4 custom axes: each page from the
// click on its tab until it is created, loaded and painted; each dialog
// from its creation until it is shown and painted. The anchor in the same
// run: one full repaint of that chart at the size it has on screen.
#include <benchmark/benchmark.h>

#include "bench_editor_chart.h"

#include <chrono>
#include <memory>
#include <string>

#include "charts/editor/axis_page_p.h"
#include "charts/editor/brush_dialog_p.h"
#include "charts/editor/chart_editor.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/font_shape_editors_p.h"
#include "charts/editor/gradient_editor_p.h"
#include "charts/editor/plot3d_page.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "platform/controls/forms.h"
#include "platform/controls/gui_session.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"

namespace qmx {
namespace {

using TClock = std::chrono::steady_clock;

struct TPagesRig : bench::TEditorBenchRig {
    TPagesRig() {
        RegisterEditorPages(registry);
        form = new TForm(&app);
        chart = bench::MakeEditorBenchChart(*form, engine);
        form->Show();
        test_input::ProcessEvents();
    }
};

TPagesRig& Rig() {
    static TPagesRig* rig = new TPagesRig;
    return *rig;
}

void BM_ChartRepaintAnchor(benchmark::State& state) {
    TPagesRig& rig = Rig();
    for (auto _ : state) {
        bench::RepaintChartFully(*rig.chart);
    }
    state.counters["series"] = rig.chart->NumberOfSeries();
    state.counters["axes"] = rig.chart->AxesList().Count();
}
BENCHMARK(BM_ChartRepaintAnchor)->Unit(benchmark::kMillisecond);

// A shown editor dialog on the rig's chart, its Chart tab on "Series"; the
// time from the click on a sub-tab until that tab's page is made, loaded
// and painted. Another page's benchmark passes its own tab.
void FirstShowOfChartTab(benchmark::State& state, TChartEditorTab tab) {
    TPagesRig& rig = Rig();
    for (auto _ : state) {
        auto dialog = std::make_unique<TChartEditForm>(rig.form, &rig.context);
        dialog->SetChart(rig.chart);
        dialog->Show();
        test_input::ProcessEvents();
        TTabSheet* sheet = dialog->SubTabs[tab];
        const TClock::time_point start = TClock::now();
        dialog->SubPage->SelectTabByUser(sheet->TabIndex());
        test_input::ProcessEvents();
        const TClock::time_point shown = TClock::now();
        if (!dialog->PageOf(sheet)) state.SkipWithError("the page was not made");
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
}

void BM_AxisPageFirstShow(benchmark::State& state) { FirstShowOfChartTab(state, cetAxis); }
BENCHMARK(BM_AxisPageFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- further pages and dialogs ------------------------------------------------------------

// ---- titles, legend and font dialog ----
void BM_TitlesPageFirstShow(benchmark::State& state) { FirstShowOfChartTab(state, cetTitles); }
BENCHMARK(BM_TitlesPageFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LegendPageFirstShow(benchmark::State& state) { FirstShowOfChartTab(state, cetLegend); }
BENCHMARK(BM_LegendPageFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond);

// The font editor as a dialog (OK/Cancel shown) on the title's font: from
// its creation until it is shown and painted.
void BM_FontDialogFirstShow(benchmark::State& state) {
    TPagesRig& rig = Rig();
    for (auto _ : state) {
        const TClock::time_point start = TClock::now();
        auto editor = std::make_unique<TPlotFontEditor>(rig.form, &rig.context);
        editor->ShowButtons();
        editor->SetFont(&rig.chart->Title().Font());
        editor->Show();
        test_input::ProcessEvents();
        const TClock::time_point shown = TClock::now();
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
}
BENCHMARK(BM_FontDialogFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond);
// ---- end of titles, legend and font dialog ----

}  // namespace
// ---- panel, walls, gradient and brush dialogs ----
void BM_PanelPageFirstShow(benchmark::State& state) { FirstShowOfChartTab(state, cetPanel); }
BENCHMARK(BM_PanelPageFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WallsPageFirstShow(benchmark::State& state) { FirstShowOfChartTab(state, cetWalls); }
BENCHMARK(BM_WallsPageFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond);

// The gradient editor as the panel's "Gradient..." opens it, on the panel's
// gradient: from its creation until it is shown and painted.
void BM_GradientDialogFirstShow(benchmark::State& state) {
    TPagesRig& rig = Rig();
    for (auto _ : state) {
        const TClock::time_point start = TClock::now();
        auto editor = CreateGradientEditor(rig.form, rig.chart->GetGradient(), false, false, &rig.dialogs);
        editor->Show();
        test_input::ProcessEvents();
        const TClock::time_point shown = TClock::now();
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
}
BENCHMARK(BM_GradientDialogFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond);

// The brush dialog on the back wall's brush, as "Pattern..." opens it.
void BM_BrushDialogFirstShow(benchmark::State& state) {
    TPagesRig& rig = Rig();
    for (auto _ : state) {
        const TClock::time_point start = TClock::now();
        auto d = CreateEditorDialog<TBrushDialog>(rig.form);
        d->TheBrush = &rig.chart->BackWall().Brush();
        d->Dialogs = &rig.dialogs;
        d->Show();
        test_input::ProcessEvents();
        const TClock::time_point shown = TClock::now();
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
}
BENCHMARK(BM_BrushDialogFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond);
// ---- end of panel, walls, gradient and brush dialogs ----

}  // namespace qmx
