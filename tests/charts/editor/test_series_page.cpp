// The series page in the editor dialog: the per-type editor found by the
// name a series answers, the general settings and their axis choices, the
// marks, the data-source styles, the page following the chart's events, and
// the dialog's default tab.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "charts/editor/chart_editor.h"
#include "charts/editor/chart_grid_p.h"
#include "charts/editor/chart_list_box.h"
#include "charts/editor/plot3d_page.h"
#include "charts/editor/series_page_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "charts/series/further_series.h"
#include "charts/series/surface_series.h"
#include "editor_test_contexts.h"
#include "editor_test_items.h"
#include "platform/controls/forms.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"

namespace qmx {

// A per-type editor standing for the ones registered under the names the
// series answer; it records what it was embedded for.
class TTestTypeEditor : public TEditorForm {
    QMX_DECLARE_CLASS(TTestTypeEditor)
public:
    explicit TTestTypeEditor(TComponent* owner) : TEditorForm(owner) {}
};
// Completes what QMX_DECLARE_CLASS starts in the class. The tests hand StaticClassInfo() to the
// registry and to InsertSeriesEditorTab, which then work from the class record and not from the
// C++ type.
QMX_BEGIN_CLASS(TTestTypeEditor, TEditorForm)
QMX_END_CLASS()

namespace {
using test::Choose;
using test::Texts;

// The GUI session is set up once for the suite, while pages, chart types, form and chart are made
// anew for each test. Most tests add series, call Open() for one of them and then work on the page
// it returns, which lives inside `dialog` and goes with it.
struct SeriesPageTest : ::testing::Test, test::TEditorContexts {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    SeriesPageTest() {
        RegisterEditorPages(registry);
        RegisterChartTypes(engine);
        form = new TForm(&app);
        chart = new TChart(form);
        chart->SetName("Chart1");
    }
    // Without a point count the series is empty, which matters on the data source tab: a series
    // with points and no source opens there on "Random", an empty one on "Manual".
    template <class S = TLineSeries>
    S& Add(const std::string& name, int points = 0) {
        auto* s = new S(form);
        s->SetName(name);
        s->SetTitle(name);
        chart->AttachSeries(*s);
        // Gives the same points in each run: the y values go 0, 6, 5, 4, 3, 2, 1 and then start
        // over.
        for (int i = 0; i < points; ++i) s->AddPointXY(i, (i * 13) % 7);
        return *s;
    }
    // A stand-in where no editor of that name is registered yet.
    void RegisterTypeEditor(const char* name) {
        // A name that already has an editor is left alone, so a test can't take it for granted
        // that TTestTypeEditor is what the name yields.
        if (!registry.GetClass(name)) registry.RegisterClassAlias(TTestTypeEditor::StaticClassInfo(), name);
    }
    // Does not show the form, so a test can still set flags, hidden tabs or the default tab before
    // Open() or Show() makes use of them.
    TChartEditForm& Dialog() {
        dialog = std::make_unique<TChartEditForm>(nullptr, &context);
        dialog->SetChart(chart);
        return *dialog;
    }
    // The dialog shown, the series double-clicked in its list.
    TFormPlotSeries& Open(TChartSeries& series) {
        // An existing dialog is used again, so opening a second series in the same test also tests
        // the change from the first, including the remembered tab. A test that wants a fresh start
        // has to reset `dialog` before.
        if (!dialog) Dialog();
        dialog->Show();
        // The page opens for the series selected in the list, so the selection has to come before
        // OpenSeriesPage().
        dialog->LBSeries->SelectSeries(&series);
        dialog->MainPage->SetActivePage(dialog->TabSeries);
        dialog->OpenSeriesPage();
        auto* page = dynamic_cast<TFormPlotSeries*>(dialog->PageOf(dialog->TabSeries));
        EXPECT_NE(page, nullptr);
        return *page;
    }
    // Goes the way of a user's click, which the page may refuse, hence the look at the active page
    // afterwards. A failed ASSERT leaves only this helper; the calling test runs on.
    void ClickTab(TFormPlotSeries& page, TTabSheet* sheet) {
        ASSERT_TRUE(sheet->GetTabVisible());
        page.PageSeries->SelectTabByUser(sheet->TabIndex());
        ASSERT_EQ(page.PageSeries->GetActivePage(), sheet);
    }

