// The shell under virtual time: the splash screen's device choice through its
// real controls, the main window's creation and close in their order, the
// machine names, the window size, the language switch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <thread>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "app/simulator_form.h"
#include "app/splash_screen.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/export/export_dialog.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/functions.h"
#include "charts/engine/series_types.h"
#include "config/machine_tables.h"
#include "core/controls/display_controls.h"
#include "core/controls/lock_dialogs.h"
#include "core/form_resizer.h"
#include "core/recording_mode_operations.h"
#include "link/head_link.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "platform/components/inifiles.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/png_image_list.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"
#include "reports/engine/rp_engine.h"
#include "reports/engine/rp_evaluator.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiSession();
        folder_ = std::make_unique<test::TShellFolder>("qmx_shell_");
        work_ = folder_->Root / "work";
        fs::create_directories(work_);
    }
    void TearDown() override {
        shell_.reset();
        folder_.reset();
    }

    std::string SettingsFile() const { return folder_->SettingsFile(); }
    void WriteSettings(const std::string& text) { std::ofstream(SettingsFile()) << text; }

    // The application with scripted dialogs, virtual timers and clock, and a
    // device search that finds `devices` (selecting the saved name).
    TQmxApplication& Make() {
        TQmxOptions o = folder_->Options(dialogs_, timers_, clock_, [this] { return devices_; });
        o.Link.Connect = [this] { trace_.push_back("Connect"); };
        o.Link.StartHeadStartup = [this] { trace_.push_back("StartHeadStartup@" + std::to_string(timers_.Now())); };
        o.Link.StopAcquisition = [this] {
            trace_.push_back("StopAcquisition");
            return true;
        };
        o.Link.Disconnect = [this] { trace_.push_back("Disconnect"); };
        o.Sleep = [this](int ms) { trace_.push_back("Sleep " + std::to_string(ms)); };
        o.SimulatorWithoutHead = simulatorWithoutHead_;
        shell_ = std::make_unique<TQmxApplication>(std::move(o));
        return *shell_;
    }

    // Splash shown and main window built, as the program does before the
    // device choice.
    TQmxApplication& Built() {
        TQmxApplication& s = Make();
        s.ShowSplash();
        s.CreateMainForm();
        return s;
    }

    // One 10 ms wait: the timers advance; `at` runs the operator's action
    // when the virtual time reaches its key.
    std::function<void()> Steps(std::map<int64_t, std::function<void()>> at = {}) {
        return [this, at] {
            timers_.Advance(10);
            auto it = at.find(timers_.Now());
            if (it != at.end()) it->second();
        };
    }

    bool Traced(const std::string& what) const { return std::find(trace_.begin(), trace_.end(), what) != trace_.end(); }

    std::unique_ptr<test::TShellFolder> folder_;
    fs::path work_;
    TScriptedDialogs dialogs_;
    TManualTimerSource timers_;
    TFakeClock clock_{1000, 45658.5};  // a day in 2025
    std::vector<std::string> devices_;
    std::vector<std::string> trace_;
    TRecordingModeOperations recordedPages_;
    std::unique_ptr<TQmxApplication> shell_;
    bool simulatorWithoutHead_ = false;
};

// ---- splash screen -----------------------------------------------------------------

TEST_F(ShellTest, SplashIsBorderlessCentredAndTranslatedAtShow) {
    TQmxApplication& s = Make();
    s.ShowSplash();
    TSplashScreen& sp = *s.Splash();
    EXPECT_EQ(sp.GetClientWidth(), kSplashClientWidth);
    EXPECT_EQ(sp.GetClientHeight(), kSplashClientHeight);
    EXPECT_EQ(sp.GetBorderStyle(), bsNone);
    EXPECT_EQ(sp.GetPosition(), poScreenCenter);
    EXPECT_TRUE(sp.KeyPreview);
    EXPECT_EQ(sp.SplashButton1->GetCaption(), "Simulator [F5]");
    EXPECT_EQ(sp.SplashWstepLabel->GetCaption(), "Connecting to the system...");
    EXPECT_EQ(sp.SplashLabel->GetCaption(), "QMX software ver. 7.9.19");
    EXPECT_EQ(sp.SplashTypPolaczeniaRadioGroup->Items().Count(), 3);
    EXPECT_EQ(sp.SplashTypPolaczeniaRadioGroup->Items()[1], "USB");
    EXPECT_FALSE(sp.SplashTypPolaczeniaRadioGroup->GetEnabled());
    EXPECT_EQ(sp.SplashBitBtn->GetCaption(), "\u25BE");
}

TEST_F(ShellTest, SplashReadsTheLanguageBeforeTheMainWindow) {
    WriteSettings("[Options]\nLanguage=pl\n");
    TQmxApplication& s = Make();
    s.ShowSplash();
    EXPECT_EQ(s.Splash()->SplashButton1->GetCaption(), "Symulator [F5]");
    EXPECT_EQ(s.Splash()->SplashWstepLabel->GetCaption(), "\u0141\u0105czenie z systemem...");
}

