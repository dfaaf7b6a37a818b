// Every measuring page, entered from the menu as the operator does, stamps
// the current header when its run ends: the date and time of the end and
// the meteo texts go into the header the file, the report and the
// compensation tables then carry.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/main_pages.h"
#include "core/mode_operations.h"
#include "core/program_date.h"
#include "modes/pages/flatness/flatness_page_window.h"
#include "platform/controls/buttons.h"
#include "shell_fixture.h"

namespace qmx {
namespace {

class RunHeaderStampTest : public test::QuietShellTest {
protected:
    RunHeaderStampTest() : QuietShellTest("qmx_run_stamp_") {}
};

struct TStampCase {
    const char* Name;
    TModeButton Button;
    // The page whose Start and Stop measure, after the button.
    int RunPage;
    // What the operator does between the button and Start.
    std::function<void(TMainForm&)> Prepare;
};

// A finished run's header holds the date and time its run ended and the
// conditions in force; before it the header said "--" everywhere.
TEST_F(RunHeaderStampTest, AFinishedRunOnEveryPageStampsTheDateAndConditions) {
    const TStampCase cases[] = {
        {"positioning", TModeButton::Positioning, pgPositioning, {}},
        {"rotary", TModeButton::Rotary, pgPositioning, {}},
        {"MPS axis", TModeButton::MPS, pgPositioning,
         [](TMainForm& f) { f.PageFace(pgPositioning).Enter(true); }},
        {"straightness", TModeButton::Straightness, pgStraightness, {}},
        {"pitch and yaw", TModeButton::PitchYaw, pgStraightness, {}},
        {"flatness line", TModeButton::FlatnessMap, pgStraightness,
         [](TMainForm& f) { f.FlatnessPage()->MapaPlaskosciPomiarButton->Click(); }},
        {"velocity", TModeButton::Velocity, pgVelocity, {}},
        {"FFT", TModeButton::FFT, pgFFT, {}},
        {"circularity", TModeButton::Circularity, pgFFT, {}},
        {"dynamic", TModeButton::Dynamic, pgDynamic, {}},
    };
    const TDateTime end = EncodeDate(2024, 3, 15) + EncodeTime(14, 5, 9, 0);
    for (const TStampCase& c : cases) {
        SCOPED_TRACE(c.Name);
        shell_.reset();
        TMainForm& f = StartWindow();
        // A head connected but silent: runs start on it (none would with no link).
        shell_->Link().State.LinkConnected = true;
        shell_->Link().Acquisition.HeadReady = true;  // a head started up
        f.SetProgramMode(pgMenu);
        f.ModeButton(c.Button)->Click();
        if (c.Prepare) c.Prepare(f);
        ASSERT_EQ(f.State().Modes.ProgramMode, c.RunPage);
        TNaglowekPliku& h = f.State().HeldRun().Header;
        for (std::string* text : {&h.DataPomiaru, &h.Wilgotnosc, &h.Cisnienie, &h.TemperaturaPowietrza,
                                  &h.TemperaturaMaterialu, &h.TemperaturaOdniesienia})
            *text = "--";
        IMeasurementMode& page = f.PageFace(c.RunPage);
        page.StartClick();
        ASSERT_TRUE(f.State().Modes.Run.Running());
        clock_.SetNow(end);
        page.StartClick();  // Stop
        ASSERT_FALSE(f.State().Modes.Run.Running());
        // The clock moves on with the stop's waits: a second of the stop.
        bool stamped = false;
        for (TDateTime t = end; t <= clock_.Now() + 1e-9; t += 1.0 / 86400)
            stamped = stamped || h.DataPomiaru == ProgramDateTimeText(t);
        EXPECT_TRUE(stamped) << h.DataPomiaru << " for " << ProgramDateTimeText(end);
        for (const std::string* text : {&h.Wilgotnosc, &h.Cisnienie, &h.TemperaturaPowietrza,
                                        &h.TemperaturaMaterialu, &h.TemperaturaOdniesienia})
            EXPECT_NE(*text, "--");
        EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
    }
}

}  // namespace
}  // namespace qmx
