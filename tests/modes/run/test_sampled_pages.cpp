// The FFT and dynamic pages without their windows: the commands of each
// entry branch and finish in order, the window and rate lists, the budgets
// reaching the handler, the display choices during a run and the CRC
// indicator, each table written from the pages' descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "core/language.h"
#include "core/main_state.h"
#include "core/message_boxes.h"
#include "modes/run/dynamic/dynamic_run_page.h"
#include "modes/run/fft/fft_run_page.h"
#include "platform/rtl/dialogs.h"
#include "readout_fakes.h"

#include <unistd.h>

namespace qmx::test {
namespace {

// Only the head's frames of a trace, as "cmd p1 p2".
std::vector<std::string> Frames(const TTrace& t) {
    // An entry such as "B0 50 0 1" loses its three-character prefix and becomes "50 0 1". Waits,
    // messages and view entries share the same trace and are dropped here, so a comparison checks
    // the order of the commands without fixing where the other entries fall between them.
    std::vector<std::string> out;
    for (const std::string& s : t)
        if (s.rfind("B0 ", 0) == 0) out.push_back(s.substr(3));
    return out;
}

// Common state of the two fake views. It is an aggregate, so a derived fake sets the trace
// reference with TViewBase{t} and the rest keep their defaults. The trace belongs to the fixture
// and has to outlive the view.
struct TViewBase {
    TTrace& Trace;
    // Counted by the FFT fake alone; the dynamic fixture counts redraws in a callback of its own.
    int Redraws = 0;
    // What the save dialog reports when no writing hook is set: true stands for a dialog that
    // ended in a save.
    bool DialogSaves = true;
    // What the operator sees of the measuring controls.
    bool DisplayShown = true, StartShown = true, MessageShown = false, ParametersEnabled = true;
    std::string StartCaption, Message;
    void Log(std::string s) { Trace.push_back(std::move(s)); }
    // The text is stored even when it is hidden, so Message by itself does not prove that the
    // operator sees it; a test has to look at MessageShown too.
    void Show(const std::string& text, bool visible) {
        Message = text;
        MessageShown = visible;
    }
};

// Takes the place of the FFT window. Calls whose order matters go into the shared trace, among the
// head's frames; calls whose final state matters are kept in fields; the rest do nothing. A new
// expectation on an ignored call therefore needs its override filled in first.
class TFakeFFTView final : public IFFTPageView, public TViewBase {
public:
    explicit TFakeFFTView(TTrace& t) : TViewBase{t} {}
    std::vector<std::string> WindowItems;
    int WindowIndex = -1;
    bool Continuous = false;
    TFFTChartData LastCharts;
    int Circles = 0;

    // Returns the key itself, so captions and view messages are compared as keys such as
    // "InfoStartBut", whatever language is loaded. Message boxes go through the fixture's real
    // language object instead and are compared with its texts.
    std::string Text(std::string_view key) const override { return std::string(key); }
    // The button page becomes part of the entry: 1 gives "page 11/1", which the tests look for as
    // the sign that the results are shown.
    void ShowFFTNotebookPage(int buttonPage) override { Log("page 11/" + std::to_string(buttonPage)); }
    void UpdateResultsCaption() override { Log("caption"); }
    void ArrangeForCircularity(bool c) override { Log(c ? "arrange circle" : "arrange fft"); }
    void ArrangeResults(bool) override {}
    void ShowDisplayPanel(bool v) override { DisplayShown = v; }
    void ShowStartButton(bool v) override { StartShown = v; }
    void SetStartCaption(const std::string& c) override {
        StartCaption = c;
        Log("start " + c);
    }
    // Hiding a message leaves no entry, so a "message ..." line in the trace means the text was
    // visible at that moment, even if it was replaced later.
    void SetMessage(const std::string& text, bool visible) override {
        Show(text, visible);
        if (visible) Log("message " + text);
    }
    void SetCountBarPosition(int) override {}
    void SetWindowList(const std::vector<std::string>& items, int index) override {
        WindowItems = items;
        WindowIndex = index;
    }
    void SetTypeChecked(bool c) override { Continuous = c; }
    void ResetCircularityChoices() override {}
    void AttachMeasuringBar(bool) override {}
    void ApplyUnitsAndPrecision() override {}
    // Keeps a copy of the last chart data, from which the rate test reads the sample rate and the
    // frequency step after a redraw.
    void FFTChartsRedrawn(const TFFTChartData& c) override {
        ++Redraws;
        LastCharts = c;
    }
    void CircularityDrawn(const TCircularityResult&) override { ++Circles; }
    void ClearCharts() override { Log("clear charts"); }
    void RestartSignal() override { Log("restart signal"); }
    void UpdateMenus() override {}
    void UpdateStatusInfo() override {}
    void StampMeasurementHeader() override { Log("stamp"); }
    bool ConfirmLeaveMeasurement() override { return true; }
    void ShowMainMenu() override { Log("page 1"); }
    bool SaveDialog() override { return DialogSaves; }
    void SetFileName(const std::string&) override {}
    bool PrintCharts(TReportOutput) override { return Prints; }
    void EnablePrintButtons(bool) override {}
    void MeasuringBarReset() override { Log("bar reset"); }
    bool Prints = true;
};

// State shared by the tests of both pages. The declaration order matters: the trace comes before
// the clock and the head that are built on it, and the language and the dialogs come before the
// boxes that use them.
class PageFixture : public ::testing::Test {
protected:
    // Clock and head write into one trace, so a wait and a command can be compared by their
    // position in it.
    PageFixture() : clock(trace), head(trace) {}
    TTrace trace;
    TTraceClock clock;
    TRecordingHead head;
    TModeGlobals modes;
    TCykl cycles;
    // Starts as true, so a test that does not touch it meets no save question at Start.
    bool saved = true;
    // The texts are read from the source tree, so QMX_SOURCE_DIR has to be defined by the build
    // and the data folder has to be present when the tests run.
    TLanguage language{std::string(QMX_SOURCE_DIR) + "/data/Languages"};
    TScriptedDialogs dialogs;
    TMessageBoxes boxes{dialogs, language};
};

// An FFT page wired to the fakes. The run, the two remembered windows and the view are declared
// before the page because the page's constructor receives them; moving the page up would hand it
// members that are not built yet.
class FFTPage : public PageFixture {
protected:
    FFTPage()
        : view(trace),
          page({head, clock, modes, run, saved, single, continuous, boxes, nullptr, nullptr, nullptr,
                [] { return uint8_t(3); }},
               view) {
        // Brings the run to its empty state before a test adds samples through Cycles[0].
        run.Clear();
    }
    TFFTRun run{cycles};
    // The remembered windows of the two measurement types, shared with the page: the page changes
    // them and a test may set them between clicks. One step doubles the window; 11 is the 2s entry
    // and 14, three steps on, the 16s entry.
    int single = 12, continuous = 10;
    TFakeFFTView view;
    TFFTPage page;
};

// One row of the entry table: the state of the head and of the run before the page is entered,
// then the commands expected from that entry.
struct TEntryCase {
    const char* Name;
    bool Link, Stable, Running;
    std::vector<std::string> Frames;
    const char* Message;  // shown at the end; "" when none
};

TEST_F(FFTPage, EntryCommandsInEachBranch) {
    // The branches part after common commands: an idle entry ends with "50 0 0" and a running one
    // with "66 0 0". An unstable laser adds "60 0 0" before "87 0 0" and ends like the idle entry
    // although a run was going. Without a link the sequence stops after its first command.
    const std::vector<TEntryCase> cases = {
        {"idle", true, true, false, {"50 0 1", "58 0 0", "102 1 0", "73 0 0", "87 0 0", "50 0 0"}, ""},
        {"running", true, true, true, {"50 0 1", "58 0 0", "102 1 0", "73 0 0", "87 0 0", "66 0 0"}, ""},
        {"unstable",
         true,
         false,
         true,
         {"50 0 1", "58 0 0", "102 1 0", "73 0 0", "60 0 0", "87 0 0", "50 0 0"},
         "InfoLasTrakWygrz"},
        {"no link", false, true, false, {"50 0 1"}, "InfoBrakInterf"},
    };
    for (const TEntryCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The same page and head serve all rows, so the three conditions are set anew for each;
        // otherwise a row would start from what the one before it left.
        head.Link = c.Link;
        head.Stable = c.Stable;
        modes.Run.Set(c.Running);
        // Cleared right before the entry, so that the commands of the previous row are not
        // compared again.
        trace.clear();
        page.ShowFFTPage();
        EXPECT_EQ(Frames(trace), c.Frames);
        const bool shown = std::find(trace.begin(), trace.end(), std::string("message ") + c.Message) != trace.end();
        // Rows with an empty message pass here without a check; what they leave on the screen is
        // checked by the head start table below.
        EXPECT_TRUE(*c.Message == 0 || shown);
        // No first-data wait on this page.
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "wait 3000"), 0);
    }
}

