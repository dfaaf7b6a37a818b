/*
 * Builds the gradient dialog and its button, and carries values between a gradient and the
 * controls. SetGradient links a gradient, copies it into backup_ and fills the controls; after
 * that the handlers write user input straight into the gradient. While loading_ is true, control
 * changes made by code are not written back, and angleSync_ does the same between the angle
 * controls. A dialog receives its gradient in EditedObject and loads it in FormShow, while an
 * embedded editor already holds it in gradient_. TButtonGradient creates a dialog per click and
 * destroys it when the modal run ends.
 */
#include "charts/editor/gradient_editor_p.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "charts/canvas/effects.h"
#include "charts/editor/series_gallery.h"
#include "charts/engine/chart.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// ---- presets --------------------------------------------------------------------------------
namespace {
// Red sits in the low byte and blue in the third: Rgb(210, 223, 221) gives 0xDDDFD2. Nothing is
// masked, so a component outside 0 to 255 would spill into its neighbours.
constexpr TColor Rgb(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }

// One row of the preset table. Mid may be clNone, which stands for no middle colour, as in "Hot";
// Balance lies in the 0 to 100 range that SBBalance offers.
struct TGradientPreset {
    const char* Name;
    TColor Start, Mid, End;
    int Balance;
    TGradientDirection Direction;
};

// The table must have exactly kGradientPresetCount rows. A row too many does not compile, but a
// row too few leaves a null Name, which the string comparison in GradientPresetIndex cannot take.
constexpr TGradientPreset kPresets[kGradientPresetCount] = {
    {"Caribe Sun", Rgb(210, 223, 221), Rgb(151, 10, 245), Rgb(244, 128, 11), 50, gdTopBottom},
    {"Business", Rgb(192, 192, 192), Rgb(255, 255, 255), Rgb(128, 128, 128), 50, gdTopBottom},
    {"Hot", Rgb(255, 0, 0), clNone, Rgb(255, 255, 0), 50, gdTopBottom},
    {"Ace", Rgb(0, 0, 0), Rgb(128, 128, 255), Rgb(0, 0, 0), 74, gdBottomTop},
    {"Farm", Rgb(213, 106, 0), Rgb(255, 255, 255), Rgb(196, 98, 0), 4, gdBottomTop},
    {"Sea", Rgb(128, 255, 255), Rgb(128, 128, 255), Rgb(0, 0, 128), 55, gdBottomTop},
    {"Night", Rgb(255, 255, 255), Rgb(64, 0, 128), Rgb(0, 0, 0), 40, gdTopBottom},
    {"Space", Rgb(32, 3, 165), Rgb(64, 0, 128), Rgb(255, 255, 255), 50, gdFromTopLeft},
    {"Golf", Rgb(2, 153, 21), Rgb(192, 192, 192), Rgb(134, 249, 217), 50, gdTopBottom},
    {"Funky", Rgb(129, 56, 189), Rgb(122, 96, 135), Rgb(133, 235, 82), 50, gdTopBottom},
    {"Sunset", Rgb(6, 90, 184), Rgb(175, 216, 167), Rgb(66, 16, 0), 50, gdTopBottom},
    {"Rainbow", Rgb(232, 30, 161), Rgb(85, 131, 15), Rgb(26, 1, 221), 50, gdTopBottom},
    {"Pastel", Rgb(137, 116, 36), Rgb(246, 145, 148), Rgb(157, 139, 253), 50, gdTopBottom},
    {"Tropical", Rgb(75, 65, 154), Rgb(243, 47, 115), Rgb(97, 215, 32), 50, gdTopBottom},
    {"Sea 2", Rgb(28, 3, 76), Rgb(225, 203, 186), Rgb(249, 30, 41), 50, gdTopBottom},
    {"Desert", Rgb(183, 95, 38), Rgb(133, 113, 206), Rgb(87, 68, 96), 50, gdTopBottom},
    {"Clear day", Rgb(234, 243, 255), Rgb(233, 230, 224), Rgb(255, 219, 206), 50, gdTopBottom},
};

// The position of a name is the numeric value of its TGradientDirection: the combo index and the
// sample's Tag are both cast to that type. Reordering the names without the enumeration would pick
// the wrong direction.
constexpr const char* kDirectionNames[] = {"Top Bottom",  "Bottom Top",    "Left Right",       "Right Left",
                                           "From Center", "From Top Left", "From Bottom Left", "Radial",
                                           "Diagonal Up", "Diagonal Down"};
// Must equal the number of names above, since BuildDirectionGallery indexes them up to this count
// while the combo is filled from the array itself.
constexpr int kDirectionCount = 10;
}  // namespace

std::string_view GradientPresetName(int index) {
    // An index outside the table gives an empty view, not an error.
    return index >= 0 && index < kGradientPresetCount ? kPresets[index].Name : std::string_view{};
}

// The match is exact and case-sensitive: "Hot" gives 2, "hot" gives -1. The -1 can go straight to
// ApplyGradientPreset, which ignores it.
int GradientPresetIndex(std::string_view name) {
    for (int i = 0; i < kGradientPresetCount; ++i)
        if (name == kPresets[i].Name) return i;
    return -1;
}

// keepDirection only decides whether the intermediate top-bottom step is made; the row's own
// direction is written last in either case. Visibility, angle and radial offsets are not part of a
// preset and get no call here.
void ApplyGradientPreset(TCustomPlotGradient& gradient, bool keepDirection, int index) {
    if (index < 0 || index >= kGradientPresetCount) return;
    const TGradientPreset& p = kPresets[index];
    gradient.SetStartColor(p.Start);
    gradient.SetMidColor(p.Mid);
    gradient.SetEndColor(p.End);
    // A middle colour on a corner or centre fill: the linear direction first.
    if (p.Mid != clNone && !keepDirection) gradient.SetDirection(gdTopBottom);
    gradient.SetDirection(p.Direction);
    gradient.SetBalance(p.Balance);
}

// ---- TPreviewGradient -----------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPreviewGradient, TCustomPlotPanelExtended)
QMX_END_CLASS()
// clang-format on

TPreviewGradient::TPreviewGradient(TComponent* owner, const TChartCanvasLibrary* library)
    : TCustomPlotPanelExtended(owner, library) {
    SetView3D(false);
    SetBevelOuter(bvNone);
}

// ---- TPlotGradientEditor --------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPlotGradientEditor, TEditorForm)
QMX_END_CLASS()
// clang-format on

namespace {}  // namespace

