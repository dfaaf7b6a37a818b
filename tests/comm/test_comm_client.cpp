// The client connection: its parameter groups (checks, the baud table, the
// Bluetooth security coupling, "Connection is active."), and the serial path
// on a pseudo-terminal pair registered under a port number: the connect
// outcome on the next loop turn, writing, coalesced delivery, a hang-up, the
// codes of calls that cannot start, exclusive use, the line settings as stty
// reads them and custom rates as termios2 reads them.
#include "comm/comm_client.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fake_bindings.h"
#include "platform/rtl/dispatcher.h"

namespace qmx {

namespace test {
// Gives the output speed as a plain number of baud, so that a rate such as 250000, which has no B
// constant in termios, can be compared directly.
uint32_t Termios2OutputSpeed(int fd);
}

namespace {

using test::TFakeBindings;

// The component's Transport property, which raises (the interface's setter
// of the same name does not).
void SetTransportProperty(TCommClient& c, int transport) {
    static_cast<TCommCustomConnection&>(c).SetTransport(transport);
}

// By the number table port 7 would be ttyS6. The fixture registers the pseudo-terminal's path
// under it, and a registered device comes before the table.
constexpr uint32_t kPort = 7;

// A pseudo-terminal pair; the test keeps the slave open to read its
// settings, the client opens it by name.
struct TPty {
    // A failed openpty leaves path empty. SetUp checks that, because a fatal gtest assertion
    // cannot be used in a constructor.
    TPty() {
        char name[128];
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
    }
    // A descriptor of -1 was never opened or is already closed by CloseMaster, so it is skipped.
    ~TPty() {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }
    // Closing the master is what hangs up the slave side that the client has open.
    void CloseMaster() {
        ::close(master);
        // Keeps the destructor from closing the same number again, which could by then belong to
        // another open file.
        master = -1;
    }
    // A short write fails the test just as an error does. ASSERT_EQ returns from Send alone, so
    // the calling test still runs on.
    void Send(const std::string& s) const { ASSERT_EQ(::write(master, s.data(), s.size()), ssize_t(s.size())); }
    // Reads from the master until n bytes came or 2 s passed.
    std::string Receive(size_t n) const {
        std::string got;
        // 200 waits of at most 10 ms make up the 2 s. On a timeout the partial text is returned,
        // so the caller's comparison shows what is missing. A single read takes up to 256 bytes,
        // so more than n bytes can come back.
        for (int i = 0; i < 200 && got.size() < n; ++i) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                char buf[256];
                ssize_t k = ::read(master, buf, sizeof buf);
                if (k > 0) got.append(buf, size_t(k));
            }
        }
        return got;
    }
    // "stty -a" of the slave, run on the descriptor the test holds.
    std::string Stty() const {
        // stty works on its standard input, so the shell puts the inherited slave descriptor
        // there: with slave 5 the command is "stty -a 0<&5". If popen fails the result is empty,
        // and the searches in the tests then fail.
        std::string cmd = "stty -a 0<&" + std::to_string(slave);
        std::string out;
        if (FILE* f = ::popen(cmd.c_str(), "r")) {
            char buf[512];
            while (size_t k = ::fread(buf, 1, sizeof buf, f)) out.append(buf, k);
            ::pclose(f);
        }
        return out;
    }
    int master = -1, slave = -1;
    std::string path;
};

// The constructor body runs once every member exists, so pty.path is known when it is registered.
// The parameters are set here before SetUp loads the library, which shows that the setters do not
// need it loaded.
struct TClientFixture {
    TClientFixture() {
        context.SerialPorts().Register(kPort, pty.path);
        client.SetTransport(trSerial);
        client.SerialParams().SetPort(kPort);
        // A new client stands at 115200, so a later read of 9600 from the terminal proves that
        // this setting reached the line.
        client.SerialParams().SetBaudRate(br9600);
        client.OnConnect = [this](int e) { connects.push_back(e); };
        client.OnDisconnect = [this] { ++disconnects; };
        // Each call adds one entry with its own copy of the bytes, so the number of entries tells
        // how many blocks were delivered, not just which bytes came.
        client.OnData = [this](const uint8_t* d, size_t n) { data.emplace_back(reinterpret_cast<const char*>(d), n); };
    }
    bool RunUntil(const std::function<bool()>& done) { return dispatcher.RunUntil(done, 3000); }
    bool Connected() {
        // Connect only starts the attempt, and the state changes when the loop turns. If Connect
        // returns an error, the && gives false at once without waiting.
        return client.Connect() == kCommSuccess && RunUntil([&] { return client.State() == csConnected; });
    }

