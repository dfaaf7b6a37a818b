#include "link/head_simulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "link/frames.h"
#include "link/link_state.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

std::array<uint8_t, 16> MakeFrame(uint8_t group, uint8_t command, const uint8_t* data, size_t n) {
    std::array<uint8_t, 16> f{};
    f[0] = 0xAA;
    f[1] = group;
    f[2] = command;
    std::copy_n(data, std::min<size_t>(n, 12), f.begin() + 3);
    f[15] = Crc8(f.data(), 15);
    return f;
}

std::array<uint8_t, 16> MakeFrame(uint8_t group, uint8_t command, const std::vector<uint8_t>& data) {
    return MakeFrame(group, command, data.data(), data.size());
}

// Data bytes 3..14 with the status word at 12..13 and the level at 14;
// built in place, as the data passes make frames a thousand times a second.
TSimulatorFrameData WithStatus(TSimulatorFrameData d, uint16_t status, uint8_t level) {
    d[9] = uint8_t(status >> 8);
    d[10] = uint8_t(status);
    d[11] = level;
    return d;
}

constexpr int kDynamicFramesPerPass = 50;
// A reader runs the passes of active streams, except the dynamic stream's,
// which wait for room in the queue the reader empties.
bool ReaderMayRunPasses(uint8_t streams) { return streams != 0 && (streams & ssDynamic) == 0; }
// The next pass after a pass's second half.
constexpr uint64_t kNextPassAfterMs = 1;
constexpr int kSampleTableEnd = kCircularityPoints - 1;
constexpr int kMaxStartPoint = 1000000;
constexpr int kMaxNoise = 1000000;

}  // namespace

uint16_t SimulatedStatusWord(const TSimulatorControls& c) {
    uint16_t w = 0;
    if (c.Stabilized) w |= 0x0001;
    if (c.StabilizationWarning) w |= 0x0800;
    if (c.HeadOn) w |= 0x1000;
    bool overspeed = c.OverspeedAndLowSignal ? true : c.Overspeed;
    bool signal = c.OverspeedAndLowSignal ? false : c.SignalOk;
    if (overspeed) w |= 0x0100;
    if (signal) w |= 0x0008;
    return w;
}

void SetOverspeedAndLowSignal(TSimulatorControls& c, bool ticked) {
    c.OverspeedAndLowSignal = ticked;
    if (ticked) {
        c.Overspeed = false;
        c.SignalOk = true;
    }
}

TRandomSource MakeDefaultRandomSource() {
    auto gen = std::make_shared<std::mt19937>(std::random_device{}());
    return [gen](int range) {
        if (range <= 0) return 0;
        return std::uniform_int_distribution<int>(0, range - 1)(*gen);
    };
}

int SimulatorEditValue(const std::string& text) {
    int64_t v = 0;
    if (!TryStrToInt(text, v) || v < INT32_MIN || v > INT32_MAX) return 0;
    return int(v);
}

TCircularityTables BuildCircularityTables(int startPoint, int noise, const TRandomSource& random) {
    // Extended precision as the tables were always computed with.
    using real = long double;
    const int n = kCircularityPoints;
    const int s = std::clamp(startPoint, -kMaxStartPoint, kMaxStartPoint);
    noise = std::clamp(noise, 0, kMaxNoise);
    const real step = real(720) / n * (real(3.14159265358979323846264338327950288L) / 180);
    // Each point's sine is the next point's previous one: computed once,
    // the same value either way.
    real previous = std::sin(real(std::min(s, 0)) * step);
    int64_t at = std::min(s, 0);
    auto delta = [&](int64_t i) {
        if (i - 1 != at) previous = std::sin(real(i - 1) * step);
        const real current = std::sin(real(i) * step);
        const int64_t d = int64_t(std::trunc((current - previous) * 10000));
        previous = current;
        at = i;
        return d;
    };
    TCircularityTables t;
    t.Chart.reserve(n);
    int64_t sum = 0;
    for (int64_t i = 1; i <= s; ++i) sum += delta(i);
    for (int64_t i = int64_t(s) + 1; i <= int64_t(s) + n; ++i) {
        int64_t d = delta(i);
        sum += d;
        int r = (noise > 0 && random) ? random(noise) : 0;
        int64_t nz = int64_t(std::trunc(real(r) / 100 * 1000));
        t.Chart.emplace_back(int(i - s), int(sum + nz));
        t.Forward[size_t(i - s - 1)] = int32_t(d + nz);
        t.Backward[size_t(n + s - i)] = int32_t(d + nz);
    }
    return t;
}

