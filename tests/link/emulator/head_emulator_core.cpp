/*
 * Carries bytes between a THeadSimulator and a pseudo-terminal or given descriptor and one TCP
 * client, answers UDP discovery and obeys control lines from a FIFO. The I/O thread polls the
 * descriptors and queues received bytes for the command thread, which hands them to the boot
 * loader or the simulator. The simulator's output comes back through the I/O thread: cut into
 * frames, given the configured faults, queued in outbox_ and written when due. mutex_ guards the
 * queues, counters and fault settings the two threads share. Reset, drop and quit are flags that
 * the I/O loop acts on.
 */
#include "head_emulator_core.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "link/frames.h"

namespace qmx::test {

namespace {

// Tested before a read, not after it, so one read can carry the queue past the limit. Until it
// shrinks, further output stays in the simulator's own queue.
constexpr size_t kOutboxLimit = 64;  // chunks waiting before the simulator is read again
constexpr int64_t kSplitPauseMs = 4;  // longer than the receive thread's poll
constexpr int64_t kWriteWaitMs = 2000;  // a slow reader is waited for; a gone one fails at once

// A 115-byte AB block is data whatever its group; a 16-byte frame is judged by group and command.
// AddFrame depends on the split: B0/5 is data, while B0/60 counts as an acknowledgement and gets
// the acknowledgement faults.
bool IsDataFrame(const std::vector<uint8_t>& f) {
    if (f[0] == 0xAB) return true;
    const uint8_t g = f[1], c = f[2];
    if (g == 0xB0) return c == 5 || c == 6 || c == 9 || c == 10 || c == 21 || c == 22;
    if (g == 0xD5) return c == 1 || c == 2;
    return false;
}

// The converter's registers of the emulated head, so that reading them on the
// service page shows values of their own: the simulator acknowledges both
// reads with zeros. Reply 4: EEPROM laser and housing, register laser and
// housing; reply 8: pre-heating, -, range, level, time constant, unit step,
// fork, hold time.
void FillConverterRegisters(std::vector<uint8_t>& f) {
    static const uint8_t kReply4[12] = {0x01, 0x2C, 0x02, 0x58, 0x03, 0x84, 0x04, 0xB0, 0, 0, 0, 0};
    static const uint8_t kReply8[12] = {0x04, 0xD2, 0, 0, 0x03, 0xE8, 0x07, 0xD0, 3, 5, 9, 4};
    if (f[0] != 0xAA || f[1] != 0xAD || (f[2] != 4 && f[2] != 8)) return;
    std::memcpy(&f[3], f[2] == 4 ? kReply4 : kReply8, 12);
    // The checksum covers bytes 0 to 14, so it has to be made again once the data bytes are
    // replaced.
    f[15] = Crc8(f.data(), 15);
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Takes a numeric IPv4 address only; other text gives false. The descriptor stays the caller's,
// who closes it on failure.
bool Bind(int fd, const std::string& ip, uint16_t port) {
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, ip.c_str(), &a.sin_addr) != 1) return false;
    return ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

}  // namespace

class THeadEmulator::TIoThread : public TThread {
public:
    explicit TIoThread(THeadEmulator& e) : e_(e) {}
    // The thread must have left Execute, which uses e_, before this derived part is gone; waiting
    // in the base destructor would be too late.
    ~TIoThread() override { TerminateAndWait(); }

protected:
    void Execute() override { e_.IoLoop(*this); }

private:
    THeadEmulator& e_;
};

class THeadEmulator::TCommandThread : public TThread {
public:
    explicit TCommandThread(THeadEmulator& e) : e_(e) {}
    ~TCommandThread() override { TerminateAndWait(); }

protected:
    void Execute() override { e_.CommandLoop(*this); }

private:
    THeadEmulator& e_;
};

// A seed of 0 is replaced by 1. The simulator and the line speed run on machineClock_, while due
// times, the trigger press and the loader's announcements use the emulator's own clock_.
THeadEmulator::THeadEmulator(const TEmulatorFaults& faults, IClock* machineClock)
    : faults_(faults), rng_(faults.Seed ? faults.Seed : 1) {
    machineClock_ = machineClock ? machineClock : &clock_;
    sim_ = std::make_unique<THeadSimulator>(state_, *machineClock_);
    // The line takes what the head sends: a frame waits for this side's
    // threads, which a loaded machine holds up, and is never lost to them.
    sim_->SetDataWaitLimit(-1);
}

// Zero or less takes the speed limit off. A tick of 0 means "not started": the next flush sets it,
// so the budget grows from nothing and no time before this call is credited.
void THeadEmulator::SetLineSpeed(int bytesPerSecond) {
    // A line of its own speed drops what it cannot carry, as a head does.
    sim_->SetDataWaitLimit(bytesPerSecond > 0 ? kSimulatorDataWaitMs : -1);
    std::lock_guard<std::mutex> lock(mutex_);
    lineBytesPerSecond_ = bytesPerSecond;
    lineTick_ = 0;
    lineBudget_ = 0;
}

// The threads end first, so neither is still using a descriptor when it is closed.
THeadEmulator::~THeadEmulator() {
    Stop();
    std::lock_guard<std::mutex> lock(mutex_);
    for (int* fd : {&ptyMaster_, &tcpListen_, &udp_, &controlFd_, &controlKeep_})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    // The exchange hands the descriptor to one caller alone, so it is closed once.
    int c = tcpClient_.exchange(-1);
    if (c >= 0) ::close(c);
}

// A linear congruential generator, so equal seeds repeat the same junk. The low eight bits vary
// least and are shifted out. Seed 1 gives the state 1103527590, shifted 4310654, so NextRandom(4)
// first returns 2. A range of 0 or less returns 0 but still advances the state.
int THeadEmulator::NextRandom(int range) {
    rng_ = rng_ * 1103515245u + 12345u;
    return range > 0 ? int((rng_ >> 8) % uint32_t(range)) : 0;
}

bool THeadEmulator::OpenPty() {
    int m = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m < 0) return false;
    if (::grantpt(m) != 0 || ::unlockpt(m) != 0) {
        ::close(m);
        return false;
    }
    char name[128];
    if (::ptsname_r(m, name, sizeof name) != 0) {
        ::close(m);
        return false;
    }
    // Raw line: the head's bytes pass unchanged.
    int s = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The slave side is opened just to set the line and closed again; the setting stays with the
    // terminal. Without raw mode the terminal would echo the head's bytes back to the master,
    // where they would be read as commands.
    if (s >= 0) {
        termios t{};
        ::tcgetattr(s, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(s, TCSANOW, &t);
        ::close(s);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (ptyMaster_ >= 0) ::close(ptyMaster_);
    ptyMaster_ = m;
    ptyPath_ = name;
    return true;
}

// Takes over the descriptor: it sits in ptyMaster_, replacing and closing an earlier one, and is
// closed by the destructor or a link drop. A negative value is refused and changes nothing.
bool THeadEmulator::ServeDescriptor(int fd) {
    if (fd < 0) return false;
    SetNonBlocking(fd);
    std::lock_guard<std::mutex> lock(mutex_);
    if (ptyMaster_ >= 0) ::close(ptyMaster_);
    ptyMaster_ = fd;
    ptyPath_.clear();
    // From here on a read of zero bytes means that the peer has closed; IoLoop tests this flag
    // before it gives the descriptor up.
    servesDescriptor_ = true;
    return true;
}

std::string THeadEmulator::PtyPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ptyPath_;
}

bool THeadEmulator::ListenTcp(const std::string& ip, uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (!Bind(fd, ip, port) || ::listen(fd, 4) != 0) {
        ::close(fd);
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    tcpListen_ = fd;
    return true;
}

bool THeadEmulator::StartUdpResponder(const std::string& ip, uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (!Bind(fd, ip, port)) {
        ::close(fd);
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    udp_ = fd;
    return true;
}

bool THeadEmulator::OpenControlFifo(const std::string& path) {
    // The read end must come first: a non-blocking open for writing fails on a FIFO that nobody
    // reads, while this one succeeds without a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // A writer of our own keeps the FIFO from reporting end of file between clients.
    int keep = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    std::lock_guard<std::mutex> lock(mutex_);
    controlFd_ = fd;
    controlKeep_ = keep;
    return true;
}

bool THeadEmulator::Start() {
    // io_ doubles as the "running" mark, so a second Start changes nothing.
    if (io_) return true;
    // Powered on: the data thread runs; nobody listened to the greeting.
    sim_->Start();
    // This must come before the I/O thread starts, or the greeting could already be on its way to
    // the line.
    sim_->ClearQueue();
    command_ = std::make_unique<TCommandThread>(*this);
    io_ = std::make_unique<TIoThread>(*this);
    command_->Start();
    io_->Start();
    return true;
}

// May be called twice or without a Start. Both threads are waited for before the simulator stops,
// as they read from it and write to it. Descriptors stay open here; the destructor closes them.
void THeadEmulator::Stop() {
    if (io_) {
        io_->Terminate();
        io_->WaitFor();
    }
    if (command_) {
        command_->Terminate();
        // Wakes the command thread at once instead of letting its 10 ms wait run out.
        commandEvent_.SetEvent();
        command_->WaitFor();
    }
    sim_->Stop();
    io_.reset();
    command_.reset();
}

// The frame counters run on and the generator is not seeded again. After five acknowledgements, a
// new LoseAckEvery of 3 loses the very next one, the sixth.
void THeadEmulator::SetFaults(const TEmulatorFaults& faults) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_ = faults;
}

// Both calls just set a flag; the I/O thread does the work between two polls, so it does not close
// a link it is in the middle of using.
void THeadEmulator::Reset() { resetRequested_ = true; }
void THeadEmulator::DropLink() { dropRequested_ = true; }

TEmulatorStats THeadEmulator::Stats() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stats_;
}

void THeadEmulator::CommandLoop(TThread& self) {
    std::vector<uint8_t> bytes;
    while (!self.Terminated()) {
        commandEvent_.WaitFor(10);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            bytes.assign(commandBytes_.begin(), commandBytes_.end());
            commandBytes_.clear();
        }
        // The lock is released by now: the simulator's Write may wait until its queue drains, and
        // the I/O thread needs mutex_ to drain it.
        if (!bytes.empty() && !FeedLoader(bytes)) sim_->Write(bytes.data(), bytes.size());
    }
}

