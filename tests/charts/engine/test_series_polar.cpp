// Polar, radar and polar bar series: the angle and radius settings, the
// radial positions (checked against an independent computation in Python),
// the drawing of values, nulls, rings, grid and labels in a whole pass, the
// hit test, and the gallery sub-types.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "charts/canvas/effects.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "engine_test_chart.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/typinfo.h"
#include "scaled_axis.h"
#include "series_test_chart.h"
#include "test_util/gui_test_env.h"
#include "test_util/object_text.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

// Used as a value that has no distance from the centre.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- settings without a drawing pass ----------------------------------------------------

TEST(PolarSeries, AngleIncrementWithoutAChartReadsTenAndIgnoresWrites) {
    // With no chart there is no axis to keep the increments: the angle step reads as 10, the
    // radius step as 0, and writes are dropped without an error.
    TPolarSeries s;
    EXPECT_DOUBLE_EQ(s.GetAngleIncrement(), 10);
    s.SetAngleIncrement(30);
    EXPECT_DOUBLE_EQ(s.GetAngleIncrement(), 10);
    EXPECT_DOUBLE_EQ(s.GetRadiusIncrement(), 0);
    s.SetRadiusIncrement(5);
    EXPECT_DOUBLE_EQ(s.GetRadiusIncrement(), 0);
}

// The series keeps its angles in a list of its own, marked as ascending, while X has no order. The
// name "Radius" belongs to the Y list.
TEST(PolarSeries, DefaultsOfConstruction) {
    TPolarSeries s;
    EXPECT_TRUE(s.GetCloseCircle());
    EXPECT_EQ(s.GetLabelsMargin(), 3);
    EXPECT_EQ(s.GetTreatNulls(), tnIgnore);
    EXPECT_EQ(s.Brush().GetStyle(), bsClear);
    EXPECT_EQ(s.YValues().GetName(), "Radius");
    EXPECT_EQ(s.AngleValues().GetName(), "AngleValues");
    EXPECT_EQ(s.AngleValues().GetOrder(), loAscending);
    EXPECT_EQ(s.XValues().GetOrder(), loNone);
    EXPECT_FALSE(s.UsesAxes());
    EXPECT_TRUE(s.SupportsAxisZoom());
    EXPECT_EQ(s.EditorClassName(), "TPolarSeriesEditor");
}

// The radius is stored twice, in X and Y, and the angle apart from both. Adding 30 and then 10
// leaves the points in the order they were added, although the angle list is marked as ascending.
TEST(PolarSeries, AddPolarKeepsTheRadiusInXAndTheAngleInAngleValues) {
    TPolarSeries s;
    EXPECT_EQ(s.AddPolar(30, 5), 0);
    EXPECT_EQ(s.AddPolar(10, 7, "b"), 1);
    EXPECT_DOUBLE_EQ(s.XValueAt(1), 7);
    EXPECT_DOUBLE_EQ(s.YValueAt(1), 7);
    EXPECT_DOUBLE_EQ(s.AngleValues().GetValueAt(0), 30);
    EXPECT_DOUBLE_EQ(s.AngleValues().GetValueAt(1), 10);
    EXPECT_EQ(s.GetPointLabel(1), "b");

    // A handler that answers false refuses the point: the index is -1, and neither list may grow.
    // An angle added alone would put the angles out of step with the radii, which share the same
    // index.
    s.OnBeforeAdd = [](TChartSeries&) { return false; };
    EXPECT_EQ(s.AddPolar(99, 99), -1);
    EXPECT_EQ(s.PointCount(), 2);
    EXPECT_EQ(s.AngleValues().Count(), 2);
}

// Writing ClockWiseLabels mirrors the angles once per change: the polar
// series' angles (AngleValues), never its radius copies in X.
TEST(PolarSeries, ClockWiseLabelsMirrorsTheAnglesOnlyOnAChange) {
    TPolarSeries s;
    s.AddPolar(30, 5);
    s.AddPolar(100, 8);
    // One write of ClockWiseLabels and the angles expected after it.
    struct Step {
        bool set;
        double angle0, angle1;
    };
    // Mirroring takes the angle from 360: 30 becomes 330 and 100 becomes 260. The second write of
    // the same value must do nothing, or the angles would turn back to 30 and 100; a real change
    // to false does turn them back.
    for (const Step st : {Step{true, 330, 260}, Step{true, 330, 260}, Step{false, 30, 100}, Step{false, 30, 100}}) {
        s.SetClockWiseLabels(st.set);
        EXPECT_EQ(s.GetClockWiseLabels(), st.set);
        EXPECT_DOUBLE_EQ(s.AngleValues().GetValueAt(0), st.angle0);
        EXPECT_DOUBLE_EQ(s.AngleValues().GetValueAt(1), st.angle1);
        EXPECT_DOUBLE_EQ(s.XValueAt(0), 5);
        EXPECT_DOUBLE_EQ(s.XValueAt(1), 8);
    }
    // The base polar type keeps its angles in X.
    TCustomPolarSeries c(nullptr);
    // Here X holds the angle, so 45 becomes 360 - 45 = 315. The value in Y stays, and the second
    // write changes nothing.
    c.AddPointXY(45, 3);
    c.SetClockWiseLabels(true);
    c.SetClockWiseLabels(true);
    EXPECT_DOUBLE_EQ(c.XValueAt(0), 315);
    EXPECT_DOUBLE_EQ(c.YValueAt(0), 3);
}

