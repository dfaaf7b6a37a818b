// Opening a straightness file (.dt4) and a velocity file on their pages in the
// running program (off-screen, main window 1280 x 1024), as File/Open does:
// the open dialog answered with the file, the page reads it, evaluates it and
// fills its charts and table, then the page's chart is drawn once into a
// bitmap of the chart's size. Files of 10, 1,000, 100,000 and 1,000,000 points
// are written once by the program's own writers. The anchor in the same run
// (open_file_anchor.h): one fread of the same file and one polyline of the
// same points on an image of the chart's size.
//
// Goals: at 100,000 points within 10 times the anchor; the cost per point at
// 1,000,000 within 1.5 times that at 1,000.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_program.h"
#include "charts/engine/chart.h"
#include "core/main_pages.h"
#include "core/measurement_file.h"
#include "gui_main.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/pages/velocity/velocity_window.h"
#include "modes/run/straightness/straightness_files.h"
#include "open_file_anchor.h"
#include "platform/graphics/bitmap.h"

namespace {

namespace fs = std::filesystem;

// A straightness deviation and a velocity sample of point i: smooth with a
// little noise, never the no-value mark.
double LinesBenchDeviation(int i) { return 0.001 * ((i * 7919) % 1000) + 0.00001 * i; }
double LinesBenchVelocity(int i) { return 100.0 + 0.01 * ((i * 7919) % 1000); }

struct TLinesProgram : qmx::bench::TBenchProgram {
    qmx::TStraightnessPageWindow* straightness = nullptr;
    qmx::TVelocityPageWindow* velocity = nullptr;
    std::map<int, std::string> straightnessFiles;
    std::map<int, std::string> velocityFiles;

    TLinesProgram() : TBenchProgram("open_lines", 1280, 1024) {
        qmx::TMainForm& f = Form();
        straightness = dynamic_cast<qmx::TStraightnessPageWindow*>(&f.PageFace(qmx::pgStraightness));
        velocity = dynamic_cast<qmx::TVelocityPageWindow*>(&f.PageFace(qmx::pgVelocity));
        fs::create_directories(root / "files");
        qmx::TNaglowekPliku header;
        bool positioning3D = false;
        int angleUnit = 0;
        qmx::TMeasurementFileContext ctx{header, positioning3D, angleUnit};
        for (int n : {10, 1000, 100'000, 1'000'000}) {
            qmx::TStraightnessRun run;
            qmx::TCyklItem& c = run.CurrentCycles.Add();
            c.Punkt.Reserve(n);
            for (int i = 0; i < n; ++i)
                c.Punkt.Add() = qmx::TPunktItem{0.5 * i, LinesBenchDeviation(i), LinesBenchDeviation(i + 17)};
            const std::string dt4 = (root / "files" / ("line_" + std::to_string(n) + ".dt4")).string();
            if (qmx::SaveStraightnessFile(dt4, run, false, 0, qmx::smAngular, 0, ctx)) straightnessFiles[n] = dt4;
            qmx::TVelValue values;
            values.Reserve(n);
            for (int i = 0; i < n; ++i) values.Add().Value = LinesBenchVelocity(i);
            const std::string dt3 = (root / "files" / ("velocity_" + std::to_string(n) + ".dt3")).string();
            if (qmx::ZapiszPredkosci(values, dt3, ctx)) velocityFiles[n] = dt3;
        }
    }

    // File/Open on the page, the open dialog answering with the file.
    void Open(int page, const std::string& file) {
        qmx::TMainForm& f = Form();
        if (f.State().Modes.ProgramMode != page) f.SetProgramMode(page);
        dialogs.AnswerOpen(file);
        f.OtworzMenuItemClick(nullptr);
    }
};

TLinesProgram& LinesProgram() { return qmx::bench::Kept<TLinesProgram>(); }

// The resident memory of the process in MB (after an open: what the opened
// file holds on top of the program).
double LinesBenchRssMb() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The chart drawn once into a bitmap of its size, as a repaint draws it.
void DrawChartOnce(qmx::TChart& chart) {
    const int w = std::max(1, chart.GetWidth());
    const int h = std::max(1, chart.GetHeight());
    auto bmp = chart.MakeBitmap(0xFFFFFF, qmx::TRect{0, 0, w, h});
    benchmark::DoNotOptimize(bmp.get());
}

void OpenPage(benchmark::State& state, bool straightnessPage) {
    TLinesProgram& p = LinesProgram();
    const int n = static_cast<int>(state.range(0));
    const auto& files = straightnessPage ? p.straightnessFiles : p.velocityFiles;
    if (!p.straightness || !p.velocity || !files.count(n)) {
        state.SkipWithError("no page or no file");
        return;
    }
    const std::string& file = files.at(n);
    qmx::TChart& chart =
        straightnessPage ? *p.straightness->ProstoliniowoscWykresPionowyChart : *p.velocity->PredkoscWykresChart;
    const int page = straightnessPage ? qmx::pgStraightness : qmx::pgVelocity;
    for (auto _ : state) {
        p.Open(page, file);
        DrawChartOnce(chart);
    }
    state.counters["points"] = n;
    state.counters["ns_per_point"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                                  benchmark::Counter::kInvert);
    state.counters["rss_mb"] = LinesBenchRssMb();
    state.counters["chart_w"] = chart.GetWidth();
    state.counters["chart_h"] = chart.GetHeight();
}

void AnchorPass(benchmark::State& state, bool straightnessPage) {
    TLinesProgram& p = LinesProgram();
    const int n = static_cast<int>(state.range(0));
    const auto& files = straightnessPage ? p.straightnessFiles : p.velocityFiles;
    if (!p.straightness || !p.velocity || !files.count(n)) {
        state.SkipWithError("no page or no file");
        return;
    }
    const std::string& file = files.at(n);
    qmx::TChart& chart =
        straightnessPage ? *p.straightness->ProstoliniowoscWykresPionowyChart : *p.velocity->PredkoscWykresChart;
    const int w = std::max(1, chart.GetWidth());
    const int h = std::max(1, chart.GetHeight());
    // The same points scaled to the image.
    std::vector<QPointF> points(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double y = straightnessPage ? LinesBenchDeviation(i) : LinesBenchVelocity(i) - 100.0;
        points[static_cast<size_t>(i)] = QPointF(static_cast<double>(i) * (w - 1) / std::max(1, n - 1), y * (h - 1) / 10.0);
    }
    std::vector<char> bytes;
    for (auto _ : state) {
        qmx::bench::OpenFileAnchorPass(file.c_str(), points, w, h, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["points"] = n;
    state.counters["ns_per_point"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                                  benchmark::Counter::kInvert);
}

void BM_OpenStraightnessFile(benchmark::State& state) { OpenPage(state, true); }
void BM_OpenStraightnessAnchor(benchmark::State& state) { AnchorPass(state, true); }
void BM_OpenVelocityFile(benchmark::State& state) { OpenPage(state, false); }
void BM_OpenVelocityAnchor(benchmark::State& state) { AnchorPass(state, false); }

BENCHMARK(BM_OpenStraightnessFile)->Arg(10)->Arg(1000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenStraightnessAnchor)->Arg(10)->Arg(1000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenVelocityFile)->Arg(10)->Arg(1000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenVelocityAnchor)->Arg(10)->Arg(1000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
