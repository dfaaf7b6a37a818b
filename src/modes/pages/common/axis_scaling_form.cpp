#include "modes/pages/common/axis_scaling_form.h"

#include <algorithm>
#include <string>

#include "charts/engine/chart.h"
#include "core/controls/control_placement.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "core/main_state.h"
#include "core/message_boxes.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

void SetFormFont(TControl& control) {
    control.Font().SetName("Arial");
    control.Font().SetHeight(-13);
}

// One row from its caption label's left edge: the label fitted to its
// caption, then the spin edit, the unit label and the check box, each 5
// pixels after the one before.
void PlaceRow(TLabel& caption, TRealSpinEdit& edit, TLabel& unit, TCheckBox& box) {
    FitWidthToCaption(caption);
    PlaceControlAt(edit, caption, caption.GetLeft() + caption.GetWidth());
    FitWidthToCaption(unit);
    PlaceControlAt(unit, edit, edit.GetLeft() + edit.GetWidth());
    PlaceControlAt(box, unit, unit.GetLeft() + unit.GetWidth());
}

void ShiftRow(int left, TRealSpinEdit& edit, TLabel& unit, TCheckBox& box) {
    const int d = left - edit.GetLeft();
    edit.SetLeft(edit.GetLeft() + d);
    unit.SetLeft(unit.GetLeft() + d);
    box.SetLeft(box.GetLeft() + d);
}

}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TSkalowanieOsiForm, TForm)
QMX_END_CLASS()
// clang-format on

TSkalowanieOsiForm::TSkalowanieOsiForm(TComponent* owner, const TAxisScalingContext& context)
    : TForm(owner), context_(context) {
    SetName("SkalowanieOsiForm");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(330);
    SetClientHeight(150);
    SetFormFont(*this);

    SkalowanieOsiLabel = MakeControl<TLabel>(this, this, "SkalowanieOsiLabel", 12, 12, 306, 16);
    SkalowanieOsiLabel->SetCaption("Podaj zakres osi K");

    MaximumLabel_1 = MakeControl<TLabel>(this, this, "MaximumLabel_1", 12, 46, 70, 16);
    MaximumLabel_1->SetCaption("Maksimum");
    MaximumRealSpinEdit = MakeControl<TRealSpinEdit>(this, this, "MaximumRealSpinEdit", 88, 42, 120, 24);
    MaximumLabel_2 = MakeControl<TLabel>(this, this, "MaximumLabel_2", 214, 46, 40, 16);
    AutoMaximumCheckBox = MakeControl<TCheckBox>(this, this, "AutoMaximumCheckBox", 260, 44, 60, 20);
    AutoMaximumCheckBox->SetCaption("Auto");

    MinimumLabel_1 = MakeControl<TLabel>(this, this, "MinimumLabel_1", 12, 80, 70, 16);
    MinimumLabel_1->SetCaption("Minimum");
    MinimumRealSpinEdit = MakeControl<TRealSpinEdit>(this, this, "MinimumRealSpinEdit", 88, 76, 120, 24);
    MinimumLabel_2 = MakeControl<TLabel>(this, this, "MinimumLabel_2", 214, 80, 40, 16);
    AutoMinimumCheckBox = MakeControl<TCheckBox>(this, this, "AutoMinimumCheckBox", 260, 78, 60, 20);
    AutoMinimumCheckBox->SetCaption("Auto");

    ZastosujButton = MakeControl<TButton>(this, this, "ZastosujButton", 128, 114, 92, 28);
    ZastosujButton->SetCaption("&Zastosuj");
    ZastosujButton->SetDefault(true);
    AnulujButton = MakeControl<TButton>(this, this, "AnulujButton", 226, 114, 92, 28);
    AnulujButton->SetCaption("&Anuluj");
    AnulujButton->Cancel = true;

    MaximumRealSpinEdit->OnExit = [this](TObject& s) { MaximumRealSpinEditExit(s); };
    MinimumRealSpinEdit->OnExit = [this](TObject& s) { MinimumRealSpinEditExit(s); };
    AutoMaximumCheckBox->OnClick = [this](TObject& s) { AutoMaximumCheckBoxClick(s); };
    AutoMinimumCheckBox->OnClick = [this](TObject& s) { AutoMinimumCheckBoxClick(s); };
    ZastosujButton->OnClick = [this](TObject& s) { ZastosujButtonClick(s); };
    AnulujButton->OnClick = [this](TObject& s) { AnulujButtonClick(s); };
    OnCreate = [this](TObject& s) { FormCreate(s); };
    OnShow = [this](TObject& s) { FormShow(s); };
    OnClose = [this](TObject& s, TCloseAction& a) { FormClose(s, a); };
}

