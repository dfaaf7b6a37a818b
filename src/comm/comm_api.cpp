/*
 * Keeps track of which transports and Bluetooth stacks are available and tells components when
 * that changes. Load opens a message window and probes the bindings; later notices reach
 * ApiWindowMessage, which updates the two bit sets and broadcasts a change. Components receive
 * broadcasts through windows of their own, registered with the context. The load state and both
 * sets are guarded by the context's API lock, and broadcasts and callbacks run after it is
 * released. A context has at most one loaded API at a time.
 */
#include "comm/comm_api.h"

#include <mutex>

namespace qmx {

namespace {

constexpr uint32_t Bit(int n) { return 1u << n; }

// A binding that is not there counts as unavailable.
bool Probe(const std::unique_ptr<ICommBinding>& binding, TWindowHandle apiWindow) {
    return binding && binding->Probe(apiWindow);
}

void Release(const std::unique_ptr<ICommBinding>& binding) {
    if (binding) binding->Release();
}

// The transport of a wmCommTransport notice.
int NoticeTransport(uintptr_t wParam) {
    switch (wParam) {
        case 2: return trIrDA;
        case 3: return trSerial;
        case 4: return trUSB;
        case 5: return trWiFi;
        case 6: return trKinect;
        default: return trActiveSync;
    }
}

// The stack code of a wmCommStack notice (1-based there).
int NoticeStack(uintptr_t wParam) {
    switch (wParam) {
        case 2: return bsMicrosoft;
        case 3: return bsToshiba;
        case 4: return bsWidcomm;
        default: return bsBlueSoleil;
    }
}

// Sets or clears one bit and leaves the others: from 0101, bit 1 on gives 0111 and bit 0 off gives
// 0100.
uint32_t WithBit(uint32_t set, int bit, bool on) { return on ? set | Bit(bit) : set & ~Bit(bit); }

}  // namespace

// ---- TCommAPI ---------------------------------------------------------------------

TCommAPI::TCommAPI(TCommContext& context) : context_(context) {}

TCommAPI::~TCommAPI() {
    // The owner is going too: no events from here.
    AfterUnload = nullptr;
    OnChanged = nullptr;
    // Harmless when nothing is loaded, as Unload then returns an error code before touching
    // anything.
    Unload();
}

bool TCommAPI::Loaded() const {
    std::lock_guard<TCommSync> lock(context_.ApiLock());
    return loaded_;
}

uint32_t TCommAPI::Stacks() const {
    std::lock_guard<TCommSync> lock(context_.ApiLock());
    return stacks_;
}

uint32_t TCommAPI::Transports() const {
    std::lock_guard<TCommSync> lock(context_.ApiLock());
    return transports_;
}

int TCommAPI::Load() {
    {
        std::lock_guard<TCommSync> lock(context_.ApiLock());
        if (loaded_) return kCommErrApiLoaded;
        if (context_.loadedApi_) return kCommErrOtherApiLoaded;
        // Sockets and COM need no start-up here.
        window_ =
            context_.Windows().Open(context_.WindowThread(), [this](uint32_t msg, uintptr_t wParam, intptr_t lParam) {
                // An exception must not escape into the window's message dispatch, so it ends here
                // as the answer 0.
                try {
                    return ApiWindowMessage(msg, wParam, lParam);
                } catch (...) {
                    return intptr_t(0);
                }
            });
        // Nothing has been marked as loaded yet, so a failure here leaves nothing to undo.
        if (!window_) return kCommErrOutOfResources;
        loaded_ = true;
        context_.loadedApi_ = this;

        TCommBindings& bindings = context_.Bindings();
        // The result of this probe is not used: serial, USB and HID are reported as available in
        // any case.
        Probe(bindings.Hid, window_);
        uint32_t transports = Bit(trSerial) | Bit(trUSB) | Bit(trHID);
        uint32_t stacks = 0;
        struct TTransportProbe {
            std::unique_ptr<ICommBinding>& binding;
            int transport;
        };
        for (auto& probe :
             {TTransportProbe{bindings.IrDA, trIrDA}, TTransportProbe{bindings.WLAN, trWiFi},
              TTransportProbe{bindings.ActiveSync, trActiveSync}, TTransportProbe{bindings.Kinect, trKinect}})
            if (Probe(probe.binding, window_)) transports |= Bit(probe.transport);
        for (int stack : {bsMicrosoft, bsToshiba, bsBlueSoleil, bsWidcomm})
            if (Probe(bindings.Stacks[stack], window_)) stacks |= Bit(stack);
        // Bluetooth is no probe of its own; it is available as soon as one stack is.
        if (stacks) transports |= Bit(trBluetooth);
        stacks_ = stacks;
        transports_ = transports;
        widcommReprobe_ = false;
    }
    // Called outside the lock, with the state complete, so the handler can query it or unload
    // again.
    if (AfterLoad) AfterLoad();
    return kCommSuccess;
}

int TCommAPI::Unload() {
    {
        std::unique_lock<TCommSync> lock(context_.ApiLock());
        if (!loaded_) return kCommErrApiNotLoaded;
        // The window goes first, so no further notices arrive while the rest is taken down.
        context_.Windows().Close(window_);
        window_ = 0;
        // Working components stop while the library is still there, and may
        // ask for availability while they do.
        lock.unlock();
        // loaded_ and both sets still hold their old values during this broadcast and are cleared
        // only after it. The bindings are released later still, because components may need them
        // in order to stop.
        context_.Broadcast(wmCommApiUnloaded, 0, 0, false);
        lock.lock();

        loaded_ = false;
        stacks_ = 0;
        transports_ = 0;
        TCommBindings& bindings = context_.Bindings();
        for (int stack : {bsMicrosoft, bsWidcomm, bsToshiba, bsBlueSoleil}) Release(bindings.Stacks[stack]);
        Release(bindings.Kinect);
        Release(bindings.ActiveSync);
        Release(bindings.WLAN);
        Release(bindings.IrDA);
        Release(bindings.Hid);
        // From here on another API object can be loaded in this context.
        context_.loadedApi_ = nullptr;
    }
    if (AfterUnload) AfterUnload();
    return kCommSuccess;
}

intptr_t TCommAPI::ApiWindowMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    uint32_t stacks, transports;
    {
        std::lock_guard<TCommSync> lock(context_.ApiLock());
        // A notice that arrives when the API is not loaded is dropped.
        if (!loaded_) return 0;
        // The changes are made on copies, so the old sets remain for the comparison below.
        stacks = stacks_;
        transports = transports_;
        switch (msg) {
            case wmCommTransport: transports = WithBit(transports, NoticeTransport(wParam), lParam == 1); break;
            case wmCommStack: {
                int stack = NoticeStack(wParam);
                stacks = WithBit(stacks, stack, lParam == 1);
                if (lParam != 1) widcommReprobe_ = stack == bsWidcomm;
                break;
            }
            case wmCommWidcommReleased: {
                // A new probe is made only if the flag was set by an earlier notice that the
                // Widcomm stack had gone; it is used up here.
                if (!widcommReprobe_) return 0;
                widcommReprobe_ = false;
                auto& widcomm = context_.Bindings().Stacks[bsWidcomm];
                // The binding is released before it is probed again, so the probe starts afresh.
                Release(widcomm);
                stacks = WithBit(stacks, bsWidcomm, Probe(widcomm, window_));
                break;
            }
            default: return 0;
        }
        // Follows from the stacks on each notice, so losing the last stack also clears the
        // Bluetooth transport.
        transports = WithBit(transports, trBluetooth, stacks != 0);
        // A notice that changes nothing causes no broadcast and no event.
        if (stacks == stacks_ && transports == transports_) return 0;
        stacks_ = stacks;
        transports_ = transports;
    }
    context_.Broadcast(wmCommApiChanged, 0, 0, true);
    if (OnChanged) OnChanged();
    return 0;
}

