// USB serial converters of the laser head: enumeration, open by description,
// line settings, DTR, purge, queue status, read and write. The calls keep the
// shape and result codes of the converter vendor's driver interface so the
// link code reads as it was designed; the devices are reached through the
// kernel's tty driver or, for devices without it, through libftdi1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qmx {

using FT_HANDLE = void*;
using FT_STATUS = uint32_t;

enum : FT_STATUS {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_INVALID_BAUD_RATE = 7,
    FT_OTHER_ERROR = 18,
};

// FT_OpenEx flags
inline constexpr uint32_t FT_OPEN_BY_SERIAL_NUMBER = 1;
inline constexpr uint32_t FT_OPEN_BY_DESCRIPTION = 2;
// FT_Purge mask
inline constexpr uint32_t FT_PURGE_RX = 1;
inline constexpr uint32_t FT_PURGE_TX = 2;
// FT_SetDataCharacteristics
inline constexpr uint8_t FT_BITS_8 = 8;
inline constexpr uint8_t FT_BITS_7 = 7;
inline constexpr uint8_t FT_STOP_BITS_1 = 0;
inline constexpr uint8_t FT_STOP_BITS_2 = 2;
inline constexpr uint8_t FT_PARITY_NONE = 0;

// One entry of the device list (the driver's 100-byte record in memory form).
struct FT_DEVICE_LIST_INFO_NODE {
    uint32_t Flags = 0;
    uint32_t Type = 0;
    uint32_t ID = 0;  // vendor << 16 | product
    uint32_t LocId = 0;
    char SerialNumber[16] = {};
    char Description[64] = {};
    FT_HANDLE ftHandle = nullptr;
};

// A device added by configuration (a path and its description), so a
// pseudo-terminal can stand in for a head. Environment variable for tests:
// QMX_EXTRA_DEVICES="path=description;path=description".
struct TExtraDevice {
    std::string Path;
    std::string Description;
    std::string SerialNumber;
};

// The driver: owned by the application, passed to the link. Thread-safe:
// one thread may read while another writes on the same handle.
class TFtDriver {
public:
    TFtDriver();
    ~TFtDriver();  // closes what is still open
    TFtDriver(const TFtDriver&) = delete;
    TFtDriver& operator=(const TFtDriver&) = delete;

    // Devices added by the setting; QMX_EXTRA_DEVICES is read by FromEnvironment.
    void SetExtraDevices(std::vector<TExtraDevice> devices);
    static std::vector<TExtraDevice> ExtraDevicesFromEnvironment();
    // Root of sysfs (tests point it at a fixture tree); default "/sys".
    void SetSysfsRoot(std::string root);
    // Whether the libftdi1 backend is used for devices without a kernel driver.
    void SetUseLibFtdi(bool use);

    FT_STATUS FT_CreateDeviceInfoList(uint32_t* numDevs);
    FT_STATUS FT_GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE* list, uint32_t* numDevs);
    FT_STATUS FT_OpenEx(const void* arg, uint32_t flags, FT_HANDLE* handle);
    FT_STATUS FT_Close(FT_HANDLE handle);
    FT_STATUS FT_Purge(FT_HANDLE handle, uint32_t mask);
    FT_STATUS FT_SetDtr(FT_HANDLE handle);
    FT_STATUS FT_ClrDtr(FT_HANDLE handle);
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, uint32_t baud);
    FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, uint8_t wordLength, uint8_t stopBits, uint8_t parity);
    FT_STATUS FT_SetTimeouts(FT_HANDLE handle, uint32_t readTimeoutMs, uint32_t writeTimeoutMs);
    FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, uint32_t* rxBytes);
    FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, uint32_t bytesToRead, uint32_t* bytesReturned);
    FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, uint32_t bytesToWrite, uint32_t* bytesWritten);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qmx
