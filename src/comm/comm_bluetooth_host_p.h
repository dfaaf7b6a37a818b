// Stack code 1, stored as "Microsoft": on Linux the host's own stack, BlueZ.
//
// The binding is available while BlueZ answers on the system bus with at
// least one adapter. From its first probe until Release a watcher thread
// (owned, joined at Release) sleeps until BlueZ tells of an adapter added or
// removed, or of its own start or end, then asks for the adapters and posts
// wmCommStack (wParam 2, lParam the flag) to the API window when the set of
// adapters changed; the API keeps only real changes. While nothing changes
// it neither wakes nor calls the bus. Without a system bus there is no
// watcher: BlueZ cannot come.
//
// The host-stack operations of discovery (inquiry, names, the paired test)
// run on whatever thread calls them: an inquiry blocks for its length and
// wakes early on its stop event.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "comm/comm_bindings.h"
#include "platform/dbus/bluez_client.h"
#include "platform/rtl/message_windows.h"
#include "platform/rtl/threads.h"

namespace qmx {

// What the discovery asks of a stack's binding (the host's stack implements
// it here; a stack binding that does not is left out of inquiries and names).
class ICommStackDiscovery {
public:
    virtual ~ICommStackDiscovery() = default;
    // The devices' address texts ("(AA:BB:CC:DD:EE:FF)"); nullopt when the
    // stack failed. cache: every device the stack knows; fresh: an inquiry
    // of length x 1.28 s that returns the devices heard during it. stop ends
    // the inquiry early.
    virtual std::optional<std::vector<std::string>> Inquiry(uint8_t length, bool cache, TSimpleEvent& stop) = 0;
    // 0 and the device's name ("" when it has none); 2 for an unknown device
    // or a stack that does not answer.
    virtual int GetName(const std::string& address, std::string& name) = 0;
    // 0 and the paired flag; 2 as for GetName.
    virtual int IsPaired(const std::string& address, bool& paired) = 0;
};

// "AA:BB:CC:DD:EE:FF" <-> "(AA:BB:CC:DD:EE:FF)"; "" for a text that is not
// an address.
std::string CommAddressFromBlueZ(const std::string& address);
std::string CommAddressToBlueZ(const std::string& address);

class TCommMicrosoftLoader : public ICommBinding, public ICommStackDiscovery {
public:
    using TClientFactory = std::function<std::unique_ptr<IBlueZClient>()>;
    explicit TCommMicrosoftLoader(TClientFactory makeClient);
    ~TCommMicrosoftLoader() override;  // releases

    void Attach(TMessageWindows& windows) override { windows_ = &windows; }
    bool Probe(TWindowHandle apiWindow) override;
    void Release() override;

    std::optional<std::vector<std::string>> Inquiry(uint8_t length, bool cache, TSimpleEvent& stop) override;
    int GetName(const std::string& address, std::string& name) override;
    int IsPaired(const std::string& address, bool& paired) override;

    // How long one inquiry unit lasts (1280 ms; tests shorten it).
    std::atomic<int> InquiryUnitMs{1280};

private:
    std::shared_ptr<IBlueZClient> Client();
    // The adapters' paths, nullopt when BlueZ does not answer.
    std::optional<std::vector<std::string>> AdapterPaths();
    std::optional<TBlueZDevice> FindDevice(const std::string& address);
    void Watch();

    TClientFactory makeClient_;
    TMessageWindows* windows_ = nullptr;
    std::mutex mutex_;  // guards the members below
    std::shared_ptr<IBlueZClient> client_;  // made by the first probe; callers hold a copy
    TWindowHandle apiWindow_ = 0;
    bool available_ = false;
    std::vector<std::string> adapters_;  // as the watcher saw them last
    std::thread watcher_;
    TSimpleEvent stopWatch_{true, false};
    TSimpleEvent adaptersChanged_{false, false};  // BlueZ's notices and Release wake the watcher
};

}  // namespace qmx
