// The service page over a page that holds a run, in the running program on
// the head emulator. The service code typed with a run open asks first ("A
// measurement is in progress…"): No keeps the run measuring on its page;
// Yes finishes it as its Stop does and the service page opens. From there
// the run stays its page's: "&Wróć" shows that page exactly as it was left
// (its results, no entry over them), and "&Koniec" or the window's close
// box asks that page's save question, whose Yes writes every value.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "modes/pages/fft/fft_page_window.h"
#include "modes/pages/flatness/flatness_page_window.h"
#include "modes/pages/readout/recorder_form.h"
#include "modes/pages/velocity/velocity_window.h"
#include "modes/run/readout/interval_recorder.h"
#include "modes/service/service_page.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "run_on_emulator.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using test::TLossCase;
using test::TRunOnEmulator;

struct TServiceRunPage {
    TLossCase Run;
    std::function<int(TRunOnEmulator&)> Values;
    // The page whose reader takes the file saved (a line's: the map's).
    int ReadPage = -1;
    TModeButton ReadButton = TModeButton::Readout;
    // The notebook that shows the finished run's results, by its page (none:
    // the page has no such notebook).
    std::function<TNotebook*(TMainForm&)> Results = {};
};

int ServiceRunPositioning(TRunOnEmulator& t) { return test::RunValueCount(t.Form().PositioningRun().CurrentCycles); }
int ServiceRunVelocity(TRunOnEmulator& t) { return test::RunValueCount(t.Form().VelocityPage()->Run().Cycles()); }
int ServiceRunLine(TRunOnEmulator& t) {
    return test::RunValueCount(test::StraightnessWindow(t).Logic().Run().CurrentCycles);
}
int ServiceRunFft(TRunOnEmulator& t) { return test::RunValueCount(t.Form().Sampling()->FftRun.Cycles); }
int ServiceRunDynamic(TRunOnEmulator& t) { return test::RunValueCount(t.Form().Sampling()->DynamicRun.Cycles); }

const TServiceRunPage kServicePositioning{
    {"positioning", TModeButton::Positioning, pgPositioning, {}, test::MeasurePositioningPoint},
    ServiceRunPositioning};
const TServiceRunPage kServiceVelocity{{"velocity", TModeButton::Velocity, pgVelocity, {}, test::Streamed(pgVelocity)},
                                       ServiceRunVelocity,
                                       -1,
                                       TModeButton::Readout,
                                       [](TMainForm& f) { return f.VelocityPage()->PredkoscButtonNotebook; }};
const TServiceRunPage kServiceStraightness{
    {"straightness", TModeButton::Straightness, pgStraightness, {}, test::MeasureStation}, ServiceRunLine};
const TServiceRunPage kServiceFlatnessLine{
    {"flatness line", TModeButton::FlatnessMap, pgStraightness,
     [](TRunOnEmulator& t) { t.Form().FlatnessPage()->MapaPlaskosciPomiarButton->Click(); }, test::MeasureStation},
    ServiceRunLine,
    pgFlatness,
    TModeButton::FlatnessMap};
const TServiceRunPage kServiceFft{
    {"FFT", TModeButton::FFT, pgFFT, test::LongestFftWindow, test::FftSampled, {"InfoFFTOknoNiepelne"}},
    ServiceRunFft,
    -1,
    TModeButton::Readout,
    [](TMainForm& f) { return f.FFTPage()->FFTButtonNotebook; }};
const TServiceRunPage kServiceDynamic{
    {"dynamic", TModeButton::Dynamic, pgDynamic, test::LongDynamicRun, test::Streamed(pgDynamic)}, ServiceRunDynamic};
const TServiceRunPage kServiceMpsAxis{{"MPS axis", TModeButton::MPS, pgPositioning,
                                       [](TRunOnEmulator& t) { t.Form().PageFace(pgPositioning).Enter(true); },
                                       test::MeasurePositioningPoint},
                                      ServiceRunPositioning};

