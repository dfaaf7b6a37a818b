// The shell and the head link together: the settings reach the link's threads
// after loading and after a change, a page change reaches the signal thread,
// the link chosen in the settings is the one offered, a lost link shows on the
// connection controls, and the settings file keeps the link of the session.
// The real shell with the built-in simulator; the link's time runs twenty
// times faster than real time.
#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "app/splash_screen.h"
#include "shell_fixture.h"
#include "link/scaled_clock.h"
#include "test_util/gui_test_env.h"
#include "platform/components/inifiles.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// Values the link's threads use, none of them the default.
constexpr const char* kSettings =
    "[Options]\n"
    "Type_Connection=1\n"
    "Device_Name=QMX50 BT old\n"
    "COM_Connection=COM7\n"
    "BT_Connection=Widcomm\n"
    "BT_Name=QMX50 BT old\n"
    "Optics_Resolution=1\n"
    "Optics_Type=1\n"
    "Positioning_Method=1\n"
    "Straightness_Method=2\n"
    "Humidity=60\n"
    "Pressure=9900\n"
    "Temperature_Ref=2500\n"
    "Temperature_Air=2200\n"
    "Temperature_Mat=2300\n"
    "Humidity_CheckBox=0\n"
    "Distance_Start_Point=1500000\n"
    "Display_Value_Sign=0\n"
    "Material_Expansion_Coefficient=1\n"
    "Wollaston_Coeff=4000\n"
    "Angular_Optics_Coeff=6000\n"
    "Alfa_coeff=2000\n"
    "[Service Parameter]\n"
    "Meteo_Averange_CheckBox=0\n"
    "Meteo_Averange=10\n"
    "XY_Averange=100\n"
    "Distance_Filter=0\n"
    "Velocity_Filter=1\n"
    "Signal_Level_Ignore=1\n"
    "Overspeed_Flag_Ignore=1\n";

class ShellLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiSession();
        folder_ = std::make_unique<test::TShellFolder>("qmx_shell_link_");
    }
    void TearDown() override {
        shell_.reset();
        folder_.reset();
    }

    std::string SettingsFile() const { return folder_->SettingsFile(); }

    // The shell with its real link actions; the device search finds `devices`.
    TQmxApplication& Built(const std::string& settings, std::vector<std::string> devices) {
        std::ofstream(SettingsFile()) << settings;
        TQmxOptions o = folder_->Options(dialogs_, timers_, clock_, [devices] { return devices; });
        shell_ = std::make_unique<TQmxApplication>(std::move(o));
        shell_->ShowSplash();
        shell_->CreateMainForm();
        return *shell_;
    }

    bool Pump(const std::function<bool()>& done, int realMs = 20000) { return test::PumpUntil(*shell_, done, realMs); }

    std::unique_ptr<test::TShellFolder> folder_;
    TScriptedDialogs dialogs_;
    TManualTimerSource timers_;
    test::TScaledClock<20> clock_;
    std::unique_ptr<TQmxApplication> shell_;
};

// What the readout shows of one frame, with the count it was computed from.
struct TShownFrame {
    TSignalFrameView View;
    double Count = 0.0;
};

