// The preview control and the standard preview window: zoom and fit rules,
// page selection, the page printer's progress and page notices, the page
// sheet's frame and shadow, and the window's status line, paging by keys
// and wheel, go to page, search, save, load, copy, print and a report
// generating into it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/memory_clipboard.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafile_svg.h"
#include "platform/graphics/recording_canvas.h"
#include "reports/engine/preview/rp_preview.h"
#include "reports/engine/preview/rp_standard_preview.h"
#include "reports/engine/rp_bands.h"
#include "reports/engine/rp_report.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using test::EngineFixture;

// The fixture owns the page printers, controls, windows and the report that its helpers create,
// and hands out plain references to them. These stay valid while their owner keeps the object, at
// the latest until TearDown.
class RpPreviewTest : public EngineFixture {
protected:
    // The order matters: windows and controls refer to page printers, and a page printer may refer
    // to the report, so the viewers go first. The base fixture comes last because the page
    // printers were built on its engine.
    void TearDown() override {
        windows_.clear();
        controls_.clear();
        report_.reset();
        printers_list_.clear();
        EngineFixture::TearDown();
    }

    // A page printer holding count recorded pages ("Page k" and a frame).
    TRpPrinter& ReadyPrinter(int count) {
        // The vector holds pointers, not the objects themselves, so a reference from an earlier
        // call survives when a second call makes the vector grow. Several tests keep two page
        // printers this way.
        printers_list_.push_back(std::make_unique<TRpPrinter>(*engine_));
        test::RecordPages(*printers_list_.back(), count);
        return *printers_list_.back();
    }
    TRpPreview& Control(int width = 250, int height = 250) {
        controls_.push_back(std::make_unique<TRpPreview>(nullptr));
        TRpPreview& c = *controls_.back();
        c.SetBounds(0, 0, width, height);
        return c;
    }
    TRpStandardPreview& Window(TRpPrinter& p) {
        windows_.push_back(std::make_unique<TRpStandardPreview>(nullptr, p));
        TRpStandardPreview& w = *windows_.back();
        // Copies go to the fixture's in-memory clipboard, where a test can inspect them without
        // touching the desktop's own. It is a member, so it outlives the windows cleared in
        // TearDown.
        w.Clipboard = &clipboard_;
        w.SetWindowState(wsNormal);
        w.SetBounds(0, 0, 800, 600);
        return w;
    }
    // A report of records pages (one record a page).
    TBandRep& PagedReport(int records) {
        // There is one report at a time: a second call destroys the previous one, and references
        // to it must not be used afterwards.
        report_ = std::make_unique<TBandRep>(nullptr, *engine_);
        TBandRep& r = *report_;
        r.Bands().SetHasDetail(true);
        r.FindBand(rbDetail)->Size().SetHeight(10);
        record_ = 0;
        // A call that comes in with more set starts a new run and rewinds the count, so the same
        // report can be previewed and then printed. With two records, the first call gives record
        // 1 on the page already open, the second starts a page for record 2, and the third finds 2
        // < 2 false and ends the run.
        r.OnNeedData = [this, records, &r](TObject&, bool& more) {
            if (more) record_ = 0;
            more = record_ < records;
            if (more && record_ > 0) r.NewPage();
            if (more) ++record_;
        };
        return r;
    }

    std::vector<std::unique_ptr<TRpPrinter>> printers_list_;
    std::vector<std::unique_ptr<TRpPreview>> controls_;
    std::vector<std::unique_ptr<TRpStandardPreview>> windows_;
    std::unique_ptr<TBandRep> report_;
    TMemoryClipboard clipboard_;
    // Records delivered in the current run. As each one has a page of its own, tests also read it
    // as the number of pages the report got to.
    int record_ = 0;
};

// A null metafile gives an empty list, so a comparison with expected texts fails cleanly when no
// page is shown.
std::vector<std::string> Texts(const TMetafile* m) { return m ? test::MetafileTexts(*m) : std::vector<std::string>{}; }

// ---- the preview control ---------------------------------------------------------------

TEST_F(RpPreviewTest, ZoomAcceptsTwoToTwoThousandOnly) {
    TRpPreview& c = Control();
    c.ZoomToFit();
    ASSERT_EQ(c.ZoomState, TRpZoomState::rpZoomToFit);
    const int fitted = c.GetZoom();
    // The cases run on one control and build on each other. 1 and 2001 must leave both the fitted
    // zoom and the fit state, 2 and 2000 are the accepted limits, and the final 1 must leave the
    // 2000 set just before it.
    struct Case {
        int set, expect;
        TRpZoomState state;
    } cases[] = {{1, fitted, TRpZoomState::rpZoomToFit},
                 {2001, fitted, TRpZoomState::rpZoomToFit},
                 {2, 2, TRpZoomState::rpZoomOther},
                 {2000, 2000, TRpZoomState::rpZoomOther},
                 {1, 2000, TRpZoomState::rpZoomOther}};
    for (const Case& k : cases) {
        c.SetZoom(k.set);
        EXPECT_EQ(c.GetZoom(), k.expect) << k.set;
        EXPECT_EQ(c.ZoomState, k.state) << k.set;
    }
}

TEST_F(RpPreviewTest, WithoutAPagePrinterTheImageIsSizedByLetterInMillimetres) {
    // Without a page printer one millimetre counts as one pixel at 100 %. The width of 216 then
    // gives 216 / 215.9 * 95 = 95.04, rounded to 95, and the height of 560 is ample, so the width
    // decides the fit.
    TRpPreview& c = Control(216, 560);
    c.SetZoom(100);
    EXPECT_EQ(c.PreviewImage->GetWidth(), 220);  // round(215.9) + 4
    EXPECT_EQ(c.PreviewImage->GetHeight(), 283);  // round(279.4) + 4
    c.ZoomToWidth();
    EXPECT_EQ(c.GetZoom(), 95);  // 95 % of the width without a page printer
    c.ZoomToFit();
    EXPECT_EQ(c.GetZoom(), 95);  // width 95, height round(560 / 279.4 * 95) = 190
}