TSkalowanieOsiForm::~TSkalowanieOsiForm() = default;

void TSkalowanieOsiForm::FormCreate(TObject&) {
    context_.Language.TranslateForm(*this);
    if (IDialogService* dialogs = context_.Application.Dialogs())
        RefuseOutOfRangeInputs(*this, context_.Language, *dialogs);
}

void TSkalowanieOsiForm::FormShow(TObject&) {
    PlaceRow(*MaximumLabel_1, *MaximumRealSpinEdit, *MaximumLabel_2, *AutoMaximumCheckBox);
    PlaceRow(*MinimumLabel_1, *MinimumRealSpinEdit, *MinimumLabel_2, *AutoMinimumCheckBox);
    const int left = std::max(MaximumRealSpinEdit->GetLeft(), MinimumRealSpinEdit->GetLeft());
    ShiftRow(left, *MaximumRealSpinEdit, *MaximumLabel_2, *AutoMaximumCheckBox);
    ShiftRow(left, *MinimumRealSpinEdit, *MinimumLabel_2, *AutoMinimumCheckBox);
}

void TSkalowanieOsiForm::FormClose(TObject&, TCloseAction& action) {
    context_.Fields.MeasuringBarReset = true;
    action = caFree;
}

void TSkalowanieOsiForm::ApplyRange(const TAxisSpinRange& range) {
    range_ = range;
    for (TRealSpinEdit* e : {MaximumRealSpinEdit, MinimumRealSpinEdit}) {
        e->SetMinValue(range.MinValue);
        e->SetMaxValue(range.MaxValue);
        e->SetIncrement(range.Increment);
        e->SetPrecision(range.Precision);
    }
    MaximumLabel_2->SetCaption(range.Suffix);
    MinimumLabel_2->SetCaption(range.Suffix);
}

void TSkalowanieOsiForm::SetLengthRange(int unitIndex) { ApplyRange(LengthAxisRange(unitIndex)); }

void TSkalowanieOsiForm::SetVelocityRange(int velocityUnitIndex) { ApplyRange(VelocityAxisRange(velocityUnitIndex)); }

// Earlier versions moved the other end 1 away from the one typed (or the
// typed one, at a limit), and so changed silently what the operator had
// not touched, Auto included; now the typed end alone is refused.
void TSkalowanieOsiForm::Leave(TAxisEnd field) {
    // Only a move to another control of the dialog decides: focus lost to
    // a message box or another window, to Anuluj, or as the dialog closes
    // leaves the text for Zastosuj (or nobody) to judge.
    const bool maximum = field == TAxisEnd::Maximum;
    TRealSpinEdit& edit = maximum ? *MaximumRealSpinEdit : *MinimumRealSpinEdit;
    TRealSpinEdit& other = maximum ? *MinimumRealSpinEdit : *MaximumRealSpinEdit;
    const TWinControl* next = ActiveControl();
    if (refusing_ || GetModalResult() != mrNone || !next || next == AnulujButton) return;
    if (next == &edit || next->GetParent() == &edit) return;  // its own spin buttons
    if (const auto back = entry_.Leave(field, edit.GetValue(), other.GetValue())) {
        edit.SetValue(*back);
        RefuseRange();
    }
}

void TSkalowanieOsiForm::RefuseRange() {
    TValueScope refusing(refusing_, true);
    if (IDialogService* dialogs = context_.Application.Dialogs())
        TMessageBoxes(*dialogs, context_.Language).ShowErrorText("ErrMinWiekMax");
}

void TSkalowanieOsiForm::MaximumRealSpinEditExit(TObject&) { Leave(TAxisEnd::Maximum); }
void TSkalowanieOsiForm::MinimumRealSpinEditExit(TObject&) { Leave(TAxisEnd::Minimum); }

void TSkalowanieOsiForm::AutoMaximumCheckBoxClick(TObject&) {
    MaximumRealSpinEdit->SetEnabled(!AutoMaximumCheckBox->GetChecked());
}

