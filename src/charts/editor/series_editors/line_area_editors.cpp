/*
 * Builds the option pages for line and area series in code and ties their controls to the series
 * being edited. A page is inert after construction: showing it runs FormShow, which takes
 * EditedObject, fills the controls while loading_ is raised and links the colour, pen and gradient
 * buttons to the series. After that the handlers write the series at once, so there is no apply
 * step. The pointer and gradient pages are extra tabs that an editor inserts while loading, holds
 * through TSeriesEditorTabRef and frees in its destructor, unless Notification has reported their
 * removal first.
 */
#include "charts/editor/series_editors/line_area_editors_p.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "charts/canvas/utilities.h"
#include "charts/editor/brush_dialog_p.h"
#include "charts/editor/gradient_editor_p.h"
#include "charts/editor/series_editors/pointer_editor_p.h"
#include "charts/editor/shadow_editor_p.h"
#include "charts/engine/series_types.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {


// Makes a button at the one size these pages use, 90 by 25, so callers give only the place and the
// text. B can be any control class that has a caption.
template <class B>
B* LineEditorButton(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int l, int t) {
    auto* b = MakeControl<B>(owner, parent, name, l, t, 90, 25);
    b->SetCaption(caption);
    return b;
}

// The shadow or emboss dialog of the line editor, without smoothing and
// transparency.
template <class E, class T>
void EditLineEffect(TSeriesEditorForm& owner, T& effect) {
    // The dialog gets the series' own effect object, not a copy made here, so the effect has to
    // stay alive until ShowModal returns. E must offer the members used below, which the shadow
    // and the emboss editor both do.
    auto editor = CreateEditorDialog<E>(&owner);
    editor->Dialogs = owner.Dialogs();
    editor->RefreshShadow(&effect);
    editor->BOK->SetVisible(true);
    TControl* hidden[] = {editor->CBSmooth, editor->LTransp, editor->EShadowTransp, editor->UDShadowTransp};
    SetControlsVisible(false, hidden);
    editor->ShowModal();
}

}  // namespace

// ---- TSeriesEditorTabRef ----------------------------------------------------------------------
void TSeriesEditorTabRef::Set(TComponent& holder, TEditorForm* form) {
    // Asks the form to report its destruction to the holder, whose Notification passes it on to
    // Removed; otherwise the pointer would dangle once the page frees the tab. A null form is
    // allowed and leaves the reference empty. A form already held is replaced without being freed,
    // so callers test Get() first.
    form_ = form;
    if (form_) form_->FreeNotification(&holder);
}

void TSeriesEditorTabRef::Free(TComponent& holder) {
    // The pointer is cleared before anything is deleted, so a removal reported midway finds no
    // match and a second call does nothing.
    TEditorForm* form = std::exchange(form_, nullptr);
    if (!form) return;
    // The callers are destructors, so the holder must not be called back about a form that it is
    // itself freeing.
    form->RemoveFreeNotification(&holder);
    // A form on a tab sheet goes together with its sheet; deleting the form alone would leave an
    // empty tab behind.
    if (TTabSheet* sheet = SeriesEditorTabOf(*form)) delete sheet;
    else delete form;
}

// ---- TCustomSeriesEditor ----------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TCustomSeriesEditor, TSeriesEditorForm)
QMX_END_CLASS()
// clang-format on

