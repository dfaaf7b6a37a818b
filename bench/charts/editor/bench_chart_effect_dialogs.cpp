// The chart editor's small property dialogs (shadow, emboss, margins, image
// filters, value format, mouse cursor) as the operator first opens them
// over a chart of 20 line series and 4 custom axes: each dialog from its
// creation until it is shown and painted. The anchor in the same run: one
// full repaint of that chart at the size it has on screen.
#include <benchmark/benchmark.h>

#include "bench_editor_chart.h"

#include <chrono>
#include <memory>
#include <string>

#include "charts/canvas/effects.h"
#include "charts/editor/filters_editor_p.h"
#include "charts/editor/format_editor_p.h"
#include "charts/editor/mouse_cursor_editor_p.h"
#include "charts/editor/shadow_editor_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "platform/controls/forms.h"
#include "platform/controls/gui_session.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/dialogs.h"

namespace qmx {
namespace {

using TClock = std::chrono::steady_clock;

// Each benchmark passes FirstShow a small function that makes one dialog and points it at the
// object to edit. FirstShow times that call, the dialog's Show and the event round after it, and
// reports the seconds by hand, which is why the dialog benchmarks are registered with
// UseManualTime. The objects under edit belong to the chart or to the rig, which is made once and
// outlives the dialogs, while a dialog lasts one iteration. The repaint anchor runs on the same
// rig, but with the library's own timing.
struct TDialogsRig : bench::TEditorBenchRig {
    TDialogsRig() {
        form = new TForm(&app);
        chart = bench::MakeEditorBenchChart(*form, engine);
        filters.Add<TInvertFilter>();
        filters.Add<TGrayScaleFilter>();
        // Red follows x and green follows y, both wrapping at 256, over a constant blue of 128:
        // pixel (260, 10) becomes RGB(4, 10, 128). The filters editor thus gets a picture whose
        // pixels differ, not a flat area.
        for (int y = 0; y < picture.GetHeight(); ++y)
            for (int x = 0; x < picture.GetWidth(); ++x) picture.SetPixel(x, y, RGB(x % 256, y % 256, 128));
        // The form is shown and its events are handled here, so that the chart's own first showing
        // does not fall into the time of the first dialog.
        form->Show();
        test_input::ProcessEvents();
    }
    // The margins editor receives the address of this member, so it has to live in the rig and not
    // in the function that makes the dialog.
    TMargins margins;
    TFilterItems filters;
    TBitmap picture{400, 300, pf24bit};
};

TDialogsRig& Rig() {
    // Built at the first call and never deleted, so the rig's destructor does not run during
    // static destruction at exit.
    static TDialogsRig* rig = new TDialogsRig;
    return *rig;
}

void BM_EffectDialogsRepaintAnchor(benchmark::State& state) {
    TDialogsRig& rig = Rig();
    for (auto _ : state) {
        bench::RepaintChartFully(*rig.chart);
    }
}
BENCHMARK(BM_EffectDialogsRepaintAnchor)->Unit(benchmark::kMillisecond);

// From the creation of the dialog until it is shown and painted.
template <class Make>
void FirstShow(benchmark::State& state, Make make) {
    // Fetched ahead of the loop: the first call builds the form, the chart and the picture, which
    // must stay out of the measured time.
    TDialogsRig& rig = Rig();
    for (auto _ : state) {
        // The clock starts before make runs, so constructing the dialog and handing it its object
        // count as part of the first show.
        const TClock::time_point start = TClock::now();
        // Owned inside the loop body, so the next iteration starts with a new dialog. It is
        // destroyed after the time has been set, which keeps the teardown out of the result.
        std::unique_ptr<TEditorForm> dialog = make(rig);
        dialog->Show();
        test_input::ProcessEvents();
        // The clock is read again once ProcessEvents has returned, so the events handled there are
        // included.
        state.SetIterationTime(std::chrono::duration<double>(TClock::now() - start).count());
    }
}

void BM_ShadowEditorFirstShow(benchmark::State& state) {
    FirstShow(state, [](TDialogsRig& rig) {
        auto e = CreateEditorDialog<TPlotShadowEditor>(rig.form);
        e->RefreshShadow(&rig.chart->Shadow());
        // Ownership passes to FirstShow as a pointer to the base form, the one type it handles for
        // all the dialogs.
        return std::unique_ptr<TEditorForm>(std::move(e));
    });
}
BENCHMARK(BM_ShadowEditorFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EmbossEditorFirstShow(benchmark::State& state) {
    FirstShow(state, [](TDialogsRig& rig) {
        auto e = CreateEditorDialog<TPlotEmbossEditor>(rig.form);
        e->RefreshShadow(&rig.chart->Emboss());
        return std::unique_ptr<TEditorForm>(std::move(e));
    });
}
BENCHMARK(BM_EmbossEditorFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MarginsEditorFirstShow(benchmark::State& state) {
    FirstShow(state, [](TDialogsRig& rig) {
        auto e = CreateEditorDialog<TMarginsEditor>(rig.form);
        e->EditedObject = &rig.margins;
        return std::unique_ptr<TEditorForm>(std::move(e));
    });
}
BENCHMARK(BM_MarginsEditorFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FiltersEditorFirstShow(benchmark::State& state) {
    FirstShow(state, [](TDialogsRig& rig) {
        auto e = std::make_unique<TFiltersEditor>(rig.form);
        // The editor works on the rig's own list of two filters, so a change made to that list
        // would carry over into later iterations.
        e->SetFilters(&rig.filters, &rig.picture);
        return std::unique_ptr<TEditorForm>(std::move(e));
    });
}
BENCHMARK(BM_FiltersEditorFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FormatEditorFirstShow(benchmark::State& state) {
    FirstShow(state, [](TDialogsRig& rig) {
        auto e = std::make_unique<TFormatEditor>(rig.form);
        e->FormatText = "#,##0.00";
        return std::unique_ptr<TEditorForm>(std::move(e));
    });
}
BENCHMARK(BM_FormatEditorFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MouseCursorEditorFirstShow(benchmark::State& state) {
    FirstShow(state, [](TDialogsRig& rig) {
        auto e = std::make_unique<TMouseCursorEdit>(rig.form);
        e->Screen = &rig.app.Screen();
        e->SetCursor(crPlotHand);
        return std::unique_ptr<TEditorForm>(std::move(e));
    });
}
BENCHMARK(BM_MouseCursorEditorFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmx
