// Printing on a machine without a system printer, along each way the
// operator prints: File/Print (the report's print dialog) and the chart
// editor's Print tab. Each offers "Print to file (PDF)"
// and says that no system printer is installed; choosing the entry asks for
// a file in the page's results folder named after the measurement, the
// printed file is read back by pdftotext, and a cancelled choice writes
// nothing. The report preview's Print asks for the file itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/editor/print_preview.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/language.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/printers.h"
#include "preview_driver.h"
#include "reports/engine/preview/rp_standard_preview.h"
#include "reports/forms/podglad_form.h"
#include "shell_fixture.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

class PrintToPdfTest : public test::QuietShellTest {
public:
    TQmxApplication& Shell() { return *shell_; }
    TScriptedDialogs& Dialogs() { return dialogs_; }
    TPodgladForm* PreviewWindow() const {
        TApplication& app = shell_->App();
        for (int i = 0; i < app.Screen().FormCount(); ++i)
            if (auto* f = dynamic_cast<TPodgladForm*>(app.Screen().Forms(i))) return f;
        return nullptr;
    }

protected:
    PrintToPdfTest() : QuietShellTest("qmx_print_pdf_") {}

    TMainForm& Start() {
        TMainForm& main = StartWindow();
        shell_->InstallExportDialogs();
        shell_->InstallReportForms();
        // The positioning table page with a run of a named machine, read
        // from a file of the results folder; measured both ways, so that
        // the report (and so the table) keeps every point.
        results_ = (folder_->Root / "results").string() + "/";
        fs::create_directories(results_);
        main.State().Modes.ProgramMode = 3;
        main.State().Fields.ModeFolders.fill(results_);
        main.State().Fields.CurrentFileName = "/elsewhere/Frezarka_X.dt2";
        main.State().HeldRun().Header.TypMaszyny = "Frezarka FX-7";
        TPositioningRun& data = main.PositioningRun();
        data.CurrentCycles.Clear();
        for (int c = 0; c < 2; ++c) {
            TPunkt& points = data.CurrentCycles.Add().Punkt;
            for (int j = 0; j < 3; ++j) {
                TPunktItem& p = points.Add();
                p.Dystans = 100.0 * j;
                p.Xa = 0.001 * (j + 1);
                p.Xr = 0.0005 * (j + 1);
            }
        }
        return main;
    }
    std::string Text(const char* key) const { return shell_->Language().GetLanguageText(key); }
    bool SystemPrinterInstalled() const {
        for (const TPrinterEntry& e : shell_->Printers().List())
            if (!e.AsksFile && e.PdfFile.empty()) return true;
        return false;
    }
    std::string results_;
};

// One way to print: it runs the print with the dialogs answered as queued,
// and says what the operator was offered in a list of printers and a notice.
struct TPrintPath {
    const char* Name;
    // True when the path shows the service's print dialog (else its own list).
    bool PrintDialog;
    // Text of the printed page to be read back.
    const char* Known;
    std::function<void(PrintToPdfTest&, TMainForm&, std::vector<std::string>& list, std::string& notice)> Run;
};

TEST_F(PrintToPdfTest, EveryPrintPathOffersAPdfFileAndPrintsIntoTheFileChosen) {
    if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext missing";
    const std::vector<TPrintPath> paths = {
        {"File/Print", true, "Frezarka FX-7",
         [](PrintToPdfTest&, TMainForm& main, std::vector<std::string>&, std::string&) {
             // What File/Print runs on the positioning table page.
             main.ModeReports().PrintPositioningTableReport(TReportOutput::Print);
         }},
        {"chart editor's Print tab", false, "Deviation check",
         [](PrintToPdfTest& t, TMainForm&, std::vector<std::string>& list, std::string& notice) {
             TForm form(nullptr);
             auto* chart = new TChart(&form, &t.Shell().ChartLibrary());
             chart->SetName("CheckChart");
             chart->SetBounds(0, 0, 400, 250);
             auto* line = new TLineSeries(&form);
             chart->AttachSeries(*line);
             for (int i = 0; i < 5; ++i) line->AddPointXY(i * 10.0, i * 0.5);
             chart->LeftAxis().Title().SetCaption("Deviation check");
             TChartPreview tab(nullptr);
             tab.SetChart(chart);
             tab.Dialogs = &t.Dialogs();
             tab.Show();
             for (int i = 0; i < tab.Printers->Items().Count(); ++i) list.push_back(tab.Printers->Items()[i]);
             if (tab.LNoPrinter->GetVisible()) notice = tab.LNoPrinter->GetCaption();
             tab.BPrint->Click();
         }},
    };
    for (const TPrintPath& path : paths)
        for (const bool chosen : {true, false}) {
            SCOPED_TRACE(std::string(path.Name) + (chosen ? ": file chosen" : ": file choice cancelled"));
            TMainForm& main = Start();
            if (SystemPrinterInstalled()) GTEST_SKIP() << "this machine has a system printer";
            const std::string entry = Text("InfoDrukujDoPlikuPdf");
            const std::string pdf = results_ + "printed.pdf";
            fs::remove(pdf);
            if (path.PrintDialog) {
                TPrintChoice choice;
                choice.Printer = entry;
                dialogs_.AnswerPrint(choice);
            }
            dialogs_.AnswerSave(chosen ? std::optional<std::string>(pdf) : std::nullopt);
            const size_t before = dialogs_.Requests().size();
            std::vector<std::string> list;
            std::string notice;
            path.Run(*this, main, list, notice);
            EXPECT_TRUE(dialogs_.Failures().empty());
            EXPECT_EQ(dialogs_.PendingAnswers(), 0u);

            std::vector<TScriptedDialogs::TRequest> asked(dialogs_.Requests().begin() + before,
                                                          dialogs_.Requests().end());
            ASSERT_FALSE(asked.empty());
            if (path.PrintDialog) {
                ASSERT_EQ(asked.front().Kind, TDialogKind::Print);
                list = asked.front().PrintChoice.OwnPrinters;
                notice = asked.front().PrintChoice.Notice;
            }
            EXPECT_NE(std::find(list.begin(), list.end(), entry), list.end()) << "the PDF entry is offered";
            EXPECT_EQ(notice, Text("InfoBrakDrukarkiSystemowej"));
            // The file is asked for in the results folder, named after the measurement.
            const auto save = std::find_if(asked.begin(), asked.end(),
                                           [](const auto& r) { return r.Kind == TDialogKind::Save; });
            ASSERT_NE(save, asked.end());
            EXPECT_EQ(save->File.InitialDir, results_);
            EXPECT_EQ(save->File.FileName, "Frezarka_X.pdf");
            EXPECT_EQ(save->File.DefaultExt, "pdf");

            if (chosen) {
                ASSERT_TRUE(fs::exists(pdf));
                const std::string text = test::RunCommand("pdftotext -layout '" + pdf + "' - 2>&1").Out;
                EXPECT_NE(text.find(path.Known), std::string::npos) << text;
            } else {
                EXPECT_FALSE(fs::exists(pdf));
                // Nothing else was written in its place either.
                EXPECT_TRUE(fs::is_empty(results_));
            }
            shell_.reset();
            dialogs_ = TScriptedDialogs();
            folder_.reset();
            folder_ = std::make_unique<test::TShellFolder>(prefix_);
        }
}

