// Arbitrary chart texts through the HTML-subset interpreter on a recording
// canvas with fixed metrics. No text may throw or crash, and measuring lays
// out exactly what drawing does: both give the same extent from the same font.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "charts/canvas/effects.h"
#include "platform/graphics/recording_canvas.h"

namespace {

void ResetFont(qmx::TPlotCanvas& canvas) {
    qmx::TFont& f = canvas.Font();
    f.SetName("Arial");
    f.SetSize(8);
    f.SetColor(0);
    f.SetStyle({});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qmx;
    static const TChartCanvasLibrary* library = [] {
        auto* lib = new TChartCanvasLibrary;  // immutable once built
        InstallChartEffects(*lib);
        return lib;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    TRecordingCanvas rec(400, 400);
    rec.Recorder().LogQueries = false;
    TPlotCanvas3D canvas(library);
    canvas.SetBufferedDisplay(false);
    canvas.InitProjection(&rec, nullptr, 0xFFFFFF, false, TRect{0, 0, 400, 400});
    canvas.ResetDrawingState();

    try {
        ResetFont(canvas);
        const TSize measured = MeasureHtmlText(canvas, text);
        ResetFont(canvas);
        TSize drawn;
        RenderHtmlText(canvas, 0, 0, drawn, true, text);
        if (drawn != measured) std::abort();
        ResetFont(canvas);
        DrawHtmlText(canvas, -5, 30, text);
    } catch (...) {
        std::abort();  // drawing a chart text never throws
    }
    return 0;
}
