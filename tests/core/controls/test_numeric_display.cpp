#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/controls/numeric_display.h"

namespace qmx {
namespace {

TEST(DisplayRounding, HalfAwayFromZero) {
    struct Case {
        int N;
        double X, R;
    };
    for (const Case& c :
         {Case{1, 2.25, 2.3}, Case{1, -2.25, -2.3}, Case{1, 2.04, 2.0}, Case{0, 2.5, 3.0}, Case{0, -0.5, -1.0},
          Case{0, 3.5, 4.0}, Case{2, 1.005, 1.0},  // 100.49999... in binary, as is 12.34565
          Case{3, 0.0, 0.0}, Case{4, 12.34565, 12.3456}}) {
        SCOPED_TRACE(c.X);
        EXPECT_DOUBLE_EQ(RoundToPrecision(c.N, c.X), c.R);
    }
}

TEST(Display, RepaintsOnlyWhenTheRoundedValueChanges) {
    TDisplayLogic d('.');
    ASSERT_TRUE(d.SetPrecision(1));
    EXPECT_TRUE(d.SetValue(2));
    EXPECT_FALSE(d.SetValue(2.04));
    EXPECT_DOUBLE_EQ(d.Value(), 2.0);
    EXPECT_TRUE(d.SetValue(2.25));
    EXPECT_EQ(d.Text(), "2.3");
    EXPECT_TRUE(d.SetValue(-2.25));
    EXPECT_EQ(d.Text(), "-2.3");
    EXPECT_FALSE(d.SetPrecision(15));
    EXPECT_FALSE(d.SetPrecision(-1));
    EXPECT_EQ(d.Precision(), 1);
}

TEST(Display, TextTable) {
    struct Case {
        double V;
        int P;
        char Sep;
        bool Angle;
        const char* Text;
    };
    for (const Case& c : {
             Case{2.3, 1, '.', false, "2.3"},
             Case{1234.5678, 2, '.', false, "1234.57"},
             Case{1234.5678, 3, ',', false, "1234,568"},
             Case{-0.5, 0, '.', false, "-1"},
             Case{65.5, 1, '.', true, " 0\xC2\xB0  1'  5.5\""},
             Case{-65.5, 1, '.', true, "-0\xC2\xB0  1'  5.5\""},
             Case{65.5, 1, ',', true, " 0\xC2\xB0  1'  5,5\""},
             Case{3661, 0, '.', true, " 1\xC2\xB0  1'  1\""},
             Case{3599.5, 1, '.', true,
                  " 0\xC2\xB0"
                  "59'59.5\""},
             Case{7322.25, 2, '.', true, " 2\xC2\xB0  2'  2.25\""},
             // Under one second an angle keeps its sign (earlier versions took
             // it from the whole seconds and showed -0.25" as 0.25").
             Case{-0.25, 2, '.', true, "-0\xC2\xB0  0'  0.25\""},
             Case{-0.004, 2, '.', true, " 0\xC2\xB0  0'  0.00\""},  // shows as zero: no sign
             Case{36000 + 600 + 10.5, 1, '.', true,
                  " 10\xC2\xB0"
                  "10'10.5\""},
             // Degrees are held in 16 bits.
             Case{65536.0 * 3600 + 3600, 0, '.', true, " 1\xC2\xB0  0'  0\""},
         }) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(DisplayText(c.V, c.P, c.Sep, c.Angle), c.Text);
    }
}

// What a display shows: the value rounded to its decimals before the angle
// is split, so the seconds carry into minutes and degrees instead of
// reading 60.
TEST(Display, AngleTextRoundsBeforeItSplits) {
    struct Case {
        double V;
        int P;
        const char* Text;
    };
    for (const Case& c : {
             Case{59.5, 0, " 0\xC2\xB0  1'  0\""},
             Case{59.49, 0, " 0\xC2\xB0  0'59\""},
             Case{-59.5, 0, "-0\xC2\xB0  1'  0\""},
             Case{-59.49, 0, "-0\xC2\xB0  0'59\""},
             Case{119.5, 0, " 0\xC2\xB0  2'  0\""},
             Case{59.9951, 2, " 0\xC2\xB0  1'  0.00\""},
             Case{59.9949, 2, " 0\xC2\xB0  0'59.99\""},
             Case{3599.9951, 2, " 1\xC2\xB0  0'  0.00\""},
             Case{-3599.9951, 2, "-1\xC2\xB0  0'  0.00\""},
             Case{-0.25, 2, "-0\xC2\xB0  0'  0.25\""},
             Case{-0.004, 2, " 0\xC2\xB0  0'  0.00\""},
             Case{1296000, 2, " 360\xC2\xB0  0'  0.00\""},
             Case{-1234567.891, 2,
                  "-342\xC2\xB0"
                  "56'  7.89\""},
             // Plain numbers round the same way.
             Case{-0.004, 2, nullptr},
         }) {
        SCOPED_TRACE(c.V);
        if (!c.Text) {
            EXPECT_EQ(RoundedDisplayText(c.V, c.P, '.', false), "0.00");
            continue;
        }
        EXPECT_EQ(RoundedDisplayText(c.V, c.P, '.', true), c.Text);
        // The display itself shows the same.
        TDisplayLogic d('.');
        d.SetPrecision(c.P);
        d.SetAngle(true);
        d.SetValue(c.V);
        EXPECT_EQ(d.Text(), c.Text);
    }
}

// Text width 5 px per point of font size, height = size.
std::pair<int, int> Measure(int size) { return {5 * size, size}; }

TEST(Display, FontShrinksInTenthsOfTheStartingSize) {
    // 100 px at 20 pt into 80 px: 18 (90 px), then 16 (80 px) fits.
    TDisplayFit f = FitDisplayText(20, 80, 30, Measure);
    EXPECT_EQ(f.FontSize, 16);
    EXPECT_EQ(f.X, 0);
    EXPECT_EQ(f.Y, (30 - 16) / 2);
    // Fits at once: right-aligned.
    f = FitDisplayText(10, 80, 12, Measure);
    EXPECT_EQ(f.FontSize, 10);
    EXPECT_EQ(f.X, 30);
    EXPECT_EQ(f.Y, 1);
    // Never fits: the loop ends with the first size below half the start and
    // the text is cut on the left.
    f = FitDisplayText(20, 10, 30, Measure);
    EXPECT_EQ(f.FontSize, 8);
    EXPECT_EQ(f.X, 10 - 40);
}

TEST(Gradient, ColourTable) {
    constexpr TColor green = 0x008000, yellow = 0x00FFFF, red = 0x0000FF;
    EXPECT_EQ(GradientColor(green, yellow, 1, 5), green);
    EXPECT_EQ(GradientColor(green, yellow, 5, 5), yellow);
    // red 255/4 = 63.75 → 64, green 128 + 127/4 = 159.75 → 160.
    EXPECT_EQ(GradientColor(green, yellow, 2, 5), 0x00A040);
    // yellow → red, middle: green 255 + (−127.5 → −128, away from zero) = 127.
    EXPECT_EQ(GradientColor(yellow, red, 3, 5), 0x007FFF);
    // Halves go away from zero both ways.
    EXPECT_EQ(GradientColor(0x000000, 0x000001, 2, 3), 0x000001);
    EXPECT_EQ(GradientColor(0x000001, 0x000000, 2, 3), 0x000000);
    EXPECT_EQ(GradientColor(green, red, 1, 1), green);
    for (int bad : {0, 6}) {
        try {
            GradientColor(green, red, bad, 5);
            ADD_FAILURE() << bad;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "ColorIndex can't be less than 1 or greater than 5");
        }
    }
}

TEST(Gradient, RunByDirectionAndStyle) {
    constexpr TColor c1 = 0x008000, c2 = 0x00FFFF, c3 = 0x0000FF;
    using D = TProgressDirection;
    using S = TBarColorStyle;
    auto run = GradientRun(10, D::pdLeftToRight, S::cs3Colors, c1, c2, c3);
    ASSERT_EQ(run.size(), 10u);
    EXPECT_EQ(run[0], c1);
    EXPECT_EQ(run[4], c2);  // the visible half at 50 % ends in BarColor2
    EXPECT_EQ(run[5], c2);
    EXPECT_EQ(run[9], c3);
    run = GradientRun(10, D::pdRightToLeft, S::cs3Colors, c1, c2, c3);
    EXPECT_EQ(run[0], c3);
    EXPECT_EQ(run[9], c1);
    run = GradientRun(9, D::pdBottomToTop, S::cs2Colors, c1, c2, c3);
    EXPECT_EQ(run[0], c2);
    EXPECT_EQ(run[8], c1);
    run = GradientRun(9, D::pdTopToBottom, S::cs2Colors, c1, c2, c3);
    EXPECT_EQ(run[0], c1);
    EXPECT_EQ(run[8], c2);
    // Two pixels, three colours: one-line segments in their start colours.
    EXPECT_EQ(GradientRun(2, D::pdLeftToRight, S::cs3Colors, c1, c2, c3), (std::vector<TColor>{c1, c2}));
    EXPECT_EQ(GradientRun(1, D::pdLeftToRight, S::cs3Colors, c1, c2, c3),
              (std::vector<TColor>{c2}));  // first segment empty
    EXPECT_EQ(GradientRun(3, D::pdLeftToRight, S::cs1Color, c1, c2, c3), (std::vector<TColor>(3, c1)));
    EXPECT_TRUE(GradientRun(0, D::pdLeftToRight, S::cs3Colors, c1, c2, c3).empty());
}