// Replaces an earlier loader. Until the entry frame arrives the loader merely looks on: FeedLoader
// returns false and the simulator still gets the bytes.
void THeadEmulator::ArmLoader(const TLoaderScript& script) {
    std::lock_guard<std::mutex> lock(mutex_);
    loader_ = std::make_unique<TLoaderCore>(script);
}

// Belongs after Start, which would set the simulator running beside the loader. Output already
// queued is dropped, so that the line carries the loader alone.
void THeadEmulator::PowerOnLoader(int kind, const TLoaderScript& script) {
    sim_->Stop();
    sim_->ClearQueue();
    std::lock_guard<std::mutex> lock(mutex_);
    raw_.clear();
    outbox_.clear();
    late_.clear();
    loader_ = std::make_unique<TLoaderCore>(script);
    loader_->PowerOn(kind);
}

// Gives a copy taken under the lock, or a default loader when none was armed.
TLoaderCore THeadEmulator::Loader() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return loader_ ? *loader_ : TLoaderCore();
}

// Returns true when the bytes were the loader's and must not reach the simulator. That includes
// the bytes that wake the loader and those that finish the loading.
bool THeadEmulator::FeedLoader(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out;
    bool wasActive = false, entered = false, finished = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!loader_) return false;
        wasActive = loader_->Active();
        out = loader_->Receive(bytes.data(), bytes.size());
        entered = !wasActive && loader_->Active();
        // Done counts only in a call that found the loader active or made it so; otherwise a
        // finished loader would restart the simulator with each later command.
        finished = (wasActive || entered) && loader_->State() == TLoaderCore::TState::Done;
    }
    if (entered) {
        // The head's program stops; only the loader talks from now on.
        sim_->Stop();
        sim_->ClearQueue();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The old frames go before the reply is queued; the other way round, the loader's answer
        // to the entry frame would be thrown away with them.
        if (entered) {
            raw_.clear();
            outbox_.clear();
            late_.clear();
        }
        if (!out.empty()) outbox_.push_back({out, clock_.TickCount()});
    }
    // Loaded: the head starts its program again.
    if (finished) sim_->Start();
    return wasActive || entered;
}

