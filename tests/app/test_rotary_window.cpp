// The rotary table link in the main window: a page change asked for while
// the link calibration waits (its waits let the window's messages run) is
// carried out after it; the frame parser's rotary call sets page 3's Start
// and the link button's glyph; the readout's 5-degree buttons and link
// button reach the link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/engine/chart.h"
#include "core/main_pages.h"
#include "link/head_link.h"
#include "modes/pages/mps/mps_page_window.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/readout/readout_window.h"
#include "modes/run/common/rotary_link_control.h"
#include "platform/controls/buttons.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "series_edits.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

class RotaryWindowTest : public test::QuietShellTest {
protected:
    RotaryWindowTest() : QuietShellTest("qmx_rotary_") {}
};

// Earlier versions ran the page change at once, under the waiting loop.
TEST_F(RotaryWindowTest, APageChangeDuringTheCalibrationWaitComesAfterIt) {
    TMainForm& f = StartWindow();
    ASSERT_NE(f.RotaryLink(), nullptr);
    f.SetProgramMode(pgReadout);
    int pageDuringWait = -1;
    bool calibrating = false;
    shell_->App().Dispatcher().Post([&] {
        calibrating = f.RotaryLink()->Calibrating();
        f.SetProgramMode(pgMenu);
        pageDuringWait = f.State().Modes.ProgramMode;
    });
    f.ReadoutWindow()->RotaryLinkSpeedButton->Click();
    ASSERT_TRUE(calibrating);
    EXPECT_EQ(pageDuringWait, pgReadout);
    // Carried out once the calibration ended (the fresh run it ends with
    // comes first: its page is left then).
    EXPECT_EQ(f.State().Modes.ProgramMode, pgMenu);
    EXPECT_FALSE(f.RotaryLink()->Calibrating());
}

TEST_F(RotaryWindowTest, TheFrameParsersRotaryCallSetsStartAndTheLinkGlyph) {
    TMainForm& f = StartWindow();
    auto& update = shell_->Link().Receive.Display.UpdateRotaryControls;
    ASSERT_TRUE(update);
    // The parser calls it in rotary mode only.
    f.State().Modes.RotaryMode.Set(true);
    update(true);
    EXPECT_TRUE(f.PositioningWindow()->StartButton->GetEnabled());
    EXPECT_EQ(f.ReadoutWindow()->RotaryLinkImage(), 1);
    update(false);
    EXPECT_FALSE(f.PositioningWindow()->StartButton->GetEnabled());
    EXPECT_EQ(f.ReadoutWindow()->RotaryLinkImage(), 0);
    // A running run's Stop stays offered while the glyph follows the reading.
    f.State().Modes.Run.Set(true);
    update(false);
    EXPECT_TRUE(f.PositioningWindow()->StartButton->GetEnabled());
    EXPECT_EQ(f.ReadoutWindow()->RotaryLinkImage(), 0);
    f.State().Modes.Run.Set(false);
}

