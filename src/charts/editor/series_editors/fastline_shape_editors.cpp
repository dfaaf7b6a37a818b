/*
 * Builds the option pages for the fast line series and for the shape series, and writes user
 * changes straight into them. The fast line page extends the pen dialog: it points ThePen at the
 * series' line pen, so the inherited controls edit that pen, and adds boxes for stairs, drawing
 * and nulls. The shape page spreads its controls over four tabs and hosts a font editor in the
 * last. In both, FormShow must run first: it finds the series in EditedObject and loads the
 * controls while loading_ holds the guarded handlers back.
 */
#include "charts/editor/series_editors/fastline_shape_editors_p.h"

#include <algorithm>
#include <iterator>

#include "charts/editor/brush_dialog_p.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/font_shape_editors_p.h"
#include "charts/editor/gradient_editor_p.h"
#include "charts/editor/text_editor_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// The alignment of each item of "Horiz. Alignment", in the list's order
// (not the enumeration's).
constexpr TAlignment kShapeAlignItems[] = {taLeftJustify, taCenter, taRightJustify};

// B selects the button class, so the plain, pen, gradient and colour buttons of the shape page
// share one size of 90 by 25.
template <class B>
B* ShapeEditorButton(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int l, int t) {
    auto* b = MakeControl<B>(owner, parent, name, l, t, 90, 25);
    b->SetCaption(caption);
    return b;
}

}  // namespace

// ---- TFastLineSeriesEditor --------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TFastLineSeriesEditor, TPenDialog)
QMX_END_CLASS()
// clang-format on

TFastLineSeriesEditor::TFastLineSeriesEditor(TComponent* owner) : TPenDialog(owner) {
    SetName("FastLineSeriesEditor");
    SetClientWidth(400);
    SetClientHeight(140);
    SetAlign(alClient);
    // The base dialog's OK and Cancel have no role on an embedded page, where each change is
    // applied as it is made.
    BOk->SetVisible(false);
    BCancel->SetVisible(false);
    GBStair = MakeControl<TGroupBox>(this, this, "GBStair", 266, 2, 124, 60);
    GBStair->SetCaption("Line Mode:");
    CBStairs = EditorCheckBox(this, GBStair, "CBStairs", "&Stairs", 8, 16, 100);
    CBInvStairs = EditorCheckBox(this, GBStair, "CBInvStairs", "&Inverted", 8, 36, 100);
    CBDrawAll = EditorCheckBox(this, this, "CBDrawAll", "Draw &All", 266, 68, 100);
    LNulls = EditorLabel(this, this, "LNulls", "&Treat Nulls:", 266, 92, 80);
    // The item order must match TTreatNullsStyle, because the index is cast to that type on a
    // change and back to an index on a show. Inserting or moving an item here alone would store
    // the wrong style.
    CBNulls = EditorListCombo(this, this, "CBNulls", 266, 108, 110, {"Dont Paint", "Skip", "Ignore"});

    CBDrawAll->OnClick = [this](TObject&) {
        if (!loading_ && series_) series_->SetDrawAllPoints(CBDrawAll->GetChecked());
    };
    // Enabling the second box stands outside the guard on purpose: it touches no series value and
    // must follow the first box during a load too.
    CBStairs->OnClick = [this](TObject&) {
        if (!loading_ && series_) series_->SetStairs(CBStairs->GetChecked());
        CBInvStairs->SetEnabled(CBStairs->GetChecked());
    };
    CBInvStairs->OnClick = [this](TObject&) {
        if (!loading_ && series_) series_->SetInvertedStairs(CBInvStairs->GetChecked());
    };
    CBNulls->OnChange = [this](TObject&) { CBNullsChange(); };
    // Embedded, the pen's number boxes too write only while the form shows.
    SEWidth->OnChange = [this](TObject&) {
        // This assignment and the next take the place of any handler the base constructor gave
        // these boxes, then call the base methods once the form is on screen.
        if (Showing()) SEWidthChange();
    };
    ESpace->OnChange = [this](TObject&) {
        if (Showing()) ESpaceChange();
    };
    // The pen dialog's colour is the line's: the series colour follows.
    BColor->OnClick = [this](TObject&) {
        // BColorClick works on the pen, so it has to run before the pen's colour is read for the
        // series. The style list is redrawn last, when the new colour is in place.
        BColorClick();
        if (series_ && ThePen) series_->SetSeriesColor(ThePen->GetColor());
        CBStyle->Invalidate();
    };
}