// Runs on the I/O thread. Lines must match exactly, and unknown ones are ignored.
void THeadEmulator::HandleControlLine(const std::string& line) {
    if (line == "reset") resetRequested_ = true;
    else if (line == "drop") dropRequested_ = true;
    else if (line == "quit") quit_ = true;
    else if (line == "trigger") PressTrigger();
    else if (line == "signal off" || line == "signal on") {
        // The beam interrupted and back, as the simulator's "Signal OK" box.
        TSimulatorControls c = sim_->Controls();
        c.SignalOk = line == "signal on";
        sim_->SetControls(c);
    }
}

// A press is a time window, not an event: AddFrame marks the frames it handles inside it. Pressed
// at tick 5000 for 200 ms, frames up to tick 5199 carry the bit. With 0 or less the window is
// already over, which also ends an earlier press.
void THeadEmulator::PressTrigger(int ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    triggerUntil_ = clock_.TickCount() + uint64_t(ms > 0 ? ms : 0);
}

// Locks mutex_, so it must be called without it. These bytes enter neither the command log nor the
// received count, since no client sent them.
void THeadEmulator::StopStreams() {
    // The head's link module drops what it was sending with the link.
    // Handed to the command thread, which may wait for the queue to drain.
    TRamkaKomendy stop = MakeCommandFrame(0xB0, 60, 0, 0);
    std::lock_guard<std::mutex> lock(mutex_);
    commandBytes_.insert(commandBytes_.end(), stop.Bytes.begin(), stop.Bytes.end());
    commandEvent_.SetEvent();
}