TEST_F(ShellTest, SavedDeviceAtIndexTwoCountsDownInTheLabelAndConnectsAtSixSeconds) {
    devices_ = {"QMX50-BT 1", "QMX50-BT 2", "QMX50 USB"};
    WriteSettings("[Options]\nDevice_Name=QMX50 USB\n");
    TQmxApplication& s = Built();
    TSplashScreen& sp = *s.Splash();
    ASSERT_EQ(sp.SplashListBox->GetItemIndex(), 2);
    std::vector<std::string> digits;
    std::string last;
    auto step = [&] {
        timers_.Advance(10);
        const std::string d = sp.SplashWstepLabel2->GetCaption();
        if (d != last) digits.push_back(d), last = d;
    };
    EXPECT_EQ(s.ChooseStartupDevice(step), TStartupDeviceChoice::TOutcome::Connect);
    EXPECT_EQ(digits, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
    EXPECT_EQ(sp.DeviceChoice()->Reason(), TStartupDeviceChoice::TReason::Countdown);
    EXPECT_EQ(timers_.Now(), 6000);
    EXPECT_EQ(sp.GetClientHeight(), kSplashExpandedHeight);  // expanded while waiting
    EXPECT_TRUE(sp.SplashTypPolaczeniaRadioGroup->GetEnabled());
    EXPECT_EQ(trace_, (std::vector<std::string>{"Connect", "StartHeadStartup@6000"}));
}

TEST_F(ShellTest, OperatorActionsDecideTheChoice) {
    struct Case {
        const char* name;
        std::function<void(TSplashScreen&)> act;
        TStartupDeviceChoice::TReason reason;
        bool connects;
    };
    const Case cases[] = {
        {"skip button", [](TSplashScreen& sp) { sp.SplashAnulujButton->UserClick(); },
         TStartupDeviceChoice::TReason::SkipButton, false},
        {"connect button", [](TSplashScreen& sp) { sp.SplashPolaczButton->UserClick(); },
         TStartupDeviceChoice::TReason::ConnectButton, true},
        {"F5 through the window's key preview",
         [](TSplashScreen& sp) {
             uint16_t key = vk::F5;
             sp.SplashListBox->DoKeyDown(key, {});
         },
         TStartupDeviceChoice::TReason::Simulation, true},
        {"simulator button", [](TSplashScreen& sp) { sp.SplashButton1->UserClick(); },
         TStartupDeviceChoice::TReason::Simulation, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices_ = {};
        trace_.clear();
        shell_.reset();
        timers_ = TManualTimerSource();
        TQmxApplication& s = Built();
        TSplashScreen& sp = *s.Splash();
        s.ChooseStartupDevice(Steps({{2000, [&] { c.act(sp); }}}));
        EXPECT_EQ(sp.DeviceChoice()->Reason(), c.reason);
        EXPECT_EQ(Traced("Connect"), c.connects);
        EXPECT_TRUE(Traced("StartHeadStartup@" + std::to_string(timers_.Now())));
        EXPECT_LE(timers_.Now(), 2010);
        if (c.reason == TStartupDeviceChoice::TReason::Simulation) {
            EXPECT_TRUE(s.Link().State.SimulationMode);
            EXPECT_FALSE(sp.SplashButton1->GetEnabled());
            EXPECT_TRUE(sp.SplashButton1->Font().GetStyle().Contains(fsBold));
        }
    }
}

// The run command of a machine without a head: the simulator is chosen as F5
// would choose it, at once, and the head start-up follows.
TEST_F(ShellTest, SimulatorWithoutHeadChoosesTheSimulatorAtOnceWhenNoHeadIsAttached) {
    simulatorWithoutHead_ = true;
    TQmxApplication& s = Built();
    ASSERT_FALSE(s.Link().HeadAttached()) << "a head is attached to this machine";
    s.ChooseStartupDevice(Steps());
    EXPECT_EQ(s.Splash()->DeviceChoice()->Reason(), TStartupDeviceChoice::TReason::Simulation);
    EXPECT_LE(timers_.Now(), 10);
    EXPECT_TRUE(s.Link().State.SimulationMode);
    EXPECT_TRUE(Traced("Connect"));
    EXPECT_FALSE(s.Splash()->SplashButton1->GetEnabled());
}

TEST_F(ShellTest, OneDeviceConnectsAtOnceAndNoDecisionEndsAfterAMinute) {
    devices_ = {"QMX50 USB"};
    {
        TQmxApplication& s = Built();
        s.ChooseStartupDevice(Steps());
        EXPECT_EQ(timers_.Now(), 0);
        EXPECT_EQ(trace_, (std::vector<std::string>{"Connect", "StartHeadStartup@0"}));
        EXPECT_EQ(s.Splash()->GetClientHeight(), kSplashClientHeight);  // never expanded
    }
    devices_ = {};
    trace_.clear();
    shell_.reset();
    TQmxApplication& s = Built();
    s.ChooseStartupDevice(Steps());
    EXPECT_EQ(s.Splash()->DeviceChoice()->Reason(), TStartupDeviceChoice::TReason::TimedOut);
    EXPECT_GE(timers_.Now(), 60000);
    EXPECT_LE(timers_.Now(), 60010);
    EXPECT_FALSE(Traced("Connect"));
}

TEST_F(ShellTest, ConnectionTypeFilterReloadsTheListFromTheFullCopy) {
    devices_ = {"QMX50-BT 1", "QMX50-BT 2", "QMX50 USB A", "QMX50 USB B"};
    TQmxApplication& s = Built();
    // The search found the first two over Bluetooth.
    s.Link().Connection.BluetoothDeviceNames = {"QMX50-BT 1", "QMX50-BT 2"};
    TSplashScreen& sp = *s.Splash();
    auto listed = [&] {
        std::vector<std::string> v;
        for (int i = 0; i < sp.SplashListBox->Items().Count(); ++i) v.push_back(sp.SplashListBox->Items()[i]);
        return v;
    };
    std::vector<std::vector<std::string>> seen;
    std::vector<int> kinds;
    s.ChooseStartupDevice(Steps({
        {100,
         [&] {
             sp.SplashTypPolaczeniaRadioGroup->UserSelect(1);
             seen.push_back(listed());
             kinds.push_back(s.Link().State.ChosenLinkKind);
         }},
        {200,
         [&] {
             sp.SplashTypPolaczeniaRadioGroup->UserSelect(2);
             seen.push_back(listed());
             kinds.push_back(s.Link().State.ChosenLinkKind);
         }},
        {300,
         [&] {
             sp.SplashTypPolaczeniaRadioGroup->UserSelect(0);
             seen.push_back(listed());
             kinds.push_back(s.Link().State.ChosenLinkKind);
         }},
        {400, [&] { sp.SplashAnulujButton->UserClick(); }},
    }));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::vector<std::string>{"QMX50 USB A", "QMX50 USB B"}));
    EXPECT_EQ(seen[1], (std::vector<std::string>{"QMX50-BT 1", "QMX50-BT 2"}));
    EXPECT_EQ(seen[2], devices_);
    EXPECT_EQ(kinds, (std::vector<int>{lkUsb, lkBluetooth, lkBluetooth}));  // "all" leaves the kind
}

// ---- main window creation ------------------------------------------------------------

TEST_F(ShellTest, CreationRunsEveryStepWithSplashProgressOneToTen) {
    TQmxApplication& s = Make();
    s.ShowSplash();
    std::vector<int> progress;
    // The bar's positions as the steps set them.
    auto* bar = s.Splash()->SplashProgressBar;
    s.CreateMainForm();
    TMainForm& f = *s.MainForm();
    EXPECT_TRUE(f.CreationReport().Complete()) << ::testing::PrintToString(f.CreationReport().Failed);
    const auto& ran = f.CreationReport().Ran;
    ASSERT_EQ(ran.size(), MainFormCreationSteps().Steps().size());
    for (size_t i = 0; i < ran.size(); ++i) {
        EXPECT_EQ(ran[i], MainFormCreationSteps().Steps()[i].Name);
        if (MainFormCreationSteps().Steps()[i].Progress)
            progress.push_back(MainFormCreationSteps().Steps()[i].Progress);
    }
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(bar->GetPosition(), 10);
    EXPECT_EQ(s.App().MainForm(), &f);  // not the splash
    EXPECT_EQ(s.App().Title, "QMX50-3D");
}

