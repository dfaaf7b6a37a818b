// A lamp of the state bar clicked (Signal, Velocity), or the rotary link
// button pressed, enters the page again, in the running program on the
// head emulator. The entry starts the page afresh, so it is a way out of
// what the page holds: a run open is asked for first ("A measurement is in
// progress…"), and where the entry throws the run away (positioning linear
// and rotary, velocity, straightness, FFT, dynamic) the save question follows. No, or the
// save question cancelled, keeps the run and the page as they were; Yes
// finishes the run as its Stop does, and the file its save question writes
// holds every value. A run saved is entered again unasked.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "link/acquisition_state.h"
#include "modes/pages/readout/recorder_form.h"
#include "modes/pages/velocity/velocity_window.h"
#include "modes/run/common/rotary_link_control.h"
#include "modes/run/readout/interval_recorder.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/test_input.h"
#include "run_on_emulator.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using test::TLossCase;
using test::TRunOnEmulator;

struct TLampPage {
    TLossCase Run;
    std::function<int(TRunOnEmulator&)> Values;
    // The page's entry throws its run away (a new run of the mode).
    bool EntryClears;
};

int LampPositioningValues(TRunOnEmulator& t) { return test::RunValueCount(t.Form().PositioningRun().CurrentCycles); }
int LampVelocityValues(TRunOnEmulator& t) { return test::RunValueCount(t.Form().VelocityPage()->Run().Cycles()); }
int LampLineValues(TRunOnEmulator& t) {
    return test::RunValueCount(test::StraightnessWindow(t).Logic().Run().CurrentCycles);
}
int LampFftValues(TRunOnEmulator& t) { return test::RunValueCount(t.Form().Sampling()->FftRun.Cycles); }
int LampDynamicValues(TRunOnEmulator& t) { return test::RunValueCount(t.Form().Sampling()->DynamicRun.Cycles); }

const TLampPage kLampPositioning{
    {"positioning", TModeButton::Positioning, pgPositioning, {}, test::MeasurePositioningPoint},
    LampPositioningValues,
    true};
const TLampPage kLampRotary{{"rotary", TModeButton::Rotary, pgPositioning, {}, test::MeasurePositioningPoint},
                            LampPositioningValues,
                            true};
const TLampPage kLampVelocity{{"velocity", TModeButton::Velocity, pgVelocity, {}, test::Streamed(pgVelocity)},
                              LampVelocityValues,
                              true};
const TLampPage kLampStraightness{
    {"straightness", TModeButton::Straightness, pgStraightness, {}, test::MeasureStation}, LampLineValues, true};
// The sampled pages' entries start a new record, at the rate now chosen.
const TLampPage kLampFft{
    {"FFT", TModeButton::FFT, pgFFT, test::LongestFftWindow, test::FftSampled, {"InfoFFTOknoNiepelne"}},
    LampFftValues,
    true};
const TLampPage kLampDynamic{
    {"dynamic", TModeButton::Dynamic, pgDynamic, test::LongDynamicRun, test::Streamed(pgDynamic)},
    LampDynamicValues,
    true};

// How the run stands when the lamp is clicked.
enum class TLampRun { Running, CutByBeam, CutByOverspeed, FinishedUnsaved, Saved };
// What enters the page again: a lamp of the state bar, or the entry every
// lamp calls (a run the lamp's state does not cut: a 3D straightness run
// goes on under a low signal).
enum class TLampWay { SignalPanel, VelocityPanel, Entry };
// Stay: No to the leave question, or the save question cancelled. Save:
// leave, and Yes to the save question. Drop: leave, and No to it.
enum class TLampAnswer { Stay, Save, Drop };

struct TLampRow {
    const TLampPage* Page;
    TLampRun Run;
    TLampWay Way;
    TLampAnswer Answer;
};

std::string LampRowName(const TLampRow& r) {
    static const char* runs[] = {"running", "cut by the beam", "cut by overspeed", "finished unsaved", "saved"};
    static const char* ways[] = {"Signal lamp", "Velocity lamp", "entry"};
    static const char* answers[] = {"stay", "save", "drop"};
    return std::string(r.Page->Run.Name) + ", " + runs[static_cast<int>(r.Run)] + ", " +
        ways[static_cast<int>(r.Way)] + ", " + answers[static_cast<int>(r.Answer)];
}

void PrintTo(const TLampRow& r, std::ostream* os) { *os << LampRowName(r); }

