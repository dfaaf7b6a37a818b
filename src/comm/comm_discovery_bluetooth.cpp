/*
 * Runs one Bluetooth inquiry at a time on a worker thread and answers name, pairing and service
 * queries through the chosen stack. Discover opens the component's message window and starts the
 * thread, which sends its messages to WindowMessage. An open window is what marks an inquiry as
 * running, so the paths that finish one close the window before Complete fires the event. A
 * finished thread object stays in inquiry_ until the next Discover or the destructor joins it.
 * Services come from a vendor stack's own search or, for bsMicrosoft, from SDP records parsed
 * here.
 */
#include "comm/comm_discovery_bluetooth.h"

#include <atomic>

#include "comm/comm_address.h"
#include "comm/comm_bluetooth_host_p.h"
#include "comm/comm_errors.h"
#include "comm/comm_socket_worker.h"
#include "comm/comm_vendor_stacks_p.h"

namespace qmx {

namespace {

constexpr uint32_t kL2capUuid = 0x0100;

// Writes a short UUID into the first four bytes of the Bluetooth base UUID, most significant byte
// first: 0x0100 gives 00 00 01 00, so the text form is 00000100-0000-1000-8000-00805F9B34FB.
TCommGuidBytes BaseUuid(uint32_t first) {
    TCommGuidBytes g = *GuidTextToBytes("00000000-0000-1000-8000-00805F9B34FB");
    for (int i = 0; i < 4; ++i) g[i] = static_cast<uint8_t>(first >> (24 - 8 * i));
    return g;
}

}  // namespace

// One inquiry's thread, its stop event and the cancel token of its sends.
class TCommBluetoothDiscovery::TInquiry {
public:
    TInquiry(TMessageWindows& windows, TWindowHandle window, ICommStackDiscovery& stack, uint8_t length, bool cache)
        : windows_(windows), window_(window), stack_(stack), length_(length), cache_(cache) {}
    ~TInquiry() { Stop(); }
    void Start() {
        thread_ = std::thread([this] { Run(); });
    }
    // Both signals must precede the join: the token releases a thread blocked in a send, the event
    // ends a running inquiry. The window thread does the joining, so it cannot answer a pending
    // send meanwhile, and joining first could wait forever. A thread that never started is not
    // joinable and is skipped.
    void Stop() {
        cancel_.Cancel();
        stop_.SetEvent();
        if (thread_.joinable()) thread_.join();
    }

private:
    void Run() {
        windows_.Send(window_, wmCommInquiryStarted, 0, 0, cancel_);
        const auto devices = stack_.Inquiry(length_, cache_, stop_);
        // A stopped inquiry reports nothing; Terminate completes it instead.
        if (stop_.IsSet()) return;
        // Sent, so the list lives while the window takes its copy.
        windows_.Send(window_, wmCommInquiryResult, devices ? reinterpret_cast<uintptr_t>(&*devices) : 0, 0, cancel_);
    }

