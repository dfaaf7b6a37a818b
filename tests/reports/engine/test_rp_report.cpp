// The report component: its run modes (Prepare, Preview, the posted
// preview generation, Print), the printer set-up with a scripted print
// dialog, how a run leaves the report and its page printers whatever
// happens inside it, the page printer's messages, text measuring, standard
// bands, and a report with bands and controls through the component stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/recording_canvas.h"
#include "platform/rtl/streams.h"
#include "reports/engine/rp_bands.h"
#include "reports/engine/rp_controller.h"
#include "reports/engine/rp_printable.h"
#include "reports/engine/rp_report.h"
#include "reports/engine/rp_shapes.h"
#include "reports/engine/rp_text.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using test::EngineFixture;

// A control whose Prepare (the last step before the loop) or Print fails,
// standing for any handler or printer failure inside a run.
class TFailingPrintable : public TRpPrintable {
public:
    explicit TFailingPrintable(TComponent* owner) : TRpPrintable(owner) {}
    bool FailPrepare = false;
    bool FailPrint = false;
    // The base prepares the control first, so the failure leaves a control that is itself already
    // prepared and has to be released by the run.
    void Prepare() override {
        TRpPrintable::Prepare();
        if (FailPrepare) throw std::runtime_error("prepare failed");
    }
    void Print(int x, int y) override {
        if (FailPrint) throw std::runtime_error("print failed");
        TRpPrintable::Print(x, y);
    }
};

class RpReportTest : public EngineFixture {
protected:
    // The base fixture comes first because the engine made here replaces the one it may hold;
    // TearDown goes the other way round.
    void SetUp() override {
        EngineFixture::SetUp();
        UseReportEngine({test::PdfPrinter("PDF", Path("out.pdf"))});
    }
    void TearDown() override {
        // The report refers to the engine, so it must go before the base fixture takes the engine
        // down.
        report_.reset();
        EngineFixture::TearDown();
    }

    // An engine on these printers measuring text on the layout tests'
    // device (every character 7 x 13 pixels); the report of an earlier
    // engine goes first.
    void UseReportEngine(std::vector<TPrinterEntry> entries) {
        report_.reset();
        // The factory has to be in place before UsePrinters makes the engine that measures with
        // it.
        measureDevice_ = [] { return std::make_unique<TRecordingCanvas>(); };
        UsePrinters(std::move(entries));
    }

    // A report of records detail rows, one page per row (OnNeedData asks
    // for the page break, as the application's forms do); throwAt > 0 makes
    // OnNeedData raise after that record.
    TBandRep& PagedReport(int records, int throwAt = 0) {
        // The fixture owns the report and the caller gets a reference to it. Another call replaces
        // the report, so references from an earlier call must not be used after it.
        report_ = std::make_unique<TBandRep>(nullptr, *engine_);
        TBandRep& r = *report_;
        r.Bands().SetHasDetail(true);
        r.FindBand(rbDetail)->Size().SetHeight(10);  // mm
        record_ = 0;
        // On entry more is true for the first call of a run; on return it says whether there is a
        // record to print. With 3 records the calls leave record_ at 1, 2 and 3, and the fourth
        // returns false with record_ still 3. Resetting on the first call lets the same report run
        // again.
        r.OnNeedData = [this, records, throwAt, &r](TObject&, bool& more) {
            if (more) record_ = 0;  // the first call of a run
            // Raised before the next page break, so with throwAt 2 the third call fails when
            // exactly two pages have been recorded.
            if (record_ > 0 && record_ == throwAt) throw std::runtime_error("no more data");
            more = record_ < records;
            // The break comes before a record and is skipped for the first one, so n records give
            // n pages without an empty page in front.
            if (more && record_ > 0) r.NewPage();
            if (more) ++record_;
        };
        return r;
    }

    std::unique_ptr<TBandRep> report_;
    // Records handed out in the current run. Tests read it to see how far a run came, or whether
    // there was one.
    int record_ = 0;
};

// ---- properties --------------------------------------------------------------------------

TEST_F(RpReportTest, ZoomOutsideOneTo300IsIgnoredAndPreviewSizesOfZeroReadAs500) {
    TBandRep r(nullptr, *engine_);
    struct Case {
        int set;
        int reads;
    } zooms[] = {{75, 75}, {0, 75}, {301, 75}, {300, 300}, {1, 1}, {-5, 1}};
    // The rows share one report, so an ignored value reads as the one before it: 0 and 301 leave
    // 75, and -5 leaves the 1 of the row above.
    for (const auto& c : zooms) {
        r.SetZoom(c.set);
        EXPECT_EQ(r.GetZoom(), c.reads) << c.set;
    }
    struct Size {
        int set;
        int reads;
    } sizes[] = {{0, 500}, {-1, 500}, {640, 640}, {1, 1}};
    // Unlike the zoom, a size of zero or less is expected to read as 500, while 1 is accepted as
    // it stands.
    for (const auto& c : sizes) {
        r.SetPreviewWidth(c.set);
        r.SetPreviewHeight(c.set);
        EXPECT_EQ(r.GetPreviewWidth(), c.reads) << c.set;
        EXPECT_EQ(r.GetPreviewHeight(), c.reads) << c.set;
    }
}

TEST_F(RpReportTest, ANewReportHasTheDefaultsOfItsRunsAndVariables) {
    TBandRep r(nullptr, *engine_);
    EXPECT_TRUE(r.Available);
    EXPECT_TRUE(r.GetPrintIfEmpty());
    EXPECT_TRUE(r.ShowProgress);
    EXPECT_TRUE(r.Options.Contains(FirstPageHeader));
    EXPECT_TRUE(r.Options.Contains(LastPageFooter));
    EXPECT_FALSE(r.Options.Contains(Compression));
    // There is no page printer until a run makes one, so callers have to expect null here.
    EXPECT_EQ(r.RpPrinter(), nullptr);
    EXPECT_EQ(r.Font().GetName(), "Arial");
    EXPECT_EQ(r.Font().GetSize(), 10);
    // The report's own variables take the first three places in this order, ahead of those a
    // program defines.
    EXPECT_EQ(r.Functions().IndexOf("PAGENUMBER"), 0);
    EXPECT_EQ(r.Functions().IndexOf("COLUMNNUMBER"), 1);
    EXPECT_EQ(r.Functions().IndexOf("REPORTTITLE"), 2);
    EXPECT_NE(dynamic_cast<TRpController*>(r.Controller.get()), nullptr);
    EXPECT_FALSE(engine_->PageFileLoaded);
}