// ---- data thread ----------------------------------------------------------------

void TSymulacjaDataThread::Execute() {
    while (!Terminated() && !simulator_.StopRequested()) simulator_.RunDataThreadStep();
}

// ---- simulator -------------------------------------------------------------------

THeadSimulator::THeadSimulator(TLinkState& state, IClock& clock, TRandomSource random)
    : state_(state), clock_(clock), random_(random ? std::move(random) : MakeDefaultRandomSource()) {
    statusWord_ = SimulatedStatusWord(controls_);
}

const TCircularityTables& THeadSimulator::TablesLocked() const {
    if (!tablesMade_) {
        // Without noise the random source is never asked.
        tables_ = BuildCircularityTables(0, 0, {});
        tablesMade_ = true;
    }
    return tables_;
}

THeadSimulator::~THeadSimulator() { StopDataThread(); }

std::vector<uint8_t> THeadSimulator::Greeting() {
    std::vector<uint8_t> g;
    for (int k = 0; k < 5; ++k) {
        g.push_back(0x0D);
        g.push_back(0x0A);
    }
    g.push_back(0x00);
    g.push_back(0x09);
    g.push_back(kSimulatedVariant);
    for (int shift = 24; shift >= 0; shift -= 8) g.push_back(uint8_t(kSimulatedSerialNumber >> shift));
    return g;
}

bool THeadSimulator::Start() {
    StopDataThread();
    if (OnWindowVisible) OnWindowVisible(true);
    bool ok = true;
    {
        std::lock_guard<std::mutex> lock(threadMutex_);
        stopFlag_ = false;
        {
            std::lock_guard<std::mutex> pass(passMutex_);
            due_ = clock_.TickCount();
            nextBurst_ = due_;
            passOpen_ = false;
        }
        try {
            thread_ = std::make_unique<TSymulacjaDataThread>(*this);
            thread_->Start();
            passesRunning_ = true;
        } catch (...) {
            thread_.reset();
            ok = false;
        }
    }
    if (!ok && OnError) OnError("Błąd utworzenia wątku symulatora!");
    QueueRaw(Greeting());
    return ok;
}

void THeadSimulator::Stop() {
    StopDataThread();
    if (OnWindowVisible) OnWindowVisible(false);
}

void THeadSimulator::StopDataThread() {
    std::lock_guard<std::mutex> lock(threadMutex_);
    stopFlag_ = true;
    passesRunning_ = false;
    passWake_.SetEvent();
    if (thread_) {
        thread_->TerminateAndWait();
        thread_.reset();
    }
}

bool THeadSimulator::DataThreadRunning() const {
    std::lock_guard<std::mutex> lock(threadMutex_);
    return thread_ && !thread_->Finished();
}

size_t THeadSimulator::QueuedBytes() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size();
}

size_t THeadSimulator::Read(uint8_t* buffer, size_t count) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    size_t n = std::min(count, queue_.size());
    if (n == 0) return 0;
    std::memcpy(buffer, queue_.data(), n);
    queue_.erase(queue_.begin(), queue_.begin() + ptrdiff_t(n));
    return n;
}

void THeadSimulator::ClearQueue() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.clear();
}

void THeadSimulator::Enqueue(const uint8_t* bytes, size_t n) {
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        wasEmpty = queue_.empty();
        queue_.insert(queue_.end(), bytes, bytes + n);
    }
    // The reader waits only on an empty queue, so only the first bytes
    // into one need to wake it.
    if (wasEmpty) queued_.SetEvent();
}

