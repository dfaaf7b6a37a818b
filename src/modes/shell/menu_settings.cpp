/*
 * Copies check marks between the settings and the main menu, in both directions, from tables that
 * pair an item name with a settings field. ShowSettingsInMenu sets the marks and
 * TakeMenuIntoSettings reads them back through the same tables, so the two stay in step. The chart
 * axis table is only handed out here; neither of these functions applies it.
 */
#include "modes/shell/menu_settings.h"

#include <string_view>

#include "core/settings.h"
#include "modes/shell/main_menu.h"

namespace qmx {

namespace {

// An item that the operator checks and unchecks, and its setting.
struct TSwitch {
    // The member pointer names a field without an object, so one loop can read or write whichever
    // settings it is given.
    std::string_view Item;
    bool TSettingsData::*Field;
};

// A row added here is both shown and stored, with no other change in this file.
constexpr TSwitch kSwitches[] = {
    {"StopCyklMenuItem", &TSettingsData::StopCykl},  // "Stop_Every_Cycle"
    {"KorekcjaWartosciMenuItem", &TSettingsData::KorekcjaWartosci},  // "Target_Position_Correction"
    {"AutomatycznaZmianaZnakuMenuItem", &TSettingsData::AutomatycznaZmianaZnaku},  // "Auto_Sign"
    {"KasujNajazdMenuItem", &TSettingsData::KasujNajazd},  // "Delete_Foray"
    {"PokazPiktogramMenuItem", &TSettingsData::PokazPiktogram},  // "Show_Pictogram"
    {"TabelaOdchylekMenuItem", &TSettingsData::TabelaOdchylek},  // "Show_Error_Table"
    {"TabelaWartosciMenuItem", &TSettingsData::TabelaWartosci},  // "Show_Value_Table"
    {"WszystkieCykleMenuItem", &TSettingsData::WszystkieCykle},  // "Show_All_Cycles"
    {"PredkoscSredniaMenuItem", &TSettingsData::PredkoscSrednia},  // "Show_Averange_Speed"
    {"WykresCzasowyMenuItem", &TSettingsData::WykresCzasowy},  // "Show_Time_Plot"
    {"PozycjaKursorMenuItem", &TSettingsData::PozycjaKursor},  // "Show_Cursor_Position"
};

// "Point_Capture": one of the three acceptance items.
constexpr TSwitch kAcceptance[] = {
    {"AutomatyczneZaliczenieMenuItem", &TSettingsData::AutomatyczneZaliczenie},
    {"CzasoweZaliczenieMenuItem", &TSettingsData::CzasoweZaliczenie},
    {"ReczneZaliczenieMenuItem", &TSettingsData::ReczneZaliczenie},
};

// "Target_Points_Automatic": generated targets, else the list.
constexpr std::string_view kAutomaticTargets = "PunktyAutomatycznieMenuItem";
// This choice has one flag for two items, so it stays out of the tables above.
constexpr std::string_view kListTargets = "PunktyListaMenuItem";

// In each row the first item stands for a set field and the second for a cleared one; swapping
// them would invert the choice.
constexpr TChartAxisSwitch kChartAxisSwitches[] = {
    {"PozycjonowanieDystansMenuItem", "PozycjonowanieNumerPunktuMenuItem",
     &TSettingsData::PozycjonowanieDystans},  // "Show_Positioning_Distance"
    {"PozycjonowanieRaportDystansMenuItem", "PozycjonowanieRaportNumerPunktuMenuItem",
     &TSettingsData::PozycjonowanieRaportDystans},  // "Show_Positioning_Raport_Distance"
    {"PredkoscCzasMenuItem", "PredkoscNumerPunktuMenuItem", &TSettingsData::PredkoscCzas},  // "Show_Velocity_Time"
    {"ProstoliniowoscPionowyDystansMenuItem", "ProstoliniowoscPionowyNumerPunktuMenuItem",
     &TSettingsData::ProstoliniowoscPionowyDystans},  // "Show_Straigtness_Vertical_Distance"
    {"ProstoliniowoscPoziomyDystansMenuItem", "ProstoliniowoscPoziomyNumerPunktuMenuItem",
     &TSettingsData::ProstoliniowoscPoziomyDystans},  // "Show_Straigtness_Horizontal_Distance"
    {"FFTCzasMenuItem", "FFTCzasNumerPunktuMenuItem", &TSettingsData::FFTCzas},  // "Show_FFT_Time"
};

}  // namespace

// The span refers to a constant array that lives as long as the program, so callers may keep it.
std::span<const TChartAxisSwitch> ChartAxisSwitches() { return kChartAxisSwitches; }

void ShowSettingsInMenu(const TSettingsData& settings, TMainMenuModel& menu) {
    for (const TSwitch& s : kSwitches) menu.Item(s.Item).Checked = settings.*s.Field;
    // The settings check one acceptance item; manual when none is set.
    std::string_view acceptance = kAcceptance[2].Item;
    // The first set flag in table order wins: with both the automatic and the timed flag set, the
    // automatic item is checked. The start value is the third row, so the order of the table
    // matters twice.
    for (const TSwitch& s : kAcceptance)
        if (settings.*s.Field) {
            acceptance = s.Item;
            break;
        }
    menu.Check(acceptance);
    menu.Check(settings.PunktyAutomatycznie ? kAutomaticTargets : kListTargets);
}

// Overwrites the fields with the present marks, cleared ones included, so a choice the operator
// has dropped doesn't linger in the settings. Fields outside the tables, the chart axis ones among
// them, keep their values, apart from the target source set at the end.
void TakeMenuIntoSettings(const TMainMenuModel& menu, TSettingsData& settings) {
    for (const TSwitch& s : kSwitches) settings.*s.Field = menu.Item(s.Item).Checked;
    for (const TSwitch& s : kAcceptance) settings.*s.Field = menu.Item(s.Item).Checked;
    // The automatic item alone decides; the list item isn't read, as an unchecked automatic item
    // already means the list.
    settings.PunktyAutomatycznie = menu.Item(kAutomaticTargets).Checked;
}

}  // namespace qmx
