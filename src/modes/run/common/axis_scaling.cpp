/*
 * Works out the limits, decimals and unit suffix of an axis range, and settles whether an edited
 * end is kept. The limits are held once, in mm and mm/s, and converted for the display unit, then
 * mirrored around zero by one helper.
 */
#include "modes/run/common/axis_scaling.h"

#include "core/units.h"

namespace qmx {

namespace {

constexpr double kLengthLimitMm = 50000;
constexpr double kVelocityLimitMmPerS = 2000000;

TAxisSpinRange Symmetric(double limit, int precision, std::string_view suffix) {
    TAxisSpinRange r;
    r.MinValue = -limit;
    r.MaxValue = limit;
    r.Precision = precision;
    r.Suffix = std::string(suffix);
    return r;
}

}  // namespace

TAxisSpinRange LengthAxisRange(int unitIndex) {
    // The suffix is looked up apart from the limits, with the index checked first: -1 would
    // otherwise read outside the table, and instead gets an empty suffix.
    const std::string_view suffix = unitIndex >= 0 && unitIndex < static_cast<int>(kUnitNames.size())
        ? kUnitNames[static_cast<size_t>(unitIndex)]
        : std::string_view{};
    switch (unitIndex) {
        case 0: return Symmetric(kLengthLimitMm, 4, suffix);
        case 1: return Symmetric(MmToUm(kLengthLimitMm), 1, suffix);
        case 2: return Symmetric(MmToInch(kLengthLimitMm), 6, suffix);
        // These units take the number 50000 unconverted, since a length conversion has no meaning
        // for an angle.
        case 4:
        case 5: return Symmetric(kLengthLimitMm, 1, suffix);
        default: return Symmetric(MmToMils(kLengthLimitMm), 2, suffix);  // 3 mils, and deg, mdeg, others alike
    }
}

TAxisSpinRange VelocityAxisRange(int velocityUnitIndex) {
    const double v = kVelocityLimitMmPerS;
    switch (velocityUnitIndex) {
        case 0: return Symmetric(v, 3, kVelocityUnitNames[0]);
        case 1: return Symmetric(MmPerSToMmPerMin(v), 4, kVelocityUnitNames[1]);
        case 2: return Symmetric(MmPerSToMPerS(v), 5, kVelocityUnitNames[2]);
        case 3: return Symmetric(MmPerSToMPerMin(v), 6, kVelocityUnitNames[3]);
        case 4: return Symmetric(MmPerSToInPerS(v), 5, kVelocityUnitNames[4]);
        // Index 5 and unknown indexes share this case, so an unknown index shows the last unit's
        // suffix, not an empty one.
        default: return Symmetric(MmPerSToInPerMin(v), 6, kVelocityUnitNames[5]);
    }
}

char AxisLetter(int kind) {
    switch (kind) {
        case 0: return 'X';
        case 1: return 'Y';
        default: return 'Z';
    }
}

// The comparison is strict: with 10 and 0 stored, leaving the maximum at 0 while the minimum field
// holds 0 returns 10 and stores nothing.
std::optional<double> TAxisRangeEntry::Leave(TAxisEnd field, double value, double other) {
    double& taken = field == TAxisEnd::Maximum ? maximum_ : minimum_;
    if (value == taken) return std::nullopt;
    const bool inOrder = field == TAxisEnd::Maximum ? other < value : value < other;
    if (!inOrder) return taken;
    taken = value;
    return std::nullopt;
}

}  // namespace qmx
