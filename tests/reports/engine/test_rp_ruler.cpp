// The design surface on the recording canvas: where the ruler lines go in
// inches, millimetres and characters at zoom 50, 60 and 100, which are major
// and carry numbers, the pens of both colour sets, margins, column ticks,
// and band outlines with their names, alone and painted by the panels;
// the wheel scrolling the surface in its scroll box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/recording_canvas.h"
#include "reports/engine/rp_bands.h"
#include "reports/engine/rp_page.h"
#include "reports/engine/rp_panel.h"
#include "reports/engine/rp_report.h"
#include "test_util/gui_test_env.h"
#include "report_controls_fixture.h"

namespace qmx {
namespace {

// Checks the design surface by painting it on a recording canvas and comparing the logged calls
// with positions computed here. Read turns a ruler's log into a TGrid and Lines builds the
// expected positions, so the ruler tests compare whole vectors. The surface tests filter the raw
// log with Drawn instead, first for paint functions called directly, then for a report and a band
// that paint themselves. The last test leaves painting aside and sends wheel turns to controls on
// a shown form. The plain tests call EnsureGuiSession before they paint.
struct TGrid {
    std::vector<int> Across;  // x of the vertical lines
    std::vector<int> Down;  // y of the horizontal lines
    std::vector<std::string> Numbers;
};

// The lines and texts the log holds, in drawing order.
TGrid Read(const TRecordingCanvas& canvas, int width, int height) {
    TGrid g;
    // A LineTo counts as a grid line when it starts at 0 and runs the full width or height; a
    // stroke that stops short fails the test. The start of -1 means no MoveTo yet, so a LineTo
    // without one is reported as stray too.
    int mx = -1, my = -1;
    for (const std::string& line : canvas.Log()) {
        int x = 0, y = 0;
        if (std::sscanf(line.c_str(), "MoveTo %d %d", &x, &y) == 2) {
            mx = x;
            my = y;
        } else if (std::sscanf(line.c_str(), "LineTo %d %d", &x, &y) == 2) {
            if (x == mx && my == 0 && y == height) g.Across.push_back(x);
            else if (y == my && mx == 0 && x == width) g.Down.push_back(y);
            else ADD_FAILURE() << "stray line " << line;
        } else if (line.rfind("ExtTextOut", 0) == 0) {
            // The number lies between the first two quotes; the length is the closing position
            // less q less 1, which leaves both quotes out.
            const size_t q = line.find('"');
            g.Numbers.push_back(line.substr(q + 1, line.find('"', q + 1) - q - 1));
        }
    }
    return g;
}

// Multiples of step (pixels) inside limit, every keep-th only when thin.
std::vector<int> Lines(double step, int limit, int every = 1) {
    // Rounds i * step afresh instead of adding rounded steps, so errors do not build up: a step of
    // 14.4 gives 14, 29, 43, 58, not 14, 28, 42, 56. No line is expected at pixel 0, and one that
    // rounds to limit itself is left out.
    std::vector<int> v;
    for (int i = 1; std::lround(i * step) < limit; ++i)
        if (i % every == 0) v.push_back(static_cast<int>(std::lround(i * step)));
    return v;
}

TEST(DesignRuler, LinesAndNumbersForEachUnitAndZoom) {
    test::EnsureGuiSession();
    const int w = 400, h = 300;
    struct Case {
        TRpUnit units;
        int zoom;
        // The zoom is already applied: a quarter inch is 24 pixels at zoom 100 and 14.4 at 60.
        double step;  // pixels between lines
        int every;  // 1: all lines, else majors only
        // Numbers along the width come first, then those down the height. For inches at zoom 100,
        // whole inches at 96, 192, 288 and 384 fit in 400 and the first three fit in 300, hence 1
        // to 4 and then 1 to 3.
        std::vector<std::string> numbers;
    };
    // About 18.9 pixels, kept unrounded because Lines rounds after multiplying: the fifth line is
    // at 94.49, so 94, where 5 × 19 would give 95.
    const double mm5 = 96 / 25.4 * 5;
    // The pixel step alone does not decide when minor lines go: inches lose them at a step of
    // 11.76, while millimetres at zoom 60 keep them at 11.34. Without minor lines, every is 4 for
    // inches (quarter to whole inches) and 2 for millimetres (5 mm to centimetres).
    const Case cases[] = {
        {TRpUnit::Inches, 100, 24, 1, {"1", "2", "3", "4", "1", "2", "3"}},
        {TRpUnit::Inches, 60, 14.4, 1, {"1", "2", "3", "4", "5", "6", "1", "2", "3", "4", "5"}},
        {TRpUnit::Inches, 50, 12, 1, {"1", "2", "3", "4", "5", "6", "7", "8", "1", "2", "3", "4", "5", "6"}},
        // Minor lines gone.
        {TRpUnit::Inches, 49, 11.76, 4, {"1", "2", "3", "4", "5", "6", "7", "8", "1", "2", "3", "4", "5", "6"}},
        {TRpUnit::MM,
         100,
         mm5,
         1,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "1", "2", "3", "4", "5", "6", "7"}},
        {TRpUnit::MM, 60, mm5 * 0.6, 1, {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                         "11", "12", "13", "14", "15", "16", "17", "1",  "2",  "3",
                                         "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13"}},
        {TRpUnit::MM, 50, mm5 * 0.5, 2, {}},  // majors only, no numbers
    };
    for (const Case& c : cases) {
        TRecordingCanvas canvas(w, h);
        // After the size and zoom come 96 pixels per inch, the 12-point font that matters for
        // characters, and the flag that asks for numbers.
        RpPaintRuler(canvas, c.units, {w, h, c.zoom, 96, 12, true}, RpDesignColorsFor(1 << 24));
        const TGrid g = Read(canvas, w, h);
        const std::string what = std::to_string(static_cast<int>(c.units)) + " at " + std::to_string(c.zoom);
        EXPECT_EQ(g.Across, Lines(c.step, w, c.every)) << what;
        EXPECT_EQ(g.Down, Lines(c.step, h, c.every)) << what;
        EXPECT_EQ(g.Numbers, c.numbers) << what;
    }
}

TEST(DesignRuler, CharactersIgnoreTheZoomAndBandsWriteNoNumbers) {
    test::EnsureGuiSession();
    const int w = 400, h = 100;
    // About 99.2 pixels, so lines at 99, 198, 298 and 397. The last divisor is 2.54 here but 25.4
    // for the height, because this step spans ten characters. Neither step contains the zoom, so
    // both passes expect the same positions.
    const double across = 80.0 / 12 / 2.54 * 96 / 2.54;  // ten characters of a 12-point font
    // About 18.02 pixels, so five lines fit in the height: 18, 36, 54, 72 and 90.
    const double down = 145.3 / 12 / 2.54 * 96 / 25.4;  // one line
    for (int zoom : {50, 100}) {
        TRecordingCanvas canvas(w, h);
        RpPaintRuler(canvas, TRpUnit::Characters, {w, h, zoom, 96, 12, true}, RpDesignColorsFor(256));
        const TGrid g = Read(canvas, w, h);
        EXPECT_EQ(g.Across, Lines(across, w));
        EXPECT_EQ(g.Down, Lines(down, h));
        // Each line carries a number here, 4 + 5 = 9 in all. This is an ASSERT because the checks
        // after it index into the list.
        ASSERT_EQ(g.Numbers.size(), g.Across.size() + g.Down.size());
        EXPECT_EQ(g.Numbers.front(), "10");
        // The four numbers along the width come first, so index 4 holds the first one down the
        // height, which counts single lines rather than tens.
        EXPECT_EQ(g.Numbers[g.Across.size()], "1");
    }
    TRecordingCanvas band(w, h);
    RpPaintRuler(band, TRpUnit::Inches, {w, h, 100, 96, 12, false}, RpDesignColorsFor(256));
    EXPECT_TRUE(Read(band, w, h).Numbers.empty());
    // Without this check, a ruler that drew nothing at all would also pass as having no numbers.
    EXPECT_FALSE(Read(band, w, h).Across.empty());
    for (TRpUnit none : {TRpUnit::Pixels, TRpUnit::Native}) {
        TRecordingCanvas canvas(w, h);
        RpPaintRuler(canvas, none, {w, h, 100, 96, 12, true}, RpDesignColorsFor(256));
        EXPECT_TRUE(Read(canvas, w, h).Across.empty());
    }
}

TEST(DesignRuler, EachColourSetPaintsWithItsOwnPens) {
    test::EnsureGuiSession();
    for (int64_t colours : {int64_t{1} << 24, int64_t{256}}) {
        const TRpDesignColors set = RpDesignColorsFor(colours);
        TRecordingCanvas canvas(100, 100);
        RpPaintRuler(canvas, TRpUnit::Inches, {100, 100, 100, 96, 12, true}, set);
        EXPECT_EQ(canvas.Pen().GetColor(), set.RulerMajorColor);  // 96 is the last line: a whole inch
        EXPECT_EQ(canvas.Pen().GetStyle(), set.RulerMajorStyle);
        EXPECT_EQ(canvas.Font().GetColor(), set.RulerFontColor);
        EXPECT_EQ(canvas.Font().GetName(), "Small Fonts");
        std::string pens;
        for (const std::string& line : canvas.Log())
            if (line.find("Pen") != std::string::npos) pens += line + "\n";
        // The minor lines are drawn in the set's minor pen.
        char minor[16];
        // Padded to six hex digits to match how the log writes colours. The search runs over the
        // pen lines alone, so a font of the same colour cannot satisfy it.
        std::snprintf(minor, sizeof minor, "%06X", static_cast<unsigned>(set.RulerMinorColor));
        EXPECT_NE(pens.find(minor), std::string::npos) << pens;
    }
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

// Searching backwards from position 0 can match only at the start of a line, so this is a prefix
// test. The lines stay whole and in drawing order, which the checks on front() and back() depend
// on.
std::vector<std::string> Drawn(const TRecordingCanvas& canvas, const std::string& prefix) {
    std::vector<std::string> v;
    for (const std::string& line : canvas.Log())
        if (line.rfind(prefix, 0) == 0) v.push_back(line);
    return v;
}

TEST(DesignSurface, MarginsColumnTicksAndBandOutlines) {
    test::EnsureGuiSession();
    TRpPageGeometry g;
    g.Width = 800;
    g.Height = 1100;
    g.LeftMargin = g.RightMargin = g.TopMargin = g.BottomMargin = 38;
    g.ColumnSpace = 19;
    g.Columns = 3;
    for (int64_t colours : {int64_t{1} << 24, int64_t{16}}) {
        const TRpDesignColors set = RpDesignColorsFor(colours);
        TRecordingCanvas canvas(800, 1100);
        RpPaintMargins(canvas, g, set);
        EXPECT_EQ(Drawn(canvas, "Rectangle"), (std::vector<std::string>{"Rectangle (38,38,762,1062)"}));
        EXPECT_EQ(canvas.Pen().GetStyle(), set.MarginStyle);
        EXPECT_EQ(canvas.Pen().GetColor(), set.MarginColor);

        // Columns of nearest((800 - 76 - 2 * 19) / 3) = 229 pixels.
        canvas.Clear();
        RpPaintColumnTicks(canvas, g);
        // Three columns have two gaps, and each gap gets a tick at both edges: 38 + 229 = 267, +
        // 19 = 286, + 229 = 515, + 19 = 534. A tick runs from the top edge down to the top margin
        // at 38.
        EXPECT_EQ(Drawn(canvas, "LineTo"),
                  (std::vector<std::string>{"LineTo 267 38", "LineTo 286 38", "LineTo 515 38", "LineTo 534 38"}));
        EXPECT_EQ(Drawn(canvas, "MoveTo").front(), "MoveTo 267 0");

        // The canvas is wider than the band, so the outline must follow the width passed in, 724 =
        // 800 - 2 × 38, and not the canvas.
        TRecordingCanvas band(800, 60);
        RpPaintBandOutline(band, 724, 60, "Detail", set);
        EXPECT_EQ(Drawn(band, "Rectangle"), (std::vector<std::string>{"Rectangle (0,0,724,60)"}));
        EXPECT_EQ(band.Pen().GetStyle(), set.BandFrameStyle);
        EXPECT_EQ(band.Pen().GetColor(), set.BandFrameColor);
        const std::vector<std::string> texts = Drawn(band, "ExtTextOut");
        ASSERT_EQ(texts.size(), 1u);
        // The name sits at the bottom left, 4 pixels above the lower edge after its own height.
        // The closing space in the prefix keeps a y of 4 from matching 43.
        EXPECT_EQ(texts[0].rfind("ExtTextOut 2 " + std::to_string(60 - band.TextHeight("W") - 4) + " ", 0), 0u);
        EXPECT_NE(texts[0].find("\"Detail\""), std::string::npos);
    }
    // A single column has no gap to mark, so the log must stay empty, without even a pen change.
    g.Columns = 1;
    TRecordingCanvas one(800, 1100);
    RpPaintColumnTicks(one, g);
    EXPECT_TRUE(one.Log().empty());
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

using DesignPanels = test::ReportControlsFixture;

// A4 with 10 mm margins at 96 pixels per inch: 38-pixel margins.
TEST_F(DesignPanels, TheReportPaintsMarginsColumnTicksAndRulerAndTheBandItsOutline) {
    report_->Page().SetColumns(2);
    report_->Frame().SetDrawTop(true);
    const int w = report_->GetWidth(), h = report_->GetHeight();
    ASSERT_GT(w, 200);
    TRecordingCanvas canvas(w, h);
    report_->PaintTo(canvas);
    const std::vector<std::string> rects = Drawn(canvas, "Rectangle");
    ASSERT_FALSE(rects.empty());
    // The margin rectangle is looked for last because other rectangles may be painted before it.
    EXPECT_EQ(rects.back(), "Rectangle (38,38," + std::to_string(w - 38) + "," + std::to_string(h - 38) + ")");
    // Both ticks fall at the end of the first column, half the printable width past the margin: a
    // width of 794 would give 38 + 359 = 397.
    const std::string tick = "LineTo " + std::to_string(38 + static_cast<int>(std::lround((w - 76) / 2.0))) + " 38";
    std::vector<std::string> ticks;
    for (const std::string& l : Drawn(canvas, "LineTo"))
        if (l == tick) ticks.push_back(l);
    EXPECT_EQ(ticks.size(), 2u);  // no column space: both ticks at one place
    // The report's top frame line along the top margin.
    const std::vector<std::string> moves = Drawn(canvas, "MoveTo");
    // Ruler lines start at 0, so a start at 38,38 cannot come from the grid even if a grid line
    // shares that y.
    EXPECT_NE(std::find(moves.begin(), moves.end(), "MoveTo 38 38"), moves.end());
    const std::vector<std::string> lines = Drawn(canvas, "LineTo");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "LineTo " + std::to_string(w - 38) + " 38"), lines.end());
    EXPECT_GT(Drawn(canvas, "LineTo").size(), 20u);  // the ruler grid
    bool centimetre = false;
    // The quotes belong to the search, so "10" or "11" does not count as the number 1.
    for (const std::string& t : Drawn(canvas, "ExtTextOut")) centimetre |= t.find("\"1\"") != std::string::npos;
    EXPECT_TRUE(centimetre);

    const int bw = detail_->GetWidth(), bh = detail_->GetHeight();
    TRecordingCanvas band(bw, bh);
    detail_->PaintTo(band);
    const std::vector<std::string> outline = Drawn(band, "Rectangle");
    ASSERT_FALSE(outline.empty());
    EXPECT_EQ(outline.front(), "Rectangle (0,0," + std::to_string(bw) + "," + std::to_string(bh) + ")");
    const std::vector<std::string> texts = Drawn(band, "ExtTextOut");
    ASSERT_EQ(texts.size(), 1u);  // the name only: bands write no ruler numbers
    EXPECT_NE(texts[0].find(detail_->GetBandTypeName()), std::string::npos);
}

// The report on a form's scroll box, as a report form shows it while it is
// designed: the wheel over a band scrolls the box the way it turns.
TEST_F(DesignPanels, TheWheelOverABandScrollsTheDesignSurface) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 500, 300);
    auto* box = new TScrollBox(&form);
    box->SetParent(&form);
    box->SetAlign(alClient);
    report_->SetParent(box);
    form.Show();
    test_input::ProcessEvents();
    // There must be room for two wheel steps; if the box reached its end early, the second step
    // would be cut short and the doubling check would fail.
    ASSERT_GT(report_->GetHeight(), box->ClientHeight() + 200);
    const TPoint at{10, detail_->GetHeight() / 2};
    test_input::SendWheel(*detail_, -120, {}, at.X, at.Y);
    // The distance of one step is measured, not assumed. The checks after it then need only its
    // multiples: two steps down give 2 * down, and one back up gives down.
    const int down = box->VertPosition();
    EXPECT_GT(down, 0);
    test_input::SendWheel(*detail_, -120, {}, at.X, at.Y);
    EXPECT_EQ(box->VertPosition(), 2 * down);
    test_input::SendWheel(*report_, 120, {}, 5, 5);
    EXPECT_EQ(box->VertPosition(), down);
    // Ten steps up from a position of one step must stop at 0 and not go negative.
    test_input::SendWheel(*report_, 1200, {}, 5, 5);
    EXPECT_EQ(box->VertPosition(), 0);
    // The report belongs to the fixture and outlives the local form, so it is detached before the
    // form and its box are destroyed.
    report_->SetParent(nullptr);
}

}  // namespace
}  // namespace qmx
