// The serial port against a pseudo-terminal: the test holds the master side,
// the port opens the slave device like a real serial line.
#include "platform/devices/serial_port.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace qmx {
namespace {

using namespace std::chrono_literals;

class TPty {
public:
    TPty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        char name[128];
        if (::ptsname_r(master_, name, sizeof name) != 0) return;
        slavePath_ = name;
    }
    ~TPty() { CloseMaster(); }
    bool Ok() const { return master_ >= 0 && !slavePath_.empty(); }
    const std::string& SlavePath() const { return slavePath_; }
    int Master() const { return master_; }
    void CloseMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    void Send(const std::vector<uint8_t>& bytes) const {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            ASSERT_GT(n, 0);
            done += static_cast<size_t>(n);
        }
    }
    // Reads until count bytes have come or timeoutMs passes.
    std::vector<uint8_t> Receive(size_t count, int timeoutMs = 2000) const {
        std::vector<uint8_t> out;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < count) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            uint8_t buf[512];
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }
    termios SlaveSettings() const {
        termios t{};
        ::tcgetattr(master_, &t);  // a master reports its slave's settings
        return t;
    }

private:
    int master_ = -1;
    std::string slavePath_;
};

// Collects what the port's reader hands over.
struct TSink {
    std::mutex Mutex;
    std::condition_variable Cv;
    std::vector<uint8_t> Bytes;
    std::vector<int> Errors;

    TSerialPort::TDataCallback Data() {
        return [this](const uint8_t* d, size_t n) {
            std::lock_guard<std::mutex> lock(Mutex);
            Bytes.insert(Bytes.end(), d, d + n);
            Cv.notify_all();
        };
    }
    TSerialPort::TErrorCallback Error() {
        return [this](int e) {
            std::lock_guard<std::mutex> lock(Mutex);
            Errors.push_back(e);
            Cv.notify_all();
        };
    }
    bool WaitBytes(size_t n) {
        std::unique_lock<std::mutex> lock(Mutex);
        return Cv.wait_for(lock, 2s, [&] { return Bytes.size() >= n; });
    }
    bool WaitError() {
        std::unique_lock<std::mutex> lock(Mutex);
        return Cv.wait_for(lock, 2s, [&] { return !Errors.empty(); });
    }
};

std::vector<uint8_t> AllByteValues() {
    std::vector<uint8_t> v(256);
    for (int i = 0; i < 256; ++i) v[i] = static_cast<uint8_t>(i);
    return v;
}

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pty.Ok()) << "no pseudo-terminal"; }
    TPty pty;
    TSink sink;
    TSerialPort port;
};

TEST_F(SerialPortTest, EveryByteValuePassesUnchangedBothWays) {
    ASSERT_EQ(port.Open(pty.SlavePath(), {}, sink.Data(), sink.Error()), 0);
    EXPECT_TRUE(port.IsOpen());

    // No line discipline on the way in: CR, LF, ^C, XON/XOFF, DEL and the
    // high half arrive as sent.
    const auto all = AllByteValues();
    pty.Send(all);
    ASSERT_TRUE(sink.WaitBytes(all.size()));
    {
        std::lock_guard<std::mutex> lock(sink.Mutex);
        EXPECT_EQ(sink.Bytes, all);
    }
    // Nor on the way out: no CR added to LF.
    ASSERT_EQ(port.Write(all.data(), all.size()), 0);
    EXPECT_EQ(pty.Receive(all.size()), all);
}

// A caller may ask for any read buffer size (the communication library's
// buffers take any but 0); the port still reads with bounded memory. Run in
// a child limited to little more address space than it already has, where
// a reader buffer of the asked size cannot be had.
TEST_F(SerialPortTest, HugeReadBufferReadsWithinBoundedMemory) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto readInChild = [this] {
        size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t room = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (256u << 20);
        const rlimit limit{room, room};
        ::setrlimit(RLIMIT_AS, &limit);
        TSerialSettings s;
        s.ReadBuffer = UINT32_MAX;
        if (port.Open(pty.SlavePath(), s, sink.Data(), sink.Error()) != 0) std::_Exit(2);
        pty.Send({1, 2, 3});
        std::_Exit(sink.WaitBytes(3) ? 0 : 3);
    };
    EXPECT_EXIT(readInChild(), ::testing::ExitedWithCode(0), "");
}

