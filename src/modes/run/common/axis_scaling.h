// The rules of the axis scaling dialog without its window: the range,
// decimals and unit of its two spin edits for a length, angle or velocity
// axis, the axis letter of its title, and what leaving a field takes or
// refuses.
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

// The ends as the operator has left them. Leaving a field takes what it
// holds when the minimum then lies below the maximum; otherwise the field is
// refused and goes back to the value it held before, and nothing else
// moves: the other end and both "Auto" switches stay as the operator left
// them. A field left as it was is neither taken nor refused (the range the
// axis had may itself be empty).
class TAxisRangeEntry {
public:
    TAxisRangeEntry(double maximum = 0, double minimum = 0) : maximum_(maximum), minimum_(minimum) {}

    // field was left holding value while the other field holds other.
    // nullopt: taken (or unchanged); a value: refused, the field returns to it.
    std::optional<double> Leave(TAxisEnd field, double value, double other);
    double Taken(TAxisEnd end) const { return end == TAxisEnd::Maximum ? maximum_ : minimum_; }

private:
    double maximum_, minimum_;
};

// Apply sets the maximum first when the typed minimum lies above the axis's
// maximum, otherwise the minimum first, so a range in order never passes
// through a minimum above the maximum.
inline bool MaximumFirst(double typedMinimum, double axisMaximum) { return typedMinimum > axisMaximum; }

}  // namespace qmx
