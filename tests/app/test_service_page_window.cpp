// The service page in the main window: opened by the code and left by
// "&Wróć" through the page operations in force, its tabs beside the
// connection tab, and the receive thread's displays reaching its controls.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/controls/display_controls.h"
#include "core/controls/real_spin_edit.h"
#include "core/main_pages.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"
#include "shell_fixture.h"

namespace qmx {
namespace {

class ServicePageWindowTest : public test::QuietShellTest {
protected:
    ServicePageWindowTest() : QuietShellTest("qmx_svc_") {}
};

// From page 7 "&Wróć" goes through the straightness page's operation; from
// page 13 to the main menu.
TEST_F(ServicePageWindowTest, BackThroughThePageOperations) {
    TMainForm& f = StartWindow();
    auto* back = dynamic_cast<TButton*>(f.FindComponent("SerwisWrocButton"));
    ASSERT_NE(back, nullptr);
    for (const auto& [from, call, shown] : {std::tuple{pgStraightness, "ShowStraightnessPage", pgStraightness},
                                            std::tuple{pgParallelism, "", pgMenu},
                                            std::tuple{pgPositioning, "ShowPositioningPage false", pgPositioning}}) {
        f.SetProgramMode(from);
        f.OpenServicePage();
        ASSERT_EQ(f.MainNotebook->GetPageIndex(), pgService);
        f.StandInOperations().Calls.clear();
        back->Click();
        EXPECT_EQ(f.MainNotebook->GetPageIndex(), shown) << from;
        if (*call) EXPECT_EQ(f.StandInOperations().Calls, std::vector<std::string>{call}) << from;
    }
}

TEST_F(ServicePageWindowTest, TabsAndDisplays) {
    TMainForm& f = StartWindow();
    std::vector<std::string> tabs;
    for (int i = 0; i < f.SerwisPageControl->PageCount(); ++i) tabs.push_back(f.SerwisPageControl->Pages(i)->GetCaption());
    // In English, as the shell runs.
    const std::vector<std::string> expected = {"Meteo", "XY", "XYZ", "ADC", "Connection", "Settings", "Version", "ZNR"};
    EXPECT_EQ(std::vector<std::string>(tabs.begin(), tabs.begin() + 8), expected);

    // What the receive thread hands over (its synchronized calls run these).
    const TReceiveDisplay& d = shell_->Link().Receive.Display;
    TConverterSettings s;
    s.Preheating = 1234, s.TimeConstant = 3;
    d.ShowConverterSettings(s);
    EXPECT_EQ(dynamic_cast<TRealSpinEdit*>(f.FindComponent("SerwisADCGrzanieWstepneRealSpinEdit"))->GetValue(), 1234);
    d.ShowSystemVersion(43707);
    EXPECT_EQ(dynamic_cast<TLabel*>(f.FindComponent("SerwisWersjaSystemValueLabel"))->GetCaption(), "43707");
    d.ShowHeadSerial(123456);
    EXPECT_EQ(dynamic_cast<TRealSpinEdit*>(f.FindComponent("SerwisWersjaSNSystemRealSpinEdit"))->GetValue(), 123456);
    EXPECT_EQ(dynamic_cast<TLabel*>(f.FindComponent("MenuWersjaSNSystemLabel"))->GetCaption(), "123456");
    d.ShowRotaryState(2, 0);
    EXPECT_EQ(dynamic_cast<TEdit*>(f.FindComponent("RotaryStatusPolaczeniaLabeledEdit"))->GetText(), "idle");
    // Reply 18: the scroll bars take the limits and the level bars get them.
    d.LoadIndicatorLimits(30, 220);
    auto* bar = dynamic_cast<TGradientProgressBar*>(f.FindComponent("FFTWyswietlaczPoziomGradientProgressBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMin(), 30);
    EXPECT_EQ(bar->GetMax(), 220);
    EXPECT_EQ(dynamic_cast<TScrollBar*>(f.FindComponent("SerwisUstawieniaWskaznikMaxScrollBar"))->GetPosition(), 220);
}

// The settings file's service values on the page; moving a control changes
// the settings in force.
TEST_F(ServicePageWindowTest, SettingsOnThePage) {
    std::ofstream(folder_->SettingsFile()) << "[Service Parameter]\nXY_Averange=64\nDistance_Filter=0\n";
    TMainForm& f = StartWindow();
    auto* xy = dynamic_cast<TScrollBar*>(f.FindComponent("SerwisUstawieniaXYUsrednianieScrollBar"));
    ASSERT_NE(xy, nullptr);
    EXPECT_EQ(xy->GetPosition(), 64);
    EXPECT_FALSE(dynamic_cast<TCheckBox*>(f.FindComponent("SerwisUstawieniaFiltracjaDystansCheckBox"))->GetChecked());
    xy->SetPosition(200);
    EXPECT_EQ(shell_->Settings.XYAveraging, 200);
}

// The head start-up's status line reaches the service page's status bar;
// its intro text does not.
TEST_F(ServicePageWindowTest, StartupStatusInTheStatusBar) {
    TMainForm& f = StartWindow();
    TStartupDisplay& d = shell_->Link().Startup.Display;
    d.ShowIntroText(TStartupText{"intro"});
    EXPECT_NE(f.SerwisStatusBar->GetSimpleText(), "intro");
    d.ShowStatus(TStartupText{"status"});
    EXPECT_EQ(f.SerwisStatusBar->GetSimpleText(), "status");
}

}  // namespace
}  // namespace qmx
