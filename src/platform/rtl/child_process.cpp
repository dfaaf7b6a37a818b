/*
 * Runs a helper program on one end of a socket pair and exchanges text lines with it over the
 * other end. Start sets the process id and descriptor, WriteLine and ReadLine work against
 * deadlines, and Finish shuts the pair down. Received bytes gather in pending_ until a line feed
 * completes a line. Reap is where the child is waited for, and it clears pid_ so that the same
 * process is not waited for twice.
 */
#include "platform/rtl/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qmx {

TChildProcess::~TChildProcess() { Finish(); }

bool TChildProcess::Start(const std::vector<std::string>& argv) {
    if (pid_ > 0 || argv.empty()) return false;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not inherit close-on-exec, so descriptors 0 and 1 stay open in
    // the new program.
    posix_spawn_file_actions_adddup2(&actions, sv[1], 0);
    posix_spawn_file_actions_adddup2(&actions, sv[1], 1);
    // Only the three standard descriptors reach the helper.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the child's end must go, or recv would see no end of stream after the child
    // exits.
    close(sv[1]);
    if (rc != 0) {
        close(sv[0]);
        return false;
    }
    pid_ = pid;
    fd_ = sv[0];
    status_ = -1;
    pending_.clear();
    eof_ = false;
    return true;
}

// True means no child is left to wait for; without wait it only polls. A child ended by a signal
// leaves status -1.
bool TChildProcess::Reap(bool wait) {
    if (pid_ <= 0) return true;
    int st = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &st, wait ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return false;
    status_ = (r == pid_ && WIFEXITED(st)) ? WEXITSTATUS(st) : -1;
    pid_ = -1;
    return true;
}

bool TChildProcess::Running() { return pid_ > 0 && !Reap(false); }

bool TChildProcess::WriteLine(const std::string& text, int timeoutMs) {
    using clock = std::chrono::steady_clock;
    if (fd_ < 0) return false;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string data = text;
    data += '\n';
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        // The deadline covers the whole line, however many partial sends it takes.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, static_cast<int>(left));
    }
    return true;
}

TChildProcess::TReadResult TChildProcess::ReadLine(std::string& line, int timeoutMs) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        const auto nl = pending_.find('\n');
        if (nl != std::string::npos) {
            line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return TReadResult::Line;
        }
        // Tested after the buffer search, so complete lines received before the end are still
        // handed out.
        if (eof_ || fd_ < 0) return TReadResult::Closed;
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
            // A negative value would make poll wait for ever, so a passed deadline becomes 0,
            // which still takes data already there.
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd p{fd_, POLLIN, 0};
        const int pr = poll(&p, 1, wait);
        if (pr < 0 && errno == EINTR) continue;
        if (pr <= 0) return TReadResult::Timeout;
        char buf[4096];
        const ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            eof_ = true;
            continue;
        }
        pending_.append(buf, static_cast<size_t>(n));
    }
}

int TChildProcess::Finish(int graceMs) {
    if (fd_ >= 0) shutdown(fd_, SHUT_WR);
    if (pid_ > 0) {
        for (int waited = 0; waited < graceMs && !Reap(false); waited += 10) usleep(10000);
        // Reap resets pid_ on success, so a positive value here means the grace time ran out.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Reap(true);
            // The child may have exited by itself just before the signal; the result is -1 even
            // then.
            status_ = -1;
        }
    }
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    return status_;
}

}  // namespace qmx
