// The connection to the head: opening and closing the link over USB,
// Bluetooth or WiFi, resetting the head, raw writes, zeroing, the status
// tests and the USB device list. TLinkConnection is also the byte path
// (ILinkPort) the send and receive threads use.
//
// Threads: PolaczUrzadzenie, RozlaczUrzadzenie, the event handlers and the
// device list run on the window thread (local waits go through
// IDispatcher::LocalWait); WyslijDane runs on the send thread, ReadAvailable
// on the receive thread; ZerujLicznik, RequestData and ResetujUrzadzenie on the
// window, signal or start-up thread; the status tests on any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/comm_services.h"
#include "link/frames.h"
#include "link/link_state.h"
#include "link/usb_device.h"

namespace qmx {

class IClock;
class IDispatcher;
class TUdpEndpoint;
class TTcpClient;
struct TDatagram;

// Private messages posted to the window thread while connecting.
inline constexpr int kMsgBluetoothData = 2000;  // first Bluetooth data
inline constexpr int kMsgBluetoothConnected = 2001;  // client connect event, discovery complete
inline constexpr int kMsgWifiAnswer = 2010;  // a head answered the discovery
inline constexpr int kMsgTcpConnected = 2012;

// Time limits of the local waits (ms).
inline constexpr int64_t kBluetoothConnectWaitMs = 10000;
inline constexpr int64_t kBluetoothFirstDataWaitMs = 5000;
inline constexpr int64_t kBluetoothAnswerWaitMs = 1000;
inline constexpr int64_t kWifiDiscoveryWaitMs = 5000;
inline constexpr int64_t kTcpConnectWaitMs = 5000;
inline constexpr int64_t kDeviceSearchWaitMs = 20000;

inline constexpr uint16_t kWifiDiscoveryPort = 17517;
inline constexpr uint16_t kWifiDataPort = 17516;
inline constexpr char kWifiDiscoveryRequest[] = "QMX50-3D";
inline constexpr char kWifiDiscoveryAnswer[] = "WLAN-QMX50-3D";
// An address some access points answer from; never a head.
inline constexpr char kWifiNoHeadAddress[] = "1.0.0.1";

// Bluetooth receive ring.
inline constexpr int32_t kBluetoothRingSize = 8000;
// A reader further behind than this drops the backlog.
inline constexpr int32_t kBluetoothBacklogLimit = 1512;

// Texts USB and Bluetooth devices of the head carry in their names.
inline constexpr char kZnrDeviceTag[] = "Tavik ZNR";

// The USB calls the connection makes. TUsbDeviceLinkAdapter puts TUsbDevice
// behind it; tests use a fake.
class ILinkUsbDevice {
public:
    virtual ~ILinkUsbDevice() = default;
    virtual int DeviceCount() = 0;
    virtual std::vector<std::string> DeviceDescriptions() = 0;
    virtual bool Open(const std::string& description) = 0;
    virtual bool Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool Purge(uint32_t mask) = 0;
    virtual bool SetDtr() = 0;
    virtual bool ClrDtr() = 0;
    virtual bool SetBaudRate(uint32_t baud) = 0;
    virtual bool SetDataCharacteristics(uint8_t wordLength, uint8_t stopBits, uint8_t parity) = 0;
    virtual bool SetTimeouts(uint32_t readMs, uint32_t writeMs) = 0;
    virtual int QueueStatus() = 0;
    virtual int Read(uint8_t* buffer, int count) = 0;
    virtual int Write(const uint8_t* buffer, int count) = 0;
    // The device's side of ILinkPort's input waits; a driver's device polls.
    virtual bool SignalsInput() const { return false; }
    virtual void WaitForInput(int64_t /*timeoutMs*/, int64_t /*pauseMs*/, int64_t /*readGapMs*/) {}
    virtual void WakeReader() {}
};

class TUsbDeviceLinkAdapter final : public ILinkUsbDevice {
public:
    explicit TUsbDeviceLinkAdapter(TUsbDevice& device) : d_(device) {}
    int DeviceCount() override { return d_.DeviceCount(); }
    std::vector<std::string> DeviceDescriptions() override { return d_.DeviceDescriptions(); }
    bool Open(const std::string& description) override { return d_.Open(description); }
    bool Close() override { return d_.Close(); }
    bool IsOpen() const override { return d_.IsOpen(); }
    bool Purge(uint32_t mask) override { return d_.Purge(mask); }
    bool SetDtr() override { return d_.SetDtr(); }
    bool ClrDtr() override { return d_.ClrDtr(); }
    bool SetBaudRate(uint32_t baud) override { return d_.SetBaudRate(baud); }
    bool SetDataCharacteristics(uint8_t w, uint8_t s, uint8_t p) override { return d_.SetDataCharacteristics(w, s, p); }
    bool SetTimeouts(uint32_t r, uint32_t w) override { return d_.SetTimeouts(r, w); }
    int QueueStatus() override { return d_.QueueStatus(); }
    int Read(uint8_t* buffer, int count) override { return d_.Read(buffer, count); }
    int Write(const uint8_t* buffer, int count) override { return d_.Write(buffer, count); }
    bool SignalsInput() const override { return d_.SignalsInput(); }
    void WaitForInput(int64_t timeoutMs, int64_t pauseMs, int64_t readGapMs) override {
        d_.WaitForInput(timeoutMs, pauseMs, readGapMs);
    }
    void WakeReader() override { d_.WakeReader(); }

private:
    TUsbDevice& d_;
};

// Where the WiFi discovery goes. Defaults: the endpoint's broadcast, then
// every interface's broadcast address; tests aim both at loopback addresses.
struct TWifiSettings {
    uint16_t DiscoveryPort = kWifiDiscoveryPort;
    uint16_t DataPort = kWifiDataPort;
    std::string DiscoveryBindIP;  // "" = any
    // When set, the first probe goes to these addresses instead of a broadcast.
    std::function<std::vector<std::string>()> DiscoveryTargets;
    // The second probe's addresses; unset: LocalBroadcastAddresses().
    std::function<std::vector<std::string>()> FallbackTargets;
};

// The devices the connection drives; any may be null (that link is absent).
struct TLinkDevices {
    ILinkUsbDevice* Usb = nullptr;
    ICommClient* Bluetooth = nullptr;
    ICommBluetoothDiscovery* Discovery = nullptr;
    TUdpEndpoint* Udp = nullptr;
    TTcpClient* Tcp = nullptr;
};

class TLinkConnection final : public ILinkPort {
public:
    // Hooks itself to the devices' events (client data and connect, discovery
    // complete, UDP read, TCP connected).
    TLinkConnection(TLinkState& state, IDispatcher& dispatcher, IClock& clock, TLinkDevices devices);
    ~TLinkConnection() override;
    TLinkConnection(const TLinkConnection&) = delete;
    TLinkConnection& operator=(const TLinkConnection&) = delete;

