// The positioning page (page 3) as the main window builds it: what the
// operator sees of each button set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "core/mode_operations.h"
#include "core/settings.h"
#include "evaluation/positioning_readings.h"
#include "modes/pages/positioning/target_points_form.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "modes/sampling/sampling_handlers.h"
#include "core/controls/form_resizer_component.h"
#include "core/main_pages.h"
#include "platform/controls/buttons.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"
#include "shell_fixture.h"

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
    EXPECT_TRUE(s.TargetsAutomatic);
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

// Save on the report page names the window after the file just written.
TEST_F(PositioningPageWindowTest, TheReportPageCaptionCarriesTheSavedFileName) {
    TMainForm& f = StartWindow();
    f.ModeDialogs() = f.StandInDialogs().All();
    TPositioningRun& run = f.PositioningRun();
    run.ClearResults();
    TCyklItem& cycle = run.CurrentCycles.Add();
    for (int i = 0; i < 5; ++i) cycle.Punkt.Add() = TPunktItem{10.0 * i, 0.001 * i, -0.001 * i};
    f.ModeOperations().ShowPositioningReportPage(false);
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

}  // namespace
}  // namespace qmx
