// The positioning report page's rebuild: WykresRaportuPozycjonowania of a
// three-axis run of 30 cycles x 1,024 points in the evaluation view into
// the real page (its three charts, grids and results lists), against the
// anchor in the same run: the same rebuild into the recording view, which
// only stores the calls. Goal: within 2x of the anchor and under 200 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/mode_reports.h"
#include "evaluation/positioning_report.h"
#include "evaluation/positioning_run.h"
#include "evaluation/standards_evaluation.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "platform/controls/forms.h"
#include "platform/controls/gui_session.h"
#include "platform/controls/notebook.h"
#include "platform/rtl/dialogs.h"

namespace qmx {
namespace {

constexpr int kCycles = 30, kPoints = 1024;

TGuiSession& Session() {
    static TGuiSession session(true);
    return session;
}

class THost final : public IPageHost {
public:
    explicit THost(TForm& form) : form_(form) {}
    TMainState& State() override { return state; }
    TComponent& ControlOwner() override { return form_; }
    std::string Text(std::string_view key) const override { return std::string(key); }
    const TLanguage& Language() const override { return language_; }
    IDialogService& Dialogs() override { return dialogs_; }
    IModeReports& Reports() override { return reports_; }
    void ShowPageCaption(int) override {}
    void SetMeasurementRunning(bool) override {}
    bool SaveRun() override { return true; }
    void SetProgramMode(int page) override { state.Modes.ProgramMode = page; }
    void SetCaption(const std::string&) override {}
    void UpdateMenus() override {}
    void UpdateStatusInfo() override {}
    void ApplyUnitsAndPrecision() override {}
    void ReenterCurrentMode() override {}
    bool ConfirmLeaveMeasurement() override { return true; }
    void OtworzMenuItemClick(TObject*) override {}
    void StampMeasurementHeader() override {}
    void AttachMeasuringBar(TCustomChart&, bool) override {}
    void DetachMeasuringBar(TCustomChart&) override {}
    void MeasuringBarReset() override {}
    void LoadPicture(TImage&, const std::string&) override {}
    TMainState state;

private:
    TForm& form_;
    TLanguage language_{std::filesystem::temp_directory_path().string()};
    TScriptedDialogs dialogs_;
    TRecordingModeReports reports_;
};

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
    Session();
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
    TPositioningReportForm page(host, TPositioningReportContext{host.state, run}, TPositioningReportFormInputs{});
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
