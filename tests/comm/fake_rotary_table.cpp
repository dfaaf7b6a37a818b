/*
 * Serves the table's end of a pseudo-terminal: a background thread reads the master, splits the
 * bytes at each CR and passes the command to Handle, which works out the answer, records the
 * command and replies through Send. mutex_ covers the recorded commands and line settings that
 * tests read from other threads, while writeMutex_ covers writing to and closing the master. Serve
 * reads master_ without a lock, so the descriptor has to be in place before the thread starts and
 * stay open until it has been joined.
 */
#include "fake_rotary_table.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace qmx::test {

// Any failed step leaves master_ at -1 and starts no thread, so Ok() reports false and Send does
// nothing.
TFakeRotaryTable::TFakeRotaryTable(int startPosition) : position_(startPosition) {
    int m = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (m < 0 || ::grantpt(m) != 0 || ::unlockpt(m) != 0 || ::ptsname_r(m, name, sizeof name) != 0) {
        if (m >= 0) ::close(m);
        return;
    }
    slavePath_ = name;
    slaveHold_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    master_ = m;
    thread_ = std::thread(&TFakeRotaryTable::Serve, this);
}

TFakeRotaryTable::~TFakeRotaryTable() {
    PowerOff();
    if (slaveHold_ >= 0) ::close(slaveHold_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void TFakeRotaryTable::PowerOff() {
    if (thread_.joinable()) {
        uint64_t one = 1;
        (void)!::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    // Locked only after the join: the thread may still need this mutex in Send to finish an
    // answer, and holding it while joining could deadlock.
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    // Without the held slave the client alone has the line, so it sees the
    // hang-up.
    if (slaveHold_ >= 0) ::close(slaveHold_);
    slaveHold_ = -1;
}

std::vector<std::string> TFakeRotaryTable::Commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

bool TFakeRotaryTable::WaitForCommands(size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return commands_.size() >= n; });
}

termios TFakeRotaryTable::SettingsAtLastCommand() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return settings_;
}

void TFakeRotaryTable::Send(const std::string& text) {
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (master_ < 0) return;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(master_, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void TFakeRotaryTable::Handle(const std::string& command) {
    std::string answer;
    // "A05" passes and gives 5, so the answer is "01 005"; "A72" or "A5" falls through and gets
    // "05" with the position unchanged.
    if (command.size() == 3 && command[0] == 'A' && command[1] >= '0' && command[1] <= '9' && command[2] >= '0' &&
        command[2] <= '9' && std::atoi(command.c_str() + 1) < 72) {
        position_ = std::atoi(command.c_str() + 1);
        answer = "01 ";
    } else if (command == "H") {
        answer = "18 ";
    }
    if (answer.empty()) {
        answer = "05";
    } else {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%03d", position_.load());
        answer += digits;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the answer goes out, so a client that has its answer finds the command
        // already in Commands().
        commands_.push_back(command);
        ::tcgetattr(master_, &settings_);  // a master reports its slave's settings
    }
    cv_.notify_all();
    if (!Silent.load()) Send(answer + "\r");
}

void TFakeRotaryTable::Serve() {
    std::string line;
    char buf[256];
    for (;;) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // Nothing reads the eventfd, so it stays readable, and it is checked before the line:
        // input still waiting at power-off is dropped.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) {
            // No reader on the line for a moment; keep serving.
            ::usleep(1000);
            continue;
        }
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) {
            ::usleep(1000);
            continue;
        }
        // line outlives each read, so a command split over two reads is joined, and one read may
        // hold several commands.
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == '\r') {
                Handle(line);
                line.clear();
            } else {
                line += buf[i];
            }
        }
    }
}

}  // namespace qmx::test
