// The library's client connection TCommClient: one object opens one byte
// link to a device (here the serial path; Bluetooth and IrDA come with their
// stacks), hands received bytes to OnData and writes bytes on request.
//
// Threads: Connect, Disconnect, the setters and every event belong to the
// window thread of the context (the thread that runs its dispatcher). The
// port's reader only appends to the received-data block under the
// connection's lock and posts to the component's message window; a socket
// reader receives straight into the connection's ring (no lock, no copy of
// its own) and posts only when no delivery is on its way. Write may
// be called from any thread: it holds the open port, and Disconnect closes
// the port only after a Write in progress has left.
//
// The parameter groups carry the library's checked properties; they live in
// namespace comm because the link's interface keeps plain records of the same
// names (TCommClient::SetSerialParams turns one into the other).
#pragma once

#include <atomic>
#include <memory>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "comm/comm_address.h"
#include "comm/comm_api.h"
#include "comm/comm_errors.h"
#include "comm/comm_socket_worker.h"
#include "link/comm_services.h"
#include "platform/devices/serial_port.h"

namespace qmx {

enum TCommBaudRate : int {
    br110,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br57600,
    br115200,
    br128000,
    br256000,
    brCustom,
};
enum TCommByteSize : int { bs4, bs5, bs6, bs7, bs8 };
enum TCommParity : int { paNone, paOdd, paEven, paMark, paSpace };
enum TCommStopBits : int { sb1, sb1_5, sb2 };

// The value of a rate (0 for brCustom) and the rate of a value (brCustom for
// one not in the table).
uint32_t CommBaudRateValue(TCommBaudRate rate);
TCommBaudRate CommBaudRateOf(uint32_t value);

// The serial-port service class of Bluetooth and the base UUID.
inline constexpr const char* kCommSerialPortServiceUuid = "00001101-0000-1000-8000-00805F9B34FB";
inline constexpr const char* kCommBluetoothBaseUuid = "00000000-0000-1000-8000-00805F9B34FB";

class TCommCustomConnection;

namespace comm {

// Base of the parameter groups: every setter ignores an equal value, raises
// "Connection is active." unless the owning connection is idle, then checks
// and stores the value.
class TCommCustomConnectionParams {
public:
    explicit TCommCustomConnectionParams(TCommCustomConnection* connection);  // none: "Connection is required."
    virtual ~TCommCustomConnectionParams() = default;

protected:
    void CheckIdle() const;
    template <class T, class TCheck>
    void Set(T& field, const T& value, TCheck check) {
        if (field == value) return;
        CheckIdle();
        check(value);
        field = value;
    }
    template <class T>
    void Set(T& field, const T& value) {
        Set(field, value, [](const T&) {});
    }

private:
    TCommCustomConnection* connection_;
};

class TCommBuffers : public TCommCustomConnectionParams {
public:
    using TCommCustomConnectionParams::TCommCustomConnectionParams;
    uint32_t ReadBuffer() const { return read_; }
    uint32_t WriteBuffer() const { return write_; }
    void SetReadBuffer(uint32_t v);  // 0: "Invalid buffer size."
    void SetWriteBuffer(uint32_t v);
    void Assign(const TCommBuffers& other);

private:
    uint32_t read_ = 4096;
    uint32_t write_ = 4096;
};

class TCommCustomBluetoothParams : public TCommCustomConnectionParams {
public:
    using TCommCustomConnectionParams::TCommCustomConnectionParams;
    bool Authentication() const { return authentication_; }
    uint8_t Channel() const { return channel_; }
    bool Encryption() const { return encryption_; }
    // The stack code of the private radio copy; none by default.
    std::optional<int> Radio() const { return radio_; }
    const TCommGuidBytes& ServiceUuid() const { return serviceUuid_; }

