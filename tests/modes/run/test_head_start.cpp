// The head start of the measuring pages, table by table: the order of the
// commands, waits and page steps as each page's entry lists them.
#include <gtest/gtest.h>

#include <map>

#include "modes/run/common/head_start.h"
#include "readout_fakes.h"

namespace qmx::test {
namespace {

// Runs head start tables through THeadStartSequence against a recording head and a trace clock,
// then compares what came out. The head, the clock and the page-step callback append to one
// TTrace, so commands, waits, sleeps and page steps are checked as a single ordered list.
// SendStart comes first and covers the start command with its wait; Continue then runs the rest of
// the entry and returns an outcome with a message key. The parameterized test walks kCases, and
// the tests after it take a lost link, simulation, the wait in slices and the 1 nm command.
const std::map<int, std::string> kStepNames = {
    {psLinkUp, "link up"},    {psReady, "ready"},      {psNotReady, "not ready"},  {psRestoreXyz, "xyz?"},
    {psRestoreXy, "xy?"},     {psRunCommand, "run"},   {psStoredAlignment, "aid"}, {psPositioning3D, "3D"},
    {psStraightness3D, "3D"}, {psDcBlock, "DC block"}, {psDeadTime, "dead time"},  {psSampleRate, "rate"},
};

// One run of one table. Expected is the complete trace, not an excerpt, so an added, dropped or
// moved command fails the case.
struct THeadStartCase {
    const char* Name;
    // A function rather than a table, called only when the test body runs; building kCases at
    // start-up therefore needs no table to exist yet.
    const THeadStartTable& (*Table)();
    // Start decides whether the start command goes out and is also passed on in the run; with it
    // false, PositioningNextCycle begins at "B0 58 0 0" and has no averaging command either.
    // Stable is set on the head and picks the ready or the not ready branch. Running changes the
    // tail: the idle straightness case ends in "Zero", "Signal", the running one in "Signal"
    // alone.
    bool Start, Running, Stable;
    TTrace Expected;
};

// Written from each page's entry: start command and its wait, 58, the
// averaging command (102 with averaging 1 and vertical configuration 0 at
// 10 nm), meteo on, 73, 100 ms, then the branch.
const THeadStartCase kCases[] = {
    {"PositioningStable",
     PositioningHeadStart,
     true,
     false,
     true,
     {"Signal", "B0 50 0 1", "wait 3000", "B0 58 0 0", "B0 102 1 0", "MeteoOn", "B0 73 0 0", "sleep 100", "ready", "3D",
      "B0 87 0 0", "Zero", "B0 50 0 0", "RequestData", "Signal"}},
    {"PositioningNextCycle",
     PositioningHeadStart,
     false,
     true,
     true,
     {"B0 58 0 0", "MeteoOn", "B0 73 0 0", "sleep 100", "ready", "3D", "B0 87 0 0", "Signal"}},
    {"PositioningUnstable",
     PositioningHeadStart,
     true,
     false,
     false,
     {"Signal", "B0 50 0 1", "wait 3000", "B0 58 0 0", "B0 102 1 0", "MeteoOn", "B0 73 0 0", "sleep 100", "not ready",
      "B0 60 0 0", "RequestData", "B0 87 0 0", "B0 50 0 0", "Zero", "Signal"}},
    {"StraightnessStableIdle",
     StraightnessHeadStart,
     true,
     false,
     true,
     {"Signal", "B0 50 0 1", "wait 3000", "B0 58 0 0", "B0 102 1 0", "MeteoOn", "B0 73 0 0", "sleep 100", "ready",
      "B0 87 0 0", "RequestData", "B0 50 0 0", "3D", "Zero", "Signal"}},
    {"StraightnessStableRunning",
     StraightnessHeadStart,
     true,
     true,
     true,
     {"Signal", "B0 50 0 1", "wait 3000", "B0 58 0 0", "B0 102 1 0", "MeteoOn", "B0 73 0 0", "sleep 100", "ready",
      "B0 87 0 0", "RequestData", "B0 50 0 0", "3D", "Signal"}},
    {"VelocityStable",
     VelocityHeadStart,
     true,
     false,
     true,
     {"Signal", "B0 52 0 1", "wait 3000", "B0 58 0 0", "B0 102 1 0", "MeteoOn", "B0 73 0 0", "sleep 100", "ready",
      "B0 60 0 0", "B0 87 0 0", "RequestData", "B0 52 0 0", "Zero", "Signal"}},
    {"VelocityUnstable",
     VelocityHeadStart,
     true,
     false,
     false,
     {"Signal", "B0 52 0 1", "wait 3000", "B0 58 0 0", "B0 102 1 0", "MeteoOn", "B0 73 0 0", "sleep 100", "not ready",
      "B0 60 0 0", "RequestData", "B0 52 0 0", "Zero", "Signal"}},
    {"FFTStableRunning",
     FFTHeadStart,
     true,
     true,
     true,
     {"B0 50 0 1", "B0 58 0 0", "B0 102 1 0", "MeteoOn", "B0 73 0 0", "sleep 100", "ready", "B0 87 0 0", "RequestData",
      "Zero", "B0 66 0 0", "Signal"}},
    {"FFTUnstable",
     FFTHeadStart,
     true,
     false,
     false,
     {"B0 50 0 1", "B0 58 0 0", "B0 102 1 0", "MeteoOn", "B0 73 0 0", "sleep 100", "not ready", "B0 60 0 0",
      "RequestData", "Zero", "B0 87 0 0", "B0 50 0 0", "Signal"}},
    {"DynamicStableRunning",
     DynamicHeadStart,
     true,
     true,
     true,
     {"B0 50 0 1", "B0 58 0 0", "B0 102 1 0", "MeteoOn", "B0 73 0 0", "sleep 100", "ready", "B0 87 0 0", "RequestData",
      "Zero", "DC block", "dead time", "B0 51 0 0", "B0 122 0 0", "B0 71 0 0", "rate", "Signal"}},
    {"DynamicStableIdle",
     DynamicHeadStart,
     true,
     false,
     true,
     {"B0 50 0 1", "B0 58 0 0", "B0 102 1 0", "MeteoOn", "B0 73 0 0", "sleep 100", "ready", "B0 87 0 0", "RequestData",
      "Zero", "DC block", "B0 50 0 0", "Signal"}},
};

class HeadStartTables : public ::testing::TestWithParam<THeadStartCase> {};

TEST_P(HeadStartTables, RunTheirEntryInOrder) {
    const THeadStartCase& c = GetParam();
    TTrace trace;
    TTraceClock clock(trace);
    TRecordingHead head(trace);
    head.Stable = c.Stable;
    THeadStartSequence seq(head, clock, c.Table());
    seq.SendStart(c.Start);
    // The first of the three values is the averaging: 1 here gives "B0 102 1 0", while {3, 1, 1}
    // in the 1 nm test gives "B0 101 3 1".
    THeadStartRun run{c.Start, c.Running, {1, 0, 0}};
    // Page steps arrive as numbers and enter the trace under their kStepNames text. A step missing
    // from the map makes at() throw, which fails the case instead of passing unnoticed. Both 3D
    // steps share the text "3D", so the trace shows where such a step ran but not which of the two
    // it was.
    const auto r = seq.Continue(run, [&](int step) { trace.push_back(kStepNames.at(step)); });
    EXPECT_EQ(trace, c.Expected);
    EXPECT_EQ(r.Outcome, c.Stable ? THeadStartOutcome::Stable : THeadStartOutcome::Unstable);
    EXPECT_EQ(r.MessageKey, c.Stable ? "" : "InfoLasTrakWygrz");
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Pages, HeadStartTables, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The start command and its full wait still happen without a link; Continue then ends with NoLink
// before it sends a command.
TEST(HeadStart, WithoutALinkOnlyTheStartCommandGoesOut) {
    TTrace trace;
    TTraceClock clock(trace);
    TRecordingHead head(trace);
    head.Link = false;
    THeadStartSequence seq(head, clock, VelocityHeadStart());
    seq.SendStart(true);
    // The callback leaves a mark for whatever step it is given, so a page step run without a link
    // would show up in the trace comparison.
    const auto r = seq.Continue({}, [&](int) { trace.push_back("page"); });
    EXPECT_EQ(trace, (TTrace{"Signal", "B0 52 0 1", "wait 3000"}));
    EXPECT_EQ(r.Outcome, THeadStartOutcome::NoLink);
    EXPECT_EQ(r.MessageKey, "InfoBrakInterf");
}

TEST(HeadStart, SimulationDoesNotWaitAndFirstDataEndsTheWait) {
    TTrace trace;
    TTraceClock clock(trace);
    TRecordingHead head(trace);
    head.Simulation = true;
    EXPECT_TRUE(THeadStartSequence(head, clock, ReadoutHeadStart()).SendStart(true));
    EXPECT_EQ(trace, (TTrace{"Signal", "B0 50 0 1"}));
    EXPECT_EQ(clock.SleptMs(), 0u);

    // Without data the wait runs its 3000 ms out; the entry goes on.
    head.Simulation = false;
    trace.clear();
    // Both sequences share the clock and the first slept 0 ms, so the 3000 ms read afterwards
    // belong to this wait alone.
    EXPECT_FALSE(THeadStartSequence(head, clock, ReadoutHeadStart()).SendStart(true));
    EXPECT_EQ(clock.SleptMs(), 3000u);
}

// The first wait with the window kept alive: the same length and outcome,
// the window's step run before it and every slice of it, never when nothing
// is awaited.
TEST(HeadStart, TheFirstWaitRunsTheWindowStepEverySliceAndKeepsItsOutcome) {
    struct TWaitCase {
        const char* name;
        bool simulation;
        int64_t dataAfterMs;  // -1: no data
        bool firstData;
        uint64_t sleptMs;
        // Calls of the window step: one before the wait and one after each slice slept, hence the
        // "+ 1" in the cases. Data already there at the first call gives 1 call and 0 ms;
        // simulation gives no call at all and still reports true.
        int steps;
    };
    const TWaitCase cases[] = {
        {"no data: the whole wait", false, -1, false, kFirstDataWaitMs, int(kFirstDataWaitMs / kFirstDataSliceMs) + 1},
        {"data after 200 ms", false, 200, true, 200, 200 / int(kFirstDataSliceMs) + 1},
        {"data before the wait", false, 0, true, 0, 1},
        {"simulation: no wait", true, -1, true, 0, 0},
    };
    for (const TWaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTrace trace;
        TTraceClock clock(trace);
        TRecordingHead head(trace);
        head.Simulation = c.simulation;
        const uint64_t start = clock.TickCount();
        int steps = 0;
        const bool came = THeadStartSequence(head, clock, ReadoutHeadStart()).SendStart(true, [&] {
            ++steps;
            // The data arrives from inside the window step, once the clock has moved on by
            // dataAfterMs. With 200 the event is set in the call that follows the slice reaching
            // 200 ms, and the wait ends there.
            if (c.dataAfterMs >= 0 && clock.TickCount() - start >= uint64_t(c.dataAfterMs)) head.firstData.SetEvent();
        });
        EXPECT_EQ(came, c.firstData);
        EXPECT_EQ(clock.SleptMs(), c.sleptMs);
        EXPECT_EQ(steps, c.steps);
        // The commands are those of the blocking wait.
        TTrace commands;
        // The sliced wait leaves its own "wait " entries, so these are dropped before comparing.
        // rfind with position 0 can match only at the start of the text, which makes it a prefix
        // test.
        for (const auto& t : trace)
            if (t.rfind("wait ", 0) != 0) commands.push_back(t);
        EXPECT_EQ(commands, (TTrace{"Signal", "B0 50 0 1"}));
    }
}

// The second argument matters only when the first is true: of the pairs tried, (true, false) alone
// gives the other key.
TEST(HeadStart, TheMessageNamesASecondLineHeadThatIsOff) {
    EXPECT_EQ(THeadStartSequence::NotReadyKey(false, false), "InfoLasTrakWygrz");
    EXPECT_EQ(THeadStartSequence::NotReadyKey(true, true), "InfoLasTrakWygrz");
    EXPECT_EQ(THeadStartSequence::NotReadyKey(true, false), "InfoLaserOff");
}

TEST(HeadStart, OneNanometreSendsCommand101WithTheVerticalConfiguration) {
    TTrace trace;
    TTraceClock clock(trace);
    TRecordingHead head(trace);
    THeadStartSequence seq(head, clock, FFTHeadStart());
    // SendStart is left out on purpose of the index below: the trace then opens with "B0 58 0 0"
    // and the averaging command is entry 1.
    seq.Continue({true, false, {3, 1, 1}}, {});
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[1], "B0 101 3 1");
}

}  // namespace
}  // namespace qmx::test
