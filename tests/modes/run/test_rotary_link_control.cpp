// The rotary link's calibration on scripted readings: the sequence of steps
// and waits, the acceptance rule and the geometry against a numpy model
// (rotary_calibration_oracle.py), and requests that would free the page
// while the calibration waits.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "link/acquisition_state.h"
#include "link/link_state.h"
#include "modes/run/common/rotary_link_control.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/threads.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

// A table one step forward reads Q, one step back S, at its start 0. Each
// turn's new reading comes with the head's next frame, whose hand-over waits
// for the window thread: the reading is there only once the window serves
// what is queued for it, as the waits must.
class RotaryCalibrationTest : public ::testing::Test {
protected:
    TRotaryLinkControl MakeControl() {
        return TRotaryLinkControl({acquisition, link, clock, dispatcher, [this] { zeroedAtSecond = Seconds(); },
                                   [this](int steps) {
                                       turns.push_back({steps, Seconds()});
                                       position += steps;
                                       dispatcher.Post([this, at = position] { Frame(at); });
                                       return true;
                                   },
                                   [this](const std::string& r, const std::string& beta) {
                                       rLabel = r;
                                       betaLabel = beta;
                                   },
                                   [this](bool on) { ui.push_back(std::string("button ") + (on ? "on" : "off")); },
                                   [this](bool on) { ui.push_back(std::string("glyph ") + (on ? "on" : "off")); },
                                   [this](bool on) { ui.push_back(std::string("steps ") + (on ? "on" : "off")); },
                                   [this] { ui.push_back("reenter"); }});
    }
    // The frame's hand-over served on the window thread.
    void Frame(int at) {
        ++framesServed;
        runningDuringWaits = runningDuringWaits && acquisition.RotaryCalibrationRunning;
        acquisition.AngleCalibrationReading = at == 1 ? Q : at == -1 ? S : 0.0;
        if (onFrame) onFrame();
    }
    double Seconds() { return (clock.TickCount() - start) / 1000.0; }

    TAcquisitionState acquisition;
    TLinkState link;
    TFakeClock clock;
    TTestDispatcher dispatcher{&clock};
    uint64_t start = clock.TickCount();
    double Q = 4.5, S = -4.5;
    int position = 0;
    int framesServed = 0;
    bool runningDuringWaits = true;
    double zeroedAtSecond = -1;
    std::vector<std::pair<int, double>> turns;
    std::string rLabel, betaLabel;
    std::function<void()> onFrame;
    std::vector<std::string> ui;
};

TEST_F(RotaryCalibrationTest, StepsTheTableEachWayServingTheWindowAndReadsAtEachPosition) {
    Q = 4.41;
    S = -4.62;
    TRotaryLinkControl control = MakeControl();
    ASSERT_TRUE(control.CalibrateRotaryLink());

    EXPECT_EQ(zeroedAtSecond, 0.0);
    EXPECT_EQ(turns, (std::vector<std::pair<int, double>>{{1, 1.0}, {-2, 6.0}, {1, 11.0}}));
    EXPECT_EQ(Seconds(), 15.0);
    EXPECT_EQ(framesServed, 3);  // each turn's frame, within the wait after it
    EXPECT_TRUE(runningDuringWaits);
    EXPECT_FALSE(acquisition.RotaryCalibrationRunning);
    EXPECT_TRUE(link.ReadingValid);
    const TRotaryGeometry g = acquisition.RotaryGeometry();
    const TRotaryCalibrationResult expected = EvaluateRotaryCalibration(Q, S);
    EXPECT_EQ(g.Radius, expected.Radius);
    EXPECT_EQ(g.StartAngle, expected.Beta);
    EXPECT_EQ(rLabel, expected.RLabel);
    EXPECT_EQ(betaLabel, expected.BetaLabel);
}

TEST_F(RotaryCalibrationTest, ARefusedCalibrationLeavesTheLinkAndGeometryAndShowsTheRawReadings) {
    Q = 4.3;
    S = -4.5;
    link.ReadingValid = false;
    TRotaryLinkControl control = MakeControl();
    EXPECT_FALSE(control.CalibrateRotaryLink());
    EXPECT_FALSE(link.ReadingValid);
    EXPECT_EQ(acquisition.RotaryGeometry().Radius, TRotaryGeometry{}.Radius);
    EXPECT_EQ(acquisition.RotaryGeometry().StartAngle, TRotaryGeometry{}.StartAngle);
    EXPECT_FALSE(acquisition.RotaryCalibrationRunning);
    TFormatSettings fs;
    fs.DecimalSeparator = '.';
    EXPECT_EQ(EvaluateRotaryCalibration(4.3, -4.5, fs).RLabel, "4.30000");
    EXPECT_EQ(EvaluateRotaryCalibration(4.3, -4.5, fs).BetaLabel, "-4.50000");
}

