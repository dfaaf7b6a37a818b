/*
 * Shows a measured positioning run either cycle by cycle or evaluated against a standard, and
 * prints the same results. Drawing works on a prepared copy of the run, while deletions go to the
 * run itself and reach the copy when it is next prepared. Handlers change the shared cycle index,
 * the run or an option, then enter the page again or redraw it. Before a drawing the options come
 * first, then the evaluation environment, which takes its units from them, and last the rebuild.
 * The view's button page (0 browsing, 1 results) is the only record of which of the two states is
 * shown.
 */
#include "modes/run/positioning/positioning_report_page.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "core/main_pages.h"
#include "core/main_state.h"
#include "evaluation/standards_evaluation.h"
#include "core/units.h"
#include "evaluation/point_statistics.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

// Charts 1 and 2, the side axes; StandardChange gives them the choices of chart 0.
constexpr int kSideAxes[] = {1, 2};

// The backlash the browse view shows under the shown cycle (index into the
// copy's cycles): the largest |Xa - Xr| over its points measured both ways;
// none for a copy whose backward values were not measured (its zeros are no
// measurement) or a cycle without a backward value.
std::optional<double> ShownCycleBacklash(const TPositioningReportCopy& copy, int index) {
    if (!copy.BackwardMeasured()) return std::nullopt;
    return ComputeCycleMaxReversal(copy.Shown().CurrentCycles, index);
}

}  // namespace

TPositioningReportPage::TPositioningReportPage(TPositioningReportContext context, IPositioningReportPageView& view)
    : ctx_(std::move(context)), view_(view) {
    // Built from ctx_ and not from the parameter, which the initializer has already moved from.
    // Rebuild passes no cycles, so what the report draws from is settled here.
    report_ = std::make_unique<TPositioningReport>(ctx_.State, ctx_.Run.ReportCopy().Shown(), ctx_.Run.ReportState,
                                                   view_.Charts());
}

int TPositioningReportPage::Page() const { return pgPositioningReport; }

// Asks the run and not the copy, so cycles left out of the copy make no difference.
bool TPositioningReportPage::HasData() const { return ctx_.Run.HasData(); }

// Counts the copy as it was last prepared and does not prepare it. A caller that may follow a
// change of the run calls PrepareShownCycles first, as NextClick, LastClick and DeleteClick do.
int TPositioningReportPage::CycleCount() const { return ctx_.Run.ReportCopy().Shown().CurrentCycles.Count(); }

// Whether the copy is forward only comes from the cycles measured, not from the operator's present
// setting; EvaluatedAs tells the operator when the two lead to different evaluations.
TReportCopySettings ReportCopySettings(const TPositioningRun& run) {
    return {run.Method(), !PositioningBackwardMeasured(run.CurrentCycles)};
}

// Gives the text key for a direction that differs from the setting, or an empty key when both come
// to the same. Both sides are tested with the evaluated run's method, so a difference of method
// alone never shows here; EvaluationMethodKey reports that one.
std::string_view EvaluationDirectionKey(const TReportCopySettings& evaluated, bool settingForwardOnly) {
    const bool oneWay = OneWayCopy(evaluated.Method, evaluated.ForwardOnly);
    if (oneWay == OneWayCopy(evaluated.Method, settingForwardOnly)) return {};
    return oneWay ? "InfoOcenaTylkoWPrzod" : "InfoOcenaDwukierunkowa";
}

// Only zero against non-zero counts: a run of method 1 under setting 2 gives no key, a run of
// method 0 under setting 2 gives "InfoOcenaLiniowa".
std::string_view EvaluationMethodKey(const TReportCopySettings& evaluated, uint8_t settingMethod) {
    const bool linear = evaluated.Method == 0;
    if (linear == (settingMethod == 0)) return {};
    return linear ? "InfoOcenaLiniowa" : "InfoOcenaPielgrzym";
}

// Brings the copy in line with the run and returns the copy. It is for reading: an edit has to go
// to ctx_.Run, as in DeleteClick and DeletePoints, because the copy is made again from there.
TPositioningRun& TPositioningReportPage::PrepareShownCycles() {
    return ctx_.Run.ReportCopy().Prepare(ctx_.Run, ReportCopySettings(ctx_.Run));
}