TEST_F(RpPreviewTest, FitUsesNinetyFivePercentAndWidthNinetyWithAPagePrinter) {
    TRpPrinter& p = ReadyPrinter(2);
    const int pw = p.XSize(p.GetPageWidth()), ph = p.YSize(p.GetPageLength());
    // The control is as wide as the page and twice as high. The height alone would allow 190 %, so
    // the fit comes from the width and is exactly the 95 % share.
    TRpPreview& c = Control(pw, 2 * ph);
    c.AttachPrinter(&p);
    c.ZoomToFit();
    EXPECT_EQ(c.GetZoom(), 95);
    EXPECT_EQ(c.ZoomState, TRpZoomState::rpZoomToFit);
    c.ZoomToWidth();
    EXPECT_EQ(c.GetZoom(), 90);
    EXPECT_EQ(c.ZoomState, TRpZoomState::rpZoomToWidth);
    // At 100 % the image is the page's pixel size plus the 4-pixel sheet border.
    c.SetZoom(100);
    EXPECT_EQ(c.PreviewImage->GetWidth(), pw + 4);
    EXPECT_EQ(c.PreviewImage->GetHeight(), ph + 4);
}

TEST_F(RpPreviewTest, ResizeRefitsInFitAndOnlyRecentresOtherwise) {
    // In a square control the height limits a Letter page: 400 / 279.4 * 95 = 136.0 against 176.0
    // for the width. Doubling both sides gives 272.0, so the re-fitted zoom is exactly twice the
    // old one after rounding too.
    TRpPreview& c = Control(400, 400);
    c.ZoomToFit();
    const int before = c.GetZoom();
    c.SetBounds(0, 0, 800, 800);
    EXPECT_EQ(c.GetZoom(), 2 * before);  // re-fitted
    c.SetZoom(50);  // 112 x 144 image
    c.SetBounds(0, 0, 301, 400);
    EXPECT_EQ(c.GetZoom(), 50);
    const int iw = c.PreviewImage->GetWidth();
    EXPECT_EQ(iw, 112);  // round(107.95) + 4
    // 301 - 112 leaves 189 pixels, and integer division puts 94 on the left and 95 on the right.
    EXPECT_EQ(c.PreviewImage->GetLeft(), (301 - iw) / 2);  // the odd pixel stays on the right
    EXPECT_EQ(c.PreviewImage->GetTop(), (400 - c.PreviewImage->GetHeight()) / 2);
}

TEST_F(RpPreviewTest, PageNumbersOutsideThePagesAreIgnored) {
    TRpPrinter& p = ReadyPrinter(3);
    TRpPreview& c = Control();
    c.AttachPrinter(&p);
    c.SetZoom(100);
    c.SetPageNumber(2);
    // The offset serves as a witness. Showing another page scrolls back to the top left, so a
    // position still at 10, 20 proves that the refused number had no side effect at all.
    c.ScrollTo(10, 20);
    for (int n : {0, -1, 4}) {
        c.SetPageNumber(n);
        EXPECT_EQ(c.GetPageNumber(), 2) << n;
        EXPECT_EQ(c.VertPosition(), 20) << n;
        EXPECT_EQ(c.HorzPosition(), 10) << n;
    }
    // The page shown again: nothing happens, not even a scroll.
    c.SetPageNumber(2);
    EXPECT_EQ(c.VertPosition(), 20);
    c.SetPageNumber(3);
    EXPECT_EQ(Texts(c.PreviewImage->Metafile()), std::vector<std::string>{"Page 3"});
    EXPECT_EQ(c.VertPosition(), 0);
    EXPECT_EQ(c.HorzPosition(), 0);
}

TEST_F(RpPreviewTest, PageOneIsLoadedWhenTheGenerationAnnouncesIt) {
    auto owned = std::make_unique<TRpPrinter>(*engine_);
    TRpPrinter& p = *owned;
    TRpPreview& c = Control();
    std::vector<int> notices;
    c.OnPageAvailable = [&](TObject&, int n) { notices.push_back(n); };
    // The document is begun and the control attached before there is a page, which is the state of
    // a preview opened while its report is still generating. The control therefore starts with no
    // image.
    p.BeginDoc();
    c.AttachPrinter(&p);
    EXPECT_EQ(p.ProgressWindow, &c);
    EXPECT_EQ(c.PreviewImage->Metafile(), nullptr);
    p.NewPage();
    test::DrawTestPage(p, 1);
    p.NewPage();  // page 1 is complete and announced
    test::DrawTestPage(p, 2);
    c.PagesAvailable(2);  // another count: only the event
    EXPECT_EQ(c.PreviewImage->Metafile(), nullptr);
    // The page printer's own announcement waits in the dispatcher until this call, while the
    // direct PagesAvailable(2) above ran at once. That is why the notices begin with 2 and end
    // with 1, and why the image was still null a line earlier.
    dispatcher_.ProcessPending();
    EXPECT_EQ(Texts(c.PreviewImage->Metafile()), std::vector<std::string>{"Page 1"});
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.front(), 2);
    EXPECT_EQ(notices.back(), 1);
    // Detaching cancels the generation still running.
    c.AttachPrinter(nullptr);
    EXPECT_TRUE(p.Cancelled());
    EXPECT_EQ(p.ProgressWindow, nullptr);
    EXPECT_FALSE(p.ShowingPreview());
    // Detaching cancelled the run but the document is still open, so the test ends it itself
    // before the local page printer is destroyed.
    p.AbortDoc();
}

TEST_F(RpPreviewTest, AnotherPagePrinterShowsItsPageOneAndAGonePrinterReadsNone) {
    TRpPrinter& a = ReadyPrinter(2);
    auto b = std::make_unique<TRpPrinter>(*engine_);
    b->BeginDoc();
    b->NewPage();
    b->GetCanvas()->TextOut(10, 10, "Other");
    b->EndDoc();
    TRpPreview& c = Control();
    c.AttachPrinter(&a);
    EXPECT_EQ(Texts(c.PreviewImage->Metafile()), std::vector<std::string>{"Page 1"});
    c.AttachPrinter(b.get());
    EXPECT_EQ(Texts(c.PreviewImage->Metafile()), std::vector<std::string>{"Other"});
    EXPECT_FALSE(a.ShowingPreview());
    // The page printer is destroyed while still attached. The control has to drop its pointer at
    // that moment, or the page and zoom calls below would reach freed memory.
    b.reset();  // the report frees it when its preview closes
    EXPECT_EQ(c.RpPrinter(), nullptr);
    c.SetPageNumber(1);
    c.ZoomToFit();  // Letter fallback, no access to the gone page printer
}