// What each page shows when its head start ends: on a stable laser the
// display and Start, which reads Stop while a run goes (the run then not
// saved); otherwise both stay hidden under the reason and Start reads Start.
struct THeadStartViewCase {
    // A row gives the conditions at entry, then the expected end state of the view and of the
    // saved flag.
    const char* Name;
    bool Link, Stable, Running;
    bool Shown;  // display and Start
    const char* StartCaption;
    bool SavedAfter;
    const char* Message;  // shown at the end; "" when hidden
};
// Shared by both pages. Running on an unstable laser gives the same end as no run at all, with
// Start hidden and the saved flag left true; just the row with a stable laser and a run going
// clears the flag.
const THeadStartViewCase kHeadStartViews[] = {
    {"idle", true, true, false, true, "InfoStartBut", true, ""},
    {"running", true, true, true, true, "InfoStopBut", false, ""},
    {"running, unstable", true, false, true, false, "InfoStartBut", true, "InfoLasTrakWygrz"},
    {"no link", false, true, false, false, "InfoStartBut", true, "InfoBrakInterf"},
};

// Works for both pages because the view is taken as the common base and the entry as a callable.
// The saved flag has to be the very variable the page was built with, since the page's change to
// it is read back here.
template <class Enter>
void CheckHeadStartViews(TRecordingHead& head, TModeGlobals& modes, bool& saved, TViewBase& view, Enter enter) {
    for (const THeadStartViewCase& c : kHeadStartViews) {
        SCOPED_TRACE(c.Name);
        head.Link = c.Link;
        head.Stable = c.Stable;
        modes.Run.Set(c.Running);
        // Set before each entry, so a false afterwards can come from this entry and not from the
        // running row before it.
        saved = true;
        // Left as an earlier run's results showed them.
        view.DisplayShown = view.StartShown = true;
        // The opposite of what three of the four rows expect, so those rows pass only if the entry
        // writes the caption again.
        view.StartCaption = "InfoStopBut";
        // Starts with the message hidden and empty, so a reason seen at the end was put there by
        // this entry.
        view.Show("", false);
        view.Trace.clear();
        enter();
        // The waiting text has to appear in every row, also without a link. The trace is searched
        // for it because by the end the text has been hidden or replaced by the reason.
        EXPECT_NE(std::find(view.Trace.begin(), view.Trace.end(), "message ..."), view.Trace.end());
        EXPECT_EQ(view.DisplayShown, c.Shown);
        EXPECT_EQ(view.StartShown, c.Shown);
        EXPECT_EQ(view.StartCaption, c.StartCaption);
        EXPECT_EQ(saved, c.SavedAfter);
        EXPECT_EQ(view.MessageShown, *c.Message != 0);
        // The text is compared only where a message is expected; a hidden message may keep its
        // last text.
        if (*c.Message) EXPECT_EQ(view.Message, c.Message);
    }
}

TEST_F(FFTPage, HeadStartEndsInTheReadyViewOrTheReason) {
    CheckHeadStartViews(head, modes, saved, view, [this] { page.ShowFFTPage(); });
}

// The same button starts and stops: with the run flag set, the click takes the finishing path,
// which clears the flag and sends the stop commands.
TEST_F(FFTPage, FinishSendsStopCommandsStampsAndShowsResults) {
    modes.Run.Set(true);
    trace.clear();
    page.FFTPomiarStartButtonClick();
    EXPECT_FALSE(modes.Run.Running());
    EXPECT_EQ(Frames(trace), (std::vector<std::string>{"67 0 0", "87 0 0", "50 0 0"}));
    const auto stamp = std::find(trace.begin(), trace.end(), "stamp");
    ASSERT_NE(stamp, trace.end());
    // The search begins at the stamp and not at the start of the trace, so a results page shown
    // before the header was stamped would not be found and the test would fail.
    EXPECT_NE(std::find(stamp, trace.end(), "page 11/1"), trace.end());
}

