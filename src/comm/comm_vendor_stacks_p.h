// The vendor Bluetooth stacks: BlueSoleil (stack code 0), Toshiba (2) and
// Widcomm (3, through its small wrapper library). Each binding works against
// an interface of the stack entries the library calls; the stacks are
// libraries of their own makers that this system never ships, so on Linux
// the entries answer "not installed" and the bindings are not available.
// Tests hand the bindings in-process stand-ins of the entries.
//
// The records keep the stacks' byte layouts, field for field, as far as the
// library reads or fills them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/comm_address.h"
#include "comm/comm_bindings.h"
#include "comm/comm_bluetooth_host_p.h"
#include "comm/comm_sdp.h"
#include "link/comm_services.h"
#include "platform/rtl/message_windows.h"

namespace qmx {

// The services of a device through a stack that searches them itself: the
// list is cleared first on success. 0, or the stack's code (2 a failed call,
// 44 nothing of the class, 6 no memory, 1 no window).
class ICommStackServices {
public:
    virtual ~ICommStackServices() = default;
    virtual int EnumServices(const std::string& address, const TCommGuidBytes* uuid,
                             std::vector<TCommBluetoothService>& services) = 0;
};

// ---------------------------------------------------------------- BlueSoleil

#pragma pack(push, 1)
struct TBlueSoleilDeviceRecord {
    uint32_t Size = 84;
    uint8_t Address[6] = {};  // reversed order
    uint8_t Rest[74] = {};
};
struct TBlueSoleilSppRecord {
    uint32_t Size = 156;
    uint32_t Handle = 0;
    uint8_t ServiceUuid[16] = {};
    char Name[128] = {};  // ANSI
    uint8_t Channel = 0;
    uint8_t PortIndex = 0;  // the virtual port's number
    uint8_t Rest[2] = {};
};
// What the worker hands the stack's SPP connect: the two records, then the
// handle and the result it gets back.
struct TBlueSoleilConnectBlock {
    TBlueSoleilDeviceRecord Device;
    TBlueSoleilSppRecord Spp;
    uint32_t Handle = 0;
    uint32_t Result = 0;
};
#pragma pack(pop)
static_assert(sizeof(TBlueSoleilDeviceRecord) == 84);
static_assert(sizeof(TBlueSoleilSppRecord) == 156);
static_assert(sizeof(TBlueSoleilConnectBlock) == 248);

#pragma pack(push, 1)
// What the remote device information fills, by mask (1 the name, 128 the
// pairing).
struct TBlueSoleilRemoteDeviceInfo {
    uint32_t Size = 132;
    uint8_t Address[6] = {};  // reversed order
    uint8_t Paired = 0;
    char Name[64] = {};  // UTF-8, zero-terminated when shorter
    uint8_t Rest[57] = {};
};
// One record of the service browse.
struct TBlueSoleilBrowseRecord {
    uint32_t Size = 140;
    uint32_t Reserved = 0;
    uint16_t ServiceClass = 0;
    char Name[128] = {};  // UTF-8
    uint8_t Rest[2] = {};
};
#pragma pack(pop)
static_assert(sizeof(TBlueSoleilRemoteDeviceInfo) == 132);
static_assert(sizeof(TBlueSoleilBrowseRecord) == 140);
inline constexpr uint32_t kBlueSoleilInfoName = 1;
inline constexpr uint32_t kBlueSoleilInfoPaired = 128;
inline constexpr uint8_t kBlueSoleilInquiryKnown = 2;
inline constexpr uint8_t kBlueSoleilInquiryFresh = 3;
inline constexpr size_t kBlueSoleilMaxRecords = 100;

// Callback events of the stack.
inline constexpr uint8_t kBlueSoleilEventConnection3 = 3;
inline constexpr uint8_t kBlueSoleilEventConnection7 = 7;
inline constexpr uint8_t kBlueSoleilEventStatus = 8;
inline constexpr uint32_t kBlueSoleilStatusStarted = 1;
inline constexpr uint32_t kBlueSoleilStatusStopped = 2;
inline constexpr uint32_t kBlueSoleilSuccess = 1;  // the stack's "done"

// The "BT_" entries ("btfunc.dll", "bssdk.dll"). Callbacks may come on the
// stack's threads: the connection callback gets (handle, notice type), the
// status callback (event, 0).
class IBlueSoleilEntries {
public:
    using TCallback = std::function<void(uint32_t, uint32_t)>;
    virtual ~IBlueSoleilEntries() = default;
    // Loads the libraries and looks the entries up; false: not installed.
    virtual bool Load() = 0;
    virtual void Unload() = 0;
    virtual uint32_t InitializeLibrary() = 0;
    virtual void StartBluetooth() = 0;
    virtual uint32_t IsBluetoothReady(uint32_t which) = 0;
    virtual uint32_t RegisterCallback(uint8_t event, TCallback callback) = 0;
    virtual void UnregisterCallback(uint8_t event) = 0;
    virtual void UninitializeLibrary() = 0;
    // May block for as long as the stack likes.
    virtual uint32_t ConnectSPPExService(TBlueSoleilDeviceRecord& device, TBlueSoleilSppRecord& spp,
                                         uint32_t& handle) = 0;
    // The connection's virtual port index (0: none given).
    virtual uint32_t GetConnectInfo(uint32_t handle, uint8_t& portIndex) = 0;
    virtual uint32_t DisconnectSPPExService(uint32_t handle) = 0;

