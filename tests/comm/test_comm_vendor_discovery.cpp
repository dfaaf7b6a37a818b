// Discovery through the vendor stacks on in-process stand-ins of their
// entries: a fresh and a cached inquiry complete with the stand-in's devices
// and names, Terminate during an inquiry completes with none and cancels the
// stack's inquiry, a failed inquiry completes with none, names bounded by
// their fields, the paired test, and the service searches.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/comm_api.h"
#include "comm/comm_discovery_bluetooth.h"
#include "fake_bindings.h"
#include "fake_vendor_stacks.h"
#include "platform/rtl/dispatcher.h"

namespace qmx {
namespace {

using namespace test;

// Each address exists as bytes and as text in the same byte order, 0x00, 0x80, 0x25 being
// "(00:80:25". The fakes are filled with the bytes and the component is asked with the text, so a
// pair must be changed together.
const TCommBluetoothAddress kHeadCommVendorDiscovery = {0x00, 0x80, 0x25, 0x1A, 0x2B, 0x3C};
const TCommBluetoothAddress kPhone = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
const TCommBluetoothAddress kUnknown = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
constexpr const char* kHeadText = "(00:80:25:1A:2B:3C)";
constexpr const char* kPhoneText = "(11:22:33:44:55:66)";
// No fake lists this device, so a lookup by this text exercises the failure path.
constexpr const char* kUnknownText = "(AA:BB:CC:DD:EE:FF)";

// Loads the API over the three vendor fakes and records each start and completion of an inquiry.
// The fakes belong to their loaders inside the context; the raw pointers here serve only to set
// their answers and read their counters.
class CommVendorDiscovery : public ::testing::Test {
protected:
    void SetUp() override {
        TCommBindings b = fakes.Make();
        auto bs = std::make_unique<TFakeBlueSoleil>();
        blueSoleil = bs.get();
        // As windows is assigned only after the context is built, it is still null when the fake
        // is constructed.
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
        // The API is loaded before the discovery component is created, so the stacks have already
        // been probed when a test starts.
        ASSERT_EQ(api->Load(), kCommSuccess);
        discovery = std::make_unique<TCommBluetoothDiscovery>(*context);
        discovery->OnDiscoveryStarted = [this](int stack) { started.push_back(stack); };
        discovery->OnDiscoveryComplete = [this](const TCommBluetoothRadio& radio,
                                                const std::vector<TCommBluetoothDevice>& devices, int error) {
            // Stores a copy, because the callback gets its radio and devices by reference.
            completions.push_back({radio.Stack, devices, error});
        };
        // Each stack knows the head (named) and a phone (without a name on
        // BlueSoleil: its record is unknown there).
        blueSoleil->Devices = {kHeadCommVendorDiscovery, kPhone};
        blueSoleil->Names = {{kHeadCommVendorDiscovery, "QMX50 1234"}};
        toshiba->Found = {kHeadCommVendorDiscovery, {}, kPhone};  // the stack reports an empty address too
        // Known differs from Found on purpose: a cached inquiry that lists only the phone cannot
        // have come from a fresh one.
        toshiba->Known = {kPhone};
        toshiba->Names = {{kHeadCommVendorDiscovery, "QMX50 1234"}, {kPhone, "Phone"}};
        widcomm->Devices = {kHeadCommVendorDiscovery, kPhone};
        widcomm->Names = {{kHeadCommVendorDiscovery, "QMX50 1234"}, {kPhone, "Phone"}};
    }
    void TearDown() override {
        // The discovery goes first, while the API, the context and the completions its callbacks
        // write to still exist. Left to member order, the completions would be destroyed before
        // it.
        discovery.reset();
        api.reset();
    }
    bool RunUntil(const std::function<bool()>& done, int64_t ms = 3000) { return dispatcher.RunUntil(done, ms); }
    // Stops at the first completion, so a test that runs several inquiries must clear the list
    // before each one.
    bool Completed() {
        return RunUntil([&] { return !completions.empty(); });
    }
    // Joins address and name with a space. A device without a name therefore ends in a space, as
    // in the phone's expected text for BlueSoleil.
    static std::vector<std::string> Listed(const std::vector<TCommBluetoothDevice>& devices) {
        std::vector<std::string> out;
        for (const auto& d : devices) out.push_back(d.Address + " " + d.Name);
        return out;
    }

    struct TCompletion {
        int Stack;
        std::vector<TCommBluetoothDevice> Devices;
        int Error;
    };

