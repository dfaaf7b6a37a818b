// XML report documents: loading and its refusals, the drawn page checked at
// sampled pixels, pictures raw and LZW-coded, search, mouse actions, the
// zoom cap, and the LZW decoder against the TIFF tools' coder.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/memory_clipboard.h"
#include "platform/rtl/streams.h"
#include "reports/engine/preview/rp_xml_document.h"
#include "reports/engine/preview/rp_xml_lzw.h"
#include "reports/engine/preview/rp_xml_viewer.h"
#include "reports/engine/preview/rp_xml_viewer_model.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/dialogs.h"
#include "platform/controls/controls.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// TColor keeps red in the lowest byte and blue in the third, so these read in the reverse order of
// the RRGGBB texts that RpXColor takes.
constexpr TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF, kWhite = 0xFFFFFF,
                 kBlack = 0;

std::string ReadAll(const fs::path& p) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string, so callers have to check the size themselves.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The documents the Python script writes, made once per process. Each test
// runs as its own process, side by side: a shared folder would be rewritten
// under a test still reading it.
const fs::path& Documents() {
    struct TDocuments {
        fs::path Dir = fs::path(QMX_BINARY_DIR) / ("xml_documents." + std::to_string(::getpid()));
        TDocuments() {
            // The script's error output is merged into r.Out so that a failure shows it. EXPECT is
            // used because the ASSERT macros return from the function, which a constructor does
            // not allow.
            const auto r = test::RunCommand(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR "/xml/make_documents.py " +
                                            Dir.string() + " 2>&1");
            EXPECT_EQ(r.ExitCode, 0) << r.Out;
        }
        ~TDocuments() {
            // The overload with an error code does not throw on a file-system error; an exception
            // leaving a destructor would end the process.
            std::error_code ec;
            fs::remove_all(Dir, ec);
        }
    };
    // A function-local static: the script runs at the first call, and the folder is removed when
    // the process exits normally.
    static const TDocuments documents;
    return documents.Dir;
}

// Millimetres to pixels at 96 per inch, rounded to the nearest: Px(210) = 794, Px(297) = 1123,
// Px(20) = 76. Expected positions go through this one function, so they have to round as the
// document does.
int Px(double mm, double zoom = 100) { return static_cast<int>(std::lround(mm * 96 / 25.4 * zoom / 100)); }

// All three channels must be low, so the grey edge pixels of smoothed text count only when fairly
// dark, and pure red, green or blue never count.
bool Dark(TColor c) { return GetRValue(c) < 96 && GetGValue(c) < 96 && GetBValue(c) < 96; }

