// The measuring bar on a chart of plain pixels: when it draws, what it puts
// back, how a release zooms, and which chart menu a right click opens.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/main_pages.h"
#include "core/main_state.h"
#include "modes/shell/measuring_bar.h"

namespace qmx {
namespace {

// A chart of width x height pixels (each an int), plot area (20, 10)-(180,
// 90). Drawing writes marks into the pixels; texts are 6 pixels a character
// and 10 high; axis texts are the pixel as a number.
class TPixelChart : public IBarChart {
public:
    enum : int { kBox = 1, kText = 2, kLine = 3 };
    explicit TPixelChart(std::string name, int width = 200, int height = 100)
        : name_(std::move(name)), w_(width), h_(height), pixels_(static_cast<size_t>(width) * height) {
        for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = 100 + static_cast<int>(i % 97);
    }
    struct TSaved : TBarBackground {
        int X, Y, W, H;
        std::vector<int> Pixels;
    };
    std::string Name() const override { return name_; }
    int Width() const override { return w_; }
    int Height() const override { return h_; }
    TPlotBox PlotArea() const override { return Plot; }
    std::string BottomAxisTextAt(int x) override { return std::to_string(x); }
    std::string LeftAxisTextAt(int y) override { return std::to_string(y); }
    int TextWidth(const std::string& t) override { return 6 * static_cast<int>(t.size()); }
    int TextHeight(const std::string&) override { return 10; }
    std::unique_ptr<TBarBackground> Save(int x, int y, int w, int h) override {
        if (FailSaves) throw std::runtime_error("no canvas");
        auto s = std::make_unique<TSaved>();
        s->X = x, s->Y = y, s->W = w, s->H = h;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) s->Pixels.push_back(At(i, j));
        return s;
    }
    void Restore(const TBarBackground& saved, int x, int y) override {
        const auto& s = dynamic_cast<const TSaved&>(saved);
        EXPECT_EQ(s.X, x);
        EXPECT_EQ(s.Y, y);
        size_t k = 0;
        for (int j = y; j < y + s.H; ++j)
            for (int i = x; i < x + s.W; ++i) Set(i, j, s.Pixels[k++]);
        ++Restores;
    }
    void DrawBox(const TPlotBox& r) override {
        Boxes.push_back(r);
        for (int j = r.Top; j < r.Bottom; ++j)
            for (int i = r.Left; i < r.Right; ++i) Set(i, j, kBox);
    }
    void DrawText(int x, int y, const std::string& t) override {
        Texts.push_back(std::to_string(x) + "," + std::to_string(y) + " " + t);
        Set(x, y, kText);
    }
    void DrawCrossLine(int x0, int y0, int x1, int y1) override {
        Lines.push_back({x0, y0, x1, y1});
        for (int j = y0; j <= y1; ++j)
            for (int i = x0; i <= x1; ++i) Set(i, j, kLine);
    }
    void Repaint() override {
        ++Repaints;
        *this = TPixelChart(name_, w_, h_, Repaints, Zooms);
    }
    void ZoomToRect(const TPlotBox& r) override { Zooms.push_back("zoom " + Str(r)); }
    void UndoZoom() override { Zooms.push_back("undo"); }

    static std::string Str(const TPlotBox& r) {
        return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
            std::to_string(r.Bottom);
    }
    int At(int x, int y) const { return x < 0 || y < 0 || x >= w_ || y >= h_ ? -1 : pixels_[y * w_ + x]; }
    const std::vector<int>& Pixels() const { return pixels_; }
    void ClearRecords() {
        Boxes.clear();
        Texts.clear();
        Lines.clear();
    }

    TPlotBox Plot{20, 10, 180, 90};
    bool FailSaves = false;
    int Restores = 0, Repaints = 0;
    std::vector<TPlotBox> Boxes;
    std::vector<std::string> Texts;
    std::vector<TPlotBox> Lines;
    std::vector<std::string> Zooms;

private:
    TPixelChart(std::string name, int w, int h, int repaints, std::vector<std::string> zooms)
        : TPixelChart(name, w, h) {
        Repaints = repaints;
        Zooms = std::move(zooms);
    }
    void Set(int x, int y, int v) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) pixels_[y * w_ + x] = v;
    }
    std::string name_;
    int w_, h_;
    std::vector<int> pixels_;
};

struct MeasuringBar : ::testing::Test {
    TMainFields fields;
    TMeasuringBar bar{fields};
    TPixelChart a{"VelocityChart"}, b{"OtherChart"};
    void SetUp() override { fields.WindowActive = true; }
    // Moves until the skip count is used up (the move that draws included).
    void MoveUntilDrawn(TPixelChart& c, int x, int y) {
        for (int i = 0; i < 10 && c.Lines.empty(); ++i) bar.MouseMove(c, x, y, false);
        ASSERT_FALSE(c.Lines.empty());
    }
};