TEST(RotaryCalibrationRule, AcceptanceAndGeometryAgreeWithTheModel) {
    const std::vector<std::pair<double, double>> cases = {
        {4.5, -4.5},  {4.5, -4.3},   {4.5, -4.7},   {-4.5, 4.3},  {-4.5, 4.7},   {4.3, -4.5},     {4.7, -4.5},
        {-4.3, 4.5},  {-4.7, 4.5},   {4.5, 4.5},    {-4.5, -4.5}, {4.5, 0.0},    {0.0, -4.5},     {4.29, -4.5},
        {4.5, -4.71}, {4.69, -4.31}, {-4.31, 4.69}, {4.4, -4.6},  {-4.62, 4.41}, {4.301, -4.699}, {4.5, -4.2999},
    };
    std::ostringstream in;
    in.precision(17);
    for (const auto& [q, s] : cases) in << q << ' ' << s << '\n';
    const auto out = test::RunCommandWithInput(
        std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/rotary_calibration_oracle.py'", in.str());
    ASSERT_EQ(out.ExitCode, 0) << out.Out;

    TFormatSettings fs;
    fs.DecimalSeparator = '.';
    std::istringstream lines(out.Out);
    int accepted = 0;
    for (const auto& [q, s] : cases) {
        SCOPED_TRACE(std::to_string(q) + " " + std::to_string(s));
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, '|');) f.push_back(x);
        ASSERT_GE(f.size(), 3u);
        const int valid = std::stoi(f[0]);
        const TRotaryCalibrationResult r = EvaluateRotaryCalibration(q, s, fs);
        ASSERT_EQ(r.Valid, valid == 1);
        if (valid == 1) {
            ++accepted;
            ASSERT_EQ(f.size(), 5u);
            const double beta = std::stod(f[1]), radius = std::stod(f[2]);
            // The constants are given to 12 decimals; the model takes them exact.
            EXPECT_NEAR(r.Beta, beta, 1e-9);
            EXPECT_NEAR(r.Radius, radius, 1e-9 * std::fabs(radius));
            EXPECT_EQ(r.RLabel, f[3]);
            EXPECT_EQ(r.BetaLabel, f[4]);
        } else {
            EXPECT_EQ(r.RLabel, f[1]);
            EXPECT_EQ(r.BetaLabel, f[2]);
        }
    }
    EXPECT_EQ(accepted, 10);
}

TEST_F(RotaryCalibrationTest, WithAValidReadingTheLinkButtonOnlySwitchesTheLinkOff) {
    link.ReadingValid = true;
    link.RotaryTurns = 3;
    TRotaryLinkControl control = MakeControl();
    control.LinkButtonClick();
    EXPECT_FALSE(link.ReadingValid);
    EXPECT_TRUE(turns.empty());
    EXPECT_EQ(Seconds(), 0.0);
    EXPECT_EQ(link.RotaryTurns.load(), 3);
    EXPECT_EQ(ui, (std::vector<std::string>{"button off", "glyph on", "steps on", "reenter", "button on"}));
}

TEST_F(RotaryCalibrationTest, WithoutAValidReadingTheLinkButtonCalibratesAndStartsTheCountAfresh) {
    link.RotaryTurns = 3;
    TRotaryLinkControl control = MakeControl();
    control.LinkButtonClick();
    EXPECT_TRUE(link.ReadingValid);
    EXPECT_EQ(turns.size(), 3u);
    EXPECT_EQ(link.RotaryTurns.load(), 0);
    EXPECT_EQ(ui, (std::vector<std::string>{"button off", "glyph off", "steps off", "reenter", "button on"}));

    // A refused calibration changes nothing but the fresh run.
    link.ReadingValid = false;
    link.RotaryTurns = 2;
    Q = 4.8;
    ui.clear();
    control.LinkButtonClick();
    EXPECT_FALSE(link.ReadingValid);
    EXPECT_EQ(link.RotaryTurns.load(), 2);
    EXPECT_EQ(ui, (std::vector<std::string>{"button off", "glyph off", "reenter", "button on"}));
}

TEST(RotaryLinkGlyph, LoadsItsImageOnlyWhenTheStateChanges) {
    std::vector<int> loads;
    TRotaryLinkGlyph glyph([&](int image) { loads.push_back(image); });
    for (bool on : {false, false, true, true, true, false, true}) glyph.Set(on);
    EXPECT_EQ(loads, (std::vector<int>{0, 1, 0, 1}));
}

// The waits serve the window; a close or a page change among what comes
// must wait for the calibration, or the page would be freed under it.
TEST_F(RotaryCalibrationTest, CloseAndPageChangeDuringTheWaitsAreCarriedOutAfterIt) {
    TRotaryLinkControl control = MakeControl();
    std::vector<std::string> done;
    bool freedDuringWait = false;
    onFrame = [&] {
        if (framesServed == 2) {
            control.RunWhenFree([&] { done.push_back("page change"); });
            control.RunWhenFree([&] { done.push_back("close"); });
        }
        freedDuringWait = freedDuringWait || !done.empty();
    };
    EXPECT_TRUE(control.CalibrateRotaryLink());
    EXPECT_FALSE(freedDuringWait);
    EXPECT_EQ(done, (std::vector<std::string>{"page change", "close"}));
    EXPECT_FALSE(control.Calibrating());
    EXPECT_FALSE(acquisition.RotaryCalibrationRunning);

    control.RunWhenFree([&] { done.push_back("now"); });  // nothing running: at once
    EXPECT_EQ(done.back(), "now");
}

// Quitting the program during a wait ends the calibration at once, refused,
// and the quit still reaches the main loop.
TEST_F(RotaryCalibrationTest, TheQuitEndsTheCalibrationRefused) {
    onFrame = [&] {
        if (framesServed == 1) dispatcher.PostMessage(kQuitMessage);
    };
    TRotaryLinkControl control = MakeControl();
    EXPECT_FALSE(control.CalibrateRotaryLink());
    EXPECT_EQ(turns.size(), 1u);
    EXPECT_LT(Seconds(), 6.0);
    EXPECT_FALSE(link.ReadingValid);
    EXPECT_FALSE(acquisition.RotaryCalibrationRunning);
    EXPECT_FALSE(control.Calibrating());
    dispatcher.ProcessPending();
    EXPECT_TRUE(dispatcher.QuitReceived());
}

}  // namespace
}  // namespace qmx
