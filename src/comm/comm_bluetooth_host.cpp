/*
 * Answers whether the host's Bluetooth stack is usable and runs inquiries, name look-ups and
 * paired tests on it through a BlueZ client. The first Probe makes the client, notes the adapters
 * and starts a watcher thread, which posts to the API window when the set of adapters changes;
 * Release ends the thread and drops the client. The mutex guards the client, the flag and the
 * adapter list, while inquiries and look-ups call BlueZ outside it on a shared copy of the client.
 * Addresses are converted between BlueZ's bare text and the bracketed, upper-case form given to
 * callers.
 */
#include "comm/comm_bluetooth_host_p.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <set>

#include "comm/comm_address.h"
#include "comm/comm_errors.h"
#include "link/comm_services.h"

namespace qmx {

namespace {

// The sizes are compared first because std::equal reads as many characters of b as a has.
bool SameAddress(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::toupper(x) == std::toupper(y); });
}

}  // namespace

// Upper case gives each device one spelling, which the duplicate search in Inquiry relies on:
// aa:bb:cc:dd:ee:ff becomes (AA:BB:CC:DD:EE:FF).
std::string CommAddressFromBlueZ(const std::string& address) {
    std::string text = "(" + address + ")";
    if (!IsValidBluetoothAddress(text)) return {};
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string CommAddressToBlueZ(const std::string& address) {
    if (!IsValidBluetoothAddress(address)) return {};
    return address.substr(1, address.size() - 2);
}

TCommMicrosoftLoader::TCommMicrosoftLoader(TClientFactory makeClient) : makeClient_(std::move(makeClient)) {}

TCommMicrosoftLoader::~TCommMicrosoftLoader() { Release(); }

// Later calls only return the stored flag. A factory that gave no client leaves client_ empty, so
// the next call tries again.
bool TCommMicrosoftLoader::Probe(TWindowHandle apiWindow) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!client_) {
        client_ = makeClient_ ? makeClient_() : nullptr;
        if (!client_) return false;
        apiWindow_ = apiWindow;
        // Release sets both events; a stop still set would end the new watcher at its first wake.
        stopWatch_.ResetEvent();
        adaptersChanged_.ResetEvent();
        // Subscribed before the first look, so no change slips in between.
        // Without a bus there is nothing to hear, and no BlueZ either.
        const bool heard = client_->SubscribeAdapters([this] { adaptersChanged_.SetEvent(); });
        const auto objects = client_->ManagedObjects();
        adapters_.clear();
        if (objects)
            for (const auto& a : objects->Adapters) adapters_.push_back(a.Path);
        // Sorted here and in Watch, so a mere change of order does not count as a change of
        // adapters.
        std::sort(adapters_.begin(), adapters_.end());
        available_ = !adapters_.empty();
        if (heard) watcher_ = std::thread([this] { Watch(); });
    }
    return available_;
}

// The thread is swapped out under the lock but joined outside it, because Watch takes the same
// mutex and could not finish while it was held.
void TCommMicrosoftLoader::Release() {
    std::thread watcher;
    std::shared_ptr<IBlueZClient> client;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stop is set before the wake-up, since Watch tests it right after waking.
        stopWatch_.SetEvent();
        adaptersChanged_.SetEvent();
        watcher.swap(watcher_);
        client = client_;
    }
    if (watcher.joinable()) watcher.join();
    // An inquiry may still hold the client: its notices must end with us.
    if (client) client->Unsubscribe();
    std::lock_guard<std::mutex> lock(mutex_);
    client_.reset();
    apiWindow_ = 0;
    available_ = false;
    adapters_.clear();
}

