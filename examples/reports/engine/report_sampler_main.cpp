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
//   qmx_report_sampler builder           the expression builder on the engine's
//                                        expressions; prints "OK: text" or
//                                        "Cancel"
//   qmx_report_sampler xml FILE          the XML viewer on the document FILE
//                                        (modal)
//   qmx_report_sampler podglad N PDF     N recorded pages in the program's own
//                                        preview window (TPodgladForm, which no
//                                        menu opens); returns when it closes
//   qmx_report_sampler listing N PDF     a route listing of N lines through the
//                                        report forms' driver, previewed in the
//                                        standard preview window
//   qmx_report_sampler tables KIND PDF   the point tables of a replayed three-axis
//                                        positioning run (KIND positioning) or
//                                        the straightness table of a pitch/yaw
//                                        run in µrad (KIND straightness),
//                                        rendered into page files as a composite
//                                        report does, joined and shown in the
//                                        program's own preview window
//   qmx_report_sampler design            the end-to-end proof report as its
//                                        design surface on a form; Escape
//                                        closes it
//
// Each line it prints says what happened; the exit code is 0 unless
// something failed.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>
#include <string>
#include <thread>

#include "core/language.h"
#include "core/main_pages.h"
#include "core/mode_reports.h"
#include "evaluation/positioning_replay.h"
#include "evaluation/straightness.h"
#include "modes/run/positioning/positioning_export.h"
#include "reports/engine/sample_pages.h"
#include "reports/forms/report_pages.h"
#include "reports/forms/podglad_form.h"
#include "reports/forms/report_drivers.h"
#include "reports/chart/proof_report.h"
#include "platform/controls/forms.h"
#include "platform/controls/gui_session.h"
#include "platform/controls/qt_dialogs.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/extctrls.h"
#include "reports/engine/dialogs/rp_expr_builder.h"
#include "reports/engine/preview/rp_standard_preview.h"
#include "reports/engine/preview/rp_xml_document.h"
#include "reports/engine/preview/rp_xml_viewer.h"
#include "reports/engine/rp_print_dialog_p.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_progress_form_p.h"

namespace qmx {
namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: qmx_report_sampler dialog PDF | record N PDF [MS] | report PDF CSV [MS] | preview PDF |"
                 " pages N PDF | builder | xml FILE | design | podglad N PDF | listing N PDF |"
                 " tables positioning|straightness PDF\n");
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

int RunBuilder(TRpEngine& engine, TApplication& app) {
    std::string expression = "SUM(1, 2)";
    const bool ok = ShowExpressionBuilder(app, engine.Expressions(), "Enter expression", expression, nullptr, nullptr);
    if (ok) std::printf("OK: %s\n", expression.c_str());
    else std::printf("Cancel\n");
    std::fflush(stdout);
    return 0;
}

int RunXml(TApplication& app, TQtDialogs& dialogs, const std::string& file) {
    TRpXMLPageDocument document;
    if (!document.LoadFromFile(file)) {
        std::fprintf(stderr, "qmx_report_sampler: %s: %s\n", file.c_str(), document.Error().c_str());
        return 1;
    }
    std::printf("loaded %d pages\n", document.PageCount());
    std::fflush(stdout);
    TRpXMLStandardPreviewInterface viewer(&app, &dialogs);
    viewer.AttachDocument(document);
    viewer.ShowModal();
    std::printf("viewer closed\n");
    std::fflush(stdout);
    return 0;
}

// The report as a report form shows it while it is designed: the report
// panel with its bands in a scroll box.
int RunDesign(TRpEngine& engine, TApplication& app) {
    test::TProofReport proof(engine, test::TProofDrive::NeedData);
    TBandRep& report = proof.Report();
    TForm form(&app);
    form.SetCaption("Report design");
    form.SetBounds(0, 0, 1000, 740);
    form.KeyPreview = true;
    form.OnKeyDown = [&form](TObject&, uint16_t& key, TShiftState) {
        if (key == vk::Escape) form.SetModalResult(mrCancel);
    };
    auto* box = new TScrollBox(&form);
    box->SetParent(&form);
    box->SetAlign(alClient);
    report.SetParent(box);
    report.SetLeft(8);
    report.SetTop(8);
    std::printf("design %d x %d\n", report.GetWidth(), report.GetHeight());
    std::fflush(stdout);
    form.ShowModal();
    // The proof form owns the report: take it off the window first.
    report.SetParent(nullptr);
    std::printf("design closed\n");
    std::fflush(stdout);
    return 0;
}

