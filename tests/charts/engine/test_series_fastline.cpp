// The fast line series: its settings and stream, the calls its drawing makes
// on a recording canvas (column decimation, null treatments, stairs), the
// decimation of many points against a numpy oracle, margins, colours, the
// mouse, and a point added with AutoRepaint off, on a recording chart and on
// a chart panel shown as a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "charts/canvas/panel.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "engine_test_chart.h"
#include "platform/components/component_stream.h"
#include "platform/controls/forms.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/recording_canvas.h"
#include "platform/rtl/streams.h"
#include "series_test_chart.h"
#include "test_util/gui_test_env.h"
#include "test_util/object_text.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

// The series' chart as far as a series sees it, as the fast line tests
// want it: no depth order, texts one pixel a character.
class TChartStub : public test::TSeriesTestChart {
public:
    TChartStub() {
        DepthOrder = false;
        CharWidth = 1;
    }
};

// A chart drawing on a recording canvas: X 0..500 over pixels 100..600 and
// Y 0..400 over pixels 450..50, one unit per pixel.
class TRecordingChart : public TChartStub {
public:
    // The scales are set from Plot after Project(), and the log is cleared last so that no set-up
    // call shows up in a test's expected list. Pixel rows grow downwards, so Y 20 lands on row 450
    // - 20 = 430.
    TRecordingChart() {
        Project();
        test::ScaleAxis(Bottom, 0, 500, Plot.Left, Plot.Right);
        test::ScaleAxis(Left, 0, 400, Plot.Top, Plot.Bottom);
        Rec.Clear();
    }
    // The pen moves and lines recorded, one per line.
    std::vector<std::string> Moves() const {
        // Pen selections and other calls drop out here, and the order of the moves and lines is
        // kept, so a test compares the path of the pen alone.
        std::vector<std::string> out;
        for (const std::string& line : Rec.Log())
            if (line.starts_with("MoveTo ") || line.starts_with("LineTo ")) out.push_back(line);
        return out;
    }
};

// A fast line on a recording chart, drawn by a pass over its visible points.
struct TDrawn {
    // The chart is declared before the series, so it is built first and destroyed last. The
    // destructor still detaches the series, so neither holds on to the other while they go.
    TRecordingChart Chart;
    TFastLineSeries Series;
    TDrawn() { Series.SetParentChart(&Chart); }
    ~TDrawn() { Series.SetParentChart(nullptr); }
    std::vector<std::string> Draw() {
        Chart.Rec.Clear();
        // The range must be computed before drawing, because the pass works from FirstVisibleIndex
        // and LastVisibleIndex. Clearing the log first means a second Draw on the same object
        // returns its own calls and not those of the pass before.
        Series.CalcVisiblePointRange();
        Series.DrawVisiblePoints();
        return Chart.Moves();
    }
};

// A newline after each line, the last one included, gives the same form as the oracle script's
// output, so the two can be compared as whole strings.
std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// ---- settings and stream --------------------------------------------------------------------
TEST(FastLine, DefaultsAndTheirStream) {
    TFastLineSeries s;
    EXPECT_TRUE(s.GetAutoRepaint());
    EXPECT_TRUE(s.GetDrawAllPoints());
    EXPECT_EQ(s.GetDrawAllPointsStyle(), daFirst);
    EXPECT_TRUE(s.GetIgnoreNulls());
    EXPECT_FALSE(s.GetInvertedStairs());
    EXPECT_FALSE(s.GetStairs());
    EXPECT_EQ(s.GetTreatNulls(), tnIgnore);
    EXPECT_TRUE(s.KeepEdgePoints);
    EXPECT_FALSE(s.SinglePointAllowed);
    EXPECT_EQ(s.EditorClassName(), "TFastLineSeriesEditor");

    s.SetName("FastLine1");
    const std::string plain = test::ObjectTextOf(s);
    // These are substring searches, so one word can cover two properties: "DrawAllPoints" would
    // also find DrawAllPointsStyle, and "Stairs" would also find InvertedStairs. A property left
    // at its default must not appear in the text.
    for (const char* absent : {"AutoRepaint", "DrawAllPoints", "IgnoreNulls", "InvertedStairs", "Stairs", "TreatNulls"})
        EXPECT_EQ(plain.find(absent), std::string::npos) << absent << "\n" << plain;
}

