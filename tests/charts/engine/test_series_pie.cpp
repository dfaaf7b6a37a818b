// The pie series: the other slice made anew before every drawing and never
// stored, the slice angles (against numpy), half pies, explosion, several
// pies of a chart side by side, slice outlines, the slices whose ends
// coincide, the marks around the circle, the hit test, the legend of the
// grouped and the other points, 3D slices from the back, and the gallery's
// sub-types.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "charts/canvas/effects.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "engine_test_chart.h"
#include "entity_canvas.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "series_test_chart.h"
#include "test_util/object_text.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

// One half turn in radians. The expected positions use it to turn shares of the circle into
// angles, and the 3D test uses it to turn recorded angles back into degrees.
constexpr double kPi = std::numbers::pi;

// One recorded flat slice: the rectangle of its ellipse, the points where its arc starts and ends,
// and the pen colour at the moment of the call. The sliver test parses Entity as a number to learn
// which point the slice belongs to.
struct TPieCall {
    TRect R;
    TPoint P1, P2;
    TColor Pen;
    std::string Entity;  // the point's canvas group
};

// One recorded 3D slice, with its angles A0 and A1 in radians. Sides holds the drawEndCaps
// argument and not darkSides, so it tells whether the slice's cut faces were asked for.
struct TPie3DCall {
    int Cx, Cy, Rx, Ry, Z0, Z1;
    double A0, A1;
    bool Sides;
};

// Records the slices drawn, the pen they were outlined with, and counts the
// points projected.
class TPieCanvas : public TEntityCanvas {
public:
    using TEntityCanvas::TEntityCanvas;
    // The pen and the group path are read here, at the time of the call, because both can differ
    // for the next slice. The call then goes on to the base class, so the canvas behaves as it
    // would without the recording.
    void Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) override {
        Pies.push_back({TRect{l, t, r, b}, TPoint{x1, y1}, TPoint{x2, y2}, Pen().GetColor(), Path()});
        TEntityCanvas::Pie(l, t, r, b, x1, y1, x2, y2);
    }
    // The slice is recorded and not passed on to the base class. The dark sides, donut, bevel and
    // transparency arguments are dropped, so no test here can check them through this canvas.
    void DrawPie3D(int cx, int cy, int rx, int ry, int z0, int z1, double a0, double a1, bool darkSides,
                   bool drawEndCaps, int donutPercent, int bevelPercent, int transparency) override {
        Pies3D.push_back({cx, cy, rx, ry, z0, z1, a0, a1, drawEndCaps});
    }
    // Counts each projection and returns the base result unchanged. The hit test relies on the
    // count to see how many outline points were made, and resets it itself, since Pass does not.
    TPoint ProjectToScreen(int x, int y, int z) override {
        ++Projections;
        return TEntityCanvas::ProjectToScreen(x, y, z);
    }
    std::vector<TPieCall> Pies;
    std::vector<TPie3DCall> Pies3D;
    int Projections = 0;
};

// A pie on a series test chart whose chart rectangle is 200 x 200 pixels
// from the origin (circle centre (100, 100), radius 100 while the marks
// are hidden).
struct PieChart {
    // The chart takes ownership of the canvas through the unique_ptr, and this raw pointer only
    // looks into it. It must stay declared before chart, because members are initialised in
    // declaration order and the chart's initialiser reads it.
    TPieCanvas* canvas = new TPieCanvas(TRect{0, 0, 400, 400});
    TSeriesTestChart chart{std::unique_ptr<TPlotCanvas3D>(canvas)};
    // Declared after the chart, so it is destroyed first, while the chart it was given as parent
    // still exists.
    TPieSeries pie;

    // Hiding the marks lets the circle fill the whole 200 x 200 rectangle, which gives the tests
    // round numbers to expect.
    PieChart() {
        chart.Plot = TRect{0, 0, 200, 200};
        pie.SetParentChart(&chart);
        pie.Marks().SetVisible(false);
    }
    // Delegates to the default constructor first, so the points are added to a pie that already
    // has its parent chart. Their X values are then 0, 1, 2 and so on in the order given.
    explicit PieChart(std::initializer_list<double> values) : PieChart() {
        for (double v : values) pie.AddValue(v);
    }
    // One drawing pass as the axis panel runs it for the series.
    void Pass() {
        // Both recordings are emptied first, so after a pass they hold the slices of that pass
        // alone and a test can run several passes on one chart.
        canvas->Pies.clear();
        canvas->Pies3D.clear();
        // This has to come first: it sorts the points and adds the other slice, and the visible
        // range taken next must include that added point. The drawing itself then runs between the
        // before and after events.
        pie.BeforeChartDraw();
        pie.CalcVisiblePointRange();
        pie.FireBeforeDrawValues();
        pie.DrawVisiblePoints();
        pie.FireAfterDrawValues();
    }
    std::vector<double> Xs() const { return {pie.XValues().Values().begin(), pie.XValues().Values().end()}; }
    // Each point's X, -1 for a point grouped into the other slice.
    std::vector<double> Marks() const {
        // Starts from the true X values and overwrites only those of grouped points. A grouped
        // point keeps its real X in the series, so Xs and Marks differ exactly at the grouped
        // points.
        std::vector<double> m = Xs();
        for (size_t i = 0; i < m.size(); ++i)
            if (pie.IsGrouped(static_cast<int>(i))) m[i] = -1;
        return m;
    }
};

// ---- the slice lists ----------------------------------------------------------------------
TEST(SliceValueList, ReadsZeroBeyondItselfGrowsWithZerosAndRepaintsOnAChange) {
    // Shows the list's rules for indexes outside it: reading gives 0 on either side, writing past
    // the end fills the gap with zeros, and writing to a negative index does nothing.
    PieChart c;
    TSliceValueList& list = c.pie.ExplodePercents();
    EXPECT_EQ(list.GetValue(5), 0);
    EXPECT_EQ(list.GetValue(-1), 0);
    // The count is taken relative to this point, because building the chart and the pie may
    // already have asked for repaints.
    const int before = c.chart.Invalidations;
    list.SetValue(3, 25);
    EXPECT_EQ(list.Values(), (std::vector<int>{0, 0, 0, 25}));
    EXPECT_EQ(c.chart.Invalidations, before + 1);
    // Neither call changes anything: entry 3 is already 25 and entry 1 already reads 0. So the
    // count of repaints stays where the first write left it.
    list.SetValue(3, 25);
    list.SetValue(1, 0);
    EXPECT_EQ(c.chart.Invalidations, before + 1);
    list.SetValue(-2, 9);
    EXPECT_EQ(list.Count(), 4);
}

