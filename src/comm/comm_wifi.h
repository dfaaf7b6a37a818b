// WiFi interfaces and networks through the host's WLAN service, here
// NetworkManager on the system bus (the kernel's own interface knows no
// saved profiles and needs privileges to scan).
//
// TCommWiFiLoader is the WLAN binding: available while NetworkManager
// answers. TCommWiFiManager opens a session (at most one manager of a
// context is open), lists the WiFi devices as interfaces and hears the
// service's notices; each interface lists the access points its device
// sees as networks. The notices come on the bus's own thread and reach the
// manager's window as wmCommWlanNotification, so every event fires on the
// window thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "comm/comm_address.h"
#include "comm/comm_api.h"
#include "comm/comm_bindings.h"
#include "comm/comm_errors.h"
#include "platform/dbus/networkmanager_client.h"

namespace qmx {

// The codes of this Part.
inline constexpr int kCommErrWiFiActive = 600;
inline constexpr int kCommErrWiFiNotActive = 601;
inline constexpr int kCommErrWiFiOtherActive = 602;
inline constexpr int kCommErrWiFiNoManager = 603;
inline constexpr int kCommErrWiFiNoData = 604;
inline constexpr int kCommErrWiFiCallback = 605;

// The service's own error codes the library tells apart, and the ones this
// binding reports when NetworkManager fails it.
inline constexpr uint32_t kWlanErrorNotSupported = 50;
inline constexpr uint32_t kWlanErrorInvalidState = 5023;
inline constexpr uint32_t kWlanErrorNoAnswer = 1;  // the service did not answer
inline constexpr uint32_t kWlanErrorNoInterface = 87;  // no device for the interface's GUID

class TCommWiFiManager;
class TCommWiFiNetworks;

class TCommWiFiInterface {
public:
    std::string Description;  // the interface name ("wlan0")
    TCommGuidBytes Guid{};  // all zero by default

    // 0, 603 (no open manager), 601, 5 (no list), 604, or the service's
    // result mapped (its raw error in wlanError when the code is 2).
    // flags 1 and 2 ask for profile-only entries; NetworkManager lists the
    // networks it sees, so they add nothing.
    int EnumNetworks(TCommWiFiNetworks* list, uint32_t flags, uint32_t& wlanError) const;

private:
    friend class TCommWiFiManager;
    TCommContext* context_ = nullptr;  // set for the interfaces a manager lists
};

struct TCommWiFiNetwork {
    int AuthAlgorithm = 0;  // 0 open, 1 shared key, 2 WPA, 3 WPA-PSK, 4 WPA-None, 5 RSNA, 6 RSNA-PSK, 7 unknown
    int BssType = 0;  // 0 infrastructure, 1 independent, 2 other
    int CipherAlgorithm = 0;  // 0 none, 1 WEP-40, 2 TKIP, 3 CCMP, 4 WEP-104, 5 WPA group, 6 WEP, 7 unknown
    bool Connectable = true;
    std::string ProfileName;
    uint32_t NotConnectableReason = 0;
    bool SecurityEnabled = false;
    uint32_t SignalQuality = 0;  // 0..100
    std::string Ssid;  // UTF-8 of the broadcast bytes read as ANSI text
};

// Owning lists: Add(none) raises commEInvalidArgument with the given text;
// Items outside 0..Count-1 raises "Index out of bounds (%d).".
template <class T>
class TCommOwningList {
public:
    explicit TCommOwningList(const char* noneText) : noneText_(noneText) {}
    int Add(std::unique_ptr<T> item) {
        if (!item) throw commEInvalidArgument(noneText_);
        items_.push_back(std::move(item));
        return static_cast<int>(items_.size()) - 1;
    }
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    T& Items(int index) const {
        if (index < 0 || index >= Count())
            throw commEIndexOutOfBounds("Index out of bounds (" + std::to_string(index) + ").");
        return *items_[static_cast<size_t>(index)];
    }

private:
    const char* noneText_;
    std::vector<std::unique_ptr<T>> items_;
};

class TCommWiFiInterfaces : public TCommOwningList<TCommWiFiInterface> {
public:
    TCommWiFiInterfaces() : TCommOwningList("Iface parameter is not valid.") {}
};
class TCommWiFiNetworks : public TCommOwningList<TCommWiFiNetwork> {
public:
    TCommWiFiNetworks() : TCommOwningList("Network parameter is not valid.") {}
};

// ---- the mapping, on its own for the case tables ----

// 0 -> 0, 50 -> 4, 5023 -> 40, any other -> 2; wlanError keeps the raw
// error only for 2.
int CommWlanResult(uint32_t serviceError, uint32_t& wlanError);
// A network from an access point; profiles give the ProfileName.
TCommWiFiNetwork CommWiFiNetworkOf(const TNmAccessPoint& point, const std::vector<TNmWifiProfile>& profiles);
// The interface GUID: the name-based (SHA-1) UUID of the permanent hardware
// address text in the namespace kCommWiFiGuidNamespace, bytes in text order.
inline constexpr const char* kCommWiFiGuidNamespace = "6f1c2a4e-93d5-4b07-8e21-5c7a0d9f3b68";
TCommGuidBytes CommWiFiInterfaceGuid(const std::string& permHwAddress);

// ---- the binding ----

class TCommWiFiLoader : public ICommBinding {
public:
    using TClientFactory = std::function<std::unique_ptr<INetworkManagerClient>()>;
    explicit TCommWiFiLoader(TClientFactory factory) : factory_(std::move(factory)) {}
    // Available when NetworkManager answers on the bus.
    bool Probe(TWindowHandle apiWindow) override;
    void Release() override;

    // The client while the binding is up; none after its release.
    INetworkManagerClient* Client() { return client_.get(); }
    // The context's open manager (none while none is open).
    TCommWiFiManager* OpenManager() const;

private:
    friend class TCommWiFiManager;
    TClientFactory factory_;
    bool probed_ = false;
    bool available_ = false;
    std::unique_ptr<INetworkManagerClient> client_;
    mutable std::mutex openLock_;
    TCommWiFiManager* open_ = nullptr;  // guarded by openLock_
};

class TCommWiFiManager : public TCommBaseComponent {
public:
    explicit TCommWiFiManager(TCommContext& context) : TCommBaseComponent(context) {}
    ~TCommWiFiManager() override;  // closes, without events

    // 0, 602 (another open), 600 (this one), 13, 1 (window), 2 (session),
    // 605 (notices).
    int Open();
    void Close();
    bool IsOpen() const { return Window() != 0; }
    // 0, 601 (not open), 5 (no list), 604, or the service's result mapped.
    int EnumInterfaces(TCommWiFiInterfaces* list, uint32_t& wlanError);

    std::function<void()> OnOpened;
    std::function<void()> OnClosed;
    using TConnectionEvent = std::function<void(const TCommGuidBytes& iface, uint32_t reason)>;
    TConnectionEvent OnConnected;
    TConnectionEvent OnDisconnected;
    TConnectionEvent OnScanCompleted;

protected:
    intptr_t WindowMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void APIChanged() override;
    void APIUnloaded() override { Close(); }

private:
    void CloseQuietly(bool notify);
    TCommWiFiLoader* Loader() const;

    std::mutex noticesLock_;
    std::deque<TNmNotice> notices_;  // guarded by noticesLock_
};

}  // namespace qmx
