// Conformance of the bitmap canvas with the device-context pixel conventions
// the drawing code relies on, and the pen/brush/font settings objects.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "test_util/gui_test_env.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/qt_canvas.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/typinfo.h"

namespace qmx {
namespace {

constexpr TColor kBlack = kColorBlack;
constexpr TColor kWhite = kColorWhite;
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kGreen = 0x00FF00;

struct Box {
    int l = 1 << 30, t = 1 << 30, r = -1, b = -1;  // inclusive bounds of matching pixels
    int count = 0;
};

// Pixels whose colour is (or, with negate, is not) the given one.
Box Find(const TImageCanvas& c, TColor color, bool negate = false) {
    Box box;
    const TDibView dib = c.Dib();  // device pixels, whatever the mapping
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const TColor px = RGB(dib.Row(y)[x] >> 16, dib.Row(y)[x] >> 8, dib.Row(y)[x]);
            const bool hit = (px == color) != negate;
            if (!hit) continue;
            ++box.count;
            box.l = std::min(box.l, x);
            box.t = std::min(box.t, y);
            box.r = std::max(box.r, x);
            box.b = std::max(box.b, y);
        }
    return box;
}

class CanvasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
};

// ---- filled shapes ----------------------------------------------------------------
TEST_F(CanvasTest, FillRectExcludesRightAndBottomEdge) {
    TImageCanvas c(20, 20);
    c.Brush().SetColor(kRed);
    c.FillRect(Rect(0, 0, 10, 10));
    const Box b = Find(c, kRed);
    EXPECT_EQ(b.count, 100);
    EXPECT_EQ(b.r, 9);
    EXPECT_EQ(b.b, 9);
    // Reversed corners fill the same pixels; an empty rectangle nothing.
    TImageCanvas d(20, 20);
    d.Brush().SetColor(kRed);
    d.FillRect(Rect(10, 10, 0, 0));
    EXPECT_EQ(Find(d, kRed).count, 100);
    d.FillRect(Rect(15, 15, 15, 19));
    EXPECT_EQ(Find(d, kRed).count, 100);
}

TEST_F(CanvasTest, RectangleOutlineAndInterior) {
    TImageCanvas c(20, 20);
    c.Brush().SetColor(kRed);
    c.Rectangle(2, 3, 12, 10);  // 10 x 7
    const Box pen = Find(c, kBlack);
    EXPECT_EQ(pen.l, 2);
    EXPECT_EQ(pen.t, 3);
    EXPECT_EQ(pen.r, 11);
    EXPECT_EQ(pen.b, 9);
    EXPECT_EQ(pen.count, 2 * 10 + 2 * 5);
    EXPECT_EQ(Find(c, kRed).count, 8 * 5);

    // Without an outline the fill is one pixel smaller.
    TImageCanvas n(20, 20);
    n.Pen().SetStyle(psClear);
    n.Brush().SetColor(kRed);
    n.Rectangle(2, 3, 12, 10);
    const Box f = Find(n, kRed);
    EXPECT_EQ(f.count, 9 * 6);
    EXPECT_EQ(f.r, 10);
    EXPECT_EQ(f.b, 8);
}

TEST_F(CanvasTest, EllipseStaysInsideItsBounds) {
    TImageCanvas c(50, 40);
    c.Brush().SetColor(kRed);
    c.Ellipse(10, 5, 40, 25);
    const Box pen = Find(c, kBlack);
    EXPECT_EQ(pen.l, 10);
    EXPECT_EQ(pen.t, 5);
    EXPECT_EQ(pen.r, 39);
    EXPECT_EQ(pen.b, 24);
    EXPECT_EQ(c.GetPixel(25, 15), kRed);  // centre filled
    EXPECT_EQ(c.GetPixel(10, 5), kWhite);  // corner outside
}

