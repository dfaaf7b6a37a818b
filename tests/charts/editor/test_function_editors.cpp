// The data-source page for copies and functions: the function list, the
// single-source panel and the chooser of several sources, Apply and the
// question before closing, the period editor, and the average it sets up
// checked against numpy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "charts/editor/axis_dialogs_p.h"
#include "charts/editor/function_editors_p.h"
#include "charts/editor/plot3d_page.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/functions.h"
#include "charts/engine/series_types.h"
#include "charts/series/further_series.h"
#include "editor_test_contexts.h"
#include "editor_test_items.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/sysutils.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {
using test::Choose;
using test::Texts;

// The form is given the application as owner, and the chart and series are given the form. The
// tests therefore free only the editor's host themselves, and only where they open the editor a
// second time.
struct FuncEditorTest : ::testing::Test, test::TEditorContexts {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    // Registration comes first, because the tests open editor pages and create functions straight
    // away without registering anything themselves.
    FuncEditorTest() {
        RegisterEditorPages(registry);
        RegisterChartTypes(engine);
        form = new TForm(&app);
        form->SetBounds(0, 0, 520, 420);
        chart = new TChart(form);
        chart->SetName("Chart1");
    }
    // X is the index and Y runs through 10, 12, 14, 11, 13 and then repeats, since (i * 7) % 5
    // gives 0, 2, 4, 1, 3. With the default of no points the series is empty, which is how the
    // tests make the target. The text serves as both name and title, so it must differ between
    // series of one test.
    TLineSeries& Add(const std::string& name, int points = 0) {
        auto* s = new TLineSeries(form);
        s->SetName(name);
        s->SetTitle(name);
        chart->AttachSeries(*s);
        for (int i = 0; i < points; ++i) s->AddPointXY(i, 10 + (i * 7) % 5);
        return *s;
    }
    // Shows the page for one series inside a fresh host form. The context is set before embedding,
    // because embedding is the step that binds the page to the series. Each call overwrites host
    // and editor, so a test that opens twice deletes the old host first, and the returned
    // reference must not be used after that.
    TPlotFuncEditor& Open(TChartSeries& series) {
        host = new TForm(&app);
        host->SetBounds(0, 0, 420, 300);
        editor = new TPlotFuncEditor(host);
        editor->Context = &context;
        EmbedEditorFormFor(*editor, *host, &series);
        return *editor;
    }
    // Moves the available entry of this text to the selected list.
    void Pick(TSelectListForm& chooser, const std::string& text) {
        // IndexOf gives -1 for a text that is not on offer, for example one already moved. The
        // assertion then leaves Pick only and the calling test runs on, so later expectations may
        // fail as well.
        const int i = chooser.FromList->Items().IndexOf(text);
        ASSERT_GE(i, 0) << text;
        chooser.FromList->SetItemIndex(i);
        // The handler is called directly and acts on the current item, so the index has to be set
        // first.
        chooser.FromListDblClick();
    }

    TForm* form;
    TChart* chart;
    // Set by Open. The loops below put it back to null after deleting the form, and editor is
    // valid only as long as this form exists.
    TForm* host = nullptr;
    TPlotFuncEditor* editor = nullptr;
};

// ---- opening ---------------------------------------------------------------------------------
TEST_F(FuncEditorTest, ASeriesWithoutSourceOpensOnCopyWithApplyEnabled) {
    // A is there to give the chooser one candidate. T has neither source nor function, so Copy is
    // what the page falls back to, and Apply is on because that choice has not been written yet.
    Add("A", 5);
    TLineSeries& target = Add("T");
    TPlotFuncEditor& e = Open(target);
    EXPECT_EQ(e.CBSources->GetText(), "Copy");
    EXPECT_TRUE(e.BApply->GetEnabled());
    EXPECT_FALSE(e.TabOptions->GetTabVisible());
    EXPECT_TRUE(e.TabSource->GetTabVisible());
    EXPECT_FALSE(e.PanSingle->GetVisible());
    ASSERT_NE(e.Chooser(), nullptr);
    EXPECT_TRUE(e.Chooser()->GetVisible());
    // The series itself is no candidate.
    EXPECT_EQ(Texts(e.Chooser()->FromList->Items()), std::vector<std::string>{"A"});
}