TEST_F(RpReportTest, TextIsMeasuredOnTheEnginesReferenceDevice) {
    // The layout tests' device: every character 7 x 13 pixels.
    TBandRep r(nullptr, *engine_);
    TFont font;
    font.SetSize(24);
    // The size of 24 makes no difference on a device with fixed characters, so a height of 13
    // shows which device was asked.
    EXPECT_EQ(r.TextHeight(font, "whatever"), 13);
    // One pixel is added to the width of the characters: 3 * 7 + 1 = 22 for three of them, and 1
    // for an empty text.
    EXPECT_EQ(r.TextWidth(font, "abc"), 3 * 7 + 1);
    EXPECT_EQ(r.TextWidth(font, ""), 1);
    // The device keeps the font it had.
    EXPECT_EQ(r.MeasureDC, &engine_->MeasureDC());
    // A name put on the device beforehand shows whether measuring, which needs the other font for
    // a moment, puts the old one back.
    r.MeasureDC->Font().SetName("Courier New");
    r.TextWidth(font, "x");
    r.TextHeight(font, "x");
    EXPECT_EQ(r.MeasureDC->Font().GetName(), "Courier New");
}

// A form that offers the report engine to the reports a stream creates in it.
class THostForm : public TComponent, public IRpEngineHost {
public:
    explicit THostForm(TRpEngine& engine) : TComponent(nullptr), engine_(engine) {}
    // CreateInstance passes a class name and an owner but no engine, so this interface is how a
    // report created that way gets to one.
    TRpEngine& ReportEngine() const override { return engine_; }

private:
    TRpEngine& engine_;
};

TEST_F(RpReportTest, AReportMadeByNameFindsTheEngineThroughItsOwners) {
    THostForm form(*engine_);
    // A plain component that offers no engine stands between form and report, so the search has to
    // go on past the direct owner.
    auto* panel = new TComponent(&form);
    auto* r = dynamic_cast<TBandRep*>(registry_.CreateInstance("TBandRep", panel));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(&r->Engine(), engine_.get());
    EXPECT_EQ(r->Owner(), panel);
    // Without an owner there is nobody to ask, and creation raises instead of giving a report with
    // no engine.
    EXPECT_THROW(registry_.CreateInstance("TBandRep", nullptr), EInvalidOperation);
}

// ---- standard bands ------------------------------------------------------------------------

TEST_F(RpReportTest, StandardBandsAreNamedAfterTheirTypeWithTheSmallestFreeNumber) {
    TComponent form(nullptr);
    auto* taken = new TComponent(&form);
    // The name is held by a component that is no band: what counts is that it is taken within the
    // same owner.
    taken->SetName("DetailBand1");
    auto* r = new TBandRep(&form, *engine_);
    r->Bands().SetHasDetail(true);
    r->Bands().SetHasTitle(true);
    TRpCustomBand* detail = r->FindBand(rbDetail);
    ASSERT_NE(detail, nullptr);
    // Numbers are counted per band type: 1 is taken for the detail band, so it gets 2, while the
    // title band below still gets 1.
    EXPECT_EQ(detail->GetName(), "DetailBand2");
    // Owner and parent differ. The report's owner owns the band and so decides its name and
    // lifetime, while the report is the parent it is placed in.
    EXPECT_EQ(detail->Owner(), &form);
    EXPECT_EQ(detail->GetParent(), r);
    ASSERT_NE(r->FindBand(rbTitle), nullptr);
    EXPECT_EQ(r->FindBand(rbTitle)->GetName(), "TitleBand1");

    // Without an owner the report owns its bands.
    TBandRep alone(nullptr, *engine_);
    alone.Bands().SetHasSummary(true);
    ASSERT_NE(alone.FindBand(rbSummary), nullptr);
    // With no owner above it the report takes the owner's part itself, and the numbering starts at
    // 1 among its own components.
    EXPECT_EQ(alone.FindBand(rbSummary)->Owner(), &alone);
    EXPECT_EQ(alone.FindBand(rbSummary)->GetName(), "SummaryBand1");
}

// ---- the run ---------------------------------------------------------------------------------

TEST_F(RpReportTest, BeforePrintFalseLeavesThePagePrinterIdleAndTheReportAvailable) {
    TBandRep& r = PagedReport(3);
    int calls = 0;
    r.BeforePrint = [&](TObject& sender, bool& print) {
        EXPECT_EQ(&sender, &r);
        // The report already counts as busy while BeforePrint is asked, so a handler that looks at
        // Available sees false.
        EXPECT_FALSE(r.Available);
        print = false;
        ++calls;
    };
    r.Prepare();
    EXPECT_EQ(calls, 1);
    // The page printer is made before the handler can refuse, hence not null but idle and empty.
    // Callers must look at its status, not just at the pointer.
    ASSERT_NE(r.RpPrinter(), nullptr);
    EXPECT_EQ(r.RpPrinter()->Status(), TRpPrinterStatus::Idle);
    EXPECT_EQ(r.RpPrinter()->PageCount(), 0);
    // The data handler would have raised this to 1 on its first call, so 0 means it was not asked.
    EXPECT_EQ(record_, 0);
    EXPECT_TRUE(r.Available);
    EXPECT_EQ(r.GetUnits(), TRpUnit::MM);
    EXPECT_EQ(r.DataSets, nullptr);
}