    TTestDispatcher dispatcher;
    TFakeBindings fakes;
    TMessageWindows* windows = nullptr;
    TFakeBlueSoleil* blueSoleil = nullptr;
    TFakeToshiba* toshiba = nullptr;
    TFakeWidcomm* widcomm = nullptr;
    std::unique_ptr<TCommContext> context;
    std::unique_ptr<TCommAPI> api;
    std::unique_ptr<TCommBluetoothDiscovery> discovery;
    std::vector<int> started;
    std::vector<TCompletion> completions;
};

// The order is BlueSoleil, Toshiba, Widcomm, and no other radio may be listed.
TEST_F(CommVendorDiscovery, RadiosComeInTheStacksOrder) {
    std::vector<TCommBluetoothRadio> radios;
    ASSERT_EQ(discovery->EnumRadios(radios), kCommSuccess);
    std::vector<int> codes;
    for (const auto& r : radios) codes.push_back(r.Stack);
    EXPECT_EQ(codes, (std::vector<int>{bsBlueSoleil, bsToshiba, bsWidcomm}));
}

TEST_F(CommVendorDiscovery, AFreshInquiryCompletesWithTheStacksDevicesAndNames) {
    // The phone has no name on BlueSoleil, yet it is still listed, with an empty name. Toshiba's
    // empty address is left out, so two devices remain of the three it found.
    const struct {
        int Stack;
        std::vector<std::string> Expected;
    } cases[] = {
        {bsBlueSoleil, {std::string(kHeadText) + " QMX50 1234", std::string(kPhoneText) + " "}},
        {bsToshiba, {std::string(kHeadText) + " QMX50 1234", std::string(kPhoneText) + " Phone"}},
        {bsWidcomm, {std::string(kHeadText) + " QMX50 1234", std::string(kPhoneText) + " Phone"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stack);
        completions.clear();
        started.clear();
        ASSERT_EQ(discovery->Discover(c.Stack, 4, false), kCommSuccess);
        // The dispatcher has not run since the first call, so that inquiry cannot have completed
        // and the second must be refused.
        EXPECT_EQ(discovery->Discover(c.Stack, 4, false), kCommErrDiscoveryActive);
        ASSERT_TRUE(Completed());
        EXPECT_EQ(completions[0].Stack, c.Stack);
        EXPECT_EQ(completions[0].Error, kCommSuccess);
        EXPECT_EQ(Listed(completions[0].Devices), c.Expected);
        // A single start shows that the refused call announced nothing.
        EXPECT_EQ(started, std::vector<int>{c.Stack});
        EXPECT_FALSE(discovery->Inquiring());
    }
    // One entry after the whole loop: the refused call never reached the stack.
    EXPECT_EQ(blueSoleil->InquiryModes, std::vector<uint8_t>{kBlueSoleilInquiryFresh});
    // The wrapper's cache flag is 0 for a fresh inquiry and -1 for a cached one, the same form of
    // true as in its other calls.
    EXPECT_EQ(widcomm->DiscoveryCache, 0);
}

TEST_F(CommVendorDiscovery, ACachedInquiryAsksTheStackForTheDevicesItKnows) {
    for (int stack : {bsBlueSoleil, bsToshiba, bsWidcomm}) {
        completions.clear();
        ASSERT_EQ(discovery->Discover(stack, 4, true), kCommSuccess);
        ASSERT_TRUE(Completed());
        EXPECT_EQ(completions[0].Error, kCommSuccess) << stack;
    }
    EXPECT_EQ(blueSoleil->InquiryModes, std::vector<uint8_t>{kBlueSoleilInquiryKnown});
    // Toshiba's known list, without a discovery.
    const auto calls = toshiba->TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "list 0"), calls.end());
    // The recorded calls are text, so a match on the prefix "discover" catches one with any
    // arguments.
    EXPECT_EQ(
        std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("discover", 0) == 0; }), 0);
    EXPECT_EQ(widcomm->DiscoveryCache, -1);
}

TEST_F(CommVendorDiscovery, ToshibasCachedInquiryGivesItsKnownDevices) {
    ASSERT_EQ(discovery->Discover(bsToshiba, 4, true), kCommSuccess);
    ASSERT_TRUE(Completed());
    // The head is missing because it is only in Found; the phone is the one device in Known.
    EXPECT_EQ(Listed(completions[0].Devices), std::vector<std::string>{std::string(kPhoneText) + " Phone"});
}