TEST_F(FuncEditorTest, AFunctionSeriesOpensOnItsFunctionWithApplyDisabled) {
    TLineSeries& a = Add("A", 10);
    TLineSeries& target = Add("T");
    // The function is in place before the source is set, so the page finds a complete function
    // series and has nothing to apply.
    CreateSeriesFunction(target, &THighPlotFunction::Class);
    target.SetDataSource(&a);
    TPlotFuncEditor& e = Open(target);
    EXPECT_EQ(e.CBSources->GetText(), "High");
    EXPECT_FALSE(e.BApply->GetEnabled());
    EXPECT_TRUE(e.TabOptions->GetTabVisible());
    EXPECT_EQ(Texts(e.Chooser()->ToList->Items()), std::vector<std::string>{"A"});
    // The only candidate already stands in the selected list, and an entry is never shown in both
    // lists.
    EXPECT_TRUE(e.Chooser()->FromList->Items().Count() == 0);
}

TEST_F(FuncEditorTest, CopyAppliedOverAFunctionDropsItAndItsEditor) {
    TLineSeries& a = Add("A", 6);
    TLineSeries& t = Add("T");
    CreateSeriesFunction(t, &THighPlotFunction::Class);
    t.SetDataSource(&a);
    TPlotFuncEditor& e = Open(t);
    ASSERT_NE(e.FunctionEditor(), nullptr);
    // Choosing only changes the page. The function on T is dropped by the click on Apply that
    // follows.
    Choose(*e.CBSources, "Copy");
    e.BApply->Click();
    EXPECT_EQ(t.FunctionComponent(), nullptr);
    // Six points, one for each point of A, show that T now holds a plain copy.
    EXPECT_EQ(t.PointCount(), 6);
    // The editor of the freed function goes with it; applying again and
    // choosing a function anew work on live objects.
    EXPECT_EQ(e.FunctionEditor(), nullptr);
    e.BApply->Click();
    // The editor for Low exists as soon as the entry is chosen, before Apply is clicked.
    Choose(*e.CBSources, "Low");
    ASSERT_NE(e.FunctionEditor(), nullptr);
    e.BApply->Click();
    EXPECT_NE(t.FunctionComponent(), nullptr);
}

TEST_F(FuncEditorTest, TheFunctionListIsCopyThenEveryRegisteredFunctionOnceSorted) {
    TPlotFuncEditor& e = Open(Add("T"));
    // The registered function types, as the gallery names them.
    const std::vector<std::string> expected = {"Copy",     "Add",       "Average",  "Divide",
                                               "High",     "Low",       "Median",   "Mode",
                                               "Multiply", "Smoothing", "Subtract", "y = f(x)"};
    // The whole list is compared, so a missing, doubled or misplaced entry fails. A newly
    // registered function type has to be added to the expected names at its sorted place.
    EXPECT_EQ(Texts(e.CBSources->Items()), expected);
}

// ---- single source -----------------------------------------------------------------------------
TEST_F(FuncEditorTest, SmoothingShowsTheSingleSourcePanelAndAnEmptyOptionsTab) {
    Add("A", 6);
    TPlotFuncEditor& e = Open(Add("T"));
    // Smoothing works on one source, so the combo box panel takes the place of the two-list
    // chooser.
    Choose(*e.CBSources, "Smoothing");
    EXPECT_TRUE(e.PanSingle->GetVisible());
    EXPECT_FALSE(e.Chooser()->GetVisible());
    EXPECT_TRUE(e.TabOptions->GetTabVisible());
    // Smoothing brings no editor of its own, yet the Options tab stays visible. Code that uses
    // FunctionEditor must therefore expect null even for a chosen function.
    EXPECT_EQ(e.FunctionEditor(), nullptr);
    EXPECT_EQ(Texts(e.CBSingle->Items()), std::vector<std::string>{"A"});
    // There is nothing to pick a value list from until a source series is selected.
    EXPECT_FALSE(e.CBValues->GetEnabled());
    Choose(*e.CBSingle, "A");
    // The source's lists but its X values.
    EXPECT_EQ(Texts(e.CBValues->Items()), std::vector<std::string>{"Y"});
    // The first list is preselected, so choosing the source is enough to make the choice complete.
    EXPECT_EQ(e.CBValues->GetItemIndex(), 0);
    EXPECT_TRUE(e.BNone->GetEnabled());
    // Clearing the source sets the combo box to -1 and disables the value list again, which is the
    // state before a source was chosen.
    e.BNoneClick();
    EXPECT_EQ(e.CBSingle->GetItemIndex(), -1);
    EXPECT_FALSE(e.CBValues->GetEnabled());
}