// The distance of a value from the centre for a circle of radius 100.
TEST(PolarSeries, RadialDistanceOnLinearAndLogarithmicAxes) {
    struct Case {
        const char* what;
        double minimum, maximum;
        bool log, inverted;
        double value;
        // What RadialDistance is expected to return. Where it is false there is no distance to
        // compare.
        bool atDistance;
        double distance;
    };
    // Linear: 5 of 0..10 lies at 50, and inverted 2 lies at 100 - 20 = 80. Logarithmic: 10 of
    // 1..100 is halfway, 5 of 1..1000 gives 23.3 and is rounded to 23, and inverted 90 gives 2.3
    // and so 2. A value at the minimum has distance 0 on a linear axis but no distance on a
    // logarithmic one.
    const Case cases[] = {
        {"linear", 0, 10, false, false, 5, true, 50},
        {"linear at the minimum", 2, 10, false, false, 2, true, 0},
        {"linear inverted", 0, 10, false, true, 2, true, 80},
        {"below the minimum", 2, 10, false, false, 1, false, 0},
        {"no span", 5, 5, false, false, 5, false, 0},
        {"not a number", 0, 10, false, false, kNaN, false, 0},
        {"far outside saturates", 0, 1e-300, false, false, 1e300, true, 1e9},
        {"log", 1, 100, true, false, 10, true, 50},
        {"log rounds", 1, 1000, true, false, 5, true, 23},
        {"log inverted", 1, 100, true, true, 10, true, 50},
        {"log inverted near the top", 1, 100, true, true, 90, true, 2},
        {"log at the minimum", 1, 100, true, false, 1, false, 0},
        {"log minimum 0 maximum 1: no span", 0, 1, true, false, 0.5, false, 0},
        {"log minimum below 0 maximum 1", -3, 1, true, false, 0.25, false, 0},
        {"log value 0", 0, 100, true, false, 0, false, 0},
        {"log negative value", -5, 100, true, false, -2, false, 0},
        {"log below ln 1 with minimum 0", 0, 100, true, false, 0.5, false, 0},
        {"log minimum 0 taken as ln 1", 0, 100, true, false, 10, true, 50},
    };
    for (const Case& c : cases) {
        TChartAxis axis(nullptr, false);
        axis.SetLogarithmic(c.log);
        axis.SetInvertedQuiet(c.inverted);
        ScaleAxis(axis, c.minimum, c.maximum, 0, 100);
        // A start value that no row expects, so a call that reports success without writing a
        // distance is noticed.
        double d = -1;
        EXPECT_EQ(TCustomPolarSeries::RadialDistance(c.value, 100, axis, d), c.atDistance) << c.what;
        if (c.atDistance) EXPECT_DOUBLE_EQ(d, c.distance) << c.what;
    }
}

// ---- a whole drawing pass -----------------------------------------------------------------

struct PolarChart : EngineChartFixture {
    // Tests that loop over settings call this again to begin a round with a new chart. References
    // to series must therefore be taken after the call.
    void SetUp() override { MakeChart(false); }
    template <class S = TPolarSeries>
    S& Add() {
        return NewSeries<S>(*chart);
    }
    // The recorded calls of kind name ("LineTo", "Ellipse", "TextOut", ...).
    std::vector<std::string> Calls(std::string_view name) { return chart->Recording.Recorder().Calls(name); }
    // "MoveTo x,y" / "LineTo x,y" steps as the device got them.
    std::vector<std::string> Path() {
        // Moves and lines stay in one list and in order, since a line starts where the step before
        // it ended.
        std::vector<std::string> out;
        for (const std::string& l : chart->Recording.Log())
            if (l.rfind("MoveTo ", 0) == 0 || l.rfind("LineTo ", 0) == 0) out.push_back(l);
        return out;
    }
    // Builds the text the device log uses, for example "LineTo 120 80", so steps can be found by
    // plain comparison.
    static std::string At(const char* call, int x, int y) {
        return std::string(call) + " " + std::to_string(x) + " " + std::to_string(y);
    }
    static void Range(TChartAxis& a, double minimum, double maximum) {
        // Automatic scaling is switched off so that the axis keeps the range given here and does
        // not take one from the values.
        a.SetAutomatic(false);
        a.SetMaximum(maximum);
        a.SetMinimum(minimum);
    }
    // A chart showing only the values: no grid, no axes, no circle outline.
    void ValuesOnly(TCustomPolarSeries& s) {
        // With these parts gone, the steps that Path returns come from the series' values, and
        // tests can count them.
        chart->SetAxisVisible(false);
        chart->LeftAxis().Grid().SetVisible(false);
        chart->BottomAxis().Grid().SetVisible(false);
        s.CirclePen().SetVisible(false);
    }
};

// Minimum and maximum are both 5, so a value cannot be placed by its share of the span. It has no
// radial distance then, and the point falls on the centre whatever its angle is.
TEST_F(PolarChart, AVerticalAxisWithoutSpanDrawsEveryPointAtTheCentre) {
    auto& s = Add();
    s.AddPolar(0, 5);
    s.AddPolar(120, 5);
    s.AddPolar(240, 5);
    Range(chart->LeftAxis(), 5, 5);
    Range(chart->BottomAxis(), 5, 5);
    chart->DrawRecorded();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.ScreenXOfPoint(i), s.CircleXCenter()) << i;
        EXPECT_EQ(s.ScreenYOfPoint(i), s.CircleYCenter()) << i;
    }
}

// A minimum of 0 counts as ln 1 = 0 and the maximum 1 gives ln 1 = 0 too, so the logarithmic span
// is empty and the points fall on the centre.
TEST_F(PolarChart, ALogarithmicRadiusFromZeroToOneDrawsAtTheCentre) {
    auto& s = Add();
    s.AddPolar(0, 0);
    s.AddPolar(90, 0.5);
    s.AddPolar(180, 1);
    chart->LeftAxis().SetLogarithmic(true);
    Range(chart->LeftAxis(), 0, 1);
    chart->BottomAxis().SetLogarithmic(true);
    Range(chart->BottomAxis(), 0, 1);
    chart->DrawRecorded();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.ScreenXOfPoint(i), s.CircleXCenter()) << i;
        EXPECT_EQ(s.ScreenYOfPoint(i), s.CircleYCenter()) << i;
    }
}

TEST_F(PolarChart, CloseCircleJoinsTheLastPointToTheFirst) {
    for (const bool close : {true, false}) {
        // Begins each round with a new chart, so the points and the log of the first round do not
        // mix with the second.
        SetUp();
        auto& s = Add();
        ValuesOnly(s);
        s.AddPolar(0, 10);
        s.AddPolar(90, 20);
        s.AddPolar(180, 30);
        s.SetCloseCircle(close);
        chart->DrawRecorded();
        const std::vector<std::string> path = Path();
        int x0, y0, x2, y2;
        // Screen positions depend on the circle, which is worked out while drawing, so they are
        // read after the pass.
        s.ScreenPosOfPoint(0, x0, y0);
        s.ScreenPosOfPoint(2, x2, y2);
        // An open line starts at point 0 with a move; only the closing segment ends there.
        const bool joined = std::find(path.begin(), path.end(), At("LineTo", x0, y0)) != path.end();
        EXPECT_EQ(joined, close) << ::testing::PrintToString(path);
        // Three points are joined by two lines, and the closing one makes three.
        EXPECT_EQ(std::count_if(path.begin(), path.end(), [](const std::string& l) { return l[0] == 'L'; }),
                  close ? 3 : 2);
        EXPECT_NE(std::find(path.begin(), path.end(), At("LineTo", x2, y2)), path.end());
    }
}

