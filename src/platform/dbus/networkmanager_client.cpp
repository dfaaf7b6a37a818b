/*
 * Lists NetworkManager's Wi-Fi devices, access points and saved Wi-Fi profiles, and turns its
 * signals into notices of finished scans, activations and disconnections. Each list starts with
 * one call that returns object paths, followed by further calls for every path, all made under one
 * mutex. Queries and signals meet in the set of Wi-Fi device paths: WifiDevices fills it, and
 * NoticeOf consults it to ignore the state changes of other devices. Subscribe therefore lists the
 * devices before it starts the signals.
 */
#include "platform/dbus/networkmanager_client.h"

#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusVariant>

#include <atomic>
#include <mutex>
#include <optional>
#include <set>

#include "platform/dbus/system_bus_p.h"

namespace qmx {

namespace {

constexpr const char* kServiceNetworkmanagerClient = "org.freedesktop.NetworkManager";
constexpr const char* kManagerPath = "/org/freedesktop/NetworkManager";
constexpr const char* kManagerInterface = "org.freedesktop.NetworkManager";
constexpr const char* kDeviceInterfaceNetworkmanagerClient = "org.freedesktop.NetworkManager.Device";
constexpr const char* kWirelessInterface = "org.freedesktop.NetworkManager.Device.Wireless";
constexpr const char* kAccessPointInterface = "org.freedesktop.NetworkManager.AccessPoint";
constexpr const char* kSettingsPath = "/org/freedesktop/NetworkManager/Settings";
constexpr const char* kSettingsInterface = "org.freedesktop.NetworkManager.Settings";
constexpr const char* kConnectionInterface = "org.freedesktop.NetworkManager.Settings.Connection";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr uint32_t kDeviceTypeWifi = 2;
constexpr uint32_t kStateDisconnected = 30;
constexpr uint32_t kStateActivated = 100;

using TSettings = QMap<QString, QVariantMap>;

// Keeps an SSID as raw bytes, since it need not be valid text and may hold zeros. A byte that a
// signed char holds as -61 comes out as 195.
std::vector<uint8_t> Bytes(const QByteArray& a) { return std::vector<uint8_t>(a.begin(), a.end()); }

class TNetworkManagerClient : public INetworkManagerClient {
public:
    explicit TNetworkManagerClient(int callTimeoutMs)
        : bus_(callTimeoutMs) {
        qDBusRegisterMetaType<TSettings>();
    }
    // The signal handler captures this, so it has to be stopped while the members it reads still
    // exist.
    ~TNetworkManagerClient() override { Unsubscribe(); }

    bool Running() override {
        std::lock_guard<std::mutex> lock(mutex_);
        // A valid answer shows that the service is there; a failed call leaves an invalid
        // QVariant. The version itself is not looked at.
        return Property(kManagerPath, kManagerInterface, "Version").isValid();
    }

    std::optional<std::vector<TNmWifiDevice>> WifiDevices() override {
        std::lock_guard<std::mutex> lock(mutex_);
        QDBusMessage reply;
        if (!bus_.Call(QDBusMessage::createMethodCall(kServiceNetworkmanagerClient, kManagerPath, kManagerInterface, "GetDevices"),
                       reply) ||
            reply.arguments().isEmpty())
            return std::nullopt;
        std::vector<TNmWifiDevice> devices;
        // The timeout bounds a single call, not the list: three devices, one of them Wi-Fi, take 1
        // + 3 + 1 = 5 calls.
        for (const QDBusObjectPath& p : qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0))) {
            const QVariantMap device = All(p.path(), kDeviceInterfaceNetworkmanagerClient);
            // A device whose properties could not be read has an empty map, so its type becomes 0,
            // not 2, and it is skipped like a wired one.
            if (device.value("DeviceType").toUInt() != kDeviceTypeWifi) continue;
            const QVariantMap wireless = All(p.path(), kWirelessInterface);
            devices.push_back({p.path().toStdString(), device.value("Interface").toString().toStdString(),
                               wireless.value("PermHwAddress").toString().toStdString()});
        }
        // Reached only once GetDevices has answered: when it fails, the early return leaves the
        // remembered paths as they were.
        RememberWifi(devices);
        return devices;
    }

