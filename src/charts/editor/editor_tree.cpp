/*
 * Turns the chart editor's tabs and the elements of its chart into a tree, and shows what the
 * selected node stands for in one shared panel. The free functions build plain entries;
 * TEditorTree copies each into a tree node, whose Data pointer leads NodeSelected back to the
 * entry. Every selection first puts all borrowed sheets and controls back, then activates and
 * moves the ones it needs. Enter records the page order that this restoring relies on, so it has
 * to run before any move. The selecting_ flag keeps calls made during a move from starting another
 * one.
 */
#include "charts/editor/editor_tree_p.h"

#include <algorithm>

#include "charts/editor/axis_page_p.h"
#include "charts/editor/chart_editor.h"
#include "charts/editor/panel_page_p.h"
#include "charts/editor/series_page_p.h"
#include "charts/editor/titles_page_p.h"
#include "charts/editor/tools_page_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// Parallel to the switch in TreeTitleAt: position 2 is "SubFoot" here and SubFoot() there.
// NodeSelected also hands the position to the title page's combo box, so a new order has to be
// made in all three places.
constexpr const char* kTreeTitleNames[4] = {"Title", "SubTitle", "SubFoot", "Footer"};
constexpr const char* kTreeWallNames[4] = {"Left", "Right", "Bottom", "Back"};

TObject* TreeTitleAt(const TCustomChart& chart, int index) {
    switch (index) {
        case 0: return &chart.Title();
        case 1: return &chart.SubTitle();
        case 2: return &chart.SubFoot();
        default: return &chart.Foot();
    }
}

// Same order as kTreeWallNames; the default branch answers index 3, the back wall.
TObject* TreeWallAt(const TCustomChart& chart, int index) {
    switch (index) {
        case 0: return &chart.LeftWall();
        case 1: return &chart.RightWall();
        case 2: return &chart.BottomWall();
        default: return &chart.BackWall();
    }
}

// Serves both tools and animations, since both are TChartTools; only kind tells the nodes apart
// later. The entry points at the tool itself, so it is valid only while the tool lives.
std::vector<TEditorNodeEntry> TreeToolNodes(const TChartTools& tools, TEditorNodeKind kind) {
    std::vector<TEditorNodeEntry> out;
    for (int i = 0; i < tools.Count(); ++i) {
        TChartTool& tool = tools.GetTool(i);
        out.push_back({tool.Description(), kind, &tool, i, false, {}});
    }
    return out;
}

}  // namespace

std::vector<TEditorNodeEntry> EditorSeriesNodes(const TChartEditForm& dialog) {
    std::vector<TEditorNodeEntry> out;
    // The rows' objects become the nodes' objects, and NodeSelected casts them back to
    // TChartSeries, so the list must hold nothing else.
    const TStrings& rows = dialog.LBSeries->Items();
    for (int i = 0; i < rows.Count(); ++i)
        out.push_back({rows[i], TEditorNodeKind::Series, rows.GetObject(i), -1, false, {}});
    return out;
}

