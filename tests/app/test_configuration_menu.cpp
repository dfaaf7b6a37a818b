// The configuration dialog in the running program: the main menu page's
// button and the menu item open it at the page's tab, the intro status and
// the start-up's progress reach it, the connect button reads its device
// list, its reconnect arms the window's reconnect timer 500 ms later, and
// what was applied or chosen in force is in the settings file at the end
// (read back with Python's configparser).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "app/simulator_form.h"
#include "config/forms/configuration_dialog.h"
#include "config/forms/machine_dialogs.h"
#include "core/controls/real_spin_edit.h"
#include "core/main_pages.h"
#include "core/measurement_mode.h"
#include "evaluation/flatness_run.h"
#include "modes/sampling/sampling_handlers.h"
#include "modes/pages/readout/environment_inputs.h"
#include "modes/pages/readout/readout_window.h"
#include "core/controls/display_controls.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_window_input.h"
#include "shell_fixture.h"
#include "test_util/run_command.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

class ConfigurationMenuTest : public test::QuietShellTest {
protected:
    ConfigurationMenuTest() : QuietShellTest("qmx_config_menu_") {}

    // The operator's turn once the dialog is up modally.
    void WhenModal(std::function<void(TKonfiguracjaForm&)> fn, int tries = 2000) {
        shell_->App().Dispatcher().Post([this, fn, tries] {
            TScreen& screen = shell_->App().Screen();
            for (int i = 0; i < screen.FormCount(); ++i)
                if (auto* f = dynamic_cast<TKonfiguracjaForm*>(screen.Forms(i)); f && f->Modal()) {
                    fn(*f);
                    return;
                }
            if (tries > 0) {
                usleep(1000);
                WhenModal(fn, tries - 1);
            } else {
                ADD_FAILURE() << "no modal dialog";
            }
        });
    }
};

TEST_F(ConfigurationMenuTest, ButtonAndMenuItemOpenTheDialog) {
    TMainForm& f = StartWindow();
    f.SetProgramMode(pgMenu);
    std::string edit;
    int progress = -1, tab = -1;
    TDeviceListOwner source = TDeviceListOwner::ServicePage;
    WhenModal([&](TKonfiguracjaForm& d) {
        tab = d.KonfiguracjaPageControl->GetActivePageIndex();
        f.ShowStartupStatus("connecting");
        f.SetStartupProgress(40);
        edit = d.InterfejsStanPolaczeniaEdit->GetText();
        progress = d.InterfejsStanPolaczeniaProgressBar->GetPosition();
        source = shell_->Connection().DeviceSource().Owner;
        d.AnulujButton->UserClick();
    });
    f.MenuKonfiguracjaBitBtn->Click();
    EXPECT_EQ(tab, ctInterface);
    EXPECT_EQ(edit, "connecting");
    EXPECT_EQ(progress, 40);
    EXPECT_EQ(source, TDeviceListOwner::ConfigDialog);
    EXPECT_FALSE(f.ConfigurationDialogs().ConfigurationDialogExists());
    EXPECT_TRUE(recordedDialogs_.Calls.empty());

    f.SetProgramMode(pgFFT);
    WhenModal([&](TKonfiguracjaForm& d) {
        tab = d.KonfiguracjaPageControl->GetActivePageIndex();
        d.AnulujButton->UserClick();
    });
    f.MenuItem("KonfiguracjaMenuItem")->Click();
    EXPECT_EQ(tab, ctFFT);
}

