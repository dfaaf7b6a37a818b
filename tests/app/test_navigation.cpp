// The main window's navigation on its real controls: the menu page with its
// carousel, the mode buttons and the menus they lead to, the keys with the
// service code, the command-line file, leaving a running measurement and
// the acceptance controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/main_form.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/sampling/sampling_handlers.h"
#include "app/qmx_application.h"
#include "core/controls/display_controls.h"
#include "core/controls/lock_dialogs.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "core/service_lock.h"
#include "link/head_link.h"
#include "modes/shell/menu_page.h"
#include "platform/controls/buttons.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"
#include "core/recording_mode_operations.h"

namespace qmx {
namespace {

class NavigationTest : public test::QuietShellTest {
protected:
    NavigationTest() : QuietShellTest("qmx_nav_") {}

    TMainForm& Built(const std::string& settings = "") {
        if (!settings.empty()) std::ofstream(folder_->SettingsFile()) << settings;
        TMainForm& f = StartWindow();
        f.SetBounds(0, 0, 800, 600);
        return f;
    }

    std::vector<std::string> VisibleStrip(TMainForm& f) {
        std::vector<std::string> out;
        for (std::string_view name : kCarouselButtons)
            if (dynamic_cast<TControl*>(f.FindComponent(std::string(name)))->GetVisible()) out.emplace_back(name);
        return out;
    }