TEST_F(RotaryWindowTest, WithAValidReadingTheLinkButtonSwitchesTheLinkOffAndBringsTheStepsBack) {
    TMainForm& f = StartWindow();
    TReadoutPageWindow& r = *f.ReadoutWindow();
    shell_->Link().State.ReadingValid = true;
    r.SetRotaryStepButtonsEnabled(false);
    r.RotaryLinkSpeedButton->Click();
    EXPECT_FALSE(shell_->Link().State.ReadingValid);
    EXPECT_TRUE(r.RotaryPlus5Button->GetEnabled());
    EXPECT_TRUE(r.RotaryMinus5Button->GetEnabled());
    EXPECT_TRUE(r.RotaryLinkSpeedButton->GetEnabled());
    // The glyph showed the state the click found.
    EXPECT_EQ(r.RotaryLinkImage(), 1);
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

TEST_F(RotaryWindowTest, TheMPSPageIsTheFaceOfPage14AndTheMenusMPSButtonOpensIt) {
    TMainForm& f = StartWindow();
    ASSERT_NE(f.MPSWindow(), nullptr);
    EXPECT_EQ(&f.PageFace(pgMPS), &f.MPSWindow()->Logic());
    f.SetProgramMode(pgMenu);
    f.ModeButton(TModeButton::MPS)->Click();
    EXPECT_EQ(f.State().Modes.ProgramMode, pgMPS);
    EXPECT_TRUE(f.State().Modes.MPSMode);
    EXPECT_FALSE(f.MPSWindow()->MPSPodgladButton->GetEnabled());
    // Its Menu button leaves multi-axis mode (nothing measured: unasked).
    f.MPSWindow()->MPSMenuButton->Click();
    EXPECT_EQ(f.State().Modes.ProgramMode, pgMenu);
    EXPECT_FALSE(f.State().Modes.MPSMode);
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

// A rotary axis in arc seconds shows its target in degrees, minutes and
// seconds (2 decimals, rounded before the split); in µrad and degrees, and
// on a linear axis, as a plain number.
TEST_F(RotaryWindowTest, TheRotaryTargetShowsInDegreesMinutesAndSecondsInArcSeconds) {
    TMainForm& f = StartWindow();
    TPositioningPageForm& p = *f.PositioningWindow();
    struct Case {
        int AngleUnit;
        double Target;  // in the display unit
        const char* Text;
    };
    const Case cases[] = {
        {0, 12 * 3600 + 5 * 60 + 59.9951, " 12\xC2\xB0  6'  0.00\""},
        {0, -(3600 + 60 + 1.25), "-1\xC2\xB0  1'  1.25\""},
        {1, 1234.567, "1234.57"},
        {2, 12.345678, "12.3457"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        shell_->Settings.Units.AngleUnit = c.AngleUnit;
        f.SetProgramMode(pgMenu);
        f.ModeButton(TModeButton::Rotary)->Click();
        ASSERT_TRUE(f.State().Modes.RotaryMode);
        p.SetTargetDisplay(c.Target);
        EXPECT_EQ(p.TargetValueLabel->GetCaption(), c.Text);
    }
    // "&Menu" leaves for a linear axis: a plain number again.
    shell_->Settings.Units.AngleUnit = 0;
    f.SetProgramMode(pgMenu);
    f.ModeButton(TModeButton::Rotary)->Click();
    p.Page().PozycjonowanieRaportPrzegladanieMenuButtonClick();
    ASSERT_FALSE(f.State().Modes.RotaryMode);
    p.SetTargetDisplay(3600.0);
    EXPECT_EQ(p.TargetValueLabel->GetCaption(), "3600.0000");
}

// The chart editor changes the type of the MPS page's axis arrows and
// surface series, deletes them, clones and deletes them, or changes their
// type and back; then the page's drawings: the charts reset, each axis
// chosen, a click on the axis chart, a hover over the 3D chart, the
// surfaces. A replaced arrow holds its tail and tip (as an arrow, one
// arrow), a removed series is not written.
TEST_F(RotaryWindowTest, TheMPSPageDrawsIntoWhatTheChartEditorLeftOnItsCharts) {
    const std::vector<std::string> arrows = {"MPSWyborOsi1Series", "MPSWyborOsi2Series", "MPSWyborOsi3Series"};
    const std::vector<std::string> surfaces = {"MPSWPrzod1Series", "MPSWPrzod2Series", "MPSWTyl1Series",
                                               "MPSWTyl2Series", "BladMPSSeries"};
    for (const test::TSeriesEdit& edit : test::SeriesEdits()) {
        SCOPED_TRACE(edit.Name);
        TMainForm& f = StartWindow();
        TMPSPageWindow* w = f.MPSWindow();
        ASSERT_NE(w, nullptr);
        const TChartEditorContext& context = *f.ChartEditor1->Context();
        test::EditSeries(*w->MPSWyborOsiChart, context, edit, arrows);
        test::EditSeries(*w->MPSChart, context, edit, surfaces);
        w->ResetCharts();
        for (int n = 1; n <= 3; ++n) w->ShowAxisChoice(n);
        test_input::SendMouseDown(*w->MPSWyborOsiChart, mbLeft, {}, 40, 40);
        test_input::SendMouseUp(*w->MPSWyborOsiChart, mbLeft, {}, 40, 40);
        w->HoverAt(40, 40);
        w->DrawSurfaces();
        const bool replaced = std::string(edit.Name) == "change type";
        for (const std::string& name : arrows) {
            TChartSeries* now = test::SeriesNamed(*w->MPSWyborOsiChart, name);
            EXPECT_EQ(now == nullptr, edit.Removes) << name;
            if (now) EXPECT_EQ(now->PointCount(), replaced ? 2 : 1) << name;
        }
        for (const std::string& name : surfaces)
            EXPECT_EQ(test::SeriesNamed(*w->MPSChart, name) == nullptr, edit.Removes) << name;
        shell_.reset();
    }
}

}  // namespace
}  // namespace qmx
