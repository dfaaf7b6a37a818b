// Reading a 200-page report file: every page in order through the page
// list (loaded once, and loaded within the timing), against its anchor, one
// sequential read of the same file's bytes into memory. The pages are table
// pages as the report forms print them: a frame, rules and 40 rows of five
// texts. Also the page coder's speed on those pages, in bytes of metafile
// per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/gui_session.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "reports/engine/rp_pages.h"

namespace {

using namespace qmx;

constexpr int kPages = 200;

// The last rule falls at y = 100 + 39 * 24 = 1036 and the last column starts at x = 50 + 4 * 140 =
// 610, so the table stays inside the frame. A change to the row or column count must keep that
// true.
std::unique_ptr<TMetafile> TablePage(int n) {
    auto m = std::make_unique<TMetafile>();
    m->SetMMWidth(21000);
    m->SetMMHeight(29700);
    // The canvas is a local, so its destructor has run by the time the caller gets the metafile.
    TMetafileCanvas c(*m);
    c.Brush().SetStyle(bsClear);
    c.Rectangle(38, 38, 756, 1085);
    for (int row = 0; row < 40; ++row) {
        const int y = 100 + row * 24;
        c.MoveTo(38, y);
        c.LineTo(756, y);
        // Page 1, row 2, column 3 prints 1000 + 14.5 + 0.003 = 1014.503. Within a page the offset
        // stays below 283, so no number occurs on two pages.
        for (int col = 0; col < 5; ++col)
            c.TextOut(50 + col * 140, y + 4, FloatToStr(n * 1000 + row * 7.25 + col * 0.001));
    }
    return m;
}

struct TFixture {
    TGuiSession session{true};
    TTempFolder temp;
    std::string file;
    std::vector<uint8_t> page;
    int64_t fileSize = 0;
    TFixture() {
        TRpPageList list;
        list.SetStream(std::make_unique<TRpStream>(TRpStream::kDefaultMemoryLimit, temp));
        for (int n = 1; n <= kPages; ++n) {
            auto m = TablePage(n);
            // Page 1 is kept in its plain form as the input of both coder benchmarks.
            if (n == 1) page = m->Bytes();
            list.AddPage(*m);
        }
        list.Finish();
        file = temp.Path() + "report.brp";
        list.SaveToFile(file);
        // The size of the stored file, not of the expanded pages, is what the three file
        // benchmarks count, so their rates compare directly.
        fileSize = static_cast<int64_t>(ReadFileBytes(file).size());
    }
};

// The first call builds the file and later calls share it. Each benchmark calls this ahead of its
// loop, which keeps the build out of the timing.
TFixture& Fixture() {
    static TFixture* f = new TFixture();
    return *f;
}

void BM_PageFile_SequentialRead(benchmark::State& state) {
    TFixture& f = Fixture();
    for (auto _ : state) {
        // Opening the file and allocating the buffer are timed along with the read.
        TFileStream s(f.file, TFileMode::fmOpenRead);
        std::vector<uint8_t> bytes(static_cast<size_t>(s.GetSize()));
        s.ReadBuffer(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * f.fileSize);
}
BENCHMARK(BM_PageFile_SequentialRead)->Unit(benchmark::kMicrosecond);

void BM_PageFile_ReadEveryPage(benchmark::State& state) {
    TFixture& f = Fixture();
    TRpPageList list;
    list.LoadFromFile(f.file);
    for (auto _ : state) {
        for (int n = 1; n <= kPages; ++n) {
            auto m = list.GetPage(n);
            benchmark::DoNotOptimize(m.get());
        }
    }
    state.SetBytesProcessed(state.iterations() * f.fileSize);
}
BENCHMARK(BM_PageFile_ReadEveryPage)->Unit(benchmark::kMicrosecond);

void BM_PageFile_LoadAndReadEveryPage(benchmark::State& state) {
    TFixture& f = Fixture();
    for (auto _ : state) {
        // A new list per iteration keeps pages or index data held by an earlier list from
        // shortening the load; its destruction is timed too.
        TRpPageList list;
        list.LoadFromFile(f.file);
        for (int n = 1; n <= kPages; ++n) {
            auto m = list.GetPage(n);
            benchmark::DoNotOptimize(m.get());
        }
    }
    state.SetBytesProcessed(state.iterations() * f.fileSize);
}
BENCHMARK(BM_PageFile_LoadAndReadEveryPage)->Unit(benchmark::kMicrosecond);

void BM_PageCoder_Compress(benchmark::State& state) {
    TFixture& f = Fixture();
    for (auto _ : state) {
        auto coded = TRpCompress::Compress(f.page.data(), f.page.size());
        benchmark::DoNotOptimize(coded.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.page.size()));
}
BENCHMARK(BM_PageCoder_Compress)->Unit(benchmark::kMicrosecond);

void BM_PageCoder_Expand(benchmark::State& state) {
    TFixture& f = Fixture();
    const auto coded = TRpCompress::Compress(f.page.data(), f.page.size());
    // Coded size over plain size: 0.25 would mean the page shrank to a quarter.
    state.counters["ratio"] = static_cast<double>(coded.size()) / static_cast<double>(f.page.size());
    for (auto _ : state) {
        auto plain = TRpCompress::Expand(coded.data(), coded.size(), f.page.size());
        benchmark::DoNotOptimize(plain.data());
    }
    // Counts plain bytes, as the compress benchmark does, so the two speeds share one unit.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.page.size()));
}
BENCHMARK(BM_PageCoder_Expand)->Unit(benchmark::kMicrosecond);

}  // namespace
