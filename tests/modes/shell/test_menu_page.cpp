// The main-menu page's layout at two widths, the carousel at every
// position and at a stored 6, and its arrows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modes/shell/menu_page.h"

namespace qmx {
namespace {

struct TPlace {
    const char* name;
    int left, width;
};

TMenuPageInputs Inputs(int clientWidth, int pos) {
    TMenuPageInputs in;
    in.ClientWidth = clientWidth;
    in.CarouselPos = pos;
    in.StripTop = 300;
    in.StripHeight = 90;
    in.ConnectionLabelWidth = 70;
    return in;
}

// Worked by hand from the layout's description: CW 1280 gives V = 300,
// W = (900 - 200) div 3 = 233, arrows 100 wide; CW 800 gives V = 180,
// W = (540 - 120) div 3 = 140, arrows 60 wide.
TEST(MenuPanelResize, PlacesAtTwoWidths) {
    struct TCase {
        int cw;
        std::vector<TPlace> places;
    };
    const TCase cases[] = {
        {1280,
         {{"MenuPanel", 0, 1280},
          {"MenuGoraPanel", 16, 1248},
          {"MenuDolPanel", 16, 1248},
          {"MenuLinioweBitBtn", 16, 300},
          {"MenuPozycjonowanieBitBtn", 332, 300},
          {"MenuProstoliniowoscBitBtn", 648, 300},
          {"RotaryBitBtn", 964, 300},
          {"StrzalkaLewoBitBtn", 16, 100},
          {"StrzalkaPrawoBitBtn", 848, 100},
          {"MenuPredkoscBitBtn", 124, 233},
          {"MenuFFTBitBtn", 365, 233},
          {"DynamicBitBtn", 606, 233},
          {"MPSBitBtn", 1811, 233},
          {"MenuKoniecBitBtn", 989, 250},
          {"MenuKonfiguracjaBitBtn", 989, 250},
          {"MenuNazwaLabel", 16, 1248},
          {"TypPolaczeniaLabel", 1202, 70}}},
        {800,
         {{"MenuPanel", 0, 800},
          {"MenuGoraPanel", 16, 768},
          {"MenuLinioweBitBtn", 16, 180},
          {"MenuPozycjonowanieBitBtn", 212, 180},
          {"MenuProstoliniowoscBitBtn", 408, 180},
          {"RotaryBitBtn", 604, 180},
          {"StrzalkaLewoBitBtn", 16, 60},
          {"StrzalkaPrawoBitBtn", 528, 60},
          {"MenuPredkoscBitBtn", 84, 140},
          {"MenuFFTBitBtn", 232, 140},
          {"DynamicBitBtn", 380, 140},
          {"MenuKoniecBitBtn", 619, 150},
          {"TypPolaczeniaLabel", 722, 70}}},
    };
    for (const TCase& c : cases) {
        const TMenuPageLayout layout = MenuPanelResize(Inputs(c.cw, 0));
        for (const TPlace& p : c.places) {
            SCOPED_TRACE(std::to_string(c.cw) + " " + p.name);
            const TMenuPagePlacement* placed = layout.Find(p.name);
            ASSERT_NE(placed, nullptr);
            EXPECT_EQ(placed->Left, p.left);
            EXPECT_EQ(placed->Width, p.width);
        }
        for (std::string_view b : kCarouselButtons) {
            EXPECT_EQ(layout.Find(b)->Top, 300);
            EXPECT_EQ(layout.Find(b)->Height, 90);
        }
    }
}

// Position p shows strip buttons p..p+2, the first of them right of the left
// arrow; the arrows are disabled at the ends. A stored 7 is laid out as 6.
TEST(MenuPanelResize, CarouselPositions) {
    for (int stored = 0; stored <= 7; ++stored) {
        SCOPED_TRACE(stored);
        const int p = stored == 7 ? 6 : stored;
        const TMenuPageLayout layout = MenuPanelResize(Inputs(800, stored));
        EXPECT_EQ(layout.CarouselPos, p);
        int visible = 0;
        for (int i = 0; i < 9; ++i) {
            const TMenuPagePlacement& b = *layout.Find(kCarouselButtons[i]);
            const bool shown = i >= p && i <= p + 2;
            EXPECT_EQ(*b.Visible, shown) << kCarouselButtons[i];
            visible += shown;
            // 148 = W + 8 apart; the first shown one at the left arrow's
            // right edge + 8.
            EXPECT_EQ(b.Left, 84 + (i - p) * 148) << kCarouselButtons[i];
        }
        EXPECT_EQ(visible, 3);
        EXPECT_EQ(*layout.Find("StrzalkaLewoBitBtn")->Enabled, p != 0);
        EXPECT_EQ(*layout.Find("StrzalkaPrawoBitBtn")->Enabled, p != 6);
    }
    // At 5: squareness, pitch/yaw and MPS.
    const TMenuPageLayout last = MenuPanelResize(Inputs(1280, 5));
    std::vector<std::string_view> shown;
    for (std::string_view b : kCarouselButtons)
        if (*last.Find(b)->Visible) shown.push_back(b);
    EXPECT_EQ(shown, (std::vector<std::string_view>{"ProstopadloscBitBtn", "MenuPitchBitBtn", "MPSBitBtn"}));
    // At 6: pitch/yaw, MPS and circularity.
    shown.clear();
    const TMenuPageLayout end = MenuPanelResize(Inputs(1280, 6));
    for (std::string_view b : kCarouselButtons)
        if (*end.Find(b)->Visible) shown.push_back(b);
    EXPECT_EQ(shown, (std::vector<std::string_view>{"MenuPitchBitBtn", "MPSBitBtn", "CyrkulacjaBitBtn"}));
    EXPECT_EQ(MenuPanelResize(Inputs(800, -1)).CarouselPos, 0);
}

// The arrows walk 0..6 and stop at the ends; all nine buttons are reached.
TEST(MenuPanelResize, ArrowsWalkTheStrip) {
    int pos = 0;
    std::vector<bool> reached(9, false);
    for (int i = 0; i < 9; ++i) {
        const TMenuPageLayout layout = MenuPanelResize(Inputs(1024, pos));
        for (int b = 0; b < 9; ++b)
            if (*layout.Find(kCarouselButtons[b])->Visible) reached[b] = true;
        pos = StrzalkaPrawoPos(pos);
    }
    EXPECT_EQ(pos, 6);
    EXPECT_EQ(reached, std::vector<bool>(9, true));
    for (int i = 0; i < 9; ++i) pos = StrzalkaLewoPos(pos);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(StrzalkaPrawoPos(7), 6);
}

}  // namespace
}  // namespace qmx
