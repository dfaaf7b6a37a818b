/*
 * Builds the form that edits a marker (a TSeriesPointer): its style, visibility, 3D look, colours,
 * border, transparency and sizes. The constructor lays out the controls and ties them to handlers,
 * and FormShow resolves EditedObject into pointer_ (plus the series, if one was given) and loads
 * the controls from it. From then on handlers write each change straight to the pointer, so there
 * is nothing to confirm or roll back. The loading_ flag separates values being loaded from values
 * the user enters. The functions at the end run the form as a dialog for a callout or put it in a
 * tab.
 */
#include "charts/editor/series_editors/pointer_editor_p.h"

#include <algorithm>
#include <utility>

#include "charts/canvas/panel.h"
#include "charts/editor/brush_dialog_p.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/gradient_editor_p.h"
#include "charts/editor/shadow_editor_p.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// The list's texts in the order of the styles.
constexpr const char* kPointerStyleNames[] = {"Square",        "Circle",         "Triangle", "Down Triangle",
                                              "Cross",         "Diagonal Cross", "Star",     "Diamond",
                                              "Small Dot",     "Nothing",        "Left Triangle",
                                              "Right Triangle", "Hexagon",       "Visual"};

// Makes one row of the "Size" page. The up-down is returned and the label and box go out through
// pointers, so the caller can keep all three in fields. SizeChange later reads the limits back
// from the up-down, so the range given here is also the range of what reaches the pointer.
TUpDown* PointerSizeBox(TSeriesPointerEditor* f, TWinControl* parent, const char* label, const char* labelName,
                        const char* edit, const char* ud, int top, int min, TLabel** labelOut, TEdit** editOut) {
    *labelOut = EditorLabel(f, parent, labelName, label, 8, top + 4, 50);
    *editOut = MakeControl<TEdit>(f, parent, edit, 64, top, 41, 21);
    return EditorUpDownFor(f, parent, *editOut, ud, min, 1000, min);
}

}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TSeriesPointerEditor, TSeriesEditorForm)
QMX_END_CLASS()
// clang-format on

