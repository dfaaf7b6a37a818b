/*
 * Builds the straightness table as ready-formatted text, a title row followed by one row per point
 * with its units and digits already applied, and splits the status bar's width into three panels.
 */
#include "modes/run/straightness/straightness_table.h"

#include "core/deviation_table.h"
#include "evaluation/straightness.h"

namespace qmx {

std::vector<TStraightnessTableRow> StraightnessTableRows(const TPunkt& points, uint8_t method,
                                                         const TUnitSettings& units,
                                                         const std::function<std::string(std::string_view)>& text,
                                                         const TFormatSettings& fs) {
    const std::string ps(kUnitNames[static_cast<size_t>(DeviationTablePositionUnit(units))]);
    const std::string ds(kUnitNames[static_cast<size_t>(IndeksJednostki(units, true))]);
    const std::string u0(kUnitNames[static_cast<size_t>(IndeksJednostki(units, false))]);
    std::vector<TStraightnessTableRow> rows;
    rows.push_back({text("InfoNr"), text("InfoDyst") + " [" + ps + "]", "Xv [" + ds + "]", "Xh [" + ds + "]",
                    "Dv [" + u0 + "]", "Dh [" + u0 + "]"});
    // Row i + 1 holds point i and shows the number i, so numbering starts at 0. An empty list
    // leaves just the titles.
    for (int i = 0; i < points.Count(); ++i) {
        const TDeviationCells c = DeviationTableCells(points[i], method == sm3D, units, fs);
        rows.push_back({std::to_string(i), c.Position, c.Vertical, c.Horizontal, c.VerticalInUnit0, c.HorizontalInUnit0});
    }
    return rows;
}

// The last panel takes what the integer divisions drop, so the three always add up to w: 100 gives
// 16, 33 and 51.
std::array<int, 3> StraightnessStatusPanels(int w) { return {w / 6, w / 3, w - w / 6 - w / 3}; }

}  // namespace qmx
