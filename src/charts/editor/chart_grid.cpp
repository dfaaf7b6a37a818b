/*
 * Backs a spreadsheet-like grid that shows and edits the points of a chart's series, and the
 * button bar that drives it. The layout object turns the chart or single series into columns and
 * rows, and reads, checks, stores and restores cell texts; the grid holds one as layout_ and adds
 * selection, editor, keys, mouse and painting. RecalcDimensions rebuilds the layout and copies its
 * size into the grid, so it has to run after a change of series, points or options before columns
 * are looked up again. Typed text goes through SetEditText to ApplyText, and HideEditor has the
 * final say on whether it stays. The navigator and the grid point at each other, and each clears
 * its pointer when the other goes away.
 */
#include "charts/editor/chart_grid_p.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "charts/canvas/panel.h"
#include "charts/editor/axis_dialogs_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "charts/series/bar_series.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/date_text.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// Column() returns a reference, so the answer for a column outside the grid needs an object that
// outlives the call.
const TChartGridColumn kGridIndexColumn{};

// Compares with ASCII digits only, so the result depends on no locale and a negative char is
// harmless.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number typed into a cell, read as the cells show numbers: the decimal
// separator of the settings in force, and the thousands separator only
// between whole groups of three digits of the integer part ("2,997",
// "1,234,567.5"). A separator anywhere else makes the text no number, so
// "1,5" is never taken as 15 where the comma groups thousands, nor "1.5"
// where the comma is the decimal separator.
bool GridTextToNumber(const std::string& text, const TFormatSettings& fs, double& out) {
    // The text is rebuilt in plain with '.' as the decimal separator and no thousands separators,
    // while i walks the input. Reading stops at the first character that fits no part of a number.
    const char dec = fs.DecimalSeparator;
    // Where both separators are the same character, grouping is switched off and that character
    // can only be the decimal separator.
    const char group = fs.ThousandSeparator != dec ? fs.ThousandSeparator : '\0';
    std::string plain;
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    // The integer part, its groups checked as they close.
    int run = 0;  // digits since the last separator
    // Once one separator was seen, the groups after it must be exactly three digits long; only the
    // first group may be shorter.
    bool grouped = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            plain += c;
            ++run;
        } else if (group && c == group) {
            // With ',' as the separator, "1,234,567" passes with runs of 1 and 3 at its commas,
            // while "12345,678" fails at its comma with a run of 5 and ",5" with a run of 0.
            if (run == 0 || run > 3 || (grouped && run != 3)) return false;
            grouped = true;
            run = 0;
        } else {
            break;
        }
    }
    // The last group has no separator behind it to check it, so it is checked here: "1,5" ends
    // with a run of 1 and is refused.
    if (grouped && run != 3) return false;
    if (i < text.size() && text[i] == dec) {
        plain += '.';
        for (++i; i < text.size() && IsDigit(text[i]); ++i) plain += text[i];
    }
    // No thousands separator is accepted from here on; one in the fraction or the exponent stays
    // unread and fails the next check.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += text[i++];
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        for (; i < text.size() && IsDigit(text[i]); ++i) plain += text[i];
    }
    // Anything left unread, such as the unit in "12 kg", refuses the whole text rather than
    // cutting it short.
    if (i != text.size()) return false;
    // Converted with the invariant settings because plain holds '.' whatever the user's settings
    // are. Leftovers such as a lone sign or an exponent without digits are left to this conversion
    // to judge.
    return TryStrToFloat(plain, out, TFormatSettings::Invariant());
}

// Line breaks become blanks one for one, so a title of several lines fits the single header line;
// "\r\n" gives two blanks.
std::string GridSeriesTitle(const TChartSeries& series) {
    std::string t = SeriesTitleOrName(series);
    for (char& ch : t)
        if (ch == '\r' || ch == '\n') ch = ' ';
    return t;
}

// A square of 12 pixels, set 4 pixels in from the cell's top left corner. Painting and the mouse
// test both take it from here, so the clickable area matches what is drawn.
TRect GridSymbolRect(const TRect& cell) { return TRect{cell.Left + 4, cell.Top + 4, cell.Left + 16, cell.Top + 16}; }

}  // namespace

// ==== TChartGridLayout ======================================================================

std::vector<TChartSeries*> TChartGridLayout::ShownSeries() const {
    // A single series takes precedence over the chart, and is returned without the checks made for
    // the chart's series below.
    if (Series) return {Series};
    std::vector<TChartSeries*> out;
    if (!Chart) return out;
    // A series that is being removed or destroyed may still be in the chart's list; leaving it out
    // keeps it from getting columns that would outlive it.
    for (int i = 0; i < Chart->NumberOfSeries(); ++i)
        if (TChartSeries* s = Chart->SeriesAt(i); s && s != Leaving && !s->IsDestroying()) out.push_back(s);
    return out;
}

// Folds the point counts and the lists' change counters into one number that is only compared for
// being different. One series with 2 points and two lists with counters 3 and 4 gives 2, then 2 *
// 31 + 3 = 65, then 65 * 31 + 4 = 2019. Overflow simply wraps, as the type is unsigned.
uint64_t TChartGridLayout::SeriesStamp() const {
    uint64_t stamp = 0;
    for (const TChartSeries* s : ShownSeries()) {
        stamp = stamp * 1000003u + static_cast<uint64_t>(s->PointCount());
        for (int i = 0; i < s->AllValueLists().Count(); ++i) stamp = stamp * 31u + s->AllValueLists()[i].ChangeCount();
    }
    return stamp;
}

// Decides whether X gets a column while the layout is built; XShown reports what the last Rebuild
// decided. In the automatic setting the series itself determines it.
bool TChartGridLayout::XShownFor(const TChartSeries& series) const {
    switch (ShowXValues) {
        case cgsYes: return true;
        case cgsNo: return false;
        default: return SeriesNeedsXValues(series);
    }
}

// In the automatic setting a template is enough to show the column, even when no point has a
// format of its own yet.
bool TChartGridLayout::VisualsShownFor(TChartSeries& series) const {
    switch (ShowVisuals) {
        case cgsYes: return true;
        case cgsNo: return false;
        default: return !series.Visuals().Empty() || series.Visuals().Template() != nullptr;
    }
}

// Compares addresses only, so the answer belongs to the last Rebuild and does not follow a later
// change of ShowXValues by itself.
bool TChartGridLayout::XShown(const TChartSeries& series) const {
    return std::find(xShown_.begin(), xShown_.end(), &series) != xShown_.end();
}

