// A run cut by a lost link, in the running program on the head emulator: on
// every page that measures, the head's link dropped while the run goes
// finishes the run as its Stop does. The values measured stay with the
// page, the File menu offers them as for any stopped run, the header is
// stamped with the measurement's date, the operator is told that the link
// was lost and how to reconnect, and no Start/Stop press starts a run the
// button does not name. The readout's recorder stops with its rows kept.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/circle_path.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/main_pages.h"
#include "core/mode_operations.h"
#include "core/controls/real_spin_edit.h"
#include "evaluation/positioning_run.h"
#include "head_emulator_core.h"
#include "link/scaled_clock.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/pages/flatness/flatness_page_window.h"
#include "modes/pages/mps/mps_page_window.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/readout/recorder_form.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/pages/velocity/velocity_window.h"
#include "modes/run/readout/interval_recorder.h"
#include "modes/run/straightness/straightness_page.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/buttons.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"
#include "run_on_emulator.h"
#include "service_tab_shell.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

using test::TLossCase;
using test::MeasurePositioningPoint;
using test::MeasureStation;
using test::Streamed;
using test::LongestFftWindow;
using test::FftSampled;
using test::CircleUnderWay;
using test::LongDynamicRun;

class LinkLostRun : public test::TRunOnEmulator {
protected:
    void RunCase(const TLossCase& c);
    // The recorder recording when the link drops, the loss told.
    void RecordUntilTheLinkIsLost() {
        Open();
        StartRecording();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(DropAndHear());
    }
};

void LinkLostRun::RunCase(const TLossCase& c) {
    SCOPED_TRACE(c.Name);
    ASSERT_NO_FATAL_FAILURE(CutRun(c));
    TMainForm& f = *form_;
    TMainState& s = f.State();
    IMeasurementMode& page = f.PageFace(c.RunPage);
    const TNaglowekPliku& header = s.HeldRun().Header;
    EXPECT_FALSE(s.Modes.Run.Running());
    // Kept (a sampled page's record still in the buffer comes to the run
    // with the finish).
    EXPECT_TRUE(page.HasData());
    // The File menu of a stopped run holding data.
    for (const char* item : {"OtworzMenuItem", "ZapiszMenuItem", "ZapiszJakoMenuItem", "EksportMenuItem"})
        EXPECT_TRUE(f.MenuItem(item)->GetEnabled()) << item;
    EXPECT_NE(header.DataPomiaru, "--");
    EXPECT_FALSE(header.DataPomiaru.empty());
    // Start/Stop on the finished page starts nothing behind the operator's
    // back: on the dead link it says why, and asks nothing about the run.
    const size_t before = dialogs_.Requests().size();
    dialogs_.AnswerMessage(mrOk);
    page.StartClick();
    EXPECT_FALSE(s.Modes.Run.Running());
    EXPECT_TRUE(page.HasData());
    ASSERT_EQ(dialogs_.Requests().size(), before + 1);
    EXPECT_EQ(dialogs_.Requests().back().Text, Text("ErrStartPolUtracone"));
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
    EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
    Close();
}

TEST_F(LinkLostRun, ARunOnEveryMeasuringPageIsFinishedAndKeptWhenTheLinkIsLost) {
    const TLossCase cases[] = {
        {"positioning", TModeButton::Positioning, pgPositioning, {}, MeasurePositioningPoint},
        {"rotary", TModeButton::Rotary, pgPositioning, {}, MeasurePositioningPoint},
        {"MPS axis", TModeButton::MPS, pgPositioning,
         [](test::TRunOnEmulator& t) { t.Form().PageFace(pgPositioning).Enter(true); }, MeasurePositioningPoint},
        {"straightness", TModeButton::Straightness, pgStraightness, {}, MeasureStation},
        {"flatness line", TModeButton::FlatnessMap, pgStraightness,
         [](test::TRunOnEmulator& t) { t.Form().FlatnessPage()->MapaPlaskosciPomiarButton->Click(); }, MeasureStation},
        {"velocity", TModeButton::Velocity, pgVelocity, {}, Streamed(pgVelocity)},
        {"FFT", TModeButton::FFT, pgFFT, LongestFftWindow, FftSampled, {"InfoFFTOknoNiepelne"}},
        {"circularity", TModeButton::Circularity, pgFFT, {}, CircleUnderWay},
        {"dynamic", TModeButton::Dynamic, pgDynamic, LongDynamicRun, Streamed(pgDynamic)},
    };
    for (const TLossCase& c : cases) {
        RunCase(c);
        if (HasFatalFailure()) return;
    }
}