    TForm* form;
    TChart* chart;
    std::unique_ptr<TChartEditForm> dialog;
};

// Looks at the direct children of the "Format" tab and returns the first editor form; nullptr is a
// regular answer, for a series whose editor name isn't registered.
TEditorForm* FormatEditorOf(TFormPlotSeries& page) {
    for (int i = 0; i < page.TheTabSheet->ControlCount(); ++i)
        if (auto* e = dynamic_cast<TEditorForm*>(page.TheTabSheet->Controls(i))) return e;
    return nullptr;
}

// ---- the per-type editor ---------------------------------------------------------------------
TEST_F(SeriesPageTest, TheFormatTabHoldsTheEditorRegisteredUnderTheSeriesName) {
    RegisterTypeEditor("TPieSeriesEditor");
    RegisterTypeEditor("TCustomSeriesEditor");
    auto& pie = Add<TPieSeries>("Pie", 4);
    auto& line = Add<TLineSeries>("Line", 4);
    auto& surface = Add<TSurfaceSeries>("Surface");
    // Format tells whether that tab shows, Swatch whether PaintBox1 does, and OnGeneral which of
    // the two tabs is active. The order of the cases matters: the pie comes first on "Format" and
    // again last, then on "General", because the surface before it left that tab as the remembered
    // one.
    struct Case {
        TChartSeries* Series;
        bool Format, Swatch, OnGeneral;
    };
    // The surface's editor name is not registered: no "Format" tab, so
    // "General" shows, and the next series opens on the tab last shown.
    for (const Case c : {Case{&pie, true, false, false}, Case{&line, true, true, false},
                         Case{&surface, false, true, true}, Case{&pie, true, false, true}}) {
        SCOPED_TRACE(c.Series->GetName());
        TFormPlotSeries& page = Open(*c.Series);
        EXPECT_EQ(page.CurrentSeries, c.Series);
        EXPECT_EQ(page.TheTabSheet->GetTabVisible(), c.Format);
        EXPECT_EQ(page.PaintBox1->GetVisible(), c.Swatch);
        TEditorForm* e = FormatEditorOf(page);
        if (c.Format) {
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->EditedObject, c.Series);
            // Compared with what the registry holds for the name, since RegisterTypeEditor() keeps
            // an editor that was registered there already.
            EXPECT_EQ(&e->ClassInfo(), registry.GetClass(c.Series->EditorClassName()));
        } else {
            EXPECT_EQ(e, nullptr);
        }
        EXPECT_EQ(page.PageSeries->GetActivePage(), c.OnGeneral ? page.TabGeneral : page.TheTabSheet);
        EXPECT_EQ(page.CBSeries->GetText(), c.Series->GetName());
    }
}

TEST_F(SeriesPageTest, ExtraTabsOfATypeEditorGoWhenAnotherSeriesIsShown) {
    auto& a = Add("A");
    auto& b = Add("B");
    TFormPlotSeries& page = Open(a);
    const int before = page.PageSeries->PageCount();
    // The last argument is the place among the pages, so 1 makes the new tab Pages(1). The tab
    // goes when B is chosen below, so `extra` is examined before that and not used after it.
    TEditorForm* extra = InsertSeriesEditorTab(*page.TheTabSheet, TTestTypeEditor::StaticClassInfo(), &a, "Point", 1);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(page.PageSeries->PageCount(), before + 1);
    EXPECT_EQ(page.PageSeries->Pages(1)->GetCaption(), "Point");
    EXPECT_EQ(extra->EditedObject, &a);
    Choose(*page.CBSeries, "B");
    EXPECT_EQ(page.CurrentSeries, &b);
    EXPECT_EQ(page.PageSeries->PageCount(), before);

    // Outside a series page the caller gets the form to show.
    TForm* elsewhere = new TForm(&app);
    // The parent here is a plain form outside any series page. The caption is then found on the
    // editor form itself, and the caller has to delete it, which the unique_ptr does.
    std::unique_ptr<TEditorForm> own(
        InsertSeriesEditorTab(*elsewhere, TTestTypeEditor::StaticClassInfo(), &b, "Point", 0));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetCaption(), "Point");
    EXPECT_EQ(own->EditedObject, &b);
}