    // Types the keys, then lets the service code's check answer (its hash
    // runs on a worker thread, the answer comes through the message queue).
    void Type(TMainForm& f, const std::vector<uint16_t>& keys) {
        for (uint16_t k : keys) {
            uint16_t key = k;
            f.DoKeyDown(key, {});
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (f.CheckingServiceCode() && std::chrono::steady_clock::now() < until) {
            shell_->App().ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(f.CheckingServiceCode());
    }
};

// The menu page hides the menus and names itself in the caption; a stored
// carousel position of 6 shows the strip's end (pitch/yaw, MPS,
// circularity); the arrows move the strip.
TEST_F(NavigationTest, MenuPageAndCarousel) {
    TMainForm& f = Built("[Options]\nDisplayed_Button=6\n");
    f.SetProgramMode(pgMenu);
    EXPECT_NE(f.GetCaption().find(" - "), std::string::npos);
    for (const TMenuEntry& top : f.MenuModel().Menus) EXPECT_FALSE(f.MenuItem(top.Name)->GetVisible()) << top.Name;
    f.MenuPanelResize();
    EXPECT_EQ(f.State().Fields.MenuCarouselPos, 6);
    EXPECT_EQ(VisibleStrip(f), (std::vector<std::string>{"MenuPitchBitBtn", "MPSBitBtn", "CyrkulacjaBitBtn"}));
    EXPECT_FALSE(f.StrzalkaPrawoBitBtn->GetEnabled());
    EXPECT_TRUE(f.StrzalkaLewoBitBtn->GetEnabled());
    f.StrzalkaLewoBitBtn->Click();
    EXPECT_EQ(VisibleStrip(f), (std::vector<std::string>{"ProstopadloscBitBtn", "MenuPitchBitBtn", "MPSBitBtn"}));
    EXPECT_TRUE(f.StrzalkaPrawoBitBtn->GetEnabled());
    for (int i = 0; i < 6; ++i) f.StrzalkaLewoBitBtn->Click();
    EXPECT_EQ(VisibleStrip(f), (std::vector<std::string>{"MenuPredkoscBitBtn", "MenuFFTBitBtn", "DynamicBitBtn"}));
    EXPECT_FALSE(f.StrzalkaLewoBitBtn->GetEnabled());
    // Laid out at the window's client width.
    const int v = (f.ClientWidth() - 80) / 4;
    EXPECT_EQ(f.RotaryBitBtn->GetLeft(), 3 * v + 64);
    EXPECT_EQ(f.RotaryBitBtn->GetWidth(), v);
}

// "Kołowość", the strip's last button, shown at the arrows' last position,
// enters page 11 measuring circularity; "&Menu" ends that mode and "FFT"
// enters the same page measuring FFT.
TEST_F(NavigationTest, CircularityButtonEntersTheFFTPageMeasuringCircularity) {
    TMainForm& f = Built();
    f.SetProgramMode(pgMenu);
    for (int i = 0; i < 8; ++i) f.StrzalkaPrawoBitBtn->Click();
    ASSERT_EQ(VisibleStrip(f), (std::vector<std::string>{"MenuPitchBitBtn", "MPSBitBtn", "CyrkulacjaBitBtn"}));
    EXPECT_FALSE(f.StrzalkaPrawoBitBtn->GetEnabled());
    auto* button = dynamic_cast<TBitBtn*>(f.FindComponent("CyrkulacjaBitBtn"));
    ASSERT_NE(button, nullptr);
    button->Click();
    EXPECT_EQ(f.State().Modes.ProgramMode, pgFFT);
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgFFT);
    EXPECT_TRUE(f.State().Modes.CircularityMode);
    dynamic_cast<TButton*>(f.FindComponent("FFTPomiarMenuButton"))->Click();
    EXPECT_EQ(f.State().Modes.ProgramMode, pgMenu);
    EXPECT_FALSE(f.State().Modes.CircularityMode);
    f.ModeButton(TModeButton::FFT)->Click();
    EXPECT_EQ(f.State().Modes.ProgramMode, pgFFT);
    EXPECT_FALSE(f.State().Modes.CircularityMode);
}

// A mode button enters its page through the mode operations; the page's
// menus follow (File with Open, no Save without data, the mode's recent
// files).
TEST_F(NavigationTest, ModeButtonLeadsToThePageAndItsMenus) {
    TMainForm& f = Built("[Files]\nFile_Velocity_0=/m/run.dt3\n");
    f.SetProgramMode(pgMenu);
    TRecordingModeOperations& ops = RecordedPages(f);
    ops.Calls.clear();
    f.ModeButton(TModeButton::Velocity)->Click();
    // The velocity page is its own face: the stand-ins hear nothing.
    EXPECT_TRUE(ops.Calls.empty());
    EXPECT_NE(f.GetCaption().find(shell_->Language().GetLanguageText("CapPomPred")), std::string::npos);
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgVelocity);
    EXPECT_EQ(f.State().Modes.ProgramMode, pgVelocity);
    EXPECT_TRUE(f.MenuItem("PlikMenuItem")->GetVisible());
    EXPECT_TRUE(f.MenuItem("OtworzMenuItem")->GetEnabled());
    EXPECT_TRUE(f.MenuItem("ZapiszMenuItem")->GetVisible());
    EXPECT_FALSE(f.MenuItem("ZapiszMenuItem")->GetEnabled());
    EXPECT_FALSE(f.MenuItem("PomiarMenuItem")->GetVisible());
    EXPECT_EQ(f.MenuItem("Plik0MainMenu")->GetCaption(), "run.dt3");
    EXPECT_TRUE(f.MenuItem("Plik0MainMenu")->GetVisible());
    EXPECT_FALSE(f.MenuItem("Plik1MainMenu")->GetVisible());
    // Back on the menu page everything is hidden again.
    f.SetProgramMode(pgMenu);
    EXPECT_FALSE(f.MenuItem("OtworzMenuItem")->GetVisible());
}

// After each mode button its page offers the menus its mode has (the File
// menu with Exit on every page but the readout, which the menus leave
// alone and which has the configuration and Menu buttons of its own),
// names the mode in the window caption, and its "&Menu" button leads back
// to the menu page.
TEST_F(NavigationTest, EveryModeButtonsPageLeadsBackToTheMenuPage) {
    TMainForm& f = Built();
    struct TCase {
        TModeButton button;
        const char* menuButton;
        const char* captionKey;
    };
    const TCase cases[] = {
        {TModeButton::Readout, "LinioweMenuButton", "CapPomLiniow"},
        {TModeButton::Positioning, "PozycjonowaniePomiarMenuButton", "CapPoz"},
        {TModeButton::Straightness, "ProstoliniowoscPomiarMenuButton", "CapProsto"},
        // Page 3 names the rotary axis in rotary mode.
        {TModeButton::Rotary, "PozycjonowaniePomiarMenuButton", "CapRotary"},
        {TModeButton::Velocity, "PredkoscPomiarMenuButton", "CapPomPred"},
        {TModeButton::FFT, "FFTPomiarMenuButton", "CapFFT"},
        {TModeButton::Dynamic, "DynamicPomiarMenuButton", "CapDynamic"},
        {TModeButton::FlatnessMap, "MapaPlaskosciMenuButton", "CapMapPlas"},
        {TModeButton::Parallelism, "MapaPlaskosciMenuButton", "CapRownolegl"},
        {TModeButton::Squareness, "MapaPlaskosciMenuButton", "CapProstopadl"},
        {TModeButton::PitchYaw, "ProstoliniowoscPomiarMenuButton", "CapProsto"},
        {TModeButton::MPS, "MPSMenuButton", "CapMPS"},
    };
    const TLanguage& language = shell_->Language();
    for (const TCase& c : cases) {
        SCOPED_TRACE(ModeButtonName(c.button));
        f.SetProgramMode(pgMenu);
        f.ModeButton(c.button)->Click();
        const int page = ModeButtonPage(c.button);
        ASSERT_EQ(f.MainNotebook->GetPageIndex(), page);
        const bool menus = page != pgReadout;
        EXPECT_EQ(f.MenuItem("PlikMenuItem")->GetVisible(), menus);
        EXPECT_EQ(f.MenuItem("KoniecMenuItem")->GetVisible() && f.MenuItem("KoniecMenuItem")->GetEnabled(), menus);
        EXPECT_EQ(f.MenuItem("PomocMenuItem")->GetVisible(), menus);
        const std::string mode = language.GetLanguageText(c.captionKey);
        EXPECT_FALSE(mode.empty());
        EXPECT_EQ(f.GetCaption().rfind(language.GetLanguageText("CapKalvimor") + " - " + mode, 0), 0u)
            << f.GetCaption();
        auto* back = dynamic_cast<TButton*>(f.FindComponent(c.menuButton));
        ASSERT_NE(back, nullptr);
        // On the page, or on its button notebook there.
        const TControl* on = back->GetParent();
        while (on && on->GetParent() && on != f.MainNotebook->Page(page)) on = on->GetParent();
        EXPECT_EQ(on, f.MainNotebook->Page(page));
        EXPECT_TRUE(back->GetVisible());
        EXPECT_TRUE(back->GetEnabled());
        EXPECT_EQ(back->GetCaption(), "&Menu");
        back->Click();
        EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgMenu);
        EXPECT_EQ(f.State().Modes.ProgramMode, pgMenu);
        EXPECT_FALSE(f.MenuItem("PlikMenuItem")->GetVisible());
    }
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// The flatness family's buttons set the page's mode: squareness's Edit menu
// holds "Squareness..." and its recent files are the squareness list.
// Pitch/yaw and rotary positioning measure angles: the method and the
// rotary title in the caption, the angle unit on the displays; leaving
// rotary positioning through its Menu button makes the next run linear.
TEST_F(NavigationTest, ModeButtonsSetTheirPageModeTitleAndUnits) {
    TMainForm& f = Built("[Options]\nAngle_Unit=0\n[Files]\nFile_Squarness_0=/m/sq.dt6\nFile_Flatness_0=/m/fl.dt5\n");
    const TLanguage& language = shell_->Language();
    auto press = [&f](TModeButton b) {
        f.SetProgramMode(pgMenu);
        f.ModeButton(b)->Click();
    };
    press(TModeButton::Squareness);
    EXPECT_EQ(f.State().Modes.FlatnessPageMode, 2);
    EXPECT_TRUE(f.MenuItem("ProstopadloscMenuItem")->GetVisible());
    EXPECT_TRUE(f.MenuItem("ProstopadloscMenuItem")->GetEnabled());
    EXPECT_EQ(f.MenuItem("Plik0MainMenu")->GetCaption(), "sq.dt6");
    press(TModeButton::FlatnessMap);
    EXPECT_EQ(f.State().Modes.FlatnessPageMode, 0);
    EXPECT_FALSE(f.MenuItem("ProstopadloscMenuItem")->GetVisible());
    EXPECT_EQ(f.MenuItem("Plik0MainMenu")->GetCaption(), "fl.dt5");
    press(TModeButton::Parallelism);
    EXPECT_EQ(f.State().Modes.FlatnessPageMode, 1);
    EXPECT_FALSE(f.MenuItem("Plik0MainMenu")->GetVisible());

    press(TModeButton::PitchYaw);
    EXPECT_EQ(f.State().Modes.StraightnessMethod, 3);
    EXPECT_EQ(f.State().Modes.MeasurementKind, 3);
    EXPECT_NE(f.GetCaption().find(language.GetLanguageText("InfoPitch")), std::string::npos) << f.GetCaption();
    EXPECT_EQ(f.ProstoliniowoscWyswietlaczJednostkaLabel->GetCaption(), "asec");
    EXPECT_FALSE(f.MenuItem("DlugoscPodstawkaMenuItem")->GetEnabled());

    press(TModeButton::Positioning);
    EXPECT_EQ(f.PositioningWindow()->MeasuredUnitLabel->GetCaption(),
              language.GetLanguageText("InfoWartMierz") + " [mm]");
    press(TModeButton::Rotary);
    EXPECT_TRUE(f.State().Modes.RotaryMode);
    EXPECT_EQ(f.State().Modes.MeasurementKind, 3);
    EXPECT_NE(f.GetCaption().find(language.GetLanguageText("CapRotary")), std::string::npos) << f.GetCaption();
    // The rotary set-up takes the length unit off the display labels.
    EXPECT_EQ(f.PositioningWindow()->MeasuredUnitLabel->GetCaption(), language.GetLanguageText("InfoWartMierz") + " ");
    EXPECT_EQ(f.PositioningWindow()->TargetUnitLabel->GetCaption(), language.GetLanguageText("InfoWartZad") + " ");
    // The rotary recent files, no automatic sign change.
    EXPECT_FALSE(f.MenuItem("AutomatycznaZmianaZnakuMenuItem")->GetVisible());
    dynamic_cast<TButton*>(f.FindComponent("PozycjonowaniePomiarMenuButton"))->Click();
    EXPECT_FALSE(f.State().Modes.RotaryMode);
    f.ModeButton(TModeButton::Positioning)->Click();
    EXPECT_EQ(f.State().Modes.MeasurementKind, 0);
    EXPECT_EQ(f.PositioningWindow()->MeasuredUnitLabel->GetCaption(),
              language.GetLanguageText("InfoWartMierz") + " [mm]");
}

// A page's Menu button asks the mode's save question; Cancel keeps the page.
TEST_F(NavigationTest, MenuButtonKeepsThePageWhenTheSaveQuestionIsCancelled) {
    TMainForm& f = Built();
    f.SetProgramMode(pgMenu);
    f.ModeButton(TModeButton::Straightness)->Click();
    // Points of the page's own run not saved yet.
    TStraightnessRun& run = f.Sampling()->StraightnessRun;
    run.CurrentCycles.Clear();
    run.CurrentCycles.Add().Punkt.Add() = TPunktItem{0, 0.001, 0};
    run.DataSaved = false;
    auto* back = dynamic_cast<TButton*>(f.FindComponent("ProstoliniowoscPomiarMenuButton"));
    ASSERT_NE(back, nullptr);
    dialogs_.AnswerMessage(mrCancel);
    back->Click();
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgStraightness);
    dialogs_.AnswerMessage(mrNo);
    back->Click();
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgMenu);
}