// The slice lists are held by point index, so sorting and deleting points must move their entries
// along, or a different slice would end up exploded.
TEST(SliceValueList, EntriesFollowTheirPointsWhenDeletedOrSorted) {
    PieChart c{10, 30, 20};
    // Both lists are shorter than the three points at this time: {0, 40} and {70}. The sort must
    // still carry the entries they lack, as zeros.
    c.pie.ExplodePercents().SetValue(1, 40);
    c.pie.SliceDepths().SetValue(0, 70);
    c.pie.PieValues().SetOrder(loDescending);
    c.pie.PieValues().Sort();
    // 30, 20, 10: the exploded 30 leads, the deep 10 is last.
    EXPECT_EQ(c.pie.ExplodePercents().Values(), (std::vector<int>{40, 0, 0}));
    EXPECT_EQ(c.pie.SliceDepths().Values(), (std::vector<int>{0, 0, 70}));
    // Removes the 30, which was the exploded slice, so its 40 goes with it while the 70 moves from
    // index 2 to index 1.
    c.pie.DeletePoint(0);
    EXPECT_EQ(c.pie.ExplodePercents().Values(), (std::vector<int>{0, 0}));
    EXPECT_EQ(c.pie.SliceDepths().Values(), (std::vector<int>{0, 70}));
    c.pie.ClearPoints();
    EXPECT_EQ(c.pie.ExplodePercents().Count(), 0);
    EXPECT_EQ(c.pie.SliceDepths().Count(), 0);
}

TEST(PieSeries, StartsAsAColouredPieWithMarksAndARadialGradient) {
    TPieSeries pie;
    EXPECT_EQ(pie.XValues().GetName(), "");
    EXPECT_EQ(pie.YValues().GetName(), "Pie");
    // Compares addresses: the pie values are the Y value list itself under another name, so an
    // order set through one holds for the other.
    EXPECT_EQ(&pie.PieValues(), &pie.YValues());
    EXPECT_TRUE(pie.Marks().GetVisible());
    EXPECT_EQ(pie.Marks().GetCallout()->GetLength(), 8);
    EXPECT_TRUE(pie.GetColorEachPoint());
    EXPECT_FALSE(pie.XValuesMatter);
    EXPECT_EQ(pie.GetAngleSize(), 360);
    EXPECT_EQ(pie.GetMultiPie(), mpAutomatic);
    EXPECT_EQ(pie.GetEdgeStyle(), edNone);
    EXPECT_TRUE(pie.GetDark3D());
    EXPECT_EQ(pie.SamplePointCount(), 8);
    ASSERT_NE(pie.PieGradient(), nullptr);
    EXPECT_EQ(pie.PieGradient()->GetStartColor(), clWhite);
    EXPECT_EQ(pie.PieGradient()->GetDirection(), gdRadial);
    EXPECT_EQ(pie.OtherSlice().SliceText(), "Other");
}

// Each setting is given a value other than the one a new pie starts with where the defaults are
// known from the test above, so a setting that Assign skipped would show up as the default.
TEST(PieSeries, AssignCopiesThePieSettingsAndColoursEachPoint) {
    TPieSeries source;
    source.AddValue(3);
    source.AddValue(4);
    source.SetAngleSize(180);
    source.SetAutoMarkPosition(false);
    source.SetDark3D(false);
    source.SetDarkPen(40);
    source.SetMultiPie(mpDisabled);
    source.SetUsePatterns(true);
    source.ExplodePercents().SetValue(1, 25);
    source.SliceDepths().SetValue(0, 60);
    source.OtherSlice().SetStyle(poBelowValue);
    source.OtherSlice().SetValue(3.5);
    source.OtherSlice().SetText("Rest");
    source.PieMarks().SetVertCenter(true);
    source.PieMarks().SetLegSize(7);
    source.SetRotationAngle(45);
    // Colouring each point is the exception to plain copying: it is off in the source and still on
    // in the copy.
    source.SetColorEachPoint(false);
    TPieSeries copy;
    copy.Assign(source);
    EXPECT_EQ(copy.PointCount(), 2);
    EXPECT_EQ(copy.GetAngleSize(), 180);
    EXPECT_FALSE(copy.GetAutoMarkPosition());
    EXPECT_FALSE(copy.GetDark3D());
    EXPECT_EQ(copy.GetDarkPen(), 40);
    EXPECT_EQ(copy.GetMultiPie(), mpDisabled);
    EXPECT_TRUE(copy.GetUsePatterns());
    EXPECT_EQ(copy.ExplodePercents().Values(), (std::vector<int>{0, 25}));
    // The list is copied at its own length. It has one entry although there are two points, since
    // entries past the end read as 0.
    EXPECT_EQ(copy.SliceDepths().Values(), (std::vector<int>{60}));
    EXPECT_EQ(copy.OtherSlice().GetStyle(), poBelowValue);
    EXPECT_EQ(copy.OtherSlice().GetValue(), 3.5);
    EXPECT_EQ(copy.OtherSlice().GetText(), "Rest");
    EXPECT_TRUE(copy.PieMarks().GetVertCenter());
    EXPECT_EQ(copy.PieMarks().GetLegSize(), 7);
    EXPECT_EQ(copy.GetRotationAngle(), 45);
    EXPECT_TRUE(copy.GetColorEachPoint());
}

// ---- the other slice ----------------------------------------------------------------------
TEST(PieOtherSlice, GroupsTheSmallPointsBeforeEveryDrawing) {
    struct Case {
        const char* what;
        TPieOtherStyle style;
        double limit;
        std::vector<double> values;
        // X after grouping, -1 for a grouped point; the other slice, when
        // made, is last.
        std::vector<double> xs;
        double other;  // its value, 0 for none
    };
    const double o = kOtherSliceX;
    // In the first case the total is 100, so 8, 7 and 5 lie below 10 % and add up to 20. With
    // signs, -8 is 8 of a total magnitude of 100 and is grouped as 8, while -50 stays. The value
    // limit is strict: 8 is not below 8, so only 7 and 5 are grouped, making 12. Two zeros are
    // below 1, yet no other slice is made for them.
    const Case cases[] = {
        {"below 10 %", poBelowPercent, 10, {50, 30, 8, 7, 5}, {0, 1, -1, -1, -1, o}, 20},
        {"below 10 % counts magnitudes", poBelowPercent, 10, {-50, 30, -8, 12}, {0, 1, -1, 3, o}, 8},
        {"below the value 8", poBelowValue, 8, {50, 30, 8, 7, 5}, {0, 1, 2, -1, -1, o}, 12},
        {"none is small", poBelowPercent, 10, {50, 30, 20}, {0, 1, 2}, 0},
        {"style none", poNone, 50, {50, 30, 8}, {0, 1, 2}, 0},
        {"all zero", poBelowValue, 1, {0, 0}, {0, 1}, 0},
    };
    for (const Case& k : cases) {
        PieChart c;
        for (double v : k.values) c.pie.AddValue(v);
        c.pie.OtherSlice().SetStyle(k.style);
        c.pie.OtherSlice().SetValue(k.limit);
        // Twice: the second drawing makes the same single other slice.
        c.pie.BeforeChartDraw();
        c.pie.BeforeChartDraw();
        EXPECT_EQ(c.Marks(), k.xs) << k.what;
        // Without an other slice there is nothing more to check, since the comparison of X values
        // above already fails if an extra point was added.
        if (k.other == 0) continue;
        const int last = c.pie.PointCount() - 1;
        EXPECT_EQ(c.pie.YValueAt(last), k.other) << k.what;
        EXPECT_EQ(c.pie.GetPointLabel(last), "Other") << k.what;
        // The grouped values count once, in the other slice.
        double sum = 0;
        for (double v : k.values) sum += std::fabs(v);
        // The sum must leave out the grouped points, since the other slice already carries them.
        // For the first case that is 50 + 30 + 20 = 100; counting them twice would give 120 and
        // make the slice angles too small.
        EXPECT_DOUBLE_EQ(c.pie.YValues().SumOfAbsValues(), sum) << k.what;
    }
}