    // Discovery. An entry the stack lacks answers 0 (a failure); the
    // inquiry blocks until it ends or CancelInquiry is called. size: in
    // the buffer's bytes, out the bytes filled.
    virtual uint32_t InquireDevices(uint8_t /*mode*/, uint8_t /*length*/, uint32_t& /*size*/,
                                    TBlueSoleilDeviceRecord* /*buffer*/) {
        return 0;
    }
    virtual void CancelInquiry() {}
    virtual uint32_t GetRemoteDeviceInfo(uint32_t /*mask*/, TBlueSoleilRemoteDeviceInfo& /*info*/) { return 0; }
    // refresh -1: ask the device again.
    virtual uint32_t BrowseServices(TBlueSoleilDeviceRecord& /*device*/, int32_t /*refresh*/, uint32_t& /*size*/,
                                    TBlueSoleilBrowseRecord* /*buffer*/) {
        return 0;
    }
    virtual uint32_t SearchSPPExServices(TBlueSoleilDeviceRecord& /*device*/, uint32_t& /*size*/,
                                         TBlueSoleilSppRecord& /*spp*/) {
        return 0;
    }
};

// The connections that hear the stack's connection notices: stack handle,
// kind (0 client connections) and window. Any thread.
class TCommBlueSoleilConnections {
public:
    void Register(uint32_t handle, uint8_t kind, TWindowHandle window);
    void Unregister(uint8_t kind, TWindowHandle window);
    // Notice types 3 and 4 post wmCommLinkEnded to the entries of the handle;
    // type 1 sends 1047 to the entries of kind 1.
    void Notice(TMessageWindows& windows, uint32_t handle, uint32_t type);
    size_t Count() const;

private:
    struct TEntry {
        uint32_t Handle;
        uint8_t Kind;
        TWindowHandle Window;
    };
    mutable std::mutex mutex_;
    std::vector<TEntry> entries_;
};

// The lock that serializes the stack's SPP connects. An attempt that is
// given up hands it back at once although its stack call still runs; a
// token makes the second release of the same attempt do nothing.
class TCommConnectSlot {
public:
    // Waits until the slot is free or cancelled() holds (tested again at
    // every Wake); false when cancelled.
    bool Acquire(uint64_t token, const std::function<bool()>& cancelled);
    void Release(uint64_t token);
    uint64_t NewToken() { return ++nextToken_; }
    // Wakes the waiters so they test their cancel condition again.
    void Wake();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    uint64_t owner_ = 0;
    std::atomic<uint64_t> nextToken_{0};
};

class TCommBlueSoleilLoader : public ICommBinding, public ICommStackDiscovery, public ICommStackServices {
public:
    TCommBlueSoleilLoader(std::unique_ptr<IBlueSoleilEntries> entries, TMessageWindows* windows = nullptr);
    ~TCommBlueSoleilLoader() override;  // releases, joins abandoned attempts
    bool Probe(TWindowHandle apiWindow) override;
    void Release() override;

