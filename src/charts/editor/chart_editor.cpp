/*
 * Builds and runs the modal chart editor dialog, and decides when it may open.
 * TChartEditor::Execute creates a TChartEditForm, copies its own settings into it, hands it the
 * chart and shows it; FormShow then hides unwanted tabs, enters tree mode and picks the first
 * page. Pages are created by class name on the first visit to their sheet and refreshed on later
 * visits. Both the form and the editor component register for the chart's free notification.
 * TEditorOpening holds back a request while its Busy callback says so, and a timer polls it until
 * the editor can open.
 */
#include "charts/editor/chart_editor.h"

#include <algorithm>

#include "charts/canvas/utilities.h"
#include "charts/editor/editor_tree_p.h"
#include "charts/editor/series_page_p.h"
#include "charts/editor/tools_page_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {
// The dialog's design size; a width or height equal to it is not stored.
constexpr int kDesignWidth = 414;
constexpr int kDesignHeight = 347;
// The caption buttons' height the design size was made with; this platform
// draws them as high, so the dialog opens at the design height.
constexpr int kCaptionButtonHeight = 18;
// The tree's starting width, and also the width ReadOptions uses when no tree width is stored.
constexpr int kTreeDesignWidth = 126;
// The field separator of the stored editor font.
constexpr std::string_view kFieldSeparator = ";";

// Indexed like SubTabs, so the order must match both the tab values from cetMain to cet3D and the
// names array in BuildControls.
const char* const kSubTabCaptions[9] = {"Series", "General", "Axis",  "Titles", "Legend",
                                        "Panel",  "Paging",  "Walls", "3D"};
}  // namespace

// ---- TChartEditorPage -----------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TChartEditorPage, TEditorForm)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TChartEditForm, TEditorForm)
QMX_END_CLASS()
// clang-format on

TChartEditorPage::TChartEditorPage(TComponent* owner) : TEditorForm(owner) {}

// ---- TChartEditForm: creation ---------------------------------------------------------
TChartEditForm::TChartEditForm(TComponent* owner, TChartEditorContext* context)
    : TEditorForm(owner), TChartEditorHost(context) {
    SetName("ChartEditForm");
    SetPosition(poScreenCenter);
    SetShowHint(true);
    // 96 stands when no application is found; the screen sizes then keep the values they were
    // declared with.
    int ppi = 96;
    if (TApplication* app = ApplicationOf(this)) {
        ppi = app->Screen().PixelsPerInch();
        ScreenWidth = app->Screen().Width();
        ScreenHeight = app->Screen().Height();
    }
    PixelsPerInch = ppi;
    // The controls must exist before SetChart, ReadOptions and the page selections below, which
    // use them without a null check.
    BuildControls();
    // Integer arithmetic, rounded down: at 120 pixels per inch the width is 414 * 120 / 96 = 517
    // and the height 347 * 120 / 96 = 433.
    SetWidth(kDesignWidth * ppi / 96);
    SetHeight(kDesignHeight * ppi / 96 + kCaptionButtonHeight - 18);
    // With no chart this only disables the two page controls and empties the list's chart. Stored
    // position and size are not applied until a real chart is set.
    SetChart(nullptr);
    SetCaption("");
    MainPage->SetActivePage(TabChart);
    SubPage->SetActivePage(TabSeriesList);
    // Reads RememberPosition and RememberSize, which the next SetChart call with a chart tests
    // before restoring the bounds.
    ReadOptions();
    OnShow = [this](TObject&) { FormShow(); };
    // Only the series page can refuse to close. If its tab was never opened there is no page to
    // ask, and canClose keeps the value it came with.
    OnCloseQuery = [this](TObject&, bool& canClose) {
        if (auto* page = dynamic_cast<TChartEditorPage*>(PageOf(TabSeries))) canClose = page->CloseQuery();
    };
}

// FormDestroy comes first because it still reads the tree, the bounds and chart_ to store the
// options.
TChartEditForm::~TChartEditForm() {
    FormDestroy();
    if (chart_) chart_->RemoveFreeNotification(this);
}

namespace {
TTabSheet* MakeSheet(TComponent* owner, TPageControl* pages, const char* name, const char* caption) {
    auto* sheet = new TTabSheet(owner);
    sheet->SetName(name);
    sheet->SetPageControl(pages);
    sheet->SetCaption(caption);
    return sheet;
}
}  // namespace

