/*
 * Drives chart axes through layout and drawing and checks the exact pixels, texts and counts that
 * come out. A test usually sets up an axis on a panel, fixes its range, lets the axis take that
 * range over, places it in the chart rectangle and then calls Draw or BuildLabels. The panel
 * stands in for the chart: it supplies the rectangle, series, walls and label events. Lines and
 * texts are recorded under entity names such as "Bottom/Grid" and read back from there, while
 * built labels are read from PendingLabels. Other tests cover streaming, item lists, repaint
 * requests and label limits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "axis_test_panel.h"
#include "charts/engine/axis_items_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "entity_canvas.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "test_util/object_text.h"

namespace qmx {
namespace {

using test::TEntityCanvas;
using test::TEntityLine;
using test::TEntityText;

// Value labels without series (a chart without series labels nothing).
void ValueLabels(TAxisTestPanel& q) {
    for (TChartAxis* a : {&q.Bottom, &q.Top, &q.Left, &q.Right}) a->SetLabelStyle(talValue);
}

// A chart 500 x 400 pixels at (100, 50) drawn on an entity-recording canvas.
struct AxisDraw : ::testing::Test {
    TEntityCanvas canvas;
    TAxisTestPanel p{nullptr};
    void SetUp() override {
        p.Canvas = &canvas;
        ValueLabels(p);
    }

    // The layout steps of a drawing pass for one axis over a fixed range:
    // range, pixel span, room taken, span in the reduced rectangle.
    void Layout(TChartAxis& a, double minimum, double maximum) {
        a.FixRange(minimum, maximum);
        if (maximum == minimum) a.SetMaximum(minimum);
        a.TakeRangeFromSeries();
        a.PlaceInChartRect();
        // ReserveSpace shrinks the rectangle it is given, so it works on a copy that is then
        // stored in the panel. Without that store the second PlaceInChartRect would compute the
        // pixel span from the full rectangle again.
        TRect r = p.Plot;
        a.ReserveSpace(r, true);
        p.Plot = r;
        a.PlaceInChartRect();
    }
    // A free-standing layout: the axis keeps the chart rectangle.
    void Span(TChartAxis& a, double minimum, double maximum) {
        a.FixRange(minimum, maximum);
        a.TakeRangeFromSeries();
        a.PlaceInChartRect();
    }
};

// Keeps the recording order, which the tests compare as well: ticks and grid lines come from the
// highest value down. The start X is enough for vertical lines.
std::vector<int> Xs(const std::vector<TEntityLine>& lines) {
    std::vector<int> v;
    for (const TEntityLine& l : lines) v.push_back(l.X0);
    return v;
}

// Keeps the drawing order, so a comparison with a list also checks which text was written first.
std::vector<std::string> Texts(const std::vector<TEntityText>& texts) {
    std::vector<std::string> v;
    for (const TEntityText& t : texts) v.push_back(t.Text);
    return v;
}

// ---- grid --------------------------------------------------------------------------------------
TEST_F(AxisDraw, GridLinesFollowDrawEveryCentringAndSkipTheEnds) {
    // xs holds the expected lines in drawing order, and drawn the colour that reaches the canvas,
    // which differs from color just for clDefault. A centred line lies halfway between a tick and
    // the next higher one: the tick at 500 gives 525 and the lowest at 100 gives 125. That is why
    // the centred grid has ten lines where the plain one has nine.
    struct Row {
        const char* name;
        int every;
        bool centered;
        TColor color;
        std::vector<int> xs;
        TColor drawn;
    };
    // Ticks every 50 pixels from 600 (value 100) down to 100 (value 0); lines
    // on the axis ends (100 and 600) are never drawn.
    const Row rows[] = {
        {"every tick", 1, false, 0x808080, {550, 500, 450, 400, 350, 300, 250, 200, 150}, 0x808080},
        {"every second", 2, false, 0x808080, {500, 400, 300, 200}, 0x808080},
        {"centred", 1, true, 0x808080, {575, 525, 475, 425, 375, 325, 275, 225, 175, 125}, 0x808080},
        {"centred, every second", 2, true, 0x808080, {525, 425, 325, 225, 125}, 0x808080},
        {"every 0 is every tick", 0, false, 0x808080, {550, 500, 450, 400, 350, 300, 250, 200, 150}, 0x808080},
        {"default colour is grey", 1, false, clDefault, {550, 500, 450, 400, 350, 300, 250, 200, 150}, 0x808080},
        {"own colour", 2, false, 0x0000FF, {500, 400, 300, 200}, 0x0000FF},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new panel and canvas per row keep the settings and recorded lines of one row out of
        // the next.
        TAxisTestPanel q(nullptr);
        TEntityCanvas c;
        q.Canvas = &c;
        ValueLabels(q);
        TChartAxis& a = q.Bottom;
        a.SetIncrement(10);
        a.Grid().SetDrawEvery(r.every);
        a.SetGridCentered(r.centered);
        a.Grid().SetColor(r.color);
        a.FixRange(0, 100);
        a.TakeRangeFromSeries();
        a.PlaceInChartRect();
        a.Draw(true);
        const std::vector<TEntityLine> grid = c.LinesIn("Bottom/Grid");
        EXPECT_EQ(Xs(grid), r.xs);
        for (const TEntityLine& l : grid) {
            EXPECT_EQ(l.X1, l.X0);
            EXPECT_EQ(l.Y0, 51);  // below the top edge
            EXPECT_EQ(l.Y1, 450);
            EXPECT_EQ(l.Color, r.drawn);
        }
    }
}

TEST_F(AxisDraw, LeftGridRunsAcrossTheChartAndAPartnerAxisBoundsIt) {
    TChartAxis& a = p.Left;
    a.SetIncrement(20);
    Span(a, 0, 100);  // 400 pixels: 4 per unit, ticks every 80 from 450 (0) up to 50 (100)
    a.Draw(true);
    // Pixels grow downward while values grow upward, so the first line drawn, value 80, has the
    // smallest Y: 450 - 80 * 4 = 130. The lines at 0 and 100 are left out as axis ends.
    std::vector<int> ys;
    for (const TEntityLine& l : canvas.LinesIn("Left/Grid")) {
        ys.push_back(l.Y0);
        EXPECT_EQ(l.X0, 101);
        EXPECT_EQ(l.X1, 600);
    }
    EXPECT_EQ(ys, (std::vector<int>{130, 210, 290, 370}));

    // With a partner the lines run between the partner's Minimum and Maximum.
    Span(p.Bottom, 0, 500);  // 1 pixel per unit from 100
    // Span has already fixed the partner's scale and no new placing follows, so the changed
    // Minimum and Maximum move just the ends of the grid lines: 50 lies at 100 + 50 = 150 and 300
    // at 100 + 300 = 400.
    p.Bottom.SetAutomatic(false);
    p.Bottom.SetMaximum(300);
    p.Bottom.SetMinimum(50);
    a.PartnerAxis = &p.Bottom;
    a.UsePartnerAxis = true;
    canvas.ClearRecords();
    a.Draw(true);
    for (const TEntityLine& l : canvas.LinesIn("Left/Grid")) {
        EXPECT_EQ(l.X0, 150);
        EXPECT_EQ(l.X1, 400);
    }
}

// ---- minor marks ----------------------------------------------------------------------------------
TEST_F(AxisDraw, MinorTicksQuarterTheGapsAndContinueBeyondTheEndTicks) {
    TChartAxis& a = p.Bottom;
    a.SetIncrement(100);
    Span(a, -50, 450);  // ticks at values 400..0: pixels 550, 450, 350, 250, 150
    a.Draw(true);
    std::vector<int> xs = Xs(canvas.LinesIn("Bottom/MinorTicks"));
    // Sorted because the places matter here, not the order in which the gaps are filled.
    std::sort(xs.begin(), xs.end());
    // 25, 50 and 75 pixels from each later tick; beyond the first and the
    // last tick while inside the axis (600 and 100 are its ends).
    EXPECT_EQ(xs, (std::vector<int>{125, 175, 200, 225, 275, 300, 325, 375, 400, 425, 475, 500, 525, 575}));
    for (const TEntityLine& l : canvas.LinesIn("Bottom/MinorTicks")) {
        // Major and minor ticks both start at 451, one pixel below the axis line at 450, and end
        // their own length further down: 451 + 2 = 453 here and 451 + 4 = 455 for the major ones.
        EXPECT_EQ(l.Y0, 451);
        EXPECT_EQ(l.Y1, 453);  // MinorTickLength 2
    }
    // The major ticks: 4 pixels below the line.
    const std::vector<TEntityLine> ticks = canvas.LinesIn("Bottom/Ticks");
    EXPECT_EQ(Xs(ticks), (std::vector<int>{550, 450, 350, 250, 150}));
    EXPECT_EQ(ticks[0].Y0, 451);
    EXPECT_EQ(ticks[0].Y1, 455);

    // The minor grid takes the same places as grid lines.
    canvas.ClearRecords();
    a.MinorGrid().SetVisible(true);
    // Length 0 drops the minor ticks while the minor grid stays, so the two can be switched
    // independently.
    a.SetMinorTickLength(0);
    a.Draw(true);
    EXPECT_TRUE(canvas.LinesIn("Bottom/MinorTicks").empty());
    // The axis' own entity name also yields lines other than the minor grid, such as the axis
    // line, so the check below asks whether the expected places are present instead of comparing
    // the whole list.
    std::vector<int> gridXs = Xs(canvas.LinesIn("Bottom"));
    std::set<int> minor(gridXs.begin(), gridXs.end());
    for (int x : {125, 175, 200, 225, 575}) EXPECT_TRUE(minor.count(x)) << x;
}

TEST_F(AxisDraw, LogarithmicMinorMarksSplitEachDecade) {
    TChartAxis& a = p.Bottom;
    a.SetLogarithmic(true);
    // Eight marks cut a decade into nine parts that are equal in value, not in pixels: 2 to 9
    // between 1 and 10, and 20 to 90 between 10 and 100. The two decades together give the 16
    // places counted at the end.
    a.SetMinorTickCount(8);
    Span(a, 1, 100);
    a.Draw(true);
    // Labels 1, 10, 100; the minor marks of the decade 1..10 at 2..9.
    std::set<int> xs;
    for (const TEntityLine& l : canvas.LinesIn("Bottom/MinorTicks")) xs.insert(l.X0);
    for (int v = 2; v <= 9; ++v) {
        EXPECT_TRUE(xs.count(a.PixelOf(v))) << v;
        EXPECT_TRUE(xs.count(a.PixelOf(v * 10))) << v * 10;
    }
    EXPECT_EQ(xs.size(), 16u);
}

// ---- labels ------------------------------------------------------------------------------------------
TEST_F(AxisDraw, ExponentLabelsRaiseTheExponentInASmallerFont) {
    // parts lists the texts in drawing order: a centred label writes the exponent before the
    // mantissa, a left-aligned one after it. dx and dy are offsets from the label's anchor, and
    // sizes shows the exponent dropping from 8 to 6 points.
    struct Row {
        const char* name;
        bool right;  // the right axis writes left-aligned labels
        std::string text;
        std::vector<std::string> parts;
        std::vector<int> dx, dy, sizes;
    };
    // The offsets follow from characters 7 pixels wide. For "1e-7" the exponent "-7" is 14 wide,
    // so it moves 7 right and the mantissa sits at -(14 + 1) = -15. Left-aligned, "2.5" takes 21
    // pixels and the exponent starts one pixel later, at 22. The exponent is raised by 4 in both
    // layouts, and a text without an exponent stays in one piece.
    const Row rows[] = {
        // Centred: the exponent half its width right of the anchor, the
        // mantissa ending one pixel before the exponent's width.
        {"centred", false, "2.5E3", {"3", "2.5"}, {4, -8}, {-4, 0}, {6, 8}},
        {"lower case e", false, "1e-7", {"-7", "1"}, {7, -15}, {-4, 0}, {6, 8}},
        // Left-aligned: mantissa at the anchor, the exponent after it.
        {"left-aligned", true, "2.5E3", {"2.5", "3"}, {0, 22}, {0, -4}, {8, 6}},
        {"no exponent", false, "250", {"250"}, {0}, {0}, {8}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TEntityCanvas c;
        TAxisTestPanel q(nullptr);
        q.Canvas = &c;
        ValueLabels(q);
        TChartAxis& a = r.right ? q.Right : q.Bottom;
        a.SetLabelsExponent(true);
        a.Items().AddItem(50, r.text);
        a.FixRange(0, 100);
        a.TakeRangeFromSeries();
        a.PlaceInChartRect();
        // No ReserveSpace runs here, so the band is set by hand. It is a Y for the bottom axis and
        // an X for the right one, as the expected anchors below show.
        a.LabelBandPos = 470;
        a.Draw(true);
        const std::vector<TEntityText> texts = c.TextsIn(a.EntityName + "/Labels");
        // Must stop the test on a mismatch: the loop below indexes dx, dy and sizes by the number
        // of recorded texts, which this comparison ties to the number of parts.
        ASSERT_EQ(Texts(texts), r.parts);
        const int x = r.right ? 470 : a.PixelOf(50);
        const int y = r.right ? a.PixelOf(50) - 6 : 470;  // vertical: half a line up; bottom: block start
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].X, x + r.dx[i]) << i;
            EXPECT_EQ(texts[i].Y, y + r.dy[i]) << i;
            EXPECT_EQ(texts[i].FontSize, r.sizes[i]) << i;
        }
    }
}

TEST_F(AxisDraw, TopLabelsStackUpwardEndingAtTheLabelBand) {
    TChartAxis& a = p.Top;
    a.Items().AddItem(50, "one\rtwo");
    Span(a, 0, 100);
    a.LabelBandPos = 30;
    a.Draw(true);
    const std::vector<TEntityText> texts = canvas.TextsIn("Top/Labels");
    ASSERT_EQ(Texts(texts), (std::vector<std::string>{"one", "two"}));
    // The last line ends at the band and the earlier one is moved up by one line of 13 pixels: 30
    // - 13 = 17. TA_BOTTOM makes these Y values the lower edge of the text.
    EXPECT_EQ(texts[0].Y, 17);
    EXPECT_EQ(texts[1].Y, 30);
    for (const TEntityText& t : texts) {
        EXPECT_EQ(t.X, 350);
        EXPECT_EQ(t.Align, static_cast<unsigned>(TA_CENTER | TA_BOTTOM));
    }
    // The bottom axis: centred, hanging down from the band.
    TChartAxis& b = p.Bottom;
    b.Items().AddItem(50, "one\rtwo");
    Span(b, 0, 100);
    b.LabelBandPos = 460;
    canvas.ClearRecords();
    b.Draw(true);
    const std::vector<TEntityText> down = canvas.TextsIn("Bottom/Labels");
    ASSERT_EQ(down.size(), 2u);
    // Here the first line sits on the band and the second follows 13 pixels lower, without
    // TA_BOTTOM, so Y is the upper edge.
    EXPECT_EQ(down[0].Y, 460);
    EXPECT_EQ(down[1].Y, 473);
    EXPECT_EQ(down[0].Align, static_cast<unsigned>(TA_CENTER));
}

TEST_F(AxisDraw, OnDrawLabelSuppressesOrRewritesOneLabel) {
    TChartAxis& a = p.Bottom;
    a.SetIncrement(50);
    Span(a, 0, 100);
    // The handler receives position, text and draw flag by reference, and its changes take effect
    // on the label being drawn. A carriage return put in here still splits the text into lines.
    a.OnDrawLabel = [](TChartAxis&, int&, int& y, int&, std::string& text, bool& draw) {
        if (text == "50") draw = false;
        if (text == "100") text = "a\rb";
        if (text == "0") y += 7;
    };
    a.LabelBandPos = 460;
    a.Draw(true);
    const std::vector<TEntityText> texts = canvas.TextsIn("Bottom/Labels");
    // Labels are written from the highest value down: 100 became the two lines "a" and "b", 50 is
    // missing, and 0 comes third at 460 + 7 = 467.
    ASSERT_EQ(Texts(texts), (std::vector<std::string>{"a", "b", "0"}));
    EXPECT_EQ(texts[2].Y, 467);
    // The ticks stay: suppressing a label draws no text only.
    EXPECT_EQ(canvas.LinesIn("Bottom/Ticks").size(), 3u);
}

TEST_F(AxisDraw, GeneratedLabelsAreListedAsItemsAfterThePass) {
    TChartAxis& a = p.Bottom;
    a.SetIncrement(25);
    Span(a, 0, 100);
    a.Draw(true);
    // The values 0, 25, 50, 75 and 100 are listed highest first, so item 0 is "100" and item 4 has
    // the value 0. AutoLabels marks the list as generated rather than entered by hand.
    ASSERT_EQ(a.Items().Count(), 5);
    EXPECT_TRUE(a.Items().AutoLabels);
    EXPECT_EQ(a.Items().ItemAt(0).GetText(), "100");
    EXPECT_EQ(a.Items().ItemAt(4).GetValue(), 0);
    // The next pass starts the list again.
    a.Draw(true);
    EXPECT_EQ(a.Items().Count(), 5);
    // Custom items: only those within Minimum..Maximum; an empty text shows
    // the value.
    a.Items().Clear();
    // Clear leaves AutoLabels off, so the pass below draws the entered items and generates none.
    // The item at -1 lies below Minimum 0: it gets no text but stays in the list, which therefore
    // still counts three.
    a.Items().AddItem(-1, "below");
    a.Items().AddItem(40);
    a.Items().AddItem(60, "sixty");
    canvas.ClearRecords();
    a.Draw(true);
    EXPECT_EQ(Texts(canvas.TextsIn("Bottom/Labels")), (std::vector<std::string>{"40", "sixty"}));
    EXPECT_EQ(a.Items().Count(), 3);
}

TEST_F(AxisDraw, LabelsBehindAreDrawnDuringThePassInTheirOwnEntity) {
    TChartAxis& a = p.Bottom;
    a.SetLabelsBehind(true);
    a.SetIncrement(50);
    Span(a, 0, 100);
    a.Draw(true);
    // Labels drawn during the pass are not left pending; the three texts for 0, 50 and 100 are
    // already on the canvas.
    EXPECT_TRUE(a.PendingLabels.empty());
    EXPECT_EQ(canvas.TextsIn("Bottom/Labels").size(), 3u);
    EXPECT_EQ(canvas.Opened, canvas.Closed);
}

// ---- the labels pass -------------------------------------------------------------------------------
TEST_F(AxisDraw, NextLabelEventStopsAfter2001CallsOrFallsBackToTheDefaults) {
    TChartAxis& a = p.Bottom;
    a.SetIncrement(10);
    Span(a, 0, 100);
    int calls = 0;
    // This handler never stops and returns the same value again and again. Equal values are not
    // merged, so the limit on calls is what ends the loop, and it leaves 2001 labels at 42.
    p.OnGetNextAxisLabel = [&](TChartAxis&, int, double& value, bool& stop) {
        ++calls;
        stop = false;
        value = 42;
    };
    a.BuildLabels();
    EXPECT_EQ(calls, 2001);
    EXPECT_EQ(a.PendingLabels.size(), 2001u);

    // Leaving Stop True at the first call gives the default labels.
    calls = 0;
    p.OnGetNextAxisLabel = [&](TChartAxis&, int, double&, bool&) { ++calls; };
    a.BuildLabels();
    EXPECT_EQ(calls, 1);
    // The default labels are 0 to 100 in steps of 10, both ends included.
    EXPECT_EQ(a.PendingLabels.size(), 11u);

    // A value outside the range ends the labels; the earlier ones stay.
    calls = 0;
    // Indexes 0, 1 and 2 give 0, 40 and 80. Index 3 gives 120, beyond the maximum of 100, so the
    // fourth call ends the pass and adds no label.
    p.OnGetNextAxisLabel = [&](TChartAxis&, int index, double& value, bool& stop) {
        ++calls;
        stop = false;
        value = index * 40.0;
    };
    a.BuildLabels();
    EXPECT_EQ(calls, 4);
    ASSERT_EQ(a.PendingLabels.size(), 3u);
    EXPECT_EQ(a.PendingLabels[2].Value, 80);
}

TEST_F(AxisDraw, TextLabelsCloserThanTheirSeparationAreDropped) {
    TChartSeries s(nullptr);
    // Eleven points labelled "a" to "k" at X = 0, 50, ..., 500. On a 500-pixel axis over 0 to 500
    // that puts neighbouring labels 50 pixels apart.
    for (int i = 0; i <= 10; ++i) s.AddPointXY(i * 50, i, std::string(1, static_cast<char>('a' + i)));
    p.Series = {&s};
    p.LabelWidth = 60;  // every text 60 pixels wide, 50 pixels apart
    TChartAxis& a = p.Bottom;
    a.SetLabelStyle(talAuto);
    Span(a, 0, 500);
    EXPECT_EQ(a.EffectiveLabelStyle(), talText);
    struct Row {
        int separation;
        std::string kept;
    };
    // With separation 10 the 60-pixel texts cannot follow one another at 50 pixels, so every
    // second one is kept. With 0 the check is off: all eleven stay although neighbours overlap by
    // 10 pixels. A larger separation thins them further.
    for (const Row& r : {Row{10, "acegik"}, Row{0, "abcdefghijk"}, Row{100, "adh"}}) {
        SCOPED_TRACE(r.separation);
        a.SetLabelsSeparation(r.separation);
        a.BuildLabels();
        std::string kept;
        for (const auto& l : a.PendingLabels) kept += l.Text;
        EXPECT_EQ(kept, r.kept);
    }
    // Mark texts go the same way.
    a.SetLabelStyle(talMark);
    a.SetLabelsSeparation(0);
    a.BuildLabels();
    ASSERT_EQ(a.PendingLabels.size(), 11u);
    EXPECT_EQ(a.PendingLabels[1].Text, "mb");
    // The second point has X = 50, one pixel per unit from the left edge at 100.
    EXPECT_EQ(a.PendingLabels[1].Pixel, 150);
}

TEST_F(AxisDraw, LabelStylesResolveFromTheSeries) {
    TChartAxis& a = p.Bottom;
    a.SetLabelStyle(talAuto);
    p.Left.SetLabelStyle(talAuto);
    EXPECT_EQ(a.EffectiveLabelStyle(), talNone);  // no active series
    TChartSeries s(nullptr);
    s.AddPointXY(1, 2);
    p.Series = {&s};
    EXPECT_EQ(a.EffectiveLabelStyle(), talValue);
    // A single point label is enough to turn the automatic style from values to texts.
    s.SetPointLabel(0, "x");
    EXPECT_EQ(a.EffectiveLabelStyle(), talText);
    // The vertical axis runs the Y values: values there.
    EXPECT_EQ(p.Left.EffectiveLabelStyle(), talValue);
    // An explicitly chosen style is returned as it is, even though the series has point labels
    // that would make the automatic style talText.
    a.SetLabelStyle(talValue);
    EXPECT_EQ(a.EffectiveLabelStyle(), talValue);
    // An inactive series counts like no series at all for the automatic style.
    s.SetActive(false);
    a.SetLabelStyle(talAuto);
    EXPECT_EQ(a.EffectiveLabelStyle(), talNone);
}

TEST_F(AxisDraw, LogarithmicLabelsThroughThePass) {
    TChartAxis& a = p.Left;
    a.SetLogarithmic(true);
    // Three full decades put one label on each power of ten, here in ascending order.
    Span(a, 1, 1000);
    a.BuildLabels();
    std::vector<double> values;
    for (const auto& l : a.PendingLabels) values.push_back(l.Value);
    EXPECT_EQ(values, (std::vector<double>{1, 10, 100, 1000}));
    EXPECT_EQ(a.PendingLabels[1].Text, "10");
    EXPECT_EQ(a.PendingLabels[1].Pixel, a.PixelOf(10));

    // No power of ten lies between 2 and 8, so decade labels alone would leave the axis empty. The
    // 61 labels from 2 to 8 match a step of 0.1, since 6 / 0.1 = 60 steps and both ends are
    // labelled.
    Span(a, 2, 8);
    a.BuildLabels();
    ASSERT_EQ(a.PendingLabels.size(), 61u);
    EXPECT_NEAR(a.PendingLabels.front().Value, 2, 1e-9);
    EXPECT_NEAR(a.PendingLabels.back().Value, 8, 1e-9);
}

TEST_F(AxisDraw, LabelTextsFollowFormatEventAndMultiLine) {
    TChartAxis& a = p.Bottom;
    a.SetAxisValuesFormat("0.00");
    EXPECT_EQ(a.LabelText(2.5), "2.50");
    // 25 is spread over the two digit places as "2 mm 5". With multi-line labels on, each blank
    // becomes a carriage return, which the drawing code treats as a line break.
    a.SetAxisValuesFormat("0 'mm' 0");
    a.SetLabelsMultiLine(true);
    EXPECT_EQ(a.LabelText(25), "2\rmm\r5");
    a.SetLabelsMultiLine(false);
    a.SetAxisValuesFormat("0");
    // A value label belongs to no point, so the handler gets a null series and index -1; the "!"
    // is added just when both hold.
    p.OnGetAxisLabel = [](TChartAxis&, TChartSeries* s, int index, std::string& text) {
        if (!s && index == -1) text += "!";
    };
    EXPECT_EQ(a.LabelText(3), "3!");
    // Date-times with the axis' format.
    p.DateTime = true;
    a.ShowsDateTime = true;
    a.SetDateTimeFormat("yyyy-mm-dd hh:nn");
    // The handler has to go first, or it would add its "!" to the date text as well.
    p.OnGetAxisLabel = nullptr;
    // 45000.25 is day 45000 and a quarter of a day, hence 06:00.
    EXPECT_EQ(a.LabelText(45000.25), "2023-03-15 06:00");
}

// ---- room and positions ------------------------------------------------------------------------------
TEST_F(AxisDraw, ReserveSpaceTakesTitleLabelsTicksAndWall) {
    // labelBand, title and wall are the heights in pixels that a setting is expected to take from
    // the bottom of the chart rectangle. The ticks' 7 pixels are the same in each row and are
    // added in the check.
    struct Row {
        const char* name;
        std::function<void(TChartAxis&)> set;
        int labelBand, title, wall;
    };
    // 13-pixel lines; ticks take axis width 2 + 1 + TickLength 4 = 7.
    const Row rows[] = {
        {"labels only", [](TChartAxis&) {}, 13, 0, 0},
        {"two-line title counts one line", [](TChartAxis& a) { a.Title().SetCaption("Line 1\rLine 2"); }, 13, 13, 0},
        {"fixed label size", [](TChartAxis& a) { a.SetLabelsSize(30); }, 30, 0, 0},
        {"fixed and alternating",
         [](TChartAxis& a) {
             // Alternating labels use two rows, and the fixed size applies to each of them: 2 * 30
             // = 60.
             a.SetLabelsSize(30);
             a.SetLabelsAlternate(true);
         },
         60, 0, 0},
        {"title size",
         [](TChartAxis& a) {
             // The fixed title size replaces the one line of 13 pixels the caption would otherwise
             // take.
             a.Title().SetCaption("T");
             a.SetTitleSize(25);
         },
         13, 25, 0},
        {"wall", [](TChartAxis&) {}, 13, 0, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TAxisTestPanel q(nullptr);
        TEntityCanvas c;
        q.Canvas = &c;
        ValueLabels(q);
        TChartAxis& a = q.Bottom;
        r.set(a);
        // The wall comes from the panel, not from the axis, so it is entered here per axis.
        q.Walls[&a] = r.wall;
        a.FixRange(0, 100);
        a.TakeRangeFromSeries();
        a.PlaceInChartRect();
        TRect rect = q.Plot;
        a.ReserveSpace(rect, true);
        // From the chart edge inward come title, labels, ticks and wall. With a title, 450 - 13 -
        // 13 - 7 = 417 remains as the bottom of the plot. The label band does not depend on ticks
        // or wall, since both lie on its inner side.
        EXPECT_EQ(rect.Bottom, 450 - r.title - r.labelBand - 7 - r.wall);
        EXPECT_EQ(a.LabelBandPos, 450 - r.title - r.labelBand);
        if (r.title) EXPECT_EQ(a.TitleBandPos, 450 - r.title);
        // A bottom axis takes room from its own side alone; top and left keep their values.
        EXPECT_EQ(rect.Top, 50);
        EXPECT_EQ(rect.Left, 100);
    }
}

TEST_F(AxisDraw, VerticalLabelBandIsTheWidestLabelAndCustomAxesOnlyPlaceThemselves) {
    TChartAxis& a = p.Left;
    // The range up to 1000 with steps of 50 makes the four digits with their separator the widest
    // label.
    a.SetIncrement(50);
    Span(a, 0, 1000);
    TRect r = p.Plot;
    a.ReserveSpace(r, true);
    // "1,000" or "1.000" and a blank: 6 characters of 7 pixels.
    EXPECT_EQ(r.Left, 100 + 42 + 7);
    // Labels of a left axis end at the band, so it lies on their inner side: 100 + 42 = 142. The 7
    // pixels for ticks and axis line follow between the band and the plot.
    EXPECT_EQ(a.LabelBandPos, 142);

    // A custom axis 20 % into the chart: positions only.
    TChartAxis custom(&p, true, true);
    // 20 % of the 400-pixel height is 80, measured up from the bottom edge: 450 - 80 = 370 for the
    // line and 7 pixels lower, at 377, for the labels. The rectangle passed in comes back
    // unchanged, so a custom axis does not push the plot inward.
    custom.SetPositionPercent(20);
    TRect same = p.Plot;
    custom.ReserveSpace(same, false);
    EXPECT_EQ(same, p.Plot);
    EXPECT_EQ(custom.AxisLinePos, 450 - 80);
    EXPECT_EQ(custom.LabelBandPos, 450 - 80 + 7);
    // The same number 20 now counts as pixels instead of percent: 450 - 20 = 430.
    custom.SetPositionUnits(muPixels);
    custom.ReserveSpace(same, false);
    EXPECT_EQ(custom.AxisLinePos, 430);
}

TEST_F(AxisDraw, AxisLineAndTicksOfTheFourSides) {
    // The member pointer lets a row pick its axis in the panel created for that row. Of line and
    // tick just the four coordinates are compared; the entity name and the last number are
    // fillers.
    struct Row {
        TChartAxis TAxisTestPanel::*axis;
        TEntityLine line, tick;
    };
    // Ticks at value 50; the axis lines on the chart rectangle's edges; a
    // 3-pixel wall on every side.
    const Row rows[] = {
        {&TAxisTestPanel::Bottom, {"", 97, 453, 603, 453, 0}, {"", 350, 454, 350, 458, 0}},
        {&TAxisTestPanel::Top, {"", 100, 50, 600, 50, 0}, {"", 350, 49, 350, 45, 0}},
        {&TAxisTestPanel::Left, {"", 97, 50, 97, 453, 0}, {"", 96, 250, 92, 250, 0}},
        {&TAxisTestPanel::Right, {"", 603, 50, 603, 453, 0}, {"", 604, 250, 608, 250, 0}},
    };
    for (const Row& r : rows) {
        TAxisTestPanel q(nullptr);
        TEntityCanvas c;
        q.Canvas = &c;
        ValueLabels(q);
        TChartAxis& a = q.*r.axis;
        SCOPED_TRACE(a.EntityName);
        for (TChartAxis* x : {&q.Bottom, &q.Top, &q.Left, &q.Right}) q.Walls[x] = 3;
        // A wall of 3 moves the other axis lines outward: the bottom one from 450 to 453, the left
        // one from 100 to 97, the right one from 600 to 603. The top has none, so its line stays
        // on the edge at y = 50.
        q.Walls[&q.Top] = 0;
        a.SetIncrement(50);
        a.FixRange(0, 100);
        a.TakeRangeFromSeries();
        a.PlaceInChartRect();
        a.Draw(true);
        const std::vector<TEntityLine> lines = c.LinesIn(a.EntityName);
        ASSERT_FALSE(lines.empty());
        // The axis line is the first line recorded under the axis' name, ahead of its grid and
        // ticks.
        const TEntityLine& l = lines.front();
        EXPECT_EQ((std::vector<int>{l.X0, l.Y0, l.X1, l.Y1}),
                  (std::vector<int>{r.line.X0, r.line.Y0, r.line.X1, r.line.Y1}));
        const std::vector<TEntityLine> ticks = c.LinesIn(a.EntityName + "/Ticks");
        ASSERT_EQ(ticks.size(), 3u);
        // Of the three ticks at 0, 50 and 100 the middle one is the tick at 50, in whichever
        // direction the pass runs.
        const TEntityLine& t = ticks[1];
        EXPECT_EQ((std::vector<int>{t.X0, t.Y0, t.X1, t.Y1}),
                  (std::vector<int>{r.tick.X0, r.tick.Y0, r.tick.X1, r.tick.Y1}));
        EXPECT_EQ(c.Opened, c.Closed);
    }
}

TEST_F(AxisDraw, TitleFramesAndHitTests) {
    TChartAxis& a = p.Bottom;
    a.Title().SetCaption("Length");
    a.SetIncrement(50);
    // The full layout is needed here because ReserveSpace sets TitleBandPos, which the title is
    // drawn at.
    Layout(a, 0, 100);
    a.Draw(true);
    const std::vector<TEntityText> title = canvas.TextsIn("Bottom/Title");
    ASSERT_EQ(Texts(title), (std::vector<std::string>{"Length"}));
    EXPECT_EQ(title[0].X, a.PixelCenter);
    EXPECT_EQ(title[0].Y, a.TitleBandPos);
    // The box: 6 characters and half a "W" on each side, one line high.
    const TRect box = a.Title().BoxBounds;
    // Six characters of 7 pixels make 42, and half of a 7-pixel "W", rounded down to 3, is added
    // on each side.
    EXPECT_EQ(box.Right - box.Left, 42 + 6);
    EXPECT_EQ(box.Bottom - box.Top, 13);
    const int cx = (box.Left + box.Right) / 2, cy = (box.Top + box.Bottom) / 2;
    EXPECT_TRUE(a.Title().HitTest(cx, cy));
    // The upper left corner still belongs to the box, and one pixel further left is outside.
    EXPECT_TRUE(a.Title().HitTest(box.Left, box.Top));
    EXPECT_FALSE(a.Title().HitTest(box.Left - 1, cy));
    // Turned by its angle about the box' centre.
    a.Title().SetAngle(90);
    EXPECT_TRUE(a.Title().HitTest(cx, cy));
    // Turned by 90 degrees the box of 48 x 13 reaches 24 pixels up and down from its centre but
    // just about 6 sideways. So 20 below the centre is a hit, while the point 2 pixels inside the
    // old left edge, 22 from the centre, is not.
    EXPECT_TRUE(a.Title().HitTest(cx, cy + 20));
    EXPECT_FALSE(a.Title().HitTest(box.Left + 2, cy));
    a.Title().SetCaption("");
    // Without a caption there is nothing to hit, even where the box was before.
    EXPECT_FALSE(a.Title().HitTest(cx, cy));

    // The axis: the labels' band and the line, along the span.
    a.DrawnVisible = true;
    EXPECT_TRUE(a.HitTest(300, a.LabelBandPos));
    // The line can be hit up to 3 pixels away on the chart side; the fourth pixel is a miss. Along
    // the axis the area ends at PixelEnd.
    EXPECT_TRUE(a.HitTest(300, a.AxisLinePos - 3));
    EXPECT_FALSE(a.HitTest(300, a.AxisLinePos - 4));
    EXPECT_FALSE(a.HitTest(a.PixelEnd + 1, a.AxisLinePos));
    // HitTest depends on this flag: the same point in the label band that was a hit above is now a
    // miss.
    a.DrawnVisible = false;
    EXPECT_FALSE(a.HitTest(300, a.LabelBandPos));
}

TEST_F(AxisDraw, DrawDetachedRestoresTheAxisAlsoWhenDrawingFails) {
    TChartAxis& a = p.Bottom;
    a.SetIncrement(5);
    Span(a, 0, 100);
    // Throws at the label "20", in the middle of the pass, when labels have been drawn and the
    // temporary range and increment are still in force.
    a.OnDrawLabel = [](TChartAxis&, int&, int&, int&, std::string& text, bool&) {
        if (text == "20") throw std::runtime_error("label");
    };
    EXPECT_THROW(a.DrawDetached(10, 20, 0, true, 0, 40, 10, 0, 400), std::runtime_error);
    // The detached pass runs over 0 to 40 in steps of 10. Finding 0, 100 and 5 here shows that the
    // axis got its own settings back while the exception passed through.
    EXPECT_EQ(a.GetMinimum(), 0);
    EXPECT_EQ(a.GetMaximum(), 100);
    EXPECT_EQ(a.GetIncrement(), 5);
    EXPECT_FALSE(a.GetAutomatic());
    EXPECT_EQ(a.ScaleMaximum, 100);
    EXPECT_TRUE(a.Grid().GetVisible());
    // The canvas is restored too: each entity opened before the exception has been closed, and the
    // text alignment is back at its default for whatever draws next.
    EXPECT_EQ(canvas.Opened, canvas.Closed) << canvas.Path();
    EXPECT_EQ(canvas.GetTextAlign(), 0u);

    // The throwing handler must be removed, or the second call would fail at "20" as well.
    a.OnDrawLabel = nullptr;
    canvas.ClearRecords();
    // Taken before the call because the temporary change of range and grid must not ask the chart
    // for a repaint; that would make one drawing trigger the next.
    const int repaints = p.Repaints;
    // With false as the fourth argument no grid is drawn. The axis' own grid setting is still on
    // afterwards, so it is switched off for this pass alone.
    a.DrawDetached(10, 20, 0, false, 0, 40, 10, 0, 400);
    EXPECT_EQ(Texts(canvas.TextsIn("Bottom/Labels")), (std::vector<std::string>{"40", "30", "20", "10", "0"}));
    EXPECT_TRUE(canvas.LinesIn("Bottom/Grid").empty());
    EXPECT_TRUE(a.Grid().GetVisible());
    EXPECT_EQ(p.Repaints, repaints);
}

// ---- stream --------------------------------------------------------------------------------------------

TEST_F(AxisDraw, ZZeroKeepsAGridAtTheFrontWhereTheDefaultIsTheBack) {
    p.SetName("Chart1");
    p.Top.Grid().SetZPosition(0);
    p.Bottom.Grid().SetZPosition(0);  // the default there: nothing written
    p.Left.Grid().SetZPosition(40);
    const std::string text = test::ObjectTextOf(p);
    // Zero at the top differs from that axis' default and is written as the separate ZZero entry.
    // At the bottom zero is the default, so no grid entry appears, while an ordinary position such
    // as 40 is written as ZPosition.
    EXPECT_NE(text.find("TopAxis.Grid.ZZero = True"), std::string::npos) << text;
    EXPECT_EQ(text.find("BottomAxis.Grid"), std::string::npos) << text;
    EXPECT_NE(text.find("LeftAxis.Grid.ZPosition = 40"), std::string::npos) << text;

    // The reader creates components by class name, so the panel class has to be registered before
    // the stream is read.
    TClassRegistry reg;
    reg.Register<TAxisTestPanel>();
    TMemoryStream m(ObjectTextToBinary(text));
    // The component read is a new object and belongs to the caller, hence the unique_ptr.
    std::unique_ptr<TAxisTestPanel> r(static_cast<TAxisTestPanel*>(ReadComponentFromStream(m, reg)));
    EXPECT_EQ(r->Top.Grid().GetZPosition(), 0);
    // The untouched right axis shows the default of 100, which is what a lost ZZero entry would
    // leave.
    EXPECT_EQ(r->Right.Grid().GetZPosition(), 100);
    EXPECT_EQ(r->Left.Grid().GetZPosition(), 40);
}

TEST_F(AxisDraw, DrawingSettingsRoundTripThroughTheStream) {
    p.SetName("Chart1");
    TChartAxis& a = p.Left;
    // Stored as 450 - 360 = 90, and the stream contains that reduced angle.
    a.SetLabelsAngle(450);
    a.SetLabelStyle(talText);
    a.SetLabelsSize(30);
    a.SetTickLength(6);
    a.SetMinorTickCount(4);
    a.SetTickOnLabelsOnly(false);
    a.SetPositionPercent(12.5);
    a.SetPositionUnits(muPixels);
    a.SetGridCentered(true);
    a.SetLabels(false);
    a.SetVisible(false);
    a.AxisPen().SetLineMode(lmCylinder);
    a.Title().SetCaption("Error");
    a.Title().SetAngle(90);  // the left title's default: not written
    // The font size reaches the stream as LabelsFont.Height, and reading it back has to give 11
    // points again.
    a.LabelsFont().SetSize(11);
    const std::string text = test::ObjectTextOf(p);
    for (const char* line :
         {"LeftAxis.LabelsAngle = 90", "LeftAxis.LabelStyle = talText", "LeftAxis.LabelsSize = 30",
          "LeftAxis.TickLength = 6", "LeftAxis.MinorTickCount = 4", "LeftAxis.TickOnLabelsOnly = False",
          "LeftAxis.PositionPercent = 12.5", "LeftAxis.PositionUnits = muPixels", "LeftAxis.GridCentered = True",
          "LeftAxis.Labels = False", "LeftAxis.Visible = False", "LeftAxis.Axis.LineMode = lmCylinder",
          "LeftAxis.Title.Caption = 'Error'", "LeftAxis.LabelsFont.Height"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("Title.Angle"), std::string::npos) << text;
    // The pen's line mode was changed but not its width, so the width is not written. The value 2
    // checked after reading comes from the default of the new axis.
    EXPECT_EQ(text.find("Axis.Width"), std::string::npos) << text;

    TClassRegistry reg;
    reg.Register<TAxisTestPanel>();
    TMemoryStream m(ObjectTextToBinary(text));
    std::unique_ptr<TAxisTestPanel> r(static_cast<TAxisTestPanel*>(ReadComponentFromStream(m, reg)));
    const TChartAxis& b = r->Left;
    EXPECT_EQ(b.GetLabelsAngle(), 90);
    EXPECT_EQ(b.GetLabelStyle(), talText);
    EXPECT_EQ(b.GetPositionPercent(), 12.5);
    EXPECT_TRUE(b.GetGridCentered());
    EXPECT_FALSE(b.GetLabels());
    EXPECT_FALSE(b.GetVisible());
    EXPECT_EQ(b.AxisPen().GetLineMode(), lmCylinder);
    EXPECT_EQ(b.AxisPen().GetWidth(), 2);
    EXPECT_EQ(b.Title().GetCaption(), "Error");
    EXPECT_EQ(b.LabelsFont().GetSize(), 11);
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

using test::TEntityCanvas;

// ---- robustness --------------------------------------------------------------------------------------
// Axes over any range, scale and setting draw in bounded time, leave no
// entity open and the text alignment reset.
TEST(AxisDrawRobustness, AnyRangeAndSettingDrawsAndCleansUp) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Covers empty ranges, infinite and NaN ends, a span too large for a sensible step, extremely
    // small numbers, a date range of about a minute and a half, and numbers so large that a double
    // has few digits left for fractions.
    const double ranges[][2] = {{0, 0},   {5, 5},           {-1e12, 1e12}, {0, 1e300}, {-inf, inf}, {nan, nan},
                                {0, nan}, {1e-300, 1e-299}, {1, 1000},     {-5, 5},    {0.1, 0.7},  {40000, 40000.001},
                                {2, 8},   {1e15, 1e15 + 3}};
    // The seed is fixed, so a failing case comes back on the next run. Some draws happen only
    // under a condition, so adding or moving one changes the cases that follow.
    std::mt19937 rng(7);
    int drawn = 0;
    for (int i = 0; i < 400; ++i) {
        TEntityCanvas canvas;
        TAxisTestPanel p(nullptr);
        p.Canvas = &canvas;
        const auto& r = ranges[rng() % std::size(ranges)];
        TChartAxis* axes[] = {&p.Bottom, &p.Top, &p.Left, &p.Right};
        TChartAxis& a = *axes[rng() % 4];
        a.SetLabelStyle(talValue);
        p.DateTime = rng() % 4 == 0;
        if (!p.DateTime && rng() % 3 == 0) {
            if (rng() % 2) a.SetLogarithmicBase(0.5);
            // The logarithmic scale gets a series range without negative ends; NaN and infinity
            // pass through unchanged.
            p.SeriesMin = std::fabs(r[0]);
            p.SeriesMax = std::fabs(r[1]);
            try {
                // The axis may refuse the logarithmic scale for such a range with an
                // AxisException. That is an accepted outcome here, and the case goes on to draw.
                a.SetLogarithmic(true);
            } catch (const AxisException&) {}
        }
        a.SetLabelsAngle(static_cast<int>(rng() % 8) * 45);
        a.SetLabelsExponent(rng() % 2);
        a.SetLabelsAlternate(rng() % 4 == 0);
        a.SetLabelsMultiLine(rng() % 4 == 0);
        a.SetGridCentered(rng() % 2);
        // About one case in five asks for the largest possible number of minor marks, so the
        // drawing loops must be bounded by something other than this count.
        a.SetMinorTickCount(rng() % 5 == 0 ? std::numeric_limits<int>::max() : static_cast<int>(rng() % 6));
        a.MinorGrid().SetVisible(rng() % 3 == 0);
        a.SetTickOnLabelsOnly(rng() % 2);
        // Increments run from 0 to 99 / 7, about 14.1; over a range such as -1e12 to 1e12 that
        // would mean billions of labels if nothing limited them.
        if (rng() % 5 == 0) a.SetIncrement(static_cast<double>(rng() % 100) / 7);
        a.Title().SetCaption(rng() % 2 ? "Title\rtwo" : "");
        p.Is3D = rng() % 3 == 0;
        a.FixRange(r[0], r[1]);
        a.TakeRangeFromSeries();
        a.PlaceInChartRect();
        TRect rect = p.Plot;
        a.ReserveSpace(rect, true);
        a.Draw(true);
        EXPECT_EQ(canvas.Opened, canvas.Closed);
        EXPECT_EQ(canvas.GetTextAlign(), 0u);
        // kMaxLabels is the upper bound for a pass, whatever range and increment ask for.
        EXPECT_LE(a.PendingLabels.size(), static_cast<size_t>(TChartAxis::kMaxLabels));
        ++drawn;
    }
    EXPECT_EQ(drawn, 400);
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

using test::TEntityCanvas;
using test::TEntityLine;

// Both ends with their depth, so that lines along the depth can be told apart from lines on the
// back wall. The order of drawing is kept.
std::vector<std::vector<int>> Segments(const std::vector<TEntityLine>& lines) {
    std::vector<std::vector<int>> v;
    for (const TEntityLine& l : lines) v.push_back({l.X0, l.Y0, l.Z0, l.X1, l.Y1, l.Z1});
    return v;
}

// ---- 3D -------------------------------------------------------------------------------------------------
TEST(AxisDraw3D, GridOnTheBackWallAndAlongTheSideFromItsDepthPosition) {
    using V = std::vector<std::vector<int>>;
    // A full grid line has two segments: one on the back wall at depth 20, and one along the side
    // wall to the back. z says in percent where the second one starts: 50 gives depth 10 and 0 the
    // front. At 100 it would have no length, so it is not drawn.
    struct Row {
        const char* name;
        bool top, behind, suppressBack, suppressSide;
        double z;
        V lines;
    };
    // One grid line at x = 350 (value 50); the box is 20 deep.
    const Row rows[] = {
        {"bottom", false, true, false, false, 0, {{350, 50, 20, 350, 450, 20}, {350, 450, 0, 350, 450, 20}}},
        {"side from the middle",
         false,
         true,
         false,
         false,
         50,
         {{350, 50, 20, 350, 450, 20}, {350, 450, 10, 350, 450, 20}}},
        {"top: the side starts at the back", true, true, false, false, 100, {{350, 50, 20, 350, 450, 20}}},
        {"top at the front (ZZero)",
         true,
         true,
         false,
         false,
         0,
         {{350, 50, 20, 350, 450, 20}, {350, 50, 0, 350, 50, 20}}},
        {"walls draw the back", false, true, true, false, 0, {{350, 450, 0, 350, 450, 20}}},
        {"walls draw the side", false, true, false, true, 0, {{350, 50, 20, 350, 450, 20}}},
        {"axes in front", false, false, false, false, 0, {{350, 50, 0, 350, 450, 0}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TEntityCanvas canvas;
        TAxisTestPanel p(nullptr);
        p.Canvas = &canvas;
        p.Is3D = true;
        p.Behind = r.behind;
        TChartAxis& a = r.top ? p.Top : p.Bottom;
        a.SetLabelStyle(talValue);
        a.SetIncrement(50);
        a.Grid().SetZPosition(r.z);
        // Each flag removes one of the two segments and leaves the other, so walls that draw a
        // part themselves do not get it twice.
        a.SuppressBackGrid = r.suppressBack;
        a.SuppressSideGrid = r.suppressSide;
        a.FixRange(0, 100);
        a.TakeRangeFromSeries();
        a.PlaceInChartRect();
        a.Draw(true);
        EXPECT_EQ(Segments(canvas.LinesIn(a.EntityName + "/Grid")), r.lines);
    }
}

TEST(AxisDraw3D, DepthAxisLabelsTheSlotsWithTheSeriesTitles) {
    TEntityCanvas canvas;
    TAxisTestPanel p(nullptr);
    p.Canvas = &canvas;
    p.Is3D = true;
    // Two slots share these 40 pixels, 20 for each.
    p.Depth = 40;
    TChartSeries first(nullptr), second(nullptr);
    first.SetTitle("first");
    second.SetTitle("second");
    first.AddPointXY(1, 1);
    second.AddPointXY(1, 1);
    p.Series = {&first, &second};
    TChartDepthAxis d(&p);
    // The axis is not one of the panel's own, so the entity name it records under is given by
    // hand.
    d.EntityName = "Depth";
    EXPECT_FALSE(d.GetVisible());
    EXPECT_EQ(d.EffectiveLabelStyle(), talText);
    // Slots are centred on whole numbers, so half a unit is added at both ends. Index 0 lies half
    // a slot from the back, at 40 - 10 = 30, and index 1 at 40 - 30 = 10: the first series stands
    // further back.
    d.FixRange(-0.5, 1.5);  // two slots
    d.TakeRangeFromSeries();
    d.PlaceInChartRect();
    // The handler gets a null series but the slot's index, so it adds "#0" and "#1" to the titles.
    p.OnGetAxisLabel = [](TChartAxis&, TChartSeries* s, int index, std::string& text) {
        if (!s) text += "#" + std::to_string(index);
    };
    d.Draw(true);
    ASSERT_EQ(d.PendingLabels.size(), 2u);
    EXPECT_EQ(d.PendingLabels[0].Text, "first#0");
    EXPECT_EQ(d.PendingLabels[0].Pixel, 30);
    EXPECT_EQ(d.PendingLabels[1].Text, "second#1");
    EXPECT_EQ(d.PendingLabels[1].Pixel, 10);
    // The grid: up the left side and across the floor at each slot's depth.
    EXPECT_EQ(Segments(canvas.LinesIn("Depth/Grid")),
              (std::vector<std::vector<int>>{{100, 50, 30, 100, 450, 30},
                                             {100, 450, 30, 600, 450, 30},
                                             {100, 50, 10, 100, 450, 10},
                                             {100, 450, 10, 600, 450, 10}}));
    // The labels half a line deeper in the frontal view.
    const std::vector<test::TEntityText> labels = canvas.TextsIn("Depth/Labels");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].Text, "first#0");

    // Slots before the first have no title; a range of more slots than
    // labels can be told apart stops at the label limit.
    p.OnGetAxisLabel = nullptr;
    d.FixRange(-2.5, 1.5);
    d.TakeRangeFromSeries();
    d.BuildLabels();
    // -2.5 to 1.5 holds the slots -2, -1, 0 and 1. The two below zero belong to no series and keep
    // an empty text, so "first" moves to position 2.
    ASSERT_EQ(d.PendingLabels.size(), 4u);
    EXPECT_EQ(d.PendingLabels[0].Text, "");
    EXPECT_EQ(d.PendingLabels[2].Text, "first");
    d.FixRange(-0.5, 1e12);
    d.TakeRangeFromSeries();
    d.BuildLabels();
    EXPECT_EQ(d.PendingLabels.size(), static_cast<size_t>(TChartAxis::kMaxLabels));
}

TEST(AxisDrawCost, AlternatingVerticalLabelsMeasureTheWidestLabelOncePerPass) {
    TEntityCanvas canvas;
    TAxisTestPanel p(nullptr);
    p.Canvas = &canvas;
    TChartAxis& a = p.Left;
    a.SetLabelStyle(talValue);
    a.SetLabelsAlternate(true);
    a.FixRange(0, 100);
    a.TakeRangeFromSeries();
    a.PlaceInChartRect();
    // The values 0 to 99 stay inside the range and the handler never stops, so the pass runs to
    // its limit of 2001 labels. This makes any measuring that is repeated per label show up
    // clearly in the count.
    p.OnGetNextAxisLabel = [](TChartAxis&, int index, double& value, bool& stop) {
        stop = false;
        value = index % 100;
    };
    a.Draw(true);
    EXPECT_EQ(canvas.TextsIn("Left/Labels").size(), 2001u);
    // The step's samples, the labels' texts and one widest-label pass over
    // the regular values; measuring it again for each of the 1000 shifted
    // labels would take tens of thousands.
    EXPECT_LT(p.Measured, 3000);
}

TEST(AxisDraw3D, ThickAxisLinesAreCylindersAndBoxes) {
    TEntityCanvas canvas;
    TAxisTestPanel p(nullptr);
    p.Canvas = &canvas;
    p.Is3D = true;
    TChartAxis& a = p.Left;
    // Without labels, the axis line is the part of the axis that matters in this test.
    a.SetLabelStyle(talNone);
    a.FixRange(0, 100);
    a.TakeRangeFromSeries();
    a.PlaceInChartRect();
    a.AxisPen().SetLineMode(lmCylinder);
    // The canvas is not cleared between the two passes, so Solids holds the cylinder of the first
    // and the box of the second in that order.
    a.Draw(true);
    a.AxisPen().SetLineMode(lmRectangle);
    a.Draw(true);
    // Width 2: 4 pixels thick around x = 100, from depth -2 to 2.
    EXPECT_EQ(canvas.Solids,
              (std::vector<std::string>{"Left Cylinder 1 98 50 102 450 -2 2", "Left Cube 98 102 50 450 -2 2"}));
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

using test::TEntityCanvas;

TEST(AxisLabelWidth, WidestLabelOfEachStyle) {
    TEntityCanvas canvas;
    TAxisTestPanel p(nullptr);
    p.Canvas = &canvas;
    // Two different widths that no text here produces, so the result shows which source
    // WidestLabel used.
    p.MarkWidth = 33;
    p.SeriesLabelWidth = 44;
    TChartSeries s(nullptr);
    s.AddPointXY(0, 0, "ab");
    s.AddPointXY(1, 1, "abcd");
    p.Series = {&s};
    TChartAxis& a = p.Bottom;
    a.FixRange(0, 100);
    a.TakeRangeFromSeries();
    a.PlaceInChartRect();
    // Point labels: the chart's widest, or each label through OnGetAxisLabel.
    EXPECT_EQ(a.EffectiveLabelStyle(), talText);
    EXPECT_EQ(a.WidestLabel(), 44);
    p.OnGetAxisLabel = [](TChartAxis&, TChartSeries*, int, std::string& text) { text += "++"; };
    // Once a handler can change the texts, the chart's ready-made width no longer holds and each
    // label is measured: "abcd++" has 6 characters.
    EXPECT_EQ(a.WidestLabel(), 6 * 7);
    p.OnGetAxisLabel = nullptr;
    a.SetLabelStyle(talMark);
    EXPECT_EQ(a.WidestLabel(), 33);
    a.SetLabelStyle(talNone);
    EXPECT_EQ(a.WidestLabel(), 0);
    // Values: the widest printed value and a blank; the chart's relabelling
    // plays no part.
    a.SetLabelStyle(talValue);
    a.SetIncrement(10);
    p.OnGetAxisLabel = [](TChartAxis&, TChartSeries*, int, std::string& text) { text = "a much longer text"; };
    // "100" is the widest value, 3 characters and a blank of 7 pixels each. The handler's long
    // text would give far more if it were asked.
    EXPECT_EQ(a.WidestLabel(), 3 * 7 + 7);
    p.OnGetAxisLabel = nullptr;
    // Custom items: the widest text.
    a.Items().AddItem(10, "abcdefg");
    a.Items().AddItem(20, "x");
    // Entered items win over the value style still set on the axis, and they get no extra blank: 7
    // characters of 7 pixels.
    EXPECT_EQ(a.WidestLabel(), 7 * 7);
}

TEST(AxisItems, AddClearCopyAndAssign) {
    TAxisTestPanel p(nullptr);
    TAxisItems& items = p.Bottom.Items();
    EXPECT_TRUE(items.AutoLabels);
    TPlotFont font;
    font.SetSize(14);
    TAxisItem& item = items.AddItem(5, "five", font);
    // Entering an item by hand turns the list from generated to custom.
    EXPECT_FALSE(items.AutoLabels);
    EXPECT_EQ(item.GetValue(), 5);
    EXPECT_EQ(item.Font().GetSize(), 14);
    EXPECT_TRUE(item.GetTransparent());
    items.AddItem(6);
    EXPECT_EQ(items.Count(), 2);

    // Copying generated labels takes the format only.
    TAxisItems& other = p.Left.Items();
    other.LabelFormat().Font().SetSize(12);
    items.CopyFrom(other);
    // The source list is still a generated one, so the two entered items survive and just the
    // label format is taken over.
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(items.LabelFormat().Font().GetSize(), 12);
    // Copying custom labels replaces the own ones.
    other.CopyFrom(items);
    ASSERT_EQ(other.Count(), 2);
    // Text and font travel with the item, and the copy becomes a custom list itself.
    EXPECT_EQ(other.ItemAt(0).GetText(), "five");
    EXPECT_EQ(other.ItemAt(0).Font().GetSize(), 14);
    EXPECT_FALSE(other.AutoLabels);

    const int repaints = p.Repaints;
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
    // Clearing does not switch back to generated labels: an emptied custom list stays custom. The
    // whole clearing asks for a single repaint.
    EXPECT_FALSE(items.AutoLabels);
    EXPECT_EQ(p.Repaints, repaints + 1);

    // Assign copies the drawing settings and the items, quietly.
    p.Left.SetLabelsAngle(90);
    p.Left.SetTickLength(9);
    p.Left.Title().SetCaption("Y");
    p.Left.Grid().SetDrawEvery(3);
    p.Left.SetLabelsBehind(true);
    // Counted after the setters above, which ask for repaints themselves; Assign must not add one.
    const int before = p.Repaints;
    p.Right.Assign(p.Left);
    EXPECT_EQ(p.Repaints, before);
    EXPECT_EQ(p.Right.GetLabelsAngle(), 90);
    EXPECT_EQ(p.Right.GetTickLength(), 9);
    EXPECT_EQ(p.Right.Title().GetCaption(), "Y");
    EXPECT_EQ(p.Right.Grid().GetDrawEvery(), 3);
    // The two items the left axis received from the bottom axis earlier.
    EXPECT_EQ(p.Right.Items().Count(), 2);
    EXPECT_FALSE(p.Right.GetLabelsBehind());  // not copied
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

using test::TEntityCanvas;

// Where one label "abc" (21 x 13 pixels) lands for each angle: the anchor,
// the alignment and the rotation, read from the alignment table, the block
// start and the line advance.
TEST(AxisLabelAlignment, AnchorAndAlignmentByAngle) {
    enum Side { kBottom, kLeft, kRight };
    // x, y and align describe the point handed to the canvas, not the corner of the visible text.
    // At the bottom and 45 degrees the text rises and its far end meets the anchor at (350, 460).
    // Its 21 pixels cover 21 * 0.707, about 15, both ways, so it starts at (335, 475).
    struct Row {
        Side side;
        int angle;
        bool opposite;
        int x, y;
        unsigned align;
    };
    // Bottom: the label at x = 350 on the band y = 460. Left: at y = 250 on
    // the band x = 90; right: band x = 610. Half a line is 6 pixels.
    const Row rows[] = {
        {kBottom, 0, false, 350, 460, TA_CENTER},
        {kBottom, 90, false, 344, 460, TA_RIGHT},
        {kBottom, 180, false, 350, 460, TA_CENTER | TA_BOTTOM},
        {kBottom, 270, false, 356, 460, TA_LEFT},
        {kBottom, 45, false, 335, 475, TA_LEFT},
        {kBottom, 30, false, 350, 460, TA_LEFT},
        {kLeft, 0, false, 90, 244, TA_RIGHT},
        {kLeft, 0, true, 60, 244, TA_LEFT},
        {kLeft, 90, false, 90, 250, TA_CENTER | TA_BOTTOM},
        {kLeft, 180, false, 90, 256, TA_LEFT},
        {kLeft, 270, false, 90, 250, TA_CENTER},
        {kLeft, 45, false, 65, 257, TA_LEFT},
        {kRight, 0, false, 610, 244, TA_LEFT},
        {kRight, 0, true, 640, 244, TA_RIGHT},
        {kRight, 90, false, 610, 250, TA_CENTER},
        {kRight, 180, false, 610, 256, TA_RIGHT},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "side " << r.side << " angle " << r.angle << " opposite " << r.opposite);
        TEntityCanvas canvas;
        TAxisTestPanel p(nullptr);
        p.Canvas = &canvas;
        TChartAxis& a = r.side == kBottom ? p.Bottom : r.side == kLeft ? p.Left : p.Right;
        a.SetLabelsAngle(r.angle);
        // The fixed width gives opposite alignment a known far edge: 90 - 30 = 60 on the left axis
        // and 610 + 30 = 640 on the right. It also makes the expected positions independent of
        // measured labels.
        a.SetLabelsSize(30);
        if (r.opposite) a.SetLabelsAlign(alOpposite);
        a.Items().AddItem(50, "abc");
        a.FixRange(0, 100);
        a.TakeRangeFromSeries();
        a.PlaceInChartRect();
        // Set by hand in place of ReserveSpace: a Y for the bottom axis and an X for the vertical
        // ones.
        a.LabelBandPos = r.side == kBottom ? 460 : r.side == kLeft ? 90 : 610;
        a.Draw(true);
        const std::vector<test::TEntityText> texts = canvas.TextsIn(a.EntityName + "/Labels");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].X, r.x);
        EXPECT_EQ(texts[0].Y, r.y);
        EXPECT_EQ(texts[0].Align, r.align);
        EXPECT_EQ(texts[0].Angle, r.angle);
    }
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

// Fonts: an item's label draws in the item's font also when alternating
// rows measure the widest label; the step is measured in the labels' font
// whatever was selected before.
TEST(AxisLabelFonts, ItemsKeepTheirFontAndStepsMeasureTheLabelsFont) {
    test::TEntityCanvas canvas;
    TAxisTestPanel p(nullptr);
    p.Canvas = &canvas;
    TChartAxis& a = p.Left;
    // Alternating makes the pass measure the widest label between drawing labels, and that
    // measuring selects fonts on the same canvas.
    a.SetLabelsAlternate(true);
    TPlotFont big;
    big.SetSize(20);
    a.Items().AddItem(20, "x", big);
    a.Items().AddItem(40, "y", big);
    a.FixRange(0, 100);
    a.TakeRangeFromSeries();
    a.PlaceInChartRect();
    a.Draw(true);
    const std::vector<test::TEntityText> texts = canvas.TextsIn("Left/Labels");
    ASSERT_EQ(texts.size(), 2u);
    for (const auto& t : texts) EXPECT_EQ(t.FontSize, 20) << t.Text;

    a.LabelsFont().SetSize(9);
    // Leaves a font of size 20 selected on purpose. Finding size 9 afterwards shows that computing
    // the step selects the labels' font itself.
    canvas.SelectFont(big);
    a.LabelStepForAxis();
    EXPECT_EQ(canvas.Font().GetSize(), 9);
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

TEST(AxisSettings, PensAndSettingsRepaintTheChartOnlyWhenChanged) {
    TAxisTestPanel p(nullptr);
    TChartAxis& a = p.Bottom;
    // Each entry must set something other than the default, or its first call would count as no
    // change and the test would fail.
    const std::vector<std::function<void()>> changes = {
        [&] { a.Grid().SetDrawEvery(2); },  [&] { a.SetGridCentered(true); },
        [&] { a.Grid().SetZPosition(30); }, [&] { a.AxisPen().SetLineMode(lmRectangle); },
        [&] { a.Ticks().SetColor(0xFF); },  [&] { a.MinorGrid().SetVisible(true); },
        [&] { a.SetLabels(false); },        [&] { a.SetLabelsAngle(90); },
        [&] { a.SetTickLength(7); },        [&] { a.SetPositionUnits(muPixels); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        const int before = p.Repaints;
        changes[i]();
        // A change may ask for more than one repaint, but repeating the same value must ask for
        // none.
        EXPECT_GE(p.Repaints, before + 1);
        const int after = p.Repaints;
        changes[i]();  // the same value again
        EXPECT_EQ(p.Repaints, after);
    }
    // Angles are kept modulo 360.
    a.SetLabelsAngle(450);
    EXPECT_EQ(a.GetLabelsAngle(), 90);
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

TEST(AxisLabelLimit, ARangeOfTenThousandStepsOrMoreGetsNoLabels) {
    TChartAxis a(nullptr, true);
    // This axis has no chart to take a range or rectangle from, so scale and pixel span are filled
    // in directly and RecalcScale derives the rest before values are asked for.
    a.ScaleMinimum = 0;
    a.ScaleMaximum = 10000;
    a.PixelStart = 0;
    a.PixelEnd = a.PixelSize = 1000;
    a.RecalcScale();
    // Step 1 makes exactly 10000 steps and yields nothing. Step 1.0001 makes 9999 whole steps, so
    // 10000 labels counting the one at 0, and step 2 makes 5000 steps with 5001 labels.
    EXPECT_TRUE(a.LinearLabelValues(1).empty());
    EXPECT_EQ(a.LinearLabelValues(1.0001).size(), 10000u);
    EXPECT_EQ(a.LinearLabelValues(2).size(), 5001u);
}

}  // namespace
}  // namespace qmx
