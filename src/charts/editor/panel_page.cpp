/*
 * Edits the look of a chart's background panel on one form and of its walls on another. Both write
 * changes to the chart at once and reload through RefreshPanel or RefreshWall, which hold loading_
 * true so that filling the controls does not write the values back. The panel form builds its
 * gradient, shadow, emboss and image editors when their tab is first opened. The wall form has a
 * single set of controls and points it at another wall when the tab changes. Typed numbers pass
 * through Typed, which drops text that is not a number, and are then limited to the range of the
 * property.
 */
#include "charts/editor/panel_page_p.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "charts/editor/brush_dialog_p.h"
#include "charts/editor/gradient_editor_p.h"
#include "charts/editor/shadow_editor_p.h"
#include "charts/engine/chart.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// Places an edit with its up-down directly to the right, returns the up-down and hands the edit
// out through editOut, which must not be null. With l = 84 the edit covers 84 to 129 and the
// up-down starts at 129.
TUpDown* Spin(TComponent* owner, TWinControl* parent, const char* edit, const char* ud, int l, int t, int min, int max,
              TEdit** editOut) {
    *editOut = MakeControl<TEdit>(owner, parent, edit, l, t, 45, 21);
    auto* u = MakeControl<TUpDown>(owner, parent, ud, l + 45, t, 15, 21);
    u->SetMin(min);
    u->SetMax(max);
    u->SetAssociate(*editOut);
    return u;
}

// The typed number, or nullopt for text that is not one.
std::optional<int> Typed(const TEdit& edit) {
    // For empty text strtol gives 0 and leaves end at the terminator, so empty text needs its own
    // test. Any remainder rejects the text: "12" and " 12" give 12, while "12a", "12 " and "-"
    // give nothing.
    const std::string text = edit.GetText();
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0') return std::nullopt;
    // The limit is applied while the value is still a long: a number too large for long comes back
    // from strtol as LONG_MAX and becomes 100000 here, where a direct cast to int could change its
    // value or sign. Callers then apply their own tighter range.
    return static_cast<int>(std::clamp(v, -100000L, 100000L));
}

// The position in this list is cast to TPanelBevel and back, so the order has to match that
// enumeration.
constexpr const char* kBevels[] = {"None", "Lowered", "Raised"};
}  // namespace

// ---- TFormPlotPanel ---------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TFormPlotPanel, TChartEditorPage)
QMX_END_CLASS()
// clang-format on