// Creates the fixed controls in design pixels with the form as owner, then connects the handlers.
// Tab pages are not made here but by CreatePage on demand. The handlers test tree_ because the
// tree helper does not exist before FormShow, and not at all when the tree is hidden.
void TChartEditForm::BuildControls() {
    Tree = MakeControl<TTreeView>(this, this, "Tree", 0, 0, kTreeDesignWidth, 300);
    Tree->SetAlign(alLeft);
    Tree->SetVisible(false);
    TreeSplitter = new TSplitter(this);
    TreeSplitter->SetName("TreeSplitter");
    TreeSplitter->SetParent(this);
    TreeSplitter->SetBounds(kTreeDesignWidth, 0, 3, 300);
    TreeSplitter->SetAlign(alLeft);
    TreeSplitter->SetVisible(false);
    Tree->OnChange = [this](TObject&, TTreeNode* node) {
        if (tree_) tree_->NodeSelected(node);
    };
    auto* buttons = MakeControl<TPanel>(this, this, "PanBottom", 0, 300, 414, 34);
    buttons->SetAlign(alBottom);
    buttons->SetCaption("");
    ButtonHelp = MakeControl<TButton>(this, buttons, "ButtonHelp", 8, 5, 75, 25);
    ButtonHelp->SetCaption("&Help...");
    BClose = MakeControl<TButton>(this, buttons, "BClose", 330, 5, 75, 25);
    BClose->SetCaption("Close");
    // Default and Cancel together let both Enter and Esc press this button, and the modal result
    // ends the dialog.
    BClose->SetDefault(true);
    BClose->Cancel = true;
    BClose->ModalResult = mrCancel;
    // Keeps the button 8 pixels from the right edge: a client width of 414 and a button width of
    // 75 give a left of 331.
    buttons->OnResize = [this, buttons](TObject&) { BClose->SetLeft(buttons->ClientWidth() - BClose->GetWidth() - 8); };

    MainPage = MakeControl<TPageControl>(this, this, "MainPage", 0, 0, 414, 300);
    MainPage->SetAlign(alClient);
    MainPage->HotTrack = true;
    TabChart = MakeSheet(this, MainPage, "TabChart", "Chart");
    TabSeries = MakeSheet(this, MainPage, "TabSeries", "Series");
    TabData = MakeSheet(this, MainPage, "TabData", "Data");
    TabExport = MakeSheet(this, MainPage, "TabExport", "Export");
    TabTools = MakeSheet(this, MainPage, "TabTools", "Tools");
    TabAnimations = MakeSheet(this, MainPage, "TabAnimations", "Animations");
    TabPrint = MakeSheet(this, MainPage, "TabPrint", "Print");

    SubPage = MakeControl<TPageControl>(this, TabChart, "SubPage", 0, 0, 400, 270);
    SubPage->SetAlign(alClient);
    SubPage->HotTrack = true;
    // Component names in the same order as kSubTabCaptions; entry i becomes SubTabs[i], which
    // other methods index by tab value.
    const char* names[9] = {"TabSeriesList", "TabGeneral", "TabAxis",  "TabTitles", "TabLegend",
                            "TabPanel",      "TabPaging",  "TabWalls", "Tab3D"};
    for (int i = 0; i < 9; ++i) SubTabs[i] = MakeSheet(this, SubPage, names[i], kSubTabCaptions[i]);
    TabSeriesList = SubTabs[cetMain];

    auto* side = MakeControl<TPanel>(this, TabSeriesList, "PanRight", 300, 0, 100, 240);
    side->SetAlign(alRight);
    side->SetCaption("");
    SeriesSidePanel = side;
    // The series list with the groups above it, hidden until ceGroups.
    auto* left = MakeControl<TPanel>(this, TabSeriesList, "PanelSeriesLeft", 0, 0, 300, 240);
    left->SetAlign(alClient);
    left->SetCaption("");
    left->SetBevelOuter(bvNone);
    PanelGroups = MakeControl<TPanel>(this, left, "PanelGroups", 0, 0, 300, 64);
    PanelGroups->SetAlign(alTop);
    PanelGroups->SetCaption("");
    PanelGroups->SetBevelOuter(bvNone);
    PanelGroups->SetVisible(false);
    Groups = MakeControl<TCheckListBox>(this, PanelGroups, "Groups", 4, 4, 292, 56);
    Groups->SetAlign(alClient);
    Groups->AllowGrayed = false;
    Splitter1 = new TSplitter(this);
    Splitter1->SetName("Splitter1");
    Splitter1->SetAlign(alTop);
    Splitter1->SetParent(left);
    Splitter1->SetBounds(0, 64, 300, 3);
    Splitter1->SetVisible(false);
    PanelGroupButtons = MakeControl<TPanel>(this, left, "PanelGroupButtons", 0, 67, 300, 26);
    PanelGroupButtons->SetAlign(alTop);
    PanelGroupButtons->SetCaption("");
    PanelGroupButtons->SetBevelOuter(bvNone);
    PanelGroupButtons->SetVisible(false);
    BAddGroup = MakeControl<TButton>(this, PanelGroupButtons, "BAddGroup", 84, 2, 25, 22);
    BAddGroup->SetCaption("+");
    BDeleteGroup = MakeControl<TButton>(this, PanelGroupButtons, "BDeleteGroup", 112, 2, 25, 22);
    BDeleteGroup->SetCaption("-");
    BDeleteGroup->SetEnabled(false);
    BRenameGroup = MakeControl<TButton>(this, PanelGroupButtons, "BRenameGroup", 140, 2, 25, 22);
    BRenameGroup->SetCaption("...");
    BRenameGroup->SetEnabled(false);
    LBSeries = MakeControl<TChartListBox>(this, left, "LBSeries", 4, 93, 270, 140);
    LBSeries->Context = context_;
    LBSeries->SetAlign(alClient);
    SpeedSeries = MakeControl<TSpeedButton>(this, side, "SpeedSeries", 8, 4, 75, 22);
    SpeedSeries->SetCaption("View");
    BMoveUP = MakeControl<TSpeedButton>(this, side, "BMoveUP", 8, 30, 22, 22);
    BMoveDown = MakeControl<TSpeedButton>(this, side, "BMoveDown", 34, 30, 22, 22);
    BAddSeries = MakeControl<TButton>(this, side, "BAddSeries", 8, 58, 84, 25);
    BAddSeries->SetCaption("&Add...");
    BDeleteSeries = MakeControl<TButton>(this, side, "BDeleteSeries", 8, 88, 84, 25);
    BDeleteSeries->SetCaption("&Delete");
    BRenameSeries = MakeControl<TButton>(this, side, "BRenameSeries", 8, 118, 84, 25);
    BRenameSeries->SetCaption("&Title...");
    BCloneSeries = MakeControl<TButton>(this, side, "BCloneSeries", 8, 148, 84, 25);
    BCloneSeries->SetCaption("C&lone");
    BChangeTypeSeries = MakeControl<TButton>(this, side, "BChangeTypeSeries", 8, 178, 84, 25);
    BChangeTypeSeries->SetCaption("&Change...");
    PopupSeries = new TPopupMenu(this);
    PopupSeries->SetName("PopupSeries");
    MenuViewNames = new TMenuItem(this);
    MenuViewNames->SetCaption("View Series &Names");
    PopupSeries->Items().Add(MenuViewNames);
    MenuViewGroups = new TMenuItem(this);
    MenuViewGroups->SetCaption("View Series &Groups");
    PopupSeries->Items().Add(MenuViewGroups);

    BAddSeries->OnClick = [this](TObject&) { BAddSeriesClick(); };
    BDeleteSeries->OnClick = [this](TObject&) { BDeleteSeriesClick(); };
    BRenameSeries->OnClick = [this](TObject&) { BRenameSeriesClick(); };
    BCloneSeries->OnClick = [this](TObject&) { BCloneSeriesClick(); };
    BChangeTypeSeries->OnClick = [this](TObject&) { BChangeTypeSeriesClick(); };
    BMoveUP->OnClick = [this](TObject&) { BMoveUpClick(); };
    BMoveDown->OnClick = [this](TObject&) { BMoveDownClick(); };
    MenuViewNames->OnClick = [this](TObject&) { ViewNamesClick(); };
    MenuViewGroups->OnClick = [this](TObject&) { ViewGroupsClick(); };
    BAddGroup->OnClick = [this](TObject&) { BAddGroupClick(); };
    BDeleteGroup->OnClick = [this](TObject&) { BDeleteGroupClick(); };
    BRenameGroup->OnClick = [this](TObject&) { BRenameGroupClick(); };
    Groups->OnClick = [this](TObject&) { GroupsClick(); };
    Groups->OnClickCheck = [this](TObject&) { GroupsClickCheck(); };
    Groups->OnDragOver = [this](TObject&, TObject& source, int x, int y, TDragState, bool& accept) {
        accept = GroupsAcceptDrag(source, x, y);
    };
    Groups->OnDragDrop = [this](TObject&, TObject& source, int x, int y) {
        GroupsDropAt(source, Groups->ItemAtPos(TPoint{x, y}, true));
    };
    LBSeries->OnRemovedSeries = [this](TObject&, TChartSeries&) {
        if (tree_) tree_->RebuildSeriesNodes();
    };
    OnResize = [this](TObject&) {
        if (tree_) tree_->DialogResized();
    };
    // Opens the view menu under the button. The button's position is relative to its parent, so
    // the parent converts the lower left corner to screen coordinates.
    SpeedSeries->OnClick = [this](TObject&) {
        const TPoint p = SpeedSeries->GetParent()->ClientToScreen(
            TPoint{SpeedSeries->GetLeft(), SpeedSeries->GetTop() + SpeedSeries->GetHeight()});
        PopupSeries->Popup(p.X, p.Y);
        // Releases the button once the menu call is back, so it does not stay pressed.
        SpeedSeries->SetDown(false);
    };
    LBSeries->OnRefresh = [this](TObject&) { RefreshButtons(); };
    // Opens the double-clicked series. In tree mode its node is selected instead of the tab,
    // because the Series sheet may then sit outside MainPage.
    LBSeries->OnDblClickSeries = [this](TObject&, int) {
        if (!LBSeries->SelectedSeries()) return;
        if (tree_ && tree_->Active()) {
            if (TTreeNode* node = tree_->NodeOf(LBSeries->SelectedSeries())) Tree->SetSelected(node);
            return;
        }
        MainPage->SetActivePage(TabSeries);
        // Called directly, so that the page is created and refreshed without relying on the page
        // control to raise OnChange.
        OpenSeriesPage();
    };
    MainPage->OnChanging = [this](TObject&, bool&) { Highlight(*MainPage); };
    MainPage->OnChange = [this](TObject&) { MainPageChange(); };
    SubPage->OnChanging = [this](TObject&, bool&) { Highlight(*SubPage); };
    SubPage->OnChange = [this](TObject&) { SubPageChange(); };
}

