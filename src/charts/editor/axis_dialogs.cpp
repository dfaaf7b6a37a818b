/*
 * Converts date-time increments and axis limits to text and back, and runs the two modal dialogs
 * that edit them. A caller fills a dialog's public fields, shows it and reads the fields back
 * after mrOk; EditAxisIncrement does this whole round for one axis. FormShow moves the fields into
 * the controls, and the OK handlers parse the controls into the fields again, so a text that
 * cannot be converted leads to a message while the dialog stays open. In the increment dialog the
 * radio group decides whether the step list or the typed text gives the result, and showing_ keeps
 * the click handlers quiet while code sets the controls.
 */
#include "charts/editor/axis_dialogs_p.h"

#include <cmath>
#include <memory>
#include <string>

#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {
// The position in this table is the step number itself: 0 is one microsecond and 26 one year.
// DateTimeStepIndex and DateTimeStep are used with the same numbers, so reordering the names alone
// would pair a name with another step's length.
constexpr const char* kStepNames[kDateTimeStepCount] = {
    "One Microsecond", "One Millisecond", "One Second",   "Five Seconds", "Ten Seconds",     "Fifteen Seconds",
    "Thirty Seconds",  "One Minute",      "Five Minutes", "Ten Minutes",  "Fifteen Minutes", "Thirty Minutes",
    "One Hour",        "Two Hours",       "Six Hours",    "Twelve Hours", "One Day",         "Two Days",
    "Three Days",      "One Week",        "Half Month",   "One Month",    "Two Months",      "Three Months",
    "Four Months",     "Six Months",      "One Year"};

// A service given by the caller wins over the application's. The result can still be nullptr, when
// neither exists, and ReportIncorrect has to allow for that.
IDialogService* DialogsFor(IDialogService* given, const TComponent* form) {
    if (given) return given;
    if (TApplication* app = ApplicationOf(form)) return app->Dialogs();
    return nullptr;
}

void ReportIncorrect(IDialogService* dialogs, const std::exception& e) {
    if (dialogs) ShowIncorrectValue(*dialogs, e.what());
}

}  // namespace

// An index outside the table gives an empty string instead of reading past its end.
std::string DateTimeStepName(int step) {
    return step >= 0 && step < kDateTimeStepCount ? kStepNames[step] : std::string();
}

void ShowIncorrectValue(IDialogService& dialogs, std::string_view reason) {
    dialogs.MessageBox(Format("Incorrect value. Reason: %s", {std::string(reason)}), "", TMsgButtons::OK,
                       TMsgIcon::None);
}

std::string DateTimeIncrementText(double increment, const TFormatSettings& fs) {
    if (increment <= 0) return TimeToStr(EncodeTime(0, 0, 1, 0), fs);
    if (increment < 1) return TimeToStr(increment, fs);
    // Truncation leaves a rest below one day, which can be shown as a time of day. For 1.5 the
    // days are 1 and the rest 0.5, so the text is "1", a blank and the time of twelve hours; 2.0
    // leaves no rest and gives just "2".
    const double days = std::trunc(increment);
    const double rest = increment - days;
    std::string text = IntToStr(static_cast<int64_t>(days));
    if (rest != 0) text += " " + TimeToStr(rest, fs);
    return text;
}

std::string FormatAxisIncrement(bool dateTime, bool exact, std::string_view valuesFormat, double increment,
                                const TFormatSettings& fs) {
    if (dateTime) {
        const int step = DateTimeStepIndex(increment);
        // A name needs both the exact flag and an increment that matches a step; an exact axis
        // with some other increment falls through to days and time.
        if (exact && step != kNoDateTimeStep) return DateTimeStepName(step);
        return DateTimeIncrementText(increment, fs);
    }
    // The axis format may drop digits, so its text is used only if it reads back as the same
    // number. A format with one decimal place cannot hold 0.25, and the full FloatToStr text is
    // returned instead. Text that cannot be read back counts as 0 and so is also replaced, unless
    // the increment is 0.
    const std::string text = FormatFloat(valuesFormat, increment, fs);
    double back = 0;
    if (!TryStrToFloat(text, back, fs)) back = 0;
    return back == increment ? text : FloatToStr(increment, fs);
}

