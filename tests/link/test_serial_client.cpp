// The serial client against a small rotary table on a pseudo-terminal.
#include "link/serial_client.h"

#include <termios.h>

#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fake_rotary_table.h"
#include "platform/rtl/dispatcher.h"

namespace qmx {
namespace {

using test::TFakeRotaryTable;

// Records the client's events and checks they run on the window thread.
struct TEventLog {
    std::vector<std::string> Events;
    std::string Data;
    // Sticky: each callback ORs into it, so one event on a wrong thread stays visible until a test
    // checks the flag.
    bool OffWindowThread = false;

    void Attach(TSerialClient& client, IDispatcher& dispatcher) {
        client.OnConnect = [this, &dispatcher](int e) {
            OffWindowThread |= !dispatcher.IsWindowThread();
            Events.push_back("connect " + std::to_string(e));
        };
        client.OnDisconnect = [this, &dispatcher] {
            OffWindowThread |= !dispatcher.IsWindowThread();
            Events.push_back("disconnect");
        };
        client.OnData = [this, &dispatcher](const uint8_t* d, size_t n) {
            OffWindowThread |= !dispatcher.IsWindowThread();
            // Back-to-back data callbacks leave a single "data" entry, because a reply may arrive
            // in one piece or several. The order against connect and disconnect stays exact, and
            // Data holds the bytes themselves.
            if (Events.empty() || Events.back() != "data") Events.push_back("data");
            Data.append(reinterpret_cast<const char*>(d), n);
        };
    }
};

// A valid set of parameters that the tests either use as it stands or spoil in one field.
TCommClientSerialParams TableParams(const std::string& port) {
    TCommClientSerialParams p;
    p.BaudRate = 9600;
    p.DataBits = 8;
    p.Parity = 0;
    p.StopBits = 1;
    p.Port = port;
    return p;
}

class SerialClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // missing terminal.
        ASSERT_TRUE(table.Ok()) << "no pseudo-terminal";
        log.Attach(client, dispatcher);
        client.SetTransport(trSerial);
        client.SetSerialParams(TableParams(table.DevicePath()));
    }
    // The test thread plays the window thread: queued events run only while it pumps here or in
    // ProcessPending.
    bool RunUntil(const std::function<bool()>& done) { return dispatcher.RunUntil(done, 3000); }
    // Success from the client's Connect only means that the attempt has started, so the helper
    // pumps until the connect event has changed the state. An ASSERT here ends the helper, not the
    // calling test.
    void Connect() {
        ASSERT_EQ(client.Connect(), kCommSuccess);
        ASSERT_TRUE(RunUntil([&] { return client.State() == csConnected; }));
    }
    int Send(const std::string& s) {
        return client.Write(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }

    // 12 is the angle the table reports, seen as "012" in its replies. The order of these members
    // matters: they are destroyed in reverse, so the client goes before the dispatcher it was
    // given.
    TFakeRotaryTable table{12};
    TTestDispatcher dispatcher;
    TSerialClient client{dispatcher};
    TEventLog log;
};

TEST_F(SerialClientTest, ConnectsWritesAndDeliversRepliesOnTheWindowThread) {
    ASSERT_EQ(client.Connect(), kCommSuccess);
    EXPECT_EQ(client.State(), csConnecting);  // until the connect event has run
    ASSERT_TRUE(RunUntil([&] { return !log.Events.empty(); }));
    EXPECT_EQ(log.Events, std::vector<std::string>{"connect 0"});
    EXPECT_EQ(client.State(), csConnected);

    EXPECT_EQ(Send("H\r"), kCommSuccess);
    // "18 012\r" is 7 bytes. Waiting for the byte count rather than for one callback allows for a
    // reply split into pieces.
    ASSERT_TRUE(RunUntil([&] { return log.Data.size() >= 7; }));
    EXPECT_EQ(log.Data, "18 012\r");
    EXPECT_EQ(table.Commands(), std::vector<std::string>{"H"});
    // The port runs the table's line: 9600 baud, 8 data bits, no parity, one stop bit.
    termios t = table.SettingsAtLastCommand();
    EXPECT_EQ(cfgetospeed(&t), B9600);
    // The character size is a field of several bits, so it is masked and compared as a whole.
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB));
    EXPECT_FALSE(log.OffWindowThread);

    // A write from another thread.
    int result = -1;
    // The test thread sits in join and pumps nothing meanwhile, so Write has to return without
    // help from the window thread.
    std::thread writer([&] { result = Send("A20\r"); });
    writer.join();
    EXPECT_EQ(result, kCommSuccess);
    // Data still holds the first reply: 7 + 7 = 14 bytes.
    ASSERT_TRUE(RunUntil([&] { return log.Data.size() >= 14; }));
    EXPECT_EQ(log.Data, "18 012\r01 020\r");
}

