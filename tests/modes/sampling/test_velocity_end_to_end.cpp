// One velocity run end to end: the head emulator on a pseudo-terminal streams
// velocity frames, the real link (converter driver, receive and signal
// threads, compensation) turns them into values, and the velocity handler
// registered with the signal unit stores them until the run's limit ends it.
// The test thread is the window thread.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/main_state.h"
#include "evaluation/velocity.h"
#include "head_emulator_core.h"
#include "link/fake_comm.h"
#include "link/head_link.h"
#include "link/meteo.h"
#include "link/scaled_clock.h"
#include "modes/sampling/recording_sampling_view.h"
#include "modes/sampling/sampling_view.h"
#include "modes/sampling/velocity_sampling.h"
#include "platform/rtl/dispatcher.h"

namespace qmx::test {
namespace {

constexpr double kAirT = 22.0, kAirRh = 40.0, kAirP = 1000.0;

TEST(VelocityEndToEnd, AVelocityRunFromTheHeadStoresItsSamplesUntilTheLimit) {
    THeadEmulator emu;
    ASSERT_TRUE(emu.OpenPty());
    ASSERT_TRUE(emu.Start());
    const auto sysfs = std::filesystem::temp_directory_path() / ("qmx_velocity_e2e_" + std::to_string(getpid()));
    std::filesystem::create_directories(sysfs);

    TScaledClock<5> clock;
    TTestDispatcher dispatcher;
    TFakeCommClient rotaryClient{dispatcher};
    THeadLink link{dispatcher, clock, rotaryClient};
    link.Driver.SetSysfsRoot(sysfs.string());
    link.Driver.SetUseLibFtdi(false);
    link.Driver.SetExtraDevices({{emu.PtyPath(), "QMX50", "EMU00001"}});
    link.Startup.Display.ResetHead = [&] {
        link.ResetHead();
        emu.Reset();
    };
    const auto await = [&](const std::function<bool()>& done, int64_t ms) { return dispatcher.RunUntil(done, ms); };

    ASSERT_EQ(link.Connect(0, "", "", "QMX50"), 1);
    ASSERT_TRUE(link.StartHeadStartup());
    ASSERT_TRUE(await([&] { return !link.Startup.Running(); }, 30000));
    ASSERT_TRUE(link.Acquisition.HeadReady);

    // The velocity page: its measurement, the handler and a run started.
    TMainState state;
    state.CreateCollections();
    TVelocityMeasurement measurement(state.Data()->CurrentCycles);
    measurement.ClearVelocityCycles();
    TRecordingSamplingView page;
    page.OnFinish = [&] { link.Acquisition.Run.Set(false); };
    TVelocitySampling handler(measurement, page, [] { return TVelocityOptions{}; });
    link.Signal.SetPageHandler(TPageHandlerKind::Velocity, &handler);

    link.Compensation.SetMeteo(kAirT, 20.0, kAirRh, kAirP, AirFactorOf(kAirT, kAirRh, kAirP));
    link.Acquisition.MeasurementKind.Set(mkVelocity);
    link.Acquisition.ProgramMode = pgVelocity;
    link.Acquisition.Run.Set(true);
    ASSERT_TRUE(link.Signal.UruchomOdczytSygnalu());
    ASSERT_TRUE(link.Send.WyslijRamke(0xB0, 52, 0, 0));  // velocity stream on
    ASSERT_TRUE(await([&] { return page.Count("FinishVelocityMeasurement") > 0; }, 120000))
        << "samples stored: " << state.Data()->CurrentCycles[0].Punkt.Count();
    link.Send.WyslijRamke(0xB0, 53, 0, 0);
    // Frames still on their way find the run ended.
    await([] { return false; }, 300);
    link.Signal.ZatrzymajOdczytSygnalu();
    link.Signal.SetPageHandler(TPageHandlerKind::Velocity, nullptr);

    EXPECT_EQ(page.Calls, (std::vector<std::string>{"FinishVelocityMeasurement", "Error(ErrZaDuzLiczPunkt,6000)"}));
    EXPECT_FALSE(link.Acquisition.Run.Running());
    const TPunkt& points = state.Data()->CurrentCycles[0].Punkt;
    ASSERT_EQ(points.Count(), 5999);
    // Each sample is a velocity count of the stream (0..29 a frame) in mm/s
    // by the compensated wavelength: count / 4 wavelengths a second.
    double nm;
    {
        std::lock_guard<std::mutex> lock(link.State.ValuesLock);
        nm = link.State.VacuumWavelength * AirFactorOf(kAirT, kAirRh, kAirP);
    }
    const double perCount = nm * 1e-9 / 4 * 1e6;
    int distinct = 0;
    double last = -1;
    for (int i = 0; i < points.Count(); ++i) {
        const double count = points[i].Dystans / perCount;
        ASSERT_NEAR(count, std::round(count), 1e-6) << i;
        ASSERT_GE(std::round(count), 0) << i;
        ASSERT_LE(std::round(count), 29) << i;
        distinct += points[i].Dystans != last;
        last = points[i].Dystans;
    }
    EXPECT_GT(distinct, 100);
    EXPECT_EQ(page.SamplesShown, 5999);

    link.Shutdown();
    dispatcher.ProcessPending();
    std::filesystem::remove_all(sysfs);
}

}  // namespace
}  // namespace qmx::test
