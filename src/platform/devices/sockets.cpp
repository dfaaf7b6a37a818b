// Sockets of the WiFi link on POSIX sockets: every wait is a poll with a
// deadline, so no call blocks beyond its time-out and every thread can be
// stopped promptly.
#include "platform/devices/sockets.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace qmx {

namespace {

using ClockSockets = std::chrono::steady_clock;

// Listening and reading threads wake at least this often to see a stop request.
constexpr int kPollSliceMs = 50;
// The reader pauses while the input buffer holds this much.
constexpr size_t kMaxInputBuffer = size_t(16) << 20;
constexpr size_t kReadChunk = 64 * 1024;
// Time-outs beyond this (about 35 years) count as no limit; keeps time
// arithmetic from overflowing.
constexpr int64_t kNoLimitMs = int64_t(1) << 40;

std::string ErrnoText(int err) {
    char buf[128];
    // GNU strerror_r returns the text (possibly not in buf).
    return strerror_r(err, buf, sizeof buf);
}

std::string AddrText(const in_addr& a) {
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
}

// Milliseconds left until deadline, clamped to [0, slice]; slice when no deadline.
int SliceUntil(const ClockSockets::time_point* deadline, int slice) {
    if (!deadline) return slice;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - ClockSockets::now()).count();
    if (left <= 0) return 0;
    return int(std::min<int64_t>(left, slice));
}

struct TIfEntry {
    in_addr Addr{};
    in_addr Broadcast{};
    bool HasBroadcast = false;
    bool Loopback = false;
};

// The IPv4 addresses of the interfaces that are up.
std::vector<TIfEntry> UpInterfaces() {
    std::vector<TIfEntry> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP)) continue;
        TIfEntry e;
        e.Addr = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr;
        e.Loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr && i->ifa_broadaddr->sa_family == AF_INET) {
            e.Broadcast = reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr;
            e.HasBroadcast = e.Broadcast.s_addr != INADDR_ANY;
        }
        out.push_back(e);
    }
    freeifaddrs(list);
    return out;
}

void AddUnique(std::vector<std::string>& v, std::string s) {
    if (std::find(v.begin(), v.end(), s) == v.end()) v.push_back(std::move(s));
}

void SetFlag(int fd, int level, int name) {
    int one = 1;
    setsockopt(fd, level, name, &one, sizeof one);
}

}  // namespace

std::vector<std::string> LocalBroadcastAddresses() {
    std::vector<std::string> out;
    for (const auto& e : UpInterfaces())
        if (e.HasBroadcast && !e.Loopback) AddUnique(out, AddrText(e.Broadcast));
    return out;
}

std::vector<std::string> LocalIPv4Addresses() {
    std::vector<std::string> out;
    for (const auto& e : UpInterfaces())
        if (!e.Loopback) AddUnique(out, AddrText(e.Addr));
    return out;
}

// ---- UDP endpoint -------------------------------------------------------------

namespace {

// What one listening session shares with its thread. The thread closes the
// socket when it ends, so a Close from inside OnRead can let it run out.
struct TUdpSession {
    int Fd = -1;
    std::atomic<bool> Stop{false};
    std::function<void(const TDatagram&)> OnRead;
};

void UdpListenLoop(std::shared_ptr<TUdpSession> s) {
    std::vector<uint8_t> buf(65536);
    while (!s->Stop.load(std::memory_order_acquire)) {
        pollfd p{s->Fd, POLLIN, 0};
        int r = poll(&p, 1, kPollSliceMs);
        if (r <= 0) continue;
        // Drain what is queued, still watching for a stop between datagrams.
        while (!s->Stop.load(std::memory_order_acquire)) {
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            ssize_t n =
                recvfrom(s->Fd, buf.data(), buf.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n < 0) {
                if (errno == EINTR) continue;
                break;  // EAGAIN, or an error report that poll will show again
            }
            if (!s->OnRead) continue;
            TDatagram d;
            d.Data.assign(buf.begin(), buf.begin() + n);
            d.PeerIP = AddrText(from.sin_addr);
            d.PeerPort = ntohs(from.sin_port);
            try {
                s->OnRead(d);
            } catch (...) {
                // A failing handler must not end the process from this thread.
            }
        }
    }
    close(s->Fd);
}

void EndSession(const std::shared_ptr<TUdpSession>& session, std::thread& thread) {
    if (session) session->Stop.store(true, std::memory_order_release);
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();  // called from OnRead: the loop ends when it returns
    else thread.join();
}

}  // namespace

