/*
 * Runs three vendor Bluetooth stacks through interfaces of their entries and turns their notices
 * into window messages. Each loader loads its stack on the first Probe, keeps that answer until
 * Release, and undoes its setup there; the destructors call Release too. Connections register for
 * link notices, take turns at connecting through a slot, and hand connect threads that still run
 * to the loader, which joins them before it unloads. The entries made for this system fail at the
 * first load step, so a Probe on them ends at once. The service searches at the end work on the
 * entries directly and fill a common record.
 */
#include "comm/comm_vendor_stacks_p.h"

#include <algorithm>
#include <cstring>

#include "comm/comm_errors.h"

namespace qmx {

// ---------------------------------------------------------------- registry and slot

void TCommBlueSoleilConnections::Register(uint32_t handle, uint8_t kind, TWindowHandle window) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Duplicates are kept: an entry registered twice gets each of its notices twice.
    entries_.push_back({handle, kind, window});
}

// Takes out every entry of this kind and window, whatever its handle, so one call ends all
// registrations of a connection. No match is no error.
void TCommBlueSoleilConnections::Unregister(uint8_t kind, TWindowHandle window) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const TEntry& e) { return e.Kind == kind && e.Window == window; }),
                   entries_.end());
}

void TCommBlueSoleilConnections::Notice(TMessageWindows& windows, uint32_t handle, uint32_t type) {
    // The posts go out from a copy, so a stack thread never holds mutex_ while it posts. The price
    // is that an entry unregistered just after the copy can still get one late message, which its
    // window has to tolerate.
    std::vector<TEntry> copy;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        copy = entries_;
    }
    for (const TEntry& e : copy) {
        // Types 3 and 4 go by handle and ignore the kind; type 1 goes by kind, ignores the entry's
        // own handle and passes the reported one on. With entries of handles 5 and 6, type 3 for
        // handle 5 posts to the first only.
        if ((type == 3 || type == 4) && e.Handle == handle) windows.Post(e.Window, wmCommLinkEnded);
        // No client listens for the kind-1 notice; it never blocks a stack thread.
        else if (type == 1 && e.Kind == 1) windows.Post(e.Window, wmCommBlueSoleilConnection, handle);
    }
}

size_t TCommBlueSoleilConnections::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

bool TCommConnectSlot::Acquire(uint64_t token, const std::function<bool()>& cancelled) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Owner 0 means free, which is why NewToken starts at 1. cancelled() runs with mutex_ held, so
    // it must not call back into this slot.
    cv_.wait(lock, [&] { return owner_ == 0 || cancelled(); });
    // A free slot wins over a cancel: when both hold, the caller gets the slot and true, and so
    // has to release it.
    if (owner_ != 0) return false;
    owner_ = token;
    return true;
}

void TCommConnectSlot::Release(uint64_t token) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the present owner can free the slot. If attempt 5 gave up and released, and attempt
        // 6 then acquired, a late Release(5) finds owner 6 and changes nothing.
        if (owner_ != token) return;
        owner_ = 0;
    }
    cv_.notify_all();
}

// The empty locked block matters. A waiter holds mutex_ from testing its condition until it
// sleeps, so taking the lock once makes sure the notify can't fall between the two and be lost.
// The cancel condition must be set before this call.
void TCommConnectSlot::Wake() {
    { std::lock_guard<std::mutex> lock(mutex_); }
    cv_.notify_all();
}

// ---------------------------------------------------------------- BlueSoleil

TCommBlueSoleilLoader::TCommBlueSoleilLoader(std::unique_ptr<IBlueSoleilEntries> entries, TMessageWindows* windows)
    : entries_(std::move(entries)), windows_(windows) {}

TCommBlueSoleilLoader::~TCommBlueSoleilLoader() {
    Release();
    // Release joins attempts only while the library is loaded, so this catches those adopted at
    // other times. Destroying a thread that is still joinable would terminate the program.
    JoinAttempts(true);
}

