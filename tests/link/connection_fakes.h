// Test doubles shared by the connection tests: a scriptable USB device, a
// dispatcher that records its local waits, and a fixture wiring a
// TLinkConnection to them on a fake clock.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_comm.h"
#include "link/connection.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/threads.h"

namespace qmx::test {

// A USB device layer with scripted devices; every call is logged by name.
class TFakeUsb : public ILinkUsbDevice {
public:
    std::vector<std::string> Descriptions;
    std::set<std::string> OpenFails;  // descriptions whose open fails
    std::set<std::string> SetupFails;  // descriptions whose line settings fail
    bool ThrowOnOpen = false;
    bool DtrWorks = true;
    bool PurgeWorks = true;
    std::vector<uint8_t> Incoming;  // what the receive queue holds

    // "Open:<desc>", "Close", "Baud:<n>", "Data:8,0,0", "Timeouts:<r>,<w>",
    // "Purge:<mask>", "SetDtr", "ClrDtr", "Write:<n>", "Read:<n>".
    std::vector<std::string> Log;
    std::vector<std::vector<uint8_t>> Writes;
    // Shared order log (with the connection's callbacks).
    std::vector<std::string>* Order = nullptr;

    std::function<void()> OnDeviceCount;  // a look at the caller's state

    int DeviceCount() override {
        if (OnDeviceCount) OnDeviceCount();
        return static_cast<int>(Descriptions.size());
    }
    std::vector<std::string> DeviceDescriptions() override { return Descriptions; }
    bool Open(const std::string& d) override {
        Add("Open:" + d);
        if (ThrowOnOpen) throw std::runtime_error("driver fault");
        if (OpenFails.count(d)) return false;
        open_ = d;
        return true;
    }
    bool Close() override {
        Add("Close");
        const bool was = !open_.empty();
        open_.clear();
        return was;
    }
    bool IsOpen() const override { return !open_.empty(); }
    bool Purge(uint32_t mask) override {
        Add("Purge:" + std::to_string(mask));
        return PurgeWorks && IsOpen();
    }
    bool SetDtr() override {
        Add("SetDtr");
        return DtrWorks;
    }
    bool ClrDtr() override {
        Add("ClrDtr");
        return DtrWorks;
    }
    bool SetBaudRate(uint32_t baud) override {
        Add("Baud:" + std::to_string(baud));
        return !SetupFails.count(open_);
    }
    bool SetDataCharacteristics(uint8_t w, uint8_t s, uint8_t p) override {
        Add("Data:" + std::to_string(w) + "," + std::to_string(s) + "," + std::to_string(p));
        return true;
    }
    bool SetTimeouts(uint32_t r, uint32_t w) override {
        Add("Timeouts:" + std::to_string(r) + "," + std::to_string(w));
        return true;
    }
    int QueueStatus() override { return static_cast<int>(Incoming.size()); }
    int Read(uint8_t* buffer, int count) override {
        Add("Read:" + std::to_string(count));
        const int n = std::min<int>(count, static_cast<int>(Incoming.size()));
        std::copy(Incoming.begin(), Incoming.begin() + n, buffer);
        Incoming.erase(Incoming.begin(), Incoming.begin() + n);
        return n;
    }
    int Write(const uint8_t* buffer, int count) override {
        Add("Write:" + std::to_string(count));
        if (!IsOpen()) return 0;
        Writes.emplace_back(buffer, buffer + count);
        return count;
    }
    const std::string& OpenDescription() const { return open_; }

private:
    void Add(const std::string& s) {
        Log.push_back(s);
        if (Order) Order->push_back("usb:" + s);
    }
    std::string open_;
};

// Delegates to a TTestDispatcher and records each local wait.
class TRecordingDispatcher : public IDispatcher {
public:
    struct TWait {
        std::set<int> Messages;
        int64_t TimeoutMs;
        int Result;
    };
    explicit TRecordingDispatcher(IClock* clock) : inner_(clock) {}

    using IDispatcher::Synchronize;
    bool Synchronize(const TCancelToken& cancel, std::function<void()> fn) override {
        return inner_.Synchronize(cancel, std::move(fn));
    }
    void Post(std::function<void()> fn) override { inner_.Post(std::move(fn)); }
    void PostMessage(int msg) override { inner_.PostMessage(msg); }
    using IDispatcher::LocalWait;
    int LocalWait(const std::set<int>& messages, int64_t timeoutMs) override {
        if (BeforeWait) BeforeWait(messages, timeoutMs);
        const int r = inner_.LocalWait(messages, timeoutMs);
        Waits.push_back({messages, timeoutMs, r});
        return r;
    }
    bool IsWindowThread() const override { return inner_.IsWindowThread(); }

    TTestDispatcher& Inner() { return inner_; }
    std::vector<TWait> Waits;
    // Runs on entry to every local wait (a test's look at the controls).
    std::function<void(const std::set<int>&, int64_t)> BeforeWait;

private:
    TTestDispatcher inner_;
};

// Bytes of a 16-byte head frame (AA, group, command, data, CRC).
inline std::vector<uint8_t> HeadFrame(uint8_t group, uint8_t command, std::vector<uint8_t> data = {}) {
    std::vector<uint8_t> f(16, 0);
    f[0] = 0xAA;
    f[1] = group;
    f[2] = command;
    for (size_t i = 0; i < data.size() && i < 12; ++i) f[3 + i] = data[i];
    f[15] = Crc8(f.data(), 15);
    return f;
}

inline std::vector<uint8_t> FrameBytes(const std::array<uint8_t, 8>& a) { return {a.begin(), a.end()}; }

// A connection on fake devices and an auto-advancing fake clock.
class ConnectionFixture : public ::testing::Test {
protected:
    ConnectionFixture() {
        usb.Order = &order;
        devices.Usb = &usb;
        devices.Bluetooth = &client;
        devices.Discovery = &discovery;
        conn = std::make_unique<TLinkConnection>(state, dispatcher, clock, devices);
        conn->WyslijRamke = [this](int g, int c, int p1, int p2) {
            frames.push_back({g, c, p1, p2});
            return true;
        };
        conn->StopLinkThreads = [this] {
            ++threadStops;
            order.push_back("stop threads");
        };
        conn->StartSimulator = [this] {
            ++simulatorStarts;
            order.push_back("simulator");
        };
        conn->ShowConnectionListLine = [this](const std::string& s) { listLines.push_back(s); };
        conn->ShowWirelessMeteoPanel = [this] { ++meteoPanelShown; };
    }

    uint64_t Slept() const { return clock.SleptMs(); }

    TFakeClock clock;
    TRecordingDispatcher dispatcher{&clock};
    TLinkState state;
    TFakeUsb usb;
    TFakeCommClient client{dispatcher};
    TFakeBluetoothDiscovery discovery{dispatcher};
    TLinkDevices devices;
    std::unique_ptr<TLinkConnection> conn;

    std::vector<std::array<int, 4>> frames;
    std::vector<std::string> order;
    std::vector<std::string> listLines;
    int threadStops = 0;
    int simulatorStarts = 0;
    int meteoPanelShown = 0;
};

}  // namespace qmx::test