// ---- general --------------------------------------------------------------------------------
TEST_F(SeriesPageTest, AnXYZSeriesHidesSortAndDepthAndShowsTheZDateTimeBox) {
    auto& line = Add("Line", 3);
    auto& xyz = Add<TPoint3DSeries>("XYZ");
    // Both series go through the same dialog, so the second pass also proves that controls set up
    // for the line series change over when the XYZ one is opened.
    for (auto* s : std::initializer_list<TChartSeries*>{&line, &xyz}) {
        SCOPED_TRACE(s->GetName());
        TFormPlotSeries& page = Open(*s);
        ClickTab(page, page.TabGeneral);
        const bool xyzSeries = s == &xyz;
        for (TControl* c : std::initializer_list<TControl*>{page.CBSort, page.LSort, page.CBSort2, page.LSort2,
                                                            page.LDepth, page.EDepth, page.UDDepth, page.CBDepth})
            EXPECT_EQ(c->GetVisible(), !xyzSeries) << c->GetName();
        EXPECT_EQ(page.CBZDateTime->GetVisible(), xyzSeries);
    }
}

TEST_F(SeriesPageTest, TwoCustomVerticalAxesAreOfferedAfterTheThreeStandardOnes) {
    // The horizontal axis is added first on purpose. It takes index 0, so the vertical ones have 1
    // and 2, and a label counting only the axes of its own direction would show up as "Custom  0"
    // in the vertical box.
    TChartAxis& h = chart->CustomAxes().AddAxis();
    h.SetHorizontal(true);
    TChartAxis& v0 = chart->CustomAxes().AddAxis();
    v0.SetHorizontal(false);
    TChartAxis& v1 = chart->CustomAxes().AddAxis();
    v1.SetHorizontal(false);
    auto& s = Add("S", 3);
    TFormPlotSeries& page = Open(s);
    ClickTab(page, page.TabGeneral);
    // "Custom ", a further blank, and the index among the custom axes.
    EXPECT_EQ(Texts(page.CBVertAxis->Items()),
              (std::vector<std::string>{"Left", "Right", "Left and Right", "Custom  1", "Custom  2"}));
    EXPECT_EQ(Texts(page.CBHorizAxis->Items()),
              (std::vector<std::string>{"Top", "Bottom", "Top and Bottom", "Custom  0"}));
    Choose(*page.CBVertAxis, "Left and Right");
    EXPECT_EQ(s.GetVertAxis(), aBothVertAxis);
    // The entry is the fifth in the box but names custom axis 2, which is v1. Choosing it has to
    // set both the kind of axis and the axis itself.
    Choose(*page.CBVertAxis, "Custom  2");
    EXPECT_EQ(s.GetVertAxis(), aCustomVertAxis);
    EXPECT_EQ(s.GetCustomVertAxis(), &v1);
}

TEST_F(SeriesPageTest, NumberBoxesWriteOnlyWhileShownAndLoadingWritesNothing) {
    auto& s = Add("S", 3);
    // Set before the page is opened, so the check for 7 after loading shows that filling the boxes
    // did not write anything back.
    s.SetDepth(7);
    TFormPlotSeries& page = Open(s);
    ClickTab(page, page.TabGeneral);
    EXPECT_EQ(s.GetDepth(), 7);
    EXPECT_EQ(page.EDepth->GetText(), "7");
    EXPECT_FALSE(page.CBDepth->GetChecked());
    page.EDepth->UserType("30");
    EXPECT_EQ(s.GetDepth(), 30);
    // Checking the box sets the depth to -1. Unchecking it brings back 30, the number typed
    // before, and not the 7 the page was loaded with.
    page.CBDepth->UserClick();
    EXPECT_EQ(s.GetDepth(), -1);
    page.CBDepth->UserClick();
    EXPECT_EQ(s.GetDepth(), 30);
    // With the dialog hidden, a change of the box's text must not reach the series, so 44 is
    // ignored and the depth stays at 30.
    dialog->Hide();
    page.EDepth->UserType("44");
    EXPECT_EQ(s.GetDepth(), 30);
    // Switches write at once.
    dialog->Show();
    page.CBShowInLegend->UserClick();
    EXPECT_FALSE(s.GetShowInLegend());
}

