// The look of the pages' value tables: header rows and columns in bold black
// on the header colour, a selected cell white on black, the others black on
// white, every text centred. A grid's OnDrawCell calls it with default
// drawing off. Window thread only.
#pragma once

#include "platform/controls/grids.h"

namespace qmx {

// Background of the header cells of every value table of the pages.
inline constexpr TColor kTableHeaderColour = 0xDDDDDD;

void DrawTableCell(TStringGrid& grid, int col, int row, const TRect& rect, TGridDrawState state);

}  // namespace qmx