    // Clearing Authentication clears Encryption; setting Encryption sets
    // Authentication.
    void SetAuthentication(bool v);
    void SetChannel(uint8_t v);
    void SetEncryption(bool v);
    void SetRadio(std::optional<int> stack);
    void SetServiceUuid(const TCommGuidBytes& v);

protected:
    void AssignCustom(const TCommCustomBluetoothParams& other);

private:
    bool authentication_ = true;
    uint8_t channel_ = 0;
    bool encryption_ = false;
    std::optional<int> radio_;
    TCommGuidBytes serviceUuid_ = *GuidTextToBytes(kCommBluetoothBaseUuid);
};

class TCommClientBluetoothParams : public TCommCustomBluetoothParams {
public:
    using TCommCustomBluetoothParams::TCommCustomBluetoothParams;
    const std::string& Address() const { return address_; }
    void SetAddress(const std::string& v);  // "%s is not valid bluetooth address."
    void Assign(const TCommClientBluetoothParams& other);

private:
    std::string address_ = "(00:00:00:00:00:00)";
};

class TCommCustomIrDAParams : public TCommCustomConnectionParams {
public:
    // The service name field of an IrDA socket address holds this many bytes.
    static constexpr size_t kServiceField = 25;
    using TCommCustomConnectionParams::TCommCustomConnectionParams;
    bool NineWire() const { return nineWire_; }
    const std::string& Service() const { return service_; }
    void SetNineWire(bool v);
    // Empty, or longer than the address's name field: "Invalid service.".
    void SetService(const std::string& v);

protected:
    void AssignCustom(const TCommCustomIrDAParams& other);

private:
    bool nineWire_ = true;
    std::string service_ = "IrDA:IrCOMM";
};

class TCommClientIrDAParams : public TCommCustomIrDAParams {
public:
    using TCommCustomIrDAParams::TCommCustomIrDAParams;
    const std::string& Address() const { return address_; }
    void SetAddress(const std::string& v);  // "%s is not valid IrDA address."
    void Assign(const TCommClientIrDAParams& other);

private:
    std::string address_ = "(00:00:00:00)";
};

class TCommClientSerialParams : public TCommCustomConnectionParams {
public:
    using TCommCustomConnectionParams::TCommCustomConnectionParams;
    TCommBaudRate BaudRate() const { return baudRate_; }
    uint32_t BaudRateValue() const { return baudRateValue_; }
    TCommByteSize ByteSize() const { return byteSize_; }
    TCommParity Parity() const { return parity_; }
    uint32_t Port() const { return port_; }
    TCommStopBits StopBits() const { return stopBits_; }

    // Kept consistent: a rate sets its value (brCustom keeps the value), a
    // value selects its rate or brCustom.
    void SetBaudRate(TCommBaudRate v);
    void SetBaudRateValue(uint32_t v);  // 0: "Invalid BaudRate value."
    void SetByteSize(TCommByteSize v);
    void SetParity(TCommParity v);
    void SetPort(uint32_t v);  // 0: "Invalid port number"
    void SetStopBits(TCommStopBits v);
    void Assign(const TCommClientSerialParams& other);

private:
    TCommBaudRate baudRate_ = br115200;
    uint32_t baudRateValue_ = 115200;
    TCommByteSize byteSize_ = bs8;
    TCommParity parity_ = paNone;
    uint32_t port_ = 1;
    TCommStopBits stopBits_ = sb1;
};

}  // namespace comm

// Base of the connections: the transport, the buffers and the received-data
// block that the reader fills and DeliverData empties.
class TCommCustomConnection : public TCommBaseComponent {
public:
    explicit TCommCustomConnection(TCommContext& context);
    ~TCommCustomConnection() override;

    int Transport() const { return transport_; }
    // Equal: ignored; else "Connection is active." unless idle, then
    // CheckTransport.
    void SetTransport(int transport);
    comm::TCommBuffers& Buffers() { return buffers_; }
    void SetBuffers(const comm::TCommBuffers* buffers);  // none: "Buffers object is not valid."