struct TUdpEndpoint::Impl {
    std::mutex Mu;  // guards everything below
    std::shared_ptr<TUdpSession> Session;  // null when closed
    std::thread Thread;
    in_addr Bound{};  // INADDR_ANY when bound to every interface
};

TUdpEndpoint::TUdpEndpoint() : impl_(std::make_unique<Impl>()) {}

TUdpEndpoint::~TUdpEndpoint() { Close(); }

bool TUdpEndpoint::Listen(uint16_t port, const std::string& bindIP) {
    Close();
    in_addr bound{};
    bound.s_addr = htonl(INADDR_ANY);
    if (!bindIP.empty() && inet_pton(AF_INET, bindIP.c_str(), &bound) != 1) return false;

    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    SetFlag(fd, SOL_SOCKET, SO_REUSEADDR);
    SetFlag(fd, SOL_SOCKET, SO_REUSEPORT);
    SetFlag(fd, SOL_SOCKET, SO_BROADCAST);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr = bound;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return false;
    }

    auto session = std::make_shared<TUdpSession>();
    session->Fd = fd;
    session->OnRead = OnRead;
    std::shared_ptr<TUdpSession> old;  // from a Listen that ran at the same time
    std::thread oldThread;
    {
        std::lock_guard lock(impl_->Mu);
        old = std::move(impl_->Session);
        oldThread = std::move(impl_->Thread);
        impl_->Session = session;
        impl_->Bound = bound;
        impl_->Thread = std::thread(UdpListenLoop, session);
    }
    EndSession(old, oldThread);
    return true;
}

void TUdpEndpoint::Close() {
    std::shared_ptr<TUdpSession> session;
    std::thread thread;
    {
        std::lock_guard lock(impl_->Mu);
        session = std::move(impl_->Session);
        thread = std::move(impl_->Thread);
    }
    EndSession(session, thread);
}

bool TUdpEndpoint::Active() const {
    std::lock_guard lock(impl_->Mu);
    return impl_->Session != nullptr;
}

