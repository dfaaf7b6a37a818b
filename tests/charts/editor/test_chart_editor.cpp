/*
 * Tests the chart editor dialog, the component that runs it and the double-click entry on live
 * charts, with stored options in a separate INI file for each test. Some tests build the dialog
 * directly and inspect it without a modal loop. The others go through Execute or a double click:
 * OnShow posts a callback, which looks at the dialog inside the modal loop and then closes it with
 * a cancel result. Which page tabs appear depends on the page classes registered beforehand, so a
 * test registers its pages before building the dialog.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "charts/canvas/utilities.h"
#include "charts/editor/chart_editor.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "editor_test_contexts.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"

namespace qmx {

// A page standing for the pages later editor work adds: registered under
// their class names, it records being made.
class TTestEditorPage : public TChartEditorPage {
    QMX_DECLARE_CLASS(TTestEditorPage)
public:
    explicit TTestEditorPage(TComponent* owner) : TChartEditorPage(owner) {}
    // Keeps the chart it is given, so a test can see that the page was set up for the edited
    // chart.
    void SetupPage(TChartEditorHost&, TCustomChart* chart) override { Chart = chart; }
    void RefreshPage() override { ++Refreshes; }
    TCustomChart* Chart = nullptr;
    int Refreshes = 0;
};
QMX_BEGIN_CLASS(TTestEditorPage, TChartEditorPage)
QMX_END_CLASS()

namespace {

namespace fs = std::filesystem;

// The application, page registry, context and scripted dialogs used below come from
// TEditorContexts; the fixture adds the options file, a form and a chart.
struct EditorTest : ::testing::Test, test::TEditorContexts {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    EditorTest() {
        // Process id and test name together keep test processes that run at the same time out of
        // each other's files.
        dir = fs::temp_directory_path() /
            ("qmx_editor_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left, so each test starts
        // without stored options.
        fs::remove_all(dir);
        fs::create_directories(dir);
        options = std::make_unique<TEditorOptions>((dir / "chart_editor.ini").string());
        // The context gets a plain pointer; the fixture remains the owner of the options.
        context.Options = options.get();
        // The form is handed to the application and the chart to the form as owners, so the
        // fixture keeps plain pointers and deletes neither.
        form = new TForm(&app);
        chart = new TChart(form);
        chart->SetName("Chart1");
    }
    ~EditorTest() override { fs::remove_all(dir); }
    // Registers the one test page class under the class name the dialog looks up for each given
    // tab. A page tab left out of the list has no class and stays hidden.
    void RegisterPages(std::initializer_list<TChartEditorTab> tabs) {
        for (TChartEditorTab t : tabs)
            registry.RegisterClassAlias(TTestEditorPage::StaticClassInfo(), TChartEditForm::PageClassOf(t));
    }
    // cetMain is not in the list because its tab shows without a registered page.
    void RegisterAllPages() {
        RegisterPages({cetGeneral, cetAxis, cetTitles, cetLegend, cetPanel, cetPaging, cetWalls, cet3D, cetAllSeries,
                       cetSeriesData, cetExport, cetPrintPreview});
    }
    // The form owns the series while the chart only has it attached. The name is the component
    // name; a test that needs a title sets it separately.
    TLineSeries& Add(const std::string& name) {
        auto* s = new TLineSeries(form);
        s->SetName(name);
        chart->AttachSeries(*s);
        return *s;
    }

    // No owner is passed, so the unique_ptr alone deletes the dialog. Font and series group
    // options are already read when the constructor returns, whereas the stored position is
    // applied by SetChart.
    std::unique_ptr<TChartEditForm> Dialog() { return std::make_unique<TChartEditForm>(nullptr, &context); }
    // Runs Execute; inspect sees the shown dialog, then it is closed.
    void ExecuteWith(TChartEditor& editor, const std::function<void(TChartEditForm&)>& inspect) {
        // The work is posted instead of done in OnShow, so that it runs inside the modal loop,
        // where setting the modal result ends the dialog. The captured references hold because
        // Execute returns only after the posted call has closed it.
        editor.OnShow = [&](TObject&) {
            app.Dispatcher().Post([&] {
                // An empty function is allowed and just opens and closes the dialog.
                if (inspect) inspect(*editor.Dialog());
                editor.Dialog()->SetModalResult(mrCancel);
            });
        };
        editor.Execute();
    }
    // Runs a Python script with the options file as its first argument and returns what it prints.
    // The shell command wraps the script in single quotes, so the script itself must contain none.
    // The result is empty when the process cannot be started, and error output is not captured.
    std::string PythonRead(const std::string& script) {
        const std::string cmd = std::string(QMX_PYTHON) + " -c '" + script + "' '" + options->FileName() + "'";
        std::string out;
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[256];
            while (size_t n = ::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
            ::pclose(p);
        }
        return out;
    }

    fs::path dir;
    std::unique_ptr<TEditorOptions> options;
    TForm* form;
    TChart* chart;
};

TEST_F(EditorTest, ExecuteWithoutAChartDoesNothing) {
    TChartEditor editor(form);
    editor.SetContext(&context);
    bool shown = false;
    editor.OnShow = [&](TObject&) { shown = true; };
    editor.Execute();
    EXPECT_FALSE(shown);
    // Building the options object does not create the file either, so its absence means that
    // nothing was saved.
    EXPECT_FALSE(fs::exists(options->FileName()));
}

TEST_F(EditorTest, TabsWithoutRegisteredPagesAreHidden) {
    // Only two pages exist here, which is why General is expected to be hidden below.
    RegisterPages({cetAxis, cet3D});
    auto d = Dialog();
    d->SetChart(chart);
    d->Show();
    EXPECT_TRUE(d->TabChart->GetTabVisible());
    EXPECT_TRUE(d->SubTabs[cetMain]->GetTabVisible());
    EXPECT_TRUE(d->SubTabs[cetAxis]->GetTabVisible());
    EXPECT_TRUE(d->SubTabs[cet3D]->GetTabVisible());
    EXPECT_FALSE(d->SubTabs[cetGeneral]->GetTabVisible());
    // Tools and Animations: no tool classes, so hidden even with a page.
    EXPECT_FALSE(d->TabTools->GetTabVisible());
    EXPECT_FALSE(d->TabAnimations->GetTabVisible());
    // A page is made on the first activation, with the chart.
    EXPECT_EQ(d->PageOf(d->SubTabs[cet3D]), nullptr);
    // Selecting the tab as a user does is what makes the page; showing the dialog was not enough.
    d->SubPage->SelectTabByUser(d->SubTabs[cet3D]->TabIndex());
    auto* page = dynamic_cast<TTestEditorPage*>(d->PageOf(d->SubTabs[cet3D]));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Chart, chart);
    // A page is a form placed inside the tab, so it has to fill the tab and lose its own border.
    EXPECT_EQ(page->GetAlign(), alClient);
    EXPECT_EQ(page->GetBorderStyle(), bsNone);
    EXPECT_EQ(d->GetCaption(), "Editing Chart1");
}

TEST_F(EditorTest, DefaultTabSearch) {
    // With all these pages registered, a sub-tab is missing only because HiddenTabs names it.
    RegisterAllPages();
    {  // Paging hidden: the forward search selects Walls.
        auto d = Dialog();
        d->Tree->SetVisible(false);  // as Execute leaves it without TreeView
        d->SetChart(chart);
        d->HiddenTabs = {cetPaging};
        d->DefaultTabIndex = cetPaging;
        d->Show();
        EXPECT_EQ(d->MainPage->GetActivePage(), d->TabChart);
        EXPECT_EQ(d->SubPage->GetActivePage(), d->SubTabs[cetWalls]);
        EXPECT_NE(d->PageOf(d->SubTabs[cetWalls]), nullptr);
    }
    {  // 3D and Walls hidden from 3D: the backward search selects Paging.
        auto d = Dialog();
        d->Tree->SetVisible(false);  // as Execute leaves it without TreeView
        d->SetChart(chart);
        // 3D is the last sub-tab, so the forward search finds nothing. Going back, it skips the
        // hidden Walls and stops at Paging.
        d->HiddenTabs = {cetWalls, cet3D};
        d->DefaultTabIndex = cet3D;
        d->Show();
        EXPECT_EQ(d->SubPage->GetActivePage(), d->SubTabs[cetPaging]);
    }
    {  // Every sub-tab hidden: no "Chart"; the first visible main tab (Data).
        auto d = Dialog();
        d->Tree->SetVisible(false);  // as Execute leaves it without TreeView
        d->SetChart(chart);
        // All nine sub-tabs under "Chart" are listed, so the main tab itself has to go as well.
        d->HiddenTabs = {cetMain, cetGeneral, cetAxis, cetTitles, cetLegend, cetPanel, cetPaging, cetWalls, cet3D};
        d->DefaultTabIndex = cetAxis;
        d->Show();
        EXPECT_FALSE(d->TabChart->GetTabVisible());
        EXPECT_EQ(d->MainPage->GetActivePage(), d->TabData);
    }
    {  // ... and with Data hidden too, Export.
        auto d = Dialog();
        d->Tree->SetVisible(false);  // as Execute leaves it without TreeView
        d->SetChart(chart);
        d->HiddenTabs = {cetMain,  cetGeneral, cetAxis,  cetTitles, cetLegend,
                         cetPanel, cetPaging,  cetWalls, cet3D,     cetSeriesData};
        d->DefaultTabIndex = cetMain;
        d->Show();
        EXPECT_EQ(d->MainPage->GetActivePage(), d->TabExport);
    }
}

TEST_F(EditorTest, StoredPositionIsKeptOnTheScreen) {
    struct Case {
        int left, top;
        int wantLeft, wantTop;
    };
    // The dialog is 414 by 347 here, and the screen is set to 1024 by 768. A left of -50 becomes
    // 0, 2000 becomes 1024 - 414 = 610, and a top of 5000 becomes 768 - 347 = 421. The coordinate
    // that already fits, such as 100 or 30, is left alone.
    for (const Case c : {Case{-50, -7, 0, 0}, Case{2000, 100, 1024 - 414, 100}, Case{30, 5000, 30, 768 - 347}}) {
        SCOPED_TRACE(c.left);
        options->SaveEditorInteger("Left", c.left);
        options->SaveEditorInteger("Top", c.top);
        auto d = Dialog();
        // The screen size must be set before SetChart, which fits the stored position to it.
        d->ScreenWidth = 1024;
        d->ScreenHeight = 768;
        d->SetChart(chart);
        EXPECT_EQ(d->GetLeft(), c.wantLeft);
        EXPECT_EQ(d->GetTop(), c.wantTop);
        // The form must stay where Left and Top put it, so no automatic placement may be in force.
        EXPECT_EQ(d->GetPosition(), poDesigned);
    }
    // Sizes below 100 become 100.
    options->SaveEditorInteger("Width", 40);
    auto d = Dialog();
    d->SetChart(chart);
    EXPECT_EQ(d->GetWidth(), 100);
}

TEST_F(EditorTest, SizeIsWrittenOnlyWhenItDiffersAndWasNotGiven) {
    TChartEditor editor(form);
    editor.SetContext(&context);
    editor.SetChart(chart);
    // 414 is the width the dialog already has, so it is not stored, while the height of 400
    // differs from 347 and is. The default of -1 in the reads below marks a missing key.
    ExecuteWith(editor, [](TChartEditForm& d) {
        d.SetWidth(414);
        d.SetHeight(400);
    });
    EXPECT_EQ(options->ReadEditorInteger("Width", -1), -1);
    EXPECT_EQ(options->ReadEditorInteger("Height", -1), 400);
    // The component's RememberPosition (false) replaces the stored option.
    EXPECT_EQ(options->ReadEditorInteger("Left", -1), -1);

    // A size given by the component belongs to the program, so the user's change to 222 is not
    // stored and the earlier 400 stays in the file.
    editor.Width = 500;
    editor.Height = 300;
    ExecuteWith(editor, [](TChartEditForm& d) { d.SetHeight(222); });
    EXPECT_EQ(options->ReadEditorInteger("Width", -1), -1);
    EXPECT_EQ(options->ReadEditorInteger("Height", -1), 400);
}

TEST_F(EditorTest, OptionsFileReadByConfigParser) {
    TChartEditor editor(form);
    editor.SetContext(&context);
    editor.SetChart(chart);
    editor.RememberPosition = true;
    // ceGroups is added to the defaults so that the file gets a SeriesGroups entry.
    editor.Options = kDefaultEditorOptions + TChartEditorOptions{ceGroups};
    ExecuteWith(editor, [](TChartEditForm& d) {
        d.SetWidth(500);
        d.SetLeft(33);
        d.SetTop(44);
    });
    // An independent parser reads the file to prove that it is ordinary INI text. Setting
    // optionxform to str keeps the case of the keys. Each backslash of the section name is escaped
    // twice, once for C++ and once for Python, hence four in the source for one in the file.
    const std::string out = PythonRead(
        "import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None); c.optionxform=str; c.read(sys.argv[1])\n"
        "s=c[\"SOFTWARE\\\\Vudare Software\\\\VezOvodi Rid\\\\Editor\"]\n"
        "print(sorted(s.keys())); print(s.getint(\"Left\"), s.getint(\"Top\"), s.getint(\"Width\"), "
        "s.getboolean(\"SeriesGroups\"))");
    // Height is missing from the keys because it was not changed, while the position is there
    // because RememberPosition is on.
    EXPECT_EQ(out, "['Left', 'SeriesGroups', 'Top', 'Width']\n33 44 500 True\n");
}

TEST_F(EditorTest, MalformedEditorFontIsIgnoredAndGroupsStillRead) {
    // The three values fail in different places: a size that is no number, a colour that is no
    // number, and missing fields.
    for (const char* font : {"Tahoma;x;0", "Tahoma;9;blue", "Tahoma"}) {
        SCOPED_TRACE(font);
        // The temporary stream truncates the file and closes it at the end of the statement, so
        // the dialog reads a complete file.
        std::ofstream(options->FileName()) << "[SOFTWARE\\Vudare Software\\VezOvodi Rid\\Editor]\n"
                                           << "DefaultEditorFont=" << font << "\nSeriesGroups=1\n";
        auto d = Dialog();
        // The expected name is taken from a new form instead of being written out, since the
        // default font may differ between systems.
        const std::string ownFont = TForm(nullptr).Font().GetName();
        EXPECT_EQ(d->Font().GetName(), ownFont);
        EXPECT_TRUE(d->EditorOptions.Contains(ceGroups));
    }
    // The well-formed value is name, size and colour separated by semicolons. SeriesGroups is left
    // out, so the group option must be off this time.
    std::ofstream(options->FileName()) << "[SOFTWARE\\Vudare Software\\VezOvodi Rid\\Editor]\n"
                                       << "DefaultEditorFont=Tahoma;11;255\n";
    auto d = Dialog();
    EXPECT_EQ(d->Font().GetName(), "Tahoma");
    EXPECT_EQ(d->Font().GetSize(), 11);
    EXPECT_EQ(d->Font().GetColor(), 255);
    EXPECT_FALSE(d->EditorOptions.Contains(ceGroups));
}

TEST_F(EditorTest, StoredTreeModeIsReplacedByTheComponentsTreeView) {
    // Missing: tree mode on; the component's TreeView decides for the run.
    auto d = Dialog();
    EXPECT_TRUE(d->Tree->GetVisible());
    TChartEditor editor(form);
    editor.SetContext(&context);
    editor.SetChart(chart);
    // Starts as true, so the false expected below can only come from the shown dialog.
    bool treeShown = true;
    ExecuteWith(editor, [&](TChartEditForm& dialog) { treeShown = dialog.Tree->GetVisible(); });
    EXPECT_FALSE(treeShown);
    // Never written back.
    EXPECT_EQ(options->ReadEditorString("TreeMode", "none"), "none");
}

TEST_F(EditorTest, CommandStateTable) {
    // Written from the rules: selected = series, focusable list, current item.
    struct Case {
        const char* what;
        int series;
        int current;
        int selectedCount;
        TChartEditorOptions options;
        TSeriesEditorFlags flags;
        // Add, Delete, Rename, Change, Clone, Up, Down
        bool want[7];
    };
    const TChartEditorOptions all = kDefaultEditorOptions;
    // Rename, Clone and the two moves need exactly one selected series, while Delete and Change
    // also accept two. Up is off for the first series and Down for the last. Without the edit
    // options the moves remain enabled, because there the ordering option controls whether the
    // buttons are visible.
    const Case cases[] = {
        {"no series", 0, -1, 0, all, {}, {true, false, false, false, false, false, false}},
        {"first of three", 3, 0, 1, all, {}, {true, true, true, true, true, false, true}},
        {"middle of three", 3, 1, 1, all, {}, {true, true, true, true, true, true, true}},
        {"last of three", 3, 2, 1, all, {}, {true, true, true, true, true, true, false}},
        {"two selected", 3, 1, 2, all, {}, {true, true, false, true, false, false, false}},
        {"options off", 3, 1, 1, {ceAskDelete}, {}, {false, false, false, false, false, true, true}},
        {"template", 3, 1, 1, all, {sefTemplate}, {true, false, true, true, false, true, true}},
        {"undeletable", 3, 1, 1, all, {sefUndeletable}, {true, false, true, true, true, true, true}},
        {"type fixed", 3, 1, 1, all, {sefTypeFixed}, {true, true, true, false, true, true, true}},
        {"unclonable", 3, 1, 1, all, {sefUnclonable}, {true, true, true, true, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the chart before each case, so the names can start again at S1.
        chart->FreeSeriesOfClass(nullptr);
        for (int i = 0; i < c.series; ++i) Add("S" + std::to_string(i + 1));
        auto d = Dialog();
        d->SetParent(nullptr);
        d->SetChart(chart);
        d->EditorOptions = c.options;
        d->SeriesEditorFlags = [&](const TChartSeries&) { return c.flags; };
        d->Show();
        // Showing the dialog may already select a series, so the selection is cleared and then
        // built from the case.
        for (int i = 0; i < d->LBSeries->Count(); ++i) d->LBSeries->SetSelected(i, false);
        if (c.current >= 0) d->LBSeries->SetItemIndex(c.current);
        // Selects upwards from the current item: current 1 with a count of 2 gives items 1 and 0.
        for (int i = 0; i < c.selectedCount; ++i) d->LBSeries->SetSelected(c.current - i, true);
        // The selection was made from code, so the refresh is requested explicitly before the
        // buttons are read.
        d->RefreshButtons();
        const bool got[7] = {d->BAddSeries->GetEnabled(),    d->BDeleteSeries->GetEnabled(),
                             d->BRenameSeries->GetEnabled(), d->BChangeTypeSeries->GetEnabled(),
                             d->BCloneSeries->GetEnabled(),  d->BMoveUP->GetEnabled(),
                             d->BMoveDown->GetEnabled()};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i], c.want[i]) << "control " << i;
        // The list box carries its own permissions, and these must agree with the buttons.
        EXPECT_EQ(d->LBSeries->AllowAddSeries, c.want[0]);
        EXPECT_EQ(d->LBSeries->AllowDeleteSeries, c.want[1]);
        EXPECT_EQ(d->LBSeries->AskDelete, c.options.Contains(ceAskDelete));
        EXPECT_EQ(d->BMoveUP->GetVisible(), c.options.Contains(ceOrderSeries));
        // Change off turns the icon's change-type off for good.
        if (!c.want[3]) {
            EXPECT_FALSE(d->LBSeries->EnableChangeType);
            // The flags are removed and the default options put back, so the second check shows
            // that a refresh does not turn the setting on again.
            d->SeriesEditorFlags = nullptr;
            d->EditorOptions = all;
            d->RefreshButtons();
            EXPECT_FALSE(d->LBSeries->EnableChangeType);
        }
    }
}

// The operator clicks "Forward" with "Series1" selected, then Delete: a
// plain click leaves "Forward" alone to go, Ctrl+click takes both.
TEST_F(EditorTest, DeleteAfterAClickOnASecondSeriesTakesWhatTheClickSelected) {
    struct Case {
        const char* what;
        TShiftState keys;
        const char* prompt;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"plain click", {}, "Delete Forward ?", {"Series1", "Backward"}},
        {"ctrl click", {ssCtrl}, "Delete (Selected Series) ?", {"Backward"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chart->FreeSeriesOfClass(nullptr);
        // The component name gets an S in front, so the prompt "Delete Forward ?" proves that the
        // title is shown and not the name.
        for (const char* title : {"Series1", "Forward", "Backward"}) Add(std::string("S") + title).SetTitle(title);
        auto d = Dialog();
        d->SetParent(nullptr);
        d->SetChart(chart);
        d->Show();
        TChartListBox& list = *d->LBSeries;
        list.SetItemIndex(0);
        list.SetSelected(0, true);
        // The point lies inside the title column and a few pixels into row 1, so the click lands
        // on the text of "Forward".
        const int x = list.ColumnX(TChartListBox::colTitle) + 10;
        const int y = list.BorderWidth() + list.ItemRect(1).Top + 5;
        test_input::SendMouseDown(list, mbLeft, c.keys, x, y);
        test_input::SendMouseUp(list, mbLeft, c.keys, x, y);
        ASSERT_TRUE(d->BDeleteSeries->GetEnabled());
        // The scripted dialogs live as long as the fixture and their requests add up over both
        // cases, so the count is taken relative to this value.
        const size_t asked = dialogs.Requests().size();
        dialogs.AnswerMessage(mrYes);
        d->BDeleteSeries->Click();
        ASSERT_EQ(dialogs.Requests().size(), asked + 1);
        EXPECT_EQ(dialogs.Requests().back().Text, c.prompt);
        // Read from the chart and not from the list box, which checks what was really deleted and
        // that the order of the rest is kept.
        std::vector<std::string> left;
        for (TChartSeries* s : chart->SeriesList()) left.push_back(s->GetTitle());
        EXPECT_EQ(left, c.left);
    }
}

TEST_F(EditorTest, AutoRepaintOffIsRestoredAndTheChartRepainted) {
    TChartEditor editor(form);
    editor.SetContext(&context);
    editor.SetChart(chart);
    editor.AutoRepaint = false;
    bool duringOff = false;
    // The flag has to be read while the dialog is open, because it is on again once Execute has
    // returned.
    ExecuteWith(editor, [&](TChartEditForm&) { duringOff = !chart->RepaintEnabled; });
    EXPECT_TRUE(duringOff);
    EXPECT_TRUE(chart->RepaintEnabled);
    // A normal close swallows the rest of the double click.
    EXPECT_TRUE(chart->StopMouse);
}

TEST_F(EditorTest, ExecuteHandsTheComponentSettingsToTheDialog) {
    Add("Series1");
    TChartEditor editor(form);
    editor.SetContext(&context);
    editor.SetChart(chart);
    // No page classes are registered in this test, and the dialog still opens on the series list,
    // which needs none.
    editor.HideTabs = {cetPaging, cetSeriesGeneral, cetSeriesMarks, cetAllSeries, cetTools, cetAnimations};
    editor.Title = "Positioning";
    int closed = 0;
    editor.OnClose = [&](TObject&) { ++closed; };
    ExecuteWith(editor, [&](TChartEditForm& d) {
        EXPECT_EQ(d.GetCaption(), "Positioning");
        EXPECT_EQ(d.EditedChart(), chart);
        EXPECT_EQ(d.MainPage->GetActivePage(), d.TabChart);
        EXPECT_EQ(d.SubPage->GetActivePage(), d.TabSeriesList);
        EXPECT_EQ(d.LBSeries->Count(), 1);
        EXPECT_EQ(d.LBSeries->GetItemIndex(), 0);
        EXPECT_FALSE(d.ButtonHelp->GetVisible());
        EXPECT_FALSE(d.TabSeries->GetTabVisible());
    });
    EXPECT_EQ(closed, 1);
    // The chart going clears the component's reference.
    delete chart;
    // The chart was deleted by hand, so the fixture's pointer is reset as well; the editor must
    // have dropped its own reference.
    chart = nullptr;
    EXPECT_EQ(editor.GetChart(), nullptr);
}

TEST_F(EditorTest, TheDoubleClickedChartIsEdited) {
    // The program's editor starts bound to no chart: its Execute opens nothing.
    TChartEditor editor(form);
    editor.SetContext(&context);
    ConfigureProgramChartEditor(editor);
    int shown = 0;
    editor.OnShow = [&](TObject&) { ++shown; };
    editor.Execute();
    EXPECT_EQ(shown, 0);
    // A double click on one of the live charts binds that chart.
    auto* other = new TChart(form);
    other->SetName("Chart2");
    TCustomChart* edited = nullptr;
    // Replaces the first handler but keeps counting in the same variable, which is still 0 at this
    // point.
    editor.OnShow = [&](TObject&) {
        ++shown;
        app.Dispatcher().Post([&] {
            edited = editor.Dialog()->EditedChart();
            EXPECT_FALSE(editor.Dialog()->SubTabs[cetPaging]->GetTabVisible());
            EXPECT_FALSE(editor.Dialog()->TabTools->GetTabVisible());
            editor.Dialog()->SetModalResult(mrCancel);
        });
    };
    EditChartOnDoubleClick(editor, *other);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(edited, other);
    EXPECT_TRUE(other->StopMouse);
    // The sender may be some other control; then no dialog opens and the count stays at 1.
    EditChartOnDoubleClick(editor, *form);  // not a chart
    EXPECT_EQ(shown, 1);
}

// The editor opened on a live chart is named by the chart's title, else by
// the page's name; the chart's component name never shows.
TEST_F(EditorTest, ADoubleClickedChartsEditorIsNamedByItsTitleOrThePage) {
    struct TCase {
        std::vector<std::string> title;
        std::string page, caption;
    };
    // Title lines are trimmed, blank ones dropped and the rest joined with one space, so " Run 2
    // ", "" and "axis Y" give "Run 2 axis Y". A title made only of spaces counts as none, and the
    // page name is used.
    const TCase cases[] = {
        {{"Positioning X"}, "Linear positioning", "Editing Positioning X"},
        {{" Run 2 ", "", "axis Y"}, "Linear positioning", "Editing Run 2 axis Y"},
        {{}, "Velocity measurement", "Editing Velocity measurement"},
        {{"  "}, "Velocity measurement", "Editing Velocity measurement"},
    };
    TChartEditor editor(form);
    editor.SetContext(&context);
    ConfigureProgramChartEditor(editor);
    auto* named = new TChart(form);
    // The chart gets a component name on purpose, so that its appearance in the caption could be
    // detected.
    named->SetName("PredkoscWykresChart");
    std::string caption;
    editor.OnShow = [&](TObject&) {
        app.Dispatcher().Post([&] {
            caption = editor.Dialog()->GetCaption();
            editor.Dialog()->SetModalResult(mrCancel);
        });
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.caption);
        named->Title().Text().Clear();
        for (const std::string& line : c.title) named->Title().Text().Add(line);
        // Without this a case whose dialog never opened would be compared with the caption of the
        // case before it.
        caption.clear();
        EditChartOnDoubleClick(editor, *named, c.page);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(caption.find("PredkoscWykresChart"), std::string::npos);
    }
}

TEST_F(EditorTest, ADoubleClickDuringAHandedOverCallOpensTheEditorAfterTheCall) {
    // A measuring thread's call draws a point and lets the double click
    // through: the editor's modal loop must not run inside that call.
    TChartEditor editor(form);
    editor.SetContext(&context);
    ConfigureProgramChartEditor(editor);
    bool handedOver = true;
    // Opening asks this function whether a call is running; the test switches the answer through
    // handedOver.
    editor.Opening.Busy = [&] { return handedOver; };
    int shown = 0;
    TCustomChart* edited = nullptr;
    editor.OnShow = [&](TObject&) {
        ++shown;
        app.Dispatcher().Post([&] {
            edited = editor.Dialog()->EditedChart();
            editor.Dialog()->SetModalResult(mrCancel);
        });
    };
    EditChartOnDoubleClick(editor, *chart);
    EXPECT_EQ(shown, 0);
    // The request is kept instead of being dropped or carried out, and waits for a later Poll.
    EXPECT_TRUE(editor.Opening.Pending());
    EXPECT_TRUE(editor.Opening.Poll());  // the call still runs
    EXPECT_EQ(shown, 0);
    // The call has returned: the next look opens the editor on that chart, once.
    handedOver = false;
    // Poll returns true while a request still has to wait. Here it opens the editor itself, comes
    // back after the dialog has closed and returns false because nothing is left.
    EXPECT_FALSE(editor.Opening.Poll());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(edited, chart);
    // The request was used up by the first opening, so another look must not open the editor
    // again.
    EXPECT_FALSE(editor.Opening.Poll());
    EXPECT_EQ(shown, 1);
    // Outside such a call the editor opens at once.
    EditChartOnDoubleClick(editor, *chart);
    EXPECT_EQ(shown, 2);
    // A kept chart that goes away opens nothing.
    handedOver = true;
    auto* gone = new TChart(form);
    gone->SetName("Chart2");
    EditChartOnDoubleClick(editor, *gone);
    // Deleted between the double click and the next look, so the kept request must not lead to the
    // freed chart. Poll then reports nothing waiting and the count stays at 2.
    delete gone;
    handedOver = false;
    EXPECT_FALSE(editor.Opening.Poll());
    EXPECT_EQ(shown, 2);
}

}  // namespace
}  // namespace qmx
