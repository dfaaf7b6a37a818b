// The serial ports' COM numbers: one table maps the tty names the library
// lists to the numbers that clients and the settings use (ttyS<k> is k + 1,
// ttyUSB<k> 101 + k, ttyACM<k> 201 + k, rfcomm<k> 301 + k); other ttys have
// no number. Devices outside the table (pseudo-terminals in tests, the head
// emulator's ports) are registered under a number, by call or through the
// environment variable QMX_COMM_PORTS ("7=/dev/pts/3,8=/tmp/rotary").
// One per library context; every member may be called from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace qmx {

class TCommSerialPorts {
public:
    static constexpr const char* kEnvironmentVariable = "QMX_COMM_PORTS";

    // devRoot: the folder of the device files.
    explicit TCommSerialPorts(std::string devRoot = "/dev") : devRoot_(std::move(devRoot)) {}

    // The number of a tty name ("ttyUSB0"), 0 for a name the table has not.
    static uint32_t PortOfTty(std::string_view name);
    // The tty name of a number, "" for a number the table has not.
    static std::string TtyOfPort(uint32_t port);

    // The device file of a number: a registered one first, else the table's
    // tty below the device folder; "" for none.
    std::string PathOfPort(uint32_t port) const;
    void Register(uint32_t port, std::string path);
    void Unregister(uint32_t port);
    // Registers each "<number>=<path>" of a comma-separated list; malformed
    // items are skipped. Null or empty: nothing.
    void RegisterList(const char* list);

private:
    std::string devRoot_;
    mutable std::mutex mutex_;
    std::map<uint32_t, std::string> registered_;  // guarded by mutex_
};

}  // namespace qmx