void TSkalowanieOsiForm::AutoMinimumCheckBoxClick(TObject&) {
    MinimumRealSpinEdit->SetEnabled(!AutoMinimumCheckBox->GetChecked());
}

void TSkalowanieOsiForm::ZastosujButtonClick(TObject&) {
    // Enter applies from inside a field without leaving it, so its exit
    // handler may not have run: a minimum not below the maximum is refused
    // here, never handed to the axis (which would raise half-way, after
    // taking the Auto switches). The dialog stays open with the text typed.
    if (!(MinimumRealSpinEdit->GetValue() < MaximumRealSpinEdit->GetValue())) return RefuseRange();
    SetModalResult(mrOk);
}

void TSkalowanieOsiForm::AnulujButtonClick(TObject&) { SetModalResult(mrCancel); }

bool TSkalowanieOsiForm::EditAxis(TChartAxis& axis, int kind, bool velocity, bool& autoMaximum, bool& autoMinimum) {
    const TUnitSettings units = context_.Units ? context_.Units() : TUnitSettings{};
    if (velocity) SetVelocityRange(units.VelocityUnit);
    else SetLengthRange(IndeksJednostki(units, kind != 0));
    const std::string letter(1, AxisLetter(kind));
    SkalowanieOsiLabel->SetCaption(FillLanguagePattern(context_.Language.GetLanguageText("InfoPodZakresOs"), {letter}));
    SetCaption(SkalowanieOsiLabel->GetCaption());
    MaximumRealSpinEdit->SetValue(axis.GetMaximum());
    MinimumRealSpinEdit->SetValue(axis.GetMinimum());
    entry_ = TAxisRangeEntry(MaximumRealSpinEdit->GetValue(), MinimumRealSpinEdit->GetValue());
    AutoMaximumCheckBox->SetChecked(autoMaximum);
    AutoMinimumCheckBox->SetChecked(autoMinimum);

    if (ShowModal() != mrOk) return false;

    const double minimum = MinimumRealSpinEdit->GetValue();
    const double maximum = MaximumRealSpinEdit->GetValue();
    // All or nothing: an axis that refuses the range keeps its range and
    // its Auto switches.
    const double oldMinimum = axis.GetMinimum(), oldMaximum = axis.GetMaximum();
    const bool oldAutoMinimum = axis.GetAutomaticMinimum(), oldAutoMaximum = axis.GetAutomaticMaximum();
    try {
        axis.SetAutomaticMinimum(AutoMinimumCheckBox->GetChecked());
        axis.SetAutomaticMaximum(AutoMaximumCheckBox->GetChecked());
        if (MaximumFirst(minimum, axis.GetMaximum())) {
            axis.SetMaximum(maximum);
            axis.SetMinimum(minimum);
        } else {
            axis.SetMinimum(minimum);
            axis.SetMaximum(maximum);
        }
    } catch (...) {
        // One end at most has moved, so one of the two orders passes.
        if (oldMinimum <= axis.GetMaximum()) {
            axis.SetMinimum(oldMinimum);
            axis.SetMaximum(oldMaximum);
        } else {
            axis.SetMaximum(oldMaximum);
            axis.SetMinimum(oldMinimum);
        }
        axis.SetAutomaticMinimum(oldAutoMinimum);
        axis.SetAutomaticMaximum(oldAutoMaximum);
        throw;
    }
    autoMaximum = AutoMaximumCheckBox->GetChecked();
    autoMinimum = AutoMinimumCheckBox->GetChecked();
    return true;
}

// ---- TAxisScalingDialog -------------------------------------------------------------------

TAxisScalingDialog::TAxisScalingDialog(const TAxisScalingContext& context)
    : context_(context), form_([this] { return new TSkalowanieOsiForm(&context_.Application, context_); }) {}

TAxisScalingDialog::~TAxisScalingDialog() = default;

bool TAxisScalingDialog::ShowAxisScalingForm(TChartAxis& axis, int kind, bool velocity, bool& autoMaximum,
                                             bool& autoMinimum) {
    try {
        return form_.Open().EditAxis(axis, kind, velocity, autoMaximum, autoMinimum);
    } catch (...) {
        form_.Free();
        return false;
    }
}

}  // namespace qmx
