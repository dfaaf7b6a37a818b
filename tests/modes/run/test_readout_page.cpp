// The readout page without its window: the entry in each branch, the
// handlers' commands and the rules of the type list, unit button, averaging,
// material and alignment aids, each checked against what the page's layout
// lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "core/main_state.h"
#include "core/settings.h"
#include "modes/run/readout/readout_page.h"
#include "readout_fakes.h"

namespace qmx::test {
namespace {

class ReadoutPageTest : public ::testing::Test {
protected:
    ReadoutPageTest()
        : clock(trace),
          head(trace),
          view(trace),
          page({head, clock, modes, settings, [this] { ++changes; }, [this] { return rotaryTable; },
                [this] { return mps; }, [this](const std::string& id) { return installed.count(id) > 0; }},
               view) {
        view.Page = &page;
    }
    // The trace from the first entry after this call.
    TTrace Enter() {
        trace.clear();
        page.ShowReadoutPage();
        return trace;
    }

    TTrace trace;
    TTraceClock clock;
    TRecordingHead head;
    TFakeReadoutView view;
    TModeGlobals modes;
    TSettingsValues settings;
    bool rotaryTable = false, mps = false;
    std::set<std::string> installed;  // the spreadsheet applications registered
    int changes = 0;
    TReadoutPage page;
};

// ---- the entry, branch by branch ------------------------------------------------------

// Written from the entry's steps: the start and its wait, page 2, the type
// change (with a stable laser 87, the run command and XY off or on), the
// averaging command (102, averaging "0.1s" = 1, vertical configuration 0),
// 73 and 100 ms, then the branch.
const TTrace kStart = {"Signal", "B0 50 0 1", "wait 3000", "page 2"};
const TTrace kSetUp = {"B0 102 1 0", "B0 73 0 0", "sleep 100"};

TTrace JoinReadoutPage(std::initializer_list<TTrace> parts) {
    TTrace all;
    for (const TTrace& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(ReadoutPageTest, WithoutALinkOnlyTheStartGoesOutAndTheMessageSaysSo) {
    head.Link = false;
    head.Stable = false;
    EXPECT_EQ(Enter(), kStart);
    EXPECT_EQ(view.Message, "InfoBrakInterf");
    EXPECT_FALSE(view.DisplayPage);
    EXPECT_FALSE(view.Recording);
    EXPECT_FALSE(view.Zero);
    EXPECT_FALSE(view.XyOn);
    EXPECT_FALSE(view.XyzOn);
    EXPECT_EQ(head.DeviceStateClears, 1);
}

TEST_F(ReadoutPageTest, AStableDistanceEntryStartsTheReadingWithTheXYChannelOff) {
    EXPECT_EQ(Enter(),
              JoinReadoutPage({kStart,
                    {"B0 87 0 0", "B0 50 0 0", "B0 89 0 0"},
                    kSetUp,
                    {"B0 58 0 0", "B0 87 0 0", "B0 72 0 0", "MeteoOn", "Zero", "B0 50 0 0", "B0 89 0 0", "RequestData",
                     "Signal"}}));
    EXPECT_TRUE(view.DisplayPage);
    EXPECT_TRUE(view.Zero);
    EXPECT_TRUE(view.Recording);
    EXPECT_TRUE(view.XyOn);
    EXPECT_TRUE(view.XyzOn);
    EXPECT_EQ(view.Caption, "CapKalvimor - CapPomLiniow");
    EXPECT_EQ(view.MenuCaption, "ButtonMenu");
}

// Configuration › Apply is no page entry: a page that reads keeps its zero,
// its digits and its alignment aid and sends the head nothing; a page
// without a link or with the head not ready is entered anew, as only an
// entry leaves those states.
TEST_F(ReadoutPageTest, AppliedSettingsKeepTheZeroAndDigitsOfAReadingPage) {
    const struct {
        const char* Name;
        bool Link, Stable, DisplayShown, Entered;
    } cases[] = {
        {"reading", true, true, true, false},
        {"no link", false, false, false, true},
        {"link lost while reading", false, false, true, true},
        {"laser not stable", true, false, false, true},
        {"laser stable again, message still shown", true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        head.Link = head.Stable = true;
        view.Xy = false;
        Enter();
        ASSERT_TRUE(view.DisplayPage);
        view.SetXyChecked(true);  // the beam-alignment chart in use
        head.Link = c.Link;
        head.Stable = c.Stable;
        view.DisplayPage = c.DisplayShown;
        view.DigitsToMax = 0;
        trace.clear();
        EXPECT_EQ(page.ReapplySettings(), c.Entered);
        const bool zeroed = std::find(trace.begin(), trace.end(), "Zero") != trace.end();
        if (c.Entered) {
            EXPECT_EQ(trace.front(), kStart.front()) << "entered anew";
            continue;
        }
        EXPECT_TRUE(trace.empty()) << trace.front();
        EXPECT_FALSE(zeroed);
        EXPECT_EQ(view.DigitsToMax, 0);
        EXPECT_TRUE(view.Xy);
        EXPECT_TRUE(view.DisplayPage);
    }
}

// The spreadsheet buttons: disabled at every entry, enabled only with a
// stable laser and their application registered (no office: both stay off).
TEST_F(ReadoutPageTest, SpreadsheetButtonsNeedAStableLaserAndTheirApplication) {
    struct TCase {
        const char* name;
        bool stable;
        std::set<std::string> installed;
        bool excel, calc;
    } cases[] = {
        {"nothing installed", true, {}, false, false},
        {"the office suite", true, {"com.sun.star.ServiceManager"}, false, true},
        {"both", true, {"Excel.Application", "com.sun.star.ServiceManager"}, true, true},
        {"laser not stable", false, {"Excel.Application", "com.sun.star.ServiceManager"}, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        view.Excel = view.Calc = true;
        head.Stable = c.stable;
        installed = c.installed;
        Enter();
        EXPECT_EQ(view.Excel, c.excel);
        EXPECT_EQ(view.Calc, c.calc);
    }
}

// The velocity kind stops the distance stream the entry started (51) before
// it starts the velocity stream: its readings come from velocity counts only;
// the next kind stops the velocity stream (53) once before it starts its own.
TEST_F(ReadoutPageTest, VelocityRunsWithCommand52And3DDistanceWithTheXYChannelOn) {
    view.Type = 2;
    TTrace t = Enter();
    EXPECT_EQ(t,
              JoinReadoutPage({kStart,
                    {"B0 87 0 0", "B0 51 0 0", "B0 52 0 0", "B0 89 0 0"},
                    kSetUp,
                    {"B0 58 0 0", "B0 87 0 0", "B0 72 0 0", "MeteoOn", "Zero", "B0 51 0 0", "B0 52 0 0", "B0 89 0 0",
                     "RequestData", "Signal"}}));
    EXPECT_EQ(modes.MeasurementKind, 2);

    view.Type = 1;
    t = Enter();
    EXPECT_EQ(t,
              JoinReadoutPage({kStart,
                    {"B0 94 0 0", "B0 87 0 0", "B0 53 0 0", "B0 50 0 0", "B0 88 0 0"},
                    kSetUp,
                    {"B0 58 0 0", "B0 87 0 0", "B0 72 0 0", "MeteoOn", "Zero", "B0 50 0 0", "B0 88 0 0", "RequestData",
                     "Signal"}}));
    EXPECT_EQ(modes.MeasurementKind, 1);
    EXPECT_TRUE(view.Layout.XYDisplays);
}

struct TUnstableCase {
    const char* Name;
    bool Znr, HeadOn;
    const char* Message;
};

class ReadoutUnstable : public ReadoutPageTest, public ::testing::WithParamInterface<TUnstableCase> {};

TEST_P(ReadoutUnstable, StopsTheHeadButWatchesItsState) {
    const TUnstableCase& c = GetParam();
    head.Stable = false;
    head.Znr = c.Znr;
    head.HeadOn = c.HeadOn;
    EXPECT_EQ(Enter(),
              JoinReadoutPage({kStart,
                    kSetUp,
                    {"B0 60 0 0", "B0 58 0 0", "B0 87 0 0", "B0 50 0 0", "MeteoOn", "Zero", "RequestData", "Signal"}}));
    EXPECT_EQ(view.Message, c.Message);
    EXPECT_TRUE(view.Progress);
    EXPECT_FALSE(view.DisplayPage);
    EXPECT_FALSE(view.Zero);
    // A second-line head ends with the alignment box disabled.
    EXPECT_EQ(view.XyOn, !c.Znr);
}

INSTANTIATE_TEST_SUITE_P(Heads, ReadoutUnstable,
                         ::testing::Values(TUnstableCase{"FirstLine", false, false, "InfoLasTrakWygrz"},
                                           TUnstableCase{"SecondLineOn", true, true, "InfoLasTrakWygrz"},
                                           TUnstableCase{"SecondLineOff", true, false, "InfoLaserOff"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ReadoutPageTest, TheAlignmentChartInUseComesBackAtTheNextEntry) {
    Enter();
    page.ImageClick();  // the picture of a first-line head opens the XY chart
    ASSERT_TRUE(view.Xy);
    ASSERT_EQ(settings.AlignmentMode, 1);
    EXPECT_EQ(Enter(),
              JoinReadoutPage({kStart,
                    {"B0 87 0 0", "B0 50 0 0", "B0 89 0 0", "XY unchecked", "B0 89 0 0"},
                    kSetUp,
                    {"B0 58 0 0", "B0 87 0 0", "XY checked", "B0 88 0 0", "B0 72 0 0", "MeteoOn", "Zero", "B0 50 0 0",
                     "B0 89 0 0", "B0 88 0 0", "RequestData", "Signal"}}));
    EXPECT_TRUE(view.Xy);
    EXPECT_EQ(view.Alignment, TAlignmentView::XYChart);
    EXPECT_EQ(settings.AlignmentMode, 1);
}

TEST_F(ReadoutPageTest, TheHeadModeInUseComesBackAtTheNextEntry) {
    Enter();
    view.SetXyzChecked(true);
    ASSERT_EQ(settings.AlignmentMode, 2);
    EXPECT_EQ(Enter(),
              JoinReadoutPage({kStart,
                    {"B0 87 0 0", "B0 50 0 0", "B0 89 0 0", "XYZ unchecked", "RequestData", "B0 94 0 0", "B0 58 0 0"},
                    kSetUp,
                    {"XYZ checked", "B0 59 0 0", "B0 93 0 0", "B0 87 0 0", "B0 72 0 0", "MeteoOn", "Zero", "B0 50 0 0",
                     "B0 89 0 0", "B0 59 0 0", "B0 93 0 0", "RequestData", "Signal"}}));
    EXPECT_EQ(view.Alignment, TAlignmentView::Head);
    EXPECT_TRUE(view.Tilt);
}

TEST_F(ReadoutPageTest, AStoredAlignmentModeRestoresItsAidAtTheFirstEntry) {
    settings.AlignmentMode = 1;
    TTrace t = Enter();
    EXPECT_EQ(t,
              JoinReadoutPage({kStart,
                    {"B0 87 0 0", "B0 50 0 0", "B0 89 0 0"},
                    kSetUp,
                    {"B0 58 0 0", "B0 87 0 0", "B0 72 0 0", "MeteoOn", "Zero", "B0 50 0 0", "B0 89 0 0", "XY checked",
                     "B0 88 0 0", "RequestData", "Signal"}}));
    EXPECT_EQ(view.Alignment, TAlignmentView::XYChart);
}

TEST_F(ReadoutPageTest, AStoredHeadModeRestoresTheHeadAtTheFirstEntry) {
    settings.AlignmentMode = 2;
    const TTrace t = Enter();
    const TTrace tail = {"B0 50 0 0", "B0 89 0 0", "XYZ checked", "B0 59 0 0", "B0 93 0 0", "RequestData", "Signal"};
    ASSERT_GE(t.size(), tail.size());
    EXPECT_EQ(TTrace(t.end() - static_cast<long>(tail.size()), t.end()), tail);
    EXPECT_TRUE(view.Xyz);
    EXPECT_FALSE(view.XyOn);
}

TEST_F(ReadoutPageTest, InSimulationTheEntryDoesNotWait) {
    head.Simulation = true;
    const TTrace t = Enter();
    EXPECT_EQ(TTrace(t.begin(), t.begin() + 3), (TTrace{"Signal", "B0 50 0 1", "page 2"}));
    EXPECT_EQ(clock.SleptMs(), 100u);  // only the pause before the laser test
}

TEST_F(ReadoutPageTest, TheEntrySelectsTheAveragingOfTheStoredFactor) {
    const struct {
        double Factor;
        int Entry;  // -1: the list stays as it is
    } kCases[] = {{1, 0}, {0.2, 1}, {0.02, 2}, {0.002, 3}, {0.01, -1}, {0.0021, -1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Factor);
        settings.FilterCoeff = c.Factor;
        view.Averaging = -1;
        Enter();
        EXPECT_EQ(view.Averaging, c.Entry);
    }
}

TEST_F(ReadoutPageTest, WithAMultiAxisRunTheMenuButtonGoesOnToPositioning) {
    mps = true;
    modes.RotaryMode.Set(true);
    Enter();
    EXPECT_EQ(view.MenuCaption, "ButtonDalej");
    trace.clear();
    page.MenuButtonClick();
    EXPECT_EQ(trace, (TTrace{"positioning"}));
    EXPECT_FALSE(modes.RotaryMode);
    mps = false;
    trace.clear();
    page.MenuButtonClick();
    EXPECT_EQ(trace, (TTrace{"menu"}));
}

// ---- handlers -------------------------------------------------------------------------------

TEST_F(ReadoutPageTest, AveragingSetsTheFactorAndSendsEvenWithoutALink) {
    head.Link = false;
    settings.MeasurementAxis = 2;  // vertical configuration 1
    const double kFactors[] = {1, 0.2, 0.02, 0.002};
    for (int i = 0; i < 4; ++i) {
        trace.clear();
        page.AveragingChange(i);
        EXPECT_EQ(settings.FilterCoeff, kFactors[i]);
        EXPECT_EQ(settings.AveragingChoice, i);
        EXPECT_EQ(trace, (TTrace{Frame(0xB0, 102, i, 1)}));
    }
    settings.ResolutionIndex = 1;
    trace.clear();
    page.AveragingChange(2);
    EXPECT_EQ(trace, (TTrace{"B0 101 2 1"}));
    EXPECT_GT(changes, 0);
}

TEST_F(ReadoutPageTest, ResolutionSendsZeroAsItsSecondParameter) {
    settings.MeasurementAxis = 2;
    settings.AveragingChoice = 3;
    page.ResolutionChange(1);
    EXPECT_EQ(trace, (TTrace{"B0 101 3 0", "B0 72 0 0", "RequestData"}));
    EXPECT_EQ(settings.ResolutionIndex, 1);
    trace.clear();
    head.Stable = false;
    page.ResolutionChange(0);
    EXPECT_EQ(trace, (TTrace{"B0 102 3 0", "RequestData"}));
    trace.clear();
    head.Link = false;
    page.ResolutionChange(1);
    EXPECT_EQ(trace, (TTrace{"RequestData"}));
}

TEST_F(ReadoutPageTest, ASecondLineHeadGetsTheMaterialInSixteenBits) {
    head.Znr = true;
    page.MaterialChange(0);  // Al 24.5e-6
    EXPECT_EQ(trace, (TTrace{"AD 47 2450 0"}));
    EXPECT_DOUBLE_EQ(view.Coefficient, 24.5);
    EXPECT_FALSE(view.CoefficientEnabled);

    trace.clear();
    page.CoefficientChange(700);  // not the user entry: ignored
    EXPECT_TRUE(trace.empty());

    page.MaterialChange(4);
    EXPECT_TRUE(view.CoefficientEnabled);
    trace.clear();
    page.CoefficientChange(700);
    EXPECT_EQ(trace, (TTrace{"AD 47 65535 0"}));
    // The program's own compensation keeps what was typed.
    EXPECT_DOUBLE_EQ(settings.MaterialUserCoefficient, 700e-6);
    trace.clear();
    page.CoefficientChange(655.35);
    EXPECT_EQ(trace, (TTrace{"AD 47 65535 0"}));
    trace.clear();
    page.CoefficientChange(11.7);
    EXPECT_EQ(trace, (TTrace{"AD 47 1170 0"}));

    head.Znr = false;
    trace.clear();
    page.MaterialChange(1);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(settings.Material, 1);
}

// The settings read again before the page has a window (its material list
// does not exist yet): the stored material reaches the link's threads and
// a second-line head as the list's handler would send it.
TEST_F(ReadoutPageTest, TheStoredMaterialWithoutThePageReachesTheThreadsAndASecondLineHead) {
    const struct {
        int Material;
        double UserCoefficient;
        bool Znr;
        TTrace Sent;
        int Changes;
    } cases[] = {
        {0, 11.7e-6, true, {"AD 47 2450 0"}, 1},  // Al 24.5e-6 /°C
        {4, 11.7e-6, true, {"AD 47 1170 0"}, 1},  // the user's coefficient
        {4, 700e-6, true, {"AD 47 65535 0"}, 1},
        {0, 11.7e-6, false, {}, 1},  // another head takes no coefficient
        {5, 11.7e-6, true, {}, 0},  // no material of the list: nothing
        {-1, 11.7e-6, true, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Material);
        trace.clear();
        changes = 0;
        settings.Material = c.Material;
        settings.MaterialUserCoefficient = c.UserCoefficient;
        head.Znr = c.Znr;
        PutStoredMaterialInForce(head, settings, [this] { ++changes; });
        EXPECT_EQ(trace, c.Sent);
        EXPECT_EQ(changes, c.Changes);
        EXPECT_EQ(settings.Material, c.Material);
    }
}

TEST(MaterialWord, StaysWithinSixteenBits) {
    EXPECT_EQ(MaterialCoefficientWord(700e-6), 65535);
    EXPECT_EQ(MaterialCoefficientWord(1000e-6), 65535);
    EXPECT_EQ(MaterialCoefficientWord(655.35e-6), 65535);
    EXPECT_EQ(MaterialCoefficientWord(655.34e-6), 65534);
    EXPECT_EQ(MaterialCoefficientWord(0.1e-6), 10);
}

// ---- rules --------------------------------------------------------------------------------------

TEST(ReadoutTypeList, ByHeadLine) {
    const struct {
        bool Znr, Rotary;
        std::vector<std::string> Keys;
        std::vector<int> Kinds;
    } kCases[] = {
        {false, false, {"InfoDyst", "InfoDyst3D", "InfoPred", "InfoKat", "InfoWoll"}, {0, 1, 2, 3, 4}},
        {false, true, {"InfoDyst", "InfoDyst3D", "InfoPred", "InfoKat", "InfoWoll", "InfoRotary"}, {0, 1, 2, 3, 4, 3}},
        {true, false, {"InfoDyst", "InfoPred", "InfoKat", "InfoWoll"}, {0, 2, 3, 4}},
        {true, true, {"InfoDyst", "InfoPred", "InfoKat", "InfoWoll", "InfoRotary"}, {0, 2, 3, 4, 3}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.Znr) + std::to_string(c.Rotary));
        std::vector<std::string> keys;
        std::vector<int> kinds;
        for (const auto& e : ReadoutTypeEntries(c.Znr, c.Rotary)) {
            keys.emplace_back(e.Key);
            kinds.push_back(e.Kind);
            EXPECT_EQ(e.Rotary, e.Key == "InfoRotary");
        }
        EXPECT_EQ(keys, c.Keys);
        EXPECT_EQ(kinds, c.Kinds);
    }
    EXPECT_EQ(ReadoutTypeIndex(3, true, false, true), 5);
    EXPECT_EQ(ReadoutTypeIndex(3, true, true, true), 4);
    EXPECT_EQ(ReadoutTypeIndex(1, false, true, false), -1);
}

TEST_F(ReadoutPageTest, TheRotaryEntrySetsRotaryModeAndItsAngleMode) {
    rotaryTable = true;
    head.Znr = true;
    view.Type = 4;
    page.TypeChange();
    EXPECT_EQ(modes.MeasurementKind, 3);
    EXPECT_TRUE(modes.RotaryMode);
    EXPECT_TRUE(view.AngleMode);
    EXPECT_TRUE(view.RotaryParameters);
    view.Type = 3;
    page.TypeChange();
    EXPECT_FALSE(modes.RotaryMode);
    EXPECT_FALSE(view.RotaryParameters);
}

TEST(ReadoutUnitButton, CyclesWithinItsKind) {
    const struct {
        uint8_t Kind;
        TReadoutUnits From, To;
    } kCases[] = {
        {0, {0, 0, 0}, {1, 0, 0}}, {0, {1, 0, 0}, {0, 0, 0}}, {1, {2, 0, 0}, {3, 0, 0}}, {0, {3, 0, 0}, {2, 0, 0}},
        {2, {0, 0, 0}, {0, 1, 0}}, {2, {0, 3, 0}, {0, 0, 0}}, {2, {0, 4, 0}, {0, 5, 0}}, {2, {0, 5, 0}, {0, 4, 0}},
        {3, {0, 0, 0}, {0, 0, 1}}, {3, {0, 0, 2}, {0, 0, 0}}, {4, {1, 2, 1}, {1, 2, 1}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(int(c.Kind));
        const TReadoutUnits u = NextReadoutUnit(c.Kind, c.From);
        EXPECT_EQ(u.Distance, c.To.Distance);
        EXPECT_EQ(u.Velocity, c.To.Velocity);
        EXPECT_EQ(u.Angle, c.To.Angle);
    }
}

TEST_F(ReadoutPageTest, TheUnitButtonChangesTheSettingAndTheAngleMode) {
    modes.MeasurementKind.Set(3);
    page.UnitButtonClick();
    EXPECT_EQ(settings.Units.AngleUnit, 1);
    EXPECT_FALSE(view.AngleMode);
    page.UnitButtonClick();
    page.UnitButtonClick();
    EXPECT_EQ(settings.Units.AngleUnit, 0);
    EXPECT_TRUE(view.AngleMode);
}

TEST(ReadoutLayoutRule, ByKindAndWindowHeight) {
    const auto d3 = ReadoutLayout(1, 601, true, false);
    EXPECT_EQ(d3.FontHeight, 5 - 120);
    EXPECT_EQ(d3.DisplayHeight, 100);
    EXPECT_TRUE(d3.XYDisplays);
    EXPECT_EQ(d3.XYDecimals, 1);
    const auto cycled = ReadoutLayout(1, 601, false, true);
    EXPECT_EQ(cycled.FontHeight, -120);
    EXPECT_EQ(cycled.DisplayHeight, 110);
    EXPECT_EQ(cycled.XYDecimals, 0);
    const auto other = ReadoutLayout(3, 603, true, true);
    EXPECT_EQ(other.FontHeight, -150);
    EXPECT_EQ(other.DisplayHeight, 140);
    EXPECT_FALSE(other.XYDisplays);
}

// The alignment table, row by row.
TEST_F(ReadoutPageTest, AlignmentAidsFollowTheirTable) {
    view.XyOn = view.XyzOn = true;
    // XY checked.
    view.SetXyChecked(true);
    EXPECT_EQ(settings.AlignmentMode, 1);
    EXPECT_FALSE(view.XyzOn);
    EXPECT_EQ(view.Alignment, TAlignmentView::XYChart);
    EXPECT_FALSE(view.AxisList);
    EXPECT_EQ(trace.back(), "B0 88 0 0");
    // XY unchecked.
    view.SetXyChecked(false);
    EXPECT_EQ(settings.AlignmentMode, 0);
    EXPECT_EQ(trace.back(), "B0 89 0 0");
    EXPECT_TRUE(view.XyzOn);
    EXPECT_EQ(view.Alignment, TAlignmentView::Picture);
    EXPECT_TRUE(view.AxisList);
    // XYZ checked.
    trace.clear();
    view.SetXyzChecked(true);
    EXPECT_EQ(settings.AlignmentMode, 2);
    EXPECT_FALSE(view.XyOn);
    EXPECT_FALSE(view.AxisList);
    EXPECT_EQ(view.Alignment, TAlignmentView::Head);
    EXPECT_TRUE(view.Tilt);
    EXPECT_EQ(trace, (TTrace{"XYZ checked", "B0 59 0 0", "B0 93 0 0"}));
    // A click on the picture in head mode leaves it.
    trace.clear();
    page.ImageClick();
    EXPECT_EQ(trace, (TTrace{"XYZ unchecked", "RequestData", "B0 94 0 0", "B0 58 0 0"}));
    EXPECT_EQ(settings.AlignmentMode, 0);
    EXPECT_TRUE(view.XyOn);
    EXPECT_TRUE(view.AxisList);
    EXPECT_FALSE(view.Tilt);
    EXPECT_EQ(view.Alignment, TAlignmentView::Picture);
    // The picture of a first-line head opens the chart; a click on the chart
    // goes on to the head when it has one.
    trace.clear();
    page.ImageClick();
    EXPECT_EQ(view.Alignment, TAlignmentView::XYChart);
    page.XyChartClick();
    EXPECT_EQ(trace,
              (TTrace{"XY checked", "B0 88 0 0", "B0 89 0 0", "XY unchecked", "B0 89 0 0", "XYZ checked", "B0 59 0 0",
                      "B0 93 0 0"}));
    EXPECT_FALSE(view.Xy);
    EXPECT_FALSE(view.XyOn);
    EXPECT_EQ(view.Alignment, TAlignmentView::Head);
}

TEST_F(ReadoutPageTest, WithoutAHeadOptionTheChartClickKeepsTheAlignmentBox) {
    head.HasXYZ = false;
    view.SetXyChecked(true);
    trace.clear();
    page.XyChartClick();
    EXPECT_EQ(trace, (TTrace{"B0 89 0 0"}));
    EXPECT_TRUE(view.Xy);
    EXPECT_FALSE(view.XyzOn);
    EXPECT_EQ(view.Alignment, TAlignmentView::Picture);
}

TEST_F(ReadoutPageTest, ASecondLineHeadsPictureOpensTheHeadMode) {
    head.Znr = true;
    page.ImageClick();
    EXPECT_TRUE(view.Xyz);
    EXPECT_EQ(view.Alignment, TAlignmentView::Head);
    page.ImageClick();
    EXPECT_FALSE(view.Xyz);
    EXPECT_FALSE(view.XyOn);  // never for a second-line head
}

TEST_F(ReadoutPageTest, HeadModeOn3DDistanceCyclesOnceFromWollastonToDistance) {
    view.Type = 1;
    page.TypeChange();
    ASSERT_EQ(modes.MeasurementKind, 1);
    trace.clear();
    view.SetXyzChecked(true);
    EXPECT_EQ(modes.MeasurementKind, 0);
    EXPECT_EQ(settings.MeasurementKind, 0);
    EXPECT_EQ(view.Type, 0);
    // Cycling lays the display out for distance and restarts the reading.
    EXPECT_FALSE(view.Layout.XYDisplays);
    EXPECT_EQ(trace, (TTrace{"XYZ checked", "B0 59 0 0", "B0 87 0 0", "B0 50 0 0", "B0 89 0 0", "B0 93 0 0"}));
}

// The head's streams after the commands sent, by the head's command table:
// 50/51 the measurement stream on/off, 52/53 the velocity stream on/off,
// 57..60 every stream off.
struct THeadStreams {
    bool Measurement = false, Velocity = false;
    void Apply(const TTrace& trace) {
        for (const std::string& t : trace) {
            int command = 0;
            if (std::sscanf(t.c_str(), "B0 %d", &command) != 1) continue;
            if (command == 50) Measurement = true;
            if (command == 51) Measurement = false;
            if (command == 52) Velocity = true;
            if (command == 53) Velocity = false;
            if (command >= 57 && command <= 60) Measurement = Velocity = false;
        }
    }
};

// Every kind, after every other in every order (with a zero between some),
// leaves the head streaming exactly the kind's own stream: the velocity
// stream for velocity, the measurement stream for the rest. The link hands
// the signal thread only the latest frame, so a velocity stream left on
// after velocity was shown took the place of the distance frames and greyed
// the reading; before the fix, distance after velocity left both on.
TEST_F(ReadoutPageTest, EachKindLeavesOnlyItsOwnStream) {
    std::vector<int> kinds = {0, 1, 2, 3, 4};
    int orders = 0;
    do {
        SCOPED_TRACE(::testing::PrintToString(kinds));
        THeadStreams streams;
        view.Type = 0;
        streams.Apply(Enter());
        for (size_t i = 0; i < kinds.size(); ++i) {
            trace.clear();
            view.Type = kinds[i];  // the first-line list: the index is the kind
            page.TypeChange();
            if (i % 2 == 1) page.ZeroClick();
            streams.Apply(trace);
            ASSERT_EQ(modes.MeasurementKind, kinds[i]);
            EXPECT_EQ(streams.Velocity, kinds[i] == 2) << "after kind " << kinds[i];
            EXPECT_EQ(streams.Measurement, kinds[i] != 2) << "after kind " << kinds[i];
        }
        ++orders;
    } while (std::next_permutation(kinds.begin(), kinds.end()));
    EXPECT_EQ(orders, 120);
}

TEST_F(ReadoutPageTest, TypeCyclingGoesRoundTheFiveKinds) {
    const int kNext[] = {1, 2, 3, 4, 0};
    for (int k = 0; k < 5; ++k) {
        modes.MeasurementKind.Set(static_cast<uint8_t>(k));
        page.TypeCycle();
        EXPECT_EQ(modes.MeasurementKind, kNext[k]);
    }
    modes.MeasurementKind.Set(0);
    page.TypeCycle();  // to 3D distance: the cycling layout
    EXPECT_EQ(view.Layout.FontHeight, -(600 / 5));
    EXPECT_EQ(view.Layout.DisplayHeight, 600 / 5 - 10);
}

TEST_F(ReadoutPageTest, StartPointAndSignReachTheSettings) {
    settings.Units.DistanceUnit = 3;  // mils, as the display beside it shows
    page.StartPointChange(2000);
    EXPECT_DOUBLE_EQ(settings.DistanceStartPoint, 50.8);
    page.SignClick(true);
    EXPECT_FALSE(settings.DisplayValueSignPlus);
    page.SignClick(false);
    EXPECT_TRUE(settings.DisplayValueSignPlus);
    trace.clear();
    page.ZeroClick();
    EXPECT_EQ(trace, (TTrace{"Zero"}));
}

}  // namespace
}  // namespace qmx::test