    // Queues a command frame (the send thread's WyslijRamke).
    std::function<bool(int group, int command, int p1, int p2)> WyslijRamke;
    // StopSendThread and StopReceiveThread: both threads have ended when it
    // returns.
    std::function<void()> StopLinkThreads;
    // Starts the simulator's data thread (simulation mode reset).
    std::function<void()> StartSimulator;
    // Window side (window thread): a line of the service page's connection
    // list; the readout page's wireless meteo panel.
    std::function<void(const std::string&)> ShowConnectionListLine;
    std::function<void()> ShowWirelessMeteoPanel;

    TWifiSettings Wifi;

    // Opens the link of the kind (0 USB or simulator, 1 Bluetooth, 2 WiFi):
    // 1 open, or a negative code (see the connection result table).
    int PolaczUrzadzenie(int kind, const std::string& address, const std::string& stack, const std::string& deviceName);
    // What the last PolaczUrzadzenie was asked to open, whoever called it (the
    // connect button, the splash choice, the link object): a reconnect opens
    // the same device again.
    struct TConnectArgs {
        int Kind = 0;
        std::string Address, Stack, DeviceName;
    };
    const TConnectArgs& LastConnectArgs() const { return lastConnect_; }
    // Closes the link; false when none was open. The send and receive threads
    // are stopped first, so the device or socket is never closed under them.
    bool RozlaczUrzadzenie();
    // Resets the head on the link in use.
    bool ResetujUrzadzenie();
    // ILinkPort
    bool WyslijDane(const uint8_t* data, int count) override;
    int ReadAvailable(uint8_t* buffer, int maxBytes) override;
    // Only the simulator signals input: the driver's device, the Bluetooth
    // ring and the TCP link are polled.
    bool SignalsInput() const override;
    void WaitForInput(int64_t timeoutMs, int64_t pauseMs, int64_t readGapMs) override;
    void WakeReader() override;