TSeriesPointerEditor::TSeriesPointerEditor(TComponent* owner) : TSeriesEditorForm(owner) {
    // Unnamed: a page may hold one as its Format editor or a further tab
    // and the callout's dialog besides.
    SetCaption("Pointer");
    // The heights add up: 155 for the pages and 35 for the bottom panel make 190. While the panel
    // is hidden, the client-aligned pages take its strip too.
    SetClientWidth(310);
    SetClientHeight(190);
    SetAlign(alClient);
    PanelBottom = MakeControl<TPanel>(this, this, "PanelBottom", 0, 155, 310, 35);
    PanelBottom->SetAlign(alBottom);
    PanelBottom->SetBevelOuter(bvNone);
    PanelBottom->SetVisible(false);
    Button1 = MakeControl<TButton>(this, PanelBottom, "Button1", 226, 5, 75, 25);
    Button1->SetCaption("Close");
    // A modal result ends ShowModal, and Cancel lets Esc press the button. Both ways out give
    // mrOk, as the edits are already in the pointer by then.
    Button1->ModalResult = mrOk;
    Button1->Cancel = true;
    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 0, 0, 310, 155);
    PageControl1->SetAlign(alClient);
    TabStyle = EditorTabSheet(this, PageControl1, "TabStyle", "Style");
    TabSize = EditorTabSheet(this, PageControl1, "TabSize", "Size");

    TWinControl* s = TabStyle;
    CBDrawPoint = EditorCheckBox(this, s, "CBDrawPoint", "&Visible", 8, 8, 90);
    LStyle = EditorLabel(this, s, "LStyle", "St&yle:", 8, 34, 40);
    CBStyle = MakeControl<TComboFlat>(this, s, "CBStyle", 50, 30, 120, 21);
    // Owner drawing lets DrawStyleItem put a sample marker in front of each name.
    CBStyle->SetStyle(csOwnerDrawFixed);
    CBStyle->DropDownCount = 12;
    CB3dPoint = EditorCheckBox(this, s, "CB3dPoint", "&3D", 8, 58, 60);
    CBPoDark = EditorCheckBox(this, s, "CBPoDark", "Dar&k 3D", 76, 58, 90);
    CBColorEach = EditorCheckBox(this, s, "CBColorEach", "&Color Each ", 8, 80, 90);
    CBIgnoreNulls = EditorCheckBox(this, s, "CBIgnoreNulls", "&Ignore nulls", 104, 80, 90);
    BPointFillColor = MakeControl<TButton>(this, s, "BPointFillColor", 200, 4, 95, 25);
    BPointFillColor->SetCaption("&Pattern...");
    CBDefBrushColor = EditorCheckBox(this, s, "CBDefBrushColor", "&Default", 200, 32, 95);
    BPoinPenCol = MakeControl<TButtonPen>(this, s, "BPoinPenCol", 200, 52, 95, 25);
    BPoinPenCol->SetCaption("B&order...");
    BGradient = MakeControl<TButton>(this, s, "BGradient", 200, 80, 95, 25);
    BGradient->SetCaption("&Gradient...");
    Button2 = MakeControl<TButton>(this, s, "Button2", 200, 108, 95, 25);
    Button2->SetCaption("Sh&adow...");
    BEmboss = MakeControl<TButton>(this, s, "BEmboss", 104, 108, 90, 25);
    BEmboss->SetCaption("&Emboss...");
    LTransp = EditorLabel(this, s, "LTransp", "&Transparency:", 8, 104, 80);
    TBTransp = MakeControl<TTrackBar>(this, s, "TBTransp", 4, 118, 96, 25);
    TBTransp->SetMax(100);
    TBTransp->SetFrequency(10);

    TWinControl* z = TabSize;
    // Width and height start at 1, while depth may go down to 0.
    UDPointHorizSize = PointerSizeBox(this, z, "&Width:", "LWidth", "SEPointHorizSize", "UDPointHorizSize", 8, 1,
                                      &LWidth, &SEPointHorizSize);
    UDPointVertSize = PointerSizeBox(this, z, "&Height:", "LHeight", "SEPointVertSize", "UDPointVertSize", 36, 1,
                                     &LHeight, &SEPointVertSize);
    UDPointDepth = PointerSizeBox(this, z, "&Depth:", "LDepth", "SEPointDepth", "UDPointDepth", 64, 0, &LDepth,
                                  &SEPointDepth);
    CBInflate = EditorCheckBox(this, z, "CBInflate", "Inflate &Margins", 8, 96, 130);

    // Each item keeps its style; the list is alphabetical.
    std::vector<std::pair<std::string, TSeriesPointerStyle>> items;
    // The loop runs up to psVisual, so kPointerStyleNames needs one text per style value, in enum
    // order. A style added before psVisual without its text would shift the later names and read
    // past the table's end.
    for (int i = 0; i <= psVisual; ++i) items.emplace_back(kPointerStyleNames[i], static_cast<TSeriesPointerStyle>(i));
    std::sort(items.begin(), items.end());
    for (const auto& [text, style] : items) {
        CBStyle->Items().Add(text);
        // itemStyles_ runs parallel to the list's items, so both must be filled in the same sorted
        // order. For example, "Circle" is second in the table but becomes item 0, and "Square",
        // first in the table, becomes item 10.
        itemStyles_.push_back(style);
    }

    CBDrawPoint->OnClick = [this](TObject&) { CBDrawPointClick(); };
    CBStyle->OnChange = [this](TObject&) { CBStyleChange(); };
    CBStyle->OnDrawItem = [this](TObject&, int index, const TRect& rect, TOwnerDrawState) {
        DrawStyleItem(CBStyle->Canvas(), index, rect);
    };
    CB3dPoint->OnClick = [this](TObject&) { CB3dPointClick(); };
    CBPoDark->OnClick = [this](TObject&) { CBPoDarkClick(); };
    CBColorEach->OnClick = [this](TObject&) { CBColorEachClick(); };
    CBIgnoreNulls->OnClick = [this](TObject&) { CBIgnoreNullsClick(); };
    BPointFillColor->OnClick = [this](TObject&) { BPointFillColorClick(); };
    CBDefBrushColor->OnClick = [this](TObject&) { CBDefBrushColorClick(); };
    BPoinPenCol->OnClick = [this](TObject&) { BPoinPenColClick(); };
    BGradient->OnClick = [this](TObject&) { BGradientClick(); };
    Button2->OnClick = [this](TObject&) { Button2Click(); };
    BEmboss->OnClick = [this](TObject&) { BEmbossClick(); };
    TBTransp->OnChange = [this](TObject&) { TBTranspChange(); };
    CBInflate->OnClick = [this](TObject&) { CBInflateClick(); };
    SEPointHorizSize->OnChange = [this](TObject&) { SizeChange(*SEPointHorizSize, *UDPointHorizSize); };
    SEPointVertSize->OnChange = [this](TObject&) { SizeChange(*SEPointVertSize, *UDPointVertSize); };
    SEPointDepth->OnChange = [this](TObject&) { SizeChange(*SEPointDepth, *UDPointDepth); };
    OnShow = [this](TObject&) { FormShow(); };
    PageControl1->SetActivePage(TabStyle);
}

