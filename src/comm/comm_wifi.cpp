/*
 * Turns NetworkManager's view of WiFi into interfaces, networks and events for one open manager
 * per context. The loader probes for a client and owns it; a manager's Open registers itself
 * there, and interfaces later find their session through that registration. Listing asks the
 * client for devices or access points on each call, and pure functions map the flags to algorithm
 * codes and the hardware address to a GUID. Notices go the other way: the bus callback queues them
 * under a lock and posts a message, and the window procedure drains the queue and fires the
 * events.
 */
#include "comm/comm_wifi.h"

#include <algorithm>
#include <array>

#include "platform/rtl/encoding.h"

namespace qmx {

namespace {

// NetworkManager's access point flags.
constexpr uint32_t kApPrivacy = 0x1;
constexpr uint32_t kPairWep40 = 0x1, kPairWep104 = 0x2, kPairTkip = 0x4, kPairCcmp = 0x8;
// These share one flag word with the pairwise bits above, so a single set such as 0x108 answers
// both the key management and the cipher lookup.
constexpr uint32_t kKeyPsk = 0x100, kKey8021x = 0x200;
constexpr uint32_t kModeAdhoc = 1, kModeInfra = 2;

// The authentication a flag set announces, first match; the set is RSN
// (WPA2 and later) or WPA.
struct TAuthRow {
    bool rsn;
    uint32_t keyMgmt;
    bool adhoc;  // only for ad-hoc networks
    int auth;
};
// Order decides when several bits are set: a set with both PSK and 802.1X reports PSK. The ad-hoc
// row must stay ahead of the plain WPA-PSK row, which would otherwise match the same flags first.
constexpr std::array<TAuthRow, 5> kAuthRows = {{
    {true, kKeyPsk, false, 6},  // RSNA-PSK
    {true, kKey8021x, false, 5},  // RSNA
    {false, kKeyPsk, true, 4},  // WPA-None: WPA with a shared key between peers
    {false, kKeyPsk, false, 3},  // WPA-PSK
    {false, kKey8021x, false, 2},  // WPA
}};

// The pairwise cipher of a flag set, strongest first.
struct TCipherRow {
    uint32_t bit;
    int cipher;
};
// Position ranks the ciphers, not the code: a set of 0xC offers TKIP and CCMP and yields 3.
constexpr std::array<TCipherRow, 4> kCipherRows = {{
    {kPairCcmp, 3},
    {kPairTkip, 2},
    {kPairWep104, 4},
    {kPairWep40, 1},
}};

// ---- SHA-1, for the name-based interface GUID ----
std::array<uint8_t, 20> Sha1(const std::vector<uint8_t>& input) {
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::vector<uint8_t> m = input;
    const uint64_t bits = uint64_t(input.size()) * 8;
    // Padding fills whole 64-byte blocks: a marker byte, zeros up to 56 modulo 64, then the bit
    // length in 8 bytes. A 33-byte input grows to 34, then 56, then 64, one block; a 56-byte input
    // needs two.
    m.push_back(0x80);
    while (m.size() % 64 != 56) m.push_back(0);
    for (int i = 7; i >= 0; --i) m.push_back(static_cast<uint8_t>(bits >> (i * 8)));
    // n must stay within 1 to 31, since a shift by 32 is undefined; the rounds use 1, 5 and 30.
    auto rol = [](uint32_t x, int n) { return (x << n) | (x >> (32 - n)); };
    for (size_t block = 0; block < m.size(); block += 64) {
        uint32_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(m[block + 4 * i]) << 24 | uint32_t(m[block + 4 * i + 1]) << 16 |
                uint32_t(m[block + 4 * i + 2]) << 8 | m[block + 4 * i + 3];
        for (int i = 16; i < 80; ++i) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            uint32_t f, k;
            if (i < 20) f = (b & c) | (~b & d), k = 0x5A827999;
            else if (i < 40) f = b ^ c ^ d, k = 0x6ED9EBA1;
            else if (i < 60) f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
            else f = b ^ c ^ d, k = 0xCA62C1D6;
            const uint32_t t = rol(a, 5) + f + e + k + w[i];
            // The assignments run left to right, so each variable is copied before it is
            // overwritten; t had to be computed from the old values first.
            e = d, d = c, c = rol(b, 30), b = a, a = t;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
    }
    std::array<uint8_t, 20> out;
    // Written byte by byte, high byte first, so the digest doesn't depend on the host's byte
    // order: byte 5 is h[1] >> 16.
    for (int i = 0; i < 20; ++i) out[size_t(i)] = static_cast<uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
    return out;
}

// The SSID's bytes up to the first zero byte, at most 32.
std::vector<uint8_t> SsidBytes(const std::vector<uint8_t>& raw) {
    const size_t limit = std::min<size_t>(raw.size(), 32);
    const auto end = std::find(raw.begin(), raw.begin() + static_cast<ptrdiff_t>(limit), uint8_t(0));
    return std::vector<uint8_t>(raw.begin(), end);
}

}  // namespace

int CommWlanResult(uint32_t serviceError, uint32_t& wlanError) {
    wlanError = 0;
    switch (serviceError) {
        case 0: return kCommSuccess;
        case kWlanErrorNotSupported: return kCommErrNotSupported;
        case kWlanErrorInvalidState: return kCommErrNotConnected;
        default: wlanError = serviceError; return kCommErrDriver;
    }
}

TCommWiFiNetwork CommWiFiNetworkOf(const TNmAccessPoint& point, const std::vector<TNmWifiProfile>& profiles) {
    TCommWiFiNetwork n;
    const std::vector<uint8_t> ssid = SsidBytes(point.Ssid);
    n.Ssid = AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(ssid.data()), ssid.size()));
    n.SignalQuality = std::min<uint32_t>(point.Strength, 100);
    n.BssType = point.Mode == kModeInfra ? 0 : point.Mode == kModeAdhoc ? 1 : 2;
    n.SecurityEnabled = (point.Flags & kApPrivacy) || point.WpaFlags || point.RsnFlags;

    // When a network announces both sets, only the RSN one counts. With WpaFlags 0x104 and
    // RsnFlags 0x108 the result is authentication 6 and cipher 3, and TKIP is not reported.
    const bool rsn = point.RsnFlags != 0;
    const uint32_t set = rsn ? point.RsnFlags : point.WpaFlags;
    if (set == 0) {
        // No WPA: open, or WEP when the privacy bit is set.
        n.AuthAlgorithm = 0;
        // The privacy bit doesn't tell the key length, hence the general WEP code rather than 1 or
        // 4.
        n.CipherAlgorithm = (point.Flags & kApPrivacy) ? 6 : 0;
    } else {
        // Stays 7 when no row matches, for example an RSN set of 0x8 with no key management bit;
        // its cipher is still found as 3.
        n.AuthAlgorithm = 7;
        for (const auto& row : kAuthRows)
            if (row.rsn == rsn && (set & row.keyMgmt) && (!row.adhoc || point.Mode == kModeAdhoc)) {
                n.AuthAlgorithm = row.auth;
                break;
            }
        n.CipherAlgorithm = 7;
        for (const auto& row : kCipherRows)
            if (set & row.bit) {
                n.CipherAlgorithm = row.cipher;
                break;
            }
    }
    // Compares the raw bytes, cut by the same rule on both sides, not the converted text. The
    // first matching profile wins, and without a match ProfileName stays empty.
    for (const auto& p : profiles)
        if (SsidBytes(p.Ssid) == ssid) {
            n.ProfileName = p.Id;
            break;
        }
    return n;
}

