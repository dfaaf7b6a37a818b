// Stand-ins for the socket links: a socket factory whose sockets are one end
// of a socket pair (the test holds the other), with settable connect
// outcomes, and a service search answering from given records.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cerrno>
#include <mutex>
#include <vector>

#include "comm/comm_socket_worker.h"
#include "link/comm_services.h"

namespace qmx::test {

class TPairSocketFactory : public ICommSocketFactory {
public:
    ~TPairSocketFactory() override {
        for (int fd : peers_) ::close(fd);
        for (int fd : writers_) ::close(fd);
    }
    // The connect never completes: the descriptor is never writable.
    std::atomic<bool> NeverCompletes{false};
    // The connect's outcome (an errno value; 0 connected).
    std::atomic<int> ConnectErrno{0};
    std::atomic<int> OptionsErrno{0};
    std::atomic<bool> SocketFails{false};

    int Socket(const TCommSocketTarget& target) override {
        if (SocketFails) {
            errno = EMFILE;
            return -1;
        }
        int sv[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sv) != 0) return -1;
        ::fcntl(sv[1], F_SETFL, ::fcntl(sv[1], F_GETFL) & ~O_NONBLOCK);
        std::lock_guard<std::mutex> lock(mutex_);
        peers_.push_back(sv[1]);
        targets_.push_back(target);
        return sv[0];
    }
    int SetOptions(int, const TCommSocketTarget&) override { return OptionsErrno; }
    int StartConnect(int fd, const TCommSocketTarget&) override {
        if (NeverCompletes) {
            // The read end of a pipe whose write end is kept open takes the
            // socket's place: it never turns writable, nor hangs up. (A send
            // buffer filled up instead may be left short of full when the
            // kernel is short of memory, and the socket turns writable.)
            int pipe[2];
            if (::pipe2(pipe, O_CLOEXEC) != 0) return errno;
            ::dup3(pipe[0], fd, O_CLOEXEC);
            ::close(pipe[0]);
            std::lock_guard<std::mutex> lock(mutex_);
            writers_.push_back(pipe[1]);
        }
        return EINPROGRESS;
    }
    int ConnectError(int) override { return ConnectErrno; }

    // The far end of the last socket; the test owns it from then on.
    int TakePeer() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (peers_.empty()) return -1;
        const int fd = peers_.back();
        peers_.pop_back();
        return fd;
    }
    std::vector<TCommSocketTarget> Targets() {
        std::lock_guard<std::mutex> lock(mutex_);
        return targets_;
    }

private:
    std::mutex mutex_;
    std::vector<int> peers_;
    std::vector<int> writers_;  // the pipes of connects that never complete
    std::vector<TCommSocketTarget> targets_;
};

class TFakeSdpClient : public ICommSdpClient {
public:
    std::vector<std::vector<uint8_t>> Records;
    int Result = kCommSuccess;
    std::atomic<int> Searches{0};
    std::atomic<int> DelayMs{0};  // how long the device takes to answer
    TCommGuidBytes AskedUuid{};

    int Search(const TCommBluetoothAddress&, const TCommGuidBytes& uuid, std::vector<std::vector<uint8_t>>& records,
               int) override {
        ++Searches;
        if (DelayMs) std::this_thread::sleep_for(std::chrono::milliseconds(DelayMs.load()));
        AskedUuid = uuid;
        records = Records;
        return Result;
    }
};

}  // namespace qmx::test
