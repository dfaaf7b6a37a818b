/*
 * Checks the 3D chart canvas and its geometry helpers by drawing into a recording canvas and
 * reading back what arrived there. The fixture points the canvas at the recorder, and most tests
 * then make a drawing call and search the recorded calls by name, or query the clip region. The
 * hull, bounds and colour tests call their functions directly and need no canvas. The buffer test
 * sets up its own canvas, because the fixture turns buffering off.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/canvas/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/recording_canvas.h"

namespace qmx {
namespace {

struct CanvasFixture : ::testing::Test {
    // Declared before the canvas, which is handed its address, so it is destroyed after it.
    TRecordingCanvas rec;
    TPlotCanvas3D canvas;
    void SetUp() override {
        canvas.SetBufferedDisplay(false);
        canvas.InitProjection(&rec, nullptr, clWhite, false, TRect{0, 0, 200, 200});
        canvas.ResetDrawingState();
        // Drops whatever the setup calls recorded, so the call counts in the tests cover only
        // their own drawing.
        rec.Clear();
    }
};

TEST_F(CanvasFixture, Frame3DDrawsNestedFramesAndShrinksTheRect) {
    TRect r{0, 0, 10, 10};
    canvas.DrawFrame3D(r, clWhite, clGray, 2);
    EXPECT_EQ(r, (TRect{2, 2, 8, 8}));
    const auto lines = rec.Recorder().Calls("Polyline");
    // Two polylines for each of the two nested frames; the rect shrinks by 2 on every side.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("0,9"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("-1,9"), std::string::npos) << lines[1];
}

TEST_F(CanvasFixture, ArcByAnglesPassesTheRadialPoints) {
    // The box has its centre at (50,25), so 0 degrees gives (100,25) and 90 degrees gives (50,0),
    // upwards on the screen.
    canvas.ArcByAngles(0, 0, 100, 50, 0, 90);
    const auto arcs = rec.Recorder().Calls("Arc");
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_NE(arcs[0].find("100,25"), std::string::npos) << arcs[0];
    EXPECT_NE(arcs[0].find("50,0"), std::string::npos) << arcs[0];
}

TEST(ConvexHull, SquareWithCentreAndSmallInputs) {
    std::vector<TPoint> p = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}};
    // The hull replaces the input in place, dropping the inner point; fewer than three points
    // return false.
    ASSERT_TRUE(TPlotCanvas::ComputeConvexHull(p));
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p.back(), (TPoint{10, 0}));
    for (const TPoint& q : p) EXPECT_NE(q, (TPoint{5, 5}));
    std::vector<TPoint> two = {{0, 0}, {1, 1}};
    EXPECT_FALSE(TPlotCanvas::ComputeConvexHull(two));
    std::vector<TPoint> three = {{0, 0}, {1, 1}, {2, 0}};
    EXPECT_TRUE(TPlotCanvas::ComputeConvexHull(three));
    EXPECT_EQ(three.size(), 3u);
}

TEST(Geometry, BoundsBackFaceAndColours) {
    const TPoint pts[3] = {{5, 1}, {-2, 7}, {3, 3}};
    EXPECT_EQ(CalcPolygonBounds(pts), (TRect{-2, 1, 5, 7}));
    // Right and bottom lie one past the largest coordinates here, whereas CalcPolygonBounds
    // returns the largest themselves.
    EXPECT_EQ(CalcPointsBoundsRect(pts, 3), (TRect{-2, 1, 6, 8}));
    EXPECT_EQ(CalcPolygonBounds({}), TRect{});
    EXPECT_TRUE(IsBackFace({0, 0}, {10, 0}, {10, -10}) != IsBackFace({0, 0}, {10, 0}, {10, 10}));
    // Each channel stops at its limit: 0x10 - 0x18 gives 0, 0x20 - 0x18 gives 0x08, and below 0xF0
    // + 0x20 gives 0xFF.
    EXPECT_EQ(DarkenColor(0x102030, 0x18), 0x000818);
    EXPECT_EQ(BrightenColor(0xF0F0F0, 0x20), 0xFFFFFF);
    EXPECT_EQ(DarkenColor(clBtnFace, 0), ColorToRGB(clBtnFace));
    EXPECT_EQ(NormalizeRect({10, 10, 0, 0}), (TRect{0, 0, 10, 10}));
}

// Clips nest: each RemoveClip brings back the clip of its own ClipTo call.
TEST_F(CanvasFixture, ClipsNestAndInvertedEllipseKeepsThePreviousRegion) {
    TRegion none;
    EXPECT_FALSE(rec.GetClipRgn(none));
    canvas.ClipToRect({10, 10, 100, 100});
    TRegion outer;
    ASSERT_TRUE(rec.GetClipRgn(outer));
    // The inverted ellipse is cut out of the outer clip: its centre is excluded, (90,90) stays,
    // and (150,150) remains outside.
    canvas.ClipToEllipse({20, 20, 60, 60}, true);
    TRegion inner;
    ASSERT_TRUE(rec.GetClipRgn(inner));
    EXPECT_FALSE(inner.Contains(40, 40));
    EXPECT_TRUE(inner.Contains(90, 90));
    EXPECT_FALSE(inner.Contains(150, 150));
    canvas.ClipToRect({0, 0, 50, 50});
    canvas.RemoveClip();
    TRegion again;
    ASSERT_TRUE(rec.GetClipRgn(again));
    EXPECT_TRUE(again == inner);
    canvas.RemoveClip();
    ASSERT_TRUE(rec.GetClipRgn(again));
    EXPECT_TRUE(again == outer);
    canvas.RemoveClip();
    EXPECT_FALSE(rec.GetClipRgn(again));
    EXPECT_EQ(canvas.ClipDepth(), 0);
}

TEST_F(CanvasFixture, ClipGuardRemovesOnThrow) {
    try {
        canvas.ClipToRect({10, 10, 20, 20});
        // Created after the clip is set; its destructor removes that clip while the exception
        // unwinds.
        TClipGuard g(canvas);
        throw 1;
    } catch (int) {}
    TRegion r;
    EXPECT_FALSE(rec.GetClipRgn(r));
}

TEST_F(CanvasFixture, FlatClipToCubeInsetsTheRect) {
    canvas.ClipToCube({10, 10, 100, 100}, 0, 50);
    TRegion r;
    ASSERT_TRUE(rec.GetClipRgn(r));
    // Left and top move in by 1 and bottom by 1, while right stays at 100.
    EXPECT_EQ(r.BoundingRect(), (TRect{11, 11, 100, 99}));
}

// The rotated text's angle does not leak into later texts: each call
// chooses its own font.
TEST_F(CanvasFixture, RotatedTextAngleIsPerCall) {
    canvas.DrawRotatedText(10, 10, "A", 450);
    auto fonts = rec.Recorder().Calls("SelectFont");
    ASSERT_FALSE(fonts.empty());
    // 450 degrees is a full turn plus 90, and the font takes tenths of a degree, hence 900.
    EXPECT_NE(fonts.back().find("900"), std::string::npos) << fonts.back();
    rec.Clear();
    canvas.TextOut(10, 10, "B");
    fonts = rec.Recorder().Calls("SelectFont");
    for (const auto& f : fonts) EXPECT_EQ(f.find("900"), std::string::npos) << f;
}

TEST_F(CanvasFixture, BufferRedrawOnlyWhenClean) {
    TRecordingCanvas window;
    TPlotCanvas3D c;
    const TRect r = c.InitProjection(&window, nullptr, clWhite, false, TRect{5, 5, 45, 35});
    // With buffering on, the returned rect has the window rect's size but starts at the origin.
    EXPECT_EQ(r, (TRect{0, 0, 40, 30}));
    ASSERT_NE(c.BufferBitmap(), nullptr);
    c.ShowBuffer(&window, &window, TRect{5, 5, 45, 35});
    EXPECT_TRUE(c.RedrawFromBuffer());
    c.Invalidate();
    EXPECT_FALSE(c.RedrawFromBuffer());
    c.KeepBitmapWhileUnbuffered = true;
    c.SetBufferedDisplay(false);
    EXPECT_NE(c.BufferBitmap(), nullptr);
    c.KeepBitmapWhileUnbuffered = false;
    // Buffering goes back on so that the next call really switches it off, this time with the keep
    // flag cleared.
    c.SetBufferedDisplay(true);
    c.SetBufferedDisplay(false);
    EXPECT_EQ(c.BufferBitmap(), nullptr);
}

TEST_F(CanvasFixture, DonutSliceWithoutHoleMeetsInTheCentre) {
    canvas.DrawDonutSlice(100, 100, 50, 50, 0, 1.5, 0);
    // A hole of 0 leaves only the outer arc; no second, inner arc is added to the path.
    EXPECT_EQ(rec.Recorder().Calls("ArcTo").size(), 1u);
    EXPECT_EQ(rec.Recorder().Calls("StrokeAndFillPath").size(), 1u);
}

}  // namespace
}  // namespace qmx
