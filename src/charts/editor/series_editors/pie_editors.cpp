/*
 * Builds the option pages for circled and pie series, loads them from the edited series when they
 * are shown and writes changes back at once. Loading runs with loading_ raised, which the writing
 * handlers test so that filling a control is not taken for an edit. The pie page adds the circled
 * page as a further tab on the same series and frees it in its destructor; the circled page in
 * turn carries a shadow and an emboss editor. The 3D box and the palette list go past the series
 * to its chart, so they act on the chart as a whole.
 */
#include "charts/editor/series_editors/pie_editors_p.h"

#include <algorithm>
#include <array>
#include <memory>

#include "charts/canvas/utilities.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/gradient_editor_p.h"
#include "charts/editor/legend_page_p.h"
#include "charts/editor/shadow_editor_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// The edge-style list's items in the order shown; the enumeration has
// another order (edFlat, edCurved, edNone).
constexpr std::array<TEdgeStyle, 3> kPieEdgeItems = {edNone, edFlat, edCurved};

// Finds a style's place in the list: edNone gives 0, edFlat 1 and edCurved 2. A style outside the
// table gives -1, which selects nothing. The CBEdgeStyle handler goes the other way by indexing
// the same table.
int PieEdgeItemOf(TEdgeStyle style) {
    const auto it = std::find(kPieEdgeItems.begin(), kPieEdgeItems.end(), style);
    return it == kPieEdgeItems.end() ? -1 : static_cast<int>(it - kPieEdgeItems.begin());
}

// A labelled number box with its up-down.
TUpDown* PieEditorNumber(TComponent* owner, TWinControl* parent, const char* labelName, const char* label,
                         const char* edit, const char* ud, int left, int top, int min, int max, int step,
                         TLabel** labelOut, TEdit** editOut) {
    *labelOut = EditorLabel(owner, parent, labelName, label, left, top + 4, 96);
    *editOut = MakeControl<TEdit>(owner, parent, edit, left + 100, top, 40, 21);
    // The three controls share a row: for left 8 and top 6 the label stands at 8, 10 and the edit
    // at 108, 6. min is passed a second time before the step, so a range that begins at 1, such as
    // the total angle's, is not given a 0 there.
    return EditorUpDownFor(owner, parent, *editOut, ud, min, max, min, step);
}

// Makes a button at this page's fixed size of 110 by 25; B can be any control class that has a
// caption.
template <class B>
B* PieEditorButton(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int l, int t) {
    auto* b = MakeControl<B>(owner, parent, name, l, t, 110, 25);
    b->SetCaption(caption);
    return b;
}

}  // namespace

// ---- TCircledSeriesEditor ---------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TCircledSeriesEditor, TSeriesEditorForm)
QMX_END_CLASS()
// clang-format on

