// The positioning page (page 3) as the main window builds it: what the
// operator sees of each button set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/main_form.h"
#include "config/forms/configuration_dialog.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "core/controls/display_controls.h"
#include "core/controls/form_resizer_component.h"
#include "core/main_pages.h"
#include "core/mode_operations.h"
#include "core/recent_files.h"
#include "core/settings.h"
#include "evaluation/positioning_readings.h"
#include "link/head_link.h"
#include "link/signal_thread.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/positioning/target_points_form.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "shell_fixture.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

class PositioningPageWindowTest : public test::QuietShellTest {
protected:
    PositioningPageWindowTest() : QuietShellTest("qmx_pos_window_") {}
};

// Visible, and so are its parents up to `top` (an inactive notebook page is
// hidden).
bool ShownWithin(const TControl& c, const TControl& top) {
    for (const TControl* p = &c; p; p = p->GetParent()) {
        if (!p->GetVisible()) return false;
        if (p == &top) return true;
    }
    return false;
}

// Every control under `parent` whose caption is `caption`, at any depth.
void FindCaptioned(TWinControl& parent, const std::string& caption, std::vector<TControl*>& out) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        if (dynamic_cast<TButton*>(c) && c->GetCaption() == caption) out.push_back(c);
        if (auto* w = dynamic_cast<TWinControl*>(c)) FindCaptioned(*w, caption, out);
    }
}

bool Overlap(const TControl& a, const TControl& b) {
    return a.GetLeft() < b.GetLeft() + b.GetWidth() && b.GetLeft() < a.GetLeft() + a.GetWidth() &&
        a.GetTop() < b.GetTop() + b.GetHeight() && b.GetTop() < a.GetTop() + a.GetHeight();
}

// Each button set (measuring, cycle) shows one way back to the menu, and no
// other control of the page lies on the button row, where a label's letters
// showed between the buttons and an up-down beside them.
TEST_F(PositioningPageWindowTest, EachButtonSetShowsOneMenuButtonAndNothingLiesOnTheButtonRow) {
    TMainForm& f = StartWindow();
    f.SetProgramMode(pgPositioning);
    TWinControl& page = *f.MainNotebook->Page(pgPositioning);
    auto* buttons = dynamic_cast<TNotebook*>(f.FindComponent("PozycjonowanieButtonNotebook"));
    ASSERT_NE(buttons, nullptr);
    ASSERT_EQ(buttons->GetParent(), &page);
    for (int set : {0, 1}) {
        SCOPED_TRACE(set == 0 ? "measuring buttons" : "cycle buttons");
        buttons->SetPageIndex(set);
        std::vector<TControl*> menus;
        FindCaptioned(page, "&Menu", menus);
        int shown = 0;
        for (TControl* m : menus) shown += ShownWithin(*m, page);
        EXPECT_EQ(shown, 1);
    }
    for (int i = 0; i < page.ControlCount(); ++i) {
        const TControl& c = *page.Controls(i);
        if (&c == buttons || !c.GetVisible()) continue;
        EXPECT_FALSE(Overlap(c, *buttons)) << c.GetName() << " lies on the button row";
    }
    // The displays' captions and the digits up-down stay inside their panels
    // when the window is scaled to a larger screen.
    f.SetBounds(0, 0, 1280, 1024);
    f.FormResizer->ApplyResize();
    for (const char* name : {"PozycjonowanieWyswietlaczZadanaLabel", "PozycjonowanieWyswietlaczMierzonaLabel",
                             "PozycjonowanieWyswietlaczMierzonaCyfryUpDown"}) {
        SCOPED_TRACE(name);
        auto* c = dynamic_cast<TControl*>(f.FindComponent(name));
        ASSERT_NE(c, nullptr);
        const TWinControl* panel = c->GetParent();
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(panel, &page);
        EXPECT_LE(c->GetLeft() + c->GetWidth(), panel->GetWidth());
        EXPECT_LE(c->GetTop() + c->GetHeight(), panel->GetHeight());
    }
}

