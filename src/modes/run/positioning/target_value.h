// The rules of the target value dialog without its window: which unit row
// its spin edit takes, the value it offers for a planned target and the
// target its answer gives. Linear runs work in the position unit; rotary
// runs in degrees whatever the angle unit, with the degree row's set-up.
// Window-free.
#pragma once

#include <string>

#include "core/units.h"
#include "modes/run/positioning/target_points.h"

namespace qmx {

// The spin edit's decimals, increment and range for a position unit index.
TTargetSpinSetup TargetValueSpinSetup(int unitIndex);

// What the dialog shows for a planned target (base unit: mm, or arc seconds
// in rotary mode).
struct TTargetValueOffer {
    int UnitIndex = 0;  // the row of the spin edit's set-up and of the unit label
    TTargetSpinSetup Spin;
    std::string UnitName;
    double Shown = 0;
};

TTargetValueOffer OfferTargetValue(const TUnitSettings& units, bool rotaryMode, double target);
// The target (base unit) of the value the operator confirmed.
double TargetFromAnswer(const TUnitSettings& units, bool rotaryMode, double answer);

}  // namespace qmx
