#include "app/export_dialogs.h"

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "link/head_link.h"
#include "platform/rtl/files.h"

namespace qmx {

const TPunkt& TApplicationCompensationSource::MeanPoints() const {
    return shell_.MainForm()->PositioningRun().MeanPoints;
}

const TCykl& TApplicationCompensationSource::CurrentCycles() const {
    return shell_.MainForm()->PositioningRun().CurrentCycles;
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