// The configuration in force reaches the run when the page enters: the
// detection values and forward-only into the detection's settings, and a
// Start takes the switch items the configuration checked.
TEST_F(PositioningPageWindowTest, TheConfigurationInForceReachesTheRun) {
    TMainForm& f = StartWindow();
    // A head connected but silent: runs start on it (none would with no link).
    shell_->Link().State.LinkConnected = true;
    shell_->Link().Acquisition.HeadReady = true;  // a head started up
    TPozycjonowanieKonfiguracja& c = shell_->Settings.LinearPositioningConfig;
    c.DetekcjaOdstep = 2.5;
    c.DetekcjaDrgania = 0.05;
    c.DetekcjaZaliczenie = 15;
    c.DetekcjaBlad = 1.2;
    c.PomiarPrzod = true;
    c.KasujNajazd = true;
    c.AutomatycznaZmianaZnaku = true;
    c.KorekcjaWartosci = true;
    c.Zaliczanie = 0;
    c.Punkty = 0;
    c.MetodaPomiaru = 0;
    f.SetProgramMode(pgMenu);
    f.ModeButton(TModeButton::Positioning)->Click();
    ASSERT_EQ(f.State().Modes.ProgramMode, pgPositioning);
    const TPositioningSettings& s = f.Sampling()->AveragingSession.Settings;
    EXPECT_EQ(s.DetectWindow, 2.5);
    EXPECT_EQ(s.DetectVibration, 0.05);
    EXPECT_EQ(s.AcceptTime, 15);
    EXPECT_EQ(s.DetectError, 1.2);
    EXPECT_TRUE(s.ForwardOnly);
    EXPECT_TRUE(f.MenuItem("KasujNajazdMenuItem")->GetChecked());
    f.PageFace(pgPositioning).StartClick();
    EXPECT_TRUE(s.ResetApproach);
    EXPECT_TRUE(s.AutomaticSign);
    EXPECT_TRUE(s.TargetCorrection);
    EXPECT_EQ(s.Acceptance, TAcceptanceMode::Manual);
    EXPECT_TRUE(f.Sampling()->AveragingSession.TargetsAutomatic());
    f.PageFace(pgPositioning).StartClick();  // Stop
}

// "Punkty z listy" opens the target points dialog, as "Punkty
// pozycjonowania" does, and is checked afterwards.
TEST_F(PositioningPageWindowTest, ThePointListItemOpensTheTargetPointsDialog) {
    TMainForm& f = StartWindow();
    f.SetProgramMode(pgMenu);
    f.ModeButton(TModeButton::Positioning)->Click();
    f.MenuItem("PunktyAutomatycznieMenuItem")->Click();
    int shown = 0;
    std::function<void(int)> whenModal = [&](int tries) {
        shell_->App().Dispatcher().Post([&, tries] {
            TScreen& screen = shell_->App().Screen();
            for (int i = 0; i < screen.FormCount(); ++i)
                if (auto* d = dynamic_cast<TPunktyForm*>(screen.Forms(i)); d && d->Modal() && d->GetVisible()) {
                    ++shown;
                    d->AnulujButton->UserClick();
                    return;
                }
            if (tries > 0) {
                usleep(1000);
                whenModal(tries - 1);
            }
        });
    };
    whenModal(2000);
    f.MenuItem("PunktyListaMenuItem")->Click();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(f.MenuItem("PunktyListaMenuItem")->GetChecked());
    EXPECT_FALSE(f.MenuItem("PunktyAutomatycznieMenuItem")->GetChecked());
}

