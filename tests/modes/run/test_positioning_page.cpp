// The positioning page's logic measuring with the replayed machine: the
// operations it runs (head frames, notebook pages, stamps), the run object
// and the live series and cells, against what the page family, the run
// control and the live chart say; and its faults.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/language.h"
#include "link/signal_thread.h"
#include "modes/run/positioning/positioning_files.h"
#include "modes/run/positioning_page_fakes.h"
#include "platform/rtl/dialogs.h"

namespace qmx::test {
namespace {

using K = TLiveSeriesKind;
constexpr double kTolerance = 0.0045;

std::string Um(double mm) {
    return FormatInUnit(TUnitSettings{}, 1, mm, [] {
        TFormatSettings f = LocaleFormatSettings();
        f.DecimalSeparator = '.';
        return f;
    }());
}

TReplayOptions Linear(int cycles = 2) {
    TReplayOptions o;
    o.Cycles = cycles;
    return o;
}

// Every visit's deviation is in the run at its place.
void ExpectVisitsStored(const TPageReplay& r) {
    const TCykl& cycles = r.replay.Data.CurrentCycles;
    for (const TVisit& v : r.replay.Visits) {
        ASSERT_LT(v.Cycle, cycles.Count());
        ASSERT_LT(v.Point, cycles[v.Cycle].Punkt.Count());
        const TPunktItem& p = cycles[v.Cycle].Punkt[v.Point];
        EXPECT_DOUBLE_EQ(p.Dystans, v.Target);
        EXPECT_NEAR(v.Backward ? p.Xr : p.Xa, v.Expected, kTolerance)
            << "cycle " << v.Cycle << " point " << v.Point << (v.Backward ? " backward" : " forward");
    }
}

// ---- linear runs ------------------------------------------------------------------------

struct TLinearCase {
    const char* name;
    bool stopAfterCycle;
    int nextClicks;  // "&Następny" pressed by the operator
};

class LinearRun : public ::testing::TestWithParam<TLinearCase> {};

TEST_P(LinearRun, TwoCyclesOfFivePointsEndOnTheCycleButtonsWithTheLastCycleShown) {
    const TLinearCase& c = GetParam();
    TPageReplay r(Linear());
    r.view.Checks["StopCyklMenuItem"] = c.stopAfterCycle;
    r.view.Checks["TabelaOdchylekMenuItem"] = true;
    r.Measure();

    // Run object: two cycles of five targets, both directions measured.
    const TPositioningRun& run = r.replay.Data;
    ASSERT_EQ(run.CurrentCycles.Count(), 2);
    for (const TCyklItem& cycle : run.CurrentCycles) EXPECT_EQ(cycle.Punkt.Count(), 5);
    ExpectVisitsStored(r);
    EXPECT_EQ(r.replay.Visits.size(), 20u);
    EXPECT_FALSE(run.DataSaved);
    EXPECT_EQ(run.TargetPoints.Count(), 5);

    // Operations: one head start (the next cycle enters without one), the
    // run ended on the cycle buttons with "Next" enabled, one stamp.
    EXPECT_FALSE(r.replay.State.Modes.Run.Running());
    EXPECT_EQ(r.Count("B0 50 0 1"), 1);
    EXPECT_EQ(r.Count("B0 58 0 0"), 2);  // the start and the second cycle's entry
    EXPECT_EQ(r.view.ButtonPageShown, 1);
    EXPECT_TRUE(r.view.NextEnabled);
    EXPECT_EQ(r.view.Stamps, c.stopAfterCycle ? 2 : 1);
    EXPECT_EQ(r.view.StartCaption, "InfoStopBut");
    EXPECT_TRUE(r.view.Caption.ends_with("CapPoz - InfoMetPom: InfoLin"));
    EXPECT_EQ(r.view.Picture, "liniowe");

    // Live display after the finish's redraw: the lines hold the last cycle,
    // the point series every cycle, the grids the last cycle by point number.
    const TRecordingLiveSink& s = r.sink;
    ASSERT_EQ(s.Of(0, K::ForwardLine).size(), 5u);
    ASSERT_EQ(s.Of(0, K::BackwardLine).size(), 5u);
    EXPECT_EQ(s.Of(0, K::ForwardPoints).size(), 10u);
    // The detection finishes before it stores the last reading: the finish's
    // redraw shows the points before it, the live add then the last one in
    // its line and row.
    EXPECT_EQ(s.Of(0, K::BackwardPoints).size(), 9u);
    for (int p = 0; p < 5; ++p) {
        const TPunktItem& m = run.CurrentCycles[1].Punkt[p];
        EXPECT_DOUBLE_EQ(s.Of(0, K::ForwardLine)[p].first, 10.0 * p);
        EXPECT_DOUBLE_EQ(s.Of(0, K::ForwardLine)[p].second, m.Xa * 1000);  // µm
        EXPECT_EQ(s.Cell(0, 0, p + 1), std::to_string(p + 1));
        EXPECT_EQ(s.Cell(0, 1, p + 1), Um(m.Xa));
        EXPECT_EQ(s.Cell(0, 2, p + 1), Um(m.Xr));
    }
    EXPECT_EQ(s.RowCounts[0], 6);
    EXPECT_EQ(s.Cell(0, 0, 0), "InfoNr");
    EXPECT_EQ(s.Cell(0, 1, 0), "Xa [\u00B5m]");
    EXPECT_GE(s.AutomaticCalls, 1);

    // The save question asks now and Yes saves.
    r.view.AskSaveAnswer = 1;
    EXPECT_TRUE(r.page.QuerySave());
    EXPECT_EQ(r.view.AskSaveCalls, 1);
    EXPECT_TRUE(run.DataSaved);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinearRun,
                         ::testing::Values(TLinearCase{"continuous", false, 0},
                                           TLinearCase{"stop_after_cycle", true, 1}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(LinearRunControl, StopMidRunFinishesAtOnceAndKeepsWhatWasMeasured) {
    TPageReplay r(Linear());
    r.page.StartClick();
    const auto plan = r.replay.Plan();
    for (int i = 0; i < 3; ++i) r.replay.Visit(plan[static_cast<size_t>(i)]);
    ASSERT_TRUE(r.replay.Running());
    EXPECT_EQ(r.view.ButtonPageShown, 0);
    r.page.StartClick();  // Stop
    EXPECT_FALSE(r.replay.Running());
    EXPECT_EQ(r.view.ButtonPageShown, 1);
    EXPECT_EQ(r.view.Stamps, 1);
    EXPECT_EQ(r.replay.Data.CurrentCycles[0].Punkt.Count(), 3);
    // Zero and Accept do nothing on the cycle buttons.
    const size_t traced = r.trace.size();
    r.page.ZeroClick();
    EXPECT_FALSE(r.page.AcceptCurrentPoint());
    EXPECT_EQ(r.trace.size(), traced);
    // Clicking a grid header after the run shows the targets.
    r.page.GridHeaderClick(0);
    EXPECT_EQ(r.sink.Cell(0, 0, 2), "10.0000");
    EXPECT_EQ(r.sink.Cell(0, 0, 0), "Ref [mm]");
}

TEST(LinearRunControl, AGridHeaderClickDuringARunChangesNothing) {
    TPageReplay r(Linear());
    r.page.StartClick();
    r.page.GridHeaderClick(0);
    EXPECT_FALSE(r.page.Live.Options.ShowTargetColumn);
}

TEST(LinearRunControl, RepeatReplacesTheLastCycleByAnEmptyOne) {
    TPageReplay r(Linear(1));
    r.Measure();
    ASSERT_EQ(r.replay.Data.CurrentCycles[0].Punkt.Count(), 5);
    r.page.PozycjonowanieCyklPowtorzButtonClick();
    EXPECT_TRUE(r.replay.Running());
    ASSERT_EQ(r.replay.Data.CurrentCycles.Count(), 1);
    EXPECT_EQ(r.replay.Data.CurrentCycles[0].Punkt.Count(), 0);
    EXPECT_EQ(r.Count("B0 50 0 1"), 1);  // no head start for a repeat
}

// On a link that is lost, none open (the program working on files only), or
// open without the head started up (connected by hand on the service page,
// its program never loaded), Start, Next and Repeat of a finished run say
// why and start nothing: no cycle comes or goes, nothing is sent and nothing
// asked about the run.
TEST(LinearRunControl, OverALinkNotOpenStartNextAndRepeatRefuseAndKeepEveryCycle) {
    struct TLinkCase {
        const char* Name;
        bool Open;
        bool Lost;
        const char* Told;
    };
    struct TControl {
        const char* Name;
        void (TPositioningPage::*Press)();
    };
    for (const TLinkCase& link :
         {TLinkCase{"lost", false, true, "ErrStartPolUtracone"}, TLinkCase{"closed", false, false, "ErrStartBrakPol"},
          TLinkCase{"open, head not started", true, false, "ErrStartGlowicaNieUruchomiona"}}) {
        for (const TControl& control : {TControl{"Start", &TPositioningPage::StartClick},
                                        TControl{"Next", &TPositioningPage::PozycjonowanieCyklNastepnyButtonClick},
                                        TControl{"Repeat", &TPositioningPage::PozycjonowanieCyklPowtorzButtonClick}}) {
            SCOPED_TRACE(std::string(link.Name) + ", " + control.Name);
            TPageReplay r(Linear(1));
            r.Measure();
            ASSERT_FALSE(r.replay.Running());
            ASSERT_EQ(r.replay.Data.CurrentCycles.Count(), 1);
            ASSERT_EQ(r.replay.Data.CurrentCycles[0].Punkt.Count(), 5);
            ASSERT_FALSE(r.replay.Data.DataSaved);
            r.head.Link = link.Open;
            r.head.Ready = false;
            r.head.Lost = link.Lost;
            r.trace.clear();
            (r.page.*control.Press)();
            EXPECT_FALSE(r.replay.State.Modes.Run.Open());
            ASSERT_EQ(r.replay.Data.CurrentCycles.Count(), 1);
            EXPECT_EQ(r.replay.Data.CurrentCycles[0].Punkt.Count(), 5);
            EXPECT_EQ(r.view.Errors, std::vector<std::string>{link.Told});
            EXPECT_EQ(r.view.AskSaveCalls, 0);
            EXPECT_EQ(r.view.ButtonPageShown, 1);
            EXPECT_EQ(r.trace, TTrace{});
        }
    }
}

// ---- Stop from the run's start -------------------------------------------------------------

// A run the operator started can always be stopped: on every method its
// Stop is offered while the run waits for its first point and between
// points, through the side axes' averaging of a three-axis (MPS) point, the
// rotary table link's reading dropping out and the pictogram shown in place
// of the displays; and Stop finishes the run as it does anywhere: on the
// cycle buttons, its header stamped, every stored value kept as it was and
// the run's targets as listed.
struct TStopCase {
    const char* name;
    TPageHandlerKind kind;
    bool forwardOnly = false;
    bool rotary = false;
    bool mps = false;  // an axis of the MPS page: always three-axis
    bool pictogram = false;  // "Show pictogram" checked
};

enum class TStopMoment { FirstPoint, MidCycle };

struct TStoredValue {
    double target, forward, backward;
    bool operator==(const TStoredValue&) const = default;
};
std::vector<std::vector<TStoredValue>> StoredValues(const TCykl& cycles) {
    std::vector<std::vector<TStoredValue>> values;
    for (const TCyklItem& c : cycles) {
        values.emplace_back();
        for (const TPunktItem& p : c.Punkt) values.back().push_back({p.Dystans, p.Xa, p.Xr});
    }
    return values;
}

class StopFromTheStart : public ::testing::TestWithParam<std::tuple<TStopCase, TStopMoment>> {};

TEST_P(StopFromTheStart, StopIsOfferedAndFinishesTheRunKeepingEveryValue) {
    const auto& [k, moment] = GetParam();
    TReplayOptions o;
    o.Kind = k.kind;
    o.ForwardOnly = k.forwardOnly;
    o.ThreeAxis = k.mps;
    o.Targets = {0, 10, 20, 30};
    TPageReplay r(o);
    r.MPS = k.mps;
    r.view.Checks["PokazPiktogramMenuItem"] = k.pictogram;
    if (k.rotary) r.page.ModeButtonClick(TModeButton::Rotary);
    r.page.StartClick();
    ASSERT_TRUE(r.replay.Running());
    ASSERT_EQ(r.replay.State.Modes.Positioning3D, k.mps);
    const std::vector<TVisit> plan = r.replay.Plan();

    // Where the machine stands when the operator wants out: come to rest at
    // the start point before anything is taken, or at the third visit's
    // target with two readings stored; a three-axis point has begun its side
    // axes' averaging there, any other has settled for a few samples.
    int stored = 0;
    if (moment == TStopMoment::MidCycle) {
        r.replay.Visit(plan[0]);
        r.replay.Visit(plan[1]);
        stored = 2;
        ASSERT_EQ(r.replay.Stored(), stored);
    }
    const TVisit& next = plan[moment == TStopMoment::FirstPoint ? 0 : 2];
    const double direction = next.Backward ? -1.0 : 1.0;
    r.replay.MoveTo(next.Target - direction * o.Lead);
    r.replay.MoveTo(next.Target + next.Expected);
    const int averagings = r.replay.View.Count("ShowAveragingBar(30,30)");
    for (int i = 0; i < 400 && r.replay.Running(); ++i) {
        if (k.mps ? r.replay.View.Count("ShowAveragingBar(30,30)") > averagings : i >= 3) break;
        r.replay.Feed();
    }
    if (k.mps) ASSERT_GT(r.replay.View.Count("ShowAveragingBar(30,30)"), averagings);
    ASSERT_TRUE(r.replay.Running());
    ASSERT_EQ(r.replay.Stored(), stored) << "the point waited for is not taken yet";
    if (k.rotary) {
        // The table link's reading drops out under the running run.
        r.head.ReadingValid = false;
        r.page.TableReadingShown(false);
    }

    EXPECT_EQ(r.view.ButtonPageShown, 0);
    EXPECT_TRUE(r.view.StartVisible);
    EXPECT_EQ(r.view.StartCaption, "InfoStopBut");
    EXPECT_TRUE(r.view.StartEnabled) << "Stop greyed";

    const auto before = StoredValues(r.replay.Data.CurrentCycles);
    r.page.StartClick();  // Stop
    EXPECT_FALSE(r.replay.Running());
    EXPECT_EQ(r.view.ButtonPageShown, 1);
    EXPECT_EQ(r.view.Stamps, 1);
    // The averaging the Stop cut short ends by itself and stores nothing.
    for (int i = 0; i < 40; ++i) AveragingTimerTick(r.replay.Session, 0, 0);
    r.replay.Feed();
    EXPECT_EQ(r.replay.Stored(), stored);
    EXPECT_EQ(StoredValues(r.replay.Data.CurrentCycles), before);
    ASSERT_EQ(r.replay.Data.TargetPoints.Count(), static_cast<int>(o.Targets.size()));
    for (int i = 0; i < r.replay.Data.TargetPoints.Count(); ++i)
        EXPECT_DOUBLE_EQ(r.replay.Data.TargetPoints[i].Dystans, o.Targets[static_cast<size_t>(i)]);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, StopFromTheStart,
    ::testing::Combine(::testing::Values(TStopCase{"linear", TPageHandlerKind::PositioningLinear},
                                         TStopCase{"one_way", TPageHandlerKind::PositioningLinear, true},
                                         TStopCase{"pilgrim_1", TPageHandlerKind::PilgrimStep},
                                         TStopCase{"pilgrim_2", TPageHandlerKind::EffectivePilgrimStep},
                                         TStopCase{"pilgrim_3", TPageHandlerKind::PilgrimStep3},
                                         TStopCase{"rotary", TPageHandlerKind::PositioningLinear, false, true},
                                         TStopCase{"mps_axis", TPageHandlerKind::PositioningLinear, false, false, true},
                                         TStopCase{"linear_pictogram", TPageHandlerKind::PositioningLinear, false,
                                                   false, false, true}),
                       ::testing::Values(TStopMoment::FirstPoint, TStopMoment::MidCycle)),
    [](const auto& i) {
        return std::string(std::get<0>(i.param).name) +
            (std::get<1>(i.param) == TStopMoment::FirstPoint ? "_first_point" : "_mid_cycle");
    });

// Outside a run Start waits for the displays (no pictogram) and, on a
// rotary axis, for the table link's reading.
TEST(StopFromTheStart, OutsideARunStartFollowsThePictogramAndTheTableReading) {
    struct TCase {
        bool rotary, pictogram, valid, offered;
    };
    for (const TCase& c :
         {TCase{false, false, false, true}, TCase{false, true, true, false}, TCase{true, false, true, true},
          TCase{true, false, false, false}, TCase{true, true, true, false}}) {
        SCOPED_TRACE(testing::Message() << "rotary " << c.rotary << " pictogram " << c.pictogram << " valid "
                                        << c.valid);
        TPageReplay r(Linear());
        r.view.Checks["PokazPiktogramMenuItem"] = c.pictogram;
        r.head.ReadingValid = c.valid;
        r.page.ModeButtonClick(c.rotary ? TModeButton::Rotary : TModeButton::Positioning);
        ASSERT_FALSE(r.replay.Running());
        EXPECT_EQ(r.view.StartEnabled, c.offered);
        if (c.rotary) {
            r.page.TableReadingShown(!c.valid);
            EXPECT_EQ(r.view.StartEnabled, !c.valid && !c.pictogram);
        }
    }
}

// ---- pilgrim-step methods -----------------------------------------------------------------

class PilgrimRun : public ::testing::TestWithParam<TPageHandlerKind> {};

TEST_P(PilgrimRun, AllCyclesFillAndTheLinesShowTheMeanOverTheCycles) {
    TReplayOptions o;
    o.Kind = GetParam();
    o.Cycles = 3;
    TPageReplay r(o);
    r.replay.State.Modes.PositioningMethod = TPositioningReplay::MethodOf(o.Kind);
    r.Measure();
    const TPositioningRun& run = r.replay.Data;
    ASSERT_EQ(run.CurrentCycles.Count(), 3);
    ExpectVisitsStored(r);
    EXPECT_FALSE(r.replay.Running());
    EXPECT_EQ(r.view.ButtonPageShown, 1);
    EXPECT_FALSE(r.view.NextEnabled);  // only the linear method continues
    EXPECT_EQ(r.view.Stamps, 1);
    const std::string pictures[] = {"", "pielgrzym_1", "pielgrzym_2", "pielgrzym_3"};
    EXPECT_EQ(r.view.Picture, pictures[TPositioningReplay::MethodOf(o.Kind)]);

    // Lines: the mean over all cycles of each point (sum / (c + 1)); points:
    // every single reading.
    const TRecordingLiveSink& s = r.sink;
    const int n = run.CurrentCycles[0].Punkt.Count();
    ASSERT_EQ(static_cast<int>(s.Of(0, K::ForwardLine).size()), n);
    int readings = 0;
    for (const auto& c : run.CurrentCycles) readings += c.Punkt.Count();
    EXPECT_EQ(static_cast<int>(s.Of(0, K::ForwardPoints).size()), readings);
    for (int p = 0; p < n; ++p) {
        double sum = 0;
        for (const auto& c : run.CurrentCycles) sum += c.Punkt[p].Xa;
        EXPECT_NEAR(s.Of(0, K::ForwardLine)[p].second, sum / 3 * 1000, 1e-9) << p;
        EXPECT_EQ(s.Cell(0, 1, p + 1), Um(sum / 3));
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, PilgrimRun,
                         ::testing::Values(TPageHandlerKind::PilgrimStep, TPageHandlerKind::EffectivePilgrimStep,
                                           TPageHandlerKind::PilgrimStep3));

// ---- method 3 with a list -------------------------------------------------------------------

// The extra target lies beyond the last one in the list's direction, so that
// each target's backward approach (from the target after it) comes from the
// other side of it than its forward one; on a rotary axis it is 2.0 of the
// angle unit in force.
TEST(Method3, TheExtraTargetLiesBeyondTheListInItsDirection) {
    struct Case {
        const char* name;
        std::vector<double> targets;  // base unit
        bool rotary;
        int angleUnit;
        double extra;
        bool measure;  // the run measured to its end (the replay's travel is slow over degrees)
    };
    const Case cases[] = {
        {"ascending", {0, 10, 20, 30}, false, 0, 32, true},
        {"descending", {0, -2, -4}, false, 0, -6, true},
        {"rotary ascending, deg", {0, 36000, 72000}, true, 2, 72000 + 7200, false},
        {"rotary descending, deg", {0, -36000, -72000}, true, 2, -72000 - 7200, false},
        {"rotary descending, asec", {0, -100, -200}, true, 0, -202, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TReplayOptions o;
        o.Kind = TPageHandlerKind::PilgrimStep3;
        o.Targets = c.targets;
        o.Cycles = 2;
        TPageReplay r(o);
        r.replay.State.Modes.PositioningMethod = 3;
        r.page.Live.Options.Units.RotaryMode = c.rotary;
        r.page.Live.Options.Units.AngleUnit = c.angleUnit;
        r.page.StartClick();
        const TPunkt& targets = r.replay.Data.TargetPoints;
        const int n = static_cast<int>(c.targets.size());
        ASSERT_EQ(targets.Count(), n + 1);
        EXPECT_NEAR(targets[n].Dystans, c.extra, 1e-9);
        // Every target's backward approach comes from the target after it:
        // from beyond, the last real one's from the extra target.
        const double direction = c.targets.back() > c.targets.front() ? 1.0 : -1.0;
        for (int i = 0; i < n; ++i) EXPECT_GT(direction * (targets[i + 1].Dystans - targets[i].Dystans), 0) << i;
        if (!c.measure) {
            r.page.StartClick();  // Stop: the list is the operator's again
            ASSERT_EQ(targets.Count(), n);
            EXPECT_DOUBLE_EQ(targets[n - 1].Dystans, c.targets.back());
            continue;
        }
        std::vector<double> measured = c.targets;
        measured.push_back(targets[n].Dystans);
        r.replay.Options.Targets = measured;
        for (const TVisit& v : r.replay.Plan()) {
            if (!r.replay.Running()) break;
            r.replay.Visit(v);
        }
        for (int i = 0; i < 40 && r.replay.Running(); ++i) r.replay.MoveTo(c.targets.front() - direction * (5.0 + i));
        EXPECT_FALSE(r.replay.Running());
        EXPECT_EQ(r.replay.Data.CurrentCycles[0].Punkt.Count(), n + 1);
        // The last real target holds a backward value, approached from the extra target.
        const TPunktItem& last = r.replay.Data.CurrentCycles[0].Punkt[n - 1];
        EXPECT_DOUBLE_EQ(last.Dystans, c.targets.back());
        EXPECT_LT(last.Xr, 1e12);
        ASSERT_EQ(targets.Count(), n);
        EXPECT_DOUBLE_EQ(targets[n - 1].Dystans, c.targets.back());
    }
}

TEST(Method3, AStartOnAnUnstableLaserThenStopKeepsEveryListedTarget) {
    TReplayOptions o;
    o.Kind = TPageHandlerKind::PilgrimStep3;
    o.Targets = {0, 10, 20, 30};
    TPageReplay r(o);
    r.replay.State.Modes.PositioningMethod = 3;
    r.head.Stable = false;
    r.page.StartClick();
    EXPECT_EQ(r.replay.Data.TargetPoints.Count(), 4);  // nothing appended
    EXPECT_EQ(r.view.Message, "InfoLasTrakWygrz");
    r.page.StartClick();  // Stop
    ASSERT_EQ(r.replay.Data.TargetPoints.Count(), 4);
    EXPECT_DOUBLE_EQ(r.replay.Data.TargetPoints[3].Dystans, 30.0);
}

// ---- three-axis --------------------------------------------------------------------------------

// How many axes a run measured is the run's: the 1D/3D list chosen over a
// run held asks its save question and starts afresh with the choice, or,
// refused, goes back to the run's count; a saved run is not asked for, and
// a page without a run just takes the choice.
TEST(ThreeAxis, TheListOverARunHeldAsksAndStartsAfreshOrGoesBack) {
    struct Case {
        const char* name;
        bool held, held3D, saved;
        int answer;  // the save question's: 1 Yes, 0 No, 2 Cancel
        bool asked, saves, fresh;
    };
    const Case cases[] = {
        {"3D run, cancelled", true, true, false, 2, true, false, false},
        {"3D run, saved by Yes", true, true, false, 1, true, true, true},
        {"3D run, given up by No", true, true, false, 0, true, false, true},
        {"1D run, cancelled", true, false, false, 2, true, false, false},
        {"1D run, given up by No", true, false, false, 0, true, false, true},
        {"3D run saved before", true, true, true, 2, false, false, true},
        {"no run", false, false, false, 2, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TReplayOptions o = Linear(1);
        o.ThreeAxis = c.held3D;
        TPageReplay r(o);
        r.view.Type = c.held3D ? 1 : 0;
        if (c.held) r.Measure();
        else r.page.PozycjonowanieTypPomiaruComboBoxChange();
        ASSERT_EQ(r.replay.State.Modes.Positioning3D, c.held3D);
        ASSERT_EQ(r.replay.Data.HasData(), c.held);
        r.replay.Data.DataSaved = c.saved;
        r.view.AskSaveAnswer = c.answer;
        r.trace.clear();
        r.view.Type = c.held3D ? 0 : 1;
        r.page.TypeListChosen();
        EXPECT_EQ(r.view.AskSaveCalls, c.asked ? 1 : 0);
        EXPECT_EQ(r.Count("save"), c.saves ? 1 : 0);
        const bool threeAxis = c.fresh ? !c.held3D : c.held3D;
        EXPECT_EQ(r.replay.State.Modes.Positioning3D, threeAxis);
        EXPECT_EQ(r.view.Type, threeAxis ? 1 : 0);
        EXPECT_EQ(r.view.SideTabs, threeAxis);
        // Afresh: nothing of the run is left to be written under the new count.
        EXPECT_EQ(r.replay.Data.HasData(), c.held && !c.fresh);
        if (c.held && !c.fresh) EXPECT_EQ(r.replay.Data.CurrentCycles[0].Punkt.Count(), 5);
    }
}

// A rotary run measures no straightness: its page never offers the 1D/3D
// list, not on entry, not in a run, not over a run held; a choice reaching
// the page anyway asks nothing, keeps the run and leaves it one axis.
TEST(RotaryAxis, ThePageNeverOffersTheAxesListAndNoChoiceMakesTheRunThreeAxis) {
    struct Case {
        const char* name;
        bool held, saved;
    };
    for (const Case& c : {Case{"run held, unsaved", true, false}, Case{"run held, saved", true, true},
                          Case{"no run", false, false}}) {
        SCOPED_TRACE(c.name);
        TPageReplay r(Linear(1));
        r.head.ReadingValid = true;
        r.page.ModeButtonClick(TModeButton::Rotary);
        ASSERT_TRUE(r.replay.State.Modes.RotaryMode);
        EXPECT_FALSE(r.view.TypeListEnabled) << "on entry";
        if (c.held) {
            r.Measure();
            ASSERT_FALSE(r.replay.Running());
            ASSERT_EQ(r.view.ButtonPageShown, 1);
            EXPECT_FALSE(r.view.TypeListEnabled) << "after the run";
        }
        ASSERT_EQ(r.replay.Data.HasData(), c.held);
        r.replay.Data.DataSaved = c.saved;
        const TCykl before = r.replay.Data.CurrentCycles;
        r.view.AskSaveAnswer = 0;  // No: would give the run up
        r.view.Type = 1;
        r.page.TypeListChosen();
        EXPECT_EQ(r.view.AskSaveCalls, 0);
        EXPECT_FALSE(r.replay.State.Modes.Positioning3D);
        EXPECT_TRUE(r.replay.State.Modes.RotaryMode);
        EXPECT_EQ(r.view.Type, 0);
        EXPECT_FALSE(r.view.SideTabs);
        EXPECT_FALSE(r.view.TypeListEnabled);
        EXPECT_EQ(r.replay.Data.CurrentCycles, before);
        // The head start's step reads the list: one axis still.
        r.page.PozycjonowanieTypPomiaruComboBoxChange();
        EXPECT_FALSE(r.replay.State.Modes.Positioning3D);
    }
}

TEST(ThreeAxis, SideReadingsAveragedByTheTimerFillTheSideListsChartsAndGrids) {
    TReplayOptions o = Linear(1);
    o.ThreeAxis = true;
    TPageReplay r(o);
    r.view.Type = 1;  // "3D"
    r.Measure();
    EXPECT_TRUE(r.replay.State.Modes.Positioning3D);
    EXPECT_TRUE(r.view.SideTabs);
    // The entry switches the beam position channel on and the XYZ channel
    // off (after the mode command that ended the readout's channels).
    const auto at = [&r](const std::string& what) {
        return std::find(r.trace.begin(), r.trace.end(), what) - r.trace.begin();
    };
    EXPECT_LT(at("B0 58 0 0"), at("B0 88 0 0"));
    EXPECT_LT(at("B0 88 0 0"), at("B0 94 0 0"));
    EXPECT_LT(at("B0 94 0 0"), std::ssize(r.trace));
    const TCyklItem& c = r.replay.Data.CurrentCycles[0];
    ASSERT_EQ(c.Punkt_X.Count(), 5);
    for (int p = 1; p < 5; ++p) {
        // Three seconds of 0.95 / 0.05 smoothing from the previous point's
        // channel value toward this one's: within 5 % of the step.
        EXPECT_NEAR(c.Punkt_X[p].Xa, o.SideX(p), 0.25 * std::fabs(o.SideX(p) - o.SideX(p - 1)) + 1e-9) << p;
        EXPECT_NEAR(c.Punkt_Y[p].Xa, o.SideY(p), 0.25 * std::fabs(o.SideY(p) - o.SideY(p - 1)) + 1e-9) << p;
    }
    EXPECT_EQ(r.sink.Of(1, K::ForwardLine).size(), 5u);
    EXPECT_EQ(r.sink.Cell(1, 1, 3), Um(c.Punkt_X[2].Xa));
    EXPECT_EQ(r.sink.Cell(2, 2, 3), Um(c.Punkt_Y[2].Xr));
    EXPECT_EQ(r.Count("B0 58 0 0"), 1);
}

// ---- generated targets, forward only, the point limit -------------------------------------

class GeneratedRun : public ::testing::TestWithParam<bool> {};

TEST_P(GeneratedRun, TheTurnTakesTheOverrunBackAndTheLinesShowTheLastCycle) {
    TReplayOptions o;
    o.Targets.clear();
    o.ForwardOnly = GetParam();
    TPageReplay r(o);
    r.view.Checks["PunktyListaMenuItem"] = false;
    r.page.StartClick();
    r.replay.Run();
    EXPECT_FALSE(r.replay.Running());
    const TPositioningRun& run = r.replay.Data;
    ASSERT_EQ(run.TargetPoints.Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(run.TargetPoints[i].Dystans, 10.0 * i);
    ASSERT_EQ(run.CurrentCycles.Count(), 2);
    for (const TCyklItem& c : run.CurrentCycles) EXPECT_EQ(c.Punkt.Count(), 4);
    EXPECT_EQ(r.view.ButtonPageShown, 1);
    EXPECT_EQ(r.Count("B0 50 0 1"), 1);
    ASSERT_EQ(r.sink.Of(0, K::ForwardLine).size(), 4u);
    EXPECT_EQ(r.sink.Of(0, K::BackwardLine).size(), GetParam() ? 0u : 4u);
    EXPECT_EQ(r.sink.RowCounts[0], 5);
    EXPECT_EQ(r.view.Picture, GetParam() ? "liniowe_jednokierunkowe" : "liniowe");
}

INSTANTIATE_TEST_SUITE_P(Directions, GeneratedRun, ::testing::Values(false, true),
                         [](const auto& i) { return std::string(i.param ? "forward_only" : "both_ways"); });

TEST(PointLimit, A1024thPointFinishesTheRunOnTheCycleButtons) {
    TReplayOptions o;
    o.Targets.clear();
    for (int i = 0; i < 1100; ++i) o.Targets.push_back(5.0 * i);
    o.Cycles = 1;
    o.ForwardOnly = true;
    o.Noise = 0.0005;
    o.Error = [](int, int, bool) { return 0.0; };
    TPageReplay r(o);
    r.replay.Session.Settings.ForwardOnly = true;
    r.Measure(false);
    EXPECT_FALSE(r.replay.Running());
    EXPECT_EQ(r.replay.Data.CurrentCycles[0].Punkt.Count(), 1024);
    EXPECT_EQ(r.view.ButtonPageShown, 1);
    EXPECT_EQ(r.indicators.Count("Error(ErrZaDuzLiczPunkt,1024)"), 1);
}

// ---- the page family -----------------------------------------------------------------------

TEST(PageEntry, WithoutALinkNothingIsSentAndTheMessageStays) {
    TPageReplay r(Linear());
    r.head.Link = false;
    r.page.MenuPozycjonowanieBitBtnClick();
    EXPECT_EQ(r.view.Message, "InfoBrakInterf");
    EXPECT_FALSE(r.view.StartVisible);
    EXPECT_EQ(r.Count("B0 58 0 0"), 0);
}

TEST(PageEntry, QueryOnAnEmptyOrSavedRunAnswersWithoutAsking) {
    TPageReplay r(Linear());
    r.replay.Data.DataSaved = false;
    EXPECT_TRUE(r.page.QuerySave());
    r.replay.Data.CurrentCycles.Add().Punkt.Add();
    r.replay.Data.DataSaved = true;
    EXPECT_TRUE(r.page.QuerySave());
    EXPECT_EQ(r.view.AskSaveCalls, 0);
    r.replay.Data.DataSaved = false;
    r.view.AskSaveAnswer = -1;
    EXPECT_FALSE(r.page.QuerySave());
}

// ---- the save question before the run is dropped ------------------------------------------------

// What the operator answers and what the save then does.
enum class TSaveOutcome { YesWritten, YesDialogCancelled, YesWriteFailed, No, Cancel };

struct TDropCase {
    const char* name;
    TSaveOutcome outcome;
    bool goesOn;  // the trigger carries on and the run may go
};
const TDropCase kDropCases[] = {
    {"yes_written", TSaveOutcome::YesWritten, true},
    {"yes_dialog_cancelled", TSaveOutcome::YesDialogCancelled, false},
    {"yes_write_failed", TSaveOutcome::YesWriteFailed, false},
    {"no", TSaveOutcome::No, true},
    {"cancel", TSaveOutcome::Cancel, false},
};

// Start, New, Menu and closing the program (the face's question) on a
// stopped linear or rotary run with unsaved points: the run goes only when
// the file was written now or the operator said No.
TEST(PositioningSaveQuestion, TheRunStaysUnlessItsFileWasWrittenOrTheOperatorSaidNo) {
    enum class TTrigger { Start, New, Menu, Close };
    const std::pair<const char*, TTrigger> triggers[] = {
        {"start", TTrigger::Start}, {"new", TTrigger::New}, {"menu", TTrigger::Menu}, {"close", TTrigger::Close}};
    for (const bool rotary : {false, true}) {
        for (const auto& [triggerName, trigger] : triggers) {
            for (const TDropCase& c : kDropCases) {
                SCOPED_TRACE(std::string(rotary ? "rotary " : "linear ") + triggerName + " " + c.name);
                TPageReplay r(Linear());
                r.replay.State.Modes.RotaryMode.Set(rotary);
                TCykl& cycles = r.replay.Data.CurrentCycles;
                cycles.Clear();
                cycles.Add().Punkt.Add() = TPunktItem{10.0, 0.002, -0.001};
                r.replay.Data.DataSaved = false;
                r.view.ButtonPageShown = 1;  // the cycle buttons of a stopped run
                r.view.AskSaveAnswer = c.outcome == TSaveOutcome::No ? 0 : c.outcome == TSaveOutcome::Cancel ? -1 : 1;
                r.SaveWrites = c.outcome == TSaveOutcome::YesWritten;

                bool wentOn = false;
                switch (trigger) {
                    case TTrigger::Start:
                        r.page.StartClick();
                        wentOn = r.replay.State.Modes.Run.Running();
                        break;
                    case TTrigger::New:
                        r.page.PozycjonowanieCyklNowyButtonClick();
                        wentOn = !r.replay.Data.HasData();
                        break;
                    case TTrigger::Menu:
                        r.page.PozycjonowanieRaportPrzegladanieMenuButtonClick();
                        wentOn = r.view.MainMenuShown == 1;
                        break;
                    case TTrigger::Close: wentOn = r.page.QuerySave(); break;
                }
                EXPECT_EQ(r.view.AskSaveCalls, 1);
                EXPECT_EQ(r.Count("save"), c.outcome == TSaveOutcome::No || c.outcome == TSaveOutcome::Cancel ? 0 : 1);
                EXPECT_EQ(wentOn, c.goesOn);
                if (!c.goesOn) {
                    // The point measured is still there, unsaved, on the same buttons.
                    ASSERT_EQ(cycles.Count(), 1);
                    ASSERT_EQ(cycles[0].Punkt.Count(), 1);
                    EXPECT_DOUBLE_EQ(cycles[0].Punkt[0].Xa, 0.002);
                    EXPECT_FALSE(r.replay.Data.DataSaved);
                    EXPECT_FALSE(r.replay.State.Modes.Run.Running());
                    EXPECT_EQ(r.view.MainMenuShown, 0);
                    EXPECT_EQ(r.view.ButtonPageShown, 1);
                }
            }
        }
    }
}

// ---- faults ----------------------------------------------------------------------------------------

TEST(PositioningFaults, TheSaveQuestionAsksAfterNextWhenOnlyAnEarlierCycleHoldsPoints) {
    TPageReplay r(Linear());
    r.view.Checks["StopCyklMenuItem"] = true;
    r.page.StartClick();
    for (const TVisit& v : r.replay.Plan())
        if (r.replay.Running()) r.replay.Visit(v);
    ASSERT_EQ(r.view.ButtonPageShown, 1);  // stopped after cycle 1
    r.page.PozycjonowanieCyklNastepnyButtonClick();
    ASSERT_EQ(r.replay.Data.CurrentCycles.Count(), 2);
    ASSERT_EQ(r.replay.Data.CurrentCycles[1].Punkt.Count(), 0);
    r.view.AskSaveAnswer = -1;
    EXPECT_FALSE(r.page.QuerySave());
    EXPECT_EQ(r.view.AskSaveCalls, 1);
}

// The Pomiar menu's point source is the run's whenever it is asked, its
// acceptance item is taken by a Start: a list applied with "Punkty z listy"
// checked is measured, "Punkty automatycznie" generates the targets afresh,
// and a list run with an empty list is refused aloud, inventing no target.
TEST(PositioningFaults, TheMenusPointSourceAndAcceptanceAreTheRuns) {
    TReplayOptions o = Linear(1);
    o.Targets = {0, 10, 20};
    TPageReplay r(o);
    TPositioningSettings& settings = r.replay.Session.Settings;
    settings.Acceptance = TAcceptanceMode::Automatic;
    r.view.Checks["ReczneZaliczenieMenuItem"] = true;
    // A re-entry (as after Apply or Menu) keeps the list.
    r.page.MenuPozycjonowanieBitBtnClick();
    EXPECT_EQ(r.replay.Data.TargetPoints.Count(), 3);
    r.page.StartClick();
    EXPECT_FALSE(r.replay.Session.TargetsAutomatic());
    EXPECT_EQ(settings.Acceptance, TAcceptanceMode::Manual);
    EXPECT_EQ(r.replay.Data.TargetPoints.Count(), 3);
    r.page.StartClick();  // Stop
    r.view.Checks = {{"PunktyAutomatycznieMenuItem", true}, {"AutomatyczneZaliczenieMenuItem", true}};
    r.page.StartClick();
    EXPECT_TRUE(r.replay.Session.TargetsAutomatic());
    EXPECT_EQ(settings.Acceptance, TAcceptanceMode::Automatic);
    EXPECT_EQ(r.replay.Data.TargetPoints.Count(), 0);  // generated afresh
    r.page.StartClick();  // Stop

    // The list chosen again while it is empty: Start says so and stays put.
    r.view.Checks = {{"PunktyListaMenuItem", true}};
    const size_t sent = r.trace.size();
    r.page.StartClick();
    EXPECT_EQ(r.view.Errors, std::vector<std::string>{"ErrBrakPunktListy"});
    EXPECT_FALSE(r.replay.Running());
    EXPECT_EQ(r.replay.Data.TargetPoints.Count(), 0);
    EXPECT_EQ(r.trace.size(), sent);  // no head start
}

// "Kasowanie najazdu", "Automatyczna zmiana znaku" and "Korekcja wartości
// zadanej" are the run's too: a Start takes each item's check, on and off.
TEST(PositioningFaults, AStartTakesTheSwitchItemsOfTheMenu) {
    TPageReplay r(Linear(1));
    TPositioningSettings& settings = r.replay.Session.Settings;
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "checked" : "unchecked");
        settings.ResetApproach = settings.AutomaticSign = settings.TargetCorrection = !on;
        r.view.Checks["KasujNajazdMenuItem"] = on;
        r.view.Checks["AutomatycznaZmianaZnakuMenuItem"] = on;
        r.view.Checks["KorekcjaWartosciMenuItem"] = on;
        r.page.StartClick();
        EXPECT_EQ(settings.ResetApproach, on);
        EXPECT_EQ(settings.AutomaticSign, on);
        EXPECT_EQ(settings.TargetCorrection, on);
        r.page.StartClick();  // Stop
    }
}

TEST(PositioningFaults, AFinishOnARunReadFromAFileKeepsItsHeader) {
    TPageReplay r(Linear());
    r.page.MenuPozycjonowanieBitBtnClick();
    TPositioningRun& run = r.replay.Data;
    r.page.Live.Options.Units = TUnitSettings{};
    // A file of one point, written by the page's own writer; the page's face
    // reads it through the same files, replacing the run.
    TLanguage language(std::string(QMX_SOURCE_DIR) + "/data/Languages");
    TScriptedDialogs dialogs;
    TUnitSettings units;
    TPositioningFiles files(TPositioningFileEnv{run, r.replay.State.Modes, units,
                                                r.replay.State.HeldRun().Header, dialogs, language});
    const std::string fileName =
        (std::filesystem::temp_directory_path() / ("qmx-posface-" + std::to_string(::getpid()) + ".dt2")).string();
    run.ClearResults();
    TPunktItem& p = run.CurrentCycles.Add().Punkt.Add();
    p.Dystans = 0, p.Xa = 0.001, p.Xr = 0.002;
    TPositioningPageContext c = r.Context();
    c.Files = &files;
    TPositioningPage page(c, r.view, r.sink);
    ASSERT_TRUE(page.WriteFile(fileName, false));
    ASSERT_TRUE(page.ReadFile(fileName, false));
    std::filesystem::remove(fileName);
    ASSERT_EQ(run.CurrentCycles.Count(), 1);
    // The report page's back button finishes the run.
    page.FinishPositioningMeasurement();
    EXPECT_EQ(r.view.Stamps, 0);
    // Measuring into it afterwards stamps again.
    run.NoteMeasured();
    page.FinishPositioningMeasurement();
    EXPECT_EQ(r.view.Stamps, 1);
}

// A face without files reads and writes nothing.
TEST(PositioningFaults, AFaceWithoutFilesReadsAndWritesNothing) {
    TPageReplay r(Linear());
    EXPECT_FALSE(r.page.ReadFile("/m/a.dt2", false));
    EXPECT_FALSE(r.page.WriteFile("/m/a.dt2", false));
}

}  // namespace
}  // namespace qmx::test

namespace qmx::test {
namespace {

// The start-point spin edit shows the unit of the measured display beside
// it (the readout's distance unit: mm, µm, inch or mils); the readout's
// start point is kept in millimetres.
TEST(PositioningPage, TheStartPointSetOnThePageReachesTheReadoutInMillimetres) {
    struct Case {
        int DistanceUnit;
        double Shown;
        double Millimetres;
    };
    const Case cases[] = {{0, 12.5, 12.5}, {1, -3250, -3.25}, {2, 1.0, 25.4}, {3, 500, 12.7}};
    for (const Case& k : cases) {
        TPageReplay r(TReplayOptions{});
        std::vector<double> set;
        r.page.Live.Options.Units.DistanceUnit = k.DistanceUnit;
        TPositioningPageContext c = r.Context();
        c.SetStartPoint = [&](double mm) { set.push_back(mm); };
        TPositioningPage page(c, r.view, r.sink);
        page.Live.Options.Units.DistanceUnit = k.DistanceUnit;
        page.StartPointChange(k.Shown);
        ASSERT_EQ(set.size(), 1u) << "unit " << k.DistanceUnit;
        EXPECT_NEAR(set[0], k.Millimetres, 1e-12) << "unit " << k.DistanceUnit;
    }
}

// The measured panel shows each frame of page 3: the level always, the
// reading in the position unit (or the angle unit of a rotary axis) when the
// frame carries one; frames of other pages leave it.
TEST(PositioningMeasuredPanel, EachFrameOfThePageShowsItsLevelAndItsReadingInTheUnitShown) {
    struct Case {
        const char* Name;
        int Page;
        bool HasReadout;
        uint8_t Kind;
        double Value;  // mm or arc seconds
        int DistanceUnit, AngleUnit;
        int Level;  // -1: not shown
        std::vector<double> Shown;
    };
    // 1 in = 25.4 mm; 1 degree = 3600 arc seconds; 1 arc second =
    // pi / 648000 rad = 4.84813681109536 urad.
    const Case cases[] = {
        {"millimetres", pgPositioning, true, 0, 12.3456, 0, 0, 900, {12.3456}},
        {"inches", pgPositioning, true, 0, 25.4, 2, 0, 900, {1.0}},
        {"arc seconds", pgPositioning, true, 3, 5400.0, 0, 0, 900, {5400.0}},
        {"degrees", pgPositioning, true, 3, 5400.0, 0, 2, 900, {1.5}},
        {"microradians", pgPositioning, true, 3, 1.0, 0, 1, 900, {4.84813681109536}},
        {"level only", pgPositioning, false, 0, 7.0, 0, 0, 350, {}},
        {"readout page", pgReadout, true, 0, 7.0, 0, 0, -1, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TPageReplay r(TReplayOptions{});
        r.page.Live.Options.Units.DistanceUnit = k.DistanceUnit;
        r.page.Live.Options.Units.AngleUnit = k.AngleUnit;
        TSignalFrameView v;
        v.Page = k.Page;
        v.SignalLevel = k.Level < 0 ? 500 : k.Level;
        v.HasReadout = k.HasReadout;
        v.Kind = k.Kind;
        v.Value = k.Value;
        r.page.FrameShown(v);
        EXPECT_EQ(r.view.Level, k.Level);
        ASSERT_EQ(r.view.Measured.size(), k.Shown.size());
        for (size_t i = 0; i < k.Shown.size(); ++i) EXPECT_NEAR(r.view.Measured[i], k.Shown[i], 1e-9);
    }
}

// "+" and "-" are the readout's shared sign: a click sets it and presses
// the button; the automatic sign change reads it and turns it the same way.
TEST(PositioningMeasuredPanel, TheSignButtonsAndTheAutomaticSignChangeTurnTheSharedSign) {
    TPageReplay r(TReplayOptions{});
    bool minus = false;
    std::vector<bool> set;
    TPositioningPageContext c = r.Context();
    c.SignMinus = [&] { return minus; };
    c.SetSign = [&](bool m) {
        set.push_back(m);
        minus = m;
    };
    TPositioningPage page(c, r.view, r.sink);
    page.SignClick(true);
    EXPECT_TRUE(minus);
    EXPECT_EQ(r.view.SignShown, "-");
    // What the detection sees and does (IPositioningRunControl).
    IPositioningRunControl& detection = page;
    EXPECT_TRUE(page.SignMinusDown());
    detection.ReverseSign();
    EXPECT_FALSE(minus);
    EXPECT_EQ(r.view.SignShown, "+");
    EXPECT_FALSE(page.SignMinusDown());
    // Another page turned the sign: the page's entry presses the button.
    minus = true;
    page.ShowPositioningPage(false);
    EXPECT_EQ(r.view.SignShown, "-");
    EXPECT_EQ(set, (std::vector<bool>{true, false}));
    // The digits up-down sets both displays' digits.
    page.DigitsChange(2);
    EXPECT_EQ(r.view.Digits, 2);
}

// Entered without a head's data, the page shows itself waiting while the
// window goes on painting, and decides as the blocking wait did.
TEST(PositioningPageEntry, WaitingForTheFirstDataShowsThePageAndKeepsTheWindowAlive) {
    TReplayOptions o;
    TPageReplay r(o);
    r.head.Simulation = false;
    r.head.Link = false;
    // The blocking entry, for comparison.
    const THeadStartResult blocking = r.page.ShowPositioningPage(true);
    const TTrace blockingTrace = r.trace;
    const std::string blockingMessage = r.view.Message;

    r.trace.clear();
    int alive = 0;
    std::string messageWhileWaiting;
    bool pageShownWhileWaiting = false;
    TPositioningPageContext c = r.Context();
    c.KeepWindowAlive = [&] {
        if (alive++ == 0) {
            messageWhileWaiting = r.view.Message;
            pageShownWhileWaiting = std::count(r.trace.begin(), r.trace.end(), "page 3") > 0;
        }
    };
    TPositioningPage page(c, r.view, r.sink);
    const uint64_t slept = r.clock.SleptMs();
    const THeadStartResult kept = page.ShowPositioningPage(true);
    EXPECT_EQ(messageWhileWaiting, "InfoCzekDane");
    EXPECT_TRUE(pageShownWhileWaiting);
    EXPECT_EQ(alive, int(kFirstDataWaitMs / kFirstDataSliceMs) + 1);
    EXPECT_EQ(r.clock.SleptMs() - slept, uint64_t(kFirstDataWaitMs));
    // The same outcome, message and commands (the slices aside).
    EXPECT_EQ(kept.Outcome, blocking.Outcome);
    EXPECT_EQ(r.view.Message, blockingMessage);
    TTrace commands, blockingCommands;
    for (const auto& t : r.trace)
        if (t.rfind("wait ", 0) != 0 && t != "page 3") commands.push_back(t);
    for (const auto& t : blockingTrace)
        if (t.rfind("wait ", 0) != 0 && t != "page 3") blockingCommands.push_back(t);
    EXPECT_EQ(commands, blockingCommands);
}

}  // namespace
}  // namespace qmx::test