    virtual bool IsIdle() const = 0;
    virtual bool IsConnected() const = 0;
    virtual int Write(const uint8_t* data, size_t size) = 0;

protected:
    // True when the bytes were taken; false hands them to DataReceived.
    virtual bool HandleData(const uint8_t* data, size_t size);
    virtual void DataReceived(const uint8_t* data, size_t size) = 0;
    virtual void CheckTransport(int transport) const = 0;
    // "Connection is active." unless idle.
    void RequireIdle() const;

    // Any thread: appends bytes while connected (earlier bytes are dropped)
    // and posts wmCommDataAppended unless one is already on its way.
    void AppendData(const uint8_t* data, size_t size);
    // Window thread: hands the whole block, then what the socket reader's
    // ring held when the delivery began, to HandleData / DataReceived.
    void DeliverData();
    void DiscardData();
    // The ring a socket reader receives into; DeliverData empties it.
    TCommReceiveRing& SocketRing() { return socketRing_; }

    intptr_t WindowMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    void DeliverRing();
    // Hands the ring's bytes up to `end` on; false when a handler closed the link.
    bool DeliverRingUpTo(uint64_t end);
    int transport_ = trBluetooth;
    comm::TCommBuffers buffers_{this};
    std::mutex dataLock_;
    std::vector<uint8_t> data_;  // guarded by dataLock_; grows amortised
    bool deliveryPosted_ = false;  // guarded by dataLock_
    TCommReceiveRing socketRing_;
};

// The client side: state machine, connect outcome, disconnect, the serial
// path and the socket links (Bluetooth over the host's stack, IrDA).
class TCommCustomClientConnection : public TCommCustomConnection {
public:
    explicit TCommCustomClientConnection(TCommContext& context);
    // Disconnects without events: the owner that set them may be gone.
    ~TCommCustomClientConnection() override;

    // 0 when the attempt started (OnConnect follows), else the code.
    int Connect();
    // Closes a connecting or connected link; 0.
    virtual int Disconnect();
    // 0, 40 unless connected, 2 when the port failed or took over 30 s.
    int Write(const uint8_t* data, size_t size) override;

    int ClientState() const { return state_.load(); }
    bool IsIdle() const override { return state_.load() == csIdle; }
    bool IsConnected() const override { return state_.load() == csConnected; }

    comm::TCommClientBluetoothParams& BluetoothParams() { return bluetooth_; }
    comm::TCommClientIrDAParams& IrDAParams() { return irda_; }
    comm::TCommClientSerialParams& SerialParams() { return serial_; }
    // Copies into the owned group; "Connection is active." unless idle;
    // none: "<Group> object is not valid.".
    void SetBluetoothParamsFrom(const comm::TCommClientBluetoothParams* params);
    void SetIrDAParamsFrom(const comm::TCommClientIrDAParams* params);
    void SetSerialParamsFrom(const comm::TCommClientSerialParams* params);
    uint32_t ConnectTimeout() const { return connectTimeout_; }
    void SetConnectTimeout(uint32_t ms);  // 0: "Timeout is not valid."

    // How long a serial Write may wait for the port (ms).
    static constexpr int kSerialWriteTimeoutMs = 30000;

protected:
    // Disconnect; notify false (destruction) fires no event.
    void Close(bool notify);
    // The thread whose queue serves the window Connect opens (default: the
    // window thread); a child connection belongs to its parent's worker.
    void SetWindowOwner(IMessageOwner* owner) { windowOwner_ = owner; }
    virtual void Connected(int error) = 0;  // OnConnect
    virtual void Disconnected() = 0;  // OnDisconnect
    void CheckTransport(int transport) const override;
    intptr_t WindowMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void APIUnloaded() override { Disconnect(); }
    void APIChanged() override;

private:
    enum : uintptr_t { kConnectTimer = 1, kLinkCheckTimer = 2 };
    int OpenSerial();
    void ConnectCompleted(int error);
    // Kills the timer `id` when `running`; it runs no more.
    void StopTimer(bool& running, uintptr_t id);
    // Copies `params` into `group`: "Connection is active." unless idle;
    // none: "<what> object is not valid.".
    template <class TGroup>
    void AssignGroup(TGroup& group, const TGroup* params, const char* what);

