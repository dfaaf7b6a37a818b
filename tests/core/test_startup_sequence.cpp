/*
 * Drives the start-up and shutdown logic with hooks that record into vectors, so the tests check
 * order, timing and failure handling without real devices or delays. The device choice runs
 * against a fake whose wait step is the clock: each wait advances a tick and lets a scripted
 * operator change the state that the next check reads. Creation and shutdown share one pattern:
 * take the step list, hook a recorder to each step name, run with a failure policy, then compare
 * the log and the report. The last tests work on real files, first in temporary folders and then
 * on the language files of the source tree.
 */
#include "core/startup_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/files.h"
#include "platform/rtl/single_instance.h"

namespace qmx {
namespace {

// ---- Device choice under a fake tick source -----------------------------------

struct FakeSplash {
    // Plain fields stand for the controls on the splash. The hooks read them afresh at each call,
    // so a test can change them while the choice is running.
    std::vector<std::string> entries;
    // -1 means nothing is selected. Any other value must index into entries, because SelectedEntry
    // uses at() and throws when it is out of range.
    int selected = -1;
    bool simulation = false;
    // 0 while no button is pressed, 1 for connect, 2 for skip.
    int choice = 0;
    int ticks = 0;  // WaitStep calls (10 ms each)
    // The tick is the number of waits already finished, so it is one less than the number of the
    // step that showed the digit: step 100 records 99.
    std::vector<std::pair<int, int>> shown;  // (tick, digit)
    // Holds expand, connect and head in call order; a connect entry carries its tick, as in
    // "connect@599".
    std::vector<std::string> log;
    // Runs inside the wait, after the tick is counted. A change made at tick 250 is therefore seen
    // by the check of step 251, while ticks still reads 250. May stay empty when no operator is
    // needed.
    std::function<void(FakeSplash&)> atTick;  // the operator, between steps