// Three moves are skipped, the fourth draws the cross clamped into the plot
// area and the box at the plot's top right with the axis texts.
TEST_F(MeasuringBar, DrawsAfterThreeSkippedMovesClampedIntoThePlot) {
    for (int i = 0; i < 3; ++i) {
        bar.MouseMove(a, 5, 50, false);
        EXPECT_TRUE(a.Lines.empty());
    }
    EXPECT_EQ(bar.SkipMoves, 0);
    bar.MouseMove(a, 5, 50, false);
    EXPECT_EQ(bar.Chart(), &a);
    ASSERT_EQ(a.Lines.size(), 2u);
    EXPECT_EQ(a.Lines[0], (TPlotBox{20, 50, 180, 50}));
    EXPECT_EQ(a.Lines[1], (TPlotBox{20, 10, 20, 90}));
    // "X = 20" and "Y = 50": 6 characters, + "XXXX" = 60 wide; 3 x 10 high.
    ASSERT_EQ(a.Boxes.size(), 1u);
    EXPECT_EQ(a.Boxes[0], (TPlotBox{120, 10, 180, 40}));
    EXPECT_EQ(a.Texts, (std::vector<std::string>{"132,15 X = 20", "132,25 Y = 50"}));
}

TEST_F(MeasuringBar, NoBoxWhenTheCursorPositionItemIsOff) {
    bar.BoxShown = [] { return false; };
    MoveUntilDrawn(a, 60, 50);
    EXPECT_TRUE(a.Boxes.empty());
    EXPECT_TRUE(a.Texts.empty());
    EXPECT_EQ(a.Lines.size(), 2u);
}

// Each move puts back what the last one covered: the pixels then equal the
// chart's plus the new cross only; on another chart the first chart gets its
// pixels back entirely and the new one starts with three skipped moves.
TEST_F(MeasuringBar, PutsBackWhatItCoveredAndLeavesAChartClean) {
    const std::vector<int> before = a.Pixels();
    MoveUntilDrawn(a, 60, 50);
    EXPECT_NE(a.Pixels(), before);
    bar.MouseMove(a, 70, 60, false);
    EXPECT_EQ(a.At(60, 49), before[49 * 200 + 60]);  // the old vertical line is gone
    EXPECT_EQ(a.At(70, 30), TPixelChart::kLine);
    EXPECT_EQ(a.At(100, 60), TPixelChart::kLine);
    EXPECT_EQ(a.At(100, 50), before[50 * 200 + 100]);  // the old horizontal line is gone

    bar.MouseMove(b, 50, 50, false);
    EXPECT_EQ(a.Pixels(), before);
    EXPECT_EQ(b.Repaints, 1);
    EXPECT_EQ(bar.Chart(), &b);
    EXPECT_EQ(bar.SkipMoves, 2);  // set to 3, this move counted
    EXPECT_TRUE(b.Lines.empty());
}

// Inactive: nothing drawn, the next active move repaints this chart and the
// one the cross is on and starts over.
TEST_F(MeasuringBar, InactiveWindowRepaintsOnTheNextMove) {
    MoveUntilDrawn(a, 60, 50);
    fields.WindowActive = false;
    bar.MouseMove(b, 60, 50, false);
    EXPECT_TRUE(bar.RepaintPending);
    EXPECT_EQ(a.Repaints + b.Repaints, 0);
    fields.WindowActive = true;
    bar.MouseMove(b, 60, 50, false);
    EXPECT_EQ(a.Repaints, 1);
    EXPECT_EQ(b.Repaints, 1);
    EXPECT_FALSE(bar.RepaintPending);
    EXPECT_EQ(bar.Chart(), nullptr);
    EXPECT_EQ(bar.SkipMoves, 2);
}

// A dialog closing over the chart asks for one redraw.
TEST_F(MeasuringBar, ResetFlagRedrawsOnceAndIsCleared) {
    MoveUntilDrawn(a, 60, 50);
    fields.MeasuringBarReset = true;
    bar.MouseMove(a, 61, 50, false);
    EXPECT_EQ(a.Repaints, 1);
    EXPECT_FALSE(fields.MeasuringBarReset);
    bar.MouseMove(a, 62, 50, false);
    EXPECT_EQ(a.Repaints, 1);
}

// While the left button is held the press point's lines outline the zoom.
TEST_F(MeasuringBar, HeldButtonOutlinesTheZoomRectangle) {
    bar.MouseDown(a, pgVelocity, TBarButton::Left, 10, 30);  // clamped to (20, 30)
    EXPECT_EQ(bar.PressX, 20);
    EXPECT_EQ(bar.PressY, 30);
    for (int i = 0; i < 4; ++i) bar.MouseMove(a, 100, 70, true);
    ASSERT_EQ(a.Lines.size(), 4u);
    EXPECT_EQ(a.Lines[2], (TPlotBox{20, 30, 180, 30}));
    EXPECT_EQ(a.Lines[3], (TPlotBox{20, 10, 20, 90}));
}