// ---- marks ---------------------------------------------------------------------------------
TEST_F(SeriesPageTest, MultiLineIsEnabledForTheFiveMultiLineStylesOnly) {
    auto& s = Add("S", 3);
    TFormPlotSeries& page = Open(s);
    ClickTab(page, page.TabMarks);
    // Written out as the captions of the radio group, so a change of wording there has to be made
    // here too.
    const std::vector<std::string> multi = {"Label and Percent", "Label and Value", "Percent Total",
                                            "Label and Percent Total", "X and Y values"};
    ASSERT_EQ(page.RGMarkStyle->Items().Count(), 13);
    for (int i = 0; i < page.RGMarkStyle->Items().Count(); ++i) {
        const std::string style = page.RGMarkStyle->Items()[i];
        SCOPED_TRACE(style);
        page.RGMarkStyle->UserSelect(i);
        // The position in the radio group is used as the value of the style, so the captions and
        // the enumeration have to keep the same order; each of the 13 is checked.
        EXPECT_EQ(static_cast<int>(s.Marks().GetStyle()), i);
        EXPECT_EQ(page.CBMultiLine->GetEnabled(), std::find(multi.begin(), multi.end(), style) != multi.end());
    }
}

TEST_F(SeriesPageTest, AllSeriesVisibleFollowsAndSetsEveryMarks) {
    auto& a = Add("A", 3);
    auto& b = Add("B", 3);
    // One on and one off is the case that tells the two boxes apart: the series' own box is
    // checked, while the one for all series is not.
    a.Marks().SetVisible(true);
    b.Marks().SetVisible(false);
    TFormPlotSeries& page = Open(a);
    ClickTab(page, page.TabMarks);
    EXPECT_TRUE(page.CBMarksVisible->GetChecked());
    EXPECT_FALSE(page.CBAllVisible->GetChecked());
    page.CBAllVisible->UserClick();
    EXPECT_TRUE(a.Marks().GetVisible());
    EXPECT_TRUE(b.Marks().GetVisible());
    // Acts on A alone: B keeps its marks, and with one series off the box for all series has to
    // lose its check again.
    page.CBMarksVisible->UserClick();
    EXPECT_FALSE(a.Marks().GetVisible());
    EXPECT_TRUE(b.Marks().GetVisible());
    EXPECT_FALSE(page.CBAllVisible->GetChecked());
    // The shape editor's tabs follow the four of the page; the symbol tab
    // has its own visible box.
    EXPECT_GT(page.PageControlMarks->PageCount(), 4);
    ASSERT_NE(page.CBSymbolVisible, nullptr);
    // The state before the click isn't assumed; the box and the symbol only have to agree after
    // it.
    page.CBSymbolVisible->UserClick();
    EXPECT_EQ(a.Marks().SymbolShape().GetVisible(), page.CBSymbolVisible->GetChecked());
}