bool TCommBlueSoleilLoader::Probe(TWindowHandle apiWindow) {
    if (created_) return available_.load();
    // Set before anything can fail, so a failed load is remembered as well and not tried again
    // until Release clears it.
    created_ = true;
    if (!entries_->Load()) return false;
    loaded_ = true;
    if (entries_->InitializeLibrary() == 0) {
        // apiWindow_ is still 0 here, so Release skips the callbacks and UninitializeLibrary,
        // which would have nothing to undo, and only unloads.
        Release();
        created_ = true;  // the next probe answers from this one
        return false;
    }
    // Stored before the callbacks are registered, because a status notice may arrive on a stack
    // thread at once and posts to this window.
    apiWindow_ = apiWindow;
    entries_->StartBluetooth();
    // The callbacks hold a plain this pointer, so they have to be unregistered before the loader
    // is gone; Release does that.
    auto connection = [this](uint32_t handle, uint32_t type) {
        if (windows_) connections_.Notice(*windows_, handle, type);
    };
    entries_->RegisterCallback(kBlueSoleilEventConnection3, connection);
    entries_->RegisterCallback(kBlueSoleilEventConnection7, connection);
    entries_->RegisterCallback(kBlueSoleilEventStatus, [this](uint32_t event, uint32_t) { StatusCallback(event); });
    available_ = entries_->IsBluetoothReady(0) != 0;
    return available_.load();
}

void TCommBlueSoleilLoader::StatusCallback(uint32_t event) {
    bool now;
    if (event == kBlueSoleilStatusStarted) now = true;
    else if (event == kBlueSoleilStatusStopped) now = false;
    else return;
    // exchange stores the new state and hands back the old one in one step, so two stack threads
    // reporting the same change post it once. Started while already available gives true == true
    // and posts nothing.
    if (available_.exchange(now) == now) return;  // only a change is reported
    if (windows_) windows_->Post(apiWindow_.load(), wmCommStack, 1, now ? 1 : 0);
}

// Blocks until the adopted attempts have ended, however long their stack calls take, so it must
// not run on one of those threads. A second call finds loaded_ false and just resets the flags.
void TCommBlueSoleilLoader::Release() {
    if (loaded_) {
        // A nonzero window shows that initialization succeeded. The callbacks go first, then the
        // window, then the library's own shutdown, the reverse of Probe.
        if (apiWindow_.load()) {
            for (uint8_t e : {kBlueSoleilEventStatus, kBlueSoleilEventConnection3, kBlueSoleilEventConnection7})
                entries_->UnregisterCallback(e);
            apiWindow_ = 0;
            entries_->UninitializeLibrary();
        }
        // Attempts still inside the stack end before the library goes.
        JoinAttempts(true);
        entries_->Unload();
    }
    loaded_ = false;
    created_ = false;
    available_ = false;
}

// Sweeps out the attempts that have ended before adding this one, so the list doesn't grow with
// each abandoned connect. finished must not be null, since the sweep reads it, and the thread must
// set it when its stack call is over.
void TCommBlueSoleilLoader::Adopt(std::thread attempt, std::shared_ptr<std::atomic<bool>> finished) {
    JoinAttempts(false);
    std::lock_guard<std::mutex> lock(attemptsLock_);
    attempts_.push_back({std::move(attempt), std::move(finished)});
}

void TCommBlueSoleilLoader::JoinAttempts(bool all) {
    std::vector<TAttempt> done;
    {
        std::lock_guard<std::mutex> lock(attemptsLock_);
        // Moves the attempts to keep to the front, and keep points at the first one to join. With
        // A running, B finished and C running, the order becomes A, C, B and only B is taken. With
        // all set, nothing is kept and the flags aren't read.
        auto keep = std::stable_partition(attempts_.begin(), attempts_.end(),
                                          [&](const TAttempt& a) { return !all && !a.Finished->load(); });
        std::move(keep, attempts_.end(), std::back_inserter(done));
        attempts_.erase(keep, attempts_.end());
    }
    // Joined outside the lock, so a slow join doesn't hold up another Adopt. An attempt adopted
    // meanwhile is not part of this pass.
    for (TAttempt& a : done) a.Thread.join();
}

// ---------------------------------------------------------------- Toshiba

TCommToshibaLoader::TCommToshibaLoader(std::unique_ptr<IToshibaEntries> entries, TMessageWindows* windows,
                                       IMessageOwner* owner)
    : entries_(std::move(entries)), windows_(windows), owner_(owner) {}

