// The host's WLAN service (NetworkManager) seen from its system-bus
// interface: the WiFi devices, the access points each one sees, the saved
// WiFi connections, and the notices of scans and of devices connecting and
// disconnecting.
//
// Calls block (bounded by the call time-out) and may come from any thread;
// they are serialised inside. Notices arrive on the bus connection's own
// thread: a handler must only hand them on, never call back into the client
// and wait. This header is free of Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qmx {

struct TNmWifiDevice {
    std::string Path;
    std::string Interface;  // "wlan0"
    std::string PermHwAddress;  // "11:22:33:44:55:66"
};

struct TNmAccessPoint {
    std::string Path;
    std::vector<uint8_t> Ssid;  // as broadcast, up to 32 bytes
    uint32_t Flags = 0;  // bit 0: privacy
    uint32_t WpaFlags = 0;
    uint32_t RsnFlags = 0;
    uint32_t Mode = 0;  // 1 ad-hoc, 2 infrastructure, 3 access point
    uint8_t Strength = 0;  // 0..100
};

// A saved WiFi connection ("profile").
struct TNmWifiProfile {
    std::string Id;
    std::vector<uint8_t> Ssid;
};

enum class TNmNoticeKind { ScanDone, Activated, Disconnected };

struct TNmNotice {
    TNmNoticeKind Kind;
    std::string DevicePath;
    uint32_t Reason = 0;  // the device's state reason
};

class INetworkManagerClient {
public:
    virtual ~INetworkManagerClient() = default;
    // NetworkManager answers on the bus.
    virtual bool Running() = 0;
    // nullopt when it did not answer.
    virtual std::optional<std::vector<TNmWifiDevice>> WifiDevices() = 0;
    virtual std::optional<std::vector<TNmAccessPoint>> AccessPoints(const std::string& devicePath) = 0;
    virtual std::optional<std::vector<TNmWifiProfile>> WifiProfiles() = 0;
    // Hears the notices of every WiFi device until Unsubscribe (or the
    // client's end); false when the bus refused.
    virtual bool Subscribe(std::function<void(const TNmNotice&)> handler) = 0;
    // After it returns no handler call is running or will come.
    virtual void Unsubscribe() = 0;
};

// The client over the system bus (DBUS_SYSTEM_BUS_ADDRESS when set).
std::unique_ptr<INetworkManagerClient> MakeNetworkManagerClient(int callTimeoutMs = 5000);

}  // namespace qmx
