/*
 * Converts a planned target into what the target value dialog shows and the confirmed answer back
 * into the base unit. OfferTargetValue and TargetFromAnswer must pick the unit by the same rule,
 * or an unchanged answer would move the target.
 */
#include "modes/run/positioning/target_value.h"

namespace qmx {

namespace {

constexpr int kDegreeRow = 6;

}  // namespace

TTargetSpinSetup TargetValueSpinSetup(int unitIndex) {
    switch (unitIndex) {
        case 0: return {4, 1, -50000, 50000};
        case 4:
        case 5: return {0, 10, -50000, 50000};
        case 6: return {3, 1, -50000, 50000};
        default: return {6, 1, -MmToInch(50000), MmToInch(50000)};
    }
}

TTargetValueOffer OfferTargetValue(const TUnitSettings& units, bool rotaryMode, double target) {
    TTargetValueOffer o;
    if (rotaryMode) {
        // Degrees straight from arc seconds: the angle unit only chooses how
        // the readouts show angles.
        o.UnitIndex = kDegreeRow;
        // 5400 arc seconds are shown as 1.5 degrees, and TargetFromAnswer turns 1.5 back into
        // 5400.
        o.Shown = target / 3600.0;
    } else {
        o.UnitIndex = IndeksJednostki(units, false);
        o.Shown = ToDisplayUnit(o.UnitIndex, target);
    }
    o.Spin = TargetValueSpinSetup(o.UnitIndex);
    // The mask and the remainder keep the lookup inside the name table, even for a negative index.
    o.UnitName = std::string(kUnitNames[static_cast<size_t>(o.UnitIndex & 0x7f) % kUnitNames.size()]);
    return o;
}

double TargetFromAnswer(const TUnitSettings& units, bool rotaryMode, double answer) {
    if (rotaryMode) return answer * 3600.0;
    return FromDisplayUnit(IndeksJednostki(units, false), answer);
}

}  // namespace qmx
