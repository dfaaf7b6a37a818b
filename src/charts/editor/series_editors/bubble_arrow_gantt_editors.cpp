/*
 * Builds the option pages for three chart series types and ties their controls to the series being
 * edited. The arrow and Gantt constructors lay out the controls and attach handlers; their
 * FormShow finds the series in EditedObject, loads its values and links the pen and colour buttons
 * to it. From then on a change travels from a control's handler straight to the series. Both pages
 * keep series_ and loading_, which hold the guarded handlers back until a show has found a series,
 * and again while values load. The bubble page leaves all this to its base class and hides one
 * box.
 */
#include "charts/editor/series_editors/bubble_arrow_gantt_editors_p.h"

#include "charts/editor/brush_dialog_p.h"
#include "charts/editor/font_shape_editors_p.h"
#include "charts/editor/gradient_editor_p.h"
#include "charts/engine/series_types.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// A caption label, an edit box and its up-down in one row.
TUpDown* ArrowGanttNumberRow(TComponent* owner, TWinControl* parent, const char* caption, const char* labelName,
                             const char* edit, const char* ud, int left, int top, int min, int max, TLabel** labelOut,
                             TEdit** editOut) {
    *labelOut = EditorLabel(owner, parent, labelName, caption, left, top + 4, 80);
    *editOut = MakeControl<TEdit>(owner, parent, edit, left + 84, top, 40, 21);
    // The edit box must exist before this call, since the up-down is made for it. Both controls
    // are also handed back through the out parameters, so callers can fill their label and edit
    // fields in the same statement that sets the up-down field.
    return EditorUpDownFor(owner, parent, *editOut, ud, min, max, min);
}

// B is the button class to create, so plain, pen, gradient and colour buttons share one size of
// 110 by 25 and one way of setting the caption.
template <class B>
B* ArrowGanttButton(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int l, int t) {
    auto* b = MakeControl<B>(owner, parent, name, l, t, 110, 25);
    b->SetCaption(caption);
    return b;
}

}  // namespace

// ---- TBubbleSeriesEditor ----------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TBubbleSeriesEditor, TSeriesPointerEditor)
QMX_END_CLASS()
// clang-format on

TBubbleSeriesEditor::TBubbleSeriesEditor(TComponent* owner) : TSeriesPointerEditor(owner) {}

// The base show runs first, so the box ends up hidden whatever the base did with it while loading
// the pointer's values.
void TBubbleSeriesEditor::FormShow() {
    TSeriesPointerEditor::FormShow();
    // The bubbles are the series: they cannot be switched off here.
    CBDrawPoint->SetVisible(false);
}

// ---- TArrowSeriesEditor -----------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TArrowSeriesEditor, TSeriesEditorForm)
QMX_END_CLASS()
// clang-format on

TArrowSeriesEditor::TArrowSeriesEditor(TComponent* owner) : TSeriesEditorForm(owner) {
    // All controls are created before any handler is attached further down. Until the first show
    // finds a series, series_ is null and loading_ is true, so building the page cannot change a
    // series.
    SetName("ArrowSeriesEditor");
    SetClientWidth(330);
    SetClientHeight(180);
    SetAlign(alClient);
    SetBorderStyle(bsDialog);
    BPen = ArrowGanttButton<TButtonPen>(this, this, "BPen", "&Border...", 8, 6);
    BBrush = ArrowGanttButton<TButton>(this, this, "BBrush", "&Pattern...", 8, 36);
    BGradient = ArrowGanttButton<TButtonGradient>(this, this, "BGradient", "&Gradient...", 8, 66);
    CBColorEach = EditorCheckBox(this, this, "CBColorEach", "Color &Each", 8, 100, 100);
    BArrowColor = ArrowGanttButton<TButtonColor>(this, this, "BArrowColor", "&Color...", 8, 122);
    UDArrowWidth = ArrowGanttNumberRow(this, this, "&Width:", "LArrowWidth", "SEArrowWidth", "UDArrowWidth", 140, 6, 1,
                                       100, &LArrowWidth, &SEArrowWidth);
    UDArrowHeight = ArrowGanttNumberRow(this, this, "&Height:", "LArrowHeight", "SEArrowHeight", "UDArrowHeight", 140,
                                        34, 1, 100, &LArrowHeight, &SEArrowHeight);
    LSize = EditorLabel(this, this, "LSize", "&Size:", 140, 66, 40);
    SBPercent = MakeControl<TScrollBar>(this, this, "SBPercent", 184, 64, 100, 17);
    SBPercent->SetParams(0, 0, 100);
    SBPercent->LargeChange = 10;
    LPercent = EditorLabel(this, this, "LPercent", "", 290, 66, 36);
    UDTransp = ArrowGanttNumberRow(this, this, "&Transparency:", "LTransp", "ETransp", "UDTransp", 140, 94, 1, 100,
                                   &LTransp, &ETransp);

    // The lambda holds only the this pointer, so the copy stored in a handler still sees the
    // current loading_ and series_ each time it runs.
    auto on = [this] { return !loading_ && series_; };
    BBrush->OnClick = [this](TObject&) {
        if (series_) EditChartBrush(this, series_->Pointer().Brush(), Dialogs(), Bitmaps());
    };
    CBColorEach->OnClick = [this](TObject&) { CBColorEachClick(); };
    SEArrowWidth->OnChange = [this](TObject&) {
        if (!CanWriteNumber()) return;
        // UpDownEditValue gives an optional result. When it holds no value, as for text that
        // cannot be used, the series keeps its last width.
        if (auto v = UpDownEditValue(*SEArrowWidth, *UDArrowWidth)) series_->SetArrowWidth(*v);
    };
    SEArrowHeight->OnChange = [this](TObject&) {
        if (!CanWriteNumber()) return;
        if (auto v = UpDownEditValue(*SEArrowHeight, *UDArrowHeight)) series_->SetArrowHeight(*v);
    };
    // The scroll bar needs no Showing() test, unlike the number boxes: the loading and series
    // checks are enough here. The label is refreshed after the write, because ShowPercent reads
    // the series.
    SBPercent->OnChange = [this, on](TObject&) {
        if (!on()) return;
        series_->SetArrowPercent(SBPercent->GetPosition());
        ShowPercent();
    };
    ETransp->OnChange = [this](TObject&) {
        if (!CanWriteNumber()) return;
        if (auto v = UpDownEditValue(*ETransp, *UDTransp)) series_->SetTransparency(static_cast<TPlotTransparency>(*v));
    };
    OnShow = [this](TObject&) { FormShow(); };
}