TEST_F(RpPreviewTest, ProgressReachesTheEventWithTheLowSixteenBits) {
    auto p = std::make_unique<TRpPrinter>(*engine_);
    TRpPreview& c = Control();
    std::vector<int> got;
    c.OnProgressUpdate = [&](TObject&, int v) { got.push_back(v); };
    c.AttachPrinter(p.get());
    p->SetProgress(40);
    // 0x10000 + 7 is 65543, whose low sixteen bits are 7. The value 40 fits and arrives unchanged.
    // Both are delivered when the dispatcher runs.
    p->SetProgress(0x10000 + 7);
    dispatcher_.ProcessPending();
    EXPECT_EQ(got, (std::vector<int>{40, 7}));
}

// The sheet against its description: white inside, the outline 3 pixels in
// from the right and bottom, a 2-pixel shadow there, the rest untouched.
TEST_F(RpPreviewTest, TheSheetHasAFrameAndATwoPixelShadow) {
    TRpPrinter& p = ReadyPrinter(1);
    const int w = p.XSize(p.GetPageWidth()) + 4, h = p.YSize(p.GetPageLength()) + 4;
    std::unique_ptr<TMetafile> page = p.GetPage(1);
    const TColor grey = RGB(128, 128, 128);
    TBitmap sheet(w, h, pf24bit), replay(w, h, pf24bit);
    // Both bitmaps start out grey, a colour that neither the sheet nor its shadow uses, so a pixel
    // that was left unpainted can be told from white paper and black lines.
    for (TBitmap* b : {&sheet, &replay}) {
        b->Canvas().Brush().SetColor(grey);
        b->Canvas().FillRect(TRect{0, 0, w, h});
    }
    PaintPageImage(page.get(), sheet.Canvas(), TRect{0, 0, w, h}, false);
    replay.Canvas().Brush().SetColor(clWhite);
    replay.Canvas().FillRect(TRect{1, 1, w - 3, h - 3});
    replay.Canvas().StretchDraw(TRect{0, 0, w, h}, *page);
    // With w - 3 and h - 3 as the outline's far sides, the last two columns and rows belong to the
    // shadow. It starts two pixels in: (w - 1, 2) is black while (w - 1, 1) is still grey, and the
    // bottom edge behaves the same way.
    struct Case {
        int x, y;
        TColor expect;
    } cases[] = {{0, 0, clBlack},     {0, h - 3, clBlack},     {w - 3, 0, clBlack}, {w - 3, h - 3, clBlack},
                 {w - 1, 2, clBlack}, {w - 2, h - 1, clBlack}, {2, h - 1, clBlack}, {1, h - 1, grey},
                 {w - 1, 1, grey},    {w - 2, 0, grey},        {5, 5, clWhite}};
    for (const Case& k : cases) EXPECT_EQ(sheet.GetPixel(k.x, k.y), k.expect) << k.x << "," << k.y;
    // Inside the frame the sheet is the page as replayed.
    int differ = 0;
    for (int y = 1; y < h - 3; y += 3)
        for (int x = 1; x < w - 3; x += 3) differ += sheet.GetPixel(x, y) != replay.GetPixel(x, y);
    EXPECT_EQ(differ, 0);
    // Without a page nothing is drawn, unless designing.
    TRecordingCanvas none, design;
    // A null page must be accepted. The recording canvases show the difference in their logs:
    // nothing for a running preview, some drawing when the last argument says the control is being
    // designed.
    PaintPageImage(nullptr, none, TRect{0, 0, 50, 50}, false);
    PaintPageImage(nullptr, design, TRect{0, 0, 50, 50}, true);
    EXPECT_TRUE(none.Log().empty());
    EXPECT_FALSE(design.Log().empty());
}

// What the window shows at 100 %: the page replayed by PlayEnhMetafile into
// a bitmap of the image's size, inside the frame, with the 2-pixel shadow
// along the right and bottom edges and the box's colour beyond it.
TEST_F(RpPreviewTest, ThePageImageAtOneHundredPercentIsThePageReplayedInItsFrame) {
    TRpPrinter& p = ReadyPrinter(2);
    auto form = std::make_unique<TForm>(nullptr);
    // The form is 80 pixels larger than the page each way, so the whole image with its 4-pixel
    // border fits without scrolling and leaves a strip of box colour around it to sample.
    form->SetBounds(0, 0, p.XSize(p.GetPageWidth()) + 80, p.YSize(p.GetPageLength()) + 80);
    auto* c = new TRpPreview(form.get());
    c->SetParent(form.get());
    c->SetAlign(alClient);
    c->AttachPrinter(&p);
    c->SetPageNumber(2);
    c->SetZoom(100);
    form->Show();
    // The window has to be painted before pixels are grabbed from it, so the pending events are
    // processed first.
    test_input::ProcessEvents();
    TRpPreviewImage& image = *c->PreviewImage;
    const int w = image.GetWidth(), h = image.GetHeight();
    ASSERT_EQ(w, p.XSize(p.GetPageWidth()) + 4);
    ASSERT_GT(image.GetLeft(), 0);  // centred, wholly in view
    std::unique_ptr<TMetafile> page = p.GetPage(2);
    std::unique_ptr<ICanvasDevice> replay = CreateImageDevice(w, h);
    {
        TCanvas rc(replay.get());
        rc.Brush().SetColor(clWhite);
        rc.FillRect(TRect{0, 0, w, h});
    }
    ASSERT_TRUE(PlayEnhMetafile(*replay, page->Bytes().data(), page->Bytes().size(), TRect{0, 0, w, h}));
    // Inside the frame: every dark pixel of the replay (sampled) and a grid.
    std::vector<TPoint> inside;
    // Non-white pixels are thinned by taking those where x + y is a multiple of 7, which follows
    // lines in both directions and keeps the number of slow pixel grabs down.
    for (int y = 1; y < h - 3; ++y)
        for (int x = 1; x < w - 3; ++x)
            if (replay->GetPixel(x, y) != clWhite && (x + y) % 7 == 0) inside.push_back(TPoint{x, y});
    // A blank page would match a blank replay, so the test insists on enough drawn pixels before
    // it compares. The list is then capped at 120, and the grid added after it covers the rest of
    // the page, white areas included.
    ASSERT_GT(inside.size(), 20u);
    if (inside.size() > 120) inside.resize(120);
    for (int y = 1; y < h - 3; y += h / 9)
        for (int x = 1; x < w - 3; x += w / 7) inside.push_back(TPoint{x, y});
    for (const TPoint& at : inside)
        EXPECT_EQ(test_input::GrabPixel(image, at.X, at.Y), replay->GetPixel(at.X, at.Y)) << at.X << "," << at.Y;
    // Half-way into the gap beside and above the centred image lies the bare box. Its colour is
    // read from the screen rather than assumed, and the untouched corners of the shadow are
    // compared with it.
    const TColor box = test_input::GrabPixel(*c, 1 + image.GetLeft() / 2, 1 + image.GetTop() / 2);
    struct Case {
        int x, y;
        TColor expect;
    } edges[] = {{0, 0, clBlack},     {0, h - 3, clBlack},     {w - 3, 0, clBlack},     {w - 3, h - 3, clBlack},
                 {w / 2, 0, clBlack}, {0, h / 2, clBlack},     {w - 1, 2, clBlack},     {w - 2, h / 2, clBlack},
                 {2, h - 1, clBlack}, {w / 2, h - 2, clBlack}, {w - 1, h - 1, clBlack}, {1, h - 1, box},
                 {w - 1, 1, box},     {w - 2, 0, box},         {0, h - 2, box}};
    for (const Case& k : edges) EXPECT_EQ(test_input::GrabPixel(image, k.x, k.y), k.expect) << k.x << "," << k.y;
    // The control is detached while both sides still exist. The form, which owns the control, goes
    // at the end of the test, and the page printer later in TearDown.
    c->AttachPrinter(nullptr);
}