// ---- data source ----------------------------------------------------------------------------
TEST_F(SeriesPageTest, PointsWithoutSourceOpenOnRandomUntilManualIsChosen) {
    auto& s = Add("S", 25);
    {
        // The block ends the life of this page reference together with its dialog, so that the
        // second Open() below can't be mixed up with it.
        TFormPlotSeries& page = Open(s);
        ClickTab(page, page.TabDataSource);
        EXPECT_EQ(page.CBDataSourcestyle->GetText(), "Random");
        EXPECT_TRUE(page.PanRandom->GetVisible());
        EXPECT_EQ(page.ESamples->GetText(), "25");
        EXPECT_TRUE(page.CBSamplesDefault->GetChecked());
        EXPECT_FALSE(page.CBSamplesDefault->GetEnabled());
        Choose(*page.CBDataSourcestyle, "Manual");
        EXPECT_TRUE(page.ChartGrid1->GetVisible());
        EXPECT_EQ(page.ChartGrid1->GetSeries(), &s);
        EXPECT_TRUE(page.ChartGridNavigator1->GetVisible());
        EXPECT_FALSE(page.PanRandom->GetVisible());
        // Choosing "Manual" changes how the points are edited, not the points: all 25 are still
        // there.
        EXPECT_EQ(s.PointCount(), 25);
        // Without this Open() would go on with the same dialog. In a new one the choice of
        // "Manual" can only come from something that outlives the old page.
        dialog.reset();
    }
    TFormPlotSeries& page = Open(s);
    ClickTab(page, page.TabDataSource);
    EXPECT_EQ(page.CBDataSourcestyle->GetText(), "Manual");
}

TEST_F(SeriesPageTest, RandomSamplesOfTheTypedCount) {
    auto& s = Add("S", 25);
    TFormPlotSeries& page = Open(s);
    ClickTab(page, page.TabDataSource);
    // Typing a count has two effects besides the text: the default box loses its check, and the
    // button that applies the count is enabled.
    page.ESamples->UserType("40");
    EXPECT_FALSE(page.CBSamplesDefault->GetChecked());
    EXPECT_TRUE(page.BApplyRandom->GetEnabled());
    page.BApplyRandom->Click();
    EXPECT_EQ(s.PointCount(), 40);
    // Not a number counts as 0: the series' default.
    page.ESamples->UserType("many");
    EXPECT_EQ(s.DefaultSampleCount, 0);
    // Button3 takes the series from 40 points to none, and the page changes to "Manual", the style
    // on which an empty series opens too.
    page.Button3->Click();
    EXPECT_EQ(s.PointCount(), 0);
    EXPECT_EQ(page.CBDataSourcestyle->GetText(), "Manual");
}

TEST_F(SeriesPageTest, SeriesStyleOffersTheCandidatesAndAppliesTheChosenOne) {
    auto& a = Add("A", 5);
    auto& t = Add("T");
    TFormPlotSeries& page = Open(t);
    ClickTab(page, page.TabDataSource);
    // T has no points, so the page starts on "Manual" and not on "Random".
    EXPECT_EQ(page.CBDataSourcestyle->GetText(), "Manual");
    Choose(*page.CBDataSourcestyle, "Series");
    // T itself is missing from the choices, which leaves A as the only candidate. Nothing is
    // chosen yet, so there is nothing to apply or to clear.
    EXPECT_EQ(Texts(page.CBSeriesSource->Items()), std::vector<std::string>{"A"});
    EXPECT_FALSE(page.BApplySource->GetEnabled());
    EXPECT_FALSE(page.BClearSource->GetEnabled());
    Choose(*page.CBSeriesSource, "A");
    page.BApplySource->Click();
    // Applying sets the link and fills the series in one step: T had no points and now has the
    // five of A.
    EXPECT_EQ(t.GetDataSource(), &a);
    EXPECT_EQ(t.PointCount(), 5);
    EXPECT_TRUE(page.BClearSource->GetEnabled());
    page.BClearSource->Click();
    EXPECT_EQ(t.GetDataSource(), nullptr);
}