TCustomSeriesEditor::TCustomSeriesEditor(TComponent* owner) : TSeriesEditorForm(owner) {
    // Builds and wires the page without reading a series. series_ is still null and loading_ still
    // true, so a change event raised while the controls are being set up writes nothing.
    SetName("CustomSeriesEditor");
    SetClientWidth(390);
    SetClientHeight(220);
    SetAlign(alClient);
    BLineColor = LineEditorButton<TButtonColor>(this, this, "BLineColor", "&Color...", 8, 6);
    BLineBorder = LineEditorButton<TButtonPen>(this, this, "BLineBorder", "&Border...", 8, 34);
    CBColorEach = EditorCheckBox(this, this, "CBColorEach", "Color &Each", 8, 64, 90);
    LStack = EditorLabel(this, this, "LStack", "S&tack:", 8, 88, 40);
    // The items stand in the order of TCustomSeriesStack, because index and enumeration value are
    // cast into each other: "Stack" is item 2 and is stored as value 2. Moving or inserting an
    // item would change what gets stored.
    CBStack = EditorListCombo(this, this, "CBStack", 8, 102, 90, {"None", "Overlap", "Stack", "Stack 100%"});
    CBClick = EditorCheckBox(this, this, "CBClick", "Clic&kable", 8, 128, 90);
    CheckBox1 = EditorCheckBox(this, this, "CheckBox1", "Color Each line", 8, 148, 100);
    GBStair = MakeControl<TGroupBox>(this, this, "GBStair", 112, 2, 120, 80);
    GBStair->SetCaption("Line Mode:");
    CBStairs = EditorCheckBox(this, GBStair, "CBStairs", "&Stairs", 8, 16, 100);
    CBInvStairs = EditorCheckBox(this, GBStair, "CBInvStairs", "&Inverted", 8, 36, 100);
    CBSmoothed = EditorCheckBox(this, GBStair, "CBSmoothed", "S&moothed", 8, 56, 100);
    CBDark3D = EditorCheckBox(this, this, "CBDark3D", "&Dark 3D", 112, 88, 100);
    LHeight = EditorLabel(this, this, "LHeight", "&Height 3D:", 112, 112, 60);
    EHeight = MakeControl<TEdit>(this, this, "EHeight", 176, 108, 35, 21);
    // The change handler applies the same range of 0 to 100 again, since text typed into the edit
    // is not bound by the up-down.
    UDHeight = EditorUpDownFor(this, this, EHeight, "UDHeight", 0, 100);
    BOutline = LineEditorButton<TButtonPen>(this, this, "BOutline", "&Outline...", 240, 6);
    BBrush = LineEditorButton<TButton>(this, this, "BBrush", "&Pattern...", 240, 34);
    BGradient = LineEditorButton<TButtonGradient>(this, this, "BGradient", "&Gradient...", 240, 62);
    Button1 = LineEditorButton<TButton>(this, this, "Button1", "S&hadow...", 240, 90);
    BEmboss = LineEditorButton<TButton>(this, this, "BEmboss", "&Emboss...", 240, 118);
    LNulls = EditorLabel(this, this, "LNulls", "Treat &nulls:", 112, 140, 70);
    // This list too is cast to its enumeration and back, so its order has to stay that of
    // TTreatNullsStyle.
    CBNulls = EditorListCombo(this, this, "CBNulls", 112, 156, 100, {"Dont Paint", "Skip", "Ignore"});
    LTransp = EditorLabel(this, this, "LTransp", "&Transparency:", 240, 150, 80);
    TBTransp = MakeControl<TTrackBar>(this, this, "TBTransp", 236, 166, 110, 25);
    TBTransp->SetMax(100);
    TBTransp->SetFrequency(10);

    // Evaluated when an event fires, not when the handler is made, so the copies held by the
    // handlers follow each load and each change of series.
    auto on = [this] { return !loading_ && series_; };
    // The colour and border buttons change the series through their own links, so nothing is
    // stored here. Each makes the other repaint, as what one shows may depend on what the other
    // changed.
    BLineColor->OnClick = [this](TObject&) { BLineBorder->Invalidate(); };
    BLineBorder->OnClick = [this](TObject&) { BLineColor->Invalidate(); };
    CBColorEach->OnClick = [this, on](TObject&) {
        if (on()) series_->SetColorEachPoint(CBColorEach->GetChecked());
    };
    CBStack->OnChange = [this, on](TObject&) {
        // An index of -1 means that no item is selected; it must not be cast to a stacking mode.
        if (on() && CBStack->GetItemIndex() >= 0)
            series_->SetStacked(static_cast<TCustomSeriesStack>(CBStack->GetItemIndex()));
    };
    CBClick->OnClick = [this, on](TObject&) {
        if (on()) series_->SetClickableLine(CBClick->GetChecked());
    };
    CheckBox1->OnClick = [this, on](TObject&) {
        if (on()) series_->SetColorEachLine(CheckBox1->GetChecked());
    };
    CBStairs->OnClick = [this](TObject&) { CBStairsClick(); };
    CBInvStairs->OnClick = [this, on](TObject&) {
        if (on()) series_->SetInvertedStairs(CBInvStairs->GetChecked());
    };
    CBSmoothed->OnClick = [this, on](TObject&) {
        if (on()) series_->SetSmoothed(CBSmoothed->GetChecked());
    };
    CBDark3D->OnClick = [this, on](TObject&) {
        if (on()) series_->SetDark3D(CBDark3D->GetChecked());
    };
    EHeight->OnChange = [this, on](TObject&) {
        // Showing() is asked as well, so text set before the page is on screen is not taken for
        // input. The clamp bounds typed numbers: 250 is stored as 100 and -5 as 0.
        if (on() && Showing())
            series_->SetLineHeight(std::clamp(EditorEditInt(*EHeight, UDHeight->GetPosition()), 0, 100));
    };
    BBrush->OnClick = [this](TObject&) {
        // Opened by a click and not by a value being loaded, so a series is the only condition.
        if (series_) EditChartBrush(this, series_->Brush(), Dialogs(), Bitmaps());
    };
    CBNulls->OnChange = [this, on](TObject&) {
        if (on() && CBNulls->GetItemIndex() >= 0)
            series_->SetTreatNulls(static_cast<TTreatNullsStyle>(CBNulls->GetItemIndex()));
    };
    TBTransp->OnChange = [this, on](TObject&) {
        // The track bar ends at 100, so its position needs no clamp, unlike the number typed for
        // the height.
        if (on()) series_->SetTransparency(static_cast<TPlotTransparency>(TBTransp->GetPosition()));
    };
    Button1->OnClick = [this](TObject&) { Button1Click(); };
    BEmboss->OnClick = [this](TObject&) { BEmbossClick(); };
    OnShow = [this](TObject&) { FormShow(); };
}

