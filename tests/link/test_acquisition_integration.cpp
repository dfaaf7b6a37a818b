// The acquisition path end to end: the built-in simulator behind the USB
// device calls, the connection, the send and receive threads and the signal
// thread, with the test thread as the window thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>

#include "link/acquisition_state.h"
#include "link/connection.h"
#include "link/head_simulator.h"
#include "link/meteo.h"
#include "link/receive_thread.h"
#include "link/send_thread.h"
#include "link/signal_thread.h"
#include "link/usb_device.h"
#include "platform/rtl/dispatcher.h"
#include "platform/devices/ftdevice.h"

namespace qmx::test {
namespace {

// Wires the link parts together as the program would, with the simulator in place of a head.
// Frames go from the simulator through the USB adapter and the connection to the receive and
// signal threads; commands go back through send. The thread that runs Await runs the dispatcher
// and so plays the window thread.
class SimulatedAcquisition {
public:
    SimulatedAcquisition() {
        conn.StartSimulator = [this] { simulator.Start(); };
        conn.WyslijRamke = [this](int g, int c, int p1, int p2) { return send.WyslijRamke(g, c, p1, p2); };
        // Called when the connection closes. The signal reader stops first, then the send and
        // receive threads; linkStops lets a test see how often this ran.
        conn.StopLinkThreads = [this] {
            ++linkStops;
            signal.ZatrzymajOdczytSygnalu();
            send.StopSendThread();
            recv.StopReceiveThread();
        };
        signal.Display.ShowFrame = [this](const TSignalFrameView& v) {
            if (!v.HasReadout) return;
            // last is stored before readouts is raised, so whoever sees the higher count finds a
            // view at least that new.
            std::lock_guard<std::mutex> lock(mutex);
            last = v;
            ++readouts;
        };
        signal.Display.OnLinkLost = [this] {
            ++linkLost;
            conn.RozlaczUrzadzenie();  // the window thread's orderly stop
        };
    }
    // Threads must end before the members go: mutex, last and readouts are declared after signal
    // and are destroyed before it. ProcessPending then runs what is still queued while the objects
    // it refers to exist.
    ~SimulatedAcquisition() {
        signal.ZatrzymajOdczytSygnalu();
        send.StopSendThread();
        recv.StopReceiveThread();
        conn.RozlaczUrzadzenie();
        dispatcher.ProcessPending();
    }

    bool Connect() {
        // Set before connecting, so that the connection is made to the simulator. The threads
        // start only on a connection that returned 1, the receive thread only if the send thread
        // started.
        state.SimulationMode = true;
        if (conn.PolaczUrzadzenie(0, "", "", "QMX50") != 1) return false;
        return send.StartSendThread() && recv.StartReceiveThread();
    }
    bool Await(const std::function<bool()>& done, int64_t ms = 10000) { return dispatcher.RunUntil(done, ms); }
    TSignalFrameView Last() {
        std::lock_guard<std::mutex> lock(mutex);
        return last;
    }
    // The readout of a frame that arrived after now.
    bool AwaitFreshReadouts(uint64_t n) {
        const uint64_t start = readouts;
        return Await([&] { return readouts >= start + n; });
    }

    // The order of these members matters: each is built from references to the ones above it.
    TLinkState state;
    TAcquisitionState acq;
    TCompensation compensation;
    TSteadyClock clock;
    TTestDispatcher dispatcher;
    TFtDriver driver;
    THeadSimulator simulator{state, clock, [](int) { return 0; }};
    TUsbDevice usb{state, driver, &simulator};
    TUsbDeviceLinkAdapter adapter{usb};
    TLinkConnection conn{state, dispatcher, clock, TLinkDevices{&adapter, nullptr, nullptr, nullptr, nullptr}};
    TSendLink send{state, conn, clock, dispatcher};
    TReceiveLink recv{state, acq, conn, clock, dispatcher};
    TSignalReader signal{state, acq, compensation, conn, dispatcher, clock};