TPlotGradientEditor::TPlotGradientEditor(TComponent* owner)
    : TEditorForm(owner), library_(std::make_unique<TChartCanvasLibrary>()) {
    // The effects go into the library before Preview and the direction samples are created with a
    // pointer to it.
    InstallChartEffects(*library_);
    SetName("PlotGradientEditor");
    SetCaption("Gradient Editor");
    SetClientWidth(330);
    SetClientHeight(262);
    PanelTop = MakeControl<TPanel>(this, this, "PanelTop", 0, 0, 330, 33);
    PanelTop->SetAlign(alTop);
    PanelTop->SetBevelOuter(bvNone);
    CBVisible = MakeControl<TCheckBox>(this, PanelTop, "CBVisible", 8, 8, 80, 17);
    CBVisible->SetCaption("&Visible");
    Label1 = EditorLabel(this, PanelTop, "Label1", "&Direction:", 100, 10, 55);
    CBDirection = MakeControl<TComboFlat>(this, PanelTop, "CBDirection", 160, 6, 160, 21);
    CBDirection->DropDownCount = 10;
    for (const char* d : kDirectionNames) CBDirection->Items().Add(d);

    PanelBottom = MakeControl<TPanel>(this, this, "PanelBottom", 0, 226, 330, 36);
    PanelBottom->SetAlign(alBottom);
    PanelBottom->SetBevelOuter(bvNone);
    BOk = MakeControl<TButton>(this, PanelBottom, "BOk", 166, 6, 75, 25);
    BOk->SetCaption("OK");
    BOk->SetDefault(true);
    // OK needs no handler: the edits are already in the gradient, so closing with mrOk is enough.
    BOk->ModalResult = mrOk;
    BCancel = MakeControl<TButton>(this, PanelBottom, "BCancel", 248, 6, 75, 25);
    BCancel->SetCaption("Cancel");
    // No ModalResult is set on this button. BCancelClick has to restore the gradient first and
    // then sets mrCancel itself.
    BCancel->Cancel = true;

    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 0, 33, 330, 193);
    PageControl1->SetAlign(alClient);
    TabDefault = EditorTabSheet(this, PageControl1, "TabDefault", "Default");
    TabColors = EditorTabSheet(this, PageControl1, "TabColors", "Colors");
    TabOptions = EditorTabSheet(this, PageControl1, "TabOptions", "Options");
    TabDirections = EditorTabSheet(this, PageControl1, "TabDirections", "Directions");
    TabSubGradient = EditorTabSheet(this, PageControl1, "TabSubGradient", "SubGradient");

    Gallery = MakeControl<TListBox>(this, TabDefault, "Gallery", 4, 4, 110, 156);
    Gallery->SetAlign(alLeft);
    // Gallery must exist by now, because the method fills it directly.
    FillGradientPresetList();
    Preview = new TPreviewGradient(this, library_.get());
    Preview->SetName("Preview");
    Preview->SetParent(TabDefault);
    Preview->SetAlign(alClient);
    Preview->GetGradient()->SetVisible(true);

    BStart = MakeControl<TButtonColor>(this, TabColors, "BStart", 12, 12, 90, 25);
    BStart->SetCaption("&Start...");
    BMid = MakeControl<TButtonColor>(this, TabColors, "BMid", 12, 48, 90, 25);
    BMid->SetCaption("&Middle...");
    CBMid = MakeControl<TCheckBox>(this, TabColors, "CBMid", 112, 52, 90, 17);
    CBMid->SetCaption("&No Middle");
    BEnd = MakeControl<TButtonColor>(this, TabColors, "BEnd", 12, 84, 90, 25);
    BEnd->SetCaption("&End...");
    BSwap = MakeControl<TButton>(this, TabColors, "BSwap", 112, 84, 75, 25);
    BSwap->SetCaption("S&wap");

    Label4 = EditorLabel(this, TabOptions, "Label4", "&Balance:", 8, 12, 50);
    SBBalance = MakeControl<TScrollBar>(this, TabOptions, "SBBalance", 64, 10, 160, 17);
    SBBalance->SetParams(50, 0, 100);
    LabelBalance = EditorLabel(this, TabOptions, "LabelBalance", "50 %", 232, 12, 50);
    Label6 = EditorLabel(this, TabOptions, "Label6", "&Angle:", 8, 40, 50);
    EAngle = MakeControl<TEdit>(this, TabOptions, "EAngle", 64, 36, 40, 21);
    UDAngle = MakeControl<TUpDown>(this, TabOptions, "UDAngle", 104, 36, 15, 21);
    // The same 0 to 360 limits apply to UDAngle, TBAngle and the clamp in AngleChange; change them
    // together. The up-down has no handler of its own. It is tied to EAngle, whose OnChange leads
    // to AngleChange(false).
    UDAngle->SetMin(0);
    UDAngle->SetMax(360);
    UDAngle->SetPosition(0);
    UDAngle->SetAssociate(EAngle);
    TBAngle = MakeControl<TTrackBar>(this, TabOptions, "TBAngle", 128, 34, 150, 24);
    TBAngle->SetMin(0);
    TBAngle->SetMax(360);
    TBAngle->SetFrequency(45);
    GBRadial = MakeControl<TGroupBox>(this, TabOptions, "GBRadial", 8, 66, 300, 90);
    GBRadial->SetCaption("Radial offset:");
    Label2 = EditorLabel(this, GBRadial, "Label2", "&Horiz:", 8, 22, 40);
    TrackBar1 = MakeControl<TTrackBar>(this, GBRadial, "TrackBar1", 52, 16, 190, 24);
    TrackBar1->SetMin(-300);
    TrackBar1->SetMax(300);
    TrackBar1->SetFrequency(50);
    LRadialX = EditorLabel(this, GBRadial, "LRadialX", "0", 248, 22, 40);
    Label3 = EditorLabel(this, GBRadial, "Label3", "&Vert:", 8, 56, 40);
    TrackBar2 = MakeControl<TTrackBar>(this, GBRadial, "TrackBar2", 52, 50, 190, 24);
    TrackBar2->SetMin(-300);
    TrackBar2->SetMax(300);
    TrackBar2->SetFrequency(50);
    LRadialY = EditorLabel(this, GBRadial, "LRadialY", "0", 248, 56, 40);

    Label5 = EditorLabel(this, TabSubGradient, "Label5", "&Transparency:", 8, 44, 75);
    SBTransp = MakeControl<TScrollBar>(this, TabSubGradient, "SBTransp", 88, 42, 160, 17);
    SBTransp->SetParams(50, 0, 100);
    CBSubVisible = MakeControl<TCheckBox>(this, TabSubGradient, "CBSubVisible", 8, 12, 80, 17);
    CBSubVisible->SetCaption("&Visible");
    BSubEdit = MakeControl<TButtonGradient>(this, TabSubGradient, "BSubEdit", 8, 72, 90, 25);
    BSubEdit->SetCaption("&Edit...");

    // The handlers are attached after the controls have been created and given their ranges.
    // SBBalanceChange and TrackBarRadialChange write their labels before checking loading_ or
    // gradient_, so an event raised earlier, such as by SBBalance->SetParams, could reach a label
    // pointer that is still null.
    CBVisible->OnClick = [this](TObject&) { CBVisibleClick(); };
    CBDirection->OnChange = [this](TObject&) { CBDirectionChange(); };
    BStart->OnClick = [this](TObject&) { ColorStored(); };
    BEnd->OnClick = [this](TObject&) { ColorStored(); };
    BMid->OnClick = [this](TObject&) { BMidClick(); };
    CBMid->OnClick = [this](TObject&) { CBMidClick(); };
    BSwap->OnClick = [this](TObject&) { BSwapClick(); };
    SBBalance->OnChange = [this](TObject&) { SBBalanceChange(); };
    TrackBar1->OnChange = [this](TObject&) { TrackBarRadialChange(); };
    TrackBar2->OnChange = [this](TObject&) { TrackBarRadialChange(); };
    EAngle->OnChange = [this](TObject&) { AngleChange(false); };
    TBAngle->OnChange = [this](TObject&) { AngleChange(true); };
    SBTransp->OnChange = [this](TObject&) { SubGradientChange(); };
    CBSubVisible->OnClick = [this](TObject&) { SubGradientChange(); };
    Gallery->OnClick = [this](TObject&) { GalleryClick(); };
    BCancel->OnClick = [this](TObject&) { BCancelClick(); };
    OnShow = [this](TObject&) { FormShow(); };

    // FormCreate: aligned for embedding; a dialog gets alNone back.
    SetAlign(alClient);
    SetBorderStyle(bsDialog);
    BuildDirectionGallery();
    PageControl1->SetActivePage(TabColors);
}

