/*
 * Turns a client width and a carousel position into a list of named placements, touching no
 * control itself. Four equal columns set the main widths, and the strip with its arrows fills the
 * first three.
 */
#include "modes/shell/menu_page.h"

#include <algorithm>

namespace qmx {

const TMenuPagePlacement* TMenuPageLayout::Find(std::string_view name) const {
    for (const TMenuPagePlacement& p : Placements)
        if (p.Name == name) return &p;
    return nullptr;
}

TMenuPageLayout MenuPanelResize(const TMenuPageInputs& in) {
    TMenuPageLayout out;
    const int cw = in.ClientWidth;
    // Four columns and five gaps of 16: a width of 1040 gives v = 240 and w = 186.
    const int v = (cw - 80) / 4;
    const int w = (3 * v - (2 * v / 3)) / 3;
    const int pos = std::clamp(in.CarouselPos, 0, kCarouselLastPos);
    out.CarouselPos = pos;
    auto& p = out.Placements;
    // The returned reference holds only until the next call, since emplace_back may move the
    // elements.
    auto place = [&p](std::string_view name, int left, int width) -> TMenuPagePlacement& {
        TMenuPagePlacement& placed = p.emplace_back();
        placed.Name = name;
        placed.Left = left;
        placed.Width = width;
        return placed;
    };
    place("MenuPanel", 0, cw);
    place("MenuGoraPanel", 16, cw - 32);
    place("MenuDolPanel", 16, cw - 32);
    place("MenuLinioweBitBtn", 16, v);
    place("MenuPozycjonowanieBitBtn", v + 32, v);
    place("MenuProstoliniowoscBitBtn", 2 * v + 48, v);
    place("RotaryBitBtn", 3 * v + 64, v);
    const int arrow = v / 3;
    place("StrzalkaLewoBitBtn", 16, arrow).Enabled = pos != 0;
    place("StrzalkaPrawoBitBtn", 3 * v + 64 - 16 - arrow, arrow).Enabled = pos != kCarouselLastPos;
    // Shifts the strip so that button pos lands right after the left arrow: at 1040, first is 104
    // for position 0 and -284 for 2, where button 2 again starts at 104.
    const int first = 16 + arrow + 8 - (w + 8) * pos;
    for (int i = 0; i < static_cast<int>(kCarouselButtons.size()); ++i) {
        TMenuPagePlacement& b = place(kCarouselButtons[i], first + i * (w + 8), w);
        b.Top = in.StripTop;
        b.Height = in.StripHeight;
        b.Visible = i >= pos && i <= pos + 2;
    }
    // Centred in the fourth column, with v / 12 free on either side.
    place("MenuKoniecBitBtn", v / 12 + 3 * v + 64, 5 * v / 6);
    place("MenuKonfiguracjaBitBtn", v / 12 + 3 * v + 64, 5 * v / 6);
    place("MenuNazwaLabel", 16, cw - 32);
    place("TypPolaczeniaLabel", cw - 8 - in.ConnectionLabelWidth, in.ConnectionLabelWidth);
    return out;
}

int StrzalkaLewoPos(int pos) { return pos > 0 ? pos - 1 : pos; }
int StrzalkaPrawoPos(int pos) { return pos < kCarouselLastPos ? pos + 1 : kCarouselLastPos; }

}  // namespace qmx
