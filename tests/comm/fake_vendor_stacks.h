// In-process stand-ins of the vendor stacks' entries. Each plays its stack
// as far as the client's paths rely on it: the virtual port is a
// pseudo-terminal registered under the port number, so the child serial
// connection is the library's real one. Everything a test may look at is
// guarded by the fake's lock.
#pragma once

#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "comm/comm_vendor_stacks_p.h"

namespace qmx::test {

// A pseudo-terminal: the library opens the slave by name, the test talks on
// the master.
struct TVendorPty {
    // If openpty fails, path stays empty and both descriptors stay -1, which is how a test can
    // tell.
    TVendorPty() {
        char name[128];
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
        // The library opens its own descriptor; the test's would keep the
        // line from hanging up.
        if (slave >= 0) ::close(slave);
    }
    ~TVendorPty() {
        if (master >= 0) ::close(master);
    }
    int master = -1, slave = -1;
    std::string path;
};

// A gate a fake's call waits at until the test opens it.
class TGate {
public:
    // There is no way to close the gate again: once open, later calls to Wait pass straight
    // through.
    void Open() {
        {
            std::lock_guard<std::mutex> lock(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
    // entered_ is set before blocking and stays set, so a test can poll Entered() to learn that
    // the call has arrived, do its work while the call is held, and then call Open.
    void Wait() {
        std::unique_lock<std::mutex> lock(m_);
        entered_ = true;
        cv_.notify_all();
        cv_.wait(lock, [&] { return open_; });
    }
    bool Entered() {
        std::lock_guard<std::mutex> lock(m_);
        return entered_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
    bool entered_ = false;
};

// Inputs such as PortIndex, Result and Devices are set by the test, and calls are recorded for it
// to inspect. The registered callbacks are only stored: no method here fires them, so a test that
// wants an event fetches the callback and calls it itself.
class TFakeBlueSoleil : public IBlueSoleilEntries {
public:
    bool Load() override { return true; }
    void Unload() override {}
    uint32_t InitializeLibrary() override { return 1; }
    void StartBluetooth() override {}
    uint32_t IsBluetoothReady(uint32_t) override { return Ready.load() ? 1 : 0; }
    // The status event fills Status; every other event number fills Connection. A second
    // registration replaces the first.
    uint32_t RegisterCallback(uint8_t event, TCallback callback) override {
        std::lock_guard<std::mutex> lock(Mutex);
        (event == kBlueSoleilEventStatus ? Status : Connection) = std::move(callback);
        return 1;
    }
    void UnregisterCallback(uint8_t event) override {
        std::lock_guard<std::mutex> lock(Mutex);
        (event == kBlueSoleilEventStatus ? Status : Connection) = nullptr;
    }
    void UninitializeLibrary() override {}
    uint32_t ConnectSPPExService(TBlueSoleilDeviceRecord& device, TBlueSoleilSppRecord& spp,
                                 uint32_t& handle) override {
        // The gate and the handle are taken under the lock, but the wait happens after releasing
        // it. Waiting with Mutex held would block the test's own calls, such as TakeDisconnects,
        // and a second connect.
        TGate* gate;
        {
            std::lock_guard<std::mutex> lock(Mutex);
            // The address is copied in the record's own byte order, so a test has to compare it
            // with that order and not with the text order used in Devices.
            Connects.push_back({std::vector<uint8_t>(device.Address, device.Address + 6), spp.Channel});
            gate = Hang ? Hang : nullptr;
            Hang = nullptr;  // only the first call hangs
            // A handle is given out even when Result is a failure: the first call gets 100, the
            // next 101.
            handle = NextHandle++;
        }
        if (gate) gate->Wait();
        // PortIndex and Result are read after the gate, so a test may change the outcome while the
        // call is held.
        spp.PortIndex = PortIndex;
        return Result.load();
    }
    uint32_t GetConnectInfo(uint32_t, uint8_t& portIndex) override {
        portIndex = 0;  // the SPP record's index stands
        return 1;
    }
    uint32_t DisconnectSPPExService(uint32_t handle) override {
        std::lock_guard<std::mutex> lock(Mutex);
        Disconnects.push_back(handle);
        return 1;
    }
    // Empties the list as it returns it, so each call gives only the handles disconnected since
    // the one before.
    std::vector<uint32_t> TakeDisconnects() {
        std::lock_guard<std::mutex> lock(Mutex);
        return std::exchange(Disconnects, {});
    }
    // Returns a copy, so the test runs the callback without holding Mutex; a callback that came
    // back into this fake under the lock would deadlock.
    TCallback ConnectionCallback() {
        std::lock_guard<std::mutex> lock(Mutex);
        return Connection;
    }

    // ---- discovery
    uint32_t InquireDevices(uint8_t mode, uint8_t, uint32_t& size, TBlueSoleilDeviceRecord* buffer) override {
        // The wait below releases this lock, which is what lets CancelInquiry and Inquiring in
        // while an inquiry hangs.
        std::unique_lock<std::mutex> lock(Mutex);
        InquiryModes.push_back(mode);
        inquiring_ = true;
        DiscoveryCv.notify_all();
        if (HangInquiry) DiscoveryCv.wait(lock, [&] { return cancelled_; });
        inquiring_ = false;
        // cancelled_ is not reset anywhere, so after one cancelled inquiry later ones on the same
        // fake return 0 too. size and buffer are left untouched on this path.
        if (cancelled_) return 0;
        if (InquiryResult != kBlueSoleilSuccess) return InquiryResult;
        // size is a byte count both ways: the room in buffer on entry, the bytes filled on return.
        // With room for two records and three Devices, n is 2 and the third device is dropped.
        const size_t n = std::min<size_t>(Devices.size(), size / sizeof(TBlueSoleilDeviceRecord));
        // The record holds the address in reverse of the text order: the last byte of Devices[i]
        // goes to Address[0], the first to Address[5].
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < 6; ++k) buffer[i].Address[k] = Devices[i][5 - k];
        // An override changes only the reported size, not the records written; 0 means that the
        // true size is reported.
        size = SizeOverride ? SizeOverride : static_cast<uint32_t>(n * sizeof(TBlueSoleilDeviceRecord));
        return kBlueSoleilSuccess;
    }
    // Counts every call, but cancels only an inquiry that is running. A cancel that comes early
    // therefore does not spoil the inquiry after it.
    void CancelInquiry() override {
        std::lock_guard<std::mutex> lock(Mutex);
        ++Cancels;
        if (inquiring_) cancelled_ = true;
        DiscoveryCv.notify_all();
    }
    bool Inquiring() {
        std::lock_guard<std::mutex> lock(Mutex);
        return inquiring_;
    }
    uint32_t GetRemoteDeviceInfo(uint32_t mask, TBlueSoleilRemoteDeviceInfo& info) override {
        std::lock_guard<std::mutex> lock(Mutex);
        TCommBluetoothAddress a;
        // Turns the record's order back into text order, as Names and Paired are keyed that way.
        for (int k = 0; k < 6; ++k) a[k] = info.Address[5 - k];
        auto it = Names.find(a);
        // The caller must have set Size to 132. A device without an entry in Names fails here even
        // if it is in Paired, so a paired device needs a name entry as well.
        if (info.Size != 132 || it == Names.end()) return 0;
        // Copies no terminator and cuts a long name at the field's size, so a name that fills the
        // field has no NUL after it.
        if (mask & kBlueSoleilInfoName)
            std::memcpy(info.Name, it->second.data(), std::min(it->second.size(), sizeof info.Name));
        if (mask & kBlueSoleilInfoPaired) info.Paired = Paired.count(a) ? 1 : 0;
        return kBlueSoleilSuccess;
    }
    uint32_t BrowseServices(TBlueSoleilDeviceRecord&, int32_t refresh, uint32_t& size,
                            TBlueSoleilBrowseRecord* buffer) override {
        // Any refresh value other than -1 fails just as BrowseOk = false does, which makes a wrong
        // argument from the client show up as a failed browse.
        if (refresh != -1 || !BrowseOk) return 0;
        const size_t n = std::min<size_t>(Browse.size(), size / sizeof(TBlueSoleilBrowseRecord));
        for (size_t i = 0; i < n; ++i) {
            buffer[i].ServiceClass = Browse[i].first;
            std::snprintf(buffer[i].Name, sizeof buffer[i].Name, "%s", Browse[i].second.c_str());
        }
        size = static_cast<uint32_t>(n * sizeof(TBlueSoleilBrowseRecord));
        return kBlueSoleilSuccess;
    }
    // A serial service for the classes in SppChannels (keyed by the UUID's
    // first 32 bits, big endian).
    uint32_t SearchSPPExServices(TBlueSoleilDeviceRecord&, uint32_t& size, TBlueSoleilSppRecord& spp) override {
        // Only the first four UUID bytes select the service. Bytes 00 00 11 01 give 0x1101, so
        // Handle becomes 0x11101 and Name "SPP 4353".
        const uint32_t cls = uint32_t(spp.ServiceUuid[0]) << 24 | uint32_t(spp.ServiceUuid[1]) << 16 |
            uint32_t(spp.ServiceUuid[2]) << 8 | spp.ServiceUuid[3];
        auto it = SppChannels.find(cls);
        // A size other than 156 is refused in the same way as a class that is not in the map; spp
        // is then left unchanged.
        if (size != 156 || it == SppChannels.end()) return 0;
        spp.Channel = it->second;
        spp.Handle = 0x10000 + cls;
        std::snprintf(spp.Name, sizeof spp.Name, "SPP %u", unsigned(cls));
        return kBlueSoleilSuccess;
    }
    std::vector<TCommBluetoothAddress> Devices;  // text order
    std::map<TCommBluetoothAddress, std::string> Names;
    std::set<TCommBluetoothAddress> Paired;
    std::vector<std::pair<uint16_t, std::string>> Browse;
    bool BrowseOk = true;
    std::map<uint32_t, uint8_t> SppChannels;
    std::vector<uint8_t> InquiryModes;
    uint32_t InquiryResult = kBlueSoleilSuccess;
    uint32_t SizeOverride = 0;  // a filled size the stack gets wrong
    bool HangInquiry = false;
    int Cancels = 0;
    std::condition_variable DiscoveryCv;
    // Both flags are guarded by Mutex, with DiscoveryCv signalled when an inquiry starts or is
    // cancelled.
    bool inquiring_ = false, cancelled_ = false;
    // ---- end of discovery

    struct TConnect {
        std::vector<uint8_t> Address;  // as the device record holds it
        uint8_t Channel;
    };
    std::mutex Mutex;
    std::atomic<bool> Ready{true};
    std::atomic<uint32_t> Result{kBlueSoleilSuccess};
    uint8_t PortIndex = 0;
    // Not owned: the gate has to outlive the call that waits at it. The next connect takes it and
    // clears the pointer.
    TGate* Hang = nullptr;
    uint32_t NextHandle = 100;
    std::vector<TConnect> Connects;
    std::vector<uint32_t> Disconnects;
    TCallback Status, Connection;
};

// Stack calls that finish by message post their messages to the client's window before they
// return, so the client may see the end of an operation while still inside the call that began it.
// Most calls also leave a line of text in Calls, from which a test checks order and arguments.
class TFakeToshiba : public IToshibaEntries {
public:
    // Keeps a reference to the caller's pointer, not its value, so the windows object may be
    // created after the fake. The pointer variable itself must outlive the fake and be set before
    // a call that posts.
    explicit TFakeToshiba(TMessageWindows*& windows) : windows_(windows) {}
    bool Load() override { return true; }
    void Unload() override {}
    bool LoadHeadset() override { return false; }
    bool LoadHandsFree() override { return false; }
    void UnloadHeadset() override {}
    void UnloadHandsFree() override {}
    bool BtOpenAPI(TWindowHandle window, const std::string&, uint32_t&) override {
        BindingWindow = window;
        return true;
    }
    bool BtCloseAPI(uint32_t&) override { return true; }
    bool BtNotifyEvent(uint32_t mask, TWindowHandle, uint32_t msg, uint32_t&) override {
        Log("notify " + std::to_string(mask) + " " + std::to_string(msg));
        return true;
    }
    bool BtGetLocalInfo2(uint8_t (&)[30], uint32_t&) override { return LocalInfo; }
    bool HsOpenAPI(TWindowHandle, uint32_t&) override { return false; }
    bool HsCloseAPI(uint32_t&) override { return true; }
    bool HfOpenAPI(TWindowHandle, uint32_t&) override { return false; }
    bool HfCloseAPI(uint32_t&) override { return true; }
    bool BtConnectSDP(const TCommBluetoothAddress&, uint16_t& sdp, uint32_t&, TWindowHandle window,
                      uint32_t msg) override {
        sdp = 9;
        windows_->Post(window, msg, 0x700001);  // progress, then the end
        windows_->Post(window, msg, kToshibaSdpConnected);
        return true;
    }
    bool BtServiceSearchAttribute2(uint16_t, const TCommGuidBytes&, uint32_t mask, uint32_t&, TWindowHandle window,
                                   uint32_t msg) override {
        Log("search " + std::to_string(mask));
        // Holds the search before its end is posted, so a test can act while the client is still
        // waiting for the answer.
        if (SearchGate) SearchGate->Wait();
        windows_->Post(window, msg, kToshibaSearchDone);
        // Set after the post, so once SearchDone() is true the message has already been handed
        // over.
        searchDone_ = true;
        return true;
    }
    bool BtAnalyzeServiceAttributeLists2(uint16_t, std::vector<TToshibaServiceRecord>& records, uint32_t&) override {
        // Records replaces the caller's list as a whole; without it, one default record carrying
        // ServiceChannel is appended.
        if (!Records.empty()) {
            records = Records;
            return true;
        }
        TToshibaServiceRecord r;
        r.Channel = ServiceChannel;
        records.push_back(r);
        return true;
    }
    void BtDisconnectSDP(uint16_t, uint32_t&) override { Log("sdp closed"); }
    // Each attempt is noted, also the refused ones, so Creates shows the order in which ports were
    // tried. Success does not take the name out of FreePorts, so the same port can be created
    // again.
    bool BtCreateCOMM(const std::string& name, uint32_t, uint32_t, uint32_t&) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Creates.push_back(name);
        return FreePorts.count(name) > 0;
    }
    bool BtConnectCOMM2(const std::string& name, const TCommBluetoothAddress&, uint8_t channel, uint32_t mode,
                        uint16_t& handle, uint32_t security, uint32_t&, TWindowHandle window, uint32_t msg,
                        uint32_t) override {
        // Channel, mode and security follow the port name in that order: "COM7", 5, 1 and 0 are
        // logged as "connect COM7 5 1 0".
        Log("connect " + name + " " + std::to_string(channel) + " " + std::to_string(mode) + " " +
            std::to_string(security));
        handle = 3;
        windows_->Post(window, msg, kToshibaConnectStarted);
        windows_->Post(window, msg, kToshibaConnectEnded);
        return true;
    }
    bool BtNotifyCOMM(const std::string& name, uint32_t what, const TCommBluetoothAddress&, uint16_t, uint32_t&,
                      TWindowHandle, uint32_t msg, uint32_t) override {
        Log("link events " + name + " " + std::to_string(what) + " " + std::to_string(msg));
        return true;
    }
    bool BtDisconnectCOMM(const std::string& name, uint32_t&) override {
        Log("disconnect " + name);
        return true;
    }
    bool BtDestroyCOMM(const std::string& name, uint32_t&) override {
        Log("destroy " + name);
        return true;
    }

    // Takes mutex_, which is not recursive, so it must not be called by a method that already
    // holds it.
    void Log(std::string s) {
        std::lock_guard<std::mutex> lock(mutex_);
        Calls.push_back(std::move(s));
    }
    std::vector<std::string> TakeCalls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(Calls, {});
    }
    bool SearchDone() const { return searchDone_.load(); }

    // ---- discovery
    static TToshibaDeviceEntry Entry(const TCommBluetoothAddress& a) {
        // The address keeps its order here, unlike in the BlueSoleil records, where it is
        // reversed.
        TToshibaDeviceEntry e;
        std::copy(a.begin(), a.end(), e.Address);
        return e;
    }
    bool BtGetRemoteDeviceList2(uint32_t mode, std::vector<TToshibaDeviceEntry>& list, uint32_t&) override {
        Log("list " + std::to_string(mode));
        // Checked after logging, so a failed request still shows in Calls. Any mode other than the
        // paired one gets Known.
        if (!ListsOk) return false;
        list.clear();
        for (const auto& a : mode == kToshibaListPaired ? Paired : Known) list.push_back(Entry(a));
        return true;
    }
    bool BtDiscoverRemoteDevice2(std::vector<TToshibaDeviceEntry>& found, uint32_t&, TWindowHandle window,
                                 uint32_t msg) override {
        Log("discover " + std::to_string(msg));
        if (HangDiscovery) {
            discovering_ = true;
            return true;  // reports nothing until cancelled
        }
        // The list is filled before the messages are posted, so it is complete when the client
        // handles the end. A timeout delivers the same devices and differs only in the last
        // message.
        for (const auto& a : Found) found.push_back(Entry(a));
        windows_->Post(window, msg, 0x600001);
        windows_->Post(window, msg, DiscoveryTimesOut ? kToshibaDiscoveryTimeout : kToshibaDiscoveryDone);
        return true;
    }
    // Only logs the call: no message is posted, and discovering_ stays true after a held
    // discovery.
    bool BtCancelDiscoverRemoteDevice(uint32_t&) override {
        Log("cancel");
        return true;
    }
    bool BtGetRemoteName(const TCommBluetoothAddress& address, char (&name)[250], uint32_t&) override {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = Names.find(address);
        if (it == Names.end()) return false;
        // As many bytes as fit are copied, without a terminator; the rest of name keeps what the
        // caller had in it.
        std::memcpy(name, it->second.data(), std::min(it->second.size(), sizeof name));
        return true;
    }
    bool Discovering() const { return discovering_.load(); }
    std::vector<TCommBluetoothAddress> Known, Found, Paired;
    std::map<TCommBluetoothAddress, std::string> Names;
    std::vector<TToshibaServiceRecord> Records;  // what the analysis gives (empty: one on ServiceChannel)
    bool ListsOk = true;
    bool HangDiscovery = false;
    bool DiscoveryTimesOut = false;
    std::atomic<bool> discovering_{false};
    // ---- end of discovery

    bool LocalInfo = true;
    TWindowHandle BindingWindow = 0;  // where the stack's notices go
    std::set<std::string> FreePorts;
    std::vector<std::string> Creates;
    uint8_t ServiceChannel = 5;
    TGate* SearchGate = nullptr;

private:
    TMessageWindows*& windows_;
    // Guards Calls and the additions to Creates; the settings that tests fill in are read mostly
    // without it, so they belong before the client starts.
    std::mutex mutex_;
    std::vector<std::string> Calls;
    std::atomic<bool> searchDone_{false};
};

// The connect result and the inquiry's findings travel as window messages, while the other calls
// answer directly. Counters and flags that a test may poll during a run are atomic; the recorded
// open arguments and written bytes are changed under mutex_.
class TFakeWidcomm : public IWidcommEntries {
public:
    explicit TFakeWidcomm(TMessageWindows*& windows) : windows_(windows) {}
    bool StackInstalled() override { return Installed; }
    bool LoadWrapper() override {
        ++WrapperLoads;
        return true;
    }
    void UnloadWrapper() override {}
    bool WD_Init(TWindowHandle, const std::string& version) override {
        ++Inits;
        Version = version;
        return true;
    }
    void WD_Uninit() override {}
    bool WD_IsDeviceReady() override { return Ready.load(); }
    bool WD_EnumServices(const TCommBluetoothAddress&, const TCommGuidBytes*, TWidcommServiceBuffer& buffer) override {
        // An override alters the count alone: with Channels {1, 2} and an override of 9, Count
        // says 9 but just two entries are filled. The loop does not check the room in Entries, so
        // Channels must fit it.
        buffer.Count = CountOverride ? CountOverride : static_cast<uint32_t>(Channels.size());
        for (size_t i = 0; i < Channels.size(); ++i) {
            buffer.Entries[i].Channel = Channels[i];
            std::snprintf(buffer.Entries[i].Name, sizeof buffer.Entries[i].Name, "Port %d", Channels[i]);
        }
        return true;
    }
    uint32_t WD_CreateRfCommClient(TWindowHandle window) override {
        // The open call gets no window, so this one is kept for its result message; a client has
        // to be created before it is opened.
        window_ = window;
        return 5;
    }
    int32_t WD_OpenRfCommClient(uint32_t, const TCommBluetoothAddress&, uint8_t channel, const TCommGuidBytes&,
                                const std::string& name, int32_t authentication, int32_t encryption) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Stored before the result is posted, so a test that has seen the connection finds the
            // arguments here. Another open replaces them.
            Opened = {channel, authentication, encryption};
            OpenedName = name;
        }
        windows_->Post(window_, wmCommConnectResult, 0);
        return 0;
    }
    bool WD_WriteRfCommClient(uint32_t, const uint8_t* data, uint32_t size) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Successive writes are run together, so the boundaries between them are lost.
        Written.append(reinterpret_cast<const char*>(data), size);
        return true;
    }
    void WD_CloseRfCommClient(uint32_t) override { ++Closes; }
    void WD_DestroyRfCommClient(uint32_t) override { ++Destroys; }
    TWindowHandle ClientWindow() const { return window_.load(); }

    // ---- discovery
    int32_t WD_Discovery(TWindowHandle window, uint8_t, int32_t cache) override {
        DiscoveryCache = cache;
        if (DiscoveryResult != 0) return DiscoveryResult;
        // Set once an inquiry has been accepted and not cleared afterwards, so it tells that one
        // has begun, not that one is still running.
        discovering_ = true;
        if (HangDiscovery) return 0;
        // The array lives in the fake until the next inquiry.
        discovered_.clear();
        // The addresses lie back to back without separators. The message carries the number of
        // devices, not bytes: two six-byte addresses fill 12 bytes and are posted with a count of
        // 2.
        for (const auto& a : Devices) discovered_.insert(discovered_.end(), a.begin(), a.end());
        windows_->Post(window, wmCommInquiryStarted);
        windows_->Post(window, wmCommWidcommDevices, reinterpret_cast<uintptr_t>(discovered_.data()),
                       static_cast<intptr_t>(Devices.size()));
        return 0;
    }
    // Only counts: an inquiry that hangs gets no closing message from it.
    void WD_Terminate() override { ++Terminates; }
    bool WD_GetRemoteDeviceName(const TCommBluetoothAddress& address, char (&name)[248]) override {
        auto it = Names.find(address);
        if (it == Names.end()) return false;
        std::memcpy(name, it->second.data(), std::min(it->second.size(), sizeof name));
        return true;
    }
    int32_t WD_BondQuery(const TCommBluetoothAddress& address, bool& paired) override {
        // Filled even when BondResult is an error, so a test can check that the client looks at
        // the result before the flag.
        paired = Paired.count(address) > 0;
        return BondResult;
    }
    bool Discovering() const { return discovering_.load(); }
    std::vector<TCommBluetoothAddress> Devices;
    std::map<TCommBluetoothAddress, std::string> Names;
    std::set<TCommBluetoothAddress> Paired;
    int32_t DiscoveryResult = 0;
    int32_t DiscoveryCache = 1;
    int32_t BondResult = 0;
    bool HangDiscovery = false;
    std::atomic<int> Terminates{0};
    std::atomic<bool> discovering_{false};
    std::vector<uint8_t> discovered_;
    // ---- end of discovery

    bool Installed = true;
    std::atomic<bool> Ready{true};
    std::atomic<int> Inits{0}, Closes{0}, Destroys{0}, WrapperLoads{0};
    std::string Version;
    std::vector<uint8_t> Channels{1, 2};
    uint32_t CountOverride = 0;  // a count the wrapper gets wrong
    std::mutex mutex_;
    std::vector<int32_t> Opened;
    std::string OpenedName;
    std::string Written;

private:
    TMessageWindows*& windows_;
    // Atomic because ClientWindow() may be called from the test's thread while the client creates
    // its window on another.
    std::atomic<TWindowHandle> window_{0};
};

}  // namespace qmx::test
