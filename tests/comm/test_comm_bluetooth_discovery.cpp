// The host's stack over BlueZ on a private bus (python3-dbusmock's bluez5
// template): availability and its notices, radios, a fresh and a cached
// inquiry with names, Terminate during an inquiry, the paired test, and the
// head link's device search over the real library.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/comm_bluetooth_host_p.h"
#include "comm/comm_client.h"
#include "comm/comm_discovery_bluetooth.h"
#include "dbus_mock_fixture.h"
#include "fake_bindings.h"
#include "link/connection.h"
#include "link/connection_commands.h"
#include "platform/rtl/dispatcher.h"

namespace qmx {
namespace {

using test::TDBusMockTemplate;

constexpr const char* kMock = "org.bluez.Mock";

// Members are built top to bottom and torn down in reverse: the mock service exists before the
// context that holds the stacks, and discovery and api go before the context and dispatcher they
// use.
class BlueZHostStack : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP leaves SetUp at once and the test body is not run, but gtest still calls
        // TearDown, which therefore has to cope with a library that was never loaded.
        if (!bluez.Ok()) GTEST_SKIP() << "no private bus or python3-dbusmock";
        // A borrowed pointer: the context's bindings keep the stack. The cast also checks that the
        // slot holds the real loader, since InquiryUnitMs is set through it.
        host = dynamic_cast<TCommMicrosoftLoader*>(context.Bindings().Stacks[bsMicrosoft].get());
        ASSERT_NE(host, nullptr);
        host->InquiryUnitMs = 100;
        api.OnChanged = [this] { ++changes; };
        discovery.OnDiscoveryStarted = [this](int stack) { started.push_back(stack); };
        discovery.OnDiscoveryComplete = [this](const TCommBluetoothRadio& radio,
                                               const std::vector<TCommBluetoothDevice>& devices, int error) {
            completions.push_back({radio.Stack, devices, error});
        };
    }
    // An inquiry still running is ended before the library unloads, while the vectors its handlers
    // fill still exist. With nothing running Terminate just returns a code, which is ignored here.
    void TearDown() override {
        discovery.Terminate();
        api.Unload();
    }

    // Only tells whether the call went through; the reply is dropped. The arguments travel as one
    // text, so strings keep their inner single quotes, as in "'hci0', 'qmx-pc'".
    bool Mock(const std::string& method, const std::string& args) {
        return bluez.Call("/org/bluez", kMock, method, args).has_value();
    }
    // The adapter has to come first because each device is added under 'hci0'. A failed ASSERT
    // leaves only this helper, not the calling test, which then goes on with fewer devices.
    void AddHeadsAndOthers() {
        ASSERT_TRUE(Mock("AddAdapter", "'hci0', 'qmx-pc'"));
        for (const char* d :
             {"'hci0', '00:80:25:1A:2B:3C', 'QMX50 1234'", "'hci0', '00:80:25:1A:2B:3D', 'Tavik ZNR 77'",
              "'hci0', '11:22:33:44:55:66', 'Phone'", "'hci0', 'AA:BB:CC:DD:EE:FF', 'Headset'"})
            ASSERT_TRUE(Mock("AddDevice", d));
    }
    // Runs the dispatcher until the condition holds or the time is up; false means it timed out.
    bool RunUntil(const std::function<bool()>& done, int64_t ms = 5000) { return dispatcher.RunUntil(done, ms); }

    struct TCompletion {
        int Stack;
        // A copy, so the list can be checked after the handler has returned.
        std::vector<TCommBluetoothDevice> Devices;
        int Error;
    };

    TDBusMockTemplate bluez{"bluez5", "org.bluez"};
    TTestDispatcher dispatcher;
    TCommContext context{dispatcher};
    TCommAPI api{context};
    TCommBluetoothDiscovery discovery{context};
    TCommMicrosoftLoader* host = nullptr;
    int changes = 0;
    std::vector<int> started;
    std::vector<TCompletion> completions;
};

