// The editor's series page as the operator uses it: choosing another series
// in its series box among 20 series of 20 types (each choice rebuilds the
// page and embeds the type's own editor), and choosing "Manual" on the
// "Data Source" tab of a series of 10^5 points (its points bound to the
// grid). The anchor in the same run: one full repaint of the chart the
// page edits, at the size it has on screen.
#include <benchmark/benchmark.h>

#include "bench_editor_chart.h"

#include <chrono>
#include <memory>
#include <string>

#include "charts/editor/chart_editor.h"
#include "charts/editor/plot3d_page.h"
#include "charts/editor/series_gallery.h"
#include "charts/editor/series_page_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "charts/series/further_series.h"
#include "platform/controls/test_input.h"

namespace qmx {
namespace {

// One series of each type, in the order the page box lists them.
constexpr const char* kSeriesTypes[] = {
    "TLineSeries",    "TBarSeries",      "TPieSeries",      "TAreaSeries",   "TPointSeries",
    "TFastLineSeries", "THorizBarSeries", "TBubbleSeries",  "THorizLineSeries", "TArrowSeries",
    "TGanttSeries",   "THorizAreaSeries", "TPoint3DSeries", "TBubble3DSeries", "TPolarSeries",
    "TRadarSeries",   "TPolarBarSeries", "TSurfaceSeries",  "TContourSeries", "TTowerSeries",
};
constexpr int kPointsEach = 100;
constexpr int kManualPoints = 100'000;

// The chart of the 20 types with the editor dialog shown on its series page.
struct TSeriesPageRig : bench::TEditorBenchRig {
    TSeriesPageRig() {
        RegisterChartTypes(engine);
        RegisterEditorPages(registry);
        InstallGalleryHooks(context);
        form = new TForm(&app);
        form->SetBounds(0, 0, bench::kEditorChartWidth, bench::kEditorChartHeight);
        chart = new TChart(form);
        chart->SetName("Chart1");
        chart->SetParent(form);
        chart->SetAlign(alClient);
        chart->SetEngineContext(&engine);
        TChartRandom random(7);
        int k = 0;
        for (const char* type : kSeriesTypes) {
            const TClassInfo* cls = registry.GetClass(type);
            auto* s = cls ? dynamic_cast<TChartSeries*>(cls->CreateInstance(form)) : nullptr;
            if (!s) continue;
            s->SetName("Series" + std::to_string(++k));
            chart->AttachSeries(*s);
            s->FillSampleValues(random, kPointsEach);
        }
        form->Show();
        test_input::ProcessEvents();

        dialog = std::make_unique<TChartEditForm>(nullptr, &context);
        dialog->SetChart(chart);
        dialog->Show();
        dialog->MainPage->SetActivePage(dialog->TabSeries);
        dialog->OpenSeriesPage();
        page = dynamic_cast<TFormPlotSeries*>(dialog->PageOf(dialog->TabSeries));
        test_input::ProcessEvents();
    }
    ~TSeriesPageRig() { UnregisterFurtherSeriesTypes(engine); }
    std::unique_ptr<TChartEditForm> dialog;
    TFormPlotSeries* page = nullptr;
};

TSeriesPageRig& Rig() {
    static TSeriesPageRig* rig = new TSeriesPageRig;
    return *rig;
}

void BM_SeriesChartRepaintAnchor(benchmark::State& state) {
    TSeriesPageRig& rig = Rig();
    for (auto _ : state) {
        bench::RepaintChartFully(*rig.chart);
    }
    state.counters["series"] = rig.chart->NumberOfSeries();
    state.counters["width"] = rig.chart->GetWidth();
}
BENCHMARK(BM_SeriesChartRepaintAnchor)->Unit(benchmark::kMillisecond);

// One choice in the series box: the next series, of another type, on the
// tab last shown ("Format").
void BM_SeriesPageSwitch(benchmark::State& state) {
    TSeriesPageRig& rig = Rig();
    if (!rig.page) {
        state.SkipWithError("no series page");
        return;
    }
    rig.page->PageSeries->SetActivePage(rig.page->TheTabSheet);
    const int count = rig.page->CBSeries->Items().Count();
    int next = 0;
    for (auto _ : state) {
        next = (next + 1) % count;
        rig.page->CBSeries->UserSelect(next);
    }
    state.counters["types"] = count;
    if (rig.page->CurrentSeries != rig.chart->SeriesAt(next)) state.SkipWithError("the choice did not reach the page");
}
BENCHMARK(BM_SeriesPageSwitch)->Unit(benchmark::kMillisecond);

// "Manual" chosen on the "Data Source" tab of a series of 10^5 points; the
// way back to "Random" between the choices is left out of the time.
void BM_DataSourceManual100k(benchmark::State& state) {
    TSeriesPageRig& rig = Rig();
    if (!rig.page) {
        state.SkipWithError("no series page");
        return;
    }
    static TLineSeries* big = [&] {
        auto* s = new TLineSeries(rig.form);
        s->SetName("Big");
        rig.chart->AttachSeries(*s);
        s->BeginPointUpdate();
        for (int i = 0; i < kManualPoints; ++i) s->AddPointXY(i, (i * 7919 % 1000) * 0.01);
        s->EndPointUpdate();
        return s;
    }();
    rig.page->FillSeriesChoices();
    rig.page->CBSeries->UserSelect(rig.page->CBSeries->Items().IndexOfObject(big));
    rig.page->PageSeries->SelectTabByUser(rig.page->TabDataSource->TabIndex());
    TComboFlat& styles = *rig.page->CBDataSourcestyle;
    for (auto _ : state) {
        styles.UserSelect(1);  // "Random": the grid let go
        const auto start = std::chrono::steady_clock::now();
        styles.UserSelect(0);  // "Manual"
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["points"] = big->PointCount();
}
BENCHMARK(BM_DataSourceManual100k)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmx
