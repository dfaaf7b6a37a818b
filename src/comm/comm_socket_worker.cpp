#include "comm/comm_socket_worker.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "comm/comm_errors.h"
#include "comm/comm_sdp.h"
#include "link/comm_services.h"
#include "platform/devices/bluetooth_sockets.h"
#include "platform/devices/read_chunk.h"

namespace qmx {

namespace {

class TSystemSocketFactory : public ICommSocketFactory {
public:
    int Socket(const TCommSocketTarget& target) override {
        if (target.Transport != trBluetooth) {
            errno = EAFNOSUPPORT;
            return -1;
        }
        return OpenRfcommSocket();
    }
    int SetOptions(int fd, const TCommSocketTarget& target) override {
        return SetRfcommLinkMode(fd, target.Authentication, target.Encryption);
    }
    int StartConnect(int fd, const TCommSocketTarget& target) override {
        TBtDeviceAddress kernel;
        for (size_t i = 0; i < 6; ++i) kernel[i] = target.Address[5 - i];
        return StartRfcommConnect(fd, kernel, target.Channel);
    }
    int ConnectError(int fd) override { return SocketConnectError(fd); }
};

bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

}  // namespace

std::shared_ptr<ICommSocketFactory> MakeSystemSocketFactory() { return std::make_shared<TSystemSocketFactory>(); }

int CommSocketErrorCode(int error) {
    switch (error) {
        case 0: return kCommSuccess;
        case EACCES:
        case EPERM:
        case EINVAL: return kCommErrAccessDenied;
        case EADDRINUSE:
        case EISCONN: return kCommErrConnectionExists;
        case EADDRNOTAVAIL: return kCommErrServiceNotFound;
        case ECONNABORTED: return kCommErrCancelledByUser;
        case ETIMEDOUT: return kCommErrTimeout;
        case ECONNREFUSED:
        case EHOSTDOWN: return kCommErrRejected;
        default: return kCommErrUnableConnect;
    }
}

uint8_t CommChannelOfRecords(const std::vector<std::vector<uint8_t>>& records) {
    for (const auto& blob : records) {
        TCommSDPParser parser(blob.data(), blob.size());
        if (parser.Records().empty()) continue;
        if (const uint8_t channel = CommServiceFromRecord(parser.Records().front()).Channel) return channel;
    }
    return 0;
}

TCommSocketWorker::TCommSocketWorker(std::shared_ptr<ICommSocketFactory> sockets, std::shared_ptr<ICommSdpClient> sdp)
    : sockets_(std::move(sockets)), sdp_(std::move(sdp)) {}

TCommSocketWorker::~TCommSocketWorker() { Stop(); }

int TCommSocketWorker::Start(const TCommSocketTarget& target, const TSettings& settings, TSink sink) {
    Stop();
    target_ = target;
    settings_ = settings;
    sink_ = std::move(sink);
    const int stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop < 0) return kCommErrOutOfResources;
    {
        std::lock_guard<std::mutex> lock(socketLock_);
        stopFd_ = stop;
    }
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (...) {
        std::lock_guard<std::mutex> lock(socketLock_);
        ::close(stopFd_);
        stopFd_ = -1;
        return kCommErrOutOfResources;
    }
    return kCommSuccess;
}

void TCommSocketWorker::Stop() {
    if (stopFd_ < 0) return;
    const uint64_t one = 1;
    (void)!::write(stopFd_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(socketLock_);  // after a Write in progress has left
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::close(stopFd_);
    stopFd_ = -1;
    sink_ = {};
}

void TCommSocketWorker::Run() {
    bool stopped = false;
    const int code = ConnectSocket(stopped);
    if (stopped) return;
    if (sink_.ConnectResult) sink_.ConnectResult(code);
    if (code == kCommSuccess) ReadLoop();
}

int TCommSocketWorker::ConnectSocket(bool& stopped) {
    // The service search counts against ConnectTimeout, as when the stack
    // looks the channel up inside its connect.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.ConnectTimeoutMs);
    TCommSocketTarget target = target_;
    if (target.Transport == trBluetooth && target.Channel == 0) {
        // Linux does not look the channel up on connect: ask the device.
        std::vector<std::vector<uint8_t>> records;
        const int e = sdp_ ? sdp_->Search(target.Address, target.ServiceUuid, records, stopFd_) : kCommErrDriver;
        if (Readable(stopFd_)) {
            stopped = true;
            return kCommSuccess;
        }
        if (e != kCommSuccess) return e;
        target.Channel = CommChannelOfRecords(records);
        if (target.Channel == 0) return kCommErrServiceNotFound;
    }

    const int fd = sockets_ ? sockets_->Socket(target) : -1;
    if (fd < 0) return kCommErrOutOfResources;
    {
        std::lock_guard<std::mutex> lock(socketLock_);
        fd_ = fd;
    }
    int rcv = static_cast<int>(settings_.ReadBuffer), snd = static_cast<int>(settings_.WriteBuffer);
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof rcv) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &snd, sizeof snd) != 0)
        return kCommErrDriver;
    const int on = 1;
    (void)::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (sockets_->SetOptions(fd, target) != 0) return kCommErrDriver;

    int e = sockets_->StartConnect(fd, target);
    if (e == EINPROGRESS) {
        pollfd p[2] = {{stopFd_, POLLIN, 0}, {fd, POLLOUT, 0}};
        int n;
        do {
            // Rounded up: the wait never ends before ConnectTimeout.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            n = left.count() > 0 ? ::poll(p, 2, static_cast<int>(left.count())) : 0;
        } while (n < 0 && errno == EINTR);
        if (n < 0) return kCommErrDriver;
        if (n == 0) return kCommErrTimeout;
        if (p[0].revents) {
            stopped = true;
            return kCommSuccess;
        }
        e = sockets_->ConnectError(fd);
        return CommSocketErrorCode(e);
    }
    // A connect that fails before it is under way is no answer of the device.
    return e == 0 ? kCommSuccess : kCommErrDriver;
}