TFormPlotPanel::TFormPlotPanel(TComponent* owner) : TChartEditorPage(owner) {
    SetName("FormPlotPanel");
    SetCaption("Panel Editor");
    SetClientWidth(403);
    SetClientHeight(228);
    SetAlign(alClient);
    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 0, 0, 403, 228);
    PageControl1->SetAlign(alClient);
    TabColor = EditorTabSheet(this, PageControl1, "TabColor", "Color");
    TabBorders = EditorTabSheet(this, PageControl1, "TabBorders", "Borders");
    TabMargins = EditorTabSheet(this, PageControl1, "TabMargins", "Margins");
    TabGradient = EditorTabSheet(this, PageControl1, "TabGradient", "Gradient");
    TabShadow = EditorTabSheet(this, PageControl1, "TabShadow", "Shadow");
    TabEmboss = EditorTabSheet(this, PageControl1, "TabEmboss", "Emboss");
    TabImage = EditorTabSheet(this, PageControl1, "TabImage", "Image");

    BPanelColor = MakeControl<TButtonColor>(this, TabColor, "BPanelColor", 12, 12, 90, 25);
    BPanelColor->SetCaption("&Color...");
    CBColorDef = MakeControl<TCheckBox>(this, TabColor, "CBColorDef", 112, 16, 90, 17);
    CBColorDef->SetCaption("&Default");
    CBImageInside = MakeControl<TCheckBox>(this, TabColor, "CBImageInside", 12, 50, 140, 17);
    CBImageInside->SetCaption("Back Image I&nside");

    L19 = EditorLabel(this, TabBorders, "L19", "&Separation:", 8, 14, 70);
    UDPanelBor = Spin(this, TabBorders, "SEPanelBor", "UDPanelBor", 84, 10, 0, 100, &SEPanelBor);
    L2 = EditorLabel(this, TabBorders, "L2", "Widt&h:", 8, 42, 70);
    UDPanelWi = Spin(this, TabBorders, "SEPanelWi", "UDPanelWi", 84, 38, 1, 100, &SEPanelWi);
    UDPanelWi->SetPosition(1);
    Label1 = EditorLabel(this, TabBorders, "Label1", "&Round border:", 8, 70, 70);
    UDRound = Spin(this, TabBorders, "ERound", "UDRound", 84, 66, 0, 10000, &ERound);
    Label2 = EditorLabel(this, TabBorders, "Label2", "Bevel &inner:", 170, 14, 70);
    CBInner = MakeControl<TComboFlat>(this, TabBorders, "CBInner", 250, 10, 90, 21);
    Label3 = EditorLabel(this, TabBorders, "Label3", "Bevel &outer:", 170, 42, 70);
    CBOuter = MakeControl<TComboFlat>(this, TabBorders, "CBOuter", 250, 38, 90, 21);
    for (const char* b : kBevels) {
        CBInner->Items().Add(b);
        CBOuter->Items().Add(b);
    }
    BBorder = MakeControl<TButtonPen>(this, TabBorders, "BBorder", 170, 66, 90, 25);
    BBorder->SetCaption("&Border...");

    GBMargins = MakeControl<TGroupBox>(this, TabMargins, "GBMargins", 8, 6, 200, 150);
    UDTopMa = Spin(this, GBMargins, "SETopMa", "UDTopMa", 70, 18, 0, 100, &SETopMa);
    UDLeftMa = Spin(this, GBMargins, "SELeftMa", "UDLeftMa", 10, 60, 0, 100, &SELeftMa);
    UDRightMa = Spin(this, GBMargins, "SERightMa", "UDRightMa", 130, 60, 0, 100, &SERightMa);
    UDBotMa = Spin(this, GBMargins, "SEBotMa", "UDBotMa", 70, 102, 0, 100, &SEBotMa);
    for (TUpDown* u : {UDTopMa, UDLeftMa, UDRightMa, UDBotMa}) {
        u->Increment = 5;
        u->SetPosition(3);
    }
    Label5 = EditorLabel(this, TabMargins, "Label5", "&Units:", 220, 14, 40);
    CBMarUnits = MakeControl<TComboFlat>(this, TabMargins, "CBMarUnits", 264, 10, 90, 21);
    // The item index is cast to TPlotUnits and back, so Percent and Pixels have to stay in the
    // order of that type.
    CBMarUnits->Items().Add("Percent");
    CBMarUnits->Items().Add("Pixels");

    // Shared guard of the numeric edits, copied into their handlers. Setting an up-down position
    // can change the text of its edit, and without this test that would be written to the panel as
    // if typed.
    auto showing = [this] { return panel_ && !loading_ && Showing(); };
    SEPanelWi->OnChange = [this, showing](TObject&) {
        if (!showing()) return;
        if (auto v = Typed(*SEPanelWi); v && *v != panel_->GetBevelWidth())
            panel_->SetBevelWidth(std::clamp(*v, 1, 100));
    };
    SEPanelBor->OnChange = [this, showing](TObject&) {
        if (!showing()) return;
        if (auto v = Typed(*SEPanelBor); v && *v != panel_->GetBorderWidth())
            panel_->SetBorderWidth(std::clamp(*v, 0, 100));
    };
    ERound->OnChange = [this, showing](TObject&) {
        if (!showing()) return;
        if (auto v = Typed(*ERound)) panel_->SetBorderRound(std::clamp(*v, 0, 10000));
    };
    CBInner->OnChange = [this](TObject&) {
        if (loading_ || !panel_ || CBInner->GetItemIndex() < 0) return;
        const auto b = static_cast<TPanelBevel>(CBInner->GetItemIndex());
        if (b != panel_->GetBevelInner()) panel_->SetBevelInner(b);
    };
    CBOuter->OnChange = [this](TObject&) {
        if (loading_ || !panel_ || CBOuter->GetItemIndex() < 0) return;
        const auto b = static_cast<TPanelBevel>(CBOuter->GetItemIndex());
        if (b != panel_->GetBevelOuter()) panel_->SetBevelOuter(b);
    };
    CBImageInside->OnClick = [this](TObject&) {
        if (!loading_ && panel_) panel_->GetBackImage()->SetInside(CBImageInside->GetChecked());
    };
    CBColorDef->OnClick = [this](TObject&) { CBColorDefClick(); };
    BPanelColor->OnClick = [this](TObject&) { BPanelColorClick(); };
    CBMarUnits->OnChange = [this](TObject&) { CBMarUnitsChange(); };
    // Margins are numbered 0 left, 1 top, 2 right, 3 bottom; MarginEdit, MarginUpDown and the
    // panel's GetMargin and SetMargin are called with the same numbers.
    SELeftMa->OnChange = [this](TObject&) { MarginChange(0); };
    SETopMa->OnChange = [this](TObject&) { MarginChange(1); };
    SERightMa->OnChange = [this](TObject&) { MarginChange(2); };
    SEBotMa->OnChange = [this](TObject&) { MarginChange(3); };
    PageControl1->OnChange = [this](TObject&) { PageControl1Change(); };
    OnShow = [this](TObject&) { FormShow(); };
    PageControl1->SetActivePage(TabColor);
}

