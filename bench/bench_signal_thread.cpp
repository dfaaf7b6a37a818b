// The signal thread per frame: the value computation alone, a frame's whole
// path (measurement event -> values -> readout, page handler and device-state
// hand-overs to a window thread -> sample processed), and the hand-over
// latency to the page handler with frames arriving at 100, 1,000 and 10,000
// frames per second, with a window thread that is free or that is held for a
// while at every tenth frame (a chart being redrawn). The anchor of the last
// is the bare hand-over: a thread that takes each frame from the same slot
// and makes one synchronized call into the window thread, nothing else.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "link/acquisition_state.h"
#include "link/connection.h"
#include "link/link_state.h"
#include "link/meteo.h"
#include "link/page_handler.h"
#include "link/signal_thread.h"
#include "platform/rtl/dispatcher.h"

namespace {

using namespace qmx;
using Clock = std::chrono::steady_clock;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

constexpr double kCountStep = 1000.0;  // counts between frames: above the filter's jump limit
constexpr int kBusyEvery = 10;  // the window thread is held at every tenth frame

// On the window thread: the latency of frame `seq` and, at every tenth
// frame, the window thread held for busyMs.
class LatencyProbe {
public:
    LatencyProbe(const std::vector<std::atomic<int64_t>>& sent, int busyMs) : sent_(sent), busyMs_(busyMs) {}
    void Arrived(size_t seq) {
        const int64_t now = NowNs();
        if (seq < sent_.size()) {
            const int64_t t = sent_[seq].load(std::memory_order_acquire);
            if (t > 0) latencies.push_back(double(now - t) / 1000.0);
        }
        if (busyMs_ > 0 && ++calls_ % kBusyEvery == 0) std::this_thread::sleep_for(std::chrono::milliseconds(busyMs_));
    }
    std::vector<double> latencies;  // µs

private:
    const std::vector<std::atomic<int64_t>>& sent_;
    int busyMs_;
    int calls_ = 0;
};

// Measures when each frame reaches the page handler on the window thread.
class LatencyHandler final : public IPageHandler {
public:
    LatencyHandler(LatencyProbe& probe, double mmPerCount) : probe_(probe), mmPerCount_(mmPerCount) {}
    bool HandleSample(TSignalFields& f) override {
        const auto seq = std::llround(f.Value / mmPerCount_ / kCountStep);
        if (seq >= 0) probe_.Arrived(size_t(seq));
        return false;
    }

private:
    LatencyProbe& probe_;
    double mmPerCount_;
};

// The signal thread with a window thread pumping the dispatcher.
class Rig {
public:
    explicit Rig(size_t maxFrames, int busyMs = 0)
        : sent(maxFrames + 8), probe(sent, busyMs), handler(probe, 0.25 * kLambda * 1e-6) {
        link.VacuumWavelength = kLambda;
        link.StatusWord = 0x0009;  // stable, level ok
        acq.HeadReady = true;
        acq.ProgramMode = pgPositioning;
        acq.Run.Set(true);
        reader.SetPageHandler(TPageHandlerKind::PositioningLinear, &handler);
        reader.Display.ShowFrame = [this](const TSignalFrameView& v) { shownLevel = v.SignalLevel; };
        window = std::thread([this] {
            dispatcher.BecomeWindowThread();
            dispatcher.RunUntil([this] { return stop.load(); }, kInfinite);
        });
        reader.UruchomOdczytSygnalu();
        // The restart frame and the arming frame.
        FeedAndAwait(0);
        FeedAndAwait(0);
    }
    ~Rig() {
        reader.ZatrzymajOdczytSygnalu();
        stop = true;
        dispatcher.Post([] {});
        window.join();
    }
    // One frame, as the frame parser announces it.
    void Feed(size_t seq, bool record) {
        if (record) sent[seq].store(NowNs(), std::memory_order_release);
        link.LinkEvents[leSampleProcessed].ResetEvent();
        link.StoreRawSample(5, double(seq) * kCountStep, 200, true);
        link.LinkEvents[leMeasurementData].SetEvent();
    }
    // One frame, then until it has been processed. A frame announced before
    // the thread has begun is not its: the head sends it again meanwhile.
    void FeedAndAwait(size_t seq) {
        Feed(seq, false);
        auto again = Clock::now() + std::chrono::milliseconds(10);
        while (!link.LinkEvents[leSampleProcessed].IsSet()) {
            std::this_thread::yield();
            if (Clock::now() >= again) {
                Feed(seq, false);
                again = Clock::now() + std::chrono::milliseconds(10);
            }
        }
    }