// Call without mutex_, which StopStreams and this method take in turn. The TCP listener stays
// open, so a client can connect again; the terminal is gone until a new one is set.
void THeadEmulator::CloseLinkFds() {
    StopStreams();
    std::lock_guard<std::mutex> lock(mutex_);
    int c = tcpClient_.exchange(-1);
    if (c >= 0) ::close(c);
    if (ptyMaster_ >= 0) {
        ::close(ptyMaster_);
        ptyMaster_ = -1;
    }
    ++stats_.LinkDrops;
}

void THeadEmulator::IoLoop(TThread& self) {
    uint8_t buf[65536];
    while (!self.Terminated() && !quit_) {
        pollfd fds[5];
        int kinds[5];
        int n = 0;
        {
            // The list is built anew in each pass, since descriptors come and go between passes.
            // The kind tells the switch below what each one is.
            std::lock_guard<std::mutex> lock(mutex_);
            auto add = [&](int fd, int kind) {
                if (fd < 0) return;
                fds[n] = {fd, POLLIN, 0};
                kinds[n++] = kind;
            };
            add(ptyMaster_, 0);
            // The listener is polled only while there is no client, so a second client waits in
            // the backlog until the first has gone.
            if (tcpClient_ < 0) add(tcpListen_, 1);
            add(tcpClient_, 2);
            add(udp_, 3);
            add(controlFd_, 4);
        }
        // The short timeout also paces the output: with no input at all, the simulator is still
        // read about once a millisecond.
        int r = ::poll(fds, nfds_t(n), 1);
        bool onlyHangups = r > 0;
        for (int k = 0; r > 0 && k < n; ++k) {
            if (fds[k].revents & POLLIN) onlyHangups = false;
            // Hang-ups and errors go on to the read as well, for its result is what reveals a lost
            // peer.
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const int fd = fds[k].fd;
            switch (kinds[k]) {
                case 0:
                case 2: {
                    ssize_t got = kinds[k] == 0 ? ::read(fd, buf, sizeof buf) : ::recv(fd, buf, sizeof buf, 0);
                    if (got > 0) {
                        std::lock_guard<std::mutex> lock(mutex_);
                        commandBytes_.insert(commandBytes_.end(), buf, buf + got);
                        commandLog_.insert(commandLog_.end(), buf, buf + got);
                        stats_.CommandBytesReceived += uint64_t(got);
                        commandEvent_.SetEvent();
                    } else if (kinds[k] == 0 && got == 0) {
                        // A given socket whose peer closed: the link is gone.
                        std::lock_guard<std::mutex> lock(mutex_);
                        // The descriptor may have been replaced since the poll, hence the
                        // comparison. A pseudo-terminal that nobody has open fails its read
                        // instead of returning zero, so it is kept for the next program.
                        if (servesDescriptor_ && ptyMaster_ == fd) {
                            ::close(ptyMaster_);
                            ptyMaster_ = -1;
                        }
                    } else if (kinds[k] == 2 && (got == 0 || (errno != EAGAIN && errno != EINTR))) {
                        // The client went away; the next one may connect.
                        int c = tcpClient_.exchange(-1);
                        if (c >= 0) ::close(c);
                        StopStreams();
                    }
                    break;
                }
                case 1: {
                    int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
                    if (c >= 0) {
                        SetNonBlocking(c);
                        tcpClient_ = c;
                    }
                    break;
                }
                case 3: {
                    sockaddr_in from{};
                    socklen_t len = sizeof from;
                    ssize_t got = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
                    if (got == 8 && std::memcmp(buf, "QMX50-3D", 8) == 0) {
                        // Sent without the terminating zero, 13 bytes in all. Requests that are
                        // not exactly the eight expected bytes get no answer.
                        static const char answer[] = "WLAN-QMX50-3D";
                        ::sendto(fd, answer, sizeof answer - 1, 0, reinterpret_cast<sockaddr*>(&from), len);
                        std::lock_guard<std::mutex> lock(mutex_);
                        ++stats_.DiscoveryAnswers;
                    }
                    break;
                }
                case 4: {
                    ssize_t got = ::read(fd, buf, sizeof buf);
                    // A line may arrive in pieces: controlLine_ keeps its start from one read to
                    // the next. Characters past 64 are dropped, and a failed read (-1) skips the
                    // loop.
                    for (ssize_t i = 0; i < got; ++i) {
                        if (buf[i] == '\n') {
                            HandleControlLine(controlLine_);
                            controlLine_.clear();
                        } else if (buf[i] != '\r' && controlLine_.size() < 64) {
                            controlLine_ += char(buf[i]);
                        }
                    }
                    break;
                }
            }
        }
        // A pty nobody has open reports a hang-up at once; do not spin on it.
        if (onlyHangups) clock_.Sleep(1);

        if (resetRequested_.exchange(false)) {
            {
                // Old output is cleared before the simulator starts, so the new greeting is not
                // cleared with it.
                std::lock_guard<std::mutex> lock(mutex_);
                raw_.clear();
                outbox_.clear();
                late_.clear();
            }
            sim_->Start();
        }
        if (dropRequested_.exchange(false)) CloseLinkFds();

        const uint64_t now = clock_.TickCount();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (loader_ && now >= lastAnnounce_ + 20) {
                std::vector<uint8_t> l = loader_->Announce();
                if (!l.empty()) outbox_.push_back({l, now});
                lastAnnounce_ = now;
            }
        }
        // Taking comes before flushing, so what is read now can leave in the same pass.
        TakeSimulatorOutput(now);
        FlushDue(now);
    }
}

