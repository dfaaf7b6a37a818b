// Straightness sampling on scripted runs: stations taken when their time has
// run out (wherever the reflector is), by the operator, up to the station
// limit; 3D lines settled automatically with the current side channels, or
// timed and manual with the side channels smoothed over the last three
// seconds. The 100 ms averaging timer ticks between samples as scripted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "evaluation/positioning_readings.h"
#include "evaluation/recording_positioning_view.h"
#include "evaluation/straightness.h"
#include "modes/sampling/straightness_sampling.h"
#include "sampling_fixture.h"

namespace qmx::test {
namespace {

class StraightnessSampling : public SamplingFixture {
protected:
    StraightnessSampling() {
        measurement.ClearStraightnessCycles();
        settings.Options.BaseLength = 100;
    }

    TStraightnessSampling& Handler(TPageHandlerKind kind) {
        handler = std::make_unique<TStraightnessSampling>(kind, measurement, session, pages, language, clock,
                                                          [this] { return settings; });
        return *handler;
    }

    // A tick of the averaging timer, the beam position as its input.
    void Tick() {
        AveragingTimerTick(session, beamX, beamY);
        ++ticks;
    }

    struct TStation {
        int Sample = 0;  // the sample that took it
        int Tick = 0;  // ticks so far
        double Value = 0;
    };
    // Runs samples until done() holds (or limit samples), perTick samples
    // between two ticks; value(n) gives sample n's value. Notes where each
    // station was taken and where its wait began.
    void Run(TStraightnessSampling& h, int perTick, const std::function<double(int)>& value,
             const std::function<bool()>& done, int limit = 100000, const std::function<bool(int)>& trigger = {}) {
        for (int n = 0; n < limit && !done(); ++n) {
            if (n > 0 && n % perTick == 0) Tick();
            const size_t before = pages.Calls.size();
            const double v = value(n);
            pauses += Sample(h, v, trigger && trigger(n), channelX, channelY) ? 1 : 0;
            EXPECT_FALSE(fields.Triggered);
            for (size_t c = before; c < pages.Calls.size(); ++c) {
                if (pages.Calls[c].rfind("PointShown", 0) == 0) stations.push_back({n, ticks, v});
                if (pages.Calls[c].rfind("Message(InfoPrzesOdb", 0) == 0) waits.push_back(ticks);
            }
        }
    }

    const TPunkt& Line() { return run.CurrentCycles[0].Punkt; }

