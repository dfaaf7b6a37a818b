// The whole acquisition as the main window owns it (THeadLink) against the
// head emulator on a pseudo-terminal: the converter driver's tty path, the
// head start-up, the signal thread with its compensation, the device state
// from the head's status word, and the orderly stop when the head drops the
// link. The test thread is the window thread; time runs five times faster.
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "head_emulator_core.h"
#include "fake_comm.h"
#include "link/head_link.h"
#include "link/link_watch.h"
#include "link/meteo.h"
#include "platform/rtl/dispatcher.h"
#include "scaled_clock.h"

namespace qmx::test {
namespace {

constexpr int32_t kSerial = int32_t(kSimulatedSerialNumber);

// Air of the readings: 22 °C, 40 %, 1000 hPa; the material at the reference.
constexpr double kAirT = 22.0, kAirRh = 40.0, kAirP = 1000.0;

class EmulatedHead {
public:
    explicit EmulatedHead(THeadEmulator& emu) : emu_(emu) {
        sysfs_ = std::filesystem::temp_directory_path() / ("qmx_acq_sysfs_" + std::to_string(getpid()));
        std::filesystem::create_directories(sysfs_);
        link.Driver.SetSysfsRoot(sysfs_.string());
        link.Driver.SetUseLibFtdi(false);
        link.Driver.SetExtraDevices({{emu.PtyPath(), "QMX50", "EMU00001"}});

        // A pty has no DTR: the reset button's handler also tells the
        // emulator, whose greeting then follows.
        link.Startup.Display.ResetHead = [this] {
            link.ResetHead();
            emu_.Reset();
        };
        TStartupDisplay& d = link.Startup.Display;
        d.SetProgress = [this](int p) { progress.push_back(p); };
        d.ShowStatus = [this](const TStartupText& t) { status.push_back(t.Key); };
        d.ShowError = [this](const TStartupText& t, const std::string&) { errors.push_back(t.Key); };

        link.Signal.Display.ShowFrame = [this](const TSignalFrameView& v) {
            if (!v.HasReadout) return;
            std::lock_guard<std::mutex> lock(mutex_);
            readouts_.push_back(v);
        };
        link.OnLinkLost = [this] {
            // The orderly stop has already happened when the window hears of it.
            lostAfterStop = !link.Signal.Running() && !link.Send.SendThreadRunning() &&
                !link.Receive.ReceiveThreadRunning() && !link.State.LinkConnected;
            ++linkLost;
        };
    }
    ~EmulatedHead() {
        link.Shutdown();
        dispatcher.ProcessPending();
        std::filesystem::remove_all(sysfs_);
    }

    bool Await(const std::function<bool()>& done, int64_t ms = 15000) { return dispatcher.RunUntil(done, ms); }

    // Connects as the program's start does and runs the head start-up.
    void ConnectAndStart() {
        ASSERT_TRUE(link.HeadAttached());
        ASSERT_EQ(link.Connect(0, "", "", "QMX50"), 1);
        ASSERT_TRUE(link.StartHeadStartup());
        ASSERT_TRUE(Await([&] { return !link.Startup.Running(); }, 30000));
    }

    // The readout page measuring kind; readings compensated for kAir*.
    void StartReadout(uint8_t kind) {
        link.Compensation.SetMeteo(kAirT, 20.0, kAirRh, kAirP, AirFactorOf(kAirT, kAirRh, kAirP));
        link.Acquisition.MeasurementKind.Set(kind);
        link.Acquisition.ProgramMode = pgReadout;
        ASSERT_TRUE(link.Signal.UruchomOdczytSygnalu());
    }

    double CompensatedWavelength() {
        std::lock_guard<std::mutex> lock(link.State.ValuesLock);
        return link.State.VacuumWavelength * AirFactorOf(kAirT, kAirRh, kAirP);
    }

    std::vector<TSignalFrameView> Readouts() {
        std::lock_guard<std::mutex> lock(mutex_);
        return readouts_;
    }
    void ClearReadouts() {
        std::lock_guard<std::mutex> lock(mutex_);
        readouts_.clear();
    }
    // Waits for a readout whose count is count.
    bool AwaitCount(int64_t count, TSignalFrameView& out) {
        return Await([&] {
            std::lock_guard<std::mutex> lock(mutex_);
            if (readouts_.empty() || readouts_.back().CounterValue != count) return false;
            out = readouts_.back();
            return true;
        });
    }

