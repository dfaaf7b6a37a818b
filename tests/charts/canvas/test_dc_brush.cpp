// Back images on 3D planes and gradient bands painted with the recolourable
// brush look exactly as with a new brush per colour, and ask the device for
// colour changes instead of brushes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "charts/canvas/effects.h"
#include "charts/canvas/effects/shadows_gradients_p.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/recording_canvas.h"
#include "test_util/gui_test_env.h"

namespace qmx::test {
namespace {

// Builds a 16 by 12 picture in which no two pixels share a colour: x * 16 (0 to 240) and y * 20 (0
// to 220) together name the pixel. Its 192 colours are what lets the tests below expect more than
// 50 colour changes from one picture.
std::unique_ptr<TBitmap> Picture() {
    auto b = std::make_unique<TBitmap>(16, 12, pf24bit);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) b->Canvas().SetPixel(x, y, RGB(x * 16, y * 20, (x * y) & 0xFF));
    return b;
}

// Draws with the library's HasDCBrushColor as given, onto dest.
void Render(TCanvas& dest, bool dcBrush, const std::function<void(TPlotCanvas3D&)>& draw, TView3DOptions* view) {
    // The canvas keeps using this library through a pointer, so it is declared first and destroyed
    // last.
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    lib.HasDCBrushColor = dcBrush;
    TPlotCanvas3D c(&lib);
    // Without buffering the calls reach dest directly, which the tests that count calls on a
    // recording canvas rely on.
    c.SetBufferedDisplay(false);
    // A null view also turns the bool argument off, so the unrotated cases run without any view
    // options.
    c.InitProjection(&dest, view, 0xFFFFFF, view != nullptr, TRect{0, 0, 300, 200});
    c.ResetDrawingState();
    draw(c);
}

struct Case {
    const char* what;
    std::function<void(TPlotCanvas3D&)> draw;
    bool rotated;
};

// The first case captures pic by reference, so the caller must keep the picture alive for as long
// as it runs the returned cases.
std::vector<Case> Cases(const TBitmap& pic) {
    return {
        {"bitmap on a rotated plane",
         [&pic](TPlotCanvas3D& c) {
             c.DrawBitmapOnPlane(TRect{20, 20, 260, 170}, &pic, cpZ, 30);
         },
         true},
        {"gradient top to bottom",
         [](TPlotCanvas3D& c) {
             TGradientFill f;
             f.StartColor = 0x2040FF;
             f.EndColor = 0xFF8000;
             FillGradientBands(c, TRect{0, 0, 300, 200}, f);
         },
         false},
        {"gradient from the centre",
         [](TPlotCanvas3D& c) {
             TGradientFill f;
             f.Direction = gdFromCenter;
             f.Balance = 30;
             FillGradientBands(c, TRect{10, 10, 290, 190}, f);
         },
         false},
    };
}

TEST(RecolourableBrush, PixelIdenticalWithAndWithout) {
    EnsureGuiSession();
    const auto pic = Picture();
    for (const auto& c : Cases(*pic)) {
        TView3DOptions view;
        view.SetOrthogonal(false);
        view.SetRotationF(25);
        view.SetElevationF(340);
        TBitmap a(300, 200, pf24bit), b(300, 200, pf24bit);
        Render(a.Canvas(), true, c.draw, c.rotated ? &view : nullptr);
        Render(b.Canvas(), false, c.draw, c.rotated ? &view : nullptr);
        // A new bitmap is white, so any other colour counts as drawn. Without that second count
        // two blank bitmaps would pass as identical; 5000 of the 60000 pixels is the least
        // accepted.
        int differ = 0, coloured = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                const TColor p = a.Canvas().GetPixel(x, y);
                if (p != b.Canvas().GetPixel(x, y)) ++differ;
                if (p != 0xFFFFFF) ++coloured;
            }
        EXPECT_EQ(differ, 0) << c.what;
        EXPECT_GT(coloured, 5000) << c.what << ": something was drawn";
    }
}

TEST(RecolourableBrush, DeviceGetsColourChangesInsteadOfBrushes) {
    EnsureGuiSession();
    const auto pic = Picture();
    for (const auto& c : Cases(*pic)) {
        TView3DOptions view;
        view.SetOrthogonal(false);
        view.SetRotationF(25);
        TRecordingCanvas with(300, 200), without(300, 200);
        Render(with, true, c.draw, c.rotated ? &view : nullptr);
        Render(without, false, c.draw, c.rotated ? &view : nullptr);
        // One selection of the recolourable brush serves the whole drawing, and each further
        // colour is only a colour change. The bound of 5 on SelectBrush leaves room for a few
        // ordinary brushes around it.
        EXPECT_EQ(with.Recorder().Calls("SelectDCBrush").size(), 1u) << c.what;
        EXPECT_GT(with.Recorder().Calls("SetDCBrushColor").size(), 50u) << c.what;
        EXPECT_LT(with.Recorder().Calls("SelectBrush").size(), 5u) << c.what;
        EXPECT_TRUE(without.Recorder().Calls("SetDCBrushColor").empty()) << c.what;
        EXPECT_GT(without.Recorder().Calls("SelectBrush").size(), 50u) << c.what;
    }
}

TEST(RecolourableBrush, LaterDrawingUsesTheCanvasBrushAgain) {
    EnsureGuiSession();
    TRecordingCanvas rec(300, 200);
    const auto pic = Picture();
    Render(
        rec, true,
        [&](TPlotCanvas3D& c) {
            c.Brush().SetColor(0x00FF00);
            c.DrawBitmapOnPlane(TRect{0, 0, 32, 24}, pic.get(), cpZ, 0);
            // Drops what the picture recorded, so that only the calls of the rectangle are counted
            // below.
            rec.Clear();
            c.Rectangle(1, 1, 5, 5);
        },
        nullptr);
    const auto sel = rec.Recorder().Calls("SelectBrush");
    // The picture left the recolourable brush in the device. The canvas must notice this and
    // select its own brush once; with no selection here the rectangle would be filled with the
    // picture's last colour.
    ASSERT_EQ(sel.size(), 1u) << rec.Text();
}

}  // namespace
}  // namespace qmx::test
