/*
 * Packs the page's callbacks and the host's measuring bar call into the steps of a report run and
 * returns what RunReportOutput answers.
 */
#include "modes/pages/common/report_button.h"

#include "core/message_boxes.h"
#include "modes/pages/common/page_host.h"
#include "platform/controls/controls.h"

namespace qmx {

bool RunPageReport(IPageHost& host, TControl* button, TReportOutput output, TReportKind kind,
                   const std::function<bool(TReportOutput output)>& call, const std::function<void()>& prepare,
                   const std::function<void()>& release) {
    TReportOutputSteps steps;
    // Without a button this step stays empty. The lambdas hold the button and the host by pointer
    // and reference, so both must outlive the run.
    if (button) steps.EnableButton = [button](bool enabled) { button->SetEnabled(enabled); };
    steps.Prepare = prepare;
    steps.Release = release;
    steps.Call = call;
    steps.MeasuringBarReset = [&host] { host.MeasuringBarReset(); };
    return RunReportOutput(output, kind, steps, TMessageBoxes(host.Dialogs(), host.Language()));
}

}  // namespace qmx
