// The main window over the page faces: a page that registers its face gets
// the mode button, the keys and the command-line file of its page; taking it
// away brings the stand-in back; the host reaches the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/language.h"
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

}  // namespace
}  // namespace qmx