TEST_F(ShellLinkTest, TheLinkWorksWithTheSettingsAndTheSessionsLinkIsSaved) {
    TQmxApplication& s = Built(kSettings, {"QMX50 Sim"});
    THeadLink& link = s.Link();
    TMainForm& f = *s.MainForm();

    // ---- loaded: the link's threads hold the values of the file
    EXPECT_EQ(link.Acquisition.PositioningMethod.load(), 1);
    EXPECT_EQ(link.Acquisition.StraightnessMethod.load(), 2);
    EXPECT_EQ(link.State.ChosenLinkKind.load(), lkBluetooth);
    EXPECT_EQ(s.Connection().Controls.LinkChoice, lcBluetooth);
    const TAcquisitionSettings a = link.Acquisition.Settings();
    EXPECT_EQ(a.OpticsResolution, 1);
    EXPECT_EQ(a.OpticsType, 1);
    EXPECT_DOUBLE_EQ(a.FilterCoeff, 0.2);
    EXPECT_DOUBLE_EQ(a.WollastonCoeff, 40.0);
    EXPECT_DOUBLE_EQ(a.AngularOpticsCoeff, 60.0);
    EXPECT_DOUBLE_EQ(a.DistanceStartPoint, 1.5);
    EXPECT_TRUE(a.SignMinus);
    EXPECT_FALSE(a.DistanceFilter);
    EXPECT_TRUE(a.VelocityFilter);
    EXPECT_TRUE(a.SignalLevelIgnore);
    EXPECT_TRUE(a.OverspeedIgnore);
    EXPECT_EQ(a.XyAveragingCount, 100);
    const TCompensationValues c = link.Compensation.Snapshot();
    EXPECT_DOUBLE_EQ(c.ReferenceTemperature, 25.0);
    EXPECT_DOUBLE_EQ(c.MaterialCoefficient, 17.4e-6);  // copper
    const TMeteoControls m = link.Meteo.Controls();
    EXPECT_FALSE(m.Averaging);
    EXPECT_EQ(m.AveragingPosition, 10);
    EXPECT_DOUBLE_EQ(m.ManualHumidity, 60.0);
    EXPECT_DOUBLE_EQ(m.ManualPressure, 990.0);
    EXPECT_DOUBLE_EQ(m.ManualAirTemperature, 22.0);
    EXPECT_DOUBLE_EQ(m.ManualMaterialTemperature, 23.0);
    EXPECT_FALSE(m.Measured.Humidity);
    EXPECT_TRUE(m.Measured.Pressure);

    // ---- a change reaches the link through the one call
    s.Settings.XYAveraging = 8;
    s.Settings.ReferenceTemperature = 21.5;
    s.SettingsChanged();
    EXPECT_EQ(link.Acquisition.Settings().XyAveragingCount, 8);
    EXPECT_DOUBLE_EQ(link.Compensation.Snapshot().ReferenceTemperature, 21.5);

    // ---- the simulator (F5), the one device connects at once, the head starts up
    TSplashScreen& sp = *s.Splash();
    sp.SplashButton1->UserClick();
    s.ChooseStartupDevice([this] { timers_.Advance(10); });
    EXPECT_FALSE(sp.SplashListBox->GetEnabled());  // the connect button disabled the splash list
    ASSERT_EQ(link.State.LinkKind.load(), lkUsb);
    ASSERT_TRUE(Pump([&] { return link.Acquisition.HeadReady.load() && f.MainNotebook->GetPageIndex() == pgMenu; }));

    // ---- the readout page: the signal thread computes with the settings and sees the page
    std::mutex mutex;
    std::vector<TShownFrame> shown;
    link.Signal.Display.ShowFrame = [&](const TSignalFrameView& v) {
        // Window thread, while the signal thread waits: the count is this frame's.
        TShownFrame frame{v, 0.0};
        {
            std::lock_guard<std::mutex> lock(link.State.ValuesLock);
            frame.Count = link.State.CurrentSample.Value;
        }
        std::lock_guard<std::mutex> lock(mutex);
        shown.push_back(frame);
    };
    auto lastShown = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return shown.empty() ? TShownFrame{} : shown.back();
    };
    f.SetProgramMode(pgReadout);
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgReadout);
    EXPECT_EQ(f.State().Modes.ProgramMode, pgReadout);
    EXPECT_EQ(link.Acquisition.ProgramMode.load(), pgReadout);
    link.Simulator.SetDistancePosition(100);
    ASSERT_TRUE(link.Signal.UruchomOdczytSygnalu());
    ASSERT_TRUE(link.Send.WyslijRamke(0xB0, 50, 0, 0));  // distance stream on
    ASSERT_TRUE(Pump([&] {
        const TShownFrame last = lastShown();
        return last.View.HasReadout && last.View.Page == pgReadout && last.Count == 100000;
    }));
    {
        // Distance: count / 4 · λ, divided by 16 (resolution) and by 2 (optics
        // type), negated (sign), plus the start point.
        const TShownFrame last = lastShown();
        const double mm = last.Count / 4 * last.View.Wavelength * 1e-6 / 16 / 2;
        EXPECT_NEAR(last.View.Value, -mm + 1.5, 1e-9);
        EXPECT_NEAR(last.View.Value, -100000 / 4.0 * 632.99 * 1e-6 / 32 + 1.5, 1e-3);
    }
    // A page change through the notebook reaches the signal thread too.
    f.MainNotebook->SetPageIndex(pgService);
    EXPECT_EQ(link.Acquisition.ProgramMode.load(), pgService);
    ASSERT_TRUE(Pump([&] { return lastShown().View.Page == pgService; }));

    // ---- the head falls silent: the link is closed and the controls say so
    ASSERT_TRUE(link.Send.WyslijRamke(0xB0, 51, 0, 0));  // distance stream off
    // The beam-position stream too: on the service page each of its frames
    // goes to the frame view through a synchronized call, and time-outs
    // while the receive thread is at it do not count.
    ASSERT_TRUE(link.Send.WyslijRamke(0xB0, 89, 0, 0));
    ASSERT_TRUE(Pump([&] { return link.LinkLossStops() == 1; }));
    EXPECT_FALSE(link.State.LinkConnected.load());
    EXPECT_TRUE(s.Connection().Controls.ConnectEnabled);
    EXPECT_FALSE(s.Connection().Controls.DisconnectEnabled);
    // Closed on its own: lost, not "Connection closed" as by the operator.
    EXPECT_EQ(s.Connection().Controls.StatusBarText, s.Language().GetLanguageText("InfoPolUtracone"));

    // ---- closing writes the link of this session
    f.Close();
    TIniFile ini(SettingsFile());
    EXPECT_EQ(ini.ReadString("Options", "Type_Connection", "?"), "0");
    EXPECT_EQ(ini.ReadString("Options", "Device_Name", "?"), "QMX50 Sim");
    EXPECT_EQ(ini.ReadString("Options", "COM_Connection", "?"), "");
    EXPECT_EQ(ini.ReadString("Options", "BT_Connection", "?"), "");
    EXPECT_EQ(ini.ReadString("Options", "BT_Name", "?"), "");
    EXPECT_EQ(ini.ReadString("Service Parameter", "XY_Averange", "?"), "8");
}