TCircledSeriesEditor::TCircledSeriesEditor(TComponent* owner) : TSeriesEditorForm(owner) {
    // Sets up the four sheets and their handlers without reading a series. The shadow and emboss
    // sheets stay empty until FormShow puts their editors in.
    SetName("CircledSeriesEditor");
    SetClientWidth(320);
    SetClientHeight(170);
    SetPosition(poScreenCenter);
    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 0, 0, 320, 170);
    PageControl1->SetAlign(alClient);
    TabOptions = EditorTabSheet(this, PageControl1, "TabOptions", "Options");
    TabRadius = EditorTabSheet(this, PageControl1, "TabRadius", "Radius");
    TabShadow = EditorTabSheet(this, PageControl1, "TabShadow", "Shadow");
    TabEmboss = EditorTabSheet(this, PageControl1, "TabEmboss", "Emboss");

    TWinControl* o = TabOptions;
    CBCircled = EditorCheckBox(this, o, "CBCircled", "&Circled", 8, 8, 110);
    CB3D = EditorCheckBox(this, o, "CB3D", "&3 Dimensions", 8, 30, 110);
    LRotation = EditorLabel(this, o, "LRotation", "&Rotation:", 8, 60, 50);
    Edit1 = MakeControl<TEdit>(this, o, "Edit1", 62, 56, 40, 21);
    UDRot = EditorUpDownFor(this, o, Edit1, "UDRot", 0, 360, 0, 5);
    BBack = PieEditorButton<TButtonColor>(this, o, "BBack", "C&olor...", 160, 6);
    CBTransp = EditorCheckBox(this, o, "CBTransp", "&Transparent", 160, 36, 100);
    BGradient = PieEditorButton<TButtonGradient>(this, o, "BGradient", "&Gradient...", 160, 60);

    GBRadius = MakeControl<TGroupBox>(this, TabRadius, "GBRadius", 6, 4, 220, 80);
    TWinControl* r = GBRadius;
    LXRadius = EditorLabel(this, r, "LXRadius", "&Horizontal:", 8, 22, 60);
    Edit2 = MakeControl<TEdit>(this, r, "Edit2", 72, 18, 45, 21);
    // In both radius boxes 0 stands for an automatic radius, so the lower bound is a mode and not
    // a size.
    UDX = EditorUpDownFor(this, r, Edit2, "UDX", 0, 2000, 0, 5);
    CBAutoXR = EditorCheckBox(this, r, "CBAutoXR", "&Auto", 144, 20, 60);
    LYRadius = EditorLabel(this, r, "LYRadius", "&Vertical:", 8, 50, 60);
    Edit3 = MakeControl<TEdit>(this, r, "Edit3", 72, 46, 45, 21);
    UDY = EditorUpDownFor(this, r, Edit3, "UDY", 0, 2000, 0, 5);
    CBAutoYR = EditorCheckBox(this, r, "CBAutoYR", "A&uto", 144, 48, 60);

    // Asked each time an event fires, so the handlers follow the current series and stay quiet
    // while FormShow fills the controls.
    auto on = [this] { return !loading_ && series_; };
    CBCircled->OnClick = [this, on](TObject&) {
        if (on()) series_->SetCircled(CBCircled->GetChecked());
    };
    CB3D->OnClick = [this, on](TObject&) {
        if (!on()) return;
        // 3D is a setting of the chart and not of this series, so the change reaches everything
        // that chart draws. A series without a chart leaves nothing to set.
        if (TCustomChart* chart = Chart()) chart->SetView3D(CB3D->GetChecked());
    };
    Edit1->OnChange = [this, on](TObject&) {
        if (on() && Showing())
            series_->SetRotationAngle(std::clamp(EditorEditInt(*Edit1, UDRot->GetPosition()), 0, 360));
    };
    // The button itself sets the colour through its link; what remains is to clear "Transparent",
    // which a chosen colour ends.
    BBack->OnClick = [this](TObject&) { BackNoLongerTransparent(); };
    CBTransp->OnClick = [this](TObject&) { CBTranspClick(); };
    BGradient->OnClick = [this](TObject&) {
        // A gradient that is left invisible does not cover the back, so only a visible one ends
        // transparency.
        if (BGradient->Gradient() && BGradient->Gradient()->GetVisible()) BackNoLongerTransparent();
    };
    // One routine serves both radii: the last argument picks the horizontal one with true and the
    // vertical one with false.
    Edit2->OnChange = [this](TObject&) { RadiusChanged(*Edit2, *UDX, *CBAutoXR, true); };
    Edit3->OnChange = [this](TObject&) { RadiusChanged(*Edit3, *UDY, *CBAutoYR, false); };
    // Unticking an Auto box leaves the radius as it is.
    CBAutoXR->OnClick = [this](TObject&) {
        // Ticking Auto works through the number box: AutoRadius puts 0 there, and the change
        // handler of the edit stores it.
        if (!loading_ && CBAutoXR->GetChecked()) AutoRadius(*Edit2, *UDX);
    };
    CBAutoYR->OnClick = [this](TObject&) {
        if (!loading_ && CBAutoYR->GetChecked()) AutoRadius(*Edit3, *UDY);
    };
    OnShow = [this](TObject&) { FormShow(); };
    PageControl1->SetActivePage(TabOptions);
}

