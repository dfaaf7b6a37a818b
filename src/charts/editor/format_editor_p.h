// The value-format editor ("Numeric Format"): builds a format text from a
// number's currency sign, thousands grouping, forced digits, decimals and
// percent, or takes a date-time, geographic or custom format. It works on
// texts with the locale's separators (the settings it is given).
#pragma once

#include <string>

#include "charts/editor/editor_foundation_p.h"
#include "platform/controls/buttons.h"
#include "platform/controls/extctrls.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

class TChartPanelUnit;

class TFormatEditor : public TEditorForm {
    QMX_DECLARE_CLASS(TFormatEditor)
public:
    explicit TFormatEditor(TComponent* owner, const TFormatSettings& settings = LocaleFormatSettings());

    TPanel* Panel1 = nullptr;
    TRadioButton* RBInteger = nullptr;
    TCheckBox* CBPercent = nullptr;
    TCheckBox* CBThousands = nullptr;
    TCheckBox* CBCurrency = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;
    TUpDown* UpDown1 = nullptr;
    TCheckBox* CBFixedDecimals = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Edit2 = nullptr;
    TUpDown* UpDown2 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TRadioButton* RBDate = nullptr;
    TComboBox* CBDate = nullptr;
    TRadioButton* RBGeo = nullptr;
    TComboBox* CBGeo = nullptr;
    TRadioButton* RBCustom = nullptr;
    TComboBox* CBCustom = nullptr;
    TPanel* Panel2 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;

    const TChartPanelUnit* Unit = nullptr;
    // The text being edited; FormShow sets the choices from it.
    std::string FormatText;
    const TFormatSettings& Settings() const { return settings_; }

    std::string BuildFormat() const;
    // The number format of the current choices.
    std::string NumberFormat() const;
    void AddDateFormat(const std::string& format);
    void FormShow();
    void RadioGroup1Click();
    void RBIntegerClick();
    void CBPercentClick();

private:
    int Count(const TEdit& edit, const TUpDown& ud) const;
    void ShowKind(TComboBox& combo, TRadioButton& radio);
    TFormatSettings settings_;
    bool loading_ = false;
    bool isDate_ = false;
    bool isGeo_ = false;
};

// The geographic formats offered, in order.
const std::vector<std::string>& GeographicFormats();

// Modal; on OK the built format, else the text given.
std::string EditFormat(TComponent* owner, const std::string& format, bool isDateTime,
                       const TFormatSettings& settings = LocaleFormatSettings());

}  // namespace qmx
