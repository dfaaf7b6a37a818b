/*
 * Exercises TUsbDevice along its two routes. With state.SimulationMode set, calls are answered
 * from the head simulator's queue, and with it unset they go through TFtDriver to a
 * pseudo-terminal whose master end the test holds. Both routes follow the same order: list the
 * devices, open one by its description, configure, write, wait on the queue count, read, close.
 * The device object, driver and simulator work on one shared TLinkState.
 */
#include "link/usb_device.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "link/frames.h"
#include "link/head_simulator.h"
#include "link/link_state.h"

using namespace qmx;

namespace {

class SimulatedUsbTest : public ::testing::Test {
protected:
    // The flag is set after the members are built, so usb has to consult it on each call rather
    // than at construction.
    SimulatedUsbTest() { state.SimulationMode = true; }
    // Declaration order matters: state, clock and driver must exist before sim and usb are built
    // from them, and are destroyed after them.
    TLinkState state;
    TFakeClock clock;
    TFtDriver driver;
    THeadSimulator sim{state, clock};
    TUsbDevice usb{state, driver, &sim};
};

TEST_F(SimulatedUsbTest, OneDeviceQmx50AndEverySetupCallSucceeds) {
    ASSERT_TRUE(sim.Start());
    EXPECT_EQ(usb.DeviceCount(), 1);
    // Counting stops the simulator and empties its queue (the greeting).
    EXPECT_FALSE(sim.DataThreadRunning());
    EXPECT_EQ(usb.QueueStatus(), 0);
    EXPECT_EQ(usb.DeviceDescriptions(), std::vector<std::string>{"QMX50"});
    ASSERT_TRUE(usb.Open("QMX50"));
    EXPECT_TRUE(usb.IsOpen());
    EXPECT_TRUE(usb.SetBaudRate(57600));
    EXPECT_TRUE(usb.SetDataCharacteristics(FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE));
    EXPECT_TRUE(usb.SetTimeouts(10000, 10000));
    EXPECT_TRUE(usb.SetTimeouts(100000, 0));
    EXPECT_TRUE(usb.Purge(FT_PURGE_RX | FT_PURGE_TX));
    EXPECT_TRUE(usb.SetDtr());
    // Clearing DTR always asks the driver, which knows no simulated device.
    EXPECT_FALSE(usb.ClrDtr());
    EXPECT_TRUE(usb.Close());
    EXPECT_FALSE(usb.IsOpen());
}

TEST_F(SimulatedUsbTest, IdentifyIsAnsweredThroughReadAndQueueStatus) {
    ASSERT_TRUE(usb.Open("QMX50"));
    TRamkaKomendy f = MakeCommandFrame(0xB0, 56, 0, 0);
    EXPECT_EQ(usb.Write(f.Data(), 8), 8);
    // There is no wait here, so the reply must already be countable once Write has returned.
    ASSERT_EQ(usb.QueueStatus(), 16);
    uint8_t buf[64] = {};
    // Asking for 64 bytes returns the 16 queued ones.
    ASSERT_EQ(usb.Read(buf, 64), 16);
    EXPECT_EQ(buf[2], 56);
    // Bytes 3 to 6 are joined high byte first: DE, AD, C0, DE. The cast keeps 0xDE << 24 out of
    // the sign bit of an int.
    EXPECT_EQ(uint32_t(buf[3]) << 24 | buf[4] << 16 | buf[5] << 8 | buf[6], 0xDEADC0DEu);
    EXPECT_EQ(buf[9], 0xC9);
    EXPECT_EQ(usb.QueueStatus(), 0);
    EXPECT_EQ(usb.Read(buf, 64), 0);
}

TEST(SimulatedUsbWithoutSimulator, FindsNoDevice) {
    TLinkState state;
    state.SimulationMode = true;
    TFtDriver driver;
    TUsbDevice usb(state, driver, nullptr);
    EXPECT_EQ(usb.DeviceCount(), 0);
    EXPECT_TRUE(usb.DeviceDescriptions().empty());
    EXPECT_FALSE(usb.Open("QMX50"));
    uint8_t b = 0xAA;
    EXPECT_EQ(usb.Write(&b, 1), 0);
    EXPECT_EQ(usb.QueueStatus(), 0);
}

// A pseudo-terminal added as a device stands in for a converter.
class PtyUsbTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body but TearDown still runs, which is why master starts
    // at -1 and is checked there.
    void SetUp() override {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        slave = ptsname(master);
        // Raw on the master side too, so bytes pass unchanged both ways.
        termios t{};
        tcgetattr(master, &t);
        cfmakeraw(&t);
        tcsetattr(master, TCSANOW, &t);
        // The process id keeps test processes running side by side from sharing, and deleting, one
        // directory.
        emptySysfs = std::filesystem::temp_directory_path() / ("qmx_nosysfs_" + std::to_string(getpid()));
        std::filesystem::create_directories(emptySysfs);
        // An empty sysfs tree hides converters plugged into the machine, so the count of exactly 1
        // holds.
        driver.SetSysfsRoot(emptySysfs.string());
        driver.SetUseLibFtdi(false);
        driver.SetExtraDevices({{slave, "QMX50 pty", "PTY1"}});
    }
    void TearDown() override {
        usb.Close();
        if (master >= 0) close(master);
        std::filesystem::remove_all(emptySysfs);
    }
    // Collects at least n bytes, waiting up to 2 s for each chunk. A timeout returns what has
    // arrived, so a missing byte fails the comparison instead of hanging, and surplus bytes are
    // kept and fail it too.
    std::vector<uint8_t> ReadMaster(size_t n) {
        std::vector<uint8_t> out;
        while (out.size() < n) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) break;
            uint8_t buf[256];
            ssize_t r = read(master, buf, sizeof buf);
            if (r <= 0) break;
            out.insert(out.end(), buf, buf + r);
        }
        return out;
    }

    TLinkState state;
    TFtDriver driver;
    TUsbDevice usb{state, driver, nullptr};
    int master = -1;
    std::string slave;
    std::filesystem::path emptySysfs;
};

