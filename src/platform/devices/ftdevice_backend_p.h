// Private to the converter driver: the device list entry, the open-device
// interface the backends implement, and the backends' entry points.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices/ftdevice.h"

namespace qmx::ftdev {

inline constexpr uint16_t kConverterVendor = 0x0403;
inline constexpr size_t kDescriptionMax = sizeof(FT_DEVICE_LIST_INFO_NODE::Description) - 1;  // 63
inline constexpr size_t kSerialMax = sizeof(FT_DEVICE_LIST_INFO_NODE::SerialNumber) - 1;  // 15

enum class TBackendKind { Tty, LibFtdi };

struct TDeviceEntry {
    TBackendKind Kind = TBackendKind::Tty;
    std::string Path;  // tty device node (Tty)
    std::string Description;  // as listed: already cut to kDescriptionMax
    std::string SerialNumber;  // as listed: already cut to kSerialMax
    uint32_t Id = 0;  // vendor << 16 | product
    uint32_t LocId = 0;
    uint32_t Type = 3;  // unknown
    int Bus = -1;  // USB bus number and device address, -1 unknown
    int Address = -1;
    // Identity of the physical device for "is it open": path or bus/address.
    std::string Key() const;
};

// One open device. A read and a write may run at once on two threads; the
// line settings are serialised inside. Cancel() is sticky and makes every
// blocked or later call return promptly (the driver calls it on close and
// then waits for the calls in progress before destroying the channel).
class IChannel {
public:
    virtual ~IChannel() = default;
    virtual FT_STATUS Purge(bool rx, bool tx) = 0;
    virtual FT_STATUS SetDtr(bool on) = 0;
    virtual FT_STATUS SetBaudRate(uint32_t baud) = 0;
    virtual FT_STATUS SetDataCharacteristics(uint8_t bits, uint8_t stopBits, uint8_t parity) = 0;
    virtual FT_STATUS QueueStatus(uint32_t* rxBytes) = 0;
    // timeoutMs 0: no limit. A time-out is FT_OK with fewer bytes; a call
    // ended by Cancel() is FT_INVALID_HANDLE with the bytes moved so far.
    virtual FT_STATUS Read(uint8_t* buffer, uint32_t count, uint32_t timeoutMs, uint32_t* done) = 0;
    virtual FT_STATUS Write(const uint8_t* buffer, uint32_t count, uint32_t timeoutMs, uint32_t* done) = 0;
    virtual void Cancel() = 0;
};

// Cuts UTF-8 text to at most maxBytes without splitting a character.
std::string CutText(const std::string& text, size_t maxBytes);

// ---- tty backend (ftdevice_tty.cpp) ----
// Converters bound to the kernel's serial driver, in tty name order.
std::vector<TDeviceEntry> EnumerateSysfsTty(const std::string& sysfsRoot);
// A configured device: listed when its path is a character device.
bool ExtraDevicePresent(const std::string& path);
FT_STATUS OpenTty(const std::string& path, std::unique_ptr<IChannel>* channel);

// ---- termios2 settings (ftdevice_termios2.cpp: <asm/termbits.h> clashes
// with <termios.h>, so it lives alone). Results are 0 or an errno value.
int TtyMakeRaw(int fd);
int TtySetBaud(int fd, uint32_t baud, uint32_t* actual);
int TtySetLine(int fd, uint8_t bits, bool twoStopBits, uint8_t parity);
int TtyFlush(int fd, bool rx, bool tx);

// ---- libftdi1 backend (ftdevice_libftdi.cpp) ----
// Converters with vendor 0403 that no tty in `ttyDevices` stands for.
std::vector<TDeviceEntry> EnumerateLibFtdi(const std::vector<TDeviceEntry>& ttyDevices);
FT_STATUS OpenLibFtdi(const TDeviceEntry& entry, std::unique_ptr<IChannel>* channel);

}  // namespace qmx::ftdev