TCustomChart* TCircledSeriesEditor::Chart() const {
    // Null without a series, or when the series' panel is not a TCustomChart, so callers have to
    // test the result.
    return series_ ? dynamic_cast<TCustomChart*>(series_->ChartPanelOf()) : nullptr;
}

// Stores a radius and keeps its Auto box in step, as a radius of 0 and a ticked box are the same
// state. Typing 0 ticks the box, typing 45 stores 45 and clears it, and 2500 is stored as 2000.
void TCircledSeriesEditor::RadiusChanged(TEdit& edit, TUpDown& ud, TCheckBox& autoBox, bool horizontal) {
    if (loading_ || !series_ || !Showing()) return;
    const int radius = std::clamp(EditorEditInt(edit, ud.GetPosition()), 0, 2000);
    if (horizontal) series_->SetCustomXRadius(radius);
    else series_->SetCustomYRadius(radius);
    autoBox.SetChecked(radius == 0);
}

void TCircledSeriesEditor::AutoRadius(TEdit& edit, TUpDown& ud) {
    // Does not write the series itself. The change of the edit leads to RadiusChanged, which
    // stores the 0 while the page is showing.
    ud.SetPosition(0);
    edit.SetText("0");
}

void TCircledSeriesEditor::BackNoLongerTransparent() {
    // The box is cleared and enabled together, since a cleared box left disabled would give no way
    // back to a transparent back.
    CBTransp->SetChecked(false);
    CBTransp->SetEnabled(true);
}

void TCircledSeriesEditor::CBTranspClick() {
    // FormShow sets both the tick and the enabled state itself, so a click raised by loading has
    // nothing to do here.
    if (loading_) return;
    if (CBTransp->GetChecked() && series_) {
        // Transparent means neither colour nor gradient: clDefault is the value for no colour, and
        // the gradient is hidden too because it would still fill the back.
        series_->SetCircleBackColor(clDefault);
        if (auto* gradient = dynamic_cast<TCustomPlotGradient*>(series_->GetGradient())) gradient->SetVisible(false);
        // The colour was changed without the button's doing, so the button has to be told to draw
        // itself again.
        BBack->Repaint();
    }
    // A transparent back is left by choosing a colour or a visible
    // gradient, not by unticking.
    CBTransp->SetEnabled(!CBTransp->GetChecked());
}

void TCircledSeriesEditor::FormShow() {
    // Raised before series_ is replaced, so the handlers stay quiet from the first control to the
    // last.
    TValueScope loading(loading_, true);
    series_ = dynamic_cast<TCircledSeries*>(EditedObject);
    if (series_) {
        IDialogService* dialogs = Dialogs();
        BBack->SetDialogs(dialogs);
        BGradient->Dialogs = dialogs;
        CBCircled->SetChecked(series_->GetCircled());
        const TCustomChart* chart = Chart();
        // Without a chart the box is shown unticked.
        CB3D->SetChecked(chart && chart->GetView3D());
        UDRot->SetPosition(series_->GetRotationAngle());
        UDX->SetPosition(series_->GetCustomXRadius());
        // Auto is not stored anywhere; it is derived from a custom radius of 0, here and for the
        // vertical one.
        CBAutoXR->SetChecked(series_->GetCustomXRadius() == 0);
        UDY->SetPosition(series_->GetCustomYRadius());
        CBAutoYR->SetChecked(series_->GetCustomYRadius() == 0);
        // The box shows the reverse of what the series holds: no back colour means transparent.
        CBTransp->SetChecked(!series_->HasBackColor());
        // The same rule as in CBTranspClick: a ticked box is disabled and gets enabled again by
        // choosing a colour or a visible gradient.
        CBTransp->SetEnabled(!CBTransp->GetChecked());
        BBack->LinkProperty(series_, "CircleBackColor");
        BGradient->LinkGradient(dynamic_cast<TCustomPlotGradient*>(series_->GetGradient()));
        // The shadow and emboss editors are made at the first load that has a series. Later loads
        // keep them and only point them at the current series' objects.
        if (!shadowEditor_) shadowEditor_ = InsertShadowEditor(*TabShadow, dialogs);
        shadowEditor_->RefreshShadow(&series_->Shadow());
        if (!embossEditor_) embossEditor_ = InsertEmbossEditor(*TabEmboss, dialogs);
        embossEditor_->RefreshShadow(&series_->Emboss());
    }
}

