// The beam's signal lost on a measuring page, in the running program on the
// head emulator (its simulator's "Signal OK" cleared, the link still up).
// A run going when the beam is cut is finished at once as its Stop finishes
// it, the operator is told, and the page shows the finished run: nothing is
// taken when the beam comes back, and the save question writes exactly what
// was measured. Start pressed while the beam is cut refuses and says why;
// with the beam back, Start measures.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "link/link_watch.h"
#include "modes/pages/velocity/velocity_window.h"
#include "platform/controls/buttons.h"
#include "run_on_emulator.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using test::TLossCase;
using test::TRunOnEmulator;

struct TBeamCutPage {
    TLossCase Run;
    std::function<int(TRunOnEmulator&)> Values;
    // The finished run's New button (its save question writes the file).
    const char* NewButton;
    // The page's Start/Stop button.
    const char* StartButton;
    // The head streams only once the run starts (velocity): before Start
    // the cut beam is unknown, so Start opens the run, which the first frame
    // ends; the operator is told at once instead of being refused.
    bool StreamsOnlyRunning = false;
};

const TBeamCutPage kBeamPositioning{
    {"positioning", TModeButton::Positioning, pgPositioning, {}, test::MeasurePositioningPoint},
    [](TRunOnEmulator& t) { return test::RunValueCount(t.Form().PositioningRun().CurrentCycles); },
    "PozycjonowanieCyklNowyButton",
    "PozycjonowaniePomiarStartButton"};
const TBeamCutPage kBeamRotary{
    {"rotary", TModeButton::Rotary, pgPositioning, {}, test::MeasurePositioningPoint},
    [](TRunOnEmulator& t) { return test::RunValueCount(t.Form().PositioningRun().CurrentCycles); },
    "PozycjonowanieCyklNowyButton",
    "PozycjonowaniePomiarStartButton"};
const TBeamCutPage kBeamVelocity{
    {"velocity", TModeButton::Velocity, pgVelocity, {}, test::Streamed(pgVelocity)},
    [](TRunOnEmulator& t) { return test::RunValueCount(t.Form().VelocityPage()->Run().Cycles()); },
    "PredkoscCyklNowyButton",
    "PredkoscPomiarStartButton",
    true};
const TBeamCutPage kBeamStraightness{
    {"straightness", TModeButton::Straightness, pgStraightness, {}, test::MeasureStation},
    [](TRunOnEmulator& t) { return test::RunValueCount(test::StraightnessWindow(t).Logic().Run().CurrentCycles); },
    "ProstoliniowoscCyklNowyButton",
    "ProstoliniowoscPomiarStartButton"};
const TBeamCutPage kBeamFft{
    {"FFT", TModeButton::FFT, pgFFT, test::LongestFftWindow, test::FftSampled, {"InfoFFTOknoNiepelne"}},
    [](TRunOnEmulator& t) { return test::RunValueCount(t.Form().Sampling()->FftRun.Cycles); },
    "FFTCyklNowyButton",
    "FFTPomiarStartButton"};
const TBeamCutPage kBeamCircularity{
    {"circularity", TModeButton::Circularity, pgFFT, {}, test::CircleUnderWay},
    [](TRunOnEmulator& t) { return test::RunValueCount(t.Form().Sampling()->FftRun.Cycles); },
    "FFTCyklNowyButton",
    "FFTPomiarStartButton"};
const TBeamCutPage kBeamDynamic{
    {"dynamic", TModeButton::Dynamic, pgDynamic, test::LongDynamicRun, test::Streamed(pgDynamic)},
    [](TRunOnEmulator& t) { return test::RunValueCount(t.Form().Sampling()->DynamicRun.Cycles); },
    "DynamicNowyPomiarButton",
    "DynamicPomiarStartButton"};

enum class TBeamWhen { MidRun, BeforeStart };

struct TBeamCutRow {
    const TBeamCutPage* Page;
    TBeamWhen When;
};

std::string BeamCutRowName(const TBeamCutRow& r) {
    return std::string(r.Page->Run.Name) + (r.When == TBeamWhen::MidRun ? ", cut mid-run" : ", cut before Start");
}

void PrintTo(const TBeamCutRow& r, std::ostream* os) { *os << BeamCutRowName(r); }