// Every value a run holds, cycle by cycle and list by list: a cycle added,
// emptied or taken away shows.
std::vector<int> Held(const TCykl& cycles) {
    std::vector<int> held;
    for (int i = 0; i < cycles.Count(); ++i)
        for (const TPunkt* p : {&cycles[i].Punkt, &cycles[i].Punkt_X, &cycles[i].Punkt_Y}) held.push_back(p->Count());
    return held;
}

// A control of the page a lost link cut the run of.
struct TDeadLinkControl {
    const char* Name;
    std::function<void(test::TRunOnEmulator&)> Press;
    // Done before the control (the page it sits on shown), not itself checked.
    std::function<void(test::TRunOnEmulator&)> Before = {};
};

struct TDeadLinkCase {
    TLossCase Run;
    std::function<std::vector<int>(test::TRunOnEmulator&)> Values;
    std::vector<TDeadLinkControl> Controls;
};

TPositioningPageForm& PositioningWindow(test::TRunOnEmulator& t) { return *t.Form().PositioningWindow(); }

std::vector<int> PositioningHeld(test::TRunOnEmulator& t) {
    std::vector<int> held = Held(t.Form().PositioningRun().CurrentCycles);
    // The axes an MPS run keeps.
    for (const TCykl& axis : t.Form().MPSRun().Axes) {
        const std::vector<int> a = Held(axis);
        held.push_back(-1);
        held.insert(held.end(), a.begin(), a.end());
    }
    return held;
}

// Start (also Enter), and Next and Repeat of a finished positioning run.
const TDeadLinkControl kStart{"Start", [](test::TRunOnEmulator& t) {
                                  const TMainState& s = t.Form().State();
                                  t.Form().PageFace(s.Modes.ProgramMode).StartClick();
                              }};
const TDeadLinkControl kNext{"Next", [](test::TRunOnEmulator& t) {
                                 TButton& next = *PositioningWindow(t).NextButton;
                                 ASSERT_TRUE(next.GetEnabled());
                                 next.Click();
                             }};
const TDeadLinkControl kRepeat{"Repeat", [](test::TRunOnEmulator& t) {
                                   TButton& repeat = *PositioningWindow(t).RepeatButton;
                                   ASSERT_TRUE(repeat.GetEnabled());
                                   repeat.Click();
                               }};

