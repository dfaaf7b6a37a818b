// The machine-data dialogs: the permissible errors of each machine over the
// machine tables (TDaneMaszynaBladForm), the machine data of the measurement
// header (TDaneMaszynaForm) and the base length of angular straightness
// (TDlugoscPodstawkaForm), and TMachineDataDialogs, the main window's
// machine-data family that opens them. Window thread only; each dialog sets
// MeasuringBarReset when it closes.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/machine_tables.h"
#include "core/main_state.h"
#include "core/mode_dialogs.h"
#include "core/settings.h"
#include "core/units.h"
#include "platform/controls/forms.h"

namespace qmx {

class TButton;
class TComboBox;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TDBNavigator;
class TEdit;
class TGroupBox;
class TLabel;
class TLanguage;
class TMemo;
class TPageControl;
class TRealSpinEdit;
class IDialogService;
enum TNavigateBtn : uint8_t;

// What the dialogs work on, owned by the application.
struct TMachineDialogContext {
    TApplication& Application;
    TLanguage& Language;
    IDialogService& Dialogs;
    TMainFields& Fields;  // MeasuringBarReset
    // The held run's record: the dialog edits its header.
    THeldRunFacts& HeldRun;
    // The base length setting (mm): one value for Configuration, this
    // dialog, the straightness page and its runs.
    double& BaseLength;
    // The display units in force.
    std::function<TUnitSettings()> Units;
    // The machine tables (nullptr: they could not be opened).
    TDaneMaszynaDataModule* Tables = nullptr;
};

// ---- permissible errors -------------------------------------------------------------

class TDaneMaszynaBladForm : public TForm {
    QMX_DECLARE_CLASS(TDaneMaszynaBladForm)
public:
    TDaneMaszynaBladForm(TComponent* owner, const TMachineDialogContext& context);
    ~TDaneMaszynaBladForm() override;

    TDBGrid* BladDBGrid = nullptr;
    TPageControl* PageControl = nullptr;
    TLabel* NotatkiLabel = nullptr;
    TDBMemo* NotatkiMemo = nullptr;
    TDBNavigator* DBNavigator = nullptr;
    TLabel* OsLabel = nullptr;
    TComboBox* OsComboBox = nullptr;
    TButton* ZamknijButton = nullptr;
    // One per value field, in table order (named <suffix>DBEdit).
    std::vector<TDBEdit*> Edits;

    void FormCreate(TObject& sender);
    // Binds every edit to the chosen axis's data source and positions that
    // table on the machine of the grid.
    void OsComboBoxChange(TObject& sender);
    void PageControlChange(TObject& sender);
    void ZamknijButtonClick(TObject& sender);
    void FormClose(TObject& sender, TCloseAction& action);
    // The table the edits show (0 X, 1 Y, 2 Z).
    int AxisShown() const { return axis_; }

private:
    void BuildTabs();
    // Puts the side table shown on the grid's machine; asks whether to
    // create the machine's record when it has none.
    void FollowMachine();
    void NavigatorAction(TNavigateBtn button, bool& handled);
    void CancelEdits();

    TMachineDialogContext context_;
    TDaneMaszynaDataModule& tables_;
    int axis_ = 0;
    bool following_ = false;
};

// ---- machine data of the header ------------------------------------------------------

class TDaneMaszynaForm : public TForm {
    QMX_DECLARE_CLASS(TDaneMaszynaForm)
public:
    TDaneMaszynaForm(TComponent* owner, const TMachineDialogContext& context);
    ~TDaneMaszynaForm() override;