TEST_F(ShellTest, TheReportEngineWorksWithTheApplicationsServices) {
    TQmxApplication& s = Make();
    TRpEngine& engine = s.ReportEngine();
    EXPECT_EQ(&engine.Printers(), &s.Printers());
    EXPECT_EQ(&engine.Dialogs(), &s.Dialogs());
    EXPECT_EQ(&engine.Dispatcher(), static_cast<IDispatcher*>(&s.App().Dispatcher()));
    EXPECT_EQ(&engine.TempFolder(), &s.TempFolder());
    EXPECT_EQ(engine.Application(), &s.App());
    EXPECT_FALSE(engine.PageFileLoaded);
    EXPECT_EQ(engine.ExportFilters().FilterText(), "BandReport file (*.BRP)|*.BRP");
}

// The chart editor's export sends and opens its files from the program's
// own temporary folder: without it those buttons would never be offered.
TEST_F(ShellTest, TheChartEditorsExportWorksInTheProgramsTemporaryFolder) {
    TQmxApplication& s = Make();
    EXPECT_EQ(s.ChartEditor().TempFolder, &s.TempFolder());
    ASSERT_NE(s.ChartEditor().Desktop, nullptr);
    EXPECT_TRUE(s.ChartEditor().Desktop->Open);
    EXPECT_TRUE(s.ChartEditor().Desktop->Mail);
}

// The engine is made for the first report; its start-time variables still
// tell when the program started, not when that report was asked for.
TEST_F(ShellTest, TheReportEngineMadeLaterKeepsTheProgramsStartTime) {
    clock_.SetNow(45658.5);  // noon
    TQmxApplication& s = Make();
    clock_.SetNow(45659.75);  // the next day, evening
    const TDateTime start = s.ReportEngine().Expressions().AppStart();
    EXPECT_GE(start, 45658.5);
    EXPECT_LT(start, 45658.6);
}

// A settings file the program cannot read (here a folder of that name) is
// named at the start; at the exit the settings it cannot write are named
// again and the operator chooses: No writes them to a file he picks.
TEST_F(ShellTest, SettingsNotReadOrWrittenAreNamedAndTheOperatorChooses) {
    fs::create_directories(SettingsFile());
    dialogs_.AnswerMessage(mrOk);
    TQmxApplication& s = Built();
    TMainForm& f = *s.MainForm();
    ASSERT_FALSE(dialogs_.Requests().empty());
    const auto& told = dialogs_.Requests().front();
    EXPECT_EQ(told.Kind, TDialogKind::MessageBox);
    EXPECT_NE(told.Text.find(SettingsFile()), std::string::npos) << told.Text;
    EXPECT_NE(told.Text.find("could not be read"), std::string::npos) << told.Text;

    f.State().Modes.PositioningMethod = 1;
    const std::string elsewhere = (folder_->Root / "elsewhere.ini").string();
    dialogs_.AnswerMessage(mrNo).AnswerSave(elsewhere);
    const size_t before = dialogs_.Requests().size();
    f.Close();
    ASSERT_GE(dialogs_.Requests().size(), before + 2);
    const auto& asked = dialogs_.Requests()[before];
    EXPECT_NE(asked.Text.find(SettingsFile()), std::string::npos) << asked.Text;
    EXPECT_EQ(asked.Buttons, TMsgButtons::YesNoCancel);
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
    EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
    ASSERT_TRUE(fs::exists(elsewhere));
    TIniFile written(elsewhere);
    EXPECT_FALSE(written.ReadString("Options", "Language", "").empty());
}

TEST_F(ShellTest, MainWindowHoldsTheNamedComponents) {
    TQmxApplication& s = Built();
    TMainForm& f = *s.MainForm();
    // The report page's machine lists come with the page, made on its first visit.
    ASSERT_NE(f.PositioningReportWindow(), nullptr);
    for (const char* name : {"MainNotebook",
                             "MainMenu",
                             "OpenDialog",
                             "SaveDialog",
                             "PrintDialog",
                             "PlikListaMenuItem",
                             "WstepLabel",
                             "MenuWersjaLabel",
                             "PozycjonowanieRaportMaszynaComboBox",
                             "PozycjonowanieRaportMaszynaXComboBox",
                             "PozycjonowanieRaportMaszynaYComboBox",
                             "SerwisNazwaKatalogLabel",
                             "SerwisUstawieniaWspWollastonValueLabel",
                             "LinioweStatusBar",
                             "PozycjonowanieStanStatusBar",
                             "PredkoscStanStatusBar",
                             "ProstoliniowoscStanStatusBar",
                             "MapaPlaskosciStanStatusBar",
                             "FFTStanStatusBar",
                             "MPSStanStatusBar",
                             "DynamicStanStatusBar"})
        EXPECT_NE(f.FindComponent(name), nullptr) << name;
    for (const TMainTimerInfo& t : MainTimers()) {
        auto* timer = dynamic_cast<TTimer*>(f.FindComponent(t.Name));
        ASSERT_NE(timer, nullptr) << t.Name;
        EXPECT_EQ(timer->GetInterval(), t.IntervalMs) << t.Name;
        EXPECT_EQ(timer->GetEnabled(), t.EnabledAtStart) << t.Name;
    }
    ASSERT_EQ(f.MainNotebook->PageCount(), kMainPageCount);
    for (const TMainPageInfo& p : MainPages()) EXPECT_EQ(f.MainNotebook->Pages()[p.Index], p.Name);
    EXPECT_EQ(f.StateStatusBar(pgPositioningReport), f.FindComponent("PozycjonowanieStanStatusBar"));
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgIntro);

    // The recent-file items right after PlikListaMenuItem.
    TMenuItem& file = *f.PlikMenuItem;
    const int at = f.PlikListaMenuItem->MenuIndex();
    for (int i = 0; i < kRecentFileMenuItems; ++i) {
        TMenuItem* item = file.Items(at + i + 1);
        EXPECT_EQ(item->GetName(), "Plik" + std::to_string(i) + "MainMenu");
        EXPECT_EQ(item->GetCaption(), "Plik_" + std::to_string(i));
        // Opening the file of the item's hint (tests/app/test_file_menu.cpp).
        EXPECT_TRUE(item->OnClick);
    }
    EXPECT_EQ(file.Items(file.Count() - 1), f.KoniecMenuItem);

    EXPECT_EQ(f.GetCaption(), "QMX50-3D Laser Measuring System");
    EXPECT_EQ(f.SerwisUstawieniaWspWollastonValueLabel->GetCaption(), "31.00");  // default coefficient
    EXPECT_EQ(f.State().Fields.GridScrollMargin, 22);
    ASSERT_NE(f.State().Data(), nullptr);
    EXPECT_EQ(f.State().Fields.ModeFolders[0], s.Paths().ProgramFolder() + "Measurement results/");
}

