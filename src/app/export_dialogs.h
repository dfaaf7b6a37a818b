// The export dialogs behind the main window's File commands: the dialog
// interface's compensation-table call opens the real dialog; every other call
// goes on to the dialogs the window had before.
#pragma once

#include <memory>

#include "exports/forms/compensation_form.h"
#include "core/mode_dialogs.h"
#include "exports/compensation_report.h"

namespace qmx {

class TQmxApplication;

// The compensation inputs as the running program holds them.
class TApplicationCompensationSource : public ICompensationSource {
public:
    explicit TApplicationCompensationSource(TQmxApplication& shell) : shell_(shell) {}
    const TPunkt& MeanPoints() const override;
    const TCykl& CurrentCycles() const override;
    const TNaglowekPliku& CurrentHeader() const override;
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

class TExportModeDialogs : public IModeDialogs {
public:
    TExportModeDialogs(TQmxApplication& shell, IModeDialogs& others);

    bool ShowKonfiguracjaForm() override { return others_.ShowKonfiguracjaForm(); }
    bool ShowDaneMaszynaForm() override { return others_.ShowDaneMaszynaForm(); }
    bool ShowGcodesForm() override { return others_.ShowGcodesForm(); }
    bool ShowTabelaKompensacjiForm() override;
    bool ShowDlugoscPodstawkaForm() override { return others_.ShowDlugoscPodstawkaForm(); }
    bool ShowDaneMaszynaBladForm(int tabIndex) override { return others_.ShowDaneMaszynaBladForm(tabIndex); }
    void ShowAboutForm() override { others_.ShowAboutForm(); }
    bool KonfiguracjaFormExists() const override { return others_.KonfiguracjaFormExists(); }
    void ShowConnectionState(const std::string& text) override { others_.ShowConnectionState(text); }

    // The report forms are not built yet: their stand-in writes the calls down.
    TRecordingCompensationReport& StandInCompensationReport() { return standInReport_; }
    void SetCompensationReport(ICompensationReport* report) { report_ = report ? report : &standInReport_; }
    TCompensationState& CompensationState() { return compensationState_; }

private:
    TQmxApplication& shell_;
    IModeDialogs& others_;
    TApplicationCompensationSource source_;
    TCompensationState compensationState_;
    TRecordingCompensationReport standInReport_;
    ICompensationReport* report_ = &standInReport_;
};

}  // namespace qmx
