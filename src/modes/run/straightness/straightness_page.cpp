/*
 * Runs the straightness page from preparing a run, through measuring, to the results, files and
 * edits. Page state comes from a shared context and what is shown goes through the view. In line
 * mode the methods work on one cycle of a flatness-family run, otherwise on the page's own run,
 * and Run() picks between them. When a run ends the points are copied to the raw list before
 * sorting, then a reference line is removed, the charts are drawn and the spans are worked out.
 * That order matters, because the charts need the reduced points and the spans depend on the
 * visible chart range.
 */
#include "modes/run/straightness/straightness_page.h"

#include <cmath>
#include <cstdlib>

#include "core/main_state.h"
#include "core/units.h"
#include "evaluation/point_statistics.h"
#include "modes/run/common/page_family.h"
#include "modes/run/common/run_cut.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/threads.h"
#include "modes/run/straightness/straightness_files.h"

namespace qmx {

namespace {

// Marks a span without a maximum. StraightnessSpanText compares with it exactly, so a value merely
// close to it is printed as a real maximum.
constexpr double kNoMaximum = -1e12;
constexpr int kPlainLineCount = 8;

}  // namespace

// PrepareStraightnessRun stores this number as the measurement kind and ShowStraightnessPage reads
// it back to choose the readout label: 3 gives "InfoKat", 4 "InfoWoll" and anything else
// "InfoDyst". Pitch/yaw falls into the default and so shares kind 3, which means the kind cannot
// be turned back into a method.
uint8_t StraightnessMeasurementKind(uint8_t method) {
    switch (method) {
        case smWollaston: return 4;
        case sm3D: return 0;
        default: return 3;
    }
}

// An unknown method gets the same key as the default case instead of an empty one, so captions and
// selector items have a key to look up.
std::string_view StraightnessMethodKey(uint8_t method) {
    switch (method) {
        case smWollaston: return "InfoWoll";
        case sm3D: return "Info3D";
        case smPitchYaw: return "InfoPitch";
        default: return "InfoKatowa";
    }
}

// The three flags are independent of each other. With manual acceptance, 3D and no run going, Time
// is shown while Accept and TimeBar are not; once the run starts Accept joins it. With timed
// acceptance the bar appears just for the duration of the run.
TStraightnessAcceptance StraightnessAcceptanceControls(bool manual, bool timed, bool running, uint8_t method) {
    TStraightnessAcceptance shown;
    shown.Accept = manual && running;
    shown.Time = timed || (manual && method == sm3D);
    shown.TimeBar = timed && running;
    return shown;
}

// The last used column takes what integer division leaves over, so the widths add up to w. For 3D
// and w = 100 the result is 33, 33, 34; for the other methods and w = 101 it is 50, 51 and a third
// column of 0.
std::array<int, 3> StraightnessGridWidths(uint8_t method, int w) {
    if (method == sm3D) return {w / 3, w / 3, w - 2 * (w / 3)};
    return {w / 2, w - w / 2, 0};
}

// The position of an item is also the cycle index: LineChange takes the chosen index straight into
// CurrentCycleIndex. Reordering the items would therefore attach the names to other lines.
std::vector<std::string> StraightnessLineItems(uint8_t flatnessPageMode, uint8_t flatnessMethod, int horizontal,
                                               int vertical) {
    std::vector<std::string> items;
    // Parallelism and squareness measure two lines whatever the method.
    if (flatnessPageMode == 1 || flatnessPageMode == 2) return {"1", "2"};
    // Horizontal lines come first and the vertical ones continue the numbering of the cycles. With
    // 3 horizontal and 2 vertical lines the items are H1, H2, H3, V1, V2, so V1 is cycle 3. A
    // count of zero adds no items of its kind.
    if (flatnessMethod == 1) {
        for (int i = 1; i <= horizontal; ++i) items.push_back("H" + std::to_string(i));
        for (int i = 1; i <= vertical; ++i) items.push_back("V" + std::to_string(i));
        return items;
    }
    for (int i = 1; i <= kPlainLineCount; ++i) items.push_back(std::to_string(i));
    return items;
}

// Moves whichever reference point lies nearer to the clicked index. With first = 2 and last = 10 a
// click on 5 moves first, as 3 < 5. A click on 6 is equally far from both, and since the
// comparison is strict it moves last.
void ChooseReferencePoint(int v, int& first, int& last) {
    if (first > last) {
        // After entry (0, -1): the first click sets the second point; point 0
        // is the first already.
        if (v > 0) last = v;
        return;
    }
    if (std::abs(v - first) < std::abs(v - last)) first = v;
    else last = v;
}

// Pitch/yaw values are angles and take the angle unit; the other methods take the length unit
// chosen by IndeksJednostki. Value and suffix must branch on the same condition, or a number would
// be shown with the wrong unit name.
std::string StraightnessSpanText(double min, double max, double span, uint8_t method, const TUnitSettings& units,
                                 const TFormatSettings& fs) {
    std::string suffix;
    auto value = [&](double x) {
        if (method == smPitchYaw) return FormatAngleValue(units.AngleUnit, x, fs);
        return FormatInUnit(units, IndeksJednostki(units, true), x, fs);
    };
    if (method == smPitchYaw) {
        // An angle unit outside 0..2 falls back to the first name, which keeps the index inside
        // kAngleUnitNames.
        const int u = units.AngleUnit >= 0 && units.AngleUnit < 3 ? units.AngleUnit : 0;
        suffix = std::string(kAngleUnitNames[static_cast<size_t>(u)]);
    } else {
        suffix = std::string(kUnitNames[static_cast<size_t>(IndeksJednostki(units, true))]);
    }
    const std::string ds = "Ds: " + value(span) + " " + suffix;
    // Without a maximum the minimum is left out too, and the text is just the "Ds" part.
    if (max == kNoMaximum) return ds;
    return "Min: " + value(min) + " " + suffix + "  Max: " + value(max) + " " + suffix + "  " + ds;
}

// Mode 0 mirrors the positions, 1 the Xa and 2 the Xr deviations, about their middle or about
// zero. Returns false, with the points unchanged, for an empty list or another mode. About the
// middle, positions 0, 100, 300 have m = 150 and become 0, 200, 300 with the deviations in
// reversed order. Deviations 1, 2, 6 have the mean 3 and become 5, 4, 0, so the mean is kept.
bool MirrorPoints(TPunkt& points, int mode, bool aboutMiddle) {
    const int n = points.Count();
    if (n == 0) return false;
    // The source has to be a copy: mode 0 reads from the far end of the list, and in the second
    // half of the loop those entries have already been overwritten.
    TPunkt copy;
    copy.Assign(points);
    // The middle comes from the first and last entries, not from the smallest and largest
    // position. The two agree when the list is sorted by position.
    const double m = (copy[0].Dystans + copy[n - 1].Dystans) / 2;
    double a = 0, r = 0;
    for (const TPunktItem& p : copy) {
        a += p.Xa;
        r += p.Xr;
    }
    a /= n;
    r /= n;
    for (int i = 0; i < n; ++i) {
        TPunktItem& p = points[i];
        switch (mode) {
            case 0:
                // The whole point moves to its mirrored place, so both deviations travel with it.
                // The next line then reflects the position just copied. Reversing the list as well
                // keeps an ascending list ascending.
                p = copy[n - 1 - i];
                p.Dystans = aboutMiddle ? m - (p.Dystans - m) : -p.Dystans;
                break;
            case 1: p.Xa = aboutMiddle ? a - (copy[i].Xa - a) : -copy[i].Xa; break;
            case 2: p.Xr = aboutMiddle ? r - (copy[i].Xr - r) : -copy[i].Xr; break;
            default: return false;
        }
    }
    return true;
}

// ---- the page ---------------------------------------------------------------------------------

bool TStraightnessPage::LineMode() const { return ctx_.Fields.FlatnessLineMode; }

// The answer changes with FlatnessLineMode, so a reference taken before the flag is switched still
// points to the other run. Fetch it again after a mode change.
TStraightnessRun& TStraightnessPage::Run() const { return LineMode() ? ctx_.LineRun : ctx_.OwnRun; }

// The callback supplies the general options, or defaults stand in when it is not set. The three
// fields below are then overwritten from the page's own state, so values the callback gives for
// them have no effect.
TStraightnessOptions TStraightnessPage::Options() const {
    TStraightnessOptions o = ctx_.Options ? ctx_.Options() : TStraightnessOptions{};
    o.Method = ctx_.Modes.StraightnessMethod;
    o.MeasurementRunning = ctx_.Modes.Run.Running();
    o.DeviationGridMode = ctx_.Fields.DeviationGridMode;
    return o;
}

// The run is handed over first because the measurement object serves both the own run and the line
// run; without that step it could draw the one used last. The view gets the charts after they have
// been rebuilt.
void TStraightnessPage::Redraw(bool keepZoom) {
    ctx_.Measurement.UseRun(Run());
    ctx_.Measurement.RedrawStraightnessCharts(ctx_.Fields.CurrentCycleIndex, keepZoom, Options(), ctx_.Language,
                                              ctx_.Today ? ctx_.Today() : TDateTime{});
    view_.ShowCharts(ctx_.Measurement.View);
}

void TStraightnessPage::ClearForRun() {
    TStraightnessRun& run = Run();
    // The three lists run in parallel by cycle index, so each is grown until index c exists before
    // its points are cleared. With empty lists and c = 2, three cycles are added to each and the
    // last one is cleared.
    if (LineMode()) {
        // Only the line about to be measured; the other lines stay.
        const int c = ctx_.Fields.CurrentCycleIndex;
        for (TCykl* list : {&run.CurrentCycles, &run.StraightnessCycles, &run.StraightnessRawCycles}) {
            while (list->Count() <= c) list->Add();
            (*list)[c].Punkt.Clear();
        }
        return;
    }
    // ClearStraightnessCycles takes no run as an argument, so the right one must be selected
    // beforehand.
    ctx_.Measurement.UseRun(run);
    ctx_.Measurement.ClearStraightnessCycles();
    // Recorded with the fresh run because HeldMethod goes by the run's method as soon as the first
    // points are in.
    run.Method = ctx_.Modes.StraightnessMethod;
}

std::string TStraightnessPage::Caption() const {
    return view_.Text(ctx_.Link.ZnrHead() ? "CapKalvimorZNR" : "CapKalvimor") + " - " + view_.Text("CapProsto");
}

// Goes by the current cycle, so it has to be called again whenever that index or its points
// change. The index is checked before the list is read, and an invalid one disables both controls.
void TStraightnessPage::PrintPreviewEnabled() {
    const TCykl& c = Run().CurrentCycles;
    const int i = ctx_.Fields.CurrentCycleIndex;
    const bool points = i >= 0 && i < c.Count() && c[i].Punkt.Count() > 0;
    view_.SetEnabled(TStraightnessControl::Print, points);
    view_.SetEnabled(TStraightnessControl::Preview, points);
}

void TStraightnessPage::MenuStraightnessClick() {
    // Cleared before PrepareStraightnessRun, which otherwise would clear a line of the family's
    // run instead of the page's own points.
    ctx_.Fields.FlatnessLineMode = false;
    ctx_.Modes.MethodChoiceFixed = false;
    view_.SetEnabled(TStraightnessControl::MethodSelector, true);
    PrepareStraightnessRun();
}

void TStraightnessPage::MenuPitchClick() {
    ctx_.Fields.FlatnessLineMode = false;
    // Must be set before PrepareStraightnessRun, which derives the measurement kind from it and
    // records it in the cleared run.
    ctx_.Modes.StraightnessMethod = smPitchYaw;
    // The pitch/yaw button chooses the method: the end of a run does not
    // offer the other methods again.
    ctx_.Modes.MethodChoiceFixed = true;
    view_.SetEnabled(TStraightnessControl::MethodSelector, false);
    PrepareStraightnessRun();
}

// Starts afresh without asking, so callers put the save question first where points may be lost.
// The kind is set before the page is shown because the readout label depends on it, and running is
// switched off before that so the page comes up idle. In line mode the current index is kept, as
// it names the line to measure.
void TStraightnessPage::PrepareStraightnessRun() {
    ctx_.Modes.MeasurementKind.Set(StraightnessMeasurementKind(ctx_.Modes.StraightnessMethod));
    if (!LineMode()) ctx_.Fields.CurrentCycleIndex = 0;
    ClearForRun();
    SetRunning(false);
    // A line of a flatness-family run stays in the family's file.
    if (!LineMode()) view_.ClearOpenFileName();
    ShowStraightnessPage();
}

// Serves both the idle page and a run just started. The controls are hidden first, the page is
// laid out and drawn empty of controls, and the head's start sequence then brings them in through
// the step callback. The result tells the caller how that sequence ended.
THeadStartResult TStraightnessPage::ShowStraightnessPage() {
    using C = TStraightnessControl;
    const uint8_t method = ctx_.Modes.StraightnessMethod;
    const bool running = ctx_.Modes.Run.Running();
    THeadStartSequence head(ctx_.Link, ctx_.Clock, StraightnessHeadStart());
    head.SendStart(true);

    view_.ShowNotebookPages(0);
    for (C c : {C::ReadoutPanel, C::VerticalDisplayPanel, C::HorizontalDisplayPanel, C::ChartMessage, C::VerticalSpan,
                C::HorizontalSpan, C::VerticalInfoPanel, C::HorizontalInfoPanel})
        view_.SetVisible(c, false);
    // Reference points chosen on earlier data are dropped here, on each showing of the measuring
    // page, and thus also after a head restart while its panel is shown.
    Run().ResetReference();
    if (method == smAngular || method == smPitchYaw) view_.LoadSetUpPicture();
    view_.SetVisible(C::PicturePanel, method == smAngular);
    view_.SetVisible(C::LinePanel, false);
    view_.SetVisible(C::DeviationGrid, view_.DeviationTableChecked());
    for (C c : {C::Start, C::Zero, C::Accept, C::SignButtons, C::AcceptTime}) view_.SetVisible(c, false);
    view_.SetVisible(C::MeasureMenu, !LineMode());
    view_.SetVisible(C::MeasureBack, LineMode());

    view_.ProcessMessages();
    view_.SetStartCaption(view_.Text("InfoStartBut"));
    view_.SetMessage("...");
    view_.ShowMessage(true);
    view_.ProcessMessages();
    std::vector<std::string> methods;
    // The items must stand in the numeric order of the methods, because MethodChange casts the
    // selected index directly to the method.
    for (uint8_t m = 0; m < 4; ++m) methods.push_back(view_.Text(StraightnessMethodKey(m)));
    view_.SetMethodItems(methods, method);
    const uint8_t kind = ctx_.Modes.MeasurementKind;
    view_.SetReadoutLabel(view_.Text(kind == 3 ? "InfoKat" : kind == 4 ? "InfoWoll" : "InfoDyst"));
    view_.SetCaption(Caption() + " - " + view_.Text("InfoMetPom") + ": " + view_.Text(StraightnessMethodKey(method)));
    view_.SetVisible(C::HorizontalChartPanel, method == sm3D);

    view_.AttachMeasuringBar(false);
    LayoutStraightnessGrid();
    view_.ApplyUnitsAndPrecision();
    Redraw(false);
    view_.SetChartsAutomatic();
    view_.ProcessMessages();

    // Running is read once at the top, so the head sequence and the callback below work with the
    // same state.
    const THeadStartRun runState{true, running, ctx_.Resolution ? ctx_.Resolution() : THeadResolution{}};
    const THeadStartResult r = head.Continue(runState, [&](int step) {
        if (step == psReady) {
            view_.ShowMessage(false);
            view_.SetVisible(C::ReadoutPanel, true);
            view_.SetVisible(C::VerticalDisplayPanel, method == sm3D);
            view_.SetVisible(C::HorizontalDisplayPanel, method == sm3D);
            view_.SetVisible(C::VerticalInfoPanel, method == sm3D);
            view_.SetVisible(C::HorizontalInfoPanel, method == sm3D);
            view_.SetEnabled(C::ChartZeroButtons, true);
            view_.SetVisible(C::Start, true);
            view_.SetVisible(C::Zero, true);
            view_.SetVisible(C::SignButtons, true);
            view_.UpdateAcceptanceControls();
            // With a run going, zeroing and sign changes are taken away again so that the points
            // of one run share one zero and one sign. Clearing DataSaved makes
            // QuerySaveStraightness ask before these points are replaced.
            if (running) {
                view_.SetVisible(C::Zero, false);
                view_.SetVisible(C::SignButtons, false);
                view_.SetEnabled(C::ChartZeroButtons, false);
                view_.SetVisible(C::Accept, view_.ManualAcceptance());
                view_.SetStartCaption(view_.Text("InfoStopBut"));
                Run().DataSaved = false;
            }
        } else if (step == psStraightness3D && method == sm3D) {
            ctx_.Link.WyslijRamke(kHeadGroupMain, 88, 0, 0);  // the XY channel on
        }
    });
    // An outcome other than Stable replaces the "..." placeholder set above with the text for that
    // outcome.
    if (r.Outcome != THeadStartOutcome::Stable) view_.SetMessage(view_.Text(r.MessageKey));
    view_.UpdateMenusAndStatus();
    return r;
}

// True means the caller may go on and discard the points. In line mode that is also the answer
// when the line is empty or no question callback is set. Otherwise QuerySaveRun decides from the
// presence of points, the saved flag and the operator's answer.
bool TStraightnessPage::QuerySaveStraightness() {
    // In line mode the flatness-family run asks, and only for a measured
    // line about to be replaced: measuring the map's empty lines one by one
    // asks nothing.
    if (LineMode()) return !HasStraightnessData() || !ctx_.QuerySaveLines || ctx_.QuerySaveLines();
    const TStraightnessRun& run = ctx_.OwnRun;
    const bool data = run.CurrentCycles.Count() > 0 && run.CurrentCycles[0].Punkt.Count() > 0;
    const auto ask = [this] {
        switch (view_.AskSave()) {
            case TSaveAnswer::Yes: return mrYes;
            case TSaveAnswer::No: return mrNo;
            case TSaveAnswer::Cancel: break;
        }
        return mrCancel;
    };
    return QuerySaveRun(data, run.DataSaved, ask, [this] { return view_.SaveFile(); });
}

// Points in the page's own run keep the method they were measured or read with, whatever the
// selector says. If the run holds 3D points and another method is selected, results, captions and
// the saved variant still follow 3D. With no points held, the selected method applies.
uint8_t TStraightnessPage::HeldMethod() const {
    if (LineMode()) return ctx_.Modes.StraightnessMethod;
    const TStraightnessRun& run = ctx_.OwnRun;
    const bool held = run.CurrentCycles.Count() > 0 && run.CurrentCycles[0].Punkt.Count() > 0;
    return held ? run.Method : ctx_.Modes.StraightnessMethod;
}

bool TStraightnessPage::HasStraightnessData() const {
    const TCykl& cycles = Run().CurrentCycles;
    const int c = ctx_.Fields.CurrentCycleIndex;
    return c >= 0 && c < cycles.Count() && cycles[c].Punkt.Count() > 0;
}

// One button both starts and stops. Starting can still be refused by the link or by the save
// question, and up to that point nothing has been changed.
void TStraightnessPage::StartButtonClick() {
    // A run cut by the acquisition still reads Stop: it finishes.
    if (ctx_.Modes.Run.Open()) return StopRun();
    // Asked before the save question: nothing goes for a run that cannot be.
    if (!LinkTakesRun()) return;
    if (!QuerySaveStraightness()) return;
    // Clearing waits until the save question is answered, since it drops the points. Running is
    // set before the page is shown, because ShowStraightnessPage reads it to choose the Stop
    // caption and the controls.
    ClearForRun();
    SetRunning(true);
    view_.SetEnabled(TStraightnessControl::MethodSelector, false);
    ShowStraightnessPage();
    PrintPreviewEnabled();
}

void TStraightnessPage::StopRun() {
    if (!ctx_.Modes.MethodChoiceFixed) view_.SetEnabled(TStraightnessControl::MethodSelector, true);
    FinishStraightnessMeasurement();
    PrintPreviewEnabled();
}

// The mode is changed before the callback is called, so a listener that reads it sees the new
// state.
void TStraightnessPage::SetRunning(bool running) {
    ctx_.Modes.Run.Set(running);
    if (ctx_.RunningChanged) ctx_.RunningChanged(running);
}

void TStraightnessPage::FinishStraightnessMeasurement() {
    SetRunning(false);
    view_.UpdateMenusAndStatus();
    view_.StampMeasurementHeader();
    TStraightnessRun& run = Run();
    // The optics the points were taken with (the choice is locked while a
    // run goes on).
    if (!LineMode()) run.Method = ctx_.Modes.StraightnessMethod;
    // Copied before the sort because the order in which the points were taken cannot be recovered
    // afterwards. Points taken at 0, 200, 100 stay in that order in the raw list, while
    // CurrentCycles is put in order of position.
    run.StraightnessRawCycles.Assign(run.CurrentCycles);
    SortCyclesByPosition(run.CurrentCycles);
    ShowStraightnessResults();
}

void TStraightnessPage::ShowStraightnessResults() {
    using C = TStraightnessControl;
    if (ctx_.RestartSignal) ctx_.RestartSignal();
    // The held method is used here, not the selected one, so the caption and the horizontal chart
    // match the points on show.
    const uint8_t method = HeldMethod();
    view_.ShowNotebookPages(1);
    for (C c : {C::ReadoutPanel, C::VerticalDisplayPanel, C::HorizontalDisplayPanel}) view_.SetVisible(c, false);
    view_.SetVisible(C::ResultMenu, !LineMode());
    view_.SetVisible(C::ResultBack, LineMode());
    view_.SetVisible(C::PicturePanel, LineMode());
    view_.SetVisible(C::LinePanel, LineMode());
    view_.SetVisible(C::DeviationGrid, view_.DeviationTableChecked());
    view_.SetVisible(C::ChartMessage, false);
    view_.SetCaption(Caption() + " - " + view_.Text("InfoMetPom") + ": " + view_.Text(StraightnessMethodKey(method)));
    view_.SetVisible(C::HorizontalChartPanel, method == sm3D);
    // A file read here may bring another method than the page was laid out
    // for: a 3D line needs its horizontal column.
    LayoutStraightnessGrid();

    // Without a callback a grid of 3 by 3 lines is assumed, which gives H1..H3 and V1..V3 where
    // lines are named that way.
    const std::array<int, 2> lines = ctx_.GridLines ? ctx_.GridLines() : std::array<int, 2>{3, 3};
    view_.SetLineItems(
        StraightnessLineItems(ctx_.Modes.FlatnessPageMode, ctx_.Modes.FlatnessMethod, lines[0], lines[1]),
        ctx_.Fields.CurrentCycleIndex);
    view_.UpdateMenusAndStatus();
    // The deviations come first since the charts show the reduced points, and the spans follow the
    // redraw because they read the visible ranges from the view.
    ComputeStraightnessDeviations(ctx_.Fields.CurrentCycleIndex);
    Redraw(false);
    ShowStraightnessSpans();
    const TCykl& cur = Run().CurrentCycles;
    view_.SetEnabled(C::MirrorItems, cur.Count() > 0 && cur[0].Punkt.Count() > 0);
    if (LineMode()) view_.DrawLineLayout(ctx_.Fields.CurrentCycleIndex);
    view_.AttachMeasuringBar(true);
}

void TStraightnessPage::HeadRestarted() {
    // Under the chart and table views the page stays where it is: only the
    // head is started for it.
    if (ctx_.Modes.ProgramMode == pgStraightness && view_.MeasuringPanelShown()) ShowStraightnessPage();
    else
        RestartHead(ctx_.Link, ctx_.Clock, StraightnessHeadStart(),
                    ctx_.Resolution ? ctx_.Resolution() : THeadResolution{});
}

// Outside line mode this can start afresh: MenuStraightnessClick clears the run and frees the
// method choice, and it is taken for full as well as whenever the measuring panel is shown.
// Callers that may hold unsaved points must ask first, as MethodChange does. In line mode full
// makes no difference.
void TStraightnessPage::ReapplyStraightnessPage(bool full) {
    if (LineMode()) {
        // Leaving line mode here would leave the family's run behind.
        if (view_.MeasuringPanelShown()) ShowStraightnessPage();
        else ShowStraightnessResults();
        return;
    }
    if (full || view_.MeasuringPanelShown()) MenuStraightnessClick();
    else ShowStraightnessResults();
}

// Fills the reduced points of cycle c from the measured ones, which stay untouched, so another
// reference can be applied later from the same values. The raw list is reduced in place. An index
// outside the current cycles changes nothing.
void TStraightnessPage::ComputeStraightnessDeviations(int c) {
    TStraightnessRun& run = Run();
    if (c < 0 || c >= run.CurrentCycles.Count()) return;
    while (run.StraightnessCycles.Count() <= c) run.StraightnessCycles.Add();
    while (run.StraightnessRawCycles.Count() <= c) run.StraightnessRawCycles.Add();
    const TPunkt& measured = run.CurrentCycles[c].Punkt;
    TPunkt& reduced = run.StraightnessCycles[c].Punkt;
    TPunkt& raw = run.StraightnessRawCycles[c].Punkt;
    switch (ctx_.Modes.StraightnessReference) {
        case srEndPoints: {
            RemoveEndPointLineInRange(measured, reduced, run.StraightnessRefFirst, run.StraightnessRefLast);
            // The raw points are both input and output, so the line is computed from a copy and
            // the result written back over the original.
            TPunkt copy;
            copy.Assign(raw);
            RemoveEndPointLineInRange(copy, raw, run.StraightnessRefFirst, run.StraightnessRefLast);
            break;
        }
        case srLeastSquares: {
            RemoveLeastSquaresLine(measured, reduced);
            TPunkt copy;
            copy.Assign(raw);
            RemoveLeastSquaresLine(copy, raw);
            break;
        }
        // Any other reference removes no line: the reduced points equal the measured ones and the
        // raw list stays as it is.
        default: reduced.Assign(measured); break;
    }
}

// The spans cover what the charts show, not the whole line: the visible ranges are turned into
// first and last points, and minimum, maximum and span are taken between them. Zooming in can
// therefore make Ds smaller.
void TStraightnessPage::ShowStraightnessSpans() {
    TStraightnessRange range;
    const TStraightnessVisible visible = view_.VisibleRanges();
    ctx_.Measurement.UseRun(Run());
    const int c = ctx_.Fields.CurrentCycleIndex;
    ctx_.Measurement.GetStraightnessVerticalRange(c, Options(), visible.Vertical, visible.Horizontal, range);
    const TStraightnessCycleSpan s = ComputeStraightnessCycleSpan(Run(), c, range.VerticalFirst, range.VerticalLast,
                                                                  range.HorizontalFirst, range.HorizontalLast);
    const uint8_t m = HeldMethod();
    view_.SetSpanTexts(StraightnessSpanText(s.MinXa, s.MaxXa, s.SpanXa, m, ctx_.Units),
                       StraightnessSpanText(s.MinXr, s.MaxXr, s.SpanXr, m, ctx_.Units));
    for (TStraightnessControl k : {TStraightnessControl::VerticalSpan, TStraightnessControl::HorizontalSpan,
                                   TStraightnessControl::VerticalInfoPanel, TStraightnessControl::HorizontalInfoPanel})
        view_.SetVisible(k, true);
}

void TStraightnessPage::LayoutStraightnessGrid() {
    view_.SetGridWidths(StraightnessGridWidths(HeldMethod(), view_.GridClientWidth()));
}

// Returns true when the method was changed. An index outside 0..3 is ignored, and a declined save
// question leaves the method and the points as they were.
bool TStraightnessPage::MethodChange(int index, bool tablePage) {
    if (index < 0 || index > 3) return false;
    // Another method starts afresh: unsaved points are asked for first.
    if (!QuerySaveStraightness()) {
        // The selector already shows the new choice, so the old method is selected again to match
        // the state that was kept.
        view_.SetMethodItems({}, ctx_.Modes.StraightnessMethod);
        return false;
    }
    // Set after the save question, which is about points taken with the previous method.
    ctx_.Modes.StraightnessMethod = static_cast<uint8_t>(index);
    if (!tablePage) {
        ReapplyStraightnessPage(true);
        return true;
    }
    // The table shows the fresh run the next method measures.
    ClearForRun();
    view_.ClearOpenFileName();
    return true;
}

void TStraightnessPage::LineChange(int index) {
    // A negative index, as from an empty selection, falls back to the first line.
    ctx_.Fields.CurrentCycleIndex = index < 0 ? 0 : index;
    PrintPreviewEnabled();
    ShowStraightnessResults();
}

// An empty key means the link accepts the run. Otherwise the key names the text for the error box,
// and the caller must stop before it asks about or clears points.
bool TStraightnessPage::LinkTakesRun() {
    const std::string_view refused =
        MeasuringStartRefusalKey(ctx_.Link, ctx_.Modes.StraightnessMethod == 2);
    if (refused.empty()) return true;
    view_.ErrorBox(refused);
    return false;
}

void TStraightnessPage::NewClick() {
    // A line of a flatness-family run is measured again into the run: its
    // points go only for a line that can be measured. A run of its own
    // starts afresh as the main menu's button does (Start asks for the link).
    // A run open is asked for first, and finished when left.
    if (!view_.ConfirmLeaveMeasurement()) return;
    if (LineMode() && !LinkTakesRun()) return;
    if (QuerySaveStraightness()) PrepareStraightnessRun();
}

// The save question follows only when leaving was confirmed, and the main menu needs both answers.
void TStraightnessPage::MenuClick() {
    if (view_.ConfirmLeaveMeasurement() && QuerySaveStraightness()) view_.ShowMainMenu();
}

void TStraightnessPage::BackClick() {
    // The line's run open is asked for and finished before the map shows:
    // the finished line stays in the family's run.
    if (view_.ConfirmLeaveMeasurement()) view_.ShowFlatnessPage();
}

// Changing a reference point recomputes from the measured points, so the reduced deviations do not
// build up from one click to the next. Charts and spans then follow in the same order as for the
// results.
void TStraightnessPage::PointClick(int v) {
    TStraightnessRun& run = Run();
    ChooseReferencePoint(v, run.StraightnessRefFirst, run.StraightnessRefLast);
    ComputeStraightnessDeviations(ctx_.Fields.CurrentCycleIndex);
    Redraw(false);
    ShowStraightnessSpans();
}

void TStraightnessPage::GridClick() {
    if (ctx_.Modes.Run.Running()) return;
    // Steps through the modes 0, 1, 2 and back to 0. The zoom is kept because the points
    // themselves do not change.
    ctx_.Fields.DeviationGridMode = (ctx_.Fields.DeviationGridMode + 1) % 3;
    Redraw(true);
}

void TStraightnessPage::DeletePoint(bool first) {
    TStraightnessRun& run = Run();
    const int c = ctx_.Fields.CurrentCycleIndex;
    if (c >= 0 && c < run.CurrentCycles.Count()) {
        TPunkt& points = run.CurrentCycles[c].Punkt;
        // At least two points remain, as a line through end points needs both of them. With two or
        // fewer the request changes no points.
        if (points.Count() > 2) {
            const int removed = first ? 0 : points.Count() - 1;
            points.Delete(removed);
            // An edit: unsaved until written, also when the line was read from a file.
            run.DataSaved = false;
            // The reference points follow their points; one beyond the list
            // becomes the last.
            const int n = points.Count();
            // With 5 points and references 0 and 4, deleting the first leaves 0 as it is and turns
            // 4 into 3, the same point under its new index. Deleting the last leaves n = 4, so 4
            // is brought back to 3. A negative reference is not set yet and is skipped.
            for (int* ref : {&run.StraightnessRefFirst, &run.StraightnessRefLast}) {
                if (*ref < 0) continue;
                if (removed == 0 && *ref > 0) --*ref;
                if (*ref >= n) *ref = n - 1;
            }
        }
    }
    // Rebuilt from the edited list so that both lists hold the same points.
    // ShowStraightnessResults then reduces them again.
    run.StraightnessRawCycles.Assign(run.CurrentCycles);
    SortCyclesByPosition(run.CurrentCycles);
    ShowStraightnessResults();
}

void TStraightnessPage::MirrorClick(int mode) {
    TStraightnessRun& run = Run();
    const int c = ctx_.Fields.CurrentCycleIndex;
    if (c < 0 || c >= run.CurrentCycles.Count() || !ctx_.Mirror) return;
    bool aboutMiddle = true;
    // An empty line is ruled out before the dialog opens. Declining the dialog leaves the points
    // and the saved flag alone.
    if (run.CurrentCycles[c].Punkt.Count() == 0 || !ctx_.Mirror->Ask(mode, aboutMiddle)) return;
    if (!MirrorPoints(run.CurrentCycles[c].Punkt, mode, aboutMiddle)) return;
    run.DataSaved = false;
    // The taken-order list the same way, without asking again.
    if (c < run.StraightnessRawCycles.Count()) MirrorPoints(run.StraightnessRawCycles[c].Punkt, mode, aboutMiddle);
    // The reduced points still describe the line before mirroring, so they are computed again
    // before the charts and spans.
    ComputeStraightnessDeviations(c);
    Redraw(false);
    ShowStraightnessSpans();
}

void TStraightnessPage::ReadStraightnessFile(const std::string& fileName) {
    IClock& clock = ctx_.Clock;
    // Declared outside the block below because the file context keeps a pointer to it and it is
    // stepped once more after loading.
    TDelayedProgress notice([&clock] { return static_cast<int64_t>(clock.TickCount()); }, view_.OpenNoticeView());
    if (ctx_.FileContext) {
        TMeasurementFileContext files = ctx_.FileContext();
        files.Progress = &notice;
        // A local copy goes into the loader, so a refused file leaves the selected method
        // unchanged. For OtherOptics it comes back as the file's method, which the error text
        // names next to the run's.
        uint8_t method = ctx_.Modes.StraightnessMethod;
        const TStraightnessFileRead read = LoadStraightnessFile(fileName, Run(), LineMode(),
                                                                ctx_.Fields.CurrentCycleIndex, files, method,
                                                                files.AngleUnit);
        if (read == TStraightnessFileRead::OtherOptics) {
            // Both methods named: the operator sees which file the run needs.
            view_.ErrorText(Format(view_.Text("ErrLiniaInnaOptyka"),
                                   {view_.Text(StraightnessMethodKey(method)),
                                    view_.Text(StraightnessMethodKey(ctx_.Modes.StraightnessMethod))}));
            return;
        }
        if (read != TStraightnessFileRead::Read) {
            view_.ErrorBox(read == TStraightnessFileRead::AnglesIntoLine ? "ErrLiniaPitchYaw" : "ErrBladOdczPlikDane");
            // A refused file leaves the page as the operator saw it.
            return;
        } else {
            // A line taken into a flatness-family run was measured by the
            // run's method (another is refused above).
            if (!LineMode()) {
                ctx_.Modes.StraightnessMethod = method;
                view_.SetMethodItems({}, method);
                // A file read as a run of its own is stored as cycle 0, so an index left from
                // another line must not stay.
                ctx_.Fields.CurrentCycleIndex = 0;
            }
            view_.AddRecentFile(fileName);
        }
    }
    notice.Step();
    view_.ClearBarSelection();
    ShowStraightnessResults();
    // The points read can be previewed and printed, an empty line's too.
    PrintPreviewEnabled();
}

void TStraightnessPage::WriteStraightnessFile(const std::string& fileName, bool asText) {
    if (!ctx_.FileContext) return;
    TMeasurementFileContext files = ctx_.FileContext();
    TStraightnessRun& run = Run();
    const int c = ctx_.Fields.CurrentCycleIndex;
    if (asText) {
        TPunkt none;
        // An index outside the cycles exports the empty list, so the export is still written,
        // without points.
        const TPunkt& points = c >= 0 && c < run.CurrentCycles.Count() ? run.CurrentCycles[c].Punkt : none;
        const auto lines = StraightnessExportLines(files.CurrentHeader, points, ctx_.Units,
                                                   [this](std::string_view k) { return view_.Text(k); });
        if (!WriteStraightnessExport(view_.SaveDialogFileName(), StraightnessExportBytes(lines, files.CodePage)))
            view_.ErrorBox("ErrBladZapPlikDane");
        // Returning here keeps the text export apart from saving: the run is not marked as saved
        // and the name is not added to the recent files.
        return;
    }
    // The held method is written, so the file's variant names the optics the points were taken
    // with even when another method is selected.
    if (SaveStraightnessFile(fileName, run, LineMode(), c, HeldMethod(), files.AngleUnit, files))
        view_.AddRecentFile(fileName);
    else view_.ErrorBox("ErrBladZapPlikDane");
    ShowStraightnessResults();
}

// The points have not changed, so no deviations are recomputed; just the drawing and the spans of
// the newly visible part are.
void TStraightnessPage::ChartZoom() {
    Redraw(true);
    ShowStraightnessSpans();
}

}  // namespace qmx
