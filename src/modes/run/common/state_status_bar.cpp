/*
 * Decides what colour each panel of the state bar has and what a click on it does. A panel number,
 * as StatePanelAt finds it from a position, and a device state code select the colour and the
 * click action; RunStateBarAction then carries the action out through the caller's handlers.
 * Nothing is remembered between calls, so a panel blinks only if the caller keeps flipping the
 * phase and asking again. A panel number out of range gets an empty key, the button face and no
 * action.
 */
#include "modes/run/common/state_status_bar.h"

#include <cmath>

namespace qmx {

namespace {

// Indexed by panel number, so the order must match the panel cases in the switches below.
constexpr const char* kPanelKeys[kStatePanelCount] = {"StatusBarConn", "StatusBarLaser", "StatusBarSignal",
                                                      "StatusBarVel", "StatusBarRotLink"};

constexpr int kMainGroup = 0xB0;
constexpr int kClearStabilisationWarning = 144;
constexpr int kHeadOn = 145;

using C = TStatePanelColour;

// Red in the blink phase 1, button face in phase 0.
C Blink(bool phase) { return phase ? C::Red : C::ButtonFace; }

}  // namespace

const char* StatePanelKey(int panel) { return panel >= 0 && panel < kStatePanelCount ? kPanelKeys[panel] : ""; }

// On panels 0 to 3 a state code without a case shows green, so a new code that is not a good state
// needs its own case. On panel 4 such codes depend on the two rotary flags instead.
TStatePanelColour StatePanelColour(int panel, uint8_t s, bool phase, bool rotaryConnected, bool readingValid) {
    switch (panel) {
        case 0: return s == 1 ? C::Red : C::Green;
        case 1:
            switch (s) {
                case 1: return C::ButtonFace;
                case 2: return C::Red;
                case 3: return Blink(phase);
                case 4: return C::Yellow;
                default: return C::Green;
            }
        case 2:
            switch (s) {
                case 1:
                case 2:
                case 3: return C::ButtonFace;
                case 6:
                case 8: return Blink(phase);
                default: return C::Green;
            }
        case 3:
            switch (s) {
                case 1:
                case 2:
                case 3: return C::ButtonFace;
                // With state 8 and phase 1, panel 2 is red while this one shows the button face;
                // the next phase swaps them.
                case 5: return Blink(phase);
                // Against panel 2, so the two alternate.
                case 8: return Blink(!phase);
                default: return C::Green;
            }
        case 4:
            switch (s) {
                case 1:
                case 10: return C::Yellow;
                case 9: return C::ButtonFace;
                default:
                    if (!rotaryConnected) return C::ButtonFace;
                    return readingValid ? C::Green : C::Yellow;
            }
        default: return C::ButtonFace;
    }
}

// Whole pixels: 503 over five panels gives 100 each and leaves 3 over.
int StatePanelWidth(int barWidth) { return barWidth / kStatePanelCount; }

// A panel's right edge belongs to the next one: with widths 100 and 100, x = 100 gives panel 1.
// Anything past the last edge counts as the last panel, and no widths at all give -1.
int StatePanelAt(std::span<const int> widths, int x) {
    if (widths.empty()) return -1;
    int sum = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        sum += widths[i];
        if (sum > x) return static_cast<int>(i);
    }
    return static_cast<int>(widths.size()) - 1;
}

// Ten units for a height of 19, cut down to a whole number: 30 gives 15.78 and so 15.
int StateBarFontSize(int barHeight) { return static_cast<int>(std::trunc(barHeight / 19.0 * 10)); }

TStateBarAction StateBarClickAction(int panel, uint8_t s) {
    switch (panel) {
        case 0: return s == 1 ? TStateBarAction::OpenConfiguration : TStateBarAction::None;
        case 1:
            if (s == 4) return TStateBarAction::ClearStabilisationWarning;
            if (s == 2) return TStateBarAction::SwitchHeadOn;
            return TStateBarAction::None;
        case 2:
        // Both panels answer to the same three states, so a click works on either, even where its
        // own colour is green, as panel 2 is in state 5.
        case 3: return s == 5 || s == 6 || s == 8 ? TStateBarAction::ReenterMode : TStateBarAction::None;
        default: return TStateBarAction::None;
    }
}

void RunStateBarAction(TStateBarAction action, const TStateBarHandlers& h) {
    switch (action) {
        case TStateBarAction::None: return;
        case TStateBarAction::OpenConfiguration:
            if (h.ShowConfigurationDialog) h.ShowConfigurationDialog();
            return;
        case TStateBarAction::ClearStabilisationWarning:
            if (h.WyslijRamke) h.WyslijRamke(kMainGroup, kClearStabilisationWarning, 0, 0);
            return;
        case TStateBarAction::SwitchHeadOn:
            if (h.WyslijRamke) h.WyslijRamke(kMainGroup, kHeadOn, 0, 0);
            // The wait stands between switching on and entering the mode again, so that the mode
            // does not start on a head that has only just been sent the command.
            if (h.Sleep) h.Sleep(kHeadOnSettleMs);
            if (h.ReenterCurrentMode) h.ReenterCurrentMode();
            return;
        case TStateBarAction::ReenterMode:
            if (h.ReenterCurrentMode) h.ReenterCurrentMode();
            return;
    }
}

}  // namespace qmx