// At 2000 % an A4 page is some 16,000 x 22,500 pixels (1.4 GB as an image):
// showing and exposing it paints only the visible part.
TEST_F(RpPreviewTest, AHugeZoomPaintsWithoutAllocatingThePage) {
    TRpPrinter& p = ReadyPrinter(1);
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 620, 420);
    auto* c = new TRpPreview(form.get());
    c->SetParent(form.get());
    c->SetAlign(alClient);
    c->AttachPrinter(&p);
    form->Show();
    test_input::ProcessEvents();
    // The second field of statm is the resident set in memory pages. With 4096-byte pages each
    // counts 4 KB, so 25600 of them give 25600 * 4 / 1024 = 100 MB. It is read after the first
    // showing, so the window's own memory is already in the baseline.
    auto residentMb = [] {
        long pages = 0, resident = 0;
        std::ifstream("/proc/self/statm") >> pages >> resident;
        return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
    };
    const long before = residentMb();
    c->SetZoom(2000);
    EXPECT_GT(c->PreviewImage->GetWidth(), 15000);
    EXPECT_GT(c->PreviewImage->GetHeight(), 22000);
    // The first two positions lie deep inside the page, where a full-size image would be needed if
    // one were used. The list ends with 0 so that the sheet's corner is in view for the pixel
    // checks below.
    for (int y : {5000, 20000, 0}) {
        c->ScrollTo(y / 2, y);
        test_input::SendExpose(*c);
        test_input::ProcessEvents();
    }
    // The limit leaves room for ordinary growth but is far below the 1.4 GB that a bitmap of the
    // whole page would take.
    EXPECT_LT(residentMb() - before, 100);
    // Painted where the window shows it: the sheet's outline at its corner,
    // white paper next to it (inside the box's 2-pixel border).
    EXPECT_EQ(test_input::GrabPixel(*c, 2, 2), clBlack);
    EXPECT_EQ(test_input::GrabPixel(*c, 42, 42), clWhite);
    c->AttachPrinter(nullptr);
}

// ---- the standard preview window --------------------------------------------------------

TEST_F(RpPreviewTest, ProgressShowsEveryFifthPercentAndClearsAtTheEnds) {
    TRpPrinter& p = ReadyPrinter(1);
    TRpStandardPreview& w = Window(p);
    // The steps share one window, so the text carries over: 3 shows nothing new, 7 keeps the 5%
    // already there, and 100 clears it.
    struct Step {
        int percent;
        const char* shown;
    } steps[] = {{0, ""}, {3, ""}, {5, "5%"}, {7, "5%"}, {100, ""}};
    for (const Step& s : steps) {
        w.ProgressUpdate(s.percent);
        EXPECT_EQ(w.StatusBar->Panels()[0]->GetText(), s.shown) << s.percent;
    }
    EXPECT_EQ(w.LastProgress, 100);
}

TEST_F(RpPreviewTest, WhileAPageGeneratesOnlyTheFinishedPagesCanBeReached) {
    auto owned = std::make_unique<TRpPrinter>(*engine_);
    TRpPrinter& p = *owned;
    p.BeginDoc();
    TRpStandardPreview& w = Window(p);
    for (int k = 1; k <= 4; ++k) {
        p.NewPage();
        test::DrawTestPage(p, k);
    }
    // Four pages have been started but three are announced. The thumbnails and the End key go by
    // the announced number, while the status line counts the started ones, hence page 3 of 4.
    p.SetAvailablePages(3);
    dispatcher_.ProcessPending();
    EXPECT_EQ(w.ThumbGrid->GetRowCount(), 3);
    for (TSpeedButton* b : {w.FirstPage, w.nextPage, w.PreviousPage, w.LastPage, w.Print, w.SaveReport, w.LoadReport,
                            w.FindButton, w.GotoPageButton, w.PrintSetup})
        EXPECT_FALSE(b->GetEnabled()) << b->GetName();
    EXPECT_TRUE(w.CancelButton->GetEnabled());
    uint16_t key = vk::End;
    w.FormKeyDown(key, {});
    EXPECT_EQ(w.RpPreview->GetPageNumber(), 3);
    EXPECT_EQ(w.StatusBar->Panels()[1]->GetText(), "Page 3 of 4");
    // The window stays open while generating.
    w.Close();
    // A preview still showing here means that Close was refused. The same wish, made with Escape
    // after the document has ended, succeeds at the end of the test.
    EXPECT_TRUE(p.ShowingPreview());
    p.EndDoc();
    p.SetAvailablePages(4);
    dispatcher_.ProcessPending();
    EXPECT_TRUE(w.LastPage->GetEnabled());
    EXPECT_FALSE(w.CancelButton->GetEnabled());
    EXPECT_EQ(w.ThumbGrid->GetRowCount(), 4);
    key = vk::End;
    w.FormKeyDown(key, {});
    EXPECT_EQ(w.RpPreview->GetPageNumber(), 4);
    key = vk::Escape;
    w.FormKeyDown(key, {});
    EXPECT_FALSE(p.ShowingPreview());
}