// Dark pixels in [x0, x1) x [y0, y1) and their bounds.
struct TInk {
    int Count = 0;
    // Starts inverted so that the first hit sets all four sides. Right and Bottom are the last
    // inked pixel, inclusive, unlike the half-open search area. With Count 0 the bounds mean
    // nothing, so check Count first.
    TRect Bounds{1 << 30, 1 << 30, -1, -1};
};
// The area is clipped to the bitmap, so a window reaching past the page is allowed. The predicate
// is a plain function pointer: a lambda passed here cannot capture anything.
TInk Ink(const TBitmap& b, int x0, int y0, int x1, int y1, bool (*want)(TColor) = Dark) {
    TInk ink;
    for (int y = std::max(0, y0); y < std::min(b.GetHeight(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(b.GetWidth(), x1); ++x)
            if (want(b.GetPixel(x, y))) {
                ++ink.Count;
                ink.Bounds = {std::min(ink.Bounds.Left, x), std::min(ink.Bounds.Top, y), std::max(ink.Bounds.Right, x),
                              std::max(ink.Bounds.Bottom, y)};
            }
    return ink;
}

class XmlDocumentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a loaded
    // document.
    void SetUp() override { ASSERT_TRUE(doc.LoadFromFile((Documents() / "main.xml").string())) << doc.Error(); }
    TRpXMLPageDocument doc;
};

TEST_F(XmlDocumentTest, HeaderAndPages) {
    EXPECT_EQ(doc.PageCount(), 2);
    EXPECT_DOUBLE_EQ(doc.PageWidthMM(), 210);
    EXPECT_DOUBLE_EQ(doc.PageHeightMM(), 297);
    EXPECT_EQ(doc.PaperName(), "A4");
    EXPECT_TRUE(doc.Portrait());
    EXPECT_EQ(doc.Title(), "Sample report");
    EXPECT_EQ(doc.PageSizePixels(), (TSize{Px(210), Px(297)}));
}

TEST_F(XmlDocumentTest, ShapesFilledAndOutlinedInLayerOrder) {
    // Pages are numbered from 1. The result is null when there is no such page to draw, hence the
    // assertion before the first pixel is read.
    auto bmp = doc.RenderPage(1);
    ASSERT_TRUE(bmp);
    const struct {
        const char* what;
        // Most points lie well away from an edge, so a rounding difference of one pixel does not
        // matter. The point just inside the corner of the filled ellipse's surrounding box tells
        // an ellipse from a filled rectangle.
        double x, y;  // millimetres
        TColor colour;
    } cases[] = {
        {"filled rectangle inside", 20, 15, kRed},
        {"outlined rectangle inside", 50, 15, kWhite},
        {"outlined rectangle top edge", 50, 10, kBlue},
        {"filled ellipse centre", 80, 20, kGreen},
        {"filled ellipse outside the curve", 70.5, 10.5, kWhite},
        {"outlined ellipse centre", 110, 20, kWhite},
        {"outlined ellipse leftmost point", 100, 20, kBlue},
        {"horizontal line along the top", 25, 40, kBlack},
        {"below the horizontal line", 25, 50, kWhite},
        {"vertical line along the left", 50, 50, kBlack},
        {"layer 0 over layer 2", 145, 25, kBlue},
        {"layer 2 where nothing covers it", 155, 35, kGreen},
    };
    for (const auto& c : cases) EXPECT_EQ(bmp->GetPixel(Px(c.x), Px(c.y)), c.colour) << c.what;
    // Diagonals: 7 falls to the right, 8 rises; each leaves the other's corners white.
    auto inkNear = [&](double x, double y) { return Ink(*bmp, Px(x) - 1, Px(y) - 1, Px(x) + 2, Px(y) + 2).Count; };
    // The first diagonal crosses its square through (72,42) and the centre (80,50) and leaves
    // (72,58) white; the second passes (102,58) and leaves (102,42) white. The 3 × 3 pixel window
    // allows a thin line to lie one pixel off.
    EXPECT_GT(inkNear(80, 50), 0);
    EXPECT_GT(inkNear(72, 42), 0);
    EXPECT_EQ(inkNear(72, 58), 0);
    EXPECT_GT(inkNear(110, 50), 0);
    EXPECT_GT(inkNear(102, 58), 0);
    EXPECT_EQ(inkNear(102, 42), 0);
}

TEST_F(XmlDocumentTest, TextsBoldDecoratedAndRotated) {
    auto bmp = doc.RenderPage(1);
    ASSERT_TRUE(bmp);
    const int x0 = Px(10), x1 = Px(90);
    // Plain, bold and decorated show the same words, so their ink can be compared directly; each
    // is measured in its own 12 mm strip of the page.
    const TInk plain = Ink(*bmp, x0, Px(80), x1, Px(92));
    const TInk bold = Ink(*bmp, x0, Px(95), x1, Px(107));
    const TInk decorated = Ink(*bmp, x0, Px(110), x1, Px(122));
    // Without this floor a page with no text at all would make the ratios below meaningless.
    ASSERT_GT(plain.Count, 100);
    EXPECT_GT(bold.Count, plain.Count * 11 / 10);
    EXPECT_GT(decorated.Count, plain.Count * 11 / 10);
    // Underline and strike-out: rows inked across most of the text's width.
    int fullRows = 0;
    // Each window is a single pixel row, limited to the plain text's width. Letters leave gaps, so
    // a row with more than 80 % ink is taken for a drawn line; underline and strike-out give at
    // least two such rows.
    for (int y = Px(110); y < Px(122); ++y)
        if (Ink(*bmp, plain.Bounds.Left, y, plain.Bounds.Right, y + 1).Count >
            (plain.Bounds.Right - plain.Bounds.Left) * 8 / 10)
            ++fullRows;
    EXPECT_GE(fullRows, 2);
    // Plain text runs to the right; rotated by 90 degrees it runs upwards from (X, Y).
    EXPECT_GT(plain.Bounds.Right - plain.Bounds.Left, 3 * (plain.Bounds.Bottom - plain.Bounds.Top));
    // The text is anchored at (100,140) mm and runs upwards, so its ink is at least three times as
    // tall as wide and ends at the anchor's height, give or take two pixels.
    const TInk rotated = Ink(*bmp, Px(95), Px(90), Px(120), Px(145));
    ASSERT_GT(rotated.Count, 100);
    EXPECT_GT(rotated.Bounds.Bottom - rotated.Bounds.Top, 3 * (rotated.Bounds.Right - rotated.Bounds.Left));
    EXPECT_LE(rotated.Bounds.Bottom, Px(140) + 2);
    // Page 2: its text in its own colour.
    auto page2 = doc.RenderPage(2);
    EXPECT_GT(Ink(*page2, 0, 0, page2->GetWidth(), page2->GetHeight(),
                  [](TColor c) { return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60; })
                  .Count,
              50);
}

TEST_F(XmlDocumentTest, PicturesRawAndLzwCodedAtTheirResolution) {
    // The second round draws the same document at twice the size, so the pictures have to follow
    // the zoom as well as their own resolution.
    for (double zoom : {100.0, 200.0}) {
        doc.SetZoom(zoom);
        auto bmp = doc.RenderPage(1);
        ASSERT_TRUE(bmp);
        const int side = Px(8 * 25.4 / 96, zoom);  // 8 pixels at 96 per inch, zoomed
        for (double xmm : {10.0, 30.0}) {
            const int x = Px(xmm, zoom), y = Px(150, zoom);
            // Sample points near the outer corners of the four coloured quarters: at 100 % side is
            // 8, a is 1 and b is 6; at 200 % they are 16, 2 and 13. Staying off the inner borders
            // keeps the check independent of how the scaling blends colours there.
            const int a = side / 8, b = side - 1 - side / 8;
            EXPECT_EQ(bmp->GetPixel(x + a, y + a), kRed) << xmm << " at " << zoom;
            EXPECT_EQ(bmp->GetPixel(x + b, y + a), kGreen) << xmm << " at " << zoom;
            EXPECT_EQ(bmp->GetPixel(x + a, y + b), kBlue) << xmm << " at " << zoom;
            EXPECT_EQ(bmp->GetPixel(x + b, y + b), kYellow) << xmm << " at " << zoom;
            // One pixel past the right edge must be paper again, which catches a picture drawn too
            // wide.
            EXPECT_EQ(bmp->GetPixel(x + side + 1, y + a), kWhite) << xmm << " at " << zoom;
        }
        // Data that is no bitmap: nothing; an unknown coding: the notice.
        EXPECT_EQ(Ink(*bmp, Px(50, zoom), Px(150, zoom), Px(65, zoom), Px(160, zoom)).Count, 0);
        EXPECT_GT(Ink(*bmp, Px(70, zoom), Px(150, zoom), Px(110, zoom), Px(160, zoom)).Count, 20);
    }
    // Clickable: the four texts and the two pictures that drew.
    std::vector<std::string> names;
    // The page has been drawn twice by now, yet each name appears once: the list describes the
    // latest drawing and does not grow from one to the next.
    for (const auto& it : doc.Items()) names.push_back(it.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"plain", "bold", "decorated", "rotated", "raw", "coded"}));
}