TEST_F(RpReportTest, MarginsThatLeaveNoRoomBecomeZeroAtTheStartOfARun) {
    // A4 portrait, millimetres.
    struct Case {
        const char* name;
        double left, right, top, bottom;
        double leftAfter, rightAfter, topAfter, bottomAfter;
    } cases[] = {
        {"sides wider than the page", 150, 100, 10, 10, 0, 0, 10, 10},
        {"sides exactly the page", 110, 100, 10, 10, 110, 100, 10, 10},
        {"top and bottom longer than the page", 10, 10, 200, 100, 10, 10, 0, 0},
        {"both", 300, 0, 300, 0, 0, 0, 0, 0},
    };
    // A4 is 210 by 297 mm. 150 + 100 = 250 exceeds the width, so both sides become 0; 110 + 100 =
    // 210 just fits and stays. 200 + 100 = 300 exceeds the length. The two pairs are judged apart:
    // a bad pair of sides leaves top and bottom as they were.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBandRep& r = PagedReport(1);
        r.Page().SetPaperSize(TRpPaperSize::A4);
        r.Page().SetLeftMargin(c.left);
        r.Page().SetRightMargin(c.right);
        r.Page().SetTopMargin(c.top);
        r.Page().SetBottomMargin(c.bottom);
        r.Prepare();
        EXPECT_DOUBLE_EQ(r.Page().GetLeftMargin(), c.leftAfter);
        EXPECT_DOUBLE_EQ(r.Page().GetRightMargin(), c.rightAfter);
        EXPECT_DOUBLE_EQ(r.Page().GetTopMargin(), c.topAfter);
        EXPECT_DOUBLE_EQ(r.Page().GetBottomMargin(), c.bottomAfter);
        // The run printed from the new left margin.
        EXPECT_EQ(r.CurrentX, static_cast<int>(c.leftAfter * 10));
        // Even margins that use up the whole width give a page, not an error or an endless run.
        EXPECT_EQ(r.RpPrinter()->PageCount(), 1);
    }
}

TEST_F(RpReportTest, PrepareRecordsEveryPageAndHandsThePagePrinterToTheCaller) {
    TBandRep& r = PagedReport(7);
    r.ReportTitle = "Protocol";
    r.Prepare();
    TRpPrinter* p = r.RpPrinter();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Status(), TRpPrinterStatus::Ready);
    EXPECT_EQ(p->PageCount(), 7);
    EXPECT_TRUE(p->Prepared);
    EXPECT_EQ(p->Title, "Protocol");
    // The link back to the report is what the page printer's messages, such as a print request,
    // depend on.
    EXPECT_EQ(p->ReportWindow, &r);
    EXPECT_TRUE(r.Available);
    EXPECT_EQ(r.GetUnits(), TRpUnit::MM);
    // The variables are prepared for the length of a run and released at its end.
    EXPECT_FALSE(r.Functions().IsPrepared());
    // Saved and loaded like any page file.
    p->Save(Path("r.brp"));
    // A page printer of its own, so the count of 7 can come from nowhere but the file.
    TRpPrinter loaded(*engine_);
    loaded.Load(Path("r.brp"));
    EXPECT_EQ(loaded.PageCount(), 7);
}

TEST_F(RpReportTest, TheRunCopiesTheSettingsOntoThePagePrinter) {
    struct Case {
        const char* name;
        TPrinterOrientation orientation;
        int paperWidth, paperLength;  // 0.1 mm, the paper's own sides
    } cases[] = {{"custom portrait", TPrinterOrientation::poPortrait, 2000, 3000},
                 {"custom landscape: the page's sides swapped back", TPrinterOrientation::poLandscape, 2000, 3000}};
    // A driver that offers a paper of the user's size.
    TPrinterEntry custom = test::PdfPrinter("PDF", Path("out.pdf"));
    // A paper the printer does not list is replaced by one it has, as the A5 test further down
    // shows, so the user-defined size must be listed for Custom to survive the run.
    custom.Papers = {DMPAPER_A4, DMPAPER_USER};
    UseReportEngine({custom});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBandRep& r = PagedReport(1);
        r.Page().SetPaperSize(TRpPaperSize::Custom);
        r.Page().SetOrientation(c.orientation);
        const bool landscape = c.orientation == TPrinterOrientation::poLandscape;
        // The page is described as it lies and the page printer by the paper's own sides. In
        // landscape the page is 300 mm wide and 200 mm long, yet the page printer must get 2000 by
        // 3000 together with the orientation.
        r.Page().SetWidth((landscape ? c.paperLength : c.paperWidth) / 10.0);
        r.Page().SetLength((landscape ? c.paperWidth : c.paperLength) / 10.0);
        r.PrinterSettings().Copies = 2;
        r.PrinterSettings().FirstPage = 1;
        r.PrinterSettings().LastPage = 1;
        r.PrinterSettings().Collate = 1;
        r.Options.Include(Compression);
        r.Prepare();
        TRpPrinter& p = *r.RpPrinter();
        EXPECT_EQ(p.GetPaperSize(), TRpPaperSize::Custom);
        EXPECT_EQ(p.GetPaperWidth(), c.paperWidth);
        EXPECT_EQ(p.GetPaperLength(), c.paperLength);
        EXPECT_EQ(p.GetOrientation(), c.orientation);
        EXPECT_EQ(p.FirstPage, 1);
        EXPECT_EQ(p.LastPage, 1);
        EXPECT_EQ(p.PrinterSettings().Collate, 1);
        // Compression is an option of the report but takes effect in the page list, so the run has
        // to carry it over.
        EXPECT_TRUE(p.PageList().GetCompression());
    }
}

// ---- faults of a failing run -------------------------------------------------------------