// The reconnect disconnects at once and arms the window's one-shot
// reconnect timer 500 ms later.
TEST_F(ConfigurationMenuTest, ReconnectArmsTheWindowsTimer) {
    TMainForm& f = StartWindow();
    TTimer* reconnect = f.Timer("PolaczenieTimer");
    ASSERT_FALSE(reconnect->GetEnabled());
    bool armedEarly = true, armedLater = false;
    WhenModal([&](TKonfiguracjaForm& d) {
        d.InterfejsKomunikacjaSymulatorRadioButton->UserClick();  // enables the reconnect
        d.InterfejsStanPolaczeniaButton->UserClick();
        timers_.Advance(400);
        armedEarly = reconnect->GetEnabled();
        timers_.Advance(100);
        armedLater = reconnect->GetEnabled();
        reconnect->SetEnabled(false);  // no connection in this test
        d.AnulujButton->UserClick();
    });
    f.MenuKonfiguracjaBitBtn->Click();
    EXPECT_FALSE(armedEarly);
    EXPECT_TRUE(armedLater);
    EXPECT_TRUE(shell_->Link().State.SimulationMode);  // the reconnect hands the choice on
}

// A reconnect on the built-in simulator resets the simulated link, whose
// reset shows the simulator's window again over the open dialog (from a link
// thread, as the reconnect's start-up makes it); the dialog still closes by
// each of the operator's ways (Cancel, Apply, Esc, the close box) as the
// window system hands them over, and the main window takes input again.
TEST_F(ConfigurationMenuTest, TheSimulatorsWindowShownAgainLeavesTheDialogClosable) {
    enum class TWay { Cancel, Apply, Escape, CloseBox };
    const std::pair<TWay, const char*> ways[] = {
        {TWay::Cancel, "Cancel"}, {TWay::Apply, "Apply"}, {TWay::Escape, "Esc"}, {TWay::CloseBox, "close box"}};
    TMainForm& f = StartWindow();
    shell_->CreateSimulatorWindow();
    TSymulatorForm& simulator = *shell_->SimulatorForm();
    f.SetProgramMode(pgMenu);
    f.Show();
    for (const auto& [way, name] : ways) {
        SCOPED_TRACE(name);
        bool shown = false, closed = false;
        WhenModal([&](TKonfiguracjaForm& d) {
            std::thread([this] { shell_->Link().Simulator.Start(); }).join();
            shown = test::PumpUntil(*shell_, [&] { return simulator.GetVisible(); }, 5000);
            const auto click = [](TControl& c) { test_input::SendWindowClick(c, c.GetWidth() / 2, c.GetHeight() / 2); };
            switch (way) {
                case TWay::Cancel: click(*d.AnulujButton); break;
                case TWay::Apply: click(*d.ZastosujButton); break;
                case TWay::Escape: test_input::SendWindowKey(*d.AnulujButton, vk::Escape); break;
                case TWay::CloseBox: test_input::SendWindowCloseRequest(d); break;
            }
            shell_->App().ProcessMessages();
            closed = !d.Modal() || d.GetModalResult() != mrNone;
            // What held it: only the simulator window's own close freed it.
            if (!closed) {
                simulator.Close();
                d.SetModalResult(mrCancel);
            }
        });
        f.MenuKonfiguracjaBitBtn->Click();
        std::thread([this] { shell_->Link().Simulator.Stop(); }).join();
        shell_->App().ProcessMessages();
        EXPECT_TRUE(shown) << "the simulated reset did not show the simulator's window";
        EXPECT_TRUE(closed) << "the dialog did not close";
        EXPECT_FALSE(f.ConfigurationDialogs().ConfigurationDialogExists());
        int clicks = 0;
        const auto open = f.MenuKonfiguracjaBitBtn->OnClick;
        f.MenuKonfiguracjaBitBtn->OnClick = [&clicks](TObject&) { ++clicks; };
        test_input::SendWindowClick(*f.MenuKonfiguracjaBitBtn, 5, 5);
        EXPECT_EQ(clicks, 1) << "the main window is blocked";
        f.MenuKonfiguracjaBitBtn->OnClick = open;
    }
}