std::vector<TEditorNodeEntry> EditorTreeNodes(const TChartEditForm& dialog) {
    std::vector<TEditorNodeEntry> roots;
    const TCustomChart* chart = dialog.EditedChart();
    if (dialog.TabSeriesList->GetTabVisible() || dialog.TabSeries->GetTabVisible()) {
        // The object is TabSeriesList even when only TabSeries is visible. Enter recognises the
        // series root by that pointer.
        TEditorNodeEntry series{dialog.TabSeriesList->GetCaption(), TEditorNodeKind::SubSheet, dialog.TabSeriesList};
        series.Children = EditorSeriesNodes(dialog);
        // With 10 series the root starts open, with 11 closed; without a chart it is open.
        series.Expanded = !chart || chart->NumberOfSeries() < 11;
        roots.push_back(std::move(series));
    }
    TEditorNodeEntry chartNode{dialog.TabChart->GetCaption(), TEditorNodeKind::ChartPages, dialog.SubPage};
    chartNode.Expanded = true;
    for (int t = cetGeneral; t <= cet3D; ++t) {
        TTabSheet* sheet = dialog.SubTabs[t];
        if (!sheet->GetTabVisible()) continue;
        TEditorNodeEntry node{sheet->GetCaption(), TEditorNodeKind::SubSheet, sheet};
        if (chart && t == cetAxis) {
            // The position in this list is used twice: AxisAtListIndex turns it into the axis, and
            // NodeSelected selects the same row in the axis page's list. All of them must
            // therefore agree on the order.
            TStringList names;
            FillAxisList(chart, names, true);
            for (int i = 0; i < names.Count(); ++i)
                node.Children.push_back({names[i], TEditorNodeKind::Axis, AxisAtListIndex(*chart, i), i, false, {}});
        } else if (chart && t == cetTitles) {
            for (int i = 0; i < 4; ++i)
                node.Children.push_back(
                    {kTreeTitleNames[i], TEditorNodeKind::Title, TreeTitleAt(*chart, i), i, false, {}});
        } else if (chart && t == cetWalls) {
            for (int i = 0; i < 4; ++i)
                node.Children.push_back(
                    {kTreeWallNames[i], TEditorNodeKind::Wall, TreeWallAt(*chart, i), i, false, {}});
        }
        chartNode.Children.push_back(std::move(node));
    }
    // With every sub-tab hidden the chart root would have nothing below it, so it is dropped.
    if (!chartNode.Children.empty()) roots.push_back(std::move(chartNode));
    // The first two main pages get no node from this loop; hidden ones after them are passed over
    // too.
    for (int i = 2; i < dialog.MainPage->PageCount(); ++i) {
        TTabSheet* sheet = dialog.MainPage->Pages(i);
        if (!sheet->GetTabVisible()) continue;
        TEditorNodeEntry node{sheet->GetCaption(), TEditorNodeKind::MainSheet, sheet};
        if (chart && sheet == dialog.TabTools) node.Children = TreeToolNodes(chart->Tools(), TEditorNodeKind::Tool);
        if (chart && sheet == dialog.TabAnimations)
            node.Children = TreeToolNodes(chart->Animations(), TEditorNodeKind::Animation);
        roots.push_back(std::move(node));
    }
    return roots;
}

// ---- TEditorTree -------------------------------------------------------------------------

TEditorTree::TEditorTree(TChartEditForm& dialog) : dialog_(dialog) {}

TEditorTree::~TEditorTree() = default;

void TEditorTree::Enter() {
    TChartEditForm& d = dialog_;
    d.TreeSplitter->SetVisible(true);
    // Taken before the dialog grows, because Leave returns to it. A dialog of 600 with a tree of
    // 150 and a splitter of 4 becomes 754 wide. active_ is still false, so a DialogResized call
    // caused by this leaves the value alone.
    WidthBeforeTree = d.GetWidth();
    d.SetWidth(WidthBeforeTree + d.Tree->GetWidth() + d.TreeSplitter->GetWidth());
    d.ButtonHelp->SetLeft(16);
    d.MainPage->SetVisible(false);
    TreePanel = new TPanel(&d);
    TreePanel->SetName("TreePanel");
    TreePanel->SetCaption("");
    TreePanel->SetBevelOuter(bvNone);
    TreePanel->SetParent(&d);
    TreePanel->SetAlign(alClient);
    // The orders have to be noted while every sheet is still at home; RestoreAll rebuilds the page
    // controls from them.
    for (int i = 0; i < d.MainPage->PageCount(); ++i) mainOrder_.push_back(d.MainPage->Pages(i));
    for (int i = 0; i < d.SubPage->PageCount(); ++i) subOrder_.push_back(d.SubPage->Pages(i));
    seriesListTabVisible_ = d.TabSeriesList->GetTabVisible();
    // Node texts name the pages; editing one would change nothing.
    d.Tree->ReadOnly = true;
    // Set before the selection below, because NodeSelected ignores every node while the tree is
    // inactive and the panel would stay empty.
    active_ = true;

    // The nodes go before the entries, as their Data points into entries_.
    d.Tree->Items().Clear();
    entries_.clear();
    for (const TEditorNodeEntry& entry : EditorTreeNodes(d)) {
        TTreeNode* node = AddNode(nullptr, entry);
        if (entry.Object == d.TabSeriesList) SeriesNode = node;
        else if (entry.Object == d.TabTools) ToolsNode = node;
        else if (entry.Object == d.TabAnimations) AnimationsNode = node;
    }
    // When the series root is left out, the first root there is gets selected instead.
    TTreeNode* first = SeriesNode ? SeriesNode : d.Tree->Items().GetFirstNode();
    if (first) d.Tree->SetSelected(first);
    if (d.Tree->CanFocus()) d.Tree->SetFocus();
}

