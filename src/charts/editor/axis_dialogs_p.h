// The axis page's two small dialogs: "Axis Increment" (the desired label
// step, one of the standard date-time steps or a typed value) and "Axis
// Maximum and Minimum" (one end of the scale, as a date and a time or as a
// number), and the text with which the page shows an increment.
#pragma once

#include <string>
#include <string_view>

#include "charts/editor/editor_foundation_p.h"
#include "platform/controls/extctrls.h"
#include "platform/rtl/date_text.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

class IDialogService;
class TChartAxis;
class TCustomChart;

// The 27 standard date-time steps as the increment dialog lists them.
std::string DateTimeStepName(int step);

// "Incorrect value. Reason: %s" in a plain message box.
void ShowIncorrectValue(IDialogService& dialogs, std::string_view reason);

// The increment as the axis page shows it: a step's name, days and a time
// of day, or a number.
std::string FormatAxisIncrement(bool dateTime, bool exact, std::string_view valuesFormat, double increment,
                                const TFormatSettings& fs = LocaleFormatSettings());
// The custom text of a date-time increment: the time of one second for 0 or
// less, a time of day below one day, else whole days, a blank and the time
// of the rest when there is one.
std::string DateTimeIncrementText(double increment, const TFormatSettings& fs = LocaleFormatSettings());
// A typed date-time increment: "<days> <time>", a plain number (decimal
// point "."), a time of day, or a number in the settings' form.
// EConvertError with the last conversion's message.
double ParseDateTimeIncrement(std::string_view text, const TFormatSettings& fs = LocaleFormatSettings());

// Valid dates lie strictly between these day counts.
inline constexpr double kMinValidDate = -657435;
inline constexpr double kMaxValidDate = 2958466;

class TAxisIncrement : public TEditorForm {
    QMX_DECLARE_CLASS(TAxisIncrement)
public:
    explicit TAxisIncrement(TComponent* owner);

    TCheckBox* CBExact = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    TComboFlat* CBSteps = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* ECustom = nullptr;
    TButton* BOk = nullptr;
    TButton* BCancel = nullptr;

    // What the caller sets before showing and reads after OK.
    bool IsDateTime = false;
    bool IsExact = false;
    double Increment = 0;
    int Step = 27;
    // Where "Incorrect value" shows (nullptr: the application's).
    IDialogService* Dialogs = nullptr;
    // Number and time formats (nullptr: the locale's).
    const TFormatSettings* FormatSettings = nullptr;

    void FormShow();
    void RadioGroup1Click();
    void CBExactClick();
    void CBStepsChange();
    void BOkClick();
    // The custom box takes the text of the increment.
    void ShowCustomText();
    bool StandardChosen() const { return RadioGroup1->GetItemIndex() == 0; }

private:
    const TFormatSettings& Settings() const { return FormatSettings ? *FormatSettings : LocaleFormatSettings(); }
    void ChooseStandard();
    void ChooseCustom();
    bool showing_ = false;
};

class TAxisMaxMin : public TEditorForm {
    QMX_DECLARE_CLASS(TAxisMaxMin)
public:
    explicit TAxisMaxMin(TComponent* owner);

    TLabel* Label1 = nullptr;
    TEdit* EMaximum = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* EMinimum = nullptr;
    TButton* BitBtn1 = nullptr;
    TButton* BitBtn2 = nullptr;

    bool IsDateTime = false;
    double Value = 0;
    IDialogService* Dialogs = nullptr;
    const TFormatSettings* FormatSettings = nullptr;

    void FormShow();
    void BitBtn1Click();

private:
    const TFormatSettings& Settings() const { return FormatSettings ? *FormatSettings : LocaleFormatSettings(); }
};

// The increment dialog for an axis of the chart, owned by owner: true after
// OK, when the increment and the exact flag were written (the axis may
// refuse the increment with its AxisException, which then goes on to the
// caller). The dialog is freed in every case.
bool EditAxisIncrement(TComponent* owner, const TCustomChart& chart, TChartAxis& axis, IDialogService* dialogs,
                       const TFormatSettings* fs = nullptr);

}  // namespace qmx