TEST_F(FuncEditorTest, SmoothingAppliedGivesFourPiecesPerPointUpToSixHundred) {
    struct Case {
        int Points;
        // Traced by the rule below: 5 points give 20 + 1 = 21 and 40 give 160 + 1 = 161. 150
        // points reach the limit exactly with 600 + 1, and 200 would give 800 but are held at 600
        // + 1.
        int Expected;
    };
    // min(N × 4, 600) + 1 with the factor 4.
    for (const Case c : {Case{5, 21}, Case{40, 161}, Case{150, 601}, Case{200, 601}}) {
        SCOPED_TRACE(c.Points);
        // Series of earlier rounds stay in the chart, so the names carry the point count and the
        // source is picked by its title, not by its position.
        TLineSeries& a = Add("A" + std::to_string(c.Points), c.Points);
        TLineSeries& t = Add("T" + std::to_string(c.Points));
        TPlotFuncEditor& e = Open(t);
        Choose(*e.CBSources, "Smoothing");
        Choose(*e.CBSingle, SeriesTitleOrName(a));
        e.BApply->Click();
        // Once the choice is written there is nothing left to apply, so the button switches itself
        // off.
        EXPECT_FALSE(e.BApply->GetEnabled());
        EXPECT_EQ(t.GetDataSource(), &a);
        EXPECT_EQ(t.PointCount(), c.Expected);
        // The page must go before the next round, because Open would overwrite the only pointer to
        // this host.
        delete host;
        host = nullptr;
    }
}

// ---- several sources ---------------------------------------------------------------------------
TEST_F(FuncEditorTest, AddWithTwoSourcesKeepsTheOrderTheyWereChosenIn) {
    TLineSeries& a = Add("A", 4);
    Add("B", 4);
    TLineSeries& c = Add("C", 4);
    TLineSeries& t = Add("T");
    TPlotFuncEditor& e = Open(t);
    Choose(*e.CBSources, "Add");
    ASSERT_TRUE(e.Chooser()->GetVisible());
    EXPECT_FALSE(e.PanSingle->GetVisible());
    // C is picked before A, against the order in which they were created. A result sorted by name
    // or by chart position would show up as A, C.
    Pick(*e.Chooser(), "C");
    Pick(*e.Chooser(), "A");
    EXPECT_EQ(Texts(e.Chooser()->ToList->Items()), (std::vector<std::string>{"C", "A"}));
    EXPECT_TRUE(e.BApply->GetEnabled());
    e.BApply->Click();
    // This stops the test before the two index accesses below if the count is wrong.
    ASSERT_EQ(t.DataSources().Count(), 2);
    EXPECT_EQ(t.DataSources()[0], &c);
    EXPECT_EQ(t.DataSources()[1], &a);
    ASSERT_EQ(t.PointCount(), 4);
    // Add gives A and C the same Y values, so the sums are 20, 24, 28 and 22.
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(t.YValueAt(i), a.YValueAt(i) + c.YValueAt(i));

    // Reopened, the chosen order is shown again.
    delete host;
    // A new page has only the series to read from, so the order must have been stored there. B was
    // never chosen and is still on offer.
    TPlotFuncEditor& again = Open(t);
    EXPECT_EQ(Texts(again.Chooser()->ToList->Items()), (std::vector<std::string>{"C", "A"}));
    EXPECT_EQ(Texts(again.Chooser()->FromList->Items()), std::vector<std::string>{"B"});
}

