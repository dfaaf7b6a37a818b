// The positioning report page (page 4) and table page (page 5) of a replayed
// three-axis run in the main window on a real display, for the
// virtual-display shots: the browse view, the evaluation view under
// ISO 230-2 (main axis and a side axis), a cycle deleted, "&Dodaj" with the
// insert-cycle dialog up, and the table page (tools/x11_shot.py); then,
// with the report forms installed, the previews of the positioning table
// (page 5) and of a straightness table (page 9) in the standard preview
// window, paged through and closed; the measurement report from page 4;
// from the File menu the compensation dialog's preview and the route
// dialog's print to the PDF printer; page 5's print (PDFs kept in the shot
// folder: 42_route.pdf, 42_table.pdf).
//
//   qmx_positioning_report_demo <program-folder-with-Languages> <shot-folder>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <algorithm>
#include <atomic>

#include "app/dialog_demo.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "exports/forms/compensation_form.h"
#include "exports/forms/route_dialog.h"
#include "evaluation/positioning_replay.h"
#include "modes/pages/positioning/insert_cycle_form.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "modes/pages/positioning/positioning_table_form.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "reports/engine/preview/rp_standard_preview.h"
#include "reports/engine/rp_printer.h"
#include "core/controls/header_listbox.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

std::string shots;

void Shot(TApplication& app, const std::string& name) { demo::Shot(app, shots, name); }

