/*
 * Answers the compensation export's queries from the live program state. Mean points, cycles and
 * the backward flag come from the run's report copy, prepared again on each request; header, axis
 * kind and file name come straight from the main window, which must exist by then.
 */
#include "app/export_dialogs.h"

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "link/head_link.h"
#include "evaluation/positioning_report_copy.h"
#include "evaluation/standards_evaluation.h"
#include "modes/run/positioning/positioning_report_page.h"
#include "platform/rtl/files.h"

namespace qmx {

TPositioningRun& PositioningReportShown(TMainForm& main) {
    TPositioningRun& run = main.PositioningRun();
    return run.ReportCopy().Prepare(run, ReportCopySettings(run));
}

// The cycles the report evaluates and their mean cycle: the targets counted
// and the means listed belong together.
const TPunkt& TApplicationCompensationSource::MeanPoints() const {
    return PositioningReportShown(*shell_.MainForm()).MeanPoints;
}

const TCykl& TApplicationCompensationSource::CurrentCycles() const {
    return PositioningReportShown(*shell_.MainForm()).CurrentCycles;
}

bool TApplicationCompensationSource::BackwardMeasured() const {
    TMainForm& main = *shell_.MainForm();
    // Called for its effect alone: the flag below is read from the report copy, which could
    // otherwise still describe an earlier state of the run.
    PositioningReportShown(main);
    return main.PositioningRun().ReportCopy().BackwardMeasured();
}

const TNaglowekPliku& TApplicationCompensationSource::CurrentHeader() const {
    return shell_.MainForm()->State().HeldRun().Header;
}

bool TApplicationCompensationSource::RotaryAxis() const { return shell_.MainForm()->State().Modes.RotaryRun; }

double TApplicationCompensationSource::ExpansionCoefficient() const {
    return shell_.Link().Compensation.Snapshot().MaterialCoefficient;
}

const TUnitSettings& TApplicationCompensationSource::Units() const { return shell_.Settings.Units; }

std::string TApplicationCompensationSource::OpenedFileName() const {
    // Drops the folder: /results/axis.dat gives axis.dat.
    return ExtractFileName(shell_.MainForm()->State().Fields.CurrentFileName);
}

// The qualifier is needed: a plain Now() would find this method and call itself without end.
TDateTime TApplicationCompensationSource::Now() const { return qmx::Now(); }

const TFormatSettings& TApplicationCompensationSource::DateFormat() const { return LocaleFormatSettings(); }

}  // namespace qmx
