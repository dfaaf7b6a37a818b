// The multi-axis page's hover at the largest volume the map accepts
// (kMPSMaxNodes nodes, 20 x 25 x 40): one mouse move over the 3D chart,
// which projects every point of the five surface series to the screen and
// sets the label, against the anchor in the same run: one repaint of the
// same chart (1200 x 800, the page's perspective view) into a new bitmap.
// Goal: the hover within a tenth of the repaint.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench_page_host.h"
#include "charts/canvas/effects.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "evaluation/mps_run.h"
#include "evaluation/mps_volume.h"
#include "gui_main.h"
#include "modes/pages/mps/mps_page_window.h"
#include "platform/controls/forms.h"
#include "platform/controls/notebook.h"
#include "platform/graphics/bitmap.h"

namespace qmx {
namespace {

constexpr int kNodes[3] = {20, 25, 40};  // 20,000 nodes: the map's cap
static_assert(kNodes[0] * kNodes[1] * kNodes[2] == kMPSMaxNodes);
constexpr int kWidth = 1200, kHeight = 800;

using THost = bench::TPageHost;

// Three axes of two cycles each, targets 10 mm apart, deviations of a few
// micrometres in all three directions.
void FillRun(TMPSRun& run) {
    for (int a = 0; a < 3; ++a) {
        run.Axis(a).Clear();
        for (int c = 0; c < 2; ++c) {
            TCyklItem& cycle = run.Axis(a).Add();
            for (int p = 0; p < kNodes[a]; ++p) {
                const double t = 10.0 * p;
                cycle.Punkt.Add() = {t, 0.0001 * ((p * 7 + c + a) % 50), -0.0001 * ((p * 3 + c) % 40)};
                cycle.Punkt_X.Add() = {t, 0.00001 * ((p * 5 + c) % 30), 0.00001 * ((p * 11 + a) % 30)};
                cycle.Punkt_Y.Add() = {t, -0.00001 * ((p * 13 + c) % 20), -0.00001 * ((p + a) % 20)};
            }
        }
    }
}

// The page with its surfaces drawn (the worst-pair search runs once here).
struct TMPSFixture {
    TChartCanvasLibrary lib;
    std::unique_ptr<TForm> form;
    std::unique_ptr<THost> host;
    TNaglowekPliku header;
    bool threeAxis = true;
    int angleUnit = 0;
    std::unique_ptr<TMeasurementFileContext> files;
    TMPSRun run;
    std::unique_ptr<TMPSPageWindow> page;
    int points = 0;
    int hoverX = 0, hoverY = 0;

    TMPSFixture() {
        InstallChartEffects(lib);
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, kWidth + 250, kHeight);
        auto* notebook = new TNotebook(form.get());
        notebook->SetName("MainNotebook");
        notebook->SetParent(form.get());
        notebook->SetAlign(alClient);
        for (int p = 0; p < kMainPageCount; ++p) notebook->Pages().Add("p" + std::to_string(p));
        host = std::make_unique<THost>(*form);
        files = std::make_unique<TMeasurementFileContext>(TMeasurementFileContext{header, threeAxis, angleUnit, pgMPS});
        TMPSWindowInputs in;
        in.MakeChart = [this](TWinControl& parent, const char* name) {
            auto* chart = new TChart(form.get(), &lib);
            chart->SetName(name);
            chart->SetParent(&parent);
            return chart;
        };
        in.Units = [] {
            TUnitSettings u;
            u.ProgramMode = pgMPS;
            return u;
        };
        page = std::make_unique<TMPSPageWindow>(*host, *notebook->Page(pgMPS), *files, run, std::move(in));
        FillRun(run);
        page->Logic().ShowMPSPage(true);
        page->MPSChart->SetBounds(250, 0, kWidth, kHeight);
        for (const TFollowedSeries& s : page->Series) points += s.PointCount();
        // Over a node of the near forward surface: the label path runs too.
        auto bmp = page->MPSChart->MakeBitmap(0xFFFFFF, TRect{0, 0, kWidth, kHeight});
        TPoint3DSeries& s = *page->Series[0].As<TPoint3DSeries>();
        const TPoint at =
            page->MPSChart->Canvas3D().ProjectToScreen(s.ScreenXOfPoint(7), s.ScreenYOfPoint(7), s.CalcZPos(7));
        hoverX = at.X, hoverY = at.Y;
    }
};

TMPSFixture& Fixture() { return bench::Kept<TMPSFixture>(); }

void BM_MPSHoverMove(benchmark::State& st) {
    TMPSFixture& f = Fixture();
    int dx = 0;
    for (auto _ : st) {
        f.page->HoverAt(f.hoverX + (dx & 1), f.hoverY);
        ++dx;
    }
    st.counters["points"] = f.points;
    st.counters["labelShown"] = f.page->MPSWykresWspolrzedneLabel->GetVisible() ? 1 : 0;
}
BENCHMARK(BM_MPSHoverMove)->Unit(benchmark::kMicrosecond);

// The anchor: one repaint of the same chart.
void BM_MPSChartRepaintAnchor(benchmark::State& st) {
    TMPSFixture& f = Fixture();
    for (auto _ : st) {
        auto bmp = f.page->MPSChart->MakeBitmap(0xFFFFFF, TRect{0, 0, kWidth, kHeight});
        benchmark::DoNotOptimize(bmp.get());
    }
    st.counters["points"] = f.points;
}
BENCHMARK(BM_MPSChartRepaintAnchor)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qmx