// Clicks a page's preview button; once the standard preview is up it is
// photographed on its first page and, with more pages, on the next, then
// closed as the operator would. True when the click returned; pages: the
// preview's page count.
bool PreviewAndClose(TApplication& app, TButton& button, const std::string& name, int& pages, int shotPages = 2) {
    pages = 0;
    bool shown = false;
    // A helper thread asks the window thread every 200 ms; the window
    // thread never waits for it (the report's own message passes run the
    // check too, while it renders).
    std::atomic<bool> stop{false};
    auto look = [&] {
        if (shown) return;
        for (int i = 0; i < app.Screen().FormCount(); ++i) {
            auto* w = dynamic_cast<TRpStandardPreview*>(app.Screen().Forms(i));
            if (!w || !w->GetVisible()) continue;
            // Still generating: the window cannot close yet.
            if (!w->RpPrinter() || w->RpPrinter()->Status() != TRpPrinterStatus::Ready) return;
            shown = true;
            pages = w->RpPrinter()->PageCount();
            Shot(app, name);
            for (int k = 2; k <= std::min(pages, shotPages); ++k) {
                w->NextClick();
                Shot(app, name + "_page" + std::to_string(k));
            }
            w->Close();
            return;
        }
    };
    std::thread asker([&] {
        while (!stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            app.Dispatcher().Post(look);
        }
    });
    button.Click();
    stop = true;
    asker.join();
    app.ProcessMessages();
    return shown;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
    using namespace qmx;
    if (argc < 3) {
        std::cerr << "usage: qmx_positioning_report_demo <program-folder> <shot-folder>\n";
        return 2;
    }
    const fs::path program = fs::absolute(argv[1]);
    shots = fs::absolute(argv[2]).string();
    fs::create_directories(shots);
    // The PDF printer the prints go to (the only printer of a virtual display).
    const std::string printed = shots + "/printed.pdf";
    ::setenv("QMX_PDF_PRINTER", ("QMX PDF=" + printed).c_str(), 1);
    const TProgramPaths paths = TProgramPaths::ForExecutable((program / "qmx").string(), (program / "user").string());

    TScriptedDialogs dialogs;
    TManualTimerSource timers;
    TQmxOptions o = demo::Options(program, paths, dialogs, timers);
    TQmxApplication shell(std::move(o));
    shell.ShowSplash();
    shell.CreateMainForm();
    TMainForm& f = *shell.MainForm();
    TApplication& app = shell.App();
    f.Show();
    shell.Language().LanguageId = "en";
    int failures = 0;
    const auto expect = [&failures](bool ok, const std::string& what) {
        std::cout << (ok ? "ok: " : "FAILED: ") << what << std::endl;
        if (!ok) ++failures;
    };
    TPositioningReportForm* report = f.PositioningReportWindow();
    TPositioningTableForm* table = f.PositioningTableWindow();
    if (!report || !table) {
        std::cout << "FAILED: no report or table page" << std::endl;
        return 1;
    }

    // A three-axis run of five cycles over eleven targets, replayed.
    test::TReplayOptions r;
    r.Cycles = 5;
    r.ThreeAxis = true;
    r.Targets = {0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500};
    // Side axes that bow and wave about their reference lines.
    r.SideX = [](int p) { return 0.002 * std::sin(0.7 * p); };
    r.SideY = [](int p) { return 0.0015 * std::cos(0.5 * p) - 0.0001 * p; };
    const test::TReplayedRun replayed = test::MakePositioningRun(r);
    TPositioningRun& run = f.PositioningRun();
    run.ClearResults();
    run.CurrentCycles.Assign(replayed.Cycles);
    run.TargetPoints.Assign(replayed.Targets);
    f.State().Modes.Positioning3D = true;
    f.State().Fields.CurrentCycleIndex = 1;
    f.MenuItem("TabelaOdchylekMenuItem")->SetChecked(true);

    // 1. The browse view of cycle 2.
    report->Page().Enter(false);
    expect(f.State().Modes.ProgramMode == pgPositioningReport, "page 4 shown");
    Shot(app, "37_report_browse");

    // 2. The evaluation view under ISO 230-2, the main axis and the "Y" tab.
    report->StandardLists[0]->SetItemIndex(pnISO230_2);
    report->BrowseButtons[static_cast<int>(TReportBrowseButton::Report)]->Click();
    expect(report->ButtonPage() == 1, "evaluation view");
    expect(report->ResultsBoxes[0]->GetItems()->Count() > 0, "results of the main axis listed");
    Shot(app, "37_report_evaluation");
    report->PageControl->SetActivePageIndex(1);
    Shot(app, "37_report_evaluation_y");
    report->PageControl->SetActivePageIndex(0);

    // 3. Back to browsing; the second cycle deleted.
    report->ReportBackButton->Click();
    report->BrowseButtons[static_cast<int>(TReportBrowseButton::Next)]->Click();
    dialogs.AnswerMessage(mrYes);
    report->BrowseButtons[static_cast<int>(TReportBrowseButton::Delete)]->Click();
    expect(run.CurrentCycles.Count() == 4, "cycle 2 deleted (" + std::to_string(run.CurrentCycles.Count()) + " left)");
    Shot(app, "37_report_deleted");

    // 4. "&Dodaj": the insert-cycle dialog, cancelled.
    demo::WhenModal<TWstawCyklForm>(app, [&app](TWstawCyklForm& d) {
        Shot(app, "37_insert_cycle");
        d.AnulujButton->Click();
    });
    report->BrowseButtons[static_cast<int>(TReportBrowseButton::Add)]->Click();
    expect(run.CurrentCycles.Count() == 4, "insert-cycle dialog cancelled, run unchanged");

    // 5. The table page of the shown cycle.
    f.MenuItem("TabelaPomiarowMenuItem")->Click();
    expect(f.State().Modes.ProgramMode == pgPositioningTable, "page 5 shown");
    Shot(app, "37_table");
    table->PageControl->SetActivePageIndex(2);
    Shot(app, "37_table_z");

    // 6. The report forms answer the pages: page 5's "&Podgląd" shows the
    // three tables joined in the standard preview; the click returns once it
    // is closed.
    shell.InstallExportDialogs();
    shell.InstallReportForms();
    table->PageControl->SetActivePageIndex(0);
    int pages = 0;
    expect(PreviewAndClose(app, *table->PreviewButton, "42_table_preview", pages), "page 5 preview shown and closed");
    expect(pages > 1, "page 5 preview of " + std::to_string(pages) + " pages");
    expect(table->PreviewButton->GetEnabled(), "page 5 preview button enabled again");

    // 7. A straightness line of eleven points on page 7, its table page (9)
    // and that page's preview.
    auto& page7 = dynamic_cast<TStraightnessPageWindow&>(f.PageFace(pgStraightness));
    f.State().Modes.Positioning3D = false;
    f.State().Modes.StraightnessMethod = 1;  // Wollaston
    TStraightnessRun& line = f.Sampling()->StraightnessRun;
    line.CurrentCycles.Clear();
    TCyklItem& points = line.CurrentCycles.Add();
    for (int i = 0; i < 11; ++i) points.Punkt.Add() = TPunktItem{50.0 * i, 0.002 * std::sin(0.6 * i), 0};
    line.ResetReference();
    f.SetProgramMode(pgStraightness);
    f.State().Modes.Run.Set(true);
    page7.Finish();
    f.MenuItem("TabelaPomiarowMenuItem")->Click();
    expect(f.State().Modes.ProgramMode == pgStraightnessTable, "page 9 shown");
    Shot(app, "42_straightness_table");
    auto* straightPreview = dynamic_cast<TButton*>(f.FindComponent("ProstoliniowoscTabelaPodgladButton"));
    expect(straightPreview && PreviewAndClose(app, *straightPreview, "42_straightness_preview", pages),
           "page 9 preview shown and closed");
    expect(pages == 1, "page 9 preview of " + std::to_string(pages) + " page");

    // 8. The measurement report of the three axes from page 4's "&Podgląd"
    // with the table: title, protocol and turned chart per axis, tables.
    f.State().Modes.Positioning3D = true;
    report->Page().Enter(false);
    report->StandardLists[0]->SetItemIndex(pnISO230_2);
    report->BrowseButtons[static_cast<int>(TReportBrowseButton::Report)]->Click();
    dialogs.AnswerMessage(mrYes);  // "ExtRaport": the table too
    expect(PreviewAndClose(app, *report->PreviewButton, "43_report_preview", pages, 8),
           "page 4 report shown and closed");
    expect(pages >= 8, "page 4 report of " + std::to_string(pages) + " pages");

    // 9. File › "Compensation table...": the dialog on the three-axis run,
    // its "&Podgląd" in the standard preview, closed, then the dialog.
    f.State().HeldRun().Header.TypMaszyny = "FX-7";
    bool compensationShown = false;
    demo::WhenModal<TTabelaKompensacjiForm>(app, [&](TTabelaKompensacjiForm& d) {
        Shot(app, "42_compensation_dialog");
        compensationShown =
            d.PodgladButton->GetEnabled() && PreviewAndClose(app, *d.PodgladButton, "42_compensation_preview", pages);
        d.ZamknijButton->Click();
    });
    f.MenuItem("TabelaKompensacjiMenuItem")->Click();
    expect(compensationShown, "compensation dialog's preview shown and closed (" + std::to_string(pages) + " pages)");

    // 10. File › "Generate route...": "&Drukuj" with the print dialog
    // answered by the PDF printer; the PDF is kept for pdfinfo/pdftotext.
    TPrintChoice toPdf;
    toPdf.Printer = "QMX PDF";
    bool routePrinted = false;
    demo::WhenModal<TGcodesForm>(app, [&](TGcodesForm& d) {
        Shot(app, "42_route_dialog");
        std::ofstream(shots + "/42_route_lines.txt") << [&] {
            std::string all;
            for (const std::string& l : d.MemoLines()) all += l + "\n";
            return all;
        }();
        dialogs.AnswerPrint(toPdf);
        fs::remove(printed);
        d.DrukujButton->Click();
        routePrinted = fs::exists(printed);
        if (routePrinted) fs::copy_file(printed, shots + "/42_route.pdf", fs::copy_options::overwrite_existing);
        Shot(app, "42_route_dialog_after_print");
        d.ZamknijButton->Click();
    });
    f.MenuItem("GenerujTraseMenuItem")->Click();
    expect(routePrinted, "route dialog's print wrote " + shots + "/42_route.pdf");

    // 11. Page 5's "&Drukuj": the print dialog answered by the PDF printer,
    // the three tables joined and printed.
    f.MenuItem("TabelaPomiarowMenuItem")->Click();
    expect(f.State().Modes.ProgramMode == pgPositioningTable, "page 5 shown again");
    dialogs.AnswerPrint(toPdf);
    fs::remove(printed);
    table->PrintButton->Click();
    app.ProcessMessages();
    const bool tablePrinted = fs::exists(printed);
    if (tablePrinted) fs::copy_file(printed, shots + "/42_table.pdf", fs::copy_options::overwrite_existing);
    expect(tablePrinted, "page 5 print wrote " + shots + "/42_table.pdf");

    for (const auto& q : dialogs.Requests())
        if (q.Kind == TDialogKind::MessageBox) std::cout << "message: " << q.Text << std::endl;
    return failures ? 1 : 0;
}
