// A measuring run in the running program on the head emulator, as the tests
// of runs cut and left share it: the program on the menu page over the
// emulator's device, a run started on a page and measured into, and the
// ways it is cut (the emulator's link dropped, its beam signal lost).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/circle_path.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/main_pages.h"
#include "core/controls/real_spin_edit.h"
#include "core/mode_operations.h"
#include "core/recording_mode_dialogs.h"
#include "evaluation/positioning_run.h"
#include "head_emulator_core.h"
#include "link/scaled_clock.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/pages/mps/mps_page_window.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/readout/readout_window.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/run/straightness/straightness_page.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"
#include "service_tab_shell.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"

namespace qmx::test {

class TRunOnEmulator;

struct TLossCase {
    const char* Name;
    TModeButton Button;
    int RunPage;
    // Between the mode button and Start.
    std::function<void(TRunOnEmulator&)> Prepare;
    // After Start: the run comes to hold a measured value, from the stream
    // or stored where the page's detection would store it (a point needs a
    // moving machine). False when it never came.
    std::function<bool(TRunOnEmulator&)> Measure;
    // The page's own boxes its finish shows before the message on the link
    // (the FFT window cut short).
    std::vector<std::string> FinishBoxes = {};
};

class TRunOnEmulator : public ::testing::Test {
public:
    TMainForm& Form() { return *form_; }
    TQmxApplication& Shell() { return *shell_; }
    THeadEmulator& Emulator() { return *emu_; }
    bool Pump(const std::function<bool()>& done, int ms = 30000) { return PumpUntil(*shell_, done, ms); }

protected:
    explicit TRunOnEmulator(std::string prefix = "qmx_link_lost_run_") : prefix_(std::move(prefix)) {}

    void Open() {
        EnsureGuiSession();
        folder_ = std::make_unique<TShellFolder>(prefix_);
        emu_ = std::make_unique<THeadEmulator>();
        ASSERT_TRUE(emu_->OpenPty());
        ASSERT_TRUE(emu_->Start());
        // The start-up's waits pass quickly; the run then judges the head's
        // answers and silences in real time, as on a machine: a loaded
        // computer that holds the threads up for a moment neither misses an
        // acknowledgement nor loses the link under a healthy head.
        clock_.RealTime(false);
        ASSERT_NO_FATAL_FAILURE(MenuPageOnEmulator(
            shell_, form_, *folder_,
            folder_->Options(dialogs_, timers_, clock_, [] { return std::vector<std::string>{}; }), emu_->PtyPath()));
        clock_.RealTime(true);
    }
    void Close() {
        if (shell_) shell_->Link().Shutdown();
        shell_.reset();
        if (emu_) emu_->Stop();
        emu_.reset();
        folder_.reset();
        form_ = nullptr;
    }
    void TearDown() override { Close(); }

