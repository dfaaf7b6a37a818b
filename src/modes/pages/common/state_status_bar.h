// The one painter, resizer and click handler of the eight device-state
// status bars (readout, positioning, velocity, straightness, flatness, FFT,
// MPS, dynamic): five owner-drawn panels filled with the colour of the
// head's state, their texts bold and centred in a size that follows the
// bar's height, one fifth of the bar each, and a click that acts on the
// state of the panel under the mouse (modes/run/common/state_status_bar.h). The
// main window attaches each bar once; the handlers share one state that
// lives as long as the longest-lived bar. Window thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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

    // Repaints an attached bar when a panel's colour or text by the source
    // now differs from what it was last drawn with. The signal thread asks
    // after every frame while any condition holds (a rotary table not
    // attached is one), yet the bar changes only with the state or the
    // blink phase: a repaint of the same picture is a paint and a flush to
    // the display for nothing.
    void RepaintIfChanged(TStatusBar& bar);

    // What a panel is drawn with.
    struct TPanelLook {
        TStatePanelColour Colour = TStatePanelColour::ButtonFace;
        std::string Text;
        bool operator==(const TPanelLook&) const = default;
    };
    static TPanelLook PanelLook(const TStateBarSource& source, int panel);
    // What every attached bar's panel shows now.
    TPanelLook Look(int panel) const { return PanelLook(shared_->Source, panel); }

    // The handlers every attached bar runs; DrawPanel returns what it drew.
    static TPanelLook DrawPanel(const TStateBarSource& source, TStatusBar& bar, TStatusPanel& panel, const TRect& rect);
    static void Resize(TStatusBar& bar);
    static void Click(const TStateBarSource& source, const TStateBarHandlers& handlers, TStatusBar& bar, int x);

private:
    // Each panel's look as last drawn, per bar (none before its first paint).
    using TDrawnLooks = std::array<std::optional<TPanelLook>, kStatePanelCount>;
    struct TShared {
        TStateBarSource Source;
        TStateBarHandlers Handlers;
        std::map<const TStatusBar*, TDrawnLooks> Drawn;
    };
    std::shared_ptr<TShared> shared_;
};

}  // namespace qmx
