// The client connection over the vendor stacks, on in-process stand-ins of
// their entries: BlueSoleil's child serial link on a pseudo-terminal, its
// hanging connect (43, a clean Disconnect, the next connect not blocked, the
// late link closed), its connection notice; Toshiba's port search, the wait
// for its channel search, its full course to the child; Widcomm's service
// choice, the wrapper's messages, its Booleans, and the client count's
// re-probe. The production entries leave every vendor stack unavailable.
#include <poll.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "comm/comm_api.h"
#include "comm/comm_client.h"
#include "fake_bindings.h"
#include "fake_vendor_stacks.h"
#include "platform/rtl/dispatcher.h"

namespace qmx {
namespace {

using namespace test;

// The number ties three things together: the serial port registered for the pseudo-terminal, the
// port index the BlueSoleil fake reports, and the "COM12" the Toshiba test leaves free. Changing
// it alone breaks the Toshiba data test.
constexpr uint32_t kVirtualPort = 12;

// Collects bytes the client wrote to its port. It waits at most 200 rounds of 10 ms, about 2 s,
// then returns what it has, so a missing write shows as a failed comparison and not as a hang. The
// result can be longer than n, because a read takes up to 256 bytes.
std::string ReadMaster(int fd, size_t n) {
    std::string got;
    for (int i = 0; i < 200 && got.size() < n; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0) {
            char buf[256];
            ssize_t k = ::read(fd, buf, sizeof buf);
            // A failed read gives -1, which the cast to size_t would turn into a huge length, so
            // only positive counts are appended.
            if (k > 0) got.append(buf, size_t(k));
        }
    }
    return got;
}

// A context whose vendor stacks are the fakes; the rest is the plain fake set.
struct TVendorFixture {
    // Builds the whole chain but does not load the API, so a test can still change the fakes
    // before Load probes them. Each fake is moved into its loader and only a raw pointer is kept
    // here, which is why the pointers may be used only while the context lives.
    TVendorFixture() {
        TCommBindings b = fakes.Make();
        auto bs = std::make_unique<TFakeBlueSoleil>();
        blueSoleil = bs.get();
        // The pointer windows is still null at this point. It gets its value only after the
        // context, which owns the message windows, has been built from these bindings.
        auto ts = std::make_unique<TFakeToshiba>(windows);
        toshiba = ts.get();
        auto wd = std::make_unique<TFakeWidcomm>(windows);
        widcomm = wd.get();
        b.Stacks[bsBlueSoleil] = std::make_unique<TCommBlueSoleilLoader>(std::move(bs));
        b.Stacks[bsToshiba] = std::make_unique<TCommToshibaLoader>(std::move(ts));
        b.Stacks[bsWidcomm] = std::make_unique<TCommWidCommLoader>(std::move(wd));
        context = std::make_unique<TCommContext>(dispatcher, std::move(b));
        windows = &context->Windows();
        api = std::make_unique<TCommAPI>(*context);
        client = std::make_unique<TCommClient>(*context);
        // The client opens ports by number, and this entry leads number 12 to the
        // pseudo-terminal's path. The test then holds the master end and plays the remote device.
        context->SerialPorts().Register(kVirtualPort, pty.path);
        blueSoleil->PortIndex = kVirtualPort;
        client->SetTransport(trBluetooth);
        client->BluetoothParams().SetAddress("(00:11:22:33:44:55)");
        client->BluetoothParams().SetServiceUuid(*GuidTextToBytes(kCommSerialPortServiceUuid));
        // Records every connect result in order: 0 for success, otherwise the error code. Tests
        // compare the whole vector, so a second, unwanted notice fails them as well.
        client->OnConnect = [this](int e) { connects.push_back(e); };
        client->OnDisconnect = [this] { ++disconnects; };
        client->OnData = [this](const uint8_t* d, size_t n) { data.append(reinterpret_cast<const char*>(d), n); };
    }
    // Members are destroyed in reverse order, so connects and data would go before the client
    // whose callbacks write to them. Resetting the client first, then the API, ends both while the
    // records, the context and the dispatcher still exist.
    ~TVendorFixture() {
        client.reset();
        api.reset();
    }
    // Runs the dispatcher on the test's own thread until the condition holds or the time is up.
    // Callbacks that come through the dispatcher arrive only while this or ProcessPending runs.
    bool RunUntil(const std::function<bool()>& done, int64_t ms = 3000) { return dispatcher.RunUntil(done, ms); }
    void UseStack(int stack) { client->BluetoothParams().SetRadio(stack); }

