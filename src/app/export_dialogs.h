// The compensation inputs as the running program holds them, for the
// compensation family (exports/forms/compensation_form.h) the application
// wires into the main window's dialogs.
#pragma once

#include <string>

#include "exports/compensation_tables.h"

namespace qmx {

class TQmxApplication;
class TMainForm;
class TPositioningRun;

// The positioning run as its report evaluates it (the run's report copy),
// brought up to date with the run, the method in force and the way the run
// was measured, as the report and table pages show it; made without making
// those pages.
TPositioningRun& PositioningReportShown(TMainForm& main);

// The compensation inputs as the running program holds them.
class TApplicationCompensationSource : public ICompensationSource {
public:
    explicit TApplicationCompensationSource(TQmxApplication& shell) : shell_(shell) {}
    const TPunkt& MeanPoints() const override;
    const TCykl& CurrentCycles() const override;
    bool BackwardMeasured() const override;
    const TNaglowekPliku& CurrentHeader() const override;
    bool RotaryAxis() const override;
    double ExpansionCoefficient() const override;
    const TUnitSettings& Units() const override;
    std::string OpenedFileName() const override;
    TDateTime Now() const override;
    const TFormatSettings& DateFormat() const override;

private:
    TQmxApplication& shell_;
    TPunkt noPoints_;
    TCykl noCycles_;
};

}  // namespace qmx
