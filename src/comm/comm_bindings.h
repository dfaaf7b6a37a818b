// The library's bindings to what the computer offers besides serial ports:
// HID, IrDA, WLAN, ActiveSync, the depth camera and the four Bluetooth
// stacks. TCommAPI::Load probes each once; a binding made by its first probe
// keeps the API window and posts later availability notices to it
// (wmCommTransport, wmCommStack); Unload releases them.
//
// On Linux HID is present, IrDA, ActiveSync and the depth camera never are;
// stack code 1 is the host's stack, BlueZ (comm_bluetooth_host_p.h); the other
// stacks and WLAN answer "not available" until their bindings are built.
// Tests hand the context in-process fakes.
#pragma once

#include <array>
#include <memory>

#include "platform/rtl/message_windows.h"

namespace qmx {

class ICommSocketFactory;
class ICommSdpClient;

class ICommBinding {
public:
    virtual ~ICommBinding() = default;
    // Brings the binding up on the first call (apiWindow receives its later
    // notices) and answers whether it is available now.
    virtual bool Probe(TWindowHandle apiWindow) = 0;
    // Undoes the bring-up; the next Probe starts afresh.
    virtual void Release() = 0;
    // The context hands every binding its window registry once, before the
    // first probe; bindings that post their notices keep it.
    virtual void Attach(TMessageWindows& /*windows*/) {}
    // The window thread, for bindings that own message windows of their own.
    virtual void AttachWindowThread(IMessageOwner& /*windowThread*/) {}
};

struct TCommBindings {
    std::unique_ptr<ICommBinding> Hid;
    std::unique_ptr<ICommBinding> IrDA;
    std::unique_ptr<ICommBinding> WLAN;
    std::unique_ptr<ICommBinding> ActiveSync;
    std::unique_ptr<ICommBinding> Kinect;
    std::array<std::unique_ptr<ICommBinding>, 4> Stacks;  // by stack code (bsBlueSoleil ...)

    // The client's RFCOMM and IrDA sockets and the host stack's service
    // search (comm_socket_worker.h); a context fills in the system's where
    // none is given.
    std::shared_ptr<ICommSocketFactory> Sockets;
    std::shared_ptr<ICommSdpClient> Sdp;
};

// The bindings of this system.
TCommBindings MakeSystemCommBindings();

}  // namespace qmx