// Sorted so that the checks don't depend on the order in which the devices were found. Addresses
// already carry their parentheses, giving for example "Phone (11:22:33:44:55:66)".
std::vector<std::string> Names(const std::vector<TCommBluetoothDevice>& devices) {
    std::vector<std::string> names;
    for (const auto& d : devices) names.push_back(d.Name + " " + d.Address);
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(BlueZHostStack, AdaptersComingAndGoingDecideAvailability) {
    ASSERT_EQ(api.Load(), kCommSuccess);
    // The shift binds tighter than the &, so this tests the single bit numbered trBluetooth.
    EXPECT_FALSE(api.Transports() >> trBluetooth & 1u);
    std::vector<TCommBluetoothRadio> radios;
    EXPECT_EQ(discovery.EnumRadios(radios), 13);
    TCommClient client(context);
    client.SetTransport(trBluetooth);
    client.BluetoothParams().SetRadio(bsMicrosoft);
    // The client is refused with the same code as EnumRadios above, so both see the missing radio
    // alike.
    EXPECT_EQ(client.Connect(), 13);

    ASSERT_TRUE(Mock("AddAdapter", "'hci0', 'qmx-pc'"));
    // The notice arrives while the dispatcher runs. The exact count matters: a second notice for
    // the same adapter would spoil the wait for 2 further down.
    ASSERT_TRUE(RunUntil([&] { return changes == 1; }));
    ASSERT_EQ(discovery.EnumRadios(radios), kCommSuccess);
    ASSERT_EQ(radios.size(), 1u);
    EXPECT_EQ(radios[0].Stack, bsMicrosoft);
    // The mask holds one bit per stack, so this also proves that no other stack is available.
    EXPECT_EQ(api.Stacks(), 1u << bsMicrosoft);

    ASSERT_TRUE(Mock("RemoveAdapter", "'hci0'"));
    ASSERT_TRUE(RunUntil([&] { return changes == 2; }));
    EXPECT_EQ(discovery.EnumRadios(radios), 13);
    EXPECT_EQ(api.Stacks(), 0u);
}

TEST_F(BlueZHostStack, AFreshInquiryCompletesWithTheDevicesAndTheirNames) {
    AddHeadsAndOthers();
    ASSERT_EQ(api.Load(), kCommSuccess);
    ASSERT_EQ(discovery.Discover(bsMicrosoft, 4, false), kCommSuccess);
    // The dispatcher has not run since the first call, so that inquiry is still pending and a
    // second one is refused with 21.
    EXPECT_EQ(discovery.Discover(bsMicrosoft, 4, false), 21);
    ASSERT_TRUE(RunUntil([&] { return !completions.empty(); }));
    // One notice for two Discover calls: the refused one announces nothing.
    EXPECT_EQ(started, std::vector<int>{bsMicrosoft});
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].Error, 0);
    EXPECT_EQ(completions[0].Stack, bsMicrosoft);
    EXPECT_EQ(Names(completions[0].Devices),
              (std::vector<std::string>{"Headset (AA:BB:CC:DD:EE:FF)", "Phone (11:22:33:44:55:66)",
                                        "QMX50 1234 (00:80:25:1A:2B:3C)", "Tavik ZNR 77 (00:80:25:1A:2B:3D)"}));
    EXPECT_FALSE(discovery.Inquiring());
    // The component keeps the last result after the handler has returned.
    EXPECT_EQ(discovery.Devices().size(), 4u);
    // The cached list: every device BlueZ knows, without an inquiry.
    ASSERT_EQ(discovery.Discover(bsMicrosoft, 4, true), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return completions.size() == 2; }));
    EXPECT_EQ(Names(completions[1].Devices), Names(completions[0].Devices));
}