// The node keeps a bare pointer to the copy, so each copy is allocated on its own: its address
// holds while entries_ grows. The copy drops its children, since the tree nodes carry the
// hierarchy. Expanding comes last, when the children exist.
TTreeNode* TEditorTree::AddNode(TTreeNode* parent, const TEditorNodeEntry& entry) {
    auto copy = std::make_unique<TEditorNodeEntry>(entry);
    copy->Children.clear();
    TTreeNode* node = dialog_.Tree->Items().AddChildObject(parent, entry.Text, copy.get());
    entries_.push_back(std::move(copy));
    AddNodes(node, entry.Children);
    node->SetExpanded(entry.Expanded);
    return node;
}

void TEditorTree::AddNodes(TTreeNode* parent, const std::vector<TEditorNodeEntry>& entries) {
    for (const TEditorNodeEntry& s : entries) AddNode(parent, s);
}

const TEditorNodeEntry* TEditorTree::EntryOf(const TTreeNode* node) const {
    return node ? static_cast<const TEditorNodeEntry*>(node->Data) : nullptr;
}

// Searches all nodes in tree order and returns the first whose entry has this object. Null is
// refused at once, so it can't match an entry without an object.
TTreeNode* TEditorTree::NodeOf(const TObject* object) const {
    if (!object) return nullptr;
    TTreeNodes& items = dialog_.Tree->Items();
    for (int i = 0; i < items.Count(); ++i) {
        const TEditorNodeEntry* entry = EntryOf(items.Item(i));
        if (entry && entry->Object == object) return items.Item(i);
    }
    return nullptr;
}

void TEditorTree::SelectNodeOf(TObject* object) {
    // While NodeSelected or Leave is at work, the pages they activate may report back here;
    // answering would change the selection in the middle of the move.
    if (!active_ || selecting_) return;
    TTreeNode* node = NodeOf(object);
    if (node && dialog_.Tree->GetSelected() != node) dialog_.Tree->SetSelected(node);
}

// Replaces the children but keeps the root, so SeriesNode stays valid. Entries of deleted nodes
// remain in entries_, with no node pointing at them, until Enter clears it.
void TEditorTree::RebuildSeriesNodes() {
    if (!active_ || !SeriesNode) return;
    SeriesNode->DeleteChildren();
    AddNodes(SeriesNode, EditorSeriesNodes(dialog_));
}

// Building the children anew also renews their Index values, which shift when a tool is removed.
// Without a chart the present nodes are left as they are.
void TEditorTree::RebuildToolNodes(bool animations) {
    TTreeNode* root = animations ? AnimationsNode : ToolsNode;
    TCustomChart* chart = dialog_.EditedChart();
    if (!active_ || !root || !chart) return;
    root->DeleteChildren();
    AddNodes(root,
             animations ? TreeToolNodes(chart->Animations(), TEditorNodeKind::Animation)
                        : TreeToolNodes(chart->Tools(), TEditorNodeKind::Tool));
}

