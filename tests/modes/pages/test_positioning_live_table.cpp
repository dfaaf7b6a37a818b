// The positioning page's live tables as the operator sees them: the point
// detection replayed over a machine with known deviations, the page's cycle
// end, Next and finish (Stop after each cycle) redrawing the live display as
// the page does, the page's sink writing into real grids that paint when the
// window would. What a grid last painted is compared with the run's
// deviations written down by hand, whichever step of the run the table is
// looked at in.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "charts/engine/chart.h"
#include "core/main_state.h"
#include "evaluation/positioning_live_chart.h"
#include "evaluation/positioning_replay.h"
#include "modes/pages/positioning/positioning_chart_sink.h"
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/controls/test_input.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

using test::TPositioningReplay;
using test::TReplayOptions;
using test::TVisit;

enum class TMethod { Linear, OneWay, Pilgrim, Rotary, ThreeAxis };
enum class TLook {
    CycleEnded,  // the run's cycle measured to its last point
    MidCycle,  // during the cycle, before its last point
    AfterNext,  // the first cycle stopped at its end, Next, the second measured to its end
    Reopened,  // the ended run read again and redrawn
};

// The table as shown: one row per target, No., Xa, Xr ("" where empty).
using TRows = std::vector<std::array<std::string, 3>>;

struct TCase {
    const char* Name;
    TMethod Method;
    TLook Look;
    TRows Main;  // the measured axis' table
    TRows SideX = {}, SideY = {};  // a three-axis run's second and third tables (else empty)
};

// The machine's deviations at each visit, by hand: base units (mm; arc
// seconds on the rotary table). The first forward reading is the zero point.
// cycle 0: forward 0, +1.2, -0.8 µm; backward -0.7, +2.5, -1.4 µm
// cycle 1: forward +0.4, +1.6, -0.2 µm; backward -0.3, +2.1, -1.8 µm
constexpr double kLinearError[2][2][3] = {{{0.0, 0.0012, -0.0008}, {-0.0007, 0.0025, -0.0014}},
                                     {{0.0004, 0.0016, -0.0002}, {-0.0003, 0.0021, -0.0018}}};
// Rotary, arc seconds: forward 0, +2, -1; backward -4, +3, -2.
constexpr double kRotaryError[2][3] = {{0.0, 2.0, -1.0}, {-4.0, 3.0, -2.0}};
// Side channels of a three-axis run at point p (mm): X +1.5, +2.5, +3.5 µm,
// Y -0.5, -1.5, -2.5 µm.
double SideX(int p) { return 0.0015 + 0.001 * p; }
double SideY(int p) { return -0.0005 - 0.001 * p; }

TReplayOptions OptionsOf(TMethod m, int cycles) {
    TReplayOptions o;
    o.Noise = 0;
    o.Cycles = cycles;
    o.Targets = {0, 10, 20};
    o.Error = [](int c, int p, bool backward) { return kLinearError[c][backward][p]; };
    switch (m) {
        case TMethod::Linear: break;
        case TMethod::OneWay: o.ForwardOnly = true; break;
        case TMethod::Pilgrim: o.Kind = TPageHandlerKind::PilgrimStep; break;
        case TMethod::Rotary:
            o.Targets = {0, 7200, 14400};  // 0°, 2°, 4°
            o.Error = [](int, int p, bool backward) { return kRotaryError[backward][p]; };
            o.Lead = 300, o.Overshoot = 30, o.Step = 50;
            break;
        case TMethod::ThreeAxis:
            o.ThreeAxis = true;
            o.SideX = SideX;
            o.SideY = SideY;
            break;
    }
    return o;
}

// The page's live display, each point also told to the replay's recording
// page (which counts the points stored).
class TChartPairForwarder : public IPositioningLiveChart {
public:
    TChartPairForwarder(IPositioningLiveChart& live, IPositioningLiveChart& recording)
        : live_(live), recording_(recording) {}
    void SetPositioningChartTitles(int cycle, int point) override { live_.SetPositioningChartTitles(cycle, point); }
    void AddPositioningPointToChart(int cycle, int point, bool backward) override {
        recording_.AddPositioningPointToChart(cycle, point, backward);
        live_.AddPositioningPointToChart(cycle, point, backward);
    }
    void RedrawPositioningChart(bool automaticErrorAxis) override { live_.RedrawPositioningChart(automaticErrorAxis); }

private:
    IPositioningLiveChart& live_;
    IPositioningLiveChart& recording_;
};

