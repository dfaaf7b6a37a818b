/*
 * Drives a velocity run from entry through measuring to its results, and reads, writes and prints
 * it. Entering the page starts the head, and the controls for measuring appear once the head start
 * reports ready or, if the laser was still unstable, when a later device state says so. Start and
 * Stop share one handler, which either finishes an open run or clears the old samples, raises the
 * run flag and enters the page again. Finishing a run, reading a file and writing one all end in
 * the results view. The flag results_ tells the two views apart and decides how reconnects, device
 * states and setting changes are handled.
 */
#include "modes/run/velocity/velocity_page.h"

#include <cmath>
#include <fstream>

#include "core/ansi_text_file.h"
#include "core/main_state.h"
#include "core/measurement_file.h"
#include "core/message_boxes.h"
#include "core/units.h"
#include "evaluation/point_statistics.h"
#include "link/acquisition_state.h"
#include "modes/run/common/page_family.h"
#include "modes/run/common/run_cut.h"
#include "platform/rtl/threads.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/files.h"

namespace qmx {

namespace {

constexpr uint8_t kVelocityKind = 2;

// An index outside the table gives an empty name instead of reading past its end.
std::string UnitName(int unit) {
    return unit >= 0 && unit < static_cast<int>(kVelocityUnitNames.size())
        ? std::string(kVelocityUnitNames[static_cast<size_t>(unit)])
        : std::string();
}

}  // namespace

// Each half is rounded on its own before the sum, so odd sizes can shift the label by a pixel: a
// width of 401 gives 200, while 403 gives 202. Subtracting the full label height puts its bottom
// edge on the centre.
TLabelPlace VelocityChartMessagePlace(int chartLeft, int chartTop, int chartWidth, int chartHeight, int labelWidth,
                                      int labelHeight) {
    // Rounding as the window's layout does it: halves to even.
    auto half = [](int v) { return static_cast<int>(std::nearbyint(v / 2.0)); };
    return {half(chartWidth) + chartLeft - half(labelWidth), half(chartHeight) + chartTop - labelHeight};
}

int VelocityGridColumnWidth(int tableWidth, int tableMargin) { return tableWidth / 3 - tableMargin; }

bool TVelocityPage::Running() const { return ctx_.State.Modes.Run.Running(); }

TFormatSettings TVelocityPage::Format() const { return ctx_.Format ? ctx_.Format() : LocaleFormatSettings(); }

void TVelocityPage::Send(int command) { ctx_.Link.WyslijRamke(kHeadGroupMain, command, 0, 0); }

std::string TVelocityPage::CaptionHead() const {
    return view_.Text(ctx_.Link.ZnrHead() ? "CapKalvimorZNR" : "CapKalvimor") + " - " + view_.Text("CapPomPred");
}

// Drops the samples without asking, so a caller that may hold unsaved ones has to call QuerySave
// first, as NewClick does. The run flag goes down before the page is entered, which makes
// ShowVelocityPage show the idle state.
void TVelocityPage::MenuButtonClick() {
    ctx_.State.Modes.MeasurementKind.Set(kVelocityKind);
    ctx_.Run.Measurement.ClearVelocityCycles();
    view_.SetMeasurementRunning(false);
    if (ctx_.ForgetFileName) ctx_.ForgetFileName();
    ShowVelocityPage();
}

// Serves both the idle entry and the start of a run; Running() makes the difference, so the flag
// must be set beforehand. The samples are not touched here. The controls are first put in a
// hidden, waiting state, and ShowReady brings them back from the head sequence.
THeadStartResult TVelocityPage::ShowVelocityPage() {
    THeadStartSequence head(ctx_.Link, ctx_.Clock, VelocityHeadStart());
    head.SendStart(true);

    results_ = false;
    view_.ShowVelocityNotebookPage(false);
    view_.ShowDisplayPanel(false);
    view_.ShowMeanPanel(false);
    view_.HideChartMessage();
    view_.ShowStartButton(false);
    view_.ShowAcceptButton(false);
    view_.ShowSignButtons(false);
    view_.ShowValueTable(view_.TableChecked());
    view_.SetStartCaption(view_.Text("InfoStartBut"));
    view_.SetMessage("...", true);
    view_.SetCaption(CaptionHead());

    view_.SetMeasuringBar(false);
    // The menu a run took away comes back with the page (a run takes it
    // away again below).
    view_.SetChartPopupMenu(true);
    view_.ApplyUnitsAndPrecision();
    view_.RedrawChart(false);
    view_.SetVerticalAxisAutomatic();
    ctx_.Link.ClearDeviceState();

    const THeadResolution resolution = ctx_.Resolution ? ctx_.Resolution() : THeadResolution{};
    // A wait left from an earlier entry ends here, so DeviceStateShown does nothing while this
    // sequence is going on.
    waitingForLaser_ = false;
    const THeadStartResult r = head.Continue({true, Running(), resolution}, [&](int step) {
        if (step == psReady) ShowReady();
    });
    if (r.Outcome != THeadStartOutcome::Stable) view_.SetMessage(view_.Text(r.MessageKey), true);
    // Not ready: the head was started all the same and reports its state;
    // the page waits for it to say the laser is ready.
    waitingForLaser_ = r.Outcome == THeadStartOutcome::Unstable;
    view_.UpdateMenus();
    view_.UpdateStatusInfo();
    return r;
}

// Reached from the head sequence or later from DeviceStateShown, so it must set up everything a
// ready page needs by itself. The running branch comes last because it overrides what was just
// shown: the accept and sign buttons are hidden again after UpdateAcceptanceControls.
void TVelocityPage::ShowReady() {
    view_.SetMessage("", false);
    view_.ShowDisplayPanel(true);
    view_.ShowStartButton(true);
    view_.ShowSignButtons(true);
    view_.UpdateAcceptanceControls();
    if (Running()) {
        view_.ShowAcceptButton(false);
        view_.ShowChartMessage(view_.Text("InfoPomPred"));
        view_.ShowSignButtons(false);
        view_.SetChartPopupMenu(false);
        view_.SetStartCaption(view_.Text("InfoStopBut"));
        ctx_.Run.SetSaved(false);
    }
}

void TVelocityPage::DeviceStateShown(uint8_t deviceState) {
    // No link, the head off or the laser not stable: still not ready.
    const bool ready = deviceState != dsNoLink && deviceState != dsHeadOff && deviceState != dsLaserNotStable;
    // Acts once per wait: the flag is cleared before ShowReady, and later ready states return
    // here. Under the results nothing is shown, since the measuring controls do not belong there.
    if (!waitingForLaser_ || results_ || !ready) return;
    waitingForLaser_ = false;
    ShowReady();
    view_.UpdateMenus();
    view_.UpdateStatusInfo();
}

void TVelocityPage::StartClick() {
    // A run cut by the acquisition still reads Stop: it finishes.
    if (ctx_.State.Modes.Run.Open()) {
        Finish();
        return;
    }
    // Asked before the save question: nothing goes for a run that cannot be.
    if (const std::string_view refused = MeasuringStartRefusalKey(ctx_.Link); !refused.empty()) {
        ctx_.Boxes.ShowErrorText(refused);
        return;
    }
    if (!QuerySave()) return;
    // The old samples go only after the save question has been answered. The run flag must be up
    // before ShowVelocityPage, which passes Running() to the head sequence and shows Stop through
    // ShowReady.
    ctx_.Run.Measurement.ClearVelocityCycles();
    ctx_.State.Fields.RunMeasured = true;
    view_.SetMeasurementRunning(true);
    ShowVelocityPage();
}

// The run flag drops first, so the menus and status that follow are updated for a finished run.
void TVelocityPage::Finish() {
    view_.SetMeasurementRunning(false);
    view_.UpdateMenus();
    view_.UpdateStatusInfo();
    view_.StampMeasurementHeader();
    ShowResults();
}

// Also reached after a file is read or written, so it relies on no run having just ended. The
// chart is redrawn before the mean is computed, because the mean covers the chart's visible range.
void TVelocityPage::ShowResults() {
    view_.RestartSignal();
    waitingForLaser_ = false;
    const std::string file = ctx_.FileName ? ctx_.FileName() : std::string();
    view_.SetCaption(CaptionHead() + " - " + (file.empty() ? std::string("untitled") : ExtractFileName(file)));
    results_ = true;
    view_.ShowVelocityNotebookPage(true);
    view_.ShowDisplayPanel(false);
    view_.ShowValueTable(view_.TableChecked());
    view_.HideChartMessage();
    view_.UpdateMenus();
    view_.UpdateStatusInfo();
    view_.RedrawChart(false);
    ShowMeanVelocity();
    view_.SetMeasuringBar(true);
    view_.SetChartPopupMenu(true);
}

void TVelocityPage::ShowMeanVelocity() {
    const bool bySample = view_.NumberedBySample();
    const int n = ctx_.Run.SampleCount();
    // Used when the chart has no visible range yet: the span from the first sample to the last, in
    // sample numbers or time as the X axis is set. With 50 samples it runs from index 0 to 49.
    const TVelocityVisibleRange all{TVelocityMeasurement::SampleX(0, bySample),
                                    TVelocityMeasurement::SampleX(n - 1, bySample)};
    int first = 0;
    int last = -1;
    ctx_.Run.Measurement.GetVelocityRange(view_.VisibleRange().value_or(all), bySample, first, last);
    const double mean = ComputeMeanVelocity(ctx_.Run.Cycles(), first, last);
    const int unit = ctx_.VelocityUnit ? ctx_.VelocityUnit() : 0;
    meanText_ = view_.Text("InfoPredSred") + ": " + FormatInVelocityUnit(unit, mean, Format()) + " " + UnitName(unit);
    view_.SetMeanText(meanText_);
    view_.ShowMeanPanel(true);
}

void TVelocityPage::HeadRestarted() {
    // ShowVelocityPage would clear results_ and hide the results, so under them only the head is
    // restarted.
    if (results_)
        RestartHead(ctx_.Link, ctx_.Clock, VelocityHeadStart(),
                    ctx_.Resolution ? ctx_.Resolution() : THeadResolution{});
    else ShowVelocityPage();
}

void TVelocityPage::Reapply(bool force) {
    // Under the results an unforced call needs no new run: redrawing and recomputing the mean
    // picks up changed units or formats.
    if (!force && results_) {
        view_.RedrawChart(false);
        ShowMeanVelocity();
        return;
    }
    // A run going on keeps its samples: it ends as by Stop and the operator
    // decides about them before the fresh run; Cancel keeps the results.
    if (Running()) {
        Finish();
        if (!QuerySave()) return;
    }
    MenuButtonClick();
}

// False means the caller must stop: starting, leaving, New and Reapply all go no further then.
bool TVelocityPage::QuerySave() {
    return QuerySaveRun(
        ctx_.Run.HasData(), ctx_.Run.Saved(), [this] { return ctx_.Boxes.AskUnsavedData(TMsgIcon::Question); },
        [this] { return view_.SaveRun(); });
}

void TVelocityPage::NewClick() {
    if (view_.ConfirmLeaveMeasurement() && QuerySave()) MenuButtonClick();
}

void TVelocityPage::MenuClick() {
    if (view_.ConfirmLeaveMeasurement() && QuerySave()) view_.ShowMainMenu();
}

bool TVelocityPage::ReadFile(const std::string& fileName) {
    IClock& clock = ctx_.Clock;
    TDelayedProgress notice([&clock] { return static_cast<int64_t>(clock.TickCount()); }, view_.OpenNoticeView());
    // The file is read into a local value and reaches the run only on success, so a failed read
    // leaves the samples and their saved flag as they were. Without a file context the read counts
    // as failed.
    TVelValue values;
    bool ok = false;
    if (ctx_.FileContext) {
        TMeasurementFileContext fc = ctx_.FileContext();
        fc.Progress = &notice;
        ok = WczytajPredkosci(values, fileName, fc);
    }
    if (ok) {
        if (ctx_.AddRecentFile) ctx_.AddRecentFile(fileName);
        ctx_.Run.Load(values);
        ctx_.Run.SetSaved(true);
        ctx_.State.Fields.RunMeasured = false;
    } else {
        ctx_.Boxes.ShowErrorText("ErrBladOdczPlikDane");
    }
    notice.Step();
    // A refused file leaves the page as the operator saw it.
    if (!ok) return false;
    view_.MeasuringBarReset();
    ShowResults();
    return true;
}

// Only the measurement format marks the run saved and enters the recent list; after a text export
// the save question can still come. The results view is shown again after a failure too, and its
// caption takes the current file name.
bool TVelocityPage::WriteFile(const std::string& fileName, bool asText) {
    bool ok = false;
    if (asText) {
        const auto lines = VelocityExportLines(
            ctx_.Run.Cycles(), ctx_.State.HeldRun().Header, [&](std::string_view key) { return view_.Text(key); },
            ctx_.VelocityUnit ? ctx_.VelocityUnit() : 0, Format());
        ok = SaveAnsiTextFile(fileName, lines);
    } else if (ctx_.FileContext) {
        const TMeasurementFileContext fc = ctx_.FileContext();
        ok = ZapiszPredkosci(ctx_.Run.Values(), fileName, fc);
        if (ok) {
            if (ctx_.AddRecentFile) ctx_.AddRecentFile(fileName);
            ctx_.Run.SetSaved(true);
        }
    }
    if (!ok) ctx_.Boxes.ShowErrorText("ErrBladZapPlikDane");
    ShowResults();
    return ok;
}

void TVelocityPage::ReportOutput(TReportOutput output) {
    TReportOutputSteps steps;
    steps.EnableButton = [&](bool enabled) { view_.EnablePrintButtons(enabled); };
    // The report carries the mean text as ShowMeanVelocity last composed it, not a newly computed
    // one.
    steps.Call = [&](TReportOutput o) { return view_.PrintReport(o, meanText_); };
    steps.MeasuringBarReset = [&] { view_.MeasuringBarReset(); };
    RunReportOutput(output, TReportKind::ChartOnly, steps, ctx_.Boxes);
}

void TVelocityPage::NumberedBySampleClick(bool bySample) {
    // The menu items are set before the redraw, which takes its X axis choice from them.
    view_.CheckXAxisItems(bySample);
    view_.RedrawChart(false);
}

void TVelocityPage::AxisYClick() {
    view_.AxisDialog();
    view_.RedrawChart(false);
}

void TVelocityPage::CopyClick() { view_.CopyChartToClipboard(); }

}  // namespace qmx