TEST(FastLine, SettingsRoundTripThroughTheComponentStream) {
    TFastLineSeries s;
    s.SetName("FastLine1");
    // Each value set here differs from the default checked in the test above. Defaults are not
    // written, so a property left at its default would look right after reading even if the stream
    // had lost it.
    s.SetAutoRepaint(false);
    s.SetDrawAllPoints(false);
    s.SetDrawAllPointsStyle(daMinMax);
    s.SetIgnoreNulls(false);
    s.SetInvertedStairs(true);
    s.SetStairs(true);
    s.SetTreatNulls(tnDontPaint);
    s.LinePen().SetWidth(3);
    const std::string text = test::ObjectTextOf(s);
    for (const char* line :
         {"AutoRepaint = False", "DrawAllPoints = False", "DrawAllPointsStyle = daMinMax", "IgnoreNulls = False",
          "InvertedStairs = True", "Stairs = True", "TreatNulls = tnDontPaint", "LinePen.Width = 3"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    TMemoryStream m;
    WriteComponentToStream(s, m);
    // Writing leaves the position at the end of the stream, so it has to go back to the start
    // before reading. The registry then supplies the class for the name found in the stream, and
    // the unique_ptr owns the object that comes back.
    m.SetPosition(0);
    TClassRegistry reg;
    reg.Register<TFastLineSeries>();
    std::unique_ptr<TFastLineSeries> r(static_cast<TFastLineSeries*>(ReadComponentFromStream(m, reg)));
    EXPECT_FALSE(r->GetAutoRepaint());
    EXPECT_FALSE(r->GetDrawAllPoints());
    EXPECT_EQ(r->GetDrawAllPointsStyle(), daMinMax);
    EXPECT_FALSE(r->GetIgnoreNulls());
    EXPECT_TRUE(r->GetInvertedStairs());
    EXPECT_TRUE(r->GetStairs());
    EXPECT_EQ(r->GetTreatNulls(), tnDontPaint);
    EXPECT_EQ(r->LinePen().GetWidth(), 3);
}

TEST(FastLine, SettersRepaintOnlyOnChangeAndAutoRepaintNever) {
    TRecordingChart chart;
    TFastLineSeries s;
    s.SetParentChart(&chart);
    // Counting starts after the series is attached, so whatever attaching causes stays out of it.
    // The next four setters repeat the values already held; SetAutoRepaint(false) is a real
    // change, yet it must not invalidate either.
    chart.Invalidations = 0;
    s.SetDrawAllPoints(true);
    s.SetDrawAllPointsStyle(daFirst);
    s.SetTreatNulls(tnIgnore);
    s.SetStairs(false);
    s.SetAutoRepaint(false);
    EXPECT_EQ(chart.Invalidations, 0);
    // Six real changes give six invalidations, although AutoRepaint is already off. That switch
    // concerns added points and does not silence the setters.
    s.SetDrawAllPoints(false);
    s.SetDrawAllPointsStyle(daMinMax);
    s.SetIgnoreNulls(false);
    s.SetInvertedStairs(true);
    s.SetStairs(true);
    s.SetTreatNulls(tnSkip);
    EXPECT_EQ(chart.Invalidations, 6);
    s.SetParentChart(nullptr);
}

TEST(FastLine, AssignCopiesAllButTheColumnStyle) {
    TFastLineSeries a, b;
    a.SetAutoRepaint(false);
    a.SetDrawAllPoints(false);
    // This is the one setting that Assign leaves behind: b still reports daFirst, its own default,
    // although a holds daMinMax. The other six settings changed here must arrive.
    a.SetDrawAllPointsStyle(daMinMax);
    a.SetIgnoreNulls(false);
    a.SetInvertedStairs(true);
    a.SetStairs(true);
    a.SetTreatNulls(tnSkip);
    b.Assign(a);
    EXPECT_FALSE(b.GetAutoRepaint());
    EXPECT_FALSE(b.GetDrawAllPoints());
    EXPECT_EQ(b.GetDrawAllPointsStyle(), daFirst);
    EXPECT_FALSE(b.GetIgnoreNulls());
    EXPECT_TRUE(b.GetInvertedStairs());
    EXPECT_TRUE(b.GetStairs());
    EXPECT_EQ(b.GetTreatNulls(), tnSkip);
}

TEST(FastLine, LinePenAndSeriesColorStayEqual) {
    TRecordingChart chart;
    TFastLineSeries s;
    s.SetParentChart(&chart);
    // The chart's choice reaches the pen and stays a default.
    EXPECT_EQ(s.LinePen().GetColor(), clGreen);
    EXPECT_EQ(s.GetStoredSeriesColor(), clDefault);
    // The link works in both directions. A colour set on the series goes to the pen, one set on
    // the pen comes back as the series colour, and SetPen takes the same route while also carrying
    // the width over.
    s.SetSeriesColor(clBlue);
    EXPECT_EQ(s.LinePen().GetColor(), clBlue);
    s.LinePen().SetColor(clMaroon);
    EXPECT_EQ(s.GetSeriesColor(), clMaroon);
    TChartPen pen;
    pen.SetColor(clNavy);
    pen.SetWidth(2);
    s.SetPen(&pen);
    EXPECT_EQ(s.GetSeriesColor(), clNavy);
    EXPECT_EQ(s.LinePen().GetWidth(), 2);
    s.SetParentChart(nullptr);

    // Another pen setting leaves the colour a default, so a chart still
    // chooses it.
    TFastLineSeries t;
    // Width and style changes also notify the series, but they must not be taken for a choice of
    // colour. If they were, the stored colour would stop being clDefault and the chart would no
    // longer hand out clGreen on attaching.
    t.LinePen().SetWidth(3);
    t.LinePen().SetStyle(psDash);
    EXPECT_EQ(t.GetStoredSeriesColor(), clDefault);
    t.SetParentChart(&chart);
    EXPECT_EQ(t.GetSeriesColor(), clGreen);
    EXPECT_EQ(t.LinePen().GetColor(), clGreen);
    t.SetParentChart(nullptr);
}

TEST(FastLine, PenWidthWidensEveryAxisMargin) {
    // The expected margins fit half the width, with a tie rounded to the even number, plus one:
    // width 1 gives 0 + 1, width 3 gives 2 + 1, width 4 gives 2 + 1 and width 10 gives 5 + 1.
    // Width 1 would expose rounding ties up, and width 3 would expose truncation.
    const struct { int Width, Margin; } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 3}, {10, 6}};
    for (const auto& c : cases) {
        TFastLineSeries s;
        s.LinePen().SetWidth(c.Width);
        // Starting from -1, which is no valid result here, shows up a margin that the call fails
        // to set.
        int l = -1, r = -1, t = -1, b = -1;
        s.GetHorizMargins(l, r);
        s.GetVertMargins(t, b);
        EXPECT_EQ(l, c.Margin) << "width " << c.Width;
        EXPECT_EQ(r, c.Margin) << "width " << c.Width;
        EXPECT_EQ(t, c.Margin) << "width " << c.Width;
        EXPECT_EQ(b, c.Margin) << "width " << c.Width;
    }
}

TEST(FastLine, AMarkSitsAboveItsPointByTheCallout) {
    TFastLineSeries s;
    s.AddPointXY(1, 1);
    // The box and the arrow's end rise by length plus distance, 10 + 3 = 13, so 100 becomes 87 and
    // 110 becomes 97. The arrow's start rises by the distance alone, from 120 to 117. The X values
    // stay as they were.
    s.Marks().GetCallout()->SetLength(10);
    s.Marks().GetCallout()->SetDistance(3);
    TSeriesMarkPosition p;
    p.TopLeft = {50, 100};
    p.ArrowStart = {60, 120};
    p.ArrowEnd = {60, 110};
    s.DrawPointMark(0, "1", p);
    const TSeriesMarkPosition* stored = s.Marks().Positions().GetPosition(0);
    // A null result must stop the test here, because the lines below read through the pointer.
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->TopLeft, (TPoint{50, 87}));
    EXPECT_EQ(stored->ArrowEnd, (TPoint{60, 97}));
    EXPECT_EQ(stored->ArrowStart, (TPoint{60, 117}));
}

TEST(FastLine, GallerySubTypes) {
    TFastLineSeries s;
    std::vector<std::string> names;
    s.AddGallerySubTypes([&](const std::string& n) { names.push_back(n); });
    EXPECT_EQ(names, (std::vector<std::string>{"Normal", "Marks", "Dotted", "Stairs"}));
    // The number passed is the position in the list of names above, so 1 is Marks, 2 is Dotted and
    // 3 is Stairs. Reordering the names means changing these numbers too.
    s.ApplyGallerySubType(1);
    EXPECT_TRUE(s.Marks().GetVisible());
    s.ApplyGallerySubType(2);
    EXPECT_TRUE(s.LinePen().GetSmallDots());
    s.ApplyGallerySubType(3);
    EXPECT_TRUE(s.GetStairs());
}

// ---- drawing --------------------------------------------------------------------------------
// Points in chart units; a null point is written with null = true. Pixels:
// X + 100, 450 - Y.
struct TPt {
    double X, Y;
    bool Null = false;
};

// Rows of the table fill these fields by position. Three of the flags are neighbouring bools, so
// two swapped values in a row would still compile and quietly test something else; a new field
// belongs where no existing row shifts.
struct DrawCase {
    const char* What;
    std::vector<TPt> Points;
    bool DrawAll = true;
    TDrawAllPointsStyle Style = daFirst;
    TTreatNullsStyle Nulls = tnIgnore;
    bool Stairs = false, Inverted = false;
    bool IgnoreNulls = true;
    std::vector<std::string> Expected;
};