// The "Point" tab goes with this editor. If the page has freed it already, or it was never
// inserted, the reference is empty and nothing happens.
TCustomSeriesEditor::~TCustomSeriesEditor() { pointerTab_.Free(*this); }

void TCustomSeriesEditor::Notification(TComponent* component, TOperation operation) {
    TSeriesEditorForm::Notification(component, operation);
    // Removals of other components arrive here too; Removed compares the pointer, so they leave
    // the reference alone.
    if (operation == opRemove) pointerTab_.Removed(component);
}

// Null before the tab is inserted, after its removal, or if the inserted form has another class.
TSeriesPointerEditor* TCustomSeriesEditor::PointerTab() const {
    return dynamic_cast<TSeriesPointerEditor*>(pointerTab_.Get());
}

void TCustomSeriesEditor::FormShow() {
    // EditedObject must be set before the page is shown. Each show loads the values and links
    // afresh from whatever object is set by then.
    series_ = dynamic_cast<TCustomSeries*>(EditedObject);
    // An object of another kind leaves series_ null, which keeps the handlers from writing.
    if (!series_) return;
    // The page takes edits once loaded, however the load ends.
    loading_ = false;
    // loading_ starts as true and the scope puts back the value it found, so it has to find the
    // false set just above. Restoring the initial true would leave the page ignoring edits.
    TValueScope loading(loading_, true);
    IDialogService* dialogs = Dialogs();
    for (TButtonPen* b : {BLineBorder, BOutline}) b->Dialogs = dialogs;
    BLineColor->SetDialogs(dialogs);
    BGradient->Dialogs = dialogs;
    CBColorEach->SetChecked(series_->GetColorEachPoint());
    BLineBorder->LinkPen(&series_->LinePen());
    CBStack->SetItemIndex(static_cast<int>(series_->GetStacked()));
    CBClick->SetChecked(series_->GetClickableLine());
    CheckBox1->SetChecked(series_->GetColorEachLine());
    // TCustomSeries is a wider base, so the line options are read for a TLineSeries alone.
    if (dynamic_cast<TLineSeries*>(series_)) {
        CBStairs->SetChecked(series_->GetStairs());
        CBInvStairs->SetChecked(series_->GetInvertedStairs());
        // Inverting means something only with stairs, so this box follows the Stairs box, as it
        // does in CBStairsClick.
        CBInvStairs->SetEnabled(CBStairs->GetChecked());
        CBSmoothed->SetChecked(series_->GetSmoothed());
        CBSmoothed->SetEnabled(true);
        CBDark3D->SetChecked(series_->GetDark3D());
        // Moving the up-down can change the text of its edit and so raise OnChange; loading_ keeps
        // that from writing the series.
        UDHeight->SetPosition(series_->GetLineHeight());
        BOutline->LinkPen(&series_->OutLine());
        BGradient->LinkGradient(dynamic_cast<TCustomPlotGradient*>(series_->GetGradient()));
        CBNulls->SetItemIndex(static_cast<int>(series_->GetTreatNulls()));
        TBTransp->SetPosition(series_->GetTransparency());
    } else {
        TControl* lineOnly[] = {BBrush, BOutline, GBStair, CBDark3D, LHeight, EHeight, UDHeight, BGradient, TBTransp,
                                LTransp};
        // BOutline and BGradient have not been linked on this path, so they must not be left
        // within the user's reach.
        SetControlsVisible(false, lineOnly);
    }
    // The property is looked up by its name, so this text has to match the name the series gives
    // it.
    BLineColor->LinkProperty(series_, "SeriesColor");
    // The tab is inserted only when the editor sits in a parent, and the test of Get() keeps a
    // later show from adding a second one.
    if (GetParent() && !pointerTab_.Get())
        pointerTab_.Set(*this, InsertPointerEditorTab(*this, series_, "Point"));
}

