// What every measurement page does alike, without its windows: the question
// whether to save the run in memory and the preview or print of a page's
// report. Window thread only.
#pragma once

#include <functional>
#include <string_view>

#include "core/mode_operations.h"
#include "platform/rtl/dialogs.h"

namespace qmx {

class TMessageBoxes;

// The question whether to save the run in memory, one rule for every page.
// Without unsaved data (nothing measured or read, or saved since) the
// answer is true without a question. Otherwise "InfoPomNieZap" under
// "ErrUwag" (Yes/No/Cancel, warning icon): No answers true, Cancel false,
// Yes runs save and answers whether the file was written now, so a save
// dialog the operator cancels, or a write that failed, keeps the run (and
// the page) as it was.
bool QuerySaveRun(bool hasData, bool dataSaved, const TMessageBoxes& boxes, const std::function<bool()>& save);
// The same with the page's own way of asking: ask answers mrYes, mrNo or
// anything else for Cancel.
bool QuerySaveRun(bool hasData, bool dataSaved, const std::function<TModalResult()>& ask,
                  const std::function<bool()>& save);

// What a page's report shows, for its print-failure message.
enum class TReportKind {
    Chart,  // the measurement report with its charts: "ErrDrukRap"
    Table,  // a table report: "ErrDrukTab"
    ChartOnly,  // the chart report of the other modes: "ErrDrukWykr"
};
std::string_view PrintFailureKey(TReportKind kind);

// The steps of a preview or print; all but Call may be empty.
struct TReportOutputSteps {
    // The page's own button, disabled while the report runs.
    std::function<void(bool enabled)> EnableButton;
    // Prepares what the report needs (statistics) and frees it again.
    std::function<void()> Prepare;
    std::function<void()> Release;
    // The report form's call: false when printing failed.
    std::function<bool(TReportOutput output)> Call;
    // The current chart's measuring bar is drawn again afterwards.
    std::function<void()> MeasuringBarReset;
};

// Disables the button, prepares, calls the report, frees, resets the
// measuring bar and enables the button again (also when a step raises). A
// print that failed, by its answer or by raising, shows the kind's message
// under "ErrInfo" with the error icon; previews show none. True when the
// report ran.
bool RunReportOutput(TReportOutput output, TReportKind kind, const TReportOutputSteps& steps,
                     const TMessageBoxes& boxes);

}  // namespace qmx