// ---- TPieSeriesEditor -------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPieSeriesEditor, TSeriesEditorForm)
QMX_END_CLASS()
// clang-format on

TPieSeriesEditor::TPieSeriesEditor(TComponent* owner) : TSeriesEditorForm(owner) {
    // Builds the sheets and wires the handlers; the values come with FormShow. The "Circled" tab
    // is not made here, as it needs the series.
    SetName("PieSeriesEditor");
    SetClientWidth(380);
    SetClientHeight(210);
    SetBorderStyle(bsDialog);
    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 0, 0, 380, 210);
    PageControl1->SetAlign(alClient);
    TabOptions = EditorTabSheet(this, PageControl1, "TabOptions", "Options");
    TabGroup = EditorTabSheet(this, PageControl1, "TabGroup", "Group Slices");
    TabColors = EditorTabSheet(this, PageControl1, "TabColors", "Colors");
    TabMarks = EditorTabSheet(this, PageControl1, "TabMarks", "Marks");

    TWinControl* o = TabOptions;
    UDExpBig = PieEditorNumber(this, o, "LExpBig", "&Explode biggest:", "SEExpBig", "UDExpBig", 8, 6, 0, 100, 5,
                               &LExpBig, &SEExpBig);
    UDAngleSize = PieEditorNumber(this, o, "LAngleSize", "Total angle:", "Edit1", "UDAngleSize", 8, 32, 1, 360, 5,
                                  &LAngleSize, &Edit1);
    UpDown1 =
        PieEditorNumber(this, o, "LDarkPen", "Dar&k Border:", "Edit2", "UpDown1", 8, 58, 0, 255, 5, &LDarkPen, &Edit2);
    UDTransparency = PieEditorNumber(this, o, "LTransparency", "&Transparency:", "Edit3", "UDTransparency", 8, 84, 0,
                                     100, 1, &LTransparency, &Edit3);
    UDBevelPercent = PieEditorNumber(this, o, "LBevel", "&Bevel Percentage:", "Edit4", "UDBevelPercent", 8, 110, 0, 100,
                                     1, &LBevel, &Edit4);
    LEdgeStyle = EditorLabel(this, o, "LEdgeStyle", "E&dge Style:", 8, 140, 96);
    // These captions have to stay in the order of kPieEdgeItems, which translates between the list
    // and the enumeration.
    CBEdgeStyle = EditorListCombo(this, o, "CBEdgeStyle", 108, 136, 70, {"None", "Flat", "Curved"});
    LMultiple = EditorLabel(this, o, "LMultiple", "&Multiple Pies:", 196, 10, 80);
    // Item 1 is the disabled mode and item 0 the automatic one; handler and FormShow map them by
    // hand instead of casting.
    CBMultiple = EditorListCombo(this, o, "CBMultiple", 276, 6, 90, {"Automatic", "Disable"});
    CBDark3d = EditorCheckBox(this, o, "CBDark3d", "&Dark 3D", 196, 34, 80);
    CBPatterns = EditorCheckBox(this, o, "CBPatterns", "Pa&tterns", 284, 34, 80);
    BPen = PieEditorButton<TButtonPen>(this, o, "BPen", "&Border...", 196, 56);
    BGradient = PieEditorButton<TButtonGradient>(this, o, "BGradient", "3D &Gradient...", 196, 84);
    BGradient->WithoutEndColor = true;
    LGradientBright = EditorLabel(this, o, "LGradientBright", "Grad&ient Bright:", 196, 116, 90);
    LBright = EditorLabel(this, o, "LBright", "0", 296, 116, 40);
    TBBright = MakeControl<TTrackBar>(this, o, "TBBright", 192, 132, 170, 25);
    TBBright->SetMin(-255);
    TBBright->SetMax(255);
    TBBright->SetFrequency(32);

    TWinControl* g = TabGroup;
    LOtherStyle = EditorLabel(this, g, "LOtherStyle", "&Style:", 8, 12, 50);
    // The index is cast to TPieOtherStyle and back, so the items have to keep the order of that
    // enumeration.
    CBOther = EditorListCombo(this, g, "CBOther", 62, 8, 110, {"None", "Below %", "Below Value"});
    LOtherValue = EditorLabel(this, g, "LOtherValue", "&Value:", 8, 40, 50);
    EOtherValue = MakeControl<TEdit>(this, g, "EOtherValue", 62, 36, 110, 21);
    LOtherLabel = EditorLabel(this, g, "LOtherLabel", "&Label:", 8, 68, 50);
    EOtherLabel = MakeControl<TEdit>(this, g, "EOtherLabel", 62, 64, 110, 21);
    Button2 = PieEditorButton<TButton>(this, g, "Button2", "Le&gend...", 200, 6);

    TWinControl* c = TabColors;
    CBColorEach = EditorCheckBox(this, c, "CBColorEach", "Color &Each slice", 8, 10, 120);
    BColor = PieEditorButton<TButtonColor>(this, c, "BColor", "&Color...", 140, 6);
    LPalette = EditorLabel(this, c, "LPalette", "C&olor palette:", 8, 44, 80);
    CBPalette = MakeControl<TComboFlat>(this, c, "CBPalette", 8, 60, 160, 21);
    // Only listed names can be chosen, because the item's position and not its text decides which
    // palette is set.
    CBPalette->SetStyle(csDropDownList);

    TWinControl* m = TabMarks;
    CBMarksAutoPosition = EditorCheckBox(this, m, "CBMarksAutoPosition", "&Auto Mark Position", 8, 8, 150);
    CBVertCenter = EditorCheckBox(this, m, "CBVertCenter", "&Vertical center callout", 8, 30, 150);
    LLegSize = EditorLabel(this, m, "LLegSize", "Callout Leg &size:", 8, 58, 100);
    SBLegSize = MakeControl<TScrollBar>(this, m, "SBLegSize", 8, 74, 160, 17);
    SBLegSize->SetParams(0, 0, 100);

    // The test for lists, check boxes and bars. The whole-number boxes use CanWriteNumber, which
    // also wants the page on screen.
    auto on = [this] { return !loading_ && series_; };
    SEExpBig->OnChange = [this](TObject&) {
        if (CanWriteNumber())
            series_->SetExplodeBiggest(std::clamp(EditorEditInt(*SEExpBig, UDExpBig->GetPosition()), 0, 100));
    };
    Edit1->OnChange = [this](TObject&) {
        if (CanWriteNumber())
            series_->SetAngleSize(std::clamp(EditorEditInt(*Edit1, UDAngleSize->GetPosition()), 1, 360));
    };
    Edit2->OnChange = [this](TObject&) {
        if (CanWriteNumber()) series_->SetDarkPen(std::clamp(EditorEditInt(*Edit2, UpDown1->GetPosition()), 0, 255));
    };
    CBMultiple->OnChange = [this, on](TObject&) {
        // Any item but 1 counts as automatic, so the test for -1 is needed to keep an empty
        // selection from being stored as that.
        if (on() && CBMultiple->GetItemIndex() >= 0)
            series_->SetMultiPie(CBMultiple->GetItemIndex() == 1 ? mpDisabled : mpAutomatic);
    };
    TBBright->OnChange = [this, on](TObject&) {
        if (!on()) return;
        series_->SetGradientBright(TBBright->GetPosition());
        // The label takes its number back from the series, so it shows what was stored and not
        // merely where the bar stands.
        LBright->SetCaption(IntToStr(series_->GetGradientBright()));
    };
    Edit3->OnChange = [this](TObject&) {
        if (CanWriteNumber())
            series_->SetTransparency(static_cast<TPlotTransparency>(
                std::clamp(EditorEditInt(*Edit3, UDTransparency->GetPosition()), 0, 100)));
    };
    Edit4->OnChange = [this](TObject&) {
        if (CanWriteNumber())
            series_->SetBevelPercent(std::clamp(EditorEditInt(*Edit4, UDBevelPercent->GetPosition()), 0, 100));
    };
    CBEdgeStyle->OnChange = [this, on](TObject&) {
        const int i = CBEdgeStyle->GetItemIndex();
        // Item 1, "Flat", gives edFlat. The test for i >= 0 has to come first, as -1 cast to
        // size_t would index far outside the table.
        if (on() && i >= 0) series_->SetEdgeStyle(kPieEdgeItems[static_cast<size_t>(i)]);
    };
    CBDark3d->OnClick = [this, on](TObject&) {
        if (on() && Showing()) series_->SetDark3D(CBDark3d->GetChecked());
    };
    CBPatterns->OnClick = [this, on](TObject&) {
        if (on()) series_->SetUsePatterns(CBPatterns->GetChecked());
    };
    CBOther->OnChange = [this](TObject&) { CBOtherChange(); };
    EOtherValue->OnChange = [this, on](TObject&) {
        if (!on()) return;
        // Text that is not (yet) a number, such as "-" or "1e" on the way to
        // "-5" or "1e3", keeps the stored value and shows nothing.
        double v = 0;
        // v reaches the series only when the whole text could be converted, so the 0 it starts
        // with is never stored by mistake.
        if (TryStrToFloat(EOtherValue->GetText(), v)) series_->OtherSlice().SetValue(v);
    };
    EOtherLabel->OnChange = [this, on](TObject&) {
        if (on()) series_->OtherSlice().SetText(EOtherLabel->GetText());
    };
    Button2->OnClick = [this](TObject&) { Button2Click(); };
    CBColorEach->OnClick = [this, on](TObject&) {
        if (!on()) return;
        series_->SetColorEachPoint(CBColorEach->GetChecked());
        // One colour and a palette exclude each other: with a colour for each slice the palette
        // list is enabled, otherwise the colour button. Both follow the value read back from the
        // series.
        BColor->SetEnabled(!series_->GetColorEachPoint());
        CBPalette->SetEnabled(series_->GetColorEachPoint());
    };
    CBPalette->OnChange = [this, on](TObject&) {
        if (!on() || CBPalette->GetItemIndex() < 0) return;
        // Item k is palette k - 1: "Default" is -1.
        if (TCustomChart* chart = Chart()) chart->SetColorPaletteIndex(CBPalette->GetItemIndex() - 1);
    };
    CBMarksAutoPosition->OnClick = [this, on](TObject&) {
        if (on()) series_->SetAutoMarkPosition(CBMarksAutoPosition->GetChecked());
    };
    CBVertCenter->OnClick = [this, on](TObject&) {
        if (on()) series_->PieMarks().SetVertCenter(CBVertCenter->GetChecked());
    };
    SBLegSize->OnChange = [this, on](TObject&) {
        if (on()) series_->PieMarks().SetLegSize(SBLegSize->GetPosition());
    };
    OnShow = [this](TObject&) { FormShow(); };
    PageControl1->SetActivePage(TabOptions);
}