    // Declared before the context, so the pseudo-terminal, the dispatcher and the fakes outlive
    // everything that uses them.
    TVendorPty pty;
    TTestDispatcher dispatcher;
    TFakeBindings fakes;
    TMessageWindows* windows = nullptr;
    TFakeBlueSoleil* blueSoleil = nullptr;
    TFakeToshiba* toshiba = nullptr;
    TFakeWidcomm* widcomm = nullptr;
    std::unique_ptr<TCommContext> context;
    std::unique_ptr<TCommAPI> api;
    std::unique_ptr<TCommClient> client;
    std::vector<int> connects;
    int disconnects = 0;
    std::string data;
};

// Adds the loaded API to the fixture. A test that must set up the fakes before loading uses
// TVendorFixture directly instead.
class CommVendor : public ::testing::Test, public TVendorFixture {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // terminal.
        ASSERT_FALSE(pty.path.empty()) << "no pseudo-terminal";
        ASSERT_EQ(api->Load(), kCommSuccess);
    }
};

TEST(CommVendorSystem, NoVendorStackIsAvailableHere) {
    TTestDispatcher dispatcher;
    // The system's vendor bindings; the bus-backed ones stay out of this test.
    TCommBindings b = MakeSystemCommBindings();
    TFakeBindings fakes;
    TCommBindings plain = fakes.Make();
    b.WLAN = std::move(plain.WLAN);
    // Only the wireless LAN binding and the Microsoft stack are replaced; the three vendor slots
    // keep the system's entries, which are what the test checks.
    b.Stacks[bsMicrosoft] = std::move(plain.Stacks[bsMicrosoft]);
    TCommContext context(dispatcher, std::move(b));
    TCommAPI api(context);
    ASSERT_EQ(api.Load(), kCommSuccess);
    for (int stack : {bsBlueSoleil, bsToshiba, bsWidcomm}) EXPECT_FALSE(context.IsStackAvailable(stack)) << stack;
    EXPECT_EQ(api.Unload(), kCommSuccess);
}

TEST(CommVendorBindings, ToshibaWithoutLocalInformationAndWidcommNotInstalledAreNotAvailable) {
    TVendorFixture f;
    // Both flags must be set before Load, since the probe during Load decides which stacks count
    // as available.
    f.toshiba->LocalInfo = false;
    f.widcomm->Installed = false;
    ASSERT_EQ(f.api->Load(), kCommSuccess);
    // The mask has one bit per stack. Toshiba's bit is missing although its binding is loaded, as
    // the window checked below shows.
    EXPECT_EQ(f.api->Stacks(), 1u << bsBlueSoleil);
    EXPECT_EQ(f.widcomm->WrapperLoads.load(), 0);  // the stack's own library is missing
    // The Toshiba binding is up: the stack's notice of a ready radio makes
    // it available, a repeated one changes nothing.
    int changes = 0;
    f.api->OnChanged = [&] { ++changes; };
    ASSERT_NE(f.toshiba->BindingWindow, 0u);
    f.windows->Post(f.toshiba->BindingWindow, wmCommStack, 0, 1);
    f.windows->Post(f.toshiba->BindingWindow, wmCommStack, 0, 1);
    ASSERT_TRUE(f.RunUntil([&] { return changes == 1; }));
    // RunUntil may stop right after the first notice. Handling what is still queued makes sure the
    // repeated one was processed before the count is checked again.
    f.dispatcher.ProcessPending();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(f.context->IsStackAvailable(bsToshiba));
    ASSERT_EQ(f.api->Unload(), kCommSuccess);
}