TEST_F(RpReportTest, ARunThatRaisesGivesBackUnitsEnvironmentsAndAvailability) {
    // This environment belongs to the engine and is shared by its reports, so a hold that a failed
    // run left here would outlive that report.
    auto* global = dynamic_cast<TRpEvEnvironment*>(engine_->Expressions().GlobalEnvironment());
    ASSERT_NE(global, nullptr);
    // What a run that completes leaves on the global environment (its
    // variables' own holds are kept by design), for comparison.
    PagedReport(1).Prepare();  // the global variables are compiled once
    int before = global->PrepareCount();
    PagedReport(1).Prepare();
    // Measured on the second run, because the first also compiles the global variables and could
    // count differently.
    const int completeRun = global->PrepareCount() - before;
    struct Case {
        const char* name;
        bool failPrepare;
        int throwAt;  // OnNeedData raises after this record (0: never)
    } cases[] = {{"a control fails to prepare", true, 0}, {"the data handler raises on record 2", false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBandRep& r = PagedReport(5, c.throwAt);
        // Read anew for each row, since the second run at the end of the previous row added its
        // own holds.
        before = global->PrepareCount();
        // Added before the failing control, so there is a control already prepared whose state the
        // run has to undo.
        auto* good = new TRpLabel(&r);
        good->SetParent(r.FindBand(rbDetail));
        auto* control = new TFailingPrintable(&r);
        control->SetParent(r.FindBand(rbDetail));
        control->FailPrepare = c.failPrepare;
        // The failure reaches the caller; the run cleans up and does not swallow it.
        EXPECT_ANY_THROW(r.Prepare());
        EXPECT_EQ(r.GetUnits(), TRpUnit::MM);
        EXPECT_FALSE(r.Functions().IsPrepared());
        // A failed run must leave as many holds as a complete one: more would be a leak, fewer a
        // release too many.
        EXPECT_EQ(global->PrepareCount() - before, completeRun);
        // The label has no fault of its own, but it would go on believing it is in a run if the
        // clean-up stopped at the control that failed.
        EXPECT_FALSE(good->Printing());
        EXPECT_TRUE(r.Available);
        EXPECT_EQ(r.DataSets, nullptr);
        ASSERT_NE(r.RpPrinter(), nullptr);
        // Never left generating: aborted, the recording keeping its pages.
        EXPECT_EQ(r.RpPrinter()->Status(), TRpPrinterStatus::Ready);
        // Record 2 means two finished pages are kept. A failure in Prepare comes before the loop,
        // so there are none.
        EXPECT_EQ(r.RpPrinter()->PageCount(), c.throwAt > 0 ? c.throwAt : 0);

        // And the report runs again.
        control->FailPrepare = false;
        // The handler would raise again at the same record, so it is taken out before the second
        // run.
        r.OnNeedData = nullptr;
        r.Prepare();
        EXPECT_EQ(r.RpPrinter()->Status(), TRpPrinterStatus::Ready);
        EXPECT_TRUE(r.Available);
    }
}

TEST_F(RpReportTest, APrintJobThatFailsIsAbortedNotPrintedHalf) {
    // Counting the pages of a PDF needs these tools, so without them the test is skipped, not
    // failed.
    if (!test::HavePoppler()) GTEST_SKIP() << "poppler tools missing";
    {
        TBandRep& r = PagedReport(4);
        r.ShowProgress = false;
        // The good run comes first: it proves that this set-up does write four pages, without
        // which a missing file later would mean nothing.
        r.Print();
        ASSERT_TRUE(fs::exists(Path("out.pdf")));
        EXPECT_EQ(test::PdfInfo(Path("out.pdf")).Pages, 4);
        // The next job writes to the same path, so a file left here would look like its output.
        fs::remove(Path("out.pdf"));
    }
    TBandRep& r = PagedReport(4, 2);
    r.ShowProgress = false;
    EXPECT_ANY_THROW(r.Print());
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
    EXPECT_TRUE(r.Available);
    // Print works with a page printer of its own. Nothing was prepared before it, so the report is
    // back to having none, even after the failure.
    EXPECT_EQ(r.RpPrinter(), nullptr);
}

TEST_F(RpReportTest, TheProgressWindowsCancelAbortsThePrintJob) {
    TBandRep& r = PagedReport(6);
    r.ShowProgress = false;
    // The handler is copied out before it is replaced and captured by value; calling it through
    // OnNeedData would make the new handler call itself.
    auto need = r.OnNeedData.Fn;
    r.OnNeedData = [&, need](TObject& s, bool& more) {
        // Called first so that record_ already counts the record just handed out.
        need(s, more);
        // The progress form's Cancel button stops the page printer.
        if (record_ == 3) r.RpPrinter()->Cancel();
    };
    r.Print();
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
    // The report takes over the cancellation of its page printer and ends as a cancelled run,
    // without raising.
    EXPECT_TRUE(r.Cancelled);
    EXPECT_TRUE(r.Available);
}

// ---- who owns a page printer ---------------------------------------------------------------

TEST_F(RpReportTest, ANewRunFreesThePagePrinterOfTheLastUnlessShownOrTaken) {
    enum class Keep { Nothing, Shown, Taken };
    struct Case {
        const char* name;
        Keep keep;
        bool firstSurvives;
    } cases[] = {
        {"left with the report", Keep::Nothing, false},
        {"shown in a preview", Keep::Shown, true},
        {"taken by the caller", Keep::Taken, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBandRep& r = PagedReport(2);
        r.Prepare();
        TRpPrinter* first = r.RpPrinter();
        // The token expires with the page printer, so its end can be checked without touching the
        // raw pointer, which may be dangling by then.
        std::weak_ptr<void> firstAlive = first->Token();
        std::unique_ptr<TRpPrinter> taken;
        if (c.keep == Keep::Shown) first->SetShowingPreview(true);
        if (c.keep == Keep::Taken) {
            // Ownership moves to the caller and the report forgets the page printer, so the next
            // run finds nothing to free.
            taken = r.TakePrinter();
            EXPECT_EQ(taken.get(), first);
            EXPECT_EQ(r.RpPrinter(), nullptr);
        }
        // The second run is where the old page printer is either freed or spared.
        r.Prepare();
        EXPECT_NE(r.RpPrinter(), nullptr);
        EXPECT_EQ(!firstAlive.expired(), c.firstSurvives);
        if (c.keep == Keep::Shown) {
            // Its preview closes: the report frees it, the new one stays.
            TRpPrinter* second = r.RpPrinter();
            // The page printer is destroyed within its own call, so first must not be used after
            // this line.
            first->PreviewFinished(nullptr);
            EXPECT_TRUE(firstAlive.expired());
            // The close is matched to the page printer it came from; freeing whichever is current
            // would destroy the pages of the second run.
            EXPECT_EQ(r.RpPrinter(), second);
        }
        if (c.keep == Keep::Taken) {
            // The taken one is the caller's: its preview's close leaves it.
            taken->SetShowingPreview(true);
            taken->PreviewFinished(nullptr);
            EXPECT_FALSE(firstAlive.expired());
            EXPECT_EQ(taken->PageCount(), 2);
        }
    }
}

TEST_F(RpReportTest, PrintRestoresThePagePrinterOfTheLastPrepare) {
    TBandRep& r = PagedReport(3);
    r.ShowProgress = false;
    r.Prepare();
    TRpPrinter* prepared = r.RpPrinter();
    std::weak_ptr<void> alive = prepared->Token();
    // The job gets a separate page printer. The prepared one is put aside and put back, so its
    // three pages stay usable for a preview.
    r.Print();
    EXPECT_TRUE(fs::exists(Path("out.pdf")));
    EXPECT_FALSE(alive.expired());
    EXPECT_EQ(r.RpPrinter(), prepared);
    EXPECT_EQ(prepared->PageCount(), 3);
    EXPECT_EQ(prepared->Status(), TRpPrinterStatus::Ready);
}

// The box around everything dark on a PDF page rendered at 50 dpi.
TRect InkBox(const std::string& pdf, const std::string& stem) {
    const test::TGreyPage g = test::RenderPdfPage(pdf, 1, 50, stem);
    // The box starts inside out, so the first dark point sets its four edges. A blank page leaves
    // it that way, with Right below Left.
    TRect box = Rect(g.Width, g.Height, -1, -1);
    for (int y = 0; y < g.Height; ++y)
        for (int x = 0; x < g.Width; ++x)
            if (g.At(x, y) < 128) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x);
                box.Bottom = std::max(box.Bottom, y);
            }
    return box;
}