// Each row is drawn by a fresh chart and series, and the complete list of pen moves and lines is
// compared, order included. An extra move that leaves no ink therefore fails a row just as a wrong
// line does.
TEST(FastLineDrawing, CallsOfAPass) {
    // In the daMinMax rows, Y 20, 90, 5 and 60 of column 110 fall on rows 430, 360, 445 and 390.
    // The pass joins the first at 430, moves to the largest, 445, and draws to the smallest, 360.
    // The next line starts from there. With tnSkip the null point takes the pen's own position,
    // hence the repeated "MoveTo 100 450", and the following line spans the gap. With tnDontPaint
    // both the null point and its successor are moved to, so drawing resumes one point later.
    const DrawCase cases[] = {
        {"every point joined",
         {{0, 0}, {10, 20}, {20, 10}},
         true,
         daFirst,
         tnIgnore,
         false,
         false,
         true,
         {"MoveTo 100 450", "LineTo 110 430", "LineTo 120 440"}},
        {"the same pixel twice draws nothing",
         {{0, 0}, {10, 20}, {10.2, 20.2}, {20, 10}},
         true,
         daFirst,
         tnIgnore,
         false,
         false,
         true,
         {"MoveTo 100 450", "LineTo 110 430", "LineTo 120 440"}},
        {"same column, other row: joined when drawing all",
         {{0, 0}, {10, 20}, {10, 30}, {20, 10}},
         true,
         daFirst,
         tnIgnore,
         false,
         false,
         true,
         {"MoveTo 100 450", "LineTo 110 430", "LineTo 110 420", "LineTo 120 440"}},
        {"daFirst joins only the first point of a column",
         {{0, 0}, {10, 20}, {10.1, 90}, {10.2, 5}, {10.3, 60}, {20, 10}},
         false,
         daFirst,
         tnIgnore,
         false,
         false,
         true,
         {"MoveTo 100 450", "LineTo 110 430", "LineTo 120 440"}},
        {"daMinMax draws a column from its largest to its smallest row",
         {{0, 0}, {10, 20}, {10.1, 90}, {10.2, 5}, {10.3, 60}, {20, 10}},
         false,
         daMinMax,
         tnIgnore,
         false,
         false,
         true,
         {"MoveTo 100 450", "LineTo 110 430", "MoveTo 110 445", "LineTo 110 360", "LineTo 120 440"}},
        {"daMinMax draws the last column too",
         {{0, 0}, {10, 20}, {10.1, 90}, {10.2, 5}},
         false,
         daMinMax,
         tnIgnore,
         false,
         false,
         true,
         {"MoveTo 100 450", "LineTo 110 430", "MoveTo 110 445", "LineTo 110 360"}},
        {"tnIgnore draws a null point at its value",
         {{0, 0}, {10, 20, true}, {20, 10}},
         true,
         daFirst,
         tnIgnore,
         false,
         false,
         true,
         {"MoveTo 100 450", "LineTo 110 430", "LineTo 120 440"}},
        {"IgnoreNulls off does not change the drawing",
         {{0, 0}, {10, 20, true}, {20, 10}},
         true,
         daFirst,
         tnIgnore,
         false,
         false,
         false,
         {"MoveTo 100 450", "LineTo 110 430", "LineTo 120 440"}},
        {"tnSkip joins over a null point",
         {{0, 0}, {10, 20, true}, {20, 10}},
         true,
         daFirst,
         tnSkip,
         false,
         false,
         true,
         {"MoveTo 100 450", "MoveTo 100 450", "LineTo 120 440"}},
        {"tnDontPaint moves over a null point and does not join the next",
         {{0, 0}, {10, 20, true}, {20, 10}, {30, 30}},
         true,
         daFirst,
         tnDontPaint,
         false,
         false,
         true,
         {"MoveTo 100 450", "MoveTo 110 430", "MoveTo 120 440", "LineTo 130 420"}},
        {"stairs go along first",
         {{0, 0}, {10, 20}},
         true,
         daFirst,
         tnIgnore,
         true,
         false,
         true,
         {"MoveTo 100 450", "LineTo 110 450", "LineTo 110 430"}},
        {"inverted stairs go up first",
         {{0, 0}, {10, 20}},
         true,
         daFirst,
         tnIgnore,
         true,
         true,
         true,
         {"MoveTo 100 450", "LineTo 100 430", "LineTo 110 430"}},
    };
    for (const DrawCase& c : cases) {
        TDrawn d;
        TFastLineSeries& s = d.Series;
        for (const TPt& p : c.Points) {
            // The null point keeps its coordinates, which is why tnIgnore can still draw it at its
            // value and tnDontPaint can move to its pixel.
            if (p.Null) s.AddNullPointXY(p.X, p.Y);
            else s.AddPointXY(p.X, p.Y);
        }
        s.SetDrawAllPoints(c.DrawAll);
        s.SetDrawAllPointsStyle(c.Style);
        s.SetTreatNulls(c.Nulls);
        s.SetStairs(c.Stairs);
        s.SetInvertedStairs(c.Inverted);
        s.SetIgnoreNulls(c.IgnoreNulls);
        EXPECT_EQ(Join(d.Draw()), Join(c.Expected)) << c.What;
    }
}

TEST(FastLineDrawing, AThousandPointsInOneColumn) {
    for (TDrawAllPointsStyle style : {daFirst, daMinMax}) {
        TDrawn d;
        d.Series.AddPointXY(0, 0);
        // The largest offset is 999 * 0.0004 = 0.3996, so all thousand points stay in pixel column
        // 110. Y runs through 100..149 again and again, which gives rows 350 down to 301, and the
        // first point lies on row 350.
        for (int i = 0; i < 1000; ++i) d.Series.AddPointXY(10 + i * 0.0004, 100 + i % 50);
        d.Series.AddPointXY(20, 10);
        d.Series.SetDrawAllPoints(false);
        d.Series.SetDrawAllPointsStyle(style);
        // For daMinMax the first point is also the one with the largest row, yet the move to 110
        // 350 is still recorded although the pen is already there. The thousand points come down
        // to three calls, and to a single one for daFirst.
        const std::vector<std::string> expected = style == daFirst
            ? std::vector<std::string>{"MoveTo 100 450", "LineTo 110 350", "LineTo 120 440"}
            : std::vector<std::string>{"MoveTo 100 450", "LineTo 110 350", "MoveTo 110 350", "LineTo 110 301",
                                       "LineTo 120 440"};
        EXPECT_EQ(Join(d.Draw()), Join(expected)) << (style == daFirst ? "daFirst" : "daMinMax");
    }
}

TEST(FastLineDrawing, AZoomedPassStartsFromThePointBeforeTheFirstVisible) {
    TDrawn d;
    for (int i = 0; i <= 10; ++i) d.Series.AddPointXY(i * 100, i * 10);
    // X 250..500 over the 500 pixels: two pixels a unit.
    test::ScaleAxis(d.Chart.Bottom, 250, 500, 100, 600);
    // The first visible point is number 3, X 300, at 100 + 50 * 2 = 200. The pen has to start at
    // point 2, X 200, which falls on pixel 100 - 50 * 2 = 0, left of the plot. Without it the line
    // would begin inside the plot instead of entering from its edge.
    const std::vector<std::string> moves = d.Draw();
    EXPECT_EQ(d.Series.FirstVisibleIndex, 3);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.front(), "MoveTo 0 430");  // point 2 at X 200
    EXPECT_EQ(moves[1], "LineTo 200 420");
}

TEST(FastLineDrawing, PenOnceAndNoBrush) {
    TDrawn d;
    d.Series.LinePen().SetWidth(2);
    d.Series.SetSeriesColor(clRed);
    for (int i = 0; i < 100; ++i) d.Series.AddPointXY(i, i);
    d.Chart.Rec.Clear();
    d.Series.CalcVisiblePointRange();
    d.Series.DrawVisiblePoints();
    // The pen is selected once for the whole pass and not once per segment. The colour reads
    // $0000FF because a TColor holds red in its lowest byte. At one unit per pixel no two of the
    // 100 points share a pixel, so 99 lines follow the first move.
    EXPECT_EQ(d.Chart.Rec.Recorder().Calls("SelectPen").size(), 1u) << d.Chart.Rec.Text();
    EXPECT_NE(d.Chart.Rec.Recorder().Calls("SelectPen").front().find("width=2 color=$0000FF"), std::string::npos)
        << d.Chart.Rec.Recorder().Calls("SelectPen").front();
    EXPECT_EQ(d.Chart.Rec.Recorder().Calls("LineTo").size(), 99u);
}

TEST(FastLineDrawing, NothingVisibleDrawsNothing) {
    TDrawn d;
    EXPECT_TRUE(d.Draw().empty());
    d.Series.AddPointXY(1000, 1);  // beyond the axis
    d.Series.AddPointXY(1100, 1);
    // The value -1 in both indices marks an empty range. The pass has to stop on it before using
    // either one as an index, even though the series now holds points.
    d.Series.FirstVisibleIndex = d.Series.LastVisibleIndex = -1;
    d.Series.DrawVisiblePoints();
    EXPECT_TRUE(d.Chart.Moves().empty());
}

