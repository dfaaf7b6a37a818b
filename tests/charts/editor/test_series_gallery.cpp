/*
 * Tests the gallery from which a series or function type is picked: the panel of thumbnail charts,
 * its sub-gallery of variants, the two dialogs built around the panel, and the options that choose
 * between them and keep their size. Series types are registered in the engine first, a page of the
 * panel is then filled from that registry, and a selected chart together with its sub-type number
 * becomes the choice handed back. The dialogs are modal, so tests post a callback to the
 * dispatcher before opening one. The callback finds the form on the screen, works it and closes
 * it, after which the opening call returns its result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "charts/canvas/utilities.h"
#include "charts/editor/chart_list_box.h"
#include "charts/editor/series_gallery.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/functions.h"
#include "charts/engine/series_types.h"
#include "charts/series/bar_series.h"
#include "editor_test_contexts.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// Common ground for the gallery tests: a form with one gallery panel on it, over the application,
// engine and context inherited from TEditorContexts. The form is created with the application as
// owner and the panel with the form, which is why both are plain pointers and there is no
// destructor to release them.
struct GalleryTest : ::testing::Test, test::TEditorContexts {
    // Runs once before the first test of the suite, as the constructor below already creates
    // controls and needs the GUI session for them.
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    GalleryTest() {
        // The types go into the registry before the panel is made, so the pages that tests ask for
        // have something to list.
        RegisterSeriesUnitTypes(engine);
        RegisterBarSeriesTypes(engine);
        form = new TForm(&app);
        form->SetBounds(0, 0, 480, 400);
        panel = new TChartGalleryPanel(form, &context);
        panel->SetParent(form);
        panel->SetBounds(0, 0, 440, 330);
    }
    // Finds a thumbnail by its title. The title is a list of lines whose text ends in a line
    // break, hence the added newline. The result is null if no chart on the current page has that
    // title, so callers assert on it first.
    TGalleryChart* ChartTitled(TChartGalleryPanel& p, const std::string& title) {
        for (TGalleryChart* c : p.Charts())
            if (c->Title().Text().GetText() == title + "\n") return c;
        return nullptr;
    }

    TForm* form;
    TChartGalleryPanel* panel;
};

TEST_F(GalleryTest, RowsFollowTheNumberOfTypesOnThePage) {
    // Four charts fit in a row, so 9 types need 3 rows and 13 need 4. Five types would fit in 2
    // rows but are still given 3.
    struct Case {
        int types, rows;
    };
    // Counts on across the three pages, so the 27 registrations of the same class carry the
    // numbers 101 to 127 and none is repeated.
    int variant = 100;
    for (const Case c : {Case{9, 3}, Case{13, 4}, Case{5, 3}}) {
        SCOPED_TRACE(c.types);
        const std::string page = "P" + std::to_string(c.types);
        for (int i = 0; i < c.types; ++i)
            engine.SeriesTypes().AddSeriesType(&TLineSeries::StaticClassInfo(), nullptr,
                                               {TChartTextGroup::SeriesTypes, "T" + std::to_string(i)},
                                               {TChartTextGroup::SeriesTypes, page}, 1, ++variant);
        panel->CreateGalleryPage(page);
        EXPECT_EQ(static_cast<int>(panel->Charts().size()), c.types);
        EXPECT_EQ(panel->GetNumRows(), c.rows);
        // Chart k sits in column k mod 4, row k div 4.
        const TGalleryChart* last = panel->Charts().back();
        // The last index traced: 9 types give k = 8, row 2; 13 give k = 12, row 3; 5 give k = 4,
        // row 1. The column is k % 4, and the bevel width is added once on both axes.
        const int k = c.types - 1;
        EXPECT_EQ(last->GetLeft(), panel->GetBevelWidth() + (k % 4) * panel->CellWidth());
        EXPECT_EQ(last->GetTop(), panel->GetBevelWidth() + (k / 4) * panel->CellHeight());
    }
}

TEST_F(GalleryTest, BarSubGalleryAndItsSubTypes) {
    panel->CreateGalleryPage("Standard");
    TGalleryChart* bar = ChartTitled(*panel, "Bar");
    ASSERT_NE(bar, nullptr);
    // The Bar thumbnail holds two series, which lets the sub-types that arrange bars against one
    // another show a difference. ApplySubType has to treat both.
    ASSERT_EQ(bar->NumberOfSeries(), 2);
    panel->SelectChart(bar);

    // A second panel, filled with the variants of one class instead of a registry page. It is used
    // here to learn the sub-type numbers and is not connected to the first panel.
    TChartGalleryPanel sub(form, &context);
    sub.SetBounds(0, 0, 440, 330);
    sub.FillSubGallery(&TBarSeries::StaticClassInfo());
    ASSERT_EQ(sub.Charts().size(), 11u);
    EXPECT_EQ(sub.GetNumRows(), 3);
    EXPECT_EQ(sub.Charts().front()->Title().Text().GetText(), "Normal\n");
    EXPECT_EQ(sub.Charts().back()->Title().Text().GetText(), "Side All\n");
    int stack = -1;
    for (size_t k = 0; k < sub.Charts().size(); ++k)
        if (sub.Charts()[k]->Title().Text().GetText() == "Stack\n") stack = static_cast<int>(k);
    ASSERT_GE(stack, 0);
    // A chart's Tag is its sub-type number and equals its position, so the index found by title
    // can be passed to ApplySubType.
    EXPECT_EQ(sub.Charts()[stack]->Tag, stack);

    // The number is applied to the selected chart of the main panel. It is kept in that chart's
    // Tag, and GetSelectedType later reads class and sub-type from the selection.
    panel->ApplySubType(stack);
    EXPECT_EQ(bar->Tag, stack);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(static_cast<TBarSeries*>(bar->SeriesAt(i))->GetMultiBar(), mbStacked);
    TGalleryChoice choice;
    ASSERT_TRUE(panel->GetSelectedType(choice));
    EXPECT_EQ(choice.SeriesClass, &TBarSeries::StaticClassInfo());
    EXPECT_EQ(choice.SubType, stack);

    // "Normal" makes the series anew.
    bar->SeriesAt(0)->SetTitle("old");
    panel->ApplySubType(0);
    ASSERT_EQ(bar->NumberOfSeries(), 2);
    // The title set above marks the old series, so an empty one proves that the object was
    // replaced and not just reset. Pointers to a thumbnail's series must not be kept across
    // ApplySubType for the same reason.
    EXPECT_EQ(bar->SeriesAt(0)->GetTitle(), "");
    EXPECT_NE(static_cast<TBarSeries*>(bar->SeriesAt(0))->GetMultiBar(), mbStacked);
    // Thumbnails show their four sample points.
    EXPECT_EQ(bar->SeriesAt(0)->PointCount(), 4);
}

TEST_F(GalleryTest, ChangingTypeGreysIncompatibleTypesAndStartsOnTheCurrentOne) {
    RegisterPoint3DSeriesTypes(engine);
    TChart chart(form);
    auto* area = new TAreaSeries(form);
    chart.AttachSeries(*area);
    // Both settings are made before a page is filled. The filling then has the series to be
    // changed at hand, to start the selection on its class and to grey the types it cannot become.
    panel->ChangingSeries = area;
    panel->CheckCompatible = true;
    const int pages = engine.SeriesTypes().Count();
    ASSERT_GT(pages, 0);
    // The page of the 3D point type is looked up in the registry, so the test does not depend on
    // how that page is called.
    std::string page3D;
    for (int i = 0; i < engine.SeriesTypes().Count(); ++i)
        if (engine.SeriesTypes().GetType(i).SeriesClassRef == &TPoint3DSeries::StaticClassInfo())
            page3D = engine.SeriesTypes().GetType(i).PageTitle.Key;
    panel->CreateGalleryPage("Standard");
    ASSERT_NE(panel->Selected(), nullptr);
    EXPECT_EQ(&panel->Selected()->SeriesAt(0)->ClassInfo(), &TAreaSeries::StaticClassInfo());
    for (TGalleryChart* c : panel->Charts()) EXPECT_FALSE(c->Disabled);
    panel->CreateGalleryPage(page3D);
    // Guards the loop below: if the page held no 3D point chart, the loop would check nothing and
    // the test would pass without it.
    bool sawDisabled = false;
    for (TGalleryChart* c : panel->Charts())
        if (&c->SeriesAt(0)->ClassInfo() == &TPoint3DSeries::StaticClassInfo()) {
            EXPECT_TRUE(c->Disabled);
            EXPECT_EQ(c->GetCursor(), crNo);
            sawDisabled = true;
            // Cannot be chosen.
            panel->SelectChart(c);
            // SelectChart on a disabled chart must leave the selection elsewhere, so code that
            // calls it cannot get round the greying.
            EXPECT_NE(panel->Selected(), c);
        }
    EXPECT_TRUE(sawDisabled);
}

TEST_F(GalleryTest, TheOperatorsClickSelectsAChartAndItsKeysMoveTheSelection) {
    form->Show();
    panel->CreateGalleryPage("Standard");
    TGalleryChart* bar = ChartTitled(*panel, "Bar");
    ASSERT_NE(bar, nullptr);
    // Bar must not be selected at the start, or the checks after the rejected clicks could not
    // tell anything.
    ASSERT_NE(panel->Selected(), bar);
    // Pressed on the chart and let go beside it, or the right button: no click.
    test_input::SendMouseDown(*bar, mbLeft, {}, 20, 20);
    // Five pixels past the right edge: the press was on the chart, the release is not.
    test_input::SendMouseUp(*bar, mbLeft, {}, bar->GetWidth() + 5, 20);
    test_input::SendMouseDown(*bar, mbRight, {}, 20, 20);
    test_input::SendMouseUp(*bar, mbRight, {}, 20, 20);
    EXPECT_NE(panel->Selected(), bar);
    // The left button pressed and let go on it: selected.
    test_input::SendMouseDown(*bar, mbLeft, {}, 20, 20);
    test_input::SendMouseUp(*bar, mbLeft, {}, 20, 20);
    ASSERT_EQ(panel->Selected(), bar);
    // Its keys are the panel's: Right steps to the next chart of the row.
    const auto& charts = panel->Charts();
    // Taking at + 1 as the next chart works while Bar is not in the last column, where Right keeps
    // the selection.
    const size_t at = static_cast<size_t>(std::find(charts.begin(), charts.end(), bar) - charts.begin());
    test_input::SendKey(*bar, vk::Right);
    EXPECT_EQ(panel->Selected(), charts[at + 1]);
}

TEST_F(GalleryTest, KeysInTheSubGalleryStepThroughItsCharts) {
    // The sub-gallery's window hands its keys to its panel: they must come
    // to an end there (they once went round between the two for ever).
    form->Show();
    panel->CreateGalleryPage("Standard");
    TGalleryChart* bar = ChartTitled(*panel, "Bar");
    ASSERT_NE(bar, nullptr);
    panel->SelectChart(bar);
    // Stays at -1 if the callback never reaches the sub-gallery, so the final check cannot pass by
    // accident.
    int stepped = -1;
    int looks = 0;
    // Looks again until the window is up (it shows after its panel is filled).
    std::function<void()> look = [&] {
        // The panel may exist before its window is visible, so both are tested before keys are
        // sent. Right moves from the first chart to index 1, and Escape then closes the window so
        // that the waiting DoKeyDown call can return.
        if (TChartGalleryPanel* inner = panel->SubGallery(); inner && inner->Showing()) {
            test_input::SendKey(*inner, vk::Right);
            const auto& charts = inner->Charts();
            stepped = static_cast<int>(std::find(charts.begin(), charts.end(), inner->Selected()) - charts.begin());
            test_input::SendKey(*inner, vk::Escape);
            return;
        }
        // The callback posts itself again while the window is not up. It runs at most 500 times:
        // on the 500th run the count is no longer below 500 and a failure is recorded instead of
        // posting for ever.
        if (++looks < 500) app.Dispatcher().Post(look);
        else ADD_FAILURE() << "no sub-gallery shown";
    };
    app.Dispatcher().Post(look);
    uint16_t key = vk::Down;
    // Alt+Down opens the sub-gallery and does not return until it is closed, which is why look was
    // posted beforehand.
    panel->DoKeyDown(key, TShiftState{ssAlt});
    EXPECT_EQ(stepped, 1);
}

TEST_F(GalleryTest, RightInTheLastColumnKeepsTheSelection) {
    panel->CreateGalleryPage("Standard");
    ASSERT_GE(panel->Charts().size(), 4u);
    // Index 3 is the last chart of the first row. Right has no neighbour there and must not wrap
    // to index 4. Left then goes to 2, and Down adds a row of four, giving 6.
    TGalleryChart* fourth = panel->Charts()[3];
    panel->SelectChart(fourth);
    uint16_t key = vk::Right;
    panel->DoKeyDown(key, {});
    EXPECT_EQ(panel->Selected(), fourth);
    key = vk::Left;
    panel->DoKeyDown(key, {});
    EXPECT_EQ(panel->Selected(), panel->Charts()[2]);
    key = vk::Down;
    panel->DoKeyDown(key, {});
    EXPECT_EQ(panel->Selected(), panel->Charts()[6]);
    int chosen = 0;
    // Set after the arrow keys, so the count covers the Return key alone.
    panel->OnSelectedChart = [&](TObject&) { ++chosen; };
    key = vk::Return;
    panel->DoKeyDown(key, {});
    EXPECT_EQ(chosen, 1);
}

TEST_F(GalleryTest, AddThroughTheHookCreatesTheChosenTypeAndSubType) {
    // Connects the context to the gallery, so that AddSeriesGallery on a list box with that
    // context opens the dialog.
    InstallGalleryHooks(context);
    TChart chart(form);
    chart.SetView3D(false);
    TChartListBox list(form);
    list.Context = &context;
    list.SetChart(&chart);
    int stack = -1;
    // Posted before AddSeriesGallery, which blocks while the dialog is open. The gallery is taken
    // from the active form if that is the one, and otherwise searched for among the forms on the
    // screen.
    app.Dispatcher().Post([&] {
        auto* dialog = dynamic_cast<TPlotGallery*>(app.Screen().ActiveForm());
        if (!dialog)
            for (int i = 0; i < app.Screen().FormCount(); ++i)
                if (auto* g = dynamic_cast<TPlotGallery*>(app.Screen().Forms(i))) dialog = g;
        ASSERT_NE(dialog, nullptr);
        // The 3D box starts from the chart, whose 3D view was switched off above.
        EXPECT_FALSE(dialog->CB3D->GetChecked());
        TChartGalleryPanel& p = *dialog->ChartGalleryPanel1;
        TGalleryChart* bar = ChartTitled(p, "Bar");
        ASSERT_NE(bar, nullptr);
        p.SelectChart(bar);
        // A panel without owner or parent is enough to look up the number of the Stack variant; it
        // is gone when the callback ends.
        TChartGalleryPanel sub(nullptr, &context);
        sub.FillSubGallery(&TBarSeries::StaticClassInfo());
        for (size_t k = 0; k < sub.Charts().size(); ++k)
            if (sub.Charts()[k]->Title().Text().GetText() == "Stack\n") stack = static_cast<int>(k);
        p.ApplySubType(stack);
        dialog->BOk->UserClick();
    });
    TChartSeries* s = list.AddSeriesGallery();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->InheritsFrom(TBarSeries::StaticClassInfo()));
    // A lone bar series stacks with a second one it makes.
    ASSERT_EQ(chart.NumberOfSeries(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(static_cast<TBarSeries*>(chart.SeriesAt(i))->GetMultiBar(), mbStacked);
    EXPECT_EQ(list.Count(), 2);
    // The new series gets the owner of the chart, here the form, and not the chart itself. The
    // list also selects it at once.
    EXPECT_EQ(s->Owner(), chart.Owner());
    EXPECT_EQ(list.SelectedSeries(), s);

    // Cancel adds nothing.
    app.Dispatcher().Post([&] {
        for (int i = 0; i < app.Screen().FormCount(); ++i)
            if (auto* g = dynamic_cast<TPlotGallery*>(app.Screen().Forms(i))) g->BCancel->UserClick();
    });
    // Cancelling gives null, and the two series from the first round are still all there is.
    EXPECT_EQ(list.AddSeriesGallery(), nullptr);
    EXPECT_EQ(chart.NumberOfSeries(), 2);
}

TEST_F(GalleryTest, FunctionTypesOnlyInTheFunctionGallery) {
    RegisterBasicFunctionTypes(engine);
    app.Dispatcher().Post([&] {
        for (int i = 0; i < app.Screen().FormCount(); ++i)
            if (auto* g = dynamic_cast<TPlotGallery*>(app.Screen().Forms(i))) {
                // The dialog is the same class as for series, with the tab of series types hidden.
                // Each thumbnail must carry a function, so a plain series type on the page fails
                // the test.
                EXPECT_FALSE(g->TabSeriesTypes->GetTabVisible());
                ASSERT_FALSE(g->ChartGalleryPanel1->Charts().empty());
                for (TGalleryChart* c : g->ChartGalleryPanel1->Charts())
                    EXPECT_NE(SeriesFunctionClass(*c->SeriesAt(0)), nullptr);
                g->BOk->UserClick();
            }
    });
    EXPECT_NE(ChooseFunctionType(context, form), nullptr);
}

// The editor options in a file of the test's own.
struct GalleryOptionsTest : GalleryTest {
    // The directory name joins process id and test name, so parallel runs and neighbouring tests
    // do not share a file. Leftovers under the same name are removed first, which makes the
    // options start out empty. The context gets a plain pointer, while the fixture owns the
    // object.
    GalleryOptionsTest() {
        dir = std::filesystem::temp_directory_path() /
            ("qmx_gallery_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        options = std::make_unique<TEditorOptions>((dir / "chart_editor.ini").string());
        context.Options = options.get();
    }
    ~GalleryOptionsTest() override { std::filesystem::remove_all(dir); }
    // Posts f to run on the first editor form found on the screen, and has to be called before the
    // modal call that opens that form. Going through TEditorForm covers either gallery dialog. The
    // posted closure holds a copy of f, but what f itself captures by reference must live until
    // the modal call has returned.
    template <class F>
    static void OnDialog(TApplication& app, F f) {
        app.Dispatcher().Post([&app, f] {
            for (int i = 0; i < app.Screen().FormCount(); ++i)
                if (auto* g = dynamic_cast<TEditorForm*>(app.Screen().Forms(i))) {
                    f(*g);
                    return;
                }
            ADD_FAILURE() << "no gallery shown";
        });
    }
    std::filesystem::path dir;
    std::unique_ptr<TEditorOptions> options;
};

// "GalleryMode" 1: the list dialog, no palette and no function types; a
// type from the list and one of its sub-types are what is chosen.
TEST_F(GalleryOptionsTest, GalleryModeOneOpensTheListDialog) {
    // Registered so that their absence from the list means they were filtered out, not that there
    // were none.
    RegisterBasicFunctionTypes(engine);
    options->SaveEditorInteger(kOptGalleryMode, 1);
    TChart chart(form);
    chart.SetView3D(false);
    int stack = -1;
    OnDialog(app, [&](TEditorForm& f) {
        auto* g = dynamic_cast<TPlotGalleryForm*>(&f);
        ASSERT_NE(g, nullptr) << f.ClassName();
        EXPECT_EQ(g->GetCaption(), "VezOvodi Rid Gallery");
        EXPECT_EQ(g->FindComponent("CBPalette"), nullptr);
        EXPECT_FALSE(g->CB3D->GetChecked());
        TStrings& pages = g->CBPage->Items();
        ASSERT_GT(pages.Count(), 1);
        EXPECT_EQ(pages[0], "(all)");
        EXPECT_EQ(pages[g->CBPage->GetItemIndex()], "Standard");
        EXPECT_EQ(pages.IndexOf("Functions"), -1);
        // Every page, function types left out.
        g->CBPage->SetItemIndex(0);
        // The handler is called directly after the index is set, so the list is refilled for
        // "(all)" whether or not the setter raises the event itself.
        g->CBPage->OnChange(*g->CBPage);
        TChartListBox& list = *g->ChartListBox1;
        int bar = -1;
        for (int i = 0; i < list.Count(); ++i) {
            // Each entry of the list carries a series as its object, through which the test can
            // tell function types from plain ones.
            auto* s = dynamic_cast<TChartSeries*>(list.Items().GetObject(i));
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(SeriesFunctionClass(*s), nullptr) << list.Items()[i];
            if (list.Items()[i] == "Bar") bar = i;
        }
        ASSERT_GE(bar, 0);
        list.SetItemIndex(bar);
        // Choosing a type in the list fills the panel beside it with that type's variants: for Bar
        // the same 11 charts in 3 rows as the sub-gallery.
        list.Click();
        const auto& charts = g->ChartGalleryPanel1->Charts();
        ASSERT_EQ(charts.size(), 11u);
        EXPECT_EQ(g->ChartGalleryPanel1->GetNumRows(), 3);
        for (size_t k = 0; k < charts.size(); ++k)
            if (charts[k]->Title().Text().GetText() == "Stack\n") stack = static_cast<int>(k);
        ASSERT_GE(stack, 0);
        g->ChartGalleryPanel1->SelectChart(charts[stack]);
        g->BOk->UserClick();
    });
    const auto choice = ChooseSeriesType(context, form, &chart, nullptr, true);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->SeriesClass, &TBarSeries::StaticClassInfo());
    EXPECT_EQ(choice->FunctionClass, nullptr);
    // The index of the variant on the panel comes back as the sub-type, and the function class
    // stays null because a plain series type was picked.
    EXPECT_EQ(choice->SubType, stack);
}

// The gallery's size is remembered when the operator resized it; a size the
// caller gives is applied and not stored.
TEST_F(GalleryOptionsTest, SizeRememberedButNotACallersSize) {
    // The dialog is cancelled on purpose: the new size is stored all the same, though the call
    // returns no choice. The -1 defaults below would show up if nothing had been written.
    OnDialog(app, [](TEditorForm& f) {
        f.SetWidth(520);
        f.SetHeight(450);
        f.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(ChooseSeriesType(context, form, nullptr, nullptr, true).has_value());
    EXPECT_EQ(options->ReadEditorInteger("GalleryWidth", -1), 520);
    EXPECT_EQ(options->ReadEditorInteger("GalleryHeight", -1), 450);
    int shownWidth = 0;
    // A second opening without a given size must start at the stored width of 520.
    OnDialog(app, [&](TEditorForm& f) {
        shownWidth = f.GetWidth();
        f.SetModalResult(mrCancel);
    });
    ChooseSeriesType(context, form, nullptr, nullptr, true);
    EXPECT_EQ(shownWidth, 520);
    // The caller asks for a width of 60, which is raised to 100. The form is then widened to 700,
    // yet the stored value must remain 520, as the size came from the caller this time.
    OnDialog(app, [&](TEditorForm& f) {
        shownWidth = f.GetWidth();
        f.SetWidth(700);
        f.SetModalResult(mrCancel);
    });
    ChooseSeriesType(context, form, nullptr, nullptr, true, 60, 300);
    EXPECT_EQ(shownWidth, 100);  // at least 100
    EXPECT_EQ(options->ReadEditorInteger("GalleryWidth", -1), 520);
}

}  // namespace
}  // namespace qmx
