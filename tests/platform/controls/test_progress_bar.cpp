// The progress bar: a normal bar fills in proportion to its position, a
// marquee runs a block through the bar whatever the position, on its timer.
#include <gtest/gtest.h>

#include "platform/controls/comctrls.h"
#include "platform/controls/forms.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

struct ProgressBar : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    TProgressBar bar{nullptr};
    void SetUp() override { bar.SetBounds(0, 0, 102, 10); }  // 100 pixels inside the frame
    // Columns of the bar's inside drawn in the bar colour, on row 5.
    int ColouredColumns() {
        TBitmap b;
        b.SetSize(102, 10);
        bar.PaintTo(b.Canvas());
        int n = 0;
        for (int x = 1; x < 101; ++x)
            if ((b.GetPixel(x, 5) & 0xFFFFFF) == (bar.BarColor & 0xFFFFFF)) ++n;
        return n;
    }
};

TEST_F(ProgressBar, NormalFillsInProportion) {
    struct TCase {
        int min, max, position, filled;
    };
    const TCase cases[] = {
        {0, 10, 0, 0},
        {0, 10, 3, 30},
        {0, 10, 10, 100},
        {0, 10, 25, 100},  // kept at Max
        {0, 10, -4, 0},
        {5, 15, 10, 50},
        {7, 7, 7, 0},  // no range: nothing
        {-2147483647, 2147483647, 0, 50},  // no overflow in the range
    };
    for (const TCase& c : cases) {
        bar.SetMin(c.min);
        bar.SetMax(c.max);
        bar.SetPosition(c.position);
        EXPECT_EQ(bar.FilledWidth(), c.filled) << c.min << ".." << c.max << " at " << c.position;
        EXPECT_EQ(ColouredColumns(), c.filled);
    }
}

TEST_F(ProgressBar, MarqueeRunsWhateverThePosition) {
    bar.SetMax(10);
    bar.SetPosition(10);
    bar.SetStyle(pbstMarquee);
    EXPECT_TRUE(bar.MarqueeRunning());
    EXPECT_EQ(bar.GetPosition(), 10);  // still kept
    EXPECT_EQ(ColouredColumns(), 25);  // a quarter, at the left edge
    const int start = bar.MarqueeOffset();
    bar.AdvanceMarquee();
    EXPECT_GT(bar.MarqueeOffset(), start);
    // It leaves on the right and comes in again from the left.
    for (int i = 0; i < 40; ++i) bar.AdvanceMarquee();
    EXPECT_LT(bar.MarqueeOffset(), 100);
    bool wrapped = false;
    for (int i = 0; i < 40 && !wrapped; ++i) {
        bar.AdvanceMarquee();
        wrapped = bar.MarqueeOffset() < 0;
    }
    EXPECT_TRUE(wrapped);
    bar.SetStyle(pbstNormal);
    EXPECT_FALSE(bar.MarqueeRunning());
    EXPECT_EQ(ColouredColumns(), 100);
}

TEST_F(ProgressBar, TinyBarDrawsNoBlock) {
    bar.SetBounds(0, 0, 2, 2);
    bar.SetStyle(pbstMarquee);
    bar.AdvanceMarquee();
    TBitmap b;
    b.SetSize(2, 2);
    EXPECT_NO_THROW(bar.PaintTo(b.Canvas()));
    EXPECT_EQ(bar.FilledWidth(), 0);
}

}  // namespace
}  // namespace qmx