void THeadSimulator::WaitForData(int64_t timeoutMs, int64_t pauseMs, int64_t readGapMs) {
    // A wake-up asked for from here on ends the wait (the counter is looked
    // at after each reset of the event, so none falls between the two).
    const uint64_t wakes = wakes_.load();
    const uint64_t start = clock_.TickCount();
    const uint64_t deadline = start + uint64_t(std::max<int64_t>(timeoutMs, 0));
    const uint64_t earliest = start + uint64_t(std::max<int64_t>(pauseMs, 0));
    bool ranBurst = false;  // the bytes held are this wait's own pass's
    for (;;) {
        bool input = false;
        {
            // Reset under the queue's lock: bytes queued after the test set
            // the event again, so none wait out the time-out. Over a full
            // queue it is set only by a wake-up.
            std::lock_guard<std::mutex> lock(queueMutex_);
            input = !queue_.empty();
            queued_.ResetEvent();
        }
        if (wakes_.load() != wakes) return;
        const uint64_t now = clock_.TickCount();
        // Only a reader that waits until the burst's time runs it: a shorter
        // wait would leave it to no one. A caller that reads no sooner than
        // the next pass after a pass's second half runs the two together,
        // that half a millisecond late: its bytes are the same (taken when
        // its pass began) and would be read no sooner, and the next pass
        // keeps its time.
        const bool joinHalves = passOpen_ && readGapMs > int64_t(kNextPassAfterMs);
        const uint64_t burst = nextBurst_ + (joinHalves ? kNextPassAfterMs : 0);
        const bool runsBurst = passesRunning_ && burst <= deadline && ReaderMayRunPasses(streams_);
        if (input && now >= earliest) {
            // After a pass, a burst due within the caller's least time
            // between reads is waited for (or run, when due), so its bytes
            // come with these in one read (the sample stream's pass ends a
            // millisecond before the next one starts). Bytes from elsewhere
            // (a reply) are not held.
            if (!ranBurst || !runsBurst || burst >= now + uint64_t(std::max<int64_t>(readGapMs, 0))) return;
        }
        if (now >= deadline) return;
        if (runsBurst && burst <= now) {
            // The data thread may be running passes: then their bytes come from it.
            std::unique_lock<std::mutex> pass(passMutex_, std::try_to_lock);
            if (!pass.owns_lock() || stopFlag_ || clock_.TickCount() < nextBurst_) return;
            readerWaitMs_ = clock_.TickCount();
            passByReader_ = true;
            RunBurstLocked(joinHalves && passOpen_);
            passByReader_ = false;
            ranBurst = true;
            continue;
        }
        // Until the pause has passed (input waiting), the burst's time or
        // the time-out; bytes into an empty queue and a wake-up end it.
        uint64_t until = deadline;
        if (input && now < earliest) until = std::min(until, earliest);
        if (runsBurst) {
            until = std::min(until, burst);
            // From the time it will run the burst (a joined second half
            // runs after its own time), so the data thread leaves it alone.
            readerWaitMs_ = until;
        }
        clock_.WaitForEvent(queued_, int64_t(until - now));
    }
}

bool THeadSimulator::ReaderRunsPasses() const {
    return passesRunning_ && ReaderMayRunPasses(streams_) &&
        clock_.TickCount() <= readerWaitMs_ + uint64_t(2 * kSimulatorWakeMs);
}

void THeadSimulator::RunDataThreadStep() {
    // Reset before the streams are looked at: a stream started from here on
    // ends the wait at once.
    passWake_.ResetEvent();
    {
        // A burst the reader has run is no longer due; one it has missed by
        // half the interval is run here (one it is about to run is left to it).
        const uint64_t slack = ReaderRunsPasses() ? uint64_t(kSimulatorWakeMs / 2) : 0;
        std::lock_guard<std::mutex> lock(passMutex_);
        if (clock_.TickCount() >= nextBurst_ + slack) RunBurstLocked();
    }
    const uint64_t now = clock_.TickCount(), burst = nextBurst_;
    const int64_t waitMs = ReaderRunsPasses() ? kSimulatorDrivenWakeMs : burst > now ? int64_t(burst - now) : 0;
    clock_.WaitForEvent(passWake_, waitMs);
}

