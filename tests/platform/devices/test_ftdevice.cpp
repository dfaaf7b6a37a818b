// USB converter driver: the device list from a sysfs fixture tree, and the
// calls on a pseudo-terminal standing in for a head.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/ftdevice.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The steady clock keeps a change of the system time from bending the measured spans. The result
// is cut to whole milliseconds, so 55.9 ms counts as 55; the lower bounds in the tests sit a
// little under the time-outs they check (55 for 60, 45 for 50).
int64_t MsSince(Clock::time_point t0) { return std::chrono::duration_cast<milliseconds>(Clock::now() - t0).count(); }

class TTempDir {
public:
    TTempDir() {
        // mkdtemp writes the unique name over the six X characters in place, so it needs a
        // writable buffer rather than a literal. path_ takes its own copy before tmpl goes out of
        // scope.
        std::string tmpl = (fs::temp_directory_path() / "qmx-ftdev-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TTempDir() {
        // The error_code overload does not report a failed removal by throwing; an exception
        // leaving a destructor would end the whole test run.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// ---- device list from sysfs -------------------------------------------------

// A USB device directory with its attribute files and one tty per interface,
// linked from bus/usb-serial/devices as the kernel does.
void AddUsbDevice(const fs::path& root, const std::string& usbName, std::map<std::string, std::string> attrs,
                  const std::vector<std::pair<int, std::string>>& ttys) {
    // Interface directories sit below the device directory: device "1-4" with interface 1 and
    // ttyUSB3 becomes devices/pci0000:00/usb1/1-4/1-4:1.1/ttyUSB3.
    fs::path usb = root / "devices/pci0000:00/usb1" / usbName;
    fs::create_directories(usb);
    // Each value ends in a newline, as sysfs files do. The expected descriptions and serial
    // numbers carry none, so the driver has to strip it.
    for (auto& [name, value] : attrs) std::ofstream(usb / name) << value << "\n";
    fs::create_directories(root / "bus/usb-serial/devices");
    for (auto& [iface, tty] : ttys) {
        fs::path ifaceDir = usb / (usbName + ":1." + std::to_string(iface));
        fs::create_directories(ifaceDir / tty);
        char num[8];
        // Two hex digits, as the kernel writes them: interface 1 gives "01".
        std::snprintf(num, sizeof num, "%02x", iface);
        std::ofstream(ifaceDir / "bInterfaceNumber") << num << "\n";
        // The target is given relative to the directory holding the link, so it starts by climbing
        // three levels to the root. Followed from there, the tty's parent holds bInterfaceNumber
        // and its grandparent the USB attributes.
        fs::create_symlink(fs::relative(ifaceDir / tty, root / "bus/usb-serial/devices"),
                           root / "bus/usb-serial/devices" / tty);
    }
}

// Reads the list in the two steps the driver asks for: the first call builds it and gives the
// count, the second copies it into a buffer of that size. The checks are EXPECT because gtest's
// ASSERT macros cannot be used in a function that returns a value.
std::vector<FT_DEVICE_LIST_INFO_NODE> ReadList(TFtDriver& driver) {
    uint32_t n = 0;
    EXPECT_EQ(driver.FT_CreateDeviceInfoList(&n), FT_OK);
    std::vector<FT_DEVICE_LIST_INFO_NODE> list(n);
    uint32_t m = 0;
    // An empty vector may hand out a null pointer, which FT_GetDeviceInfoList refuses. Skipping
    // the call leaves m at 0, which still matches n.
    if (n > 0) {
        EXPECT_EQ(driver.FT_GetDeviceInfoList(list.data(), &m), FT_OK);
    }
    EXPECT_EQ(m, n);
    return list;
}

// The expected order is ttyUSB0, 2, 3, 10, by number: sorting the names as text would put ttyUSB10
// before ttyUSB2. Device 1-3 is created before 1-4 but listed after it, so the order of creation
// does not decide either.
TEST(FtDeviceList, ConvertersFromSysfsInTtyOrderThenConfiguredDevices) {
    TTempDir root;
    const std::string longName(62, 'L');
    AddUsbDevice(root.Path(), "1-1",
                 {{"idVendor", "0403"},
                  {"idProduct", "6001"},
                  {"product", "QMX50"},
                  {"serial", "A9XK3L0P"},
                  {"busnum", "1"},
                  {"devnum", "7"},
                  {"bcdDevice", "0600"},
                  {"bNumInterfaces", " 1"}},
                 {{0, "ttyUSB0"}});
    // Has a tty like the others but another vendor ID, and must not appear in the list.
    AddUsbDevice(root.Path(), "1-2", {{"idVendor", "067b"}, {"idProduct", "2303"}, {"product", "USB-Serial"}},
                 {{0, "ttyUSB1"}});
    // 62 ASCII bytes and a two-byte character: the cut at 63 keeps whole characters.
    AddUsbDevice(root.Path(), "1-3",
                 {{"idVendor", "0403"},
                  {"idProduct", "6015"},
                  {"product", longName + "\xC4\x85"},
                  {"serial", "0123456789ABCDEFGH"},
                  {"busnum", "1"},
                  {"devnum", "9"},
                  {"bcdDevice", "1000"}},
                 {{0, "ttyUSB10"}});
    // Two interfaces make two list entries. Each gets its letter, " A" or " B" on the description
    // and "A" or "B" on the serial number, while ID and location stay the same. The devices with a
    // single tty get no letter.
    AddUsbDevice(root.Path(), "1-4",
                 {{"idVendor", "0403"},
                  {"idProduct", "6010"},
                  {"product", "Tavik ZNR"},
                  {"serial", "FT55"},
                  {"busnum", "1"},
                  {"devnum", "3"},
                  {"bcdDevice", "0700"},
                  {"bNumInterfaces", " 2"}},
                 {{0, "ttyUSB2"}, {1, "ttyUSB3"}});

    TFtDriver driver;
    driver.SetSysfsRoot(root.Path().string());
    // Keeps USB hardware on the test machine out of the list, so that the exact count below holds.
    driver.SetUseLibFtdi(false);
    // A configured device is listed when its path exists, after the converters and with ID and
    // location 0. The second path does not exist and its entry is dropped.
    driver.SetExtraDevices({{"/dev/null", "Configured", "CFG1"}, {(root.Path() / "missing").string(), "Gone", ""}});
    std::vector<FT_DEVICE_LIST_INFO_NODE> list = ReadList(driver);

    struct Want {
        const char* description;
        const char* serial;
        uint32_t id;
        uint32_t type;
        uint32_t locId;
    };
    const std::string cut = longName;  // the two-byte character does not fit
    // The ID is the vendor in the high half and the product in the low half: 0403 and 6001 give
    // 0x04036001. The location joins bus and device number the same way: bus 1, device 7 give
    // 0x10007. The 18-character serial number of the third converter is cut to its first 15.
    const Want want[] = {
        {"QMX50", "A9XK3L0P", 0x04036001, 5, 1u << 16 | 7},
        {"Tavik ZNR A", "FT55A", 0x04036010, 6, 1u << 16 | 3},
        {"Tavik ZNR B", "FT55B", 0x04036010, 6, 1u << 16 | 3},
        {cut.c_str(), "0123456789ABCDE", 0x04036015, 9, 1u << 16 | 9},
        {"Configured", "CFG1", 0, 3, 0},
    };
    // Must stop the test on a mismatch, because the loop uses the list's index on want and a
    // longer list would run past its end.
    ASSERT_EQ(list.size(), std::size(want));
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(list[i].Description, want[i].description);
        EXPECT_STREQ(list[i].SerialNumber, want[i].serial);
        EXPECT_EQ(list[i].ID, want[i].id);
        EXPECT_EQ(list[i].Type, want[i].type);
        EXPECT_EQ(list[i].LocId, want[i].locId);
        // Nothing has been opened yet, so no entry may carry the open mark or a handle.
        EXPECT_EQ(list[i].Flags, 0u);
        EXPECT_EQ(list[i].ftHandle, nullptr);
    }
}

TEST(FtDeviceList, NoSysfsNoLibFtdiDevicesNoConfigurationIsAnEmptyList) {
    TTempDir root;
    TFtDriver driver;
    driver.SetSysfsRoot(root.Path().string());
    driver.SetUseLibFtdi(true);  // must cope with a machine without USB access
    // Starts at a value the call should not give, so an output left unwritten shows up. The same
    // goes for m below.
    uint32_t n = 99;
    ASSERT_EQ(driver.FT_CreateDeviceInfoList(&n), FT_OK);
    // With USB present the count depends on what is plugged in; then the test only checks that
    // both calls agree on it.
    if (!fs::exists("/dev/bus/usb")) {
        EXPECT_EQ(n, 0u);  // no USB here at all
    }
    // One element more than needed keeps data() non-null when n is 0, since a null list is
    // refused.
    std::vector<FT_DEVICE_LIST_INFO_NODE> list(n + 1);
    uint32_t m = 99;
    ASSERT_EQ(driver.FT_GetDeviceInfoList(list.data(), &m), FT_OK);
    EXPECT_EQ(m, n);
    EXPECT_EQ(driver.FT_CreateDeviceInfoList(nullptr), FT_INVALID_PARAMETER);
}

// Entries are split at semicolons and then at their first equals sign, so "/dev/b=Tavik ZNR=2"
// gives the path "/dev/b" and the description "Tavik ZNR=2". Entries that are empty, have no
// equals sign or have no path are skipped; an empty description is kept. An unset variable and an
// empty one both give no devices.
TEST(FtDeviceList, ExtraDevicesFromTheEnvironment) {
    struct Case {
        const char* text;  // null: variable unset
        std::vector<std::pair<std::string, std::string>> want;
    };
    const Case cases[] = {
        {nullptr, {}},
        {"", {}},
        {"/dev/pts/3=QMX50 test", {{"/dev/pts/3", "QMX50 test"}}},
        {"/dev/a=QMX50;;/dev/b=Tavik ZNR=2;no-equals;=no-path;/dev/c=",
         {{"/dev/a", "QMX50"}, {"/dev/b", "Tavik ZNR=2"}, {"/dev/c", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        if (c.text) {
            ::setenv("QMX_EXTRA_DEVICES", c.text, 1);
        } else {
            ::unsetenv("QMX_EXTRA_DEVICES");
        }
        std::vector<TExtraDevice> got = TFtDriver::ExtraDevicesFromEnvironment();
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Path, c.want[i].first);
            EXPECT_EQ(got[i].Description, c.want[i].second);
            // The text format has no place for a serial number, so devices from the environment
            // cannot be told apart by one.
            EXPECT_EQ(got[i].SerialNumber, "");
        }
    }
    ::unsetenv("QMX_EXTRA_DEVICES");
}

// ---- calls on a pseudo-terminal ---------------------------------------------

// The master side plays the head; the slave is registered through the
// environment variable as the device "QMX50 test".
class FtDevicePty : public ::testing::Test {
protected:
    void SetUp() override {
        // O_NONBLOCK keeps the test's own reads and writes on the master from hanging when the
        // driver side does not keep up. O_NOCTTY keeps the terminal from becoming the controlling
        // one of the test process.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(master_, 0);
        // grantpt and unlockpt have to come before the first open of the slave, which fails while
        // the pair is still locked.
        ASSERT_EQ(::grantpt(master_), 0);
        ASSERT_EQ(::unlockpt(master_), 0);
        // ptsname returns a static buffer that a later call may overwrite, so the name is copied
        // at once.
        slave_ = ::ptsname(master_);
        ::setenv("QMX_EXTRA_DEVICES", (slave_ + "=QMX50 test").c_str(), 1);
        std::vector<TExtraDevice> extra = TFtDriver::ExtraDevicesFromEnvironment();
        ::unsetenv("QMX_EXTRA_DEVICES");
        // A configured device whose path cannot exist; the list has to leave it out.
        extra.push_back({"/nonexistent/tty", "QMX50 absent", ""});
        // Both drivers are set up alike, so they compete for the same tty when the tests check
        // exclusive opening.
        for (TFtDriver* d : {&driver_, &other_}) {
            d->SetSysfsRoot(empty_.Path().string());
            d->SetUseLibFtdi(false);
            d->SetExtraDevices(extra);
        }
    }
    void TearDown() override {
        // A test that closes the master itself sets master_ to -1. Closing the old number again
        // could hit a descriptor opened since.
        if (master_ >= 0) ::close(master_);
    }

    // Returns null when the open fails, and the test goes on, since only EXPECT is possible here.
    // The caller owns the handle and closes it; until then no other open of the device succeeds.
    FT_HANDLE Open() {
        FT_HANDLE h = nullptr;
        EXPECT_EQ(driver_.FT_OpenEx("QMX50 test", FT_OPEN_BY_DESCRIPTION, &h), FT_OK);
        EXPECT_NE(h, nullptr);
        return h;
    }

    void MasterWrite(const std::string& bytes) {
        // A short write counts as a failure. The ASSERT leaves only this helper, not the test that
        // called it.
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    // Reads from the master until `count` bytes came or 2 s passed.
    std::string MasterRead(size_t count) {
        std::string got;
        auto t0 = Clock::now();
        while (got.size() < count && MsSince(t0) < 2000) {
            pollfd p{master_, POLLIN, 0};
            // Waits in slices of 50 ms, so the 2 s limit is looked at again even when nothing
            // arrives.
            if (::poll(&p, 1, 50) <= 0) continue;
            char buf[4096];
            ssize_t r = ::read(master_, buf, std::min(sizeof buf, count - got.size()));
            if (r > 0) got.append(buf, size_t(r));
        }
        return got;
    }

    // The pty moves master writes to the slave asynchronously.
    uint32_t QueueReaches(FT_HANDLE h, uint32_t want) {
        // Asks at least once, so a want of 0 reads the present count without waiting. On time-out
        // it returns the last count seen, which the caller must compare; the count may also be
        // larger than want.
        uint32_t n = 0;
        auto t0 = Clock::now();
        do {
            EXPECT_EQ(driver_.FT_GetQueueStatus(h, &n), FT_OK);
            if (n >= want) break;
            std::this_thread::sleep_for(milliseconds(1));
        } while (MsSince(t0) < 2000);
        return n;
    }

    // An empty tree as sysfs root, which leaves the drivers with the configured devices alone.
    TTempDir empty_;
    int master_ = -1;
    std::string slave_;
    TFtDriver driver_;
    TFtDriver other_;
};

TEST_F(FtDevicePty, OpensByDescriptionOrSerialAndRefusesUnknownAndAbsentDevices) {
    struct Case {
        const char* arg;
        uint32_t flags;
        FT_STATUS want;
    };
    driver_.SetExtraDevices({{slave_, "QMX50 test", "QX0001"}});
    const Case cases[] = {
        {"QMX50 test", FT_OPEN_BY_DESCRIPTION, FT_OK},
        {"QX0001", FT_OPEN_BY_SERIAL_NUMBER, FT_OK},
        {"QMX50", FT_OPEN_BY_DESCRIPTION, FT_DEVICE_NOT_FOUND},  // the whole description must match
        {"QMX50 test", FT_OPEN_BY_SERIAL_NUMBER, FT_DEVICE_NOT_FOUND},
        {"QMX50 absent", FT_OPEN_BY_DESCRIPTION, FT_DEVICE_NOT_FOUND},
        {"", FT_OPEN_BY_SERIAL_NUMBER, FT_DEVICE_NOT_FOUND},
        {"QMX50 test", 4, FT_INVALID_PARAMETER},
    };
    // The flags choose which field is compared: the right description looked up as a serial number
    // finds nothing, and neither does an empty serial number. A flag value that names no field is
    // a parameter error, not a missing device.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arg) + " flags " + std::to_string(c.flags));
        // Starts as a non-null junk value, so the check for null below proves that a failed open
        // clears the handle.
        FT_HANDLE h = reinterpret_cast<FT_HANDLE>(0x1);
        EXPECT_EQ(driver_.FT_OpenEx(c.arg, c.flags, &h), c.want);
        if (c.want == FT_OK) {
            EXPECT_NE(h, nullptr);
            // The next case may open the same tty, which would fail while this handle still held
            // it.
            EXPECT_EQ(driver_.FT_Close(h), FT_OK);
        } else {
            EXPECT_EQ(h, nullptr);
        }
    }
    FT_HANDLE h = nullptr;
    EXPECT_EQ(driver_.FT_OpenEx(nullptr, FT_OPEN_BY_DESCRIPTION, &h), FT_INVALID_PARAMETER);
    EXPECT_EQ(driver_.FT_OpenEx("QMX50 test", FT_OPEN_BY_DESCRIPTION, nullptr), FT_INVALID_PARAMETER);
}

TEST_F(FtDevicePty, OpenIsExclusiveUntilClosedAndTheListMarksTheOpenDevice) {
    FT_HANDLE h = Open();
    FT_HANDLE second = nullptr;
    EXPECT_EQ(driver_.FT_OpenEx("QMX50 test", FT_OPEN_BY_DESCRIPTION, &second), FT_DEVICE_NOT_OPENED);
    // A second driver object is refused as well, so the lock cannot rest on one driver's own table
    // of handles.
    EXPECT_EQ(other_.FT_OpenEx("QMX50 test", FT_OPEN_BY_DESCRIPTION, &second), FT_DEVICE_NOT_OPENED);
    EXPECT_EQ(second, nullptr);

    std::vector<FT_DEVICE_LIST_INFO_NODE> list = ReadList(driver_);
    ASSERT_EQ(list.size(), 1u);  // the absent configured device is not listed
    EXPECT_STREQ(list[0].Description, "QMX50 test");
    // The lowest bit of Flags marks an open device, and the entry then also gives its handle.
    EXPECT_EQ(list[0].Flags & 1, 1u);
    EXPECT_EQ(list[0].ftHandle, h);

    // After FT_Close the device is really closed: another driver gets it.
    ASSERT_EQ(driver_.FT_Close(h), FT_OK);
    EXPECT_EQ(other_.FT_OpenEx("QMX50 test", FT_OPEN_BY_DESCRIPTION, &second), FT_OK);
    EXPECT_EQ(other_.FT_Close(second), FT_OK);
}

// On a pseudo-terminal the kernel accepts any rate through BOTHER (it has no
// hardware to refuse it) and has no modem lines, so DTR fails.
TEST_F(FtDevicePty, LineSettingsOnAPseudoTerminal) {
    FT_HANDLE h = Open();
    EXPECT_EQ(driver_.FT_SetBaudRate(h, 57600), FT_OK);
    EXPECT_EQ(driver_.FT_SetBaudRate(h, 3000000), FT_OK);
    EXPECT_EQ(driver_.FT_SetBaudRate(h, 0), FT_INVALID_BAUD_RATE);
    EXPECT_EQ(driver_.FT_SetDataCharacteristics(h, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE), FT_OK);
    // Seven data bits, two stop bits and parity code 2 are accepted; the next three calls each
    // change one argument to a value outside the accepted set.
    EXPECT_EQ(driver_.FT_SetDataCharacteristics(h, FT_BITS_7, FT_STOP_BITS_2, 2), FT_OK);
    EXPECT_EQ(driver_.FT_SetDataCharacteristics(h, 5, FT_STOP_BITS_1, FT_PARITY_NONE), FT_INVALID_PARAMETER);
    // The stop bits argument is a code, not a count: 1 is refused here, while FT_STOP_BITS_1
    // passes with the same other arguments.
    EXPECT_EQ(driver_.FT_SetDataCharacteristics(h, FT_BITS_8, 1, FT_PARITY_NONE), FT_INVALID_PARAMETER);
    EXPECT_EQ(driver_.FT_SetDataCharacteristics(h, FT_BITS_8, FT_STOP_BITS_1, 5), FT_INVALID_PARAMETER);
    EXPECT_EQ(driver_.FT_SetTimeouts(h, 10000, 10000), FT_OK);
    EXPECT_EQ(driver_.FT_SetTimeouts(h, 100000, 0), FT_OK);
    // The failure concerns the line, not the handle, which stays valid and closes normally below.
    EXPECT_EQ(driver_.FT_SetDtr(h), FT_IO_ERROR);
    EXPECT_EQ(driver_.FT_ClrDtr(h), FT_IO_ERROR);
    EXPECT_EQ(driver_.FT_Close(h), FT_OK);
}

TEST_F(FtDevicePty, WriteReachesTheHeadAndTheHeadsBytesAreQueuedAndRead) {
    FT_HANDLE h = Open();
    ASSERT_EQ(driver_.FT_SetBaudRate(h, 57600), FT_OK);
    ASSERT_EQ(driver_.FT_SetTimeouts(h, 1000, 0), FT_OK);
    // Every byte value passes unchanged (no line editing, no CR/LF mapping).
    std::string frame = "\xAA\xB0\x38\x00\x00\x00\x00\x27\x0D\x0A\x03\x11\x13\x7F\xFF";
    frame += std::string(1, '\0');
    uint32_t written = 0;
    ASSERT_EQ(driver_.FT_Write(h, frame.data(), uint32_t(frame.size()), &written), FT_OK);
    EXPECT_EQ(written, frame.size());
    EXPECT_EQ(MasterRead(frame.size()), frame);

    uint32_t queued = 0;
    // The queue counts what came from the head; the frame just written to it must not show up
    // here.
    ASSERT_EQ(driver_.FT_GetQueueStatus(h, &queued), FT_OK);
    EXPECT_EQ(queued, 0u);
    MasterWrite(frame);
    // Waits until the whole frame has crossed the pty, so the read below finds all of it queued.
    EXPECT_EQ(QueueReaches(h, uint32_t(frame.size())), frame.size());
    std::string got(frame.size(), '?');
    uint32_t read = 0;
    ASSERT_EQ(driver_.FT_Read(h, got.data(), uint32_t(got.size()), &read), FT_OK);
    EXPECT_EQ(read, frame.size());
    EXPECT_EQ(got, frame);
    // With a want of 0 this is a single query: the read must have emptied the queue.
    EXPECT_EQ(QueueReaches(h, 0), 0u);
    EXPECT_EQ(driver_.FT_Close(h), FT_OK);
}

TEST_F(FtDevicePty, ReadWaitsForTheWholeCountOrTheReadTimeOut) {
    FT_HANDLE h = Open();
    char buf[16];
    uint32_t read = 99;

    // Nothing arrives: the read ends after its time-out with 0 bytes.
    ASSERT_EQ(driver_.FT_SetTimeouts(h, 60, 0), FT_OK);
    auto t0 = Clock::now();
    // A read that times out still returns FT_OK. Callers have to look at the count to see that
    // less came than they asked for.
    ASSERT_EQ(driver_.FT_Read(h, buf, 8, &read), FT_OK);
    EXPECT_EQ(read, 0u);
    EXPECT_GE(MsSince(t0), 55);
    EXPECT_LT(MsSince(t0), 1000);

    // Part arrives: what came is returned at the time-out.
    MasterWrite("abc");
    t0 = Clock::now();
    // Three of eight bytes are there at once, yet the read keeps waiting for the other five until
    // its 60 ms are over.
    ASSERT_EQ(driver_.FT_Read(h, buf, 8, &read), FT_OK);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(std::string(buf, 3), "abc");
    EXPECT_GE(MsSince(t0), 55);

    // The rest arrives later: the read gathers it and returns at once.
    ASSERT_EQ(driver_.FT_SetTimeouts(h, 5000, 0), FT_OK);
    MasterWrite("1234");
    // The first four bytes are already on their way when the read starts and the other four follow
    // after about 30 ms. The read must end on the eighth byte, long before its 5 s limit.
    std::thread late([&] {
        std::this_thread::sleep_for(milliseconds(30));
        MasterWrite("5678");
    });
    t0 = Clock::now();
    ASSERT_EQ(driver_.FT_Read(h, buf, 8, &read), FT_OK);
    late.join();
    EXPECT_EQ(read, 8u);
    EXPECT_EQ(std::string(buf, 8), "12345678");
    EXPECT_LT(MsSince(t0), 2000);

    // Zero bytes asked: nothing to wait for.
    ASSERT_EQ(driver_.FT_Read(h, buf, 0, &read), FT_OK);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(driver_.FT_Close(h), FT_OK);
}

TEST_F(FtDevicePty, PurgeEmptiesTheReceiveQueue) {
    FT_HANDLE h = Open();
    ASSERT_EQ(driver_.FT_SetTimeouts(h, 20, 0), FT_OK);
    MasterWrite("stale greeting bytes");
    // All 20 bytes must have reached the slave before the purge. Any still on their way would
    // arrive after it and make the queue look unpurged.
    ASSERT_EQ(QueueReaches(h, 20), 20u);
    ASSERT_EQ(driver_.FT_Purge(h, FT_PURGE_RX | FT_PURGE_TX), FT_OK);
    uint32_t queued = 99;
    ASSERT_EQ(driver_.FT_GetQueueStatus(h, &queued), FT_OK);
    EXPECT_EQ(queued, 0u);
    char buf[32];
    uint32_t read = 99;
    // The short 20 ms time-out ends this read, as nothing is left to fill the buffer.
    ASSERT_EQ(driver_.FT_Read(h, buf, sizeof buf, &read), FT_OK);
    EXPECT_EQ(read, 0u);
    // New bytes after the purge are read as usual.
    MasterWrite("new");
    ASSERT_EQ(QueueReaches(h, 3), 3u);
    ASSERT_EQ(driver_.FT_Read(h, buf, 3, &read), FT_OK);
    EXPECT_EQ(std::string(buf, read), "new");
    EXPECT_EQ(driver_.FT_Close(h), FT_OK);
}

TEST_F(FtDevicePty, WriteTimeOutEndsAWriteTheHeadDoesNotTake) {
    FT_HANDLE h = Open();
    // The first limit is for reads, the second for writes; 0 means none. Only the write limit
    // matters here.
    ASSERT_EQ(driver_.FT_SetTimeouts(h, 0, 50), FT_OK);
    // Nobody reads the master: the pty's buffers fill and the write stops.
    std::vector<char> big(1 << 20, 'x');
    uint32_t written = 0;
    auto t0 = Clock::now();
    // As with reads, running out of time is FT_OK with a smaller count. Part of the 1048576 bytes
    // fits into the pty's buffers, so the count lies strictly between 0 and the size.
    ASSERT_EQ(driver_.FT_Write(h, big.data(), uint32_t(big.size()), &written), FT_OK);
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, big.size());
    EXPECT_GE(MsSince(t0), 45);
    EXPECT_LT(MsSince(t0), 2000);
    EXPECT_EQ(driver_.FT_Close(h), FT_OK);
}

// The receive thread may sit in a read without a time-out and the send
// thread in a write the head does not take; closing wakes both.
TEST_F(FtDevicePty, CloseWakesBlockedCallsAndTheHandleIsDeadAfterwards) {
    FT_HANDLE h = Open();
    ASSERT_EQ(driver_.FT_SetTimeouts(h, 0, 0), FT_OK);  // no limits
    // The results cross threads, hence the atomics. Both statuses start as FT_OK, so the
    // FT_INVALID_HANDLE expected later can only come from the calls themselves.
    std::atomic<FT_STATUS> readStatus{FT_OK}, writeStatus{FT_OK};
    std::atomic<uint32_t> readCount{99};
    std::atomic<bool> readDone{false}, writeDone{false};
    std::thread reader([&] {
        char buf[64];
        uint32_t n = 0;
        readStatus = driver_.FT_Read(h, buf, sizeof buf, &n);
        readCount = n;
        readDone = true;
    });
    std::thread writer([&] {
        std::vector<char> big(1 << 20, 'y');
        uint32_t n = 0;
        writeStatus = driver_.FT_Write(h, big.data(), uint32_t(big.size()), &n);
        writeDone = true;
    });
    MasterWrite("12");  // part of what the reader waits for
    // Gives both threads time to get into their calls. That neither is done afterwards shows they
    // are blocked: the reader has 2 of 64 bytes, and nobody drains the writer's output.
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_FALSE(readDone);
    EXPECT_FALSE(writeDone);

    auto t0 = Clock::now();
    // Called from a third thread while both calls are inside the driver. With no time-outs set,
    // the joins below would hang if closing did not end them.
    EXPECT_EQ(driver_.FT_Close(h), FT_OK);
    EXPECT_LT(MsSince(t0), 1000);
    reader.join();
    writer.join();
    EXPECT_EQ(readStatus, FT_INVALID_HANDLE);
    // The interrupted read still reports the two bytes it had taken, along with the error status.
    EXPECT_EQ(readCount, 2u);
    EXPECT_EQ(writeStatus, FT_INVALID_HANDLE);

    uint32_t n = 0;
    char c = 0;
    // From here each call on the closed handle, a second close included, must be refused with the
    // handle error.
    EXPECT_EQ(driver_.FT_Read(h, &c, 1, &n), FT_INVALID_HANDLE);
    EXPECT_EQ(driver_.FT_Write(h, &c, 1, &n), FT_INVALID_HANDLE);
    EXPECT_EQ(driver_.FT_GetQueueStatus(h, &n), FT_INVALID_HANDLE);
    EXPECT_EQ(driver_.FT_Purge(h, FT_PURGE_RX), FT_INVALID_HANDLE);
    EXPECT_EQ(driver_.FT_SetBaudRate(h, 57600), FT_INVALID_HANDLE);
    EXPECT_EQ(driver_.FT_SetTimeouts(h, 1, 1), FT_INVALID_HANDLE);
    EXPECT_EQ(driver_.FT_Close(h), FT_INVALID_HANDLE);
    EXPECT_EQ(driver_.FT_Close(nullptr), FT_INVALID_HANDLE);
    // The next open gets a handle of its own, never the closed one again.
    FT_HANDLE again = Open();
    EXPECT_NE(again, h);
    // The same device is open again, but the old handle must not lead to it.
    EXPECT_EQ(driver_.FT_Read(h, &c, 1, &n), FT_INVALID_HANDLE);
    EXPECT_EQ(driver_.FT_Close(again), FT_OK);
}

// Send and receive threads on one handle: every byte goes out and comes back
// in order while both run.
TEST_F(FtDevicePty, ReadAndWriteRunAtOnceOnOneHandle) {
    FT_HANDLE h = Open();
    ASSERT_EQ(driver_.FT_SetTimeouts(h, 5000, 5000), FT_OK);
    std::string sent;
    // The factor 7 is odd, so each run of 256 bytes holds every byte value once. The added i / 256
    // shifts each run by one: byte 0 is 0 and byte 256 is 1793, or 1 in a char. Neighbouring runs
    // therefore differ, and a lost or swapped run shows in the comparison.
    for (int i = 0; i < 20000; ++i) sent += char(i * 7 + i / 256);
    std::atomic<bool> stop{false};
    std::thread echo([&] {  // the head echoes everything back
        while (!stop) {
            pollfd p{master_, POLLIN, 0};
            // The short wait lets the loop notice stop within about 10 ms when nothing comes in.
            if (::poll(&p, 1, 10) <= 0) continue;
            char buf[512];
            ssize_t r = ::read(master_, buf, sizeof buf);
            for (ssize_t off = 0; r > 0 && off < r;) {
                // The master does not block, so a full buffer makes the write fail or take only
                // part. The loop then goes on from off until the whole block is echoed, without
                // dropping bytes.
                ssize_t w = ::write(master_, buf + off, size_t(r - off));
                if (w > 0) off += w;
                else std::this_thread::sleep_for(milliseconds(1));
            }
        }
    });
    std::thread writer([&] {
        // 20000 bytes make exactly 2500 frames of 8, so the last write does not run past the end
        // of sent.
        for (size_t off = 0; off < sent.size(); off += 8) {  // command frames are 8 bytes
            uint32_t n = 0;
            // In this lambda a failed ASSERT only ends the writer thread; the reading loop below
            // then stops at its 10 s limit.
            ASSERT_EQ(driver_.FT_Write(h, sent.data() + off, 8, &n), FT_OK);
            ASSERT_EQ(n, 8u);
        }
    });
    std::string got;
    auto t0 = Clock::now();
    while (got.size() < sent.size() && MsSince(t0) < 10000) {
        uint32_t queued = 0;
        ASSERT_EQ(driver_.FT_GetQueueStatus(h, &queued), FT_OK);
        if (queued == 0) {
            std::this_thread::sleep_for(milliseconds(1));
            continue;
        }
        // Asks for no more than is queued, so the read has nothing to wait for.
        std::string part(queued, '\0');
        uint32_t n = 0;
        ASSERT_EQ(driver_.FT_Read(h, part.data(), queued, &n), FT_OK);
        got.append(part, 0, n);
    }
    writer.join();
    // The echo thread runs until told to stop, so the flag must be set before its join.
    stop = true;
    echo.join();
    EXPECT_EQ(got.size(), sent.size());
    // Comparing through EXPECT_TRUE keeps a failure from printing both 20000-byte strings.
    EXPECT_TRUE(got == sent);
    EXPECT_EQ(driver_.FT_Close(h), FT_OK);
}

TEST_F(FtDevicePty, AHeadThatGoesAwayIsAnIoError) {
    FT_HANDLE h = Open();
    ASSERT_EQ(driver_.FT_SetTimeouts(h, 0, 0), FT_OK);
    MasterWrite("ab");
    ASSERT_EQ(QueueReaches(h, 2), 2u);
    ::close(master_);  // the plug is pulled
    // Tells TearDown that the master is already closed.
    master_ = -1;
    char buf[8];
    uint32_t n = 0;
    auto t0 = Clock::now();
    // The read wants 8 bytes, has 2 and knows no time limit, so only the loss of the other side
    // can end it.
    FT_STATUS s = driver_.FT_Read(h, buf, sizeof buf, &n);
    EXPECT_EQ(s, FT_IO_ERROR);
    EXPECT_LT(MsSince(t0), 1000);
    EXPECT_EQ(driver_.FT_Write(h, "x", 1, &n), FT_IO_ERROR);
    // The handle stays valid after the device is gone and still has to be closed by its owner.
    EXPECT_EQ(driver_.FT_Close(h), FT_OK);
}

TEST_F(FtDevicePty, NullArgumentsAndUnknownHandlesAreRefused) {
    FT_HANDLE h = Open();
    char c = 0;
    uint32_t n = 0;
    // These calls use an open handle, so the parameter error can only come from the null argument.
    EXPECT_EQ(driver_.FT_GetQueueStatus(h, nullptr), FT_INVALID_PARAMETER);
    EXPECT_EQ(driver_.FT_Read(h, &c, 1, nullptr), FT_INVALID_PARAMETER);
    EXPECT_EQ(driver_.FT_Read(h, nullptr, 1, &n), FT_INVALID_PARAMETER);
    EXPECT_EQ(driver_.FT_Write(h, nullptr, 1, &n), FT_INVALID_PARAMETER);
    EXPECT_EQ(driver_.FT_GetDeviceInfoList(nullptr, &n), FT_INVALID_PARAMETER);
    // A made-up handle value must be looked up and refused, not followed as a pointer.
    FT_HANDLE bogus = reinterpret_cast<FT_HANDLE>(uintptr_t(0xDEAD));
    EXPECT_EQ(driver_.FT_SetDtr(bogus), FT_INVALID_HANDLE);
    EXPECT_EQ(driver_.FT_Write(bogus, &c, 1, &n), FT_INVALID_HANDLE);
    // A handle of one driver means nothing to another.
    EXPECT_EQ(other_.FT_Write(h, &c, 1, &n), FT_INVALID_HANDLE);
    EXPECT_EQ(driver_.FT_Close(h), FT_OK);
}

TEST_F(FtDevicePty, DriverDestructionClosesWhatIsStillOpen) {
    {
        TFtDriver scoped;
        scoped.SetSysfsRoot(empty_.Path().string());
        scoped.SetUseLibFtdi(false);
        scoped.SetExtraDevices({{slave_, "QMX50 test", ""}});
        FT_HANDLE h = nullptr;
        ASSERT_EQ(scoped.FT_OpenEx("QMX50 test", FT_OPEN_BY_DESCRIPTION, &h), FT_OK);
    }
    // Opening is exclusive, so this succeeds only if the destructor of scoped released the tty
    // that was left open above.
    FT_HANDLE h = Open();
    EXPECT_EQ(driver_.FT_Close(h), FT_OK);
}

}  // namespace
}  // namespace qmx
