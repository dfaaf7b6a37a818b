// The recording canvas: every call written down with its arguments, fixed
// text metrics, and the device state it keeps (pen position, save stack,
// clip region in device units under the mapping).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/graphics/recording_canvas.h"

namespace qmx {
namespace {

// Position of the first line equal to `line`, -1 when absent.
int IndexOf(const std::vector<std::string>& log, const std::string& line) {
    // Whole lines are compared, and a repeated line gives its first position. Since -1 is smaller
    // than any position, a "comes before" check also passes for an absent first line, so presence
    // has to be checked separately.
    const auto it = std::find(log.begin(), log.end(), line);
    return it == log.end() ? -1 : static_cast<int>(it - log.begin());
}

TEST(RecordingCanvas, ShapesAreLoggedWithTheirArgumentsAfterTheObjectsTheyUse) {
    TRecordingCanvas c;
    c.Pen().SetColor(RGB(255, 0, 0));
    c.Pen().SetWidth(3);
    c.Brush().SetColor(RGB(0, 0, 255));
    // Colour and width were set in separate steps, yet the log holds one SelectPen with both
    // values: the objects are selected when a shape needs them, not at each change.
    c.Rectangle(1, 2, 30, 40);
    c.MoveTo(5, 6);
    c.LineTo(50, 60);
    const TPoint tri[] = {{0, 0}, {10, 0}, {5, 8}};
    c.Polygon(tri);
    c.Ellipse(Rect(-3, -4, 5, 6));
    c.Pie(0, 0, 100, 100, 100, 50, 50, 0);

    const auto& log = c.Log();
    // Colours are logged as blue, green, red in hexadecimal, so RGB(255, 0, 0) reads $0000FF and
    // the blue brush reads $FF0000.
    const int pen = IndexOf(log, "SelectPen style=$0 width=3 color=$0000FF");
    const int brush = IndexOf(log, "SelectBrush style=0 color=$FF0000");
    const int rect = IndexOf(log, "Rectangle (1,2,30,40)");
    // The three lines must be present before their order is compared, because a missing one would
    // count as -1. The whole log is shown on failure.
    ASSERT_GE(pen, 0) << c.Text();
    ASSERT_GE(brush, 0) << c.Text();
    ASSERT_GE(rect, 0) << c.Text();
    EXPECT_LT(pen, rect);
    EXPECT_LT(brush, rect);
    EXPECT_LT(rect, IndexOf(log, "MoveTo 5 6"));
    EXPECT_LT(IndexOf(log, "MoveTo 5 6"), IndexOf(log, "LineTo 50 60"));
    EXPECT_GE(IndexOf(log, "Polygon 0,0 10,0 5,8"), 0);
    EXPECT_GE(IndexOf(log, "Ellipse (-3,-4,5,6)"), 0);
    EXPECT_GE(IndexOf(log, "Pie (0,0,100,100) 100,50 50,0"), 0);
    // Unchanged objects are not selected again.
    EXPECT_EQ(c.Recorder().Calls("SelectPen").size(), 1u);
    // The line moved the pen to its end point, and the polygon, ellipse and pie drawn afterwards
    // left it there.
    EXPECT_EQ(c.GetPenPos(), (TPoint{50, 60}));
}

TEST(RecordingDevice, EachCallIsOneLineWithItsArguments) {
    TRecordingDevice d;
    const TPoint pts[] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    // The counts split the four points into figures of 3 and 1, so together they must not exceed
    // the number of points.
    const int counts[] = {3, 1};
    const TLogBrush hatch{bsCross, RGB(1, 2, 3), nullptr};
    TLogPen pen;
    // The style is logged as the combined flags: $10000 geometric, $200 flat end cap and 7 for the
    // user style give $10207.
    pen.Style = PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT;
    pen.Width = 4;
    pen.UserStyle = {3, 1};
    // Each call is stored as a function and run later in the loop, so clearing the log and
    // comparing are written once for the whole table.
    struct Case {
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {[&] { d.SelectPen(pen); }, "SelectPen style=$10207 width=4 color=$000000 user=3,1"},
        {[&] { d.RoundRect(Rect(0, 0, 9, 8), 3, 2); }, "RoundRect (0,0,9,8) 3 2"},
        {[&] {
             d.Arc(Rect(0, 0, 10, 10), {10, 5}, {5, 0});
         },
         "Arc (0,0,10,10) 10,5 5,0"},
        {[&] {
             d.ArcTo(Rect(0, 0, 10, 10), {10, 5}, {5, 0});
         },
         "ArcTo (0,0,10,10) 10,5 5,0"},
        {[&] {
             d.Chord(Rect(0, 0, 10, 10), {0, 5}, {10, 5});
         },
         "Chord (0,0,10,10) 0,5 10,5"},
        {[&] { d.Polyline(pts); }, "Polyline 1,2 3,4 5,6 7,8"},
        {[&] { d.PolylineTo({}); }, "PolylineTo -"},
        {[&] { d.PolyPolygon(pts, counts); }, "PolyPolygon 3,1 1,2 3,4 5,6 7,8"},
        {[&] { d.PolyBezier(pts); }, "PolyBezier 1,2 3,4 5,6 7,8"},
        {[&] { d.FillRect(Rect(1, 1, 5, 5), hatch); }, "FillRect (1,1,5,5) style=6 color=$030201"},
        {[&] { d.FrameRect(Rect(1, 1, 5, 5), hatch); }, "FrameRect (1,1,5,5) style=6 color=$030201"},
        {[&] { d.FillRgn(TRegion::FromRect(Rect(2, 3, 4, 5)), hatch); }, "FillRgn (2,3,4,5) style=6 color=$030201"},
        {[&] { d.SetPixel(3, 4, RGB(255, 0, 0)); }, "SetPixel 3 4 $0000FF"},
        {[&] { d.SetBkColor(RGB(0, 255, 0)); }, "SetBkColor $00FF00"},
        {[&] { d.SetMiterLimit(2.5); }, "SetMiterLimit 2.5"},
        {[&] { d.BeginPath(); }, "BeginPath"},
        {[&] { d.CloseFigure(); }, "CloseFigure"},
        {[&] { d.EndPath(); }, "EndPath"},
        {[&] { d.StrokeAndFillPath(); }, "StrokeAndFillPath"},
        {[&] { d.SelectClipPath(RGN_AND); }, "SelectClipPath 1"},
        {[&] { d.SetViewportOrg(-5, 7); }, "SetViewportOrg -5 7"},
    };
    for (const auto& k : cases) {
        // Emptied before each call, so the text compared is the output of that call alone and an
        // extra line would fail the check.
        d.Clear();
        k.call();
        EXPECT_EQ(d.Text(), std::string(k.line) + "\n");
    }
    d.Clear();
    TRecordingDevice src(30, 20);
    // The log names the source by its size, 30x20, followed by the source rectangle and the raster
    // operation in hexadecimal.
    d.StretchBlt(Rect(0, 0, 60, 40), src, Rect(0, 0, 30, 20), SRCINVERT);
    EXPECT_EQ(d.Log(), std::vector<std::string>{"StretchBlt (0,0,60,40) 30x20 (0,0,30,20) $660046"});
    // PolylineTo moves the pen to its last point.
    d.PolylineTo(std::span<const TPoint>(pts, 2));
    // The span covers only the first two points, so the pen ends at (3, 4) and not at the end of
    // the array.
    EXPECT_EQ(d.GetCurrentPosition(), (TPoint{3, 4}));
}

TEST(RecordingCanvas, TextMetricsAreFixed) {
    TRecordingCanvas c;
    // Every UTF-16 unit is 7 wide plus the extra spacing: "Hello" with 2 extra is 5 * (7 + 2) =
    // 45. The last case has three units, one for the letter and two for the other character, hence
    // 21.
    struct Case {
        const char* text;
        int extra;
        int width;
    } cases[] = {
        {"", 0, 0},
        {"Hello", 0, 35},
        {"Hello", 2, 45},
        {"\xC5\xBB\xC3\xB3\xC5\x82w", 0, 28},  // four letters in two-byte UTF-8
        {"a\xF0\x9F\x98\x80", 0, 21},  // a character outside the 16-bit range takes two units
    };
    for (const auto& k : cases) {
        // The spacing stays set on the canvas, so each case sets its own, zero included.
        c.SetTextCharacterExtra(k.extra);
        const TSize s = c.TextExtent(k.text);
        EXPECT_EQ(s.cx, k.width) << k.text << " extra " << k.extra;
        // The height is 13 even for the empty text, whose width is 0.
        EXPECT_EQ(s.cy, 13) << k.text;
    }
    c.SetTextCharacterExtra(0);
    EXPECT_EQ(c.TextWidth("abc"), 21);
    EXPECT_EQ(c.TextHeight("abc"), 13);
    const TTextMetric tm = c.TextMetrics();
    EXPECT_EQ(tm.Height, 13);
    // Ascent and descent add up to the height: 10 + 3 = 13.
    EXPECT_EQ(tm.Ascent, 10);
    EXPECT_EQ(tm.Descent, 3);
    EXPECT_EQ(tm.AveCharWidth, 7);
}

TEST(RecordingCanvas, TextCallsCarryFontAlignmentAndQuotedText) {
    TRecordingCanvas c;
    c.Font().SetName("Arial");
    c.Font().SetHeight(-20);
    c.Font().SetStyle(TFontStyles{fsBold});
    // Logged as a number: right is 2 and baseline is 24, together 26.
    c.SetTextAlign(TA_RIGHT | TA_BASELINE);
    c.SetBkMode(TRANSPARENT);
    // The quotes and the backslash show how text is escaped in the log. TextOut is written as
    // ExtTextOut with options 0 and a dash for both the missing rectangle and the missing
    // advances.
    c.TextOut(100, 200, "say \"hi\"\\now");
    // One advance for each of the two characters of "ab".
    const int dx[] = {7, 8};
    const TRect clip = Rect(0, 0, 50, 20);
    // Clipped is 4 and opaque is 2, so the options appear as 6, with the rectangle after them.
    c.ExtTextOut(3, 4, ETO_CLIPPED | ETO_OPAQUE, &clip, "ab", dx);

    const auto& log = c.Log();
    // Two texts in an unchanged font give one selection. Asserted because the next line reads the
    // first element.
    ASSERT_EQ(c.Recorder().Calls("SelectFont").size(), 1u) << c.Text();
    const std::string font = c.Recorder().Calls("SelectFont")[0];
    EXPECT_NE(font.find("\"Arial\" height=-20"), std::string::npos) << font;
    EXPECT_NE(font.find("weight=700"), std::string::npos) << font;
    EXPECT_GE(IndexOf(log, "SetTextAlign 26"), 0);
    EXPECT_GE(IndexOf(log, "SetBkMode 1"), 0);
    EXPECT_GE(IndexOf(log, "ExtTextOut 100 200 0 - \"say \\\"hi\\\"\\\\now\" -"), 0) << c.Text();
    EXPECT_GE(IndexOf(log, "ExtTextOut 3 4 6 (0,0,50,20) \"ab\" 7,8"), 0) << c.Text();
    EXPECT_LT(IndexOf(log, font), IndexOf(log, "ExtTextOut 3 4 6 (0,0,50,20) \"ab\" 7,8"));
}

TEST(RecordingCanvas, QueriesCanBeLeftOutOfTheLog) {
    TRecordingCanvas c;
    // The switch affects what is written down from here on; drawing calls are not the subject,
    // only questions such as extents, pixels and the clip region.
    c.Recorder().LogQueries = false;
    (void)c.TextWidth("abc");
    (void)c.GetPixel(1, 1);
    TRegion r;
    (void)c.GetClipRgn(r);
    EXPECT_TRUE(c.Recorder().Calls("GetTextExtent").empty()) << c.Text();
    EXPECT_TRUE(c.Recorder().Calls("GetPixel").empty());
    EXPECT_TRUE(c.Recorder().Calls("GetClipRgn").empty());
    c.Recorder().LogQueries = true;
    // The recorder has no picture to read from, so a pixel query answers CLR_INVALID, but the call
    // is logged again.
    EXPECT_EQ(c.GetPixel(1, 1), CLR_INVALID);
    EXPECT_EQ(c.Recorder().Calls("GetPixel"), std::vector<std::string>{"GetPixel 1 1"});
}

TEST(RecordingCanvas, ClipRegionFollowsMappingAndSaveStack) {
    TRecordingCanvas c(200, 100);
    TRegion clip;
    // Without a clip region the answer is false, not a region covering the whole 200 x 100
    // surface.
    EXPECT_FALSE(c.GetClipRgn(clip));

    c.IntersectClipRect(Rect(10, 10, 60, 50));
    ASSERT_TRUE(c.GetClipRgn(clip));
    EXPECT_EQ(clip.BoundingRect(), Rect(10, 10, 60, 50));

    const int depth = c.SaveDC();
    EXPECT_EQ(depth, 1);
    // Logical units twice the device pixels: the rectangle shrinks to half.
    c.SetMapMode(MM_ANISOTROPIC);
    // Two window units to one viewport unit, so logical coordinates are halved on the way to the
    // device.
    c.SetWindowExt(2, 2);
    c.SetViewportExt(1, 1);
    c.ExcludeClipRect(Rect(20, 20, 120, 100));  // device (10,10)-(60,50): all of it
    ASSERT_TRUE(c.GetClipRgn(clip));
    // An empty region is not the same as none: GetClipRgn still answers true, and nothing can be
    // drawn.
    EXPECT_TRUE(clip.IsEmpty()) << c.Text();

    // -1 goes back to the latest saved state, which brings back both the clip rectangle and the
    // MM_TEXT mapping changed since.
    EXPECT_TRUE(c.RestoreDC(-1));
    ASSERT_TRUE(c.GetClipRgn(clip));
    EXPECT_EQ(clip.BoundingRect(), Rect(10, 10, 60, 50));
    EXPECT_EQ(c.Recorder().Mapping().Mode, MM_TEXT);
    EXPECT_FALSE(c.RestoreDC(-1));  // nothing saved any more
    EXPECT_FALSE(c.RestoreDC(3));

    // Selecting no region removes clipping altogether, so the query answers false as it did at the
    // start.
    c.SelectClipRgn(nullptr);
    EXPECT_FALSE(c.GetClipRgn(clip));
    const auto& log = c.Log();
    // The number after the arrow is the kind of region that results: 2 for a single rectangle, 1
    // for an empty one. For RestoreDC it is 1 for success and 0 for failure.
    EXPECT_GE(IndexOf(log, "IntersectClipRect (10,10,60,50) -> 2"), 0) << c.Text();
    EXPECT_GE(IndexOf(log, "ExcludeClipRect (20,20,120,100) -> 1"), 0) << c.Text();
    EXPECT_GE(IndexOf(log, "RestoreDC -1 -> 1"), 0);
    EXPECT_GE(IndexOf(log, "RestoreDC -1 -> 0"), 0);
}

TEST(RecordingCanvas, RestoreDcToANumberedStateDropsTheLaterOnes) {
    TRecordingDevice d;
    d.SetROP2(R2_XORPEN);
    EXPECT_EQ(d.SaveDC(), 1);
    d.SetROP2(R2_NOT);
    EXPECT_EQ(d.SaveDC(), 2);
    d.SetROP2(R2_BLACK);
    EXPECT_EQ(d.SaveDC(), 3);
    // Going back to state 2 restores what was current at the second save, R2_NOT, and drops states
    // 2 and 3. The following -1 therefore reaches state 1.
    EXPECT_TRUE(d.RestoreDC(2));
    EXPECT_EQ(d.GetROP2(), R2_NOT);
    EXPECT_TRUE(d.RestoreDC(-1));
    EXPECT_EQ(d.GetROP2(), R2_XORPEN);
    // State 1 was used up by the restore before, so its number is no longer valid.
    EXPECT_FALSE(d.RestoreDC(1));
}

TEST(RecordingCanvas, PixelBlocksAreToldApartByTheirContent) {
    TRecordingCanvas c;
    // Both blocks have the same size and the same number of black and white pixels; only the order
    // in the second row differs, so nothing but the content can tell them apart.
    uint32_t a[4] = {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};
    uint32_t b[4] = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000};
    // 8 is the row length in bytes, two pixels of 4 bytes.
    TDibView va{2, 2, 8, reinterpret_cast<const uint8_t*>(a)};
    TDibView vb{2, 2, 8, reinterpret_cast<const uint8_t*>(b)};
    c.StretchDIBits(Rect(0, 0, 20, 20), Rect(0, 0, 2, 2), va);
    c.StretchDIBits(Rect(0, 0, 20, 20), Rect(0, 0, 2, 2), va);
    c.StretchDIBits(Rect(0, 0, 20, 20), Rect(0, 0, 2, 2), vb);
    const auto calls = c.Recorder().Calls("StretchDIBits");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], calls[1]);
    EXPECT_NE(calls[0], calls[2]);
    // rfind with position 0 checks that the line begins with this text. The value after the $
    // depends on the pixels and is left open.
    EXPECT_EQ(calls[0].rfind("StretchDIBits (0,0,20,20) 2x2 $", 0), 0u) << calls[0];
    EXPECT_NE(calls[0].find("(0,0,2,2) $CC0020"), std::string::npos) << calls[0];

    c.Clear();
    // The call takes a width and a height, but the log shows corners: 1 + 3 = 4 and 2 + 4 = 6.
    c.PatBlt(1, 2, 3, 4, PATCOPY);
    EXPECT_EQ(c.Log(), std::vector<std::string>{"PatBlt (1,2,4,6) $F00021"});
}

}  // namespace
}  // namespace qmx
