// The positioning table report printed to a PDF printer: 10 cycles x 100
// points (1,000 rows) from the report form to the PDF file, against its
// anchor in the same run: a plain QPainter on a QPrinter writing a PDF of
// the same A4 pages with the same texts (page header, title box, heading
// lines, column headers, cycle headers in bold, rows, page numbers) and the
// same lines. Goal: within 2x, and the file near the anchor's size
// (each font and picture embedded once). File sizes are in the counters.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/collections.h"
#include "core/startup_sequence.h"
#include "platform/controls/gui_session.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/files.h"
#include "platform/rtl/typinfo.h"
#include "reports/engine/rp_engine.h"
#include "reports/engine/rp_printer.h"
#include "reports/forms/report_context.h"
#include "reports/forms/report_forms.h"

namespace {

using namespace qmx;

// Times two ways of producing the same table as a PDF, both fed from one shared world that holds
// the measured cycles, the printer list and the report engine. The report run goes through
// TReportContext and the form, then leaves its page count in PagesPrinted. The anchor run turns
// that count into rows per page and paints the same cycles by hand. The report therefore has to
// run before the anchor if both are to break their pages alike.
constexpr int kPdfCycles = 10;
constexpr int kPdfPoints = 100;

// The number of decimals is passed to the format as an argument: 495.0 with 4 gives "495.0000".
// Output longer than 63 characters would be cut, not overrun the buffer.
std::string PdfFixed(double x, int decimals) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, x);
    return b;
}

// Members are built in the order of their declaration, not of the initializer list. The session
// therefore comes first, and temp has to stay above printers, whose entry is made from temp's
// path.
struct TPdfBenchWorld {
    TPdfBenchWorld()
        : session(true), printers(std::vector<TPrinterEntry>{Entry(temp.Path() + "report.pdf")}) {
        TRpEngineServices services{
            .Printers = printers, .Dialogs = dialogs, .Dispatcher = dispatcher, .TempFolder = temp};
        engine = std::make_unique<TRpEngine>(registry, std::move(services));
        files = std::make_unique<TReportPageFiles>(temp);
        for (int c = 0; c < kPdfCycles; ++c) {
            TCyklItem& item = run.Add();
            for (int j = 0; j < kPdfPoints; ++j) {
                TPunktItem& p = item.Punkt.Add();
                p.Dystans = 5.0 * j;
                // The remainders make the errors vary from row to row yet repeat in each run:
                // point 20 gets Xa 0.0003 (20 % 17 = 3) and Xr -0.0007 (20 % 13 = 7).
                p.Xa = 0.0001 * (j % 17);
                p.Xr = -0.0001 * (j % 13);
            }
        }
        units.ProgramMode = 3;
    }
    // Static because the constructor calls it from the initializer list, before the object is
    // complete.
    static TPrinterEntry Entry(const std::string& file) {
        TPrinterEntry e;
        e.Name = "PDF";
        e.PdfFile = file;
        return e;
    }
    // Several callbacks capture this and hand out pointers to run, so the world must outlive every
    // context made from these services.
    TReportServices Services() {
        TReportServices s;
        s.Engine = engine.get();
        s.PageFiles = files.get();
        s.Units = [this] { return units; };
        s.ProgramMode = [] { return 3; };
        s.Positioning3D = [] { return false; };
        s.CurrentCycles = [this] { return &run; };
        s.ReportCycles = [this] { return &run; };
        s.Header = [] {
            TReportHeader h;
            // The anchor draws these same texts from its own literals; change both together, or
            // the two PDFs no longer compare.
            h.MachineType = "Tokarka TK-40";
            h.SerialNumber = "SN 1234";
            h.Axis = "X";
            h.MeasurementDate = "2026-12-13 10:00";
            h.FileName = "run.pomiar";
            return h;
        };
        s.VersionText = [] { return "Ver. 5.0.7"; };
        return s;
    }
    // Has to name the same file as the printer entry made in the constructor, since the KB counter
    // reads its size.
    std::string PdfPath() const { return temp.Path() + "report.pdf"; }
    TGuiSession session;
    TClassRegistry registry;
    TScriptedDialogs dialogs;
    TTestDispatcher dispatcher;
    TTempFolder temp;
    TPrinters printers;
    std::unique_ptr<TRpEngine> engine;
    std::unique_ptr<TReportPageFiles> files;
    TUnitSettings units;
    TCykl run;
};

