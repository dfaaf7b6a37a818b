// UDP endpoint, interface address lists and TCP client, on the loopback
// interface against plain sockets of the test.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/sockets.h"

namespace qmx {
namespace {

using ClockSockets = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// The cast drops the fraction, so 149.9 ms counts as 149. Tests that check a lower bound therefore
// ask for slightly less than the time they passed in.
int64_t MsSinceSockets(ClockSockets::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(ClockSockets::now() - t).count();
}

// Polls pred on the calling thread, pausing 2 ms between tries. The condition is tested before the
// clock, so it runs at least once even with ms = 0, and false is returned only after a failed try
// past the deadline. Since pred usually reads state that other threads change, it must use atomics
// or locked accessors.
template <class Pred>
bool Eventually(Pred pred, int ms = 5000) {
    auto end = ClockSockets::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (ClockSockets::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A linear congruential generator whose arithmetic wraps modulo 2^32. Equal arguments give equal
// bytes, so sender and checker need no shared data, and lost, doubled or moved bytes show up in a
// comparison. With seed 7 the first x is 7 * 1664525 + 1013904223 = 1025555898, whose top byte is
// 61.
Bytes Pattern(size_t n, uint32_t seed) {
    Bytes b(n);
    uint32_t x = seed;
    for (auto& v : b) {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after very few
        // steps.
        v = uint8_t(x >> 24);
    }
    return b;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A port that was free a moment ago (the kernel's choice for port 0).
uint16_t FreePort(int type) {
    // The type picks the port space, since UDP and TCP ports are numbered independently. The
    // socket is closed again before returning, so the port is merely likely to be free: nothing
    // reserves it until the caller binds it.
    int fd = socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    // Replaces the zero port in a with the one the kernel assigned. It comes in network byte
    // order, hence the ntohs below.
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

bool IsDottedQuad(const std::string& s) {
    in_addr a{};
    // inet_pton returns 0 for text that is not four decimal parts in range, so only 1 means a
    // valid address.
    return inet_pton(AF_INET, s.c_str(), &a) == 1;
}

// Collects what an endpoint reports.
struct TInbox {
    // Guards Items, because the handler may run on another thread than the test that waits and
    // reads.
    std::mutex Mu;
    std::condition_variable Cv;
    std::vector<TDatagram> Items;

    // The returned function keeps a pointer to this inbox, so the inbox must outlive the endpoint
    // using it. The tests declare their inboxes before the endpoints, which makes the endpoints go
    // first on destruction.
    std::function<void(const TDatagram&)> Handler() {
        return [this](const TDatagram& d) {
            std::lock_guard lock(Mu);
            Items.push_back(d);
            Cv.notify_all();
        };
    }
    // Succeeds at n or more items, so it cannot show that nothing extra came. Tests that need an
    // exact count check the size afterwards, some of them after a short pause.
    bool WaitCount(size_t n, int ms = 5000) {
        std::unique_lock lock(Mu);
        return Cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return Items.size() >= n; });
    }
    // Returns a copy and leaves Items as it is, so repeated calls see the same datagrams again.
    std::vector<TDatagram> Take() {
        std::lock_guard lock(Mu);
        return Items;
    }
};

// ---- UDP ------------------------------------------------------------------------

TEST(UdpEndpoint, ReportsDatagramWithSender) {
    const uint16_t pa = FreePort(SOCK_DGRAM), pb = FreePort(SOCK_DGRAM);
    TInbox inbox;
    TUdpEndpoint a, b;
    // Set before Listen, so that no datagram can arrive while there is no handler.
    a.OnRead = inbox.Handler();
    ASSERT_TRUE(a.Listen(pa, "127.0.0.1"));
    ASSERT_TRUE(b.Listen(pb, "127.0.0.1"));
    EXPECT_TRUE(a.Active());

    // The zero in second place would cut the payload to one byte if it were handled as a C string
    // anywhere on the way.
    const Bytes payload = {'W', 0, 0xFF, '\n', 0x80};  // bytes, not text
    ASSERT_TRUE(b.SendTo("127.0.0.1", pa, payload.data(), payload.size()));
    ASSERT_TRUE(inbox.WaitCount(1));
    const auto got = inbox.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Data, payload);
    EXPECT_EQ(got[0].PeerIP, "127.0.0.1");
    // An endpoint sends from the socket it listens on, so the sender's port is pb and not one
    // picked for the send.
    EXPECT_EQ(got[0].PeerPort, pb);
}

TEST(UdpEndpoint, EndpointsOnDifferentLoopbackAddressesShareOnePort) {
    // As a program and a head responder on one host both hold the discovery port.
    const uint16_t port = FreePort(SOCK_DGRAM);
    TInbox in1, in2, inReply;
    TUdpEndpoint e1, e2, sender;
    e1.OnRead = in1.Handler();
    e2.OnRead = in2.Handler();
    sender.OnRead = inReply.Handler();
    // Linux treats the whole 127.x.x.x block as local, so both addresses can be bound without
    // setting up an interface.
    ASSERT_TRUE(e1.Listen(port, "127.0.0.1"));
    ASSERT_TRUE(e2.Listen(port, "127.0.0.2"));
    ASSERT_TRUE(sender.Listen(FreePort(SOCK_DGRAM), "127.0.0.1"));

    const Bytes to1 = Text("to-1"), to2 = Text("to-2");
    ASSERT_TRUE(sender.SendTo("127.0.0.1", port, to1.data(), to1.size()));
    ASSERT_TRUE(sender.SendTo("127.0.0.2", port, to2.data(), to2.size()));
    ASSERT_TRUE(in1.WaitCount(1));
    ASSERT_TRUE(in2.WaitCount(1));
    // WaitCount returns at the first item; the pause gives a wrongly delivered second datagram
    // time to show up in the size checks below.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // nothing further arrives
    auto g1 = in1.Take(), g2 = in2.Take();
    ASSERT_EQ(g1.size(), 1u);
    ASSERT_EQ(g2.size(), 1u);
    EXPECT_EQ(g1[0].Data, to1);
    EXPECT_EQ(g2[0].Data, to2);

    // The responder answers to the sender's address and port.
    const Bytes reply = Text("reply");
    ASSERT_TRUE(e2.SendTo(g2[0].PeerIP, g2[0].PeerPort, reply.data(), reply.size()));
    ASSERT_TRUE(inReply.WaitCount(1));
    EXPECT_EQ(inReply.Take()[0].Data, reply);
    EXPECT_EQ(inReply.Take()[0].PeerIP, "127.0.0.2");
    EXPECT_EQ(inReply.Take()[0].PeerPort, port);
}

TEST(UdpEndpoint, WildcardEndpointAndSpecificResponderOnOnePort) {
    // The program listens on every address, the responder on 127.0.0.2 only:
    // a datagram for 127.0.0.2 reaches the responder, its answer the program.
    const uint16_t port = FreePort(SOCK_DGRAM);
    TInbox program, responder;
    TUdpEndpoint p, r;
    p.OnRead = program.Handler();
    r.OnRead = responder.Handler();
    // Without an address, Listen binds the wildcard. Linux refuses a wildcard and a specific bind
    // of the same UDP port unless both sockets allow reuse, so the second Listen succeeds only if
    // both endpoints ask for it.
    ASSERT_TRUE(p.Listen(port));
    ASSERT_TRUE(r.Listen(port, "127.0.0.2"));
    const Bytes ask = Text("QMX50-3D"), answer = Text("WLAN-QMX50-3D");
    // Both sockets match this destination; the kernel gives a unicast datagram to the one with the
    // more specific address.
    ASSERT_TRUE(p.SendTo("127.0.0.2", port, ask.data(), ask.size()));
    ASSERT_TRUE(responder.WaitCount(1));
    const auto q = responder.Take()[0];
    EXPECT_EQ(q.Data, ask);
    ASSERT_TRUE(r.SendTo(q.PeerIP, q.PeerPort, answer.data(), answer.size()));
    ASSERT_TRUE(program.WaitCount(1));
    EXPECT_EQ(program.Take()[0].Data, answer);
    EXPECT_EQ(program.Take()[0].PeerIP, "127.0.0.2");
    EXPECT_EQ(program.Items.size(), 1u);  // its own datagram went to the responder only
}

TEST(UdpEndpoint, RefusedListenAndSend) {
    TUdpEndpoint e;
    EXPECT_FALSE(e.Listen(FreePort(SOCK_DGRAM), "not-an-address"));
    // Unlike the text above, this address parses; it lies in a range reserved for documentation,
    // so the failure has to come from the bind.
    EXPECT_FALSE(e.Listen(FreePort(SOCK_DGRAM), "203.0.113.77"));  // not this host's
    EXPECT_FALSE(e.Active());
    const Bytes b = Text("x");
    EXPECT_FALSE(e.SendTo("127.0.0.1", 9, b.data(), b.size())) << "not listening";
    // Broadcast reports a count of datagrams sent, so an endpoint that is not listening gives 0.
    EXPECT_EQ(e.Broadcast(9, b.data(), b.size()), 0);

    ASSERT_TRUE(e.Listen(FreePort(SOCK_DGRAM), "127.0.0.1"));
    EXPECT_FALSE(e.SendTo("localhost", 9, b.data(), b.size())) << "addresses only";
    EXPECT_FALSE(e.SendTo("127.0.0.256", 9, b.data(), b.size()));
    // A UDP datagram over IPv4 carries at most 65535 - 20 - 8 = 65507 bytes of payload, after the
    // IP and UDP headers.
    const Bytes huge(70000, 1);  // above the largest datagram
    EXPECT_FALSE(e.SendTo("127.0.0.1", 9, huge.data(), huge.size()));
}

TEST(UdpEndpoint, CloseStopsReportingPromptlyAndListenAgainWorks) {
    const uint16_t port = FreePort(SOCK_DGRAM);
    TInbox inbox;
    TUdpEndpoint e, s;
    e.OnRead = inbox.Handler();
    ASSERT_TRUE(s.Listen(FreePort(SOCK_DGRAM), "127.0.0.1"));
    ASSERT_TRUE(e.Listen(port, "127.0.0.1"));
    // The time limit shows that Close wakes an idle reader and does not wait for traffic to do so.
    const auto t0 = ClockSockets::now();
    e.Close();
    EXPECT_LT(MsSinceSockets(t0), 1000);
    EXPECT_FALSE(e.Active());
    const Bytes b = Text("late");
    // The result is not checked, since UDP does not promise to report a missing receiver. What
    // matters is that the inbox stays empty.
    s.SendTo("127.0.0.1", port, b.data(), b.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(inbox.Take().empty());

    // OnRead is not set again: the handler given before the first Listen has to survive Close for
    // the last wait to succeed.
    ASSERT_TRUE(e.Listen(port, "127.0.0.1"));  // the port is free again
    ASSERT_TRUE(s.SendTo("127.0.0.1", port, b.data(), b.size()));
    EXPECT_TRUE(inbox.WaitCount(1));
}

TEST(UdpEndpoint, HandlerMayCloseItsEndpoint) {
    const uint16_t port = FreePort(SOCK_DGRAM);
    // The counter and the sender live outside the inner block, so they are still valid for a
    // handler call that overlaps the end of the endpoint.
    std::atomic<int> calls{0};
    TUdpEndpoint s;
    ASSERT_TRUE(s.Listen(FreePort(SOCK_DGRAM), "127.0.0.1"));
    {
        TUdpEndpoint e;
        e.OnRead = [&](const TDatagram&) {
            ++calls;
            // Close runs here inside the very delivery it is to end, so it cannot wait for that
            // delivery to finish.
            e.Close();
        };
        ASSERT_TRUE(e.Listen(port, "127.0.0.1"));
        const Bytes b = Text("a");
        // Three datagrams are sent but one call is expected: those still queued when the first
        // handler call closes the endpoint must not be reported.
        for (int i = 0; i < 3; ++i) s.SendTo("127.0.0.1", port, b.data(), b.size());
        // Active can turn false while the handler is still returning from Close, so the destructor
        // at the end of the block may overlap that last call.
        ASSERT_TRUE(Eventually([&] { return !e.Active(); }));
    }  // destroyed right after closing itself
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(calls.load(), 1);
}

TEST(UdpEndpoint, HandlerExceptionDoesNotStopListening) {
    const uint16_t port = FreePort(SOCK_DGRAM);
    std::atomic<int> calls{0};
    TUdpEndpoint e, s;
    e.OnRead = [&](const TDatagram&) {
        ++calls;
        // An exception that leaves a thread's function ends the whole process. A second call
        // therefore shows that the endpoint catches it and goes on reading.
        throw std::runtime_error("handler failed");
    };
    ASSERT_TRUE(e.Listen(port, "127.0.0.1"));
    ASSERT_TRUE(s.Listen(FreePort(SOCK_DGRAM), "127.0.0.1"));
    const Bytes b = Text("x");
    s.SendTo("127.0.0.1", port, b.data(), b.size());
    s.SendTo("127.0.0.1", port, b.data(), b.size());
    EXPECT_TRUE(Eventually([&] { return calls.load() == 2; }));
}

// ---- interface addresses and broadcast -------------------------------------------

struct TOracleAddresses {
    std::set<std::string> Addr, Brd;
};

// Runs a Python script that prints pairs of a kind and an address, and sorts them into sets: "brd"
// goes to Brd, any other kind to Addr. If the pipe cannot be opened or nothing is printed, both
// sets stay empty and the caller's loops over them check nothing.
TOracleAddresses ReadOracle() {
    TOracleAddresses r;
    const std::string cmd = std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/ifaddr_oracle.py'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    // The widths 15 and 63 in the scan leave one byte in each buffer for the terminating zero.
    char kind[16], ip[64];
    while (std::fscanf(p, "%15s %63s", kind, ip) == 2) (std::string(kind) == "brd" ? r.Brd : r.Addr).insert(ip);
    pclose(p);
    return r;
}

TEST(InterfaceAddresses, AgreeWithTheInterfaceIoctls) {
    const auto brd = LocalBroadcastAddresses();
    const auto own = LocalIPv4Addresses();
    for (const auto* list : {&brd, &own}) {
        for (const auto& s : *list) EXPECT_TRUE(IsDottedQuad(s)) << s;
        // A set drops repeats, so equal sizes mean that each address is listed once.
        EXPECT_EQ(std::set<std::string>(list->begin(), list->end()).size(), list->size()) << "no duplicates";
    }
    EXPECT_EQ(std::count(own.begin(), own.end(), "127.0.0.1"), 0) << "loopback excluded";
    EXPECT_EQ(std::count(brd.begin(), brd.end(), "255.255.255.255"), 0) << "only real interface addresses";

    const auto oracle = ReadOracle();
    // The comparison goes one way: what the script reports must be in the lists, while the lists
    // may hold more.
    for (const auto& a : oracle.Addr) EXPECT_NE(std::find(own.begin(), own.end(), a), own.end()) << a;
    for (const auto& b : oracle.Brd) EXPECT_NE(std::find(brd.begin(), brd.end(), b), brd.end()) << b;
}

TEST(UdpEndpoint, BroadcastFromLoopbackAddressFallsBackToLimitedBroadcast) {
    // Loopback has no broadcast address, so an endpoint bound to it sends to
    // 255.255.255.255, which stays on this host.
    const uint16_t port = FreePort(SOCK_DGRAM);
    TInbox inbox;
    TUdpEndpoint listener, caster;
    listener.OnRead = inbox.Handler();
    ASSERT_TRUE(listener.Listen(port));
    const uint16_t casterPort = FreePort(SOCK_DGRAM);
    ASSERT_TRUE(caster.Listen(casterPort, "127.0.0.1"));
    const Bytes b = Text("QMX50-3D");
    // One datagram is counted, the one to the fallback address. The listener can hear it because
    // it is bound to the wildcard.
    EXPECT_EQ(caster.Broadcast(port, b.data(), b.size()), 1);
    ASSERT_TRUE(inbox.WaitCount(1));
    EXPECT_EQ(inbox.Take()[0].Data, b);
    EXPECT_EQ(inbox.Take()[0].PeerIP, "127.0.0.1");
    EXPECT_EQ(inbox.Take()[0].PeerPort, casterPort);
}

TEST(UdpEndpoint, ResponderOnTheBroadcastAddressHearsOnlyBroadcasts) {
    // How a head stand-in shares the port with a program on one host: it hears
    // the discovery on an endpoint bound to the broadcast address and answers
    // from an address of its own, so the answer reaches only the program.
    const uint16_t port = FreePort(SOCK_DGRAM);
    TInbox program, heard, answerer;
    TUdpEndpoint p, hear, answer;
    p.OnRead = program.Handler();
    hear.OnRead = heard.Handler();
    answer.OnRead = answerer.Handler();
    ASSERT_TRUE(p.Listen(port, "127.0.0.1"));
    // On Linux a socket bound to the broadcast address gets datagrams sent to that address and
    // none sent to a unicast one, so it does not pick up the reply.
    ASSERT_TRUE(hear.Listen(port, "255.255.255.255"));
    ASSERT_TRUE(answer.Listen(port, "127.0.0.2"));
    const Bytes ask = Text("QMX50-3D"), reply = Text("WLAN-QMX50-3D");
    // p is bound to loopback, so this takes the single fallback send and the count is 1 whatever
    // interfaces the host has.
    ASSERT_EQ(p.Broadcast(port, ask.data(), ask.size()), 1);
    ASSERT_TRUE(heard.WaitCount(1));
    const auto q = heard.Take()[0];
    EXPECT_EQ(q.Data, ask);
    EXPECT_EQ(q.PeerIP, "127.0.0.1");
    ASSERT_TRUE(answer.SendTo(q.PeerIP, q.PeerPort, reply.data(), reply.size()));
    ASSERT_TRUE(program.WaitCount(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto got = program.Take();
    // p is bound to a unicast address and does not hear its own broadcast, so the one item is the
    // reply.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Data, reply);
    EXPECT_EQ(got[0].PeerIP, "127.0.0.2");
    EXPECT_EQ(heard.Take().size(), 1u);
    EXPECT_TRUE(answerer.Take().empty());
}

TEST(UdpEndpoint, BroadcastReachesEveryBroadcastInterface) {
    const uint16_t port = FreePort(SOCK_DGRAM);
    TInbox inbox;
    TUdpEndpoint e;
    e.OnRead = inbox.Handler();
    ASSERT_TRUE(e.Listen(port));
    const auto targets = LocalBroadcastAddresses();
    const Bytes b = Text("QMX50-3D");
    const int sent = e.Broadcast(port, b.data(), b.size());
    if (targets.empty()) {
        EXPECT_LE(sent, 1);  // only 255.255.255.255, which needs a route
        return;
    }
    // With two broadcast addresses the count must be 2, and the wildcard endpoint must then
    // collect two copies of its own datagram.
    EXPECT_EQ(sent, int(targets.size()));
    // The host hears its own broadcasts, once per interface.
    ASSERT_TRUE(inbox.WaitCount(targets.size()));
    for (const auto& d : inbox.Take()) EXPECT_EQ(d.Data, b);
}

// ---- TCP ----------------------------------------------------------------------------

// A listening socket on 127.0.0.1 with blocking helpers for the peer side.
struct TServer {
    int Listener = -1;
    // In host byte order, read back after the bind because the kernel chooses the port.
    uint16_t Port = 0;

    // The defaults suit ordinary exchanges. A backlog of 0 serves to fill the accept queue, and a
    // small rcvbuf makes a peer that does not read stall its sender early.
    explicit TServer(int backlog = 8, int rcvbuf = 0) {
        Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(Listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // Set before listen because accepted sockets inherit the size and the TCP window scaling
        // is settled during the handshake.
        if (rcvbuf > 0) setsockopt(Listener, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(Listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(Listener, backlog);
        socklen_t len = sizeof a;
        getsockname(Listener, reinterpret_cast<sockaddr*>(&a), &len);
        Port = ntohs(a.sin_port);
    }
    ~TServer() { close(Listener); }

    // Polls first, so a connection that never comes yields -1 after ms and does not block the test
    // for good. The caller owns the returned descriptor and must close it.
    int Accept(int ms = 5000) {
        pollfd p{Listener, POLLIN, 0};
        if (poll(&p, 1, ms) != 1) return -1;
        return accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    static void SendAll(int fd, const Bytes& b) {
        size_t off = 0;
        while (off < b.size()) {
            // send may take part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
            // closed connection into an error return where SIGPIPE would otherwise end the
            // process. Such an error just ends the function, which feeder threads rely on at
            // shutdown.
            ssize_t n = send(fd, b.data() + off, b.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return;
            off += size_t(n);
        }
    }
    // Blocks until size bytes have come, or returns fewer when the connection ends or fails, so
    // callers compare the length too.
    static Bytes RecvExactly(int fd, size_t size) {
        Bytes b(size);
        size_t off = 0;
        while (off < size) {
            ssize_t n = recv(fd, b.data() + off, size - off, 0);
            if (n <= 0) break;
            off += size_t(n);
        }
        b.resize(off);
        return b;
    }
};

// TearDown closes the peer's socket first; then members are destroyed in reverse order, so the
// client goes before the listener it is connected to.
struct TcpClientTest : ::testing::Test {
    TServer Server;
    TTcpClient Client;
    int Peer = -1;

    void SetUp() override {
        Client.Host = "127.0.0.1";
        Client.Port = Server.Port;
    }
    void TearDown() override {
        if (Peer >= 0) close(Peer);
    }
    // Connect can succeed before Accept is called, because the kernel completes the handshake and
    // queues the connection. One thread can thus play both sides.
    void ConnectAndAccept() {
        ASSERT_TRUE(Client.Connect(2000));
        Peer = Server.Accept();
        ASSERT_GE(Peer, 0);
    }
};

TEST_F(TcpClientTest, ConnectNotifiesOncePerConnectionOnTheConnectingThread) {
    std::atomic<int> calls{0};
    std::thread::id where;
    Client.OnConnected = [&] {
        ++calls;
        where = std::this_thread::get_id();
        EXPECT_TRUE(Client.Connected());  // the notification may use the connection
    };
    EXPECT_FALSE(Client.Connected());
    ConnectAndAccept();
    EXPECT_TRUE(Client.Connected());
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(where, std::this_thread::get_id());

    // A Connect on a live connection reports success without notifying, so the counter stays at 1.
    EXPECT_TRUE(Client.Connect(2000)) << "already connected";
    EXPECT_EQ(calls.load(), 1);

    Client.Disconnect();
    EXPECT_FALSE(Client.Connected());
    // Nobody accepts this second connection; it waits in the listener's queue, which is enough for
    // Connect to succeed and notify again.
    ASSERT_TRUE(Client.Connect(2000));
    EXPECT_EQ(calls.load(), 2);
}

TEST_F(TcpClientTest, LargeWriteArrivesIntact) {
    ConnectAndAccept();
    const Bytes big = Pattern(1 << 20, 7);
    Bytes got;
    // The peer must read while the client writes: a megabyte may exceed what the socket buffers
    // hold, and Write would then wait for room.
    std::thread reader([&] { got = TServer::RecvExactly(Peer, big.size()); });
    Client.Write(big.data(), big.size());
    // An empty write is accepted even with a null pointer and adds nothing to the stream.
    Client.Write(nullptr, 0);
    reader.join();
    EXPECT_EQ(got.size(), big.size());
    EXPECT_TRUE(got == big);
}

TEST_F(TcpClientTest, InputBufferIndexedReadsConsumeAndClear) {
    ConnectAndAccept();
    const Bytes sent = {0xAA, 0xB0, 0x38, 0xDE, 0xAD, 0xC0, 0xDE, 0x00, 0xC9, 0x27};
    TServer::SendAll(Peer, sent);
    ASSERT_TRUE(Client.WaitForData(5000));
    // WaitForData is content with a single byte, and TCP may deliver the ten in parts, so the full
    // size is awaited separately.
    ASSERT_TRUE(Eventually([&] { return Client.InputBufferSize() == sent.size(); }));
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(Client.InputBufferAt(i), sent[i]) << i;
    // Valid indexes run from 0 to size - 1; with ten bytes, index 10 throws.
    EXPECT_THROW(Client.InputBufferAt(sent.size()), EListError);

    uint8_t head[3];
    EXPECT_EQ(Client.ReadInputBuffer(head, 3), 3u);
    EXPECT_EQ(Bytes(head, head + 3), Bytes(sent.begin(), sent.begin() + 3));
    EXPECT_EQ(Client.InputBufferSize(), sent.size() - 3);
    // Indexes count from the first unread byte: after taking three, index 0 names what was
    // sent[3], 0xDE.
    EXPECT_EQ(Client.InputBufferAt(0), 0xDE);

    uint8_t rest[64];
    EXPECT_EQ(Client.ReadInputBuffer(rest, sizeof rest), sent.size() - 3) << "takes what there is";
    // An empty buffer gives 0 at once; reading does not wait for data.
    EXPECT_EQ(Client.ReadInputBuffer(rest, sizeof rest), 0u);

    TServer::SendAll(Peer, sent);
    ASSERT_TRUE(Eventually([&] { return Client.InputBufferSize() == sent.size(); }));
    Client.ClearInputBuffer();
    EXPECT_EQ(Client.InputBufferSize(), 0u);
    EXPECT_FALSE(Client.WaitForData(0));
}

TEST_F(TcpClientTest, StreamReadInUnevenPiecesStaysInOrder) {
    // Many partial takes move the buffer's front and compact it.
    ConnectAndAccept();
    const Bytes sent = Pattern(3 << 20, 11);
    std::thread writer([&] { TServer::SendAll(Peer, sent); });
    Bytes got;
    // These are upper limits, as each read returns no more than has arrived. The mix runs from
    // single bytes to blocks far larger than one network segment, and the largest sets the size of
    // buf.
    const size_t pieces[] = {1, 7, 4096, 65537, 300000, 13};
    uint8_t buf[300000];
    for (size_t k = 0; got.size() < sent.size(); ++k) {
        if (!Client.WaitForData(5000)) break;
        const size_t n = Client.ReadInputBuffer(buf, pieces[k % std::size(pieces)]);
        got.insert(got.end(), buf, buf + n);
    }
    writer.join();
    EXPECT_TRUE(got == sent);
}

TEST_F(TcpClientTest, WaitForDataHonoursItsTimeOut) {
    ConnectAndAccept();
    auto t0 = ClockSockets::now();
    EXPECT_FALSE(Client.WaitForData(150));
    const auto waited = MsSinceSockets(t0);
    // Five milliseconds of slack cover rounding in the wait and in the measurement.
    EXPECT_GE(waited, 145);
    EXPECT_LT(waited, 1500);

    // Data arriving meanwhile ends the wait early.
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        TServer::SendAll(Peer, Text("x"));
    });
    t0 = ClockSockets::now();
    EXPECT_TRUE(Client.WaitForData(10000));
    EXPECT_LT(MsSinceSockets(t0), 5000);
    late.join();
}

TEST_F(TcpClientTest, PeerCloseEndsTheConnectionButKeepsReceivedBytes) {
    ConnectAndAccept();
    TServer::SendAll(Peer, Text("abc"));
    close(Peer);
    // Marks the descriptor as gone, so TearDown does not close a number that may since have been
    // given to another socket.
    Peer = -1;
    ASSERT_TRUE(Eventually([&] { return !Client.Connected(); }));
    EXPECT_EQ(Client.InputBufferSize(), 3u);
    // Unread bytes count as data even after the connection has ended; only an empty buffer makes
    // the wait below return false.
    EXPECT_TRUE(Client.WaitForData(0));
    Client.ClearInputBuffer();
    const auto t0 = ClockSockets::now();
    EXPECT_FALSE(Client.WaitForData(5000));
    EXPECT_LT(MsSinceSockets(t0), 1000) << "a closed connection brings no more data";
    const Bytes b = Text("x");
    EXPECT_THROW(Client.Write(b.data(), b.size()), ESocketError);

    // A later Connect starts afresh.
    ASSERT_TRUE(Client.Connect(2000));
    Peer = Server.Accept();
    EXPECT_TRUE(Client.Connected());
    EXPECT_EQ(Client.InputBufferSize(), 0u);
}

TEST_F(TcpClientTest, WriteWithoutConnectionThrows) {
    const Bytes b = Text("AA");
    // Writing before the first connect and writing after Disconnect fail with the same exception
    // type.
    EXPECT_THROW(Client.Write(b.data(), b.size()), ESocketError);
    ConnectAndAccept();
    Client.Disconnect();
    EXPECT_THROW(Client.Write(b.data(), b.size()), ESocketError);
    EXPECT_FALSE(Client.WaitForData(0));
}

TEST(TcpClient, FailedConnects) {
    struct TCase {
        const char* Host;
        uint16_t Port;
    };
    // Nothing listens on this port, so loopback refuses the connection immediately.
    const uint16_t closedPort = FreePort(SOCK_STREAM);
    const TCase cases[] = {
        {"127.0.0.1", closedPort},  // refused
        {"", closedPort},
        {"127.0.0.1", 0},
        {"no such host.invalid", closedPort},
    };
    for (const auto& c : cases) {
        TTcpClient client;
        bool notified = false;
        client.OnConnected = [&] { notified = true; };
        client.Host = c.Host;
        client.Port = c.Port;
        const auto t0 = ClockSockets::now();
        EXPECT_FALSE(client.Connect(3000)) << c.Host << ":" << c.Port;
        // Staying below the limit passed to Connect shows that each case fails for its own reason
        // and not by running out of time.
        EXPECT_LT(MsSinceSockets(t0), 3000);
        EXPECT_FALSE(client.Connected());
        EXPECT_FALSE(notified);
    }
}

// A listener whose accept queue is full drops further handshakes, so a
// connect to it neither succeeds nor fails by itself.
struct TSilentServer {
    TServer Server{0};
    std::vector<int> Fillers;
    TSilentServer() {
        // With a backlog of 0 Linux still queues one finished connection. Four attempts make sure
        // that place is taken, and the rest hang in their handshake.
        for (int i = 0; i < 4; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(Server.Port);
            // The sockets are non-blocking, so this returns at once with the handshake under way;
            // the result does not matter.
            connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            Fillers.push_back(fd);
        }
        // Gives the handshakes time to fill the queue before a test makes its own connect.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~TSilentServer() {
        for (int fd : Fillers) close(fd);
    }
};

TEST(TcpClient, ConnectGivesUpAtItsTimeOut) {
    TSilentServer silent;
    TTcpClient client;
    client.Host = "127.0.0.1";
    client.Port = silent.Server.Port;
    const auto t0 = ClockSockets::now();
    EXPECT_FALSE(client.Connect(300));
    const auto took = MsSinceSockets(t0);
    // The lower bound shows that the attempt really was pending and not refused early.
    EXPECT_GE(took, 290);
    EXPECT_LT(took, 2000);
}

TEST(TcpClient, DisconnectAbortsAConnectInProgress) {
    TSilentServer silent;
    TTcpClient client;
    client.Host = "127.0.0.1";
    client.Port = silent.Server.Port;
    // Starts as true, so the false checked below must come from Connect.
    std::atomic<bool> result{true};
    const auto t0 = ClockSockets::now();
    std::thread connecting([&] { result = client.Connect(20000); });
    // Lets the other thread get into Connect, so that Disconnect meets an attempt under way. The 5
    // s bound is far below the 20 s limit, so the wake-up must come from Disconnect.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    client.Disconnect();
    connecting.join();
    EXPECT_FALSE(result.load());
    EXPECT_LT(MsSinceSockets(t0), 5000);
    EXPECT_FALSE(client.Connected());
}

TEST_F(TcpClientTest, WriterAndReaderThreadsShareTheClient) {
    // The peer echoes; one thread writes frames while another waits and reads,
    // and a third watches the state.
    ConnectAndAccept();
    std::thread echo([&] {
        uint8_t buf[4096];
        for (;;) {
            ssize_t n = recv(Peer, buf, sizeof buf, 0);
            if (n <= 0) return;
            TServer::SendAll(Peer, Bytes(buf, buf + n));
        }
    });
    constexpr int kFrames = 3000;
    Bytes expected;
    for (int i = 0; i < kFrames; ++i) {
        // Each frame carries its number, low byte first, and a byte derived from it, so a lost or
        // swapped frame changes the stream. Frame 300 holds 0x2C and 0x01, and ends in 2100 modulo
        // 256 = 0x34.
        const Bytes f = {0xAA, 0xB0, uint8_t(i), uint8_t(i >> 8), 0, 0, 0, uint8_t(i * 7)};
        expected.insert(expected.end(), f.begin(), f.end());
    }
    std::thread writer([&] {
        for (int i = 0; i < kFrames; ++i) Client.Write(expected.data() + 8 * i, 8);
    });
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done) {
            EXPECT_TRUE(Client.Connected());
            (void)Client.InputBufferSize();
            std::this_thread::yield();
        }
    });
    Bytes got;
    std::thread reader([&] {
        uint8_t buf[1000];
        while (got.size() < expected.size() && Client.WaitForData(5000)) {
            // The index is valid because this thread is the only one taking bytes: the buffer can
            // grow between the two calls but not shrink.
            if (Client.InputBufferSize() > 0) (void)Client.InputBufferAt(0);
            const size_t n = Client.ReadInputBuffer(buf, sizeof buf);
            got.insert(got.end(), buf, buf + n);
        }
    });
    writer.join();
    reader.join();
    // The watcher must be stopped before the shutdown below, since it expects Connected to hold on
    // each pass.
    done = true;
    watcher.join();
    // Ends the echo thread's blocking recv. A shutdown keeps the descriptor open while that thread
    // still uses it; TearDown closes it later.
    shutdown(Peer, SHUT_RDWR);
    echo.join();
    EXPECT_TRUE(got == expected);
}

TEST_F(TcpClientTest, ConcurrentWritesDoNotInterleave) {
    ConnectAndAccept();
    constexpr size_t kBlock = 200000, kBlocks = 6;
    std::vector<std::thread> writers;
    for (size_t w = 0; w < kBlocks; ++w)
        writers.emplace_back([&, w] {
            // Each writer sends a single letter, 'A' to 'F', so a foreign byte inside a block
            // reveals that two writes were mixed.
            const Bytes block(kBlock, uint8_t('A' + w));
            Client.Write(block.data(), block.size());
        });
    // Reads before joining: the writers may be waiting for room that only this read makes.
    const Bytes got = TServer::RecvExactly(Peer, kBlock * kBlocks);
    for (auto& t : writers) t.join();
    ASSERT_EQ(got.size(), kBlock * kBlocks);
    std::set<uint8_t> seen;
    // The blocks may come in any order. Each must be uniform, and six different letters mean that
    // none was lost or repeated.
    for (size_t b = 0; b < kBlocks; ++b) {
        const auto first = got.begin() + b * kBlock;
        EXPECT_TRUE(std::all_of(first, first + kBlock, [&](uint8_t v) { return v == *first; })) << "block " << b;
        seen.insert(*first);
    }
    EXPECT_EQ(seen.size(), kBlocks);
}

TEST(TcpClient, StalledPeerMakesAWriteFailAtItsTimeOut) {
    TServer server(8, 4096);  // accepts, never reads
    TTcpClient client;
    client.Host = "127.0.0.1";
    client.Port = server.Port;
    client.WriteTimeoutMs = 200;
    ASSERT_TRUE(client.Connect(2000));
    const int peer = server.Accept();
    // 16 MiB is far more than the small receive buffer and the sender's own can take, so the write
    // has to stall.
    const Bytes big(16 << 20, 0x55);
    const auto t0 = ClockSockets::now();
    EXPECT_THROW(client.Write(big.data(), big.size()), ESocketError);
    EXPECT_LT(MsSinceSockets(t0), 5000);
    EXPECT_FALSE(client.Connected()) << "a half-written stream is dropped";
    close(peer);
}

TEST(TcpClient, DisconnectReleasesBlockedWriterAndWaiter) {
    TServer server(8, 4096);
    TTcpClient client;
    client.Host = "127.0.0.1";
    client.Port = server.Port;
    // A negative value removes the write's time limit, leaving Disconnect as what must release the
    // writer.
    client.WriteTimeoutMs = -1;
    ASSERT_TRUE(client.Connect(2000));
    const int peer = server.Accept();
    std::atomic<bool> writeFailed{false}, waitEnded{false};
    std::thread writer([&] {
        const Bytes big(16 << 20, 0x55);
        try {
            client.Write(big.data(), big.size());
        } catch (const ESocketError&) {
            writeFailed = true;
        }
    });
    std::thread waiter([&] {
        EXPECT_FALSE(client.WaitForData(-1));
        waitEnded = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Both threads must still be blocked here; otherwise the checks after Disconnect would pass
    // without it having released anything.
    EXPECT_FALSE(writeFailed.load());
    EXPECT_FALSE(waitEnded.load());
    const auto t0 = ClockSockets::now();
    client.Disconnect();
    writer.join();
    waiter.join();
    EXPECT_LT(MsSinceSockets(t0), 3000);
    EXPECT_TRUE(writeFailed.load());
    EXPECT_TRUE(waitEnded.load());
    close(peer);
}

TEST_F(TcpClientTest, ReaderPausesWhileTheInputBufferIsFull) {
    ConnectAndAccept();
    constexpr size_t kCap = size_t(16) << 20;
    // 20 MiB in all, 4 MiB beyond the cap, so the rest has to wait in the sockets and the writer
    // until the buffer is drained.
    const Bytes sent = Pattern(kCap + (4 << 20), 3);
    std::thread writer([&] { TServer::SendAll(Peer, sent); });
    ASSERT_TRUE(Eventually([&] { return Client.InputBufferSize() >= kCap; }, 10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Allows an overshoot of 64 KiB past the cap, which makes 16842752 bytes. The pause before it
    // gives a reader that ignores the cap time to exceed this.
    EXPECT_LE(Client.InputBufferSize(), kCap + 64 * 1024);
    Bytes got(sent.size());
    size_t off = 0;
    // Draining makes room, so the paused reader must resume: without that the loop would end after
    // about 16 MiB and the size check would fail.
    while (off < sent.size() && Client.WaitForData(5000))
        off += Client.ReadInputBuffer(got.data() + off, sent.size() - off);
    writer.join();
    EXPECT_EQ(off, sent.size());
    EXPECT_TRUE(got == sent);
}

TEST_F(TcpClientTest, DestroyedWhileDataFlows) {
    ConnectAndAccept();
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        const Bytes chunk = Pattern(4096, 5);
        while (!stop) TServer::SendAll(Peer, chunk);
    });
    // Held by pointer so that its destruction happens at a chosen moment, with received data in
    // flight.
    auto* other = new TTcpClient;
    other->Host = "127.0.0.1";
    other->Port = Server.Port;
    ASSERT_TRUE(other->Connect(2000));
    const int otherPeer = Server.Accept();
    TServer::SendAll(otherPeer, Pattern(100000, 9));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    delete other;  // joins its reader while bytes arrive
    // Disconnecting frees a feeder that is blocked because nobody drains the client's buffer. The
    // shutdown below makes any further send fail, so the join cannot wait on a full socket.
    Client.Disconnect();
    stop = true;
    shutdown(Peer, SHUT_RDWR);
    feeder.join();
    close(otherPeer);
}

}  // namespace
}  // namespace qmx