TEST_F(XmlDocumentTest, SearchListsHitsAndOutlinesThemInRed) {
    auto texts = [](const std::vector<TRpXSearchHit>& hits) {
        std::vector<std::pair<int, std::string>> r;
        for (const auto& h : hits) r.emplace_back(h.Page, h.Text);
        return r;
    };
    using V = std::vector<std::pair<int, std::string>>;
    // Hits come in page order, one for each matching text even when the texts are equal. Ignoring
    // case finds the three on page 1 as well; matching case leaves only page 2.
    EXPECT_EQ(texts(doc.Search("TOTAL", false)),
              (V{{1, "Measured total"}, {1, "Measured total"}, {1, "Measured total"}, {2, "second page TOTAL"}}));
    EXPECT_EQ(texts(doc.Search("TOTAL", true)), (V{{2, "second page TOTAL"}}));
    EXPECT_TRUE(doc.Search("nowhere", false).empty());
    const auto hits = doc.Search("rotated", false);
    ASSERT_EQ(hits.size(), 1u);
    // Hit positions are the item's own coordinates in millimetres, independent of the zoom.
    EXPECT_DOUBLE_EQ(hits[0].X, 100);
    EXPECT_DOUBLE_EQ(hits[0].Y, 140);

    auto red = [](TColor c) { return c == kRed; };
    auto before = doc.RenderPage(1);
    // The area has no red of its own, so any red found after the search text is set must come from
    // the outlines.
    EXPECT_EQ(Ink(*before, Px(9), Px(79), Px(90), Px(125), red).Count, 0);
    // Drawing ignores case when it marks hits: the upper-case text still outlines the three
    // \"Measured total\" items, each expected to add more than 100 red pixels.
    doc.SearchText = "MEASURED";
    auto after = doc.RenderPage(1);
    const TInk outline = Ink(*after, Px(9), Px(79), Px(90), Px(125), red);
    EXPECT_GT(outline.Count, 3 * 100);
    EXPECT_LE(outline.Bounds.Left, Px(10));
}

TEST_F(XmlDocumentTest, MouseOverItemsAndClicksOnItemsAndBandAreas) {
    // Clickable items are recorded while the page is drawn, so the page has to be rendered before
    // the mouse can find any.
    ASSERT_TRUE(doc.RenderPage(1));
    std::vector<TRpXEventArgs> events;
    doc.OnPrevXEvent = [&](const TRpXEventArgs& e) { events.push_back(e); };
    // Entering an item returns its text and raises action 5; leaving it returns an empty text and
    // raises action 6. Three moves therefore give two events, because the second stays on the same
    // item.
    EXPECT_EQ(doc.MouseMove(Px(12), Px(82)), "Measured total");
    EXPECT_EQ(doc.MouseMove(Px(13), Px(83)), "Measured total");  // same item: no second event
    EXPECT_EQ(doc.MouseMove(Px(200), Px(5)), "");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Action, 5);
    EXPECT_EQ(events[0].Name, "plain");
    EXPECT_EQ(events[0].DataRecord, 5);
    EXPECT_EQ(events[0].Kind, rpxText);
    EXPECT_EQ(events[1].Action, 6);
    events.clear();

    // The top comes from the rounded bottom less the rounded height, 831 - 76 = 755, and not from
    // converting 200 mm, which gives 756. Both border rows miss: row 830 is a hit, 831 and 755 are
    // not.
    const int bandBottom = Px(220), bandTop = bandBottom - Px(20);
    const struct {
        int x, y;
        bool hit;
        int action;
        const char* name;
    } clicks[] = {
        {Px(11), Px(151), true, 2, "raw"},
        {Px(31), Px(151), true, 2, "coded"},
        {Px(55), Px(155), false, 0, ""},  // the picture that did not draw
        {Px(100), Px(210), true, 7, "detail"},
        {Px(100), bandBottom - 1, true, 7, "detail"},
        {Px(100), bandBottom, false, 0, ""},
        {Px(100), bandTop, false, 0, ""},
        {0, Px(210), false, 0, ""},
    };
    for (const auto& c : clicks) {
        events.clear();
        EXPECT_EQ(doc.Click(c.x, c.y), c.hit) << c.x << "," << c.y;
        // Nothing may be raised for a miss, and events[0] must not be read from an empty list.
        if (!c.hit) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].Action, c.action);
        EXPECT_EQ(events[0].Name, c.name);
    }
    // These two clicks add to the list without clearing it, so the newest event is read from the
    // back. The record number comes from what was hit: 1 for the picture, 10 for the band area.
    doc.Click(Px(11), Px(151));
    EXPECT_EQ(events.back().DataRecord, 1);
    EXPECT_EQ(events.back().Kind, rpxImage);
    doc.Click(Px(100), Px(210));
    EXPECT_EQ(events.back().DataRecord, 10);
}

