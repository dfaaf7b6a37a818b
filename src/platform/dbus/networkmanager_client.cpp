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
#include <set>

#include "platform/dbus/system_bus_p.h"

namespace qmx {

namespace {

constexpr const char* kService = "org.freedesktop.NetworkManager";
constexpr const char* kManagerPath = "/org/freedesktop/NetworkManager";
constexpr const char* kManagerInterface = "org.freedesktop.NetworkManager";
constexpr const char* kDeviceInterface = "org.freedesktop.NetworkManager.Device";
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

std::vector<uint8_t> Bytes(const QByteArray& a) { return std::vector<uint8_t>(a.begin(), a.end()); }

// Bus signals to the handler. It lives in the bus connection's thread, so
// it needs no event loop of ours; the handler runs there.
class TNoticeReceiver : public QObject {
    Q_OBJECT
public:
    std::mutex Mutex;
    std::function<void(const TNmNotice&)> Handler;  // guarded by Mutex
    std::set<QString> WifiDevices;  // guarded by Mutex

public slots:
    void PropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&,
                           const QDBusMessage& message) {
        if (interface == kWirelessInterface && changed.contains("LastScan"))
            Fire({TNmNoticeKind::ScanDone, message.path().toStdString(), 0});
    }
    void StateChanged(uint newState, uint oldState, uint reason, const QDBusMessage& message) {
        {
            std::lock_guard<std::mutex> lock(Mutex);
            if (!WifiDevices.count(message.path())) return;
        }
        if (newState == kStateActivated && oldState != kStateActivated)
            Fire({TNmNoticeKind::Activated, message.path().toStdString(), reason});
        else if (newState == kStateDisconnected && oldState > kStateDisconnected)
            Fire({TNmNoticeKind::Disconnected, message.path().toStdString(), reason});
    }

private:
    void Fire(const TNmNotice& notice) {
        std::lock_guard<std::mutex> lock(Mutex);
        if (Handler) Handler(notice);
    }
};

class TNetworkManagerClient : public INetworkManagerClient {
public:
    explicit TNetworkManagerClient(int callTimeoutMs)
        : bus_(callTimeoutMs), signalBus_(QString("qmx-nm-notices-%1").arg(reinterpret_cast<quintptr>(this))) {
        qDBusRegisterMetaType<TSettings>();
    }
    ~TNetworkManagerClient() override {
        Unsubscribe();
        delete receiver_;  // never moved, or the fresh one
    }

    bool Running() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return Property(kManagerPath, kManagerInterface, "Version").isValid();
    }

    std::optional<std::vector<TNmWifiDevice>> WifiDevices() override {
        std::lock_guard<std::mutex> lock(mutex_);
        QDBusMessage reply;
        if (!bus_.Call(QDBusMessage::createMethodCall(kService, kManagerPath, kManagerInterface, "GetDevices"),
                       reply) ||
            reply.arguments().isEmpty())
            return std::nullopt;
        std::vector<TNmWifiDevice> devices;
        for (const QDBusObjectPath& p : qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0))) {
            const QVariantMap device = All(p.path(), kDeviceInterface);
            if (device.value("DeviceType").toUInt() != kDeviceTypeWifi) continue;
            const QVariantMap wireless = All(p.path(), kWirelessInterface);
            devices.push_back({p.path().toStdString(), device.value("Interface").toString().toStdString(),
                               wireless.value("PermHwAddress").toString().toStdString()});
        }
        RememberWifi(devices);
        return devices;
    }

    std::optional<std::vector<TNmAccessPoint>> AccessPoints(const std::string& devicePath) override {
        std::lock_guard<std::mutex> lock(mutex_);
        QDBusMessage reply;
        if (!bus_.Call(QDBusMessage::createMethodCall(kService, QString::fromStdString(devicePath), kWirelessInterface,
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
        if (!bus_.Call(QDBusMessage::createMethodCall(kService, kSettingsPath, kSettingsInterface, "ListConnections"),
                       reply) ||
            reply.arguments().isEmpty())
            return std::nullopt;
        std::vector<TNmWifiProfile> profiles;
        for (const QDBusObjectPath& p : qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0))) {
            QDBusMessage settings;
            if (!bus_.Call(QDBusMessage::createMethodCall(kService, p.path(), kConnectionInterface, "GetSettings"),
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
        WifiDevices();  // the devices whose state notices count
        // The environment's bus, read now, as the calls do.
        const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        QDBusConnection c = address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, signalBus_)
                                              : QDBusConnection::connectToBus(QString::fromUtf8(address), signalBus_);
        if (!c.isConnected() || !c.interface()) {
            QDBusConnection::disconnectFromBus(signalBus_);
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(receiver_->Mutex);
            receiver_->Handler = std::move(handler);
        }
        // Signals are delivered in the thread of their receiver: the
        // connection's own.
        receiver_->moveToThread(c.interface()->thread());
        const bool ok = c.connect(kService, QString(), kProperties, "PropertiesChanged", receiver_,
                                  SLOT(PropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage))) &&
            c.connect(kService, QString(), kDeviceInterface, "StateChanged", receiver_,
                      SLOT(StateChanged(uint, uint, uint, QDBusMessage)));
        subscribed_ = true;
        if (!ok) Unsubscribe();
        return ok;
    }

    void Unsubscribe() override {
        if (!subscribed_) return;
        subscribed_ = false;
        {
            std::lock_guard<std::mutex> lock(receiver_->Mutex);
            receiver_->Handler = nullptr;
        }
        QDBusConnection::disconnectFromBus(signalBus_);
        // Freed in its own thread; a fresh one for the next subscription.
        receiver_->deleteLater();
        receiver_ = new TNoticeReceiver;
    }

private:
    QVariantMap All(const QString& path, const char* interface) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kProperties, "GetAll");
        call << QString(interface);
        QDBusMessage reply;
        if (!bus_.Call(call, reply) || reply.arguments().isEmpty()) return {};
        return qdbus_cast<QVariantMap>(reply.arguments().at(0));
    }
    QVariant Property(const QString& path, const char* interface, const char* name) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kProperties, "Get");
        call << QString(interface) << QString(name);
        QDBusMessage reply;
        if (!bus_.Call(call, reply) || reply.arguments().isEmpty()) return {};
        return qdbus_cast<QDBusVariant>(reply.arguments().at(0)).variant();
    }
    void RememberWifi(const std::vector<TNmWifiDevice>& devices) {
        std::lock_guard<std::mutex> lock(receiver_->Mutex);
        receiver_->WifiDevices.clear();
        for (const auto& d : devices) receiver_->WifiDevices.insert(QString::fromStdString(d.Path));
    }

    std::mutex mutex_;
    TSystemBus bus_;
    QString signalBus_;
    TNoticeReceiver* receiver_ = new TNoticeReceiver;
    bool subscribed_ = false;
};

}  // namespace

std::unique_ptr<INetworkManagerClient> MakeNetworkManagerClient(int callTimeoutMs) {
    return std::make_unique<TNetworkManagerClient>(callTimeoutMs);
}

}  // namespace qmx

#include "networkmanager_client.moc"
