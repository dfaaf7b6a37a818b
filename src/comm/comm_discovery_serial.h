// Serial port discovery: the serial ports of the computer with their
// friendly names, for the configuration dialog's port lists.
//
// The ports are read from sysfs below an injectable root: a tty of the COM
// number table (ttyS, ttyUSB, ttyACM, rfcomm) that has a device and a bound
// driver is listed, except 8250 ports that report UART type 0 (no hardware
// behind them). Its friendly name is the USB interface's or device's product
// text, else the driver's name, followed by " (" + tty name + ")"; a port
// left without a name is dropped. Window thread, like every component.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "comm/comm_api.h"

namespace qmx {

struct TCommSerialDevice {
    std::string FriendlyName;
    bool Modem = false;  // never set here: Linux keeps no modem class of ports
    uint32_t Port = 0;  // COM number
};

// An owning list of devices.
class TCommSerialDevices {
public:
    // None: "Device parameter is not valid."; returns the index.
    int Add(const TCommSerialDevice* device);
    void Clear() { items_.clear(); }
    void Delete(int index);  // outside the list: "Index out of bounds (%d)."
    int Count() const { return static_cast<int>(items_.size()); }
    const TCommSerialDevice& Items(int index) const;  // "Index out of bounds (%d)."

private:
    std::vector<TCommSerialDevice> items_;
};

class TCommSerialDiscovery : public TCommBaseComponent {
public:
    // sysfsRoot: the folder sysfs is mounted on.
    explicit TCommSerialDiscovery(TCommContext& context, std::string sysfsRoot = "/sys")
        : TCommBaseComponent(context), sysfsRoot_(std::move(sysfsRoot)) {}

    // 5 without a list, 13 when trSerial is not available; else the list is
    // filled in COM-number order and 0 is returned.
    int Enum(TCommSerialDevices* list) const;

private:
    std::string sysfsRoot_;
};

}  // namespace qmx