// Point 2 of five is null.
TEST_F(PolarChart, TheThreeTreatmentsOfANullPoint) {
    struct Case {
        // How the series is told to treat the null point; the flags below say which lines should
        // then be drawn.
        TTreatNullsStyle treat;
        // Lines that end at points 1, 2, 3 and (from the previous drawn
        // point) at 3 when 2 is skipped.
        bool into2, into3From2, into3From1;
    };
    for (const Case c : {Case{tnDontPaint, false, false, false}, Case{tnSkip, false, false, true},
                         Case{tnIgnore, true, true, false}}) {
        SetUp();
        auto& s = Add();
        ValuesOnly(s);
        s.SetCloseCircle(false);
        // A fixed colour, so that the colour of the null point under tnIgnore can be compared
        // below.
        s.SetSeriesColor(0x0000FF);
        for (int i = 0; i < 5; ++i) s.AddPolar(i * 60, 10 + i);
        // The colour clNone is what marks a point as null; its angle and radius stay in place.
        s.SetStoredPointColor(2, clNone);
        s.SetTreatNulls(c.treat);
        chart->DrawRecorded();
        int x[5], y[5];
        for (int i = 0; i < 5; ++i) s.ScreenPosOfPoint(i, x[i], y[i]);
        // The log as pairs (from, to) of lines.
        std::vector<std::pair<std::string, std::string>> lines;
        // The end of the step before, and so the start of the next line.
        std::string pen;
        for (const std::string& l : Path()) {
            // "MoveTo " and "LineTo " both have seven characters, so the rest of the text from
            // there is the position "x y".
            if (l[0] == 'L') lines.push_back({pen, l.substr(7)});
            pen = l.substr(7);
        }
        auto has = [&](int a, int b) {
            const std::string from = std::to_string(x[a]) + " " + std::to_string(y[a]);
            const std::string to = std::to_string(x[b]) + " " + std::to_string(y[b]);
            return std::find(lines.begin(), lines.end(), std::make_pair(from, to)) != lines.end();
        };
        EXPECT_TRUE(has(0, 1)) << c.treat;
        EXPECT_EQ(has(1, 2), c.into2) << c.treat;
        EXPECT_EQ(has(2, 3), c.into3From2) << c.treat;
        EXPECT_EQ(has(1, 3), c.into3From1) << c.treat;
        EXPECT_TRUE(has(3, 4)) << c.treat;
        // The null point's own colour: the series' (tnIgnore).
        if (c.treat == tnIgnore) {
            EXPECT_EQ(s.DrawColorOf(2), 0x0000FF);
            // The stored clNone is passed over here too, and the point takes the palette colour of
            // its index.
            s.SetColorEachPoint(true);
            EXPECT_EQ(s.DrawColorOf(2), chart->PaletteColorFor(2));
        } else {
            EXPECT_EQ(s.DrawColorOf(2), clNone);
        }
    }
}

// Both series have labels switched on, and both add points at different angles and radii, yet the
// shared parts must be drawn once.
TEST_F(PolarChart, TwoSeriesShareOneCircleOneGridAndOneSetOfLabels) {
    auto& a = Add();
    auto& b = Add();
    for (TPolarSeries* s : {&a, &b}) {
        s->SetCircleLabels(true);
        s->AddPolar(0, 10);
        s->AddPolar(90, 20);
        s->AddPolar(200, 15);
    }
    // Steps of 90 degrees give labels at 0, 90, 180 and 270. Four are expected; eight would mean
    // that each series drew its own.
    chart->BottomAxis().SetIncrement(90);
    chart->DrawRecorded();
    EXPECT_EQ(a.CircleRect(), b.CircleRect());
    std::vector<std::string> labels;
    // The two bytes are the degree sign in UTF-8. They tell the labels of the circle from other
    // text, such as that of the axes.
    for (const std::string& t : Calls("ExtTextOut"))
        if (t.find("\xC2\xB0") != std::string::npos) labels.push_back(t);
    EXPECT_EQ(labels.size(), 4u) << ::testing::PrintToString(Calls("ExtTextOut"));

    // One series alone draws as many circles and rings as the two did.
    const size_t ellipses = Calls("Ellipse").size();
    // An inactive series is not drawn. Comparing the counts relies on DrawRecorded starting a new
    // recording with each pass.
    b.SetActive(false);
    chart->DrawRecorded();
    EXPECT_EQ(Calls("Ellipse").size(), ellipses);
}

// With the axes in front the last polar series draws the grid after its
// values; behind, the first draws it before its values.
TEST_F(PolarChart, TheGridGoesBehindOrInFrontOfTheValues) {
    auto& a = Add();
    auto& b = Add();
    // The titles name the series in the list of entities: "+A" opens the first series and "-A"
    // closes it.
    a.SetTitle("A");
    b.SetTitle("B");
    for (TPolarSeries* s : {&a, &b}) {
        s->AddPolar(0, 10);
        s->AddPolar(90, 20);
    }
    for (const bool behind : {true, false}) {
        chart->SetAxisBehind(behind);
        chart->DrawRecorded();
        const std::vector<std::string>& e = chart->Entities();
        // One grid for two series, whichever of them draws it.
        ASSERT_EQ(std::count(e.begin(), e.end(), "+Grid"), 1) << behind;
        const auto grid = std::find(e.begin(), e.end(), "+Grid");
        const auto first = std::find(e.begin(), e.end(), "+A");
        const auto last = std::find(e.begin(), e.end(), "-B");
        ASSERT_NE(first, e.end());
        ASSERT_NE(last, e.end());
        // Behind, the grid must open before the first series is closed. In front, it must open
        // after the last series was opened.
        if (behind) EXPECT_LT(grid - e.begin(), std::find(first, e.end(), "-A") - e.begin());
        else EXPECT_GT(grid - e.begin(), std::find(e.begin(), e.end(), "+B") - e.begin());
        // Every entity opened in the pass was closed again.
        EXPECT_EQ(chart->Recorder().OpenEntities(), 0);
    }
}

