/*
 * Holds the communication library's shared state and answers questions about it. The constructor
 * wires the message windows and window thread into the bindings it was given; afterwards
 * availability queries read the loaded API under one lock, while the component window list has its
 * own lock and feeds Broadcast.
 */
#include "comm/comm_context.h"

#include <algorithm>
#include <mutex>

#include "comm/comm_api.h"
#include "comm/comm_sdp_client.h"
#include "comm/comm_socket_worker.h"

namespace qmx {

TCommContext::TCommContext(IDispatcher& dispatcher, TCommBindings bindings)
    : dispatcher_(dispatcher), windowThread_(dispatcher), bindings_(std::move(bindings)) {
    // Null bindings are skipped. windows_ and windowThread_ are declared before bindings_, so both
    // already exist here.
    for (auto* binding : {&bindings_.Hid, &bindings_.IrDA, &bindings_.WLAN, &bindings_.ActiveSync, &bindings_.Kinect})
        if (*binding) {
            (*binding)->Attach(windows_);
            (*binding)->AttachWindowThread(windowThread_);
        }
    for (auto& stack : bindings_.Stacks)
        if (stack) {
            stack->Attach(windows_);
            stack->AttachWindowThread(windowThread_);
        }
    // Defaults fill only empty slots, so factories passed by the caller stay in use.
    if (!bindings_.Sockets) bindings_.Sockets = MakeSystemSocketFactory();
    if (!bindings_.Sdp) bindings_.Sdp = std::make_shared<TCommSdpClient>();
}

TCommContext::~TCommContext() = default;

TCommAPI* TCommContext::LoadedApi() const {
    std::lock_guard<TCommSync> lock(apiLock_);
    return loadedApi_;
}

bool TCommContext::IsTransportAvailable(int transport) const {
    std::lock_guard<TCommSync> lock(apiLock_);
    // The range test runs before the shift, so a negative number never becomes a shift count. With
    // transports_ at 5 (binary 101), transport 2 gives 5 >> 2 = 1, hence true; transport 1 gives 2
    // & 1 = 0, hence false.
    return loadedApi_ && transport >= 0 && transport <= 7 && (loadedApi_->transports_ >> transport & 1u);
}

bool TCommContext::IsStackAvailable(int stack) const {
    std::lock_guard<TCommSync> lock(apiLock_);
    return loadedApi_ && stack >= 0 && stack <= 7 && (loadedApi_->stacks_ >> stack & 1u);
}

int TCommContext::CheckStack(int stack) const {
    // Tested first, so with no API loaded the result is 13, not 14.
    if (!IsTransportAvailable(trBluetooth)) return kCommErrTransportUnavailable;
    if (!IsStackAvailable(stack)) return kCommErrStackUnavailable;
    return kCommSuccess;
}

void TCommContext::AddComponentWindow(TWindowHandle window) {
    std::lock_guard<TCommSync> lock(windowListLock_);
    componentWindows_.push_back(window);
}

void TCommContext::RemoveComponentWindow(TWindowHandle window) {
    std::lock_guard<TCommSync> lock(windowListLock_);
    // Drops every entry equal to the handle; an unknown handle changes nothing.
    componentWindows_.erase(std::remove(componentWindows_.begin(), componentWindows_.end(), window),
                            componentWindows_.end());
}

std::vector<TWindowHandle> TCommContext::ComponentWindows() const {
    std::lock_guard<TCommSync> lock(windowListLock_);
    return componentWindows_;
}

void TCommContext::Broadcast(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool post) {
    // Never sent under the list's lock: a receiver may close its window.
    for (TWindowHandle window : ComponentWindows()) {
        // A window added during the loop misses this message; one removed meanwhile is still
        // addressed.
        if (post) windows_.Post(window, msg, wParam, lParam);
        else windows_.Send(window, msg, wParam, lParam);
    }
}

}  // namespace qmx
