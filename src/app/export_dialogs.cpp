#include "app/export_dialogs.h"

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "link/head_link.h"
#include "platform/rtl/files.h"

namespace qmx {

const TPunkt& TApplicationCompensationSource::MeanPoints() const {
    const TMainCollections* data = shell_.MainForm()->State().Data();
    return data ? data->MeanPoints : noPoints_;
}

const TCykl& TApplicationCompensationSource::CurrentCycles() const {
    const TMainCollections* data = shell_.MainForm()->State().Data();
    return data ? data->CurrentCycles : noCycles_;
}

const TNaglowekPliku& TApplicationCompensationSource::CurrentHeader() const {
    return shell_.MainForm()->State().Fields.CurrentHeader;
}

double TApplicationCompensationSource::ExpansionCoefficient() const {
    return shell_.Link().Compensation.Snapshot().MaterialCoefficient;
}

const TUnitSettings& TApplicationCompensationSource::Units() const { return shell_.Settings.Units; }

std::string TApplicationCompensationSource::OpenedFileName() const {
    return ExtractFileName(shell_.MainForm()->OpenDialog->FileName);
}

TDateTime TApplicationCompensationSource::Now() const { return qmx::Now(); }

const TFormatSettings& TApplicationCompensationSource::DateFormat() const { return LocaleFormatSettings(); }

TExportModeDialogs::TExportModeDialogs(TQmxApplication& shell, IModeDialogs& others)
    : shell_(shell), others_(others), source_(shell) {}

bool TExportModeDialogs::ShowTabelaKompensacjiForm() {
    TMainForm& main = *shell_.MainForm();
    TCompensationFormContext context{shell_.Language(),
                                     shell_.Dialogs(),
                                     source_,
                                     compensationState_,
                                     *report_,
                                     main.State().Fields.ModeFolders[0],
                                     [&main] { main.State().Fields.MeasuringBarReset = true; }};
    return qmx::ShowTabelaKompensacjiForm(&main, context);
}

}  // namespace qmx