TEST_F(SeriesPageTest, FunctionEmbedsTheFunctionPageAndItsQuestionGuardsTheTabs) {
    Add("A", 5);
    auto& t = Add("T");
    TFormPlotSeries& page = Open(t);
    ClickTab(page, page.TabDataSource);
    Choose(*page.CBDataSourcestyle, "Function");
    // SourceEditor is the page embedded for the chosen style, and the cast fails if another kind
    // was put there.
    auto* fe = dynamic_cast<TPlotFuncEditor*>(page.SourceEditor);
    ASSERT_NE(fe, nullptr);
    EXPECT_EQ(fe->TheSeries(), &t);
    EXPECT_TRUE(page.Timer1->GetEnabled());
    // Needed for the rest of the test: the questions below are about a choice not yet applied,
    // which the enabled button shows.
    ASSERT_TRUE(fe->BApply->GetEnabled());
    // Cancel keeps the page where it is.
    dialogs.AnswerMessage(mrCancel);
    EXPECT_FALSE(page.PageSeries->SelectTabByUser(page.TabGeneral->TabIndex()));
    EXPECT_EQ(page.PageSeries->GetActivePage(), page.TabDataSource);
    // Closing is guarded by the same question as changing the tab. Each attempt asks once and so
    // needs an answer of its own in the queue; after Cancel the embedded function page has to be
    // the same object as before.
    dialogs.AnswerMessage(mrCancel);
    EXPECT_FALSE(page.CloseQuery());
    EXPECT_EQ(page.SourceEditor, fe);
    // With No the change of tab goes through.
    dialogs.AnswerMessage(mrNo);
    EXPECT_TRUE(page.PageSeries->SelectTabByUser(page.TabGeneral->TabIndex()));
}

TEST_F(SeriesPageTest, ATemplateSeriesFallsBackFromDataSourceToFormat) {
    RegisterTypeEditor("TCustomSeriesEditor");
    auto& normal = Add("Normal", 3);
    auto& templ = Add("Template", 3);
    // Set on the dialog before Open(), which then uses that dialog. The flag goes by the address
    // of the series, so only `templ` is treated as a template.
    Dialog().SeriesEditorFlags = [&](const TChartSeries& s) {
        return &s == &templ ? TSeriesEditorFlags{sefTemplate} : TSeriesEditorFlags{};
    };
    TFormPlotSeries& page = Open(normal);
    ClickTab(page, page.TabDataSource);
    // The page stands on "Data Source", which the template series doesn't show, so it has to move,
    // and it moves to "Format".
    Choose(*page.CBSeries, "Template");
    EXPECT_FALSE(page.TabDataSource->GetTabVisible());
    EXPECT_EQ(page.PageSeries->GetActivePage(), page.TheTabSheet);
    // The move to "Format" replaces the remembered tab, so going back to the first series does not
    // bring back "Data Source", where it was left.
    Choose(*page.CBSeries, "Normal");
    EXPECT_EQ(page.PageSeries->GetActivePage(), page.TheTabSheet);
}

