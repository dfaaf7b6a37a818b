// The communication library's context: everything the library keeps once per
// process (the loaded TCommAPI and the API lock guarding it and its
// availability sets, the component window list, the message windows and the
// bindings). TQmxApplication owns one and hands it to every component; tests
// make as many as they like. Destroy it after its components.
#pragma once

#include <cstdint>
#include <vector>

#include "comm/comm_bindings.h"
#include "comm/comm_serial_ports.h"
#include "link/comm_services.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/message_windows.h"
#include "platform/rtl/threads.h"

namespace qmx {

class TCommAPI;

// The library's lock: a re-entrant critical section.
class TCommSync {
public:
    void Enter() { cs_.Enter(); }
    void Leave() { cs_.Leave(); }
    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    TCriticalSection cs_;
};

class TCommContext {
public:
    // dispatcher: the window thread, which owns the API window and the
    // components' windows.
    explicit TCommContext(IDispatcher& dispatcher, TCommBindings bindings = MakeSystemCommBindings());
    ~TCommContext();
    TCommContext(const TCommContext&) = delete;
    TCommContext& operator=(const TCommContext&) = delete;

    IDispatcher& Dispatcher() const { return dispatcher_; }
    IMessageOwner& WindowThread() { return windowThread_; }
    TMessageWindows& Windows() { return windows_; }
    TCommBindings& Bindings() { return bindings_; }

    // ---- the loaded API (guarded by ApiLock) ----
    TCommSync& ApiLock() { return apiLock_; }
    TCommAPI* LoadedApi() const;
    // Under the API lock, true only while a TCommAPI is loaded, the value is
    // 0..7 and its bit is set.
    bool IsTransportAvailable(int transport) const;
    bool IsStackAvailable(int stack) const;
    // 13 when trBluetooth is not available, 14 when the stack is not, else 0.
    int CheckStack(int stack) const;

    // ---- the component window list ----
    void AddComponentWindow(TWindowHandle window);
    void RemoveComponentWindow(TWindowHandle window);
    std::vector<TWindowHandle> ComponentWindows() const;
    // Copies the list under its lock, then posts (post) or sends the message
    // to every window of the copy outside the lock.
    void Broadcast(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool post);

    // ---- serial ports: the COM-number table with its registered devices ----
    TCommSerialPorts& SerialPorts() { return serialPorts_; }

private:
    friend class TCommAPI;

    IDispatcher& dispatcher_;
    TDispatcherOwner windowThread_;
    TMessageWindows windows_;
    TCommBindings bindings_;
    mutable TCommSync apiLock_;
    TCommAPI* loadedApi_ = nullptr;  // guarded by apiLock_
    mutable TCommSync windowListLock_;
    std::vector<TWindowHandle> componentWindows_;  // guarded by windowListLock_
    TCommSerialPorts serialPorts_;
};

}  // namespace qmx
