/*
 * Drives a serial port through its tty: opening locks and configures the line and starts a reader
 * thread, which hands received bytes to one callback and a failure to the other. Writing runs on
 * the caller's thread and waits for room up to a time limit. Reader and writer poll the same
 * eventfd, so one signal stops both. lifeMutex_ serialises opening and outside closing, while
 * writeMutex_ guards the descriptors against being closed under a writer. A close from inside a
 * callback cannot join the reader, so the reader then releases the descriptors itself and the next
 * Open or outside Close joins it.
 */
#include "platform/devices/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/devices/ftdevice_backend_p.h"

namespace qmx {

namespace {

// The reader and Write only poll the eventfd and never read its counter, so one signal stays
// visible to both, even to a poll that starts later. A failed write can be ignored for the same
// reason.
void Signal(int eventFd) {
    if (eventFd < 0) return;
    uint64_t one = 1;
    ssize_t ignored = ::write(eventFd, &one, sizeof one);
    (void)ignored;
}

// Returns 0 or an errno value. Values are checked before the tty is touched, so a bad one leaves
// its settings unchanged.
int ApplySettings(int fd, const TSerialSettings& s) {
    if (s.BaudRate == 0) return EINVAL;
    const speed_t speed = TSerialPort::SpeedConstant(s.BaudRate);
    tcflag_t size;
    switch (s.DataBits) {
        case 5: size = CS5; break;
        case 6: size = CS6; break;
        case 7: size = CS7; break;
        case 8: size = CS8; break;
        default: return EINVAL;
    }
    if (s.StopBits != 1 && s.StopBits != 2) return EINVAL;
    if (s.Parity > spSpace) return EINVAL;

    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return errno;
    // Saved before cfmakeraw, which clears IXON, so that KeepHandshake can put back what the tty
    // had.
    const tcflag_t handshakeC = tio.c_cflag & CRTSCTS;
    const tcflag_t handshakeI = tio.c_iflag & (IXON | IXOFF | IXANY);
    ::cfmakeraw(&tio);
    // Without HUPCL, closing the port does not lower the modem lines.
    tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS | HUPCL);
    tio.c_cflag |= size | CLOCAL | CREAD;
    if (s.StopBits == 2) tio.c_cflag |= CSTOPB;
    switch (s.Parity) {
        case spOdd: tio.c_cflag |= PARENB | PARODD; break;
        case spEven: tio.c_cflag |= PARENB; break;
        case spMark: tio.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case spSpace: tio.c_cflag |= PARENB | CMSPAR; break;
        default: break;
    }
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (s.KeepHandshake) {
        tio.c_cflag |= handshakeC;
        tio.c_iflag |= handshakeI;
    }
    // Reads never block: the reader waits in poll().
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    // A rate without a constant is set below through termios2.
    const speed_t base = speed != 0 ? speed : B9600;
    if (::cfsetispeed(&tio, base) != 0 || ::cfsetospeed(&tio, base) != 0) return EINVAL;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) return errno;
    // For 250000, SpeedConstant gives 0: the line is first set to 9600 with the other settings,
    // then TtySetBaud replaces only the speed. The rate read back must match exactly, with no
    // tolerance as in TTtyChannel.
    if (speed == 0) {
        uint32_t actual = 0;
        if (int e = ftdev::TtySetBaud(fd, s.BaudRate, &actual)) return e;
        if (actual != s.BaudRate) return EINVAL;
    }
    // tcsetattr succeeds when any part was taken; the line must have all of it.
    termios check{};
    if (::tcgetattr(fd, &check) != 0) return errno;
    // The speed is compared only when it has a constant, as the other case was checked above.
    // Handshake flags are not compared.
    if ((speed != 0 && ::cfgetospeed(&check) != speed) ||
        (check.c_cflag & (CSIZE | CSTOPB | PARENB | PARODD | CMSPAR)) !=
            (tio.c_cflag & (CSIZE | CSTOPB | PARENB | PARODD | CMSPAR)))
        return EINVAL;
    return 0;
}

// Gives written bytes a moment to leave, then closes. Output that cannot
// drain in time is dropped, since close() would otherwise wait for it.
void DrainAndClose(int fd) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(500);
    // Stays 0 if the driver cannot report its queue, and then only input is flushed. At 9600 8N1
    // about 480 bytes can leave within the 500 ms.
    int pending = 0;
    while (::ioctl(fd, TIOCOUTQ, &pending) == 0 && pending > 0 && Clock::now() < deadline) ::usleep(2000);
    ::tcflush(fd, pending > 0 ? TCIOFLUSH : TCIFLUSH);
    ::close(fd);
}

}  // namespace

// Gives 0 for a rate without a termios constant, which sends ApplySettings to termios2.
unsigned TSerialPort::SpeedConstant(uint32_t baudRate) {
    switch (baudRate) {
        case 50: return B50;
        case 75: return B75;
        case 110: return B110;
        case 134: return B134;
        case 150: return B150;
        case 200: return B200;
        case 300: return B300;
        case 600: return B600;
        case 1200: return B1200;
        case 1800: return B1800;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        case 230400: return B230400;
        case 460800: return B460800;
        case 500000: return B500000;
        case 576000: return B576000;
        case 921600: return B921600;
        case 1000000: return B1000000;
        case 1152000: return B1152000;
        case 1500000: return B1500000;
        case 2000000: return B2000000;
        case 2500000: return B2500000;
        case 3000000: return B3000000;
        case 3500000: return B3500000;
        case 4000000: return B4000000;
        default: return 0;
    }
}

TSerialPort::TSerialPort() = default;

TSerialPort::~TSerialPort() { Close(); }

