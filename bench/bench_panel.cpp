// Cost of the chart panel on screen and of back images on 3D planes:
// - an unchanged repaint of a 1920x1080 panel (the window shows its image
//   again) against a plain widget whose paint event draws a 1920x1080 image
//   with QPainter::drawImage, both through the runtime's repaint;
// - a full drawing pass of that panel with a gradient background and a tiled
//   back image;
// - a 256x256 back image mapped onto a rotated 3D plane, with and without the
//   recolourable brush.
#include <benchmark/benchmark.h>

#include <memory>

#include "charts/canvas/panel.h"
#include "platform/controls/forms.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/bitmap.h"
#include "draw_image_anchor.h"

namespace {

constexpr int kW = 1920, kH = 1080;

std::unique_ptr<qmx::TBitmap> Picture(int w, int h) {
    auto b = std::make_unique<qmx::TBitmap>(w, h, qmx::pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b->Canvas().SetPixel(x, y, qmx::RGB(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
    return b;
}

class TBenchPanel : public qmx::TCustomPlotPanelExtended {
public:
    using qmx::TCustomPlotPanelExtended::TCustomPlotPanelExtended;
    int Passes = 0;
    void InternalDraw(const qmx::TRect& r) override {
        ++Passes;
        DrawPanel(r);
    }
};

struct TShownPanel {
    qmx::TChartCanvasLibrary lib;
    qmx::TApplication app;
    qmx::TForm* form;
    TBenchPanel* panel;
    TShownPanel() {
        qmx::InstallChartEffects(lib);
        form = new qmx::TForm(&app);
        form->SetBounds(0, 0, kW, kH);
        panel = new TBenchPanel(form, &lib);
        panel->SetParent(form);
        panel->SetBounds(0, 0, kW, kH);
        panel->SetBevelOuter(qmx::bvRaised);
        panel->SetBevelWidth(2);
        panel->GetGradient()->SetVisible(true);
        panel->GetGradient()->SetStartColor(qmx::RGB(255, 255, 255));
        panel->GetGradient()->SetEndColor(qmx::RGB(40, 90, 200));
        const auto pic = Picture(64, 48);
        panel->GetBackImage()->Assign(*pic);
        panel->SetBackImageMode(qmx::pbmTile);
        form->Show();
        qmx::test_input::ProcessEvents();
        panel->Repaint();
    }
};

void BM_PanelUnchangedRepaint(benchmark::State& state) {
    TShownPanel shown;
    const int passes = shown.panel->Passes;
    for (auto _ : state) qmx::test_input::SendExpose(*shown.panel);
    state.counters["passes"] = shown.panel->Passes - passes;
}
BENCHMARK(BM_PanelUnchangedRepaint)->Unit(benchmark::kMicrosecond);

void BM_AnchorDrawImage(benchmark::State& state) {
    qmx::bench::RunDrawImageAnchor(state, kW, kH);
}
BENCHMARK(BM_AnchorDrawImage)->Unit(benchmark::kMicrosecond);

void BM_PanelFullPassGradientTiled(benchmark::State& state) {
    TShownPanel shown;
    for (auto _ : state) {
        shown.panel->Invalidate();
        shown.panel->Repaint();
    }
}
BENCHMARK(BM_PanelFullPassGradientTiled)->Unit(benchmark::kMillisecond);

void BM_BackImageOnRotatedPlane(benchmark::State& state) {
    qmx::TChartCanvasLibrary lib;
    qmx::InstallChartEffects(lib);
    lib.HasDCBrushColor = state.range(0) != 0;
    const auto pic = Picture(256, 256);
    qmx::TBitmap target(800, 600, qmx::pf24bit);
    qmx::TView3DOptions view;
    view.SetOrthogonal(false);
    view.SetRotationF(330);
    view.SetElevationF(345);
    qmx::TPlotCanvas3D c(&lib);
    c.SetBufferedDisplay(false);
    c.InitProjection(&target.Canvas(), &view, 0xFFFFFF, true, qmx::TRect{0, 0, 800, 600});
    c.ResetDrawingState();
    for (auto _ : state) c.DrawBitmapOnPlane(qmx::TRect{100, 80, 700, 520}, pic.get(), qmx::cpZ, 40);
    state.SetLabel(lib.HasDCBrushColor ? "recolourable brush" : "brush per colour");
}
BENCHMARK(BM_BackImageOnRotatedPlane)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
