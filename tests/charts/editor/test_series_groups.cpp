/*
 * Checks how series groups behave in the chart editor, first through the free functions behind the
 * groups panel and then through a real TChartEditForm driven by its controls. The fixture gives
 * each test a form and a chart of its own; a test adds series and groups to that chart and opens
 * the dialog on it afterwards. A group is passed about by pointer, with nullptr meaning "(all)",
 * and the "(all)" line, where present, pushes the groups down by one line. Questions are answered
 * from a queue on `dialogs`, so an answer has to be queued before the click that asks for it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charts/canvas/utilities.h"
#include "charts/editor/chart_editor.h"
#include "charts/editor/series_groups_panel_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "editor_test_contexts.h"
#include "editor_test_items.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// The contexts are a base class, so they exist before the constructor makes the form and chart,
// and they are destroyed only after the `dialog` member that was built on them.
struct GroupsTest : ::testing::Test, test::TEditorContexts {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    GroupsTest() {
        form = new TForm(&app);
        chart = new TChart(form);
        chart->SetName("Chart1");
    }
    // The name is also used as the title, so the texts of a list can be compared with names
    // whichever of the two the list shows.
    TLineSeries& Add(const std::string& name, bool active = true) {
        auto* s = new TLineSeries(form);
        s->SetName(name);
        s->SetTitle(name);
        chart->AttachSeries(*s);
        s->SetActive(active);
        return *s;
    }
    TChartSeriesList& List() const { return chart->SeriesListObject(); }
    // Tests keep the returned reference while they add further groups, so a group has to stay at
    // its address as the collection grows.
    TSeriesGroup& Group(const std::string& name, std::initializer_list<TChartSeries*> members) {
        TSeriesGroup& g = List().AddGroup(name);
        for (TChartSeries* s : members) g.Add(*s);
        return g;
    }
    // The names come in the group's own order, so comparing the result checks the order of the
    // members too.
    static std::vector<std::string> Members(const TSeriesGroup& g) {
        std::vector<std::string> out;
        for (TChartSeries* s : g.Series()) out.push_back(s->GetName());
        return out;
    }
    // The dialog on the chart with its groups panel (ceGroups, and
    // ceGroupAll as asked), shown as the show steps do.
    TChartEditForm& Dialog(bool withAll) {
        // The new form is built before the assignment deletes the old one. A test that calls this
        // in a loop has two dialogs for a moment, and a reference to the earlier one is dead once
        // this line is done.
        dialog = std::make_unique<TChartEditForm>(nullptr, &context);
        dialog->EditorOptions.Include(ceGroups);
        // ceGroupAll is only ever taken out here, so withAll == true relies on it being among the
        // form's default options.
        if (!withAll) dialog->EditorOptions.Exclude(ceGroupAll);
        dialog->SetChart(chart);
        dialog->FormShow();
        return *dialog;
    }

    // Reads through `dialog`, so Dialog() has to be called first; a test that builds a local
    // dialog can't use this.
    std::vector<std::string> ListedSeries() const { return test::Texts(dialog->LBSeries->Items()); }
    TForm* form;
    TChart* chart;
    std::unique_ptr<TChartEditForm> dialog;
};

// ---- the lines of the list -------------------------------------------------------------

TEST_F(GroupsTest, LinesShowEachGroupsStateAndTheAllLine) {
    // Members' active flags -> the group's box; an empty group counts as on.
    struct Case {
        std::vector<bool> members;
        TCheckBoxState box;
    };
    const Case cases[] = {
        {{}, cbChecked},
        {{true}, cbChecked},
        {{true, true, true}, cbChecked},
        {{false}, cbUnchecked},
        {{false, false}, cbUnchecked},
        {{true, false}, cbGrayed},
        {{false, true, false}, cbGrayed},
    };
    // The cases share one chart, so the series and groups of the case before go first. Deleting a
    // series must take it off the chart's list, or the loop on Get(0) would never end and the
    // names S0, S1 would be there twice.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.members));
        while (chart->NumberOfSeries() > 0) delete List().Get(0);
        List().Groups().Clear();
        TSeriesGroup& g = List().AddGroup("G");
        for (size_t i = 0; i < c.members.size(); ++i) g.Add(Add("S" + std::to_string(i), c.members[i]));
        // The "(all)" line knows two states where a group knows three: members {true, false} give
        // a greyed box for G but a plain unchecked one for "(all)". Without series nothing is
        // found off, so both lines count as checked.
        const bool allOn = std::find(c.members.begin(), c.members.end(), false) == c.members.end();
        EXPECT_EQ(GroupLines(List(), false), (std::vector<TGroupLine>{{"G", c.box, &g}}));
        EXPECT_EQ(GroupLines(List(), true),
                  (std::vector<TGroupLine>{{"(all)", allOn ? cbChecked : cbUnchecked, nullptr}, {"G", c.box, &g}}));
    }
}

TEST_F(GroupsTest, LineOffsetDependsOnTheAllLine) {
    TSeriesGroup& a = Group("A", {});
    TSeriesGroup& b = Group("B", {});
    struct Case {
        bool withAll;
        int line;
        TSeriesGroup* group;
    };
    for (const Case c :
         {Case{true, 0, nullptr}, Case{true, 1, &a}, Case{true, 2, &b}, Case{true, 3, nullptr}, Case{false, 0, &a},
          Case{false, 1, &b}, Case{false, 2, nullptr}, Case{false, -1, nullptr}, Case{true, -1, nullptr}}) {
        SCOPED_TRACE(std::to_string(c.withAll) + " " + std::to_string(c.line));
        EXPECT_EQ(GroupOfLine(List(), c.withAll, c.line), c.group);
    }
}

// ---- check boxes ---------------------------------------------------------------------------

TEST_F(GroupsTest, ABoxWritesItsGroupGreyedChangesNothing) {
    struct Case {
        std::vector<bool> before;
        TCheckBoxState box;
        std::vector<bool> after;
    };
    const Case cases[] = {
        {{true, false}, cbChecked, {true, true}},    {{true, false}, cbUnchecked, {false, false}},
        {{true, false}, cbGrayed, {true, false}},    {{false, false}, cbChecked, {true, true}},
        {{true, true}, cbUnchecked, {false, false}}, {{true, true}, cbGrayed, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.before) + " box " + std::to_string(c.box));
        TLineSeries& s1 = Add("A", c.before[0]);
        TLineSeries& s2 = Add("B", c.before[1]);
        // Starts switched off, so the cases with cbChecked are the ones that would reveal a write
        // reaching past the group's members.
        TLineSeries& outside = Add("C", false);
        TSeriesGroup& g = Group("G", {&s1, &s2});
        ApplyGroupCheck(g, c.box);
        EXPECT_EQ((std::vector<bool>{s1.GetActive(), s2.GetActive()}), c.after);
        EXPECT_FALSE(outside.GetActive());  // not a member
        // The next case adds series named A, B and C again to the same chart, so these have to
        // leave it first.
        delete &s1;
        delete &s2;
        delete &outside;
        List().Groups().Clear();
    }
}

TEST_F(GroupsTest, ClickingTheAllBoxSwitchesEverySeriesAndRefillsTheGroups) {
    TLineSeries& a = Add("A");
    TLineSeries& b = Add("B", false);
    Group("G", {&a});
    TChartEditForm& d = Dialog(true);
    ASSERT_EQ(test::Texts(d.Groups->Items()), (std::vector<std::string>{"(all)", "G"}));
    EXPECT_EQ(d.Groups->GetState(0), cbUnchecked);  // B is off
    EXPECT_EQ(d.Groups->GetState(1), cbChecked);

    // B is in no group, so its change proves that "(all)" works on the chart's series and not by
    // way of the groups. The box starts unchecked: the first toggle checks it and turns both on,
    // the second turns both off.
    d.Groups->SetItemIndex(0);
    d.Groups->UserToggle(0);
    EXPECT_TRUE(a.GetActive());
    EXPECT_TRUE(b.GetActive());
    d.Groups->SetItemIndex(0);
    d.Groups->UserToggle(0);
    EXPECT_FALSE(a.GetActive());
    EXPECT_FALSE(b.GetActive());
    EXPECT_EQ(d.Groups->GetState(1), cbUnchecked);  // refilled from the group

    // A group's box rechecks "(all)" from the series.
    b.SetActive(true);
    // A is off and B is on here. Toggling G turns on its one member A, which leaves no series off,
    // so "(all)" has to become checked although nobody touched it.
    d.Groups->SetItemIndex(1);
    d.Groups->UserToggle(1);
    EXPECT_TRUE(a.GetActive());
    EXPECT_TRUE(d.Groups->GetChecked(0));
}

// ---- dragging series onto groups -------------------------------------------------------

TEST_F(GroupsTest, DroppingMovesBetweenGroupsAndOntoAllTakesOut) {
    // (target, current) -> members of A and B afterwards; S starts in A.
    struct Case {
        const char* what;
        int target;  // 0 "(all)", 1 A, 2 B
        int current;  // the group the list shows: 0 none, 1 A, 2 B
        std::vector<std::string> a, b;
    };
    // A series leaves only the group that is current. From A to B, S is moved; from "(all)" to B
    // there is no group to leave, so S is added to B and stays in A as well.
    const Case cases[] = {
        {"A to B", 2, 1, {"T"}, {"S"}},
        {"A to (all)", 0, 1, {"T"}, {}},
        {"(all) to B", 2, 0, {"S", "T"}, {"S"}},
        {"(all) to (all)", 0, 0, {"S", "T"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLineSeries& s = Add("S");
        TLineSeries& t = Add("T");
        // Slot 0 is nullptr for "(all)", so the numbers of a case index the array directly. A
        // braced list is evaluated from left to right, which creates A before B.
        TSeriesGroup* groups[3] = {nullptr, &Group("A", {&s, &t}), &Group("B", {})};
        DropSeriesOnGroup(s, groups[c.target], groups[c.current]);
        EXPECT_EQ(Members(*groups[1]), c.a);
        EXPECT_EQ(Members(*groups[2]), c.b);
        delete &s;
        delete &t;
        List().Groups().Clear();
    }
}

// The null group accepts S even though A holds it, because a drop on "(all)" asks to leave the
// current group, not to join one.
TEST_F(GroupsTest, AGroupTakesADragOnlyOfSeriesItDoesNotHold) {
    TLineSeries& s = Add("S");
    TSeriesGroup& a = Group("A", {&s});
    TSeriesGroup& b = Group("B", {});
    EXPECT_FALSE(GroupLineTakes(&a, &s));
    EXPECT_TRUE(GroupLineTakes(&b, &s));
    EXPECT_TRUE(GroupLineTakes(nullptr, &s));  // "(all)"
}

TEST_F(GroupsTest, ADropOnTheDialogsListMovesTheSelectedSeriesAndShowsTheTarget) {
    Add("S1");
    TLineSeries& s2 = Add("S2");
    TSeriesGroup& a = Group("A", {&s2});
    TSeriesGroup& b = Group("B", {});
    TChartEditForm& d = Dialog(true);
    d.Groups->SetItemIndex(1);  // A
    d.GroupsClick();
    EXPECT_EQ(ListedSeries(), (std::vector<std::string>{"S2"}));
    // The drag carries the list's selection, so S2 is selected after GroupsClick has filled the
    // list for A.
    d.LBSeries->SelectSeries(&s2);

    // "(all)" has row 0, so A is row 1 and B row 2. The point lies two pixels in from the corner,
    // to fall inside the row and not on its edge.
    const TRect bRow = d.Groups->ItemRect(2);
    EXPECT_TRUE(d.GroupsAcceptDrag(*d.LBSeries, bRow.Left + 2, bRow.Top + 2));
    const TRect aRow = d.Groups->ItemRect(1);
    EXPECT_FALSE(d.GroupsAcceptDrag(*d.LBSeries, aRow.Left + 2, aRow.Top + 2));  // already there
    EXPECT_FALSE(d.GroupsAcceptDrag(*d.Groups, bRow.Left + 2, bRow.Top + 2));  // not from a series list

    // The drop is given the line itself, 2 for B. Since A is current this is a move, and the
    // dialog then follows the series by making B current.
    d.GroupsDropAt(*d.LBSeries, 2);
    EXPECT_EQ(Members(a), std::vector<std::string>{});
    EXPECT_EQ(Members(b), std::vector<std::string>{"S2"});
    EXPECT_EQ(d.Groups->GetItemIndex(), 2);
    EXPECT_EQ(d.CurrentGroup(), &b);
    EXPECT_EQ(ListedSeries(), (std::vector<std::string>{"S2"}));
}

// ---- group commands ----------------------------------------------------------------------

TEST_F(GroupsTest, AddAsksAgainOnAnEmptyNameAndCancelAddsNothing) {
    struct Case {
        const char* what;
        std::vector<std::optional<std::string>> answers;
        std::vector<std::string> lines;
        size_t asked;
    };
    const Case cases[] = {
        {"cancelled", {std::nullopt}, {"(all)"}, 1},
        {"empty, then cancelled", {"", std::nullopt}, {"(all)"}, 2},
        {"empty twice, then a name", {"", "", "Axes"}, {"(all)", "Axes"}, 3},
        {"a name", {"Axes"}, {"(all)", "Axes"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        List().Groups().Clear();
        TChartEditForm& d = Dialog(true);
        // Requests() keeps growing over the cases, so only the entries from this point on belong
        // to this one.
        const size_t before = dialogs.Requests().size();
        // Each prompt uses up one queued answer, and nullopt stands for Cancel. The answers "",
        // "", "Axes" therefore ask three times, and none may be left pending.
        for (const auto& a : c.answers) dialogs.AnswerInput(a);
        d.BAddGroupClick();
        EXPECT_EQ(test::Texts(d.Groups->Items()), c.lines);
        // The "(all)" line is no group, hence one fewer than the lines.
        EXPECT_EQ(List().Groups().Count(), static_cast<int>(c.lines.size()) - 1);
        EXPECT_EQ(dialogs.PendingAnswers(), 0u);
        ASSERT_EQ(dialogs.Requests().size() - before, c.asked);
        for (size_t i = before; i < dialogs.Requests().size(); ++i) {
            const auto& r = dialogs.Requests()[i];
            EXPECT_EQ(r.Caption, "Add new group");
            EXPECT_EQ(r.Text, "Group name:");
            EXPECT_EQ(r.Value, "");
        }
        if (c.lines.size() > 1) {
            EXPECT_EQ(d.Groups->GetItemIndex(), 1);  // the new group is current
            EXPECT_TRUE(d.BDeleteGroup->GetEnabled());
        }
    }
}

TEST_F(GroupsTest, RenameTakesAnyTextAndDeleteAsksFirst) {
    Group("Axes", {&Add("S")});
    TChartEditForm& d = Dialog(false);
    d.Groups->SetItemIndex(0);
    d.GroupsClick();

    // One answer is enough: unlike adding, renaming accepts the empty text and does not ask again.
    dialogs.AnswerInput("");
    d.BRenameGroupClick();
    EXPECT_EQ(dialogs.Requests().back().Caption, "Change group name");
    EXPECT_EQ(dialogs.Requests().back().Value, "Axes");
    EXPECT_EQ(List().Groups().GetGroup(0).GetName(), "");  // an empty name is kept

    dialogs.AnswerInput("Pitch");
    d.BRenameGroupClick();
    dialogs.AnswerMessage(mrNo);
    d.BDeleteGroupClick();
    EXPECT_EQ(dialogs.Requests().back().Text, "Delete Pitch ?");
    EXPECT_EQ(List().Groups().Count(), 1);

    dialogs.AnswerMessage(mrYes);
    d.BDeleteGroupClick();
    EXPECT_EQ(List().Groups().Count(), 0);
    EXPECT_EQ(d.Groups->Count(), 0);
    // The filter has to be cleared with the group, or the list would go on filtering by a group
    // that is gone. The series outlives its group, so S is listed again.
    EXPECT_EQ(d.LBSeries->GetGroupFilter(), nullptr);
    EXPECT_EQ(ListedSeries(), (std::vector<std::string>{"S"}));
    EXPECT_FALSE(d.BDeleteGroup->GetEnabled());
    EXPECT_FALSE(d.BRenameGroup->GetEnabled());
}

TEST_F(GroupsTest, ANewSeriesJoinsTheGroupTheListShows) {
    Add("S");
    TSeriesGroup& g = Group("G", {});
    int made = 0;
    // Takes the place of the gallery: it makes and attaches the series itself, numbering them by
    // click. New1 is made while "(all)" is current and stays out of G; New2 is made while G is
    // current and joins it.
    context.AddSeriesGalleryHook = [&](TComponent*, TCustomAxisPanel*, TChartSeries*) -> TChartSeries* {
        return &Add("New" + std::to_string(++made));
    };
    TChartEditForm& d = Dialog(true);
    d.BAddSeriesClick();  // "(all)" is current: no group
    EXPECT_EQ(Members(g), std::vector<std::string>{});
    d.Groups->SetItemIndex(1);
    d.GroupsClick();
    EXPECT_EQ(ListedSeries(), std::vector<std::string>{});
    d.BAddSeriesClick();
    EXPECT_EQ(Members(g), std::vector<std::string>{"New2"});
    EXPECT_EQ(ListedSeries(), std::vector<std::string>{"New2"});
}

TEST_F(GroupsTest, TheViewMenuShowsAndHidesThePanel) {
    Group("G", {&Add("S")});
    // Built by hand because Dialog() switches ceGroups on beforehand, and this test needs the
    // options a new form starts with.
    auto d = std::make_unique<TChartEditForm>(nullptr, &context);
    d->SetChart(chart);
    d->FormShow();
    // Reads the panel, its splitter and the three group buttons together, so a control left behind
    // in the wrong state breaks the comparison.
    const auto shown = [&] {
        return std::vector<bool>{d->PanelGroups->GetVisible(), d->Splitter1->GetVisible(), d->BAddGroup->GetVisible(),
                                 d->BDeleteGroup->GetVisible(), d->BRenameGroup->GetVisible()};
    };
    EXPECT_EQ(shown(), std::vector<bool>(5, false));
    EXPECT_FALSE(d->MenuViewGroups->GetChecked());
    d->MenuViewGroups->Click();
    EXPECT_TRUE(d->EditorOptions.Contains(ceGroups));
    EXPECT_EQ(shown(), std::vector<bool>(5, true));
    EXPECT_EQ(test::Texts(d->Groups->Items()), (std::vector<std::string>{"(all)", "G"}));
    EXPECT_EQ(d->SpeedSeries->GetParent(), d->PanelGroupButtons);
    d->MenuViewGroups->Click();
    EXPECT_EQ(shown(), std::vector<bool>(5, false));
}

TEST_F(GroupsTest, TheStoredChoiceShowsTheGroupsInTheProgramsEditor) {
    // The process id keeps test runs at the same time from sharing a file, and removing it first
    // keeps a leftover from supplying a stored choice.
    const std::string file = testing::TempDir() + "qmx_groups_" + std::to_string(::getpid()) + ".ini";
    std::remove(file.c_str());
    TEditorOptions stored(file);
    context.Options = &stored;
    Group("G", {&Add("S")});
    TChartEditor editor(form);
    editor.SetContext(&context);
    ConfigureProgramChartEditor(editor);
    editor.SetChart(chart);
    struct Case {
        bool stored;
        bool shown;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.stored);
        stored.SaveEditorBool(kOptSeriesGroups, c.stored);
        // Both start as the opposite of what is expected, so the case fails if the posted look at
        // the dialog never runs.
        bool viewButton = !c.shown, panel = !c.shown;
        // Execute() returns only when the dialog is closed, so the look at the controls is posted
        // from OnShow and ends the dialog itself through its modal result. The lambdas hold this
        // pass's locals by reference, so OnShow is set anew in each pass.
        editor.OnShow = [&](TObject&) {
            app.Dispatcher().Post([&] {
                TChartEditForm& d = *editor.Dialog();
                viewButton = d.SpeedSeries->GetVisible();
                panel = d.PanelGroups->GetVisible();
                d.SetModalResult(mrCancel);
            });
        };
        editor.Execute();
        EXPECT_EQ(viewButton, c.shown);
        EXPECT_EQ(panel, c.shown);
        // The fallback value is the opposite of the stored one, so an entry missing from the file
        // can't pass for a correct one.
        EXPECT_EQ(stored.ReadEditorBool(kOptSeriesGroups, !c.stored), c.stored);
    }
    std::remove(file.c_str());
}

}  // namespace
}  // namespace qmx
