// The signal thread: values of every measurement kind against an independent
// oracle, the device state from the status word, the count filter, the hand-
// over to the page handlers, the trigger latch, link-loss counting under a
// stepped fake clock, the rotary table following the angle, and stopping.
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_comm.h"
#include "link/acquisition_state.h"
#include "link/connection.h"
#include "link/frame_subscription.h"
#include "link/meteo.h"
#include "link/page_handler.h"
#include "link/recording_page_handler.h"
#include "link/rotary_link.h"
#include "link/signal_thread.h"
#include "platform/rtl/dispatcher.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

constexpr double kLambda = 632.9912526;

std::string RunSignalOracle(const std::string& input) {
    return RunCommandWithInput(std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/signal_oracle.py'", input).Out;
}

struct TOracleCase {
    TValueInputs In;
    int32_t Turns = 0;
};

// ---- ComputeValue ---------------------------------------------------------------------

TEST(ComputeValue, EveryKindAgreesWithTheOracle) {
    std::vector<TOracleCase> cases;
    auto base = [] {
        TValueInputs in;
        in.Wavelength = kLambda * 0.99972811;
        return in;
    };
    // Hand-picked corners.
    for (uint8_t kind = 0; kind <= 4; ++kind)
        for (int32_t f : {5, 6, 21, 22, 9})
            for (int res = 0; res <= 1; ++res)
                for (int type = 0; type <= 1; ++type)
                    for (bool minus : {false, true}) {
                        TOracleCase c;
                        c.In = base();
                        c.In.Kind = kind;
                        c.In.FrameCommand = f;
                        c.In.Count = 123456.5;
                        c.In.OpticsResolution = res;
                        c.In.OpticsType = type;
                        c.In.SignMinus = minus;
                        c.In.DistanceStartPoint = 12.5;
                        cases.push_back(c);
                    }
    // Angles: plain, rotary with and without a valid link, turns, calibration,
    // and arguments outside the arcsine's range.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> count(-4e7, 4e7);
    std::uniform_real_distribution<double> beta(-0.5, 0.5);
    for (int i = 0; i < 300; ++i) {
        TOracleCase c;
        c.In = base();
        c.In.Kind = uint8_t(i % 5);
        c.In.FrameCommand = std::array<int32_t, 4>{5, 6, 21, 22}[size_t(i / 5 % 4)];
        c.In.Count = count(rng);
        c.In.OpticsResolution = (i / 20) % 2;
        c.In.OpticsType = (i / 40) % 2;
        c.In.SignMinus = (i / 3) % 2;
        c.In.DistanceStartPoint = (i % 7) - 3.25;
        c.In.WollastonCoeff = 31.0 + i % 4;
        c.In.AngularOpticsCoeff = 50.8 - i % 3;
        c.In.RotaryMode = (i / 2) % 2;
        c.In.RotaryCalibrationRunning = i % 17 == 0;
        c.In.RotaryLinkValid = (i / 6) % 2;
        c.In.Geometry = {51.0 + i % 9, beta(rng)};
        c.Turns = (i % 11) - 5;
        cases.push_back(c);
    }

    std::ostringstream input;
    input.precision(17);
    for (const auto& c : cases) {
        const auto& in = c.In;
        input << int(in.Kind) << ' ' << in.FrameCommand << ' ' << in.Count << ' ' << in.Wavelength << ' '
              << in.OpticsResolution << ' ' << in.OpticsType << ' ' << int(in.SignMinus) << ' ' << in.DistanceStartPoint
              << ' ' << in.WollastonCoeff << ' ' << in.AngularOpticsCoeff << ' ' << int(in.RotaryMode) << ' '
              << int(in.RotaryCalibrationRunning) << ' ' << in.Geometry.Radius << ' ' << in.Geometry.StartAngle << ' '
              << int(in.RotaryLinkValid) << ' ' << c.Turns << '\n';
    }
    const std::string out = RunSignalOracle(input.str());
    std::istringstream lines(out);
    std::string line;
    size_t i = 0, angles = 0, outOfRange = 0;
    for (; std::getline(lines, line) && i < cases.size(); ++i) {
        const auto& c = cases[i];
        const int32_t turns = c.Turns;
        const TValueResult r = ComputeValue(c.In, [turns](double v) { return v + 18000.0 * turns; });
        SCOPED_TRACE("case " + std::to_string(i) + ": " + line);
        if (line.rfind("cal ", 0) == 0) {
            ASSERT_FALSE(r.Value.has_value());
            ASSERT_TRUE(r.CalibrationReading.has_value());
            EXPECT_NEAR(*r.CalibrationReading, std::stod(line.substr(4)),
                        1e-12 * std::fabs(*r.CalibrationReading) + 1e-15);
            continue;
        }
        ASSERT_TRUE(r.Value.has_value());
        const double want = std::stod(line);
        EXPECT_NEAR(*r.Value, want, 1e-11 * std::fabs(want) + 1e-12);
        if (c.In.Kind == mkAngle) {
            ++angles;
            if (want == 0.0 || std::fabs(want) == 18000.0 * std::abs(turns)) ++outOfRange;
        }
    }
    EXPECT_EQ(i, cases.size()) << "the oracle answered " << i << " cases";
    EXPECT_GT(angles, 50u);
}

TEST(ComputeValue, WorkedValues) {
    // 4,000,000 counts of a quarter wavelength are 1,000,000 wavelengths.
    TValueInputs in;
    in.Wavelength = kLambda;
    in.FrameCommand = 5;
    in.Count = 4e6;
    EXPECT_NEAR(*ComputeValue(in).Value, 632.9912526, 1e-9);
    in.DistanceStartPoint = 100.0;
    in.SignMinus = true;
    EXPECT_NEAR(*ComputeValue(in).Value, 100.0 - 632.9912526, 1e-9);  // start point after the sign
    // Second-line heads count in 0.1 nm and skip the resolution division ...
    in = TValueInputs{};
    in.FrameCommand = 21;
    in.Count = 1e7;  // 1 mm
    in.OpticsResolution = 1;
    EXPECT_NEAR(*ComputeValue(in).Value, 1.0, 1e-12);
    // ... but not for angles: 1 mm / 16 over a 50.8 mm base.
    in.Kind = mkAngle;
    EXPECT_NEAR(*ComputeValue(in).Value, std::asin(1.0 / 16 / 50.8) * 206264.8, 1e-9);
    // An arcsine argument beyond 1 gives 0.
    in.Count = 1e9;  // 100 mm / 16 over 50.8 mm: 6.25 / 50.8 < 1; use more
    in.Count = 1e11;
    EXPECT_EQ(*ComputeValue(in).Value, 0.0);
    // Velocity: count 6 at 0.1 nm per count with command 22.
    in = TValueInputs{};
    in.Kind = mkVelocity;
    in.FrameCommand = 22;
    in.Count = 1e4;  // 1 µm -> 1 mm/s as the head reports it per millisecond
    EXPECT_NEAR(*ComputeValue(in).Value, 1.0, 1e-12);
}

TEST(ComputeValue, RotaryTurnsOnlyWithValidLinkAndOutsideCalibration) {
    TValueInputs in;
    in.Kind = mkAngle;
    in.FrameCommand = 21;
    in.RotaryMode = true;
    in.Count = 1e6;  // 0.1 mm at r = 51
    const double plain = -std::asin(0.1 / 51.0) * 206264.8;
    int calls = 0;
    auto follow = [&calls](double v) {
        ++calls;
        return v + 18000.0;
    };
    EXPECT_NEAR(*ComputeValue(in, follow).Value, plain, 1e-9);
    EXPECT_EQ(calls, 0);
    in.RotaryLinkValid = true;
    EXPECT_NEAR(*ComputeValue(in, follow).Value, plain + 18000.0, 1e-9);
    EXPECT_EQ(calls, 1);
    in.RotaryCalibrationRunning = true;
    const TValueResult r = ComputeValue(in, follow);
    EXPECT_FALSE(r.Value.has_value());
    EXPECT_NEAR(*r.CalibrationReading, 0.1, 1e-15);
    EXPECT_EQ(calls, 1);
}

TEST(SmoothValue, StepsBelowTheLimitAreSmoothed) {
    EXPECT_DOUBLE_EQ(SmoothValue(107, 100, 0.1, 8), 100.7);
    EXPECT_DOUBLE_EQ(SmoothValue(108, 100, 0.1, 8), 108);
    EXPECT_DOUBLE_EQ(SmoothValue(92.5, 100, 0.1, 8), 99.25);
    EXPECT_DOUBLE_EQ(SmoothValue(227, 100, 0.1, 128), 112.7);
    EXPECT_DOUBLE_EQ(SmoothValue(105, 100, 1.0, 8), 105);
}

// ---- device state ---------------------------------------------------------------------

struct TStateCase {
    const char* Name;
    uint16_t Status;
    bool Znr = false;
    int32_t Page = pgPositioning;
    bool HeadReady = true;
    bool RotaryConnected = true;
    bool RotaryMode = false;
    bool RotaryValid = true;
    uint8_t StraightnessMethod = 0;
    bool IgnoreLevel = false;
    bool IgnoreSpeed = false;
    bool Xyz = false;
    // expected
    int State;  // -1: left as it is
    bool Active;
    bool Stop;
    int Cause = -1;  // what a stop names, when not State (a later condition shown over it)
};

class DeviceStateTable : public ::testing::TestWithParam<TStateCase> {};

TEST_P(DeviceStateTable, FollowsTheStatusWord) {
    const TStateCase& c = GetParam();
    TLinkState link;
    TFakeClock clock;
    TTestDispatcher dispatcher(&clock);
    TLinkConnection conn(link, dispatcher, clock, {});
    link.StatusWord = c.Status;
    link.ZnrHead = c.Znr;
    link.ReadingValid = c.RotaryValid;
    TDeviceInputs in;
    in.HeadReady = c.HeadReady;
    in.Page = c.Page;
    in.LaserStable = conn.IsLaserStable();
    in.SignalLevelOk = conn.IsSignalLevelOk();
    in.VelocityOk = conn.IsVelocityOk();
    in.StabilizationWarning = conn.IsStabilizationWarning();
    in.HeadOn = conn.IsHeadOn();
    in.SignalLevelIgnore = c.IgnoreLevel;
    in.OverspeedIgnore = c.IgnoreSpeed;
    in.XyzReadout = c.Xyz;
    in.StraightnessMethod = c.StraightnessMethod;
    in.RotaryConnected = c.RotaryConnected;
    in.RotaryLinkValid = conn.IsReadingValid();
    in.RotaryMode = c.RotaryMode;
    const TDeviceVerdict v = CheckDeviceState(in);
    if (c.State < 0) {
        EXPECT_FALSE(v.State.has_value());
    } else {
        ASSERT_TRUE(v.State.has_value());
        EXPECT_EQ(int(*v.State), c.State);
        EXPECT_EQ(v.Condition, c.State != 0 && c.HeadReady);
    }
    EXPECT_EQ(v.Active, c.Active);
    EXPECT_EQ(v.StopMeasurement, c.Stop);
    if (c.Stop) EXPECT_EQ(int(v.StopCause), c.Cause >= 0 ? c.Cause : c.State);
    EXPECT_EQ(v.NoLink, !c.HeadReady);
}

// Status bits: 0x0001 laser stable, 0x0008 level ok, 0x0100 overspeed,
// 0x0800 stabilisation warning, 0x1000 head on (second-line heads only).
INSTANTIATE_TEST_SUITE_P(
    Signal, DeviceStateTable,
    ::testing::Values(
        TStateCase{.Name = "AllGood", .Status = 0x0009, .State = 0, .Active = true, .Stop = false},
        TStateCase{.Name = "LevelLow", .Status = 0x0001, .State = 6, .Active = false, .Stop = true},
        TStateCase{.Name = "Overspeed", .Status = 0x0109, .State = 5, .Active = false, .Stop = true},
        TStateCase{.Name = "LevelLowAndOverspeed", .Status = 0x0101, .State = 8, .Active = false, .Stop = true},
        TStateCase{.Name = "StabilizationWarning", .Status = 0x0809, .State = 4, .Active = true, .Stop = false},
        TStateCase{
            .Name = "WarningAfterLowLevel", .Status = 0x0801, .State = 4, .Active = true, .Stop = true, .Cause = 6},
        TStateCase{.Name = "NotStabilised", .Status = 0x0008, .State = 3, .Active = false, .Stop = true},
        TStateCase{.Name = "NotStabilisedBeatsWarning", .Status = 0x0808, .State = 3, .Active = false, .Stop = true},
        TStateCase{.Name = "ZnrHeadOff", .Status = 0x0009, .Znr = true, .State = 2, .Active = false, .Stop = true},
        TStateCase{.Name = "ZnrHeadOn", .Status = 0x1009, .Znr = true, .State = 0, .Active = true, .Stop = false},
        TStateCase{.Name = "Straightness3DKeepsRunningOnLowLevel",
                   .Status = 0x0101,
                   .Page = pgStraightness,
                   .StraightnessMethod = 2,
                   .State = 0,
                   .Active = true,
                   .Stop = false},
        TStateCase{.Name = "OtherStraightnessStops",
                   .Status = 0x0001,
                   .Page = pgStraightness,
                   .StraightnessMethod = 1,
                   .State = 6,
                   .Active = false,
                   .Stop = true},
        TStateCase{
            .Name = "LevelIgnored", .Status = 0x0001, .IgnoreLevel = true, .State = 0, .Active = true, .Stop = false},
        TStateCase{.Name = "OverspeedIgnored",
                   .Status = 0x0109,
                   .IgnoreSpeed = true,
                   .State = 0,
                   .Active = true,
                   .Stop = false},
        TStateCase{.Name = "XyzReadoutIgnoresBoth",
                   .Status = 0x0101,
                   .Page = pgReadout,
                   .Xyz = true,
                   .State = 0,
                   .Active = true,
                   .Stop = false},
        TStateCase{.Name = "RotaryTableNotConnected",
                   .Status = 0x0009,
                   .RotaryConnected = false,
                   .State = 9,
                   .Active = true,
                   .Stop = false},
        TStateCase{.Name = "RotaryLinkLost",
                   .Status = 0x0009,
                   .RotaryMode = true,
                   .RotaryValid = false,
                   .State = 10,
                   .Active = true,
                   .Stop = false},
        TStateCase{.Name = "RotaryLinkLostOutsideRotaryMode",
                   .Status = 0x0009,
                   .RotaryValid = false,
                   .State = 0,
                   .Active = true,
                   .Stop = false},
        TStateCase{
            .Name = "HeadNotReady", .Status = 0x0009, .HeadReady = false, .State = 1, .Active = false, .Stop = true},
        TStateCase{.Name = "ServicePageOnlyActivates",
                   .Status = 0x0000,
                   .Page = pgService,
                   .State = -1,
                   .Active = true,
                   .Stop = false}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- the thread under a stepped clock -----------------------------------------------------

// The signal thread with its link state, a manual fake clock the test steps
// and the test thread as the window thread.
class SignalRig {
public:
    SignalRig() {
        acq.HeadReady = true;
        acq.ProgramMode = pgPositioning;
        link.VacuumWavelength = kLambda;
        link.LinkConnected = true;
        conn.WyslijRamke = [this](int, int command, int, int) {
            sentCommands.push_back(command);
            return true;
        };
        conn.StopLinkThreads = [this] { ++linkStops; };
        reader.Display.OnLinkLost = [this] { ++linkLostPosts; };
        reader.Display.ShowFrame = [this](const TSignalFrameView& v) { frames.push_back(v); };
        reader.Display.RepaintStatus = [this](int32_t, uint8_t s) { repaints.push_back(s); };
        reader.Display.ReadoutTrigger = [this] { ++readoutTriggers; };
        reader.SetPageHandler(TPageHandlerKind::PositioningLinear, &handler);
        rotaryClient.SetState(csIdle);
    }
    ~SignalRig() {
        reader.ZatrzymajOdczytSygnalu();
        dispatcher.ProcessPending();
    }

    // Pumps the window thread until the signal thread has begun its n-th
    // blocking wait (or has ended).
    bool AwaitWaits(uint64_t n) {
        return dispatcher.RunUntil([&] { return clock.WaitCount() >= n || !reader.Running(); }, 5000);
    }
    void Start() {
        waitsAtStart = clock.WaitCount();
        ASSERT_TRUE(reader.UruchomOdczytSygnalu());
        ASSERT_TRUE(AwaitWaits(waitsAtStart + 1));
    }
    // One missed wait: its 500 ms pass, then the 10 ms pause.
    void Miss() {
        const uint64_t n = clock.WaitCount();
        clock.Advance(kSignalWaitMs);
        ASSERT_TRUE(AwaitWaits(n + 1));
        if (!reader.Running()) return;
        clock.Advance(kSignalMissPauseMs);
        ASSERT_TRUE(AwaitWaits(n + 2));
    }
    // One frame; extraWaits: pauses the thread takes while processing it.
    // Frames come a delivery interval apart, so each reaches the window.
    void Frame(int32_t command, double count, uint16_t status = 0x0009, int32_t level = 200, int extraWaits = 0) {
        const uint64_t n = clock.WaitCount();
        clock.Advance(kFrameDeliveryIntervalMs);
        link.StoreRawSample(command, count, level, true);
        link.StatusWord = status;
        link.LinkEvents[leSampleProcessed].ResetEvent();
        link.LinkEvents[leMeasurementData].SetEvent();
        for (int k = 1; k <= extraWaits; ++k) {
            ASSERT_TRUE(AwaitWaits(n + uint64_t(k)));
            clock.Advance(kHandlerPauseMs);
        }
        ASSERT_TRUE(dispatcher.RunUntil([&] { return link.LinkEvents[leSampleProcessed].IsSet(); }, 5000));
        ASSERT_TRUE(AwaitWaits(n + 1 + uint64_t(extraWaits)));
        dispatcher.ProcessPending();  // what the frame handed over
    }
    // Changes the settings the thread computes with, as the window does.
    void Change(const std::function<void(TAcquisitionSettings&)>& change) {
        TAcquisitionSettings s = acq.Settings();
        change(s);
        acq.SetSettings(s);
    }
    // The restart frame and the first stable frame.
    void Arm() {
        Frame(5, 0);
        Frame(5, 0);
    }
    double Current() {
        std::lock_guard<std::mutex> lock(link.ValuesLock);
        return link.CurrentSample.Value;
    }
    double Filtered() {
        std::lock_guard<std::mutex> lock(link.ValuesLock);
        return link.CurrentSample.Filtered;
    }

    TLinkState link;
    TAcquisitionState acq;
    TCompensation compensation;
    TFakeClock clock{1000, 45000.5, TFakeClockMode::Manual};
    TTestDispatcher dispatcher;  // real time: the test thread pumps it
    TLinkConnection conn{link, dispatcher, clock, {}};
    TFakeCommClient rotaryClient{dispatcher};
    TRotaryLink rotary{link, dispatcher, rotaryClient};
    TSignalReader reader{link, acq, compensation, conn, dispatcher, clock, &rotary};
    TRecordingPageHandler handler;
    std::vector<int> sentCommands;
    std::vector<TSignalFrameView> frames;
    std::vector<uint8_t> repaints;
    int linkStops = 0;
    int linkLostPosts = 0;
    int readoutTriggers = 0;
    uint64_t waitsAtStart = 0;
};

void ExpectLinkLostState(SignalRig& rig) {
    rig.dispatcher.ProcessPending();
    EXPECT_EQ(rig.linkLostPosts, 1);
    EXPECT_FALSE(rig.acq.HeadReady);
    EXPECT_FALSE(rig.acq.Run.Running());
    EXPECT_FALSE(rig.link.LinkConnected);
    EXPECT_EQ(rig.acq.DeviceState, dsNoLink);
    // The thread never closes the link itself.
    EXPECT_EQ(rig.linkStops, 0);
    EXPECT_FALSE(rig.reader.Running());
}

TEST(SignalThreadLinkLoss, FiftyFirstMissAfterStart) {
    SignalRig rig;
    rig.acq.Run.Set(true);
    rig.Start();
    for (int i = 1; i <= 50; ++i) {
        rig.Miss();
        ASSERT_TRUE(rig.reader.Running()) << "lost after " << i;
    }
    rig.Miss();
    ExpectLinkLostState(rig);
    EXPECT_TRUE(rig.reader.Thread()->LinkLost());
}

TEST(SignalThreadLinkLoss, EleventhMissAfterAnyFrame) {
    SignalRig rig;
    rig.Start();
    for (int i = 0; i < 30; ++i) rig.Miss();
    rig.Frame(5, 0);
    for (int i = 1; i <= 10; ++i) {
        rig.Miss();
        ASSERT_TRUE(rig.reader.Running()) << "lost after " << i;
    }
    rig.Frame(5, 0);  // a frame reloads the count
    for (int i = 1; i <= 10; ++i) rig.Miss();
    ASSERT_TRUE(rig.reader.Running());
    rig.Miss();
    ExpectLinkLostState(rig);
}

TEST(SignalThreadLinkLoss, MissesWhileSplittingAreNotCounted) {
    SignalRig rig;
    rig.Start();
    rig.Frame(5, 0);
    for (int i = 0; i < 5; ++i) rig.Miss();
    rig.link.ParsingInProgress = true;
    for (int i = 0; i < 100; ++i) rig.Miss();
    ASSERT_TRUE(rig.reader.Running());
    rig.link.ParsingInProgress = false;
    for (int i = 0; i < 5; ++i) rig.Miss();
    ASSERT_TRUE(rig.reader.Running());
    rig.Miss();
    ExpectLinkLostState(rig);
}

TEST(SignalThreadLinkLoss, RestartAfterLossStartsAgainWithFiftyMisses) {
    SignalRig rig;
    rig.Start();
    rig.Frame(5, 0);
    for (int i = 0; i < 11; ++i) rig.Miss();
    ASSERT_FALSE(rig.reader.Running());
    rig.dispatcher.ProcessPending();
    rig.acq.HeadReady = true;
    rig.Start();
    for (int i = 0; i < 50; ++i) rig.Miss();
    EXPECT_TRUE(rig.reader.Running());
}

// ---- frames --------------------------------------------------------------------------

TEST(SignalThreadFrames, FirstStableFrameOnlyArms) {
    SignalRig rig;
    rig.acq.Run.Set(true);
    rig.Start();
    rig.Frame(5, 1000, 0x0008);  // restart frame
    rig.Frame(5, 1000, 0x0008);  // laser not stable: inactive, only level and device state
    EXPECT_EQ(rig.acq.DeviceState, dsLaserNotStable);
    EXPECT_EQ(rig.handler.CallCount(), 0u);
    EXPECT_FALSE(rig.acq.Run.Running());  // the unstable laser ended the run
    rig.acq.Run.Set(true);
    rig.Frame(5, 1000, 0x0009);  // first stable frame: arms
    EXPECT_EQ(rig.handler.CallCount(), 0u);
    EXPECT_EQ(rig.Current(), 0.0);
    rig.Frame(5, 1000, 0x0009);
    ASSERT_EQ(rig.handler.CallCount(), 1u);
    const TSignalFields f = rig.handler.Calls()[0];
    EXPECT_EQ(f.DetectState, 0);
    EXPECT_TRUE(f.RunStarted);
    EXPECT_NEAR(f.Value, 1000 / 4.0 * kLambda * 1e-6, 1e-12);
}

// The device check that ends a run tells the window once, and why, so that
// its copy of the run flag follows; with no run in progress it tells nothing.
TEST(SignalThreadFrames, DeviceStopTellsTheWindowOnce) {
    SignalRig rig;
    int stops = 0;
    std::vector<int> causes;
    rig.reader.Display.RunStopped = [&](uint8_t cause) {
        ++stops;
        causes.push_back(cause);
    };
    rig.acq.Run.Set(true);
    rig.Start();
    rig.Frame(5, 1000, 0x0008);  // restart frame
    rig.Frame(5, 1000, 0x0008);  // laser not stable: the run ends
    rig.Frame(5, 1000, 0x0008);
    EXPECT_FALSE(rig.acq.Run.Running());
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(causes, std::vector<int>{dsLaserNotStable});
    rig.Frame(5, 1000, 0x0009);
    EXPECT_EQ(stops, 1);
}

TEST(SignalThreadFrames, CountFilterSmoothsSmallStepsOnly) {
    SignalRig rig;
    rig.Change([](TAcquisitionSettings& s) { s.FilterCoeff = 0.1; });
    rig.Start();
    rig.Arm();
    rig.Frame(5, 1000);  // a jump of 1000 passes
    EXPECT_DOUBLE_EQ(rig.Filtered(), 1000);
    rig.Frame(5, 1007);  // 7 < 8: smoothed
    EXPECT_DOUBLE_EQ(rig.Filtered(), 1000.7);
    rig.Frame(5, 1008.7);  // 8 passes
    EXPECT_DOUBLE_EQ(rig.Filtered(), 1008.7);
    rig.Change([](TAcquisitionSettings& s) { s.OpticsResolution = 1; });  // limit 128
    rig.Frame(5, 1108.7);
    EXPECT_NEAR(rig.Filtered(), 1018.7, 1e-9);
    rig.Change([](TAcquisitionSettings& s) { s.DistanceFilter = false; });
    rig.Frame(5, 1020);
    EXPECT_DOUBLE_EQ(rig.Filtered(), 1020);
    // Velocity counts: filter off by default, not zeroed.
    {
        std::lock_guard<std::mutex> lock(rig.link.ValuesLock);
        rig.link.CurrentSample.ZeroOffset = 5;
    }
    rig.Frame(6, 30);
    EXPECT_DOUBLE_EQ(rig.Current(), 30);
    rig.Frame(5, 1030);
    EXPECT_DOUBLE_EQ(rig.Current(), 1025);  // distance: filtered minus zero offset
}

// Frames that arrive while the previous one is being processed (its first
// hand-over waits for the window thread): the newest of them is handled next,
// before the thread waits again; only a frame overtaken by a newer one is
// left out.
TEST(SignalThreadFrames, TheNewestFrameArrivingDuringProcessingIsHandledNext) {
    struct Case {
        const char* name;
        std::vector<double> during;
        std::vector<double> handled;
    };
    const Case cases[] = {
        {"one frame meanwhile", {2000}, {1000, 2000}},
        {"two frames meanwhile", {2000, 3000}, {1000, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignalRig rig;
        rig.acq.Run.Set(true);
        rig.Start();
        rig.Arm();
        const size_t before = rig.handler.CallCount();
        const uint64_t waits = rig.clock.WaitCount();
        auto announce = [&](double count) {
            rig.link.StoreRawSample(5, count, 200, true);
            rig.link.LinkEvents[leMeasurementData].SetEvent();
        };
        announce(1000);
        while (rig.dispatcher.PendingCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (double count : c.during) announce(count);
        // No time passes: a frame left behind would wait for the next one.
        ASSERT_TRUE(rig.AwaitWaits(waits + 1));
        const auto calls = rig.handler.Calls();
        ASSERT_EQ(calls.size(), before + c.handled.size());
        for (size_t i = 0; i < c.handled.size(); ++i)
            EXPECT_NEAR(calls[before + i].Value, c.handled[i] / 4.0 * kLambda * 1e-6, 1e-12) << i;
    }
}

// A stalled line hands over its backed-up frames at once. The settle count
// of the point detection counts handed samples, one per 50 ms pause of this
// clock: a burst arriving during a pause is one sample, the newest, so a
// backlog can never count as a machine at rest for longer than it was.
TEST(SignalThreadFrames, ABurstOfBackedUpFramesDuringTheSettlePauseIsOneSample) {
    SignalRig rig;
    rig.acq.Run.Set(true);
    rig.Start();
    rig.Arm();
    rig.handler.SetPause(true);
    const size_t before = rig.handler.CallCount();
    const uint64_t waits = rig.clock.WaitCount();
    const uint64_t ticks = rig.clock.TickCount();
    auto announce = [&](double count) {
        rig.link.StoreRawSample(5, count, 200, true);
        rig.link.LinkEvents[leMeasurementData].SetEvent();
    };
    announce(1000);
    ASSERT_TRUE(rig.AwaitWaits(waits + 1));  // in the settle pause
    for (int k = 2; k <= 11; ++k) announce(1000.0 * k);
    // The pause holds them all back until it has run out on the clock.
    EXPECT_FALSE(rig.dispatcher.RunUntil([&] { return rig.handler.CallCount() > before + 1; }, 100));
    rig.clock.Advance(kHandlerPauseMs);
    ASSERT_TRUE(rig.AwaitWaits(waits + 2));  // the next sample's pause
    const auto calls = rig.handler.Calls();
    ASSERT_EQ(calls.size(), before + 2);
    EXPECT_NEAR(calls[before].Value, 1000 / 4.0 * kLambda * 1e-6, 1e-12);
    EXPECT_NEAR(calls[before + 1].Value, 11000 / 4.0 * kLambda * 1e-6, 1e-12);
    EXPECT_EQ(rig.clock.TickCount() - ticks, uint64_t(kHandlerPauseMs));
}

// An announced frame without a count (every 65th sample frame of the FFT's
// stream) reaches the page handler with the value it had, marked as no new
// reading; the next measurement frame is one again.
TEST(SignalThreadFrames, AFrameWithoutACountIsHandedOverAsNoNewReading) {
    SignalRig rig;
    rig.acq.Run.Set(true);
    rig.Start();
    rig.Arm();
    const size_t before = rig.handler.CallCount();
    rig.Frame(5, 1000);
    rig.Frame(9, 0);
    rig.Frame(5, 1200);
    const auto calls = rig.handler.Calls();
    ASSERT_EQ(calls.size(), before + 3);
    const double mm = kLambda * 1e-6 / 4.0;
    EXPECT_NEAR(calls[before].Value, 1000 * mm, 1e-12);
    EXPECT_TRUE(calls[before].NewReading);
    EXPECT_NEAR(calls[before + 1].Value, 1000 * mm, 1e-12);
    EXPECT_FALSE(calls[before + 1].NewReading);
    EXPECT_NEAR(calls[before + 2].Value, 1200 * mm, 1e-12);
    EXPECT_TRUE(calls[before + 2].NewReading);
}

// With the distance (5) and velocity (6) streams both on, as after a kind
// changed on the readout page, each kind is read from its own stream: a
// distance count is never shown as a velocity, nor a velocity count as a
// distance, and a frame of the other stream shows nothing. Worked by hand:
// a count is a quarter wavelength, in mm for a distance and, as the head
// counts velocities, a thousand times that in mm/s.
TEST(SignalThreadFrames, EachKindShowsReadingsOfItsOwnStreamOnly) {
    const double mm = kLambda * 1e-6 / 4.0;
    const double mmPerS = kLambda * 1e-3 / 4.0;
    struct TFrame {
        int32_t Command;
        double Count;
    };
    struct TCase {
        const char* Name;
        uint8_t Kind;  // the kind after the zero in distance kind
        std::vector<TFrame> Frames;
        std::vector<double> Shown;
    } cases[] = {
        {"velocity after a zero, both streams on",
         mkVelocity,
         {{5, 25000}, {6, 8}, {5, 25010}, {6, 12}, {9, 0}, {5, 25020}, {6, -4}},
         {8 * mmPerS, 12 * mmPerS, 12 * mmPerS, -4 * mmPerS}},
        {"velocity before its stream's first count", mkVelocity, {{5, 3000}, {5, 3010}, {6, 5}}, {5 * mmPerS}},
        {"distance with the velocity stream on",
         mkDistance,
         {{6, 8}, {5, 1000.5}, {6, 9}, {5, 1010.5}},
         {1000 * mm, 1010 * mm}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SignalRig rig;
        rig.acq.ProgramMode = pgReadout;
        rig.Start();
        rig.Arm();
        // Zeroed: the fraction of the filtered count is the offset.
        {
            std::lock_guard<std::mutex> lock(rig.link.ValuesLock);
            rig.link.CurrentSample.ZeroOffset = 0.5;
        }
        rig.Frame(5, 4000.5);
        ASSERT_FALSE(rig.frames.empty());
        EXPECT_NEAR(rig.frames.back().Value, 4000 * mm, 1e-12);
        rig.acq.MeasurementKind.Set(c.Kind);
        rig.frames.clear();
        for (const TFrame& f : c.Frames) rig.Frame(f.Command, f.Count);
        std::vector<double> shown;
        for (const TSignalFrameView& v : rig.frames)
            if (v.HasReadout) {
                EXPECT_EQ(v.Kind, c.Kind);
                shown.push_back(v.Value);
            }
        ASSERT_EQ(shown.size(), c.Shown.size());
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_NEAR(shown[i], c.Shown[i], 1e-9) << i;
    }
}

// A velocity run's handler takes a new reading from velocity counts only; a
// distance frame repeats the last velocity as no new reading.
TEST(SignalThreadFrames, AVelocityRunTakesNoDistanceCountAsAReading) {
    const double mmPerS = kLambda * 1e-3 / 4.0;
    SignalRig rig;
    rig.acq.ProgramMode = pgVelocity;
    rig.acq.MeasurementKind.Set(mkVelocity);
    rig.reader.SetPageHandler(TPageHandlerKind::Velocity, &rig.handler);
    rig.acq.Run.Set(true);
    rig.Start();
    rig.Arm();
    const size_t before = rig.handler.CallCount();
    rig.Frame(6, 8);
    rig.Frame(5, 25000);
    rig.Frame(6, 12);
    const auto calls = rig.handler.Calls();
    ASSERT_EQ(calls.size(), before + 3);
    EXPECT_NEAR(calls[before].Value, 8 * mmPerS, 1e-9);
    EXPECT_TRUE(calls[before].NewReading);
    EXPECT_NEAR(calls[before + 1].Value, 8 * mmPerS, 1e-9);
    EXPECT_FALSE(calls[before + 1].NewReading);
    EXPECT_NEAR(calls[before + 2].Value, 12 * mmPerS, 1e-9);
    EXPECT_TRUE(calls[before + 2].NewReading);
}

TEST(SignalThreadFrames, SecondLineHeadIsNeverSmoothed) {
    SignalRig rig;
    rig.Change([](TAcquisitionSettings& s) { s.FilterCoeff = 0.1; });
    rig.link.ZnrHead = true;
    rig.Start();
    rig.Arm();
    rig.Frame(21, 1000, 0x1009);
    rig.Frame(21, 1003, 0x1009);
    EXPECT_DOUBLE_EQ(rig.Filtered(), 1003);
}

TEST(SignalThreadFrames, LevelIsSmoothedAndCompensatedWavelengthShown) {
    SignalRig rig;
    rig.acq.ProgramMode = pgReadout;
    rig.compensation.SetMeteo(20.0, 25.0, 50.0, 1013.25, 0.99972811);
    rig.compensation.SetMaterialCoefficient(11.7e-6);
    {
        std::lock_guard<std::mutex> lock(rig.link.ValuesLock);
        rig.link.VacuumWavelength = kLambda;
    }
    rig.Start();
    rig.Arm();
    rig.Frame(5, 0, 0x0009, 15);  // |15 - 0| < 20: 1.5 -> 2 (halves to even)
    ASSERT_FALSE(rig.frames.empty());
    EXPECT_EQ(rig.frames.back().SignalLevel, 2);
    rig.Frame(5, 0, 0x0009, 20);  // 0.9 * 2 + 0.1 * 20 = 3.8 -> 4
    EXPECT_EQ(rig.frames.back().SignalLevel, 4);
    rig.Frame(5, 0, 0x0009, 200);  // a jump passes
    EXPECT_EQ(rig.frames.back().SignalLevel, 200);
    const double want = kLambda * 0.99972811 / ((25.0 - 20.0) * 11.7e-6 + 1);
    EXPECT_NEAR(rig.frames.back().Wavelength, want, 1e-12);
    EXPECT_EQ(WavelengthText(want), "632.782131");
}

TEST(SignalThreadFrames, FailedCompensationFallsBackToTheVacuumWavelength) {
    SignalRig rig;
    rig.acq.ProgramMode = pgReadout;
    // (21 - 20) x -1 + 1 = 0: the normalisation cannot be computed.
    rig.compensation.SetMeteo(20.0, 21.0, 50.0, 1013.25, 0.9997);
    rig.compensation.SetMaterialCoefficient(-1.0);
    rig.Start();
    rig.Arm();
    rig.Frame(5, 4000);
    ASSERT_FALSE(rig.frames.empty());
    EXPECT_EQ(rig.frames.back().Wavelength, kLambda);
    EXPECT_NEAR(rig.frames.back().Value, 1000 * kLambda * 1e-6, 1e-12);
}

TEST(SignalThreadFrames, CounterValueOfALongCountIsNotCut) {
    SignalRig rig;
    rig.acq.ProgramMode = pgService;
    rig.link.ZnrHead = true;  // 56-bit counts
    rig.Start();
    rig.Arm();
    rig.Frame(21, 5e12 + 0.5, 0x1009);
    ASSERT_FALSE(rig.frames.empty());
    EXPECT_EQ(rig.frames.back().CounterValue, int64_t(5000000000000));  // halves to even
    rig.Frame(21, -3.5, 0x1009);
    EXPECT_EQ(rig.frames.back().CounterValue, -4);
}

TEST(SignalThreadFrames, ZeroSettleFramesAndStoppedRunsReachNoHandler) {
    SignalRig rig;
    rig.Start();
    rig.Arm();
    rig.Frame(5, 10);
    EXPECT_EQ(rig.handler.CallCount(), 0u);  // not running
    rig.acq.Run.Set(true);
    rig.link.ZeroSettleCount = 3;
    rig.Frame(5, 10);
    EXPECT_EQ(rig.handler.CallCount(), 0u);
    rig.link.ZeroSettleCount = 0;
    rig.Frame(5, 10);
    rig.Frame(5, 10);
    ASSERT_EQ(rig.handler.CallCount(), 2u);
    EXPECT_TRUE(rig.handler.Calls()[1].RunStarted);
    // Other positioning methods have their own handlers (none set here).
    rig.acq.PositioningMethod = 2;
    rig.Frame(5, 10);
    EXPECT_EQ(rig.handler.CallCount(), 2u);
}

TEST(SignalThreadFrames, HandlerPauseHappensAfterTheHandlerReturns) {
    SignalRig rig;
    rig.acq.Run.Set(true);
    rig.Start();
    rig.Arm();
    rig.handler.SetPause(true);
    const uint64_t before = rig.clock.TickCount();
    rig.Frame(5, 10, 0x0009, 200, /*extraWaits=*/1);
    EXPECT_EQ(rig.handler.CallCount(), 1u);
    // The gap before the frame, then the pause.
    EXPECT_EQ(rig.clock.TickCount() - before, uint64_t(kFrameDeliveryIntervalMs + kHandlerPauseMs));
    rig.handler.SetPause(false);
    rig.Frame(5, 10);
    EXPECT_EQ(rig.handler.CallCount(), 2u);
}

TEST(SignalThreadFrames, TriggerLatch) {
    SignalRig rig;
    rig.acq.Run.Set(true);
    rig.Start();
    rig.Arm();
    rig.reader.RequestPointAcceptance();
    rig.Frame(5, 10);
    ASSERT_EQ(rig.handler.CallCount(), 1u);
    EXPECT_TRUE(rig.handler.Calls()[0].Triggered);
    EXPECT_FALSE(rig.handler.Calls()[0].PreviousTriggered);
    rig.Frame(5, 10);  // the stand-in does not clear it
    EXPECT_TRUE(rig.handler.Calls()[1].Triggered);
    EXPECT_TRUE(rig.handler.Calls()[1].PreviousTriggered);
    // The external trigger bit.
    rig.acq.ProgramMode = pgReadout;
    rig.Frame(5, 10, 0x0209);
    EXPECT_EQ(rig.readoutTriggers, 1);
    rig.Frame(5, 10, 0x0209);  // still pressed: reported once
    EXPECT_EQ(rig.readoutTriggers, 1);
}

TEST(SignalThreadFrames, BlockingConditionStopsTheRunAndDeactivates) {
    SignalRig rig;
    rig.acq.Run.Set(true);
    rig.Start();
    rig.Arm();
    rig.Frame(5, 10);
    EXPECT_EQ(rig.handler.CallCount(), 1u);
    rig.Frame(5, 10, 0x0001);  // level low: handler still runs for this frame, then the check stops the run
    EXPECT_EQ(rig.handler.CallCount(), 2u);
    EXPECT_FALSE(rig.acq.Run.Running());
    EXPECT_EQ(rig.acq.DeviceState, dsSignalTooLow);
    rig.acq.Run.Set(true);
    rig.Frame(5, 10, 0x0009);  // inactive: only the check, which reactivates
    EXPECT_EQ(rig.handler.CallCount(), 2u);
    EXPECT_FALSE(rig.frames.back().HasReadout);
    EXPECT_EQ(rig.acq.DeviceState, dsRotaryNotConnected);
    rig.Frame(5, 10, 0x0009);
    EXPECT_EQ(rig.handler.CallCount(), 3u);
    // The previous check found a condition: its status bar was repainted.
    EXPECT_FALSE(rig.repaints.empty());
}

// The first frame that reports the laser stable arms the thread and hands
// the device state over, so the page's status bar, and a page that found
// the laser warming up at its entry, learn that it is ready with no
// condition ever having been reported.
TEST(SignalThreadFrames, TheFirstStableFrameHandsTheStateOver) {
    SignalRig rig;
    rig.acq.ProgramMode = pgVelocity;
    rig.Start();
    rig.Arm();
    rig.dispatcher.ProcessPending();
    EXPECT_EQ(rig.repaints, std::vector<uint8_t>{dsNone});
}

TEST(SignalThreadFrames, LowLevelRequestsDataEveryEleventhFrame) {
    SignalRig rig;
    rig.Change([](TAcquisitionSettings& s) { s.SignalLevelIgnore = true; });  // keep the thread active on a low level
    rig.Start();
    rig.Arm();
    // RequestData pauses 50 ms after its four frames: one more wait.
    for (int i = 0; i < 10; ++i) rig.Frame(5, 10, 0x0001);
    EXPECT_TRUE(rig.sentCommands.empty());
    rig.Frame(5, 10, 0x0001, 200, 1);
    EXPECT_EQ(rig.sentCommands, (std::vector<int>{61, 63, 65, 64}));
    for (int i = 0; i < 10; ++i) rig.Frame(5, 10, 0x0001);
    EXPECT_EQ(rig.sentCommands.size(), 4u);
    rig.Frame(5, 10, 0x0001, 200, 1);
    EXPECT_EQ(rig.sentCommands.size(), 8u);
}

TEST(SignalThreadFrames, RotaryTableFollowsTheAngleAndTheNextFrameAddsTheStep) {
    SignalRig rig;
    rig.rotaryClient.SetState(csConnected);
    rig.link.ReadingValid = true;
    rig.acq.RotaryMode.Set(true);
    rig.acq.MeasurementKind.Set(mkAngle);
    rig.acq.ProgramMode = pgPositioning;
    rig.Start();
    rig.Arm();
    // Angle v = -asin(d / r) in arc seconds; want v = 12000 at r = 51 mm.
    const double d = -51.0 * std::sin(12000.0 / 206264.8);  // mm
    const double count = 1e7 * d;  // command 21: 0.1 nm a count
    rig.link.ZnrHead = true;
    rig.Frame(21, count, 0x1009);
    rig.dispatcher.ProcessPending();
    EXPECT_NEAR(rig.frames.back().Value, 12000.0, 1e-6);
    EXPECT_EQ(rig.link.RotaryTurns, 1);
    const auto writes = rig.rotaryClient.Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(std::string(writes[0].begin(), writes[0].end()), "A01\r");
    rig.Frame(21, count, 0x1009);
    EXPECT_NEAR(rig.frames.back().Value, 12000.0 + 18000.0, 1e-6);
    // Calibration: the reading goes to the calibration, nothing is turned.
    rig.acq.RotaryCalibrationRunning = true;
    rig.Frame(21, count, 0x1009);
    EXPECT_NEAR(rig.acq.AngleCalibrationReading, d, 1e-9);
}

TEST(SignalThreadFrames, BeamChannelsAreZeroedAndPublished) {
    SignalRig rig;
    rig.Start();
    rig.Arm();
    rig.link.BeamPositionAvailable = true;
    {
        std::lock_guard<std::mutex> lock(rig.link.ValuesLock);
        rig.link.BeamReadingX = 500;
        rig.link.BeamReadingY = 300;
        rig.link.BeamScaleX = 2.0;
        rig.link.BeamScaleY = 3.0;
    }
    rig.Frame(5, 0);
    EXPECT_DOUBLE_EQ(rig.acq.BeamPositionX, 0.25);  // 250 µm
    EXPECT_DOUBLE_EQ(rig.acq.BeamPositionY, -0.1);  // -100 µm
    rig.reader.ZeroSignalChannel(1);
    rig.reader.ZeroSignalChannel(3);
    rig.Frame(5, 0);
    EXPECT_DOUBLE_EQ(rig.acq.BeamPositionX, 0.0);
    EXPECT_DOUBLE_EQ(rig.acq.BeamPositionY, 0.0);
    rig.reader.ZeroSignalChannel(0);
    rig.Frame(5, 0);
    EXPECT_DOUBLE_EQ(rig.acq.BeamPositionX, 0.25);
}

TEST(SignalThreadFrames, RestartRequestSkipsAFrameAndWaitsForStability) {
    SignalRig rig;
    rig.acq.Run.Set(true);
    rig.Start();
    rig.Arm();
    rig.Frame(5, 10);
    EXPECT_EQ(rig.handler.CallCount(), 1u);
    rig.reader.ResetSignalThreadState();
    rig.Frame(5, 10);  // restart
    rig.Frame(5, 10);  // arms
    EXPECT_EQ(rig.handler.CallCount(), 1u);
    rig.Frame(5, 10);
    ASSERT_EQ(rig.handler.CallCount(), 2u);
    EXPECT_EQ(rig.handler.Calls()[1].DetectState, 0);
}

TEST(TerminalList, KeepsAtMostOneMoreThanTheLimit) {
    std::vector<int> list;
    for (int i = 0; i < 500; ++i) AppendTerminalLine(list, i);
    EXPECT_EQ(list.size(), kTerminalListLimit + 1);
    EXPECT_EQ(list.back(), 499);
    EXPECT_EQ(list.front(), 499 - int(kTerminalListLimit));
}

// ---- the hand-over to the window thread ------------------------------------------------

// What a delivery shows, in order: "f<counter>" a frame ("*" when a newer one
// follows in the same delivery), "s<page>:<state>" the status bar, "run" the
// end of a run, "beep".
struct HandOverLog {
    std::vector<std::string> shown;
    TSignalDisplay display;
    HandOverLog() {
        display.ShowFrame = [this](const TSignalFrameView& v) {
            shown.push_back("f" + std::to_string(v.CounterValue) + (v.Superseded ? "*" : ""));
        };
        display.RepaintStatus = [this](int32_t page, uint8_t state) {
            shown.push_back("s" + std::to_string(page) + ":" + std::to_string(state));
        };
        display.RunStopped = [this](uint8_t cause) { shown.push_back("run" + std::to_string(cause)); };
        display.ExclamationBeep = [this] { shown.push_back("beep"); };
    }
};

TEST(FrameHandOver, OneDeliveryAtATimeAndFramesAtMostEveryInterval) {
    enum TOp { Frame, Status, RunStopped, Beep, Flush, Deliver };
    struct TStep {
        TOp Op;
        uint64_t AtMs;  // Frame, Status
        int64_t Arg;  // Frame: the counter; Status: the state
        bool WantPost;  // Deliver: unused
        std::vector<std::string> WantShown;  // Deliver only
    };
    const int64_t gap = kFrameDeliveryIntervalMs;
    const std::vector<TStep> steps = {
        {Frame, 1000, 1, true, {}},  // the first goes at once
        {Frame, 1005, 2, false, {}},  // one is pending: joins it
        {Frame, 1010, 3, false, {}},
        {Deliver, 0, 0, false, {"f1*", "f2*", "f3"}},
        {Frame, 1000 + gap - 1, 4, false, {}},  // too soon after the last post: held
        {Flush, 1539, 0, true, {}},  // a missed wait shows it anyway
        {Deliver, 0, 0, false, {"f4"}},
        {Flush, 1540, 0, false, {}},  // nothing held: nothing posted
        {Status, 1550, 2, false, {}},  // held
        {Status, 1560, 3, false, {}},  // the newest state counts
        {RunStopped, 1570, dsSignalTooLow, true, {}},  // at once, taking what was held, with its cause
        {Beep, 1571, 0, false, {}},  // joins the pending delivery
        {Deliver, 0, 0, false, {"s2:3", "run6", "beep"}},
        {Frame, 1570 + gap - 1, 6, false, {}},  // the urgent post counts too
        {Frame, 1570 + gap, 7, true, {}},
        {Deliver, 0, 0, false, {"f6*", "f7"}},
    };
    HandOverLog log;
    TFrameHandOver handOver(log.display);
    for (size_t i = 0; i < steps.size(); ++i) {
        const TStep& st = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        TSignalFrameView v;
        v.CounterValue = st.Arg;
        bool post = false;
        switch (st.Op) {
            case Frame: post = handOver.PushFrame(v, st.AtMs); break;
            case Status: post = handOver.PushStatus(2, uint8_t(st.Arg), st.AtMs); break;
            case RunStopped: post = handOver.PushRunStopped(uint8_t(st.Arg), st.AtMs); break;
            case Beep: post = handOver.PushBeep(st.AtMs); break;
            case Flush: post = handOver.Flush(st.AtMs); break;
            case Deliver:
                log.shown.clear();
                handOver.Deliver();
                EXPECT_EQ(log.shown, st.WantShown);
                EXPECT_FALSE(handOver.Pending());
                continue;
        }
        EXPECT_EQ(post, st.WantPost);
        EXPECT_TRUE(handOver.Pending() || !st.WantPost);
    }
}

TEST(FrameHandOver, ClosedShowsNothingAndPostsNothing) {
    HandOverLog log;
    TFrameHandOver handOver(log.display);
    TSignalFrameView v;
    v.CounterValue = 7;
    ASSERT_TRUE(handOver.PushFrame(v, 1000));
    EXPECT_TRUE(handOver.PushStatus(2, 1, 5000) == false);  // pending
    handOver.Close();
    handOver.Deliver();
    EXPECT_TRUE(log.shown.empty());
    EXPECT_FALSE(handOver.PushFrame(v, 9000));
    EXPECT_FALSE(handOver.PushBeep(9000));
    EXPECT_FALSE(handOver.Flush(9000));
    handOver.Deliver();
    EXPECT_TRUE(log.shown.empty());
}

// A window that only draws and one that records every frame, subscribed as
// the pages subscribe.
struct FrameWatchers {
    std::vector<int64_t> recorded, drawn;
    TFrameSubscription every, newest;
    explicit FrameWatchers(TSignalDisplay& d)
        : every(d, [this](const TSignalFrameView& v) { recorded.push_back(v.CounterValue); }, TFrameShare::Every),
          newest(d, [this](const TSignalFrameView& v) { drawn.push_back(v.CounterValue); }) {}
};

// One frame with the window thread busy: the thread handles it without
// waiting for the window.
void FrameWhileTheWindowIsBusy(SignalRig& rig, double count) {
    const uint64_t n = rig.clock.WaitCount();
    rig.clock.Advance(kFrameDeliveryIntervalMs);
    rig.link.StoreRawSample(5, count, 200, true);
    rig.link.StatusWord = 0x0009;
    rig.link.LinkEvents[leSampleProcessed].ResetEvent();
    rig.link.LinkEvents[leMeasurementData].SetEvent();
    ASSERT_EQ(rig.link.LinkEvents[leSampleProcessed].WaitFor(3000), TWaitResult::wrSignaled)
        << "the signal thread waits for the window thread";
    ASSERT_TRUE(rig.clock.AwaitWaitCount(n + 1, 5000));
}

TEST(SignalThreadHandOver, FramesWhileTheWindowIsBusyAreOneDrawAndAllRecorded) {
    SignalRig rig;
    rig.acq.ProgramMode = pgReadout;
    rig.reader.Display.ShowFrame = nullptr;
    FrameWatchers watch(rig.reader.Display);
    rig.Start();
    rig.Arm();
    watch.recorded.clear();
    watch.drawn.clear();
    for (int k = 1; k <= 5; ++k) FrameWhileTheWindowIsBusy(rig, 100 * k);
    EXPECT_EQ(rig.dispatcher.PendingCount(), 1u);
    rig.dispatcher.ProcessPending();
    EXPECT_EQ(watch.recorded, (std::vector<int64_t>{100, 200, 300, 400, 500}));
    EXPECT_EQ(watch.drawn, (std::vector<int64_t>{500}));
    // The window free again: the next frame is drawn by itself.
    rig.Frame(5, 600);
    EXPECT_EQ(watch.drawn, (std::vector<int64_t>{500, 600}));
    EXPECT_EQ(watch.recorded.back(), 600);
}

// A run's samples still reach the handler one by one, whatever the display.
TEST(SignalThreadHandOver, RunSamplesAreNotCoalesced) {
    SignalRig rig;
    rig.acq.Run.Set(true);
    rig.Start();
    rig.Arm();
    for (int k = 1; k <= 4; ++k) rig.Frame(5, 4000.0 * k);
    ASSERT_EQ(rig.handler.CallCount(), 4u);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(rig.handler.Calls()[k].Value, 4000.0 * double(k + 1) / 4 * kLambda * 1e-6, 1e-12);
}

TEST(SignalThreadHandOver, AStopWithADeliveryPendingShowsNothingMore) {
    SignalRig rig;
    rig.acq.ProgramMode = pgReadout;
    rig.reader.Display.ShowFrame = nullptr;
    FrameWatchers watch(rig.reader.Display);
    rig.Start();
    rig.Arm();
    watch.recorded.clear();
    FrameWhileTheWindowIsBusy(rig, 100);
    FrameWhileTheWindowIsBusy(rig, 200);
    ASSERT_EQ(rig.dispatcher.PendingCount(), 1u);
    EXPECT_TRUE(rig.reader.ZatrzymajOdczytSygnalu());
    rig.dispatcher.ProcessPending();
    EXPECT_TRUE(watch.recorded.empty());
    // A new start hands its own frames over.
    rig.Start();
    rig.Arm();
    rig.Frame(5, 300);
    EXPECT_EQ(watch.recorded.back(), 300);
}

TEST(SignalThreadHandOver, ADeliveryOutlivesItsReader) {
    TLinkState link;
    TAcquisitionState acq;
    acq.HeadReady = true;
    acq.ProgramMode = pgReadout;
    link.VacuumWavelength = kLambda;
    TCompensation compensation;
    TFakeClock clock{1000, 45000.5, TFakeClockMode::Manual};
    TTestDispatcher dispatcher;
    TLinkConnection conn{link, dispatcher, clock, {}};
    int shown = 0;
    auto reader = std::make_unique<TSignalReader>(link, acq, compensation, conn, dispatcher, clock);
    reader->Display.ShowFrame = [&](const TSignalFrameView&) { ++shown; };
    ASSERT_TRUE(reader->UruchomOdczytSygnalu());
    ASSERT_TRUE(clock.AwaitWaitCount(1, 5000));
    // The restart frame, the first stable one, then one handed over.
    for (uint64_t k = 1; k <= 3; ++k) {
        link.StoreRawSample(5, 0, 200, true);
        link.StatusWord = 0x0009;
        link.LinkEvents[leMeasurementData].SetEvent();
        ASSERT_TRUE(clock.AwaitWaitCount(1 + k, 5000));
    }
    ASSERT_EQ(dispatcher.PendingCount(), 1u);
    reader.reset();
    dispatcher.ProcessPending();
    EXPECT_EQ(shown, 0);
}

// ---- stopping ----------------------------------------------------------------------------

TEST(SignalThreadStop, StopWithdrawsAPendingHandOver) {
    SignalRig rig;
    rig.acq.Run.Set(true);
    rig.Start();
    rig.Arm();
    // A frame whose hand-over the window thread never takes.
    rig.link.StoreRawSample(5, 5, 0, true);
    rig.link.LinkEvents[leMeasurementData].SetEvent();
    while (rig.dispatcher.PendingCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(rig.reader.ZatrzymajOdczytSygnalu());
    EXPECT_FALSE(rig.reader.Running());
    EXPECT_EQ(rig.reader.Thread(), nullptr);
}

// A page's finish stops the thread from inside the thread's own hand-over
// (the handler's call, run in the window thread while the thread waits for
// it): the stop cannot wait for the thread, which waits for that call. The
// thread ends once the call returns, and the next start makes a new one.
class TStoppingHandler final : public IPageHandler {
public:
    explicit TStoppingHandler(TSignalReader& reader) : reader_(reader) {}
    bool HandleSample(TSignalFields&) override {
        Stopped = reader_.ZatrzymajOdczytSygnalu();
        ++Calls;
        return false;
    }
    bool Stopped = false;
    int Calls = 0;

private:
    TSignalReader& reader_;
};

TEST(SignalThreadStop, AHandlerStopsTheThreadFromItsOwnHandOver) {
    SignalRig rig;
    TStoppingHandler stopping(rig.reader);
    rig.reader.SetPageHandler(TPageHandlerKind::PositioningLinear, &stopping);
    rig.acq.Run.Set(true);
    rig.Start();
    rig.Arm();
    // A stop that waits for itself never returns: end the program with the
    // reason rather than hang the suite.
    std::atomic<bool> returned{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 1000 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (returned) return;
        std::fprintf(stderr, "the stop waits for its own hand-over: dead-locked\n");
        std::_Exit(1);
    });
    rig.link.StoreRawSample(5, 10, 200, true);
    rig.link.LinkEvents[leMeasurementData].SetEvent();
    const bool called = rig.dispatcher.RunUntil([&] { return stopping.Calls > 0; }, 5000);
    returned = true;
    watchdog.join();
    ASSERT_TRUE(called);
    EXPECT_TRUE(stopping.Stopped);
    EXPECT_EQ(rig.reader.Thread(), nullptr);
    EXPECT_FALSE(rig.reader.Running());
    rig.reader.SetPageHandler(TPageHandlerKind::PositioningLinear, &rig.handler);
    rig.Start();
    EXPECT_TRUE(rig.reader.Running());
    rig.Arm();
    rig.Frame(5, 10);
    EXPECT_EQ(rig.handler.CallCount(), 1u);
    EXPECT_EQ(stopping.Calls, 1);
}

TEST(SignalThreadStop, StopDuringAWaitAndDuringAPause) {
    SignalRig rig;
    rig.Start();
    EXPECT_TRUE(rig.reader.ZatrzymajOdczytSygnalu());  // blocked in the 500 ms wait
    rig.Start();
    rig.clock.Advance(kSignalWaitMs);
    ASSERT_TRUE(rig.AwaitWaits(rig.clock.WaitCount() + 0));
    EXPECT_TRUE(rig.reader.ZatrzymajOdczytSygnalu());  // in the 10 ms pause or the next wait
    EXPECT_TRUE(rig.reader.ZatrzymajOdczytSygnalu());  // no thread: true
}

}  // namespace
}  // namespace qmx::test