// A report on A5 whose printer offers only A4: its pages are recorded on
// the A4 the page printer kept, so printed from the held pages they must
// land where the report's own print job puts them, not shrunk onto A5.
TEST_F(RpReportTest, HeldPagesOfAReportWhosePaperThePrinterRefusedPrintLikeItsPrintJob) {
    ASSERT_TRUE(test::HavePoppler());
    TPrinterEntry a4only = test::PdfPrinter("PDF", Path("out.pdf"));
    // With A4 as the sole paper, the A5 asked for below cannot be granted.
    a4only.Papers = {DMPAPER_A4};
    UseReportEngine({a4only});
    TBandRep& r = PagedReport(1);
    r.ShowProgress = false;
    r.Page().SetPaperSize(TRpPaperSize::A5);
    auto* shape = new TRpShape(&r);
    shape->SetParent(r.FindBand(rbDetail));
    shape->SetBounds(20, 2, 400, 30);
    shape->Pen().SetWidth(2);
    r.Print();
    // Both jobs write to out.pdf, so the first result is moved away before the held pages are
    // printed.
    fs::rename(Path("out.pdf"), Path("job.pdf"));
    r.Prepare();
    TRpPrinter& p = *r.RpPrinter();
    // Without the refusal the comparison below would prove nothing, so the test stops here if A5
    // was accepted.
    ASSERT_EQ(p.GetPaperSize(), TRpPaperSize::A4);  // A5 refused
    p.Print();
    const TRect job = InkBox(Path("job.pdf"), Path("job"));
    const TRect held = InkBox(Path("out.pdf"), Path("held"));
    // A blank page gives an inverted box, and two blank pages would agree with each other; this
    // rules that out.
    ASSERT_GT(job.Right, job.Left);
    // One pixel at 50 dpi is about half a millimetre, enough for rounding. Shrinking A4 onto A5
    // scales by about 0.7 and would move the edges much further.
    EXPECT_NEAR(held.Left, job.Left, 1);
    EXPECT_NEAR(held.Top, job.Top, 1);
    EXPECT_NEAR(held.Right, job.Right, 1);
    EXPECT_NEAR(held.Bottom, job.Bottom, 1);
}

TEST_F(RpReportTest, PrintWithoutPrintersDoesNothingAndKeepsThePagePrinter) {
    UseReportEngine({});
    TBandRep& r = PagedReport(2);
    r.Page().SetPaperSize(TRpPaperSize::A4);  // no printer to ask for its paper
    r.Prepare();
    ASSERT_EQ(r.RpPrinter()->PageCount(), 2);
    TRpPrinter* prepared = r.RpPrinter();
    // A value no run leaves behind: the first data call would reset it to 0 and count from there.
    record_ = -1;
    r.Print();
    EXPECT_EQ(record_, -1);  // not run
    EXPECT_EQ(r.RpPrinter(), prepared);
}

// ---- messages of the page printer ------------------------------------------------------------

TEST_F(RpReportTest, APreviewClosedDuringTheRunCancelsItAndAfterItFreesThePagePrinter) {
    TBandRep& r = PagedReport(6);
    auto need = r.OnNeedData.Fn;
    r.OnNeedData = [&, need](TObject& s, bool& more) {
        need(s, more);
        // Sent from inside the data handler, while the run is still using the page printer, so it
        // may only cancel; freeing it here would pull it from under the run.
        if (record_ == 2) r.PreviewClosed(*r.RpPrinter());
    };
    r.Prepare();
    ASSERT_NE(r.RpPrinter(), nullptr);
    EXPECT_TRUE(r.Cancelled);
    EXPECT_TRUE(r.RpPrinter()->Cancelled());
    EXPECT_EQ(r.RpPrinter()->Status(), TRpPrinterStatus::Ready);
    // How many pages were finished before the run noticed is left open, as long as it stopped
    // early.
    EXPECT_LT(r.RpPrinter()->PageCount(), 6);

    // Outside a run the message frees the page printer.
    std::weak_ptr<void> alive = r.RpPrinter()->Token();
    r.RpPrinter()->SetShowingPreview(true);
    // The same message with no run going on: nothing needs the page printer any longer, so it is
    // freed at once and the report's pointer cleared.
    r.PreviewClosed(*r.RpPrinter());
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(r.RpPrinter(), nullptr);
}