// Left alive to the end of the process, like the other engine benchmarks.
TPdfBenchWorld& PdfWorld() {
    // Built on the first call, which both benchmarks make ahead of their timed loops, so the
    // set-up is not measured.
    static TPdfBenchWorld* w = new TPdfBenchWorld;
    return *w;
}

double FileKb(const std::string& file) {
    // A file that is missing or can't be read counts as 0 KB instead of throwing; 2048 bytes give
    // 2.0.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0.0 : static_cast<double>(size) / 1024.0;
}

int PagesPrinted = 0;  // the report's page count, for the anchor's layout

void BM_TableReportToPdf(benchmark::State& state) {
    TPdfBenchWorld& w = PdfWorld();
    TReportContext context(w.Services());
    for (auto _ : state) {
        TPrintChoice choice;
        choice.Printer = "PDF";
        // The answer is supplied before each print, and its printer name must match the entry's
        // "PDF". Building the form below belongs to the timed work.
        w.dialogs.AnswerPrint(choice);
        TRaportTabelaPomiarowPozycjonowanieForm form(context);
        form.PrintOrPreview(true);
        if (TRpPrinter* printer = form.RaportBandRep->RpPrinter()) PagesPrinted = printer->PageCount();
    }
    state.counters["pages"] = PagesPrinted;
    state.counters["KB"] = FileKb(w.PdfPath());
}
// Benchmarks run in the order of registration by default, so this line stays above the anchor's.
BENCHMARK(BM_TableReportToPdf)->Unit(benchmark::kMillisecond);

