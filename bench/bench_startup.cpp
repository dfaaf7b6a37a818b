// Start-up time of the windowed program: from the application object to the
// main window shown, with no head attached and the skip button pressed at
// the first step of the device choice. Off-screen, in a temporary program
// folder with the shipped language files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "app/splash_screen.h"
#include "platform/controls/stdctrls.h"

namespace {

namespace fs = std::filesystem;

void BM_StartupToMainWindow(benchmark::State& state) {
    const fs::path root = fs::temp_directory_path() / ("qmx_bench_startup_" + std::to_string(::getpid()));
    fs::create_directories(root / "program" / "Languages");
    for (const char* f : {"Qmx50_3D_English.lng", "Qmx50_3D_Polski.lng"})
        fs::copy_file(fs::path(QMX_SOURCE_DIR) / "data/Languages" / f, root / "program" / "Languages" / f,
                      fs::copy_options::overwrite_existing);
    qmx::TGuiSession session(/*offscreen=*/true);
    for (auto _ : state) {
        qmx::TQmxOptions o;
        o.Offscreen = true;
        qmx::TScriptedDialogs dialogs;
        o.Dialogs = &dialogs;
        o.Paths = qmx::TProgramPaths::ForExecutable((root / "program" / "qmx").string(), (root / "user").string());
        o.SearchDevices = [](qmx::TDeviceList& list, const std::string&) { list = {}; };
        o.Link.Connect = [] {};
        o.Link.StartHeadStartup = [] {};
        o.Link.StopAcquisition = [] { return true; };
        o.Link.Disconnect = [] {};
        qmx::TQmxApplication app(std::move(o));
        // Skip pressed at once; the choice still waits for its first 10 ms tick.
        app.StartUp([&app] {
            app.Splash()->SplashAnulujButton->UserClick();
            app.App().HandleMessage();
        });
        app.MainForm()->Show();
        app.App().ProcessMessages();
        benchmark::DoNotOptimize(app.MainForm()->GetVisible());
    }
    fs::remove_all(root);
}
BENCHMARK(BM_StartupToMainWindow)->Unit(benchmark::kMillisecond);

}  // namespace