TEST_F(RpPreviewTest, GoToPageFallsBackToPageOne) {
    TRpPrinter& p = ReadyPrinter(5);
    TRpStandardPreview& w = Window(p);
    struct Case {
        std::optional<std::string> typed;
        int page;
    } cases[] = {{"abc", 1}, {"0", 1}, {"6", 1}, {"4", 4}, {"2x", 1}, {std::nullopt, 3}};
    for (const Case& c : cases) {
        // Every case starts from page 3, so a fall back to page 1 can be told from a dialog that
        // changed nothing.
        w.ShowPage(3);
        dialogs_.AnswerInput(c.typed);
        w.GotoPageClick();
        EXPECT_EQ(w.RpPreview->GetPageNumber(), c.page) << c.typed.value_or("(cancelled)");
    }
    EXPECT_EQ(dialogs_.Requests().back().Caption, "Select a page from 1 to 5");
    EXPECT_EQ(dialogs_.Requests().back().Value, "3");
}

TEST_F(RpPreviewTest, SaveAppendsTheExtensionOfTheChosenFilter) {
    TRpPrinter& p = ReadyPrinter(2);
    TRpStandardPreview& w = Window(p);
    struct Case {
        std::string name;
        int filter;
        std::string written;
    } cases[] = {{"plain", 2, "plain.BRP"},
                 {"other", 1, "other.BRP"},
                 {"kept.brp", 2, "kept.brp"},
                 {"Upper.BrP", 1, "Upper.BrP"}};
    for (const Case& c : cases) {
        dialogs_.AnswerSave(Path(c.name), c.filter);
        w.SaveClick();
        EXPECT_TRUE(fs::exists(Path(c.written))) << c.written;
        // When an extension was appended, the bare name must not exist as well. For names kept as
        // typed the check is skipped, because there the file is meant to be present.
        EXPECT_FALSE(c.name != c.written && fs::exists(Path(c.name))) << c.name;
    }
    EXPECT_EQ(dialogs_.Requests().back().File.Filter, ".BRP|*.BRP|");
    EXPECT_EQ(dialogs_.Requests().back().File.Title, "Save report");
    // The saved file loads back with its pages.
    TRpPrinter& q = ReadyPrinter(1);
    q.Load(Path("plain.BRP"));
    EXPECT_EQ(q.PageCount(), 2);
}

// No export filter is registered: a name typed with another extension is
// refused with a message and nothing is written under either name.
TEST_F(RpPreviewTest, SavingUnderAnotherExtensionIsRefusedAloud) {
    TRpPrinter& p = ReadyPrinter(2);
    TRpStandardPreview& w = Window(p);
    for (const char* name : {"report.pdf", "sheet.Xls"}) {
        const size_t asked = dialogs_.Requests().size();
        dialogs_.AnswerSave(Path(name), 1);
        // Both answers are queued before the click, since SaveClick runs the save dialog and the
        // message in one go. The request count must therefore rise by exactly two.
        dialogs_.AnswerMessage(mrOk);
        w.SaveClick();
        ASSERT_EQ(dialogs_.Requests().size(), asked + 2) << name;
        const std::string upper = name == std::string("report.pdf") ? "PDF" : "XLS";
        EXPECT_EQ(dialogs_.Requests().back().Text,
                  "Cannot save the report as a " + upper + " file: only report files (*.BRP) can be saved.");
        EXPECT_FALSE(fs::exists(Path(name))) << name;
        EXPECT_FALSE(fs::exists(Path(std::string(name) + ".BRP"))) << name;
    }
}

TEST_F(RpPreviewTest, LoadingAMalformedPageFileKeepsThePagesAndShowsTheError) {
    TRpPrinter& p = ReadyPrinter(3);
    TRpStandardPreview& w = Window(p);
    w.ShowPage(2);
    {
        // The inner block closes the file before it is opened for loading. Its content begins with
        // the letters BRP, so the loader cannot go by those alone and has to reject what follows.
        std::ofstream bad(Path("bad.brp"), std::ios::binary);
        bad << "BRP not really a page file";
    }
    struct Case {
        std::string file;
        const char* message;  // nullptr: the engine's error, whatever its text
    } cases[] = {{Path("missing.brp"), "File does not exist"}, {Path("bad.brp"), nullptr}};
    for (const Case& c : cases) {
        dialogs_.AnswerOpen(c.file);
        dialogs_.AnswerMessage(mrOk);
        w.LoadClick();
        EXPECT_EQ(p.PageCount(), 3) << c.file;
        EXPECT_EQ(w.RpPreview->GetPageNumber(), 2) << c.file;
        EXPECT_EQ(Texts(w.RpPreview->PreviewImage->Metafile()), std::vector<std::string>{"Page 2"});
        // The flag decides whose pages the Print button prints. It must stay false after a failed
        // load, or the window would treat the report's own pages as a loaded file.
        EXPECT_FALSE(engine_->PageFileLoaded);
        ASSERT_EQ(dialogs_.Requests().back().Kind, TDialogKind::MessageBox);
        if (c.message) EXPECT_EQ(dialogs_.Requests().back().Text, c.message);
        EXPECT_FALSE(dialogs_.Requests().back().Text.empty());
    }
    // A good file replaces the pages and shows its page 1.
    TRpPrinter& other = ReadyPrinter(5);
    other.Save(Path("five.brp"));
    dialogs_.AnswerOpen(Path("five.brp"));
    w.LoadClick();
    EXPECT_EQ(p.PageCount(), 5);
    EXPECT_EQ(w.RpPreview->GetPageNumber(), 1);
    EXPECT_EQ(Texts(w.RpPreview->PreviewImage->Metafile()), std::vector<std::string>{"Page 1"});
    EXPECT_TRUE(engine_->PageFileLoaded);
    EXPECT_EQ(w.PreviewTitle, Path("five.brp"));
}