    // The window's half-second tick of the link watch, at most count times:
    // the tick that lost the link (1 = the first), 0 when it stayed. With
    // answering, each request the watch sent is given the head's answer
    // before the next tick: the watch judges the head, so its test waits for
    // the head, not for the machine.
    int WatchTicks(int count, bool answering) {
        for (int i = 1; i <= count; ++i) {
            dispatcher.ProcessPending();
            if (link.WatchLink()) return i;
            const uint64_t asked = link.LinkAnswerAwaitedSince();
            if (answering && asked != 0)
                EXPECT_TRUE(Await([&] { return link.State.LastReceiveTick.load() >= asked; })) << "tick " << i;
            clock.Sleep(kLinkWatchTickMs);
        }
        return 0;
    }

    TScaledClock<5> clock;
    TTestDispatcher dispatcher;
    TFakeCommClient rotaryClient{dispatcher};
    THeadLink link{dispatcher, clock, rotaryClient};
    std::vector<int> progress;
    std::vector<std::string> status, errors;
    int linkLost = 0;
    bool lostAfterStop = false;

private:
    THeadEmulator& emu_;
    std::filesystem::path sysfs_;
    std::mutex mutex_;
    std::vector<TSignalFrameView> readouts_;
};

class AcquisitionEmulator : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(emu.OpenPty());
        ASSERT_TRUE(emu.Start());
        head = std::make_unique<EmulatedHead>(emu);
    }
    void TearDown() override { head.reset(); }

    THeadEmulator emu;
    std::unique_ptr<EmulatedHead> head;
};

TEST_F(AcquisitionEmulator, StartUpReportsItsStepsInOrderAndMakesTheHeadReady) {
    head->ConnectAndStart();
    EXPECT_EQ(head->progress, (std::vector<int>{50, 70, 85, 100}));
    EXPECT_EQ(head->status,
              (std::vector<std::string>{"InfoOdczParamKal", "InfoOdczTabKalMet", "InfoOdczTabKalSens", "InfoSysOk"}));
    EXPECT_TRUE(head->errors.empty());
    EXPECT_TRUE(head->link.Acquisition.HeadReady);
    EXPECT_EQ(head->link.State.SerialNumber.load(), kSerial);
    EXPECT_EQ(head->link.State.HeadProgramState.load(), 2);
    const TStartupOutcome o = head->link.Startup.LastOutcome();
    EXPECT_TRUE(o.ProgramOk && o.IdentityOk && o.MeteoTablesOk && o.SensorTablesOk);
    // The emulator saw the head reset and the whole chain over the tty.
    EXPECT_GT(emu.Stats().CommandBytesReceived, 12u * kCommandFrameSize);
}

// Distance-type kinds from the distance stream: value of a count c with the
// compensated wavelength, computed here from the formulas of each kind.
struct KindCase {
    uint8_t Kind;
    const char* Name;
    double (*Expected)(double count, double wavelengthNm);
};
double LengthMetres(double c, double nm) { return c / 4 * nm * 1e-9; }
const KindCase kDistanceStreamKinds[] = {
    {mkDistance, "distance", [](double c, double nm) { return LengthMetres(c, nm) * 1000; }},
    {mkDistance3D, "3D distance", [](double c, double nm) { return LengthMetres(c, nm) * 1000; }},
    {mkAngle, "angle",
     // Arc seconds by the system's own factor, 206264.8 a radian.
     [](double c, double nm) { return std::asin(LengthMetres(c, nm) * 1000 / 50.8) * 206264.8; }},
    {mkWollaston, "Wollaston", [](double c, double nm) { return LengthMetres(c, nm) * 1e6 * 31.0; }},
};

