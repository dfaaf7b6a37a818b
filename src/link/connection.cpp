/*
 * Opens, resets, reads, writes and closes the link to a measuring head over Bluetooth, USB or
 * WiFi. PolaczUrzadzenie clears the link state and runs the connect routine of the chosen kind;
 * once LinkKind is set, resets, writes and reads follow it. The device callbacks report progress
 * by window messages and events, and the connect routines wait for these with a time limit.
 * Bluetooth bytes go through a ring that BluetoothDataReceived fills and ReadAvailable empties,
 * each publishing its own index after copying. The reading threads are stopped before an existing
 * link is closed.
 */
#include "link/connection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/rtl/dispatcher.h"
#include "platform/devices/sockets.h"
#include "platform/rtl/threads.h"

namespace qmx {

namespace {

// Pos(needle, hay) > 0: an empty needle is found nowhere.
bool Contains(const std::string& hay, const std::string& needle) {
    // find reports an empty needle at position 0, so without the first test an empty device name
    // would match the first USB device in ConnectUsb.
    return !needle.empty() && hay.find(needle) != std::string::npos;
}

}  // namespace

// Hooks the events of those devices that are present; a missing device is a null pointer, which
// the methods test for. The handlers capture this, so the destructor has to unhook them.
TLinkConnection::TLinkConnection(TLinkState& state, IDispatcher& dispatcher, IClock& clock, TLinkDevices devices)
    : state_(state),
      dispatcher_(dispatcher),
      clock_(clock),
      dev_(devices),
      alive_(std::make_shared<std::atomic<bool>>(true)) {
    if (dev_.Bluetooth) {
        dev_.Bluetooth->OnData = [this](const uint8_t* data, size_t size) { BluetoothDataReceived(data, size); };
        dev_.Bluetooth->OnConnect = [this](int error) { BluetoothConnectEvent(error); };
    }
    if (dev_.Discovery) {
        dev_.Discovery->OnDiscoveryComplete = [this](const TCommBluetoothRadio&,
                                                     const std::vector<TCommBluetoothDevice>& devices,
                                                     int) { BluetoothDiscoveryComplete(devices); };
    }
    if (dev_.Udp) {
        // Datagrams arrive on the endpoint's thread; the handler runs on the
        // window thread.
        std::weak_ptr<std::atomic<bool>> alive = alive_;
        // The posted call can still be queued when this object is gone, so it checks the shared
        // flag before it touches a member. The datagram is captured by value because the reference
        // ends with the callback.
        dev_.Udp->OnRead = [this, alive](const TDatagram& d) {
            dispatcher_.Post([this, alive, d] {
                auto a = alive.lock();
                if (a && *a) UdpRead(d);
            });
        };
    }
    if (dev_.Tcp) {
        dev_.Tcp->OnConnected = [this] { TcpConnected(); };
    }
}

// The flag goes down first, so a datagram still queued in the dispatcher does nothing. The UDP
// handler is cleared after Close, since replacing it while the listener runs it would be a data
// race.
TLinkConnection::~TLinkConnection() {
    *alive_ = false;
    if (dev_.Udp) {
        dev_.Udp->Close();  // joins the listener, so OnRead is no longer running
        dev_.Udp->OnRead = nullptr;
    }
    if (dev_.Tcp) dev_.Tcp->OnConnected = nullptr;
    if (dev_.Bluetooth) {
        dev_.Bluetooth->OnData = nullptr;
        dev_.Bluetooth->OnConnect = nullptr;
    }
    if (dev_.Discovery) dev_.Discovery->OnDiscoveryComplete = nullptr;
}

void TLinkConnection::PostWindowMessage(int msg) { dispatcher_.PostMessage(msg); }

// Without a frame sender installed the send counts as failed.
bool TLinkConnection::SendFrame(int group, int command, int p1, int p2) {
    return WyslijRamke ? WyslijRamke(group, command, p1, p2) : false;
}

void TLinkConnection::StopThreads() {
    if (StopLinkThreads) StopLinkThreads();
}

// ---- connect ---------------------------------------------------------------------

int TLinkConnection::PolaczUrzadzenie(int kind, const std::string& address, const std::string& stack,
                                      const std::string& deviceName) {
    // Stored before simulation mode can replace the kind, so it keeps what the caller asked for.
    lastConnect_ = {kind, address, stack, deviceName};
    int result = -1;
    state_.LinkConnected = false;
    state_.ZnrHead = false;
    state_.LinkKind = lkNone;
    if (state_.SimulationMode) {
        kind = lkUsb;
        state_.ChosenLinkKind = lkUsb;
    }
    // The result is 1 for an open link and negative otherwise. The connect routines give their own
    // codes, and an exception, such as ESocketError from ConnectWifi, becomes -3.
    try {
        switch (kind) {
            case lkBluetooth: result = ConnectBluetooth(address, stack, deviceName); break;
            case lkUsb: result = ConnectUsb(deviceName); break;
            case lkWifi: result = ConnectWifi(); break;
            default: result = -1; break;
        }
    } catch (...) {
        result = -3;
    }
    if (result == 1) {
        // The kind actually opened: the paths in use always pass the chosen
        // kind, and the reset and writes must follow the open link.
        state_.LinkKind = static_cast<uint8_t>(kind);
        // Without a fresh tick the last reception would date from before this connection.
        state_.LastReceiveTick = clock_.TickCount();
        state_.LinkLost = false;
        state_.LinkConnected = true;
    }
    return result;
}

int TLinkConnection::ConnectBluetooth(const std::string& address, const std::string& stack,
                                      const std::string& deviceName) {
    StopThreads();
    ICommClient* client = dev_.Bluetooth;
    if (!client) return -10;
    TCommBluetoothRadio radio;
    radio.Stack = CommStackFromName(stack);

    // A client still busy with an earlier link gets a second to become idle. If it does not, the
    // set-up below is skipped and its state alone decides the outcome.
    if (client->State() != csIdle) {
        client->Disconnect();
        clock_.Sleep(1000);
    }
    if (client->State() == csIdle && !address.empty()) {
        client->SetTransport(trBluetooth);
        TCommClientBluetoothParams bt;
        bt.Address = address;
        bt.Radio = radio;
        bt.Service = bsvSerialPort;
        client->SetBluetoothParams(bt);
        TCommClientSerialParams serial;
        // The tag in the device name selects both the head type and the speed: 230400 baud with
        // it, 57600 without.
        const bool znr = Contains(deviceName, kZnrDeviceTag);
        serial.BaudRate = znr ? 230400 : 57600;
        state_.ZnrHead = znr;
        client->SetSerialParams(serial);
        client->Connect();  // its own code is not looked at: the connect event and the state tell
        // The result of the wait is not needed. After a failed connect or a time-out the client's
        // state leads to -8 when it is still connecting, or to -10.
        dispatcher_.LocalWait({kMsgBluetoothConnected}, kBluetoothConnectWaitMs);
    }

    if (client->State() == csConnected) {
        // Cleared before the wake-up frames go out, so a signal left from an earlier connection is
        // not taken for the head's answer. The non-zero bluetoothConnecting_ then makes
        // BluetoothDataReceived set the event.
        state_.LinkEvents[leBluetoothFirstData].ResetEvent();
        bluetoothConnecting_ = -1;
        for (int i = 0; i < 3; ++i) {
            // The pause stands between the frames, so three frames take about 200 ms.
            if (i > 0) clock_.Sleep(100);
            client->Write(kWakeUpFrame.data(), kWakeUpFrame.size());
        }
        dispatcher_.LocalWait({kMsgBluetoothData}, kBluetoothFirstDataWaitMs);
        bluetoothConnecting_ = 0;
        // The message only ends the wait above early; the event decides. Data received during that
        // wait has left it set, and this test then passes at once.
        if (clock_.WaitForEvent(state_.LinkEvents[leBluetoothFirstData], kBluetoothAnswerWaitMs) ==
            TWaitResult::wrSignaled) {
            // The receive thread starts reading at the newest byte.
            ringRead_.store(ringWrite_.load(std::memory_order_acquire), std::memory_order_release);
            return 1;
        }
        // The client is connected, but no data was signalled.
        return -7;
    }
    return client->State() == csConnecting ? -8 : -10;
}

int TLinkConnection::ConnectUsb(const std::string& deviceName) {
    ILinkUsbDevice* usb = dev_.Usb;
    if (!usb || usb->DeviceCount() <= 0) return -1;
    // A reconnection must not leave the previous handle open behind the new one.
    if (usb->IsOpen()) {
        StopThreads();
        usb->Close();
    }
    int result = -1;
    // Descriptions are cut to 64 characters before the comparison, and the cut text is also what
    // Open gets. A matching device that does not open is passed over for the next match.
    for (std::string desc : usb->DeviceDescriptions()) {
        if (desc.size() > 64) desc.resize(64);
        if (!Contains(desc, deviceName)) continue;
        if (!usb->Open(desc)) continue;
        const bool znr = Contains(desc, kZnrDeviceTag);
        const bool ok = usb->SetBaudRate(znr ? 3000000 : 57600) &&
            usb->SetDataCharacteristics(FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE) && usb->SetTimeouts(10000, 10000) &&
            usb->SetTimeouts(100000, 0);
        // One refused setting is enough to give the device up. It is closed here, so that the next
        // match can be opened without leaving this handle behind.
        if (!ok) {
            usb->Close();
            continue;
        }
        state_.ZnrHead = znr;
        // The reset below chooses its method by LinkKind, which PolaczUrzadzenie has set to
        // lkNone. Without this line it would return false and leave the device alone. ZnrHead must
        // be known by then too, as it selects between the reset frames and the DTR pulse.
        state_.LinkKind = lkUsb;
        state_.LinkConnected = true;
        ResetujUrzadzenie();
        clock_.Sleep(200);
        result = 1;
        // One open device: a further match would replace (and leak) this handle.
        break;
    }
    // -5 means that devices are attached but none matched, opened and took its settings; -1 above
    // means that there are none.
    return result == 1 ? 1 : -5;
}

// Finds the head by UDP, connects to it by TCP, wakes it and reads its identification. Missing
// sockets, a failed listen and a failed connect are thrown, and PolaczUrzadzenie turns them into
// -3.
int TLinkConnection::ConnectWifi() {
    StopThreads();
    TUdpEndpoint* udp = dev_.Udp;
    TTcpClient* tcp = dev_.Tcp;
    if (!udp || !tcp) throw ESocketError("WiFi sockets missing");

    const auto* req = reinterpret_cast<const uint8_t*>(kWifiDiscoveryRequest);
    const size_t reqLen = std::strlen(kWifiDiscoveryRequest);
    // Listening starts before the request is sent, or a quick answer could be missed. An endpoint
    // that is already active is kept.
    if (!udp->Active() && !udp->Listen(Wifi.DiscoveryPort, Wifi.DiscoveryBindIP))
        throw ESocketError("cannot listen for the head's answer");
    if (Wifi.DiscoveryTargets) {
        for (const auto& ip : Wifi.DiscoveryTargets()) udp->SendTo(ip, Wifi.DiscoveryPort, req, reqLen);
    } else {
        udp->Broadcast(Wifi.DiscoveryPort, req, reqLen);
    }
    // UdpRead posts this message once a head's answer has stored its address. Without it the
    // request is repeated to the fallback addresses, with a second wait of the same length.
    int got = dispatcher_.LocalWait({kMsgWifiAnswer}, kWifiDiscoveryWaitMs);
    if (got != kMsgWifiAnswer) {
        // Directed broadcasts on every interface (not "last octet 255", which
        // is wrong for any netmask but /24).
        const auto targets = Wifi.FallbackTargets ? Wifi.FallbackTargets() : LocalBroadcastAddresses();
        for (const auto& ip : targets) udp->SendTo(ip, Wifi.DiscoveryPort, req, reqLen);
        dispatcher_.LocalWait({kMsgWifiAnswer}, kWifiDiscoveryWaitMs);
    }

    tcp->Port = Wifi.DataPort;
    tcp->Host = state_.WifiHostAddress;
    // The test looks at the stored address, not at the outcome of the waits, so an address known
    // from an earlier answer is used even when nobody answered this time.
    if (state_.WifiHostAddress.empty() || state_.WifiHostAddress == kWifiNoHeadAddress) return -21;

    clock_.Sleep(500);
    // An existing connection is reused, and the wait for the connect message is then skipped.
    if (!tcp->Connected()) {
        if (!tcp->Connect(kTcpConnectWaitMs)) throw ESocketError("cannot connect to the head");
        dispatcher_.LocalWait({kMsgTcpConnected}, kTcpConnectWaitMs);
    }

    tcp->Write(kWakeUpFrame.data(), kWakeUpFrame.size());
    tcp->WaitForData(100);
    // Wait for the answer to the second frame itself, not for the bytes the
    // first one left: an answer arriving after the clear below would be read
    // as the identification reply.
    const size_t before = tcp->InputBufferSize();
    tcp->Write(kWakeUpFrame.data(), kWakeUpFrame.size());
    // Polls in steps of 5 ms, at most 100 times. It ends early when the buffer has grown beyond
    // its size before the second frame, or when the connection drops.
    for (int64_t waited = 0; waited < 500 && tcp->InputBufferSize() <= before && tcp->Connected(); waited += 5)
        clock_.Sleep(5);
    tcp->ClearInputBuffer();
    tcp->Write(kIdentifyFrame.data(), kIdentifyFrame.size());
    tcp->WaitForData(100);
    tcp->Write(kIdentifyFrame.data(), kIdentifyFrame.size());
    tcp->WaitForData(1000);

    const size_t size = tcp->InputBufferSize();
    // At least nine bytes are needed, so that index 8 exists.
    if (size <= 8) return -23;
    // The reply is read by position. An answer to the second wake-up that
    // came after the buffer was cleared may stand before it: start at the
    // first identification reply when there is one.
    size_t at = 0;
    // The bound keeps eight more bytes behind every candidate start, so the serial number at
    // offsets 3 to 6 lies inside the buffer. With 12 bytes the starts 0 to 3 are tried.
    for (size_t i = 0; i + 8 < size; ++i) {
        if (tcp->InputBufferAt(i) == 0xAA && tcp->InputBufferAt(i + 1) == 0xB0 && tcp->InputBufferAt(i + 2) == 0x38) {
            at = i;
            break;
        }
    }
    // When no full header was found, at is still 0, and the third byte alone decides whether the
    // reply is accepted.
    if (tcp->InputBufferAt(at + 2) != 0x38) return -20;
    // The variant byte is looked at only when the reply reaches it.
    const uint8_t variant = at + 9 < size ? tcp->InputBufferAt(at + 9) : 0;
    if (variant == 0xC9 || variant == 0xCA) {
        state_.WirelessMeteo = true;
        if (ShowWirelessMeteoPanel) ShowWirelessMeteoPanel();
    }
    // The serial number is stored with its highest byte first: 00 01 E2 40 gives 123456. Each byte
    // is widened to unsigned before the shift, because a byte of 0x80 or more moved up by 24 would
    // not fit a signed int.
    state_.SerialNumber = static_cast<int32_t>(
        (uint32_t(tcp->InputBufferAt(at + 3)) << 24) | (uint32_t(tcp->InputBufferAt(at + 4)) << 16) |
        (uint32_t(tcp->InputBufferAt(at + 5)) << 8) | tcp->InputBufferAt(at + 6));
    // Greeting mode ends here and its event is set, as in the WiFi branch of ResetujUrzadzenie, so
    // a wait on that event does not run on.
    state_.GreetingMode = false;
    state_.LinkEvents[leGreeting].SetEvent();
    if (ShowConnectionListLine) ShowConnectionListLine("WiFi interface - No reset!!!");
    state_.HeadProgramState = 2;
    return 1;
}

// ---- disconnect, reset, write ------------------------------------------------------

bool TLinkConnection::RozlaczUrzadzenie() {
    // The threads that use the device or socket end before it is closed.
    StopThreads();
    // Stays false when no link was connected. Bluetooth then reports true whatever the client did,
    // WiFi looks at the socket after 50 ms, and USB passes on the result of Close. The state below
    // is cleared in each case.
    bool result = false;
    if (state_.LinkConnected) {
        switch (state_.LinkKind.load()) {
            case lkBluetooth:
                if (dev_.Bluetooth && dev_.Bluetooth->State() == csConnected) dev_.Bluetooth->Disconnect();
                clock_.Sleep(100);
                result = true;
                break;
            case lkWifi:
                if (dev_.Tcp && dev_.Tcp->Connected()) dev_.Tcp->Disconnect();
                clock_.Sleep(50);
                result = !(dev_.Tcp && dev_.Tcp->Connected());
                break;
            default: result = dev_.Usb && dev_.Usb->Close(); break;
        }
    }
    state_.SimulationMode = false;
    state_.LinkConnected = false;
    // A link closed on purpose is closed, not lost (the loss sets it again).
    state_.LinkLost = false;
    state_.WirelessMeteo = false;
    return result;
}

bool TLinkConnection::ResetujUrzadzenie() {
    switch (state_.LinkKind.load()) {
        case lkBluetooth: {
            clock_.Sleep(300);
            bool ok = WyslijDane(kWakeUpFrame.data(), kWakeUpFrame.size());
            clock_.Sleep(200);
            // The write stands before ok, so the second frame is sent even when the first failed;
            // the result is true when both went out.
            ok = WyslijDane(kWakeUpFrame.data(), kWakeUpFrame.size()) && ok;
            clock_.Sleep(300);
            return ok;
        }
        case lkUsb: {
            ILinkUsbDevice* usb = dev_.Usb;
            if (!usb) return false;
            if (state_.ZnrHead) {
                bool ok = true;
                for (int i = 0; i < 2; ++i) {
                    // As with Bluetooth, the comparison comes before ok so that both frames are
                    // sent. A short write counts as a failure.
                    ok = usb->Write(kSecondLineUsbResetFrame.data(), kSecondLineUsbResetFrame.size()) ==
                            static_cast<int>(kSecondLineUsbResetFrame.size()) &&
                        ok;
                    clock_.Sleep(200);
                }
                state_.HeadProgramState = 2;
                if (state_.SimulationMode && StartSimulator) StartSimulator();
                return ok;
            }
            // Both buffers are emptied first, so bytes from before the reset are not read as its
            // answer. The reset itself is a pulse of about 50 ms on the DTR line, and a simulator
            // is started while the line is still set.
            usb->Purge(FT_PURGE_RX | FT_PURGE_TX);
            const bool set = usb->SetDtr();
            clock_.Sleep(50);
            if (state_.SimulationMode && StartSimulator) StartSimulator();
            const bool cleared = usb->ClrDtr();
            return set && cleared;
        }
        case lkWifi: {
            state_.LinkEvents[leGreeting].SetEvent();
            state_.HeadProgramState = 2;
            state_.GreetingMode = false;
            TTcpClient* tcp = dev_.Tcp;
            if (tcp && tcp->Connected()) {
                try {
                    tcp->Write(kWakeUpFrame.data(), kWakeUpFrame.size());
                } catch (const std::exception&) {
                    return false;
                }
                clock_.Sleep(500);
                // Drops what arrived during the pause, including any answer to the wake-up frame.
                // Without a connected socket the branch still returns true, having changed only
                // the state.
                tcp->ClearInputBuffer();
            }
            return true;
        }
        default: return false;
    }
}

bool TLinkConnection::WyslijDane(const uint8_t* data, int count) {
    // A negative count would become a huge size_t in the casts below. A null pointer is accepted
    // with a count of 0.
    if (count < 0 || (count > 0 && !data)) return false;
    switch (state_.LinkKind.load()) {
        case lkBluetooth:
            return dev_.Bluetooth && dev_.Bluetooth->Write(data, static_cast<size_t>(count)) == kCommSuccess;
        case lkUsb: return dev_.Usb && dev_.Usb->Write(data, count) == count;
        case lkWifi:
            // The caller's bytes go out as they are, whatever their number.
            if (!dev_.Tcp) return false;
            try {
                dev_.Tcp->Write(data, static_cast<size_t>(count));
            } catch (const std::exception&) {
                return false;
            }
            return true;
        default: return false;
    }
}

// Returns the number of bytes copied, and 0 when there is nothing to read, the link is down or the
// arguments are unusable.
int TLinkConnection::ReadAvailable(uint8_t* buffer, int maxBytes) {
    if (!buffer || maxBytes <= 0) return 0;
    switch (state_.LinkKind.load()) {
        case lkBluetooth: {
            // The acquire pairs with the release store in BluetoothDataReceived: once the new
            // index is seen, the bytes before it are visible too.
            const int32_t w = ringWrite_.load(std::memory_order_acquire);
            const int32_t r = ringRead_.load(std::memory_order_relaxed);
            if (w == r) return 0;
            // The remainder keeps the sign of w - r, so the size is added once more. With a ring
            // of 100, w at 10 and r at 90, -80 becomes 20 unread bytes.
            int32_t n = ((w - r) % kBluetoothRingSize + kBluetoothRingSize) % kBluetoothRingSize;
            // A reader too far behind skips to the newest byte and gives up the whole backlog, so
            // that it goes on with current data. The drop is counted.
            if (n > kBluetoothBacklogLimit) {
                ringRead_.store(w, std::memory_order_release);
                ++backlogDrops_;
                return 0;
            }
            n = std::min<int32_t>(n, maxBytes);
            // Unread bytes may run over the end of the ring. With a ring of 100, r at 90 and n of
            // 20, ten bytes come from the end and ten from the start.
            const int32_t first = std::min<int32_t>(n, kBluetoothRingSize - r);
            std::memcpy(buffer, ring_.data() + r, static_cast<size_t>(first));
            std::memcpy(buffer + first, ring_.data(), static_cast<size_t>(n - first));
            // Stored after both copies, because the writer may reuse the space as soon as it sees
            // the new index.
            ringRead_.store((r + n) % kBluetoothRingSize, std::memory_order_release);
            return n;
        }
        case lkWifi: {
            TTcpClient* tcp = dev_.Tcp;
            if (!tcp || !tcp->Connected()) return 0;
            tcp->WaitForData(200);
            return static_cast<int>(tcp->ReadInputBuffer(buffer, static_cast<size_t>(maxBytes)));
        }
        default: {
            ILinkUsbDevice* usb = dev_.Usb;
            if (!usb || !usb->IsOpen()) return 0;
            const int q = usb->QueueStatus();
            if (q <= 0) return 0;
            // The request is limited to what is queued and to the buffer. A negative result from
            // the device is reported as no data.
            return std::max(0, usb->Read(buffer, std::min(q, maxBytes)));
        }
    }
}

// True for an open USB device that says so itself. Bluetooth and WiFi give false even when a USB
// device is open as well.
bool TLinkConnection::SignalsInput() const {
    const uint8_t kind = state_.LinkKind.load();
    if (kind == lkBluetooth || kind == lkWifi) return false;
    ILinkUsbDevice* usb = dev_.Usb;
    return usb && usb->IsOpen() && usb->SignalsInput();
}

void TLinkConnection::WaitForInput(int64_t timeoutMs, int64_t pauseMs, int64_t readGapMs) {
    if (ILinkUsbDevice* usb = dev_.Usb) usb->WaitForInput(timeoutMs, pauseMs, readGapMs);
}

void TLinkConnection::WakeReader() {
    if (ILinkUsbDevice* usb = dev_.Usb) usb->WakeReader();
}

// ---- zeroing, data request, status tests --------------------------------------------

bool TLinkConnection::ZerujLicznik() {
    state_.ZeroSettleCount = 30;
    state_.CounterZeroings.fetch_add(1);
    state_.RotaryTurns = 0;
    {
        std::lock_guard<std::mutex> lock(state_.ValuesLock);
        // Keeps the fraction and its sign, as trunc rounds towards zero: 12.75 gives 0.75 and
        // -3.25 gives -0.25. The lock keeps both accesses to the shared sample together.
        const double f = state_.CurrentSample.Filtered;
        state_.CurrentSample.ZeroOffset = f - std::trunc(f);
    }
    SendFrame(0xB0, 72, 0, 0);
    SendFrame(0xB0, 64, 0, 0);
    switch (state_.LinkKind.load()) {
        case lkBluetooth:
        case lkWifi:  // no device buffer to purge on the wireless links
            return true;
        // Input queued before the zeroing is thrown away. The results of the two frames are not
        // looked at, so the return value tells of the purge alone.
        default: return dev_.Usb && dev_.Usb->Purge(FT_PURGE_RX);
    }
}

void TLinkConnection::RequestData() {
    SendFrame(0xB0, 61, 0, 0);
    SendFrame(0xB0, 63, 0, 0);
    SendFrame(0xB0, 65, 0, 0);
    SendFrame(0xB0, 64, 0, 0);
    clock_.Sleep(50);
}

// Each status test reads one bit of the status word. The velocity bit reports a fault, so there a
// clear bit means OK: 0x0109 stands for a stable laser, a sufficient signal and a velocity that is
// too high.
bool TLinkConnection::IsLaserStable() const { return (state_.StatusWord.load() & 0x0001) != 0; }
bool TLinkConnection::IsSignalLevelOk() const { return (state_.StatusWord.load() & 0x0008) != 0; }
bool TLinkConnection::IsVelocityOk() const { return (state_.StatusWord.load() & 0x0100) == 0; }
bool TLinkConnection::IsStabilizationWarning() const { return (state_.StatusWord.load() & 0x0800) != 0; }
bool TLinkConnection::IsHeadOn() const {
    // Only a second-line head reports whether it is switched on.
    return !state_.ZnrHead || (state_.StatusWord.load() & 0x1000) != 0;
}
bool TLinkConnection::IsReadingValid() const { return state_.ReadingValid; }

// Reports a press once, however often it is polled while the bit stays set. The latch is released
// when a poll finds the bit clear.
bool TLinkConnection::ExternalTriggerPressed() {
    if ((state_.StatusWord.load() & 0x0200) == 0) {
        std::lock_guard<std::mutex> lock(state_.ValuesLock);
        state_.TriggerLatched = false;
        return false;
    }
    bool pressed;
    {
        // Polled by any thread; the latch lives with the other shared values.
        std::lock_guard<std::mutex> lock(state_.ValuesLock);
        const uint32_t t = static_cast<uint32_t>(clock_.TickCount());
        // More than 10 ticks must have passed since the last poll that saw the bit set, which
        // filters contact bounce. After a poll at 1008, a new press at 1012 is refused and one at
        // 1025 is reported. The unsigned difference stays right when the counter wraps: from
        // 0xFFFFFFFB to 5 it is 10.
        pressed = !state_.TriggerLatched && static_cast<uint32_t>(t - state_.LastTriggerTick) > 10;
        if (pressed) state_.TriggerLatched = true;
        state_.LastTriggerTick = t;
    }
    // Sent after the lock is released, so other threads do not wait for the values during the
    // write.
    SendFrame(0xB0, 64, 1, 0);
    return pressed;
}

// Appends to the list without clearing it. True means that devices are attached, even when none of
// them matched and nothing was added; an exception gives false.
bool TLinkConnection::ListaUrzadzenUSB(std::vector<std::string>& list) {
    try {
        ILinkUsbDevice* usb = dev_.Usb;
        if (!usb || usb->DeviceCount() <= 0) return false;
        for (std::string desc : usb->DeviceDescriptions()) {
            if (desc.size() > 64) desc.resize(64);
            if (Contains(desc, "QMX50") || Contains(desc, kZnrDeviceTag)) list.push_back(desc);
        }
        return true;
    } catch (...) {
        return false;
    }
}

// ---- events -------------------------------------------------------------------------

void TLinkConnection::BluetoothDataReceived(const uint8_t* data, size_t size) {
    // While ConnectBluetooth waits for the first data, an arrival both ends its message wait and
    // sets the event it tests afterwards. This comes before the check for empty data, so an empty
    // delivery signals too.
    if (bluetoothConnecting_ != 0) {
        PostWindowMessage(kMsgBluetoothData);
        state_.LinkEvents[leBluetoothFirstData].SetEvent();
    }
    if (!data || size == 0) return;
    // One slot stays empty so a full ring is told from an empty one; what
    // does not fit is dropped and counted instead of overwriting unread bytes.
    const int32_t w = ringWrite_.load(std::memory_order_relaxed);
    const int32_t r = ringRead_.load(std::memory_order_acquire);
    // Computed as in ReadAvailable. With a ring of 100, w at 10 and r at 90, 20 bytes are used and
    // 79 are free.
    const int32_t used = ((w - r) % kBluetoothRingSize + kBluetoothRingSize) % kBluetoothRingSize;
    const size_t room = static_cast<size_t>(kBluetoothRingSize - 1 - used);
    const size_t n = std::min(size, room);
    if (n < size) ringDroppedBytes_ += size - n;
    if (n == 0) return;
    // The part up to the end of the ring is copied first, the rest to its start; the second copy
    // has length 0 when nothing wraps.
    const size_t first = std::min(n, static_cast<size_t>(kBluetoothRingSize - w));
    std::memcpy(ring_.data() + w, data, first);
    std::memcpy(ring_.data(), data + first, n - first);
    // Published last, with release, so that the reader does not see the index before the bytes.
    ringWrite_.store(static_cast<int32_t>((static_cast<size_t>(w) + n) % kBluetoothRingSize),
                     std::memory_order_release);
}

void TLinkConnection::BluetoothConnectEvent(int /*error: the client's state tells*/) {
    PostWindowMessage(kMsgBluetoothConnected);
}

void TLinkConnection::BluetoothDiscoveryComplete(const std::vector<TCommBluetoothDevice>& devices) {
    // The list is stored before the message is posted, so whoever the message wakes finds it
    // filled. The message is the same one a finished connect posts.
    DiscoveredDevices = devices;
    PostWindowMessage(kMsgBluetoothConnected);
}

void TLinkConnection::UdpRead(const TDatagram& datagram) {
    // Each byte one character.
    const std::string text(datagram.Data.begin(), datagram.Data.end());
    // The whole datagram must equal the answer text; one byte more or less and it is ignored.
    if (text != kWifiDiscoveryAnswer) return;
    state_.WifiHostAddress = datagram.PeerIP;
    // The address that stands for no head is stored but does not end the wait, and ConnectWifi
    // returns -21 if it is still there afterwards.
    if (datagram.PeerIP != kWifiNoHeadAddress) PostWindowMessage(kMsgWifiAnswer);
}

void TLinkConnection::TcpConnected() { PostWindowMessage(kMsgTcpConnected); }

}  // namespace qmx
