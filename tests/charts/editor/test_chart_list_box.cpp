/*
 * Runs a TChartListBox against a live TChart on one form and checks rows, series order, selection
 * and titles after each action. The tests attach named series, give the chart to the list with
 * SetChart, then act through direct calls or simulated mouse and key input. Answers to modal
 * questions are queued in the scripted dialogs, so they must be in place before the call that
 * asks. Gallery choices come from hooks set on the context that the list is given in the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/editor/chart_list_box.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "editor_test_contexts.h"
#include "platform/controls/forms.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// The raw pointers are not deleted by the fixture. The form is constructed with app as its owner,
// and the chart, the list and the series with the form, so a test may delete one early but must
// not use its pointer afterwards.
struct ListBoxTest : ::testing::Test, test::TEditorContexts {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    ListBoxTest() {
        form = new TForm(&app);
        form->SetBounds(0, 0, 400, 300);
        chart = new TChart(form);
        chart->SetName("Chart1");
        list = new TChartListBox(form);
        list->SetParent(form);
        list->SetBounds(0, 0, 300, 200);
        // The galleries are reached through this context, so a hook a test assigns later still
        // takes effect when the list adds a series or changes its type.
        list->Context = &context;
    }
    // The series gets a component name but no title. Its owner is the form while AttachSeries puts
    // it in the chart, so it has a place in two separate orders: the form's components and the
    // chart's series.
    TLineSeries& Add(const std::string& name) {
        auto* s = new TLineSeries(form);
        s->SetName(name);
        chart->AttachSeries(*s);
        return *s;
    }
    // Untitled series show "Series" and their place; these show their name.
    TLineSeries& AddTitled(const std::string& name) {
        TLineSeries& s = Add(name);
        s.SetTitle(name);
        return s;
    }

    // Copies the displayed texts, so a result can be compared as one vector and stays valid when
    // the list is refilled.
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        for (int i = 0; i < list->Count(); ++i) out.push_back(list->Items()[i]);
        return out;
    }

    TForm* form;
    TChart* chart;
    TChartListBox* list;
};

TEST_F(ListBoxTest, DeletingThreeSelectedAsksOnceForTheSelection) {
    Add("Series1");
    Add("Series2");
    Add("Series3");
    Add("Series4");
    list->SetChart(chart);
    for (int i : {1, 2, 3}) list->SetSelected(i, true);
    // Row 0 is cleared explicitly, whatever selection SetChart left behind, so that Series1 is the
    // one that survives.
    list->SetSelected(0, false);
    list->SetItemIndex(1);
    dialogs.AnswerMessage(mrYes);
    EXPECT_TRUE(list->DeleteSeries());
    // Three series go with a single question; a prompt for each one would leave three requests
    // here.
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Text, "Delete (Selected Series) ?");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Series1"}));
    EXPECT_EQ(chart->NumberOfSeries(), 1);
    // The surviving row becomes both current and selected, which the second DeleteSeries below
    // relies on to have a target.
    EXPECT_EQ(list->GetItemIndex(), 0);
    EXPECT_TRUE(list->GetSelected(0));

    // One series: its title; No keeps it.
    dialogs.AnswerMessage(mrNo);
    EXPECT_FALSE(list->DeleteSeries());
    // Requests accumulate over the whole test, so the second question is at index 1.
    EXPECT_EQ(dialogs.Requests()[1].Text, "Delete Series1 ?");
    EXPECT_EQ(chart->NumberOfSeries(), 1);
    EXPECT_TRUE(dialogs.Failures().empty());
}

TEST_F(ListBoxTest, RenameCases) {
    TLineSeries& s = Add("Series1");
    s.SetTitle("Old");
    list->SetChart(chart);
    // One answer is used up by each RenameSeries call, in this order: empty text, cancel, the
    // component's own name, a new title.
    dialogs.AnswerInput("").AnswerInput(std::nullopt).AnswerInput("Series1").AnswerInput("Feed");
    EXPECT_FALSE(list->RenameSeries());  // empty: nothing
    EXPECT_EQ(s.GetTitle(), "Old");
    EXPECT_FALSE(list->RenameSeries());  // cancelled
    EXPECT_TRUE(list->RenameSeries());  // the component name clears the title
    EXPECT_EQ(s.GetTitle(), "");
    EXPECT_TRUE(list->RenameSeries());
    EXPECT_EQ(s.GetTitle(), "Feed");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Feed"}));
    EXPECT_EQ(dialogs.Requests()[0].Caption, "Change Series Title");
    EXPECT_EQ(dialogs.Requests()[0].Text, "New Series Title:");
    // The input starts out with the current title. Request 0 belongs to the call answered with
    // empty text, when the title was still Old.
    EXPECT_EQ(dialogs.Requests()[0].Value, "Old");

    // Names mode renames the component.
    list->SetShowNames(true);
    dialogs.AnswerInput("Axis1");
    EXPECT_TRUE(list->RenameSeries());
    EXPECT_EQ(s.GetName(), "Axis1");
    // Four earlier requests are already recorded, so the newest is read with back(). It offers the
    // component name Series1, although the title is Feed by now.
    EXPECT_EQ(dialogs.Requests().back().Value, "Series1");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Axis1"}));
}

TEST_F(ListBoxTest, DroppingReordersExceptOntoTheDraggedRow) {
    TLineSeries& a = AddTitled("A");
    TLineSeries& b = AddTitled("B");
    AddTitled("C");
    list->SetChart(chart);
    std::vector<std::string> order;
    // Records each reported pair by component name, so the test can check both that a swap was
    // announced and which series came first.
    list->OnChangeOrder = [&](TObject&, TChartSeries& x, TChartSeries& y) {
        order.push_back(x.GetName() + "<>" + y.GetName());
    };
    // The current row is the one being dragged; DragDropAt receives only the source control and
    // the drop point.
    list->SetItemIndex(0);
    const TRect row0 = list->ItemRect(0), row1 = list->ItemRect(1);
    list->DragDropAt(list, 250, (row0.Top + row0.Bottom) / 2);  // onto itself
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(order.empty());
    EXPECT_FALSE(list->AcceptsDrag(chart));
    // Dropping A on the middle of row 1 swaps it with B: A, B, C becomes B, A, C, and the handler
    // is told A first, then B.
    list->DragDropAt(list, 250, (row1.Top + row1.Bottom) / 2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(chart->SeriesAt(0), &b);
    EXPECT_EQ(chart->SeriesAt(1), &a);
    EXPECT_EQ(order, (std::vector<std::string>{"A<>B"}));
    // The selection follows the dragged series to row 1 and does not stay on row 0.
    EXPECT_EQ(list->SelectedSeries(), &a);
    list->EnableDragSeries = false;
    EXPECT_FALSE(list->AcceptsDrag(list));
}

// The operator drags a title onto another row: the two series change
// places. A press on the active box, a drop on the row dragged and a drag
// from another control change nothing.
TEST_F(ListBoxTest, OperatorDragsATitleOntoAnotherRow) {
    using namespace test_input;
    TLineSeries& a = AddTitled("A");
    AddTitled("B");
    TLineSeries& c = AddTitled("C");
    list->SetChart(chart);
    // Mouse points are sent with the border width added to what ColumnX and ItemRect return.
    const int b = list->BorderWidth();
    const int x = b + list->ColumnX(TChartListBox::colTitle) + 20;
    auto rowY = [&](int i) { return b + (list->ItemRect(i).Top + list->ItemRect(i).Bottom) / 2; };
    // Presses on one control, then moves and releases over the list. The middle move goes 10
    // pixels past the halfway point: for a drop 8 pixels below the start it reaches 14 pixels down
    // before coming back to 8, so there is real movement even when the drop stays on the same row.
    auto drag = [&](TControl& from, int x0, int y0, int y1) {
        SendMouseDown(from, mbLeft, {}, x0, y0);
        SendMouseMoveOver(from, *list, {ssLeft}, x, (y0 + y1) / 2 + 10);
        SendMouseMoveOver(from, *list, {ssLeft}, x, y1);
        SendMouseUpOver(from, mbLeft, *list, {}, x, y1);
    };
    drag(*list, x, rowY(0), rowY(0) + 8);  // onto the row dragged
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(list->Dragging());
    const int check = b + list->ColumnX(TChartListBox::colCheck) + 4;
    drag(*list, check, rowY(0), rowY(2));  // the press toggles Active, nothing is dragged
    EXPECT_FALSE(a.GetActive());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B", "C"}));
    // Undoes the toggle from the press above, so the next drag starts with A active again.
    a.SetActive(true);

    // The two rows trade places and B stays put: A, B, C becomes C, B, A. Moving A by insertion
    // would have given B, C, A.
    drag(*list, x, rowY(0), rowY(2));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(chart->SeriesAt(0), &c);
    EXPECT_EQ(list->SelectedSeries(), &a);

    auto* panel = MakeControl<TCustomControl>(form, form, "Other", 320, 0, 60, 60);
    // BeginDrag(true) starts the drag at the press, without waiting for the mouse to move.
    panel->OnMouseDown = [&](TObject&, TMouseButton, TShiftState, int, int) { panel->BeginDrag(true); };
    // Starts as true so that the check below also fails if OnEndDrag never fires. A null target
    // means that no control accepted the drop.
    bool taken = true;
    panel->OnEndDrag = [&](TObject&, TObject* target, int, int) { taken = target != nullptr; };
    drag(*panel, 10, 10, rowY(1));
    EXPECT_FALSE(taken);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"C", "B", "A"}));

    list->EnableDragSeries = false;
    drag(*list, x, rowY(2), rowY(0));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(ListBoxTest, RadioLegendMakesRadioBoxesAndOneActive) {
    TLineSeries& a = Add("A");
    TLineSeries& b = Add("B");
    chart->Legend().SetCheckBoxes(true);
    chart->Legend().SetCheckBoxesStyle(cbsRadio);
    // Both series are active before the list sees the chart, so the press has an actual conflict
    // to resolve.
    a.SetActive(true);
    b.SetActive(true);
    list->SetChart(chart);
    EXPECT_EQ(list->GetCheckStyle(), cbsRadio);
    // A press on B's check column makes B the only active one.
    const TRect r = list->ItemRect(1);
    // The current row is set to A, so the press on row 1 has to act on the row under the pointer
    // and not on the current one.
    list->SetItemIndex(0);
    test_input::SendMouseDown(*list, mbLeft, {}, list->ColumnX(TChartListBox::colCheck) + 5, r.Top + 5);
    test_input::SendMouseUp(*list, mbLeft, {}, list->ColumnX(TChartListBox::colCheck) + 5, r.Top + 5);
    EXPECT_FALSE(a.GetActive());
    EXPECT_TRUE(b.GetActive());
}

TEST_F(ListBoxTest, KeysAddDeleteAndEditInPlace) {
    Add("Series1");
    list->SetChart(chart);
    int added = 0;
    // Plays the gallery: it creates a line series, attaches it and returns it. The counter shows
    // whether the Insert key got this far.
    context.AddSeriesGalleryHook = [&](TComponent*, TCustomAxisPanel* c, TChartSeries*) -> TChartSeries* {
        ++added;
        auto* s = new TLineSeries(form);
        // The name is built before AttachSeries, so the count excludes the new series: with one
        // series present it becomes Series2.
        s->SetName("Series" + std::to_string(1 + chart->NumberOfSeries()));
        static_cast<TChart*>(c)->AttachSeries(*s);
        return s;
    };
    list->AllowAddSeries = false;
    test_input::SendKey(*list, vk::Insert);
    EXPECT_EQ(added, 0);
    list->AllowAddSeries = true;
    test_input::SendKey(*list, vk::Insert);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Series1", "Series2"}));
    EXPECT_EQ(list->SelectedSeries(), chart->SeriesAt(1));

    // F2, a text and Enter: the title; Escape keeps the old one.
    test_input::SendKey(*list, vk::F2);
    // The editor is dereferenced from here on, so a null one must end the test.
    ASSERT_NE(list->InPlaceEditor(), nullptr);
    EXPECT_TRUE(list->InPlaceEditor()->GetVisible());
    EXPECT_EQ(list->InPlaceEditor()->GetText(), "Series2");
    list->InPlaceEditor()->UserType("Spindle");
    // Enter and Escape go to the in-place editor and not to the list, since the editor is what
    // accepts or drops the text.
    test_input::SendKey(*list->InPlaceEditor(), vk::Return, {}, '\r');
    EXPECT_FALSE(list->InPlaceEditor()->GetVisible());
    EXPECT_EQ(chart->SeriesAt(1)->GetTitle(), "Spindle");
    EXPECT_EQ(Rows()[1], "Spindle");
    test_input::SendKey(*list, vk::F2);
    list->InPlaceEditor()->UserType("Nope");
    test_input::SendKey(*list->InPlaceEditor(), vk::Escape, {}, 27);
    EXPECT_FALSE(list->InPlaceEditor()->GetVisible());
    EXPECT_EQ(chart->SeriesAt(1)->GetTitle(), "Spindle");

    // Delete without asking.
    list->AskDelete = false;
    list->AllowDeleteSeries = false;
    test_input::SendKey(*list, vk::Delete);
    EXPECT_EQ(chart->NumberOfSeries(), 2);
    list->AllowDeleteSeries = true;
    test_input::SendKey(*list, vk::Delete);
    EXPECT_EQ(chart->NumberOfSeries(), 1);
    // With AskDelete off the deletion must leave no request at all; this also covers the Delete
    // key pressed while deleting was not allowed.
    EXPECT_TRUE(dialogs.Requests().empty());
}

TEST_F(ListBoxTest, ChangesElsewhereKeepTheListInStep) {
    TLineSeries& a = AddTitled("A");
    list->SetChart(chart);
    TStringList other;
    list->OtherItems = &other;
    // OtherItems is assigned after SetChart, so it needs one explicit fill; the later changes must
    // reach it without another call.
    list->FillList();
    std::vector<std::string> removed;
    list->OnRemovedSeries = [&](TObject&, TChartSeries& s) { removed.push_back(s.GetName()); };
    TLineSeries& b = AddTitled("B");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B"}));
    b.SetTitle("Feed rate");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "Feed rate"}));
    EXPECT_EQ(other.GetText(), "A\nFeed rate\n");
    // The series is destroyed while still attached. Its row must go from both lists, and
    // OnRemovedSeries must run while the name can still be read, as the handler uses it.
    delete &a;
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Feed rate"}));
    EXPECT_EQ(other.GetText(), "Feed rate\n");
    EXPECT_EQ(removed, (std::vector<std::string>{"A"}));
    // The chart going takes everything with it.
    delete chart;
    chart = nullptr;
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->GetChart(), nullptr);
}

TEST_F(ListBoxTest, ChangeTypeAndCloneGoThroughTheHooksAndTheEngine) {
    TLineSeries& a = Add("A");
    list->SetChart(chart);
    list->CloneSeries();
    EXPECT_EQ(chart->NumberOfSeries(), 2);
    EXPECT_EQ(list->Count(), 2);
    // Without the gallery's hook nothing changes.
    list->ChangeTypeSeries();
    EXPECT_EQ(chart->SeriesAt(0), &a);
    // The series pointer comes by reference, so the hook can hand back a replacement object. The
    // checks below therefore fetch the series again through SeriesAt instead of using a.
    context.ChangeSeriesGalleryHook = [&](TComponent*, TChartSeries*& s) -> TSeriesClassRef {
        ChangeSeriesClass(s, &TPointSeries::StaticClassInfo());
        return &TPointSeries::StaticClassInfo();
    };
    list->SelectAll();
    list->ChangeTypeSeries();
    ASSERT_EQ(chart->NumberOfSeries(), 2);
    EXPECT_TRUE(chart->SeriesAt(0)->InheritsFrom(TPointSeries::StaticClassInfo()));
    EXPECT_TRUE(chart->SeriesAt(1)->InheritsFrom(TPointSeries::StaticClassInfo()));
    // Both rows must stay selected even though the series behind them have changed class.
    EXPECT_TRUE(list->GetSelected(0));
    EXPECT_TRUE(list->GetSelected(1));
}

// A series whose type changed keeps its place: its row in the list, the
// chart's order (what the legend and the data grid show) and the order the
// owner stores the chart in, whichever row it held.
TEST_F(ListBoxTest, ASeriesWhoseTypeChangedKeepsItsPlace) {
    context.ChangeSeriesGalleryHook = [&](TComponent*, TChartSeries*& s) -> TSeriesClassRef {
        ChangeSeriesClass(s, &TPointSeries::StaticClassInfo());
        return &TPointSeries::StaticClassInfo();
    };
    const std::vector<std::string> names{"Feed", "Speed", "Zero"};
    // Each pass changes the type at one row, so the first, middle and last places are all covered.
    // The pass ends by deleting its series, which lets the next one reuse the same names.
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        for (const std::string& n : names) AddTitled(n);
        list->SetChart(chart);
        // Clears every row first, so only the series at the tested row is converted.
        for (int i = 0; i < list->Count(); ++i) list->SetSelected(i, false);
        list->SetItemIndex(row);
        list->SetSelected(row, true);
        list->ChangeTypeSeries();
        EXPECT_EQ(Rows(), names);
        ASSERT_EQ(chart->NumberOfSeries(), 3);
        std::vector<std::string> owned;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(chart->SeriesAt(i)->GetName(), names[static_cast<size_t>(i)]);
            // Exactly one series may be a point series: the one at the chosen row.
            EXPECT_EQ(chart->SeriesAt(i)->InheritsFrom(TPointSeries::StaticClassInfo()), i == row);
        }
        // The form also owns the chart and the list, so the cast keeps just the series, in the
        // order the form holds them.
        for (int i = 0; i < form->ComponentCount(); ++i)
            if (auto* s = dynamic_cast<TChartSeries*>(form->Components(i))) owned.push_back(s->GetName());
        EXPECT_EQ(owned, names);
        EXPECT_EQ(list->GetItemIndex(), row);
        while (chart->NumberOfSeries() > 0) delete chart->SeriesAt(0);
    }
}

}  // namespace
}  // namespace qmx
