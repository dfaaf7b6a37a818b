#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/canvas/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/recording_canvas.h"

namespace qmx {
namespace {

struct Flat : ::testing::Test {
    TRecordingCanvas rec;
    TPlotCanvas3D canvas;
    void SetUp() override {
        canvas.SetBufferedDisplay(false);
        canvas.InitProjection(&rec, nullptr, clWhite, false, TRect{0, 0, 400, 400});
        canvas.ResetDrawingState();
        rec.Clear();
    }
};

TEST_F(Flat, ArrowPolygonOfTheKnownArrow) {
    const auto p = CalcArrowPolygon(canvas, {0, 0}, {100, 0}, 20, 30, 0, 50.0);
    const std::vector<TPoint> expect = {{0, 5}, {0, -5}, {70, -5}, {70, -10}, {100, 0}, {70, 10}, {70, 5}};
    EXPECT_EQ(p, expect);
    EXPECT_TRUE(CalcArrowPolygon(canvas, {5, 5}, {5, 5}, 20, 30, 0, 50.0).empty());
    // A head longer than the arrow puts its base on the start point.
    const auto q = CalcArrowPolygon(canvas, {0, 0}, {20, 0}, 10, 50, 0, 50.0);
    EXPECT_EQ(q[3].X, 0);
    canvas.DrawArrow(true, {0, 0}, {100, 0}, 20, 30, 0, 50.0);
    ASSERT_EQ(rec.Recorder().Calls("Polygon").size(), 1u);
}

TEST_F(Flat, OpenArrowDrawsShaftAndHead) {
    canvas.DrawArrow(false, {0, 0}, {100, 0}, 20, 30, 0, 50.0);
    EXPECT_TRUE(rec.Recorder().Calls("Polygon").empty());
    EXPECT_EQ(rec.Recorder().Calls("LineTo").size(), 3u);
}

struct Rotated : ::testing::Test {
    TRecordingCanvas rec;
    TView3DOptions opts;
    TPlotCanvas3D canvas;
    void Init(bool ortho, double elev, double rot) {
        opts.SetOrthogonal(ortho);
        opts.SetElevationF(elev);
        opts.SetRotationF(rot);
        opts.SetPerspective(0);
        canvas.SetBufferedDisplay(false);
        canvas.InitProjection(&rec, &opts, clWhite, true, TRect{0, 0, 400, 400});
        canvas.CalcProjectionCenter(100, TRect{0, 0, 400, 400}, TRect{0, 0, 400, 400});
        canvas.ResetDrawingState();
        rec.Clear();
    }
    std::vector<TColor> BrushColorsOfPolygons() {
        // Brush colour in force at each polygon, followed through the log.
        std::vector<TColor> out;
        TColor current = 0;
        for (const std::string& l : rec.Log()) {
            if (l.rfind("SelectBrush", 0) == 0) {
                const auto d = l.find('$');
                if (d != std::string::npos) current = static_cast<TColor>(std::stoul(l.substr(d + 1, 6), nullptr, 16));
            } else if (l.rfind("Polygon", 0) == 0) {
                out.push_back(current);
            }
        }
        return out;
    }
};

// Seen from the front-right-top (orthogonal view): front plain, right side
// darkened by 128, top by 64; three faces only.
TEST_F(Rotated, CubeFacesAndDarkening) {
    Init(true, 345, 345);
    rec.Brush().SetColor(0xC0C0C0);
    canvas.DrawCube(100, 200, 100, 200, 0, 50, true);
    const auto colours = BrushColorsOfPolygons();
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0], 0xC0C0C0);
    EXPECT_EQ(colours[1], 0x404040);
    EXPECT_EQ(colours[2], 0x808080);
}

