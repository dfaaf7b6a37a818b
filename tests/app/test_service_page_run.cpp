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
#include "modes/service/service_page.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "page_runs_on_emulator.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using test::TPageRun;
using test::TPageRunOnEmulator;

struct TServiceRunPage {
    TPageRun Run;
    // The page whose reader takes the file saved (a line's: the map's).
    int ReadPage = -1;
    TModeButton ReadButton = TModeButton::Readout;
    // The notebook that shows the finished run's results, by its page (none:
    // the page has no such notebook).
    std::function<TNotebook*(TMainForm&)> Results = {};
};

const TServiceRunPage kServicePositioning{test::kPositioningRun};
const TServiceRunPage kServiceVelocity{test::kVelocityRun, -1, TModeButton::Readout,
                                       [](TMainForm& f) { return f.VelocityPage()->PredkoscButtonNotebook; }};
const TServiceRunPage kServiceStraightness{test::kStraightnessRun};
const TServiceRunPage kServiceFlatnessLine{
    {{"flatness line", TModeButton::FlatnessMap, pgStraightness,
      [](test::TRunOnEmulator& t) { t.Form().FlatnessPage()->MapaPlaskosciPomiarButton->Click(); },
      test::MeasureStation},
     test::LineValues},
    pgFlatness,
    TModeButton::FlatnessMap};
const TServiceRunPage kServiceFft{test::kFftRun, -1, TModeButton::Readout,
                                  [](TMainForm& f) { return f.FFTPage()->FFTButtonNotebook; }};
const TServiceRunPage kServiceDynamic{test::kDynamicRun};
const TServiceRunPage kServiceMpsAxis{
    {{"MPS axis", TModeButton::MPS, pgPositioning,
      [](test::TRunOnEmulator& t) { t.Form().PageFace(pgPositioning).Enter(true); }, test::MeasurePositioningPoint},
     test::PositioningValues}};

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
    return std::string(r.Page->Run.Run.Name) + ", " + states[static_cast<int>(r.State)] + ", service code, " +
        ways[static_cast<int>(r.Way)] + ", " + answers[static_cast<int>(r.Answer)];
}

void PrintTo(const TServiceRow& r, std::ostream* os) { *os << ServiceRowName(r); }

class ServicePageRun : public TPageRunOnEmulator {
protected:
    ServicePageRun() : TPageRunOnEmulator("qmx_service_page_run_") {}
    void Row(const TServiceRow& r);
};

void ServicePageRun::Row(const TServiceRow& r) {
    SCOPED_TRACE(ServiceRowName(r));
    const TServiceRunPage& sp = *r.Page;
    const TPageRun& p = sp.Run;
    StartHeldRun(p.Run);
    if (HasFatalFailure()) return;
    TMainForm& f = *form_;
    TMainState& s = f.State();
    const int page = s.Modes.ProgramMode;
    switch (r.State) {
        case TServiceRunState::Running: break;
        case TServiceRunState::Cut: ASSERT_TRUE(CutBySignal(p.Run.FinishBoxes)) << "the beam cut no run"; break;
        case TServiceRunState::FinishedUnsaved: ASSERT_NO_FATAL_FAILURE(FinishRun(p.Run)); break;
    }
    const bool open = s.Modes.Run.Open();
    const bool wasCut = s.Modes.Run.WasCut();

    // The service code, as its check opens the page.
    size_t asked = dialogs_.Requests().size();
    std::vector<std::string> expected;
    const bool leaves = !open || r.Answer != TServiceAnswer::Stay;
    if (open) AnswerLeaveQuestion(p.Run, leaves, expected);
    const int held = p.Values(*this);
    f.OpenServicePage();
    ExpectBoxes(asked, expected);
    if (!leaves) {
        // The run measures on where it was.
        EXPECT_EQ(s.Modes.ProgramMode, page);
        ExpectRunGoesOn(p, wasCut, held);
        return;
    }
    ASSERT_EQ(s.Modes.ProgramMode, pgService);
    EXPECT_FALSE(s.Modes.Run.Open()) << "the run went on behind the service page";
    const int finished = p.Values(*this);
    EXPECT_GE(finished, std::max(held, 1));
    TNotebook* results = sp.Results ? sp.Results(f) : nullptr;
    const int resultsShown = results ? results->GetPageIndex() : -1;

    asked = dialogs_.Requests().size();
    expected.clear();
    const std::string file = (folder_->Root / "serviced").string();
    if (r.Way != TServiceWay::Back) {
        // The run's own save question, asked on the service page.
        AnswerSaveQuestion(r.Answer == TServiceAnswer::Save ? mrYes : mrNo, file, expected);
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
    const std::optional<fs::path> written = WrittenFile("serviced");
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
    const int readPage = sp.ReadPage >= 0 ? sp.ReadPage : p.Run.RunPage;
    g.ModeButton(sp.ReadPage >= 0 ? sp.ReadButton : p.Run.Button)->Click();
    ASSERT_TRUE(g.PageFace(readPage).ReadFile(kept.string(), false)) << kept.string();
    // A line comes back as a line of its map.
    if (sp.ReadPage < 0) {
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
        ASSERT_NO_FATAL_FAILURE(OpenMPSSet(axes, false));
        TMainForm& f = *form_;
        TMainState& s = f.State();
        TMPSPage& mps = f.MPSWindow()->Logic();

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
    ExpectRecordingAskedFirst([](TMainForm& f) { f.OpenServicePage(); },
                              [](bool leave) { return leave ? pgService : pgReadout; });
}

}  // namespace
}  // namespace qmx