int64_t THeadSimulator::RunBurstLocked(bool joinNextPass) {
    uint64_t now = clock_.TickCount();
    if (passOpen_) {
        // The pass's second half, after the sample stream's pause; the next
        // pass a millisecond after it (after its time, when run late to be
        // joined with that pass: then that pass runs now too).
        const uint64_t halfTime = nextBurst_;
        FinishPassLocked();
        now = clock_.TickCount();
        due_ = (joinNextPass ? std::min(now, halfTime) : now) + kNextPassAfterMs;
        nextBurst_ = due_;
        if (!joinNextPass || due_ > now) return int64_t(kNextPassAfterMs);
    }
    // A stall (a loaded machine, a full queue) is not made up in a burst.
    if (now > due_ + kSimulatorWakeMs) due_ = now - kSimulatorWakeMs;
    bool paced = false;
    for (int64_t passes = 0; due_ <= now && passes <= kSimulatorWakeMs && !stopFlag_; ++passes) {
        const uint64_t start = clock_.TickCount();
        if (BeginPassLocked()) {
            // The sample frame ends the pass kSamplePauseMs after its first half.
            nextBurst_ = clock_.TickCount() + uint64_t(kSamplePauseMs);
            return kSamplePauseMs;
        }
        now = clock_.TickCount();
        paced = now - start >= 2;
        due_ = paced ? now + 1 : due_ + 1;
    }
    const int64_t waitMs = paced ? int64_t(due_ - now) : std::max<int64_t>(int64_t(due_ - now), kSimulatorWakeMs);
    nextBurst_ = now + uint64_t(waitMs);
    return waitMs;
}

bool THeadSimulator::WaitForRoom(int64_t limitMs, bool dataThread) {
    const int64_t stepMs = dataThread ? 1 : 3;
    int64_t waited = 0;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            if (queue_.size() <= kSimulatorQueueCap) return true;
        }
        if (dataThread && stopFlag_) return false;
        if (limitMs >= 0 && waited >= limitMs) return false;
        clock_.Sleep(stepMs);
        waited += stepMs;
    }
}

void THeadSimulator::QueueFrame(uint8_t group, uint8_t command, const std::vector<uint8_t>& data) {
    auto f = MakeFrame(group, command, data);
    Enqueue(f.data(), f.size());
}

void THeadSimulator::QueueRaw(const std::vector<uint8_t>& bytes) { Enqueue(bytes.data(), bytes.size()); }

void THeadSimulator::QueueData(const uint8_t* bytes, size_t n) {
    if (!WaitForRoom(passByReader_ ? 0 : dataWaitMs_.load(), true)) {
        ++droppedData_;
        return;
    }
    Enqueue(bytes, n);
}

void THeadSimulator::QueueDataFrame(uint8_t group, uint8_t command, const TSimulatorFrameData& data) {
    auto f = MakeFrame(group, command, data.data(), data.size());
    QueueData(f.data(), f.size());
}

int THeadSimulator::Write(const uint8_t* data, size_t count) {
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (!WaitForRoom(writeWaitMs_, false)) return 0;
    for (size_t k = 0; k < count; ++k) {
        uint8_t b = data[k];
        if (cmdLen_ == 0 && b != 0xAA) continue;
        cmd_[cmdLen_++] = b;
        if (cmdLen_ < cmd_.size()) continue;
        if (Crc8(cmd_.data(), cmd_.size()) == 0) {
            AnswerFrame(cmd_.data());
            cmdLen_ = 0;
        } else {
            // Resynchronise on the next start byte inside the rejected frame.
            size_t j = 1;
            while (j < cmd_.size() && cmd_[j] != 0xAA) ++j;
            std::copy(cmd_.begin() + ptrdiff_t(j), cmd_.end(), cmd_.begin());
            cmdLen_ = cmd_.size() - j;
        }
    }
    return int(count);
}

