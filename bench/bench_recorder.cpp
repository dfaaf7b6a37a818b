// The interval recorder's window holding a day of rows at 1 s (86,400):
// one row appended as the timer does it (the row text, the list's new item,
// its selection, the repaint of the visible rows), and all rows saved as the
// save button does it, against std::ofstream writing the same lines in the
// same run. Goals: append under 1 ms; save within 3x the anchor.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gui_main.h"
#include "core/controls/header_listbox.h"
#include "exports/spreadsheet_export.h"
#include "modes/pages/readout/recorder_form.h"
#include "platform/controls/forms.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/threads.h"

namespace {

using namespace qmx;

constexpr int kDayRows = 86400;

class TBenchReadout final : public IReadoutSource {
public:
    int MeasurementKind() const override { return 0; }
    double DisplayValue() const override { return value_ += 0.0001; }
    int DisplayPrecision() const override { return 4; }
    std::string ReadingUnitSuffix() const override { return "mm"; }
    std::string PressureUnitSuffix() const override { return "hPa"; }
    std::string TemperatureUnitSuffix() const override { return "\u00b0C"; }
    std::string LabelText(TReadoutLabel l) const override {
        static const char* labels[] = {"45%",           "1013.2 hPa",    "20.12 \u00b0C", "20.50 \u00b0C",
                                       "19.87 \u00b0C", "21.00 \u00b0C", "22.25 \u00b0C"};
        return labels[static_cast<int>(l)];
    }
    bool ZnrHead() const override { return false; }
    TDateTime Now() const override { return 46000.5; }

private:
    mutable double value_ = 0;
};

// The recorder's window shown off-screen with a day of rows in its list.
struct TDayRecorder {
    TApplication app;
    TFakeClock clock{1000, 46000.0};
    TBenchReadout readout;
    TFormatSettings format = LocaleFormatSettings();
    TScriptedDialogs dialogs;
    std::unique_ptr<TRejestracjaForm> form;
    std::string file;

    TDayRecorder() {
        form = std::make_unique<TRejestracjaForm>(
            &app,
            TRecorderFormContext{clock, readout, [] { return TReadoutReading::Live; }, [] { return uint64_t{0}; }, format, dialogs,
                                 [](std::string_view k) { return std::string(k); }, [] { return std::string(); },
                                 [](TComponent&) {}});
        form->SetBounds(0, 0, 640, 420);
        form->Show();
        for (int i = 0; i < kDayRows; ++i) form->AddRecord(46000.0 + i / 86400.0);
        test_input::ProcessEvents();
        file = (std::filesystem::temp_directory_path() / ("qmx_bench_recorder_" + std::to_string(getpid()) + ".txt"))
                   .string();
    }
    ~TDayRecorder() {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        form.reset();
    }
};

TDayRecorder& Day() { return bench::Kept<TDayRecorder>(); }

void BM_RecorderAppendRow(benchmark::State& state) {
    TDayRecorder& d = Day();
    THeaderListbox& list = *d.form->ListaPomiarowHeaderListbox;
    double t = 46001.0;
    for (auto _ : state) {
        d.form->AddRecord(t);
        list.Repaint();
        t += 1.0 / 86400.0;
    }
    state.counters["rows"] = static_cast<double>(d.form->Recorder().Rows().size());
}
BENCHMARK(BM_RecorderAppendRow)->Unit(benchmark::kMicrosecond);

void BM_RecorderSaveAll(benchmark::State& state) {
    TDayRecorder& d = Day();
    for (auto _ : state) {
        if (!d.form->Recorder().SaveToFile(d.file, {"No.", "Time", "Reading [mm]"})) state.SkipWithError("save failed");
    }
    state.counters["rows"] = static_cast<double>(d.form->Recorder().Rows().size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(d.file)));
}
BENCHMARK(BM_RecorderSaveAll)->Unit(benchmark::kMillisecond);

// Anchor: the same lines with CR LF through std::ofstream.
void BM_OfstreamSameLines(benchmark::State& state) {
    TDayRecorder& d = Day();
    const auto& rows = d.form->Recorder().Rows();
    const std::string file = d.file + ".anchor";
    for (auto _ : state) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (const std::string& r : rows) out << r << "\r\n";
        out.close();
        if (!out) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(file)));
    std::error_code ec;
    std::filesystem::remove(file, ec);
}
BENCHMARK(BM_OfstreamSameLines)->Unit(benchmark::kMillisecond);

}  // namespace
