// A private connection to the system bus, made on first use and again after
// the bus went away; blocking calls only. Each client owns one, so clients
// never share Qt's connection registry entries.
//
// TBusSignals hears signals on a connection of its own and hands each one to
// a function on that connection's thread, so its users need no event loop.
#pragma once

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <functional>
#include <string>
#include <vector>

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

class TBusSignalReceiver;

class TBusSignals {
public:
    // One match rule: the sender's name, the object path ("" any), the
    // interface and the signal's name, and the string arguments that must
    // match from the first on (none: any).
    struct TRule {
        QString Service;
        QString Path;
        QString Interface;
        QString Name;
        QStringList Arguments;
    };
    using THandler = std::function<void(const QDBusMessage&)>;

    TBusSignals();
    ~TBusSignals();  // stops
    TBusSignals(const TBusSignals&) = delete;
    TBusSignals& operator=(const TBusSignals&) = delete;

    // Connects to the system bus of the environment and hands every signal
    // of the rules to handler, on the connection's thread, until Stop; false
    // (and nothing heard) when the bus refused. The handler must only hand
    // the signal on: a blocking call from there would wait for itself.
    bool Start(const std::vector<TRule>& rules, THandler handler);
    // After it returns no handler call is running or will come.
    void Stop();

private:
    QString name_;
    TBusSignalReceiver* receiver_;
    bool started_ = false;
};

}  // namespace qmx
