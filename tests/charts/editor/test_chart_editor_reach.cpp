// The editor dialog with every page registered: each tab opens the page
// that belongs to it, the series page's own tabs are reached through the
// default tab, and the measuring program's hidden tabs leave exactly the
// pages its operator is meant to reach.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "charts/editor/chart_editor.h"
#include "charts/editor/export/export_dialog.h"
#include "charts/editor/plot3d_page.h"
#include "charts/editor/series_page_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "charts/series/further_series.h"
#include "editor_test_contexts.h"
#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

struct EditorReachTest : ::testing::Test, test::TEditorContexts {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    EditorReachTest() {
        RegisterEditorPages(registry);
        RegisterChartTypes(engine);
        form = new TForm(&app);
        chart = new TChart(form);
        chart->SetName("Chart1");
        for (const char* name : {"Forward", "Backward"}) {
            auto* s = new TLineSeries(form);
            s->SetName(name);
            s->SetTitle(name);
            chart->AttachSeries(*s);
            for (int i = 0; i < 5; ++i) s->AddPointXY(i, i * 2);
            series.push_back(s);
        }
    }

    std::unique_ptr<TChartEditForm> Shown(const TChartEditorHiddenTabs& hidden, int defaultTab = -1) {
        auto d = std::make_unique<TChartEditForm>(nullptr, &context);
        d->SetChart(chart);
        d->HiddenTabs = hidden;
        d->DefaultTabIndex = defaultTab;
        d->Show();
        return d;
    }
    // Whether the page, or any control inside it, is of the class.
    static bool Holds(TWinControl& page, const std::string& className) {
        if (page.ClassInfo().InheritsFrom(className)) return true;
        for (int i = 0; i < page.ControlCount(); ++i)
            if (auto* w = dynamic_cast<TWinControl*>(page.Controls(i)); w && Holds(*w, className)) return true;
        return false;
    }
    // The captions of the buttons the operator sees inside the control.
    static std::set<std::string> ShownButtonCaptions(TWinControl& parent) {
        std::set<std::string> out;
        for (int i = 0; i < parent.ControlCount(); ++i) {
            TControl* c = parent.Controls(i);
            if (!c->PeerVisible()) continue;
            if (auto* b = dynamic_cast<TButton*>(c)) out.insert(b->GetCaption());
            if (auto* w = dynamic_cast<TWinControl*>(c)) out.merge(ShownButtonCaptions(*w));
        }
        return out;
    }
    static std::set<std::string> VisibleTabs(TPageControl& pages) {
        std::set<std::string> out;
        for (int i = 0; i < pages.PageCount(); ++i)
            if (pages.Pages(i)->GetTabVisible()) out.insert(pages.Pages(i)->GetCaption());
        return out;
    }

    TForm* form;
    TChart* chart;
    std::vector<TLineSeries*> series;
};