TEST_F(XmlDocumentTest, ZoomIsCappedAtTheBitmapLimit) {
    doc.SetZoom(400);
    EXPECT_DOUBLE_EQ(doc.Zoom(), 400);
    // Zero, negative, NaN and infinite values are ignored, and the zoom set before stays in force.
    for (double bad : {0.0, -50.0, std::nan(""), HUGE_VAL}) {
        doc.SetZoom(bad);
        EXPECT_DOUBLE_EQ(doc.Zoom(), 400) << bad;
    }
    doc.SetZoom(2000);  // an A4 page would be some 15,900 x 22,500 pixels
    // A finite zoom that is too large is reduced instead of ignored, so the result lies between
    // the old 400 and the 2000 asked for.
    EXPECT_LT(doc.Zoom(), 2000);
    EXPECT_GT(doc.Zoom(), 400);
    const TSize s = doc.PageSizePixels();
    // The width is widened to 64 bits before multiplying, since the product of two int sides could
    // overflow.
    EXPECT_LE(int64_t{s.cx} * s.cy, kMaxBitmapPixels);
    // Finite, so it takes the path of the cap and not that of the ignored infinity; the size has
    // to be limited without overflowing on the way.
    doc.SetZoom(1e300);
    EXPECT_LE(int64_t{doc.PageSizePixels().cx} * doc.PageSizePixels().cy, kMaxBitmapPixels);
}

TEST_F(XmlDocumentTest, ThumbnailShowsPicturesAsSilverBoxes) {
    TBitmap cell(120, 160);
    TCanvas& c = cell.Canvas();
    c.Brush().SetColor(kWhite);
    c.FillRect({0, 0, 120, 160});
    doc.DrawThumbnail(1, c, {0, 0, 120, 160});
    // The page fits the cell less the margin: here its height decides.
    const double k = std::min(110.0 / (210 * 96 / 25.4), 150.0 / (297 * 96 / 25.4));
    // Maps page millimetres to cell pixels: margin plus scaled position. 10 mm across lands at 5 +
    // 5 = 10.
    auto at = [&](double xmm, double ymm) {
        return cell.GetPixel(5 + static_cast<int>(std::lround(xmm * 96 / 25.4 * k)),
                             5 + static_cast<int>(std::lround(ymm * 96 / 25.4 * k)));
    };
    EXPECT_EQ(at(20, 15), kRed);
    EXPECT_EQ(at(10, 150), 0xC0C0C0);
    EXPECT_EQ(at(55, 155), 0xC0C0C0);  // even the broken one: it is a box
    // Drawing a thumbnail records no clickable items, so its much smaller positions never reach
    // the mouse handling of the full page.
    EXPECT_TRUE(doc.Items().empty());
    EXPECT_EQ(Ink(cell, 0, 155, 120, 160).Count, 0);  // the bottom margin stays clear
}

// The selected row's cell is filled with the selection colour before the
// thumbnail is drawn: the page still shows on white paper, the margin keeps
// the cell's colour.
TEST_F(XmlDocumentTest, ThumbnailIsWhitePaperOnASelectedRow) {
    constexpr TColor kSelection = 0xD77800;
    TBitmap cell(120, 160);
    TCanvas& c = cell.Canvas();
    c.Brush().SetColor(kSelection);
    c.FillRect({0, 0, 120, 160});
    doc.DrawThumbnail(1, c, {0, 0, 120, 160});
    const double k = std::min(110.0 / (210 * 96 / 25.4), 150.0 / (297 * 96 / 25.4));
    // The paper comes out 106 × 150 pixels. It is placed at the top left of the area inside the
    // margin, not centred, so x = 5 + 106 + 1 = 112 already shows the cell's colour.
    const int pw = static_cast<int>(std::lround(210 * 96 / 25.4 * k));
    const int ph = static_cast<int>(std::lround(297 * 96 / 25.4 * k));
    struct Case {
        int x, y;
        TColor expect;
    } cases[] = {{6, 6, kWhite},
                 {5 + pw - 2, 5 + ph - 2, kWhite},
                 {2, 2, kSelection},
                 {5 + pw + 1, 80, kSelection},
                 {60, 157, kSelection}};
    // Named k2 because k is the scale, which is used again below.
    for (const Case& k2 : cases) EXPECT_EQ(cell.GetPixel(k2.x, k2.y), k2.expect) << k2.x << "," << k2.y;
    EXPECT_EQ(cell.GetPixel(5 + static_cast<int>(std::lround(20 * 96 / 25.4 * k)),
                            5 + static_cast<int>(std::lround(15 * 96 / 25.4 * k))),
              kRed);  // the items still on it
}

