// The main window over the page faces: a page that registers its face gets
// the mode button, the keys and the command-line file of its page; taking it
// away brings the stand-in back; the host reaches the window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <string>
#include <vector>

#include "app/main_form.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/run/flatness/flatness_files.h"
#include "app/qmx_application.h"
#include "core/language.h"
#include "link/head_link.h"
#include "platform/controls/menus.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/common/report_button.h"
#include "platform/controls/buttons.h"
#include "platform/controls/notebook.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"
#include "core/recording_mode_reports.h"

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
    void Layout() override { Calls.push_back("Layout"); }

private:
    int page_;
};

class PageFacesWindowTest : public test::QuietShellTest {
protected:
    PageFacesWindowTest() : QuietShellTest("qmx_faces_") {}
};

TEST_F(PageFacesWindowTest, ARegisteredFaceTakesItsPagesCalls) {
    TMainForm& f = StartWindow();
    // Pages 3 and 6 are made on their first visit: made first, so their own
    // faces do not replace the stand-ins.
    ASSERT_TRUE(f.PageMadeOnDemand(pgPositioning));
    ASSERT_TRUE(f.PageMadeOnDemand(pgVelocity));
    TFaceLog velocity(pgVelocity), positioning(pgPositioning);
    f.SetPageFace(pgVelocity, &velocity);
    f.SetPageFace(pgPositioning, &positioning);
    EXPECT_EQ(&f.PageFace(pgVelocity), &velocity);
    RecordedPages(f).Calls.clear();

    f.SetProgramMode(pgMenu);
    f.State().Modes.MeasurementKind.Set(0);
    f.State().Fields.CurrentFileName = "/m/old.dt3";
    f.ModeButton(TModeButton::Velocity)->Click();
    // What every mode button sets up, the window did before the face heard it.
    EXPECT_EQ(f.State().Modes.MeasurementKind, 2);
    EXPECT_TRUE(f.State().Fields.CurrentFileName.empty());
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
    EXPECT_TRUE(RecordedPages(f).Calls.empty());

    // Taken away: the recording faces put in answer again (and show the page).
    f.SetPageFace(pgVelocity, nullptr);
    f.SetProgramMode(pgMenu);
    f.ModeButton(TModeButton::Velocity)->Click();
    EXPECT_EQ(RecordedPages(f).Calls, std::vector<std::string>{"ModeButtonClick MenuPredkoscBitBtn"});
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
    // The report calls: before the report forms come nothing is printed
    // and every call fails; then the forms' own.
    EXPECT_FALSE(host.Reports().PrintPositioningTableReport(TReportOutput::Print));
    TRecordingModeReports own;
    f.SetModeReports(&own);
    EXPECT_EQ(&host.Reports(), static_cast<IModeReports*>(&own));
    EXPECT_TRUE(host.Reports().PrintPositioningTableReport(TReportOutput::Print));
    EXPECT_EQ(own.Calls, std::vector<std::string>{"print PrintPositioningTableReport"});
    f.SetModeReports(nullptr);
    EXPECT_FALSE(host.Reports().PrintPositioningTableReport(TReportOutput::Print));
    EXPECT_EQ(own.Calls.size(), 1u);
    // The family's caption of the page shown.
    f.State().Modes.PositioningMethod = 1;
    host.ShowPageCaption(pgPositioning);
    EXPECT_EQ(f.GetCaption(),
              host.Text("CapKalvimor") + " - " + host.Text("CapPoz") + " - " + host.Text("InfoMetPom") + ": " +
                  host.Text("InfoPiel1"));
    f.State().Fields.MeasuringBarReset = false;
    host.MeasuringBarReset();
    EXPECT_TRUE(f.State().Fields.MeasuringBarReset);
    // Re-entering the FFT page starts a new record as its mode button does,
    // through its face.
    TFaceLog fft(pgFFT);
    f.SetPageFace(pgFFT, &fft);
    host.ReenterCurrentMode();
    EXPECT_EQ(fft.Calls, std::vector<std::string>{"Button MenuFFTBitBtn"});
    f.SetPageFace(pgFFT, nullptr);
}