TEST_F(Rotated, ClearBrushCubeDrawsEveryFaceButTheBack) {
    Init(true, 345, 345);
    rec.Brush().SetStyle(bsClear);
    canvas.DrawCube(100, 200, 100, 200, 0, 50, false);
    // Front and back are alternatives: front, right, left, top and bottom.
    EXPECT_EQ(rec.Recorder().Calls("Polygon").size(), 5u);
}

TEST_F(Rotated, CylinderSidesCullBackFaces) {
    Init(false, 345, 345);
    canvas.DrawCylinder(true, 100, 100, 200, 300, 0, 100, false);
    const auto polys = rec.Recorder().Calls("Polygon");
    // About half of the 16 sides face the viewer, plus the cover.
    EXPECT_GE(polys.size(), 6u);
    EXPECT_LE(polys.size(), 11u);
}

TEST_F(Rotated, ConeOfZeroPercentMeetsInOnePoint) {
    Init(false, 345, 345);
    canvas.DrawCone(true, 100, 100, 200, 300, 0, 100, false, 0);
    const auto polys = rec.Recorder().Calls("Polygon");
    ASSERT_FALSE(polys.empty());
    const TPoint apex = canvas.ProjectToScreen(150, 100, 50);
    const std::string a = std::to_string(apex.X) + "," + std::to_string(apex.Y);
    for (size_t i = 0; i + 1 < polys.size(); ++i) EXPECT_NE(polys[i].find(a), std::string::npos) << polys[i];
}

TEST_F(Rotated, PieSliceTopOrBottomFaceByTransparency) {
    Init(true, 345, 345);
    const TPoint top = canvas.ProjectToScreen(200, 200, 20), bottom = canvas.ProjectToScreen(200, 220, 20);
    // A face closed at a centre starts and ends there.
    auto closedAt = [](const std::string& poly, const TPoint& c) {
        const std::string p = std::to_string(c.X) + "," + std::to_string(c.Y);
        return poly.rfind("Polygon " + p + " ", 0) == 0 && poly.size() > p.size() &&
            poly.compare(poly.size() - p.size() - 1, p.size() + 1, " " + p) == 0;
    };
    canvas.DrawPie3D(200, 200, 100, 60, 0, 20, 0.2, 6.0, false, true, 0, 0, 0);
    auto polys = rec.Recorder().Calls("Polygon");
    // Two caps, the front of the outer wall, the top face last.
    ASSERT_EQ(polys.size(), 4u);
    EXPECT_TRUE(closedAt(polys.back(), top));
    for (const auto& p : polys) EXPECT_FALSE(closedAt(p, bottom)) << p;
    rec.Clear();
    canvas.DrawPie3D(200, 200, 100, 60, 0, 20, 0.2, 6.0, false, true, 0, 0, 50);
    polys = rec.Recorder().Calls("Polygon");
    // Bottom face first, the caps, the back and front of the outer wall; no top.
    ASSERT_EQ(polys.size(), 5u);
    EXPECT_TRUE(closedAt(polys.front(), bottom));
    for (const auto& p : polys) EXPECT_FALSE(closedAt(p, top)) << p;
    rec.Clear();
    canvas.DrawPie3D(200, 200, 100, 60, 0, 20, 0.0, 2 * 3.14159265358979, false, true, 0, 0, 0);
    EXPECT_EQ(rec.Recorder().Calls("Polygon").size(), 2u);  // full circle: no end caps
}

TEST_F(Flat, TrianglesTakeTheirColour) {
    int asked = 0;
    canvas.DrawTriangles(3, 0, [&](int i, TPoint3D& a, TPoint3D& b, TPoint3D& c, TColor& col) {
        ++asked;
        a = {0, 0, 0};
        b = {10 * i, 0, 0};
        c = {0, 10 * i, 0};
        col = RGB(i, 0, 0);
    });
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(rec.Recorder().Calls("Polygon").size(), 3u);
    EXPECT_EQ(rec.Brush().GetColor(), RGB(3, 0, 0));
}

}  // namespace
}  // namespace qmx