void THeadSimulator::AnswerFrame(const uint8_t* frame) {
    const uint8_t group = frame[1];
    const uint8_t cmd = frame[2];
    std::vector<uint8_t> out;
    auto reply = [&](uint8_t g, uint8_t c, const std::vector<uint8_t>& d) {
        auto f = MakeFrame(g, c, d);
        out.insert(out.end(), f.begin(), f.end());
    };
    auto ack = [&] { reply(group, cmd, {}); };
    auto on = [&](uint8_t bit) {
        // A paced stream is the data thread's, however long it sleeps.
        if ((streams_.fetch_or(bit) & bit) == 0) passWake_.SetEvent();
    };
    auto off = [&](uint8_t bit) { streams_ &= uint8_t(~bit); };
    auto tableBlocks = [&](int blocks, const std::vector<uint8_t>& d) {
        for (int i = 0; i < blocks; ++i) {
            std::vector<uint8_t> data = d;
            data.resize(12, 0);
            data[11] = uint8_t(8 * i);
            reply(group, cmd, data);
        }
    };
    const uint8_t s0 = uint8_t(kSimulatedSerialNumber >> 24), s1 = uint8_t(kSimulatedSerialNumber >> 16),
                  s2 = uint8_t(kSimulatedSerialNumber >> 8), s3 = uint8_t(kSimulatedSerialNumber);

    if (group == 0xB0) {
        switch (cmd) {
            case 50:
                ack();
                on(ssMeasurement);
                break;
            case 51:
                ack();
                off(ssMeasurement);
                break;
            case 52:
                ack();
                on(ssVelocity);
                break;
            case 53:
                ack();
                off(ssVelocity);
                break;
            case 56: reply(group, cmd, {s0, s1, s2, s3, 0, 0, kSimulatedVariant}); break;
            case 57:
            case 58:
            case 59:
                // Mode commands: the head goes on measuring (every page entry
                // sends 58, a further positioning cycle sends no 50 after it).
                ack();
                streams_ &= ssMeasurement;
                break;
            case 60:
                ack();
                streams_ = 0;
                break;
            case 61:
            case 63:
            case 64:
            case 65:
            case 66: {
                std::lock_guard<std::mutex> lock(tableMutex_);
                if (playback_ != 0 && tablePosition_ > 0) ++rewinds_;
                tablePosition_ = 0;
            }
                ack();
                on(ssSample);
                break;
            case 67:
                ack();
                off(ssSample);
                break;
            case 70:
            case 121:
                ack();
                on(ssMeteo);
                break;
            case 72: {
                // Zeroing: the meteo station goes on reporting (every entry
                // zeroes after switching it on).
                ack();
                distance_ = 0;
                std::lock_guard<std::mutex> lock(motionMutex_);
                motionZero_ = lastMotion_.Count;
                ++zeroings_;
                break;
            }
            case 80:
            case 81:
            case 82: reply(0x0D, 0x0A, {0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x01, 0x09}); break;
            case 83: reply(group, cmd, {0xAA, 0xBB}); break;
            case 86:
            case 87:
            case 88:
                ack();
                on(ssXY);
                break;
            case 89:
                ack();
                off(ssXY);
                break;
            case 93:
                ack();
                on(ssXYZ);
                break;
            case 94:
                ack();
                off(ssXYZ);
                break;
            // Sensor tables: 16 blocks; meteo tables: 24 blocks.
            case 95:
            case 96:
            case 97: tableBlocks(16, {0x00, 0x15, 0x00, 0x15, 0x00, 0x15, 0x00, 0x15}); break;
            case 98:
            case 99: tableBlocks(24, std::vector<uint8_t>(8, 0x20)); break;
            case 100:
            case 101:
            case 102:
            case 103:
            case 104:
            case 109:
            case 110:
            case 255: reply(group, cmd, {0xEF, 0xFF}); break;
            case 122:
                ack();
                off(ssMeteo);
                break;
            case 127:  // the wireless station asked again
                ack();
                on(ssMeteo);
                break;
            // Commands a head takes without data of its own in the answer:
            // the stabilisation warning cleared, the head on and off, the
            // second line's offsets, amplitudes and phase, the vibrometer's
            // range, dead time and threshold.
            case 144:
            case 145:
            case 146:
            case 165:
            case 166:
            case 182:
            case 183:
            case 184:
            case 185: ack(); break;
            case 174:
                ack();
                on(ssDynamic);
                break;
            case 175:
                ack();
                off(ssDynamic);
                break;
            default: reply(group, 0, {}); break;
        }
    } else if (group == 0xAD) {
        switch (cmd) {
            case 1: {
                // The converter's channels for the service chart, a little noisy,
                // the fifth value and a steady state (4: stable, measuring).
                const auto u16 = [](int v) { return std::array<uint8_t, 2>{uint8_t(v >> 8), uint8_t(v)}; };
                std::vector<uint8_t> d;
                for (const int v : {2000 + RandomBelow(60), 1500 + RandomBelow(120), 3000 + RandomBelow(40),
                                    3300 + RandomBelow(30), 800 + RandomBelow(80)})
                    for (const uint8_t b : u16(v)) d.push_back(b);
                d.push_back(0x02);
                d.push_back(4);
                reply(group, cmd, d);
                break;
            }
            case 15: {
                constexpr uint32_t w = kSimulatedVacuumWavelength;
                reply(group, cmd, {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), 0, 0, 0, 0, 0, 0});
                break;
            }
            case 17:
            case 18: reply(group, cmd, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0xAA, 0xBB}); break;
            case 21: reply(group, cmd, {0x00, 0xB4, 0xCC, 0xDD, 0xEE, 0xFF, 0xAA, 0xBB}); break;
            case 44: reply(group, cmd, {s0, s1, s2, s3}); break;
            case 46: reply(group, cmd, {0xDE, 0xAD}); break;
            default: ack(); break;
        }
    } else if (group == 0xD5) {
        if (cmd == 3) reply(group, cmd, {0xDE, 0xAD});
        else ack();
    }
    if (!out.empty()) Enqueue(out.data(), out.size());
}

