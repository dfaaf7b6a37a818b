/*
 * Carries positioning settings between a configuration and the page's menu, in both directions.
 * ApplyPositioningConfig clicks the menu into the configured state and then copies the remaining
 * fields into the run's working state; TakePositioningMenuClick writes one clicked item back into
 * the configuration. Both hold a table pairing the same four switch items with the same fields, so
 * the two tables must be kept in step.
 */
#include "modes/shell/apply_positioning_config.h"

#include "core/main_state.h"
#include "evaluation/positioning_readings.h"

namespace qmx {

void ApplyPositioningConfig(const TPozycjonowanieKonfiguracja& config, IPositioningMenu& menu,
                            TPositioningConfigTarget target) {
    menu.Click(config.Zaliczanie != 0 ? "AutomatyczneZaliczenieMenuItem" : "ReczneZaliczenieMenuItem");
    if (config.Punkty != 0) {
        if (!menu.Checked("PunktyListaMenuItem")) menu.Click("PunktyListaMenuItem");
    } else {
        menu.Click("PunktyAutomatycznieMenuItem");
    }
    const struct {
        std::string_view Item;
        bool Wanted;
    } switches[] = {{"KasujNajazdMenuItem", config.KasujNajazd},
                    {"KorekcjaWartosciMenuItem", config.KorekcjaWartosci},
                    {"StopCyklMenuItem", config.StopPoCyklu},
                    {"AutomatycznaZmianaZnakuMenuItem", config.AutomatycznaZmianaZnaku}};
    // A click can flip a switch, so only a mismatch is clicked: checked and wanted stays alone,
    // checked and unwanted gets one click.
    for (const auto& s : switches)
        if (menu.Checked(s.Item) != s.Wanted) menu.Click(s.Item);

    // These are set after the clicks, so the click handlers above still run with the previous
    // values.
    target.Modes.Positioning3D = config.Pomiar3D;
    target.Settings.ForwardOnly = config.PomiarPrzod;
    target.Modes.PositioningMethod = static_cast<uint8_t>(config.MetodaPomiaru);
    target.Modes.CycleCount = config.LiczbaCykli;
    target.Settings.DetectWindow = config.DetekcjaOdstep;
    target.Settings.DetectVibration = config.DetekcjaDrgania;
    target.Settings.AcceptTime = config.DetekcjaZaliczenie;
    target.Settings.DetectError = config.DetekcjaBlad;
    target.Modes.ExtendedReport = config.RozszerzonyRaport;
}

bool TakePositioningMenuClick(std::string_view item, const IPositioningMenu& menu,
                              TPozycjonowanieKonfiguracja& config) {
    const struct {
        std::string_view Item;
        bool TPozycjonowanieKonfiguracja::*Field;
    } switches[] = {{"StopCyklMenuItem", &TPozycjonowanieKonfiguracja::StopPoCyklu},
                    {"KorekcjaWartosciMenuItem", &TPozycjonowanieKonfiguracja::KorekcjaWartosci},
                    {"AutomatycznaZmianaZnakuMenuItem", &TPozycjonowanieKonfiguracja::AutomatycznaZmianaZnaku},
                    {"KasujNajazdMenuItem", &TPozycjonowanieKonfiguracja::KasujNajazd}};
    for (const auto& s : switches)
        if (item == s.Item) {
            // The member pointer selects which bool takes the check, so one loop serves all four
            // switches.
            config.*s.Field = menu.Checked(item);
            return true;
        }
    if (item == "AutomatyczneZaliczenieMenuItem") config.Zaliczanie = 1;
    else if (item == "ReczneZaliczenieMenuItem") config.Zaliczanie = 0;
    else if (item == "PunktyAutomatycznieMenuItem") config.Punkty = 0;
    else if (item == "PunktyListaMenuItem") {
        // Punkty keeps its value here, and the caller gets the same false as for an unknown item.
        if (menu.Checked("PunktyAutomatycznieMenuItem")) return false;
        config.Punkty = 1;
    } else return false;
    return true;
}

}  // namespace qmx
