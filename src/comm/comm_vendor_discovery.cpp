// Discovery through the vendor stacks: inquiries, names, the paired test and
// the service searches. Inquiries run on the discovery's inquiry thread and
// end early on its stop event; a stack call that blocks is cancelled through
// the stack from a watcher thread that the call owns and joins.
#include <algorithm>
#include <cstring>
#include <thread>

#include "comm/comm_errors.h"
#include "comm/comm_vendor_stacks_p.h"

namespace qmx {

namespace {

// How often a waiting inquiry looks at its stop event.
constexpr int64_t kStopPollMs = 20;

// A fixed-size text field of a stack record: up to the first zero byte,
// never past the field.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Empty when the text is not an address; the callers then return kCommErrDriver without asking the
// stack.
std::optional<TCommBluetoothAddress> TextAddress(const std::string& address) {
    return BluetoothAddressFromText(address, TCommByteOrder::Text);
}

// The BlueSoleil records keep the address in reverse order.
void PutReversed(const TCommBluetoothAddress& address, uint8_t (&field)[6]) {
    // Byte 0 of the field gets the last byte of the text: 01:02:03:04:05:06 is stored as 06 05 04
    // 03 02 01.
    for (int i = 0; i < 6; ++i) field[i] = address[5 - i];
}

// Copies the bytes as they lie and leaves the turning to the formatter, so it gives back the text
// that PutReversed started from.
std::string ReversedText(const uint8_t (&field)[6]) {
    TCommBluetoothAddress a;
    std::copy(std::begin(field), std::end(field), a.begin());
    return BluetoothAddressToText(a, TCommByteOrder::Reversed);
}

// For records that already hold the address in text order, as Toshiba's do.
std::string TextOrderText(const uint8_t (&field)[6]) {
    TCommBluetoothAddress a;
    std::copy(std::begin(field), std::end(field), a.begin());
    return BluetoothAddressToText(a, TCommByteOrder::Text);
}

// Widens a short service class to a full UUID by writing it, high byte first, over the first four
// bytes of the Bluetooth base UUID. For 0x1101 the shifts 24, 16, 8 and 0 give 00 00 11 01. The
// literal is well formed, so the result is dereferenced without a test.
TCommGuidBytes BaseUuidCommVendorDiscovery(uint32_t first) {
    TCommGuidBytes g = *GuidTextToBytes("00000000-0000-1000-8000-00805F9B34FB");
    for (int i = 0; i < 4; ++i) g[i] = static_cast<uint8_t>(first >> (24 - 8 * i));
    return g;
}

TCommBluetoothService ServiceOf(const TCommVendorService& v) {
    TCommBluetoothService s;
    s.Channel = v.Channel;
    s.Name = v.Name;
    s.Description = v.Description;
    s.Handle = v.Handle;
    s.Uuid = v.Uuid;
    return s;
}

// Pumps the calling thread's loop until done() holds or stop is set; true
// when done.
bool PumpUntilOrStopped(TMessageLoop& loop, const std::function<bool()>& done, TSimpleEvent& stop) {
    // Pumps in slices of kStopPollMs, because the loop does not wake for the stop event: a stop is
    // noticed after about 20 ms at most. If stop is set beforehand, it returns false without
    // pumping, even when done() would hold.
    while (!stop.IsSet())
        if (loop.PumpUntil(done, kStopPollMs)) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------- BlueSoleil

std::optional<std::vector<std::string>> TCommBlueSoleilLoader::Inquiry(uint8_t length, bool cache, TSimpleEvent& stop) {
    std::vector<TBlueSoleilDeviceRecord> buffer(kBlueSoleilMaxRecords);
    // Counts bytes, not records: it tells the stack the room available and is read again after the
    // call as the amount filled.
    uint32_t size = static_cast<uint32_t>(buffer.size() * sizeof(TBlueSoleilDeviceRecord));
    // The stack's inquiry blocks for its length; a stop meanwhile cancels it.
    std::atomic<bool> returned{false};
    // Looks at the stop event while this thread is held in the stack. It ends after one cancel, or
    // within about one poll interval once the inquiry has returned.
    std::thread watcher([&] {
        while (!returned.load())
            if (stop.WaitFor(kStopPollMs) == TWaitResult::wrSignaled) {
                entries_->CancelInquiry();
                return;
            }
    });
    const uint32_t result = entries_->InquireDevices(cache ? kBlueSoleilInquiryKnown : kBlueSoleilInquiryFresh, length,
                                                     size, buffer.data());
    // Must be set before the join: without a stop, the watcher ends only when it sees this flag.
    returned = true;
    watcher.join();
    // A stopped inquiry gives no list even if the stack reports success, since the list may be cut
    // short. No value means stopped or failed; an empty list means that no device was found.
    if (stop.IsSet() || result != kBlueSoleilSuccess) return std::nullopt;
    // The size comes from the stack: never past the buffer.
    const size_t count = std::min<size_t>(size / sizeof(TBlueSoleilDeviceRecord), buffer.size());
    std::vector<std::string> devices;
    for (size_t i = 0; i < count; ++i) devices.push_back(ReversedText(buffer[i].Address));
    return devices;
}

// The caller's name is written only on success. The info constant tells the stack which part of
// the record is wanted, and the address field which device.
int TCommBlueSoleilLoader::GetName(const std::string& address, std::string& name) {
    const auto device = TextAddress(address);
    if (!device) return kCommErrDriver;
    TBlueSoleilRemoteDeviceInfo info;
    PutReversed(*device, info.Address);
    if (entries_->GetRemoteDeviceInfo(kBlueSoleilInfoName, info) != kBlueSoleilSuccess) return kCommErrDriver;
    name = FieldText(info.Name, sizeof info.Name);
    return kCommSuccess;
}

// The same stack call as GetName with another info constant; a value other than 0 counts as
// paired.
int TCommBlueSoleilLoader::IsPaired(const std::string& address, bool& paired) {
    const auto device = TextAddress(address);
    if (!device) return kCommErrDriver;
    TBlueSoleilRemoteDeviceInfo info;
    PutReversed(*device, info.Address);
    if (entries_->GetRemoteDeviceInfo(kBlueSoleilInfoPaired, info) != kBlueSoleilSuccess) return kCommErrDriver;
    paired = info.Paired != 0;
    return kCommSuccess;
}

// With a class given, one search answers the request. Without one, the device's services are
// browsed first and each class found is then searched for a serial service. The caller's list is
// replaced only on success.
int TCommBlueSoleilLoader::EnumServices(const std::string& address, const TCommGuidBytes* uuid,
                                        std::vector<TCommBluetoothService>& services) {
    const auto device = TextAddress(address);
    if (!device) return kCommErrDriver;
    TBlueSoleilDeviceRecord record;
    PutReversed(*device, record.Address);
    // One SPP search for a class; false when the stack finds none.
    auto search = [&](const TCommGuidBytes& cls, TBlueSoleilSppRecord& spp) {
        // The record is both question and answer: the class goes in, and the channel, handle and
        // name come back in it.
        std::copy(cls.begin(), cls.end(), spp.ServiceUuid);
        uint32_t size = sizeof spp;
        return entries_->SearchSPPExServices(record, size, spp) == kBlueSoleilSuccess;
    };
    std::vector<TCommBluetoothService> found;
    if (uuid) {
        TBlueSoleilSppRecord spp;
        // A named class that is not found is an error, whereas the browse below succeeds with an
        // empty list when no class has a serial service.
        if (!search(*uuid, spp)) return kCommErrServiceNotFound;
        TCommBluetoothService s;
        s.Channel = spp.Channel;
        s.Handle = spp.Handle;
        s.Name = FieldText(spp.Name, sizeof spp.Name);
        s.Uuid = *uuid;
        found.push_back(std::move(s));
    } else {
        std::vector<TBlueSoleilBrowseRecord> browse;
        try {
            browse.resize(kBlueSoleilMaxRecords);
        } catch (const std::bad_alloc&) {
            return kCommErrOutOfMemory;
        }
        uint32_t size = static_cast<uint32_t>(browse.size() * sizeof(TBlueSoleilBrowseRecord));
        if (entries_->BrowseServices(record, -1, size, browse.data()) != kBlueSoleilSuccess) return kCommErrDriver;
        // The stack gives the size in bytes; the division drops a partial record, and the minimum
        // keeps the loop inside the buffer.
        const size_t count = std::min<size_t>(size / sizeof(TBlueSoleilBrowseRecord), browse.size());
        for (size_t i = 0; i < count; ++i) {
            const TCommGuidBytes cls = BaseUuidCommVendorDiscovery(browse[i].ServiceClass);
            // A fresh record for each class, so values from the search before do not carry over.
            TBlueSoleilSppRecord spp;
            if (!search(cls, spp)) continue;  // a class without a serial service
            TCommBluetoothService s;
            s.Channel = spp.Channel;
            s.Handle = spp.Handle;
            // The name comes from the browsed service, while channel and handle come from the
            // serial search.
            s.Name = FieldText(browse[i].Name, sizeof browse[i].Name);
            s.Uuid = cls;
            found.push_back(std::move(s));
        }
    }
    services = std::move(found);
    return kCommSuccess;
}

// ---------------------------------------------------------------- Toshiba

std::optional<std::vector<std::string>> TCommToshibaLoader::Inquiry(uint8_t /*length*/, bool cache,
                                                                    TSimpleEvent& stop) {
    // Known devices are read from the stack's list in one call. A fresh inquiry starts a discovery
    // and waits for its end as window messages, which needs windows_ and a loop on this thread.
    uint32_t status = 0;
    std::vector<TToshibaDeviceEntry> list;
    if (cache) {
        if (!entries_->BtGetRemoteDeviceList2(kToshibaListKnown, list, status)) return std::nullopt;
    } else {
        if (!windows_) return std::nullopt;
        // The stack reports the discovery to a window of this thread.
        TMessageLoop loop;
        loop.BecomeOwnerThread();
        uintptr_t last = 0;
        bool ended = false;
        // The handler runs while this thread pumps the loop, so it and the code below share last
        // and ended without a lock.
        const TWindowHandle window = windows_->Open(loop, [&](uint32_t msg, uintptr_t wParam, intptr_t) {
            if (msg == wmCommInquiryWait) {
                last = wParam;
                // Once true, ended stays true whatever message follows. A time-out ends the wait
                // as well, but last then differs from kToshibaDiscoveryDone and the inquiry
                // returns no value.
                ended = ended || wParam == kToshibaDiscoveryDone || wParam == kToshibaDiscoveryTimeout;
            }
            return intptr_t(0);
        });
        if (!window) return std::nullopt;
        bool ok = false;
        if (entries_->BtDiscoverRemoteDevice2(list, status, window, wmCommInquiryWait)) {
            if (PumpUntilOrStopped(
                    loop, [&] { return ended; }, stop))
                ok = last == kToshibaDiscoveryDone;
            else entries_->BtCancelDiscoverRemoteDevice(status);
        }
        // Closed on success, failure and stop alike, before the loop and the variables its handler
        // refers to go out of scope.
        windows_->Close(window);
        if (!ok) return std::nullopt;
    }
    std::vector<std::string> devices;
    for (const auto& e : list) {
        std::string text = TextOrderText(e.Address);
        // Only a fresh inquiry drops entries with the empty address; the stack's known list is
        // passed on whole.
        if (!cache && text == kCommEmptyBluetoothAddress) continue;
        devices.push_back(std::move(text));
    }
    return devices;
}

int TCommToshibaLoader::GetName(const std::string& address, std::string& name) {
    const auto device = TextAddress(address);
    if (!device) return kCommErrDriver;
    char buffer[250] = {};
    uint32_t status = 0;
    if (!entries_->BtGetRemoteName(*device, buffer, status)) return kCommErrDriver;
    // Reads no further than the buffer even if the stack leaves no zero byte in it.
    name = FieldText(buffer, sizeof buffer);
    return kCommSuccess;
}

// The stack is asked for all its paired devices and the address is looked for among them. Both
// sides are in text order, so the six bytes compare directly. A device not in the list gives false
// and still kCommSuccess.
int TCommToshibaLoader::IsPaired(const std::string& address, bool& paired) {
    const auto device = TextAddress(address);
    if (!device) return kCommErrDriver;
    std::vector<TToshibaDeviceEntry> list;
    uint32_t status = 0;
    if (!entries_->BtGetRemoteDeviceList2(kToshibaListPaired, list, status)) return kCommErrDriver;
    paired = std::any_of(list.begin(), list.end(), [&](const TToshibaDeviceEntry& e) {
        return std::equal(device->begin(), device->end(), e.Address);
    });
    return kCommSuccess;
}

// The search needs a loop owned by the thread it runs on, so it gets a thread of its own and the
// caller's thread is left as it was. The immediate join keeps the captured locals alive and makes
// result and found readable without a lock.
int TCommToshibaLoader::EnumServices(const std::string& address, const TCommGuidBytes* uuid,
                                     std::vector<TCommBluetoothService>& services) {
    const auto device = TextAddress(address);
    if (!device || !windows_) return kCommErrDriver;
    std::vector<TCommVendorService> found;
    int result = kCommErrOutOfResources;
    std::thread search([&] {
        TMessageLoop loop;
        loop.BecomeOwnerThread();
        result = ToshibaEnumServices(*entries_, *windows_, loop, *device, uuid, found);
    });
    search.join();
    if (result != kCommSuccess) return result;
    // Cleared only now, so a failed search leaves the caller's list as it was.
    services.clear();
    for (const auto& v : found) services.push_back(ServiceOf(v));
    return kCommSuccess;
}

// ---------------------------------------------------------------- Widcomm

std::optional<std::vector<std::string>> TCommWidCommLoader::Inquiry(uint8_t length, bool cache, TSimpleEvent& stop) {
    if (!windows_) return std::nullopt;
    // The wrapper reports the inquiry to a window of this thread.
    TMessageLoop loop;
    loop.BecomeOwnerThread();
    std::vector<std::string> devices;
    bool ended = false;
    // wParam points to the addresses, six bytes each without gaps, and lParam is their number: for
    // 2, bytes 0 to 5 and 6 to 11 are read. The first such message ends the inquiry and later ones
    // are ignored. A null pointer or a count of 0 gives an empty list, not a failure.
    const TWindowHandle window = windows_->Open(loop, [&](uint32_t msg, uintptr_t wParam, intptr_t lParam) {
        if (msg == wmCommWidcommDevices && !ended) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(wParam);
            for (intptr_t i = 0; bytes && i < lParam; ++i) {
                TCommBluetoothAddress a;
                std::copy(bytes + 6 * i, bytes + 6 * i + 6, a.begin());
                devices.push_back(BluetoothAddressToText(a, TCommByteOrder::Text));
            }
            ended = true;
        }
        return intptr_t(0);
    });
    if (!window) return std::nullopt;
    bool ok = false;
    // A start that fails leaves ok false and skips the wait, as no message would end it.
    if (entries_->WD_Discovery(window, length, WidcommBool(cache)) == kCommSuccess) {
        ok = PumpUntilOrStopped(
            loop, [&] { return ended; }, stop);
        // Reached when the stop event came first: the wrapper is told to end its inquiry before
        // the window it reports to is closed.
        if (!ok) entries_->WD_Terminate();
    }
    windows_->Close(window);
    if (!ok) return std::nullopt;
    return devices;
}

int TCommWidCommLoader::GetName(const std::string& address, std::string& name) {
    const auto device = TextAddress(address);
    if (!device) return kCommErrDriver;
    char buffer[248] = {};
    if (!entries_->WD_GetRemoteDeviceName(*device, buffer)) return kCommErrDriver;
    name = FieldText(buffer, sizeof buffer);
    return kCommSuccess;
}

int TCommWidCommLoader::IsPaired(const std::string& address, bool& paired) {
    const auto device = TextAddress(address);
    if (!device) return kCommErrDriver;
    // Preset so that the caller has a defined value should the query fail without setting it. The
    // wrapper's own code is returned unchanged.
    paired = false;
    return entries_->WD_BondQuery(*device, paired);
}

int TCommWidCommLoader::EnumServices(const std::string& address, const TCommGuidBytes* uuid,
                                     std::vector<TCommBluetoothService>& services) {
    const auto device = TextAddress(address);
    if (!device) return kCommErrDriver;
    std::vector<TCommVendorService> found;
    int result;
    {
        // Covers the search alone; copying the results needs no lock, because found belongs to
        // this call.
        std::lock_guard<std::mutex> lock(searchLock_);
        result = WidcommEnumServices(*entries_, *device, uuid, found);
    }
    if (result != kCommSuccess) return result;
    services.clear();
    for (const auto& v : found) services.push_back(ServiceOf(v));
    return kCommSuccess;
}

}  // namespace qmx