// Frees the "Circled" tab along with the editor; an empty reference, after the page has removed
// the tab, makes this do nothing.
TPieSeriesEditor::~TPieSeriesEditor() { circledTab_.Free(*this); }

void TPieSeriesEditor::Notification(TComponent* component, TOperation operation) {
    TSeriesEditorForm::Notification(component, operation);
    // The reference clears itself only if the removed component is the form it holds, so other
    // removals pass without effect.
    if (operation == opRemove) circledTab_.Removed(component);
}

// Null until FormShow has inserted the tab, and again once the tab has been removed.
TCircledSeriesEditor* TPieSeriesEditor::CircledTab() const {
    return dynamic_cast<TCircledSeriesEditor*>(circledTab_.Get());
}

// Whole-number boxes may write only after loading, with a series and while the page is on screen,
// so text set by code is not taken for input.
bool TPieSeriesEditor::CanWriteNumber() const { return !loading_ && series_ && Showing(); }

// Null if the series has no panel or the panel is not a TCustomChart; FormShow and the palette
// handler both allow for that.
TCustomChart* TPieSeriesEditor::Chart() const {
    return series_ ? dynamic_cast<TCustomChart*>(series_->ChartPanelOf()) : nullptr;
}

void TPieSeriesEditor::CBOtherChange() {
    // Leaving early during a load loses nothing, because FormShow enables the boxes itself. The
    // last test keeps -1 from being cast to a style.
    if (loading_ || !series_ || CBOther->GetItemIndex() < 0) return;
    series_->OtherSlice().SetStyle(static_cast<TPieOtherStyle>(CBOther->GetItemIndex()));
    // Read back after the write, so the boxes follow what the series took. With poNone no slices
    // are grouped, and the value and label have no use.
    const bool grouping = series_->OtherSlice().GetStyle() != poNone;
    TControl* boxes[] = {LOtherValue, EOtherValue, LOtherLabel, EOtherLabel};
    EnableControlArray(grouping, boxes);
}

