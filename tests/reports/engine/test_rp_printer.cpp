// The page printer: its states and their errors, recording pages, the
// notices posted to a progress target and the report window, loading a page
// file (paper guessed from the first page), printing held pages and direct
// jobs into the PDF printer read back with pdfinfo, pdftotext and pdftoppm,
// cancelled and failing jobs, previews and hyperlinks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine_fixture.h"
#include "reports/engine/rp_printer.h"

namespace qmx {
namespace {

using test::EngineFixture;
namespace fs = std::filesystem;

// The two helpers give the tests page files to load, so the printer under test starts with nothing
// recorded in it. PageFile records with a page printer of its own, which is gone before the file
// is read back.
class RpPrinterTest : public EngineFixture {
protected:
    // A page file of count recorded test pages.
    std::string PageFile(int count, const std::string& name = "pages.brp") {
        TRpPrinter p(*engine_);
        test::RecordPages(p, count);
        // Save writes nothing unless the printer is Ready, so RecordPages has to have ended its
        // run by now; otherwise the returned path would name no file.
        p.Save(Path(name));
        return Path(name);
    }
    // A page file of one page whose frame is width x length (0.01 mm).
    std::string FramedFile(int width, int length) {
        // Building the page list by hand allows a frame of any size, without going through the
        // paper settings of a page printer.
        TRpPageList list;
        list.SetStream(std::make_unique<TRpStream>(TRpStream::kDefaultMemoryLimit, temp_));
        TMetafile m;
        m.SetMMWidth(width);
        m.SetMMHeight(length);
        {
            // The canvas lives in a block of its own, so it is destroyed and its recording is
            // finished before AddPage takes the metafile.
            TMetafileCanvas c(m);
            c.TextOut(10, 10, "x");
        }
        list.AddPage(m);
        list.Finish();
        list.SaveToFile(Path("framed.brp"));
        return Path("framed.brp");
    }
};

// Records what a progress target is told.
class TRecordingTarget : public IRpProgressTarget {
public:
    void ProgressChanged(int percent) override { Progress.push_back(percent); }
    void PagesAvailable(int pages) override { Pages.push_back(pages); }
    // The token expires when alive is reset, even though the object still exists. A test can thus
    // play a closed window and still look into the vectors afterwards.
    std::weak_ptr<void> TargetToken() const override { return alive; }
    std::vector<int> Progress, Pages;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

// Print requests reach this window through the queue, while the closing of a preview is told by a
// direct call. Closed keeps the address of the printer, so a test can check who called.
class TRecordingReport : public IRpReportWindow {
public:
    void PrintRequested() override { ++PrintRequests; }
    void PreviewClosed(TRpPrinter& printer) override { Closed.push_back(&printer); }
    std::weak_ptr<void> ReportToken() const override { return alive; }
    int PrintRequests = 0;
    std::vector<TRpPrinter*> Closed;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

// ---- states ------------------------------------------------------------------------------

TEST_F(RpPrinterTest, CallsOutsideTheirStateRaiseTheEngineErrors) {
    TRpPrinter p(*engine_);
    EXPECT_EQ(p.Status(), TRpPrinterStatus::Idle);
    try {
        // Status is Idle here, and NewPage needs a run opened by BeginDoc. FAIL returns from the
        // test, so a call that does not raise stops it at this point.
        p.NewPage();
        FAIL() << "NewPage before BeginDoc";
    } catch (const ERpError& e) {
        EXPECT_STREQ(e.what(), "Illegal call to NewPage");
    }
    p.BeginDoc();
    p.NewPage();
    try {
        p.BeginDoc();
        FAIL() << "BeginDoc twice";
    } catch (const ERpError& e) {
        EXPECT_STREQ(e.what(), "RpPrinter not ready");
    }
    // The refused call left the run alone.
    EXPECT_EQ(p.Status(), TRpPrinterStatus::Generating);
    // The page still being drawn already counts: one NewPage gives 1 before EndDoc.
    EXPECT_EQ(p.PageCount(), 1);
    p.EndDoc();
    EXPECT_EQ(p.Status(), TRpPrinterStatus::Ready);
    // Ready refuses both calls. NewPage needs a running generation, and BeginDoc does not replace
    // pages that are still held; Cleanup is what brings the printer back to Idle.
    EXPECT_THROW(p.NewPage(), ERpError);
    EXPECT_THROW(p.BeginDoc(), ERpError);
}

TEST_F(RpPrinterTest, RecordedPagesComeBackInOrderAndOnlyInsideTheList) {
    TRpPrinter p(*engine_);
    test::RecordPages(p, 5);
    ASSERT_EQ(p.PageCount(), 5);
    // Page numbers run from 1 to PageCount. A number on either side, here 0 and 6 for five pages,
    // gives a null pointer and not an exception.
    EXPECT_EQ(p.GetPage(0), nullptr);
    EXPECT_EQ(p.GetPage(6), nullptr);
    // The order jumps back and forth, so a page has to be found by its number and not by where the
    // last read ended.
    for (int k : {3, 1, 5, 2}) {
        const auto page = p.GetPage(k);
        ASSERT_NE(page, nullptr) << k;
        EXPECT_EQ(test::MetafileTexts(*page), std::vector<std::string>{"Page " + std::to_string(k)});
        // A4 portrait at the screen's 96 pixels per inch: 2100 x 2970 tenths.
        EXPECT_EQ(page->GetWidth(), 794);
        // The pixels are rounded to the nearest: 2100 x 96 / 254 = 793.7 gives 794, and 2970 x 96
        // / 254 = 1122.52 gives 1123.
        EXPECT_EQ(page->GetHeight(), 1123);
    }
    p.Cleanup();
    EXPECT_EQ(p.Status(), TRpPrinterStatus::Idle);
    EXPECT_EQ(p.GetPage(1), nullptr);
}

TEST_F(RpPrinterTest, ReportUnitsBecomeDevicePixelsWithThePrintersFactors) {
    TRpPrinter p(*engine_);
    p.SetOrientation(TPrinterOrientation::poLandscape);
    // Landscape swaps the two sides of the paper, so the width reads 2970 and the length 2100.
    EXPECT_EQ(p.GetPageWidth(), 2970);
    EXPECT_EQ(p.GetPageLength(), 2100);
    p.SetOrientation(TPrinterOrientation::poPortrait);
    EXPECT_EQ(p.GetPageWidth(), 2100);
    p.BeginDoc();
    // Each value is tenths x 96 / 254, rounded: 10 gives 3.78 and so 4, while 127 gives exactly
    // 48. Negative values keep their sign. XSize converts a size and YPos a position, and their
    // equal results show that no offset is added here.
    struct Case {
        double tenths;
        int pixels;
    } cases[] = {{0, 0}, {254, 96}, {2100, 794}, {127, 48}, {10, 4}, {-254, -96}};
    for (const auto& c : cases) {
        EXPECT_EQ(p.XSize(c.tenths), c.pixels) << c.tenths;
        EXPECT_EQ(p.YPos(c.tenths), c.pixels) << c.tenths;
    }
    p.AbortDoc();
}

// ---- notices -----------------------------------------------------------------------------

TEST_F(RpPrinterTest, PagesAvailableArePostedOncePerFinishedPage) {
    // Declared before the printer, the target is destroyed after it, so the raw pointer in
    // ProgressWindow stays valid for the printer's whole life.
    TRecordingTarget target;
    TRpPrinter p(*engine_);
    p.ProgressWindow = &target;
    p.BeginDoc();
    // A page is finished by the NewPage that follows it, so four calls finish pages 1 to 3. Page 4
    // is finished by EndDoc, which accounts for the last notice.
    for (int k = 1; k <= 4; ++k) p.NewPage();
    // Posted: nothing arrives before the window thread's queue runs.
    EXPECT_TRUE(target.Pages.empty());
    dispatcher_.ProcessPending();
    EXPECT_EQ(target.Pages, (std::vector<int>{1, 2, 3}));
    p.EndDoc();  // lets the queue run once itself
    EXPECT_EQ(target.Pages, (std::vector<int>{1, 2, 3, 4}));
    p.SetProgress(35);
    dispatcher_.ProcessPending();
    EXPECT_EQ(target.Progress, std::vector<int>{35});
}

TEST_F(RpPrinterTest, NoticesForAGoneTargetOrPagePrinterAreDropped) {
    TRecordingTarget target;
    {
        TRpPrinter p(*engine_);
        p.ProgressWindow = &target;
        // The notice is still queued when the block ends and destroys the printer. Running the
        // queue afterwards must not deliver it, although the target itself is alive.
        p.SetProgress(10);
    }
    dispatcher_.ProcessPending();
    EXPECT_TRUE(target.Progress.empty());

    auto gone = std::make_unique<TRecordingTarget>();
    TRpPrinter p(*engine_);
    p.ProgressWindow = gone.get();
    p.SetProgress(20);
    gone->alive.reset();  // the window closes before the post is handled
    dispatcher_.ProcessPending();
    // Only the token was dropped and the object still exists, so a notice delivered by mistake
    // would show up in Progress here.
    EXPECT_TRUE(gone->Progress.empty());
}

TEST_F(RpPrinterTest, PrintOfTheReportsOwnPagesIsPostedToTheReport) {
    TRecordingReport report;
    TRpPrinter p(*engine_);
    test::RecordPages(p, 2);
    p.ReportWindow = &report;
    // With a report window set and Prepared not set, Print merely queues a request to the report.
    // The count stays 0 until the queue runs, and this printer writes no PDF.
    p.Print();
    EXPECT_EQ(report.PrintRequests, 0);
    dispatcher_.ProcessPending();
    EXPECT_EQ(report.PrintRequests, 1);
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
    // Prepared pages are printed here.
    p.Prepared = true;
    p.Print();
    dispatcher_.ProcessPending();
    // The count is still 1 after the queue has run again, so a prepared print goes straight to the
    // PDF printer and asks nothing of the report.
    EXPECT_EQ(report.PrintRequests, 1);
    EXPECT_TRUE(fs::exists(Path("out.pdf")));
}

TEST_F(RpPrinterTest, PreviewClosingTellsTheReportAtOnceAndCancelsARunningGeneration) {
    TRecordingReport report;
    TRpPrinter p(*engine_);
    p.ReportWindow = &report;
    int afterPreview = 0;
    p.AfterPreviewEvent = [&](TRpPrinter&) { ++afterPreview; };
    p.BeginDoc();
    p.NewPage();
    p.SetShowingPreview(true);
    // One call has four effects: the report is told without the queue being run, the unfinished
    // generation is cancelled, AfterPreviewEvent fires and the showing flag is cleared.
    p.PreviewFinished(nullptr);
    EXPECT_EQ(report.Closed, std::vector<TRpPrinter*>{&p});
    EXPECT_TRUE(p.Cancelled());
    EXPECT_EQ(afterPreview, 1);
    EXPECT_FALSE(p.ShowingPreview());
    // Not showing: no second AfterPreview.
    p.SetShowingPreview(false);
    EXPECT_EQ(afterPreview, 1);
    // The flag follows even when the event raises.
    p.SetShowingPreview(true);
    p.AfterPreviewEvent = [](TRpPrinter&) { throw std::runtime_error("handler"); };
    // The handler's exception reaches the caller, yet the flag must be false afterwards; otherwise
    // the printer would go on claiming an open preview.
    EXPECT_THROW(p.SetShowingPreview(false), std::runtime_error);
    EXPECT_FALSE(p.ShowingPreview());
}

TEST_F(RpPrinterTest, PreviewOpensTheRegisteredKindUnlessOnPreviewIsSet) {
    TRpPrinter p(*engine_);
    test::RecordPages(p, 3);
    p.Preview();
    p.PreviewModal();
    // This is a reference to the live list of calls, so the last check of the test sees whether
    // the later previews added to it.
    const auto& calls = previews_->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0].Modal);
    EXPECT_TRUE(calls[1].Modal);
    EXPECT_EQ(calls[1].Printer, &p);
    EXPECT_EQ(calls[1].PageCount, 3);
    int own = 0;
    // The count grows only if the sender is this printer. The 2 expected below covers both Preview
    // and PreviewModal, which the event takes over completely.
    p.OnPreview = [&](TRpPrinter& sender) { own += &sender == &p; };
    p.Preview();
    p.PreviewModal();
    EXPECT_EQ(own, 2);
    EXPECT_EQ(calls.size(), 2u);
}

// ---- page files --------------------------------------------------------------------------

TEST_F(RpPrinterTest, SaveActsOnlyOnReadyPages) {
    TRpPrinter p(*engine_);
    // Outside Ready, Save returns quietly: it raises nothing and creates no file, so a caller gets
    // no sign that nothing was written.
    p.Save(Path("idle.brp"));
    EXPECT_FALSE(fs::exists(Path("idle.brp")));
    p.BeginDoc();
    p.NewPage();
    p.Save(Path("running.brp"));
    EXPECT_FALSE(fs::exists(Path("running.brp")));
    p.EndDoc();
    p.Save(Path("ready.brp"));
    EXPECT_TRUE(fs::exists(Path("ready.brp")));
}

TEST_F(RpPrinterTest, LoadTakesThePaperFromTheFirstPagesFrame) {
    // A frame wider than it is long reads as landscape, and the paper is then the one with the
    // sides swapped: 29700 x 21000 is A4 on its side. A width of 21000 alone decides nothing,
    // since with a length of 14800 it is A5.
    struct Case {
        const char* name;
        int width, length;  // 0.01 mm
        TRpPaperSize paper;
        TPrinterOrientation orientation;
    } cases[] = {
        {"A4 landscape", 29700, 21000, TRpPaperSize::A4, TPrinterOrientation::poLandscape},
        {"Letter, first of three equal entries", 21600, 27900, TRpPaperSize::Letter, TPrinterOrientation::poPortrait},
        {"A4 portrait", 21000, 29700, TRpPaperSize::A4, TPrinterOrientation::poPortrait},
        {"A5 landscape", 21000, 14800, TRpPaperSize::A5, TPrinterOrientation::poLandscape},
        {"Tabloid, before 11x17", 27940, 43180, TRpPaperSize::Tabloid, TPrinterOrientation::poPortrait},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = FramedFile(c.width, c.length);
        TRpPrinter p(*engine_);
        // The engine is shared by all the cases, so the flag is cleared each time; otherwise the
        // first load would satisfy the check for the later ones.
        engine_->PageFileLoaded = false;
        // An empty handler is set so that the last check can see Load remove it.
        p.OnPrintSetup = [] {};
        p.Load(file);
        EXPECT_EQ(p.Status(), TRpPrinterStatus::Ready);
        EXPECT_EQ(p.PageCount(), 1);
        EXPECT_EQ(p.GetPaperSize(), c.paper);
        EXPECT_EQ(p.GetOrientation(), c.orientation);
        EXPECT_TRUE(p.Prepared);
        EXPECT_TRUE(engine_->PageFileLoaded);
        EXPECT_FALSE(p.OnPrintSetup);
    }
}

TEST_F(RpPrinterTest, AFileThatDoesNotLoadLeavesTheHeldPages) {
    {
        // The stream is closed at the end of this block, which puts all 300 bytes on disk before
        // Load reads them.
        std::ofstream bad(Path("bad.brp"), std::ios::binary);
        bad << std::string(300, 'x');
    }
    TRpPrinter p(*engine_);
    test::RecordPages(p, 3);
    EXPECT_THROW(p.Load(Path("bad.brp")), ERpError);
    // The missing file is checked against the general Exception, while unreadable content must
    // raise the engine's own ERpError.
    EXPECT_THROW(p.Load(Path("missing.brp")), Exception);
    EXPECT_EQ(p.Status(), TRpPrinterStatus::Ready);
    ASSERT_EQ(p.PageCount(), 3);
    const auto page = p.GetPage(2);
    ASSERT_NE(page, nullptr);
    // Reading a page back shows that the stored recording survived both failed loads, and not just
    // the page count.
    EXPECT_EQ(test::MetafileTexts(*page), std::vector<std::string>{"Page 2"});
}

// ---- printing ------------------------------------------------------------------------------

TEST_F(RpPrinterTest, LoadedPagesTwoToThreePrintOnTwoA4SheetsWithTextsAndFramesInPlace) {
    ASSERT_TRUE(test::HavePoppler()) << "poppler-utils (pdfinfo, pdftotext, pdftoppm) are needed";
    // A printer with an unprintable border: the pages still land on the paper's coordinates.
    UsePrinters({test::PdfPrinter("PDF", Path("out.pdf"), 6.35)});
    const std::string file = PageFile(4);
    TRpPrinter p(*engine_);
    p.Load(file);
    // Both ends of the range are included and count from 1, so 2 to 3 gives two sheets. Recorded
    // page 2 becomes sheet 1 of the document.
    p.FirstPage = 2;
    p.LastPage = 3;
    int afterPrint = 0;
    p.AfterPrintEvent = [&](TRpPrinter&) { ++afterPrint; };
    p.Print();
    EXPECT_EQ(afterPrint, 1);

    const test::TPdfInfo info = test::PdfInfo(Path("out.pdf"));
    ASSERT_EQ(info.Pages, 2);
    // The sizes are in points: 210 mm x 72 / 25.4 = 595.3 and 297 mm gives 841.9, hence 595 x 842.
    for (const auto& size : info.Sizes) EXPECT_EQ(size, (std::pair<int, int>{595, 842}));
    EXPECT_NE(test::PdfPageText(Path("out.pdf"), 1).find("Page 2"), std::string::npos);
    EXPECT_NE(test::PdfPageText(Path("out.pdf"), 2).find("Page 3"), std::string::npos);
    EXPECT_EQ(test::PdfPageText(Path("out.pdf"), 1).find("Page 1"), std::string::npos);

    // The frame at 50 dpi: 0.1 mm x 50 / 254 pixels from the paper's edge.
    const double px = 50.0 / 254.0;
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        const test::TGreyPage g = test::RenderPdfPage(Path("out.pdf"), page, 50, Path("page"));
        // At 50 dpi an A4 sheet is about 413 pixels wide, so this catches a failed or wrongly
        // scaled rendering before pixels are measured.
        ASSERT_GT(g.Width, 400);
        const int midY = static_cast<int>((test::kFrameTop + test::kFrameBottom) / 2 * px);
        const int midX = static_cast<int>((test::kFrameLeft + test::kFrameRight) / 2 * px);
        // With alongRow set, the search runs along row fixed and meets a vertical line; otherwise
        // it runs down column fixed and meets a horizontal one. Searching through the middle of
        // the frame keeps clear of its corners.
        struct Line {
            bool alongRow;
            int fixed;
            double expected;
        } lines[] = {{true, midY, test::kFrameLeft * px},
                     {true, midY, test::kFrameRight * px},
                     {false, midX, test::kFrameTop * px},
                     {false, midX, test::kFrameBottom * px}};
        for (const auto& l : lines) {
            const double found = test::DarkLineNear(g, l.alongRow, l.fixed, l.expected);
            ASSERT_GE(found, 0) << "no line near " << l.expected;
            // The result is a pixel index, and 0.5 moves it to the pixel's centre. One pixel is
            // about 0.5 mm; the printer's border of 6.35 mm would be 12.5 pixels, so a page
            // shifted by the border fails here.
            EXPECT_NEAR(found + 0.5, l.expected, 1.0);
        }
    }
}

TEST_F(RpPrinterTest, ARangePastTheLastPagePrintsOnlyExistingPages) {
    ASSERT_TRUE(test::HavePoppler());
    const std::string file = PageFile(3);
    TRpPrinter p(*engine_);
    p.Load(file);
    p.FirstPage = 2;
    p.LastPage = 9;
    p.Print();
    EXPECT_EQ(test::PdfInfo(Path("out.pdf")).Pages, 2);
    // The old document is removed so that the next check can only find a file written by the next
    // print.
    fs::remove(Path("out.pdf"));
    // Nothing of the range exists: no job at all.
    p.FirstPage = 5;
    // LastPage is still 9, so the range is 5 to 9 on a file of three pages.
    p.Print();
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
    // Open ends print everything.
    p.FirstPage = p.LastPage = 0;
    p.Print();
    EXPECT_EQ(test::PdfInfo(Path("out.pdf")).Pages, 3);
}

TEST_F(RpPrinterTest, ADirectJobDrawsOnlyItsRangeOntoSheets) {
    ASSERT_TRUE(test::HavePoppler());
    TRpPrinter p(*engine_);
    // The destination and the range are set before RecordPages starts the run, because a direct
    // job puts its pages on sheets while they are being generated.
    p.SetDestination(TRpDestination::PrintJob);
    p.FirstPage = 2;
    p.LastPage = 3;
    p.Title = "Range job";
    test::RecordPages(p, 5);
    // Pages outside the range still count as generated: all five are numbered, though just two
    // reach a sheet.
    EXPECT_EQ(p.PageCount(), 5);
    const test::TPdfInfo info = test::PdfInfo(Path("out.pdf"));
    EXPECT_EQ(info.Pages, 2);
    // The text of the whole document is taken at once, so the loop checks both directions: pages 2
    // and 3 must be present, and 1, 4 and 5 must be absent.
    const std::string all = test::RunCommand("pdftotext '" + Path("out.pdf") + "' - 2>&1").Out;
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(all.find("Page " + std::to_string(k)) != std::string::npos, k == 2 || k == 3) << k;
}

TEST_F(RpPrinterTest, AnAbortedDirectJobLeavesNoDocument) {
    TRpPrinter p(*engine_);
    p.SetDestination(TRpDestination::PrintJob);
    p.BeginDoc();
    p.NewPage();
    test::DrawTestPage(p, 1);
    p.NewPage();
    // This confirms that a job really is open. Without it, the missing file below would also fit a
    // job that never started.
    ASSERT_TRUE(p.Printer()->Printing());
    p.AbortDoc();
    EXPECT_EQ(p.Status(), TRpPrinterStatus::Ready);
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
    // A page printer dropped while generating does not keep the job either.
    auto q = std::make_unique<TRpPrinter>(*engine_);
    q->SetDestination(TRpDestination::PrintJob);
    q->BeginDoc();
    q->NewPage();
    // Destroying the printer in the middle of a run has to abort the job just as AbortDoc does,
    // since no EndDoc follows.
    q.reset();
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
}

TEST_F(RpPrinterTest, ACancelStopsPrintingAtTheNextPageAndLeavesNoDocument) {
    const std::string file = PageFile(5);
    TRpPrinter p(*engine_);
    p.Load(file);
    // Loading may already have run the queue, so the count restarts here to make the second call
    // belong to the print.
    processCalls_ = 0;
    // The operator's Cancel arrives while the queue runs before page 2.
    onProcess_ = [&] {
        if (processCalls_ == 2) p.Cancel();
    };
    p.Print();
    // The queue ran before page 1 and before page 2 and not again, so pages 3 to 5 were not begun.
    EXPECT_EQ(processCalls_, 2);
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
    EXPECT_FALSE(p.Printer()->Printing());
    // The cancel ended that print only: the same pages print whole again.
    ASSERT_TRUE(test::HavePoppler());
    // Clearing the hook also keeps the fixture from holding a reference to p once the test body
    // has ended.
    onProcess_ = nullptr;
    p.Print();
    ASSERT_EQ(test::PdfInfo(Path("out.pdf")).Pages, 5);
    for (int k = 1; k <= 5; ++k)
        EXPECT_NE(test::PdfPageText(Path("out.pdf"), k).find("Page " + std::to_string(k)), std::string::npos) << k;
}

TEST_F(RpPrinterTest, APageThatCannotBeDrawnFailsTheJobAndLeavesNoDocument) {
    const std::string file = PageFile(3);
    TRpPrinter p(*engine_);
    p.Load(file);
    processCalls_ = 0;
    onProcess_ = [&] {
        if (processCalls_ == 2) throw std::runtime_error("drawing failed");
    };
    // The hook raises on its second run, partway through the pages. Print has to close the job
    // without a document and still pass the original exception on to the caller.
    EXPECT_THROW(p.Print(), std::runtime_error);
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
    EXPECT_FALSE(p.Printer()->Printing());
    // The printer takes the next job.
    onProcess_ = nullptr;
    p.Print();
    EXPECT_TRUE(fs::exists(Path("out.pdf")));
}

// Held pages land on the sheet at the size they were recorded at, whatever
// paper the page printer holds when they print: an A5 page file on a
// printer that refuses A5 (it keeps A4) prints at A5's true size.
TEST_F(RpPrinterTest, HeldPagesPrintAtTheSizeTheyWereRecorded) {
    ASSERT_TRUE(test::HavePoppler());
    // A frame inside an A5 sheet, 0.1 mm from the paper's edge.
    const int left = 150, top = 250, right = 1300, bottom = 1900;
    {
        TRpPrinter p(*engine_);
        p.SetPaperSize(TRpPaperSize::A5);
        // A paper the printer does not offer is ignored without an error, so the setup is checked
        // before anything is recorded on it.
        ASSERT_EQ(p.GetPaperSize(), TRpPaperSize::A5);
        p.BeginDoc();
        p.NewPage();
        TCanvas& c = *p.GetCanvas();
        // At 96 pixels per inch a pen of 2 pixels comes to about one pixel in the 50 dpi
        // rendering, enough for the line to be found.
        c.Pen().SetWidth(2);
        c.Brush().SetStyle(bsClear);
        c.Rectangle(p.XPos(left), p.YPos(top), p.XPos(right), p.YPos(bottom));
        p.EndDoc();
        p.Save(Path("a5.brp"));
    }
    TPrinterEntry a4only = test::PdfPrinter("PDF", Path("out.pdf"));
    a4only.Papers = {DMPAPER_A4};
    UsePrinters({a4only});
    TRpPrinter p(*engine_);
    p.Load(Path("a5.brp"));
    ASSERT_EQ(p.GetPaperSize(), TRpPaperSize::A4);  // the printer refused A5
    p.Print();
    const test::TPdfInfo info = test::PdfInfo(Path("out.pdf"));
    ASSERT_EQ(info.Pages, 1);
    EXPECT_EQ(info.Sizes.at(0), (std::pair<int, int>{595, 842}));
    // The expected places come from the recorded A5 size. The right edge at 1300 lies at pixel
    // 256; stretched from 1480 to the 2100 of A4 it would lie near 363, far outside the tolerance.
    const double px = 50.0 / 254.0;
    const test::TGreyPage g = test::RenderPdfPage(Path("out.pdf"), 1, 50, Path("page"));
    ASSERT_GT(g.Width, 400);
    const int midY = static_cast<int>((top + bottom) / 2 * px);
    const int midX = static_cast<int>((left + right) / 2 * px);
    struct Line {
        bool alongRow;
        int fixed;
        double expected;
    } lines[] = {
        {true, midY, left * px}, {true, midY, right * px}, {false, midX, top * px}, {false, midX, bottom * px}};
    for (const auto& l : lines) {
        const double found = test::DarkLineNear(g, l.alongRow, l.fixed, l.expected);
        ASSERT_GE(found, 0) << "no line near " << l.expected;
        EXPECT_NEAR(found + 0.5, l.expected, 1.0);
    }
}

// A PDF printer whose output folder does not exist: the print system
// refuses the job, and neither path may pass that off as printed.
TEST_F(RpPrinterTest, ARefusedPrintJobRaisesThePrinterErrorAndIsNotReportedPrinted) {
    const std::string file = PageFile(3);
    UsePrinters({test::PdfPrinter("PDF", Path("missing/out.pdf"))});
    // Held pages and a direct job reach the printer by different routes, so each is wrapped in a
    // function and held to the same checks.
    struct Case {
        const char* what;
        std::function<void(TRpPrinter&)> print;
    } cases[] = {
        {"held pages",
         [&](TRpPrinter& p) {
             p.Load(file);
             p.Print();
         }},
        {"direct job",
         [](TRpPrinter& p) {
             p.SetDestination(TRpDestination::PrintJob);
             p.BeginDoc();
             p.NewPage();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRpPrinter p(*engine_);
        int afterPrint = 0;
        p.AfterPrintEvent = [&](TRpPrinter&) { ++afterPrint; };
        try {
            c.print(p);
            // ADD_FAILURE records the failure without leaving the test, so the remaining checks
            // and the second route still run.
            ADD_FAILURE() << "no printer error";
        } catch (const EPrinter& e) {
            EXPECT_STREQ(e.what(), "The printer \"PDF\" refused the print job");
        }
        // Ending the run afterwards does not announce a print either.
        p.EndDoc();
        EXPECT_EQ(afterPrint, 0);
        EXPECT_FALSE(p.Printer()->Printing());
        // The attempt must not create the missing folder either.
        EXPECT_FALSE(fs::exists(Path("missing")));
    }
}

TEST_F(RpPrinterTest, WithoutPrintersPrintDoesNothingAndPagesStillRecord) {
    UsePrinters({});
    TRpPrinter p(*engine_);
    EXPECT_FALSE(p.PrintersAvailable());
    EXPECT_EQ(p.Printer(), nullptr);
    test::RecordPages(p, 2);
    EXPECT_EQ(p.PageCount(), 2);
    // Print and SetPrinterIndex return without an error when there is no printer. Printer() is
    // null in that state, so code that uses it has to check first.
    p.Print();
    p.SetPrinterIndex(0);
    EXPECT_EQ(p.GetPaperSize(), TRpPaperSize::A4);
}

TEST_F(RpPrinterTest, SetPrinterIndexSelectsAnotherPrinterWithItsOwnSettings) {
    auto second = test::PdfPrinter("Second", Path("second.pdf"));
    // The different copy count marks the second printer: GetCopies going from 1 to 2 shows that
    // its settings were read on the switch.
    second.DriverCopies = 2;
    UsePrinters({test::PdfPrinter("PDF", Path("out.pdf")), second});
    TRpPrinter p(*engine_);
    EXPECT_EQ(p.GetCopies(), 1);
    p.SetPrinterIndex(-1);
    EXPECT_EQ(p.Printer()->PrinterIndex(), 0);
    p.SetPrinterIndex(1);
    EXPECT_EQ(p.Printer()->PrinterIndex(), 1);
    EXPECT_EQ(p.GetCopies(), 2);
    // The application's printer is not switched by a page printer.
    TRpPrinter standard(*engine_, TRpPrinterOptions{true});
    standard.SetPrinterIndex(1);
    EXPECT_EQ(standard.Printer(), &printers_->Printer());
    EXPECT_EQ(printers_->Printer().PrinterIndex(), 0);
}

// ---- hyperlinks ------------------------------------------------------------------------------

TEST_F(RpPrinterTest, HyperlinksGoToTheirSourceOrOutOfTheProgram) {
    std::vector<std::string> opened, internal;
    // The recorder replaces the real opening, so nothing leaves the test; returning true reports
    // the address as opened.
    engine_->OpenAddress = [&](const std::string& a) {
        opened.push_back(a);
        return true;
    };
    TRpPrinter p(*engine_);
    struct Case {
        const char* link;
        std::vector<std::string> opened;
        std::vector<std::string> internal;
    };
    // EXT: and INT: are recognised in either letter case or, as here, in the forms listed, and are
    // cut off. An INT: link without a matching source goes nowhere, while a link with neither
    // prefix is passed outside whole, even with an unknown start such as doc:.
    const Case withoutSources[] = {
        {"EXT:https://example.org/a", {"https://example.org/a"}, {}},
        {"ext:http://example.org/b", {"http://example.org/b"}, {}},
        {"INT:page5", {}, {}},
        {"https://example.org/c", {"https://example.org/c"}, {}},
        {"doc:12", {"doc:12"}, {}},
    };
    for (const auto& c : withoutSources) {
        SCOPED_TRACE(c.link);
        opened.clear();
        engine_->OpenHyperlink(p, c.link);
        EXPECT_EQ(opened, c.opened);
    }
    engine_->RegisterHyperlinkSource({"doc:", [&](TRpPrinter& printer, const std::string& rest) {
                                          EXPECT_EQ(&printer, &p);
                                          internal.push_back(rest);
                                      }});
    // INT: is cut off before the sources are searched, so INT:doc:7 hands 7 to the doc: source.
    // EXT: skips the sources, and EXT:doc:9 goes outside as doc:9 although a source for it is
    // registered.
    const Case withSource[] = {
        {"doc:12", {}, {"12"}},
        {"INT:doc:7", {}, {"7"}},
        {"Doc:3", {"Doc:3"}, {}},  // prefixes compare with letter case
        {"EXT:doc:9", {"doc:9"}, {}},
    };
    for (const auto& c : withSource) {
        SCOPED_TRACE(c.link);
        opened.clear();
        internal.clear();
        engine_->OpenHyperlink(p, c.link);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(internal, c.internal);
    }
}

// OpenAddress is called directly and is not replaced here, because its return value is what shows
// the refusal. The four links cover a file address, a bare path, a mail address and a script.
TEST_F(RpPrinterTest, ThePlatformOpensOnlyWebAddresses) {
    // The default route: anything but an http or https address is refused
    // before it reaches the desktop.
    for (const char* link : {"file:///etc/passwd", "/usr/bin/xterm", "mailto:a@b", "javascript:alert(1)"})
        EXPECT_FALSE(engine_->OpenAddress(link)) << link;
}

}  // namespace
}  // namespace qmx
