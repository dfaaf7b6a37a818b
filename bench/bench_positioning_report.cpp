// The positioning report page's rebuild: WykresRaportuPozycjonowania of a
// three-axis run of 30 cycles x 1,024 points in the evaluation view into
// the real page (its three charts, grids and results lists), against the
// anchor in the same run: the same rebuild into the recording view, which
// only stores the calls. Goal: within 2x of the anchor and under 200 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench_page_host.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "evaluation/positioning_report.h"
#include "evaluation/positioning_run.h"
#include "evaluation/recording_report_view.h"
#include "evaluation/standards_evaluation.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "platform/controls/forms.h"
#include "platform/controls/notebook.h"

namespace qmx {
namespace {

constexpr int kCycles = 30, kPoints = 1024;

using THost = bench::TPageHost;

void FillRun(TPositioningRun& run) {
    run.CurrentCycles.Clear();
    for (int c = 0; c < kCycles; ++c) {
        TCyklItem& cycle = run.CurrentCycles.Add();
        for (int p = 0; p < kPoints; ++p) {
            const double t = 1.0 * p;
            cycle.Punkt.Add() = {t, 0.0001 * ((p * 7 + c) % 50), 0.0001 * ((p * 3 + c) % 40)};
            cycle.Punkt_X.Add() = {t, 0.00001 * ((p * 5 + c) % 30), 0.00001 * ((p * 11 + c) % 30)};
            cycle.Punkt_Y.Add() = {t, -0.00001 * ((p * 13 + c) % 20), -0.00001 * ((p + c) % 20)};
        }
    }
}

void Prepare(TMainState& state) {
    state.Modes.Positioning3D = true;
    for (int a = 0; a < 3; ++a) SetReportSeriesForStandard(state.Fields.ReportSeries[a], pnISO230_2);
}

// The real page: charts, grids, results lists.
void BM_ReportRebuildIntoPage(benchmark::State& st) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 1200, 800);
    auto* notebook = new TNotebook(form.get());
    notebook->SetName("MainNotebook");
    notebook->SetParent(form.get());
    for (int p = 0; p < kMainPageCount; ++p) notebook->Pages().Add("p" + std::to_string(p));
    THost host(*form);
    Prepare(host.state);
    TPositioningRun run;
    FillRun(run);
    TPositioningReportForm page(host, *notebook->Page(pgPositioningReport), TPositioningReportContext{host.state, run},
                                TPositioningReportFormInputs{});
    TPositioningReport& report = page.Page().Report();
    TEvaluationEnvironment env;
    report.Evaluation.Environment = &env;
    for (int a = 0; a < 3; ++a) {
        report.Evaluation.Lists[a] = &page.ResultsList(a);
        report.Evaluation.StandardIndex[a] = pnISO230_2;
    }
    for (auto _ : st) report.WykresRaportuPozycjonowania(0, 1);
    st.counters["points"] = 3.0 * kCycles * kPoints;
}
BENCHMARK(BM_ReportRebuildIntoPage)->Unit(benchmark::kMillisecond);

// The anchor: the same rebuild into the recording view.
void BM_ReportRebuildIntoRecordingAnchor(benchmark::State& st) {
    TMainState state;
    Prepare(state);
    TPositioningRun run;
    FillRun(run);
    TRecordingReportView view;
    TPositioningReport report(state, run, view);
    TEvaluationEnvironment env;
    std::array<TResultLines, 3> lists;
    report.Evaluation.Environment = &env;
    for (int a = 0; a < 3; ++a) {
        report.Evaluation.Lists[a] = &lists[a];
        report.Evaluation.StandardIndex[a] = pnISO230_2;
    }
    for (auto _ : st) report.WykresRaportuPozycjonowania(0, 1);
    st.counters["points"] = 3.0 * kCycles * kPoints;
}
BENCHMARK(BM_ReportRebuildIntoRecordingAnchor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qmx