TFormPlotPanel* TFormPlotPanel::CreateForPanel(TComponent* owner, TCustomPlotPanelExtended* chart,
                                               IDialogService* dialogs) {
    auto* page = new TFormPlotPanel(owner);
    page->panel_ = chart;
    page->Dialogs = dialogs;
    page->refreshing_ = false;
    page->PageControl1->SetActivePage(page->TabColor);
    return page;
}

void TFormPlotPanel::SetupPage(TChartEditorHost& dialog, TCustomChart* chart) {
    Dialogs = dialog.Context().Dialogs;
    panel_ = chart;
    FormShow();
}

void TFormPlotPanel::RefreshPage() {
    if (panel_) RefreshPanel(panel_);
}

void TFormPlotPanel::FormShow() {
    if (!panel_) return;
    RefreshPanel(panel_);
    if (gradientEditor_) gradientEditor_->SetVisible(true);
    PageControl1->SetActivePage(TabColor);
}

TUpDown* TFormPlotPanel::MarginUpDown(int index) const {
    switch (index) {
        case 0: return UDLeftMa;
        case 1: return UDTopMa;
        case 2: return UDRightMa;
        default: return UDBotMa;
    }
}

TEdit* TFormPlotPanel::MarginEdit(int index) const {
    switch (index) {
        case 0: return SELeftMa;
        case 1: return SETopMa;
        case 2: return SERightMa;
        default: return SEBotMa;
    }
}

// Binds the form to the panel and loads its values. A null panel unbinds the form and leaves the
// controls as they are; the handlers then do nothing, because they test panel_.
void TFormPlotPanel::RefreshPanel(TCustomPlotPanelExtended* panel) {
    panel_ = panel;
    if (!panel_) return;
    TValueScope loading(loading_, true);
    BPanelColor->SetDialogs(Dialogs);
    BBorder->Dialogs = Dialogs;
    CBInner->SetItemIndex(static_cast<int>(panel_->GetBevelInner()));
    CBOuter->SetItemIndex(static_cast<int>(panel_->GetBevelOuter()));
    BBorder->LinkPen(&panel_->Border());
    UDRound->SetPosition(panel_->GetBorderRound());
    UDPanelWi->SetPosition(panel_->GetBevelWidth());
    UDPanelBor->SetPosition(panel_->GetBorderWidth());
    CBImageInside->SetChecked(panel_->GetBackImage()->GetInside());
    CBMarUnits->SetItemIndex(static_cast<int>(panel_->GetMarginUnits()));
    // Ranges come before positions and depend on the units: a pixel margin of 300 or -20 lies
    // outside the percent range of 0 to 100 and would not fit if that range still applied.
    UpdateMarginRanges();
    for (int i = 0; i < 4; ++i) MarginUpDown(i)->SetPosition(panel_->GetMargin(i));
    UpdateDefaultColor();
    BPanelColor->LinkProperty(panel_, "Color");
    // These editors exist only after their tab has been opened. Each is given the object of the
    // present panel, which may differ from the panel it was created for.
    if (gradientEditor_) gradientEditor_->SetGradient(panel_->GetGradient());
    if (backImageEditor_) backImageEditor_->RefreshImage(panel_->GetBackImage());
    if (shadowEditor_) shadowEditor_->RefreshShadow(&panel_->Shadow());
}

