// Serial port discovery over sysfs: a fixture tree with the cases that
// matter (an 8250 port of type 0, USB ports with interface and product texts,
// a port named by its driver, one without any name, ttys outside the table),
// the list's own checks, and a smoke run on this machine's /sys.
#include "comm/comm_discovery_serial.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_bindings.h"
#include "platform/rtl/dispatcher.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using test::TFakeBindings;

// Builds a small copy of the sysfs layout in the temporary folder and removes it at the end. The
// process id in the name keeps test processes that run at the same time apart.
class TSysfsTree {
public:
    TSysfsTree() {
        root_ = fs::temp_directory_path() / ("qmx_sysfs_" + std::to_string(::getpid()));
        // Clears what an aborted run with the same process id may have left; create_symlink would
        // throw on a link that already exists.
        fs::remove_all(root_);
        fs::create_directories(root_ / "class/tty");
        fs::create_directories(root_ / "bus/drivers");
    }
    ~TSysfsTree() { fs::remove_all(root_); }
    std::string Root() const { return root_.string(); }

    // A device folder with its driver link (driver "" = none; a driver
    // starting with '!' is a plain folder, which names nothing).
    fs::path Device(const std::string& path, const std::string& driver) {
        fs::path d = root_ / "devices" / path;
        fs::create_directories(d);
        if (driver.empty()) return d;
        if (driver[0] == '!') {
            fs::create_directories(d / "driver");
        } else {
            fs::create_directories(root_ / "bus/drivers" / driver);
            // As in sysfs, the driver's name is the last part of the link's target, for example
            // bus/drivers/ftdi_sio.
            fs::create_symlink(root_ / "bus/drivers" / driver, d / "driver");
        }
        return d;
    }
    // The newline is there because sysfs text attributes end with one. The expected names have
    // none, so it must not end up in the list.
    void Text(const fs::path& file, const std::string& text) { std::ofstream(file) << text << "\n"; }
    // The tty's class entry; device: none for a tty without one.
    fs::path Tty(const std::string& name, const fs::path& device = {}) {
        fs::path t = root_ / "class/tty" / name;
        fs::create_directories(t);
        // This link leads from a tty to its device folder; a tty without it, such as ttyS2 below,
        // is not listed.
        if (!device.empty()) fs::create_symlink(device, t / "device");
        return t;
    }

private:
    fs::path root_;
};

struct TDiscoveryFixture {
    // Enum answers 13 while the library is not loaded, so it is loaded before any test body runs.
    TDiscoveryFixture() { api.Load(); }
    TTestDispatcher dispatcher;
    TFakeBindings fakes;
    TCommContext context{dispatcher, fakes.Make()};
    TCommAPI api{context};
};

TEST(CommSerialDiscovery, ListsTheTablesTtysWithDeviceAndDriverByName) {
    TSysfsTree t;
    const fs::path platform = t.Device("platform/serial8250", "serial8250");
    t.Text(t.Tty("ttyS0", platform) / "type", "0");  // no UART: absent
    t.Text(t.Tty("ttyS1", platform) / "type", "4");
    // The product text lies two folders above this device, in usb1/1-1, and takes precedence over
    // the driver name ftdi_sio.
    const fs::path ftdi = t.Device("usb1/1-1/1-1:1.0/ttyUSB0", "ftdi_sio");
    t.Text(t.Root() + "/devices/usb1/1-1/product", "FT232R USB UART");
    t.Tty("ttyUSB0", ftdi);
    const fs::path acm = t.Device("usb1/1-2/1-2:1.0", "cdc_acm");
    // The interface's own text takes precedence over the product text of the device above it, so
    // "Table Controller" must not appear in the result.
    t.Text(acm / "interface", "Rotary Table Port");
    t.Text(t.Root() + "/devices/usb1/1-2/product", "Table Controller");
    t.Tty("ttyACM0", acm);
    t.Tty("ttyUSB1", t.Device("usb1/1-3/1-3:1.0/ttyUSB1", "!"));  // no name at all
    t.Tty("ttyUSB2", t.Device("usb1/1-4/1-4:1.0/ttyUSB2", ""));  // no driver bound
    t.Tty("ttyS2");  // no device
    t.Tty("tty0", platform);  // not in the table
    t.Tty("ttyprintk", platform);
    // A port below the serial core's own devices is named by its hardware's driver.
    t.Device("pnp0/00:01", "serial");
    const fs::path ctrl = t.Root() + "/devices/pnp0/00:01/00:01:0";
    const fs::path portDev = ctrl / "00:01:0.0";
    fs::create_directories(portDev);
    // Both folders nearest to the port have drivers of the serial-base bus. They must be passed
    // over on the way up to 00:01, whose driver "serial" gives the name.
    for (const auto& [dir, driver] : {std::pair{ctrl, "ctrl"}, std::pair{portDev, "port"}}) {
        fs::create_directories(t.Root() + "/bus/serial-base/drivers/" + driver);
        fs::create_symlink(t.Root() + "/bus/serial-base/drivers/" + driver, dir / "driver");
    }
    t.Text(t.Tty("ttyS3", portDev) / "type", "4");

    TDiscoveryFixture f;
    TCommSerialDiscovery discovery(f.context, t.Root());
    TCommSerialDevices list;
    TCommSerialDevice stale;
    // An entry from before, which Enum has to remove: the count below is 4 without it.
    list.Add(&stale);
    ASSERT_EQ(discovery.Enum(&list), 0);
    struct TWant {
        uint32_t port;
        const char* name;
    };
    // The result is in ascending order of port numbers and not in the order of creation: ttyACM0
    // was made before ttyS3 but comes last. The two USB ports without a driver name are left out.
    const TWant want[] = {{2, "serial8250 (ttyS1)"},
                          {4, "serial (ttyS3)"},
                          {101, "FT232R USB UART (ttyUSB0)"},
                          {201, "Rotary Table Port (ttyACM0)"}};
    // Fatal, because Items raises for an index beyond the count.
    ASSERT_EQ(list.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.Items(i).Port, want[i].port);
        EXPECT_EQ(list.Items(i).FriendlyName, want[i].name);
        EXPECT_FALSE(list.Items(i).Modem);
    }
}