TEST_F(LinkLostRun, NothingStartsOrGoesOnOverTheLostLinkAndNothingMeasuredGoes) {
    const auto cycles = [](std::function<const TCykl&(test::TRunOnEmulator&)> run) {
        return [run](test::TRunOnEmulator& t) { return Held(run(t)); };
    };
    const auto line =
        cycles([](test::TRunOnEmulator& t) -> const TCykl& { return StraightnessWindow(t).Logic().Run().CurrentCycles; });
    const auto fft = cycles([](test::TRunOnEmulator& t) -> const TCykl& { return t.Form().Sampling()->FftRun.Cycles; });
    const TDeadLinkCase cases[] = {
        {{"positioning", TModeButton::Positioning, pgPositioning, {}, MeasurePositioningPoint},
         PositioningHeld,
         {kStart, kNext, kRepeat}},
        {{"one-way positioning", TModeButton::Positioning, pgPositioning,
          [](test::TRunOnEmulator& t) { t.Form().Sampling()->AveragingSession.Settings.ForwardOnly = true; },
          MeasurePositioningPoint},
         PositioningHeld,
         {kStart, kNext, kRepeat}},
        // A pilgrim step run offers no Next.
        {{"pilgrim positioning", TModeButton::Positioning, pgPositioning,
          [](test::TRunOnEmulator& t) { t.Form().State().Modes.PositioningMethod = 1; }, MeasurePositioningPoint},
         PositioningHeld,
         {kStart, kRepeat}},
        {{"rotary", TModeButton::Rotary, pgPositioning, {}, MeasurePositioningPoint},
         PositioningHeld,
         {kStart, kNext, kRepeat}},
        // Back on the MPS page with the axis the run measured: Measure would
        // offer it for measuring again.
        {{"MPS axis", TModeButton::MPS, pgPositioning,
          [](test::TRunOnEmulator& t) { t.Form().PageFace(pgPositioning).Enter(true); }, MeasurePositioningPoint},
         PositioningHeld,
         {kStart,
          kNext,
          kRepeat,
          {"MPS Measure", [](test::TRunOnEmulator& t) { t.Form().MPSWindow()->MPSPomiarButton->Click(); },
           [](test::TRunOnEmulator& t) {
               PositioningWindow(t).CycleMenuButton->Click();
               ASSERT_EQ(t.Form().State().Modes.ProgramMode, pgMPS);
               ASSERT_TRUE(t.Form().MPSRun().MPSHasData(t.Form().MPSRun().MPSAxis));
           }}}},
        {{"straightness", TModeButton::Straightness, pgStraightness, {}, MeasureStation}, line, {kStart}},
        {{"flatness line", TModeButton::FlatnessMap, pgStraightness,
          [](test::TRunOnEmulator& t) { t.Form().FlatnessPage()->MapaPlaskosciPomiarButton->Click(); }, MeasureStation},
         line,
         {kStart, {"New line", [](test::TRunOnEmulator& t) { StraightnessWindow(t).ProstoliniowoscCyklNowyButton->Click(); }}}},
        {{"velocity", TModeButton::Velocity, pgVelocity, {}, Streamed(pgVelocity)},
         cycles([](test::TRunOnEmulator& t) -> const TCykl& { return t.Form().VelocityPage()->Run().Cycles(); }),
         {kStart}},
        {{"FFT", TModeButton::FFT, pgFFT, LongestFftWindow, FftSampled, {"InfoFFTOknoNiepelne"}}, fft, {kStart}},
        {{"circularity", TModeButton::Circularity, pgFFT, {}, CircleUnderWay}, fft, {kStart}},
        {{"dynamic", TModeButton::Dynamic, pgDynamic, LongDynamicRun, Streamed(pgDynamic)},
         cycles([](test::TRunOnEmulator& t) -> const TCykl& { return t.Form().Sampling()->DynamicRun.Cycles; }),
         {kStart}},
    };
    for (const TDeadLinkCase& c : cases) {
        SCOPED_TRACE(c.Run.Name);
        CutRun(c.Run);
        if (HasFatalFailure()) return;
        TMainState& s = Form().State();
        for (const TDeadLinkControl& control : c.Controls) {
            SCOPED_TRACE(control.Name);
            if (control.Before) control.Before(*this);
            if (HasFatalFailure()) return;
            const std::vector<int> held = c.Values(*this);
            const int page = s.Modes.ProgramMode;
            const size_t asked = dialogs_.Requests().size();
            dialogs_.AnswerMessage(mrOk);
            control.Press(*this);
            if (HasFatalFailure()) return;
            // Nothing starts, nothing measured goes, and the operator is
            // told why, asked nothing else.
            EXPECT_FALSE(s.Modes.Run.Open());
            EXPECT_EQ(c.Values(*this), held);
            EXPECT_EQ(s.Modes.ProgramMode, page);
            std::vector<std::string> boxes;
            for (size_t i = asked; i < dialogs_.Requests().size(); ++i) boxes.push_back(dialogs_.Requests()[i].Text);
            EXPECT_EQ(boxes, std::vector<std::string>{Text("ErrStartPolUtracone")});
            ASSERT_EQ(dialogs_.PendingAnswers(), 0u);
        }
        EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
        Close();
    }
}

