// The main menu's check marks against the settings that keep them: every
// switch both ways, each acceptance and target-source choice, and the marks
// the operator changed going back into the settings.
#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "modes/shell/main_menu.h"
#include "modes/shell/menu_settings.h"

namespace qmx {
namespace {

struct TSwitchCase {
    const char* Item;
    bool TSettingsData::*Field;
};

// The items and the settings file's keys, as the settings table pairs them.
const TSwitchCase kSwitches[] = {
    {"StopCyklMenuItem", &TSettingsData::StopCykl},
    {"KorekcjaWartosciMenuItem", &TSettingsData::KorekcjaWartosci},
    {"AutomatycznaZmianaZnakuMenuItem", &TSettingsData::AutomatycznaZmianaZnaku},
    {"KasujNajazdMenuItem", &TSettingsData::KasujNajazd},
    {"PokazPiktogramMenuItem", &TSettingsData::PokazPiktogram},
    {"TabelaOdchylekMenuItem", &TSettingsData::TabelaOdchylek},
    {"TabelaWartosciMenuItem", &TSettingsData::TabelaWartosci},
    {"WszystkieCykleMenuItem", &TSettingsData::WszystkieCykle},
    {"PredkoscSredniaMenuItem", &TSettingsData::PredkoscSrednia},
    {"WykresCzasowyMenuItem", &TSettingsData::WykresCzasowy},
    {"PozycjaKursorMenuItem", &TSettingsData::PozycjaKursor},
};

TEST(MenuSettings, EverySwitchFollowsItsSettingBothWaysAndToggles) {
    for (const TSwitchCase& c : kSwitches) {
        SCOPED_TRACE(c.Item);
        TMainMenuModel menu = TMainMenuModel::Design();
        EXPECT_TRUE(menu.Item(c.Item).Toggles);
        for (bool value : {true, false}) {
            TSettingsData settings;
            settings.*c.Field = value;
            ShowSettingsInMenu(settings, menu);
            EXPECT_EQ(menu.Item(c.Item).Checked, value);
            // The operator's change goes back; nothing else changes.
            menu.Item(c.Item).Checked = !value;
            TSettingsData back = settings;
            TakeMenuIntoSettings(menu, back);
            EXPECT_EQ(back.*c.Field, !value);
            back.*c.Field = value;
            EXPECT_EQ(back, settings);
        }
    }
}

TEST(MenuSettings, OneAcceptanceAndOneTargetSourceAreChecked) {
    const struct {
        int capture;  // "Point_Capture"
        bool automaticTargets;
        const char* acceptance;
        const char* targets;
    } cases[] = {
        {0, true, "AutomatyczneZaliczenieMenuItem", "PunktyAutomatycznieMenuItem"},
        {1, false, "CzasoweZaliczenieMenuItem", "PunktyListaMenuItem"},
        {2, true, "ReczneZaliczenieMenuItem", "PunktyAutomatycznieMenuItem"},
    };
    const char* acceptanceItems[] = {"AutomatyczneZaliczenieMenuItem", "CzasoweZaliczenieMenuItem",
                                     "ReczneZaliczenieMenuItem"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.acceptance);
        TSettingsModel settings;
        settings.AutomatyczneZaliczenie = c.capture == 0;
        settings.CzasoweZaliczenie = c.capture == 1;
        settings.ReczneZaliczenie = c.capture == 2;
        settings.PunktyAutomatycznie = c.automaticTargets;
        TMainMenuModel menu = TMainMenuModel::Design();
        ShowSettingsInMenu(settings, menu);
        for (const char* item : acceptanceItems) EXPECT_EQ(menu.Item(item).Checked, std::string(item) == c.acceptance);
        EXPECT_EQ(menu.Item("PunktyAutomatycznieMenuItem").Checked, c.automaticTargets);
        EXPECT_EQ(menu.Item("PunktyListaMenuItem").Checked, !c.automaticTargets);

        // The operator picks the next choice of each group; the settings
        // get it as the file's numbers.
        menu.Check(acceptanceItems[(c.capture + 1) % 3]);
        menu.Check(c.automaticTargets ? "PunktyListaMenuItem" : "PunktyAutomatycznieMenuItem");
        TakeMenuIntoSettings(menu, settings);
        EXPECT_EQ(settings.PointCaptureIndex(), (c.capture + 1) % 3);
        EXPECT_EQ(settings.PunktyAutomatycznie, !c.automaticTargets);
    }
}

}  // namespace
}  // namespace qmx