// A run stopped before its first window was full: the page takes the short
// record once the signal thread stands, shows it and says why it is short;
// a run whose window was full says nothing.
TEST_F(FFTPage, AStopBeforeTheWindowIsFullKeepsTheShortRecordAndSaysSo) {
    // The two passes differ in the callback's answer alone, which shows that the message depends
    // on that answer and not on the stop itself.
    for (bool shortRecord : {true, false}) {
        SCOPED_TRACE(shortRecord ? "short" : "full window");
        TFFTPageContext c{head,    clock,   modes,   run,     saved, single, continuous,
                          boxes,   nullptr, nullptr, nullptr, [] { return uint8_t(3); }};
        // Stands in for the taking of the short record. The trace entry gives its place in the
        // sequence, and the returned value tells the page whether the record is short. It is set
        // before the context is moved into the page.
        c.KeepShortRecord = [this, shortRecord] {
            trace.push_back("keep short");
            return shortRecord;
        };
        TFFTPage stopped(std::move(c), view);
        // An answer is queued just for the pass that should ask, so none is left over for the
        // second pass.
        if (shortRecord) dialogs.AnswerMessage(mrOk);
        // The dialogs are shared by both passes and their list keeps growing, so the number before
        // the click is noted: the first pass goes from 0 to 1, the second stays at 1.
        const size_t asked = dialogs.Requests().size();
        modes.Run.Set(true);
        trace.clear();
        stopped.FFTPomiarStartButtonClick();
        // Returns a position in the trace, so the comparisons below test order. An entry that is
        // not there gives the end position, which is why the middle one is asserted first.
        const auto at = [this](const char* entry) { return std::find(trace.begin(), trace.end(), entry); };
        ASSERT_NE(at("keep short"), trace.end());
        EXPECT_LT(at("restart signal"), at("keep short"));
        EXPECT_LT(at("keep short"), at("page 11/1"));
        // An assertion rather than an expectation, because back() on an empty list below would be
        // undefined.
        ASSERT_EQ(dialogs.Requests().size(), asked + (shortRecord ? 1 : 0));
        if (shortRecord) EXPECT_EQ(dialogs.Requests().back().Text, language.GetLanguageText("InfoFFTOknoNiepelne"));
    }
}

// The two types keep separate window choices, and their lists differ in length: the continuous one
// stops at 2s. Switching types rebuilds the list and selects that type's own choice again.
TEST_F(FFTPage, EachTypeKeepsItsOwnWindow) {
    page.SingleClick();
    EXPECT_EQ(view.WindowItems, (std::vector<std::string>{"0.5s", "1s", "2s", "4s", "8s", "16s"}));
    page.ContinuousClick();
    EXPECT_EQ(view.WindowItems, (std::vector<std::string>{"0.5s", "1s", "2s"}));
    // The argument is the index in the list now shown. Index 2 of the continuous list is stored as
    // 11 and the single window is left alone.
    page.WindowChange(2);  // "2s"
    EXPECT_EQ(continuous, 11);
    // Changed behind the page's back: the page has to read the value at the next click, and 14
    // must come up as the last entry, "16s".
    single = 14;
    page.SingleClick();
    EXPECT_EQ(view.WindowItems[size_t(view.WindowIndex)], "16s");
    EXPECT_EQ(single, 14);
    page.ContinuousClick();
    EXPECT_EQ(view.WindowItems[size_t(view.WindowIndex)], "2s");
}

// Follows the circularity flag through New, the results and the menu. The circle drawn at the
// results proves that the mode was still in force after New.
TEST_F(FFTPage, CircularitySurvivesNewAndOnlyMenuClearsIt) {
    page.CyrkulacjaBitBtnClick();
    EXPECT_TRUE(modes.CircularityMode);
    EXPECT_EQ(modes.FFTRunMode, 1);  // "Ciągły" with its click
    page.NowyClick();
    EXPECT_TRUE(modes.CircularityMode);
    page.ShowFFTResults();
    EXPECT_EQ(view.Circles, 1);
    page.MenuClick();
    EXPECT_FALSE(modes.CircularityMode);
    // The main menu must be the last thing logged, so nothing traced may follow it when the page
    // is left.
    EXPECT_EQ(trace.back(), "page 1");
}

// While a run goes the choices are stored without drawing. Once the flag is off, a single click
// redraws exactly once, so choices stored earlier cause no redraws of their own.
TEST_F(FFTPage, DisplayChoicesWhileRunningOnlyStore) {
    modes.Run.Set(true);
    // Compared as a difference, so redraws made before the choices do not count.
    const int before = view.Redraws;
    page.QuantityChange(fqVelocity);
    page.SpectrumViewChange(svPhase);
    page.LogXClick(true);
    page.LogYClick(true);
    page.ConstantClick(true);
    page.SampleNumbersClick(true);
    EXPECT_EQ(view.Redraws, before);
    EXPECT_EQ(page.Choices().Quantity, fqVelocity);
    EXPECT_TRUE(page.Choices().LogX);
    modes.Run.Set(false);
    page.LogYClick(false);
    EXPECT_EQ(view.Redraws, before + 1);
}

TEST_F(FFTPage, UnsavedRunAsksBeforeStartAndCancelKeepsIt) {
    // One sample is enough for the run to count as holding data; together with the cleared saved
    // flag it makes Start ask.
    run.Cycles[0].Punkt.Add().Dystans = 1;
    saved = false;
    dialogs.AnswerMessage(mrCancel);
    page.FFTPomiarStartButtonClick();
    EXPECT_FALSE(modes.Run.Running());
    EXPECT_EQ(run.Cycles[0].Punkt.Count(), 1);
    // No means drop the record: the run starts and the old sample is gone. The same click after
    // Cancel left both the run flag and the sample as they were.
    dialogs.AnswerMessage(mrNo);
    page.FFTPomiarStartButtonClick();
    EXPECT_TRUE(modes.Run.Running());
    EXPECT_FALSE(run.HasData());
}