TEST_F(CommVendorDiscovery, TerminateDuringAnInquiryCompletesWithNoneAndCancelsTheStack) {
    // A held inquiry cannot finish by itself, so the completion seen below can come only from
    // Terminate.
    blueSoleil->HangInquiry = true;
    toshiba->HangDiscovery = true;
    widcomm->HangDiscovery = true;
    const struct {
        int Stack;
        std::function<bool()> Inquiring;
    } cases[] = {
        {bsBlueSoleil, [&] { return blueSoleil->Inquiring(); }},
        {bsToshiba, [&] { return toshiba->Discovering(); }},
        {bsWidcomm, [&] { return widcomm->Discovering(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stack);
        completions.clear();
        ASSERT_EQ(discovery->Discover(c.Stack, 4, false), kCommSuccess);
        // Waits until the stack is really inside its inquiry. Without this, Terminate could come
        // before the stack's call and there would be nothing to cancel.
        ASSERT_TRUE(RunUntil(c.Inquiring));
        EXPECT_EQ(discovery->Terminate(), kCommSuccess);
        // Checked without running the dispatcher: Terminate delivers the completion itself before
        // it returns.
        ASSERT_EQ(completions.size(), 1u);
        EXPECT_TRUE(completions[0].Devices.empty());
        EXPECT_EQ(completions[0].Error, kCommErrTerminatedByUser);
        // The inquiry has already ended, so a second call is refused and adds no completion.
        EXPECT_EQ(discovery->Terminate(), kCommErrDiscoveryNotStarted);
        // Nothing of the ended inquiry arrives later.
        dispatcher.RunUntil([] { return false; }, 60);
        EXPECT_EQ(completions.size(), 1u);
    }
    // Exactly one cancel: neither the refused Terminate nor the wait afterwards sent another.
    EXPECT_EQ(blueSoleil->Cancels, 1);
    const auto calls = toshiba->TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "cancel"), calls.end());
    EXPECT_EQ(widcomm->Terminates.load(), 1);
}

TEST_F(CommVendorDiscovery, DestroyingTheComponentDuringAnInquiryEndsIt) {
    blueSoleil->HangInquiry = true;
    ASSERT_EQ(discovery->Discover(bsBlueSoleil, 4, false), kCommSuccess);
    // The thread's "started" is sent: the window thread must run to let it on.
    ASSERT_TRUE(RunUntil([&] { return blueSoleil->Inquiring(); }));
    discovery.reset();  // joins the inquiry thread through the stack's cancel
    EXPECT_EQ(blueSoleil->Cancels, 1);
    // Unlike Terminate, destroying the component gives no completion, so an owner must not wait
    // for one.
    EXPECT_TRUE(completions.empty());
}

TEST_F(CommVendorDiscovery, AFailedStackInquiryCompletesWithNone) {
    // Each stack fails in its own way: a result of 0, a timeout, and an error code from the
    // wrapper.
    blueSoleil->InquiryResult = 0;
    toshiba->DiscoveryTimesOut = true;
    widcomm->DiscoveryResult = kCommErrStackUnavailable;
    for (int stack : {bsBlueSoleil, bsToshiba, bsWidcomm}) {
        SCOPED_TRACE(stack);
        completions.clear();
        ASSERT_EQ(discovery->Discover(stack, 4, false), kCommSuccess);
        ASSERT_TRUE(Completed());
        EXPECT_TRUE(completions[0].Devices.empty());
        // All three end in the same driver error. Even the wrapper's kCommErrStackUnavailable is
        // not passed on by an inquiry.
        EXPECT_EQ(completions[0].Error, kCommErrDriver);
    }
}

TEST_F(CommVendorDiscovery, ABlueSoleilSizePastItsBufferReadsOnlyTheBuffersRecords) {
    // The fake reports a size of 1000 records, more than the buffer holds. The count must follow
    // the buffer, or the reader would run past its end.
    blueSoleil->SizeOverride = 1000 * sizeof(TBlueSoleilDeviceRecord);
    ASSERT_EQ(discovery->Discover(bsBlueSoleil, 4, false), kCommSuccess);
    ASSERT_TRUE(Completed());
    ASSERT_EQ(completions[0].Devices.size(), kBlueSoleilMaxRecords);
    EXPECT_EQ(completions[0].Devices[0].Address, kHeadText);
    // The fake fills only the first two records, so the last one reads as the empty address.
    // BlueSoleil's list keeps such entries, whereas Toshiba's drops them.
    EXPECT_EQ(completions[0].Devices[99].Address, kCommEmptyBluetoothAddress);
}