// The common gate of the number boxes: a series must be present, no load may be running, and the
// form must be on screen, so text set while the page is hidden is not taken for user input.
bool TArrowSeriesEditor::CanWriteNumber() const { return !loading_ && series_ && Showing(); }

// The text comes from the series and not from the scroll bar, so it shows the value the series
// really holds; a stored 40 gives "40%".
void TArrowSeriesEditor::ShowPercent() {
    if (series_) LPercent->SetCaption(IntToStr(series_->GetArrowPercent()) + "%");
}

// The loading check matters most here: without it, ticking the box during a load could reach the
// last line and wipe the pointer's brush colour. The button's state is read back from the series
// after the write, so ticking the box disables the single colour button.
void TArrowSeriesEditor::CBColorEachClick() {
    if (loading_ || !series_) return;
    series_->SetColorEachPoint(CBColorEach->GetChecked());
    BArrowColor->SetEnabled(!series_->GetColorEachPoint());
    // Each arrow takes its point's colour only while the pointer has none.
    if (series_->GetColorEachPoint()) series_->Pointer().Brush().SetColor(clDefault);
}

// Run at each show through OnShow. If EditedObject is not an arrow series, series_ becomes null
// and the method leaves before touching loading_; the handlers then do nothing because they also
// test series_.
void TArrowSeriesEditor::FormShow() {
    series_ = dynamic_cast<TArrowSeries*>(EditedObject);
    if (!series_) return;
    // The page takes edits once loaded, however the load ends.
    loading_ = false;
    // The order of these two steps counts: the scope puts back the value it found, so loading_ has
    // to be false before it is created. Otherwise the page would stay in its loading state after
    // the method ends.
    TValueScope loading(loading_, true);
    IDialogService* dialogs = Dialogs();
    BPen->Dialogs = dialogs;
    BArrowColor->SetDialogs(dialogs);
    BGradient->Dialogs = dialogs;
    CBColorEach->SetChecked(series_->GetColorEachPoint());
    UDArrowWidth->SetPosition(series_->GetArrowWidth());
    UDArrowHeight->SetPosition(series_->GetArrowHeight());
    SBPercent->SetPosition(series_->GetArrowPercent());
    // Called directly because the scroll bar's own handler returns early during the load and would
    // leave the label unchanged.
    ShowPercent();
    // The button receives the address of the pointer's own pen, not a copy, so it works on the
    // series itself and needs no handler in this class.
    BPen->LinkPen(&series_->Pointer().Pen());
    BGradient->LinkGradient(dynamic_cast<TCustomPlotGradient*>(series_->Pointer().GetGradient()));
    UDTransp->SetPosition(series_->GetTransparency());
    // Enabled or not by "Color Each" clicks only.
    BArrowColor->LinkProperty(series_, "SeriesColor");
}