TEST_F(CommVendor, AllThreeProbedAvailableAndWidcommGetsItsVersion) {
    // Comparing the whole mask, not single bits, also fails the test if another stack is reported
    // as available.
    EXPECT_EQ(api->Stacks(), (1u << bsBlueSoleil) | (1u << bsToshiba) | (1u << bsWidcomm));
    EXPECT_TRUE(context->IsTransportAvailable(trBluetooth));
    EXPECT_EQ(widcomm->Version, "6.12.9.0");
}

// ---------------------------------------------------------------- BlueSoleil

TEST_F(CommVendor, BlueSoleilDataThroughTheVirtualPortReachesOnData) {
    UseStack(bsBlueSoleil);
    // Channel 4 is given explicitly, and the check on the recorded connect shows that it reaches
    // the stack unchanged.
    client->BluetoothParams().SetChannel(4);
    ASSERT_EQ(client->Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return !connects.empty(); }));
    EXPECT_EQ(connects, std::vector<int>{0});
    ASSERT_EQ(blueSoleil->Connects.size(), 1u);
    // The device record holds the address in reversed order.
    EXPECT_EQ(blueSoleil->Connects[0].Address, (std::vector<uint8_t>{0x55, 0x44, 0x33, 0x22, 0x11, 0x00}));
    EXPECT_EQ(blueSoleil->Connects[0].Channel, 4);

    ASSERT_EQ(::write(pty.master, "18 070\r", 7), 7);
    // The bytes may arrive in several pieces. OnData appends them, so the wait is for the total of
    // 7 and not for a first call.
    ASSERT_TRUE(RunUntil([&] { return data.size() >= 7; }));
    EXPECT_EQ(data, "18 070\r");
    const std::string cmd = "A01\r";
    EXPECT_EQ(client->Write(reinterpret_cast<const uint8_t*>(cmd.data()), cmd.size()), kCommSuccess);
    EXPECT_EQ(ReadMaster(pty.master, cmd.size()), cmd);

    client->Disconnect();
    EXPECT_EQ(disconnects, 1);
    // The fake numbers its connections from 100, so this is the handle of the first connect.
    // Disconnect ends the link before it returns: nothing runs the dispatcher between the call and
    // these checks.
    EXPECT_EQ(blueSoleil->TakeDisconnects(), std::vector<uint32_t>{100});
    // Once disconnected, a write is refused with code 40.
    EXPECT_EQ(client->Write(reinterpret_cast<const uint8_t*>(cmd.data()), cmd.size()), 40);
}

TEST_F(CommVendor, BlueSoleilHangingConnectTimesOutAndTheNextConnectIsNotBlocked) {
    TGate gate;
    blueSoleil->Hang = &gate;
    UseStack(bsBlueSoleil);
    // The 150 ms limit lies far below the 3 s of RunUntil, so the client's own timeout ends the
    // wait.
    client->SetConnectTimeout(150);
    ASSERT_EQ(client->Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return !connects.empty(); }));
    EXPECT_EQ(connects, std::vector<int>{43});
    EXPECT_EQ(client->State(), csIdle);
    client->Disconnect();  // nothing left to end
    // An attempt that never connected is reported through OnConnect only, so OnDisconnect must
    // stay silent.
    EXPECT_EQ(disconnects, 0);

    // The stack still holds the first attempt; the connect lock does not.
    ASSERT_EQ(client->Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return connects.size() == 2; }));
    EXPECT_EQ(connects.back(), 0);
    client->Disconnect();
    // Handle 101 belongs to the second attempt. The first one took 100 when it entered the stack
    // and is still held there.
    EXPECT_EQ(blueSoleil->TakeDisconnects(), std::vector<uint32_t>{101});

    // The first attempt's link opens late and is closed at once.
    gate.Open();
    std::vector<uint32_t> late;
    // Polls for about 2 s, 400 rounds of 5 ms, without running the dispatcher, so the late close
    // has to happen on the attempt's own thread. The wait also keeps the local gate alive until
    // the held call has passed it.
    for (int i = 0; i < 400 && late.empty(); ++i) {
        late = blueSoleil->TakeDisconnects();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(late, std::vector<uint32_t>{100});
}