double ParseDateTimeIncrement(std::string_view text, const TFormatSettings& fs) {
    const size_t blank = text.find(' ');
    if (blank != std::string_view::npos) {
        // The first blank splits days from time: "2 06:00" gives 2 + 0.25 = 2.25. A blank at the
        // very end is still a valid start for substr, which then yields an empty time part.
        const double days = StrToFloat(text.substr(0, blank), fs);
        return days + StrToTime(text.substr(blank + 1, 255), fs);
    }
    double v = 0;
    // The order of these attempts decides what an ambiguous text means: "1.30" is 1.3 days, even
    // where the settings write times with a point. The Try calls fail quietly, so an error can
    // come from the closing StrToFloat alone.
    if (TryStrToFloat(text, v, TFormatSettings::Invariant())) return v;
    if (TryStrToTime(text, v, fs)) return v;
    return StrToFloat(text, fs);
}

// ---- TAxisIncrement ---------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TAxisIncrement, TEditorForm)
QMX_END_CLASS()
// clang-format on

TAxisIncrement::TAxisIncrement(TComponent* owner) : TEditorForm(owner) {
    SetName("AxisIncrement");
    SetCaption("Axis Increment");
    SetBorderStyle(bsDialog);
    SetClientWidth(244);
    SetClientHeight(148);
    CBExact = MakeControl<TCheckBox>(this, this, "CBExact", 8, 8, 140, 17);
    CBExact->SetCaption("&Exact Date Time");
    RadioGroup1 = MakeControl<TRadioGroup>(this, this, "RadioGroup1", 8, 28, 141, 57);
    RadioGroup1->SetCaption("Increment:");
    // StandardChosen tests for index 0 and the handlers select 1 for custom, so these two items
    // must keep their order.
    RadioGroup1->Items().Add("&Standard:");
    RadioGroup1->Items().Add("&Custom:");
    CBSteps = MakeControl<TComboFlat>(this, this, "CBSteps", 8, 92, 141, 21);
    CBSteps->SetStyle(csDropDownList);
    CBSteps->DropDownCount = 18;
    // Items go in unsorted, which makes the list index equal to the step number that CBStepsChange
    // and BOkClick take from it.
    for (const char* name : kStepNames) CBSteps->Items().Add(name);
    Label1 = MakeControl<TLabel>(this, this, "Label1", 8, 120, 60, 13);
    Label1->SetCaption("&Increment:");
    ECustom = MakeControl<TEdit>(this, this, "ECustom", 70, 116, 79, 21);
    BOk = MakeControl<TButton>(this, this, "BOk", 160, 8, 75, 25);
    BOk->SetCaption("OK");
    BOk->SetDefault(true);
    BCancel = MakeControl<TButton>(this, this, "BCancel", 160, 40, 75, 25);
    BCancel->SetCaption("Cancel");
    BCancel->Cancel = true;
    // Cancel closes the form through this result alone. BOk gets no such result, because BOkClick
    // must first parse the input and may refuse to close.
    BCancel->ModalResult = mrCancel;

    CBExact->OnClick = [this](TObject&) { CBExactClick(); };
    RadioGroup1->OnClick = [this](TObject&) { RadioGroup1Click(); };
    CBSteps->OnChange = [this](TObject&) { CBStepsChange(); };
    BOk->OnClick = [this](TObject&) { BOkClick(); };
    OnShow = [this](TObject&) { FormShow(); };
}

void TAxisIncrement::ShowCustomText() { ECustom->SetText(DateTimeIncrementText(Increment, Settings())); }

