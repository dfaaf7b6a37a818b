// The text export of a positioning run: the header's texts, then per axis a
// table with one column group per cycle (target, forward and backward
// deviation in the display units) and one row per point. Cycles of unequal
// length show "--" where a cycle has no point, and so does a value never
// measured (1e12), on the side axes too. Window-free.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/collections.h"
#include "core/measurement_file.h"
#include "core/units.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

class TLanguage;
class TPositioningRun;

// The side axes of a three-axis run as the export shows them: one cycle per
// run cycle whose Punkt_X and Punkt_Y hold the side axes' deviations from
// the reference line (0: through the report state's two points per axis,
// 1: least squares, 2: as measured); SideAxisDeviations on the run itself.
std::unique_ptr<TCykl> PreparePositioningStatistics(const TPositioningRun& run, int straightnessReference);

// The lines of the text export (UTF-8, without line ends).
std::vector<std::string> PositioningExportLines(const TPositioningRun& run, const TCykl* sideAxes,
                                                const TNaglowekPliku& header, const TUnitSettings& units,
                                                const TLanguage& language, const TFormatSettings& fs);

}  // namespace qmx