TEST_F(CommVendor, BlueSoleilLateLinkOfAnAbandonedAttemptIsClosed) {
    TGate gate;
    blueSoleil->Hang = &gate;
    UseStack(bsBlueSoleil);
    ASSERT_EQ(client->Connect(), kCommSuccess);
    while (!gate.Entered()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The gate has been entered by now, so the stop falls inside the stack's connect call and not
    // before it.
    client->Disconnect();  // a stop while the stack connects: silent
    EXPECT_TRUE(connects.empty());
    gate.Open();
    std::vector<uint32_t> closed;
    for (int i = 0; i < 400 && closed.empty(); ++i) {
        closed = blueSoleil->TakeDisconnects();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(closed, std::vector<uint32_t>{100});
    // Runs anything the abandoned attempt may have queued, so that a stray OnConnect would be seen
    // by the next check.
    dispatcher.ProcessPending();
    EXPECT_TRUE(connects.empty());
}

TEST_F(CommVendor, BlueSoleilFailedConnectAndConnectionNotice) {
    UseStack(bsBlueSoleil);
    // A result of 0 is the fake's failure, which the client reports as error 2.
    blueSoleil->Result = 0;
    ASSERT_EQ(client->Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return !connects.empty(); }));
    EXPECT_EQ(connects, std::vector<int>{2});

    blueSoleil->Result = kBlueSoleilSuccess;
    ASSERT_EQ(client->Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return client->State() == csConnected; }));
    // A notice for another handle changes nothing; type 4 for ours ends it.
    auto notice = blueSoleil->ConnectionCallback();
    ASSERT_TRUE(notice);
    // The notice comes from a foreign thread, as a stack's callback would. Joining first makes
    // sure that whatever it queued is there when ProcessPending runs.
    std::thread([&] { notice(999, 4); }).join();
    dispatcher.ProcessPending();
    EXPECT_EQ(client->State(), csConnected);
    // The handle is 101 because the failed first attempt had already used up 100.
    std::thread([&] { notice(101, 4); }).join();
    ASSERT_TRUE(RunUntil([&] { return client->State() == csIdle; }));
    EXPECT_EQ(disconnects, 1);
}

TEST_F(CommVendor, BlueSoleilStatusNoticesChangeTheStackSetOnlyOnAChange) {
    int changes = 0;
    api->OnChanged = [&] { ++changes; };
    IBlueSoleilEntries::TCallback status;
    {
        // The callback is copied under the fake's mutex and called after the lock is released, so
        // the call cannot block on that mutex.
        std::lock_guard<std::mutex> lock(blueSoleil->Mutex);
        status = blueSoleil->Status;
    }
    ASSERT_TRUE(status);
    std::thread([&] {
        // Two equal notices must give one change. The wait for the first change may end before the
        // second notice is handled; the final count of 2 would then expose an extra one.
        status(kBlueSoleilStatusStopped, 0);
        status(kBlueSoleilStatusStopped, 0);
    }).join();
    ASSERT_TRUE(RunUntil([&] { return changes == 1; }));
    EXPECT_FALSE(context->IsStackAvailable(bsBlueSoleil));
    std::thread([&] { status(kBlueSoleilStatusStarted, 0); }).join();
    ASSERT_TRUE(RunUntil([&] { return changes == 2; }));
    EXPECT_TRUE(context->IsStackAvailable(bsBlueSoleil));
    dispatcher.ProcessPending();
    EXPECT_EQ(changes, 2);
}

// ---------------------------------------------------------------- Toshiba

