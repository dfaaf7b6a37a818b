// The main window's size at start and on resize, and its resize handler's
// work after the form resizer scaled a control; the expected values are
// worked out by hand from the formulas of the resize handler.
#include <gtest/gtest.h>

#include "core/main_pages.h"
#include "core/main_state.h"
#include "modes/shell/window_layout.h"

namespace qmx {
namespace {

// Maximized in the settings, or a remembered size larger than the screen:
// maximized over 800 × 600, and remembered as maximized. A size the screen
// holds opens as it was left.
TEST(WindowSize, OpensAsRememberedWhenTheScreenHoldsIt) {
    struct TCase {
        bool maximized;
        int width, height, screenW, screenH;
        TWindowSize opens;
    };
    const TCase cases[] = {
        {true, 1100, 750, 1920, 1080, {true, 800, 600}},   {false, 1100, 750, 1920, 1080, {false, 1100, 750}},
        {false, 1100, 750, 1100, 750, {false, 1100, 750}}, {false, 1100, 750, 1099, 1080, {true, 800, 600}},
        {false, 1100, 750, 1920, 749, {true, 800, 600}},
    };
    for (const TCase& c : cases) {
        TMainFields f;
        f.WindowMaximized = c.maximized;
        f.WindowWidth = c.width;
        f.WindowHeight = c.height;
        EXPECT_EQ(WindowSizeToApply(f, c.screenW, c.screenH), c.opens)
            << c.width << "x" << c.height << " on " << c.screenW << "x" << c.screenH;
        EXPECT_EQ(f.WindowMaximized, c.opens.Maximized);
        EXPECT_EQ(f.WindowWidth, c.width);  // the size itself stays remembered
    }
}

TEST(WindowSize, AResizeIsRemembered) {
    TMainFields f;
    RecordWindowSize(f, 1100, 750, false);
    EXPECT_FALSE(f.WindowMaximized);
    EXPECT_EQ(f.WindowWidth, 1100);
    EXPECT_EQ(f.WindowHeight, 750);
    RecordWindowSize(f, 1280, 1024, true);
    EXPECT_TRUE(f.WindowMaximized);
    EXPECT_EQ(f.WindowWidth, 1280);
}

// By page and control: grids take 10 pt × the height ratio (truncated) on
// every page; the intro status is redrawn for its label; the menu page is
// laid out after every control; the readout display is a quarter of the
// window high (a fifth for 3D distance); the state bars are 19 px × the
// height ratio, except on the 3D chart, service and empty pages.
TEST(PostResize, EachPageAdjustsWhatProportionalScalingCannot) {
    using C = TResizedControl;
    struct TCase {
        int page;
        C control;
        double ratio;
        int windowHeight;
        int kind;
        TPostResizeStep step;
    };
    TPostResizeStep none;
    auto font = [](int size) {
        TPostResizeStep s;
        s.FontSize = size;
        return s;
    };
    auto height = [](int h) {
        TPostResizeStep s;
        s.Height = h;
        return s;
    };
    auto display = [](int fontHeight, int h) {
        TPostResizeStep s;
        s.FontHeight = fontHeight;
        s.Height = h;
        return s;
    };
    TPostResizeStep redraw;
    redraw.RedrawStartupStatus = true;
    TPostResizeStep menu;
    menu.MenuPanelResize = true;
    TPostResizeStep menuAndGrid = menu;
    menuAndGrid.FontSize = 12;
    const TCase cases[] = {
        // 1100 × 750 from 800 × 600: height ratio 1.25.
        {pgPositioningTable, C::StringGrid, 1.25, 750, 0, font(12)},
        {pgStraightness3D, C::StringGrid, 0.93, 558, 0, font(9)},
        {pgMenu, C::StringGrid, 1.25, 750, 0, menuAndGrid},
        {pgIntro, C::IntroStatusLabel, 1.25, 750, 0, redraw},
        {pgIntro, C::Other, 1.25, 750, 0, none},
        {pgIntro, C::PageStateBar, 1.25, 750, 0, none},
        {pgMenu, C::Other, 1.25, 750, 0, menu},
        {pgReadout, C::PageStateBar, 1.25, 750, 0, height(23)},
        {pgReadout, C::ReadoutDisplay, 1.25, 750, 0, display(-187, 177)},
        {pgReadout, C::ReadoutDisplay, 1.25, 750, 2, display(-187, 177)},
        {pgReadout, C::ReadoutDisplay, 1.25, 750, 1, display(-145, 130)},
        {pgReadout, C::ReadoutDisplay, 1.0, 600, 0, display(-150, 140)},
        {pgReadout, C::Other, 1.25, 750, 0, none},
        {pgVelocity, C::ReadoutDisplay, 1.25, 750, 0, none},
        {pgPositioning, C::PageStateBar, 1.7, 1020, 0, height(32)},
        {pgPositioningReport, C::PageStateBar, 1.25, 750, 0, height(23)},
        {pgPositioningTable, C::PageStateBar, 1.25, 750, 0, height(23)},
        {pgVelocity, C::PageStateBar, 1.25, 750, 0, height(23)},
        {pgStraightness, C::PageStateBar, 1.25, 750, 0, height(23)},
        {pgStraightness3D, C::PageStateBar, 1.25, 750, 0, none},
        {pgStraightnessTable, C::PageStateBar, 1.25, 750, 0, height(23)},
        {pgFlatness, C::PageStateBar, 1.25, 750, 0, height(23)},
        {pgFFT, C::PageStateBar, 1.0, 600, 0, height(19)},
        {pgService, C::PageStateBar, 1.25, 750, 0, none},
        {pgParallelism, C::PageStateBar, 1.25, 750, 0, none},
        {pgMPS, C::PageStateBar, 1.25, 750, 0, height(23)},
        {pgDynamic, C::PageStateBar, 2.0, 1200, 0, height(38)},
        {pgDynamic, C::Other, 2.0, 1200, 0, none},
    };
    for (const TCase& c : cases) {
        const TPostResizeStep got = FormResizerPostResize({c.page, c.control, c.ratio, c.windowHeight, c.kind});
        EXPECT_EQ(got, c.step) << "page " << c.page << " control " << static_cast<int>(c.control) << " ratio "
                               << c.ratio;
    }
}

}  // namespace
}  // namespace qmx