// A negative index means that nothing is selected, and casting it would give a meaningless style.
// The ignore flag can only tell "ignore" from the other two choices, so the full style is written
// after it and is the last word.
void TFastLineSeriesEditor::CBNullsChange() {
    const int index = CBNulls->GetItemIndex();
    if (loading_ || !series_ || index < 0) return;
    const auto treat = static_cast<TTreatNullsStyle>(index);
    series_->SetIgnoreNulls(treat == tnIgnore);
    series_->SetTreatNulls(treat);
}

// A null series_ does not end the method: the base show still runs, with ThePen left as it was.
// The handlers added here skip their writes to the series in that case.
void TFastLineSeriesEditor::FormShow() {
    series_ = dynamic_cast<TFastLineSeries*>(EditedObject);
    // The page takes edits once loaded, however the load ends.
    loading_ = false;
    TValueScope loading(loading_, true);
    // Without a context, the dialog service and NTFamily keep their earlier values.
    if (const TChartEditorContext* context = FindSeriesEditorContext(*this)) {
        Dialogs = context->Dialogs;
        NTFamily = context->NTFamily;
    }
    if (series_) {
        // ThePen is the address of the series' own pen, not a copy, and must be set before the
        // base FormShow below, which loads the pen controls from it.
        ThePen = &series_->LinePen();
        CBDrawAll->SetChecked(series_->GetDrawAllPoints());
        CBStairs->SetChecked(series_->GetStairs());
        CBInvStairs->SetChecked(series_->GetInvertedStairs());
        // Done explicitly, since setting a box to the state it already has need not run its click
        // handler.
        CBInvStairs->SetEnabled(CBStairs->GetChecked());
        CBNulls->SetItemIndex(static_cast<int>(series_->GetTreatNulls()));
    }
    // Called while the loading scope is still alive, so the guarded handlers of this class stay
    // quiet during the base load as well.
    TPenDialog::FormShow();
}

// ---- TChartShapeEditor ------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TChartShapeEditor, TSeriesEditorForm)
QMX_END_CLASS()
// clang-format on

