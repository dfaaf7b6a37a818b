/*
 * Holds the settings of a client link, opens it over a serial port, a socket or a vendor's
 * Bluetooth stack, and brings its bytes and events to the owner's window thread. Connect opens a
 * window, starts the link for the chosen transport and returns; the outcome arrives later as
 * wmCommConnectResult, which leads to Connected. Serial bytes go through data_ under a lock and
 * socket bytes through a ring, and both are handed out on wmCommDataAppended. A started link ends
 * through Close, which stops its sources, closes the window and returns to csIdle, the state in
 * which settings may change.
 */
#include "comm/comm_client.h"

#include <array>
#include <cerrno>

#include "comm/comm_address.h"
#include "comm/comm_vendor_link_p.h"

namespace qmx {

namespace {

struct TBaudRow {
    TCommBaudRate rate;
    uint32_t value;
};
// The table serves both directions, so each rate and each value stands once; brCustom has no row.
// The count must follow the rows: a smaller one does not compile, and a larger one adds rows of
// zeros that would match value 0.
constexpr std::array<TBaudRow, 15> kBaudRates = {{
    {br110, 110},
    {br300, 300},
    {br600, 600},
    {br1200, 1200},
    {br2400, 2400},
    {br4800, 4800},
    {br9600, 9600},
    {br14400, 14400},
    {br19200, 19200},
    {br38400, 38400},
    {br56000, 56000},
    {br57600, 57600},
    {br115200, 115200},
    {br128000, 128000},
    {br256000, 256000},
}};

}  // namespace

uint32_t CommBaudRateValue(TCommBaudRate rate) {
    for (const auto& r : kBaudRates)
        if (r.rate == rate) return r.value;
    return 0;
}

// 57600 gives br57600, while 250000 has no row and gives brCustom.
TCommBaudRate CommBaudRateOf(uint32_t value) {
    for (const auto& r : kBaudRates)
        if (r.value == value) return r.rate;
    return brCustom;
}

// ---------------------------------------------------------------- groups

namespace comm {

TCommCustomConnectionParams::TCommCustomConnectionParams(TCommCustomConnection* connection) : connection_(connection) {
    if (!connection) throw commEInvalidArgument("Connection is required.");
}

void TCommCustomConnectionParams::CheckIdle() const {
    if (!connection_->IsIdle()) throw commEConnectionActive("Connection is active.");
}

void TCommBuffers::SetReadBuffer(uint32_t v) {
    Set(read_, v, [](uint32_t x) {
        if (x == 0) throw commEInvalidArgument("Invalid buffer size.");
    });
}

void TCommBuffers::SetWriteBuffer(uint32_t v) {
    Set(write_, v, [](uint32_t x) {
        if (x == 0) throw commEInvalidArgument("Invalid buffer size.");
    });
}

void TCommBuffers::Assign(const TCommBuffers& other) {
    SetReadBuffer(other.read_);
    SetWriteBuffer(other.write_);
}

// Encryption needs authentication: turning authentication off also turns encryption off, and
// SetEncryption(true) turns authentication on.
void TCommCustomBluetoothParams::SetAuthentication(bool v) {
    Set(authentication_, v);
    if (!v) encryption_ = false;
}

void TCommCustomBluetoothParams::SetChannel(uint8_t v) { Set(channel_, v); }

void TCommCustomBluetoothParams::SetEncryption(bool v) {
    Set(encryption_, v);
    if (v) authentication_ = true;
}

void TCommCustomBluetoothParams::SetRadio(std::optional<int> stack) { Set(radio_, stack); }

void TCommCustomBluetoothParams::SetServiceUuid(const TCommGuidBytes& v) { Set(serviceUuid_, v); }

void TCommCustomBluetoothParams::AssignCustom(const TCommCustomBluetoothParams& o) {
    SetAuthentication(o.authentication_);
    SetChannel(o.channel_);
    SetEncryption(o.encryption_);
    SetRadio(o.radio_);
    SetServiceUuid(o.serviceUuid_);
}

void TCommClientBluetoothParams::SetAddress(const std::string& v) {
    Set(address_, v, [](const std::string& x) {
        if (!IsValidBluetoothAddress(x)) throw commEInvalidAddress(x + " is not valid bluetooth address.");
    });
}

void TCommClientBluetoothParams::Assign(const TCommClientBluetoothParams& o) {
    SetAddress(o.address_);
    AssignCustom(o);
}

void TCommCustomIrDAParams::SetNineWire(bool v) { Set(nineWire_, v); }

void TCommCustomIrDAParams::SetService(const std::string& v) {
    Set(service_, v, [](const std::string& x) {
        // The name must fit the socket address's field with its terminator.
        if (x.empty() || x.size() >= kServiceField) throw commEInvalidArgument("Invalid service.");
    });
}

void TCommCustomIrDAParams::AssignCustom(const TCommCustomIrDAParams& o) {
    SetNineWire(o.nineWire_);
    SetService(o.service_);
}

void TCommClientIrDAParams::SetAddress(const std::string& v) {
    Set(address_, v, [](const std::string& x) {
        if (!IsValidIrDAAddress(x)) throw commEInvalidAddress(x + " is not valid IrDA address.");
    });
}

void TCommClientIrDAParams::Assign(const TCommClientIrDAParams& o) {
    SetAddress(o.address_);
    AssignCustom(o);
}

// A listed rate brings its number along; brCustom leaves the stored number, which SetBaudRateValue
// sets.
void TCommClientSerialParams::SetBaudRate(TCommBaudRate v) {
    Set(baudRate_, v);
    if (v != brCustom) baudRateValue_ = CommBaudRateValue(v);
}

// The rate is derived from the stored value, so the two agree: 9600 gives br9600 and 250000 gives
// brCustom.
void TCommClientSerialParams::SetBaudRateValue(uint32_t v) {
    Set(baudRateValue_, v, [](uint32_t x) {
        if (x == 0) throw commEInvalidArgument("Invalid BaudRate value.");
    });
    baudRate_ = CommBaudRateOf(baudRateValue_);
}

void TCommClientSerialParams::SetByteSize(TCommByteSize v) { Set(byteSize_, v); }
void TCommClientSerialParams::SetParity(TCommParity v) { Set(parity_, v); }

void TCommClientSerialParams::SetPort(uint32_t v) {
    Set(port_, v, [](uint32_t x) {
        if (x == 0) throw commEInvalidArgument("Invalid port number");
    });
}

void TCommClientSerialParams::SetStopBits(TCommStopBits v) { Set(stopBits_, v); }

// The value is set after the rate because brCustom carries no number of its own: for 250000 the
// first call leaves the old number, and the second stores 250000 and derives brCustom again.
void TCommClientSerialParams::Assign(const TCommClientSerialParams& o) {
    SetBaudRate(o.baudRate_);
    SetBaudRateValue(o.baudRateValue_);
    SetByteSize(o.byteSize_);
    SetParity(o.parity_);
    SetPort(o.port_);
    SetStopBits(o.stopBits_);
}

}  // namespace comm

// ---------------------------------------------------------------- connection

TCommCustomConnection::TCommCustomConnection(TCommContext& context) : TCommBaseComponent(context) {}

TCommCustomConnection::~TCommCustomConnection() = default;

void TCommCustomConnection::RequireIdle() const {
    if (!IsIdle()) throw commEConnectionActive("Connection is active.");
}

// Setting the current transport again passes even on an active connection. A new one is checked
// before it is stored, so a refused transport leaves the old one in place.
void TCommCustomConnection::SetTransport(int transport) {
    if (transport == transport_) return;
    RequireIdle();
    CheckTransport(transport);
    transport_ = transport;
}

void TCommCustomConnection::SetBuffers(const comm::TCommBuffers* buffers) {
    RequireIdle();
    if (!buffers) throw commEInvalidArgument("Buffers object is not valid.");
    buffers_.Assign(*buffers);
}

// The base takes no bytes. A descendant that returns true has used the block, and DataReceived is
// then not called for it.
bool TCommCustomConnection::HandleData(const uint8_t*, size_t) { return false; }

// Only the first append after a delivery posts a message: five quick blocks gather in data_ behind
// one wmCommDataAppended.
void TCommCustomConnection::AppendData(const uint8_t* data, size_t size) {
    if (size == 0) return;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(dataLock_);
        if (!IsConnected()) return;  // bytes before the link is up are dropped
        data_.insert(data_.end(), data, data + size);
        post = !deliveryPosted_;
        deliveryPosted_ = true;
    }
    if (post) Context().Windows().Post(Window(), wmCommDataAppended);
}

