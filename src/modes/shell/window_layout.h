// The main window's size and its resize handling without the window: the
// size and state it opens with, what a change of its size records for the
// settings file, and what the resize handler does after the form resizer has
// scaled one control.
#pragma once

#include <optional>

namespace qmx {

struct TMainFields;

// The main window's least size, and the size it is given before it is
// maximized (also the size the form resizer captures its layout at).
inline constexpr int kMainWindowWidth = 800;
inline constexpr int kMainWindowHeight = 600;

struct TWindowSize {
    bool Maximized = true;
    int Width = kMainWindowWidth;
    int Height = kMainWindowHeight;
    bool operator==(const TWindowSize&) const = default;
};

// The size and state the window opens with: maximized (over 800 × 600) when
// the settings say so or when the remembered size does not fit the screen
// (which is then remembered as maximized), else the remembered size.
TWindowSize WindowSizeToApply(TMainFields& fields, int screenWidth, int screenHeight);

// The window's size changed: its size and whether it is maximized are what
// the settings file gets ("Display_Width", "Display_Height",
// "Display_Auto_Resolution").
void RecordWindowSize(TMainFields& fields, int width, int height, bool maximized);

// The control the form resizer has just scaled, as the resize handler sees it.
enum class TResizedControl {
    Other,
    StringGrid,  // any page's string grid
    IntroStatusLabel,  // the intro page's status text (WstepLabel)
    PageStateBar,  // the device-state status bar of the page shown
    ReadoutDisplay,  // the readout page's display (LinioweWyswietlaczDisplay)
};

struct TPostResizeInput {
    int Page = 0;  // the page shown
    TResizedControl Control = TResizedControl::Other;
    double HeightRatio = 1.0;
    int WindowHeight = kMainWindowHeight;
    int MeasurementKind = 0;  // 1: 3D distance
};

// What the resize handler does for that control.
struct TPostResizeStep {
    std::optional<int> FontSize;  // a string grid's font size (points)
    std::optional<int> FontHeight;  // the display's font height (pixels; negative: character height)
    std::optional<int> Height;  // the state bar's or the display's height
    bool RedrawStartupStatus = false;  // the intro page's status text, with its darkened patch
    bool MenuPanelResize = false;  // the menu page's layout
    bool operator==(const TPostResizeStep&) const = default;
};

// The resizer's post-resize event of the main window, for the parts that
// exist before the measuring pages: the string grids' fonts, the intro
// status, the menu page's layout, the readout's state bar and display and
// every page's state bar. (The pages' grid column layouts come with the
// pages.)
TPostResizeStep FormResizerPostResize(const TPostResizeInput& in);

}  // namespace qmx