enum class TServiceRunState { Running, Cut, FinishedUnsaved };
// After the service code: the service page's "&Wróć", its "&Koniec", the
// window's close box.
enum class TServiceWay { Back, Exit, CloseBox };
// Stay: No to the question at the service code. Save, Drop: Yes to it (a
// run open), then Yes or No to the save question.
enum class TServiceAnswer { Stay, Save, Drop };

struct TServiceRow {
    const TServiceRunPage* Page;
    TServiceRunState State;
    TServiceWay Way;
    TServiceAnswer Answer;
};

std::string ServiceRowName(const TServiceRow& r) {
    static const char* states[] = {"running", "cut by the beam", "finished unsaved"};
    static const char* ways[] = {"Back", "Exit", "close box"};
    static const char* answers[] = {"stay", "save", "drop"};
    return std::string(r.Page->Run.Name) + ", " + states[static_cast<int>(r.State)] + ", service code, " +
        ways[static_cast<int>(r.Way)] + ", " + answers[static_cast<int>(r.Answer)];
}

void PrintTo(const TServiceRow& r, std::ostream* os) { *os << ServiceRowName(r); }

class ServicePageRun : public TRunOnEmulator {
protected:
    ServicePageRun() : TRunOnEmulator("qmx_service_page_run_") {}
    void Row(const TServiceRow& r);
};

void ServicePageRun::Row(const TServiceRow& r) {
    SCOPED_TRACE(ServiceRowName(r));
    const TServiceRunPage& p = *r.Page;
    StartRun(p.Run);
    if (HasFatalFailure()) return;
    TMainForm& f = *form_;
    TMainState& s = f.State();
    RecordModeDialogs();
    s.HeldRun().Header.TypMaszyny = "TX";
    const int page = s.Modes.ProgramMode;
    switch (r.State) {
        case TServiceRunState::Running: break;
        case TServiceRunState::Cut: ASSERT_TRUE(CutBySignal(p.Run.FinishBoxes)) << "the beam cut no run"; break;
        case TServiceRunState::FinishedUnsaved:
            for (size_t i = 0; i < p.Run.FinishBoxes.size(); ++i) dialogs_.AnswerMessage(mrOk);
            ASSERT_TRUE(f.FinishOpenRun());
            break;
    }
    const bool open = s.Modes.Run.Open();
    const bool wasCut = s.Modes.Run.WasCut();

    // The service code, as its check opens the page.
    size_t asked = dialogs_.Requests().size();
    std::vector<std::string> expected;
    const bool leaves = !open || r.Answer != TServiceAnswer::Stay;
    if (open) {
        expected.push_back(Text("InfoAplTrakPom"));
        dialogs_.AnswerMessage(leaves ? mrYes : mrNo);
        if (leaves)
            for (const std::string& key : p.Run.FinishBoxes) {
                expected.push_back(Text(key.c_str()));
                dialogs_.AnswerMessage(mrOk);
            }
    }
    const int held = p.Values(*this);
    f.OpenServicePage();
    ExpectBoxes(asked, expected);
    if (!leaves) {
        // The run measures on where it was.
        EXPECT_EQ(s.Modes.ProgramMode, page);
        EXPECT_TRUE(s.Modes.Run.Open());
        EXPECT_EQ(s.Modes.Run.WasCut(), wasCut);
        EXPECT_GE(p.Values(*this), held);
        return;
    }
    ASSERT_EQ(s.Modes.ProgramMode, pgService);
    EXPECT_FALSE(s.Modes.Run.Open()) << "the run went on behind the service page";
    const int finished = p.Values(*this);
    EXPECT_GE(finished, std::max(held, 1));
    TNotebook* results = p.Results ? p.Results(f) : nullptr;
    const int resultsShown = results ? results->GetPageIndex() : -1;

    asked = dialogs_.Requests().size();
    expected.clear();
    const std::string file = (folder_->Root / "serviced").string();
    if (r.Way != TServiceWay::Back) {
        // The run's own save question, asked on the service page.
        expected.push_back(Text("InfoPomNieZap"));
        dialogs_.AnswerMessage(r.Answer == TServiceAnswer::Save ? mrYes : mrNo);
        if (r.Answer == TServiceAnswer::Save) dialogs_.AnswerSave(file);
    }
    switch (r.Way) {
        case TServiceWay::Back: f.ServicePage().SerwisWrocButton->Click(); break;
        case TServiceWay::Exit: f.ServicePage().SerwisKoniecButton->Click(); break;
        case TServiceWay::CloseBox: test_input::SendCloseRequest(f); break;
    }
    ExpectBoxes(asked, expected);
    if (r.Way == TServiceWay::Back) {
        // The page as it was left: its run whole, its results still shown.
        EXPECT_FALSE(shell_->App().Terminated());
        EXPECT_EQ(s.Modes.ProgramMode, page);
        EXPECT_EQ(p.Values(*this), finished);
        EXPECT_TRUE(f.PageFace(page).HasData());
        if (results) {
            EXPECT_EQ(results->GetPageIndex(), resultsShown) << "the page was entered afresh";
        }
        return;
    }
    EXPECT_TRUE(shell_->App().Terminated());
    std::optional<fs::path> written;
    for (const auto& e : fs::directory_iterator(folder_->Root))
        if (e.path().stem() == "serviced") written = e.path();
    if (r.Answer != TServiceAnswer::Save) {
        EXPECT_FALSE(written) << "a file nobody asked for";
        return;
    }
    ASSERT_TRUE(written) << "the run was not written";
    // Read back in the next program, as File › Open reads it.
    const fs::path kept = folder_->Root.parent_path() / (folder_->Root.filename().string() + "_" +
                                                         written->filename().string());
    fs::copy_file(*written, kept, fs::copy_options::overwrite_existing);
    Close();
    Open();
    ASSERT_FALSE(HasFatalFailure());
    TMainForm& g = *form_;
    const int readPage = p.ReadPage >= 0 ? p.ReadPage : p.Run.RunPage;
    g.ModeButton(p.ReadPage >= 0 ? p.ReadButton : p.Run.Button)->Click();
    ASSERT_TRUE(g.PageFace(readPage).ReadFile(kept.string(), false)) << kept.string();
    // A line comes back as a line of its map.
    if (p.ReadPage < 0) {
        EXPECT_EQ(p.Values(*this), finished) << "not every value written";
    } else {
        EXPECT_GE(p.Values(*this), 1);
    }
    fs::remove(kept);
}