int TCommSocketWorker::WaitReadable(int fd) {
    for (;;) {
        pollfd p[2] = {{stopFd_, POLLIN, 0}, {fd, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (p[0].revents) return 0;
        if (p[1].revents) return 1;
    }
}

void TCommSocketWorker::ReadLoop() {
    const int fd = fd_;  // set by this thread; Stop closes it only after the join
    if (sink_.Ring) {
        ReadIntoRing(fd, *sink_.Ring);
        return;
    }
    // ReadBuffer bounds each read; the buffer itself is capped as the serial
    // reader's is.
    std::vector<uint8_t> buffer(ReadChunkSize(settings_.ReadBuffer));
    for (;;) {
        const int ready = WaitReadable(fd);
        if (ready == 0) return;
        if (ready > 0) {
            const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (got > 0) {
                if (sink_.Data) sink_.Data(buffer.data(), static_cast<size_t>(got));
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        }
        if (sink_.LinkEnded) sink_.LinkEnded();  // closed by the peer, or failed
        return;
    }
}

void TCommSocketWorker::ReadIntoRing(int fd, TCommReceiveRing& ring) {
    // ReadBuffer bounds each read, as above; the bytes go straight into the ring.
    const size_t chunk = ReadChunkSize(settings_.ReadBuffer);
    constexpr size_t kReadsBetweenWaits = 16;
    size_t fullReads = 0;
    // A delivery the ring asked for but not yet requested: while reads come
    // back full the window thread is woken once per run of them, not per
    // read; before any wait it is woken at once, so a short read (a head's
    // frame) is never held back.
    bool owed = false;
    auto wakeConsumer = [&] {
        if (owed && sink_.Filled) sink_.Filled();
        owed = false;
    };
    struct TWakeAtEnd {
        std::function<void()> Wake;
        ~TWakeAtEnd() { Wake(); }
    } wakeAtEnd{wakeConsumer};
    for (;;) {
        const TCommReceiveRing::TRoom room = ring.Room(chunk);
        if (room.Size == 0) {
            // Full: the window thread is behind; the socket keeps the rest.
            wakeConsumer();
            if (!ring.WaitForRoom()) continue;
            pollfd p[2] = {{stopFd_, POLLIN, 0}, {ring.RoomFd(), POLLIN, 0}};
            const int n = ::poll(p, 2, -1);
            ring.RoomWaitEnded();
            if (n < 0 && errno != EINTR) break;
            if (n > 0 && p[0].revents) return;
            continue;
        }
        // While reads come back full the socket holds more: read on without
        // waiting, a bounded number of times so the stop event is looked at.
        if (fullReads == 0 || fullReads >= kReadsBetweenWaits) {
            fullReads = 0;
            wakeConsumer();
            const int ready = WaitReadable(fd);
            if (ready == 0) return;
            if (ready < 0) break;
        }
        const ssize_t got = ::recv(fd, room.Data, room.Size, MSG_DONTWAIT);
        if (got > 0) {
            fullReads = static_cast<size_t>(got) == room.Size ? fullReads + 1 : 0;
            if (ring.Commit(static_cast<size_t>(got))) owed = true;
            continue;
        }
        fullReads = 0;
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        break;
    }
    wakeConsumer();
    if (sink_.LinkEnded) sink_.LinkEnded();  // closed by the peer, or failed
}

int TCommSocketWorker::Write(const uint8_t* data, size_t size) {
    std::lock_guard<std::mutex> lock(socketLock_);
    if (fd_ < 0 || stopFd_ < 0) return kCommErrDriver;
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(fd_, data + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // A full send buffer waits for room, or for the link to stop.
            pollfd p[2] = {{stopFd_, POLLIN, 0}, {fd_, POLLOUT, 0}};
            if (::poll(p, 2, -1) < 0 && errno != EINTR) return kCommErrDriver;
            if (p[0].revents) return kCommErrDriver;
            continue;
        }
        return kCommErrDriver;
    }
    return kCommSuccess;
}

}  // namespace qmx