// Starts from the index column and one empty data row, so an early return still leaves a grid that
// can be shown. All column numbers and references obtained before this call are void after it.
void TChartGridLayout::Rebuild() {
    columns_.assign(1, TChartGridColumn{});
    xShown_.clear();
    xyzSeries_ = nullptr;
    rowCount_ = H + 1;
    if (!Chart && !Series) return;
    if (XYZ) {
        // The cast gives null for a missing series as well as for one of another kind; the chart
        // is then searched for its first 3D series. If there is none, the normal layout below is
        // used even though XYZ is set.
        auto* s3 = dynamic_cast<TCustom3DSeries*>(Series);
        for (int i = 0; !s3 && Chart && i < Chart->NumberOfSeries(); ++i)
            s3 = dynamic_cast<TCustom3DSeries*>(Chart->SeriesAt(i));
        if (s3) {
            RebuildXYZ(*s3);
            return;
        }
    }
    if (ShowColors) columns_.push_back(TChartGridColumn{TChartGridColumnKind::Colors});
    if (ShowLabels) columns_.push_back(TChartGridColumn{TChartGridColumnKind::Labels});
    int points = 0;
    for (TChartSeries* s : ShownSeries()) {
        points = std::max(points, s->PointCount());
        const bool x = XShownFor(*s);
        if (x) xShown_.push_back(s);
        // One column for the main value, one for X if shown, and one for each list beyond the
        // first two. A series with three lists gets 3 columns with X (lists 0, 1, 2) and 2 without
        // it (lists 1 and 2 when Y is mandatory, 0 and 2 when it is not).
        const int values = 1 + (x ? 1 : 0) + (s->AllValueLists().Count() - 2);
        for (int k = 1; k <= values; ++k) {
            // With X the lists in order; without it the mandatory list
            // first, then the further lists (index 2 on).
            int list = k - 1;
            if (!x) list = k == 1 ? (s->YIsMandatory() ? 1 : 0) : k;
            columns_.push_back(TChartGridColumn{TChartGridColumnKind::Values, s, list, k == 1});
        }
        if (VisualsShownFor(*s)) columns_.push_back(TChartGridColumn{TChartGridColumnKind::Visuals, s});
    }
    // The longest series sets the number of rows, and shorter ones show blanks below their end. At
    // least one data row remains, so there is a cell to type the first value into.
    rowCount_ = std::max(H + 1, H + points);
}

// Lays the series out as a table: a column for each distinct X, a row for each distinct Z, and the
// mandatory value in the cells. Points with X 1, 1, 2, 2 and Z 1, 2, 1, 2 give two columns and two
// rows.
void TChartGridLayout::RebuildXYZ(TCustom3DSeries& series) {
    xyzSeries_ = &series;
    std::set<double> xs, zs;
    const auto xv = series.XValues().Values();
    const auto zv = series.ZValues().Values();
    xs.insert(xv.begin(), xv.end());
    zs.insert(zv.begin(), zv.end());
    xyzCols_ = static_cast<int>(xs.size());
    xyzRows_ = static_cast<int>(zs.size());
    // Each column shows the same list; what differs is the X that XYZColumnX derives from the
    // column number.
    const int mandatory = series.YIsMandatory() ? 1 : 0;
    for (int c = 1; c <= xyzCols_; ++c)
        columns_.push_back(TChartGridColumn{TChartGridColumnKind::Values, &series, mandatory, c == 1});
    rowCount_ = std::max(H + 1, H + xyzRows_);
}

// A number outside the grid yields the plain index column instead of failing, so callers need no
// range check. The reference lasts only until the next Rebuild; code that may cause one while it
// still needs the column takes a copy.
const TChartGridColumn& TChartGridLayout::Column(int col) const {
    if (col < 0 || col >= ColCount()) return kGridIndexColumn;
    return columns_[static_cast<size_t>(col)];
}

// Gives -1 when the column is hidden, which is the case in the XYZ layout whatever ShowColors
// says.
int TChartGridLayout::ColorsColumn() const {
    for (int c = 0; c < ColCount(); ++c)
        if (columns_[static_cast<size_t>(c)].Kind == TChartGridColumnKind::Colors) return c;
    return -1;
}

int TChartGridLayout::LabelsColumn() const {
    for (int c = 0; c < ColCount(); ++c)
        if (columns_[static_cast<size_t>(c)].Kind == TChartGridColumnKind::Labels) return c;
    return -1;
}

// The index and labels columns belong to no single series and give null, so commands that need a
// series do nothing there.
TChartSeries* TChartGridLayout::SeriesOfColumn(int col) const {
    const TChartGridColumn& c = Column(col);
    switch (c.Kind) {
        case TChartGridColumnKind::Values:
        case TChartGridColumnKind::Visuals: return c.Series;
        case TChartGridColumnKind::Colors:
            // The colours are those of the first series block to the right
            // (the labels column may stand between).
            for (int k = col + 1; k < ColCount(); ++k)
                if (TChartSeries* s = Column(k).Series) return s;
            return nullptr;
        default: return nullptr;
    }
}

// Column 1 stands for the smallest X, rounded, and each further column for the next whole number:
// with a smallest X of 5, column 3 stands for 7.
double TChartGridLayout::XYZColumnX(int col) const {
    if (!xyzSeries_) return 0;
    return static_cast<double>(Round(xyzSeries_->XValues().SmallestValue()) + col - 1);
}

// Counts like the columns, with row H standing for the smallest Z.
double TChartGridLayout::XYZRowZ(int row) const {
    if (!xyzSeries_) return 0;
    return static_cast<double>(Round(xyzSeries_->ZValues().SmallestValue()) + (row - H));
}

// In the normal layout the row alone gives the index: it is negative in the header rows and has no
// upper limit, so callers compare it with the point count. In the XYZ layout the points are
// searched for the cell's coordinates; the first exact match wins, and -1 means that the cell has
// no point.
int TChartGridLayout::PointIndex(int col, int row) const {
    if (!xyzSeries_) return row - H;
    if (col < 1 || row < H) return -1;
    const double x = XYZColumnX(col), z = XYZRowZ(row);
    const auto xv = xyzSeries_->XValues().Values();
    const auto zv = xyzSeries_->ZValues().Values();
    const size_t n = std::min(xv.size(), zv.size());
    for (size_t i = 0; i < n; ++i)
        if (xv[i] == x && zv[i] == z) return static_cast<int>(i);
    return -1;
}

// A null point counts as new, so its editor opens empty rather than with the value still kept in
// the list. In the XYZ layout the row decides: it is new when its Z lies beyond the largest one
// present.
bool TChartGridLayout::IsNewPoint(int col, int row) const {
    if (xyzSeries_) return xyzSeries_->ZValues().Count() == 0 || xyzSeries_->LargestZValue() < XYZRowZ(row);
    TChartSeries* s = SeriesOfColumn(col);
    const int index = row - H;
    if (!s) return true;
    // The range is tested first, so IsNullPoint is not asked about an index past the end.
    return index >= s->PointCount() || s->IsNullPoint(index);
}

// The index must be in range; CellText checks it before calling.
std::string TChartGridLayout::ValueText(const TChartSeries& series, const TChartValueList& list, int index) const {
    const double v = list.Values()[static_cast<size_t>(index)];
    // The whole part of a date value counts days, so a value below 1 has no date worth showing:
    // 0.5 appears as the time of noon alone, 45000.25 as date and time.
    if (list.GetDateTime()) return v >= 1 ? FormatDateTime("c", v, FormatSettings) : TimeToStr(v, FormatSettings);
    return FormatFloat(series.GetValueFormat(), v, FormatSettings);
}