TEST_F(FuncEditorTest, ASeriesAddedMeanwhileJoinsTheCandidates) {
    Add("A", 3);
    TLineSeries& t = Add("T");
    TPlotFuncEditor& e = Open(t);
    EXPECT_EQ(Texts(e.Chooser()->FromList->Items()), std::vector<std::string>{"A"});
    // The page stays open while the series is added, so its lists have to refresh without being
    // opened again.
    Add("Late", 3);
    EXPECT_EQ(Texts(e.Chooser()->FromList->Items()), (std::vector<std::string>{"A", "Late"}));
    // The single-source box is filled too, although its panel is hidden while Copy is chosen.
    // Switching to a function with one source then finds a current list.
    EXPECT_EQ(Texts(e.CBSingle->Items()), (std::vector<std::string>{"A", "Late"}));
}

TEST_F(FuncEditorTest, CandidatesIncludeSeriesOwnedDeeperDown) {
    // A series owned by a component the form owns is still offered.
    auto* holder = new TComponent(form);
    // The owner chain is form, holder, nested, so a search of the form's direct components alone
    // would miss this series.
    auto* nested = new TLineSeries(holder);
    nested->SetName("Nested");
    nested->SetTitle("Nested");
    chart->AttachSeries(*nested);
    TLineSeries& t = Add("T");
    std::vector<std::string> names;
    for (TChartSeries* s : FindSourceCandidates(t)) names.push_back(SeriesTitleOrName(*s));
    // T belongs to the same chart but is absent, because a series can't be its own source.
    EXPECT_EQ(names, std::vector<std::string>{"Nested"});
}

// ---- closing ---------------------------------------------------------------------------------
TEST_F(FuncEditorTest, ClosingWithUnappliedChangesAsks) {
    // Cancel keeps the page open with the change still pending. No closes it, drops the change and
    // turns Apply off. Yes writes the change first and then closes.
    struct Case {
        TModalResult Answer;
        bool MayClose;
        bool ApplyEnabledAfter;
        bool SourceWritten;
    };
    for (const Case c : {Case{mrCancel, false, true, false}, Case{mrNo, true, false, false},
                         Case{mrYes, true, false, true}}) {
        SCOPED_TRACE(static_cast<int>(c.Answer));
        TLineSeries& a = Add("A" + std::to_string(c.Answer), 3);
        TLineSeries& t = Add("T" + std::to_string(c.Answer));
        TPlotFuncEditor& e = Open(t);
        Choose(*e.CBSources, "Smoothing");
        Choose(*e.CBSingle, SeriesTitleOrName(a));
        ASSERT_TRUE(e.BApply->GetEnabled());
        // Requests pile up over the three rounds, so the check is for exactly one more than
        // before.
        const size_t asked = dialogs.Requests().size();
        // The answer must be queued beforehand, since FormCloseQuery asks and returns within one
        // call.
        dialogs.AnswerMessage(c.Answer);
        EXPECT_EQ(e.FormCloseQuery(), c.MayClose);
        ASSERT_EQ(dialogs.Requests().size(), asked + 1);
        EXPECT_EQ(dialogs.Requests().back().Text, "Apply Changes ?");
        EXPECT_EQ(dialogs.Requests().back().Buttons, TMsgButtons::YesNoCancel);
        EXPECT_EQ(e.BApply->GetEnabled(), c.ApplyEnabledAfter);
        // The comparison is itself the expected value: only after Yes does T point to A.
        EXPECT_EQ(t.GetDataSource() == &a, c.SourceWritten);
        delete host;
        host = nullptr;
    }
}

TEST_F(FuncEditorTest, NothingToApplyClosesWithoutAsking) {
    TLineSeries& a = Add("A", 3);
    TLineSeries& t = Add("T");
    // A source without a function is a copy that has already been applied, so the page opens with
    // nothing pending.
    t.SetDataSource(&a);
    TPlotFuncEditor& e = Open(t);
    ASSERT_FALSE(e.BApply->GetEnabled());
    EXPECT_TRUE(e.FormCloseQuery());
    EXPECT_TRUE(dialogs.Requests().empty());
}