// The targets from the list stay the run's: with 0, 2, 4, 6 set in the
// target dialog and "Targets from list" checked, a Configuration Apply with
// nothing changed, the page entered again by Menu, a file of those targets
// opened and the page entered by Menu, and a language switch each leave the
// list and the menu's choice, and the next Start stores its points at the
// list's targets. A list run with an empty list is refused aloud.
TEST_F(PositioningPageWindowTest, TheListsTargetsStayTheRunsThroughApplyReentryOpenAndLanguage) {
    namespace fs = std::filesystem;
    enum class TStep { Apply, Menu, OpenThenMenu, Language };
    const std::pair<const char*, TStep> steps[] = {{"apply", TStep::Apply},
                                                   {"menu", TStep::Menu},
                                                   {"open, then menu", TStep::OpenThenMenu},
                                                   {"language", TStep::Language}};
    const std::vector<double> list = {0, 2, 4, 6};
    auto targets = [](const TMainForm& f) {
        std::vector<double> t;
        const TPunkt& points = const_cast<TMainForm&>(f).PositioningRun().TargetPoints;
        for (int i = 0; i < points.Count(); ++i) t.push_back(std::as_const(points)[i].Dystans);
        return t;
    };
    auto enter = [](TMainForm& f) {
        f.SetProgramMode(pgMenu);
        f.ModeButton(TModeButton::Positioning)->Click();
        ASSERT_EQ(f.State().Modes.ProgramMode, pgPositioning);
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        TMainForm& f = StartWindow();
        // A head connected but silent: runs start on it (none would with no link).
        shell_->Link().State.LinkConnected = true;
        shell_->Link().Acquisition.HeadReady = true;  // a head started up
        f.State().HeldRun().Header.TypMaszyny = "TX";
        enter(f);
        // The operator's list through the target dialog, then the list chosen.
        TPositioningRun& run = f.PositioningRun();
        run.TargetPoints.Clear();
        for (double t : list) run.TargetPoints.Add().Dystans = t;
        test::WhenModal<TPunktyForm>(shell_->App(), [](TPunktyForm& d) { d.ZastosujButton->UserClick(); });
        f.MenuItem("PunktyListaMenuItem")->Click();
        ASSERT_TRUE(f.MenuItem("PunktyListaMenuItem")->GetChecked());
        ASSERT_EQ(targets(f), list);

        switch (step) {
            case TStep::Apply:
                test::WhenModal<TKonfiguracjaForm>(shell_->App(),
                                                   [](TKonfiguracjaForm& d) { d.ZastosujButton->UserClick(); });
                f.MenuItem("KonfiguracjaMenuItem")->Click();
                break;
            case TStep::Menu:
                dynamic_cast<TButton*>(f.FindComponent("PozycjonowaniePomiarMenuButton"))->Click();
                ASSERT_EQ(f.State().Modes.ProgramMode, pgMenu);
                enter(f);
                break;
            case TStep::OpenThenMenu: {
                // A file measured at the same targets, written and opened.
                const std::string file = (folder_->Root / "list.dt2").string();
                run.CurrentCycles.Clear();
                TCyklItem& c = run.CurrentCycles.Add();
                for (double t : list) c.Punkt.Add() = TPunktItem{t, 0.001, -0.001};
                ASSERT_TRUE(f.PageFace(pgPositioning).WriteFile(file, false));
                run.CurrentCycles.Clear();
                dialogs_.AnswerOpen(file);
                f.OtworzMenuItemClick(nullptr);
                ASSERT_EQ(f.OpenDialog->FileName, file);
                f.SetProgramMode(pgPositioning);
                dynamic_cast<TButton*>(f.FindComponent("PozycjonowanieCyklMenuButton"))->Click();
                ASSERT_EQ(f.State().Modes.ProgramMode, pgMenu);
                enter(f);
                break;
            }
            case TStep::Language: {
                const std::string before = shell_->Settings.LanguageId;
                test::WhenModal<TKonfiguracjaForm>(shell_->App(), [](TKonfiguracjaForm& d) {
                    TRadioGroup& languages = *d.InterfejsJezykRadioGroup;
                    for (int i = 0; i < languages.Items().Count(); ++i)
                        if (i != languages.GetItemIndex()) languages.UserSelect(i);
                    d.ZastosujButton->UserClick();
                });
                f.MenuItem("KonfiguracjaMenuItem")->Click();
                ASSERT_NE(shell_->Settings.LanguageId, before);
                break;
            }
        }
        ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
        EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
        EXPECT_TRUE(f.MenuItem("PunktyListaMenuItem")->GetChecked());
        EXPECT_EQ(targets(f), list);

        f.PageFace(pgPositioning).StartClick();
        ASSERT_TRUE(f.State().Modes.Run.Running());
        TPositioningSession& session = f.Sampling()->AveragingSession;
        EXPECT_FALSE(session.TargetsAutomatic());
        EXPECT_EQ(targets(f), list);
        // Readings near the first two targets are stored at those targets.
        ASSERT_TRUE(StorePositioningReading(session, 0, 0, false, 0.0003, 0, 0));
        ASSERT_TRUE(StorePositioningReading(session, 0, 1, false, 2.0004, 0, 0));
        EXPECT_EQ(std::as_const(run.CurrentCycles)[0].Punkt[1].Dystans, 2.0);
        EXPECT_NEAR(std::as_const(run.CurrentCycles)[0].Punkt[1].Xa, 0.0004, 1e-12);
        f.PageFace(pgPositioning).StartClick();  // Stop
        ASSERT_FALSE(f.State().Modes.Run.Running());

        // The list emptied: Start says so and measures nothing.
        run.TargetPoints.Clear();
        run.CurrentCycles.Clear();
        const size_t asked = dialogs_.Requests().size();
        dialogs_.AnswerMessage(mrOk);
        f.PageFace(pgPositioning).StartClick();
        EXPECT_FALSE(f.State().Modes.Run.Running());
        ASSERT_EQ(dialogs_.Requests().size(), asked + 1);
        EXPECT_EQ(dialogs_.Requests()[asked].Text, shell_->Language().GetLanguageText("ErrBrakPunktListy"));
        EXPECT_EQ(run.TargetPoints.Count(), 0);
        shell_.reset();
    }
}

