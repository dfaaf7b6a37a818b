// The client's socket links: RFCOMM over the host's stack and IrDA on a
// socket-pair factory, the channel from the service search, the connect
// outcome (errno table, ConnectTimeout, stop while connecting), streaming
// and the peer's close; and the head's Bluetooth connect over the real
// client against the head emulator.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comm/comm_client.h"
#include "comm/comm_discovery_bluetooth.h"
#include "comm/comm_receive_ring.h"
#include "comm/comm_socket_worker.h"
#include "fake_bindings.h"
#include "head_emulator_core.h"
#include "link/connection.h"
#include "platform/rtl/dispatcher.h"
#include "sdp_records.h"
#include "socket_fakes.h"

namespace qmx {
namespace {

using test::TFakeBindings;
using test::TFakeSdpClient;
using test::TPairSocketFactory;

constexpr const char* kHead = "(00:80:25:1A:2B:3C)";

std::string ReadPeer(int fd, size_t n) {
    std::string got;
    for (int i = 0; i < 200 && got.size() < n; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0) {
            char buf[256];
            const ssize_t k = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (k > 0) got.append(buf, size_t(k));
        }
    }
    return got;
}

struct TBluetoothFixture {
    TBluetoothFixture() {
        client.SetTransport(trBluetooth);
        client.BluetoothParams().SetAddress(kHead);
        client.BluetoothParams().SetRadio(bsMicrosoft);
        client.BluetoothParams().SetServiceUuid(*GuidTextToBytes(kCommSerialPortServiceUuid));
        client.OnConnect = [this](int e) { connects.push_back(e); };
        client.OnDisconnect = [this] { ++disconnects; };
        client.OnData = [this](const uint8_t* d, size_t n) { data.append(reinterpret_cast<const char*>(d), n); };
        sdp->Records = {test::BuildSdpRecord({0x10000, {0x1101}, {}, 0x0003, 3, 106, "SPP", {}})};
    }
    static TCommBindings Bindings(TFakeBindings& fakes, std::shared_ptr<TPairSocketFactory> sockets,
                                  std::shared_ptr<TFakeSdpClient> sdp) {
        TCommBindings b = fakes.Make(true, true, false, false, false, {false, true, false, false});
        b.Sockets = std::move(sockets);
        b.Sdp = std::move(sdp);
        return b;
    }
    bool RunUntil(const std::function<bool()>& done, int64_t ms = 3000) { return dispatcher.RunUntil(done, ms); }

    TTestDispatcher dispatcher;
    TFakeBindings fakes;
    std::shared_ptr<TPairSocketFactory> sockets = std::make_shared<TPairSocketFactory>();
    std::shared_ptr<TFakeSdpClient> sdp = std::make_shared<TFakeSdpClient>();
    TCommContext context{dispatcher, Bindings(fakes, sockets, sdp)};
    TCommAPI api{context};
    TCommClient client{context};
    std::vector<int> connects;
    int disconnects = 0;
    std::string data;
};

class CommBluetoothClient : public ::testing::Test, public TBluetoothFixture {
protected:
    void SetUp() override { ASSERT_EQ(api.Load(), kCommSuccess); }
};

TEST_F(CommBluetoothClient, ChannelZeroAsksTheServiceSearchThenStreamsBothWays) {
    client.BluetoothParams().SetEncryption(true);
    ASSERT_EQ(client.Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return !connects.empty(); }));
    EXPECT_EQ(connects, std::vector<int>{0});
    EXPECT_EQ(client.State(), csConnected);
    EXPECT_EQ(sdp->Searches.load(), 1);
    EXPECT_EQ(sdp->AskedUuid, *GuidTextToBytes(kCommSerialPortServiceUuid));
    const auto targets = sockets->Targets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].Channel, 3);
    EXPECT_EQ(targets[0].Address, *BluetoothAddressFromText(kHead, TCommByteOrder::Text));
    EXPECT_TRUE(targets[0].Authentication);
    EXPECT_TRUE(targets[0].Encryption);

    const int peer = sockets->TakePeer();
    ASSERT_GE(peer, 0);
    const std::string out = "A01\r";
    EXPECT_EQ(client.Write(reinterpret_cast<const uint8_t*>(out.data()), out.size()), kCommSuccess);
    EXPECT_EQ(ReadPeer(peer, out.size()), out);
    ASSERT_EQ(::send(peer, "18 070\r", 7, 0), 7);
    ASSERT_TRUE(RunUntil([&] { return data.size() >= 7; }));
    EXPECT_EQ(data, "18 070\r");

    // The peer's close ends the link with OnDisconnect.
    ::close(peer);
    ASSERT_TRUE(RunUntil([&] { return client.State() == csIdle; }));
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(connects, std::vector<int>{0});
}

