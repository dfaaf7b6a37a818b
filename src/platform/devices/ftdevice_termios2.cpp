// Line settings of a tty through struct termios2, which takes any baud rate
// (BOTHER) such as the converters' 3,000,000. <asm/termbits.h> defines its own
// struct termios, so this file must not see <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdint>

#include "platform/devices/ftdevice_backend_p.h"

namespace qmx::ftdev {

namespace {

int GetTermios(int fd, struct termios2* t) { return ioctl(fd, TCGETS2, t) == 0 ? 0 : errno; }

int SetTermios(int fd, const struct termios2* t) { return ioctl(fd, TCSETS2, t) == 0 ? 0 : errno; }

}  // namespace

int TtyMakeRaw(int fd) {
    struct termios2 t {};
    if (int e = GetTermios(fd, &t)) return e;
    // Same as cfmakeraw, plus: ignore the modem lines for opening and reading,
    // receiver on, 8N1, no flow control; reads are made non-blocking by the fd.
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return SetTermios(fd, &t);
}

int TtySetBaud(int fd, uint32_t baud, uint32_t* actual) {
    struct termios2 t {};
    if (int e = GetTermios(fd, &t)) return e;
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ospeed = baud;
    t.c_ispeed = baud;
    if (int e = SetTermios(fd, &t)) return e;
    // The driver stores the rate it really uses.
    struct termios2 back {};
    if (int e = GetTermios(fd, &back)) return e;
    *actual = back.c_ospeed;
    return 0;
}

int TtySetLine(int fd, uint8_t bits, bool twoStopBits, uint8_t parity) {
    struct termios2 t {};
    if (int e = GetTermios(fd, &t)) return e;
    t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
    t.c_cflag |= bits == 7 ? CS7 : CS8;
    if (twoStopBits) t.c_cflag |= CSTOPB;
    switch (parity) {
        case 1: t.c_cflag |= PARENB | PARODD; break;  // odd
        case 2: t.c_cflag |= PARENB; break;  // even
        case 3: t.c_cflag |= PARENB | PARODD | CMSPAR; break;  // mark
        case 4: t.c_cflag |= PARENB | CMSPAR; break;  // space
        default: break;  // none
    }
    return SetTermios(fd, &t);
}

int TtyFlush(int fd, bool rx, bool tx) {
    int which = rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH;
    if (!rx && !tx) return 0;
    return ioctl(fd, TCFLSH, which) == 0 ? 0 : errno;
}

}  // namespace qmx::ftdev
