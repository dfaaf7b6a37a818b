// A positioning configuration put into force: the menu items clicked as the
// operator would, only the switches that differ toggled, and the working
// state copied.
#include <gtest/gtest.h>

#include <algorithm>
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
    ApplyPositioningConfig(c, menu, {modes, settings});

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
    EXPECT_TRUE(modes.ExtendedReport);

    // Applied again: the list item is already checked and the switches
    // match, so only the acceptance item is chosen again.
    menu.Clicks.clear();
    ApplyPositioningConfig(c, menu, {modes, settings});
    EXPECT_EQ(menu.Clicks, (std::vector<std::string>{"AutomatyczneZaliczenieMenuItem"}));
}

TEST(ApplyPositioningConfig, ZeroChoosesManualAcceptanceAndGeneratedTargets) {
    TPozycjonowanieKonfiguracja c;  // all zero and false
    TMenuStandIn menu;
    menu.State = {{"PunktyAutomatycznieMenuItem", true}, {"KasujNajazdMenuItem", true}};
    TModeGlobals modes;
    modes.Positioning3D = true;
    modes.ExtendedReport = true;
    TPositioningSettings settings;
    ApplyPositioningConfig(c, menu, {modes, settings});
    EXPECT_EQ(
        menu.Clicks,
        (std::vector<std::string>{"ReczneZaliczenieMenuItem", "PunktyAutomatycznieMenuItem", "KasujNajazdMenuItem"}));
    EXPECT_FALSE(modes.Positioning3D);
    EXPECT_FALSE(modes.ExtendedReport);
}

// The operator's clicks on the positioning menu, each written into the
// configuration in force as the menu's table has it.
TEST(TakePositioningMenuClick, EachItemWritesItsField) {
    using K = TPozycjonowanieKonfiguracja;
    struct TCase {
        const char* Item;
        std::map<std::string, bool, std::less<>> Menu;  // checks after the click
        bool Taken;
        K Expected;
    };
    // Every case starts from `start`: acceptance 1, listed targets, all
    // switches on but the one the case clears.
    K start;
    start.Zaliczanie = 1;
    start.Punkty = 1;
    start.KasujNajazd = start.KorekcjaWartosci = start.StopPoCyklu = start.AutomatycznaZmianaZnaku = true;
    start.MetodaPomiaru = 2;
    start.LiczbaCykli = 4;
    const auto with = [&](auto change) {
        K k = start;
        change(k);
        return k;
    };
    const TCase cases[] = {
        {"StopCyklMenuItem", {{"StopCyklMenuItem", false}}, true, with([](K& k) { k.StopPoCyklu = false; })},
        {"KorekcjaWartosciMenuItem", {}, true, with([](K& k) { k.KorekcjaWartosci = false; })},
        {"AutomatycznaZmianaZnakuMenuItem", {}, true, with([](K& k) { k.AutomatycznaZmianaZnaku = false; })},
        {"KasujNajazdMenuItem", {}, true, with([](K& k) { k.KasujNajazd = false; })},
        {"KasujNajazdMenuItem", {{"KasujNajazdMenuItem", true}}, true, start},
        {"ReczneZaliczenieMenuItem", {{"ReczneZaliczenieMenuItem", true}}, true, with([](K& k) { k.Zaliczanie = 0; })},
        // Timed acceptance is no value of the field: it stays.
        {"CzasoweZaliczenieMenuItem", {{"CzasoweZaliczenieMenuItem", true}}, false, start},
        {"PunktyAutomatycznieMenuItem", {{"PunktyAutomatycznieMenuItem", true}}, true, with([](K& k) {
             k.Punkty = 0;
         })},
        // The list item while the generated item is still checked (the
        // menus forced it back): the field stays.
        {"PunktyListaMenuItem", {{"PunktyAutomatycznieMenuItem", true}}, false, start},
        {"PokazPiktogramMenuItem", {{"PokazPiktogramMenuItem", true}}, false, start},
    };
    for (const TCase& c : cases) {
        TMenuStandIn menu;
        menu.State = c.Menu;
        K config = start;
        EXPECT_EQ(TakePositioningMenuClick(c.Item, menu, config), c.Taken) << c.Item;
        EXPECT_EQ(config, c.Expected) << c.Item;
    }

    // From zero: the automatic acceptance and the list write their 1.
    K zero;
    TMenuStandIn menu;
    menu.State = {{"AutomatyczneZaliczenieMenuItem", true}, {"PunktyListaMenuItem", true}};
    EXPECT_TRUE(TakePositioningMenuClick("AutomatyczneZaliczenieMenuItem", menu, zero));
    EXPECT_TRUE(TakePositioningMenuClick("PunktyListaMenuItem", menu, zero));
    EXPECT_EQ(zero.Zaliczanie, 1);
    EXPECT_EQ(zero.Punkty, 1);
}

// A menu whose clicks write the configuration as the window's handlers do;
// a radio item's click checks it and clears its group.
class TWritingMenu : public TMenuStandIn {
public:
    explicit TWritingMenu(TPozycjonowanieKonfiguracja& config) : config_(config) {}
    void Click(std::string_view item) override {
        const std::vector<std::vector<std::string>> groups = {
            {"AutomatyczneZaliczenieMenuItem", "CzasoweZaliczenieMenuItem", "ReczneZaliczenieMenuItem"},
            {"PunktyAutomatycznieMenuItem", "PunktyListaMenuItem"}};
        bool radio = false;
        for (const auto& group : groups)
            if (std::find(group.begin(), group.end(), item) != group.end()) {
                for (const std::string& other : group) State[other] = false;
                State[std::string(item)] = true;
                Clicks.emplace_back(item);
                radio = true;
            }
        if (!radio) TMenuStandIn::Click(item);
        TakePositioningMenuClick(item, *this, config_);
    }

private:
    TPozycjonowanieKonfiguracja& config_;
};

// The operator changes the switches and the acceptance on the menu; the
// configuration applied afterwards (the configuration dialog's Apply, the
// page switching between linear and rotary) keeps what was chosen.
TEST(TakePositioningMenuClick, AChoiceOutlivesTheNextApply) {
    TPozycjonowanieKonfiguracja config;
    TWritingMenu menu(config);
    TModeGlobals modes;
    TPositioningSettings settings;
    ApplyPositioningConfig(config, menu, {modes, settings});

    for (const char* item :
         {"KasujNajazdMenuItem", "AutomatycznaZmianaZnakuMenuItem", "KorekcjaWartosciMenuItem", "StopCyklMenuItem"})
        menu.Click(item);
    menu.Click("AutomatyczneZaliczenieMenuItem");
    const auto checks = menu.State;

    menu.Clicks.clear();
    const TPozycjonowanieKonfiguracja applied = config;
    ApplyPositioningConfig(applied, menu, {modes, settings});
    for (const char* item :
         {"KasujNajazdMenuItem", "AutomatycznaZmianaZnakuMenuItem", "KorekcjaWartosciMenuItem", "StopCyklMenuItem"})
        EXPECT_TRUE(menu.Checked(item)) << item;
    EXPECT_EQ(menu.State, checks);
    EXPECT_TRUE(config.KasujNajazd && config.AutomatycznaZmianaZnaku && config.KorekcjaWartosci && config.StopPoCyklu);
    EXPECT_EQ(config.Zaliczanie, 1);
}

}  // namespace
}  // namespace qmx
