#include "modes/run/positioning/rotary_setup.h"

namespace qmx {

std::string DisplayLabelForMode(const std::string& label, bool rotary, const std::string& positionUnit) {
    const bool hasSuffix = !label.empty() && label.back() == ']';
    if (rotary) {
        if (!hasSuffix) return label;
        // The whole bracketed suffix: unit names are not all two characters
        // long, and cutting a fixed count would leave part of "[inch]".
        const size_t open = label.rfind('[');
        return open == std::string::npos ? label : label.substr(0, open);
    }
    return hasSuffix ? label : label + "[" + positionUnit + "]";
}

TRotaryDisplayFormat RotaryDisplayFormat(int angleUnit) {
    switch (angleUnit) {
        case 0: return {true, 2};
        case 1: return {false, 2};
        default: return {false, 4};
    }
}

}  // namespace qmx