TEST_F(PtyUsbTest, DriverPathEnumeratesOpensWritesAndReads) {
    EXPECT_EQ(usb.DeviceCount(), 1);
    EXPECT_EQ(usb.DeviceDescriptions(), std::vector<std::string>{"QMX50 pty"});
    EXPECT_FALSE(usb.Open("no such device"));
    ASSERT_TRUE(usb.Open("QMX50 pty"));
    EXPECT_TRUE(usb.SetBaudRate(57600));
    EXPECT_TRUE(usb.SetDataCharacteristics(FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE));
    EXPECT_TRUE(usb.SetTimeouts(100000, 0));

    TRamkaKomendy f = MakeCommandFrame(0xB0, 56, 0, 0);
    ASSERT_EQ(usb.Write(f.Data(), 8), 8);
    EXPECT_EQ(ReadMaster(8), std::vector<uint8_t>(f.Bytes.begin(), f.Bytes.end()));

    // Includes bytes a terminal in cooked mode could alter, such as 0x0D turned into 0x0A.
    const uint8_t reply[5] = {0xAA, 0x0D, 0x0A, 0x00, 0xFF};
    ASSERT_EQ(write(master, reply, sizeof reply), 5);
    // Delivery through the pty may lag the write, so the count is polled up to 200 times, 1 ms
    // apart.
    int waited = 0;
    while (usb.QueueStatus() < 5 && waited++ < 200) usleep(1000);
    ASSERT_EQ(usb.QueueStatus(), 5);
    // A read asks for what the queue holds (the driver waits for the full count).
    uint8_t buf[16] = {};
    EXPECT_EQ(usb.Read(buf, 5), 5);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 5), std::vector<uint8_t>(reply, reply + 5));
    EXPECT_TRUE(usb.Close());
    // After closing every call fails.
    EXPECT_EQ(usb.QueueStatus(), 0);
    EXPECT_EQ(usb.Read(buf, 16), 0);
    EXPECT_EQ(usb.Write(f.Data(), 8), 0);
    EXPECT_FALSE(usb.Purge(FT_PURGE_RX));
}

TEST_F(PtyUsbTest, OpeningAgainReleasesThePreviousHandle) {
    ASSERT_TRUE(usb.Open("QMX50 pty"));
    // The device is opened exclusively: a second open only succeeds when the
    // first handle was closed.
    ASSERT_TRUE(usb.Open("QMX50 pty"));
    EXPECT_TRUE(usb.IsOpen());
}

}  // namespace
