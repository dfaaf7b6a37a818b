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
    TModeGlobals& Modes;  // Positioning3D, PositioningMethod, CycleCount
    TPositioningSettings& Settings;  // detection parameters, ForwardOnly
    bool& ExtendedReport;
};

void ApplyPositioningConfig(const TPozycjonowanieKonfiguracja& config, IPositioningMenu& menu,
                            TPositioningConfigTarget target);

}  // namespace qmx