// The index column and the two header rows are answered first, so the code for the data cells can
// take the row as a point number. The same text serves painting and the start of an edit.
std::string TChartGridLayout::CellText(int col, int row) const {
    const TChartGridColumn& c = Column(col);
    if (col == 0) {
        if (row == 1) return "#";
        if (row < H) return {};
        if (xyzSeries_) return FormatFloat("0", XYZRowZ(row), FormatSettings);
        return IntToStr(row - H);
    }
    if (row == 0) {
        if (c.Kind != TChartGridColumnKind::Values || !c.FirstOfBlock || !c.Series) return {};
        // In the XYZ layout the columns all belong to one series, so its title stands above the
        // first only.
        if (xyzSeries_ && col != 1) return {};
        return GridSeriesTitle(*c.Series);
    }
    if (row == 1) {
        switch (c.Kind) {
            case TChartGridColumnKind::Labels: return "Text";
            case TChartGridColumnKind::Colors: return "Colors";
            case TChartGridColumnKind::Visuals: return "Visuals";
            case TChartGridColumnKind::Values:
                if (xyzSeries_) return FormatFloat("0", XYZColumnX(col), FormatSettings);
                return c.Series->AllValueLists()[c.ListIndex].GetName();
            default: return {};
        }
    }
    const int index = row - H;
    switch (c.Kind) {
        case TChartGridColumnKind::Labels:
            // Without a single series the labels column is shared by the chart's series: a row
            // shows the label of the first series whose labels reach that far.
            if (Series) return index < Series->PointCount() ? Series->GetPointLabel(index) : std::string();
            for (TChartSeries* s : ShownSeries())
                if (index < s->LabelCount()) return s->GetPointLabel(index);
            return {};
        case TChartGridColumnKind::Visuals: return index < c.Series->PointCount() ? "..." : "";
        case TChartGridColumnKind::Values: {
            // In the XYZ layout a combination of X and Z without a point gives -1 here and shows
            // as a blank cell.
            const int p = PointIndex(col, row);
            if (p < 0 || p >= c.Series->PointCount()) return {};
            return ValueText(*c.Series, c.Series->AllValueLists()[c.ListIndex], p);
        }
        default: return {};
    }
}

// Lets a user type into an empty chart: a bar series is created to hold the value, but only in
// editor mode and only if the chart has no series. Otherwise the result is null. The columns do
// not know the new series until the caller has run Rebuild.
TChartSeries* TChartGridLayout::CreateSeriesForTyping() {
    if (Series || !Chart || Chart->NumberOfSeries() != 0 || !EditorMode) return nullptr;
    return &CreateNewSeries(Chart->Owner(), Chart, &TBarSeries::StaticClassInfo());
}

// An empty result means the text is acceptable. It applies the same conversions as ApplyText, and
// the two must stay in step, or HideEditor would accept a text that is then not stored. Labels
// take any text.
std::string TChartGridLayout::Refusal(int col, const std::string& text) const {
    const TChartGridColumn c = Column(col);
    if (c.Kind != TChartGridColumnKind::Values || !c.Series) return {};
    const std::string trimmed = Trim(text);
    // A blank is no error: it turns the point into a null point.
    if (trimmed.empty()) return {};
    double v = 0;
    if (c.Series->AllValueLists()[c.ListIndex].GetDateTime()) {
        if (!TryStrToDateTime(trimmed, v, FormatSettings)) return "'" + trimmed + "' is not a valid date and time";
    } else if (!GridTextToNumber(trimmed, FormatSettings, v)) {
        return "'" + trimmed + "' is not a valid floating point value";
    }
    return {};
}

// Takes what RestoreCell needs to undo an edit: the value, the stored colour and the number of
// points before typing. A state without a series means there is nothing to restore, as for a label
// cell or an XYZ cell without a point.
TChartGridLayout::TCellState TChartGridLayout::SaveCell(int col, int row) const {
    const TChartGridColumn c = Column(col);
    TCellState state;
    if (c.Kind != TChartGridColumnKind::Values || !c.Series) return state;
    const int index = xyzSeries_ ? PointIndex(col, row) : row - H;
    if (index < 0) return state;
    TChartSeries& s = *c.Series;
    state.Series = &s;
    state.ListIndex = c.ListIndex;
    state.Index = index;
    state.PointCount = s.PointCount();
    // The cell may lie in a row past the series' end; then there is no value to save and the point
    // count alone is enough to undo the edit.
    if (index < state.PointCount) {
        state.Value = s.AllValueLists()[c.ListIndex].GetValueAt(index);
        state.StoredColor = s.GetStoredPointColor(index);
    }
    return state;
}

// Undoes what typing has stored since SaveCell, including null points appended to reach the row.
void TChartGridLayout::RestoreCell(const TCellState& state) {
    if (!state.Series) return;
    TChartSeries& s = *state.Series;
    // The series may have left the grid since the state was taken. Its address is only compared
    // until it is found among the shown series.
    const auto shown = ShownSeries();
    if (std::find(shown.begin(), shown.end(), &s) == shown.end()) return;
    // Typing at index 7 of a series with 5 points makes it 8 points long; this deletes 3 from
    // index 5 on. The saved index is then past the end, so the block below has nothing to put
    // back.
    if (s.PointCount() > state.PointCount) s.DeletePoints(state.PointCount, s.PointCount() - state.PointCount);
    if (state.Index < s.PointCount()) {
        s.AllValueLists()[state.ListIndex].SetValueAt(state.Index, state.Value);
        s.SetStoredPointColor(state.Index, state.StoredColor);
    }
    s.NotifyDataChanged();
    if (Series) Series->Repaint();
    else if (Chart) Chart->Invalidate();
}

// Runs while the user types (editing true) and once more when the edit ends (editing false). The
// result says whether something was stored; a text that does not convert, or a blank during
// typing, gives false.
bool TChartGridLayout::ApplyText(int col, int row, const std::string& text, bool editing) {
    // The columns must be rebuilt before the lookup below, or the new series would have no column
    // to receive the text.
    if (CreateSeriesForTyping()) Rebuild();
    for (TChartSeries* s : ShownSeries()) s->HasOwnPoints = true;
    // A copy, not a reference: a data change event can rebuild the grid's columns while the text
    // is being stored.
    const TChartGridColumn c = Column(col);
    int index = row - H;
    if (index < 0) return false;
    if (c.Kind == TChartGridColumnKind::Labels) {
        const std::vector<TChartSeries*> targets = ShownSeries();
        if (targets.empty()) return false;
        // A label goes to each shown series, since the column is shared. A series too short for
        // the row is filled up first: index 4 in a series of 2 points appends 3 null points.
        for (TChartSeries* s : targets) {
            while (s->PointCount() <= index) s->AddNullPoint();
            s->SetPointLabel(index, text);
        }
    } else if (c.Kind == TChartGridColumnKind::Values && c.Series) {
        TChartSeries& s = *c.Series;
        if (xyzSeries_) {
            // An XYZ cell without a point refuses the text, as typing there creates no points.
            index = PointIndex(col, row);
            if (index < 0) return false;
        }
        TChartValueList& list = s.AllValueLists()[c.ListIndex];
        const std::string trimmed = Trim(text);
        if (!trimmed.empty()) {
            // Converted first: a text that is no number leaves the series as
            // it was, without null points appended for it.
            double v = 0;
            if (list.GetDateTime() ? !TryStrToDateTime(trimmed, v, FormatSettings)
                                   : !GridTextToNumber(trimmed, FormatSettings, v))
                return false;
            while (s.PointCount() <= index) s.AddNullPoint();
            // Read before the value is stored. A null point is marked by the stored colour clNone,
            // so a point that gets a value must also lose that colour; other points keep theirs.
            const bool wasNull = s.IsNullPoint(index);
            list.SetValueAt(index, v);
            if (wasNull) s.SetStoredPointColor(index, clDefault);
        } else if (!editing) {
            while (s.PointCount() <= index) s.AddNullPoint();
            // Marks the point as null and leaves its value in the list.
            s.SetStoredPointColor(index, clNone);
        } else {
            return false;
        }
        s.NotifyDataChanged();
    } else {
        return false;
    }
    if (Series) Series->Repaint();
    else if (Chart) Chart->Invalidate();
    return true;
}