TEST_F(RpPreviewTest, SearchListsTheMatchingPagesOrSaysNone) {
    TRpPrinter& p = ReadyPrinter(4);
    TRpStandardPreview& w = Window(p);
    std::string ask;
    bool matchCase = false;
    // The handler stands in for the search prompt, and returning true confirms it. It reads ask
    // and matchCase by reference, so the test can change either between two searches.
    w.AskSearchText = [&](std::string& text, bool& mc) {
        text = ask;
        mc = matchCase;
        return true;
    };
    ask = "page 3";
    w.FindClick();
    ASSERT_EQ(w.SearchResultBox->Count(), 1);
    EXPECT_EQ(w.SearchResultBox->Items()[0], "Page 3");
    EXPECT_TRUE(w.SearchResultBox->GetEnabled());
    EXPECT_EQ(w.SearchTextLabel->GetCaption(), "page 3");
    w.SearchResultBox->UserSelect(0);
    EXPECT_EQ(w.RpPreview->GetPageNumber(), 3);
    matchCase = true;
    w.FindClick();
    ASSERT_EQ(w.SearchResultBox->Count(), 1);
    EXPECT_EQ(w.SearchResultBox->Items()[0], "No matching text");
    // The message takes the place of a result in the same list, so the list is disabled and the
    // text cannot be picked as if it were a page.
    EXPECT_FALSE(w.SearchResultBox->GetEnabled());
}

TEST_F(RpPreviewTest, CopyPutsTheShownPageOnTheClipboard) {
    TRpPrinter& p = ReadyPrinter(3);
    TRpStandardPreview& w = Window(p);
    w.ShowPage(2);
    w.CopyClick();
    ASSERT_TRUE(clipboard_.HasMetafile());
    // The clipboard content is compared as SVG text with page 2 converted the same way. The second
    // check makes sure that the two pages differ in this form, without which the first would prove
    // little.
    EXPECT_EQ(clipboard_.GetMetafile(), MetafileToSvg(*p.GetPage(2)));
    EXPECT_NE(clipboard_.GetMetafile(), MetafileToSvg(*p.GetPage(1)));
}

// Wheel away from the operator goes up, towards goes down; at the end of a
// page they change pages the same way.
TEST_F(RpPreviewTest, TheWheelScrollsTheWayItTurns) {
    TRpPrinter& p = ReadyPrinter(3);
    TRpStandardPreview& w = Window(p);
    w.Show();
    w.Zoom100Click();
    w.ShowPage(2);
    TRpPreview& c = *w.RpPreview;
    // The page must exceed the view by more than one wheel step of 43 pixels. Otherwise the first
    // turn would already reach the end and change the page.
    ASSERT_GT(c.VertRange(), c.ClientHeight() + 43);
    test_input::SendWheel(c, -120, {}, 20, 20);
    EXPECT_EQ(c.VertPosition(), 43);
    test_input::SendWheel(c, -120, {}, 20, 20);
    EXPECT_EQ(c.VertPosition(), 86);
    test_input::SendWheel(c, 120, {}, 20, 20);
    EXPECT_EQ(c.VertPosition(), 43);
    test_input::SendWheel(c, 120, {}, 20, 20);  // at the top: the previous page, at its bottom
    EXPECT_EQ(c.GetPageNumber(), 1);
    // The last turn started at 43, so it reached 0, and reaching the edge is enough to change
    // pages. The previous page then appears one step above its bottom: the largest position is the
    // range less the client height, and 43 is taken off that.
    EXPECT_EQ(c.VertPosition(), c.VertRange() - c.ClientHeight() - 43);
    // A turn that reaches the window goes the same way: one step down is
    // past the page's end, so the next page from its top.
    w.DoMouseWheel({}, -120, TPoint{0, 0});
    EXPECT_EQ(c.GetPageNumber(), 2);
    EXPECT_EQ(c.VertPosition(), 0);
    w.DoMouseWheel({}, -120, TPoint{0, 0});
    w.DoMouseWheel({}, -120, TPoint{0, 0});
    EXPECT_EQ(c.VertPosition(), 86);
    w.DoMouseWheel({}, 120, TPoint{0, 0});
    EXPECT_EQ(c.VertPosition(), 43);
    EXPECT_EQ(c.GetPageNumber(), 2);
}

TEST_F(RpPreviewTest, KeysPageThroughThePages) {
    TRpPrinter& p = ReadyPrinter(4);
    TRpStandardPreview& w = Window(p);
    // The page carries over from case to case: 2, 3, 2, then Ctrl jumps to 4 and 1, End and Home
    // do the same, and the last Prior shows that page 1 is not left.
    struct Case {
        uint16_t key;
        TShiftState shift;
        int page;
    } cases[] = {{vk::Next, {}, 2},        {vk::Next, {}, 3}, {vk::Prior, {}, 2}, {vk::Next, {ssCtrl}, 4},
                 {vk::Prior, {ssCtrl}, 1}, {vk::End, {}, 4},  {vk::Home, {}, 1},  {vk::Prior, {}, 1}};
    for (const Case& c : cases) {
        uint16_t key = c.key;
        w.FormKeyDown(key, c.shift);
        EXPECT_EQ(w.RpPreview->GetPageNumber(), c.page) << c.key;
    }
}

