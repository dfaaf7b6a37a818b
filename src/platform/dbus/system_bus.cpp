#include "platform/dbus/system_bus_p.h"

#include <QtCore/QObject>
#include <QtDBus/QDBusConnectionInterface>

#include <mutex>

namespace qmx {

namespace {

// The bus of the environment, read at every connect: a private bus when
// tests or CI set one (the bus library would keep the first address it saw
// for the whole process).
QDBusConnection ConnectSystemBus(const QString& name) {
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, name)
                             : QDBusConnection::connectToBus(QString::fromUtf8(address), name);
}

}  // namespace

// Named after the object: names must be unique among live connections, and
// a connection ends with its object.
TSystemBus::TSystemBus(int callTimeoutMs)
    : timeoutMs_(callTimeoutMs), name_(QString("qmx-system-bus-%1").arg(reinterpret_cast<quintptr>(this))) {}

TSystemBus::~TSystemBus() { Drop(); }

bool TSystemBus::Connect() {
    if (connected_ && QDBusConnection(name_).isConnected()) return true;
    Drop();
    connected_ = ConnectSystemBus(name_).isConnected();
    if (!connected_) QDBusConnection::disconnectFromBus(name_);
    return connected_;
}

void TSystemBus::Drop() {
    if (!connected_) return;
    QDBusConnection::disconnectFromBus(name_);
    connected_ = false;
}

bool TSystemBus::Call(const QDBusMessage& call, QDBusMessage& reply) {
    if (!Connect()) return false;
    reply = QDBusConnection(name_).call(call, QDBus::Block, timeoutMs_);
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    // A bus that went away is connected again on the next call.
    if (!QDBusConnection(name_).isConnected()) Drop();
    return false;
}

// Signals are delivered in the thread of their receiver; this one lives in
// the connection's own, which runs the bus's event loop.
class TBusSignalReceiver : public QObject {
    Q_OBJECT
public:
    std::mutex Mutex;
    TBusSignals::THandler Handler;  // guarded by Mutex

public slots:
    void Deliver(const QDBusMessage& message) {
        std::lock_guard<std::mutex> lock(Mutex);
        if (Handler) Handler(message);
    }
};

TBusSignals::TBusSignals()
    : name_(QString("qmx-bus-signals-%1").arg(reinterpret_cast<quintptr>(this))), receiver_(new TBusSignalReceiver) {}

TBusSignals::~TBusSignals() {
    Stop();
    delete receiver_;  // never moved, or the fresh one
}

bool TBusSignals::Start(const std::vector<TRule>& rules, THandler handler) {
    Stop();
    QDBusConnection c = ConnectSystemBus(name_);
    if (!c.isConnected() || !c.interface()) {
        QDBusConnection::disconnectFromBus(name_);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(receiver_->Mutex);
        receiver_->Handler = std::move(handler);
    }
    receiver_->moveToThread(c.interface()->thread());
    started_ = true;
    for (const TRule& r : rules)
        if (!c.connect(r.Service, r.Path, r.Interface, r.Name, r.Arguments, QString(), receiver_,
                       SLOT(Deliver(QDBusMessage)))) {
            Stop();
            return false;
        }
    return true;
}

void TBusSignals::Stop() {
    if (!started_) return;
    started_ = false;
    {
        std::lock_guard<std::mutex> lock(receiver_->Mutex);
        receiver_->Handler = nullptr;
    }
    QDBusConnection::disconnectFromBus(name_);
    // Freed in its own thread; a fresh one for the next start.
    receiver_->deleteLater();
    receiver_ = new TBusSignalReceiver;
}

}  // namespace qmx

#include "system_bus.moc"
