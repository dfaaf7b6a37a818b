// The converter driver: device list, handles and the calls on them. The
// backends (tty, libftdi1) do the device work; here live the handle table
// and the rules every backend shares.
#include "platform/devices/ftdevice.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/devices/ftdevice_backend_p.h"

namespace qmx {

using namespace ftdev;

namespace ftdev {

// Identifies the device across enumerations: an open handle keeps this key, and
// FT_GetDeviceInfoList compares it with the listed entries to mark them opened. Bus 1, address 4
// gives "usb:1:4".
std::string TDeviceEntry::Key() const {
    if (Kind == TBackendKind::Tty) return "tty:" + Path;
    return "usb:" + std::to_string(Bus) + ":" + std::to_string(Address);
}

// Shortens UTF-8 text to at most maxBytes without splitting a character. "aé" is 3 bytes; with
// maxBytes 2 the byte at index 2 is a continuation byte, so n steps back to 1 and "a" is left.
std::string CutText(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t n = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

}  // namespace ftdev

namespace {

// One open device. Calls hold a share of it and count themselves busy, so
// FT_Close can wake them and wait until none is left before the device is
// closed; a handle value is never used twice, so a stale one is refused.
struct THandle {
    // Stays set while Busy is above 0; Close resets it only after the last call has left.
    std::unique_ptr<IChannel> Channel;
    std::string Key;
    std::mutex Mutex;
    std::condition_variable Idle;
    // Busy and Closing are guarded by this handle's Mutex, not by the driver's.
    int Busy = 0;
    bool Closing = false;
    // Atomic because FT_SetTimeouts may store a value while another thread is starting a read or
    // write on the same handle.
    std::atomic<uint32_t> ReadTimeoutMs{0};  // 0: no limit
    std::atomic<uint32_t> WriteTimeoutMs{0};  // 0: no limit
};

}  // namespace

struct TFtDriver::Impl {
    std::mutex Mutex;  // guards everything below
    std::string SysfsRoot = "/sys";
    bool UseLibFtdi = true;
    std::vector<TExtraDevice> Extra;
    std::vector<TDeviceEntry> Snapshot;  // the list of the last FT_CreateDeviceInfoList
    bool HaveSnapshot = false;
    // Shared ownership lets Close take the entry out of the table while calls still running keep
    // the handle alive.
    std::map<uintptr_t, std::shared_ptr<THandle>> Handles;
    // Starts at 1 and only counts up, so a null FT_HANDLE never matches an entry.
    uintptr_t NextHandle = 1;

    // sysfs ttys, then converters only libftdi1 reaches, then configured ones.
    std::vector<TDeviceEntry> Enumerate() {
        std::string root;
        bool useLibFtdi;
        std::vector<TExtraDevice> extra;
        {
            // The settings are copied out so that the Mutex is not held while devices are being
            // looked up; calls on open handles need it too.
            std::lock_guard lock(Mutex);
            root = SysfsRoot;
            useLibFtdi = UseLibFtdi;
            extra = Extra;
        }
        std::vector<TDeviceEntry> list = EnumerateSysfsTty(root);
        if (useLibFtdi) {
            std::vector<TDeviceEntry> usb = EnumerateLibFtdi(list);
            list.insert(list.end(), usb.begin(), usb.end());
        }
        for (const TExtraDevice& x : extra) {
            // A configured path that is not there now is left out, and is looked for again at the
            // next enumeration.
            if (!ExtraDevicePresent(x.Path)) continue;
            TDeviceEntry e;
            e.Kind = TBackendKind::Tty;
            e.Path = x.Path;
            e.Description = CutText(x.Description, kDescriptionMax);
            e.SerialNumber = CutText(x.SerialNumber, kSerialMax);
            list.push_back(std::move(e));
        }
        return list;
    }

    // A share of the handle marked busy, or null for an unknown or closing one.
    std::shared_ptr<THandle> Acquire(FT_HANDLE handle) {
        std::shared_ptr<THandle> h;
        {
            std::lock_guard lock(Mutex);
            auto it = Handles.find(reinterpret_cast<uintptr_t>(handle));
            if (it == Handles.end()) return nullptr;
            h = it->second;
        }
        // The two locks are taken one after the other, never nested. Close may get in between and
        // take the handle out of the table, so Closing has to be checked again here before Busy is
        // raised.
        std::lock_guard lock(h->Mutex);
        if (h->Closing) return nullptr;
        ++h->Busy;
        return h;
    }

