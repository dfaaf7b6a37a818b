// Settings of one kind of positioning run; the main window holds one for
// linear and one for rotary axes.
#pragma once

#include <cstdint>

namespace qmx {

struct TPozycjonowanieKonfiguracja {
    int32_t Zaliczanie = 0;  // point acceptance: 0 manual, 1 automatic
    int32_t Punkty = 0;  // target points: 0 generated, 1 from the list
    bool KasujNajazd = false;  // reset the approach before each point
    bool KorekcjaWartosci = false;  // target value correction
    bool StopPoCyklu = false;  // stop after each cycle
    bool Pomiar3D = false;  // three-axis run
    bool PomiarPrzod = false;  // forward-only run
    bool AutomatycznaZmianaZnaku = false;
    int32_t MetodaPomiaru = 0;  // 0 linear, 1..3 pilgrim-step variants
    int32_t LiczbaCykli = 0;
    double DetekcjaOdstep = 0;  // detection distance (mm; arc seconds for rotary)
    double DetekcjaDrgania = 0;  // vibration band (same unit)
    int32_t DetekcjaZaliczenie = 0;  // acceptance time, tenths of a second
    double DetekcjaBlad = 0;  // error window around the target (same unit)
    double ZaokragleniePunktu = 0;  // never set; only stored in the settings file
    bool RozszerzonyRaport = false;  // extended report

    bool operator==(const TPozycjonowanieKonfiguracja&) const = default;
};

}  // namespace qmx