// ==== TCustomChartGrid ======================================================================

// clang-format off
QMX_BEGIN_CLASS(TCustomChartGrid, TCustomGrid)
    .Bool("ShowColors", &TCustomChartGrid::GetShowColors, &TCustomChartGrid::SetShowColors).Default(false)
    .Bool("ShowLabels", &TCustomChartGrid::GetShowLabels, &TCustomChartGrid::SetShowLabels).Default(true)
    .Enum("ShowVisuals", &TCustomChartGrid::GetShowVisuals, &TCustomChartGrid::SetShowVisuals).Default(cgsAuto)
    .Enum("ShowXValues", &TCustomChartGrid::GetShowXValues, &TCustomChartGrid::SetShowXValues).Default(cgsAuto)
    .Event("OnChangeColor", &TCustomChartGrid::OnChangeColor)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TChartGrid, TCustomChartGrid)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TChartGridNavigator, TCustomPlotNavigator)
QMX_END_CLASS()
// clang-format on

TCustomChartGrid::TCustomChartGrid(TComponent* owner) : TCustomGrid(owner) {
    // Sets the starting look and behaviour; the timer is created before RecalcDimensions, which
    // switches it on or off.
    SetGridLineWidth(1);
    SetDefaultColWidth(64);
    SetDefaultRowHeight(16);
    SetFixedCols(1);
    SetOptions(TGridOptions{goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected, goRowSizing, goColSizing,
                            goEditing, goTabs, goThumbTracking});
    // The grid owns the timer. It picks up data changes that no plot event announces, by comparing
    // stamps at each tick.
    pollTimer_ = new TTimer(this);
    pollTimer_->SetInterval(kPollMs);
    pollTimer_->OnTimer = [this](TObject&) { PollSeriesChanges(); };
    RecalcDimensions();
}

TCustomChartGrid::~TCustomChartGrid() {
    // Comes first so that notifications and plot events arriving during the teardown no longer
    // recalculate the grid.
    Destroying();
    if (layout_.Series) layout_.Series->RemoveFreeNotification(this);
    Leave(layout_.Chart);
    if (navigator_) navigator_->RemoveFreeNotification(this);
}

// Registers twice: the free notification clears the pointer when the chart goes away, the listener
// entry brings the series events. Leave undoes both, so the calls must stay paired.
void TCustomChartGrid::Join(TCustomChart* chart) {
    if (!chart) return;
    chart->FreeNotification(this);
    chart->ListenerList.AddListener(this);
}

void TCustomChartGrid::Leave(TCustomChart* chart) {
    // A chart already in destruction is left alone; its lists are not to be changed from here at
    // that point.
    if (!chart || chart->IsDestroying()) return;
    chart->RemoveListener(this);
    chart->RemoveFreeNotification(this);
}

// Drops each pointer the grid keeps to a component that is going away. Only the loss of the chart
// or the series changes the columns, so only those lead to a recalculation, and not while the grid
// itself is being destroyed.
void TCustomChartGrid::Notification(TComponent* component, TOperation operation) {
    TCustomGrid::Notification(component, operation);
    if (operation != opRemove || !component) return;
    bool changed = false;
    if (component == layout_.Chart) {
        layout_.Chart = nullptr;
        changed = true;
    }
    if (component == layout_.Series) {
        layout_.Series = nullptr;
        changed = true;
    }
    // Not an else branch, because the series of the menu can also be the shown series; both
    // pointers must then be cleared.
    if (menuSeries_ == component) menuSeries_ = nullptr;
    if (component == navigator_) navigator_ = nullptr;
    if (component == visualsMenu_) visualsMenu_ = nullptr;
    if (component == pollTimer_) pollTimer_ = nullptr;
    if (changed && !IsDestroying()) RecalcDimensions();
}

void TCustomChartGrid::Loaded() {
    TCustomGrid::Loaded();
    // The title row is taller than the others: 20 pixels leave the 12 pixel series symbol a margin
    // of 4 above and below.
    SetRowHeights(0, 20);
}

// Recalculates even when the chart is the same, so it also serves as a refresh. A series given to
// SetSeries stays, and ShownSeries continues to prefer it to the chart.
void TCustomChartGrid::SetChart(TCustomChart* chart) {
    if (chart != layout_.Chart) {
        Leave(layout_.Chart);
        layout_.Chart = chart;
        Join(chart);
    }
    RecalcDimensions();
    MoveToFirstCell();
    Invalidate();
}

void TCustomChartGrid::SetSeries(TChartSeries* series) {
    // The registrations on the old series and chart are removed before the pointers change, since
    // afterwards nothing would remember where they were made.
    if (layout_.Series) layout_.Series->RemoveFreeNotification(this);
    Leave(layout_.Chart);
    layout_.Chart = nullptr;
    layout_.Series = series;
    if (series) {
        series->FreeNotification(this);
        ISeriesParentChart* parent = series->ParentChart();
        // The chart follows from the series. It stays null for a series without a parent or with a
        // panel of another kind, and the grid then works on the series alone, without events or
        // polling.
        layout_.Chart = parent ? dynamic_cast<TCustomChart*>(parent->ChartPanel()) : nullptr;
        Join(layout_.Chart);
    }
    RecalcDimensions();
    MoveToFirstCell();
    Invalidate();
}

void TCustomChartGrid::SetShowColors(bool v) {
    if (v == layout_.ShowColors) return;
    layout_.ShowColors = v;
    RecalcDimensions();
}

void TCustomChartGrid::SetShowLabels(bool v) {
    layout_.ShowLabels = v;
    RecalcDimensions();
}

void TCustomChartGrid::SetShowVisuals(TChartGridShow v) {
    layout_.ShowVisuals = v;
    RecalcDimensions();
}

void TCustomChartGrid::SetShowXValues(TChartGridShow v) {
    layout_.ShowXValues = v;
    RecalcDimensions();
}

// The selection returns to the first cell because the same column and row numbers stand for other
// points in the other layout.
void TCustomChartGrid::SetXYZ(bool v) {
    layout_.XYZ = v;
    RecalcDimensions();
    MoveToFirstCell();
    Invalidate();
}

void TCustomChartGrid::PollSeriesChanges() {
    // RecalcDimensions stores the new stamp, so one change leads to one recalculation and not to
    // one at each tick.
    if (layout_.SeriesStamp() != seriesStamp_) RecalcDimensions();
}