// ---- TCommBaseComponent -----------------------------------------------------------

TCommBaseComponent::~TCommBaseComponent() { CloseWindow(); }

int TCommBaseComponent::OpenWindow() { return OpenWindow(context_.WindowThread()); }

int TCommBaseComponent::OpenWindow(IMessageOwner& owner) {
    // A second call succeeds without doing anything, and its owner is not used.
    if (window_) return kCommSuccess;
    window_ = context_.Windows().Open(owner, [this](uint32_t msg, uintptr_t wParam, intptr_t lParam) {
        try {
            return WindowMessage(msg, wParam, lParam);
        } catch (...) {
            return intptr_t(0);
        }
    });
    if (!window_) return kCommErrOutOfResources;
    // Registered only once open, and removed in CloseWindow before closing, so the context never
    // lists a closed window of this component.
    context_.AddComponentWindow(window_);
    return kCommSuccess;
}

void TCommBaseComponent::CloseWindow() {
    if (!window_) return;
    context_.RemoveComponentWindow(window_);
    context_.Windows().Close(window_);
    window_ = 0;
}

intptr_t TCommBaseComponent::WindowMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == wmCommApiUnloaded) APIUnloaded();
    else if (msg == wmCommApiChanged) APIChanged();
    return 0;
}

}  // namespace qmx