// The link kind of the file is the one the connection offers; with no link
// in use the next start offers the same link and device again.
TEST_F(ShellLinkTest, TheSavedLinkIsOfferedAndKeptWhenNoLinkWasUsed) {
    struct Case {
        int stored;
        uint8_t chosen;
        int choice;
    };
    const Case cases[] = {{0, lkUsb, lcUsb}, {1, lkBluetooth, lcBluetooth}, {2, lkWifi, lcWlan}, {3, lkNone, lcUsb}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        shell_.reset();
        TQmxApplication& s =
            Built("[Options]\nType_Connection=" + std::to_string(c.stored) + "\nDevice_Name=QMX50 far away\n", {});
        EXPECT_EQ(s.Link().State.ChosenLinkKind.load(), c.chosen);
        EXPECT_EQ(s.Connection().Controls.LinkChoice, c.choice);
        // No connection in this session.
        EXPECT_EQ(s.Link().State.LinkKind.load(), lkNone);
        s.MainForm()->Close();
        TIniFile ini(SettingsFile());
        EXPECT_EQ(ini.ReadString("Options", "Type_Connection", "?"), std::to_string(c.stored));
        EXPECT_EQ(ini.ReadString("Options", "Device_Name", "?"), "QMX50 far away");
    }
}

// The device search loads the communication library (the second loader
// gets 11); closing the window disconnects the Bluetooth client and unloads
// both (the second gets 12).
TEST_F(ShellLinkTest, TheSearchLoadsTheCommunicationLibraryAndTheCloseUnloadsIt) {
    // The program's own search: no radio (no stack until the wireless part
    // of the library), so only USB heads are listed; a pseudo-terminal
    // stands in for one.
    int master = -1, slave = -1;
    char name[128];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    const std::string extra = std::string(name) + "=QMX50";
    ::setenv("QMX_EXTRA_DEVICES", extra.c_str(), 1);
    std::ofstream(SettingsFile()) << kSettings;
    TQmxOptions o = folder_->Options(dialogs_, timers_, clock_, {});
    o.SearchDevices = nullptr;
    shell_ = std::make_unique<TQmxApplication>(std::move(o));
    shell_->ShowSplash();
    shell_->CreateMainForm();
    ::unsetenv("QMX_EXTRA_DEVICES");
    TQmxApplication& s = *shell_;
    std::vector<std::string> listed;
    for (int i = 0; i < s.Splash()->SplashListBox->Items().Count(); ++i)
        listed.push_back(s.Splash()->SplashListBox->Items()[i]);
    EXPECT_EQ(listed, std::vector<std::string>{"QMX50"});
    EXPECT_TRUE(dialogs_.Requests().empty());  // no error shown
    ::close(slave);
    ::close(master);
    EXPECT_TRUE(s.CommAPI1().Loaded());
    EXPECT_FALSE(s.CommAPI2().Loaded());
    EXPECT_EQ(s.Comm().LoadedApi(), &s.CommAPI1());
    EXPECT_EQ(s.CommRotaryClient().Transport(), trSerial);
    EXPECT_EQ(s.CommRotaryClient().SerialParams().BaudRateValue(), 9600u);
    EXPECT_EQ(s.CommRotaryClient().ConnectTimeout(), 20000u);
    const auto& log = s.LogLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "communication library load: 0 11"), log.end());

    s.MainForm()->Close();
    EXPECT_FALSE(s.CommAPI1().Loaded());
    EXPECT_EQ(s.Comm().LoadedApi(), nullptr);
    EXPECT_NE(std::find(log.begin(), log.end(), "communication library unload: 0 12"), log.end());
}