TEST(FastLineDrawing, LegendSymbolIsALineAcrossTheMiddle) {
    TDrawn d;
    d.Chart.Rec.Clear();
    // The index -1 names no point, and the series is empty here, so the symbol must not depend on
    // point data. The middle row is (20 + 31) / 2 = 25 after the fraction is dropped.
    d.Series.DrawLegendSymbol(-1, Rect(10, 20, 30, 31));
    EXPECT_EQ(Join(d.Chart.Moves()), Join({"MoveTo 10 25", "LineTo 30 25"}));
}

// ---- decimation against numpy ---------------------------------------------------------------
// Many points per pixel column, a few columns skipped and some of one point,
// on axes whose scale has no round number of pixels per unit; the drawing
// recorded must be numpy's per-column first, minimum and maximum.
TEST(FastLineDecimation, AgreesWithNumpysColumns) {
    std::mt19937 rng(16);
    std::uniform_real_distribution<double> step(0, 0.05), jump(0, 1), noise(-40, 40);
    TDrawn d;
    // These ranges give 500 / 520.75, about 0.96 pixels a unit across, and 400 / 401 down. Points
    // therefore fall at odd fractions of a pixel, where a difference in rounding between the pass
    // and the oracle would show.
    test::ScaleAxis(d.Chart.Bottom, -3.25, 517.5, 100, 600);
    test::ScaleAxis(d.Chart.Left, -113.7, 287.3, 50, 450);
    std::ostringstream in;
    // Seventeen significant digits bring a double back unchanged from text. With fewer, a point
    // close to a column's edge could land in another column in the oracle than in the series.
    in.precision(17);
    in << -3.25 << " " << 517.5 << " " << 100 << " " << 600 << " " << -113.7 << " " << 287.3 << " " << 50 << " " << 450
       << "\n";
    double x = -3.25, y = 0;
    std::vector<std::pair<double, double>> pts;
    // Steps average about 0.04 units, so the range takes roughly 13000 points, some 26 to a
    // column. The step comes before the test of the loop, so the last point lies at or beyond the
    // end of the axis.
    while (x < 517.5) {
        // Mostly small steps; now and then a jump over columns.
        x += jump(rng) < 0.01 ? 3 * jump(rng) : step(rng);
        // Small noise moves Y on, and about one step in fifty adds a spike of up to 80 units. The
        // clamp keeps the values within the axis range.
        y = std::clamp(y + noise(rng) * 0.1 + (jump(rng) < 0.02 ? noise(rng) * 2 : 0), -113.7, 287.3);
        pts.emplace_back(x, y);
    }
    for (const auto& [px, py] : pts) {
        d.Series.AddPointXY(px, py);
        in << px << " " << py << "\n";
    }
    ASSERT_GT(pts.size(), 10000u);
    d.Series.SetDrawAllPoints(false);
    // Every point, so the oracle and the pass start at the same point.
    d.Series.SearchVisibleRange = false;
    for (const char* mode : {"daFirst", "daMinMax"}) {
        d.Series.SetDrawAllPointsStyle(std::string(mode) == "daFirst" ? daFirst : daMinMax);
        const std::string drawn = Join(d.Draw());
        // The script gets the mode as its argument, and the axes and points on its standard input.
        // Its exit code is checked first, so a script that fails shows its own output instead of a
        // long mismatch of drawing calls.
        const auto r = test::RunCommandWithInput(
            std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/fastline_oracle.py " + mode, in.str());
        ASSERT_EQ(r.ExitCode, 0) << r.Out;
        EXPECT_EQ(drawn, r.Out) << mode;
        // The pass stays within the columns: at most three calls a column.
        EXPECT_LT(std::count(drawn.begin(), drawn.end(), '\n'), 3 * 501 + 1) << mode;
    }
}

// A pass over X values known in order finds each column's run of points by
// a search; it must draw what the point-by-point pass draws, with nulls of
// every treatment, NaN values and inverted axes.
TEST(FastLineDecimation, ColumnRunsDrawWhatThePointByPointPassDraws) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    for (int round = 0; round < 60; ++round) {
        TDrawn fast, slow;
        // The remainders vary independently. Null treatment and column style run through their six
        // combinations in six rounds, X is inverted in one round of five and Y in one of seven.
        // Both axes are inverted together in rounds 16 and 51.
        const TTreatNullsStyle nulls = static_cast<TTreatNullsStyle>(round % 3);
        const TDrawAllPointsStyle style = round % 2 ? daMinMax : daFirst;
        const bool invertX = round % 5 == 1, invertY = round % 7 == 2;
        double x = 0;
        for (int i = 0; i < 3000; ++i) {
            // X does not decrease, as the search needs, and about one step in twenty may jump over
            // columns. The average step is near 0.1, so 3000 points span about 300 units, or some
            // six points for each of the 500 pixel columns.
            x += u(rng) < 0.05 ? 2 * u(rng) : 0.1 * u(rng);
            const double y = u(rng) < 0.01 ? std::nan("") : 400 * u(rng);
            // The random numbers are drawn outside the inner loop, so both series receive the same
            // values. A NaN can come with either kind of point, null or not.
            const bool null = u(rng) < 0.05;
            for (TDrawn* d : {&fast, &slow}) {
                if (null) d->Series.AddNullPointXY(x, y);
                else d->Series.AddPointXY(x, y);
            }
        }
        // The same values, no longer known in order.
        slow.Series.XValues().Exchange(0, 1);
        // The second exchange restores the original order of the values, but the list has by then
        // lost its knowledge that they are in order. The two asserts below matter: if both series
        // took the same path, comparing their drawings would prove nothing.
        slow.Series.XValues().Exchange(0, 1);
        ASSERT_TRUE(fast.Series.XValues().KnownNonDecreasing());
        ASSERT_FALSE(slow.Series.XValues().KnownNonDecreasing());
        for (TDrawn* d : {&fast, &slow}) {
            d->Chart.Bottom.SetInvertedQuiet(invertX);
            d->Chart.Left.SetInvertedQuiet(invertY);
            // After the loop x holds the last and therefore the largest X value, so the axis
            // covers all the points.
            test::ScaleAxis(d->Chart.Bottom, 0, x, 100, 600);
            d->Series.SetDrawAllPoints(false);
            d->Series.SetDrawAllPointsStyle(style);
            d->Series.SetTreatNulls(nulls);
            d->Series.SearchVisibleRange = false;
        }
        EXPECT_EQ(Join(fast.Draw()), Join(slow.Draw())) << "round " << round;
    }
}