TPlotGradientEditor::~TPlotGradientEditor() {
    // They draw with library_, which goes before the owned components do.
    delete Preview;
    // The sample charts were created with Directions as their owner and draw with library_ as
    // well, so the panel has to go while the library still exists.
    delete Directions;
}

// Stores the gradient but neither fills the controls nor takes a backup; that happens in
// SetGradient, which FormShow or the host calls. The height of BOk, 25 as built, comes off the
// client height because the button row is hidden.
TPlotGradientEditor* TPlotGradientEditor::CreateEmbedded(TComponent* owner, TCustomPlotGradient* gradient) {
    auto* e = new TPlotGradientEditor(owner);
    e->gradient_ = gradient;
    e->EditedObject = gradient;
    e->PanelBottom->SetVisible(false);
    e->BOk->SetVisible(false);
    e->BCancel->SetVisible(false);
    e->SetClientHeight(e->ClientHeight() - e->BOk->GetHeight());
    return e;
}

// Hands the service on to the colour buttons and the sub-gradient button, which each keep their
// own pointer. Assigning the public Dialogs field alone does not reach them until FormShow calls
// this again.
void TPlotGradientEditor::SetDialogs(IDialogService* dialogs) {
    Dialogs = dialogs;
    for (TButtonColor* b : {BStart, BMid, BEnd}) b->SetDialogs(dialogs);
    BSubEdit->Dialogs = dialogs;
}

// Visibility of the two buttons changes at once, but the enabled states follow only at the next
// UpdateEnabled and UpdateMiddleAndRadial. Set it before the form is shown, as
// CreateGradientEditor does.
void TPlotGradientEditor::SetWithoutEndColor(bool v) {
    withoutEnd_ = v;
    BEnd->SetVisible(!v);
    BSwap->SetVisible(!v);
}

void TPlotGradientEditor::FillGradientPresetList() {
    // Sorting makes list positions differ from table positions: "Ace" is row 3 of kPresets but
    // comes first in the list. GalleryClick therefore looks a preset up by its text, not by its
    // item index.
    Gallery->SetSorted(true);
    for (const TGradientPreset& p : kPresets) Gallery->Items().Add(p.Name);
}