    static constexpr double kLambda = 632.9912526;
    std::vector<std::atomic<int64_t>> sent;
    TLinkState link;
    TAcquisitionState acq;
    TCompensation compensation;
    TSteadyClock clock;
    TTestDispatcher dispatcher;
    TLinkConnection conn{link, dispatcher, clock, {}};
    TSignalReader reader{link, acq, compensation, conn, dispatcher, clock};
    LatencyProbe probe;
    LatencyHandler handler;
    std::atomic<int32_t> shownLevel{0};
    std::atomic<bool> stop{false};
    std::thread window;
};

void BM_ComputeValue(benchmark::State& state) {
    TValueInputs in;
    in.Wavelength = 632.9912526 * 0.9997281;
    in.FrameCommand = 5;
    in.Kind = static_cast<uint8_t>(state.range(0));
    double count = 1.0;
    for (auto _ : state) {
        in.Count = count;
        count += 3.0;
        benchmark::DoNotOptimize(ComputeValue(in));
    }
}
BENCHMARK(BM_ComputeValue)->DenseRange(0, 4);

// A frame's whole path, one frame at a time: what a frame costs the signal
// thread and its three hand-overs (readout, page handler, device state).
void BM_SignalFrameRoundTrip(benchmark::State& state) {
    Rig rig(1);
    size_t seq = 1;
    for (auto _ : state) {
        rig.FeedAndAwait(seq++ % 1000);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SignalFrameRoundTrip)->UseRealTime();

// The anchor: a bare hand-over over the same slot and event. The thread takes
// each announced frame and makes one synchronized call into the window
// thread, where the latency is taken.
class BareRig {
public:
    explicit BareRig(size_t maxFrames, int busyMs = 0) : sent(maxFrames + 8), probe(sent, busyMs) {
        window = std::thread([this] {
            dispatcher.BecomeWindowThread();
            dispatcher.RunUntil([this] { return stop.load(); }, kInfinite);
        });
        taker = std::thread([this] {
            TSimpleEvent& event = link.LinkEvents[leMeasurementData];
            uint64_t taken = 0;
            TMeasurementSample raw;
            while (!stop.load()) {
                if (!link.TakeRawSample(taken, raw)) {
                    event.ResetEvent();
                    if (!link.TakeRawSample(taken, raw)) {
                        event.WaitFor(500);
                        continue;
                    }
                }
                dispatcher.Synchronize(TCancelToken(),
                                       [&] { probe.Arrived(size_t(std::llround(raw.Value / kCountStep))); });
            }
        });
    }
    ~BareRig() {
        stop = true;
        link.LinkEvents[leMeasurementData].SetEvent();
        taker.join();
        dispatcher.Post([] {});
        window.join();
    }
    void Feed(size_t seq, bool record) {
        if (record) sent[seq].store(NowNs(), std::memory_order_release);
        link.StoreRawSample(5, double(seq) * kCountStep, 200, true);
        link.LinkEvents[leMeasurementData].SetEvent();
    }

    std::vector<std::atomic<int64_t>> sent;
    TLinkState link;
    TTestDispatcher dispatcher;
    LatencyProbe probe;
    std::atomic<bool> stop{false};
    std::thread window;
    std::thread taker;
};

// Frames at a fixed rate for half a second: the latency from the
// announcement to the window thread and the share of frames handled (a frame
// that arrives while the previous one is processed waits for it; only a
// newer one replaces it).
template <class TRig>
void HandOverAtRate(benchmark::State& state) {
    const int64_t rate = state.range(0);
    const int busyMs = int(state.range(1));
    const size_t frames = size_t(std::max<int64_t>(50, rate / 2));
    const auto period = std::chrono::nanoseconds(1000000000 / rate);
    double mean = 0, p50 = 0, p99 = 0, maxLatency = 0, processed = 0;
    for (auto _ : state) {
        TRig rig(frames, busyMs);
        auto next = Clock::now();
        for (size_t seq = 1; seq <= frames; ++seq) {
            next += period;
            std::this_thread::sleep_until(next);
            rig.Feed(seq, true);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + busyMs));
        std::vector<double> lat;
        rig.dispatcher.Synchronize(TCancelToken(), [&] { lat = rig.probe.latencies; });
        if (lat.empty()) continue;
        std::sort(lat.begin(), lat.end());
        double sum = 0;
        for (double l : lat) sum += l;
        mean = sum / double(lat.size());
        p50 = lat[lat.size() / 2];
        p99 = lat[std::min(lat.size() - 1, lat.size() * 99 / 100)];
        maxLatency = lat.back();
        processed = double(lat.size()) / double(frames);
    }
    state.counters["latency_mean_us"] = mean;
    state.counters["latency_p50_us"] = p50;
    state.counters["latency_p99_us"] = p99;
    state.counters["latency_max_us"] = maxLatency;
    state.counters["frames_handled"] = processed;
}

// Arguments: frames per second; ms the window thread is held at every tenth
// frame (0: never; 15: the frame after it arrives meanwhile at 100/s).
void RateArgs(benchmark::internal::Benchmark* b) {
    b->Args({100, 0})->Args({100, 15})->Args({1000, 0})->Args({10000, 0});
    b->ArgNames({"rate", "busy_ms"})->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void BM_BareHandOverAtRate(benchmark::State& state) { HandOverAtRate<BareRig>(state); }
BENCHMARK(BM_BareHandOverAtRate)->Apply(RateArgs);

void BM_SignalHandOverAtRate(benchmark::State& state) { HandOverAtRate<Rig>(state); }
BENCHMARK(BM_SignalHandOverAtRate)->Apply(RateArgs);

}  // namespace
