// The host's Bluetooth service (BlueZ) seen from its system-bus interface:
// the object manager's adapters and devices, and the adapter's inquiry.
//
// The client holds a private connection to the system bus (the address in
// DBUS_SYSTEM_BUS_ADDRESS, else the standard one) and only makes blocking
// calls, so it needs no event loop and may be used from any thread; calls
// are serialised inside. Callers that want to hear of changes ask again
// (ManagedObjects is cheap). This header is free of Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qmx {

struct TBlueZAdapter {
    std::string Path;  // "/org/bluez/hci0"
    std::string Address;  // "AA:BB:CC:DD:EE:FF"
    bool Powered = false;
    bool Discovering = false;
};

struct TBlueZDevice {
    std::string Path;
    std::string Adapter;  // the adapter's object path
    std::string Address;  // "AA:BB:CC:DD:EE:FF"
    std::optional<std::string> Name;
    bool Paired = false;
    // BlueZ keeps a signal strength only for devices heard by the discovery
    // that runs now.
    std::optional<int16_t> Rssi;
};

struct TBlueZObjects {
    std::vector<TBlueZAdapter> Adapters;
    std::vector<TBlueZDevice> Devices;
};

class IBlueZClient {
public:
    virtual ~IBlueZClient() = default;
    // Every adapter and device BlueZ knows; nullopt when BlueZ does not answer
    // on the bus (not running, no bus).
    virtual std::optional<TBlueZObjects> ManagedObjects() = 0;
    // Starts and stops the adapter's inquiry (classic transport); false when
    // BlueZ refused or did not answer.
    virtual bool StartDiscovery(const std::string& adapterPath) = 0;
    virtual bool StopDiscovery(const std::string& adapterPath) = 0;
};

// The client over the system bus; callTimeoutMs bounds every call.
std::unique_ptr<IBlueZClient> MakeBlueZClient(int callTimeoutMs = 5000);

}  // namespace qmx
