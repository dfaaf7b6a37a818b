// Putting a positioning configuration into force: the positioning page's
// acceptance, target and switch menu items as if the operator chose them, and
// the run's working state. The configuration dialog calls it after its
// settings are accepted; the positioning page when it switches between
// linear and rotary measurement. Window thread.
#pragma once

#include <string_view>

#include "core/positioning_config.h"

namespace qmx {

struct TModeGlobals;
struct TPositioningSettings;

// The positioning page's menu items as the operator works them.
class IPositioningMenu {
public:
    virtual ~IPositioningMenu() = default;
    virtual bool Checked(std::string_view item) const = 0;
    // Runs the item's click handler, so the page reacts as to the operator.
    virtual void Click(std::string_view item) = 0;
};

// What the configuration puts into force besides the menu items.
struct TPositioningConfigTarget {
    TModeGlobals& Modes;  // Positioning3D, PositioningMethod, CycleCount, ExtendedReport
    TPositioningSettings& Settings;  // detection parameters, ForwardOnly
};

void ApplyPositioningConfig(const TPozycjonowanieKonfiguracja& config, IPositioningMenu& menu,
                            TPositioningConfigTarget target);

// What the operator's click on a positioning menu item writes into the
// configuration in force (the menu as it is after the click: an item that
// toggles has its new check). The switches write their check, the automatic
// and manual acceptance 1 and 0, the generated targets 0 and the listed
// targets 1 unless the generated item is still checked; the timed
// acceptance writes nothing. False for an item of no field.
bool TakePositioningMenuClick(std::string_view item, const IPositioningMenu& menu, TPozycjonowanieKonfiguracja& config);

}  // namespace qmx
