// The socket workers of the client connection: one thread per link that
// connects a stream socket (RFCOMM over the host's stack, or IrDA), hands
// the outcome and the received bytes to the connection and ends on its stop
// event. The socket comes from an injectable factory and, when no channel is
// given, the channel from the host stack's service search (an injectable SDP
// client), so tests run the whole course on socket pairs.
//
// Threads: Start, Stop and the destructor belong to the connection's owner
// thread; Write may come from any thread and is woken by Stop. The sink's
// callbacks run on the worker thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/comm_address.h"
#include "comm/comm_receive_ring.h"

namespace qmx {

struct TCommSocketTarget {
    int Transport = 0;  // trBluetooth or trIrDA
    TCommBluetoothAddress Address{};  // text order
    uint8_t Channel = 0;  // 0: look it up by ServiceUuid
    TCommGuidBytes ServiceUuid{};
    bool Authentication = true;
    bool Encryption = false;
    TCommIrDADeviceId IrDADevice{};
    std::string IrDAService;
    bool NineWire = true;
};

// Makes and connects the sockets of a transport.
class ICommSocketFactory {
public:
    virtual ~ICommSocketFactory() = default;
    // A new non-blocking stream socket for the target's transport; -1 with errno.
    virtual int Socket(const TCommSocketTarget& target) = 0;
    // The transport's link options; 0 or an errno value.
    virtual int SetOptions(int fd, const TCommSocketTarget& target) = 0;
    // Starts the connect: 0 connected, EINPROGRESS pending, else an errno value.
    virtual int StartConnect(int fd, const TCommSocketTarget& target) = 0;
    // The outcome of a pending connect once the socket is writable.
    virtual int ConnectError(int fd) = 0;
};

// RFCOMM over the kernel's Bluetooth sockets; IrDA sockets do not exist on
// Linux (EAFNOSUPPORT).
std::shared_ptr<ICommSocketFactory> MakeSystemSocketFactory();

// The host stack's service search: the records of a device's services of a
// class, one block per record as the stack hands them over.
class ICommSdpClient {
public:
    virtual ~ICommSdpClient() = default;
    // 0 and the records (none when the device has no service of the
    // class); 2 when the device could not be asked. stopFd turns readable
    // when the caller gives up; the search then ends with 2.
    virtual int Search(const TCommBluetoothAddress& address, const TCommGuidBytes& uuid,
                       std::vector<std::vector<uint8_t>>& records, int stopFd) = 0;
};

// The code of a socket error, per the library's table: EACCES, EPERM and
// EINVAL 33; EADDRINUSE, EISCONN 42; EADDRNOTAVAIL 44; ECONNABORTED 32;
// ETIMEDOUT 43; ECONNREFUSED, EHOSTDOWN 46; any other 45; none 0.
int CommSocketErrorCode(int error);

// The RFCOMM channel of the first record that names one; 0 for none.
uint8_t CommChannelOfRecords(const std::vector<std::vector<uint8_t>>& records);

class TCommSocketWorker {
public:
    struct TSink {
        std::function<void(int code)> ConnectResult;  // once, unless stopped first
        // With a ring, each read lands in it and Filled asks for a delivery
        // (once per arming of the ring, and while reads come back full once
        // per run of them, before the reader waits); else Data gets each read.
        TCommReceiveRing* Ring = nullptr;  // emptied by the caller before Start
        std::function<void()> Filled;
        std::function<void(const uint8_t*, size_t)> Data;
        std::function<void()> LinkEnded;  // peer closed or read failed
    };
    struct TSettings {
        // Bytes asked for per read (also the socket's receive buffer); the
        // reader's buffer is ReadChunkSize of it, as the serial reader's.
        uint32_t ReadBuffer = 4096;
        uint32_t WriteBuffer = 4096;
        uint32_t ConnectTimeoutMs = 20000;
    };

    TCommSocketWorker(std::shared_ptr<ICommSocketFactory> sockets, std::shared_ptr<ICommSdpClient> sdp);
    ~TCommSocketWorker();  // stops
    TCommSocketWorker(const TCommSocketWorker&) = delete;
    TCommSocketWorker& operator=(const TCommSocketWorker&) = delete;

    // Starts the thread; 1 when the stop event or the thread cannot be made.
    int Start(const TCommSocketTarget& target, const TSettings& settings, TSink sink);
    // Sets the stop event, waits for the thread without limit, closes the
    // socket. Nothing when not started.
    void Stop();
    // Sends every byte: 0; 2 when a send failed or the worker stopped meanwhile.
    int Write(const uint8_t* data, size_t size);

private:
    void Run();
    // 0 or the code; stopped: the worker ends silently.
    int ConnectSocket(bool& stopped);
    void ReadLoop();
    void ReadIntoRing(int fd, TCommReceiveRing& ring);
    // Waits for the stop event or for `fd` readable: 1 readable, 0 stopped,
    // -1 failed.
    int WaitReadable(int fd);

    std::shared_ptr<ICommSocketFactory> sockets_;
    std::shared_ptr<ICommSdpClient> sdp_;
    TCommSocketTarget target_;
    TSettings settings_;
    TSink sink_;
    int stopFd_ = -1;  // eventfd, readable once stopped
    std::mutex socketLock_;  // guards fd_ against Write and Stop
    int fd_ = -1;
    std::thread thread_;
};

}  // namespace qmx