class ServicePageRunRow : public ServicePageRun, public ::testing::WithParamInterface<TServiceRow> {};

TEST_P(ServicePageRunRow, TheRunStaysItsPagesWhateverPageIsShown) { Row(GetParam()); }

using SvcS = TServiceRunState;
using SvcW = TServiceWay;
using SvcA = TServiceAnswer;
const TServiceRow kServiceRows[] = {
    // No at the service code: the run measures on.
    {&kServicePositioning, SvcS::Running, SvcW::Back, SvcA::Stay},
    {&kServiceVelocity, SvcS::Cut, SvcW::Back, SvcA::Stay},
    {&kServiceMpsAxis, SvcS::Running, SvcW::Back, SvcA::Stay},
    // Back: the page as it was left, its results shown.
    {&kServicePositioning, SvcS::Running, SvcW::Back, SvcA::Save},
    {&kServiceVelocity, SvcS::Running, SvcW::Back, SvcA::Save},
    {&kServiceFft, SvcS::Cut, SvcW::Back, SvcA::Save},
    {&kServiceStraightness, SvcS::Cut, SvcW::Back, SvcA::Save},
    {&kServiceVelocity, SvcS::FinishedUnsaved, SvcW::Back, SvcA::Save},
    {&kServiceMpsAxis, SvcS::Running, SvcW::Back, SvcA::Save},
    // Exit and the close box: the save question of the run's page.
    {&kServiceVelocity, SvcS::Running, SvcW::Exit, SvcA::Save},
    {&kServiceStraightness, SvcS::Running, SvcW::CloseBox, SvcA::Save},
    {&kServiceFft, SvcS::Cut, SvcW::Exit, SvcA::Save},
    {&kServicePositioning, SvcS::Running, SvcW::CloseBox, SvcA::Save},
    {&kServiceFlatnessLine, SvcS::Running, SvcW::Exit, SvcA::Save},
    {&kServiceDynamic, SvcS::Cut, SvcW::CloseBox, SvcA::Drop},
    {&kServiceVelocity, SvcS::FinishedUnsaved, SvcW::CloseBox, SvcA::Save},
    {&kServiceStraightness, SvcS::FinishedUnsaved, SvcW::Exit, SvcA::Drop},
};

