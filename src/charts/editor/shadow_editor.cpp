/*
 * Builds the small forms that edit a shadow, an emboss or a set of margins, either as a modal
 * dialog or embedded in a tab sheet. A refresh method takes the object to edit and copies its
 * values into the controls; after that, each control's handler writes its change straight back
 * into the object. Both editors keep a pointer to that object and a loading flag that is raised
 * while the controls are being filled. The emboss editor reuses the shadow editor whole. Numbers
 * typed into edits pass through one shared parser, which limits them to the range of the up-down
 * beside the edit.
 */
#include "charts/editor/shadow_editor_p.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "charts/canvas/effects.h"
#include "charts/canvas/utilities.h"
#include "charts/editor/filters_editor_p.h"
#include "charts/editor/format_editor_p.h"
#include "charts/editor/mouse_cursor_editor_p.h"
#include "charts/engine/series.h"
#include "platform/controls/comctrls.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TPlotShadowEditor, TEditorForm)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TPlotEmbossEditor, TPlotShadowEditor)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TMarginsEditor, TEditorForm)
QMX_END_CLASS()
// clang-format on

namespace {

// The number typed into an up-down's edit, clamped to its range; nothing
// for a text that is no number (a lone "-" while typing, letters).
bool TypedValue(const TEdit& edit, const TUpDown& ud, int& value) {
    std::string text = edit.GetText();
    // Commas are dropped as thousands separators, so "1,500" is read as 1500.
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The whole text has to be consumed: "12a" stops at the "a" and a lone "-" at its first
    // character, and both return false with value left unset.
    if (!end || *end != '\0') return false;
    // Clamped while still a long, so that a huge entry cannot wrap when narrowed to int. With a
    // range of -1000 to 1000, 1500 gives 1000.
    value = static_cast<int>(std::clamp<long>(v, ud.GetMin(), ud.GetMax()));
    return true;
}
}  // namespace

// ---- TPlotShadowEditor ------------------------------------------------------------------
TPlotShadowEditor::TPlotShadowEditor(TComponent* owner) : TEditorForm(owner) {
    SetName("PlotShadowEditor");
    SetCaption("Shadow editor");
    SetClientWidth(247);
    SetClientHeight(192);
    SetBorderStyle(bsDialog);
    CBVisible = MakeControl<TCheckBox>(this, this, "CBVisible", 8, 8, 97, 17);
    CBVisible->SetCaption("&Visible");
    GroupBox1 = MakeControl<TGroupBox>(this, this, "GroupBox1", 8, 30, 112, 72);
    GroupBox1->SetCaption("Size:");
    Label1 = EditorLabel(this, GroupBox1, "Label1", "&Horiz:", 8, 20, 40);
    Edit1 = MakeControl<TEdit>(this, GroupBox1, "Edit1", 50, 16, 38, 21);
    // This range also bounds what is typed, because TypedValue clamps to the up-down's limits.
    UDShadowSize = EditorUpDownFor(this, GroupBox1, Edit1, "UDShadowSize", -1000, 1000);
    Label3 = EditorLabel(this, GroupBox1, "Label3", "V&ert:", 8, 46, 40);
    EVertSize = MakeControl<TEdit>(this, GroupBox1, "EVertSize", 50, 42, 38, 21);
    UDShaVert = EditorUpDownFor(this, GroupBox1, EVertSize, "UDShaVert", -1000, 1000);
    BShadowColor = MakeControl<TButtonColor>(this, this, "BShadowColor", 130, 34, 107, 25);
    BShadowColor->SetCaption("&Color...");
    TBColor = MakeControl<TTrackBar>(this, this, "TBColor", 130, 64, 107, 24);
    // The slider carries the lightness of the shadow's color: RefreshShadow sets it and
    // TBColorChange reads it back.
    TBColor->SetMin(0);
    TBColor->SetMax(240);
    TBColor->SetLineSize(5);
    TBColor->SetPageSize(20);
    TBColor->SetFrequency(20);
    LTransp = EditorLabel(this, this, "LTransp", "&Transparency:", 8, 114, 72);
    EShadowTransp = MakeControl<TEdit>(this, this, "EShadowTransp", 84, 110, 36, 21);
    UDShadowTransp = EditorUpDownFor(this, this, EShadowTransp, "UDShadowTransp", 0, 100);
    CBSmooth = MakeControl<TCheckBox>(this, this, "CBSmooth", 8, 140, 80, 17);
    CBSmooth->SetCaption("&Smooth");
    CBSmooth->SetChecked(true);
    Label2 = EditorLabel(this, this, "Label2", "&Blur:", 130, 100, 40);
    TBBlur = MakeControl<TTrackBar>(this, this, "TBBlur", 130, 116, 107, 24);
    TBBlur->SetMin(-75);
    TBBlur->SetMax(75);
    TBBlur->SetPageSize(10);
    TBBlur->SetFrequency(25);
    CBClip = MakeControl<TCheckBox>(this, this, "CBClip", 8, 164, 80, 17);
    CBClip->SetCaption("Cl&ip");
    BOK = MakeControl<TButton>(this, this, "BOK", 162, 160, 75, 25);
    BOK->SetCaption("OK");
    BOK->SetDefault(true);

    // Handlers are attached last, so the ranges and initial states set above do not run them.
    Edit1->OnChange = [this](TObject&) { Edit1Change(); };
    EVertSize->OnChange = [this](TObject&) { EVertSizeChange(); };
    EShadowTransp->OnChange = [this](TObject&) { EShadowTranspChange(); };
    TBBlur->OnChange = [this](TObject&) { TBBlurChange(); };
    TBColor->OnChange = [this](TObject&) { TBColorChange(); };
    CBVisible->OnClick = [this](TObject&) { CBVisibleClick(); };
    CBSmooth->OnClick = [this](TObject&) { CBSmoothClick(); };
    CBClip->OnClick = [this](TObject&) { CBClipClick(); };
    BShadowColor->OnClick = [this](TObject&) { BShadowColorClick(); };
    BOK->OnClick = [this](TObject&) {
        // The dialog closes as OK; embedded, the button is hidden.
        if (Modal()) SetModalResult(mrOk);
        else Close();
    };
    OnShow = [this](TObject&) { FormShow(); };
}