// The copy is prepared first, because the side axes are asked of it and have to belong to the same
// cycles.
const TCykl& TPositioningReportPage::ShownSideAxes() {
    PrepareShownCycles();
    return ctx_.Run.ReportCopy().SideAxes(ctx_.Run.ReportState, ctx_.State.Modes.StraightnessReference);
}

void TPositioningReportPage::Rebuild(int cycle, int view) {
    // Has to come before the next line, which reads from the copy whether backward values were
    // measured. Callers pass view 1 for an evaluation, 0 for browsing, and 2 for a redraw after a
    // click in a side chart or the grid header.
    PrepareShownCycles();
    report_->Options.BackwardMeasured = ctx_.Run.ReportCopy().BackwardMeasured();
    report_->WykresRaportuPozycjonowania(cycle, view);
}

// A reference into the program's shared state, so assigning to it moves the shown cycle. It counts
// the cycles of the copy; Source() of the copy turns it into an index of the run.
int& TPositioningReportPage::Index() { return ctx_.State.Fields.CurrentCycleIndex; }

// Cuts one column out of a result line whose columns are parted by '|'. For "A|12|x", section 1
// starts at 2 and ends before the bar at 4, giving "12"; section 2 finds no further bar and takes
// the rest, "x". A section beyond the last bar gives an empty text, but keeps its colour and
// centring.
TResultCell ResultsListCell(const std::string& item, int section, bool exceeded, bool selected) {
    TResultCell cell;
    cell.Centred = section > 0;
    cell.Colour = selected ? TResultColour::White : TResultColour::Black;
    // The order of these tests decides: an exceeded value stays red on a selected line, and
    // section 2 stays in dark shadow there, so white reaches only the rest.
    if (section == 1 && exceeded) cell.Colour = TResultColour::Red;
    if (section == 2) cell.Colour = TResultColour::DarkShadow;
    // A line without a bar is a plain text: it appears in section 0 and leaves the other columns
    // empty.
    if (item.find('|') == std::string::npos) {
        if (section == 0) cell.Text = item;
        return cell;
    }
    size_t start = 0;
    for (int n = 0; n < section; ++n) {
        const size_t bar = item.find('|', start);
        if (bar == std::string::npos) return cell;
        start = bar + 1;
    }
    const size_t end = item.find('|', start);
    cell.Text = item.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return cell;
}

std::array<std::string, 2> SideAxisSpanTexts(const TPositioningRun& run, int cycleIndex, const TUnitSettings& units,
                                             const TFormatSettings& fs) {
    const TStraightnessSpan span = ComputeStraightnessSpan(run, cycleIndex, 0, 0);
    const int unit = IndeksJednostki(units, true);
    const std::string suffix = " " + std::string(kUnitNames[unit]);
    auto text = [&](double mn, double mx, double ds) {
        const std::string tail = "Ds: " + FormatInUnit(units, unit, ds, fs) + suffix;
        // A maximum at or below -kNoValue means there is no minimum and maximum to show, so the
        // text is the "Ds" part alone.
        if (mx <= -kNoValue) return tail;
        return "Min:" + FormatInUnit(units, unit, mn, fs) + suffix + "  Max:" + FormatInUnit(units, unit, mx, fs) +
            suffix + "  " + tail;
    };
    return {text(span.MinX, span.MaxX, span.SpanX), text(span.MinY, span.MaxY, span.SpanY)};
}

// Joins head, kind of axis and file into one caption. A file name is shown without its folder, and
// an empty one becomes "untitled".
std::string PositioningResultsCaption(const std::function<std::string(std::string_view)>& text, bool znrHead,
                                      bool rotary, const std::string& fileName) {
    return text(znrHead ? "CapKalvimorZNR" : "CapKalvimor") + " - " + text(rotary ? "CapRotary" : "CapPoz") + " - " +
        (fileName.empty() ? std::string("untitled") : ExtractFileName(fileName));
}

