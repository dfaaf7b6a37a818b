/*
 * Fetches a device's service records in a request and answer loop over one socket. Search gets the
 * socket from the connector, waits until it is writable, then sends a request, checks the answer
 * and appends its bytes to one list. The continuation state of each answer goes back unchanged in
 * the next request, and an empty one ends the loop. Only then is the list split into records,
 * since a packet may end in the middle of one. A single deadline covers the connect and all
 * rounds, and the stop fd ends a wait early.
 */
#include "comm/comm_sdp_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "comm/comm_errors.h"
#include "link/comm_services.h"
#include "platform/devices/bluetooth_sockets.h"

namespace qmx {

namespace {

constexpr uint8_t kSearchAttributeRequest = 0x06;
constexpr uint8_t kSearchAttributeResponse = 0x07;
constexpr uint16_t kSdpPsm = 1;
constexpr size_t kMaxContinuation = 16;

// Keeps only the low 16 bits, so a 32-bit value goes out as Put16(v >> 16) followed by Put16(v).
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

uint32_t Get(const uint8_t* p, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

bool IsBaseUuid(const TCommGuidBytes& g) {
    static const TCommGuidBytes base = *GuidTextToBytes("00000000-0000-1000-8000-00805F9B34FB");
    for (size_t i = 4; i < 16; ++i)
        if (g[i] != base[i]) return false;
    return true;
}

int DefaultConnect(const TCommBluetoothAddress& address) {
    const int fd = OpenL2capSocket();
    if (fd < 0) return -1;
    TBtDeviceAddress kernel;
    // The address comes in text order and the kernel wants the reverse: address[0] lands in
    // kernel[5].
    for (size_t i = 0; i < 6; ++i) kernel[i] = address[5 - i];
    const int e = StartL2capConnect(fd, kernel, kSdpPsm);
    // A pending connect is no failure here; Search waits for it and reads its outcome.
    if (e != 0 && e != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Waits for the socket (events) or the stop fd until the deadline; true when
// the socket is ready.
bool WaitFor(int fd, short events, int stopFd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Taken anew on each pass, so an interrupted poll does not extend the wait; rounding up
        // keeps a last 0.4 ms from becoming a zero that ends it early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
        const int n = ::poll(p, stopFd >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (stopFd >= 0 && p[1].revents) return false;
        // Errors and hang-ups count as ready too, so the caller's next socket call reports them.
        return p[0].revents != 0;
    }
}

// Owns the connector's socket, so that each return from Search closes it; a negative value means
// no socket and is left alone.
class TFd {
public:
    explicit TFd(int fd) : fd_(fd) {}
    ~TFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::vector<uint8_t> CommSdpSearchAttributeRequest(uint16_t transaction, const TCommGuidBytes& uuid,
                                                   const std::vector<uint8_t>& continuation) {
    std::vector<uint8_t> params;
    // The class: the short forms where the UUID has one (small devices know
    // only those), else all 16 bytes.
    const uint32_t first = Get(uuid.data(), 4);
    // 0x1101 gives 35 03 19 11 01: a sequence of three bytes holding a two-byte UUID.
    if (IsBaseUuid(uuid) && first <= 0xFFFF) {
        params = {0x35, 0x03, 0x19};
        Put16(params, first);
    } else if (IsBaseUuid(uuid)) {
        params = {0x35, 0x05, 0x1A};
        Put16(params, first >> 16);
        Put16(params, first);
    } else {
        params = {0x35, 0x11, 0x1C};
        params.insert(params.end(), uuid.begin(), uuid.end());
    }
    Put16(params, 0xFFFF);  // the largest answer per packet
    for (uint8_t b : {0x35, 0x05, 0x0A, 0x00, 0x00, 0xFF, 0xFF}) params.push_back(b);  // attributes 0..0xFFFF
    params.push_back(static_cast<uint8_t>(continuation.size()));
    params.insert(params.end(), continuation.begin(), continuation.end());

    std::vector<uint8_t> pdu = {kSearchAttributeRequest};
    Put16(pdu, transaction);
    // Counts the parameters only, not the five header bytes: a two-byte class without continuation
    // gives 15, in a packet of 20.
    Put16(pdu, static_cast<uint32_t>(params.size()));
    pdu.insert(pdu.end(), params.begin(), params.end());
    return pdu;
}

std::vector<std::vector<uint8_t>> CommSdpSplitRecords(const std::vector<uint8_t>& lists) {
    std::vector<std::vector<uint8_t>> records;
    // A sequence at `at` whose header lies inside [at, limit): its header
    // size and content length. The length is the device's word, checked by
    // the caller against what remains.
    auto sequence = [&lists](size_t at, size_t limit, size_t& header, size_t& length) {
        if (at >= limit) return false;
        const uint8_t h = lists[at];
        const size_t n = h == 0x35 ? 1 : h == 0x36 ? 2 : h == 0x37 ? 4 : 0;
        if (n == 0 || limit - at < 1 + n) return false;
        header = 1 + n;
        length = Get(lists.data() + at + 1, n);
        return true;
    };
    size_t header, length;
    if (!sequence(0, lists.size(), header, length)) return records;
    // The outer sequence ends at its length or at the end of what came.
    const size_t end = length > lists.size() - header ? lists.size() : header + length;
    size_t at = header;
    while (at < end) {
        size_t h, n;
        // at + h <= end here, so the room left cannot wrap.
        if (!sequence(at, end, h, n) || n > end - at - h) break;
        // The block keeps its own header. From 36 00 05 35 03 09 00 00 the outer header takes 3
        // bytes, and the one record is the last 5.
        records.emplace_back(lists.begin() + static_cast<long>(at), lists.begin() + static_cast<long>(at + h + n));
        at += h + n;
    }
    return records;
}

TCommSdpClient::TCommSdpClient(TConnector connector, int timeoutMs)
    : connector_(connector ? std::move(connector) : TConnector(DefaultConnect)), timeoutMs_(timeoutMs) {}

// Every failure, a stop included, returns the same code, so a caller that must tell them apart
// looks at stopFd itself. records is filled only on success.
int TCommSdpClient::Search(const TCommBluetoothAddress& address, const TCommGuidBytes& uuid,
                           std::vector<std::vector<uint8_t>>& records, int stopFd) {
    records.clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    TFd fd(connector_(address));
    if (fd.get() < 0) return kCommErrDriver;
    // Writable means only that the connect has ended; the socket's error tells whether it
    // succeeded.
    if (!WaitFor(fd.get(), POLLOUT, stopFd, deadline) || SocketConnectError(fd.get()) != 0) return kCommErrDriver;

    std::vector<uint8_t> lists, continuation;
    std::vector<uint8_t> packet(65536);
    for (int round = 0; round < kMaxRounds; ++round) {
        const auto transaction = static_cast<uint16_t>(round + 1);
        const auto request = CommSdpSearchAttributeRequest(transaction, uuid, continuation);
        if (::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return kCommErrDriver;
        ssize_t got;
        do {
            if (!WaitFor(fd.get(), POLLIN, stopFd, deadline)) return kCommErrDriver;
            got = ::recv(fd.get(), packet.data(), packet.size(), 0);
        } while (got < 0 && (errno == EAGAIN || errno == EINTR));
        if (got < 5) return kCommErrDriver;
        const auto* p = packet.data();
        const size_t size = static_cast<size_t>(got);
        const size_t paramLength = Get(p + 3, 2);
        // At least 3 bytes, for the count and the state's length byte; this also keeps paramLength
        // - 3 below from wrapping.
        if (p[0] != kSearchAttributeResponse || Get(p + 1, 2) != transaction || paramLength > size - 5 ||
            paramLength < 3)
            return kCommErrDriver;  // an error answer, another transaction or a cut packet
        const size_t count = Get(p + 5, 2);
        if (count > paramLength - 3) return kCommErrDriver;
        const size_t stateAt = 7 + count;
        const size_t state = p[stateAt];
        // With paramLength 10 and count 7, stateAt is 14, the packet's last parameter byte, so
        // only a state of 0 fits.
        if (state > kMaxContinuation || stateAt + 1 + state > 5 + paramLength) return kCommErrDriver;
        lists.insert(lists.end(), p + 7, p + 7 + count);
        if (lists.size() > kMaxBytes) return kCommErrDriver;
        continuation.assign(p + stateAt + 1, p + stateAt + 1 + state);
        if (continuation.empty()) {
            records = CommSdpSplitRecords(lists);
            return kCommSuccess;
        }
    }
    return kCommErrDriver;  // the device never finished its answer
}

}  // namespace qmx
