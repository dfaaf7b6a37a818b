// The preview's page change: fetch page n from the page store (decoded
// there), then paint the sheet (white page, the page replayed, frame and
// shadow) into a 1920 x 1080 viewport at 100, 400 and 2000 %, scrolled to
// the page's top-left corner. Anchor, in the same run: the already fetched
// page replayed by PlayEnhMetafile into the same viewport at the same zoom.
// Also 100 thumbnails painted (each page fetched and drawn into its cell).
// Goal: a page change within 1.5x of the replay and under 50 ms at every zoom.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/controls/gui_session.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"
#include "reports/engine/preview/rp_preview.h"
#include "reports/engine/rp_engine.h"
#include "reports/engine/rp_printer.h"

namespace {

using namespace qmx;

constexpr int kPages = 100;
constexpr int kViewWidth = 1920, kViewHeight = 1080;

struct TFixture {
    TGuiSession session{true};
    TPrinters printers{std::vector<TPrinterEntry>{}};
    TScriptedDialogs dialogs;
    TTestDispatcher dispatcher;
    TTempFolder temp;
    TClassRegistry registry;
    std::unique_ptr<TRpEngine> engine;
    std::unique_ptr<TRpPrinter> printer;
    TFixture() {
        TRpEngineServices services{printers, dialogs, dispatcher, temp};
        services.ProcessMessages = [this] { dispatcher.ProcessPending(); };
        services.Imperial = false;
        engine = std::make_unique<TRpEngine>(registry, std::move(services));
        printer = std::make_unique<TRpPrinter>(*engine);
        printer->SetCompression(true);
        // Table pages as the report forms print them: a frame, rules and
        // 40 rows of five numbers.
        TRpPrinter& p = *printer;
        p.BeginDoc();
        for (int n = 1; n <= kPages; ++n) {
            p.NewPage();
            TCanvas& c = *p.GetCanvas();
            c.Brush().SetStyle(bsClear);
            c.Rectangle(p.XPos(100), p.YPos(100), p.XPos(2000), p.YPos(2870));
            for (int row = 0; row < 40; ++row) {
                const int y = p.YPos(300 + row * 60);
                c.MoveTo(p.XPos(100), y);
                c.LineTo(p.XPos(2000), y);
                for (int col = 0; col < 5; ++col)
                    c.TextOut(p.XPos(150 + col * 360), y + 4, FloatToStr(n * 1000 + row * 7.25 + col * 0.001));
            }
        }
        p.EndDoc();
    }
    TRect PageRect(int zoom) const {
        const TRpPrinter& p = *printer;
        return TRect{0, 0, p.XSize(p.GetPageWidth() / 100.0 * zoom) + 4, p.YSize(p.GetPageLength() / 100.0 * zoom) + 4};
    }
};

TFixture& Fixture() {
    static TFixture* f = new TFixture();
    return *f;
}

void BM_Preview_PageChange(benchmark::State& state) {
    TFixture& f = Fixture();
    const int zoom = static_cast<int>(state.range(0));
    const TRect r = f.PageRect(zoom);
    TBitmap view(kViewWidth, kViewHeight, pf32bit);
    int n = 0;
    for (auto _ : state) {
        n = n % kPages + 1;
        std::unique_ptr<TMetafile> page = f.printer->GetPage(n);
        view.Canvas().Brush().SetColor(clBtnFace);
        view.Canvas().FillRect(TRect{0, 0, kViewWidth, kViewHeight});
        PaintPageImage(page.get(), view.Canvas(), r, false);
        benchmark::DoNotOptimize(view.GetPixel(10, 10));
    }
}
BENCHMARK(BM_Preview_PageChange)->Arg(100)->Arg(400)->Arg(2000)->Unit(benchmark::kMillisecond);

// Anchor: the replay alone of a page already in memory.
void BM_Preview_ReplayAnchor(benchmark::State& state) {
    TFixture& f = Fixture();
    const int zoom = static_cast<int>(state.range(0));
    const TRect r = f.PageRect(zoom);
    std::unique_ptr<TMetafile> page = f.printer->GetPage(1);
    const std::vector<uint8_t> bytes = page->Bytes();
    TBitmap view(kViewWidth, kViewHeight, pf32bit);
    for (auto _ : state) {
        view.Canvas().Brush().SetColor(clBtnFace);
        view.Canvas().FillRect(TRect{0, 0, kViewWidth, kViewHeight});
        ICanvasDevice* d = view.Canvas().Device();
        PlayEnhMetafile(*d, bytes.data(), bytes.size(), r);
        benchmark::DoNotOptimize(view.GetPixel(10, 10));
    }
}
BENCHMARK(BM_Preview_ReplayAnchor)->Arg(100)->Arg(400)->Arg(2000)->Unit(benchmark::kMillisecond);

// The side panel: 100 thumbnails, each page fetched and painted in its cell.
void BM_Preview_HundredThumbnails(benchmark::State& state) {
    TFixture& f = Fixture();
    constexpr int kCellWidth = 185, kCellHeight = 245;
    TBitmap cell(kCellWidth, kCellHeight, pf32bit);
    for (auto _ : state) {
        for (int n = 1; n <= kPages; ++n) {
            std::unique_ptr<TMetafile> page = f.printer->GetPage(n);
            cell.Canvas().Brush().SetColor(clBtnFace);
            cell.Canvas().FillRect(TRect{0, 0, kCellWidth, kCellHeight});
            PaintPageImage(page.get(), cell.Canvas(), TRect{2, 10, kCellWidth - 30, kCellHeight - 10}, true);
        }
        benchmark::DoNotOptimize(cell.GetPixel(10, 10));
    }
}
BENCHMARK(BM_Preview_HundredThumbnails)->Unit(benchmark::kMillisecond);

}  // namespace
