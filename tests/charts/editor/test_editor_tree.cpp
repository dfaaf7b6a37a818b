/*
 * Checks the chart editor dialog in tree mode, where a tree of nodes takes the place of the tabs
 * and a panel borrows the control that belongs to the selected node. The fixture builds a form, a
 * chart and an options file in a folder of its own. A test then fills the chart, makes the dialog,
 * selects nodes by their path of texts and looks at which controls the panel holds. Tree mode
 * starts when the dialog is shown, so widths, captions and the default tab are read or set between
 * making and showing it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/utilities.h"
#include "charts/editor/axis_page_p.h"
#include "charts/editor/chart_editor.h"
#include "charts/editor/editor_tree_p.h"
#include "charts/editor/panel_page_p.h"
#include "charts/editor/plot3d_page.h"
#include "charts/editor/titles_page_p.h"
#include "charts/editor/tools_page_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "editor_test_contexts.h"
#include "editor_test_tool.h"
#include "platform/controls/forms.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// The base supplies the application, registry, engine, context and scripted dialogs the tests use.
// A base is destroyed after the members of the derived struct, so the dialog and the options are
// gone before the contexts they point into.
struct TreeTest : ::testing::Test, test::TEditorContexts {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    TreeTest() {
        // The process id and the test's name keep parallel runs out of each other's folder.
        // Process ids come round again, so the folder is cleared first: an ini file left by an
        // earlier run would otherwise bring in its saved sizes.
        dir = fs::temp_directory_path() /
            ("qmx_tree_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The context gets a plain pointer while the fixture keeps ownership, so the options have
        // to live as long as a dialog that uses the context.
        options = std::make_unique<TEditorOptions>((dir / "chart_editor.ini").string());
        context.Options = options.get();
        RegisterEditorPages(registry);
        registry.Register<TTestMarkerTool>();
        registry.Register<TTestMarkerToolEditor>();
        form = new TForm(&app);
        chart = new TChart(form);
        chart->SetName("Chart1");
    }
    ~TreeTest() override {
        // The dialog goes before its folder does: its tree width is expected in the ini file once
        // it is destroyed, so the folder has to exist until then.
        dialog.reset();
        fs::remove_all(dir);
    }
    void AddSeries(int n) {
        for (int i = 0; i < n; ++i) {
            auto* s = new TLineSeries(form);
            // The count is read before the series is attached, so numbering goes on across calls:
            // one series and then nine more gives Series1 to Series10. After a removal a name
            // would come twice: with Series1 and Series3 left, the next one is Series3 again.
            s->SetName("Series" + std::to_string(chart->NumberOfSeries() + 1));
            chart->AttachSeries(*s);
        }
    }
    TChartTool& AddTool(TChartTools& tools) {
        // The names are numbered over tools and animations together: the first tool is ChartTool1,
        // and an animation made after it is ChartTool2, though it sits in another list.
        return *CreateChartTool(TTestMarkerTool::StaticClassInfo(), tools, chart, "ChartTool");
    }
    // The dialog as Execute makes it, with or without the tree, not shown.
    TChartEditForm& Make(bool tree, TChartEditorHiddenTabs hidden = {}) {
        // On a repeated call the new dialog is built before the assignment destroys the old one.
        // References and control pointers taken from the earlier dialog dangle from then on, so
        // each loop round has to fetch them again.
        dialog = std::make_unique<TChartEditForm>(nullptr, &context);
        dialog->Tree->SetVisible(tree);
        dialog->HiddenTabs = hidden;
        dialog->SetChart(chart);
        return *dialog;
    }
    // The dialog in tree mode, shown.
    TChartEditForm& Open() {
        Make(true);
        dialog->Show();
        // A fatal ASSERT needs a function returning void, so this can only be an EXPECT. The test
        // goes on after a failure here.
        EXPECT_NE(dialog->TreeMode(), nullptr);
        return *dialog;
    }
    // Walks down one level per text and takes the first sibling that matches. {"Chart", "Axis"}
    // scans the roots for Chart, then Chart's children for Axis. A text that is not found at its
    // level gives null, and so does an empty path.
    TTreeNode* Node(const std::vector<std::string>& path) const {
        TTreeNode* node = nullptr;
        for (const std::string& text : path) {
            TTreeNode* next = node ? node->GetFirstChild() : dialog->Tree->Items().GetFirstNode();
            while (next && next->GetText() != text) next = next->GetNextSibling();
            if (!next) return nullptr;
            node = next;
        }
        return node;
    }
    // The path must have at least one text, because the failure message reads the last one. The
    // ASSERT leaves only this helper: the calling test carries on with the selection it had
    // before.
    void Select(const std::vector<std::string>& path) {
        TTreeNode* node = Node(path);
        ASSERT_NE(node, nullptr) << path.back();
        dialog->Tree->SelectByUser(node);
    }

    // Lists the direct children of the tree's panel. Comparing the whole list with a single
    // control proves two things at once: the right control was moved in, and the one shown before
    // was moved out. Tree mode must be on.
    std::vector<TControl*> PanelControls() const {
        std::vector<TControl*> out;
        TPanel* p = dialog->TreeMode()->TreePanel;
        for (int i = 0; i < p->ControlCount(); ++i) out.push_back(p->Controls(i));
        return out;
    }
    static std::vector<std::string> Texts(const std::vector<TEditorNodeEntry>& nodes) {
        std::vector<std::string> out;
        for (const TEditorNodeEntry& n : nodes) out.push_back(n.Text);
        return out;
    }
    static std::vector<std::string> Captions(const TPageControl& pages) {
        std::vector<std::string> out;
        for (int i = 0; i < pages.PageCount(); ++i) out.push_back(pages.Pages(i)->GetCaption());
        return out;
    }
    template <class Page>
    Page* PageOn(TTabSheet* sheet) const {
        // Null means either that the sheet has no page yet or that its page is of another class;
        // the cast gives null for both.
        return dynamic_cast<Page*>(dialog->PageOf(sheet));
    }

    fs::path dir;
    std::unique_ptr<TEditorOptions> options;
    TForm* form;
    TChart* chart;
    std::unique_ptr<TChartEditForm> dialog;
};

using V = std::vector<std::string>;

// ---- the nodes -----------------------------------------------------------------------------

TEST_F(TreeTest, NodesFollowTheVisibleTabsAndTheChartsElements) {
    engine.ChartToolTypes().push_back(&TTestMarkerTool::StaticClassInfo());
    engine.ChartAnimationTypes().push_back(&TTestMarkerTool::StaticClassInfo());
    AddSeries(2);
    chart->AddCustomAxis(false);
    chart->AddCustomAxis(true);
    AddTool(chart->Tools());
    AddTool(chart->Animations());
    // The node list is computed from the dialog's tabs and chart alone, so no tree is needed here,
    // and FormShow is called directly instead of showing the window.
    TChartEditForm& d = Make(false);
    d.FormShow();  // applies the hidden tabs
    const std::vector<TEditorNodeEntry> roots = EditorTreeNodes(d);
    // The first two main pages are left out because the fixed Series and Chart roots head the list
    // in their place. The remaining pages have to follow under their own captions and in their own
    // order.
    const V mainTabs = [&] {
        V out;
        for (int i = 2; i < d.MainPage->PageCount(); ++i) out.push_back(d.MainPage->Pages(i)->GetCaption());
        return out;
    }();
    V expected{"Series", "Chart"};
    expected.insert(expected.end(), mainTabs.begin(), mainTabs.end());
    EXPECT_EQ(Texts(roots), expected);
    EXPECT_EQ(Texts(roots[0].Children), (V{"Series1", "Series2"}));
    EXPECT_EQ(roots[0].Children[1].Object, chart->SeriesListObject().Get(1));
    const TEditorNodeEntry& chartNode = roots[1];
    EXPECT_EQ(chartNode.Object, d.SubPage);
    EXPECT_TRUE(chartNode.Expanded);
    // Eight children, although the sub-page control holds nine sheets: the ninth is the series
    // list, which the Series root shows.
    EXPECT_EQ(Texts(chartNode.Children), (V{"General", "Axis", "Titles", "Legend", "Panel", "Paging", "Walls", "3D"}));
    // The six built-in axes come first, so the custom axes start at index 6 of the axes list:
    // Custom 0 is axis 6 and Custom 1 is axis 7.
    EXPECT_EQ(
        Texts(chartNode.Children[1].Children),
        (V{"Left Axis", "Right Axis", "Top Axis", "Bottom Axis", "Depth Right", "Depth Top", "Custom 0", "Custom 1"}));
    EXPECT_EQ(chartNode.Children[1].Children[5].Object, &chart->DepthTopAxis());
    EXPECT_EQ(Texts(chartNode.Children[2].Children), (V{"Title", "SubTitle", "SubFoot", "Footer"}));
    EXPECT_EQ(chartNode.Children[2].Children[3].Object, &chart->Foot());
    EXPECT_EQ(Texts(chartNode.Children[6].Children), (V{"Left", "Right", "Bottom", "Back"}));
    EXPECT_EQ(chartNode.Children[6].Children[2].Object, &chart->BottomWall());
    for (const TEditorNodeEntry& root : roots) {
        if (root.Object == d.TabTools) EXPECT_EQ(Texts(root.Children), (V{"Marker ChartTool1"}));
        if (root.Object == d.TabAnimations) EXPECT_EQ(Texts(root.Children), (V{"Marker ChartTool2"}));
    }
}

TEST_F(TreeTest, HiddenTabsLeaveTheirNodesOut) {
    const TChartEditorHiddenTabs allSub{cetGeneral, cetAxis,   cetTitles, cetLegend,
                                        cetPanel,   cetPaging, cetWalls,  cet3D};
    struct Case {
        const char* what;
        TChartEditorHiddenTabs hidden;
        V roots;
    };
    // The Series root stands for two sheets, cetMain and cetAllSeries, and goes only when both are
    // hidden, as in the third row; the second and fourth rows hide one each and keep it. No tool
    // or animation types are added to the engine here, and no row expects a Tools or Animations
    // root.
    const Case cases[] = {
        {"every sub-tab hidden: no Chart", allSub, {"Series", "Data", "Export", "Print"}},
        {"and the series list too: Series stays for the series sheet",
         allSub + TChartEditorHiddenTabs{cetMain},
         {"Series", "Data", "Export", "Print"}},
        {"series list and series sheet hidden",
         TChartEditorHiddenTabs{cetMain, cetAllSeries},
         {"Chart", "Data", "Export", "Print"}},
        {"program's hidden tabs",
         {cetPaging, cetSeriesGeneral, cetSeriesMarks, cetAllSeries, cetTools, cetAnimations},
         {"Series", "Chart", "Data", "Export", "Print"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TChartEditForm& d = Make(false, c.hidden);
        d.FormShow();
        EXPECT_EQ(Texts(EditorTreeNodes(d)), c.roots);
    }
}

TEST_F(TreeTest, TheSeriesRootStartsCollapsedFromElevenSeries) {
    struct Case {
        int series;
        bool expanded;
    };
    int made = 0;
    for (const Case c : {Case{0, true}, Case{1, true}, Case{10, true}, Case{11, false}, Case{12, false}}) {
        SCOPED_TRACE(c.series);
        // Only the difference is added, so the steps are 0, 1, 9, 1 and 1 series. The counts in
        // the list must therefore not fall: AddSeries does nothing for a negative number.
        AddSeries(c.series - made);
        made = c.series;
        TChartEditForm& d = Open();
        ASSERT_NE(d.TreeMode()->SeriesNode, nullptr);
        EXPECT_EQ(d.TreeMode()->SeriesNode->GetExpanded(), c.expanded);
        EXPECT_EQ(d.TreeMode()->SeriesNode->Count(), c.series);
    }
}

// ---- entering, selecting, leaving -------------------------------------------------------

TEST_F(TreeTest, EnteringWidensTheDialogHidesTheTabsAndShowsTheSeriesList) {
    AddSeries(2);
    TChartEditForm& d = Make(true);
    // Taken before Show, because showing the dialog is what enters tree mode and widens it by the
    // tree and the splitter.
    const int width = d.GetWidth();
    d.Show();
    TEditorTree& tree = *d.TreeMode();
    EXPECT_EQ(tree.WidthBeforeTree, width);
    EXPECT_EQ(d.GetWidth(), width + d.Tree->GetWidth() + d.TreeSplitter->GetWidth());
    EXPECT_FALSE(d.MainPage->GetVisible());
    EXPECT_EQ(d.ButtonHelp->GetLeft(), 16);
    EXPECT_EQ(d.Tree->GetSelected(), tree.SeriesNode);
    EXPECT_EQ(PanelControls(), std::vector<TControl*>{d.TabSeriesList});
    // Node texts are not edited in place.
    EXPECT_TRUE(d.Tree->ReadOnly);
    // A resize in tree mode moves the width to go back to.
    d.SetWidth(d.GetWidth() + 40);
    // The 40 pixels added by hand belong to the dialog and not to the tree. With a width of 600
    // and 153 for tree and splitter, 753 grows to 793, and leaving gives 640 instead of 600.
    EXPECT_EQ(tree.WidthBeforeTree, width + 40);
    d.LeaveTreeMode();
    EXPECT_EQ(d.GetWidth(), width + 40);
}

TEST_F(TreeTest, ARenamedSeriesNodeTakesTheListsText) {
    AddSeries(2);
    TChartEditForm& d = Open();
    d.LBSeries->SelectSeries(chart->SeriesListObject().Get(1));
    // The answer is queued before the click, since the click asks for the new name and needs it at
    // once.
    dialogs.AnswerInput("Backward X");
    d.BRenameSeriesClick();
    EXPECT_EQ(d.TreeMode()->SeriesNode->Item(1)->GetText(), "Backward X");
}

TEST_F(TreeTest, ElementNodesOpenTheirPageOnThatElement) {
    chart->AddCustomAxis(false);
    chart->AddCustomAxis(false);
    TChartEditForm& d = Open();
    struct AxisCase {
        const char* node;
        TChartAxis* axis;
    };
    // Left Axis comes last, after three others, so the page has to move back to an axis and cannot
    // pass by merely staying on the one it started with.
    for (const AxisCase c :
         {AxisCase{"Right Axis", &chart->RightAxis()}, AxisCase{"Depth Top", &chart->DepthTopAxis()},
          AxisCase{"Custom 1", &chart->AxesList().GetAxis(7)}, AxisCase{"Left Axis", &chart->LeftAxis()}}) {
        SCOPED_TRACE(c.node);
        Select({"Chart", "Axis", c.node});
        auto* page = PageOn<TFormPlotAxis>(d.SubTabs[cetAxis]);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->EditedAxis(), c.axis);
        // For an axis the panel borrows the page control inside the page and not the whole sheet.
        // Titles work the same way, while walls below move their sheet.
        EXPECT_EQ(PanelControls(), std::vector<TControl*>{page->PageAxis});
    }
    struct TitleCase {
        const char* node;
        TChartTitle* title;
    };
    for (const TitleCase c : {TitleCase{"SubFoot", &chart->SubFoot()}, TitleCase{"Footer", &chart->Foot()},
                              TitleCase{"Title", &chart->Title()}}) {
        SCOPED_TRACE(c.node);
        Select({"Chart", "Titles", c.node});
        auto* page = PageOn<TFormPlotTitle>(d.SubTabs[cetTitles]);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->EditedTitle(), c.title);
        EXPECT_EQ(PanelControls(), std::vector<TControl*>{page->PageControlTitle});
    }
    struct WallCase {
        const char* node;
        TChartWall* wall;
        int tab;
    };
    // The tab index follows the order of the wall nodes: Left 0, Right 1, Bottom 2, Back 3.
    for (const WallCase c : {WallCase{"Bottom", &chart->BottomWall(), 2}, WallCase{"Back", &chart->BackWall(), 3},
                             WallCase{"Right", &chart->RightWall(), 1}}) {
        SCOPED_TRACE(c.node);
        Select({"Chart", "Walls", c.node});
        auto* page = PageOn<TFormPlotWall>(d.SubTabs[cetWalls]);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Wall(), c.wall);
        EXPECT_EQ(page->TabSubWalls->GetActivePageIndex(), c.tab);
        EXPECT_EQ(PanelControls(), std::vector<TControl*>{d.SubTabs[cetWalls]});
    }
}

TEST_F(TreeTest, SheetSeriesAndChartNodesShowTheirPage) {
    AddSeries(3);
    TChartEditForm& d = Open();
    Select({"Chart", "Legend"});
    EXPECT_EQ(PanelControls(), std::vector<TControl*>{d.SubTabs[cetLegend]});
    EXPECT_NE(d.PageOf(d.SubTabs[cetLegend]), nullptr);
    EXPECT_EQ(d.SubTabs[cetLegend]->GetAlign(), alClient);

    Select({"Series", "Series2"});
    EXPECT_EQ(PanelControls(), std::vector<TControl*>{d.TabSeries});
    EXPECT_EQ(d.LBSeries->SelectedSeries(), chart->SeriesListObject().Get(1));
    EXPECT_NE(d.PageOf(d.TabSeries), nullptr);

    // The Chart node borrows the whole sub-page control, so the Legend sheet taken out above must
    // be back in it first. The series list keeps its sheet there but loses its tab while the
    // control is in the panel.
    Select({"Chart"});
    EXPECT_EQ(PanelControls(), std::vector<TControl*>{d.SubPage});
    EXPECT_FALSE(d.TabSeriesList->GetTabVisible());
    EXPECT_EQ(d.SubPage->PageCount(), 9);  // every sub-sheet is back in it

    // Moving on to another node undoes the loan: the sub-page control returns to its own tab and
    // the series list gets its tab back.
    Select({"Data"});
    EXPECT_EQ(PanelControls(), std::vector<TControl*>{d.TabData});
    EXPECT_EQ(d.SubPage->GetParent(), d.TabChart);
    EXPECT_TRUE(d.TabSeriesList->GetTabVisible());
}

TEST_F(TreeTest, ToolAndAnimationNodesOpenTheirPagesEditor) {
    engine.ChartToolTypes().push_back(&TTestMarkerTool::StaticClassInfo());
    engine.ChartAnimationTypes().push_back(&TTestMarkerTool::StaticClassInfo());
    AddTool(chart->Tools());
    TChartTool& second = AddTool(chart->Tools());
    TChartTool& animation = AddTool(chart->Animations());
    TChartEditForm& d = Open();
    struct Case {
        V path;
        TTabSheet* sheet;
        TChartTool* tool;
    };
    for (const Case& c : {Case{{"Tools", "Marker ChartTool2"}, d.TabTools, &second},
                          Case{{"Animations", animation.Description()}, d.TabAnimations, &animation}}) {
        SCOPED_TRACE(c.path.back());
        Select(c.path);
        auto* page = PageOn<TFormPlotTools>(c.sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->SelectedTool(), c.tool);
        EXPECT_EQ(PanelControls(), std::vector<TControl*>{page->PanelToolEditor});
        EXPECT_NE(dynamic_cast<TTestMarkerToolEditor*>(page->ToolEditor()), nullptr);
        EXPECT_EQ(page->ToolEditor()->GetParent(), page->PanelToolEditor);
    }
    // A tool deleted on the page loses its node.
    Select({"Tools"});
    auto* page = PageOn<TFormPlotTools>(d.TabTools);
    page->SelectTool(0);
    // Deleting asks for confirmation, so the Yes is queued first. The remaining tool moves up to
    // index 0 but keeps its name, ChartTool2.
    dialogs.AnswerMessage(mrYes);
    page->DeleteClick();
    EXPECT_EQ(d.TreeMode()->ToolsNode->Count(), 1);
    EXPECT_EQ(d.TreeMode()->ToolsNode->Item(0)->GetText(), "Marker ChartTool2");
}

TEST_F(TreeTest, LeavingPutsEverySheetBackAndRestoresTheWidth) {
    engine.ChartToolTypes().push_back(&TTestMarkerTool::StaticClassInfo());
    AddTool(chart->Tools());
    AddSeries(2);
    TChartEditForm& d = Make(true);
    // The captions and the width are recorded before Show, while the sheets are still in their own
    // page controls.
    const V mainBefore = Captions(*d.MainPage);
    const V subBefore = Captions(*d.SubPage);
    const int width = d.GetWidth();
    d.Show();
    d.Tree->SetWidth(150);
    // The path goes through each kind of loan: an inner page control for axis and title, a plain
    // sheet, the tool editor's panel and the whole sub-page control. Each has to be handed back
    // before the next one, and the last on leaving.
    for (const V& path :
         {V{"Chart", "Axis", "Top Axis"}, V{"Chart", "Walls", "Back"}, V{"Data"}, V{"Chart", "Titles", "SubTitle"},
          V{"Series", "Series1"}, V{"Tools", "Marker ChartTool1"}, V{"Chart"}, V{"Chart", "3D"}})
        Select(path);
    auto* axis = PageOn<TFormPlotAxis>(d.SubTabs[cetAxis]);
    auto* titles = PageOn<TFormPlotTitle>(d.SubTabs[cetTitles]);
    auto* tools = PageOn<TFormPlotTools>(d.TabTools);
    ASSERT_TRUE(axis && titles && tools);

    d.LeaveTreeMode();
    EXPECT_EQ(Captions(*d.MainPage), mainBefore);
    EXPECT_EQ(Captions(*d.SubPage), subBefore);
    EXPECT_EQ(d.SubPage->GetParent(), d.TabChart);
    EXPECT_EQ(axis->PageAxis->GetParent(), axis);
    EXPECT_EQ(titles->PageControlTitle->GetParent(), titles);
    EXPECT_EQ(tools->PanelToolEditor->GetParent(), tools);
    EXPECT_EQ(d.TreeMode()->TreePanel->ControlCount(), 0);
    for (int i = 0; i < d.SubPage->PageCount(); ++i) EXPECT_EQ(d.SubPage->Pages(i)->GetAlign(), alNone);
    EXPECT_EQ(d.GetWidth(), width);

    // The file is read through a new options object after the dialog is gone, so the 150 must have
    // reached the disk. The page pointers above are dead from here on.
    dialog.reset();
    EXPECT_EQ(TEditorOptions((dir / "chart_editor.ini").string()).ReadEditorInteger(kOptTreeWidth, 0), 150);
}

TEST_F(TreeTest, TheDefaultTabOpensOnItsNode) {
    AddSeries(2);
    struct Case {
        TChartEditorTab tab;
        V node;
        std::function<TControl*(TChartEditForm&)> shown;
    };
    // The control to expect is found by a function, because each round makes a new dialog and the
    // controls belong to it.
    const Case cases[] = {
        {cetMain, {"Series"}, [](TChartEditForm& d) { return d.TabSeriesList; }},
        {cetLegend, {"Chart", "Legend"}, [](TChartEditForm& d) { return d.SubTabs[cetLegend]; }},
        {cetPaging, {"Chart", "Paging"}, [](TChartEditForm& d) { return d.SubTabs[cetPaging]; }},
        {cetSeriesData, {"Data"}, [](TChartEditForm& d) { return d.TabData; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node.back());
        TChartEditForm& d = Make(true);
        d.DefaultTabIndex = c.tab;
        d.Show();
        EXPECT_EQ(d.Tree->GetSelected(), Node(c.node));
        EXPECT_EQ(PanelControls(), std::vector<TControl*>{c.shown(d)});
    }
}

TEST_F(TreeTest, TheTreeFollowsTabsAndSeriesChangedElsewhere) {
    AddSeries(3);
    TChartEditForm& d = Make(true);
    d.DefaultTabIndex = cetLegend;
    d.Show();
    EXPECT_EQ(d.Tree->GetSelected(), Node({"Chart", "Legend"}));
    EXPECT_EQ(PanelControls(), std::vector<TControl*>{d.SubTabs[cetLegend]});

    // A series removed elsewhere takes its node along.
    delete chart->SeriesListObject().Get(1);
    // The tree is not told by the test: deleting the series object alone must drop its node. The
    // later series moves up, so Series3 is at index 1 below.
    EXPECT_EQ(Node({"Series", "Series2"}), nullptr);
    EXPECT_EQ(d.TreeMode()->SeriesNode->Count(), 2);

    // A double click on a series in the list selects its node.
    Select({"Series"});
    d.LBSeries->SelectSeries(chart->SeriesListObject().Get(1));
    d.LBSeries->OnDblClickSeries(*d.LBSeries, 1);
    EXPECT_EQ(d.Tree->GetSelected(), Node({"Series", "Series3"}));
    EXPECT_EQ(PanelControls(), std::vector<TControl*>{d.TabSeries});
}

}  // namespace
}  // namespace qmx