// Releases: chart width 200, so a zoom needs 8 pixels both ways.
TEST_F(MeasuringBar, ReleaseZoomsOrUndoes) {
    struct TCase {
        const char* name;
        int pressX, pressY, x, y;
        bool zoomEnabled;
        std::vector<std::string> zooms;
    };
    const TCase cases[] = {
        {"drag down right", 40, 20, 100, 60, true, {"zoom 40,20,100,60"}},
        {"exactly 4 %", 40, 20, 48, 28, true, {"zoom 40,20,48,28"}},
        {"too short across", 40, 20, 47, 60, true, {"zoom 20,10,180,90"}},
        {"too short down", 40, 20, 100, 27, true, {"zoom 20,10,180,90"}},
        {"to the upper left", 100, 60, 40, 20, true, {"undo"}},
        {"straight down", 40, 20, 40, 60, true, {"undo"}},
        {"first release after a file", 40, 20, 100, 60, false, {"undo"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        a.Zooms.clear();
        bar.ZoomEnabled = c.zoomEnabled;
        bar.MouseDown(a, pgVelocity, TBarButton::Left, c.pressX, c.pressY);
        bar.MouseUp(a, TBarButton::Left, c.x, c.y);
        EXPECT_EQ(a.Zooms, c.zooms);
        EXPECT_EQ(bar.PressX, -1);
        EXPECT_EQ(bar.PressY, -1);
        EXPECT_TRUE(bar.ZoomEnabled);
        EXPECT_EQ(bar.SkipMoves, 3);
        EXPECT_EQ(bar.Chart(), nullptr);
    }
}

// A release whose press came while the window was inactive zooms nothing.
TEST_F(MeasuringBar, ReleaseWithoutPressDoesNotZoom) {
    fields.WindowActive = false;
    bar.MouseDown(a, pgVelocity, TBarButton::Left, 40, 20);
    fields.WindowActive = true;
    bar.MouseUp(a, TBarButton::Left, 100, 60);
    EXPECT_TRUE(a.Zooms.empty());
}

TEST_F(MeasuringBar, RightClickOnTheAxesOpensThePagesChartMenu) {
    struct TCase {
        int page;
        const char* chart;
        int x, y;
        const char* menu;  // nullptr: none
    };
    const TCase cases[] = {
        {pgVelocity, "PredkoscWykresChart", 5, 50, "PredkoscPopupMenu"},
        {pgVelocity, "PredkoscWykresChart", 60, 50, nullptr},  // inside the plot
        {pgStraightness, "ProstoliniowoscWykresPionowyChart", 5, 50, "ProstoliniowoscPionowyPopupMenu"},
        {pgStraightness, "ProstoliniowoscWykresPoziomyChart", 60, 95, "ProstoliniowoscPoziomyPopupMenu"},
        {pgStraightness, "OtherChart", 5, 50, nullptr},
        {pgFFT, "FFTWykresCzasChart", 5, 50, "FFTCzasPopupMenu"},
        {pgFFT, "FFTWidmoChart", 5, 50, nullptr},
        {pgDynamic, "DynamicChart", 190, 50, "DynamicWykresPopupMenu"},
        {pgPositioningReport, "PozycjonowanieRaportChart", 5, 50, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.chart);
        TPixelChart chart(c.chart);
        const auto menu = bar.MouseDown(chart, c.page, TBarButton::Right, c.x, c.y);
        if (c.menu) EXPECT_EQ(menu, std::optional<std::string>(c.menu));
        else EXPECT_EQ(menu, std::nullopt);
    }
    fields.WindowActive = false;
    EXPECT_EQ(bar.MouseDown(a, pgVelocity, TBarButton::Right, 5, 50), std::nullopt);
}

// A failure while saving ends the move quietly; a later move draws.
TEST_F(MeasuringBar, FailureEndsTheMoveQuietly) {
    bar.SkipMoves = 0;
    a.FailSaves = true;
    EXPECT_NO_THROW(bar.MouseMove(a, 60, 50, false));
    EXPECT_TRUE(a.Lines.empty());
    a.FailSaves = false;
    bar.MouseMove(a, 60, 50, false);
    EXPECT_EQ(a.Lines.size(), 2u);
}

TEST_F(MeasuringBar, ForgottenChartIsNotRestored) {
    MoveUntilDrawn(a, 60, 50);
    bar.ForgetChart(a);
    EXPECT_EQ(bar.Chart(), nullptr);
    const int restores = a.Restores;
    bar.MouseMove(b, 60, 50, false);
    EXPECT_EQ(a.Restores, restores);
}

TEST(MinimumZoomDrag, FourPercentOfTheWidthRounded) {
    EXPECT_EQ(MinimumZoomDrag(200), 8);
    EXPECT_EQ(MinimumZoomDrag(1920), 77);  // 76.8
    EXPECT_EQ(MinimumZoomDrag(1262), 50);  // 50.48
    EXPECT_EQ(MinimumZoomDrag(0), 0);
}

}  // namespace
}  // namespace qmx
