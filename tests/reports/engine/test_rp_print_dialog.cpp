// The print dialog: the flags it asks with, where its hook places the
// window, and what a confirmed or cancelled dialog hands back on a printer
// that declares its driver's capabilities (scripted dialogs).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "reports/engine/rp_print_dialog_p.h"

namespace qmx {
namespace {

using test::EngineFixture;

// Each row gives the options, the chosen range, collate and the file choice, with the whole flag
// word expected. Switched-off options add bits as well: with no options set, the missing file box
// gives 0x100000, missing page numbers 0x8, missing selection 0x4 and missing warning 0x80.
// Comparing the complete word means that a stray extra bit fails the row too.
TEST(RpPrintDialogFlags, FollowTheOptionsRangeCollateAndFile) {
    // These two bits are part of the expected word in every row, whatever the options are.
    constexpr uint32_t hooks = 0x3000;
    struct Case {
        const char* name;
        TPrintDialogOptions options;
        TPrintRange range;
        int collate;
        bool toFile;
        uint32_t flags;
    } cases[] = {
        // The report's printer set-up: no file box, no selection, warnings on.
        {"page numbers and warning",
         {.PageNums = true, .Warning = true},
         TPrintRange::AllPages,
         0,
         false,
         hooks | 0x100000 | 0x4},
        {"nothing offered", {}, TPrintRange::AllPages, 0, false, hooks | 0x100000 | 0x8 | 0x4 | 0x80},
        {"page range chosen, collated",
         {.PageNums = true, .Warning = true},
         TPrintRange::PageNums,
         1,
         false,
         hooks | 0x2 | 0x10 | 0x100000 | 0x4},
        {"selection chosen",
         {.Selection = true, .Warning = true},
         TPrintRange::Selection,
         0,
         false,
         hooks | 0x1 | 0x100000 | 0x8},
        {"to file, help",
         {.PrintToFile = true, .PageNums = true, .Selection = true, .Warning = true, .Help = true},
         TPrintRange::AllPages,
         0,
         true,
         hooks | 0x20 | 0x800},
        {"file box disabled",
         {.PrintToFile = true, .PageNums = true, .Selection = true, .Warning = true, .DisablePrintToFile = true},
         TPrintRange::AllPages,
         0,
         false,
         hooks | 0x80000},
    };
    // The row's name is streamed into the failure message, since the flag words alone would not
    // tell which row broke.
    for (const auto& c : cases) EXPECT_EQ(PrintDialogFlags(c.options, c.range, c.collate, c.toFile), c.flags) << c.name;
}

// The left edge is half the spare width and the top a third of the spare height. For a 1000x600
// window on 1920x1080 that is 920 / 2 = 460 and 480 / 3 = 160. The second row has odd remainders:
// 279 / 2 gives 139. In the last row the spare height is -100, and -100 / 3 must give -33, where
// rounding down would give -34.
TEST(RpPrintDialogPlace, CentredAcrossAndAThirdDown) {
    struct Case {
        int sw, sh, w, h;
        TDialogPlace at;
    } cases[] = {
        {1920, 1080, 1000, 600, {460, 160}},
        {1280, 1024, 1001, 601, {139, 141}},
        {800, 600, 1000, 700, {-100, -33}},  // larger than the screen: divisions toward zero
    };
    for (const auto& c : cases) EXPECT_EQ(PrintDialogPlace(c.sw, c.sh, c.w, c.h), c.at) << c.w << "x" << c.h;
}

// Gives each test a printer object already set to "Office", an entry that declares many device
// mode fields, so the tests can watch driver settings travel to the dialog and back.
class RpPrintDialogTest : public EngineFixture {
protected:
    void SetUp() override {
        // The base set-up runs first, because the lines below already use what the base class
        // provides, such as Path and the printer list.
        EngineFixture::SetUp();
        TPrinterEntry office = test::PdfPrinter("Office", Path("office.pdf"));
        // Fields names the device mode members this driver supports; the first dialog test relies
        // on DM_DUPLEX being among them.
        office.Fields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_DEFAULTSOURCE |
            DM_DUPLEX | DM_COLLATE | DM_COLOR | DM_PRINTQUALITY;
        office.Bins = {DMBIN_UPPER, DMBIN_CASSETTE};
        office.DriverCopies = 3;  // the driver keeps its own copy count
        UsePrinters({test::PdfPrinter("PDF", Path("out.pdf")), office});
        printer_ = printers_->NewPrinter();
        // The list order decides the index: "PDF" is 0 and "Office" is 1. Swapping the entries in
        // UsePrinters would break the tests that name either one.
        printer_->SetPrinterIndex(1);
    }
    std::unique_ptr<TPrinter> printer_;
};

// A cancelled answer is enough here, because the request is recorded before the outcome matters
// and the test looks only at what was asked.
TEST_F(RpPrintDialogTest, AsksWithTheFlagsPagesAndThePrintersDeviceMode) {
    dialogs_.AnswerPrint(std::nullopt);
    TRpPrintDialog d(*printer_, dialogs_);
    d.Options = {.PageNums = true, .Warning = true};
    d.MinPage = 1;
    d.MaxPage = 7;
    d.FromPage = 1;
    d.ToPage = 7;
    EXPECT_FALSE(d.Execute());
    // This must stop the test on failure, since the next line indexes the first request.
    ASSERT_EQ(dialogs_.Requests().size(), 1u);
    const TPrintChoice& asked = dialogs_.Requests()[0].PrintChoice;
    ASSERT_TRUE(asked.Flags.has_value());
    // This is 0x3000 | 0x100000 | 0x4, the same word as the "page numbers and warning" row of the
    // flags test.
    EXPECT_EQ(*asked.Flags, 0x103004u);
    EXPECT_EQ(asked.Printer, "Office");
    EXPECT_EQ(asked.MaxPage, 7);
    EXPECT_EQ(asked.ToPage, 7);
    EXPECT_EQ(asked.DeviceMode, printer_->GetDeviceMode());
    EXPECT_TRUE(asked.DeviceMode.Has(DM_DUPLEX));
}

TEST_F(RpPrintDialogTest, ACancelledDialogChangesNothing) {
    dialogs_.AnswerPrint(std::nullopt);
    TRpPrintDialog d(*printer_, dialogs_);
    d.FromPage = 2;
    d.ToPage = 5;
    d.PrintRange = TPrintRange::PageNums;
    // A copy taken before Execute, so that the comparison at the end sees any change made to the
    // printer's own device mode.
    const TDeviceMode before = printer_->GetDeviceMode();
    std::vector<std::string> events;
    d.OnShow = [&](TRpCommonDialog&) { events.push_back("show"); };
    d.OnClose = [&](TRpCommonDialog&) { events.push_back("close"); };
    EXPECT_FALSE(d.Execute());
    EXPECT_EQ(events, (std::vector<std::string>{"show", "close"}));
    EXPECT_EQ(d.FromPage, 2);
    EXPECT_EQ(d.ToPage, 5);
    EXPECT_EQ(d.PrintRange, TPrintRange::PageNums);
    EXPECT_EQ(d.GetCopies(), 1);
    EXPECT_EQ(d.DuplexCode, 0);
    EXPECT_EQ(printer_->GetDeviceMode(), before);
}

// The exception must reach the caller of Execute, and the close event must still fire exactly once
// on the way out.
TEST_F(RpPrintDialogTest, TheCloseEventFiresAlsoWhenTheDialogFails) {
    TRpPrintDialog d(*printer_, dialogs_);  // no answer scripted: the service raises
    int closes = 0;
    d.OnClose = [&](TRpCommonDialog&) { ++closes; };
    EXPECT_THROW(d.Execute(), EUnexpectedDialog);
    EXPECT_EQ(closes, 1);
}

TEST_F(RpPrintDialogTest, ReadsTheDriversChoicesFromTheReturnedDeviceMode) {
    struct Case {
        int duplex;
        bool on;
    } cases[] = {{DMDUP_SIMPLEX, false}, {DMDUP_VERTICAL, true}, {DMDUP_HORIZONTAL, true}};
    // The same printer serves all three rounds, so each starts with the settings the previous one
    // left; the duplex code differs every time, which shows that it is really taken over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duplex);
        TPrintChoice answer;
        answer.Printer = "Office";
        answer.Range = TPrintRange::PageNums;
        answer.FromPage = 2;
        answer.ToPage = 3;
        // Only members flagged here count as the driver's answer. DM_PRINTQUALITY is left out,
        // which is why the quality of 600 checked below has to come from the printer.
        answer.DeviceMode.Fields = DM_DUPLEX | DM_DEFAULTSOURCE | DM_PAPERSIZE | DM_ORIENTATION | DM_COLLATE;
        answer.DeviceMode.Duplex = static_cast<int16_t>(c.duplex);
        answer.DeviceMode.DefaultSource = DMBIN_CASSETTE;
        answer.DeviceMode.PaperSize = DMPAPER_A3;
        answer.DeviceMode.Orientation = DMORIENT_LANDSCAPE;
        answer.DeviceMode.Collate = DMCOLLATE_TRUE;
        dialogs_.AnswerPrint(answer);
        TRpPrintDialog d(*printer_, dialogs_);
        ASSERT_TRUE(d.Execute());
        // Duplex is the plain yes or no, true for both the vertical and the horizontal code, while
        // DuplexCode keeps which of the two it was.
        EXPECT_EQ(d.Duplex, c.on);
        EXPECT_EQ(d.DuplexCode, c.duplex);
        EXPECT_EQ(d.OutputBin, DMBIN_CASSETTE);
        EXPECT_EQ(d.PaperSize, DMPAPER_A3);
        EXPECT_EQ(d.Orientation, DMORIENT_LANDSCAPE);
        EXPECT_EQ(d.Collate, DMCOLLATE_TRUE);
        EXPECT_EQ(d.PrintRange, TPrintRange::PageNums);
        EXPECT_EQ(d.FromPage, 2);
        EXPECT_EQ(d.ToPage, 3);
        // What the driver part did not change keeps the printer's value.
        EXPECT_EQ(d.PrintQuality, 600);
        // The printer object now prints that way.
        const TDeviceMode dm = printer_->GetDeviceMode();
        EXPECT_EQ(dm.PaperSize, DMPAPER_A3);
        EXPECT_EQ(dm.Orientation, DMORIENT_LANDSCAPE);
        EXPECT_EQ(dm.Duplex, c.duplex);
    }
}

TEST_F(RpPrintDialogTest, OneCopyTakesTheDriversOwnCountOthersAreTakenAsEntered) {
    struct Case {
        int entered;
        int copies;
    } cases[] = {{1, 3}, {4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entered);
        // Sets the count back to 3 in each round, so the result of one case cannot leak into the
        // next. An entered 1 then ends as 3, while an entered 4 stays 4, both in the dialog and on
        // the printer.
        printer_->SetCopies(3);
        TPrintChoice answer;
        answer.Printer = "Office";
        answer.Copies = c.entered;
        dialogs_.AnswerPrint(answer);
        TRpPrintDialog d(*printer_, dialogs_);
        ASSERT_TRUE(d.Execute());
        EXPECT_EQ(d.GetCopies(), c.copies);
        EXPECT_EQ(printer_->Copies(), c.copies);
    }
}

// The fixture starts on "Office" at index 1, so ending at index 0 proves that the answer's name
// moved the selection.
TEST_F(RpPrintDialogTest, TheChosenPrinterIsSelected) {
    TPrintChoice answer;
    answer.Printer = "PDF";
    dialogs_.AnswerPrint(answer);
    TRpPrintDialog d(*printer_, dialogs_);
    ASSERT_TRUE(d.Execute());
    EXPECT_EQ(printer_->PrinterIndex(), 0);
    EXPECT_EQ(printer_->DeviceName(), "PDF");
}

// "Print to file (PDF)" beside the program's other printers: offered with
// the line saying that none is a system printer; chosen, it asks for its file
// with the proposed folder and name, and a cancelled file choice is a
// cancelled dialog that leaves the printer as it was.
TEST_F(RpPrintDialogTest, ThePdfFileEntryIsOfferedAndAsksForItsFile) {
    TPrinterEntry file;
    file.AsksFile = true;
    // The fixture's printer is released before the list it was made from is set up anew; the loop
    // below makes its own printers.
    printer_.reset();
    UsePrinters({test::PdfPrinter("PDF", Path("out.pdf")), file});
    printers_->PrintToFile = [this] {
        TPrintToFile offer;
        offer.EntryName = "To a file";
        offer.NoPrinterNotice = "No printer here";
        offer.Folder = Path("");
        offer.FileName = "run.pdf";
        return offer;
    };
    struct TCase {
        const char* Name;
        std::optional<std::string> File;
    };
    for (const TCase& c : {TCase{"file chosen", Path("chosen.pdf")}, TCase{"file choice cancelled", std::nullopt}}) {
        SCOPED_TRACE(c.Name);
        // Assigning a fresh script clears the recorded requests, so the count of two and the
        // indexes below hold in both rounds.
        dialogs_ = TScriptedDialogs();
        std::unique_ptr<TPrinter> printer = printers_->NewPrinter();
        ASSERT_EQ(printer->DeviceName(), "PDF");
        TPrintChoice answer;
        // The choice is made by the offer's EntryName, as the entry itself was given no name
        // above.
        answer.Printer = "To a file";
        answer.Copies = 4;
        dialogs_.AnswerPrint(answer);
        dialogs_.AnswerSave(c.File);
        TRpPrintDialog d(*printer, dialogs_);
        EXPECT_EQ(d.Execute(), c.File.has_value());
        // Both rounds ask twice, first the print dialog and then the save dialog; only the second
        // answer decides what Execute returns.
        ASSERT_EQ(dialogs_.Requests().size(), 2u);
        const TPrintChoice& asked = dialogs_.Requests()[0].PrintChoice;
        EXPECT_EQ(asked.OwnPrinters, (std::vector<std::string>{"PDF", "To a file"}));
        EXPECT_EQ(asked.Notice, "No printer here");
        const TFileDialogOptions& save = dialogs_.Requests()[1].File;
        EXPECT_EQ(dialogs_.Requests()[1].Kind, TDialogKind::Save);
        EXPECT_EQ(save.InitialDir, Path(""));
        EXPECT_EQ(save.FileName, "run.pdf");
        EXPECT_EQ(save.DefaultExt, "pdf");
        if (c.File) {
            EXPECT_TRUE(printer->AsksFile());
            EXPECT_EQ(printer->PdfFile(), *c.File);
            EXPECT_EQ(d.GetCopies(), 4);
        } else {
            EXPECT_EQ(printer->DeviceName(), "PDF");
            EXPECT_EQ(printer->PdfFile(), "");
            // The 4 copies entered in the print dialog are dropped together with the cancelled
            // file choice.
            EXPECT_EQ(d.GetCopies(), 1);
        }
    }
}

}  // namespace
}  // namespace qmx
