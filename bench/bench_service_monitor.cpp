// The frame monitor's cost on the receive thread: the splitter and parsers
// on the head-link benchmark's frame mix (a second-line head's measurement
// and meteo replies, beam-position frames, acknowledgements, 115- and
// 22-byte sample blocks, 1 % damaged replies) with the monitor logging every
// frame (every filter on, both logs open, lines going to "in.xor" through the
// logs' writer) against the monitor off, in the same run.
//
// Counters: frames/s of the receive thread; line_rate_x = that rate over the
// frame rate of a 3 Mbaud line (10 bits a byte) carrying the same mix. The
// goal is at least 10 with the monitor logging.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <vector>

#include "core/settings.h"
#include "link/frame_parser.h"
#include "link/frames.h"
#include "link/link_state.h"
#include "link/receive_thread.h"
#include "modes/service/service_logs.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/threads.h"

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

// The head-link benchmark's mix (bench_frame_parser), same seed.
TMix MakeMix(size_t frames, uint32_t seed) {
    std::mt19937 rng(seed);
    TMix m;
    m.frames = frames;
    for (size_t k = 0; k < frames; ++k) {
        const unsigned r = rng() % 100;
        Bytes f;
        if (r < 30) {
            f = Reply(0xB0, 21, rng);
        } else if (r < 35) {
            f = Reply(0xB0, 10, rng);
        } else if (r < 38) {
            f = Reply(0xD5, 1, rng);
        } else if (r < 40) {
            f = Reply(0xB0, static_cast<uint8_t>(50 + rng() % 40), rng);
        } else if (r < 70) {
            f.assign(115, 0);
            f[0] = 0xAB;
            f[1] = static_cast<uint8_t>(rng());
            f[2] = 23;
            for (size_t i = 3; i < 115; ++i) f[i] = static_cast<uint8_t>(rng());
        } else if (r < 99) {
            f.assign(22, 0);
            f[0] = 0xAC;
            f[2] = rng() % 2 ? 9 : 13;
            for (size_t i = 3; i < 22; ++i) f[i] = static_cast<uint8_t>(rng());
        } else {
            f = Reply(0xB0, 21, rng);
            f[3 + rng() % 12] ^= static_cast<uint8_t>(1 + rng() % 255);
        }
        m.stream.insert(m.stream.end(), f.begin(), f.end());
    }
    return m;
}

void Run(benchmark::State& bs, bool monitor) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qmx_bench_monitor_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    TMonitorLogs logs;
    if (monitor && !logs.Open(dir.string() + "/")) {
        bs.SkipWithError("logs not created");
        return;
    }

    TLinkState state;
    state.ZnrHead = true;
    TFakeClock clock;
    TDirectDispatcher dispatcher;
    TReceiveDisplay display;
    std::atomic<uint64_t> sink{0};
    display.ShowCrcErrorCount = [&](int32_t n) { sink += static_cast<uint64_t>(n); };
    display.LogReceivedFrame = [&](const std::string& s) { logs.LogReceivedFrame(s); };
    TReceiveMonitorFlags flags;
    flags.Monitor = monitor;
    for (std::atomic<bool>* f :
         {&flags.Received, &flags.Adc, &flags.Dsp, &flags.Sys, &flags.CrcErrors, &flags.Data, &flags.Greeting})
        *f = monitor;
    TAcquisitionState acquisition;
    TCancelToken cancel;
    TFrameParser parser(TReceiveContext{state, dispatcher, clock, display, flags, acquisition}, cancel);

    const TMix mix = MakeMix(20000, 42);
    parser.AnalizujStrumien(mix.stream.data(), static_cast<int>(std::min<size_t>(mix.stream.size(), kMaxSplitBytes)));

    uint64_t frames = 0;
    const uint64_t writtenBefore = logs.LinesWritten();
    for (auto _ : bs) {
        for (size_t pos = 0; pos < mix.stream.size(); pos += kReceiveChunkBytes) {
            const size_t n = std::min<size_t>(kReceiveChunkBytes, mix.stream.size() - pos);
            parser.AnalizujStrumien(mix.stream.data() + pos, static_cast<int>(n));
        }
        state.FftSamples.Reset();
        state.DynamicSamples.Reset();
        frames += mix.frames;
    }
    // The writer keeps up: every line reaches the file before the figures count.
    logs.Flush();
    const uint64_t lines = logs.LinesWritten() - writtenBefore;
    logs.Close();
    std::filesystem::remove_all(dir);

    const double bytesPerFrame = static_cast<double>(mix.stream.size()) / static_cast<double>(mix.frames);
    const double lineFramesPerSecond = 3e6 / 10.0 / bytesPerFrame;
    bs.SetBytesProcessed(static_cast<int64_t>(bs.iterations() * mix.stream.size()));
    bs.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    bs.counters["line_rate_x"] =
        benchmark::Counter(static_cast<double>(frames) / lineFramesPerSecond, benchmark::Counter::kIsRate);
    bs.counters["lines/frame"] = frames ? static_cast<double>(lines) / static_cast<double>(frames) : 0.0;
    benchmark::DoNotOptimize(sink.load());
}

void BM_Receive_MonitorOff(benchmark::State& bs) { Run(bs, false); }
void BM_Receive_MonitorLoggingAll(benchmark::State& bs) { Run(bs, true); }

BENCHMARK(BM_Receive_MonitorOff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Receive_MonitorLoggingAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace qmx
