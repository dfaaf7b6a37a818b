/*
 * Decides whether a run in memory may be dropped, and takes a report's preview or print through
 * steps the caller supplies. A report whose preparing, call or release throws ends as a plain
 * false.
 */
#include "modes/run/common/page_family.h"

#include "core/message_boxes.h"

namespace qmx {

bool QuerySaveRun(bool hasData, bool dataSaved, const TMessageBoxes& boxes, const std::function<bool()>& save) {
    return QuerySaveRun(hasData, dataSaved, [&boxes] { return boxes.AskUnsavedData(); }, save);
}

bool QuerySaveRun(bool hasData, bool dataSaved, const std::function<TModalResult()>& ask,
                  const std::function<bool()>& save) {
    if (!hasData || dataSaved) return true;
    // A missing ask counts as Cancel and a missing save as a failed one, so either way the run is
    // kept.
    switch (ask ? ask() : mrCancel) {
        // Only a file written now lets the caller clear the run.
        case mrYes: return save ? save() : false;
        case mrNo: return true;
        default: return false;
    }
}

std::string_view PrintFailureKey(TReportKind kind) {
    switch (kind) {
        case TReportKind::Chart: return "ErrDrukRap";
        case TReportKind::Table: return "ErrDrukTab";
        case TReportKind::ChartOnly: break;
    }
    return "ErrDrukWykr";
}

bool RunReportOutput(TReportOutput output, TReportKind kind, const TReportOutputSteps& steps,
                     const TMessageBoxes& boxes) {
    if (steps.EnableButton) steps.EnableButton(false);
    bool ran = false;
    try {
        if (steps.Prepare) steps.Prepare();
        // The inner try lets Release run even when Call throws; when Prepare throws, both Call and
        // Release are skipped.
        try {
            ran = steps.Call && steps.Call(output);
        } catch (...) {
            ran = false;
        }
        if (steps.Release) steps.Release();
    } catch (...) {
        // Reached when Prepare or Release throws, so a report that Call finished still counts as
        // failed if Release throws.
        ran = false;
    }
    // The bar is drawn again and the button comes back however the report ended.
    if (steps.MeasuringBarReset) steps.MeasuringBarReset();
    if (steps.EnableButton) steps.EnableButton(true);
    if (!ran && output == TReportOutput::Print) boxes.ShowErrorText(PrintFailureKey(kind));
    return ran;
}

}  // namespace qmx
