// The main-menu page without the window: where its mode buttons go for a
// client width, which three buttons of the carousel strip are shown, and
// the carousel's arrows.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/mode_operations.h"

namespace qmx {

// The carousel strip, left to right: the mode buttons from the first of the
// strip on.
inline constexpr auto kCarouselButtons = [] {
    constexpr size_t first = static_cast<size_t>(TModeButton::Velocity);
    std::array<std::string_view, kModeButtonNames.size() - first> strip{};
    for (size_t i = 0; i < strip.size(); ++i) strip[i] = kModeButtonNames[first + i];
    return strip;
}();
// Positions 0..6 show three strip buttons each, the last one ending with
// "Kołowość".
inline constexpr int kCarouselLastPos = 6;

// One control's place. Left and Width always; the rest only when the
// layout sets them.
struct TMenuPagePlacement {
    std::string_view Name;
    int Left = 0;
    int Width = 0;
    std::optional<int> Top, Height;
    std::optional<bool> Visible, Enabled;
};

struct TMenuPageInputs {
    int ClientWidth = 0;
    int CarouselPos = 0;
    // The strip takes the top and height of MenuPredkoscBitBtn.
    int StripTop = 0;
    int StripHeight = 0;
    int ConnectionLabelWidth = 0;  // TypPolaczeniaLabel
};

struct TMenuPageLayout {
    // The position laid out: a stored position past the last one is laid
    // out (and kept) as the last, so the strip never runs off its end.
    int CarouselPos = 0;
    std::vector<TMenuPagePlacement> Placements;
    const TMenuPagePlacement* Find(std::string_view name) const;
};

TMenuPageLayout MenuPanelResize(const TMenuPageInputs& in);

// The arrows: the new position (the left one down to 0, the right one up
// to the last).
int StrzalkaLewoPos(int pos);
int StrzalkaPrawoPos(int pos);

}  // namespace qmx