// The other slice is removed and made again before every drawing, so whatever belongs to it must
// be set anew or carried over each time. This checks its text, its colour and the position of its
// mark.
TEST(PieOtherSlice, TakesItsTextAndColourAndKeepsAMarkTheUserMoved) {
    PieChart c{50, 30, 8, 7, 5};
    c.pie.OtherSlice().SetStyle(poBelowPercent);
    c.pie.OtherSlice().SetValue(10);
    c.pie.OtherSlice().SetText("Rest");
    c.pie.OtherSlice().SetColor(0x123456);
    c.pie.BeforeChartDraw();
    ASSERT_EQ(c.pie.PointCount(), 6);
    EXPECT_EQ(c.pie.GetPointLabel(5), "Rest");
    EXPECT_EQ(c.pie.PointColor(5), 0x123456);
    TSeriesMarkPosition moved;
    moved.Custom = true;
    moved.TopLeft = TPoint{7, 9};
    // Index 5 is the other slice, behind the five real points. The next preparation takes that
    // point away and adds it again, and the custom position has to survive this.
    c.pie.Marks().Positions().SetPosition(5, moved);
    c.pie.BeforeChartDraw();
    ASSERT_EQ(c.pie.PointCount(), 6);
    const TSeriesMarkPosition* kept = c.pie.Marks().Positions().GetPosition(5);
    // Stops the test here when there is no stored position, as the pointer is read in the lines
    // that follow.
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->Custom);
    EXPECT_EQ(kept->TopLeft, (TPoint{7, 9}));
}

TEST(PieOtherSlice, IsNeverWrittenWithThePoints) {
    PieChart c;
    const std::vector<std::pair<double, std::string>> points = {{50, "a"}, {30, "b"}, {8, "c"}, {7, "d"}};
    for (const auto& [v, label] : points) c.pie.AddValue(v, label);
    c.pie.OtherSlice().SetStyle(poBelowPercent);
    c.pie.OtherSlice().SetValue(10);
    c.pie.BeforeChartDraw();
    ASSERT_EQ(c.pie.PointCount(), 5);
    TMemoryStream stream;
    // Writing takes the other slice out of the series itself and does not merely skip it, which is
    // why the count drops from 5 to 4 afterwards.
    c.pie.WriteData(stream);
    EXPECT_EQ(c.pie.PointCount(), 4);
    // Writing left the stream at its end, so it has to be rewound before the points can be read
    // back.
    stream.SetPosition(0);
    TPieSeries read;
    read.ReadData(stream);
    ASSERT_EQ(read.PointCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(read.YValueAt(i), points[static_cast<size_t>(i)].first);
        EXPECT_EQ(read.GetPointLabel(i), points[static_cast<size_t>(i)].second);
    }
}

// The points 7, 50, 8 and 30 are sorted to 50, 30, 8 and 7 first. Then 8 and 7 are grouped and
// their sum 15 is appended, so it stands last although it is larger than 8. Sorting after grouping
// would place it among the others.
TEST(PieOtherSlice, SortsByThePieOrderBeforeGrouping) {
    PieChart c{7, 50, 8, 30};
    c.pie.PieValues().SetOrder(loDescending);
    c.pie.OtherSlice().SetStyle(poBelowValue);
    c.pie.OtherSlice().SetValue(10);
    c.pie.BeforeChartDraw();
    EXPECT_EQ((std::vector<double>(c.pie.YValues().Values().begin(), c.pie.YValues().Values().end())),
              (std::vector<double>{50, 30, 8, 7, 15}));
    // The points keep their X values through the sorting.
    EXPECT_EQ(c.Marks(), (std::vector<double>{1, 3, -1, -1, kOtherSliceX}));
    EXPECT_EQ(c.Xs(), (std::vector<double>{1, 3, 2, 0, kOtherSliceX}));
}