void TChartEditForm::Highlight(TPageControl&) {
    // The platform's tabs have no highlighted state; the active tab shows as such.
}

// Loads the stored preferences, each with a default for a missing entry. Without an options store
// the form keeps its declared values. Execute later overrides the tree's visibility and
// RememberPosition with the editor's own properties.
void TChartEditForm::ReadOptions() {
    const TEditorOptions* o = context_->Options;
    if (!o) return;
    RememberPosition = o->ReadEditorBool(kOptRememberPosition, true);
    RememberSize = o->ReadEditorBool(kOptRememberSize, true);
    Tree->SetVisible(o->ReadEditorBool(kOptTreeMode, true));
    Tree->SetWidth(o->ReadEditorInteger(kOptTreeWidth, kTreeDesignWidth));
    // Name, size and colour number. A value that is not of that form is
    // ignored: the dialog keeps its own font and reads on.
    const std::string font = o->ReadEditorString(kOptDefaultEditorFont, "");
    if (!font.empty()) {
        int64_t size = 0, color = 0;
        const std::string name = GetFieldSep(font, 1, kFieldSeparator);
        // Fields count from 1. "Name;10;255" gives the font Name, size 10 and colour 255;
        // "Name;10" has too few fields, and "Name;x;255" fails on the size. Fields after the third
        // are ignored.
        if (CountFieldsSep(font, kFieldSeparator) >= 3 && TryStrToInt(GetFieldSep(font, 2, kFieldSeparator), size) &&
            TryStrToInt(GetFieldSep(font, 3, kFieldSeparator), color) && !name.empty()) {
            Font().SetName(name);
            Font().SetSize(static_cast<int>(size));
            Font().SetColor(static_cast<TColor>(color));
        } else {
            creationError_ = "\"" + font + "\" is not a valid font";
        }
    }
    // Execute reads this flag back before it replaces EditorOptions, so the stored choice survives
    // the replacement.
    if (o->ReadEditorBool(kOptSeriesGroups, false)) EditorOptions.Include(ceGroups);
}

// ---- chart ----------------------------------------------------------------------------
void TChartEditForm::SetChart(TCustomChart* chart) {
    // Moves the free notification from the old chart to the new one, so that the form is told
    // about the chart it currently holds. A repeated call with the same chart skips the removal.
    if (chart_ && chart_ != chart) chart_->RemoveFreeNotification(this);
    chart_ = chart;
    if (chart_) chart_->FreeNotification(this);
    LBSeries->SetChart(chart_);
    // Without a chart there is nothing to edit, so both page controls are blocked.
    MainPage->SetEnabled(chart_ != nullptr);
    SubPage->SetEnabled(chart_ != nullptr);
    const TEditorOptions* o = context_->Options;
    // The rest restores stored bounds, which needs a chart, an options store and at least one of
    // the two remember flags. Callers must therefore set RememberPosition before calling SetChart.
    if (!chart_ || !o || !(RememberPosition || RememberSize)) return;
    // A value no real coordinate has, so a stored 0 can be told from a missing entry.
    constexpr int kMissing = INT32_MIN;
    if (RememberPosition && o->ReadEditorInteger("Left", kMissing) != kMissing) {
        // The form is created screen-centred; without this change the centring would override the
        // restored left and top.
        SetPosition(poDesigned);
        SetLeft(std::max(0, o->ReadEditorInteger("Left", 0)));
        SetTop(std::max(0, o->ReadEditorInteger("Top", 0)));
    }
    if (RememberSize) {
        // Lower limits keep the dialog usable: a stored width of 40 becomes 100, and a stored tree
        // width of 3 becomes 10.
        if (int w = o->ReadEditorInteger("Width", kMissing); w != kMissing) SetWidth(std::max(100, w));
        if (int h = o->ReadEditorInteger("Height", kMissing); h != kMissing) SetHeight(std::max(100, h));
        if (int t = o->ReadEditorInteger(kOptTreeWidth, kMissing); t != kMissing) Tree->SetWidth(std::max(10, t));
    }
    // Brings back a dialog stored on a larger desktop: with a screen width of 1920, a left of 2500
    // and a width of 414, the left becomes 1506.
    if (GetLeft() > ScreenWidth) SetLeft(ScreenWidth - GetWidth());
    if (GetTop() > ScreenHeight) SetTop(ScreenHeight - GetHeight());
}

