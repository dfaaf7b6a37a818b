/*
 * Carries out what the run logic of a sampled page asks of its window. Display requests go to the
 * controls in controls_, requests about the program as a whole to the host, and a signal restart
 * to the link. The controls, host, link and boxes are used without a null test and must be set
 * before the first call, while ForgetFileName and ProcessMessages may be left empty. Two contexts
 * built here give file reading and export their access to the held run.
 */
#include "modes/pages/common/sampled_page_window.h"

#include <algorithm>

#include "charts/engine/chart.h"
#include "core/controls/display_controls.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/measurement_file.h"
#include "core/message_boxes.h"
#include "link/head_link.h"
#include "link/signal_thread.h"
#include "modes/pages/common/page_host.h"
#include "modes/run/dynamic/dynamic_run_page.h"
#include "modes/run/fft/fft_run_page.h"
#include "modes/sampling/sampling_view.h"
#include "platform/controls/buttons.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/spin_button.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

template <class V, class S>
std::string TSampledPageWindow<V, S>::Text(std::string_view key) const {
    return services_.Host->Text(key);
}
template <class V, class S>
void TSampledPageWindow<V, S>::UpdateResultsCaption() {
    services_.Host->ShowResultsCaption(services_.Page);
}
template <class V, class S>
void TSampledPageWindow<V, S>::ShowDisplayPanel(bool visible) {
    controls_.Display->SetVisible(visible);
}
template <class V, class S>
void TSampledPageWindow<V, S>::ShowStartButton(bool visible) {
    controls_.Start->SetVisible(visible);
}
template <class V, class S>
void TSampledPageWindow<V, S>::SetStartCaption(const std::string& caption) {
    controls_.Start->SetCaption(caption);
}
template <class V, class S>
void TSampledPageWindow<V, S>::SetMessage(const std::string& text, bool visible) {
    controls_.Message->SetCaption(text);
    controls_.Message->SetVisible(visible);
}
template <class V, class S>
void TSampledPageWindow<V, S>::SetCountBarPosition(int position) {
    controls_.CountBar->SetPosition(position);
}
template <class V, class S>
void TSampledPageWindow<V, S>::SetCountBarMaximum(int maximum) {
    controls_.CountBar->SetMin(0);
    // A maximum of 0 or less becomes 1, so the bar never gets an empty or reversed range.
    controls_.CountBar->SetMax(std::max(1, maximum));
}
template <class V, class S>
void TSampledPageWindow<V, S>::AttachMeasuringBar(bool attached) {
    // The bar is attached to or detached from the whole list, so a chart added to BarCharts needs
    // no further code here.
    for (TChart* c : controls_.BarCharts) {
        if (attached) services_.Host->AttachMeasuringBar(*c, false);
        else services_.Host->DetachMeasuringBar(*c);
    }
}
template <class V, class S>
void TSampledPageWindow<V, S>::ApplyUnitsAndPrecision() {
    services_.Host->ApplyUnitsAndPrecision();
}
template <class V, class S>
void TSampledPageWindow<V, S>::RestartSignal() {
    services_.Link->Signal.RestartOdczytSygnalu();
}
template <class V, class S>
void TSampledPageWindow<V, S>::UpdateMenus() {
    services_.Host->UpdateMenus();
}
template <class V, class S>
void TSampledPageWindow<V, S>::UpdateStatusInfo() {
    services_.Host->UpdateStatusInfo();
}
template <class V, class S>
void TSampledPageWindow<V, S>::StampMeasurementHeader() {
    services_.Host->StampMeasurementHeader();
}
template <class V, class S>
bool TSampledPageWindow<V, S>::ConfirmLeaveMeasurement() {
    return services_.Host->ConfirmLeaveMeasurement();
}
template <class V, class S>
void TSampledPageWindow<V, S>::ShowMainMenu() {
    services_.Host->SetProgramMode(pgMenu);
}
template <class V, class S>
bool TSampledPageWindow<V, S>::SaveDialog() {
    // The answer is the host's, so a cancelled dialog or a failed write reaches the run logic as
    // false.
    return services_.Host->SaveRun();
}
template <class V, class S>
void TSampledPageWindow<V, S>::SetFileName(const std::string& name) {
    // Only an empty name has an effect here: it makes the window forget the current file. Any
    // other name is ignored.
    if (name.empty() && services_.ForgetFileName) services_.ForgetFileName();
}
template <class V, class S>
void TSampledPageWindow<V, S>::EnablePrintButtons(bool enabled) {
    // Both buttons switch together, so preview and print are offered under the same condition.
    controls_.Preview->SetEnabled(enabled);
    controls_.Print->SetEnabled(enabled);
}
template <class V, class S>
void TSampledPageWindow<V, S>::MeasuringBarReset() {
    services_.Host->MeasuringBarReset();
}
template <class V, class S>
void TSampledPageWindow<V, S>::ShowFormattedError(std::string_view key, int arg) {
    // The pattern comes from the language texts and the number goes in as text, so the key must
    // name a pattern with a place for one argument.
    services_.Boxes->ShowError(FillLanguagePattern(Text(key), {IntToStr(arg)}));
}
template <class V, class S>
void TSampledPageWindow<V, S>::DefaultBeep() {
    SystemBeep();
}
template <class V, class S>
void TSampledPageWindow<V, S>::ProcessMessages() {
    if (services_.ProcessMessages) services_.ProcessMessages();
}

template <class V, class S>
TSampledFileContext TSampledPageWindow<V, S>::RunFileContext() const {
    // The reading callback keeps a reference to the main state, so the context must not outlive
    // it. The kind in force is looked up when the callback runs, not when the context is made.
    TMainState& state = services_.Host->State();
    // The file's header whole: a sampled run is written back as it was read.
    return {state.HeldRun().Header,
            [&state](const TNaglowekPliku& h) { state.HeldRun().ReadFile(state.Modes.KindInForce(), &h); }};
}
template <class V, class S>
TSampledExportContext TSampledPageWindow<V, S>::RunExportContext(const TUnitSettings& units) const {
    TSampledExportContext e;
    // The callback holds this window, so the export context must not be used after the window is
    // gone.
    e.Text = [this](std::string_view k) { return Text(k); };
    // Uses e.Text, which therefore has to be set first.
    e.HeaderLines = ExportHeaderLines(services_.Host->State().HeldRun().Header, e.Text);
    e.Units = units;
    // The two separate unit fields are filled from the same settings as Units, so all three agree;
    // a change to one belongs in the others too.
    e.DistanceUnit = units.DistanceUnit;
    e.VelocityUnit = units.VelocityUnit;
    return e;
}

// The member bodies stand in this source file, so other sources can link only against the pairs
// instantiated here. A further kind of sampled page needs its own line, with its view interfaces
// included above.
template class TSampledPageWindow<IFFTPageView, IFftSamplingView>;
template class TSampledPageWindow<IDynamicPageView, IDynamicSamplingView>;

}  // namespace qmx