TEST(CommSerialDiscovery, CodesAndListChecks) {
    TDiscoveryFixture f;
    TCommSerialDiscovery discovery(f.context, "/nonexistent");
    EXPECT_EQ(discovery.Enum(nullptr), 5);
    TCommSerialDevices list;
    EXPECT_EQ(discovery.Enum(&list), 0);  // no sysfs: an empty list
    EXPECT_EQ(list.Count(), 0);
    f.api.Unload();
    // The same discovery and list worked a moment ago, so 13 comes from the unloaded library
    // alone.
    EXPECT_EQ(discovery.Enum(&list), 13);

    EXPECT_THROW(list.Add(nullptr), commEInvalidArgument);
    try {
        // The list is empty, so 0 is already out of range, and the message has to carry the index
        // asked for.
        list.Items(0);
        ADD_FAILURE();
    } catch (const commEIndexOutOfBounds& e) {
        EXPECT_STREQ(e.what(), "Index out of bounds (0).");
    }
    EXPECT_THROW(list.Delete(-1), commEIndexOutOfBounds);
}

TEST(CommSerialDiscovery, SmokeRunOnThisMachine) {
    TDiscoveryFixture f;
    TCommSerialDiscovery discovery(f.context);
    TCommSerialDevices list;
    ASSERT_EQ(discovery.Enum(&list), 0);
    // The ports depend on the machine, so only rules that hold for any entry are checked, and an
    // empty list passes too.
    for (int i = 0; i < list.Count(); ++i) {
        const auto& d = list.Items(i);
        std::cout << "  COM" << d.Port << ": " << d.FriendlyName << "\n";
        const std::string tty = TCommSerialPorts::TtyOfPort(d.Port);
        EXPECT_FALSE(tty.empty());
        // The tty in the text must belong to the number: port 101 needs " (ttyUSB0)" in its name.
        EXPECT_NE(d.FriendlyName.find(" (" + tty + ")"), std::string::npos);
    }
    std::cout << "  " << list.Count() << " serial ports\n";
}

TEST(CommSerialPorts, TheNumberTable) {
    // Each family has a block of one hundred numbers, starting at 1, 101, 201 and 301, to which
    // the index is added: ttyUSB12 is 101 + 12 = 113. Both directions are checked for each row.
    const struct {
        const char* tty;
        uint32_t port;
    } rows[] = {{"ttyS0", 1},     {"ttyS4", 5},     {"ttyS99", 100},  {"ttyUSB0", 101}, {"ttyUSB12", 113},
                {"ttyACM0", 201}, {"ttyACM3", 204}, {"rfcomm0", 301}, {"rfcomm7", 308}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.tty);
        EXPECT_EQ(TCommSerialPorts::PortOfTty(r.tty), r.port);
        EXPECT_EQ(TCommSerialPorts::TtyOfPort(r.port), r.tty);
    }
    // 0 means not in the table. ttyS01 would be a second name for port 2, and ttyS100 would run
    // into 101, the number of ttyUSB0.
    for (const char* other : {"tty0", "ttyS", "ttyS01", "ttyS100", "ttyUSBx", "pts/3", "ttyAMA0", "ttyprintk", ""})
        EXPECT_EQ(TCommSerialPorts::PortOfTty(other), 0u) << other;
    for (uint32_t n : {0u, 401u, 1000u}) EXPECT_EQ(TCommSerialPorts::TtyOfPort(n), "") << n;

    // The argument takes the place of /dev in paths made from the table; registered paths are used
    // as given.
    TCommSerialPorts ports("/devroot");
    EXPECT_EQ(ports.PathOfPort(102), "/devroot/ttyUSB1");
    EXPECT_EQ(ports.PathOfPort(500), "");
    // Only 7 and 102 are registered. An entry without "=", with port 0, without a number or
    // without a path is skipped, and those after it still count.
    ports.RegisterList("7=/dev/pts/3,bad,0=/x,102=/tmp/table,=y,8=");
    EXPECT_EQ(ports.PathOfPort(7), "/dev/pts/3");
    EXPECT_EQ(ports.PathOfPort(102), "/tmp/table");  // a registered device comes first
    EXPECT_EQ(ports.PathOfPort(8), "/devroot/ttyS7");  // "8=" registers nothing
    EXPECT_EQ(ports.PathOfPort(0), "");
    // Removing the registration brings back the table's path: 102 - 101 gives ttyUSB1.
    ports.Unregister(102);
    EXPECT_EQ(ports.PathOfPort(102), "/devroot/ttyUSB1");
}

}  // namespace
}  // namespace qmx