// ---- tabs -----------------------------------------------------------------------------
const char* TChartEditForm::PageClassOf(TChartEditorTab tab) {
    using namespace editor_pages;
    // Maps a tab to the registry name of its page class. The series list is built into the form
    // and the series sub tabs live inside the series page, so cetMain, cetSeriesGeneral and
    // cetSeriesMarks give an empty name, which PageRegistered and CreatePage both handle.
    switch (tab) {
        case cetGeneral: return kGeneral;
        case cetAxis: return kAxis;
        case cetTitles: return kTitles;
        case cetLegend: return kLegend;
        case cetPanel: return kPanel;
        case cetPaging: return kPaging;
        case cetWalls: return kWalls;
        case cet3D: return k3D;
        case cetAllSeries: return kSeries;
        case cetSeriesData: return kData;
        case cetExport: return kExport;
        case cetTools: return kTools;
        case cetAnimations: return kAnimations;
        case cetPrintPreview: return kPrint;
        default: return "";
    }
}

TTabSheet* TChartEditForm::SheetOf(TChartEditorTab tab) const {
    // Relies on the values up to cet3D being the indexes of SubTabs. A new sub tab must be added
    // to the enumeration, the captions and the names together.
    if (tab <= cet3D) return SubTabs[tab];
    switch (tab) {
        case cetAllSeries: return TabSeries;
        case cetSeriesData: return TabData;
        case cetExport: return TabExport;
        case cetTools: return TabTools;
        case cetAnimations: return TabAnimations;
        case cetPrintPreview: return TabPrint;
        default: return nullptr;
    }
}

// Tells whether a tab's page can be created. A tab without a page class counts as registered,
// since it needs nothing from the registry.
bool TChartEditForm::PageRegistered(TChartEditorTab tab) const {
    const std::string cls = PageClassOf(tab);
    if (cls.empty()) return true;
    return context_->Engine.Registry().GetClass(cls) != nullptr;
}

// Finds a sheet's page by looking for the first editor form among its child controls. No separate
// table of pages is kept, so a page belongs to whichever sheet is its parent.
TEditorForm* TChartEditForm::PageOf(TTabSheet* sheet) const {
    if (!sheet) return nullptr;
    for (int i = 0; i < sheet->ControlCount(); ++i)
        if (auto* f = dynamic_cast<TEditorForm*>(sheet->Controls(i))) return f;
    return nullptr;
}

// Returns the sheet's page, creating it if needed, so a second call does not make a duplicate. The
// result is nullptr for an empty or unregistered class name, and for a class that is not an editor
// form; callers must test it.
TEditorForm* TChartEditForm::CreatePage(TTabSheet* sheet, const char* className) {
    if (TEditorForm* existing = PageOf(sheet)) return existing;
    if (!*className || !context_->Engine.Registry().GetClass(className)) return nullptr;
    TObject* obj = context_->Engine.Registry().CreateInstance(className, this);
    auto* page = dynamic_cast<TEditorForm*>(obj);
    // The registry can create any kind of object; one that is not an editor form is deleted here,
    // because nobody else holds it.
    if (!page) {
        delete obj;
        return nullptr;
    }
    page->ParentBackground = true;
    page->ParentColor = true;
    page->SystemMenuIcon = false;
    // Without a border and aligned to the client area, the form looks like part of the sheet
    // rather than a window.
    page->SetBorderStyle(bsNone);
    page->SetAlign(alClient);
    page->EditedObject = chart_;
    page->SetParent(sheet);
    ScaleToParentForm(*page);
    if (page->ParentFont) page->Font().Assign(sheet->Font());
    // Runs after the page has its parent and edited object and before Show, so the page is already
    // loaded when it first appears. Plain editor forms have no such step.
    if (auto* p = dynamic_cast<TChartEditorPage*>(page)) p->SetupPage(*this, chart_);
    page->Show();
    sheet->Realign();
    return page;
}

void TChartEditForm::ApplyHiddenTabs() {
    // A tab whose page no registered class provides is not offered.
    for (int t = cetGeneral; t <= cet3D; ++t)
        SubTabs[t]->SetTabVisible(!HiddenTabs.Contains(static_cast<TChartEditorTab>(t)) &&
                                  PageRegistered(static_cast<TChartEditorTab>(t)));
    // The series list needs no registered class, so only HiddenTabs can remove it.
    SubTabs[cetMain]->SetTabVisible(!HiddenTabs.Contains(cetMain));
    for (TChartEditorTab t : {cetAllSeries, cetSeriesData, cetExport, cetPrintPreview})
        SheetOf(t)->SetTabVisible(!HiddenTabs.Contains(t) && PageRegistered(t));
    // Tools, like animations below, also needs at least one type known to the engine; otherwise
    // the page would have nothing to offer.
    TabTools->SetTabVisible(!HiddenTabs.Contains(cetTools) && !context_->Engine.ChartToolTypes().empty() &&
                            PageRegistered(cetTools));
    TabAnimations->SetTabVisible(!HiddenTabs.Contains(cetAnimations) &&
                                 !context_->Engine.ChartAnimationTypes().empty() && PageRegistered(cetAnimations));
    // The Chart tab only holds the sub tabs, so it goes when the last of them is hidden.
    bool anySub = false;
    for (TTabSheet* s : SubTabs) anySub = anySub || s->GetTabVisible();
    TabChart->SetTabVisible(anySub);
}

// Lets registered hooks add to the dialog. A null sheet means the dialog is opening (from
// FormShow); otherwise it is the sheet that MainPageChange has just activated.
void TChartEditForm::CallPageHooks(TTabSheet* sheet) {
    for (const TEditorPageHook& hook : context_->EditorPageHooks) hook(*this, chart_, sheet, *MainPage);
}

