/*
 * Decides the main window's opening size and what to adjust after one control has been scaled,
 * without touching the window itself. Size and maximized state live in the main fields: opening
 * reads them and may change them, and a later size change overwrites them. The resize step only
 * returns values, where an unset one means no adjustment.
 */
#include "modes/shell/window_layout.h"

#include <cmath>

#include "core/main_pages.h"
#include "core/main_state.h"

namespace qmx {

namespace {

int TruncToInt(double v) { return static_cast<int>(std::trunc(v)); }

// Pages whose state bar follows the window's height (the 3D straightness
// chart shares its bar with the straightness page but leaves it alone).
bool StateBarFollows(int page) {
    switch (page) {
        case pgReadout:
        case pgPositioning:
        case pgPositioningReport:
        case pgPositioningTable:
        case pgVelocity:
        case pgStraightness:
        case pgStraightnessTable:
        case pgFlatness:
        case pgFFT:
        case pgMPS:
        case pgDynamic: return true;
        default: return false;
    }
}

}  // namespace

TWindowSize WindowSizeToApply(TMainFields& f, int screenWidth, int screenHeight) {
    // Both dimensions must fit, and a size equal to the screen's counts as fitting.
    if (!f.WindowMaximized && screenWidth >= f.WindowWidth && screenHeight >= f.WindowHeight)
        return {false, f.WindowWidth, f.WindowHeight};
    // Also a remembered size that does not fit this screen.
    f.WindowMaximized = true;
    // The remembered width and height stay in the fields; only the flag changes, so a later call
    // maximizes even on a larger screen.
    return {true, kMainWindowWidth, kMainWindowHeight};
}

void RecordWindowSize(TMainFields& f, int width, int height, bool maximized) {
    f.WindowWidth = width;
    f.WindowHeight = height;
    f.WindowMaximized = maximized;
}

TPostResizeStep FormResizerPostResize(const TPostResizeInput& in) {
    TPostResizeStep step;
    // Applies on every page. The fraction is cut off: a ratio of 1.25 gives 12.
    if (in.Control == TResizedControl::StringGrid) step.FontSize = TruncToInt(10 * in.HeightRatio);
    switch (in.Page) {
        case pgIntro: step.RedrawStartupStatus = in.Control == TResizedControl::IntroStatusLabel; break;
        case pgMenu: step.MenuPanelResize = true; break;
        case pgReadout:
            if (in.Control == TResizedControl::ReadoutDisplay) {
                const int h = in.WindowHeight;
                if (in.MeasurementKind == 1) {
                    // Kind 1 gets a smaller display: at a window height of 600 the font is -115
                    // and the height 100, against -150 and 140 for the others.
                    step.FontHeight = -(h / 5) + 5;
                    step.Height = h / 5 - 20;
                } else {
                    step.FontHeight = -(h / 4);
                    step.Height = h / 4 - 10;
                }
            }
            break;
        default: break;
    }
    // Runs after the page switch because it covers many pages. A ratio of 1.25 gives 23 from
    // 23.75.
    if (in.Control == TResizedControl::PageStateBar && StateBarFollows(in.Page))
        step.Height = TruncToInt(19 * in.HeightRatio);
    return step;
}

}  // namespace qmx