// The window's show (also after a language change) lays every page out
// through its face; a resize lays out the page shown.
TEST_F(PageFacesWindowTest, ShowAndResizeLayThePagesOut) {
    TMainForm& f = StartWindow();
    f.SetBounds(0, 0, 800, 600);
    // Made on their first visit: made first.
    for (const int page : {pgPositioning, pgVelocity}) ASSERT_TRUE(f.PageMadeOnDemand(page));
    TFaceLog positioning(pgPositioning), velocity(pgVelocity);
    f.SetPageFace(pgPositioning, &positioning);
    f.SetPageFace(pgVelocity, &velocity);
    f.ApplyLanguage();
    EXPECT_EQ(positioning.Calls, std::vector<std::string>{"Layout"});
    EXPECT_EQ(velocity.Calls, std::vector<std::string>{"Layout"});
    f.SetProgramMode(pgVelocity);
    f.SetBounds(0, 0, 1000, 760);
    EXPECT_EQ(velocity.Calls, (std::vector<std::string>{"Layout", "Layout"}));
    EXPECT_EQ(positioning.Calls, std::vector<std::string>{"Layout"});
}

// A page's print button over the window's host: off while the report runs,
// on again after, the measuring bar reset, and a failed table print told
// under "ErrInfo" in the window's message box.
TEST_F(PageFacesWindowTest, AFailedPrintOnAPageButtonIsTold) {
    TMainForm& f = StartWindow();
    IPageHost& host = f.PageHost();
    TButton print(nullptr);
    f.State().Fields.MeasuringBarReset = false;
    dialogs_.AnswerMessage(mrOk);
    bool offWhileRunning = false;
    EXPECT_FALSE(RunPageReport(host, &print, TReportOutput::Print, TReportKind::Table, [&](TReportOutput o) {
        offWhileRunning = !print.GetEnabled();
        return host.Reports().PrintPositioningTableReport(o) && false;
    }));
    EXPECT_TRUE(offWhileRunning);
    EXPECT_TRUE(print.GetEnabled());
    EXPECT_TRUE(f.State().Fields.MeasuringBarReset);
    ASSERT_FALSE(dialogs_.Requests().empty());
    EXPECT_FALSE(host.Text("ErrDrukTab").empty());
    EXPECT_EQ(dialogs_.Requests().back().Text, host.Text("ErrDrukTab"));
    EXPECT_EQ(dialogs_.Requests().back().Caption, host.Text("ErrInfo"));
    EXPECT_EQ(dialogs_.Requests().back().Icon, TMsgIcon::Error);
    // A preview that fails says nothing.
    const size_t asked = dialogs_.Requests().size();
    EXPECT_FALSE(
        RunPageReport(host, &print, TReportOutput::Preview, TReportKind::Chart, [](TReportOutput) { return false; }));
    EXPECT_EQ(dialogs_.Requests().size(), asked);
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// The window's call starts the run for the acquisition too; when the device
// check ends the run (clearing the flag and telling the window) the
// acceptance controls follow; a mode button ends it.
TEST_F(PageFacesWindowTest, ADeviceCheckStopClearsTheWindowsRunFlag) {
    TMainForm& f = StartWindow();
    TAcquisitionState& acq = shell_->Link().Acquisition;
    f.MenuItem("ReczneZaliczenieMenuItem")->SetChecked(true);
    f.SetMeasurementRunning(true);
    EXPECT_TRUE(f.State().Modes.Run.Running());
    EXPECT_TRUE(acq.Run.Running());
    EXPECT_TRUE(f.PositioningWindow()->AcceptButton->GetVisible());

    acq.Run.Set(false);
    ASSERT_TRUE(shell_->Link().Signal.Display.RunStopped);
    shell_->Link().Signal.Display.RunStopped(dsNoLink);
    EXPECT_FALSE(f.State().Modes.Run.Running());
    EXPECT_FALSE(f.PositioningWindow()->AcceptButton->GetVisible());

    f.SetMeasurementRunning(true);
    f.SetProgramMode(pgMenu);
    f.ModeButton(TModeButton::FFT)->Click();
    EXPECT_FALSE(f.State().Modes.Run.Running());
    EXPECT_FALSE(acq.Run.Running());
}

// The run flag is one value: what a page's logic sets on the window's state
// the acquisition threads see at once, and a run the signal thread ends is
// ended for the window and the handlers too, before any report of it.
TEST_F(PageFacesWindowTest, TheWindowAndTheAcquisitionShareOneRunFlag) {
    TMainForm& f = StartWindow();
    TAcquisitionState& acq = shell_->Link().Acquisition;
    f.State().Modes.Run.Set(true);
    EXPECT_TRUE(acq.Run.Running());
    acq.Run.Set(false);
    EXPECT_FALSE(f.State().Modes.Run.Running());
}

// The header is stamped only when this session measured into the run: a run
// read from a file keeps its file's date and meteo, also when its page
// finishes (the report's back button) and stamps.
TEST_F(PageFacesWindowTest, AFileReadAloneKeepsItsHeader) {
    TMainForm& f = StartWindow();
    RecordedPages(f).OnRead = nullptr;  // the reader answers true
    TNaglowekPliku& h = f.State().HeldRun().Header;
    // A run measured here is stamped.
    f.SetMeasurementRunning(true);
    f.SetMeasurementRunning(false);
    h.DataPomiaru = "from before";
    f.PageHost().StampMeasurementHeader();
    EXPECT_NE(h.DataPomiaru, "from before");

    // A flatness file is read: its header stays.
    const std::string dt5 =
        (std::filesystem::temp_directory_path() / ("qmx_header_" + std::to_string(::getpid()) + ".dt5")).string();
    {
        TFlatnessRun lines;
        lines.Lines.CurrentCycles.Add().Punkt.Add() = {0, 0.001, 0};
        TNaglowekPliku fileHeader;
        fileHeader.DataPomiaru = "of the file";  // the reader takes it over
        bool p3 = false;
        int unit = 0;
        ASSERT_TRUE(SaveFlatnessFile(dt5, lines, {}, 0, TMeasurementFileContext{fileHeader, p3, unit, pgFlatness}));
    }
    f.State().Modes.FlatnessPageMode = 0;
    f.SetProgramMode(pgFlatness);
    dialogs_.AnswerOpen(dt5);
    f.MenuItem("OtworzMenuItem")->Click();
    ASSERT_EQ(f.FlatnessRun().Lines.CurrentCycles[0].Punkt.Count(), 1) << ::testing::PrintToString(dialogs_.Failures());
    h.DataPomiaru = "of the file";
    h.TemperaturaPowietrza = "19.00 C";
    f.PageHost().StampMeasurementHeader();
    EXPECT_EQ(h.DataPomiaru, "of the file");
    EXPECT_EQ(h.TemperaturaPowietrza, "19.00 C");
    // The command-line file alike.
    f.SetMeasurementRunning(true);
    EXPECT_TRUE(f.OpenCommandLineFile(TMeasurementFileMode::FlatnessMap, dt5));
    f.PageHost().StampMeasurementHeader();
    EXPECT_EQ(h.DataPomiaru, "of the file");

    // Measuring into the read run (a further cycle) stamps again.
    f.SetMeasurementRunning(true);
    f.PageHost().StampMeasurementHeader();
    EXPECT_NE(h.DataPomiaru, "of the file");
    EXPECT_TRUE(dialogs_.Failures().empty());
    std::filesystem::remove(dt5);
}

// The lines of a flatness file are plain lines whatever its header's variant
// says ("1", as a straightness stamp writes it, is also the positioning
// files' three-axis mark): reading one leaves the program's three-axis
// positioning switch alone, and the lines are written back as plain lines.
TEST_F(PageFacesWindowTest, AFlatnessFileLeavesTheThreeAxisSwitchAlone) {
    TMainForm& f = StartWindow();
    const std::string dt5 =
        (std::filesystem::temp_directory_path() / ("qmx_variant_" + std::to_string(::getpid()) + ".dt5")).string();
    {
        TFlatnessRun lines;
        lines.Lines.CurrentCycles.Add().Punkt.Add() = {0, 0.001, 0};
        lines.Lines.CurrentCycles[0].Punkt.Add() = {10, 0.002, 0};
        TNaglowekPliku fileHeader;
        fileHeader.Wariant = "1";
        bool p3 = false;
        int unit = 0;
        ASSERT_TRUE(SaveFlatnessFile(dt5, lines, {}, 0, TMeasurementFileContext{fileHeader, p3, unit, pgFlatness}));
    }
    f.State().Modes.Positioning3D = false;
    ASSERT_TRUE(f.OpenCommandLineFile(TMeasurementFileMode::FlatnessMap, dt5));
    EXPECT_FALSE(f.State().Modes.Positioning3D);
    EXPECT_EQ(f.FlatnessRun().Lines.CurrentCycles[0].Punkt.Count(), 2);
    const std::string back = dt5 + ".back.dt5";
    EXPECT_TRUE(f.PageFace(pgFlatness).WriteFile(back, false));
    EXPECT_TRUE(dialogs_.Failures().empty());
    std::filesystem::remove(dt5);
    std::filesystem::remove(back);
}

}  // namespace
}  // namespace qmx
