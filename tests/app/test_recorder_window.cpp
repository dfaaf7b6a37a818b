// The interval recorder's window on the main window: the readout page's
// "&Rejestracja" button opens it once, on top and not modal; its timer adds
// rows at the interval into the list from the readings the page shows, and
// pauses while the page shows none; a close with unsaved rows asks, and a
// cancelled save keeps the window with its rows; a new window starts empty;
// every way the program ends asks it as its own close does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/controls/header_listbox.h"
#include "link/signal_thread.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/readout/readout_window.h"
#include "modes/run/readout/interval_recorder.h"
#include "platform/controls/buttons.h"
#include "platform/controls/header_control.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "shell_fixture.h"

namespace qmx::test {
namespace {

class RecorderWindowTest : public QuietShellTest {
protected:
    RecorderWindowTest() : QuietShellTest("qmx_recorder_") {}

    // The readout page shown with its display, as its entry leaves it with
    // the head ready.
    static void ShowReadout(TMainForm& f) {
        f.SetProgramMode(pgReadout);
        f.ReadoutWindow()->ShowDisplayPage(true);
    }
    // A frame of the signal thread written into the readout's display (mm).
    static void Frame(TMainForm& f, double mm) {
        TSignalFrameView v;
        v.Page = pgReadout;
        v.HasReadout = true;
        v.Kind = mkDistance;
        v.Value = mm;
        f.ReadoutWindow()->ShowFrame(v);
    }
    // The recorder's 200 ms timer for ms; frame(t) runs before each tick
    // (nullptr: no frame comes).
    void Ticks(TRejestracjaForm& form, int ms, const std::function<void(int)>& frame = {}) {
        for (int t = 0; t < ms; t += 200) {
            clock_.Advance(200);
            if (frame) frame(t);
            form.InterwalTimerTimer();
        }
    }
};

TEST_F(RecorderWindowTest, OpensOnTopRecordsAndKeepsRowsWhenTheSaveIsCancelled) {
    TMainForm& f = StartWindow();
    // A head connected but silent: runs start on it (none would with no link).
    shell_->Link().State.LinkConnected = true;
    ASSERT_NE(f.ReadoutWindow(), nullptr);  // made on its first visit
    TButton* button = dynamic_cast<TButton*>(f.FindComponent("LinioweRejestracjaButton"));
    ASSERT_NE(button, nullptr);
    button->SetEnabled(true);
    button->Click();
    TRejestracjaForm* form = f.RecorderForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetFormStyle(), fsStayOnTop);
    EXPECT_TRUE(form->GetVisible());
    button->Click();
    EXPECT_EQ(f.RecorderForm(), form) << "one window";

    ShowReadout(f);
    form->StartButtonClick();
    EXPECT_FALSE(form->StartButton->GetEnabled());
    Ticks(*form, 6000, [&](int t) { Frame(f, t / 1000.0); });
    EXPECT_EQ(form->ListaPomiarowHeaderListbox->GetItems()->Count(), 5);  // 1 s at 200 ms ticks: each 1.2 s
    EXPECT_TRUE(form->ZapisButton->GetEnabled());

