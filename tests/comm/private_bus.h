// A private message bus standing in for the system bus, and mock services
// on it (python3-dbusmock templates, run by Debian's system Python).
//
// The bus library reads DBUS_SYSTEM_BUS_ADDRESS once per process, so one
// bus serves the whole test program: started on first use (unless the
// environment already names one, as .ci/run may), stopped at exit. Each
// TMockService runs one template until it goes out of scope; tests drive
// it through the mock's own interface with gdbus.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace qmx::test {

// Runs a command, returns its standard output (trailing newline dropped).
inline std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* f = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buf[512];
        while (size_t k = ::fread(buf, 1, sizeof buf, f)) out.append(buf, k);
        ::pclose(f);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

class TPrivateSystemBus {
public:
    static TPrivateSystemBus& Get() {
        static TPrivateSystemBus bus;
        return bus;
    }
    bool Ok() const { return !address_.empty(); }
    const std::string& Address() const { return address_; }

    // True when name has an owner on the bus.
    static bool HasOwner(const std::string& name) {
        return RunCommand("gdbus call --system --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                          "--method org.freedesktop.DBus.NameHasOwner " +
                          name) == "(true,)";
    }

private:
    TPrivateSystemBus() {
        if (const char* given = std::getenv("QMX_PRIVATE_SYSTEM_BUS")) {
            address_ = given;
            ::setenv("DBUS_SYSTEM_BUS_ADDRESS", given, 1);
            return;
        }
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        if (line.empty()) return;
        address_ = line;
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
    }
    ~TPrivateSystemBus() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    pid_t pid_ = -1;
    std::string address_;
};

class TMockService {
public:
    // templateName: "networkmanager", "bluez5", ...; busName: the name the
    // template takes, awaited before the constructor returns.
    TMockService(const std::string& templateName, std::string busName) : busName_(std::move(busName)) {
        if (!TPrivateSystemBus::Get().Ok()) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl("/usr/bin/python3", "python3", "-m", "dbusmock", "--system", "--template", templateName.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 250 && !(ready_ = TPrivateSystemBus::HasOwner(busName_)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~TMockService() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        for (int i = 0; i < 250 && TPrivateSystemBus::HasOwner(busName_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    bool Ready() const { return ready_; }

    // A method of the mock's interface on object path, arguments in GVariant
    // text ("'wlan0'", "100"); the reply's text.
    std::string Call(const std::string& path, const std::string& method, const std::vector<std::string>& args,
                     const std::string& interface = "org.freedesktop.DBus.Mock") const {
        std::string command = "gdbus call --system --dest " + busName_ + " --object-path " + path + " --method " +
                              interface + "." + method;
        for (const auto& a : args) command += " \"" + a + "\"";
        return RunCommand(command);
    }

private:
    std::string busName_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace qmx::test
