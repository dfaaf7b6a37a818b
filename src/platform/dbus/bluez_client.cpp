/*
 * Reads BlueZ's adapters and devices through its object manager, starts and stops an adapter's
 * inquiry, and reports when the set of adapters may have changed. Calls go out as a QDBusMessage
 * over one TSystemBus, and the object manager's answer is unpacked from nested D-Bus maps into
 * plain structs, so no Qt type reaches the caller. Signals take a separate path: a TBusSignals is
 * started with three rules, and a filter passes on just the notices that concern adapters. Each
 * path has its own mutex, so a slow call does not hold up subscribing.
 */
#include "platform/dbus/bluez_client.h"

#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusVariant>

#include <atomic>
#include <mutex>

#include "platform/dbus/system_bus_p.h"

namespace qmx {

namespace {

constexpr const char* kService = "org.bluez";
constexpr const char* kAdapterInterface = "org.bluez.Adapter1";
constexpr const char* kDeviceInterface = "org.bluez.Device1";
constexpr const char* kObjectManager = "org.freedesktop.DBus.ObjectManager";

// The interfaces named by an object manager's notice: a{sa{sv}} for an
// object's interfaces added, as for those removed.
QStringList NoticeInterfaces(const QVariant& value) {
    // QtDBus hands over an array of strings, as in InterfacesRemoved, as a ready QStringList; a
    // map of maps, as in InterfacesAdded, stays a QDBusArgument that has to be walked by hand.
    if (value.metaType().id() == QMetaType::QStringList) return value.toStringList();
    QStringList names;
    // The const matters: it selects the reading overloads of beginMapEntry, endMapEntry and
    // endMap, where a non-const argument would pick the writing ones.
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentType() == QDBusArgument::ArrayType) {
        arg >> names;
    } else if (arg.currentType() == QDBusArgument::MapType) {
        arg.beginMap();
        while (!arg.atEnd()) {
            arg.beginMapEntry();
            QString interface;
            QVariantMap props;
            // The properties are not used, but they must be read too, since the argument is a
            // stream and the entry has to be consumed before the next one.
            arg >> interface >> props;
            arg.endMapEntry();
            names.push_back(interface);
        }
        arg.endMap();
    }
    return names;
}

class TBlueZClient : public IBlueZClient {
public:
    explicit TBlueZClient(int callTimeoutMs) : bus_(callTimeoutMs) {}

    std::optional<TBlueZObjects> ManagedObjects() override {
        std::lock_guard<std::mutex> lock(mutex_);
        QDBusMessage reply;
        if (!bus_.Call(QDBusMessage::createMethodCall(kService, "/", "org.freedesktop.DBus.ObjectManager",
                                                      "GetManagedObjects"),
                       reply) ||
            reply.arguments().isEmpty())
            return std::nullopt;
        TBlueZObjects objects;
        const QDBusArgument arg = reply.arguments().at(0).value<QDBusArgument>();
        // An answer of another shape counts as no answer, while an empty map gives a TBlueZObjects
        // with both lists empty.
        if (arg.currentType() != QDBusArgument::MapType) return std::nullopt;
        arg.beginMap();
        while (!arg.atEnd()) {
            arg.beginMapEntry();
            QDBusObjectPath path;
            arg >> path;
            arg.beginMap();
            while (!arg.atEnd()) {
                arg.beginMapEntry();
                QString interface;
                QVariantMap props;
                arg >> interface >> props;
                arg.endMapEntry();
                if (interface == kAdapterInterface) objects.Adapters.push_back(Adapter(path.path(), props));
                else if (interface == kDeviceInterface) objects.Devices.push_back(Device(path.path(), props));
            }
            arg.endMap();
            arg.endMapEntry();
        }
        arg.endMap();
        return objects;
    }

    bool StartDiscovery(const std::string& adapterPath) override {
        std::lock_guard<std::mutex> lock(mutex_);
        const QString path = QString::fromStdString(adapterPath);
        // Heads are classic devices; a filter also keeps another program's
        // low-energy filter from narrowing our inquiry. Its answer does not
        // matter: an adapter without filters still inquires.
        QVariantMap filter;
        filter.insert("Transport", QString("bredr"));
        QDBusMessage setFilter =
            QDBusMessage::createMethodCall(kService, path, kAdapterInterface, "SetDiscoveryFilter");
        setFilter << filter;
        QDBusMessage reply;
        bus_.Call(setFilter, reply);
        return bus_.Call(QDBusMessage::createMethodCall(kService, path, kAdapterInterface, "StartDiscovery"), reply);
    }

    bool StopDiscovery(const std::string& adapterPath) override {
        std::lock_guard<std::mutex> lock(mutex_);
        QDBusMessage reply;
        return bus_.Call(QDBusMessage::createMethodCall(kService, QString::fromStdString(adapterPath),
                                                        kAdapterInterface, "StopDiscovery"),
                         reply);
    }

    bool SubscribeAdapters(std::function<void()> changed) override {
        std::lock_guard<std::mutex> lock(signalsMutex_);
        // BlueZ ending says nothing of its adapters: its name's owner
        // changing stands for all of them.
        const std::vector<TBusSignals::TRule> rules{
            {kService, "/", kObjectManager, "InterfacesAdded", {}},
            {kService, "/", kObjectManager, "InterfacesRemoved", {}},
            {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged",
             {kService}},
        };
        return signals_.Start(rules, [changed = std::move(changed)](const QDBusMessage& m) {
            // InterfacesAdded and InterfacesRemoved carry the object's path first and its
            // interfaces second, so at least two arguments are needed before at(1). A removal
            // listing only org.bluez.Device1 is dropped here, one listing org.bluez.Adapter1
            // passes. NameOwnerChanged passes without a look at its arguments, which leaves the
            // choice of name to the rule.
            if (m.member() != "NameOwnerChanged" &&
                (m.arguments().size() < 2 || !NoticeInterfaces(m.arguments().at(1)).contains(kAdapterInterface)))
                return;
            changed();
        });
    }

    void Unsubscribe() override {
        std::lock_guard<std::mutex> lock(signalsMutex_);
        signals_.Stop();
    }

private:
    // A property missing from props yields an invalid QVariant, which converts to an empty string
    // or false, so a partial answer still gives an adapter.
    static TBlueZAdapter Adapter(const QString& path, const QVariantMap& props) {
        TBlueZAdapter a;
        a.Path = path.toStdString();
        a.Address = props.value("Address").toString().toStdString();
        a.Powered = props.value("Powered").toBool();
        a.Discovering = props.value("Discovering").toBool();
        return a;
    }
    static TBlueZDevice Device(const QString& path, const QVariantMap& props) {
        TBlueZDevice d;
        d.Path = path.toStdString();
        d.Adapter = props.value("Adapter").value<QDBusObjectPath>().path().toStdString();
        d.Address = props.value("Address").toString().toStdString();
        // Name and Rssi stay nullopt when BlueZ sends no such property, which keeps an absent
        // signal strength apart from a value of 0.
        if (props.contains("Name")) d.Name = props.value("Name").toString().toStdString();
        d.Paired = props.value("Paired").toBool();
        if (props.contains("RSSI")) d.Rssi = static_cast<int16_t>(props.value("RSSI").toInt());
        return d;
    }

    std::mutex mutex_;  // the calls
    TSystemBus bus_;
    std::mutex signalsMutex_;  // subscribing
    TBusSignals signals_;
};

}  // namespace

std::unique_ptr<IBlueZClient> MakeBlueZClient(int callTimeoutMs) {
    return std::make_unique<TBlueZClient>(callTimeoutMs);
}

}  // namespace qmx
