/*
 * Builds two property pages for a bar series and keeps them in step with it. Each constructor
 * creates the controls and wires their handlers; FormShow later takes the series from EditedObject
 * and copies its values into the controls. loading_ is true during that copy, so the change events
 * it raises do not write back to the series, while a user's edit goes straight to it. The bar page
 * also hosts shadow and emboss editors and adds the stacking page as a tab, created when it is
 * first shown with a bar series.
 */
#include "charts/editor/series_editors/bar_editors_p.h"

#include <algorithm>
#include <iterator>

#include "charts/canvas/utilities.h"
#include "charts/editor/brush_dialog_p.h"
#include "charts/editor/gradient_editor_p.h"
#include "charts/editor/shadow_editor_p.h"
#include "charts/series/bar_series.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// The position in this list is the number of the TBarStyle value: the combo's index is cast to the
// enum and back, so a style added or moved here must match the enum's order.
constexpr const char* kBarStyleItems[] = {"Rectangle", "Pyramid", "Invert. Pyramid", "Cylinder",    "Ellipse",
                                          "Arrow",     "Rect. Gradient", "Cone",      "Bevel",       "Slant Cube",
                                          "Diamond",   "Invert. Arrow",  "Invert. Cone"};
constexpr int kBarStyleItemCount = static_cast<int>(std::size(kBarStyleItems));

// Makes one row of label, edit and up-down. The up-down comes last because it is tied to the edit;
// it is returned, while the other two go out through the pointers, which must not be null.
TUpDown* BarEditorNumber(TComponent* owner, TWinControl* parent, const char* label, const char* labelName,
                         const char* edit, const char* ud, int top, int min, int max, TLabel** labelOut,
                         TEdit** editOut) {
    *labelOut = EditorLabel(owner, parent, labelName, label, 8, top + 4, 90);
    *editOut = MakeControl<TEdit>(owner, parent, edit, 104, top, 40, 21);
    return EditorUpDownFor(owner, parent, *editOut, ud, min, max, min);
}

}  // namespace

// ---- TStackBarSeriesEditor --------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TStackBarSeriesEditor, TSeriesEditorForm)
QMX_END_CLASS()
// clang-format on

TStackBarSeriesEditor::TStackBarSeriesEditor(TComponent* owner) : TSeriesEditorForm(owner) {
    SetName("StackBarSeriesEditor");
    SetClientWidth(300);
    SetClientHeight(150);
    SetAlign(alClient);
    RGMultiBar = MakeControl<TRadioGroup>(this, this, "RGMultiBar", 8, 4, 130, 140);
    RGMultiBar->SetCaption("&Multiple Bar:");
    // Same order as TMultiBar, since the chosen index is cast to it and FormShow casts the value
    // back.
    for (const char* i : {"None", "Side", "Stacked", "Stacked 100%", "Side All", "Self Stack"})
        RGMultiBar->Items().Add(i);
    CBYOrigin = EditorCheckBox(this, this, "CBYOrigin", "Use &Origin:", 150, 10, 90);
    EYOrigin = MakeControl<TEdit>(this, this, "EYOrigin", 150, 30, 100, 21);
    LGroup = EditorLabel(this, this, "LGroup", "&Stack Group:", 150, 64, 80);
    EGroup = MakeControl<TEdit>(this, this, "EGroup", 150, 80, 40, 21);
    UDGroup = EditorUpDownFor(this, this, EGroup, "UDGroup", 0, 100);

    RGMultiBar->OnClick = [this](TObject&) {
        if (loading_ || !series_ || RGMultiBar->GetItemIndex() < 0) return;
        series_->SetMultiBar(static_cast<TMultiBar>(RGMultiBar->GetItemIndex()));
        UpdateStackGroupEnabled();
    };
    CBYOrigin->OnClick = [this](TObject&) {
        if (loading_ || !series_) return;
        series_->SetUseYOrigin(CBYOrigin->GetChecked());
        EYOrigin->SetEnabled(series_->GetUseYOrigin());
        if (EYOrigin->GetEnabled() && EYOrigin->Showing()) EYOrigin->SetFocus();
    };
    EYOrigin->OnChange = [this](TObject&) {
        if (loading_ || !series_) return;
        // Text that is not (yet) a number keeps the origin.
        series_->SetYOrigin(StrToFloatDef(EYOrigin->GetText(), series_->GetYOrigin()));
    };
    EGroup->OnChange = [this](TObject&) {
        // Showing is asked here as well, so text that changes while the page is hidden does not
        // reach the series.
        if (loading_ || !series_ || !Showing()) return;
        // The clamp repeats the up-down's range, because typed text can lie outside it: 250 is
        // stored as 100.
        series_->SetStackGroup(std::clamp(EditorEditInt(*EGroup, UDGroup->GetPosition()), 0, 100));
    };
    OnShow = [this](TObject&) { FormShow(); };
}