    void Attach(TMessageWindows& windows) override { windows_ = &windows; }
    IBlueSoleilEntries& Entries() { return *entries_; }
    TCommBlueSoleilConnections& Connections() { return connections_; }
    TCommConnectSlot& ConnectSlot() { return slot_; }
    // Keeps a connect attempt whose stack call still runs; joined when it
    // has ended (at the next adoption) or at the release.
    void Adopt(std::thread attempt, std::shared_ptr<std::atomic<bool>> finished);

    std::optional<std::vector<std::string>> Inquiry(uint8_t length, bool cache, TSimpleEvent& stop) override;
    int GetName(const std::string& address, std::string& name) override;
    int IsPaired(const std::string& address, bool& paired) override;
    int EnumServices(const std::string& address, const TCommGuidBytes* uuid,
                     std::vector<TCommBluetoothService>& services) override;

private:
    void StatusCallback(uint32_t event);
    void JoinAttempts(bool all);

    std::unique_ptr<IBlueSoleilEntries> entries_;
    TMessageWindows* windows_;
    bool created_ = false;
    bool loaded_ = false;
    std::atomic<bool> available_{false};
    std::atomic<TWindowHandle> apiWindow_{0};
    TCommBlueSoleilConnections connections_;
    TCommConnectSlot slot_;
    std::mutex attemptsLock_;
    struct TAttempt {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Finished;
    };
    std::vector<TAttempt> attempts_;  // guarded by attemptsLock_
};

// ---------------------------------------------------------------- Toshiba

inline constexpr uint32_t kToshibaEventMask = 0x40000000;
inline constexpr uint32_t kToshibaCommEventMask = 0x800000;
inline constexpr uintptr_t kToshibaConnectFailed = 0x800200;
inline constexpr uintptr_t kToshibaConnectStarted = 0x800201;
inline constexpr uintptr_t kToshibaConnectEnded = 0x8002FF;
inline constexpr uintptr_t kToshibaLinkLost = 0x800440;
inline constexpr uintptr_t kToshibaSdpConnected = 0x7000FF;
inline constexpr uintptr_t kToshibaSdpTimeout = 0x700000;
inline constexpr uintptr_t kToshibaSearchDone = 0x7004FF;
inline constexpr uintptr_t kToshibaSearchTimeout = 0x700400;

// One record of the stack's analysed attribute lists.
struct TToshibaServiceRecord {
    bool HasClass = false;
    std::vector<uint8_t> ClassId;  // 2, 4 or 16 bytes, big endian
    bool HasName = false;
    std::string Name;  // UTF-8
    bool HasDescription = false;
    std::string Description;
    bool HasHandle = false;
    uint32_t Handle = 0;
    // The RFCOMM channels the protocol analysis reports, the protocol
    // descriptor list first, then the additional lists (0: none).
    uint8_t Channel = 0;
};

// One entry of the stack's device lists (22 bytes).
#pragma pack(push, 1)
struct TToshibaDeviceEntry {
    uint8_t Head[4] = {};
    uint8_t Address[6] = {};  // text order
    uint8_t Rest[12] = {};
};
#pragma pack(pop)
static_assert(sizeof(TToshibaDeviceEntry) == 22);
inline constexpr uint32_t kToshibaListKnown = 0;
inline constexpr uint32_t kToshibaListPaired = 8;
inline constexpr uintptr_t kToshibaDiscoveryDone = 0x6000FF;
inline constexpr uintptr_t kToshibaDiscoveryTimeout = 0x600000;

// The "Bt", "Hs" and "Hf" entries ("TosBtAPI.dll" and the optional headset
// and hands-free libraries). Status words are the stack's own.
class IToshibaEntries {
public:
    virtual ~IToshibaEntries() = default;
    virtual bool Load() = 0;  // "TosBtAPI.dll"; false: not installed
    virtual void Unload() = 0;
    virtual bool LoadHeadset() = 0;
    virtual bool LoadHandsFree() = 0;
    virtual void UnloadHeadset() = 0;
    virtual void UnloadHandsFree() = 0;
    virtual bool BtOpenAPI(TWindowHandle window, const std::string& appName, uint32_t& status) = 0;
    virtual bool BtCloseAPI(uint32_t& status) = 0;
    // mask 0 switches the notices off.
    virtual bool BtNotifyEvent(uint32_t mask, TWindowHandle window, uint32_t msg, uint32_t& status) = 0;
    virtual bool BtGetLocalInfo2(uint8_t (&info)[30], uint32_t& status) = 0;
    virtual bool HsOpenAPI(TWindowHandle window, uint32_t& status) = 0;
    virtual bool HsCloseAPI(uint32_t& status) = 0;
    virtual bool HfOpenAPI(TWindowHandle window, uint32_t& status) = 0;
    virtual bool HfCloseAPI(uint32_t& status) = 0;