    bool ZerujLicznik();
    void RequestData();

    bool IsLaserStable() const;
    bool IsSignalLevelOk() const;
    bool IsVelocityOk() const;
    bool IsStabilizationWarning() const;
    bool IsHeadOn() const;
    bool IsReadingValid() const;
    // Reports a press of the external trigger once, acknowledging the bit.
    bool ExternalTriggerPressed();

    // Appends the description of every USB device of a head; false when
    // there is none or the device layer failed.
    bool ListaUrzadzenUSB(std::vector<std::string>& list);

    // Event handlers (window thread).
    void BluetoothDataReceived(const uint8_t* data, size_t size);
    void BluetoothConnectEvent(int error);
    void BluetoothDiscoveryComplete(const std::vector<TCommBluetoothDevice>& devices);
    void UdpRead(const TDatagram& datagram);
    void TcpConnected();

    // Main-window fields of the Bluetooth link.
    std::vector<TCommBluetoothDevice> DiscoveredDevices;
    std::vector<std::string> BluetoothDeviceNames;
    std::vector<std::string> BluetoothDeviceAddresses;
    std::vector<std::string> BluetoothStackNames;
    int32_t BluetoothConnecting() const { return bluetoothConnecting_.load(); }
    int32_t BluetoothRingWrite() const { return ringWrite_.load(std::memory_order_acquire); }
    int32_t BluetoothRingRead() const { return ringRead_.load(std::memory_order_acquire); }
    // Bytes a full ring could not take; backlogs the reader dropped.
    uint64_t BluetoothRingDroppedBytes() const { return ringDroppedBytes_.load(); }
    uint64_t BluetoothBacklogDrops() const { return backlogDrops_.load(); }

    ICommBluetoothDiscovery* Discovery() const { return dev_.Discovery; }
    IDispatcher& Dispatcher() const { return dispatcher_; }
    IClock& Clock() const { return clock_; }
    TLinkState& State() const { return state_; }

private:
    TConnectArgs lastConnect_;
    int ConnectBluetooth(const std::string& address, const std::string& stack, const std::string& deviceName);
    int ConnectUsb(const std::string& deviceName);
    int ConnectWifi();
    bool SendFrame(int group, int command, int p1, int p2);
    void StopThreads();
    void PostWindowMessage(int msg);

    TLinkState& state_;
    IDispatcher& dispatcher_;
    IClock& clock_;
    TLinkDevices dev_;
    // Posted handlers look at it before touching the connection.
    std::shared_ptr<std::atomic<bool>> alive_;

    std::atomic<int32_t> bluetoothConnecting_{0};
    std::array<uint8_t, kBluetoothRingSize> ring_{};
    std::atomic<int32_t> ringWrite_{0};  // window thread writes, release
    std::atomic<int32_t> ringRead_{0};  // receive thread writes, release
    std::atomic<uint64_t> ringDroppedBytes_{0};
    std::atomic<uint64_t> backlogDrops_{0};
};

}  // namespace qmx