TCommToshibaLoader::~TCommToshibaLoader() { Release(); }

bool TCommToshibaLoader::Probe(TWindowHandle apiWindow) {
    if (created_) return available_.load();
    created_ = true;
    // Needs both the windows and their owner, so Attach and AttachWindowThread have to come before
    // the first Probe; a failure here is remembered until Release.
    if (!windows_ || !owner_ || !entries_->Load()) return false;
    // The stack reports to this window of the binding's own, and BindingMessage passes changes on
    // to the API window.
    window_ = windows_->Open(*owner_, [this](uint32_t msg, uintptr_t wParam, intptr_t lParam) {
        return BindingMessage(msg, wParam, lParam);
    });
    uint32_t status = 0;
    apiOpen_ = window_ && entries_->BtOpenAPI(window_, "COMM_TOSHIBA_APP", status);
    // Release closes the API and the window as far as they were opened, but also clears created_,
    // which is therefore set again to keep the failed answer.
    if (!apiOpen_ || !entries_->BtNotifyEvent(kToshibaEventMask, window_, wmCommStack, status)) {
        Release();
        created_ = true;
        return false;
    }
    // Set only now, so a notice handled during the setup changes available_ but posts nothing.
    apiWindow_ = apiWindow;
    uint8_t info[30] = {};
    // Only whether the call succeeds counts; the bytes it fills in are not read.
    available_ = entries_->BtGetLocalInfo2(info, status);
    // Headset and hands-free are extras: failing to load or open them leaves the answer of Probe
    // alone. A library that loads but doesn't open is unloaded here, because Release goes by the
    // two flags and would pass it over.
    if (entries_->LoadHeadset()) {
        headset_ = entries_->HsOpenAPI(window_, status);
        if (!headset_) entries_->UnloadHeadset();
    }
    if (entries_->LoadHandsFree()) {
        handsFree_ = entries_->HfOpenAPI(window_, status);
        if (!handsFree_) entries_->UnloadHandsFree();
    }
    return available_.load();
}

intptr_t TCommToshibaLoader::BindingMessage(uint32_t msg, uintptr_t, intptr_t lParam) {
    if (msg != wmCommStack) return 0;
    const bool now = lParam != 0;
    // Posts only a real change. If available_ is true and lParam is 0, exchange returns true, now
    // is false, and (3, 0) goes out; the same notice again posts nothing.
    if (available_.exchange(now) != now && apiWindow_) windows_->Post(apiWindow_, wmCommStack, 3, now ? 1 : 0);
    return 0;
}

// Closes the extras first, then the API, then the window the API reports to, so the stack doesn't
// lose its window while still open. The status words are dropped: a failed close doesn't stop the
// rest.
void TCommToshibaLoader::Release() {
    uint32_t status = 0;
    if (headset_) {
        entries_->HsCloseAPI(status);
        entries_->UnloadHeadset();
    }
    if (handsFree_) {
        entries_->HfCloseAPI(status);
        entries_->UnloadHandsFree();
    }
    headset_ = handsFree_ = false;
    // Cleared before the API closes, so a notice handled during the shutdown is no longer passed
    // on.
    apiWindow_ = 0;
    if (apiOpen_) entries_->BtCloseAPI(status);
    if (window_ && windows_) windows_->Close(window_);
    if (created_ && (apiOpen_ || window_)) entries_->Unload();
    apiOpen_ = false;
    window_ = 0;
    created_ = false;
    available_ = false;
}

// ---------------------------------------------------------------- Widcomm

TCommWidCommLoader::TCommWidCommLoader(std::unique_ptr<IWidcommEntries> entries, TMessageWindows* windows)
    : entries_(std::move(entries)), windows_(windows) {}

TCommWidCommLoader::~TCommWidCommLoader() { Release(); }

