// The compensation-table dialog: the chosen controller format's table in a
// memo, its parameters, saving, preview and print, and TCompensationDialogs,
// the main window's compensation family that opens it. The tables themselves
// are built without a window (exports/compensation_tables.h); this window
// only shows and saves them. Window thread only.
#pragma once

#include <functional>
#include <string>

#include "core/mode_dialogs.h"
#include "exports/compensation_report.h"
#include "exports/compensation_tables.h"
#include "platform/controls/forms.h"

namespace qmx {

class IDialogService;
class TButton;
class TCheckBox;
class TComboBox;
class TLabel;
class TLanguage;
class TMemo;
class TRadioGroup;
class TRealSpinEdit;

struct TCompensationFormContext {
    TLanguage& Language;
    IDialogService& Dialogs;
    const ICompensationSource& Source;
    TCompensationState& State;
    ICompensationReport& Report;
    // The positioning folder the save dialog starts in.
    std::string Folder;
    // The dialog closed: the main window sets its MeasuringBarReset.
    std::function<void()> OnClosed;
};

class TTabelaKompensacjiForm : public TForm {
    QMX_DECLARE_CLASS(TTabelaKompensacjiForm)
public:
    TTabelaKompensacjiForm(TComponent* owner, TCompensationFormContext& context);
    ~TTabelaKompensacjiForm() override;

    TLabel* ParametryFormatLabel = nullptr;
    TComboBox* ParametryFormatComboBox = nullptr;
    TLabel* ParametrySystemPomiarowyLabel = nullptr;
    TComboBox* ParametrySystemPomiarowyComboBox = nullptr;
    TLabel* ParametryPunktBazowyLabel = nullptr;
    TComboBox* ParametryPunktBazowyComboBox = nullptr;
    TRealSpinEdit* ParametryPunktBazowyRealSpinEdit = nullptr;
    TLabel* ParametryPunktBazowyRealSpinEditLabel = nullptr;
    TRadioGroup* ErrorUnitRadioGroup = nullptr;
    TLabel* ParametryOsLabel = nullptr;
    TComboBox* ParametryOsComboBox = nullptr;
    TLabel* SiemensTypLabel = nullptr;
    TComboBox* SiemensTypComboBox = nullptr;
    TCheckBox* OdwrocPunktyCheckBox = nullptr;
    TCheckBox* NegativeCheckBox = nullptr;
    TMemo* TabelaKompensacjiMemo = nullptr;
    // Why there is no table, or that the points are not evenly spaced.
    TLabel* StatusLabel = nullptr;
    TButton* ZapisButton = nullptr;
    TButton* PodgladButton = nullptr;
    TButton* DrukujButton = nullptr;
    TButton* ZamknijButton = nullptr;

    void FormCreate();
    // The format, system, base-point and axis lists' change; every other
    // control ends here.
    void ParametryFormatComboBoxChange(TObject& sender);
    void ErrorUnitRadioGroupClick(TObject& sender);
    void ParametryPunktBazowyRealSpinEditExit(TObject& sender);
    void NegativeCheckBoxClick(TObject& sender);
    void OdwrocPunktyCheckBoxClick(TObject& sender);
    void SiemensTypComboBoxChange(TObject& sender);
    void ZapisButtonClick(TObject& sender);
    void PodgladButtonClick(TObject& sender);
    void DrukujButtonClick(TObject& sender);
    void ZamknijButtonClick(TObject& sender);
    void FormClose(TObject& sender, TCloseAction& action);

    // What the last rebuild gave.
    const TCompensationTable& Table() const { return table_; }
    // The options the controls stand for.
    TCompensationOptions Options();

private:
    void LayOut(TCompensationFormat format);
    void FillBasePoints();
    void Rebuild();
    void RunReport(bool preview);
    TCompensationFormContext& context_;
    TCompensationTable table_;
    bool opening_ = false;
    bool basePointsFilled_ = false;
};

// Creates the dialog, shows it modally and frees it; true, or false when
// something failed on the way (the dialog is freed then too).
bool ShowCompensationTableDialog(TComponent* owner, TCompensationFormContext& context);

// ---- the main window's compensation family -----------------------------------------------

// What the family opens the dialog with, owned by the application.
struct TCompensationDialogsContext {
    TComponent* Owner = nullptr;  // the dialog's owner (the main window)
    TLanguage& Language;
    IDialogService& Dialogs;
    const ICompensationSource& Source;
    // The positioning folder when the dialog opens.
    std::function<std::string()> Folder;
    // The dialog closed: the main window sets its MeasuringBarReset.
    std::function<void()> OnClosed;
};

class TCompensationDialogs : public ICompensationDialogs {
public:
    explicit TCompensationDialogs(const TCompensationDialogsContext& context);
    ~TCompensationDialogs() override;

    bool ShowCompensationTableDialog() override;

    // The report the dialog previews and prints through: the report forms
    // once installed (nullptr: none, the preview and print make nothing).
    void SetCompensationReport(ICompensationReport* report) { report_ = report ? report : &noReport_; }
    // The format and error unit chosen last, kept for the program run.
    TCompensationState& CompensationState() { return state_; }

private:
    TCompensationDialogsContext context_;
    TCompensationState state_;
    struct TNoReport final : ICompensationReport {
        bool PrintCompensationTableReport(const std::vector<std::string>&, bool) override { return true; }
    } noReport_;
    ICompensationReport* report_ = &noReport_;
};

}  // namespace qmx