    // The lambdas capture this, so the fake must outlive the choice built from them and must not
    // be moved or copied in between.
    TDeviceChoiceHooks Hooks() {
        TDeviceChoiceHooks h;
        h.EntryCount = [this] { return static_cast<int>(entries.size()); };
        h.SelectedIndex = [this] { return selected; };
        h.SelectedEntry = [this] { return selected >= 0 ? entries.at(static_cast<size_t>(selected)) : std::string(); };
        h.SimulationMode = [this] { return simulation; };
        h.SplashChoice = [this] { return choice; };
        h.ExpandSplash = [this] { log.push_back("expand"); };
        h.ShowCountdown = [this](int d) { shown.emplace_back(ticks, d); };
        h.Connect = [this] { log.push_back("connect@" + std::to_string(ticks)); };
        h.StartHeadStartup = [this] { log.push_back("head"); };
        h.WaitStep = [this] {
            ++ticks;
            if (atTick) atTick(*this);
        };
        return h;
    }
};

using TOutcome = TStartupDeviceChoice::TOutcome;
using TReason = TStartupDeviceChoice::TReason;

// The full countdown with nobody touching anything: the saved entry is selected, so a digit
// appears at steps 100, 200 and so on to 600, and the connection comes at that last step.
TEST(StartupDeviceChoice, SavedDeviceAtIndexTwoCountsFiveToZeroAndConnectsAtSixSeconds) {
    FakeSplash s;
    s.entries = {"All USB", "BT radio", "QMX-1234", "QMX-9999"};
    s.selected = 2;
    TStartupDeviceChoice choice(s.Hooks(), "QMX-1234");
    EXPECT_EQ(choice.Run(), TOutcome::Connect);
    EXPECT_EQ(choice.Reason(), TReason::Countdown);
    // One digit a second (100 steps of 10 ms), the step's wait follows its check.
    const std::vector<std::pair<int, int>> expected{{99, 5}, {199, 4}, {299, 3}, {399, 2}, {499, 1}, {599, 0}};
    EXPECT_EQ(s.shown, expected);
    EXPECT_EQ((std::vector<std::string>{"expand", "connect@599", "head"}), s.log);
    // Steps count checks, not waits. The 600th check decides before its own wait, which is why the
    // connection is logged at 599.
    EXPECT_EQ(choice.StepsTaken(), 600);
}

// One row for each way a decision can come about without a finished countdown. The op function
// plays the operator; an empty one leaves the splash alone until the limit of 6000 waits of 10 ms,
// one minute.
TEST(StartupDeviceChoice, DecisionsTable) {
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        int selected;
        std::string saved;
        std::function<void(FakeSplash&)> op;
        TOutcome outcome;
        TReason reason;
        int ticks;  // ticks waited until the decision
        // False only for the single entry row, where the decision is made before the splash grows.
        bool expanded;
    };
    const std::vector<Case> cases{
        {"one entry connects at once even if not saved",
         {"QMX-7"},
         0,
         "other",
         {},
         TOutcome::Connect,
         TReason::SingleEntry,
         0,
         false},
        {"saved at index 0 never counts",
         {"QMX-1", "QMX-2", "QMX-3"},
         0,
         "QMX-1",
         {},
         TOutcome::Skip,
         TReason::TimedOut,
         6000,
         true},
        {"saved at index 1 never counts",
         {"QMX-1", "QMX-2", "QMX-3"},
         1,
         "QMX-2",
         {},
         TOutcome::Skip,
         TReason::TimedOut,
         6000,
         true},
        {"empty list waits a minute", {}, -1, "", {}, TOutcome::Skip, TReason::TimedOut, 6000, true},
        {"selected entry other than saved",
         {"a", "b", "QMX-3", "QMX-4"},
         3,
         "QMX-3",
         {},
         TOutcome::Skip,
         TReason::TimedOut,
         6000,
         true},
        {"F5 during the wait",
         {"a", "b"},
         -1,
         "",
         [](FakeSplash& f) {
             if (f.ticks == 250) f.simulation = true;
         },
         TOutcome::Connect,
         TReason::Simulation,
         250,
         true},
        {"connect button",
         {"a", "b"},
         0,
         "",
         [](FakeSplash& f) {
             if (f.ticks == 42) f.choice = 1;
         },
         TOutcome::Connect,
         TReason::ConnectButton,
         42,
         true},
        {"skip button",
         {"a", "b", "QMX-3"},
         2,
         "QMX-3",
         [](FakeSplash& f) {
             // The saved entry is at index 2 here, so the countdown is already running; the button
             // must win over it.
             if (f.ticks == 300) f.choice = 2;
         },
         TOutcome::Skip,
         TReason::SkipButton,
         300,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSplash s;
        s.entries = c.entries;
        s.selected = c.selected;
        s.atTick = c.op;
        TStartupDeviceChoice choice(s.Hooks(), c.saved);
        EXPECT_EQ(choice.Run(), c.outcome);
        EXPECT_EQ(choice.Reason(), c.reason);
        EXPECT_EQ(s.ticks, c.ticks);
        // Expanding has to be the first thing logged, not merely present. In the single entry row
        // the front is "connect@0", so the result is false.
        EXPECT_EQ(!s.log.empty() && s.log.front() == "expand", c.expanded);
        // The head start-up always follows, connected or not.
        ASSERT_FALSE(s.log.empty());
        EXPECT_EQ(s.log.back(), "head");
        // Matched by prefix because the tick is part of the entry. A skip must leave no connect at
        // all, and a connect must not happen twice.
        EXPECT_EQ(std::count_if(s.log.begin(), s.log.end(), [](auto& l) { return l.rfind("connect", 0) == 0; }),
                  c.outcome == TOutcome::Connect ? 1 : 0);
        // Without a saved name, or with the selection at index 0 or 1, no digit may ever appear.
        // Rows that select index 2 or higher with a saved name are left out: the skip button row
        // shows digits before it is stopped.
        if (c.saved.empty() || c.selected < 2) {
            EXPECT_TRUE(s.shown.empty());
        }
    }
}

// With simulation set beforehand the log has no "expand", unlike the F5 row of the table, where
// the splash has already grown when the mode changes.
TEST(StartupDeviceChoice, SimulationAlreadySetKeepsTheSplashSmallAndConnectsAtFirstStep) {
    FakeSplash s;
    s.entries = {"a", "b"};
    s.simulation = true;
    TStartupDeviceChoice choice(s.Hooks(), "");
    EXPECT_EQ(choice.Run(), TOutcome::Connect);
    EXPECT_EQ(choice.Reason(), TReason::Simulation);
    EXPECT_EQ((std::vector<std::string>{"connect@0", "head"}), s.log);
}

// The step counter keeps running while another entry is selected; only the digits and the
// connection are held back. Steps 300 to 600 fall into the pause, so the chance to connect at 600
// is lost and the next multiple of 600 is 1200.
TEST(StartupDeviceChoice, InterruptedCountdownResumesAndConnectsAtTheNextFullSixSeconds) {
    FakeSplash s;
    s.entries = {"a", "b", "QMX-3", "QMX-4"};
    s.selected = 2;
    // The operator looks at another entry from 2.5 s to 6.5 s.
    s.atTick = [](FakeSplash& f) {
        // Takes effect from step 251, after the digits of steps 100 and 200 were shown.
        if (f.ticks == 250) f.selected = 3;
        // Matches again from step 651, so digits return at steps 700, 800 and so on to 1200: six
        // more, eight in total.
        if (f.ticks == 650) f.selected = 2;
    };
    TStartupDeviceChoice choice(s.Hooks(), "QMX-3");
    EXPECT_EQ(choice.Run(), TOutcome::Connect);
    EXPECT_EQ(choice.StepsTaken(), 1200);
    std::vector<int> digits;
    for (auto& [t, d] : s.shown) digits.push_back(d);
    // 5, 4 before the pause, then 3, 2, 1, 0 and the digit stays at 0 (never
    // negative) until the connection at 12 s.
    EXPECT_EQ(digits, (std::vector<int>{5, 4, 3, 2, 1, 0, 0, 0}));
}

// Begin, Tick and Finish are called by hand here, in that order, in place of Run. The caller
// supplies the timing, so the WaitStep hook is not used.
TEST(StartupDeviceChoice, TimerDrivenFormGivesTheSameDecision) {
    FakeSplash s;
    s.entries = {"a", "b", "QMX-3"};
    s.selected = 2;
    TStartupDeviceChoice choice(s.Hooks(), "QMX-3");
    ASSERT_EQ(choice.Begin(), TOutcome::Pending);
    int ticks = 0;
    while (choice.Tick() == TOutcome::Pending) ++ticks;
    // 599 pending ticks plus the deciding one make 600, the same step count as Run needs.
    EXPECT_EQ(ticks, 599);
    // The connection is made within the deciding Tick, but the head start-up waits for Finish.
    EXPECT_TRUE(std::find(s.log.begin(), s.log.end(), "head") == s.log.end());
    choice.Finish();
    choice.Finish();  // once only
    // The connect entry reads 0 because the fake's own tick moves only in WaitStep. A single
    // "head" proves that the second Finish did nothing.
    EXPECT_EQ((std::vector<std::string>{"expand", "connect@0", "head"}), s.log);
}

// ---- Creation steps --------------------------------------------------------------

TEST(MainFormCreation, ProgressOneToTenInOrderAndAFailureEndsTheRestSilently) {
    // The same sequence object is run twice below, so hooks set for the first run stay in place
    // for the second unless replaced.
    TStepSequence seq = MainFormCreationSteps();
    std::vector<int> progress;
    std::vector<std::string> ran;
    seq.OnProgress = [&](int p) { progress.push_back(p); };
    for (const auto& st : seq.Steps()) {
        std::string name = st.Name;
        // The name is captured by value because the loop variable is gone when the hook runs.
        ASSERT_TRUE(seq.SetHook(name, [&ran, name] { ran.push_back(name); }));
    }
    // An unknown name is refused, so the assertion in the loop above would catch a hook that was
    // not attached.
    EXPECT_FALSE(seq.SetHook("NoSuchStep", [] {}));
    TSequenceReport all = seq.Run(TStepSequence::TOnFailure::StopSilently);
    EXPECT_TRUE(all.Complete());
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Twelve steps but ten progress values: not every step moves the progress display.
    ASSERT_EQ(ran.size(), 12u);
    EXPECT_EQ(ran.front(), startup_step::RaisePriority);
    EXPECT_EQ(ran[5], startup_step::LoadSettings);
    EXPECT_EQ(ran.back(), startup_step::FinalLayout);

    ran.clear();
    progress.clear();
    // Replaces the recording hook, so the failing step does not appear in ran.
    seq.SetHook(startup_step::CreateFlatnessButtons, [] { throw std::runtime_error("no parent"); });
    TSequenceReport cut = seq.Run(TStepSequence::TOnFailure::StopSilently);
    EXPECT_EQ(cut.Failed, (std::vector<std::string>{startup_step::CreateFlatnessButtons}));
    EXPECT_EQ(cut.Skipped.size(), 5u);
    // Six steps ran, one failed and five were skipped, which accounts for the twelve.
    EXPECT_EQ(ran.size(), 6u);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5}));
}

