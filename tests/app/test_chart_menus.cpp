// The measurement charts' pop-up menus and the chart editor as the operator
// meets them on the main window: a right click anywhere on a chart, in its
// plot as on its axes, brings up the page's menu once; the positioning live
// charts open the chart editor on a double click.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/editor/chart_editor.h"
#include "charts/engine/chart.h"
#include "core/main_pages.h"
#include "modes/pages/velocity/velocity_window.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/test_input.h"
#include "shell_fixture.h"

namespace qmx {
namespace {

class ChartMenusTest : public test::QuietShellTest {
protected:
    ChartMenusTest() : QuietShellTest("qmx_chart_menus_") {}
};

struct TChartMenuCase {
    int Page;
    const char* Chart;
    const char* Menu;
};

// Every measurement chart whose page names a pop-up menu.
const TChartMenuCase kChartMenus[] = {
    {pgPositioning, "PozycjonowanieWykresChart", "PozycjonowanieWykresPopupMenu"},
    {pgPositioning, "PozycjonowanieWykresXChart", "PozycjonowanieWykresPopupMenu"},
    {pgPositioning, "PozycjonowanieWykresYChart", "PozycjonowanieWykresPopupMenu"},
    {pgPositioningReport, "PozycjonowanieRaportWykresChart", "PozycjonowanieRaportPopupMenu"},
    {pgVelocity, "PredkoscWykresChart", "PredkoscPopupMenu"},
    {pgStraightness, "ProstoliniowoscWykresPionowyChart", "ProstoliniowoscPionowyPopupMenu"},
    {pgStraightness, "ProstoliniowoscWykresPoziomyChart", "ProstoliniowoscPoziomyPopupMenu"},
    {pgFFT, "FFTWykresCzasChart", "FFTCzasPopupMenu"},
    {pgDynamic, "DynamicChart", "DynamicWykresPopupMenu"},
};

// A right click in the middle of the plot and one on the left margin (the
// vertical axis' labels) each show the page's menu, once, for that chart;
// the velocity chart's comes back after its results are shown.
TEST_F(ChartMenusTest, ARightClickInThePlotOrOnTheAxesOpensThePagesMenuOnce) {
    TMainForm& f = StartWindow();
    f.State().Fields.WindowActive = true;
    // The velocity page's results view (the state its run ends in).
    auto* velocity = dynamic_cast<TVelocityPageWindow*>(&f.PageFace(pgVelocity));
    ASSERT_NE(velocity, nullptr);
    TVelValue values;
    for (double v : {1.0, 2.0, 3.0}) values.Add().Value = v;
    velocity->Run().Load(values);
    velocity->SetChartPopupMenu(false);  // as a run leaves it
    velocity->Logic().ShowResults();
    for (const TChartMenuCase& k : kChartMenus) {
        SCOPED_TRACE(k.Chart);
        f.SetProgramMode(k.Page);
        auto* chart = dynamic_cast<TChart*>(f.FindComponent(k.Chart));
        auto* menu = dynamic_cast<TPopupMenu*>(f.FindComponent(k.Menu));
        ASSERT_NE(chart, nullptr);
        ASSERT_NE(menu, nullptr);
        chart->SetBounds(chart->GetLeft(), chart->GetTop(), 500, 300);
        int shown = 0;
        menu->OnPopup = [&](TObject&) { ++shown; };
        const int w = chart->GetWidth(), h = chart->GetHeight();
        const std::map<std::string, TPoint> places = {{"plot", {w / 2, h / 2}}, {"left margin", {3, h / 2}}};
        for (const auto& [where, at] : places) {
            SCOPED_TRACE(where);
            shown = 0;
            menu->PopupComponent = nullptr;
            test_input::SendRightClick(*chart, at.X, at.Y);
            EXPECT_EQ(shown, 1);
            EXPECT_EQ(menu->PopupComponent, chart);
            menu->CloseUp();
        }
        menu->OnPopup = nullptr;
    }
}

}  // namespace
}  // namespace qmx