// Save on the report page names the window after the file just written.
TEST_F(PositioningPageWindowTest, TheReportPageCaptionCarriesTheSavedFileName) {
    TMainForm& f = StartWindow();
    f.ModeDialogs() = recordedDialogs_.All();
    TPositioningRun& run = f.PositioningRun();
    run.ClearResults();
    TCyklItem& cycle = run.CurrentCycles.Add();
    for (int i = 0; i < 5; ++i) cycle.Punkt.Add() = TPunktItem{10.0 * i, 0.001 * i, -0.001 * i};
    f.PageFace(pgPositioningReport).Enter(false);
    ASSERT_EQ(f.MainNotebook->GetPageIndex(), pgPositioningReport);
    EXPECT_TRUE(f.GetCaption().ends_with(" - untitled")) << f.GetCaption();
    const std::string name = "qmx_caption_" + std::to_string(::getpid()) + ".dt2";
    const std::filesystem::path file = std::filesystem::temp_directory_path() / name;
    dialogs_.AnswerSave(file.string());
    f.MenuItem("ZapiszMenuItem")->Click();
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(f.GetCaption().ends_with(" - " + name)) << f.GetCaption();
    std::filesystem::remove(file);
}

// The measured panel: the display shows the reading each frame of page 3
// brings, in the unit shown, with the digits of the up-down; "+" and "-"
// turn the readout's sign, which the signal thread applies; the level bar
// shows the frame's signal level.
TEST_F(PositioningPageWindowTest, TheMeasuredPanelFollowsTheRunningMeasurement) {
    TMainForm& f = StartWindow();
    f.SetProgramMode(pgMenu);
    f.ModeButton(TModeButton::Positioning)->Click();
    TPositioningPageForm& w = *f.PositioningWindow();
    auto* panel = dynamic_cast<TWinControl*>(f.FindComponent("PozycjonowanieWyswietlaczMierzonaPanel"));
    ASSERT_NE(panel, nullptr);
    auto* display = dynamic_cast<TDisplay*>(f.FindComponent("PozycjonowanieWyswietlaczMierzonaDisplay"));
    auto* level = dynamic_cast<TGradientProgressBar*>(
        f.FindComponent("PozycjonowanieWyswietlaczMierzonaPoziomGradientProgressBar"));
    auto* plus = dynamic_cast<TSpeedButton*>(f.FindComponent("PozycjonowanieWyswietlaczMierzonaZnakPlusSpeedButton"));
    auto* minus = dynamic_cast<TSpeedButton*>(f.FindComponent("PozycjonowanieWyswietlaczMierzonaZnakMinusSpeedButton"));
    ASSERT_NE(display, nullptr);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(plus, nullptr);
    ASSERT_NE(minus, nullptr);
    for (const TControl* c : std::initializer_list<const TControl*>{display, level, plus, minus, w.DigitsUpDown}) {
        EXPECT_EQ(c->GetParent(), panel) << c->GetName();
        EXPECT_TRUE(c->GetVisible()) << c->GetName();
    }

    // Frames as the signal thread hands them over: 25.4 mm in inches.
    shell_->Settings.Units.DistanceUnit = 2;
    level->SetMax(4000);
    TSignalFrameView v;
    v.Page = pgPositioning;
    v.SignalLevel = 2100;
    v.HasReadout = true;
    v.Kind = 0;
    v.Value = 25.4;
    w.ApplyUnitsAndPrecision();
    shell_->Link().Signal.Display.ShowFrame(v);
    EXPECT_NEAR(display->GetValue(), 1.0, 1e-12);
    EXPECT_EQ(level->GetPosition(), 2100);
    // A frame of another page leaves the panel.
    v.Page = pgReadout;
    v.Value = 50.8;
    v.SignalLevel = 100;
    shell_->Link().Signal.Display.ShowFrame(v);
    EXPECT_NEAR(display->GetValue(), 1.0, 1e-12);
    EXPECT_EQ(level->GetPosition(), 2100);

    // The up-down's position is the display's number of digits.
    TUpDown& digits = *w.DigitsUpDown;
    digits.SetMax(6);
    digits.SetPosition(3);
    digits.UserClick(btPrev);
    EXPECT_EQ(display->GetPrecision(), digits.GetPosition());
    EXPECT_EQ(display->GetPrecision(), 2);
    digits.UserClick(btNext);
    EXPECT_EQ(display->GetPrecision(), 3);

    // The sign is the readout's: the settings and the signal thread's copy.
    minus->UserClick();
    EXPECT_FALSE(shell_->Settings.DisplayValueSignPlus);
    EXPECT_TRUE(minus->GetDown());
    EXPECT_TRUE(shell_->Link().Acquisition.Settings().SignMinus);
    plus->UserClick();
    EXPECT_TRUE(shell_->Settings.DisplayValueSignPlus);
    EXPECT_TRUE(plus->GetDown());
    EXPECT_FALSE(shell_->Link().Acquisition.Settings().SignMinus);
}

