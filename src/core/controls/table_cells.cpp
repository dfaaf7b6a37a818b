/*
 * Paints one grid cell in full: background first, then the font settings, then the centred text.
 */
#include "core/controls/table_cells.h"

#include <string>

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"

namespace qmx {

void DrawTableCell(TStringGrid& grid, int col, int row, const TRect& rect, TGridDrawState state) {
    TCanvas& c = grid.Canvas();
    const bool fixed = col < grid.GetFixedCols() || row < grid.GetFixedRows();
    // A header cell never looks selected, whatever the state says.
    const bool selected = !fixed && state.Contains(gdSelected);
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(fixed ? kTableHeaderColour : selected ? clBlack : clWhite);
    c.FillRect(rect);
    c.Font().SetColor(selected ? clWhite : clBlack);
    // Set for plain cells too, or bold would carry over from a header drawn before.
    c.Font().SetStyle(fixed ? TFontStyles{fsBold} : TFontStyles{});
    const std::string text = grid.Cells(col, row);
    // A rect from 10 to 110 and a text 40 wide give 10 + (100 - 40) / 2 = 40.
    const int x = rect.Left + (rect.Right - rect.Left - c.TextWidth(text)) / 2;
    const int y = rect.Top + (rect.Bottom - rect.Top - c.TextHeight(text)) / 2;
    c.TextRect(rect, x, y, text);
}

}  // namespace qmx