// Any read buffer size may be configured (the buffers refuse only 0); the
// socket reader still reads with bounded memory, as the serial reader does.
// Run in a child limited to little more address space than it already has,
// where a buffer of the configured size cannot be had.
TEST_F(CommBluetoothClient, HugeReadBufferReadsWithinBoundedMemory) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto streamInChild = [this] {
        size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t room = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (256u << 20);
        const rlimit limit{room, room};
        ::setrlimit(RLIMIT_AS, &limit);
        client.Buffers().SetReadBuffer(UINT32_MAX);
        if (client.Connect() != kCommSuccess) std::_Exit(2);
        if (!RunUntil([&] { return !connects.empty(); }) || connects != std::vector<int>{0}) std::_Exit(3);
        const int peer = sockets->TakePeer();
        if (::send(peer, "18 070\r", 7, 0) != 7) std::_Exit(4);
        std::_Exit(RunUntil([&] { return data.size() >= 7; }) && data == "18 070\r" ? 0 : 5);
    };
    EXPECT_EXIT(streamInChild(), ::testing::ExitedWithCode(0), "");
}

TEST_F(CommBluetoothClient, AGivenChannelSkipsTheSearch) {
    client.BluetoothParams().SetChannel(9);
    ASSERT_EQ(client.Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return !connects.empty(); }));
    EXPECT_EQ(connects, std::vector<int>{0});
    EXPECT_EQ(sdp->Searches.load(), 0);
    EXPECT_EQ(sockets->Targets().at(0).Channel, 9);
    client.Disconnect();
    EXPECT_EQ(disconnects, 1);
}

TEST_F(CommBluetoothClient, OutcomesBeforeTheLinkIsUp) {
    struct TCase {
        const char* Label;
        std::function<void(TBluetoothFixture&)> Setup;
        int Code;
    };
    const std::vector<TCase> cases = {
        {"no service of the class", [](TBluetoothFixture& f) { f.sdp->Records.clear(); }, 44},
        {"record without an RFCOMM entry",
         [](TBluetoothFixture& f) {
             f.sdp->Records = {test::BuildSdpRecord({0x10000, {0x1101}, {}, 0x19, {}, {}, {}, {}})};
         },
         44},
        {"search failed", [](TBluetoothFixture& f) { f.sdp->Result = kCommErrDriver; }, 2},
        {"no socket", [](TBluetoothFixture& f) { f.sockets->SocketFails = true; }, 1},
        {"options refused", [](TBluetoothFixture& f) { f.sockets->OptionsErrno = EPERM; }, 2},
        {"the search used up ConnectTimeout",
         [](TBluetoothFixture& f) {
             f.sdp->DelayMs = 200;
             f.client.SetConnectTimeout(150);
         },
         43},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TBluetoothFixture f;
        ASSERT_EQ(f.api.Load(), kCommSuccess);
        c.Setup(f);
        ASSERT_EQ(f.client.Connect(), kCommSuccess);
        ASSERT_TRUE(f.RunUntil([&] { return !f.connects.empty(); }));
        EXPECT_EQ(f.connects, std::vector<int>{c.Code});
        EXPECT_EQ(f.client.State(), csIdle);
        EXPECT_EQ(f.disconnects, 0);
    }
}

TEST(CommSocketErrors, MapByTheLibraryTable) {
    const std::vector<std::pair<int, int>> table = {
        {0, 0},          {EACCES, 33},        {EPERM, 33},        {EINVAL, 33},    {EADDRINUSE, 42},
        {EISCONN, 42},   {EADDRNOTAVAIL, 44}, {ECONNABORTED, 32}, {ETIMEDOUT, 43}, {ECONNREFUSED, 46},
        {EHOSTDOWN, 46}, {EHOSTUNREACH, 45},  {ENETDOWN, 45},     {EBADF, 45},
    };
    for (const auto& [err, code] : table) {
        SCOPED_TRACE(err);
        EXPECT_EQ(CommSocketErrorCode(err), code);
    }
    // The same through a whole connect: the device's answer arrives as the
    // connect's outcome.
    for (const auto& [err, code] :
         std::vector<std::pair<int, int>>{{ECONNREFUSED, 46}, {EACCES, 33}, {ETIMEDOUT, 43}}) {
        SCOPED_TRACE(err);
        TBluetoothFixture f;
        ASSERT_EQ(f.api.Load(), kCommSuccess);
        f.sockets->ConnectErrno = err;
        ASSERT_EQ(f.client.Connect(), kCommSuccess);
        ASSERT_TRUE(f.RunUntil([&] { return !f.connects.empty(); }));
        EXPECT_EQ(f.connects, std::vector<int>{code});
        EXPECT_EQ(f.client.State(), csIdle);
    }
}

