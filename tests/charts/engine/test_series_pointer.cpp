#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/panel.h"
#include "charts/engine/series.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/recording_canvas.h"
#include "platform/rtl/streams.h"
#include "test_util/gui_test_env.h"
#include "test_util/object_text.h"

namespace qmx {

// A component holding a pointer as a series' published property would.
class TPointerHolder : public TComponent {
    QMX_DECLARE_CLASS(TPointerHolder)
public:
    explicit TPointerHolder(TComponent* owner) : TComponent(owner) {}
    // Held by value, so the property getter below hands out the address of this member, and needs
    // a const_cast because it is given a const holder. The property name becomes the prefix in the
    // written text, as in "Pointer.Style".
    TSeriesPointer Pointer;
};

// clang-format off
QMX_BEGIN_CLASS(TPointerHolder, TComponent)
    .Obj("Pointer", [](const TPointerHolder& h) { return const_cast<TSeriesPointer*>(&h.Pointer); })
QMX_END_CLASS()
// clang-format on

namespace {

// A series' depth band: 10..40, middle 25.
struct FakeSeries : ISeriesPointerOwner {
    // Without a chart the depths can be tested with no panel at hand; SeriesOnChart overrides this
    // again where repaints matter.
    TCustomPlotPanel* PointerChart() const override { return nullptr; }
    // Front, middle and back are three different numbers, so a mix-up of them shows in the
    // recorded calls.
    int DepthStart() const override { return 10; }
    int DepthMiddle() const override { return 25; }
    int DepthEnd() const override { return 40; }
};

// Records the depth operations with their arguments instead of projecting.
class TDepthSpyCanvas : public TPlotCanvas3D {
public:
    using TPlotCanvas3D::TPlotCanvas3D;
    // One string per operation: its name, then its integers in the order of the override's
    // parameters, for example "EllipseAtDepth 46 37 54 43 10".
    std::vector<std::string> Calls;
    // Read by IsTrue3DCanvas, so a test can switch the kind of canvas between two drawings of the
    // same pointer.
    bool True3D = false;
    bool IsTrue3DCanvas() const override { return True3D; }
    // The order here is left, right, top, bottom, unlike the left, top, right, bottom of the
    // pyramid and the ellipse. The dark flag lands in the text as 0 or 1.
    void DrawCube(int l, int r, int t, int b, int z0, int z1, bool dark) override {
        Calls.push_back(Txt("Cube", {l, r, t, b, z0, z1, dark}));
    }
    // Top and bottom are kept as passed, which is how a triangle pointing down is told from one
    // pointing up: 46 43 54 37 against 46 37 54 43.
    void DrawPyramid(bool vertical, int l, int t, int r, int b, int z0, int z1, bool dark) override {
        Calls.push_back(Txt("Pyramid", {vertical, l, t, r, b, z0, z1, dark}));
    }
    void RectangleAtDepth(const TRect& r, int z) override {
        Calls.push_back(Txt("RectangleAtDepth", {r.Left, r.Top, r.Right, r.Bottom, z}));
    }
    void EllipseAtDepth(int l, int t, int r, int b, int z) override {
        Calls.push_back(Txt("EllipseAtDepth", {l, t, r, b, z}));
    }
    // The radius is cut to an integer for the text, so 4.0 reads as 4 and a fraction would go
    // unnoticed.
    void CircleAtDepth(int x, int y, int z, double radius) override {
        Calls.push_back(Txt("CircleAtDepth", {x, y, z, static_cast<int>(radius)}));
    }
    // The colour is left out of the record.
    void SetPixelXYZ(int x, int y, int z, TColor) override { Calls.push_back(Txt("PixelXYZ", {x, y, z})); }
    // Projection is the identity; the depths asked for are kept.
    std::vector<int> ProjectedDepths;
    // Since x and y come back unchanged, lines in 3D reach the device at their flat coordinates,
    // and the depth they were drawn at can be seen in ProjectedDepths alone.
    TPoint ProjectToScreen(int x, int y, int z) override {
        ProjectedDepths.push_back(z);
        return TPoint{x, y};
    }
    // A polygon after a projection is recorded with the depth it was projected
    // at.
    void Polygon(std::span<const TPoint> pts) override {
        // No projection came first, so this is a flat polygon: it goes on to the base class and so
        // to the device log, where Shapes finds it.
        if (ProjectedDepths.empty()) {
            TPlotCanvas3D::Polygon(pts);
            return;
        }
        std::vector<int> v;
        for (const TPoint& p : pts) v.insert(v.end(), {p.X, p.Y});
        // The depth of the last projected corner stands for the whole polygon. Emptying the list
        // afterwards makes the next flat polygon take the path above, and lets the 3D test expect
        // no leftover depths for filled shapes.
        v.push_back(ProjectedDepths.back());
        ProjectedDepths.clear();
        Calls.push_back(Txt("PolygonAt", v));
    }

private:
    static std::string Txt(const char* name, std::vector<int> v) {
        std::string s = name;
        for (int i : v) s += ' ' + std::to_string(i);
        return s;
    }
};

// The drawing calls that reached the device, in order (a pixel without its
// colour).
std::vector<std::string> Shapes(const TRecordingCanvas& rec) {
    // Pens, brushes and other state calls are dropped here, so a test can compare shapes without
    // knowing how they were prepared.
    std::vector<std::string> out;
    for (const std::string& line : rec.Log()) {
        // The blank at the end of a name makes the prefix match the whole call name and not the
        // start of a longer one.
        for (const char* name : {"Rectangle ", "Ellipse ", "Polygon ", "MoveTo ", "LineTo "})
            if (line.rfind(name, 0) == 0) out.push_back(line);
        // The colour is the last word of the line, so the text is cut at its last blank: "SetPixel
        // 50 40" remains.
        if (line.rfind("SetPixel ", 0) == 0) out.push_back(line.substr(0, line.rfind(' ')));
    }
    return out;
}

// Gives a test a spy canvas that draws into a recorder, both fresh for each test. The recorder is
// declared first and so is destroyed after the canvas that was given its address.
struct PointerFixture : ::testing::Test {
    // The chart panel of the repaint test is a window.
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    TRecordingCanvas rec;
    TDepthSpyCanvas canvas;
    // The recorder is cleared as the last step, so whatever the preparation sent to the device
    // does not count as drawing of the test.
    void SetUp() override {
        canvas.SetBufferedDisplay(false);
        canvas.InitProjection(&rec, nullptr, clWhite, false, TRect{0, 0, 200, 200});
        canvas.ResetDrawingState();
        rec.Clear();
    }
};

// Centre (50, 40), half width 4 and half height 3: L 46, R 54, T 37, B 43.
struct StyleCase {
    // Also the index of the row: the shadow test looks a row up with kStyles[style], so rows must
    // stand in the order of the enum.
    TSeriesPointerStyle Style;
    std::vector<std::string> Flat;  // device calls in 2D
    std::vector<std::string> Depth;  // depth operations in 3D (front 10, middle 25, back 40)
};

// Rectangles and lines end one past the box: R 54 and B 43 give "Rectangle (46,37,55,44)", and the
// second diagonal, running left, ends at 45, one past L 46. Ellipses and polygons use the corners
// themselves. In 3D the crosses have no depth operation, as they are projected point by point and
// drawn as lines.
const std::vector<StyleCase> kStyles = {
    {psRectangle, {"Rectangle (46,37,55,44)"}, {"Cube 46 54 37 43 10 40 1"}},
    {psCircle, {"Ellipse (46,37,54,43)"}, {"EllipseAtDepth 46 37 54 43 10"}},
    {psTriangle, {"Polygon 46,43 54,43 50,37"}, {"Pyramid 1 46 37 54 43 10 40 1"}},
    {psDownTriangle, {"Polygon 46,37 54,37 50,43"}, {"Pyramid 1 46 43 54 37 10 40 1"}},
    {psCross, {"MoveTo 50 37", "LineTo 50 44", "MoveTo 46 40", "LineTo 55 40"}, {}},
    {psDiagCross, {"MoveTo 46 37", "LineTo 55 44", "MoveTo 54 37", "LineTo 45 44"}, {}},
    {psStar,
     {"MoveTo 50 37", "LineTo 50 44", "MoveTo 46 40", "LineTo 55 40", "MoveTo 46 37", "LineTo 55 44", "MoveTo 54 37",
      "LineTo 45 44"},
     {}},
    {psDiamond, {"Polygon 46,40 50,37 54,40 50,43"}, {"PolygonAt 46 40 50 37 54 40 50 43 10"}},
    {psSmallDot, {"SetPixel 50 40"}, {"PixelXYZ 50 40 25"}},
    {psNothing, {}, {}},
    {psLeftTriangle, {"Polygon 46,40 54,43 54,37"}, {"PolygonAt 46 40 54 43 54 37 10"}},
    {psRightTriangle, {"Polygon 54,40 46,43 46,37"}, {"PolygonAt 54 40 46 43 46 37 10"}},
    {psHexagon, {"Polygon 50,37 54,39 54,41 50,43 46,41 46,39"}, {"PolygonAt 50 37 54 39 54 41 50 43 46 41 46 39 10"}},
    {psVisual, {}, {}},
};

// The pointer has no series here, and the second argument of DrawShape asks for flat drawing.
// Besides the right device calls, the test wants the depth operations left untouched.
TEST_F(PointerFixture, EveryStyleDrawsItsShapeFlat) {
    // Catches a row that was added or dropped by mistake; the loop by itself would pass over a
    // missing style in silence.
    ASSERT_EQ(kStyles.size(), 14u);
    TSeriesPointer p;
    for (const StyleCase& c : kStyles) {
        rec.Clear();
        canvas.Calls.clear();
        p.DrawShape(canvas, false, 50, 40, 4, 3, c.Style, clRed);
        EXPECT_EQ(Shapes(rec), c.Flat) << "style " << static_cast<int>(c.Style);
        EXPECT_TRUE(canvas.Calls.empty()) << "style " << static_cast<int>(c.Style);
    }
}

// Uses the same rows as the flat test, now with a series that supplies the depths 10, 25 and 40.
TEST_F(PointerFixture, EveryStyleDrawsAcrossTheSeriesDepthIn3D) {
    FakeSeries series;
    TSeriesPointer p(&series);
    for (const StyleCase& c : kStyles) {
        canvas.Calls.clear();
        // Depths left from the row before would be counted again in the check at the end of the
        // loop.
        canvas.ProjectedDepths.clear();
        rec.Clear();
        p.DrawShape(canvas, true, 50, 40, 4, 3, c.Style, clRed);
        EXPECT_EQ(canvas.Calls, c.Depth) << "style " << static_cast<int>(c.Style);
        // The crosses are lines on the front, at the flat coordinates of
        // the identity projection.
        const bool lines = c.Style == psCross || c.Style == psDiagCross || c.Style == psStar;
        if (lines) EXPECT_EQ(Shapes(rec), c.Flat) << "style " << static_cast<int>(c.Style);
        // Each MoveTo or LineTo of a cross takes one projected point at the front depth: four
        // entries of 10 for psCross, eight for psStar. The other styles leave the list empty,
        // because the spy clears it after a polygon and its other overrides project nothing.
        EXPECT_EQ(canvas.ProjectedDepths, std::vector<int>(lines ? c.Flat.size() : 0, 10))
            << "style " << static_cast<int>(c.Style);
    }
}

// The cube spans the whole depth of the series, or twice Depth around its
// middle; without Draw3D the shapes lie flat on the front.
TEST_F(PointerFixture, CubeDepthDark3DAndFlatShapesIn3D) {
    // The band 10..40 holds as long as Depth is 0. With Depth 5 the cube reaches from 25 - 5 = 20
    // to 25 + 5 = 30.
    FakeSeries series;
    TSeriesPointer p(&series);
    EXPECT_EQ(p.FrontDepth(), 10);
    EXPECT_EQ(p.MiddleDepth(), 25);
    EXPECT_EQ(p.BackDepth(), 40);
    p.SetDepth(5);
    // Seen as the last number of the cube, which turns from 1 to 0.
    p.SetDark3D(false);
    p.DrawShape(canvas, true, 50, 40, 4, 3, psRectangle, clRed);
    // From here the front of the narrowed band, 20, is the one depth left. The flat rectangle
    // again ends one past the box, at 55 and 44.
    p.SetDraw3D(false);
    p.DrawShape(canvas, true, 50, 40, 4, 3, psRectangle, clRed);
    p.DrawShape(canvas, true, 50, 40, 4, 3, psTriangle, clRed);
    const std::vector<std::string> expected = {"Cube 46 54 37 43 20 30 0", "RectangleAtDepth 46 37 55 44 20",
                                               "PolygonAt 46 43 54 43 50 37 20"};
    EXPECT_EQ(canvas.Calls, expected);

    // A true 3D canvas draws the circle as a disc at the middle depth.
    canvas.Calls.clear();
    canvas.True3D = true;
    p.SetDraw3D(true);
    p.DrawShape(canvas, true, 50, 40, 4, 3, psCircle, clRed);
    // The radius is the half width 4 and not the half height 3, and the depth is 25, where the
    // other canvas gets an ellipse at the front.
    EXPECT_EQ(canvas.Calls, std::vector<std::string>{"CircleAtDepth 50 40 25 4"});

    // With no series to ask, the depths fall back to 0.
    TSeriesPointer alone;
    EXPECT_EQ(alone.FrontDepth(), 0);
    EXPECT_EQ(alone.BackDepth(), 0);
}

// A chart that counts the repaints it is asked for.
class TCountingPanel : public TCustomPlotPanel {
public:
    using TCustomPlotPanel::TCustomPlotPanel;
    // A request counts only while RepaintEnabled is on, so a change made with the flag switched
    // off stays out of the count.
    int Invalidations = 0;
    void Invalidate() override {
        if (RepaintEnabled) ++Invalidations;
    }
};

// The chart can be set after construction, but before a pointer is built on the series, as the
// pointer's parent is checked right after that.
struct SeriesOnChart : FakeSeries {
    TCustomPlotPanel* Chart = nullptr;
    TCustomPlotPanel* PointerChart() const override { return Chart; }
};

// Settings repaint the series' chart only when they change; following the
// point colour while drawing is no change of settings.
TEST_F(PointerFixture, OnlyChangesRepaintTheSeriesChart) {
    // Declared before the series and the pointer, so the chart is still alive when those two are
    // destroyed.
    TCountingPanel chart(nullptr);
    SeriesOnChart series;
    series.Chart = &chart;
    TSeriesPointer p(&series);
    ASSERT_EQ(p.GetParent(), &chart);
    // These eight writes repeat the values a new pointer already holds, such as size 4 and depth
    // 0, so none may ask for a repaint.
    p.SetStyle(psRectangle);
    p.SetHorizSize(4);
    p.SetSize(4);
    p.SetDark3D(true);
    p.SetDraw3D(true);
    p.SetDepth(0);
    p.SetTransparency(0);
    p.SetInflateMargins(true);
    EXPECT_EQ(chart.Invalidations, 0);
    // Four real changes, one repaint each: the style, the height from 4 to 2, the depth from 0 to
    // 1, and the pen colour, which reports to the chart through the pointer.
    p.SetStyle(psStar);
    p.SetVertSize(2);
    p.SetDepth(1);
    p.Pen().SetColor(clRed);
    EXPECT_EQ(chart.Invalidations, 4);
    // A refused size must raise before it reports a change, so the count stays at 4.
    EXPECT_THROW(p.SetHorizSize(0), ChartException);
    EXPECT_EQ(chart.Invalidations, 4);

    // The count is taken after this call, so a repaint that getting the gradient may cause is not
    // blamed on the drawing.
    p.GetGradient();
    const int before = chart.Invalidations;
    // The green point colour becomes the end colour of the gradient while drawing. That must not
    // ask for a repaint, or painting would trigger painting, and the chart's flag must be on again
    // afterwards.
    p.DrawShape(canvas, false, 50, 40, 4, 3, psRectangle, clGreen);
    EXPECT_EQ(chart.Invalidations, before);
    EXPECT_TRUE(chart.RepaintEnabled);
}

// A blender that records the area it saves and the transparency it mixes.
struct RecordedBlend {
    // Filled by SetRectangle when a blend starts; Finished is filled when it ends. Equal lengths
    // of the two show that no blend was left open.
    std::vector<TRect> Areas;
    std::vector<int> Finished;
};
class TRecordingBlend : public IPlotBlend {
public:
    explicit TRecordingBlend(RecordedBlend& log) : log_(log) {}
    void SetRectangle(const TRect& r) override { log_.Areas.push_back(r); }
    void Finish(int transparency) override { log_.Finished.push_back(transparency); }

private:
    // A reference, because the blends are handed over as unique_ptr and may be gone before the
    // test reads the record.
    RecordedBlend& log_;
};

// A transparent pointer blends over its own box, widened by the cube's depth
// in an orthogonal 3D view, and the blend always ends.
TEST(SeriesPointer, TransparencyBlendsOverThePointersBox) {
    // The record and the library come before the canvas, so both outlive it.
    RecordedBlend log;
    TChartCanvasLibrary lib;
    // Replaces the factory the canvas takes its blends from, so no pixels are mixed and the test
    // sees the areas and percentages alone.
    lib.NewBlend = [&log](TPlotCanvas&, const TRect&) { return std::make_unique<TRecordingBlend>(log); };
    TRecordingCanvas rec;
    TView3DOptions view;
    view.SetOrthogonal(true);
    TDepthSpyCanvas canvas(&lib);
    canvas.SetBufferedDisplay(false);
    canvas.InitProjection(&rec, &view, clWhite, true, TRect{0, 0, 200, 200});
    // The expected widening of the cube holds in an orthogonal view, so the test stops here if the
    // view was not taken over.
    ASSERT_TRUE(canvas.IsOrthogonal());

    FakeSeries series;
    TSeriesPointer p(&series);
    p.DrawShape(canvas, false, 50, 40, 4, 3, psDiamond, clRed);
    // With transparency 0 no blend is started at all.
    EXPECT_TRUE(log.Areas.empty());
    p.SetTransparency(40);
    p.DrawShape(canvas, false, 50, 40, 4, 3, psDiamond, clRed);
    // The box L, T, R + 1, B + 1; for the cube from depth 10 to 40, 30 pixels
    // more to the right and to the top. Projected bounds (the identity
    // projection here) end one past the corners.
    p.DrawShape(canvas, true, 50, 40, 4, 3, psRectangle, clRed);
    // Without Draw3D the rectangle lies flat, so its area has no share for the depth and equals
    // that of the diamond.
    p.SetDraw3D(false);
    p.DrawShape(canvas, true, 50, 40, 4, 3, psRectangle, clRed);
    // R + 1 = 55 and B + 1 = 44 give the bounds 56 and 45. For the cube the depth of 30 moves the
    // right edge to 56 + 30 = 86 and the top to 37 - 30 = 7.
    const std::vector<TRect> areas = {{46, 37, 56, 45}, {46, 7, 86, 45}, {46, 37, 56, 45}};
    EXPECT_EQ(log.Areas, areas);
    EXPECT_EQ(log.Finished, std::vector<int>(3, 40));
}

// The shadow goes under rectangles, circles and hexagons only, and the
// shape is then drawn with the brush and pen the caller selected.
TEST_F(PointerFixture, ShadowGoesUnderTheShapeAndLeavesTheCanvasAsSelected) {
    // No series is needed, as the shapes are drawn flat.
    TSeriesPointer p;
    p.GetShadow()->SetVisible(true);
    p.GetShadow()->SetSmooth(false);
    for (TSeriesPointerStyle style : {psRectangle, psCircle, psHexagon, psDiamond}) {
        // Selected anew for each style, so that one drawing cannot hide what the one before did to
        // the canvas.
        canvas.Brush().SetColor(clRed);
        canvas.Brush().SetStyle(bsSolid);
        canvas.Pen().SetStyle(psDash);
        rec.Clear();
        p.DrawShape(canvas, false, 50, 40, 4, 3, style, clRed);
        EXPECT_EQ(canvas.Brush().GetColor(), clRed);
        EXPECT_EQ(canvas.Brush().GetStyle(), bsSolid);
        EXPECT_EQ(canvas.Pen().GetStyle(), psDash);
        // Looked up by the enum value, which relies on the order of the rows in kStyles.
        const StyleCase& c = kStyles[style];
        const std::vector<std::string> shapes = Shapes(rec);
        ASSERT_FALSE(shapes.empty());
        // The shadow may add shapes of its own, but the pointer's shape must be the last one to
        // reach the device.
        EXPECT_EQ(shapes.back(), c.Flat.back()) << "style " << static_cast<int>(style);
        // The pointer selects nothing itself: the device saw something
        // before the shape exactly when a shadow was drawn.
        const auto shape = std::find(rec.Log().begin(), rec.Log().end(), c.Flat.front());
        ASSERT_NE(shape, rec.Log().end());
        const bool shadowed = shape != rec.Log().begin();
        EXPECT_EQ(shadowed, style != psDiamond) << "style " << static_cast<int>(style);
    }
}

// A pointer of size 0 would vanish: the size setters refuse it and keep the
// old size.
TEST(SeriesPointer, SizesBelowOneRaiseAndKeepTheOldSize) {
    TSeriesPointer p;
    // The defaults checked here are the old size that must survive the three refused writes below.
    EXPECT_EQ(p.GetHorizSize(), 4);
    EXPECT_EQ(p.GetVertSize(), 4);
    try {
        p.SetHorizSize(0);
        FAIL() << "size 0 accepted";
    } catch (const ChartException& e) {
        EXPECT_STREQ(e.what(), "Pointer size must be greater than zero");
    }
    EXPECT_THROW(p.SetVertSize(-3), ChartException);
    // SetSize writes both sizes, so neither of them may have changed when it raises.
    EXPECT_THROW(p.SetSize(0), ChartException);
    EXPECT_EQ(p.GetHorizSize(), 4);
    EXPECT_EQ(p.GetVertSize(), 4);
    // 1 is the smallest size accepted.
    p.SetVertSize(1);
    EXPECT_EQ(p.GetVertSize(), 1);
    p.SetSize(6);
    EXPECT_EQ(p.GetHorizSize(), 6);
    EXPECT_EQ(p.GetVertSize(), 6);
}

struct ColorCase {
    const char* Name;
    TColor PenColor;
    bool PenVisible;
    TColor BrushColor;
    TBrushStyle BrushStyle;
    // Compared only when PenVisible is true; for the hidden pen the style psClear is the whole
    // expectation.
    TColor WantPen;
    TPenStyle WantPenStyle;
    TColor WantFill;
};

TEST_F(PointerFixture, DefaultPenAndBrushColoursTakeThePointColour) {
    // Two colours that differ from each other and from the ones in the rows, so it is clear which
    // source a result came from.
    const TColor point = 0x123456, back = 0x00FF00;
    const ColorCase cases[] = {
        {"default pen, solid default brush", clDefault, true, clDefault, bsSolid, point, psSolid, point},
        {"own pen colour", clBlue, true, clDefault, bsSolid, clBlue, psSolid, point},
        {"hidden pen", clDefault, false, clDefault, bsSolid, clBlack, psClear, point},
        {"hatched default brush fills with BackColor", clDefault, true, clDefault, bsCross, point, psSolid, back},
        {"own brush colour", clDefault, true, clYellow, bsSolid, point, psSolid, clYellow},
    };
    for (const ColorCase& c : cases) {
        TSeriesPointer p;
        p.Pen().SetColor(c.PenColor);
        p.Pen().SetVisible(c.PenVisible);
        p.Brush().SetColor(c.BrushColor);
        p.Brush().SetStyle(c.BrushStyle);
        p.Brush().SetBackColor(back);
        // Sets the canvas pen back, so that a colour or psClear from the row before cannot pass
        // for a result of this one.
        canvas.Pen().SetColor(clBlack);
        canvas.Pen().SetStyle(psSolid);
        p.PrepareCanvas(canvas, point);
        EXPECT_EQ(canvas.Pen().GetStyle(), c.WantPenStyle) << c.Name;
        if (c.PenVisible) EXPECT_EQ(canvas.Pen().GetColor(), c.WantPen) << c.Name;
        EXPECT_EQ(canvas.Brush().GetColor(), c.WantFill) << c.Name;
    }
}

// The end colour starts as blue to make the first change visible. With FixedGradient on, drawing a
// green point leaves the red of the drawing before.
TEST_F(PointerFixture, GradientEndColourFollowsThePointUnlessFixed) {
    TSeriesPointer p;
    auto* g = dynamic_cast<TCustomPlotGradient*>(p.GetGradient());
    ASSERT_NE(g, nullptr);
    g->SetEndColor(clBlue);
    p.DrawShape(canvas, false, 50, 40, 4, 3, psRectangle, clRed);
    EXPECT_EQ(g->GetEndColor(), clRed);
    p.FixedGradient = true;
    p.DrawShape(canvas, false, 50, 40, 4, 3, psRectangle, clGreen);
    EXPECT_EQ(g->GetEndColor(), clRed);
}

TEST(SeriesPointer, MarginsMakeRoomOnlyWhenAsked) {
    TSeriesPointer p;
    p.SetHorizSize(6);
    p.SetVertSize(2);
    // A margin is raised to the size plus one and is not added to: with size 6, a goes from 3 to
    // 7, while b already has 10 and stays. With height 2, both vertical margins go from 0 to 3.
    int a = 3, b = 10;
    p.InflateHorizMargins(a, b);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 10);
    a = 0, b = 0;
    p.InflateVertMargins(a, b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 3);
    p.SetInflateMargins(false);
    a = 0, b = 0;
    p.InflateHorizMargins(a, b);
    EXPECT_EQ(a, 0);
    p.SetInflateMargins(true);
    // A hidden pointer needs no room, even with InflateMargins on again. Both margins are still 0
    // from the step before.
    p.SetVisible(false);
    p.InflateVertMargins(a, b);
    EXPECT_EQ(b, 0);
}

// The values given to a differ from those of a new pointer, so a setting that Assign passed over
// would show in b.
TEST(SeriesPointer, AssignCopiesTheSettings) {
    TSeriesPointer a, b;
    a.SetStyle(psDiamond);
    a.SetHorizSize(9);
    a.SetVertSize(2);
    a.SetDepth(3);
    a.SetDark3D(false);
    a.SetDraw3D(false);
    a.SetTransparency(30);
    a.GetShadow()->SetVisible(true);
    a.Pen().SetColor(clRed);
    a.SetVisible(false);
    b.Assign(a);
    EXPECT_EQ(b.GetStyle(), psDiamond);
    EXPECT_EQ(b.GetHorizSize(), 9);
    EXPECT_EQ(b.GetVertSize(), 2);
    EXPECT_EQ(b.GetDepth(), 3);
    EXPECT_FALSE(b.GetDark3D());
    EXPECT_FALSE(b.GetDraw3D());
    EXPECT_EQ(b.GetTransparency(), 30);
    EXPECT_TRUE(b.GetShadow()->GetVisible());
    EXPECT_EQ(b.Pen().GetColor(), clRed);
    EXPECT_FALSE(b.GetVisible());
}

// Three properties are written even at their default values. The rest must be missing from the
// text, including those of the nested shadow, emboss, brush and pen, which the names ending in a
// dot look for.
TEST(SeriesPointer, DefaultsWriteOnlyTheAlwaysWrittenProperties) {
    TPointerHolder h(nullptr);
    h.SetName("H");
    const std::string text = test::ObjectTextOf(h);
    EXPECT_NE(text.find("Pointer.InflateMargins = True"), std::string::npos) << text;
    EXPECT_NE(text.find("Pointer.Style = psRectangle"), std::string::npos) << text;
    EXPECT_NE(text.find("Pointer.Visible = True"), std::string::npos) << text;
    for (const char* absent : {"HorizSize", "VertSize", "Dark3D", "Draw3D", "Depth", "Transparency", "Gradient",
                               "Shadow.", "Emboss.", "Brush.", "Pen."})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
}

// Writes a holder with changed settings to memory, reads it into a second one and compares the
// two, first setting by setting and then as text.
TEST(SeriesPointer, StreamRoundTripKeepsEverySetting) {
    TPointerHolder h(nullptr);
    h.SetName("H");
    TSeriesPointer& p = h.Pointer;
    p.SetStyle(psHexagon);
    p.SetHorizSize(7);
    p.SetVertSize(2);
    p.SetDepth(3);
    p.SetDark3D(false);
    p.SetDraw3D(false);
    p.SetTransparency(40);
    p.SetInflateMargins(false);
    p.SetVisible(false);
    p.Pen().SetColor(clRed);
    p.Brush().SetColor(clYellow);
    p.GetShadow()->SetVisible(true);
    dynamic_cast<TCustomPlotGradient*>(p.GetGradient())->SetEndColor(clBlue);

    TMemoryStream m;
    WriteComponentToStream(h, m);
    // The write leaves the position at the end; the reader has to start at the beginning.
    m.SetPosition(0);
    TClassRegistry reg;
    // The stream names the class of the component, and the reader finds it through this registry.
    reg.Register<TPointerHolder>();
    std::unique_ptr<TPointerHolder> back(static_cast<TPointerHolder*>(ReadComponentFromStream(m, reg)));
    ASSERT_NE(back, nullptr);
    const TSeriesPointer& q = back->Pointer;
    EXPECT_EQ(q.GetStyle(), psHexagon);
    EXPECT_EQ(q.GetHorizSize(), 7);
    EXPECT_EQ(q.GetVertSize(), 2);
    EXPECT_EQ(q.GetDepth(), 3);
    EXPECT_FALSE(q.GetDark3D());
    EXPECT_FALSE(q.GetDraw3D());
    EXPECT_EQ(q.GetTransparency(), 40);
    EXPECT_FALSE(q.GetInflateMargins());
    EXPECT_FALSE(q.GetVisible());
    EXPECT_EQ(q.Pen().GetColor(), clRed);
    EXPECT_EQ(q.GetBrushColor(), clYellow);
    EXPECT_TRUE(q.GetShadow()->GetVisible());
    // GradientIfAny can answer null, which the next line rules out before the colour is read.
    auto* g = dynamic_cast<TCustomPlotGradient*>(q.Brush().GradientIfAny());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetEndColor(), clBlue);
    // The text covers the properties that have no check of their own above.
    EXPECT_EQ(test::ObjectTextOf(*back), test::ObjectTextOf(h));
}

// A stored size of 0 is a reading error, not a pointer that vanishes.
TEST(SeriesPointer, AStoredSizeOfZeroFailsTheRead) {
    // The text form is turned into the binary one, because a size of 0 cannot be set on a pointer
    // and then written.
    const std::string bin =
        ObjectTextToBinary("object H: TPointerHolder\n  Pointer.HorizSize = 0\n  Pointer.Style = psCircle\nend\n");
    TMemoryStream m;
    m.Write(bin.data(), bin.size());
    m.SetPosition(0);
    TClassRegistry reg;
    reg.Register<TPointerHolder>();
    try {
        // The result is held by a unique_ptr, so a component that was read after all is freed when
        // FAIL leaves the test.
        std::unique_ptr<TComponent> read(ReadComponentFromStream(m, reg));
        FAIL() << "size 0 read";
    } catch (const std::exception& e) {
        // Looks for the message inside the text, so the reader may add words of its own around it.
        EXPECT_NE(std::string(e.what()).find("Pointer size must be greater than zero"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace qmx