// ---- angles against numpy -----------------------------------------------------------------
TEST(PieAngles, AgreeWithNumpy) {
    struct Case {
        int angleSize;
        TPieOtherStyle style;
        double limit;
        std::vector<double> values;
    };
    // The cases include negative values, values twelve orders of magnitude apart, a total of zero
    // and a single point, besides partial pies and both ways of grouping.
    const Case cases[] = {
        {360, poNone, 0, {1, 2, 3, 4}},
        {180, poNone, 0, {5, 5, 10}},
        {360, poNone, 0, {-3, 0.5, 7.25, -1e-3}},
        {270, poBelowPercent, 10, {50, 30, 8, 7, 5}},
        {360, poBelowValue, 1.5, {0.1, 0.7, 2, 3.3, 1.2, 9}},
        {360, poNone, 0, {0, 0, 0}},
        {90, poNone, 0, {1e6, 1, 1e-6}},
        {360, poNone, 0, {42}},
    };
    // Indexed by the enum value of the style, so the order of the names must follow the order of
    // TPieOtherStyle.
    const char* styles[] = {"none", "percent", "value"};
    std::ostringstream input;
    // Seventeen significant digits bring every double through the text form unchanged. With the
    // default of six, the script would compute with slightly different values.
    input.precision(17);
    for (const Case& k : cases) {
        input << k.angleSize << ' ' << styles[k.style] << ' ' << k.limit;
        for (double v : k.values) input << ' ' << v;
        input << '\n';
    }
    // The script reads one line per case, holding the angle size, the style, the limit and the
    // values. It answers with one line per case in the same order.
    const auto r =
        RunCommandWithInput(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/pie_angles_oracle.py", input.str());
    ASSERT_EQ(r.ExitCode, 0) << r.Out;
    std::istringstream lines(r.Out);
    for (const Case& k : cases) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        PieChart c;
        for (double v : k.values) c.pie.AddValue(v);
        c.pie.SetAngleSize(k.angleSize);
        c.pie.OtherSlice().SetStyle(k.style);
        c.pie.OtherSlice().SetValue(k.limit);
        // The angles depend on the points and the visible range, so the other slice must exist and
        // the range must be taken before CalcAngles runs.
        c.pie.BeforeChartDraw();
        c.pie.CalcVisiblePointRange();
        c.pie.CalcAngles();
        std::istringstream words(line);
        std::string word;
        // Declared outside the loop because its final value, the number of words in the line, is
        // compared with the point count afterwards.
        int i = 0;
        for (; words >> word; ++i) {
            // Stops before an index past the points is used, should the script list more points
            // than the pie has.
            ASSERT_LT(i, c.pie.PointCount()) << line;
            if (word == "grouped") {
                EXPECT_TRUE(c.pie.IsGrouped(i)) << line << " point " << i;
                continue;
            }
            EXPECT_FALSE(c.pie.IsGrouped(i)) << line << " point " << i;
            double s, m, e;
            char colon;
            // A word is either "grouped" or the start, middle and end angle joined by colons. The
            // colons are read into a character and dropped.
            std::istringstream(word) >> s >> colon >> m >> colon >> e;
            const TPieAngle& a = c.pie.Angles()[static_cast<size_t>(i)];
            EXPECT_NEAR(a.StartAngle, s, 1e-12) << line << " point " << i;
            EXPECT_NEAR(a.MidAngle, m, 1e-12) << line << " point " << i;
            EXPECT_NEAR(a.EndAngle, e, 1e-12) << line << " point " << i;
        }
        // Catches a line that is too short. The count includes the other slice, so the script has
        // to list that as well.
        EXPECT_EQ(i, c.pie.PointCount()) << line;
    }
}

// ---- drawing ------------------------------------------------------------------------------
TEST(PieDrawing, AHalfPieRunsCounterClockwiseFromTheRightTurnedByTheRotation) {
    struct Case {
        int rotation;
        TPoint first, last;  // start of the first slice, end of the last
    };
    for (const Case& k : {Case{0, {200, 100}, {0, 100}}, Case{90, {100, 0}, {100, 200}}}) {
        PieChart c{1, 1, 2};
        c.pie.SetAngleSize(180);
        c.pie.SetRotationAngle(k.rotation);
        c.Pass();
        ASSERT_EQ(c.canvas->Pies.size(), 3u);
        // A half pie still uses the full circle's rectangle; it is not enlarged to fill the space
        // left by the missing half.
        EXPECT_EQ(c.canvas->Pies[0].R, (TRect{0, 0, 200, 200}));
        EXPECT_EQ(c.canvas->Pies[0].P1, k.first) << k.rotation;
        EXPECT_EQ(c.canvas->Pies[2].P2, k.last) << k.rotation;
        // Each slice starts where the one before ended.
        EXPECT_EQ(c.canvas->Pies[1].P1, c.canvas->Pies[0].P2);
        EXPECT_EQ(c.canvas->Pies[2].P1, c.canvas->Pies[1].P2);
    }
}

// With 10, 60 and 30 the middle slice is the largest, and its middle lies at 144 degrees. The
// offset on the full radius is (-24, 18), so the radii shrink to 88 and 91, and the final offset
// on these is (-21, 16).
TEST(PieDrawing, ExplodeBiggestMovesTheLargestSliceOutAndShrinksThePie) {
    PieChart c{10, 60, 30};
    c.pie.SetExplodeBiggest(30);
    EXPECT_EQ(c.pie.ExplodePercents().GetValue(1), 30);
    c.Pass();
    ASSERT_EQ(c.canvas->Pies.size(), 3u);
    // The middle of the largest slice (10 % .. 70 % of the turn).
    const double mid = 0.4 * 2 * kPi;
    // Rounded to the nearest pixel as the series does. Plain truncation would give 17 instead of
    // 18 for the vertical offset.
    const int dx0 = static_cast<int>(std::lrint(std::cos(mid) * 100 * 0.3));
    const int dy0 = static_cast<int>(std::lrint(std::sin(mid) * 100 * 0.3));
    // Shrunk by half the offset on each side.
    const int rx = 100 - std::abs(dx0) / 2, ry = 100 - std::abs(dy0) / 2;
    EXPECT_EQ(c.pie.XRadius(), rx);
    EXPECT_EQ(c.pie.YRadius(), ry);
    const TRect circle{100 - rx, 100 - ry, 100 + rx, 100 + ry};
    EXPECT_EQ(c.canvas->Pies[0].R, circle);
    EXPECT_EQ(c.canvas->Pies[2].R, circle);
    // The largest moves by 30 % of the shrunk radii along its middle.
    const int dx = static_cast<int>(std::lrint(std::cos(mid) * rx * 0.3));
    const int dy = static_cast<int>(std::lrint(std::sin(mid) * ry * 0.3));
    // The vertical offset is subtracted because angles count upwards while screen Y grows
    // downwards. The slice's rectangle becomes (-9, -7, 167, 175) and keeps its size.
    EXPECT_EQ(c.canvas->Pies[1].R, (TRect{circle.Left + dx, circle.Top - dy, circle.Right + dx, circle.Bottom - dy}));
}

// The first pass has no dark pen, so both slices take the pie pen's colour. The second shows that
// the dark pen replaces that colour with one derived from each slice.
TEST(PieDrawing, DarkPenOutlinesEachSliceInItsColourDarkened) {
    PieChart c;
    c.pie.AddValue(1, "", 0xFFFFFF);
    c.pie.AddValue(1, "", 0x40E0F0);
    c.pie.PiePen().SetColor(0x0000FF);
    c.Pass();
    ASSERT_EQ(c.canvas->Pies.size(), 2u);
    EXPECT_EQ(c.canvas->Pies[0].Pen, 0x0000FF);
    EXPECT_EQ(c.canvas->Pies[1].Pen, 0x0000FF);
    c.pie.SetDarkPen(32);
    c.Pass();
    ASSERT_EQ(c.canvas->Pies.size(), 2u);
    // Each channel less 223, not below 0.
    EXPECT_EQ(c.canvas->Pies[0].Pen, 0x202020);
    EXPECT_EQ(c.canvas->Pies[1].Pen, 0x000111);
}