TEST_F(PolarChart, CircleLabelsLeaveRoomOutsideButNotInside) {
    auto& s = Add();
    s.AddPolar(0, 10);
    s.AddPolar(90, 20);
    chart->DrawRecorded();
    // The circle without labels, the measure for the two later passes.
    const TRect plain = s.CircleRect();
    s.SetCircleLabels(true);
    int before = 0;
    s.BeforeDrawValues = [&](TChartSeries&) { ++before; };
    chart->DrawRecorded();
    // The circle is computed twice, the event told once.
    EXPECT_EQ(before, 1);
    const TRect outside = s.CircleRect();
    // Labels outside take their room from the circle, so it gets smaller.
    EXPECT_LT(outside.Bottom - outside.Top, plain.Bottom - plain.Top);
    s.SetCircleLabelsInside(true);
    chart->DrawRecorded();
    // Labels inside need no room around the circle, which goes back to its size without labels.
    EXPECT_EQ(s.CircleRect(), plain);
}

// Where the labels at 0, 90, 180 and 270 degrees are anchored: plain
// outside, inside (alignment reversed) and rotated.
TEST_F(PolarChart, LabelAnchorsForPlainInsideAndRotatedLabels) {
    auto& s = Add();
    s.AddPolar(0, 10);
    s.AddPolar(90, 20);
    s.SetCircleLabels(true);
    // Without a margin the anchors follow from the radii and the text size alone.
    s.SetLabelsMargin(0);
    chart->BottomAxis().SetIncrement(90);
    chart->BottomAxis().Grid().SetVisible(false);
    chart->LeftAxis().Grid().SetVisible(false);
    chart->SetAxisVisible(false);
    // One circle label as the device got it, together with the text alignment in force at that
    // moment.
    struct Label {
        std::string text;
        int x, y;
        double angle;
        unsigned align;
    };
    auto labels = [&] {
        std::vector<Label> out;
        // The alignment is a state of the device: a SetTextAlign holds for the texts after it
        // until the next one, so it is carried along while the log is read.
        unsigned align = 0;
        for (const std::string& l : chart->Recording.Log()) {
            // 13 is the length of "SetTextAlign ", so the rest of the line is the number.
            if (l.rfind("SetTextAlign ", 0) == 0) align = static_cast<unsigned>(std::stoi(l.substr(13)));
            if (l.rfind("ExtTextOut", 0) != 0) continue;
            if (l.find("\xC2\xB0") == std::string::npos) continue;
            std::istringstream in(l);
            std::string call;
            Label lb;
            in >> call >> lb.x >> lb.y;
            // The text stands between the first and the last quote of the line.
            lb.text = l.substr(l.find('"') + 1, l.rfind('"') - l.find('"') - 1);
            lb.angle = 0;
            lb.align = align;
            out.push_back(lb);
        }
        return out;
    };
    chart->DrawRecorded();
    std::vector<Label> plain = labels();
    ASSERT_EQ(plain.size(), 4u) << chart->Recording.Text();
    const int cx = s.CircleXCenter(), cy = s.CircleYCenter(), rx = s.XRadius(), ry = s.YRadius();
    // Height of a line and half the width of a "0" in pixels, as the tests' recorder measures
    // text. The division is in integers, so 7 / 2 is 3.
    const int h = 13, zeroWidth = 7 / 2;
    // 0: right of the circle, half a line up, moved right by half a "0".
    EXPECT_EQ(plain[0].text, "0\xC2\xB0");
    EXPECT_EQ(plain[0].x, cx + rx + zeroWidth);
    // Integer division again: half of 13 is 6.
    EXPECT_EQ(plain[0].y, cy - h / 2);
    // TA_CENTER holds the bits of the horizontal alignment, among them that of TA_RIGHT, so it
    // serves as a mask that leaves out the vertical bits.
    EXPECT_EQ(plain[0].align & TA_CENTER, static_cast<unsigned>(TA_LEFT));
    // 90: above, centred, a whole line up.
    EXPECT_EQ(plain[1].x, cx);
    EXPECT_EQ(plain[1].y, cy - ry - h);
    EXPECT_EQ(plain[1].align & TA_CENTER, static_cast<unsigned>(TA_CENTER));
    // 180: left, right-aligned.
    EXPECT_EQ(plain[2].x, cx - rx - zeroWidth);
    EXPECT_EQ(plain[2].align & TA_CENTER, static_cast<unsigned>(TA_RIGHT));
    // 270: below, centred.
    EXPECT_EQ(plain[3].y, cy + ry);

    // Inside: the radii shrink by three blanks and a line; 180 reads
    // left-aligned from inside the circle.
    s.SetCircleLabelsInside(true);
    chart->DrawRecorded();
    std::vector<Label> inside = labels();
    ASSERT_EQ(inside.size(), 4u);
    // Three blanks of 7 pixels make 21 off the horizontal radius, and a line of 13 comes off the
    // vertical one.
    const int irx = s.XRadius() - 3 * 7, iry = s.YRadius() - h;
    EXPECT_EQ(inside[0].x, s.CircleXCenter() + irx + zeroWidth);
    // The label at 0 now ends near the circle instead of starting there, so its alignment turns
    // from left to right.
    EXPECT_EQ(inside[0].align & TA_CENTER, static_cast<unsigned>(TA_RIGHT));
    EXPECT_EQ(inside[1].y, s.CircleYCenter() - iry - h);
    EXPECT_EQ(inside[2].x, s.CircleXCenter() - irx - zeroWidth);
    EXPECT_EQ(inside[2].align & TA_CENTER, static_cast<unsigned>(TA_LEFT));

    // Rotated: along the radius, moved across it by half a line.
    s.SetCircleLabelsInside(false);
    // Inside is switched off first, so the rotation is tested against the full radii.
    s.SetCircleLabelsRotated(true);
    chart->DrawRecorded();
    const std::string text = chart->Recording.Text();
    std::vector<std::string> rotated;
    for (const std::string& l : chart->Recording.Log())
        if (l.find("\xC2\xB0") != std::string::npos) rotated.push_back(l);
    ASSERT_EQ(rotated.size(), 4u) << text;
    // At 0 the text leaves the anchor right of the circle, shifted up by
    // nothing across (sin 0) and by -h/2 along y (cos 0, direction -1).
    const int ax = s.CircleXCenter() + s.XRadius();
    // 13 / 2.0 is 6.5, which rounds to the even 6, so the anchor is 6 pixels above the centre.
    const int ay = s.CircleYCenter() - RoundHalfEven(h / 2.0);
    // Searches for the two numbers as "x y" within the line, so the test does not depend on the
    // rest of the call.
    EXPECT_NE(rotated[0].find(std::to_string(ax) + " " + std::to_string(ay)), std::string::npos) << rotated[0];
}