// Each row of the dialog's tab table with the page its first activation
// makes (the Data tab's page is the dialog's grid).
TEST_F(EditorReachTest, EveryTabOpensItsPage) {
    struct Case {
        TChartEditorTab tab;
        const char* caption;
        const char* page;
    };
    const Case cases[] = {
        {cetGeneral, "General", "TFormPlotGeneral"},
        {cetAxis, "Axis", "TFormPlotAxis"},
        {cetTitles, "Titles", "TFormPlotTitle"},
        {cetLegend, "Legend", "TFormPlotLegend"},
        {cetPanel, "Panel", "TFormPlotPanel"},
        {cetPaging, "Paging", "TFormPlotPage"},
        {cetWalls, "Walls", "TFormPlotWall"},
        {cet3D, "3D", "TFormPlot3D"},
        {cetAllSeries, "Series", "TFormPlotSeries"},
        {cetSeriesData, "Data", "TChartGrid"},
        {cetExport, "Export", "TPlotExportForm"},
        {cetTools, "Tools", "TFormPlotTools"},
        {cetAnimations, "Animations", "TFormPlotAnimations"},
        {cetPrintPreview, "Print", "TChartPreview"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        auto d = Shown({});
        TTabSheet* sheet = d->SheetOf(c.tab);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetCaption(), c.caption);
        EXPECT_EQ(d->PageOf(sheet), nullptr);  // made on the first activation only
        if (c.tab <= cet3D) {
            d->MainPage->SetActivePage(d->TabChart);
            d->SubPage->SelectTabByUser(sheet->TabIndex());
        } else {
            // Tools and Animations have no tab (no tool or animation
            // classes), so they are activated from code, as a preset does.
            d->MainPage->SetActivePage(sheet);
            d->MainPageChange();
        }
        TEditorForm* page = d->PageOf(sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(Holds(*page, c.page)) << page->ClassName();
        EXPECT_EQ(page->GetParent(), sheet);
        EXPECT_EQ(page->GetAlign(), alClient);
    }
}

// The series page's "General" and "Marks" tabs have no tab of the dialog:
// the default tab opens the first series on them, shown without their tab
// button when they are hidden too. The export page's "Native" tab follows
// its hidden state the same way.
TEST_F(EditorReachTest, SeriesAndExportInnerTabsFollowDefaultAndHiddenTabs) {
    struct Case {
        TChartEditorTab defaultTab;
        bool hidden;
    };
    for (const Case c : {Case{cetSeriesMarks, false}, Case{cetSeriesMarks, true}, Case{cetSeriesGeneral, false},
                         Case{cetSeriesGeneral, true}}) {
        SCOPED_TRACE(testing::Message() << int(c.defaultTab) << (c.hidden ? " hidden" : ""));
        auto d = Shown(c.hidden ? TChartEditorHiddenTabs{c.defaultTab} : TChartEditorHiddenTabs{}, c.defaultTab);
        EXPECT_EQ(d->MainPage->GetActivePage(), d->TabSeries);
        auto* page = dynamic_cast<TFormPlotSeries*>(d->PageOf(d->TabSeries));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->CurrentSeries, series[0]);
        TTabSheet* expected = c.defaultTab == cetSeriesMarks ? page->TabMarks : page->TabGeneral;
        EXPECT_EQ(page->PageSeries->GetActivePage(), expected);
        EXPECT_EQ(expected->GetTabVisible(), !c.hidden);
    }
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "Native hidden" : "Native shown");
        auto d = Shown(hidden ? TChartEditorHiddenTabs{cetExportNative} : TChartEditorHiddenTabs{});
        d->MainPage->SelectTabByUser(d->TabExport->TabIndex());
        auto* page = dynamic_cast<TPlotExportFormBase*>(d->PageOf(d->TabExport));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->TabNative->GetTabVisible(), !hidden);
        // Each return to the tab starts with the picture's file size unchecked.
        page->CBFileSize->SetChecked(true);
        d->MainPage->SelectTabByUser(d->TabData->TabIndex());
        d->MainPage->SelectTabByUser(d->TabExport->TabIndex());
        EXPECT_FALSE(page->CBFileSize->GetChecked());
        EXPECT_EQ(page->TabNative->GetTabVisible(), !hidden);
    }
}

// The measuring program's editor: the tabs its operator can click, and the
// series page reached by a double click on a series in the list.
TEST_F(EditorReachTest, TheProgramsHiddenTabsLeaveExactlyItsPagesReachable) {
    TChartEditor editor(form);
    ConfigureProgramChartEditor(editor);
    auto d = Shown(editor.HideTabs);
    EXPECT_EQ(VisibleTabs(*d->MainPage), (std::set<std::string>{"Chart", "Data", "Export", "Print"}));
    EXPECT_EQ(VisibleTabs(*d->SubPage),
              (std::set<std::string>{"Series", "General", "Axis", "Titles", "Legend", "Panel", "Walls", "3D"}));

    // The series page has no tab; a double click on a title opens it.
    TChartListBox& list = *d->LBSeries;
    const int x = list.BorderWidth() + list.ColumnX(TChartListBox::colTitle) + 10;
    const int y = list.BorderWidth() + list.ItemRect(1).Top + 5;
    test_input::SendDoubleClick(list, mbLeft, {}, x, y);
    EXPECT_EQ(d->MainPage->GetActivePage(), d->TabSeries);
    EXPECT_FALSE(d->TabSeries->GetTabVisible());
    auto* page = dynamic_cast<TFormPlotSeries*>(d->PageOf(d->TabSeries));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->CurrentSeries, series[1]);
    // Its own four tabs; the line editor adds its "Point" tab besides.
    std::set<std::string> own;
    for (TTabSheet* sheet : {page->TheTabSheet, page->TabGeneral, page->TabMarks, page->TabDataSource})
        if (sheet->GetTabVisible()) own.insert(sheet->GetCaption());
    EXPECT_EQ(own, (std::set<std::string>{"Format", "Data Source"}));

    // The Walls page offers no "Visual..." button: nothing can be attached
    // to a wall here.
    d->MainPage->SetActivePage(d->TabChart);
    d->MainPageChange();
    TTabSheet* wallsTab = d->SheetOf(cetWalls);
    ASSERT_TRUE(d->SubPage->SelectTabByUser(wallsTab->TabIndex()));
    TEditorForm* walls = d->PageOf(wallsTab);
    ASSERT_NE(walls, nullptr);
    const std::set<std::string> buttons = ShownButtonCaptions(*walls);
    EXPECT_FALSE(buttons.empty());
    EXPECT_EQ(buttons.count("Visua&l..."), 0u);

    d->MainPage->SetActivePage(d->TabExport);
    d->MainPageChange();
    auto* exportPage = dynamic_cast<TPlotExportFormBase*>(d->PageOf(d->TabExport));
    ASSERT_NE(exportPage, nullptr);
    EXPECT_TRUE(exportPage->TabNative->GetTabVisible());
}

}  // namespace
}  // namespace qmx