// A sliver of 1e-9 of the turn starts and ends on the same pixel, and so does the slice that
// covers all the rest. Their end points cannot tell the two apart, so the swept angle has to
// decide: about 6e-9 radians is left out, nearly 2 pi is drawn.
TEST(PieDrawing, ASliceWhoseEndsCoincideIsDrawnOnlyAloneOrWiderThanARadian) {
    struct Case {
        const char* what;
        std::vector<double> values;
        std::vector<bool> drawn;
    };
    const Case cases[] = {
        {"a single point: the whole circle", {5}, {true}},
        {"a sliver among others", {1, 1e-9}, {true, false}},
        {"after a sliver: nearly the whole turn", {1e-9, 1}, {false, true}},
        {"ends apart", {1, 1}, {true, true}},
    };
    for (const Case& k : cases) {
        PieChart c;
        for (double v : k.values) c.pie.AddValue(v);
        c.Pass();
        std::vector<bool> drawn(k.values.size(), false);
        // The entity path is the point's index as text. Using at() makes an index outside the
        // points throw instead of writing past the vector.
        for (const TPieCall& p : c.canvas->Pies) drawn.at(std::stoul(p.Entity)) = true;
        // Comparing the number of calls with the number of marked points also catches a slice that
        // is drawn twice, which the flags alone would hide.
        EXPECT_EQ(c.canvas->Pies.size(), static_cast<size_t>(std::count(drawn.begin(), drawn.end(), true))) << k.what;
        EXPECT_EQ(drawn, k.drawn) << k.what;
    }
}

TEST(PieDrawing, GroupedPointsAndTinyCirclesDrawNothing) {
    PieChart c{50, 30, 8};
    c.pie.OtherSlice().SetStyle(poBelowValue);
    c.pie.OtherSlice().SetValue(10);
    c.Pass();
    // 50, 30 and the other slice.
    EXPECT_EQ(c.canvas->Pies.size(), 3u);
    // Leaves a circle of radius 2 at most. Pass empties the recording first, so an empty list
    // means that this pass drew nothing.
    c.chart.Plot = TRect{0, 0, 4, 4};
    c.Pass();
    EXPECT_TRUE(c.canvas->Pies.empty());
}

// Slices further back must be drawn first so that nearer ones cover them. The test also covers
// when a slice gets its cut faces: all slices once one of them is exploded, and just the two outer
// ones of an unexploded half pie.
TEST(PieDrawing, In3DSlicesAreDrawnFromTheBackWithSidesForExplodedOrPartialPies) {
    PieChart c{1, 1, 1, 1};
    c.chart.View3D = true;
    c.pie.ExplodePercents().SetValue(2, 20);
    c.Pass();
    ASSERT_EQ(c.canvas->Pies3D.size(), 4u);
    // Middles at 45, 135, 225 and 315 degrees; the back is at 90: the two
    // upper slices first, then the lower ones, nearest last.
    std::vector<double> mids;
    for (const TPie3DCall& p : c.canvas->Pies3D) {
        mids.push_back((p.A0 + p.A1) / 2 * 180 / kPi);
        EXPECT_TRUE(p.Sides);
    }
    ASSERT_EQ(mids.size(), 4u);
    // The slices at 45 and 135 degrees are equally far from the back at 90, so their order between
    // themselves is left open. Taking the minimum and maximum of each pair accepts both orders.
    EXPECT_NEAR(std::min(mids[0], mids[1]), 45, 1e-9);
    EXPECT_NEAR(std::max(mids[0], mids[1]), 135, 1e-9);
    EXPECT_NEAR(std::min(mids[2], mids[3]), 225, 1e-9);
    EXPECT_NEAR(std::max(mids[2], mids[3]), 315, 1e-9);

    // A half pie without explosion: only the first and the last slice show
    // their sides.
    PieChart h{1, 1, 1};
    h.chart.View3D = true;
    h.pie.SetAngleSize(180);
    h.Pass();
    ASSERT_EQ(h.canvas->Pies3D.size(), 3u);
    for (const TPie3DCall& p : h.canvas->Pies3D) {
        // The three slices have their middles at 30, 90 and 150 degrees. The one at 90 has a
        // neighbour on both sides, so its cut faces are hidden.
        const bool middle = std::fabs((p.A0 + p.A1) / 2 - kPi / 2) < 1e-9;
        EXPECT_EQ(p.Sides, !middle);
    }
    // This answer is for the pie as a whole and stays false, although the two outer slices did get
    // their sides.
    EXPECT_FALSE(h.pie.DrawSliceSides());
}

TEST(PieDrawing, EachSliceFillsWithAGradientToItsOwnColour) {
    EnsureGuiSession();
    // Declared before the chart that is given its address, so that it outlives the chart.
    TChartCanvasLibrary library;
    InstallChartEffects(library);
    TEngineTestChart chart(nullptr, &library);
    chart.SetView3D(false);
    chart.SetBounds(0, 0, 400, 400);
    TPieSeries pie;
    chart.AttachSeries(pie);
    pie.Marks().SetVisible(false);
    pie.AddValue(1, "", 0x0000C1);
    pie.AddValue(1, "", 0x0000C2);
    pie.PieGradient()->SetVisible(true);
    chart.DrawRecorded();
    // Each slice's gradient starts from the slice colour (the fill after
    // its outline is made).
    std::vector<std::string> fills;
    bool afterPie = false;
    // Takes the first FillRect after each Pie line and ignores the rest, because a gradient fills
    // many rectangles and the first one has the colour it starts from. The last six characters of
    // the line are that colour in hexadecimal.
    for (const std::string& l : chart.Recording.Log()) {
        if (l.rfind("Pie ", 0) == 0) afterPie = true;
        if (afterPie && l.rfind("FillRect ", 0) == 0) {
            fills.push_back(l.substr(l.size() - 6));
            afterPie = false;
        }
    }
    EXPECT_EQ(fills, (std::vector<std::string>{"0000C1", "0000C2"}));
    // The pie is a local declared after the chart and is destroyed before it, so it is detached
    // first and the chart keeps no pointer to it.
    chart.RemoveSeries(pie);
}