// ---- the chooser -----------------------------------------------------------------------------
TEST(SelectListForm, ButtonsFollowTheEntriesAndTheSelectedOne) {
    // These tests do without the fixture, so they start the GUI session themselves. The form is
    // owned by the local application object.
    test::EnsureGuiSession();
    TApplication app;
    auto* form = new TSelectListForm(&app);
    struct Case {
        // Current is the index in the selected list, with -1 for no current entry. The lists are
        // filled with dummy texts, as only their counts matter here.
        int Available, Selected, Current;
        bool Right, Left, Up, Down;
    };
    // Right needs an available entry and Left a selected one. Up needs a current index above 0,
    // and Down one that is neither -1 nor the last. With three selected and index 2 current, Up is
    // on and Down off. With index -1 both are off, although Left stays on.
    for (const Case c : {Case{0, 0, -1, false, false, false, false}, Case{2, 0, -1, true, false, false, false},
                         Case{0, 3, 0, false, true, false, true}, Case{0, 3, 1, false, true, true, true},
                         Case{1, 3, 2, true, true, true, false}, Case{1, 1, 0, true, true, false, false},
                         Case{0, 2, -1, false, true, false, false}}) {
        SCOPED_TRACE(std::to_string(c.Available) + "/" + std::to_string(c.Selected) + "/" +
                     std::to_string(c.Current));
        form->FromList->Items().Clear();
        form->ToList->Items().Clear();
        for (int i = 0; i < c.Available; ++i) form->FromList->Items().Add("a" + std::to_string(i));
        for (int i = 0; i < c.Selected; ++i) form->ToList->Items().Add("s" + std::to_string(i));
        form->ToList->SetItemIndex(c.Current);
        // Called explicitly after the lists and the index are set, so the states below come from
        // this exact combination.
        form->EnableButtons();
        EXPECT_EQ(form->BRightOne->GetEnabled(), c.Right);
        EXPECT_EQ(form->BRightAll->GetEnabled(), c.Right);
        EXPECT_EQ(form->BLeftOne->GetEnabled(), c.Left);
        EXPECT_EQ(form->BLeftAll->GetEnabled(), c.Left);
        EXPECT_EQ(form->BMoveUP->GetEnabled(), c.Up);
        EXPECT_EQ(form->BMoveDown->GetEnabled(), c.Down);
    }
}

TEST(SelectListForm, MovesReportAndReorder) {
    test::EnsureGuiSession();
    TApplication app;
    auto* form = new TSelectListForm(&app);
    int changes = 0;
    form->OnChange = [&](TObject&) { ++changes; };
    for (const char* s : {"a", "b", "c"}) form->FromList->Items().Add(s);
    form->BRightAllClick();
    EXPECT_EQ(form->ToList->Items().GetText(), "a\nb\nc\n");
    // Index 2 is "c". Moving it up swaps it with "b", and the current index follows the entry to
    // 1, so a second click would move the same entry on.
    form->ToList->SetItemIndex(2);
    form->BMoveUpClick();
    EXPECT_EQ(form->ToList->Items().GetText(), "a\nc\nb\n");
    EXPECT_EQ(form->ToList->GetItemIndex(), 1);
    form->BMoveDownClick();
    EXPECT_EQ(form->ToList->Items().GetText(), "a\nb\nc\n");
    form->ToList->SetItemIndex(0);
    form->ToListDblClick();
    EXPECT_EQ(form->FromList->Items().GetText(), "a\n");
    // "b" and "c" are appended behind the "a" that was sent back before, which restores the
    // original order.
    form->BLeftAllClick();
    EXPECT_EQ(form->FromList->Items().GetText(), "a\nb\nc\n");
    // Right all, up, down, the double click and left all make five. A move of several entries
    // reports once, not once for each entry.
    EXPECT_EQ(changes, 5);
    // The selected list is empty now, and the button follows without a call to EnableButtons from
    // here.
    EXPECT_FALSE(form->BLeftAll->GetEnabled());
}