    std::string Text(const char* key) const { return shell_->Language().GetLanguageText(key); }
    // The message boxes asked since request `from`, by their texts.
    std::vector<std::string> BoxesSince(size_t from) const {
        std::vector<std::string> boxes;
        for (size_t i = from; i < dialogs_.Requests().size(); ++i)
            if (dialogs_.Requests()[i].Kind == TDialogKind::MessageBox) boxes.push_back(dialogs_.Requests()[i].Text);
        return boxes;
    }
    // Once the queued messages are handled: the boxes since request `asked`
    // are exactly `expected`, each answered, none failed.
    void ExpectBoxes(size_t asked, const std::vector<std::string>& expected) {
        shell_->App().ProcessMessages();
        EXPECT_EQ(BoxesSince(asked), expected);
        EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
        EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
    }
    // The saves would ask the machine data: the recording dialogs stand in
    // (the configuration's own dialogs kept).
    void RecordModeDialogs() {
        TMainForm& f = *form_;
        IConfigurationDialogs* configuration = f.ModeDialogs().Configuration;
        f.ModeDialogs() = recordedDialogs_.All();
        f.ModeDialogs().Configuration = configuration;
    }
    // The boxes since request `from` that tell of the lost link.
    size_t Told(size_t from) const {
        size_t n = 0;
        for (size_t i = from; i < dialogs_.Requests().size(); ++i)
            n += dialogs_.Requests()[i].Kind == TDialogKind::MessageBox &&
                dialogs_.Requests()[i].Text == Text("ErrUtrataPolaczeniaPomiar");
        return n;
    }
    // The head's link drops; true once the loss was heard and told (the
    // box answered OK).
    bool DropAndHear(const std::vector<std::string>& finishBoxes = {}) {
        const size_t asked = dialogs_.Requests().size();
        for (size_t i = 0; i < finishBoxes.size(); ++i) dialogs_.AnswerMessage(mrOk);
        dialogs_.AnswerMessage(mrOk);
        emu_->DropLink();
        // The head is gone for good: its silence may run out quickly.
        clock_.RealTime(false);
        const bool told = Pump([&] { return Told(asked) > 0; });
        EXPECT_EQ(Told(asked), 1u);
        std::vector<std::string> boxes;
        for (size_t i = asked; i < dialogs_.Requests().size(); ++i) boxes.push_back(dialogs_.Requests()[i].Text);
        std::vector<std::string> expected;
        for (const std::string& key : finishBoxes) expected.push_back(Text(key.c_str()));
        expected.push_back(Text("ErrUtrataPolaczeniaPomiar"));
        EXPECT_EQ(boxes, expected);
        return told;
    }
    // The beam's signal lost (the link still up): true once the signal
    // check has cut the run and its page has finished it, the operator told
    // (the boxes answered OK, the page's own finish boxes first).
    bool CutBySignal(const std::vector<std::string>& finishBoxes = {}) {
        return CutByHead([](TSimulatorControls& c) { c.SignalOk = false; }, "ErrPomiarPrzerwanySygnal", finishBoxes);
    }
    // The same for any of the head's own conditions (the reflector too fast,
    // say): the controls changed, then the page's finish and the box `toldKey`.
    bool CutByHead(const std::function<void(TSimulatorControls&)>& change, const char* toldKey,
                   const std::vector<std::string>& finishBoxes = {}) {
        const size_t asked = dialogs_.Requests().size();
        for (size_t i = 0; i < finishBoxes.size(); ++i) dialogs_.AnswerMessage(mrOk);
        dialogs_.AnswerMessage(mrOk);
        TSimulatorControls cut = emu_->Simulator().Controls();
        change(cut);
        emu_->Simulator().SetControls(cut);
        const std::string told = Text(toldKey);
        const auto heard = [&] {
            for (size_t i = asked; i < dialogs_.Requests().size(); ++i)
                if (dialogs_.Requests()[i].Text == told) return true;
            return false;
        };
        return Pump(heard) && !form_->State().Modes.Run.Open();
    }
    // The readout page's recorder shown and recording, two rows taken.
    void StartRecording() {
        TMainForm& f = *form_;
        f.ModeButton(TModeButton::Readout)->Click();
        ASSERT_EQ(f.State().Modes.ProgramMode, pgReadout);
        ASSERT_TRUE(f.ShowRejestracjaForm());
        TRejestracjaForm& form = *f.RecorderForm();
        form.StartButtonClick();
        const TIntervalRecorder& recorder = form.Recorder();
        // The tick count held here and stepped only once the head has sent
        // bytes since the last step, and the timers ticked only at a tick
        // the page's reading is current: a slow machine delays the rows but
        // never ages the reading or silences the link.
        const TReadoutPageWindow& readout = *f.ReadoutWindow();
        const TLinkState& link = shell_->Link().State;
        clock_.Hold();
        const bool rows = Pump([&] {
            if (link.LastReceiveTick.load() >= clock_.TickCount()) {
                if (readout.Reading() == TReadoutReading::Live) timers_.Advance(200);
                clock_.Step(kFrameDeliveryIntervalMs);
            }
            return recorder.Rows().size() >= 2;
        });
        clock_.Release();
        ASSERT_TRUE(rows) << "paused " << recorder.Paused() << ", held " << int(recorder.Hold()) << ", link "
                          << shell_->Link().State.LinkConnected.load();
    }
    // The program opened and the readout's recorder recording.
    void OpenRecording() {
        Open();
        if (HasFatalFailure()) return;
        StartRecording();
    }
    // The run of the case started and measured into, going on.
    void StartRun(const TLossCase& c) {
        Open();
        if (HasFatalFailure()) return;
        TMainForm& f = *form_;
        TMainState& s = f.State();
        f.ModeButton(c.Button)->Click();
        if (c.Prepare) c.Prepare(*this);
        ASSERT_EQ(s.Modes.ProgramMode, c.RunPage);
        IMeasurementMode& page = f.PageFace(c.RunPage);
        s.HeldRun().Header.DataPomiaru = "--";
        page.StartClick();
        ASSERT_TRUE(s.Modes.Run.Running());
        ASSERT_TRUE(c.Measure(*this));
        ASSERT_TRUE(s.Modes.Run.Running()) << "the run ended before it was cut";
    }
    // The run of the case started, measured into and cut by the lost link,
    // which was told.
    void CutRun(const TLossCase& c) {
        StartRun(c);
        if (HasFatalFailure()) return;
        const TMainState& s = form_->State();
        ASSERT_TRUE(DropAndHear(c.FinishBoxes))
            << "run open " << s.Modes.Run.Running() << ", link " << shell_->Link().State.LinkConnected.load();
    }