// The dynamic page's CRC pictures: a green tick and a red cross, soft-edged
// on a transparent ground, and the native list in step with them.
TEST_F(ShellTest, MainWindowHoldsTheTwoCrcPictures) {
    TQmxApplication& s = Built();
    TMainForm& f = *s.MainForm();
    // Made with the dynamic page, on its first visit.
    ASSERT_NE(f.DynamicPage(), nullptr);
    TPngImageList* list = f.DynamicCRCPngImageList;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(f.FindComponent("DynamicCRCPngImageList"), list);
    EXPECT_EQ(list->GetWidth(), 32);
    EXPECT_EQ(list->GetHeight(), 32);
    ASSERT_EQ(list->Count(), 2);
    struct Case {
        const char* name;
        int dominant;  // 1 green, 0 red: the channel the strokes are coloured by
        int midX, midY;  // a point on a stroke
    };
    const Case cases[] = {{"button-ok1", 1, 13, 22}, {"button-cancel1", 0, 16, 16}};
    for (int i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const TPngImageCollectionItem* item = list->PngImages().GetItem(i);
        EXPECT_EQ(item->Name, c.name);
        EXPECT_EQ(item->GetBackground(), clWindow);
        ASSERT_NE(item->PngImage(), nullptr);
        const TBitmap& pic = *item->PngImage();
        ASSERT_EQ(pic.GetWidth(), 32);
        ASSERT_EQ(pic.GetHeight(), 32);
        const std::vector<uint32_t> px = pic.ToArgb();
        auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 32 + x]; };
        EXPECT_EQ(at(c.midX, c.midY) >> 24, 255u);
        const int red = (at(c.midX, c.midY) >> 16) & 0xFF, green = (at(c.midX, c.midY) >> 8) & 0xFF;
        EXPECT_GT(c.dominant == 1 ? green : red, 2 * (c.dominant == 1 ? red : green));
        for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) EXPECT_EQ(at(x, y) >> 24, 0u);
        const auto soft =
            std::count_if(px.begin(), px.end(), [](uint32_t p) { return (p >> 24) > 0 && (p >> 24) < 255; });
        const auto solid = std::count_if(px.begin(), px.end(), [](uint32_t p) { return (p >> 24) == 255; });
        EXPECT_GT(soft, 20);
        EXPECT_GT(solid, 60);
        TIcon native;
        ASSERT_TRUE(list->GetIcon(i, native));
        EXPECT_EQ(native.Image()->ToArgb(), px);
    }
}

TEST_F(ShellTest, FormShowSetsVersionNoticeAndProgramFolder) {
    TQmxApplication& s = Built();
    TMainForm& f = *s.MainForm();
    f.Show();
    EXPECT_EQ(f.MenuWersjaLabel->GetCaption(), "Ver. 7.9.19");
    EXPECT_EQ(f.MenuFirmaLabel->GetCaption(), "Copyright \u00A9 2002-2025 All rights reserved.");
    EXPECT_EQ(f.SerwisNazwaKatalogLabel->GetCaption(), "Program: " + s.Paths().ProgramFolder());
}

TEST_F(ShellTest, HeadStartupEndMovesFromTheIntroToTheMenuOnlyFromTheIntro) {
    TQmxApplication& s = Built();
    TMainForm& f = *s.MainForm();
    trace_.clear();
    f.LoadTerminated();
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgMenu);
    EXPECT_EQ(f.State().Modes.ProgramMode, pgMenu);
    EXPECT_EQ(trace_, (std::vector<std::string>{"StopAcquisition"}));  // the menu page stops the head
    f.MainNotebook->SetPageIndex(pgReadout);
    f.LoadTerminated();
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgReadout);
    // The mode buttons' stand-ins show their pages.
    f.MainNotebook->SetPageIndex(pgMenu);
    f.MenuPozycjonowanieBitBtn->UserClick();
    EXPECT_EQ(f.State().Modes.ProgramMode, pgPositioning);
}

// ---- machine names ---------------------------------------------------------------------

TEST_F(ShellTest, MachineNamesFillAllThreeBoxesAndTheRememberedNameGivesTheIndex) {
    {
        // A name twice can only come from a database stored before names
        // were kept unique: written here directly.
        const TProgramPaths paths =
            TProgramPaths::ForExecutable((folder_->Program / "qmx").string(), (folder_->Root / "user").string());
        TDatabase db;
        ForceDirectories(ExtractFilePath(paths.WritablePath(kMachineDatabaseFile)));
        db.Open(paths.WritablePath(kMachineDatabaseFile));
        db.CreateTable(kMachineTableNames[0], MachineTableFields());
        for (const char* name : {"Mill A", "Lathe", "Mill A", "Router"})
            db.ExecSQL("INSERT INTO \"machines\" (\"Machine_name\") VALUES (?)", {name});
        db.Close();
    }
    TQmxApplication& s = Built();
    TMainForm& f = *s.MainForm();
    // The tables open at their first use, and their opening fills the lists.
    ASSERT_TRUE(s.MachineTables().Active());
    const auto& boxes = f.PositioningReportWindow()->MachineLists;
    for (TComboBox* c : boxes) {
        ASSERT_EQ(c->Items().Count(), 4);
        EXPECT_EQ(c->Items()[3], "Router");
        EXPECT_EQ(c->GetItemIndex(), 0);  // nothing remembered
    }
    f.PositioningReportWindow()->MachineLists[0]->SetItemIndex(0);  // "Mill A": rows 0 and 2
    f.ReadMachineNames();
    for (TComboBox* c : boxes) EXPECT_EQ(c->GetItemIndex(), 2);  // the last match wins
    f.PositioningReportWindow()->MachineLists[0]->SetItemIndex(3);
    f.ReadMachineNames();
    for (TComboBox* c : boxes) EXPECT_EQ(c->GetItemIndex(), 3);
    EXPECT_TRUE(f.PositioningReportWindow()->MachineLists[0]->GetEnabled());
}

TEST_F(ShellTest, UnusableMachineTablesDisableTheMachineChoiceAndStartUpGoesOn) {
    // The database's place is a folder: it cannot be opened.
    fs::create_directories(folder_->Program / kMachineDatabaseFile / "x");
    // Said at the start, naming the file; No goes on without the tables.
    dialogs_.AnswerMessage(mrNo);
    TQmxApplication& s = Built();
    TMainForm& f = *s.MainForm();
    EXPECT_TRUE(f.CreationReport().Complete());
    EXPECT_FALSE(s.MachineTables().Active());
    EXPECT_FALSE(f.PositioningReportWindow()->MachineLists[0]->GetEnabled());
    s.App().ProcessMessages();
    ASSERT_EQ(dialogs_.PendingAnswers(), 0u);
    const std::string told = dialogs_.Requests().back().Text;
    EXPECT_NE(told.find(kMachineDatabaseFile), std::string::npos) << told;
}

