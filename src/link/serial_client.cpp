/*
 * Opens, closes and writes to a serial port and turns what the port reports into events. The
 * port's callbacks only post work to the dispatcher; the posted calls change the state and run
 * OnConnect, OnData and OnDisconnect. Connect goes from csIdle to csConnecting, and ConnectDone on
 * to csConnected or back to csIdle. Data, hang-ups and connect results carry their session number,
 * so those of a closed connection are dropped.
 */
#include "link/serial_client.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/rtl/dispatcher.h"

namespace qmx {

std::string SerialClientErrorText(int code) {
    switch (code) {
        case kCommSuccess: return "";
        case kCommErrorNotIdle: return "The connection is already open or opening.";
        case kCommErrorNotConnected: return "The connection is not open.";
        case kCommErrorTransport: return "The transport is not supported by this connection.";
        case kCommErrorInvalidParams: return "Invalid serial port parameters.";
        default: break;
    }
    // System errors are carried as an offset: kCommErrorSystem + 13 is looked up as error 13.
    if (code > kCommErrorSystem) return std::string("Serial port error: ") + std::strerror(code - kCommErrorSystem);
    return "Unknown error " + std::to_string(code) + ".";
}

TSerialClient::TSerialClient(IDispatcher& dispatcher) : dispatcher_(dispatcher) {}

TSerialClient::~TSerialClient() {
    // The reader posts through this object; it must end first.
    port_.Close();
}

int TSerialClient::Connect() {
    if (state_.load() != csIdle) return kCommErrorNotIdle;
    if (transport_ != trSerial) return kCommErrorTransport;
    const TSerialSettings settings{params_.BaudRate, params_.DataBits, params_.Parity, params_.StopBits};
    if (params_.Port.empty() || TSerialPort::SpeedConstant(settings.BaudRate) == 0 || settings.DataBits < 5 ||
        settings.DataBits > 8 || settings.Parity > spSpace || (settings.StopBits != 1 && settings.StopBits != 2))
        return kCommErrorInvalidParams;

    // If session 1 is ended by Disconnect, session_ becomes 2 and the next Connect uses 3, so
    // calls still pending from 1 no longer match.
    const uint64_t session = ++session_;
    state_.store(csConnecting);
    std::weak_ptr<int> life = life_;
    auto onData = [this, life, session](const uint8_t* data, size_t size) {
        // The bytes are copied because the posted call may run after the reader's callback has
        // returned; life is tested first so that a destroyed client is not touched.
        dispatcher_.Post([this, life, session, bytes = std::vector<uint8_t>(data, data + size)] {
            if (life.expired() || session != session_) return;
            if (state_.load() == csConnecting) {
                early_.insert(early_.end(), bytes.begin(), bytes.end());
            } else if (state_.load() == csConnected && OnData) {
                OnData(bytes.data(), bytes.size());
            }
        });
    };
    auto onError = [this, life, session](int) {
        dispatcher_.Post([this, life, session] {
            if (!life.expired()) HungUp(session);
        });
    };
    const int e = port_.Open(params_.Port, settings, std::move(onData), std::move(onError));
    const int result = e == 0 ? kCommSuccess : kCommErrorSystem + e;
    // A failed open is reported this way too: Connect itself returns kCommSuccess and the error
    // reaches OnConnect.
    dispatcher_.Post([this, life, session, result] {
        if (!life.expired()) ConnectDone(session, result);
    });
    return kCommSuccess;
}

void TSerialClient::ConnectDone(uint64_t session, int error) {
    if (session != session_ || state_.load() != csConnecting) return;
    state_.store(error == kCommSuccess ? csConnected : csIdle);
    if (OnConnect) OnConnect(error);
    // The handler may have disconnected or connected anew.
    if (session != session_ || state_.load() != csConnected || early_.empty()) return;
    // Taken out before the handler runs, so a handler that calls Disconnect, which clears early_,
    // does not destroy the bytes it is reading.
    std::vector<uint8_t> bytes = std::move(early_);
    early_.clear();
    if (OnData) OnData(bytes.data(), bytes.size());
}

void TSerialClient::HungUp(uint64_t session) {
    if (session != session_ || state_.load() == csIdle) return;
    port_.Close();
    state_.store(csIdle);
    ++session_;
    early_.clear();
    if (OnDisconnect) OnDisconnect();
}

int TSerialClient::Disconnect() {
    if (state_.load() == csIdle) return kCommErrorNotConnected;
    port_.Close();
    state_.store(csIdle);
    ++session_;
    early_.clear();
    PostDisconnectEvent();
    return kCommSuccess;
}

void TSerialClient::PostDisconnectEvent() {
    std::weak_ptr<int> life = life_;
    dispatcher_.Post([this, life] {
        // The session is not compared: Disconnect has already moved it on, and the event is still
        // due if a new Connect follows at once.
        if (!life.expired() && OnDisconnect) OnDisconnect();
    });
}

int TSerialClient::Write(const uint8_t* data, size_t length) {
    if (state_.load() != csConnected) return kCommErrorNotConnected;
    const int e = port_.Write(data, length);
    return e == 0 ? kCommSuccess : kCommErrorSystem + e;
}

}  // namespace qmx
