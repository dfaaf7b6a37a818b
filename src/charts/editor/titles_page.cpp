/*
 * Edits the chart's four text blocks through one set of controls, with title_ pointing at the
 * block they act on. The constructor wires the handlers, SetupPage or CreateForTitle binds chart,
 * title and context through Attach, and FormShow lifts the initial loading_ guard and fills the
 * controls through RefreshTitle. After that the handlers write changes straight into title_, with
 * no apply step. Loading holds loading_, and textLoading_ for the memo, so that values set from
 * code are not written back as edits.
 */
#include "charts/editor/titles_page_p.h"

#include "charts/editor/legend_page_p.h"
#include "charts/editor/text_editor_p.h"
#include "charts/engine/chart.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TFormPlotTitle, TChartEditorPage)
QMX_END_CLASS()
// clang-format on

namespace {}  // namespace

// Needs no chart: title_, chart_ and shapeEditor_ stay null until Attach, which is why the
// handlers below test them.
TFormPlotTitle::TFormPlotTitle(TComponent* owner) : TChartEditorPage(owner) {
    // FormCreate: loading until the first show.
    loading_ = true;
    SetName("FormPlotTitle");
    SetBorderStyle(bsNone);
    SetClientWidth(403);
    SetClientHeight(228);
    SetAlign(alClient);
    PanelTop = MakeControl<TPanel>(this, this, "PanelTop", 0, 0, 403, 30);
    PanelTop->SetAlign(alTop);
    PanelTop->SetBevelOuter(bvNone);
    CBTitles = MakeControl<TComboFlat>(this, PanelTop, "CBTitles", 8, 4, 120, 21);
    // The order fixes the item indexes. FormShow and CBTitlesChange map 0 to 3 to the blocks in
    // this order, so all three must change together.
    for (const char* t : {"Title", "SubTitle", "SubFoot", "Foot"}) CBTitles->Items().Add(t);
    PageControlTitle = MakeControl<TPageControl>(this, this, "PageControlTitle", 0, 30, 403, 198);
    PageControlTitle->SetAlign(alClient);
    auto sheet = [this](const char* name, const char* caption) {
        auto* s = new TTabSheet(this);
        s->SetName(name);
        s->SetPageControl(PageControlTitle);
        s->SetCaption(caption);
        return s;
    };
    TabStyle = sheet("TabStyle", "Style");
    TabPosition = sheet("TabPosition", "Position");

    CBVisible = MakeControl<TCheckBox>(this, TabStyle, "CBVisible", 8, 6, 90, 17);
    CBVisible->SetCaption("&Visible");
    CBAdjust = MakeControl<TCheckBox>(this, TabStyle, "CBAdjust", 8, 26, 110, 17);
    CBAdjust->SetCaption("&Adjust Frame");
    Label2 = EditorLabel(this, TabStyle, "Label2", "Alig&nment:", 8, 52, 60);
    CBAlign = MakeControl<TComboFlat>(this, TabStyle, "CBAlign", 8, 68, 100, 21);
    // The order must match kAlign in the OnChange handler below and the switch in RefreshTitle.
    for (const char* a : {"Left", "Center", "Right"}) CBAlign->Items().Add(a);
    Label1 = EditorLabel(this, TabStyle, "Label1", "&Text:", 124, 6, 40);
    MText = MakeControl<TMemo>(this, TabStyle, "MText", 124, 22, 200, 120);
    MText->SetScrollBars(ssBoth);
    MText->WantTabs = true;
    MText->SetWordWrap(false);
    Button1 = MakeControl<TButton>(this, TabStyle, "Button1", 8, 110, 90, 25);
    Button1->SetCaption("&Edit...");

    Label3 = EditorLabel(this, TabPosition, "Label3", "&Vert. Margin:", 8, 12, 70);
    Edit1 = MakeControl<TEdit>(this, TabPosition, "Edit1", 84, 8, 40, 21);
    UDMargin = EditorUpDownFor(this, TabPosition, Edit1, "UDMargin", -500, 500, 0, 1);
    CBCustPos = MakeControl<TCheckBox>(this, TabPosition, "CBCustPos", 8, 44, 90, 17);
    CBCustPos->SetCaption("&Custom:");
    Label4 = EditorLabel(this, TabPosition, "Label4", "L&eft:", 24, 70, 40);
    ECustLeft = MakeControl<TEdit>(this, TabPosition, "ECustLeft", 84, 66, 48, 21);
    UDLeft = EditorUpDownFor(this, TabPosition, ECustLeft, "UDLeft", -1000, 1000, 0, 5);
    Label5 = EditorLabel(this, TabPosition, "Label5", "T&op:", 24, 98, 40);
    ECustTop = MakeControl<TEdit>(this, TabPosition, "ECustTop", 84, 94, 48, 21);
    UDTop = EditorUpDownFor(this, TabPosition, ECustTop, "UDTop", -1000, 1000, 0, 5);
    PageControlTitle->SetActivePage(TabStyle);

    CBTitles->OnChange = [this](TObject&) { CBTitlesChange(); };
    CBVisible->OnClick = [this](TObject&) {
        if (!loading_ && title_) title_->SetVisible(CBVisible->GetChecked());
    };
    CBAdjust->OnClick = [this](TObject&) {
        if (!loading_ && title_) title_->SetAdjustFrame(CBAdjust->GetChecked());
    };
    CBAlign->OnChange = [this](TObject&) {
        if (loading_ || !title_) return;
        static constexpr TAlignment kAlign[] = {taLeftJustify, taCenter, taRightJustify};
        const int i = CBAlign->GetItemIndex();
        // With no item selected the index is -1 and the alignment stays as it is; index 1 gives
        // taCenter.
        if (i >= 0 && i < 3) title_->SetAlignment(kAlign[i]);
    };
    CBCustPos->OnClick = [this](TObject&) {
        if (loading_ || !title_) return;
        title_->SetCustomPosition(CBCustPos->GetChecked());
        // Enables the position boxes and reloads them, so that they start from the title's own
        // left and top.
        UpdateCustomPosition();
    };
    // MTextChange is guarded by textLoading_ and not by loading_, unlike the other handlers here.
    MText->OnChange = [this](TObject&) { MTextChange(); };
    ECustLeft->OnChange = [this](TObject&) {
        if (!CanEditPosition()) return;
        // Nothing is written when the box yields no value or when the value equals the title's
        // current one.
        if (auto v = UpDownEditValue(*ECustLeft, *UDLeft); v && *v != title_->GetLeft()) title_->SetLeft(*v);
    };
    ECustTop->OnChange = [this](TObject&) {
        if (!CanEditPosition()) return;
        if (auto v = UpDownEditValue(*ECustTop, *UDTop); v && *v != title_->GetTop()) title_->SetTop(*v);
    };
    Edit1->OnChange = [this](TObject&) {
        // Also requires the page to be showing, so a change event on a hidden page does not touch
        // the margin.
        if (loading_ || !title_ || !Showing()) return;
        if (auto v = UpDownEditValue(*Edit1, *UDMargin)) title_->SetVertMargin(*v);
    };
    PageControlTitle->OnChange = [this](TObject&) {
        // The shape editor's tabs sit in this same page control, so it has to be told about tab
        // changes made here.
        if (shapeEditor_) shapeEditor_->PC1Change(*PageControlTitle);
    };
    Button1->OnClick = [this](TObject&) { Button1Click(); };
    OnShow = [this](TObject&) { FormShow(); };
}

