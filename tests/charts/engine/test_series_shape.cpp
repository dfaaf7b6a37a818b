// The shape series: corners read and written through the first two points,
// the corner rectangle by corner meaning, the fourteen figures flat and in
// 3D with their hit tests, the text inside, see-through shapes, samples,
// streams and the gallery.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "charts/canvas/effects.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "charts/engine/value_list_owner_p.h"
#include "engine_test_chart.h"
#include "figure_canvas.h"
#include "figure_series_chart.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "scaled_axis.h"
#include "series_test_chart.h"
#include "test_util/object_text.h"

namespace qmx {
namespace {

// Copies the whole list into a plain vector, so one comparison covers both its length and its
// order.
std::vector<double> ValuesOf(const TChartValueList& l) { return {l.Values().begin(), l.Values().end()}; }

// A shape that counts what its dependants are told.
class TCountingShape : public TChartShape {
public:
    using TChartShape::TChartShape;
    // Counts first and then passes the notice on, so the shape under test still behaves like a
    // plain TChartShape.
    void NotifyDependents(TDependentsNotify code, int index) override {
        ++Notices;
        TChartShape::NotifyDependents(code, index);
    }
    int Notices = 0;
};

// A chart whose axes map values to pixels one to one (X right, Y up from
// 600): the corners (200, 500) and (260, 460) span the screen rectangle
// (200, 100)-(260, 140), inside the plot rectangle (100, 50)-(600, 450).
// In 3D the shape's depth slot is 20..40 (middle 30).
struct ShapeChart : test::TFigureSeriesChart<TCountingShape> {
    // A Y value v lands on pixel 600 - v, so 500 becomes row 100 and 460 becomes row 140. Corner 0
    // is therefore the upper left one on the screen, although its Y value is the larger.
    explicit ShapeChart(bool is3D) : TFigureSeriesChart(is3D, {0, 800, 0, 800}, {0, 600, 0, 600}) {
        SetCorners(200, 500, 260, 460);
    }
    // Writes through the four public setters, which leave the points where they are. Corners given
    // right to left, such as 260 then 200, therefore stay in that order.
    void SetCorners(double x0, double y0, double x1, double y1) {
        shape.SetX0(x0);
        shape.SetY0(y0);
        shape.SetX1(x1);
        shape.SetY1(y1);
    }
    // The lines drawn: "x0,y0>x1,y1" flat, with "@z" at a depth.
    std::vector<std::string> Lines() {
        // A negative Z0 marks a line drawn without a depth, and it gets no suffix. Only the depth
        // at the start of a line is shown.
        std::vector<std::string> out;
        for (const test::TEntityLine& l : Canvas().Lines)
            out.push_back(std::to_string(l.X0) + "," + std::to_string(l.Y0) + ">" + std::to_string(l.X1) + "," +
                          std::to_string(l.Y1) + (l.Z0 >= 0 ? "@" + std::to_string(l.Z0) : ""));
        return out;
    }

