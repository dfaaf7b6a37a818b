/*
 * Shows a modal dialog for a label or expression control's text, size and flags, and writes the
 * fields back to the control when OK is pressed. Edit finds the control's form and application,
 * reads the settings into the dialog with Fill, and after OK passes what Fields returns to
 * RpApplyTextSettings. One form class serves both dialogs. The expression variant adds a format
 * mask and a button that runs the expression builder on the edited text.
 */
#include "reports/engine/dialogs/rp_label_editor_p.h"

#include <memory>

#include "reports/engine/dialogs/rp_expr_builder.h"
#include "reports/engine/rp_engine.h"
#include "reports/engine/rp_report.h"
#include "reports/engine/rp_text.h"

namespace qmx {

namespace {

// Size fields take up to four digits.
constexpr int kSizeDigits = 4;

}  // namespace

// The running top places the rows, so the optional mask row pushes down what follows. The check
// boxes sit at 92 in the text dialog and at 120 in the expression dialog, with the buttons 32
// below. BuilderButton and MaskEdit stay null in the text dialog, and callers must test them.
TRpLabelEditorForm::TRpLabelEditorForm(TComponent* owner, bool expression) : TForm(owner) {
    SetCaption(expression ? "Expression settings" : "Text Settings");
    SetBorderStyle(bsDialog);
    SetBounds(0, 0, 360, 240);
    int top = 8;
    auto label = [this](const std::string& caption, int left, int t) {
        auto* l = new TLabel(this);
        l->SetParent(this);
        l->SetCaption(caption);
        l->SetLeft(left);
        l->SetTop(t + 3);
    };
    auto edit = [this](int left, int t, int width) {
        auto* e = new TEdit(this);
        e->SetParent(this);
        e->SetBounds(left, t, width, 21);
        return e;
    };
    auto check = [this](const std::string& caption, int left, int t) {
        auto* c = new TCheckBox(this);
        c->SetParent(this);
        c->SetCaption(caption);
        c->SetBounds(left, t, 100, 20);
        return c;
    };
    auto button = [this](const std::string& caption, int left, int t, int width) {
        auto* b = new TButton(this);
        b->SetParent(this);
        b->SetCaption(caption);
        b->SetBounds(left, t, width, 25);
        return b;
    };
    label(expression ? "Expression" : "Text", 8, top);
    TextEdit = edit(90, top, expression ? 220 : 260);
    if (expression) BuilderButton = button("...", 314, top - 2, 30);
    top += 28;
    label("Width", 8, top);
    WidthEdit = edit(90, top, 60);
    WidthEdit->SetMaxLength(kSizeDigits);
    top += 28;
    label("Height", 8, top);
    HeightEdit = edit(90, top, 60);
    HeightEdit->SetMaxLength(kSizeDigits);
    top += 28;
    if (expression) {
        label("Format mask", 8, top);
        MaskEdit = edit(90, top, 120);
        top += 28;
    }
    AutoSizeCheck = check("Autosize", 8, top);
    StretchCheck = check("Stretch", 120, top);
    TransparentCheck = check("Transparent", 232, top);
    top += 32;
    OkButton = button("OK", 180, top, 75);
    // ModalResult is what ends ShowModal, and Edit applies the fields for mrOk alone.
    OkButton->ModalResult = mrOk;
    OkButton->SetDefault(true);
    CancelButton = button("Cancel", 264, top, 75);
    CancelButton->ModalResult = mrCancel;
    CancelButton->Cancel = true;
}

void TRpLabelEditorForm::Fill(const TRpTextSettings& s) {
    TextEdit->SetText(s.Text);
    WidthEdit->SetText(s.Width);
    HeightEdit->SetText(s.Height);
    if (MaskEdit) MaskEdit->SetText(s.Mask);
    AutoSizeCheck->SetChecked(s.AutoSize);
    StretchCheck->SetChecked(s.Stretch);
    TransparentCheck->SetChecked(s.Transparent);
}

// Width and height travel as the typed text; nothing is parsed or checked here. Without a mask
// edit, Mask keeps its default.
TRpTextSettings TRpLabelEditorForm::Fields() const {
    TRpTextSettings s;
    s.Text = TextEdit->GetText();
    s.Width = WidthEdit->GetText();
    s.Height = HeightEdit->GetText();
    if (MaskEdit) s.Mask = MaskEdit->GetText();
    s.AutoSize = AutoSizeCheck->GetChecked();
    s.Stretch = StretchCheck->GetChecked();
    s.Transparent = TransparentCheck->GetChecked();
    return s;
}

// ---- the editors' Edit ----------------------------------------------------------------

namespace {

// The search starts at the parent, so the control itself is not considered. A null or unparented
// control gives null.
TCustomForm* NearestForm(TControl* control) {
    for (TWinControl* p = control ? control->GetParent() : nullptr; p; p = p->GetParent())
        if (auto* form = dynamic_cast<TCustomForm*>(p)) return form;
    return nullptr;
}

}  // namespace

// Returns true only after OK. A control of another class, or one without a form or application,
// returns false before a dialog is created.
bool TRpLabelEditor::Edit() {
    auto* control = dynamic_cast<TRpCustomLabel*>(Control());
    TCustomForm* form = NearestForm(control);
    TApplication* app = form ? form->Application() : nullptr;
    if (!control || !app) return false;
    auto* expr = dynamic_cast<TRpExpr*>(control);
    // The same format settings serve reading and applying, so numbers shown in the fields are read
    // back by the same rules.
    const TFormatSettings& fs = LocaleFormatSettings();
    std::unique_ptr<TRpLabelEditorForm> dialog(expr ? new TRpExprEditorForm(app) : new TRpLabelEditorForm(app, false));
    dialog->DoCreate();
    dialog->Fill(RpReadTextSettings(*control, fs));
    if (dialog->BuilderButton && control->ParentReport()) {
        TRpExprContext& context = control->ParentReport()->Engine().Expressions();
        TEdit* text = dialog->TextEdit;
        // The captured pointers and the context reference are used only while ShowModal runs
        // below, when the dialog still exists. The builder works on a copy, because it empties its
        // string on cancel; the edit is changed only when it returns true.
        dialog->BuilderButton->OnClick = [app, &context, text, form](TObject&) {
            std::string value = text->GetText();
            if (ShowExpressionBuilder(*app, context, {}, value, form, nullptr)) text->SetText(value);
        };
    }
    if (dialog->ShowModal() != mrOk) return false;
    RpApplyTextSettings(dialog->Fields(), *control, fs);
    return true;
}

}  // namespace qmx