// Prepares the dialog for its chart and picks what is seen first. The order matters: tab
// visibility is settled before the hooks, the tree and SelectDefaultTab, and a start series is
// handled after the default tab, so it wins over it.
void TChartEditForm::FormShow() {
    if (!chart_) return;
    SpeedSeries->SetVisible(chart_->IsDesigning() || EditorOptions.Contains(ceGroups));
    MenuViewGroups->SetChecked(EditorOptions.Contains(ceGroups));
    if (context_->Bitmaps) LoadArrowBitmaps(*context_->Bitmaps, BMoveUP->Glyph(), BMoveDown->Glyph());
    ButtonHelp->SetVisible(EditorOptions.Contains(ceHelp) && !HelpFile.empty());
    LBSeries->SetChart(chart_);
    // A caption given by the caller stays; only an empty one is replaced by the chart's name.
    if (GetCaption().empty()) SetCaption("Editing " + chart_->GetName());
    ApplyHiddenTabs();
    CallPageHooks(nullptr);
    // The helper is made once, so showing the form again does not build a second tree.
    if (Tree->GetVisible() && !tree_) {
        tree_ = std::make_unique<TEditorTree>(*this);
        tree_->Enter();
    }
    ShowGroupsPanel();
    if (DefaultTabIndex != -1) SelectDefaultTab();
    if (StartSeries) {
        LBSeries->SelectSeries(StartSeries);
        MainPage->SetActivePage(TabSeries);
        OpenSeriesPage();
    } else if (DefaultTabIndex == -1) {
        SelectFirstSeries();
    }
    // Still on the series list. An empty chart only needs its buttons updated. cetSeriesGeneral
    // and cetSeriesMarks have no sheet of their own, so SelectDefaultTab left the page alone, and
    // here the series page is opened on that sub tab.
    if (MainPage->GetActivePage() == TabChart && SubPage->GetActivePage() == TabSeriesList) {
        if (chart_->NumberOfSeries() == 0) RefreshButtons();
        else if (DefaultTabIndex != cetSeriesGeneral && DefaultTabIndex != cetSeriesMarks) SelectFirstSeries();
        else {
            MainPage->SetActivePage(TabSeries);
            OpenSeriesPage();
            if (auto* p = dynamic_cast<TChartEditorPage*>(PageOf(TabSeries)))
                p->SelectSubTab(static_cast<TChartEditorTab>(DefaultTabIndex));
        }
    } else {
        RefreshButtons();
    }
}

// Makes the first series current and selected. RefreshButtons reads both the item index and the
// selection count, so it must come last; it also runs for an empty list, to turn the commands off.
void TChartEditForm::SelectFirstSeries() {
    if (LBSeries->Count() > 0) {
        if (LBSeries->CanFocus()) LBSeries->SetFocus();
        LBSeries->SetItemIndex(0);
        LBSeries->SetSelected(0, true);
    }
    RefreshButtons();
}

// Shows the sheet named by DefaultTabIndex, or a visible neighbour when a chart sub tab is hidden.
// It works from the visibility set by ApplyHiddenTabs, so that must have run.
void TChartEditForm::SelectDefaultTab() {
    const int tab = DefaultTabIndex;
    // In tree mode the node shows the sheet (which may already sit in the
    // tree's panel, out of its page control).
    auto viaTree = [this](TTabSheet* sheet) {
        // False means the tree did not handle the sheet, and the caller falls back to the page
        // control.
        if (!tree_ || !tree_->Active() || !tree_->NodeOf(sheet)) return false;
        tree_->SelectNodeOf(sheet);
        return true;
    };
    auto activateMain = [this, viaTree](TTabSheet* sheet) {
        // A hidden tab is not forced open; the page that is active stays.
        if (!sheet->GetTabVisible() || viaTree(sheet)) return;
        MainPage->SetActivePage(sheet);
        MainPageChange();
    };
    switch (tab) {
        case cetSeriesData: activateMain(TabData); return;
        case cetExport: activateMain(TabExport); return;
        case cetTools: activateMain(TabTools); return;
        case cetAnimations: activateMain(TabAnimations); return;
        case cetPrintPreview: activateMain(TabPrint); return;
        default: break;
    }
    if (tab < 0 || tab > cet3D) return;
    // Searches upwards from the wanted tab, then downwards. If index 4 (Legend) is asked for and 4
    // and 5 are hidden, 6 (Paging) is taken; if 4 to 8 are all hidden, 3 (Titles) is tried next.
    int found = -1;
    for (int i = tab; i <= cet3D && found < 0; ++i)
        if (SubTabs[i]->GetTabVisible()) found = i;
    for (int i = tab; i >= 0 && found < 0; --i)
        if (SubTabs[i]->GetTabVisible()) found = i;
    if (found >= 0 && TabChart->GetTabVisible()) {
        if (viaTree(SubTabs[found])) return;
        MainPage->SetActivePage(TabChart);
        SubPage->SetActivePage(SubTabs[found]);
        SubPageChange();
        return;
    }
    // No chart sub tab can be shown, so the first visible of these main tabs is taken, in this
    // order.
    for (TTabSheet* sheet : {TabData, TabTools, TabAnimations, TabExport, TabPrint})
        if (sheet->GetTabVisible()) {
            MainPage->SetActivePage(sheet);
            MainPageChange();
            return;
        }
}

// Keeps the tree selection in step with the active sub tab, then creates its page on the first
// visit or refreshes it on later ones. The series list is left out because it is part of the form
// and has no page.
void TChartEditForm::SubPageChange() {
    TTabSheet* sheet = SubPage->GetActivePage();
    if (tree_) tree_->SelectNodeOf(sheet);
    if (!sheet || sheet == TabSeriesList) return;
    for (int t = cetGeneral; t <= cet3D; ++t)
        if (SubTabs[t] == sheet) {
            TEditorForm* page = PageOf(sheet);
            if (!page) page = CreatePage(sheet, PageClassOf(static_cast<TChartEditorTab>(t)));
            else if (auto* p = dynamic_cast<TChartEditorPage*>(page)) p->RefreshPage();
        }
}

// Does for the main tabs what SubPageChange does for the sub tabs. The series page has its own
// routine; tools, animations, export, print and data share the middle branch; remaining sheets and
// the Chart tab go to the hooks.
void TChartEditForm::MainPageChange() {
    TTabSheet* sheet = MainPage->GetActivePage();
    if (tree_) tree_->SelectNodeOf(sheet);
    if (sheet == TabSeries) {
        OpenSeriesPage();
    } else if (sheet == TabTools || sheet == TabAnimations || sheet == TabExport || sheet == TabPrint ||
               sheet == TabData) {
        const TChartEditorTab tab = sheet == TabTools ? cetTools
            : sheet == TabAnimations                  ? cetAnimations
            : sheet == TabExport                      ? cetExport
            : sheet == TabPrint                       ? cetPrintPreview
                                                      : cetSeriesData;
        if (TEditorForm* page = PageOf(sheet)) {
            // An existing page may show old values, since the chart can have changed on another
            // tab.
            if (auto* p = dynamic_cast<TChartEditorPage*>(page)) p->RefreshPage();
        } else if (auto* tools = dynamic_cast<TFormPlotTools*>(CreatePage(sheet, PageClassOf(tab)))) {
            // Tools and animations added or deleted there get or lose their nodes.
            const bool animations = sheet == TabAnimations;
            // Connected only when the page has just been created, so the handlers are set once.
            // The tools and animations pages share one class, and the flag tells which branch of
            // the tree to rebuild.
            tools->OnAddTool = [this, animations](TObject&, TChartTool&) {
                if (tree_) tree_->RebuildToolNodes(animations);
            };
            // Told before the tool goes.
            tools->OnDeleteTool = [this](TObject&, TChartTool& tool) {
                // The node is looked up by the tool's address, so this has to happen while the
                // tool still exists.
                if (TTreeNode* node = tree_ ? tree_->NodeOf(&tool) : nullptr) node->Delete();
            };
        }
    } else if (sheet && sheet != TabChart) {
        CallPageHooks(sheet);
    } else if (sheet == TabChart) {
        CallPageHooks(sheet);
    }
}

