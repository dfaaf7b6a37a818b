/*
 * Builds the "|"-separated header and value lines of a results list and judges values against
 * their limits. A limit is converted from micrometres to the base unit first, for the row and the
 * verdict alike, so both treat it the same.
 */
#include "evaluation/result_rows.h"

namespace qmx {

void FormatResultHeader(const TUnitSettings& units, const std::string& name, std::string& line) {
    const int index = IndeksJednostki(units, true);
    const std::string unit = "[" + std::string(kUnitNames.at(static_cast<size_t>(index))) + "]";
    line = name + ":" + "|" + unit + "|" + unit;
}

void FormatResultRow(const TUnitSettings& units, const std::string& name, std::string& line, double value, double limit,
                     const TFormatSettings& fs) {
    const int index = IndeksJednostki(units, true);
    const double limitBase = UmToMm(limit);
    line = name + "|" + FormatInUnit(units, index, value, fs) + "|" +
        (limitBase > 0 ? FormatInUnit(units, index, limitBase, fs) : std::string("--"));
}

bool ExceedsLimit(double value, double limit) {
    const double limitBase = UmToMm(limit);
    // A value equal to the limit still passes.
    return limitBase > 0 && value > limitBase;
}

}  // namespace qmx