    // The order of the members matters: context uses dispatcher and fakes, and api and client use
    // context. Being declared later, they are built after what they use and destroyed before it.
    TPty pty;
    TTestDispatcher dispatcher;
    TFakeBindings fakes;
    TCommContext context{dispatcher, fakes.Make()};
    TCommAPI api{context};
    TCommClient client{context};
    std::vector<int> connects;
    int disconnects = 0;
    std::vector<std::string> data;
};

// The second base gives each TEST_F a fresh terminal pair, context and client, so no link or
// setting carries over between tests.
class CommClientSerial : public ::testing::Test, public TClientFixture {
protected:
    // A fatal failure here keeps the test body from running. Load has to come before any Connect,
    // which otherwise answers 13.
    void SetUp() override {
        ASSERT_FALSE(pty.path.empty()) << "no pseudo-terminal";
        ASSERT_EQ(api.Load(), kCommSuccess);
    }
};

TEST_F(CommClientSerial, ConnectsOnTheNextLoopTurnWritesAndDeliversCoalesced) {
    ASSERT_EQ(client.Connect(), kCommSuccess);
    EXPECT_EQ(client.State(), csConnecting);
    // A second Connect during the attempt gets 42 and does not disturb the first: exactly one
    // outcome arrives below.
    EXPECT_EQ(client.Connect(), 42);
    const uint8_t early[] = {'x'};
    // 40 is the answer of Write whenever there is no established link: here while connecting, and
    // again at the end after Disconnect.
    EXPECT_EQ(client.Write(early, 1), 40);
    EXPECT_TRUE(connects.empty());  // only once the loop turns
    dispatcher.ProcessPending();
    EXPECT_EQ(connects, std::vector<int>{0});
    EXPECT_EQ(client.State(), csConnected);

    const std::string cmd = "A01\r";
    EXPECT_EQ(client.Write(reinterpret_cast<const uint8_t*>(cmd.data()), cmd.size()), kCommSuccess);
    EXPECT_EQ(pty.Receive(cmd.size()), cmd);

    // Pieces the reader takes one by one reach OnData as one block.
    for (const char* piece : {"18 ", "07", "0\r"}) {
        // The loop is not turned between the pieces, so they gather on the client's side. The
        // pause lets the reader take each one separately; without it the terminal could merge them
        // itself and the test would say nothing about coalescing. The pieces of 3, 2 and 2 bytes
        // must come out as one block of 7.
        pty.Send(piece);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Gives the reader time for the last piece, since the single ProcessPending below delivers
    // only what has been taken by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    dispatcher.ProcessPending();
    EXPECT_EQ(data, std::vector<std::string>{"18 070\r"});

    EXPECT_EQ(client.Disconnect(), kCommSuccess);
    EXPECT_EQ(client.State(), csIdle);
    // The client's own Disconnect fires OnDisconnect too, and does so inside the call: no loop
    // turn lies between the two.
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(client.Write(early, 1), 40);
}

TEST_F(CommClientSerial, BytesBeforeTheConnectOutcomeAreDropped) {
    ASSERT_EQ(client.Connect(), kCommSuccess);
    pty.Send("stale");
    // The wait leaves time for the bytes to be read while the client is still csConnecting,
    // because the outcome is only handed over by the ProcessPending that follows.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    dispatcher.ProcessPending();
    ASSERT_EQ(client.State(), csConnected);
    pty.Send("fresh");
    ASSERT_TRUE(RunUntil([&] { return !data.empty(); }));
    // The whole list is compared, so "stale" would show up either as an entry of its own or in
    // front of "fresh".
    EXPECT_EQ(data, std::vector<std::string>{"fresh"});
}

TEST_F(CommClientSerial, AHangUpEndsTheLinkWithOnDisconnect) {
    ASSERT_TRUE(Connected());
    pty.CloseMaster();
    // Nobody calls Disconnect here. The end of the link is noticed in the background and takes
    // effect on the loop, hence the wait.
    ASSERT_TRUE(RunUntil([&] { return client.State() == csIdle; }));
    EXPECT_EQ(disconnects, 1);
    // The loss of an established link is reported through OnDisconnect alone and not as a second
    // connect outcome.
    EXPECT_EQ(connects, std::vector<int>{0});
}

TEST_F(CommClientSerial, CallsThatCannotStartReturnTheirCode) {
    struct TCase {
        const char* name;
        std::function<void(TCommClient&)> setup;
        int code;
    };
    // Each row spoils one thing in an otherwise good serial setup. Port 8 has no registered device
    // and falls back to ttyS7 in the table, and 399 to rfcomm98 (399 - 301). A device that does
    // not open and line settings that are not supported share code 2, while 13 means that the
    // transport is not available.
    const TCase cases[] = {
        {"port not in the table", [](TCommClient& c) { c.SerialParams().SetPort(kPort + 1); }, 2},
        {"tty without a device", [](TCommClient& c) { c.SerialParams().SetPort(399); }, 2},
        {"4 data bits", [](TCommClient& c) { c.SerialParams().SetByteSize(bs4); }, 2},
        {"1.5 stop bits", [](TCommClient& c) { c.SerialParams().SetStopBits(sb1_5); }, 2},
        {"IrDA not available", [](TCommClient& c) { c.SetTransport(trIrDA); }, 13},
        {"Bluetooth not available", [](TCommClient& c) { c.SetTransport(trBluetooth); }, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCommClient other(context);
        other.SetTransport(trSerial);
        other.SerialParams().SetPort(kPort);
        other.OnConnect = [&](int) { ADD_FAILURE() << "no event for a call that did not start"; };
        c.setup(other);
        EXPECT_EQ(other.Connect(), c.code);
        EXPECT_EQ(other.State(), csIdle);
        EXPECT_EQ(other.Window(), 0u);
        // Turns the loop while the client and its handler still exist, so that an event queued by
        // mistake would be caught by ADD_FAILURE.
        dispatcher.ProcessPending();
    }
    // Not loaded: 13.
    ASSERT_EQ(api.Unload(), kCommSuccess);
    // This client still has its good serial setup, so the code can only come from the unloaded
    // library.
    EXPECT_EQ(client.Connect(), 13);
}

TEST_F(CommClientSerial, APortServesOneClient) {
    ASSERT_TRUE(Connected());
    TCommClient other(context);
    other.SetTransport(trSerial);
    other.SerialParams().SetPort(kPort);
    // The port in use gives the same code as one that does not open. The slave descriptor held by
    // the test does not count as a user, or the first client could not have connected either.
    EXPECT_EQ(other.Connect(), 2);
    EXPECT_EQ(other.State(), csIdle);
    // The port is free when Disconnect returns: the other client connects right after it, without
    // a loop turn in between.
    client.Disconnect();
    EXPECT_EQ(other.Connect(), kCommSuccess);
}

// The words of "stty -a" output.
std::vector<std::string> Words(const std::string& s) {
    // "speed 9600 baud; rows 0;" becomes speed, 9600, baud, rows, 0.
    std::vector<std::string> words;
    std::string w;
    for (char c : s) {
        if (c == ' ' || c == '\n' || c == ';') {
            // Separators often follow each other, as in "; ", and must not produce empty words.
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    // The last word has no separator behind it when the text does not end in one.
    if (!w.empty()) words.push_back(w);
    return words;
}

// Compares whole words, because stty marks a flag that is off with a leading minus: a substring
// search for "cstopb" would also find "-cstopb".
bool Has(const std::vector<std::string>& words, const std::string& w) {
    return std::find(words.begin(), words.end(), w) != words.end();
}

TEST_F(CommClientSerial, TheLineAsSttyReadsIt) {
    ASSERT_TRUE(Connected());
    const std::string s = pty.Stty();
    // Searched as a phrase in the full text, since the split words would no longer tie 9600 to the
    // speed.
    ASSERT_NE(s.find("speed 9600 baud"), std::string::npos) << s;
    const auto words = Words(s);
    // The first three words mean 8 data bits, no parity and one stop bit. The others belong to a
    // raw line: without icanon bytes arrive before a line is complete, without icrnl the carriage
    // return that ends a reply stays as it is, and without echo replies are not sent back to the
    // peer.
    for (const char* want : {"cs8", "-parenb", "-cstopb", "-icanon", "-echo", "-icrnl", "-opost", "-isig"})
        EXPECT_TRUE(Has(words, want)) << want << " in " << s;
    // The handshake stays as the port had it (a pseudo-terminal starts with
    // XON/XOFF on and RTS/CTS off).
    EXPECT_TRUE(Has(words, "ixon"));
    EXPECT_TRUE(Has(words, "-crtscts"));
    client.Disconnect();

    // Allowed only after the Disconnect above, because the setters raise while a connection is
    // active.
    client.SerialParams().SetStopBits(sb2);
    ASSERT_TRUE(Connected());
    EXPECT_TRUE(Has(Words(pty.Stty()), "cstopb"));
    client.Disconnect();

    // A pseudo-terminal keeps 8 bits without parity: settings the line
    // does not take fail the connect.
    client.SerialParams().SetParity(paMark);
    // The failure is the return value of Connect itself and not a later OnConnect, so the client
    // is idle straight away.
    EXPECT_EQ(client.Connect(), 2);
    EXPECT_EQ(client.State(), csIdle);
}

TEST_F(CommClientSerial, CustomRatesReadBackThroughTermios2) {
    // None of these is in the client's baud table, so all of them turn into brCustom. termios has
    // constants for 230400 and 3000000 but not for 250000, so both kinds of rate are covered.
    for (uint32_t rate : {230400u, 250000u, 3000000u}) {
        SCOPED_TRACE(rate);
        client.SerialParams().SetBaudRateValue(rate);
        EXPECT_EQ(client.SerialParams().BaudRate(), brCustom);
        ASSERT_TRUE(Connected());
        // Line settings belong to the terminal and not to a descriptor, so the test's slave
        // descriptor sees what the client has set. It is read before Disconnect, while the link is
        // up.
        EXPECT_EQ(test::Termios2OutputSpeed(pty.slave), rate);
        client.Disconnect();
    }
}

TEST_F(CommClientSerial, UnloadingTheLibraryEndsALink) {
    ASSERT_TRUE(Connected());
    ASSERT_EQ(api.Unload(), kCommSuccess);
    // Unload ends the link before it returns: the state and the event are checked without turning
    // the loop.
    EXPECT_EQ(client.State(), csIdle);
    EXPECT_EQ(disconnects, 1);
}

TEST_F(CommClientSerial, DestroyingAConnectedClientClosesThePortWithoutEvents) {
    auto other = std::make_unique<TCommClient>(context);
    other->SetTransport(trSerial);
    other->SerialParams().SetPort(kPort);
    bool fired = false;
    other->OnDisconnect = [&] { fired = true; };
    ASSERT_EQ(other->Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return other->State() == csConnected; }));
    other.reset();
    EXPECT_FALSE(fired);
    // Turns the loop after the client is gone, as anything still queued for it would now run on a
    // destroyed object.
    dispatcher.ProcessPending();
    EXPECT_TRUE(Connected());  // the port is free again
}

TEST_F(CommClientSerial, DisconnectWhileConnectingFiresNothing) {
    ASSERT_EQ(client.Connect(), kCommSuccess);
    // The outcome is still waiting for the loop at this point, so Disconnect has to cancel it. As
    // the link was never reported as up, its end is not reported either.
    client.Disconnect();
    dispatcher.ProcessPending();
    EXPECT_TRUE(connects.empty());
    EXPECT_EQ(disconnects, 0);
    EXPECT_EQ(client.State(), csIdle);
}

// ---- parameter groups ----

TEST(CommClientParams, TheBaudTable) {
    const struct {
        TCommBaudRate rate;
        uint32_t value;
    } table[] = {{br110, 110},     {br300, 300},     {br600, 600},       {br1200, 1200},     {br2400, 2400},
                 {br4800, 4800},   {br9600, 9600},   {br14400, 14400},   {br19200, 19200},   {br38400, 38400},
                 {br56000, 56000}, {br57600, 57600}, {br115200, 115200}, {br128000, 128000}, {br256000, 256000}};
    TTestDispatcher dispatcher;
    TFakeBindings fakes;
    TCommContext context(dispatcher, fakes.Make());
    TCommClient client(context);
    auto& s = client.SerialParams();
    EXPECT_EQ(s.BaudRate(), br115200);
    EXPECT_EQ(s.BaudRateValue(), 115200u);
    for (const auto& row : table) {
        SCOPED_TRACE(row.value);
        s.SetBaudRate(row.rate);
        EXPECT_EQ(s.BaudRateValue(), row.value);
        // Moves the rate away first: 1 is in no row and so makes it brCustom. Without this step
        // the next line would set the value already held, and the search from number to name would
        // go untested.
        s.SetBaudRateValue(1);
        s.SetBaudRateValue(row.value);
        EXPECT_EQ(s.BaudRate(), row.rate);
    }
    s.SetBaudRateValue(230400);
    EXPECT_EQ(s.BaudRate(), brCustom);
    s.SetBaudRate(brCustom);
    EXPECT_EQ(s.BaudRateValue(), 230400u);  // brCustom keeps the value
    s.SetBaudRate(br9600);
    EXPECT_EQ(s.BaudRateValue(), 9600u);
}

TEST(CommClientParams, SettersCheckTheirValues) {
    TTestDispatcher dispatcher;
    TFakeBindings fakes;
    TCommContext context(dispatcher, fakes.Make());
    TCommClient c(context);
    struct TCase {
        const char* message;
        std::function<void()> set;
    };
    // The texts are compared letter for letter, so a change to a message has to be made here as
    // well. A service name of 25 characters is the shortest that is too long; 24 pass below.
    const TCase cases[] = {
        {"Invalid buffer size.", [&] { c.Buffers().SetReadBuffer(0); }},
        {"Invalid buffer size.", [&] { c.Buffers().SetWriteBuffer(0); }},
        {"Invalid BaudRate value.", [&] { c.SerialParams().SetBaudRateValue(0); }},
        {"Invalid port number", [&] { c.SerialParams().SetPort(0); }},
        {"Timeout is not valid.", [&] { c.SetConnectTimeout(0); }},
        {"Invalid service.", [&] { c.IrDAParams().SetService(""); }},
        {"Invalid service.", [&] { c.IrDAParams().SetService(std::string(25, 'S')); }},
        {"(00:11:22:33:44:5G) is not valid bluetooth address.",
         [&] { c.BluetoothParams().SetAddress("(00:11:22:33:44:5G)"); }},
        {"(00:11:22:3) is not valid IrDA address.", [&] { c.IrDAParams().SetAddress("(00:11:22:3)"); }},
        {"Unsupportred transport.", [&] { SetTransportProperty(c, trUSB); }},
        {"Unsupportred transport.", [&] { SetTransportProperty(c, trHID); }},
        {"Buffers object is not valid.", [&] { c.SetBuffers(nullptr); }},
        {"SerialParams object is not valid.", [&] { c.SetSerialParamsFrom(nullptr); }},
        {"BluetoothParams object is not valid.", [&] { c.SetBluetoothParamsFrom(nullptr); }},
        {"IrDAParams object is not valid.", [&] { c.SetIrDAParamsFrom(nullptr); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.message);
        // Catches the common base class, so the table checks only the texts. The concrete types
        // are checked by sample after the loop.
        try {
            k.set();
            ADD_FAILURE() << "no exception";
        } catch (const commException& e) {
            EXPECT_EQ(std::string(e.what()), k.message);
        }
    }
    EXPECT_THROW(SetTransportProperty(c, trUSB), commEInvalidTransport);
    EXPECT_THROW(c.SerialParams().SetPort(0), commEInvalidArgument);
    // The digits are fine here; the address is refused because the parentheses are part of the
    // required form.
    EXPECT_THROW(c.BluetoothParams().SetAddress("00:11:22:33:44:55"), commEInvalidAddress);
    // The defaults, and values that pass.
    EXPECT_EQ(c.Transport(), trBluetooth);
    EXPECT_EQ(c.ConnectTimeout(), 20000u);
    EXPECT_EQ(c.BluetoothParams().Address(), "(00:00:00:00:00:00)");
    EXPECT_EQ(c.IrDAParams().Address(), "(00:00:00:00)");
    EXPECT_EQ(c.IrDAParams().Service(), "IrDA:IrCOMM");
    c.BluetoothParams().SetAddress("(0a:1b:2c:3d:4e:5f)");
    // The longest service name accepted. An exception from this line or the one above would fail
    // the test.
    c.IrDAParams().SetService(std::string(24, 'S'));
}

TEST(CommClientParams, AuthenticationAndEncryptionGoTogether) {
    TTestDispatcher dispatcher;
    TFakeBindings fakes;
    TCommContext context(dispatcher, fakes.Make());
    TCommClient c(context);
    auto& b = c.BluetoothParams();
    EXPECT_TRUE(b.Authentication());
    EXPECT_FALSE(b.Encryption());
    // With authentication off, switching encryption on brings authentication back, because
    // encryption is never left on without it.
    b.SetAuthentication(false);
    b.SetEncryption(true);
    EXPECT_TRUE(b.Authentication());
    EXPECT_TRUE(b.Encryption());
    // The same rule from the other side: taking authentication away also switches encryption off.
    b.SetAuthentication(false);
    EXPECT_FALSE(b.Authentication());
    EXPECT_FALSE(b.Encryption());
}

// The head link's interface: its records reach the parameter groups, and a
// value the groups refuse (an address from a damaged settings file) does not
// raise out of the link but fails the next Connect.
TEST_F(CommClientSerial, TheInterfaceRecordsReachTheGroupsAndARefusalFailsConnect) {
    ICommClient& i = client;
    // The unqualified name is the plain record of the interface. The parameter group of the same
    // name lives in namespace comm.
    TCommClientBluetoothParams bt;
    bt.Address = "(00:80:25:0A:1B:2C)";
    bt.Radio.Stack = bsWidcomm;
    i.SetBluetoothParams(bt);
    EXPECT_EQ(client.BluetoothParams().Address(), bt.Address);
    EXPECT_EQ(client.BluetoothParams().Radio(), std::optional<int>(bsWidcomm));
    // The record was not given a service here, yet the group ends up with the UUID of the
    // Bluetooth serial port service.
    EXPECT_EQ(client.BluetoothParams().ServiceUuid(), *GuidTextToBytes("00001101-0000-1000-8000-00805F9B34FB"));

    TCommClientSerialParams serial;
    // The record holds plain numbers that become the group's enumerations: 7 gives bs7, parity 2
    // gives paEven, stop bits 2 give sb2, and 230400, not being in the baud table, gives brCustom.
    serial.BaudRate = 230400;
    serial.DataBits = 7;
    serial.Parity = 2;
    serial.StopBits = 2;
    serial.Port = 33;
    i.SetSerialParams(serial);
    EXPECT_EQ(client.SerialParams().BaudRate(), brCustom);
    EXPECT_EQ(client.SerialParams().BaudRateValue(), 230400u);
    EXPECT_EQ(client.SerialParams().ByteSize(), bs7);
    EXPECT_EQ(client.SerialParams().Parity(), paEven);
    EXPECT_EQ(client.SerialParams().StopBits(), sb2);
    EXPECT_EQ(client.SerialParams().Port(), 33u);

    struct TCase {
        const char* name;
        std::function<void()> set;
    };
    // The rows run in order and share bt and serial, so a change made by one row is still there in
    // the next. The row with 9 data bits therefore begins with a default record.
    const TCase refused[] = {
        {"address",
         [&] {
             bt.Address = "00:80:25:0A:1B:2C";
             i.SetBluetoothParams(bt);
         }},
        {"port 0",
         [&] {
             serial.Port = 0;
             i.SetSerialParams(serial);
         }},
        {"9 data bits",
         [&] {
             serial = {};
             serial.DataBits = 9;
             i.SetSerialParams(serial);
         }},
        {"transport", [&] { i.SetTransport(trUSB); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_NO_THROW(c.set());
        // The swallowed refusal comes out here as 5, distinct from the 2 of a port that cannot be
        // opened.
        EXPECT_EQ(i.Connect(), 5);
        EXPECT_EQ(i.State(), csIdle);
    }
    EXPECT_EQ(client.BluetoothParams().Address(), "(00:80:25:0A:1B:2C)");
    EXPECT_EQ(client.SerialParams().Port(), 33u);  // nothing of a refused record is stored
    // A good record clears the refusal.
    serial = {};
    serial.Port = kPort;
    // A valid transport and a valid serial record are enough to connect again; the refused
    // Bluetooth record does not have to be sent anew.
    i.SetTransport(trSerial);
    i.SetSerialParams(serial);
    EXPECT_EQ(i.Connect(), kCommSuccess);
}

TEST_F(CommClientSerial, EverySetterRefusesWhileConnecting) {
    // The qualified name picks the parameter group and not the interface's record. Port 9 differs
    // from kPort, so copying this group into the client is a real change.
    comm::TCommClientSerialParams otherSerial(&client);
    otherSerial.SetPort(9);
    // Setting an equal value passes without an exception, so a row has to ask for a change: br110
    // against the fixture's br9600, or authentication false against the default true.
    const std::vector<std::function<void()>> setters = {
        [&] { SetTransportProperty(client, trIrDA); },
        [&] { client.SetConnectTimeout(5); },
        [&] { client.Buffers().SetReadBuffer(10); },
        [&] { client.Buffers().SetWriteBuffer(10); },
        [&] { client.SerialParams().SetBaudRate(br110); },
        [&] { client.SerialParams().SetBaudRateValue(1); },
        [&] { client.SerialParams().SetByteSize(bs5); },
        [&] { client.SerialParams().SetParity(paOdd); },
        [&] { client.SerialParams().SetPort(3); },
        [&] { client.SerialParams().SetStopBits(sb2); },
        [&] { client.SetSerialParamsFrom(&otherSerial); },
        [&] { client.BluetoothParams().SetAddress("(00:11:22:33:44:55)"); },
        [&] { client.BluetoothParams().SetAuthentication(false); },
        [&] { client.BluetoothParams().SetChannel(3); },
        [&] { client.BluetoothParams().SetEncryption(true); },
        [&] { client.BluetoothParams().SetRadio(1); },
        [&] { client.BluetoothParams().SetServiceUuid(*GuidTextToBytes(kCommSerialPortServiceUuid)); },
        [&] { client.IrDAParams().SetAddress("(01:02:03:04)"); },
        [&] { client.IrDAParams().SetNineWire(false); },
        [&] { client.IrDAParams().SetService("IrDA:Other"); },
    };
    // The loop is not turned in this test, so the client stays csConnecting for all rows. A
    // pending attempt already counts as an active connection.
    ASSERT_EQ(client.Connect(), kCommSuccess);
    for (size_t i = 0; i < setters.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            setters[i]();
            ADD_FAILURE() << "no exception";
        } catch (const commEConnectionActive& e) {
            EXPECT_STREQ(e.what(), "Connection is active.");
        }
    }
    // An equal value is no change and passes.
    client.SerialParams().SetPort(kPort);
}

}  // namespace
}  // namespace qmx
