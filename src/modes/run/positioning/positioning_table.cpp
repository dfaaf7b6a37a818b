/*
 * Turns measured point lists into the text cells of six-column tables and runs the page that shows
 * them. Main and Side capture titles, units and a share of the lists in a source; Cell then
 * formats one cell on request, and AllRows walks Cell for callers that want the whole table at
 * once. The page first brings the run's report copy up to date, then builds one source per grid
 * and hands it to the view. Side-axis data is released only after the sources hold their share of
 * it.
 */
#include "modes/run/positioning/positioning_table.h"

#include <algorithm>

#include "core/collections.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "evaluation/positioning_report_copy.h"
#include "evaluation/positioning_run.h"
#include "evaluation/standards_evaluation.h"
#include "modes/run/positioning/positioning_report_page.h"

namespace qmx {

namespace {

std::string Key(const TPositioningTableInput& in, std::string_view key) {
    return in.Text ? in.Text(key) : std::string(key);
}

// A rotary axis uses the deviation unit for the position columns too, so the bracketed units must
// follow the same choice as posUnit_ in Main. Side passes false because its columns are linear.
TPositioningTableRow Titles(const TPositioningTableInput& in, bool rotary) {
    const int dev = IndeksJednostki(in.Units, true);
    const int pos = rotary ? dev : IndeksJednostki(in.Units, false);
    const std::string ps(kUnitNames[static_cast<size_t>(pos)]);
    const std::string ds(kUnitNames[static_cast<size_t>(dev)]);
    return {Key(in, "InfoNr"), Key(in, rotary ? "InfoKat" : "InfoDyst") + " [" + ps + "]",
            "Xa [" + ds + "]", "Xr [" + ds + "]",
            "Da [" + ps + "]", "Dr [" + ps + "]"};
}

}  // namespace

TPositioningTableSource TPositioningTableSource::Main(const TPunkt& points, const TPositioningTableInput& in) {
    TPositioningTableSource t;
    t.titles_ = Titles(in, in.Rotary);
    t.points_.Share(points);
    t.rows_ = points.Count();
    t.devUnit_ = IndeksJednostki(in.Units, true);
    t.posUnit_ = in.Rotary ? t.devUnit_ : IndeksJednostki(in.Units, false);
    t.backwardMeasured_ = in.BackwardMeasured;
    t.units_ = in.Units;
    t.format_ = in.Format;
    return t;
}

TPositioningTableSource TPositioningTableSource::Side(const TPunkt& sidePoints, const TPunkt* deviations,
                                                      int mainPoints, const TPositioningTableInput& in) {
    TPositioningTableSource t;
    t.titles_ = Titles(in, false);
    t.side_ = true;
    t.points_.Share(sidePoints);
    // With a null pointer the deviation list stays empty, and Cell then leaves columns 2 to 5
    // blank while number and target still show.
    if (deviations) t.deviations_.Share(*deviations);
    // The main axis sets the height, so the side grids line up with it row for row. A negative
    // count becomes zero, which leaves the title row alone.
    t.rows_ = std::max(0, mainPoints);
    t.devUnit_ = IndeksJednostki(in.Units, true);
    t.posUnit_ = IndeksJednostki(in.Units, false);
    t.backwardMeasured_ = in.BackwardMeasured;
    t.units_ = in.Units;
    t.format_ = in.Format;
    return t;
}

// The copy constructor is built on this operator, so a field added to the class must be added here
// too or copies would lose it.
TPositioningTableSource& TPositioningTableSource::operator=(const TPositioningTableSource& other) {
    if (&other == this) return *this;
    titles_ = other.titles_;
    points_.Share(other.points_);
    deviations_.Share(other.deviations_);
    side_ = other.side_;
    rows_ = other.rows_;
    posUnit_ = other.posUnit_;
    devUnit_ = other.devUnit_;
    backwardMeasured_ = other.backwardMeasured_;
    units_ = other.units_;
    format_ = other.format_;
    return *this;
}

std::string TPositioningTableSource::Cell(int col, int row) const {
    // Row 0 is the titles, so rows_ itself is still a valid row: with 3 points, rows 0 to 3 have
    // text and row 4 gives "".
    if (col < 0 || col >= kPositioningTableColumns || row < 0 || row > rows_) return {};
    if (row == 0) return titles_[static_cast<size_t>(col)];
    const int i = row - 1;
    const auto cell = [this](int unit, double x) { return FormatMeasuredInUnit(units_, unit, x, format_); };
    // The zeros a one-way copy holds backward are no measurement.
    const auto backward = [this, &cell](int unit, double x) {
        return backwardMeasured_ ? cell(unit, x) : std::string(kNoValueText);
    };
    if (!side_) {
        // Main took rows_ from this list's count, so the row check above bounds i as well. Columns
        // 2 and 3 and columns 4 and 5 show the same two deviations in different units.
        const TPunktItem& p = points_[i];
        switch (col) {
            case 0: return std::to_string(i);
            case 1: return cell(posUnit_, p.Dystans);
            case 2: return cell(devUnit_, p.Xa);
            case 3: return backward(devUnit_, p.Xr);
            case 4: return cell(posUnit_, p.Xa);
            default: return backward(posUnit_, p.Xr);
        }
    }
    // Cells beyond a shorter list stay empty.
    if (col < 2) {
        // The row check used the main axis's count, so each side list needs its own bound. With 5
        // main points and 3 side points, rows 4 and 5 (i = 3 and 4) come out empty.
        if (i >= points_.Count()) return {};
        return col == 0 ? std::to_string(i) : cell(posUnit_, points_[i].Dystans);
    }
    if (i >= deviations_.Count()) return {};
    const TPunktItem& d = deviations_[i];
    switch (col) {
        case 2: return cell(devUnit_, d.Xa);
        case 3: return backward(devUnit_, d.Xr);
        case 4: return cell(posUnit_, d.Xa);
        default: return backward(posUnit_, d.Xr);
    }
}

TPositioningTableCells TPositioningTableSource::AllRows() const {
    TPositioningTableCells rows(static_cast<size_t>(Rows()));
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < kPositioningTableColumns; ++c) rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = Cell(c, r);
    return rows;
}