INSTANTIATE_TEST_SUITE_P(ServiceCode, ServicePageRunRow, ::testing::ValuesIn(kServiceRows),
                         test::RowTestNames(ServiceRowName));

// The MPS page with one or two axes measured: the service code and Back
// show the set again with every axis, and its Menu then asks the set's own
// question, whose No keeps them; Exit asks it too.
TEST_F(ServicePageRun, TheMPSPageComesBackWithEveryAxisMeasured) {
    for (const int axes : {1, 2}) {
        SCOPED_TRACE(axes);
        Open();
        ASSERT_FALSE(HasFatalFailure());
        TMainForm& f = *form_;
        TMainState& s = f.State();
        RecordModeDialogs();
        f.ModeButton(TModeButton::MPS)->Click();
        TMPSPage& mps = f.MPSWindow()->Logic();
        for (int a = 1; a <= axes; ++a) ASSERT_NO_FATAL_FAILURE(test::MeasureMPSAxis(*this, a, true));
        ASSERT_EQ(mps.Run().AxesWithData(), axes);

        size_t asked = dialogs_.Requests().size();
        f.OpenServicePage();
        ASSERT_EQ(s.Modes.ProgramMode, pgService);
        f.ServicePage().SerwisWrocButton->Click();
        ExpectBoxes(asked, {});
        EXPECT_EQ(s.Modes.ProgramMode, pgMPS);
        EXPECT_TRUE(s.Modes.MPSMode);
        EXPECT_EQ(mps.Run().AxesWithData(), axes);

        asked = dialogs_.Requests().size();
        dialogs_.AnswerMessage(mrNo);
        mps.MPSMenuButtonClick();
        ExpectBoxes(asked, {Text("InfoAplTrakPom")});
        EXPECT_EQ(s.Modes.ProgramMode, pgMPS);
        EXPECT_EQ(mps.Run().AxesWithData(), axes);

        f.OpenServicePage();
        asked = dialogs_.Requests().size();
        dialogs_.AnswerMessage(mrNo);
        f.ServicePage().SerwisKoniecButton->Click();
        ExpectBoxes(asked, {Text("InfoAplTrakPom")});
        EXPECT_FALSE(shell_->App().Terminated());
        EXPECT_EQ(mps.Run().AxesWithData(), axes);
        Close();
    }
}

// The recorder recording on the readout page: the service code asks first;
// No keeps it recording on the readout page, Yes stops it with its rows.
TEST_F(ServicePageRun, TheServiceCodeAsksForTheRecordingFirst) {
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "leave" : "stay");
        ASSERT_NO_FATAL_FAILURE(OpenRecording());
        TMainForm& f = *form_;
        const TIntervalRecorder& recorder = f.RecorderForm()->Recorder();
        const size_t rows = recorder.Rows().size();
        const size_t asked = dialogs_.Requests().size();
        dialogs_.AnswerMessage(leave ? mrYes : mrNo);
        f.OpenServicePage();
        ExpectBoxes(asked, {Text("InfoAplTrakPom")});
        EXPECT_EQ(recorder.Recording(), !leave);
        EXPECT_GE(recorder.Rows().size(), rows);
        EXPECT_EQ(f.State().Modes.ProgramMode, leave ? pgService : pgReadout);
        f.RecorderForm()->Hide();
        Close();
    }
}

}  // namespace
}  // namespace qmx
