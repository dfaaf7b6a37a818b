// Receive side throughput: the splitter and parsers on a realistic mix of a
// second-line head's frames (measurement and meteo replies, beam-position
// frames, acknowledgements, 115- and 22-byte sample blocks) with 1 % of the
// replies damaged, fed in the receive thread's passes (kReceiveChunkBytes).
//
// Counters: bytes/s (MB/s), frames/s, allocations per frame (counted by the
// replaced global operator new below; this file only). The line rate of
// 3 Mbaud is about 0.3 MB/s.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "link/frame_parser.h"
#include "link/frames.h"
#include "link/link_state.h"
#include "link/receive_thread.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/threads.h"

namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

// The replacements below pair malloc with free themselves; GCC cannot see
// that through inlined standard containers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace qmx {
namespace {

// Runs every hand-over at once, as the window thread would.
class TDirectDispatcher : public IDispatcher {
public:
    using IDispatcher::Synchronize;
    bool Synchronize(const TCancelToken&, std::function<void()> fn) override {
        fn();
        return true;
    }
    void Post(std::function<void()> fn) override { fn(); }
    void PostMessage(int) override {}
    using IDispatcher::LocalWait;
    int LocalWait(const std::set<int>&, int64_t) override { return 0; }
    bool IsWindowThread() const override { return true; }
};

using Bytes = std::vector<uint8_t>;

Bytes Reply(uint8_t group, uint8_t cmd, std::mt19937& rng) {
    Bytes f(16);
    f[0] = 0xAA;
    f[1] = group;
    f[2] = cmd;
    for (size_t k = 3; k < 15; ++k) f[k] = static_cast<uint8_t>(rng());
    f[15] = Crc8(f.data(), 15);
    return f;
}

struct TMix {
    Bytes stream;
    size_t frames = 0;
};

TMix MakeMix(size_t frames, uint32_t seed) {
    std::mt19937 rng(seed);
    TMix m;
    m.frames = frames;
    for (size_t k = 0; k < frames; ++k) {
        const unsigned r = rng() % 100;
        Bytes f;
        if (r < 30) {
            f = Reply(0xB0, 21, rng);  // measurement
        } else if (r < 35) {
            f = Reply(0xB0, 10, rng);  // wireless meteo
        } else if (r < 38) {
            f = Reply(0xD5, 1, rng);  // beam position
        } else if (r < 40) {
            f = Reply(0xB0, static_cast<uint8_t>(50 + rng() % 40), rng);  // acknowledgements
        } else if (r < 70) {
            f.assign(115, 0);  // dynamic block
            f[0] = 0xAB;
            f[1] = static_cast<uint8_t>(rng());
            f[2] = 23;
            for (size_t i = 3; i < 115; ++i) f[i] = static_cast<uint8_t>(rng());
        } else if (r < 99) {
            f.assign(22, 0);  // second-line sample frame
            f[0] = 0xAC;
            f[2] = rng() % 2 ? 9 : 13;
            for (size_t i = 3; i < 22; ++i) f[i] = static_cast<uint8_t>(rng());
        } else {
            f = Reply(0xB0, 21, rng);  // damaged in transit
            f[3 + rng() % 12] ^= static_cast<uint8_t>(1 + rng() % 255);
        }
        m.stream.insert(m.stream.end(), f.begin(), f.end());
    }
    return m;
}

void Run(benchmark::State& bs, bool monitor) {
    TLinkState state;
    state.ZnrHead = true;
    TFakeClock clock;
    TDirectDispatcher dispatcher;
    TReceiveDisplay display;
    std::atomic<uint64_t> sink{0};
    display.ShowCrcErrorCount = [&](int32_t n) { sink += static_cast<uint64_t>(n); };
    display.LogReceivedFrame = [&](const std::string& s) { sink += s.size(); };
    TReceiveMonitorFlags flags;
    flags.Monitor = monitor;
    flags.Data = monitor;
    TAcquisitionState acquisition;
    TCancelToken cancel;
    TFrameParser parser(TReceiveContext{state, dispatcher, clock, display, flags, acquisition}, cancel);

    const TMix mix = MakeMix(20000, 42);
    // Warm up (reused text buffers reach their size).
    parser.AnalizujStrumien(mix.stream.data(), static_cast<int>(std::min<size_t>(mix.stream.size(), kMaxSplitBytes)));

    uint64_t frames = 0;
    const uint64_t allocBefore = g_allocations.load();
    for (auto _ : bs) {
        for (size_t pos = 0; pos < mix.stream.size(); pos += kReceiveChunkBytes) {
            const size_t n = std::min<size_t>(kReceiveChunkBytes, mix.stream.size() - pos);
            parser.AnalizujStrumien(mix.stream.data() + pos, static_cast<int>(n));
        }
        // The measurements take their samples.
        state.FftSamples.Reset();
        state.DynamicSamples.Reset();
        frames += mix.frames;
    }
    const uint64_t allocs = g_allocations.load() - allocBefore;
    bs.SetBytesProcessed(static_cast<int64_t>(bs.iterations() * mix.stream.size()));
    bs.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    bs.counters["allocs/frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
    bs.counters["crc_errors"] = state.CrcErrorCount.load();
    benchmark::DoNotOptimize(sink.load());
}

void BM_SplitAndParse_MonitorOff(benchmark::State& bs) { Run(bs, false); }
void BM_SplitAndParse_MonitorOn(benchmark::State& bs) { Run(bs, true); }

BENCHMARK(BM_SplitAndParse_MonitorOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitAndParse_MonitorOn)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmx
