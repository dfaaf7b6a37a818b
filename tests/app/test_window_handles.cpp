// The controls the main window hands over by the names its models and the
// settings use (menu entries, the chart X-axis switches, the chart menus the
// measuring bar opens, the menu page's layout, the information bars, the
// meteo groups): each name leads to the control the component tree knows by
// that name, and what the pages and the protocol read through them is the
// control's own text.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/main_pages.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/pages/readout/environment_inputs.h"
#include "modes/pages/readout/readout_window.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/pages/velocity/velocity_window.h"
#include "modes/shell/main_menu.h"
#include "modes/shell/menu_page.h"
#include "modes/shell/menu_settings.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"
#include "reports/forms/report_context.h"
#include "shell_fixture.h"

namespace qmx {
namespace {

class WindowHandlesTest : public test::QuietShellTest {
protected:
    WindowHandlesTest() : QuietShellTest("qmx_window_handles_") {}
};

// Every named entry of the menu model and both items of every chart X-axis
// switch: the item of that name, and the check a page reads through the
// host is the item's own.
TEST_F(WindowHandlesTest, MenuNamesLeadToTheirItems) {
    TMainForm& f = StartWindow();
    std::set<std::string> names;
    const_cast<TMainMenuModel&>(f.MenuModel()).ForEach([&](TMenuEntry& e) {
        if (!e.Name.empty()) names.insert(e.Name);
    });
    for (const TChartAxisSwitch& s : ChartAxisSwitches()) {
        names.insert(std::string(s.Item));
        names.insert(std::string(s.Other));
    }
    ASSERT_GT(names.size(), 40u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TMenuItem* item = f.MenuItem(name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item, dynamic_cast<TMenuItem*>(f.FindComponent(name)));
    }
    EXPECT_EQ(f.MenuItem("NoSuchMenuItem"), nullptr);

    IPageHost& host = f.PageHost();
    TMenuItem* stop = f.MenuItem("StopCyklMenuItem");
    for (const bool checked : {true, false}) {
        stop->SetChecked(checked);
        EXPECT_EQ(host.MenuChecked("StopCyklMenuItem"), checked);
    }
    EXPECT_FALSE(host.MenuChecked("NoSuchMenuItem"));
}

// The menus the measuring bar names for a right click beside a plot.
TEST_F(WindowHandlesTest, ChartMenuNamesLeadToThePagesMenus) {
    TMainForm& f = StartWindow();
    for (const char* name : {"PredkoscPopupMenu", "ProstoliniowoscPionowyPopupMenu", "ProstoliniowoscPoziomyPopupMenu",
                             "FFTCzasPopupMenu", "DynamicWykresPopupMenu"}) {
        SCOPED_TRACE(name);
        TPopupMenu* menu = f.PageChartMenu(name);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu, dynamic_cast<TPopupMenu*>(f.FindComponent(name)));
    }
    EXPECT_EQ(f.PageChartMenu("PozycjonowanieWykresPopupMenu"), nullptr);  // its charts carry it
}

// Every control the menu page's layout places is the control of that name;
// the three panels the layout names are not built at all.
TEST_F(WindowHandlesTest, MenuPageLayoutNamesLeadToTheirControls) {
    TMainForm& f = StartWindow();
    TMenuPageInputs in;
    in.ClientWidth = 1024;
    const TMenuPageLayout layout = MenuPanelResize(in);
    const std::set<std::string_view> notBuilt = {"MenuPanel", "MenuGoraPanel", "MenuDolPanel"};
    int placed = 0;
    for (const TMenuPagePlacement& p : layout.Placements) {
        SCOPED_TRACE(std::string(p.Name));
        TComponent* named = f.FindComponent(std::string(p.Name));
        if (notBuilt.contains(p.Name)) {
            EXPECT_EQ(named, nullptr);
            EXPECT_EQ(f.MenuPageControl(p.Name), nullptr);
            continue;
        }
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(f.MenuPageControl(p.Name), named);
        ++placed;
    }
    // 4 large buttons, 9 strip buttons, 2 arrows, end, configuration, 2 labels.
    EXPECT_EQ(placed, 19);
}

// The information bar of each measuring page, on that page, apart from its
// device-state bar; the pages without one have none.
TEST_F(WindowHandlesTest, InformationBarsByPage) {
    TMainForm& f = StartWindow();
    const std::pair<int, const char*> bars[] = {
        {pgPositioning, "PozycjonowanieStatusBar"},
        {pgPositioningReport, "PozycjonowanieRaportStatusBar"},
        {pgPositioningTable, "PozycjonowanieTabelaStatusBar"},
        {pgVelocity, "PredkoscStatusBar"},
        {pgStraightness, "ProstoliniowoscStatusBar"},
        {pgStraightness3D, "ProstoliniowoscWykres3DStatusBar"},
        {pgStraightnessTable, "ProstoliniowoscTabelaStatusBar"},
        {pgFlatness, "MapaPlaskosciStatusBar"},
        {pgFFT, "FFTStatusBar"},
    };
    std::set<int> withBar;
    for (const auto& [page, name] : bars) {
        SCOPED_TRACE(name);
        withBar.insert(page);
        TStatusBar* bar = f.InfoStatusBar(page);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar, dynamic_cast<TStatusBar*>(f.FindComponent(name)));
        EXPECT_EQ(bar->GetParent(), f.MainNotebook->Page(page));
        EXPECT_NE(bar, f.StateStatusBar(page));
        EXPECT_EQ(f.PageHost().InfoStatusBar(page), bar);
    }
    for (int page = -1; page <= kMainPageCount; ++page)
        if (!withBar.contains(page)) EXPECT_EQ(f.InfoStatusBar(page), nullptr) << page;
    // The FFT page took its own.
    EXPECT_EQ(f.FFTPage()->FFTStatusBar, f.InfoStatusBar(pgFFT));
}

