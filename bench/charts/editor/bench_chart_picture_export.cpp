// A 1920 x 1080 chart exported as a BMP picture:
// - the whole export at 24 bits (drawing the chart and writing the file)
//   and at 8 bits (the colours mapped onto the palette as well);
// - the BMP writing alone of the drawn 24-bit picture, against Qt's BMP
//   writer of the same image (the anchor, measured in the same run).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <memory>

#include "charts/editor/export/picture_formats_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "platform/controls/forms.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"

namespace {

constexpr int kW = 1920, kH = 1080;

struct TExportChart {
    qmx::TApplication app;
    qmx::TForm* form;
    qmx::TChart* chart;
    qmx::TBMPExportFormat format;
    explicit TExportChart(int colors) {
        form = new qmx::TForm(&app);
        chart = new qmx::TChart(form);
        chart->SetBounds(0, 0, kW, kH);
        chart->Title().Text().Add("Positioning: deviation");
        for (int k = 0; k < 4; ++k) {
            auto* s = new qmx::TLineSeries(form);
            chart->AttachSeries(*s);
            for (int i = 0; i <= 200; ++i) s->AddPointXY(i * 5.0, ((i * (k + 3)) % 17) * 0.1 - k * 0.4);
        }
        format.Panel = chart;
        format.OptionsForm(true);
        format.Options()->CBColors->SetItemIndex(colors);
    }
};

void ExportAt(benchmark::State& state, int colors) {
    TExportChart c(colors);
    int64_t bytes = 0;
    for (auto _ : state) {
        qmx::TMemoryStream out;
        c.format.WriteToStream(out);
        bytes = out.GetSize();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_ChartExport24Bit(benchmark::State& state) { ExportAt(state, 6); }
void BM_ChartExport8Bit(benchmark::State& state) { ExportAt(state, 3); }

void BM_BmpWriter24Bit(benchmark::State& state) {
    TExportChart c(6);
    const std::unique_ptr<qmx::TBitmap> picture = c.format.BitmapWithFilters();
    for (auto _ : state) {
        qmx::TMemoryStream out;
        picture->SaveToStream(out);
        benchmark::DoNotOptimize(out.Memory());
    }
}

// The anchor: Qt writing the same picture as a 24-bit BMP.
void BM_QtBmpWriterAnchor(benchmark::State& state) {
    TExportChart c(6);
    const std::unique_ptr<qmx::TBitmap> picture = c.format.BitmapWithFilters();
    const std::vector<uint32_t> argb = picture->ToArgb();
    const QImage image = QImage(reinterpret_cast<const uchar*>(argb.data()), kW, kH, kW * 4, QImage::Format_RGB32)
                             .convertToFormat(QImage::Format_RGB888);
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        benchmark::DoNotOptimize(bytes.data());
    }
}

}  // namespace

BENCHMARK(BM_ChartExport24Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartExport8Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpWriter24Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtBmpWriterAnchor)->Unit(benchmark::kMillisecond);