void TPieSeriesEditor::Button2Click() {
    if (!series_) return;
    // The dialog works on the legend of the grouped slice. The unique_ptr frees it when this
    // function ends, so it does not wait for its owner, this editor, to go.
    std::unique_ptr<TFormPlotLegend> dialog(
        TFormPlotLegend::CreateForLegend(this, series_->OtherSlice().GetLegend(), EditorContext()));
    // The alignment is taken off before centring, since an aligned form would have its position
    // set by its parent's layout.
    dialog->SetAlign(alNone);
    CenterDialogOnOwner(*dialog);
    dialog->SetBorderStyle(bsDialog);
    dialog->ShowModal();
}

void TPieSeriesEditor::FormShow() {
    series_ = dynamic_cast<TPieSeries*>(EditedObject);
    // An object that is not a pie leaves series_ null, and the handlers then write nothing.
    if (!series_) return;
    TValueScope loading(loading_, true);
    IDialogService* dialogs = Dialogs();
    BColor->SetDialogs(dialogs);
    BPen->Dialogs = dialogs;
    BGradient->Dialogs = dialogs;
    TCustomChart* chart = Chart();
    // Read once for the whole load: it decides on the "Dark 3D" box as well as on transparency and
    // bevel. Without a chart it is false and they are disabled.
    const bool view3D = chart && chart->GetView3D();

    BColor->LinkProperty(series_, "SeriesColor");
    UDExpBig->SetPosition(series_->GetExplodeBiggest());
    CBDark3d->SetChecked(series_->GetDark3D());
    CBDark3d->SetEnabled(view3D);
    CBPatterns->SetChecked(series_->GetUsePatterns());
    // The reverse of the handler's mapping: mpDisabled selects item 1, and anything else shows as
    // automatic.
    CBMultiple->SetItemIndex(series_->GetMultiPie() == mpDisabled ? 1 : 0);
    CBColorEach->SetChecked(series_->GetColorEachPoint());

    // The names are added anew at each show, so the list has to be emptied first or they would
    // pile up.
    CBPalette->Items().Clear();
    const TChartEditorContext* context = EditorContext();
    // With a context the names come from the engine's palettes and texts, otherwise from a fresh
    // TColorPalettes. Either way "Default" has to be item 0, as the index is shifted by one when
    // it is read and written.
    if (context)
        context->Engine.PaletteNames().AddNamesTo(CBPalette->Items(), true, context->Engine.SeriesTypes().Texts());
    else TColorPalettes().AddNamesTo(CBPalette->Items(), true);
    CBPalette->SetEnabled(chart != nullptr);
    // Undoes the handler's shift: palette -1 selects item 0, "Default", and palette 4 selects item
    // 5.
    if (chart) CBPalette->SetItemIndex(chart->GetColorPaletteIndex() + 1);

    TPieOtherSlice& other = series_->OtherSlice();
    EOtherLabel->SetText(other.GetText());
    // The text may raise a change event; loading_ keeps the number from being parsed back out of
    // its text form and stored.
    EOtherValue->SetText(FloatToStr(other.GetValue()));
    CBOther->SetItemIndex(static_cast<int>(other.GetStyle()));
    TControl* otherBoxes[] = {LOtherValue, EOtherValue, LOtherLabel, EOtherLabel};
    // Repeats the enabling of CBOtherChange, which returns early while loading.
    EnableControlArray(other.GetStyle() != poNone, otherBoxes);

    UDAngleSize->SetPosition(series_->GetAngleSize());
    CBMarksAutoPosition->SetChecked(series_->GetAutoMarkPosition());
    BPen->LinkPen(&series_->PiePen());
    UpDown1->SetPosition(series_->GetDarkPen());
    CBVertCenter->SetChecked(series_->PieMarks().GetVertCenter());
    SBLegSize->SetPosition(series_->PieMarks().GetLegSize());
    BGradient->LinkGradient(dynamic_cast<TCustomPlotGradient*>(series_->GetGradient()));
    TBBright->SetPosition(series_->GetGradientBright());
    // Set here as well, because the bar's handler, which updates the label after an edit, does
    // nothing during a load.
    LBright->SetCaption(IntToStr(series_->GetGradientBright()));
    UDTransparency->SetPosition(series_->GetTransparency());
    UDBevelPercent->SetPosition(series_->GetBevelPercent());
    // Goes through the table and not through a cast, since the list has another order than the
    // enumeration.
    CBEdgeStyle->SetItemIndex(PieEdgeItemOf(series_->GetEdgeStyle()));

    // Transparency and bevel are 3D effects.
    TControl* effects3D[] = {LTransparency, Edit3, UDTransparency, LBevel, Edit4, UDBevelPercent};
    EnableControlArray(view3D, effects3D);
    // Without a bevel there is no edge to style; a box disabled here stays
    // so while the editor is open.
    if (CBEdgeStyle->GetEnabled()) {
        TControl* edge[] = {LEdgeStyle, CBEdgeStyle};
        EnableControlArray(series_->GetBevelPercent() > 0, edge);
    }

    // Later shows keep the tab that is already there instead of adding another.
    if (!circledTab_.Get()) {
        // The inserted page gets the same series and treats it as a TCircledSeries, so both pages
        // edit one object.
        auto* circled = dynamic_cast<TCircledSeriesEditor*>(
            InsertSeriesEditorTab(*this, TCircledSeriesEditor::StaticClassInfo(), series_, "Circled", 1));
        if (circled) {
            // The pie has its own gradient button.
            TControl* own[] = {circled->BBack, circled->CBTransp, circled->BGradient};
            // The controls are hidden and not deleted, because the circled page's own FormShow
            // goes on filling and linking them.
            SetControlsVisible(false, own);
        }
        // If the cast failed this stores null, and the next show tries to insert the tab again.
        circledTab_.Set(*this, circled);
    }
    // Each show of a pie starts on "Options", whichever sheet was open before.
    PageControl1->SetActivePage(TabOptions);
    // Comes last, so the hook is applied to a page whose lists are filled and whose further tab
    // has been inserted. context may be null here.
    ApplyControlHook(context, *this);
}

}  // namespace qmx