// Creates the series page if it is not there and then refreshes it in either case, so it follows
// the current selection and series.
void TChartEditForm::OpenSeriesPage() {
    TEditorForm* page = PageOf(TabSeries);
    if (!page) {
        page = CreatePage(TabSeries, editor_pages::kSeries);
        if (auto* series = dynamic_cast<TFormPlotSeries*>(page))
            series->OnSeriesEvent = [this](const TPlotEvent& event) {
                const auto* e = dynamic_cast<const TPlotSeriesEvent*>(&event);
                // Only events that change which series exist, or their order, affect the tree;
                // others would cause needless rebuilds.
                if (tree_ && e &&
                    (e->Code == TChartSeriesEvent::Added || e->Code == TChartSeriesEvent::Removed ||
                     e->Code == TChartSeriesEvent::Exchanged))
                    tree_->RebuildSeriesNodes();
            };
    }
    if (auto* p = dynamic_cast<TChartEditorPage*>(page)) p->RefreshPage();
}

// ---- command state --------------------------------------------------------------------
void TChartEditForm::RefreshButtons() {
    // Recomputes the state of the series commands from the selection, the editor options and the
    // series' own flags. It must run after anything that changes one of these. The list's
    // AllowAddSeries and AllowDeleteSeries follow the buttons, so its own commands obey the same
    // limits.
    TChartSeries* s = LBSeries->SelectedSeries();
    // The list must also be able to take the focus, so the selection commands are off while it is
    // hidden or disabled.
    const bool selected =
        chart_ && chart_->NumberOfSeries() > 0 && LBSeries->CanFocus() && LBSeries->GetItemIndex() >= 0 && s != nullptr;
    // A series that comes from an ancestor form cannot be deleted or changed in type here, but it
    // can still be renamed.
    const bool inherited = s && s->ComponentState().Contains(csAncestor);
    // Without a SeriesEditorFlags callback no flag is set, and only the options and the selection
    // decide.
    const TSeriesEditorFlags flags = s && SeriesEditorFlags ? SeriesEditorFlags(*s) : TSeriesEditorFlags{};
    const int multi = LBSeries->SelCount();
    const TChartEditorOptions& o = EditorOptions;

    BAddSeries->SetEnabled(o.Contains(ceAdd));
    LBSeries->AllowAddSeries = BAddSeries->GetEnabled();
    BDeleteSeries->SetEnabled(selected && !inherited && o.Contains(ceDelete) && !flags.Contains(sefTemplate) &&
                              !flags.Contains(sefUndeletable));
    LBSeries->AllowDeleteSeries = BDeleteSeries->GetEnabled();
    // Renaming and cloning work on one series, so they are off with several selected; deleting and
    // changing the type stay available.
    BRenameSeries->SetEnabled(selected && multi < 2 && o.Contains(ceTitle));
    BChangeTypeSeries->SetEnabled(selected && !inherited && o.Contains(ceChange) && !flags.Contains(sefTypeFixed));
    // Once off, the icon's change-type double click stays off for this list.
    if (!BChangeTypeSeries->GetEnabled() && LBSeries->GetShowSeriesIcon()) LBSeries->EnableChangeType = false;
    BCloneSeries->SetEnabled(selected && multi < 2 && o.Contains(ceClone) && !flags.Contains(sefTemplate) &&
                             !flags.Contains(sefUnclonable));
    if (selected && multi <= 1) {
        // Moving stops at the ends: with three series, index 0 can only go down and index 2 only
        // up.
        BMoveDown->SetEnabled(LBSeries->GetItemIndex() < LBSeries->Count() - 1);
        BMoveUP->SetEnabled(LBSeries->GetItemIndex() > 0);
    } else {
        BMoveDown->SetEnabled(false);
        BMoveUP->SetEnabled(false);
    }
    // Catches series added or removed elsewhere: a different number of rows and nodes means the
    // tree is out of date.
    if (tree_ && tree_->Active() && tree_->SeriesNode && LBSeries->CanFocus() &&
        LBSeries->Count() != tree_->SeriesNode->Count())
        tree_->RebuildSeriesNodes();
    LBSeries->AskDelete = o.Contains(ceAskDelete);
    LBSeries->EnableDragSeries = o.Contains(ceOrderSeries);
    BMoveUP->SetVisible(o.Contains(ceOrderSeries));
    BMoveDown->SetVisible(o.Contains(ceOrderSeries));
}

// ---- series commands ------------------------------------------------------------------
void TChartEditForm::BAddSeriesClick() {
    // Tree mode can take the Series sheet out of MainPage; it has to be back there before it can
    // be made the active page below.
    if (TabSeries->GetPageControl() != MainPage) TabSeries->SetPageControl(MainPage);
    TChartSeries* s = LBSeries->AddSeriesGallery();
    // A new series joins the group the list shows.
    if (TSeriesGroup* group = CurrentGroup(); s && group) {
        group->Add(*s);
        LBSeries->RefreshList();
        LBSeries->SelectSeries(s);
    }
    // A series with a function goes straight to its own page; others leave the user in the list.
    if (s && SeriesFunctionClass(*s)) {
        MainPage->SetActivePage(TabSeries);
        OpenSeriesPage();
    }
    if (LBSeries->CanFocus()) LBSeries->SetFocus();
}

void TChartEditForm::BDeleteSeriesClick() {
    TabSeries->SetPageControl(MainPage);
    LBSeries->DeleteSeries();
    // The page may still show the deleted series, so it is reloaded if it was ever created.
    if (auto* p = dynamic_cast<TChartEditorPage*>(PageOf(TabSeries))) p->RefreshPage();
    RefreshButtons();
}

void TChartEditForm::BRenameSeriesClick() {
    // RenameSeries reports whether the name changed. The node takes its text from the list row, so
    // both show the same wording, whether that is the title or the name.
    if (LBSeries->RenameSeries() && tree_ && tree_->Active())
        if (TChartSeries* s = LBSeries->SelectedSeries())
            if (TTreeNode* node = tree_->NodeOf(s); node && LBSeries->GetItemIndex() >= 0)
                node->SetText(LBSeries->Items()[LBSeries->GetItemIndex()]);
    // Only a free-standing dialog takes the focus back; an embedded one leaves it with its host.
    if (!GetParent() && LBSeries->CanFocus()) LBSeries->SetFocus();
}

