/*
 * Checks the marks of a chart series from margin arithmetic to streaming, each test on series it
 * builds itself. PlaceMark computes a box from a size and a point, StorePosition and SetPosition
 * keep such boxes by point index, and MoveAboveOverlaps and Clicked read them back, so positions
 * must be stored before either is called. Per-point items live in a second list beside the
 * positions and can override the format and text of the series-wide marks. BuildMarkText turns
 * style, values, labels, items and the event handler into the text, and MarkedPoints decides which
 * points get a mark. The stream tests write both lists, read them into a fresh series, and feed
 * damaged bytes to the item reader.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/engine/series.h"
#include "charts/engine/series_marks_p.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

// ---- margins ---------------------------------------------------------------------------------
TEST(MarksMargins, PixelsPerUnitTable) {
    struct Case {
        TMarginUnits units;
        int value, width, height, font;
        int expected;
    } cases[] = {
        {maPercentFont, 20, 0, 0, 15, 6},  // 20 * 0.02 * 15
        {maPercentFont, 50, 0, 0, 13, 13},  // 50 is one font height
        {maPercentFont, 25, 0, 0, 1, 0},  // 0.5: halves go to even
        {maPercentFont, 75, 0, 0, 1, 2},  // 1.5 -> 2
        {maPercentSize, 10, 90, 40, 0, 9},  // horizontal sides take the width
        {maPixels, 7, 90, 40, 99, 7},
    };
    for (const Case& c : cases) {
        TMargins m;
        m.Units = c.units;
        // Both sides get the same value, so HorizSize must be twice one rounded side. Each side is
        // rounded on its own: 1.5 gives 2 + 2 = 4, not 3.
        m.Left = m.Right = c.value;
        m.Top = m.Bottom = 0;
        m.Calculate(c.width, c.height, c.font);
        EXPECT_EQ(m.PixelLeft(), c.expected) << c.value << " units " << c.units;
        EXPECT_EQ(m.HorizSize(), 2 * c.expected);
    }
    TMargins m;
    m.Units = maPercentSize;
    m.Top = 10;
    m.Bottom = 5;
    m.Calculate(90, 40, 0);
    // 10 % of the height 40 is 4 and 5 % is 2; taking the width 90 instead would give 9 for the
    // top alone.
    EXPECT_EQ(m.VertSize(), 4 + 2);  // vertical sides take the height
}

// Pins the state of untouched marks. The streaming test relies on it: a right margin left at 20
// has to come back as 20 in a new series.
TEST(MarksMargins, SeriesMarksDefaultToTwentyHorizontally) {
    TChartSeries s(nullptr);
    TMargins& m = s.Marks().Margins();
    EXPECT_EQ(m.Left, 20);
    EXPECT_EQ(m.Right, 20);
    EXPECT_EQ(m.Top, 5);
    EXPECT_EQ(m.Bottom, 5);
    EXPECT_EQ(m.Units, maPercentFont);
    EXPECT_FALSE(s.Marks().GetVisible());
    EXPECT_EQ(s.Marks().GetColor(), static_cast<TColor>(0xFF000018));
    EXPECT_EQ(s.Marks().Style, smsLabel);
    EXPECT_EQ(s.Marks().GetDrawEvery(), 1);
}

// ---- placing ---------------------------------------------------------------------------------
TEST(MarksPosition, BoxIsCentredOverThePointWithItsBottomOnIt) {
    TSeriesMarkPosition p;
    TSeriesMarks::PlaceMark(p, 41, 20, 100, 50);
    EXPECT_EQ(p.TopLeft.X, 80);  // 100 - 41 div 2
    // The + 1 puts the last row of the box on the point: rows 31..50 are 20 rows.
    EXPECT_EQ(p.TopLeft.Y, 31);  // 50 - 20 + 1
    EXPECT_EQ(p.ArrowStart, (TPoint{100, 50}));
    EXPECT_EQ(p.ArrowEnd, (TPoint{100, 50}));
    // Right and bottom are exclusive: 80 + 41 = 121 and 31 + 20 = 51.
    EXPECT_EQ(p.Bounds(), Rect(80, 31, 121, 51));
}

// StorePosition works in both directions. For a custom entry it overwrites the passed position
// with the stored one; otherwise it saves the passed position under the index.
TEST(MarksPosition, CustomPositionStaysWhileThePointMoves) {
    TChartSeries s(nullptr);
    TSeriesMarks& marks = s.Marks();
    TSeriesMarkPosition placed;
    TSeriesMarks::PlaceMark(placed, 30, 10, 200, 100);
    // Custom has to be set before the entry goes into the list, because StorePosition looks at the
    // stored entry to decide which side wins.
    placed.Custom = true;
    marks.Positions().SetPosition(2, placed);

    TSeriesMarkPosition drawn;  // the point has moved to (50, 60)
    TSeriesMarks::PlaceMark(drawn, 30, 10, 50, 60);
    marks.StorePosition(2, drawn);
    EXPECT_EQ(drawn.TopLeft, placed.TopLeft);
    // Without ArrowStartFixed the stored arrow start comes back too, so the arrow keeps pointing
    // at the old place (200, 100).
    EXPECT_EQ(drawn.ArrowStart, (TPoint{200, 100}));

    // GetPosition returns a pointer into the list, so this changes the stored entry itself.
    marks.Positions().GetPosition(2)->ArrowStartFixed = true;
    // The previous StorePosition replaced the contents of drawn, so the mark must be placed at the
    // point again before the second call.
    TSeriesMarks::PlaceMark(drawn, 30, 10, 50, 60);
    marks.StorePosition(2, drawn);
    EXPECT_EQ(drawn.TopLeft, placed.TopLeft);
    EXPECT_EQ(drawn.ArrowStart, (TPoint{50, 60}));  // the arrow still starts at the point

    // A non-custom entry remembers where the mark was drawn; the list grows
    // without entries for the points between.
    TSeriesMarks::PlaceMark(drawn, 30, 10, 7, 8);
    marks.StorePosition(4, drawn);
    ASSERT_NE(marks.Positions().GetPosition(4), nullptr);
    EXPECT_EQ(marks.Positions().GetPosition(4)->TopLeft, drawn.TopLeft);
    EXPECT_EQ(marks.Positions().GetPosition(3), nullptr);
    // Index 9 lies beyond the list and gives null just like the gap at 3, so callers cannot tell
    // the two cases apart and must check for null.
    EXPECT_EQ(marks.Positions().GetPosition(9), nullptr);
}

TEST(MarksPosition, OverlappingMarkMovesAboveTheEarlierOne) {
    // Box 0 covers rows 81..100, the next box rows 76..95: 15 rows overlap
    // before the frame, shadow and emboss extend both boxes.
    struct Case {
        const char* what;
        bool frame;
        int frameWidth, shadowV, embossV;
        // The expected upward move in rows. The bare case is the earlier top 81 against the
        // exclusive bottom 96 of the next box: 96 - 81 = 15.
        int shift;
    } cases[] = {
        {"bare boxes", false, 1, 0, 0, 15},
        {"frame of 2 grows the bottom", true, 2, 0, 0, 15 + 2},
        {"shadow below grows the bottom", false, 1, 4, 0, 15 + 4},
        // the earlier box's top comes 4 rows down
        {"shadow above moves the top in", false, 1, -4, 0, 15 - 4},
        {"emboss moves the top in", false, 1, 0, 3, 15 - 3},
        // the moved box's bottom comes 3 rows up
        {"emboss below moves the bottom in", false, 1, 0, -3, 15 - 3},
    };
    for (const Case& c : cases) {
        TChartSeries s(nullptr);
        TSeriesMarks& marks = s.Marks();
        marks.Pen().SetVisible(c.frame);
        marks.Pen().SetWidth(c.frameWidth);
        // Horizontal extents are zeroed so that only the vertical ones vary. The boxes span x
        // 80..120 and 90..130 and so overlap sideways in each case.
        marks.GetShadow()->SetHorizSize(0);
        marks.GetShadow()->SetVertSize(c.shadowV);
        marks.GetEmboss()->SetHorizSize(0);
        marks.GetEmboss()->SetVertSize(c.embossV);
        TSeriesMarkPosition first;
        TSeriesMarks::PlaceMark(first, 40, 20, 100, 100);
        marks.Positions().SetPosition(0, first);
        TSeriesMarkPosition next;
        TSeriesMarks::PlaceMark(next, 40, 20, 110, 95);
        // A bend point is set so the test can see that it travels with the box.
        next.HasBend = true;
        next.BendPoint = {110, 90};
        // Compares the mark for index 1 with the stored entries from index 0 on. The mark itself
        // is not in the list yet; it is changed in place through the last argument.
        marks.MoveAboveOverlaps(0, 1, next);
        EXPECT_EQ(next.TopLeft.Y, 76 - c.shift) << c.what;
        // Box, arrow end and bend move by the same amount, while the arrow start does not, so the
        // arrow stretches from the point to the moved box.
        EXPECT_EQ(next.ArrowEnd.Y, 95 - c.shift) << c.what;
        EXPECT_EQ(next.BendPoint.Y, 90 - c.shift) << c.what;
        EXPECT_EQ(next.ArrowStart.Y, 95) << c.what;  // the arrow still starts at the point
    }
    // A mark below the earlier one moves further down.
    TChartSeries s(nullptr);
    s.Marks().Pen().SetVisible(false);
    // Null removes shadow and emboss, leaving the bare box heights for the sum below.
    s.Marks().SetShadow(nullptr);
    s.Marks().SetEmboss(nullptr);
    TSeriesMarkPosition first, next;
    TSeriesMarks::PlaceMark(first, 40, 20, 100, 100);  // rows 81..100
    s.Marks().Positions().SetPosition(0, first);
    TSeriesMarks::PlaceMark(next, 40, 20, 110, 110);  // rows 91..110
    s.Marks().MoveAboveOverlaps(0, 1, next);
    // The new top 101 is the first row below the earlier box, whose last row is 100. Moving up
    // instead would have taken 111 - 81 = 30 rows.
    EXPECT_EQ(next.TopLeft.Y, 91 + (101 - 91));
}

TEST(MarksPosition, BoxSizeAddsMarginsAndFrame) {
    // Text 30 wide in 2 lines of 15: margins 20 % of the font height
    // horizontally (6 px) and 5 % vertically (1.5 -> 2 px).
    TChartSeries s(nullptr);
    TSeriesMarks& marks = s.Marks();
    marks.Pen().SetVisible(true);
    marks.Pen().SetWidth(1);
    // The last argument is the font height: 2 lines of 15 make 30 rows. A visible frame adds its
    // width less one, so a width of 1 adds nothing.
    EXPECT_EQ(marks.BoxSize(30, 2, 15), (TSize{30 + 12, 30 + 4}));
    // BoxSize also computes the pixel margins, which is why PixelLeft can be read here without a
    // call to Calculate: 20 * 0.02 * 15 = 6.
    EXPECT_EQ(marks.Margins().PixelLeft(), 6);
    marks.Pen().SetWidth(3);
    EXPECT_EQ(marks.BoxSize(30, 2, 15), (TSize{30 + 12 + 2, 30 + 4 + 2}));
    marks.Pen().SetVisible(false);
    // With the frame hidden its width of 3 no longer counts, and the box grows by one pixel each
    // way.
    EXPECT_EQ(marks.BoxSize(30, 2, 15), (TSize{30 + 12 + 1, 30 + 4 + 1}));
}

// ---- drawn points ----------------------------------------------------------------------------
TEST(MarksDrawn, EveryDrawEveryThPointWithATextGetsAMark) {
    TChartSeries s(nullptr);
    // The points have no labels, so the default label style falls back to the value and each point
    // starts with a text.
    for (int i = 0; i < 10; ++i) s.AddValue(i);
    s.Marks().SetVisible(true);
    s.Marks().SetDrawEvery(3);
    EXPECT_EQ(MarkedPoints(s, 0, 9), (std::vector<int>{0, 3, 6, 9}));
    EXPECT_EQ(MarkedPoints(s, 4, 8), (std::vector<int>{6}));  // multiples of the index, not of the range
    s.SetStoredPointColor(6, clNone);  // a null point
    // GetItem creates the item for point 3 on demand. Hiding it takes away that one mark; point 0
    // keeps its own.
    s.Marks().Items().GetItem(3).SetVisible(false);
    s.OnGetMarkText = [](TChartSeries&, int i, std::string& t) {
        if (i == 9) t.clear();
    };
    // Of 0, 3, 6 and 9, point 3 has a hidden item, 6 is null and 9 has its text cleared by the
    // handler. Each reason alone is enough to drop a mark.
    EXPECT_EQ(MarkedPoints(s, 0, 9), (std::vector<int>{0}));
    EXPECT_TRUE(MarkedPoints(s, -1, -1).empty());  // nothing visible
}

// ---- hit test --------------------------------------------------------------------------------
// Seven side-by-side boxes 20 wide and 10 high, box i at x = 30 i.
void SevenBoxes(TSeriesMarks& marks) {
    for (int i = 0; i < 7; ++i) {
        TSeriesMarkPosition p;
        p.TopLeft = {30 * i, 0};
        p.Width = 20;
        p.Height = 10;
        marks.Positions().SetPosition(i, p);
    }
}

TEST(MarksHitTest, OnlyEveryDrawEveryThMarkIsFound) {
    TChartSeries s(nullptr);
    SevenBoxes(s.Marks());
    s.Marks().SetDrawEvery(3);
    std::vector<int> found;
    // Clicks the middle of each box. All seven positions are stored, so the misses come from
    // DrawEvery alone and not from gaps in the list.
    for (int i = 0; i < 7; ++i) found.push_back(s.Marks().Clicked(30 * i + 10, 5));
    EXPECT_EQ(found, (std::vector<int>{0, -1, -1, 3, -1, -1, 6}));
    EXPECT_EQ(s.Marks().Clicked(25, 5), -1);  // between boxes
    s.Marks().SetDrawEvery(1);
    // Box 1 spans x 30..50 and y 0..10, so this click is on its bottom right corner. Hit testing
    // counts that edge as inside, unlike the exclusive right and bottom of Bounds.
    EXPECT_EQ(s.Marks().Clicked(30 + 20, 10), 1);  // edges included
}

TEST(MarksHitTest, LaterMarkWinsWhereMarksOverlap) {
    TChartSeries s(nullptr);
    TSeriesMarkPosition p;
    p.Width = 20;
    p.Height = 10;
    s.Marks().Positions().SetPosition(0, p);
    // The list keeps its own copy, so p can be reused for the next box without moving entry 0.
    p.TopLeft = {10, 0};
    s.Marks().Positions().SetPosition(2, p);  // entry 1 missing: skipped
    // The boxes cover x 0..20 and 10..30, and x = 15 is in both. The higher index wins.
    EXPECT_EQ(s.Marks().Clicked(15, 5), 2);
    EXPECT_EQ(s.Marks().Clicked(5, 5), 0);
}

TEST(MarksHitTest, RotatedMarkIsHitInsideItsTurnedBox) {
    // Box 100 x 20 centred on (50, 10); turned a quarter it covers
    // x 40..60, y -40..60.
    TChartSeries s(nullptr);
    TSeriesMarkPosition p;
    p.Width = 100;
    p.Height = 20;
    s.Marks().Positions().SetPosition(0, p);
    struct Case {
        int angle, x, y;
        int expected;
    } cases[] = {
        {0, 90, 10, 0},   {0, 50, 50, -1},  // flat box
        {90, 50, 50, 0},  {90, 50, -35, 0},  // inside the standing box only
        {90, 90, 10, -1}, {90, 35, 10, -1},  {450, 50, 50, 0},  // angle taken mod 360
        {180, 90, 10, 0}, {180, 50, 25, -1}, {45, 50, 10, 0},
        {45, 95, 5, -1},  // a corner of the flat box is outside the tilted one
        {45, 80, -20, 0},  // along the tilted axis: (50+30, 10-30)
    };
    for (const Case& c : cases) {
        // Clicked reads the angle when it is called, so one stored flat box serves all rows. For
        // (95, 5) at 45 degrees the offset from the centre is (45, -5), about 28 across the tilted
        // axis, where the half height is only 10.
        s.Marks().Angle = c.angle;
        EXPECT_EQ(s.Marks().Clicked(c.x, c.y), c.expected) << c.angle << " at " << c.x << "," << c.y;
    }
}

// ---- items -----------------------------------------------------------------------------------
TEST(MarksItems, StreamedItemsSurviveClearPointsOthersDoNot) {
    // The same steps run twice and differ only in LoadingCustom, the flag that makes ClearPoints
    // keep the items.
    for (bool fromStream : {false, true}) {
        TChartSeries s(nullptr);
        for (int i = 0; i < 3; ++i) s.AddValue(i);
        s.Marks().Items().GetItem(1).Text = {"one"};
        s.Marks().Items().LoadingCustom = fromStream;
        TSeriesMarkPosition p;
        s.Marks().StorePosition(1, p);
        s.ClearPoints();
        // Positions go in both runs, since they belong to the drawn points. Only the items can
        // outlive the points.
        EXPECT_EQ(s.Marks().Positions().Count(), 0);
        // The count is 2 for one item because GetItem(1) extends the list to cover index 0 as
        // well.
        EXPECT_EQ(s.Marks().Items().Count(), fromStream ? 2 : 0) << fromStream;
    }
}

TEST(MarksItems, DeletingPointsTakesTheirItemsAndPositions) {
    TChartSeries s(nullptr);
    for (int i = 0; i < 6; ++i) {
        s.AddValue(i);
        s.Marks().Items().GetItem(i).Text = {std::to_string(i)};
        TSeriesMarkPosition p;
        // The width serves as a tag: it ties each position to its original point, so a shift of
        // only one of the two lists would show up below.
        p.Width = i;
        s.Marks().StorePosition(i, p);
    }
    s.DeletePoint(1);
    // The first argument is an index after the earlier deletion. The points left are 0, 2, 3, 4,
    // 5, so indexes 2 and 3 are the original 3 and 4, and 0, 2, 5 remain.
    s.DeletePoints(2, 2);  // points 3 and 4 of the start
    ASSERT_EQ(s.Marks().Items().Count(), 3);
    std::vector<std::string> texts, marks;
    for (int i = 0; i < 3; ++i) {
        texts.push_back(s.Marks().Items().Existing(i)->Text[0]);
        // Item text and position width both carry the original index, so they must agree at each
        // new index.
        EXPECT_EQ(s.Marks().Positions().GetPosition(i)->Width, std::stoi(texts.back()));
        marks.push_back(BuildMarkText(s, i));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "2", "5"}));
    EXPECT_EQ(marks, texts);  // an item's own text is the mark
}

TEST(MarksItems, ItemForIndexFiveGivesEarlierPointsDefaultItems) {
    TChartSeries s(nullptr);
    s.Marks().Items().GetItem(5).SetColor(clRed);
    // Existing only looks: it returns null for a gap and does not fill it.
    EXPECT_EQ(s.Marks().Items().Existing(2), nullptr);
    TPlotCustomShape& item2 = s.Marks().MarkItem(2);
    // The address is compared because the colour could not tell the two apart: untouched marks
    // have the same default colour as a default item.
    EXPECT_NE(&item2, &s.Marks());
    EXPECT_EQ(item2.GetColor(), static_cast<TColor>(0xFF000018));
    // Six items cover indexes 0..5. From 6 on a format change on the marks themselves applies,
    // while a gap inside the list gets item defaults.
    EXPECT_EQ(&s.Marks().MarkItem(6), &s.Marks());  // beyond the items: the marks' own format
}

TEST(MarksItems, AssignCopiesSettingsAndEveryItem) {
    TChartSeries a(nullptr), b(nullptr);
    a.Marks().Angle = 45;
    a.Marks().SetDrawEvery(4);
    a.Marks().Style = smsPercent;
    a.Marks().Margins().Top = 9;
    a.Marks().SetColor(clYellow);
    a.Marks().Items().GetItem(1).Text = {"one"};
    a.Marks().Items().GetItem(1).SetColor(clRed);
    // A longer list in the target shows that Assign replaces the items and does not merge them.
    b.Marks().Items().GetItem(5).Text = {"old"};
    b.Marks().Assign(a.Marks());
    EXPECT_EQ(b.Marks().Angle, 45);
    EXPECT_EQ(b.Marks().GetDrawEvery(), 4);
    EXPECT_EQ(b.Marks().Style, smsPercent);
    EXPECT_EQ(b.Marks().Margins().Top, 9);
    EXPECT_EQ(b.Marks().GetColor(), clYellow);
    ASSERT_EQ(b.Marks().Items().Count(), 2);  // the old item 5 went
    // Entry 0 was a gap in the source, and the copy holds a real item there. Code that looks for
    // gaps by null can therefore see a difference after Assign.
    EXPECT_NE(b.Marks().Items().Existing(0), nullptr);
    EXPECT_EQ(b.Marks().Items().Existing(1)->Text, (std::vector<std::string>{"one"}));
    EXPECT_EQ(b.Marks().Items().Existing(1)->GetColor(), clRed);
    b.Marks().Items().Existing(1)->Text = {"changed"};  // a copy, not shared
    EXPECT_EQ(a.Marks().Items().Existing(1)->Text[0], "one");
}

// ---- texts -----------------------------------------------------------------------------------
TEST(MarksText, StylesTable) {
    TChartSeries s(nullptr);
    s.SetTitle("Run");
    s.AddPointXY(1, 50, "a");
    s.AddPointXY(2, 150);
    // The negative value separates the two kinds of percentage. Shares use absolute values, 50 +
    // 150 + 200 = 400, while the relative style keeps the sign: -200 / 50 is -400 %.
    s.AddPointXY(3, -200, "c");
    struct Case {
        TSeriesMarksStyle style;
        int index;
        bool multiLine;
        std::string expected;
    } cases[] = {
        {smsValue, 1, false, "150"},
        {smsLabel, 0, false, "a"},
        {smsLabel, 1, false, "150"},  // no label: the value
        {smsPercent, 2, false, "50 %"},  // |-200| of 400
        {smsLabelPercent, 0, false, "a 12.5 %"},
        {smsLabelValue, 2, true, "c\r-200"},
        {smsPercentTotal, 1, false, "37.5 % of 400"},
        {smsPercentTotal, 1, true, "37.5 %\rof 400"},
        {smsLabelPercentTotal, 0, false, "a 12.5 % of 400"},
        {smsXValue, 2, false, "3"},
        {smsXY, 1, false, "2 150"},
        {smsSeriesTitle, 0, false, "Run"},
        {smsPointIndex, 2, false, "2"},
        {smsPercentRelative, 0, false, "100 %"},
        {smsPercentRelative, 1, false, "300 %"},
        {smsPercentRelative, 2, false, "-400 %"},
    };
    for (const Case& c : cases) {
        s.Marks().Style = c.style;
        // MultiLine changes only the separator between the parts of a text, from a space to a
        // carriage return. The space before the percent sign stays.
        s.Marks().MultiLine = c.multiLine;
        EXPECT_EQ(BuildMarkText(s, c.index), c.expected) << "style " << c.style << " point " << c.index;
    }
}

TEST(MarksText, RelativePercentAgainstAZeroFirstValueGivesNoMark) {
    TChartSeries s(nullptr);
    s.AddValue(0);
    s.AddValue(5);
    s.AddValue(0);
    s.Marks().Style = smsPercentRelative;
    // The first point counts as 100 % of itself even when its value is 0, where a division would
    // have no result.
    EXPECT_EQ(BuildMarkText(s, 0), "100 %");
    // An empty text is how a mark is suppressed: MarkedPoints leaves out points whose text is
    // empty.
    EXPECT_EQ(BuildMarkText(s, 1), "");  // would be INF
    EXPECT_EQ(BuildMarkText(s, 2), "");  // would be NAN
}

TEST(MarksText, OnGetMarkTextHasTheLastWord) {
    TChartSeries s(nullptr);
    s.AddValue(4);
    s.Marks().Style = smsValue;
    // The handler gets the finished text by reference and may extend or replace it. It runs after
    // an item's own text has been chosen, as the second check shows.
    s.OnGetMarkText = [](TChartSeries&, int i, std::string& t) { t = "#" + std::to_string(i) + ":" + t; };
    EXPECT_EQ(BuildMarkText(s, 0), "#0:4");
    s.Marks().Items().GetItem(0).Text = {"x", "y"};
    // Lines of an item are joined with CR LF, whereas the multi-line styles put a single CR
    // between their parts.
    EXPECT_EQ(BuildMarkText(s, 0), "#0:x\r\ny");
}

// ---- the "Data" stream -----------------------------------------------------------------------
TEST(MarksData, CustomPositionsRoundTripThroughData) {
    TChartSeries s(nullptr);
    for (int i = 0; i < 3; ++i) s.AddValue(i * 10);
    TMemoryStream plain;
    s.WriteData(plain);
    // The first byte of the data holds flags. The position block is written only when some mark is
    // custom, as other positions are worked out again when drawing.
    EXPECT_EQ(plain.DataString()[0] & kDataMarkPositions, 0);  // nothing custom: no positions

    TSeriesMarkPosition p;
    TSeriesMarks::PlaceMark(p, 41, 20, 100, 50);
    p.Custom = true;
    p.ArrowStartFixed = true;
    s.Marks().Positions().SetPosition(1, p);
    TMemoryStream m;
    s.WriteData(m);
    EXPECT_NE(m.DataString()[0] & kDataMarkPositions, 0);
    // Writing leaves the stream at its end, so it has to be rewound before reading.
    m.SetPosition(0);
    TChartSeries r(nullptr);
    r.ReadData(m);
    // Only entry 1 was stored, yet three come back, one for each point. Entry 0 is now a real,
    // non-custom position where the writer had a gap.
    ASSERT_EQ(r.Marks().Positions().Count(), 3);
    const TSeriesMarkPosition& q = *r.Marks().Positions().GetPosition(1);
    EXPECT_EQ(q.TopLeft, (TPoint{80, 31}));
    EXPECT_EQ(q.Width, 41);
    EXPECT_EQ(q.Height, 20);
    EXPECT_TRUE(q.Custom);
    EXPECT_TRUE(q.ArrowStartFixed);
    EXPECT_EQ(q.ArrowEnd, (TPoint{100, 50}));
    EXPECT_FALSE(r.Marks().Positions().GetPosition(0)->Custom);
}

// ---- the "Items" stream ----------------------------------------------------------------------
TEST(MarksItemsStream, RoundTripThroughTheComponentStreamAndSurvivesClearPoints) {
    TChartSeries s(nullptr);
    s.SetName("Series1");
    for (int i = 0; i < 4; ++i) s.AddValue(i);
    TSeriesMarks& marks = s.Marks();
    marks.SetVisible(true);
    marks.Style = smsValue;
    marks.SetDrawEvery(2);
    marks.Angle = 90;
    marks.MultiLine = true;
    marks.TextAlign = taLeftJustify;
    marks.Margins().Left = 7;
    marks.Margins().Bottom = 0;
    marks.Margins().Units = maPixels;
    marks.Items().GetItem(2).Text = {"two", "lines"};
    marks.Items().GetItem(2).SetColor(clRed);
    marks.Items().GetItem(3).SetTransparent(true);  // entries 0 and 1 stay missing
    TMemoryStream m;
    WriteComponentToStream(s, m);
    // In the text form braces enclose a binary property, so this shows that the items travel as
    // one block and not as separate properties.
    EXPECT_NE(ObjectBinaryToText(m.DataString()).find("Items = {"), std::string::npos);
    m.SetPosition(0);
    TClassRegistry reg;
    reg.Register<TChartSeries>();
    TChartSeries r(nullptr);
    ReadComponentFromStream(m, reg, &r);

    TSeriesMarks& back = r.Marks();
    EXPECT_TRUE(back.GetVisible());
    EXPECT_EQ(back.Style, smsValue);
    EXPECT_EQ(back.GetDrawEvery(), 2);
    EXPECT_EQ(back.Angle, 90);
    EXPECT_TRUE(back.MultiLine);
    EXPECT_EQ(back.TextAlign, taLeftJustify);
    EXPECT_EQ(back.Margins().Left, 7);
    EXPECT_EQ(back.Margins().Right, 20);  // the marks' default horizontal margin, not stored
    EXPECT_EQ(back.Margins().Bottom, 0);
    EXPECT_EQ(back.Margins().Units, maPixels);
    // The count includes the two gaps. They were written as entries without properties and come
    // back as default items, so the indexes of 2 and 3 hold.
    ASSERT_EQ(back.Items().Count(), 4);
    EXPECT_EQ(back.Items().Existing(2)->Text, (std::vector<std::string>{"two", "lines"}));
    EXPECT_EQ(back.Items().Existing(2)->GetColor(), clRed);
    EXPECT_TRUE(back.Items().Existing(3)->GetTransparent());
    EXPECT_EQ(back.Items().Existing(0)->GetColor(), static_cast<TColor>(0xFF000018));  // made with defaults
    EXPECT_EQ(BuildMarkText(r, 2), "two\r\nlines");

    r.ClearPoints();  // items from the stream stay
    EXPECT_EQ(back.Items().Count(), 4);
    EXPECT_EQ(back.Items().Existing(2)->Text.size(), 2u);
}

TEST(MarksItemsStream, BytesFollowTheComponentStreamLayout) {
    // Read back by an independent reader of the layout.
    TChartSeries s(nullptr);
    TMarksItem& item = s.Marks().Items().GetItem(1);
    item.Text = {"a", "b"};
    item.SetTransparent(true);
    // 300 does not fit in one byte, so the writer has to choose a wider integer form.
    item.SetBevelWidth(300);
    // Creates an item with nothing but defaults. It is written like the gaps at 0 and 2, which is
    // why three of the four lines expected below are a dash.
    s.Marks().Items().GetItem(3);
    TMemoryStream m;
    s.Marks().WriteItems(m);
    std::string hex;
    // The unsigned type matters: a byte of 0x80 or more held as signed char would turn into a
    // negative int and print more than two digits.
    for (unsigned char c : m.DataString()) hex += Format("%.2x", {static_cast<int>(c)});
    const auto r =
        test::RunCommandWithInput(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/marks_items_oracle.py", hex);
    ASSERT_EQ(r.ExitCode, 0) << r.Out;
    EXPECT_EQ(r.Out, "-\nBevelWidth=300 Text='a\\r\\nb' Transparent=True\n-\n-\n");
}

TEST(MarksItemsStream, MalformedItemsAreAReadingError) {
    TClassRegistry reg;
    // The explicit length is needed in these strings, because a constructor from a plain literal
    // would stop at the first zero byte.
    const std::string empty("\x01\x00", 2);  // an entry with no properties
    struct Row {
        const char* name;
        std::string bytes;
        bool fails;
        // Shows how far reading got. A bad count leaves no items, since it is refused before any
        // are made. An error inside an entry keeps the items up to and including the one that
        // failed, so a caller catching the error may find a partly filled list.
        int itemsAfter;
    } rows[] = {
        {"no count", std::string("\x01\x00", 2), true, 0},
        {"negative count", std::string("\xff\xff\xff\xff", 4) + empty, true, 0},
        {"huge count", std::string("\xff\xff\xff\x7f", 4) + empty, true, 0},
        {"count beyond the bytes", std::string("\x03\x00\x00\x00", 4) + empty + empty, true, 0},
        {"truncated entry", std::string("\x02\x00\x00\x00", 4) + empty + std::string("\x01\x05", 2), true, 2},
        {"no list marker", std::string("\x01\x00\x00\x00", 4) + std::string("\x07\x00", 2), true, 1},
        {"zero", std::string("\x00\x00\x00\x00", 4), false, 0},
        {"two empty entries", std::string("\x02\x00\x00\x00", 4) + empty + empty, false, 2},
    };
    for (const Row& row : rows) {
        TChartSeries s(nullptr);
        TMemoryStream m(row.bytes);
        if (row.fails) EXPECT_THROW(s.Marks().ReadItems(m, reg), EReadError) << row.name;
        else EXPECT_NO_THROW(s.Marks().ReadItems(m, reg)) << row.name;
        // Checked after the failing rows too, so the state left behind by an exception is part of
        // what is tested.
        EXPECT_EQ(s.Marks().Items().Count(), row.itemsAfter) << row.name;
    }
}

}  // namespace
}  // namespace qmx