    std::string prefix_;
    std::unique_ptr<TShellFolder> folder_;
    std::unique_ptr<THeadEmulator> emu_;
    TScriptedDialogs dialogs_;
    TManualTimerSource timers_;
    TScaledClock<20> clock_;
    std::unique_ptr<TQmxApplication> shell_;
    TMainForm* form_ = nullptr;
    TRecordingModeDialogs recordedDialogs_;
};

// Every value a run holds, over its cycles and each cycle's lists.
inline int RunValueCount(const TCykl& cycles) {
    int n = 0;
    for (int i = 0; i < cycles.Count(); ++i)
        for (const TPunkt* p : {&cycles[i].Punkt, &cycles[i].Punkt_X, &cycles[i].Punkt_Y}) n += p->Count();
    return n;
}

// A row's name as a test's name: its letters and digits, a comma as '_'.
inline std::string RowTestName(const std::string& row) {
    std::string name;
    for (const char c : row)
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        else if (c == ',') name += '_';
    return name;
}
// The name generator of a parameterised suite whose rows are named by `name`.
template <class Row>
auto RowTestNames(std::string (*name)(const Row&)) {
    return [name](const ::testing::TestParamInfo<Row>& info) { return RowTestName(name(info.param)); };
}

// A measured point in the last cycle of the positioning run, in every axis
// an MPS run keeps.
inline bool MeasurePositioningPoint(TRunOnEmulator& t) {
    TCykl& cycles = t.Form().PositioningRun().CurrentCycles;
    if (cycles.Count() == 0) cycles.Add();
    TCyklItem& c = cycles[cycles.Count() - 1];
    for (TPunkt* p : {&c.Punkt, &c.Punkt_X, &c.Punkt_Y}) p->Add() = TPunktItem{0.0, 0.0012, kNoValue};
    return t.Form().PageFace(pgPositioning).HasData();
}

// A measured station on the line the straightness page shows (its own run
// or the flatness line's).
inline bool MeasureStation(TRunOnEmulator& t) {
    auto& page = dynamic_cast<TStraightnessPageWindow&>(t.Form().PageFace(pgStraightness));
    TCykl& cycles = page.Logic().Run().CurrentCycles;
    const int c = t.Form().State().Fields.CurrentCycleIndex;
    while (cycles.Count() <= c) cycles.Add();
    cycles[c].Punkt.Add() = TPunktItem{0.0, 0.0007, kNoValue};
    return page.HasData();
}

// The page's run holds samples of the stream.
inline std::function<bool(TRunOnEmulator&)> Streamed(int page) {
    return [page](TRunOnEmulator& t) { return t.Pump([&] { return t.Form().PageFace(page).HasData(); }); };
}

// The longest single window: the run still goes when it is cut.
inline void LongestFftWindow(TRunOnEmulator& t) {
    TComboBox& time = *t.Form().FFTPage()->FFTCzasPomiaruComboBox;
    time.UserSelect(time.Items().Count() - 1);
}
inline bool FftSampled(TRunOnEmulator& t) {
    return t.Pump([&] { return t.Shell().Link().State.FftSamples.Count() > 100; });
}

// The outward pass of the simulator's circle under way.
inline bool CircleUnderWay(TRunOnEmulator& t) {
    const TFftSampling& handler = t.Form().Sampling()->FftHandler;
    t.Emulator().Simulator().SetCircularity(0, 0);
    if (!t.Pump([&] { return MeteoApplied(t.Shell().Link()) && handler.DetectState() == 7; })) return false;
    if (!t.Pump(TCommandsThrough(t.Shell().Link(), [&] { return t.Emulator().Stats().CommandBytesReceived; })))
        return false;
    t.Emulator().Simulator().StartPlayback();
    return t.Pump([&] {
        return t.Form().Sampling()->FftRun.Cycles.Count() > 0 &&
            t.Form().Sampling()->FftRun.Cycles[0].Punkt.Count() > 200;
    });
}

// A long budget: the run still goes when it is cut.
inline void LongDynamicRun(TRunOnEmulator& t) { t.Form().DynamicPage()->DynamicCzasPomiaruSpinEdit->SetValue(60); }

// The straightness page's window, which the flatness family's lines share.
inline TStraightnessPageWindow& StraightnessWindow(TRunOnEmulator& t) {
    return dynamic_cast<TStraightnessPageWindow&>(t.Form().PageFace(pgStraightness));
}

// An axis of the MPS page (1..3) measured on the positioning page as the
// page's "Pomiar" leads there: a fresh run, Start and a point; finished
// (the run stopped) and taken to the set by the page's Back when asked.
inline void MeasureMPSAxis(TRunOnEmulator& t, int axis, bool finishAndBack) {
    TMainForm& f = t.Form();
    ASSERT_TRUE(f.State().Modes.MPSMode);
    f.MPSWindow()->Logic().ShowMPSAxis(axis);
    IMeasurementMode& page = f.PageFace(pgPositioning);
    page.ModeButtonClick(TModeButton::Positioning);
    ASSERT_EQ(f.State().Modes.ProgramMode, pgPositioning);
    page.StartClick();
    ASSERT_TRUE(f.State().Modes.Run.Running());
    ASSERT_TRUE(MeasurePositioningPoint(t));
    if (!finishAndBack) return;
    ASSERT_TRUE(f.FinishOpenRun());
    f.PositioningWindow()->Page().PozycjonowanieRaportPrzegladanieMenuButtonClick();
    ASSERT_EQ(f.State().Modes.ProgramMode, pgMPS);
}

}  // namespace qmx::test