TEST_F(RpPreviewTest, APageFileLoadedPrintsItsHeldPages) {
    if (!test::HavePoppler()) GTEST_SKIP() << "poppler tools missing";
    TRpPrinter& src = ReadyPrinter(3);
    src.Save(Path("three.brp"));
    // The window starts on a page printer with a single page, so three pages in the PDF can only
    // come from the loaded file.
    TRpPrinter& p = ReadyPrinter(1);
    TRpStandardPreview& w = Window(p);
    dialogs_.AnswerOpen(Path("three.brp"));
    w.LoadClick();
    ASSERT_TRUE(w.Print->GetEnabled());
    w.PrintClick();
    const test::TPdfInfo info = test::PdfInfo(Path("out.pdf"));
    EXPECT_EQ(info.Pages, 3);
    for (int page = 1; page <= 3; ++page)
        EXPECT_NE(test::PdfPageText(Path("out.pdf"), page).find("Page " + std::to_string(page)), std::string::npos);
    // The frame in place at 50 dpi (0.1 mm x 50 / 254 pixels from the edge).
    const double px = 50.0 / 254.0;
    const test::TGreyPage g = test::RenderPdfPage(Path("out.pdf"), 3, 50, Path("page"));
    ASSERT_GT(g.Width, 400);
    const int midY = static_cast<int>((test::kFrameTop + test::kFrameBottom) / 2 * px);
    const int midX = static_cast<int>((test::kFrameLeft + test::kFrameRight) / 2 * px);
    struct Line {
        bool alongRow;
        int fixed;
        double expected;
    } lines[] = {{true, midY, test::kFrameLeft * px},
                 {true, midY, test::kFrameRight * px},
                 {false, midX, test::kFrameTop * px},
                 {false, midX, test::kFrameBottom * px}};
    for (const Line& l : lines) {
        const double found = test::DarkLineNear(g, l.alongRow, l.fixed, l.expected);
        ASSERT_GE(found, 0) << "no line near " << l.expected;
        // The half pixel moves from the pixel's index to its centre. The tolerance of one pixel at
        // 50 dpi is about half a millimetre on paper.
        EXPECT_NEAR(found + 0.5, l.expected, 1.0);
    }
}

TEST_F(RpPreviewTest, ARefusedPrintOfALoadedFileIsShownToTheOperator) {
    ReadyPrinter(3).Save(Path("three.brp"));
    printers_list_.clear();
    // The output file lies in a directory that does not exist, which makes the printer refuse the
    // job. The directory must not turn up later either, which is checked at the end.
    UsePrinters({test::PdfPrinter("PDF", Path("missing/out.pdf"))});
    TRpPrinter& p = ReadyPrinter(1);
    TRpStandardPreview& w = Window(p);
    dialogs_.AnswerOpen(Path("three.brp"));
    w.LoadClick();
    dialogs_.AnswerMessage(mrOk);
    w.PrintClick();
    ASSERT_EQ(dialogs_.Requests().back().Kind, TDialogKind::MessageBox);
    EXPECT_EQ(dialogs_.Requests().back().Text, "The printer \"PDF\" refused the print job");
    EXPECT_EQ(dialogs_.Requests().back().Icon, TMsgIcon::Error);
    // No answer left over means that the message was really shown and used the one queued for it.
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
    EXPECT_FALSE(fs::exists(Path("missing")));
    EXPECT_EQ(p.PageCount(), 3);
}

TEST_F(RpPreviewTest, WithoutAReportTheWindowShowsBothPanelsAndFits) {
    TRpPrinter& p = ReadyPrinter(3);
    TRpStandardPreview& w = Window(p);
    EXPECT_EQ(w.CurrentPreviewReport(), nullptr);
    EXPECT_TRUE(w.Tabs->GetVisible());
    EXPECT_TRUE(w.FindButton->GetVisible());
    EXPECT_TRUE(w.ZoomFit->GetDown());
    EXPECT_EQ(w.RpPreview->ZoomState, TRpZoomState::rpZoomToFit);
    EXPECT_EQ(w.ThumbGrid->GetRowCount(), 3);
    // No title: no dangling separator.
    EXPECT_EQ(w.GetCaption(), "Report Preview");
}

TEST_F(RpPreviewTest, TheReportsEventSeesEachActionAndCanTakeItOver) {
    TRpPrinter& p = ReadyPrinter(2);
    TBandRep& r = PagedReport(1);
    // The report is linked before the window is created, because the window already raises the
    // event while it is being set up. That is the first entry seen, with action 0 and no name.
    p.ReportWindow = &r;
    std::vector<std::pair<int, std::string>> seen;
    bool take = false;
    r.OnStandPrevEvent = [&](TObject& sender) {
        auto& w = dynamic_cast<TRpStandardPreview&>(sender);
        seen.emplace_back(w.PreviewAction, w.PreviewActionName);
        // The answer is given on each call: true stops the window's own action, false lets it go
        // on. So the first copy leaves the clipboard empty and the second one fills it.
        w.PreviewEventHandled = take;
    };
    TRpStandardPreview& w = Window(p);
    take = true;
    w.CopyClick();
    w.SaveClick();  // taken over: no save dialog
    EXPECT_FALSE(clipboard_.HasMetafile());
    take = false;
    w.CopyClick();
    EXPECT_TRUE(clipboard_.HasMetafile());
    w.CancelClick();
    EXPECT_TRUE(r.Cancelled);  // the report's stop request
    EXPECT_EQ(
        seen,
        (std::vector<std::pair<int, std::string>>{{0, ""}, {2, "Copy"}, {6, "Save"}, {2, "Copy"}, {7, "Cancel"}}));
    EXPECT_TRUE(dialogs_.Requests().empty());
    // TearDown destroys the report before the page printers, so the link is cut here and no page
    // printer is left pointing to a freed report.
    p.ReportWindow = nullptr;
}

// ---- a report generating into the window ------------------------------------------------

class RpPreviewReportTest : public RpPreviewTest {
protected:
    void SetUp() override {
        RpPreviewTest::SetUp();
        measureDevice_ = [] { return std::make_unique<TRecordingCanvas>(); };
        UsePrinters({test::PdfPrinter("PDF", Path("out.pdf"))});
        // The engine calls this factory when a report asks for its preview, and the interface it
        // returns brings up the standard window. It is assigned after UsePrinters, so that it is
        // set on the engine the test goes on to use.
        engine_->PreviewInterfaceClass = [](TComponent* owner) -> std::unique_ptr<IRpPreviewInterface> {
            return std::make_unique<TRpStandardPreviewInterface>(owner);
        };
    }
    // Runs the report's preview; the operator closes the window once the
    // generation is over.
    TRpStandardPreview* RunPreview(TBandRep& r, const std::function<void(TRpStandardPreview&)>& atEnd = {}) {
        window_ = nullptr;
        // This runs when the generation is over and the window is still open, so atEnd has to copy
        // whatever the test wants to check later. The returned pointer is good for a null check
        // and no more, as the window has been closed by then.
        r.AfterPreview = [&, atEnd](TObject&) {
            TRpPrinter* p = r.RpPrinter();
            if (!p) return;
            window_ = dynamic_cast<TRpStandardPreview*>(p->PreviewForm);
            if (!window_) return;
            if (atEnd) atEnd(*window_);
            // The close is posted instead of called directly, so this handler can return before
            // the window and its page printer are taken down. Preview gives control back once the
            // window is closed.
            dispatcher_.Post([this] {
                if (window_) window_->Close();
            });
        };
        r.Preview();
        return window_;
    }
    TRpStandardPreview* window_ = nullptr;
};