// ---- TGanttSeriesEditor -----------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TGanttSeriesEditor, TSeriesEditorForm)
QMX_END_CLASS()
// clang-format on

TGanttSeriesEditor::TGanttSeriesEditor(TComponent* owner) : TSeriesEditorForm(owner) {
    SetName("GanttSeriesEditor");
    SetClientWidth(300);
    SetClientHeight(150);
    SetAlign(alClient);
    SetBorderStyle(bsDialog);
    BConnLines = ArrowGanttButton<TButtonPen>(this, this, "BConnLines", "Co&nnecting Lines...", 8, 6);
    // The shared helper makes buttons 110 wide; this longer caption gets 130.
    BConnLines->SetWidth(130);
    UDPointVertSize = ArrowGanttNumberRow(this, this, "&Height:", "LHeight", "SEPointVertSize", "UDPointVertSize", 8,
                                          40, 1, 1000, &LHeight, &SEPointVertSize);
    UpDown1 = ArrowGanttNumberRow(this, this, "&Transparency:", "LTransp", "Edit1", "UpDown1", 8, 70, 0, 100, &LTransp,
                                  &Edit1);
    GPLine = MakeControl<TGroupBox>(this, this, "GPLine", 160, 2, 130, 76);
    GPLine->SetCaption("Color:");
    // The parent is the group box, so the position counts from its corner, while the form remains
    // the owner.
    BColor = ArrowGanttButton<TButtonColor>(this, GPLine, "BColor", "&Color...", 8, 16);
    CBColorEach = EditorCheckBox(this, GPLine, "CBColorEach", "Color &Each", 8, 48, 100);

    // The colour button is usable only while one colour serves all bars: ticking the box makes
    // GetColorEachPoint() true and so disables the button.
    CBColorEach->OnClick = [this](TObject&) {
        if (loading_ || !series_) return;
        series_->SetColorEachPoint(CBColorEach->GetChecked());
        BColor->SetEnabled(!series_->GetColorEachPoint());
    };
    SEPointVertSize->OnChange = [this](TObject&) {
        if (!CanWriteNumber()) return;
        if (auto v = UpDownEditValue(*SEPointVertSize, *UDPointVertSize)) series_->Pointer().SetVertSize(*v);
    };
    Edit1->OnChange = [this](TObject&) {
        if (!CanWriteNumber()) return;
        if (auto v = UpDownEditValue(*Edit1, *UpDown1)) series_->SetTransparency(static_cast<TPlotTransparency>(*v));
    };
    OnShow = [this](TObject&) { FormShow(); };
}

// The inserted pointer tab is released here through its reference, as this editor is what added
// it.
TGanttSeriesEditor::~TGanttSeriesEditor() { pointerTab_.Free(*this); }

// Removals are passed on so that the reference can let go of a tab destroyed elsewhere, before
// PointerTab or the destructor uses it again.
void TGanttSeriesEditor::Notification(TComponent* component, TOperation operation) {
    TSeriesEditorForm::Notification(component, operation);
    if (operation == opRemove) pointerTab_.Removed(component);
}

// Gives null before the first successful show, and also when the referenced component is not a
// pointer editor.
TSeriesPointerEditor* TGanttSeriesEditor::PointerTab() const {
    return dynamic_cast<TSeriesPointerEditor*>(pointerTab_.Get());
}

bool TGanttSeriesEditor::CanWriteNumber() const { return !loading_ && series_ && Showing(); }

void TGanttSeriesEditor::FormShow() {
    series_ = dynamic_cast<TGanttSeries*>(EditedObject);
    if (!series_) return;
    // The page takes edits once loaded, however the load ends.
    loading_ = false;
    TValueScope loading(loading_, true);
    IDialogService* dialogs = Dialogs();
    BConnLines->Dialogs = dialogs;
    BColor->SetDialogs(dialogs);
    BConnLines->LinkPen(&series_->ConnectingPen());
    UDPointVertSize->SetPosition(series_->Pointer().GetVertSize());
    CBColorEach->SetChecked(series_->GetColorEachPoint());
    // Set here as well as in the click handler, because that handler returns early while loading_
    // is true.
    BColor->SetEnabled(!series_->GetColorEachPoint());
    UpDown1->SetPosition(series_->GetTransparency());
    BColor->LinkProperty(series_, "SeriesColor");
    // The test keeps repeated shows from adding a second tab. The insertion may return null, so
    // the result is checked before its size boxes are hidden.
    if (!pointerTab_.Get()) {
        // The bar height is edited here; the tab has no size boxes.
        TSeriesPointerEditor* tab = InsertPointerEditorTab(*this, &series_->Pointer(), "Gantt");
        if (tab) tab->HideSizeControls();
        pointerTab_.Set(*this, tab);
    }
}

}  // namespace qmx
