#include "app/export_dialogs.h"

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "link/head_link.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "platform/rtl/files.h"

namespace qmx {

// The cycles the report evaluates and their mean cycle, where the report
// computed it: the targets counted and the means listed belong together.
const TPunkt& TApplicationCompensationSource::MeanPoints() const {
    static const TPunkt kNone;
    TPositioningReportForm* report = shell_.MainForm()->PositioningReportWindow();
    return report ? report->Page().Shown().MeanPoints : kNone;
}

const TCykl& TApplicationCompensationSource::CurrentCycles() const {
    static const TCykl kNone;
    TPositioningReportForm* report = shell_.MainForm()->PositioningReportWindow();
    return report ? report->Page().Shown().CurrentCycles : kNone;
}

const TNaglowekPliku& TApplicationCompensationSource::CurrentHeader() const {
    return shell_.MainForm()->State().Fields.CurrentHeader;
}

double TApplicationCompensationSource::ExpansionCoefficient() const {
    return shell_.Link().Compensation.Snapshot().MaterialCoefficient;
}

const TUnitSettings& TApplicationCompensationSource::Units() const { return shell_.Settings.Units; }

std::string TApplicationCompensationSource::OpenedFileName() const {
    return ExtractFileName(shell_.MainForm()->State().Fields.CurrentFileName);
}

TDateTime TApplicationCompensationSource::Now() const { return qmx::Now(); }

const TFormatSettings& TApplicationCompensationSource::DateFormat() const { return LocaleFormatSettings(); }

}  // namespace qmx