void THeadEmulator::TakeSimulatorOutput(uint64_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (outbox_.size() >= kOutboxLimit) return;
    uint8_t buf[8192];
    size_t got = sim_->Read(buf, sizeof buf);
    raw_.insert(raw_.end(), buf, buf + got);
    size_t k = 0;
    while (k < raw_.size()) {
        const uint8_t b = raw_[k];
        // The first byte fixes the length. Of 40 bytes of AA frames, two frames go to AddFrame and
        // the last 8 bytes stay in raw_ until the rest arrives.
        const size_t len = b == 0xAA ? 16 : b == 0xAB ? 115 : 0;
        if (len == 0) {
            // The greeting and other raw bytes pass unchanged.
            size_t j = k;
            while (j < raw_.size() && raw_[j] != 0xAA && raw_[j] != 0xAB) ++j;
            outbox_.push_back({std::vector<uint8_t>(raw_.begin() + ptrdiff_t(k), raw_.begin() + ptrdiff_t(j)), now});
            k = j;
            continue;
        }
        if (k + len > raw_.size()) break;
        AddFrame(std::vector<uint8_t>(raw_.begin() + ptrdiff_t(k), raw_.begin() + ptrdiff_t(k + len)), now);
        k += len;
    }
    raw_.erase(raw_.begin(), raw_.begin() + ptrdiff_t(k));
}