// A run the acquisition cut on a lost signal (the link still up) is finished
// with its values and the operator told; Start while the beam is still cut
// says why and starts no run.
TEST_F(LinkLostRun, ARunTheSignalLossCutIsFinishedAndStartOverTheCutBeamStartsNothing) {
    const TLossCase cases[] = {
        {"positioning", TModeButton::Positioning, pgPositioning, {}, MeasurePositioningPoint},
        {"straightness", TModeButton::Straightness, pgStraightness, {}, MeasureStation},
        {"velocity", TModeButton::Velocity, pgVelocity, {}, Streamed(pgVelocity)},
    };
    for (const TLossCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Open();
        ASSERT_FALSE(HasFatalFailure());
        TMainForm& f = *form_;
        TMainState& s = f.State();
        f.ModeButton(c.Button)->Click();
        IMeasurementMode& page = f.PageFace(c.RunPage);
        page.StartClick();
        ASSERT_TRUE(s.Modes.Run.Running());
        ASSERT_TRUE(c.Measure(*this));
        // Finished as Stop finishes it, and told.
        ASSERT_TRUE(CutBySignal());
        const size_t before = dialogs_.Requests().size();
        dialogs_.AnswerMessage(mrOk);
        page.StartClick();  // "Start" again, the beam still cut: refused
        ASSERT_EQ(dialogs_.Requests().size(), before + 1);
        EXPECT_EQ(dialogs_.Requests().back().Text, Text("ErrStartBrakSygnalu"));
        EXPECT_FALSE(s.Modes.Run.Open());
        EXPECT_TRUE(page.HasData());
        for (const char* item : {"ZapiszMenuItem", "ZapiszJakoMenuItem", "EksportMenuItem"})
            EXPECT_TRUE(f.MenuItem(item)->GetEnabled()) << item;
        EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
        Close();
    }
}

// The readout page's recorder: recording when the link drops, it stops
// with its rows kept (Start offered again, its save unsaved), and the
// operator is told.
TEST_F(LinkLostRun, TheRecorderStopsWithItsRowsKeptWhenTheLinkIsLost) {
    RecordUntilTheLinkIsLost();
    ASSERT_FALSE(HasFatalFailure());
    TRejestracjaForm& form = *form_->RecorderForm();
    const TIntervalRecorder& recorder = form.Recorder();
    const size_t rows = recorder.Rows().size();
    EXPECT_FALSE(recorder.Recording());
    EXPECT_GE(rows, 2u);
    EXPECT_FALSE(recorder.Saved());
    EXPECT_TRUE(form.StartButton->GetEnabled());
    EXPECT_FALSE(form.StopButton->GetEnabled());
    EXPECT_TRUE(form.ZapisButton->GetEnabled());
    // Nothing more comes or goes.
    for (int i = 0; i < 20; ++i) timers_.Advance(200);
    EXPECT_EQ(recorder.Rows().size(), rows);
    EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
    form.Hide();
}

// Start on the recorder the lost link stopped says why and records
// nothing: the rows stay as they were, the recorder stopped.
TEST_F(LinkLostRun, TheRecorderStartsNothingOverTheLostLink) {
    RecordUntilTheLinkIsLost();
    ASSERT_FALSE(HasFatalFailure());
    TRejestracjaForm& form = *form_->RecorderForm();
    const TIntervalRecorder& recorder = form.Recorder();
    const size_t rows = recorder.Rows().size();
    const size_t asked = dialogs_.Requests().size();
    dialogs_.AnswerMessage(mrOk);
    form.StartButton->Click();
    ASSERT_EQ(dialogs_.Requests().size(), asked + 1);
    EXPECT_EQ(dialogs_.Requests().back().Text, Text("ErrStartPolUtracone"));
    EXPECT_FALSE(recorder.Recording());
    EXPECT_TRUE(form.StartButton->GetEnabled());
    for (int i = 0; i < 20; ++i) timers_.Advance(200);
    EXPECT_EQ(recorder.Rows().size(), rows);
    EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
    form.Hide();
}

}  // namespace
}  // namespace qmx