// An unset ZnrHead hook counts as false, and an unset FileName hook as no name.
std::string TPositioningReportPage::Caption() const {
    return PositioningResultsCaption([this](std::string_view k) { return view_.Text(k); },
                                     ctx_.ZnrHead && ctx_.ZnrHead(), ctx_.State.Modes.RotaryRun,
                                     ctx_.FileName ? ctx_.FileName() : std::string());
}

// Reads the options anew from the menu and the hooks before a drawing. PointNumberAxis and
// BackwardMeasured are not touched here; XAxisModeChanged and Rebuild set them.
void TPositioningReportPage::UpdateOptions() {
    TPositioningReportOptions& o = report_->Options;
    o.Text = [this](std::string_view key) { return view_.Text(key); };
    if (ctx_.Units) o.Units = ctx_.Units();
    o.Format = ctx_.Format;
    o.ShowTargetColumn = ctx_.GridShowsReference && ctx_.GridShowsReference();
    o.AllCycles = view_.MenuChecked("WszystkieCykleMenuItem");
    if (ctx_.AutoScalePair) {
        // Each of the two pointers may be null on its own, and then the limit set earlier stays.
        auto [autoMin, autoMax] = ctx_.AutoScalePair();
        if (autoMin) o.AutoMinimum = *autoMin;
        if (autoMax) o.AutoMaximum = *autoMax;
    }
}

// Takes the units from the report's options, so UpdateOptions has to run first. The page's
// evaluation and PrintedResults both fill their environment here, which keeps screen and print on
// the same limits, machines and units.
void TPositioningReportPage::FillEnvironment(TEvaluationEnvironment& env) {
    env.Limits = ctx_.Limits ? ctx_.Limits() : nullptr;
    env.MachineChoiceEnabled = view_.MachineListEnabled();
    for (int a = 0; a < kReportCharts; ++a) env.MachineNames[a] = view_.MachineName(a);
    env.Text = [this](std::string_view key) { return view_.Text(key); };
    env.Units = report_->Options.Units;
    env.Format = ctx_.Format;
}

void TPositioningReportPage::UpdateEvaluation() {
    FillEnvironment(env_);
    TReportEvaluation& e = report_->Evaluation;
    // Points to the member env_, since the report keeps using it after this method has returned.
    // The browse view sets this pointer to null instead.
    e.Environment = &env_;
    for (int a = 0; a < kReportCharts; ++a) {
        e.Lists[a] = &view_.ResultsList(a);
        e.StandardIndex[a] = view_.StandardIndex(a);
    }
}

// ---- the entry ---------------------------------------------------------------------------

