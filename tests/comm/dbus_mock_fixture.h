// The private system bus of the tests: a dbus-daemon of our own, started on
// first use and ended when the test program exits, with
// DBUS_SYSTEM_BUS_ADDRESS pointing at it, and python3-dbusmock templates
// (BlueZ, NetworkManager) running on it for one test each. Calls on a
// template go through tests/comm/dbus_mock.py under Debian's Python.
//
// Tests that need the bus skip themselves when dbus-daemon or
// python3-dbusmock is missing (Ok() false).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace qmx::test {

class TPrivateSystemBus {
public:
    // The program's one private bus.
    static TPrivateSystemBus& Get();
    bool Ok() const { return pid_ > 0; }
    const std::string& Address() const { return address_; }
    ~TPrivateSystemBus();

private:
    TPrivateSystemBus();
    pid_t pid_ = -1;
    std::string address_;
};

class TDBusMockTemplate {
public:
    // Starts "python3 -m dbusmock --system -t <name>" and waits for busName.
    TDBusMockTemplate(const std::string& name, const std::string& busName);
    ~TDBusMockTemplate();  // ends the template; its objects vanish from the bus
    TDBusMockTemplate(const TDBusMockTemplate&) = delete;
    TDBusMockTemplate& operator=(const TDBusMockTemplate&) = delete;
    bool Ok() const { return pid_ > 0; }

    // Calls interface.method on path of the template's bus name; arguments
    // as a Python expression list ("'hci0', 'my-computer'"). The printed
    // result, or nullopt when the call failed.
    std::optional<std::string> Call(const std::string& path, const std::string& interface, const std::string& method,
                                    const std::string& arguments = "") const;

private:
    std::string busName_;
    pid_t pid_ = -1;
};

// Runs a program with arguments and returns its standard output, or nullopt
// when it could not run or ended with a failure.
std::optional<std::string> RunProgram(const std::vector<std::string>& argv);

}  // namespace qmx::test