// The flag is cleared in the same locked step that takes the bytes, so a block appended later
// posts its own message. The handlers run without the lock, and the reader can append meanwhile.
void TCommCustomConnection::DeliverData() {
    std::vector<uint8_t> block;
    {
        std::lock_guard<std::mutex> lock(dataLock_);
        deliveryPosted_ = false;
        if (!IsConnected()) return;
        block.swap(data_);
        // The next appends start with room the size of this block.
        data_.reserve(block.capacity());
    }
    if (!IsConnected()) return;
    if (!block.empty() && !HandleData(block.data(), block.size())) DataReceived(block.data(), block.size());
    DeliverRing();
}

// A piece is consumed only after its handler returns, because until then the handler reads
// straight from the ring's memory. 100 bytes that start 30 before the ring's end come as 30, then
// 70. False means that the link ended in a handler.
bool TCommCustomConnection::DeliverRingUpTo(uint64_t end) {
    // At most two pieces: the ring's end and its start.
    for (int piece = 0; piece < 2; ++piece) {
        const TCommReceiveRing::TFilled filled = socketRing_.Filled(end);
        if (filled.Size == 0) break;
        if (!HandleData(filled.Data, filled.Size)) DataReceived(filled.Data, filled.Size);
        // A handler that closed the link has emptied the ring.
        if (!IsConnected()) return false;
        socketRing_.Consume(filled.Size);
    }
    return true;
}