// The reverse of the sum in Enter, so that Leave keeps what the user changed: resized to 800 with
// a tree of 150 and a splitter of 4, the dialog goes back to 646.
void TEditorTree::DialogResized() {
    if (active_ && !selecting_)
        WidthBeforeTree = dialog_.GetWidth() - dialog_.Tree->GetWidth() - dialog_.TreeSplitter->GetWidth();
}

// Goes from the inside out: inner controls return to their pages first, then the panel is emptied,
// and last the sheets go back to their page controls.
void TEditorTree::RestoreAll() {
    TChartEditForm& d = dialog_;
    // Inner page controls and the sub-page control, the latest first.
    for (auto it = moved_.rbegin(); it != moved_.rend(); ++it) {
        // Parent first, then alignment within it. Bounds matter only for alNone, since the layout
        // places an aligned control.
        it->Control->SetParent(it->Parent);
        it->Control->SetAlign(it->Align);
        if (it->Align == alNone)
            it->Control->SetBounds(it->Bounds.Left, it->Bounds.Top, it->Bounds.Width(), it->Bounds.Height());
    }
    moved_.clear();
    while (TreePanel && TreePanel->ControlCount() > 0) TreePanel->Controls(0)->SetParent(nullptr);
    // Attaches all strayed sheets before setting any index. With one of five sheets still away,
    // index 4 would lie past the end of the four pages present. Giving out the indexes upwards
    // then rebuilds the recorded order.
    auto home = [](const std::vector<TTabSheet*>& order, TPageControl* pages) {
        for (TTabSheet* s : order)
            if (s->GetPageControl() != pages) s->SetPageControl(pages);
        for (size_t i = 0; i < order.size(); ++i) order[i]->SetPageIndex(static_cast<int>(i));
    };
    home(mainOrder_, d.MainPage);
    home(subOrder_, d.SubPage);
    // Undoes the hiding done for the chart node, and brings back the visibility found by Enter
    // rather than simply showing the tab.
    d.TabSeriesList->SetTabVisible(seriesListTabVisible_);
}

// The old place has to be recorded before the first setter, which already changes it. Only the
// parent changes; the control isn't owned here.
void TEditorTree::MoveIntoPanel(TControl& control) {
    moved_.push_back({&control, control.GetParent(), control.GetAlign(), control.BoundsRect()});
    control.SetParent(TreePanel);
    control.SetAlign(alClient);
    control.SetVisible(true);
}

// Needs no record in moved_, because RestoreAll finds the sheets through mainOrder_ and subOrder_.
void TEditorTree::ShowSheet(TTabSheet& sheet) {
    sheet.SetParent(TreePanel);
    sheet.SetAlign(alClient);
    sheet.SetVisible(true);
}

// Must come before ShowSheet or MoveIntoPanel, while the sheet is still in its page control and
// can be made the active page.
void TEditorTree::ActivateSubSheet(TTabSheet& sheet) {
    dialog_.MainPage->SetActivePage(dialog_.TabChart);
    dialog_.SubPage->SetActivePage(&sheet);
    dialog_.SubPageChange();
}

void TEditorTree::ActivateMainSheet(TTabSheet& sheet) {
    dialog_.MainPage->SetActivePage(&sheet);
    dialog_.MainPageChange();
}

