// The row logic of the report forms, without windows: the framed listing
// (compensation table and route program, one memo line a row, 35 rows a page
// box) and the point table (cycles of points, a header at each cycle's
// start) that the positioning and straightness tables share. The forms ask
// a cursor for the next row in their need-data event and apply what it says
// to their bands.
//
// Window thread of the report run; each form owns its cursor.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/collections.h"
#include "core/units.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// ---- framed listing -------------------------------------------------------------------------

inline constexpr int kListingRowsPerBox = 35;
// Pixels at the design's 96 per inch: a plain row, the taller first row of
// a page box and its label's place in it.
inline constexpr int kListingRowHeight = 26;
inline constexpr int kListingFirstRowHeight = 51;
inline constexpr int kListingFirstRowLabelTop = 25;

// The row's label: its width, and the height of the report's own font.
inline constexpr int kListingLabelWidth = 697;
inline constexpr int kListingFontHeight = 13;

// The compensation table is columns of blanks and figures, printed in a
// fixed-pitch face so that every value stands under its heading as the
// dialog's memo shows it. Its height in pixels: the report's own when the
// longest line fits the label, else the largest that makes it fit (a line
// wrapped in the label would break the columns).
int FixedPitchListingFontHeight(const std::vector<std::string>& lines, int labelWidth = kListingLabelWidth);

struct TListingRow {
    bool More = false;  // false: no row, the detail loop ends
    bool NewPage = false;  // begin a new page before this row
    bool TopRule = false;
    bool BottomRule = false;
    int BandHeight = kListingRowHeight;
    int LabelTop = 0;
    int Line = -1;  // memo line of the row
    int Progress = -1;  // percent; -1 leaves the progress as it is
};

// The compensation table and the route program share it: a page's lone last
// row closes its box like every other last row.
class TListingCursor {
public:
    void Reset() { *this = TListingCursor(); }
    // The next row of a memo of lineCount lines.
    TListingRow Next(int lineCount);

    int RowsPrinted = 0;
    int PageRow = 0;  // 0..34 within the page's box
    bool PageClosed = false;  // the last row closed a box
};

// ---- point tables ----------------------------------------------------------------------------

// Where the table takes its points from. Cycles: the rows' cycles (the
// current cycles, or the straightness deviations); ReportCycles: the side
// axes of a three-axis run (Punkt_X for axis 2, Punkt_Y for axis 3). A
// missing list, cycle or point counts as empty.
struct TTableSource {
    const TCykl* Cycles = nullptr;
    const TCykl* ReportCycles = nullptr;
    int Axis = 1;  // 1..3
    int FirstCycle = 0;  // the flatness family starts at the selected cycle
    bool OnlyFirstCycle = false;  // the one line a line's page shows
    bool CycleHeaders = true;  // false: the rows of all cycles run on (straightness)
    bool CountCyclesFromOne = false;  // flatness family: lines numbered from 1
    // The cycles' backward values were measured; when not (a positioning
    // run measured one way, whose prepared lists hold 0 there) every row's
    // Xr is not measured.
    bool BackwardMeasured = true;
};

struct TTableRow {
    bool More = false;
    bool HeaderDue = false;  // a cycle header goes before this row
    int HeaderValue = 0;  // the number the cycle header shows
    int Cycle = 0;
    int Point = 0;  // index within the cycle, from 0
    TPunktItem Values;
    int Progress = 0;
};

class TTableCursor {
public:
    explicit TTableCursor(TTableSource source) : source_(source) { Reset(); }
    void Reset();
    TTableRow Next();
    // The points of cycle c on the table's axis (nullptr: none).
    const TPunkt* PointsOf(int cycle) const;

private:
    int PointCount(int cycle) const;
    int CycleCount() const {
        const int n = source_.Cycles ? source_.Cycles->Count() : 0;
        return source_.OnlyFirstCycle ? std::min(n, source_.FirstCycle + 1) : n;
    }
    TTableSource source_;
    bool headerDue_ = true;
    int cycle_ = 0;
    int point_ = -1;
};

// The texts of one table row: point number, target or position, forward
// and backward value (or vertical and horizontal deviation). Values not
// measured (1e12) read "--", as on the screen tables.
struct TTableRowText {
    std::string Point, Target, Forward, Backward;
};
TTableRowText FormatTableRow(const TTableRow& row, const TUnitSettings& units,
                             const TFormatSettings& fs = LocaleFormatSettings());
// The straightness table's row: the number, position, vertical and
// horizontal deviation cells of the table page (the horizontal one "--"
// unless the 3D optics measured it).
TTableRowText FormatStraightnessRow(const TTableRow& row, const TUnitSettings& units,
                                    const TFormatSettings& fs = LocaleFormatSettings());
// The display unit of the position column (that of the straightness table
// page, DeviationTablePositionUnit).
int PositionUnitIndex(const TUnitSettings& units);

}  // namespace qmx