// Help › About shows the About dialog with the menu page's version line,
// not the recording stand-in.
TEST_F(NavigationTest, HelpAboutShowsTheAboutDialog) {
    TMainForm& f = Built();
    f.SetProgramMode(pgMenu);
    f.ModeButton(TModeButton::Velocity)->Click();
    TMenuItem* about = f.MenuItem("OProgramieMenuItem");
    ASSERT_TRUE(f.MenuItem("PomocMenuItem")->GetVisible());
    ASSERT_TRUE(about->GetVisible() && about->GetEnabled());
    TApplication& app = shell_->App();
    auto openAbout = [&app]() -> TAboutForm* {
        for (int i = 0; i < app.Screen().FormCount(); ++i)
            if (auto* form = dynamic_cast<TAboutForm*>(app.Screen().Forms(i))) return form;
        return nullptr;
    };
    for (int showing = 0; showing < 2; ++showing) {
        std::string version, caption;
        bool modal = false;
        app.Dispatcher().Post([&] {
            TAboutForm* form = openAbout();
            if (!form) return;
            modal = form->Modal();
            version = form->VersionLabel->GetCaption();
            caption = form->GetCaption();
            form->ZamknijButton->UserClick();
        });
        about->Click();
        app.ProcessMessages();
        EXPECT_TRUE(modal);
        EXPECT_FALSE(version.empty());
        EXPECT_EQ(version, f.MenuWersjaLabel->GetCaption());
        EXPECT_EQ(caption, "About...");
        // Freed on closing; the next showing builds it anew.
        EXPECT_EQ(openAbout(), nullptr);
    }
    const auto& calls = recordedDialogs_.Calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ShowAboutForm"), 0);
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// A file opened for a page without its face is not read, and the operator
// is told so, whichever way it was opened: the Open command, a recent-file
// item. (No page is without its face once a command-line file is opened.)
TEST_F(NavigationTest, OpeningAFileForAPageWithoutItsFaceSaysSo) {
    TMainForm& f = Built("[Files]\nFile_MPS_0=/m/recent.dt9\n");
    const TLanguage& language = shell_->Language();
    auto expectSaid = [&](const std::string& file) {
        ASSERT_FALSE(dialogs_.Requests().empty());
        const auto& said = dialogs_.Requests().back();
        EXPECT_EQ(said.Kind, TDialogKind::MessageBox);
        EXPECT_EQ(said.Text, FillLanguagePattern(language.GetLanguageText("InfoStronaNiegotowa"), {file}));
        EXPECT_NE(said.Text.find(file), std::string::npos) << said.Text;
        EXPECT_EQ(said.Icon, TMsgIcon::Information);
    };
    // Every page has its face now: the MPS page's is taken away. Its mode
    // button sets the mode up; the page without its face shows nothing, so
    // the page is shown here (made on its first visit, it is made first).
    ASSERT_NE(f.MPSWindow(), nullptr);
    f.SetPageFace(pgMPS, nullptr);
    f.SetProgramMode(pgMenu);
    f.ModeButton(TModeButton::MPS)->Click();
    f.SetProgramMode(pgMPS);
    dialogs_.AnswerOpen(std::string("/m/run.dt9")).AnswerMessage(mrOk);
    f.MenuItem("OtworzMenuItem")->Click();
    expectSaid("/m/run.dt9");
    dialogs_.AnswerMessage(mrOk);
    f.MenuItem("Plik0MainMenu")->Click();
    expectSaid("/m/recent.dt9");
    EXPECT_TRUE(dialogs_.Failures().empty());
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
}

// The code typed on the main row opens the service page and remembers the
// page it came from; on the keypad it does not. Space is taken on the way.
TEST_F(NavigationTest, ServiceCodeOnTheMainRowOpensTheServicePage) {
    TMainForm& f = Built();
    f.SetProgramMode(pgStraightness);
    std::vector<uint16_t> keypad;
    for (char c : std::string("47120583")) keypad.push_back(static_cast<uint16_t>(0x60 + (c - '0')));
    Type(f, keypad);
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgStraightness);
    RecordedPages(f).Calls.clear();
    uint16_t space = 0x20;
    f.DoKeyDown(space, {});
    EXPECT_EQ(space, 0);
    Type(f, {'4', '4', '7', '1', '2', '0', '5', '8', '3'});
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgStraightness);
    Type(f, {'4', '7', '1', '2', '0', '5', '8', '3'});
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgService);
    EXPECT_EQ(f.State().Modes.ProgramMode, pgService);
    EXPECT_EQ(f.State().Fields.PageBeforeService, pgStraightness);
}