TEST_F(XmlDocumentTest, ViewerPagesZoomsAndSearches) {
    TRpXViewerModel v(doc);
    EXPECT_EQ(v.PageStatus(), "Page: 1 of 2");
    // Stepping back from the first page and forward from the last one changes nothing; the page
    // number stays within 1 to 2.
    v.PreviousPage();
    EXPECT_EQ(v.CurrentPage(), 1);
    v.NextPage();
    v.NextPage();
    EXPECT_EQ(v.CurrentPage(), 2);
    const struct {
        const char* entry;
        int page;
    } gotos[] = {{"2", 2}, {" 2 ", 2}, {"abc", 1}, {"0", 1}, {"3", 1}, {"-1", 1}, {"", 1}, {"99999999999", 1}};
    // Blanks around the number are accepted. Any entry that is no page of the document, the one
    // too large for an int included, leads to page 1.
    for (const auto& g : gotos) {
        // Starting from the last page tells a jump to page 1 from an entry that is simply ignored.
        v.LastPage();
        v.GotoPage(g.entry);
        EXPECT_EQ(v.CurrentPage(), g.page) << g.entry;
    }
    const struct {
        uint16_t key;
        bool ctrl;
        int from, to;
        bool close;
    } keys[] = {{vk::Next, false, 1, 2, false}, {vk::Prior, false, 2, 1, false}, {vk::Next, true, 1, 2, false},
                {vk::Prior, true, 2, 1, false}, {vk::End, false, 1, 2, false},   {vk::Home, false, 2, 1, false},
                {vk::Escape, false, 2, 2, true}};
    // Handled keys return true. Escape leaves the page alone and only sets close, so shutting the
    // window is up to the caller.
    for (const auto& k : keys) {
        v.GotoPage(std::to_string(k.from));
        bool close = false;
        EXPECT_TRUE(v.KeyDown(k.key, k.ctrl, close));
        EXPECT_EQ(v.CurrentPage(), k.to) << k.key;
        EXPECT_EQ(close, k.close) << k.key;
    }
    // A4 at 100 % is 794 x 1123 pixels.
    v.ZoomFit(500, 1123 + 30);
    EXPECT_DOUBLE_EQ(doc.Zoom(), 100);
    // The number is padded on the right, so 100 is followed by two spaces and 95 by three, and the
    // percent sign keeps its place.
    EXPECT_EQ(v.ZoomStatus(), "Zoom: 100  %");
    // A resize repeats the fit chosen last: 1123 / 2 = 561 usable pixels give 561 / 1123 = 49.96
    // %.
    v.Resized(500, 1123 / 2 + 30);
    EXPECT_DOUBLE_EQ(doc.Zoom(), 100.0 * (1123 / 2) / 1123);
    // Fitting the width takes 25 pixels off it: 1588 / 794 = 200 %. From now on a resize follows
    // the width and ignores the height.
    v.ZoomToWidth(794 * 2 + 25, 300);
    EXPECT_DOUBLE_EQ(doc.Zoom(), 200);
    v.Resized(794 + 25, 100);
    EXPECT_DOUBLE_EQ(doc.Zoom(), 100);
    // 794 × 95 / 100 is 754 in whole pixels, which makes 94.96 %; the status line shows it
    // rounded.
    v.ZoomToWidth(794 * 95 / 100 + 25, 300);
    EXPECT_EQ(v.ZoomStatus(), "Zoom: 95   %");
    // A fixed zoom ends the fitting, so even a resize to 10 × 10 leaves it at 100.
    v.Zoom100();
    v.Resized(10, 10);
    EXPECT_DOUBLE_EQ(doc.Zoom(), 100);

    v.Find("page", false);
    EXPECT_EQ(v.SearchList(), std::vector<std::string>{"second page TOTAL"});
    EXPECT_TRUE(v.SearchListEnabled());
    EXPECT_EQ(v.CurrentPage(), 2);
    int x = 0, y = 0;
    // The millimetre position of the hit is handed back in pixels of the current zoom, 20 mm being
    // 76 at 100 %.
    ASSERT_TRUE(v.ShowHit(0, x, y));
    EXPECT_EQ(x, Px(20));
    EXPECT_EQ(y, Px(20));
    v.Find("absent", false);
    // The notice takes up a row of the list, but it is no hit: the list is disabled and ShowHit
    // refuses index 0.
    EXPECT_EQ(v.SearchList(), std::vector<std::string>{"No matching text"});
    EXPECT_FALSE(v.SearchListEnabled());
    EXPECT_FALSE(v.ShowHit(0, x, y));
}

// The window over the model: buttons, keys, the page picture, the status
// line and the mouse reaching the report's handler.
TEST_F(XmlDocumentTest, ViewerWindowThroughItsFactory) {
    TScriptedDialogs dialogs;
    std::vector<int> actions;
    doc.OnPrevXEvent = [&](const TRpXEventArgs& e) { actions.push_back(e.Action); };
    TRpXMLStandardPreviewInterface factory(nullptr, &dialogs);
    factory.AttachDocument(doc);
    TRpXStandardViewer& v = *factory.Viewer();
    EXPECT_EQ(v.GetCaption(), "Report Preview : Sample report");
    auto status = [&](int i) { return v.StatusBar->Panels()[i]->GetText(); };
    EXPECT_EQ(status(0), "Zoom: 100  %");
    EXPECT_EQ(status(1), "Page: 1 of 2");
    EXPECT_EQ(status(2), "Sample report");
    EXPECT_EQ(factory.PageImage(), v.Image1);
    EXPECT_EQ(v.Image1->Picture().GetWidth(), Px(210));
    EXPECT_EQ(v.Image1->Picture().GetHeight(), Px(297));

    v.nextpage->UserClick();
    EXPECT_EQ(status(1), "Page: 2 of 2");
    uint16_t key = vk::Home;
    v.KeyDown(key, {});
    EXPECT_EQ(status(1), "Page: 1 of 2");
    // The answer has to be queued before the click, because the click asks for it. \"abc\" is no
    // page, so the viewer goes from the last page back to the first.
    dialogs.AnswerInput("abc");
    v.LastPage->UserClick();
    v.GotoPageButton->UserClick();
    EXPECT_EQ(status(1), "Page: 1 of 2");
    ASSERT_FALSE(dialogs.Requests().empty());
    EXPECT_EQ(dialogs.Requests().back().Caption, "Select Page");
    EXPECT_EQ(dialogs.Requests().back().Text, "Go to page >>");

    // A bare move (no button held) names the item under the pointer.
    test_input::SendMouseMove(*v.Image1, mbLeft, {}, Px(12), Px(82));
    EXPECT_EQ(status(3), "Measured total");
    test_input::SendMouseDown(*v.Image1, mbLeft, {}, Px(100), Px(210));
    v.Print->UserClick();
    v.SaveReport->UserClick();
    v.PrintSetup->UserClick();
    // In order: the move onto the item, the press on the band area, then the print, save and
    // printer set-up buttons.
    EXPECT_EQ(actions, (std::vector<int>{5, 7, 0, 1, 4}));

    // The search dialog's answers: text, match case, or cancelled.
    const struct {
        bool search;
        const char* text;
        bool matchCase;
        int items;  // in the result list
        bool enabled;
        int page;  // shown after the search
    } searches[] = {
        {true, "TOTAL", true, 1, true, 2},  // only the upper-case hit, on page 2
        {true, "TOTAL", false, 4, true, 1},  // both cases; the first hit is on page 1
        {false, "absent", false, 4, true, 1},  // cancelled: list and page stay
        {true, "absent", false, 1, false, 1},
    };
    for (const auto& f : searches) {
        // Takes the place of the modal dialog: it fills in text and match case, and its return
        // value says whether to search at all.
        v.AskSearchText = [&](std::string& text, bool& matchCase) {
            text = f.text;
            matchCase = f.matchCase;
            return f.search;
        };
        // The rounds build on each other: the cancelled third one must leave the four rows of the
        // second, and a search without hits leaves page 1 showing.
        v.FindButton->UserClick();
        EXPECT_EQ(v.SearchResultBox->Items().Count(), f.items) << f.text << f.matchCase;
        EXPECT_EQ(v.SearchResultBox->GetEnabled(), f.enabled) << f.text << f.matchCase;
        EXPECT_EQ(status(1), "Page: " + std::to_string(f.page) + " of 2") << f.text << f.matchCase;
    }
    EXPECT_EQ(v.SearchResultBox->Items()[0], "No matching text");
    EXPECT_EQ(v.ThumbGrid->GetRowCount(), 2);
}