// If the reader adds bytes during every pass, rounds 1 to 7 go straight on to the next; round 8
// arms the ring and posts a message for what remains.
void TCommCustomConnection::DeliverRing() {
    // While the reader keeps adding, deliver on without a message of its
    // own (a few rounds, so the window thread still serves the rest); once
    // armed again, a commit posts the next delivery. Bytes committed while
    // arming are delivered here, or by a message posted for them.
    constexpr int kRounds = 8;
    for (int round = 1;; ++round) {
        const uint64_t end = socketRing_.Written();
        if (!IsConnected() || !DeliverRingUpTo(end)) return;
        if (socketRing_.Written() != end && round < kRounds) continue;
        socketRing_.Arm();
        if (socketRing_.Written() == end) return;
        if (round >= kRounds) {
            Context().Windows().Post(Window(), wmCommDataAppended);
            return;
        }
    }
}

// Clearing the flag matters for the next connection: CloseWindow drops a pending
// wmCommDataAppended, and a flag left set would keep AppendData from posting again. shrink_to_fit
// asks for the room that DeliverData reserved to be given back.
void TCommCustomConnection::DiscardData() {
    std::lock_guard<std::mutex> lock(dataLock_);
    data_.clear();
    data_.shrink_to_fit();
    deliveryPosted_ = false;
    socketRing_.Clear();  // the socket reader has stopped
}

intptr_t TCommCustomConnection::WindowMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    TCommBaseComponent::WindowMessage(msg, wParam, lParam);
    if (msg == wmCommDataAppended) DeliverData();
    return 0;
}

// ---------------------------------------------------------------- client

TCommCustomClientConnection::TCommCustomClientConnection(TCommContext& context)
    : TCommCustomConnection(context), socketWorker_(context.Bindings().Sockets, context.Bindings().Sdp) {}

// Descendants are already destroyed here, so the link closes without a notice. TCommClient calls
// Close in its own destructor, after which this call finds csIdle and does nothing.
TCommCustomClientConnection::~TCommCustomClientConnection() { Close(false); }

void TCommCustomClientConnection::CheckTransport(int transport) const {
    if (transport != trBluetooth && transport != trIrDA && transport != trSerial)
        throw commEInvalidTransport("Unsupportred transport.");
}

template <class TGroup>
void TCommCustomClientConnection::AssignGroup(TGroup& group, const TGroup* params, const char* what) {
    RequireIdle();
    if (!params) throw commEInvalidArgument(std::string(what) + " object is not valid.");
    group.Assign(*params);
}

void TCommCustomClientConnection::SetBluetoothParamsFrom(const comm::TCommClientBluetoothParams* params) {
    AssignGroup(bluetooth_, params, "BluetoothParams");
}

void TCommCustomClientConnection::SetIrDAParamsFrom(const comm::TCommClientIrDAParams* params) {
    AssignGroup(irda_, params, "IrDAParams");
}