// Brings the grid in line with the data: layout first, then the counts, the widths, the selection
// and the navigator. It is called often, so the counts are set only when they differ.
void TCustomChartGrid::RecalcDimensions() {
    layout_.Rebuild();
    seriesStamp_ = layout_.SeriesStamp();
    // Without a chart there is nothing to poll. The pointer is null once the timer itself has been
    // removed during destruction.
    if (pollTimer_) pollTimer_->SetEnabled(layout_.Chart != nullptr);
    const int cols = layout_.ColCount();
    if (GetColCount() != cols) SetColCount(cols);
    if (GetRowCount() != layout_.RowCount()) SetRowCount(layout_.RowCount());
    if (GetFixedRows() != TChartGridLayout::H) SetFixedRows(TChartGridLayout::H);
    // The index column is fixed only while another column stands beside it, so a grid with no
    // series still has a column that can be selected.
    const int fixedCols = cols > 1 ? 1 : 0;
    if (GetFixedCols() != fixedCols) SetFixedCols(fixedCols);
    // Widths go back to the defaults when the columns change kind; a width
    // the operator set stays while they keep it.
    std::vector<TChartGridColumnKind> kinds;
    for (int c = 0; c < cols; ++c) kinds.push_back(layout_.Column(c).Kind);
    if (kinds != widthKinds_) {
        widthKinds_ = kinds;
        for (int c = 1; c < cols; ++c) SetColWidths(c, GetDefaultColWidth());
        // Colour cells hold no text and get 40 pixels in place of the default. The kind is checked
        // as well as the option, because the XYZ layout has no colours column.
        if (layout_.ShowColors && cols > 1 && layout_.Column(1).Kind == TChartGridColumnKind::Colors)
            SetColWidths(1, 40);
    }
    SetColWidths(0, 30);
    // Column 1 carries the series title in the XYZ layout but holds values like the rest, so it
    // takes the width of its neighbour.
    if (layout_.XYZSeries() && cols > 2) SetColWidths(1, ColWidths(2));
    // Moves the selection off the index column as soon as there is a column to edit.
    if (GetCol() == 0 && cols > 1) SetCol(1);
    Invalidate();
    UpdateNavigator();
}

void TCustomChartGrid::MoveToFirstCell() {
    // Column 1 normally, or column 0 when the index column is the only one.
    SetCol(std::min(GetColCount() - 1, 1));
    SetRow(TChartGridLayout::H);
    UpdateNavigator();
}

// Keeps the grid's side of the link only. Link the two through the navigator's SetGrid, which
// calls this and sets its own side as well.
void TCustomChartGrid::SetNavigator(TChartGridNavigator* navigator) {
    if (navigator == navigator_) return;
    if (navigator_) navigator_->RemoveFreeNotification(this);
    navigator_ = navigator;
    if (navigator_) navigator_->FreeNotification(this);
    UpdateNavigator();
}

void TCustomChartGrid::PlotEvent(const TPlotEvent& event) {
    if (IsDestroying()) return;
    const auto* e = dynamic_cast<const TPlotSeriesEvent*>(&event);
    if (!e) return;
    switch (e->Code) {
        case TChartSeriesEvent::Removed:
            // The event may come while the chart still lists the series, so ShownSeries is told to
            // skip it during this one recalculation. The pointer is cleared at once, as the series
            // may not exist much longer.
            layout_.Leaving = e->Series;
            RecalcDimensions();
            layout_.Leaving = nullptr;
            break;
        case TChartSeriesEvent::Added:
        case TChartSeriesEvent::Exchanged:
        case TChartSeriesEvent::DataChanged: RecalcDimensions(); break;
        // The remaining events leave the rows and columns as they are, so a repaint is enough.
        default: Invalidate(); break;
    }
}

bool TCustomChartGrid::IsVisualsColumn(int col) const {
    return layout_.Column(col).Kind == TChartGridColumnKind::Visuals;
}

bool TCustomChartGrid::IsValueColumn(int col) const {
    return layout_.Column(col).Kind == TChartGridColumnKind::Values && layout_.Column(col).Series;
}

// ---- cells -------------------------------------------------------------------------------------

std::string TCustomChartGrid::GetEditText(int col, int row) {
    // A new point starts empty, as its edit does.
    if (layout_.Column(col).Kind == TChartGridColumnKind::Values && layout_.IsNewPoint(col, row)) return {};
    return layout_.CellText(col, row);
}

// Whether the editor is still open decides what a blank means: ignored while typing, a null point
// once the edit has ended.
void TCustomChartGrid::SetEditText(int col, int row, const std::string& value) {
    const bool stored = layout_.ApplyText(col, row, value, Editing());
    // Storing can change a point's colour, for instance when a null point gets a value, so the
    // colour cell beside it has to be painted again.
    if (stored && layout_.ShowColors) Invalidate();
    if (OnSetEditText) OnSetEditText(*this, col, row, value);
}

// The gate each edit passes. It also records the starting text, whether the point is new, and the
// cell's state; HideEditor and EndCellEdit rely on these to tell a change from none and to undo
// one.
bool TCustomChartGrid::CanEditShow() {
    const int col = GetCol(), row = GetRow();
    // These cells are edited through a dialog or a menu instead of text.
    if (IsColorsColumn(col) || IsVisualsColumn(col)) return false;
    bool allow = true;
    if (OnEditingCell) OnEditingCell(*this, col, row, allow);
    if (!allow) return false;
    newPoint_ = layout_.Column(col).Kind == TChartGridColumnKind::Values && layout_.IsNewPoint(col, row);
    editStartText_ = newPoint_ ? std::string() : layout_.CellText(col, row);
    editStartCell_ = layout_.SaveCell(col, row);
    return true;
}

// Used by F2 and the navigator's edit button. It opens value cells only, and not those of a series
// fed by a data source.
void TCustomChartGrid::StartCellEdit() {
    if (!GetOptions().Contains(goEditing) || Editing()) return;
    const int col = GetCol();
    if (!IsValueColumn(col) || layout_.Column(col).Series->GetDataSource()) return;
    ShowEditor();
    UpdateNavigator();
}

// Ends an edit and settles its text: unchanged is ignored, convertible is stored, anything else is
// undone and reported.
void TCustomChartGrid::HideEditor() {
    if (!Editing()) {
        TCustomGrid::HideEditor();
        return;
    }
    // The text and the cell are read before the base call, since the editor is gone afterwards.
    const std::string text = InplaceEditorText();
    const int col = GetCol(), row = GetRow();
    TCustomGrid::HideEditor();
    // The editor's last text, now that editing has ended (a blank makes a
    // null point); an edit left as it started changes nothing. A text that
    // does not convert as a whole puts back what the cell held before the
    // edit, whatever part of it was stored while it was typed.
    const std::string refusal = cancelling_ || text == editStartText_ ? std::string() : layout_.Refusal(col, text);
    if (!refusal.empty()) layout_.RestoreCell(editStartCell_);
    else if (!cancelling_ && text != editStartText_) SetEditText(col, row, text);
    UpdateNavigator();
    // The message comes last, when the editor is closed and the cell holds its old value again.
    if (!refusal.empty() && Dialogs) ShowIncorrectValue(*Dialogs, refusal);
}

