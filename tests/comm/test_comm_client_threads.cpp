// The client under concurrent use, for ThreadSanitizer: connect, stream,
// then disconnect or unload the library, in a loop, while the reader is kept
// busy by a peer that never stops sending and a second thread writes.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "comm/comm_client.h"
#include "fake_bindings.h"
#include "platform/rtl/dispatcher.h"

namespace qmx {
namespace {

TEST(CommClientThreads, ConnectStreamDisconnectAndUnloadWhileBusy) {
    int master = -1, slave = -1;
    char name[128];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    TTestDispatcher dispatcher;
    test::TFakeBindings fakes;
    TCommContext context(dispatcher, fakes.Make());
    TCommAPI api(context);
    TCommClient client(context);
    context.SerialPorts().Register(3, name);
    client.SetTransport(trSerial);
    client.SerialParams().SetPort(3);
    size_t received = 0;
    int disconnects = 0;
    client.OnData = [&](const uint8_t*, size_t n) { received += n; };
    client.OnDisconnect = [&] { ++disconnects; };

    // The peer: sends all the time, and drains what the client writes.
    std::atomic<bool> stop{false};
    std::atomic<size_t> peerGot{0};
    std::thread peer([&] {
        const std::string chunk(256, 'p');
        char buf[4096];
        while (!stop.load()) {
            (void)!::write(master, chunk.data(), chunk.size());
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) peerGot += size_t(n);
            pollfd p{master, POLLIN | POLLOUT, 0};
            ::poll(&p, 1, 1);
        }
    });

    constexpr int kRounds = 12;
    int writeErrors = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(api.Load(), kCommSuccess);
        ASSERT_EQ(client.Connect(), kCommSuccess);
        ASSERT_TRUE(dispatcher.RunUntil([&] { return client.State() == csConnected; }, 3000));
        std::atomic<bool> writing{true};
        std::thread writer([&] {
            const uint8_t cmd[] = {'A', '0', '1', '\r'};
            while (writing.load()) {
                int e = client.Write(cmd, sizeof cmd);
                if (e != kCommSuccess && e != 40) ++writeErrors;
            }
        });
        const size_t before = received;
        ASSERT_TRUE(dispatcher.RunUntil([&] { return received > before + 4096; }, 3000));
        // Half the rounds end by Disconnect, half by the library going away,
        // both while the writer is still at it.
        if (round % 2 == 0) client.Disconnect();
        else ASSERT_EQ(api.Unload(), kCommSuccess);
        EXPECT_EQ(client.State(), csIdle);
        writing = false;
        writer.join();
        dispatcher.ProcessPending();
        if (round % 2 == 0) ASSERT_EQ(api.Unload(), kCommSuccess);
    }
    stop = true;
    peer.join();
    ::close(master);
    EXPECT_EQ(disconnects, kRounds);
    EXPECT_EQ(writeErrors, 0);
    EXPECT_GT(peerGot.load(), 0u);
}

}  // namespace
}  // namespace qmx