TEST_F(AcquisitionEmulator, CompensatedValueFollowsTheHeadsCountsForEachKind) {
    head->ConnectAndStart();
    ASSERT_TRUE(head->link.Acquisition.HeadReady);
    const double nm = head->CompensatedWavelength();
    ASSERT_GT(nm, 632.0);
    ASSERT_NE(nm, head->link.State.VacuumWavelength);

    ASSERT_TRUE(head->link.Send.WyslijRamke(0xB0, 50, 0, 0));  // distance stream on
    for (const KindCase& k : kDistanceStreamKinds) {
        SCOPED_TRACE(k.Name);
        head->StartReadout(k.Kind);
        // Steps of 1000 counts and more pass the count filter unsmoothed.
        for (int position : {0, 12, -30, 7}) {
            emu.Simulator().SetDistancePosition(position);
            const int64_t count = int64_t(position) * 1000;
            TSignalFrameView v;
            ASSERT_TRUE(head->AwaitCount(count, v)) << "position " << position;
            EXPECT_EQ(v.Kind, k.Kind);
            EXPECT_NEAR(v.Wavelength, nm, 1e-9);
            const double want = k.Expected(double(count), nm);
            EXPECT_NEAR(v.Value, want, 1e-9 * std::max(1.0, std::fabs(want))) << "position " << position;
        }
        // A page change stops the thread; the next kind starts it afresh.
        ASSERT_TRUE(head->link.Signal.ZatrzymajOdczytSygnalu());
    }
    ASSERT_TRUE(head->link.Send.WyslijRamke(0xB0, 51, 0, 0));

    // Velocity from the velocity stream: its counts (0..29 a frame) are not
    // zeroed and, without the velocity filter, not smoothed either.
    head->ClearReadouts();
    head->StartReadout(mkVelocity);
    ASSERT_TRUE(head->link.Send.WyslijRamke(0xB0, 52, 0, 0));
    std::set<int64_t> counts;
    ASSERT_TRUE(head->Await([&] {
        counts.clear();
        for (const TSignalFrameView& v : head->Readouts()) counts.insert(v.CounterValue);
        return counts.size() >= 5;
    }));
    for (const TSignalFrameView& v : head->Readouts()) {
        ASSERT_EQ(v.Kind, mkVelocity);
        EXPECT_NEAR(v.Value, LengthMetres(double(v.CounterValue), nm) * 1e6, 1e-12) << "count " << v.CounterValue;
    }
    head->link.Send.WyslijRamke(0xB0, 53, 0, 0);
    EXPECT_EQ(head->linkLost, 0);
}

