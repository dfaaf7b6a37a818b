/*
 * Builds a small modal form with two check boxes and turns its outcome into two flags. Ask packs
 * the caller's flags into one number, the page dialog brings up the form, one lambda sets the
 * boxes from the bits, another reads the boxes back into the same bits, and Ask unpacks them. A
 * negative number stands for "no answer" and leaves the caller's flags alone. The dialog and the
 * form hold copies of a context made of references, so the application, language and fields must
 * outlive both.
 */
#include "modes/pages/straightness/straightness_3d_parameters_form.h"

#include <utility>

#include "core/language.h"
#include "core/main_state.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TWykresProstoliniowosc3DParametryForm, TForm)
QMX_END_CLASS()
// clang-format on

TWykresProstoliniowosc3DParametryForm::TWykresProstoliniowosc3DParametryForm(
    TComponent* owner, const TStraightness3DParametersContext& context)
    : TForm(owner), context_(context) {
    SetName("WykresProstoliniowosc3DParametryForm");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(300);
    SetClientHeight(112);
    Font().SetName("Arial");
    Font().SetHeight(-13);
    SetCaption("Parametry wykresu");

    OdniesienieCheckBox = MakeControl<TCheckBox>(this, this, "OdniesienieCheckBox", 16, 14, 272, 20);
    OdniesienieCheckBox->SetCaption("&Linia odniesienia");
    OdniesienieRoznicaCheckBox = MakeControl<TCheckBox>(this, this, "OdniesienieRoznicaCheckBox", 16, 40, 272, 20);
    OdniesienieRoznicaCheckBox->SetCaption("&Odchy\u0142ki od linii odniesienia");
    ZastosujButton = MakeControl<TButton>(this, this, "ZastosujButton", 98, 74, 92, 28);
    ZastosujButton->SetCaption("&Zastosuj");
    ZastosujButton->SetDefault(true);
    AnulujButton = MakeControl<TButton>(this, this, "AnulujButton", 196, 74, 92, 28);
    AnulujButton->SetCaption("&Anuluj");
    AnulujButton->Cancel = true;

    ZastosujButton->OnClick = [this](TObject& s) { ZastosujButtonClick(s); };
    AnulujButton->OnClick = [this](TObject& s) { AnulujButtonClick(s); };
    // The handlers are set after the controls exist. FormCreate runs the translation over the
    // whole form, so the captions given above are its starting texts.
    OnCreate = [this](TObject& s) { FormCreate(s); };
}

TWykresProstoliniowosc3DParametryForm::~TWykresProstoliniowosc3DParametryForm() = default;

void TWykresProstoliniowosc3DParametryForm::FormCreate(TObject&) { context_.Language.TranslateForm(*this); }
// A modal result ends the modal showing; the boxes are read by the second lambda in Ask, not here.
void TWykresProstoliniowosc3DParametryForm::ZastosujButtonClick(TObject&) { SetModalResult(mrOk); }
void TWykresProstoliniowosc3DParametryForm::AnulujButtonClick(TObject&) { SetModalResult(mrCancel); }

// ---- TStraightness3DParametersDialog ----------------------------------------------------------

TStraightness3DParametersDialog::TStraightness3DParametersDialog(const TStraightness3DParametersContext& context)
    : context_(context),
      dialog_([this] { return new TWykresProstoliniowosc3DParametryForm(&context_.Application, context_); },
              [this] { context_.Fields.MeasuringBarReset = true; }) {}

TStraightness3DParametersDialog::~TStraightness3DParametersDialog() = default;

bool TStraightness3DParametersDialog::Ask(bool& referenceVisible, bool& differenceVisible) {
    // -1: cancelled, closed, or the dialog failed; else bit 0 the chord, bit 1 the differences.
    const int input = -1;
    // Reference in bit 0, difference in bit 1: true and false give 1, false and true give 2, both
    // give 3.
    const int shown = (referenceVisible ? 1 : 0) | (differenceVisible ? 2 : 0);
    const int choice = dialog_.Ask<int>(
        input,
        [shown](TWykresProstoliniowosc3DParametryForm& f, const int&) {
            f.OdniesienieCheckBox->SetChecked((shown & 1) != 0);
            f.OdniesienieRoznicaCheckBox->SetChecked((shown & 2) != 0);
        },
        [](TWykresProstoliniowosc3DParametryForm& f) {
            return (f.OdniesienieCheckBox->GetChecked() ? 1 : 0) | (f.OdniesienieRoznicaCheckBox->GetChecked() ? 2 : 0);
        });
    // 0 is a real answer (both boxes cleared), so the test is for a negative number, and it comes
    // before the references are written.
    if (choice < 0) return false;
    referenceVisible = (choice & 1) != 0;
    differenceVisible = (choice & 2) != 0;
    return true;
}

}  // namespace qmx