class BeamCutRun : public TRunOnEmulator, public ::testing::WithParamInterface<TBeamCutRow> {
protected:
    BeamCutRun() : TRunOnEmulator("qmx_beam_cut_run_") {}

    size_t BoxesTold(size_t from, const char* key) const {
        size_t n = 0;
        for (const std::string& box : BoxesSince(from)) n += box == Text(key);
        return n;
    }
    void SetBeam(bool ok) {
        TSimulatorControls controls = emu_->Simulator().Controls();
        controls.SignalOk = ok;
        emu_->Simulator().SetControls(controls);
    }
    // The link shows the beam as it now is, and frames have come since.
    bool BeamShown(TLinkCondition condition) {
        if (!Pump([&] { return shell_->Link().Condition() == condition; })) return false;
        return FramesCame();
    }
    // Frames of the head have come and were taken in.
    bool FramesCame(int ms = 30000) {
        const uint64_t sent = emu_->Stats().MeasurementFramesSent;
        return Pump([&] { return emu_->Stats().MeasurementFramesSent >= sent + 40; }, ms);
    }
    // The named button shown and enabled on the page shown (the window
    // itself is never shown offscreen).
    TButton* Shown(const char* name) {
        auto* b = dynamic_cast<TButton*>(form_->FindComponent(name));
        if (!b) return nullptr;
        bool shown = b->GetEnabled();
        for (const TControl* c = b; c && c != form_; c = c->GetParent()) shown = shown && c->GetVisible();
        return shown ? b : nullptr;
    }
    // The page offers Stop: its Start/Stop button shown and reading Stop.
    bool ReadsStop(const char* name) {
        auto* b = dynamic_cast<TControl*>(form_->FindComponent(name));
        if (!b || b->GetCaption() != Text("InfoStopBut")) return false;
        for (const TControl* c = b; c && c != form_; c = c->GetParent())
            if (!c->GetVisible()) return false;
        return true;
    }
    void CutMidRun(const TBeamCutPage& p);
    void StartWithBeamCut(const TBeamCutPage& p);
};

// The run going is finished and told at once; the beam back takes nothing
// more; New's save question writes every value the run holds.
void BeamCutRun::CutMidRun(const TBeamCutPage& p) {
    StartRun(p.Run);
    if (HasFatalFailure()) return;
    TMainForm& f = *form_;
    TMainState& s = f.State();
    RecordModeDialogs();
    const int held = p.Values(*this);

    const size_t asked = dialogs_.Requests().size();
    std::vector<std::string> expected;
    for (const std::string& key : p.Run.FinishBoxes) {
        expected.push_back(Text(key.c_str()));
        dialogs_.AnswerMessage(mrOk);
    }
    expected.push_back(Text("ErrPomiarPrzerwanySygnal"));
    dialogs_.AnswerMessage(mrOk);
    SetBeam(false);
    ASSERT_TRUE(Pump([&] { return BoxesTold(asked, "ErrPomiarPrzerwanySygnal") > 0; }))
        << "the operator was not told; run open " << s.Modes.Run.Open() << ", cut " << s.Modes.Run.WasCut();
    EXPECT_EQ(BoxesSince(asked), expected);
    // Finished as Stop finishes it: no run open, the finished run's page.
    EXPECT_FALSE(s.Modes.Run.Open());
    EXPECT_FALSE(ReadsStop(p.StartButton));
    EXPECT_NE(Shown(p.NewButton), nullptr) << "the page does not show the finished run";
    const int kept = p.Values(*this);
    EXPECT_GE(kept, std::max(held, 1));

    // The beam back: nothing more taken, nothing more said. (A finished
    // page may have stopped its acquisition: the head then sends nothing.)
    const size_t before = dialogs_.Requests().size();
    SetBeam(true);
    FramesCame(3000);
    EXPECT_EQ(p.Values(*this), kept);
    EXPECT_FALSE(s.Modes.Run.Open());
    EXPECT_EQ(dialogs_.Requests().size(), before);

    // New asks the save question; Yes writes the run as it was measured.
    const std::string file = (folder_->Root / "cut").string();
    dialogs_.AnswerMessage(mrYes);
    dialogs_.AnswerSave(file);
    TButton* newButton = Shown(p.NewButton);
    ASSERT_NE(newButton, nullptr);
    newButton->Click();
    shell_->App().ProcessMessages();
    EXPECT_EQ(BoxesSince(before), std::vector<std::string>{Text("InfoPomNieZap")});
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
    EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
    std::optional<fs::path> written;
    for (const auto& e : fs::directory_iterator(folder_->Root))
        if (e.path().stem() == "cut") written = e.path();
    ASSERT_TRUE(written) << "the run was not written";
    if (s.Modes.ProgramMode != p.Run.RunPage) f.ModeButton(p.Run.Button)->Click();
    ASSERT_TRUE(f.PageFace(p.Run.RunPage).ReadFile(written->string(), false)) << written->string();
    EXPECT_EQ(p.Values(*this), kept);
}