TEST_F(BlueZHostStack, TerminateDuringAnInquiryCompletesWithNone) {
    AddHeadsAndOthers();
    ASSERT_EQ(api.Load(), kCommSuccess);
    // Replaces the 100 set in SetUp and has to be done before Discover, so that the inquiry is
    // surely still going when Terminate comes.
    host->InquiryUnitMs = 5000;
    ASSERT_EQ(discovery.Discover(bsMicrosoft, 4, false), kCommSuccess);
    ASSERT_TRUE(RunUntil([&] { return !started.empty(); }));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(discovery.Terminate(), kCommSuccess);
    // A single unit is now 5 seconds, so returning within 3 shows that the wait was cut short and
    // not sat out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // The dispatcher is not run by the test in between: Terminate delivers the completion before
    // it returns.
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_TRUE(completions[0].Devices.empty());
    EXPECT_NE(completions[0].Error, 0);
    EXPECT_EQ(discovery.Terminate(), 20);
    // The condition never holds, so this runs messages for the full 100 ms; a second, late
    // completion would raise the count checked next.
    dispatcher.RunUntil([] { return false; }, 100);
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(BlueZHostStack, NamesAndThePairedTest) {
    AddHeadsAndOthers();
    ASSERT_TRUE(Mock("PairDevice", "'hci0', '00:80:25:1A:2B:3C', 7936"));
    ASSERT_EQ(api.Load(), kCommSuccess);
    bool paired = false;
    EXPECT_EQ(discovery.IsPaired("(00:80:25:1A:2B:3C)", bsMicrosoft, paired), kCommSuccess);
    EXPECT_TRUE(paired);
    // The device was added with capital hex digits and is asked for in small ones: the lookup must
    // ignore case. paired is still true from the call before, so false shows that it was really
    // written.
    EXPECT_EQ(discovery.IsPaired("(00:80:25:1a:2b:3d)", bsMicrosoft, paired), kCommSuccess);
    EXPECT_FALSE(paired);
    std::string name = "x";
    EXPECT_EQ(discovery.GetName("(11:22:33:44:55:66)", bsMicrosoft, name), kCommSuccess);
    EXPECT_EQ(name, "Phone");
    // An address BlueZ does not know gives 2, for the name and for the paired test alike.
    EXPECT_EQ(discovery.GetName("(01:02:03:04:05:06)", bsMicrosoft, name), 2);
    EXPECT_EQ(discovery.IsPaired("(01:02:03:04:05:06)", bsMicrosoft, paired), 2);
    // The stack is checked too: -1 is no stack at all and gives 5, while bsToshiba is a stack but
    // not available here and gives 14.
    EXPECT_EQ(discovery.GetName("(11:22:33:44:55:66)", -1, name), 5);
    EXPECT_EQ(discovery.GetName("(11:22:33:44:55:66)", bsToshiba, name), 14);
}

TEST_F(BlueZHostStack, TheHeadLinksDeviceSearchListsTheTwoHeads) {
    AddHeadsAndOthers();
    ASSERT_EQ(api.Load(), kCommSuccess);
    // The link takes the completion handler over.
    discovery.OnDiscoveryComplete = nullptr;
    TSteadyClock clock;
    TLinkState state;
    TLinkDevices devices;
    devices.Discovery = &discovery;
    TLinkConnection conn(state, dispatcher, clock, devices);
    TConnectionCommands commands(conn);
    TDeviceList list;
    // The result is read straight after, so SearchDevices has to see the whole inquiry through
    // before it returns.
    commands.SearchDevices(list, "");
    // The phone and the headset are left out. The three lists run in parallel: entry 0 is the
    // name, address and stack of the same head.
    EXPECT_EQ(list.Items, (std::vector<std::string>{"QMX50 1234", "Tavik ZNR 77"}));
    EXPECT_EQ(conn.BluetoothDeviceAddresses, (std::vector<std::string>{"(00:80:25:1A:2B:3C)", "(00:80:25:1A:2B:3D)"}));
    EXPECT_EQ(conn.BluetoothStackNames, (std::vector<std::string>{"Microsoft", "Microsoft"}));
}

TEST(BlueZWithoutService, NoBlueZMeansNoBluetooth) {
    test::TPrivateSystemBus::Get();  // nobody owns org.bluez on the private bus
    TTestDispatcher dispatcher;
    TCommContext context{dispatcher};
    TCommAPI api{context};
    // A missing BlueZ does not fail the load; it only leaves the stack mask empty.
    ASSERT_EQ(api.Load(), kCommSuccess);
    EXPECT_EQ(api.Stacks(), 0u);
    EXPECT_FALSE(context.IsTransportAvailable(trBluetooth));
    TCommBluetoothDiscovery discovery(context);
    std::vector<TCommBluetoothRadio> radios;
    EXPECT_EQ(discovery.EnumRadios(radios), 13);
    EXPECT_EQ(discovery.Discover(bsMicrosoft, 4, false), 13);
}

// The host's client counting the calls that reach BlueZ.
class TCountingBlueZClient : public IBlueZClient {
public:
    explicit TCountingBlueZClient(std::shared_ptr<std::atomic<int>> calls) : calls_(std::move(calls)) {}
    std::optional<TBlueZObjects> ManagedObjects() override {
        // Counted before the call is passed on, so a failing request counts too.
        ++*calls_;
        return inner_->ManagedObjects();
    }
    bool StartDiscovery(const std::string& path) override {
        ++*calls_;
        return inner_->StartDiscovery(path);
    }
    bool StopDiscovery(const std::string& path) override {
        ++*calls_;
        return inner_->StopDiscovery(path);
    }
    // Not counted: subscribing is how the watcher listens, and the test limits only what it asks.
    bool SubscribeAdapters(std::function<void()> changed) override {
        return inner_->SubscribeAdapters(std::move(changed));
    }
    void Unsubscribe() override { inner_->Unsubscribe(); }

private:
    // Shared with the test, which reads the sum while the loader owns the client; atomic so that
    // calls from another thread may count as well.
    std::shared_ptr<std::atomic<int>> calls_;
    std::unique_ptr<IBlueZClient> inner_ = MakeBlueZClient();
};

// The adapter watcher asks BlueZ only after BlueZ told of a change: not while
// nothing happens, not for a device coming; an adapter coming, BlueZ ending
// (which tells nothing of its adapters) and BlueZ starting again still reach
// the API.
TEST(BlueZAdapterWatcher, AsksOnlyWhenAdaptersOrBlueZItselfComeOrGo) {
    // Optional so that the test can end the service and start it again. The mock helper refers to
    // the optional itself and so reaches whichever service is current.
    std::optional<TDBusMockTemplate> bluez;
    bluez.emplace("bluez5", "org.bluez");
    if (!bluez->Ok()) GTEST_SKIP() << "no private bus or python3-dbusmock";
    auto mock = [&bluez](const std::string& method, const std::string& args) {
        return bluez->Call("/org/bluez", kMock, method, args).has_value();
    };
    auto calls = std::make_shared<std::atomic<int>>(0);
    test::TFakeBindings fakes;
    TCommBindings bindings = fakes.Make();
    // Only this slot gets the real loader, over the counting client; the other bindings stay
    // fakes.
    bindings.Stacks[bsMicrosoft] = std::make_unique<TCommMicrosoftLoader>(
        [calls] { return std::make_unique<TCountingBlueZClient>(calls); });
    TTestDispatcher dispatcher;
    TCommContext context{dispatcher, std::move(bindings)};
    TCommAPI api{context};
    int changes = 0;
    api.OnChanged = [&changes] { ++changes; };
    // The calls made over a second and a half with the messages running.
    auto callsWhileQuiet = [&] {
        // Taken afresh at each use, so calls made by Load or by an earlier change are not held
        // against the quiet time.
        const int before = *calls;
        dispatcher.RunUntil([] { return false; }, 1500);
        return *calls - before;
    };

    ASSERT_EQ(api.Load(), kCommSuccess);
    EXPECT_EQ(api.Stacks(), 0u);
    EXPECT_EQ(callsWhileQuiet(), 0);

    ASSERT_TRUE(mock("AddAdapter", "'hci0', 'qmx-pc'"));
    ASSERT_TRUE(dispatcher.RunUntil([&] { return changes == 1; }, 5000));
    EXPECT_EQ(api.Stacks(), 1u << bsMicrosoft);
    EXPECT_EQ(callsWhileQuiet(), 0);
    ASSERT_TRUE(mock("AddDevice", "'hci0', '00:80:25:1A:2B:3C', 'QMX50 1234'"));
    // A new device is announced on the bus like an adapter is, yet must not lead to a question.
    EXPECT_EQ(callsWhileQuiet(), 0);

    bluez.reset();
    ASSERT_TRUE(dispatcher.RunUntil([&] { return changes == 2; }, 5000));
    EXPECT_EQ(api.Stacks(), 0u);
    EXPECT_EQ(callsWhileQuiet(), 0);

    bluez.emplace("bluez5", "org.bluez");
    ASSERT_TRUE(bluez->Ok());
    // Another adapter name than before, so the stack can only come back by reading the new
    // service's objects.
    ASSERT_TRUE(mock("AddAdapter", "'hci1', 'qmx-pc'"));
    ASSERT_TRUE(dispatcher.RunUntil([&] { return changes == 3; }, 5000));
    EXPECT_EQ(api.Stacks(), 1u << bsMicrosoft);
    // Done while changes still exists: it is declared after api, so it is gone before api's
    // destructor runs.
    api.Unload();
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

// A host stack in process: an inquiry that takes its time (or until the stop
// event), fixed names. The discovery's threads without the bus.
class TFakeHostStack : public ICommBinding, public ICommStackDiscovery {
public:
    bool Probe(TWindowHandle) override { return true; }
    void Release() override {}
    // An empty optional means failure. Otherwise the wait ends by time or by the stop event, and
    // both addresses are returned either way, so the discovery itself must turn a stopped inquiry
    // into an error.
    std::optional<std::vector<std::string>> Inquiry(uint8_t length, bool cache, TSimpleEvent& stop) override {
        ++inquiries;
        if (!cache) stop.WaitFor(int64_t(length) * UnitMs);
        if (Fails) return std::nullopt;
        return std::vector<std::string>{"(00:80:25:1A:2B:3C)", "(11:22:33:44:55:66)"};
    }
    // The second device has no name but still reports success, so it stays in the list with an
    // empty one.
    int GetName(const std::string& address, std::string& name) override {
        name = address == "(00:80:25:1A:2B:3C)" ? "QMX50 9" : "";
        return kCommSuccess;
    }
    int IsPaired(const std::string&, bool& paired) override {
        paired = false;
        return kCommSuccess;
    }
    std::atomic<int> inquiries{0};
    // Read once, as the wait begins: length 2 at 10 is 20 ms, at 5000 it is 10 seconds. Atomic
    // because tests change it while the inquiry's thread may be reading it.
    std::atomic<int> UnitMs{10};
    std::atomic<bool> Fails{false};
};

struct TFakeStackRig {
    TFakeStackRig() {
        TCommBindings b = fakes.Make();
        auto stack = std::make_unique<TFakeHostStack>();
        // Taken before the move; the object stays where it is when its ownership passes to the
        // bindings.
        host = stack.get();
        b.Stacks[bsMicrosoft] = std::move(stack);
        context = std::make_unique<TCommContext>(dispatcher, std::move(b));
        api = std::make_unique<TCommAPI>(*context);
        discovery = std::make_unique<TCommBluetoothDiscovery>(*context);
        discovery->OnDiscoveryComplete = [this](const TCommBluetoothRadio&, const std::vector<TCommBluetoothDevice>& d,
                                                int e) {
            completions.push_back({d, e});
        };
    }
    TTestDispatcher dispatcher;
    test::TFakeBindings fakes;
    TFakeHostStack* host = nullptr;
    std::unique_ptr<TCommContext> context;
    std::unique_ptr<TCommAPI> api;
    // Declared after api and context, so it is destroyed before them and its thread never outlives
    // the stack it calls.
    std::unique_ptr<TCommBluetoothDiscovery> discovery;
    std::vector<std::pair<std::vector<TCommBluetoothDevice>, int>> completions;
};

TEST(BluetoothDiscoveryThreads, CompletesTerminatesUnloadsAndGoesMidInquiry) {
    // Each of the four endings is run twice on a fresh rig; round 5, for instance, is 5 % 4 = 1,
    // the terminated one.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        TFakeStackRig rig;
        ASSERT_EQ(rig.api->Load(), kCommSuccess);
        ASSERT_EQ(rig.discovery->Discover(bsMicrosoft, 2, false), kCommSuccess);
        switch (round % 4) {
            case 0:  // completes, with names
                ASSERT_TRUE(rig.dispatcher.RunUntil([&] { return !rig.completions.empty(); }, 3000));
                ASSERT_EQ(rig.completions[0].second, 0);
                ASSERT_EQ(rig.completions[0].first.size(), 2u);
                EXPECT_EQ(rig.completions[0].first[0].Name, "QMX50 9");
                break;
            case 1:  // terminated
                rig.host->UnitMs = 5000;
                EXPECT_EQ(rig.discovery->Terminate(), kCommSuccess);
                ASSERT_EQ(rig.completions.size(), 1u);
                EXPECT_NE(rig.completions[0].second, 0);
                break;
            case 2:  // the library unloads under it
                rig.host->UnitMs = 5000;
                // Unload ends the inquiry itself: the completion is there on return, without
                // running the dispatcher.
                EXPECT_EQ(rig.api->Unload(), kCommSuccess);
                ASSERT_EQ(rig.completions.size(), 1u);
                EXPECT_FALSE(rig.discovery->Inquiring());
                break;
            default:  // the component goes while its thread waits
                rig.host->UnitMs = 5000;
                // Unlike Terminate and Unload, destruction must complete nothing, as the handler's
                // owner may be going too.
                rig.discovery.reset();
                EXPECT_TRUE(rig.completions.empty());
                break;
        }
        // Lets messages still queued by the inquiry be handled while the rig exists, even when the
        // discovery is already gone.
        rig.dispatcher.RunUntil([] { return false; }, 20);
    }
}

TEST(BluetoothDiscoveryThreads, AFailedInquiryCompletesWithNoneAndAFreshListReplacesTheOld) {
    TFakeStackRig rig;
    ASSERT_EQ(rig.api->Load(), kCommSuccess);
    // The cached form skips the wait and fills the list with two devices, so the failure that
    // follows has something to replace.
    ASSERT_EQ(rig.discovery->Discover(bsMicrosoft, 1, true), kCommSuccess);
    ASSERT_TRUE(rig.dispatcher.RunUntil([&] { return rig.completions.size() == 1; }, 3000));
    rig.host->Fails = true;
    ASSERT_EQ(rig.discovery->Discover(bsMicrosoft, 1, false), kCommSuccess);
    ASSERT_TRUE(rig.dispatcher.RunUntil([&] { return rig.completions.size() == 2; }, 3000));
    EXPECT_TRUE(rig.completions[1].first.empty());
    // The failure arrives as an ordinary completion with error 2, although Discover itself had
    // returned success.
    EXPECT_EQ(rig.completions[1].second, 2);
    EXPECT_FALSE(rig.discovery->Inquiring());
    // These are refused by Discover's own return value, with the same codes as GetName gives for
    // such stacks.
    EXPECT_EQ(rig.discovery->Discover(bsToshiba, 1, false), 14);
    EXPECT_EQ(rig.discovery->Discover(-1, 1, false), 5);
}

}  // namespace
}  // namespace qmx
