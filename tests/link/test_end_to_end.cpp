// The whole link against the head emulator: connection, send and receive
// threads, the converter driver's tty path on a pseudo-terminal, and the WiFi
// sockets on loopback.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "head_emulator_core.h"
#include "link/connection.h"
#include "link/frames.h"
#include "link/receive_thread.h"
#include "link/send_thread.h"
#include "platform/rtl/dispatcher.h"
#include "platform/devices/ftdevice.h"
#include "platform/devices/sockets.h"

using namespace qmx;
using namespace qmx::test;

namespace {

constexpr int32_t kSerialEndToEnd = int32_t(0xDEADC0DE);

// The program side of the link, wired as the main window wires it.
class LinkRig {
public:
    LinkRig() {
        sysfs_ = std::filesystem::temp_directory_path() / ("qmx_e2e_sysfs_" + std::to_string(getpid()));
        std::filesystem::create_directories(sysfs_);
        driver.SetSysfsRoot(sysfs_.string());
        driver.SetUseLibFtdi(false);
        conn.WyslijRamke = [this](int g, int c, int p1, int p2) { return send.WyslijRamke(g, c, p1, p2); };
        conn.StopLinkThreads = [this] {
            send.StopSendThread();
            recv.StopReceiveThread();
        };
        conn.Wifi.DiscoveryBindIP = "127.0.0.1";
        conn.Wifi.DiscoveryTargets = [] { return std::vector<std::string>{"127.0.0.2"}; };
        conn.Wifi.FallbackTargets = [] { return std::vector<std::string>{"127.0.0.2"}; };
        // Every good frame reaches the monitor log; measurement frames are counted.
        recv.Flags.Monitor = true;
        recv.Flags.Received = true;
        recv.Flags.Data = true;
        recv.Display.LogReceivedFrame = [this](const std::string& line) {
            if (line.find(" AA,B0,05,") != std::string::npos) ++measurementFrames;
        };
    }
    ~LinkRig() {
        send.StopSendThread();
        recv.StopReceiveThread();
        conn.RozlaczUrzadzenie();
        std::filesystem::remove_all(sysfs_);
    }

    void UsePty(const std::string& path) { driver.SetExtraDevices({{path, "QMX50", "EMU00001"}}); }

    // Connects and starts the threads as the connect button does.
    int Connect(int kind) {
        state.ChosenLinkKind = uint8_t(kind);
        int r = conn.PolaczUrzadzenie(kind, "", "", "QMX50");
        if (r == 1) {
            send.StartSendThread();
            recv.StartReceiveThread();
        }
        return r;
    }
    bool Disconnect() { return conn.RozlaczUrzadzenie(); }

    // Runs the window thread's work until done() or the time-out.
    bool Await(const std::function<bool()>& done, int64_t ms = 5000) { return dispatcher.RunUntil(done, ms); }

    bool Identify() {
        state.SerialNumber = 0;
        send.WyslijRamke(0xB0, 56, 0, 0);
        return Await([&] { return state.SerialNumber == kSerialEndToEnd; });
    }

