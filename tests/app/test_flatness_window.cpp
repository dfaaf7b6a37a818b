// The flatness-family page (page 10) on the main window: the map's mouse
// view through the platform's test input with its limits, the entry's
// device-state reset, the layout picture following the window's size, and
// the map's axis labels kept apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/engine/chart.h"
#include "core/main_pages.h"
#include "modes/pages/flatness/flatness_page_window.h"
#include "platform/controls/buttons.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/picture.h"
#include "series_edits.h"
#include "shell_fixture.h"

namespace qmx {
namespace {

class FlatnessWindowTest : public test::QuietShellTest {
protected:
    FlatnessWindowTest() : QuietShellTest("qmx_flatness_window_") {}

    TFlatnessPageWindow& MapPage(TMainForm& f) {
        f.SetBounds(0, 0, 1024, 740);
        f.Show();
        f.ModeButton(TModeButton::FlatnessMap)->Click();
        EXPECT_EQ(f.State().Modes.ProgramMode, pgFlatness);
        return *f.FlatnessPage();
    }
};

// A drag of n steps of (dx, dy) with one button, pressed at (x, y).
void Drag(TControl& c, TMouseButton button, TShiftState held, int x, int y, int dx, int dy, int n) {
    test_input::SendMouseDown(c, button, held, x, y);
    for (int i = 1; i <= n; ++i) test_input::SendMouseMove(c, button, held, x + dx * i, y + dy * i);
    test_input::SendMouseUp(c, button, {}, x + dx * n, y + dy * n);
}

// Each button's drag turns, zooms or shifts the view, and a long drag
// stops at the limits: rotation and elevation 270..360, zoom 50..150 %,
// the offsets within three times the chart's width and height.
TEST_F(FlatnessWindowTest, DragsWithEachButtonMoveTheViewAndStopAtTheLimits) {
    TMainForm& f = StartWindow();
    TFlatnessPageWindow& p = MapPage(f);
    TChart& map = *p.MapaPlaskosciWykresChart;
    ASSERT_TRUE(map.GetVisible());
    const int w = map.GetWidth(), h = map.GetHeight();
    const int x = w / 2, y = h / 2;
    const TMapView3D start = p.MapView();
    ASSERT_EQ(start.Rotation, 310);
    ASSERT_EQ(start.Elevation, 335);

    // Left: 5 right and 4 up turns by +5 and raises by +4.
    Drag(map, mbLeft, {ssLeft}, x, y, 1, -1, 5);
    Drag(map, mbLeft, {ssLeft}, x, y, 0, -1, 3);
    TMapView3D v = p.MapView();
    EXPECT_EQ(v.Rotation, 315);
    EXPECT_EQ(v.Elevation, 343);
    // Far to the right and up, then far to the left and down.
    Drag(map, mbLeft, {ssLeft}, x, y, 20, -20, 10);
    v = p.MapView();
    EXPECT_EQ(v.Rotation, 360);
    EXPECT_EQ(v.Elevation, 360);
    Drag(map, mbLeft, {ssLeft}, x, y, -20, 20, 10);
    v = p.MapView();
    EXPECT_EQ(v.Rotation, 270);
    EXPECT_EQ(v.Elevation, 270);

    // Right: up zooms in, down out; 50..150.
    const double zoom = v.Zoom;
    Drag(map, mbRight, {ssRight}, x, y, 0, -2, 4);
    EXPECT_EQ(p.MapView().Zoom, std::min(150.0, zoom + 8));
    Drag(map, mbRight, {ssRight}, x, y, 0, -30, 10);
    EXPECT_EQ(p.MapView().Zoom, 150);
    Drag(map, mbRight, {ssRight}, x, y, 0, 30, 10);
    EXPECT_EQ(p.MapView().Zoom, 50);

    // Middle: the offsets follow the mouse, up to three chart sizes.
    Drag(map, mbMiddle, {ssMiddle}, x, y, 3, 2, 5);
    v = p.MapView();
    EXPECT_EQ(v.HorizOffset, 15);
    EXPECT_EQ(v.VertOffset, 10);
    for (int k = 0; k < 8; ++k) Drag(map, mbMiddle, {ssMiddle}, 0, 0, w / 2, h / 2, 2);
    v = p.MapView();
    EXPECT_EQ(v.HorizOffset, 3 * w);
    EXPECT_EQ(v.VertOffset, 3 * h);
    for (int k = 0; k < 16; ++k) Drag(map, mbMiddle, {ssMiddle}, w, h, -w / 2, -h / 2, 2);
    v = p.MapView();
    EXPECT_EQ(v.HorizOffset, -3 * w);
    EXPECT_EQ(v.VertOffset, -3 * h);

    // A move without a button changes nothing.
    const TMapView3D held = p.MapView();
    test_input::SendMouseMove(map, mbLeft, {}, x + 50, y + 50);
    EXPECT_EQ(p.MapView(), held);
    f.Close();
}

// Every entry clears the device state, so that the status bar shows the
// head's state afresh.
TEST_F(FlatnessWindowTest, TheEntryClearsTheDeviceState) {
    TMainForm& f = StartWindow();
    TFlatnessPageWindow& p = MapPage(f);
    for (const uint8_t state : {uint8_t{3}, uint8_t{6}}) {
        shell_->Link().Acquisition.DeviceState = state;
        p.Logic().ShowFlatnessPage(false);
        EXPECT_EQ(shell_->Link().Acquisition.DeviceState.load(), 0) << int(state);
    }
    shell_->Link().Acquisition.DeviceState = 2;
    f.ModeButton(TModeButton::Squareness)->Click();
    EXPECT_EQ(shell_->Link().Acquisition.DeviceState.load(), 0);
    f.Close();
}

// The layout picture follows the window: a larger window gives a larger
// square, drawn again at the new size (the envelope's right-hand edge line
// lies the margin inside the new right edge), and a smaller one shrinks it.
TEST_F(FlatnessWindowTest, TheLayoutPictureIsDrawnAgainAtTheWindowsNewSize) {
    TMainForm& f = StartWindow();
    TFlatnessPageWindow& p = MapPage(f);
    TImage& image = *p.MapaPlaskosciParametryMapaImage;
    auto drawnAtSize = [&](const char* when) {
        const int w = image.GetWidth(), h = image.GetHeight();
        TBitmap& picture = image.Picture().Bitmap();
        EXPECT_EQ(picture.GetWidth(), w) << when;
        EXPECT_EQ(picture.GetHeight(), h) << when;
        // Line 6 of the envelope: the right-hand edge, black.
        EXPECT_EQ(picture.Canvas().GetPixel(w - kLayoutMargin, h / 4), clBlack) << when;
        EXPECT_EQ(picture.Canvas().GetPixel(w - kLayoutMargin + 3, h / 4), clWhite) << when;
        // The group of selectors stays below the picture.
        EXPECT_GE(p.MapaPlaskosciParametryMapaGroupBox->GetTop(), image.GetTop() + h) << when;
        return w;
    };
    const int small = drawnAtSize("1024 x 740");
    f.SetBounds(0, 0, 1600, 1100);
    test_input::ProcessEvents();
    const int large = drawnAtSize("1600 x 1100");
    EXPECT_GT(large, small + 40);
    f.SetBounds(0, 0, 1100, 800);
    test_input::ProcessEvents();
    const int back = drawnAtSize("1100 x 800");
    EXPECT_LT(back, large);
    f.Close();
}

// The chart editor changes the type of the map's line series and of the
// axis charts' series, deletes them, clones and deletes them, or changes
// their type and back; the map and the axis charts then drawn again, and the
// page closed: a replaced series holds its line (a 2D one X and Y), a
// removed one is not written, none is freed twice.
TEST_F(FlatnessWindowTest, AfterTheChartEditorReplacedOrRemovedASeriesTheChartsAreDrawnAsTheyNowAre) {
    std::vector<std::string> mapNames = {"MapaPlaskosciPomiarPoint3DSeries"};
    for (int i = 1; i <= 16; ++i) mapNames.push_back("MapaPlaskosciLinia" + std::to_string(i) + "Point3DSeries");
    TFlatnessMapView map;
    for (auto& line : map.Lines) line = {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}};
    map.Highlight = {{0, 1, 1}, {1, 1, 2}, {2, 1, 3}};
    TAxisChartData axis;
    axis.Points = {{0, 1}, {1, 2}, {2, 3}};
    for (const test::TSeriesEdit& edit : test::SeriesEdits()) {
        SCOPED_TRACE(edit.Name);
        TMainForm& f = StartWindow();
        TFlatnessPageWindow& w = MapPage(f);
        const TChartEditorContext& context = *f.ChartEditor1->Context();
        test::EditSeries(*w.MapaPlaskosciWykresChart, context, edit, mapNames);
        test::EditSeries(*w.OsPierwszaWykresChart, context, edit,
                         {"ProstopadloscOsPierwszaLiniaZeraLineSeries", "ProstopadloscOsPierwszaPomiarLineSeries"});
        test::EditSeries(*w.OsDrugaWykresChart, context, edit,
                         {"ProstopadloscOsDrugaLiniaZeraLineSeries", "ProstopadloscOsDrugaPomiarLineSeries"});
        w.MapDrawn(map);
        w.AxisChartsDrawn(axis, axis);
        for (const std::string& name : mapNames) {
            TChartSeries* now = test::SeriesNamed(*w.MapaPlaskosciWykresChart, name);
            EXPECT_EQ(now == nullptr, edit.Removes) << name;
            if (now) EXPECT_EQ(now->PointCount(), 3) << name;
        }
        for (const auto& [chart, name] :
             {std::pair{w.OsPierwszaWykresChart, "ProstopadloscOsPierwszaPomiarLineSeries"},
              {w.OsDrugaWykresChart, "ProstopadloscOsDrugaPomiarLineSeries"}}) {
            TChartSeries* now = test::SeriesNamed(*chart, name);
            EXPECT_EQ(now == nullptr, edit.Removes) << name;
            if (now) EXPECT_EQ(now->PointCount(), 3) << name;
        }
        shell_.reset();
    }
}

}  // namespace
}  // namespace qmx
