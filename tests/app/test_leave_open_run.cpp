// Leaving a run, in the running program on the head emulator: on every
// page that measures, a run going, or one the beam's signal check or the
// lost link cut (finished there and told), then Menu, New, Open,
// Configuration, File › Exit or the window's close box. A run open is asked
// for first ("A measurement is in progress…"); No keeps it going where it
// was; Yes finishes it as its Stop does and then asks the save question, so
// nothing measured goes unasked.
// A file written by that question holds the run's values and, in its
// header, the date and conditions of that run's measuring: never "--", never
// the leaving's date for a run the link cut earlier.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/program_date.h"
#include "modes/pages/flatness/flatness_page_window.h"
#include "modes/pages/mps/mps_page_window.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/readout/readout_window.h"
#include "modes/pages/readout/recorder_form.h"
#include "modes/pages/velocity/velocity_window.h"
#include "modes/run/readout/interval_recorder.h"
#include "platform/controls/buttons.h"
#include "platform/controls/menus.h"
#include "platform/controls/test_input.h"
#include "run_on_emulator.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using test::TLossCase;
using test::TRunOnEmulator;

// How the run stands when the operator leaves.
enum class TCutBy { Nothing, Signal, Link };
// What the operator presses to leave.
enum class TLeave { Menu, New, Open, Configuration, Exit, CloseBox };
// The operator's answers: stay with the run; leave it and save; leave it
// unsaved.
enum class TAnswer { Stay, Save, Drop };

// A measuring page: how its run is made and counted, and its buttons.
struct TPageCase {
    TLossCase Run;
    std::function<int(TRunOnEmulator&)> Values;
    // The Menu buttons (the one shown is pressed) and the New button of its
    // finished run.
    std::vector<const char*> MenuButtons;
    const char* NewButton;
    // Menu leads to a page that keeps the run (the MPS set, the flatness
    // map): no save question.
    bool MenuKeepsRun = false;
    // The page whose reader takes the file saved (a line's: the map's).
    int ReadPage = -1;
};

int PositioningCount(TRunOnEmulator& t) { return test::RunValueCount(t.Form().PositioningRun().CurrentCycles); }
int LineValues(TRunOnEmulator& t) { return test::RunValueCount(StraightnessWindow(t).Logic().Run().CurrentCycles); }
int VelocityValues(TRunOnEmulator& t) { return test::RunValueCount(t.Form().VelocityPage()->Run().Cycles()); }
int FftValues(TRunOnEmulator& t) { return test::RunValueCount(t.Form().Sampling()->FftRun.Cycles); }
int DynamicValues(TRunOnEmulator& t) { return test::RunValueCount(t.Form().Sampling()->DynamicRun.Cycles); }

const std::vector<const char*> kPositioningMenu = {"PozycjonowaniePomiarMenuButton", "PozycjonowanieCyklMenuButton"};

const TPageCase kPositioning{{"positioning", TModeButton::Positioning, pgPositioning, {}, test::MeasurePositioningPoint},
                             PositioningCount, kPositioningMenu, "PozycjonowanieCyklNowyButton"};
const TPageCase kOneWay{{"one-way positioning", TModeButton::Positioning, pgPositioning,
                         [](TRunOnEmulator& t) { t.Form().Sampling()->AveragingSession.Settings.ForwardOnly = true; },
                         test::MeasurePositioningPoint},
                        PositioningCount, kPositioningMenu, "PozycjonowanieCyklNowyButton"};
// A pilgrim step run's entry lays its first cycle out before the one it
// measures into: a point in each, as a file read back needs its first.
bool MeasurePilgrimPoints(TRunOnEmulator& t) {
    TCykl& cycles = t.Form().PositioningRun().CurrentCycles;
    if (cycles.Count() == 0) cycles.Add();
    for (int i = 0; i < cycles.Count(); ++i)
        for (TPunkt* p : {&cycles[i].Punkt, &cycles[i].Punkt_X, &cycles[i].Punkt_Y})
            p->Add() = TPunktItem{0.0, 0.0012, kNoValue};
    return t.Form().PageFace(pgPositioning).HasData();
}

const TPageCase kPilgrim{{"pilgrim positioning", TModeButton::Positioning, pgPositioning,
                          [](TRunOnEmulator& t) { t.Form().State().Modes.PositioningMethod = 1; },
                          MeasurePilgrimPoints},
                         PositioningCount, kPositioningMenu, "PozycjonowanieCyklNowyButton"};
const TPageCase kRotary{{"rotary", TModeButton::Rotary, pgPositioning, {}, test::MeasurePositioningPoint},
                        PositioningCount, kPositioningMenu, "PozycjonowanieCyklNowyButton"};