// A large run written by the page's writer (the file keeps the deviations
// in micrometres) and opened again: the report chart draws them in the
// deviation unit its axis names, micrometres, not in millimetres.
TEST_F(PositioningPageWindowTest, A100000PointFileDrawsItsDeviationsInTheUnitItsAxisNames) {
    TMainForm& f = StartWindow();
    TPositioningRun& run = f.PositioningRun();
    run.ClearResults();
    constexpr int kCycles = 2, kPoints = 50000;
    // Deviations up to 1.76 um (0.00176 mm), forward up, backward down.
    for (int c = 0; c < kCycles; ++c) {
        TCyklItem& cycle = run.CurrentCycles.Add();
        for (int i = 0; i < kPoints; ++i) {
            const double d = 0.00176 * (i % 11) / 10.0;
            cycle.Punkt.Add() = TPunktItem{0.01 * i, d, -d};
        }
    }
    const std::string file = (folder_->Root / "large.dt2").string();
    ASSERT_TRUE(f.PageFace(pgPositioning).WriteFile(file, false));
    run.ClearResults();
    run.DataSaved = true;
    shell_->RecentFiles.List(TRecentList::Positioning) = {file};
    f.SetProgramMode(pgPositioning);
    f.UpdateMenus();
    f.MenuItem("Plik0MainMenu")->Click();
    ASSERT_EQ(run.CurrentCycles.Count(), kCycles);
    ASSERT_EQ(run.CurrentCycles[0].Punkt.Count(), kPoints);
    EXPECT_NEAR(run.CurrentCycles[0].Punkt[10].Xa, 0.00176, 1e-12);  // mm in the program
    ASSERT_EQ(f.State().Modes.ProgramMode, pgPositioningReport);
    auto* chart = dynamic_cast<TChart*>(f.FindComponent("PozycjonowanieRaportWykresChart"));
    ASSERT_NE(chart, nullptr);
    EXPECT_NE(chart->LeftAxis().Title().GetCaption().find("\u00B5m"), std::string::npos)
        << chart->LeftAxis().Title().GetCaption();
    double smallest = 0, largest = 0;
    int drawn = 0;
    for (TChartSeries* s : chart->SeriesList()) {
        if (!s->GetActive() || s->PointCount() == 0) continue;
        drawn += s->PointCount();
        smallest = std::min(smallest, s->SmallestYValue());
        largest = std::max(largest, s->LargestYValue());
    }
    EXPECT_GE(drawn, kPoints);
    EXPECT_NEAR(largest, 1.76, 1e-9);
    EXPECT_NEAR(smallest, -1.76, 1e-9);
}

}  // namespace
}  // namespace qmx