// Stands in for SetupPage when there is no editor host. The page belongs to owner, while title,
// chart and context are kept as plain pointers and must outlive it.
TFormPlotTitle* TFormPlotTitle::CreateForTitle(TComponent* owner, TChartTitle* title, TCustomChart* chart,
                                               const TChartEditorContext* context) {
    auto* page = new TFormPlotTitle(owner);
    page->Attach(title, chart, context);
    return page;
}

void TFormPlotTitle::SetupPage(TChartEditorHost& dialog, TCustomChart* chart) {
    // Starts on the main title; without a chart the title is null and the handlers do nothing.
    Attach(chart ? &chart->Title() : nullptr, chart, &dialog.Context());
}

// Only binds the pointers and tabs; the controls are filled later by FormShow or CBTitlesChange.
void TFormPlotTitle::Attach(TChartTitle* title, TCustomChart* chart, const TChartEditorContext* context) {
    chart_ = chart;
    title_ = title;
    context_ = context;
    textLoading_ = false;
    // The shape tabs are inserted once. After a later Attach they stay, and RefreshTitle points
    // them at the new title through RefreshShape.
    if (!shapeEditor_) shapeEditor_ = InsertShapeEditorPages(*PageControlTitle, title_, context_);
    PageControlTitle->SetActivePage(TabStyle);
}