// Makes the given shadow the one being edited and fills the controls from it. With null the
// controls keep what they showed and the click handlers stop writing.
void TPlotShadowEditor::RefreshShadow(TPlotShadow* shadow) {
    TValueScope loading(loading_, true);
    shadow_ = shadow;
    // Dialogs has to be set on the form before this call, since it is handed on to the color
    // button here.
    BShadowColor->SetDialogs(Dialogs);
    if (shadow_) {
        UDShadowSize->SetPosition(shadow_->GetHorizSize());
        UDShaVert->SetPosition(shadow_->GetVertSize());
        UDShadowTransp->SetPosition(shadow_->GetTransparency());
        CBSmooth->SetChecked(shadow_->GetSmooth());
        CBVisible->SetChecked(shadow_->GetVisible());
        // The sizes can be edited only while the shadow is visible; CBVisibleClick keeps the same
        // rule when the box is clicked.
        Edit1->SetEnabled(shadow_->GetVisible());
        EVertSize->SetEnabled(shadow_->GetVisible());
        TBBlur->SetPosition(shadow_->GetSmoothBlur());
        TBBlur->SetEnabled(shadow_->GetSmooth());
        // Hue and saturation are kept in members because the slider supplies just the lightness;
        // TBColorChange combines the three again.
        ColorToHLS(shadow_->GetColor(), hue_, lightness_, saturation_);
        TBColor->SetPosition(lightness_);
        CBClip->SetChecked(shadow_->GetClip());
        CBClip->SetEnabled(shadow_->GetSmooth());
        BShadowColor->LinkProperty(shadow_, "Color");
    }
}

// An EditedObject that is a shadow replaces one given earlier through RefreshShadow; an object of
// another type leaves the earlier one in place.
void TPlotShadowEditor::FormShow() {
    if (EditedObject)
        if (auto* s = dynamic_cast<TPlotShadow*>(EditedObject)) shadow_ = s;
    if (shadow_) RefreshShadow(shadow_);
    if (Unit) Unit->ApplyControlHook(*this);
    // Comes last, so that loading ends only after the controls are filled and the control hook has
    // run.
    loading_ = false;
}

// While the text is empty or not yet a number, the shadow keeps its last valid size.
void TPlotShadowEditor::Edit1Change() {
    int v;
    if (CanEdit() && TypedValue(*Edit1, *UDShadowSize, v)) shadow_->SetHorizSize(v);
}

void TPlotShadowEditor::EVertSizeChange() {
    int v;
    if (CanEdit() && TypedValue(*EVertSize, *UDShaVert, v)) shadow_->SetVertSize(v);
}

// The up-down runs from 0 to 100, so a typed 150 is stored as 100.
void TPlotShadowEditor::EShadowTranspChange() {
    int v;
    if (CanEdit() && TypedValue(*EShadowTransp, *UDShadowTransp, v)) shadow_->SetTransparency(v);
}

