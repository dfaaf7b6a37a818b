// 3D pie and donut slices on the recording canvas: which faces are drawn, in
// which order, and through which points. The expected polygons are built
// here from the slice geometry alone (whole-degree points on the ellipses,
// halves rounded to even) and compared with what the canvas drew.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "charts/canvas/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/recording_canvas.h"

namespace qmx {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

// The slice's ellipses and faces, written out independently of the canvas.
struct SliceGeometry {
    int cx = 200, cy = 200, rx = 100, ry = 60, t = 20;
    int donut = 0, bevel = 0;
    int s = 0, e = 0;
    std::function<TPoint(TPoint)> project = [](TPoint p) { return p; };

    TRect Around(int hx, int hy) const { return {cx - hx, cy - hy, cx + hx, cy + hy}; }
    static TRect Down(TRect r, int by) { return {r.Left, r.Top + by, r.Right, r.Bottom + by}; }
    TRect Top() const { return Around(rx, ry); }
    TRect Bottom() const { return Down(Top(), t); }
    TRect InnerTop() const { return Around(Round(donut * rx * 0.01), Round(donut * ry * 0.01)); }
    TRect InnerBottom() const { return Down(InnerTop(), t); }
    double J() const { return bevel * t * 0.01; }
    TRect FaceTop() const { return bevel > 0 ? Around(Round(rx - J()), Round(ry - J())) : Top(); }
    TRect WallTop() const { return bevel > 0 ? Down(Top(), Round(J())) : Top(); }
    TPoint TopCentre() const { return project({cx, cy}); }
    TPoint BottomCentre() const { return project({cx, cy + t}); }

    TPoint At(const TRect& r, int deg) const {
        const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
        const double hw = (r.Right - r.Left) / 2.0, hh = (r.Bottom - r.Top) / 2.0;
        return project({Round(std::cos(deg * kDeg) * hw) + x, y - Round(std::sin(deg * kDeg) * hh)});
    }
    void Arc(std::vector<TPoint>& v, const TRect& r, int a, int b) const {
        for (int d = a; a <= b ? d <= b : d >= b; d += a <= b ? 1 : -1) v.push_back(At(r, d));
    }
    std::vector<TPoint> Face(const TRect& outer, const TRect& inner, TPoint centre) const {
        std::vector<TPoint> v;
        if (donut > 0) {
            Arc(v, outer, s, e);
            Arc(v, inner, e, s);
        } else {
            v.push_back(centre);
            Arc(v, outer, s, e);
            v.push_back(centre);
        }
        return v;
    }
    std::vector<TPoint> Band(const TRect& upper, const TRect& lower, int a, int b) const {
        std::vector<TPoint> v;
        Arc(v, upper, a, b);
        Arc(v, lower, b, a);
        return v;
    }
    std::vector<TPoint> Cap(int a) const {
        std::vector<TPoint> v{donut > 0 ? At(InnerTop(), a) : TopCentre()};
        if (bevel > 0) v.push_back(At(FaceTop(), a));
        v.push_back(At(WallTop(), a));
        v.push_back(At(Bottom(), a));
        v.push_back(donut > 0 ? At(InnerBottom(), a) : BottomCentre());
        return v;
    }