// Only the write is guarded. The Inverted box follows the Stairs box even during a load or without
// a series.
void TCustomSeriesEditor::CBStairsClick() {
    if (!loading_ && series_) series_->SetStairs(CBStairs->GetChecked());
    CBInvStairs->SetEnabled(CBStairs->GetChecked());
}

void TCustomSeriesEditor::Button1Click() {
    // Shadow and emboss share one routine: the template argument picks the dialog, and the
    // accessor picks the object it works on.
    if (series_) EditLineEffect<TPlotShadowEditor>(*this, series_->Shadow());
}

void TCustomSeriesEditor::BEmbossClick() {
    if (series_) EditLineEffect<TPlotEmbossEditor>(*this, series_->Emboss());
}

// ---- TAreaSeriesEditor ------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TAreaSeriesEditor, TSeriesEditorForm)
QMX_END_CLASS()
// clang-format on

TAreaSeriesEditor::TAreaSeriesEditor(TComponent* owner) : TSeriesEditorForm(owner) {
    // Follows the scheme of the line editor: controls first, then handlers, and no value before
    // FormShow. The handlers are held off until then by the null series_ and the raised loading_.
    SetName("AreaSeriesEditor");
    SetClientWidth(380);
    SetClientHeight(200);
    SetAlign(alClient);
    SetBorderStyle(bsDialog);
    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 0, 0, 380, 200);
    PageControl1->SetAlign(alClient);
    TabOptions = EditorTabSheet(this, PageControl1, "TabOptions", "Options");
    TabStack = EditorTabSheet(this, PageControl1, "TabStack", "Stack");

    TWinControl* o = TabOptions;
    GBArea = MakeControl<TGroupBox>(this, o, "GBArea", 6, 2, 110, 62);
    GBArea->SetCaption("Area:");
    CBStairs = EditorCheckBox(this, GBArea, "CBStairs", "&Stairs", 8, 16, 90);
    CBInvStairs = EditorCheckBox(this, GBArea, "CBInvStairs", "Inverted", 8, 38, 90);
    CBSmoothed = EditorCheckBox(this, o, "CBSmoothed", "S&moothed", 8, 70, 100);
    BAreaLinesPen = LineEditorButton<TButtonPen>(this, o, "BAreaLinesPen", "Area &Lines...", 124, 8);
    BAreaLinePen = LineEditorButton<TButtonPen>(this, o, "BAreaLinePen", "&Border...", 124, 36);
    BPattern = LineEditorButton<TButton>(this, o, "BPattern", "&Pattern...", 124, 64);
    Button1 = LineEditorButton<TButton>(this, o, "Button1", "&Top...", 124, 92);
    GBTransp = MakeControl<TGroupBox>(this, o, "GBTransp", 6, 92, 110, 46);
    GBTransp->SetCaption("Tra&nsparency:");
    ETransp = MakeControl<TEdit>(this, GBTransp, "ETransp", 8, 16, 40, 21);
    UDTransp = EditorUpDownFor(this, GBTransp, ETransp, "UDTransp", 0, 100);
    CBDark3D = EditorCheckBox(this, o, "CBDark3D", "&Dark 3D", 8, 144, 100);
    GBColor = MakeControl<TGroupBox>(this, o, "GBColor", 222, 2, 150, 70);
    GBColor->SetCaption("Color:");
    CBColorEach = EditorCheckBox(this, GBColor, "CBColorEach", "Color &Each", 8, 16, 100);
    BAreaColor = LineEditorButton<TButtonColor>(this, GBColor, "BAreaColor", "&Color...", 8, 38);
    GBNulls = MakeControl<TGroupBox>(this, o, "GBNulls", 222, 78, 150, 46);
    GBNulls->SetCaption("Treat n&ulls:");
    CBNulls = EditorListCombo(this, GBNulls, "CBNulls", 8, 16, 130, {"Dont Paint", "Skip", "Ignore"});

    TWinControl* k = TabStack;
    RGMultiArea = MakeControl<TRadioGroup>(this, k, "RGMultiArea", 8, 6, 130, 80);
    RGMultiArea->SetCaption("&Multiple Areas:");
    // Added in the order of TMultiArea, since the index is cast to that type and back; "Stacked
    // 100%" is item 2.
    for (const char* i : {"None", "Stacked", "Stacked 100%"}) RGMultiArea->Items().Add(i);
    CBUseOrigin = EditorCheckBox(this, k, "CBUseOrigin", "&Use Origin", 150, 10, 100);
    LOrigin = EditorLabel(this, k, "LOrigin", "&Origin:", 150, 36, 40);
    EOrigin = MakeControl<TEdit>(this, k, "EOrigin", 196, 32, 60, 21);
    // FormShow and the change handler keep to these same limits, so a change here has to be made
    // in all three places.
    UDOrigin = EditorUpDownFor(this, k, EOrigin, "UDOrigin", -30000, 30000);
    GBGroup = MakeControl<TGroupBox>(this, k, "GBGroup", 150, 62, 110, 46);
    GBGroup->SetCaption("Stack &Group:");
    EGroup = MakeControl<TEdit>(this, GBGroup, "EGroup", 8, 16, 40, 21);
    UDGroup = EditorUpDownFor(this, GBGroup, EGroup, "UDGroup", 0, 100);

    // Tested at the moment of the event, so one lambda serves both the time before the first load
    // and every later series.
    auto on = [this] { return !loading_ && series_; };
    CBStairs->OnClick = [this, on](TObject&) {
        if (on()) series_->SetStairs(CBStairs->GetChecked());
        // As the series has it now.
        if (series_) CBInvStairs->SetEnabled(series_->GetStairs());
    };
    CBInvStairs->OnClick = [this, on](TObject&) {
        if (on()) series_->SetInvertedStairs(CBInvStairs->GetChecked());
    };
    CBSmoothed->OnClick = [this, on](TObject&) {
        if (on()) series_->SetSmoothed(CBSmoothed->GetChecked());
    };
    // "Pattern" and "Top" open the same dialog on two different brushes: AreaChartBrush() here,
    // Brush() for Button1.
    BPattern->OnClick = [this](TObject&) {
        if (series_) EditChartBrush(this, series_->AreaChartBrush(), Dialogs(), Bitmaps());
    };
    Button1->OnClick = [this](TObject&) {
        if (series_) EditChartBrush(this, series_->Brush(), Dialogs(), Bitmaps());
    };
    ETransp->OnChange = [this, on](TObject&) {
        if (on() && Showing())
            series_->SetTransparency(
                static_cast<TPlotTransparency>(std::clamp(EditorEditInt(*ETransp, UDTransp->GetPosition()), 0, 100)));
    };
    CBDark3D->OnClick = [this, on](TObject&) {
        if (on()) series_->SetDark3D(CBDark3D->GetChecked());
    };
    CBColorEach->OnClick = [this, on](TObject&) {
        if (!on()) return;
        series_->SetColorEachPoint(CBColorEach->GetChecked());
        // With a colour for each point a single area colour has no use, so its button is disabled.
        // The state is read back from the series after the write.
        BAreaColor->SetEnabled(!series_->GetColorEachPoint());
    };
    CBNulls->OnChange = [this, on](TObject&) {
        if (on() && CBNulls->GetItemIndex() >= 0)
            series_->SetTreatNulls(static_cast<TTreatNullsStyle>(CBNulls->GetItemIndex()));
    };
    RGMultiArea->OnClick = [this, on](TObject&) {
        // With no item selected the index is -1, which is no stacking mode.
        if (!on() || RGMultiArea->GetItemIndex() < 0) return;
        series_->SetMultiArea(static_cast<TMultiArea>(RGMultiArea->GetItemIndex()));
        UpdateStackGroupEnabled();
    };
    CBUseOrigin->OnClick = [this, on](TObject&) {
        if (on()) series_->SetUseYOrigin(CBUseOrigin->GetChecked());
        // The number box follows the check box during a load as well; only the write above is
        // skipped then.
        EOrigin->SetEnabled(CBUseOrigin->GetChecked());
        UDOrigin->SetEnabled(CBUseOrigin->GetChecked());
    };
    EOrigin->OnChange = [this](TObject&) {
        // Typed numbers beyond the limits are cut off: 40000 is stored as 30000.
        if (CanWriteNumber())
            series_->SetYOrigin(std::clamp(EditorEditInt(*EOrigin, UDOrigin->GetPosition()), -30000, 30000));
    };
    EGroup->OnChange = [this](TObject&) {
        if (CanWriteNumber()) series_->SetStackGroup(std::clamp(EditorEditInt(*EGroup, UDGroup->GetPosition()), 0, 100));
    };
    OnShow = [this](TObject&) { FormShow(); };
    PageControl1->SetActivePage(TabOptions);
}

