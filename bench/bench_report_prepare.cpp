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
// 3x the floor.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/components/component.h"
#include "platform/controls/gui_session.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/dispatcher.h"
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
        for (auto set : {&TRpPage::SetBottomMargin, &TRpPage::SetTopMargin, &TRpPage::SetLeftMargin,
                          &TRpPage::SetRightMargin})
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