// The group can be edited for mbStacked and mbStacked100 only; the other modes, self stacking
// included, switch both controls off. It does not look at loading_, so FormShow can use it during
// the load.
void TStackBarSeriesEditor::UpdateStackGroupEnabled() {
    if (!series_) return;
    const bool stacked = series_->GetMultiBar() == mbStacked || series_->GetMultiBar() == mbStacked100;
    UDGroup->SetEnabled(stacked);
    EGroup->SetEnabled(stacked);
}

void TStackBarSeriesEditor::FormShow() {
    // An object that is not a bar series leaves series_ null: the load stops before it touches a
    // control, and the handlers then do nothing.
    series_ = dynamic_cast<TCustomBarSeries*>(EditedObject);
    if (!series_) return;
    // The page takes edits once loaded, however the load ends.
    loading_ = false;
    // Setting the controls below can fire their handlers; with loading_ true those return at once.
    // The false assigned just before is the value the scope puts back.
    TValueScope loading(loading_, true);
    CBYOrigin->SetChecked(series_->GetUseYOrigin());
    EYOrigin->SetText(FloatToStr(series_->GetYOrigin()));
    // Set by hand, as the CBYOrigin handler that otherwise does it returns early during the load.
    EYOrigin->SetEnabled(series_->GetUseYOrigin());
    RGMultiBar->SetItemIndex(static_cast<int>(series_->GetMultiBar()));
    UDGroup->SetPosition(series_->GetStackGroup());
    UpdateStackGroupEnabled();
}

// ---- TBarSeriesEditor -------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TBarSeriesEditor, TSeriesEditorForm)
QMX_END_CLASS()
// clang-format on