TAreaSeriesEditor::~TAreaSeriesEditor() {
    // The two references are independent, so either tab may be missing or already gone.
    pointerTab_.Free(*this);
    gradientTab_.Free(*this);
}

void TAreaSeriesEditor::Notification(TComponent* component, TOperation operation) {
    TSeriesEditorForm::Notification(component, operation);
    // Only a removal matters here; both references then compare the component with the form they
    // hold.
    if (operation != opRemove) return;
    pointerTab_.Removed(component);
    gradientTab_.Removed(component);
}

TSeriesPointerEditor* TAreaSeriesEditor::PointerTab() const {
    return dynamic_cast<TSeriesPointerEditor*>(pointerTab_.Get());
}

// Null until FormShow has inserted the tab, which it does only when the editor has a parent.
TPlotGradientEditor* TAreaSeriesEditor::GradientTab() const {
    return dynamic_cast<TPlotGradientEditor*>(gradientTab_.Get());
}

// The test for the origin and group boxes: loading is over, a series is at hand and the page is on
// screen. Check boxes and lists do without the last condition.
bool TAreaSeriesEditor::CanWriteNumber() const { return !loading_ && series_ && Showing(); }

void TAreaSeriesEditor::UpdateStackGroupEnabled() {
    if (!series_) return;
    TControl* group[] = {GBGroup, EGroup, UDGroup};
    // A stack group matters only among stacked areas. The test asks the series and not the radio
    // group, so it holds both after a click and during a load.
    EnableControlArray(series_->GetMultiArea() != maNone, group);
}

