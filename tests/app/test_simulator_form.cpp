// The simulator window driving the simulator: the check boxes decide the
// simulated status word, the track bar the distance, the edits the
// circularity tables and the button the playback.
#include "app/simulator_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "link/head_simulator.h"
#include "link/link_state.h"
#include "platform/controls/buttons.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/threads.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// Tests the simulator window against a real THeadSimulator, and the function that places that
// window beside the main one. The fixture gives the simulator values the window does not start
// with and builds the form on it. The tests then work the form's controls as a user would and read
// the effect back from the simulator. Expected tables and curves come from calling
// BuildCircularityTables directly with the same TopOfRange source, so equal inputs must give equal
// noise. The placement cases need neither form nor simulator and run outside the fixture.
constexpr uint16_t kStabilized = 0x0001, kSignal = 0x0008, kOverspeed = 0x0100, kWarning = 0x0800, kHeadOn = 0x1000;

// The top of the range every time: noise is predictable.
int TopOfRange(int range) { return range > 0 ? range - 1 : 0; }

// The points of the window's curve, as whole numbers.
std::vector<std::pair<int, int>> Curve(const TSymulatorForm& form) {
    std::vector<std::pair<int, int>> points;
    const TLineSeries& s = *form.KolowoscSeries;
    // The casts drop any fraction, so the points compare directly with the whole-number pairs in
    // the tables' Chart.
    for (int i = 0; i < s.PointCount(); ++i)
        points.emplace_back(static_cast<int>(s.XValues()[i]), static_cast<int>(s.YValues()[i]));
    return points;
}