bool TUdpEndpoint::SendTo(const std::string& ip, uint16_t port, const uint8_t* data, size_t size) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (inet_pton(AF_INET, ip.c_str(), &to.sin_addr) != 1) return false;
    // Held while sending so that Close cannot end the session underneath.
    std::lock_guard lock(impl_->Mu);
    if (!impl_->Session) return false;
    int fd = impl_->Session->Fd;
    for (int attempt = 0; attempt < 2; ++attempt) {
        ssize_t n = sendto(fd, data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (n >= 0) return size_t(n) == size;
        if (errno == EINTR) {
            --attempt;
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
    }
    return false;
}

int TUdpEndpoint::Broadcast(uint16_t port, const uint8_t* data, size_t size) {
    in_addr bound{};
    {
        std::lock_guard lock(impl_->Mu);
        if (!impl_->Session) return 0;
        bound = impl_->Bound;
    }
    const bool any = bound.s_addr == htonl(INADDR_ANY);
    std::vector<std::string> targets;
    for (const auto& e : UpInterfaces())
        if (e.HasBroadcast && !e.Loopback && (any || e.Addr.s_addr == bound.s_addr))
            AddUnique(targets, AddrText(e.Broadcast));
    if (targets.empty()) targets.push_back("255.255.255.255");
    int sent = 0;
    for (const auto& t : targets)
        if (SendTo(t, port, data, size)) ++sent;
    return sent;
}

// ---- TCP client -----------------------------------------------------------------
//
// Locks: LifeMu serialises Connect and Disconnect; WriteMu serialises writers
// and keeps the socket open while one is writing; Mu guards the socket number,
// the state flags and the input buffer. Order: LifeMu, WriteMu, Mu.
// Disconnect shuts the socket down (waking the reader and any writer), joins
// the reader, then closes the socket once no writer holds it.

struct TTcpClient::Impl {
    std::mutex LifeMu;
    std::mutex WriteMu;
    mutable std::mutex Mu;
    std::condition_variable DataCv;  // data arrived or the connection ended
    std::condition_variable SpaceCv;  // buffer consumed or stop requested
    int Fd = -1;
    bool Connected = false;
    bool Stopping = false;
    std::vector<uint8_t> Buf;  // input buffer from Head on
    size_t Head = 0;
    std::thread Reader;
    std::atomic<bool> AbortConnect{false};

    size_t Size() const { return Buf.size() - Head; }

    // Marks the connection as ended (peer close, failure); Mu held.
    void EndLocked() {
        Connected = false;
        if (Fd >= 0) shutdown(Fd, SHUT_RDWR);
        DataCv.notify_all();
    }

    void ReadLoop(int fd) {
        std::vector<uint8_t> chunk(kReadChunk);
        for (;;) {
            {
                std::unique_lock lock(Mu);
                SpaceCv.wait(lock, [&] { return Stopping || Size() < kMaxInputBuffer; });
                if (Stopping || !Connected) return;
            }
            pollfd p{fd, POLLIN, 0};
            int r = poll(&p, 1, kPollSliceMs);
            if (r == 0 || (r < 0 && errno == EINTR)) continue;
            ssize_t n = r < 0 ? -1 : recv(fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            std::lock_guard lock(Mu);
            if (n <= 0) {  // peer closed, or the connection failed
                EndLocked();
                return;
            }
            Buf.insert(Buf.end(), chunk.begin(), chunk.begin() + n);
            DataCv.notify_all();
        }
    }

    // Ends the reader and closes the socket; LifeMu held.
    void Teardown() {
        {
            std::lock_guard lock(Mu);
            Stopping = true;
            EndLocked();
        }
        SpaceCv.notify_all();
        if (Reader.joinable()) Reader.join();
        std::lock_guard writeLock(WriteMu);
        std::lock_guard lock(Mu);
        if (Fd >= 0) close(Fd);
        Fd = -1;
        Stopping = false;
    }

    // One non-blocking connect attempt; the socket or -1.
    int ConnectOne(const addrinfo* ai, ClockSockets::time_point deadline) {
        int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) return -1;
        SetFlag(fd, IPPROTO_TCP, TCP_NODELAY);
        if (connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) return fd;
        if (errno != EINPROGRESS && errno != EINTR) {
            close(fd);
            return -1;
        }
        for (;;) {
            if (AbortConnect.load()) break;
            int slice = SliceUntil(&deadline, kPollSliceMs);
            pollfd p{fd, POLLOUT, 0};
            int r = poll(&p, 1, slice);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) break;
            if (r > 0) {
                int err = 0;
                socklen_t len = sizeof err;
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) return fd;
                break;
            }
            if (slice == 0) break;  // time is up
        }
        close(fd);
        return -1;
    }
};

TTcpClient::TTcpClient() : impl_(std::make_unique<Impl>()) {}

TTcpClient::~TTcpClient() { Disconnect(); }

bool TTcpClient::Connect(int64_t timeoutMs) {
    std::unique_lock life(impl_->LifeMu);
    impl_->AbortConnect = false;
    {
        std::lock_guard lock(impl_->Mu);
        if (impl_->Fd >= 0 && impl_->Connected) return true;
    }
    impl_->Teardown();  // what is left of a connection the peer ended
    if (Host.empty() || Port == 0) return false;

    const auto deadline = ClockSockets::now() + std::chrono::milliseconds(std::clamp<int64_t>(timeoutMs, 0, kNoLimitMs));
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    if (getaddrinfo(Host.c_str(), std::to_string(Port).c_str(), &hints, &list) != 0) return false;
    int fd = -1;
    for (addrinfo* ai = list; ai && fd < 0 && ClockSockets::now() < deadline && !impl_->AbortConnect; ai = ai->ai_next)
        fd = impl_->ConnectOne(ai, deadline);
    freeaddrinfo(list);
    if (fd < 0) return false;

    {
        std::lock_guard lock(impl_->Mu);
        impl_->Fd = fd;
        impl_->Connected = true;
        impl_->Buf.clear();
        impl_->Head = 0;
    }
    impl_->Reader = std::thread([impl = impl_.get(), fd] { impl->ReadLoop(fd); });
    life.unlock();
    if (OnConnected) OnConnected();
    return true;
}