TEST_F(CommBluetoothClient, AConnectThatNeverCompletesGives43AfterConnectTimeout) {
    sockets->NeverCompletes = true;
    client.SetConnectTimeout(300);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(client.Connect(), kCommSuccess);
    // The outcome waits for the worker's time-out however long a loaded
    // machine takes to run it; the limit only ends a hung test.
    ASSERT_TRUE(RunUntil([&] { return !connects.empty(); }, 60000));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(connects, std::vector<int>{43});
    EXPECT_GE(took, std::chrono::milliseconds(300));
    EXPECT_EQ(client.State(), csIdle);
    EXPECT_EQ(disconnects, 0);
}

TEST_F(CommBluetoothClient, AStopWhileConnectingStaysSilent) {
    sockets->NeverCompletes = true;
    ASSERT_EQ(client.Connect(), kCommSuccess);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    client.Disconnect();  // wakes the worker in its connect wait
    // Well inside the 20 s ConnectTimeout it would otherwise wait out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(client.State(), csIdle);
    dispatcher.RunUntil([] { return false; }, 100);
    EXPECT_TRUE(connects.empty());
    EXPECT_EQ(disconnects, 0);
}

TEST_F(CommBluetoothClient, IrDAGoesTheSameWayWithItsAddress) {
    client.SetTransport(trIrDA);
    client.IrDAParams().SetAddress("(11:22:33:44)");
    client.IrDAParams().SetService("IrDA:IrCOMM");
    ASSERT_EQ(client.Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return !connects.empty(); }));
    EXPECT_EQ(connects, std::vector<int>{0});
    const auto t = sockets->Targets().at(0);
    EXPECT_EQ(t.Transport, trIrDA);
    EXPECT_EQ(t.IrDADevice, *IrDAAddressFromText("(11:22:33:44)"));
    EXPECT_EQ(t.IrDAService, "IrDA:IrCOMM");
    EXPECT_TRUE(t.NineWire);
    EXPECT_EQ(sdp->Searches.load(), 0);
}

// ---- the head's Bluetooth connect over the real client ----------------------------

class HeadOverBluetooth : public ::testing::Test, public TBluetoothFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(api.Load(), kCommSuccess);
        devices.Bluetooth = &client;
        conn = std::make_unique<TLinkConnection>(state, dispatcher, clock, devices);
    }
    void TearDown() override {
        client.Disconnect();
        conn.reset();
        emulator.Stop();
    }
    TSteadyClock clock;
    TLinkState state;
    TLinkDevices devices;
    std::unique_ptr<TLinkConnection> conn;
    test::THeadEmulator emulator;
};