// Many ellipses of a few looks (a series' pointers), overlapping, partly off
// the image and across the clip's edge, leave exactly the pixels the painter
// leaves drawing each: fill up to the outline, then the outline with its
// pixel centres on the integer coordinates (wide pens round, unshifted).
TEST_F(CanvasTest, EllipsesOfOneLookLeaveThePaintersPixels) {
    constexpr int W = 120, H = 90;
    struct Look {
        int w, h, penWidth;  // penWidth 0: no outline
        bool filled;
        TColor pen, fill;
    };
    const Look looks[] = {{9, 9, 1, true, kBlack, kRed},   {8, 6, 1, true, kBlue, kGreen}, {5, 5, 0, true, kBlack, kBlue},
                          {12, 12, 1, false, kRed, kWhite}, {10, 7, 2, true, kGreen, kRed}, {1, 1, 1, true, kBlack, kRed},
                          {2, 3, 1, true, kBlue, kRed}};
    std::mt19937 rng(4242);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (bool clipped : {false, true}) {
        const TRect clip{pick(5, 30), pick(5, 20), pick(70, W - 5), pick(50, H - 5)};
        TImageCanvas c(W, H);
        if (clipped) c.IntersectClipRect(clip);
        QImage want(W, H, QImage::Format_RGB32);
        want.fill(0xFFFFFFFFu);
        QPainter p(&want);
        if (clipped) p.setClipRect(QRect(clip.Left, clip.Top, clip.Right - clip.Left, clip.Bottom - clip.Top));
        auto qcol = [](TColor t) { return QColor(GetRValue(t), GetGValue(t), GetBValue(t)); };
        for (int k = 0; k < 400; ++k) {
            const Look& look = looks[(k / 7) % std::size(looks)];  // runs of one look, as a series draws them
            const int x = pick(-15, W + 5), y = pick(-15, H + 5);
            c.Pen().SetColor(look.pen);
            c.Pen().SetWidth(std::max(look.penWidth, 1));
            c.Pen().SetStyle(look.penWidth ? psSolid : psClear);
            c.Brush().SetColor(look.fill);
            c.Brush().SetStyle(look.filled ? bsSolid : bsClear);
            c.Ellipse(x, y, x + look.w, y + look.h);

            QPainterPath path;
            path.addEllipse(QRectF(x, y, look.w - 1, look.h - 1));
            if (look.filled) p.fillPath(path, qcol(look.fill));
            if (look.penWidth == 1) {
                QPen pen(qcol(look.pen), 0);
                pen.setCapStyle(Qt::FlatCap);
                p.strokePath(path.translated(0.5, 0.5), pen);
            } else if (look.penWidth > 1) {
                p.strokePath(path, QPen(qcol(look.pen), look.penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            }
        }
        p.end();
        const TDibView got = c.Dib();
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if ((got.Row(y)[x] & 0xFFFFFFu) != (reinterpret_cast<const uint32_t*>(want.constScanLine(y))[x] & 0xFFFFFFu))
                    ++wrong;
        EXPECT_EQ(wrong, 0) << (clipped ? "clipped" : "unclipped");
    }
}

// ---- lines ----------------------------------------------------------------------
TEST_F(CanvasTest, LineToExcludesItsEndPixel) {
    struct Case {
        TPoint a, b;
        int pixels;
    };
    const Case cases[] = {{{0, 0}, {10, 0}, 10}, {{5, 10}, {5, 2}, 8}, {{0, 0}, {6, 6}, 6}, {{12, 3}, {2, 8}, 10}};
    for (const Case& k : cases) {
        TImageCanvas c(20, 20);
        c.MoveTo(k.a.X, k.a.Y);
        c.LineTo(k.b.X, k.b.Y);
        EXPECT_EQ(Find(c, kBlack).count, k.pixels) << k.b.X << "," << k.b.Y;
        EXPECT_EQ(c.GetPixel(k.a.X, k.a.Y), kBlack);
        EXPECT_EQ(c.GetPixel(k.b.X, k.b.Y), kWhite);
        EXPECT_EQ(c.GetPenPos(), k.b);
    }
    // A polyline draws each joint once and leaves out only its last point.
    TImageCanvas p(20, 20);
    const TPoint pts[] = {{0, 0}, {5, 0}, {5, 5}};
    p.Polyline(pts);
    EXPECT_EQ(Find(p, kBlack).count, 10);
    EXPECT_EQ(p.GetPixel(5, 5), kWhite);
}

TEST_F(CanvasTest, DottedAndAlternatePensAreWalkedPixelByPixel) {
    TImageCanvas c(40, 10);
    c.Pen().SetStyle(psDot);
    c.MoveTo(0, 0);
    c.LineTo(30, 0);
    std::string dots;
    for (int x = 0; x < 30; ++x) dots += c.GetPixel(x, 0) == kBlack ? '#' : '.';
    EXPECT_EQ(dots, "###...###...###...###...###...");

    TLogPen alt;
    alt.Style = PS_COSMETIC | PS_ALTERNATE;
    c.SetExtPen(alt);
    c.MoveTo(0, 2);
    c.LineTo(4, 2);
    c.LineTo(4, 6);  // the pattern runs on across the corner
    std::string line, column;
    for (int x = 0; x < 5; ++x) line += c.GetPixel(x, 2) == kBlack ? '#' : '.';
    for (int y = 2; y < 7; ++y) column += c.GetPixel(4, y) == kBlack ? '#' : '.';
    EXPECT_EQ(line, "#.#.#");
    EXPECT_EQ(column, "#.#..");
}

// Styled pens in every direction, in chains whose pattern runs on across
// corners, partly off the image and in a rectangular clip: the pixels set
// are exactly those a reference worked out here gives. The reference steps
// along the longer extent M, pixel i (0 <= i < M, the end left out) at
// floor((2·i·m + M) / (2·M)) along the shorter extent m, and draws it when
// the pattern (on, off, ... in pixels: dot 3 3, dash 18 6, dash dot 9 6 3 6,
// dash dot dot 9 3 3 3 3 3, alternate 1 1) is on at the chain's pixel count
// so far, a move starting the count anew.
TEST_F(CanvasTest, StyledLinesSetThePatternsPixelsAlongTheWalk) {
    constexpr int W = 90, H = 70;
    struct PenCase {
        const char* Name;
        TPenStyle Style;
        bool Alternate;
        std::vector<int> Pattern;
    };
    const PenCase pens[] = {{"dot", psDot, false, {3, 3}},
                            {"dash", psDash, false, {18, 6}},
                            {"dash dot", psDashDot, false, {9, 6, 3, 6}},
                            {"dash dot dot", psDashDotDot, false, {9, 3, 3, 3, 3, 3}},
                            {"alternate", psSolid, true, {1, 1}}};
    const std::vector<std::vector<TPoint>> chains = {
        {{2, 3}, {80, 3}},  // along a row
        {{85, 8}, {4, 8}},  // along a row, backwards
        {{5, 12}, {5, 66}},  // down a column
        {{9, 66}, {9, 14}},  // up a column
        {{-37, 20}, {60, 20}, {60, 69}},  // starting off the image, round a corner
        {{30, -41}, {30, 40}, {-5, 40}},  // from above, then leaving on the left
        {{12, 15}, {70, 60}, {88, 25}, {40, 18}},  // slanting every way
        {{14, 30}, {17, 68}, {20, 31}},  // steep
        {{3, 50}, {80, 51}, {81, 10}},  // one pixel off a row, then a column
        {{-50, -20}, {120, 55}},  // across, both ends off the image
    };
    const TRect clips[] = {{0, 0, W, H}, {7, 5, 61, 50}};
    for (const PenCase& pen : pens)
        for (const TRect& clip : clips) {
            SCOPED_TRACE(std::string(pen.Name) + " clip " + std::to_string(clip.Left));
            int period = 0;
            for (int v : pen.Pattern) period += v;
            std::vector<bool> want(W * H, false);
            for (const auto& chain : chains) {
                int count = 0;
                for (size_t s = 1; s < chain.size(); ++s) {
                    const TPoint a = chain[s - 1], b = chain[s];
                    const int dx = b.X - a.X, dy = b.Y - a.Y;
                    const int M = std::max(std::abs(dx), std::abs(dy)), m = std::min(std::abs(dx), std::abs(dy));
                    const bool xMajor = std::abs(dx) >= std::abs(dy);
                    for (int i = 0; i < M; ++i, ++count) {
                        const int minor = (2 * i * m + M) / (2 * M);
                        const int x = a.X + (xMajor ? i * (dx < 0 ? -1 : 1) : minor * (dx < 0 ? -1 : 1));
                        const int y = a.Y + (xMajor ? minor * (dy < 0 ? -1 : 1) : i * (dy < 0 ? -1 : 1));
                        int at = count % period, k = 0;
                        while (at >= pen.Pattern[k]) at -= pen.Pattern[k++];
                        if (k % 2 == 0 && x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom)
                            want[y * W + x] = true;
                    }
                }
            }
            TImageCanvas c(W, H);
            c.IntersectClipRect(clip);
            c.Pen().SetColor(kRed);
            c.Pen().SetStyle(pen.Style);
            if (pen.Alternate) {
                TLogPen alt;
                alt.Style = PS_COSMETIC | PS_ALTERNATE;
                alt.Color = kRed;
                c.SetExtPen(alt);
            }
            for (const auto& chain : chains) {
                c.MoveTo(chain[0].X, chain[0].Y);
                for (size_t s = 1; s < chain.size(); ++s) c.LineTo(chain[s].X, chain[s].Y);
            }
            int wrong = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const bool got = c.GetPixel(x, y) == kRed;
                    if (got != want[y * W + x] && ++wrong <= 3)
                        ADD_FAILURE() << "pixel " << x << ',' << y << (got ? " set" : " not set");
                }
            EXPECT_EQ(wrong, 0);
        }
}

// A picture stretched onto a canvas in copy mode leaves exactly the pixels
// the painter's own stretch of it leaves on an image: random sizes, scaled
// up and down, placed partly off the image, with and without a
// rectangular clip.
TEST_F(CanvasTest, StretchedPicturesLeaveThePaintersPixels) {
    constexpr int W = 64, H = 48;
    std::mt19937 rng(77);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int wrongCases = 0;
    for (int k = 0; k < 600; ++k) {
        const int sw = pick(1, 40), sh = pick(1, 40);
        std::vector<uint32_t> px(static_cast<size_t>(sw) * sh);
        for (uint32_t& p : px) p = 0xFF000000u | (static_cast<uint32_t>(rng()) & 0xFFFFFFu);
        const TDibView view{sw, sh, sw * 4, reinterpret_cast<const uint8_t*>(px.data())};
        const TRect dst{pick(-20, 50), pick(-20, 40), 0, 0};
        const TRect d{dst.Left, dst.Top, dst.Left + pick(1, 130), dst.Top + pick(1, 100)};
        const bool clipped = k % 3 == 0;
        const TRect clip{pick(0, 30), pick(0, 20), pick(31, W), pick(21, H)};
        TImageCanvas c(W, H);
        if (clipped) c.IntersectClipRect(clip);
        c.StretchDIBits(d, Rect(0, 0, sw, sh), view, SRCCOPY);

        QImage want(W, H, QImage::Format_RGB32);
        want.fill(0xFFFFFFFFu);
        {
            QPainter p(&want);
            if (clipped) p.setClipRect(QRect(clip.Left, clip.Top, clip.Right - clip.Left, clip.Bottom - clip.Top));
            p.drawImage(QRect(d.Left, d.Top, d.Right - d.Left, d.Bottom - d.Top),
                        QImage(reinterpret_cast<const uchar*>(px.data()), sw, sh, sw * 4, QImage::Format_RGB32));
        }
        const TDibView got = c.Dib();
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if ((got.Row(y)[x] & 0xFFFFFFu) != (reinterpret_cast<const uint32_t*>(want.constScanLine(y))[x] & 0xFFFFFFu))
                    ++wrong;
        if (wrong && ++wrongCases <= 5)
            ADD_FAILURE() << wrong << " pixels differ: " << sw << "x" << sh << " onto " << d.Left << "," << d.Top << " "
                          << d.Right - d.Left << "x" << d.Bottom - d.Top << (clipped ? " clipped" : "");
    }
    EXPECT_EQ(wrongCases, 0);
}

// A clipped line sets exactly the pixels of the whole line that lie in the
// clip: the reference draws the same lines, shifted, on an image large enough
// that nothing is clipped, and is then masked by the clip. Segments run
// inside, across and far outside the clip and the image; dotted pens keep
// their phase along a chain of segments.
TEST_F(CanvasTest, ClippedLinesSetTheUnclippedPixelsInsideTheClip) {
    constexpr int kSize = 200, kShift = 400, kRefSize = 1000;
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> far(-kShift, kRefSize - kShift - 1), step(-25, 25), coin(0, 3);
    // Chains of segments: mostly short steps like a chart line, now and then a jump anywhere.
    std::vector<std::vector<TPoint>> chains;
    for (int c = 0; c < 60; ++c) {
        std::vector<TPoint> chain{{far(rng), far(rng)}};
        for (int i = 0; i < 80; ++i) {
            TPoint p = chain.back();
            if (coin(rng) == 0) p = {far(rng), far(rng)};
            else
                p = {std::clamp(p.X + step(rng), -kShift, kRefSize - kShift - 1),
                     std::clamp(p.Y + step(rng), -kShift, kRefSize - kShift - 1)};
            chain.push_back(p);
        }
        chains.push_back(std::move(chain));
    }
    for (int i = 0; i < 4; ++i) chains[i] = {{-kShift, 37 + i}, {kRefSize - kShift - 1, 37 + i}};  // along rows
    for (int i = 4; i < 8; ++i) chains[i] = {{60 + i, -kShift}, {60 + i, kRefSize - kShift - 1}};  // along columns

    struct PenCase {
        const char* name;
        TPenStyle style;
        bool alternate;
        TPenMode mode;
    };
    const PenCase pens[] = {{"solid", psSolid, false, pmCopy},      {"dot", psDot, false, pmCopy},
                            {"dash dot", psDashDot, false, pmCopy}, {"alternate", psSolid, true, pmCopy},
                            {"xor", psSolid, false, pmXor},         {"dash xor", psDash, false, pmXor}};
    const TRect clips[] = {{30, 40, 170, 150}, {0, 0, kSize, kSize}, {-20, 120, 90, 260}, {50, 60, 51, 140}};
    auto draw = [&](TImageCanvas& c, const PenCase& pen, int shift) {
        c.Pen().SetColor(kRed);
        c.Pen().SetStyle(pen.style);
        c.Pen().SetMode(pen.mode);
        if (pen.alternate) {
            TLogPen alt;
            alt.Style = PS_COSMETIC | PS_ALTERNATE;
            alt.Color = kRed;
            c.SetExtPen(alt);
        }
        for (size_t k = 0; k < chains.size(); ++k) {
            std::vector<TPoint> pts = chains[k];
            for (TPoint& p : pts) p = {p.X + shift, p.Y + shift};
            if (k % 2) {
                c.Polyline(pts);
            } else {
                c.MoveTo(pts[0].X, pts[0].Y);
                for (size_t i = 1; i < pts.size(); ++i) c.LineTo(pts[i].X, pts[i].Y);
            }
        }
    };
    for (const PenCase& pen : pens) {
        TImageCanvas ref(kRefSize, kRefSize);
        draw(ref, pen, kShift);
        const TDibView r = ref.Dib();
        auto check = [&](TImageCanvas& c, auto inClip, const std::string& what) {
            const TDibView d = c.Dib();
            int wrong = 0, set = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const uint32_t want = inClip(x, y) ? r.Row(y + kShift)[x + kShift] : 0xFFFFFFu;
                    const uint32_t got = d.Row(y)[x];
                    if ((got & 0xFFFFFFu) != (want & 0xFFFFFFu) && ++wrong <= 3)
                        ADD_FAILURE() << what << ": pixel " << x << ',' << y;
                    set += (got & 0xFFFFFFu) != 0xFFFFFFu;
                }
            EXPECT_EQ(wrong, 0) << what;
            EXPECT_GT(set, 0) << what;  // the case draws something
        };
        for (const TRect& clip : clips) {
            TImageCanvas c(kSize, kSize);
            c.IntersectClipRect(clip);
            draw(c, pen, 0);
            check(
                c, [&](int x, int y) { return x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom; },
                std::string(pen.name) + " clip " + std::to_string(clip.Left) + "," + std::to_string(clip.Top));
        }
        // A region of two rectangles.
        TImageCanvas c(kSize, kSize);
        const TRegion two = TRegion::Combine(TRegion::FromRect(Rect(10, 10, 90, 70)),
                                             TRegion::FromRect(Rect(60, 100, 190, 180)), RGN_OR);
        c.SelectClipRgn(&two);
        draw(c, pen, 0);
        check(
            c,
            [](int x, int y) {
                return (x >= 10 && x < 90 && y >= 10 && y < 70) || (x >= 60 && x < 190 && y >= 100 && y < 180);
            },
            std::string(pen.name) + " region");
        // Regions of one band per row (an ellipse, and a turned box as a
        // rotated 3D chart clips to), with bands of two rectangles.
        const TPoint box[] = {{20, 90}, {120, 10}, {185, 70}, {80, 190}};
        const TRegion banded[] = {TRegion::FromEllipse(Rect(15, 25, 185, 175)), TRegion::FromPolygon(box),
                                  TRegion::Combine(TRegion::FromEllipse(Rect(0, 0, 200, 200)),
                                                   TRegion::FromEllipse(Rect(60, 60, 140, 140)), RGN_DIFF)};
        for (size_t k = 0; k < std::size(banded); ++k) {
            TImageCanvas b(kSize, kSize);
            b.SelectClipRgn(&banded[k]);
            draw(b, pen, 0);
            check(
                b, [&](int x, int y) { return banded[k].Contains(x, y); },
                std::string(pen.name) + " banded region " + std::to_string(k));
        }
    }
}