TEST_F(RpReportTest, APrintRequestOfThePreviewPrintsTheReport) {
    TBandRep& r = PagedReport(2);
    r.ShowProgress = false;
    r.Prepare();
    TRpPrinter* p = r.RpPrinter();
    p->Prepared = false;  // pages the report must print itself
    p->Print();  // posts the request
    // Still no file: the page printer has merely asked, and the report acts when the queue runs.
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
    dispatcher_.ProcessPending();
    EXPECT_TRUE(fs::exists(Path("out.pdf")));
    // The report printed with another page printer and put this one back, so the preview that
    // asked keeps its pages.
    EXPECT_EQ(r.RpPrinter(), p);
}

TEST_F(RpReportTest, PagesAvailableShowsPageOneOnTheDesignSurface) {
    TBandRep& r = PagedReport(2);
    r.Prepare();
    // The message carries the number of the finished page, and a number other than 1 leaves the
    // surface empty.
    r.FirstPageMessage(2);
    EXPECT_EQ(r.DesignPage, nullptr);
    r.FirstPageMessage(1);
    EXPECT_NE(r.DesignPage, nullptr);
    // A run drops it.
    r.Prepare();
    EXPECT_EQ(r.DesignPage, nullptr);
}

// ---- previews --------------------------------------------------------------------------------

TEST_F(RpReportTest, PreviewOpensThePreviewFirstThenFillsItAndReportsTheEnd) {
    TBandRep& r = PagedReport(3);
    int afterPreview = 0;
    r.AfterPreview = [&](TObject& s) {
        EXPECT_EQ(&s, &r);
        ++afterPreview;
    };
    // Nothing in this test marks the page printer as shown, so Preview has no window to wait for
    // and returns with the page printer in place.
    r.Preview();
    const auto& calls = previews_->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].Modal);
    // The count was noted when the preview was opened: 0 there against 3 afterwards gives the
    // order of the two steps.
    EXPECT_EQ(calls[0].PageCount, 0);  // shown before generation
    ASSERT_NE(r.RpPrinter(), nullptr);
    EXPECT_EQ(r.RpPrinter()->PageCount(), 3);
    EXPECT_TRUE(r.RpPrinter()->Prepared);
    EXPECT_EQ(afterPreview, 1);
}

TEST_F(RpReportTest, PreviewWaitsForThePreviewToCloseWhichFreesThePagePrinter) {
    TBandRep& r = PagedReport(2);
    std::weak_ptr<void> alive;
    TRpPrinter* shown = nullptr;
    r.OnPreview = [&](TObject&) {
        // A preview window showing the pages as they come.
        shown = r.RpPrinter();
        alive = shown->Token();
        // This mark is what Preview waits on: it does not return until the preview has reported
        // its end.
        shown->SetShowingPreview(true);
    };
    bool closing = false;
    r.AfterPreview = [&](TObject&) {
        // The generation is over; the operator closes the window later.
        if (closing || !shown) return;
        closing = true;
        // Closing frees the page printer, so it goes through the queue and happens after this
        // handler has returned. Preview has to run the queue while it waits; otherwise the post
        // would still be pending when it returns and the token below would be alive.
        dispatcher_.Post([&] { shown->PreviewFinished(nullptr); });
    };
    r.Preview();
    EXPECT_TRUE(closing);
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(r.RpPrinter(), nullptr);
}

TEST_F(RpReportTest, PreviewInThreadPostsTheGenerationToTheWindowThread) {
    for (bool modal : {false, true}) {
        SCOPED_TRACE(modal);
        TBandRep& r = PagedReport(4);
        r.PreviewInThread(modal);
        const auto& calls = previews_->Calls();
        // The list of calls grows from one row to the next, so the last entry is the one to look
        // at.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().Modal, modal);
        EXPECT_EQ(calls.back().PageCount, 0);
        // PreviewInThread has returned but no record has been asked for: the generation sits in
        // the dispatcher's queue and runs on this same thread.
        EXPECT_EQ(record_, 0);
        dispatcher_.ProcessPending();
        EXPECT_EQ(record_, 4);
        EXPECT_EQ(r.RpPrinter()->PageCount(), 4);
        EXPECT_TRUE(r.RpPrinter()->Prepared);
    }
    // A report gone before the post runs is left alone.
    PagedReport(2).PreviewInThread(false);
    report_.reset();
    dispatcher_.ProcessPending();
}

// ---- printer set-up --------------------------------------------------------------------------

class RpPrinterSetupTest : public RpReportTest {
protected:
    void SetUp() override {
        RpReportTest::SetUp();
        TPrinterEntry office = test::PdfPrinter("Office", Path("office.pdf"));
        // The fields name the settings this driver supports, so the dialog's choices for bin,
        // duplex and collate have a printer that can take them.
        office.Fields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_DUPLEX | DM_COLLATE |
            DM_COLOR | DM_PRINTQUALITY;
        office.Bins = {DMBIN_UPPER, DMBIN_LOWER, DMBIN_CASSETTE};
        // Replaces the one-printer engine of the base SetUp. The order gives the indexes the tests
        // expect: PDF is 0 and Office 1.
        UseReportEngine({test::PdfPrinter("PDF", Path("out.pdf")), office});
    }
};