class LampReentry : public TRunOnEmulator {
protected:
    LampReentry() : TRunOnEmulator("qmx_lamp_reentry_") {}
    void Row(const TLampRow& r);
    // The simulated head's check boxes changed; true once the lamps show state.
    bool HeadShows(const std::function<void(TSimulatorControls&)>& change, uint8_t state) {
        TSimulatorControls c = emu_->Simulator().Controls();
        change(c);
        emu_->Simulator().SetControls(c);
        return Pump([&] { return shell_->Link().Acquisition.DeviceState.load() == state; });
    }
    // A click on panel `panel` of the page's state bar.
    void ClickLamp(int page, int panel) {
        TStatusBar* bar = form_->StateStatusBar(page);
        ASSERT_NE(bar, nullptr);
        bar->SetBounds(0, bar->GetTop(), 800, 19);
        const TRect r = bar->PanelRect(panel);
        test_input::SendMouseUp(*bar, mbLeft, {}, (r.Left + r.Right) / 2, 8);
    }
};

void LampReentry::Row(const TLampRow& r) {
    SCOPED_TRACE(LampRowName(r));
    const TLampPage& p = *r.Page;
    StartRun(p.Run);
    if (HasFatalFailure()) return;
    TMainForm& f = *form_;
    TMainState& s = f.State();
    RecordModeDialogs();
    s.HeldRun().Header.TypMaszyny = "TX";
    const int page = s.Modes.ProgramMode;

    // The run brought to the state of the row, and the lamp of the way lit.
    auto finish = [&] {
        for (size_t i = 0; i < p.Run.FinishBoxes.size(); ++i) dialogs_.AnswerMessage(mrOk);
        ASSERT_TRUE(f.FinishOpenRun());
        ASSERT_FALSE(s.Modes.Run.Open());
    };
    switch (r.Run) {
        case TLampRun::Running: break;
        // The head's check finishes the run and tells why; the lamp then
        // asks only for the data the entry would throw away.
        case TLampRun::CutByBeam: ASSERT_TRUE(CutBySignal(p.Run.FinishBoxes)) << "the beam cut no run"; break;
        case TLampRun::CutByOverspeed:
            ASSERT_TRUE(CutByHead([](TSimulatorControls& c) { c.Overspeed = true; }, "ErrPomiarPrzerwanyPredkosc",
                                  p.Run.FinishBoxes))
                << "overspeed cut no run";
            break;
        case TLampRun::FinishedUnsaved: finish(); break;
        case TLampRun::Saved:
            finish();
            ASSERT_TRUE(f.PageFace(page).WriteFile((folder_->Root / "before").string(), false));
            // A positioning file written shows its report: back to the page.
            f.SetProgramMode(page);
            break;
    }
    if (HasFatalFailure()) return;
    // A run the beam did not cut: the beam cut now lights the Signal lamp.
    if (r.Way == TLampWay::SignalPanel && r.Run != TLampRun::CutByBeam) {
        ASSERT_TRUE(HeadShows([](TSimulatorControls& c) { c.SignalOk = false; }, dsSignalTooLow));
    }
    const bool open = s.Modes.Run.Open();
    const bool wasCut = s.Modes.Run.WasCut();
    const int held = p.Values(*this);
    // A running FFT window keeps its samples on the link until it is full.
    if (p.EntryClears && !(open && r.Page == &kLampFft)) {
        ASSERT_GE(held, 1);
    }

    // The questions, from what the page holds: a run open, then the data the
    // entry would throw away unless they are saved.
    const std::string file = (folder_->Root / "lamp").string();
    const size_t asked = dialogs_.Requests().size();
    std::vector<std::string> expected;
    bool left = true;
    if (open) {
        expected.push_back(Text("InfoAplTrakPom"));
        left = r.Answer != TLampAnswer::Stay;
        dialogs_.AnswerMessage(left ? mrYes : mrNo);
        if (left)
            for (const std::string& key : p.Run.FinishBoxes) {
                expected.push_back(Text(key.c_str()));
                dialogs_.AnswerMessage(mrOk);
            }
    }
    const bool saveAsked = left && p.EntryClears && r.Run != TLampRun::Saved;
    if (saveAsked) {
        expected.push_back(Text("InfoPomNieZap"));
        dialogs_.AnswerMessage(r.Answer == TLampAnswer::Save ? mrYes : r.Answer == TLampAnswer::Drop ? mrNo : mrCancel);
        if (r.Answer == TLampAnswer::Save) dialogs_.AnswerSave(file);
    }
    const bool kept = !left || (saveAsked && r.Answer == TLampAnswer::Stay) || !p.EntryClears;
    switch (r.Way) {
        case TLampWay::SignalPanel: ClickLamp(page, 2); break;
        case TLampWay::VelocityPanel: ClickLamp(page, 3); break;
        case TLampWay::Entry: f.ReenterCurrentMode(); break;
    }
    if (HasFatalFailure()) return;
    ExpectBoxes(asked, expected);
    EXPECT_EQ(s.Modes.ProgramMode, page);

    if (!left) {
        // The run goes on where it was: open, cut as it was, nothing gone.
        EXPECT_TRUE(s.Modes.Run.Open());
        EXPECT_EQ(s.Modes.Run.WasCut(), wasCut);
        EXPECT_GE(p.Values(*this), held);
        return;
    }
    EXPECT_FALSE(s.Modes.Run.Open());
    if (kept) {
        EXPECT_GE(p.Values(*this), held) << "the run went although kept";
        EXPECT_TRUE(f.PageFace(page).HasData());
        return;
    }
    // Entered again: a fresh run of the mode.
    EXPECT_EQ(p.Values(*this), 0) << "the page was not entered again";
    std::optional<fs::path> written;
    for (const auto& e : fs::directory_iterator(folder_->Root))
        if (e.path().stem() == "lamp") written = e.path();
    if (r.Answer != TLampAnswer::Save || r.Run == TLampRun::Saved) {
        EXPECT_FALSE(written) << "a file nobody asked for";
        return;
    }
    // Every value the run held is in the file, read back as File › Open reads it.
    ASSERT_TRUE(written) << "the run was not written";
    ASSERT_TRUE(f.PageFace(page).ReadFile(written->string(), false)) << written->string();
    EXPECT_GE(p.Values(*this), held);
}