TBarSeriesEditor::TBarSeriesEditor(TComponent* owner) : TSeriesEditorForm(owner) {
    SetName("BarSeriesEditor");
    SetClientWidth(330);
    SetClientHeight(190);
    SetAlign(alClient);
    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 0, 0, 330, 190);
    PageControl1->SetAlign(alClient);
    TabFormat = EditorTabSheet(this, PageControl1, "TabFormat", "Format");
    TabSize = EditorTabSheet(this, PageControl1, "TabSize", "Size");
    TabShadow = EditorTabSheet(this, PageControl1, "TabShadow", "Shadow");
    TabEmboss = EditorTabSheet(this, PageControl1, "TabEmboss", "Emboss");
    TabBorder = EditorTabSheet(this, PageControl1, "TabBorder", "Border");

    TWinControl* f = TabFormat;
    LBarStyle = EditorLabel(this, f, "LBarStyle", "St&yle:", 8, 12, 40);
    CBBarStyle = MakeControl<TComboFlat>(this, f, "CBBarStyle", 52, 8, 120, 21);
    CBBarStyle->SetStyle(csDropDownList);
    for (const char* i : kBarStyleItems) CBBarStyle->Items().Add(i);
    BBarBrush = MakeControl<TButton>(this, f, "BBarBrush", 184, 6, 90, 25);
    BBarBrush->SetCaption("&Pattern...");
    CBColorEach = EditorCheckBox(this, f, "CBColorEach", "Color &Each", 8, 40, 90);
    BBarColor = MakeControl<TButtonColor>(this, f, "BBarColor", 184, 34, 90, 25);
    BBarColor->SetCaption("&Color...");
    BGradient = MakeControl<TButton>(this, f, "BGradient", 184, 62, 90, 25);
    BGradient->SetCaption("&Gradient...");
    BTickLines = MakeControl<TButtonPen>(this, f, "BTickLines", 184, 90, 90, 25);
    BTickLines->SetCaption("&Tick lines...");
    CBDarkBar = EditorCheckBox(this, f, "CBDarkBar", "&Dark Bar 3D Sides", 8, 62, 130);
    CBRelative = EditorCheckBox(this, f, "CBRelative", "&Relative Gradient", 8, 84, 130);
    LTransp = EditorLabel(this, f, "LTransp", "&Transparency:", 8, 110, 80);
    TBTransp = MakeControl<TTrackBar>(this, f, "TBTransp", 4, 126, 140, 25);
    TBTransp->SetMax(100);
    TBTransp->SetFrequency(10);

    TWinControl* z = TabSize;
    // The ranges given here are repeated in the clamps of the edits' handlers below, so change
    // both together. Edit1 holds the depth percentage and Edit2, on the border tab, the dark
    // border value.
    UDBarWidth = BarEditorNumber(this, z, "% Bar &Width:", "LBarWidth", "SEBarwidth", "UDBarWidth", 8, 1, 100,
                                 &LBarWidth, &SEBarwidth);
    UDBarOffset = BarEditorNumber(this, z, "% Bar O&ffset:", "LBarOffset", "SEBarOffset", "UDBarOffset", 36, -100,
                                  100, &LBarOffset, &SEBarOffset);
    UDDepth = BarEditorNumber(this, z, "% Bar &Depth:", "LDepth", "Edit1", "UDDepth", 64, 1, 100, &LDepth, &Edit1);
    CBBarSideMargins = EditorCheckBox(this, z, "CBBarSideMargins", "Bar S&ide Margins", 8, 96, 130);
    CBMarksAutoPosition = EditorCheckBox(this, z, "CBMarksAutoPosition", "&Auto Mark Position", 8, 118, 130);
    cbMarksOnBar = EditorCheckBox(this, z, "cbMarksOnBar", "&Marks on Bar", 170, 8, 120);
    Llocation = EditorLabel(this, z, "Llocation", "&Location:", 170, 32, 60);
    cbLocation = MakeControl<TComboFlat>(this, z, "cbLocation", 170, 48, 90, 21);
    cbLocation->SetStyle(csDropDownList);
    for (const char* i : {"start", "center", "end"}) cbLocation->Items().Add(i);

    TWinControl* b = TabBorder;
    BBarPen = MakeControl<TButtonPen>(this, b, "BBarPen", 8, 8, 90, 25);
    BBarPen->SetCaption("&Border...");
    UDBevel = BarEditorNumber(this, b, "Be&vel size:", "LBevel", "EBevel", "UDBevel", 40, 0, 100, &LBevel, &EBevel);
    UDDarkPen = BarEditorNumber(this, b, "Dark Border:", "LDarkPen", "Edit2", "UDDarkPen", 68, 0, 255, &LDarkPen,
                                &Edit2);

    // Captures this, so each handler that copies it tests loading_ and series_ as they are at the
    // time of the event, not as they were in the constructor.
    auto on = [this] { return !loading_ && series_; };
    CBBarStyle->OnChange = [this, on](TObject&) {
        if (!on() || CBBarStyle->GetItemIndex() < 0) return;
        series_->SetBarStyle(static_cast<TBarStyle>(CBBarStyle->GetItemIndex()));
        UpdateBevelEnabled();
    };
    BBarBrush->OnClick = [this](TObject&) {
        // Opens a dialog on the series' own brush and needs no loading check, since filling the
        // controls does not click this button.
        if (series_) EditChartBrush(this, series_->BarBrush(), Dialogs(), Bitmaps());
    };
    CBColorEach->OnClick = [this, on](TObject&) {
        if (!on()) return;
        series_->SetColorEachPoint(CBColorEach->GetChecked());
        // A single series colour has no use while each point has its own, so the button is off
        // then.
        BBarColor->SetEnabled(!series_->GetColorEachPoint());
        BBarColor->Invalidate();
    };
    BGradient->OnClick = [this](TObject&) {
        if (series_) EditGradient(this, &series_->Gradient(), true, false, Dialogs());
    };
    CBDarkBar->OnClick = [this, on](TObject&) {
        if (on()) series_->SetDark3D(CBDarkBar->GetChecked());
    };
    CBRelative->OnClick = [this, on](TObject&) {
        if (on()) series_->SetGradientRelative(CBRelative->GetChecked());
    };
    TBTransp->OnChange = [this, on](TObject&) {
        if (on()) series_->SetTransparency(static_cast<TPlotTransparency>(TBTransp->GetPosition()));
    };
    SEBarwidth->OnChange = [this](TObject&) {
        // The series is given 1 to 100 whatever is typed, so 0 becomes 1 and 250 becomes 100.
        if (CanWriteNumber())
            series_->SetBarWidthPercent(std::clamp(EditorEditInt(*SEBarwidth, UDBarWidth->GetPosition()), 1, 100));
    };
    SEBarOffset->OnChange = [this](TObject&) {
        if (CanWriteNumber())
            series_->SetOffsetPercent(std::clamp(EditorEditInt(*SEBarOffset, UDBarOffset->GetPosition()), -100, 100));
    };
    Edit1->OnChange = [this](TObject&) {
        if (CanWriteNumber())
            series_->SetDepthPercent(std::clamp(EditorEditInt(*Edit1, UDDepth->GetPosition()), 1, 100));
    };
    CBBarSideMargins->OnClick = [this, on](TObject&) {
        if (on()) series_->SetSideMargins(CBBarSideMargins->GetChecked());
    };
    CBMarksAutoPosition->OnClick = [this, on](TObject&) {
        if (on()) series_->SetAutoMarkPosition(CBMarksAutoPosition->GetChecked());
    };
    cbMarksOnBar->OnClick = [this](TObject&) { cbMarksOnBarClick(); };
    cbLocation->OnChange = [this](TObject&) { cbLocationChange(); };
    EBevel->OnChange = [this](TObject&) {
        if (CanWriteNumber())
            series_->SetBevelSize(std::clamp(EditorEditInt(*EBevel, UDBevel->GetPosition()), 0, 100));
    };
    Edit2->OnChange = [this](TObject&) {
        if (CanWriteNumber())
            series_->SetDarkPen(std::clamp(EditorEditInt(*Edit2, UDDarkPen->GetPosition()), 0, 255));
    };
    OnShow = [this](TObject&) { FormShow(); };
    PageControl1->SetActivePage(TabFormat);
}