TEST_F(CommVendorDiscovery, NamesAreReadWithinTheirFieldsAndUnknownDevicesGiveTwo) {
    // Names that fill their fields without a terminating zero.
    blueSoleil->Names[kPhone] = std::string(80, 'b');
    // The lengths match the limits expected below. For BlueSoleil the name of 80 characters is
    // longer than its field, so 64 of them come back.
    toshiba->Names[kPhone] = std::string(250, 't');
    widcomm->Names[kPhone] = std::string(248, 'w');
    // The literal is split before the "d" because d is a hexadecimal digit: written as one string,
    // \xB3d would be read as a single escape.
    widcomm->Names[kHeadCommVendorDiscovery] =
        "QMX50 \xC5\x81\xC3\xB3"
        "d\xC5\xBA";  // UTF-8 as the stack gives it
    const struct {
        int Stack;
        std::string Phone;
        std::string Head;
    } cases[] = {
        {bsBlueSoleil, std::string(64, 'b'), "QMX50 1234"},
        {bsToshiba, std::string(250, 't'), "QMX50 1234"},
        {bsWidcomm, std::string(248, 'w'),
         "QMX50 \xC5\x81\xC3\xB3"
         "d\xC5\xBA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stack);
        std::string name;
        // The phone is asked first and the head second with the same string, so the shorter name
        // must replace the long one completely.
        ASSERT_EQ(discovery->GetName(kPhoneText, c.Stack, name), kCommSuccess);
        EXPECT_EQ(name, c.Phone);
        ASSERT_EQ(discovery->GetName(kHeadText, c.Stack, name), kCommSuccess);
        EXPECT_EQ(name, c.Head);
        // A device the stack does not know gives an error, not success with an empty name.
        EXPECT_EQ(discovery->GetName(kUnknownText, c.Stack, name), kCommErrDriver);
    }
}

TEST_F(CommVendorDiscovery, PairedTestPerStack) {
    // A device without a name has no record in the BlueSoleil fake. The phone gets one here so
    // that the paired test can answer false and not fail.
    blueSoleil->Names[kPhone] = "Phone";
    blueSoleil->Paired = {kHeadCommVendorDiscovery};
    // The head is second in the list, so the search must go past the first entry. The phone is
    // paired here too, which is why the loop skips its check for Toshiba.
    toshiba->Paired = {kPhone, kHeadCommVendorDiscovery};
    widcomm->Paired = {kHeadCommVendorDiscovery};
    for (int stack : {bsBlueSoleil, bsToshiba, bsWidcomm}) {
        SCOPED_TRACE(stack);
        bool paired = false;
        ASSERT_EQ(discovery->IsPaired(kHeadText, stack, paired), kCommSuccess);
        EXPECT_TRUE(paired);
        if (stack != bsToshiba) {
            ASSERT_EQ(discovery->IsPaired(kPhoneText, stack, paired), kCommSuccess);
            EXPECT_FALSE(paired);
        }
    }
    // Starts as true, so the false expected below must have been written by the call.
    bool paired = true;
    toshiba->Paired = {kPhone};
    ASSERT_EQ(discovery->IsPaired(kHeadText, bsToshiba, paired), kCommSuccess);
    EXPECT_FALSE(paired);
    // Failures: BlueSoleil's unknown record, Toshiba's list, the wrapper's own code.
    EXPECT_EQ(discovery->IsPaired(kUnknownText, bsBlueSoleil, paired), kCommErrDriver);
    toshiba->ListsOk = false;
    EXPECT_EQ(discovery->IsPaired(kHeadText, bsToshiba, paired), kCommErrDriver);
    // An arbitrary code shows that the wrapper's own error is passed through unchanged, while the
    // other two stacks give the driver error.
    widcomm->BondResult = 14;
    EXPECT_EQ(discovery->IsPaired(kHeadText, bsWidcomm, paired), 14);
}

// The text must be a valid GUID, because the result is dereferenced without a check. The tests
// pass literals only.
TCommGuidBytes Uuid(const char* text) { return *GuidTextToBytes(text); }

TEST_F(CommVendorDiscovery, BlueSoleilServicesForAClassAndByBrowsing) {
    // Pairs of a 16-bit service class and its serial channel. A class not listed here counts as
    // having no serial service.
    blueSoleil->SppChannels = {{0x1101, 3}, {0x1234, 7}};
    // A 16-bit class fills the low half of the first group of the Bluetooth base UUID, so 0x1101
    // becomes 00001101.
    const TCommGuidBytes serial = Uuid("00001101-0000-1000-8000-00805F9B34FB");
    std::vector<TCommBluetoothService> services(2);  // cleared on success
    ASSERT_EQ(discovery->EnumServices(kHeadText, bsBlueSoleil, services, serial), kCommSuccess);
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].Channel, 3);
    // The fake builds the handle as 0x10000 plus the class, here 0x1101.
    EXPECT_EQ(services[0].Handle, 0x11101u);
    // The number in the name is the class in decimal: 0x1101 is 4353.
    EXPECT_EQ(services[0].Name, "SPP 4353");
    EXPECT_EQ(services[0].Uuid, serial);

    // No serial service of the class: 44, the list untouched.
    EXPECT_EQ(discovery->EnumServices(kHeadText, bsBlueSoleil, services, Uuid("00001105-0000-1000-8000-00805F9B34FB")),
              kCommErrServiceNotFound);
    EXPECT_EQ(services.size(), 1u);

    // Browsing: one search per class; a class without a serial service is skipped.
    blueSoleil->Browse = {{0x1101, "Serial Port"}, {0x1105, "OBEX"}, {0x1234, "Head data"}};
    // Without a class the stack is browsed. Of the three classes found, 0x1105 has no channel, so
    // two services remain, in browsing order.
    ASSERT_EQ(discovery->EnumServices(kHeadText, bsBlueSoleil, services, std::nullopt), kCommSuccess);
    ASSERT_EQ(services.size(), 2u);
    // When browsing, the name comes from the browsed record and replaces the "SPP 4353" seen in
    // the search by class.
    EXPECT_EQ(services[0].Name, "Serial Port");
    EXPECT_EQ(services[0].Uuid, serial);
    EXPECT_EQ(services[1].Name, "Head data");
    EXPECT_EQ(services[1].Channel, 7);
    EXPECT_EQ(services[1].Uuid, Uuid("00001234-0000-1000-8000-00805F9B34FB"));
    blueSoleil->BrowseOk = false;
    EXPECT_EQ(discovery->EnumServices(kHeadText, bsBlueSoleil, services, std::nullopt), kCommErrDriver);
}