// Polygons under a clip region set exactly the pixels the same polygons set
// unclipped, where the region holds them, and nothing elsewhere: cells of a
// grid (as a clipped 3D surface draws them) lying inside, across and outside
// regions of many rectangles, with the other drawings between them clipped
// as ever.
TEST_F(CanvasTest, ClippedPolygonsSetTheUnclippedPixelsInsideTheClip) {
    constexpr int kSize = 160;
    std::mt19937 rng(4711);
    std::uniform_int_distribution<int> jitter(-3, 3), shade(0, 0xFFFFFF);
    struct Cell {
        std::vector<TPoint> pts;
        TColor color;
    };
    std::vector<Cell> cells;
    for (int gy = -10; gy < kSize + 10; gy += 9)
        for (int gx = -10; gx < kSize + 10; gx += 11) {
            const TPoint a{gx + jitter(rng), gy + jitter(rng)}, b{gx + 11 + jitter(rng), gy + jitter(rng)};
            const TPoint c{gx + 11 + jitter(rng), gy + 9 + jitter(rng)}, d{gx + jitter(rng), gy + 9 + jitter(rng)};
            cells.push_back({{a, b, c, d}, static_cast<TColor>(shade(rng))});
        }
    cells.push_back({{{5, 5}, {150, 20}, {80, 150}}, kBlue});  // one across the whole region

    struct PenCase {
        const char* name;
        TPenStyle style;
        int width;
    };
    const PenCase pens[] = {{"solid", psSolid, 1}, {"clear", psClear, 1}, {"dot", psDot, 1}, {"wide", psSolid, 3}};
    auto draw = [&](TImageCanvas& c, const PenCase& pen) {
        c.Pen().SetColor(kBlack);
        c.Pen().SetStyle(pen.style);
        c.Pen().SetWidth(pen.width);
        for (size_t k = 0; k < cells.size(); ++k) {
            c.Brush().SetColor(cells[k].color);
            c.Polygon(cells[k].pts);
            if (k % 37 == 5) {
                // Other drawings between the cells keep to the region.
                c.Brush().SetColor(kGreen);
                c.FillRect(Rect(0, static_cast<int>(k % kSize), kSize, static_cast<int>(k % kSize) + 2));
                c.MoveTo(0, static_cast<int>(k % kSize));
                c.LineTo(kSize, kSize - static_cast<int>(k % kSize));
            }
        }
    };
    const TPoint box[] = {{20, 90}, {120, 10}, {155, 70}, {70, 155}};
    const TRegion regions[] = {
        TRegion::FromPolygon(box), TRegion::FromEllipse(Rect(10, 20, 150, 140)),
        TRegion::Combine(TRegion::FromRect(Rect(10, 10, 90, 70)), TRegion::FromRect(Rect(60, 100, 150, 150)), RGN_OR),
        TRegion::FromRect(Rect(25, 30, 130, 120))};
    for (const PenCase& pen : pens) {
        TImageCanvas ref(kSize, kSize);
        draw(ref, pen);
        const TDibView r = ref.Dib();
        for (size_t k = 0; k < std::size(regions); ++k) {
            TImageCanvas c(kSize, kSize);
            c.SelectClipRgn(&regions[k]);
            draw(c, pen);
            const TDibView d = c.Dib();
            int wrong = 0, inside = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const bool in = regions[k].Contains(x, y);
                    const uint32_t want = in ? r.Row(y)[x] : 0xFFFFFFu;
                    if ((d.Row(y)[x] & 0xFFFFFFu) != (want & 0xFFFFFFu) && ++wrong <= 3)
                        ADD_FAILURE() << pen.name << " region " << k << ": pixel " << x << ',' << y;
                    inside += in;
                }
            EXPECT_EQ(wrong, 0) << pen.name << " region " << k;
            EXPECT_GT(inside, 1000) << pen.name << " region " << k;
        }
    }
}