// Creates one sample chart per direction in a grid of 2 by 5, which just holds kDirectionCount
// charts. The samples are adopted in direction order, and SelectDirectionSample relies on that
// when it uses a direction as an index into Charts().
void TPlotGradientEditor::BuildDirectionGallery() {
    Directions = new TChartGalleryPanel(this, nullptr);
    Directions->SetName("Directions");
    Directions->SetParent(TabDirections);
    Directions->SetAlign(alClient);
    Directions->SetNumRows(2);
    Directions->SetNumCols(5);
    Directions->DisplaySub = false;
    Directions->FocusRotation = false;
    for (int k = 0; k < kDirectionCount; ++k) {
        auto* c = new TGalleryChart(Directions, false, library_.get());
        {
            // Repainting is off while the sample is being set up and returns to its former value
            // at the end of the block, before the panel adopts the chart.
            TValueScope repaintEnabled(c->RepaintEnabled, false);
            c->SetHint(kDirectionNames[k]);
            // SetupDirectionChart
            c->Title().Text().Clear();
            c->SetView3D(false);
            c->SetAxisVisible(false);
            auto* g = dynamic_cast<TCustomPlotGradient*>(c->BackWall().GetGradient());
            if (g) {
                g->SetVisible(true);
                g->SetDirection(static_cast<TGradientDirection>(k));
            }
            c->BackWall().SetTransparent(false);
            c->SetMargin(0, 16);
            c->SetMargin(1, 22);
            c->SetMargin(2, 16);
            c->SetMargin(3, 22);
            // The Tag carries the direction back to DirectionChosen when the sample is picked.
            c->Tag = k;
        }
        Directions->AdoptChart(c);
    }
    // Attached after the samples have been adopted, so building the gallery cannot reach
    // DirectionChosen. The loading_ test does the same for selections made by
    // SelectDirectionSample.
    Directions->OnChangeChart = [this](TObject&) {
        if (loading_ || !Directions->Selected()) return;
        DirectionChosen(Directions->Selected()->Tag);
    };
}

// Makes the gallery follow the gradient's direction. loading_ is held during the selection,
// otherwise OnChangeChart would write the direction again and set modified_. A direction outside
// the table clears the selection.
void TPlotGradientEditor::SelectDirectionSample() {
    if (!gradient_) return;
    const int d = static_cast<int>(gradient_->GetDirection());
    TValueScope loading(loading_, true);
    Directions->SelectChart(d >= 0 && d < kDirectionCount ? Directions->Charts()[static_cast<size_t>(d)] : nullptr);
}

// The order matters: gradient_ is set first because the refresh methods read it. With null, the
// controls, links and old backup_ stay as they are, and handlers that need a gradient return
// early.
void TPlotGradientEditor::SetGradient(TCustomPlotGradient* gradient) {
    TValueScope loading(loading_, true);
    EditedObject = gradient;
    gradient_ = gradient;
    if (gradient_) {
        // The copy is of the same kind as the original, so a sub-gradient is backed up by a
        // TSubGradient and anything else by a TPlotGradient.
        if (dynamic_cast<TSubGradient*>(gradient_)) backup_ = std::make_unique<TSubGradient>();
        else backup_ = std::make_unique<TPlotGradient>();
        backup_->Assign(*gradient_);
        // The buttons reach the colours by property name and store a picked colour themselves,
        // which is why their click handlers only refresh.
        BStart->LinkProperty(gradient_, "StartColor");
        BMid->LinkProperty(gradient_, "MidColor");
        BEnd->LinkProperty(gradient_, "EndColor");
        RefreshControls();
        UpdateEnabled();
        UpdateMiddleAndRadial();
        RefreshPreview();
        SelectDirectionSample();
    }
}

void TPlotGradientEditor::SetBalanceLabel() {
    LabelBalance->SetCaption(FormatFloat("##0.## %", SBBalance->GetPosition()));
}

// Copies the gradient into the controls. The setters can raise the change handlers, so loading_ is
// held. When called from SetGradient, the inner scope puts back true, not false, and the outer
// load stays protected.
void TPlotGradientEditor::RefreshControls() {
    if (!gradient_) return;
    TValueScope loading(loading_, true);
    TCustomPlotGradient& g = *gradient_;
    SBBalance->SetPosition(g.GetBalance());
    // Written directly, so the label is right even if the position did not change and no event
    // came.
    SetBalanceLabel();
    CBVisible->SetChecked(g.GetVisible());
    CBDirection->SetItemIndex(static_cast<int>(g.GetDirection()));
    // The box means "no middle", so it is ticked when the middle colour is clNone.
    CBMid->SetChecked(g.GetMidColor() == clNone);
    TrackBar1->SetPosition(g.GetRadialX());
    LRadialX->SetCaption(std::to_string(g.GetRadialX()));
    TrackBar2->SetPosition(g.GetRadialY());
    LRadialY->SetCaption(std::to_string(g.GetRadialY()));
    UDAngle->SetPosition(g.GetAngle());
    TBAngle->SetPosition(g.GetAngle());
    // A sub-gradient edits no sub-gradient of its own.
    const bool isSub = dynamic_cast<TSubGradient*>(&g) != nullptr;
    TabSubGradient->SetTabVisible(!isSub);
    // BSubEdit opens this same editor for the sub-gradient. Hiding the tab there ends the nesting
    // after one level.
    if (!isSub) {
        TSubGradient* sub = g.GetSubGradient();
        BSubEdit->LinkGradient(sub);
        SBTransp->SetPosition(sub->GetTransparency());
        CBSubVisible->SetChecked(sub->GetVisible());
    }
    // The colours may have been changed by a preset and not through the buttons, so their samples
    // are redrawn here.
    for (TButtonColor* b : {BStart, BMid, BEnd}) b->Repaint();
    UpdateDirectionColors();
}

