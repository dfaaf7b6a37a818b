// The measuring pages' runs on the head emulator as the tests of the ways
// into and out of a page share them (a lamp's click, the service page): each
// page's run and the values it holds, the run brought to where a row wants
// it and the questions a way out asks over it, and an MPS set measured axis
// by axis.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "modes/pages/readout/recorder_form.h"
#include "modes/pages/velocity/velocity_window.h"
#include "modes/run/readout/interval_recorder.h"
#include "run_on_emulator.h"

namespace qmx::test {

// A page's run and every value it holds.
struct TPageRun {
    TLossCase Run;
    std::function<int(TRunOnEmulator&)> Values;
};

inline int PositioningValues(TRunOnEmulator& t) { return RunValueCount(t.Form().PositioningRun().CurrentCycles); }
inline int VelocityValues(TRunOnEmulator& t) { return RunValueCount(t.Form().VelocityPage()->Run().Cycles()); }
inline int LineValues(TRunOnEmulator& t) { return RunValueCount(StraightnessWindow(t).Logic().Run().CurrentCycles); }
inline int FftValues(TRunOnEmulator& t) { return RunValueCount(t.Form().Sampling()->FftRun.Cycles); }
inline int DynamicValues(TRunOnEmulator& t) { return RunValueCount(t.Form().Sampling()->DynamicRun.Cycles); }

inline const TPageRun kPositioningRun{
    {"positioning", TModeButton::Positioning, pgPositioning, {}, MeasurePositioningPoint}, PositioningValues};
inline const TPageRun kRotaryRun{{"rotary", TModeButton::Rotary, pgPositioning, {}, MeasurePositioningPoint},
                                 PositioningValues};
inline const TPageRun kVelocityRun{{"velocity", TModeButton::Velocity, pgVelocity, {}, Streamed(pgVelocity)},
                                   VelocityValues};
inline const TPageRun kStraightnessRun{
    {"straightness", TModeButton::Straightness, pgStraightness, {}, MeasureStation}, LineValues};
// The sampled pages' runs still go when a row cuts or leaves them.
inline const TPageRun kFftRun{{"FFT", TModeButton::FFT, pgFFT, LongestFftWindow, FftSampled, {"InfoFFTOknoNiepelne"}},
                              FftValues};
inline const TPageRun kDynamicRun{{"dynamic", TModeButton::Dynamic, pgDynamic, LongDynamicRun, Streamed(pgDynamic)},
                                  DynamicValues};

class TPageRunOnEmulator : public TRunOnEmulator {
protected:
    using TRunOnEmulator::TRunOnEmulator;

    // The run started and measured into, its saves' dialogs recorded and
    // its header naming a machine.
    void StartHeldRun(const TLossCase& run) {
        StartRun(run);
        if (HasFatalFailure()) return;
        RecordModeDialogs();
        form_->State().HeldRun().Header.TypMaszyny = "TX";
    }
    // The run stopped as its Stop stops it (its page's own boxes answered).
    void FinishRun(const TLossCase& run) {
        for (size_t i = 0; i < run.FinishBoxes.size(); ++i) dialogs_.AnswerMessage(mrOk);
        ASSERT_TRUE(form_->FinishOpenRun());
        ASSERT_FALSE(form_->State().Modes.Run.Open());
    }
    // A way out over an open run asks "A measurement is in progress…":
    // answered `leave`; left, the run's finish shows its page's boxes.
    // The boxes to expect are added to `expected`.
    void AnswerLeaveQuestion(const TLossCase& run, bool leave, std::vector<std::string>& expected) {
        expected.push_back(Text("InfoAplTrakPom"));
        dialogs_.AnswerMessage(leave ? mrYes : mrNo);
        if (!leave) return;
        for (const std::string& key : run.FinishBoxes) {
            expected.push_back(Text(key.c_str()));
            dialogs_.AnswerMessage(mrOk);
        }
    }
    // The run's save question, answered (Yes saves it as `file`).
    void AnswerSaveQuestion(TModalResult answer, const std::string& file, std::vector<std::string>& expected) {
        expected.push_back(Text("InfoPomNieZap"));
        dialogs_.AnswerMessage(answer);
        if (answer == mrYes) dialogs_.AnswerSave(file);
    }
    // The run kept measuring where it was: open, cut as it was, nothing gone.
    void ExpectRunGoesOn(const TPageRun& p, bool wasCut, int held) {
        const TMainState& s = form_->State();
        EXPECT_TRUE(s.Modes.Run.Open());
        EXPECT_EQ(s.Modes.Run.WasCut(), wasCut);
        EXPECT_GE(p.Values(*this), held);
    }
    // The file of that name (any ending) in the test's folder, if written.
    std::optional<std::filesystem::path> WrittenFile(const std::string& stem) const {
        for (const auto& e : std::filesystem::directory_iterator(folder_->Root))
            if (e.path().stem() == stem) return e.path();
        return std::nullopt;
    }
    // The positioning files in the test's folder (an MPS axis written as a
    // file of no set).
    std::vector<std::string> PositioningFiles() const {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(folder_->Root))
            if (e.path().extension() == ".dt2") files.push_back(e.path().string());
        return files;
    }

    // The MPS page with axes 1..`inSet` measured and taken to the set and,
    // when `oneHeld`, the next axis measuring on the positioning page.
    void OpenMPSSet(int inSet, bool oneHeld) {
        Open();
        if (HasFatalFailure()) return;
        RecordModeDialogs();
        form_->ModeButton(TModeButton::MPS)->Click();
        for (int a = 1; a <= inSet; ++a) ASSERT_NO_FATAL_FAILURE(MeasureMPSAxis(*this, a, true));
        ASSERT_EQ(form_->MPSWindow()->Logic().Run().AxesWithData(), inSet);
        if (oneHeld) ASSERT_NO_FATAL_FAILURE(MeasureMPSAxis(*this, inSet + 1, false));
    }

    // The readout's recorder recording, then `way` out of the page: it asks
    // "A measurement is in progress…" first. No keeps it recording, Yes
    // stops it with its rows kept; `page` is where each answer leaves the
    // program (leave: Yes). `more` checks what the way adds.
    void ExpectRecordingAskedFirst(const std::function<void(TMainForm&)>& way,
                                   const std::function<int(bool leave)>& page,
                                   const std::function<void(TMainForm&)>& more = {}) {
        for (const bool leave : {false, true}) {
            SCOPED_TRACE(leave ? "leave" : "stay");
            ASSERT_NO_FATAL_FAILURE(OpenRecording());
            TMainForm& f = *form_;
            const TIntervalRecorder& recorder = f.RecorderForm()->Recorder();
            const size_t rows = recorder.Rows().size();
            const size_t asked = dialogs_.Requests().size();
            dialogs_.AnswerMessage(leave ? mrYes : mrNo);
            way(f);
            ExpectBoxes(asked, {Text("InfoAplTrakPom")});
            EXPECT_EQ(recorder.Recording(), !leave);
            EXPECT_GE(recorder.Rows().size(), rows);
            EXPECT_EQ(f.State().Modes.ProgramMode, page(leave));
            if (more) more(f);
            f.RecorderForm()->Hide();
            Close();
        }
    }
};

}  // namespace qmx::test