TEST_F(HeadOverBluetooth, AnsweringHeadConnectsAndStreams) {
    // The emulator serves whatever socket the client gets next.
    std::thread serve([&] {
        for (int i = 0; i < 300; ++i) {
            const int peer = sockets->TakePeer();
            if (peer >= 0) {
                emulator.ServeDescriptor(peer);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    ASSERT_TRUE(emulator.Start());
    state.ChosenLinkKind = lkBluetooth;
    const int result = conn->PolaczUrzadzenie(1, "(00:80:25:1A:2B:3C)", "Microsoft", "QMX50 1");
    serve.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(client.State(), csConnected);
    EXPECT_TRUE(state.LinkConnected);
    EXPECT_EQ(state.LinkKind, lkBluetooth);
    EXPECT_GT(emulator.Stats().CommandBytesReceived, 0u);
    // The head keeps talking: its bytes go on reaching the link's ring.
    const int before = conn->BluetoothRingWrite();
    EXPECT_TRUE(RunUntil([&] { return conn->BluetoothRingWrite() != before; }, 3000));
}

TEST_F(HeadOverBluetooth, SilentHeadGivesMinus7) {
    state.ChosenLinkKind = lkBluetooth;
    const int result = conn->PolaczUrzadzenie(1, "(00:80:25:1A:2B:3C)", "Microsoft", "QMX50 1");
    EXPECT_EQ(result, -7);
    EXPECT_EQ(client.State(), csConnected);
    const int peer = sockets->TakePeer();
    ASSERT_GE(peer, 0);
    EXPECT_FALSE(ReadPeer(peer, 24).empty());  // the wake-up frames went out
    ::close(peer);
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

// ---- services of a device through the host stack's search ---------------------------

TEST_F(CommBluetoothClient, EnumServicesTakesOneServicePerRecord) {
    TCommBluetoothDiscovery discovery(context);
    sdp->Records = {test::BuildSdpRecord({0x10000, {0x1101}, {}, 0x0003, 3, 106, "Serial Port", "Head"}),
                    test::BuildSdpRecord({0x10001, {0x1101, 0x1234}, {}, {}, 5, 4, std::string("A\0B\0", 4), {}}),
                    {0x35, 0x00}};  // a record without attributes gives no service
    std::vector<TCommBluetoothService> services(2);
    ASSERT_EQ(discovery.EnumServices(kHead, bsMicrosoft, services, std::nullopt), kCommSuccess);
    // Without a class every service names L2CAP.
    EXPECT_EQ(sdp->AskedUuid, *GuidTextToBytes("00000100-0000-1000-8000-00805F9B34FB"));
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[0].Channel, 3);
    EXPECT_EQ(services[0].Name, "Serial Port");
    EXPECT_EQ(services[0].Description, "Head");
    EXPECT_EQ(services[0].Handle, 0x10000u);
    EXPECT_EQ(services[1].Channel, 5);
    EXPECT_EQ(services[1].Name, "AB");
    EXPECT_EQ(services[1].Uuid, *GuidTextToBytes("00001234-0000-1000-8000-00805F9B34FB"));

    const auto spp = *GuidTextToBytes(kCommSerialPortServiceUuid);
    sdp->Records.clear();
    EXPECT_EQ(discovery.EnumServices(kHead, bsMicrosoft, services, spp), kCommSuccess);
    EXPECT_EQ(sdp->AskedUuid, spp);
    EXPECT_TRUE(services.empty());
    sdp->Result = kCommErrDriver;
    EXPECT_EQ(discovery.EnumServices(kHead, bsMicrosoft, services, spp), 2);
    EXPECT_EQ(discovery.EnumServices(kHead, -1, services, spp), 5);
    EXPECT_EQ(discovery.EnumServices(kHead, bsWidcomm, services, spp), 14);
}

// A window thread that falls behind holds the socket reader back instead
// of letting received bytes pile up in memory: the peer's sends stall once
// the ring and the socket's buffers are full. When the window thread runs
// again every byte arrives, in order, across many turns of the ring.
TEST_F(CommBluetoothClient, AStalledWindowThreadHoldsTheReaderBackAndLosesNoByte) {
    client.BluetoothParams().SetChannel(1);
    std::vector<uint8_t> got;
    client.OnData = [&](const uint8_t* d, size_t n) { got.insert(got.end(), d, d + n); };
    ASSERT_EQ(client.Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return client.State() == csConnected; }));
    const int peer = sockets->TakePeer();
    ASSERT_GE(peer, 0);
    constexpr size_t kTotal = size_t(32) << 20;
    auto patternByte = [](size_t i) { return static_cast<uint8_t>((i * 7) % 251); };
    std::atomic<size_t> accepted{0};
    std::thread head([&] {
        std::vector<uint8_t> chunk(4096);
        for (size_t sent = 0; sent < kTotal;) {
            const size_t n = std::min(chunk.size(), kTotal - sent);
            for (size_t i = 0; i < n; ++i) chunk[i] = patternByte(sent + i);
            const ssize_t k = ::send(peer, chunk.data(), n, MSG_NOSIGNAL);
            if (k <= 0) return;
            sent += size_t(k);
            accepted = sent;
        }
    });
    // The window thread does not run: what the peer got rid of is bounded
    // by the ring and the socket buffers, far below what it offers.
    size_t last = 0;
    for (int still = 0, i = 0; still < 3 && i < 100 && accepted.load() < kTotal; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const size_t now = accepted.load();
        still = now == last ? still + 1 : 0;
        last = now;
    }
    EXPECT_LT(accepted.load(), TCommReceiveRing::kCapacity + (size_t(2) << 20));
    ASSERT_TRUE(RunUntil([&] { return got.size() >= kTotal; }, 20000));
    head.join();
    ASSERT_EQ(got.size(), kTotal);
    size_t firstWrong = kTotal;
    for (size_t i = 0; i < kTotal && firstWrong == kTotal; ++i)
        if (got[i] != patternByte(i)) firstWrong = i;
    EXPECT_EQ(firstWrong, kTotal) << "bytes out of order or lost";
    client.Disconnect();
    ::close(peer);
}

// A burst already waiting in the socket wakes the window thread once per run
// of full reads, not once per read, and every byte arrives in order; the
// wake for the last bytes comes before the reader waits again.
TEST(CommSocketWorkerRing, ABurstWakesTheConsumerOncePerRunOfFullReads) {
    auto sockets = std::make_shared<TPairSocketFactory>();
    TCommSocketWorker worker(sockets, nullptr);
    TCommReceiveRing ring;
    ASSERT_TRUE(ring.Reset());
    // 24 reads of 4096 bytes: one run of 16 and one of 8.
    constexpr size_t kBurst = 24 * 4096;
    auto patternByte = [](size_t i) { return static_cast<uint8_t>((i * 13) % 241); };
    int peer = -1;
    std::atomic<bool> burstWritten{false};
    std::vector<uint8_t> got;
    std::atomic<size_t> gotSize{0};
    std::atomic<int> wakes{0};
    TCommSocketWorker::TSink sink;
    sink.ConnectResult = [&](int code) {
        // On the worker's thread, before its first read.
        if (code != kCommSuccess) return;
        peer = sockets->TakePeer();
        std::vector<uint8_t> burst(kBurst);
        for (size_t i = 0; i < kBurst; ++i) burst[i] = patternByte(i);
        burstWritten = ::send(peer, burst.data(), burst.size(), MSG_NOSIGNAL) == ssize_t(kBurst);
    };
    sink.Ring = &ring;
    // The consumer, on the reader's thread here: arms, then takes all.
    sink.Filled = [&] {
        ++wakes;
        ring.Arm();
        for (;;) {
            const TCommReceiveRing::TFilled f = ring.Filled(ring.Written());
            if (f.Size == 0) break;
            got.insert(got.end(), f.Data, f.Data + f.Size);
            ring.Consume(f.Size);
        }
        gotSize = got.size();
    };
    TCommSocketTarget target;
    target.Transport = trBluetooth;
    target.Channel = 1;
    ASSERT_EQ(worker.Start(target, {}, sink), kCommSuccess);
    for (int i = 0; i < 300 && gotSize.load() < kBurst; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    worker.Stop();
    if (peer >= 0) ::close(peer);
    ASSERT_TRUE(burstWritten.load());
    ASSERT_EQ(got.size(), kBurst);
    size_t firstWrong = kBurst;
    for (size_t i = 0; i < kBurst && firstWrong == kBurst; ++i)
        if (got[i] != patternByte(i)) firstWrong = i;
    EXPECT_EQ(firstWrong, kBurst) << "bytes out of order or lost";
    EXPECT_EQ(wakes.load(), 2);
}

// ---- threads: connect, stream, write, disconnect and unload in a loop ---------------

TEST(CommBluetoothThreads, ConnectStreamDisconnectAndUnloadRepeatedly) {
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        TBluetoothFixture f;
        ASSERT_EQ(f.api.Load(), kCommSuccess);
        f.client.BluetoothParams().SetChannel(round % 2 ? 4 : 0);
        ASSERT_EQ(f.client.Connect(), kCommSuccess);
        ASSERT_TRUE(f.RunUntil([&] { return f.client.State() == csConnected; }));
        const int peer = f.sockets->TakePeer();
        ASSERT_GE(peer, 0);
        std::atomic<bool> stop{false};
        // The head streams while a second thread writes.
        std::thread head([&] {
            const char chunk[512] = {};
            while (!stop) {
                if (::send(peer, chunk, sizeof chunk, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN) break;
                std::this_thread::yield();
            }
        });
        std::thread writer([&] {
            const uint8_t frame[8] = {0xAA, 0xB0, 0x52, 0, 0, 0, 0, 0xB7};
            while (!stop && f.client.Write(frame, sizeof frame) == kCommSuccess) std::this_thread::yield();
        });
        EXPECT_TRUE(f.RunUntil([&] { return f.data.size() > 20000; }, 2000));
        switch (round % 3) {
            case 0: f.client.Disconnect(); break;
            case 1: f.api.Unload(); break;
            default: ::shutdown(peer, SHUT_RDWR); break;  // the head goes away
        }
        EXPECT_TRUE(f.RunUntil([&] { return f.client.State() == csIdle; }));
        stop = true;
        head.join();
        writer.join();
        ::close(peer);
        EXPECT_EQ(f.disconnects, 1);
        EXPECT_EQ(f.connects, std::vector<int>{0});
    }
}

}  // namespace
}  // namespace qmx