// SQLite's start is not paid at every start: with no older tables to take
// over, the database is opened by the first use (here the menu command that
// reads the names again), not by the start.
TEST_F(ShellTest, WithoutOlderTablesTheMachineTablesOpenAtTheirFirstUse) {
    const TProgramPaths paths =
        TProgramPaths::ForExecutable((folder_->Program / "qmx").string(), (folder_->Root / "user").string());
    const fs::path db = paths.WritablePath(kMachineDatabaseFile);
    TQmxApplication& s = Built();
    TMainForm& f = *s.MainForm();
    EXPECT_TRUE(f.CreationReport().Complete());
    EXPECT_FALSE(fs::exists(db));
    TComboBox& list = *f.PositioningReportWindow()->MachineLists[0];
    EXPECT_EQ(list.Items().Count(), 0);
    f.ReadMachineNames();
    EXPECT_TRUE(fs::exists(db));
    EXPECT_TRUE(list.GetEnabled());
    // Machines added meanwhile show at the next reading.
    s.MachineTables().AddMachine(0, "Mill B");
    s.MachineTables().AddMachine(0, "Lathe");
    f.ReadMachineNames();
    ASSERT_EQ(list.Items().Count(), 2);
    EXPECT_EQ(list.Items()[1], "Lathe");
    EXPECT_EQ(list.GetItemIndex(), 0);
}