// The page's export names what its samples hold: in circularity a sample's
// second reading is the return pass's distance, written in the distance
// unit under its own heading, never headed and converted as a velocity; in
// FFT mode it stays the velocity. Worked by hand: 0.005 mm is 5.0 µm and
// 0.20 mils (0.005 / 25.4 · 1000), never 0.011811 in/min.
TEST_F(FFTPage, TheExportHeadsAndConvertsTheReturnPassAsADistance) {
    // The process number in the name keeps test programs running at the same time out of each
    // other's folder.
    const std::string folder = ::testing::TempDir() + "fft_page_export_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    // A second language object, loaded in English, because the expected headings are written in
    // English; the fixture's own object is left as it is.
    TLanguage english{std::string(QMX_SOURCE_DIR) + "/data/Languages"};
    english.LoadLanguageStrings("en");
    // Captured by reference below: changing the units between cases changes the next export
    // without building the page again.
    TUnitSettings units;
    TFFTPage files({head, clock, modes, run, saved, single, continuous, boxes, nullptr, nullptr, nullptr,
                    [] { return uint8_t(3); }, {}, {},
                    [&] {
                        // Built anew at each export, so it picks up the units of the current case.
                        // The decimal separator is fixed, or the expected rows would depend on the
                        // machine's locale.
                        TSampledExportContext e;
                        e.Text = [&](std::string_view k) { return english.GetLanguageText(k); };
                        e.Units = units;
                        e.DistanceUnit = units.DistanceUnit;
                        e.VelocityUnit = units.VelocityUnit;
                        e.Format.DecimalSeparator = '.';
                        return e;
                    }},
                   view);
    // One sample with distance 0.012 and second reading 0.005. The distance is written as 12.0 in
    // micrometres, as 0.47 in mils (0.012 / 25.4 · 1000) and as 0.0120 in millimetres. The second
    // reading as a velocity is 0.005 · 60 / 25.4 = 0.011811 in/min.
    run.Cycles[0].Punkt.Add() = TPunktItem{0.012, 0.005, 0.0};
    struct TCase {
        bool Circularity;
        int DistanceUnit, VelocityUnit;
        std::string Titles, Row;
    } cases[] = {
        {true, 1, 3, "No.\tTime [s]\tDistance [\u00B5m]\tDistance, return pass [\u00B5m]", "0.\t0.00\t12.0\t5.0"},
        {true, 3, 5, "No.\tTime [s]\tDistance [mils]\tDistance, return pass [mils]", "0.\t0.00\t0.47\t0.20"},
        {false, 0, 5, "No.\tTime [s]\tDistance [mm]\tVelocity [in/min]\tAcceleration [m/s^2]",
         "0.\t0.00\t0.0120\t0.011811\t0.00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Titles);
        // The page reads the mode when it writes, so one page covers both kinds of export over the
        // same sample.
        modes.CircularityMode = c.Circularity;
        units.DistanceUnit = c.DistanceUnit;
        units.VelocityUnit = c.VelocityUnit;
        const std::string name = folder + "/circle.txt";
        // The second argument selects the text export; with false the page writes its data file.
        ASSERT_TRUE(files.WriteFile(name, true));
        std::ifstream in(name, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) {
            // The file is opened in binary mode, so a carriage return before the line feed stays
            // in the line and is taken off before the comparison.
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
        // Guards the access to the last two lines below. Lines above the column titles are not
        // compared.
        ASSERT_GE(lines.size(), 2u);
        // The file is in the ANSI code page: the micro sign is one byte.
        std::string titles = c.Titles;
        // The expected text holds the sign as two UTF-8 bytes, C2 B5, and the pair is replaced by
        // the single byte B5. A lone B5 does not match the pair again, so the loop ends; titles
        // without the sign pass through unchanged.
        for (size_t at; (at = titles.find("\u00B5")) != std::string::npos;) titles.replace(at, 2, "\xB5");
        EXPECT_EQ(lines[lines.size() - 2], titles);
        EXPECT_EQ(lines.back(), c.Row);
    }
    std::filesystem::remove_all(folder);
}

// ---- dynamic -------------------------------------------------------------------------

// The page's files: a written file reads back with its recent-list entry
// and saved flag; a file that cannot be read shows the message, keeps the
// run and still shows the results; the run flag's copy follows the page's.
TEST_F(FFTPage, FilesAndRunFlagThroughThePage) {
    // The folder name differs from the export test's, so removing one does not touch the other.
    const std::string folder = ::testing::TempDir() + "fft_page_files_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    TNaglowekPliku header;
    std::vector<std::string> recent;
    // Records what the page passes to the run flag callback, so both the values and their order
    // can be checked.
    std::vector<bool> flags;
    TFFTPage files({head,
                    clock,
                    modes,
                    run,
                    saved,
                    single,
                    continuous,
                    boxes,
                    nullptr,
                    nullptr,
                    nullptr,
                    [] { return uint8_t(3); },
                    [&](bool r) { flags.push_back(r); },
                    [&] {
                        // The header is handed over together with a function that stores a changed
                        // one, so what a file read brings back ends up in the test's own variable.
                        return TSampledFileContext{header, [&](const TNaglowekPliku& h) { header = h; }};
                    },
                    {},
                    [&](const std::string& f) { recent.push_back(f); },
                    {}},
                   view);
    files.FFTPomiarStartButtonClick();
    // Start and finish in turn have to report true and then false, one call for each.
    files.FinishFFTMeasurement();
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
    // Three different values, so a mix-up of the fields on the way through the file would show: Xr
    // is the third and must come back as 3.5.
    run.Cycles[0].Punkt.Add() = TPunktItem{1.5, 2.5, 3.5};
    saved = false;
    const std::string name = folder + "/a.dt7";
    EXPECT_TRUE(files.WriteFile(name, false));
    EXPECT_TRUE(saved);
    // Emptied before reading, so the sample found afterwards must have come from the file.
    run.Clear();
    EXPECT_TRUE(files.ReadFile(name));
    ASSERT_EQ(run.Cycles[0].Punkt.Count(), 1);
    EXPECT_EQ(run.Cycles[0].Punkt[0].Xr, 3.5);
    // The name appears twice because writing and reading each add a recent entry.
    EXPECT_EQ(recent, (std::vector<std::string>{name, name}));

    dialogs.AnswerMessage(mrOk);
    trace.clear();
    EXPECT_FALSE(files.ReadFile(folder + "/missing.dt7"));
    // Exactly one box in the whole test, so the write and the good read before it asked nothing.
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Text, language.GetLanguageText("ErrBladOdczPlikDane"));
    EXPECT_EQ(run.Cycles[0].Punkt.Count(), 1);
    // A refused file leaves the page's view as it was.
    EXPECT_EQ(std::find(trace.begin(), trace.end(), "page 11/1"), trace.end());
    std::filesystem::remove_all(folder);
}

// Takes the place of the dynamic window. Its fields work both ways: a test sets them as the
// operator would and the page reads them, while the page's setters write to the same fields, so a
// corrected rate or time can be seen there afterwards.
class TFakeDynamicView final : public IDynamicPageView, public TViewBase {
public:
    explicit TFakeDynamicView(TTrace& t) : TViewBase{t} {}
    std::vector<std::string> RateItems;
    int Rate = 0, Time = 10, TimeMax = 6000, Display = 0, Threshold_ = 0;
    double Dead = 0;
    bool DcBlock = false, CrcOk = true;
    std::string CrcText;

    std::string Text(std::string_view key) const override { return std::string(key); }
    void ShowDynamicNotebookPage() override { Log("page 15"); }
    void ShowMeasuringPanel(bool) override {}
    void UpdateResultsCaption() override {}
    void ShowDisplayPanel(bool v) override { DisplayShown = v; }
    void ShowStartButton(bool v) override { StartShown = v; }
    void SetStartCaption(const std::string& c) override { StartCaption = c; }
    void SetMessage(const std::string& text, bool visible) override {
        Show(text, visible);
        if (visible) Log("message " + text);
    }
    void SetCountBarPosition(int) override {}
    void SetRateList(const std::vector<std::string>& items, int index) override {
        RateItems = items;
        Rate = index;
    }
    int RateIndex() const override { return Rate; }
    int MeasuringTime() const override { return Time; }
    void SetMeasuringTime(int s) override { Time = s; }
    void SetMeasuringTimeMax(int s) override { TimeMax = s; }
    double DeadTime() const override { return Dead; }
    int Threshold() const override { return Threshold_; }
    bool DcBlockChecked() const override { return DcBlock; }
    int DisplayItem() const override { return Display; }
    // Keeps the first flag alone as a sign for the whole group; the other three are not recorded.
    void EnableParameters(bool rate, bool, bool, bool) override { ParametersEnabled = rate; }
    void ShowCrc(bool ok, const std::string& text) override {
        CrcOk = ok;
        CrcText = text;
    }
    void AttachMeasuringBar(bool) override {}
    void ApplyUnitsAndPrecision() override {}
    void DynamicChartRedrawn(const TDynamicChartData&) override {}
    void ClearChart() override {}
    void RestartSignal() override {}
    void UpdateMenus() override {}
    void UpdateStatusInfo() override {}
    void StampMeasurementHeader() override { Log("stamp"); }
    bool ConfirmLeaveMeasurement() override { return true; }
    void ShowMainMenu() override {}
    // When a hook is set it does the writing and its result is the dialog's result; otherwise the
    // fixed answer is given.
    bool SaveDialog() override { return Save ? Save() : DialogSaves; }
    std::function<bool()> Save;  // the save dialog's file written
    void SetFileName(const std::string&) override {}
    void SetAxisAuto(bool, bool) override {}
    bool PrintChart(TReportOutput) override { return true; }
    void EnablePrintButtons(bool) override {}
    void MeasuringBarReset() override {}
};

// A dynamic page whose link kind, visibility and redraws go through callbacks into this fixture.
// They capture the fixture and read its fields when called, so a test can change the link or hide
// the page while the page lives. The page is declared last because it is built from the members
// above it.
class DynamicPage : public PageFixture {
protected:
    DynamicPage()
        : view(trace),
          page({head, clock, modes, run, saved, boxes, nullptr, [this] { return linkKind; },
                [this] {
                    ++redraws;
                    return TDynamicChartData{};
                },
                [this] { ++runChanges; }, [this] { return shown; }},
               view) {
        run.Clear();
    }
    TDynamicRun run{cycles};
    // 0 is USB, 1 Bluetooth and 2 WiFi, as the rows of the rate list test use it.
    uint8_t linkKind = 0;
    int redraws = 0, runChanges = 0;
    bool shown = true;
    TFakeDynamicView view;
    TDynamicPage page;
};

TEST_F(DynamicPage, EntryCommandsInEachBranch) {
    struct Case {
        const char* Name;
        bool Running;
        double Dead;
        bool DcBlock;
        int RateItem;
        int Threshold;
        std::vector<std::string> Frames;
    };
    // The commands each of these branches begins with; a row adds just what sets it apart.
    const std::string common[] = {"50 0 1", "58 0 0", "102 1 0", "73 0 0", "87 0 0"};
    // Copies the common commands and appends the row's own, leaving the shared array unchanged for
    // the next row.
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> v(std::begin(common), std::end(common));
        v.insert(v.end(), tail.begin(), tail.end());
        return v;
    };
    // The first parameter of 174 is the rate divided by ten: 50 Hz gives 5, 1 kHz 100 and 100 kHz
    // 10000; the second is the threshold. A dead time of 1.5 goes out as 150000 in two 16-bit
    // halves, 2 · 65536 + 18928, and a dead time of 0 sends no 184 at all. DC Block turns 186 0 0
    // into 186 1 0.
    const std::vector<Case> cases = {
        {"idle", false, 1.5, false, 4, 0, with({"186 0 0", "50 0 0"})},
        {"running, dead time 0", true, 0, false, 4, 0, with({"186 0 0", "51 0 0", "122 0 0", "71 0 0", "174 100 0"})},
        {"running, dead time 1.5", true, 1.5, false, 4, 0,
         with({"186 0 0", "184 2 18928", "51 0 0", "122 0 0", "71 0 0", "174 100 0"})},
        {"DC Block", true, 0, true, 0, 0, with({"186 1 0", "51 0 0", "122 0 0", "71 0 0", "174 5 0"})},
        {"100 kHz", true, 0, false, 10, 250, with({"186 0 0", "51 0 0", "122 0 0", "71 0 0", "174 10000 250"})},
    };
    // Needed for the last row: item 10, 100 kHz, exists in the long rate list alone, which a
    // second-line head on USB gets.
    head.Znr = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        modes.Run.Set(c.Running);
        view.Dead = c.Dead;
        view.DcBlock = c.DcBlock;
        view.Rate = c.RateItem;
        view.Threshold_ = c.Threshold;
        // The flag must be off before either action: the Start button pressed during a run would
        // stop it and send the stop commands instead of the expected ones.
        modes.Run.Set(false);
        trace.clear();
        // A run's rate is taken at its start.
        if (c.Running) page.DynamicPomiarStartButtonClick();
        else page.ShowDynamicPage();
        EXPECT_EQ(Frames(trace), c.Frames);
    }
}