// A radar has no angles of its own: they follow from the index and the number of points. Four
// points give steps of 360 / 4 = 90.
TEST_F(PolarChart, RadarSpreadsItsPointsEvenlyFromTheTop) {
    auto& r = Add<TRadarSeries>();
    for (const double v : {40.0, 30.0, 20.0, 10.0}) r.AddY(v);
    chart->DrawRecorded();
    EXPECT_EQ(r.GetRotationAngle(), 90);
    EXPECT_EQ(r.RingCount(), 4);
    EXPECT_DOUBLE_EQ(r.GetAngleIncrement(), 90);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(r.PointAngle(i), 90.0 * i) << i;
    // Point 0 straight up (angle 0 turned by 90), point 1 to the left.
    EXPECT_EQ(r.ScreenXOfPoint(0), r.CircleXCenter());
    EXPECT_LT(r.ScreenYOfPoint(0), r.CircleYCenter());
    // Angles grow against the clock, so a quarter turn from the top leads to the left.
    EXPECT_LT(r.ScreenXOfPoint(1), r.CircleXCenter());
    // Clockwise: point 1 goes right, point 0 stays on top.
    r.SetClockWiseLabels(true);
    // Mirrored, 90 becomes 270 and 270 becomes 90, while 0 stays 0 and does not become 360.
    EXPECT_DOUBLE_EQ(r.PointAngle(0), 0);
    EXPECT_DOUBLE_EQ(r.PointAngle(1), 270);
    EXPECT_DOUBLE_EQ(r.PointAngle(3), 90);
    // Labels: the point's label, else its index.
    r.SetClockWiseLabels(false);
    r.SetPointLabel(1, "Phones");
    EXPECT_EQ(r.GetCircleLabel(1, 90), "Phones");
    // Point 2 was added without a label, so its index is the text.
    EXPECT_EQ(r.GetCircleLabel(2, 180), "2");
    // The ring count follows the longest series of the chart.
    auto& other = Add<TPolarSeries>();
    // Six points in the other series raise the ring count of the radar to 6, and its step falls to
    // 360 / 6 = 60, although the radar itself still has four points.
    for (int i = 0; i < 6; ++i) other.AddPolar(i * 60, 3);
    chart->DrawRecorded();
    EXPECT_EQ(r.RingCount(), 6);
    EXPECT_DOUBLE_EQ(r.GetAngleIncrement(), 60);
}

TEST_F(PolarChart, RadarRingsArePolygons) {
    auto& r = Add<TRadarSeries>();
    for (const double v : {10.0, 20.0, 30.0}) r.AddY(v);
    // Only the rings draw lines: no spokes, no axes, no value lines.
    chart->SetAxisVisible(false);
    chart->BottomAxis().Grid().SetVisible(false);
    r.Pen().SetVisible(false);
    r.Pointer().SetVisible(false);
    // A range of 0..30 with steps of 10 fixes where the rings are, so the test can name them.
    Range(chart->LeftAxis(), 0, 30);
    chart->LeftAxis().SetIncrement(10);
    chart->DrawRecorded();
    const std::string text = chart->Recording.Text();
    ASSERT_EQ(r.RingCount(), 3);
    // Rings drawn as polygons: no ellipse at all.
    EXPECT_TRUE(Calls("Ellipse").empty()) << text;
    // The closed triangles the device got: a move and three lines back to
    // the start.
    struct TTriangle {
        // The corners in drawing order. The step back to the start is checked but not stored.
        int x[3], y[3];
    };
    std::vector<TTriangle> drawn;
    const std::vector<std::string> path = Path();
    const auto xy = [](const std::string& step, int& x, int& y) {
        std::istringstream in(step.substr(step.find(' ') + 1));
        in >> x >> y;
    };
    // A triangle takes four steps, a move and three lines, so the search stops where fewer than
    // four are left.
    for (size_t i = 0; i + 3 < path.size(); ++i) {
        if (path[i].rfind("MoveTo ", 0) != 0) continue;
        TTriangle t;
        int x3 = 0, y3 = 0;
        bool lines = true;
        for (int k = 0; k < 3; ++k) {
            lines = lines && path[i + 1 + k].rfind("LineTo ", 0) == 0;
            // Takes the start of each side; the end of the last side is read after the loop.
            xy(path[i + k], t.x[k], t.y[k]);
        }
        xy(path[i + 3], x3, y3);
        if (lines && x3 == t.x[0] && y3 == t.y[0]) drawn.push_back(t);
    }
    // A ring of radii rx, ry has its corners in the three point directions,
    // the first straight up (the radar turns by 90 degrees), worked out here
    // in degrees; a pixel apart where a corner falls on a half.
    const int cx = r.CircleXCenter(), cy = r.CircleYCenter();
    const auto found = [&](double rx, double ry) {
        return std::any_of(drawn.begin(), drawn.end(), [&](const TTriangle& t) {
            for (int k = 0; k < 3; ++k) {
                // k = 0 gives 90 degrees, the corner straight up; the others follow at 210 and
                // 330. The sine is subtracted below because y grows downwards on the screen.
                const double a = (90.0 + 120.0 * k) * std::numbers::pi / 180;
                if (std::abs(t.x[k] - (cx + std::cos(a) * rx)) > 1 || std::abs(t.y[k] - (cy - std::sin(a) * ry)) > 1)
                    return false;
            }
            return true;
        });
    };
    // Above 30 pixels the rings at 10, 20 and 30 lie more than 10 pixels apart at their top
    // corner, so the tolerance of one pixel cannot take one ring for another.
    ASSERT_GT(r.YRadius(), 30);
    // The background circle in the circle pen, then the radius grid at 30,
    // 20 and 10 (and a ring of no size at the centre, the minimum being a
    // label on the axis).
    EXPECT_TRUE(found(r.CircleWidth() / 2, r.CircleHeight() / 2)) << text;
    // A ring's radius is its value's share of the axis: 20 of 30 gives two thirds of both radii.
    for (const int value : {30, 20, 10})
        EXPECT_TRUE(found(std::nearbyint(r.XRadius() * value / 30.0), std::nearbyint(r.YRadius() * value / 30.0)))
            << value << "\n"
            << text;
    // The background, three rings and the one without size at the centre, which still counts as
    // closed because its four steps share one position.
    EXPECT_EQ(drawn.size(), 5u) << text;
}

