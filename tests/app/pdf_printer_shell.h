// A shell test whose printers are the PDF printer QMX_PDF_PRINTER adds,
// printing into a temporary file of the test's own, read back by pdftotext.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "shell_fixture.h"
#include "test_util/run_command.h"

namespace qmx::test {

class PdfPrinterShellTest : public QuietShellTest {
protected:
    // `prefix` names the shell's folder, `pdfPrefix` the printed file.
    PdfPrinterShellTest(std::string prefix, std::string pdfPrefix)
        : QuietShellTest(std::move(prefix)), pdfPrefix_(std::move(pdfPrefix)) {}
    void SetUp() override {
        QuietShellTest::SetUp();
        pdf_ = (std::filesystem::temp_directory_path() / (pdfPrefix_ + std::to_string(::getpid()) + ".pdf")).string();
        std::filesystem::remove(pdf_);
        ::setenv("QMX_PDF_PRINTER", ("QMX PDF=" + pdf_).c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("QMX_PDF_PRINTER");
        std::filesystem::remove(pdf_);
        QuietShellTest::TearDown();
    }
    // The next print dialog answered with the PDF printer.
    void AcceptPrint() {
        TPrintChoice c;
        c.Printer = "QMX PDF";
        dialogs_.AnswerPrint(c);
    }
    // The printed file's text, laid out as on the page.
    std::string PdfText() const { return RunCommand("pdftotext -layout '" + pdf_ + "' - 2>&1").Out; }

    // The window as a positioning report is printed from: the export
    // dialogs and report forms in place, a machine type in the header (a
    // print asks for it otherwise), the pages' questions recorded and a
    // folder files_ for the files the test writes and opens.
    TMainForm& StartReporting() {
        TMainForm& f = StartWindow();
        shell_->InstallExportDialogs();
        shell_->InstallReportForms();
        f.State().HeldRun().Header.TypMaszyny = "TX";
        f.ModeDialogs() = recordedDialogs_.All();
        files_ = folder_->Root / "files";
        std::filesystem::create_directories(files_);
        return f;
    }

    std::string pdfPrefix_;
    std::string pdf_;
    std::filesystem::path files_;
};

}  // namespace qmx::test