void TPlotShadowEditor::TBBlurChange() {
    if (CanEdit()) shadow_->SetSmoothBlur(TBBlur->GetPosition());
}

void TPlotShadowEditor::TBColorChange() {
    if (!CanEdit()) return;
    // Hue and saturation come from the members and not from the shadow's present color. Black and
    // white carry no hue, so sliding to either end and back would otherwise lose the tint.
    shadow_->SetColor(HLSToColor(hue_, TBColor->GetPosition(), saturation_));
    // The color was changed on the shadow directly, not through the button, so the button has to
    // be told to draw it anew.
    BShadowColor->Repaint();
}

void TPlotShadowEditor::CBVisibleClick() {
    if (shadow_) shadow_->SetVisible(CBVisible->GetChecked());
    // Follows the check box and not the shadow, so the edits are switched even when no shadow is
    // set.
    Edit1->SetEnabled(CBVisible->GetChecked());
    EVertSize->SetEnabled(CBVisible->GetChecked());
}

// Blur and clip are offered only for a smooth shadow. Turning smooth off disables their controls
// but does not change their stored values here.
void TPlotShadowEditor::CBSmoothClick() {
    if (shadow_) shadow_->SetSmooth(CBSmooth->GetChecked());
    TBBlur->SetEnabled(CBSmooth->GetChecked());
    CBClip->SetEnabled(CBSmooth->GetChecked());
}

void TPlotShadowEditor::CBClipClick() {
    if (shadow_) shadow_->SetClip(CBClip->GetChecked());
}

void TPlotShadowEditor::BShadowColorClick() {
    // The track bar stays where it is; the next move starts from the new hue
    // and saturation.
    if (shadow_) ColorToHLS(shadow_->GetColor(), hue_, lightness_, saturation_);
}

TPlotEmbossEditor::TPlotEmbossEditor(TComponent* owner) : TPlotShadowEditor(owner) {
    // The base constructor has already built and wired the controls; only the name and caption it
    // set are replaced.
    SetName("PlotEmbossEditor");
    SetCaption("Emboss Editor");
}

namespace {
// Runs editor form F on the object and returns true only when it closes with mrOk. Edits reach the
// object as they are made, so the result tells how the dialog was closed, not whether anything
// changed.
template <class F, class T>
bool EditModal(TComponent* owner, T& object, IDialogService* dialogs) {
    auto editor = CreateEditorDialog<F>(owner);
    // Must precede RefreshShadow, which passes the dialogs to the color button.
    editor->Dialogs = dialogs;
    editor->RefreshShadow(&object);
    editor->BOK->SetVisible(true);
    return editor->ShowModal() == mrOk;
}

// Embeds the editor without giving it a shadow; the caller passes one to RefreshShadow on the
// returned form. OK is hidden because there is no dialog to close.
template <class F>
F* Insert(TTabSheet& sheet, IDialogService* dialogs) {
    // Without owner as the pattern asks; the sheet frees it as its child.
    auto* editor = new F(nullptr);
    editor->Dialogs = dialogs;
    editor->BOK->SetVisible(false);
    EmbedEditorForm(*editor, sheet);
    return editor;
}
}  // namespace

bool EditShadow(TComponent* owner, TPlotShadow& shadow, IDialogService* dialogs) {
    return EditModal<TPlotShadowEditor>(owner, shadow, dialogs);
}

bool EditEmboss(TComponent* owner, TPlotEmboss& emboss, IDialogService* dialogs) {
    return EditModal<TPlotEmbossEditor>(owner, emboss, dialogs);
}

TPlotShadowEditor* InsertShadowEditor(TTabSheet& sheet, IDialogService* dialogs) {
    return Insert<TPlotShadowEditor>(sheet, dialogs);
}

TPlotEmbossEditor* InsertEmbossEditor(TTabSheet& sheet, IDialogService* dialogs) {
    return Insert<TPlotEmbossEditor>(sheet, dialogs);
}

