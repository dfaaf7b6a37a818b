// The device-state status bar every measuring page shows at its foot: five
// panels (link, laser, signal, velocity, rotary table) coloured by the head's
// DeviceState, a blink phase for the states that want attention, and a click
// on a panel that acts on the state it shows. Window-free: the colour, the
// panel under a click, the action, the panel widths and the font size are
// pure functions; the window's painter (modes/pages/common/state_status_bar.h)
// draws with them. Window thread.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace qmx {

inline constexpr int kStatePanelCount = 5;

// The language key of a panel's text ("StatusBarConn" … "StatusBarRotLink").
const char* StatePanelKey(int panel);

enum class TStatePanelColour : uint8_t { ButtonFace, Red, Green, Yellow };

// The colour of panel 0..4 in a device state. blinkPhase: the connection-type
// timer's StatusBlinkPhase; rotaryConnected and readingValid: the rotary
// table's link and its reading (panel 4 only).
TStatePanelColour StatePanelColour(int panel, uint8_t deviceState, bool blinkPhase, bool rotaryConnected,
                                   bool readingValid);

// Every panel's width in a bar of barWidth pixels: one fifth, truncated.
int StatePanelWidth(int barWidth);

// The panel under x: the first whose running sum of widths exceeds x; right
// of all of them, the last. An empty list gives -1.
int StatePanelAt(std::span<const int> widths, int x);

// The point size of the panels' texts in a bar of barHeight pixels:
// trunc(barHeight / 19 × 10), so the design's 19-pixel bar writes in 10 points.
int StateBarFontSize(int barHeight);

enum class TStateBarAction : uint8_t {
    None,
    OpenConfiguration,  // no link: the configuration dialog
    ClearStabilisationWarning,  // (0xB0, 144, 0, 0)
    SwitchHeadOn,  // (0xB0, 145, 0, 0), 50 ms, the page entered again
    ReenterMode,  // overspeed or low signal: the page entered again
};

// What a click on a panel does in a device state.
TStateBarAction StateBarClickAction(int panel, uint8_t deviceState);

// What the actions need of the window and the link.
struct TStateBarHandlers {
    std::function<void()> ShowConfigurationDialog;
    std::function<void(int group, int command, int p1, int p2)> WyslijRamke;
    std::function<void(int ms)> Sleep;
    std::function<void()> ReenterCurrentMode;
};

inline constexpr int kHeadOnSettleMs = 50;

// Carries an action out; handlers left empty are skipped.
void RunStateBarAction(TStateBarAction action, const TStateBarHandlers& handlers);

}  // namespace qmx