// Preview owns a separate gradient, so the edited values have to be copied into it after a change.
// The direction samples get the new colours in the same pass.
void TPlotGradientEditor::RefreshPreview() {
    if (!gradient_) return;
    TPlotGradient& p = *Preview->GetGradient();
    p.SetVisible(gradient_->GetVisible());
    p.SetDirection(gradient_->GetDirection());
    p.SetStartColor(gradient_->GetStartColor());
    p.SetMidColor(gradient_->GetMidColor());
    p.SetEndColor(gradient_->GetEndColor());
    Preview->Invalidate();
    UpdateDirectionColors();
}

// Passes on colours only. Each sample keeps the direction it was built with, which is what it is
// there to show.
void TPlotGradientEditor::UpdateDirectionColors() {
    if (!gradient_) return;
    for (TGalleryChart* c : Directions->Charts())
        if (auto* g = dynamic_cast<TCustomPlotGradient*>(c->BackWall().GetGradient())) {
            g->SetStartColor(gradient_->GetStartColor());
            g->SetMidColor(gradient_->GetMidColor());
            g->SetEndColor(gradient_->GetEndColor());
        }
}

// Call this before UpdateMiddleAndRadial, never after. It switches CBMid and BMid along with the
// rest, and the second method then narrows them: for a visible radial gradient they are enabled
// here and disabled there.
void TPlotGradientEditor::UpdateEnabled() {
    const bool on = withoutEnd_ || (gradient_ && gradient_->GetVisible());
    for (TControl* c : std::initializer_list<TControl*>{CBDirection, BStart, CBMid, BMid, BEnd, BSwap, Gallery})
        c->SetEnabled(on);
}

// A centre, corner or radial fill disables the middle colour controls, unless withoutEnd_ is set,
// which overrides both direction and visibility. The offset controls work for gdRadial alone.
// Without a gradient the direction counts as top-bottom, so they are off.
void TPlotGradientEditor::UpdateMiddleAndRadial() {
    const TGradientDirection d = gradient_ ? gradient_->GetDirection() : gdTopBottom;
    const bool centred = d == gdFromCenter || d == gdFromTopLeft || d == gdFromBottomLeft || d == gdRadial;
    const bool mid = withoutEnd_ || (gradient_ && gradient_->GetVisible() && !centred);
    CBMid->SetEnabled(mid);
    BMid->SetEnabled(mid);
    const bool radial = d == gdRadial;
    for (TControl* c : std::initializer_list<TControl*>{Label2, TrackBar1, LRadialX, Label3, TrackBar2, LRadialY})
        c->SetEnabled(radial);
}

void TPlotGradientEditor::FormShow() {
    SetDialogs(Dialogs);
    // An embedded editor has gradient_ set already, while a dialog from CreateGradientEditor has
    // just EditedObject. Each show takes a new backup, so modified_ starts again from false below.
    SetGradient(gradient_ ? gradient_ : dynamic_cast<TCustomPlotGradient*>(EditedObject));
    modified_ = false;
}

void TPlotGradientEditor::CBVisibleClick() {
    if (loading_ || !gradient_) return;
    gradient_->SetVisible(CBVisible->GetChecked());
    UpdateEnabled();
    UpdateMiddleAndRadial();
    RefreshPreview();
    modified_ = true;
}

void TPlotGradientEditor::CBDirectionChange() {
    if (loading_ || !gradient_ || CBDirection->GetItemIndex() < 0) return;
    gradient_->SetDirection(static_cast<TGradientDirection>(CBDirection->GetItemIndex()));
    UpdateMiddleAndRadial();
    // A preset stays selected only under the first four directions, up to gdRightLeft. Radial,
    // corner, centre and diagonal fills drop the selection.
    if (!IsLinearDirection(gradient_->GetDirection())) Gallery->SetItemIndex(-1);
    RefreshPreview();
    SelectDirectionSample();
    modified_ = true;
}