void TCustomChartGrid::EndCellEdit(bool cancel) {
    if (!Editing()) return;
    if (cancel) {
        const int col = GetCol(), row = GetRow();
        {
            // Marks the close as a cancel, so that HideEditor, should it be reached meanwhile,
            // neither stores nor reports the text. The scope resets the flag before the starting
            // text is written back.
            TValueScope cancelling(cancelling_, true);
            TCustomGrid::HideEditor();
        }
        // Parts of the text may have been stored while it was typed, so closing the editor is not
        // enough to bring the old text back.
        if (!newPoint_) SetEditText(col, row, editStartText_);
    } else {
        HideEditor();
    }
    UpdateNavigator();
}

// ---- rows ---------------------------------------------------------------------------------------

void TCustomChartGrid::AppendRow() {
    // Adds a row for the series of the current column only, unlike InsertRow, which extends each
    // shown series.
    if (!GetOptions().Contains(goEditing) || !layout_.EditorMode || layout_.XYZ) return;
    TChartSeries* s = layout_.SeriesOfColumn(GetCol());
    if (!s) return;
    s->AddNullPoint();
    SetRowCount(GetRowCount() + 1);
    SetRow(GetRowCount() - 1);
    UpdateNavigator();
}

void TCustomChartGrid::InsertRow() {
    if (!GetOptions().Contains(goEditing)) return;
    bool hadPoints = false;
    for (TChartSeries* s : layout_.ShownSeries()) {
        hadPoints = s->PointCount() > 0;
        // The new point goes to the end, with the count before the addition as its X: a series of
        // 3 points gets one at X 3.
        s->AddNullPointXY(s->PointCount(), 0, "");
    }
    if (hadPoints) SetRowCount(GetRowCount() + 1);
    SetRow(GetRowCount() - 1);
    UpdateNavigator();
}

void TCustomChartGrid::DeleteRow() {
    // A row of the XYZ layout stands for several points, so there is no single one to delete.
    if (!GetOptions().Contains(goEditing) || layout_.XYZSeries()) return;
    const int index = PointOfCurrentRow();
    if (index < 0) return;
    for (TChartSeries* s : layout_.ShownSeries()) {
        // Series can differ in length; one that ends above this row has nothing to delete.
        if (index >= s->PointCount()) continue;
        s->DeletePoint(index);
        // Where X is not shown, the user could not see or close the gap: positions 0, 1, 2, 3
        // without 1 would leave 0, 2, 3, so they are numbered afresh. Where X is shown, the values
        // belong to the user and stay.
        if (!layout_.XShown(*s)) s->OtherValueList().FillWithIndices();
    }
    Invalidate();
    // One data row always stays, as in Rebuild.
    if (GetRowCount() > TChartGridLayout::H + 1) SetRowCount(GetRowCount() - 1);
    UpdateNavigator();
}

// ---- colours and formats ---------------------------------------------------------------------

void TCustomChartGrid::EditPointColor() {
    // The colour is chosen in a dialog, so without a dialog service the command does nothing.
    if (!Dialogs) return;
    const int index = PointOfCurrentRow();
    if (index < 0) return;
    TChartSeries* s = layout_.SeriesOfColumn(GetCol());
    if (s) {
        if (index >= s->PointCount()) return;
        TColor color = s->PointColor(index);
        if (EditColorValue(*Dialogs, color)) SetCurrentPointColor(color);
        return;
    }
    // Only an editor grid on a chart may create a series for a colour; a grid bound to a series or
    // in the XYZ layout may not.
    if (!layout_.EditorMode || !layout_.Chart || layout_.Series || layout_.XYZSeries()) return;
    // A colour typed before any value: a bar series takes it.
    TColor color = GetColor();
    // Asked before the series is created, so cancelling the dialog leaves the chart empty.
    if (!EditColorValue(*Dialogs, color)) return;
    TChartSeries& bar = CreateNewSeries(layout_.Chart->Owner(), layout_.Chart, &TBarSeries::StaticClassInfo());
    bar.HasOwnPoints = true;
    while (bar.PointCount() <= index) bar.AddNullPoint();
    // SetCurrentPointColor finds its series through the columns, so they must know the new one
    // first.
    RecalcDimensions();
    SetCurrentPointColor(color);
}

// Acts on the selected cell and ignores a row past the series' end; OnChangeColor is raised only
// after a colour was really stored.
void TCustomChartGrid::SetCurrentPointColor(TColor color) {
    TChartSeries* s = layout_.SeriesOfColumn(GetCol());
    const int index = PointOfCurrentRow();
    if (!s || index < 0 || index >= s->PointCount()) return;
    s->SetStoredPointColor(index, color);
    s->HasOwnPoints = true;
    Invalidate();
    if (OnChangeColor) OnChangeColor(*this);
}

// A point without a format goes straight to the choice of one, as there is nothing yet to edit or
// delete; a point with one gets the menu.
void TCustomChartGrid::ShowVisualsMenu() {
    TChartSeries* s = layout_.SeriesOfColumn(GetCol());
    const int index = PointOfCurrentRow();
    if (!s || index < 0 || index >= s->PointCount()) return;
    TSeriesPointVisual* visual = s->Visuals().GetItem(index);
    if (!visual) {
        if (ChoosePointFormat)
            if (TSeriesPointVisual* chosen = ChoosePointFormat(*s)) s->Visuals().SetItem(index, chosen);
        return;
    }
    // The menu items act later, when clicked, so the point is remembered here and not captured by
    // the items.
    menuSeries_ = s;
    menuIndex_ = index;
    // Built once and reused for other points, which is why the actions receive the series and the
    // index as arguments.
    if (!visualsMenu_) {
        visualsMenu_ = new TPopupMenu(this);
        visualsMenu_->SetName("VisualsMenu");
        const auto add = [this](const char* caption, std::function<void(TChartSeries&, int)> action) {
            auto* item = new TMenuItem(this);
            item->SetCaption(caption);
            item->OnClick = [this, action](TObject&) {
                // Checked again at the click: the series may have gone or lost points since the
                // menu opened.
                if (menuSeries_ && menuIndex_ >= 0 && menuIndex_ < menuSeries_->PointCount())
                    action(*menuSeries_, menuIndex_);
            };
            visualsMenu_->Items().Add(item);
        };
        add("Edit", [this](TChartSeries& series, int i) {
            if (TSeriesPointVisual* v = series.Visuals().GetItem(i); v && EditPointFormat) EditPointFormat(*v);
        });
        add("&Change...", [this](TChartSeries& series, int i) {
            if (!ChoosePointFormat) return;
            if (TSeriesPointVisual* chosen = ChoosePointFormat(series)) series.Visuals().SetItem(i, chosen);
        });
        add("Delete", [](TChartSeries& series, int i) {
            if (i < series.Visuals().Count()) series.Visuals().SetItem(i, nullptr);
        });
    }
    // The menu opens at the cell's lower right corner, in screen coordinates.
    const TRect r = CellRect(GetCol(), GetRow());
    const TPoint p = ClientToScreen(TPoint{r.Right, r.Bottom});
    visualsMenu_->Popup(p.X, p.Y);
}

// ---- keys and mouse -----------------------------------------------------------------------------

