/*
 * Turns one measured point into the texts of its table row. The position has its own unit choice,
 * while each deviation is formatted twice, in unit 1 and in unit 0.
 */
#include "core/deviation_table.h"

#include "core/main_pages.h"

namespace qmx {

int DeviationTablePositionUnit(const TUnitSettings& units) {
    const bool straightness = units.ProgramMode == pgStraightness || units.ProgramMode == pgStraightnessTable;
    // In this case DistanceUnit 0 or 1 gives 0, and 2 or more gives 2; all other settings take
    // unit 0 from IndeksJednostki.
    if (straightness && !units.RotaryMode && units.StraightnessMethod == 3)  // pitch and yaw
        return units.DistanceUnit < 2 ? 0 : 2;
    return IndeksJednostki(units, false);
}

TDeviationCells DeviationTableCells(const TPunktItem& p, bool horizontalMeasured, const TUnitSettings& units,
                                    const TFormatSettings& fs) {
    const int position = DeviationTablePositionUnit(units);
    const int unit0 = IndeksJednostki(units, false);
    const int unit1 = IndeksJednostki(units, true);
    const std::string none(kNoValueText);
    TDeviationCells c;
    c.Position = FormatMeasuredInUnit(units, position, p.Dystans, fs);
    c.Vertical = FormatMeasuredInUnit(units, unit1, p.Xa, fs);
    c.Horizontal = horizontalMeasured ? FormatMeasuredInUnit(units, unit1, p.Xr, fs) : none;
    c.VerticalInUnit0 = FormatMeasuredInUnit(units, unit0, p.Xa, fs);
    // Both horizontal texts follow the same flag, so they show a value or the placeholder
    // together.
    c.HorizontalInUnit0 = horizontalMeasured ? FormatMeasuredInUnit(units, unit0, p.Xr, fs) : none;
    return c;
}

}  // namespace qmx
