/*
 * Checks how TPlotCanvas3D turns a chart point (x, y, depth) into a screen pixel and back. A View
 * holds the projection settings, and Fixture passes them through TView3DOptions to a canvas whose
 * centre it then calculates. Some tests compare with pixels worked out by hand, while one writes
 * its cases to a text file, runs a Python script over it and reads the expected pixels back.
 * Others check that projecting undoes unprojecting and that a suspended projection returns.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "charts/canvas/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/recording_canvas.h"

namespace qmx {
namespace {

// Cases fill this aggregate by position, so reordering the fields would change their meaning:
// {false, 45, 300, 20, 0, 15, 70} is a rotated view of elevation 300, rotation 20, no tilt,
// perspective 15 and zoom 70.
struct View {
    bool orthogonal;
    int orthoAngle;
    double elevation, rotation;
    int tilt, perspective, zoom;
};

// Members are destroyed in reverse order, so rec and opts must stay declared before canvas, which
// is given pointers to both.
struct Fixture {
    TRecordingCanvas rec;
    TView3DOptions opts;
    TPlotCanvas3D canvas;
    explicit Fixture(const View& v, TRect chart = {0, 0, 600, 400}, int depth = 100, int hoff = 0, int voff = 0) {
        opts.SetHorizOffset(hoff);
        opts.SetVertOffset(voff);
        opts.SetOrthogonal(v.orthogonal);
        opts.SetOrthoAngle(v.orthoAngle);
        opts.SetElevationF(v.elevation);
        opts.SetRotationF(v.rotation);
        opts.SetTilt(v.tilt);
        opts.SetPerspective(v.perspective);
        opts.SetZoom(v.zoom);
        canvas.SetBufferedDisplay(false);
        canvas.InitProjection(&rec, &opts, clWhite, true, chart);
        canvas.CalcProjectionCenter(depth, chart, chart);
    }
};

TEST(Projection, OrthogonalKnownPoints) {
    const struct {
        int angle;
        TPoint expect;
    } cases[] = {{45, {110, 90}}, {135, {90, 90}}};
    for (const auto& c : cases) {
        // The centre is (100, 100), so only depth 10 moves the point: 10 right and 10 up at 45
        // degrees, 10 left and 10 up at 135.
        Fixture f({true, c.angle, 0, 0, 0, 0, 100}, TRect{0, 0, 200, 200});
        EXPECT_EQ(f.canvas.ProjectToScreen(100, 100, 10), c.expect) << c.angle;
    }
    Fixture f({true, 90, 0, 0, 0, 0, 100}, TRect{0, 0, 200, 200});
    EXPECT_EQ(f.canvas.OrthoXSlope(), 1.0);
    EXPECT_EQ(f.canvas.OrthoYSlope(), 1.0);
}

TEST(Projection, RotatedWithZeroAnglesIgnoresDepth) {
    Fixture f({false, 45, 0, 0, 0, 0, 150});
    // From the centre (300, 200) the point lies 100 right and 100 up, which zoom 150 makes 150
    // each, whatever z is. The parentheses around TPoint keep the macro from splitting its braces
    // at the comma.
    for (int z : {0, 50, 100}) EXPECT_EQ(f.canvas.ProjectToScreen(400, 100, z), (TPoint{300 + 150, 200 - 150}));
}

TEST(Projection, PerspectiveFactorAndFlatIdentity) {
    Fixture f({false, 45, 345, 345, 0, 15, 100});
    EXPECT_NEAR(f.canvas.PerspectiveFactor(), 15 * 1.0 / 150 / 600, 1e-15);
    Fixture g({false, 45, 345, 345, 0, -5, 100});
    EXPECT_EQ(g.canvas.PerspectiveFactor(), 0.0);
    TRecordingCanvas rec;
    TPlotCanvas3D flat;
    flat.SetBufferedDisplay(false);
    // With null options and false, x and y come back unchanged and z 99 has no effect.
    flat.InitProjection(&rec, nullptr, clWhite, false, TRect{0, 0, 100, 100});
    EXPECT_EQ(flat.ProjectToScreen(17, 23, 99), (TPoint{17, 23}));
}

TEST(Projection, RoundingHalvesToEvenAndClamps) {
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundToScreen(1e9), 32767);
    EXPECT_EQ(RoundToScreen(-1e9), -32767);
}

// Orthogonal and rotated views against the oracle, pixel for pixel. The
// scaled offset is rounded before the screen centre is added: with an odd
// centre and zoom 50 half the orthogonal points lie on exact halves.
TEST(Projection, AgreesWithOracle) {
    struct Case {
        View view;
        TRect chart;
        int hoff, voff;
    };
    // Halving gives the centres (300, 200) and (301, 201). A scaled offset of 1.5 rounds to 2 and
    // lands on 303, but adding the centre first gives 302.5, which rounds to 302. On the even
    // centre both orders give 302, so only the odd chart tells them apart.
    const TRect even{0, 0, 600, 400}, odd{0, 0, 602, 402};
    std::vector<Case> cases;
    for (int zoom : {50, 70, 100}) {
        for (const TRect& r : {even, odd}) {
            cases.push_back({{true, 45, 0, 0, 0, 0, zoom}, r, 0, 0});
            cases.push_back({{true, 120, 0, 0, 0, 0, zoom}, r, 0, 0});
            cases.push_back({{true, 90, 0, 0, 0, 0, zoom}, r, 0, 0});
            cases.push_back({{false, 45, 0, 0, 0, 0, zoom}, r, 0, 0});
            cases.push_back({{false, 45, 345, 345, 0, 0, zoom}, r, 0, 0});
            cases.push_back({{false, 45, 330, 310, 20, 0, zoom}, r, 0, 0});
            cases.push_back({{false, 45, 300, 20, 0, 15, zoom}, r, 0, 0});
        }
        cases.push_back({{true, 45, 0, 0, 0, 0, zoom}, even, 7, -3});
        cases.push_back({{false, 45, 10, 200, -30, 40, zoom}, even, 7, -3});
    }
    std::vector<TPoint3D> pts;
    for (int x = 0; x <= 600; x += 75)
        for (int y = 0; y <= 400; y += 50)
            for (int z : {0, 1, 37, 100}) pts.push_back({x, y, z});
    for (int i = 0; i < 40; ++i) pts.push_back({2 * i + 1, 3 * i + 1, i});
    // A folder of this run's own: test programs of other builds may run the
    // same oracle at the same time.
    std::string tmpl = (std::filesystem::temp_directory_path() / "qmx_projection_oracle_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::filesystem::path dir = tmpl;
    const auto in = dir / "in.txt", out = dir / "out.txt";
    {
        // The braces close the stream, which writes out its buffer before the script reads the
        // file.
        std::ofstream o(in);
        for (const Case& c : cases) {
            const View& v = c.view;
            // The literal 100 is the depth and has to match the one passed to Fixture below, or
            // the two sides would project different charts.
            o << (v.orthogonal ? "ortho " : "rot ") << c.chart.Left << ' ' << c.chart.Top << ' ' << c.chart.Right << ' '
              << c.chart.Bottom << " 100 " << c.hoff << ' ' << c.voff << ' ' << v.zoom << ' ' << v.elevation << ' '
              << v.rotation << ' ' << v.tilt << ' ' << v.perspective << ' ' << v.orthoAngle << '\n';
            for (const auto& p : pts) o << p.X << ' ' << p.Y << ' ' << p.Z << '\n';
        }
    }
    const std::string cmd =
        std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/projection_oracle.py < " + in.string() + " > " + out.string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream r(out);
    for (const Case& c : cases) {
        const View& v = c.view;
        Fixture f(v, c.chart, 100, c.hoff, c.voff);
        std::ostringstream name;
        if (v.orthogonal) name << "orthogonal " << v.orthoAngle;
        else
            name << "rotated " << v.elevation << '/' << v.rotation << '/' << v.tilt << " perspective " << v.perspective;
        name << " zoom " << v.zoom << " chart " << c.chart.Right << 'x' << c.chart.Bottom << " offsets " << c.hoff
             << ',' << c.voff;
        int wrong = 0;
        for (const auto& p : pts) {
            TPoint expect;
            // Answers are matched by position alone, so these loops must visit cases and points in
            // the order they were written; output that ends early stops the test here.
            ASSERT_TRUE(r >> expect.X >> expect.Y);
            const TPoint got = f.canvas.ProjectToScreen(p.X, p.Y, p.Z);
            // The count rises only on a mismatch, since && skips it otherwise; the first three of
            // a case are printed and the total is checked after the loop.
            if (got != expect && ++wrong <= 3)
                ADD_FAILURE() << name.str() << ": (" << p.X << ',' << p.Y << ',' << p.Z << ") gave " << got.X << ','
                              << got.Y << ", expected " << expect.X << ',' << expect.Y;
        }
        EXPECT_EQ(wrong, 0) << name.str() << ", of " << pts.size() << " points";
    }
    std::filesystem::remove_all(dir);
}

// Hit tests on rotated charts: unprojecting a screen point at a depth and
// projecting it again lands within one pixel.
TEST(Projection, UnprojectRoundTripWithinOnePixel) {
    const View views[] = {
        {true, 45, 0, 0, 0, 0, 100},       {false, 45, 345, 345, 0, 0, 100}, {false, 45, 330, 310, 0, 0, 70},
        {false, 45, 330, 310, 25, 0, 100}, {false, 45, 300, 20, 0, 30, 100}, {false, 45, 20, 160, -40, 60, 130},
    };
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> sx(50, 550), sy(50, 350), sz(0, 100);
    for (const View& v : views) {
        Fixture f(v);
        for (int i = 0; i < 300; ++i) {
            const int px = sx(rng), py = sy(rng), z = sz(rng);
            int x = px, y = py;
            // x and y are overwritten with the chart point at depth z, so px and py keep the pixel
            // to compare with.
            f.canvas.UnprojectXY(x, y, z);
            const TPoint back = f.canvas.ProjectToScreen(x, y, z);
            ASSERT_LE(std::abs(back.X - px), 1) << v.elevation << '/' << v.rotation << '/' << v.tilt << " z=" << z;
            ASSERT_LE(std::abs(back.Y - py), 1) << v.elevation << '/' << v.rotation << '/' << v.tilt << " z=" << z;
        }
    }
}

TEST(Projection, SuspendedProjectionNestsAndRestores) {
    Fixture f({false, 45, 330, 310, 0, 0, 70});
    const TPoint rotated = f.canvas.ProjectToScreen(100, 100, 50);
    {
        TRotationSuspender a(f.canvas);
        {
            TRotationSuspender b(f.canvas);
            EXPECT_EQ(f.canvas.ProjectToScreen(100, 100, 50), (TPoint{100, 100}));
        }
        // The end of b must not switch the projection back on while a still lives.
        EXPECT_EQ(f.canvas.ProjectToScreen(100, 100, 50), (TPoint{100, 100}));
    }
    EXPECT_EQ(f.canvas.ProjectToScreen(100, 100, 50), rotated);
    try {
        TRotationSuspender a(f.canvas);
        // Unwinding destroys a before the handler runs, so the projection must be back after an
        // exception too.
        throw 1;
    } catch (int) {}
    EXPECT_EQ(f.canvas.ProjectToScreen(100, 100, 50), rotated);
}

}  // namespace
}  // namespace qmx
