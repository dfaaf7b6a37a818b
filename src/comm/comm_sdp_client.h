// Our own SDP client: one ServiceSearchAttribute request (every attribute of
// the services of one class) over an L2CAP link to PSM 1 of the device,
// following the server's continuation states, and the attribute lists split
// into one block per record, as the host stack hands them to the parser.
//
// The link comes from an injectable connector (tests give one end of a
// socket pair). Answers are checked before use: lengths inside the packet,
// continuation states of at most 16 bytes, at most kMaxRounds requests and
// kMaxBytes of attribute lists, so a device that answers endlessly cannot
// hold the search.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "comm/comm_socket_worker.h"

namespace qmx {

class TCommSdpClient : public ICommSdpClient {
public:
    // Starts a connect to PSM 1 of the address (text order): a non-blocking
    // packet socket (its connect may be pending), or -1.
    using TConnector = std::function<int(const TCommBluetoothAddress& address)>;
    static constexpr int kMaxRounds = 256;
    static constexpr size_t kMaxBytes = 1 << 20;

    // Default connector: the kernel's L2CAP socket.
    explicit TCommSdpClient(TConnector connector = {}, int timeoutMs = 10000);
    int Search(const TCommBluetoothAddress& address, const TCommGuidBytes& uuid,
               std::vector<std::vector<uint8_t>>& records, int stopFd) override;

private:
    TConnector connector_;
    int timeoutMs_;
};

// The request packet (transaction id, class, continuation state).
std::vector<uint8_t> CommSdpSearchAttributeRequest(uint16_t transaction, const TCommGuidBytes& uuid,
                                                   const std::vector<uint8_t>& continuation);
// The records of a complete attribute list (a sequence of record sequences);
// a record whose length runs past the end is not taken.
std::vector<std::vector<uint8_t>> CommSdpSplitRecords(const std::vector<uint8_t>& lists);

}  // namespace qmx
