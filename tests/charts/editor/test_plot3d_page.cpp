/*
 * Checks that the 3D page of the chart editor and the chart's view options agree in both
 * directions: what the chart holds shows in the controls, and what a user moves or picks lands in
 * the chart. A test sets up the chart first, opens an editor on it, then drives the page and reads
 * the chart and the neighbouring controls. The chart and its form last for the whole test, while
 * opening again replaces the editor, so a page reference is good only until the next opening.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "charts/editor/chart_editor.h"
#include "charts/editor/plot3d_page.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "editor_test_contexts.h"
#include "platform/controls/forms.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

struct Page3DTest : ::testing::Test, test::TEditorContexts {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    Page3DTest() {
        RegisterSeriesUnitTypes(engine);
        RegisterEditorPages(registry);
        form = new TForm(&app);
        chart = new TChart(form);
        chart->SetName("Chart1");
    }
    // The editor on the chart with its 3D tab active.
    TFormPlot3D& Open() {
        // The assignment builds the new editor first and then destroys the one held so far; only
        // after that does the new one get the chart.
        dialog = std::make_unique<TChartEditForm>(nullptr, &context);
        dialog->SetChart(chart);
        dialog->Show();
        dialog->SubPage->SelectTabByUser(dialog->SubTabs[cet3D]->TabIndex());
        auto* page = dynamic_cast<TFormPlot3D*>(dialog->PageOf(dialog->SubTabs[cet3D]));
        EXPECT_NE(page, nullptr);
        return *page;
    }

    TForm* form;
    TChart* chart;
    std::unique_ptr<TChartEditForm> dialog;
};

TEST_F(Page3DTest, EnablingTable) {
    struct Case {
        const char* what;
        bool view3D;
        bool orthogonal;
        bool pieFirst;
        // What the page should enable. Orthogonal drawing switches elevation and rotation off but
        // leaves the angle, 2D switches all four off, and a pie as first series leaves only
        // elevation.
        bool ortho, elevation, rotation, angle;
    };
    const Case cases[] = {
        {"3D, free", true, false, false, true, true, true, true},
        {"3D, orthogonal", true, true, false, true, false, false, true},
        {"2D", false, false, false, false, false, false, false},
        {"pie first on the GDI canvas", true, false, true, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one chart. Without clearing it, the pie of the last row would come after
        // the three lines of the rows before and would not be the first series.
        chart->FreeSeriesOfClass(nullptr);
        if (c.pieFirst) chart->AttachSeries(*new TPieSeries(form));
        chart->AttachSeries(*new TLineSeries(form));
        chart->SetView3D(c.view3D);
        chart->View3DOptions().SetOrthogonal(c.orthogonal);
        TFormPlot3D& page = Open();
        EXPECT_EQ(page.CBView3d->GetChecked(), c.view3D);
        EXPECT_EQ(page.CBOrthogonal->GetEnabled(), c.ortho);
        EXPECT_EQ(page.SBElevation->GetEnabled(), c.elevation);
        EXPECT_EQ(page.SBRotation->GetEnabled(), c.rotation);
        EXPECT_EQ(page.EOrthoAngle->GetEnabled(), c.angle);
        EXPECT_EQ(page.UDOrthoAngle->GetEnabled(), c.angle);
        // On the GDI canvas the elevation runs from 270.
        EXPECT_EQ(page.SBElevation->GetMin(), 270);
    }
}

TEST_F(Page3DTest, ControlsFollowAndWriteTheView) {
    // 2000 lies past 1500, where the untouched vertical bar ends, so a horizontal bar with that
    // same range could not show it.
    chart->View3DOptions().SetHorizOffset(2000);
    chart->View3DOptions().SetRotation(300);
    chart->View3DOptions().SetOrthogonal(false);
    TFormPlot3D& page = Open();
    EXPECT_EQ(page.SBHOffset->GetMin(), -3000);
    EXPECT_EQ(page.SBHOffset->GetMax(), 3000);
    EXPECT_EQ(page.SBHOffset->GetPosition(), 2000);
    EXPECT_EQ(page.SBVOffset->GetMax(), 1500);
    EXPECT_EQ(page.SBRotation->GetPosition(), 300);
    EXPECT_EQ(chart->View3DOptions().GetHorizOffset(), 2000);  // loading writes nothing back
    page.SBRotation->UserMove(320);
    EXPECT_EQ(chart->View3DOptions().GetRotation(), 320);
    EXPECT_EQ(page.LRotation->GetCaption(), "320");
    page.SBZoom->UserMove(150);
    EXPECT_EQ(chart->View3DOptions().GetZoom(), 150);
    EXPECT_EQ(page.LZoom->GetCaption(), "150%");
    // The box starts checked, so this click turns 3D off, and the page has to refresh its other
    // controls without being opened again.
    page.CBView3d->UserClick();
    EXPECT_FALSE(chart->GetView3D());
    EXPECT_FALSE(page.CBOrthogonal->GetEnabled());
}

TEST_F(Page3DTest, PresetViewsAndReturnToOptions) {
    chart->AttachSeries(*new TLineSeries(form));
    TFormPlot3D& page = Open();
    page.PageControl1->SelectTabByUser(page.TabViews->TabIndex());
    ASSERT_NE(page.ChartGalleryPanel1, nullptr);
    ASSERT_EQ(page.ChartGalleryPanel1->Charts().size(), 6u);
    struct Row {
        const char* title;
        bool view3D, orthogonal;
        int angle, rotation, elevation;
    };
    // In the order of the panel's previews. 2D and Ortho Right differ only in the 3D flag, the two
    // Ortho rows only in the angle and the three free views only in rotation, so finding the
    // matching preview has to compare all of these.
    const Row rows[] = {{"2D", false, true, 45, 345, 345},         {"Ortho Right", true, true, 45, 345, 345},
                        {"Ortho Left", true, true, 135, 345, 345}, {"3D Front", true, false, 45, 360, 360},
                        {"3D Right", true, false, 45, 300, 360},   {"3D Left", true, false, 45, 45, 360}};
    for (size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(rows[k].title);
        TGalleryChart& preview = *page.ChartGalleryPanel1->Charts()[k];
        EXPECT_EQ(preview.Title().Text().GetText(), std::string(rows[k].title) + "\n");
        EXPECT_EQ(preview.SeriesAt(0)->PointCount(), 0);
        page.ApplyView(preview);
        EXPECT_EQ(chart->GetView3D(), rows[k].view3D);
        EXPECT_EQ(chart->View3DOptions().GetOrthogonal(), rows[k].orthogonal);
        EXPECT_EQ(chart->View3DOptions().GetOrthoAngle(), rows[k].angle);
        EXPECT_EQ(chart->View3DOptions().GetRotation(), rows[k].rotation);
        EXPECT_EQ(chart->View3DOptions().GetElevation(), rows[k].elevation);
        // The matching preview is selected when the tab shows again.
        page.ShowViews();
        EXPECT_EQ(page.ChartGalleryPanel1->Selected(), &preview);
    }
    // Back on the 3D sub-tab the page shows "Options".
    dialog->SubPage->SelectTabByUser(0);
    // The views tab is still the active one inside the page when the editor leaves it, so ending
    // on Tab3D shows that coming back resets it.
    dialog->SubPage->SelectTabByUser(dialog->SubTabs[cet3D]->TabIndex());
    EXPECT_EQ(page.PageControl1->GetActivePage(), page.Tab3D);
}

}  // namespace
}  // namespace qmx
