// A positioning configuration put into force: the menu items clicked as the
// operator would, only the switches that differ toggled, and the working
// state copied.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/main_state.h"
#include "evaluation/positioning_readings.h"
#include "modes/shell/apply_positioning_config.h"

namespace qmx {
namespace {

// Menu items whose click toggles a switch or checks a radio item.
class TMenuStandIn : public IPositioningMenu {
public:
    std::map<std::string, bool, std::less<>> State;
    std::vector<std::string> Clicks;
    bool Checked(std::string_view item) const override {
        const auto it = State.find(item);
        return it != State.end() && it->second;
    }
    void Click(std::string_view item) override {
        Clicks.emplace_back(item);
        State[std::string(item)] = !Checked(item);
    }
};

TEST(ApplyPositioningConfig, MenuItemsFollowTheConfigurationAndStateIsCopied) {
    TPozycjonowanieKonfiguracja c;
    c.Zaliczanie = 1;
    c.Punkty = 1;
    c.KasujNajazd = true;
    c.KorekcjaWartosci = false;
    c.StopPoCyklu = true;
    c.AutomatycznaZmianaZnaku = false;
    c.Pomiar3D = true;
    c.PomiarPrzod = true;
    c.MetodaPomiaru = 2;
    c.LiczbaCykli = 5;
    c.DetekcjaOdstep = 2.5;
    c.DetekcjaDrgania = 0.05;
    c.DetekcjaZaliczenie = 15;
    c.DetekcjaBlad = 1.2;
    c.RozszerzonyRaport = true;

    TMenuStandIn menu;
    menu.State = {{"KasujNajazdMenuItem", true},
                  {"KorekcjaWartosciMenuItem", true},
                  {"StopCyklMenuItem", false},
                  {"AutomatycznaZmianaZnakuMenuItem", false}};
    TModeGlobals modes;
    TPositioningSettings settings;
    bool extended = false;
    ApplyPositioningConfig(c, menu, {modes, settings, extended});

    // Only the switches whose state differs are toggled.
    EXPECT_EQ(menu.Clicks,
              (std::vector<std::string>{"AutomatyczneZaliczenieMenuItem", "PunktyListaMenuItem",
                                        "KorekcjaWartosciMenuItem", "StopCyklMenuItem"}));
    EXPECT_TRUE(modes.Positioning3D);
    EXPECT_TRUE(settings.ForwardOnly);
    EXPECT_EQ(modes.PositioningMethod, 2);
    EXPECT_EQ(modes.CycleCount, 5);
    EXPECT_EQ(settings.DetectWindow, 2.5);
    EXPECT_EQ(settings.DetectVibration, 0.05);
    EXPECT_EQ(settings.AcceptTime, 15);
    EXPECT_EQ(settings.DetectError, 1.2);
    EXPECT_TRUE(extended);

    // Applied again: the list item is already checked and the switches
    // match, so only the acceptance item is chosen again.
    menu.Clicks.clear();
    ApplyPositioningConfig(c, menu, {modes, settings, extended});
    EXPECT_EQ(menu.Clicks, (std::vector<std::string>{"AutomatyczneZaliczenieMenuItem"}));
}

TEST(ApplyPositioningConfig, ZeroChoosesManualAcceptanceAndGeneratedTargets) {
    TPozycjonowanieKonfiguracja c;  // all zero and false
    TMenuStandIn menu;
    menu.State = {{"PunktyAutomatycznieMenuItem", true}, {"KasujNajazdMenuItem", true}};
    TModeGlobals modes;
    modes.Positioning3D = true;
    TPositioningSettings settings;
    bool extended = true;
    ApplyPositioningConfig(c, menu, {modes, settings, extended});
    EXPECT_EQ(
        menu.Clicks,
        (std::vector<std::string>{"ReczneZaliczenieMenuItem", "PunktyAutomatycznieMenuItem", "KasujNajazdMenuItem"}));
    EXPECT_FALSE(modes.Positioning3D);
    EXPECT_FALSE(extended);
}

}  // namespace
}  // namespace qmx
