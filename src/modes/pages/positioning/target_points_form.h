// The target points dialog (TPunktyForm, "Punkty Pozycjonowania"): edits
// the target list of a positioning run measured from a list. The operator
// generates an evenly spaced list, edits single values in the table,
// deletes points, loads and saves the list as a file, and applies it. The
// dialog works on its own copy and changes the run's list only on
// "&Zastosuj". The rules are window-free (modes/run/positioning/target_points.h).
// Created on demand, modal, freed when it closes (which sets
// MeasuringBarReset). Window thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/collections.h"
#include "core/units.h"
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"

namespace qmx {

class TButton;
class TImage;
class TLabel;
class TLanguage;
class TPanel;
class TRadioButton;
class TRealSpinEdit;
struct TMainFields;

struct TTargetPointsContext {
    TApplication& Application;
    TLanguage& Language;
    TMainFields& Fields;  // MeasuringBarReset
    IDialogService& Dialogs;  // messages and the file dialogs
    TPunkt& TargetPoints;  // the run's list
    std::function<TUnitSettings()> Units;
    std::function<bool()> RotaryMode;
    // The set-up picture of the method in force (as page 3 shows it).
    std::function<std::string()> PictureName;
    std::function<void(TImage& image, const std::string& name)> LoadPicture;
    // The positioning page's start-point spin edit := a value in the display
    // unit, its change handler run (StartPoint follows).
    std::function<void(double shown)> SetStartPointShown;
    // The last points file; the file dialogs start there.
    std::string* LastPointsFile = nullptr;
};

class TPunktyForm : public TForm {
    QMX_DECLARE_CLASS(TPunktyForm)
public:
    TPunktyForm(TComponent* owner, const TTargetPointsContext& context);
    ~TPunktyForm() override;

    TLabel* ParametryPunktStartowyLabel = nullptr;
    TRealSpinEdit* ParametryPunktStartowyRealSpinEdit = nullptr;
    TLabel* ParametryPunktStartowyJednostkaLabel = nullptr;
    TPanel* ParametryKoniecPanel = nullptr;
    TRadioButton* ParametryDystansRadioButton = nullptr;
    TRealSpinEdit* ParametryDystansRealSpinEdit = nullptr;
    TLabel* ParametryDystansJednostkaLabel = nullptr;
    TRadioButton* ParametryPunktKoncowyRadioButton = nullptr;
    TRealSpinEdit* ParametryPunktKoncowyRealSpinEdit = nullptr;
    TLabel* ParametryPunktKoncowyJednostkaLabel = nullptr;
    TPanel* ParametryKrokPanel = nullptr;
    TRadioButton* ParametryOdstepRadioButton = nullptr;
    TRealSpinEdit* ParametryOdstepRealSpinEdit = nullptr;
    TLabel* ParametryOdstepJednostkaLabel = nullptr;
    TRadioButton* ParametryLiczbaPunktowRadioButton = nullptr;
    TRealSpinEdit* ParametryLiczbaPunktowRealSpinEdit = nullptr;
    TButton* ParametryObliczButton = nullptr;
    TButton* ParametryWczytajButton = nullptr;
    TButton* ParametryZapiszButton = nullptr;
    TImage* ParametryImage = nullptr;
    TStringGrid* TabelaPunktowStringGrid = nullptr;
    TButton* TabelaPunktowUsunPunktButton = nullptr;
    TButton* TabelaPunktowUsunWszystkieButton = nullptr;
    TButton* ZastosujButton = nullptr;
    TButton* AnulujButton = nullptr;

    // The dialog's own list (base unit).
    TPunkt EditedPoints;

    void FormCreate(TObject& sender);
    void FormShow(TObject& sender);
    void FormClose(TObject& sender, TCloseAction& action);
    void RadioClick(TObject& sender);
    void ParametryObliczButtonClick(TObject& sender);
    void ParametryWczytajButtonClick(TObject& sender);
    void ParametryZapiszButtonClick(TObject& sender);
    // Every change of the editor's text (the cell holds it); the edit is
    // taken when the editor closes: TakeCellEdit.
    void TabelaPunktowStringGridSetEditText(TObject& sender, int col, int row, const std::string& value);
    // The edited cell's text taken into the list (nothing when no edit waits).
    void TakeCellEdit();
    // The edit dropped (Escape): the table shows the list again.
    void DropCellEdit();
    void TabelaPunktowStringGridDrawCell(TObject& sender, int col, int row, const TRect& rect, TGridDrawState state);
    void TabelaPunktowUsunPunktButtonClick(TObject& sender);
    void TabelaPunktowUsunWszystkieButtonClick(TObject& sender);
    void ZastosujButtonClick(TObject& sender);
    void AnulujButtonClick(TObject& sender);

    void RefreshPointsGrid();
    void UpdatePointButtons();

private:
    int UnitIndex() const;
    std::string Text(const char* key) const;
    void ShowError(const char* key) const;
    // Title and filter of the points file dialogs.
    std::string FileTitle() const;
    std::string FileFilter() const;

    TTargetPointsContext context_;
    struct TPendingEdit {
        int Row;
        std::string Text;
    };
    std::optional<TPendingEdit> pending_;
};

// The page's and the menus' way to the dialog.
class TTargetPointsDialog {
public:
    explicit TTargetPointsDialog(const TTargetPointsContext& context);
    ~TTargetPointsDialog();

    // Shows the dialog modally; true whatever the operator chose, false when
    // creating or showing it failed.
    bool ShowTargetPoints();
    TPunktyForm* Form() const { return form_.Form(); }

private:
    TTargetPointsContext context_;
    TFormSlot<TPunktyForm> form_;
};

}  // namespace qmx