TEST_F(PolarChart, PolarBarDrawsSpokesFromTheCentre) {
    auto& s = Add<TPolarBarSeries>();
    ValuesOnly(s);
    // The fixed range starts at 0, so the three radii 10, 20 and 5 lie away from the centre and
    // give lines of some length.
    Range(chart->LeftAxis(), 0, 30);
    Range(chart->BottomAxis(), 0, 30);
    s.AddPolar(0, 10);
    s.AddPolar(90, 20);
    s.AddPolar(180, 5);
    chart->DrawRecorded();
    const std::vector<std::string> path = Path();
    for (int i = 0; i < 3; ++i) {
        int x, y;
        s.ScreenPosOfPoint(i, x, y);
        auto to = std::find(path.begin(), path.end(), At("LineTo", x, y));
        ASSERT_NE(to, path.end()) << i;
        // Guards the look at the step before the line.
        ASSERT_NE(to, path.begin());
        // The step directly before a line to a point must be a move to the centre; a line from the
        // point before would mean the points were joined.
        EXPECT_EQ(*(to - 1), At("MoveTo", s.CircleXCenter(), s.CircleYCenter())) << i;
    }
}

TEST_F(PolarChart, HitTestFindsPointsLinesAndTheClosingSegment) {
    auto& s = Add();
    s.AddPolar(0, 10);
    s.AddPolar(90, 20);
    s.AddPolar(180, 30);
    // Without the pointers a hit can come from the lines alone and not from a box around a point.
    s.Pointer().SetVisible(false);
    Range(chart->LeftAxis(), 0, 30);
    Range(chart->BottomAxis(), 0, 30);
    chart->DrawRecorded();
    int x[3], y[3];
    for (int i = 0; i < 3; ++i) s.ScreenPosOfPoint(i, x[i], y[i]);
    EXPECT_EQ(s.PointIndexAt(x[1], y[1]), 1);
    // Midway between point 0 and 1: the line from 0.
    EXPECT_EQ(s.PointIndexAt((x[0] + x[1]) / 2, (y[0] + y[1]) / 2), 0);
    // Midway between point 2 and 0: the closing segment, the last point.
    EXPECT_EQ(s.PointIndexAt((x[2] + x[0]) / 2, (y[2] + y[0]) / 2), 2);
    // Points 0 and 2 lie at 0 and 180 degrees, so the closing segment runs through the centre.
    // Five pixels below it is too far to count as a hit.
    EXPECT_EQ(s.PointIndexAt(s.CircleXCenter(), s.CircleYCenter() + 5), -1);
    s.SetCloseCircle(false);
    // The same place as before, but without the closing segment there is nothing to hit.
    EXPECT_EQ(s.PointIndexAt((x[2] + x[0]) / 2, (y[2] + y[0]) / 2), -1);
    // A filled sector answers the point before.
    s.Brush().SetStyle(bsSolid);
    // Up and to the right of the centre, at 45 degrees, so inside the sector between point 0 at 0
    // degrees and point 1 at 90.
    EXPECT_EQ(s.PointIndexAt(s.CircleXCenter() + 3, s.CircleYCenter() - 3), 0);
}

TEST_F(PolarChart, FilledSectorsAreTrianglesFromTheCentre) {
    auto& s = Add();
    ValuesOnly(s);
    s.AddPolar(0, 10);
    s.AddPolar(90, 20);
    s.AddPolar(180, 30);
    // The default brush is clear and fills nothing; a solid one turns the sectors on.
    s.Brush().SetStyle(bsSolid);
    chart->DrawRecorded();
    // Two sectors between the points and one closing the circle.
    EXPECT_EQ(Calls("Polygon").size(), 3u) << chart->Recording.Text();
}

// ClipPoints clips what may reach past the circle to its ellipse: a line
// to a point beyond the axis' maximum is cut, lines well inside are drawn
// without a clip, and the pass leaves no clip behind.
TEST_F(PolarChart, ClipPointsClipsOnlyWhatReachesPastTheCircle) {
    auto& s = Add();
    ValuesOnly(s);
    // The maximum of 10 lies below the last value, 25, which therefore ends up at two and a half
    // radii from the centre.
    Range(chart->LeftAxis(), 0, 10);
    Range(chart->BottomAxis(), 0, 10);
    s.SetCloseCircle(false);
    // Walks the log up to the line that ends at x, y and tells whether a clip region was in force
    // when it was drawn.
    auto clipsAroundLineTo = [&](int x, int y) {
        bool clipped = false;
        for (const std::string& l : chart->Recording.Log()) {
            // Tested before the general case, because the text that removes the region also begins
            // with "SelectClipRgn ".
            if (l.rfind("SelectClipRgn - ", 0) == 0) clipped = false;
            else if (l.rfind("SelectClipRgn ", 0) == 0) clipped = true;
            if (l == At("LineTo", x, y)) return clipped;
        }
        // Without this failure a missing line would read as a line drawn without a clip.
        ADD_FAILURE() << "no line to " << x << "," << y;
        return false;
    };
    s.AddPolar(0, 4);
    s.AddPolar(60, 5);
    s.AddPolar(120, 6);
    s.AddPolar(200, 25);
    chart->DrawRecorded();
    int x[4], y[4];
    for (int i = 0; i < 4; ++i) s.ScreenPosOfPoint(i, x[i], y[i]);
    EXPECT_FALSE(clipsAroundLineTo(x[1], y[1]));
    EXPECT_FALSE(clipsAroundLineTo(x[2], y[2]));
    EXPECT_TRUE(clipsAroundLineTo(x[3], y[3]));
    // What was pushed for the long line has been taken off again by the end of the pass.
    EXPECT_EQ(chart->ClipDepth(), 0);
    // Without ClipPoints nothing is clipped.
    chart->SetClipPoints(false);
    chart->DrawRecorded();
    // The position from the first pass is used again: switching the clip off must not move the
    // points.
    EXPECT_FALSE(clipsAroundLineTo(x[3], y[3]));
}