int TSerialPort::Open(const std::string& path, const TSerialSettings& settings, TDataCallback onData,
                      TErrorCallback onError) {
    std::lock_guard<std::mutex> life(lifeMutex_);
    if (open_.load()) return EISCONN;
    // It must be joined before reader_ is assigned again, since assigning to a joinable
    // std::thread terminates the program.
    Shutdown();  // a reader stopped from its own callback

    if (settings.BaudRate == 0) return EINVAL;
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    if (!::isatty(fd)) {
        ::close(fd);
        return ENOTTY;
    }
    // One user at a time: the lock holds against every other open of the
    // device (root passes TIOCEXCL), TIOCEXCL also against programs that do
    // not lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return EBUSY;
    }
    ::ioctl(fd, TIOCEXCL);
    // Settings come before the flush, so bytes received under the earlier ones are dropped.
    if (int e = ApplySettings(fd, settings); e != 0) {
        ::close(fd);
        return e;
    }
    ::tcflush(fd, TCIOFLUSH);
    if (settings.RaiseModemLines) {
        int rts = TIOCM_RTS, dtr = TIOCM_DTR;
        ::ioctl(fd, TIOCMBIS, &rts);  // refused by ports without modem lines
        ::ioctl(fd, TIOCMBIS, &dtr);
    }
    int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        int e = errno;
        ::close(fd);
        return e;
    }
    {
        std::lock_guard<std::mutex> w(writeMutex_);
        fd_ = fd;
        wakeFd_ = wakeFd;
    }
    onData_ = std::move(onData);
    onError_ = std::move(onError);
    selfClosed_ = false;
    readBuffer_ = ReadChunkSize(settings.ReadBuffer);
    // Both flags must be set before the thread starts: the loop would end at once on a stale
    // stopping_, and a first callback may already call Write, which needs open_.
    stopping_.store(false);
    open_.store(true);
    reader_ = std::thread(&TSerialPort::ReaderLoop, this, fd, wakeFd);
    return 0;
}

void TSerialPort::Close() {
    if (readerId_.load() == std::this_thread::get_id()) {
        // From a callback: the reader cannot be joined here. It ends when the
        // callback returns and releases the device itself.
        if (stopping_.exchange(true)) return;
        // Reached only when no other stop is under way. If Shutdown has already set stopping_, the
        // exchange above returns and that thread releases the device.
        open_.store(false);
        selfClosed_ = true;
        Signal(wakeFd_);  // wakes a writer waiting for room
        return;
    }
    std::lock_guard<std::mutex> life(lifeMutex_);
    Shutdown();
}

// Both callers hold lifeMutex_. The flags and the signal come first, so a Write waiting for room
// returns ECANCELED and gives up writeMutex_, which is needed below.
void TSerialPort::Shutdown() {
    stopping_.store(true);
    open_.store(false);
    if (reader_.joinable()) {
        Signal(wakeFd_);
        reader_.join();
    }
    // A thread id may be reused once its thread is joined, and a stale one would make Close
    // mistake another thread for the reader.
    readerId_.store(std::thread::id());
    {
        std::lock_guard<std::mutex> w(writeMutex_);
        // After a close from a callback the reader has closed both descriptors, and their numbers
        // may already belong to something else.
        if (!selfClosed_) {
            if (fd_ >= 0) DrainAndClose(fd_);
            if (wakeFd_ >= 0) ::close(wakeFd_);
        }
        fd_ = -1;
        wakeFd_ = -1;
    }
    selfClosed_ = false;
    onData_ = nullptr;
    onError_ = nullptr;
}

void TSerialPort::ReaderLoop(int fd, int wakeFd) {
    readerId_.store(std::this_thread::get_id());
    std::vector<uint8_t> buffer(readBuffer_);
    int error = 0;
    while (!stopping_.load()) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        int r = ::poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        // Tested before the data, so a stop wins over bytes still waiting.
        if (fds[1].revents != 0) break;
        // Handled before POLLHUP, so bytes that arrived ahead of a hang-up are still delivered.
        if (fds[0].revents & POLLIN) {
            ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n > 0) {
                if (onData_) onData_(buffer.data(), static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            // With VMIN 0 a read may return 0 just for lack of data, but after POLLIN it is taken
            // as a lost device.
            error = n == 0 ? EIO : errno;
            break;
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            error = EIO;
            break;
        }
    }
    if (error != 0 && !stopping_.load() && onError_) onError_(error);
    // Tested after onError_, because that callback may call Close too. If neither callback did,
    // the descriptors stay open until Shutdown.
    if (selfClosed_) {
        std::lock_guard<std::mutex> w(writeMutex_);
        DrainAndClose(fd);
        ::close(wakeFd);
    }
}

// Returns 0 once all bytes are handed to the driver, otherwise an errno value without telling how
// many went out. Holding writeMutex_ throughout keeps the bytes of two callers from mixing.
int TSerialPort::Write(const uint8_t* data, size_t size) {
    std::lock_guard<std::mutex> w(writeMutex_);
    if (!open_.load() || stopping_.load() || fd_ < 0) return ENOTCONN;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(WriteTimeoutMs.load());
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd_, data + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return errno;
        // Truncated to whole milliseconds, so a rest of 0.6 ms already counts as timed out. With a
        // limit of 0, whatever fits at once is written and the rest gives ETIMEDOUT.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return ETIMEDOUT;
        pollfd fds[2] = {{fd_, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
        int r = ::poll(fds, 2, static_cast<int>(left));
        if (r < 0 && errno != EINTR) return errno;
        if (fds[1].revents != 0 || stopping_.load()) return ECANCELED;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return EIO;
    }
    return 0;
}

}  // namespace qmx
