// The one painter, resizer and click handler of the eight device-state
// status bars (readout, positioning, velocity, straightness, flatness, FFT,
// MPS, dynamic): five owner-drawn panels filled with the colour of the
// head's state, their texts bold and centred in a size that follows the
// bar's height, one fifth of the bar each, and a click that acts on the
// state of the panel under the mouse (modes/run/common/state_status_bar.h). The
// main window attaches each bar once; the handlers share one state that
// lives as long as the longest-lived bar. Window thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "modes/run/common/state_status_bar.h"
#include "platform/graphics/colors.h"

namespace qmx {

class TStatusBar;
class TStatusPanel;
class TCanvas;
struct TRect;

// What the bars read when they paint.
struct TStateBarSource {
    std::function<uint8_t()> DeviceState;
    std::function<bool()> BlinkPhase;  // StatusBlinkPhase
    std::function<bool()> RotaryConnected;  // IsRotaryTableConnected
    std::function<bool()> ReadingValid;  // IsReadingValid
    std::function<std::string(std::string_view key)> Text;  // GetLanguageText
};

// The colour a panel is filled with.
TColor StatePanelFill(TStatePanelColour colour);

class TStateStatusBars {
public:
    TStateStatusBars(TStateBarSource source, TStateBarHandlers handlers);

    // Five owner-drawn panels of one fifth each and the three handlers.
    void Attach(TStatusBar& bar);

    // The handlers every attached bar runs.
    static void DrawPanel(const TStateBarSource& source, TStatusBar& bar, TStatusPanel& panel, const TRect& rect);
    static void Resize(TStatusBar& bar);
    static void Click(const TStateBarSource& source, const TStateBarHandlers& handlers, TStatusBar& bar, int x);

private:
    struct TShared {
        TStateBarSource Source;
        TStateBarHandlers Handlers;
    };
    std::shared_ptr<const TShared> shared_;
};

}  // namespace qmx