void TAxisIncrement::FormShow() {
    // Setting the exact box and the radio group below can run their click handlers; with showing_
    // off they return at once and leave IsExact as the caller set it.
    showing_ = false;
    CBExact->SetVisible(IsDateTime);
    CBExact->SetChecked(IsExact);
    if (IsDateTime) {
        ECustom->SetHint("Enter [Number of Days] [hh:nn:ss]");
        ShowCustomText();
        if (IsExact && Step != kNoDateTimeStep) {
            RadioGroup1->SetItemIndex(0);
            CBSteps->SetItemIndex(Step);
            CBSteps->SetEnabled(true);
            CBExact->SetEnabled(true);
            ECustom->SetText("");
            ECustom->SetEnabled(false);
            if (CBSteps->CanFocus()) CBSteps->SetFocus();
        } else {
            // The exact flag stays as the axis has it, so OK without a
            // change writes back what was there.
            RadioGroup1->SetItemIndex(1);
            CBSteps->SetItemIndex(-1);
            CBSteps->SetEnabled(false);
            CBExact->SetEnabled(false);
            ECustom->SetEnabled(true);
        }
    } else {
        CBSteps->SetVisible(false);
        RadioGroup1->SetVisible(false);
        RadioGroup1->SetItemIndex(1);
        ECustom->SetHint("");
        ECustom->SetText(FloatToStr(Increment, Settings()));
        // The label moves by the same distance as the edit, so the two stay aligned. From the
        // constructor's positions the shift is 40 - 116 = -76, which takes the label from 120 to
        // 44; on a second showing the shift is 0.
        const int shift = 40 - ECustom->GetTop();
        ECustom->SetTop(40);
        Label1->SetTop(Label1->GetTop() + shift);
        ECustom->SelectAll();
        if (ECustom->CanFocus()) ECustom->SetFocus();
    }
    showing_ = true;
}

void TAxisIncrement::ChooseStandard() {
    ECustom->SetEnabled(false);
    CBExact->SetEnabled(true);
    CBExact->SetChecked(true);
    // Set by hand, since RadioGroup1Click has switched showing_ off and CBExactClick therefore
    // returns before copying the box.
    IsExact = true;
    CBSteps->SetEnabled(true);
    // Without a matching step the list opens on its first entry. Step keeps its old value, which
    // does no harm to OK, as BOkClick reads the list index and not Step.
    CBSteps->SetItemIndex(Step == kNoDateTimeStep ? 0 : Step);
    if (CBSteps->CanFocus()) CBSteps->SetFocus();
}

void TAxisIncrement::ChooseCustom() {
    ECustom->SetEnabled(true);
    CBExact->SetChecked(false);
    CBExact->SetEnabled(false);
    IsExact = false;
    CBSteps->SetEnabled(false);
    ShowCustomText();
    if (ECustom->CanFocus()) ECustom->SetFocus();
}

void TAxisIncrement::RadioGroup1Click() {
    if (!showing_) return;
    TValueScope showing(showing_, false);  // the exact box set here runs no handler of its own
    if (StandardChosen()) ChooseStandard();
    else ChooseCustom();
}

void TAxisIncrement::CBExactClick() {
    if (!showing_) return;
    IsExact = CBExact->GetChecked();
    // Clearing the box switches the dialog to custom and disables the box, so the way back is the
    // Standard button, which checks it again.
    if (!IsExact) {
        TValueScope showing(showing_, false);
        RadioGroup1->SetItemIndex(1);
        CBSteps->SetEnabled(false);
        CBExact->SetEnabled(false);
        ECustom->SetEnabled(true);
        ShowCustomText();
        if (ECustom->CanFocus()) ECustom->SetFocus();
    }
}

void TAxisIncrement::CBStepsChange() {
    // A negative index means nothing is chosen; keeping the former Step lets ChooseStandard select
    // it again later.
    if (CBSteps->GetItemIndex() >= 0) Step = CBSteps->GetItemIndex();
}

void TAxisIncrement::BOkClick() {
    try {
        if (!IsDateTime) {
            Increment = StrToFloat(ECustom->GetText(), Settings());
        } else if (!StandardChosen()) {
            Increment = ParseDateTimeIncrement(ECustom->GetText(), Settings());
        } else {
            const int index = CBSteps->GetItemIndex();
            // Thrown here so that a missing choice takes the same path as a typing error: a
            // message, and the dialog stays open.
            if (index < 0) throw EConvertError("No step chosen");
            Increment = DateTimeStep(index);
        }
    } catch (const EConvertError& e) {
        ReportIncorrect(DialogsFor(Dialogs, this), e);
        return;
    }
    SetModalResult(mrOk);
}