// A site's own code from the settings replaces the built-in one.
TEST_F(NavigationTest, SiteServiceCodeFromTheSettings) {
    const std::string own = HashLockPassword("11223344", std::vector<uint8_t>(16, 3));
    TMainForm& f = Built("[Service Parameter]\nService_Code=" + own + "\n");
    f.SetProgramMode(pgMenu);
    Type(f, {'4', '7', '1', '2', '0', '5', '8', '3'});
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgMenu);
    Type(f, {'1', '1', '2', '2', '3', '3', '4', '4'});
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgService);
}

// A doctored code naming ten million iterations (seven seconds a key on the
// window thread) is not taken: the default code opens the page, and the log
// says why.
TEST_F(NavigationTest, DoctoredServiceCodeIterationsGiveTheDefaultCode) {
    const std::string doctored = "pbkdf2-sha256$10000000$" + std::string(32, '3') + "$" + std::string(64, '4');
    TMainForm& f = Built("[Service Parameter]\nService_Code=" + doctored + "\n");
    EXPECT_EQ(shell_->Settings.ServiceCode, kDefaultServiceCodeHash);
    const auto& log = shell_->LogLines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
        return l.find("Service_Code") != std::string::npos && l.find("10000000") != std::string::npos;
    }));
    f.SetProgramMode(pgMenu);
    Type(f, {'4', '7', '1', '2', '0', '5', '8', '3'});
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgService);
}