TPositioningTableCells PositioningTableMain(const TPunkt& points, const TPositioningTableInput& in) {
    return TPositioningTableSource::Main(points, in).AllRows();
}

TPositioningTableCells PositioningTableSide(const TPunkt& sidePoints, const TPunkt* deviations, int mainPoints,
                                            const TPositioningTableInput& in) {
    return TPositioningTableSource::Side(sidePoints, deviations, mainPoints, in).AllRows();
}

// The 2 pixels are added only when the text does not fit: a text of 60 in a column of 50 gives 62,
// a text of exactly 50 leaves 50.
int WidenedColumn(int columnWidth, int textWidth) { return textWidth > columnWidth ? textWidth + 2 : columnWidth; }

// ---- the page ----------------------------------------------------------------------------

int TPositioningTablePage::Page() const { return pgPositioningTable; }

bool TPositioningTablePage::HasData() const { return ctx_.Run.HasData(); }

// The Text callback captures this page, so the input must not outlive it. The sources built from
// it keep only finished titles, units and format, not the callback.
TPositioningTableInput TPositioningTablePage::Input() const {
    TPositioningTableInput in;
    if (ctx_.Units) in.Units = ctx_.Units();
    in.Rotary = ctx_.State.Modes.RotaryRun;
    in.Text = [this](std::string_view key) { return view_.Text(key); };
    in.Format = ctx_.Format;
    in.BackwardMeasured = ctx_.Run.ReportCopy().BackwardMeasured();
    return in;
}

void TPositioningTablePage::ShowPositioningTablePage() {
    const TModeGlobals& g = ctx_.State.Modes;
    // The cycles the report page shows; its cycle index counts them.
    const TCykl& cycles = Prepared().CurrentCycles;
    // 1.-2.
    view_.SetCaption(PositioningResultsCaption([this](std::string_view k) { return view_.Text(k); },
                                               ctx_.ZnrHead && ctx_.ZnrHead(), g.RotaryRun,
                                               ctx_.FileName ? ctx_.FileName() : std::string()));
    view_.ShowSideTabs(g.Positioning3D);
    // 3.
    const int index = ctx_.State.Fields.CurrentCycleIndex;
    const TPositioningTableInput in = Input();
    // Stands in for a missing cycle or side list, so the grids then show their titles with no
    // points. It is static because the references below may bind to it.
    static const TPunkt kNone;
    // The index comes from the page state and may lie outside the list, for example when there are
    // no cycles; null then selects the empty list.
    const TCyklItem* shown = index >= 0 && index < cycles.Count() ? &cycles[index] : nullptr;
    const TPunkt& main = shown ? shown->Punkt : kNone;
    view_.SetCells(0, TPositioningTableSource::Main(main, in));
    // 4.
    if (g.Positioning3D) {
        // The side cycles are a separate list with its own count, so the same index is checked
        // again before use.
        const TCykl& sides = ctx_.Run.ReportCopy().SideAxes(ctx_.Run.ReportState, g.StraightnessReference);
        const TCyklItem* side = index >= 0 && index < sides.Count() ? &sides[index] : nullptr;
        // Number and target come from the shown cycle, the deviations from the prepared side
        // cycle; main.Count() fixes the number of rows.
        view_.SetCells(1, TPositioningTableSource::Side(shown ? shown->Punkt_X : kNone,
                                                        side ? &side->Punkt_X : nullptr, main.Count(), in));
        view_.SetCells(2, TPositioningTableSource::Side(shown ? shown->Punkt_Y : kNone,
                                                        side ? &side->Punkt_Y : nullptr, main.Count(), in));
        // Must stay after both SetCells calls: `side` points into these cycles, and only the
        // finished sources hold their own share.
        ReleaseReportCycles();
    }
    // 5.
    view_.ShowPage();
    view_.UpdateMenus();
    view_.UpdateStatusInfo();
}

void TPositioningTablePage::WrocClick() {
    if (ctx_.ShowReportPage) ctx_.ShowReportPage(false);
}

TPositioningRun& TPositioningTablePage::Prepared() {
    return ctx_.Run.ReportCopy().Prepare(ctx_.Run, ReportCopySettings(ctx_.Run));
}

// Both calls are made for their effect on the report copy, so the results are dropped. The side
// axes stay there until ReleaseReportCycles, which the caller runs once the report is done.
void TPositioningTablePage::PrepareReportCycles() {
    Prepared();
    if (ctx_.State.Modes.Positioning3D)
        ctx_.Run.ReportCopy().SideAxes(ctx_.Run.ReportState, ctx_.State.Modes.StraightnessReference);
}

void TPositioningTablePage::ReleaseReportCycles() { ctx_.Run.ReportCopy().ReleaseSideAxes(); }

void TPositioningTablePage::ReportOutput(TReportOutput output) {
    if (ctx_.PrintTable) ctx_.PrintTable(output);
}

}  // namespace qmx