    static void Release(THandle& h) {
        std::lock_guard lock(h.Mutex);
        if (--h.Busy == 0) h.Idle.notify_all();
    }

    // Runs fn(handle) as one call in progress.
    template <class Fn>
    FT_STATUS Call(FT_HANDLE handle, Fn fn) {
        // fn runs with neither mutex held, which is what lets a read and a write overlap on one
        // handle. It must not throw, since Release is reached only when it returns.
        std::shared_ptr<THandle> h = Acquire(handle);
        if (!h) return FT_INVALID_HANDLE;
        FT_STATUS s = fn(*h);
        Release(*h);
        return s;
    }

    // The order matters. Erasing the entry first makes a second close return FT_INVALID_HANDLE;
    // setting Closing before Cancel keeps out a call that had already found the handle; the wait
    // gives up h->Mutex, so that Release can count Busy down to 0.
    FT_STATUS Close(uintptr_t id) {
        std::shared_ptr<THandle> h;
        {
            std::lock_guard lock(Mutex);
            auto it = Handles.find(id);
            if (it == Handles.end()) return FT_INVALID_HANDLE;
            h = std::move(it->second);
            Handles.erase(it);
        }
        std::unique_lock lock(h->Mutex);
        h->Closing = true;
        h->Channel->Cancel();
        h->Idle.wait(lock, [&] { return h->Busy == 0; });
        h->Channel.reset();  // the device is closed here, with no call in it
        return FT_OK;
    }
};

TFtDriver::TFtDriver() : impl_(std::make_unique<Impl>()) {}

TFtDriver::~TFtDriver() {
    // The ids are collected first because Close locks the same Mutex and erases from the map being
    // walked.
    std::vector<uintptr_t> open;
    {
        std::lock_guard lock(impl_->Mutex);
        for (auto& [id, h] : impl_->Handles) open.push_back(id);
    }
    for (uintptr_t id : open) impl_->Close(id);
}

void TFtDriver::SetExtraDevices(std::vector<TExtraDevice> devices) {
    std::lock_guard lock(impl_->Mutex);
    impl_->Extra = std::move(devices);
}

std::vector<TExtraDevice> TFtDriver::ExtraDevicesFromEnvironment() {
    std::vector<TExtraDevice> out;
    const char* env = std::getenv("QMX_EXTRA_DEVICES");
    if (!env) return out;
    std::string text = env;
    size_t pos = 0;
    // With "a=b;c=d" the first pass takes "a=b" and moves pos to 4, the second takes "c=d" and
    // moves it to 8, past the size of 7, which ends the loop. Empty items, as after a trailing
    // ';', have no '=' and are skipped.
    while (pos <= text.size()) {
        size_t end = text.find(';', pos);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(pos, end - pos);
        pos = end + 1;
        size_t eq = item.find('=');
        // The path ends at the first '='; the description may hold more.
        if (eq == std::string::npos || eq == 0) continue;
        // The serial number stays empty, so these devices can be opened by description only.
        out.push_back({item.substr(0, eq), item.substr(eq + 1), {}});
    }
    return out;
}

void TFtDriver::SetSysfsRoot(std::string root) {
    std::lock_guard lock(impl_->Mutex);
    impl_->SysfsRoot = std::move(root);
}

void TFtDriver::SetUseLibFtdi(bool use) {
    std::lock_guard lock(impl_->Mutex);
    impl_->UseLibFtdi = use;
}

FT_STATUS TFtDriver::FT_CreateDeviceInfoList(uint32_t* numDevs) {
    if (!numDevs) return FT_INVALID_PARAMETER;
    // Runs before the lock is taken, because Enumerate locks the same non-recursive Mutex.
    std::vector<TDeviceEntry> list = impl_->Enumerate();
    std::lock_guard lock(impl_->Mutex);
    impl_->Snapshot = std::move(list);
    impl_->HaveSnapshot = true;
    *numDevs = uint32_t(impl_->Snapshot.size());
    return FT_OK;
}

// Copies the list of the last FT_CreateDeviceInfoList, so an array sized by
// its count always holds it, however the devices changed since.
FT_STATUS TFtDriver::FT_GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE* list, uint32_t* numDevs) {
    if (!list || !numDevs) return FT_INVALID_PARAMETER;
    bool have;
    {
        // Held only for this look: FT_CreateDeviceInfoList, called below when there is no list
        // yet, takes the Mutex itself.
        std::lock_guard lock(impl_->Mutex);
        have = impl_->HaveSnapshot;
    }
    if (!have) {
        uint32_t n = 0;
        if (FT_STATUS s = FT_CreateDeviceInfoList(&n); s != FT_OK) return s;
    }
    std::lock_guard lock(impl_->Mutex);
    const std::vector<TDeviceEntry>& snap = impl_->Snapshot;
    for (size_t i = 0; i < snap.size(); ++i) {
        // Starts zeroed, so a text shorter than its field is followed by zero bytes and an
        // unopened device has Flags 0 and a null ftHandle.
        FT_DEVICE_LIST_INFO_NODE node{};
        const TDeviceEntry& e = snap[i];
        node.Type = e.Type;
        node.ID = e.Id;
        node.LocId = e.LocId;
        std::memcpy(node.SerialNumber, e.SerialNumber.data(), std::min(e.SerialNumber.size(), kSerialMax));
        std::memcpy(node.Description, e.Description.data(), std::min(e.Description.size(), kDescriptionMax));
        // The opened mark comes from the live handle table, not from the snapshot, so it also
        // shows devices opened or closed since the list was made. If several handles share a key,
        // the highest id is reported.
        for (auto& [id, h] : impl_->Handles) {
            if (h->Key == e.Key()) {
                node.Flags |= 1;  // opened
                node.ftHandle = reinterpret_cast<FT_HANDLE>(id);
            }
        }
        list[i] = node;
    }
    *numDevs = uint32_t(snap.size());
    return FT_OK;
}

// Opens the first device whose description or serial number equals the zero-terminated text in
// arg. The flags are compared as whole values, so both bits together (3) are refused. On any
// failure after the null check, *handle is null.
FT_STATUS TFtDriver::FT_OpenEx(const void* arg, uint32_t flags, FT_HANDLE* handle) {
    if (!arg || !handle) return FT_INVALID_PARAMETER;
    *handle = nullptr;
    if (flags != FT_OPEN_BY_DESCRIPTION && flags != FT_OPEN_BY_SERIAL_NUMBER) return FT_INVALID_PARAMETER;
    const std::string wanted = static_cast<const char*>(arg);
    // A fresh enumeration rather than the snapshot, so a device plugged in since the last list is
    // found without listing again.
    std::vector<TDeviceEntry> list = impl_->Enumerate();
    const TDeviceEntry* match = nullptr;
    for (const TDeviceEntry& e : list) {
        const std::string& have = flags == FT_OPEN_BY_DESCRIPTION ? e.Description : e.SerialNumber;
        // Devices without the text asked for are passed over, so an empty arg finds nothing.
        if (!have.empty() && have == wanted) {
            match = &e;
            break;
        }
    }
    if (!match) return FT_DEVICE_NOT_FOUND;

    std::unique_ptr<IChannel> channel;
    FT_STATUS s = match->Kind == TBackendKind::Tty ? OpenTty(match->Path, &channel) : OpenLibFtdi(*match, &channel);
    if (s != FT_OK) return s;
    auto h = std::make_shared<THandle>();
    h->Channel = std::move(channel);
    h->Key = match->Key();
    // Locked only once the channel is open, so a slow open does not hold up other handles, and the
    // id is published with its channel already in place.
    std::lock_guard lock(impl_->Mutex);
    uintptr_t id = impl_->NextHandle++;
    impl_->Handles.emplace(id, std::move(h));
    *handle = reinterpret_cast<FT_HANDLE>(id);
    return FT_OK;
}

FT_STATUS TFtDriver::FT_Close(FT_HANDLE handle) { return impl_->Close(reinterpret_cast<uintptr_t>(handle)); }

FT_STATUS TFtDriver::FT_Purge(FT_HANDLE handle, uint32_t mask) {
    // Each bit is tested by itself: mask 3 purges both directions, and other bits are ignored.
    return impl_->Call(
        handle, [&](THandle& h) { return h.Channel->Purge((mask & FT_PURGE_RX) != 0, (mask & FT_PURGE_TX) != 0); });
}

FT_STATUS TFtDriver::FT_SetDtr(FT_HANDLE handle) {
    return impl_->Call(handle, [&](THandle& h) { return h.Channel->SetDtr(true); });
}

FT_STATUS TFtDriver::FT_ClrDtr(FT_HANDLE handle) {
    return impl_->Call(handle, [&](THandle& h) { return h.Channel->SetDtr(false); });
}

FT_STATUS TFtDriver::FT_SetBaudRate(FT_HANDLE handle, uint32_t baud) {
    return impl_->Call(handle, [&](THandle& h) { return h.Channel->SetBaudRate(baud); });
}

FT_STATUS TFtDriver::FT_SetDataCharacteristics(FT_HANDLE handle, uint8_t wordLength, uint8_t stopBits, uint8_t parity) {
    // Checked inside the call, so an unknown handle is reported before bad settings. stopBits
    // takes the codes 0 and 2, so 1 is refused; parity may be 0 to 4. The FT_STATUS cast gives
    // both returns the one type the lambda needs.
    return impl_->Call(handle, [&](THandle& h) {
        if ((wordLength != FT_BITS_7 && wordLength != FT_BITS_8) ||
            (stopBits != FT_STOP_BITS_1 && stopBits != FT_STOP_BITS_2) || parity > 4)
            return FT_STATUS(FT_INVALID_PARAMETER);
        return h.Channel->SetDataCharacteristics(wordLength, stopBits, parity);
    });
}

FT_STATUS TFtDriver::FT_SetTimeouts(FT_HANDLE handle, uint32_t readTimeoutMs, uint32_t writeTimeoutMs) {
    return impl_->Call(handle, [&](THandle& h) {
        // The values are kept here and handed to the channel with each later FT_Read or FT_Write;
        // 0 lifts the limit.
        h.ReadTimeoutMs = readTimeoutMs;
        h.WriteTimeoutMs = writeTimeoutMs;
        return FT_STATUS(FT_OK);
    });
}

FT_STATUS TFtDriver::FT_GetQueueStatus(FT_HANDLE handle, uint32_t* rxBytes) {
    if (!rxBytes) return FT_INVALID_PARAMETER;
    *rxBytes = 0;
    // The count was zeroed before this, so a refused handle leaves 0 and not an old value.
    return impl_->Call(handle, [&](THandle& h) { return h.Channel->QueueStatus(rxBytes); });
}

FT_STATUS TFtDriver::FT_Read(FT_HANDLE handle, void* buffer, uint32_t bytesToRead, uint32_t* bytesReturned) {
    if (!bytesReturned) return FT_INVALID_PARAMETER;
    *bytesReturned = 0;
    // A null buffer is accepted only together with a length of 0.
    if (!buffer && bytesToRead > 0) return FT_INVALID_PARAMETER;
    return impl_->Call(handle, [&](THandle& h) {
        return h.Channel->Read(static_cast<uint8_t*>(buffer), bytesToRead, h.ReadTimeoutMs, bytesReturned);
    });
}

FT_STATUS TFtDriver::FT_Write(FT_HANDLE handle, const void* buffer, uint32_t bytesToWrite, uint32_t* bytesWritten) {
    if (!bytesWritten) return FT_INVALID_PARAMETER;
    *bytesWritten = 0;
    if (!buffer && bytesToWrite > 0) return FT_INVALID_PARAMETER;
    // Counts as a call in progress of its own, so it may run beside a blocked FT_Read, and
    // FT_Close waits for both.
    return impl_->Call(handle, [&](THandle& h) {
        return h.Channel->Write(static_cast<const uint8_t*>(buffer), bytesToWrite, h.WriteTimeoutMs, bytesWritten);
    });
}

}  // namespace qmx