    TStraightnessRun run;
    TStraightnessMeasurement measurement{run, units};
    TUnitSettings units;
    TRecordingPositioningView positioningView;
    TPositioningRun positioningRun;
    TPositioningSession session{state, positioningRun, positioningView.Parts()};
    TStraightnessSamplingSettings settings;
    std::unique_ptr<TStraightnessSampling> handler;
    double beamX = 0, beamY = 0, channelX = 0, channelY = 0;
    int ticks = 0, pauses = 0;
    std::vector<TStation> stations;
    std::vector<int> waits;  // ticks when each station's wait began
};

std::string ModeName(const ::testing::TestParamInfo<TAcceptanceMode>& info) {
    switch (info.param) {
        case TAcceptanceMode::Automatic: return "Automatic";
        case TAcceptanceMode::Timed: return "Timed";
        default: return "Manual";
    }
}

class StraightnessLine : public StraightnessSampling, public ::testing::WithParamInterface<TAcceptanceMode> {};

// Automatic acceptance has no stability test on these lines: it is timed too.
TEST_P(StraightnessLine, StationsAreTakenWhenTheirTimeRunsOutWhereverTheReflectorIs) {
    const TAcceptanceMode mode = GetParam();
    settings.Options.Method = smWollaston;
    settings.Acceptance = mode;
    settings.Time = 1.4;  // whole seconds: 10 ticks
    TStraightnessSampling& h = Handler(TPageHandlerKind::Straightness);
    // The reflector never stands still: the reading climbs every sample.
    Run(
        h, 3, [](int n) { return 7.0 * n; }, [&] { return stations.size() == 4; });
    ASSERT_EQ(stations.size(), 4u);
    ASSERT_EQ(waits.size(), 4u);
    for (size_t k = 0; k < stations.size(); ++k) {
        SCOPED_TRACE(k);
        // The wait is the time, then the half-second pause before the next.
        EXPECT_EQ(stations[k].Tick - waits[k], 10);
        if (k + 1 < waits.size()) {
            EXPECT_EQ(waits[k + 1] - stations[k].Tick, 5);
        }
        // Wollaston lines keep the reading in micrometres at the station.
        EXPECT_DOUBLE_EQ(Line()[int(k)].Xa * 1000, stations[k].Value);
        EXPECT_DOUBLE_EQ(Line()[int(k)].Dystans, 100.0 * double(k));
    }
    EXPECT_EQ(pages.Count("TimeBar(10,10)"), 4);
    EXPECT_EQ(pages.Count("Beep"), 4);
    EXPECT_EQ(pages.Count("Message(InfoPunktZalicz,3)"), 1);
    // The bar followed the countdown down to the last station's 0.
    EXPECT_EQ(pages.BarPosition, 0);
    EXPECT_EQ(pauses, 0);
}
INSTANTIATE_TEST_SUITE_P(NotManual, StraightnessLine,
                         ::testing::Values(TAcceptanceMode::Timed, TAcceptanceMode::Automatic), ModeName);

TEST_F(StraightnessSampling, ManualStationsWaitForTheOperatorAndIgnoreTriggersOfThePause) {
    settings.Options.Method = smWollaston;
    settings.Acceptance = TAcceptanceMode::Manual;
    settings.Time = 1;
    TStraightnessSampling& h = Handler(TPageHandlerKind::Straightness);
    // Triggers at samples 40 and 41 (the second falls into the pause) and 200.
    const std::vector<int> pressed{40, 41, 200};
    const auto trigger = [&](int n) { return std::find(pressed.begin(), pressed.end(), n) != pressed.end(); };
    Run(
        h, 3, [](int n) { return double(n); }, [] { return false; }, 300, trigger);
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(stations[0].Sample, 40);
    EXPECT_EQ(stations[1].Sample, 200);
    EXPECT_DOUBLE_EQ(Line()[1].Xa * 1000, 200.0);
    // The time bar does not follow the countdown under manual acceptance.
    EXPECT_EQ(pages.BarPositionCount, 0);
    // The messages of each new station were let through to the window.
    EXPECT_EQ(pages.ProcessMessagesCount, 3);
}

TEST_F(StraightnessSampling, ALineHoldsAtMost1023StationsAndTheMessageNames1024) {
    settings.Options.Method = smPitchYaw;
    settings.Time = 0;  // each station at once
    TStraightnessSampling& h = Handler(TPageHandlerKind::Straightness);
    bool running = true;
    pages.OnFinish = [&] { running = false; };
    Run(
        h, 1, [](int n) { return double(n % 50); }, [&] { return !running; });
    ASSERT_FALSE(running);
    EXPECT_EQ(Line().Count(), 1023);
    EXPECT_EQ(stations.size(), 1023u);
    EXPECT_EQ(pages.Count("FinishStraightnessMeasurement"), 1);
    EXPECT_EQ(pages.Count("Error(ErrZaDuzLiczPunkt,1024)"), 1);
    EXPECT_EQ(pages.Calls.back(), "Error(ErrZaDuzLiczPunkt,1024)");
    const int calls = int(pages.Calls.size());
    Run(
        h, 1, [](int) { return 1.0; }, [] { return false; }, 50);
    EXPECT_EQ(Line().Count(), 1023);
    EXPECT_EQ(int(pages.Calls.size()), calls);
}

// A smaller limit from the settings (a short run's test) ends the line there
// alike, the message naming one more.
TEST_F(StraightnessSampling, ASmallerLimitFromTheSettingsEndsTheLineThere) {
    settings.Time = 0;
    settings.StationLimit = 5;
    TStraightnessSampling& h = Handler(TPageHandlerKind::Straightness);
    bool running = true;
    pages.OnFinish = [&] { running = false; };
    Run(
        h, 1, [](int n) { return double(n); }, [&] { return !running; });
    ASSERT_FALSE(running);
    EXPECT_EQ(Line().Count(), 5);
    EXPECT_EQ(pages.Count("Error(ErrZaDuzLiczPunkt,6)"), 1);
    EXPECT_EQ(pages.Calls.back(), "Error(ErrZaDuzLiczPunkt,6)");
}

// ---- 3D lines ---------------------------------------------------------------------------

// The axis moves on by 0.05 mm a sample to each next station and stands there
// for 80 samples; stations at 0.5 mm apart.
double StationScript(int n) {
    const int perStation = 10 + 80;
    const int k = n / perStation, i = n % perStation;
    const double from = 0.5 * k;
    return i < 10 ? from + 0.05 * (i + 1) : from + 0.5;
}

TEST_F(StraightnessSampling, AutomaticStationsOf3DLinesStoreTheCurrentSideChannels) {
    settings.Acceptance = TAcceptanceMode::Automatic;
    settings.PointCheckNumber = 10;
    settings.Options.Method = sm3D;
    TStraightnessSampling& h = Handler(TPageHandlerKind::Straightness3D);
    channelX = 0.011;
    channelY = -0.022;
    beamX = 0.3;  // what the averaging timer would smooth towards
    beamY = 0.4;
    Run(h, 4, StationScript, [&] { return stations.size() == 3; });
    ASSERT_EQ(stations.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(Line()[k].Dystans, 0.5 * (k + 1));
        EXPECT_EQ(Line()[k].Xr, 0.011);
        EXPECT_EQ(Line()[k].Xa, -0.022);
    }
    // Each settle sample asked for the 50 ms pause: ten per station.
    EXPECT_GE(pauses, 30);
}

TEST_F(StraightnessSampling, AutomaticStationsOf3DLinesAfterStepMovesAreAllTaken) {
    settings.Acceptance = TAcceptanceMode::Automatic;
    settings.PointCheckNumber = 10;
    settings.Options.Method = sm3D;
    TStraightnessSampling& h = Handler(TPageHandlerKind::Straightness3D);
    // Steps of 0.15 mm in one sample, then standing: the settle count of a
    // station does not carry over into the next one.
    Run(
        h, 4, [](int n) { return 0.15 * (n / 30); }, [&] { return stations.size() == 5; }, 400);
    ASSERT_EQ(stations.size(), 5u);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(Line()[k].Dystans, 0.15 * (k + 1), 1e-12) << k;
}

class Straightness3DWaits : public StraightnessSampling, public ::testing::WithParamInterface<TAcceptanceMode> {};

TEST_P(Straightness3DWaits, StationsStoreTheSideChannelsSmoothedOverTheLastThreeSeconds) {
    const TAcceptanceMode mode = GetParam();
    settings.Acceptance = mode;
    settings.Time = 1;  // wait 4 s: 1 s, then 3 s of averaging
    settings.Options.Method = sm3D;
    TStraightnessSampling& h = Handler(TPageHandlerKind::Straightness3D);
    channelX = 0.011;
    channelY = -0.022;
    beamX = 0.3;
    beamY = 0.4;
    // The operator presses at sample 20 and, for the second station, at 400.
    const auto trigger = [&](int n) { return mode == TAcceptanceMode::Manual && (n == 20 || n == 400); };
    Run(
        h, 4, [](int n) { return 1.0 + 0.001 * n; }, [&] { return stations.size() == 2; }, 2000, trigger);
    ASSERT_EQ(stations.size(), 2u);
    // Taken when the averaging begins, then 30 ticks of 0.95 old + 0.05 new.
    const double f = std::pow(0.95, 30);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(Line()[k].Xr, beamX + (channelX - beamX) * f, 1e-12);
        EXPECT_NEAR(Line()[k].Xa, beamY + (channelY - beamY) * f, 1e-12);
        EXPECT_DOUBLE_EQ(Line()[k].Dystans, stations[size_t(k)].Value);
    }
    EXPECT_EQ(pages.Count("ShowAveragingLabel") > 0, true);
    EXPECT_EQ(pauses, 0);
    if (mode == TAcceptanceMode::Manual) {
        // 40 ticks from the press to the station.
        EXPECT_EQ(stations[1].Sample, 400 + 40 * 4);
        EXPECT_EQ(pages.Count("HideAcceptButton"), 2);
        EXPECT_EQ(pages.Count("ShowAcceptButton"), 2);
        EXPECT_EQ(pages.Count("ShowTimeBar"), 2);
        EXPECT_EQ(pages.Count("HideTimeBar"), 2);
    } else {
        // The wait, the pause, the next wait: 40 + 5 + 40 ticks.
        EXPECT_EQ(stations[1].Tick - stations[0].Tick, 45);
    }
}
INSTANTIATE_TEST_SUITE_P(TimedAndManual, Straightness3DWaits,
                         ::testing::Values(TAcceptanceMode::Timed, TAcceptanceMode::Manual), ModeName);

}  // namespace
}  // namespace qmx::test
