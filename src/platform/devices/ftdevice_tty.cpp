// Converters bound to the kernel's serial driver: found through sysfs, used
// through their tty device node.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "platform/devices/ftdevice_backend_p.h"

namespace qmx::ftdev {

namespace {

// ---- sysfs --------------------------------------------------------------------

std::string ReadAttribute(const std::string& dir, const char* name) {
    std::ifstream in(dir + "/" + name);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

long ParseNumber(const std::string& text, int base, long fallback) {
    if (text.empty()) return fallback;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, base);
    if (errno != 0 || end == text.c_str() || *end != '\0') return fallback;
    return v;
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Parent(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

// Chip generation from the device release number.
uint32_t ChipType(long bcdDevice) {
    switch (bcdDevice) {
        case 0x0200: return 1;  // AM
        case 0x0400: return 0;  // BM
        case 0x0500: return 4;  // 2232C
        case 0x0600: return 5;  // 232R
        case 0x0700: return 6;  // 2232H
        case 0x0800: return 7;  // 4232H
        case 0x0900: return 8;  // 232H
        case 0x1000: return 9;  // X series
        default: return 3;  // unknown
    }
}

// "ttyUSB10" after "ttyUSB9".
bool TtyNameLess(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// ---- the open tty -----------------------------------------------------------

using Clock = std::chrono::steady_clock;

class TTtyChannel final : public IChannel {
public:
    TTtyChannel(int fd, int cancelFd) : fd_(fd), cancelFd_(cancelFd) {}
    ~TTtyChannel() override {
        ::close(fd_);  // also drops the flock
        ::close(cancelFd_);
    }

    FT_STATUS Purge(bool rx, bool tx) override {
        std::lock_guard lock(settings_);
        return TtyFlush(fd_, rx, tx) == 0 ? FT_OK : FT_IO_ERROR;
    }

    FT_STATUS SetDtr(bool on) override {
        std::lock_guard lock(settings_);
        int bits = TIOCM_DTR;
        // A device without modem lines (a pseudo-terminal) refuses this.
        return ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0 ? FT_OK : FT_IO_ERROR;
    }

    FT_STATUS SetBaudRate(uint32_t baud) override {
        if (baud == 0 || baud > INT_MAX) return FT_INVALID_BAUD_RATE;
        std::lock_guard lock(settings_);
        uint32_t actual = 0;
        int e = TtySetBaud(fd_, baud, &actual);
        if (e == EINVAL) return FT_INVALID_BAUD_RATE;
        if (e != 0) return FT_IO_ERROR;
        // The serial driver falls back to what the chip can do; more than 3 %
        // off means the rate is not available.
        uint64_t diff = actual > baud ? actual - baud : baud - actual;
        return diff * 100 <= uint64_t(baud) * 3 ? FT_OK : FT_INVALID_BAUD_RATE;
    }

    FT_STATUS SetDataCharacteristics(uint8_t bits, uint8_t stopBits, uint8_t parity) override {
        std::lock_guard lock(settings_);
        return TtySetLine(fd_, bits, stopBits == FT_STOP_BITS_2, parity) == 0 ? FT_OK : FT_IO_ERROR;
    }

    FT_STATUS QueueStatus(uint32_t* rxBytes) override {
        int n = 0;
        if (ioctl(fd_, FIONREAD, &n) != 0) return FT_IO_ERROR;
        *rxBytes = n > 0 ? uint32_t(n) : 0;
        return FT_OK;
    }

    FT_STATUS Read(uint8_t* buffer, uint32_t count, uint32_t timeoutMs, uint32_t* done) override {
        *done = 0;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (*done < count) {
            ssize_t r = ::read(fd_, buffer + *done, count - *done);
            if (r > 0) {
                *done += uint32_t(r);
                continue;
            }
            // End of file (0) or EIO: the device was unplugged or hung up.
            if (r == 0) return FT_IO_ERROR;
            if (errno == EINTR) continue;
            if (errno != EAGAIN) return FT_IO_ERROR;
            if (FT_STATUS s = Wait(POLLIN, timeoutMs, deadline); s != FT_OK) return s == kTimedOut ? FT_OK : s;
        }
        return FT_OK;
    }

    FT_STATUS Write(const uint8_t* buffer, uint32_t count, uint32_t timeoutMs, uint32_t* done) override {
        *done = 0;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (*done < count) {
            ssize_t r = ::write(fd_, buffer + *done, count - *done);
            if (r > 0) {
                *done += uint32_t(r);
                continue;
            }
            if (r < 0 && errno == EINTR) continue;
            if (r < 0 && errno != EAGAIN) return FT_IO_ERROR;
            if (FT_STATUS s = Wait(POLLOUT, timeoutMs, deadline); s != FT_OK) return s == kTimedOut ? FT_OK : s;
        }
        return FT_OK;
    }

    void Cancel() override {
        uint64_t one = 1;
        // The counter is never read back, so the fd stays readable for good.
        [[maybe_unused]] ssize_t r = ::write(cancelFd_, &one, sizeof one);
    }

private:
    static constexpr FT_STATUS kTimedOut = 0xFFFFFFFFu;

    // Waits until the tty is ready for `events`, the deadline passes (kTimedOut;
    // timeoutMs 0 = no deadline) or the channel is cancelled.
    FT_STATUS Wait(short events, uint32_t timeoutMs, Clock::time_point deadline) {
        for (;;) {
            int waitMs = -1;
            if (timeoutMs != 0) {
                auto left = deadline - Clock::now();
                if (left <= Clock::duration::zero()) return kTimedOut;
                // Round up so a sub-millisecond rest does not spin.
                waitMs = int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
            }
            pollfd fds[2] = {{fd_, events, 0}, {cancelFd_, POLLIN, 0}};
            int r = ::poll(fds, 2, waitMs);
            if (r < 0) {
                if (errno == EINTR) continue;
                return FT_IO_ERROR;
            }
            if (fds[1].revents != 0) return FT_INVALID_HANDLE;
            if (fds[0].revents & events) return FT_OK;
            if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return FT_IO_ERROR;
        }
    }

    const int fd_;
    const int cancelFd_;
    std::mutex settings_;  // termios read-modify-write and modem lines
};

}  // namespace

std::vector<TDeviceEntry> EnumerateSysfsTty(const std::string& sysfsRoot) {
    std::vector<TDeviceEntry> out;
    const std::string dir = sysfsRoot + "/bus/usb-serial/devices";
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name.rfind("ttyUSB", 0) == 0) names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end(), TtyNameLess);

    for (const std::string& name : names) {
        char resolved[PATH_MAX];
        if (!::realpath((dir + "/" + name).c_str(), resolved)) continue;
        // .../<usb device>/<interface>/ttyUSBn: the USB device is the first
        // ancestor with a vendor id.
        std::string iface = Parent(resolved);
        std::string usb = iface;
        bool found = false;
        for (int up = 0; up < 4 && usb != "/"; ++up) {
            if (IsFile(usb + "/idVendor")) {
                found = true;
                break;
            }
            usb = Parent(usb);
        }
        if (!found) continue;
        long vendor = ParseNumber(ReadAttribute(usb, "idVendor"), 16, -1);
        if (vendor != kConverterVendor) continue;
        long product = ParseNumber(ReadAttribute(usb, "idProduct"), 16, 0);

        TDeviceEntry entry;
        entry.Kind = TBackendKind::Tty;
        entry.Path = "/dev/" + name;
        entry.Id = uint32_t(vendor) << 16 | uint32_t(product & 0xFFFF);
        entry.Bus = int(ParseNumber(ReadAttribute(usb, "busnum"), 10, -1));
        entry.Address = int(ParseNumber(ReadAttribute(usb, "devnum"), 10, -1));
        if (entry.Bus >= 0 && entry.Address >= 0) entry.LocId = uint32_t(entry.Bus) << 16 | uint32_t(entry.Address);
        entry.Type = ChipType(ParseNumber(ReadAttribute(usb, "bcdDevice"), 16, -1));
        std::string description = ReadAttribute(usb, "product");
        std::string serial = ReadAttribute(usb, "serial");
        // A chip with several ports names each port by a letter, so every
        // port keeps a description of its own.
        if (ParseNumber(ReadAttribute(usb, "bNumInterfaces"), 10, 1) > 1 && iface != usb) {
            long n = ParseNumber(ReadAttribute(iface, "bInterfaceNumber"), 16, 0);
            if (n >= 0 && n < 26) {
                description += std::string(" ") + char('A' + n);
                serial = CutText(serial, kSerialMax - 1) + char('A' + n);
            }
        }
        entry.Description = CutText(description, kDescriptionMax);
        entry.SerialNumber = CutText(serial, kSerialMax);
        out.push_back(std::move(entry));
    }
    return out;
}

bool ExtraDevicePresent(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

FT_STATUS OpenTty(const std::string& path, std::unique_ptr<IChannel>* channel) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return FT_DEVICE_NOT_OPENED;
    // One user at a time: flock holds against every other open (root passes
    // TIOCEXCL), TIOCEXCL also against programs that do not lock.
    if (!::isatty(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return FT_DEVICE_NOT_OPENED;
    }
    ::ioctl(fd, TIOCEXCL);
    // A freshly opened converter runs raw at 9600 8N1, whatever the tty kept.
    uint32_t actual = 0;
    if (TtyMakeRaw(fd) != 0 || TtySetBaud(fd, 9600, &actual) != 0) {
        ::close(fd);
        return FT_DEVICE_NOT_OPENED;
    }
    int cancelFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (cancelFd < 0) {
        ::close(fd);
        return FT_INSUFFICIENT_RESOURCES;
    }
    *channel = std::make_unique<TTtyChannel>(fd, cancelFd);
    return FT_OK;
}

}  // namespace qmx::ftdev
