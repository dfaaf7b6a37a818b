// Colour palettes: every table as a chart's list takes it, checked against
// a list written out on its own; the colours series take from a palette;
// numbers without a table; the names an editor lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "charts/canvas/utilities.h"
#include "charts/engine/chart_palettes_p.h"
#include "charts/engine/engine_context.h"
#include "engine_test_chart.h"
#include "platform/components/strings.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

// Applies palettes by number to a test chart and checks the list the chart then holds, the colours
// its series report and the names offered for selection. The expected tables come from a Python
// script, whose output must equal the text built here from the same numbers. Each test gets a
// fresh chart, so an applied palette doesn't carry over to the next test.
struct Palettes : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    // Declared before the chart, so it is destroyed after it.
    TComponent form{nullptr};
    std::unique_ptr<TEngineTestChart> chart = std::make_unique<TEngineTestChart>(nullptr);
    TEngineTestSeries& Series() { return NewSeries(*chart, &form); }
};

// Six digits is a minimum width: 0xFF prints as " 0000FF". The leading space separates the entries
// on a line.
std::string Hex(TColor c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, " %06X", static_cast<unsigned>(c));
    return buf;
}

TEST_F(Palettes, EveryNumberGivesTheListTheOracleGives) {
    std::ostringstream ours;
    std::string args;
    // Runs one past the tables at both ends; -1, 0 and 17 leave the list empty, so their lines are
    // just the number and a colon.
    for (int n = -1; n <= 17; ++n) {
        args += " " + std::to_string(n);
        ApplyPalette(*chart, n);
        ours << n << ":";
        for (TColor c : chart->Palette) ours << Hex(c);
        ours << "\n";
    }
    TColorPalettes names;
    TStringList items;
    names.AddNamesTo(items, true);
    for (int i = 0; i < items.Count(); ++i)
        ours << items[i] << (i == 0 ? "" : "=" + std::to_string(PaletteNumberOf(items, i))) << "\n";
    // The script gets the numbers in loop order, and its lines must come in that order because the
    // outputs are compared as one string.
    const auto r = RunCommandWithInput(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/palettes_oracle.py" + args, "");
    ASSERT_EQ(r.ExitCode, 0) << r.Out;
    EXPECT_EQ(ours.str(), r.Out);
}

TEST_F(Palettes, OperaColoursTheFirstSeriesAndTheSecond) {
    // Series on the chart before, and a series joining after.
    auto& a = Series();
    auto& b = Series();
    ApplyPalette(*chart, 13);
    EXPECT_EQ(a.GetSeriesColor(), 0xA36644u);
    EXPECT_EQ(b.GetSeriesColor(), 0x359CF3u);
    // This series is created after the palette was applied and takes the third entry, as two
    // series precede it.
    EXPECT_EQ(Series().GetSeriesColor(), 0x144CF1u);

    auto fresh = std::make_unique<TEngineTestChart>(nullptr);
    ApplyPalette(*fresh, 13);
    EXPECT_EQ(NewSeries(*fresh, &form).GetSeriesColor(), 0xA36644u);
    EXPECT_EQ(NewSeries(*fresh, &form).GetSeriesColor(), 0x359CF3u);
}

TEST_F(Palettes, NumbersWithoutATableReturnToTheBuiltInColours) {
    for (int n : {0, 17, -1}) {
        SCOPED_TRACE(n);
        // Opera goes on first in each pass, so an empty list afterwards is the work of n and not
        // the chart's initial state.
        ApplyPalette(*chart, 13);
        ASSERT_EQ(chart->PaletteColorFor(0), 0xA36644u);
        ApplyPalette(*chart, n);
        EXPECT_TRUE(chart->Palette.empty());
        // Index 20 is one past the twenty built-in colours and wraps to entry 0.
        for (int i = 0; i < 21; ++i) EXPECT_EQ(chart->PaletteColorFor(i), BuiltInPalette()[i % 20]) << i;
    }
    // A series without a colour of its own follows the palette back.
    auto& s = Series();
    ApplyPalette(*chart, 4);
    EXPECT_EQ(s.GetSeriesColor(), 0xFF0000u);
    // An explicitly set colour outranks the palette: applying number 5 leaves it alone.
    s.SetSeriesColor(0x123456);
    ApplyPalette(*chart, 5);
    EXPECT_EQ(s.GetSeriesColor(), 0x123456u);
}

TEST(PaletteRepaint, ApplyingRepaintsTheChart) {
    EnsureGuiSession();
    struct TCountingChart : TEngineTestChart {
        int Invalidations = 0;
        void Invalidate() override {
            ++Invalidations;
            TEngineTestChart::Invalidate();
        }
    } chart;
    // 9 installs a table and 0 then drops it, so both directions must repaint.
    for (int n : {9, 0}) {
        chart.Invalidations = 0;
        ApplyPalette(chart, n);
        EXPECT_GE(chart.Invalidations, 1) << n;
    }
}

TEST_F(Palettes, NamesWithAndWithoutTheDefaultEntry) {
    TColorPalettes names;
    EXPECT_EQ(names.Count(), 17);
    TStringList with, without;
    names.AddNamesTo(with, true);
    names.AddNamesTo(without, false);
    // Seventeen names plus the leading default entry, which moves each name down one place.
    ASSERT_EQ(with.Count(), 18);
    EXPECT_EQ(with[0], "Default");
    EXPECT_EQ(with.GetObject(0), nullptr);
    ASSERT_EQ(without.Count(), 17);
    EXPECT_EQ(without[0], "VavIdudu");
    EXPECT_EQ(without[13], "Opera");
    EXPECT_EQ(PaletteNumberOf(without, 13), 13);
    // The names come through the catalogue.
    TChartTexts texts;
    texts.AssignChartTexts();
    TStringList shown;
    names.AddNamesTo(shown, true, &texts);
    EXPECT_EQ(shown.GetText(), with.GetText());
    // The context lists them.
    TClassRegistry classes;
    TChartEngineContext context(classes);
    EXPECT_EQ(context.PaletteNames().Name(16), "BlackIsBack");
}

}  // namespace
}  // namespace qmx::test