// ---- the period editor -------------------------------------------------------------------------
TEST_F(FuncEditorTest, ThePeriodShowsAsItsStyleSays) {
    struct Case {
        TFunctionPeriodStyle Style;
        double Period;
        std::string Shown, Box;
        bool BoxEnabled, ChangeEnabled;
    };
    // The expected text comes from the conversion function, so the test doesn't depend on a
    // particular decimal separator.
    const std::string range = FloatToStr(7.5);
    for (const Case c : {Case{psNumPoints, 0, "All points", "", false, false},
                         Case{psNumPoints, 5, "Every number of points", "5", true, false},
                         Case{psRange, 7.5, "Every range", range, true, true}}) {
        SCOPED_TRACE(c.Shown);
        // The periods 0, 5 and 7.5 become 0, 50 and 75, which keeps the names apart and free of a
        // decimal point.
        TLineSeries& a = Add("A" + std::to_string(static_cast<int>(c.Period * 10)), 10);
        TLineSeries& t = Add("T" + std::to_string(static_cast<int>(c.Period * 10)));
        auto& f = static_cast<TPlotFunction&>(CreateSeriesFunction(t, &THighPlotFunction::Class));
        f.SetPeriodStyle(c.Style);
        f.SetPeriod(c.Period);
        t.SetDataSource(&a);
        TPlotFuncEditor& e = Open(t);
        auto* pe = dynamic_cast<TPlotFunctionEditor*>(e.FunctionEditor());
        ASSERT_NE(pe, nullptr);
        // A period of 0 counted in points means all of them, so the box is empty and disabled.
        // Only a range also offers the Change button.
        EXPECT_EQ(pe->CBStyle->GetText(), c.Shown);
        EXPECT_EQ(pe->ENum->GetText(), c.Box);
        EXPECT_EQ(pe->ENum->GetEnabled(), c.BoxEnabled);
        EXPECT_EQ(pe->BChange->GetEnabled(), c.ChangeEnabled);
        EXPECT_EQ(pe->CBAlign->GetText(), "Center");
        // Filling the controls from the function must not count as a change by the user.
        EXPECT_FALSE(e.BApply->GetEnabled());
        delete host;
        host = nullptr;
    }
}

TEST_F(FuncEditorTest, ChangeOpensTheIncrementDialogOnThePeriod) {
    TLineSeries& a = Add("A", 10);
    TLineSeries& t = Add("T");
    auto& f = static_cast<TPlotFunction&>(CreateSeriesFunction(t, &TAveragePlotFunction::Class));
    f.SetPeriodStyle(psRange);
    f.SetPeriod(7.5);
    t.SetDataSource(&a);
    TPlotFuncEditor& e = Open(t);
    auto* pe = dynamic_cast<TAverageFuncEditor*>(e.FunctionEditor());
    ASSERT_NE(pe, nullptr);
    // The expectations inside the handler run only if the dialog opens. Without this flag the test
    // could pass over a dialog that never appeared.
    bool seen = false;
    // The handler has to be registered before the click, because the click doesn't return until
    // the modal dialog is closed. Setting the modal result is what closes it.
    test::WhenModal<TAxisIncrement>(app, [&](TAxisIncrement& d) {
        seen = true;
        EXPECT_EQ(d.GetCaption(), "Period range");
        EXPECT_DOUBLE_EQ(d.Increment, 7.5);
        EXPECT_TRUE(d.IsExact);
        EXPECT_FALSE(d.IsDateTime);
        d.Increment = 2.5;
        d.SetModalResult(mrOk);
    });
    pe->BChange->Click();
    EXPECT_TRUE(seen);
    // Accepting the dialog fills the box and enables Apply. The function's period is read after
    // Apply, when it must hold 2.5 with the range style kept.
    EXPECT_EQ(pe->ENum->GetText(), FloatToStr(2.5));
    EXPECT_TRUE(e.BApply->GetEnabled());
    e.BApply->Click();
    EXPECT_DOUBLE_EQ(f.GetPeriod(), 2.5);
    EXPECT_EQ(f.GetPeriodStyle(), psRange);
}

TEST_F(FuncEditorTest, APeriodBoxThatIsNoNumberStoresZero) {
    TLineSeries& a = Add("A", 10);
    TLineSeries& t = Add("T");
    auto& f = static_cast<TPlotFunction&>(CreateSeriesFunction(t, &THighPlotFunction::Class));
    // The period starts at 3, so the 0 found at the end can only come from the unreadable text.
    f.SetPeriod(3);
    t.SetDataSource(&a);
    TPlotFuncEditor& e = Open(t);
    auto* pe = dynamic_cast<TPlotFunctionEditor*>(e.FunctionEditor());
    ASSERT_NE(pe, nullptr);
    pe->ENum->UserType("x");
    e.BApply->Click();
    EXPECT_EQ(f.GetPeriod(), 0);
}

