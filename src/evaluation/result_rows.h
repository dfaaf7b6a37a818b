// Lines of the results lists: columns separated by "|", values in the
// deviation unit of the page, permissible values given in micrometres.
#pragma once

#include <string>

#include "core/units.h"

namespace qmx {

// name + ":" + "|" + "[unit]" + "|" + "[unit]", the unit that of deviations.
void FormatResultHeader(const TUnitSettings& units, const std::string& name, std::string& line);
// name + "|" + value + "|" + limit, both in the deviation unit (value in the
// base unit, limit in µm); "--" for a limit that is not positive.
void FormatResultRow(const TUnitSettings& units, const std::string& name, std::string& line, double value, double limit,
                     const TFormatSettings& fs = LocaleFormatSettings());
// The limit (µm) is positive and the value (base unit) lies above it.
bool ExceedsLimit(double value, double limit);

}  // namespace qmx
