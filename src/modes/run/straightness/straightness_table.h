// The straightness table page (page 9) without its window: the six-column
// table of the shown line's reduced points, the window caption and the
// status bar's panel widths.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/collections.h"
#include "core/units.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

using TStraightnessTableRow = std::array<std::string, 6>;

// Row 0 the titles, then one row per point: number, position, Xv and Xh
// (vertical and horizontal deviation in the deviation unit), Dv and Dh (the
// same in unit 0); the horizontal ones "--" outside the 3D method. The
// position is a place along the line, in its length unit also when pitch
// and yaw make the deviations angles.
std::vector<TStraightnessTableRow> StraightnessTableRows(const TPunkt& points, uint8_t method,
                                                         const TUnitSettings& units,
                                                         const std::function<std::string(std::string_view)>& text,
                                                         const TFormatSettings& fs = LocaleFormatSettings());
// Status bar panels: a sixth, a third, the rest.
std::array<int, 3> StraightnessStatusPanels(int clientWidth);

}  // namespace qmx