void TCustomChartGrid::DoKeyDown(uint16_t& key, TShiftState shift) {
    // A key that was handled is set to 0, which keeps it from the base class at the end. A key
    // left as it is gets its normal grid behaviour too.
    const int col = GetCol();
    const bool ctrl = shift.Contains(ssCtrl);
    switch (key) {
        case vk::Delete:
            if (ctrl) {
                if (!Editing()) {
                    DeleteRow();
                    key = 0;
                }
            } else if (!Editing()) {
                // Opens the editor with the cell's text deleted, as typing
                // Delete into it would.
                ShowEditor();
                // CanEditShow can refuse the editor, so its presence is checked before the text is
                // cleared.
                if (Editing()) InplaceEditByUser("");
                key = 0;
            }
            break;
        case vk::Return:
        case vk::Space:
            if (IsColorsColumn(col)) {
                EditPointColor();
                key = 0;
            } else if (IsVisualsColumn(col)) {
                ShowVisualsMenu();
                key = 0;
            }
            break;
        case vk::Escape:
            if (Editing()) {
                EndCellEdit(true);
                key = 0;
            }
            break;
        case vk::Left:
            // Left on the last column takes back what Right on it does: it removes the chart's
            // last series, provided that has no points.
            if (AtLastColumn() && layout_.EditorMode && layout_.Chart && !Editing() &&
                layout_.Chart->NumberOfSeries() > 0) {
                TCustomChart& chart = *layout_.Chart;
                TChartSeries* last = chart.SeriesAt(chart.NumberOfSeries() - 1);
                if (last->PointCount() == 0) {
                    {
                        // The chart must not repaint while the series is being taken apart; it is
                        // invalidated once the series is gone.
                        TValueScope repaintEnabled(chart.RepaintEnabled, false);
                        delete last;
                    }
                    chart.Invalidate();
                    RecalcDimensions();
                    key = 0;
                }
            }
            break;
        case vk::Up:
            if (AtLastRow()) {
                TChartSeries* s = layout_.SeriesOfColumn(col);
                const int index = PointOfCurrentRow();
                // Up from the last row removes that row's point if it is null and has no label, so
                // going down and up again leaves no empty point behind. A row holding a value or a
                // label is kept.
                if (s && index >= 0 && index < s->PointCount() && s->IsNullPoint(index) &&
                    s->GetPointLabel(index).empty()) {
                    if (Editing()) {
                        // Closes the editor without storing its text, because the point it belongs
                        // to is about to be deleted.
                        TValueScope cancelling(cancelling_, true);
                        TCustomGrid::HideEditor();
                    }
                    if (GetRowCount() > TChartGridLayout::H + 1) SetRowCount(GetRowCount() - 1);
                    s->DeletePoint(index);
                    key = 0;
                }
            }
            break;
        case vk::Right:
            if (AtLastColumn() && layout_.EditorMode && layout_.Chart && !Editing() &&
                layout_.Chart->NumberOfSeries() > 0) {
                TCustomChart& chart = *layout_.Chart;
                TChartSeries* last = chart.SeriesAt(chart.NumberOfSeries() - 1);
                // The new series has the class and the owner of the last one. The key is not
                // cleared, so the base class still handles the arrow.
                CreateNewSeries(last->Owner(), &chart, &last->ClassInfo());
            }
            break;
        case vk::Down:
            // Down past the last row appends a point; the conditions of AppendRow are repeated
            // here so that the key is swallowed only when a row can be added.
            if (AtLastRow() && layout_.EditorMode && !layout_.XYZ && GetOptions().Contains(goEditing) &&
                layout_.SeriesOfColumn(col)) {
                AppendRow();
                key = 0;
            }
            break;
        case vk::Insert:
            InsertRow();
            key = 0;
            break;
        case vk::F2:
            if (IsColorsColumn(col)) EditPointColor();
            else if (IsVisualsColumn(col)) ShowVisualsMenu();
            else StartCellEdit();
            key = 0;
            break;
        default: break;
    }
    if (key != 0) TCustomGrid::DoKeyDown(key, shift);
    UpdateNavigator();
}

// Applies the same conditions as the drawing of the title, so only a header that shows a symbol
// reacts. The right and bottom edges lie outside.
bool TCustomChartGrid::OverSeriesSymbol(int col, int row, int x, int y) const {
    if (row != 0) return false;
    const TChartGridColumn& c = layout_.Column(col);
    if (c.Kind != TChartGridColumnKind::Values || !c.FirstOfBlock || !c.Series) return false;
    if (layout_.XYZSeries() && col != 1) return false;
    const TRect r = GridSymbolRect(CellRect(col, row));
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

void TCustomChartGrid::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Kept for DblClick, which receives no position of its own.
    downX_ = x;
    downY_ = y;
    int c = 0, r = 0;
    // A click on a column's header selects all its data rows. The symbol is excepted, since a
    // double click there changes the series colour.
    if (button == mbLeft && MouseToCell(x, y, c, r) && r < TChartGridLayout::H && c > 1 &&
        !OverSeriesSymbol(c, r, x, y)) {
        const int last = GetRowCount() - 1;
        const TGridRect whole{c, TChartGridLayout::H, c, last};
        // A second click on the header reduces the selection to the current row's cell again.
        if (GetSelection() == whole) {
            const int row = GetRow();
            SetSelection(TGridRect{c, row, c, row});
        } else {
            SetSelection(whole);
        }
    }
    TCustomGrid::DoMouseDown(button, shift, x, y);
    UpdateNavigator();
}

void TCustomChartGrid::DoMouseMove(TShiftState shift, int x, int y) {
    TCustomGrid::DoMouseMove(shift, x, y);
    TCursor cursor = crDefault;
    int c = 0, r = 0;
    // The hand appears where a double click changes a colour: on a series symbol and on the colour
    // cells of existing points.
    if (GetOptions().Contains(goEditing) && MouseToCell(x, y, c, r)) {
        bool hand = OverSeriesSymbol(c, r, x, y);
        if (!hand && layout_.ShowColors && IsColorsColumn(c) && r >= TChartGridLayout::H) {
            TChartSeries* s = layout_.SeriesOfColumn(c);
            hand = s && r - TChartGridLayout::H < s->PointCount();
        }
        if (hand) cursor = crHandPoint;
    }
    if (GetCursor() != cursor) SetCursor(cursor);
}

void TCustomChartGrid::DblClick() {
    int c = 0, r = 0;
    // Uses the position of the last press, because the selected cell says nothing about a click in
    // the header.
    if (MouseToCell(downX_, downY_, c, r) && OverSeriesSymbol(c, r, downX_, downY_)) {
        // Not null here, as OverSeriesSymbol accepts only columns with a series.
        TChartSeries* s = layout_.Column(c).Series;
        TColor color = s->GetSeriesColor();
        if (Dialogs && EditColorValue(*Dialogs, color)) s->SetSeriesColor(color);
        return;
    }
    const int col = GetCol();
    if (IsColorsColumn(col)) EditPointColor();
    else if (IsVisualsColumn(col)) ShowVisualsMenu();
    else TCustomGrid::DblClick();
}

// ---- painting -----------------------------------------------------------------------------------