    // A second name for the base's series, not a copy: changes made through it are what DrawAll
    // draws.
    TCountingShape& shape = series;
};

// ---- corners -------------------------------------------------------------------------------
TEST(ChartShape, ConstructionGivesTwoDefaultCornersAndAWhiteBrush) {
    TChartShape s(nullptr);
    EXPECT_EQ(ValuesOf(s.XValues()), (std::vector<double>{0, 100}));
    EXPECT_EQ(ValuesOf(s.YValues()), (std::vector<double>{0, 100}));
    EXPECT_EQ(s.Brush().GetColor(), clWhite);
    EXPECT_EQ(s.GetSeriesColor(), clWhite);
    EXPECT_EQ(s.GetStyle(), chasCircle);
    EXPECT_EQ(s.GetXYStyle(), xysAxis);
    EXPECT_FALSE(s.SearchVisibleRange);
    // The series colour and the brush colour are one setting, so writing the first must show in
    // the second.
    s.SetSeriesColor(clRed);
    EXPECT_EQ(s.Brush().GetColor(), clRed);
}

TEST(ChartShape, X1OnAnEmptyShapeLeavesTwoPointsTheSecondHoldingIt) {
    TChartShape s(nullptr);
    s.ClearPoints();
    // Corner 1 needs two points, so two (0, 0) points are added first and then the X at index 1 is
    // overwritten with 7.
    s.SetX1(7);
    EXPECT_EQ(ValuesOf(s.XValues()), (std::vector<double>{0, 7}));
    EXPECT_EQ(ValuesOf(s.YValues()), (std::vector<double>{0, 0}));
    // A reader adds the missing corner too.
    s.ClearPoints();
    // Reading corner 0 pads only up to that corner: one point is added here, not two.
    EXPECT_EQ(s.GetY0(), 0);
    EXPECT_EQ(s.PointCount(), 1);
}

TEST(ChartShape, CornerWritesNeitherResortNorNotifyButRepaintAndOwnThePoints) {
    test::TSeriesTestChart chart;
    TCountingShape s(nullptr);
    s.SetParentChart(&chart);
    // Cleared so that the check below proves a corner write turns it on again.
    s.HasOwnPoints = false;
    // Reset after attaching to the chart, as is the repaint count taken next, so that only the two
    // corner writes are measured.
    s.Notices = 0;
    const int before = chart.Invalidations;
    s.SetX0(500);
    s.SetY1(-3);
    // 500 stays in front of 100: a re-sort by X would swap the corners and change which one later
    // calls write to.
    EXPECT_EQ(ValuesOf(s.XValues()), (std::vector<double>{500, 100}));
    EXPECT_EQ(ValuesOf(s.YValues()), (std::vector<double>{0, -3}));
    EXPECT_EQ(s.Notices, 0);
    EXPECT_TRUE(s.HasOwnPoints);
    EXPECT_EQ(chart.Invalidations, before + 2);
    EXPECT_EQ(s.GetX0(), 500);
    EXPECT_EQ(s.GetY1(), -3);
    // The shape lives on the stack beside the chart, so the link is undone before either is
    // destroyed.
    s.SetParentChart(nullptr);
}

// Earlier versions inserted the padding (0, 0) in X order: behind a corner
// 0 with a positive X it took index 0 and the write to corner 1 overwrote
// the moved corner 0.
TEST(ChartShape, PaddingPointsGoBehindTheCornersThereAre) {
    TChartShape s(nullptr);
    s.ClearPoints();
    // SetX0 pads to one point and makes it (50, 0), SetY0 makes it (50, 5), and SetX1 then appends
    // (0, 0) at index 1 and turns it into (80, 0).
    s.SetX0(50);
    s.SetY0(5);
    s.SetX1(80);
    EXPECT_EQ(ValuesOf(s.XValues()), (std::vector<double>{50, 80}));
    EXPECT_EQ(ValuesOf(s.YValues()), (std::vector<double>{5, 0}));
    // Appending out of X order must not cost the list its ascending setting, which other points
    // rely on.
    EXPECT_EQ(s.XValues().GetOrder(), loAscending);
}

// A refused (0, 0) is tried once per missing point and per call: a reader
// then answers 0, a writer changes nothing.
TEST(ChartShape, RefusedPaddingLeavesReadersAtZeroAndWritersWithoutEffect) {
    TChartShape s(nullptr);
    s.ClearPoints();
    int asked = 0, allowed = 0;
    s.OnBeforeAdd = [&](TChartSeries&) {
        ++asked;
        // The count is lowered after the comparison, so it runs below zero on refusals. That does
        // no harm, because the test later assigns it afresh.
        return allowed-- > 0;
    };
    // Corner 1 of an empty shape lacks two points, yet the question is asked once: the first
    // refusal ends the padding.
    EXPECT_EQ(s.GetX1(), 0);
    EXPECT_EQ(asked, 1);
    s.SetY0(9);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(s.PointCount(), 0);
    // One point allowed: corner 0 exists, corner 1 does not.
    allowed = 1;
    // Two questions are asked here: the first (0, 0) is accepted, the second refused. With no
    // corner 1 to write to, the 4 is dropped and corner 0 keeps its 0.
    s.SetX1(4);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(ValuesOf(s.XValues()), (std::vector<double>{0}));
    // Corner 0 exists by now, so this write needs no padding and succeeds even though further
    // points are refused.
    s.SetX0(3);
    EXPECT_EQ(s.GetX0(), 3);
    EXPECT_EQ(s.GetY1(), 0);
}

// ---- the corner rectangle ------------------------------------------------------------------
TEST(ChartShape, BoundsByXYStyleAndTheNormalizedRectangle) {
    ShapeChart c(false);
    TChartShape& s = c.shape;
    struct Case {
        TChartShapeXYStyle Style;
        double X0, Y0, X1, Y1;
        // Bounds keeps the corners in the order given, while Rect has them sorted and at least one
        // pixel wide and high.
        TRect Bounds, Rect;
    };
    // Values beyond the pixel range are held at 32767 or -32767, and a NaN becomes 0, so the
    // conversion to int stays defined.
    const double huge = 1e12, nan = std::numeric_limits<double>::quiet_NaN();
    // Pixels are cut towards zero: 10.9 gives 10 and -2.7 gives -2. Equal edges are widened by
    // one, so Y 40 and 40 become 40 to 41. With xysAxisOrigin the second corner is a width and
    // height in pixels, also cut: 200 + 60 = 260 and 100 - 40 = 60, where a negative height goes
    // up the screen.
    const Case cases[] = {
        {xysPixels, 10.9, -2.7, 300.2, 40, {10, -2, 300, 40}, {10, -2, 300, 40}},
        {xysPixels, 300, 40, 10, 40, {300, 40, 10, 40}, {10, 40, 300, 41}},
        {xysPixels, huge, -huge, nan, 5, {32767, -32767, 0, 5}, {0, -32767, 32767, 5}},
        {xysAxis, 260, 460, 200, 500, {260, 140, 200, 100}, {200, 100, 260, 140}},
        {xysAxis, 230, 460, 230, 500, {230, 140, 230, 100}, {230, 100, 231, 140}},
        {xysAxisOrigin, 200, 500, 60.8, -40.5, {200, 100, 260, 60}, {200, 60, 260, 100}},
    };
    for (const Case& k : cases) {
        s.SetXYStyle(k.Style);
        c.SetCorners(k.X0, k.Y0, k.X1, k.Y1);
        EXPECT_EQ(s.GetShapeBounds(), k.Bounds) << k.X0;
        EXPECT_EQ(s.CalcShapeRect(), k.Rect) << k.X0;
    }
    s.ClearPoints();
    // Unlike the corner getters, the bounds of an empty shape add no points; they are simply an
    // empty rectangle.
    EXPECT_EQ(s.GetShapeBounds(), TRect{});
    EXPECT_EQ(s.PointCount(), 0);
}

// ---- the figures ---------------------------------------------------------------------------
struct FigureCase {
    TChartShapeStyle Style;
    // Flat and Depth hold the recorded canvas calls, FlatLines and DepthLines the text from
    // Lines(). Lines are recorded apart from the calls, so a figure made only of lines has an
    // empty call list.
    std::vector<std::string> Flat, FlatLines, Depth, DepthLines;
};

// The rectangle (200, 100)-(260, 140): middle (230, 120); depth 20..40,
// middle 30; the solids' sides shaded (not Transparent).
const std::vector<FigureCase> kFigures = {
    {chasRectangle, {"Rectangle 200 100 261 141"}, {}, {"RectangleAtDepth 200 100 260 140 30"}, {}},
    {chasCircle, {"Ellipse 200 100 260 140"}, {}, {"EllipseAtDepth 200 100 260 140 30"}, {}},
    {chasVertLine, {}, {"230,100>230,140"}, {}, {"230,100>230,140@30"}},
    {chasHorizLine, {}, {"200,120>261,120"}, {}, {"200,120>260,120@30"}},
    {chasTriangle, {"Polygon 200,140 230,100 260,140"}, {}, {"TriangleAtDepth 200,140 230,100 260,140 30"}, {}},
    {chasInvertTriangle, {"Polygon 200,100 230,140 260,100"}, {}, {"TriangleAtDepth 200,100 230,140 260,100 30"}, {}},
    {chasLine, {}, {"200,100>260,140"}, {}, {"200,100>260,140@30"}},
    {chasDiamond,
     {"Polygon 200,120 230,100 260,120 230,140"},
     {},
     {"PlaneAtDepth 200,120 230,100 260,120 230,140 30"},
     {}},
    {chasCube, {"Rectangle 200 100 260 140"}, {}, {"Cube 200 260 100 140 20 40 1"}, {}},
    {chasCross, {}, {"230,100>230,141", "200,120>261,120"}, {}, {"230,100>230,140@30", "200,120>260,120@30"}},
    {chasDiagCross, {}, {"200,100>261,141", "200,140>261,99"}, {}, {"200,100>260,140@30", "200,140>260,100@30"}},
    {chasStar,
     {},
     {"230,100>230,141", "200,120>261,120", "200,100>261,141", "200,140>261,99"},
     {},
     {"230,100>230,140@30", "200,120>260,120@30", "200,100>260,140@30", "200,140>260,100@30"}},
    {chasPyramid, {"Polygon 200,140 230,100 260,140"}, {}, {"Pyramid 1 200 100 260 140 20 40 1"}, {}},
    {chasInvertPyramid, {"Polygon 200,100 230,140 260,100"}, {}, {"Pyramid 1 200 140 260 100 20 40 1"}, {}},
};

TEST(ChartShape, EveryFigureFlatAndIn3D) {
    for (bool is3D : {false, true}) {
        // One chart serves all the figures, and whole lists are compared, so DrawAll has to start
        // each time from empty records.
        ShapeChart c(is3D);
        for (const FigureCase& k : kFigures) {
            c.shape.SetStyle(k.Style);
            c.DrawAll();
            EXPECT_EQ(c.Canvas().Calls, is3D ? k.Depth : k.Flat) << k.Style << " 3D " << is3D;
            // Flat strokes of the horizontal line and the crosses run one step past the far edge,
            // to 261 or 141, while in 3D they stop at 260 and 140. The rising diagonal goes one
            // step further in both directions, ending at (261, 99). The plain vertical line ends
            // at 140 in both modes.
            EXPECT_EQ(c.Lines(), is3D ? k.DepthLines : k.FlatLines) << k.Style << " 3D " << is3D;
        }
        // A rounded rectangle flat; in 3D the plain one.
        c.shape.SetStyle(chasRectangle);
        c.shape.SetRoundRectangle(true);
        c.DrawAll();
        EXPECT_EQ(c.Canvas().Calls,
                  (std::vector<std::string>{is3D ? "RectangleAtDepth 200 100 260 140 30"
                                                 : "RoundRect 200 100 260 140 12 12"}));
        // See-through solids leave their sides unshaded.
        c.shape.SetStyle(chasCube);
        c.shape.SetTransparent(true);
        c.DrawAll();
        // The last number of the call is the side shading: 1 in the table above, 0 once the shape
        // is transparent. The flat cube is a plain rectangle without sides, so there is nothing to
        // compare.
        if (is3D) EXPECT_EQ(c.Canvas().Calls, (std::vector<std::string>{"Cube 200 260 100 140 20 40 0"}));
    }
}

TEST(ChartShape, ALineRunsFromCornerZeroToCornerOneInTheSeriesPen) {
    ShapeChart c(false);
    c.shape.SetStyle(chasLine);
    c.shape.Pen().SetColor(0xFF0000);
    // The corners are given from lower right to upper left. The line must keep that direction, so
    // it has to use the raw bounds and not the sorted rectangle.
    c.SetCorners(260, 460, 200, 500);
    c.DrawAll();
    EXPECT_EQ(c.Lines(), (std::vector<std::string>{"260,140>200,100"}));
    EXPECT_EQ(c.Canvas().Lines[0].Color, 0xFF0000);
}

struct HitCase {
    TChartShapeStyle Style;
    int X, Y;
    // The whole shape answers as point 0, whichever corner is nearer; -1 means a miss.
    int Index;
};

TEST(ChartShape, HitTestsOfEveryFigure) {
    // The misses mostly lie inside the bounding rectangle, so testing that alone would fail. For
    // the ellipse, (203, 103) is 27 of 30 pixels off the middle across and 17 of 20 down: 0.81 +
    // 0.72 is more than 1, so outside. For the triangle at row 105 the left edge is at X 226.25,
    // so 205 misses; at row 138 it is at 201.5, so 205 hits.
    const HitCase cases[] = {
        {chasCircle, 230, 120, 0},         {chasCircle, 255, 120, 0},
        {chasCircle, 203, 103, -1},        {chasVertLine, 230, 130, 0},
        {chasVertLine, 232, 130, -1},      {chasVertLine, 230, 143, -1},
        {chasHorizLine, 215, 120, 0},      {chasHorizLine, 215, 122, -1},
        {chasTriangle, 205, 138, 0},       {chasTriangle, 205, 105, -1},
        {chasPyramid, 230, 102, 0},        {chasPyramid, 205, 105, -1},
        {chasInvertTriangle, 205, 105, 0}, {chasInvertTriangle, 205, 135, -1},
        {chasInvertPyramid, 230, 138, 0},  {chasInvertPyramid, 205, 135, -1},
        {chasLine, 230, 120, 0},           {chasLine, 230, 123, -1},
        {chasDiamond, 230, 120, 0},        {chasDiamond, 205, 105, -1},
    };
    ShapeChart c(false);
    for (const HitCase& k : cases) {
        c.shape.SetStyle(k.Style);
        EXPECT_EQ(c.shape.PointIndexAt(k.X, k.Y), k.Index) << k.Style << " at " << k.X << "," << k.Y;
    }
    // The rectangle-like figures: the normalized bounds, edges included.
    for (TChartShapeStyle st : {chasRectangle, chasCube, chasCross, chasDiagCross, chasStar}) {
        c.shape.SetStyle(st);
        // This corner lies on no stroke of chasCross, yet it hits: the crosses and the star are
        // tested by their rectangle, not by their lines.
        EXPECT_EQ(c.shape.PointIndexAt(200, 100), 0) << st;
        EXPECT_EQ(c.shape.PointIndexAt(260, 140), 0) << st;
        EXPECT_EQ(c.shape.PointIndexAt(261, 120), -1) << st;
        EXPECT_EQ(c.shape.PointIndexAt(230, 99), -1) << st;
    }
}

TEST(ChartShape, In3DTheClickIsTakenBackToTheStartDepth) {
    ShapeChart c(true);
    c.shape.SetStyle(chasRectangle);
    // Starts from a point known to lie in the shape and projects it to the screen, so the hit test
    // has to undo exactly this projection.
    const TPoint inside = c.Canvas().ProjectToScreen(205, 105, c.shape.DepthStart());
    // If the projection left the point where it was, the test would pass even without the way back
    // into the box.
    ASSERT_NE(inside, (TPoint{205, 105}));
    EXPECT_EQ(c.shape.PointIndexAt(inside.X, inside.Y), 0);
    const TPoint outside = c.Canvas().ProjectToScreen(195, 105, c.shape.DepthStart());
    EXPECT_EQ(c.shape.PointIndexAt(outside.X, outside.Y), -1);
}

TEST(ChartShape, OnlyExactlyTwoPointsDraw) {
    ShapeChart c(false);
    c.shape.SetStyle(chasRectangle);
    c.shape.Text().Add("x");
    // A third point makes the shape draw nothing at all, its text included.
    c.shape.AddPointXY(300, 300);
    c.DrawAll();
    EXPECT_TRUE(c.Canvas().Calls.empty());
    EXPECT_TRUE(c.Canvas().Texts.empty());
}

TEST(ChartShape, EqualYGivesOnePixelAndAHorizontalLineStillDraws) {
    ShapeChart c(false);
    c.SetCorners(200, 480, 260, 480);
    // Both Y values give row 120, and the bottom is moved to 121 so that the rectangle is not
    // empty. The middle row, (120 + 121) / 2 in whole numbers, is still 120.
    EXPECT_EQ(c.shape.CalcShapeRect(), (TRect{200, 120, 260, 121}));
    c.shape.SetStyle(chasHorizLine);
    c.DrawAll();
    EXPECT_EQ(c.Lines(), (std::vector<std::string>{"200,120>261,120"}));
}

TEST(ChartShape, OutsideThePlotNothingIsDrawn) {
    ShapeChart c(false);
    c.shape.SetStyle(chasRectangle);
    c.shape.Text().Add("gone");
    c.SetCorners(610, 500, 700, 460);  // right of the plot (ends at 600)
    c.DrawAll();
    EXPECT_TRUE(c.Canvas().Calls.empty());
    EXPECT_TRUE(c.Canvas().Texts.empty());
    // Touching the plot's right edge from outside is still outside; one
    // pixel in is drawn.
    c.SetCorners(600, 500, 700, 460);
    c.DrawAll();
    EXPECT_TRUE(c.Canvas().Calls.empty());
    c.SetCorners(599, 500, 700, 460);
    c.DrawAll();
    EXPECT_FALSE(c.Canvas().Calls.empty());
}

TEST(ChartShape, InPixelsTheShapeIgnoresTheAxesDrawsFlatAndTakesNoSlot) {
    ShapeChart c(true);
    c.shape.SetXYStyle(xysPixels);
    // Here Y counts down from the top of the screen, so 100 and 140 are already rows and give the
    // same rectangle as the default corners do through the axes.
    c.SetCorners(200, 100, 260, 140);
    EXPECT_FALSE(c.shape.UsesAxes());
    // Any known start value will do; what matters is whether AssignZOrder moves it on.
    c.chart->LastDepthSlot = 3;
    c.shape.AssignZOrder();
    EXPECT_EQ(c.chart->LastDepthSlot, 3);
    c.shape.SetStyle(chasCircle);
    c.shape.Text().Add("px");
    c.DrawAll();
    // The chart is in 3D, yet the call is the flat Ellipse and not EllipseAtDepth.
    ASSERT_EQ(c.Canvas().Calls, (std::vector<std::string>{"Ellipse 200 100 260 140"}));
    ASSERT_EQ(c.Canvas().Texts.size(), 1u);
    // Flat: the click is not taken back into the 3D box.
    EXPECT_EQ(c.shape.PointIndexAt(230, 120), 0);
    EXPECT_EQ(c.shape.PointIndexAt(203, 103), -1);
    // With axes the slot is taken.
    c.shape.SetXYStyle(xysAxis);
    c.shape.AssignZOrder();
    EXPECT_EQ(c.chart->LastDepthSlot, 4);
    EXPECT_FALSE(c.shape.SharesZOrder());
}

// ---- fill and text -------------------------------------------------------------------------
TEST(ChartShape, FillByBrushColourAndTransparent) {
    ShapeChart c(false);
    c.shape.SetStyle(chasRectangle);
    c.shape.SetSeriesColor(0x123456);
    c.DrawAll();
    EXPECT_EQ(c.Canvas().ReferenceCanvas()->Brush().GetColor(), 0x123456);
    EXPECT_EQ(c.Canvas().GetBackMode(), kBackModeOpaque);
    // clDefault: the palette colour of the series' place in the chart.
    c.shape.Brush().SetColor(clDefault);
    c.DrawAll();
    // Index 0, because the shape is the first series of this chart.
    EXPECT_EQ(c.Canvas().ReferenceCanvas()->Brush().GetColor(), c.chart->PaletteColorFor(0));
    c.shape.SetTransparent(true);
    c.DrawAll();
    EXPECT_EQ(c.Canvas().ReferenceCanvas()->Brush().GetStyle(), bsClear);
    // Transparent is still set from the step before; the brush colour clNone is what switches the
    // back mode here.
    c.shape.Brush().SetColor(clNone);
    c.DrawAll();
    EXPECT_EQ(c.Canvas().GetBackMode(), kBackModeTransparent);
}

TEST(ChartShape, TextLinesByAlignmentAndVerticalPlacement) {
    // Characters are 7 x 13 pixels; the pen is 1 pixel wide.
    struct Case {
        TAlignment Align;
        TPlotVertAlign Vert;
        int X0, X1, Y0;
    };
    // The pen width and the gap of 4 count only sideways: at the top the text starts on row 100,
    // the edge itself.
    const Case cases[] = {
        {taCenter, vaCenter, 223, 216, 107},  // 230 - 14 / 2, 230 - 28 / 2; 120 - 2 x 13 / 2
        {taLeftJustify, vaTop, 205, 205, 100},  // 200 + 1 + 4
        {taRightJustify, vaBottom, 241, 227, 114},  // 260 - 1 - w - 4; 140 - 2 x 13
    };
    for (const Case& k : cases) {
        ShapeChart c(false);
        c.shape.SetStyle(chasRectangle);
        c.shape.Text().Add("ab");
        c.shape.Text().Add("cdef");
        c.shape.SetAlignment(k.Align);
        c.shape.SetVertAlign(k.Vert);
        c.DrawAll();
        const std::string z = std::to_string(c.shape.DepthStart());
        // Call 0 is the rectangle, drawn before the text so that its fill does not cover the
        // lines.
        EXPECT_EQ(c.Canvas().Calls[1],
                  "TextAtDepth " + std::to_string(k.X0) + " " + std::to_string(k.Y0) + " " + z + " ab");
        EXPECT_EQ(c.Canvas().Calls[2],
                  "TextAtDepth " + std::to_string(k.X1) + " " + std::to_string(k.Y0 + 13) + " " + z + " cdef");
        // Positions are always given for the top left of a line. Centring and right alignment are
        // worked into X per line, which is why the two lines start at different places.
        EXPECT_EQ(c.Canvas().GetTextAlign(), unsigned{TA_LEFT | TA_TOP});
    }
}

TEST(ChartShape, TextOnAFillOfItsOwnColourTurnsBlackOrWhite) {
    struct Case {
        TColor Font, Fill, Drawn;
    };
    // Black on black turns white, and 0x0000FF on itself turns black. The last pair differs, so
    // the font colour is kept.
    const Case cases[] = {{0x000000, 0x000000, clWhite}, {0x0000FF, 0x0000FF, clBlack}, {0x0000FF, 0x00FF00, 0x0000FF}};
    for (const Case& k : cases) {
        ShapeChart c(false);
        c.shape.SetStyle(chasRectangle);
        c.shape.Text().Add("t");
        c.shape.Font().SetColor(k.Font);
        c.shape.SetSeriesColor(k.Fill);
        c.DrawAll();
        EXPECT_EQ(c.Canvas().ReferenceCanvas()->Font().GetColor(), k.Drawn) << k.Font << " on " << k.Fill;
        // The shape's own font keeps its colour.
        EXPECT_EQ(c.shape.Font().GetColor(), k.Font);
    }
}

TEST(ChartShape, TransparencyBlendsOverTheRectangleOrItsProjection) {
    for (bool is3D : {false, true}) {
        ShapeChart c(is3D);
        c.shape.SetStyle(chasRectangle);
        c.DrawAll();
        // Without a transparency no blend is started at all.
        EXPECT_TRUE(c.Canvas().BlendAreas.empty());
        c.shape.SetTransparency(40);
        c.DrawAll();
        const TRect r{200, 100, 260, 140};
        ASSERT_EQ(c.Canvas().BlendAreas.size(), 1u);
        // In 3D the area is projected at depth 30, the same middle depth at which the rectangle is
        // drawn; another depth would blend beside the figure.
        EXPECT_EQ(c.Canvas().BlendAreas[0], is3D ? c.Canvas().ProjectRect(r, 30) : r);
        EXPECT_EQ(c.Canvas().BlendsFinished, std::vector<int>{40});
    }
    // A failing figure still ends its blend.
    ShapeChart c(false);
    c.shape.SetStyle(chasRectangle);
    c.shape.SetTransparency(60);
    c.Canvas().ClearAll();
    c.Canvas().ThrowOnRectangle = true;
    // DrawPoint is called directly, so the records are cleared by hand above. The blend must be
    // finished while the exception passes through, or the canvas would be left in the middle of
    // one.
    EXPECT_THROW(c.shape.DrawPoint(0), std::runtime_error);
    EXPECT_EQ(c.Canvas().BlendsFinished, std::vector<int>{60});
}

TEST(ChartShape, LegendSymbolIsTheFigureFlat) {
    ShapeChart c(true);
    c.shape.SetStyle(chasDiamond);
    c.Canvas().ClearAll();
    // The index -1 stands for no particular point. The diamond is built from the given rectangle
    // alone, with its middle at (20, 30), and ignores both the corners and the chart's 3D mode.
    c.shape.DrawLegendSymbol(-1, TRect{10, 20, 30, 40});
    EXPECT_EQ(c.Canvas().Calls, (std::vector<std::string>{"Polygon 10,30 20,20 30,30 20,40"}));
}

// ---- samples, copying, streams, gallery ----------------------------------------------------
TEST(ChartShape, SamplesWithoutAChartAreTheTwoDefaultPoints) {
    TChartShape s(nullptr);
    TChartRandom random(7);
    // The count of 25 has no effect on a shape, which keeps to its two corners.
    s.FillSampleValues(random, 25);
    EXPECT_EQ(ValuesOf(s.XValues()), (std::vector<double>{0, 100}));
    EXPECT_EQ(ValuesOf(s.YValues()), (std::vector<double>{0, 100}));
}

// With other points on the chart the shape spans one walk step: MinX and
// StepX of the chart's X range (0..10 for one point), Y0 from the start of
// the walk over the Y range 0..100.
TEST(ChartShape, SamplesOnAChartSpanTheChartsRange) {
    test::EnsureGuiSession();
    // Declared before the chart, which is handed a pointer to it, so that it is destroyed after
    // the chart.
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    test::TEngineTestChart chart(nullptr, &lib);
    auto& points = test::NewSeries<TPointSeries>(chart);
    for (int i = 0; i <= 10; ++i) points.AddPointXY(i, 10 * i);
    auto& s = test::NewSeries<TChartShape>(chart);
    // Both generators start from the same seed. The mirror must draw its numbers in the same order
    // and with the same limits as the shape does, or all later values differ.
    TChartRandom random(99), mirror(99);
    s.FillSampleValues(random, 25);
    // The first number drawn becomes the new seed, so this step has to come before the two draws
    // for Y.
    mirror.SetSeed(static_cast<uint32_t>(mirror.Next(7774444)));
    const double y0 = 100.0 * mirror.Next(100) / 100;
    const double y1 = y0 + mirror.Next(100);
    // An eighth of the range 0..10 is left free on either side: 10 / 8 = 1.25 and 10 - 1.25 =
    // 8.75.
    EXPECT_EQ(ValuesOf(s.XValues()), (std::vector<double>{1.25, 8.75}));
    // Only the first corner is halved; the second is built on the full start value y0.
    EXPECT_EQ(ValuesOf(s.YValues()), (std::vector<double>{y0 / 2, y1}));
}

TEST(ChartShape, AssignCopiesTheShapeSettingsAndOnlyShapesAreCopied) {
    TChartShape a(nullptr), b(nullptr);
    a.SetAlignment(taRightJustify);
    a.Font().SetSize(17);
    a.SetRoundRectangle(true);
    a.SetStyle(chasStar);
    a.Text().Add("hello");
    a.SetTransparency(20);
    a.SetTransparent(true);
    a.SetVertAlign(vaBottom);
    a.SetXYStyle(xysAxisOrigin);
    // The points are copied along with the settings, so a changed corner has to arrive too.
    a.SetX1(33);
    b.Assign(a);
    EXPECT_EQ(b.GetAlignment(), taRightJustify);
    EXPECT_EQ(b.Font().GetSize(), 17);
    EXPECT_TRUE(b.GetRoundRectangle());
    EXPECT_EQ(b.GetStyle(), chasStar);
    EXPECT_EQ(b.Text().GetText(), "hello\n");
    EXPECT_EQ(b.GetTransparency(), 20);
    EXPECT_TRUE(b.GetTransparent());
    EXPECT_EQ(b.GetVertAlign(), vaBottom);
    EXPECT_EQ(b.GetXYStyle(), xysAxisOrigin);
    EXPECT_EQ(b.GetX1(), 33);
    TPointSeries p(nullptr);
    EXPECT_TRUE(b.CanCopyFrom(a));
    // A point series is refused because it is no shape, although it has X and Y values as well.
    EXPECT_FALSE(b.CanCopyFrom(p));
    EXPECT_EQ(b.EditorClassName(), "TChartShapeEditor");
}

TEST(ChartShape, StreamKeepsTheCornersAsTheFormGivesThem) {
    TChartShape s(nullptr);
    s.SetName("Guide");
    s.SetStyle(chasVertLine);
    s.Pen().SetColor(clRed);
    s.Text().Add("L1");
    // X1 a width left of corner 0: the points' X order would exchange them.
    s.SetXYStyle(xysAxisOrigin);
    s.SetX0(50);
    s.SetY0(8);
    s.SetX1(-20);
    s.SetY1(30);
    const std::string text = test::ObjectTextOf(s);
    for (const char* line : {"X0 = 50", "X1 = -20", "Y0 = 8", "Y1 = 30", "Style = chasVertLine", "Pen.Color = clRed",
                             "XYStyle = xysAxisOrigin"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    TMemoryStream m;
    WriteComponentToStream(s, m);
    // Writing leaves the position at the end of the stream, so it is set back before reading.
    m.SetPosition(0);
    TClassRegistry reg;
    // Creating the context enters the chart classes in the registry, which the reader needs to
    // find the class by its name.
    TChartEngineContext context(reg);
    std::unique_ptr<TChartShape> r(dynamic_cast<TChartShape*>(ReadComponentFromStream(m, reg)));
    ASSERT_NE(r, nullptr);
    // A new shape already has its two default points, so the values read must replace them and not
    // add more.
    EXPECT_EQ(r->PointCount(), 2);
    EXPECT_EQ(r->GetX0(), 50);
    EXPECT_EQ(r->GetY0(), 8);
    EXPECT_EQ(r->GetX1(), -20);
    EXPECT_EQ(r->GetY1(), 30);
    EXPECT_EQ(r->GetStyle(), chasVertLine);
    EXPECT_EQ(r->Text().GetText(), "L1\n");
}

TEST(ChartShape, EveryGallerySubTypeApplies) {
    TChartShape probe(nullptr);
    std::vector<std::string> names;
    probe.AddGallerySubTypes([&](const std::string& n) { names.push_back(n); });
    EXPECT_EQ(names,
              (std::vector<std::string>{"Normal", "Rectangle", "Vert.Line", "Horiz.Line", "Ellipse", "Down Tri.",
                                        "Line", "Diamond", "Cube", "Cross", "Diag.Cross", "Star", "Pyramid",
                                        "Inv. Pyramid", "Hollow"}));
    // Runs in parallel with the names: entry i is the style that sub-type i must set. A new
    // gallery name needs an entry at the same place here, or the loop reads past the end.
    // "Normal", "Ellipse" and "Hollow" all give a circle.
    const TChartShapeStyle styles[] = {chasCircle,         chasRectangle, chasVertLine, chasHorizLine,     chasCircle,
                                       chasInvertTriangle, chasLine,      chasDiamond,  chasCube,          chasCross,
                                       chasDiagCross,      chasStar,      chasPyramid,  chasInvertPyramid, chasCircle};
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        // A new shape each time, so that neither a style nor transparency carries over from the
        // sub-type before.
        TChartShape s(nullptr);
        s.ApplyGallerySubType(i);
        EXPECT_EQ(s.GetStyle(), styles[i]) << names[static_cast<size_t>(i)];
        EXPECT_EQ(s.GetTransparent(), names[static_cast<size_t>(i)] == "Hollow") << names[static_cast<size_t>(i)];
    }
    TChartShape s(nullptr);
    s.ApplyGallerySubType(14);
    // "Hollow" switches transparency over instead of setting it, so applying it twice returns to a
    // filled shape.
    s.ApplyGallerySubType(14);
    EXPECT_FALSE(s.GetTransparent());
}

TEST(ChartShape, ThumbnailsShowATriangleAndACircleWithText) {
    for (bool enabled : {true, false}) {
        test::TSeriesTestChart chart;
        TChartShape first(nullptr), second(nullptr);
        first.SetParentChart(&chart);
        second.SetParentChart(&chart);
        // The second argument is the place in the preview, and it picks the figure and the text: 0
        // gives the triangle, 1 the circle.
        first.SetupAsGalleryThumbnail(enabled, 0);
        second.SetupAsGalleryThumbnail(enabled, 1);
        EXPECT_EQ(first.GetStyle(), chasTriangle);
        EXPECT_EQ(first.Text().GetText(), "123\n");
        EXPECT_EQ(second.GetStyle(), chasCircle);
        EXPECT_EQ(second.Text().GetText(), "abc\n");
        EXPECT_TRUE(first.Font().GetStyle().Contains(fsBold));
        EXPECT_EQ(first.Font().GetSize(), 12);
        EXPECT_EQ(first.Font().GetColor(), enabled ? TColor{0x00FFFF} : TColor{0x808080});
        // When enabled, clDefault leaves the fill to the chart's palette, so the two previews can
        // differ in colour; when disabled, it is a fixed silver.
        EXPECT_EQ(first.Brush().GetColor(), enabled ? clDefault : clSilver);
        first.SetParentChart(nullptr);
        second.SetParentChart(nullptr);
    }
}

TEST(ChartShape, TheGalleryOffersTheShapeOnTheStandardPage) {
    TClassRegistry reg;
    TChartEngineContext context(reg);
    EXPECT_NE(reg.GetClass("TChartShape"), nullptr);
    EXPECT_NE(reg.GetClass("TArrowSeries"), nullptr);
    RegisterShapeSeriesType(context);
    // Registering a second time must not add a second entry, as the count at the end shows.
    RegisterShapeSeriesType(context);
    const TPlotSeriesType* t = context.SeriesTypes().Find(&TChartShape::StaticClassInfo());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Description.Key, "Shape");
    EXPECT_EQ(t->PageTitle.Key, "Standard");
    // Matches the two thumbnails, a triangle and a circle, that SetupAsGalleryThumbnail prepares.
    EXPECT_EQ(t->PreviewSeriesCount, 2);
    EXPECT_EQ(context.SeriesTypes().Count(), 1);
}

}  // namespace
}  // namespace qmx