void TPositioningReportPage::ShowPositioningReportPage(bool evaluate) {
    TModeGlobals& g = ctx_.State.Modes;
    // 1. Prepared on a copy: the run keeps what was measured until it is
    // saved or dropped.
    if (ctx_.RestartSignal) ctx_.RestartSignal();
    // Refers to the copy's cycles; the test for enough cycles and points below therefore judges
    // what is shown, not all that was measured.
    const TCykl& cycles = PrepareShownCycles().CurrentCycles;
    // The shown cycle stays inside the shown copy (cycles may be left out).
    if (Index() >= CycleCount()) Index() = CycleCount() > 0 ? CycleCount() - 1 : 0;
    // With an empty copy the index rests at 0, so code that uses it still has to check the count.
    if (Index() < 0) Index() = 0;
    // 2.
    view_.SetCaption(Caption());
    view_.SetDirectionLabel(EvaluatedAs());
    view_.SetDistanceCaption(view_.Text(g.RotaryRun ? "InfoKat" : "InfoDyst"));
    view_.LayoutGrids();
    // 3.
    view_.ShowPage();
    view_.ShowSideTabs(g.Positioning3D);
    if (ctx_.SetPositioningType) ctx_.SetPositioningType(g.Positioning3D);
    // 4.
    if (evaluate && !PositioningCanEvaluate(cycles))
        evaluate = view_.Ask("InfoZaMaloCyklPunkt", TReportQuestion::OkCancel);
    // Needed by both branches: UpdateEvaluation and ShowReversalError read the units from these
    // options. If the question above was declined, evaluate is false by now and the browse view
    // follows.
    UpdateOptions();
    const int index = Index();
    if (evaluate) {
        // 5.
        view_.SetParametersItemEnabled(true);
        view_.ShowDeviationGrids(false);
        view_.ShowResultsPanels(true);
        view_.ShowButtonPage(1);
        // The main list's standard picks the series for the side axes too. An index outside the
        // known standards leaves the series as they were; the check also has to precede the cast.
        const int standard = view_.StandardIndex(0);
        if (standard >= 0 && standard < kPositioningNormCount) {
            const auto norm = static_cast<TPositioningNorm>(standard);
            SetReportSeriesForStandard(ctx_.State.Fields, norm);
            if (g.Positioning3D) {
                SetReportSeriesForStandardY(ctx_.State.Fields, norm);
                SetReportSeriesForStandardZ(ctx_.State.Fields, norm);
            }
        }
        // Hands the environment, lists and standards to the report, so it has to come before the
        // rebuild that uses them.
        UpdateEvaluation();
        Rebuild(index, 1);
        // A standard the rebuild left different from the view's choice is written back, so the
        // list names what was really evaluated.
        for (int a = 0; a < kReportCharts; ++a)
            if (report_->Evaluation.StandardIndex[a] != view_.StandardIndex(a))
                view_.SetStandardIndex(a, report_->Evaluation.StandardIndex[a]);
        view_.SetReversalLabel(std::string(), false);
    } else {
        // 6.
        const int last = CycleCount() - 1;
        const bool linear = ctx_.Run.Method() == 0;
        // With three cycles, index 0 enables only Next and Last, index 2 only First and Previous.
        // Without cycles last is -1 and index 0, which disables all four.
        view_.SetButton(TReportBrowseButton::First, true, index > 0);
        view_.SetButton(TReportBrowseButton::Previous, true, index > 0);
        view_.SetButton(TReportBrowseButton::Next, true, index < last);
        view_.SetButton(TReportBrowseButton::Last, true, index < last);
        view_.SetButton(TReportBrowseButton::Report, true, CycleCount() > 0);
        view_.SetButton(TReportBrowseButton::Delete, linear, linear && CycleCount() > 0);
        view_.SetButton(TReportBrowseButton::Add, linear, linear);
        view_.SetParametersItemEnabled(false);
        view_.ShowResultsPanels(false);
        view_.ShowDeviationGrids(view_.MenuChecked("TabelaOdchylekMenuItem"));
        view_.ShowButtonPage(0);
        // Detached before the rebuild, because the pointer would otherwise remain from an earlier
        // evaluation.
        report_->Evaluation.Environment = nullptr;
        Rebuild(index, 0);
        ShowReversalError();
    }
    // 7.
    view_.UpdateMenus();
    view_.UpdateStatusInfo();
    view_.AttachMeasuringBar();
    view_.SelectTab(0);
}

void TPositioningReportPage::ShowReversalError() {
    // Does not prepare the copy itself; it relies on the Rebuild just before it.
    const std::optional<double> value = ShownCycleBacklash(ctx_.Run.ReportCopy(), Index());
    // No backward value measured, no backlash: the label goes, and with it
    // the print's line under the chart.
    if (!value) {
        view_.SetReversalLabel(std::string(), false);
        return;
    }
    const TUnitSettings units = report_->Options.Units;
    const int unit = IndeksJednostki(units, true);
    view_.SetReversalLabel(view_.Text("InfoLuzZwrot") + ": " + FormatInUnit(units, unit, *value, ctx_.Format) + " " +
                               std::string(kUnitNames[unit]),
                           true);
}

// Draws again in the state the page is in. Unlike an entry it neither limits the index nor sets
// captions, buttons or the standard's series.
void TPositioningReportPage::Redraw() {
    UpdateOptions();
    if (view_.ButtonPage() == 1) {
        UpdateEvaluation();
        Rebuild(Index(), 1);
    } else {
        report_->Evaluation.Environment = nullptr;
        Rebuild(Index(), 0);
    }
}

// Enters again in the state shown, so an evaluation of too few cycles or points asks its question
// again.
void TPositioningReportPage::Reapply(bool) { ShowPositioningReportPage(view_.ButtonPage() == 1); }

