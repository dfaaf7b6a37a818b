// The PDF printer QMX_PDF_PRINTER adds to the system's printer list, and
// "Print to file (PDF)", which ends that list always.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/graphics/canvas.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"

namespace qmx::test {
namespace {

TEST(PdfPrinterSetting, AddsANamedPdfPrinterToTheSystemList) {
    struct TCase {
        const char* Value;
        bool Added;
    };
    for (const TCase& c : {TCase{"Report PDF=/tmp/qmx_report.pdf", true}, TCase{"=/tmp/x.pdf", false},
                           TCase{"Report PDF=", false}, TCase{"no equals sign", false}}) {
        SCOPED_TRACE(c.Value);
        ::setenv("QMX_PDF_PRINTER", c.Value, 1);
        const auto list = TPrinters::System()->List();
        ::unsetenv("QMX_PDF_PRINTER");
        bool found = false;
        for (const TPrinterEntry& e : list)
            if (!e.PdfFile.empty()) {
                found = true;
                EXPECT_EQ(e.Name, "Report PDF");
                EXPECT_EQ(e.PdfFile, "/tmp/qmx_report.pdf");
            }
        EXPECT_EQ(found, c.Added);
    }
}

TEST(PdfPrinterSetting, TheSystemListEndsWithPrintToFileNamedAsTheApplicationSays) {
    ::unsetenv("QMX_PDF_PRINTER");
    const auto printers = TPrinters::System();
    auto list = printers->List();
    ASSERT_FALSE(list.empty());
    EXPECT_TRUE(list.back().AsksFile);
    EXPECT_EQ(list.back().Name, "Print to file (PDF)");
    printers->PrintToFile = [] {
        TPrintToFile offer;
        offer.EntryName = "Drukuj do pliku (PDF)";
        return offer;
    };
    list = printers->List();
    EXPECT_EQ(list.back().Name, "Drukuj do pliku (PDF)");
    // Never the default while the system has a printer of its own.
    if (list.size() > 1) EXPECT_FALSE(list.back().IsDefault);
}

// The file entry prints only into a file chosen for it; a cancelled choice
// leaves none, so nothing is written by mistake.
TEST(PdfPrinterSetting, TheFileEntryPrintsOnlyIntoTheFileChosen) {
    EnsureGuiSession();
    const std::string pdf =
        (std::filesystem::temp_directory_path() / ("qmx_file_entry_" + std::to_string(::getpid()) + ".pdf")).string();
    std::filesystem::remove(pdf);
    TPrinterEntry file;
    file.AsksFile = true;
    TPrinters printers({file});
    printers.PrintToFile = [] {
        TPrintToFile offer;
        offer.Folder = "/results/";
        offer.FileName = "run.pdf";
        return offer;
    };
    std::unique_ptr<TPrinter> printer = printers.NewPrinter();
    ASSERT_TRUE(printer->AsksFile());
    EXPECT_FALSE(printer->BeginDoc());
    EXPECT_STREQ(PrintJobRefused(*printer).what(), "No file was chosen for \"Print to file (PDF)\"");

    TScriptedDialogs dialogs;
    dialogs.AnswerSave(std::nullopt).AnswerSave(pdf);
    EXPECT_FALSE(ChoosePdfFile(*printer, dialogs));
    EXPECT_FALSE(printer->BeginDoc());
    EXPECT_TRUE(ChoosePdfFile(*printer, dialogs));
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[0].File.InitialDir, "/results/");
    EXPECT_EQ(dialogs.Requests()[0].File.FileName, "run.pdf");
    EXPECT_TRUE(dialogs.Requests()[0].File.OverwritePrompt);
    // Choosing the entry again (its device mode anew) keeps the file.
    printer->SetPrinterIndex(0);
    ASSERT_TRUE(printer->BeginDoc());
    printer->Canvas().TextOut(100, 100, "printed");
    ASSERT_TRUE(printer->EndDoc());
    EXPECT_TRUE(std::filesystem::exists(pdf));
    std::filesystem::remove(pdf);
}

// A file chosen serves one print: once its job ends or is dropped (the
// half-written file then removed), no printer object of the service writes
// into it again until a file is chosen anew.
TEST(PdfPrinterSetting, AFileChosenServesOnePrintJob) {
    EnsureGuiSession();
    const std::string pdf =
        (std::filesystem::temp_directory_path() / ("qmx_one_job_" + std::to_string(::getpid()) + ".pdf")).string();
    TPrinterEntry file;
    file.AsksFile = true;
    TPrinters printers({file});
    struct TCase {
        const char* Name;
        bool Dropped;
    };
    for (const TCase& c : {TCase{"job ended", false}, TCase{"job dropped", true}}) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove(pdf);
        std::unique_ptr<TPrinter> chooser = printers.NewPrinter();
        std::unique_ptr<TPrinter> job = printers.NewPrinter();
        TScriptedDialogs dialogs;
        dialogs.AnswerSave(pdf);
        ASSERT_TRUE(ChoosePdfFile(*chooser, dialogs));
        ASSERT_TRUE(job->BeginDoc());
        job->Canvas().TextOut(100, 100, "printed");
        ASSERT_TRUE(c.Dropped ? job->Abort() : job->EndDoc());
        EXPECT_EQ(std::filesystem::exists(pdf), !c.Dropped);
        EXPECT_EQ(chooser->PdfFile(), "");
        EXPECT_EQ(job->PdfFile(), "");
        EXPECT_FALSE(job->BeginDoc());
        EXPECT_FALSE(chooser->BeginDoc());
    }
    std::filesystem::remove(pdf);
}

}  // namespace
}  // namespace qmx::test