TChartShapeEditor::TChartShapeEditor(TComponent* owner) : TSeriesEditorForm(owner) {
    SetName("ChartShapeEditor");
    SetClientWidth(360);
    SetClientHeight(200);
    SetAlign(alClient);
    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 0, 0, 360, 200);
    PageControl1->SetAlign(alClient);
    TabStyle = EditorTabSheet(this, PageControl1, "TabStyle", "Style");
    TabText = EditorTabSheet(this, PageControl1, "TabText", "Text");
    TabPosition = EditorTabSheet(this, PageControl1, "TabPosition", "Position");
    TabFont = EditorTabSheet(this, PageControl1, "TabFont", "Font");

    TWinControl* s = TabStyle;
    LStyle = EditorLabel(this, s, "LStyle", "&Style:", 8, 12, 40);
    // The index is cast to and from TChartShapeStyle, so these names must stay in the order of
    // that enumeration. A drop-down count of 14 equals the number of items and lets the whole list
    // show without scrolling.
    CBStyle =
        EditorListCombo(this, s, "CBStyle", 52, 8, 120,
                       {"Rectangle", "Circle", "Vertical Line", "Horiz. Line", "Triangle", "Invert. Triangle", "Line",
                        "Diamond", "Cube", "Cross", "Diagonal Cross", "Star", "Pyramid", "Invert. Pyramid"});
    CBStyle->DropDownCount = 14;
    BShapeColor = ShapeEditorButton<TButtonColor>(this, s, "BShapeColor", "&Color...", 190, 6);
    BShapePen = ShapeEditorButton<TButtonPen>(this, s, "BShapePen", "Bor&der...", 190, 34);
    BShapeBrush = ShapeEditorButton<TButton>(this, s, "BShapeBrush", "&Pattern...", 190, 62);
    BGradient = ShapeEditorButton<TButtonGradient>(this, s, "BGradient", "&Gradient...", 190, 90);
    CBTrans = EditorCheckBox(this, s, "CBTrans", "Tra&nsparent", 8, 40, 120);
    CBRound = EditorCheckBox(this, s, "CBRound", "&Round Rectangle", 8, 62, 140);
    LTransp = EditorLabel(this, s, "LTransp", "&Transparency:", 8, 96, 80);
    Edit1 = MakeControl<TEdit>(this, s, "Edit1", 92, 92, 40, 21);
    UDTransp = EditorUpDownFor(this, s, Edit1, "UDTransp", 0, 100);

    TWinControl* t = TabText;
    LText = EditorLabel(this, t, "LText", "&Text:", 8, 6, 40);
    MemoText = MakeControl<TMemo>(this, t, "MemoText", 8, 22, 200, 80);
    MemoText->SetScrollBars(ssBoth);
    Button1 = ShapeEditorButton<TButton>(this, t, "Button1", "&Edit...", 8, 108);
    RGAlign = MakeControl<TRadioGroup>(this, t, "RGAlign", 220, 4, 128, 76);
    RGAlign->SetCaption("&Horiz. Alignment");
    // The order must match kShapeAlignItems, which turns an index into an alignment: index 2,
    // "Right", gives taRightJustify.
    for (const char* i : {"Left", "Center", "Right"}) RGAlign->Items().Add(i);
    RGVertAlign = MakeControl<TRadioGroup>(this, t, "RGVertAlign", 220, 84, 128, 76);
    RGVertAlign->SetCaption("&Alignment");
    // Unlike the horizontal group, this one has no table: the index is cast directly, so the items
    // must follow the order of TPlotVertAlign.
    for (const char* i : {"Top", "Center", "Bottom"}) RGVertAlign->Items().Add(i);

    TWinControl* p = TabPosition;
    // Each row carries the addresses of the label and edit fields it fills, so one loop can build
    // all four corner boxes and still set the named members.
    struct Row {
        const char* caption;
        const char* label;
        const char* edit;
        TLabel** labelOut;
        TEdit** editOut;
    };
    const Row rows[] = {{"&Left:", "LX0", "SEX0", &LX0, &SEX0},
                        {"&Top:", "LY0", "SEY0", &LY0, &SEY0},
                        {"&Right", "LX1", "SEX1", &LX1, &SEX1},
                        {"&Bottom:", "LY1", "SEY1", &LY1, &SEY1}};
    int top = 8;
    for (const Row& r : rows) {
        *r.labelOut = EditorLabel(this, p, r.label, r.caption, 8, top + 4, 50);
        *r.editOut = MakeControl<TEdit>(this, p, r.edit, 62, top, 90, 21);
        // As the form describes the boxes: shown when the shape has not
        // two corners to load.
        (*r.editOut)->SetText("0");
        // Starting at 8 and adding 28 each time places the rows at 8, 36, 64 and 92.
        top += 28;
    }
    LUnits = EditorLabel(this, p, "LUnits", "&Units:", 180, 12, 50);
    // These items must follow the order of TChartShapeXYStyle, as the index is cast both ways.
    CBUnits = EditorListCombo(this, p, "CBUnits", 180, 28, 110, {"Pixels", "Axis", "Axis Origin"});

    fontEditor_ = InsertFontEditor(*TabFont, EditorContext());

    // The copies of this lambda kept by the handlers hold the this pointer, so they test the
    // current loading_ and shape_ and not the values at construction.
    auto on = [this] { return !loading_ && shape_; };
    CBStyle->OnChange = [this, on](TObject&) {
        if (!on() || CBStyle->GetItemIndex() < 0) return;
        shape_->SetStyle(static_cast<TChartShapeStyle>(CBStyle->GetItemIndex()));
        CBRound->SetEnabled(shape_->GetStyle() == chasRectangle);
    };
    // The dialog is given the shape's own brush. The colour button is then repainted, so that it
    // does not keep showing a colour from before the edit.
    BShapeBrush->OnClick = [this](TObject&) {
        if (!shape_) return;
        EditChartBrush(this, shape_->Brush(), Dialogs(), Bitmaps());
        BShapeColor->Repaint();
    };
    CBTrans->OnClick = [this, on](TObject&) {
        if (on()) shape_->SetTransparent(CBTrans->GetChecked());
    };
    CBRound->OnClick = [this, on](TObject&) {
        if (on()) shape_->SetRoundRectangle(CBRound->GetChecked());
    };
    // Besides the usual guard, the form must be showing. A result without a value leaves the
    // transparency as it was.
    Edit1->OnChange = [this, on](TObject&) {
        if (!on() || !Showing()) return;
        if (auto v = UpDownEditValue(*Edit1, *UDTransp)) shape_->SetTransparency(static_cast<TPlotTransparency>(*v));
    };
    MemoText->OnChange = [this, on](TObject&) {
        if (on()) shape_->SetText(&MemoText->Lines());
    };
    Button1->OnClick = [this](TObject&) { Button1Click(); };
    // The index is checked at both ends before it reaches the table, since the group has -1 when
    // the loaded alignment matched no item.
    RGAlign->OnClick = [this, on](TObject&) {
        const int i = RGAlign->GetItemIndex();
        if (on() && i >= 0 && i < static_cast<int>(std::size(kShapeAlignItems)))
            shape_->SetAlignment(kShapeAlignItems[i]);
    };
    RGVertAlign->OnClick = [this, on](TObject&) {
        if (on() && RGVertAlign->GetItemIndex() >= 0)
            shape_->SetVertAlign(static_cast<TPlotVertAlign>(RGVertAlign->GetItemIndex()));
    };
    // The edit pointer is captured by value, so each handler keeps its own box after the loop has
    // moved on.
    for (TEdit* e : {SEX0, SEY0, SEX1, SEY1}) e->OnChange = [this, e](TObject&) { PositionChange(*e); };
    CBUnits->OnChange = [this, on](TObject&) {
        if (on() && CBUnits->GetItemIndex() >= 0)
            shape_->SetXYStyle(static_cast<TChartShapeXYStyle>(CBUnits->GetItemIndex()));
    };
    OnShow = [this](TObject&) { FormShow(); };
    PageControl1->SetActivePage(TabStyle);
}