// "--page=N" is a view aid, not a way past the service code: asked for the
// service page, the start-up ends on the menu page and asks for the code,
// which then opens the page as it does from the menus. Other pages show.
TEST_F(NavigationTest, StartPageOfTheServicePageAsksForTheServiceCode) {
    struct TCase {
        int requested;
        int shown;
        bool asked;
    };
    for (const TCase c : {TCase{pgService, pgMenu, true}, TCase{pgVelocity, pgVelocity, false},
                          TCase{kMainPageCount, pgMenu, false}, TCase{-1, pgMenu, false}}) {
        SCOPED_TRACE(c.requested);
        shell_.reset();
        startPage_ = c.requested;
        TMainForm& f = Built();
        const size_t before = dialogs_.Requests().size();
        if (c.asked) dialogs_.AnswerMessage(mrOk);
        f.LoadTerminated();
        EXPECT_EQ(f.MainNotebook->GetPageIndex(), c.shown);
        ASSERT_EQ(dialogs_.Requests().size(), before + (c.asked ? 1 : 0));
        if (!c.asked) continue;
        const auto& asked = dialogs_.Requests().back();
        EXPECT_EQ(asked.Text, shell_->Language().GetLanguageText("InfoKodSerwisowy"));
        EXPECT_FALSE(asked.Text.empty());
        EXPECT_EQ(asked.Icon, TMsgIcon::Information);
        Type(f, {'4', '7', '1', '2', '0', '5', '8', '3'});
        EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgService);
        EXPECT_EQ(f.State().Fields.PageBeforeService, pgMenu);
    }
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// The command-line file presses its mode's button (the page shows) and
// runs the page's reader.
TEST_F(NavigationTest, CommandLineFileOpensOnItsPage) {
    TMainForm& f = Built();
    f.SetProgramMode(pgMenu);
    // The squareness button set the page up; its reader ran and found no file.
    dialogs_.AnswerMessage(mrOk);
    EXPECT_FALSE(f.OpenCommandLineFile(TMeasurementFileMode::Squareness, "/m/a.dt6"));
    EXPECT_EQ(f.State().Modes.FlatnessPageMode, 2);
    ASSERT_FALSE(dialogs_.Requests().empty());
    EXPECT_EQ(dialogs_.Requests().back().Text, shell_->Language().GetLanguageText("ErrBladOdczPlikDane"));
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgFlatness);
}