void TCommCustomClientConnection::SetSerialParamsFrom(const comm::TCommClientSerialParams* params) {
    AssignGroup(serial_, params, "SerialParams");
}

void TCommCustomClientConnection::SetConnectTimeout(uint32_t ms) {
    if (ms == connectTimeout_) return;
    RequireIdle();
    if (ms == 0) throw commEInvalidArgument("Timeout is not valid.");
    connectTimeout_ = ms;
}

// Success means only that the link has been started; Connected reports the outcome later. When the
// start itself fails, the window and the state are undone at once and the error is only returned.
int TCommCustomClientConnection::Connect() {
    if (state_.load() != csIdle) return kCommErrConnectionExists;
    if (!Context().IsTransportAvailable(Transport())) return kCommErrTransportUnavailable;
    if (int e = windowOwner_ ? OpenWindow(*windowOwner_) : OpenWindow()) return e;
    // Set before the start, since ConnectCompleted ignores a result that finds another state.
    state_.store(csConnecting);
    int result;
    switch (Transport()) {
        case trBluetooth: {
            const auto radio = bluetooth_.Radio();
            if (!radio || !Context().IsStackAvailable(*radio)) result = kCommErrStackUnavailable;
            else if (*radio < bsBlueSoleil || *radio > bsWidcomm) result = kCommErrUnknownStack;
            else if (*radio == bsMicrosoft) result = StartSocketWorker();
            else result = ConnectVendor(*radio);
            break;
        }
        case trIrDA: result = StartSocketWorker(); break;
        case trSerial: result = OpenSerial(); break;
        default: result = kCommErrTransportUnsupported; break;
    }
    if (result != kCommSuccess) {
        CloseWindow();
        state_.store(csIdle);
    }
    return result;
}

int TCommCustomClientConnection::OpenSerial() {
    TSerialSettings s;
    s.BaudRate = serial_.BaudRateValue();
    // 4 data bits and 1.5 stop bits have no tty setting.
    if (serial_.ByteSize() == bs4 || serial_.StopBits() == sb1_5) return kCommErrDriver;
    // The enum counts up from 4 bits, so the value 4 gives 4 + 4 = 8 data bits.
    s.DataBits = static_cast<uint8_t>(serial_.ByteSize() + 4);
    s.Parity = static_cast<uint8_t>(serial_.Parity());
    s.StopBits = serial_.StopBits() == sb2 ? 2 : 1;
    s.KeepHandshake = true;
    s.RaiseModemLines = true;
    s.ReadBuffer = Buffers().ReadBuffer();
    const std::string path = Context().SerialPorts().PathOfPort(serial_.Port());
    if (path.empty()) return kCommErrDriver;
    port_.WriteTimeoutMs.store(kSerialWriteTimeoutMs);
    // The end-of-link callback only posts: Disconnect waits for the port's reader, so a reader
    // that called it directly would wait for itself.
    TWindowHandle window = Window();
    TMessageWindows& windows = Context().Windows();
    const int e = port_.Open(
        path, s, [this](const uint8_t* data, size_t size) { AppendData(data, size); },
        [&windows, window](int) { windows.Post(window, wmCommLinkEnded); });
    if (e != 0) return kCommErrDriver;
    // The link completes as connected on the owner's next message turn.
    windows.Post(window, wmCommConnectResult, kCommSuccess);
    return kCommSuccess;
}

// On failure the link is fully closed before Connected(error), so the handler meets an idle
// connection. On success csConnected is stored first, so the handler can already call Write.
void TCommCustomClientConnection::ConnectCompleted(int error) {
    if (state_.load() != csConnecting) return;
    if (error != kCommSuccess) {
        Disconnect();  // ends idle without OnDisconnect
        Connected(error);
        return;
    }
    state_.store(csConnected);
    Connected(kCommSuccess);
}

int TCommCustomClientConnection::Disconnect() {
    Close(true);
    return kCommSuccess;
}