    // Service search: the SDP link reports on msg to window (kToshibaSdp...),
    // the search with attributes likewise (kToshibaSearch...).
    virtual bool BtConnectSDP(const TCommBluetoothAddress& address, uint16_t& sdp, uint32_t& status,
                              TWindowHandle window, uint32_t msg) = 0;
    virtual bool BtServiceSearchAttribute2(uint16_t sdp, const TCommGuidBytes& uuid, uint32_t attributeMask,
                                           uint32_t& status, TWindowHandle window, uint32_t msg) = 0;
    virtual bool BtAnalyzeServiceAttributeLists2(uint16_t sdp, std::vector<TToshibaServiceRecord>& records,
                                                 uint32_t& status) = 0;
    virtual void BtDisconnectSDP(uint16_t sdp, uint32_t& status) = 0;

    // The virtual port of a client link.
    virtual bool BtCreateCOMM(const std::string& portName, uint32_t a, uint32_t b, uint32_t& status) = 0;
    virtual bool BtConnectCOMM2(const std::string& portName, const TCommBluetoothAddress& address, uint8_t channel,
                                uint32_t mode, uint16_t& handle, uint32_t security, uint32_t& status,
                                TWindowHandle window, uint32_t msg, uint32_t lParam) = 0;
    virtual bool BtNotifyCOMM(const std::string& portName, uint32_t what, const TCommBluetoothAddress& address,
                              uint16_t handle, uint32_t& status, TWindowHandle window, uint32_t msg,
                              uint32_t lParam) = 0;
    virtual bool BtDisconnectCOMM(const std::string& portName, uint32_t& status) = 0;
    virtual bool BtDestroyCOMM(const std::string& portName, uint32_t& status) = 0;

