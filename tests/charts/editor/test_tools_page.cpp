/*
 * Drives the chart editor's Tools page the way a user would and checks that the page's list box,
 * the chart's tool collection and the tool editor shown agree. The fixture registers the editor
 * pages and one marker tool class with its editor, then builds a form holding a chart. A test
 * fills the chart's tools first and calls Open afterwards, which shows a dialog on that chart and
 * hands back its page. Answers to message boxes and dialogs are queued before the click that
 * raises them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "charts/editor/chart_editor.h"
#include "charts/editor/plot3d_page.h"
#include "charts/editor/tools_page_p.h"
#include "charts/engine/engine_context.h"
#include "editor_test_contexts.h"
#include "editor_test_tool.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"

namespace qmx {

namespace {

struct ToolsTest : ::testing::Test, test::TEditorContexts {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    ToolsTest() {
        RegisterEditorPages(registry);
        registry.Register<TTestMarkerTool>();
        registry.Register<TTestMarkerToolEditor>();
        engine.ChartToolTypes().push_back(&TTestMarkerTool::StaticClassInfo());
        form = new TForm(&app);
        chart = new TChart(form);
    }
    TFormPlotTools& Open() {
        // A second call destroys the previous dialog once the new one is built, so page references
        // from an earlier Open must not be used afterwards.
        dialog = std::make_unique<TChartEditForm>(nullptr, &context);
        dialog->SetChart(chart);
        dialog->Show();
        EXPECT_TRUE(dialog->TabTools->GetTabVisible());
        EXPECT_FALSE(dialog->TabAnimations->GetTabVisible());  // no animation classes
        dialog->MainPage->SelectTabByUser(dialog->TabTools->TabIndex());
        auto* page = dynamic_cast<TFormPlotTools*>(dialog->PageOf(dialog->TabTools));
        EXPECT_NE(page, nullptr);
        return *page;
    }
    void AddTools(int n) {
        for (int i = 0; i < n; ++i)
            CreateChartTool(TTestMarkerTool::StaticClassInfo(), chart->Tools(), chart, "ChartTool");
    }

    std::vector<std::string> Rows(TFormPlotTools& page) {
        std::vector<std::string> out;
        for (int i = 0; i < page.LBTools->Count(); ++i) out.push_back(page.LBTools->Items()[i]);
        return out;
    }

    TForm* form;
    TChart* chart;
    std::unique_ptr<TChartEditForm> dialog;
};

TEST_F(ToolsTest, DeletingSelectsTheNeighbourTheRuleNames) {
    struct Case {
        int deleted;
        std::string selected;
    };
    // Each case leaves two tools and expects the row at index 1: deleting 0 leaves 2 and 3 and
    // selects ChartTool3, deleting 2 leaves 1 and 2 and selects ChartTool2.
    for (const Case c : {Case{0, "Marker ChartTool3"}, Case{2, "Marker ChartTool2"}, Case{1, "Marker ChartTool3"}}) {
        SCOPED_TRACE(c.deleted);
        // New tools take the lowest free number, so those of the previous case must go first for
        // the names to be ChartTool1 to 3 again.
        chart->Tools().Clear();
        AddTools(3);
        TFormPlotTools& page = Open();
        page.SelectTool(c.deleted);
        dialogs.AnswerMessage(mrYes);
        page.DeleteClick();
        EXPECT_EQ(chart->Tools().Count(), 2);
        EXPECT_EQ(page.LBTools->Count(), 2);
        ASSERT_GE(page.LBTools->GetItemIndex(), 0);
        EXPECT_EQ(page.LBTools->Items()[page.LBTools->GetItemIndex()], c.selected);
        EXPECT_NE(page.ToolEditor(), nullptr);
    }
    // Requests pile up over the loop, so entry 0 belongs to the first case, which deleted index 0.
    EXPECT_EQ(dialogs.Requests()[0].Text, "Delete Marker ChartTool1 ?");
}

TEST_F(ToolsTest, AnEmptyListDisablesItsCommands) {
    TFormPlotTools& page = Open();
    EXPECT_EQ(page.LBTools->Count(), 0);
    EXPECT_FALSE(page.CBActive->GetEnabled());
    EXPECT_FALSE(page.BDelete->GetEnabled());
    EXPECT_FALSE(page.BClone->GetEnabled());
    EXPECT_EQ(page.ToolEditor(), nullptr);
}

TEST_F(ToolsTest, AddTakesTheLowestFreeNumberAndShowsItsEditor) {
    AddTools(3);
    delete &chart->Tools().GetTool(1);  // ChartTool2 is free again
    TFormPlotTools& page = Open();
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"Marker ChartTool1", "Marker ChartTool3"}));
    int added = 0;
    page.OnAddTool = [&](TObject&, TChartTool&) { ++added; };
    // Queued before AddClick because the gallery is answered inside that call; the checks after it
    // already expect the new tool.
    app.Dispatcher().Post([&] {
        // The gallery belongs to the page.
        for (int i = 0; i < page.ComponentCount(); ++i)
            if (auto* g = dynamic_cast<TPlotToolsGallery*>(page.Components(i))) {
                EXPECT_EQ(g->LBTool->Count(), 1);
                g->LBTool->UserSelect(0);
                EXPECT_TRUE(g->BOk->GetEnabled());
                g->BOk->UserClick();
            }
    });
    page.AddClick();
    EXPECT_EQ(added, 1);
    ASSERT_EQ(chart->Tools().Count(), 3);
    // The tool is appended at index 2 yet named ChartTool2, filling the gap between 1 and 3.
    EXPECT_EQ(chart->Tools().GetTool(2).GetName(), "ChartTool2");
    EXPECT_EQ(chart->Tools().GetTool(2).Owner(), form);
    EXPECT_EQ(page.LBTools->GetItemIndex(), 2);
    ASSERT_NE(page.ToolEditor(), nullptr);
    EXPECT_EQ(page.ToolEditor()->EditedObject, &chart->Tools().GetTool(2));
    // Active follows the box.
    page.CBActive->UserClick();
    EXPECT_FALSE(chart->Tools().GetTool(2).GetActive());
}

}  // namespace
}  // namespace qmx