// ---- every point's pixels from far fewer pieces ----------------------------------------------
// A chart of one canvas over a 400 x 300 bitmap, the series clipped to the
// plot rectangle as a pass clips it. Y -100..100 over the plot's rows.
class TBitmapChart : public TChartStub {
public:
    TBitmapChart() : Bitmap(400, 300, pf32bit) {
        test::EnsureGuiSession();
        Plot = Rect(40, 20, 360, 280);
        // With repainting off, adding points to an attached series draws nothing by itself. The
        // two OnChange handlers below share one counter, so Calls works the same whichever canvas
        // Pixels draws on.
        RepaintEnabled = false;
        Record = false;
        Bitmap.Canvas().OnChange = [this](TObject&) { ++Calls; };
        Rec.OnChange = [this](TObject&) { ++Calls; };
    }
    // The pixels of what draw draws on a white bitmap through the chart
    // canvas, and the drawing calls it made.
    std::vector<uint32_t> Pixels(const std::function<void()>& draw) {
        TPlotCanvas3D& c = Canvas();
        // Buffering is off so that the drawing goes straight to the canvas passed in, with no copy
        // from a buffer in between. Resetting the drawing state keeps a pen selected by one call
        // of Pixels from being taken as current in the next.
        c.SetBufferedDisplay(false);
        c.InitProjection(Recording ? static_cast<TCanvas*>(&Rec) : &Bitmap.Canvas(), nullptr, clWhite, false,
                         Rect(0, 0, 400, 300));
        c.ResetDrawingState();
        Bitmap.Canvas().Brush().SetColor(clWhite);
        Bitmap.Canvas().FillRect(Rect(0, 0, 400, 300));
        // The counter is cleared after the white fill, so the background does not count towards
        // the calls of draw.
        Calls = 0;
        c.ClipToRect(Plot);
        draw();
        c.RemoveClip();
        std::vector<uint32_t> px;
        for (int y = 0; y < 300; ++y) {
            // ScanLine gives each row by its number from the top, so the order in which the bitmap
            // stores its rows does not matter. The bitmap is pf32bit and 400 wide, so a row is 400
            // values and pixel x,y ends up at y * 400 + x.
            const auto* row = reinterpret_cast<const uint32_t*>(Bitmap.ScanLine(y));
            px.insert(px.end(), row, row + 400);
        }
        return px;
    }
    TBitmap Bitmap;
    // Drawn onto the recording canvas instead: no pixels.
    bool Recording = false;
    // Holds the count of the latest Pixels call, which clears it at its start. A caller that
    // compares two drawings must copy the first count before making the second.
    int Calls = 0;
};

// Every point joined as the fast line's pass joins them with DrawAllPoints
// on, through the chart canvas: the pen moves to the point before the
// first visible one, a point on the pen's pixel is passed over, a null
// point and the point after it follow TreatNulls, stairs go through their
// corner.
void DrawEveryPoint(TFastLineSeries& s, TCanvas3D& c) {
    // The visible range must have been computed beforehand and must not be empty, because the
    // lambda below uses the indices without checking them.
    c.SelectPenWithColor(s.LinePen(), s.LinePen().GetColor());
    const int first = s.FirstVisibleIndex, last = s.LastVisibleIndex;
    auto at = [&](int i) {
        return TPoint{s.HorizAxisRef()->HorizPixelOf(s.XValues().Values()[static_cast<size_t>(i)]),
                      s.VertAxisRef()->VertPixelOf(s.YValues().Values()[static_cast<size_t>(i)])};
    };
    // With a first visible index of 3 the pen starts at point 2 and the loop at 3. With 0 there is
    // no earlier point, so the pen starts at point 0 and the loop at 1.
    TPoint pen = at(first > 0 ? first - 1 : first);
    c.MoveTo(pen.X, pen.Y);
    for (int i = first > 0 ? first : first + 1; i <= last; ++i) {
        TPoint p = at(i);
        // This test comes before the null test, so a null point on the pen's pixel is passed over
        // without even a move. The next point still sees it, because the look back below goes by
        // index and not by what was drawn.
        if (p == pen) continue;
        bool drawn = true;
        if (s.IsNullPoint(i)) {
            drawn = s.GetTreatNulls() == tnIgnore;
            // Putting the point on the pen's position turns the move into one on the spot, so the
            // next real point is joined to the last one before the gap.
            if (s.GetTreatNulls() == tnSkip) p = pen;
        } else if (s.GetTreatNulls() == tnDontPaint && i > 0 && s.IsNullPoint(i - 1)) {
            drawn = false;
        }
        if (!drawn) {
            c.MoveTo(p.X, p.Y);
        } else {
            if (s.GetStairs()) {
                // The corner takes one coordinate from the pen and one from the new point.
                // Inverted stairs change Y first and go through pen.X, p.Y; plain stairs change X
                // first and go through p.X, pen.Y.
                if (s.GetInvertedStairs()) c.LineTo(pen.X, p.Y);
                else c.LineTo(p.X, pen.Y);
            }
            c.LineTo(p.X, p.Y);
        }
        // The position is kept after a move as well as after a line, since both leave the pen at
        // p. The stairs' corner and the same-pixel test of the next point depend on it.
        pen = p;
    }
}

// The shapes strain different parts of the merging. Walk wanders with spikes, Levels picks among
// four neighbouring rows, Steps holds one Y for about fifty points at a time, and Loops swings X
// to and fro.
enum class TShape { Walk, Levels, Steps, Loops };

struct MergeCase {
    const char* What;
    int Points;
    TShape Shape;
    TTreatNullsStyle Nulls = tnIgnore;
    double NullShare = 0;
    bool Stairs = false, Inverted = false;
    bool InvertX = false, InvertY = false;
    // X range shown, as parts of the X values' range.
    double From = 0, To = 1;
};