TEST_F(FuncEditorTest, TheCustomFunctionNeedsNoSourceAndRefusesBadNumbers) {
    TLineSeries& t = Add("T");
    TPlotFuncEditor& e = Open(t);
    // The chart holds no other series, which is enough here: the source tab disappears and Options
    // becomes the active page.
    Choose(*e.CBSources, "y = f(x)");
    EXPECT_FALSE(e.TabSource->GetTabVisible());
    EXPECT_EQ(e.PageControl1->GetActivePage(), e.TabOptions);
    auto* ce = dynamic_cast<TCustomFunctionEditor*>(e.FunctionEditor());
    ASSERT_NE(ce, nullptr);
    // Choosing the entry has already put the function on the series, before any click on Apply.
    auto* f = dynamic_cast<TCustomPlotFunction*>(t.FunctionComponent());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ce->ENum->GetText(), "100");
    // A box that is no number: the conversion error, and nothing stored.
    ce->EStart->UserType("4");
    ce->EStep->UserType("abc");
    EXPECT_THROW(e.BApply->Click(), EConvertError);
    // The start box held a valid 4, so the unchanged 0 shows that one bad box keeps the good ones
    // from being stored too.
    EXPECT_EQ(f->GetStartX(), 0);
    EXPECT_EQ(f->GetPeriod(), 1);
    // The page remains usable after the error. The start box still holds its 4, which is stored
    // together with the corrected step.
    ce->EStep->UserType("0.5");
    ce->ENum->UserType("7");
    e.BApply->Click();
    EXPECT_EQ(f->GetStartX(), 4);
    EXPECT_EQ(f->GetPeriod(), 0.5);
    EXPECT_EQ(f->GetNumPoints(), 7);
}

// ---- against numpy ---------------------------------------------------------------------------
TEST_F(FuncEditorTest, AverageOverFivePointsAgreesWithNumpyMeansOfTheSameGroups) {
    TLineSeries& a = Add("A");
    // 23 points: four full groups of five and three points left over.
    for (int i = 0; i < 23; ++i) a.AddPointXY(1.5 * i + 0.25 * (i % 3), std::sin(i * 0.7) * 40 + i);
    TLineSeries& t = Add("T");
    TPlotFuncEditor& e = Open(t);
    Choose(*e.CBSources, "Average");
    auto* pe = dynamic_cast<TAverageFuncEditor*>(e.FunctionEditor());
    ASSERT_NE(pe, nullptr);
    Choose(*pe->CBStyle, "Every number of points");
    pe->ENum->UserType("5");
    // Style, period and source are all set on the page first, and the one click on Apply writes
    // them together.
    Pick(*e.Chooser(), "A");
    e.BApply->Click();

    // The script reads the group size on the first line and then one "x y" pair per line.
    std::ostringstream in;
    // Seventeen significant digits carry a double through text unchanged. The default of six would
    // lose far more than the tolerance used below.
    in.precision(17);
    in << 5 << "\n";
    for (int i = 0; i < a.PointCount(); ++i) in << a.XValueAt(i) << " " << a.YValueAt(i) << "\n";
    const test::TCommandResult r = test::RunCommandWithInput(
        std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/function_average_oracle.py", in.str());
    // A failed script ends the test here and shows its output, instead of leaving an empty list to
    // compare.
    ASSERT_EQ(r.ExitCode, 0) << r.Out;
    std::istringstream out(r.Out);
    std::vector<std::pair<double, double>> expected;
    // Reads position and mean pairwise until the text runs out.
    for (double p, m; out >> p >> m;) expected.emplace_back(p, m);
    // 23 / 5 gives four full groups, and the three remaining points produce no value. Both counts
    // are asserted because the loop below indexes both sides.
    ASSERT_EQ(expected.size(), 4u);
    ASSERT_EQ(t.PointCount(), 4);
    for (int i = 0; i < 4; ++i) {
        // The positions are compared as well as the means, so a group placed at the wrong X fails
        // even if its average is right.
        EXPECT_NEAR(t.XValueAt(i), expected[i].first, 1e-12) << i;
        EXPECT_NEAR(t.YValueAt(i), expected[i].second, 1e-12) << i;
    }
}

}  // namespace
}  // namespace qmx