// The search dialog's texts, and Search against Cancel.
TEST(XmlSearchDialog, TextsAndAnswers) {
    test::EnsureGuiSession();
    TApplication app;
    // A new dialog for each round, since SearchCancelled keeps the answer of the previous one.
    for (bool cancel : {false, true}) {
        TRpXSearchDlg dlg(&app);
        EXPECT_EQ(dlg.GetCaption(), "BRX Text Search");
        EXPECT_EQ(dlg.Label1->GetCaption(), "Search for :");
        EXPECT_EQ(dlg.CheckBox1->GetCaption(), "Match Case");
        EXPECT_EQ(dlg.SearchButton->GetCaption(), "Search");
        EXPECT_EQ(dlg.CancelButton->GetCaption(), "Cancel");
        EXPECT_TRUE(dlg.SearchCancelled);  // closed any other way: no search
        (cancel ? dlg.CancelButton : dlg.SearchButton)->UserClick();
        EXPECT_EQ(dlg.SearchCancelled, cancel);
    }
}

// Without a scripted answer the find button asks through the dialog, shown
// modally; its match case reaches the search.
TEST_F(XmlDocumentTest, FindAsksThroughTheSearchDialog) {
    TApplication app;
    TRpXMLStandardPreviewInterface factory(&app, nullptr);
    TRpXStandardViewer& v = *factory.Viewer();
    factory.AttachDocument(doc);
    // Cancelling comes first, so the result list checked after the loop can only come from the
    // second, accepted round.
    for (bool cancel : {true, false}) {
        bool answered = false;
        // Posted before the click because the click does not return until the dialog closes; the
        // function runs from the dialog's own event loop.
        app.Dispatcher().Post([&] {
            auto* dlg = dynamic_cast<TRpXSearchDlg*>(v.FindComponent("RpXSearchDlg"));
            // In a lambda this returns from the lambda alone, so the outer test goes on; answered
            // then stays false and is reported below.
            ASSERT_NE(dlg, nullptr);
            EXPECT_TRUE(dlg->Modal());
            dlg->Edit1->SetText("TOTAL");
            dlg->CheckBox1->SetChecked(true);
            (cancel ? dlg->CancelButton : dlg->SearchButton)->UserClick();
            answered = true;
        });
        v.FindButton->UserClick();
        EXPECT_TRUE(answered);
    }
    // One row and not four: the ticked match case box has reached the search.
    ASSERT_EQ(v.SearchResultBox->Items().Count(), 1);
    EXPECT_EQ(v.SearchResultBox->Items()[0], "second page TOTAL");
    EXPECT_EQ(v.StatusBar->Panels()[1]->GetText(), "Page: 2 of 2");
    EXPECT_EQ(v.FindComponent("RpXSearchDlg"), nullptr);  // freed once answered
}