// Turns a list position into its style. A position outside the list, such as -1 for no selection,
// gives psRectangle, so callers for whom that matters check the index first.
TSeriesPointerStyle TSeriesPointerEditor::StyleOfItem(int index) const {
    return index >= 0 && index < static_cast<int>(itemStyles_.size()) ? itemStyles_[static_cast<size_t>(index)]
                                                                      : psRectangle;
}

// Accepts either a pointer or a series whose pointer is then edited. With no edited object, or one
// of another type, it returns before any control is loaded.
void TSeriesPointerEditor::FormShow() {
    TObject* tag = EditedObject;
    if (!tag) return;
    // The page takes edits once loaded, however the load ends.
    loading_ = false;
    TValueScope loading(loading_, true);
    if (auto* p = dynamic_cast<TSeriesPointer*>(tag)) {
        pointer_ = p;
        series_ = nullptr;
        lineSeries_ = nullptr;
        // These two settings belong to a series, so they are taken away when a bare pointer is
        // edited.
        for (TCheckBox* box : {CBColorEach, CBIgnoreNulls}) {
            box->SetEnabled(false);
            box->SetVisible(false);
        }
    } else if (auto* s = dynamic_cast<TCustomSeries*>(tag)) {
        series_ = s;
        lineSeries_ = s;
        pointer_ = &s->Pointer();
        CBColorEach->SetChecked(s->GetColorEachPoint());
        CBIgnoreNulls->SetChecked(s->GetTreatNulls() == tnIgnore);
    } else {
        return;
    }
    // Passing the pointer's own visibility writes nothing to it; the call only enables or greys
    // the controls.
    SetPointerVisible(pointer_->GetVisible());
    CBDrawPoint->SetChecked(pointer_->GetVisible());
    CB3dPoint->SetChecked(pointer_->GetDraw3D());
    UDPointHorizSize->SetPosition(pointer_->GetHorizSize());
    UDPointVertSize->SetPosition(pointer_->GetVertSize());
    UDPointDepth->SetPosition(pointer_->GetDepth());
    const auto found = std::find(itemStyles_.begin(), itemStyles_.end(), pointer_->GetStyle());
    // A style that isn't in the list leaves the combo with no selection, and CBStyleChange ignores
    // that state.
    CBStyle->SetItemIndex(found == itemStyles_.end() ? -1 : static_cast<int>(found - itemStyles_.begin()));
    CBInflate->SetChecked(pointer_->GetInflateMargins());
    CBPoDark->SetChecked(pointer_->GetDark3D());
    // Needed a second time: SetPointerVisible ran this before CB3dPoint was loaded, and the dark
    // box depends on that tick. For a hidden pointer both boxes must stay grey, hence the
    // condition.
    if (pointer_->GetVisible()) Update3DEnabled();
    UpdateDefaultBox();
    BPoinPenCol->Dialogs = Dialogs();
    BPoinPenCol->LinkPen(&pointer_->Pen());
    TBTransp->SetPosition(pointer_->GetTransparency());
    if (!pointer_->SizeEditable) HideSizeControls();
    ApplyControlHook(EditorContext(), *this);
}