TEST_F(RpPrinterSetupTest, CancelSetsTagOneAndLeavesTheSettings) {
    TBandRep r(nullptr, *engine_);
    r.PrinterSettings().Copies = 2;
    r.PrinterSettings().FirstPage = 3;
    r.PrinterSettings().LastPage = 4;
    // A copy, not a reference, so it keeps the values from before the dialog.
    const TBandRepPrinterSettings before = r.PrinterSettings();
    const TPrinterOrientation orientation = r.Page().GetOrientation();
    // An answer without a value stands for the operator cancelling.
    dialogs_.AnswerPrint(std::nullopt);
    r.PrinterSetup();
    // Tag is how the caller learns the outcome: 1 for cancelled, 0 for accepted. Nothing is raised
    // and nothing returned.
    EXPECT_EQ(r.Tag, 1);
    EXPECT_EQ(r.PrinterSettings().Copies, before.Copies);
    EXPECT_EQ(r.PrinterSettings().FirstPage, 3);
    EXPECT_EQ(r.PrinterSettings().LastPage, 4);
    EXPECT_EQ(r.PrinterSettings().PrinterIndex, before.PrinterIndex);
    EXPECT_EQ(r.Page().GetOrientation(), orientation);
}

TEST_F(RpPrinterSetupTest, TheRangeOfferedIsThePreparedPagesElseZeroTo9999) {
    struct Case {
        const char* name;
        int prepared;  // pages of a Prepare first (0: none)
        int min, max, from, to;
    } cases[] = {{"nothing prepared", 0, 0, 9999, 0, 0}, {"seven pages prepared", 7, 1, 7, 1, 7}};
    // After a Prepare the real page numbers are known, so seven pages offer 1 to 7 with the whole
    // range filled in. Before it the count is unknown and the dialog gets the open range 0 to
    // 9999.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBandRep& r = PagedReport(c.prepared > 0 ? c.prepared : 1);
        if (c.prepared > 0) r.Prepare();
        dialogs_.AnswerPrint(std::nullopt);
        r.PrinterSetup();
        // The dialog was cancelled, but the request was recorded with what it offered, which is
        // all this test needs.
        const TPrintChoice& asked = dialogs_.Requests().back().PrintChoice;
        EXPECT_EQ(asked.MinPage, c.min);
        EXPECT_EQ(asked.MaxPage, c.max);
        EXPECT_EQ(asked.FromPage, c.from);
        EXPECT_EQ(asked.ToPage, c.to);
        ASSERT_TRUE(asked.Flags.has_value());
        EXPECT_EQ(*asked.Flags & 0x8u, 0u);  // page numbers offered
    }
}

TEST_F(RpPrinterSetupTest, AcceptSetsTagZeroAndTakesTheChoices) {
    struct Case {
        const char* name;
        TPrintRange range;
        int binAnswered;
        int first, last;
        TRpBin bin;
    } cases[] = {
        {"pages 2 to 3 from the cassette", TPrintRange::PageNums, DMBIN_CASSETTE, 2, 3, TRpBin::Cassette},
        {"all pages, a bin code above 255", TPrintRange::AllPages, 256 + DMBIN_LOWER, 0, 0, TRpBin::Lower},
        {"a selection, a bin of no table entry", TPrintRange::Selection, 99, 0, 0, TRpBin::Manual},
    };
    // The answer names pages 2 to 3 in every row, but just the PageNums row may take them over;
    // the others expect 0 and 0, meaning no limit. A code of 256 + DMBIN_LOWER still counts as the
    // lower bin, and 99 matches none, so the bin set beforehand stays.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBandRep r(nullptr, *engine_);
        // A value that is neither outcome, so the 0 below must have been written by the set-up.
        r.Tag = 5;
        r.PrinterSettings().OutputBin = TRpBin::Manual;  // kept when no bin matches
        TPrintChoice answer;
        answer.Printer = "Office";
        answer.Copies = 4;
        answer.Range = c.range;
        answer.FromPage = 2;
        answer.ToPage = 3;
        // A device mode says by these flags which of its members hold a value, so each member set
        // below needs its flag here.
        answer.DeviceMode.Fields = DM_DEFAULTSOURCE | DM_ORIENTATION | DM_DUPLEX | DM_COLLATE;
        answer.DeviceMode.DefaultSource = static_cast<int16_t>(c.binAnswered);
        answer.DeviceMode.Orientation = DMORIENT_LANDSCAPE;
        answer.DeviceMode.Duplex = DMDUP_VERTICAL;
        answer.DeviceMode.Collate = DMCOLLATE_TRUE;
        dialogs_.AnswerPrint(answer);
        r.PrinterSetup();
        EXPECT_EQ(r.Tag, 0);
        EXPECT_EQ(r.PrinterSettings().Copies, 4);
        // The printer is answered by name and kept as an index: Office is the second entry, hence
        // 1.
        EXPECT_EQ(r.PrinterSettings().PrinterIndex, 1);
        EXPECT_EQ(r.PrinterSettings().FirstPage, c.first);
        EXPECT_EQ(r.PrinterSettings().LastPage, c.last);
        EXPECT_EQ(r.Page().GetOrientation(), TPrinterOrientation::poLandscape);
        EXPECT_EQ(r.PrinterSettings().Orientation, TPrinterOrientation::poLandscape);
        // The dialog's answer is also kept nearly as given, next to the settings used for
        // printing. Here the pages stay 2 and 3 even when the whole report was chosen, and the bin
        // code keeps its full value.
        const TBandRepPrinterSettings& d = r.DialogSettings();
        EXPECT_EQ(d.OutputBin, c.bin);
        EXPECT_EQ(d.CustomBinCode, c.binAnswered);
        EXPECT_EQ(d.Copies, 4);
        EXPECT_EQ(d.FirstPage, 2);
        EXPECT_EQ(d.LastPage, 3);
        EXPECT_EQ(d.ExtendedDuplex, DMDUP_VERTICAL);
        EXPECT_TRUE(d.Duplex);
        EXPECT_EQ(d.Collate, DMCOLLATE_TRUE);
        EXPECT_EQ(d.PrinterIndex, 1);
        EXPECT_EQ(d.Orientation, TPrinterOrientation::poLandscape);
    }
}