const TPageCase kMpsAxis{{"MPS axis", TModeButton::MPS, pgPositioning,
                          [](TRunOnEmulator& t) { t.Form().PageFace(pgPositioning).Enter(true); },
                          test::MeasurePositioningPoint},
                         PositioningCount, kPositioningMenu, "PozycjonowanieCyklNowyButton", true};
const TPageCase kStraightness{
    {"straightness", TModeButton::Straightness, pgStraightness, {}, test::MeasureStation},
    LineValues,
    {"ProstoliniowoscPomiarMenuButton", "ProstoliniowoscCyklMenuButton"},
    "ProstoliniowoscCyklNowyButton"};
// The line's Back is its way out: to the map, which keeps the line.
const TPageCase kFlatnessLine{
    {"flatness line", TModeButton::FlatnessMap, pgStraightness,
     [](TRunOnEmulator& t) { t.Form().FlatnessPage()->MapaPlaskosciPomiarButton->Click(); }, test::MeasureStation},
    LineValues,
    {"ProstoliniowoscPomiarWrocButton", "ProstoliniowoscCyklWrocButton"},
    "ProstoliniowoscCyklNowyButton",
    true,
    pgFlatness};
const TPageCase kVelocity{{"velocity", TModeButton::Velocity, pgVelocity, {}, test::Streamed(pgVelocity)},
                          VelocityValues,
                          {"PredkoscPomiarMenuButton", "PredkoscCyklMenuButton"},
                          "PredkoscCyklNowyButton"};
const TPageCase kFft{{"FFT", TModeButton::FFT, pgFFT, test::LongestFftWindow, test::FftSampled, {"InfoFFTOknoNiepelne"}},
                     FftValues,
                     {"FFTPomiarMenuButton", "FFTCyklMenuButton"},
                     "FFTCyklNowyButton"};
const TPageCase kCircularity{{"circularity", TModeButton::Circularity, pgFFT, {}, test::CircleUnderWay},
                             FftValues,
                             {"FFTPomiarMenuButton", "FFTCyklMenuButton"},
                             "FFTCyklNowyButton"};
const TPageCase kDynamic{
    {"dynamic", TModeButton::Dynamic, pgDynamic, test::LongDynamicRun, test::Streamed(pgDynamic)},
    DynamicValues,
    {"DynamicPomiarMenuButton", "DynamicRaportMenuButton"},
    "DynamicNowyPomiarButton"};

struct TLeaveRow {
    const TPageCase* Page;
    TCutBy Cut;
    TLeave Leave;
    TAnswer Answer;
};

std::string RowName(const TLeaveRow& r) {
    static const char* cuts[] = {"running", "cut by the signal", "cut by the lost link"};
    static const char* leaves[] = {"Menu", "New", "Open", "Configuration", "Exit", "close box"};
    static const char* answers[] = {"stay", "leave and save", "leave unsaved"};
    return std::string(r.Page->Run.Name) + ", " + cuts[static_cast<int>(r.Cut)] + ", " +
        leaves[static_cast<int>(r.Leave)] + ", " + answers[static_cast<int>(r.Answer)];
}

void PrintTo(const TLeaveRow& r, std::ostream* os) { *os << RowName(r); }

// A text field of the 1187-byte header a measurement file begins with: a
// length byte, then the text.
std::string HeaderText(const std::string& bytes, size_t offset) {
    if (bytes.size() <= offset) return "<no header>";
    const size_t n = static_cast<unsigned char>(bytes[offset]);
    return bytes.substr(offset + 1, n);
}

class LeaveOpenRun : public TRunOnEmulator {
protected:
    LeaveOpenRun() : TRunOnEmulator("qmx_leave_open_run_") {}
    void Row(const TLeaveRow& r);
    // The first of the named buttons that the page shown shows enabled
    // (the window itself is never shown offscreen).
    TButton* Shown(const std::vector<const char*>& names) {
        for (const char* name : names) {
            auto* b = dynamic_cast<TButton*>(form_->FindComponent(name));
            if (!b || !b->GetEnabled()) continue;
            bool shown = true;
            for (const TControl* c = b; c && c != form_; c = c->GetParent()) shown = shown && c->GetVisible();
            if (shown) return b;
        }
        return nullptr;
    }
};

// The date the run measured at, and the hour after it when the operator
// leaves a run the link cut.
const TDateTime kMeasured = 45366.0 + (14 * 3600 + 5 * 60 + 9) / 86400.0;
const TDateTime kLeft = kMeasured + 1.0 / 24;