int THeadSimulator::RandomBelow(int range) {
    std::lock_guard<std::mutex> lock(randomMutex_);
    return random_(range);
}

void THeadSimulator::SetControls(const TSimulatorControls& c) {
    std::lock_guard<std::mutex> lock(controlsMutex_);
    controls_ = c;
    statusWord_ = SimulatedStatusWord(c);
}

TSimulatorControls THeadSimulator::Controls() const {
    std::lock_guard<std::mutex> lock(controlsMutex_);
    return controls_;
}

void THeadSimulator::SetMotionSource(TMotionSource source) {
    std::lock_guard<std::mutex> lock(motionMutex_);
    motion_ = std::move(source);
    lastMotion_ = {};
    motionZero_ = 0;
}

void THeadSimulator::SetDistancePosition(int position) { distance_ = std::clamp(position, -450, 450) * 1000; }

void THeadSimulator::SetCircularity(int startPoint, int noise) {
    TCircularityTables t;
    {
        std::lock_guard<std::mutex> lock(randomMutex_);
        t = BuildCircularityTables(startPoint, noise, random_);
    }
    std::lock_guard<std::mutex> lock(tableMutex_);
    tables_ = std::move(t);
    tablesMade_ = true;
}

void THeadSimulator::SetCircularityTables(const TCircularityTables& tables) {
    std::lock_guard<std::mutex> lock(tableMutex_);
    tables_ = tables;
    tablesMade_ = true;
}

TCircularityTables THeadSimulator::CircularityTables() const {
    std::lock_guard<std::mutex> lock(tableMutex_);
    return TablesLocked();
}

void THeadSimulator::StartPlayback() {
    std::lock_guard<std::mutex> lock(tableMutex_);
    playback_ = lastBackward_ ? 1 : 2;
    lastBackward_ = !lastBackward_;
    tablePosition_ = 0;
}

int THeadSimulator::Playback() const {
    std::lock_guard<std::mutex> lock(tableMutex_);
    return playback_;
}

int THeadSimulator::TablePosition() const {
    std::lock_guard<std::mutex> lock(tableMutex_);
    return tablePosition_;
}

void THeadSimulator::RunDataPass() {
    std::lock_guard<std::mutex> lock(passMutex_);
    if (!BeginPassLocked()) return;
    clock_.Sleep(kSamplePauseMs);
    FinishPassLocked();
}

bool THeadSimulator::BeginPassLocked() {
    // A reader's pass leaves the dynamic stream, paced by the queue's room,
    // to the data thread.
    const uint8_t streams = passByReader_ ? uint8_t(streams_ & ~ssDynamic) : streams_.load();
    const uint16_t status = statusWord_;
    const bool znr = state_.ZnrHead;
    bool moving = false;
    TSimulatedMotion motion;
    int32_t zero = 0;
    {
        std::lock_guard<std::mutex> lock(motionMutex_);
        if (motion_) {
            lastMotion_ = motion_(clock_.TickCount());
            motion = lastMotion_;
            zero = motionZero_;
            moving = true;
        }
    }

    if (streams & ssMeasurement) {
        const int32_t d = moving ? int32_t(uint32_t(motion.Count) - uint32_t(zero)) : distance_.load();
        TSimulatorFrameData data{};
        size_t k = 0;
        if (znr) {
            // The second head line's count fills bytes 3..9 (56 bits).
            const int64_t v = d;
            for (int shift = 48; shift >= 0; shift -= 8) data[k++] = uint8_t(uint64_t(v) >> shift);
        } else {
            for (int shift = 24; shift >= 0; shift -= 8) data[k++] = uint8_t(uint32_t(d) >> shift);
        }
        QueueDataFrame(0xB0, znr ? 21 : 5, WithStatus(data, status, 255));
    }
    if (streams & ssVelocity) {
        TSimulatorFrameData data{};
        data[3] = uint8_t(RandomBelow(30));
        QueueDataFrame(0xB0, znr ? 22 : 6, WithStatus(data, status, 255));
    }
    pass_ = {streams, status, moving, motion};
    if (streams & ssSample) {
        passOpen_ = true;
        return true;
    }
    FinishPassLocked();
    return false;
}