// A series' markers of a few corners (triangles, diamonds, hexagons) in a
// few looks, overlapping, partly off the image and across clip regions of
// one and of many rectangles, leave the same pixels whether each look is
// rasterised once and copied or every marker is filled through the painter;
// where they crowd, the painter fills each look only once.
TEST_F(CanvasTest, MarkerPolygonsCopiedFromOneLookLeaveThePaintersPixels) {
    constexpr int W = 140, H = 100;
    struct Look {
        TPenStyle pen;
        int penWidth;
        TBrushStyle brush;
        TColor penColor, fill;
    };
    const Look looks[] = {{psSolid, 1, bsSolid, kBlack, kRed},  {psSolid, 1, bsSolid, kBlue, kGreen},
                          {psClear, 1, bsSolid, kBlack, kBlue}, {psSolid, 1, bsClear, kRed, kWhite},
                          {psSolid, 2, bsSolid, kGreen, kRed},  {psSolid, 3, bsSolid, kBlack, kBlue}};
    // Corners from the marker's centre, as the series' pointer styles make them.
    const std::vector<std::vector<TPoint>> shapes = {
        {{-3, 3}, {3, 3}, {0, -3}},                                 // triangle
        {{-3, -3}, {3, -3}, {0, 3}},                                // down triangle
        {{-4, 0}, {0, -4}, {4, 0}, {0, 4}},                         // diamond
        {{-3, 0}, {3, 3}, {3, -3}},                                 // left triangle
        {{0, -5}, {5, -2}, {5, 2}, {0, 5}, {-5, 2}, {-5, -2}},      // hexagon
        {{-1, 1}, {1, 1}, {0, -1}},                                 // the smallest triangle
        {{-20, 12}, {20, 12}, {0, -12}}};                           // a large one
    const TRegion banded = TRegion::Combine(TRegion::FromRect(Rect(10, 8, 80, 60)),
                                            TRegion::FromEllipse(Rect(50, 30, 135, 95)), RGN_OR);
    struct Scene {
        const char* name;
        int clip;  // 0 none, 1 a rectangle, 2 many rectangles
        bool dense;  // all within the image, in a band as a dense series draws them
    };
    const Scene scenes[] = {{"sparse", 0, false}, {"rectangle clip", 1, false}, {"banded clip", 2, false},
                            {"dense", 0, true}};
    for (const Scene& scene : scenes) {
        struct Drawn {
            QImage image;
            size_t fills;
        };
        auto draw = [&](bool sprites) {
            std::mt19937 rng(815);  // the same markers on both
            auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
            Drawn out{QImage(W, H, QImage::Format_RGB32), 0};
            out.image.fill(0xFFFFFFFFu);
            TQtCanvasDevice device(&out.image);
            device.SetShapeSprites(sprites);
            TCanvas c(&device);
            if (scene.clip == 1) c.IntersectClipRect(Rect(12, 9, 120, 80));
            if (scene.clip == 2) c.SelectClipRgn(&banded);
            const int markers = scene.dense ? 3000 : 600;
            for (int k = 0; k < markers; ++k) {
                const size_t run = static_cast<size_t>(k / 9);  // runs of one look, as a series draws them
                const Look& look = looks[run % std::size(looks)];
                const std::vector<TPoint>& shape = shapes[scene.dense ? run % 2 : (run / 3) % shapes.size()];
                const int x = scene.dense ? 10 + k * (W - 20) / markers : pick(-10, W + 10);
                const int y = scene.dense ? H / 2 + pick(-8, 8) : pick(-10, H + 10);
                c.Pen().SetColor(look.penColor);
                c.Pen().SetWidth(look.penWidth);
                c.Pen().SetStyle(look.pen);
                c.Brush().SetColor(look.fill);
                c.Brush().SetStyle(look.brush);
                std::vector<TPoint> pts;
                for (const TPoint& p : shape) pts.push_back({x + p.X, y + p.Y});
                c.Polygon(pts);
            }
            device.EndPaint();
            out.fills = device.PainterFills();
            return out;
        };
        const Drawn copied = draw(true), painted = draw(false);
        int wrong = 0, marked = 0;
        for (int y = 0; y < H; ++y) {
            const auto* a = reinterpret_cast<const uint32_t*>(copied.image.constScanLine(y));
            const auto* b = reinterpret_cast<const uint32_t*>(painted.image.constScanLine(y));
            for (int x = 0; x < W; ++x) {
                if ((a[x] & 0xFFFFFFu) != (b[x] & 0xFFFFFFu) && ++wrong <= 3)
                    ADD_FAILURE() << scene.name << ": pixel " << x << "," << y << std::hex << " copied " << a[x] << " painted " << b[x];
                marked += (b[x] & 0xFFFFFFu) != 0xFFFFFFu;
            }
        }
        EXPECT_EQ(wrong, 0) << scene.name;
        EXPECT_GT(marked, 500) << scene.name;
        if (scene.dense) {
            // Two renderings (on black and on white) per look met, instead of
            // one fill per filled marker.
            EXPECT_GT(painted.fills, 2000u);
            EXPECT_LE(copied.fills, 2 * 2 * std::size(looks));
        }
    }
}

// A wide solid pen with round ends covers the pixels whose centres lie
// within half its width of the line; the painter's stroke of the same line
// (a path bracket strokes through it) approximates the round ends by
// curves, so the two may differ only at single pixels on the rim. A line of
// no length leaves no mark in either.
TEST_F(CanvasTest, WideRoundPenCoversThePixelsWithinHalfItsWidth) {
    uint32_t seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int width : {2, 3, 6}) {
        int rim = 0, total = 0;
        for (int k = 0; k < 60; ++k) {
            const TPoint a{5 + next(50), 5 + next(50)};
            const TPoint b = k % 10 == 0 ? a : TPoint{5 + next(50), 5 + next(50)};
            TImageCanvas filled(60, 60), stroked(60, 60);
            TLogPen pen;
            pen.Style = PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND;
            pen.Width = width;
            filled.SetExtPen(pen);
            stroked.SetExtPen(pen);
            filled.MoveTo(a.X, a.Y);
            filled.LineTo(b.X, b.Y);
            stroked.BeginPath();
            stroked.MoveTo(a.X, a.Y);
            stroked.LineTo(b.X, b.Y);
            stroked.EndPath();
            stroked.StrokePath();
            // Squared distance of a pixel centre from the piece.
            if (a == b) {
                EXPECT_EQ(filled.CountPixels(kBlack), 0);
                EXPECT_EQ(stroked.CountPixels(kBlack), 0);
                continue;
            }
            auto distance2 = [&](int x, int y) {
                const double px = x + 0.5 - a.X, py = y + 0.5 - a.Y, dx = b.X - a.X, dy = b.Y - a.Y;
                const double l2 = dx * dx + dy * dy;
                const double t = l2 > 0 ? std::clamp((px * dx + py * dy) / l2, 0.0, 1.0) : 0.0;
                return (px - t * dx) * (px - t * dx) + (py - t * dy) * (py - t * dy);
            };
            const double r = width / 2.0;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 60; ++x) {
                    const bool in = filled.GetPixel(x, y) == kBlack;
                    const double d2 = distance2(x, y);
                    // Inside by more than a hair is drawn, outside is not.
                    if (d2 < r * r - 1e-9) EXPECT_TRUE(in) << width << " " << x << "," << y;
                    if (d2 > r * r + 1e-9) EXPECT_FALSE(in) << width << " " << x << "," << y;
                    total += in;
                    if (in != (stroked.GetPixel(x, y) == kBlack)) {
                        ++rim;
                        EXPECT_NEAR(std::sqrt(d2), r, 0.5) << width << " " << x << "," << y;
                    }
                }
        }
        EXPECT_LT(rim * 20, total) << "width " << width;
    }
}