// The Paradox library and the dozen libraries it pulls in are loaded only
// when an import is due, not at every start.
TEST_F(ShellTest, StartUpWithoutOlderMachineTablesLoadsNoParadoxLibrary) {
    Built();
    std::ifstream maps("/proc/self/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    ASSERT_NE(mapped.find("libQt6Widgets"), std::string::npos);  // the list is read
    EXPECT_EQ(mapped.find("/libpx.so"), std::string::npos);
    EXPECT_EQ(mapped.find("/libgsf-1.so"), std::string::npos);
}

TEST_F(ShellTest, OlderMachineTablesNotTakenOverAreReportedInAnErrorBox) {
    struct Case {
        const char* name;
        const char* library;
        const char* expected;  // a part of the box's text
    };
    const Case cases[] = {
        {"library missing", "libqmx-no-such-paradox.so.0",
         "the library that reads them (libpx.so.0) is not installed. Install the pxlib1 package"},
        {"damaged file", kParadoxLibraryFile, "Error while reading the data file!\nCannot read "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(folder_->Program / "machines.DB", std::ios::binary) << std::string(3000, '\x7f');
        dialogs_ = TScriptedDialogs();
        dialogs_.AnswerMessage(mrOk);
        TQmxApplication& s = Make();
        s.MachineTables().ParadoxLibraryFile = c.library;
        s.ShowSplash();
        s.CreateMainForm();
        EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
        ASSERT_EQ(dialogs_.Requests().size(), 1u);
        EXPECT_NE(dialogs_.Requests()[0].Text.find(c.expected), std::string::npos) << dialogs_.Requests()[0].Text;
        EXPECT_EQ(dialogs_.Requests()[0].Icon, TMsgIcon::Error);
        // The program goes on with the (empty) tables.
        EXPECT_TRUE(s.MainForm()->PositioningReportWindow()->MachineLists[0]->GetEnabled());
        shell_.reset();  // the failed import left nothing: the next start tries again
    }
}

// ---- window size ---------------------------------------------------------------------------

TEST_F(ShellTest, WindowSizeFromTheSettings) {
    struct Case {
        const char* settings;
        TWindowState state;
        int width, height;
        bool storedMaximized;
    };
    TQmxApplication& probe = Make();
    const int sw = probe.App().Screen().Width(), sh = probe.App().Screen().Height();
    shell_.reset();
    ASSERT_GE(sw, 640);
    ASSERT_GE(sh, 480);
    const std::string larger =
        "[Options]\nDisplay_Auto_Resolution=0\nDisplay_Width=" + std::to_string(std::min(sw + 100, 4000)) +
        "\nDisplay_Height=" + std::to_string(std::min(sh + 100, 3000)) + "\n";
    const Case cases[] = {
        {"[Options]\nDisplay_Auto_Resolution=1\n", wsMaximized, 800, 600, true},
        // The window's least size is 800 × 600: a smaller one grows to it.
        {"[Options]\nDisplay_Auto_Resolution=0\nDisplay_Width=640\nDisplay_Height=480\n", wsNormal, 800, 600, false},
        {"[Options]\nDisplay_Auto_Resolution=0\nDisplay_Width=800\nDisplay_Height=600\n", wsNormal, 800, 600, false},
        {larger.c_str(), wsMaximized, 800, 600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        shell_.reset();
        WriteSettings(c.settings);
        TQmxApplication& s = Built();
        TMainForm& f = *s.MainForm();
        EXPECT_EQ(f.GetWindowState(), c.state);
        if (c.state == wsNormal) {
            EXPECT_EQ(f.GetWidth(), c.width);
            EXPECT_EQ(f.GetHeight(), c.height);
        }
        EXPECT_EQ(f.State().Fields.WindowMaximized, c.storedMaximized);
        // The maximized state is what the settings file gets back.
        f.Close();
        TIniFile ini(SettingsFile());
        EXPECT_EQ(ini.ReadString("Options", "Display_Auto_Resolution", "?"), c.storedMaximized ? "1" : "0");
    }
}

// The operator's size and state are what the settings file gets at the
// close: 1100 × 750 left normal, then a maximized window.
TEST_F(ShellTest, TheWindowsSizeAndStateAreWhatTheSettingsFileGets) {
    WriteSettings("[Options]\nDisplay_Auto_Resolution=0\nDisplay_Width=800\nDisplay_Height=600\n");
    TMainForm& f = *Built().MainForm();
    f.Show();
    f.OperatorResize(1100, 750);
    EXPECT_EQ(f.GetWidth(), 1100);
    EXPECT_EQ(f.GetHeight(), 750);
    f.Close();
    {
        TIniFile ini(SettingsFile());
        EXPECT_EQ(ini.ReadString("Options", "Display_Width", "?"), "1100");
        EXPECT_EQ(ini.ReadString("Options", "Display_Height", "?"), "750");
        EXPECT_EQ(ini.ReadString("Options", "Display_Auto_Resolution", "?"), "0");
    }
    shell_.reset();
    TMainForm& g = *Built().MainForm();
    g.Show();
    g.SetWindowState(wsMaximized);
    test::PumpUntil(
        *shell_, [&] { return g.GetWindowState() == wsMaximized; }, 2000);
    g.Close();
    TIniFile ini(SettingsFile());
    EXPECT_EQ(ini.ReadString("Options", "Display_Auto_Resolution", "?"), "1");
}

// On every resize the form resizer scales each control from the layout of
// the window's design size (800 × 600), fonts by the height ratio; then the
// pages' rows follow: the menu page is laid out for the new width, the
// page's state bar is 19 px × the height ratio (truncated), the string
// grids' fonts 10 pt × the height ratio; the window never gets smaller than
// its design size.
TEST_F(ShellTest, TheFormResizerScalesTheControlsAndThePagesRowsFollow) {
    WriteSettings("[Options]\nDisplay_Auto_Resolution=0\nDisplay_Width=800\nDisplay_Height=600\n");
    TMainForm& f = *Built().MainForm();
    ASSERT_EQ(f.GetWidth(), 800);
    // The connection tab's button as designed; the tab comes with the
    // service page, made on its first visit after the resize below.
    const TResizerBounds designed{168, 52, 100, 28};
    const int labelFont = f.MenuWersjaLabel->Font().GetSize();
    f.SetProgramMode(pgMenu);

    f.OperatorResize(1100, 750);  // ratios 1.375 and 1.25
    ASSERT_EQ(f.SerwisPolaczeniePolaczButton, nullptr);
    ASSERT_TRUE(f.PageMadeOnDemand(pgService));
    TControl& connect = *f.SerwisPolaczeniePolaczButton;
    EXPECT_EQ(connect.GetLeft(), static_cast<int>(Round(designed.Left * 1.375)));
    EXPECT_EQ(connect.GetTop(), static_cast<int>(Round(designed.Top * 1.25)));
    EXPECT_EQ(connect.GetWidth(), static_cast<int>(Round(designed.Width * 1.375)));
    EXPECT_EQ(connect.GetHeight(), static_cast<int>(Round(designed.Height * 1.25)));
    EXPECT_EQ(f.MenuWersjaLabel->Font().GetSize(), ResizedFontSize(1.25, labelFont, 8, 120));
    const int v = (f.ClientWidth() - 80) / 4;
    EXPECT_EQ(f.MenuLinioweBitBtn->GetLeft(), 16);
    EXPECT_EQ(f.MenuLinioweBitBtn->GetWidth(), v);
    EXPECT_EQ(f.RotaryBitBtn->GetLeft(), 3 * v + 64);
    EXPECT_EQ(f.MenuKonfiguracjaBitBtn->GetWidth(), 5 * v / 6);
    // Made after the resize, the service page's grids follow it too.
    auto* grid = dynamic_cast<TControl*>(f.FindComponent("SerwisWyslaneStringGrid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Font().GetSize(), 12);

    // 1000 × 780 on the readout page: height ratio 1.3, the bar 24 px
    // (19 × 1.3 = 24.7, truncated), the grids 13 pt.
    f.SetProgramMode(pgReadout);
    f.OperatorResize(1000, 780);
    EXPECT_EQ(f.StateStatusBar(pgReadout)->GetHeight(), 24);
    EXPECT_EQ(grid->Font().GetSize(), 13);
    // The same on the velocity page for its own bar.
    f.SetProgramMode(pgVelocity);
    f.OperatorResize(1000, 840);  // 1.4: 26.6
    EXPECT_EQ(f.StateStatusBar(pgVelocity)->GetHeight(), 26);

    // Smaller than designed: back to 800 × 600 and the designed layout.
    f.OperatorResize(700, 500);
    EXPECT_EQ(f.GetWidth(), 800);
    EXPECT_EQ(f.GetHeight(), 600);
    EXPECT_EQ(connect.GetLeft(), designed.Left);
    EXPECT_EQ(connect.GetWidth(), designed.Width);
    EXPECT_EQ(f.State().Fields.WindowWidth, 800);
    EXPECT_EQ(f.State().Fields.WindowHeight, 600);
}

// ---- close -----------------------------------------------------------------------------------

TEST_F(ShellTest, CloseQueryAsksOnlyTheModeOfAMeasuringPage) {
    TQmxApplication& s = Built();
    TMainForm& f = *s.MainForm();
    TRecordingModeOperations& ops = recordedPages_;
    ops.QuerySaveResult = false;
    // A face that writes its calls down takes the MPS page's place (the page,
    // made on its first visit, made first).
    ASSERT_NE(f.MPSWindow(), nullptr);
    f.SetFallbackFaces(&ops);
    f.SetPageFace(pgMPS, nullptr);
    f.MainNotebook->SetPageIndex(pgMPS);
    ops.Calls.clear();
    trace_.clear();
    f.Close();
    EXPECT_EQ(ops.Calls, (std::vector<std::string>{"QuerySave 6"}));
    EXPECT_TRUE(trace_.empty());  // refused: nothing stopped, nothing written
    EXPECT_TRUE(f.CloseReport().Ran.empty());
    EXPECT_FALSE(s.App().Terminated());

    ops.Calls.clear();
    f.MainNotebook->SetPageIndex(pgService);
    f.Close();
    EXPECT_TRUE(ops.Calls.empty());
    EXPECT_FALSE(f.CloseReport().Ran.empty());
}

TEST_F(ShellTest, CloseRunsTheShutdownInOrderAndDeletesOnlyOwnReportFiles) {
    TQmxApplication& s = Built();
    TMainForm& f = *s.MainForm();
    const std::string own = s.ReportPageFiles().NewPageFile();
    const std::string foreign = (work_ / "x.tmp").string();
    std::ofstream(foreign) << "someone else's";
    const fs::path cwd = fs::current_path();
    fs::current_path(work_);
    f.MainNotebook->SetPageIndex(pgMenu);
    trace_.clear();
    f.Close();
    fs::current_path(cwd);

    // The disconnect has joined the link's threads: no pause after it.
    EXPECT_EQ(trace_, (std::vector<std::string>{"StopAcquisition", "Disconnect"}));
    const auto& ran = f.CloseReport().Ran;
    std::vector<std::string> expected;
    const TStepSequence shutdown = MainFormShutdownSteps();
    for (const auto& step : shutdown.Steps()) expected.push_back(step.Name);
    EXPECT_EQ(ran, expected);
    EXPECT_TRUE(fs::exists(SettingsFile()));
    EXPECT_EQ(TIniFile(SettingsFile()).ReadString("Options", "Language", "?"), "en");
    EXPECT_FALSE(fs::exists(own));
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_EQ(f.State().Data(), nullptr);
    EXPECT_FALSE(s.MachineTables().Active());
    EXPECT_TRUE(s.App().Terminated());
}

TEST_F(ShellTest, AFailedStopStillWritesTheSettingsButKeepsTheSharedData) {
    TQmxApplication& s = Built();
    TMainForm& f = *s.MainForm();
    trace_.clear();
    // Replacing the stop after creation: the link stays running.
    const_cast<TLinkActions&>(s.LinkActions()).StopAcquisition = [this]() -> bool {
        trace_.push_back("StopAcquisition");
        throw std::runtime_error("link busy");
    };
    f.MainNotebook->SetPageIndex(pgReadout);
    f.Close();
    const TSequenceReport& r = f.CloseReport();
    EXPECT_EQ(r.Failed, (std::vector<std::string>{shutdown_step::ShowMenuPage}));
    EXPECT_EQ(r.Skipped, (std::vector<std::string>{shutdown_step::FreeCollections}));
    EXPECT_TRUE(fs::exists(SettingsFile()));
    EXPECT_NE(f.State().Data(), nullptr);
}

TEST_F(ShellTest, TheFlatnessPageHoldsSixteenLineSeriesUntilTheWindowCloses) {
    TQmxApplication& s = Built();
    TMainForm& f = *s.MainForm();
    // The page and its line series are made on its first visit.
    ASSERT_NE(f.FlatnessPage(), nullptr);
    ASSERT_EQ(f.FindComponent("MapaPlaskosciWykresChart"), f.MapaPlaskosciWykresChart);
    TChart& chart = *f.MapaPlaskosciWykresChart;
    // On page 10, beside the parameters; the page adds the chosen line's series.
    ASSERT_NE(chart.GetParent(), nullptr);
    EXPECT_EQ(chart.GetParent()->GetParent(), f.MainNotebook->Page(pgFlatness));
    ASSERT_EQ(f.FlatnessLineSeries.size(), 16u);
    ASSERT_EQ(chart.SeriesList().size(), 17u);
    for (size_t i = 0; i < 16; ++i) {
        TPoint3DSeries& line = *f.FlatnessLineSeries[i].As<TPoint3DSeries>();
        EXPECT_EQ(chart.SeriesList()[i], &line);
        EXPECT_EQ(line.LinePen().GetColor(), clBlack);
        EXPECT_EQ(line.LinePen().GetWidth(), 2);
        EXPECT_FALSE(line.Pointer().GetVisible());
        EXPECT_EQ(line.GetDepthSize(), 0);
    }
    f.MainNotebook->SetPageIndex(pgMenu);
    f.Close();
    EXPECT_TRUE(f.FlatnessLineSeries.empty());
    EXPECT_TRUE(chart.SeriesList().empty());
}

// ---- language ---------------------------------------------------------------------------------

TEST_F(ShellTest, LanguageChangeTranslatesTheMainWindowAgainButNotTheSplash) {
    TQmxApplication& s = Built();
    TMainForm& f = *s.MainForm();
    TSplashScreen& sp = *s.Splash();
    EXPECT_EQ(f.KoniecMenuItem->GetCaption(), "Exit");
    EXPECT_EQ(f.MenuPozycjonowanieBitBtn->GetCaption(), "Positioning");
    EXPECT_EQ(sp.SplashPolaczButton->GetCaption(), "Connect");
    s.Language().LanguageId = "pl";
    f.ApplyLanguage();
    EXPECT_EQ(f.KoniecMenuItem->GetCaption(), "Koniec");
    EXPECT_EQ(f.MenuProstoliniowoscBitBtn->GetCaption(), "Prostoliniowo\u015B\u0107");
    EXPECT_EQ(f.MenuFirmaLabel->GetCaption(), "Copyright \u00A9 2002-2025 Wszelkie prawa zastrze\u017Cone.");
    EXPECT_EQ(sp.SplashPolaczButton->GetCaption(), "Connect");
}

// ---- the whole start ------------------------------------------------------------------------

TEST_F(ShellTest, StartUpWithSkipEndsWithTheSplashFreedAndTheOtherWindowsMade) {
    TQmxApplication& s = Make();
    s.StartUp(Steps({{10, [&] { s.Splash()->SplashAnulujButton->UserClick(); }}}));
    EXPECT_EQ(s.Splash(), nullptr);
    ASSERT_NE(s.MainForm(), nullptr);
    EXPECT_TRUE(Traced("StartHeadStartup@20"));  // the click comes after the 10 ms step
    EXPECT_FALSE(Traced("Connect"));
    // The simulator window and the lock dialog exist, hidden until asked for.
    ASSERT_NE(s.SimulatorForm(), nullptr);
    ASSERT_NE(s.LockDialog(), nullptr);
    EXPECT_FALSE(s.SimulatorForm()->GetVisible());
    EXPECT_FALSE(s.LockDialog()->GetVisible());
}

// The offscreen screen is 800 × 600, the main window's least size, so a
// window beside it has no room there: such a test runs its body in a child
// of this test program on a screen of 1600 × 1000.
constexpr const char* kWideScreenChild = "QMX_TEST_WIDE_SCREEN";

bool OnWideScreen() { return std::getenv(kWideScreenChild) != nullptr; }

// Runs the current test again in a child on the wide screen; its output.
test::TCommandResult RunOnWideScreen() {
    const ::testing::TestInfo& info = *::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path config = fs::temp_directory_path() / ("qmx_wide_screen_" + std::to_string(::getpid()) + ".json");
    std::ofstream(config) << R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1600, "height": 1000,)"
                          << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    test::TCommandResult r = test::RunCommand(std::string(kWideScreenChild) + "=1 QT_QPA_PLATFORM='offscreen:configfile=" +
                                              config.string() + "' '" + self + "' --gtest_filter='" +
                                              info.test_suite_name() + "." + info.name() + "' 2>&1");
    fs::remove(config);
    return r;
}

// The simulator window opens beside the main window, not over its mode buttons.
TEST_F(ShellTest, TheSimulatorWindowOpensBesideTheMainWindow) {
    if (!OnWideScreen()) {
        const test::TCommandResult child = RunOnWideScreen();
        EXPECT_EQ(child.ExitCode, 0) << child.Out;
        EXPECT_NE(child.Out.find("[  PASSED  ] 1 test"), std::string::npos) << child.Out;
        return;
    }
    TQmxApplication& s = Built();
    s.CreateSimulatorWindow();
    TSymulatorForm& w = *s.SimulatorForm();
    TMainForm& f = *s.MainForm();
    const int screenWidth = s.App().Screen().WorkAreaWidth();
    const int screenHeight = s.App().Screen().WorkAreaHeight();
    // Room on the right for the simulator window.
    ASSERT_GT(screenWidth, w.GetWidth() + 100);
    f.SetBounds(10, 20, screenWidth - w.GetWidth() - 60, std::min(300, screenHeight - 40));
    std::thread([&] { s.Link().Simulator.Start(); }).join();
    s.App().ProcessMessages();
    ASSERT_TRUE(w.GetVisible());
    EXPECT_GE(w.GetLeft(), f.GetLeft() + f.GetWidth());
    EXPECT_LE(w.GetLeft() + w.GetWidth(), screenWidth);
    EXPECT_EQ(w.GetTop(), f.GetTop());
    std::thread([&] { s.Link().Simulator.Stop(); }).join();
    s.App().ProcessMessages();
}

TEST_F(ShellTest, TheSimulatedResetShowsTheSimulatorWindowWithItsChartAndTheCloseHidesIt) {
    TQmxApplication& s = Make();
    s.CreateSimulatorWindow();
    TSymulatorForm& w = *s.SimulatorForm();
    EXPECT_FALSE(w.GetVisible());
    // The reset comes from a link thread: the window thread shows the window.
    std::thread([&] { s.Link().Simulator.Start(); }).join();
    EXPECT_FALSE(w.GetVisible());
    s.App().ProcessMessages();
    EXPECT_TRUE(w.GetVisible());
    std::thread([&] { s.Link().Simulator.Stop(); }).join();
    s.App().ProcessMessages();
    EXPECT_FALSE(w.GetVisible());
    // Its chart draws with the application's chart library, which prints on
    // the system's printers and copies to the system clipboard.
    EXPECT_EQ(w.KolowoscChart->Library(), &s.ChartLibrary());
    EXPECT_EQ(w.KolowoscChart->PanelUnit(), &s.ChartPanelUnit());
    EXPECT_EQ(w.KolowoscChart->EngineContext(), &s.ChartEngine());
    EXPECT_EQ(s.ChartLibrary().Printers, &s.Printers());
    EXPECT_EQ(s.ChartLibrary().Clipboard, &s.Clipboard());
    EXPECT_TRUE(s.ChartLibrary().NewGradient);
    EXPECT_EQ(s.ChartLibrary().DefaultFontName, "Arial");
    EXPECT_GT(s.ChartTexts().MainCount(), 0);
    EXPECT_NE(s.ClassRegistry().GetClass("TChart"), nullptr);
    EXPECT_NE(s.ClassRegistry().GetClass("TLineSeries"), nullptr);
    // Report streams read through the same registry, which the report
    // engine holds.
    EXPECT_EQ(&s.ReportEngine().Registry(), &s.ClassRegistry());
    for (const char* name :
         {"TBandRep", "TRpBand", "TRpChildBand", "TRpGroup", "TRpSubDetail", "TRpExpr", "TRpShape", "TTable", "TQuery"})
        EXPECT_NE(s.ClassRegistry().GetClass(name), nullptr) << name;
    EXPECT_TRUE(s.ChartEngine().SmoothingFunctionFactory);
    // The standard series types lead the gallery, described from the
    // application's catalogue; the further types follow.
    const TPlotSeriesTypes& types = s.ChartEngine().SeriesTypes();
    EXPECT_EQ(types.Texts(), &s.ChartTexts());
    std::vector<std::string> names;
    for (int i = 0; i < types.Count() && names.size() < 9; ++i)
        if (types.GetType(i).SeriesClassRef) names.push_back(std::string(types.GetType(i).SeriesClassRef->Name()));
    EXPECT_EQ(names,
              (std::vector<std::string>{"TLineSeries", "TBarSeries", "THorizBarSeries", "TAreaSeries", "TPointSeries",
                                        "TPieSeries", "TFastLineSeries", "THorizLineSeries", "THorizAreaSeries"}));
    // The smoothing function is among the function types (the further
    // series types register after it).
    bool smoothing = false;
    for (int i = 0; i < types.Count(); ++i)
        if (types.GetType(i).FunctionClassRef && types.GetType(i).Description.Key == "Smoothing") smoothing = true;
    EXPECT_TRUE(smoothing);
    // The engine's bubble, Gantt and basic function units offer their types.
    EXPECT_NE(types.Find(&TBubbleSeries::StaticClassInfo()), nullptr);
    EXPECT_NE(types.Find(&TGanttSeries::StaticClassInfo()), nullptr);
    // ...and so do the measuring pages' own types.
    for (const TClassInfo* cls :
         {&TPolarSeries::StaticClassInfo(), &TRadarSeries::StaticClassInfo(), &TPolarBarSeries::StaticClassInfo(),
          &TPoint3DSeries::StaticClassInfo(), &TArrowSeries::StaticClassInfo(), &TChartShape::StaticClassInfo()})
        EXPECT_NE(types.Find(cls), nullptr) << cls->Name();
    int functions = 0;
    for (int i = 0; i < types.Count(); ++i)
        if (types.GetType(i).PageTitle.Key == "Functions") ++functions;
    EXPECT_EQ(functions, 10);
}

TEST_F(ShellTest, ReportStreamsCanCreateTheChartControlAndItsChart) {
    TQmxApplication& s = Make();
    EXPECT_NE(s.ClassRegistry().GetClass("TRpChart"), nullptr);
    EXPECT_NE(s.ClassRegistry().GetClass("TRpDBChart"), nullptr);
}

TEST_F(ShellTest, ASecondCopyIsRefusedWithTheErrorBoxAndCreatesNoWindow) {
    TQmxApplication& first = Make();
    ASSERT_TRUE(first.AcquireSingleInstance());
    TScriptedDialogs second;
    second.AnswerMessage(mrOk);
    TQmxOptions o;
    o.Dialogs = &second;
    o.Timers = &timers_;
    o.Clock = &clock_;
    o.Paths = TProgramPaths::ForExecutable((folder_->Program / "qmx").string(), (folder_->Root / "user").string());
    o.LockFolder = (folder_->Root / "lock").string();
    TQmxApplication other(std::move(o));
    EXPECT_EQ(other.Run(), 1);
    ASSERT_EQ(second.Requests().size(), 1u);
    EXPECT_EQ(second.Requests()[0].Text, "QMX Software is already running!");
    EXPECT_EQ(second.Requests()[0].Caption, "Error");
    EXPECT_EQ(second.Requests()[0].Icon, TMsgIcon::Error);
    EXPECT_EQ(other.Splash(), nullptr);
    EXPECT_EQ(other.MainForm(), nullptr);
    EXPECT_EQ(other.App().Screen().FormCount(), 0);
}

}  // namespace
}  // namespace qmx