void LeaveOpenRun::Row(const TLeaveRow& r) {
    SCOPED_TRACE(RowName(r));
    const TPageCase& p = *r.Page;
    StartRun(p.Run);
    if (HasFatalFailure()) return;
    TMainForm& f = *form_;
    TMainState& s = f.State();
    RecordModeDialogs();
    TNaglowekPliku& h = s.HeldRun().Header;
    h.TypMaszyny = "TX";
    // What an earlier run left in the header: none of it may reach this
    // run's file.
    for (std::string* text : {&h.DataPomiaru, &h.Wilgotnosc, &h.Cisnienie, &h.TemperaturaPowietrza,
                              &h.TemperaturaMaterialu, &h.TemperaturaOdniesienia})
        *text = "--";
    clock_.SetNow(kMeasured);
    switch (r.Cut) {
        case TCutBy::Nothing: break;
        case TCutBy::Signal:
            ASSERT_TRUE(CutBySignal(p.Run.FinishBoxes)) << "the signal check cut no run, or it was not told";
            break;
        case TCutBy::Link:
            ASSERT_TRUE(DropAndHear(p.Run.FinishBoxes));
            clock_.SetNow(kLeft);
            break;
    }
    const bool open = r.Cut == TCutBy::Nothing;
    ASSERT_EQ(s.Modes.Run.Open(), open);
    const int held = p.Values(*this);
    const int page = s.Modes.ProgramMode;

    // Open and Configuration are not offered while a run is open.
    if (open && (r.Leave == TLeave::Open || r.Leave == TLeave::Configuration)) {
        const char* item = r.Leave == TLeave::Open ? "OtworzMenuItem" : "KonfiguracjaMenuItem";
        EXPECT_FALSE(f.MenuItem(item)->GetEnabled()) << item;
        EXPECT_TRUE(s.Modes.Run.Open());
        Close();
        return;
    }

    const std::string file = (folder_->Root / "left").string();
    const size_t asked = dialogs_.Requests().size();
    std::vector<std::string> expected;
    if (open) {
        expected.push_back(Text("InfoAplTrakPom"));
        dialogs_.AnswerMessage(r.Answer == TAnswer::Stay ? mrNo : mrYes);
        if (r.Answer != TAnswer::Stay)
            for (const std::string& key : p.Run.FinishBoxes) {
                expected.push_back(Text(key.c_str()));
                dialogs_.AnswerMessage(mrOk);
            }
    }
    const bool saveAsked = r.Answer != TAnswer::Stay && !(r.Leave == TLeave::Menu && p.MenuKeepsRun);
    if (saveAsked) {
        expected.push_back(Text("InfoPomNieZap"));
        dialogs_.AnswerMessage(r.Answer == TAnswer::Save ? mrYes : mrNo);
        if (r.Answer == TAnswer::Save) dialogs_.AnswerSave(file);
        // Going on, Open shows its dialog: cancelled here.
        if (r.Leave == TLeave::Open) dialogs_.AnswerOpen(std::nullopt);
    }
    switch (r.Leave) {
        case TLeave::Menu: {
            TButton* menu = Shown(p.MenuButtons);
            ASSERT_NE(menu, nullptr) << "no Menu button shown";
            menu->Click();
            break;
        }
        case TLeave::New: {
            TButton* button = Shown({p.NewButton});
            ASSERT_NE(button, nullptr) << "no New button shown";
            button->Click();
            break;
        }
        case TLeave::Open:
            ASSERT_TRUE(f.MenuItem("OtworzMenuItem")->GetEnabled());
            f.MenuItem("OtworzMenuItem")->Click();
            break;
        case TLeave::Configuration: FAIL() << "Configuration leaves no run"; break;
        case TLeave::Exit: f.KoniecMenuItem->Click(); break;
        case TLeave::CloseBox: test_input::SendCloseRequest(f); break;
    }
    ExpectBoxes(asked, expected);
    const bool ends = r.Leave == TLeave::Exit || r.Leave == TLeave::CloseBox;

    if (r.Answer == TAnswer::Stay) {
        // The run goes on where it was, nothing of it gone.
        EXPECT_TRUE(s.Modes.Run.Open());
        EXPECT_FALSE(s.Modes.Run.WasCut());
        ASSERT_FALSE(shell_->App().Terminated()) << "the program ended with the run";
        EXPECT_EQ(s.Modes.ProgramMode, page);
        EXPECT_GE(p.Values(*this), held);
        Close();
        return;
    }
    EXPECT_FALSE(s.Modes.Run.Open());
    EXPECT_EQ(shell_->App().Terminated(), ends);
    if (!saveAsked) {
        // The page left to keeps the finished run.
        if (&p == &kMpsAxis) EXPECT_TRUE(f.MPSRun().MPSHasData(f.MPSRun().MPSAxis));
        else EXPECT_GE(p.Values(*this), std::max(held, 1));
        Close();
        return;
    }
    std::optional<fs::path> written;
    for (const auto& e : fs::directory_iterator(folder_->Root))
        if (e.path().stem() == fs::path(file).filename()) written = e.path();
    if (r.Answer == TAnswer::Drop) {
        EXPECT_FALSE(written) << "a file nobody asked for";
        Close();
        return;
    }
    ASSERT_TRUE(written) << "the run was not written";
    std::ifstream in(*written, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Its own date: the measuring's, also for a run the link cut an hour
    // before the operator left it.
    EXPECT_EQ(HeaderText(bytes, 505), ProgramDateTimeText(kMeasured));
    // Its own conditions: air, material, humidity, pressure, reference.
    for (const size_t offset : {577u, 598u, 619u, 640u, 661u}) {
        const std::string text = HeaderText(bytes, offset);
        EXPECT_NE(text, "--") << "at " << offset;
        EXPECT_NE(text.find_first_of("0123456789"), std::string::npos) << "at " << offset << ": " << text;
    }
    // Every value: the file read back holds what the run held when it was
    // left (a sampled run's last record came with its finish), and for a
    // run still in memory exactly that. Read as File › Open reads it, on
    // its page, entered again when left; after the program's end, in the
    // next one.
    int kept = 0;
    if (ends) {
        // The program's folder goes with it: the file waits beside it.
        const fs::path kept_file = folder_->Root.parent_path() /
            (folder_->Root.filename().string() + "_" + written->filename().string());
        fs::copy_file(*written, kept_file, fs::copy_options::overwrite_existing);
        written = kept_file;
        Close();
        Open();
        ASSERT_FALSE(HasFatalFailure());
    } else {
        kept = p.Values(*this);
    }
    TMainForm& g = *form_;
    const int readPage = p.ReadPage >= 0 ? p.ReadPage : p.Run.RunPage;
    if (g.State().Modes.ProgramMode != readPage) {
        g.ModeButton(p.Run.Button)->Click();
        // The method the run measured by (a pilgrim step run's file is its own).
        if (p.Run.Prepare && p.ReadPage < 0) p.Run.Prepare(*this);
    }
    ASSERT_TRUE(g.PageFace(readPage).ReadFile(written->string(), false)) << written->string();
    const int read = p.Values(*this);
    EXPECT_GE(read, std::max(held, 1));
    if (kept > 0) EXPECT_EQ(read, kept);
    Close();
    if (ends) fs::remove(*written);
}

// A run on each page, going or cut, left by each way out with each answer.
class LeaveOpenRunRow : public LeaveOpenRun, public ::testing::WithParamInterface<TLeaveRow> {};

TEST_P(LeaveOpenRunRow, AsksForTheRunFinishesItAndSavesItWithItsOwnDate) { Row(GetParam()); }

const TLeaveRow kRows[] = {
    // The beam cut (the run finished and told there): Menu asks the save
    // question.
    {&kPositioning, TCutBy::Signal, TLeave::Menu, TAnswer::Save},
    {&kRotary, TCutBy::Signal, TLeave::Menu, TAnswer::Save},
    {&kStraightness, TCutBy::Signal, TLeave::Menu, TAnswer::Save},
    {&kVelocity, TCutBy::Signal, TLeave::Menu, TAnswer::Save},
    {&kFft, TCutBy::Signal, TLeave::Menu, TAnswer::Save},
    {&kFft, TCutBy::Signal, TLeave::Menu, TAnswer::Drop},
    {&kDynamic, TCutBy::Signal, TLeave::Menu, TAnswer::Save},
    {&kCircularity, TCutBy::Signal, TLeave::Menu, TAnswer::Save},
    {&kMpsAxis, TCutBy::Signal, TLeave::Menu, TAnswer::Drop},
    {&kFlatnessLine, TCutBy::Signal, TLeave::Menu, TAnswer::Drop},
    // Exit and the close box.
    {&kFft, TCutBy::Nothing, TLeave::Exit, TAnswer::Save},
    {&kFft, TCutBy::Signal, TLeave::CloseBox, TAnswer::Drop},
    {&kFft, TCutBy::Signal, TLeave::Exit, TAnswer::Drop},
    {&kVelocity, TCutBy::Nothing, TLeave::Exit, TAnswer::Save},
    {&kVelocity, TCutBy::Signal, TLeave::CloseBox, TAnswer::Save},
    {&kVelocity, TCutBy::Nothing, TLeave::CloseBox, TAnswer::Stay},
    {&kStraightness, TCutBy::Signal, TLeave::Exit, TAnswer::Save},
    {&kFlatnessLine, TCutBy::Nothing, TLeave::Exit, TAnswer::Save},
    {&kPositioning, TCutBy::Nothing, TLeave::Exit, TAnswer::Save},
    {&kOneWay, TCutBy::Nothing, TLeave::CloseBox, TAnswer::Save},
    {&kDynamic, TCutBy::Nothing, TLeave::Exit, TAnswer::Drop},
    // Menu on a run going.
    {&kPilgrim, TCutBy::Nothing, TLeave::Menu, TAnswer::Save},
    {&kStraightness, TCutBy::Nothing, TLeave::Menu, TAnswer::Stay},
    {&kFlatnessLine, TCutBy::Nothing, TLeave::Menu, TAnswer::Stay},
    {&kCircularity, TCutBy::Nothing, TLeave::Menu, TAnswer::Drop},
    // Open and Configuration are not offered while the run is open.
    {&kFft, TCutBy::Nothing, TLeave::Open, TAnswer::Stay},
    {&kVelocity, TCutBy::Nothing, TLeave::Configuration, TAnswer::Stay},
    {&kStraightness, TCutBy::Nothing, TLeave::Open, TAnswer::Stay},
    // A run the beam cut is finished: Open asks the save question.
    {&kFft, TCutBy::Signal, TLeave::Open, TAnswer::Drop},
    {&kVelocity, TCutBy::Signal, TLeave::Open, TAnswer::Save},
    // The lost link finished the run: the questions that follow save it
    // with the date of its measuring, not of the leaving.
    {&kPositioning, TCutBy::Link, TLeave::Menu, TAnswer::Save},
    {&kPilgrim, TCutBy::Link, TLeave::Exit, TAnswer::Save},
    {&kOneWay, TCutBy::Link, TLeave::New, TAnswer::Save},
    {&kVelocity, TCutBy::Link, TLeave::Open, TAnswer::Save},
    {&kDynamic, TCutBy::Link, TLeave::CloseBox, TAnswer::Save},
};

INSTANTIATE_TEST_SUITE_P(EveryWayOut, LeaveOpenRunRow, ::testing::ValuesIn(kRows), test::RowTestNames(RowName));

// The readout's recorder recording: leaving the page or the program asks
// first; No keeps it recording; Yes stops it with its rows kept, for its
// own save question.
TEST_F(LeaveOpenRun, LeavingTheRecorderRecordingAsksFirstAndKeepsItsRows) {
    struct TCase {
        const char* Name;
        TLeave Leave;
        bool Leaves;
    };
    const TCase cases[] = {
        {"Menu, stay", TLeave::Menu, false},
        {"Menu, leave", TLeave::Menu, true},
        {"close box, stay", TLeave::CloseBox, false},
        {"Exit, leave", TLeave::Exit, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(OpenRecording());
        TMainForm& f = *form_;
        TRejestracjaForm& form = *f.RecorderForm();
        const TIntervalRecorder& recorder = form.Recorder();
        const size_t asked = dialogs_.Requests().size();
        std::vector<std::string> expected{Text("InfoAplTrakPom")};
        dialogs_.AnswerMessage(c.Leaves ? mrYes : mrNo);
        // Leaving the program, the recorder's rows are asked for: kept here.
        if (c.Leaves && c.Leave == TLeave::Exit) {
            expected.push_back(Text("InfoPomNieZap"));
            dialogs_.AnswerMessage(mrCancel);
        }
        switch (c.Leave) {
            case TLeave::Menu: f.ReadoutWindow()->LinioweMenuButton->Click(); break;
            case TLeave::CloseBox: test_input::SendCloseRequest(f); break;
            default: f.MenuKoniecBitBtn->Click(); break;
        }
        ExpectBoxes(asked, expected);
        EXPECT_EQ(recorder.Recording(), !c.Leaves);
        EXPECT_GE(recorder.Rows().size(), 2u);
        EXPECT_FALSE(recorder.Saved());
        EXPECT_FALSE(shell_->App().Terminated());
        EXPECT_EQ(f.State().Modes.ProgramMode == pgReadout, !(c.Leaves && c.Leave == TLeave::Menu));
        form.Hide();
        Close();
    }
}

}  // namespace
}  // namespace qmx
