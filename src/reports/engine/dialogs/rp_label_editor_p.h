// The settings dialogs of label and expression controls ("Text Settings",
// "Expression settings"), shown by their editors' Edit. The fields come
// from and go back to the control through TRpTextSettings.
//
// Window thread only.
#pragma once

#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"
#include "reports/engine/rp_expr_builder_model_p.h"

namespace qmx {

class TRpLabelEditorForm : public TForm {
public:
    // expression: the expression controls' dialog (mask and builder button).
    TRpLabelEditorForm(TComponent* owner, bool expression);

    void Fill(const TRpTextSettings& settings);
    TRpTextSettings Fields() const;

    TEdit* TextEdit;
    TButton* BuilderButton = nullptr;  // expression dialog only
    TEdit* WidthEdit;
    TEdit* HeightEdit;
    TEdit* MaskEdit = nullptr;  // expression dialog only
    TCheckBox* AutoSizeCheck;
    TCheckBox* StretchCheck;
    TCheckBox* TransparentCheck;
    TButton* OkButton;
    TButton* CancelButton;
};

// The expression dialog under its own class name.
class TRpExprEditorForm : public TRpLabelEditorForm {
public:
    explicit TRpExprEditorForm(TComponent* owner) : TRpLabelEditorForm(owner, true) {}
};

}  // namespace qmx