// The counterpart of CBDirectionChange for a click in the gallery. The combo is updated under
// loading_, so its handler does not repeat the work. The sample itself needs no update, as the
// click has just selected it.
void TPlotGradientEditor::DirectionChosen(int index) {
    if (!gradient_ || index < 0 || index >= kDirectionCount) return;
    gradient_->SetDirection(static_cast<TGradientDirection>(index));
    {
        TValueScope loading(loading_, true);
        CBDirection->SetItemIndex(index);
    }
    UpdateMiddleAndRadial();
    RefreshPreview();
    modified_ = true;
}

// Runs after the colour button has stored its colour through the linked property, so nothing is
// written to the gradient here.
void TPlotGradientEditor::ColorStored() {
    RefreshPreview();
    modified_ = true;
}

void TPlotGradientEditor::BMidClick() {
    if (!gradient_) return;
    {
        TValueScope loading(loading_, true);
        // Picking a middle colour must also untick "No Middle". Without loading_ the change could
        // run CBMidClick, which would go on to call UseMiddleColor on the colour just chosen.
        CBMid->SetChecked(gradient_->GetMidColor() == clNone);
    }
    RefreshPreview();
    modified_ = true;
}

void TPlotGradientEditor::CBMidClick() {
    if (loading_ || !gradient_) return;
    if (CBMid->GetChecked()) {
        gradient_->SetMidColor(clNone);
    } else {
        gradient_->UseMiddleColor();
        // Makes sure that a real colour is there once the box is unticked. If clNone remained, the
        // next RefreshControls would tick it again.
        if (gradient_->GetMidColor() == clNone) gradient_->SetMidColor(clWhite);
    }
    BMid->Repaint();
    RefreshPreview();
    modified_ = true;
}

// The start colour is saved first because the next call overwrites it. After the preset "Hot",
// start becomes yellow and end red; the middle colour and the balance stay where they are.
void TPlotGradientEditor::BSwapClick() {
    if (!gradient_) return;
    const TColor start = gradient_->GetStartColor();
    gradient_->SetStartColor(gradient_->GetEndColor());
    gradient_->SetEndColor(start);
    BStart->Repaint();
    BEnd->Repaint();
    RefreshPreview();
    modified_ = true;
}

void TPlotGradientEditor::SBBalanceChange() {
    // The label follows the bar even during loading; only the write to the gradient is held back.
    SetBalanceLabel();
    if (loading_ || !gradient_) return;
    gradient_->SetBalance(SBBalance->GetPosition());
    modified_ = true;
}

// Serves both bars and writes both offsets whichever one moved. The labels are updated before the
// check, so they also follow positions set by RefreshControls.
void TPlotGradientEditor::TrackBarRadialChange() {
    LRadialX->SetCaption(std::to_string(TrackBar1->GetPosition()));
    LRadialY->SetCaption(std::to_string(TrackBar2->GetPosition()));
    if (loading_ || !gradient_) return;
    gradient_->SetRadialX(TrackBar1->GetPosition());
    gradient_->SetRadialY(TrackBar2->GetPosition());
    modified_ = true;
}

// Links the edit box with its up-down and the track bar. Events that arrive before the form is
// showing are ignored, as are those caused by loading or by the counterpart being moved below.
void TPlotGradientEditor::AngleChange(bool fromTrackBar) {
    if (loading_ || angleSync_ || !gradient_ || !Showing()) return;
    // Typed text can leave the range, so it is clamped: 400 becomes 360 and -5 becomes 0. The
    // track bar is already limited by its own Min and Max.
    const int angle =
        fromTrackBar ? TBAngle->GetPosition() : std::clamp(EditorEditInt(*EAngle, gradient_->GetAngle()), 0, 360);
    gradient_->SetAngle(angle);
    // Moving the other control can raise its change event, which would come back here. The flag
    // stops that second pass.
    TValueScope angleSync(angleSync_, true);
    if (fromTrackBar) UDAngle->SetPosition(angle);
    else TBAngle->SetPosition(angle);
}

// Handles both the transparency bar and the visible box, writing both values each time. A
// sub-gradient is left alone, matching the hidden tab.
void TPlotGradientEditor::SubGradientChange() {
    if (loading_ || !gradient_ || dynamic_cast<TSubGradient*>(gradient_)) return;
    TSubGradient* sub = gradient_->GetSubGradient();
    sub->SetTransparency(static_cast<TPlotTransparency>(SBTransp->GetPosition()));
    sub->SetVisible(CBSubVisible->GetChecked());
}