// Pages sharing a device-state bar share one control; each bar is on the
// first page that names it.
TEST_F(WindowHandlesTest, SharedStateBarsAreOneControl) {
    TMainForm& f = StartWindow();
    TStatusBar* positioning = f.StateStatusBar(pgPositioning);
    ASSERT_NE(positioning, nullptr);
    EXPECT_EQ(f.StateStatusBar(pgPositioningReport), positioning);
    EXPECT_EQ(f.StateStatusBar(pgPositioningTable), positioning);
    EXPECT_EQ(positioning->GetParent(), f.MainNotebook->Page(pgPositioning));
    EXPECT_NE(f.StateStatusBar(pgVelocity), positioning);
    EXPECT_EQ(f.StateStatusBar(pgMenu), nullptr);
}

// The readout page's meteo groups sit in its place for them, and the
// readout's export reads the wired group's value labels.
TEST_F(WindowHandlesTest, ReadoutReadsTheMeteoGroupsLabels) {
    TMainForm& f = StartWindow();
    TEnvironmentInputs& env = f.EnvironmentInputs();
    for (const TGroupBox* g : {env.LinioweDaneMeteoGroupBox, env.LinioweWiDaneMeteoGroupBox}) {
        EXPECT_EQ(g->GetLeft(), 396);
        EXPECT_EQ(g->GetTop(), 292);
    }
    const std::pair<TReadoutLabel, TLabel*> labels[] = {
        {TReadoutLabel::Humidity, env.LinioweWilgotnoscValueLabel},
        {TReadoutLabel::Pressure, env.LinioweCisnienieValueLabel},
        {TReadoutLabel::AirTemperature, env.LinioweTemperaturaPowietrzaValueLabel},
        {TReadoutLabel::MaterialTemperature, env.LinioweTemperaturaMaterialuValueLabel},
        {TReadoutLabel::T1, env.LinioweTemperaturaValueLabel[0]},
        {TReadoutLabel::T2, env.LinioweTemperaturaValueLabel[1]},
        {TReadoutLabel::T3, env.LinioweTemperaturaValueLabel[2]},
    };
    int n = 0;
    for (const auto& [which, label] : labels) label->SetCaption("value " + std::to_string(++n));
    n = 0;
    for (const auto& [which, label] : labels)
        EXPECT_EQ(f.ReadoutWindow()->LabelText(which), "value " + std::to_string(++n)) << label->GetName();
}

// The protocol's mean velocity and straightness spans are the pages' labels.
TEST_F(WindowHandlesTest, ProtocolReadsThePagesLabels) {
    TMainForm& f = StartWindow();
    shell_->InstallReportForms();
    ASSERT_NE(shell_->ReportContext(), nullptr);
    f.VelocityPage()->PredkoscSredniaLabel->SetCaption("Mean: 12.5 mm/min");
    f.StraightnessPage()->ProstoliniowoscWykresPionowyDsLabel->SetCaption("Span V");
    f.StraightnessPage()->ProstoliniowoscWykresPoziomyDsLabel->SetCaption("Span H");
    const TProtocolPageData d = shell_->ReportContext()->ProtocolData(1);
    EXPECT_EQ(d.VelocityText, "Mean: 12.5 mm/min");
    EXPECT_EQ(d.VerticalSpan, "Span V");
    EXPECT_EQ(d.HorizontalSpan, "Span H");
}

}  // namespace
}  // namespace qmx