// Elsewhere nothing needs doing: the limits are read anew whenever an environment is filled.
void TPositioningReportPage::MenuCommand(TPageCommand command) {
    if (command != TPageCommand::EvaluateAgainstStandards) return;
    // The permissible errors changed: the results shown are judged again.
    if (ctx_.State.Modes.ProgramMode == pgPositioningReport && view_.ButtonPage() == 1) Redraw();
}

// ---- handlers -----------------------------------------------------------------------------

void TPositioningReportPage::FirstClick() {
    Index() = 0;
    // Of the browse buttons only this one resets the reference ranges picked in the side charts.
    ctx_.Run.ReportState.ResetRefRanges();
    ShowPositioningReportPage(false);
}

void TPositioningReportPage::PreviousClick() {
    // The lower bound needs no count, so the copy is not prepared first; the entry applies the
    // upper bound.
    if (Index() > 0) --Index();
    ShowPositioningReportPage(false);
}

void TPositioningReportPage::NextClick() {
    PrepareShownCycles();
    if (Index() < CycleCount() - 1) ++Index();
    ShowPositioningReportPage(false);
}

void TPositioningReportPage::LastClick() {
    PrepareShownCycles();
    Index() = CycleCount() > 0 ? CycleCount() - 1 : 0;
    ShowPositioningReportPage(false);
}

void TPositioningReportPage::ReportClick() {
    Index() = 0;
    ShowPositioningReportPage(true);
}

void TPositioningReportPage::DeleteClick() {
    if (!view_.Ask("InfoKasAktualCykl", TReportQuestion::YesNo)) return;
    PrepareShownCycles();
    // The shown cycle goes from the run; the copy follows at the entry.
    TCykl& cycles = ctx_.Run.CurrentCycles;
    // Maps shown cycles to the run's. If the copy leaves out cycle 1 of 0, 1 and 2, the map is {0,
    // 2}, and deleting shown cycle 1 deletes the run's cycle 2. It is read before the deletion, as
    // is the count.
    const std::vector<int>& shownSource = ctx_.Run.ReportCopy().Source();
    int& index = Index();
    const int shownCount = CycleCount();
    if (index >= 0 && index < shownCount) {
        const int source = shownSource[static_cast<size_t>(index)];
        if (source < cycles.Count()) {
            cycles.Delete(source);
            // An edit: unsaved until written, also when the run was read from a file.
            ctx_.Run.DataSaved = false;
        }
    }
    const int after = shownCount - 1;  // the shown cycles left
    // Goes to the cycle before the deleted one, or stays at 0. Of four cycles, after is 3: index 3
    // exceeds 2 and becomes 2, index 2 becomes 1, index 0 stays.
    if (index > after - 1) index = after > 0 ? after - 1 : 0;
    else index = index > 0 ? index - 1 : 0;
    ShowPositioningReportPage(false);
}

// Answer 1 measures another cycle, 2 appends from a file; any other answer, or an unset hook,
// changes nothing.
void TPositioningReportPage::AddClick() {
    const uint8_t answer = ctx_.ShowInsertCycle ? ctx_.ShowInsertCycle() : 0;
    if (answer == 1 && ctx_.MeasureNextCycle) ctx_.MeasureNextCycle();
    else if (answer == 2 && ctx_.OpenAppend) ctx_.OpenAppend();
}

void TPositioningReportPage::BrowseBackClick() {
    if (ctx_.FinishMeasurement) ctx_.FinishMeasurement();
}

// Leaves the results for the browse view, whereas BrowseBackClick leaves through the
// FinishMeasurement hook.
void TPositioningReportPage::ReportBackClick() { ShowPositioningReportPage(false); }

void TPositioningReportPage::MenuClick() {
    if (ctx_.MenuButton) ctx_.MenuButton();
}

void TPositioningReportPage::StandardChange() {
    // The side axes always follow the main lists.
    for (int a : kSideAxes) {
        view_.SetStandardIndex(a, view_.StandardIndex(0));
        view_.SetMachineIndex(a, view_.MachineIndex(0));
    }
    // A full entry and not Redraw, because only the entry selects the series that belong to the
    // new standard.
    ShowPositioningReportPage(true);
}