// Where the 600 x 420 simulator window opens beside the main window, on a
// 1280 x 1024 work area.
TEST(SimulatorWindowPlace, BesideTheMainWindowOnTheScreen) {
    // The expected corners imply a gap of 16 and a preference of right, below, left, above. First
    // case: the main window's right edge is 10 + 600 = 610, so the left is 626. Second: top 700
    // plus height 420 passes 1024, so the top becomes 1024 - 420 = 604. Left case: 640 - 16 - 600
    // = 24. Above: 500 - 16 - 420 = 64. At 800 x 600, below would need 616 + 420 = 1036, so it is
    // pulled up to 604 and the gap shrinks to 4.
    const TRect screen = Rect(0, 0, 1280, 1024);
    struct Case {
        const char* Name;
        TRect Main;
        TPoint At;
    } cases[] = {
        {"room on the right", Bounds(10, 20, 600, 500), {626, 20}},
        {"on the right, moved up onto the screen", Bounds(0, 700, 600, 300), {616, 604}},
        {"no room right: below", Bounds(0, 0, 800, 580), {0, 596}},
        {"below, moved left onto the screen", Bounds(900, 0, 380, 500), {680, 516}},
        {"neither right nor below: left", Bounds(640, 300, 640, 700), {24, 300}},
        {"only above", Bounds(0, 500, 1280, 500), {0, 64}},
        {"800 x 600 at 0,0: nowhere free, below covers least", Bounds(0, 0, 800, 600), {0, 604}},
        {"maximized: covered wherever it goes, on the right", Bounds(0, 0, 1280, 1024), {680, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(SimulatorWindowPlace(c.Main, 600, 420, screen), c.At) << c.Name;
}

// Order matters here: the simulator is filled before the form exists, because making the form
// pushes its start states into it. Tests reach the form through a plain pointer that they must not
// delete, and it is not to be used after TearDown resets the application.
class SimulatorFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiSession();
        app = std::make_unique<TApplication>();
        // Something else than the window's start states, so their push shows.
        TSimulatorControls none;
        none.Stabilized = none.SignalOk = none.HeadOn = false;
        sim.SetControls(none);
        // Any value but 0 will do: the start test expects 0, which then can only come from the
        // window's push.
        sim.SetDistancePosition(7);
        form = app->CreateForm<TSymulatorForm>(sim);
    }
    void TearDown() override { app.reset(); }

    TLinkState state;
    TFakeClock clock;
    // Declared after state and clock because members are initialised in declaration order and the
    // simulator is constructed from both.
    THeadSimulator sim{state, clock, TopOfRange};
    std::unique_ptr<TApplication> app;
    TSymulatorForm* form = nullptr;
};

TEST_F(SimulatorFormTest, StartStatesReachTheSimulatorWhenTheWindowIsMade) {
    EXPECT_EQ(form->GetCaption(), "Simulator");
    struct Box {
        TCheckBox* box;
        const char* caption;
        bool checked;
    };
    const Box boxes[] = {
        {form->CheckBox1, "predkosc i sygnal", false}, {form->CheckBox2, "stabilizacja_warning", false},
        {form->CheckBox3, "stabilizacja", true},       {form->CheckBox4, "predkosc", false},
        {form->CheckBox5, "sygna\u0142", true},        {form->CheckBox6, "glowica on/off", true},
    };
    for (const Box& b : boxes) {
        EXPECT_EQ(b.box->GetCaption(), b.caption);
        EXPECT_EQ(b.box->GetChecked(), b.checked) << b.caption;
    }
    // The three ticked boxes give 0x0001 + 0x0008 + 0x1000 = 0x1009; the fixture had cleared all
    // three controls beforehand.
    EXPECT_EQ(sim.StatusWord(), kStabilized | kSignal | kHeadOn);
    EXPECT_EQ(sim.Distance(), 0);
    EXPECT_EQ(form->DystansTrackBar1->GetMin(), -450);
    EXPECT_EQ(form->DystansTrackBar1->GetMax(), 450);
    EXPECT_EQ(form->StartPointEdit->GetText(), "0");
    EXPECT_EQ(form->SzumEdit->GetText(), "0");
    EXPECT_EQ(form->StartButton->GetCaption(), "Start simulation");
}

TEST_F(SimulatorFormTest, EachBoxSetsItsStatusBit) {
    const uint16_t start = kStabilized | kSignal | kHeadOn;
    struct Case {
        TCheckBox* TSymulatorForm::*box;
        uint16_t bit;
    };
    // CheckBox1 is left out because it does not flip a single bit: it forces overspeed on and
    // signal off together, and has its own test.
    const Case cases[] = {
        {&TSymulatorForm::CheckBox2, kWarning},   {&TSymulatorForm::CheckBox3, kStabilized},
        {&TSymulatorForm::CheckBox4, kOverspeed}, {&TSymulatorForm::CheckBox5, kSignal},
        {&TSymulatorForm::CheckBox6, kHeadOn},
    };
    for (const Case& c : cases) {
        TCheckBox* box = form->*c.box;
        SCOPED_TRACE(box->GetName());
        box->UserClick();
        // Exclusive-or fits boxes that start ticked or unticked: CheckBox4 adds its bit, 0x1009 to
        // 0x1109, while CheckBox3 removes its own, 0x1009 to 0x1008.
        EXPECT_EQ(sim.StatusWord(), start ^ c.bit);
        box->UserClick();
        EXPECT_EQ(sim.StatusWord(), start);
        // Set from code the box runs its click as well, so the simulator follows.
        box->SetChecked(!box->GetChecked());
        EXPECT_EQ(sim.StatusWord(), start ^ c.bit);
        box->SetChecked(!box->GetChecked());
        EXPECT_EQ(sim.StatusWord(), start);
    }
}

TEST_F(SimulatorFormTest, OverspeedWithLowSignalOverridesItsTwoBoxesAndResetsThem) {
    // These two clicks produce by hand the same word that CheckBox1 forces, 0x1101, so its click
    // below must reset both boxes without changing the word.
    form->CheckBox4->UserClick();  // overspeed on
    form->CheckBox5->UserClick();  // signal off
    EXPECT_EQ(sim.StatusWord(), kStabilized | kOverspeed | kHeadOn);

    form->CheckBox1->UserClick();
    EXPECT_FALSE(form->CheckBox4->GetChecked());
    EXPECT_TRUE(form->CheckBox5->GetChecked());
    EXPECT_EQ(sim.StatusWord(), kStabilized | kOverspeed | kHeadOn);
    // The simulator's own flags are checked too, since the word alone cannot tell the combined
    // state from the two separate ones.
    const TSimulatorControls c = sim.Controls();
    EXPECT_TRUE(c.OverspeedAndLowSignal);
    EXPECT_FALSE(c.Overspeed);
    EXPECT_TRUE(c.SignalOk);

    // The two boxes do not count while it is ticked.
    form->CheckBox4->UserClick();
    EXPECT_EQ(sim.StatusWord(), kStabilized | kOverspeed | kHeadOn);
    // Takes back the click above, so that overspeed is off again when CheckBox1 is unticked;
    // otherwise its bit would stay in the last expected word.
    form->CheckBox4->UserClick();

    // Unticked, the boxes decide again.
    form->CheckBox1->UserClick();
    EXPECT_EQ(sim.StatusWord(), kStabilized | kSignal | kHeadOn);
}

TEST_F(SimulatorFormTest, TheTrackBarSetsTheDistanceInThousands) {
    // The bar's range is -450 to 450, so a move to 999 stops at 450 and gives 450000.
    for (const auto& [moved, distance] : {std::pair{123, 123000}, {-450, -450000}, {0, 0}, {999, 450000}}) {
        form->DystansTrackBar1->UserMove(moved);
        EXPECT_EQ(sim.Distance(), distance) << moved;
    }
}

TEST_F(SimulatorFormTest, TheChartShowsTheCurveOfTheStartTables) {
    ASSERT_NE(form->KolowoscChart, nullptr);
    EXPECT_EQ(form->KolowoscChart->GetName(), "KolowoscChart");
    EXPECT_EQ(form->KolowoscSeries->GetName(), "KolowoscSeries");
    EXPECT_EQ(form->KolowoscChart->SeriesAt(0), form->KolowoscSeries);
    EXPECT_EQ(form->KolowoscChart->GetParent(), form);
    const auto curve = Curve(*form);
    EXPECT_EQ(curve, BuildCircularityTables(0, 0, TopOfRange).Chart);
    // Two sine periods over 1600 points, summed: the curve starts at point 1.
    ASSERT_EQ(curve.size(), 1600u);
    EXPECT_EQ(curve.front().first, 1);
    // A whole drawing pass: the automatic axes span the curve.
    TChart& chart = *form->KolowoscChart;
    // The bitmap itself is not used; the call is made for the axis limits that drawing works out,
    // read just below.
    chart.MakeBitmap(clWhite, TRect{0, 0, chart.GetWidth(), chart.GetHeight()});
    EXPECT_EQ(chart.BottomAxis().ScaleMinimum, 1);
    EXPECT_EQ(chart.BottomAxis().ScaleMaximum, 1600);
    // Only the heights are compared, because the left axis must span the lowest to the highest
    // value wherever along the curve they lie.
    const auto [lo, hi] =
        std::minmax_element(curve.begin(), curve.end(), [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_EQ(chart.LeftAxis().ScaleMinimum, lo->second);
    EXPECT_EQ(chart.LeftAxis().ScaleMaximum, hi->second);
}

TEST_F(SimulatorFormTest, LeavingOrEnterInTheEditsRebuildsTheTables) {
    // Typing is followed by DoExit, which stands for leaving the edit and makes the new value
    // count.
    form->StartPointEdit->UserType("25");
    form->StartPointEdit->DoExit();
    TCircularityTables expected = BuildCircularityTables(25, 0, TopOfRange);
    EXPECT_EQ(sim.CircularityTables().Forward, expected.Forward);
    EXPECT_EQ(Curve(*form), expected.Chart);

    form->SzumEdit->UserType("7");
    form->SzumEdit->UserKeyPress('\r');
    // The start point 25 entered earlier must still apply: a rebuild takes both edits, not just
    // the one that changed.
    expected = BuildCircularityTables(25, 7, TopOfRange);
    EXPECT_EQ(sim.CircularityTables().Forward, expected.Forward);
    EXPECT_EQ(sim.CircularityTables().Backward, expected.Backward);
    EXPECT_EQ(Curve(*form), expected.Chart);

    // Not a whole number: the edit shows "0" and the tables take 0.
    form->StartPointEdit->UserType("1x5");
    form->StartPointEdit->DoExit();
    EXPECT_EQ(form->StartPointEdit->GetText(), "0");
    // Only the bad entry falls back to 0; the noise of 7 stays in force.
    EXPECT_EQ(sim.CircularityTables().Forward, BuildCircularityTables(0, 7, TopOfRange).Forward);
}

TEST_F(SimulatorFormTest, TheStartButtonPlaysBackwardFirstThenAlternates) {
    form->StartButton->UserClick();
    EXPECT_EQ(sim.Playback(), 2);
    // Read straight after the first click: playback begins at the start of the table.
    EXPECT_EQ(sim.TablePosition(), 0);
    form->StartButton->UserClick();
    EXPECT_EQ(sim.Playback(), 1);
    form->StartButton->UserClick();
    EXPECT_EQ(sim.Playback(), 2);
}

}  // namespace
}  // namespace qmx
