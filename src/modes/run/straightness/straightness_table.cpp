#include "modes/run/straightness/straightness_table.h"

#include "evaluation/straightness.h"

namespace qmx {

std::vector<TStraightnessTableRow> StraightnessTableRows(const TPunkt& points, uint8_t method,
                                                         const TUnitSettings& units,
                                                         const std::function<std::string(std::string_view)>& text,
                                                         const TFormatSettings& fs) {
    const int position = IndeksJednostki(units, false);
    const int deviation = IndeksJednostki(units, true);
    const std::string ps(kUnitNames[static_cast<size_t>(position)]);
    const std::string ds(kUnitNames[static_cast<size_t>(deviation)]);
    std::vector<TStraightnessTableRow> rows;
    rows.push_back({text("InfoNr"), text("InfoDyst") + " [" + ps + "]", "Xv [" + ds + "]", "Xh [" + ds + "]",
                    "Dv [" + ps + "]", "Dh [" + ps + "]"});
    const bool threeD = method == sm3D;
    for (int i = 0; i < points.Count(); ++i) {
        const TPunktItem& p = points[i];
        rows.push_back(
            {std::to_string(i), FormatInUnit(units, position, p.Dystans, fs), FormatInUnit(units, deviation, p.Xa, fs),
             threeD ? FormatInUnit(units, deviation, p.Xr, fs) : "--", FormatInUnit(units, position, p.Xa, fs),
             threeD ? FormatInUnit(units, position, p.Xr, fs) : "--"});
    }
    return rows;
}

std::array<int, 3> StraightnessStatusPanels(int w) { return {w / 6, w / 3, w - w / 6 - w / 3}; }

}  // namespace qmx
