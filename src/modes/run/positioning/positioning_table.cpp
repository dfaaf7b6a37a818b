#include "modes/run/positioning/positioning_table.h"

#include "core/collections.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "evaluation/positioning_report_copy.h"
#include "evaluation/positioning_run.h"
#include "evaluation/standards_evaluation.h"
#include "modes/run/positioning/positioning_report_page.h"

namespace qmx {

namespace {

std::string Cell(const TPositioningTableInput& in, int unit, double x) {
    return FormatMeasuredInUnit(in.Units, unit, x, in.Format);
}

std::string Key(const TPositioningTableInput& in, std::string_view key) {
    return in.Text ? in.Text(key) : std::string(key);
}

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

TPositioningTableCells PositioningTableMain(const TPunkt& points, const TPositioningTableInput& in) {
    const int dev = IndeksJednostki(in.Units, true);
    const int pos = in.Rotary ? dev : IndeksJednostki(in.Units, false);
    TPositioningTableCells rows{Titles(in, in.Rotary)};
    for (int i = 0; i < points.Count(); ++i) {
        const TPunktItem& p = points[i];
        rows.push_back({std::to_string(i), Cell(in, pos, p.Dystans), Cell(in, dev, p.Xa), Cell(in, dev, p.Xr),
                        Cell(in, pos, p.Xa), Cell(in, pos, p.Xr)});
    }
    return rows;
}

TPositioningTableCells PositioningTableSide(const TPunkt& sidePoints, const TPunkt* deviations, int mainPoints,
                                            const TPositioningTableInput& in) {
    const int dev = IndeksJednostki(in.Units, true);
    const int pos = IndeksJednostki(in.Units, false);
    TPositioningTableCells rows{Titles(in, false)};
    for (int i = 0; i < mainPoints; ++i) {
        TPositioningTableRow row;
        if (i < sidePoints.Count()) {
            row[0] = std::to_string(i);
            row[1] = Cell(in, pos, sidePoints[i].Dystans);
        }
        if (deviations && i < deviations->Count()) {
            const TPunktItem& d = (*deviations)[i];
            row[2] = Cell(in, dev, d.Xa);
            row[3] = Cell(in, dev, d.Xr);
            row[4] = Cell(in, pos, d.Xa);
            row[5] = Cell(in, pos, d.Xr);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

int WidenedColumn(int columnWidth, int textWidth) { return textWidth > columnWidth ? textWidth + 2 : columnWidth; }

// ---- the page ----------------------------------------------------------------------------

int TPositioningTablePage::Page() const { return pgPositioningTable; }

bool TPositioningTablePage::HasData() const { return ctx_.Run.HasData(); }

TPositioningTableInput TPositioningTablePage::Input() const {
    TPositioningTableInput in;
    if (ctx_.Units) in.Units = ctx_.Units();
    in.Rotary = ctx_.State.Modes.RotaryMode;
    in.Text = [this](std::string_view key) { return view_.Text(key); };
    in.Format = ctx_.Format;
    return in;
}

void TPositioningTablePage::ShowPositioningTablePage() {
    const TModeGlobals& g = ctx_.State.Modes;
    // The cycles the report page shows; its cycle index counts them.
    const TCykl& cycles = Prepared().CurrentCycles;
    // 1.-2.
    view_.SetCaption(PositioningResultsCaption([this](std::string_view k) { return view_.Text(k); },
                                               ctx_.ZnrHead && ctx_.ZnrHead(), g.RotaryMode,
                                               ctx_.FileName ? ctx_.FileName() : std::string()));
    view_.ShowSideTabs(g.Positioning3D);
    // 3.
    const int index = ctx_.State.Fields.CurrentCycleIndex;
    const TPositioningTableInput in = Input();
    static const TPunkt kNone;
    const TCyklItem* shown = index >= 0 && index < cycles.Count() ? &cycles[index] : nullptr;
    const TPunkt& main = shown ? shown->Punkt : kNone;
    view_.SetCells(0, PositioningTableMain(main, in));
    // 4.
    if (g.Positioning3D) {
        const TCykl& sides = ctx_.Run.ReportCopy().SideAxes(ctx_.Run.ReportState, g.StraightnessReference);
        const TCyklItem* side = index >= 0 && index < sides.Count() ? &sides[index] : nullptr;
        view_.SetCells(
            1, PositioningTableSide(shown ? shown->Punkt_X : kNone, side ? &side->Punkt_X : nullptr, main.Count(), in));
        view_.SetCells(
            2, PositioningTableSide(shown ? shown->Punkt_Y : kNone, side ? &side->Punkt_Y : nullptr, main.Count(), in));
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
    return ctx_.Run.ReportCopy().Prepare(ctx_.Run, ReportCopySettings(ctx_.State, ctx_.ForwardOnly));
}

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
