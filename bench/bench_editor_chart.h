// What the editor benchmarks share: the program's chart contexts on an
// off-screen session, and the chart they open their pages and dialogs on:
// 20 line series of 1,000 points and 4 custom axes (every fifth series on
// one), at the size it has on screen.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "charts/editor/editor_context.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "platform/controls/forms.h"
#include "platform/controls/gui_session.h"
#include "platform/rtl/dialogs.h"

namespace qmx::bench {

inline constexpr int kEditorChartWidth = 800;
inline constexpr int kEditorChartHeight = 500;

inline TChart* MakeEditorBenchChart(TForm& form, TChartEngineContext& engine) {
    constexpr int kSeries = 20, kPoints = 1'000, kCustomAxes = 4;
    form.SetBounds(0, 0, kEditorChartWidth, kEditorChartHeight);
    auto* chart = new TChart(&form);
    chart->SetName("Chart1");
    chart->SetParent(&form);
    chart->SetAlign(alClient);
    chart->SetEngineContext(&engine);
    for (int a = 0; a < kCustomAxes; ++a) {
        TChartAxis& axis = chart->AddCustomAxis(a % 2 == 1);
        axis.SetStartPosition(a / 2 * 50);
        axis.SetEndPosition(a / 2 * 50 + 50);
    }
    for (int k = 0; k < kSeries; ++k) {
        auto* s = new TLineSeries(&form);
        s->SetName("Series" + std::to_string(k + 1));
        chart->AttachSeries(*s);
        if (k % 5 == 4) s->SetCustomVertAxis(&chart->CustomAxis(k % 4 < 2 ? 0 : 2));
        s->BeginPointUpdate();
        for (int i = 0; i < kPoints; ++i) s->AddPointXY(i, ((i * 7919 + k * 131) % 1000) * 0.001 + k);
        s->EndPointUpdate();
    }
    return chart;
}

// The contexts; a benchmark's rig derives from it and builds its window.
// Rigs are made once and left to the process' end: the GUI runtime's own
// exit clean-up runs after static destructors.
struct TEditorBenchRig {
    TGuiSession session{true};
    TScriptedDialogs dialogs;
    TApplication app{&dialogs};
    TClassRegistry registry;
    TChartEngineContext engine{registry};
    TChartEditorContext context{engine, &dialogs};
    TForm* form = nullptr;
    TChart* chart = nullptr;
};

// The editor benchmarks' anchor step: a full repaint, not a copy of the last one.
inline void RepaintChartFully(TChart& chart) {
    chart.Invalidate();
    chart.Repaint();
    benchmark::DoNotOptimize(chart.PeerPaintCount());
}

}  // namespace qmx::bench
