// The communication-library services the head link uses: the library loader,
// Bluetooth radios and device discovery, and the client connection that
// carries the head's Bluetooth serial link. Operations return the library's
// error code (0 = success). Events (connect, disconnect, data, discovery
// complete) are delivered on the window thread; an implementation that learns
// of them on another thread hands them over through the dispatcher.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qmx {

inline constexpr int kCommSuccess = 0;

// Bluetooth stack codes of a radio descriptor.
enum TCommBluetoothStack : int {
    bsBlueSoleil = 0,
    bsMicrosoft = 1,
    bsToshiba = 2,
    bsWidcomm = 3,
};

// A local Bluetooth radio of one stack.
struct TCommBluetoothRadio {
    int Stack = bsMicrosoft;
    std::string Address;  // the radio's own address, when known
};

// A discovered device: its friendly name (asked through the radio's stack)
// and its address.
struct TCommBluetoothDevice {
    std::string Name;
    std::string Address;
};

// The stack code for a stack name as the device lists store it:
// "Microsoft", "Widcomm", "BlueSoleil", anything else the Toshiba stack.
inline int CommStackFromName(const std::string& name) {
    if (name == "Microsoft") return bsMicrosoft;
    if (name == "Widcomm") return bsWidcomm;
    if (name == "BlueSoleil") return bsBlueSoleil;
    return bsToshiba;
}
inline const char* CommStackName(int stack) {
    switch (stack) {
        case bsMicrosoft: return "Microsoft";
        case bsWidcomm: return "Widcomm";
        case bsBlueSoleil: return "BlueSoleil";
        default: return "Toshiba";
    }
}

// Loads the library once per process.
class ICommApi {
public:
    virtual ~ICommApi() = default;
    virtual int Load() = 0;
    virtual int Unload() = 0;
    // The library's fixed English message for a non-zero code ("" for 0);
    // ShowCommError puts it in an error dialog.
    virtual std::string ErrorText(int code) const = 0;
};

class ICommBluetoothDiscovery {
public:
    virtual ~ICommBluetoothDiscovery() = default;

    // Fills radios with the local radios of every available stack.
    virtual int EnumRadios(std::vector<TCommBluetoothRadio>& radios) = 0;
    // Starts an inquiry on the radio and returns at once; OnDiscoveryComplete
    // follows with the devices found.
    virtual int Discover(const TCommBluetoothRadio& radio, int inquiryLength, bool freshInquiry) = 0;

    std::function<void(const TCommBluetoothRadio& radio, const std::vector<TCommBluetoothDevice>& devices, int error)>
        OnDiscoveryComplete;
};

// The library's transports; bit n of its transport set is ordinal n.
enum TCommTransport : int {
    trActiveSync = 0,
    trBluetooth = 1,
    trIrDA = 2,
    trSerial = 3,
    trUSB = 4,
    trWiFi = 5,
    trKinect = 6,
    trHID = 7,
};
enum TCommClientState : int { csIdle = 0, csConnecting = 1, csConnected = 2, csDisconnecting = 3 };
// Bluetooth services a client can connect to (the library's service entry
// is TCommBluetoothService).
enum TCommBluetoothServiceKind : int { bsvSerialPort = 0 };

struct TCommClientBluetoothParams {
    std::string Address;
    TCommBluetoothRadio Radio;
    int Service = bsvSerialPort;
};

struct TCommClientSerialParams {
    uint32_t BaudRate = 57600;
    uint8_t DataBits = 8;
    uint8_t Parity = 0;  // none, odd, even, mark, space
    uint8_t StopBits = 1;  // 1 or 2
    uint32_t Port = 1;  // the COM number of the port
};

// A client connection over Bluetooth, IrDA or a serial port. Write may be
// called from any thread; the rest belongs to the window thread.
class ICommClient {
public:
    virtual ~ICommClient() = default;

    virtual void SetTransport(int transport) = 0;
    virtual void SetBluetoothParams(const TCommClientBluetoothParams& params) = 0;
    virtual void SetSerialParams(const TCommClientSerialParams& params) = 0;

    // Starts connecting and returns at once; OnConnect follows with its own
    // error code.
    virtual int Connect() = 0;
    // Closes the link; OnDisconnect follows.
    virtual int Disconnect() = 0;
    // Writes all bytes; 0 when they were written.
    virtual int Write(const uint8_t* data, size_t length) = 0;
    virtual int State() const = 0;  // TCommClientState

    std::function<void(int error)> OnConnect;
    std::function<void()> OnDisconnect;
    std::function<void(const uint8_t* data, size_t size)> OnData;
};

}  // namespace qmx