// ---- Shutdown order --------------------------------------------------------------

// The disconnect joins the link's threads: nothing is left to wait for after it.
TEST(MainFormShutdown, RunsInTheGivenOrderWithoutAPause) {
    TStepSequence seq = MainFormShutdownSteps();
    std::vector<std::string> log;
    for (const auto& st : seq.Steps()) {
        std::string name = st.Name;
        seq.SetHook(name, [&log, name] { log.push_back(name); });
    }
    // Logs into the same list as the steps, so any pause in the sequence would break the
    // comparison with expected.
    seq.Sleep = [&](int ms) { log.push_back("sleep " + std::to_string(ms)); };
    TSequenceReport r = seq.Run(TStepSequence::TOnFailure::Continue);
    using namespace shutdown_step;
    const std::vector<std::string> expected{ShowMenuPage,
                                            DisconnectHead,
                                            WriteSettings,
                                            ReleasePictureLibrary,
                                            FreeCollections,
                                            DisconnectBluetooth,
                                            FreeDeviceListsAndFlatness,
                                            DeleteReportPageFiles,
                                            UnloadCommLibraries,
                                            ReleaseWiFiClient,
                                            CloseMachineTables};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(r.Complete());
}

// Under the Continue policy a failure holds back only the steps that depend on it. Freeing the
// collections depends on both showing the menu page and disconnecting the head.
TEST(MainFormShutdown, AFailingStepDoesNotStopTheOthers) {
    using namespace shutdown_step;
    struct Case {
        const char* failing;
        std::vector<std::string> skipped;
    };
    // Settings are still written after a failed disconnect; only freeing the
    // collections waits for stopped threads.
    const std::vector<Case> cases{
        {WriteSettings, {}},
        {ReleasePictureLibrary, {}},
        {DeleteReportPageFiles, {}},
        {ShowMenuPage, {FreeCollections}},
        {DisconnectHead, {FreeCollections}},
        {CloseMachineTables, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        TStepSequence seq = MainFormShutdownSteps();
        std::vector<std::string> log;
        for (const auto& st : seq.Steps()) {
            std::string name = st.Name;
            seq.SetHook(name, [&log, name, &c] {
                // Logged before throwing, so the failing step counts as run. This keeps the size
                // check below exact and lets the last step be the log's end even when it is the
                // one that fails.
                log.push_back(name);
                if (name == c.failing) throw std::runtime_error("fails");
            });
        }
        seq.Sleep = [](int) {};
        TSequenceReport r = seq.Run(TStepSequence::TOnFailure::Continue);
        EXPECT_EQ(r.Failed, (std::vector<std::string>{c.failing}));
        EXPECT_EQ(r.Skipped, c.skipped);
        // Each step is either attempted or reported as skipped; none may vanish unreported.
        EXPECT_EQ(log.size() + c.skipped.size(), seq.Steps().size());
        EXPECT_EQ(log.back(), CloseMachineTables);
        // Order kept among what ran.
        std::vector<std::string> order;
        for (const auto& st : seq.Steps())
            if (std::find(c.skipped.begin(), c.skipped.end(), st.Name) == c.skipped.end()) order.push_back(st.Name);
        EXPECT_EQ(log, order);
    }
}

TEST(MainFormShutdown, CloseQueryByPage) {
    // Indexed by page number: pages 3 to 5 ask about positioning, 7 to 9 about straightness, and
    // None marks a page that closes without a question of its own. A changed page number must be
    // moved here too.
    const TCloseQuery expected[16] = {
        TCloseQuery::None,         TCloseQuery::None,         TCloseQuery::None,     TCloseQuery::Positioning,
        TCloseQuery::Positioning,  TCloseQuery::Positioning,  TCloseQuery::Velocity, TCloseQuery::Straightness,
        TCloseQuery::Straightness, TCloseQuery::Straightness, TCloseQuery::Flatness, TCloseQuery::FFT,
        TCloseQuery::None,         TCloseQuery::None,         TCloseQuery::MPS,      TCloseQuery::Dynamic};
    for (int p = 0; p < 16; ++p) EXPECT_EQ(CloseQueryForPage(p), expected[p]) << p;
}

// ---- Report page files -----------------------------------------------------------

TEST(ReportPageFiles, OnlyOwnPageFilesAreDeletedAForeignTmpSurvives) {
    TTempFolder work;  // stands for the working folder
    // Has the same prefix and extension as the program's own page files, so deletion by name
    // pattern would catch it. Path() already ends with a separator.
    const std::string foreign = work.Path() + "raport1.tmp";
    const std::string other = work.Path() + "notes.tmp";
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // deletion runs.
    std::ofstream(foreign) << "another program's page";
    std::ofstream(other) << "x";

    TTempFolder mine;
    TReportPageFiles pages(mine);
    std::string a = pages.NewPageFile();
    std::string b = pages.NewPageFile();
    EXPECT_NE(a, b);
    EXPECT_EQ(ExtractFilePath(a), mine.Path());
    EXPECT_EQ(ExtractFileName(a).rfind("raport", 0), 0u);
    EXPECT_EQ(ExtractFileExt(a), ".tmp");
    // A file someone else put into the private folder is not ours either.
    const std::string stray = mine.Path() + "stray.tmp";
    std::ofstream(stray) << "y";

    int between = 0;
    const std::filesystem::path old = std::filesystem::current_path();
    // Makes the folder with the foreign files current, so a deletion that used relative names
    // would hit them and fail the test.
    std::filesystem::current_path(work.Path());
    int deleted = pages.DeleteOwn([&] { ++between; });
    // The current folder belongs to the whole process; it is put back before the checks so that
    // later tests do not inherit it.
    std::filesystem::current_path(old);

    EXPECT_EQ(deleted, 2);
    // The callback runs once for each deleted file.
    EXPECT_EQ(between, 2);
    EXPECT_FALSE(FileExists(a));
    EXPECT_FALSE(FileExists(b));
    EXPECT_TRUE(FileExists(foreign));
    EXPECT_TRUE(FileExists(other));
    EXPECT_TRUE(FileExists(stray));
    EXPECT_TRUE(pages.Files().empty());
    // The list was emptied by the first call, so a repeat deletes nothing; it also works without a
    // callback.
    EXPECT_EQ(pages.DeleteOwn(), 0);
}

// ---- Refusal texts in the shipped language files --------------------------------

TEST(SingleInstanceRefusal, BothLanguageFilesHoldTheTextsUnchanged) {
    for (const char* file : {"Qmx50_3D_English.lng", "Qmx50_3D_Polski.lng"}) {
        SCOPED_TRACE(file);
        std::ifstream in(std::string(QMX_SOURCE_DIR) + "/data/Languages/" + file);
        std::string line, text, caption;
        // The equals sign is part of the search text, so a longer key that starts with the same
        // words is not taken for this one.
        const std::string k1 = std::string(kAlreadyRunningKey) + "=";
        const std::string k2 = std::string(kAlreadyRunningCaptionKey) + "=";
        while (std::getline(in, line)) {
            // If a key occurs twice the last line wins. A missing file or key leaves the string
            // empty and fails the comparisons below.
            if (line.rfind(k1, 0) == 0) text = line.substr(k1.size());
            if (line.rfind(k2, 0) == 0) caption = line.substr(k2.size());
        }
        EXPECT_EQ(text, "QMX Software is already running!");
        EXPECT_EQ(caption, "Error");
        // The literals above fix the wording; these two tie the constants in the code to the
        // files, so changing one side alone fails.
        EXPECT_EQ(text, kAlreadyRunningText);
        EXPECT_EQ(caption, kAlreadyRunningCaption);
    }
}

}  // namespace
}  // namespace qmx