// "WiMeteo Reconnect" with no head connected: nothing is claimed sent, and
// the readout's wireless values stay as they were.
TEST_F(ConfigurationMenuTest, WirelessMeteoReconnectWithoutALinkSaysNotSent) {
    TMainForm& f = StartWindow();
    TEnvironmentInputs& e = f.EnvironmentInputs();
    e.LinioweWiTemperaturaPowietrzaValueLabel->SetCaption("21.30 \u00B0C");
    std::string info, air;
    WhenModal([&](TKonfiguracjaForm& d) {
        d.bWiMeteoReconnect->UserClick();
        timers_.Advance(500);
        shell_->App().ProcessMessages();
        info = d.bWiMeteoReconnect_Info->GetText();
        air = e.LinioweWiTemperaturaPowietrzaValueLabel->GetCaption();
        d.AnulujButton->UserClick();
    });
    f.MenuKonfiguracjaBitBtn->Click();
    EXPECT_EQ(info, shell_->Language().GetLanguageText("ErrKomendaNieWyslana"));
    EXPECT_EQ(air, "21.30 \u00B0C");
}

// The three-axis choice applied in the dialog is the run's: the positioning
// page's 1D/3D list shows it with its side-axis tabs, so the head start at the
// page's entry, which takes the list's item, keeps it; and back to one axis.
TEST_F(ConfigurationMenuTest, AppliedThreeAxisChoiceSurvivesThePagesEntry) {
    TMainForm& f = StartWindow();
    ASSERT_TRUE(f.PageMadeOnDemand(pgPositioning));
    auto* list = dynamic_cast<TComboBox*>(f.FindComponent("PozycjonowanieTypPomiaruComboBox"));
    auto* sideTab = dynamic_cast<TTabSheet*>(f.FindComponent("PozycjonowanieWyswietlaczYTabSheet"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(sideTab, nullptr);
    for (bool threeAxis : {true, false}) {
        SCOPED_TRACE(threeAxis ? "three axes" : "one axis");
        f.SetProgramMode(pgMenu);
        WhenModal([&](TKonfiguracjaForm& d) {
            d.PozycjonowaniePozycjonowanieProstoliniowoscCheckBox->SetChecked(threeAxis);
            d.ZastosujButton->UserClick();
        });
        f.MenuKonfiguracjaBitBtn->Click();
        EXPECT_EQ(list->GetItemIndex(), threeAxis ? 1 : 0);
        EXPECT_EQ(sideTab->GetTabVisible(), threeAxis);
        // What the head start does at the page's entry.
        list->OnChange(*list);
        EXPECT_EQ(f.State().Modes.Positioning3D, threeAxis);
    }
}

// The settings file's three-axis choice is the list's at the start, so the
// first entry of the page does not turn the run into a one-axis run.
TEST_F(ConfigurationMenuTest, ThreeAxisChoiceOfTheSettingsFileIsTheListsAtTheStart) {
    std::ofstream(folder_->SettingsFile()) << "[Options]\r\nPositioning_Straighness=1\r\n";
    TMainForm& f = StartWindow();
    ASSERT_TRUE(f.PageMadeOnDemand(pgPositioning));
    auto* list = dynamic_cast<TComboBox*>(f.FindComponent("PozycjonowanieTypPomiaruComboBox"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(shell_->Settings.LinearPositioningConfig.Pomiar3D);
    EXPECT_EQ(list->GetItemIndex(), 1);
    list->OnChange(*list);
    EXPECT_TRUE(f.State().Modes.Positioning3D);
}

// Apply, then a method chosen by a mode button, then the end of the run:
// the settings file holds what is in force.
TEST_F(ConfigurationMenuTest, AppliedAndChosenSurviveTheRestart) {
    TMainForm& f = StartWindow();
    WhenModal([&](TKonfiguracjaForm& d) {
        d.FolderEdits[0]->SetText("/runs/pos/");
        d.FolderEdits[2]->SetText("/runs/str/");
        d.ProstoliniowoscMetodaPomiarRadioGroup->UserSelect(1);
        d.MapaPlaskosciMetodaButtons->UserSelect(1);
        d.OgolneSystemJednostekRadioGroup->UserSelect(1);
        d.ZastosujButton->UserClick();
    });
    f.MenuKonfiguracjaBitBtn->Click();
    EXPECT_EQ(f.State().Fields.ModeFolders[0], "/runs/pos/");
    EXPECT_EQ(f.State().Modes.StraightnessMethod, 1);
    // The pitch/yaw button puts its own straightness method in force.
    f.ModeOperations().ModeButtonClick(TModeButton::PitchYaw);
    ASSERT_EQ(f.State().Modes.StraightnessMethod, 3);
    f.Close();
    const std::string py = (folder_->Root / "read.py").string(), out = (folder_->Root / "read.out").string();
    std::ofstream(py) << R"(import configparser, sys
ini = configparser.ConfigParser(interpolation=None)
ini.optionxform = str
ini.read(sys.argv[1], encoding="utf-8-sig")
o, d = ini["Options"], ini["Directory"]
print(d["Directory_Positioning"], d["Directory_Straighness"], o["Straightness_Method"], o["Flatness_Method"],
      o["Distance_Unit"], sep="|")
)";
    const std::string cmd =
        std::string(QMX_PYTHON) + " " + py + " '" + folder_->SettingsFile() + "' > " + out + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "/runs/pos/|/runs/str/|3|1|2\n");
}

// A face that writes down how the page was entered again.
class TReapplyLog : public IMeasurementMode {
public:
    explicit TReapplyLog(int page) : page_(page) {}
    std::vector<std::string> Calls;
    int Page() const override { return page_; }
    void Enter(bool s) override { Calls.push_back(s ? "Enter true" : "Enter false"); }
    void Reapply(bool force) override { Calls.push_back(force ? "Reapply true" : "Reapply false"); }

private:
    int page_;
};

// Apply re-applies the measuring page shown, told whether its method (on the
// flatness page also its line counts) changed: a run on its cycle buttons or
// in its results is not entered anew, which would clear it.
TEST_F(ConfigurationMenuTest, ApplyReappliesTheMeasuringPageShown) {
    struct Case {
        const char* Name;
        int Page;
        std::function<void(TKonfiguracjaForm&)> Change;
        const char* Expected;
    };
    const Case cases[] = {
        {"positioning, nothing changed", pgPositioning, nullptr, "Reapply false"},
        {"positioning report", pgPositioningReport, nullptr, "Reapply false"},
        {"velocity", pgVelocity, nullptr, "Reapply false"},
        {"straightness, nothing changed", pgStraightness, nullptr, "Reapply false"},
        {"straightness, other method", pgStraightness,
         [](TKonfiguracjaForm& d) { d.ProstoliniowoscMetodaPomiarRadioGroup->UserSelect(1); }, "Reapply true"},
        {"flatness, nothing changed", pgFlatness, nullptr, "Reapply false"},
        {"flatness, other method", pgFlatness,
         [](TKonfiguracjaForm& d) { d.MapaPlaskosciMetodaButtons->UserSelect(1); }, "Reapply true"},
        {"flatness, other line counts", pgFlatness,
         [](TKonfiguracjaForm& d) { d.MapaPlaskosciOsiPoziomeRealSpinEdit->SetValue(5); }, "Reapply true"},
        {"FFT", pgFFT, nullptr, "Reapply false"},
        // Settings applied are no entry, which would zero the reading.
        {"readout, other temperature unit", pgReadout,
         [](TKonfiguracjaForm& d) { d.MeteoJednostkaTemperaturaRadioGroup->UserSelect(1); }, "Reapply false"},
    };
    TMainForm& f = StartWindow();
    // The pages made on their first visit are made first: the stand-in face
    // then stays in the page's place.
    for (const Case& c : cases) ASSERT_TRUE(f.PageMadeOnDemand(c.Page)) << c.Name;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TReapplyLog face(c.Page);
        f.SetPageFace(c.Page, &face);
        f.SetProgramMode(c.Page);
        WhenModal([&](TKonfiguracjaForm& d) {
            if (c.Change) c.Change(d);
            d.ZastosujButton->UserClick();
        });
        f.MenuItem("KonfiguracjaMenuItem")->Click();
        EXPECT_EQ(face.Calls, std::vector<std::string>{c.Expected});
        f.SetPageFace(c.Page, nullptr);
    }
}

// The readout's digits are the operator's: Apply (here another pressure
// unit and the language) keeps the number of decimals chosen while the
// reading's unit keeps its range, and the page is not entered anew.
TEST_F(ConfigurationMenuTest, ApplyKeepsTheReadoutDigitsTheOperatorChose) {
    TMainForm& f = StartWindow();
    ASSERT_TRUE(f.PageMadeOnDemand(pgReadout));
    TReapplyLog face(pgReadout);
    f.SetPageFace(pgReadout, &face);
    f.SetProgramMode(pgReadout);
    TUpDown& digits = *f.LinioweWyswietlaczCyfryUpDown;
    for (const int chosen : {digits.GetMax(), 1}) {
        SCOPED_TRACE(chosen);
        digits.SetPosition(chosen);
        WhenModal([&](TKonfiguracjaForm& d) {
            d.MeteoJednostkaCisnienieRadioGroup->UserSelect(chosen == 1 ? 2 : 1);
            d.ZastosujButton->UserClick();
        });
        f.MenuItem("KonfiguracjaMenuItem")->Click();
        EXPECT_EQ(digits.GetPosition(), chosen);
        EXPECT_EQ(f.ReadoutWindow()->LinioweWyswietlaczDisplay->GetPrecision(), chosen);
    }
    EXPECT_EQ(face.Calls, (std::vector<std::string>{"Reapply false", "Reapply false"}));
    f.SetPageFace(pgReadout, nullptr);
}

// Other line counts put the measured lines elsewhere on the surface: with an
// unsaved map on its page, Apply asks the page's save question first;
// Cancel keeps the counts in force and the map, No and a written Yes give
// the new counts and a new, empty map.
TEST_F(ConfigurationMenuTest, OtherFlatnessLineCountsAskTheSaveQuestionFirst) {
    namespace fs = std::filesystem;
    const std::string model =
        std::string(QMX_PYTHON) + " '" + QMX_SOURCE_DIR + "/tests/modes/run/flatness_files.py'";
    std::string points;
    for (int line = 0; line < 16; ++line)
        for (int i = 0; i < 5; ++i)
            points += " " + std::to_string(line) + ":" + std::to_string(75 * i) + "," + std::to_string(0.1 * i) + ",0";
    const std::string source = (folder_->Root / "grid.dt5").string();
    ASSERT_EQ(test::RunCommand(model + " write '" + source + "' 'methode: 1; axis number (h/v): 8 / 8'" + points)
                  .ExitCode,
              0);
    struct Case {
        const char* Name;
        TModalResult Answer;
        bool Written;  // Yes: the file dialog gives a name
        int Lines;  // counts in force after Apply
        bool MapKept;
    };
    const Case cases[] = {
        {"cancel", mrCancel, false, 8, true},
        {"no", mrNo, false, 3, false},
        {"yes, written", mrYes, true, 3, false},
    };
    TMainForm& f = StartWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        f.State().Modes.FlatnessPageMode = 0;
        f.SetProgramMode(pgFlatness);
        ASSERT_TRUE(f.PageFace(pgFlatness).ReadFile(source, false));
        ASSERT_EQ(shell_->Settings.FlatnessHorizontalLines, 8);
        // As after a line measured in this session.
        const_cast<TFlatnessRun&>(f.FlatnessRun()).SetSaved(false);
        f.State().HeldRun().Header.TypMaszyny = "Plate";
        const std::string saved = (folder_->Root / (std::string("saved_") + c.Name[0] + ".dt5")).string();
        dialogs_.AnswerMessage(c.Answer);
        if (c.Written) {
            // The run has no file name yet: Save goes through the machine data.
            test::WhenModal<TDaneMaszynaForm>(shell_->App(),
                                              [](TDaneMaszynaForm& d) { d.ZastosujButton->UserClick(); });
            dialogs_.AnswerSave(saved);
        }
        const size_t asked = dialogs_.Requests().size();
        WhenModal([&](TKonfiguracjaForm& d) {
            d.MapaPlaskosciOsiPoziomeRealSpinEdit->SetValue(3);
            d.MapaPlaskosciOsiPionoweRealSpinEdit->SetValue(3);
            d.ZastosujButton->UserClick();
        });
        f.MenuItem("KonfiguracjaMenuItem")->Click();
        EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
        ASSERT_GT(dialogs_.Requests().size(), asked);
        EXPECT_EQ(dialogs_.Requests()[asked].Text, shell_->Language().GetLanguageText("InfoPomNieZap"));
        EXPECT_EQ(shell_->Settings.FlatnessHorizontalLines, c.Lines);
        EXPECT_EQ(shell_->Settings.FlatnessVerticalLines, c.Lines);
        EXPECT_EQ(f.FlatnessRun().Lines.CurrentCycles[0].Punkt.Count(), c.MapKept ? 5 : 0);
        EXPECT_EQ(fs::exists(saved), c.Written);
        EXPECT_TRUE(dialogs_.Failures().empty());
    }
}