void THeadSimulator::FinishPassLocked() {
    const uint8_t streams = pass_.Streams;
    const uint16_t status = pass_.Status;
    const bool moving = pass_.Moving;
    const TSimulatedMotion motion = pass_.Motion;
    passOpen_ = false;
    if (streams & ssSample) {
        TSimulatorFrameData data{};
        {
            std::lock_guard<std::mutex> lock(tableMutex_);
            if (tablePosition_ >= kSampleTableEnd) playback_ = 0;
            for (int k = 0; k < 4; ++k) {
                int32_t v = 0;
                if (playback_ != 0 && tablePosition_ < kCircularityPoints) {
                    const TCircularityTables& tables = TablesLocked();
                    v = playback_ == 1 ? tables.Forward[size_t(tablePosition_)]
                                       : -tables.Backward[size_t(tablePosition_)];
                    ++tablePosition_;
                }
                data[size_t(1 + 2 * k)] = uint8_t(v);
                data[size_t(2 + 2 * k)] = uint8_t(v >> 8);
            }
        }
        QueueDataFrame(0xB0, 9, WithStatus(data, status, 255));
    }
    if (streams & ssDynamic) {
        // Real 115-byte block frames: forty 22-bit samples of the count.
        const int32_t v = std::clamp<int32_t>(distance_, -(1 << 21), (1 << 21) - 1);
        const uint32_t u = uint32_t(v) & 0x3FFFFF;
        std::array<uint8_t, 115> f{};
        f[0] = 0xAB;
        f[1] = 255;
        f[2] = 23;
        f[3] = uint8_t(status >> 8);
        f[4] = uint8_t(status);
        for (int g = 0; g < 10; ++g) {
            // Four samples of 22 bits, most significant bit first, in 11 bytes.
            uint8_t* p = f.data() + 5 + 11 * g;
            int pos = 0;
            for (int k = 0; k < 4; ++k)
                for (int b = 21; b >= 0; --b, ++pos)
                    if ((u >> b) & 1) p[pos / 8] |= uint8_t(0x80 >> (pos % 8));
        }
        for (int k = 0; k < kDynamicFramesPerPass && !stopFlag_; ++k) QueueData(f.data(), f.size());
    }
    if (streams & ssMeteo) {
        const int i = meteoSensor_;
        meteoSensor_ = (meteoSensor_ + 1) % 5;
        const uint16_t raw = SimulatedMeteoRaw(i);
        QueueDataFrame(
            0xB0, 10,
            WithStatus({uint8_t(i), uint8_t(raw >> 8), uint8_t(raw), kSimulatedHumidity, 0x64, 0xC8}, status, 0));
    }
    if (streams & ssXY) {
        const uint8_t x0 = moving ? uint8_t(uint16_t(motion.BeamX) >> 8) : 2;
        const uint8_t x1 = moving ? uint8_t(motion.BeamX) : uint8_t(RandomBelow(256));
        const uint8_t y0 = moving ? uint8_t(uint16_t(motion.BeamY) >> 8) : 1;
        const uint8_t y1 = moving ? uint8_t(motion.BeamY) : uint8_t(RandomBelow(256));
        QueueDataFrame(0xD5, 1, WithStatus({0xF5, 0xDC, 0x0F, 0xE8, x0, x1, y0, y1, 100}, status, 255));
    }
    if (streams & ssXYZ) {
        QueueDataFrame(0xD5, 2,
                       WithStatus({6, uint8_t(RandomBelow(256)), 3, uint8_t(RandomBelow(256)), 2,
                                   uint8_t(RandomBelow(256)), 1, uint8_t(RandomBelow(256)), 100},
                                  status, 255));
    }
}

}  // namespace qmx
