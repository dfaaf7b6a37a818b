// Bluetooth discovery: the local radios (one per available stack), an
// inquiry for remote devices through one radio, device names, the paired
// test and the services of a device.
//
// An inquiry runs on a thread the component owns: it sends "started" and
// then its result to the component's message window, with a cancel token,
// and ends on the stop event, so Terminate, the destructor and the
// library's unload wake it and join it. Everything else, the events
// included, runs on the window thread of the context. The component is the
// head link's discovery: on completion it reads each found device's name
// through the radio's stack and hands name and address on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "comm/comm_api.h"
#include "comm/comm_sdp.h"
#include "link/comm_services.h"
#include "platform/rtl/threads.h"

namespace qmx {

class TCommBluetoothDiscovery : public TCommBaseComponent, public ICommBluetoothDiscovery {
public:
    explicit TCommBluetoothDiscovery(TCommContext& context);
    // Terminates without events: the owner that set them may be gone.
    ~TCommBluetoothDiscovery() override;

    // 5 for none; 13 without Bluetooth; else the list holds one radio per
    // available stack in the order BlueSoleil, Toshiba, Widcomm, Microsoft.
    int EnumRadios(std::vector<TCommBluetoothRadio>& radios) override;
    // freshInquiry false asks the stack for the devices it already knows.
    int Discover(const TCommBluetoothRadio& radio, int inquiryLength, bool freshInquiry) override;
    // The library's Discover: 21 while an inquiry runs, 13, 14, 15, the
    // window's error; 0 when the inquiry started.
    int Discover(int stack, uint8_t length, bool cache);
    // 20 when no inquiry runs; else ends it and completes with no list.
    int Terminate();
    bool Inquiring() const { return Window() != 0; }
    // The last completed inquiry's addresses.
    const std::vector<std::string>& Devices() const { return devices_; }

    // 0 and the name ("" when the device has none); 5, 13, 14, 15, 2.
    int GetName(const std::string& address, int stack, std::string& name);
    int IsPaired(const std::string& address, int stack, bool& paired);
    // The device's services of a class (all services without one); the
    // list is cleared first. 0, or 5, 13, 14, 15, 2.
    int EnumServices(const std::string& address, int stack, std::vector<TCommBluetoothService>& services,
                     const std::optional<TCommGuidBytes>& uuid);

    std::function<void(int stack)> OnDiscoveryStarted;

protected:
    intptr_t WindowMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void APIUnloaded() override { Terminate(); }
    void APIChanged() override;

private:
    class TInquiry;
    // Fires OnDiscoveryComplete with the devices and their names, or with
    // none (error nonzero), and forgets the radio.
    void Complete(const std::vector<std::string>* devices, int error);
    void JoinInquiry();
    class ICommStackDiscovery* StackDiscovery(int stack) const;
    int CheckRadio(int stack) const;

    std::unique_ptr<TInquiry> inquiry_;
    int stack_ = -1;  // the radio being inquired; -1 when idle
    std::vector<std::string> devices_;
};

}  // namespace qmx