// Random series of every kind, many points a pixel column and few, with
// null points of NaN value (gaps) in every treatment, stairs, inverted
// axes, values beyond the axes and zoomed ranges: the pass draws the pixels
// of every point, and far fewer pieces where many points share a column.
TEST(FastLineMerge, SetsThePixelsOfEveryPoint) {
    const MergeCase cases[] = {
        {"random walk", 20000, TShape::Walk},
        {"random walk, two points a column", 700, TShape::Walk},
        {"four neighbouring rows: ends on an extreme", 20000, TShape::Levels},
        {"four rows, a few points a column", 1500, TShape::Levels},
        {"steps", 20000, TShape::Steps},
        {"steps, stairs", 20000, TShape::Steps, tnIgnore, 0, true},
        {"walk, inverted stairs", 5000, TShape::Walk, tnIgnore, 0, true, true},
        {"NaN gaps drawn at their value", 20000, TShape::Walk, tnIgnore, 0.003},
        {"NaN gaps skipped", 20000, TShape::Walk, tnSkip, 0.003},
        {"NaN gaps not painted", 20000, TShape::Walk, tnDontPaint, 0.003},
        {"many gaps not painted, rows", 20000, TShape::Levels, tnDontPaint, 0.05},
        {"gaps not painted, steps, stairs", 20000, TShape::Steps, tnDontPaint, 0.01, true},
        {"inverted axes", 20000, TShape::Walk, tnIgnore, 0, false, false, true, true},
        {"inverted axes, steps, gaps", 20000, TShape::Steps, tnDontPaint, 0.01, false, false, true, true},
        {"zoomed in", 200000, TShape::Walk, tnIgnore, 0, false, false, false, false, 0.4, 0.45},
        {"zoomed in, gaps", 200000, TShape::Levels, tnDontPaint, 0.01, false, false, false, false, 0.7, 0.71},
        {"X back and forth", 20000, TShape::Loops},
        {"X back and forth, gaps", 20000, TShape::Loops, tnDontPaint, 0.01},
    };
    for (const MergeCase& c : cases) {
        for (int seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(c.What) + ", seed " + std::to_string(seed));
            // The seed depends on the round and the number of points but not on the other
            // settings. Cases with equal Points and Shape therefore run over the same values, with
            // or without gaps, stairs or inverted axes.
            std::mt19937 rng(static_cast<unsigned>(seed * 7919 + c.Points));
            std::uniform_real_distribution<double> u(0, 1);
            TBitmapChart chart;
            TFastLineSeries s;
            s.SetParentChart(&chart);
            s.SetSeriesColor(clBlack);
            s.SetTreatNulls(c.Nulls);
            s.SetStairs(c.Stairs);
            s.SetInvertedStairs(c.Inverted);
            double x = 0, y = 0;
            for (int i = 0; i < c.Points; ++i) {
                switch (c.Shape) {
                    case TShape::Walk:
                        // About one step in a hundred jumps by up to 20 units, and a tenth of the
                        // others repeat the same X, which gives truly vertical pieces. The clamp
                        // of Y at 130 goes beyond the axis range of 100, so some of the line has
                        // to be clipped.
                        x += u(rng) < 0.01 ? 20 * u(rng) : u(rng) < 0.1 ? 0 : u(rng);
                        y = std::clamp(y + (u(rng) - 0.5) * (u(rng) < 0.02 ? 200 : 8), -130.0, 130.0);
                        break;
                    case TShape::Levels:
                        x += u(rng);
                        // The plot rectangle is 280 - 20 = 260 rows high for 200 units, so one row
                        // is 200 / 260 units. The factor before it is 0, 1, 2 or 3.
                        y = std::floor(4 * u(rng)) * 200.0 / 260;  // one row apart
                        break;
                    case TShape::Steps:
                        x += u(rng);
                        if (u(rng) < 0.02) y = std::round((u(rng) - 0.5) * 240);
                        break;
                    case TShape::Loops:
                        // The sine takes X between 0 and c.Points, and 20000 points at 0.01 a step
                        // make about 32 swings. Y runs at another frequency, so the curve does not
                        // keep retracing itself.
                        x = c.Points / 2.0 * (1 + std::sin(i * 0.01)) + u(rng);
                        y = 100 * std::cos(i * 0.0137) + (u(rng) - 0.5) * 10;
                        break;
                }
                // The random number is drawn even when NullShare is 0, and no number is below 0
                // then. This keeps the sequence, and with it the remaining points, the same for
                // cases that differ only in their gaps.
                if (u(rng) < c.NullShare) s.AddNullPointXY(x, std::nan(""));
                else s.AddPointXY(x, y);
            }
            const double low = s.XValues().SmallestValue(), span = s.XValues().LargestValue() - low;
            chart.Bottom.SetInvertedQuiet(c.InvertX);
            chart.Left.SetInvertedQuiet(c.InvertY);
            test::ScaleAxis(chart.Bottom, low + c.From * span, low + c.To * span, chart.Plot.Left, chart.Plot.Right);
            test::ScaleAxis(chart.Left, -100, 100, chart.Plot.Top, chart.Plot.Bottom);
            s.CalcVisiblePointRange();
            // Merging applies only where the points outnumber the columns. The plot is 320 pixels
            // wide, so a case that showed fewer points would compare the point-by-point drawing
            // with itself.
            ASSERT_GT(s.LastVisibleIndex - s.FirstVisibleIndex, chart.Plot.Width());

            const std::vector<uint32_t> every = chart.Pixels([&] { DrawEveryPoint(s, chart.Canvas()); });
            const int everyCalls = chart.Calls;
            const std::vector<uint32_t> merged = chart.Pixels([&] { s.DrawVisiblePoints(); });
            const int mergedCalls = chart.Calls;
            ASSERT_EQ(every.size(), merged.size());
            int drawn = 0, differ = 0, firstDiffer = -1;
            for (size_t i = 0; i < every.size(); ++i) {
                // The mask drops the top byte, which holds no colour, so any pixel that is not
                // white counts as drawn. The comparison below uses all 32 bits.
                drawn += (every[i] & 0xFFFFFF) != 0xFFFFFF;
                if (every[i] != merged[i]) {
                    if (firstDiffer < 0) firstDiffer = static_cast<int>(i);
                    ++differ;
                }
            }
            // Two blank images would also be equal. Asking for more inked pixels than the plot has
            // columns makes sure that a line was really drawn.
            EXPECT_GT(drawn, chart.Plot.Width());
            // The index turns back into a position by the image width: 8050 would be column 50 of
            // row 20.
            EXPECT_EQ(differ, 0) << "first at " << firstDiffer % 400 << "," << firstDiffer / 400;
            // Many rows a column: far fewer pieces.
            const int perColumn = (s.LastVisibleIndex - s.FirstVisibleIndex) / chart.Plot.Width();
            // With 20000 points over 320 columns there are about 62 to a column, and merging must
            // then need less than a third of the calls. Steps are left out because most of their
            // points fall on the pen's pixel, so the point-by-point drawing already makes few
            // calls. Frequent gaps cut the line into short pieces. In those cases it is enough
            // that merging costs no more.
            if (c.Shape != TShape::Steps && perColumn >= 20 && c.NullShare < 0.02)
                EXPECT_LT(mergedCalls * 3, everyCalls) << mergedCalls << " pieces for " << everyCalls;
            else EXPECT_LE(mergedCalls, everyCalls);
            s.SetParentChart(nullptr);
        }
    }
}

// Where the pixels of a piece depend on more than its ends (a wide, dashed,
// dotted or combining pen, a 3D view) or the points do not outnumber the
// columns, every point is drawn.
TEST(FastLineMerge, EveryPointOtherwise) {
    const struct {
        const char* What;
        std::function<void(TFastLineSeries&, TBitmapChart&)> Set;
        int Points = 20000;
    } cases[] = {
        {"merged", [](TFastLineSeries&, TBitmapChart&) {}},
        {"pen of width 2", [](TFastLineSeries& s, TBitmapChart&) { s.LinePen().SetWidth(2); }},
        {"dashed pen", [](TFastLineSeries& s, TBitmapChart&) { s.LinePen().SetStyle(psDash); }},
        {"small dots", [](TFastLineSeries& s, TBitmapChart&) { s.LinePen().SetSmallDots(true); }},
        {"xor pen", [](TFastLineSeries& s, TBitmapChart&) { s.LinePen().SetMode(pmXor); }},
        {"3D", [](TFastLineSeries&, TBitmapChart& c) { c.View3D = true; }},
        {"a recording canvas", [](TFastLineSeries&, TBitmapChart& c) { c.Recording = true; }},
        {"a bitmap mapped at twice the size",
         [](TFastLineSeries&, TBitmapChart& c) {
             // One logical unit now covers two device pixels, so a line between logical points has
             // thickness and its pixels no longer follow from the rows of its ends alone.
             TCanvas& b = c.Bitmap.Canvas();
             b.SetMapMode(MM_ANISOTROPIC);
             b.SetWindowExt(1, 1);
             b.SetViewportExt(2, 2);
         }},
        {"fewer points than columns", [](TFastLineSeries&, TBitmapChart&) {}, 300},
    };
    for (const auto& c : cases) {
        TBitmapChart chart;
        TFastLineSeries s;
        s.SetParentChart(&chart);
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> u(-100, 100);
        // X is the index and the axis below runs from 0 to Points - 1, so all points are in view.
        // The last case has 300 points for 320 columns.
        for (int i = 0; i < c.Points; ++i) s.AddPointXY(i, u(rng));
        test::ScaleAxis(chart.Bottom, 0, c.Points - 1, chart.Plot.Left, chart.Plot.Right);
        test::ScaleAxis(chart.Left, -100, 100, chart.Plot.Top, chart.Plot.Bottom);
        // The setting is applied before both drawings, so they run under the same pen, canvas
        // mapping and view. What is compared is the number of calls; the pixels returned are
        // ignored here.
        c.Set(s, chart);
        s.CalcVisiblePointRange();
        chart.Pixels([&] { DrawEveryPoint(s, chart.Canvas()); });
        const int every = chart.Calls;
        chart.Pixels([&] { s.DrawVisiblePoints(); });
        // The limit is five calls a column, 5 * 320 = 1600 against 20000 points. The other cases
        // must make exactly as many calls as the point-by-point drawing, which shows that nothing
        // was merged.
        if (std::string(c.What) == "merged") EXPECT_LT(chart.Calls, 5 * chart.Plot.Width()) << c.What;
        else EXPECT_EQ(chart.Calls, every) << c.What;
        s.SetParentChart(nullptr);
    }
}