    TLabel* TypMaszynyLabel = nullptr;
    TEdit* TypMaszynyEdit = nullptr;
    TLabel* NumerSeryjnyLabel = nullptr;
    TEdit* NumerSeryjnyEdit = nullptr;
    TLabel* OsLabel = nullptr;
    TEdit* OsEdit = nullptr;
    TLabel* OperatorLabel = nullptr;
    TEdit* OperatorEdit = nullptr;
    TLabel* FirmaLabel = nullptr;
    TEdit* FirmaEdit = nullptr;
    TLabel* UwagiLabel = nullptr;
    TMemo* InformacjeMemo = nullptr;
    TGroupBox* ParametryGroupBox = nullptr;
    TLabel* DataPomiaruLabel = nullptr;
    TLabel* DataPamiaruValueLabel = nullptr;
    TLabel* WilgotnoscLabel = nullptr;
    TLabel* WilgotnoscValueLabel = nullptr;
    TLabel* CisnienieLabel = nullptr;
    TLabel* CisnienieValueLabel = nullptr;
    TLabel* TemperaturaPowietrzaLabel = nullptr;
    TLabel* TemperaturaPowietrzaValueLabel = nullptr;
    TLabel* TemperaturaMaterialuLabel = nullptr;
    TLabel* TemperaturaMaterialuValueLabel = nullptr;
    TButton* ZastosujButton = nullptr;
    TButton* AnulujButton = nullptr;

    void FormCreate(TObject& sender);
    void FormShow(TObject& sender);
    // Stores every text as the file will hold it (ANSI, cut to its field).
    void ZastosujButtonClick(TObject& sender);
    void AnulujButtonClick(TObject& sender);
    void FormClose(TObject& sender, TCloseAction& action);

private:
    TMachineDialogContext context_;
};

// ---- base length -------------------------------------------------------------------

class TDlugoscPodstawkaForm : public TForm {
    QMX_DECLARE_CLASS(TDlugoscPodstawkaForm)
public:
    TDlugoscPodstawkaForm(TComponent* owner, const TMachineDialogContext& context);
    ~TDlugoscPodstawkaForm() override;

    TLabel* DlugoscPodstawkiLabel = nullptr;
    TRealSpinEdit* WartoscRealSpinEdit = nullptr;
    TLabel* JednostkaLabel = nullptr;
    TButton* ZastosujButton = nullptr;
    TButton* AnulujButton = nullptr;

    void FormCreate(TObject& sender);
    // Stores the value, converted back to millimetres, in BaseLength; a
    // value left as shown keeps the stored millimetres.
    void ZastosujButtonClick(TObject& sender);
    void AnulujButtonClick(TObject& sender);
    void FormClose(TObject& sender, TCloseAction& action);
    // The display unit the value is shown in (IndeksJednostki, positions).
    int Unit() const { return unit_; }

private:
    TMachineDialogContext context_;
    int unit_ = 0;
};

// The range of the base length in millimetres: the settings' own.
inline constexpr double kBaseLengthMin = kBaseLengthMinMm;
inline constexpr double kBaseLengthMax = kBaseLengthMaxMm;

// A machine database that could not be opened, said naming its file: the
// operator goes on without it (machine data typed by hand) or starts a
// fresh, empty one while the damaged file is kept beside it. Whether the
// tables are open afterwards.
bool SayUnreadableMachineDatabase(TDaneMaszynaDataModule& tables, TLanguage& language, IDialogService& dialogs);

// ---- the main window's machine-data family ---------------------------------------------

class TMachineDataDialogs : public IMachineDataDialogs {
public:
    explicit TMachineDataDialogs(const TMachineDialogContext& context);
    ~TMachineDataDialogs() override;

    bool ShowMachineDataDialog() override;
    bool ShowDlugoscPodstawkaForm() override;
    // Opens at the tab of a standard (below 0: the first tab, past the
    // last: the last); false when the tables are not open or the dialog
    // could not be created or shown.
    bool ShowMachineErrorsDialog(int tabIndex) override;

    TMachineDialogContext& Context() { return context_; }

private:
    TMachineDialogContext context_;
    TFormSlot<TDaneMaszynaForm> machineData_;
    TFormSlot<TDlugoscPodstawkaForm> baseLength_;
    TFormSlot<TDaneMaszynaBladForm> machineErrors_;
};

}  // namespace qmx