void TChartEditForm::BCloneSeriesClick() {
    LBSeries->CloneSeries();
    RefreshButtons();
}

void TChartEditForm::BChangeTypeSeriesClick() {
    LBSeries->ChangeTypeSeries();
    if (auto* p = dynamic_cast<TChartEditorPage*>(PageOf(TabSeries))) p->RefreshPage();
    RefreshButtons();
}

void TChartEditForm::BMoveUpClick() { LBSeries->MoveUp(); }
void TChartEditForm::BMoveDownClick() { LBSeries->MoveDown(); }

// Switches the list between titles and names, and the rename button's caption with it.
void TChartEditForm::ViewNamesClick() {
    MenuViewNames->SetChecked(!MenuViewNames->GetChecked());
    LBSeries->SetShowNames(MenuViewNames->GetChecked());
    BRenameSeries->SetCaption(MenuViewNames->GetChecked() ? "&Name..." : "&Title...");
    SpeedSeries->SetDown(false);
}

void TChartEditForm::ViewGroupsClick() {
    // The option is changed along with the check mark, because ShowGroupsPanel follows the option
    // and FormDestroy stores it for the next opening.
    MenuViewGroups->SetChecked(!MenuViewGroups->GetChecked());
    if (MenuViewGroups->GetChecked()) EditorOptions.Include(ceGroups);
    else EditorOptions.Exclude(ceGroups);
    ShowGroupsPanel();
}

void TChartEditForm::LeaveTreeMode() {
    if (tree_) tree_->Leave();
}

// ---- destruction ----------------------------------------------------------------------
void TChartEditForm::FormDestroy() {
    // Tree mode ends before the bounds are read and before the controls go.
    LeaveTreeMode();
    const TEditorOptions* o = context_->Options;
    if (!o) return;
    // A hidden tree has no width the user chose, so the stored value is left alone.
    if (Tree->GetVisible()) o->SaveEditorInteger(kOptTreeWidth, Tree->GetWidth());
    o->SaveEditorBool(kOptSeriesGroups, EditorOptions.Contains(ceGroups));
    // The groups choice above is stored even without a chart, but position and size are not,
    // matching the test in SetChart.
    if (!chart_ || !(RememberPosition || RememberSize)) return;
    if (RememberPosition) {
        o->SaveEditorInteger("Left", GetLeft());
        o->SaveEditorInteger("Top", GetTop());
    }
    if (RememberSize) {
        if (GetWidth() != kDesignWidth) o->SaveEditorInteger("Width", GetWidth());
        if (GetHeight() != kDesignHeight) o->SaveEditorInteger("Height", GetHeight());
    }
}

// ---- TCustomChartEditor ---------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TCustomChartEditor, TComponent)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TChartEditor, TCustomChartEditor)
    .Bool("AutoRepaint", &TChartEditor::AutoRepaint).Default(true)
    .Bool("HighLightTabs", &TChartEditor::HighLightTabs).Default(false)
    .Bool("RememberPosition", &TChartEditor::RememberPosition).Default(false)
    .Bool("TreeView", &TChartEditor::TreeView).Default(false)
    .Int("GalleryHeight", &TChartEditor::GalleryHeight).Default(0)
    .Int("GalleryWidth", &TChartEditor::GalleryWidth).Default(0)
    .Int("Height", &TChartEditor::Height).Default(0)
    .Int("Width", &TChartEditor::Width).Default(0)
    .Int("PixelsPerInch", &TChartEditor::PixelsPerInch).Default(0)
QMX_END_CLASS()
// clang-format on

TCustomChartEditor::TCustomChartEditor(TComponent* owner) : TComponent(owner) {}

TCustomChartEditor::~TCustomChartEditor() {
    if (chart_) chart_->RemoveFreeNotification(this);
}

void TCustomChartEditor::SetChart(TCustomChart* chart) {
    // Setting the same chart again does nothing, which keeps one registration for each chart held.
    if (chart_ == chart) return;
    if (chart_) chart_->RemoveFreeNotification(this);
    chart_ = chart;
    if (chart_) chart_->FreeNotification(this);
}

// Clears the pointer when the chart is destroyed, so that Execute finds no chart instead of using
// a dead one.
void TCustomChartEditor::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == chart_) chart_ = nullptr;
}

TChartEditor::TChartEditor(TComponent* owner) : TCustomChartEditor(owner) {
    // Called by Opening once the editor may run. A sender that is not a chart gives a null chart,
    // and Execute then returns at once.
    Opening.Open = [this](TObject& chart) {
        SetChart(dynamic_cast<TCustomChart*>(&chart));
        Execute();
    };
}

void TChartEditor::RequestOpening(TCustomChart& chart) {
    Opening.Request(chart);
    // Not pending means the editor has already run inside Request, so no timer is needed.
    if (!Opening.Pending()) return;
    // The chart may be destroyed while it waits; the notification lets Opening.Forget drop it.
    chart.FreeNotification(this);
    if (!openingTimer_) {
        openingTimer_ = new TTimer(this);
        openingTimer_->SetInterval(kOpeningPollMs);
        openingTimer_->OnTimer = [this](TObject&) {
            // Off before the editor's modal loop can run.
            openingTimer_->SetEnabled(false);
            // Poll returns true while the opening still has to wait, and only then is the timer
            // started again.
            if (Opening.Poll()) openingTimer_->SetEnabled(true);
        };
    }
    openingTimer_->SetEnabled(true);
}

// Sets the series the dialog opens on; null clears it. If the editor already has a chart and the
// series belongs to another, the editor moves to the series' chart.
void TChartEditor::SetSeries(TChartSeries* series) {
    if (series == series_) return;
    if (series_) series_->RemoveFreeNotification(this);
    series_ = series;
    if (!series_) return;
    series_->FreeNotification(this);
    auto* parent = series_->ParentChart() ? dynamic_cast<TCustomChart*>(series_->ParentChart()->ChartPanel()) : nullptr;
    // The base version is enough: the series check in TChartEditor::SetChart would pass anyway,
    // since the new chart is the series' own.
    if (chart_ && parent && parent != chart_) TCustomChartEditor::SetChart(parent);
}

void TChartEditor::SetChart(TCustomChart* chart) {
    TCustomChartEditor::SetChart(chart);
    // A start series of another chart would not be in this chart's list, so it is dropped.
    if (series_ && series_->ParentChart() && series_->ParentChart()->ChartPanel() != chart) SetSeries(nullptr);
}

