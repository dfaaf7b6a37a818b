// The series data grid painting one screenful (800 x 400 pixels) for a chart
// of three line series of N points each, at the top and scrolled to the end.
// The grid computes the texts of the cells in view when it paints them; the
// anchor in the same run is a plain TDrawGrid of the same size, columns and
// rows painting the same visible cells with texts it already holds. The
// grid lets its chart draw itself before it paints: that pass is measured
// on its own, and the grid is measured with the chart on screen (its pass
// included) and with the chart not shown (the cells alone).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "charts/editor/chart_grid_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "platform/controls/forms.h"
#include "platform/controls/gui_session.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/dialogs.h"

namespace qmx {
namespace {

constexpr int kGridWidth = 800;
constexpr int kGridHeight = 400;

struct TGridRig {
    explicit TGridRig(int points) {
        form = new TForm(&app);
        form->SetBounds(0, 0, 1200, 900);
        chart = new TChart(form);
        chart->SetParent(form);
        chart->SetBounds(0, 0, 600, 400);
        for (int k = 0; k < 3; ++k) {
            auto* s = new TLineSeries(form);
            s->SetName("Series" + std::to_string(k + 1));
            chart->AttachSeries(*s);
            s->BeginPointUpdate();
            // Own X values (not 0..N-1), so each series shows its X column.
            for (int i = 0; i < points; ++i) s->AddPointXY(0.5 * i, 1000.0 + k * 10 + (i % 97) * 0.125);
            s->EndPointUpdate();
        }
        grid = new TChartGrid(form);
        grid->SetParent(form);
        grid->SetBounds(0, 400, kGridWidth, kGridHeight);
        grid->SetEditorMode(true);
        grid->SetChart(chart);

        anchor = new TDrawGrid(form);
        anchor->SetParent(form);
        anchor->SetBounds(0, 400, kGridWidth, kGridHeight);
        anchor->SetDefaultColWidth(64);
        anchor->SetDefaultRowHeight(16);
        anchor->SetColCount(grid->GetColCount());
        anchor->SetRowCount(grid->GetRowCount());
        anchor->SetFixedRows(2);
        anchor->SetColWidths(0, 30);
        anchor->SetRowHeights(0, 20);
        anchor->OnDrawCell = [this](TObject&, int c, int r, const TRect& rect, TGridDrawState) {
            const std::string& text = c == 0 ? rowText : cellText;
            TCanvas& canvas = anchor->Canvas();
            canvas.Brush().SetStyle(bsClear);
            canvas.TextRect(rect, rect.Right - 2 - canvas.TextWidth(text), rect.Top + 1, text);
            (void)r;
        };
    }
    void Scroll(bool toEnd) {
        grid->SetRow(toEnd ? grid->GetRowCount() - 1 : 2);
        anchor->SetRow(toEnd ? anchor->GetRowCount() - 1 : 2);
    }
    TGuiSession session{true};
    TScriptedDialogs dialogs;
    TApplication app{&dialogs};
    TForm* form = nullptr;
    TChart* chart = nullptr;
    TChartGrid* grid = nullptr;
    TDrawGrid* anchor = nullptr;
    std::string rowText = "99999";
    std::string cellText = "1,012.125";
};

// One rig per point count, kept to the process' end (the GUI runtime's
// clean-up runs after static destructors).
TGridRig& Rig(int points) {
    static TGridRig* rigs[3] = {};
    const int slot = points >= 100000 ? 2 : points >= 10000 ? 1 : 0;
    if (!rigs[slot]) rigs[slot] = new TGridRig(points);
    return *rigs[slot];
}

void PaintGrid(benchmark::State& state, bool chartShown) {
    TGridRig& rig = Rig(static_cast<int>(state.range(0)));
    rig.chart->SetWidth(chartShown ? 600 : 0);
    rig.Scroll(state.range(1) != 0);
    TImageCanvas canvas(kGridWidth, kGridHeight);
    for (auto _ : state) rig.grid->PaintTo(canvas);
    state.counters["rows"] = rig.grid->GetRowCount();
    state.counters["top"] = rig.grid->GetTopRow();
    rig.chart->SetWidth(600);
}

void BM_ChartGridCells(benchmark::State& state) { PaintGrid(state, false); }
void BM_ChartGridWithChartPass(benchmark::State& state) { PaintGrid(state, true); }

void BM_DrawGridAnchor(benchmark::State& state) {
    TGridRig& rig = Rig(static_cast<int>(state.range(0)));
    rig.Scroll(state.range(1) != 0);
    TImageCanvas canvas(kGridWidth, kGridHeight);
    for (auto _ : state) rig.anchor->PaintTo(canvas);
    state.counters["rows"] = rig.anchor->GetRowCount();
    state.counters["top"] = rig.anchor->GetTopRow();
}

// The chart's own pass, which the grid runs before it paints.
void BM_ChartPassAlone(benchmark::State& state) {
    TGridRig& rig = Rig(static_cast<int>(state.range(0)));
    for (auto _ : state) rig.chart->Draw(nullptr, rig.chart->GetPanelRect());
}

void PointsAndEnds(benchmark::internal::Benchmark* b) {
    for (int n : {1000, 10000, 100000})
        for (int end : {0, 1}) b->Args({n, end});
}

BENCHMARK(BM_DrawGridAnchor)->Apply(PointsAndEnds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartGridCells)->Apply(PointsAndEnds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartGridWithChartPass)->Apply(PointsAndEnds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartPassAlone)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qmx
