/*
 * Checks line, point, area and horizontal series from their defaults and streaming through
 * stacking, ranges and mouse hits to drawing in 2D and 3D. TShapeCanvas turns the drawing calls
 * into short texts. TLineChart puts that canvas behind axes of fixed scale, so expected pixels can
 * be worked out by hand: x is 100 + 50 * value and y is 450 - 4 * value unless a test rescales an
 * axis. A drawing test attaches a series to the chart, adds points, calls DrawRange and compares
 * the texts of one kind through Of. Series are declared after their chart, so they are destroyed
 * before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "charts/canvas/canvas.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/recording_canvas.h"
#include "platform/rtl/streams.h"
#include "scaled_axis.h"
#include "series_test_chart.h"
#include "test_util/object_text.h"

namespace qmx {
namespace {

// Gives at least six upper-case hex digits after a "$", so 0x808080 becomes "$808080". The buffer
// also holds eight digits, the most a 32-bit colour needs.
std::string HexSeriesLine(TColor c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%06X", static_cast<unsigned>(c));
    return buf;
}

// A chart canvas over the recording device that writes down, in screen
// order, the shapes the series asks for: lines with their pen colour and
// width, polygons and rectangles, the 3D planes with the brush colour they
// are filled with, and pointers (the rectangle drawn inside the
// "SeriesPointer" entity, by its centre). Shapes a 3D plane draws through
// the 2D calls are not written twice. ThrowOnLine makes the next line fail.
class TShapeCanvas : public TPlotCanvas3D {
public:
    // Pointers are recognised by the entity around them, so the canvas has to announce that it
    // takes entity calls.
    TShapeCanvas() { SupportsEntities = true; }

    // The open entities form a stack of names, copied because the view may not outlive the call.
    // Each EndEntity needs its BeginEntity: popping an empty vector is undefined.
    void BeginEntity(std::string_view name, const void*) override { path_.emplace_back(name); }
    void EndEntity() override { path_.pop_back(); }

    // The canvas keeps its own pen position, since LineTo is given only the end of a piece and the
    // text needs both ends.
    void MoveTo(int x, int y) override {
        pos_ = {x, y};
        TPlotCanvas3D::MoveTo(x, y);
    }
    void LineTo(int x, int y) override {
        // Thrown before anything is recorded or moved, so a failing line leaves no trace in
        // Shapes.
        if (ThrowOnLine) throw std::runtime_error("line failed");
        // A cleared pen draws nothing.
        if (quiet_ == 0 && !InPointer() && Pen().GetStyle() != psClear)
            Add("line " + P(pos_.X, pos_.Y) + ">" + P(x, y) + " " + HexSeriesLine(Pen().GetColor()) + " w" +
                std::to_string(Pen().GetWidth()));
        // The position moves on even when the piece was not written; otherwise the next line would
        // start at the wrong point.
        pos_ = {x, y};
        TPlotCanvas3D::LineTo(x, y);
    }
    void Polygon(std::span<const TPoint> pts) override {
        if (quiet_ == 0 && !InPointer()) {
            std::string s = "polygon";
            for (const TPoint& p : pts) s += " " + P(p.X, p.Y);
            Add(s + " " + HexSeriesLine(Brush().GetColor()));
        }
        // The base class still draws the polygon, but 2D calls it makes on the way are part of
        // this shape and must not appear as shapes of their own.
        Quiet([&] { TPlotCanvas3D::Polygon(pts); });
    }
    void Rectangle(int l, int t, int r, int b) override {
        if (quiet_ == 0) {
            // Right and bottom lie one past the shape, hence the - 1. A rectangle 15..36 by 12..21
            // has its centre at (15 + 36 - 1) / 2 = 25 and (12 + 21 - 1) / 2 = 16.
            if (InPointer()) Add("pointer " + P((l + r - 1) / 2, (t + b - 1) / 2) + " " + HexSeriesLine(Brush().GetColor()));
            else Add("rect " + P(l, t) + " " + P(r, b) + " " + HexSeriesLine(Brush().GetColor()));
        }
        Quiet([&] { TPlotCanvas3D::Rectangle(l, t, r, b); });
    }
    // The 3D shapes are recorded without asking quiet_ or InPointer, unlike the 2D ones. The
    // depths appear in the order passed, so a plane from depth 10 to the front reads "z10-0".
    void PlaneBetweenDepths(const TPoint& p, const TPoint& q, int z0, int z1) override {
        Add("ribbon " + P(p.X, p.Y) + " " + P(q.X, q.Y) + " z" + std::to_string(z0) + "-" + std::to_string(z1) + " " +
            HexSeriesLine(Brush().GetColor()));
        Quiet([&] { TPlotCanvas3D::PlaneBetweenDepths(p, q, z0, z1); });
    }
    void SidePlane(int x, int y0, int y1, int z0, int z1) override {
        Add("side " + std::to_string(x) + " " + std::to_string(y0) + ".." + std::to_string(y1) + " " +
            HexSeriesLine(Brush().GetColor()));
        Quiet([&] { TPlotCanvas3D::SidePlane(x, y0, y1, z0, z1); });
    }
    void HorizontalPlane(int x0, int y, int x1, int z0, int z1) override {
        Add("hplane " + std::to_string(x0) + ".." + std::to_string(x1) + " " + std::to_string(y) + " " +
            HexSeriesLine(Brush().GetColor()));
        Quiet([&] { TPlotCanvas3D::HorizontalPlane(x0, y, x1, z0, z1); });
    }
    // No colour is written for this shape; its text ends with the depth.
    void PlaneAtDepth(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3, int z) override {
        Add("plane " + P(p0.X, p0.Y) + " " + P(p1.X, p1.Y) + " " + P(p2.X, p2.Y) + " " + P(p3.X, p3.Y) + " z" +
            std::to_string(z));
        Quiet([&] { TPlotCanvas3D::PlaneAtDepth(p0, p1, p2, p3, z); });
    }
    // A cube is identified by the centre of its front alone, rounded by integer division.
    void DrawCube(int l, int r, int t, int b, int z0, int z1, bool dark) override {
        Add("cube " + P((l + r) / 2, (t + b) / 2));
        Quiet([&] { TPlotCanvas3D::DrawCube(l, r, t, b, z0, z1, dark); });
    }

    // The shapes of one kind ("line", "ribbon", ...), without the kind.
    std::vector<std::string> Of(const std::string& kind) const {
        std::vector<std::string> out;
        for (const std::string& s : Shapes)
            if (s.rfind(kind + " ", 0) == 0) out.push_back(s.substr(kind.size() + 1));
        return out;
    }
    // Zero after a draw means the entity calls were balanced, also when the draw ended in an
    // exception.
    int OpenEntities() const { return static_cast<int>(path_.size()); }

    std::vector<std::string> Shapes;
    bool ThrowOnLine = false;

private:
    static std::string P(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    // Only the innermost open entity counts.
    bool InPointer() const { return !path_.empty() && path_.back() == "SeriesPointer"; }
    void Add(std::string s) { Shapes.push_back(std::move(s)); }
    template <class F>
    void Quiet(F f) {
        // A counter, not a flag, because a quiet shape may draw another quiet shape. The guard
        // lowers it on an exception too; without that, a throwing line would silence the canvas
        // for the rest of the test.
        ++quiet_;
        struct TBack {
            int& Q;
            ~TBack() { --Q; }
        } back{quiet_};
        f();
    }
    std::vector<std::string> path_;
    TPoint pos_;
    int quiet_ = 0;
};

// The series-side test chart with the shape canvas: chart rectangle
// (100, 50)-(600, 450); the bottom axis 0..10 (50 pixels a unit), the left
// axis 0..100 (4 pixels a unit, 0 at y = 450); series colour 0x808080;
// settable depth slot and rise.
class TLineChart : public test::TSeriesTestChart {
public:
    // The scales are taken over Plot once Project has run. Value 2 of the bottom axis then lies at
    // 100 + 2 * 50 = 200, and value 20 of the left one at 450 - 20 * 4 = 370.
    TLineChart() : TSeriesTestChart(std::make_unique<TShapeCanvas>()) {
        FreeColor = 0x808080;
        Project();
        test::ScaleAxis(Bottom, 0, 10, Plot.Left, Plot.Right);
        test::ScaleAxis(Top, 0, 10, Plot.Left, Plot.Right);
        test::ScaleAxis(Left, 0, 100, Plot.Top, Plot.Bottom);
        test::ScaleAxis(Right, 0, 100, Plot.Top, Plot.Bottom);
    }
    int GetSlotDepthRise() const override { return SlotRise; }
    // The fill reaches the canvas, so the shapes show it.
    void SetBrushCanvas(TColor fill, const TChartBrush&, TColor) override { Canvas().Brush().SetColor(fill); }

    // The unchecked cast holds because the constructor installs a TShapeCanvas.
    TShapeCanvas& Shapes() { return static_cast<TShapeCanvas&>(Canvas()); }
    // Depth slots as a pass hands them out, then the series' depth bands.
    void Prepare3D(int slot, int rise) {
        // Call this after the series have been attached: the depth range is computed only for
        // those already in SeriesList. Points may be added later.
        View3D = true;
        SlotDepth = slot;
        SlotRise = rise;
        for (TChartSeries* s : SeriesList()) s->ComputeDepthRange();
    }
    int SlotRise = 0;
};

// Draws the points first..last as the chart's pass would.
void DrawRange(TCustomSeries& s, int first, int last) {
    // Both ends are inclusive and are set directly instead of being computed from the axes. A test
    // can thus leave a point out of the range and still have it serve as the neighbour of the
    // first one drawn.
    s.FirstVisibleIndex = first;
    s.LastVisibleIndex = last;
    s.DrawVisiblePoints();
}

void AddPoints(TChartSeries& s, std::initializer_list<std::pair<double, double>> pts) {
    for (const auto& [x, y] : pts) s.AddPointXY(x, y);
}

// ---- defaults and the stream ------------------------------------------------------------------

TEST(LineSeries, TypesSetTheirDefaults) {
    TLineSeries line(nullptr);
    TPointSeries point(nullptr);
    TAreaSeries area(nullptr);
    THorizLineSeries hline(nullptr);
    EXPECT_TRUE(line.GetDrawLine());
    EXPECT_FALSE(line.GetDrawArea());
    EXPECT_FALSE(line.Pointer().GetVisible());
    // Types that draw something between points keep the neighbours outside the view, because a
    // piece may cross the edge. A point series needs no such neighbour and, unlike a line, may be
    // drawn with a single point.
    EXPECT_TRUE(line.KeepEdgePoints);
    EXPECT_FALSE(line.SinglePointAllowed);
    EXPECT_TRUE(line.GetClickableLine());
    EXPECT_TRUE(line.GetColorEachLine());
    EXPECT_TRUE(line.GetDark3D());
    EXPECT_EQ(line.GetTreatNulls(), tnDontPaint);
    EXPECT_FALSE(line.OutLine().GetVisible());
    EXPECT_EQ(line.GetAreaColor(), clDefault);

    EXPECT_TRUE(point.Pointer().GetVisible());
    EXPECT_FALSE(point.GetDrawLine());
    EXPECT_FALSE(point.GetClickableLine());
    EXPECT_FALSE(point.KeepEdgePoints);
    EXPECT_TRUE(point.SinglePointAllowed);

    EXPECT_TRUE(area.GetDrawArea());
    EXPECT_FALSE(area.GetDrawLine());
    EXPECT_TRUE(area.KeepEdgePoints);

    EXPECT_EQ(THorizAreaSeries(nullptr).SamplePointCount(), 10);
    EXPECT_EQ(area.SamplePointCount(), 25);
    // A horizontal line swaps the roles of the axes: the points are ordered by Y, X holds the
    // values in no order, and so the visible points cannot be searched for along X.
    EXPECT_FALSE(hline.YIsMandatory());
    EXPECT_FALSE(hline.SearchVisibleRange);
    EXPECT_EQ(hline.XValues().GetOrder(), loNone);
    EXPECT_EQ(hline.YValues().GetOrder(), loAscending);
}

std::string StreamText(TComponent& c) { return test::ObjectTextOf(c); }

// The stream compares with the property defaults, not with what a type's constructor sets. A type
// that starts with another value has to write it, even if nobody changed it.
TEST(LineSeries, StreamWritesWhatDiffersFromTheStreamDefaults) {
    TPointSeries point(nullptr);
    point.SetName("Points");
    const std::string p = StreamText(point);
    // The point series' ClickableLine false differs from the stream default.
    EXPECT_NE(p.find("ClickableLine = False"), std::string::npos) << p;
    EXPECT_EQ(p.find("Stairs"), std::string::npos) << p;

    TAreaSeries area(nullptr);
    area.SetName("Area");
    area.SetMultiArea(maStacked);
    area.SetStackGroup(2);
    const std::string a = StreamText(area);
    // DrawArea and YOrigin are expected although the test sets neither of them.
    for (const char* line : {"DrawArea = True", "MultiArea = maStacked", "StackGroup = 2", "YOrigin = 0"})
        EXPECT_NE(a.find(line), std::string::npos) << line << "\n" << a;

    TLineSeries line(nullptr);
    line.SetName("Line");
    line.SetStairs(true);
    line.SetTreatNulls(tnSkip);
    line.LinePen().SetColor(clRed);
    line.Pointer().SetVisible(true);
    const std::string l = StreamText(line);
    for (const char* s : {"Stairs = True", "TreatNulls = tnSkip", "LinePen.Color = clRed", "Pointer.Visible = True"})
        EXPECT_NE(l.find(s), std::string::npos) << s << "\n" << l;
    // For a plain line both properties are at their stream defaults and stay out of the text.
    EXPECT_EQ(l.find("ClickableLine"), std::string::npos) << l;
    EXPECT_EQ(l.find("MultiArea"), std::string::npos) << l;

    TMemoryStream m;
    WriteComponentToStream(line, m);
    // Writing leaves the stream at its end, so it must be rewound before reading.
    m.SetPosition(0);
    TClassRegistry reg;
    reg.Register<TLineSeries>();
    // No root is passed this time, so the reader creates the object and the caller has to free it.
    std::unique_ptr<TLineSeries> r(static_cast<TLineSeries*>(ReadComponentFromStream(m, reg)));
    EXPECT_TRUE(r->GetStairs());
    EXPECT_EQ(r->GetTreatNulls(), tnSkip);
    EXPECT_EQ(r->LinePen().GetColor(), clRed);
    EXPECT_TRUE(r->Pointer().GetVisible());
}

// Nothing but the context's constructor touches the registry here, so a class found by name was
// registered by it.
TEST(LineSeries, TheEngineRegistersTheTypesForReading) {
    TClassRegistry reg;
    TChartEngineContext context(reg);
    for (const char* name : {"TLineSeries", "THorizLineSeries", "TPointSeries", "TAreaSeries", "THorizAreaSeries"})
        EXPECT_NE(reg.GetClass(name), nullptr) << name;
}

// What a type is, a line or only points, does not travel with Assign; the ordinary settings do.
TEST(LineSeries, AssignCopiesTheSettingsAndTheTypeKeepsItsOwn) {
    TLineSeries line(nullptr);
    line.SetStairs(true);
    line.SetTreatNulls(tnSkip);
    line.SetLineHeight(4);
    line.Pointer().SetVisible(true);
    line.Pointer().SetHorizSize(7);
    TPointSeries point(nullptr);
    point.Assign(line);
    EXPECT_TRUE(point.GetStairs());
    EXPECT_EQ(point.GetTreatNulls(), tnSkip);
    EXPECT_EQ(point.Pointer().GetHorizSize(), 7);
    EXPECT_FALSE(point.GetDrawLine());
    EXPECT_FALSE(point.GetClickableLine());
    TLineSeries back(nullptr);
    back.Assign(point);
    // From a point series the line hides its pointer and draws its line.
    EXPECT_FALSE(back.Pointer().GetVisible());
    EXPECT_TRUE(back.GetDrawLine());
    // The height 4 has passed from the line through the point series into a second line, so the
    // intermediate type did not lose a setting it makes little use of.
    EXPECT_EQ(back.GetLineHeight(), 4);
    TAreaSeries area(nullptr);
    area.SetStackGroup(3);
    area.SetUseYOrigin(true);
    TAreaSeries area2(nullptr);
    area2.Assign(area);
    EXPECT_EQ(area2.GetStackGroup(), 3);
    EXPECT_TRUE(area2.GetUseYOrigin());
    EXPECT_TRUE(area2.GetDrawArea());
}

// Four stacking modes map onto three views, so reading loses a distinction: both cssNone and
// cssOverlap read as maNone. Writing maNone back must therefore not turn an overlapping series
// into cssNone.
TEST(LineSeries, MultiAreaIsAViewOfStacked) {
    TAreaSeries area(nullptr);
    const struct {
        TCustomSeriesStack Stacked;
        TMultiArea Reads;
    } cases[] = {{cssNone, maNone}, {cssOverlap, maNone}, {cssStack, maStacked}, {cssStack100, maStacked100}};
    for (const auto& c : cases) {
        area.SetStacked(c.Stacked);
        EXPECT_EQ(area.GetMultiArea(), c.Reads) << int(c.Stacked);
    }
    area.SetMultiArea(maStacked100);
    EXPECT_EQ(area.GetStacked(), cssStack100);
    // Writing the value the view already has changes nothing.
    area.SetStacked(cssOverlap);
    area.SetMultiArea(maNone);
    EXPECT_EQ(area.GetStacked(), cssOverlap);
}

// A subtype is applied by its position in this list, so inserting a name changes the meaning of
// the numbers after it. Counting from zero, 9 is "Circle" and 1 is "Colors".
TEST(LineSeries, GallerySubTypesInTheirOrder) {
    std::vector<std::string> names;
    TPointSeries point(nullptr);
    point.AddGallerySubTypes([&](const std::string& n) { names.push_back(n); });
    EXPECT_EQ(names,
              (std::vector<std::string>{"Normal", "Colors", "Marks", "Hollow", "No Border", "Gradient", "Point 2D",
                                        "Triangle", "Star", "Circle", "Down Tri.", "Cross", "Diamond", "Hexagon"}));
    point.ApplyGallerySubType(9);
    EXPECT_EQ(point.Pointer().GetStyle(), psCircle);
    EXPECT_EQ(point.Pointer().GetHorizSize(), 8);
    // Colouring each point makes the pointer take the point's colour.
    point.ApplyGallerySubType(1);
    EXPECT_EQ(point.Pointer().Brush().GetColor(), clDefault);

    TAreaSeries area(nullptr);
    area.ApplyGallerySubType(7);
    EXPECT_EQ(area.GetStacked(), cssStack100);
    TLineSeries line(nullptr);
    line.ApplyGallerySubType(8);
    EXPECT_TRUE(line.OutLine().GetVisible());
}

// ---- stacking ---------------------------------------------------------------------------------

TEST(LineSeriesStacking, StackedOnOneSeriesSetsEveryRelatedSeries) {
    TLineChart chart;
    TLineSeries a(nullptr), b(nullptr);
    THorizLineSeries h(nullptr);
    TPointSeries p(nullptr);
    for (TChartSeries* s : std::initializer_list<TChartSeries*>{&a, &b, &h, &p}) s->SetParentChart(&chart);
    // The mode spreads at once to the other attached series of the same class, so setting it on
    // one of them is enough.
    a.SetStacked(cssStack);
    EXPECT_EQ(b.GetStacked(), cssStack);
    // Only the series' own class and its ancestors: a descendant and a
    // sibling type keep theirs.
    EXPECT_EQ(h.GetStacked(), cssNone);
    EXPECT_EQ(p.GetStacked(), cssNone);
    // THorizLineSeries derives from TLineSeries, so a change made on h reaches its ancestor class
    // and both lines, though the change made on a did not reach h.
    h.SetStacked(cssStack100);
    EXPECT_EQ(a.GetStacked(), cssStack100);
    EXPECT_EQ(b.GetStacked(), cssStack100);
}

// Four line series at index 0: 10, -5, 20, -7 on a left axis -50..50
// (zero at y = 250, 4 pixels a unit).
struct TStackFixture {
    TLineChart Chart;
    TLineSeries S[4] = {TLineSeries(nullptr), TLineSeries(nullptr), TLineSeries(nullptr), TLineSeries(nullptr)};
    TStackFixture() {
        // 100 units over 400 pixels put zero in the middle, leaving room for stacks in both
        // directions.
        test::ScaleAxis(Chart.Left, -50, 50, 50, 450);
        const double values[4] = {10, -5, 20, -7};
        // The order of attaching is the order of stacking: series 0 is at the bottom.
        for (int i = 0; i < 4; ++i) {
            S[i].SetParentChart(&Chart);
            S[i].AddPointXY(1, values[i]);
        }
    }
};

TEST(LineSeriesStacking, NegativesPileOnNegativesAndPositivesOnPositives) {
    TStackFixture f;
    // Sets all four line series, since the mode spreads within the class.
    f.S[0].SetStacked(cssStack);
    const struct {
        int Series;
        double Below;  // sum of the series below of the same sign
        int Y;  // 250 - 4 * (Below + own value)
    } cases[] = {{0, 0, 210}, {1, 0, 270}, {2, 10, 130}, {3, -5, 298}};
    for (const auto& c : cases) {
        EXPECT_EQ(f.S[c.Series].StackedSum(0, false), c.Below) << c.Series;
        EXPECT_EQ(f.S[c.Series].ScreenYOfPoint(0), c.Y) << c.Series;
    }
    // The area of a stacked point goes down to the top of the series below.
    EXPECT_EQ(f.S[2].OriginPosition(0), 210);
    EXPECT_EQ(f.S[3].OriginPosition(0), 270);
    // The axes see the stacked ends.
    EXPECT_EQ(f.S[2].LargestYValue(), 30);
    EXPECT_EQ(f.S[3].SmallestYValue(), -12);
    // An inactive series below is left out.
    f.S[0].SetActive(false);
    // Series 1 is still active, but its value is negative and does not count below a positive one.
    EXPECT_EQ(f.S[2].StackedSum(0, false), 0);
}

TEST(LineSeriesStacking, Stack100ShowsShareOfTheTotalAndReportsZeroAndHundred) {
    TStackFixture f;
    // The axis now shows percent, 4 pixels each. The first share is 33.3 percent, or 133 pixels up
    // from 450; the third series completes the positives to 100 and ends at the top, 50.
    test::ScaleAxis(f.Chart.Left, 0, 100, 50, 450);
    f.S[0].SetStacked(cssStack100);
    // Positives total 30: the first at 10/30, the third at (10+20)/30.
    EXPECT_EQ(f.S[0].ScreenYOfPoint(0), 450 - static_cast<int>(std::lround(4 * 100.0 / 3)));
    EXPECT_EQ(f.S[2].ScreenYOfPoint(0), 50);
    for (const TLineSeries& s : f.S) {
        // Holds for the series with negative values too: in this mode the range is fixed and does
        // not depend on the points.
        EXPECT_EQ(s.SmallestYValue(), 0);
        EXPECT_EQ(s.LargestYValue(), 100);
    }
}

TEST(LineSeriesStacking, StackedPositionStopsAtTheValueAxisEnd) {
    TStackFixture f;
    // The axis no longer reaches below zero. Unclipped, the stacked -12 would lie at 450 + 48 =
    // 498, outside the plot.
    test::ScaleAxis(f.Chart.Left, 0, 100, 50, 450);
    f.S[0].SetStacked(cssStack);
    // -5 - 7 lies below the axis: held at its end (PixelEnd 450).
    EXPECT_EQ(f.S[3].ScreenYOfPoint(0), 450);
}

TEST(LineSeriesStacking, HorizontalStackedNegativesWidenTheSmallestValue) {
    TLineChart chart;
    THorizLineSeries a(nullptr), b(nullptr);
    a.SetParentChart(&chart);
    b.SetParentChart(&chart);
    a.AddPointXY(-4, 1);
    b.AddPointXY(-3, 1);
    a.SetStacked(cssStack);
    // In horizontal series the X values are the ones that pile up: -4 and -3 at the same index
    // reach -7.
    EXPECT_EQ(b.SmallestXValue(), -7);
}

TEST(LineSeriesStacking, AreasStackOnlyWithinTheirStackGroup) {
    TLineChart chart;
    TAreaSeries a(nullptr), b(nullptr), c(nullptr);
    for (TAreaSeries* s : {&a, &b, &c}) {
        s->SetParentChart(&chart);
        s->AddPointXY(1, 10);
    }
    // The mode still spreads to c, which is of the same class, but its sums start afresh: b stands
    // on the 10 of a, while c has nothing below it.
    c.SetStackGroup(1);
    a.SetMultiArea(maStacked);
    EXPECT_EQ(c.GetMultiArea(), maStacked);
    EXPECT_EQ(b.StackedSum(0, false), 10);
    EXPECT_EQ(c.StackedSum(0, false), 0);
    EXPECT_FALSE(c.StacksWith(a));
}

TEST(LineSeriesStacking, StackedAreasShareTheDepthSlotOfTheFirst) {
    TLineChart chart;
    chart.View3D = true;
    TAreaSeries a(nullptr), b(nullptr);
    TLineSeries l(nullptr);
    for (TChartSeries* s : std::initializer_list<TChartSeries*>{&l, &a, &b}) s->SetParentChart(&chart);
    a.SetMultiArea(maStacked);
    // Slots are handed out by counting up from here, so the first series gets 0. The calls follow
    // the chart's order, since b takes over the slot that a has already been given.
    chart.LastDepthSlot = -1;
    l.AssignZOrder();
    a.AssignZOrder();
    b.AssignZOrder();
    EXPECT_EQ(l.ZOrderIndex, 0);
    EXPECT_EQ(a.ZOrderIndex, 1);  // the first of the stack takes its own slot
    EXPECT_EQ(b.ZOrderIndex, 1);
    EXPECT_EQ(a.GetStacked(), cssStack);  // restored after the automatic slot
}

// ---- ranges, margins, visible range -------------------------------------------------------------

TEST(LineSeries, MandatoryExtremesSkipNullsUnlessIgnored) {
    TLineSeries s(nullptr);
    // A null point still stores a value, -50 here. It counts for the extremes only under tnIgnore,
    // which treats null points like any other.
    s.AddNullPointXY(0, -50);
    s.AddPointXY(1, 5);
    s.AddPointXY(2, 8);
    EXPECT_EQ(s.SmallestYValue(), 5);
    s.SetTreatNulls(tnIgnore);
    EXPECT_EQ(s.SmallestYValue(), -50);

    TLineSeries nulls(nullptr);
    nulls.AddNullPointXY(0, 7);
    nulls.AddNullPointXY(1, 9);
    // With nothing but null points there is no value to report, and the result is 0, not the
    // stored 7 and 9.
    EXPECT_EQ(nulls.SmallestYValue(), 0);
    EXPECT_EQ(nulls.LargestYValue(), 0);

    TAreaSeries area(nullptr);
    area.AddPointXY(0, 5);
    area.AddPointXY(1, 8);
    // The origin joins the extremes, so -2 replaces the smallest value 5. It lies below the
    // largest value, which stays 8.
    area.SetUseYOrigin(true);
    area.SetYOrigin(-2);
    EXPECT_EQ(area.SmallestYValue(), -2);
    EXPECT_EQ(area.LargestYValue(), 8);
}

TEST(LineSeries, MarginsFromPointerStairsOutlineAndLineHeight) {
    TLineChart chart;
    TLineSeries s(nullptr);
    s.SetParentChart(&chart);
    int l = 0, r = 0, t = 0, b = 0;
    s.GetHorizMargins(l, r);
    EXPECT_EQ(l + r, 0);
    s.Pointer().SetVisible(true);
    s.Pointer().SetHorizSize(6);
    s.GetHorizMargins(l, r);
    // Half size 6 plus one pixel on each side.
    EXPECT_EQ(l, 7);
    EXPECT_EQ(r, 7);
    s.Pointer().SetVisible(false);
    s.SetStairs(true);
    s.LinePen().SetWidth(3);
    s.OutLine().SetVisible(true);
    s.OutLine().SetWidth(5);
    s.GetVertMargins(t, b);
    // The outline's 5 pixels decide; the line's 3 are not added to them.
    EXPECT_EQ(t, 5);
    EXPECT_EQ(b, 5);
    // The line height extends the line downwards in 3D, so 9 replaces 5 at the bottom and the top
    // keeps its margin.
    s.SetLineHeight(9);
    chart.View3D = true;
    s.GetVertMargins(t, b);
    EXPECT_EQ(b, 9);
    EXPECT_EQ(t, 5);
}

TEST(LineSeries, VisibleMarksAskForTheCalloutAboveTheirPoints) {
    TLineChart chart;
    TLineSeries line(nullptr);
    TPointSeries point(nullptr);
    line.SetParentChart(&chart);
    point.SetParentChart(&chart);
    int t = 0, b = 0;
    line.Marks().SetVisible(true);
    line.GetVertMargins(t, b);
    EXPECT_EQ(t, 8);  // callout Length 8 + Distance 0
    EXPECT_EQ(b, 0);
    line.Marks().GetCallout()->SetDistance(3);
    line.GetVertMargins(t, b);
    // The distance is added to the length: 8 + 3. The earlier 8 left in t does not accumulate.
    EXPECT_EQ(t, 11);
    // A point series puts its marks on the points: the pointer decides.
    point.Marks().SetVisible(true);
    point.GetVertMargins(t, b);
    // The pointer's half size 4 plus one pixel, above and below, instead of the callout's 8 above
    // only.
    EXPECT_EQ(t, 5);
    EXPECT_EQ(b, 5);
}

TEST(LineSeries, MarksStandOffTheirPointsByTheCallout) {
    TLineChart chart;
    TLineSeries line(nullptr);
    THorizLineSeries hline(nullptr);
    line.SetParentChart(&chart);
    hline.SetParentChart(&chart);
    line.AddPointXY(1, 1);
    hline.AddPointXY(1, 1);
    hline.AddPointXY(2, 2);
    // Builds a label of 20 by 10 pixels centred on its point, with both arrow ends there, as the
    // starting position that DrawPointMark then moves.
    auto at = [](int x, int y) {
        TSeriesMarkPosition p;
        p.ArrowStart = p.ArrowEnd = {x, y};
        p.TopLeft = {x - 10, y - 5};
        p.Width = 20;
        p.Height = 10;
        return p;
    };
    TSeriesMarkPosition p = at(300, 200);
    line.DrawPointMark(0, "m", p);
    // The label starts at 200 - 5 = 195 and goes up by 8. The arrow's end moves with it while its
    // start stays on the point.
    EXPECT_EQ(p.TopLeft.Y, 187);  // up by Length 8
    EXPECT_EQ(p.ArrowEnd.Y, 192);
    EXPECT_EQ(p.ArrowStart.Y, 200);

    // A horizontal line puts it right of a point right of the origin (the
    // bottom axis' start, 100), left of one left of it.
    p = at(300, 200);
    hline.DrawPointMark(0, "m", p);
    // Half the width, 10, is added to the callout's 8, so the label's left edge meets the arrow's
    // end at 308. Its top moves from 195 to 200, half its height.
    EXPECT_EQ(p.TopLeft.X, 290 + 8 + 10);
    EXPECT_EQ(p.TopLeft.Y, 200);
    EXPECT_EQ(p.ArrowEnd.X, 308);
    p = at(50, 200);
    hline.DrawPointMark(1, "m", p);
    EXPECT_EQ(p.ArrowEnd.X, 50 - 8 - 20);
    // This comes to 22, the same as the arrow's end. The label covers 22 to 42 and stops 8 pixels
    // short of the point at 50.
    EXPECT_EQ(p.TopLeft.X, 40 - 28 + 10);
}

TEST(LineSeries, VisibleRangeTakesPointsWhosePointerReachesIntoTheChart) {
    TLineChart chart;
    TPointSeries s(nullptr);
    s.SetParentChart(&chart);
    // With half size 8 the point at pixel 95 reaches 103, past the edge at 100, while the one at
    // pixel 75 ends at 83.
    s.Pointer().SetHorizSize(8);
    // x = -0.1 lies 5 pixels left of the chart: its pointer reaches in;
    // -0.5 does not. 10.1 likewise on the right; 10.1 twice.
    AddPoints(s, {{-0.5, 1}, {-0.1, 1}, {5, 1}, {10.1, 1}, {10.1, 2}, {11, 1}});
    s.CalcVisiblePointRange();
    EXPECT_EQ(s.FirstVisibleIndex, 1);
    // Two points share x = 10.1, and the range has to include the second of them, so the answer is
    // 4 and not 3.
    EXPECT_EQ(s.LastVisibleIndex, 4);
}

// ---- mouse ------------------------------------------------------------------------------------

TEST(LineSeriesMouse, ALineHitNeedsTheExactSegment) {
    TLineChart chart;
    TLineSeries s(nullptr);
    s.SetParentChart(&chart);
    AddPoints(s, {{0, 0}, {2, 20}, {4, 40}});  // (100,450) (200,370) (300,290)
    // Set by hand because nothing has been drawn or calculated; the hit test looks only at the
    // points in this range.
    s.FirstVisibleIndex = 0;
    s.LastVisibleIndex = 2;
    // A hit on a line answers with the index of the point where the piece starts. (150,410) is the
    // middle of the first piece, (250,330) of the second.
    EXPECT_EQ(s.PointIndexAt(150, 410), 0);
    EXPECT_EQ(s.PointIndexAt(250, 330), 1);
    // The line test takes distances up to one pixel (0.78 here), no more
    // (1.56).
    EXPECT_EQ(s.PointIndexAt(150, 411), 0);
    EXPECT_EQ(s.PointIndexAt(150, 412), -1);
    s.SetClickableLine(false);
    EXPECT_EQ(s.PointIndexAt(150, 410), -1);
}

TEST(LineSeriesMouse, In3DTheRibbonFaceAnswers) {
    TLineChart chart;
    TLineSeries s(nullptr);
    s.SetParentChart(&chart);
    chart.Prepare3D(10, 10);
    AddPoints(s, {{0, 0}, {2, 20}});  // (100,450) (200,370)
    s.FirstVisibleIndex = 0;
    s.LastVisibleIndex = 1;
    // The face from the line to 10 pixels right and up.
    EXPECT_EQ(s.PointIndexAt(155, 405), 0);
    EXPECT_EQ(s.PointIndexAt(150, 415), -1);
    EXPECT_EQ(s.PointIndexAt(150, 394), -1);
}

TEST(LineSeriesMouse, StairsAnswerOnTheirTwoPieces) {
    TLineChart chart;
    TLineSeries s(nullptr);
    s.SetParentChart(&chart);
    AddPoints(s, {{0, 0}, {2, 20}});  // (100,450) (200,370)
    s.FirstVisibleIndex = 0;
    s.LastVisibleIndex = 1;
    s.SetStairs(true);
    // The normal step runs along y = 450 and then up at x = 200, so the corner at x = 100 above
    // the first point is empty.
    EXPECT_EQ(s.PointIndexAt(150, 450), 0);
    EXPECT_EQ(s.PointIndexAt(200, 400), 0);
    EXPECT_EQ(s.PointIndexAt(100, 400), -1);
    // Inverted, the step goes up at x = 100 first and then along y = 370, so hits and misses
    // change places.
    s.SetInvertedStairs(true);
    EXPECT_EQ(s.PointIndexAt(100, 400), 0);
    EXPECT_EQ(s.PointIndexAt(150, 370), 0);
    EXPECT_EQ(s.PointIndexAt(150, 450), -1);
}

TEST(LineSeriesMouse, APointerHitNamesItsPointAndCallsOnClickPointer) {
    TLineChart chart;
    TPointSeries s(nullptr);
    s.SetParentChart(&chart);
    AddPoints(s, {{0, 0}, {2, 20}});
    s.FirstVisibleIndex = 0;
    s.LastVisibleIndex = 1;
    std::vector<int> clicked;
    // The hit test itself fires this event, so asking for an index has a side effect. The two
    // misses leave no entry in the list.
    s.OnClickPointer = [&](TCustomSeries&, int i, int, int) { clicked.push_back(i); };
    EXPECT_TRUE(s.HasClickEvents());
    EXPECT_EQ(s.PointIndexAt(203, 367), 1);  // inside the half sizes (4)
    EXPECT_EQ(s.PointIndexAt(204, 370), -1);  // strict
    EXPECT_EQ(clicked, std::vector<int>{1});
    // A point series answers no line between its points.
    EXPECT_EQ(s.PointIndexAt(150, 410), -1);
}

TEST(LineSeriesMouse, AreaPiecesAnswerInsideTheirPolygon) {
    TLineChart chart;
    TAreaSeries s(nullptr);
    s.SetParentChart(&chart);
    AddPoints(s, {{0, 50}, {2, 50}});  // y = 250, origin at 450
    s.FirstVisibleIndex = 0;
    s.LastVisibleIndex = 1;
    // At x = 150 the area covers y = 250 down to 450. 400 is inside; 200 is above its upper edge.
    EXPECT_EQ(s.PointIndexAt(150, 400), 0);
    EXPECT_EQ(s.PointIndexAt(150, 200), -1);
}

// ---- drawing: null treatments, edges, stairs, single point -----------------------------------

// Points x 0..4, y 10, 20, (null 30), 40, 50: screen x 100..300 by 50,
// y 450 - 4 * value.
TEST(LineSeriesDraw, TheThreeNullTreatments) {
    // tnDontPaint breaks the line on both sides of the null point and leaves out its pointer.
    // tnSkip joins the neighbours, so the pointer at 150,370 appears twice.
    const struct {
        TTreatNullsStyle Treat;
        std::vector<std::string> Lines;
        std::vector<std::string> Pointers;
    } cases[] = {
        {tnDontPaint, {"100,410>150,370", "250,290>300,250"}, {"100,410", "150,370", "250,290", "300,250"}},
        // The line bridges the null point; the null point's pointer sits on
        // the point before it.
        {tnSkip,
         {"100,410>150,370", "150,370>250,290", "250,290>300,250"},
         {"100,410", "150,370", "150,370", "250,290", "300,250"}},
        // Joined at its stored value like any point, the piece in the
        // series colour.
        {tnIgnore,
         {"100,410>150,370", "150,370>200,330", "200,330>250,290", "250,290>300,250"},
         {"100,410", "150,370", "200,330", "250,290", "300,250"}},
    };
    // Chart and series are new for each case, because drawing writes colours back into the series
    // and would affect the next case.
    for (const auto& c : cases) {
        TLineChart chart;
        TLineSeries s(nullptr);
        s.SetParentChart(&chart);
        s.Pointer().SetVisible(true);
        s.SetTreatNulls(c.Treat);
        AddPoints(s, {{0, 10}, {1, 20}});
        s.AddNullPointXY(2, 30);
        AddPoints(s, {{3, 40}, {4, 50}});
        DrawRange(s, 0, 4);
        std::vector<std::string> lines;
        for (const std::string& l : chart.Shapes().Of("line")) {
            // Cuts the colour and width off, leaving "from>to".
            lines.push_back(l.substr(0, l.find(' ')));
            // Every piece is drawn in the series colour, none in clNone.
            EXPECT_NE(l.find(HexSeriesLine(0x808080)), std::string::npos) << l;
        }
        std::vector<std::string> pointers;
        for (const std::string& p : chart.Shapes().Of("pointer")) pointers.push_back(p.substr(0, p.find(' ')));
        EXPECT_EQ(lines, c.Lines) << int(c.Treat);
        EXPECT_EQ(pointers, c.Pointers) << int(c.Treat);
        EXPECT_EQ(chart.Shapes().OpenEntities(), 0);
    }
}

// Points (0,10) (1,30) (2,50) (3,20); the bottom axis 0.5..10.5 puts x = 1
// at 125 and the chart's left edge (100) at x = 0.5.
TEST(LineSeriesDraw, ALineEnteringFromTheLeftStartsAtTheInterpolatedHeight) {
    const struct {
        const char* What;
        bool Log;
        bool Inverted;
        bool Stairs;
        double Y0, Y1;
        std::string First;  // the first line drawn
    } cases[] = {
        // 10 + 0.5 * (30 - 10) = 20 at y = 450 - 80.
        {"linear", false, false, false, 10, 30, "100,370>125,330"},
        // Stairs start at the height of the point before.
        {"stairs", false, false, true, 10, 30, "100,410>125,410"},
        // Drawn backwards, the edge is the right one (600 is x = 0.5).
        {"inverted axis", false, true, false, 10, 30, "600,370>575,330"},
        // exp(ln 10 + 0.5 * (ln 1000 - ln 10)) = 100 on a 1..1000 axis:
        // 450 - 400 * 2/3.
        {"logarithmic", true, false, false, 10, 1000, "100,183>125,50"},
        // A non-positive neighbour gives 0: the axis' low end.
        {"logarithmic, zero neighbour", true, false, false, 0, 1000, "100,450>125,50"},
    };
    for (const auto& c : cases) {
        TLineChart chart;
        // Point 0 now lies at pixel 75, left of the plot, and the edge falls halfway between it
        // and point 1.
        test::ScaleAxis(chart.Bottom, 0.5, 10.5, 100, 600);
        chart.Bottom.SetInvertedQuiet(c.Inverted);
        if (c.Log) {
            // The values 1 to 1000 span three decades on 400 pixels, so 100 lies two thirds of the
            // way up: 450 - 266.7, drawn at 183. A logarithmic axis cannot start at the 0 of the
            // default scale.
            chart.Left.SetLogarithmic(true);
            test::ScaleAxis(chart.Left, 1, 1000, 50, 450);
        }
        TLineSeries s(nullptr);
        s.SetParentChart(&chart);
        s.SetStairs(c.Stairs);
        AddPoints(s, {{0, c.Y0}, {1, c.Y1}, {2, 50}, {3, 20}});
        // Starts at point 1, so point 0 serves only to interpolate the height at the edge.
        DrawRange(s, 1, 3);
        const auto lines = chart.Shapes().Of("line");
        ASSERT_FALSE(lines.empty()) << c.What;
        const std::vector<std::string> firsts = {lines.front().substr(0, lines.front().find(' ')),
                                                 lines.back().substr(0, lines.back().find(' '))};
        // Drawn forward the edge piece comes first, backwards last.
        EXPECT_EQ(c.Inverted ? firsts[1] : firsts[0], c.First) << c.What;
    }
}

TEST(LineSeriesDraw, NoEdgePieceWhenThePointBeforeIsNull) {
    TLineChart chart;
    test::ScaleAxis(chart.Bottom, 0.5, 10.5, 100, 600);
    TLineSeries s(nullptr);
    s.SetParentChart(&chart);
    // The null point would be the neighbour to interpolate from. Its stored 10 must not be used,
    // so the line starts at point 1 itself and only one piece is drawn.
    s.AddNullPointXY(0, 10);
    AddPoints(s, {{1, 30}, {2, 50}});
    DrawRange(s, 1, 2);
    const auto lines = chart.Shapes().Of("line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, lines[0].find(' ')), "125,330>175,250");
}

// From value 10 to 30, the normal step keeps y = 410 as far as x = 150 and then rises to 330; the
// inverted one rises at x = 100 and then runs across. Either way a step consists of two lines.
TEST(LineSeriesDraw, NormalStairsGoHorizontallyFirstInvertedVertically) {
    const struct {
        bool Inverted;
        std::vector<std::string> Lines;
    } cases[] = {
        {false, {"100,410>150,410", "150,410>150,330", "150,330>200,330", "200,330>200,370"}},
        {true, {"100,410>100,330", "100,330>150,330", "150,330>150,370", "150,370>200,370"}},
    };
    for (const auto& c : cases) {
        TLineChart chart;
        TLineSeries s(nullptr);
        s.SetParentChart(&chart);
        s.SetStairs(true);
        s.SetInvertedStairs(c.Inverted);
        AddPoints(s, {{0, 10}, {1, 30}, {2, 20}});
        DrawRange(s, 0, 2);
        std::vector<std::string> lines;
        for (const std::string& l : chart.Shapes().Of("line")) lines.push_back(l.substr(0, l.find(' ')));
        EXPECT_EQ(lines, c.Lines) << c.Inverted;
    }
}

TEST(LineSeriesDraw, ASingleVisiblePointDrawsOnlyItsPointer) {
    TLineChart chart;
    TLineSeries s(nullptr);
    s.SetParentChart(&chart);
    s.Pointer().SetVisible(true);
    // The second point exists but lies outside the drawn range, and no piece is drawn towards it.
    AddPoints(s, {{0, 10}, {1, 30}});
    DrawRange(s, 0, 0);
    EXPECT_TRUE(chart.Shapes().Of("line").empty());
    EXPECT_EQ(chart.Shapes().Of("pointer"), std::vector<std::string>{"100,410 " + HexSeriesLine(0x808080)});
}

TEST(LineSeriesDraw, PointersLieOnTopOfTheLinePieceLeavingThem) {
    TLineChart chart;
    TLineSeries s(nullptr);
    s.SetParentChart(&chart);
    s.Pointer().SetVisible(true);
    AddPoints(s, {{0, 10}, {1, 30}, {2, 20}});
    DrawRange(s, 0, 2);
    std::vector<std::string> order;
    // Cuts at the second space, so kind and position remain: "pointer 100,410 $808080" becomes
    // "pointer 100,410".
    for (const std::string& sh : chart.Shapes().Shapes) order.push_back(sh.substr(0, sh.find(' ', sh.find(' ') + 1)));
    // A pointer is drawn after the piece that starts at its point, otherwise that piece would
    // cover it. The last point has no such piece, so its pointer closes the sequence.
    EXPECT_EQ(order,
              (std::vector<std::string>{"line 100,410>150,330", "pointer 100,410", "line 150,330>200,370",
                                        "pointer 150,330", "pointer 200,370"}));
}

// Drawing in 2D changes settings: pen colour and series colour are brought into line with each
// other. Code that draws a series for another purpose has to restore both.
TEST(LineSeriesDraw, TwoDLinePiecesRewriteLinePenAndSeriesColour) {
    TLineChart chart;
    TLineSeries s(nullptr);
    s.SetParentChart(&chart);
    AddPoints(s, {{0, 10}, {1, 30}});
    // A black (unset) line pen takes the series colour.
    DrawRange(s, 0, 1);
    EXPECT_EQ(s.LinePen().GetColor(), 0x808080);
    // Another line pen colour becomes the series colour.
    s.LinePen().SetColor(clRed);
    // Dropped so that at(0) below is a line of the second draw.
    chart.Shapes().Shapes.clear();
    DrawRange(s, 0, 1);
    EXPECT_EQ(s.GetSeriesColor(), clRed);
    EXPECT_NE(chart.Shapes().Of("line").at(0).find(HexSeriesLine(clRed)), std::string::npos);
}

TEST(LineSeriesDraw, AreaPiecesGoDownToTheOrigin) {
    TLineChart chart;
    TAreaSeries s(nullptr);
    s.SetParentChart(&chart);
    s.AreaLinesPen().SetVisible(false);
    AddPoints(s, {{0, 10}, {1, 30}});
    DrawRange(s, 0, 1);
    // The corners run from the origin under the first point over both points and back down to the
    // origin under the second.
    EXPECT_EQ(chart.Shapes().Of("polygon"),
              std::vector<std::string>{"100,450 100,410 150,330 150,450 " + HexSeriesLine(0x808080)});

    s.SetUseYOrigin(true);
    // The origin is now at y = 450 - 80 = 370, above the first point's 410. The rectangle is
    // passed with its top below its bottom, without sorting the two.
    s.SetYOrigin(20);
    s.SetStairs(true);
    chart.Shapes().Shapes.clear();
    DrawRange(s, 0, 1);
    // The step at the first point's height, one pixel past the second.
    EXPECT_EQ(chart.Shapes().Of("rect"), std::vector<std::string>{"100,410 151,370 " + HexSeriesLine(0x808080)});
}

// ---- drawing: 3D --------------------------------------------------------------------------------

TEST(LineSeriesDraw3D, ARibbonRisingFasterThanTheDepthIsDarker) {
    const struct {
        const char* What;
        double Y1;
        bool Dark3D;
        TColor First;  // brush of the rising piece
    } cases[] = {
        // (410 - 90) / 50 pixels > 1: darker by 64 a channel.
        {"steep rise", 90, true, 0x404040},
        // 40 / 50 < 1: plain.
        {"gentle rise", 20, true, 0x808080},
        {"Dark3D off", 90, false, 0x808080},
    };
    for (const auto& c : cases) {
        TLineChart chart;
        TLineSeries s(nullptr);
        s.SetParentChart(&chart);
        s.SetDark3D(c.Dark3D);
        chart.Prepare3D(10, 10);
        // The first piece rises to Y1 and the second falls back to 10, so one drawing shows both
        // directions. For Y1 = 90 the rise is 320 pixels over 50, a ratio of 6.4.
        AddPoints(s, {{0, 10}, {1, c.Y1}, {2, 10}});
        DrawRange(s, 0, 2);
        const auto ribbons = chart.Shapes().Of("ribbon");
        ASSERT_EQ(ribbons.size(), 2u) << c.What;
        // Taking 64 from each channel of 0x808080 gives 0x404040. Looking at the second ribbon as
        // well shows that the darker brush does not stay on after its piece.
        EXPECT_NE(ribbons[0].find(" z10-0 " + HexSeriesLine(c.First)), std::string::npos) << c.What << ": " << ribbons[0];
        // The falling piece is never darker, and the brush is back.
        EXPECT_NE(ribbons[1].find(HexSeriesLine(0x808080)), std::string::npos) << c.What << ": " << ribbons[1];
    }
}

TEST(LineSeriesDraw3D, StairsAreAPlaneAndADarkerRiser) {
    TLineChart chart;
    TLineSeries s(nullptr);
    s.SetParentChart(&chart);
    s.SetStairs(true);
    chart.Prepare3D(10, 10);
    AddPoints(s, {{0, 10}, {1, 30}});
    DrawRange(s, 0, 1);
    // The step lies flat at the first point's height, 410, and the riser stands at the second
    // point's x from there up to 330.
    EXPECT_EQ(chart.Shapes().Of("hplane"), std::vector<std::string>{"100..150 410 " + HexSeriesLine(0x808080)});
    EXPECT_EQ(chart.Shapes().Of("side"), std::vector<std::string>{"150 330..410 " + HexSeriesLine(0x404040)});
}

TEST(LineSeriesDraw3D, AreaEndsAreClosedByADarkerSide) {
    TLineChart chart;
    TAreaSeries s(nullptr);
    s.SetParentChart(&chart);
    chart.Prepare3D(10, 10);
    AddPoints(s, {{0, 10}, {1, 30}});
    DrawRange(s, 0, 1);
    // Only the right end gets a side: at x = 150, from the last point's 330 down to the origin at
    // 450. The front face is the polygon of the 2D drawing, set at depth 0.
    EXPECT_EQ(chart.Shapes().Of("side"), std::vector<std::string>{"150 330..450 " + HexSeriesLine(0x404040)});
    EXPECT_EQ(chart.Shapes().Of("plane"), std::vector<std::string>{"100,450 100,410 150,330 150,450 z0"});
}

// ---- the passes -------------------------------------------------------------------------------

TEST(LineSeriesPasses, ShadowAndOutlineDrawFirstInTheirColours) {
    TLineChart chart;
    TLineSeries s(nullptr);
    s.SetParentChart(&chart);
    s.LinePen().SetColor(clBlue);
    // The outline shows on both sides of the line, so its width counts twice and the line's own 2
    // is added to it.
    s.LinePen().SetWidth(2);
    s.Shadow().SetColor(0x111111);
    s.Shadow().SetSize(3);
    s.OutLine().SetVisible(true);
    s.OutLine().SetColor(0x222222);
    s.OutLine().SetWidth(4);
    AddPoints(s, {{0, 10}, {1, 30}});
    DrawRange(s, 0, 1);
    EXPECT_EQ(chart.Shapes().Of("line"),
              (std::vector<std::string>{
                  "103,413>153,333 $111111 w2",  // shadow, moved by its size
                  "100,410>150,330 $222222 w10",  // outline: 4 * 2 + 2
                  "100,410>150,330 " + HexSeriesLine(clBlue) + " w2",  // the line
              }));
    // The shadow is drawn 3 pixels off in both directions, and that offset must not remain in the
    // axes once the pass is over.
    EXPECT_EQ(chart.Bottom.PixelStart, 100);
    EXPECT_EQ(chart.Left.PixelEnd, 450);
    // Pen and series still have the line's own width and colour, not those of the last extra pass.
    EXPECT_EQ(s.LinePen().GetWidth(), 2);
    EXPECT_EQ(s.GetSeriesColor(), clBlue);
}

TEST(LineSeriesPasses, AnOutlineWithAnUnsetLinePenKeepsTheSeriesColour) {
    TLineChart chart;
    TLineSeries s(nullptr);
    s.SetParentChart(&chart);
    s.OutLine().SetVisible(true);
    AddPoints(s, {{0, 10}, {1, 30}});
    DrawRange(s, 0, 1);
    // With an unset pen a line piece and the series exchange colours, so the outline's colour
    // could end up in the series. It must not.
    EXPECT_EQ(s.GetSeriesColor(), 0x808080);
    // The last line recorded is the line itself, drawn over its outline.
    EXPECT_NE(chart.Shapes().Of("line").back().find(HexSeriesLine(0x808080)), std::string::npos);
}

TEST(LineSeriesPasses, PassesDrawInTheirColourWithoutTakingItOn) {
    TLineChart chart;
    TLineSeries s(nullptr);
    s.SetParentChart(&chart);
    s.Shadow().SetColor(0x111111);
    s.Shadow().SetSize(2);
    // A hidden line pen keeps its width through the outline pass.
    s.LinePen().SetWidth(3);
    s.LinePen().SetVisible(false);
    s.OutLine().SetVisible(true);
    s.OutLine().SetColor(0x222222);
    AddPoints(s, {{0, 10}, {1, 30}});
    DrawRange(s, 0, 1);
    const auto lines = chart.Shapes().Of("line");
    // The shadow of a hidden line is hidden too; the outline is 1 * 2 + 1
    // wide for the hidden line, and the line itself is not drawn.
    EXPECT_EQ(lines, std::vector<std::string>{"100,410>150,330 $222222 w3"});
    // The unset line pen and the series colour did not take the shadow's.
    EXPECT_EQ(s.LinePen().GetColor(), 0x808080);
    EXPECT_EQ(s.GetSeriesColor(), 0x808080);
    EXPECT_EQ(s.LinePen().GetWidth(), 3);
    // The outline is drawn although the line pen is hidden, and the pen is still hidden
    // afterwards.
    EXPECT_FALSE(s.LinePen().GetVisible());
}

TEST(LineSeriesDraw, PointersDrawnBackwardsAskForTheirOwnIndex) {
    TLineChart chart;
    // On an inverted axis the points are drawn from last to first, which is where an index could
    // be taken from the wrong end.
    chart.Bottom.SetInvertedQuiet(true);
    TLineSeries s(nullptr);
    s.SetParentChart(&chart);
    s.Pointer().SetVisible(true);
    std::vector<int> asked;
    s.OnGetPointerStyle = [&](TChartSeries&, int i) {
        asked.push_back(i);
        return psRectangle;
    };
    AddPoints(s, {{0, 10}, {1, 30}, {2, 20}});
    DrawRange(s, 0, 2);
    // Sorted because the order of the questions does not matter, only that 0, 1 and 2 are each
    // asked for once.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(chart.Shapes().Of("pointer").size(), 3u);
}

// The extra passes change axes, pointer visibility, colours and pen while they draw. An exception
// in the middle must put all of these back, or the chart would stay shifted or recoloured.
TEST(LineSeriesPasses, AFailingPassLeavesTheSeriesAsItWas) {
    const struct {
        const char* What;
        bool Shadow, Emboss, Outline;
    } cases[] = {{"shadow", true, false, false}, {"emboss", false, true, false}, {"outline", false, false, true}};
    // One effect at a time, so that a setting left changed can be traced to its pass by the name
    // in the message.
    for (const auto& c : cases) {
        TLineChart chart;
        TLineSeries s(nullptr);
        s.SetParentChart(&chart);
        s.Pointer().SetVisible(true);
        s.LinePen().SetColor(clBlue);
        s.LinePen().SetWidth(2);
        // Equal to the pen colour, so the matching of pen and series colour during drawing changes
        // nothing, and a different colour afterwards must come from the failed pass.
        s.SetSeriesColor(clBlue);
        if (c.Shadow) s.Shadow().SetSize(3);
        if (c.Emboss) s.Emboss().SetSize(3);
        if (c.Outline) s.OutLine().SetVisible(true);
        AddPoints(s, {{0, 10}, {1, 30}});
        chart.Shapes().ThrowOnLine = true;
        EXPECT_THROW(DrawRange(s, 0, 1), std::runtime_error) << c.What;
        EXPECT_EQ(chart.Bottom.PixelStart, 100) << c.What;
        EXPECT_EQ(chart.Bottom.PixelEnd, 600) << c.What;
        EXPECT_EQ(chart.Left.PixelStart, 50) << c.What;
        EXPECT_EQ(chart.Left.PixelEnd, 450) << c.What;
        EXPECT_TRUE(s.Pointer().GetVisible()) << c.What;
        EXPECT_EQ(s.GetSeriesColor(), clBlue) << c.What;
        EXPECT_EQ(s.LinePen().GetColor(), clBlue) << c.What;
        EXPECT_EQ(s.LinePen().GetWidth(), 2) << c.What;
        // The entities opened before the exception have been closed while it passed through.
        EXPECT_EQ(chart.Shapes().OpenEntities(), 0) << c.What;
        // The next pass draws normally.
        chart.Shapes().ThrowOnLine = false;
        chart.Shapes().Shapes.clear();
        // With the effects off, the first line recorded has to be the plain one at its normal
        // place, colour and width.
        s.Shadow().SetSize(0);
        s.Emboss().SetSize(0);
        s.OutLine().SetVisible(false);
        DrawRange(s, 0, 1);
        EXPECT_EQ(chart.Shapes().Of("line").at(0), "100,410>150,330 " + HexSeriesLine(clBlue) + " w2") << c.What;
    }
}

// ---- legend -----------------------------------------------------------------------------------

TEST(LineSeriesLegend, ThePointerOverAVisibleLineIsAtMostAThirdOfTheSymbol) {
    TLineChart chart;
    TLineSeries s(nullptr);
    s.SetParentChart(&chart);
    s.Pointer().SetVisible(true);
    // Larger than the symbol allows, so the limit decides and not the pointer's own size.
    s.Pointer().SetHorizSize(20);
    s.Pointer().SetVertSize(20);
    const TRect r = Rect(10, 10, 40, 22);  // 30 x 12
    // The pointer is drawn flat outside a "SeriesPointer" entity: as a rect.
    s.DrawLegendSymbol(-1, r);
    // The line runs across the full width at half height, (10 + 22) / 2 = 16.
    EXPECT_EQ(chart.Shapes().Of("line").at(0).substr(0, 11), "10,16>40,16");
    // Half sizes 30 / 3 and 12 / 3 around (25, 16).
    EXPECT_EQ(chart.Shapes().Of("rect").at(0).substr(0, 12), "15,12 36,21 ");
    chart.Shapes().Shapes.clear();
    // A hidden line no longer needs to show on both sides of the pointer, so the limit rises to
    // half the symbol plus one: 16 and 7, giving 9 to 42 and 9 to 24.
    s.LinePen().SetVisible(false);
    s.DrawLegendSymbol(-1, r);
    // Without the line: 30 / 2 + 1 and 12 / 2 + 1.
    EXPECT_EQ(chart.Shapes().Of("rect").at(0).rfind("9,9 42,24 ", 0), 0u);
}

}  // namespace
}  // namespace qmx