    TLinkState state;
    TSteadyClock clock;
    // No injected clock: the loop then looks at its condition every millisecond.
    TTestDispatcher dispatcher;
    TFtDriver driver;
    TUsbDevice usb{state, driver, nullptr};
    TUsbDeviceLinkAdapter usbAdapter{usb};
    TUdpEndpoint udp;
    TTcpClient tcp;
    TLinkConnection conn{state, dispatcher, clock, TLinkDevices{&usbAdapter, nullptr, nullptr, &udp, &tcp}};
    TSendLink send{state, conn, clock, dispatcher};
    TAcquisitionState acq;
    TReceiveLink recv{state, acq, conn, clock, dispatcher};
    std::atomic<uint64_t> measurementFrames{0};

private:
    std::filesystem::path sysfs_;
};

// Streams measurement frames until the emulator has sent at least n, stops the
// stream and waits until every frame it sent has arrived.
void StreamAndCompare(LinkRig& rig, THeadEmulator& emu, uint64_t n) {
    rig.measurementFrames = 0;
    ASSERT_TRUE(rig.send.WyslijRamke(0xB0, 50, 0, 0));
    ASSERT_TRUE(rig.Await([&] { return emu.Stats().MeasurementFramesSent >= n; }, 15000))
        << "sent " << emu.Stats().MeasurementFramesSent;
    rig.send.WyslijRamke(0xB0, 51, 0, 0);
    ASSERT_TRUE(rig.Await([&] { return (emu.Simulator().StreamFlags() & ssMeasurement) == 0; }, 10000));
    // Frames in flight arrive; then the counts agree.
    uint64_t last = ~0ull;
    ASSERT_TRUE(rig.Await(
        [&] {
            uint64_t sent = emu.Stats().MeasurementFramesSent;
            bool same = sent == last && rig.measurementFrames == sent;
            last = sent;
            return same;
        },
        10000))
        << "sent " << emu.Stats().MeasurementFramesSent << " received " << rig.measurementFrames;
}

TEST(EndToEnd, PseudoTerminalConnectIdentifyGreetingStreamAndStop) {
    THeadEmulator emu;
    ASSERT_TRUE(emu.OpenPty());
    ASSERT_TRUE(emu.Start());
    LinkRig rig;
    rig.UsePty(emu.PtyPath());
    ASSERT_EQ(rig.Connect(0), 1);
    EXPECT_TRUE(rig.state.LinkConnected);
    EXPECT_FALSE(rig.state.ZnrHead);

    ASSERT_TRUE(rig.Identify());

    // A pty has no DTR: the emulator is told of the reset on its side.
    rig.state.SerialNumber = 0;
    rig.state.LinkEvents[leGreeting].ResetEvent();
    rig.state.GreetingMode = true;
    emu.Reset();
    ASSERT_TRUE(rig.Await([&] { return rig.state.LinkEvents[leGreeting].IsSet(); }));
    EXPECT_EQ(rig.state.SerialNumber.load(), kSerialEndToEnd);
    EXPECT_EQ(rig.state.HeadProgramState.load(), 2);
    EXPECT_FALSE(rig.state.GreetingMode);
    EXPECT_TRUE(rig.state.WirelessMeteo);  // variant 0xC9

    StreamAndCompare(rig, emu, 200);
    EXPECT_EQ(rig.state.CrcErrorCount.load(), 0);
    EXPECT_TRUE(rig.Disconnect());
    EXPECT_FALSE(rig.state.LinkConnected);
    EXPECT_FALSE(rig.send.SendThreadRunning());
    EXPECT_FALSE(rig.recv.ReceiveThreadRunning());
}

TEST(EndToEnd, NoMatchingDeviceGivesMinusFive) {
    THeadEmulator emu;
    ASSERT_TRUE(emu.OpenPty());
    LinkRig rig;
    rig.driver.SetExtraDevices({{emu.PtyPath(), "Other converter", "X"}});
    EXPECT_EQ(rig.Connect(0), -5);
    rig.driver.SetExtraDevices({});
    EXPECT_EQ(rig.Connect(0), -1);
}

// The fault tests compare the receiver's CRC errors with the emulator's count
// of damaged frames, so that count must be the number of frames on the line
// whose CRC fails: a foreign acknowledgement put in front of a damaged one is
// itself sound.
TEST(EndToEnd, EmulatorCountsTheDamagedFramesOnTheLine) {
    TEmulatorFaults f;
    f.CrcErrorEvery = 1;
    f.ForeignAckEvery = 1;
    f.DuplicateAckEvery = 2;
    THeadEmulator emu(f);
    ASSERT_TRUE(emu.OpenPty());
    ASSERT_TRUE(emu.Start());
    const int fd = ::open(emu.PtyPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    constexpr int kCommands = 4;  // each answered by a foreign and a damaged acknowledgement, every 2nd twice
    for (int k = 0; k < kCommands; ++k) {
        const TRamkaKomendy cmd = MakeCommandFrame(0xB0, 56, 0, 0);
        ASSERT_EQ(::write(fd, cmd.Bytes.data(), cmd.Bytes.size()), ssize_t(cmd.Bytes.size()));
    }
    std::vector<uint8_t> line;
    TSteadyClock clock;
    const uint64_t until = clock.TickCount() + 5000;
    constexpr size_t kFrames = kCommands * 2 + kCommands / 2;
    while (line.size() < kFrames * 16 && clock.TickCount() < until) {
        uint8_t buf[256];
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got > 0) line.insert(line.end(), buf, buf + got);
        else clock.Sleep(1);
    }
    ::close(fd);
    ASSERT_EQ(line.size(), kFrames * 16);
    uint64_t bad = 0;
    for (size_t at = 0; at < line.size(); at += 16) {
        ASSERT_EQ(line[at], 0xAA) << at;
        if (Crc8(&line[at], 16) != 0) ++bad;
    }
    EXPECT_EQ(bad, kCommands + kCommands / 2);
    EXPECT_EQ(emu.Stats().FramesDamaged, bad);
}

TEST(EndToEnd, FaultsOnThePseudoTerminalLoseNoValidFrame) {
    TEmulatorFaults f;
    f.SplitFrames = true;
    f.GarbageBetweenFrames = true;
    f.CrcErrorEvery = 7;
    f.LoseAckEvery = 5;
    f.LateAckEvery = 6;
    f.DuplicateAckEvery = 4;
    f.ForeignAckEvery = 9;
    THeadEmulator emu(f);
    ASSERT_TRUE(emu.OpenPty());
    ASSERT_TRUE(emu.Start());
    LinkRig rig;
    rig.UsePty(emu.PtyPath());
    ASSERT_EQ(rig.Connect(0), 1);
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(rig.Identify()) << k;
    StreamAndCompare(rig, emu, 300);
    // Late acknowledgements may still be on their way.
    EXPECT_TRUE(rig.Await([&] { return uint64_t(rig.state.CrcErrorCount.load()) == emu.Stats().FramesDamaged; }))
        << rig.state.CrcErrorCount.load() << " CRC errors, " << emu.Stats().FramesDamaged << " damaged";
    TEmulatorStats s = emu.Stats();
    EXPECT_GT(s.FramesDamaged, 0u);
    EXPECT_GT(s.AcksLost + s.AcksLate + s.AcksDuplicated + s.AcksForeign, 0u);
    EXPECT_TRUE(rig.Disconnect());
}

TEST(EndToEnd, PseudoTerminalDroppedMidStreamStopsCleanlyAndReconnects) {
    TEmulatorFaults f;
    f.DropLinkAfterDataFrames = 100;
    THeadEmulator emu(f);
    ASSERT_TRUE(emu.OpenPty());
    ASSERT_TRUE(emu.Start());
    LinkRig rig;
    rig.UsePty(emu.PtyPath());
    ASSERT_EQ(rig.Connect(0), 1);
    ASSERT_TRUE(rig.send.WyslijRamke(0xB0, 50, 0, 0));
    ASSERT_TRUE(rig.Await([&] { return emu.Stats().LinkDrops == 1; }, 10000));
    rig.clock.Sleep(50);
    rig.Disconnect();
    EXPECT_FALSE(rig.send.SendThreadRunning());
    EXPECT_FALSE(rig.recv.ReceiveThreadRunning());

    // The head comes back on a new line.
    ASSERT_TRUE(emu.OpenPty());
    rig.UsePty(emu.PtyPath());
    ASSERT_EQ(rig.Connect(0), 1);
    EXPECT_TRUE(rig.Identify());
    EXPECT_TRUE(rig.Disconnect());
}

// All WiFi scenarios in one test: they share the fixed ports.
TEST(EndToEnd, WifiOnLoopbackDiscoverIdentifyStreamDropAndReconnect) {
    TEmulatorFaults f;
    f.SplitFrames = true;
    f.CrcErrorEvery = 11;
    f.GarbageBetweenFrames = true;
    f.LoseAckEvery = 7;
    f.DuplicateAckEvery = 3;
    // The connection reads the identification reply by position: the faults
    // start once the link is open.
    THeadEmulator emu;
    if (!emu.ListenTcp("127.0.0.2", kWifiDataPort) || !emu.StartUdpResponder("127.0.0.2", kWifiDiscoveryPort))
        GTEST_SKIP() << "loopback ports 17516/17517 on 127.0.0.2 not available";
    ASSERT_TRUE(emu.Start());
    LinkRig rig;

    ASSERT_EQ(rig.Connect(2), 1);
    EXPECT_EQ(rig.state.WifiHostAddress, "127.0.0.2");
    EXPECT_EQ(rig.state.SerialNumber.load(), kSerialEndToEnd);
    EXPECT_EQ(rig.state.LinkKind.load(), lkWifi);
    EXPECT_TRUE(rig.state.LinkEvents[leGreeting].IsSet());
    EXPECT_GE(emu.Stats().DiscoveryAnswers, 1u);
    emu.SetFaults(f);
    ASSERT_TRUE(rig.Identify());
    StreamAndCompare(rig, emu, 200);
    EXPECT_TRUE(rig.Await([&] { return uint64_t(rig.state.CrcErrorCount.load()) == emu.Stats().FramesDamaged; }))
        << rig.state.CrcErrorCount.load() << " CRC errors, " << emu.Stats().FramesDamaged << " damaged";

    // The head drops the connection mid-stream.
    ASSERT_TRUE(rig.send.WyslijRamke(0xB0, 50, 0, 0));
    ASSERT_TRUE(rig.Await([&] { return rig.measurementFrames > 20; }));
    emu.DropLink();
    ASSERT_TRUE(rig.Await([&] { return !rig.tcp.Connected(); }));
    rig.Disconnect();
    EXPECT_FALSE(rig.recv.ReceiveThreadRunning());

    // Reconnect: a new discovery and a new TCP client.
    emu.SetFaults({});
    rig.state.WifiHostAddress.clear();
    ASSERT_EQ(rig.Connect(2), 1);
    EXPECT_TRUE(rig.Identify());
    rig.send.WyslijRamke(0xB0, 60, 0, 0);
    EXPECT_TRUE(rig.Disconnect());
}

TEST(EndToEnd, WifiWithoutHeadGivesMinusTwentyOne) {
    TLinkState state;
    TFakeClock fake;  // the discovery waits pass in virtual time
    TTestDispatcher dispatcher(&fake);
    TUdpEndpoint udp;
    TTcpClient tcp;
    TLinkConnection conn(state, dispatcher, fake, TLinkDevices{nullptr, nullptr, nullptr, &udp, &tcp});
    conn.StopLinkThreads = [] {};
    conn.Wifi.DiscoveryBindIP = "127.0.0.3";
    conn.Wifi.DiscoveryTargets = [] { return std::vector<std::string>{"127.0.0.4"}; };
    conn.Wifi.FallbackTargets = [] { return std::vector<std::string>{"127.0.0.4"}; };
    EXPECT_EQ(conn.PolaczUrzadzenie(2, "", "", ""), -21);
}

// The emulator as a program: a pty, the reset through its control FIFO.
TEST(EndToEnd, EmulatorProgramGreetsAfterResetOnItsControlFifo) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("qmx_e2e_prog_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path fifo = dir / "control";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string cmd = std::string(QMX_HEAD_EMULATOR) + " --pty --control " + fifo.string();
    FILE* out = popen(cmd.c_str(), "r");
    ASSERT_NE(out, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, out), nullptr);
    std::string first(line);
    ASSERT_EQ(first.rfind("PTY ", 0), 0u) << first;
    std::string path = first.substr(4, first.find('\n') - 4);
    ASSERT_NE(fgets(line, sizeof line, out), nullptr);
    EXPECT_EQ(std::string(line), "READY\n");

    auto control = [&](const char* text) {
        FILE* f = fopen(fifo.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(text, f);
        fclose(f);
    };
    {
        LinkRig rig;
        rig.UsePty(path);
        ASSERT_EQ(rig.Connect(0), 1);
        rig.state.LinkEvents[leGreeting].ResetEvent();
        rig.state.GreetingMode = true;
        control("reset\n");
        ASSERT_TRUE(rig.Await([&] { return rig.state.LinkEvents[leGreeting].IsSet(); }));
        EXPECT_EQ(rig.state.SerialNumber.load(), kSerialEndToEnd);
        EXPECT_TRUE(rig.Identify());
        EXPECT_TRUE(rig.Disconnect());
    }
    control("quit\n");
    EXPECT_EQ(pclose(out), 0);
    fs::remove_all(dir);
}

}  // namespace