void TFormPlotPanel::PageControl1Change() {
    if (!panel_) return;
    TTabSheet* page = PageControl1->GetActivePage();
    // The null test creates each editor once; later visits to the tab find it in place. The editor
    // is given the panel's own object, not a copy made here.
    if (page == TabGradient && !gradientEditor_) {
        TPlotGradient* g = panel_->GetGradient();
        gradientEditor_ = TPlotGradientEditor::CreateEmbedded(nullptr, g);
        gradientEditor_->SetDialogs(Dialogs);
        // Lives as long as its sheet.
        TabGradient->InsertComponent(gradientEditor_);
        EmbedEditorFormFor(*gradientEditor_, *TabGradient, g);
    } else if (page == TabShadow && !shadowEditor_) {
        shadowEditor_ = InsertShadowEditor(*TabShadow, Dialogs);
        shadowEditor_->RefreshShadow(&panel_->Shadow());
    } else if (page == TabEmboss && !embossEditor_) {
        embossEditor_ = InsertEmbossEditor(*TabEmboss, Dialogs);
        embossEditor_->RefreshShadow(&panel_->Emboss());
    } else if (page == TabImage && !backImageEditor_) {
        backImageEditor_ = InsertBackImageEditor(*TabImage, Dialogs);
        TabImage->InsertComponent(backImageEditor_);
        backImageEditor_->RefreshImage(panel_->GetBackImage());
    }
}

void TFormPlotPanel::UpdateDefaultColor() {
    if (!panel_) return;
    {
        // SetChecked can run the click handler, and CBColorDefClick would then set the panel's
        // colour during a mere refresh; refreshing_ stops that.
        TValueScope refreshing(refreshing_, true);
        CBColorDef->SetChecked(panel_->GetColor() == clBtnFace);
    }
    // A checked box is disabled, so the default is left only by choosing another colour, after
    // which this method enables the box again.
    CBColorDef->SetEnabled(!CBColorDef->GetChecked());
}

void TFormPlotPanel::CBColorDefClick() {
    if (refreshing_ || !panel_) return;
    panel_->SetColor(clBtnFace);
    UpdateDefaultColor();
    BPanelColor->Repaint();
}

// Sets no colour itself: the button is linked to the panel's Color property. What is left is to
// redraw the panel and bring the Default box in line with the colour.
void TFormPlotPanel::BPanelColorClick() {
    if (!panel_) return;
    panel_->Invalidate();
    UpdateDefaultColor();
}

void TFormPlotPanel::UpdateMarginRanges() {
    if (!panel_) return;
    const bool pixels = panel_->GetMarginUnits() == muPixels;
    // Narrowing a range can move a position that no longer fits, for instance from 300 to 100, and
    // so change the edit's text; loading_ keeps MarginChange from taking that as typing.
    TValueScope loading(loading_, true);
    for (int i = 0; i < 4; ++i) {
        TUpDown* u = MarginUpDown(i);
        u->SetMin(pixels ? -2000 : 0);
        u->SetMax(pixels ? 2000 : 100);
    }
}