TCommGuidBytes CommWiFiInterfaceGuid(const std::string& permHwAddress) {
    // Changing the namespace changes every interface's GUID. The parse result is dereferenced
    // directly, so the constant must remain valid GUID text.
    const TCommGuidBytes ns = *GuidTextToBytes(kCommWiFiGuidNamespace);
    std::vector<uint8_t> input(ns.begin(), ns.end());
    // The address is hashed as text, so letter case and separators matter: the same address
    // spelled differently gives another GUID.
    input.insert(input.end(), permHwAddress.begin(), permHwAddress.end());
    const auto hash = Sha1(input);
    TCommGuidBytes guid;
    std::copy(hash.begin(), hash.begin() + 16, guid.begin());
    // Keeps the low four bits of the hash byte: 0xAB becomes 0x5B.
    guid[6] = static_cast<uint8_t>((guid[6] & 0x0F) | 0x50);  // version 5
    guid[8] = static_cast<uint8_t>((guid[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return guid;
}

// ---------------------------------------------------------------- binding

bool TCommWiFiLoader::Probe(TWindowHandle) {
    // A failed probe is remembered as well; only Release makes the next call ask the factory
    // again.
    if (probed_) return available_;
    probed_ = true;
    client_ = factory_ ? factory_() : nullptr;
    available_ = client_ && client_->Running();
    if (!available_) client_.reset();
    return available_;
}

void TCommWiFiLoader::Release() {
    // Unload closes the managers first (wmCommApiUnloaded).
    client_.reset();
    probed_ = false;
    available_ = false;
}

TCommWiFiManager* TCommWiFiLoader::OpenManager() const {
    std::lock_guard<std::mutex> lock(openLock_);
    return open_;
}

// ---------------------------------------------------------------- manager

TCommWiFiManager::~TCommWiFiManager() { CloseQuietly(false); }

// Null when the context has no WLAN binding or one of another type, so callers check the result.
TCommWiFiLoader* TCommWiFiManager::Loader() const {
    return dynamic_cast<TCommWiFiLoader*>(Context().Bindings().WLAN.get());
}

int TCommWiFiManager::Open() {
    TCommWiFiLoader* loader = Loader();
    if (loader) {
        std::lock_guard<std::mutex> lock(loader->openLock_);
        if (loader->open_ == this) return kCommErrWiFiActive;
        if (loader->open_) return kCommErrWiFiOtherActive;
    }
    if (!loader || !Context().IsTransportAvailable(trWiFi) || !loader->Client()) return kCommErrTransportUnavailable;
    if (int e = OpenWindow()) return e;
    INetworkManagerClient* client = loader->Client();
    // Probe's answer is cached, so the service is asked again here. From this point each failure
    // must close the window, because IsOpen looks at nothing else.
    if (!client->Running()) {  // the session
        CloseWindow();
        return kCommErrDriver;
    }
    const TWindowHandle window = Window();
    TMessageWindows& windows = Context().Windows();
    // The bus thread only queues the notice and posts; the window serves it.
    const bool subscribed = client->Subscribe([this, window, &windows](const TNmNotice& notice) {
        {
            // Queued before the post, so the window finds the notice when the message arrives.
            std::lock_guard<std::mutex> lock(noticesLock_);
            notices_.push_back(notice);
        }
        windows.Post(window, wmCommWlanNotification);
    });
    if (!subscribed) {
        CloseWindow();
        return kCommErrWiFiCallback;
    }
    {
        std::lock_guard<std::mutex> lock(loader->openLock_);
        // Registered only after window and subscription succeeded, so a failed Open leaves no
        // entry in the loader.
        loader->open_ = this;
    }
    if (OnOpened) OnOpened();
    return kCommSuccess;
}

void TCommWiFiManager::Close() { CloseQuietly(true); }

void TCommWiFiManager::CloseQuietly(bool notify) {
    // Makes a repeated close harmless: OnClosed fires at most once per successful open.
    if (!IsOpen()) return;
    TCommWiFiLoader* loader = Loader();
    // From here IsOpen is false, which also stops a WindowMessage loop whose event handler called
    // Close.
    CloseWindow();
    if (loader) {
        if (loader->Client()) loader->Client()->Unsubscribe();
        std::lock_guard<std::mutex> lock(loader->openLock_);
        if (loader->open_ == this) loader->open_ = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(noticesLock_);
        notices_.clear();
    }
    // Comes last, with the locks released and the registration gone, so the handler sees a fully
    // closed manager.
    if (notify && OnClosed) OnClosed();
}

void TCommWiFiManager::APIChanged() {
    if (!Context().IsTransportAvailable(trWiFi)) Close();
}

int TCommWiFiManager::EnumInterfaces(TCommWiFiInterfaces* list, uint32_t& wlanError) {
    wlanError = 0;
    if (!IsOpen()) return kCommErrWiFiNotActive;
    if (!list) return kCommErrInvalidArgument;
    TCommWiFiLoader* loader = Loader();
    const auto devices = loader && loader->Client() ? loader->Client()->WifiDevices() : std::nullopt;
    if (!devices) return CommWlanResult(kWlanErrorNoAnswer, wlanError);
    // Cleared only once the service has answered; on an error the caller's list keeps its old
    // entries.
    list->Clear();
    for (const auto& d : *devices) {
        auto iface = std::make_unique<TCommWiFiInterface>();
        iface->Description = d.Interface;
        iface->Guid = CommWiFiInterfaceGuid(d.PermHwAddress);
        // This is the interface's only way back to the open manager; one built elsewhere has none,
        // and its EnumNetworks returns 603.
        iface->context_ = &Context();
        list->Add(std::move(iface));
    }
    return kCommSuccess;
}

int TCommWiFiInterface::EnumNetworks(TCommWiFiNetworks* list, uint32_t, uint32_t& wlanError) const {
    wlanError = 0;
    auto* loader = context_ ? dynamic_cast<TCommWiFiLoader*>(context_->Bindings().WLAN.get()) : nullptr;
    TCommWiFiManager* manager = loader ? loader->OpenManager() : nullptr;
    if (!manager) return kCommErrWiFiNoManager;
    if (!manager->IsOpen()) return kCommErrWiFiNotActive;
    if (!list) return kCommErrInvalidArgument;
    INetworkManagerClient* client = loader->Client();
    const auto devices = client ? client->WifiDevices() : std::nullopt;
    if (!devices) return CommWlanResult(kWlanErrorNoAnswer, wlanError);
    // The GUID is a hash and can't be turned back into an address, so each present device's GUID
    // is computed and compared. An interface whose device has gone ends with 87 in wlanError.
    const auto device = std::find_if(devices->begin(), devices->end(), [&](const TNmWifiDevice& d) {
        return CommWiFiInterfaceGuid(d.PermHwAddress) == Guid;
    });
    if (device == devices->end()) return CommWlanResult(kWlanErrorNoInterface, wlanError);
    const auto points = client->AccessPoints(device->Path);
    if (!points) return CommWlanResult(kWlanErrorNoAnswer, wlanError);
    // Without the saved connections the networks only lack their profile names.
    const auto profiles = client->WifiProfiles().value_or(std::vector<TNmWifiProfile>{});
    list->Clear();
    for (const auto& p : *points) list->Add(std::make_unique<TCommWiFiNetwork>(CommWiFiNetworkOf(p, profiles)));
    return kCommSuccess;
}

intptr_t TCommWiFiManager::WindowMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    TCommBaseComponent::WindowMessage(msg, wParam, lParam);
    if (msg != wmCommWlanNotification) return 0;
    std::deque<TNmNotice> notices;
    {
        std::lock_guard<std::mutex> lock(noticesLock_);
        // Takes the whole batch and frees the lock before any event fires: a handler may call
        // Close, which locks noticesLock_ itself. Three queued notices may all go out on the first
        // message; the later messages then find an empty queue.
        notices.swap(notices_);
    }
    TCommWiFiLoader* loader = Loader();
    const auto devices = loader && loader->Client() ? loader->Client()->WifiDevices() : std::nullopt;
    for (const TNmNotice& n : notices) {
        if (!IsOpen()) break;  // an event handler closed the manager
        // Stays all zero when the device is no longer listed or the service doesn't answer; the
        // event fires all the same.
        TCommGuidBytes guid{};
        if (devices)
            for (const auto& d : *devices)
                if (d.Path == n.DevicePath) guid = CommWiFiInterfaceGuid(d.PermHwAddress);
        switch (n.Kind) {
            case TNmNoticeKind::ScanDone:
                if (OnScanCompleted) OnScanCompleted(guid, 0);
                break;
            case TNmNoticeKind::Activated:
                if (OnConnected) OnConnected(guid, n.Reason);
                break;
            case TNmNoticeKind::Disconnected:
                if (OnDisconnected) OnDisconnected(guid, n.Reason);
                break;
        }
    }
    return 0;
}

}  // namespace qmx
