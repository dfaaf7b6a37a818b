// Generating a 200-page table report: Prepare + Save through the whole
// engine (OnNeedData handing out 7000 rows; each page 35 framed rows of four
// labels, a page header with the date and page number, a page footer with
// the page number), against its floor in the same run: the very pages that
// run produced, played record by record onto fresh metafile canvases, added
// to a fresh page list and saved: the same drawing and storing without the
// engine's layout. Also Print of the same report to a PDF printer, against
// printing its recorded pages from their page file.
//
// Pages per second are in the counters; the goal is Prepare + Save within
// 3x the floor. A further anchor draws the pages' texts and strips through
// a metafile canvas, to tell the canvas's share from the layout's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/components/component.h"
#include "platform/controls/gui_session.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"
#include "reports/engine/rp_bands.h"
#include "reports/engine/rp_engine.h"
#include "reports/engine/rp_pages.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_report.h"
#include "reports/engine/rp_text.h"
#include "reports/engine/rp_units.h"

namespace {

using namespace qmx;

constexpr int kPages = 200;
constexpr int kRowsPerPage = 35;
constexpr int kRows = kPages * kRowsPerPage;

// The table report as a report form builds it: the rows come from
// OnNeedData, which fills the four labels of the detail band.
class TTableReport {
public:
    explicit TTableReport(TRpEngine& engine) {
        form_ = std::make_unique<TComponent>(nullptr);
        report_ = new TBandRep(form_.get(), engine);
        report_->ShowProgress = false;
        report_->Font().SetName("Arial");
        report_->Font().SetSize(10);
        TRpPage& page = report_->Page();
        page.SetPaperSize(TRpPaperSize::A4);
        for (auto set :
             {&TRpPage::SetBottomMargin, &TRpPage::SetTopMargin, &TRpPage::SetLeftMargin, &TRpPage::SetRightMargin})
            (page.*set)(10);

        // 297 - 20 mm margins - 12 header - 10 footer = 255 mm: 35 rows of
        // 7.1 mm fit (248.5), 36 do not (255.6).
        TRpCustomBand* header = report_->CreateStandardBand(rbPageHeader);
        header->Size().SetHeight(12);
        header->Frame().SetDrawBottom(true);
        Label(header, 2, 2)->SetCaption("Tabela kontrolna");
        auto* date = Control<TRpSysData>(header, 80, 2);
        date->SetData(rpsDate);
        date->SetTextPrefix("Data: ");
        auto* number = Control<TRpSysData>(header, 150, 2);
        number->SetData(rpsPageNumber);
        number->SetTextPrefix("Strona ");

        TRpCustomBand* detail = report_->CreateStandardBand(rbDetail);
        detail->Size().SetHeight(7.1);
        for (int side = 0; side < 4; ++side) detail->Frame().SetDraw(side, true);
        for (int col = 0; col < 4; ++col) cells_[col] = Label(detail, 3 + col * 46, 1.5);

        TRpCustomBand* footer = report_->CreateStandardBand(rbPageFooter);
        footer->Size().SetHeight(10);
        auto* footNumber = Control<TRpSysData>(footer, 90, 3);
        footNumber->SetData(rpsPageNumber);

        report_->OnNeedData = [this](TObject&, bool& more) {
            if (more) row_ = 0;
            more = row_ < kRows;
            if (!more) return;
            ++row_;
            cells_[0]->SetCaption(IntToStr(row_));
            cells_[1]->SetCaption("Punkt " + IntToStr(row_ % 97));
            cells_[2]->SetCaption(FloatToStrF(row_ * 0.125 - 400, TFloatFormat::ffFixed, 15, 3));
            cells_[3]->SetCaption(FloatToStrF((row_ % 13) * 1.75, TFloatFormat::ffFixed, 15, 2));
        };
    }