TEST_F(AcquisitionEmulator, DeviceStateFollowsTheStatusWordBits) {
    head->ConnectAndStart();
    head->StartReadout(mkDistance);
    ASSERT_TRUE(head->link.Send.WyslijRamke(0xB0, 50, 0, 0));
    TAcquisitionState& acq = head->link.Acquisition;
    // A good head without its rotary table.
    ASSERT_TRUE(head->Await([&] { return acq.DeviceState == dsRotaryNotConnected; }));

    // (Only a second-line head reports being switched off.)
    struct Case {
        const char* Name;
        void (*Set)(TSimulatorControls&);
        uint8_t State;
        bool StopsRun;
    };
    const Case cases[] = {
        {"signal low", [](TSimulatorControls& c) { c.SignalOk = false; }, dsSignalTooLow, true},
        {"overspeed", [](TSimulatorControls& c) { c.Overspeed = true; }, dsVelocityTooHigh, true},
        {"overspeed and low signal", [](TSimulatorControls& c) { SetOverspeedAndLowSignal(c, true); },
         dsSignalLowAndVelocityHigh, true},
        {"stabilisation warning", [](TSimulatorControls& c) { c.StabilizationWarning = true; }, dsStabilizationWarning,
         false},
        {"laser not stable", [](TSimulatorControls& c) { c.Stabilized = false; }, dsLaserNotStable, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        acq.Run.Set(true);
        TSimulatorControls c;
        k.Set(c);
        emu.Simulator().SetControls(c);
        ASSERT_TRUE(head->Await([&] { return acq.DeviceState == k.State; })) << int(acq.DeviceState);
        // A blocking condition ends the run; a warning does not.
        EXPECT_TRUE(head->Await([&] { return acq.Run.Running() == !k.StopsRun; }, 2000));
        emu.Simulator().SetControls(TSimulatorControls{});
        ASSERT_TRUE(head->Await([&] { return acq.DeviceState == dsRotaryNotConnected; }));
    }
    acq.Run.Set(false);
}

TEST_F(AcquisitionEmulator, HeadDroppingTheLinkMidStreamIsStoppedInOrder) {
    head->ConnectAndStart();
    head->StartReadout(mkDistance);
    head->link.Meteo.UruchomOdczytMeteo();
    ASSERT_TRUE(head->link.Send.WyslijRamke(0xB0, 50, 0, 0));
    ASSERT_TRUE(head->Await([&] { return head->Readouts().size() > 20; }));

    emu.DropLink();
    // 11 missed frames later the signal thread reports the loss; the window
    // thread stops every thread, then closes the device.
    ASSERT_TRUE(head->Await([&] { return head->linkLost == 1; }, 20000));
    EXPECT_TRUE(head->lostAfterStop);
    EXPECT_EQ(head->link.LinkLossStops(), 1);
    EXPECT_FALSE(head->link.Acquisition.HeadReady);
    EXPECT_EQ(head->link.Acquisition.DeviceState, dsNoLink);
    EXPECT_FALSE(head->link.Meteo.Running());
    EXPECT_FALSE(head->link.Startup.Running());
    EXPECT_FALSE(head->link.State.LinkConnected);
    EXPECT_EQ(emu.Stats().LinkDrops, 1u);

    // The head comes back on a new line: connected and started up again.
    ASSERT_TRUE(emu.OpenPty());
    head->link.Driver.SetExtraDevices({{emu.PtyPath(), "QMX50", "EMU00001"}});
    head->status.clear();
    head->ConnectAndStart();
    EXPECT_TRUE(head->link.Acquisition.HeadReady);
    EXPECT_EQ(head->status.back(), "InfoSysOk");
}

// The link's one state on a quiet link, page by page: up while the head
// answers the watch's requests, lost within seconds of the head's drop
// although nothing streams (the lamps then show no link), and up again once
// the head is back. Time runs five times faster; the window's half-second
// tick is driven here, and counted rather than timed: a busy machine only
// stretches the time between ticks.
TEST_F(AcquisitionEmulator, QuietLinkIsUpLostAndBackOnEveryPage) {
    const std::pair<int32_t, const char*> pages[] = {
        {pgMenu, "main menu"},          {pgService, "service"},   {pgReadout, "readout"},
        {pgPositioning, "positioning"}, {pgVelocity, "velocity"},
    };
    THeadLink& link = head->link;
    head->ConnectAndStart();
    int losses = 0;
    for (const auto& [page, name] : pages) {
        SCOPED_TRACE(name);
        link.Acquisition.ProgramMode = page;
        EXPECT_EQ(link.Condition(), TLinkCondition::Up);
        // Nothing streams: the head's answers to the watch keep the link up.
        EXPECT_EQ(head->WatchTicks(3 * kLinkSilenceLimitMs / kLinkWatchTickMs, true), 0);
        EXPECT_EQ(link.Condition(), TLinkCondition::Up);

        emu.DropLink();
        const int ticks = head->WatchTicks(4 * kLinkSilenceLimitMs / kLinkWatchTickMs, false);
        ASSERT_GT(ticks, 0);
        // Asked after a second of silence, lost once the receive thread has
        // looked for the answer through its wait: the ticks of that, one for
        // the tick's step and one for the thread's look.
        EXPECT_LE(ticks, kLinkSilenceLimitMs / kLinkWatchTickMs + 2);
        EXPECT_GE(head->clock.TickCount() - link.State.LastReceiveTick.load(), uint64_t(kLinkSilenceLimitMs));
        head->dispatcher.ProcessPending();
        ++losses;
        EXPECT_EQ(head->linkLost, losses);
        EXPECT_TRUE(head->lostAfterStop);
        EXPECT_EQ(link.Condition(), TLinkCondition::Lost);
        EXPECT_EQ(DeviceStateShown(link.Condition(), link.Acquisition.DeviceState), dsNoLink);
        EXPECT_FALSE(link.Acquisition.HeadReady);

        // The head back on a new line.
        ASSERT_TRUE(emu.OpenPty());
        link.Driver.SetExtraDevices({{emu.PtyPath(), "QMX50", "EMU00001"}});
        head->ConnectAndStart();
        EXPECT_EQ(link.Condition(), TLinkCondition::Up);
    }
}

// The window thread held up for 5 s (a long print preview builds on it)
// just after the watch asked, while the head answers: the silence the hold
// leaves is the window's, so the head is asked again and the link stays up.
TEST_F(AcquisitionEmulator, WindowThreadHeldUpKeepsAnAnsweringHeadUp) {
    THeadLink& link = head->link;
    head->ConnectAndStart();
    link.Acquisition.ProgramMode = pgReadout;
    // Ticks until the watch has asked; the window is then held at once,
    // before the answer is read, without ticking or handling anything.
    for (int i = 0; i < 20 && link.LinkAnswerAwaitedSince() == 0; ++i) {
        head->dispatcher.ProcessPending();
        ASSERT_FALSE(link.WatchLink());
        if (link.LinkAnswerAwaitedSince() == 0) head->clock.Sleep(kLinkWatchTickMs);
    }
    const uint64_t asked = link.LinkAnswerAwaitedSince();
    ASSERT_NE(asked, 0u);
    // Held 5 s of link time, and until the head's answer has been read
    // (the machine's speed decides only how long that takes).
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (head->clock.TickCount() - asked < 5000 || link.State.LastReceiveTick.load() < asked) {
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the head never answered";
        head->clock.Sleep(50);
    }
    const uint64_t heldUntil = head->clock.TickCount();

    EXPECT_EQ(head->WatchTicks(1, true), 0);
    EXPECT_GE(link.LinkAnswerAwaitedSince(), heldUntil);  // asked again
    EXPECT_EQ(head->WatchTicks(3 * kLinkSilenceLimitMs / kLinkWatchTickMs, true), 0);
    EXPECT_EQ(link.Condition(), TLinkCondition::Up);
    EXPECT_EQ(head->linkLost, 0);
}

// A link the operator closes is closed, not lost; the watch leaves a link
// alone while the start-up talks to the head.
TEST_F(AcquisitionEmulator, DisconnectedLinkIsClosedNotLost) {
    head->ConnectAndStart();
    head->link.Disconnect();
    EXPECT_EQ(head->link.Condition(), TLinkCondition::Closed);
    EXPECT_EQ(head->linkLost, 0);
    EXPECT_FALSE(head->link.WatchLink());
}

// The operator's commands say what became of them: acknowledged by a
// working head, not acknowledged by a head that takes the bytes but never
// answers, not sent on a link that is gone. The service-mode frame that
// opens a station command is answered with text, never acknowledged.
TEST_F(AcquisitionEmulator, CommandsSayWhetherTheHeadTookThem) {
    head->ConnectAndStart();
    THeadLink& link = head->link;
    auto send = [&](const std::vector<TCommandSpec>& frames) {
        std::optional<TSendOutcome> outcome;
        link.Send.SendConfirmed(frames, [&](TSendOutcome o) { outcome = o; });
        EXPECT_TRUE(head->Await([&] { return outcome.has_value(); }, 20000));
        return outcome.value_or(TSendOutcome::Acknowledged);
    };
    const std::vector<TCommandSpec> station = {{0xB0, 80, 0, 0}, {0xB0, 127, 0, 0}};
    const std::vector<TCommandSpec> serial = {{0xB0, 80, 0, 0}, {0xB0, 57, 0, 1234}, {0xB0, 81, 0, 0}};
    const std::vector<TCommandSpec> phase = {{0xB0, 182, 125, 0}};
    for (const auto* frames : {&station, &serial, &phase}) EXPECT_EQ(send(*frames), TSendOutcome::Acknowledged);

    TEmulatorFaults deaf;
    deaf.LoseAckEvery = 1;
    emu.SetFaults(deaf);
    for (const auto* frames : {&station, &serial, &phase}) EXPECT_EQ(send(*frames), TSendOutcome::NotAcknowledged);

    emu.SetFaults({});
    emu.DropLink();
    // Closed by the loss (or by the operator): nothing leaves.
    link.LoseLink();
    for (const auto* frames : {&station, &serial, &phase}) EXPECT_EQ(send(*frames), TSendOutcome::NotSent);
}

}  // namespace
}  // namespace qmx::test
