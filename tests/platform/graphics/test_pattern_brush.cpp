// Pattern brushes from bitmaps: the pattern's pixels tile every fill from
// the device origin.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "test_util/gui_test_env.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace qmx {
namespace {

class PatternBrushTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiSession();
        // An asymmetric 8 x 8 pattern, so a shifted or mirrored tiling shows.
        pattern_.SetSize(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) pattern_.SetPixel(x, y, Expected(x, y));
    }
    static TColor Expected(int x, int y) {
        if (x == 0 && y == 0) return RGB(255, 0, 0);
        if (x == 7 && y == 1) return RGB(0, 255, 0);
        return (x + 2 * y) % 5 == 0 ? RGB(0, 0, 255) : RGB(10 * x, 20 * y, 100);
    }
    static TColor At(const TDibView& d, int x, int y) {
        const uint32_t p = d.Row(y)[x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Every pixel inside r shows the pattern tiled from (0,0); outside stays white.
    static void ExpectTiled(const TImageCanvas& c, const TRect& r) {
        const TDibView d = c.Dib();
        int wrong = 0;
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x) {
                const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                const TColor want = inside ? Expected(x % 8, y % 8) : kColorWhite;
                if (At(d, x, y) != want && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << At(d, x, y) << " not " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
    TBitmap pattern_;
};

TEST_F(PatternBrushTest, FillRectTilesThePatternFromTheDeviceOrigin) {
    TImageCanvas c(32, 32);
    c.Brush().SetColor(RGB(1, 2, 3));  // the colour is not used while a pattern is set
    c.Brush().SetBitmap(&pattern_);
    const TRect r = Rect(3, 5, 27, 29);
    c.FillRect(r);
    ExpectTiled(c, r);
}

TEST_F(PatternBrushTest, ShapesFillWithThePattern) {
    TImageCanvas c(40, 40);
    c.Pen().SetStyle(psClear);
    c.Brush().SetBitmap(&pattern_);
    // A rectangle with no pen fills up to but excluding its right and bottom edge.
    c.Rectangle(Rect(4, 4, 36, 20));
    ExpectTiled(c, Rect(4, 4, 35, 19));
}

TEST_F(PatternBrushTest, PatBltAppliesThePatternWithTheRasterOperation) {
    TImageCanvas c(16, 16);
    c.Brush().SetBitmap(&pattern_);
    c.PatBlt(0, 0, 16, 16, PATINVERT);  // white XOR pattern
    const TDibView d = c.Dib();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(At(d, x, y), Expected(x % 8, y % 8) ^ 0xFFFFFF) << x << "," << y;
}

TEST_F(PatternBrushTest, PaletteBitmapsGiveTheirColoursAndEmptyOnesTheBrushColour) {
    TBitmap mono(8, 8, pf1bit);  // white
    for (int i = 0; i < 8; ++i) mono.SetPixel(i, i, kColorBlack);
    TImageCanvas c(16, 16);
    c.Brush().SetBitmap(&mono);
    c.FillRect(Rect(0, 0, 16, 16));
    const TDibView d = c.Dib();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(At(d, x, y), x % 8 == y % 8 ? kColorBlack : kColorWhite) << x << "," << y;

    TBitmap empty;
    TImageCanvas e(4, 4);
    e.Brush().SetColor(RGB(0, 128, 0));
    e.Brush().SetBitmap(&empty);
    e.FillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(e.CountPixels(RGB(0, 128, 0)), 16);
}

TEST_F(PatternBrushTest, PatternDrawnOnItsOwnCanvasIsSeenByTheBrush) {
    // Pixels drawn through the pattern bitmap's canvas reach the brush.
    TBitmap pat(8, 8);
    pat.Canvas().Brush().SetColor(RGB(200, 0, 0));
    pat.Canvas().FillRect(Rect(0, 0, 4, 8));
    TImageCanvas c(16, 8);
    c.Brush().SetBitmap(&pat);
    c.FillRect(Rect(0, 0, 16, 8));
    EXPECT_EQ(c.CountPixels(RGB(200, 0, 0)), 64);
    EXPECT_EQ(c.CountPixels(kColorWhite), 64);
}

}  // namespace
}  // namespace qmx
