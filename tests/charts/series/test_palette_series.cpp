// The palette base of the 3D grid family: the colour range, the palettes
// and their styles against numpy, the lookup, the legend rows, the custom
// palette grown and switched, and the "CustomPalette" stream property with
// what it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/engine_test_chart.h"
#include "charts/series/surface_series.h"
#include "grid3d_oracle.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"

namespace qmx::test {
namespace {

// Pads to at least six upper-case digits, so 0x0000FF becomes 0000FF, the same form as the colours
// in the oracle's answers. The digits keep the byte order of TColor.
std::string Hex(TColor c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c));
    return buf;
}

// A palette series with Y values lo..hi (ten points).
void FillValues(TCustom3DPaletteSeries& s, double lo, double hi) {
    // Dividing by 9 puts the first point on lo and the tenth on hi; with 0 and 9 the value of a
    // point equals its index.
    for (int i = 0; i < 10; ++i) s.AppendXYZ(i, lo + (hi - lo) * i / 9.0, 0);
    // These tests ask for colours and palettes without drawing a chart, so the range is brought up
    // to date here, after the last point.
    s.UpdateValueRange();
}

// ---- colour range ----------------------------------------------------------------------------
TEST(PaletteRange, ColoursAtFractionsAgreeWithNumpyWithAndWithoutMiddleColour) {
    TCustom3DPaletteSeries s(nullptr);
    const std::vector<double> fs = {0, 0.1, 0.25, 0.3333, 0.49, 0.5, 0.51, 0.75, 0.9, 1};
    std::string fractions;
    // to_string writes six decimals. The fractions here have at most four, so the oracle gets the
    // same numbers as RangeColorAt.
    for (double f : fs) fractions += " " + std::to_string(f);
    s.SetStartColor(0x20C0F0);
    s.SetEndColor(0x104080);
    // Both requests go out in one call and are answered in the same order; "none" stands for a
    // range without a middle colour.
    const auto answers =
        AskGrid3DOracle({"range 20C0F0 none 104080" + fractions, "range 20C0F0 00FF00 104080" + fractions});
    // Reads the series as it is at the time of the call, so the same lambda serves before and
    // after the middle colour is set.
    auto ours = [&] {
        std::string line;
        for (double f : fs) line += (line.empty() ? "" : " ") + Hex(s.RangeColorAt(f));
        return line;
    };
    EXPECT_EQ(ours(), answers[0]);
    s.SetMidColor(0x00FF00);
    EXPECT_EQ(ours(), answers[1]);
}

// Black to white: every component's difference is 255 (odd), so tenths
// fall on halves, which go to the even neighbour.
TEST(PaletteRange, HalvesBetweenBlackAndWhiteRoundToEvenAsNumpyDoes) {
    TCustom3DPaletteSeries s(nullptr);
    s.SetStartColor(0x000000);
    s.SetEndColor(0xFFFFFF);
    // A tenth of 255 is 25.5, which rounds to the even 26, while three tenths are 76.5 and round
    // to 76; rounding halves up would give 77. The last two fractions give 63.75 and 191.25, which
    // are no halves and check ordinary rounding beside them.
    const std::vector<double> fs = {0.1, 0.3, 0.5, 0.7, 0.9, 0.25, 0.75};
    std::string fractions, ours;
    for (double f : fs) {
        fractions += " " + std::to_string(f);
        ours += (ours.empty() ? "" : " ") + Hex(s.RangeColorAt(f));
    }
    EXPECT_EQ(ours, AskGrid3DOracle({"range 000000 none FFFFFF" + fractions})[0]);
}