    // Discovery; an entry the stack lacks answers false. The device lists
    // are the stack's (what the library frees through the stack's own
    // free); a fresh discovery fills found before it reports
    // kToshibaDiscoveryDone on msg to window, and leaves it alone once
    // cancelled.
    virtual bool BtGetRemoteDeviceList2(uint32_t /*mode*/, std::vector<TToshibaDeviceEntry>& /*list*/,
                                        uint32_t& /*status*/) {
        return false;
    }
    virtual bool BtDiscoverRemoteDevice2(std::vector<TToshibaDeviceEntry>& /*found*/, uint32_t& /*status*/,
                                         TWindowHandle /*window*/, uint32_t /*msg*/) {
        return false;
    }
    virtual bool BtCancelDiscoverRemoteDevice(uint32_t& /*status*/) { return false; }
    virtual bool BtGetRemoteName(const TCommBluetoothAddress& /*address*/, char (&/*name*/)[250],
                                 uint32_t& /*status*/) {
        return false;
    }
};

class TCommToshibaLoader : public ICommBinding, public ICommStackDiscovery, public ICommStackServices {
public:
    TCommToshibaLoader(std::unique_ptr<IToshibaEntries> entries, TMessageWindows* windows = nullptr,
                       IMessageOwner* owner = nullptr);
    ~TCommToshibaLoader() override;
    bool Probe(TWindowHandle apiWindow) override;
    void Release() override;
    void Attach(TMessageWindows& windows) override { windows_ = &windows; }
    void AttachWindowThread(IMessageOwner& owner) override { owner_ = &owner; }
    IToshibaEntries& Entries() { return *entries_; }

    std::optional<std::vector<std::string>> Inquiry(uint8_t length, bool cache, TSimpleEvent& stop) override;
    int GetName(const std::string& address, std::string& name) override;
    int IsPaired(const std::string& address, bool& paired) override;
    // Runs the search on a thread of its own (owned, joined before return)
    // that pumps the stack's notices.
    int EnumServices(const std::string& address, const TCommGuidBytes* uuid,
                     std::vector<TCommBluetoothService>& services) override;

private:
    intptr_t BindingMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);

    std::unique_ptr<IToshibaEntries> entries_;
    TMessageWindows* windows_;
    IMessageOwner* owner_;
    bool created_ = false;
    bool apiOpen_ = false;
    bool headset_ = false;
    bool handsFree_ = false;
    std::atomic<bool> available_{false};
    TWindowHandle window_ = 0;
    TWindowHandle apiWindow_ = 0;
};

// ---------------------------------------------------------------- Widcomm

// One service of the wrapper's enumeration (122 bytes).
#pragma pack(push, 1)
struct TWidcommServiceEntry {
    uint8_t Channel = 0;
    uint8_t Uuid[16] = {};
    char Name[101] = {};  // UTF-8
    uint32_t Handle = 0;
};
struct TWidcommServiceBuffer {
    uint32_t Count = 0;
    TWidcommServiceEntry Entries[100];
};
#pragma pack(pop)
static_assert(sizeof(TWidcommServiceEntry) == 122);
static_assert(sizeof(TWidcommServiceBuffer) == 12204);

// The wrapper takes Booleans as -1 and 0.
inline constexpr int32_t WidcommBool(bool v) { return v ? -1 : 0; }

// "wbtapi.dll" and the "WD_" entries of the wrapper "comm2wbt.dll".
class IWidcommEntries {
public:
    virtual ~IWidcommEntries() = default;
    // Loads the stack's own library only to see that it is installed.
    virtual bool StackInstalled() = 0;
    virtual bool LoadWrapper() = 0;
    virtual void UnloadWrapper() = 0;
    virtual bool WD_Init(TWindowHandle apiWindow, const std::string& version) = 0;
    virtual void WD_Uninit() = 0;
    virtual bool WD_IsDeviceReady() = 0;
    // uuid null: every service.
    virtual bool WD_EnumServices(const TCommBluetoothAddress& address, const TCommGuidBytes* uuid,
                                 TWidcommServiceBuffer& buffer) = 0;
    // The client reports to window: wmCommConnectResult, wmCommWidcommData,
    // wmCommWidcommLinkWarning. 0: none made.
    virtual uint32_t WD_CreateRfCommClient(TWindowHandle window) = 0;
    virtual int32_t WD_OpenRfCommClient(uint32_t client, const TCommBluetoothAddress& address, uint8_t channel,
                                        const TCommGuidBytes& uuid, const std::string& name, int32_t authentication,
                                        int32_t encryption) = 0;
    virtual bool WD_WriteRfCommClient(uint32_t client, const uint8_t* data, uint32_t size) = 0;
    virtual void WD_CloseRfCommClient(uint32_t client) = 0;
    virtual void WD_DestroyRfCommClient(uint32_t client) = 0;