bool TCommWidCommLoader::Probe(TWindowHandle apiWindow) {
    if (created_) return available_;
    created_ = true;
    // The stack's own library only shows that the stack is installed.
    if (!entries_->StackInstalled() || !entries_->LoadWrapper()) return false;
    wrapperLoaded_ = true;
    apiWindow_ = apiWindow;
    // After a failed WD_Init the wrapper is unloaded without WD_Uninit; clearing wrapperLoaded_
    // keeps Release from doing either.
    if (!entries_->WD_Init(apiWindow, "6.12.9.0")) {
        entries_->UnloadWrapper();
        wrapperLoaded_ = false;
        return false;
    }
    available_ = entries_->WD_IsDeviceReady();
    return available_;
}

// Clients have to be destroyed before this, since DestroyClient still calls into the wrapper and
// Release leaves their count alone.
void TCommWidCommLoader::Release() {
    if (wrapperLoaded_) {
        entries_->WD_Uninit();
        entries_->UnloadWrapper();
    }
    wrapperLoaded_ = false;
    created_ = false;
    available_ = false;
}

uint32_t TCommWidCommLoader::CreateClient(TWindowHandle window) {
    const uint32_t client = entries_->WD_CreateRfCommClient(window);
    // A failed creation returns 0 and isn't counted, which matches DestroyClient ignoring 0.
    if (client) ++clients_;
    return client;
}

void TCommWidCommLoader::DestroyClient(uint32_t client) {
    if (!client) return;
    entries_->WD_DestroyRfCommClient(client);
    // The count drops even when there are no windows to post to. With two clients, the first
    // destroy gives 1 and is silent, the second gives 0 and posts; the atomic decrement lets only
    // one thread see the 0.
    if (--clients_ == 0 && windows_) windows_->Post(apiWindow_.load(), wmCommWidcommReleased);
}

// ---------------------------------------------------------------- system entries

