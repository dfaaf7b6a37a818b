// Report sampler: the report engine's windows on a real display, for
// tools/report_sampler_smoke.sh to drive.
//
//   qmx_report_sampler dialog PDF        the print dialog through TRpPrintDialog
//                                        on a PDF printer; prints "Execute: true"
//                                        or "Execute: false"
//   qmx_report_sampler record N PDF [MS] records N pages with the progress
//                                        form as the page printer's progress
//                                        window (MS ms of work per page), then
//                                        prints them to the PDF printer unless
//                                        Cancel was pressed
//   qmx_report_sampler report PDF CSV [MS]
//                                        the end-to-end proof report as a report
//                                        form uses it: PrinterSetup on the print
//                                        dialog ("Tag: n"), then Print with the
//                                        progress form (MS ms of work per
//                                        record); its data go to CSV for
//                                        report_text_check.py
//   qmx_report_sampler preview PDF       the end-to-end proof report's Preview in
//                                        the standard preview window (returns
//                                        when the window closes)
//   qmx_report_sampler pages N PDF       N recorded pages saved as a page file
//                                        and opened with PreviewModal, as the
//                                        joined report files are
//
// Each line it prints says what happened; the exit code is 0 unless
// something failed.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

#include "reports/chart/proof_report.h"
#include "sample_pages.h"
#include "platform/controls/forms.h"
#include "platform/controls/gui_session.h"
#include "platform/controls/qt_dialogs.h"
#include "platform/controls/qt_dispatcher.h"
#include "reports/engine/preview/rp_standard_preview.h"
#include "reports/engine/rp_print_dialog.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_progress_form.h"

namespace qmx {
namespace {

int Usage() {
    std::fprintf(stderr, "usage: qmx_report_sampler dialog PDF | record N PDF [MS] | report PDF CSV [MS]\n");
    return 2;
}

int RunDialog(TPrinters& printers, TQtDialogs& dialogs) {
    TRpPrintDialog dialog(printers.Printer(), dialogs);
    dialog.Options = {.PageNums = true, .Warning = true};
    dialog.MinPage = 1;
    dialog.MaxPage = 200;
    dialog.FromPage = 1;
    dialog.ToPage = 200;
    dialog.OnShow = [](TRpCommonDialog&) {
        std::printf("dialog shown\n");
        std::fflush(stdout);
    };
    dialog.OnClose = [](TRpCommonDialog&) {
        std::printf("dialog closed\n");
        std::fflush(stdout);
    };
    const bool ok = dialog.Execute();
    std::printf("Execute: %s\n", ok ? "true" : "false");
    return 0;
}

int RunRecord(TRpEngine& engine, TApplication& app, int count, int msPerPage) {
    TRpPrinter printer(engine);
    printer.Title = "Report sampler";
    // The progress form as a report form shows it while it generates.
    TRpProgressForm* form = new TRpProgressForm(&app);
    form->RpPrinter = &printer;
    printer.ProgressWindow = form;
    form->Show();
    printer.BeginDoc();
    bool cancelled = false;
    for (int k = 1; k <= count; ++k) {
        // The generation loop lets the queue run once per record.
        engine.ProcessMessages();
        if (printer.Cancelled()) {
            cancelled = true;
            break;
        }
        printer.NewPage();
        test::DrawTestPage(printer, k);
        printer.SetProgress(static_cast<int>(std::lround(100.0 * k / count)));
        std::this_thread::sleep_for(std::chrono::milliseconds(msPerPage));
    }
    if (cancelled) {
        printer.AbortDoc();
        std::printf("cancelled after %d pages\n", printer.PageCount());
    } else {
        printer.EndDoc();
        std::printf("recorded %d pages\n", printer.PageCount());
    }
    std::fflush(stdout);
    form->Hide();
    printer.ProgressWindow = nullptr;
    delete form;
    if (cancelled) return 0;
    printer.Print();
    std::printf("printed %d pages\n", printer.PageCount());
    return 0;
}

int RunReport(TRpEngine& engine, const std::string& csv, int msPerRecord) {
    test::TProofReport form(engine, test::TProofDrive::NeedData);
    test::WriteProofData(form.Records(), csv);
    form.OnRecord = [msPerRecord](int) { std::this_thread::sleep_for(std::chrono::milliseconds(msPerRecord)); };
    TBandRep& report = form.Report();
    report.ShowProgress = true;
    report.PrinterSetup();
    std::printf("Tag: %d\n", report.Tag);
    std::fflush(stdout);
    // The sampler prints whatever the dialog said, so that the progress
    // form shows on every run.
    report.Print();
    std::printf("printed %d pages\n", report.PageNumber);
    std::printf("total %s\n", form.TotalText().c_str());
    std::fflush(stdout);
    return 0;
}

int RunPreview(TRpEngine& engine) {
    test::TProofReport form(engine, test::TProofDrive::NeedData);
    TBandRep& report = form.Report();
    report.ReportTitle = "Raport kontrolny QMX";
    report.SetPreviewWidth(800);  // as the program's report forms
    report.SetPreviewHeight(600);
    report.Preview();
    std::printf("preview closed after %d pages\n", report.PageNumber);
    std::fflush(stdout);
    return 0;
}

int RunPages(TRpEngine& engine, TTempFolder& temp, int count) {
    const std::string file = temp.Path() + "joined.brp";
    {
        TRpPrinter printer(engine);
        test::RecordPages(printer, count);
        printer.Save(file);
    }
    TRpPrinter printer(engine);
    printer.Load(file);
    printer.Title = "Joined pages";
    std::printf("loaded %d pages\n", printer.PageCount());
    std::fflush(stdout);
    printer.PreviewModal();
    std::printf("modal preview closed\n");
    std::fflush(stdout);
    return 0;
}

int Main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string mode = argv[1];
    TGuiSession session(false);
    TQtDialogs dialogs;
    TApplication app(&dialogs);
    TTempFolder temp;
    const std::string pdf = mode == "dialog" || mode == "report" || mode == "preview" ? argv[2] : (argc >= 4 ? argv[3] : "");
    if (pdf.empty()) return Usage();
    TPrinterEntry entry;
    entry.Name = "Report sampler PDF";
    entry.PdfFile = pdf;
    TPrinters printers({entry});
    TClassRegistry registry;
    TRpEngineServices services{printers, dialogs, app.Dispatcher(), temp, &app, {}};
    // The report's figures are checked against a point as decimal separator.
    services.FormatSettings = TFormatSettings::Invariant();
    TRpEngine engine(registry, std::move(services));
    // As the program: every preview opens the standard preview window.
    engine.PreviewInterfaceClass = StandardPreviewFactory(&app);
    if (mode == "dialog") return RunDialog(printers, dialogs);
    if (mode == "record") {
        const int count = std::atoi(argv[2]);
        const int ms = argc >= 5 ? std::atoi(argv[4]) : 25;
        if (count < 1) return Usage();
        return RunRecord(engine, app, count, ms);
    }
    if (mode == "preview") return RunPreview(engine);
    if (mode == "pages") {
        const int count = std::atoi(argv[2]);
        if (count < 1) return Usage();
        return RunPages(engine, temp, count);
    }
    if (mode == "report") {
        if (argc < 4) return Usage();
        return RunReport(engine, argv[3], argc >= 5 ? std::atoi(argv[4]) : 20);
    }
    return Usage();
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
    try {
        return qmx::Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qmx_report_sampler: %s\n", e.what());
        return 1;
    }
}