// ---- mouse ----------------------------------------------------------------------------------
TEST(FastLine, PointIndexAtHitsPointsAndSegments) {
    TDrawn d;
    d.Series.AddPointXY(0, 0);  // 100, 450
    d.Series.AddPointXY(10, 0);  // 110, 450
    d.Series.AddPointXY(20, 10);  // 120, 440
    // The search covers the visible points, so the range has to be known before asking.
    d.Series.CalcVisiblePointRange();
    const struct {
        int X, Y;
        bool Stairs;
        int Index;
    } cases[] = {
        {100, 450, false, 0},
        {110, 450, false, 1},
        {105, 450, false, 0},
        {115, 445, false, 1},
        {115, 450, false, -1},
        {300, 300, false, -1},
        // Stairs: the vertical piece at the later point, the horizontal
        // piece at the earlier one's row.
        {120, 445, true, 1},
        {115, 450, true, 1},
    };
    for (const auto& c : cases) {
        // A hit on a segment reports its earlier point, and a hit on a point reports that point
        // even where a segment ends there, as at 110,450. The pixel 115,450 is 5 rows off the
        // sloping line and misses, but lies on the horizontal piece once stairs are on.
        d.Series.SetStairs(c.Stairs);
        EXPECT_EQ(d.Series.PointIndexAt(c.X, c.Y), c.Index) << c.X << "," << c.Y;
    }
    // Point 0 lies exactly on 100,450 and was found in the first case. With the range emptied the
    // same pixel must give -1.
    d.Series.FirstVisibleIndex = d.Series.LastVisibleIndex = -1;
    EXPECT_EQ(d.Series.PointIndexAt(100, 450), -1);
}

// ---- AutoRepaint off ------------------------------------------------------------------------
// A dependant that notes the points its source tells it of.
class TFollowerSeriesFastline : public TChartSeries {
public:
    TFollowerSeriesFastline() : TChartSeries(nullptr) {}
    void CopyPoint(TChartSeries&, int index) override { Copied.push_back(index); }
    std::vector<int> Copied;
};

TEST(FastLineAutoRepaint, OffDrawsTheNewSegmentInsteadOfRepainting) {
    TDrawn d;
    TFollowerSeriesFastline follower;
    d.Series.AddLinkedSeries(follower);
    std::vector<int> after;
    d.Series.OnAfterAdd = [&](TChartSeries&, int i) { after.push_back(i); };
    d.Chart.Invalidations = 0;
    d.Series.AddPointXY(0, 0);
    d.Series.AddPointXY(10, 20);
    // With AutoRepaint still on, each added point asks the chart for a repaint and draws nothing
    // itself.
    EXPECT_EQ(d.Chart.Invalidations, 2);
    EXPECT_TRUE(d.Chart.Moves().empty());

    d.Series.SetAutoRepaint(false);
    d.Chart.Rec.Clear();
    d.Chart.Invalidations = 0;
    d.Series.AddPointXY(20, 10);
    // The segment starts at the previous point, X 10 and Y 20, at pixel 110 430, and ends at the
    // new one. Nothing before that point is drawn again.
    EXPECT_EQ(Join(d.Chart.Moves()), Join({"MoveTo 110 430", "LineTo 120 440"}));
    EXPECT_EQ(d.Chart.Invalidations, 0);
    // Only the repaint is replaced: the event and the dependants as ever.
    EXPECT_EQ(after, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(follower.Copied, (std::vector<int>{0, 1, 2}));

    // A hidden series draws nothing; nor does a chart that does not repaint.
    d.Series.SetActive(false);
    d.Chart.Rec.Clear();
    d.Series.AddPointXY(30, 10);
    // The series is shown again before repainting is switched off, so each of the two added points
    // meets just one of the conditions. The log is not cleared in between, and the one check at
    // the end covers both.
    d.Series.SetActive(true);
    d.Chart.RepaintEnabled = false;
    d.Series.AddPointXY(40, 10);
    EXPECT_TRUE(d.Chart.Moves().empty());
    // The follower is declared after d and so is destroyed first. Unlinking it here keeps the
    // series from holding a dependant that is gone.
    d.Series.RemoveLinkedSeries(follower);
}

// A chart panel shown as a window whose pass fills the plot rectangle white
// and draws its fast line against axes over the plot rectangle (X 0..100,
// Y 0..100).
class TFastLinePanel : public TCustomPlotPanel, public TChartStub {
public:
    explicit TFastLinePanel(TComponent* owner) : TCustomPlotPanel(owner) {
        SetBevelOuter(bvNone);
        SetView3D(false);
    }
    // These overrides send what a series asks of its chart to the real panel, its canvas, plot
    // rectangle and repaint switch, and not to the stub. Without them the series would draw on the
    // recording canvas and nothing would reach the window.
    void Invalidate() override { TCustomPlotPanel::Invalidate(); }
    TCustomPlotPanel* ChartPanel() override { return this; }
    TCanvas3D& ChartCanvas() const override { return Canvas3D(); }
    TRect GetPlotRect() const override { return PlotRect; }
    bool GetRepaintEnabled() const override { return TCustomPlotPanel::RepaintEnabled; }
    void SetRepaintEnabled(bool enabled) override { TCustomPlotPanel::RepaintEnabled = enabled; }
    void InternalDraw(const TRect& r) override {
        ++Passes;
        TCanvas3D& c = Canvas3D();
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(clSilver);
        c.FillRect(r);
        c.Brush().SetColor(clWhite);
        c.FillRect(PlotRect);
        // The scales are set anew in each pass, because the plot rectangle follows the size of the
        // panel. They must be in place before CalcVisiblePointRange, which finds the visible
        // points by the axes.
        test::ScaleAxis(Bottom, 0, 100, PlotRect.Left, PlotRect.Right);
        test::ScaleAxis(Left, 0, 100, PlotRect.Top, PlotRect.Bottom);
        for (TChartSeries* s : SeriesList()) {
            s->CalcVisiblePointRange();
            s->DrawVisiblePoints();
        }
    }
    // Counts full drawing passes. The window tests tell a repaint from a segment drawn directly by
    // whether this number moves.
    int Passes = 0;
};

class FastLineWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    void SetUp() override {
        // The application owns the form and the form owns the panel, so nothing here is deleted by
        // hand. AutoRepaint goes off last, after the first two points have been added in the
        // ordinary way.
        form = new TForm(&app);
        form->SetBounds(0, 0, 460, 300);
        panel = new TFastLinePanel(form);
        panel->SetParent(form);
        panel->SetBounds(10, 10, 400, 250);
        series.SetParentChart(panel);
        series.SetSeriesColor(clBlack);
        series.AddPointXY(0, 0);
        series.AddPointXY(50, 50);
        series.SetAutoRepaint(false);
    }
    // The panel lives until app is destroyed, which is after the series, as app is the first
    // member. Detaching here keeps the panel from being left with a series that no longer exists.
    void TearDown() override { series.SetParentChart(nullptr); }
    void Show() {
        form->Show();
        // Showing the form only queues the paint. Processing the events lets the first pass run,
        // which fills the off-screen image that later segments are drawn into.
        test_input::ProcessEvents();
    }
    // The window image, pixel by pixel.
    std::vector<TColor> Image() {
        // The size 400 by 250 is the one SetUp gives the panel, and the rows follow one another,
        // so pixel x,y is at y * 400 + x.
        std::vector<TColor> px;
        for (int y = 0; y < 250; ++y)
            for (int x = 0; x < 400; ++x) px.push_back(panel->WindowImagePixel(x, y));
        return px;
    }
    TApplication app;
    TForm* form = nullptr;
    TFastLinePanel* panel = nullptr;
    TFastLineSeries series;
};

