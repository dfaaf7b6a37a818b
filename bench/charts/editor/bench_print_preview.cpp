// The print preview on a 1920 x 1080 window: one margin-drag step (the
// lines erased, moved and drawn again on the window image) against a full
// repaint of the preview with its chart, measured in the same run (goal:
// the step within a tenth of the repaint).
#include <benchmark/benchmark.h>

#include <cmath>

#include "charts/editor/print_preview_panel_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "gui_main.h"
#include "platform/controls/forms.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/files.h"

namespace {

using namespace qmx;

struct TBenchPreview {
    TBenchPreview() {
        lib.Printers = &printers;
        form = new TForm(&app);
        form->SetBounds(0, 0, 1920, 1080);
        chart = new TChart(form, &lib);
        chart->SetBounds(0, 0, 800, 500);
        auto* line = new TLineSeries(form);
        chart->AttachSeries(*line);
        for (int i = 0; i < 2000; ++i) line->AddPointXY(i, 100 * std::sin(i * 0.01));
        preview = new TPlotPreviewPanel(form, &lib);
        preview->SetParent(form);
        preview->SetAlign(alClient);
        preview->SetPanel(chart);
        form->Show();
        test_input::ProcessEvents();
    }
    TTempFolder temp;
    TPrinters printers{{{"PDF", temp.Path() + "bench.pdf", 0, true}}};
    TChartCanvasLibrary lib;
    TApplication app;
    TForm* form;
    TChart* chart;
    TPlotPreviewPanel* preview;
};

TBenchPreview& Bench() { return bench::Kept<TBenchPreview>(); }

void BM_Anchor_FullPreviewRepaint(benchmark::State& state) {
    TBenchPreview& b = Bench();
    for (auto _ : state) {
        b.preview->Invalidate();
        test_input::ProcessEvents();
    }
}
BENCHMARK(BM_Anchor_FullPreviewRepaint)->Unit(benchmark::kMillisecond);

void BM_MarginDragStep(benchmark::State& state) {
    TBenchPreview& b = Bench();
    b.preview->Invalidate();
    test_input::ProcessEvents();
    const TRect m = b.preview->MarginsRect();
    const int y = (m.Top + m.Bottom) / 2;
    b.preview->DoMouseDown(mbLeft, {}, m.Left, y);
    int step = 0;
    for (auto _ : state) {
        // Back and forth by a few pixels, as a hand drags.
        b.preview->DoMouseMove({ssLeft}, m.Left + (++step % 2 ? 6 : 0), y);
        test_input::ProcessEvents();
    }
    b.preview->DoMouseUp(mbLeft, {}, m.Left, y);
    test_input::ProcessEvents();
}
BENCHMARK(BM_MarginDragStep)->Unit(benchmark::kMillisecond);

}  // namespace