// Hides the width and height rows only; the depth row remains.
void TSeriesPointerEditor::HideSizeControls() {
    TControl* size[] = {LWidth, SEPointHorizSize, UDPointHorizSize, LHeight, SEPointVertSize, UDPointVertSize};
    SetControlsVisible(false, size);
}

// Serves both loading and the user's click. The pointer is written only when the value differs, so
// a mere show doesn't touch it.
void TSeriesPointerEditor::SetPointerVisible(bool visible) {
    if (pointer_ && pointer_->GetVisible() != visible) pointer_->SetVisible(visible);
    if (visible) Update3DEnabled();
    else {
        CB3dPoint->SetEnabled(false);
        CBPoDark->SetEnabled(false);
    }
    // The list's type is spelled out because the controls are of different classes, from which no
    // common element type could be deduced.
    for (TControl* c : std::initializer_list<TControl*>{CBInflate, SEPointHorizSize, UDPointHorizSize,
                                                        SEPointVertSize, UDPointVertSize, BPointFillColor, CBStyle,
                                                        BPoinPenCol, CBDefBrushColor})
        c->SetEnabled(visible);
}

// Decides whether the 3D boxes apply. Squares and the two upright triangles need only a chart in
// 3D view, whereas a circle also needs a true 3D canvas; other styles, or a pointer with no parent
// chart, disable both boxes. So choosing "Circle" on a 3D chart without such a canvas greys "3D"
// and "Dark 3D".
void TSeriesPointerEditor::Update3DEnabled() {
    if (!pointer_) return;
    const TCustomPlotPanel* chart = pointer_->GetParent();
    const TSeriesPointerStyle style = pointer_->GetStyle();
    const bool solid = style == psRectangle || style == psTriangle || style == psDownTriangle;
    const bool disc = style == psCircle && chart && chart->Canvas3D().IsTrue3DCanvas();
    CB3dPoint->SetEnabled(chart && chart->GetView3D() && (solid || disc));
    // Reads the state just set above, so the order of these two lines matters.
    CBPoDark->SetEnabled(CB3dPoint->GetEnabled() && CB3dPoint->GetChecked());
}

// Ticks "Default" only when brush and pen are both clDefault; a default brush with a black pen
// shows it unticked.
void TSeriesPointerEditor::UpdateDefaultBox() {
    if (!pointer_) return;
    // Keeps the tick from acting as a click. If the brush had just become red with the pen still
    // at clDefault, unticking the box would otherwise run CBDefBrushColorClick and turn the pen
    // black. The scope puts back the earlier value, so a call from within FormShow leaves the load
    // still guarded.
    TValueScope loading(loading_, true);
    CBDefBrushColor->SetChecked(pointer_->Brush().GetColor() == clDefault && pointer_->Pen().GetColor() == clDefault);
}

// A clDefault brush stands for the series colour. With a bare pointer there is no series to ask,
// and clDefault itself is returned.
TColor TSeriesPointerEditor::MarkerColor() const {
    const TColor c = pointer_ ? pointer_->Brush().GetColor() : clWhite;
    return c == clDefault && series_ ? series_->GetSeriesColor() : c;
}