void TFormPlotPanel::CBMarUnitsChange() {
    if (loading_ || !panel_ || CBMarUnits->GetItemIndex() < 0) return;
    // The units go to the panel first, since UpdateMarginRanges reads them back from there.
    panel_->SetMarginUnits(static_cast<TPlotUnits>(CBMarUnits->GetItemIndex()));
    UpdateMarginRanges();
}

void TFormPlotPanel::MarginChange(int index) {
    if (loading_ || !panel_ || !Showing()) return;
    const std::optional<int> v = Typed(*MarginEdit(index));
    if (!v) return;
    TUpDown* u = MarginUpDown(index);
    // Limits the value to the range of the current units before the check: in percent, 150 becomes
    // 100, which CheckMargin refuses even when the opposite margin is 0.
    CheckMargin(index, std::clamp(*v, u->GetMin(), u->GetMax()));
}

void TFormPlotPanel::CheckMargin(int index, int typed) {
    // Adding 2 modulo 4 pairs left (0) with right (2) and top (1) with bottom (3).
    const int opposite = (index + 2) % 4;
    // Percent margins on opposite sides have to total less than 100: with 45 on the right, 54 on
    // the left is taken and 55 is not. Pixel margins are not checked against each other.
    if (panel_->GetMarginUnits() == muPixels || typed + panel_->GetMargin(opposite) < 100) {
        panel_->SetMargin(index, typed);
        return;
    }
    // The two opposite margins would leave no room for the chart.
    {
        TValueScope loading(loading_, true);
        // A refused value is replaced in the up-down by the margin the panel still has; loading_
        // keeps this from calling back into the check.
        MarginUpDown(index)->SetPosition(panel_->GetMargin(index));
    }
    panel_->SetMargin(index, panel_->GetMargin(index));
}

// ---- TFormPlotWall ----------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TFormPlotWall, TChartEditorPage)
QMX_END_CLASS()
// clang-format on