TEST_F(CommVendorDiscovery, ToshibaAndWidcommServices) {
    TToshibaServiceRecord r;
    r.HasClass = true;
    // The class is held as two bytes, high byte first, so 0x12, 0x34 is class 0x1234 and must come
    // back as 00001234 in the full UUID.
    r.ClassId = {0x12, 0x34};
    // These flags mark which optional parts the record carries. All are set here, so name,
    // description and handle must each reach the service.
    r.HasName = r.HasDescription = r.HasHandle = true;
    r.Name = "Head data";
    r.Description = "Measuring head";
    r.Handle = 0x10005;
    r.Channel = 4;
    toshiba->Records = {r};
    std::vector<TCommBluetoothService> services;
    ASSERT_EQ(discovery->EnumServices(kHeadText, bsToshiba, services, std::nullopt), kCommSuccess);
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].Channel, 4);
    EXPECT_EQ(services[0].Name, "Head data");
    EXPECT_EQ(services[0].Description, "Measuring head");
    EXPECT_EQ(services[0].Handle, 0x10005u);
    EXPECT_EQ(services[0].Uuid, Uuid("00001234-0000-1000-8000-00805F9B34FB"));

    ASSERT_EQ(discovery->EnumServices(kHeadText, bsWidcomm, services, std::nullopt), kCommSuccess);
    // The list still held Toshiba's service, so a size of two also shows that it was replaced and
    // not appended to.
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[1].Channel, 2);
    EXPECT_EQ(services[1].Name, "Port 2");
    // A device without services: an empty list and 0.
    widcomm->Channels.clear();
    ASSERT_EQ(discovery->EnumServices(kHeadText, bsWidcomm, services, std::nullopt), kCommSuccess);
    // The list held two services from the call before, so it must have been cleared even though
    // the device offers none.
    EXPECT_TRUE(services.empty());
}

}  // namespace
}  // namespace qmx
