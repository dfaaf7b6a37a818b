// Chart exports of a 10^6-point series into memory: delimited text, XML and
// the spreadsheet records against std::to_chars of the same doubles into a
// buffer (goal: text within 3 times the anchor); the native chart file with
// its data against the engine's "Data" writer of the series alone (goal:
// within 1.2 times). Anchors are measured in the same run.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "charts/editor/export/chart_file_p.h"
#include "charts/editor/export/series_data_export_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "gui_main.h"
#include "platform/controls/forms.h"
#include "platform/rtl/streams.h"

namespace {

using namespace qmx;

// The benchmarks turn the same series into text, spreadsheet records or a stream held in memory,
// and time plain number formatting or the bare data writer beside them. They reach one chart
// through Bench(), which also holds a copy of the series' Y values for the anchors. Exporters and
// streams are made anew in each iteration, while the anchors' text buffers are allocated once
// before the loop. BM_Xls adds a shorter series to the shared chart and deletes it after its loop.
constexpr int kPoints = 1000000;

struct TBenchChart {
    TBenchChart() {
        form = new TForm(&app);
        chart = new TChart(form);
        series = new TLineSeries(form);
        series->SetName("Series1");
        chart->AttachSeries(*series);
        series->BeginPointUpdate();
        // A sine of amplitude 1000 on a slow rise that ends just below 100, so the values stay
        // between -1000 and 1100. The first is exactly 0 and prints as one character, while most
        // need many digits, which makes the formatting work realistic.
        for (int i = 0; i < kPoints; ++i) series->AddY(1000.0 * std::sin(i * 1e-3) + i * 1e-4);
        series->EndPointUpdate();
        // Copied out of the list so that the anchors read the very same doubles from a plain
        // vector.
        values.assign(series->YValues().Values().begin(), series->YValues().Values().end());
    }
    TApplication app;
    TForm* form;
    TChart* chart;
    TLineSeries* series;
    std::vector<double> values;
};

TBenchChart& Bench() { return bench::Kept<TBenchChart>(); }

void BM_Anchor_ToChars(benchmark::State& state) {
    const std::vector<double>& v = Bench().values;
    // The shortest text of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // and the line feed makes 25. With 26 per value, 26,000,000 bytes in all, to_chars cannot run
    // out of room, so its error code needs no check.
    std::string buffer(v.size() * 26, '\0');
    for (auto _ : state) {
        char* p = buffer.data();
        char* end = p + buffer.size();
        for (double d : v) {
            // Without a precision, to_chars writes the shortest text that reads back as the same
            // double. It adds no terminator, and ptr is where the line feed goes.
            p = std::to_chars(p, end, d).ptr;
            *p++ = '\n';
        }
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_Anchor_ToChars)->Unit(benchmark::kMillisecond);

void BM_Text(benchmark::State& state) {
    TBenchChart& b = Bench();
    for (auto _ : state) {
        // Made inside the loop, so setting up the exporter and allocating and freeing its string
        // are part of the time, unlike in the anchor.
        TSeriesDataText e(b.chart, b.series);
        e.FormatSettings = TFormatSettings::Invariant();
        std::string text = e.AsText();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_Text)->Unit(benchmark::kMillisecond);

void BM_Xml(benchmark::State& state) {
    TBenchChart& b = Bench();
    for (auto _ : state) {
        TSeriesDataXML e(b.chart, b.series);
        e.FormatSettings = TFormatSettings::Invariant();
        std::string text = e.AsText();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_Xml)->Unit(benchmark::kMillisecond);

void BM_Xls(benchmark::State& state) {
    TBenchChart& b = Bench();
    // A 10^6-point sheet is refused (16-bit rows): the records of 65,535 rows.
    TLineSeries* s = new TLineSeries(b.form);
    // This setup runs again whenever the library calls the function, which it may do several times
    // to settle the iteration count, but it stays outside the timed loop.
    b.chart->AttachSeries(*s);
    s->BeginPointUpdate();
    for (int i = 0; i < 65535; ++i) s->AddY(b.values[static_cast<size_t>(i)]);
    s->EndPointUpdate();
    for (auto _ : state) {
        TSeriesDataXLS e(b.chart, s);
        std::string records = e.Records();
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["rows"] = 65535;
    // The series must not stay behind: BM_NativeFile stores the whole shared chart, and another
    // 65,535 points would be added to what it writes.
    delete s;
}
BENCHMARK(BM_Xls)->Unit(benchmark::kMillisecond);

void BM_Anchor_ToChars65535(benchmark::State& state) {
    const std::vector<double>& v = Bench().values;
    std::string buffer(65535 * 26, '\0');
    for (auto _ : state) {
        char* p = buffer.data();
        char* end = p + buffer.size();
        // Indices 0 to 65,534 are the same values BM_Xls copies into its series, so the two times
        // can be compared directly.
        for (size_t i = 0; i < 65535; ++i) {
            p = std::to_chars(p, end, v[i]).ptr;
            *p++ = '\n';
        }
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_Anchor_ToChars65535)->Unit(benchmark::kMillisecond);

void BM_Anchor_DataWriter(benchmark::State& state) {
    TBenchChart& b = Bench();
    for (auto _ : state) {
        // A new stream for each pass, so its growth from empty is timed here just as in
        // BM_NativeFile.
        TMemoryStream m;
        WriteSeriesData(*b.series, m);
        benchmark::DoNotOptimize(m.Memory());
    }
}
BENCHMARK(BM_Anchor_DataWriter)->Unit(benchmark::kMillisecond);

void BM_NativeFile(benchmark::State& state) {
    TBenchChart& b = Bench();
    for (auto _ : state) {
        TMemoryStream m;
        StoreChartToStream(*b.chart, m, true, false);
        benchmark::DoNotOptimize(m.Memory());
    }
}
BENCHMARK(BM_NativeFile)->Unit(benchmark::kMillisecond);

}  // namespace