// Paints one list item: background, sample marker, then name. The marker is prepared from the
// edited pointer, so the list has to be invalidated whenever the pointer's colours change.
void TSeriesPointerEditor::DrawStyleItem(TCanvas& canvas, int index, const TRect& rect) const {
    // Kept because drawing the marker uses this same canvas and may change its brush.
    const TColor back = canvas.Brush().GetColor();
    canvas.FillRect(rect);
    // Before the first show there is no pointer to draw with.
    if (!pointer_ || index < 0 || index >= CBStyle->Items().Count()) return;
    const TSeriesPointerStyle style = StyleOfItem(index);
    const TColor color = MarkerColor();
    // A temporary 3D canvas wraps the list's canvas, since the pointer's drawing methods take that
    // type. It is unbuffered, so the marker goes straight to the item.
    TPlotCanvas3D marker;
    marker.SetBufferedDisplay(false);
    marker.AttachCanvas(&canvas);
    pointer_->PrepareCanvas(marker, color);
    // These styles consist of lines alone, so with a hidden pen their sample would be blank. They
    // get a solid pen one pixel wide in the marker's colour; only the drawing canvas's pen
    // changes, not the pointer's.
    const bool lines = style == psCross || style == psDiagCross || style == psStar || style == psSmallDot;
    if (lines && !pointer_->Pen().GetVisible()) {
        marker.Pen().SetStyle(psSolid);
        marker.Pen().SetWidth(1);
        marker.Pen().SetColor(color);
    }
    pointer_->DrawShape(marker, false, rect.Left + 6, rect.Top + 8, 4, 4, style, color);
    canvas.Brush().SetColor(back);
    // A clear brush lets the name be written without a filled box behind it.
    canvas.Brush().SetStyle(bsClear);
    canvas.TextOut(rect.Left + 14, rect.Top + 2, CBStyle->Items()[index]);
}

// ---- handlers -------------------------------------------------------------------------------
void TSeriesPointerEditor::CBDrawPointClick() {
    if (loading_ || !pointer_) return;
    SetPointerVisible(CBDrawPoint->GetChecked());
}

void TSeriesPointerEditor::CBStyleChange() {
    // Without the index check, no selection would come back from StyleOfItem as psRectangle and
    // overwrite the style.
    if (loading_ || !pointer_ || CBStyle->GetItemIndex() < 0) return;
    pointer_->SetStyle(StyleOfItem(CBStyle->GetItemIndex()));
    // The new style may gain or lose the 3D choice, for instance going from a square to a star.
    Update3DEnabled();
}

void TSeriesPointerEditor::CB3dPointClick() {
    if (loading_ || !pointer_) return;
    pointer_->SetDraw3D(CB3dPoint->GetChecked());
    Update3DEnabled();
}

void TSeriesPointerEditor::CBPoDarkClick() {
    if (!loading_ && pointer_) pointer_->SetDark3D(CBPoDark->GetChecked());
}

void TSeriesPointerEditor::CBColorEachClick() {
    if (!loading_ && series_) series_->SetColorEachPoint(CBColorEach->GetChecked());
}

void TSeriesPointerEditor::CBIgnoreNullsClick() {
    // The box shows a tick for tnIgnore alone, and any other value shows as unticked. Only a click
    // writes tnDontPaint; showing the form leaves the setting as it was.
    if (!loading_ && lineSeries_) lineSeries_->SetTreatNulls(CBIgnoreNulls->GetChecked() ? tnIgnore : tnDontPaint);
}

void TSeriesPointerEditor::BPointFillColorClick() {
    if (!pointer_) return;
    // The dialog is given the pointer's own brush, so the "Default" tick and the sample markers
    // are refreshed afterwards.
    EditChartBrush(this, pointer_->Brush(), Dialogs(), Bitmaps());
    UpdateDefaultBox();
    CBStyle->Invalidate();
}

