// Start-up time of the windowed program: from the application object to the
// main window shown, with no head attached and the skip button pressed at
// the first step of the device choice. Off-screen, in a temporary program
// folder with the shipped language files.
//
// Two figures side by side: the warm start, repeated in this process with
// the GUI runtime already up, and the first start of a fresh process (this
// program run again with kChildFlag), which also pays for bringing the GUI
// runtime up, loading its plugins and fonts and the first use of every
// window class. The fresh process reports its own in-process time; the
// "process_ms" counter adds the spawn, the loading of the program and its
// exit.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "app/splash_screen.h"
#include "platform/controls/stdctrls.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kChildFlag = "--startup-in-fresh-process";

// A program folder with the shipped language files.
fs::path MakeProgramRoot(const char* tag) {
    const fs::path root =
        fs::temp_directory_path() / ("qmx_bench_startup_" + std::string(tag) + "_" + std::to_string(::getpid()));
    fs::create_directories(root / "program" / "Languages");
    for (const char* f : {"Qmx50_3D_English.lng", "Qmx50_3D_Polski.lng"})
        fs::copy_file(fs::path(QMX_SOURCE_DIR) / "data/Languages" / f, root / "program" / "Languages" / f,
                      fs::copy_options::overwrite_existing);
    return root;
}

// One start-up; the time from the application object to the main window
// shown.
Clock::duration StartOnce(const fs::path& root) {
    const Clock::time_point start = Clock::now();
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
    return Clock::now() - start;
}

void BM_StartupToMainWindow(benchmark::State& state) {
    const fs::path root = MakeProgramRoot("warm");
    qmx::TGuiSession session(/*offscreen=*/true);
    for (auto _ : state) StartOnce(root);
    fs::remove_all(root);
}
BENCHMARK(BM_StartupToMainWindow)->Unit(benchmark::kMillisecond);

// Runs this program as a fresh process for one start-up; returns its
// in-process time in nanoseconds (-1 on failure) and the whole process time.
long long SpawnOneStart(const fs::path& root, Clock::duration& processTime) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string flag = kChildFlag, folder = root.string();
    char* argv[] = {self.data(), flag.data(), folder.data(), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return -1;
    }
    std::string reply;
    char buf[64];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        reply.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    processTime = Clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    char* end = nullptr;
    const long long ns = std::strtoll(reply.c_str(), &end, 10);
    return end != reply.c_str() && ns > 0 ? ns : -1;
}

void BM_FirstStartupInFreshProcess(benchmark::State& state) {
    const fs::path root = MakeProgramRoot("fresh");
    Clock::duration processTotal{};
    for (auto _ : state) {
        Clock::duration processTime{};
        const long long ns = SpawnOneStart(root, processTime);
        if (ns < 0) {
            state.SkipWithError("the fresh process did not start up");
            break;
        }
        state.SetIterationTime(static_cast<double>(ns) * 1e-9);
        processTotal += processTime;
    }
    if (state.iterations() > 0)
        state.counters["process_ms"] =
            std::chrono::duration<double, std::milli>(processTotal).count() / static_cast<double>(state.iterations());
    fs::remove_all(root);
}
// Each iteration is a whole process: a fixed, small count.
BENCHMARK(BM_FirstStartupInFreshProcess)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == kChildFlag) {
        const auto t = StartOnce(argv[2]);
        std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(t).count()));
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