TEST_F(RpPreviewReportTest, TheReportFillsTheWindowAndItsClosingFreesThePagePrinter) {
    TBandRep& r = PagedReport(4);
    r.ReportTitle = "Proof";
    r.PrevShowThumbs = false;
    r.PrevShowSearch = false;
    std::string status;
    int rows = 0;
    bool tabs = true, find = true;
    std::vector<std::string> shown;
    TRpStandardPreview* w = RunPreview(r, [&](TRpStandardPreview& win) {
        status = win.StatusBar->Panels()[1]->GetText();
        rows = win.ThumbGrid->GetRowCount();
        tabs = win.Tabs->GetVisible();
        find = win.FindButton->GetVisible();
        shown = Texts(win.RpPreview->PreviewImage->Metafile());
        EXPECT_EQ(win.GetCaption(), "Report Preview : Proof");
        EXPECT_EQ(win.StatusBar->Panels()[2]->GetText(), "Proof");
    });
    ASSERT_NE(w, nullptr);
    // Preview has returned, so the count is final: four records for four pages, with no second run
    // in between.
    EXPECT_EQ(record_, 4);
    EXPECT_EQ(status, "Page 1 of 4");
    EXPECT_EQ(rows, 4);
    EXPECT_FALSE(tabs);
    EXPECT_FALSE(find);
    // The page printer went with the closed preview.
    EXPECT_EQ(r.RpPrinter(), nullptr);
}

TEST_F(RpPreviewReportTest, PagesInPreviewStopsTheGenerationAtThatPage) {
    TBandRep& r = PagedReport(6);
    r.PagesInPreview = 2;
    r.Preview();
    EXPECT_TRUE(r.Cancelled);
    // The stop takes effect between records. Two must have been delivered to reach page 2 and a
    // third may already have been fetched, but a count of 6 would mean that the limit was ignored.
    EXPECT_LE(record_, 3);
    EXPECT_GE(record_, 2);
}

TEST_F(RpPreviewReportTest, PrintWithoutALoadedFileLetsTheReportPrintItself) {
    if (!test::HavePoppler()) GTEST_SKIP() << "poppler tools missing";
    TBandRep& r = PagedReport(3);
    bool stillShown = false;
    RunPreview(r, [&](TRpStandardPreview& w) {
        // With no file loaded the report runs again for the printer, while its preview is open.
        // The data handler rewinds at the start of that run; otherwise no record would be left
        // after the preview's three.
        w.PrintClick();
        stillShown = w.RpPreview->RpPrinter() != nullptr && w.RpPreview->PreviewImage->Metafile() != nullptr;
    });
    EXPECT_EQ(test::PdfInfo(Path("out.pdf")).Pages, 3);
    EXPECT_TRUE(stillShown);
}

TEST_F(RpPreviewReportTest, ARefusedPrintOfTheReportIsShownAndNotReportedPrinted) {
    UsePrinters({test::PdfPrinter("PDF", Path("missing/out.pdf"))});
    engine_->PreviewInterfaceClass = [](TComponent* owner) -> std::unique_ptr<IRpPreviewInterface> {
        return std::make_unique<TRpStandardPreviewInterface>(owner);
    };
    TBandRep& r = PagedReport(3);
    int afterPrint = 0;
    r.AfterPrint = [&](TObject&) { ++afterPrint; };
    bool stillShown = false;
    RunPreview(r, [&](TRpStandardPreview& w) {
        dialogs_.AnswerMessage(mrOk);
        w.PrintClick();
        // The state is taken while the window is open, right after the refusal. The preview must
        // still have its page printer and its image, since the failed job was a separate run.
        stillShown = w.RpPreview->RpPrinter() != nullptr && w.RpPreview->PreviewImage->Metafile() != nullptr;
    });
    ASSERT_FALSE(dialogs_.Requests().empty());
    EXPECT_EQ(dialogs_.Requests().back().Kind, TDialogKind::MessageBox);
    EXPECT_EQ(dialogs_.Requests().back().Text, "The printer \"PDF\" refused the print job");
    // The event tells the program that the report was printed, so a refused job must not raise it.
    // The preview itself stays usable and the report is available again.
    EXPECT_EQ(afterPrint, 0);
    EXPECT_TRUE(stillShown);
    EXPECT_TRUE(r.Available);
    EXPECT_FALSE(fs::exists(Path("missing")));
}

TEST_F(RpPreviewReportTest, PrintSetupWritesTheReportSettingsOnlyWithoutALoadedFile) {
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded);
        TBandRep& r = PagedReport(2);
        // Collate starts at 0, so a write by the dialog shows up as a change: it becomes non-zero
        // in the round without a loaded file and stays 0 in the other.
        r.PrinterSettings().Collate = 0;
        TPrintChoice choice;
        choice.Copies = 3;
        choice.Collate = true;
        choice.FromPage = 1;  // all pages, the dialog showing 1..2
        choice.ToPage = 2;
        int printerCopies = 0;
        RunPreview(r, [&](TRpStandardPreview& w) {
            // The flag is set directly instead of loading a file, and from inside the callback,
            // when the window is up and the setup dialog is about to read it.
            engine_->PageFileLoaded = loaded;
            dialogs_.AnswerPrint(choice);
            w.PrintSetupClick();
            if (TRpPrinter* p = w.RpPrinter()) printerCopies = p->GetCopies();
        });
        EXPECT_EQ(printerCopies, 3);
        EXPECT_EQ(r.PrinterSettings().Collate != 0, !loaded);
        // The dialog's range of 1 to 2 covers the whole two-page report, so it is kept as 0 and 0,
        // meaning no limit. Stored literally, it would cut off a later, longer run after page 2.
        EXPECT_EQ(r.PrinterSettings().FirstPage, 0);  // all pages stays all pages
        EXPECT_EQ(r.PrinterSettings().LastPage, 0);
        EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
    }
}

}  // namespace
}  // namespace qmx
