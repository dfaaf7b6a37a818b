// Chart texts and stored chart objects with extreme values: what they do
// must stay defined.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "charts/canvas/effects.h"
#include "platform/graphics/recording_canvas.h"

namespace qmx {
namespace {

struct ChartInputCanvas : ::testing::Test {
    TChartCanvasLibrary lib;
    TRecordingCanvas rec;
    std::unique_ptr<TPlotCanvas3D> canvas;
    void SetUp() override {
        InstallChartEffects(lib);
        canvas = std::make_unique<TPlotCanvas3D>(&lib);
        canvas->SetBufferedDisplay(false);
        canvas->InitProjection(&rec, nullptr, 0xFFFFFF, false, TRect{0, 0, 400, 400});
        canvas->ResetDrawingState();
    }
    // The font size a chart text leaves, starting from 8 points.
    int SizeAfter(const std::string& text) {
        canvas->Font().SetSize(8);
        DrawHtmlText(*canvas, 0, 0, text);
        return canvas->Font().GetSize();
    }
};

TEST_F(ChartInputCanvas, FontSizeStepsSaturateInsteadOfOverflowing) {
    // From 8 points a step of the largest int ends at the largest size, the
    // same font as asking for that size directly.
    EXPECT_EQ(SizeAfter("<FONT SIZE=+2147483647>a"), SizeAfter("<FONT SIZE=2147483647>a"));
    // Ordinary steps are unchanged.
    EXPECT_EQ(SizeAfter("<FONT SIZE=+4>a"), 12);
    EXPECT_EQ(SizeAfter("<FONT SIZE=-3>a"), 5);
}

}  // namespace
}  // namespace qmx