void TPositioningReportPage::AllCyclesToggled() {
    // Only the report chart's readings, at once; the next drawing of the page
    // treats every chart's readings alike.
    const bool on = view_.MenuChecked("WszystkieCykleMenuItem");
    report_->Options.AllCycles = on;
    for (TReportSeriesKind kind : {TReportSeriesKind::ReadingsForward, TReportSeriesKind::ReadingsBackward})
        view_.Charts().SetSeriesActive(0, kind, on);
}

void TPositioningReportPage::ParametersClick() {
    if (ctx_.ParametersDialog) ctx_.ParametersDialog();
    Redraw();
}

void TPositioningReportPage::XAxisModeChanged(bool pointNumber) {
    // Set before the redraw, since UpdateOptions does not read this choice from anywhere.
    report_->Options.PointNumberAxis = pointNumber;
    Redraw();
}

void TPositioningReportPage::SideChartPointClick(int chart, int index, int lastIndex) {
    if (chart != 1 && chart != 2) return;
    TPositioningReportState& s = ctx_.Run.ReportState;
    int& first = chart == 1 ? s.RefRangeXFirst : s.RefRangeYFirst;
    int& last = chart == 1 ? s.RefRangeXLast : s.RefRangeYLast;
    // -1 stands for a range open to the last point. It gets the real index so that distances can
    // be compared: with first 0 and lastIndex 10, a click on 3 moves first (3 against 7), a click
    // on 5 is a tie and moves last.
    if (last == -1) last = lastIndex;
    if (last >= first) {
        // The nearer end moves; a tie moves the last.
        if (std::abs(index - first) < std::abs(index - last)) first = index;
        else last = index;
    } else if (index > 0) {
        // Reached when last lies before first: the click sets last, and a click on point 0 changes
        // nothing.
        last = index;
    }
    UpdateOptions();
    Rebuild(Index(), 2);
}

void TPositioningReportPage::GridHeaderClick(int row) {
    if (row != 0 || ctx_.State.Modes.Run.Running() || !ctx_.GridShowsReference) return;
    // A reference to the setting itself, so the flip is lasting; UpdateOptions then reads it back
    // as the target column's state.
    bool& shows = ctx_.GridShowsReference();
    shows = !shows;
    UpdateOptions();
    Rebuild(Index(), 2);
}

void TPositioningReportPage::DeletePoints(bool first) {
    // The first or last point the report shows of each cycle goes from the
    // run: the shown copy leaves out the points without a backward value
    // (except in a linear run measured forward only) and cuts at its end only,
    // so shown point k is the run's k-th point with a backward value.
    // The shown copy's counts and sources, taken before the run changes
    // (any change of the run makes the copy again at the next look).
    const TPositioningRun& shown = PrepareShownCycles();
    const std::vector<int> shownSource = ctx_.Run.ReportCopy().Source();
    std::vector<int> shownCounts;
    for (const TCyklItem& c : shown.CurrentCycles) shownCounts.push_back(c.Punkt.Count());
    const bool threeAxis = ctx_.State.Modes.Positioning3D;
    const TReportCopySettings& prepared = ctx_.Run.ReportCopy().Settings();
    const bool everyPoint = OneWayCopy(prepared.Method, prepared.ForwardOnly);
    TCykl& run = ctx_.Run.CurrentCycles;
    for (size_t s = 0; s < shownSource.size(); ++s) {
        const int shownPoints = shownCounts[s];
        // A cycle showing two points or fewer is left alone, so a deletion always leaves at least
        // two shown points.
        if (shownPoints <= 2 || shownSource[s] >= run.Count()) continue;
        TCyklItem& c = run[shownSource[s]];
        const int wanted = first ? 0 : shownPoints - 1;
        int at = everyPoint ? wanted : -1;
        // Counts only points with a backward value, as k rises only when the first test holds.
        // With backward values at points 0, 2 and 3, three are shown; the last is wanted = 2 and
        // is found at i = 3. When every point is shown, at is already set and the loop does not
        // run.
        for (int i = 0, k = 0; at < 0 && i < c.Punkt.Count(); ++i)
            if (std::as_const(c.Punkt)[i].Xr != kNoValue && k++ == wanted) at = i;
        if (at < 0 || at >= c.Punkt.Count()) continue;
        c.Punkt.Delete(at);
        // An edit: unsaved until written, also when the run was read from a file.
        ctx_.Run.DataSaved = false;
        // Index i of the side lists belongs to index i of Punkt (the report
        // lines them up by index), so they lose the same point.
        if (!threeAxis) continue;
        // A side list may be shorter than Punkt; then it has no such point to lose.
        for (TPunkt* side : {&c.Punkt_X, &c.Punkt_Y})
            if (at < side->Count()) side->Delete(at);
    }
    ShowPositioningReportPage(false);
}