// Acts only on a connecting or connected link, so a nested or repeated call returns at once.
// Disconnected follows only a link that was up: an attempt given up in csConnecting ends without
// it.
void TCommCustomClientConnection::Close(bool notify) {
    const int was = state_.load();
    if (was != csConnecting && was != csConnected) return;
    // Both timers are stopped before CloseWindow because KillTimer needs the window's handle.
    StopTimer(connectTimer_, kConnectTimer);
    // From here on Write refuses new data, while the steps below wait for one in progress.
    state_.store(csDisconnecting);
    // Waits for the reader and for a Write in progress, then closes the port.
    if (Transport() == trSerial) port_.Close();
    if (Transport() == trBluetooth && bluetooth_.Radio() && *bluetooth_.Radio() != bsMicrosoft)
        CloseVendor(*bluetooth_.Radio());
    socketWorker_.Stop();
    StopTimer(linkCheckTimer_, kLinkCheckTimer);
    CloseWindow();  // pending messages are lost
    state_.store(csIdle);
    if (was == csConnected && notify) Disconnected();
    DiscardData();
}

// The flag is the caller's member, passed by reference. Clearing it also makes WindowMessage
// ignore a timer message that is still queued.
void TCommCustomClientConnection::StopTimer(bool& running, uintptr_t id) {
    if (running) Context().Windows().KillTimer(Window(), id);
    running = false;
}

// Only a loss matters. A Bluetooth link needs both the transport and its own stack, so another
// stack going away leaves it up.
void TCommCustomClientConnection::APIChanged() {
    if (state_.load() == csIdle) return;
    bool lost = !Context().IsTransportAvailable(Transport());
    if (!lost && Transport() == trBluetooth) {
        const auto radio = bluetooth_.Radio();
        lost = !radio || !Context().IsStackAvailable(*radio);
    }
    if (lost) Disconnect();
}

intptr_t TCommCustomClientConnection::WindowMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    TCommCustomConnection::WindowMessage(msg, wParam, lParam);
    switch (msg) {
        // By the timer's id: a link warning may start its check while the
        // connect timer runs.
        case wmTimer:
            if (wParam == kConnectTimer && connectTimer_) {
                StopTimer(connectTimer_, kConnectTimer);
                // Posted as a result instead of handled here, so the timeout takes the same path
                // as other outcomes. If a success is handled before it, the state has left
                // csConnecting and the timeout is ignored.
                Context().Windows().Post(Window(), wmCommConnectResult, kCommErrTimeout);
            } else if (wParam == kLinkCheckTimer && linkCheckTimer_) {
                StopTimer(linkCheckTimer_, kLinkCheckTimer);
                Context().Windows().Post(Window(), wmCommLinkEnded);
            }
            break;
        case wmCommLinkEnded: Disconnect(); break;
        case wmCommConnectResult:
            if (state_.load() != csConnecting) break;
            StopTimer(connectTimer_, kConnectTimer);
            ConnectCompleted(static_cast<int>(wParam));
            break;
        case wmCommWidcommLinkWarning:
            // Further warnings while the check is running do not restart it. When it expires, the
            // link ends through wmCommLinkEnded.
            if (!linkCheckTimer_) linkCheckTimer_ = Context().Windows().SetTimer(Window(), kLinkCheckTimer, 1000);
            break;
        case wmCommWidcommData:
        case wmCommToshiba1:
        case wmCommToshiba2:
        case wmCommToshiba3:
        case wmCommToshiba4: VendorMessage(msg, wParam, lParam); break;
        default: break;
    }
    return 0;
}

int TCommCustomClientConnection::Write(const uint8_t* data, size_t size) {
    if (state_.load() != csConnected) return kCommErrNotConnected;
    switch (Transport()) {
        case trSerial: {
            const int e = port_.Write(data, size);
            if (e == ENOTCONN || e == ECANCELED) return kCommErrNotConnected;
            return e == 0 ? kCommSuccess : kCommErrDriver;
        }
        case trBluetooth: {
            const auto radio = bluetooth_.Radio();
            if (!radio || *radio < bsBlueSoleil || *radio > bsWidcomm) return kCommErrUnknownStack;
            if (*radio != bsMicrosoft) return WriteVendor(*radio, data, size);
            return UsesSocketWorker() ? socketWorker_.Write(data, size) : kCommErrDriver;
        }
        case trIrDA: return UsesSocketWorker() ? socketWorker_.Write(data, size) : kCommErrDriver;
        default: return kCommErrTransportUnsupported;
    }
}

// ---------------------------------------------------------------- socket links

bool TCommCustomClientConnection::UsesSocketWorker() const {
    return Transport() == trIrDA || (Transport() == trBluetooth && bluetooth_.Radio() == bsMicrosoft);
}