// Copy puts the shown page's picture on the clipboard; every tool-bar
// button has its glyph, and cancel is never shown.
TEST_F(XmlDocumentTest, CopyAndTheToolBar) {
    TMemoryClipboard clipboard;
    TRpXMLStandardPreviewInterface factory(nullptr, nullptr);
    TRpXStandardViewer& v = *factory.Viewer();
    v.Clipboard = &clipboard;
    v.copybutton->UserClick();  // no document yet: nothing
    EXPECT_FALSE(clipboard.HasPicture());
    factory.AttachDocument(doc);
    // Page 2 is copied because page 1 is the one shown at first; a copy of a fixed page would be
    // noticed.
    v.nextpage->UserClick();
    v.copybutton->UserClick();
    ASSERT_TRUE(clipboard.HasPicture());
    const std::vector<uint8_t> png = clipboard.GetPicture();
    TMemoryStream in(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    TBitmap copied;
    copied.LoadFromPngStream(in);
    const auto page2 = doc.RenderPage(2), page1 = doc.RenderPage(1);
    ASSERT_EQ(copied.GetWidth(), page2->GetWidth());
    ASSERT_EQ(copied.GetHeight(), page2->GetHeight());
    int same2 = 0, same1 = 0, total = 0;
    // Every third pixel in both directions is enough to tell the pages apart and keeps the loops
    // short. The mask drops the top byte, leaving the three colour channels.
    for (int y = 0; y < copied.GetHeight(); y += 3)
        for (int x = 0; x < copied.GetWidth(); x += 3) {
            ++total;
            same2 += (copied.GetPixel(x, y) & 0xFFFFFF) == (page2->GetPixel(x, y) & 0xFFFFFF);
            same1 += (copied.GetPixel(x, y) & 0xFFFFFF) == (page1->GetPixel(x, y) & 0xFFFFFF);
        }
    EXPECT_EQ(same2, total);
    // Proves that the comparison can fail: the same samples must not all agree with page 1.
    EXPECT_LT(same1, total);

    for (TSpeedButton* b :
         {v.ZoomFit, v.ZoomToWidth, v.Zoom100, v.FirstPage, v.PreviousPage, v.nextpage, v.LastPage, v.GotoPageButton,
          v.FindButton, v.PrintSetup, v.Print, v.SaveReport, v.LoadReport, v.copybutton, v.cancelbutton}) {
        ASSERT_NE(b->GetGlyph(), nullptr) << b->GetName();
        EXPECT_EQ(b->GetGlyph()->GetWidth(), 16) << b->GetName();
    }
    EXPECT_FALSE(v.cancelbutton->GetVisible());
    EXPECT_EQ(v.copybutton->GetHint(), "Copy page to clipboard");
}

// Documents that are refused leave nothing loaded and nothing to draw.
TEST(XmlDocumentRefusal, BadHeadersAndMarkup) {
    test::EnsureGuiSession();
    const struct {
        const char* file;
        const char* error;
    } files[] = {
        {"no_width.xml", "page width missing"},     {"no_height.xml", "page height missing"},
        {"not_a_number.xml", "page width missing"}, {"zero.xml", "out of range"},
        {"negative.xml", "out of range"},           {"absurd.xml", "out of range"},
    };
    // The messages are searched for a part only, so the wording around it may change. A refused
    // document must still answer all queries, with nothing.
    for (const auto& f : files) {
        TRpXMLPageDocument doc;
        EXPECT_FALSE(doc.LoadFromFile((Documents() / f.file).string())) << f.file;
        EXPECT_NE(doc.Error().find(f.error), std::string::npos) << f.file << ": " << doc.Error();
        EXPECT_FALSE(doc.Loaded());
        EXPECT_EQ(doc.PageCount(), 0);
        EXPECT_EQ(doc.RenderPage(1), nullptr);
        EXPECT_TRUE(doc.Search("a", false).empty());
        EXPECT_FALSE(doc.Click(5, 5));
    }
    const std::string header = R"(<Header Pagewidth="210" Pageheight="297"/><Page/>)";
    const std::string markups[] = {
        // Entities declared in a DTD: refused before any is expanded.
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]><r>" +
            header + "&b;</r>",
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>" + header + "&x;</r>",
        "<r>" + header + "&undeclared;</r>",
        "<r>" + header,  // not closed
        "",
    };
    for (const auto& m : markups) {
        TRpXMLPageDocument doc;
        EXPECT_FALSE(doc.LoadFromString(m)) << m;
        EXPECT_EQ(doc.PageCount(), 0);
    }
    // A loaded document replaced by a bad one is no longer loaded.
    TRpXMLPageDocument doc;
    ASSERT_TRUE(doc.LoadFromString("<r>" + header + "</r>"));
    EXPECT_EQ(doc.PageCount(), 1);
    EXPECT_FALSE(doc.LoadFromString("<r>"));
    EXPECT_EQ(doc.PageCount(), 0);
    // Decimal commas are read.
    ASSERT_TRUE(doc.LoadFromFile((Documents() / "comma.brx").string())) << doc.Error();
    EXPECT_DOUBLE_EQ(doc.PageWidthMM(), 100.5);
    EXPECT_DOUBLE_EQ(doc.PageHeightMM(), 50.25);
    // 100.5 mm wide and 50.25 high is wider than tall, so not portrait, and matches no known paper
    // size.
    EXPECT_FALSE(doc.Portrait());
    EXPECT_EQ(doc.PaperName(), "Unknown");
}

TEST(XmlDocumentValues, ColoursAndHexDigits) {
    const struct {
        const char* text;
        TColor colour;
    } colours[] = {{"FF0000", kRed},
                   {"#00ff00", kGreen},
                   {"clr0000FF", kBlue},
                   {"12345", kWhite},
                   {"GG0000", kWhite},
                   {"", kWhite},
                   {"102030", RGB(0x10, 0x20, 0x30)}};
    // A prefix such as # or clr is passed over and lower case is accepted; fewer than six digits
    // or a letter beyond F gives white.
    for (const auto& c : colours) EXPECT_EQ(RpXColor(c.text), c.colour) << c.text;
    // The digits kept are 4, 2, 4, D, 0, 0 and F: lower-case letters, blanks and the hyphen are
    // skipped. They pair up as 42, 4D and 00, and the last F has no partner. The length is given
    // because the third byte is zero.
    EXPECT_EQ(RpXHexBytes("42 4D\n0a0F-ff"),
              std::string("\x42\x4D\x00", 3));  // lower case is no digit; an odd digit is dropped
}

// ---- LZW ----