// ---- several pies -------------------------------------------------------------------------
TEST(MultiPie, PiesOfAChartShareItsRectangleInColumnsAndRows) {
    EnsureGuiSession();
    struct Case {
        int pies;
        TMultiPie mode;
        std::vector<TRect> circles;
    };
    // A chart rectangle of 400 x 400 at (0, 0); marks hidden.
    const Case cases[] = {
        {4, mpAutomatic, {{0, 0, 200, 200}, {200, 0, 400, 200}, {0, 200, 200, 400}, {200, 200, 400, 400}}},
        {2, mpAutomatic, {{0, 0, 400, 200}, {0, 200, 400, 400}}},
        {2, mpDisabled, {{0, 0, 400, 400}, {0, 0, 400, 400}}},
    };
    for (const Case& k : cases) {
        TEngineTestChart chart;
        chart.SetView3D(false);
        chart.SetBounds(0, 0, 400, 400);
        chart.PlotRect = TRect{0, 0, 400, 400};
        std::vector<std::unique_ptr<TPieSeries>> pies;
        for (int i = 0; i < k.pies; ++i) {
            // Made without an owner, so the vector alone deletes the pies. It is declared after
            // the chart and therefore goes first.
            pies.push_back(std::make_unique<TPieSeries>(nullptr));
            TPieSeries& p = *pies.back();
            chart.AttachSeries(p);
            p.AddValue(1);
            p.AddValue(2);
            p.Marks().SetVisible(false);
            p.SetMultiPie(k.mode);
        }
        for (size_t i = 0; i < pies.size(); ++i) {
            pies[i]->FireBeforeDrawValues();
            // The circle has to be read between the two events: the first narrows the chart's
            // rectangle to the pie's cell, and the second puts the full rectangle back.
            const TRect circle = pies[i]->CircleRect();
            pies[i]->FireAfterDrawValues();
            EXPECT_EQ(circle, k.circles[i]) << k.pies << " pies, pie " << i;
            // The chart rectangle comes back after each pie.
            EXPECT_EQ(chart.PlotRect, (TRect{0, 0, 400, 400}));
        }
        // A pie switched off leaves its cell to the others.
        if (k.pies == 2 && k.mode == mpAutomatic) {
            // With one active pie left there is just one cell, so the second pie gets the whole
            // 400 x 400 rectangle instead of its lower half.
            pies[0]->SetActive(false);
            pies[1]->FireBeforeDrawValues();
            EXPECT_EQ(pies[1]->CircleRect(), (TRect{0, 0, 400, 400}));
            pies[1]->FireAfterDrawValues();
        }
    }
}

// ---- marks --------------------------------------------------------------------------------
TEST(PieMarks, StandAroundTheCircleWithAnOptionalElbow) {
    struct Case {
        const char* what;
        int index, leg;
        bool vertCenter;
        int explode;
        TPoint arrowStart, arrowEnd, topLeft;
        bool bend;
        TPoint bendPoint;
    };
    // Four equal slices: middles at 45, 135, 225 and 315 degrees; callout
    // length 8; boxes 30 x 13.
    const Case cases[] = {
        {"upper right", 0, 0, false, 0, {171, 29}, {176, 24}, {176, 11}, false, {0, 0}},
        {"upper right, centred", 0, 0, true, 0, {171, 29}, {176, 18}, {176, 11}, false, {0, 0}},
        {"upper right, long leg", 0, 10, false, 0, {171, 29}, {186, 24}, {186, 11}, true, {171, 24}},
        {"upper right, short leg", 0, 4, false, 0, {171, 29}, {176, 24}, {176, 11}, true, {172, 24}},
        {"upper left", 1, 0, false, 0, {29, 29}, {24, 24}, {-6, 11}, false, {0, 0}},
        {"upper left, long leg", 1, 10, false, 0, {29, 29}, {19, 24}, {-11, 11}, true, {29, 24}},
        {"lower left, centred", 2, 0, true, 0, {29, 171}, {24, 182}, {-6, 176}, false, {0, 0}},
        // The pass shrinks the circle by half the offset (35) on each side to
        // radius 83; the mark stands off 1.5 times that, 124 (halves to even).
        {"exploded 50 %", 0, 0, false, 50, {188, 12}, {193, 7}, {193, -6}, false, {0, 0}},
    };
    for (const Case& k : cases) {
        PieChart c{1, 1, 1, 1};
        c.pie.SetAutoMarkPosition(false);
        c.pie.PieMarks().SetLegSize(k.leg);
        c.pie.PieMarks().SetVertCenter(k.vertCenter);
        c.pie.ExplodePercents().SetValue(k.index, k.explode);
        c.Pass();
        TSeriesMarkPosition p;
        // The size must be known before the call, because the box's corner is worked out from it.
        // DrawPointMark then fills in the arrow, the corner and the elbow.
        p.Width = 30;
        p.Height = 13;
        // Called directly because the pass has the marks hidden. The pass must still come first,
        // since it sets the circle and the angles that the mark is placed by.
        c.pie.DrawPointMark(k.index, "x", p);
        EXPECT_TRUE(p.ArrowStartFixed) << k.what;
        EXPECT_EQ(p.ArrowStart, k.arrowStart) << k.what;
        EXPECT_EQ(p.ArrowEnd, k.arrowEnd) << k.what;
        EXPECT_EQ(p.TopLeft, k.topLeft) << k.what;
        EXPECT_EQ(p.HasBend, k.bend) << k.what;
        EXPECT_EQ(p.BendPoint, k.bendPoint) << k.what;
    }
}

// ---- hit test -----------------------------------------------------------------------------
TEST(PieHitTest, FindsTheSliceInsideItsThirtyTwoPointOutline) {
    PieChart c{1, 1, 1, 1};
    c.Pass();
    struct Case {
        TPoint p;
        int index;
    };
    // The point (185, 52) lies about 98 pixels from the centre, close enough to the edge to fail
    // if the arc were replaced by a single chord. The point (190, 20) is inside the chart
    // rectangle but about 120 pixels from the centre.
    const Case cases[] = {
        {{150, 50}, 0},
        {{50, 50}, 1},
        {{50, 150}, 2},
        {{150, 150}, 3},
        // On the arc's chord side, just inside the circle at 30 degrees.
        {{185, 52}, 0},
        // Outside the circle.
        {{190, 20}, -1},
        {{300, 100}, -1},
    };
    for (const Case& k : cases) EXPECT_EQ(c.pie.PointIndexAt(k.p.X, k.p.Y), k.index) << k.p.X << "," << k.p.Y;
    // Every slice's outline is 32 projected points.
    c.canvas->Projections = 0;
    // A miss is needed for the count, because the search then has to try all four slices.
    EXPECT_EQ(c.pie.PointIndexAt(300, 100), -1);
    EXPECT_EQ(c.canvas->Projections, 4 * 32);
    // An exploded slice is hit where it moved to.
    c.pie.ExplodePercents().SetValue(0, 50);
    c.Pass();
    int dx, dy;
    c.pie.ExplodeOffset(0, dx, dy);
    // The offset points up for positive dy, hence the minus. Here it is 29 pixels each way, which
    // gives (179, 21), about 112 pixels from the centre. That is outside the unexploded circle, so
    // only the moved slice can be found there.
    const TPoint moved{150 + dx, 50 - dy};
    EXPECT_EQ(c.pie.PointIndexAt(moved.X, moved.Y), 0);
}

