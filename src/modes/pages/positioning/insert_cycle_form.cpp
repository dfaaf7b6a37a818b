/*
 * Asks where an added cycle comes from and returns the choice as a small number.
 * TInsertCycleDialog opens the form through its slot and shows it modally; each button stores its
 * Answer and sets a modal result, which ends the modal run, and the answer is then read from the
 * form. Closing raises the MeasuringBarReset flag in the main fields.
 */
#include "modes/pages/positioning/insert_cycle_form.h"

#include "core/controls/control_placement.h"
#include "core/language.h"
#include "core/main_state.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TWstawCyklForm, TForm)
QMX_END_CLASS()
// clang-format on

TWstawCyklForm::TWstawCyklForm(TComponent* owner, const TInsertCycleContext& context)
    : TForm(owner), context_(context) {
    SetName("WstawCyklForm");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    // Three buttons of 92 with gaps of 9 and margins of 12 fill the width exactly: 12 + 3 * 92 + 2
    // * 9 + 12 = 318.
    SetClientWidth(318);
    SetClientHeight(84);
    Font().SetName("Arial");
    Font().SetHeight(-13);

    PodajWartoscLabel = MakeControl<TLabel>(this, this, "PodajWartoscLabel", 12, 12, 294, 16);
    PodajWartoscLabel->SetCaption("Podaj \u017Ar\u00F3d\u0142o dodawanego cyklu");
    PomiarButton = MakeControl<TButton>(this, this, "PomiarButton", 12, 44, 92, 28);
    PomiarButton->SetCaption("&Pomiar");
    // Enter chooses the measurement, Escape the cancel button below.
    PomiarButton->SetDefault(true);
    PlikButton = MakeControl<TButton>(this, this, "PlikButton", 113, 44, 92, 28);
    PlikButton->SetCaption("Pli&k");
    AnulujButton = MakeControl<TButton>(this, this, "AnulujButton", 214, 44, 92, 28);
    AnulujButton->SetCaption("&Anuluj");
    AnulujButton->Cancel = true;

    PomiarButton->OnClick = [this](TObject& s) { PomiarButtonClick(s); };
    PlikButton->OnClick = [this](TObject& s) { PlikButtonClick(s); };
    AnulujButton->OnClick = [this](TObject& s) { AnulujButtonClick(s); };
    OnCreate = [this](TObject& s) { FormCreate(s); };
    OnClose = [this](TObject& s, TCloseAction& a) { FormClose(s, a); };
}

TWstawCyklForm::~TWstawCyklForm() = default;

void TWstawCyklForm::FormCreate(TObject&) {
    context_.Language.TranslateForm(*this);
    // The title repeats the label's text, so it is copied only after the translation has replaced
    // the Polish caption.
    SetCaption(PodajWartoscLabel->GetCaption());
}

void TWstawCyklForm::FormClose(TObject&, TCloseAction& action) {
    context_.Fields.MeasuringBarReset = true;
    action = caFree;
}

void TWstawCyklForm::PomiarButtonClick(TObject&) {
    Answer = icMeasurement;
    SetModalResult(mrOk);
}

void TWstawCyklForm::PlikButtonClick(TObject&) {
    Answer = icFile;
    SetModalResult(mrOk);
}

void TWstawCyklForm::AnulujButtonClick(TObject&) {
    Answer = icCancelled;
    SetModalResult(mrCancel);
}

// ---- TInsertCycleDialog -----------------------------------------------------------

TInsertCycleDialog::TInsertCycleDialog(const TInsertCycleContext& context)
    : context_(context), form_([this] { return new TWstawCyklForm(&context_.Application, context_); }) {}

TInsertCycleDialog::~TInsertCycleDialog() = default;

// An exception while creating or showing the form does not reach the caller: the slot is emptied,
// and the result is the same as for a cancelled dialog.
uint8_t TInsertCycleDialog::ShowInsertCycle() {
    try {
        TWstawCyklForm& form = form_.Open();
        form.ShowModal();
        return form.Answer;
    } catch (...) {
        form_.Free();
        return icCancelled;
    }
}

}  // namespace qmx
