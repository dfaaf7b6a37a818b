// The rules of the axis scaling dialog without its window: the range,
// decimals and unit of its two spin edits for a length, angle or velocity
// axis, the axis letter of its title, and the rule that keeps the maximum
// above the minimum while the operator types.
#pragma once

#include <optional>
#include <string>

namespace qmx {

// What both spin edits of the dialog take.
struct TAxisSpinRange {
    double MinValue = 0;
    double MaxValue = 0;
    int Precision = 0;
    double Increment = 1.0;
    std::string Suffix;  // the unit shown beside each spin edit
};

// A length or angle axis by display-unit index (0 mm … 7 mdeg): ±50000 mm in
// the length units, ±50000 in arc seconds and µrad. Degrees, mdeg and any
// other index take the mils limits and 2 decimals, as earlier versions did;
// the suffix stays that of the index (none beyond the table).
TAxisSpinRange LengthAxisRange(int unitIndex);
// A velocity axis by velocity-unit index (0 mm/s … 5 in/min; any other is
// in/min): ±2000000 mm/s in that unit.
TAxisSpinRange VelocityAxisRange(int velocityUnitIndex);

// The letter of the title: "X" for kind 0, "Y" for 1, "Z" for any other.
char AxisLetter(int kind);

enum class TAxisEnd { Maximum, Minimum };

// A new value for one spin edit; the spin edit limits it to its range.
struct TAxisEndChange {
    TAxisEnd End;
    double Value;
};

// Run when the spin edit of `field` is entered or left. Nothing while the
// maximum is above the minimum. Otherwise the field keeps its value and the
// other end moves 1 away from it, unless that end already sits at its limit
// (the minimum at MinValue when the maximum is left, the maximum at MaxValue
// when the minimum is left): then the field moves 1 away from it instead.
// "At its limit" is as the spin edit holds the limit, rounded to Precision
// decimals.
std::optional<TAxisEndChange> KeepMaximumAboveMinimum(TAxisEnd field, double maximum, double minimum,
                                                      const TAxisSpinRange& range);

// Apply sets the maximum first when the typed minimum lies above the axis's
// maximum, otherwise the minimum first, so a range the rule kept never
// passes through a minimum above the maximum.
inline bool MaximumFirst(double typedMinimum, double axisMaximum) { return typedMinimum > axisMaximum; }

}  // namespace qmx
