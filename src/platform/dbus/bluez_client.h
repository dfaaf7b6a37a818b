// The host's Bluetooth service (BlueZ) seen from its system-bus interface:
// the object manager's adapters and devices, and the adapter's inquiry.
//
// The client holds a private connection to the system bus (the address in
// DBUS_SYSTEM_BUS_ADDRESS, else the standard one) and only makes blocking
// calls, so it needs no event loop and may be used from any thread; calls
// are serialised inside. Notices of the adapters arrive on a connection of
// their own, on its thread: a handler must only hand them on, never call back
// into the client and wait. This header is free of Qt.
#pragma once

#include <cstdint>
#include <functional>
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
    // Calls changed whenever the set of adapters may have changed (an
    // adapter added or removed, BlueZ starting or ending) until Unsubscribe
    // or the client's end; devices coming and going are not told. False
    // when the bus refused.
    virtual bool SubscribeAdapters(std::function<void()> changed) = 0;
    // After it returns no handler call is running or will come.
    virtual void Unsubscribe() = 0;
};

// The client over the system bus; callTimeoutMs bounds every call.
std::unique_ptr<IBlueZClient> MakeBlueZClient(int callTimeoutMs = 5000);

}  // namespace qmx
