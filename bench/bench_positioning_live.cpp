// The positioning page's live display: RedrawPositioningChart of a linear
// run of 10 cycles x 1,024 points into the three live charts and grids,
// against the anchor in the same run: the same points and cells written
// straight into the same kinds of series and grids. Goal: within 1.5x of
// the anchor and under 100 ms. And one accepted point (stored, added to
// the chart, its row written): goal under 1 ms.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/main_state.h"
#include "evaluation/positioning_live_chart.h"
#include "evaluation/positioning_readings.h"
#include "modes/pages/positioning/positioning_chart_sink.h"
#include "platform/controls/grids.h"

namespace qmx {
namespace {

constexpr int kCycles = 10, kPoints = 1024;

// Three charts and grids on one owner, as the page holds them.
struct TLivePage {
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
    std::array<TChart*, kLiveCharts> charts{};
    std::array<TStringGrid*, kLiveCharts> grids{};
    std::unique_ptr<TPositioningChartSink> sink;
    TLivePage() {
        for (int c = 0; c < kLiveCharts; ++c) {
            charts[c] = new TChart(owner.get());
            charts[c]->SetView3D(false);
            grids[c] = new TStringGrid(owner.get());
            grids[c]->SetColCount(3);
        }
        sink = std::make_unique<TPositioningChartSink>(*owner, charts, grids);
    }
    ~TLivePage() { sink.reset(); }
};

void FillRun(TPositioningRun& run) {
    run.CurrentCycles.Clear();
    for (int c = 0; c < kCycles; ++c) {
        TCyklItem& cycle = run.CurrentCycles.Add();
        for (int p = 0; p < kPoints; ++p) {
            const double t = 1.0 * p;
            cycle.Punkt.Add() = {t, 0.0001 * ((p * 7 + c) % 50), 0.0001 * ((p * 3 + c) % 40)};
            cycle.Punkt_X.Add() = {t, 0.001, 0.002};
            cycle.Punkt_Y.Add() = {t, -0.001, -0.002};
        }
    }
}

void BM_RedrawPositioningChart(benchmark::State& st) {
    TLivePage page;
    TMainState state;
    TPositioningRun run;
    FillRun(run);
    TPositioningLiveChart live(state, run, *page.sink);
    live.Options.ShowTargetColumn = true;
    for (auto _ : st) live.RedrawPositioningChart(false);
    st.counters["points"] = kCycles * kPoints;
}
BENCHMARK(BM_RedrawPositioningChart)->Unit(benchmark::kMillisecond);

// The anchor: the same series points and cells written straight in (the
// cells formatted as the redraw formats them).
void BM_DirectWriteAnchor(benchmark::State& st) {
    TLivePage page;
    TPositioningRun run;
    FillRun(run);
    std::array<std::array<TChartSeries*, kLiveSeriesKinds>, kLiveCharts> s{};
    for (int c = 0; c < kLiveCharts; ++c)
        for (int k = 0; k < kLiveSeriesKinds; ++k) s[c][k] = page.sink->Series(c, static_cast<TLiveSeriesKind>(k));
    const int fl = static_cast<int>(TLiveSeriesKind::ForwardLine), bl = static_cast<int>(TLiveSeriesKind::BackwardLine);
    const int fp = static_cast<int>(TLiveSeriesKind::ForwardPoints);
    const int bp = static_cast<int>(TLiveSeriesKind::BackwardPoints);
    const TUnitSettings units;
    TFormatSettings fs = LocaleFormatSettings();
    const int pos = IndeksJednostki(units, false), dev = IndeksJednostki(units, true);
    for (auto _ : st) {
        for (int c = 0; c < kLiveCharts; ++c) {
            for (TChartSeries* x : s[c]) x->ClearPoints();
            page.grids[c]->SetRowCount(2);
        }
        for (int c = 0; c < kCycles; ++c) {
            const TCyklItem& cycle = run.CurrentCycles[c];
            const bool last = c == kCycles - 1;
            for (int p = 0; p < kPoints; ++p) {
                const TPunktItem& m = cycle.Punkt[p];
                for (int ch = 0; ch < kLiveCharts; ++ch) {
                    s[ch][fp]->AddPointXY(m.Dystans, m.Xa * 1000);
                    s[ch][bp]->AddPointXY(m.Dystans, m.Xr * 1000);
                    if (last) {
                        s[ch][fl]->AddPointXY(m.Dystans, m.Xa * 1000);
                        s[ch][bl]->AddPointXY(m.Dystans, m.Xr * 1000);
                    }
                }
                if (last) {
                    for (int t = 0; t < kLiveCharts; ++t) {
                        page.grids[t]->SetRowCount(p + 2);
                        page.grids[t]->SetCells(0, p + 1, FormatInUnit(units, pos, m.Dystans, fs));
                        page.grids[t]->SetCells(1, p + 1, FormatInUnit(units, dev, m.Xa, fs));
                        page.grids[t]->SetCells(2, p + 1, FormatInUnit(units, dev, m.Xr, fs));
                    }
                }
            }
        }
    }
}
BENCHMARK(BM_DirectWriteAnchor)->Unit(benchmark::kMillisecond);

// One accepted point of a linear run: stored, added to the charts, its row written.
void BM_AcceptOnePoint(benchmark::State& st) {
    TLivePage page;
    TMainState state;
    TPositioningRun run;
    TPositioningSession session(state, run);
    session.TargetsFromList = [] { return true; };
    for (int p = 0; p < kPoints; ++p) run.TargetPoints.Add().Dystans = p;
    TPositioningLiveChart live(state, run, *page.sink);
    int p = kPoints;
    for (auto _ : st) {
        if (p == kPoints) {
            st.PauseTiming();
            ClearPositioningCycles(session);
            live.RedrawPositioningChart(true);
            p = 0;
            st.ResumeTiming();
        }
        StorePositioningReading(session, 0, p, false, p + 0.001, 0, 0);
        live.AddPositioningPointToChart(0, p, false);
        ++p;
    }
}
BENCHMARK(BM_AcceptOnePoint)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qmx