// Many points' colours at once (as the colour grid's bitmap takes them)
// are those PointColor gives one by one; a missing node is clNone.
TEST(PaletteRange, ValueColoursOfManyPointsAreThoseOfEachPoint) {
    struct Case {
        const char* what;
        TColor start, mid, end;
        bool palette;
        double lo, hi;
    };
    // The ranges include one that starts below zero and one of zero width, where a fraction of the
    // range cannot be computed by dividing.
    const Case cases[] = {
        {"black to white, halves on every component", 0x000000, clNone, 0xFFFFFF, false, -1, 9},
        {"odd differences", 0x0305FF, clNone, 0x000000, false, 0, 40},
        {"middle colour", 0x800000, 0x00FF00, clWhite, false, -5, 5},
        {"all values equal", 0x800000, clNone, clWhite, false, 3, 3},
        {"palette", 0x800000, clNone, clWhite, true, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCustom3DPaletteSeries s(nullptr);
        for (int i = 0; i <= 40; ++i) s.AppendXYZ(i, c.lo + (c.hi - c.lo) * i / 40.0, 0);
        s.UpdateValueRange();
        s.SetStartColor(c.start);
        s.SetMidColor(c.mid);
        s.SetEndColor(c.end);
        if (c.palette) {
            // The colour range is switched off before the palette is switched on, so that the
            // palette decides the colours.
            s.SetUseColorRange(false);
            s.SetUsePalette(true);
        }
        // ValueColors looks at values alone, so comparing it with PointColor makes sense just
        // where no other colour source is in play.
        ASSERT_TRUE(s.PointColorsFromValues());
        std::vector<int> points;
        // The indices run backwards and end with -1 for the missing node, so a colour's place in
        // the result differs from its point index and a mix-up of the two would show.
        for (int i = s.PointCount() - 1; i >= -1; --i) points.push_back(i);
        // ValueColors writes through a plain pointer, one colour for each index, so the room must
        // be there before the call.
        std::vector<TColor> colors(points.size());
        s.ValueColors(points, colors.data());
        for (size_t k = 0; k < points.size(); ++k)
            EXPECT_EQ(Hex(colors[k]), Hex(points[k] < 0 ? clNone : s.PointColor(points[k]))) << points[k];
    }
}

// Stored colours, the event and one colour a point take other ways.
TEST(PaletteRange, ColoursComeFromTheValuesOnlyWithoutOtherSources) {
    TCustom3DPaletteSeries s(nullptr);
    FillValues(s, 0, 9);
    EXPECT_TRUE(s.PointColorsFromValues());
    s.SetColorEachPoint(true);
    EXPECT_FALSE(s.PointColorsFromValues());
    TCustom3DPaletteSeries t(nullptr);
    FillValues(t, 0, 9);
    // One stored colour on a single point is enough to rule out the shortcut for the whole series.
    t.SetStoredPointColor(3, 0x0000FF);
    EXPECT_FALSE(t.PointColorsFromValues());
    TCustom3DPaletteSeries u(nullptr);
    FillValues(u, 0, 9);
    // The handler changes nothing, yet its being set counts, since the series cannot know what a
    // handler will do.
    u.OnGetColor = [](TChartSeries&, int, TColor&) {};
    EXPECT_FALSE(u.PointColorsFromValues());
    // With the event gone, the answer below rests on the switched-off colour range alone.
    u.OnGetColor = nullptr;
    u.SetUseColorRange(false);
    EXPECT_FALSE(u.PointColorsFromValues());
}

// The cases of the colour rule, value by value.
TEST(PaletteRange, ValueColourCases) {
    struct Case {
        const char* what;
        double lo, hi;
        TColor mid;
        double value;
        TColor expected;
    };
    // No start or end colour is set on the series below, so these two must equal its defaults.
    const TColor start = 0x800000, end = clWhite;
    // The range runs from the end colour at the smallest value to the start colour at the largest.
    // Values outside are held at the nearer end: -3 in 0..10 is coloured like 0, and 11 like 10. A
    // value of 200 in 100..300 is at (200 - 100) / 200 = 0.5 and so gets exactly the middle
    // colour.
    const Case cases[] = {
        {"all values equal: the end colour", 5, 5, clNone, 5, end},
        {"equal values, any value asked", 5, 5, clNone, 7, end},
        {"smallest value", 0, 10, clNone, 0, end},
        {"largest value", 0, 10, clNone, 10, start},
        {"below the range", 0, 10, clNone, -3, end},
        {"above the range", 0, 10, clNone, 11, start},
        {"half way with a middle colour", 0, 10, 0x00FF00, 5, 0x00FF00},
        {"half way of an offset range", 100, 300, 0x123456, 200, 0x123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCustom3DPaletteSeries s(nullptr);
        FillValues(s, c.lo, c.hi);
        s.SetMidColor(c.mid);
        EXPECT_EQ(Hex(s.ValueColor(c.value)), Hex(c.expected));
    }
}

TEST(PaletteRange, PointColourKeepsStoredColoursAndAsksTheEventLast) {
    TCustom3DPaletteSeries s(nullptr);
    FillValues(s, 0, 9);
    s.SetStoredPointColor(3, 0x0000FF);
    // A stored colour goes before the colour range; points 0 and 9, the smallest and largest
    // value, get the default end and start colours.
    EXPECT_EQ(s.PointColor(3), 0x0000FFu);
    EXPECT_EQ(s.PointColor(0), clWhite);
    EXPECT_EQ(s.PointColor(9), 0x800000u);
    // Neither range nor palette: the series colour.
    s.SetUseColorRange(false);
    s.SetSeriesColor(0x00AA00);
    EXPECT_EQ(s.PointColor(5), 0x00AA00u);
    std::vector<int> asked;
    s.OnGetColor = [&](TChartSeries&, int index, TColor& c) {
        asked.push_back(index);
        c = 0x111111;
    };
    // Point 3 still has its stored colour, but the event runs after that has been looked up and
    // has the last word.
    EXPECT_EQ(s.PointColor(3), 0x111111u);
    // One call of PointColor asks the event once, and for that point alone.
    EXPECT_EQ(asked, std::vector<int>{3});
}

// ---- palettes ------------------------------------------------------------------------------
struct PaletteCase {
    const char* name;
    TPlotPaletteStyle style;
    int steps;
};

TEST(PaletteBuild, EveryStyleAgreesWithNumpy) {
    EnsureGuiSession();
    // Declared before the chart that holds its address, so it is destroyed after it.
    TChartCanvasLibrary lib;
    TEngineTestChart chart(nullptr, &lib);
    const PaletteCase cases[] = {{"pale", psPale, 32},       {"strong", psStrong, 32},   {"gray", psGrayScale, 32},
                                 {"invgray", psInvGray, 32}, {"rainbow", psRainbow, 40}, {"pale", psPale, 7},
                                 {"gray", psGrayScale, 10}};
    // The 2 and 20 in the commands are the smallest and largest value that FillValues gives the
    // series below; the two must be changed together.
    std::vector<std::string> commands;
    for (const PaletteCase& c : cases)
        commands.push_back(std::string("palette ") + c.name + " " + std::to_string(c.steps) + " 2 20");
    const auto answers = AskGrid3DOracle(commands);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const PaletteCase& c = cases[k];
        SCOPED_TRACE(commands[k]);
        // A fresh series for each case keeps style and steps of the previous one out. It sits in a
        // chart, which the rainbow style needs.
        auto& s = NewSeries<TCustom3DPaletteSeries>(chart);
        FillValues(s, 2, 20);
        s.SetPaletteStyle(c.style);
        // The setter leaves a finished palette behind; no call of BuildPalette follows before it
        // is read.
        s.SetPaletteSteps(c.steps);
        const auto want = Words(answers[k]);
        ASSERT_EQ(s.Palette().size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            // An answer word is the limit and the colour joined by a colon. Limits are compared
            // with a small tolerance, colours digit by digit.
            const auto colon = want[i].find(':');
            EXPECT_NEAR(s.Palette()[i].UpToValue, std::stod(want[i].substr(0, colon)), 1e-12) << i;
            EXPECT_EQ(Hex(s.Palette()[i].Color), want[i].substr(colon + 1)) << i;
        }
    }
}

TEST(PaletteBuild, GreyScaleRunsFromBlackToTwoFortySeven) {
    TCustom3DPaletteSeries s(nullptr);
    FillValues(s, 0, 31);
    s.SetPaletteStyle(psGrayScale);
    // A step count of 0 asks for the series' own number of steps, 32 by default.
    s.BuildPalette(0);
    ASSERT_EQ(s.Palette().size(), 32u);
    EXPECT_EQ(s.Palette()[0].Color, 0x000000u);
    // The last grey is one step short of white: 31/32 of 255 is 247.03, which is F7 in
    // hexadecimal.
    EXPECT_EQ(s.Palette()[31].Color, 0xF7F7F7u);
}

TEST(PaletteBuild, StepMinimumAndAZeroRange) {
    TCustom3DPaletteSeries s(nullptr);
    FillValues(s, 4, 4);
    s.BuildPalette(5);
    ASSERT_EQ(s.Palette().size(), 5u);
    // No range and no step: every entry at the one value.
    for (const TPaletteEntry& e : s.Palette()) EXPECT_EQ(e.UpToValue, 4);
    s.SetPaletteStep(0.5);
    s.SetPaletteMin(-1);
    // The limits now come from the set minimum and step instead of the values. The palette has 32
    // entries again, as the 5 passed to BuildPalette counted for that call and did not change the
    // series' own steps.
    s.SetUsePaletteMin(true);
    ASSERT_EQ(s.Palette().size(), 32u);
    EXPECT_EQ(s.Palette()[0].UpToValue, -1);
    // Entry i lies i steps above the minimum, which puts the last one at 14.5.
    EXPECT_EQ(s.Palette()[31].UpToValue, -1 + 31 * 0.5);
}

TEST(PaletteBuild, RainbowOnlyInsideAChart) {
    TCustom3DPaletteSeries alone(nullptr);
    FillValues(alone, 0, 1);
    alone.SetPaletteStyle(psRainbow);
    alone.BuildPalette(0);
    // Outside a chart the rainbow style leaves the palette empty and does not fall back to another
    // style.
    EXPECT_TRUE(alone.Palette().empty());
}

// A value at an entry's UpToValue belongs to the next entry up; at or beyond
// the last, the last entry's colour.
TEST(PaletteLookup, ValuesAtAndBetweenEntries) {
    TCustom3DPaletteSeries s(nullptr);
    s.SetSeriesColor(0x0000AA);
    EXPECT_EQ(s.LookupPaletteColor(1), 0x0000AAu) << "empty palette: the series colour";
    // The entries come in out of order; inserting puts them in ascending order of their limits,
    // which the lookup relies on.
    s.InsertPaletteEntry(10, 0x10);
    s.InsertPaletteEntry(0, 0x00);
    s.InsertPaletteEntry(20, 0x20);
    // Equal values go after the existing one.
    EXPECT_EQ(s.InsertPaletteEntry(10, 0x11), 2);
    // The lookup takes the first entry whose limit is greater than the value. For 5 that is the
    // first 10, colour 0x10. For 10 both tens are passed over and 20 gives 0x20, so the second
    // ten, 0x11, is not reached by any value.
    const struct {
        double v;
        TColor c;
    } cases[] = {{-5, 0x00}, {0, 0x10}, {5, 0x10}, {10, 0x20}, {19.99, 0x20}, {20, 0x20}, {99, 0x20}};
    for (const auto& c : cases) EXPECT_EQ(s.LookupPaletteColor(c.v), c.c) << c.v;
    s.SetUseColorRange(false);
    s.SetUsePalette(true);
    // With the colour range off and the palette on, ValueColor takes the same way as the lookup
    // above.
    EXPECT_EQ(s.ValueColor(5), 0x10u);
}

// ---- legend --------------------------------------------------------------------------------
TEST(PaletteLegend, RowsShowEveryNthEntryFromTheTop) {
    // Rows start at the top entry 31 and go down in steps of the given number until no entry is
    // left: steps of 4 give 8 rows ending at entry 3, steps of 3 give 11 rows ending at entry 1.
    const struct {
        int every;
        std::vector<int> entries;
    } cases[] = {
        {1, {}},
        {4, {31, 27, 23, 19, 15, 11, 7, 3}},
        {3, {31, 28, 25, 22, 19, 16, 13, 10, 7, 4, 1}},
    };
    for (const auto& c : cases) {
        TCustom3DPaletteSeries s(nullptr);
        FillValues(s, 0, 31);
        s.BuildPalette(0);
        s.SetLegendEvery(c.every);
        // With a step of 1 all 32 entries have a row, so the number alone is checked and the list
        // in the table stays empty.
        if (c.every == 1) {
            EXPECT_EQ(s.GetPointCount(), 32);
            continue;
        }
        std::vector<int> rows;
        for (int r = 0; r < s.GetPointCount(); ++r) rows.push_back(s.LegendRowToEntry(r));
        EXPECT_EQ(rows, c.entries) << c.every;
        // Entry 31 stands at 31 (values 0..31 in 32 steps).
        EXPECT_EQ(s.LegendItemText(0, ltsPlain), "31");
        // The row just past the last one gives an empty text rather than an error.
        EXPECT_EQ(s.LegendItemText(s.GetPointCount(), ltsPlain), "");
    }
    TCustom3DPaletteSeries s(nullptr);
    s.SetLegendEvery(0);
    // A step of 0 would not get from one entry to the next, so it is raised to 1.
    EXPECT_EQ(s.GetLegendEvery(), 1);
}

TEST(PaletteLegend, WithoutPointsOrColouringTheLegendListsPoints) {
    TCustom3DPaletteSeries s(nullptr);
    EXPECT_EQ(s.GetPointCount(), 0);
    FillValues(s, 0, 9);
    s.BuildPalette(4);
    // The colour range is on by default, so the legend lists the four palette entries and not the
    // ten points.
    EXPECT_EQ(s.GetPointCount(), 4);
    s.SetUseColorRange(false);
    // With neither colouring in use the palette means nothing for the points, and the legend goes
    // back to one row a point.
    EXPECT_EQ(s.GetPointCount(), 10);
    s.SetUsePalette(true);
    EXPECT_EQ(s.GetPointCount(), 4);
    // Row 0 is the top of the palette, the last of its four entries.
    EXPECT_EQ(s.LegendItemColor(0), s.Palette()[3].Color);
}

// ---- custom palettes -----------------------------------------------------------------------
TEST(PaletteCustom, GrowingRepeatsTheStoredColours) {
    TCustom3DPaletteSeries s(nullptr);
    FillValues(s, 0, 9);
    s.SetPaletteStyle(psCustom);
    const TColor four[] = {0x01, 0x02, 0x03, 0x04};
    // Four steps first, so that the four colours fill the palette exactly once before it grows.
    s.SetPaletteSteps(4);
    s.AssignPaletteColors(four);
    s.SetPaletteSteps(10);
    ASSERT_EQ(s.Palette().size(), 10u);
    // The colours start over after the fourth: entry 4 gets the first colour again and entry 9 the
    // second.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(s.Palette()[static_cast<size_t>(i)].Color, four[i % 4]) << i;
    // The limits are worked out anew for ten steps over 0..9, so the last entry is at the largest
    // value again.
    EXPECT_EQ(s.Palette()[9].UpToValue, 9);
}

// An empty palette has no colours to repeat: the new entries take the pale
// palette's colours.
TEST(PaletteCustom, GrownFromNothingTakesThePaleColours) {
    TCustom3DPaletteSeries pale(nullptr), custom(nullptr);
    FillValues(pale, 0, 9);
    FillValues(custom, 0, 9);
    // No style is set on this series: pale is the default.
    pale.BuildPalette(6);
    custom.SetPaletteStyle(psCustom);
    custom.BuildPalette(6);
    // Compares limits as well as colours.
    EXPECT_EQ(custom.Palette(), pale.Palette());
}

TEST(PaletteCustom, SwitchingStylesDropsOrKeepsColours) {
    TCustom3DPaletteSeries s(nullptr);
    FillValues(s, 0, 9);
    s.SetPaletteStyle(psCustom);
    const TColor mine[] = {0xAA0000, 0x00BB00};
    // Two colours are spread over the 32 entries in turn, so the odd entry 3 gets the second.
    s.AssignPaletteColors(mine);
    ASSERT_EQ(s.Palette().size(), 32u);
    EXPECT_EQ(s.Palette()[3].Color, 0x00BB00u);
    s.SetPaletteStyle(psPale);
    // Leaving the custom style drops its colours at once; the pale palette is built later, by the
    // preparation for drawing.
    EXPECT_TRUE(s.Palette().empty());
    s.BeforeChartDraw();
    const TCustom3DPalette pale = s.Palette();
    // Going the other way keeps what is there, which gives the user a starting point to edit.
    s.SetPaletteStyle(psCustom);
    EXPECT_EQ(s.Palette(), pale) << "the pale colours stay as the custom ones";
    // A custom palette survives clearing the points.
    s.SetUsePalette(true);
    s.ClearPoints();
    EXPECT_EQ(s.Palette(), pale);
    s.SetPaletteStyle(psPale);
    FillValues(s, 0, 9);
    s.ClearPoints();
    EXPECT_TRUE(s.Palette().empty());
}

TEST(PaletteCustom, DefaultStyleFollowsTheChartsPalette) {
    EnsureGuiSession();
    TChartCanvasLibrary lib;
    TChart chart(nullptr, &lib);
    auto& s = *new TCustom3DGridSeries(&chart);
    s.SetParentChart(&chart);
    FillValues(s, 0, 9);
    chart.SetColorPaletteIndex(0);
    s.ApplyDefaultPaletteStyle();
    // Palette index 0 of the chart selects the rainbow style.
    EXPECT_EQ(s.GetPaletteStyle(), psRainbow);
    chart.SetColorPaletteIndex(4);
    s.ApplyDefaultPaletteStyle();
    // Index 4 selects the custom style, filled with the chart's own colours from entry 0 upwards.
    EXPECT_EQ(s.GetPaletteStyle(), psCustom);
    ASSERT_EQ(s.Palette().size(), 32u);
    for (size_t i = 0; i < 32; ++i) EXPECT_EQ(s.Palette()[i].Color, chart.PaletteColorFor(static_cast<int>(i)));
}

// ---- the "CustomPalette" stream property ---------------------------------------------------
struct CustomPaletteStream : ::testing::Test {
    // Runs once before the first test of this fixture, ahead of any chart.
    static void SetUpTestSuite() { EnsureGuiSession(); }
    // The order of the members matters: the engine context is built from the registry, so the
    // registry has to come first and is destroyed last.
    TClassRegistry registry;
    TChartEngineContext engine{registry};
    TChartCanvasLibrary lib;
    // The reader creates components by the class names in the stream, so both classes must be
    // registered before a stream is read.
    CustomPaletteStream() {
        registry.Register<TEngineTestChart>();
        registry.Register<TCustom3DGridSeries>();
    }
    // Returns the whole chart, series included, as binary data that can be compared byte by byte.
    std::string Write(TEngineTestChart& chart) {
        TMemoryStream out;
        WriteComponentToStream(chart, out);
        return out.DataString();
    }
};

TEST_F(CustomPaletteStream, SettingsAndTheCustomPaletteRoundTrip) {
    TEngineTestChart chart(nullptr, &lib);
    auto& s = *new TCustom3DGridSeries(&chart);
    s.SetName("Grid1");
    s.SetParentChart(&chart);
    FillValues(s, 0, 9);
    s.SetPaletteStyle(psCustom);
    s.SetStartColor(0x0000FF);
    s.SetMidColor(0x00FF00);
    s.SetEndColor(0xFF0000);
    s.SetLegendEvery(2);
    s.SetUseColorRange(false);
    s.SetUsePalette(true);
    s.SetPaletteStep(0.25);
    const TColor mine[] = {0x123456, 0x654321, 0xABCDEF};
    s.AssignPaletteColors(mine);
    // Set after the colours, so the palette that is saved has five entries although three colours
    // were given.
    s.SetPaletteSteps(5);
    const std::string data = Write(chart);
    // The text form is used to look for property names; reading back below uses the binary data.
    const std::string text = ObjectBinaryToText(data);
    EXPECT_NE(text.find("CustomPalette = {"), std::string::npos) << text;
    EXPECT_NE(text.find("PaletteStyle = psCustom"), std::string::npos) << text;

    TEngineTestChart again(nullptr, &lib);
    TMemoryStream in(data);
    // The reader fills the existing chart and adds the stored series to it.
    ReadComponentFromStream(in, registry, &again);
    ASSERT_EQ(again.SeriesList().size(), 1u);
    auto* copy = dynamic_cast<TCustom3DGridSeries*>(again.SeriesList()[0]);
    // Stops here when the series came back as another class, before the pointer is used.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPaletteStyle(), psCustom);
    EXPECT_EQ(copy->GetStartColor(), 0x0000FFu);
    EXPECT_EQ(copy->GetMidColor(), 0x00FF00u);
    EXPECT_EQ(copy->GetEndColor(), 0xFF0000u);
    EXPECT_EQ(copy->GetLegendEvery(), 2);
    EXPECT_FALSE(copy->GetUseColorRange());
    EXPECT_TRUE(copy->GetUsePalette());
    EXPECT_EQ(copy->GetPaletteSteps(), 5);
    EXPECT_EQ(copy->GetPaletteStep(), 0.25);
    EXPECT_EQ(copy->Palette(), s.Palette());
    // Writing the copy must give the same bytes, which also catches stored properties not compared
    // one by one above.
    EXPECT_EQ(Write(again), data);

    // Another style writes no palette.
    s.SetPaletteStyle(psStrong);
    // The palette of a computed style can be built again from its settings, so it is not stored.
    EXPECT_EQ(ObjectBinaryToText(Write(chart)).find("CustomPalette"), std::string::npos);
}

// The property's data must be the count and exactly that many entries; a
// count that does not fit is a reading error and the palette stays.
TEST_F(CustomPaletteStream, ACountThatDoesNotFitTheDataIsRefused) {
    // An entry takes 12 bytes, 8 for the limit and 4 for the colour, after the 4 bytes of the
    // count: two entries make 28 bytes. Count and entries are given separately so that they can
    // disagree.
    auto bytes = [](int32_t count, int entries) {
        TMemoryStream m;
        m.WriteInt32(count);
        for (int i = 0; i < entries; ++i) {
            m.WriteDouble(i);
            m.WriteUInt32(0x010203);
        }
        m.SetPosition(0);
        return m.DataString();
    };
    // Two billion entries would need 24,000,000,000 bytes, more than 32 bits can hold, so a size
    // computed in 32 bits could appear to fit. Data left over after the last entry is refused just
    // like data that is missing.
    const struct {
        const char* what;
        int32_t count;
        int entries;
        bool good;
    } cases[] = {
        {"two entries", 2, 2, true},
        {"none", 0, 0, true},
        {"a count of two billion", 2000000000, 1, false},
        {"a negative count", -1, 0, false},
        {"one entry too few", 3, 2, false},
        {"one entry too many", 1, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TCustom3DPaletteSeries s(nullptr);
        FillValues(s, 0, 9);
        s.BuildPalette(3);
        // The palette has three entries beforehand, so a refused read that had already cleared or
        // partly replaced it would show.
        const TCustom3DPalette before = s.Palette();
        TMemoryStream in(bytes(c.count, c.entries));
        if (c.good) {
            s.ReadCustomPalette(in);
            EXPECT_EQ(s.Palette().size(), static_cast<size_t>(c.count));
        } else {
            EXPECT_THROW(s.ReadCustomPalette(in), EReadError);
            EXPECT_EQ(s.Palette(), before);
        }
    }
    TCustom3DPaletteSeries s(nullptr);
    // The length is given because the literal contains a zero byte, at which a plain conversion to
    // string would stop. Two bytes are too short even for the count.
    TMemoryStream shortData(std::string("\x01\x00", 2));
    EXPECT_THROW(s.ReadCustomPalette(shortData), EReadError);
}

// Random property data, truncated and with counts around the data's size:
// every one is read or refused, never more entries than the data holds.
TEST_F(CustomPaletteStream, RandomDataIsReadOrRefused) {
    // A fixed seed gives the same data in every run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the upper 24 are used.
        // The unsigned arithmetic wraps round by definition.
        return seed >> 8;
    };
    int read = 0, refused = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string data(next() % 64, '\0');
        for (char& ch : data) ch = static_cast<char>(next());
        // Half of the rounds get a count one below, at or one above what the data holds: 40 bytes
        // leave 36 for entries, so the count becomes 2, 3 or 4, and 3 is the one that fits. Purely
        // random counts would hardly ever fit.
        if (data.size() >= 4 && round % 2 == 0) {
            // A count that nearly fits.
            const int32_t count = static_cast<int32_t>((data.size() - 4) / 12) + static_cast<int32_t>(next() % 3) - 1;
            std::memcpy(data.data(), &count, 4);
        }
        TCustom3DPaletteSeries s(nullptr);
        TMemoryStream in(data);
        try {
            s.ReadCustomPalette(in);
            ++read;
            // A successful read must account for all the bytes: the count and 12 for each entry.
            EXPECT_EQ(4 + 12 * s.Palette().size(), data.size());
        } catch (const EReadError&) {
            ++refused;
            // The series is new in each round, so an entry found here would come from the refused
            // data.
            EXPECT_TRUE(s.Palette().empty());
        }
    }
    // Shows that both outcomes really occur. Among the lengths 0 to 63 just 4, 16, 28, 40 and 52
    // can be read at all, so accepted data is rare.
    EXPECT_GT(read, 20);
    EXPECT_GT(refused, 100);
}