// A measurement file named on the command line: once the head has started
// up, the menu page gives way to the file's page, whose mode button is
// pressed and whose reader gets the full name.
TEST_F(ShellLinkTest, CommandLineFileOpensOnItsPageAfterTheStartUp) {
    std::ofstream(SettingsFile()) << kSettings;
    const std::string file = (folder_->Root / "Run.DT3").string();
    TQmxOptions o = folder_->Options(dialogs_, timers_, clock_, [] { return std::vector<std::string>{"QMX50 Sim"}; });
    o.Arguments = {file};
    shell_ = std::make_unique<TQmxApplication>(std::move(o));
    shell_->ShowSplash();
    shell_->CreateMainForm();
    TMainForm& f = *shell_->MainForm();
    // No such file: the velocity page's reader says so.
    dialogs_.AnswerMessage(mrOk);
    shell_->Splash()->SplashButton1->UserClick();
    shell_->ChooseStartupDevice([this] { timers_.Advance(10); });
    ASSERT_TRUE(Pump([&] { return f.MainNotebook->GetPageIndex() == pgVelocity && dialogs_.PendingAnswers() == 0; }));
    EXPECT_TRUE(f.MenuItem("PlikMenuItem")->GetVisible());
    ASSERT_FALSE(dialogs_.Requests().empty());
    EXPECT_EQ(dialogs_.Requests().back().Text, shell_->Language().GetLanguageText("ErrBladOdczPlikDane"));
    EXPECT_TRUE(dialogs_.Failures().empty());

    // Back on the menu page acquisition stops, then the head is told 87,
    // then 50 with p2 = 1.
    std::mutex mutex;
    std::vector<std::string> sent;
    THeadLink& link = shell_->Link();
    link.Send.OnSentFrameTrace = [&](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        sent.push_back(line.substr(line.find(' ') + 1, 21));
    };
    link.Send.SetTraceFlags({true, true, true, true, true});
    f.SetProgramMode(pgMenu);
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(sent.end() - 2, sent.end()),
              (std::vector<std::string>{"AA,B0,57,00,00,00,00,", "AA,B0,32,00,00,00,01,"}));
    EXPECT_FALSE(f.MenuItem("PlikMenuItem")->GetVisible());
}

}  // namespace
}  // namespace qmx
