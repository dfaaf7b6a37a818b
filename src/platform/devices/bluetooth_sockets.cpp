/*
 * Opens Bluetooth sockets and starts connects on them without blocking. A caller opens a socket,
 * may set the link mode on an RFCOMM one, starts the connect, and on EINPROGRESS waits for
 * writability before asking SocketConnectError for the outcome. Nothing is kept between calls; the
 * descriptor stays the caller's to close.
 */
#include "platform/devices/bluetooth_sockets.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qmx {

namespace {

// The kernel's Bluetooth socket interface (include/net/bluetooth).
constexpr int kAfBluetooth = 31;
constexpr int kProtoL2cap = 0;
constexpr int kProtoRfcomm = 3;
constexpr int kSolRfcomm = 18;
constexpr int kRfcommLinkMode = 0x03;
constexpr int kLinkModeAuth = 0x0002;
constexpr int kLinkModeEncrypt = 0x0004;

// Handed to the kernel as raw bytes, so field order, widths and padding must stay as they are.
struct TSockAddrRfcomm {
    sa_family_t Family;
    uint8_t Address[6];
    uint8_t Channel;
};

struct TSockAddrL2cap {
    sa_family_t Family;
    uint16_t Psm;  // little endian
    uint8_t Address[6];
    uint16_t Cid;
    uint8_t AddressType;
};

int Open(int type, int protocol) { return ::socket(kAfBluetooth, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol); }

// Must run straight after connect, before another call can change errno; EAGAIN counts as pending
// too.
int Started(int result) {
    if (result == 0) return 0;
    return errno == EAGAIN ? EINPROGRESS : errno;
}

}  // namespace

int OpenRfcommSocket() { return Open(SOCK_STREAM, kProtoRfcomm); }

int OpenL2capSocket() { return Open(SOCK_SEQPACKET, kProtoL2cap); }

int SetRfcommLinkMode(int fd, bool authenticate, bool encrypt) {
    int mode = (authenticate ? kLinkModeAuth : 0) | (encrypt ? kLinkModeEncrypt : 0);
    return ::setsockopt(fd, kSolRfcomm, kRfcommLinkMode, &mode, sizeof mode) == 0 ? 0 : errno;
}

int StartRfcommConnect(int fd, const TBtDeviceAddress& address, uint8_t channel) {
    TSockAddrRfcomm a{};
    a.Family = kAfBluetooth;
    std::memcpy(a.Address, address.data(), 6);
    a.Channel = channel;
    return Started(::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a));
}

int StartL2capConnect(int fd, const TBtDeviceAddress& address, uint16_t psm) {
    TSockAddrL2cap a{};
    a.Family = kAfBluetooth;
    // Low byte first on any host: 0x1001 is stored as 01 10.
    const uint8_t le[2] = {static_cast<uint8_t>(psm), static_cast<uint8_t>(psm >> 8)};
    std::memcpy(&a.Psm, le, 2);
    std::memcpy(a.Address, address.data(), 6);
    return Started(::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a));
}

int SocketConnectError(int fd) {
    int error = 0;
    socklen_t len = sizeof error;
    // Reading SO_ERROR also clears it, so a second call no longer sees the same failure.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) return errno;
    return error;
}

}  // namespace qmx
