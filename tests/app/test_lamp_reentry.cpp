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
#include "modes/run/common/rotary_link_control.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/test_input.h"
#include "page_runs_on_emulator.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using test::TPageRun;
using test::TPageRunOnEmulator;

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
    const TPageRun* Page;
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

class LampReentry : public TPageRunOnEmulator {
protected:
    LampReentry() : TPageRunOnEmulator("qmx_lamp_reentry_") {}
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
    const TPageRun& p = *r.Page;
    StartHeldRun(p.Run);
    if (HasFatalFailure()) return;
    TMainForm& f = *form_;
    TMainState& s = f.State();
    const int page = s.Modes.ProgramMode;

    // The run brought to the state of the row, and the lamp of the way lit.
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
        case TLampRun::FinishedUnsaved: ASSERT_NO_FATAL_FAILURE(FinishRun(p.Run)); break;
        case TLampRun::Saved:
            ASSERT_NO_FATAL_FAILURE(FinishRun(p.Run));
            ASSERT_TRUE(f.PageFace(page).WriteFile((folder_->Root / "before").string(), false));
            // A positioning file written shows its report: back to the page.
            f.SetProgramMode(page);
            break;
    }
    // A run the beam did not cut: the beam cut now lights the Signal lamp.
    if (r.Way == TLampWay::SignalPanel && r.Run != TLampRun::CutByBeam) {
        ASSERT_TRUE(HeadShows([](TSimulatorControls& c) { c.SignalOk = false; }, dsSignalTooLow));
    }
    const bool open = s.Modes.Run.Open();
    const bool wasCut = s.Modes.Run.WasCut();
    const int held = p.Values(*this);
    // A running FFT window keeps its samples on the link until it is full.
    if (!(open && r.Page == &test::kFftRun)) {
        ASSERT_GE(held, 1);
    }

    // The questions, from what the page holds: a run open, then the data the
    // entry (which throws the run away) would drop unless they are saved.
    const std::string file = (folder_->Root / "lamp").string();
    const size_t asked = dialogs_.Requests().size();
    std::vector<std::string> expected;
    const bool left = !open || r.Answer != TLampAnswer::Stay;
    if (open) AnswerLeaveQuestion(p.Run, left, expected);
    const bool saveAsked = left && r.Run != TLampRun::Saved;
    if (saveAsked) {
        AnswerSaveQuestion(r.Answer == TLampAnswer::Save ? mrYes : r.Answer == TLampAnswer::Drop ? mrNo : mrCancel,
                           file, expected);
    }
    const bool kept = !left || (saveAsked && r.Answer == TLampAnswer::Stay);
    switch (r.Way) {
        case TLampWay::SignalPanel: ClickLamp(page, 2); break;
        case TLampWay::VelocityPanel: ClickLamp(page, 3); break;
        case TLampWay::Entry: f.ReenterCurrentMode(); break;
    }
    if (HasFatalFailure()) return;
    ExpectBoxes(asked, expected);
    EXPECT_EQ(s.Modes.ProgramMode, page);

    if (!left) {
        ExpectRunGoesOn(p, wasCut, held);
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
    const std::optional<fs::path> written = WrittenFile("lamp");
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
    {&test::kPositioningRun, LampR::CutByBeam, LampW::SignalPanel, LampA::Stay},
    {&test::kPositioningRun, LampR::CutByBeam, LampW::SignalPanel, LampA::Save},
    {&test::kRotaryRun, LampR::CutByBeam, LampW::SignalPanel, LampA::Drop},
    {&test::kVelocityRun, LampR::CutByBeam, LampW::SignalPanel, LampA::Save},
    {&test::kStraightnessRun, LampR::CutByBeam, LampW::SignalPanel, LampA::Stay},
    {&test::kStraightnessRun, LampR::CutByBeam, LampW::VelocityPanel, LampA::Drop},
    {&test::kFftRun, LampR::CutByBeam, LampW::SignalPanel, LampA::Save},
    // Overspeed: the Velocity lamp.
    {&test::kVelocityRun, LampR::CutByOverspeed, LampW::VelocityPanel, LampA::Stay},
    {&test::kVelocityRun, LampR::CutByOverspeed, LampW::VelocityPanel, LampA::Drop},
    // A run going on under the lamp.
    {&test::kStraightnessRun, LampR::Running, LampW::Entry, LampA::Stay},
    {&test::kPositioningRun, LampR::Running, LampW::Entry, LampA::Drop},
    {&test::kFftRun, LampR::Running, LampW::Entry, LampA::Stay},
    // Stopped and unsaved: the save question alone; cancelled, it keeps all.
    {&test::kPositioningRun, LampR::FinishedUnsaved, LampW::SignalPanel, LampA::Stay},
    {&test::kVelocityRun, LampR::FinishedUnsaved, LampW::SignalPanel, LampA::Drop},
    {&test::kStraightnessRun, LampR::FinishedUnsaved, LampW::SignalPanel, LampA::Stay},
    {&test::kRotaryRun, LampR::FinishedUnsaved, LampW::SignalPanel, LampA::Save},
    {&test::kFftRun, LampR::FinishedUnsaved, LampW::SignalPanel, LampA::Drop},
    {&test::kDynamicRun, LampR::FinishedUnsaved, LampW::SignalPanel, LampA::Stay},
    {&test::kDynamicRun, LampR::FinishedUnsaved, LampW::SignalPanel, LampA::Save},
    // Saved: nothing to lose, the page entered unasked.
    {&test::kPositioningRun, LampR::Saved, LampW::SignalPanel, LampA::Drop},
    {&test::kVelocityRun, LampR::Saved, LampW::SignalPanel, LampA::Drop},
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
        ASSERT_NO_FATAL_FAILURE(OpenMPSSet(1, true));
        TMainForm& f = *form_;
        TMainState& s = f.State();
        TMPSPage& mps = f.MPSWindow()->Logic();
        std::vector<std::string> expected;
        switch (state) {
            case TAxis::CutByBeam: ASSERT_TRUE(CutBySignal()); break;
            case TAxis::Running: AnswerLeaveQuestion(test::kPositioningRun.Run, true, expected); break;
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
        EXPECT_TRUE(PositioningFiles().empty()) << "a positioning file of no set";
        Close();
    }
}

// The rotary link button on the readout page ends with the page's entry,
// after it zeroes the counter and turns the table: a recording of the
// recorder is asked for before anything happens. No keeps it recording
// and the link as it was; Yes stops it with its rows kept.
TEST_F(LampReentry, TheRotaryLinkButtonAsksForTheRecordingFirst) {
    ExpectRecordingAskedFirst(
        [](TMainForm& f) {
            ASSERT_NE(f.RotaryLink(), nullptr);
            f.RotaryLink()->LinkButtonClick();
        },
        [](bool) { return pgReadout; },
        [](TMainForm& f) { EXPECT_FALSE(f.RotaryLink()->Calibrating()); });
}

}  // namespace
}  // namespace qmx