    // Discovery. The inquiry reports to window: wmCommInquiryStarted, then
    // wmCommWidcommDevices (wParam an array of 6-byte addresses in text
    // order, valid while the message is handled; lParam their count).
    // Entries the wrapper lacks: WD_Discovery and WD_BondQuery answer 14,
    // the name false.
    virtual int32_t WD_Discovery(TWindowHandle /*window*/, uint8_t /*length*/, int32_t /*cache*/) { return 14; }
    virtual void WD_Terminate() {}
    virtual bool WD_GetRemoteDeviceName(const TCommBluetoothAddress& /*address*/, char (&/*name*/)[248]) {
        return false;
    }
    virtual int32_t WD_BondQuery(const TCommBluetoothAddress& /*address*/, bool& /*paired*/) { return 14; }
};

class TCommWidCommLoader : public ICommBinding, public ICommStackDiscovery, public ICommStackServices {
public:
    explicit TCommWidCommLoader(std::unique_ptr<IWidcommEntries> entries, TMessageWindows* windows = nullptr);
    ~TCommWidCommLoader() override;
    bool Probe(TWindowHandle apiWindow) override;
    void Release() override;
    void Attach(TMessageWindows& windows) override { windows_ = &windows; }
    IWidcommEntries& Entries() { return *entries_; }

    // The wrapper clients of the process: creating one counts up, destroying
    // one down; reaching 0 posts wmCommWidcommReleased to the API window.
    uint32_t CreateClient(TWindowHandle window);
    void DestroyClient(uint32_t client);
    int32_t Clients() const { return clients_.load(); }
    // Serializes the service searches of all connections.
    std::mutex& SearchLock() { return searchLock_; }

    std::optional<std::vector<std::string>> Inquiry(uint8_t length, bool cache, TSimpleEvent& stop) override;
    int GetName(const std::string& address, std::string& name) override;
    int IsPaired(const std::string& address, bool& paired) override;
    int EnumServices(const std::string& address, const TCommGuidBytes* uuid,
                     std::vector<TCommBluetoothService>& services) override;

private:
    std::unique_ptr<IWidcommEntries> entries_;
    TMessageWindows* windows_;
    bool created_ = false;
    bool wrapperLoaded_ = false;
    bool available_ = false;
    std::atomic<TWindowHandle> apiWindow_{0};
    std::atomic<int32_t> clients_{0};
    std::mutex searchLock_;
};

// The entries of this system: none of the stacks is installed.
std::unique_ptr<IBlueSoleilEntries> MakeSystemBlueSoleilEntries();
std::unique_ptr<IToshibaEntries> MakeSystemToshibaEntries();
std::unique_ptr<IWidcommEntries> MakeSystemWidcommEntries();

// ---------------------------------------------------------------- services

// A service found through a stack (the fields the client connection reads).
struct TCommVendorService {
    uint8_t Channel = 0;
    std::string Name;
    std::string Description;
    uint32_t Handle = 0;
    TCommGuidBytes Uuid{};
};

// The services of a device through the Toshiba stack: 0, 1 (no window), 2
// (a stack call failed or timed out). owner: the searching thread's loop.
int ToshibaEnumServices(IToshibaEntries& entries, TMessageWindows& windows, TMessageLoop& owner,
                        const TCommBluetoothAddress& address, const TCommGuidBytes* uuid,
                        std::vector<TCommVendorService>& services);
// Through the Widcomm wrapper: 0, or 2 when the wrapper says false.
int WidcommEnumServices(IWidcommEntries& entries, const TCommBluetoothAddress& address, const TCommGuidBytes* uuid,
                        std::vector<TCommVendorService>& services);

}  // namespace qmx