    TMessageWindows& windows_;
    TWindowHandle window_;
    ICommStackDiscovery& stack_;
    uint8_t length_;
    bool cache_;
    TCancelToken cancel_;
    TSimpleEvent stop_{true, false};
    std::thread thread_;
};

TCommBluetoothDiscovery::TCommBluetoothDiscovery(TCommContext& context) : TCommBaseComponent(context) {}

TCommBluetoothDiscovery::~TCommBluetoothDiscovery() {
    OnDiscoveryComplete = nullptr;
    OnDiscoveryStarted = nullptr;
    Terminate();
    // Terminate returns early when no inquiry runs, yet the thread of a completed one may still be
    // held, so it is joined here as well.
    JoinInquiry();
}

ICommStackDiscovery* TCommBluetoothDiscovery::StackDiscovery(int stack) const {
    if (stack < 0 || stack >= static_cast<int>(Context().Bindings().Stacks.size())) return nullptr;
    return dynamic_cast<ICommStackDiscovery*>(Context().Bindings().Stacks[stack].get());
}

// Gives 5 for a negative stack, then whatever error the context has for it, and 15 for a value
// above bsWidcomm that the context accepted.
int TCommBluetoothDiscovery::CheckRadio(int stack) const {
    if (stack < 0) return kCommErrInvalidArgument;
    if (const int e = Context().CheckStack(stack)) return e;
    if (stack > bsWidcomm) return kCommErrUnknownStack;
    return kCommSuccess;
}

int TCommBluetoothDiscovery::EnumRadios(std::vector<TCommBluetoothRadio>& radios) {
    // Tested before the clear, so the caller's list is left as it was when Bluetooth is
    // unavailable.
    if (!Context().IsTransportAvailable(trBluetooth)) return kCommErrTransportUnavailable;
    radios.clear();
    for (int stack : {bsBlueSoleil, bsToshiba, bsWidcomm, bsMicrosoft})
        if (Context().IsStackAvailable(stack)) {
            TCommBluetoothRadio radio;
            radio.Stack = stack;
            radios.push_back(radio);
        }
    return kCommSuccess;
}

int TCommBluetoothDiscovery::Discover(const TCommBluetoothRadio& radio, int inquiryLength, bool freshInquiry) {
    // The range is checked before narrowing to a byte, where 256 would turn into 0.
    if (inquiryLength < 0 || inquiryLength > 255) return kCommErrInvalidArgument;
    return Discover(radio.Stack, static_cast<uint8_t>(inquiryLength), !freshInquiry);
}

int TCommBluetoothDiscovery::Discover(int stack, uint8_t length, bool cache) {
    if (Inquiring()) return kCommErrDiscoveryActive;
    if (const int e = CheckRadio(stack)) return e;
    ICommStackDiscovery* discovery = StackDiscovery(stack);
    if (!discovery) return kCommErrNotImplemented;  // a stack whose binding cannot inquire
    JoinInquiry();  // the previous inquiry's thread has sent its last
    if (const int e = OpenWindow()) return e;
    // Set before the thread starts, because the handler of its first message passes stack_ to
    // OnDiscoveryStarted.
    stack_ = stack;
    inquiry_ = std::make_unique<TInquiry>(Context().Windows(), Window(), *discovery, length, cache);
    try {
        inquiry_->Start();
    } catch (...) {
        // The thread could not be created. Closing the window makes Inquiring false again, so a
        // later Discover is not refused with 21.
        inquiry_.reset();
        CloseWindow();
        stack_ = -1;
        return kCommErrOutOfResources;
    }
    return kCommSuccess;
}

void TCommBluetoothDiscovery::JoinInquiry() { inquiry_.reset(); }

int TCommBluetoothDiscovery::Terminate() {
    if (!Inquiring()) return kCommErrDiscoveryNotStarted;
    CloseWindow();
    // Wakes the thread in its inquiry or its send; the host's stack needs
    // no cancel of its own (the thread stops the adapter's discovery).
    JoinInquiry();
    Complete(nullptr, kCommErrTerminatedByUser);
    return kCommSuccess;
}

void TCommBluetoothDiscovery::APIChanged() {
    if (!Inquiring()) return;
    // Other changes leave the inquiry running; only losing Bluetooth or the stack in use ends it.
    if (!Context().IsTransportAvailable(trBluetooth) || !Context().IsStackAvailable(stack_)) Terminate();
}

intptr_t TCommBluetoothDiscovery::WindowMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    TCommBaseComponent::WindowMessage(msg, wParam, lParam);
    switch (msg) {
        case wmCommInquiryStarted:
            if (OnDiscoveryStarted) OnDiscoveryStarted(stack_);
            break;
        case wmCommInquiryResult:
            if (wParam) {
                devices_ = *reinterpret_cast<const std::vector<std::string>*>(wParam);
                // Completion is posted rather than done here, so the worker's send can return
                // before the names are read and the event runs.
                Context().Windows().Post(Window(), wmCommDiscoveryFinished);
            } else {
                CloseWindow();
                Complete(nullptr, kCommErrDriver);
            }
            break;
        case wmCommDiscoveryFinished:
            CloseWindow();
            Complete(&devices_, kCommSuccess);
            break;
        default: break;
    }
    return 0;
}

void TCommBluetoothDiscovery::Complete(const std::vector<std::string>* devices, int error) {
    TCommBluetoothRadio radio;
    radio.Stack = stack_;
    std::vector<TCommBluetoothDevice> named;
    if (devices)
        for (const auto& address : *devices) {
            TCommBluetoothDevice d;
            d.Address = address;
            GetName(address, stack_, d.Name);  // a device without a name keeps ""
            named.push_back(std::move(d));
        }
    // Reset before the event, since a handler may start a new inquiry that sets stack_ again;
    // radio already holds the old value for the caller.
    stack_ = -1;
    if (OnDiscoveryComplete) OnDiscoveryComplete(radio, named, error);
}

int TCommBluetoothDiscovery::GetName(const std::string& address, int stack, std::string& name) {
    if (const int e = CheckRadio(stack)) return e;
    ICommStackDiscovery* discovery = StackDiscovery(stack);
    if (!discovery) return kCommErrNotImplemented;
    return discovery->GetName(address, name);
}

int TCommBluetoothDiscovery::IsPaired(const std::string& address, int stack, bool& paired) {
    if (const int e = CheckRadio(stack)) return e;
    ICommStackDiscovery* discovery = StackDiscovery(stack);
    if (!discovery) return kCommErrNotImplemented;
    return discovery->IsPaired(address, paired);
}

int TCommBluetoothDiscovery::EnumServices(const std::string& address, int stack,
                                          std::vector<TCommBluetoothService>& services,
                                          const std::optional<TCommGuidBytes>& uuid) {
    if (const int e = CheckRadio(stack)) return e;
    // ---- vendor stacks: they search the services themselves
    if (stack != bsMicrosoft) {
        auto* vendor = dynamic_cast<ICommStackServices*>(Context().Bindings().Stacks[stack].get());
        if (!vendor) return kCommErrNotImplemented;
        return vendor->EnumServices(address, uuid ? &*uuid : nullptr, services);
    }
    // ---- end of the vendor stacks
    const auto device = BluetoothAddressFromText(address, TCommByteOrder::Text);
    ICommSdpClient* sdp = Context().Bindings().Sdp.get();
    if (!device || !sdp) return kCommErrDriver;
    std::vector<std::vector<uint8_t>> records;
    // Without a class, every service names the L2CAP protocol.
    if (sdp->Search(*device, uuid ? *uuid : BaseUuid(kL2capUuid), records, -1) != kCommSuccess) return kCommErrDriver;
    services.clear();
    // Each blob contributes at most its first record, and one that yields no record is skipped.
    for (const auto& blob : records) {
        TCommSDPParser parser(blob.data(), blob.size());
        if (!parser.Records().empty()) services.push_back(CommServiceFromRecord(parser.Records().front()));
    }
    return kCommSuccess;
}

}  // namespace qmx