// ---- legend -------------------------------------------------------------------------------
TEST(PieLegend, ListsTheOtherPointsAndTheirOwnValues) {
    PieChart c;
    for (const auto& [v, label] : std::vector<std::pair<double, std::string>>{{50, "a"}, {4, "b"}, {30, "c"}, {3, "d"}})
        c.pie.AddValue(v, label);
    c.pie.OtherSlice().SetStyle(poBelowValue);
    c.pie.OtherSlice().SetValue(5);
    c.pie.BeforeChartDraw();
    // a, c and the other slice.
    EXPECT_EQ(c.pie.GetPointCount(), 3);
    EXPECT_EQ(c.pie.LegendIndexToValueIndex(0), 0);
    EXPECT_EQ(c.pie.LegendIndexToValueIndex(1), 2);
    EXPECT_EQ(c.pie.LegendIndexToValueIndex(2), 4);
    // A row past the end of the list comes back unchanged.
    EXPECT_EQ(c.pie.LegendIndexToValueIndex(7), 7);
    // A row's label and value belong to the same point.
    const std::string sep(1, kColumnSeparator);
    // Row 1 must give 30 and c, both from point 2. Using the row number as the point index for
    // either part would bring in b or its 4.
    EXPECT_EQ(c.pie.LegendItemText(1, ltsLeftValue), "30" + sep + "c");
    EXPECT_EQ(c.pie.LegendItemText(2, ltsRightValue), "Other" + sep + "7");
}

TEST(PieLegend, TheOtherSliceLegendFollowsThePieToItsChart) {
    EnsureGuiSession();
    TEngineTestChart first, second;
    TPieSeries pie;
    first.AttachSeries(pie);
    // GetLegend makes the legend when there is none yet, hidden at first, whereas LegendIfAny only
    // looks. The checks after the move use LegendIfAny so that they cannot create the legend they
    // look for.
    TChartLegend* legend = pie.OtherSlice().GetLegend();
    ASSERT_NE(legend, nullptr);
    EXPECT_FALSE(legend->GetVisible());
    EXPECT_EQ(legend->GetShownSeries(), &pie);
    EXPECT_EQ(legend->Chart(), &first);
    // A setting that is easy to recognise, to show that the legend's settings arrive at the second
    // chart together with the pie.
    legend->SetTopPos(33);
    // The pie is attached to the second chart without being removed from the first, so attaching
    // alone has to move both the pie and its legend.
    second.AttachSeries(pie);
    TChartLegend* moved = pie.OtherSlice().LegendIfAny();
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->Chart(), &second);
    EXPECT_EQ(moved->GetTopPos(), 33);
    EXPECT_EQ(moved->GetShownSeries(), &pie);
    pie.OtherSlice().SetLegend(nullptr);
    EXPECT_EQ(pie.OtherSlice().LegendIfAny(), nullptr);
    second.RemoveSeries(pie);
}

TEST(PieLegend, TheOtherSliceLegendListsTheGroupedPointsInAChartPass) {
    EnsureGuiSession();
    TEngineTestChart chart;
    chart.SetView3D(false);
    chart.SetBounds(0, 0, 600, 400);
    TPieSeries pie;
    chart.AttachSeries(pie);
    // Colours that show which points the legend's symbols stand for.
    pie.AddValue(50, "alpha", 0x0000C1);
    pie.AddValue(4, "beta", 0x0000C2);
    pie.AddValue(30, "gamma", 0x0000C3);
    pie.AddValue(3, "delta", 0x0000C4);
    pie.OtherSlice().SetStyle(poBelowValue);
    pie.OtherSlice().SetValue(5);
    // Picks the solid brushes whose colour begins with 0000C and keeps the last two digits. Only
    // the four points' own colours are expected to match, so the result names the points in the
    // order they were drawn.
    auto brushes = [&] {
        std::vector<std::string> out;
        for (const std::string& l : chart.Recording.Log())
            if (l.rfind("SelectBrush style=0 color=$0000C", 0) == 0) out.push_back(l.substr(l.size() - 2));
        return out;
    };
    // Counts the flat slices in the last recording, to show that the other slice's legend adds no
    // further slices to the pie.
    auto pies = [&] {
        return std::count_if(chart.Recording.Log().begin(), chart.Recording.Log().end(),
                             [](const std::string& l) { return l.rfind("Pie ", 0) == 0; });
    };
    chart.DrawRecorded();
    // Three slices: alpha, gamma and the other one; the grouped points'
    // colours are not used.
    EXPECT_EQ(pies(), 3);
    EXPECT_EQ(brushes(), (std::vector<std::string>{"C1", "C3"}));
    pie.OtherSlice().GetLegend()->SetVisible(true);
    chart.DrawRecorded();
    EXPECT_EQ(pies(), 3);
    // Then the other-slice legend: a row for beta and one for delta.
    EXPECT_EQ(brushes(), (std::vector<std::string>{"C1", "C3", "C2", "C4"}));
    // The legend's count is the pie's own again after the pass.
    EXPECT_EQ(pie.GetPointCount(), 3);
    chart.RemoveSeries(pie);
}

