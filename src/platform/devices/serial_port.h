// A serial port over a tty device: exclusive open, line settings, raw mode,
// a reader thread that hands received bytes to a callback, and writing.
// Any baud rate: the standard ones by their termios constant, the others
// through termios2 (BOTHER), as the converter driver sets them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/devices/read_chunk.h"

namespace qmx {

enum TSerialParity : uint8_t { spNone = 0, spOdd = 1, spEven = 2, spMark = 3, spSpace = 4 };

struct TSerialSettings {
    uint32_t BaudRate = 9600;  // any rate the driver takes (not 0)
    uint8_t DataBits = 8;  // 5 .. 8
    uint8_t Parity = spNone;  // TSerialParity
    uint8_t StopBits = 1;  // 1 or 2
    // Keep the flow control (RTS/CTS, XON/XOFF) as the port reports it
    // instead of switching it off.
    bool KeepHandshake = false;
    // Raise RTS, then DTR, once open (ignored where the port has no modem
    // lines, as a pseudo-terminal).
    bool RaiseModemLines = false;
    // Bytes the reader asks for at once (ReadChunkSize: 0 the default,
    // at most kMaxReadChunk).
    uint32_t ReadBuffer = kDefaultReadChunk;
};

// Every member may be called from any thread. Callbacks run on the reader
// thread; they may call Write and Close (Close from a callback does not wait
// for the reader, which ends as soon as the callback returns). The object
// must not be destroyed from inside one of its callbacks.
class TSerialPort {
public:
    // Bytes received; data is valid only during the call.
    using TDataCallback = std::function<void(const uint8_t* data, size_t size)>;
    // The device failed or hung up (errno value, EIO for a hang-up); the
    // reader has stopped. Not called after Close.
    using TErrorCallback = std::function<void(int error)>;

    TSerialPort();
    ~TSerialPort();
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    // Opens the device for this port alone (another open of the same device
    // fails with EBUSY), applies the settings in raw mode and starts the
    // reader. 0 on success, else an errno value (EISCONN when already open,
    // EINVAL for settings the port cannot take, ENOTTY for a non-terminal).
    int Open(const std::string& path, const TSerialSettings& settings, TDataCallback onData,
             TErrorCallback onError = nullptr);
    // Stops the reader (joins it unless called from it) and closes the
    // device; written bytes get up to 500 ms to leave, the rest is dropped.
    // Harmless when closed.
    void Close();
    bool IsOpen() const { return open_.load(); }

    // Writes all bytes, waiting up to WriteTimeoutMs for room in the output
    // queue. 0 on success, else an errno value (ENOTCONN when closed,
    // ETIMEDOUT when the device took too long, ECANCELED when closed meanwhile).
    int Write(const uint8_t* data, size_t size);
    std::atomic<int> WriteTimeoutMs{2000};

    // The termios speed constant for a standard rate, 0 for any other
    // (set through termios2).
    static unsigned SpeedConstant(uint32_t baudRate);

private:
    void ReaderLoop(int fd, int wakeFd);
    // Stops and joins the reader and releases the device; lifeMutex_ held.
    void Shutdown();

    std::mutex lifeMutex_;  // Open/Close against each other
    std::mutex writeMutex_;  // one writer at a time; Close waits for it
    std::atomic<bool> open_{false};
    std::atomic<bool> stopping_{false};
    int fd_ = -1;  // written under both mutexes
    int wakeFd_ = -1;  // set: the reader and any writer wake up
    bool selfClosed_ = false;  // closed from a callback; the reader releases the device
    size_t readBuffer_ = 4096;  // set before the reader starts
    std::thread reader_;
    std::atomic<std::thread::id> readerId_{};
    TDataCallback onData_;
    TErrorCallback onError_;
};

}  // namespace qmx
