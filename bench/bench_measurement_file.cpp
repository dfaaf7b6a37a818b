// Writing and reading a cycles file of 100,000 points in memory (10 cycles of
// 10,000 points, so no progress stepping), one-axis and three-axis, and the
// save to disk as the program does it: under a temporary name in the target
// folder, flushed, renamed over the target and the folder flushed. Its anchor
// writes the same bytes, already serialised, with one write(2) and the same
// flushes and rename.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/collections.h"
#include "core/measurement_file.h"
#include "platform/rtl/streams.h"

namespace {

using namespace qmx;

constexpr int kCycles = 10;
constexpr int kPointsPerCycle = 10000;

TCykl MakeCycles(bool threeAxis) {
    TCykl cycles;
    for (int c = 0; c < kCycles; ++c) {
        TCyklItem& item = cycles.Add();
        for (int i = 0; i < kPointsPerCycle; ++i) {
            item.Punkt.Add() = {0.5 * i, 0.001 * (i % 97), -0.002 * (i % 89)};
            if (threeAxis) {
                item.Punkt_X.Add() = {0.5 * i, 0.003, kNoValue};
                item.Punkt_Y.Add() = {0.5 * i, -0.003, 0};
            }
        }
    }
    return cycles;
}

struct Context {
    TNaglowekPliku header;
    bool positioning3D;
    int angleUnit = 0;
    TMeasurementFileContext ctx{header, positioning3D, angleUnit, 3, false, {}, nullptr};
    explicit Context(bool threeAxis) : positioning3D(threeAxis) {
        header.Wariant = threeAxis ? "1" : "0";
        header.TypMaszyny = "Frezarka FV-580";
        header.Operator = "Jan Kowalski";
    }
};

void BM_WriteCyclesFile(benchmark::State& state) {
    const bool threeAxis = state.range(0) != 0;
    const TCykl cycles = MakeCycles(threeAxis);
    Context c(threeAxis);
    int64_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream s;
        if (!ZapiszCykle(cycles, s, "", c.ctx)) state.SkipWithError("write failed");
        bytes = s.GetSize();
        benchmark::DoNotOptimize(s.Memory());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["points"] = kCycles * kPointsPerCycle * (threeAxis ? 3 : 1);
}

void BM_ReadCyclesFile(benchmark::State& state) {
    const bool threeAxis = state.range(0) != 0;
    Context c(threeAxis);
    TMemoryStream file;
    ZapiszCykle(MakeCycles(threeAxis), file, "", c.ctx);
    for (auto _ : state) {
        file.SetPosition(0);
        TCykl cycles;
        std::string trailer;
        if (!WczytajCykle(cycles, file, false, trailer, c.ctx)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(cycles.Count());
    }
    state.SetBytesProcessed(state.iterations() * file.GetSize());
    state.counters["points"] = kCycles * kPointsPerCycle * (threeAxis ? 3 : 1);
}

// A fresh folder in the system's temporary folder (on this machine the same
// disk as the work tree), removed with its files at the end.
class TScratchFolder {
public:
    TScratchFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qmx_bench_file_XXXXXX").string();
        if (::mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
    }
    ~TScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    bool Ok() const { return !path_.empty(); }
    std::string File(const char* name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

void BM_SaveCyclesFileAtomic(benchmark::State& state) {
    const bool threeAxis = state.range(0) != 0;
    const TCykl cycles = MakeCycles(threeAxis);
    Context c(threeAxis);
    TScratchFolder folder;
    if (!folder.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string file = folder.File("run.dt2");
    for (auto _ : state) {
        if (!ZapiszCykle(cycles, file, "", c.ctx)) state.SkipWithError("save failed");
    }
    std::error_code ec;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(file, ec)));
    state.counters["points"] = kCycles * kPointsPerCycle * (threeAxis ? 3 : 1);
}

// Anchor: the serialised file written whole under a temporary name, flushed,
// renamed over the target and the folder flushed, with plain system calls.
void BM_AnchorRawAtomicWrite(benchmark::State& state) {
    const bool threeAxis = state.range(0) != 0;
    Context c(threeAxis);
    TMemoryStream bytes;
    ZapiszCykle(MakeCycles(threeAxis), bytes, "", c.ctx);
    TScratchFolder folder;
    if (!folder.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string file = folder.File("run.dt2");
    const std::string temp = file + ".tmp";
    const auto* data = reinterpret_cast<const char*>(bytes.Memory());
    const size_t size = static_cast<size_t>(bytes.GetSize());
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        bool ok = fd >= 0;
        for (size_t done = 0; ok && done < size;) {
            const ssize_t n = ::write(fd, data + done, size - done);
            ok = n > 0;
            if (ok) done += static_cast<size_t>(n);
        }
        ok = ok && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        ok = ok && std::rename(temp.c_str(), file.c_str()) == 0;
        const int dfd = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        if (!ok) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
    state.counters["points"] = kCycles * kPointsPerCycle * (threeAxis ? 3 : 1);
}

BENCHMARK(BM_WriteCyclesFile)->ArgName("threeAxis")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadCyclesFile)->ArgName("threeAxis")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveCyclesFileAtomic)->ArgName("threeAxis")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AnchorRawAtomicWrite)->ArgName("threeAxis")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