// Called with mutex_ held.
void THeadEmulator::AddFrame(const std::vector<uint8_t>& frame, uint64_t now) {
    const bool block = frame[0] == 0xAB;
    const bool data = IsDataFrame(frame);
    const uint8_t g = frame[1], c = frame[2];
    const bool measurement = !block && g == 0xB0 && (c == 5 || c == 21);
    // A frame that is neither data nor in one of these three groups can still be damaged or split,
    // but the acknowledgement faults and counts pass it by.
    const bool ack = !block && !data && (g == 0xB0 || g == 0xAD || g == 0xD5);
    std::vector<uint8_t> f = frame;
    FillConverterRegisters(f);
    // Every first-line data frame carries the status word (sample frames
    // too, which the program's answer to a press, command 64, switches on):
    // a press shows in all of them, or the program would read it released
    // between two measurement frames and take one press twice.
    if (!block && data && g == 0xB0 && now < triggerUntil_) {
        // The status word's high byte: the trigger bit.
        f[12] |= 0x02;
        f[15] = Crc8(f.data(), 15);
    }
    bool damaged = false;
    if (!block) {
        ++frame16Count_;
        if (faults_.CrcErrorEvery > 0 && frame16Count_ % uint64_t(faults_.CrcErrorEvery) == 0) {
            // Changes a byte the checksum covers without renewing it, so the receiver sees a
            // mismatch. It has to follow the register and trigger changes above, which would
            // otherwise repair it.
            f[14] ^= 0x5A;
            damaged = true;
        }
    }
    // Only the frame itself counts as damaged, never one put in front of it.
    auto push = [&](const std::vector<uint8_t>& bytes, bool countMeasurement, bool isDamaged, bool dropAfter) {
        if (faults_.GarbageBetweenFrames) {
            std::vector<uint8_t> junk(size_t(1 + NextRandom(4)));
            for (auto& x : junk) {
                // Bytes that open a frame are drawn again, or the receiver would take junk for the
                // start of one and swallow the real frame behind it.
                do x = uint8_t(NextRandom(256));
                while (x == 0xAA || x == 0xAB || x == 0xAC);
            }
            outbox_.push_back({junk, now});
        }
        // The counting flags travel with the last part, so a split frame is counted once, when its
        // end is written.
        TChunk tail{bytes, now, countMeasurement, data, isDamaged};
        if (faults_.SplitFrames && bytes.size() > 1) {
            // The cut moves on by one with each split: 16-byte frames are cut after byte 1, 2 and
            // so on to 15, then after byte 1 again.
            const size_t off = 1 + size_t(splitOffset_++ % (bytes.size() - 1));
            outbox_.push_back({std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(off)), now});
            tail.Bytes.assign(bytes.begin() + ptrdiff_t(off), bytes.end());
            // The queue is written in order, so a tail that is not yet due also holds back what
            // follows it.
            tail.Due = now + kSplitPauseMs;
        }
        outbox_.push_back(std::move(tail));
        if (dropAfter) outbox_.push_back({{}, now, false, false});  // an empty chunk marks the drop
    };

    if (ack) {
        ++ackCount_;
        auto every = [&](int n) { return n > 0 && ackCount_ % uint64_t(n) == 0; };
        // Loss wins over the other faults. With LoseAckEvery 2 and LateAckEvery 3, the third
        // acknowledgement is late and the sixth is lost.
        if (every(faults_.LoseAckEvery)) {
            ++stats_.AcksLost;
            return;
        }
        if (every(faults_.ForeignAckEvery)) {
            std::vector<uint8_t> foreign(16, 0);
            foreign[0] = 0xAA;
            foreign[1] = g;
            // Flipping one bit gives a command that differs from the real one, 60 becoming 124.
            // The checksum is valid, so only the command tells the receiver that the answer is not
            // its own.
            foreign[2] = uint8_t(c ^ 0x40);
            foreign[15] = Crc8(foreign.data(), 15);
            push(foreign, false, false, false);
            ++stats_.AcksForeign;
        }
        if (every(faults_.LateAckEvery)) {
            // Waits outside outbox_, so later frames overtake it. It is neither split nor preceded
            // by junk, and it is not duplicated.
            late_.push_back({f, now + uint64_t(faults_.LateAckMs), false, false, damaged});
            ++stats_.AcksLate;
            return;
        }
        push(f, false, damaged, false);
        if (every(faults_.DuplicateAckEvery)) {
            push(f, false, damaged, false);
            ++stats_.AcksDuplicated;
        }
        return;
    }
    bool dropAfter = false;
    if (data) {
        ++dataCount_;
        // Equality, not a remainder: the link drops once, after the data frame with that number,
        // and not again at its multiples.
        dropAfter = faults_.DropLinkAfterDataFrames > 0 && dataCount_ == uint64_t(faults_.DropLinkAfterDataFrames);
    }
    // A damaged measurement is left out of MeasurementFramesSent but still counts as a data frame
    // and as damaged.
    push(f, measurement && !damaged, damaged, dropAfter);
}