    TBandRep& Report() const { return *report_; }

private:
    template <class T>
    T* Control(TRpCustomBand* band, double left, double top) {
        T* c = new T(form_.get());
        c->SetParent(band);
        c->Size().SetLeft(left);
        c->Size().SetTop(top);
        c->Size().SetWidth(40);
        c->Size().SetHeight(4.5);
        return c;
    }
    TRpLabel* Label(TRpCustomBand* band, double left, double top) { return Control<TRpLabel>(band, left, top); }

    std::unique_ptr<TComponent> form_;
    TBandRep* report_ = nullptr;
    TRpLabel* cells_[4] = {};
    int row_ = 0;
};

struct TFixture {
    TGuiSession session{true};
    TTempFolder temp;
    TTestDispatcher dispatcher;
    TScriptedDialogs dialogs;
    TClassRegistry registry;
    std::unique_ptr<TPrinters> printers;
    std::unique_ptr<TRpEngine> engine;
    std::unique_ptr<TTableReport> table;
    // The pages of one Prepare, for the floor.
    std::vector<std::unique_ptr<TMetafile>> pages;

    TFixture() {
        TPrinterEntry pdf;
        pdf.Name = "PDF";
        pdf.PdfFile = temp.Path() + "table.pdf";
        printers = std::make_unique<TPrinters>(std::vector<TPrinterEntry>{pdf});
        TRpEngineServices services{.Printers = *printers,
                                   .Dialogs = dialogs,
                                   .Dispatcher = dispatcher,
                                   .TempFolder = temp,
                                   .ProcessMessages = [this] { dispatcher.ProcessPending(); }};
        services.Imperial = false;
        engine = std::make_unique<TRpEngine>(registry, std::move(services));
        table = std::make_unique<TTableReport>(*engine);
        table->Report().Prepare();
        TRpPrinter& p = *table->Report().RpPrinter();
        if (p.PageCount() != kPages) {
            std::fprintf(stderr, "bench_report_prepare: the table report made %d pages, not %d\n", p.PageCount(),
                         kPages);
            std::exit(1);
        }
        for (int n = 1; n <= kPages; ++n) pages.push_back(p.GetPage(n));
    }
};

TFixture& Fixture() {
    static TFixture* f = new TFixture();
    return *f;
}

void SetPageRate(benchmark::State& state) {
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(kPages), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Report_PrepareAndSave(benchmark::State& state) {
    TFixture& f = Fixture();
    const std::string file = f.temp.Path() + "prepared.brp";
    for (auto _ : state) {
        f.table->Report().Prepare();
        f.table->Report().RpPrinter()->Save(file);
    }
    SetPageRate(state);
}
BENCHMARK(BM_Report_PrepareAndSave)->Unit(benchmark::kMillisecond);

// The floor: the same pages drawn again without the engine and saved.
void BM_Floor_PlayPagesAndSave(benchmark::State& state) {
    TFixture& f = Fixture();
    const std::string file = f.temp.Path() + "floor.brp";
    for (auto _ : state) {
        TRpPageList list;
        list.SetStream(std::make_unique<TRpStream>(TRpStream::kDefaultMemoryLimit, f.temp));
        for (const auto& page : f.pages) {
            TMetafile m;
            m.SetMMWidth(page->GetMMWidth());
            m.SetMMHeight(page->GetMMHeight());
            {
                TMetafileCanvas c(m);
                page->Draw(c, TRect{0, 0, page->GetWidth(), page->GetHeight()});
            }
            list.AddPage(m);
        }
        list.Finish();
        list.SaveToFile(file);
    }
    SetPageRate(state);
}
BENCHMARK(BM_Floor_PlayPagesAndSave)->Unit(benchmark::kMillisecond);

// What the drawing itself costs through a canvas: the texts and filled
// strips of those pages drawn again with TextOut and FillRect (no advances
// given, so the metafile measures every text as it does for the engine),
// added and saved. The rest of Prepare + Save is the engine's layout.
struct TPageDrawing {
    struct TText {
        int X, Y;
        std::string Text;
    };
    std::vector<TText> Texts;
    std::vector<TRect> Strips;
};

int32_t RecI32(const uint8_t* rec, size_t at) {
    return static_cast<int32_t>(uint32_t(rec[at]) | uint32_t(rec[at + 1]) << 8 | uint32_t(rec[at + 2]) << 16 |
                                uint32_t(rec[at + 3]) << 24);
}

TPageDrawing DrawingOf(const TMetafile& page) {
    TPageDrawing d;
    page.EnumRecords([&](uint32_t type, const uint8_t* rec, size_t size) {
        if (type == 84 && size >= 52) {  // EMR_EXTTEXTOUTW
            const uint32_t n = static_cast<uint32_t>(RecI32(rec, 44)), off = static_cast<uint32_t>(RecI32(rec, 48));
            if (off + 2ull * n > size) return true;
            std::u16string u;
            for (uint32_t i = 0; i < n; ++i) u += static_cast<char16_t>(rec[off + 2 * i] | rec[off + 2 * i + 1] << 8);
            d.Texts.push_back({RecI32(rec, 36), RecI32(rec, 40), Utf16ToUtf8(u)});
        } else if (type == 76 && size >= 44) {  // EMR_BITBLT as a pattern fill
            const int x = RecI32(rec, 24), y = RecI32(rec, 28);
            d.Strips.push_back(TRect{x, y, x + RecI32(rec, 32), y + RecI32(rec, 36)});
        }
        return true;
    });
    return d;
}

void BM_Anchor_DrawTextsAndSave(benchmark::State& state) {
    TFixture& f = Fixture();
    std::vector<TPageDrawing> drawings;
    for (const auto& page : f.pages) drawings.push_back(DrawingOf(*page));
    const std::string file = f.temp.Path() + "drawn.brp";
    for (auto _ : state) {
        TRpPageList list;
        list.SetStream(std::make_unique<TRpStream>(TRpStream::kDefaultMemoryLimit, f.temp));
        for (size_t k = 0; k < drawings.size(); ++k) {
            TMetafile m;
            m.SetMMWidth(f.pages[k]->GetMMWidth());
            m.SetMMHeight(f.pages[k]->GetMMHeight());
            {
                TMetafileCanvas c(m);
                c.Font().SetName("Arial");
                c.Font().SetSize(10);
                c.Brush().SetStyle(bsSolid);
                c.Brush().SetColor(clBlack);
                for (const TRect& r : drawings[k].Strips) c.FillRect(r);
                c.Brush().SetStyle(bsClear);
                for (const auto& t : drawings[k].Texts) c.TextOut(t.X, t.Y, t.Text);
            }
            list.AddPage(m);
        }
        list.Finish();
        list.SaveToFile(file);
    }
    state.counters["texts_per_page"] = static_cast<double>(drawings.front().Texts.size());
    SetPageRate(state);
}
BENCHMARK(BM_Anchor_DrawTextsAndSave)->Unit(benchmark::kMillisecond);

void BM_Report_PrintToPdf(benchmark::State& state) {
    TFixture& f = Fixture();
    for (auto _ : state) f.table->Report().Print();
    SetPageRate(state);
}
BENCHMARK(BM_Report_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// Its anchor: the recorded pages of the same report, loaded from their page
// file into a bare page printer and printed to the same PDF printer.
void BM_PageFile_PrintToPdf(benchmark::State& state) {
    TFixture& f = Fixture();
    const std::string file = f.temp.Path() + "anchor.brp";
    f.table->Report().Prepare();
    f.table->Report().RpPrinter()->Save(file);
    TRpPrinter loaded(*f.engine);
    loaded.Load(file);
    for (auto _ : state) loaded.Print();
    SetPageRate(state);
}
BENCHMARK(BM_PageFile_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
