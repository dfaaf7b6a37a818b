// Sockets of the WiFi link: a UDP endpoint for the head discovery and a TCP
// client for the data stream.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/sysutils.h"

namespace qmx {

class ESocketError : public Exception {
public:
    using Exception::Exception;
};

// A received datagram and its sender.
struct TDatagram {
    std::vector<uint8_t> Data;
    std::string PeerIP;
    uint16_t PeerPort = 0;
};

// A UDP endpoint bound to a port (address reuse on), able to broadcast.
// Received datagrams are reported through OnRead from the endpoint's own
// listening thread; the owner hands them to the window thread. OnRead is taken
// when Listen starts; it may call Close (the thread then ends after it
// returns). Every member may be called from any thread.
class TUdpEndpoint {
public:
    TUdpEndpoint();
    ~TUdpEndpoint();  // stops listening and joins its thread
    TUdpEndpoint(const TUdpEndpoint&) = delete;
    TUdpEndpoint& operator=(const TUdpEndpoint&) = delete;

    std::function<void(const TDatagram&)> OnRead;

    // Binds to bindIP ("" = any) and port and starts listening; false on failure.
    bool Listen(uint16_t port, const std::string& bindIP = {});
    void Close();
    bool Active() const;
    // Sends to one address; false on failure.
    bool SendTo(const std::string& ip, uint16_t port, const uint8_t* data, size_t size);
    // Sends to the broadcast address of every up, broadcast-capable IPv4
    // interface (and 255.255.255.255 when there is none); the number sent.
    // An endpoint bound to one address uses only that address's interface.
    int Broadcast(uint16_t port, const uint8_t* data, size_t size);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The IPv4 broadcast addresses of the host's interfaces that are up.
std::vector<std::string> LocalBroadcastAddresses();
// The host's own IPv4 addresses (loopback excluded).
std::vector<std::string> LocalIPv4Addresses();

// A TCP client with an input buffer filled by a reader thread; every member
// may be called from any thread.
class TTcpClient {
public:
    TTcpClient();
    ~TTcpClient();  // disconnects and joins its reader
    TTcpClient(const TTcpClient&) = delete;
    TTcpClient& operator=(const TTcpClient&) = delete;

    // Set Host, Port, WriteTimeoutMs and OnConnected before Connect.
    std::string Host;
    uint16_t Port = 0;
    // Runs once per connection on the thread that called Connect, after the
    // reader has started and before Connect returns true.
    std::function<void()> OnConnected;
    // A write that cannot hand its bytes to the system within this time fails
    // and drops the connection (a stalled peer must not block the sender for
    // ever); < 0: no limit.
    int64_t WriteTimeoutMs = 10000;

    // Connects within timeoutMs; false on failure. True at once when already
    // connected. Disconnect from another thread aborts a connect in progress.
    bool Connect(int64_t timeoutMs = 5000);
    void Disconnect();
    bool Connected() const;
    // Writes all bytes; throws ESocketError when not connected or on failure.
    // Concurrent writes do not interleave.
    void Write(const uint8_t* data, size_t size);
    // Waits up to timeoutMs (< 0: no limit) until the input buffer holds data;
    // true when it does. Returns early when the connection ends. Bytes that
    // arrived before the peer closed stay readable.
    bool WaitForData(int64_t timeoutMs);
    // The input buffer: size, byte by index (EListError past the end), take
    // (copy and remove), clear. The reader stops taking bytes from the system
    // while the buffer holds 16 MiB, until they are consumed.
    size_t InputBufferSize() const;
    uint8_t InputBufferAt(size_t index) const;
    size_t ReadInputBuffer(uint8_t* dest, size_t maxBytes);
    void ClearInputBuffer();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qmx