void TCommMicrosoftLoader::Watch() {
    for (;;) {
        adaptersChanged_.WaitFor(kInfinite);
        if (stopWatch_.IsSet()) return;
        // The call is made outside the lock: inquiries and names go on meanwhile.
        const auto paths = AdapterPaths();
        // No answer from BlueZ counts as no adapters, so availability drops to false.
        std::vector<std::string> now = paths.value_or(std::vector<std::string>{});
        std::sort(now.begin(), now.end());
        std::lock_guard<std::mutex> lock(mutex_);
        if (now == adapters_) continue;
        adapters_ = now;
        available_ = !now.empty();
        if (windows_ && apiWindow_) windows_->Post(apiWindow_, wmCommStack, bsMicrosoft + 1, available_ ? 1 : 0);
    }
}

// The returned copy keeps the client alive for a running call even when Release resets the member
// meanwhile.
std::shared_ptr<IBlueZClient> TCommMicrosoftLoader::Client() {
    std::lock_guard<std::mutex> lock(mutex_);
    return client_;
}

std::optional<std::vector<std::string>> TCommMicrosoftLoader::AdapterPaths() {
    const auto client = Client();
    if (!client) return std::nullopt;
    const auto objects = client->ManagedObjects();
    if (!objects) return std::nullopt;
    std::vector<std::string> paths;
    for (const auto& a : objects->Adapters) paths.push_back(a.Path);
    return paths;
}

std::optional<std::vector<std::string>> TCommMicrosoftLoader::Inquiry(uint8_t length, bool cache, TSimpleEvent& stop) {
    const auto client = Client();
    if (!client) return std::nullopt;
    const auto before = client->ManagedObjects();
    if (!before || before->Adapters.empty()) return std::nullopt;
    std::vector<std::string> addresses;
    auto add = [&addresses](const TBlueZDevice& d) {
        const std::string text = CommAddressFromBlueZ(d.Address);
        if (!text.empty() && std::find(addresses.begin(), addresses.end(), text) == addresses.end())
            addresses.push_back(text);
    };
    if (cache) {
        for (const auto& d : before->Devices) add(d);
        return addresses;
    }
    // A powered adapter if there is one: "a radio" is the stack, not one adapter.
    const auto adapter = std::find_if(before->Adapters.begin(), before->Adapters.end(),
                                      [](const TBlueZAdapter& a) { return a.Powered; });
    const std::string path = (adapter != before->Adapters.end() ? *adapter : before->Adapters.front()).Path;
    std::set<std::string> known;
    for (const auto& d : before->Devices) known.insert(d.Path);
    if (!client->StartDiscovery(path)) return std::nullopt;
    // A length of 4 waits 4 x 1280 = 5120 ms unless stop is set first; an early stop still goes on
    // to collect what was heard.
    stop.WaitFor(static_cast<int64_t>(length) * InquiryUnitMs.load());
    // Read before stopping: BlueZ drops the signal strengths when the
    // discovery ends. Heard now: a strength, or new since the start.
    const auto after = client->ManagedObjects();
    client->StopDiscovery(path);
    if (!after) return std::nullopt;
    for (const auto& d : after->Devices)
        if (d.Adapter == path && (d.Rssi || !known.count(d.Path))) add(d);
    return addresses;
}

std::optional<TBlueZDevice> TCommMicrosoftLoader::FindDevice(const std::string& address) {
    const auto client = Client();
    const std::string wanted = CommAddressToBlueZ(address);
    if (!client || wanted.empty()) return std::nullopt;
    const auto objects = client->ManagedObjects();
    if (!objects) return std::nullopt;
    for (const auto& d : objects->Devices)
        if (SameAddress(d.Address, wanted)) return d;
    return std::nullopt;
}

// name is written only on success; an unknown device leaves it as it was.
int TCommMicrosoftLoader::GetName(const std::string& address, std::string& name) {
    const auto device = FindDevice(address);
    if (!device) return kCommErrDriver;
    name = device->Name.value_or(std::string());
    return kCommSuccess;
}

int TCommMicrosoftLoader::IsPaired(const std::string& address, bool& paired) {
    const auto device = FindDevice(address);
    if (!device) return kCommErrDriver;
    paired = device->Paired;
    return kCommSuccess;
}

}  // namespace qmx
