// The target value dialog (TPodajZadanaForm): under target correction the
// reading store asks the operator for the true target of a point; the
// dialog offers the planned target and gives back the value confirmed, or
// the planned one when it is closed any other way. Linear runs work in the
// position unit, rotary runs in degrees (modes/run/positioning/target_value.h). Created
// on demand, modal, freed when it closes (which sets MeasuringBarReset).
// Window thread only.
#pragma once

#include <functional>

#include "core/units.h"
#include "modes/run/positioning/target_value.h"
#include "platform/controls/forms.h"

namespace qmx {

class TButton;
class TLabel;
class TLanguage;
class TRealSpinEdit;
struct TMainFields;

struct TTargetValueContext {
    TApplication& Application;
    TLanguage& Language;
    TMainFields& Fields;  // MeasuringBarReset
    std::function<TUnitSettings()> Units;
    std::function<bool()> RotaryMode;
};

class TPodajZadanaForm : public TForm {
    QMX_DECLARE_CLASS(TPodajZadanaForm)
public:
    TPodajZadanaForm(TComponent* owner, const TTargetValueContext& context);
    ~TPodajZadanaForm() override;

    TLabel* PodajWartoscLabel = nullptr;
    TRealSpinEdit* WartoscRealSpinEdit = nullptr;
    TLabel* JednostkaLabel = nullptr;
    TButton* ZastosujButton = nullptr;
    TButton* AnulujButton = nullptr;

    // Shows the offer modally; the value typed (in the offer's unit) on
    // "&Zastosuj", nothing otherwise.
    bool AskTargetValue(const TTargetValueOffer& offer, double& answer);

    void FormCreate(TObject& sender);
    void FormClose(TObject& sender, TCloseAction& action);
    void ZastosujButtonClick(TObject& sender);
    void AnulujButtonClick(TObject& sender);

private:
    TTargetValueContext context_;
};

// The reading store's way to the dialog.
class TTargetValueDialog {
public:
    explicit TTargetValueDialog(const TTargetValueContext& context);
    ~TTargetValueDialog();

    // The target (base unit) the operator confirms for a planned one; the
    // planned target when the dialog is cancelled or fails.
    double ConfirmTarget(double target);
    TPodajZadanaForm* Form() const { return form_.Form(); }

private:
    TTargetValueContext context_;
    TFormSlot<TPodajZadanaForm> form_;
};

}  // namespace qmx
