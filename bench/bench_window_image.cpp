// Cost of showing a custom control's window image again: an unchanged
// repaint of a 1920x1080 control (the peer only blits its image) against a
// plain widget of the same size whose paint event draws a 1920x1080 image
// with QPainter::drawImage, both through the runtime's repaint; and, for
// scale, a repaint after Invalidate that runs Paint (four fills) first.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/controls/controls.h"
#include "platform/controls/forms.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/canvas.h"
#include "draw_image_anchor.h"

namespace {

constexpr int kW = 1920, kH = 1080;

class TStripes : public qmx::TCustomControl {
public:
    using qmx::TCustomControl::TCustomControl;
    void Paint() override {
        const qmx::TColor colours[] = {qmx::RGB(250, 250, 250), qmx::RGB(0, 160, 0), qmx::RGB(30, 30, 30),
                                       qmx::RGB(240, 200, 0)};
        for (int i = 0; i < 4; ++i) {
            Canvas().Brush().SetColor(colours[i]);
            Canvas().FillRect(qmx::Rect(i * kW / 4, 0, (i + 1) * kW / 4, kH));
        }
    }
};

struct TShownControl {
    qmx::TApplication app;
    qmx::TForm* form;
    TStripes* control;
    TShownControl() {
        form = new qmx::TForm(&app);
        form->SetBounds(0, 0, kW, kH);
        control = qmx::MakeControl<TStripes>(form, form, "Stripes", 0, 0, kW, kH);
        form->Show();
        qmx::test_input::ProcessEvents();
        control->Repaint();
    }
};

void BM_UnchangedRepaint(benchmark::State& state) {
    TShownControl shown;
    for (auto _ : state) qmx::test_input::SendExpose(*shown.control);
    state.counters["paints"] = shown.control->PeerPaintCount();
}
BENCHMARK(BM_UnchangedRepaint)->Unit(benchmark::kMicrosecond);

void BM_AnchorDrawImage(benchmark::State& state) {
    qmx::bench::RunDrawImageAnchor(state, kW, kH);
}
BENCHMARK(BM_AnchorDrawImage)->Unit(benchmark::kMicrosecond);

void BM_RepaintAfterInvalidate(benchmark::State& state) {
    TShownControl shown;
    for (auto _ : state) shown.control->Repaint();
}
BENCHMARK(BM_RepaintAfterInvalidate)->Unit(benchmark::kMicrosecond);

}  // namespace
