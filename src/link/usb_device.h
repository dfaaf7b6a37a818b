// The USB device calls of the link. In simulation mode they do not touch the
// driver but answer from the built-in head simulator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/devices/ftdevice.h"

namespace qmx {

class TLinkState;
class THeadSimulator;

class TUsbDevice {
public:
    // simulator may be null (no simulator: simulation mode then finds no device).
    TUsbDevice(TLinkState& state, TFtDriver& driver, THeadSimulator* simulator);

    // Number of devices (0 on failure); in simulation mode stops the
    // simulator, empties its queue and returns 1.
    int DeviceCount();
    // Descriptions (at most 64 characters each) in list order; in simulation
    // mode one device "QMX50".
    std::vector<std::string> DeviceDescriptions();
    bool Open(const std::string& description);  // by description
    bool Close();
    bool Purge(uint32_t mask);
    bool SetDtr();
    bool ClrDtr();
    bool SetBaudRate(uint32_t baud);
    bool SetDataCharacteristics(uint8_t wordLength, uint8_t stopBits, uint8_t parity);
    bool SetTimeouts(uint32_t readMs, uint32_t writeMs);
    // Receive queue length; 0 on failure; in simulation mode 16 x queued
    // frames, or 0 when none.
    int QueueStatus();
    int Read(uint8_t* buffer, int count);  // bytes read, 0 on failure
    int Write(const uint8_t* buffer, int count);  // bytes written, 0 on failure
    bool IsOpen() const { return handle_ != nullptr; }
    // In simulation mode the reader waits for the simulator's queue instead
    // of polling it; the driver's device is polled.
    bool SignalsInput() const;
    void WaitForInput(int64_t timeoutMs, int64_t pauseMs, int64_t readGapMs);
    void WakeReader();

private:
    TLinkState& state_;
    TFtDriver& driver_;
    THeadSimulator* simulator_;
    FT_HANDLE handle_ = nullptr;
};

}  // namespace qmx