TEST(Progress, FilledPartAndText) {
    struct Case {
        int Min, Max, Pos;
        bool Percent;
        TProgressDirection Dir;
        int W, H;
        TBarRect Unfilled;
        int Number;
    };
    using D = TProgressDirection;
    for (const Case& c : {
             // Min = Max: empty bar, text 0.
             Case{50, 50, 50, false, D::pdLeftToRight, 200, 20, {1, 1, 199, 19}, 0},
             // Beyond the ends.
             Case{0, 100, 150, false, D::pdLeftToRight, 200, 20, {199, 1, 199, 19}, 100},
             Case{0, 100, -5, false, D::pdLeftToRight, 200, 20, {1, 1, 199, 19}, 0},
             // A quarter: 49.5 of 198 px rounds to the even 50.
             Case{0, 200, 50, true, D::pdLeftToRight, 200, 20, {51, 1, 199, 19}, 25},
             Case{0, 200, 50, false, D::pdRightToLeft, 200, 20, {1, 1, 149, 19}, 50},
             Case{0, 100, 50, false, D::pdTopToBottom, 200, 20, {1, 10, 199, 19}, 50},
             Case{0, 100, 50, false, D::pdBottomToTop, 200, 20, {1, 1, 199, 10}, 50},
             // 2.5 of 10 px rounds to the even 2.
             Case{0, 100, 25, true, D::pdLeftToRight, 12, 20, {3, 1, 11, 19}, 25},
             Case{10, 20, 15, true, D::pdLeftToRight, 12, 20, {6, 1, 11, 19}, 50},
         }) {
        SCOPED_TRACE(testing::Message() << c.Min << ".." << c.Max << " @" << c.Pos);
        TProgressGeometry g;
        g.Min = c.Min;
        g.Max = c.Max;
        g.Position = c.Pos;
        g.Width = c.W;
        g.Height = c.H;
        g.Direction = c.Dir;
        EXPECT_EQ(ProgressUnfilledRect(g), c.Unfilled);
        EXPECT_EQ(ProgressNumber(c.Min, c.Max, c.Pos, c.Percent), c.Number);
    }
    TProgressGeometry noBorder;
    noBorder.ShowBorder = false;
    noBorder.Position = 50;
    EXPECT_EQ(ProgressUnfilledRect(noBorder), (TBarRect{100, 0, 200, 20}));
    EXPECT_EQ(ProgressText("<", ProgressNumber(5, 5, 7, true), "%"), "<0%");
}

}  // namespace
}  // namespace qmx