// The same ends as the FFT page's; a run going also locks the parameters.
TEST_F(DynamicPage, HeadStartEndsInTheReadyViewOrTheReason) {
    CheckHeadStartViews(head, modes, saved, view, [this] { page.ShowDynamicPage(); });
    for (const bool running : {false, true}) {
        // The last row of the table left the head without a link, and without this the running
        // pass would not reach the view that belongs to a run.
        head.Link = head.Stable = true;
        modes.Run.Set(running);
        page.ShowDynamicPage();
        EXPECT_EQ(view.ParametersEnabled, !running) << running;
    }
}

// The same shape as the FFT page's finish, but the first stop command is 175 instead of 67; the
// two commands after it are equal.
TEST_F(DynamicPage, FinishSendsStopCommandsAndStamps) {
    head.Znr = true;
    view.Rate = 10;
    modes.Run.Set(true);
    trace.clear();
    page.DynamicPomiarStartButtonClick();
    EXPECT_EQ(Frames(trace), (std::vector<std::string>{"175 0 0", "87 0 0", "50 0 0"}));
    EXPECT_NE(std::find(trace.begin(), trace.end(), "stamp"), trace.end());
    EXPECT_TRUE(run.DynamicResultsShown);
}

// The list has 11 entries for a second-line head on USB and 5 otherwise. A remembered item beyond
// the short list falls back to its last entry, so 7 and 10 both become 4, while 2 is kept.
TEST_F(DynamicPage, RateListByHeadAndLink) {
    struct Case {
        const char* Name;
        bool Znr;
        uint8_t Link;
        int Remembered;
        size_t Items;
        int Selected;
    };
    const Case cases[] = {
        {"second line on USB", true, 0, 7, 11, 7},
        {"first line on USB", false, 0, 7, 5, 4},
        {"second line on Bluetooth", true, 1, 10, 5, 4},
        {"second line on WiFi", true, 2, 2, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        head.Znr = c.Znr;
        linkKind = c.Link;
        // The view's current index is what the page finds as remembered when it builds the list.
        view.Rate = c.Remembered;
        page.DynamicBitBtnClick();
        EXPECT_EQ(view.RateItems.size(), c.Items);
        EXPECT_EQ(view.Rate, c.Selected);
    }
    // Checks the list left by the last row, the WiFi one: the short list ends at 1 kHz, so item 4
    // there is the fastest rate.
    EXPECT_EQ(view.RateItems.back(), "1 kHz");
}

// The highest measuring time goes down as the rate goes up: 60 s at 100 kHz and 120000 s at 50 Hz
// both come to 6000000 samples. A time above the maximum is lowered to it, and it is not raised
// again when the maximum grows.
TEST_F(DynamicPage, HundredKilohertzLowersTheMeasuringTime) {
    view.Time = 120;
    view.Rate = 10;
    page.RateChange();
    EXPECT_EQ(view.TimeMax, 60);
    EXPECT_EQ(view.Time, 60);
    view.Rate = 0;  // 50 Hz: the maximum grows, the time stays
    page.RateChange();
    EXPECT_EQ(view.TimeMax, 120000);
    EXPECT_EQ(view.Time, 60);
}

TEST_F(DynamicPage, BudgetByHeadLineAndLink) {
    struct Case {
        const char* Name;
        bool Znr;
        uint8_t Link;
        int RateItem;
        int Time;
        int32_t Budget;
    };
    // For a second-line head the budget is rate times time, 50000 · 10 = 500000. For a first-line
    // head it is 1000 samples a second whatever rate is chosen, so 50 Hz for 10 s still needs
    // 10000.
    const Case cases[] = {
        {"first line, 1 kHz, 10 s", false, 0, 4, 10, 10000},
        {"first line, 50 Hz, 10 s (decimated later)", false, 0, 0, 10, 10000},
        {"second line on USB, 50 kHz, 10 s", true, 0, 9, 10, 500000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        head.Znr = c.Znr;
        linkKind = c.Link;
        view.Rate = c.RateItem;
        view.Time = c.Time;
        // The row before left its run going, and a click would then finish that run instead of
        // starting one with the new budget.
        modes.Run.Set(false);
        page.DynamicPomiarStartButtonClick();
        EXPECT_EQ(run.DynamicSampleBudget, c.Budget);
        // The chosen rate is kept for the run even where the budget is counted at 1 kHz.
        EXPECT_EQ(run.DynamicSampleRate, kDynamicRates[size_t(c.RateItem)]);
    }
}

// The display kind is stored at once, also during a run, but the redraw callback is called just
// when no run goes.
TEST_F(DynamicPage, DisplayChoiceWhileRunningOnlyStores) {
    modes.Run.Set(true);
    const int before = redraws;
    view.Display = 2;
    page.DisplayChange();
    EXPECT_EQ(run.DynamicDisplayKind, 2);
    EXPECT_EQ(redraws, before);
    modes.Run.Set(false);
    page.DisplayChange();
    EXPECT_EQ(redraws, before + 1);
}

// A reported error shows when two conditions hold together, a run going and this page shown. The
// calls below break one of them at a time before meeting both, and the next entry of the page
// brings the indicator back to "CRCok".
TEST_F(DynamicPage, CrcErrorShowsOnlyDuringARunOnThisPageUntilTheNextEntry) {
    page.ShowDynamicPage();
    EXPECT_TRUE(view.CrcOk);
    EXPECT_EQ(view.CrcText, "CRCok");
    page.CrcErrorReported();  // no run
    EXPECT_TRUE(view.CrcOk);
    modes.Run.Set(true);
    shown = false;  // another page
    page.CrcErrorReported();
    EXPECT_TRUE(view.CrcOk);
    shown = true;
    page.CrcErrorReported();
    EXPECT_FALSE(view.CrcOk);
    EXPECT_EQ(view.CrcText, "CRCerror");
    page.FinishDynamicMeasurement();
    EXPECT_FALSE(view.CrcOk);  // lasts after the run
    page.ShowDynamicPage();
    EXPECT_TRUE(view.CrcOk);
}

// The mode is decided at Start, from a second-line head on USB, and stored with the run. Changing
// the link after the finish must not alter it, because the results belong to the finished run: the
// long list of 11 rates stays.
TEST_F(DynamicPage, StartTakesFastModeFromTheHeadOfTheRun) {
    head.Znr = true;
    linkKind = 0;
    page.DynamicPomiarStartButtonClick();
    EXPECT_TRUE(run.DynamicFastMode);
    page.FinishDynamicMeasurement();
    linkKind = 2;  // reconnected over WiFi: the run keeps its mode
    page.ShowDynamicResults();
    EXPECT_TRUE(run.DynamicFastMode);
    EXPECT_EQ(view.RateItems.size(), 11u);
}

// ---- the held record's rate --------------------------------------------------------

std::string FileBytes(const std::string& name) {
    // Binary mode and stream buffer iterators keep line ends and blanks as they are, so two files
    // compare equal only byte for byte. A file that cannot be opened gives an empty string.
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The time column of an export's last line.
std::string LastTime(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::string line, last;
    // Blank lines, also those holding just a carriage return, are passed over, so a line end after
    // the last row does not hide it.
    while (std::getline(in, line))
        if (!line.empty() && line != "\r") last = line;
    // The time is the second column: from "999.\t9.99\t..." the text between the first two tabs is
    // "9.99". A line without a tab gives an empty string, which matches no expected time.
    const size_t a = last.find('\t');
    return a == std::string::npos ? "" : last.substr(a + 1, last.find('\t', a + 1) - a - 1);
}

// A record on the dynamic page and its files, written through the page as
// File › Save and File › Open do.
class DynamicHeldRun : public DynamicPage {
protected:
    // Builds a second page over the same run, saved flag and view as the inherited one, this time
    // with file and export contexts; the tests of this class work through it alone. Its callbacks
    // use the header and the format of this object, so the page is declared after them.
    DynamicHeldRun()
        : folder(::testing::TempDir() + "dynamic_held_" + std::to_string(getpid())),
          files({head,
                 clock,
                 modes,
                 run,
                 saved,
                 boxes,
                 nullptr,
                 [this] { return linkKind; },
                 [] { return TDynamicChartData{}; },
                 {},
                 [] { return true; },
                 {},
                 [this] { return FileContext(); },
                 [this] {
                     TSampledExportContext e;
                     e.Text = [](std::string_view key) { return std::string(key); };
                     e.Format = format;
                     return e;
                 },
                 {},
                 {}},
                view) {
        std::filesystem::create_directories(folder);
        format.DecimalSeparator = '.';
        // Plays the save dialog: it writes the record under a fixed name at the moment the page
        // asks, so the file shows the state of the record during the question. The counter tells
        // whether the dialog was reached once, or not at all.
        view.Save = [this] {
            ++written;
            return files.WriteFile(Path("asked"), false);
        };
    }
    // Done in the destructor, so the folder goes away also when an assertion ends a test early.
    ~DynamicHeldRun() override { std::filesystem::remove_all(folder); }
    TSampledFileContext FileContext() {
        return TSampledFileContext{header, [this](const TNaglowekPliku& h) { header = h; }};
    }
    std::string Path(const std::string& name) const { return folder + "/" + name + ".dt10"; }
    // A 10 s record at 100 Hz, finished and not saved: 1000 samples.
    void Record() {
        head.Znr = false;
        linkKind = 0;
        // The list is set by rate and not by number, so the test does not depend on where 100 Hz
        // stands in it.
        view.Rate = DynamicItemOfRate(100);
        view.Time = 10;
        modes.Run.Set(false);
        // Start comes before the samples because it begins an empty record; samples added earlier
        // would be lost.
        files.DynamicPomiarStartButtonClick();
        // Inside a helper a failed assertion leaves just the helper, so the caller has to ask for
        // the failure itself.
        ASSERT_TRUE(modes.Run.Running());
        // The distances repeat after 13 samples instead of being constant, so samples lost or
        // shifted in a file change its bytes.
        for (int i = 0; i < 1000; ++i) run.Cycles[0].Punkt.Add() = TPunktItem{1e-7 * (i % 13), 0.0, 0.0};
        files.FinishDynamicMeasurement();
        // Set by hand after the finish, so each record starts out unsaved whatever the finish did
        // with the flag.
        saved = false;
    }
    std::string folder;
    TNaglowekPliku header;
    // Starts from the locale's settings; the constructor then fixes the decimal separator the
    // expected times are written with.
    TFormatSettings format = LocaleFormatSettings();
    int written = 0;
    TDynamicPage files;
};

// How the record came to be held: just measured, measured and written through the page, or read
// back from a file. Only the first leads to a save question.
enum class THeld { Unsaved, Saved, Opened };
// What the operator does over the record: the rate list (it is disabled in
// the results; a key or a stray handler still reaches it), an entry of the
// page (a lamp of earlier versions, the configuration's re-entry) and then
// the list, the same followed by Start, or Start alone after the entry.
enum class TOver { ListInResults, EntryThenList, EntryListStart, EntryStart };

// A row names the state of the record, the operator's steps and the answers, then the outcome.
// NextRate has no meaning when the record is kept and is 0 there.
struct THeldRow {
    const char* Name;
    THeld Held;
    TOver Over;
    // The length counts too: the number of questions asked has to equal the number of answers, so
    // an empty list states that nothing is asked.
    std::vector<TModalResult> Answers;  // the save questions asked, in order
    // The record is still held afterwards; otherwise the rate the page goes on
    // with (the new run's when Start was pressed, else the list's).
    bool Kept;
    int32_t NextRate;
};

// The rate list sets the next run's rate, while the held record keeps 100 Hz in the list and in
// its files until it is given up. Each row makes a fresh record, writes a reference file, performs
// the steps and then checks either that the record is untouched or that it is gone and the new
// rate holds.
TEST_F(DynamicHeldRun, TheListDecidesTheNextRunAndTheRecordKeepsItsRate) {
    const THeldRow rows[] = {
        {"unsaved, list in the results, cancelled", THeld::Unsaved, TOver::ListInResults, {mrCancel}, true, 0},
        {"unsaved, list in the results, saved", THeld::Unsaved, TOver::ListInResults, {mrYes}, false, 500},
        {"unsaved, list in the results, dropped", THeld::Unsaved, TOver::ListInResults, {mrNo}, false, 500},
        {"unsaved, entry then list, cancelled", THeld::Unsaved, TOver::EntryThenList, {mrCancel}, true, 0},
        {"unsaved, entry then list, saved", THeld::Unsaved, TOver::EntryThenList, {mrYes}, false, 500},
        // The list put back on the record's rate: Start's question saves the
        // record at 100 Hz and the new run samples at 100 Hz.
        {"unsaved, entry, list cancelled, Start saved", THeld::Unsaved, TOver::EntryListStart, {mrCancel, mrYes}, false,
         100},
        {"unsaved, entry, list saved, Start", THeld::Unsaved, TOver::EntryListStart, {mrYes}, false, 500},
        {"unsaved, entry, Start cancelled", THeld::Unsaved, TOver::EntryStart, {mrCancel}, true, 0},
        {"saved, list in the results", THeld::Saved, TOver::ListInResults, {}, false, 500},
        {"saved, entry, list, Start", THeld::Saved, TOver::EntryListStart, {}, false, 500},
        {"opened, list in the results", THeld::Opened, TOver::ListInResults, {}, false, 500},
        {"opened, entry then list", THeld::Opened, TOver::EntryThenList, {}, false, 500},
        {"opened, entry, list, Start", THeld::Opened, TOver::EntryListStart, {}, false, 500},
    };
    const std::string reference = Path("reference");
    for (const THeldRow& r : rows) {
        SCOPED_TRACE(r.Name);
        // A file left by an earlier row could otherwise pass as the one this row should have
        // written.
        std::filesystem::remove(Path("asked"));
        Record();
        // A failed assertion in Record returns here and not out of the test, and the steps below
        // need a complete record.
        if (HasFatalFailure()) return;
        // Written through the page, which also marks the record as saved; that is why these rows
        // expect no question.
        if (r.Held == THeld::Saved) ASSERT_TRUE(files.WriteFile(Path("saved"), false));
        if (r.Held == THeld::Opened) {
            TSampledFileContext fc = FileContext();
            // Written directly, not through the page, so that the record reaches the saved flag
            // and the list by way of ReadFile alone.
            ASSERT_TRUE(WriteDynamicFile(run, Path("opened"), fc));
            files.DynamicBitBtnClick();
            view.Rate = DynamicItemOfRate(1000);  // another rate chosen before the file
            ASSERT_TRUE(files.ReadFile(Path("opened")));
        }
        // The record as it stands, written before anything changes.
        {
            TSampledFileContext fc = FileContext();
            // Also written past the page: the page's own WriteFile would mark an unsaved record as
            // saved, and the expected question would not come.
            ASSERT_TRUE(WriteDynamicFile(run, reference, fc));
        }
        EXPECT_EQ(view.Rate, DynamicItemOfRate(100)) << "the list shows the record's rate";

        // The dialogs collect requests over all rows, so the questions of this row are counted
        // from here.
        const size_t asked = dialogs.Requests().size();
        written = 0;
        for (const TModalResult a : r.Answers) dialogs.AnswerMessage(a);
        // The operator's choice in two steps, as the window does it: the list shows the new item
        // first and then its handler runs. On Cancel the page has to put the item back itself.
        auto chooseNext = [&] {
            view.Rate = DynamicItemOfRate(500);
            files.RateChange();
        };
        switch (r.Over) {
            case TOver::ListInResults: chooseNext(); break;
            case TOver::EntryThenList:
                files.ShowDynamicPage();
                chooseNext();
                break;
            case TOver::EntryListStart:
                files.ShowDynamicPage();
                chooseNext();
                files.DynamicPomiarStartButtonClick();
                break;
            case TOver::EntryStart:
                files.ShowDynamicPage();
                files.DynamicPomiarStartButtonClick();
                break;
        }
        // Catches a question asked twice as well as one left out.
        EXPECT_EQ(dialogs.Requests().size() - asked, r.Answers.size()) << "the save questions";
        // A Yes in any place of the list counts, as in the row where the list is cancelled first
        // and Start is then answered with Yes.
        const bool saveAnswered = std::find(r.Answers.begin(), r.Answers.end(), mrYes) != r.Answers.end();
        EXPECT_EQ(written, saveAnswered ? 1 : 0);
        // The record written on the question's Yes carries its own rate.
        if (saveAnswered)
            EXPECT_TRUE(FileBytes(Path("asked")) == FileBytes(reference)) << "the saved record differs from the record";

        // After Cancel nothing may have changed: no run, the same 1000 samples, the old rate in
        // the list and a file equal to the reference.
        if (r.Kept) {
            EXPECT_FALSE(modes.Run.Running());
            ASSERT_EQ(run.Cycles[0].Punkt.Count(), 1000);
            EXPECT_EQ(view.Rate, DynamicItemOfRate(100)) << "the list shows the record's rate again";
            // This also marks the record as saved, so the Start in the next row's Record does not
            // ask about it.
            ASSERT_TRUE(files.WriteFile(Path("after"), false));
            EXPECT_TRUE(FileBytes(Path("after")) == FileBytes(reference)) << "the record's file changed";
            const std::string text = folder + "/after.txt";
            ASSERT_TRUE(files.WriteFile(text, true));
            // The last of 1000 samples has index 999, and 999 / 100 is 9.99. Taken at the newly
            // chosen 500 Hz it would read 2.00.
            EXPECT_EQ(LastTime(text), "9.99") << "10 s at 100 Hz";
            continue;
        }
        // The list of cycles may itself be empty once the record is dropped, so its count is
        // looked at before the first cycle.
        EXPECT_EQ(run.Cycles.Count() > 0 ? run.Cycles[0].Punkt.Count() : 0, 0) << "the record still held";
        // With Start pressed, the rate is read from the new run, which is then finished. Without
        // it no run exists yet, and the rate the next one would take is the one in the list.
        if (modes.Run.Running()) {
            EXPECT_EQ(run.DynamicSampleRate, r.NextRate) << "the new run's rate";
            files.FinishDynamicMeasurement();
        } else {
            EXPECT_EQ(DynamicRateOfItem(view.Rate), r.NextRate) << "the next run's rate";
        }
    }
}

// The FFT page draws and exports a record by the rate it was taken at: a
// run's own (the sampling records it), a file's by its length (a window of
// a second-line head on USB holds more than 65000 samples), whatever head
// is connected when it is drawn.
TEST_F(FFTPage, ARecordIsDrawnAndExportedByItsOwnRate) {
    struct TCase {
        const char* Name;
        int Samples;
        double TakenAt;  // the run's rate; 0 for a file
        double Rate;
        const char* LastTime;  // the export's time column, two decimals
    };
    // The last time is the last index over the rate: 2047 / 1000 gives 2.05, 1023 / 100000 gives
    // 0.01 and 65535 / 100000 gives 0.66. The run of 1024 samples shows that a recorded rate wins
    // over the length, which alone would suggest 1 kHz.
    const TCase cases[] = {
        {"1 kHz run of 2048", 2048, 1000, 1000, "2.05"},
        {"100 kHz run stopped early at 1024", 1024, 100000, 100000, "0.01"},
        {"file of 2048", 2048, 0, 1000, "2.05"},
        {"file of 65536", 65536, 0, 100000, "0.66"},
    };
    const std::string folder = ::testing::TempDir() + "fft_rate_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    TFormatSettings format = LocaleFormatSettings();
    format.DecimalSeparator = '.';
    // Captured by reference, so the loop below can change the link under a page that already
    // exists.
    uint8_t linkKind = 2;
    TFFTPage files({head, clock, modes, run, saved, single, continuous, boxes, nullptr, nullptr, nullptr,
                    [&] { return linkKind; }, {}, {}, [&] {
                        TSampledExportContext e;
                        e.Text = [](std::string_view key) { return std::string(key); };
                        e.Format = format;
                        return e;
                    }},
                   view);
    for (const TCase& c : cases) {
        // Each record is drawn with both kinds of head connected and has to give the same results,
        // or the rate would come from the head and not from the record.
        for (const bool fastHeadNow : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (fastHeadNow ? ", second-line head on USB now" : ", first-line head now"));
            run.Clear();
            for (int i = 0; i < c.Samples; ++i) run.Cycles[0].Punkt.Add() = TPunktItem{1e-3 * (i % 5), 0.0, 0.0};
            // 0 marks a record without a known rate, as a file gives it, and makes the page judge
            // by the number of samples.
            run.SampleRate = c.TakenAt;
            head.Znr = fastHeadNow;
            linkKind = fastHeadNow ? 0 : 2;
            files.Redraw(true);
            EXPECT_EQ(view.LastCharts.SampleRate, c.Rate);
            // The step is the rate divided by the number of samples: 1000 / 2048 is about 0.488 Hz
            // and 100000 / 65536 about 1.526 Hz. A wrong rate would shift the whole frequency axis
            // by the same factor.
            EXPECT_DOUBLE_EQ(view.LastCharts.FrequencyStep, c.Rate / c.Samples);
            // The same name is used in each pass, so an export has to replace the file before it
            // for the last line to be right.
            const std::string text = folder + "/export.txt";
            ASSERT_TRUE(files.WriteFile(text, true));
            EXPECT_EQ(LastTime(text), c.LastTime);
        }
    }
    std::filesystem::remove_all(folder);
}

// A link open without the head started up (connected by hand, its program
// never loaded) streams nothing: Start says how to start the head and
// starts no run, keeping the record held.
TEST_F(FFTPage, StartOverALinkWhoseHeadIsNotStartedRefusesAndKeepsTheRecord) {
    // The saved flag stays true, so the single box expected below is the refusal and not a save
    // question.
    run.Cycles[0].Punkt.Add().Dystans = 1;
    // The link itself stays open; the head's readiness alone makes Start refuse.
    head.Ready = false;
    dialogs.AnswerMessage(mrOk);
    page.FFTPomiarStartButtonClick();
    EXPECT_FALSE(modes.Run.Running());
    // The refusal has to come before Start empties the run, or the held sample would be lost
    // without a new measurement in its place.
    EXPECT_EQ(run.Cycles[0].Punkt.Count(), 1);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Text, language.GetLanguageText("ErrStartGlowicaNieUruchomiona"));
}

// The dynamic page refuses with the same text as the FFT page, here with no record held.
TEST_F(DynamicPage, StartOverALinkWhoseHeadIsNotStartedRefuses) {
    head.Ready = false;
    dialogs.AnswerMessage(mrOk);
    page.DynamicPomiarStartButtonClick();
    EXPECT_FALSE(modes.Run.Running());
    // Asserted first because the text of the first request is read next and would not exist if no
    // box had been shown.
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Text, language.GetLanguageText("ErrStartGlowicaNieUruchomiona"));
}

}  // namespace
}  // namespace qmx::test