TFormPlotWall::TFormPlotWall(TComponent* owner) : TChartEditorPage(owner) {
    SetName("FormPlotWall");
    SetClientWidth(300);
    SetClientHeight(352);
    SetAlign(alClient);
    PanelTop = MakeControl<TPanel>(this, this, "PanelTop", 0, 0, 300, 32);
    PanelTop->SetAlign(alTop);
    PanelTop->SetBevelOuter(bvNone);
    CBView3dWalls = MakeControl<TCheckBox>(this, PanelTop, "CBView3dWalls", 8, 8, 110, 17);
    CBView3dWalls->SetCaption("&Visible Walls");
    Label2 = EditorLabel(this, PanelTop, "Label2", "Size:", 140, 10, 30);
    UDAllSize = Spin(this, PanelTop, "EAllSize", "UDAllSize", 174, 6, 0, 100, &EAllSize);
    TabSubWalls = MakeControl<TPageControl>(this, this, "TabSubWalls", 0, 32, 300, 24);
    TabSubWalls->SetAlign(alTop);
    PanelWall = MakeControl<TPanel>(this, this, "PanelWall", 0, 56, 300, 296);
    PanelWall->SetAlign(alClient);
    PanelWall->SetBevelOuter(bvNone);
    TWinControl* p = PanelWall;
    CBVisible = MakeControl<TCheckBox>(this, p, "CBVisible", 8, 8, 90, 17);
    CBVisible->SetCaption("V&isible");
    BWallColor = MakeControl<TButtonColor>(this, p, "BWallColor", 8, 32, 90, 25);
    BWallColor->SetCaption("&Color...");
    BWallPen = MakeControl<TButtonPen>(this, p, "BWallPen", 8, 62, 90, 25);
    BWallPen->SetCaption("B&order...");
    BWallBrush = MakeControl<TButton>(this, p, "BWallBrush", 8, 92, 90, 25);
    BWallBrush->SetCaption("&Pattern...");
    BGradient = MakeControl<TButtonGradient>(this, p, "BGradient", 8, 122, 90, 25);
    BGradient->SetCaption("&Gradient...");
    BImage = MakeControl<TButton>(this, p, "BImage", 8, 152, 90, 25);
    BImage->SetCaption("&Image...");
    BShadow = MakeControl<TButton>(this, p, "BShadow", 8, 182, 90, 25);
    BShadow->SetCaption("&Shadow...");
    BEmboss = MakeControl<TButton>(this, p, "BEmboss", 8, 212, 90, 25);
    BEmboss->SetCaption("&Emboss...");
    BVisual = MakeControl<TButton>(this, p, "BVisual", 8, 242, 90, 25);
    BVisual->SetCaption("Visua&l...");
    L33 = EditorLabel(this, p, "L33", "Siz&e:", 120, 12, 60);
    UDWallSize = Spin(this, p, "SEWallSize", "UDWallSize", 200, 8, 0, 100, &SEWallSize);
    CBDark3D = MakeControl<TCheckBox>(this, p, "CBDark3D", 120, 36, 90, 17);
    CBDark3D->SetCaption("&Dark 3D");
    CBTransp = MakeControl<TCheckBox>(this, p, "CBTransp", 120, 60, 100, 17);
    CBTransp->SetCaption("&Transparent");
    Label1 = EditorLabel(this, p, "Label1", "T&ransparency:", 120, 88, 76);
    UDTransp = Spin(this, p, "Edit1", "UDTransp", 200, 84, 0, 100, &Edit1);
    CBAutoHide = MakeControl<TCheckBox>(this, p, "CBAutoHide", 120, 114, 90, 17);
    CBAutoHide->SetCaption("&Auto Hide");
    GBPosition = MakeControl<TGroupBox>(this, p, "GBPosition", 116, 140, 170, 76);
    GBPosition->SetCaption("Position:");
    Label3 = EditorLabel(this, GBPosition, "Label3", "Start:", 8, 22, 40);
    UDStart = Spin(this, GBPosition, "Edit2", "UDStart", 60, 18, 0, 100, &Edit2);
    Label4 = EditorLabel(this, GBPosition, "Label4", "End:", 8, 48, 40);
    UDEnd = Spin(this, GBPosition, "Edit3", "UDEnd", 60, 44, 0, 100, &Edit3);
    // No object can be attached to a wall in this program.
    BVisual->SetVisible(false);

    // FormCreate
    for (const char* t : {"Left", "Right", "Bottom", "Back"}) {
        // The sheets get no controls and serve only as selectors. Their order, 0 left, 1 right, 2
        // bottom, 3 back, is relied on by SetWall and TabSubWallsChange.
        auto* s = new TTabSheet(this);
        s->SetPageControl(TabSubWalls);
        s->SetCaption(t);
    }

    auto showing = [this] { return wall_ && !loading_ && Showing(); };
    CBView3dWalls->OnClick = [this](TObject&) {
        if (!loading_ && Chart()) Chart()->SetView3DWalls(CBView3dWalls->GetChecked());
    };
    CBVisible->OnClick = [this](TObject&) {
        if (!loading_ && wall_) wall_->SetVisible(CBVisible->GetChecked());
    };
    CBTransp->OnClick = [this](TObject&) {
        if (!loading_ && wall_) wall_->SetTransparent(CBTransp->GetChecked());
    };
    CBDark3D->OnClick = [this](TObject&) {
        if (!loading_ && wall_) wall_->SetDark3D(CBDark3D->GetChecked());
    };
    CBAutoHide->OnClick = [this](TObject&) {
        if (!loading_ && wall_) wall_->SetAutoHide(CBAutoHide->GetChecked());
    };
    SEWallSize->OnChange = [this](TObject&) { SEWallSizeChange(); };
    Edit1->OnChange = [this, showing](TObject&) {
        if (showing())
            if (auto v = Typed(*Edit1)) wall_->SetTransparency(static_cast<TPlotTransparency>(std::clamp(*v, 0, 100)));
    };
    Edit2->OnChange = [this, showing](TObject&) {
        if (showing())
            if (auto v = Typed(*Edit2)) wall_->SetStartPosition(std::clamp(*v, 0, 100));
    };
    Edit3->OnChange = [this, showing](TObject&) {
        if (showing())
            if (auto v = Typed(*Edit3)) wall_->SetEndPosition(std::clamp(*v, 0, 100));
    };
    EAllSize->OnChange = [this](TObject&) { EAllSizeChange(); };
    TabSubWalls->OnChange = [this](TObject&) { TabSubWallsChange(); };
    BGradient->OnClick = [this](TObject&) { BGradientClick(); };
    BWallBrush->OnClick = [this](TObject&) { BWallBrushClick(); };
    BImage->OnClick = [this](TObject&) { BImageClick(); };
    BShadow->OnClick = [this](TObject&) { BShadowClick(); };
    BEmboss->OnClick = [this](TObject&) { BEmbossClick(); };
    OnShow = [this](TObject&) { FormShow(); };
}