namespace {

// The vendor stacks are never installed here: every load fails, so no other
// entry is called.
class TAbsentBlueSoleil : public IBlueSoleilEntries {
public:
    bool Load() override { return false; }
    void Unload() override {}
    // The failure value Probe tests for; likewise, the 0 from the connect entries below differs
    // from kBlueSoleilSuccess, which is 1.
    uint32_t InitializeLibrary() override { return 0; }
    void StartBluetooth() override {}
    uint32_t IsBluetoothReady(uint32_t) override { return 0; }
    uint32_t RegisterCallback(uint8_t, TCallback) override { return 0; }
    void UnregisterCallback(uint8_t) override {}
    void UninitializeLibrary() override {}
    uint32_t ConnectSPPExService(TBlueSoleilDeviceRecord&, TBlueSoleilSppRecord&, uint32_t&) override { return 0; }
    uint32_t GetConnectInfo(uint32_t, uint8_t&) override { return 0; }
    uint32_t DisconnectSPPExService(uint32_t) override { return 0; }
};

// Probe stops at Load, before it opens a window. The other entries answer false and leave their
// output arguments untouched.
class TAbsentToshiba : public IToshibaEntries {
public:
    bool Load() override { return false; }
    void Unload() override {}
    bool LoadHeadset() override { return false; }
    bool LoadHandsFree() override { return false; }
    void UnloadHeadset() override {}
    void UnloadHandsFree() override {}
    bool BtOpenAPI(TWindowHandle, const std::string&, uint32_t&) override { return false; }
    bool BtCloseAPI(uint32_t&) override { return false; }
    bool BtNotifyEvent(uint32_t, TWindowHandle, uint32_t, uint32_t&) override { return false; }
    bool BtGetLocalInfo2(uint8_t (&)[30], uint32_t&) override { return false; }
    bool HsOpenAPI(TWindowHandle, uint32_t&) override { return false; }
    bool HsCloseAPI(uint32_t&) override { return false; }
    bool HfOpenAPI(TWindowHandle, uint32_t&) override { return false; }
    bool HfCloseAPI(uint32_t&) override { return false; }
    bool BtConnectSDP(const TCommBluetoothAddress&, uint16_t&, uint32_t&, TWindowHandle, uint32_t) override {
        return false;
    }
    bool BtServiceSearchAttribute2(uint16_t, const TCommGuidBytes&, uint32_t, uint32_t&, TWindowHandle,
                                   uint32_t) override {
        return false;
    }
    bool BtAnalyzeServiceAttributeLists2(uint16_t, std::vector<TToshibaServiceRecord>&, uint32_t&) override {
        return false;
    }
    void BtDisconnectSDP(uint16_t, uint32_t&) override {}
    bool BtCreateCOMM(const std::string&, uint32_t, uint32_t, uint32_t&) override { return false; }
    bool BtConnectCOMM2(const std::string&, const TCommBluetoothAddress&, uint8_t, uint32_t, uint16_t&, uint32_t,
                        uint32_t&, TWindowHandle, uint32_t, uint32_t) override {
        return false;
    }
    bool BtNotifyCOMM(const std::string&, uint32_t, const TCommBluetoothAddress&, uint16_t, uint32_t&, TWindowHandle,
                      uint32_t, uint32_t) override {
        return false;
    }
    bool BtDisconnectCOMM(const std::string&, uint32_t&) override { return false; }
    bool BtDestroyCOMM(const std::string&, uint32_t&) override { return false; }
};

// StackInstalled already ends Probe, so LoadWrapper isn't reached. A client handle of 0 reads as
// none made.
class TAbsentWidcomm : public IWidcommEntries {
public:
    bool StackInstalled() override { return false; }
    bool LoadWrapper() override { return false; }
    void UnloadWrapper() override {}
    bool WD_Init(TWindowHandle, const std::string&) override { return false; }
    void WD_Uninit() override {}
    bool WD_IsDeviceReady() override { return false; }
    bool WD_EnumServices(const TCommBluetoothAddress&, const TCommGuidBytes*, TWidcommServiceBuffer&) override {
        return false;
    }
    uint32_t WD_CreateRfCommClient(TWindowHandle) override { return 0; }
    int32_t WD_OpenRfCommClient(uint32_t, const TCommBluetoothAddress&, uint8_t, const TCommGuidBytes&,
                                const std::string&, int32_t, int32_t) override {
        return kCommErrStackUnavailable;
    }
    bool WD_WriteRfCommClient(uint32_t, const uint8_t*, uint32_t) override { return false; }
    void WD_CloseRfCommClient(uint32_t) override {}
    void WD_DestroyRfCommClient(uint32_t) override {}
};

// The first 32-bit part of the base UUID, or all 16 bytes.
TCommGuidBytes ClassUuid(const std::vector<uint8_t>& id) {
    // Short ids overwrite part of this base: the two bytes 0x11 0x01 land at offsets 2 and 3, four
    // bytes at offsets 0 to 3. An id of another length, the empty one included, gives the base
    // unchanged. The text is a valid constant, so the result is used without a test.
    TCommGuidBytes uuid = *GuidTextToBytes("00000000-0000-1000-8000-00805F9B34FB");
    if (id.size() == 16) std::copy(id.begin(), id.end(), uuid.begin());
    else if (id.size() == 2) std::copy(id.begin(), id.end(), uuid.begin() + 2);
    else if (id.size() == 4) std::copy(id.begin(), id.end(), uuid.begin());
    return uuid;
}

}  // namespace

std::unique_ptr<IBlueSoleilEntries> MakeSystemBlueSoleilEntries() { return std::make_unique<TAbsentBlueSoleil>(); }
std::unique_ptr<IToshibaEntries> MakeSystemToshibaEntries() { return std::make_unique<TAbsentToshiba>(); }
std::unique_ptr<IWidcommEntries> MakeSystemWidcommEntries() { return std::make_unique<TAbsentWidcomm>(); }

// ---------------------------------------------------------------- service searches