void TChartShapeEditor::PositionChange(TEdit& edit) {
    // Loaded values are not written back: the text of a corner need not
    // give back its exact value.
    if (loading_ || !shape_ || !Showing()) return;
    // Empty or half-typed text such as "-" does not parse and leaves the corner alone. Text that
    // parses is written at each change, so typing 12 stores 1 and then 12.
    const std::string text = edit.GetText();
    double v = 0;
    if (text.empty() || !TryStrToFloat(text, v)) return;
    // The box is recognised by its address. The last branch takes whatever is not one of the first
    // three, so a further box would need a branch of its own.
    if (&edit == SEX0) shape_->SetX0(v);
    else if (&edit == SEY0) shape_->SetY0(v);
    else if (&edit == SEX1) shape_->SetX1(v);
    else shape_->SetY1(v);
}

// The dialog edits a copy of the lines, so when EditStrings returns false neither the memo nor the
// shape has changed. After acceptance the shape is written explicitly and does not depend on the
// memo raising its change handler.
void TChartShapeEditor::Button1Click() {
    if (!shape_) return;
    TStringList lines;
    lines.Assign(MemoText->Lines());
    if (!EditStrings(this, lines, false, EditorContext())) return;
    MemoText->Lines().Assign(lines);
    shape_->SetText(&MemoText->Lines());
}

void TChartShapeEditor::FormShow() {
    shape_ = dynamic_cast<TChartShape*>(EditedObject);
    // The page takes edits once loaded, however the load ends.
    loading_ = false;
    // With no shape the controls keep their old contents, and the handlers stay idle through their
    // null test although loading_ is already false.
    if (!shape_) return;
    TValueScope loading(loading_, true);
    IDialogService* dialogs = Dialogs();
    BShapeColor->SetDialogs(dialogs);
    BShapePen->Dialogs = dialogs;
    BGradient->Dialogs = dialogs;
    CBStyle->SetItemIndex(static_cast<int>(shape_->GetStyle()));
    BShapePen->LinkPen(&shape_->Pen());
    CBTrans->SetChecked(shape_->GetTransparent());
    CBRound->SetChecked(shape_->GetRoundRectangle());
    const ISeriesParentChart* chart = shape_->ParentChart();
    // Rounded corners are offered on load only for a rectangle in a chart that is not in 3D view;
    // a shape without a parent chart gets the box disabled.
    CBRound->SetEnabled(shape_->GetStyle() == chasRectangle && chart && !chart->GetView3D());
    BGradient->LinkGradient(dynamic_cast<TCustomPlotGradient*>(shape_->GetGradient()));
    UDTransp->SetPosition(shape_->GetTransparency());
    MemoText->Lines().Assign(shape_->Text());
    // The memo gets a copy of the font, so the text is previewed as the shape draws it, while the
    // font editor below receives the shape's font itself.
    MemoText->Font().Assign(shape_->Font());
    // The reverse of the lookup in the click handler: taCenter is found at position 1 and selects
    // "Center". An alignment missing from the table gives -1, which selects nothing.
    const auto align = std::find(std::begin(kShapeAlignItems), std::end(kShapeAlignItems), shape_->GetAlignment());
    RGAlign->SetItemIndex(align == std::end(kShapeAlignItems) ? -1
                                                              : static_cast<int>(align - std::begin(kShapeAlignItems)));
    RGVertAlign->SetItemIndex(static_cast<int>(shape_->GetVertAlign()));
    // Corners 0 and 1 are read only when both points exist. The second argument picks the
    // coordinate: true for X, false for Y.
    if (shape_->PointCount() == 2) {
        SEX0->SetText(FloatToStr(shape_->StoredCorner(0, true)));
        SEY0->SetText(FloatToStr(shape_->StoredCorner(0, false)));
        SEX1->SetText(FloatToStr(shape_->StoredCorner(1, true)));
        SEY1->SetText(FloatToStr(shape_->StoredCorner(1, false)));
    }
    CBUnits->SetItemIndex(static_cast<int>(shape_->GetXYStyle()));
    BShapeColor->LinkProperty(shape_, "SeriesColor");
    if (fontEditor_) fontEditor_->SetFont(&shape_->Font());
}

}  // namespace qmx