TEST_F(CanvasTest, GeometricPenCapsAndWidth) {
    // Flat caps end at the end points, square caps reach half the width beyond.
    for (auto [cap, left, right] : {std::tuple{PS_ENDCAP_FLAT, 10, 29}, std::tuple{PS_ENDCAP_SQUARE, 7, 32}}) {
        TImageCanvas c(40, 20);
        TLogPen pen;
        pen.Style = PS_GEOMETRIC | PS_SOLID | cap;
        pen.Width = 6;
        c.SetExtPen(pen);
        c.MoveTo(10, 10);
        c.LineTo(30, 10);
        const Box b = Find(c, kBlack);
        EXPECT_NEAR(b.l, left, 1) << cap;
        EXPECT_NEAR(b.r, right, 1) << cap;
        EXPECT_NEAR(b.b - b.t + 1, 6, 1) << cap;
    }
    // A pen of width 3 draws a 3-pixel-wide line.
    TImageCanvas w(40, 20);
    w.Pen().SetWidth(3);
    w.MoveTo(10, 10);
    w.LineTo(30, 10);
    const Box wb = Find(w, kBlack);
    EXPECT_EQ(wb.b - wb.t + 1, 3);
    // A user-style dash pattern leaves gaps.
    TImageCanvas u(60, 10);
    TLogPen dash;
    dash.Style = PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT;
    dash.Width = 1;
    dash.UserStyle = {4, 4};
    u.SetExtPen(dash);
    u.MoveTo(0, 5);
    u.LineTo(40, 5);
    EXPECT_NEAR(Find(u, kBlack).count, 20, 2);
}

// ---- arcs -------------------------------------------------------------------------
TEST_F(CanvasTest, ArcsRunCounterClockwiseFromTheStartRadial) {
    // Start on the right (3 o'clock), end at the top: the upper-right quarter.
    TImageCanvas c(50, 50);
    c.Arc(0, 0, 41, 41, 40, 20, 20, 0);
    const Box b = Find(c, kBlack);
    EXPECT_GE(b.l, 19);
    EXPECT_LE(b.b, 21);
    EXPECT_GT(b.count, 20);

    // Clockwise the same radials give the other three quarters.
    TImageCanvas w(50, 50);
    w.SetArcDirection(AD_CLOCKWISE);
    w.Arc(0, 0, 41, 41, 40, 20, 20, 0);
    const Box bw = Find(w, kBlack);
    EXPECT_LE(bw.l, 1);
    EXPECT_GE(bw.b, 39);
    EXPECT_EQ(w.GetPixel(34, 6), kWhite);
    EXPECT_EQ(Find(w, kBlack).count > 2 * b.count, true);

    // From below right to above right is the short way round; the reverse the long way.
    TImageCanvas e(90, 50);
    e.Arc(0, 0, 81, 41, 80, 40, 80, 0);
    EXPECT_EQ(e.GetPixel(80, 20), kBlack);
    EXPECT_EQ(e.GetPixel(0, 20), kWhite);
    TImageCanvas l(90, 50);
    l.Arc(0, 0, 81, 41, 80, 0, 80, 40);
    EXPECT_EQ(l.GetPixel(80, 20), kWhite);
    EXPECT_EQ(l.GetPixel(0, 20), kBlack);
    // Radials of an elongated ellipse go from the centre through the points
    // (not the parametric angle): the pie edge to (80, 0) meets the ellipse
    // at about (68, 6).
    TImageCanvas q(90, 50);
    q.Pen().SetStyle(psClear);
    q.Brush().SetColor(kRed);
    q.Pie(0, 0, 81, 41, 80, 0, 0, 0);
    EXPECT_EQ(q.GetPixel(72, 9), kWhite);
    EXPECT_EQ(q.GetPixel(60, 8), kRed);
    EXPECT_EQ(q.GetPixel(40, 3), kRed);
    EXPECT_EQ(q.GetPixel(40, 25), kWhite);
}

TEST_F(CanvasTest, PieAndChordFillTheirSector) {
    TImageCanvas p(50, 50);
    p.Brush().SetColor(kRed);
    p.Pie(0, 0, 41, 41, 40, 20, 20, 0);
    EXPECT_EQ(p.GetPixel(28, 12), kRed);
    EXPECT_EQ(p.GetPixel(12, 12), kWhite);
    EXPECT_EQ(p.GetPixel(28, 28), kWhite);
    EXPECT_EQ(p.GetPixel(20, 5), kBlack);  // the radial to the top

    TImageCanvas c(50, 50);
    c.Brush().SetColor(kRed);
    c.Chord(0, 0, 41, 41, 40, 20, 20, 0);
    EXPECT_EQ(c.GetPixel(34, 8), kRed);  // between chord and arc
    EXPECT_EQ(c.GetPixel(25, 16), kWhite);  // between chord and centre
}