int ToshibaEnumServices(IToshibaEntries& entries, TMessageWindows& windows, TMessageLoop& owner,
                        const TCommBluetoothAddress& address, const TCommGuidBytes* uuid,
                        std::vector<TCommVendorService>& services) {
    constexpr uint32_t kSdpMessage = wmCommToshibaSdp, kSearchMessage = wmCommToshibaSearch;
    // The limit holds for each wait, so a search with a silent stack can take up to a minute for
    // the link and another for the results.
    constexpr int64_t kStackWaitMs = 60000;
    // A null uuid still needs a pattern for the stack, so this fixed one is searched for instead.
    const TCommGuidBytes pattern = uuid ? *uuid : *GuidTextToBytes("00000100-0000-1000-8000-00805F9B34FB");
    uintptr_t last = 0;
    bool reported = false;
    // The handler writes to locals of this function by reference, so the window must be closed
    // before the function returns.
    const TWindowHandle window = windows.Open(owner, [&](uint32_t msg, uintptr_t wParam, intptr_t) {
        if (msg == kSdpMessage || msg == kSearchMessage) {
            last = wParam;
            reported = true;
        }
        return intptr_t(0);
    });
    if (!window) return kCommErrOutOfResources;
    // Waits for the stack's final notice (done) or its time-out notice.
    auto await = [&](uintptr_t done, uintptr_t timeout) {
        // Keeps the second wait from taking the notice of the first as its own.
        reported = false;
        // Other codes only update last and the pumping goes on. For the link, 0x7000FF ends the
        // wait with true and 0x700000 with false; if neither comes in time, the final test gives
        // false too.
        owner.PumpUntil([&] { return reported && (last == done || last == timeout); }, kStackWaitMs);
        return reported && last == done;
    };
    uint32_t status = 0;
    uint16_t sdp = 0;
    // Stands for every step that falls short below; only a finished analysis replaces it.
    int result = kCommErrDriver;
    bool sdpOpen = false;
    // Each step runs only if the one before succeeded. sdpOpen is set inside the condition, so a
    // link that came up is still closed when the search after it fails.
    if (entries.BtConnectSDP(address, sdp, status, window, kSdpMessage) &&
        (sdpOpen = await(kToshibaSdpConnected, kToshibaSdpTimeout)) &&
        entries.BtServiceSearchAttribute2(sdp, pattern, 0x6013, status, window, kSearchMessage) &&
        await(kToshibaSearchDone, kToshibaSearchTimeout)) {
        std::vector<TToshibaServiceRecord> records;
        if (entries.BtAnalyzeServiceAttributeLists2(sdp, records, status)) {
            // Cleared only once the records are there, so a failure leaves the caller's list as it
            // was. No records at all is a success with an empty list.
            services.clear();
            for (const auto& r : records) {
                TCommVendorService s;
                // A record without a class gets the bare base UUID; a missing name, description or
                // handle leaves the field empty or 0.
                s.Uuid = r.HasClass ? ClassUuid(r.ClassId) : ClassUuid({});
                if (r.HasName) s.Name = r.Name;
                if (r.HasDescription) s.Description = r.Description;
                if (r.HasHandle) s.Handle = r.Handle;
                s.Channel = r.Channel;
                services.push_back(std::move(s));
            }
            result = kCommSuccess;
        }
    }
    // The link goes before the window it reports to. A link that never connected isn't
    // disconnected.
    if (sdpOpen) entries.BtDisconnectSDP(sdp, status);
    windows.Close(window);
    return result;
}

int WidcommEnumServices(IWidcommEntries& entries, const TCommBluetoothAddress& address, const TCommGuidBytes* uuid,
                        std::vector<TCommVendorService>& services) {
    // On the heap, as the buffer takes 12204 bytes.
    auto buffer = std::make_unique<TWidcommServiceBuffer>();
    // Returns before the clear, so a failed call leaves the caller's list untouched.
    if (!entries.WD_EnumServices(address, uuid, *buffer)) return kCommErrDriver;
    services.clear();
    // The count comes from the wrapper: never past the buffer's entries.
    const uint32_t count = std::min<uint32_t>(buffer->Count, 100);
    for (uint32_t i = 0; i < count; ++i) {
        const TWidcommServiceEntry& e = buffer->Entries[i];
        // The wrapper's entry has no description, so that field stays empty.
        TCommVendorService s;
        s.Channel = e.Channel;
        std::copy(std::begin(e.Uuid), std::end(e.Uuid), s.Uuid.begin());
        // A name may fill all 101 bytes without a terminating zero; strnlen stops there and
        // doesn't run on into the handle that follows it.
        s.Name.assign(e.Name, strnlen(e.Name, sizeof e.Name));
        s.Handle = e.Handle;
        services.push_back(std::move(s));
    }
    return kCommSuccess;
}

}  // namespace qmx