    std::atomic<int> state_{csIdle};
    comm::TCommClientBluetoothParams bluetooth_{this};
    comm::TCommClientIrDAParams irda_{this};
    comm::TCommClientSerialParams serial_{this};
    uint32_t connectTimeout_ = 20000;
    bool connectTimer_ = false;
    bool linkCheckTimer_ = false;
    // The open port; Write and Disconnect meet in the port's own locks.
    TSerialPort port_;
    IMessageOwner* windowOwner_ = nullptr;

    // ---- the vendor stacks' paths (comm_vendor_connection.cpp) ----
    // BlueSoleil and Toshiba run a child serial connection on the stack's
    // virtual port; Widcomm hands the link to its wrapper.
    class TChildConnection;
    struct TVendorLink;
    int ConnectVendor(int stack);
    void CloseVendor(int stack);
    int WriteVendor(int stack, const uint8_t* data, size_t size);
    void VendorMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    int ConnectBlueSoleil();
    void BlueSoleilWorker(TVendorLink& link);
    int ConnectToshiba();
    void ToshibaWorker(TVendorLink& link);
    void ToshibaMessage(uint32_t msg, uintptr_t wParam);
    void CloseToshiba();
    int ConnectWidcomm();
    void WidcommWorker(TVendorLink& link);
    // Makes the child on the port and connects it (on the calling thread,
    // whose owner serves its window); its nonzero result.
    int StartChild(uint32_t port, IMessageOwner* owner);
    void FreeChild();
    void StopVendorWorker();
    std::unique_ptr<TVendorLink> vendor_;
    std::mutex childLock_;  // guards child_ between the workers, Write and Close
    std::unique_ptr<TCommCustomClientConnection> child_;

    // ---- socket links: RFCOMM over the host's stack (code 1) and IrDA ----
    bool UsesSocketWorker() const;
    int StartSocketWorker();
    TCommSocketWorker socketWorker_;
};

// The published component and the head link's client interface.
class TCommClient : public TCommCustomClientConnection, public ICommClient {
public:
    explicit TCommClient(TCommContext& context) : TCommCustomClientConnection(context) {}
    ~TCommClient() override;

    // ICommClient. Its setters never raise: the head link calls them with
    // values from the settings file, so a value the parameter groups refuse
    // is kept out and the next Connect returns 5 (41 while a link is
    // active) instead of starting with the earlier values.
    void SetTransport(int transport) override;
    void SetBluetoothParams(const TCommClientBluetoothParams& params) override;
    void SetSerialParams(const TCommClientSerialParams& params) override;
    int Connect() override {
        if (setupError_ != kCommSuccess) return setupError_;
        return TCommCustomClientConnection::Connect();
    }
    int Disconnect() override { return TCommCustomClientConnection::Disconnect(); }
    int Write(const uint8_t* data, size_t length) override { return TCommCustomClientConnection::Write(data, length); }
    int State() const override { return ClientState(); }

protected:
    void DataReceived(const uint8_t* data, size_t size) override {
        if (OnData) OnData(data, size);
    }
    void Connected(int error) override {
        if (OnConnect) OnConnect(error);
    }
    void Disconnected() override {
        if (OnDisconnect) OnDisconnect();
    }

private:
    // Runs a setter of the interface; its refusal becomes setupError_.
    template <class TFn>
    void Setup(TFn fn);
    void ApplySerialParams(const TCommClientSerialParams& params);
    int setupError_ = kCommSuccess;
};

}  // namespace qmx