// Start refuses with the reason while the beam is cut, and opens no run;
// with the beam back it measures.
void BeamCutRun::StartWithBeamCut(const TBeamCutPage& p) {
    Open();
    if (HasFatalFailure()) return;
    TMainForm& f = *form_;
    TMainState& s = f.State();
    f.ModeButton(p.Run.Button)->Click();
    if (p.Run.Prepare) p.Run.Prepare(*this);
    ASSERT_EQ(s.Modes.ProgramMode, p.Run.RunPage);
    IMeasurementMode& page = f.PageFace(p.Run.RunPage);
    SetBeam(false);
    const size_t asked = dialogs_.Requests().size();
    dialogs_.AnswerMessage(mrOk);
    if (p.StreamsOnlyRunning) {
        page.StartClick();
        ASSERT_TRUE(Pump([&] { return BoxesTold(asked, "ErrPomiarPrzerwanySygnal") > 0; }));
        EXPECT_EQ(BoxesSince(asked), std::vector<std::string>{Text("ErrPomiarPrzerwanySygnal")});
    } else {
        ASSERT_TRUE(BeamShown(TLinkCondition::SignalLost));
        page.StartClick();
        shell_->App().ProcessMessages();
        EXPECT_EQ(BoxesSince(asked), std::vector<std::string>{Text("ErrStartBrakSygnalu")});
    }
    EXPECT_FALSE(s.Modes.Run.Open());
    EXPECT_FALSE(ReadsStop(p.StartButton));
    EXPECT_EQ(p.Values(*this), 0);
    // Its finished page stops the acquisition: New enters the page again
    // before the next Start (as the save-question rows show).
    if (p.StreamsOnlyRunning) return;

    // The beam back: Start measures, and the run goes on.
    SetBeam(true);
    ASSERT_TRUE(BeamShown(TLinkCondition::Up));
    const size_t started = dialogs_.Requests().size();
    page.StartClick();
    ASSERT_TRUE(s.Modes.Run.Running());
    EXPECT_TRUE(ReadsStop(p.StartButton));
    EXPECT_TRUE(p.Run.Measure(*this)) << "the run took nothing";
    EXPECT_TRUE(BoxesSince(started).empty()) << ::testing::PrintToString(BoxesSince(started));
}

TEST_P(BeamCutRun, TellsFinishesAndKeepsWhatWasMeasuredOrRefusesToStart) {
    const TBeamCutRow& r = GetParam();
    SCOPED_TRACE(BeamCutRowName(r));
    if (r.When == TBeamWhen::MidRun) CutMidRun(*r.Page);
    else StartWithBeamCut(*r.Page);
}

const TBeamCutRow kBeamCutRows[] = {
    {&kBeamPositioning, TBeamWhen::MidRun},    {&kBeamPositioning, TBeamWhen::BeforeStart},
    {&kBeamRotary, TBeamWhen::MidRun},         {&kBeamVelocity, TBeamWhen::MidRun},
    {&kBeamVelocity, TBeamWhen::BeforeStart},  {&kBeamStraightness, TBeamWhen::MidRun},
    {&kBeamStraightness, TBeamWhen::BeforeStart}, {&kBeamFft, TBeamWhen::MidRun},
    {&kBeamFft, TBeamWhen::BeforeStart},       {&kBeamCircularity, TBeamWhen::MidRun},
    {&kBeamCircularity, TBeamWhen::BeforeStart}, {&kBeamDynamic, TBeamWhen::MidRun},
    {&kBeamDynamic, TBeamWhen::BeforeStart},
};

INSTANTIATE_TEST_SUITE_P(MeasuringPages, BeamCutRun, ::testing::ValuesIn(kBeamCutRows),
                         test::RowTestNames(BeamCutRowName));

}  // namespace
}  // namespace qmx