// ---- positions against an independent computation ------------------------------------------

// The radial formula written again in Python with numpy: every point's
// screen position from the circle, the axes and the point's angle and
// value.
TEST_F(PolarChart, ScreenPositionsAgreeWithNumpy) {
    struct Setup {
        // Set alike on both axes, so the horizontal and the vertical radius follow the same rule.
        bool log, inverted;
        int rotation;
    };
    std::ostringstream data;
    // 17 significant digits bring a double back unchanged from its text, so the script works with
    // the same numbers as the series.
    data.precision(17);
    // A fixed seed and a generator written out here give the same points in each run. The seed
    // runs on from one setup to the next, so the four charts get different points.
    uint32_t seed = 7;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        // A fraction from 0 up to 0.99999.
        return (seed >> 8) % 100000 / 100000.0;
    };
    for (const Setup st :
         {Setup{false, false, 0}, Setup{false, true, 30}, Setup{true, false, 0}, Setup{true, true, 45}}) {
        SetUp();
        auto& s = Add();
        s.SetRotationAngle(st.rotation);
        // Angles from 0 to below 360 and radii from 1 to below 1000. The radii are positive, so
        // the logarithmic axes have a place for them.
        for (int i = 0; i < 60; ++i) s.AddPolar(360 * next(), 1 + 999 * next());
        for (TChartAxis* a : {&chart->LeftAxis(), &chart->BottomAxis()}) {
            a->SetLogarithmic(st.log);
            a->SetInverted(st.inverted);
        }
        chart->DrawRecorded();
        const TChartAxis& h = chart->BottomAxis();
        const TChartAxis& v = chart->LeftAxis();
        // One line with the circle, the rotation, both axis ranges and the two flags comes before
        // the points it belongs to. Script and test must agree on the order of these fields.
        data << "chart " << s.CircleXCenter() << ' ' << s.CircleYCenter() << ' ' << s.XRadius() << ' ' << s.YRadius()
             << ' ' << st.rotation << ' ' << h.ScaleMinimum << ' ' << h.ScaleMaximum << ' ' << v.ScaleMinimum << ' '
             << v.ScaleMaximum << ' ' << st.log << ' ' << st.inverted << '\n';
        for (int i = 0; i < s.PointCount(); ++i) {
            int x, y;
            s.ScreenPosOfPoint(i, x, y);
            // A point goes out as its angle, its value and the position the series computed, which
            // the script works out again for itself.
            data << s.AngleValues().GetValueAt(i) << ' ' << s.YValueAt(i) << ' ' << x << ' ' << y << '\n';
        }
    }
    const auto r = RunCommandWithInput(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/polar_oracle.py", data.str());
    ASSERT_EQ(r.ExitCode, 0) << r.Out;
    // Four setups with 60 points each. A change to either number has to be repeated in this text.
    EXPECT_EQ(r.Out, "240 points agree\n");
}

// ---- gallery -----------------------------------------------------------------------------

TEST_F(PolarChart, EveryGallerySubTypeApplies) {
    for (const TClassInfo* cls :
         {&TPolarSeries::StaticClassInfo(), &TRadarSeries::StaticClassInfo(), &TPolarBarSeries::StaticClassInfo()}) {
        std::vector<std::string> names;
        {
            TPolarSeries probe;
            probe.AddGallerySubTypes([&](const std::string& n) { names.push_back(n); });
        }
        ASSERT_EQ(
            names,
            (std::vector<std::string>{"Normal", "No Point", "No Line", "Filled", "Labels", "No Border", "No Circle"}));
        for (int i = 0; i < static_cast<int>(names.size()); ++i) {
            // Starts from a new chart for each sub-type, so settings of the one before do not
            // carry over.
            SetUp();
            // The cast holds because the three classes in the list are all polar series.
            auto& s = static_cast<TCustomPolarSeries&>(chart->AttachNewSeriesOfClass(*cls));
            s.Pointer().SetVisible(true);
            s.AddPointXY(10, 20);
            s.AddPointXY(50, 30);
            // The index is the position in the list of names, so 3 is "Filled", and the cases
            // below must follow that order.
            s.ApplyGallerySubType(i);
            switch (i) {
                case 1: EXPECT_FALSE(s.Pointer().GetVisible()); break;
                case 2: EXPECT_FALSE(s.Pen().GetVisible()); break;
                case 3: EXPECT_EQ(s.Brush().GetStyle(), bsSolid); break;
                case 4: EXPECT_TRUE(s.GetCircleLabels()); break;
                case 5: EXPECT_FALSE(s.Pointer().Pen().GetVisible()); break;
                case 6: EXPECT_FALSE(s.CirclePen().GetVisible()); break;
                // Sub-type 0, "Normal", has no setting checked here, but it goes through the
                // drawing pass like the others.
                default: break;
            }
            chart->DrawRecorded();
            EXPECT_EQ(chart->Recorder().OpenEntities(), 0) << cls->Name() << ' ' << names[static_cast<size_t>(i)];
        }
    }
}

TEST_F(PolarChart, TheThumbnailLook) {
    auto& s = Add();
    // The look also reaches into the chart: besides the series it changes the step of the bottom
    // axis, the 3D percentage and the labels of the right and top axes.
    s.SetupAsGalleryThumbnail(true, 0);
    EXPECT_TRUE(s.GetCircled());
    EXPECT_DOUBLE_EQ(chart->BottomAxis().GetIncrement(), 90);
    EXPECT_EQ(chart->GetChart3DPercent(), 5);
    EXPECT_FALSE(chart->RightAxis().GetLabels());
    EXPECT_FALSE(chart->TopAxis().GetLabels());
    auto& r = Add<TRadarSeries>();
    // The radar brings five points with texts of its own, as its circle labels come from the
    // points.
    r.SetupAsGalleryThumbnail(true, 1);
    EXPECT_EQ(r.PointCount(), 5);
    EXPECT_EQ(r.GetPointLabel(0), "Cars");
    EXPECT_EQ(r.GetPointLabel(4), "Lamps");
}

