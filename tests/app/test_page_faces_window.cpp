// The main window over the page faces: a page that registers its face gets
// the mode button, the keys and the command-line file of its page; taking it
// away brings the stand-in back; the host reaches the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/language.h"
#include "link/head_link.h"
#include "platform/controls/menus.h"
#include "modes/pages/common/page_host.h"
#include "platform/controls/buttons.h"
#include "platform/controls/notebook.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

class TFaceLog : public IMeasurementMode {
public:
    explicit TFaceLog(int page) : page_(page) {}
    std::vector<std::string> Calls;
    int Page() const override { return page_; }
    void Enter(bool s) override { Calls.push_back(s ? "Enter true" : "Enter false"); }
    void ModeButtonClick(TModeButton b) override { Calls.push_back(std::string("Button ") + ModeButtonName(b)); }
    bool ReadFile(const std::string& f, bool) override { return Calls.push_back("Read " + f), true; }
    bool AcceptCurrentPoint() override { return Calls.push_back("Accept"), true; }
    void StartClick() override { Calls.push_back("Start"); }
    void ZeroClick() override { Calls.push_back("Zero"); }

private:
    int page_;
};

class PageFacesWindowTest : public test::QuietShellTest {
protected:
    PageFacesWindowTest() : QuietShellTest("qmx_faces_") {}
};

TEST_F(PageFacesWindowTest, ARegisteredFaceTakesItsPagesCalls) {
    TMainForm& f = StartWindow();
    TFaceLog velocity(pgVelocity), positioning(pgPositioning);
    f.SetPageFace(pgVelocity, &velocity);
    f.SetPageFace(pgPositioning, &positioning);
    EXPECT_EQ(&f.PageFace(pgVelocity), &velocity);
    f.StandInOperations().Calls.clear();

    f.SetProgramMode(pgMenu);
    f.ModeButton(TModeButton::Velocity)->Click();
    EXPECT_TRUE(f.OpenCommandLineFile(TMeasurementFileMode::Velocity, "/m/v.dt3"));
    EXPECT_EQ(velocity.Calls,
              (std::vector<std::string>{"Button MenuPredkoscBitBtn", "Button MenuPredkoscBitBtn", "Read /m/v.dt3"}));

    // The keys go to the face of the page shown.
    f.SetProgramMode(pgPositioning);
    for (uint16_t key : {uint16_t(0x20), uint16_t(0x0D), uint16_t(0x08)}) {
        uint16_t k = key;
        f.DoKeyDown(k, {});
    }
    EXPECT_EQ(positioning.Calls, (std::vector<std::string>{"Accept", "Start", "Zero"}));
    EXPECT_TRUE(f.StandInOperations().Calls.empty());

    // Taken away: the stand-in again, which shows the page.
    f.SetPageFace(pgVelocity, nullptr);
    f.SetProgramMode(pgMenu);
    f.ModeButton(TModeButton::Velocity)->Click();
    EXPECT_EQ(f.StandInOperations().Calls, std::vector<std::string>{"ModeButtonClick MenuPredkoscBitBtn"});
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgVelocity);
}

TEST_F(PageFacesWindowTest, TheHostReachesTheWindow) {
    TMainForm& f = StartWindow();
    IPageHost& host = f.PageHost();
    EXPECT_EQ(&host.State(), &f.State());
    EXPECT_EQ(&host.ControlOwner(), static_cast<TComponent*>(&f));
    EXPECT_EQ(host.Text("ErrInfo"), shell_->Language().GetLanguageText("ErrInfo"));
    host.SetProgramMode(pgFFT);
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgFFT);
    EXPECT_EQ(f.State().Modes.ProgramMode, pgFFT);
    host.SetCaption("QMX - test");
    EXPECT_EQ(f.GetCaption(), "QMX - test");
    f.State().Fields.MeasuringBarReset = false;
    host.MeasuringBarReset();
    EXPECT_TRUE(f.State().Fields.MeasuringBarReset);
    // Re-entering the page in force asks its face.
    TFaceLog fft(pgFFT);
    f.SetPageFace(pgFFT, &fft);
    host.ReenterCurrentMode();
    EXPECT_EQ(fft.Calls, std::vector<std::string>{"Enter true"});
    f.SetPageFace(pgFFT, nullptr);
}

// One call sets both copies of the run flag; when the device check ends the
// run (clearing the acquisition's copy and telling the window) the window's
// copy and the acceptance controls follow; a mode button clears both.
TEST_F(PageFacesWindowTest, ADeviceCheckStopClearsTheWindowsRunFlag) {
    TMainForm& f = StartWindow();
    TAcquisitionState& acq = shell_->Link().Acquisition;
    f.MenuItem("ReczneZaliczenieMenuItem")->SetChecked(true);
    f.SetMeasurementRunning(true);
    EXPECT_TRUE(f.State().Modes.MeasurementRunning);
    EXPECT_TRUE(acq.MeasurementRunning);
    EXPECT_TRUE(f.PozycjonowaniePomiarZaliczenieButton->GetVisible());

    acq.MeasurementRunning = false;
    ASSERT_TRUE(shell_->Link().Signal.Display.RunStopped);
    shell_->Link().Signal.Display.RunStopped();
    EXPECT_FALSE(f.State().Modes.MeasurementRunning);
    EXPECT_FALSE(f.PozycjonowaniePomiarZaliczenieButton->GetVisible());

    f.SetMeasurementRunning(true);
    f.SetProgramMode(pgMenu);
    f.ModeButton(TModeButton::FFT)->Click();
    EXPECT_FALSE(f.State().Modes.MeasurementRunning);
    EXPECT_FALSE(acq.MeasurementRunning);
}

// The header is stamped only when this session measured into the run: a run
// read from a file keeps its file's date and meteo, also when its page
// finishes (the report's back button) and stamps.
TEST_F(PageFacesWindowTest, AFileReadAloneKeepsItsHeader) {
    TMainForm& f = StartWindow();
    f.StandInOperations().OnRead = nullptr;  // the reader answers true
    TNaglowekPliku& h = f.State().Fields.CurrentHeader;
    // A run measured here is stamped.
    f.SetMeasurementRunning(true);
    f.SetMeasurementRunning(false);
    h.DataPomiaru = "from before";
    f.PageHost().StampMeasurementHeader();
    EXPECT_NE(h.DataPomiaru, "from before");

    // A file is read: its header stays.
    f.SetProgramMode(pgPositioning);
    dialogs_.AnswerOpen(std::string("/r/read.dt2"));
    f.MenuItem("OtworzMenuItem")->Click();
    ASSERT_EQ(f.StandInOperations().Calls.back(), "ReadPositioningFile /r/read.dt2 false");
    h.DataPomiaru = "of the file";
    h.TemperaturaPowietrza = "19.00 C";
    f.PageHost().StampMeasurementHeader();
    EXPECT_EQ(h.DataPomiaru, "of the file");
    EXPECT_EQ(h.TemperaturaPowietrza, "19.00 C");
    // The command-line file alike.
    f.SetMeasurementRunning(true);
    EXPECT_TRUE(f.OpenCommandLineFile(TMeasurementFileMode::Velocity, "/m/v.dt3"));
    f.PageHost().StampMeasurementHeader();
    EXPECT_EQ(h.DataPomiaru, "of the file");

    // Measuring into the read run (a further cycle) stamps again.
    f.SetMeasurementRunning(true);
    f.PageHost().StampMeasurementHeader();
    EXPECT_NE(h.DataPomiaru, "of the file");
    EXPECT_TRUE(dialogs_.Failures().empty());
}

}  // namespace
}  // namespace qmx