    static std::string Line(const std::vector<TPoint>& v) {
        std::string out = "Polygon";
        for (const TPoint& p : v) out += " " + std::to_string(p.X) + "," + std::to_string(p.Y);
        return out;
    }
    // Faces named by tokens: T top, B bottom, I inner wall, S start cap,
    // E end cap, V bevel band, a-b an outer wall piece from a to b degrees.
    std::vector<std::string> Expect(const std::string& tokens) const {
        std::vector<std::string> out;
        std::istringstream in(tokens);
        std::string tok;
        while (in >> tok) {
            if (tok == "T") out.push_back(Line(Face(FaceTop(), InnerTop(), TopCentre())));
            else if (tok == "B") out.push_back(Line(Face(Bottom(), InnerBottom(), BottomCentre())));
            else if (tok == "I") out.push_back(Line(Band(InnerTop(), InnerBottom(), s, e)));
            else if (tok == "S") out.push_back(Line(Cap(s)));
            else if (tok == "E") out.push_back(Line(Cap(e)));
            else if (tok == "V") out.push_back(Line(Band(FaceTop(), WallTop(), s, e)));
            else {
                const auto dash = tok.find('-');
                out.push_back(
                    Line(Band(WallTop(), Bottom(), std::stoi(tok.substr(0, dash)), std::stoi(tok.substr(dash + 1)))));
            }
        }
        return out;
    }
};

struct Pie3D : ::testing::Test {
    TRecordingCanvas rec;
    std::unique_ptr<TPlotCanvas3D> canvas;
    void Init(const TChartCanvasLibrary* library = nullptr) {
        canvas = std::make_unique<TPlotCanvas3D>(library);
        canvas->SetBufferedDisplay(false);
        canvas->InitProjection(&rec, nullptr, clWhite, false, TRect{0, 0, 400, 400});
        canvas->ResetDrawingState();
        rec.Clear();
    }
    void SetUp() override { Init(); }
    void Draw(const SliceGeometry& g, double sDeg, double eDeg, bool caps, int transparency, bool dark = false) {
        canvas->DrawPie3D(g.cx, g.cy, g.rx, g.ry, 0, g.t, sDeg * kDeg, eDeg * kDeg, dark, caps, g.donut, g.bevel,
                          transparency);
    }
    std::vector<std::string> Polygons() { return rec.Recorder().Calls("Polygon"); }
};

struct OrderCase {
    int s, e;  // degrees as drawn (end after start)
    int transparency;
    const char* faces;
};

// The six placements of the end points against the top centre, each with
// the walls in its own order and the outer wall cut into its pieces; the
// back pieces only appear when the slice is transparent.
TEST_F(Pie3D, WallsFollowTheOrderOfTheEndPoints) {
    const OrderCase cases[] = {
        // end right of the centre, span over 180: inner, start, end, outer
        {10, 340, 0, "I S E 180-340 T"},
        {10, 340, 40, "B I S E 10-180 180-340"},
        // end right, start right, span up to 180: end, inner, outer, start
        {300, 420, 0, "E I 300-360 S T"},
        {300, 420, 40, "B E I 0-60 300-360 S"},
        // end left, start left, span up to 180: start, inner, outer, end
        {100, 200, 0, "S I 180-200 E T"},
        {100, 200, 40, "B S I 100-180 180-200 E"},
        // end left, start left, span over 180: inner, end, start, outer;
        // the wall passes 0 degrees and is cut at each half ellipse
        {150, 460, 0, "I E S 150-180 180-360 0-100 T"},
        // end left, start right, span up to 180: inner, outer, start, end
        {300, 460, 0, "I 300-360 S E T"},
        {300, 460, 40, "B I 0-100 300-360 S E"},
        // end left, start right, span over 180: inner, end, outer, start
        {300, 600, 0, "I E 0-180 180-240 300-360 S T"},
        // both ends below and short: no inner wall unless transparent
        {200, 340, 0, "S E 200-340 T"},
        {200, 340, 40, "B I S E 200-340"},
        // both ends above and short: the outer wall is hidden
        {30, 150, 0, "I S E T"},
        {30, 150, 40, "B I 30-150 S E"},
    };
    for (const OrderCase& c : cases) {
        SliceGeometry g;
        g.donut = 50;
        g.s = c.s;
        g.e = c.e;
        rec.Clear();
        Draw(g, c.s, c.e, true, c.transparency);
        EXPECT_EQ(Polygons(), g.Expect(c.faces)) << c.s << ".." << c.e << " transparency " << c.transparency;
    }
}

TEST_F(Pie3D, PieWithoutHoleClosesFacesAtTheCentres) {
    SliceGeometry g;
    g.s = 10;
    g.e = 340;
    Draw(g, 10, 340, true, 0);
    const auto polys = Polygons();
    EXPECT_EQ(polys, g.Expect("S E 180-340 T"));
    // The start cap runs from the top centre to the bottom centre.
    ASSERT_EQ(polys.size(), 4u);
    EXPECT_EQ(polys[0], "Polygon 200,200 298,190 298,210 200,220");
}

TEST_F(Pie3D, AnglesOutsideOneTurnDrawTheSameSlice) {
    SliceGeometry g;
    g.donut = 30;
    g.s = 300;
    g.e = 420;
    const auto expect = g.Expect("E I 300-360 S T");
    Draw(g, 300, 420, true, 0);
    EXPECT_EQ(Polygons(), expect);
    rec.Clear();
    Draw(g, -60, 60, true, 0);
    EXPECT_EQ(Polygons(), expect);
    rec.Clear();
    Draw(g, 300 + 720, 420 + 720, true, 0);
    EXPECT_EQ(Polygons(), expect);
    rec.Clear();
    // An end given before the start wraps once round.
    Draw(g, 300, 60, true, 0);
    EXPECT_EQ(Polygons(), expect);
    // A span over one turn is one full turn; unusable angles draw nothing.
    rec.Clear();
    Draw(g, 0, 900, true, 0);
    g.s = 0;
    g.e = 360;
    EXPECT_EQ(Polygons(), g.Expect("I 0-360 T"));
    rec.Clear();
    Draw(g, std::numeric_limits<double>::quiet_NaN(), 10, true, 0);
    Draw(g, 0, std::numeric_limits<double>::infinity(), true, 0);
    EXPECT_TRUE(Polygons().empty());
}

TEST_F(Pie3D, EndCapsOnlyForAnOpenSlice) {
    SliceGeometry g;
    g.s = 10;
    g.e = 350;
    Draw(g, 10, 350, true, 0);
    EXPECT_EQ(Polygons(), g.Expect("S E 180-350 T"));
    rec.Clear();
    Draw(g, 10, 350, false, 0);
    EXPECT_EQ(Polygons(), g.Expect("180-350 T"));
    // Transparent slices always show their caps.
    rec.Clear();
    Draw(g, 10, 350, false, 30);
    EXPECT_EQ(Polygons(), g.Expect("B S E 10-180 180-350"));
    // A full circle has none.
    rec.Clear();
    g.s = 0;
    g.e = 360;
    Draw(g, 0, 360, true, 0);
    EXPECT_EQ(Polygons(), g.Expect("0-360 T"));
}

TEST_F(Pie3D, BevelShrinksTheTopAndLowersTheWall) {
    SliceGeometry g;
    g.bevel = 50;  // half of the thickness 20: 10 pixels
    g.s = 0;
    g.e = 90;
    Draw(g, 0, 90, true, 0);
    const auto polys = Polygons();
    EXPECT_EQ(polys, g.Expect("0-90 V S E T"));
    ASSERT_EQ(polys.size(), 5u);
    // Caps pass through the shrunk top (radii 90, 50) and the full ellipse
    // lowered by 10 before reaching the bottom.
    EXPECT_EQ(polys[2], "Polygon 200,200 290,200 300,210 300,220 200,220");
    EXPECT_EQ(polys[3], "Polygon 200,200 200,150 200,150 200,160 200,220");
    // The top face is the shrunk ellipse.
    EXPECT_EQ(polys[4].substr(0, 27), "Polygon 200,200 290,200 290");

    // Hidden outer wall: the bevel band still shows.
    rec.Clear();
    g.s = 30;
    g.e = 150;
    g.donut = 40;
    Draw(g, 30, 150, true, 0);
    EXPECT_EQ(Polygons(), g.Expect("I V S E T"));
}

TEST_F(Pie3D, DarkSidesDarkenWallsAndCapsOnly) {
    rec.Brush().SetColor(0xA0A0A0);
    rec.Pen().SetColor(0xA0A0A0);
    SliceGeometry g;
    Draw(g, 10, 340, true, 0, true);
    // Brush and pen in force at each polygon, followed through the log.
    std::vector<std::string> seen;
    std::string brush, pen;
    for (const std::string& l : rec.Log()) {
        if (l.rfind("SelectBrush", 0) == 0) brush = l;
        else if (l.rfind("SelectPen", 0) == 0) pen = l;
        else if (l.rfind("Polygon", 0) == 0) seen.push_back(brush + " | " + pen);
    }
    ASSERT_EQ(seen.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(seen[i].find("$808080"), std::string::npos) << seen[i];
        EXPECT_EQ(seen[i].find("$A0A0A0"), std::string::npos) << seen[i];
    }
    EXPECT_EQ(seen[3].find("$808080"), std::string::npos) << seen[3];
    EXPECT_EQ(rec.Brush().GetColor(), 0xA0A0A0);
    EXPECT_EQ(rec.Pen().GetColor(), 0xA0A0A0);

    // A pen of another colour keeps it.
    rec.Clear();
    rec.Pen().SetColor(clBlack);
    Draw(g, 10, 340, true, 0, true);
    EXPECT_EQ(rec.Pen().GetColor(), clBlack);
    for (const std::string& l : rec.Log()) {
        if (l.rfind("SelectPen", 0) == 0) {
            EXPECT_EQ(l.find("$808080"), std::string::npos) << l;
        }
    }
}

// A transparent slice is blended once, over a rectangle holding every point
// drawn, and the blend ends after the last face.
struct FakeBlend : IPlotBlend {
    TRect* rect;
    std::vector<size_t>* finishedAt;
    const TRecordingCanvas* rec;
    void SetRectangle(const TRect& r) override { *rect = r; }
    void Finish(int) override { finishedAt->push_back(rec->Log().size()); }
};

TEST_F(Pie3D, TransparentSliceIsBlendedOverItsProjectedBounds) {
    TRect rect{};
    std::vector<size_t> finished;
    TChartCanvasLibrary lib;
    lib.NewBlend = [&](TPlotCanvas&, const TRect&) {
        auto b = std::make_unique<FakeBlend>();
        b->rect = &rect;
        b->finishedAt = &finished;
        b->rec = &rec;
        return std::unique_ptr<IPlotBlend>(std::move(b));
    };
    TView3DOptions opts;
    opts.SetOrthogonal(true);
    opts.SetElevationF(345);
    opts.SetRotationF(345);
    opts.SetPerspective(0);
    canvas = std::make_unique<TPlotCanvas3D>(&lib);
    canvas->SetBufferedDisplay(false);
    canvas->InitProjection(&rec, &opts, clWhite, true, TRect{0, 0, 400, 400});
    canvas->CalcProjectionCenter(100, TRect{0, 0, 400, 400}, TRect{0, 0, 400, 400});
    canvas->ResetDrawingState();
    rec.Clear();

    SliceGeometry g;
    g.donut = 25;
    g.s = 10;
    g.e = 340;
    g.project = [&](TPoint p) { return canvas->ProjectToScreen(p.X, p.Y, g.t); };
    Draw(g, 10, 340, true, 60);
    const auto polys = Polygons();
    EXPECT_EQ(polys, g.Expect("B I S E 10-180 180-340"));
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], rec.Log().size());
    // The projection moves the slice away from its flat rectangle.
    const TPoint shifted = canvas->ProjectToScreen(100, 140, g.t);
    ASSERT_NE(shifted, (TPoint{100, 140}));
    EXPECT_EQ(rect.Left, shifted.X);
    EXPECT_EQ(rect.Top, shifted.Y);
    for (const std::string& l : polys) {
        std::istringstream in(l.substr(8));
        std::string p;
        while (in >> p) {
            const int x = std::stoi(p), y = std::stoi(p.substr(p.find(',') + 1));
            EXPECT_TRUE(x >= rect.Left && x <= rect.Right && y >= rect.Top && y <= rect.Bottom) << p;
        }
    }

    // Opaque: no blend at all.
    rec.Clear();
    Draw(g, 10, 340, true, 0);
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_EQ(Polygons(), g.Expect("I S E 180-340 T"));
}

}  // namespace
}  // namespace qmx