// ---- the form stream ----------------------------------------------------------------------
TEST(PieStream, WritesItsSettingsAndThePointsWithoutTheOtherSlice) {
    EnsureGuiSession();
    TClassRegistry registry;
    TChartEngineContext engine{registry};
    // The chart's class has to be known to the registry, or the reader could not create it from
    // its name in the stream.
    registry.Register<TEngineTestChart>();
    TEngineTestChart chart;
    chart.SetName("Chart1");
    // Owned by the chart, which deletes it, so there is no removal at the end as there is for the
    // pies on the stack.
    auto* pie = new TPieSeries(&chart);
    pie->SetName("Pie1");
    chart.AttachSeries(*pie);
    for (double v : {50, 30, 8, 7}) pie->AddValue(v);
    pie->SetAngleSize(180);
    pie->SetDarkPen(32);
    pie->SetExplodeBiggest(15);
    pie->SetMultiPie(mpDisabled);
    pie->OtherSlice().SetStyle(poBelowPercent);
    pie->OtherSlice().SetValue(10);
    pie->PieMarks().SetLegSize(6);
    // Makes the other slice on purpose before writing. Five points are in the series now and four
    // must come back.
    pie->BeforeChartDraw();
    ASSERT_EQ(pie->PointCount(), 5);
    const std::string text = ObjectTextOf(chart);
    for (const char* line : {"AngleSize = 180", "DarkPen = 32", "ExplodeBiggest = 15", "MultiPie = mpDisabled",
                             "OtherSlice.Style = poBelowPercent", "OtherSlice.Value = 10", "PieMarks.LegSize = 6"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // Defaults stay out: the empty text, the legend never made, the
    // ColorEachPoint a pie starts with.
    for (const char* absent : {"OtherSlice.Text", "OtherSlice.Legend", "ColorEachPoint", "PieMarks.VertCenter"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;

    TMemoryStream m;
    WriteComponentToStream(chart, m);
    m.SetPosition(0);
    TEngineTestChart read;
    ReadComponentFromStream(m, registry, &read);
    ASSERT_EQ(read.SeriesList().size(), 1u);
    auto* back = dynamic_cast<TPieSeries*>(read.SeriesList()[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PointCount(), 4);
    EXPECT_EQ(back->GetAngleSize(), 180);
    EXPECT_EQ(back->GetDarkPen(), 32);
    EXPECT_EQ(back->GetMultiPie(), mpDisabled);
    EXPECT_EQ(back->OtherSlice().GetStyle(), poBelowPercent);
    EXPECT_EQ(back->OtherSlice().GetValue(), 10);
    EXPECT_EQ(back->PieMarks().GetLegSize(), 6);
    // Checked with LegendIfAny because GetLegend would make the legend, and the check could then
    // never hold.
    EXPECT_EQ(back->OtherSlice().LegendIfAny(), nullptr);
}

// ---- gallery ------------------------------------------------------------------------------
TEST(PieGallery, EverySubTypeApplies) {
    std::vector<std::string> names;
    {
        TPieSeries pie;
        pie.AddGallerySubTypes([&](const std::string& n) { names.push_back(n); });
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"Normal", "Patterns", "Exploded", "Shadow", "Marks", "Semi Pie", "No Border",
                                        "Dark Border"}));
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        PieChart c{10, 50, 20, 20};
        // Turned on beforehand so that the Patterns sub-type can be seen to turn it off.
        c.pie.PieGradient()->SetVisible(true);
        c.pie.ApplyGallerySubType(i);
        const std::string& n = names[static_cast<size_t>(i)];
        TPieSeries plain;
        if (n == "Normal") {
            EXPECT_FALSE(c.pie.GetUsePatterns());
            EXPECT_EQ(c.pie.GetAngleSize(), 360);
        } else if (n == "Patterns") {
            EXPECT_TRUE(c.pie.GetUsePatterns());
            EXPECT_FALSE(c.pie.PieGradient()->GetVisible());
        } else if (n == "Exploded") {
            EXPECT_EQ(c.pie.GetExplodeBiggest(), 30);
            // Point 1 is the 50, the largest of 10, 50, 20 and 20, so the explosion lands there.
            EXPECT_EQ(c.pie.ExplodePercents().GetValue(1), 30);
        } else if (n == "Shadow") {
            EXPECT_EQ(c.pie.Shadow().GetHorizSize(), 10);
            EXPECT_EQ(c.pie.Shadow().GetVertSize(), 10);
        } else if (n == "Marks") {
            EXPECT_TRUE(c.pie.Marks().GetVisible());
            // This sub-type replaces the four points with two samples of its own, A and B, so data
            // held by the series is lost when it is applied.
            ASSERT_EQ(c.pie.PointCount(), 2);
            EXPECT_EQ(c.pie.GetPointLabel(0), "A");
            EXPECT_EQ(c.pie.YValueAt(0), 30);
            EXPECT_EQ(c.pie.GetPointLabel(1), "B");
            EXPECT_EQ(c.pie.YValueAt(1), 70);
        } else if (n == "Semi Pie") {
            EXPECT_EQ(c.pie.GetAngleSize(), 180);
        } else if (n == "No Border") {
            EXPECT_FALSE(c.pie.PiePen().GetVisible());
        } else if (n == "Dark Border") {
            EXPECT_EQ(c.pie.GetDarkPen(), 32);
        }
        // Each draws.
        c.Pass();
        EXPECT_FALSE(c.canvas->Pies.empty()) << n;
    }
}

// Attaching a pie replaces the chart's view settings and removing it brings back the earlier ones.
// The orthogonal flag and the elevation of 345 are set first to have something that can be
// recognised afterwards.
TEST(PieView, APieTurnsTheChartToItsViewWhileItIsThereAndTheGalleryTurnsIt) {
    EnsureGuiSession();
    TEngineTestChart chart;
    chart.View3DOptions().SetOrthogonal(true);
    chart.View3DOptions().SetElevation(345);
    TPieSeries pie;
    chart.AttachSeries(pie);
    // A reference to the chart's own options, so the later checks see each change without fetching
    // them again.
    const TView3DOptions& view = chart.View3DOptions();
    EXPECT_FALSE(view.GetOrthogonal());
    EXPECT_EQ(view.GetRotation(), 360);
    EXPECT_EQ(view.GetElevation(), 315);
    EXPECT_EQ(view.GetPerspective(), 0);
    EXPECT_EQ(view.GetTilt(), 0);
    pie.GalleryChanged3D(true);
    EXPECT_TRUE(chart.GetView3D());
    EXPECT_EQ(view.GetRotation(), 0);
    EXPECT_EQ(view.GetElevation(), 305);
    EXPECT_FALSE(pie.GetCircled());
    pie.GalleryChanged3D(false);
    EXPECT_FALSE(chart.GetView3D());
    EXPECT_TRUE(pie.GetCircled());
    chart.RemoveSeries(pie);
    // The values from before the attaching return, even though the gallery calls changed the view
    // in between.
    EXPECT_TRUE(view.GetOrthogonal());
    EXPECT_EQ(view.GetElevation(), 345);
}

TEST(PieGallery, TheThumbnailShowsEightColouredSlices) {
    EnsureGuiSession();
    TEngineTestChart chart;
    TPieSeries& pie = NewSeries<TPieSeries>(chart);
    pie.SetupAsGalleryThumbnail(true, 0);
    EXPECT_EQ(pie.PointCount(), 8);
    EXPECT_EQ(pie.GetPointLabel(0), "Cars");
    EXPECT_EQ(pie.GetPointLabel(7), "Chairs");
    // The sample values are checked against a range only, not against fixed numbers.
    for (int i = 0; i < 8; ++i) {
        EXPECT_GE(pie.YValueAt(i), 1);
        EXPECT_LE(pie.YValueAt(i), 1000);
    }
    EXPECT_EQ(chart.GetChart3DPercent(), 75);
    EXPECT_EQ(pie.Marks().GetCallout()->GetLength(), 0);
    EXPECT_TRUE(pie.PieGradient()->GetVisible());
    EXPECT_TRUE(pie.GetColorEachPoint());
    EXPECT_EQ(chart.View3DOptions().GetElevation(), 305);
    // Deleted by hand while the chart still exists, since the series was made on the heap and only
    // a reference to it was kept.
    delete &pie;
}

}  // namespace
}  // namespace qmx::test
