/*
 * Takes a dynamic measurement from page entry through the run to the results view, reaching the
 * window through the view and the head through the link. Entry sends the head start, arranges the
 * measuring panel, then lets the shared start sequence call back for the steps that need this
 * page's parameters. Starting a run copies rate, fast mode and sample budget into the run, and the
 * results view reads that copy, not the controls. DynamicResultsShown records which of the two
 * views is up and decides what a reconnect or a settings change does.
 */
#include "modes/run/dynamic/dynamic_run_page.h"

#include <algorithm>
#include <cmath>

#include "core/main_state.h"
#include "core/message_boxes.h"
#include "modes/run/common/sampled_page_files_p.h"
#include "modes/run/common/page_family.h"

namespace qmx {

namespace {
// A label's position is the item index handed to DynamicRateOfItem, and the short list is a prefix
// of this one, so labels and rates must keep the same order.
constexpr std::string_view kRateLabels[] = {"50 Hz", "100 Hz", "200 Hz", "500 Hz", "1 kHz",  "2 kHz",
                                            "5 kHz", "10 kHz", "20 kHz", "50 kHz", "100 kHz"};
// The radio group's sixth item (the vibrometer); the form offers none.
constexpr int kVibrometerItem = 5;
constexpr int kVibrometerBudget = 8000;
}  // namespace

std::vector<std::string> DynamicRateLabels(bool fastMode) {
    return {std::begin(kRateLabels), std::begin(kRateLabels) + DynamicRateCount(fastMode)};
}

void TDynamicPage::Send(int command, int p1, int p2) { ctx_.Link.WyslijRamke(kHeadGroupMain, command, p1, p2); }

void TDynamicPage::SetRunning(bool running) { sampled_page_files::SetRunning(ctx_, running); }

// Without a LinkKind callback the kind counts as 3, which is not USB, so the short rate list
// applies.
bool TDynamicPage::FastModeHead() const { return ctx_.Link.ZnrHead() && (ctx_.LinkKind ? ctx_.LinkKind() : 3) == 0; }

void TDynamicPage::Changed() {
    if (ctx_.RunChanged) ctx_.RunChanged();
}

void TDynamicPage::Redraw() {
    if (ctx_.Redraw) view_.DynamicChartRedrawn(ctx_.Redraw());
}

// The list is rebuilt for the head connected now, so the old index is fitted first: with the short
// list of five, item 8 becomes 4, and no selection (-1) becomes 0.
void TDynamicPage::DynamicBitBtnClick() {
    sampled_page_files::StartAfresh(ctx_, view_);
    int item = view_.RateIndex();
    const bool full = FastModeHead();
    if (!full && item >= kDynamicShortRateCount) item = kDynamicShortRateCount - 1;
    view_.SetRateList(DynamicRateLabels(full), item < 0 ? 0 : item);
    ShowDynamicPage();
}

THeadStartResult TDynamicPage::ShowDynamicPage() {
    THeadStartSequence sequence(ctx_.Link, ctx_.Clock, DynamicHeadStart());
    sequence.SendStart(true);
    view_.ShowDynamicNotebookPage();
    // HeadRestarted and Reapply branch on this flag; left set, a reconnect would restart the head
    // without entering the page again.
    ctx_.Run.DynamicResultsShown = false;
    view_.ShowMeasuringPanel(true);
    sampled_page_files::ShowHeadStarting(view_);

    const bool znr = ctx_.Link.ZnrHead();
    // Over a held run the list shows the run's rate: a change asks for the run.
    if (HasData()) ShowHeldRate();
    view_.EnableParameters(true, true, znr, true);
    DynamicUstawCRC(true);
    Changed();
    Redraw();
    return sampled_page_files::ContinueHeadStart(ctx_, view_, sequence, [this](int step, bool running) {
        switch (step) {
            case psReady:
                if (running) view_.EnableParameters(false, false, false, false);
                break;
            case psDcBlock: DcBlockClick(); break;
            case psDeadTime:
                if (view_.DeadTime() > 0) {
                    // The dead time goes out in steps of 10 µs, split into a high and a low 16-bit
                    // half: 1 s gives 100000, sent as 1 and 34464. Zero sends nothing.
                    const int32_t n = static_cast<int32_t>(std::trunc(view_.DeadTime() * 100000));
                    Send(184, n >> 16, n & 0xFFFF);
                }
                break;
            // The rate is the run's, not the list's, so a new pick gets here only once
            // TakeRunParameters has stored it. It is sent divided by ten: 50 goes out as 5.
            case psSampleRate: Send(174, ctx_.Run.DynamicSampleRate / 10, view_.Threshold()); break;
            default: break;
        }
    });
}

void TDynamicPage::DynamicPomiarStartButtonClick() {
    sampled_page_files::StartOrFinish(
        ctx_, view_, [this] { FinishDynamicMeasurement(); },
        [this] {
            // The parameters come before the redraw, because Changed inside this call passes the
            // new rate on to the sample conversion that the chart relies on.
            TakeRunParameters();
            view_.SetAxisAuto(true, true);
            Redraw();
        },
        [this] { ShowDynamicPage(); });
}

void TDynamicPage::FinishDynamicMeasurement() {
    SetRunning(false);
    // The stop command follows the radio item as it stands now: 180 for the vibrometer, 175 for
    // the others. Commands 87 and 50 follow in both cases.
    Send(view_.DisplayItem() == kVibrometerItem ? 180 : 175);
    Send(87);
    Send(50);
    view_.UpdateMenus();
    view_.UpdateStatusInfo();
    view_.StampMeasurementHeader();
    ShowDynamicResults();
}

// Under the results only the head is restarted and the view is left alone; without a Resolution
// callback a default THeadResolution is used.
void TDynamicPage::HeadRestarted() {
    if (ctx_.Run.DynamicResultsShown)
        RestartHead(ctx_.Link, ctx_.Clock, DynamicHeadStart(), ctx_.Resolution ? ctx_.Resolution() : THeadResolution{});
    else ShowDynamicPage();
}

void TDynamicPage::Reapply(bool force) {
    if (!force && ctx_.Run.DynamicResultsShown && !ctx_.Modes.Run.Running()) ShowDynamicResults();
    else ShowDynamicPage();
}

void TDynamicPage::ShowDynamicResults() {
    ctx_.Run.DynamicResultsShown = true;
    view_.RestartSignal();
    // The page first: showing it gives the measuring caption, which the
    // results caption (naming the file) replaces.
    view_.ShowDynamicNotebookPage();
    view_.UpdateResultsCaption();
    view_.ShowMeasuringPanel(false);
    const int item = DynamicItemOfRate(ctx_.Run.DynamicSampleRate);
    // The list length follows the mode the run was taken in, not the connected head, so a run from
    // the long list still finds its label.
    view_.SetRateList(DynamicRateLabels(ctx_.Run.DynamicFastMode), item < 0 ? 0 : item);
    view_.ShowDisplayPanel(false);
    view_.UpdateMenus();
    // Only the display group stays enabled: DisplayChange can redraw the held samples in another
    // quantity, while the other parameters belong to a new run.
    view_.EnableParameters(false, false, false, true);
    Changed();
    Redraw();
    view_.AttachMeasuringBar(true);
}

bool TDynamicPage::QuerySaveDynamic() { return sampled_page_files::QuerySaveRunOf(ctx_, view_); }

void TDynamicPage::NowyClick() {
    // A refusal at the first question skips the save question, and the page starts afresh only
    // when both agree.
    if (view_.ConfirmLeaveMeasurement() && QuerySaveDynamic()) DynamicBitBtnClick();
}

void TDynamicPage::MenuClick() {
    sampled_page_files::LeaveToMainMenu(ctx_, view_, [this] { view_.ClearChart(); });
}

bool TDynamicPage::ReadFile(const std::string& fileName) {
    return sampled_page_files::ReadRunFileAndShow(ctx_, view_, fileName, ReadDynamicFile,
                                                  [this] { ShowDynamicResults(); });
}

bool TDynamicPage::WriteFile(const std::string& fileName, bool asText) {
    return sampled_page_files::WriteRunFileAndShow(ctx_, fileName, asText, WriteDynamicFile, WriteDynamicExport,
                                                   [this] { ShowDynamicResults(); });
}

void TDynamicPage::ReportOutput(TReportOutput output) {
    sampled_page_files::ChartReportOutput(ctx_, view_, output, [this](TReportOutput o) { return view_.PrintChart(o); });
}

void TDynamicPage::TakeRunParameters() {
    TDynamicRun& run = ctx_.Run;
    run.DynamicSampleRate = NextRate();
    run.DynamicFastMode = FastModeHead();
    run.DynamicSecondLine = ctx_.Link.ZnrHead();
    // The vibrometer takes a fixed number of samples, whatever the measuring time and rate; for
    // the other items the budget is worked out from both.
    run.DynamicSampleBudget = view_.DisplayItem() == kVibrometerItem
        ? kVibrometerBudget
        : DynamicSampleBudgetOf(view_.MeasuringTime(), run.DynamicSampleRate, run.DynamicFastMode);
    Changed();
}

int32_t TDynamicPage::NextRate() const { return DynamicRateOfItem(view_.RateIndex()); }

void TDynamicPage::ShowHeldRate() {
    const int item = DynamicItemOfRate(ctx_.Run.DynamicSampleRate);
    // The long list is used if either the run or the present head needs it, so a fast run keeps
    // its own label over a slower head.
    view_.SetRateList(DynamicRateLabels(ctx_.Run.DynamicFastMode || FastModeHead()), item < 0 ? 0 : item);
}

void TDynamicPage::RateChange() {
    // The list sets the next run's rate; the samples held keep the rate
    // they were taken at, their only time base.
    if (ctx_.Modes.Run.Running()) {
        ShowHeldRate();
        return;
    }
    if (HasData()) {
        // Read before the question, because ShowDynamicResults, which follows a written file,
        // refills the list at the held run's rate and the pick would be lost.
        const int chosen = view_.RateIndex();
        if (!QuerySaveDynamic()) {
            ShowHeldRate();
            return;
        }
        // The run answered for, the page starts afresh with the rate chosen.
        const bool full = FastModeHead();
        // DynamicBitBtnClick reads the index back from the list, so the pick has to be put there
        // first.
        view_.SetRateList(DynamicRateLabels(full), std::clamp(chosen, 0, DynamicRateCount(full) - 1));
        DynamicBitBtnClick();
    }
    // Reached with no run held and also after a fresh start. The limit depends on the rate, so a
    // time above the new limit is lowered to it.
    const int top = DynamicMaxMeasuringTime(NextRate());
    view_.SetMeasuringTimeMax(top);
    if (view_.MeasuringTime() > top) view_.SetMeasuringTime(top);
}

void TDynamicPage::DcBlockClick() { Send(186, view_.DcBlockChecked() ? 1 : 0, 0); }

void TDynamicPage::DisplayChange() {
    const int item = view_.DisplayItem();
    // The vibrometer item and no selection (-1) leave the stored quantity as it was.
    if (item >= 0 && item < kVibrometerItem) ctx_.Run.DynamicDisplayKind = static_cast<uint8_t>(item);
    Changed();
    // While a run goes on the choice is only stored.
    if (!ctx_.Modes.Run.Running()) Redraw();
}

void TDynamicPage::DynamicUstawCRC(bool ok) { view_.ShowCrc(ok, view_.Text(ok ? "CRCok" : "CRCerror")); }

void TDynamicPage::CrcErrorReported() {
    // Without a PageShown callback the report is dropped. Once shown, the error stays until
    // ShowDynamicPage sets the indicator back.
    if (ctx_.Modes.Run.Running() && ctx_.PageShown && ctx_.PageShown()) DynamicUstawCRC(false);
}

}  // namespace qmx
