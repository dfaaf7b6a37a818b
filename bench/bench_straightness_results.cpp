// The straightness page's results view of a 1023-point 3D line in the
// running program (off-screen, main window 1920 x 1080): the deviation
// step, both charts, the deviation grid and the span labels rebuilt, then
// the window repainted; against the anchor in the same run: the evaluation's
// redraw of the same line into its view alone (no window). Goal: the whole
// rebuild under 50 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench_program.h"
#include "gui_main.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "app/splash_screen.h"
#include "core/language.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/stdctrls.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPoints = 1023;

struct TProgram : qmx::bench::TBenchProgram {
    qmx::TStraightnessPageWindow* page = nullptr;

    TProgram() : TBenchProgram("straightness", 1920, 1080) {
        qmx::TMainForm& f = Form();
        page = dynamic_cast<qmx::TStraightnessPageWindow*>(&f.PageFace(qmx::pgStraightness));
        // A 3D line of 1023 stations: position, two deviations.
        f.State().Modes.StraightnessMethod = qmx::sm3D;
        f.State().Modes.StraightnessReference = qmx::srEndPoints;
        qmx::TStraightnessRun& run = f.Sampling()->StraightnessRun;
        run.CurrentCycles.Clear();
        qmx::TCyklItem& c = run.CurrentCycles.Add();
        for (int i = 0; i < kPoints; ++i)
            c.Punkt.Add() = qmx::TPunktItem{0.5 * i, 0.001 * ((i * 7) % 23), 0.001 * ((i * 5) % 17)};
        run.StraightnessRawCycles.Assign(run.CurrentCycles);
        run.ResetReference();
    }
};

TProgram& Program() { return qmx::bench::Kept<TProgram>(); }

void BM_ResultsViewRebuild(benchmark::State& state) {
    TProgram& p = Program();
    if (!p.page) {
        state.SkipWithError("no straightness page");
        return;
    }
    qmx::TMainForm& f = *p.app->MainForm();
    for (auto _ : state) {
        p.page->Logic().ShowStraightnessResults();
        f.Repaint();
    }
    state.counters["points"] = kPoints;
}
BENCHMARK(BM_ResultsViewRebuild)->Unit(benchmark::kMillisecond);

// The anchor: the deviation step and the evaluation's redraw into its view.
void BM_EvaluationRedrawAnchor(benchmark::State& state) {
    TProgram& p = Program();
    if (!p.page) {
        state.SkipWithError("no straightness page");
        return;
    }
    qmx::TMainForm& f = *p.app->MainForm();
    qmx::TStraightnessMeasurement& m = f.Sampling()->Straightness;
    const qmx::TStraightnessOptions o = p.page->Options();
    for (auto _ : state) {
        p.page->Logic().ComputeStraightnessDeviations(0);
        m.RedrawStraightnessCharts(0, false, o, p.app->Language(), 45658.5);
        benchmark::DoNotOptimize(m.View.Table.size());
    }
    state.counters["points"] = kPoints;
}
BENCHMARK(BM_EvaluationRedrawAnchor)->Unit(benchmark::kMillisecond);

}  // namespace