TEST_F(CommVendor, ToshibaWithEveryPortTakenGivesOneAndSwitchesNoticesOff) {
    // FreePorts stays empty, so each attempt to create a port fails. The search tries COM1 to
    // COM255 in order, 255 calls, and then gives error 1.
    UseStack(bsToshiba);
    client->BluetoothParams().SetChannel(3);
    ASSERT_EQ(client->Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return !connects.empty(); }));
    EXPECT_EQ(connects, std::vector<int>{1});
    ASSERT_EQ(toshiba->Creates.size(), 255u);
    EXPECT_EQ(toshiba->Creates.front(), "COM1");
    // Index 9 is the tenth attempt, which checks that the number is written without padding when
    // it gets its second digit.
    EXPECT_EQ(toshiba->Creates[9], "COM10");
    EXPECT_EQ(toshiba->Creates.back(), "COM255");
    const auto calls = toshiba->TakeCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "notify 0 0");
    EXPECT_EQ(client->State(), csIdle);
}

TEST_F(CommVendor, ToshibaFindsTheChannelMakesThePortAndConnectsTheChild) {
    UseStack(bsToshiba);
    // Drops the calls recorded while the API was loading, so the list compared at the end starts
    // with this connect.
    toshiba->TakeCalls();
    client->BluetoothParams().SetEncryption(true);
    // The search stops at the first success, so COM13 is never needed. COM12 is also the number
    // registered for the pseudo-terminal, which lets the data below reach the child.
    toshiba->FreePorts = {"COM12", "COM13"};
    ASSERT_EQ(client->Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return !connects.empty(); }));
    EXPECT_EQ(connects, std::vector<int>{0});
    EXPECT_EQ(toshiba->Creates.back(), "COM12");  // the first free one
    ASSERT_EQ(::write(pty.master, "ok", 2), 2);
    ASSERT_TRUE(RunUntil([&] { return data == "ok"; }));

    client->Disconnect();
    EXPECT_EQ(disconnects, 1);
    // The order is the point of this list. The channel search (0x6013, written as 24595) is closed
    // before the port is made, the port notices are switched off before the connect, and the port
    // is disconnected before it is destroyed.
    const std::vector<std::string> expected = {
        "search " + std::to_string(0x6013),
        "sdp closed",
        "notify " + std::to_string(kToshibaCommEventMask) + " 1041",
        "notify 0 0",
        "connect COM12 5 3 3",  // the searched channel; authentication + encryption
        "link events COM12 2 1043",
        "link events COM12 0 0",
        "disconnect COM12",
        "destroy COM12"};
    EXPECT_EQ(toshiba->TakeCalls(), expected);
}

TEST_F(CommVendor, ToshibaSearchWithoutAChannelGives44) {
    UseStack(bsToshiba);
    // Without a channel set on the client the search must supply one, and 0 stands for none found.
    toshiba->ServiceChannel = 0;
    ASSERT_EQ(client->Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return !connects.empty(); }));
    EXPECT_EQ(connects, std::vector<int>{44});
}

TEST_F(CommVendor, ADisconnectDuringTheToshibaChannelSearchWaitsForIt) {
    TGate gate;
    toshiba->SearchGate = &gate;
    UseStack(bsToshiba);
    ASSERT_EQ(client->Connect(), kCommSuccess);
    while (!gate.Entered()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Disconnect blocks this thread until the search ends, so another thread has to open the gate.
    // Opening it after Disconnect on this thread would deadlock.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.Open();
    });
    client->Disconnect();
    // Checked right after Disconnect returns: had it not waited, the search would still be held
    // for most of the 100 ms.
    EXPECT_TRUE(toshiba->SearchDone());
    opener.join();
    dispatcher.ProcessPending();
    EXPECT_TRUE(connects.empty());
    EXPECT_EQ(client->State(), csIdle);
}

// ---------------------------------------------------------------- Widcomm

TEST_F(CommVendor, WidcommWithoutTheRequestedChannelGives44) {
    UseStack(bsWidcomm);
    // The fake offers no service on channel 7, so the choice fails before any client is created.
    client->BluetoothParams().SetChannel(7);
    ASSERT_EQ(client->Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return !connects.empty(); }));
    EXPECT_EQ(connects, std::vector<int>{44});
    EXPECT_EQ(widcomm->Destroys.load(), 0);  // no client was made
}

