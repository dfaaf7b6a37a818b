// The cells of a straightness table, one point a row: the table page's grid
// and every printed straightness table (the table page's print, and the
// table a straightness or flatness-family report carries) take their texts
// from here, so that a printed table reads as the page does.
#pragma once

#include <string>

#include "core/collections.h"
#include "core/units.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// The unit of the position column: unit 0, except that a line measured by
// pitch and yaw keeps its positions in length (only its deviations are
// angles).
int DeviationTablePositionUnit(const TUnitSettings& units);

struct TDeviationCells {
    std::string Position;  // in the position column's unit
    std::string Vertical, Horizontal;  // in the deviation unit (unit 1)
    std::string VerticalInUnit0, HorizontalInUnit0;  // the same in unit 0
};
// One point's cells. Only the 3D optics (horizontalMeasured) measure a
// horizontal deviation; for the other methods it reads "--", as the 0 they
// store must not read as a measured straight line.
TDeviationCells DeviationTableCells(const TPunktItem& point, bool horizontalMeasured, const TUnitSettings& units,
                                    const TFormatSettings& fs = LocaleFormatSettings());

}  // namespace qmx