// What the settings file holds at the start is in force as if applied: the
// pages use it from their first entry on.
TEST_F(ConfigurationMenuTest, TheSettingsFileIsInForceFromTheStart) {
    struct Case {
        const char* Name;
        const char* Lines;  // of [Options] or [Point_Parameter]
        TModeButton Entered;
        std::function<bool(TMainForm&)> InForce;
    };
    const auto detection = [](TMainForm& f) -> const TPositioningSettings& {
        return f.Sampling()->AveragingSession.Settings;
    };
    const Case cases[] = {
        {"straightness reference", "[Options]\r\nStraightness_Statistics_Type=1\r\n", TModeButton::Straightness,
         [](TMainForm& f) { return f.State().Modes.StraightnessReference == 1; }},
        {"positioning method", "[Options]\r\nPositioning_Method=1\r\n", TModeButton::Positioning,
         [](TMainForm& f) { return f.State().Modes.PositioningMethod == 1; }},
        {"positioning cycles", "[Options]\r\nPositioning_Cycles_Number=7\r\n", TModeButton::Positioning,
         [](TMainForm& f) { return f.State().Modes.CycleCount == 7; }},
        {"one way", "[Options]\r\nPositioning_One_Way_Measurement=1\r\n", TModeButton::Positioning,
         [detection](TMainForm& f) { return detection(f).ForwardOnly; }},
        {"detection window", "[Point_Parameter]\r\nPositioning_Point_Distance=2500000\r\n", TModeButton::Positioning,
         [detection](TMainForm& f) { return detection(f).DetectWindow == 2.5; }},
        {"straightness method", "[Options]\r\nStraightness_Method=1\r\n", TModeButton::Straightness,
         [](TMainForm& f) { return f.State().Modes.StraightnessMethod == 1; }},
        {"flatness method", "[Options]\r\nFlatness_Method=1\r\n", TModeButton::FlatnessMap,
         [](TMainForm& f) { return f.State().Modes.FlatnessMethod == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::ofstream(folder_->SettingsFile(), std::ios::binary | std::ios::trunc) << c.Lines;
        TMainForm& f = StartWindow();
        f.SetProgramMode(pgMenu);
        f.ModeOperations().ModeButtonClick(c.Entered);
        EXPECT_TRUE(c.InForce(f));
        shell_.reset();
    }
}

}  // namespace
}  // namespace qmx