TFormPlotWall* TFormPlotWall::CreateForWall(TComponent* owner, TChartWall* wall, IDialogService* dialogs) {
    auto* page = new TFormPlotWall(owner);
    page->wall_ = wall;
    page->Dialogs = dialogs;
    return page;
}

void TFormPlotWall::SetupPage(TChartEditorHost& dialog, TCustomChart* chart) {
    Dialogs = dialog.Context().Dialogs;
    Bitmaps = dialog.Context().Bitmaps;
    // Starts at the left wall. Dialogs has to be set by now, because SetWall loads the controls
    // and RefreshWall passes it to the buttons.
    if (chart) SetWall(&chart->LeftWall());
}

// The chart is reached through the wall and not stored, so it is null without a wall and may be
// null with one; callers have to test it.
TCustomChart* TFormPlotWall::Chart() const { return wall_ ? wall_->Chart() : nullptr; }

void TFormPlotWall::FormShow() {
    if (wall_) SetWall(wall_);
}

void TFormPlotWall::SetWall(TChartWall* wall) {
    wall_ = wall;
    if (!wall_) return;
    TCustomChart* c = Chart();
    // Walls are told apart by address. Tab 3, the back wall, also serves a wall that has no chart.
    int tab = 3;
    if (c && wall_ == &c->LeftWall()) tab = 0;
    else if (c && wall_ == &c->RightWall()) tab = 1;
    else if (c && wall_ == &c->BottomWall()) tab = 2;
    TabSubWalls->SetActivePageIndex(tab);
    RefreshWall();
}

void TFormPlotWall::TabSubWallsChange() {
    // The new wall comes from the chart of the wall being left, so for a wall without a chart the
    // tabs change nothing. wall_ is assigned directly, as the tab is already the right one.
    TCustomChart* c = Chart();
    if (!c) return;
    switch (TabSubWalls->GetActivePageIndex()) {
        case 0: wall_ = &c->LeftWall(); break;
        case 1: wall_ = &c->RightWall(); break;
        case 2: wall_ = &c->BottomWall(); break;
        default: wall_ = &c->BackWall(); break;
    }
    RefreshWall();
}

void TFormPlotWall::RefreshWall() {
    if (!wall_) return;
    TCustomChart* c = Chart();
    // The handlers test loading_, so filling the controls below does not write to the wall. It
    // also keeps the call from EAllSizeChange from starting over when the size is set again.
    TValueScope loading(loading_, true);
    BWallColor->SetDialogs(Dialogs);
    BWallPen->Dialogs = Dialogs;
    BGradient->Dialogs = Dialogs;
    if (c) CBView3dWalls->SetChecked(c->GetView3DWalls());
    UDWallSize->SetPosition(wall_->GetSize());
    CBTransp->SetChecked(wall_->GetTransparent());
    CBDark3D->SetChecked(wall_->GetDark3D());
    CBDark3D->SetEnabled(wall_->GetSize() > 0);
    CBVisible->SetChecked(wall_->GetVisible());
    CBAutoHide->SetChecked(wall_->GetAutoHide());
    UDTransp->SetPosition(wall_->GetTransparency());
    UDStart->SetPosition(wall_->GetStartPosition());
    UDEnd->SetPosition(wall_->GetEndPosition());
    BGradient->LinkGradient(dynamic_cast<TCustomPlotGradient*>(wall_->GetGradient()));
    {
        TValueScope allSizeLoading(allSizeLoading_, true);
        // The box for all walls shows the size of the selected wall only; the others may differ
        // until a value is entered there.
        UDAllSize->SetPosition(wall_->GetSize());
    }
    BWallPen->LinkPen(&wall_->Pen());
    // Auto Hide is hidden for the bottom wall, and Shadow is shown for the back wall only. Without
    // a chart both tests are false, so Auto Hide is shown and Shadow hidden.
    const bool bottom = c && wall_ == &c->BottomWall();
    const bool back = c && wall_ == &c->BackWall();
    CBAutoHide->SetVisible(!bottom);
    BShadow->SetVisible(back);
    BWallColor->LinkProperty(wall_, "Color");
    BWallColor->Repaint();
}

