#include "reports/forms/report_rows.h"

#include <algorithm>
#include <cmath>

#include "core/deviation_table.h"

namespace qmx {

namespace {

// A fixed-pitch face advances 0.6 of its height a character; a little more
// is allowed for glyph positions rounded to the device.
constexpr double kFixedPitchAdvance = 0.61;
constexpr int kSmallestListingFontHeight = 6;

// Character cells of a line, a tab reaching the next multiple of eight.
int LineColumns(const std::string& line) {
    int columns = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == '\t') columns = (columns / 8 + 1) * 8;
        else if ((c & 0xC0) != 0x80) ++columns;  // UTF-8: count lead bytes only
    }
    return columns;
}

}  // namespace

int FixedPitchListingFontHeight(const std::vector<std::string>& lines, int labelWidth) {
    int columns = 0;
    for (const std::string& l : lines) columns = std::max(columns, LineColumns(l));
    if (columns == 0) return kListingFontHeight;
    const int fits = static_cast<int>(std::floor(labelWidth / (kFixedPitchAdvance * columns)));
    return std::clamp(fits, kSmallestListingFontHeight, kListingFontHeight);
}

TListingRow TListingCursor::Next(int lineCount) {
    TListingRow r;
    const bool last = lineCount == RowsPrinted + 1;
    if (PageRow == 0) {
        r.NewPage = PageClosed;
        r.TopRule = true;
        r.BottomRule = last;
        r.BandHeight = kListingFirstRowHeight;
        r.LabelTop = kListingFirstRowLabelTop;
        PageRow = 1;
        PageClosed = false;
    } else if (PageRow < kListingRowsPerBox - 1 && !last) {
        ++PageRow;
    } else {
        r.BottomRule = true;
        if (RowsPrinted < lineCount - 1) PageRow = 0;
        PageClosed = true;
    }
    if (RowsPrinted < lineCount) {
        r.Line = RowsPrinted++;
        r.More = true;
    }
    if (lineCount > 0) r.Progress = RowsPrinted * 100 / lineCount;
    return r;
}

void TTableCursor::Reset() {
    headerDue_ = true;
    cycle_ = source_.FirstCycle;
    point_ = -1;
}

const TPunkt* TTableCursor::PointsOf(int cycle) const {
    const TCykl* cycles = source_.Axis == 1 ? source_.Cycles : source_.ReportCycles;
    if (!cycles || cycle < 0 || cycle >= cycles->Count()) return nullptr;
    if (source_.OnlyFirstCycle && cycle != source_.FirstCycle) return nullptr;
    const TCyklItem& item = cycles->GetItem(cycle);
    switch (source_.Axis) {
        case 1: return &item.Punkt;
        case 2: return &item.Punkt_X;
        case 3: return &item.Punkt_Y;
        default: return nullptr;
    }
}

int TTableCursor::PointCount(int cycle) const {
    const TPunkt* points = PointsOf(cycle);
    return points ? points->Count() : 0;
}

TTableRow TTableCursor::Next() {
    TTableRow r;
    const int cycles = CycleCount();
    // A cycle counts when the list of the table's axis holds the point the
    // row reads: a missing or shorter list is empty.
    auto hasPoints = [&](int c) { return c >= 0 && c < cycles && PointCount(c) > 0; };
    auto hasPoint = [&](int c, int p) { return hasPoints(c) && p < PointCount(c); };
    if (point_ < PointCount(cycle_) - 1) {
        ++point_;
    } else {
        do ++cycle_;
        while (!hasPoints(cycle_) && cycle_ < cycles);
        headerDue_ = true;
        point_ = 0;
    }
    if (hasPoint(cycle_, point_)) {
        r.More = true;
        r.HeaderDue = source_.CycleHeaders && headerDue_;
        headerDue_ = false;
        r.HeaderValue = source_.CountCyclesFromOne ? cycle_ + 1 : cycle_;
        r.Cycle = cycle_;
        r.Point = point_;
        r.Values = PointsOf(cycle_)->GetItem(point_);
        if (!source_.BackwardMeasured) r.Values.Xr = kNoValue;
    } else {
        headerDue_ = false;
    }
    r.Progress = cycles > 0 ? std::min(cycle_, cycles) * 100 / cycles : 0;
    return r;
}

int PositionUnitIndex(const TUnitSettings& units) { return DeviationTablePositionUnit(units); }

TTableRowText FormatTableRow(const TTableRow& row, const TUnitSettings& units, const TFormatSettings& fs) {
    const int unit0 = PositionUnitIndex(units);
    const int unit1 = IndeksJednostki(units, true);
    TTableRowText t;
    t.Point = std::to_string(row.Point);
    // FormatInUnit converts from the base unit itself: pitch and yaw too
    // are converted once.
    t.Target = FormatMeasuredInUnit(units, unit0, row.Values.Dystans, fs);
    t.Forward = FormatMeasuredInUnit(units, unit1, row.Values.Xa, fs);
    t.Backward = FormatMeasuredInUnit(units, unit1, row.Values.Xr, fs);
    return t;
}

TTableRowText FormatStraightnessRow(const TTableRow& row, const TUnitSettings& units, const TFormatSettings& fs) {
    // The table page's own cells: only the 3D optics measure a horizontal deviation.
    const TDeviationCells c = DeviationTableCells(row.Values, units.StraightnessMethod == 2, units, fs);
    return {std::to_string(row.Point), c.Position, c.Vertical, c.Horizontal};
}

}  // namespace qmx
