/*
 * Checks the chart helper functions: hit tests, date-time steps, sorting through callbacks, field
 * and number text, the palette and hooks of the panel unit, and a few helpers that touch the
 * screen or the disk. Most tests run a table of cases through one function and print the failing
 * input. Settings such as the field separator, palette and hooks belong to a unit object, so a
 * test makes its own and leaves nothing behind for the next. The sorting tests compare the result
 * with a plain recursive version, and the drawing and cursor tests first make sure that a GUI
 * session exists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "charts/canvas/panel.h"
#include "charts/canvas/utilities.h"
#include "charts/canvas/panel/utilities_p.h"
#include "panel_test_files.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/components/component.h"
#include "platform/controls/forms.h"
#include "test_util/gui_test_env.h"
#include "platform/rtl/sysutils.h"

namespace qmx {
namespace {

// ---- hit tests ----------------------------------------------------------------------

TEST(ChartHitTests, LineToleranceIsOneBeyondTheGivenOne) {
    struct Case {
        TPoint p;
        TPoint a, b;
        // A point hits when its distance to the segment is at most this value plus 1. Negative
        // values are allowed, and then the end points still hit.
        int tolerance;
        bool near;
    };
    const Case cases[] = {
        {{5, 5}, {0, 0}, {10, 10}, 0, true},
        {{5, 7}, {0, 0}, {10, 10}, 0, false},  // 1.41 > 0 + 1
        {{5, 7}, {0, 0}, {10, 10}, 1, true},
        {{0, 0}, {0, 0}, {10, 10}, -5, true},  // an end point always hits
        {{10, 10}, {0, 0}, {10, 10}, -5, true},
        {{-1, -1}, {0, 0}, {10, 10}, 0, false},  // beyond the start: distance to it, 1.41
        {{-1, 0}, {0, 0}, {10, 10}, 0, true},  // distance 1
        {{12, 10}, {0, 0}, {10, 10}, 0, false},  // beyond the end: distance 2
        {{3, 4}, {0, 0}, {0, 0}, 3, false},  // both ends equal: distance 5 > 3 + 1
        {{3, 4}, {0, 0}, {0, 0}, 4, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPointNearSegment(c.p, c.a, c.b, c.tolerance), c.near) << c.p.X << "," << c.p.Y;
        // The two shorter forms take no tolerance, so they can be compared only with the rows
        // where it is 0.
        if (c.tolerance == 0) {
            EXPECT_EQ(IsPointOnLine(c.p, c.a, c.b), c.near);
            EXPECT_EQ(IsPointOnLineXY(c.p, c.a.X, c.a.Y, c.b.X, c.b.Y), c.near);
        }
    }
}

TEST(ChartHitTests, PolygonEvenOddWithHalfOpenRows) {
    const std::vector<TPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The third argument is the index of the last point, not a count, so -1 means no points and
    // nothing can be inside.
    EXPECT_FALSE(IsPointInPolygon({5, 5}, square, -1));
    EXPECT_FALSE(IsPointInPolygon({5, 5}, std::span<const TPoint>()));
    struct Case {
        TPoint p;
        bool in;
    };
    const Case cases[] = {
        {{5, 5}, true},   {{0, 5}, true},  // left edge: P.X < X of the edge is false there, right edge flips
        {{10, 5}, false}, {{5, 0}, true},  // top row belongs (P.Y >= Yi)
        {{5, 10}, false},  // bottom row does not (P.Y < Yj)
        {{-1, 5}, false}, {{11, 5}, false},
    };
    // Index 3 is the last of the four corners. The half-open rows let two polygons that share a
    // horizontal edge claim a point on it just once.
    for (const Case& c : cases) EXPECT_EQ(IsPointInPolygon(c.p, square, 3), c.in) << c.p.X << "," << c.p.Y;
    // A high index past the points is cut to the last point.
    EXPECT_TRUE(IsPointInPolygon({5, 5}, square, 10));

    // Self-crossing bow tie: even-odd leaves the crossing's sides in.
    const std::vector<TPoint> star{{0, 0}, {20, 20}, {20, 0}, {0, 20}};
    // Row 10 has edges to the right of x = 2 at 10, 20 and 10. Three is odd, so the point is
    // inside.
    EXPECT_TRUE(IsPointInPolygon({2, 10}, star));
    // In row 2 the edges to the right of x = 10 are at 20 and 18. Two is even, so this point in
    // the upper gap is outside.
    EXPECT_FALSE(IsPointInPolygon({10, 2}, star));
}

TEST(ChartHitTests, TrianglesAndEllipses) {
    // Upright triangle: base (0,10)-(10,10), apex (5,0).
    EXPECT_TRUE(IsPointInVertTriangle({5, 5}, 0, 10, 10, 0));
    // At height 2 the triangle spans only x from 4 to 6, so x = 1 misses although it lies within
    // the base's width.
    EXPECT_FALSE(IsPointInVertTriangle({1, 2}, 0, 10, 10, 0));
    // Lying triangle: base (0,0)-(0,10), apex (10,5).
    EXPECT_TRUE(IsPointInHorizTriangle({3, 5}, 0, 10, 0, 10));
    // Close to the apex, at x = 9, the triangle spans only y from 4.5 to 5.5.
    EXPECT_FALSE(IsPointInHorizTriangle({9, 1}, 0, 10, 0, 10));
    // The apex of an odd base is halved toward zero: (-3 + 0) div 2 = -1.
    EXPECT_TRUE(IsPointInTrianglePoints({-1, 1}, {-3, 0}, {-1, 9}, {0, 0}));

    struct Case {
        TPoint p;
        TRect r;
        bool in;
    };
    const Case cases[] = {
        {{5, 5}, {0, 0, 10, 10}, true},  {{10, 5}, {0, 0, 10, 10}, true},  // on the rim
        {{9, 9}, {0, 0, 10, 10}, false}, {{5, 5}, {5, 0, 5, 10}, false},  // width 0
        {{5, 5}, {5, 0, 6, 10}, false},  // width 1: a = 0
        {{20, 3}, {0, 0, 40, 6}, true},  {{20, 7}, {0, 0, 40, 6}, false},
    };
    // The corner case (9,9) lies 4 from the centre on both axes with radius 5: 0.64 + 0.64 = 1.28,
    // which is above 1 and so outside. Flat rectangles have no usable radius and never hit in
    // these rows.
    for (const Case& c : cases) EXPECT_EQ(IsPointInEllipse(c.p, c.r), c.in) << c.p.X << "," << c.p.Y;
}

// ---- date-time steps ----------------------------------------------------------------

TEST(ChartDateSteps, TableLookups) {
    // A value that is itself a step moves on to the following one and does not return itself.
    EXPECT_DOUBLE_EQ(NextLargerDateTimeStep(1.0), 2.0);
    EXPECT_DOUBLE_EQ(NextLargerDateTimeStep(0.5), 1.0);
    // Past the largest step the answer stays at one year, so a caller cannot step beyond 365.
    EXPECT_DOUBLE_EQ(NextLargerDateTimeStep(400), 365.0);
    EXPECT_DOUBLE_EQ(NextLargerDateTimeStep(182), 365.0);
    EXPECT_DOUBLE_EQ(NextLargerDateTimeStep(3.0 / 86400), 5.0 / 86400);
    EXPECT_DOUBLE_EQ(NextLargerDateTimeStep(0), 365.0);  // below the smallest step

    // The index is the position in the step table, which runs from one microsecond at 0 to one
    // year at 26.
    EXPECT_EQ(DateTimeStepIndex(1.0 / 24), 12);
    // The lookup wants an exact step. A value between one and two days gets the marker for no step
    // instead of a neighbour.
    EXPECT_EQ(DateTimeStepIndex(1.5), kNoDateTimeStep);
    EXPECT_EQ(DateTimeStepIndex(1.0), 16);
    EXPECT_EQ(DateTimeStepIndex(365.0), 26);
    EXPECT_EQ(DateTimeStepIndex(5.0 / 86400), 3);
    EXPECT_EQ(DateTimeStepIndex(1.0 / 86400000000.0), 0);

    TFormatSettings fs = TFormatSettings::Invariant();
    EXPECT_EQ(DefaultDateTimeFormat(2, fs), fs.ShortDateFormat);
    // The limit is exclusive: a step of exactly one day still uses the time format, and only
    // larger ones show the date.
    EXPECT_EQ(DefaultDateTimeFormat(1, fs), fs.ShortTimeFormat);
}

TEST(ChartDateSteps, RoundingToCalendarSteps) {
    // The fraction .75 is 18:00. It must be gone after rounding to a calendar step.
    const TDateTime march10 = EncodeDate(2010, 3, 10) + 0.75;
    struct Case {
        int step;
        TDateTime x, expected;
    };
    const Case cases[] = {
        {dtHalfMonth, march10, EncodeDate(2010, 3, 1)},
        {dtHalfMonth, EncodeDate(2010, 3, 20), EncodeDate(2010, 3, 15)},
        {dtOneYear, EncodeDate(2010, 7, 9) + 0.3, EncodeDate(2010, 1, 1)},
        {dtOneMonth, march10, EncodeDate(2010, 3, 1)},
        {dtSixMonths, march10, EncodeDate(2010, 3, 1)},
        {27, march10, EncodeDate(2010, 3, 10)},  // no step: the date, time dropped
        {dtOneDay, 10.5, 10},  // halves to even
        {dtOneDay, 11.5, 12},
        {dtTwoDays, 5, 4},  // round(2.5) = 2
        {dtThreeDays, 7.4, 6},
        {dtOneWeek, 10, 9},  // Mondays: 2, 9, 16
        {dtOneWeek, 12.6, 16},
        {dtOneHour, 10.3, 10.3},  // below a day: unchanged
        {dtHalfMonth, 0, 0},  // zero stays
    };
    // Month steps go back to the first of the month, even for half a year: 10 March gives 1 March,
    // not 1 January. Day steps round to the nearest multiple: 7.4 / 3 = 2.47 gives 2 * 3 = 6. For
    // weeks 12.6 lies 3.6 after Monday 9 but 3.4 before Monday 16, so it goes to 16.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(RoundDateToStep(c.step, c.x), c.expected) << c.step << " " << c.x;
}

TEST(ChartDateSteps, CalendarStepping) {
    struct Case {
        bool forward;
        int step;
        TDateTime from, to;
    };
    const Case cases[] = {
        {false, dtOneMonth, EncodeDate(2010, 3, 15), EncodeDate(2010, 2, 1)},
        {false, dtHalfMonth, EncodeDate(2010, 3, 1), EncodeDate(2010, 2, 15)},
        {false, dtHalfMonth, EncodeDate(2010, 3, 20), EncodeDate(2010, 3, 15)},
        {false, dtHalfMonth, EncodeDate(2010, 3, 15), EncodeDate(2010, 3, 1)},
        {true, dtHalfMonth, EncodeDate(2010, 3, 1), EncodeDate(2010, 3, 15)},
        {true, dtHalfMonth, EncodeDate(2010, 12, 15), EncodeDate(2011, 1, 1)},
        {true, dtOneMonth, EncodeDate(2010, 12, 31) + 0.5, EncodeDate(2011, 1, 1)},
        {false, dtThreeMonths, EncodeDate(2010, 2, 10), EncodeDate(2009, 11, 1)},
        {false, dtSixMonths, EncodeDate(2010, 6, 1), EncodeDate(2009, 12, 1)},
        {true, dtSixMonths, EncodeDate(2010, 9, 1), EncodeDate(2011, 3, 1)},
        {false, dtTwoMonths, EncodeDate(2010, 1, 1), EncodeDate(2009, 11, 1)},
        {true, dtOneYear, EncodeDate(2010, 5, 7), EncodeDate(2011, 5, 7)},
        {false, dtOneYear, EncodeDate(2010, 5, 7), EncodeDate(2009, 5, 7)},
        {true, dtOneYear, EncodeDate(2012, 2, 29), EncodeDate(2013, 2, 28)},  // no 29 February in 2013
    };
    for (const Case& c : cases) {
        TDateTime v = c.from;
        // Changes v in place. The first flag asks for calendar stepping and the last argument is
        // the step in days for plain arithmetic. One month back from 15 March is 1 February,
        // whereas the arithmetic form would subtract a fixed number of days.
        IncDecDateTimeStep(true, c.forward, v, c.step, DateTimeStep(c.step));
        EXPECT_DOUBLE_EQ(v, c.to) << c.step << (c.forward ? " fwd " : " back ") << c.from;
    }
    // Without calendar stepping, or for short steps: plain arithmetic.
    TDateTime v = EncodeDate(2010, 3, 15);
    // With the calendar flag off, a month is just the 30 days passed in.
    IncDecDateTimeStep(false, false, v, dtOneMonth, 30);
    EXPECT_DOUBLE_EQ(v, EncodeDate(2010, 3, 15) - 30);
    v = 100.25;
    // A one-day step adds the number even with the flag on, so the time of day, .25, is kept.
    IncDecDateTimeStep(true, true, v, dtOneDay, 1);
    EXPECT_DOUBLE_EQ(v, 101.25);
    // Dates outside the calendar fall back to arithmetic instead of failing.
    v = 1e9;
    // A billion days is far past the last year the calendar can encode.
    IncDecDateTimeStep(true, true, v, dtOneMonth, 30);
    EXPECT_DOUBLE_EQ(v, 1e9 + 30);
}

// ---- sorting ----------------------------------------------------------------------------

// The same partitioning in its plain recursive form.
void ReferenceSort(int l, int r, std::vector<std::pair<int, int>>& v) {
    // The pivot is remembered by its index m and not by its value, as a sort that sees its data
    // only through callbacks must do.
    int i = l, j = r, m = (l + r) >> 1;
    while (i < j) {
        while (v[i].first < v[m].first) ++i;
        while (v[m].first < v[j].first) --j;
        if (i < j) {
            std::swap(v[i], v[j]);
            // When the swap moves the pivot element, m has to follow it. Otherwise the rest of the
            // pass would compare against a different element.
            if (i == m) m = j;
            else if (j == m) m = i;
        }
        // Both ends step past the pair just handled. Without this two keys equal to the pivot
        // would stop both scans for good.
        if (i <= j) {
            ++i;
            --j;
        }
    }
    if (l < j) ReferenceSort(l, j, v);
    if (i < r) ReferenceSort(i, r, v);
}

TEST(ChartSort, SortsThroughCallbacksLikeTheRecursiveForm) {
    // A fixed seed gives the same inputs on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int n : {0, 1, 2, 3, 10, 257, 5000}) {
        // A range of 3 forces many equal keys, while 1000 gives mostly different ones in the short
        // inputs. The second member of a pair is its first position, which makes the order of
        // equal keys visible.
        for (int range : {3, 1000}) {
            std::vector<std::pair<int, int>> v(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k) v[static_cast<size_t>(k)] = {static_cast<int>(rng() % range), k};
            auto ref = v;
            if (n > 0) ReferenceSort(0, n - 1, ref);
            // For n = 0 the bounds are 0 and -1, an empty range in which neither callback may be
            // called with a valid index.
            SortWithCallbacks(
                0, n - 1, [&](int a, int b) { return v[a].first < v[b].first ? -1
                                                  : v[a].first > v[b].first  ? 1
                                                                             : 0; },
                [&](int a, int b) { std::swap(v[a], v[b]); });
            EXPECT_TRUE(std::is_sorted(v.begin(), v.end(), [](auto& a, auto& b) { return a.first < b.first; }));
            EXPECT_EQ(v, ref) << n;  // equal keys end in the same order too
        }
    }
}

TEST(ChartSort, DeepInputsAndABrokenCompareStayInBounds) {
    const int n = 200000;
    std::vector<int> v(n, 5);  // all equal
    // Every third element gets a falling value from 200000 down to 2, and the rest stay 5. This
    // mixes long runs of equal keys with reversed ones.
    for (int k = 0; k < n; k += 3) v[k] = n - k;
    SortWithCallbacks(
        0, n - 1, [&](int a, int b) { return v[a] - v[b]; }, [&](int a, int b) { std::swap(v[a], v[b]); });
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));

    // A compare that always says "less" must not run off the range.
    std::vector<int> w{3, 1, 2, 5, 4};
    SortWithCallbacks(
        0, 4, [](int, int) { return -1; },
        [&](int a, int b) {
            // The check is on the indexes alone. With such a compare no order is correct, so the
            // final content is not looked at.
            ASSERT_GE(a, 0);
            ASSERT_LE(b, 4);
            std::swap(w[a], w[b]);
        });
}

// ---- names and text ----------------------------------------------------------------------

TEST(ChartNames, UniqueComponentNameSkipsUsedNumbers) {
    TComponent owner(nullptr);
    auto* s1 = new TComponent(&owner);
    s1->SetName("Series1");
    auto* s2 = new TComponent(&owner);
    s2->SetName("series2");  // names compare without case
    // Numbers are tried from 1 upwards. Both 1 and 2 are taken, the second in spite of its
    // lower-case spelling.
    EXPECT_EQ(MakeUniqueComponentName(&owner, "Series"), "Series3");
    EXPECT_EQ(MakeUniqueComponentName(&owner, "Chart"), "Chart1");
    EXPECT_EQ(MakeUniqueComponentName(nullptr, "Series"), "Series1");
    // Deleting a component also takes it out of its owner, which frees the name for the last
    // check.
    delete s1;
    EXPECT_EQ(MakeUniqueComponentName(&owner, "Series"), "Series1");
}

TEST(ChartFields, CountAndGetFields) {
    struct Case {
        std::string text, sep;
        int count;
        std::vector<std::pair<int, std::string>> fields;
    };
    const Case cases[] = {
        {"a;b;c", ";", 3, {{1, "a"}, {2, "b"}, {3, "c"}, {0, ""}, {-1, ""}}},
        {"a;b", ";", 2, {{5, "b"}}},  // past the end: the last field
        {"", ";", 0, {{1, ""}}},
        {"a;;b", ";", 3, {{2, ""}, {3, "b"}}},
        {"abc", ";", 1, {{1, "abc"}, {4, "abc"}}},
        {"x::y::z", "::", 3, {{2, "y"}, {3, "z"}}},
        {"Horizontal\rBar", "\r", 2, {{1, "Horizontal"}, {2, "Bar"}}},
        {";", ";", 2, {{1, ""}, {2, ""}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountFieldsSep(c.text, c.sep), c.count) << c.text;
        // Fields count from 1. Index 0 and below give an empty text, while an index past the end
        // gives the last field.
        for (const auto& [i, f] : c.fields) EXPECT_EQ(GetFieldSep(c.text, i, c.sep), f) << c.text << " #" << i;
    }
    TChartPanelUnit unit;
    EXPECT_EQ(unit.FieldSeparator(), ";");
    EXPECT_EQ(unit.CountFields("a;b;c"), 3);
    EXPECT_EQ(unit.GetField("a;b;c", 2), "b");
    unit.SetFieldSeparator(",");
    // With the comma as separator the semicolon is ordinary text: the fields are "a;b" and "c".
    EXPECT_EQ(unit.GetField("a;b,c", 2), "c");
}

TEST(ChartText, SeparatorsReplaceCharAndSearch) {
    TFormatSettings pl = TFormatSettings::Invariant();
    pl.ThousandSeparator = ' ';
    pl.DecimalSeparator = ',';
    // The neutral form uses a comma for thousands and a point for decimals. One call goes from
    // there to the local characters, the other back.
    EXPECT_EQ(LocalizeNumberSeparators("#,##0.###", pl), "# ##0,###");
    EXPECT_EQ(NeutralizeNumberSeparators("# ##0,###", pl), "#,##0.###");
    TFormatSettings de = pl;
    de.ThousandSeparator = '.';  // the two swap places
    // Two plain replacements in a row would fail here: comma to point gives "#.##0.##", and point
    // to comma then turns both kinds into commas. The swap has to tell them apart.
    EXPECT_EQ(LocalizeNumberSeparators("#,##0.##", de), "#.##0,##");
    EXPECT_EQ(NeutralizeNumberSeparators("#.##0,##", de), "#,##0.##");
    TFormatSettings same = pl;
    same.ThousandSeparator = ',';
    // When both separators are the same character, the way back could not be told, so the text is
    // left as it is.
    EXPECT_EQ(LocalizeNumberSeparators("#,##0.#", same), "#,##0.#");
    EXPECT_EQ(NeutralizeNumberSeparators("#,##0.#", same), "#,##0.#");

    struct Case {
        std::string text;
        char ch, rep;
        std::string out;
    };
    const Case cases[] = {
        {"a-b-c", '-', '+', "a+b+c"}, {"a-b-c", '-', '\0', "abc"},
        {"a-b-c", '-', '-', "a-b-c"},  // equal characters: nothing changes
        {"", 'x', 'y', ""},           {"xxx", 'x', '\0', ""},
    };
    // A zero character as the replacement deletes the matches instead of writing a zero into the
    // text.
    for (const Case& c : cases) EXPECT_EQ(ReplaceChar(c.text, c.ch, c.rep), c.out) << c.text;

    // Positions count from 1, so 0 is free to mean not found. An empty search text matches at the
    // start.
    EXPECT_EQ(FindSubText("lo", "hello"), 4);
    EXPECT_EQ(FindSubText("x", "hello"), 0);
    EXPECT_EQ(FindSubText("", "hello"), 1);
    EXPECT_EQ(FormatInteger(-1234), "-1234");
}

// ---- palette and unit -------------------------------------------------------------------

TEST(ChartPalette, CyclesAndReplaces) {
    TChartPanelUnit unit;
    ASSERT_EQ(unit.Palette().size(), 20u);
    EXPECT_EQ(unit.PaletteColor(0), 0x0000FF);
    // The index wraps at the palette size: 21 mod 20 is 1.
    EXPECT_EQ(unit.PaletteColor(21), 0x008000);
    EXPECT_EQ(unit.PaletteColor(19), 0xA4A0A0);
    EXPECT_EQ(unit.PaletteColor(15), 0x000000);

    const TColor two[] = {0x111111, 0x222222};
    unit.SetPaletteColors(two);
    // With two colours index 3 wraps to 3 mod 2 = 1, the second one.
    EXPECT_EQ(unit.PaletteColor(3), 0x222222);
    const TColor one[] = {0x333333};
    unit.SetPaletteColors(one);  // a single colour brings the built-in table back
    EXPECT_EQ(unit.Palette().size(), 20u);
    // An empty list, like a single colour, restores the built-in table, so the palette is not left
    // empty and the wrap has a size to divide by.
    unit.SetPaletteColors({});
    EXPECT_EQ(unit.PaletteColor(1), 0x008000);
}

TEST(ChartPanelUnit, HooksDoNothingUntilInstalled) {
    TChartPanelUnit unit;
    TComponent c(nullptr);
    // Without a hook the control is left alone, and the text below comes back unchanged.
    unit.ApplyControlHook(c);
    EXPECT_EQ(unit.CallStringHook("Edit"), "Edit");
    int calls = 0;
    unit.ControlHook = [&](TComponent&) { ++calls; };
    unit.StringHook = [](std::string_view s) { return "[" + std::string(s) + "]"; };
    unit.ApplyControlHook(c);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(unit.CallStringHook("Edit"), "[Edit]");
}

TEST(ChartPanelUnit, HandCursorIsRegisteredUntilTheUnitGoes) {
    test::EnsureGuiSession();
    // The application must outlive the unit, which takes its cursor off this screen when it goes.
    TApplication app;
    {
        TChartPanelUnit unit;
        // The picture file does not exist. The cursor number must be registered all the same.
        unit.RegisterHandCursor(app.Screen(), "/nonexistent/hand.png");
        EXPECT_TRUE(app.Screen().HasCursor(crChartHand));
    }
    EXPECT_FALSE(app.Screen().HasCursor(crChartHand));
}

// ---- platform-facing ----------------------------------------------------------------------

TEST(ChartCheckBox, DrawsFrameAndMark) {
    test::EnsureGuiSession();
    for (bool isCheckBox : {true, false}) {
        TBitmap off(30, 30), on(30, 30);
        // The box starts at 5 and is 13 wide, so it covers 5 to 17 and its middle is 5 + 6 = 11.
        DrawCheckBoxFrame(5, 5, off.Canvas(), false, isCheckBox);
        DrawCheckBoxFrame(5, 5, on.Canvas(), true, isCheckBox);
        // The mark sits at the middle; nothing is drawn outside the 13 x 13 box.
        EXPECT_EQ(ColorToRGB(off.GetPixel(11, 11)), ColorToRGB(clWindow)) << isCheckBox;
        EXPECT_EQ(ColorToRGB(on.GetPixel(11, 11)), ColorToRGB(clWindowText)) << isCheckBox;
        // One point before the corner, one just right of the box and one just below it. They must
        // keep the white of a new bitmap.
        for (TPoint p : {TPoint{4, 4}, TPoint{18, 11}, TPoint{11, 18}}) {
            EXPECT_EQ(on.GetPixel(p.X, p.Y), 0xFFFFFF) << isCheckBox << " " << p.X << "," << p.Y;
        }
    }
}

TEST(ChartClassBitmaps, NamedLikeTheClassOrItsParent) {
    test::TPanelTempDir dir;
    ForceDirectories(dir.Path("a"));
    ForceDirectories(dir.Path("b"));
    {
        TBitmap parent(3, 2);
        // The only readable picture carries the parent class's name and lies in the second folder,
        // so finding it takes both fallbacks. Its odd size of 3 by 2 identifies it later.
        parent.SaveToFile(dir.Path("b/TPersistent.bmp"));
        std::string junk = "not a bitmap";
        WriteFileBytesAtomic(dir.Path("a/TPlotExportData.bmp"), junk);  // skipped: does not load
    }
    TClassBitmapLibrary lib({dir.Path("a"), dir.Path("b")});
    TPlotExportData object;
    TBitmap bmp;
    // A file that does not load counts as not found, so the search goes on from the object's own
    // class name to its parent's.
    EXPECT_TRUE(lib.LoadClassBitmap(object, bmp));
    EXPECT_EQ(bmp.GetWidth(), 3);
    EXPECT_EQ(bmp.GetHeight(), 2);

    TBitmap untouched(7, 7);
    // A failed lookup must leave the caller's bitmap as it was, here 7 wide.
    EXPECT_FALSE(lib.LoadBitmapForClassNames(untouched, "TMissing", "TAlsoMissing"));
    EXPECT_EQ(untouched.GetWidth(), 7);
    // Names that could leave the folders are never looked up.
    EXPECT_FALSE(lib.LoadBitmapForClassNames(untouched, "../b/TPersistent", ""));
    // The length of a name is limited too: 256 characters are refused.
    EXPECT_FALSE(lib.LoadBitmapForClassNames(untouched, std::string(256, 'T'), ""));
}

TEST(ChartShellOpen, OnlyWebAddressesAreHandedOn) {
    EXPECT_FALSE(ShellOpen("/bin/sh"));
    EXPECT_FALSE(ShellOpen("file:///etc/passwd"));
    // A web address is refused as well when it is too long, here 320 characters. All three calls
    // return false, so running the test opens nothing.
    EXPECT_FALSE(ShellOpen("https://example.com/" + std::string(300, 'a')));
}

}  // namespace
}  // namespace qmx