void TCustomChartGrid::Paint() {
    // The chart draws itself first (the series symbols of the headers draw
    // with what its pass set up).
    TCustomChart* chart = layout_.Chart;
    if (chart && chart->Canvas3D().GetDescription() != "GDI+" && chart->GetWidth() > 0 && chart->GetHeight() > 0)
        chart->Draw(nullptr, chart->GetPanelRect());
    TCustomGrid::Paint();
}

void TCustomChartGrid::DrawHeaderSeries(TChartSeries& series, const TRect& rect) {
    TCanvas& c = Canvas();
    DrawSeriesSymbolOn(series, c, GridSymbolRect(rect), layout_.Chart);
    // Set after the symbol, which is drawn on the same canvas and may leave another font behind.
    c.Font().Assign(Font());
    c.Brush().SetStyle(bsClear);
    // The text starts 2 pixels right of the symbol, which ends at 16.
    c.TextRect(rect, rect.Left + 18, rect.Top + 4, GridSeriesTitle(series));
}

void TCustomChartGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    TCanvas& c = Canvas();
    const TChartGridColumn& column = layout_.Column(col);
    const int H = TChartGridLayout::H;
    if (row == 0) {
        const bool carries = column.Kind == TChartGridColumnKind::Values && column.FirstOfBlock && column.Series &&
            (!layout_.XYZSeries() || col == 1);
        if (carries) DrawHeaderSeries(*column.Series, rect);
    } else if (row >= H && column.Kind == TChartGridColumnKind::Colors) {
        TChartSeries* s = layout_.SeriesOfColumn(col);
        const int index = row - H;
        // The grid's own colour fills the cells of rows without a point and of points with no
        // colour, so they look empty.
        TColor color = GetColor();
        if (s && index < s->PointCount()) {
            const TColor point = s->PointColor(index);
            if (point != clNone) color = point;
        }
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(color);
        c.FillRect(rect);
    } else {
        const std::string text = layout_.CellText(col, row);
        if (!text.empty()) {
            // Data values and row numbers are set to the right, so their digits line up; headings
            // and labels stay on the left.
            const bool right = row >= H && (col == 0 || column.Kind == TChartGridColumnKind::Values);
            const int x = right ? rect.Right - 2 - c.TextWidth(text) : rect.Left + 2;
            // Centres the text in the row: 13 pixels of text in a row of 16 start 1 pixel down.
            // Text taller than the row starts at its top and loses only its lower part.
            const int y = rect.Top + std::max(0, (rect.Height() - c.TextHeight(text)) / 2);
            c.Brush().SetStyle(bsClear);
            c.TextRect(rect, x, y, text);
        }
    }
    TCustomGrid::DrawCell(col, row, rect, state);
}

void TCustomChartGrid::UpdateNavigator() {
    // The navigator's buttons follow the selection and the editing state.
    if (navigator_) navigator_->UpdateButtonStates();
}

// ==== TChartGridNavigator ===================================================================

TChartGridNavigator::TChartGridNavigator(TComponent* owner, const TClassBitmapLibrary* glyphs)
    : TCustomPlotNavigator(owner, glyphs) {}

TChartGridNavigator::~TChartGridNavigator() {
    // Marks the navigator as going away first, so that Notification no longer touches its buttons.
    Destroying();
    if (grid_) {
        grid_->RemoveFreeNotification(this);
        // Clears the grid's pointer to this navigator, unless the grid is being destroyed as well.
        if (!grid_->IsDestroying()) grid_->SetNavigator(nullptr);
    }
}

// Sets both sides of the link, and null detaches. There is no endless loop, because the grid's
// SetNavigator does not call back into SetGrid.
void TChartGridNavigator::SetGrid(TCustomChartGrid* grid) {
    if (grid == grid_) return;
    if (grid_) {
        grid_->RemoveFreeNotification(this);
        grid_->SetNavigator(nullptr);
    }
    // Set before the grid learns of the navigator, because SetNavigator updates the buttons at
    // once and that reads grid_.
    grid_ = grid;
    if (grid_) {
        grid_->FreeNotification(this);
        grid_->SetNavigator(this);
    }
    UpdateButtonStates();
}

void TChartGridNavigator::Notification(TComponent* component, TOperation operation) {
    TCustomPlotNavigator::Notification(component, operation);
    if (operation == opRemove && component == grid_) {
        grid_ = nullptr;
        if (!IsDestroying()) UpdateButtonStates();
    }
}

// Works out all buttons afresh from the grid's state, so it can be called at any time; without a
// grid they are all disabled.
void TChartGridNavigator::UpdateButtonStates() {
    bool first = false, last = false, insert = false, del = false, editing = false;
    if (grid_) {
        const int row = grid_->GetRow();
        // The rows above H are headers, so on row H there is nothing to go back to.
        first = row > TChartGridLayout::H;
        last = row < grid_->GetRowCount() - 1;
        editing = grid_->Editing();
        const TCustomChart* chart = grid_->GetChart();
        insert = (grid_->GetOptions().Contains(goEditing) && !editing && chart && chart->NumberOfSeries() > 0) ||
            grid_->GetSeries() != nullptr;
        bool points = false;
        for (TChartSeries* s : grid_->Layout().ShownSeries()) points = points || s->PointCount() > 0;
        // Deleting needs at least one shown series with a point; the empty row of a grid without
        // data cannot be deleted.
        del = grid_->GetRowCount() > 1 && insert && points;
    }
    const auto set = [this](TPlotNavigateBtn b, bool on) {
        // A navigator may lack some of the buttons, so a missing one is skipped.
        if (TPlotNavButton* button = Button(b)) button->SetEnabled(on);
    };
    set(nbFirst, first);
    set(nbPrior, first);
    set(nbNext, last);
    set(nbLast, last);
    set(nbInsert, insert);
    set(nbDelete, del);
    set(nbEdit, insert);
    set(nbPost, editing);
    set(nbCancel, editing);
}

void TChartGridNavigator::ButtonClicked(TPlotNavigateBtn index) {
    if (grid_) {
        // The row limits are tested again for each move, so a click never leads into the header
        // rows or past the end.
        const int row = grid_->GetRow(), lastRow = grid_->GetRowCount() - 1;
        switch (index) {
            case nbFirst:
                if (row > TChartGridLayout::H) grid_->SetRow(TChartGridLayout::H);
                break;
            case nbPrior:
                if (row > TChartGridLayout::H) grid_->SetRow(row - 1);
                break;
            case nbNext:
                if (row < lastRow) grid_->SetRow(row + 1);
                break;
            case nbLast:
                if (row < lastRow) grid_->SetRow(lastRow);
                break;
            case nbInsert: grid_->InsertRow(); break;
            case nbDelete: grid_->DeleteRow(); break;
            case nbEdit:
                // The grid takes the focus from the button before the editor opens.
                if (grid_->CanFocus()) grid_->SetFocus();
                grid_->StartCellEdit();
                break;
            case nbPost: grid_->EndCellEdit(false); break;
            case nbCancel: grid_->EndCellEdit(true); break;
        }
    }
    // The base class hears of the click after the action, and also when no grid is attached.
    TCustomPlotNavigator::ButtonClicked(index);
}

}  // namespace qmx
