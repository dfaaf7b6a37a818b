// Scriptable stand-ins for the communication library: a client connection
// and a Bluetooth discovery. Their events reach the window thread as the
// library's do: posted through the dispatcher, so they run inside a local
// wait (or the next ProcessPending).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "link/comm_services.h"
#include "platform/rtl/dispatcher.h"

namespace qmx::test {

class TFakeCommClient : public ICommClient {
public:
    // What a Connect() leads to.
    enum class TOutcome {
        Connected,  // connect event, then state connected
        Refused,  // connect event with an error, state back to idle
        StaysConnecting,  // no event; the state stays "connecting"
    };

    explicit TFakeCommClient(IDispatcher& dispatcher) : dispatcher_(dispatcher) {}

    // ---- script ----
    int ConnectReturn = kCommSuccess;
    TOutcome Outcome = TOutcome::Connected;
    int RefusedError = 10050;
    int WriteReturn = kCommSuccess;
    // Reply i is delivered as one data event after write i (0-based), when
    // present and not empty.
    std::vector<std::vector<uint8_t>> RepliesToWrites;

    // ---- log ----
    int Transport = -1;
    TCommClientBluetoothParams Bluetooth;
    TCommClientSerialParams Serial;
    int ConnectCalls = 0;
    int DisconnectCalls = 0;
    std::vector<int> StateAtConnect;

    std::vector<std::vector<uint8_t>> Writes() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return writes_;
    }

    // Sets the state directly (a client left connected or connecting).
    void SetState(int state) {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = state;
    }

    // Delivers bytes as a data event on the window thread.
    void DeliverData(std::vector<uint8_t> bytes) {
        dispatcher_.Post([this, bytes = std::move(bytes)] {
            if (OnData) OnData(bytes.data(), bytes.size());
        });
    }

    // ---- ICommClient ----
    void SetTransport(int transport) override { Transport = transport; }
    void SetBluetoothParams(const TCommClientBluetoothParams& params) override { Bluetooth = params; }
    void SetSerialParams(const TCommClientSerialParams& params) override { Serial = params; }

    int Connect() override {
        ++ConnectCalls;
        StateAtConnect.push_back(State());
        if (ConnectReturn != kCommSuccess) return ConnectReturn;
        SetState(csConnecting);
        switch (Outcome) {
            case TOutcome::Connected:
                dispatcher_.Post([this] {
                    SetState(csConnected);
                    if (OnConnect) OnConnect(kCommSuccess);
                });
                break;
            case TOutcome::Refused:
                dispatcher_.Post([this] {
                    SetState(csIdle);
                    if (OnConnect) OnConnect(RefusedError);
                });
                break;
            case TOutcome::StaysConnecting: break;
        }
        return kCommSuccess;
    }

    int Disconnect() override {
        ++DisconnectCalls;
        SetState(csIdle);
        dispatcher_.Post([this] {
            if (OnDisconnect) OnDisconnect();
        });
        return kCommSuccess;
    }

    int Write(const uint8_t* data, size_t length) override {
        size_t index;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            writes_.emplace_back(data, data + length);
            index = writes_.size() - 1;
        }
        if (index < RepliesToWrites.size() && !RepliesToWrites[index].empty()) DeliverData(RepliesToWrites[index]);
        return WriteReturn;
    }

    int State() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_;
    }

private:
    IDispatcher& dispatcher_;
    mutable std::mutex mutex_;
    int state_ = csIdle;
    std::vector<std::vector<uint8_t>> writes_;
};

class TFakeBluetoothDiscovery : public ICommBluetoothDiscovery {
public:
    explicit TFakeBluetoothDiscovery(IDispatcher& dispatcher) : dispatcher_(dispatcher) {}

    // ---- script ----
    std::vector<TCommBluetoothRadio> Radios;
    // Devices found per radio (by index into Radios).
    std::map<size_t, std::vector<TCommBluetoothDevice>> DevicesByRadio;
    int DiscoverReturn = kCommSuccess;
    // Radios whose inquiry never completes.
    std::vector<size_t> SilentRadios;

    // ---- log ----
    struct TCall {
        int Stack;
        int InquiryLength;
        bool Fresh;
    };
    std::vector<TCall> Calls;

    int EnumRadios(std::vector<TCommBluetoothRadio>& radios) override {
        radios = Radios;
        return kCommSuccess;
    }

    int Discover(const TCommBluetoothRadio& radio, int inquiryLength, bool freshInquiry) override {
        Calls.push_back({radio.Stack, inquiryLength, freshInquiry});
        if (DiscoverReturn != kCommSuccess) return DiscoverReturn;
        size_t index = Radios.size();
        for (size_t i = 0; i < Radios.size(); ++i)
            if (Radios[i].Stack == radio.Stack && Radios[i].Address == radio.Address) index = i;
        for (size_t s : SilentRadios)
            if (s == index) return kCommSuccess;
        std::vector<TCommBluetoothDevice> devices;
        if (auto it = DevicesByRadio.find(index); it != DevicesByRadio.end()) devices = it->second;
        dispatcher_.Post([this, radio, devices] {
            if (OnDiscoveryComplete) OnDiscoveryComplete(radio, devices, kCommSuccess);
        });
        return kCommSuccess;
    }

private:
    IDispatcher& dispatcher_;
};

}  // namespace qmx::test