    std::mutex mutex;
    TSignalFrameView last;
    std::atomic<uint64_t> readouts{0};
    int linkStops = 0;
    int linkLost = 0;
};

TEST(AcquisitionIntegration, CompensatedDistanceFollowsTheSimulator) {
    SimulatedAcquisition a;
    ASSERT_TRUE(a.Connect());
    a.acq.HeadReady = true;
    a.acq.ProgramMode = pgReadout;
    a.acq.MeasurementKind.Set(mkDistance);
    a.compensation.SetMeteo(22.0, 20.0, 40.0, 1000.0, AirFactorOf(22.0, 40.0, 1000.0));
    double lambda;
    {
        // The wavelength is shared with the link's threads, so it is copied under its lock.
        std::lock_guard<std::mutex> lock(a.state.ValuesLock);
        lambda = a.state.VacuumWavelength;
    }
    // The same air values as given to SetMeteo above; with others, the expected lengths would not
    // match the readouts.
    const double compensated = lambda * AirFactorOf(22.0, 40.0, 1000.0);
    ASSERT_TRUE(a.signal.UruchomOdczytSygnalu());
    ASSERT_TRUE(a.send.WyslijRamke(0xB0, 50, 0, 0));  // distance stream on

    for (int position : {0, 120, -450, 37, 450}) {
        a.simulator.SetDistancePosition(position);
        const double count = position * 1000.0;
        // Position 120 gives 120000 counts, a quarter of that is 30000 wavelengths; at about 633
        // nm this makes some 18.99 mm.
        const double want = count / 4 * compensated * 1e-6;  // mm
        // Steps of 1000 counts and more pass the filter unsmoothed.
        ASSERT_TRUE(a.Await([&] { return a.readouts > 0 && std::fabs(a.Last().Value - want) < 1e-9; }))
            << "position " << position << ": value " << a.Last().Value << ", want " << want;
        EXPECT_EQ(a.Last().CounterValue, int64_t(count));
        // A good head without a rotary table.
        EXPECT_TRUE(a.Await([&] { return a.acq.DeviceState == dsRotaryNotConnected; }));
    }
    // The simulator's check boxes reach the device state.
    TSimulatorControls c = a.simulator.Controls();
    c.SignalOk = false;
    a.simulator.SetControls(c);
    ASSERT_TRUE(a.Await([&] { return a.acq.DeviceState == dsSignalTooLow; }));
    c.SignalOk = true;
    // The signal is restored and the laser fault set in one SetControls call, so the state awaited
    // next comes from the laser alone.
    c.Stabilized = false;
    a.simulator.SetControls(c);
    ASSERT_TRUE(a.Await([&] { return a.acq.DeviceState == dsLaserNotStable; }));
    c.Stabilized = true;
    a.simulator.SetControls(c);
    ASSERT_TRUE(a.Await([&] { return a.acq.DeviceState == dsRotaryNotConnected; }));

    // The reader is stopped while the distance stream is still on; a stop asked for must not be
    // counted as a lost link.
    EXPECT_TRUE(a.signal.ZatrzymajOdczytSygnalu());
    EXPECT_EQ(a.linkLost, 0);
}

TEST(AcquisitionIntegration, StreamStoppedCountsAsLostLinkAndTheWindowClosesIt) {
    SimulatedAcquisition a;
    ASSERT_TRUE(a.Connect());
    a.acq.HeadReady = true;
    a.acq.ProgramMode = pgReadout;
    ASSERT_TRUE(a.signal.UruchomOdczytSygnalu());
    ASSERT_TRUE(a.send.WyslijRamke(0xB0, 50, 0, 0));
    // Frames must be flowing before the stream is cut, so that the loss comes from the silence
    // after it. Thread() is tested first, as it may be null.
    ASSERT_TRUE(a.Await([&] { return a.signal.Thread() && a.signal.Thread()->FramesSeen() > 5; }));
    ASSERT_TRUE(a.send.WyslijRamke(0xB0, 51, 0, 0));  // stream off: 11 misses of 510 ms
    // 11 misses of 510 ms are about 5.6 s, so 15 s leaves room for a slow machine.
    ASSERT_TRUE(a.Await([&] { return a.linkLost == 1; }, 15000));
    EXPECT_FALSE(a.acq.HeadReady);
    EXPECT_EQ(a.acq.DeviceState, dsNoLink);
    // Read before the fixture is destroyed, since its destructor disconnects as well.
    EXPECT_EQ(a.linkStops, 1);  // the window thread's disconnect stopped everything
    EXPECT_FALSE(a.signal.Running());
    EXPECT_FALSE(a.send.SendThreadRunning());
    EXPECT_FALSE(a.recv.ReceiveThreadRunning());
}

}  // namespace
}  // namespace qmx::test
