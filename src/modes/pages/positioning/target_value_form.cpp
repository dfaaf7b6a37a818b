/*
 * Asks the operator for one target value in a small modal dialog and turns the answer back into a
 * target. ConfirmTarget converts the planned target into an offer, AskTargetValue loads that offer
 * into the controls and shows the form, and a confirmed number is converted back under the same
 * unit settings. Any other ending, an exception included, leaves the planned target in force, so
 * the caller gets a value in every case.
 */
#include "modes/pages/positioning/target_value_form.h"

#include "core/controls/control_placement.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "core/main_state.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TPodajZadanaForm, TForm)
QMX_END_CLASS()
// clang-format on

TPodajZadanaForm::TPodajZadanaForm(TComponent* owner, const TTargetValueContext& context)
    : TForm(owner), context_(context) {
    SetName("PodajZadanaForm");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(300);
    SetClientHeight(118);
    Font().SetName("Arial");
    Font().SetHeight(-13);

    PodajWartoscLabel = MakeControl<TLabel>(this, this, "PodajWartoscLabel", 12, 12, 276, 16);
    PodajWartoscLabel->SetCaption("Podaj now\u0105 warto\u015B\u0107 zadan\u0105");
    WartoscRealSpinEdit = MakeControl<TRealSpinEdit>(this, this, "WartoscRealSpinEdit", 12, 40, 150, 24);
    JednostkaLabel = MakeControl<TLabel>(this, this, "JednostkaLabel", 170, 44, 60, 16);
    ZastosujButton = MakeControl<TButton>(this, this, "ZastosujButton", 98, 80, 92, 28);
    ZastosujButton->SetCaption("&Zastosuj");
    ZastosujButton->SetDefault(true);
    AnulujButton = MakeControl<TButton>(this, this, "AnulujButton", 196, 80, 92, 28);
    AnulujButton->SetCaption("&Anuluj");
    AnulujButton->Cancel = true;

    ZastosujButton->OnClick = [this](TObject& s) { ZastosujButtonClick(s); };
    AnulujButton->OnClick = [this](TObject& s) { AnulujButtonClick(s); };
    OnCreate = [this](TObject& s) { FormCreate(s); };
    OnClose = [this](TObject& s, TCloseAction& a) { FormClose(s, a); };
}

TPodajZadanaForm::~TPodajZadanaForm() = default;

void TPodajZadanaForm::FormCreate(TObject&) {
    context_.Language.TranslateForm(*this);
    // Taken after TranslateForm, so the window title is the translated prompt.
    SetCaption(PodajWartoscLabel->GetCaption());
    // Every numeric field takes only its range; the rest is refused with its message.
    if (IDialogService* dialogs = context_.Application.Dialogs())
        RefuseOutOfRangeInputs(*this, context_.Language, *dialogs);
}

void TPodajZadanaForm::FormClose(TObject&, TCloseAction& action) {
    // Set whichever way the dialog closes, confirmed or not.
    context_.Fields.MeasuringBarReset = true;
    action = caFree;
}

void TPodajZadanaForm::ZastosujButtonClick(TObject&) { SetModalResult(mrOk); }
void TPodajZadanaForm::AnulujButtonClick(TObject&) { SetModalResult(mrCancel); }

bool TPodajZadanaForm::AskTargetValue(const TTargetValueOffer& offer, double& answer) {
    // Limits and precision go in before the value, so the offer is set against its own range and
    // not the one left from before.
    WartoscRealSpinEdit->SetMinValue(offer.Spin.MinValue);
    WartoscRealSpinEdit->SetMaxValue(offer.Spin.MaxValue);
    WartoscRealSpinEdit->SetIncrement(offer.Spin.Increment);
    WartoscRealSpinEdit->SetPrecision(offer.Spin.Precision);
    WartoscRealSpinEdit->SetValue(offer.Shown);
    JednostkaLabel->SetCaption(offer.UnitName);
    // answer is written on mrOk alone; with any other result the caller's variable keeps what it
    // held.
    if (ShowModal() != mrOk) return false;
    answer = WartoscRealSpinEdit->GetValue();
    return true;
}

// ---- TTargetValueDialog ---------------------------------------------------------

TTargetValueDialog::TTargetValueDialog(const TTargetValueContext& context)
    : context_(context), form_([this] { return new TPodajZadanaForm(&context_.Application, context_); }) {}

TTargetValueDialog::~TTargetValueDialog() = default;

double TTargetValueDialog::ConfirmTarget(double target) {
    try {
        // Units and mode are read once and serve both conversions, so the answer is read back in
        // the unit it was offered in. Without the callbacks, default units and a run that is not
        // rotary are assumed.
        const TUnitSettings units = context_.Units ? context_.Units() : TUnitSettings{};
        const bool rotary = context_.RotaryMode && context_.RotaryMode();
        double answer = 0;
        if (!form_.Open().AskTargetValue(OfferTargetValue(units, rotary, target), answer)) return target;
        return TargetFromAnswer(units, rotary, answer);
    } catch (...) {
        // Whatever failed between opening the form and converting the answer, the slot gives up
        // its form and the planned target stands.
        form_.Free();
        return target;
    }
}

}  // namespace qmx
