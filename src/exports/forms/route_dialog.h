// The route dialog (TGcodesForm): the parameters of a route program, the
// program for them in a memo, rebuilt on every change, and saving,
// previewing and printing it. TRouteDialogs, the main window's route family,
// opens it. Window thread only; the dialog sets MeasuringBarReset when it
// closes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/main_state.h"
#include "core/mode_dialogs.h"
#include "exports/route_program.h"
#include "platform/controls/forms.h"

namespace qmx {

class IDialogService;
class IRouteReport;
class TButton;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;
class TLanguage;
class TMemo;
class TRadioGroup;
class TRealSpinEdit;

struct TRouteDialogContext {
    TApplication& Application;
    TLanguage& Language;
    IDialogService& Dialogs;
    TMainFields& Fields;  // MeasuringBarReset
    IRouteReport& Report;
    // The folder of measurement files, where the save dialog starts.
    std::function<std::string()> DataFolder;
};

class TGcodesForm : public TForm {
    QMX_DECLARE_CLASS(TGcodesForm)
public:
    TGcodesForm(TComponent* owner, const TRouteDialogContext& context);
    ~TGcodesForm() override;

    TGroupBox* ParametryGroupBox = nullptr;
    TLabel* ParametryMetodaPomiaruLabel = nullptr;
    TComboBox* ParametryMetodaPomiaruComboBox = nullptr;
    TLabel* ParametryRuchOsLabel = nullptr;
    TComboBox* ParametryRuchOsComboBox = nullptr;
    TLabel* ParametryPrzesuwLabel = nullptr;
    TRealSpinEdit* ParametryPrzesuwRealSpinEdit = nullptr;
    TLabel* ParametryPrzesuwJednostkaLabel = nullptr;
    TLabel* ParametryCzasPostojuLabel = nullptr;
    TRealSpinEdit* ParametryCzasPostojuRealSpinEdit = nullptr;
    TLabel* ParametryCzasPostojuJednostkaLabel = nullptr;
    TCheckBox* ParametryPomiar3DCheckBox = nullptr;
    TLabel* ParametryKrokLabel = nullptr;
    TRealSpinEdit* ParametryKrokRealSpinEdit = nullptr;
    TLabel* ParametryKrokJednostkaLabel = nullptr;
    TLabel* ParametryOdjazdLabel = nullptr;
    TRealSpinEdit* ParametryOdjazdRealSpinEdit = nullptr;
    TLabel* ParametryOdjazdJednostkaLabel = nullptr;
    TLabel* ParametryIloscCykliLabel = nullptr;
    TRealSpinEdit* ParametryIloscCykliRealSpinEdit = nullptr;
    TLabel* ParametryIloscPunktowLabel = nullptr;
    TRealSpinEdit* ParametryIloscPunktowRealSpinEdit = nullptr;
    TLabel* ParametryPunktBazowyLabel = nullptr;
    TLabel* ParametryPunktBazowyLabel_2 = nullptr;  // the axis letter
    TRealSpinEdit* ParametryPunktBazowyRealSpinEdit = nullptr;
    TLabel* ParametryPunktBazowyJednostkaLabel = nullptr;
    TLabel* ParametryUkladWspolrzednychLabel = nullptr;
    TComboBox* ParametryUkladWspolrzednychComboBox = nullptr;
    TCheckBox* ParametryRuchJednostronnyCheckBox = nullptr;
    TRadioGroup* ParametryTypRadioGroup = nullptr;
    TLabel* TabelaProgramuLabel = nullptr;
    TMemo* TabelaProgramuMemo = nullptr;
    TButton* PodgladButton = nullptr;
    TButton* DrukujButton = nullptr;
    TButton* ZapisButton = nullptr;
    TButton* ZamknijButton = nullptr;

    void FormCreate(TObject& sender);
    // Every parameter's change: the move-away default when the method is
    // new, the one-way box for the linear method only, then the program.
    void ParametryMetodaPomiaruComboBoxChange(TObject& sender);
    // Enter in a spin edit rebuilds too.
    void ParametryPrzesuwRealSpinEditKeyDown(TObject& sender, uint16_t& key, TShiftState shift);
    // ISO: base point, coordinate system and feed enabled; conversational: disabled.
    void ParametryTypRadioGroupClick(TObject& sender);
    void GenerujProgramCNC();
    void ZapisButtonClick(TObject& sender);
    void PodgladButtonClick(TObject& sender);
    void DrukujButtonClick(TObject& sender);
    void ZamknijButtonClick(TObject& sender);
    void FormClose(TObject& sender, TCloseAction& action);

    // The controls' values as the generator takes them.
    TRouteParameters Parameters();
    std::vector<std::string> MemoLines() const;

private:
    void SetMemoLines(const std::vector<std::string>& lines);
    // Previews or prints the listing; a failure is said.
    void RunReport(bool print);

    TRouteDialogContext context_;
    TRouteMoveAway moveAway_;
    // Set while the handlers write controls, whose change events would run them again.
    bool updating_ = false;
};

// ---- the main window's route family ----------------------------------------------------

class TRouteDialogs : public IRouteDialogs {
public:
    explicit TRouteDialogs(const TRouteDialogContext& context);
    ~TRouteDialogs() override;

    bool ShowGcodesForm() override;

    // The open dialog, or nullptr.
    TGcodesForm* Form() const { return form_.Form(); }

private:
    TRouteDialogContext context_;
    TFormSlot<TGcodesForm> form_;
};

}  // namespace qmx
