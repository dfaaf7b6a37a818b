// The report's copy of a positioning run costs no second run: it holds the
// run's own point lists wherever the preparation leaves them as they are,
// and it is made again only when the run or the preparation's settings
// change, not each time a page asks for it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "evaluation/positioning_report_copy.h"
#include "evaluation/positioning_run.h"

namespace qmx {
namespace {

// A one-axis run as a file read leaves it: the side lists hold the main
// list's points. Every point measured both ways unless `open` says which
// point of the last cycle still lacks its backward value.
void FillRun(TPositioningRun& run, int cycles, int points, int open = -1) {
    for (int c = 0; c < cycles; ++c) {
        TCyklItem& cycle = run.CurrentCycles.Add();
        for (int i = 0; i < points; ++i) {
            const bool missing = c == cycles - 1 && i == open;
            cycle.Punkt.Add() = {10.0 * i, 0.001 * (i + c), missing ? kNoValue : 0.002 * (i - c)};
        }
        cycle.Punkt_X.Share(cycle.Punkt);
        cycle.Punkt_Y.Share(cycle.Punkt);
    }
}

struct TCopyCase {
    const char* Name;
    TReportCopySettings Settings;
    int Open;  // point of the last cycle without its backward value, -1 none
    // Per list of the copy's first cycle (main, X, Y): held with the run's.
    bool SharedWithRun;
    // The side lists hold the main list's points once more.
    bool SidesShareMain;
};

TEST(PositioningReportCopy, TheCopyHoldsTheRunsListsItLeavesAsTheyAre) {
    const TCopyCase cases[] = {
        {"both ways, every value", {0, false}, -1, true, true},
        // The last cycle loses a point and, of another length, goes.
        {"a point without its backward value", {0, false}, 2, true, true},
        // Every backward value becomes 0: one changed list, the side lists share it.
        {"one way", {0, true}, -1, false, true},
        // The first cycle is cut to the last one's length: one list again.
        {"pilgrim step", {1, false}, 4, false, true},
    };
    for (const TCopyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPositioningRun run;
        FillRun(run, 2, 5, c.Open);
        TPositioningReportCopy copy;
        const TPositioningRun& shown = copy.Prepare(run, c.Settings);
        ASSERT_GE(shown.CurrentCycles.Count(), 1);
        const TCyklItem& first = shown.CurrentCycles[0];
        const TCyklItem& from = run.CurrentCycles[0];
        EXPECT_EQ(first.Punkt.SharesWith(from.Punkt), c.SharedWithRun);
        EXPECT_EQ(first.Punkt_X.SharesWith(first.Punkt), c.SidesShareMain);
        EXPECT_EQ(first.Punkt_Y.SharesWith(first.Punkt), c.SidesShareMain);
        // The mean cycle of one list, held once for the three axes.
        EXPECT_TRUE(shown.MeanPointsX.SharesWith(shown.MeanPoints));
        // The run keeps every value.
        EXPECT_EQ(run.CurrentCycles.Count(), 2);
        for (const TCyklItem& cycle : run.CurrentCycles) EXPECT_EQ(cycle.Punkt.Count(), 5);
    }
}

TEST(PositioningReportCopy, TheCopyIsMadeAgainOnlyWhenTheRunOrItsSettingsChange) {
    TPositioningRun run;
    FillRun(run, 2, 5);
    TPositioningReportCopy copy;
    const TPositioningRun* shown = &copy.Prepare(run, {0, false});
    // A list of the copy as made: a copy made again holds other lists.
    TPunkt kept;
    kept.Share(shown->MeanPoints);
    auto madeAgain = [&] { return !copy.Shown().MeanPoints.SharesWith(kept); };
    struct TStep {
        const char* Name;
        void (*Change)(TPositioningRun&);
        TReportCopySettings Settings;
        bool MadeAgain;
        int Cycles;  // of the copy afterwards
    };
    const TStep steps[] = {
        {"asked again", [](TPositioningRun&) {}, {0, false}, false, 2},
        {"a list read without a change",
         [](TPositioningRun& r) { (void)std::as_const(r.CurrentCycles)[1]; },
         {0, false},
         false,
         2},
        {"a value changed in place",
         [](TPositioningRun& r) { r.CurrentCycles[1].Punkt[3].Xa = 0.5; },
         {0, false},
         true,
         2},
        // A cycle longer than the first: left out.
        {"a point added",
         [](TPositioningRun& r) {
             r.CurrentCycles[1].Punkt.Add() = {50, 0, 0.001};
         },
         {0, false},
         true,
         1},
        // No pilgrim-step pass leaves a later cycle longer: taken as linear.
        {"another method", [](TPositioningRun&) {}, {1, false}, true, 1},
        {"a cycle deleted", [](TPositioningRun& r) { r.CurrentCycles.Delete(0); }, {1, false}, true, 1},
        {"the run cleared", [](TPositioningRun& r) { r.ClearResults(); }, {1, false}, true, 0},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Name);
        s.Change(run);
        EXPECT_EQ(&copy.Prepare(run, s.Settings), shown);  // the same object
        EXPECT_EQ(madeAgain(), s.MadeAgain);
        EXPECT_EQ(copy.Shown().CurrentCycles.Count(), s.Cycles);
        kept.Share(copy.Shown().MeanPoints);
    }
}

}  // namespace
}  // namespace qmx
