// A chart copied to the clipboard on white, its colours back afterwards,
// also when the copy fails.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "charts/engine/chart.h"
#include "engine_test_chart.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/memory_clipboard.h"

namespace qmx::test {
namespace {

// Keeps the metafile and the chart's colours at the moment it came; fails
// when asked to.
class TWatchingClipboard : public TMemoryClipboard {
public:
    explicit TWatchingClipboard(TCustomChart& chart) : chart_(chart) {}
    bool Fail = false;
    // Starts as clNone, so a copy that never reaches SetMetafile can't pass for one painted on
    // white.
    TColor ChartColour = clNone;
    TColor TitleColour = clNone;
    void SetMetafile(std::string_view svg) override {
        // The colours are read during the call because they are back to yellow and aqua once the
        // copy returns. Reading them before the throw lets the failing case check them too.
        ChartColour = chart_.GetColor();
        TitleColour = chart_.Title().GetColor();
        if (Fail) throw std::runtime_error("clipboard busy");
        TMemoryClipboard::SetMetafile(svg);
    }

private:
    TCustomChart& chart_;
};

struct ChartClipboard : ::testing::Test {
    // The chart is a fixture member, built before SetUp runs, so the session has to be ready at
    // suite level.
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TChartCanvasLibrary lib;
    TChart chart{nullptr, &lib};
    // Declared after chart, which it keeps by reference.
    TWatchingClipboard clipboard{chart};

    void SetUp() override {
        chart.SetBounds(0, 0, 400, 300);
        chart.SetView3D(false);
        // Neither colour is white, so both the switch to white and the return show up in the
        // checks.
        chart.SetColor(clYellow);
        chart.Title().SetColor(clAqua);
        chart.Title().Text().Add("Positioning");
        auto& s = NewSeries(chart);
        for (int i = 0; i < 5; ++i) s.AddPointXY(i, i * i);
    }
    void ExpectColoursBack() {
        EXPECT_EQ(chart.GetColor(), clYellow);
        EXPECT_EQ(chart.Title().GetColor(), clAqua);
    }
};

TEST_F(ChartClipboard, CopyDrawsOnWhiteAndGivesTheColoursBack) {
    lib.Clipboard = &clipboard;
    EXPECT_TRUE(CopyChartToClipboard(chart));
    EXPECT_TRUE(clipboard.HasMetafile());
    EXPECT_EQ(clipboard.ChartColour, clWhite);
    EXPECT_EQ(clipboard.TitleColour, clWhite);
    const std::string svg = clipboard.GetMetafile();
    EXPECT_NE(svg.find("fill=\"#ffffff\""), std::string::npos);
    EXPECT_EQ(svg.find("#ffff00"), std::string::npos);  // no yellow ground
    ExpectColoursBack();
}

TEST_F(ChartClipboard, FailingClipboardOrDrawingReturnsFalseWithTheColoursBack) {
    lib.Clipboard = &clipboard;
    clipboard.Fail = true;
    EXPECT_FALSE(CopyChartToClipboard(chart));
    EXPECT_EQ(clipboard.ChartColour, clWhite);
    ExpectColoursBack();

    // With the clipboard working again, a false result now has to come from the drawing.
    clipboard.Fail = false;
    clipboard.ChartColour = clNone;
    auto& failing = NewSeries(chart);
    failing.AddPointXY(1, 1);
    failing.FailAt = 0;
    EXPECT_FALSE(CopyChartToClipboard(chart));
    // Covers both attempts: the first threw before the base class was given the metafile.
    EXPECT_FALSE(clipboard.HasMetafile());
    ExpectColoursBack();
}

TEST_F(ChartClipboard, WithoutAClipboardNothingIsCopied) {
    // lib.Clipboard is left unset here; each test gets a new fixture, so no earlier assignment
    // carries over.
    EXPECT_FALSE(CopyChartToClipboard(chart));
    ExpectColoursBack();
}

}  // namespace
}  // namespace qmx::test