void TTcpClient::Disconnect() {
    impl_->AbortConnect = true;
    std::lock_guard life(impl_->LifeMu);
    impl_->Teardown();
}

bool TTcpClient::Connected() const {
    std::lock_guard lock(impl_->Mu);
    return impl_->Fd >= 0 && impl_->Connected;
}

void TTcpClient::Write(const uint8_t* data, size_t size) {
    std::lock_guard writeLock(impl_->WriteMu);
    int fd;
    {
        std::lock_guard lock(impl_->Mu);
        if (impl_->Fd < 0 || !impl_->Connected) throw ESocketError("Not connected.");
        fd = impl_->Fd;
    }
    auto fail = [&](const std::string& why) {
        std::lock_guard lock(impl_->Mu);
        impl_->EndLocked();  // a partial write leaves the stream unusable
        throw ESocketError("Socket write failed: " + why);
    };
    const bool limited = WriteTimeoutMs >= 0 && WriteTimeoutMs < kNoLimitMs;
    const auto deadline = ClockSockets::now() + std::chrono::milliseconds(limited ? WriteTimeoutMs : 0);
    while (size > 0) {
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) fail(ErrnoText(errno));
        int slice = SliceUntil(limited ? &deadline : nullptr, kPollSliceMs);
        if (limited && slice == 0) fail("timed out");
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, slice) < 0 && errno != EINTR) fail(ErrnoText(errno));
    }
}

bool TTcpClient::WaitForData(int64_t timeoutMs) {
    std::unique_lock lock(impl_->Mu);
    auto ready = [&] { return impl_->Size() > 0 || impl_->Fd < 0 || !impl_->Connected; };
    if (timeoutMs < 0 || timeoutMs >= kNoLimitMs) impl_->DataCv.wait(lock, ready);
    else impl_->DataCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    return impl_->Size() > 0;
}

size_t TTcpClient::InputBufferSize() const {
    std::lock_guard lock(impl_->Mu);
    return impl_->Size();
}

uint8_t TTcpClient::InputBufferAt(size_t index) const {
    std::lock_guard lock(impl_->Mu);
    if (index >= impl_->Size()) throw EListError("Input buffer index out of bounds (" + std::to_string(index) + ")");
    return impl_->Buf[impl_->Head + index];
}

size_t TTcpClient::ReadInputBuffer(uint8_t* dest, size_t maxBytes) {
    std::lock_guard lock(impl_->Mu);
    size_t n = std::min(maxBytes, impl_->Size());
    if (n == 0) return 0;
    std::memcpy(dest, impl_->Buf.data() + impl_->Head, n);
    impl_->Head += n;
    if (impl_->Head == impl_->Buf.size()) {
        impl_->Buf.clear();
        impl_->Head = 0;
    } else if (impl_->Head >= kReadChunk && impl_->Head * 2 >= impl_->Buf.size()) {
        // Compact once the consumed front outweighs what is left.
        impl_->Buf.erase(impl_->Buf.begin(), impl_->Buf.begin() + impl_->Head);
        impl_->Head = 0;
    }
    impl_->SpaceCv.notify_all();
    return n;
}

void TTcpClient::ClearInputBuffer() {
    std::lock_guard lock(impl_->Mu);
    impl_->Buf.clear();
    impl_->Head = 0;
    impl_->SpaceCv.notify_all();
}

}  // namespace qmx
