// Renders the fourteen pointer styles into a PNG named on the command line:
// a flat row, a row in an orthogonal 3D view (cubes, pyramids, shapes on the
// front) and a flat row with a hatched brush and a hidden pen. For looking at.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "charts/canvas/effects.h"
#include "charts/engine/series.h"
#include "platform/controls/gui_session.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/streams.h"
#include "test_util/png_sheet.h"

namespace qmx {
namespace {

// Draws three rows of markers and saves them as one PNG. Run sets up a wide canvas and calls Row
// once per row, each time with its own TSeriesPointer, while Row steps through the styles by
// number. The 3D row goes to a second canvas with its own projection, and its finished buffer is
// then copied into the gap between the two flat rows.
constexpr int kStyles = 14;
constexpr int kStep = 60;
constexpr int kWidth = 40 + kStyles * kStep;
constexpr int kRow = 90;

// Lets a pointer be drawn with no chart behind it: the panel is null and the depths are fixed. The
// far depth of 20 matches the depth passed to CalcProjectionCenter in Run, so change both
// together.
struct SheetSeries : ISeriesPointerOwner {
    TCustomPlotPanel* PointerChart() const override { return nullptr; }
    int DepthStart() const override { return 0; }
    int DepthMiddle() const override { return 10; }
    int DepthEnd() const override { return 20; }
};

TColor StyleColor(int i) {
    static const TColor colors[] = {RGB(220, 60, 60),  RGB(60, 160, 60),  RGB(60, 100, 220), RGB(230, 170, 30),
                                    RGB(160, 60, 200), RGB(30, 170, 190), RGB(240, 120, 30)};
    // Seven colours serve fourteen styles, so they repeat: style 9 gets entry 2. The index must
    // not be negative.
    return colors[i % 7];
}

void Row(TCanvas3D& c, TSeriesPointer& p, bool is3D, int y) {
    for (int i = 0; i < kStyles; ++i) {
        const int x = 50 + i * kStep;
        p.PrepareCanvas(c, StyleColor(i));
        p.DrawShape(c, is3D, x, y, p.GetHorizSize(), p.GetVertSize(), static_cast<TSeriesPointerStyle>(i),
                    StyleColor(i));
    }
}

int Run(const std::string& path) {
    TGuiSession session(true);
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    SheetSeries series;

    TPlotCanvas3D c(&lib);
    const TRect all = c.InitProjection(nullptr, nullptr, kColorWhite, false, TRect{0, 0, kWidth, 3 * kRow + 10});
    c.ResetDrawingState();
    c.Brush().SetColor(kColorWhite);
    c.FillRect(all);
    TPlotFont font({}, &lib);
    c.Brush().SetStyle(bsClear);
    c.SelectFont(font);
    // Each label starts 25 pixels left of its marker's x and keeps at most eight characters after
    // the two-character enum prefix.
    for (int i = 0; i < kStyles; ++i)
        c.TextOut(50 + i * kStep - 25, 10, std::string(qmxEnumNames_TSeriesPointerStyle[i].substr(2, 8)));

    TSeriesPointer flat(&series);
    flat.SetSize(10);
    Row(c, flat, false, 60);

    TSeriesPointer hatched(&series);
    hatched.SetSize(10);
    hatched.Brush().SetStyle(bsDiagCross);
    hatched.Brush().SetBackColor(RGB(255, 255, 200));
    hatched.Pen().SetVisible(false);
    Row(c, hatched, false, 60 + 2 * kRow);

    // The 3D row in its own orthogonal view.
    TPlotCanvas3D d(&lib);
    TView3DOptions view;
    view.SetOrthogonal(true);
    const TRect r = d.InitProjection(nullptr, &view, kColorWhite, true, TRect{0, 0, kWidth, kRow});
    d.ResetDrawingState();
    d.Brush().SetColor(RGB(245, 245, 250));
    d.Pen().SetStyle(psClear);
    d.FillRect(r);
    d.CalcProjectionCenter(20, r, r);
    TSeriesPointer cube(&series);
    cube.SetSize(10);
    Row(d, cube, true, kRow / 2);
    // Pixels are copied here, so the 3D row must already be drawn. Its marker centres at y 45 land
    // at 105 + 45 = 150, midway between the flat rows at 60 and 240.
    c.Draw(0, kRow + 15, d.BufferBitmap());

    test::SavePngFile(*c.BufferBitmap(), path);
    return 0;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
    return qmx::test::SheetMain(argc, argv, "pointer sheet", [](const std::string& path) { return qmx::Run(path); });
}