// A series without a "Format" tab opens on a tab that shows, and the tab
// row marks the page shown: "Format" where there is one, else the first tab
// shown; a remembered tab that shows for the new series stays.
TEST_F(SeriesPageTest, ASeriesWithoutFormatOpensOnTheFirstShownTabUnderItsOwnLabel) {
    // Only the editor name of the line series is registered, so the polar and the surface series
    // have no "Format" tab to open on.
    RegisterTypeEditor("TCustomSeriesEditor");
    auto& line = Add("Line", 3);
    Add<TPolarSeries>("Polar", 3);
    Add<TSurfaceSeries>("Surface");
    // LeftOn is the tab open when the line series is left, Next the series chosen then, and
    // Expected the tab that must show for it.
    struct Case {
        const char* Name;
        TChartEditorHiddenTabs Hidden;
        const char* LeftOn;
        const char* Next;
        const char* Expected;
    };
    // The program hides General and Marks.
    const TChartEditorHiddenTabs program{cetSeriesGeneral, cetSeriesMarks};
    // With General and Marks hidden, the first tab left after the missing "Format" is "Data
    // Source"; with nothing hidden it is "General". In the last two cases the remembered tab also
    // shows for the polar series, so it stays and there is no fallback.
    const Case cases[] = {
        {"polar after Format, General hidden", program, "Format", "Polar", "Data Source"},
        {"surface after Format, General hidden", program, "Format", "Surface", "Data Source"},
        {"polar after Format, General shown", {}, "Format", "Polar", "General"},
        {"polar after Data Source", program, "Data Source", "Polar", "Data Source"},
        {"polar after General, Marks hidden", {cetSeriesMarks}, "General", "Polar", "General"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case needs a dialog of its own: the hidden tabs are set before it is first shown,
        // and a tab remembered from the case before would spoil the result.
        dialog.reset();
        Dialog().HiddenTabs = c.Hidden;
        TFormPlotSeries& page = Open(line);
        TTabSheet* leftOn = nullptr;
        for (int k = 0; k < page.PageSeries->PageCount(); ++k)
            if (page.PageSeries->Pages(k)->GetCaption() == c.LeftOn) leftOn = page.PageSeries->Pages(k);
        ASSERT_NE(leftOn, nullptr);
        ClickTab(page, leftOn);
        Choose(*page.CBSeries, c.Next);
        ASSERT_EQ(page.CurrentSeries->GetName(), c.Next);
        // A condition of the case, not its result: if the new series had a "Format" tab there
        // would be nothing to fall back from.
        ASSERT_FALSE(page.TheTabSheet->GetTabVisible());
        TTabSheet* shown = page.PageSeries->GetActivePage();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetCaption(), c.Expected);
        // The two differ: one is about the button in the tab row, the other about the page's
        // content being on display.
        EXPECT_TRUE(shown->GetTabVisible());
        EXPECT_TRUE(shown->GetVisible());
        // The selected label is the shown page's.
        const std::vector<std::string> labels = page.PageSeries->PeerTabTexts();
        const int current = page.PageSeries->PeerCurrentTab();
        ASSERT_GE(current, 0);
        ASSERT_LT(current, static_cast<int>(labels.size()));
        EXPECT_EQ(labels[static_cast<size_t>(current)], c.Expected);
        EXPECT_EQ(page.PageSeries->PageOfTab(current), shown);
        // Page content is shown one at a time, so a page left visible would lie in the same place
        // as the active one.
        for (int k = 0; k < page.PageSeries->PageCount(); ++k)
            if (page.PageSeries->Pages(k) != shown) EXPECT_FALSE(page.PageSeries->Pages(k)->GetVisible());
    }
}

// ---- chart events and the dialog ---------------------------------------------------------------
TEST_F(SeriesPageTest, ASeriesRemovedElsewhereEmptiesThePage) {
    auto& a = Add("A", 3);
    Add("B", 3);
    TFormPlotSeries& page = Open(a);
    ASSERT_TRUE(page.PageSeries->GetVisible());
    // The page is not told directly and has to learn of the removal from the chart; otherwise
    // CurrentSeries would point at a deleted object. B is still on the chart, but the page empties
    // and does not pass on to it.
    delete &a;
    EXPECT_EQ(page.CurrentSeries, nullptr);
    EXPECT_FALSE(page.PageSeries->GetVisible());
    EXPECT_EQ(page.CBSeries->Items().IndexOf("A"), -1);
}

TEST_F(SeriesPageTest, DefaultTabSeriesMarksOpensTheFirstSeriesOnMarks) {
    auto& first = Add("First", 3);
    Add("Second", 3);
    TChartEditForm& d = Dialog();
    // The same tab is made the default and hidden. Both have to be set before Show(), which is
    // what opens the default tab.
    d.DefaultTabIndex = cetSeriesMarks;
    d.HiddenTabs = {cetSeriesMarks};
    d.Show();
    EXPECT_EQ(d.MainPage->GetActivePage(), d.TabSeries);
    auto* page = dynamic_cast<TFormPlotSeries*>(d.PageOf(d.TabSeries));
    ASSERT_NE(page, nullptr);
    // No series was selected and OpenSeriesPage() was not called, so the dialog itself picked the
    // first series.
    EXPECT_EQ(page->CurrentSeries, &first);
    EXPECT_EQ(page->PageSeries->GetActivePage(), page->TabMarks);
    // Reached without its tab button.
    EXPECT_FALSE(page->TabMarks->GetTabVisible());
    // Hiding a tab withdraws only its own permission: Marks is refused and General stays allowed.
    EXPECT_FALSE(page->AllowMarks);
    EXPECT_TRUE(page->AllowGeneral);
}

}  // namespace
}  // namespace qmx
