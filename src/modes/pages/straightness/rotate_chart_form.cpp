/*
 * Asks whether a chart is to be mirrored about its middle or about the coordinate axis, and
 * applies the answer to the points. The form can do both itself through its own MirrorPoints,
 * while TRotateChartDialog creates the form through dialog_, turns the choice into a number and
 * mirrors the points afterwards. Both routes call Prepare first, so the captions name the axis for
 * the given mode, and both leave the points alone when the question is cancelled.
 */
#include "modes/pages/straightness/rotate_chart_form.h"

#include "core/language.h"
#include "core/main_state.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TObrocWykresForm, TForm)
QMX_END_CLASS()
// clang-format on

TObrocWykresForm::TObrocWykresForm(TComponent* owner, const TRotateChartContext& context)
    : TForm(owner), context_(context) {
    SetName("ObrocWykresForm");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(300);
    SetClientHeight(132);
    Font().SetName("Arial");
    Font().SetHeight(-13);
    SetCaption("Obr\u00f3\u0107 wykres");

    ObrocWykresLabel = MakeControl<TLabel>(this, this, "ObrocWykresLabel", 12, 10, 276, 16);
    ObrocWykresLabel->SetCaption("Obr\u00f3\u0107 wykres w osi X");
    ObrocWykresWzgledemSrodkaRadioButton =
        MakeControl<TRadioButton>(this, this, "ObrocWykresWzgledemSrodkaRadioButton", 20, 34, 268, 20);
    ObrocWykresWzgledemSrodkaRadioButton->SetCaption("wzgl\u0119dem \u015brodka wykresu");
    // The preset choice also decides the result when MirrorPoints is told to skip the dialog.
    ObrocWykresWzgledemSrodkaRadioButton->SetChecked(true);
    ObrocWykresWzgledemOsiRadioButton =
        MakeControl<TRadioButton>(this, this, "ObrocWykresWzgledemOsiRadioButton", 20, 58, 268, 20);
    ObrocWykresWzgledemOsiRadioButton->SetCaption("wzgl\u0119dem osi wsp\u00f3\u0142rz\u0119dnych");
    ZastosujButton = MakeControl<TButton>(this, this, "ZastosujButton", 98, 94, 92, 28);
    ZastosujButton->SetCaption("&Zastosuj");
    ZastosujButton->SetDefault(true);
    AnulujButton = MakeControl<TButton>(this, this, "AnulujButton", 196, 94, 92, 28);
    AnulujButton->SetCaption("&Anuluj");
    AnulujButton->Cancel = true;

    ZastosujButton->OnClick = [this](TObject& s) { ZastosujButtonClick(s); };
    AnulujButton->OnClick = [this](TObject& s) { AnulujButtonClick(s); };
    OnCreate = [this](TObject& s) { FormCreate(s); };
}

TObrocWykresForm::~TObrocWykresForm() = default;

void TObrocWykresForm::FormCreate(TObject&) { context_.Language.TranslateForm(*this); }
// Setting a modal result ends ShowModal, which returns it; MirrorPoints goes on only with mrOk.
void TObrocWykresForm::ZastosujButtonClick(TObject&) { SetModalResult(mrOk); }
void TObrocWykresForm::AnulujButtonClick(TObject&) { SetModalResult(mrCancel); }

bool TObrocWykresForm::AboutMiddle() const { return ObrocWykresWzgledemSrodkaRadioButton->GetChecked(); }

// Mode 0 picks one axis name and any other value the second. The finished sentence serves as both
// label and window title, replacing the captions set earlier.
void TObrocWykresForm::Prepare(int mode) {
    const std::string axis = context_.Language.GetLanguageText(mode == 0 ? "InfoPoz" : "InfoPion");
    ObrocWykresLabel->SetCaption(FillLanguagePattern(context_.Language.GetLanguageText("InfoObrWykOs"), {axis}));
    SetCaption(ObrocWykresLabel->GetCaption());
}

bool TObrocWykresForm::MirrorPoints(TPunkt& points, int mode, bool skipDialog) {
    Prepare(mode);
    if (!skipDialog && ShowModal() != mrOk) return false;
    // The qmx:: prefix is needed: without it the name would find this method, and AboutMiddle()
    // would be taken as skipDialog, making it call itself.
    return qmx::MirrorPoints(points, mode, AboutMiddle());
}

// ---- TRotateChartDialog ---------------------------------------------------------------------

TRotateChartDialog::TRotateChartDialog(const TRotateChartContext& context)
    : context_(context),
      dialog_([this] { return new TObrocWykresForm(&context_.Application, context_); },
              [this] { context_.Fields.MeasuringBarReset = true; }) {}

TRotateChartDialog::~TRotateChartDialog() = default;

bool TRotateChartDialog::MirrorChartPoints(TPunkt& points, int mode) {
    bool aboutMiddle = true;
    // The points are touched only after a confirmed answer, because a false from Ask ends the
    // expression.
    return Ask(mode, aboutMiddle) && MirrorPoints(points, mode, aboutMiddle);
}

// The choice travels as 1 for the middle, 0 for the axis and -1 for no answer. With -1,
// aboutMiddle keeps the caller's value.
bool TRotateChartDialog::Ask(int mode, bool& aboutMiddle) {
    // -1: cancelled, closed, or the dialog failed.
    const int choice = dialog_.Ask<int>(
        -1, [mode](TObrocWykresForm& f, const int&) { f.Prepare(mode); },
        [](TObrocWykresForm& f) { return f.AboutMiddle() ? 1 : 0; });
    if (choice < 0) return false;
    aboutMiddle = choice == 1;
    return true;
}

}  // namespace qmx