TEST_F(SerialClientTest, CallsThatCannotStartReturnTheirErrorAtOnce) {
    EXPECT_EQ(Send("H\r"), kCommErrorNotConnected);
    EXPECT_EQ(client.Disconnect(), kCommErrorNotConnected);

    struct TCase {
        const char* Name;
        int Transport;
        TCommClientSerialParams Params;
        int Error;
    };
    // Starts from valid parameters and applies one change, so each refusal can only come from that
    // field.
    auto params = [&](auto change) {
        TCommClientSerialParams p = TableParams(table.DevicePath());
        change(p);
        return p;
    };
    const TCase cases[] = {
        {"bluetooth", trBluetooth, TableParams(table.DevicePath()), kCommErrorTransport},
        {"no port", trSerial, params([](auto& p) { p.Port.clear(); }), kCommErrorInvalidParams},
        {"odd rate", trSerial, params([](auto& p) { p.BaudRate = 9601; }), kCommErrorInvalidParams},
        {"9 bits", trSerial, params([](auto& p) { p.DataBits = 9; }), kCommErrorInvalidParams},
        {"3 stops", trSerial, params([](auto& p) { p.StopBits = 3; }), kCommErrorInvalidParams},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Set anew for each case, or the Bluetooth transport of the first would also refuse the
        // others.
        client.SetTransport(c.Transport);
        client.SetSerialParams(c.Params);
        EXPECT_EQ(client.Connect(), c.Error);
        EXPECT_EQ(client.State(), csIdle);
    }
    // An event queued by mistake would show only after pumping, so the log is checked afterwards.
    dispatcher.ProcessPending();
    EXPECT_TRUE(log.Events.empty());

    // The last case left three stop bits behind; valid settings must return before a real connect.
    client.SetTransport(trSerial);
    client.SetSerialParams(TableParams(table.DevicePath()));
    Connect();
    EXPECT_EQ(client.Connect(), kCommErrorNotIdle);
    EXPECT_EQ(client.State(), csConnected);
}

// Bad parameters are refused by the call itself, but a port that cannot be opened is reported
// later: Connect succeeds, then the event carries kCommErrorSystem plus the errno value.
TEST_F(SerialClientTest, AFailedOpenArrivesAsTheConnectEvent) {
    struct TCase {
        std::string Port;
        int Error;
    };
    TSerialPort holder;  // another user of the table's port
    ASSERT_EQ(holder.Open(table.DevicePath(), {}, nullptr), 0);
    const TCase cases[] = {
        {"/nonexistent/ttyQMX", kCommErrorSystem + ENOENT},
        {table.DevicePath(), kCommErrorSystem + EBUSY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Port);
        // Without this, the previous case's event would end the wait below at once.
        log.Events.clear();
        client.SetSerialParams(TableParams(c.Port));
        ASSERT_EQ(client.Connect(), kCommSuccess);
        ASSERT_TRUE(RunUntil([&] { return !log.Events.empty(); }));
        EXPECT_EQ(log.Events, std::vector<std::string>{"connect " + std::to_string(c.Error)});
        EXPECT_EQ(client.State(), csIdle);
        EXPECT_FALSE(SerialClientErrorText(c.Error).empty());
    }
    // While the holder has the port open, a connect to it ends in EBUSY.
    holder.Close();
    log.Events.clear();
    client.SetSerialParams(TableParams(table.DevicePath()));
    Connect();
    EXPECT_EQ(log.Events, std::vector<std::string>{"connect 0"});
}

TEST_F(SerialClientTest, BytesBeforeTheConnectEventFollowIt) {
    ASSERT_EQ(client.Connect(), kCommSuccess);
    table.Send("18 012\r");
    // Connect event and data are both queued before the window thread runs.
    for (int i = 0; i < 2000 && dispatcher.PendingCount() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop above sleeps instead of pumping, since pumping could deliver the connect event
    // before the data was queued.
    ASSERT_GE(dispatcher.PendingCount(), 2u);
    dispatcher.ProcessPending();
    EXPECT_EQ(log.Events, (std::vector<std::string>{"connect 0", "data"}));
    EXPECT_EQ(log.Data, "18 012\r");
}

TEST_F(SerialClientTest, DisconnectDropsDataStillQueued) {
    Connect();
    table.Send("18 012\r");
    // Waits without pumping, so the bytes are still undelivered when Disconnect is called.
    for (int i = 0; i < 2000 && dispatcher.PendingCount() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(dispatcher.PendingCount(), 1u);
    EXPECT_EQ(client.Disconnect(), kCommSuccess);
    EXPECT_EQ(client.State(), csIdle);
    dispatcher.ProcessPending();
    EXPECT_EQ(log.Events, (std::vector<std::string>{"connect 0", "disconnect"}));
    EXPECT_EQ(log.Data, "");
    EXPECT_EQ(Send("H\r"), kCommErrorNotConnected);

    // The port is free again: a new link works.
    log.Events.clear();
    Connect();
    EXPECT_EQ(Send("H\r"), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return log.Data.size() >= 7; }));
}

TEST_F(SerialClientTest, AHangUpClosesTheLink) {
    Connect();
    table.PowerOff();
    ASSERT_TRUE(RunUntil([&] { return client.State() == csIdle; }));
    // The state can turn idle before the disconnect event has run, so the rest of the queue is
    // pumped too.
    dispatcher.ProcessPending();
    EXPECT_EQ(log.Events, (std::vector<std::string>{"connect 0", "disconnect"}));
    EXPECT_EQ(Send("H\r"), kCommErrorNotConnected);
    // The hang-up has already ended the link, so there is nothing left to disconnect.
    EXPECT_EQ(client.Disconnect(), kCommErrorNotConnected);
}

TEST_F(SerialClientTest, EventsQueuedForADestroyedClientAreDropped) {
    // Held by pointer so that the test can destroy it while its events are still queued. It never
    // calls SetTransport and so relies on the default being accepted.
    auto other = std::make_unique<TSerialClient>(dispatcher);
    bool called = false;
    other->OnConnect = [&](int) { called = true; };
    other->OnData = [&](const uint8_t*, size_t) { called = true; };
    other->SetSerialParams(TableParams(table.DevicePath()));
    ASSERT_EQ(other->Connect(), kCommSuccess);
    table.Send("18 012\r");
    for (int i = 0; i < 2000 && dispatcher.PendingCount() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Must come before any pumping: the queued events then outlive their client, and running them
    // may not reach its callbacks.
    other.reset();
    dispatcher.ProcessPending();
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace qmx