// Anchor: the same pages drawn straight with QPainter on a PDF QPrinter.
void BM_Anchor_QPainterOnQPrinter(benchmark::State& state) {
    TPdfBenchWorld& w = PdfWorld();
    const std::string file = w.temp.Path() + "anchor.pdf";
    // Rounded up so that the anchor needs no more pages than the report. There are 10 * 101 = 1010
    // lines; with 20 pages, (1010 + 19) / 20 = 51 per page, while 50 would leave 10 lines for a
    // 21st. If the report has not run, 45 is used.
    const int rowsPerPage = PagesPrinted > 0 ? (kPdfCycles * (kPdfPoints + 1) + PagesPrinted - 1) / PagesPrinted : 45;
    std::vector<QString> rows[4];
    std::vector<bool> cycleHeader;
    for (int c = 0; c < kPdfCycles; ++c) {
        // Every column gets an entry for the cycle line too, so one row index fits all four
        // columns and cycleHeader.
        for (auto& col : rows) col.push_back({});
        rows[0].back() = QStringLiteral("Nr. cyklu: %1").arg(c);
        cycleHeader.push_back(true);
        for (int j = 0; j < kPdfPoints; ++j) {
            const TPunktItem& p = w.run[c].Punkt[j];
            rows[0].push_back(QString::number(j));
            rows[1].push_back(QString::fromStdString(PdfFixed(p.Dystans, 4)));
            // Errors are scaled by 1000 and shown with one decimal, so 0.0016 becomes "1.6".
            rows[2].push_back(QString::fromStdString(PdfFixed(p.Xa * 1000, 1)));
            rows[3].push_back(QString::fromStdString(PdfFixed(p.Xr * 1000, 1)));
            cycleHeader.push_back(false);
        }
    }
    // The texts are ready by now, so the loop times only the printer set-up, the drawing and the
    // writing of the file.
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file));
        printer.setPageSize(QPageSize(QPageSize::A4));
        QPainter p(&printer);
        QFont normal("Arial");
        normal.setPointSizeF(9.75);
        QFont bold = normal;
        bold.setBold(true);
        QFont title = bold;
        title.setPointSizeF(18);
        // Positions below are kept in 96 per inch pixels and scaled only when drawn. At 1200 dpi
        // the factor would be 12.5, and the width 697 would become 8712.
        const double px = printer.resolution() / 96.0;  // the report's pixels
        const int width = static_cast<int>(697 * px);
        const int columns[4] = {8, 150, 330, 510};
        // Runs on across pages; the page loop ends once every line has been drawn.
        size_t row = 0;
        for (int page = 1; row < cycleHeader.size(); ++page) {
            // The printer opens with a page already begun, so only later pages ask for a new one.
            if (page > 1) printer.newPage();
            double y = 0;
            p.setFont(normal);
            p.drawText(QPointF(0, (y + 15) * px), QStringLiteral("QMX"));
            p.drawText(QPointF(620 * px, (y + 15) * px), QStringLiteral("Ver. 5.0.7"));
            y += 19;
            p.drawLine(QPointF(0, y * px), QPointF(width, y * px));
            if (page == 1) {
                p.setFont(title);
                p.drawRect(QRectF(0, y * px, width, 48 * px));
                p.drawText(QPointF(8 * px, (y + 35) * px), QString::fromUtf8("Tabela pomiarów"));
                y += 48;
                p.setFont(normal);
                const char* texts[6][2] = {{"Maszyna: ", "Tokarka TK-40"}, {"Nr seryjny:", "SN 1234"},
                                           {"Oś:", "X"},
                                           {"Nazwa pliku: ", "run.pomiar"},
                                           {"Data pomiaru:", "2026-12-13 10:00"},
                                           {"Data wydruku:", "2026-12-15 05:00"}};
                for (int i = 0; i < 6; ++i) {
                    // Two blocks of three lines: item 4 goes to the right block (360), second
                    // line, at y + 6 + 20 + 13. The 66 added after the loop is the 6 above plus
                    // three lines of 20.
                    const double left = i < 3 ? 8 : 360, top = y + 6 + 20 * (i % 3) + 13;
                    p.drawText(QPointF(left * px, top * px), QString::fromUtf8(texts[i][0]));
                    p.drawText(QPointF((left + 100) * px, top * px), QString::fromUtf8(texts[i][1]));
                }
                y += 66;
            }
            p.drawLine(QPointF(0, y * px), QPointF(width, y * px));
            const char* heads[4] = {"Nr punktu", "Wartość zadana", "Błąd w przód", "Błąd w tył"};
            for (int i = 0; i < 4; ++i) p.drawText(QPointF(columns[i] * px, (y + 16) * px), QString::fromUtf8(heads[i]));
            y += 22;
            for (int i = 1; i < 4; ++i) p.drawText(QPointF(columns[i] * px, (y + 14) * px), QStringLiteral("mm"));
            y += 20;
            p.drawLine(QPointF(0, y * px), QPointF(width, y * px));
            // Pages are split by line count, not by height, so the depth of a page varies with its
            // cycle headings, which take 22 against 18 for a point. The second condition ends a
            // short last page.
            for (int k = 0; k < rowsPerPage && row < cycleHeader.size(); ++k, ++row) {
                if (cycleHeader[row]) {
                    p.setFont(bold);
                    p.drawText(QPointF(8 * px, (y + 17) * px), rows[0][row]);
                    // Point rows and the page number use whatever font is set, so the normal one
                    // is put back at once.
                    p.setFont(normal);
                    y += 22;
                } else {
                    for (int i = 0; i < 4; ++i) p.drawText(QPointF(columns[i] * px, (y + 14) * px), rows[i][row]);
                    y += 18;
                }
            }
            // Placed at a fixed height, not at y, so a short last page has its number in the same
            // spot.
            p.drawText(QPointF(340 * px, 1080 * px), QString::number(page));
        }
        // Finishes the document inside the timed iteration, so writing the PDF is counted and the
        // file is complete when its size is read.
        p.end();
    }
    state.counters["KB"] = FileKb(file);
}
BENCHMARK(BM_Anchor_QPainterOnQPrinter)->Unit(benchmark::kMillisecond);

}  // namespace