// Leaving a running measurement asks; No keeps it.
TEST_F(NavigationTest, ConfirmLeaveMeasurement) {
    TMainForm& f = Built();
    EXPECT_TRUE(f.ConfirmLeaveMeasurement());
    EXPECT_TRUE(dialogs_.Requests().empty());
    f.State().Modes.Run.Set(true);
    dialogs_.AnswerMessage(mrNo).AnswerMessage(mrYes);
    EXPECT_FALSE(f.ConfirmLeaveMeasurement());
    EXPECT_TRUE(f.ConfirmLeaveMeasurement());
    ASSERT_EQ(dialogs_.Requests().size(), 2u);
    EXPECT_EQ(dialogs_.Requests()[0].Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(dialogs_.Requests()[0].Icon, TMsgIcon::Warning);
}

// The accept buttons show with manual acceptance during a run; the
// straightness time controls with timed acceptance (or manual in 3D), its
// progress bar with timed acceptance during a run.
TEST_F(NavigationTest, AcceptanceControlsFollowTheChosenAcceptance) {
    TMainForm& f = Built();
    // The pages made on their first visit, asked for.
    ASSERT_NE(f.VelocityPage(), nullptr);
    ASSERT_NE(f.StraightnessPage(), nullptr);
    struct TCase {
        const char* acceptance;
        bool running;
        uint8_t method;
        bool buttons, time, bar;
    };
    const TCase cases[] = {
        {"AutomatyczneZaliczenieMenuItem", true, 0, false, false, false},
        {"ReczneZaliczenieMenuItem", true, 0, true, false, false},
        {"ReczneZaliczenieMenuItem", false, 2, false, true, false},
        {"CzasoweZaliczenieMenuItem", false, 0, false, true, false},
        {"CzasoweZaliczenieMenuItem", true, 0, false, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.acceptance) + (c.running ? " running" : ""));
        f.MenuItem(c.acceptance)->SetChecked(true);
        f.State().Modes.Run.Set(c.running);
        f.State().Modes.StraightnessMethod = c.method;
        f.UpdateAcceptanceControls();
        for (TButton* b : {f.PositioningWindow()->AcceptButton, f.PredkoscPomiarZaliczenieButton,
                           f.ProstoliniowoscPomiarZaliczenieButton})
            EXPECT_EQ(b->GetVisible(), c.buttons);
        EXPECT_EQ(f.ProstoliniowoscPomiarCzasLabel->GetVisible(), c.time);
        EXPECT_EQ(f.ProstoliniowoscPomiarCzasRealSpinEdit->GetVisible(), c.time);
        EXPECT_EQ(f.ProstoliniowoscPomiarCzasProgressBar->GetVisible(), c.bar);
    }
}

// The intro page's status reaches an open configuration dialog too.
TEST_F(NavigationTest, WindowActiveFollowsActivation) {
    TMainForm& f = Built();
    f.DoActivate();
    EXPECT_TRUE(f.State().Fields.WindowActive);
    f.DoDeactivate();
    EXPECT_FALSE(f.State().Fields.WindowActive);
}

}  // namespace
}  // namespace qmx