// ---- polygons -------------------------------------------------------------------------
TEST_F(CanvasTest, PolygonFillModes) {
    std::vector<TPoint> star;
    for (int i = 0; i < 5; ++i) {
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star.push_back({50 + static_cast<int>(std::lround(40 * std::cos(a))),
                        50 + static_cast<int>(std::lround(40 * std::sin(a)))});
    }
    TImageCanvas alt(100, 100);
    alt.Pen().SetStyle(psClear);
    alt.Brush().SetColor(kRed);
    alt.Polygon(star);
    EXPECT_EQ(alt.GetPixel(50, 50), kWhite);  // alternate: the centre is outside
    EXPECT_EQ(alt.GetPixel(50, 20), kRed);  // a point of the star

    TImageCanvas wind(100, 100);
    wind.Pen().SetStyle(psClear);
    wind.Brush().SetColor(kRed);
    wind.SetPolyFillMode(WINDING);
    wind.Polygon(star);
    EXPECT_EQ(wind.GetPixel(50, 50), kRed);

    // A filled square polygon without outline covers [l, r) x [t, b).
    TImageCanvas sq(20, 20);
    sq.Pen().SetStyle(psClear);
    sq.Brush().SetColor(kRed);
    const TPoint pts[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
    sq.Polygon(pts);
    EXPECT_EQ(Find(sq, kRed).count, 100);
}

// ---- raster operations ----------------------------------------------------------------
TEST_F(CanvasTest, SixteenPenModesOnKnownPixels) {
    constexpr uint32_t P = 0x3C5AA5, D = 0x0FF00F;  // BGR values
    struct Case {
        TPenMode mode;
        uint32_t want;
    };
    const Case cases[] = {{pmBlack, 0},
                          {pmWhite, 0xFFFFFF},
                          {pmNop, D},
                          {pmNot, ~D},
                          {pmCopy, P},
                          {pmNotCopy, ~P},
                          {pmMergePenNot, P | ~D},
                          {pmMaskPenNot, P & ~D},
                          {pmMergeNotPen, ~P | D},
                          {pmMaskNotPen, ~P & D},
                          {pmMerge, P | D},
                          {pmNotMerge, ~(P | D)},
                          {pmMask, P & D},
                          {pmNotMask, ~(P & D)},
                          {pmXor, P ^ D},
                          {pmNotXor, ~(P ^ D)}};
    for (const Case& k : cases) {
        const TColor want = static_cast<TColor>(k.want & 0xFFFFFF);
        TImageCanvas c(20, 20);
        c.Brush().SetColor(static_cast<TColor>(D));
        c.FillRect(Rect(0, 0, 20, 20));
        c.Pen().SetColor(static_cast<TColor>(P));
        c.Pen().SetMode(k.mode);
        c.MoveTo(0, 1);
        c.LineTo(10, 1);  // one-pixel pen: pixel pass
        EXPECT_EQ(c.GetPixel(3, 1), want) << "thin " << k.mode;
        c.Pen().SetWidth(3);
        c.MoveTo(0, 10);
        c.LineTo(15, 10);  // wide pen: through the painter
        EXPECT_EQ(c.GetPixel(7, 10), want) << "wide " << k.mode;
        // The brush of a shape goes through the same operation.
        c.Pen().SetStyle(psClear);
        c.Brush().SetColor(static_cast<TColor>(P));
        c.Rectangle(14, 14, 20, 20);
        EXPECT_EQ(c.GetPixel(16, 16), want) << "fill " << k.mode;
    }
}

TEST_F(CanvasTest, BlockTransfersWithRasterOperations) {
    TImageCanvas src(10, 10);
    src.Brush().SetColor(static_cast<TColor>(0x00F0F0));
    src.FillRect(Rect(0, 0, 10, 10));
    struct Case {
        uint32_t rop;
        TColor want;
    };
    constexpr uint32_t S = 0x00F0F0, D = 0x0F0FF0, P = 0xAA00AA;
    const Case cases[] = {{SRCCOPY, S},
                          {SRCAND, S & D},
                          {SRCPAINT, S | D},
                          {SRCINVERT, S ^ D},
                          {NOTSRCCOPY, ~S & 0xFFFFFF},
                          {MERGEPAINT, (~S | D) & 0xFFFFFF},
                          {MERGECOPY, S & P},
                          {DSTINVERT, ~D & 0xFFFFFF},
                          {PATINVERT, P ^ D},
                          {SRCERASE, S & ~D & 0xFFFFFF},
                          {BLACKNESS, 0},
                          {WHITENESS, 0xFFFFFF}};
    for (const Case& k : cases) {
        TImageCanvas c(10, 10);
        c.Brush().SetColor(static_cast<TColor>(D));
        c.FillRect(Rect(0, 0, 10, 10));
        c.Brush().SetColor(static_cast<TColor>(P));
        c.BitBlt(2, 2, 4, 4, src, 0, 0, k.rop);
        EXPECT_EQ(c.GetPixel(3, 3), k.want) << std::hex << k.rop;
        EXPECT_EQ(c.GetPixel(6, 6), static_cast<TColor>(D)) << std::hex << k.rop;
    }
    TImageCanvas pb(10, 10);
    pb.Brush().SetColor(kRed);
    pb.PatBlt(0, 0, 5, 5, PATCOPY);
    pb.PatBlt(0, 0, 10, 10, DSTINVERT);
    EXPECT_EQ(pb.GetPixel(1, 1), static_cast<TColor>(0xFFFF00));
    EXPECT_EQ(pb.GetPixel(8, 8), kBlack);
}

TEST_F(CanvasTest, HatchBrushesFollowTheBackgroundMode) {
    struct Case {
        TBrushStyle style;
        int perTile;
    };
    const Case cases[] = {{bsHorizontal, 8}, {bsVertical, 8}, {bsFDiagonal, 8},
                          {bsBDiagonal, 8},  {bsCross, 15},   {bsDiagCross, 16}};
    for (const Case& k : cases) {
        TImageCanvas c(16, 16);
        c.Brush().SetColor(kBlue);
        c.Brush().SetStyle(k.style);  // transparent background: gaps keep the white
        c.FillRect(Rect(0, 0, 16, 16));
        EXPECT_EQ(Find(c, kBlue).count, 4 * k.perTile) << k.style;
        EXPECT_EQ(Find(c, kWhite).count, 256 - 4 * k.perTile) << k.style;
    }
    TImageCanvas o(16, 16);
    o.Brush().SetColor(kBlue);
    o.Brush().SetStyle(bsHorizontal);
    o.SetBkMode(OPAQUE);
    o.SetBkColor(kGreen);
    o.FillRect(Rect(0, 0, 16, 16));
    EXPECT_EQ(Find(o, kGreen).count, 256 - 32);
    EXPECT_EQ(o.GetPixel(3, 0), kBlue);
    EXPECT_EQ(o.GetPixel(3, 8), kBlue);
}

// ---- clipping, regions, saved states -------------------------------------------------------
TEST_F(CanvasTest, RegionCombinations) {
    const TRegion a = TRegion::FromRect(Rect(0, 0, 10, 10));
    const TRegion b = TRegion::FromRect(Rect(5, 5, 15, 15));
    auto area = [](const TRegion& r) {
        int n = 0;
        for (const TRect& x : r.Rects()) n += x.Width() * x.Height();
        return n;
    };
    EXPECT_EQ(area(TRegion::Combine(a, b, RGN_AND)), 25);
    EXPECT_EQ(area(TRegion::Combine(a, b, RGN_OR)), 175);
    EXPECT_EQ(area(TRegion::Combine(a, b, RGN_XOR)), 150);
    EXPECT_EQ(area(TRegion::Combine(a, b, RGN_DIFF)), 75);
    EXPECT_EQ(TRegion::Combine(a, b, RGN_AND).Complexity(), SIMPLEREGION);
    EXPECT_EQ(TRegion::Combine(a, b, RGN_OR).Complexity(), COMPLEXREGION);
    EXPECT_EQ(TRegion::Combine(a, a, RGN_DIFF).Complexity(), NULLREGION);
    EXPECT_EQ(TRegion::Combine(a, b, RGN_OR).BoundingRect(), Rect(0, 0, 15, 15));
    const TRegion e = TRegion::FromEllipse(Rect(0, 0, 20, 20));
    EXPECT_TRUE(e.Contains(10, 10));
    EXPECT_FALSE(e.Contains(0, 0));
    const TPoint tri[] = {{0, 0}, {10, 0}, {0, 10}};
    EXPECT_TRUE(TRegion::FromPolygon(tri).Contains(2, 2));
    EXPECT_FALSE(TRegion::FromPolygon(tri).Contains(8, 8));
}

TEST_F(CanvasTest, ClipStackAndSavedStates) {
    TImageCanvas c(30, 30);
    c.Brush().SetColor(kRed);
    const int level = c.SaveDC();
    EXPECT_EQ(level, 1);
    c.IntersectClipRect(Rect(5, 5, 15, 15));
    c.ExcludeClipRect(Rect(5, 5, 10, 10));
    c.SaveDC();
    const TRegion other = TRegion::FromRect(Rect(10, 10, 20, 20));
    c.SelectClipRgn(&other, RGN_XOR);
    c.SetROP2(R2_XORPEN);
    c.SetTextAlign(TA_RIGHT);
    c.FillRect(Rect(0, 0, 30, 30));
    // (5..15)^2 minus (5..10)^2 = 75; xor (10..20)^2 = 75 + 100 - 2*25.
    EXPECT_EQ(Find(c, kRed).count, 125);
    EXPECT_TRUE(c.RestoreDC(-1));
    EXPECT_EQ(c.GetTextAlign(), 0u);
    TRegion clip;
    ASSERT_TRUE(c.GetClipRgn(clip));
    EXPECT_EQ(clip.BoundingRect(), Rect(5, 5, 15, 15));
    EXPECT_TRUE(c.RestoreDC(level));
    EXPECT_FALSE(c.GetClipRgn(clip));
    EXPECT_FALSE(c.RestoreDC(-1));  // nothing left to restore
    EXPECT_FALSE(c.RestoreDC(3));
    c.Brush().SetColor(kBlue);
    c.FillRect(Rect(0, 0, 30, 30));
    EXPECT_EQ(Find(c, kBlue).count, 900);

    // A saved pen comes back with its raster operation.
    TImageCanvas p(10, 10);
    p.SaveDC();
    p.Pen().SetMode(pmNot);
    p.MoveTo(0, 0);
    p.LineTo(5, 0);
    p.RestoreDC(-1);
    p.Pen().SetMode(pmCopy);
    p.MoveTo(0, 2);
    p.LineTo(5, 2);
    EXPECT_EQ(p.GetPixel(1, 0), kBlack);
    EXPECT_EQ(p.GetPixel(1, 2), kBlack);
}

// ---- mapping modes --------------------------------------------------------------------
TEST_F(CanvasTest, MappingModes) {
    TImageCanvas c(200, 200);
    c.SetMapMode(MM_ANISOTROPIC);
    c.SetWindowExt(100, 100);
    c.SetViewportExt(200, -200);
    c.SetViewportOrg(0, 200);
    EXPECT_EQ(c.LPtoDP({10, 10}), (TPoint{20, 180}));
    EXPECT_EQ(c.DPtoLP({20, 180}), (TPoint{10, 10}));
    c.Brush().SetColor(kRed);
    c.FillRect(Rect(0, 0, 50, 50));
    const Box b = Find(c, kRed);
    EXPECT_EQ(b.count, 100 * 100);
    EXPECT_EQ(b.l, 0);
    EXPECT_EQ(b.t, 100);

    TImageCanvas m(100, 100);
    m.SetMapMode(MM_LOMETRIC);  // 0.1 mm, y up, 96 pixels per inch
    EXPECT_EQ(m.LPtoDP({254, -254}), (TPoint{96, 96}));
    m.SetMapMode(MM_HIENGLISH);
    EXPECT_EQ(m.LPtoDP({500, -1000}), (TPoint{48, 96}));

    TImageCanvas iso(100, 100);
    iso.SetMapMode(MM_ISOTROPIC);
    iso.SetWindowExt(100, 100);
    iso.SetViewportExt(200, 100);  // the smaller scale wins on both axes
    EXPECT_EQ(iso.LPtoDP({50, 50}), (TPoint{50, 50}));
    iso.SetMapMode(MM_TEXT);
    iso.SetWindowOrg(10, 20);
    EXPECT_EQ(iso.LPtoDP({10, 20}), (TPoint{0, 0}));
}

// ---- paths ------------------------------------------------------------------------------
// A region selected after the clip was removed and the surface drawn on
// unclipped must clip again (text outlines give a many-rectangle region).
TEST_F(CanvasTest, ClipRegionTakesEffectAgainAfterUnclippedDrawing) {
    TImageCanvas c(60, 40);
    const TRegion twoSquares =
        TRegion::Combine(TRegion::FromRect(Rect(0, 0, 10, 10)), TRegion::FromRect(Rect(20, 20, 30, 30)), RGN_OR);
    c.SelectClipRgn(&twoSquares);
    c.Brush().SetColor(kRed);
    c.FillRect(Rect(0, 0, 60, 40));
    EXPECT_EQ(Find(c, kRed).count, 200);
    c.SelectClipRgn(nullptr);
    c.Brush().SetColor(kColorWhite);
    c.FillRect(Rect(0, 0, 60, 40));
    c.SelectClipRgn(&twoSquares);
    c.Brush().SetColor(kRed);
    c.FillRect(Rect(0, 0, 60, 40));
    EXPECT_EQ(Find(c, kRed).count, 200);
}

TEST_F(CanvasTest, PathsFillStrokeWidenAndClip) {
    TImageCanvas c(40, 40);
    c.Brush().SetColor(kRed);
    c.BeginPath();
    c.MoveTo(0, 0);
    c.LineTo(20, 0);
    c.LineTo(20, 20);
    c.LineTo(0, 20);
    c.CloseFigure();
    c.EndPath();
    EXPECT_EQ(Find(c, kBlack).count, 0);  // recording draws nothing
    c.FillPath();
    EXPECT_EQ(Find(c, kRed).count, 400);

    TImageCanvas w(40, 40);
    w.Brush().SetColor(kRed);
    TLogPen pen;
    pen.Style = PS_GEOMETRIC | PS_ENDCAP_FLAT;
    pen.Width = 6;
    w.SetExtPen(pen);
    w.BeginPath();
    w.MoveTo(5, 20);
    w.LineTo(35, 20);
    w.EndPath();
    w.WidenPath();
    w.FillPath();
    EXPECT_EQ(Find(w, kRed).count, 30 * 6);

    TImageCanvas k(40, 40);
    k.BeginPath();
    k.Rectangle(10, 10, 21, 21);
    k.EndPath();
    EXPECT_NE(k.SelectClipPath(RGN_COPY), RGN_ERROR);
    k.Brush().SetColor(kBlue);
    k.FillRect(Rect(0, 0, 40, 40));
    EXPECT_EQ(Find(k, kBlue).count, 100);
}

// ---- text -------------------------------------------------------------------------------
Box InkOf(const TImageCanvas& c) { return Find(c, kWhite, true); }

TEST_F(CanvasTest, TextAlignmentFlags) {
    TImageCanvas probe(10, 10);
    probe.Font().SetName("Arial");
    probe.Font().SetHeight(-20);
    const TSize ext = probe.TextExtent("HHHH");
    const TTextMetric tm = probe.TextMetrics();
    ASSERT_GT(ext.cx, 30);
    struct Case {
        unsigned align;
        int x0, x1;
        int yTop, yBottom;
    };
    // Expected ink bounds around the reference point (200, 100); tolerance 2 pixels.
    const int cx = 200, cy = 100;
    const int capTop = tm.Ascent - 15;  // cap height of a 20-pixel Liberation Sans is 14..15
    const Case cases[] = {{TA_LEFT | TA_TOP, cx, cx + ext.cx, cy + capTop, cy + tm.Ascent},
                          {TA_RIGHT | TA_TOP, cx - ext.cx, cx, cy + capTop, cy + tm.Ascent},
                          {TA_CENTER | TA_BASELINE, cx - ext.cx / 2, cx + ext.cx / 2, cy - 15, cy},
                          {TA_LEFT | TA_BOTTOM, cx, cx + ext.cx, cy - tm.Descent - 15, cy - tm.Descent}};
    for (const Case& k : cases) {
        TImageCanvas c(400, 200);
        c.Font().SetName("Arial");
        c.Font().SetHeight(-20);
        c.Brush().SetStyle(bsClear);
        c.SetTextAlign(k.align);
        c.TextOut(cx, cy, "HHHH");
        const Box ink = InkOf(c);
        EXPECT_NEAR(ink.l, k.x0, 3) << k.align;
        EXPECT_NEAR(ink.r + 1, k.x1, 3) << k.align;
        EXPECT_NEAR(ink.t, k.yTop, 2) << k.align;
        EXPECT_NEAR(ink.b + 1, k.yBottom, 2) << k.align;
    }
}

TEST_F(CanvasTest, TextBackgroundAndUpdateCp) {
    TImageCanvas c(300, 60);
    c.Font().SetName("Arial");
    c.Font().SetHeight(-16);
    c.Brush().SetColor(kGreen);  // solid brush: opaque cell in the brush colour
    c.TextOut(10, 10, "Ab");
    const TSize ext = c.TextExtent("Ab");
    const Box bg = Find(c, kGreen);
    EXPECT_EQ(bg.l, 10);
    EXPECT_EQ(bg.t, 10);
    EXPECT_NEAR(bg.r + 1 - 10, ext.cx, 1);
    EXPECT_NEAR(bg.b + 1 - 10, ext.cy, 1);
    EXPECT_EQ(c.GetPenPos(), (TPoint{10 + ext.cx, 10}));

    TImageCanvas t(300, 60);
    t.Font().SetName("Arial");
    t.Brush().SetStyle(bsClear);
    t.TextOut(10, 10, "Ab");
    EXPECT_EQ(Find(t, kGreen).count, 0);

    TImageCanvas u(300, 60);
    u.Font().SetName("Arial");
    u.SetTextAlign(TA_UPDATECP);
    u.MoveTo(5, 5);
    u.TextOut(100, 40, "Ab");  // the reference is the current position, which moves on
    EXPECT_NEAR(u.GetPenPos().X, 5 + u.TextExtent("Ab").cx, 1);
    EXPECT_LT(InkOf(u).b, 30);
}

TEST_F(CanvasTest, InterCharacterSpacingWidensText) {
    TImageCanvas c(10, 10);
    c.Font().SetName("Arial");
    c.Font().SetHeight(-16);
    const int plain = c.TextWidth("abcd");
    c.SetTextCharacterExtra(3);
    EXPECT_NEAR(c.TextWidth("abcd"), plain + 12, 1);
    EXPECT_GT(c.TextWidth("WWWW"), c.TextWidth("iiii"));
    EXPECT_GT(c.TextHeight("x"), 16);
}

// A canvas going back and forth between more fonts than it keeps widths
// for measures every text in every font as a canvas that only ever had
// that font does; the fonts differ in the settings that change widths.
TEST_F(CanvasTest, TextWidthsFollowTheFontWhenFontsAlternate) {
    struct FontCase {
        int Height;
        bool Bold;
        bool Italic;
        int Extra;  // character extra
    };
    const FontCase fonts[] = {{-12, false, false, 0}, {-20, false, false, 0}, {-12, true, false, 0},
                              {-12, false, true, 0},   {-12, false, false, 2}, {-31, true, true, 1}};
    const char* texts[] = {"0", "250", "1000", "Width", "W i W i"};
    auto apply = [](TCanvas& c, const FontCase& f) {
        c.Font().SetName("Arial");
        c.Font().SetHeight(f.Height);
        TFontStyles style;
        if (f.Bold) style.Include(fsBold);
        if (f.Italic) style.Include(fsItalic);
        c.Font().SetStyle(style);
        c.SetTextCharacterExtra(f.Extra);
    };
    std::vector<std::vector<int>> alone;  // [font][text]
    for (const FontCase& f : fonts) {
        alone.emplace_back();
        for (const char* t : texts) {
            TImageCanvas fresh(10, 10);
            apply(fresh, f);
            alone.back().push_back(fresh.TextWidth(t));
        }
    }
    // The widths differ between the fonts, so a mix-up shows.
    ASSERT_NE(alone[0][3], alone[1][3]);
    ASSERT_NE(alone[0][3], alone[2][3]);
    ASSERT_NE(alone[0][3], alone[4][3]);
    TImageCanvas c(10, 10);
    for (int round = 0; round < 3; ++round)
        for (size_t k = 0; k < std::size(fonts); ++k) {
            const size_t f = round == 1 ? std::size(fonts) - 1 - k : (k * 5) % std::size(fonts);
            apply(c, fonts[f]);
            for (size_t t = 0; t < std::size(texts); ++t)
                EXPECT_EQ(c.TextWidth(texts[t]), alone[f][t]) << "font " << f << " text " << texts[t];
        }
}

TEST_F(CanvasTest, RotatedTextRunsAlongItsEscapement) {
    // 90 degrees: the baseline runs upwards from the reference point, the
    // glyphs stand to its left (ascent side). Tolerance: 2 pixels.
    TImageCanvas c(200, 200);
    TLogFont lf = c.LogFontOf(c.Font());
    lf.FaceName = "Arial";
    lf.Height = -20;
    lf.Escapement = lf.Orientation = 900;
    c.SetLogFont(lf);
    c.Brush().SetStyle(bsClear);
    c.SetTextAlign(TA_LEFT | TA_BASELINE);
    const int width = c.TextWidth("HHHH");
    c.TextOut(100, 150, "HHHH");
    const Box ink = InkOf(c);
    EXPECT_NEAR(ink.b + 1, 150, 3);
    EXPECT_NEAR(ink.t, 150 - width, 3);
    EXPECT_NEAR(ink.r + 1, 100, 2);
    EXPECT_NEAR(ink.l, 100 - 15, 2);

    // 45 degrees: the ink centre lies on the 45-degree line from the reference.
    TImageCanvas d(200, 200);
    lf.Escapement = lf.Orientation = 450;
    d.SetLogFont(lf);
    d.Brush().SetStyle(bsClear);
    d.SetTextAlign(TA_LEFT | TA_BASELINE);
    d.TextOut(50, 150, "HHHHHH");
    const Box k = InkOf(d);
    const double mx = (k.l + k.r) / 2.0 - 50, my = 150 - (k.t + k.b) / 2.0;
    EXPECT_NEAR(std::atan2(my, mx) * 180 / M_PI, 45 + 7, 6);  // glyph height lifts the centre off the baseline
}

// ---- pixels, pictures, copies ----------------------------------------------------------------
class TPixelGraphic : public TGraphic {
public:
    TPixelGraphic() : pixels(4 * 2, 0xFF0000FFu) { pixels[0] = 0xFFFF0000u; }
    bool Empty() const override { return false; }
    int GetWidth() const override { return 4; }
    int GetHeight() const override { return 2; }
    void Draw(TCanvas& canvas, const TRect& rect) const override {
        TDibView v{4, 2, 16, reinterpret_cast<const uint8_t*>(pixels.data())};
        canvas.StretchDIBits(rect, Rect(0, 0, 4, 2), v);
    }
    std::vector<uint32_t> pixels;
};

TEST_F(CanvasTest, PixelsDrawAndCopyRect) {
    TImageCanvas c(20, 20);
    c.SetPixel(3, 4, kRed);
    EXPECT_EQ(c.GetPixel(3, 4), kRed);
    EXPECT_EQ(c.GetPixel(-1, 4), CLR_INVALID);
    EXPECT_EQ(c.GetPixel(20, 0), CLR_INVALID);

    TPixelGraphic g;
    c.Draw(10, 10, g);
    EXPECT_EQ(c.GetPixel(10, 10), kRed);
    EXPECT_EQ(c.GetPixel(11, 10), kBlue);
    EXPECT_EQ(c.GetPixel(14, 10), kWhite);
    c.StretchDraw(Rect(0, 10, 8, 14), g);
    EXPECT_EQ(Find(c, kRed).count, 1 + 1 + 4);
    EXPECT_EQ(c.GetPixel(2, 13), kBlue);

    TImageCanvas d(20, 20);
    d.CopyRect(Rect(0, 0, 10, 10), c, Rect(10, 10, 20, 20));
    EXPECT_EQ(d.GetPixel(0, 0), kRed);
    EXPECT_EQ(d.GetPixel(1, 1), kBlue);
}

// ---- settings objects --------------------------------------------------------------------
TEST(GraphicsObjects, ChangeNotificationAndAssign) {
    TPen pen;
    int changes = 0;
    pen.OnChange = [&](TObject&) { ++changes; };
    pen.SetColor(kRed);
    pen.SetColor(kRed);  // same value: no notification
    pen.SetWidth(3);
    pen.SetMode(pmXor);
    pen.SetStyle(psDash);
    EXPECT_EQ(changes, 4);
    TPen copy;
    copy.Assign(pen);
    EXPECT_EQ(copy.GetColor(), kRed);
    EXPECT_EQ(copy.GetWidth(), 3);
    EXPECT_EQ(copy.GetMode(), pmXor);
    EXPECT_EQ(copy.GetStyle(), psDash);
    TBrush brush;
    EXPECT_THROW(brush.Assign(pen), EConvertError);
    brush.SetStyle(bsClear);
    brush.SetColor(kRed);  // a colour makes a cleared brush solid
    EXPECT_EQ(brush.GetStyle(), bsSolid);

    TFont f;
    EXPECT_EQ(f.GetSize(), 8);
    f.SetSize(12);
    EXPECT_EQ(f.GetHeight(), -16);
    TFont printerFont;
    printerFont.PixelsPerInch = 600;
    printerFont.Assign(f);  // the point size carries over
    EXPECT_EQ(printerFont.GetSize(), 12);
    EXPECT_EQ(printerFont.GetHeight(), -100);
    EXPECT_EQ(PenModeToROP2(pmNotXor), R2_NOTXORPEN);
    EXPECT_EQ(PenModeToROP2(pmMergePenNot), R2_MERGEPENNOT);
}

TEST(GraphicsObjects, PublishedPropertiesAndDefaults) {
    TPen pen;
    std::vector<std::string> names;
    for (const TPropInfo* p : pen.ClassInfo().Props()) names.push_back(p->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Color", "Mode", "Style", "Width"}));
    EXPECT_EQ(GetEnumProp(pen, "Mode"), "pmCopy");
    SetEnumProp(pen, "Style", "psDashDot");
    EXPECT_EQ(pen.GetStyle(), psDashDot);

    TBrush brush;
    EXPECT_EQ(GetOrdProp(brush, "Color"), 0xFFFFFF);
    EXPECT_EQ(GetEnumProp(brush, "Style"), "bsSolid");

    TFont font;
    names.clear();
    for (const TPropInfo* p : font.ClassInfo().Props()) names.push_back(p->Name);
    EXPECT_EQ(
        names,
        (std::vector<std::string>{"Charset", "Color", "Height", "Name", "Orientation", "Pitch", "Size", "Style"}));
    SetSetProp(font, "Style", "[fsBold,fsItalic]");
    EXPECT_TRUE(font.GetStyle().Contains(fsItalic));
    EXPECT_EQ(GetOrdProp(font, "Charset"), 1);
    EXPECT_EQ(GetOrdProp(font, "Color"), static_cast<int64_t>(kColorWindowText));
    const TPropInfo* size = font.ClassInfo().FindProp("Size");
    ASSERT_NE(size, nullptr);
    EXPECT_FALSE(size->IsStored(font));  // the height carries the size on the stream
}

}  // namespace
}  // namespace qmx