// Codes written most significant bit first at the widths the decoder expects.
class TCodeWriter {
public:
    // The code is written at the current width first, and only then is the table's growth
    // followed, as a decoder would. The first code after a clear makes no entry, so next_ runs one
    // ahead of the decoder's next free entry, and the width grows once entry 510, 1022 or 2046
    // exists.
    void Put(int code) {
        for (int i = width_ - 1; i >= 0; --i) bits_.push_back((code >> i) & 1);
        if (code == 256) {
            next_ = 258;
            width_ = 9;
            fresh_ = true;
            return;
        }
        if (fresh_) {
            fresh_ = false;
            next_ = 259;
        } else if (next_ < 4096) {
            ++next_;
        }
        if (next_ == 512 || next_ == 1024 || next_ == 2048) ++width_;
    }
    std::string Bytes() const {
        // The last byte is filled up with zero bits; bit 0 of the stream becomes the highest bit
        // of the first byte.
        std::string out((bits_.size() + 7) / 8, '\0');
        for (size_t i = 0; i < bits_.size(); ++i)
            if (bits_[i]) out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
        return out;
    }

private:
    std::vector<int> bits_;
    int width_ = 9, next_ = 258;
    // True from the start, so a stream without a leading clear code is counted like one that has
    // it.
    bool fresh_ = true;
};

TEST(RpLzw, DecodesTheTiffToolsLzwStrip) {
    if (test::RunCommand("command -v ppm2tiff").ExitCode != 0) GTEST_SKIP() << "ppm2tiff (libtiff-tools) missing";
    const fs::path dir = fs::path(QMX_BINARY_DIR) / "xml_tiff";
    const auto r =
        test::RunCommand(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR "/xml/tiff_strip.py " + dir.string() + " 2>&1");
    ASSERT_EQ(r.ExitCode, 0) << r.Out;
    const std::string source = ReadAll(dir / "source.bin");
    // 160 × 120 pixels of three bytes. Without this check two unreadable files would compare equal
    // as empty strings.
    ASSERT_EQ(source.size(), 160u * 120 * 3);
    EXPECT_EQ(RpLzwDecode(ReadAll(dir / "strip.bin")), source);
}

TEST(RpLzw, CasesOfTheCodeStream) {
    auto codes = [](std::initializer_list<int> list) {
        TCodeWriter w;
        for (int c : list) w.Put(c);
        return w.Bytes();
    };
    // 258 right after it is made: the previous string and its own first byte.
    EXPECT_EQ(RpLzwDecode(codes({256, 'a', 258, 257})), "aaa");
    // 258 is \"ab\" and 259 becomes \"ba\"; 260 is used while it is being made, so it is the
    // previous \"ab\" plus its own first byte, \"aba\". Together: a, b, ab, aba.
    EXPECT_EQ(RpLzwDecode(codes({256, 'a', 'b', 258, 260, 257})),
              "ababab"
              "a");
    // A clear in the middle starts the table again.
    EXPECT_EQ(RpLzwDecode(codes({'x', 'y', 256, 'z', 257})), "xyz");
    const struct {
        std::string data;
        const char* error;
    } bad[] = {
        {codes({256, 'a', 259, 257}), "LZWDecode: code>=idxCodeTable"},
        {codes({256, 258, 257}), "LZWDecode: code>=idxCodeTable"},
        {codes({256, 'a', 'b'}), "LZWDecode: End of stream"},
        {"", "LZWDecode: End of stream"},
    };
    // After one literal only 258 is about to be made, so 259 is out of reach; right after a clear
    // there is no previous string, so 258 is too. The other two lack the end code 257. The
    // exception is caught by hand to compare its text.
    for (const auto& b : bad) {
        try {
            RpLzwDecode(b.data);
            ADD_FAILURE() << "no error for " << b.error;
        } catch (const ERpLzwError& e) {
            EXPECT_STREQ(e.what(), b.error);
        }
    }
}

// A stream that never clears: the table fills at 4096 entries, codes stay
// 12 bits wide and every entry made before decodes as it was made.
TEST(RpLzw, StreamThatNeverClearsKeepsTwelveBitCodes) {
    TCodeWriter w;
    std::string expected;
    const int literals = 4096 - 258 + 1 + 50;  // past the full table
    for (int i = 0; i < literals; ++i) {
        // 7 is odd, so i × 7 runs through all 256 byte values before repeating, and i / 256 shifts
        // each further run. A wrong entry therefore shows up as wrong bytes.
        const int b = (i * 7 + i / 256) & 0xFF;
        w.Put(b);
        expected.push_back(static_cast<char>(b));
    }
    // Entry 258 + i is literal i followed by literal i + 1; 4095 is the last.
    w.Put(4095);
    expected += expected.substr(4095 - 258, 2);
    // An early entry, now written with 12 bits: 300 - 258 = 42, so it must give literals 42 and 43
    // again.
    w.Put(300);
    expected += expected.substr(300 - 258, 2);
    w.Put(257);
    EXPECT_EQ(RpLzwDecode(w.Bytes()), expected);

    // The same length with one repeated byte: the codes are all literals, so each gives one byte
    // however full the table is.
    TCodeWriter past;
    for (int i = 0; i < literals; ++i) past.Put('q');
    past.Put(257);
    EXPECT_EQ(RpLzwDecode(past.Bytes()), std::string(literals, 'q'));
}

TEST(RpLzw, OutputIsBounded) {
    TCodeWriter w;
    w.Put('a');
    // Each code names the entry being made, so it gives one byte more than the last: 2, 3, up to
    // 201. With the first literal that makes 20301 bytes from 202 codes, and the limit of 1000 is
    // passed at the 44th of these codes.
    for (int i = 0; i < 200; ++i) w.Put(258 + i);
    w.Put(257);
    EXPECT_THROW(RpLzwDecode(w.Bytes(), 1000), ERpLzwError);
    EXPECT_GT(RpLzwDecode(w.Bytes()).size(), 1000u);
}

}  // namespace
}  // namespace qmx