struct LiveTable : ::testing::TestWithParam<TCase> {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }

    TApplication app;
    TComponent chartOwner{nullptr};
    TForm* form = nullptr;
    std::array<TChart*, kLiveCharts> charts{};
    std::array<TStringGrid*, kLiveCharts> grids{};
    std::unique_ptr<TPositioningChartSink> sink;
    // What each grid's cells showed when it last painted them.
    std::array<std::map<std::pair<int, int>, std::string>, kLiveCharts> painted;

    void SetUp() override {
        form = new TForm(&app);
        form->SetBounds(0, 0, 960, 400);
        for (int t = 0; t < kLiveCharts; ++t) {
            charts[t] = new TChart(&chartOwner);
            // Side by side, as if each table's tab were shown.
            TStringGrid* g = grids[t] = new TStringGrid(form);
            g->SetParent(form);
            g->SetBounds(t * 315, 0, 310, 300);
            g->SetColCount(3);
            g->OnDrawCell = [this, t](TObject&, int c, int r, const TRect&, TGridDrawState) {
                painted[t][{c, r}] = grids[t]->Cells(c, r);
            };
        }
        sink = std::make_unique<TPositioningChartSink>(chartOwner, charts, grids);
        // The page lets the window paint at each step of the drawing.
        sink->OnProcessMessages = [] { test_input::ProcessEvents(); };
        form->Show();
        test_input::ProcessEvents();
    }
    void TearDown() override { sink.reset(); }

    // The tables as the operator sees them now: the window uncovered (its
    // grids show their pictures again, painting only what was invalidated).
    TRows Shown(int t) {
        test_input::ProcessEvents();
        test_input::SendExpose(*grids[t]);
        TRows rows;
        for (int r = 1; r < grids[t]->GetRowCount(); ++r) {
            std::array<std::string, 3> row;
            for (int c = 0; c < 3; ++c) row[c] = painted[t][{c, r}];
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_P(LiveTable, ShowsEveryValueMeasuredAndNothingElse) {
    const TCase& k = GetParam();
    const bool pilgrim = k.Method == TMethod::Pilgrim;
    // Two cycles where a second one is measured (a pilgrim run measures all
    // its cycles point by point).
    const int cycles = k.Look == TLook::AfterNext || pilgrim ? 2 : 1;
    TPositioningReplay replay(OptionsOf(k.Method, cycles));
    if (k.Method == TMethod::Rotary) {
        replay.State.Modes.RotaryMode.Set(true);
        // The detection's bands in arc seconds, as a rotary configuration sets them.
        TPositioningSettings& s = replay.Session.Settings;
        s.DetectWindow = 100, s.DetectVibration = 2, s.DetectError = 80;
    }
    TPositioningLiveChart live(replay.State, replay.Data, *sink);
    live.Options.Format.DecimalSeparator = '.';
    live.Options.Units.RotaryMode = k.Method == TMethod::Rotary;
    live.Options.Units.ProgramMode = pgPositioning;
    TChartPairForwarder chart(live, replay.View);
    replay.Session.AttachPage({&replay.View, &replay.View, &chart});

    // The page with "Stop after each cycle": a cycle's end finishes the run;
    // the finish and Next redraw the live display.
    replay.View.OnCycleEnded = [&] { replay.View.FinishPositioningMeasurement(); };
    replay.View.OnFinish = [&] {
        replay.State.Modes.Run.Set(false);
        live.RedrawPositioningChart(true);
    };
    const auto next = [&] {
        replay.Data.CurrentCycles.Add();
        replay.State.Modes.Run.Set(true);
        live.RedrawPositioningChart(true);
    };
    live.RedrawPositioningChart(true);  // the page shown at Start

    const std::vector<TVisit> plan = replay.Plan();
    // Mid-cycle: up to the visit before the last.
    const size_t visits = k.Look == TLook::MidCycle ? plan.size() - 1 : plan.size();
    for (size_t v = 0; v < visits; ++v) {
        ASSERT_TRUE(replay.Running()) << "visit " << v;
        const int stored = replay.Stored();
        replay.Visit(plan[v]);
        // The first cycle ends as the axis leaves its last point: Next, and
        // the machine comes back to the point it was going to.
        if (!replay.Running() && replay.Stored() == stored && k.Look == TLook::AfterNext) {
            next();
            replay.Visit(plan[v]);
        }
    }
    if (k.Look != TLook::MidCycle) {
        for (int i = 0; i < 40 && replay.Running(); ++i) replay.MoveTo(plan.back().Target - 1.0 - i);
        ASSERT_FALSE(replay.Running());
    }
    if (k.Look == TLook::Reopened) {
        TPositioningRun read;
        read.TargetPoints.Assign(replay.Data.TargetPoints);
        read.CurrentCycles.Assign(replay.Data.CurrentCycles);
        TPositioningLiveChart reopened(replay.State, read, *sink);
        reopened.Options = live.Options;
        reopened.RedrawPositioningChart(true);
        EXPECT_EQ(Shown(0), k.Main);
        return;
    }
    EXPECT_EQ(Shown(0), k.Main);
    if (!k.SideX.empty()) {
        EXPECT_EQ(Shown(1), k.SideX);
        EXPECT_EQ(Shown(2), k.SideY);
    }
}

// Rows written by hand from the deviations above (µm, one decimal; arc
// seconds whole). A pilgrim run's main table holds each point's mean over the
// cycles measured there.
const TRows kCycle0 = {{"1", "0.0", "-0.7"}, {"2", "1.2", "2.5"}, {"3", "-0.8", "-1.4"}};
const TRows kCycle1 = {{"1", "0.4", "-0.3"}, {"2", "1.6", "2.1"}, {"3", "-0.2", "-1.8"}};
const TRows kCycle0MidBackward = {{"1", "0.0", ""}, {"2", "1.2", "2.5"}, {"3", "-0.8", "-1.4"}};
const TRows kOneWay0 = {{"1", "0.0", ""}, {"2", "1.2", ""}, {"3", "-0.8", ""}};
const TRows kOneWay0Mid = {{"1", "0.0", ""}, {"2", "1.2", ""}};
const TRows kOneWay1 = {{"1", "0.4", ""}, {"2", "1.6", ""}, {"3", "-0.2", ""}};
// Pilgrim means: (0 + 0.4) / 2 = 0.2, (1.2 + 1.6) / 2 = 1.4, (-0.8 - 0.2) / 2
// = -0.5 forward; (-0.7 - 0.3) / 2 = -0.5, (2.5 + 2.1) / 2 = 2.3, (-1.4 - 1.8)
// / 2 = -1.6 backward. Mid-cycle the last point's backward mean is cycle 0's.
const TRows kPilgrim = {{"1", "0.2", "-0.5"}, {"2", "1.4", "2.3"}, {"3", "-0.5", "-1.6"}};
const TRows kPilgrimMid = {{"1", "0.2", "-0.5"}, {"2", "1.4", "2.3"}, {"3", "-0.5", "-1.4"}};
const TRows kRotary = {{"1", "0", "-4"}, {"2", "2", "3"}, {"3", "-1", "-2"}};
const TRows kRotaryMid = {{"1", "0", ""}, {"2", "2", "3"}, {"3", "-1", "-2"}};
const TRows kSideX = {{"1", "1.5", "1.5"}, {"2", "2.5", "2.5"}, {"3", "3.5", "3.5"}};
const TRows kSideXMid = {{"1", "1.5", ""}, {"2", "2.5", "2.5"}, {"3", "3.5", "3.5"}};
const TRows kSideY = {{"1", "-0.5", "-0.5"}, {"2", "-1.5", "-1.5"}, {"3", "-2.5", "-2.5"}};
const TRows kSideYMid = {{"1", "-0.5", ""}, {"2", "-1.5", "-1.5"}, {"3", "-2.5", "-2.5"}};

using M = TMethod;
using L = TLook;
INSTANTIATE_TEST_SUITE_P(
    MethodAndMoment, LiveTable,
    ::testing::Values(TCase{"LinearCycleEnded", M::Linear, L::CycleEnded, kCycle0},
                      TCase{"LinearMidCycle", M::Linear, L::MidCycle, kCycle0MidBackward},
                      TCase{"LinearAfterNext", M::Linear, L::AfterNext, kCycle1},
                      TCase{"LinearReopened", M::Linear, L::Reopened, kCycle0},
                      TCase{"OneWayCycleEnded", M::OneWay, L::CycleEnded, kOneWay0},
                      TCase{"OneWayMidCycle", M::OneWay, L::MidCycle, kOneWay0Mid},
                      TCase{"OneWayAfterNext", M::OneWay, L::AfterNext, kOneWay1},
                      TCase{"OneWayReopened", M::OneWay, L::Reopened, kOneWay0},
                      TCase{"PilgrimCycleEnded", M::Pilgrim, L::CycleEnded, kPilgrim},
                      TCase{"PilgrimMidCycle", M::Pilgrim, L::MidCycle, kPilgrimMid},
                      TCase{"PilgrimReopened", M::Pilgrim, L::Reopened, kPilgrim},
                      TCase{"RotaryCycleEnded", M::Rotary, L::CycleEnded, kRotary},
                      TCase{"RotaryMidCycle", M::Rotary, L::MidCycle, kRotaryMid},
                      TCase{"RotaryAfterNext", M::Rotary, L::AfterNext, kRotary},
                      TCase{"RotaryReopened", M::Rotary, L::Reopened, kRotary},
                      TCase{"ThreeAxisCycleEnded", M::ThreeAxis, L::CycleEnded, kCycle0, kSideX, kSideY},
                      TCase{"ThreeAxisMidCycle", M::ThreeAxis, L::MidCycle, kCycle0MidBackward, kSideXMid, kSideYMid},
                      TCase{"ThreeAxisAfterNext", M::ThreeAxis, L::AfterNext, kCycle1, kSideX, kSideY},
                      TCase{"ThreeAxisReopened", M::ThreeAxis, L::Reopened, kCycle0, kSideX, kSideY}),
    [](const ::testing::TestParamInfo<TCase>& i) { return std::string(i.param.Name); });

}  // namespace
}  // namespace qmx