TEST_F(FastLineWindow, AnAppendedPointChangesOnlyItsDirtyRectangle) {
    Show();
    ASSERT_GE(panel->Passes, 1);
    const int passes = panel->Passes, paints = panel->PeerPaintCount();
    const std::vector<TColor> before = Image();
    series.AddPointXY(75, 25);
    // Any repaint that the new point had queued would run here and raise one of the two counters
    // checked below.
    test_input::ProcessEvents();
    const std::vector<TColor> after = Image();
    EXPECT_EQ(panel->Passes, passes);
    EXPECT_EQ(panel->PeerPaintCount(), paints);

    // The new segment runs from point 1 to point 2 on the screen.
    const int x1 = series.ScreenXOfPoint(1), y1 = series.ScreenYOfPoint(1);
    const int x2 = series.ScreenXOfPoint(2), y2 = series.ScreenYOfPoint(2);
    int changed = 0;
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 400; ++x) {
            const size_t i = static_cast<size_t>(y * 400 + x);
            if (before[i] == after[i]) continue;
            ++changed;
            // The minimum and maximum are needed because the segment goes right and down on the
            // screen, from Y 50 to Y 25. Three pixels of slack on each side allow for the rounding
            // of the ends and the pen.
            EXPECT_TRUE(x >= std::min(x1, x2) - 3 && x <= std::max(x1, x2) + 3 && y >= std::min(y1, y2) - 3 &&
                        y <= std::max(y1, y2) + 3)
                << "pixel " << x << "," << y << " changed outside the new segment";
        }
    // Its middle is drawn, in the window and on the screen.
    EXPECT_GT(changed, std::abs(x2 - x1) / 2);
    const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    bool inked = false;
    // The middle computed from whole pixels may be a row off the line actually drawn, so its
    // neighbours above and below count too. The same holds for the pixel grabbed from the screen.
    for (int dy = -1; dy <= 1; ++dy) inked |= panel->WindowImagePixel(mx, my + dy) == clBlack;
    EXPECT_TRUE(inked);
    bool shown = false;
    for (int dy = -1; dy <= 1; ++dy) shown |= test_input::GrabPixel(*panel, mx, my + dy) == clBlack;
    EXPECT_TRUE(shown);

    // The segment is in the off-screen image too: a repaint from it keeps it.
    panel->SetEnabled(false);
    test_input::ProcessEvents();
    panel->SetEnabled(true);
    test_input::ProcessEvents();
    // An unchanged count shows that the repaint did not come from a new pass, so the segment can
    // only have been kept in the stored image.
    EXPECT_EQ(panel->Passes, passes);
    EXPECT_EQ(Image(), after);
}

TEST_F(FastLineWindow, WithoutAValidImageItInvalidates) {
    auto* canvas = dynamic_cast<TPlotCanvas3D*>(&panel->Canvas3D());
    ASSERT_NE(canvas, nullptr);
    // Never drawn: no image to draw into; the whole chart comes at the
    // first paint.
    series.AddPointXY(75, 25);
    // The bitmap is still missing after the point was added, so adding it did not create an image
    // either. The point is in the series and appears with the first pass.
    EXPECT_EQ(canvas->BufferBitmap(), nullptr);
    Show();
    int passes = panel->Passes;
    EXPECT_GE(passes, 1);
    // A pending repaint: the image is stale, the point waits for the pass.
    panel->SetMargin(0, 5);
    series.AddPointXY(80, 30);
    test_input::ProcessEvents();
    // Exactly one pass follows: the changed margin and the new point share it, and the point asks
    // for none of its own.
    EXPECT_EQ(panel->Passes, passes + 1);
    passes = panel->Passes;
    // Resized: the image is of the old size.
    panel->SetBounds(10, 10, 300, 200);
    series.AddPointXY(85, 35);
    test_input::ProcessEvents();
    // A new size may bring more than one pass, so the test asks only for at least one. The bitmap
    // must then have the new width of 300.
    EXPECT_GT(panel->Passes, passes);
    EXPECT_EQ(canvas->BufferBitmap()->GetWidth(), 300);
}

// The same on the axis panel's own drawing pass (axes, clipping, the pass'
// clean-up), buffered as on screen.
TEST(FastLineAxisPanelWindow, AnAppendedPointChangesOnlyItsSegment) {
    test::EnsureGuiSession();
    TApplication app;
    auto* form = new TForm(&app);
    form->SetBounds(0, 0, 460, 300);
    auto* chart = new test::TEngineTestChart(form);
    chart->SetParent(form);
    chart->SetBounds(10, 10, 400, 250);
    chart->SetBufferedDisplay(true);
    chart->SetView3D(false);
    chart->SetColor(clWhite);
    // Fixed axes keep the scale when a point beyond the range comes in. An automatic axis would
    // stretch to reach Y 150 and move the whole drawing, which a single new segment cannot show.
    chart->BottomAxis().SetAutomatic(false);
    chart->BottomAxis().SetMaximum(100);
    chart->BottomAxis().SetMinimum(0);
    chart->LeftAxis().SetAutomatic(false);
    chart->LeftAxis().SetMaximum(100);
    chart->LeftAxis().SetMinimum(0);
    TFastLineSeries series;
    series.SetSeriesColor(clBlack);
    chart->AttachSeries(series);
    series.AddPointXY(0, 0);
    series.AddPointXY(50, 50);
    series.SetAutoRepaint(false);
    form->Show();
    test_input::ProcessEvents();
    ASSERT_FALSE(chart->ToolCodes.empty());  // a pass ran
    // Emptied after the first pass, so that anything found in it later must come from another one.
    chart->ToolCodes.clear();
    std::vector<TColor> before;
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 400; ++x) before.push_back(chart->WindowImagePixel(x, y));

    // Beyond the top of the axis: drawn up to the chart rectangle, no further.
    series.AddPointXY(75, 25);
    // From 75,25 to 100,150 the line crosses Y 100 at X 75 + 25 * 75 / 125 = 90. Its ink must end
    // there, at the top of the plot rectangle.
    series.AddPointXY(100, 150);
    test_input::ProcessEvents();
    EXPECT_TRUE(chart->ToolCodes.empty());  // no pass
    const int x1 = series.ScreenXOfPoint(1), y2 = series.ScreenYOfPoint(2);
    const int x3 = series.ScreenXOfPoint(3);
    const TRect plot = chart->PlotRect;
    int changed = 0;
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 400; ++x) {
            if (chart->WindowImagePixel(x, y) == before[static_cast<size_t>(y * 400 + x)]) continue;
            ++changed;
            // The lower limit is the row of point 2, the lowest point of the two segments. The top
            // limit has no slack, unlike the other three, because clipping has to stop the line
            // exactly at the plot rectangle.
            EXPECT_TRUE(x >= x1 - 3 && x <= x3 + 3 && y >= plot.Top && y <= y2 + 3)
                << "pixel " << x << "," << y << " changed outside the new segments";
        }
    // The visible ink spans X 50 to about 90, which is 40 of the 50 units between points 1 and 3,
    // so more than half as many pixels must have changed.
    EXPECT_GT(changed, (x3 - x1) / 2);
    // The series is a local object and is destroyed before app, which owns the chart through the
    // form. It is taken out first so that the chart does not keep a series that is gone.
    chart->RemoveSeries(series);
}

}  // namespace
}  // namespace qmx