TEST_F(CommVendor, WidcommOpensTheChosenServiceAndCarriesTheWrappersMessages) {
    UseStack(bsWidcomm);
    client->BluetoothParams().SetChannel(2);
    client->BluetoothParams().SetAuthentication(true);
    ASSERT_EQ(client->Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return !connects.empty(); }));
    EXPECT_EQ(connects, std::vector<int>{0});
    {
        std::lock_guard<std::mutex> lock(widcomm->mutex_);
        // The channel comes first, then the two security flags. True is passed as -1, not 1, and
        // the flag left off as 0.
        EXPECT_EQ(widcomm->Opened, (std::vector<int32_t>{2, -1, 0}));
        EXPECT_EQ(widcomm->OpenedName, "Port 2");
    }
    const std::string bytes = "18 070\r";
    // The wrapper sends: its bytes stay valid until the window has them.
    std::thread wrapper([&] {
        windows->Send(widcomm->ClientWindow(), wmCommWidcommData, reinterpret_cast<uintptr_t>(bytes.data()),
                      static_cast<intptr_t>(bytes.size()));
    });
    // Send returns only after the window has handled the message, so this thread must run the
    // dispatcher first. Joining the wrapper thread before this would deadlock.
    EXPECT_TRUE(RunUntil([&] { return data == bytes; }));
    wrapper.join();
    EXPECT_EQ(client->Write(reinterpret_cast<const uint8_t*>("A0"), 2), kCommSuccess);
    EXPECT_EQ(widcomm->Written, "A0");

    // A link warning that is not followed by data ends the link after 1 s.
    windows->Post(widcomm->ClientWindow(), wmCommWidcommLinkWarning);
    ASSERT_TRUE(RunUntil([&] { return client->State() == csIdle; }, 3000));
    EXPECT_EQ(disconnects, 1);
    // One close and one destroy: the link's end releases the wrapper client once, without a call
    // to Disconnect.
    EXPECT_EQ(widcomm->Closes.load(), 1);
    EXPECT_EQ(widcomm->Destroys.load(), 1);
}

TEST_F(CommVendor, AWidcommServiceCountPastTheBufferReadsOnlyItsEntries) {
    // The fake claims 100000 services while the buffer holds 100 entries. The count must be cut to
    // 100, and entries the fake did not fill read as channel 0.
    widcomm->CountOverride = 100000;
    std::vector<TCommVendorService> services;
    ASSERT_EQ(WidcommEnumServices(*widcomm, {}, nullptr, services), kCommSuccess);
    ASSERT_EQ(services.size(), 100u);
    EXPECT_EQ(services[0].Channel, 1);
    EXPECT_EQ(services[0].Name, "Port 1");
    EXPECT_EQ(services[99].Channel, 0);
}

TEST_F(CommVendor, TheLastWidcommClientGoingReprobesTheStack) {
    int changes = 0;
    api->OnChanged = [&] { ++changes; };
    UseStack(bsWidcomm);
    ASSERT_EQ(client->Connect(), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return client->State() == csConnected; }));

    // The stack goes: the client loses its stack and disconnects, which
    // destroys the last wrapper client; the re-probe then follows the
    // wrapper's new answer.
    TWindowHandle apiWindow = fakes.Hid->Window();
    // Set before the message is posted, so a probe made while handling it finds the stack gone.
    widcomm->Ready = false;
    windows->Post(apiWindow, wmCommStack, 4, 0);
    ASSERT_TRUE(RunUntil([&] { return client->State() == csIdle; }));
    EXPECT_FALSE(context->IsStackAvailable(bsWidcomm));
    // The re-probe asks the wrapper again and must not reuse the earlier answer. It runs through
    // the dispatcher, which stands still here, so it sees the new value.
    widcomm->Ready = true;
    ASSERT_TRUE(RunUntil([&] { return context->IsStackAvailable(bsWidcomm); }));
    // One initialization from Load and one from the re-probe. The two changes are the stack going
    // and coming back.
    EXPECT_EQ(widcomm->Inits.load(), 2);
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace qmx