// ---- TMarginsEditor ---------------------------------------------------------------------
TMarginsEditor::TMarginsEditor(TComponent* owner) : TEditorForm(owner) {
    SetName("MarginsEditor");
    SetCaption("MarginsEditor");
    SetClientWidth(171);
    SetClientHeight(209);
    RGUnits = MakeControl<TRadioGroup>(this, this, "RGUnits", 8, 4, 155, 81);
    RGUnits->SetCaption("&Units:");
    // The order of these items is a contract: RefreshMargins casts Units to an item index, and
    // RGUnitsClick maps index 0, 1 and 2 back to font percent, size percent and pixels.
    for (const char* s : {"Percent &Font", "P&ercent Size", "P&ixels"}) RGUnits->Items().Add(s);
    RGUnits->SetItemIndex(0);
    struct Edge {
        const char* label;
        const char* labelName;
        const char* editName;
        const char* udName;
        TLabel** l;
        TEdit** e;
        TUpDown** ud;
    };
    // Each row holds the addresses of the member pointers, so the loop below can create the
    // controls and store them in the form's fields.
    const Edge edges[] = {
        {"&Left:", "Label1", "ELeft", "UDLeft", &Label1, &ELeft, &UDLeft},
        {"&Top:", "Label2", "ETop", "UDTop", &Label2, &ETop, &UDTop},
        {"&Right:", "Label3", "ERight", "UDRight", &Label3, &ERight, &UDRight},
        {"&Bottom:", "Label4", "EBottom", "UDBottom", &Label4, &EBottom, &UDBottom},
    };
    int top = 96;
    // Rows start at 96 and step by 27, giving 96, 123, 150 and 177; the last edit ends at 198,
    // within the client height of 209.
    for (const Edge& e : edges) {
        *e.l = EditorLabel(this, this, e.labelName, e.label, 16, top + 4, 50);
        *e.e = MakeControl<TEdit>(this, this, e.editName, 72, top, 50, 21);
        *e.ud = EditorUpDownFor(this, this, *e.e, e.udName, -32000, 32000);
        top += 27;
    }
    RGUnits->OnClick = [this](TObject&) { RGUnitsClick(); };
    // The pointer to member names the edge to write, which lets one EdgeChange serve all four
    // edits.
    ELeft->OnChange = [this](TObject&) { EdgeChange(*ELeft, *UDLeft, &TMargins::Left); };
    ETop->OnChange = [this](TObject&) { EdgeChange(*ETop, *UDTop, &TMargins::Top); };
    ERight->OnChange = [this](TObject&) { EdgeChange(*ERight, *UDRight, &TMargins::Right); };
    EBottom->OnChange = [this](TObject&) { EdgeChange(*EBottom, *UDBottom, &TMargins::Bottom); };
    OnShow = [this](TObject&) { FormShow(); };
}

// Null only detaches the editor: the controls keep their numbers, and both handlers then return
// without writing.
void TMarginsEditor::RefreshMargins(TMargins* margins) {
    margins_ = margins;
    if (!margins_) return;
    // EdgeChange returns while this flag is up, so filling one edge cannot write back into the
    // margins.
    TValueScope loading(loading_, true);
    RGUnits->SetItemIndex(static_cast<int>(margins_->Units));
    RGUnitsClick();
    UDLeft->SetPosition(margins_->Left);
    UDTop->SetPosition(margins_->Top);
    UDRight->SetPosition(margins_->Right);
    UDBottom->SetPosition(margins_->Bottom);
}

void TMarginsEditor::FormShow() {
    if (EditedObject)
        if (auto* m = dynamic_cast<TMargins*>(EditedObject)) RefreshMargins(m);
    if (Unit) Unit->ApplyControlHook(*this);
    // Until this is set EdgeChange ignores every change, so margins cannot be altered by text set
    // before the form is first shown.
    showing_ = true;
}

// Changes the unit alone and does not convert the edges: a left margin of 10 percent becomes 10
// pixels. An index outside the three choices, such as -1 for no selection, leaves the unit as it
// was.
void TMarginsEditor::RGUnitsClick() {
    if (!margins_) return;
    switch (RGUnits->GetItemIndex()) {
        case 0: margins_->Units = maPercentFont; break;
        case 1: margins_->Units = maPercentSize; break;
        case 2: margins_->Units = maPixels; break;
        default: break;
    }
}

void TMarginsEditor::EdgeChange(TEdit& edit, TUpDown& ud, int TMargins::*field) {
    int v;
    // TypedValue is tested last, and v is read only once it has succeeded; a text that is no
    // number leaves the edge unchanged.
    if (!showing_ || loading_ || !margins_ || !TypedValue(edit, ud, v)) return;
    margins_->*field = v;
}

// Registers more than the forms built here: the format, mouse cursor and filter editors and
// TDraw3D are entered in the same call.
void RegisterEffectEditors(TClassRegistry& registry) {
    registry.RegisterClasses({&TPlotShadowEditor::StaticClassInfo(), &TPlotEmbossEditor::StaticClassInfo(),
                              &TMarginsEditor::StaticClassInfo(), &TFormatEditor::StaticClassInfo(),
                              &TMouseCursorEdit::StaticClassInfo(), &TFiltersEditor::StaticClassInfo(),
                              &TDraw3D::StaticClassInfo()});
}

}  // namespace qmx
