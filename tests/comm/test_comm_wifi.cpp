// WiFi interfaces and networks: the mapping from NetworkManager's access
// points by a case table, the result codes, the interface GUID against
// Python's uuid5; then the library on NetworkManager's dbusmock template on
// a private bus: interfaces and networks, the notices, one open manager,
// and the service absent.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/comm_api.h"
#include "comm/comm_wifi.h"
#include "fake_bindings.h"
#include "platform/rtl/dispatcher.h"
#include "dbus_mock_fixture.h"

namespace qmx {
namespace {

using test::RunProgram;
using test::TDBusMockTemplate;
using test::TPrivateSystemBus;

// The mapping tests call the conversion functions with hand-made values and need no bus. The bus
// tests build a communication context whose wireless loader talks to NetworkManager, load the
// library, and only then open a manager. Under the mock fixture a test changes the mocked service
// through D-Bus calls and compares what the manager, its interfaces or its events report. The
// device must be added before the library is loaded, and the path returned for it is shared by the
// later mock calls. Where the private bus or the mock cannot be had, the bus tests skip rather
// than fail.
constexpr const char* kNmName = "org.freedesktop.NetworkManager";
constexpr const char* kNmPath = "/org/freedesktop/NetworkManager";
// The value is 0x188, which AddPoint sends to the mock as the decimal text 392.
constexpr uint32_t kWpa2Psk = 0x100 | 0x8 | 0x80;  // PSK key management, CCMP pairwise and group

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Hyphens go in before bytes 4, 6, 8 and 10, which gives the 8-4-4-4-12 grouping. The bytes are
// printed in storage order, high half first and in lower case (0xA5 gives "a5"), so the text can
// be compared directly with Python's.
std::string GuidText(const TCommGuidBytes& g) {
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
        s += hex[g[i] >> 4];
        s += hex[g[i] & 15];
    }
    return s;
}

TEST(CommWiFiMapping, AccessPointsMapByTheTable) {
    struct TCase {
        const char* name;
        TNmAccessPoint point;
        int auth, bss, cipher;
        bool security;
        std::string ssid;
    };
    // The strength is fixed at 64 because the loop below expects that same signal quality from
    // each case.
    auto ap = [](std::vector<uint8_t> ssid, uint32_t flags, uint32_t wpa, uint32_t rsn, uint32_t mode) {
        TNmAccessPoint p;
        p.Ssid = std::move(ssid);
        p.Flags = flags;
        p.WpaFlags = wpa;
        p.RsnFlags = rsn;
        p.Mode = mode;
        p.Strength = 64;
        return p;
    };
    std::vector<uint8_t> withZero = {'A', 'B', 0, 'C'};
    std::vector<uint8_t> long40(40, 'x');
    // Byte 0xB9 must come out as U+0105, in UTF-8 the bytes C4 85. The expected literal is split
    // before the "b" because a hex escape would otherwise take that letter as another digit.
    std::vector<uint8_t> cp1250 = {'Z', 0xB9, 'b'};  // "ą" in the program's ANSI code page
    // The cases also fix which input wins. With the same flags in both the WPA and RSN fields the
    // result is 6 (WPA2), not 3. The flags 0x100 | 0x4 give authentication 3 in mode 2 but 4 in
    // mode 1, so the mode matters beyond the BSS type, where modes 2, 1 and 3 become 0, 1 and 2.
    const TCase cases[] = {
        {"open", ap(Bytes("Open"), 0, 0, 0, 2), 0, 0, 0, false, "Open"},
        {"WEP: privacy without WPA", ap(Bytes("Wep"), 1, 0, 0, 2), 0, 0, 6, true, "Wep"},
        {"WPA-PSK with TKIP", ap(Bytes("W"), 1, 0x100 | 0x4, 0, 2), 3, 0, 2, true, "W"},
        {"WPA enterprise", ap(Bytes("W"), 1, 0x200 | 0x8, 0, 2), 2, 0, 3, true, "W"},
        {"WPA2-PSK", ap(Bytes("W"), 1, kWpa2Psk, kWpa2Psk, 2), 6, 0, 3, true, "W"},
        {"WPA2 enterprise", ap(Bytes("W"), 1, 0, 0x200 | 0x8, 2), 5, 0, 3, true, "W"},
        {"WPA-None: ad-hoc with a shared key", ap(Bytes("P"), 1, 0x100 | 0x4, 0, 1), 4, 1, 2, true, "P"},
        {"WPA3 (SAE) is unknown", ap(Bytes("S"), 1, 0, 0x400 | 0x8, 2), 7, 0, 3, true, "S"},
        {"ad-hoc open", ap(Bytes("Peer"), 0, 0, 0, 1), 0, 1, 0, false, "Peer"},
        {"access point mode", ap(Bytes("M"), 0, 0, 0, 3), 0, 2, 0, false, "M"},
        {"SSID up to the zero byte", ap(withZero, 0, 0, 0, 2), 0, 0, 0, false, "AB"},
        {"SSID at most 32 bytes", ap(long40, 0, 0, 0, 2), 0, 0, 0, false, std::string(32, 'x')},
        {"SSID read as ANSI text", ap(cp1250, 0, 0, 0, 2), 0, 0, 0, false,
         "Z\xC4\x85"
         "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TCommWiFiNetwork n = CommWiFiNetworkOf(c.point, {});
        EXPECT_EQ(n.AuthAlgorithm, c.auth);
        EXPECT_EQ(n.BssType, c.bss);
        EXPECT_EQ(n.CipherAlgorithm, c.cipher);
        EXPECT_EQ(n.SecurityEnabled, c.security);
        EXPECT_EQ(n.Ssid, c.ssid);
        EXPECT_EQ(n.SignalQuality, 64u);
        EXPECT_TRUE(n.Connectable);
    }
    // The profile is the saved connection of the same SSID.
    const auto n =
        CommWiFiNetworkOf(ap(Bytes("Home"), 0, 0, 0, 2), {{"Office", Bytes("Office")}, {"Mine", Bytes("Home")}});
    // The match is on the SSID bytes, not on the connection's name: "Office" is passed over and
    // "Mine" is taken because its SSID is "Home".
    EXPECT_EQ(n.ProfileName, "Mine");
}

TEST(CommWiFiMapping, ServiceResultsMapAndKeepTheRawErrorOnlyFor2) {
    struct TCase {
        uint32_t service;
        int code;
        uint32_t raw;
    };
    for (const TCase& c : {TCase{0, 0, 0}, TCase{50, 4, 0}, TCase{5023, 40, 0}, TCase{87, 2, 87}, TCase{1, 2, 1}}) {
        // A nonzero start value shows that the function writes the raw error itself: 5023 must
        // reset it to 0, while 87 gives code 2 and leaves 87 here.
        uint32_t raw = 12345;
        EXPECT_EQ(CommWlanResult(c.service, raw), c.code) << c.service;
        EXPECT_EQ(raw, c.raw) << c.service;
    }
}

TEST(CommWiFiMapping, InterfaceGuidIsTheNameBasedUuidOfTheHardwareAddress) {
    for (const char* address : {"11:22:33:44:55:66", "", "AA:BB:CC:DD:EE:FF"}) {
        // The address is pasted into Python source between single quotes, so a case must not
        // contain a quote. The empty address is a valid input and still has a definite GUID.
        const auto printed = RunProgram({"/usr/bin/python3", "-c",
                                         std::string("import uuid; print(uuid.uuid5(uuid.UUID('") +
                                             kCommWiFiGuidNamespace + "'), '" + address + "'))"});
        ASSERT_TRUE(printed);
        // Python's print ends its output with a newline, hence the one added to the expected text.
        EXPECT_EQ(GuidText(CommWiFiInterfaceGuid(address)) + "\n", *printed) << address;
    }
}

TEST(CommWiFiMapping, OwningListsCheckTheirArguments) {
    TCommWiFiNetworks networks;
    EXPECT_THROW(networks.Add(nullptr), commEInvalidArgument);
    EXPECT_THROW(networks.Items(0), commEIndexOutOfBounds);
    TCommWiFiInterface iface;  // made by hand: no manager behind it
    // Starts nonzero so that the check below proves the refused call clears it.
    uint32_t raw = 7;
    EXPECT_EQ(iface.EnumNetworks(&networks, 0, raw), 603);
    EXPECT_EQ(raw, 0u);
}

// ---------------------------------------------------------------- on the mock

struct TWiFiFixture {
    // The wireless loader has to be put in before the bindings are moved into the context, which
    // owns them from then on. It receives a factory for the client, not a finished client.
    TWiFiFixture() {
        TCommBindings b = fakes.Make();
        b.WLAN = std::make_unique<TCommWiFiLoader>([] { return MakeNetworkManagerClient(2000); });
        context = std::make_unique<TCommContext>(dispatcher, std::move(b));
        api = std::make_unique<TCommAPI>(*context);
    }
    // The API was built on the context, so it goes first. The members then go in reverse order of
    // declaration, which keeps the dispatcher alive until the context is gone.
    ~TWiFiFixture() { api.reset(); }
    bool RunUntil(const std::function<bool()>& done) { return dispatcher.RunUntil(done, 5000); }

    TTestDispatcher dispatcher;
    test::TFakeBindings fakes;
    std::unique_ptr<TCommContext> context;
    std::unique_ptr<TCommAPI> api;
};

TEST(CommWiFiBus, WithoutNetworkManagerWiFiIsAbsentAndOpenGives13) {
    if (!TPrivateSystemBus::Get().Ok()) GTEST_SKIP() << "no private bus";
    TWiFiFixture f;
    // Loading must succeed even though one transport is missing; the absence shows only in the
    // availability query and in the result of Open.
    ASSERT_EQ(f.api->Load(), kCommSuccess);
    EXPECT_FALSE(f.context->IsTransportAvailable(trWiFi));
    TCommWiFiManager manager(*f.context);
    EXPECT_EQ(manager.Open(), 13);
    EXPECT_FALSE(manager.IsOpen());
}

class CommWiFiMock : public ::testing::Test, public TWiFiFixture {
protected:
    // A skip or a failed assertion here keeps the test body from running, so the tests can rely on
    // a device path, a loaded library and an available WiFi transport.
    void SetUp() override {
        if (!nm.Ok()) GTEST_SKIP() << "no private bus or no NetworkManager mock";
        device = Mock("AddWiFiDevice", "'mock_wlan', 'wlan0', 30");
        ASSERT_FALSE(device.empty());
        ASSERT_EQ(api->Load(), kCommSuccess);
        ASSERT_TRUE(context->IsTransportAvailable(trWiFi));
    }
    // A method of the mock's own interface on path (the manager's by
    // default); its printed result without the line end, "" on failure.
    std::string Mock(const std::string& method, const std::string& args, const std::string& path = kNmPath) {
        auto out = nm.Call(path, "org.freedesktop.DBus.Mock", method, args);
        if (!out) return "";
        if (!out->empty() && out->back() == '\n') out->pop_back();
        // A method that returns nothing gives "ok", so an empty result means failure and nothing
        // else. The callers' checks on empty() depend on this.
        return out->empty() ? "ok" : *out;
    }
    // The points share one hardware address and differ in name and SSID, yet the library is
    // expected to list them separately. A failed assertion here leaves only this helper; the
    // calling test is marked failed but goes on.
    void AddPoint(const char* name, const std::string& ssid, uint32_t mode, uint32_t strength, uint32_t security) {
        ASSERT_FALSE(Mock("AddAccessPoint",
                          "'" + device + "', '" + name + "', '" + ssid + "', '00:11:22:33:44:55', " +
                              std::to_string(mode) + ", 2412, 54000, " + std::to_string(strength) + ", " +
                              std::to_string(security))
                         .empty());
    }

    // As a member of the derived class, the mock is created after the fixture's context and
    // destroyed before the fixture's destructor resets the API.
    TDBusMockTemplate nm{"networkmanager", kNmName};
    std::string device;
};

TEST_F(CommWiFiMock, InterfacesAndNetworksMapAsTheTableSays) {
    // Exactly 32 characters, the longest SSID that must pass uncut.
    const std::string ssid32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    AddPoint("open", "Open", 2, 70, 0);
    AddPoint("home", "Home", 2, 55, kWpa2Psk);
    AddPoint("peer", "Peer", 1, 40, 0);
    AddPoint("long", ssid32, 2, 90, 0);
    // The template saves connections of open or bare-PSK access points only.
    ASSERT_FALSE(Mock("AddWiFiConnection", "'" + device + "', 'open_profile', 'Open', 'none'").empty());

    TCommWiFiManager manager(*context);
    int opened = 0;
    manager.OnOpened = [&] { ++opened; };
    ASSERT_EQ(manager.Open(), kCommSuccess);
    // The dispatcher has not been run since Open, so the event must have been raised before Open
    // returned.
    EXPECT_EQ(opened, 1);
    // A manager that is already open answers 600; a different manager refused because of it gets
    // 602, as a later test shows.
    EXPECT_EQ(manager.Open(), 600);

    TCommWiFiInterfaces interfaces;
    uint32_t raw = 99;
    ASSERT_EQ(manager.EnumInterfaces(&interfaces, raw), kCommSuccess);
    EXPECT_EQ(raw, 0u);
    ASSERT_EQ(interfaces.Count(), 1);
    EXPECT_EQ(interfaces.Items(0).Description, "wlan0");
    EXPECT_EQ(interfaces.Items(0).Guid, CommWiFiInterfaceGuid("11:22:33:44:55:66"));

    TCommWiFiNetworks networks;
    ASSERT_EQ(interfaces.Items(0).EnumNetworks(&networks, 0, raw), kCommSuccess);
    // The count is asserted because the loop below indexes four entries. It also expects them in
    // the order in which the points were added.
    ASSERT_EQ(networks.Count(), 4);
    struct TExpected {
        std::string ssid;
        int auth, bss, cipher;
        bool security;
        uint32_t quality;
        std::string profile;
    };
    const TExpected expected[] = {
        {"Open", 0, 0, 0, false, 70, "Open"},  // the template names the connection after its SSID
        {"Home", 6, 0, 3, true, 55, ""},
        {"Peer", 0, 1, 0, false, 40, ""},
        {ssid32, 0, 0, 0, false, 90, ""},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].ssid);
        const TCommWiFiNetwork& n = networks.Items(i);
        EXPECT_EQ(n.Ssid, expected[i].ssid);
        EXPECT_EQ(n.AuthAlgorithm, expected[i].auth);
        EXPECT_EQ(n.BssType, expected[i].bss);
        EXPECT_EQ(n.CipherAlgorithm, expected[i].cipher);
        EXPECT_EQ(n.SecurityEnabled, expected[i].security);
        EXPECT_EQ(n.SignalQuality, expected[i].quality);
        EXPECT_EQ(n.ProfileName, expected[i].profile);
    }
    int closed = 0;
    manager.OnClosed = [&] { ++closed; };
    manager.Close();
    EXPECT_EQ(closed, 1);
    // The interface list outlives the session: its entry can still be called after Close but
    // answers 603, whereas the manager itself answers 601.
    EXPECT_EQ(interfaces.Items(0).EnumNetworks(&networks, 0, raw), 603);
    EXPECT_EQ(manager.EnumInterfaces(&interfaces, raw), 601);
}