TBarSeriesEditor::~TBarSeriesEditor() { stackTab_.Free(*this); }

void TBarSeriesEditor::Notification(TComponent* component, TOperation operation) {
    TSeriesEditorForm::Notification(component, operation);
    // Tells the holder when a component goes, so it does not hang on to a stack page that was
    // freed elsewhere.
    if (operation == opRemove) stackTab_.Removed(component);
}

TStackBarSeriesEditor* TBarSeriesEditor::StackTab() const {
    return dynamic_cast<TStackBarSeriesEditor*>(stackTab_.Get());
}

// Adds Showing to the test the other handlers use: the text of a number edit can also change while
// the page is off screen, and that must not reach the series.
bool TBarSeriesEditor::CanWriteNumber() const { return !loading_ && series_ && Showing(); }

// The bevel size is offered for the bevel style alone, so its label, edit and up-down go on and
// off together. Runs after a style is picked and again during each load.
void TBarSeriesEditor::UpdateBevelEnabled() {
    if (!series_) return;
    TControl* bevel[] = {LBevel, EBevel, UDBevel};
    EnableControlArray(series_->GetBarStyle() == bsBevel, bevel);
}

void TBarSeriesEditor::cbMarksOnBarClick() {
    if (loading_ || !series_) return;
    series_->SetMarksOnBar(cbMarksOnBar->GetChecked());
    Llocation->SetEnabled(cbMarksOnBar->GetChecked());
    cbLocation->SetEnabled(cbMarksOnBar->GetChecked());
    // Writes the shown location along with the switch, so series and combo agree as soon as marks
    // go on the bar; with no item chosen the location stays.
    cbLocationChange();
}

