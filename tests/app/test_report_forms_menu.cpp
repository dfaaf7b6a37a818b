// The report forms in the running program: installed, they answer the
// window's table reports and both export dialogs' listings, which then
// really print (to the PDF printer QMX_PDF_PRINTER adds).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "exports/forms/compensation_form.h"
#include "exports/forms/route_dialog.h"
#include "modes/pages/flatness/flatness_page_window.h"
#include "modes/run/flatness/flatness_files.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "reports/forms/report_drivers.h"
#include "pdf_printer_shell.h"

namespace qmx {
namespace {

class ReportFormsMenuTest : public test::PdfPrinterShellTest {
protected:
    ReportFormsMenuTest() : PdfPrinterShellTest("qmx_repforms_menu_", "qmx_repforms_") {}
    TMainForm& Start() {
        TMainForm& main = StartWindow();
        shell_->InstallExportDialogs();
        shell_->InstallReportForms();
        return main;
    }
    // Runs fn on the first modal window of type F once it is up.
    template <class F>
    void WhenModal(std::function<void(F&)> fn) {
        TApplication& app = shell_->App();
        app.Dispatcher().Post([&app, fn] {
            for (int i = 0; i < app.Screen().FormCount(); ++i)
                if (auto* f = dynamic_cast<F*>(app.Screen().Forms(i)); f && f->Modal()) fn(*f);
        });
    }
};

TEST_F(ReportFormsMenuTest, TheFormsAnswerTheWindowAndBothDialogs) {
    TMainForm& main = Start();
    ASSERT_NE(shell_->ReportDrivers(), nullptr);
    EXPECT_EQ(&main.ModeReports(), static_cast<IModeReports*>(shell_->ReportDrivers()));
}

TEST_F(ReportFormsMenuTest, TheRouteDialogsPrintButtonPrintsTheListing) {
    TMainForm& main = Start();
    AcceptPrint();
    std::vector<std::string> shown;
    WhenModal<TGcodesForm>([&shown](TGcodesForm& d) {
        shown = d.MemoLines();
        d.DrukujButton->UserClick();
        d.ZamknijButton->UserClick();
    });
    main.MenuItem("GenerujTraseMenuItem")->Click();
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(std::filesystem::exists(pdf_));
    const std::string text = PdfText();
    for (const std::string& line : shown) {
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST_F(ReportFormsMenuTest, TheCompensationDialogsPrintButtonPrintsTheTable) {
    TMainForm& main = Start();
    main.State().HeldRun().Header.TypMaszyny = "TX";
    TPositioningRun& data = main.PositioningRun();
    data.CurrentCycles.Clear();
    TPunkt& first = data.CurrentCycles.Add().Punkt;
    data.MeanPoints.Clear();
    for (double d : {0.0, 10.0, 20.0}) {
        // A measured cycle: a run is held.
        first.Add() = TPunktItem{d, d * 1e-4, d * 2e-4};
        TPunktItem& p = data.MeanPoints.Add();
        p.Dystans = d;
        p.Xa = d * 1e-4;
        p.Xr = d * 2e-4;
    }
    // The item is the positioning pages'.
    main.SetProgramMode(pgPositioningReport);
    AcceptPrint();
    WhenModal<TTabelaKompensacjiForm>([](TTabelaKompensacjiForm& d) {
        d.DrukujButton->UserClick();
        d.ZamknijButton->UserClick();
    });
    main.MenuItem("TabelaKompensacjiMenuItem")->Click();
    ASSERT_TRUE(std::filesystem::exists(pdf_));
    EXPECT_NE(PdfText().find("Qmx50 Linear Error Plot"), std::string::npos);
}

TEST_F(ReportFormsMenuTest, ThePositioningTableReadsTheWindowsRun) {
    TMainForm& main = Start();
    main.State().Modes.ProgramMode = 3;
    main.State().HeldRun().Header.TypMaszyny = "Frezarka FX-7";
    TPositioningRun& data = main.PositioningRun();
    data.CurrentCycles.Clear();
    for (int c = 0; c < 2; ++c) {
        TPunkt& points = data.CurrentCycles.Add().Punkt;
        for (int j = 0; j < 3; ++j) {
            TPunktItem& p = points.Add();
            p.Dystans = 100.0 * j;
            p.Xa = 0.001 * (j + 1);
            // Measured both ways: the report (and so the table) keeps the point.
            p.Xr = 0.0005 * (j + 1);
        }
    }
    AcceptPrint();
    EXPECT_TRUE(main.ModeReports().PrintPositioningTableReport(TReportOutput::Print));
    const std::string text = PdfText();
    EXPECT_NE(text.find("Frezarka FX-7"), std::string::npos) << text;
    EXPECT_NE(text.find("200.0000"), std::string::npos) << text;
    EXPECT_NE(text.find("1.5"), std::string::npos) << text;
}

// The flatness map's report prints what page 10 shows: the flatness in the
// protocol's results and the measured lines in the table after the chart.
TEST_F(ReportFormsMenuTest, TheFlatnessReportPrintsTheFlatnessAndTheMeasuredLines) {
    TMainForm& main = Start();
    const std::string dt5 = pdf_ + ".dt5";
    {
        TFlatnessRun run;
        for (int line = 0; line < 8; ++line) {
            TPunkt& points = run.Lines.CurrentCycles.Add().Punkt;
            for (int j = 0; j < 3; ++j) points.Add() = TPunktItem{100.0 * j, 0.001 * ((line + j) % 3), 0};
        }
        TNaglowekPliku header;
        bool threeAxes = false;
        int angleUnit = 0;
        ASSERT_TRUE(
            SaveFlatnessFile(dt5, run, {}, 0, TMeasurementFileContext{header, threeAxes, angleUnit, pgFlatness}));
    }
    main.State().Modes.FlatnessPageMode = 0;
    ASSERT_TRUE(main.OpenCommandLineFile(TMeasurementFileMode::FlatnessMap, dt5));
    ASSERT_EQ(main.State().Modes.ProgramMode, pgFlatness);
    TFlatnessPageWindow& page = *main.FlatnessPage();
    // "Flatness: v µm" as the page shows it.
    const std::string shown = page.MapaPlaskosciElewacjaLabel->GetCaption();
    const size_t colon = shown.find(": ");
    ASSERT_NE(colon, std::string::npos) << shown;
    ASSERT_TRUE(page.MapaPlaskosciDrukujButton->GetEnabled());
    dialogs_.AnswerMessage(mrYes);  // the measurement table too
    AcceptPrint();
    page.MapaPlaskosciDrukujButton->Click();
    EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
    ASSERT_TRUE(std::filesystem::exists(pdf_));
    const std::string text = PdfText();
    // The protocol's results: the name and the value in their columns.
    EXPECT_NE(text.find(shown.substr(0, colon + 1)), std::string::npos) << text;
    EXPECT_NE(text.find(shown.substr(colon + 2)), std::string::npos) << text;
    // The table: each line's points under its number.
    EXPECT_NE(text.find("200.0000"), std::string::npos) << text;
    std::filesystem::remove(dt5);
}

}  // namespace
}  // namespace qmx
