// A private connection to the system bus, made on first use and again after
// the bus went away; blocking calls only. Each client owns one, so clients
// never share Qt's connection registry entries.
#pragma once

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <string>

namespace qmx {

class TSystemBus {
public:
    explicit TSystemBus(int callTimeoutMs);
    ~TSystemBus();
    TSystemBus(const TSystemBus&) = delete;
    TSystemBus& operator=(const TSystemBus&) = delete;

    // True when the call got a reply (not an error); the reply in reply.
    bool Call(const QDBusMessage& call, QDBusMessage& reply);

private:
    bool Connect();
    void Drop();

    int timeoutMs_;
    QString name_;
    bool connected_ = false;
};

}  // namespace qmx