void TBarSeriesEditor::cbLocationChange() {
    if (loading_ || !series_ || cbLocation->GetItemIndex() < 0) return;
    series_->SetMarksLocation(static_cast<TMarksLocation>(cbLocation->GetItemIndex()));
}

void TBarSeriesEditor::FormShow() {
    series_ = dynamic_cast<TCustomBarSeries*>(EditedObject);
    if (!series_) return;
    // The page takes edits once loaded, however the load ends.
    loading_ = false;
    TValueScope loading(loading_, true);
    IDialogService* dialogs = Dialogs();
    for (TButtonPen* p : {BBarPen, BTickLines}) p->Dialogs = dialogs;
    BBarColor->SetDialogs(dialogs);
    // kBarStyleItems has 13 entries, so style 12 selects Invert. Cone while 13 or above selects
    // -1, which the change handler ignores; the series keeps its style until the user picks
    // another.
    const int style = static_cast<int>(series_->GetBarStyle());
    // A style the list does not offer shows no item.
    CBBarStyle->SetItemIndex(style < kBarStyleItemCount ? style : -1);
    UDBarWidth->SetPosition(series_->GetBarWidthPercent());
    UDBarOffset->SetPosition(series_->GetOffsetPercent());
    UDDepth->SetPosition(series_->GetDepthPercent());
    CBColorEach->SetChecked(series_->GetColorEachPoint());
    CBMarksAutoPosition->SetChecked(series_->GetAutoMarkPosition());
    CBDarkBar->SetChecked(series_->GetDark3D());
    CBBarSideMargins->SetChecked(series_->GetSideMargins());
    BBarPen->LinkPen(&series_->BarPen());
    BTickLines->LinkPen(&series_->TickLines());
    UDBevel->SetPosition(series_->GetBevelSize());
    UDDarkPen->SetPosition(series_->GetDarkPen());
    CBRelative->SetChecked(series_->GetGradientRelative());
    TBTransp->SetPosition(series_->GetTransparency());
    // The shadow and emboss editors are made once, on the first load, and after that only pointed
    // at the current series' shadow and emboss.
    if (!shadowEditor_) shadowEditor_ = InsertShadowEditor(*TabShadow, dialogs);
    shadowEditor_->RefreshShadow(&series_->Shadow());
    if (!embossEditor_) embossEditor_ = InsertEmbossEditor(*TabEmboss, dialogs);
    embossEditor_->RefreshShadow(&series_->Emboss());
    cbMarksOnBar->SetChecked(series_->GetMarksOnBar());
    // The click handler that ties these two to the box returns early while loading, so their state
    // is set here.
    Llocation->SetEnabled(series_->GetMarksOnBar());
    cbLocation->SetEnabled(series_->GetMarksOnBar());
    cbLocation->SetItemIndex(static_cast<int>(series_->GetMarksLocation()));
    UpdateBevelEnabled();
    // The colour is linked by property name, so the string must match the one the series class
    // publishes.
    BBarColor->LinkProperty(series_, "SeriesColor");
    BBarColor->SetEnabled(!series_->GetColorEachPoint());
    if (BBarColor->GetEnabled()) BBarColor->Invalidate();
    // A stack page that is already there is kept, so showing the form again does not add a second
    // Stack tab.
    if (!stackTab_.Get())
        stackTab_.Set(*this, InsertSeriesEditorTab(*this, TStackBarSeriesEditor::StaticClassInfo(), series_, "Stack", 1));
}

}  // namespace qmx