void TAreaSeriesEditor::FormShow() {
    series_ = dynamic_cast<TAreaSeries*>(EditedObject);
    if (!series_) return;
    // The page takes edits once loaded, however the load ends.
    loading_ = false;
    // Finds the false set above and returns to it however the function is left, an exception
    // included.
    TValueScope loading(loading_, true);
    IDialogService* dialogs = Dialogs();
    for (TButtonPen* b : {BAreaLinesPen, BAreaLinePen}) b->Dialogs = dialogs;
    BAreaColor->SetDialogs(dialogs);
    CBStairs->SetChecked(series_->GetStairs());
    CBInvStairs->SetChecked(series_->GetInvertedStairs());
    // Taken from the series rather than from the box, the same rule as in the click handler.
    CBInvStairs->SetEnabled(series_->GetStairs());
    CBSmoothed->SetChecked(series_->GetSmoothed());
    BAreaLinesPen->LinkPen(&series_->AreaLinesPen());
    BAreaLinePen->LinkPen(&series_->LinePen());
    UDTransp->SetPosition(series_->GetTransparency());
    CBDark3D->SetChecked(series_->GetDark3D());
    CBColorEach->SetChecked(series_->GetColorEachPoint());
    BAreaColor->SetEnabled(!series_->GetColorEachPoint());
    CBNulls->SetItemIndex(static_cast<int>(series_->GetTreatNulls()));
    RGMultiArea->SetItemIndex(static_cast<int>(series_->GetMultiArea()));
    CBUseOrigin->SetChecked(series_->GetUseYOrigin());
    EOrigin->SetEnabled(series_->GetUseYOrigin());
    UDOrigin->SetEnabled(series_->GetUseYOrigin());
    // The up-down holds whole numbers, so the origin is first clamped, which keeps it within int,
    // and then rounded: 2.5 shows as 3 and 50000.0 as 30000. As loading_ is raised, the series
    // keeps its exact value.
    UDOrigin->SetPosition(static_cast<int>(std::lround(std::clamp(series_->GetYOrigin(), -30000.0, 30000.0))));
    UDGroup->SetPosition(series_->GetStackGroup());
    UpdateStackGroupEnabled();
    // The callback below holds this plain pointer, which the next load replaces; until then the
    // series has to outlive the button's use of it.
    TAreaSeries* s = series_;
    // clDefault means that the area has no colour of its own, so the button then shows the series
    // colour.
    BAreaColor->GetColorCallback = [s] {
        return s->GetAreaColor() == clDefault ? s->GetSeriesColor() : s->GetAreaColor();
    };
    BAreaColor->LinkProperty(series_, "SeriesColor");
    if (!pointerTab_.Get()) pointerTab_.Set(*this, InsertPointerEditorTab(*this, series_, "Point"));
    // The gradient page is inserted once, and only while the editor has a parent to put the tab
    // into.
    if (!gradientTab_.Get() && GetParent()) {
        auto* gradient = dynamic_cast<TCustomPlotGradient*>(series_->GetGradient());
        auto* editor = dynamic_cast<TPlotGradientEditor*>(InsertSeriesEditorTab(
            *this, TPlotGradientEditor::StaticClassInfo(), gradient, "Gradient", 2));
        // The cast gives null if no gradient page came back; the reference then stays empty and
        // the next show tries again.
        if (editor) {
            editor->PanelBottom->SetVisible(false);
            editor->SetDialogs(dialogs);
        }
        gradientTab_.Set(*this, editor);
    }
}

}  // namespace qmx