TEST_F(CommWiFiMock, NoticesReachTheEventsOnTheWindowThread) {
    TCommWiFiManager manager(*context);
    std::vector<std::string> events;
    const TCommGuidBytes guid = CommWiFiInterfaceGuid("11:22:33:44:55:66");
    // The returned handler copies the label pointer, since the parameter is gone once this
    // function returns. The event list and the GUID are held by reference and belong to the test.
    auto record = [&](const char* what) {
        return [&events, &guid, what](const TCommGuidBytes& iface, uint32_t reason) {
            EXPECT_EQ(iface, guid);
            events.push_back(std::string(what) + " " + std::to_string(reason));
        };
    };
    manager.OnScanCompleted = record("scan");
    manager.OnConnected = record("connected");
    manager.OnDisconnected = record("disconnected");
    ASSERT_EQ(manager.Open(), kCommSuccess);

    // The template's device has no scan time: add it through the mock, then
    // a new value is a finished scan.
    const std::string wireless = "org.freedesktop.NetworkManager.Device.Wireless";
    // This call goes to the device's own object, while the later ones go to the manager's object
    // and name the device in their arguments. The first value, 1000, must not count as a scan; an
    // extra event would spoil the final comparison.
    ASSERT_FALSE(Mock("AddProperty", "'" + wireless + "', 'LastScan', dbus.Int64(1000)", device).empty());
    ASSERT_FALSE(Mock("SetProperty", "'" + device + "', '" + wireless + "', 'LastScan', dbus.Int64(2000)").empty());
    // Each step waits for its event before the next change is made, which fixes the order compared
    // at the end.
    ASSERT_TRUE(RunUntil([&] { return events.size() == 1; }));
    ASSERT_FALSE(Mock("SetDeviceActive", "'" + device + "', '/'").empty());
    ASSERT_TRUE(RunUntil([&] { return events.size() == 2; }));
    ASSERT_FALSE(Mock("SetDeviceDisconnected", "'" + device + "'").empty());
    ASSERT_TRUE(RunUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(events, (std::vector<std::string>{"scan 0", "connected 1", "disconnected 1"}));

    // Closed: nothing more arrives.
    manager.Close();
    Mock("SetProperty", "'" + device + "', '" + wireless + "', 'LastScan', dbus.Int64(3000)");
    // The condition is never true, so the dispatcher runs for the whole interval and a late notice
    // would have the chance to arrive.
    dispatcher.RunUntil([] { return false; }, 300);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(CommWiFiMock, ASecondManagerGets602UntilTheFirstCloses) {
    TCommWiFiManager first(*context), second(*context);
    ASSERT_EQ(first.Open(), kCommSuccess);
    EXPECT_EQ(second.Open(), 602);
    EXPECT_FALSE(second.IsOpen());
    first.Close();
    // The earlier refusal must leave no trace: the same object opens once the first manager has
    // released its place.
    EXPECT_EQ(second.Open(), kCommSuccess);
    // Unloading the library closes the open manager.
    int closed = 0;
    second.OnClosed = [&] { ++closed; };
    ASSERT_EQ(api->Unload(), kCommSuccess);
    // Unload must raise the event once, before it returns, just as a direct Close does.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(second.IsOpen());
}

}  // namespace
}  // namespace qmx
