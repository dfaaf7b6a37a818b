// The client's Bluetooth path against its anchors. Throughput: 64 MB sent
// into the far end of a socket pair and received once by the socket worker
// (its sink counting), once by the whole client (worker, received-data
// block, OnData on the window thread) and once by a plain poll/recv loop on
// the same kind of pair (the anchor); goals: at least 100 times the head's
// 230,400-baud serial line (23,040 bytes/s) and at least 0.8 of the anchor.
// vs_plain_loop compares wall times; cpu_vs_plain_loop the process's CPU
// time (every thread, the feeder's included), which a loaded machine moves
// far less.
// Parsing: our SDP parser against the reference library's sdp_extract_pdu
// on the same corpus of records.
#include <benchmark/benchmark.h>

#include <bluetooth/bluetooth.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "comm/comm_client.h"
#include "comm/comm_sdp.h"
#include "comm/comm_socket_worker.h"
#include "fake_bindings.h"
#include "platform/rtl/dispatcher.h"
#include "sdp_records.h"
#include "socket_fakes.h"

namespace qmx {
namespace {

// 64 * 2^20 = 67,108,864 bytes for each transfer; sender and receiver both count to this number,
// which is how the receiver knows the end without the socket being closed.
constexpr size_t kTotal = size_t(64) << 20;
constexpr size_t kChunk = 4096;
constexpr double kHeadLinkBytesPerSecond = 230400.0 / 10.0;  // 8 data bits, start and stop bit
using Clock = std::chrono::steady_clock;

// Runs on its own thread, because a blocking send waits once the socket buffer is full and needs
// the receiver to drain it meanwhile. A partial send only advances the count by what was taken,
// and the last chunk is cut to the bytes left.
void Feed(int fd, size_t total) {
    std::vector<char> chunk(kChunk, 'x');
    size_t sent = 0;
    while (sent < total) {
        // MSG_NOSIGNAL turns a closed far end into an error return; without it SIGPIPE would end
        // the whole benchmark process.
        const ssize_t n = ::send(fd, chunk.data(), std::min(kChunk, total - sent), MSG_NOSIGNAL);
        if (n > 0) sent += size_t(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN) return;
    }
}

double ProcessCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The anchor: a poll/recv loop with the worker's buffer size. Its CPU
// seconds are added to *cpu.
double PlainLoopSeconds(double* cpu = nullptr) {
    const double cpu0 = ProcessCpuSeconds();
    int sv[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
    // The clock starts before the feeder thread does, so the thread's start counts here just as it
    // does in the measured paths.
    const auto t0 = Clock::now();
    std::thread feeder(Feed, sv[1], kTotal);
    std::vector<uint8_t> buf(4096);
    size_t got = 0;
    while (got < kTotal) {
        pollfd p{sv[0], POLLIN, 0};
        // An interrupted poll goes round again, since the byte count alone ends the loop.
        if (::poll(&p, 1, -1) <= 0) continue;
        // MSG_DONTWAIT keeps the waiting in poll: if nothing can be read after all, recv returns
        // at once with -1 and the loop polls again.
        const ssize_t n = ::recv(sv[0], buf.data(), buf.size(), MSG_DONTWAIT);
        if (n > 0) got += size_t(n);
        benchmark::DoNotOptimize(buf.data());
    }
    // Wall time ends with the last byte received, before the join; the CPU time below is read
    // after it, so that the feeder's whole share is included.
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    feeder.join();
    if (cpu) *cpu += ProcessCpuSeconds() - cpu0;
    ::close(sv[0]);
    ::close(sv[1]);
    return s;
}

// Wall and CPU seconds of the path and of the anchor, summed over the iterations.
struct TSpent {
    double Seconds = 0, AnchorSeconds = 0, Cpu = 0, AnchorCpu = 0;
};
void Report(benchmark::State& state, const TSpent& spent) {
    const double rate = double(kTotal) * double(state.iterations()) / spent.Seconds;
    state.counters["MB_per_s"] = rate / 1e6;
    state.counters["x_head_link"] = rate / kHeadLinkBytesPerSecond;
    // Anchor time over path time, so a larger value is better for the path: 0.08 s for the anchor
    // and 0.10 s for the path give 0.8, just the goal. The CPU ratio below reads the same way.
    state.counters["vs_plain_loop"] = spent.AnchorSeconds / spent.Seconds;
    state.counters["cpu_vs_plain_loop"] = spent.AnchorCpu / spent.Cpu;
}

void BM_PlainRecvLoop(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) seconds += PlainLoopSeconds();
    state.SetBytesProcessed(int64_t(state.iterations() * kTotal));
    state.counters["MB_per_s"] = double(kTotal) * double(state.iterations()) / seconds / 1e6;
}
// Real time is reported because the work is shared by two threads, and the default CPU time covers
// the main thread only.
BENCHMARK(BM_PlainRecvLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SocketWorkerThroughput(benchmark::State& state) {
    TSpent spent;
    for (auto _ : state) {
        // The anchor is run in every iteration, right before the path, so that both meet about the
        // same load on the machine and their ratio stays meaningful.
        spent.AnchorSeconds += PlainLoopSeconds(&spent.AnchorCpu);
        auto sockets = std::make_shared<test::TPairSocketFactory>();
        TCommSocketWorker worker(sockets, nullptr);
        // Atomic because the sink updates these from the worker's side while this thread spins on
        // them.
        std::atomic<size_t> got{0};
        std::atomic<bool> up{false};
        TCommSocketWorker::TSink sink;
        sink.ConnectResult = [&](int code) { up = code == 0; };
        sink.Data = [&](const uint8_t* d, size_t n) {
            benchmark::DoNotOptimize(d);
            got += n;
        };
        TCommSocketTarget target;
        target.Transport = trBluetooth;
        target.Channel = 1;
        worker.Start(target, {}, sink);
        while (!up) std::this_thread::yield();
        // The far end is taken only after the connect result has come in as 0. The CPU and wall
        // clocks start after that, which leaves connecting out of both.
        const int peer = sockets->TakePeer();
        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = Clock::now();
        std::thread feeder(Feed, peer, kTotal);
        while (got < kTotal) std::this_thread::yield();
        const double took = std::chrono::duration<double>(Clock::now() - t0).count();
        spent.Seconds += took;
        // Only the transfer is reported; the anchor run and the set-up of this iteration would
        // otherwise be counted too.
        state.SetIterationTime(took);
        feeder.join();
        spent.Cpu += ProcessCpuSeconds() - cpu0;
        // The sink holds references to got and up, which are declared after the worker and so
        // destroyed before it. Stopping here ends the use of the sink while they still exist.
        worker.Stop();
        ::close(peer);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kTotal));
    Report(state, spent);
}
BENCHMARK(BM_SocketWorkerThroughput)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_CommClientBluetoothThroughput(benchmark::State& state) {
    TSpent spent;
    int64_t deliveries = 0;
    for (auto _ : state) {
        spent.AnchorSeconds += PlainLoopSeconds(&spent.AnchorCpu);
        TTestDispatcher dispatcher;
        test::TFakeBindings fakes;
        auto sockets = std::make_shared<test::TPairSocketFactory>();
        TCommBindings bindings = fakes.Make(true, false, false, false, false, {false, true, false, false});
        // Puts the socket pair factory in place of the one from the fakes; it has to be done
        // before the bindings are moved into the context.
        bindings.Sockets = sockets;
        TCommContext context(dispatcher, std::move(bindings));
        TCommAPI api(context);
        api.Load();
        TCommClient client(context);
        client.SetTransport(trBluetooth);
        client.BluetoothParams().SetRadio(bsMicrosoft);
        client.BluetoothParams().SetChannel(1);
        // A plain counter is enough here, unlike in the worker benchmark: OnData runs on the
        // window thread, which is this one while it is inside RunUntil.
        size_t got = 0;
        client.OnData = [&](const uint8_t* d, size_t n) {
            benchmark::DoNotOptimize(d);
            got += n;
            ++deliveries;
        };
        // A successful return from Connect is not yet a connection; the state changes while the
        // dispatcher runs, hence the wait with a limit of 3000.
        if (client.Connect() != kCommSuccess ||
            !dispatcher.RunUntil([&] { return client.State() == csConnected; }, 3000)) {
            state.SkipWithError("client did not connect");
            return;
        }
        const int peer = sockets->TakePeer();
        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = Clock::now();
        std::thread feeder(Feed, peer, kTotal);
        dispatcher.RunUntil([&] { return got >= kTotal; }, kInfinite);
        const double took = std::chrono::duration<double>(Clock::now() - t0).count();
        spent.Seconds += took;
        state.SetIterationTime(took);
        feeder.join();
        spent.Cpu += ProcessCpuSeconds() - cpu0;
        client.Disconnect();
        ::close(peer);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kTotal));
    Report(state, spent);
    // Average number of deliveries per transfer, which shows how far data is gathered into blocks:
    // 16,384 calls would mean 4096 bytes in each.
    state.counters["OnData_calls"] = double(deliveries) / double(state.iterations());
}
BENCHMARK(BM_CommClientBluetoothThroughput)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// ---- SDP parsing -------------------------------------------------------------------

std::vector<std::vector<uint8_t>> Corpus() {
    std::vector<std::vector<uint8_t>> corpus;
    // The fields vary with different periods so that the records differ in shape, yet are the same
    // in every run. Record 30, for example, has one class, a Psm, channel 1 + 30 % 30 = 1,
    // encoding 106 and a profile. The channel stays within 1..30.
    for (uint32_t i = 0; i < 64; ++i) {
        test::TSdpRecordFields fields;
        fields.Handle = 0x10000 + i;
        fields.Classes = i % 2 ? std::vector<uint16_t>{0x1101, 0x1234} : std::vector<uint16_t>{0x1101};
        if (i % 3 == 0) fields.Psm = 3;
        fields.Channel = static_cast<uint8_t>(1 + i % 30);
        fields.Encoding = i % 4 ? 106 : 4;
        fields.Name = "Service " + std::to_string(i);
        fields.Description = "A service record of the benchmark corpus";
        if (i % 5 == 0) fields.Profile = 0x1101;
        corpus.push_back(test::BuildSdpRecord(fields));
    }
    return corpus;
}

void BM_SdpParserOurs(benchmark::State& state) {
    const auto corpus = Corpus();
    size_t bytes = 0;
    for (auto _ : state)
        for (const auto& r : corpus) {
            // A parser is made for each record, so its construction and destruction are part of
            // the time, as allocating and freeing the record are in the library's version.
            TCommSDPParser parser(r.data(), r.size());
            benchmark::DoNotOptimize(parser.Records().data());
            bytes += r.size();
        }
    state.SetBytesProcessed(int64_t(bytes));
    state.SetItemsProcessed(int64_t(state.iterations() * corpus.size()));
}
BENCHMARK(BM_SdpParserOurs);

void BM_SdpExtractLibrary(benchmark::State& state) {
    const auto corpus = Corpus();
    size_t bytes = 0;
    for (auto _ : state)
        for (const auto& r : corpus) {
            int scanned = 0;
            sdp_record_t* rec = sdp_extract_pdu(r.data(), int(r.size()), &scanned);
            benchmark::DoNotOptimize(rec);
            // The library allocates the record it returns and the caller must free it; without
            // this the loop would leak one record per parse.
            sdp_record_free(rec);
            bytes += r.size();
        }
    state.SetBytesProcessed(int64_t(bytes));
    state.SetItemsProcessed(int64_t(state.iterations() * corpus.size()));
}
BENCHMARK(BM_SdpExtractLibrary);

// The whole service entry: parse and take channel, class and texts.
void BM_SdpServiceOurs(benchmark::State& state) {
    const auto corpus = Corpus();
    for (auto _ : state)
        for (const auto& r : corpus) {
            TCommSDPParser parser(r.data(), r.size());
            // front() needs at least one parsed record; each corpus entry is built as exactly one.
            auto s = CommServiceFromRecord(parser.Records().front());
            benchmark::DoNotOptimize(s.Channel);
        }
    state.SetItemsProcessed(int64_t(state.iterations() * corpus.size()));
}
BENCHMARK(BM_SdpServiceOurs);

}  // namespace
}  // namespace qmx