// ---- gallery -------------------------------------------------------------------------------
TEST(PaletteGallery, ColorRangeSubTypeAndThumbnail) {
    EnsureGuiSession();
    TChartCanvasLibrary lib;
    TChart chart(nullptr, &lib);
    auto& s = *new TCustom3DGridSeries(&chart);
    s.SetParentChart(&chart);
    std::vector<std::string> names;
    s.AddGallerySubTypes([&](const std::string& n) { names.push_back(n); });
    // The order counts, because ApplyGallerySubType takes the position in this list: 1 is "Color
    // Range".
    EXPECT_EQ(names, (std::vector<std::string>{"Normal", "Color Range"}));
    // Both switches are first set the other way round, so that the subtype has something to
    // change.
    s.SetUseColorRange(false);
    s.SetUsePalette(true);
    s.ApplyGallerySubType(1);
    EXPECT_TRUE(s.GetUseColorRange());
    EXPECT_FALSE(s.GetUsePalette());
    s.SetupAsGalleryThumbnail(true, 0);
    // The thumbnail turns the switches back from the colour range to the palette.
    EXPECT_FALSE(s.GetUseColorRange());
    EXPECT_TRUE(s.GetUsePalette());
    EXPECT_EQ(s.Pen().GetColor(), clBlack);
    // The argument chooses between two fixed views; the second call has to replace the rotation
    // and elevation left by the first.
    s.ApplyGalleryView(true);
    EXPECT_TRUE(chart.GetView3D());
    EXPECT_EQ(chart.View3DOptions().GetRotation(), 335);
    EXPECT_EQ(chart.View3DOptions().GetElevation(), 340);
    EXPECT_EQ(chart.View3DOptions().GetZoom(), 60);
    s.ApplyGalleryView(false);
    EXPECT_EQ(chart.View3DOptions().GetRotation(), 0);
    EXPECT_EQ(chart.View3DOptions().GetElevation(), 270);
    EXPECT_EQ(chart.View3DOptions().GetPerspective(), 0);
}

}  // namespace
}  // namespace qmx::test