// A bad address or a ring that cannot be reset returns before Start, so no worker has been started
// when Connect closes the window.
int TCommCustomClientConnection::StartSocketWorker() {
    TCommSocketTarget target;
    target.Transport = Transport();
    if (Transport() == trBluetooth) {
        const auto address = BluetoothAddressFromText(bluetooth_.Address(), TCommByteOrder::Text);
        if (!address) return kCommErrDriver;
        target.Address = *address;
        target.Channel = bluetooth_.Channel();
        target.ServiceUuid = bluetooth_.ServiceUuid();
        target.Authentication = bluetooth_.Authentication();
        target.Encryption = bluetooth_.Encryption();
    } else {
        const auto device = IrDAAddressFromText(irda_.Address());
        if (!device) return kCommErrDriver;
        target.IrDADevice = *device;
        target.IrDAService = irda_.Service();
        target.NineWire = irda_.NineWire();
    }
    TCommSocketWorker::TSettings settings;
    settings.ReadBuffer = Buffers().ReadBuffer();
    settings.WriteBuffer = Buffers().WriteBuffer();
    settings.ConnectTimeoutMs = connectTimeout_;
    // The callbacks hold the window handle and the window registry, not this object; results reach
    // the connection as messages to its window.
    const TWindowHandle window = Window();
    TMessageWindows& windows = Context().Windows();
    TCommSocketWorker::TSink sink;
    sink.ConnectResult = [&windows, window](int code) {
        windows.Post(window, wmCommConnectResult, static_cast<uintptr_t>(code));
    };
    if (!SocketRing().Reset()) return kCommErrOutOfResources;
    sink.Ring = &SocketRing();
    sink.Filled = [&windows, window] { windows.Post(window, wmCommDataAppended); };
    sink.LinkEnded = [&windows, window] { windows.Post(window, wmCommLinkEnded); };
    return socketWorker_.Start(target, settings, std::move(sink));
}

// ---------------------------------------------------------------- TCommClient

TCommClient::~TCommClient() {
    // While the reader still sees this object whole.
    Close(false);
}

// Turns the setters' exceptions into a code in setupError_. Each call overwrites it, so it tells
// of the latest call only. The specific catch stands first because the first matching handler
// wins.
template <class TFn>
void TCommClient::Setup(TFn fn) {
    try {
        fn();
        setupError_ = kCommSuccess;
    } catch (const commEConnectionActive&) {
        setupError_ = kCommErrConnectionActive;
    } catch (const std::exception&) {
        setupError_ = kCommErrInvalidArgument;
    }
}

void TCommClient::SetTransport(int transport) {
    Setup([&] { TCommCustomConnection::SetTransport(transport); });
}

void TCommClient::SetBluetoothParams(const TCommClientBluetoothParams& p) {
    Setup([&] {
        BluetoothParams().SetAddress(p.Address);  // first: a refused address changes nothing
        BluetoothParams().SetRadio(p.Radio.Stack);
        // The serial port service selects its own UUID; any other service value stores the
        // Bluetooth base UUID.
        BluetoothParams().SetServiceUuid(
            *GuidTextToBytes(p.Service == bsvSerialPort ? kCommSerialPortServiceUuid : kCommBluetoothBaseUuid));
    });
}

void TCommClient::SetSerialParams(const TCommClientSerialParams& p) {
    Setup([&] { ApplySerialParams(p); });
}

// Checking first keeps the old settings whole: 9600 baud with 9 data bits throws before the rate
// is stored.
void TCommClient::ApplySerialParams(const TCommClientSerialParams& p) {
    // Every value is checked before any is stored.
    if (p.BaudRate == 0 || p.Port == 0 || p.DataBits < 4 || p.DataBits > 8 || p.Parity > paSpace ||
        (p.StopBits != 1 && p.StopBits != 2))
        throw commEInvalidArgument("SerialParams object is not valid.");
    auto& s = SerialParams();
    s.SetBaudRateValue(p.BaudRate);
    // DataBits 8 gives the enum value 4, which OpenSerial turns back into 8. 4 data bits pass here
    // but make Connect fail with kCommErrDriver.
    s.SetByteSize(static_cast<TCommByteSize>(p.DataBits - 4));
    s.SetParity(static_cast<TCommParity>(p.Parity));
    s.SetPort(p.Port);
    s.SetStopBits(p.StopBits == 2 ? sb2 : sb1);
}

}  // namespace qmx