TEST_F(SerialPortTest, LineSettingsReachTheDevice) {
    struct TCase {
        TSerialSettings Settings;
        speed_t Speed;
        tcflag_t Size;
        bool Parity, Odd, TwoStops;
    };
    const TCase cases[] = {
        {{9600, 8, spNone, 1}, B9600, CS8, false, false, false},
        {{57600, 8, spNone, 1}, B57600, CS8, false, false, false},
        {{230400, 8, spNone, 2}, B230400, CS8, false, false, true},
        {{115200, 8, spNone, 1}, B115200, CS8, false, false, false},
        {{1200, 8, spNone, 2}, B1200, CS8, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Settings.BaudRate);
        ASSERT_EQ(port.Open(pty.SlavePath(), c.Settings, sink.Data()), 0);
        termios t = pty.SlaveSettings();
        EXPECT_EQ(cfgetospeed(&t), c.Speed);
        EXPECT_EQ(cfgetispeed(&t), c.Speed);
        EXPECT_EQ(t.c_cflag & CSIZE, c.Size);
        EXPECT_EQ((t.c_cflag & PARENB) != 0, c.Parity);
        EXPECT_EQ((t.c_cflag & PARODD) != 0, c.Odd);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.TwoStops);
        EXPECT_TRUE(t.c_cflag & CLOCAL);
        EXPECT_TRUE(t.c_cflag & CREAD);
        EXPECT_FALSE(t.c_cflag & CRTSCTS);
        // raw: no canonical input, echo, signals, translation or output processing
        EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
        EXPECT_FALSE(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF));
        EXPECT_FALSE(t.c_oflag & OPOST);
        port.Close();
        EXPECT_FALSE(port.IsOpen());
    }
}

TEST_F(SerialPortTest, RefusesWhatItCannotOpen) {
    struct TCase {
        std::string Path;
        TSerialSettings Settings;
        int Error;
    };
    const std::string slave = pty.SlavePath();
    const TCase cases[] = {
        {slave, {0, 8, spNone, 1}, EINVAL},
        {slave, {9600, 9, spNone, 1}, EINVAL},
        {slave, {9600, 4, spNone, 1}, EINVAL},
        {slave, {9600, 8, 7, 1}, EINVAL},  // no such parity
        {slave, {9600, 8, spNone, 3}, EINVAL},
        // A pseudo-terminal keeps 8 bits without parity; a line that would
        // silently run other settings than asked for is refused.
        {slave, {9600, 7, spEven, 1}, EINVAL},
        {slave, {9600, 8, spOdd, 1}, EINVAL},
        {"/dev/null", {}, ENOTTY},
        {"/nonexistent/ttyQMX0", {}, ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path + " " + std::to_string(c.Settings.BaudRate));
        EXPECT_EQ(port.Open(c.Path, c.Settings, sink.Data()), c.Error);
        EXPECT_FALSE(port.IsOpen());
    }
    uint8_t b = 'x';
    EXPECT_EQ(port.Write(&b, 1), ENOTCONN);
    // A failed open leaves the device free.
    EXPECT_EQ(port.Open(slave, {}, sink.Data()), 0);
}

TEST_F(SerialPortTest, DeviceBelongsToOnePortAtATime) {
    ASSERT_EQ(port.Open(pty.SlavePath(), {}, sink.Data()), 0);
    EXPECT_EQ(port.Open(pty.SlavePath(), {}, sink.Data()), EISCONN);
    TSerialPort other;
    EXPECT_EQ(other.Open(pty.SlavePath(), {}, sink.Data()), EBUSY);
    port.Close();
    EXPECT_EQ(other.Open(pty.SlavePath(), {}, sink.Data()), 0);
    port.Close();  // closing twice is harmless
}

