/*
 * Runs the child programs behind the D-Bus tests. Spawn and End start and stop one process, and
 * RunProgram builds on Spawn to collect a program's output. The first template brings up the
 * private bus, whose address goes into the environment; that must happen before any other child
 * starts, because children find the bus through the environment they inherit. A failed start
 * leaves pid_ at -1, which Ok() reports and which makes later calls do nothing.
 */
#include "dbus_mock_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace qmx::test {

namespace {

constexpr const char* kPython = "/usr/bin/python3";

std::string Helper() { return std::string(QMX_SOURCE_DIR) + "/tests/comm/dbus_mock.py"; }

// Spawns argv with stdout into a pipe when out is given; the child's pid or -1.
pid_t Spawn(const std::vector<std::string>& argv, int* out) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out) {
        // Close-on-exec keeps the pipe's own descriptors out of the child, while the copy made on
        // descriptor 1 stays open. A write end left open elsewhere would keep the reader from
        // seeing the end of the output.
        if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the first argument must be a full path.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (out) {
        ::close(fds[1]);
        *out = fds[0];
    }
    return pid;
}

std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

void End(pid_t pid) {
    // kill with 0 or -1 would signal a whole group of processes, not one child.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status;
    ::waitpid(pid, &status, 0);
}

}  // namespace

// Reads to the end of the output before waiting. A child that fills the pipe would otherwise block
// in its write while we wait for it to exit.
std::optional<std::string> RunProgram(const std::vector<std::string>& argv) {
    int out = -1;
    const pid_t pid = Spawn(argv, &out);
    if (pid < 0) return std::nullopt;
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = ::read(out, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    ::close(out);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

TPrivateSystemBus& TPrivateSystemBus::Get() {
    static TPrivateSystemBus bus;
    return bus;
}

TPrivateSystemBus::TPrivateSystemBus() {
    int out = -1;
    // A session-type daemon lets anybody own any name: the templates take
    // the system services' names on it.
    pid_ = Spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"}, &out);
    if (pid_ < 0) return;
    address_ = ReadLine(out);
    ::close(out);
    if (address_.empty()) {
        End(pid_);
        pid_ = -1;
        return;
    }
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
}

TPrivateSystemBus::~TPrivateSystemBus() { End(pid_); }

TDBusMockTemplate::TDBusMockTemplate(const std::string& name, const std::string& busName) : busName_(busName) {
    if (!TPrivateSystemBus::Get().Ok()) return;
    pid_ = Spawn({kPython, "-m", "dbusmock", "--system", "-t", name}, nullptr);
    if (pid_ < 0) return;
    if (!RunProgram({kPython, Helper(), "wait", busName_, "15"})) {
        End(pid_);
        pid_ = -1;
    }
}

TDBusMockTemplate::~TDBusMockTemplate() {
    End(pid_);
    // Gone from the bus before the next test starts its own.
    if (pid_ > 0)
        for (int i = 0; i < 100; ++i) {
            // The script fails while the name still has an owner, so the loop goes on. The pauses
            // add up to at most 100 x 20 ms = 2 seconds.
            if (!RunProgram(
                    {kPython, "-c",
                     "import dbus,sys; sys.exit(0 if dbus.SystemBus().name_has_owner('" + busName_ + "') else 1)"}))
                break;
            ::usleep(20000);
        }
}

std::optional<std::string> TDBusMockTemplate::Call(const std::string& path, const std::string& interface,
                                                   const std::string& method, const std::string& arguments) const {
    if (pid_ <= 0) return std::nullopt;
    return RunProgram({kPython, Helper(), "call", busName_, path, interface, method, arguments});
}

}  // namespace qmx::test
