// The library's serial client against a plain poll/read loop: 64 MB sent
// through a pseudo-terminal pair, received once into the client's OnData on
// the window thread and once by a poll/read loop on the same kind of pair
// (the anchor); goal: the client reaches at least 0.8 of the anchor's
// throughput. The latency pair measures the median time from one byte
// written on the master to its OnData, and to the anchor loop's read.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fake_bindings.h"
#include "comm/comm_client.h"
#include "platform/rtl/dispatcher.h"

namespace qmx {
namespace {

constexpr size_t kTotal = size_t(64) << 20;
constexpr size_t kChunk = 4096;
using Clock = std::chrono::steady_clock;

// Opens a pseudo-terminal pair and owns both descriptors. When openpty fails the path stays empty,
// which is what the users test for, and the descriptors stay at -1, so the destructor closes
// nothing.
struct TPair {
    TPair() {
        char name[128];
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
        path = name;
        termios t{};
        tcgetattr(slave, &t);
        // Raw mode makes the pair pass bytes through unchanged. In the default mode the terminal
        // would echo input and hold it back until a line end, and the stream of 'x' bytes contains
        // none.
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
    }
    ~TPair() {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }
    int master = -1, slave = -1;
    std::string path;
};

// Writes total bytes into fd in chunks.
void Feed(int fd, size_t total) {
    std::vector<char> chunk(kChunk, 'x');
    size_t sent = 0;
    while (sent < total) {
        // Blocks while the terminal's buffer is full, so the feeder needs a reader running at the
        // same time. A short write advances by what was taken, and a failed one is tried again.
        ssize_t n = ::write(fd, chunk.data(), std::min(kChunk, total - sent));
        if (n > 0) sent += size_t(n);
    }
}

void BM_PlainPollReadThroughput(benchmark::State& state) {
    for (auto _ : state) {
        TPair pair;
        if (pair.path.empty()) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        ::fcntl(pair.slave, F_SETFL, ::fcntl(pair.slave, F_GETFL) | O_NONBLOCK);
        std::thread feeder(Feed, pair.master, kTotal);
        std::vector<uint8_t> buf(4096);
        size_t got = 0;
        while (got < kTotal) {
            pollfd p{pair.slave, POLLIN, 0};
            if (::poll(&p, 1, -1) <= 0) continue;
            // The descriptor was made non-blocking above, so a read that finds nothing returns at
            // once and the loop goes back to poll.
            ssize_t n = ::read(pair.slave, buf.data(), buf.size());
            if (n > 0) got += size_t(n);
            benchmark::DoNotOptimize(buf.data());
        }
        feeder.join();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kTotal));
}
BENCHMARK(BM_PlainPollReadThroughput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The order of the members matters: the context is built from the dispatcher and the fakes, the
// api and the client from the context. Destruction runs in reverse, so the client is gone before
// the context and the terminal pair it works on.
struct TClientRig {
    TClientRig() : context(dispatcher, fakes.Make()), api(context), client(context) {
        api.Load();
        // Maps port number 9 to the path of the pair's slave side; SetPort below must use the same
        // number.
        context.SerialPorts().Register(9, pair.path);
        client.SetTransport(trSerial);
        client.SerialParams().SetPort(9);
    }
    // Returns false without touching the client when there is no terminal pair. Otherwise it
    // starts the connection and runs the dispatcher until the state is csConnected or the limit is
    // reached.
    bool Connect() {
        return !pair.path.empty() && client.Connect() == kCommSuccess &&
            dispatcher.RunUntil([&] { return client.State() == csConnected; }, 3000);
    }
    TPair pair;
    TTestDispatcher dispatcher;
    test::TFakeBindings fakes;
    TCommContext context;
    TCommAPI api;
    TCommClient client;
};

void BM_CommClientThroughput(benchmark::State& state) {
    int64_t deliveries = 0;
    for (auto _ : state) {
        // A new rig for every iteration. Building it and connecting fall inside the measured time,
        // as making the pair does in the plain loop.
        TClientRig rig;
        size_t got = 0;
        rig.client.OnData = [&](const uint8_t* data, size_t n) {
            benchmark::DoNotOptimize(data);
            got += n;
            ++deliveries;
        };
        if (!rig.Connect()) {
            state.SkipWithError("client did not connect");
            return;
        }
        std::thread feeder(Feed, rig.pair.master, kTotal);
        rig.dispatcher.RunUntil([&] { return got >= kTotal; }, kInfinite);
        feeder.join();
        rig.client.Disconnect();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kTotal));
    state.counters["OnData_calls"] = benchmark::Counter(double(deliveries) / double(state.iterations()));
}
BENCHMARK(BM_CommClientThroughput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Sorts the caller's samples in place. With an even count it takes the upper of the two middle
// values: 1, 2, 3, 9 gives index 2, so 3. The median keeps a few long scheduling delays from
// moving the result. No samples give 0.
double MedianMicros(std::vector<double>& samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0 : samples[samples.size() / 2];
}

constexpr int kLatencySamples = 2000;

void BM_PlainPollReadLatency(benchmark::State& state) {
    TPair pair;
    std::vector<double> samples;
    for (auto _ : state) {
        for (int i = 0; i < kLatencySamples; ++i) {
            // Each byte is read before the next is written, so no sample includes waiting behind
            // earlier bytes.
            const auto t0 = Clock::now();
            (void)!::write(pair.master, "x", 1);
            pollfd p{pair.slave, POLLIN, 0};
            ::poll(&p, 1, -1);
            char c;
            (void)!::read(pair.slave, &c, 1);
            samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
    }
    state.counters["median_us"] = MedianMicros(samples);
}
BENCHMARK(BM_PlainPollReadLatency)->Iterations(1)->UseRealTime();

void BM_CommClientLatency(benchmark::State& state) {
    TClientRig rig;
    size_t got = 0;
    rig.client.OnData = [&](const uint8_t*, size_t n) { got += n; };
    if (!rig.Connect()) {
        state.SkipWithError("client did not connect");
        return;
    }
    std::vector<double> samples;
    for (auto _ : state) {
        for (int i = 0; i < kLatencySamples; ++i) {
            // The count is taken before the write, so that the wait below can only be ended by
            // data delivered after this point.
            const size_t before = got;
            const auto t0 = Clock::now();
            (void)!::write(rig.pair.master, "x", 1);
            rig.dispatcher.RunUntil([&] { return got > before; }, kInfinite);
            samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
    }
    rig.client.Disconnect();
    state.counters["median_us"] = MedianMicros(samples);
}
// One iteration is enough, as it already gathers 2000 samples; the figure to read is the median_us
// counter, not the iteration's time.
BENCHMARK(BM_CommClientLatency)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace qmx
