#include "comm/comm_bindings.h"

#include "comm/comm_bluetooth_host_p.h"
#include "comm/comm_sdp_client.h"
#include "comm/comm_socket_worker.h"
#include "comm/comm_vendor_stacks_p.h"
#include "comm/comm_wifi.h"
#include "link/comm_services.h"
#include "platform/dbus/bluez_client.h"

namespace qmx {

namespace {

// A binding whose answer never changes: HID (the kernel's hidraw devices need
// no library) is present; IrDA (Linux has no IrDA sockets), ActiveSync and
// the depth camera never are; the Bluetooth stacks and WLAN are not
// available until their bindings exist.
class TFixedBinding : public ICommBinding {
public:
    explicit TFixedBinding(bool available) : available_(available) {}
    bool Probe(TWindowHandle) override { return available_; }
    void Release() override {}

private:
    bool available_;
};

}  // namespace

TCommBindings MakeSystemCommBindings() {
    TCommBindings bindings;
    bindings.Hid = std::make_unique<TFixedBinding>(true);
    bindings.IrDA = std::make_unique<TFixedBinding>(false);
    bindings.WLAN = std::make_unique<TCommWiFiLoader>([] { return MakeNetworkManagerClient(); });
    bindings.ActiveSync = std::make_unique<TFixedBinding>(false);
    bindings.Kinect = std::make_unique<TFixedBinding>(false);
    bindings.Stacks[bsMicrosoft] = std::make_unique<TCommMicrosoftLoader>([] { return MakeBlueZClient(); });
    // The vendor stacks are never installed here: their bindings answer "not
    // available" from the failed library load.
    bindings.Stacks[bsBlueSoleil] = std::make_unique<TCommBlueSoleilLoader>(MakeSystemBlueSoleilEntries());
    bindings.Stacks[bsToshiba] = std::make_unique<TCommToshibaLoader>(MakeSystemToshibaEntries());
    bindings.Stacks[bsWidcomm] = std::make_unique<TCommWidCommLoader>(MakeSystemWidcommEntries());
    bindings.Sockets = MakeSystemSocketFactory();
    bindings.Sdp = std::make_shared<TCommSdpClient>();
    return bindings;
}

}  // namespace qmx