void TFormPlotTitle::FormShow() {
    // The page takes edits once shown, however the load ends.
    loading_ = false;
    if (title_ && chart_) {
        // Titles are compared by address, and one that is none of the first three counts as Foot,
        // index 3.
        const int index = title_ == &chart_->Title() ? 0
            : title_ == &chart_->SubTitle()          ? 1
            : title_ == &chart_->SubFoot()           ? 2
                                                     : 3;
        // The scope puts back the value it found, which is why loading_ is cleared first: starting
        // from true, the page would stay locked. RefreshTitle nests a scope of its own, and edits
        // are accepted again only when this outer one ends.
        TValueScope loading(loading_, true);
        CBTitles->SetItemIndex(index);
        RefreshTitle();
    }
}

// Switches title_ before reloading, so the handlers act on the new block from then on. With no
// item selected the current block is kept.
void TFormPlotTitle::CBTitlesChange() {
    if (!chart_) return;
    switch (CBTitles->GetItemIndex()) {
        case 0: title_ = &chart_->Title(); break;
        case 1: title_ = &chart_->SubTitle(); break;
        case 2: title_ = &chart_->SubFoot(); break;
        case 3: title_ = &chart_->Foot(); break;
        default: return;
    }
    RefreshTitle();
}

void TFormPlotTitle::RefreshTitle() {
    if (!title_) return;
    // Checking a box from code runs its handler: nothing is written back
    // while the page loads.
    TValueScope loading(loading_, true);
    switch (title_->GetAlignment()) {
        case taLeftJustify: CBAlign->SetItemIndex(0); break;
        case taRightJustify: CBAlign->SetItemIndex(2); break;
        // Centre also serves for a value that is neither left nor right.
        default: CBAlign->SetItemIndex(1); break;
    }
    CBVisible->SetChecked(title_->GetVisible());
    CBAdjust->SetChecked(title_->GetAdjustFrame());
    CBCustPos->SetChecked(title_->GetCustomPosition());
    UDLeft->SetPosition(title_->GetLeft());
    UDTop->SetPosition(title_->GetTop());
    UDMargin->SetPosition(title_->GetVertMargin());
    UpdateCustomPosition();
    {
        // MTextChange looks only at this flag. Without it, a change event during the copy could
        // write half-loaded text into the title that is being read.
        TValueScope textLoading(textLoading_, true);
        MText->Lines().Assign(title_->Text());
    }
    if (shapeEditor_) shapeEditor_->RefreshShape(title_);
}

// Enables the left and top boxes only for a custom position. It is also called from the CBCustPos
// handler, where loading_ is false, so it needs its own scope to keep the reloaded numbers from
// being written back.
void TFormPlotTitle::UpdateCustomPosition() {
    const bool custom = title_ && title_->GetCustomPosition();
    for (TControl* c : {static_cast<TControl*>(ECustLeft), static_cast<TControl*>(ECustTop),
                        static_cast<TControl*>(UDLeft), static_cast<TControl*>(UDTop)})
        c->SetEnabled(custom);
    if (custom) {
        TValueScope loading(loading_, true);
        UDLeft->SetPosition(title_->GetLeft());
        UDTop->SetPosition(title_->GetTop());
    }
}

// Gates the left and top handlers: their values count only while the title has a custom position,
// even if a box changes otherwise.
bool TFormPlotTitle::CanEditPosition() const { return !loading_ && title_ && title_->GetCustomPosition(); }

void TFormPlotTitle::MTextChange() {
    if (textLoading_ || !title_) return;
    // Comparing the whole text first avoids setting the title again when an event brings no real
    // change.
    if (MText->Lines().GetText() != title_->Text().GetText()) title_->SetText(&MText->Lines());
}

// Edits the memo's lines and not the title's. After OK the lines are assigned to the memo, whose
// change event carries them to the title through MTextChange; Cancel leaves both alone.
void TFormPlotTitle::Button1Click() { EditStrings(this, MText->Lines(), false, context_); }

void RegisterTitlesPages(TClassRegistry& registry) {
    registry.Register<TFormPlotTitle>();
    registry.Register<TFormPlotLegend>();
}

}  // namespace qmx