    dialogs_.AnswerMessage(mrYes).AnswerSave(std::nullopt);
    form->Close();
    ASSERT_EQ(f.RecorderForm(), form) << "a cancelled save keeps the window";
    EXPECT_EQ(form->Recorder().Rows().size(), 5u);
    dialogs_.AnswerMessage(mrNo);
    form->Close();
    shell_->App().ProcessMessages();
    EXPECT_EQ(f.RecorderForm(), nullptr);
    EXPECT_TRUE(f.ShowRejestracjaForm());
    ASSERT_NE(f.RecorderForm(), nullptr);
    EXPECT_EQ(f.RecorderForm()->Recorder().Counter(), 1);
    EXPECT_TRUE(f.RecorderForm()->Recorder().Rows().empty());
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// After Menu leaves the readout page its display keeps the last value: the
// recorder writes no row from it, says it is paused and why, and keeps its
// rows; back on the page (whose entry zeroes the counter) rows come again
// only after the operator's Start and a frame, never with the value shown
// before leaving. Frames that stop on the page hold it too.
TEST_F(RecorderWindowTest, RecordsOnlyReadingsTheReadoutPageShows) {
    TMainForm& f = StartWindow();
    // A head connected but silent: runs start on it (none would with no link).
    shell_->Link().State.LinkConnected = true;
    ASSERT_NE(f.ReadoutWindow(), nullptr);
    ASSERT_TRUE(f.ShowRejestracjaForm());
    TRejestracjaForm& form = *f.RecorderForm();
    ShowReadout(f);
    form.StartButtonClick();
    Ticks(form, 3000, [&](int t) { Frame(f, 1.0 + t / 1000.0); });
    const size_t onPage = form.Recorder().Rows().size();
    ASSERT_GE(onPage, 2u);
    EXPECT_FALSE(form.PauzaLabel->GetVisible());

    Frame(f, -1.582);  // the last value the display shows
    // Leaving the page asks for the recording; leaving stops it, its rows kept.
    dialogs_.AnswerMessage(mrYes);
    f.ReadoutWindow()->LinioweMenuButton->Click();
    ASSERT_EQ(f.MainNotebook->GetPageIndex(), pgMenu);
    Ticks(form, 5000);
    EXPECT_EQ(form.Recorder().Rows().size(), onPage) << "no row from a display off its page";
    EXPECT_FALSE(form.Recorder().Recording());
    EXPECT_TRUE(form.StartButton->GetEnabled());
    EXPECT_FALSE(form.StopButton->GetEnabled());
    EXPECT_FALSE(form.Recorder().Saved());
    EXPECT_EQ(form.ListaPomiarowHeaderListbox->GetItems()->Count(), static_cast<int>(onPage));

    // Back on the page with frames: stopped until the operator starts it again.
    ShowReadout(f);
    Ticks(form, 2000, [&](int) { Frame(f, 0.0004); });
    EXPECT_EQ(form.Recorder().Rows().size(), onPage) << "resumed unasked across the page's zero";
    form.StartButtonClick();
    Ticks(form, 2000, [&](int) { Frame(f, 2.5); });
    ASSERT_GT(form.Recorder().Rows().size(), onPage);
    EXPECT_FALSE(form.PauzaLabel->GetVisible());
    for (size_t i = onPage; i < form.Recorder().Rows().size(); ++i)
        EXPECT_DOUBLE_EQ(std::stod(RecorderField(form.Recorder().Rows()[i], 2)), 2.5) << i;

    // On the page, frames that stop leave the display with an old value: no
    // row of it while the link is up, the window says it waits, and the
    // recording goes on with the frames again.
    const size_t before = form.Recorder().Rows().size();
    Ticks(form, 600);
    const size_t stopped = form.Recorder().Rows().size();
    EXPECT_LE(stopped, before + 1) << "at most the row of the last frame's moment";
    Ticks(form, 2400);
    EXPECT_EQ(form.Recorder().Rows().size(), stopped) << "no row of a stale reading";
    EXPECT_TRUE(form.PauzaLabel->GetVisible());
    EXPECT_TRUE(form.Recorder().Recording());
    Ticks(form, 3000, [&](int) { Frame(f, 7.0); });
    ASSERT_GT(form.Recorder().Rows().size(), stopped);
    for (size_t i = stopped; i < form.Recorder().Rows().size(); ++i)
        EXPECT_DOUBLE_EQ(std::stod(RecorderField(form.Recorder().Rows()[i], 2)), 7.0) << i;
    for (const std::string& row : form.Recorder().Rows())
        EXPECT_NE(std::stod(RecorderField(row, 2)), -1.582) << "the value shown before leaving: " << row;
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// A unit change while recording (the readout's unit button, mm to µm) holds
// the recording: Start then says why and adds nothing, the unit set back
// lets it go on, and the saved file names the one unit of its rows.
TEST_F(RecorderWindowTest, AUnitChangeHoldsTheRecordingAndTheFileNamesItsUnit) {
    TMainForm& f = StartWindow();
    // A head connected but silent: runs start on it (none would with no link).
    shell_->Link().State.LinkConnected = true;
    ASSERT_TRUE(f.ShowRejestracjaForm());
    TRejestracjaForm& form = *f.RecorderForm();
    ShowReadout(f);
    ASSERT_EQ(shell_->Settings.Units.DistanceUnit, 0);
    form.StartButtonClick();
    Ticks(form, 3000, [&](int) { Frame(f, 7.4356); });
    const size_t rows = form.Recorder().Rows().size();
    ASSERT_GE(rows, 2u);

    f.ReadoutWindow()->Logic().UnitButtonClick();  // mm -> µm
    ASSERT_EQ(shell_->Settings.Units.DistanceUnit, 1);
    Ticks(form, 3000, [&](int) { Frame(f, 7.4356); });
    EXPECT_EQ(form.Recorder().Rows().size(), rows) << "no row in µm among rows in mm";
    EXPECT_EQ(form.Recorder().Hold(), TRecorderHold::Units);
    EXPECT_TRUE(form.PauzaLabel->GetVisible());
    EXPECT_NE(form.PauzaLabel->GetCaption().find("[\u00b5m]"), std::string::npos) << form.PauzaLabel->GetCaption();
    dialogs_.AnswerMessage(mrOk);
    form.StartButtonClick();
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u) << "Start says why it does not go on";
    Ticks(form, 2000, [&](int) { Frame(f, 7.4356); });
    EXPECT_EQ(form.Recorder().Rows().size(), rows);

    f.ReadoutWindow()->Logic().UnitButtonClick();  // back to mm
    form.StartButtonClick();
    Ticks(form, 2000, [&](int) { Frame(f, 7.4357); });
    EXPECT_GT(form.Recorder().Rows().size(), rows);
    for (const std::string& row : form.Recorder().Rows()) EXPECT_NEAR(std::stod(RecorderField(row, 2)), 7.4356, 2e-4);

    const std::string file = (folder_->Root / "rows.txt").string();
    dialogs_.AnswerSave(file);
    ASSERT_TRUE(form.ZapisButtonClick());
    std::ifstream in(file);
    std::string title;
    std::getline(in, title);
    EXPECT_EQ(title.substr(0, title.find('|', title.find('|') + 1)), "No.|Time") << title;
    EXPECT_NE(title.find("|Reading [mm]|"), std::string::npos) << title;
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// The list's column titles come from the language file like the window's
// other texts: the shell runs in English here.
TEST_F(RecorderWindowTest, ColumnTitlesFollowTheLanguage) {
    TMainForm& f = StartWindow();
    ASSERT_TRUE(f.ShowRejestracjaForm());
    THeaderSections* sections = f.RecorderForm()->ListaPomiarowHeaderListbox->GetSections();
    std::vector<std::string> titles;
    for (int i = 0; i < sections->Count(); ++i) titles.push_back(sections->Items(i)->GetText());
    EXPECT_EQ(titles, (std::vector<std::string>{"No.", "Time", "Reading", "H", "P", "T", "T1", "T2", "T3"}));
}

// Every way the program ends asks each open window holding unsaved data as
// its own close would: the recorder's question "InfoPomNieZap" with Yes (the
// rows written), No and Cancel; a cancelled or failed save and Cancel keep
// the program and the rows. Nothing is asked without unsaved rows.
enum class TRecorderState { Closed, Empty, Unsaved, Saved };
enum class TAnswer { None, YesWritten, YesSaveCancelled, YesWriteFails, No, Cancel };
struct TExitCase {
    const char* name;
    int exit;  // 0 File › Exit, 1 the menu page's Exit button, 2 the window's close box
    TRecorderState recorder;
    TAnswer answer;
    bool asked;
    bool ends;
};

class RecorderExitTest : public RecorderWindowTest, public ::testing::WithParamInterface<TExitCase> {};

TEST_P(RecorderExitTest, EveryWayOutAsksTheRecorder) {
    const TExitCase& c = GetParam();
    TMainForm& f = StartWindow();
    f.SetProgramMode(pgMenu);
    const std::string file = (folder_->Root / "rows.txt").string();
    if (c.recorder != TRecorderState::Closed) {
        ASSERT_TRUE(f.ShowRejestracjaForm());
        TRejestracjaForm& form = *f.RecorderForm();
        if (c.recorder != TRecorderState::Empty) {
            for (int i = 0; i < 3; ++i) form.AddRecord(45658.5 + i / 86400.0);
        }
        if (c.recorder == TRecorderState::Saved) {
            dialogs_.AnswerSave((folder_->Root / "earlier.txt").string());
            ASSERT_TRUE(form.ZapisButtonClick());
        }
    }
    const size_t before = dialogs_.Requests().size();
    switch (c.answer) {
        case TAnswer::None: break;
        case TAnswer::YesWritten: dialogs_.AnswerMessage(mrYes).AnswerSave(file); break;
        case TAnswer::YesSaveCancelled: dialogs_.AnswerMessage(mrYes).AnswerSave(std::nullopt); break;
        case TAnswer::YesWriteFails:
            dialogs_.AnswerMessage(mrYes).AnswerSave((folder_->Root / "no" / "such" / "rows.txt").string());
            dialogs_.AnswerMessage(mrOk);
            break;
        case TAnswer::No: dialogs_.AnswerMessage(mrNo); break;
        case TAnswer::Cancel: dialogs_.AnswerMessage(mrCancel); break;
    }
    switch (c.exit) {
        case 0: f.KoniecMenuItem->Click(); break;
        case 1: f.MenuKoniecBitBtn->Click(); break;
        default: test_input::SendCloseRequest(f); break;
    }
    shell_->App().ProcessMessages();

    bool asked = false;
    for (size_t i = before; i < dialogs_.Requests().size(); ++i)
        asked = asked || dialogs_.Requests()[i].Text == "The measurement has not been saved. Do you want to save it?";
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(shell_->App().Terminated(), c.ends);
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
    EXPECT_TRUE(dialogs_.Failures().empty());
    if (c.answer == TAnswer::YesWritten) {
        std::ifstream in(file);
        int lines = 0;
        for (std::string line; std::getline(in, line);) lines += line.rfind(std::to_string(lines + 1) + "|", 0) == 0;
        EXPECT_EQ(lines, 3) << "the rows written before the program ended";
    }
    if (!c.ends) {
        ASSERT_NE(f.RecorderForm(), nullptr);
        EXPECT_EQ(f.RecorderForm()->Recorder().Rows().size(), 3u) << "the rows kept";
        EXPECT_TRUE(f.RecorderForm()->GetVisible());
    }
}

std::vector<TExitCase> ExitCases() {
    const struct {
        const char* name;
        TRecorderState recorder;
        TAnswer answer;
        bool asked, ends;
    } states[] = {
        {"NoRecorder", TRecorderState::Closed, TAnswer::None, false, true},
        {"RecorderWithoutRows", TRecorderState::Empty, TAnswer::None, false, true},
        {"RowsSaved", TRecorderState::Saved, TAnswer::None, false, true},
        {"UnsavedYesWritten", TRecorderState::Unsaved, TAnswer::YesWritten, true, true},
        {"UnsavedYesSaveCancelled", TRecorderState::Unsaved, TAnswer::YesSaveCancelled, true, false},
        {"UnsavedYesWriteFails", TRecorderState::Unsaved, TAnswer::YesWriteFails, true, false},
        {"UnsavedNo", TRecorderState::Unsaved, TAnswer::No, true, true},
        {"UnsavedCancel", TRecorderState::Unsaved, TAnswer::Cancel, true, false},
    };
    const char* exits[] = {"FileExit", "MenuPageExitButton", "CloseBox"};
    static std::vector<std::string> names;
    std::vector<TExitCase> cases;
    for (int e = 0; e < 3; ++e)
        for (const auto& s : states) {
            names.push_back(std::string(exits[e]) + "_" + s.name);
            cases.push_back({nullptr, e, s.recorder, s.answer, s.asked, s.ends});
        }
    for (size_t i = 0; i < cases.size(); ++i) cases[i].name = names[i].c_str();
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ExitPaths, RecorderExitTest, ::testing::ValuesIn(ExitCases()),
                         [](const ::testing::TestParamInfo<TExitCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qmx::test
