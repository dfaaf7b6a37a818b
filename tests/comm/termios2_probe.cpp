// The rate a tty reports through termios2, for tests: <asm/termbits.h> and
// <termios.h> cannot meet in one file.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cstdint>

namespace qmx::test {

// The output rate of the tty on fd, 0 when it cannot be read.
uint32_t Termios2OutputSpeed(int fd) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return 0;
    return t.c_ospeed;
}

}  // namespace qmx::test
