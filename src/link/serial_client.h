// The communication library's client connection over a serial port (the
// rotary table's link): a tty opened exclusively with the client's line
// settings. Connect, Disconnect, State and the events belong to the window
// thread; the port's reader hands received bytes and a hang-up over to it
// through the dispatcher. Write may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/comm_services.h"
#include "platform/devices/serial_port.h"

namespace qmx {

class IDispatcher;

// Error codes of the serial client beside kCommSuccess. An operating-system
// failure while opening or writing is kCommErrorSystem + its errno value.
inline constexpr int kCommErrorNotIdle = 1;         // Connect while connecting or connected
inline constexpr int kCommErrorNotConnected = 2;    // Disconnect or Write without a link
inline constexpr int kCommErrorTransport = 3;       // a transport this client cannot carry
inline constexpr int kCommErrorInvalidParams = 4;   // no port, or line settings out of range
inline constexpr int kCommErrorSystem = 1000;

// The fixed English message for a code of the serial client ("" for 0).
std::string SerialClientErrorText(int code);

class TSerialClient : public ICommClient {
public:
    explicit TSerialClient(IDispatcher& dispatcher);
    // Closes the port; events still queued for the window thread are dropped.
    ~TSerialClient() override;
    TSerialClient(const TSerialClient&) = delete;
    TSerialClient& operator=(const TSerialClient&) = delete;

    void SetTransport(int transport) override { transport_ = transport; }
    void SetBluetoothParams(const TCommClientBluetoothParams&) override {}
    void SetSerialParams(const TCommClientSerialParams& params) override { params_ = params; }

    // Opens the port and returns 0, or an error code at once for a call that
    // cannot start (not idle, wrong transport, bad settings). The connect
    // event follows on the window thread: 0 with the state connected, or the
    // open's error with the state idle again.
    int Connect() override;
    // Closes the port (a pending connect event is dropped); the disconnect
    // event follows. A hang-up of the device closes the link the same way.
    int Disconnect() override;
    int Write(const uint8_t* data, size_t length) override;
    int State() const override { return state_.load(); }

private:
    void ConnectDone(uint64_t session, int error);
    void HungUp(uint64_t session);
    void PostDisconnectEvent();

    IDispatcher& dispatcher_;
    int transport_ = trSerial;
    TCommClientSerialParams params_;
    TSerialPort port_;
    std::atomic<int> state_{csIdle};
    // Counts the links; events of an earlier link are dropped. Window thread.
    uint64_t session_ = 0;
    // Bytes that came before the connect event; delivered right after it.
    std::vector<uint8_t> early_;
    // Expires with the client; queued events hold a weak reference.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace qmx