void TEditorTree::NodeSelected(TTreeNode* node) {
    const TEditorNodeEntry* entry = EntryOf(node);
    if (!active_ || selecting_ || !entry) return;
    TChartEditForm& d = dialog_;
    // Cleared by the destructor of done on every way out, exceptions included; a flag left set
    // would make the tree ignore all later selections.
    selecting_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{selecting_};
    // From here each case can count on complete page controls, whatever the previous node had
    // moved.
    RestoreAll();
    switch (entry->Kind) {
        case TEditorNodeKind::MainSheet: {
            auto& sheet = static_cast<TTabSheet&>(*entry->Object);
            ActivateMainSheet(sheet);
            ShowSheet(sheet);
            break;
        }
        case TEditorNodeKind::SubSheet: {
            auto& sheet = static_cast<TTabSheet&>(*entry->Object);
            ActivateSubSheet(sheet);
            ShowSheet(sheet);
            if (&sheet == d.TabSeriesList && d.LBSeries->CanFocus()) {
                d.LBSeries->SetFocus();
                d.LBSeries->Invalidate();
            }
            break;
        }
        case TEditorNodeKind::ChartPages: {
            MoveIntoPanel(*d.SubPage);
            // The series list has a root of its own, so its tab is hidden among the chart's pages.
            // If it was the active page, the page of the first tab takes over.
            d.TabSeriesList->SetTabVisible(false);
            if (d.SubPage->GetActivePage() == d.TabSeriesList) d.SubPage->SetActivePage(d.SubPage->PageOfTab(0));
            d.SubPageChange();
            break;
        }
        case TEditorNodeKind::Series: {
            // An open series page can refuse the change, for which it is asked before the list
            // selection moves to the other series.
            if (auto* page = dynamic_cast<TFormPlotSeries*>(d.PageOf(d.TabSeries)); page && !page->MayChange()) break;
            ShowSheet(*d.TabSeries);
            d.LBSeries->SelectSeries(static_cast<TChartSeries*>(entry->Object));
            d.OpenSeriesPage();
            // Looked up afresh, because OpenSeriesPage runs in between. The cast gives null for a
            // missing page as well as for one of another type.
            if (auto* page = dynamic_cast<TFormPlotSeries*>(d.PageOf(d.TabSeries))) page->PageSeriesChange();
            break;
        }
        case TEditorNodeKind::Axis: {
            ActivateSubSheet(*d.SubTabs[cetAxis]);
            // Only the inner control for the chosen axis goes into the panel; the page's own axis
            // list stays behind, as the tree takes its place.
            if (auto* page = dynamic_cast<TFormPlotAxis*>(d.PageOf(d.SubTabs[cetAxis]))) {
                page->LBAxes->SetItemIndex(entry->Index);
                page->LBAxesClick();
                MoveIntoPanel(*page->PageAxis);
            }
            break;
        }
        case TEditorNodeKind::Title: {
            ActivateSubSheet(*d.SubTabs[cetTitles]);
            if (auto* page = dynamic_cast<TFormPlotTitle*>(d.PageOf(d.SubTabs[cetTitles]))) {
                page->CBTitles->SetItemIndex(entry->Index);
                page->CBTitlesChange();
                MoveIntoPanel(*page->PageControlTitle);
            }
            break;
        }
        case TEditorNodeKind::Wall: {
            // Unlike axes and titles, the whole sheet is shown, and the wall is passed as an
            // object instead of a list position.
            TTabSheet& sheet = *d.SubTabs[cetWalls];
            ActivateSubSheet(sheet);
            ShowSheet(sheet);
            if (auto* page = dynamic_cast<TFormPlotWall*>(d.PageOf(&sheet)))
                page->SetWall(static_cast<TChartWall*>(entry->Object));
            break;
        }
        case TEditorNodeKind::Tool:
        case TEditorNodeKind::Animation: {
            // Tools and animations share one page class, so the kind only decides which sheet is
            // used.
            TTabSheet& sheet = entry->Kind == TEditorNodeKind::Tool ? *d.TabTools : *d.TabAnimations;
            ActivateMainSheet(sheet);
            auto* page = dynamic_cast<TFormPlotTools*>(d.PageOf(&sheet));
            if (page && page->EditedTools) {
                // By the tool: deleting one moves the others up.
                page->SelectTool(page->EditedTools->IndexOf(static_cast<TChartTool*>(entry->Object)));
                MoveIntoPanel(*page->PanelToolEditor);
            }
            break;
        }
    }
}

void TEditorTree::Leave() {
    if (!active_) return;
    // Keeps the restoring from being taken for a new selection or a resize. active_ is cleared
    // before SetWidth for the same reason: DialogResized must not recompute the width being
    // restored.
    TValueScope selecting(selecting_, true);
    RestoreAll();
    active_ = false;
    dialog_.SetWidth(WidthBeforeTree);
}

}  // namespace qmx