// The program's own preview window on N recorded pages.
int RunPodglad(TRpEngine& engine, TApplication& app, int count) {
    TReportServices services;
    services.Engine = &engine;
    services.Owner = &app;
    TReportContext context(services);
    TRpPrinter printer(engine);
    test::RecordPages(printer, count);
    printer.SetPrinterIndex(0);
    if (!ShowReportPreview(context, printer)) return 1;
    std::printf("podglad shown, %d pages\n", printer.PageCount());
    std::fflush(stdout);
    while (context.PodgladForm) {
        app.ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::printf("podglad closed\n");
    std::fflush(stdout);
    return 0;
}

// A route listing of count lines through the driver, previewed.
int RunListing(TRpEngine& engine, TApplication& app, int count) {
    TReportServices services;
    services.Engine = &engine;
    services.Owner = &app;
    services.VersionText = [] { return "Ver. sampler"; };
    TReportContext context(services);
    TReportDrivers drivers(context);
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back("N" + std::to_string(i) + " G01 X" + std::to_string(10 * i) + " F100");
    const bool ok = drivers.PrintRouteReport(lines, false);
    std::printf("listing %s\n", ok ? "shown" : "failed");
    std::fflush(stdout);
    return ok ? 0 : 1;
}

// The tables of a measured run in the program's own preview window: the
// tables rendered into page files as inside a composite report (the page
// labels count across them), joined, loaded and shown.
int RunTables(TRpEngine& engine, TApplication& app, TTempFolder& temp, const std::string& kind) {
    const bool straightness = kind == "straightness";
    if (!straightness && kind != "positioning") return Usage();
    TLanguage language(std::string(QMX_SOURCE_DIR) + "/data/Languages");
    language.LanguageId = "en";
    TUnitSettings units;
    units.ProgramMode = straightness ? pgStraightnessTable : pgPositioning;
    TPositioningRun positioning;
    std::unique_ptr<TCykl> sides;  // the side axes as the report shows them
    TStraightnessRun straight;
    if (straightness) {
        units.StraightnessMethod = smPitchYaw;
        units.AngleUnit = 1;
        units.ExtendedPrecision = true;
        TStraightnessMeasurement m(straight, units);
        TStraightnessOptions options;
        options.Method = smPitchYaw;
        options.BaseLength = 100;
        for (int c = 0; c < 3; ++c) {
            straight.CurrentCycles.Add();
            for (int p = 0; p <= 20; ++p)
                m.StoreStraightnessReading(options, c, p, 1.3 * p - 0.07 * p * p + 0.4 * c, 0, 0);
        }
        ApplyStraightnessReference(straight.CurrentCycles, straight.StraightnessCycles, srEndPoints, 0, -1);
    } else {
        test::TReplayOptions o;
        for (int i = 0; i <= 24; ++i) o.Targets.push_back(20.0 * i);
        o.Cycles = 2;
        o.ThreeAxis = true;
        test::TPositioningReplay replay(o);
        replay.Run();
        positioning.CurrentCycles.Assign(replay.Data.CurrentCycles);
        sides = PreparePositioningStatistics(replay.Data, 1);
    }
    TReportServices services;
    services.Engine = &engine;
    services.Owner = &app;
    services.Language = &language;
    services.Units = [&] { return units; };
    services.VersionText = [] { return "Ver. sampler"; };
    services.Header = [] { return TReportHeader{"Tokarka TK-40", "SN 1234", "X", "2026-12-13 10:00", "run.pomiar"}; };
    services.ProgramMode = [&] { return units.ProgramMode; };
    services.Positioning3D = [&] { return !straightness; };
    services.CurrentCycles = [&] { return &positioning.CurrentCycles; };
    services.ReportCycles = [&]() -> const TCykl* { return sides.get(); };
    services.StraightnessCycles = [&] { return &straight.StraightnessCycles; };
    int n = 0;
    services.NewPageFile = [&] { return temp.Path() + "table" + std::to_string(++n) + ".tmp"; };
    TReportContext context(services);
    TReportDrivers drivers(context);
    // The table as the last part of a document whose other parts are not there.
    context.Numbering.CompositeReportActive = true;
    context.Numbering.ReportPageNumber = 1;
    context.Numbering.ReportPageCount = 1;
    const bool ok = straightness ? drivers.PrintStraightnessTableReport(TReportOutput::Preview)
                                 : drivers.PrintPositioningTableReport(TReportOutput::Preview);
    context.Numbering.CompositeReportActive = false;
    if (!ok) {
        std::printf("tables failed\n");
        return 1;
    }
    const std::string joined = temp.Path() + "joined.tmp";
    const std::vector<std::string> files = drivers.WrittenFiles();
    if (JoinReportPages(joined, &files, temp) != 0) return 1;
    TRpPrinter printer(engine);
    printer.Load(joined);
    printer.Title = straightness ? "Straightness table" : "Positioning tables";
    printer.SetPrinterIndex(0);
    if (!ShowReportPreview(context, printer)) return 1;
    std::printf("tables shown, %zu page files, %d pages\n", files.size(), printer.PageCount());
    std::fflush(stdout);
    while (context.PodgladForm) {
        app.ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::printf("podglad closed\n");
    std::fflush(stdout);
    return 0;
}

int Main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string mode = argv[1];
    const bool windowOnly = mode == "builder" || mode == "xml" || mode == "design";
    if (!windowOnly && argc < 3) return Usage();
    if (mode == "xml" && argc < 3) return Usage();
    TGuiSession session(false);
    TQtDialogs dialogs;
    TApplication app(&dialogs);
    TTempFolder temp;
    const std::string pdf = windowOnly                              ? std::string("unused.pdf")
        : mode == "dialog" || mode == "report" || mode == "preview" ? argv[2]
                                                                    : (argc >= 4 ? argv[3] : "");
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
    if (mode == "builder") return RunBuilder(engine, app);
    if (mode == "xml") return RunXml(app, dialogs, argv[2]);
    if (mode == "design") return RunDesign(engine, app);
    if (mode == "podglad" || mode == "listing") {
        const int count = std::atoi(argv[2]);
        if (count < 1) return Usage();
        return mode == "podglad" ? RunPodglad(engine, app, count) : RunListing(engine, app, count);
    }
    if (mode == "tables") {
        if (argc < 4) return Usage();
        return RunTables(engine, app, temp, argv[2]);
    }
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