void TChartEditor::Notification(TComponent* component, TOperation operation) {
    TCustomChartEditor::Notification(component, operation);
    if (operation == opRemove && component == series_) series_ = nullptr;
    // Any component may be the waiting chart, so each removal is passed on. A forgotten chart is
    // not opened by a later poll.
    if (operation == opRemove && component) Opening.Forget(*component);
    if (operation == opRemove && component == openingTimer_) openingTimer_ = nullptr;
}

// Runs the editor on the chart and returns when it is closed. The settings are copied in a fixed
// order, because the form has already read stored options in its constructor and SetChart acts on
// some of them.
void TChartEditor::Execute() {
    if (!chart_ || !context_) return;
    auto dialog = std::make_unique<TChartEditForm>(nullptr, context_);
    // Valid only while the dialog lives; it is reset on both the normal and the exception path.
    dialog_ = dialog.get();
    bool repaintWas = true;
    bool completed = false;
    try {
        // The component's own setting replaces the tree mode read from the options, and has to be
        // in place before FormShow decides whether to build the tree.
        dialog->Tree->SetVisible(TreeView);
        dialog->RememberPosition = RememberPosition;
        dialog->SetCaption(Title);
        // The stored groups choice (read at creation) stays: without it
        // nothing would show the groups again, nor their View button on a
        // chart that is not being designed.
        const bool storedGroups = dialog->EditorOptions.Contains(ceGroups);
        dialog->EditorOptions = Options;
        if (storedGroups) dialog->EditorOptions.Include(ceGroups);
        // Comes after RememberPosition is set, because SetChart uses it to decide whether to
        // restore the stored place.
        dialog->SetChart(chart_);
        dialog->HighlightActiveTab = HighLightTabs;
        dialog->StartSeries = series_;
        // No help files come with the program: the help button stays hidden.
        dialog->HelpFile.clear();
        dialog->DefaultTabIndex = DefaultTab;
        dialog->HiddenTabs = HideTabs;
        dialog->LBSeries->OnChangeOrder = [this](TObject& sender, TChartSeries& a, TChartSeries& b) {
            if (OnChangeSeriesOrder) OnChangeSeriesOrder(sender, a, b);
        };
        // The handler sees the dialog before it is scaled and sized, so the size and gallery
        // settings below overwrite changes it makes to them.
        if (OnShow) OnShow(*dialog);
        if (!AutoRepaint) {
            // With AutoRepaint off the chart is not redrawn for each edit; the old setting is put
            // back and one repaint requested after the dialog closes.
            repaintWas = chart_->RepaintEnabled;
            chart_->RepaintEnabled = false;
        }
        if (PixelsPerInch != 0 && PixelsPerInch != dialog->PixelsPerInch) {
            // Scales by new over old: from 96 to 120, a control 400 wide becomes 500.
            dialog->ScaleBy(PixelsPerInch, dialog->PixelsPerInch);
            dialog->PixelsPerInch = PixelsPerInch;
        }
        // A fixed size needs both values. RememberSize is turned off so that FormDestroy does not
        // store this size as the user's choice.
        if (Height > 0 && Width > 0) {
            dialog->RememberSize = false;
            dialog->SetHeight(Height);
            dialog->SetWidth(Width);
        }
        dialog->GalleryHeight = GalleryHeight;
        dialog->GalleryWidth = GalleryWidth;
        dialog->ShowModal();
        // Tested again because the chart can be destroyed while the dialog is open; Notification
        // then sets chart_ to null.
        if (!AutoRepaint && chart_) {
            chart_->RepaintEnabled = repaintWas;
            chart_->Invalidate();
        }
        completed = true;
    } catch (...) {
        // OnClose is also raised when the dialog fails, and the dialog is destroyed before the
        // exception goes on to the caller.
        if (OnClose) OnClose(*dialog);
        dialog_ = nullptr;
        dialog.reset();
        throw;
    }
    if (OnClose) OnClose(*dialog);
    dialog_ = nullptr;
    dialog.reset();
    // The double click that opened the editor ends here.
    if (completed && chart_) chart_->StopMouse = true;
}

// Presets the editor with a reduced set of tabs. A Height and Width of 0 make Execute leave the
// dialog at its own or its remembered size.
void ConfigureProgramChartEditor(TChartEditor& editor) {
    editor.HideTabs = {cetPaging, cetSeriesGeneral, cetSeriesMarks, cetAllSeries, cetTools, cetAnimations};
    editor.GalleryHeight = 0;
    editor.GalleryWidth = 0;
    editor.Height = 0;
    editor.Width = 0;
}

// Opens the editor now, or remembers the chart while Busy says no. Only one chart is remembered,
// so a later request replaces an earlier one. Without a Busy callback the opening is immediate.
void TEditorOpening::Request(TObject& chart) {
    if (Busy && Busy()) {
        pending_ = &chart;
        return;
    }
    // An older waiting request is dropped, so it cannot open a second editor after this one.
    pending_ = nullptr;
    if (Open) Open(chart);
}

// Tries the waiting request again. True asks the caller to keep polling; false means nothing is
// waiting or the editor has just been run.
bool TEditorOpening::Poll() {
    if (!pending_) return false;
    if (Busy && Busy()) return true;
    TObject& chart = *pending_;
    // Cleared before Open, which may run a modal loop: a poll arriving during it must not open the
    // same chart again.
    pending_ = nullptr;
    if (Open) Open(chart);
    return false;
}

// Joins the non-blank title lines, trimmed, with single spaces: "  Sales ", "" and "North" give
// "Editing Sales North". With a blank title the page name is used. If that is empty too the result
// is empty, and FormShow falls back to the chart's name.
std::string ProgramChartEditorTitle(const TCustomChart& chart, const std::string& pageName) {
    std::string title;
    const TStrings& lines = chart.Title().Text();
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string& line = lines.Get(i);
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        const size_t last = line.find_last_not_of(" \t");
        if (!title.empty()) title += ' ';
        title += line.substr(first, last - first + 1);
    }
    if (title.empty()) title = pageName;
    return title.empty() ? std::string() : "Editing " + title;
}

void EditChartOnDoubleClick(TChartEditor& editor, TObject& sender, const std::string& pageName) {
    auto* chart = dynamic_cast<TCustomChart*>(&sender);
    if (!chart) return;
    // Set before the request, because the editor may open inside RequestOpening.
    editor.Title = ProgramChartEditorTitle(*chart, pageName);
    editor.RequestOpening(*chart);
}

}  // namespace qmx