bool THeadEmulator::WriteAll(int fd, const uint8_t* p, size_t n) {
    int64_t waited = 0;
    while (n > 0) {
        // Without MSG_NOSIGNAL a closed peer would end the process with SIGPIPE. A pseudo-terminal
        // is not a socket, so it falls through to write.
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w < 0 && errno == ENOTSOCK) w = ::write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= size_t(w);
            continue;
        }
        if (w < 0 && (errno == EAGAIN || errno == EINTR) && waited < kWriteWaitMs) {
            pollfd pf{fd, POLLOUT, 0};
            ::poll(&pf, 1, 5);
            // Counts 5 ms for each try, however long the poll took, so one call gives up after 400
            // tries. Part of the bytes may have gone out by then.
            waited += 5;
            continue;
        }
        return false;
    }
    return true;
}

void THeadEmulator::FlushDue(uint64_t now) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (auto it = late_.begin(); it != late_.end();) {
        if (it->Due <= now) {
            it->Due = now;
            outbox_.push_back(std::move(*it));
            it = late_.erase(it);
        } else {
            ++it;
        }
    }
    // The line's speed on the head's clock: bytes beyond the budget wait.
    if (lineBytesPerSecond_ > 0) {
        const uint64_t t = machineClock_->TickCount();
        if (lineTick_ == 0) lineTick_ = t;
        // Time earns bytes: at 11520 bytes a second, 10 ms add 115.2, enough for seven 16-byte
        // frames. The cap limits the burst after a quiet spell; below 115 it would hold an AB
        // block back for ever.
        lineBudget_ = std::min(lineBudget_ + double(t - lineTick_) * lineBytesPerSecond_ / 1000.0, 256.0);
        lineTick_ = t;
    }
    while (!outbox_.empty() && outbox_.front().Due <= now) {
        if (lineBytesPerSecond_ > 0) {
            // Stops rather than looking for a smaller chunk, which would break the order of the
            // bytes.
            if (lineBudget_ < double(outbox_.front().Bytes.size())) break;
            lineBudget_ -= double(outbox_.front().Bytes.size());
        }
        TChunk chunk = std::move(outbox_.front());
        outbox_.pop_front();
        if (chunk.Bytes.empty()) {
            // CloseLinkFds locks mutex_ itself. The loop looks at the queue afresh afterwards, as
            // it may have changed meanwhile.
            lock.unlock();
            CloseLinkFds();
            lock.lock();
            continue;
        }
        // The chunk has left the queue already, so with no link open its bytes are lost. Terminal
        // and TCP client both get it, and it is counted once if either took all of it.
        bool written = false;
        if (ptyMaster_ >= 0) written |= WriteAll(ptyMaster_, chunk.Bytes.data(), chunk.Bytes.size());
        int c = tcpClient_;
        if (c >= 0) written |= WriteAll(c, chunk.Bytes.data(), chunk.Bytes.size());
        if (written && chunk.Measurement) ++stats_.MeasurementFramesSent;
        if (written && chunk.Data) ++stats_.DataFramesSent;
        if (written && chunk.Damaged) ++stats_.FramesDamaged;
    }
}

// Bytes received over the links since the last ClearCommandLog, in order of arrival. Clearing
// leaves CommandBytesReceived and the commands still waiting untouched.
std::vector<uint8_t> THeadEmulator::CommandLog() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commandLog_;
}

void THeadEmulator::ClearCommandLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    commandLog_.clear();
}

}  // namespace qmx::test
