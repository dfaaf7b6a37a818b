/*
 * Rounds values for drawing and looks up unit names by index.
 */
#include "evaluation/chart_requests.h"

#include <cmath>

namespace qmx {

double WholeNumber(double v) { return std::isfinite(v) ? std::nearbyint(v) : v; }

std::string UnitNameAt(int index) {
    // The test for a negative index must precede the cast, which would make it a huge position.
    return index >= 0 && index < static_cast<int>(kUnitNames.size())
        ? std::string(kUnitNames[static_cast<size_t>(index)])
        : std::string();
}

std::string AngleUnitName(const TUnitSettings& units) {
    return units.AngleUnit >= 0 && units.AngleUnit < static_cast<int>(kAngleUnitNames.size())
        ? std::string(kAngleUnitNames[static_cast<size_t>(units.AngleUnit)])
        : std::string();
}

}  // namespace qmx
