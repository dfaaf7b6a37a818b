#include "platform/dbus/system_bus_p.h"

namespace qmx {

// Named after the object: names must be unique among live connections, and
// a connection ends with its object.
TSystemBus::TSystemBus(int callTimeoutMs)
    : timeoutMs_(callTimeoutMs), name_(QString("qmx-system-bus-%1").arg(reinterpret_cast<quintptr>(this))) {}

TSystemBus::~TSystemBus() { Drop(); }

bool TSystemBus::Connect() {
    if (connected_ && QDBusConnection(name_).isConnected()) return true;
    Drop();
    // The system bus of the environment, read at every connect: a private
    // bus when tests or CI set one (the bus library would keep the first
    // address it saw for the whole process).
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    QDBusConnection c = address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, name_)
                                          : QDBusConnection::connectToBus(QString::fromUtf8(address), name_);
    connected_ = c.isConnected();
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

}  // namespace qmx
