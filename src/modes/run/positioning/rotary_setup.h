// The positioning displays' labels and formats for a rotary or a linear
// axis (the set-up the "&Rotary" button and the linear entry share).
#pragma once

#include <string>

namespace qmx {

// A display label for the mode: a rotary axis drops the unit suffix the
// label ends with ("[mm]", "[inch]", ...); a linear axis appends
// "[" + unit + "]" when the label has none. Switching back and forth leaves
// at most one suffix.
std::string DisplayLabelForMode(const std::string& label, bool rotary, const std::string& positionUnit);

// How the two positioning displays show a rotary axis in an angle unit
// (0 arc seconds, 1 µrad, 2 degrees).
struct TRotaryDisplayFormat {
    bool AngleFormat = false;  // degrees, minutes, seconds
    int Digits = 2;
};
TRotaryDisplayFormat RotaryDisplayFormat(int angleUnit);

}  // namespace qmx