class LampReentryRow : public LampReentry, public ::testing::WithParamInterface<TLampRow> {};

TEST_P(LampReentryRow, AsksBeforeTheRunGoesAndKeepsItAsAnswered) { Row(GetParam()); }

using LampR = TLampRun;
using LampW = TLampWay;
using LampA = TLampAnswer;
const TLampRow kLampRows[] = {
    // The beam cut: the Signal lamp blinks.
    {&kLampPositioning, LampR::CutByBeam, LampW::SignalPanel, LampA::Stay},
    {&kLampPositioning, LampR::CutByBeam, LampW::SignalPanel, LampA::Save},
    {&kLampRotary, LampR::CutByBeam, LampW::SignalPanel, LampA::Drop},
    {&kLampVelocity, LampR::CutByBeam, LampW::SignalPanel, LampA::Save},
    {&kLampStraightness, LampR::CutByBeam, LampW::SignalPanel, LampA::Stay},
    {&kLampStraightness, LampR::CutByBeam, LampW::VelocityPanel, LampA::Drop},
    {&kLampFft, LampR::CutByBeam, LampW::SignalPanel, LampA::Save},
    // Overspeed: the Velocity lamp.
    {&kLampVelocity, LampR::CutByOverspeed, LampW::VelocityPanel, LampA::Stay},
    {&kLampVelocity, LampR::CutByOverspeed, LampW::VelocityPanel, LampA::Drop},
    // A run going on under the lamp.
    {&kLampStraightness, LampR::Running, LampW::Entry, LampA::Stay},
    {&kLampPositioning, LampR::Running, LampW::Entry, LampA::Drop},
    {&kLampFft, LampR::Running, LampW::Entry, LampA::Stay},
    // Stopped and unsaved: the save question alone; cancelled, it keeps all.
    {&kLampPositioning, LampR::FinishedUnsaved, LampW::SignalPanel, LampA::Stay},
    {&kLampVelocity, LampR::FinishedUnsaved, LampW::SignalPanel, LampA::Drop},
    {&kLampStraightness, LampR::FinishedUnsaved, LampW::SignalPanel, LampA::Stay},
    {&kLampRotary, LampR::FinishedUnsaved, LampW::SignalPanel, LampA::Save},
    {&kLampFft, LampR::FinishedUnsaved, LampW::SignalPanel, LampA::Drop},
    {&kLampDynamic, LampR::FinishedUnsaved, LampW::SignalPanel, LampA::Stay},
    {&kLampDynamic, LampR::FinishedUnsaved, LampW::SignalPanel, LampA::Save},
    // Saved: nothing to lose, the page entered unasked.
    {&kLampPositioning, LampR::Saved, LampW::SignalPanel, LampA::Drop},
    {&kLampVelocity, LampR::Saved, LampW::SignalPanel, LampA::Drop},
};

