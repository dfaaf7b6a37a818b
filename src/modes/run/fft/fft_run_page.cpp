/*
 * Runs the FFT page and its circularity variant from entry through the run to the results view,
 * with one CircularityMode flag choosing the arrangement, the forced choices and the results
 * chart. Run type and window length are kept in the modes and in two exponents, and the window
 * list is refilled from them whenever the type changes. Display choices are stored in the page and
 * merged with head, link and mode data just before a redraw. While a run goes on a changed choice
 * is only stored and waits for the next redraw.
 */
#include "modes/run/fft/fft_run_page.h"

#include <algorithm>

#include "core/main_state.h"
#include "core/message_boxes.h"
#include "modes/run/common/sampled_page_files_p.h"
#include "modes/run/common/page_family.h"
#include "platform/rtl/threads.h"

namespace qmx {

namespace {
// Each label is twice the one before, and item i stands for exponent kFFTMinExponent + i, so the
// order must not change.
constexpr std::string_view kWindowLabels[] = {"0.5s", "1s", "2s", "4s", "8s", "16s"};
}  // namespace

std::vector<std::string> FFTWindowLabels(bool continuous) {
    // Both end exponents count, hence the + 1; the result must not exceed the number of labels, as
    // the range is built without a check.
    const int n = (continuous ? kFFTContinuousMaxExponent : kFFTSingleMaxExponent) - kFFTMinExponent + 1;
    return {std::begin(kWindowLabels), std::begin(kWindowLabels) + n};
}

int FFTWindowItem(int exponent, bool continuous) {
    const int top = (continuous ? kFFTContinuousMaxExponent : kFFTSingleMaxExponent) - kFFTMinExponent;
    // An exponent beyond the list lands on its nearest end: the one for "16s" is item 5 in the
    // single list but item 2, "2s", in the continuous one.
    return std::clamp(exponent - kFFTMinExponent, 0, top);
}

void TFFTPage::Send(int command) { ctx_.Link.WyslijRamke(kHeadGroupMain, command, 0, 0); }

void TFFTPage::SetRunning(bool running) { sampled_page_files::SetRunning(ctx_, running); }

void TFFTPage::MenuFFTBitBtnClick() {
    sampled_page_files::StartAfresh(ctx_, view_);
    ShowFFTPage();
}

void TFFTPage::CyrkulacjaBitBtnClick() {
    sampled_page_files::StartAfresh(ctx_, view_);
    // Set before ShowFFTPage, which reads the flag to choose the arrangement and the forced
    // choices.
    ctx_.Modes.CircularityMode = true;
    ShowFFTPage();
}

void TFFTPage::FillWindowList() {
    const bool continuous = ctx_.Modes.FFTRunMode == 1;
    // Each type has its own exponent, so switching between single and continuous brings back the
    // window last chosen for that type.
    view_.SetWindowList(FFTWindowLabels(continuous),
                        FFTWindowItem(continuous ? ctx_.ContinuousExponent : ctx_.SingleExponent, continuous));
}

THeadStartResult TFFTPage::ShowFFTPage() {
    THeadStartSequence sequence(ctx_.Link, ctx_.Clock, FFTHeadStart());
    sequence.SendStart(true);
    view_.ShowFFTNotebookPage(0);
    const bool circularity = ctx_.Modes.CircularityMode;
    view_.ArrangeForCircularity(circularity);
    if (circularity) {
        // "&Dystans" with its redraw, then "Ciągły" with its click.
        choices_.Quantity = fqDistance;
        // The stored choices are cleared together with the controls; otherwise the next redraw
        // would still use the old logarithmic axes and constant.
        choices_.LogX = choices_.LogY = choices_.ShowConstant = false;
        view_.ResetCircularityChoices();
        view_.SetTypeChecked(true);
        // SetTypeChecked runs no handler, so the click is made here. It sets the run mode, which
        // FillWindowList below needs to pick the right exponent.
        ContinuousClick();
    }
    FillWindowList();
    sampled_page_files::ShowHeadStarting(view_);
    Redraw(true);
    // No step callback is passed: unlike the dynamic page, this one has no parameters of its own
    // to send during the start.
    return sampled_page_files::ContinueHeadStart(ctx_, view_, sequence);
}

void TFFTPage::FFTPomiarStartButtonClick() {
    sampled_page_files::StartOrFinish(
        ctx_, view_, [this] { FinishFFTMeasurement(); }, [this] { Redraw(false); }, [this] { ShowFFTPage(); });
}

void TFFTPage::FinishFFTMeasurement() {
    SetRunning(false);
    Send(67);
    Send(87);
    Send(50);
    // Stopped before the first window was full: what was sampled stays as a
    // shorter record, read once no further sample comes in.
    view_.RestartSignal();
    // Must come before ShowFFTResults, so that the results are drawn from the shortened record.
    // Without the callback no short record is reported and no warning appears.
    const bool shortRecord = ctx_.KeepShortRecord && ctx_.KeepShortRecord();
    view_.UpdateMenus();
    view_.UpdateStatusInfo();
    view_.StampMeasurementHeader();
    // The warning comes last, when the results it speaks of are already on the page.
    ShowFFTResults();
    // A circularity record says on its results why it holds no circle.
    if (shortRecord && !ctx_.Modes.CircularityMode) ctx_.Boxes.ShowWarningText("InfoFFTOknoNiepelne");
}

// The caller says whether the results are up, as this page keeps no such flag itself. In that case
// the view is left untouched.
void TFFTPage::HeadRestarted(bool resultsShown) {
    if (resultsShown)
        RestartHead(ctx_.Link, ctx_.Clock, FFTHeadStart(), ctx_.Resolution ? ctx_.Resolution() : THeadResolution{});
    else ShowFFTPage();
}

void TFFTPage::ShowFFTResults() {
    view_.RestartSignal();
    view_.UpdateResultsCaption();
    view_.ShowFFTNotebookPage(1);
    view_.ShowDisplayPanel(false);
    view_.ArrangeResults(ctx_.Modes.CircularityMode);
    view_.UpdateMenus();
    view_.UpdateStatusInfo();
    // Circularity draws straight from the cycles and skips the spectrum; the FFT results recompute
    // it, since the run may just have come from a file.
    if (ctx_.Modes.CircularityMode) view_.CircularityDrawn(DrawCircularityChart(ctx_.Run.Cycles, true));
    else Redraw(true);
    view_.AttachMeasuringBar(true);
}

bool TFFTPage::QuerySaveFFT() { return sampled_page_files::QuerySaveRunOf(ctx_, view_); }

void TFFTPage::NowyClick() {
    if (view_.ConfirmLeaveMeasurement() && QuerySaveFFT()) MenuFFTBitBtnClick();
}

void TFFTPage::MenuClick() {
    sampled_page_files::LeaveToMainMenu(ctx_, view_, [this] {
        // MenuFFTBitBtnClick does not set this flag itself, so it is cleared on leaving and the
        // next FFT entry gets the plain arrangement.
        ctx_.Modes.CircularityMode = false;
        view_.ClearCharts();
    });
}

bool TFFTPage::ReadFile(const std::string& fileName) {
    return sampled_page_files::ReadRunFileAndShow(ctx_, view_, fileName, ReadFFTFile, [this] { ShowFFTResults(); });
}

bool TFFTPage::WriteFile(const std::string& fileName, bool asText) {
    // In circularity a sample holds the two passes' readings: the export
    // heads and converts them as distances.
    const auto exportText = [this](const TFFTRun& run, const std::string& name, TSampledExportContext e) {
        // The settings arrive by value, so the flag is set for this one export and the caller's
        // copy keeps its own.
        e.Circularity = ctx_.Modes.CircularityMode;
        return WriteFFTExport(run, name, e);
    };
    return sampled_page_files::WriteRunFileAndShow(ctx_, fileName, asText, WriteFFTFile, exportText,
                                                   [this] { ShowFFTResults(); });
}

void TFFTPage::ReportOutput(TReportOutput output) {
    sampled_page_files::ChartReportOutput(ctx_, view_, output,
                                          [this](TReportOutput o) { return view_.PrintCharts(o); });
}

void TFFTPage::SingleClick() {
    ctx_.Modes.FFTRunMode = 0;
    FillWindowList();
    view_.UpdateStatusInfo();
}

void TFFTPage::ContinuousClick() {
    // The mode is set first because FillWindowList reads it to choose both the labels and the
    // exponent.
    ctx_.Modes.FFTRunMode = 1;
    FillWindowList();
    view_.UpdateStatusInfo();
}

void TFFTPage::WindowChange(int item) {
    const bool continuous = ctx_.Modes.FFTRunMode == 1;
    // The item is turned into an exponent and back to clamp it to the current list: in the
    // continuous list item 4 becomes 2, and -1 becomes 0.
    const int exponent = kFFTMinExponent + FFTWindowItem(kFFTMinExponent + item, continuous);
    (continuous ? ctx_.ContinuousExponent : ctx_.SingleExponent) = exponent;
    if (ctx_.SettingsChanged) ctx_.SettingsChanged();
    view_.UpdateStatusInfo();
}

void TFFTPage::Choice(bool recompute) {
    // A choice made during a run is not lost: ViewOptions starts from the stored choices, so the
    // next redraw picks it up.
    if (!ctx_.Modes.Run.Running()) Redraw(recompute);
}

void TFFTPage::QuantityChange(int quantity) {
    choices_.Quantity = quantity;
    Choice(true);
}
void TFFTPage::SpectrumViewChange(int view) {
    choices_.SpectrumView = view;
    Choice(true);
}
void TFFTPage::LogYClick(bool checked) {
    choices_.LogY = checked;
    Choice(false);
}
void TFFTPage::ConstantClick(bool checked) {
    choices_.ShowConstant = checked;
    Choice(false);
}
void TFFTPage::LogXClick(bool checked) {
    choices_.LogX = checked;
    Choice(false);
}
// If the context has a SampleNumbers callback, ViewOptions takes its answer in place of the value
// stored here.
void TFFTPage::SampleNumbersClick(bool sampleNumbers) {
    choices_.SampleNumbers = sampleNumbers;
    Choice(true);
}

TFFTViewOptions TFFTPage::ViewOptions(bool znrHead, uint8_t linkKind) const {
    // Works on a copy, so the mode, head and link values filled in below do not get into the
    // stored choices.
    TFFTViewOptions o = choices_;
    if (ctx_.SampleNumbers) o.SampleNumbers = ctx_.SampleNumbers();
    o.CircularityMode = ctx_.Modes.CircularityMode;
    o.ZnrHead = znrHead;
    o.LinkKind = linkKind;
    return o;
}

void TFFTPage::Redraw(bool computeSpectrum, bool keepView) {
    const TTextLookup text = [this](std::string_view key) { return view_.Text(key); };
    // Without a tick callback every reading is 0, so the difference between two readings is 0 as
    // well.
    const TTickSource ticks = ctx_.Ticks ? TTickSource(ctx_.Ticks) : TTickSource([] { return 0u; });
    TFFTViewOptions options = ViewOptions(ctx_.Link.ZnrHead(), ctx_.LinkKind ? ctx_.LinkKind() : 3);
    // A record is drawn by the rate it was taken at, whatever head is connected now.
    if (!ctx_.Modes.Run.Running()) options.SampleRate = ctx_.Run.RecordRate();
    view_.FFTChartsRedrawn(RedrawFFTCharts(ctx_.Run.Cycles, ctx_.Run.SpectrumPoints, ctx_.Run.Transform, options,
                                           keepView, computeSpectrum, text, ctx_.Clock.Now(), ticks));
}

}  // namespace qmx