TEST_F(SerialPortTest, CloseWhileDataStreamsEndsDeliveryAtOnce) {
    std::atomic<int> calls{0};
    ASSERT_EQ(port.Open(pty.SlavePath(), {},
                        [&](const uint8_t*, size_t) {
                            calls.fetch_add(1);
                            std::this_thread::sleep_for(1ms);  // a slow consumer
                        }),
              0);
    std::atomic<bool> stop{false};
    ::fcntl(pty.Master(), F_SETFL, ::fcntl(pty.Master(), F_GETFL) | O_NONBLOCK);  // the feeder must not stall
    std::thread feeder([&] {
        const std::vector<uint8_t> chunk(64, 'z');
        while (!stop.load()) {
            pollfd p{pty.Master(), POLLOUT, 0};
            if (::poll(&p, 1, 10) > 0) (void)!::write(pty.Master(), chunk.data(), chunk.size());
        }
    });
    while (calls.load() < 5) std::this_thread::sleep_for(1ms);
    auto t0 = std::chrono::steady_clock::now();
    port.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms);
    const int after = calls.load();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(calls.load(), after) << "data delivered after Close returned";
    stop = true;
    feeder.join();
}

TEST_F(SerialPortTest, CloseFromTheDataCallbackReleasesTheDevice) {
    std::atomic<int> calls{0};
    ASSERT_EQ(port.Open(pty.SlavePath(), {},
                        [&](const uint8_t* d, size_t n) {
                            calls.fetch_add(1);
                            uint8_t echo = 'e';
                            EXPECT_EQ(port.Write(&echo, 1), 0);  // writing from the reader works
                            port.Close();
                            EXPECT_FALSE(port.IsOpen());
                            EXPECT_EQ(port.Write(&echo, 1), ENOTCONN);
                        }),
              0);
    pty.Send({'a'});
    EXPECT_EQ(pty.Receive(1), std::vector<uint8_t>{'e'});
    // The reader lets the device go by itself once the callback returns.
    TSerialPort other;
    int result = -1;
    for (int i = 0; i < 200 && result != 0; ++i) {
        result = other.Open(pty.SlavePath(), {}, sink.Data());
        if (result != 0) std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(result, 0);
    pty.Send({'b'});
    ASSERT_TRUE(sink.WaitBytes(1));
    EXPECT_EQ(calls.load(), 1);
    other.Close();
    // The first port can be opened again too.
    EXPECT_EQ(port.Open(pty.SlavePath(), {}, sink.Data()), 0);
}

TEST_F(SerialPortTest, HangUpIsReportedOnce) {
    ASSERT_EQ(port.Open(pty.SlavePath(), {}, sink.Data(), sink.Error()), 0);
    pty.CloseMaster();
    ASSERT_TRUE(sink.WaitError());
    std::this_thread::sleep_for(20ms);
    {
        std::lock_guard<std::mutex> lock(sink.Mutex);
        EXPECT_EQ(sink.Errors, std::vector<int>{EIO});
    }
    uint8_t b = 'x';
    EXPECT_NE(port.Write(&b, 1), 0);
    port.Close();
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(SerialPortTest, WriteGivesUpWhenTheLineDoesNotDrain) {
    ASSERT_EQ(port.Open(pty.SlavePath(), {}, sink.Data()), 0);
    const std::vector<uint8_t> big(1 << 20, 'q');  // far more than the line buffers; nobody reads
    port.WriteTimeoutMs = 50;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Write(big.data(), big.size()), ETIMEDOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);

    // A write waiting for room is released by Close.
    port.WriteTimeoutMs = 10000;
    std::atomic<int> result{-1};
    std::thread writer([&] { result = port.Write(big.data(), big.size()); });
    std::this_thread::sleep_for(30ms);
    t0 = std::chrono::steady_clock::now();
    port.Close();
    writer.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    EXPECT_TRUE(result == ECANCELED || result == ENOTCONN) << result;
}

}  // namespace
}  // namespace qmx