bool EditAxisIncrement(TComponent* owner, const TCustomChart& chart, TChartAxis& axis, IDialogService* dialogs,
                       const TFormatSettings* fs) {
    auto dialog = std::make_unique<TAxisIncrement>(owner);
    dialog->SetCaption(Format("Desired %s Increment", {chart.AxisTitleOrName(axis)}));
    // An axis without a panel counts as numeric; the null test has to come before the call.
    dialog->IsDateTime = axis.Panel() && axis.Panel()->IsDateTimeAxis(axis);
    dialog->IsExact = axis.GetExactDateTime();
    dialog->Increment = axis.GetIncrement();
    dialog->Step = DateTimeStepIndex(dialog->Increment);
    dialog->Dialogs = dialogs;
    dialog->FormatSettings = fs;
    CenterDialogOnOwner(*dialog);
    if (dialog->ShowModal() != mrOk) return false;
    // The increment goes first: if the axis refuses it with an exception, the exact flag is not
    // written either.
    axis.SetIncrement(dialog->Increment);
    axis.SetExactDateTime(dialog->IsExact);
    return true;
}

// ---- TAxisMaxMin ----------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TAxisMaxMin, TEditorForm)
QMX_END_CLASS()
// clang-format on

TAxisMaxMin::TAxisMaxMin(TComponent* owner) : TEditorForm(owner) {
    SetName("AxisMaxMin");
    SetCaption("Axis Maximum and Minimum");
    SetBorderStyle(bsDialog);
    SetClientWidth(274);
    SetClientHeight(79);
    Label1 = MakeControl<TLabel>(this, this, "Label1", 8, 12, 40, 13);
    Label1->SetCaption("&Date:");
    // Despite their names, the two edits hold the date and the time of one single value; FormShow
    // splits Value over them and BitBtn1Click joins them again.
    EMaximum = MakeControl<TEdit>(this, this, "EMaximum", 56, 8, 121, 21);
    EMaximum->SetHint("Enter Date");
    Label2 = MakeControl<TLabel>(this, this, "Label2", 8, 48, 40, 13);
    Label2->SetCaption("&Time:");
    EMinimum = MakeControl<TEdit>(this, this, "EMinimum", 56, 44, 121, 21);
    EMinimum->SetHint("Enter Time");
    BitBtn1 = MakeControl<TButton>(this, this, "BitBtn1", 190, 8, 75, 25);
    BitBtn1->SetCaption("OK");
    BitBtn1->SetDefault(true);
    BitBtn2 = MakeControl<TButton>(this, this, "BitBtn2", 190, 44, 75, 25);
    BitBtn2->SetCaption("Cancel");
    BitBtn2->Cancel = true;
    BitBtn2->ModalResult = mrCancel;
    BitBtn1->OnClick = [this](TObject&) { BitBtn1Click(); };
    OnShow = [this](TObject&) { FormShow(); };
}

void TAxisMaxMin::FormShow() {
    const TFormatSettings& fs = Settings();
    if (IsDateTime) {
        // A value on or beyond the bounds leaves the date box empty, and BitBtn1Click then reads
        // the time box alone.
        EMaximum->SetText(Value > kMinValidDate && Value < kMaxValidDate ? DateToStr(Value, fs) : std::string());
        EMinimum->SetText(TimeToStr(Value, fs));
    } else {
        EMaximum->SetHint("");
        EMinimum->SetHint("");
        Label1->SetCaption("Value:");
        EMaximum->SetText(FloatToStr(Value, fs));
        Label2->SetVisible(false);
        EMinimum->SetVisible(false);
    }
    if (EMaximum->CanFocus()) EMaximum->SetFocus();
}

void TAxisMaxMin::BitBtn1Click() {
    const TFormatSettings& fs = Settings();
    try {
        // Value is assigned only once a conversion has succeeded, so after an error it still holds
        // what it had before.
        if (!IsDateTime) Value = StrToFloat(EMaximum->GetText(), fs);
        else if (!EMaximum->GetText().empty())
            Value = StrToDateTime(EMaximum->GetText() + " " + EMinimum->GetText(), fs);
        else Value = StrToTime(EMinimum->GetText(), fs);
    } catch (const EConvertError& e) {
        ReportIncorrect(DialogsFor(Dialogs, this), e);
        return;
    }
    SetModalResult(mrOk);
}

}  // namespace qmx