INSTANTIATE_TEST_SUITE_P(EveryLamp, LampReentryRow, ::testing::ValuesIn(kLampRows), test::RowTestNames(LampRowName));

// An axis of the MPS page held on the positioning page: the lamp takes it
// to its set as the page's Back does (a run open asked for first) and shows
// the set, never the plain run's save question, which wrote a file of no
// set and cleared the axis.
TEST_F(LampReentry, AnMPSAxisGoesToItsSet) {
    enum class TAxis { CutByBeam, Running, Finished };
    for (const TAxis state : {TAxis::CutByBeam, TAxis::Running, TAxis::Finished}) {
        SCOPED_TRACE(static_cast<int>(state));
        Open();
        ASSERT_FALSE(HasFatalFailure());
        TMainForm& f = *form_;
        TMainState& s = f.State();
        RecordModeDialogs();
        f.ModeButton(TModeButton::MPS)->Click();
        TMPSPage& mps = f.MPSWindow()->Logic();
        ASSERT_NO_FATAL_FAILURE(test::MeasureMPSAxis(*this, 1, true));
        ASSERT_NO_FATAL_FAILURE(test::MeasureMPSAxis(*this, 2, false));
        std::vector<std::string> expected;
        switch (state) {
            case TAxis::CutByBeam: ASSERT_TRUE(CutBySignal()); break;
            case TAxis::Running:
                expected.push_back(Text("InfoAplTrakPom"));
                dialogs_.AnswerMessage(mrYes);
                break;
            case TAxis::Finished:
                ASSERT_TRUE(f.FinishOpenRun());
                ASSERT_TRUE(HeadShows([](TSimulatorControls& c) { c.SignalOk = false; }, dsSignalTooLow));
                break;
        }
        const int held = test::RunValueCount(f.PositioningRun().CurrentCycles);
        const size_t asked = dialogs_.Requests().size();
        if (state == TAxis::Running) f.ReenterCurrentMode();
        else ClickLamp(pgPositioning, 2);
        if (HasFatalFailure()) return;
        ExpectBoxes(asked, expected);
        EXPECT_EQ(s.Modes.ProgramMode, pgMPS);
        EXPECT_FALSE(s.Modes.Run.Open());
        EXPECT_EQ(mps.Run().AxesWithData(), 2);
        EXPECT_EQ(test::RunValueCount(mps.Run().Axis(1)), held);
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator(folder_->Root))
            if (e.path().extension() == ".dt2") files.push_back(e.path().string());
        EXPECT_TRUE(files.empty()) << "a positioning file of no set";
        Close();
    }
}

// The rotary link button on the readout page ends with the page's entry,
// after it zeroes the counter and turns the table: a recording of the
// recorder is asked for before anything happens. No keeps it recording
// and the link as it was; Yes stops it with its rows kept.
TEST_F(LampReentry, TheRotaryLinkButtonAsksForTheRecordingFirst) {
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "leave" : "stay");
        ASSERT_NO_FATAL_FAILURE(OpenRecording());
        TMainForm& f = *form_;
        const TIntervalRecorder& recorder = f.RecorderForm()->Recorder();
        const size_t rows = recorder.Rows().size();
        ASSERT_NE(f.RotaryLink(), nullptr);
        const size_t asked = dialogs_.Requests().size();
        dialogs_.AnswerMessage(leave ? mrYes : mrNo);
        f.RotaryLink()->LinkButtonClick();
        shell_->App().ProcessMessages();
        EXPECT_EQ(BoxesSince(asked), std::vector<std::string>{Text("InfoAplTrakPom")});
        EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
        EXPECT_EQ(recorder.Recording(), !leave);
        EXPECT_GE(recorder.Rows().size(), rows);
        EXPECT_FALSE(f.RotaryLink()->Calibrating());
        EXPECT_EQ(f.State().Modes.ProgramMode, pgReadout);
        f.RecorderForm()->Hide();
        Close();
    }
}

}  // namespace
}  // namespace qmx
