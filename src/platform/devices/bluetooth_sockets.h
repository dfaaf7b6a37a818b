// The kernel's Bluetooth sockets: RFCOMM streams and L2CAP packets, made
// with the kernel's own constants and address layouts so the program links
// no outside Bluetooth library. Every socket is non-blocking and closed on
// exec; connects are started here and finished by the caller's poll.
//
// Addresses are 6 bytes in the kernel's order (the last pair of the text
// first). Functions return 0 or an errno value; none raises.
#pragma once

#include <array>
#include <cstdint>

namespace qmx {

using TBtDeviceAddress = std::array<uint8_t, 6>;

// A new RFCOMM stream socket (or L2CAP packet socket); -1 with errno set.
int OpenRfcommSocket();
int OpenL2capSocket();

// The RFCOMM link mode: authentication and encryption of the baseband link.
int SetRfcommLinkMode(int fd, bool authenticate, bool encrypt);

// 0 when connected at once, EINPROGRESS while pending, else the error.
int StartRfcommConnect(int fd, const TBtDeviceAddress& address, uint8_t channel);
int StartL2capConnect(int fd, const TBtDeviceAddress& address, uint16_t psm);

// The outcome of a pending connect once the socket turned writable.
int SocketConnectError(int fd);

}  // namespace qmx