TEST(PolarSeriesTypes, TheGalleryListsThePolarTypesOnce) {
    TClassRegistry classes;
    TChartEngineContext context(classes);
    TPlotSeriesTypes& types = context.SeriesTypes();
    // Registered twice on purpose: the second call must leave the three types as they are and not
    // add them again.
    RegisterPolarSeriesTypes(context);
    RegisterPolarSeriesTypes(context);
    ASSERT_EQ(types.Count(), 3);
    EXPECT_EQ(types.GetType(0).Description.Key, "Polar");
    EXPECT_EQ(types.GetType(1).Description.Key, "Radar");
    EXPECT_EQ(types.GetType(2).Description.Key, "Polar Bar");
    EXPECT_EQ(types.GetType(2).PageTitle.Key, "Extended");
    EXPECT_EQ(types.GetType(2).PreviewSeriesCount, 2);
    UnregisterPolarSeriesTypes(context);
    // One call removes them, although they were registered twice.
    EXPECT_EQ(types.Count(), 0);
}

TEST(PolarSeries, SamplesSpreadAroundTheCircle) {
    TPolarSeries s;
    // A fixed seed keeps the values the same from run to run.
    TChartRandom random(3);
    s.AddRandomSamples(random, 4, false);
    ASSERT_EQ(s.PointCount(), 4);
    for (int i = 0; i < 4; ++i) {
        // The step is 360 / 4 = 90, and the first sample already lies one step on: 90, 180, 270
        // and 360.
        EXPECT_DOUBLE_EQ(s.AngleValues().GetValueAt(i), 90.0 * (i + 1));
        EXPECT_GE(s.YValueAt(i), 1);
        EXPECT_LE(s.YValueAt(i), 1000);
    }
}

TEST(PolarSeries, SettingsAndPointsRoundTripThroughTheComponentStream) {
    TPolarSeries s;
    s.SetName("Polar1");
    s.SetCircleLabels(true);
    s.SetCircleLabelsInside(true);
    s.SetCloseCircle(false);
    s.SetLabelsMargin(7);
    s.SetRotationAngle(30);
    s.SetTreatNulls(tnSkip);
    s.SetCircled(true);
    s.CirclePen().SetWidth(2);
    s.AddPolar(15, 3);
    s.AddPolar(200, 8);
    // The text form is checked first, so a setting that is not written is told apart from one that
    // is not read.
    const std::string text = test::ObjectTextOf(s);
    for (const char* line :
         {"CircleLabels = True", "CircleLabelsInside = True", "CloseCircle = False", "LabelsMargin = 7",
          "RotationAngle = 30", "TreatNulls = tnSkip", "Circled = True", "CirclePen.Width = 2"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // Defaults are not written.
    EXPECT_EQ(text.find("RadiusValues"), std::string::npos) << text;

    TMemoryStream m;
    WriteComponentToStream(s, m);
    // Back to the start, where the reader expects the component.
    m.SetPosition(0);
    TClassRegistry reg;
    reg.Register<TPolarSeries>();
    std::unique_ptr<TPolarSeries> r(static_cast<TPolarSeries*>(ReadComponentFromStream(m, reg)));
    EXPECT_TRUE(r->GetCircleLabels());
    EXPECT_TRUE(r->GetCircleLabelsInside());
    EXPECT_FALSE(r->GetCloseCircle());
    EXPECT_EQ(r->GetLabelsMargin(), 7);
    EXPECT_EQ(r->GetRotationAngle(), 30);
    EXPECT_EQ(r->GetTreatNulls(), tnSkip);
    EXPECT_TRUE(r->GetCircled());
    EXPECT_EQ(r->CirclePen().GetWidth(), 2);
    ASSERT_EQ(r->PointCount(), 2);
    EXPECT_DOUBLE_EQ(r->AngleValues().GetValueAt(1), 200);
    EXPECT_DOUBLE_EQ(r->YValueAt(1), 8);
    // The radius must also be back in X, as AddPolar keeps it in both lists.
    EXPECT_DOUBLE_EQ(r->XValueAt(1), 8);
}

// Zooming a polar chart goes through the mirrored vertical value and gives
// distances back as positive values.
TEST(PolarSeries, ZoomConversionsMirrorTheVerticalValue) {
    // Declared before the series, so the chart lives longer than the series attached to it.
    TSeriesTestChart chart;
    TPolarSeries s;
    s.SetParentChart(&chart);
    ScaleAxis(chart.Left, 0, 10, 0, 100);
    ScaleAxis(chart.Bottom, -10, 10, 0, 200);
    // The vertical axis has 10 pixels to a unit, so the distance 2 lies at pixel 20, and the next
    // line leads back from 20 to 2.
    EXPECT_EQ(s.ScreenYOfValue(2), 20);
    EXPECT_DOUBLE_EQ(s.ValueAtScreenY(20), 2);
    // On -10..10 over 200 pixels, pixel 50 stands for -5; the answer is the distance 5 without its
    // sign.
    EXPECT_DOUBLE_EQ(s.ValueAtScreenX(50), 5);
    // Takes the series off the chart before either of them is destroyed.
    s.SetParentChart(nullptr);
}

// Values away from the defaults, such as a margin of 9 against 3, show that they came from a. The
// circle pen and the pointer are objects of their own, and their settings must come along too.
TEST(PolarSeries, AssignCopiesThePolarSettings) {
    TPolarSeries a, b;
    a.SetCircleLabels(true);
    a.SetLabelsMargin(9);
    a.SetClockWiseLabels(true);
    a.SetCloseCircle(false);
    a.SetTransparency(40);
    a.SetTreatNulls(tnSkip);
    a.CirclePen().SetWidth(3);
    a.Pointer().SetHorizSize(7);
    b.Assign(a);
    EXPECT_TRUE(b.GetCircleLabels());
    EXPECT_EQ(b.GetLabelsMargin(), 9);
    EXPECT_TRUE(b.GetClockWiseLabels());
    EXPECT_FALSE(b.GetCloseCircle());
    EXPECT_EQ(b.GetTransparency(), 40);
    EXPECT_EQ(b.GetTreatNulls(), tnSkip);
    EXPECT_EQ(b.CirclePen().GetWidth(), 3);
    EXPECT_EQ(b.Pointer().GetHorizSize(), 7);
}

}  // namespace
}  // namespace qmx::test