    std::optional<std::vector<TNmAccessPoint>> AccessPoints(const std::string& devicePath) override {
        std::lock_guard<std::mutex> lock(mutex_);
        QDBusMessage reply;
        if (!bus_.Call(QDBusMessage::createMethodCall(kServiceNetworkmanagerClient, QString::fromStdString(devicePath), kWirelessInterface,
                                                      "GetAllAccessPoints"),
                       reply) ||
            reply.arguments().isEmpty())
            return std::nullopt;
        std::vector<TNmAccessPoint> points;
        for (const QDBusObjectPath& p : qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0))) {
            const QVariantMap ap = All(p.path(), kAccessPointInterface);
            if (ap.isEmpty()) continue;  // gone meanwhile
            TNmAccessPoint a;
            a.Path = p.path().toStdString();
            a.Ssid = Bytes(ap.value("Ssid").toByteArray());
            a.Flags = ap.value("Flags").toUInt();
            a.WpaFlags = ap.value("WpaFlags").toUInt();
            a.RsnFlags = ap.value("RsnFlags").toUInt();
            a.Mode = ap.value("Mode").toUInt();
            a.Strength = static_cast<uint8_t>(ap.value("Strength").toUInt());
            points.push_back(std::move(a));
        }
        return points;
    }

    std::optional<std::vector<TNmWifiProfile>> WifiProfiles() override {
        std::lock_guard<std::mutex> lock(mutex_);
        QDBusMessage reply;
        if (!bus_.Call(QDBusMessage::createMethodCall(kServiceNetworkmanagerClient, kSettingsPath, kSettingsInterface, "ListConnections"),
                       reply) ||
            reply.arguments().isEmpty())
            return std::nullopt;
        std::vector<TNmWifiProfile> profiles;
        for (const QDBusObjectPath& p : qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0))) {
            QDBusMessage settings;
            // A profile that can't be read, for example because it was deleted after the listing,
            // is left out without failing the whole list.
            if (!bus_.Call(QDBusMessage::createMethodCall(kServiceNetworkmanagerClient, p.path(), kConnectionInterface, "GetSettings"),
                           settings) ||
                settings.arguments().isEmpty())
                continue;
            const TSettings s = qdbus_cast<TSettings>(settings.arguments().at(0));
            if (!s.contains("802-11-wireless")) continue;
            profiles.push_back({s.value("connection").value("id").toString().toStdString(),
                                Bytes(s.value("802-11-wireless").value("ssid").toByteArray())});
        }
        return profiles;
    }

    bool Subscribe(std::function<void(const TNmNotice&)> handler) override {
        Unsubscribe();
        // The result is ignored: the call matters for filling wifiDevices_ before the first signal
        // can come. A Wi-Fi device that appears later counts only after another WifiDevices call.
        WifiDevices();  // the devices whose state notices count
        const std::vector<TBusSignals::TRule> rules{{kServiceNetworkmanagerClient, QString(), kProperties, "PropertiesChanged", {}},
                                                   {kServiceNetworkmanagerClient, QString(), kDeviceInterfaceNetworkmanagerClient, "StateChanged", {}}};
        // NoticeOf has released wifiMutex_ by the time handler runs, so the handler is not called
        // under that lock.
        return signals_.Start(rules, [this, handler = std::move(handler)](const QDBusMessage& message) {
            if (const auto notice = NoticeOf(message)) handler(*notice);
        });
    }

    void Unsubscribe() override { signals_.Stop(); }

private:
    // Expects mutex_ to be held by the caller and must not lock it again, as std::mutex is not
    // recursive. A failed call gives an empty map, which callers can't tell from an object without
    // properties.
    QVariantMap All(const QString& path, const char* interface) {
        QDBusMessage call = QDBusMessage::createMethodCall(kServiceNetworkmanagerClient, path, kProperties, "GetAll");
        call << QString(interface);
        QDBusMessage reply;
        if (!bus_.Call(call, reply) || reply.arguments().isEmpty()) return {};
        return qdbus_cast<QVariantMap>(reply.arguments().at(0));
    }
    QVariant Property(const QString& path, const char* interface, const char* name) {
        QDBusMessage call = QDBusMessage::createMethodCall(kServiceNetworkmanagerClient, path, kProperties, "Get");
        call << QString(interface) << QString(name);
        QDBusMessage reply;
        if (!bus_.Call(call, reply) || reply.arguments().isEmpty()) return {};
        return qdbus_cast<QDBusVariant>(reply.arguments().at(0)).variant();
    }
    void RememberWifi(const std::vector<TNmWifiDevice>& devices) {
        // Called with mutex_ held, so the order is mutex_, then wifiMutex_; taking them the other
        // way round elsewhere could deadlock.
        std::lock_guard<std::mutex> lock(wifiMutex_);
        wifiDevices_.clear();
        for (const auto& d : devices) wifiDevices_.insert(QString::fromStdString(d.Path));
    }
    // A scan's end (a wireless device's LastScan changed) or a Wi-Fi
    // device's activation or disconnection; nothing for any other signal.
    std::optional<TNmNotice> NoticeOf(const QDBusMessage& message) {
        const QList<QVariant> args = message.arguments();
        if (message.member() == "PropertiesChanged" && args.size() >= 2) {
            // The arguments are the interface name, then the changed properties. The wireless
            // interface name already marks the sender as a Wi-Fi device, so wifiDevices_ is not
            // asked.
            if (args.at(0).toString() == kWirelessInterface &&
                qdbus_cast<QVariantMap>(args.at(1)).contains("LastScan"))
                return TNmNotice{TNmNoticeKind::ScanDone, message.path().toStdString(), 0};
            return std::nullopt;
        }
        if (message.member() != "StateChanged" || args.size() < 3) return std::nullopt;
        {
            std::lock_guard<std::mutex> lock(wifiMutex_);
            if (!wifiDevices_.count(message.path())) return std::nullopt;
        }
        // StateChanged carries the new state first, then the old one, then the reason.
        const uint32_t newState = args.at(0).toUInt(), oldState = args.at(1).toUInt(), reason = args.at(2).toUInt();
        if (newState == kStateActivated && oldState != kStateActivated)
            return TNmNotice{TNmNoticeKind::Activated, message.path().toStdString(), reason};
        // Only a step down from a higher state counts: 100 to 30 and 50 to 30 each give a notice,
        // while 20 to 30 gives none.
        if (newState == kStateDisconnected && oldState > kStateDisconnected)
            return TNmNotice{TNmNoticeKind::Disconnected, message.path().toStdString(), reason};
        return std::nullopt;
    }

    std::mutex mutex_;
    TSystemBus bus_;
    // Separate from mutex_ so that a notice waits at most for a short use of the set, never for a
    // bus call in progress.
    std::mutex wifiMutex_;
    std::set<QString> wifiDevices_;  // guarded by wifiMutex_
    TBusSignals signals_;  // last: stopped before the rest goes
};

}  // namespace

std::unique_ptr<INetworkManagerClient> MakeNetworkManagerClient(int callTimeoutMs) {
    return std::make_unique<TNetworkManagerClient>(callTimeoutMs);
}

}  // namespace qmx