// Ticking sets both colours to clDefault. Unticking leaves the brush alone and turns a default pen
// black, which is enough for UpdateDefaultBox to keep the box unticked at the next show.
void TSeriesPointerEditor::CBDefBrushColorClick() {
    if (loading_ || !pointer_) return;
    if (CBDefBrushColor->GetChecked()) {
        pointer_->Brush().SetColor(clDefault);
        pointer_->Pen().SetColor(clDefault);
    } else if (pointer_->Pen().GetColor() == clDefault) {
        pointer_->Pen().SetColor(clBlack);
    }
    BPoinPenCol->Invalidate();
    CBStyle->Invalidate();
}

// Only refreshes what depends on the pen; the button itself was linked to that pen in FormShow.
void TSeriesPointerEditor::BPoinPenColClick() {
    UpdateDefaultBox();
    CBStyle->Invalidate();
}

void TSeriesPointerEditor::BGradientClick() {
    if (!pointer_) return;
    auto* gradient = dynamic_cast<TCustomPlotGradient*>(pointer_->GetGradient());
    EditGradient(this, gradient, !pointer_->FixedGradient, false, Dialogs());
}

// Does nothing for a pointer without a shadow, and BEmbossClick treats a missing emboss the same
// way.
void TSeriesPointerEditor::Button2Click() {
    if (pointer_ && pointer_->GetShadow()) EditShadow(this, *pointer_->GetShadow(), Dialogs());
}

void TSeriesPointerEditor::BEmbossClick() {
    if (pointer_ && pointer_->GetEmboss()) EditEmboss(this, *pointer_->GetEmboss(), Dialogs());
}

void TSeriesPointerEditor::TBTranspChange() {
    if (!loading_ && pointer_) pointer_->SetTransparency(static_cast<TPlotTransparency>(TBTransp->GetPosition()));
}

void TSeriesPointerEditor::CBInflateClick() {
    if (!loading_ && pointer_) pointer_->SetInflateMargins(CBInflate->GetChecked());
}

// Shared by the three size boxes; the address of the box picks the setter, with depth as the
// remaining case. The value is held to the up-down's range, so a typed width of 5000 is written as
// 1000 and 0 as 1, while a depth of 0 stays 0.
void TSeriesPointerEditor::SizeChange(TEdit& edit, TUpDown& ud) {
    // The values the form is built with never reach the pointer.
    if (loading_ || !pointer_ || !Showing()) return;
    const int v = std::clamp(EditorEditInt(edit, ud.GetPosition()), ud.GetMin(), ud.GetMax());
    if (&edit == SEPointHorizSize) pointer_->SetHorizSize(v);
    else if (&edit == SEPointVertSize) pointer_->SetVertSize(v);
    else pointer_->SetDepth(v);
}

// ---- entry points -----------------------------------------------------------------------------
bool EditCalloutPointer(TComponent& page, TCallout& callout, const TChartEditorContext* context) {
    auto editor = CreateEditorDialog<TSeriesPointerEditor>(&page);
    editor->Context = context;
    editor->SetCaption("Pointer");
    editor->EditedObject = &callout;
    editor->CBInflate->SetVisible(false);
    editor->CBColorEach->SetVisible(false);
    // Run as a dialog, the form needs its "Close" button; in a tab the panel stays hidden.
    editor->PanelBottom->SetVisible(true);
    ApplyControlHook(context, *editor);
    editor->ShowModal();
    return true;
}

// The edited object may be a pointer or a series, as FormShow sorts out. The result is null if the
// inserted tab doesn't yield a form of this class, so callers should check it.
TSeriesPointerEditor* InsertPointerEditorTab(TComponent& hostControl, TObject* edited, const std::string& caption) {
    return dynamic_cast<TSeriesPointerEditor*>(
        InsertSeriesEditorTab(hostControl, TSeriesPointerEditor::StaticClassInfo(), edited, caption, 1));
}

}  // namespace qmx