void TPlotGradientEditor::GalleryClick() {
    if (loading_ || !gradient_ || Gallery->GetItemIndex() < 0) return;
    const int index = GradientPresetIndex(Gallery->Items()[Gallery->GetItemIndex()]);
    // The linear test is evaluated before the preset overwrites the direction. Since a preset does
    // not touch visibility, UpdateEnabled is not needed afterwards.
    ApplyGradientPreset(*gradient_, IsLinearDirection(gradient_->GetDirection()), index);
    RefreshControls();
    UpdateMiddleAndRadial();
    RefreshPreview();
    SelectDirectionSample();
}

void TPlotGradientEditor::BCancelClick() {
    if (modified_ && gradient_ && backup_) {
        gradient_->Assign(*backup_);
        // The owner is notified explicitly once the old values are back, so that it can react to
        // them. The modal result follows last, and is set even when there was nothing to restore.
        if (gradient_->OnChange) gradient_->OnChange(*this);
    }
    SetModalResult(mrCancel);
}

// Only prepares the dialog: the gradient waits in EditedObject until FormShow loads it. The end
// colour option is set before that, so the first enabling pass already takes it into account.
std::unique_ptr<TPlotGradientEditor> CreateGradientEditor(TComponent* control, TCustomPlotGradient* gradient,
                                                          bool withoutEndColor, bool hideVisible,
                                                          IDialogService* dialogs) {
    auto e = CreateEditorDialog<TPlotGradientEditor>(control);
    e->EditedObject = gradient;
    e->SetDialogs(dialogs);
    e->SetWithoutEndColor(withoutEndColor);
    if (hideVisible) e->CBVisible->SetVisible(false);
    return e;
}

bool EditGradient(TComponent* control, TCustomPlotGradient* gradient, bool withoutEndColor, bool hideVisible,
                  IDialogService* dialogs) {
    auto e = CreateGradientEditor(control, gradient, withoutEndColor, hideVisible, dialogs);
    return e->ShowModal() == mrOk;
}

// ---- TButtonGradient ------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TButtonGradient, TPlotButton)
QMX_END_CLASS()
// clang-format on

TButtonGradient::TButtonGradient(TComponent* owner) : TPlotButton(owner) {}

// The editor must go while the other members still exist. Its OnDestroy handler uses
// savedOnDestroy_, which is declared after owned_ and would otherwise be destroyed before it.
TButtonGradient::~TButtonGradient() { owned_.reset(); }

void TButtonGradient::LinkGradient(TCustomPlotGradient* gradient) {
    LinkProperty(gradient, "");
    Invalidate();
}

// Puts its own OnDestroy handler in front of the one already on the form and keeps the old one for
// DialogDestroyed to call. While editor_ is set, the same editor is returned again.
TPlotGradientEditor& TButtonGradient::GetEditor() {
    if (!editor_) {
        owned_ = CreateGradientEditor(this, Gradient(), WithoutEndColor, false, Dialogs);
        editor_ = owned_.get();
        savedOnDestroy_ = editor_->OnDestroy;
        editor_->OnDestroy = [this](TObject& sender) { DialogDestroyed(sender); };
    }
    return *editor_;
}

void TButtonGradient::DialogDestroyed(TObject& sender) {
    if (savedOnDestroy_) savedOnDestroy_(sender);
    editor_ = nullptr;
}

// Without a linked gradient this is a plain button click. Otherwise the inherited Click runs only
// after OK, so a cancelled dialog does not look like a change to the button's user.
void TButtonGradient::Click() {
    if (!Gradient()) {
        TPlotButton::Click();
        return;
    }
    TModalResult result = mrNone;
    try {
        result = GetEditor().ShowModal();
    } catch (...) {
        // A failed dialog must not leave editor_ pointing to a destroyed form, or the next
        // GetEditor would return it. The exception then travels on to the caller.
        owned_.reset();
        editor_ = nullptr;
        throw;
    }
    owned_.reset();
    editor_ = nullptr;
    if (result == mrOk) {
        Repaint();
        TPlotButton::Click();
    }
}

// Draws nothing when the button is disabled or has no gradient. The brush is cleared before the
// rectangle so that the frame does not paint over the sample; a black frame marks a visible
// gradient, a grey one a hidden gradient.
void TButtonGradient::DrawSymbol(TPlotCanvas3D& canvas) const {
    TCustomPlotGradient* g = Gradient();
    if (!GetEnabled() || !g) return;
    const TRect r = GetSymbolRect();
    g->Draw(canvas, r);
    canvas.Brush().SetStyle(bsClear);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(g->GetVisible() ? clBlack : Rgb(128, 128, 128));
    canvas.RectangleOfRect(r);
}

}  // namespace qmx
