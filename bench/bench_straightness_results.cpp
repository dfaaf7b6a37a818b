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

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "app/splash_screen.h"
#include "core/language.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/gui_session.h"
#include "platform/controls/stdctrls.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPoints = 1023;

struct TProgram {
    fs::path root;
    qmx::TScriptedDialogs dialogs;
    std::unique_ptr<qmx::TQmxApplication> app;
    qmx::TStraightnessPageWindow* page = nullptr;

    TProgram() {
        root = fs::temp_directory_path() / ("qmx_bench_straightness_" + std::to_string(::getpid()));
        fs::create_directories(root / "program" / "Languages");
        for (const char* f : {"Qmx50_3D_English.lng", "Qmx50_3D_Polski.lng"})
            fs::copy_file(fs::path(QMX_SOURCE_DIR) / "data/Languages" / f, root / "program" / "Languages" / f,
                          fs::copy_options::overwrite_existing);
        qmx::TQmxOptions o;
        o.Offscreen = true;
        o.Dialogs = &dialogs;
        o.Paths = qmx::TProgramPaths::ForExecutable((root / "program" / "qmx").string(), (root / "user").string());
        o.SearchDevices = [](qmx::TDeviceList& list, const std::string&) { list = {}; };
        o.Link.Connect = [] {};
        o.Link.StartHeadStartup = [] {};
        o.Link.StopAcquisition = [] { return true; };
        o.Link.Disconnect = [] {};
        app = std::make_unique<qmx::TQmxApplication>(std::move(o));
        qmx::TQmxApplication& a = *app;
        a.StartUp([&a] {
            a.Splash()->SplashAnulujButton->UserClick();
            a.App().HandleMessage();
        });
        qmx::TMainForm& f = *a.MainForm();
        f.SetBounds(0, 0, 1920, 1080);
        f.Show();
        a.App().ProcessMessages();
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
    ~TProgram() {
        app.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

TProgram& Program() {
    static qmx::TGuiSession session(/*offscreen=*/true);
    static TProgram program;
    return program;
}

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