void TFormPlotWall::SEWallSizeChange() {
    if (loading_ || !wall_ || !Showing()) return;
    if (auto v = Typed(*SEWallSize)) wall_->SetSize(std::clamp(*v, 0, 100));
    CBDark3D->SetEnabled(wall_->GetSize() > 0);
}

void TFormPlotWall::EAllSizeChange() {
    if (loading_ || allSizeLoading_ || !wall_ || !Showing() || !Chart()) return;
    if (auto v = Typed(*EAllSize)) {
        // Sets the size through the chart's walls as a group, then reloads the selected one so
        // that its own size box and Dark 3D follow. An entry of 250 is passed on as 100.
        Chart()->Walls().SetSize(std::clamp(*v, 0, 100));
        RefreshWall();
    }
}

void TFormPlotWall::BGradientClick() {
    if (!wall_) return;
    auto* g = dynamic_cast<TCustomPlotGradient*>(wall_->GetGradient());
    if (g && g->GetVisible()) {
        // A visible gradient and a transparent wall exclude each other here: transparency is
        // turned off, and the box follows under loading_ so that its handler does not set the wall
        // a second time.
        wall_->SetTransparent(false);
        TValueScope loading(loading_, true);
        CBTransp->SetChecked(false);
    }
}

void TFormPlotWall::BWallBrushClick() {
    if (wall_) EditChartBrush(this, wall_->Brush(), Dialogs, Bitmaps);
}

void TFormPlotWall::BImageClick() {
    if (!wall_) return;
    auto e = CreateEditorDialog<TBackImageEditor>(this);
    e->Dialogs = Dialogs;
    e->PlacementHidden = true;
    // Every change is immediate: OK only closes it.
    e->PanelButtons->SetVisible(true);
    e->BCancel->SetVisible(false);
    e->RefreshImage(wall_->GetPicture());
    e->ShowModal();
}

void TFormPlotWall::BShadowClick() {
    if (!wall_) return;
    // A wall without a shadow first gets a default one, since the dereference below needs an
    // object. Nothing here takes that shadow back if the dialog is closed without a change.
    if (!wall_->GetShadow()) {
        const TPlotShadow none;
        wall_->SetShadow(&none);
    }
    EditShadow(this, *wall_->GetShadow(), Dialogs);
}

void TFormPlotWall::BEmbossClick() {
    if (!wall_) return;
    // As with the shadow, the emboss has to exist before it is dereferenced. The local object ends
    // with this block, so the wall must not hold on to its address.
    if (!wall_->GetEmboss()) {
        const TPlotEmboss none;
        wall_->SetEmboss(&none);
    }
    EditEmboss(this, *wall_->GetEmboss(), Dialogs);
}

// Has to run before the pages are looked up by class name. The panel page is registered under its
// own name only, while the wall page can be found under two names that lead to the same class.
void RegisterPanelPages(TClassRegistry& registry) {
    registry.Register<TFormPlotPanel>();
    registry.Register<TFormPlotWall>();
    // The editor's Walls tab asks for this name.
    registry.RegisterClassAlias(TFormPlotWall::StaticClassInfo(), editor_pages::kWalls);
}

}  // namespace qmx
