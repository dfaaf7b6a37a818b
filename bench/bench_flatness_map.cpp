// The flatness map in the running program (off-screen, main window 1920 x
// 1080), sixteen lines (grid 8 x 8) of 1024 points each: the page entry
// (deviation step, map redraw, repaint) and one mouse-rotation step of the
// map (a left drag of one pixel and the chart's repaint); against the anchor
// in the same run: QPainter drawing the same sixteen projected polylines
// into a QImage of that size. Goal: the rotation step under 33 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "app/splash_screen.h"
#include "bench_program.h"
#include "charts/engine/chart.h"
#include "core/settings.h"
#include "gui_main.h"
#include "modes/pages/flatness/flatness_page_window.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPoints = 1024;
constexpr int kLines = 16;
constexpr int kWidth = 1920, kHeight = 1080;

struct TProgram : qmx::bench::TBenchProgram {
    qmx::TFlatnessPageWindow* page = nullptr;

    TProgram() : TBenchProgram("flatness", kWidth, kHeight) {
        qmx::TQmxApplication& a = *app;
        qmx::TMainForm& f = Form();
        page = f.FlatnessPage();
        if (!page) return;
        // A grid of 8 x 8 lines, each of 1024 stations over 800 mm: a bowl
        // with a ripple.
        f.State().Modes.FlatnessMethod = 1;
        a.Settings.FlatnessHorizontalLines = 8;
        a.Settings.FlatnessVerticalLines = 8;
        f.ModeOperations().ModeButtonClick(qmx::TModeButton::FlatnessMap);
        qmx::TCykl& lines = const_cast<qmx::TFlatnessRun&>(f.FlatnessRun()).Lines.CurrentCycles;
        for (int l = 0; l < kLines; ++l) {
            qmx::TPunkt& p = lines[l].Punkt;
            p.Clear();
            for (int i = 0; i < kPoints; ++i) {
                const double d = 800.0 * i / (kPoints - 1), u = d / 400.0 - 1;
                p.Add() = qmx::TPunktItem{d, 0.004 * u * u + 0.0005 * std::sin(0.05 * d + l), 0};
            }
        }
        page->Logic().ShowFlatnessPage(true);
        a.App().ProcessMessages();
    }
};

TProgram& Program() { return qmx::bench::Kept<TProgram>(); }

void BM_FlatnessPageEntry(benchmark::State& state) {
    TProgram& p = Program();
    if (!p.page) {
        state.SkipWithError("no flatness page");
        return;
    }
    qmx::TMainForm& f = *p.app->MainForm();
    for (auto _ : state) {
        p.page->Logic().ShowFlatnessPage(true);
        f.Repaint();
    }
    state.counters["points"] = kLines * kPoints;
}
BENCHMARK(BM_FlatnessPageEntry)->Unit(benchmark::kMillisecond);

// One step of a left drag: the view turned by a pixel, the map repainted.
void BM_MapRotationStep(benchmark::State& state) {
    TProgram& p = Program();
    if (!p.page) {
        state.SkipWithError("no flatness page");
        return;
    }
    qmx::TChart& map = *p.page->MapaPlaskosciWykresChart;
    // The map at the full screen size the goal names.
    map.SetAlign(qmx::alNone);
    map.SetBounds(0, 0, kWidth, kHeight);
    p.app->App().ProcessMessages();
    qmx::test_input::SendMouseDown(map, qmx::mbLeft, {qmx::ssLeft}, 400, 300);
    int x = 400;
    for (auto _ : state) {
        x = x == 400 ? 401 : 400;  // stays away from the limits
        qmx::test_input::SendMouseMove(map, qmx::mbLeft, {qmx::ssLeft}, x, 300);
        map.Repaint();
    }
    qmx::test_input::SendMouseUp(map, qmx::mbLeft, {}, x, 300);
    state.counters["points"] = kLines * kPoints;
    state.counters["chart_w"] = map.GetWidth();
    state.counters["chart_h"] = map.GetHeight();
}
BENCHMARK(BM_MapRotationStep)->Unit(benchmark::kMillisecond);

// The anchor: the same sixteen polylines, projected by the same turn
// (rotation 310, elevation 335), drawn by QPainter into a 1920 x 1080 image.
void BM_QPainterPolylinesAnchor(benchmark::State& state) {
    TProgram& p = Program();
    if (!p.page) {
        state.SkipWithError("no flatness page");
        return;
    }
    const auto& view = p.page->Logic().Map().View;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const double r = 310 * M_PI / 180, e = 335 * M_PI / 180;
    const double cr = std::cos(r), sr = std::sin(r), ce = std::cos(e), se = std::sin(e);
    std::vector<QPointF> pts;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 2));
        for (const auto& line : view.Lines) {
            pts.clear();
            for (const auto& q : line) {
                const double x = q.X * cr - q.Z * sr, z = q.X * sr + q.Z * cr;
                const double y = q.Y * ce - z * se;
                pts.emplace_back(kWidth / 2 + 0.5 * x, kHeight / 2 - 0.5 * y);
            }
            if (!pts.empty()) painter.drawPolyline(pts.data(), static_cast<int>(pts.size()));
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    std::size_t n = 0;
    for (const auto& line : view.Lines) n += line.size();
    state.counters["map_points"] = static_cast<double>(n);
}
BENCHMARK(BM_QPainterPolylinesAnchor)->Unit(benchmark::kMillisecond);

}  // namespace