void TPositioningReportPage::DeleteFirstPoints() { DeletePoints(true); }

void TPositioningReportPage::DeleteLastPoints() { DeletePoints(false); }

// ---- report forms -------------------------------------------------------------------------

TPositioningReportRequest TPositioningReportPage::ReportRequest(const std::string& reversalText) const {
    TPositioningReportRequest r;
    r.ThreeAxis = ctx_.State.Modes.Positioning3D;
    // One axis gives one title with the reversal text as its description. Three axes give three
    // titles with as many empty descriptions, and the reversal text is not used.
    if (!r.ThreeAxis) {
        r.Titles = {view_.Text(ctx_.State.Modes.RotaryRun ? "InfoWykPozAng" : "InfoWykPoz")};
        r.Descriptions = {reversalText};
        return r;
    }
    const std::string title = view_.Text("InfoWykPoz");
    r.Titles = {title, title + " - " + view_.Text("InfoOsPion"), title + " - " + view_.Text("InfoOsPoziom")};
    r.Descriptions = {std::string(), std::string(), std::string()};
    return r;
}

void TPositioningReportPage::PrepareReportCycles() {
    // Cycle by cycle beside the shown copy the report charts drew.
    PrepareShownCycles();
    // Called for its effect on the copy, which then holds the side axes until ReleaseReportCycles;
    // the returned reference is not needed.
    if (ctx_.State.Modes.Positioning3D) ShownSideAxes();
}

void TPositioningReportPage::ReleaseReportCycles() { ctx_.Run.ReportCopy().ReleaseSideAxes(); }

// Says how the evaluation differs from the operator's present settings in direction, method or
// both, joined by a space. Empty when neither differs.
std::string TPositioningReportPage::EvaluatedAs() {
    PrepareShownCycles();
    const TReportCopySettings& evaluated = ctx_.Run.ReportCopy().Settings();
    const std::string_view direction = EvaluationDirectionKey(evaluated, ctx_.ForwardOnly && ctx_.ForwardOnly());
    const std::string_view method = EvaluationMethodKey(evaluated, ctx_.State.Modes.PositioningMethod);
    std::string text = direction.empty() ? std::string() : view_.Text(direction);
    if (!method.empty()) text += (text.empty() ? "" : " ") + view_.Text(method);
    return text;
}

// Evaluates into a local environment and result list, so printing leaves the page's own lists and
// env_ as they are. An axis out of range gives an empty result.
TPositioningReportPage::TPrintedResults TPositioningReportPage::PrintedResults(int axis) {
    TPrintedResults out;
    if (axis < 0 || axis >= kReportCharts) return out;
    UpdateOptions();
    TEvaluationEnvironment env;
    FillEnvironment(env);
    // A local copy, read again after the evaluation, so the printed name follows the index as the
    // evaluation left it.
    int standard = view_.StandardIndex(axis);
    TResultLines results;
    EvaluatePreparedRun(env, PrepareShownCycles(), results, standard, axis);
    if (standard >= 0 && standard < kPositioningNormCount)
        out.Standard = std::string(kPositioningNormNames[static_cast<size_t>(standard)]);
    // What the page says above its results when the run is evaluated
    // otherwise than the next run would be measured, printed above them.
    if (std::string note = EvaluatedAs(); !note.empty()) out.Lines.push_back(std::move(note));
    for (TResultLine& line : results.Lines) out.Lines.push_back(std::move(line.Text));
    return out;
}

}  // namespace qmx