TEST_F(RpPrinterSetupTest, ThePagesChosenAreThePagesPrinted) {
    if (!test::HavePoppler()) GTEST_SKIP() << "poppler tools missing";
    TBandRep& r = PagedReport(5);
    r.ShowProgress = false;
    TPrintChoice answer;
    // The first printer, whose output goes to out.pdf, where the pages are counted.
    answer.Printer = "PDF";
    answer.Range = TPrintRange::PageNums;
    answer.FromPage = 2;
    answer.ToPage = 4;
    dialogs_.AnswerPrint(answer);
    r.PrinterSetup();
    ASSERT_EQ(r.Tag, 0);
    r.Print();
    // Pages 2, 3 and 4 of the five: both ends of the range are included.
    EXPECT_EQ(test::PdfInfo(Path("out.pdf")).Pages, 3);
}

// ---- the component stream --------------------------------------------------------------------

TEST_F(RpReportTest, AReportWithBandsAndControlsRoundTripsThroughTheStream) {
    TBandRep r(nullptr, *engine_);
    r.SetName("Report");
    r.ReportTitle = "Kompensacja osi X";
    r.Page().SetPaperSize(TRpPaperSize::A4);
    r.Page().SetOrientation(TPrinterOrientation::poLandscape);
    r.Page().SetLeftMargin(15);
    // Differs from a new report, which also has LastPageFooter, so the set read back cannot be
    // just the default.
    r.Options = {FirstPageHeader};
    r.PrinterSettings().Copies = 3;
    r.Functions().DefineVariable("TOTAL", "1+2");
    r.SetPrintIfEmpty(false);
    r.PagesInPreview = 2;
    r.Bands().SetHasTitle(true);
    r.Bands().SetHasDetail(true);
    r.Bands().SetHasPageFooter(true);
    TRpCustomBand* detail = r.FindBand(rbDetail);
    detail->Size().SetHeight(12.5);
    detail->ForceNewPage = true;
    detail->SetHasChild(true);
    // The report owns the label, which lets FindComponent find it, and the title band is its
    // parent, which decides where it prints. The stream has to bring back both relations.
    auto* label = new TRpLabel(&r);
    label->SetName("Caption");
    label->SetParent(r.FindBand(rbTitle));
    label->SetCaption("Punkt");
    label->Size().SetValue(1, 20);  // left, mm
    auto* memo = new TRpMemo(&r);
    memo->SetName("Notes");
    memo->SetParent(detail);
    memo->Lines().Add("first");
    memo->Lines().Add("second");
    auto* shape = new TRpShape(&r);
    shape->SetName("Line");
    shape->SetParent(detail);
    shape->Tag = 1000;

    TMemoryStream stream;
    {
        // The block ends the writer before the stream is read, so nothing it still held back is
        // missing.
        TWriter writer(stream);
        writer.WriteRootComponent(r);
    }
    // Writing left the position at the end, so the stream is rewound here and again before the
    // reader.
    stream.Seek(0, TSeekOrigin::soBeginning);
    const std::string text = ObjectBinaryToText(stream.DataString());
    // These names must appear in the text form of the stream, which a plain round trip would not
    // reveal if writer and reader left out the same thing.
    for (const char* defined : {"Values", "FontSize", "DATA"})
        EXPECT_NE(text.find(defined), std::string::npos) << defined;

    TBandRep back(nullptr, *engine_);
    stream.Seek(0, TSeekOrigin::soBeginning);
    // The reader gets the registry because the bands and controls exist in the stream as class
    // names and have to be created from them.
    TReader reader(stream, registry_);
    reader.ReadRootComponent(&back);

    EXPECT_EQ(back.ReportTitle, "Kompensacja osi X");
    EXPECT_EQ(back.Page().GetOrientation(), TPrinterOrientation::poLandscape);
    EXPECT_DOUBLE_EQ(back.Page().GetLeftMargin(), 15);
    // The test did not set a width: it follows from A4 on its side, whose long edge of 297 mm runs
    // across.
    EXPECT_DOUBLE_EQ(back.Page().GetWidth(), 297);
    EXPECT_EQ(back.Options, (TBandReportOptions{FirstPageHeader}));
    EXPECT_EQ(back.PrinterSettings().Copies, 3);
    EXPECT_FALSE(back.GetPrintIfEmpty());
    EXPECT_EQ(back.PagesInPreview, 2);
    EXPECT_GE(back.Functions().IndexOf("TOTAL"), 0);
    // The band switches read back do not add bands to those of the stream.
    EXPECT_EQ(back.BandList.size(), r.BandList.size());
    ASSERT_NE(back.FindBand(rbTitle), nullptr);
    ASSERT_NE(back.FindBand(rbPageFooter), nullptr);
    TRpCustomBand* backDetail = back.FindBand(rbDetail);
    ASSERT_NE(backDetail, nullptr);
    EXPECT_DOUBLE_EQ(backDetail->Size().GetHeight(), 12.5);
    EXPECT_TRUE(backDetail->ForceNewPage);
    EXPECT_TRUE(backDetail->GetHasChild());
    auto* backLabel = dynamic_cast<TRpLabel*>(back.FindComponent("Caption"));
    ASSERT_NE(backLabel, nullptr);
    EXPECT_EQ(backLabel->GetCaption(), "Punkt");
    // The parent must be the new report's own title band, so the pointers are compared, not the
    // names.
    EXPECT_EQ(backLabel->GetParent(), back.FindBand(rbTitle));
    EXPECT_DOUBLE_EQ(backLabel->Size().GetValue(1), 20);
    auto* backMemo = dynamic_cast<TRpMemo*>(back.FindComponent("Notes"));
    ASSERT_NE(backMemo, nullptr);
    EXPECT_EQ(backMemo->Lines().Count(), 2);
    auto* backShape = dynamic_cast<TRpShape*>(back.FindComponent("Line"));
    ASSERT_NE(backShape, nullptr);
    EXPECT_EQ(backShape->Tag, 1000);
    EXPECT_EQ(backShape->GetParent(), backDetail);

    // And it runs.
    back.Prepare();
    EXPECT_EQ(back.RpPrinter()->Status(), TRpPrinterStatus::Ready);
}

}  // namespace
}  // namespace qmx