// The report preview's Print on a machine without a system printer: the
// printer it holds is "Print to file (PDF)", so Print asks for the file (in
// the results folder, named after the measurement) and prints the report
// into it; a cancelled choice prints nothing. Each Print asks again: a file
// chosen for one print is not written over by the next.
TEST_F(PrintToPdfTest, TheReportPreviewsPrintAsksForThePdfFileAndPrintsIntoIt) {
    if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext missing";
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "file chosen" : "file choice cancelled");
        TMainForm& main = Start();
        if (SystemPrinterInstalled()) GTEST_SKIP() << "this machine has a system printer";
        main.SetProgramMode(pgPositioningTable);
        auto* button = dynamic_cast<TButton*>(main.FindComponent("PozycjonowanieTabelaPodgladButton"));
        ASSERT_NE(button, nullptr);
        const std::vector<std::string> files = {results_ + "first.pdf", results_ + "second.pdf"};
        for (const std::string& f : files) dialogs_.AnswerSave(chosen ? std::optional<std::string>(f) : std::nullopt);
        size_t before = 0;
        bool fileEntry = false, printEnabled = false, pagesKept = false;
        const bool met = test::WorkStandardPreview(
            Shell().App(), "the preview's call", [&] { button->UserClick(); },
            [&](TRpStandardPreview& w) {
                const TPrinter* printer = w.RpPrinter()->Printer();
                fileEntry = printer && printer->AsksFile();
                printEnabled = w.Print->GetEnabled();
                before = dialogs_.Requests().size();
                w.Print->UserClick();
                w.Print->UserClick();
                pagesKept = w.RpPreview->PreviewImage->Metafile() != nullptr;
            });
        ASSERT_TRUE(met);
        EXPECT_TRUE(fileEntry) << "the preview prints on \"Print to file (PDF)\"";
        EXPECT_TRUE(printEnabled);
        EXPECT_TRUE(pagesKept);
        EXPECT_TRUE(dialogs_.Failures().empty());
        EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
        // Each Print asked for its file and for nothing else: no print dialog, no message.
        const std::vector<TScriptedDialogs::TRequest> asked(dialogs_.Requests().begin() + before,
                                                            dialogs_.Requests().end());
        ASSERT_EQ(asked.size(), 2u);
        for (const TScriptedDialogs::TRequest& r : asked) {
            EXPECT_EQ(r.Kind, TDialogKind::Save);
            EXPECT_EQ(r.File.InitialDir, results_);
            EXPECT_EQ(r.File.FileName, "Frezarka_X.pdf");
            EXPECT_EQ(r.File.DefaultExt, "pdf");
        }
        if (chosen) {
            for (const std::string& f : files) {
                ASSERT_TRUE(fs::exists(f)) << f;
                const std::string text = test::RunCommand("pdftotext -layout '" + f + "' - 2>&1").Out;
                EXPECT_NE(text.find("Measurement table - positioning"), std::string::npos) << text;
                EXPECT_NE(text.find("Machine: Frezarka FX-7"), std::string::npos) << text;
                // Point 2 of each cycle: 200 mm, 0.003 mm forward = 3.0 µm, 1.5 µm backward.
                const std::regex row(R"(\n\s*2\s+200\.0000\s+3\.0\s+1\.5)");
                EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), row), std::sregex_iterator()), 2)
                    << text;
            }
        } else {
            EXPECT_TRUE(fs::is_empty(results_));
        }
        shell_.reset();
        dialogs_ = TScriptedDialogs();
        folder_.reset();
        folder_ = std::make_unique<test::TShellFolder>(prefix_);
    }
}

}  // namespace
}  // namespace qmx
