// The flatness line layout against an independent model of its description
// (line_layout_model.py): the pixel table, the arrows and the hit tests for
// the envelope, parallelism, squareness and grids, then the picture itself
// read back by pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "modes/pages/straightness/line_layout.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/recording_canvas.h"
#include "test_util/gui_test_env.h"

namespace qmx::test {
namespace {

struct TLayoutCase {
    TLayoutChoice Choice;
    int W, H;
    std::vector<std::pair<int, int>> Clicks;
};

std::string CaseText(const TLayoutCase& c) {
    std::ostringstream s;
    s << int(c.Choice.PageMode) << ',' << int(c.Choice.Method) << ',' << c.Choice.Horizontal << ',' << c.Choice.Vertical
      << ',' << c.W << ',' << c.H;
    for (auto [x, y] : c.Clicks) s << ',' << x << ':' << y;
    return s.str();
}

// What the layout answers, in the model's lines.
std::string Ours(TLineLayout& layout, const TLayoutCase& c) {
    std::ostringstream s;
    s << "case " << CaseText(c) << '\n';
    layout.Build(c.Choice);
    layout.Scale(c.W, c.H);
    for (int i = 0; i < layout.Count(); ++i) {
        const TLayoutLine& l = layout.Line(i);
        s << "L " << i << ' ' << int(l.X1) << ' ' << int(l.Y1) << ' ' << int(l.X2) << ' ' << int(l.Y2) << '\n';
    }
    for (int i = 0; i < layout.Count(); ++i) {
        const TLayoutLine& l = layout.Line(i);
        s << "A " << i;
        for (const TPoint& p : TLineLayout::Arrow(int(l.X1), int(l.Y1), int(l.X2), int(l.Y2)))
            s << ' ' << p.X << ' ' << p.Y;
        s << '\n';
    }
    for (auto [x, y] : c.Clicks) s << "N " << x << ' ' << y << ' ' << layout.Nearest(x, y) << '\n';
    return s.str();
}

std::string Model(const std::vector<TLayoutCase>& cases) {
    std::string cmd = std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/line_layout_model.py'";
    for (const TLayoutCase& c : cases) cmd += " '" + CaseText(c) + "'";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

TEST(LineLayout, PixelTableArrowsAndHitTestsAgreeWithTheModel) {
    const std::vector<TLayoutCase> cases{
        // Envelope: clicks on a line, beside the diagonals, the middle.
        {{0, 0, 3, 3}, 200, 160, {{100, 20}, {30, 150}, {100, 80}, {170, 100}, {100, 140}}},
        // Parallelism exactly between its lines: the lower index.
        {{1, 0, 3, 3}, 200, 100, {{100, 50}, {100, 51}, {100, 49}}},
        // Parallelism keeps its two lines with the grid method.
        {{1, 1, 8, 8}, 180, 120, {{60, 90}}},
        {{2, 0, 3, 3}, 150, 150, {{20, 20}, {100, 25}, {25, 100}, {60, 60}}},
        {{0, 1, 8, 8}, 300, 260, {{150, 130}, {21, 200}, {200, 41}}},
        {{0, 1, 3, 5}, 257, 131, {{128, 65}}},
        // 40 x 40: every line on the margin point; no line has a length.
        {{0, 0, 3, 3}, 40, 40, {{5, 30}}},
    };
    std::string ours;
    TLineLayout layout;
    for (const TLayoutCase& c : cases) ours += Ours(layout, c);
    EXPECT_EQ(ours, Model(cases));
}

TEST(LineLayout, GridTableEndsAfterSixteenAndAnEightBySevenGridAfterwardsLeavesTheLastEntryEmpty) {
    TLineLayout layout;
    layout.Build({0, 1, 8, 8});
    EXPECT_EQ(layout.Count(), 16);
    layout.Scale(300, 300);
    layout.Build({0, 1, 8, 7});
    EXPECT_EQ(layout.Count(), 15);
    EXPECT_EQ(layout.Line(15).X1, -1);
    EXPECT_EQ(layout.Line(15).Y2, -1);
}

TEST(LineLayout, LabelsAndArrowsOfAGridAndOfTheOtherPatterns) {
    const TLayoutChoice grid{0, 1, 4, 3};
    EXPECT_EQ(TLineLayout::Label(0, grid), "H1");
    EXPECT_EQ(TLineLayout::Label(3, grid), "H4");
    EXPECT_EQ(TLineLayout::Label(4, grid), "V1");
    EXPECT_EQ(TLineLayout::Label(6, grid), "V3");
    std::vector<int> arrows;
    for (int j = 0; j < 7; ++j)
        if (TLineLayout::ArrowShown(j, grid)) arrows.push_back(j);
    EXPECT_EQ(arrows, (std::vector<int>{0, 4}));
    const TLayoutChoice squareness{2, 1, 4, 3};
    EXPECT_EQ(TLineLayout::Label(1, squareness), "2");
    EXPECT_TRUE(TLineLayout::ArrowShown(1, squareness));
    EXPECT_EQ(TLineLayout::Label(7, TLayoutChoice{0, 0, 3, 3}), "8");
}

TEST(LineLayout, ThePictureShowsTheChosenLineRedAndThickTheOthersBlackOnWhiteInAFrame) {
    // Parallelism on 200 x 100: line 0 at y 20 and line 1 at y 80 (y up),
    // so rows 80 and 20 of the bitmap (y down).
    EnsureGuiSession();
    TBitmap bmp(200, 100, pf24bit);
    TLineLayout layout;
    layout.Draw(bmp.Canvas(), 200, 100, {1, 0, 3, 3}, 1);
    TCanvas& c = bmp.Canvas();
    EXPECT_EQ(c.GetPixel(0, 50), clBlack);  // the frame
    EXPECT_EQ(c.GetPixel(199, 50), clBlack);
    EXPECT_EQ(c.GetPixel(150, 50), clWhite);  // the background
    EXPECT_EQ(c.GetPixel(150, 80), clBlack);  // line 0, one pixel
    EXPECT_EQ(c.GetPixel(150, 79), clWhite);
    int red = 0;  // line 1: three pixels thick across row 20
    for (int y = 14; y <= 26; ++y) red += c.GetPixel(150, y) == clRed;
    EXPECT_EQ(red, 3);
    EXPECT_EQ(c.GetPixel(150, 20), clRed);
    // Line 1's arrow: filled red 9..14 pixels to the line's right (below it
    // on the picture, y up), from one sixth along: x 46..76.
    EXPECT_EQ(c.GetPixel(56, 20 + 10), clRed);
    EXPECT_EQ(c.GetPixel(56, 80 + 10), clBlack);  // line 0's, black
    // The table holds the pixels for the hit test: a click near the top line.
    EXPECT_EQ(layout.Nearest(100, 100 - 22), 1);
}

// What a drawing asked the device for, in the picture's logical pixels (y
// upward): each line, each arrow and each label's box (7 x 13 pixels a
// character; the text's top edge at the point it is written at).
struct TDrawnLayout {
    struct TSegment {
        int X1, Y1, X2, Y2;
    };
    struct TBox {
        std::string Text;
        int Left, Bottom, Right, Top;
    };
    std::vector<TSegment> Lines;
    std::vector<std::vector<TPoint>> Arrows;
    std::vector<TBox> Labels;
};

TDrawnLayout Drawn(const TRecordingCanvas& rec) {
    TDrawnLayout d;
    int mx = 0, my = 0;
    for (const std::string& line : rec.Log()) {
        std::istringstream in(line);
        std::string call;
        in >> call;
        if (call == "MoveTo") {
            in >> mx >> my;
        } else if (call == "LineTo") {
            int x = 0, y = 0;
            in >> x >> y;
            d.Lines.push_back({mx, my, x, y});
            mx = x;
            my = y;
        } else if (call == "Polygon") {
            std::vector<TPoint> pts;
            std::string pt;
            while (in >> pt) pts.push_back({std::stoi(pt), std::stoi(pt.substr(pt.find(',') + 1))});
            d.Arrows.push_back(pts);
        } else if (call == "ExtTextOut") {
            int x = 0, y = 0;
            in >> x >> y;
            const size_t q0 = line.find('"'), q1 = line.rfind('"');
            const std::string text = line.substr(q0 + 1, q1 - q0 - 1);
            const int w = TRecordingDevice::kCharWidth * static_cast<int>(text.size());
            d.Labels.push_back({text, x, y - TRecordingDevice::kCharHeight, x + w, y});
        }
    }
    return d;
}

bool BoxesOverlap(const TDrawnLayout::TBox& a, const TDrawnLayout::TBox& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Bottom < b.Top && b.Bottom < a.Top;
}

bool PointInBox(double x, double y, const TDrawnLayout::TBox& b) {
    return x > b.Left && x < b.Right && y > b.Bottom && y < b.Top;
}

// Whether the segment passes through the box' inside (sampled finely: the
// pictures are a few hundred pixels).
bool SegmentCrossesBox(double x1, double y1, double x2, double y2, const TDrawnLayout::TBox& b) {
    const int n = 2000;
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        if (PointInBox(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, b)) return true;
    }
    return false;
}

bool PolygonMeetsBox(const std::vector<TPoint>& p, const TDrawnLayout::TBox& b) {
    for (size_t i = 0; i < p.size(); ++i) {
        const TPoint& a = p[i];
        const TPoint& c = p[(i + 1) % p.size()];
        if (SegmentCrossesBox(a.X, a.Y, c.X, c.Y, b)) return true;
    }
    return false;
}

TEST(LineLayout, LabelsStandClearOfEachOtherOfOtherLinesAndOfTheArrows) {
    // The flatness page's square picture and the straightness page's wide
    // one; the envelope, the two-line patterns and grids of every shape that
    // brings a row near a sixth of the height.
    const std::vector<std::pair<int, int>> sizes{{236, 236}, {180, 180}, {212, 142}, {340, 340}};
    const std::vector<TLayoutChoice> choices{{0, 0, 3, 3}, {1, 0, 3, 3}, {2, 0, 3, 3}, {0, 1, 3, 3}, {0, 1, 8, 8},
                                             {0, 1, 7, 7}, {0, 1, 5, 4}, {0, 1, 8, 3}, {0, 1, 3, 8}, {0, 1, 6, 8}};
    for (auto [w, h] : sizes)
        for (const TLayoutChoice& c : choices) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", mode " + std::to_string(c.PageMode) +
                         ", method " + std::to_string(c.Method) + ", " + std::to_string(c.Horizontal) + " x " +
                         std::to_string(c.Vertical));
            TRecordingCanvas canvas(w, h);
            TLineLayout layout;
            layout.Draw(canvas, w, h, c, 0);
            const TDrawnLayout d = Drawn(canvas);
            const int n = layout.Count();
            ASSERT_EQ(static_cast<int>(d.Labels.size()), n);
            ASSERT_EQ(static_cast<int>(d.Lines.size()), n);
            for (int i = 0; i < n; ++i) {
                const TDrawnLayout::TBox& label = d.Labels[static_cast<size_t>(i)];
                // Inside the picture.
                EXPECT_GE(label.Left, 0) << label.Text;
                EXPECT_LE(label.Right, w) << label.Text;
                EXPECT_GE(label.Bottom, 0) << label.Text;
                EXPECT_LE(label.Top, h) << label.Text;
                for (int j = 0; j < n; ++j) {
                    if (j == i) continue;
                    const TDrawnLayout::TBox& other = d.Labels[static_cast<size_t>(j)];
                    if (j > i) EXPECT_FALSE(BoxesOverlap(label, other)) << label.Text << " on " << other.Text;
                    const TDrawnLayout::TSegment& s = d.Lines[static_cast<size_t>(j)];
                    EXPECT_FALSE(SegmentCrossesBox(s.X1, s.Y1, s.X2, s.Y2, label))
                        << label.Text << " on the line of " << other.Text;
                }
                for (const std::vector<TPoint>& arrow : d.Arrows)
                    EXPECT_FALSE(PolygonMeetsBox(arrow, label)) << label.Text << " on an arrow";
            }
        }
}

}  // namespace
}  // namespace qmx::test
