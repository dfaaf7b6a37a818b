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
// exit. Its CPU time and peak memory stand against the anchor's, measured
// in the same run: a plain Qt Widgets program that shows one window of the
// main window's size and exits after its first paint, off-screen as well
// ("cpu_vs_anchor", "peak_vs_anchor"; the goal is 2 or less for both).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <algorithm>

#include "peak_memory.h"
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

// What one finished child process cost.
struct TProcessCost {
    Clock::duration Wall{};
    double CpuMs = 0;  // user and system time
    double PeakMb = 0;  // peak resident set, as the child reported it
};

TProcessCost CostOf(const rusage& use, Clock::duration wall) {
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3; };
    return {wall, ms(use.ru_utime) + ms(use.ru_stime), 0.0};
}

// Runs `program` with `args` as a fresh process; its standard output in
// `reply`. False when it could not start or did not exit with 0.
bool SpawnAndWait(const std::string& program, std::vector<std::string> args, std::string& reply, TProcessCost& cost) {
    int out[2];
    if (::pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return false;
    }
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
    rusage use{};
    while (::wait4(pid, &status, 0, &use) < 0 && errno == EINTR) {}
    cost = CostOf(use, Clock::now() - start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs this program as a fresh process for one start-up; returns its
// in-process time in nanoseconds (-1 on failure) and the process's cost.
long long SpawnOneStart(const fs::path& root, TProcessCost& cost) {
    std::string reply;
    if (!SpawnAndWait(fs::read_symlink("/proc/self/exe").string(), {kChildFlag, root.string()}, reply, cost))
        return -1;
    char* end = nullptr;
    const long long ns = std::strtoll(reply.c_str(), &end, 10);
    cost.PeakMb = static_cast<double>(std::strtol(end, nullptr, 10)) / 1024.0;
    return end != reply.c_str() && ns > 0 && cost.PeakMb > 0 ? ns : -1;
}

void BM_FirstStartupInFreshProcess(benchmark::State& state) {
    const fs::path root = MakeProgramRoot("fresh");
    TProcessCost total, anchor;
    for (auto _ : state) {
        TProcessCost cost, anchorCost;
        const long long ns = SpawnOneStart(root, cost);
        std::string anchorPeak;
        const bool anchorRan = ns >= 0 && SpawnAndWait(QMX_STARTUP_ANCHOR, {}, anchorPeak, anchorCost);
        anchorCost.PeakMb = static_cast<double>(std::strtol(anchorPeak.c_str(), nullptr, 10)) / 1024.0;
        if (ns < 0 || !anchorRan || anchorCost.PeakMb <= 0) {
            state.SkipWithError(ns < 0 ? "the fresh process did not start up" : "the anchor did not run");
            break;
        }
        state.SetIterationTime(static_cast<double>(ns) * 1e-9);
        total.Wall += cost.Wall;
        total.CpuMs += cost.CpuMs;
        total.PeakMb = std::max(total.PeakMb, cost.PeakMb);
        anchor.Wall += anchorCost.Wall;
        anchor.CpuMs += anchorCost.CpuMs;
        anchor.PeakMb = std::max(anchor.PeakMb, anchorCost.PeakMb);
    }
    if (state.iterations() > 0) {
        const double n = static_cast<double>(state.iterations());
        auto ms = [n](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count() / n; };
        state.counters["process_ms"] = ms(total.Wall);
        state.counters["cpu_ms"] = total.CpuMs / n;
        state.counters["peak_MB"] = total.PeakMb;
        state.counters["anchor_process_ms"] = ms(anchor.Wall);
        state.counters["anchor_cpu_ms"] = anchor.CpuMs / n;
        state.counters["anchor_peak_MB"] = anchor.PeakMb;
        state.counters["cpu_vs_anchor"] = total.CpuMs / anchor.CpuMs;
        state.counters["peak_vs_anchor"] = total.PeakMb / anchor.PeakMb;
    }
    fs::remove_all(root);
}
// Each iteration is a whole process and its anchor: a fixed, small count.
BENCHMARK(BM_FirstStartupInFreshProcess)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == kChildFlag) {
        const auto t = StartOnce(argv[2]);
        std::printf("%lld %ld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(t).count()),
                    qmx::bench::PeakResidentKb());
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
