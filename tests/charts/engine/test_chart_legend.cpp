// The legend: which style lsAuto takes, the rows and columns it lays out at
// each side, the two text columns of an item, the symbol width, the hit test
// and the check boxes, its stream defaults. The expected places are worked
// out by hand from the layout rules on a 600 x 400 chart whose recording
// canvas measures every character 7 x 13 pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "engine_test_chart.h"
#include "entity_canvas.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "test_util/object_text.h"

namespace qmx {

using test::NewSeries;
using test::TEngineTestChart;
using test::TEngineTestSeries;
using test::TEntityCanvas;
using test::TEntityText;

namespace {

// The chart's part as the legend sees it: the legend drawn in the first
// pass, its symbol settings kept, the chart rectangle's metrics updated.
struct TGuiFirst {
    // Constructing this base is its whole job: the GUI session must exist before a chart is built,
    // and a base listed first is the one place that runs ahead of another base's constructor.
    TGuiFirst() { test::EnsureGuiSession(); }
};

// A chart that hosts its own legend and records what it draws. Bases are built in the order
// listed, so TGuiFirst has to stay ahead of TEngineTestChart. The class answers the legend on two
// sides: the chart's virtual drawing hooks, which pass symbols and texts on to Legend, and
// ILegendChart, through which the legend hands back its symbol colour and pen.
class TLegendTestChart : private TGuiFirst, public TEngineTestChart, public ILegendChart {
public:
    // The entity canvas goes in before anything is drawn, because Canvas() casts to it unchecked.
    // The size decides every expected place: at 600 x 400 the plot starts out as 18, 16, 582, 384.
    explicit TLegendTestChart(int width = 600, int height = 400) {
        ReplaceCanvas(std::make_unique<TEntityCanvas>());
        SetView3D(false);
        SetBounds(0, 0, width, height);
    }

    // The legend is drawn in the pass before the series, since it may cut its strip off PlotRect
    // and the series must then use what is left. PlotBefore and PlotAfter bracket that step; if
    // ShouldDraw says no they come out equal, which is how tests see that no strip was taken.
    void DrawLegendAndTitles(bool beforeSeries) override {
        if (!beforeSeries) return;
        PlotBefore = PlotRect;
        if (Legend.ShouldDraw()) Legend.Draw();
        PlotAfter = PlotRect;
    }
    // The symbol takes the brush colour current on the canvas, so whoever asks for a symbol has to
    // set the brush first.
    void DrawLegendSymbolAt(const TRect& r) override { Legend.Symbol().Draw(Canvas3D().Brush().GetColor(), r); }
    // Index -1 has no text. Line separators become spaces, so a label of several lines still makes
    // a single legend row.
    std::string LegendTextOf(const TChartSeries& s, int index) const override {
        if (index == -1) return {};
        std::string t = s.LegendItemText(index, Legend.GetTextStyle());
        std::replace(t.begin(), t.end(), kLineSeparator, ' ');
        return t;
    }
    // Both getters return what the legend last stored through the two ILegendChart setters below;
    // TLegendSymbol::Draw depends on this colour when it picks its default pen.
    TColor GetLegendSymbolBackColor() const override { return symbolBack_; }
    const TChartPen* GetLegendSymbolPen() const override { return symbolPen_; }

    // ILegendChart
    std::string FormattedLegendText(const TCustomChartLegend& legend, int index) override {
        // Hands the item's text back unaltered, where a real chart could let an event change it.
        // The expected texts therefore come from the legend alone.
        return legend.ItemText(index);
    }
    // This and GetLegendPos leave their arguments untouched, so box and item places stay exactly
    // as the layout calculated them.
    void GetLegendRect(TRect&) override {}
    void GetLegendPos(int, int&, int&, int&) override {}
    void SetLegendSymbolBackColor(TColor c) override { symbolBack_ = c; }
    void SetLegendSymbolPen(const TChartPen* p) override { symbolPen_ = p; }
    // The legend changes PlotRect while drawing; the metrics derived from the rectangle have to
    // follow, or the series would be placed by the old ones.
    void ChartRectChanged() override { UpdateChartRectMetrics(); }

    // The cast holds because the constructor installed a TEntityCanvas and no test here replaces
    // it on this chart.
    TEntityCanvas& Canvas() { return static_cast<TEntityCanvas&>(Canvas3D()); }
    // The texts of drawn item k.
    std::vector<TEntityText> ItemTexts(int k) { return Canvas().TextsIn("Legend/Items/" + std::to_string(k)); }
    // Counts upwards until an item without texts turns up, so an item with an empty text would end
    // the count early. Items are numbered from 0 in drawing order, whatever their value index.
    int ItemsDrawn() {
        int n = 0;
        while (!ItemTexts(n).empty()) ++n;
        return n;
    }
    // One pass; afterwards the canvas still measures on the recording device
    // (the pass leaves it on the window's canvas, whose font is real).
    void DrawLegendPass() {
        // Records of an earlier pass are dropped first; otherwise a second pass in the same test
        // would find the texts of both under one item name.
        Canvas().ClearRecords();
        DrawRecorded();
        Canvas3D().AttachCanvas(&Recording);
    }

    // Both arguments are this object, seen once as chart and once as ILegendChart. As a member it
    // is built after the bases but before the constructor's body, so the legend must not need the
    // entity canvas while it is being constructed.
    TChartLegend Legend{this, this};
    // Written in each pass before the series; they hold the values of the latest drawing and mean
    // nothing before the first.
    TRect PlotBefore, PlotAfter;

private:
    TColor symbolBack_ = clDefault;
    // Borrowed from whoever sets it, not owned. Null means that no pen was handed over.
    const TChartPen* symbolPen_ = nullptr;
};

// Adds a titled series whose X values are the indexes 0, 1, 2 and so on, which is why an X column
// shows "0" for the first point.
TEngineTestSeries& SeriesWith(TLegendTestChart& chart, const std::string& title, std::vector<double> ys,
                              std::vector<std::string> labels = {}) {
    auto& s = NewSeries(chart, &chart);
    s.SetTitle(title);
    // The label list may be shorter than the values. Points beyond its end get an empty label, and
    // their legend item then has one text instead of two.
    for (size_t i = 0; i < ys.size(); ++i)
        s.AddPointXY(static_cast<double>(i), ys[i], i < labels.size() ? labels[i] : std::string(), clDefault);
    return s;
}

// TA_CENTER has both horizontal bits set (6), TA_RIGHT one of them (2) and TA_LEFT none (0).
// Masking with it keeps the horizontal part and drops vertical flags such as TA_BOTTOM.
unsigned HorizontalAlign(const TEntityText& t) { return t.Align & TA_CENTER; }

}  // namespace

// ---- style ------------------------------------------------------------------------------
TEST(LegendStyle, AutoListsPointsOfOneActiveSeriesElseTheSeries) {
    struct Row {
        const char* name;
        int series;  // active series besides the first
        bool secondActive;  // a second series exists but is inactive when false
        bool checkBoxes;
        TLegendStyle expected;
        // Tells the two styles apart: "1.5" is the first point's value, "A" the first series'
        // title.
        std::string firstText;
    };
    // In the third row B exists but is switched off, so A is the one active series and its points
    // are listed. In the last row a single series is listed by title, because the boxes belong to
    // series and not to points.
    const Row rows[] = {
        {"one series: its points", 0, true, false, lsValues, "1.5"},
        {"two active: the series", 1, true, false, lsSeries, "A"},
        {"one active, one off: points", 1, false, false, lsValues, "1.5"},
        {"check boxes: the series", 0, true, true, lsSeries, "A"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TLegendTestChart chart;
        SeriesWith(chart, "A", {1.5, 2.5});
        // The number serves as a flag: any value but 0 adds one series B. With 0 the secondActive
        // column has no effect.
        if (row.series) SeriesWith(chart, "B", {7}).SetActive(row.secondActive);
        chart.Legend.SetCheckBoxes(row.checkBoxes);
        chart.DrawLegendPass();
        EXPECT_EQ(chart.Legend.CurrentStyle(), row.expected);
        const auto texts = chart.ItemTexts(0);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0].Text, row.firstText);
    }
}

// The series is active but has no points. The style still resolves to values; it is the item count
// of zero that keeps the box and its strip away.
TEST(LegendStyle, NothingToListDrawsNothingAndKeepsTheChartRectangle) {
    TLegendTestChart chart;
    SeriesWith(chart, "A", {});
    chart.DrawLegendPass();
    EXPECT_EQ(chart.Legend.CurrentStyle(), lsValues);
    EXPECT_EQ(chart.ItemsDrawn(), 0);
    EXPECT_EQ(chart.PlotAfter, chart.PlotBefore);
}

// ---- one item, two columns ------------------------------------------------------------------
TEST(LegendLayout, TwelveAndJanFillTheTwoColumnsOfARightLegend) {
    TLegendTestChart chart;
    SeriesWith(chart, "A", {12}, {"Jan"});
    chart.DrawLegendPass();
    // The margins are 3 % of 600 = 18 at the sides and 4 % of 400 = 16 above and below. This is an
    // ASSERT because all the places worked out below start from these edges.
    ASSERT_EQ(chart.PlotBefore, (TRect{18, 16, 582, 384}));
    // Columns: "12" 2 + 14, "Jan" 2 + 21; text width 16 + 6 + 23 + 6 = 51.
    EXPECT_EQ(chart.Legend.ColumnWidths[0], 16);
    EXPECT_EQ(chart.Legend.ColumnWidths[1], 23);
    // Width 51 + 2 + 12 = 65; symbol 20 % of it = 13; + 2 + symbol shadow 3.
    EXPECT_EQ(chart.Legend.SymbolAreaWidth, 13);
    // Right edge 582 - legend shadow 3 - frame 1 - 1; top 10 % of 400.
    const TRect& box = chart.Legend.BoxBounds;
    EXPECT_EQ(box.Right, 577);
    // The 83 is the sum of the parts above: text 65, symbol 13, gap 2 and symbol shadow 3.
    EXPECT_EQ(box.Left, 577 - 83);
    EXPECT_EQ(box.Top, 40);
    // One row of 13, + 2 + 2 x margin 1, + 1 for the symbol shadow above 13 div 6.
    EXPECT_EQ(box.Bottom, 40 + 18);

    const auto texts = chart.ItemTexts(0);
    ASSERT_EQ(texts.size(), 2u);
    // Text x: symbol at 494 + 6, + 13 + 4 + gap 2, + shadow 3 = 522; y 40 + 1 + 1.
    EXPECT_EQ(texts[0].Text, "12");
    // With TA_RIGHT the recorded X is the right end of the text: "12" is 14 wide and covers 524 to
    // 538. "Jan" is anchored at its left end and covers 545 to 566, still inside the box that ends
    // at 577.
    EXPECT_EQ(HorizontalAlign(texts[0]), static_cast<unsigned>(TA_RIGHT));
    EXPECT_EQ(texts[0].X, 522 + 16);
    EXPECT_EQ(texts[0].Y, 42);
    EXPECT_EQ(texts[1].Text, "Jan");
    EXPECT_EQ(HorizontalAlign(texts[1]), static_cast<unsigned>(TA_LEFT));
    EXPECT_EQ(texts[1].X, 522 + 16 + 7);

    const TLegendItem* item = chart.Legend.Items().Existing(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetText(), "12");
    EXPECT_EQ(item->GetText2(), "Jan");
    // As wide as SymbolAreaWidth (500 to 513) and 9 high: 2 pixels are left free at the top and
    // bottom of the text line, which runs from 42 to 55.
    EXPECT_EQ(item->SymbolRect, (TRect{500, 44, 513, 53}));
    // The plot ends 3 % of its width (564) left of the box.
    EXPECT_EQ(chart.PlotAfter.Right, 494 - 16);
}

// The point is (0, 12) with the label "Jan", so each style shows a different pair of these three.
// Numbers are aligned right and labels left, and the alignment moves with the content when the
// columns swap.
TEST(LegendLayout, ColumnAlignmentFollowsTheTextStyle) {
    struct Row {
        TLegendTextStyle style;
        std::vector<std::string> texts;
        unsigned align0, align1;
    };
    const Row rows[] = {
        {ltsLeftValue, {"12", "Jan"}, TA_RIGHT, TA_LEFT},
        {ltsRightValue, {"Jan", "12"}, TA_LEFT, TA_RIGHT},
        {ltsXAndValue, {"0", "12"}, TA_RIGHT, TA_RIGHT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.style));
        TLegendTestChart chart;
        SeriesWith(chart, "A", {12}, {"Jan"});
        chart.Legend.SetTextStyle(row.style);
        chart.DrawLegendPass();
        const auto texts = chart.ItemTexts(0);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].Text, row.texts[0]);
        EXPECT_EQ(texts[1].Text, row.texts[1]);
        EXPECT_EQ(HorizontalAlign(texts[0]), row.align0);
        EXPECT_EQ(HorizontalAlign(texts[1]), row.align1);
    }
}

// ---- rows and columns -------------------------------------------------------------------------
TEST(LegendLayout, TopAndBottomLegendsStopAtTenRowsUnlessToldOtherwise) {
    // 25 series "S0".."S24" on a chart 150 wide: the plot is 4..146, an item
    // 6 + 29 + 8 + 18 = 61 wide, so two columns fit ((142 - 8) div 61).
    struct Row {
        const char* name;
        TLegendAlignment alignment;
        // 0 means that no limit was given, which top and bottom legends read as ten rows and a
        // left legend as all that fit.
        int maxNumRows;
        int rows, cols, drawn;
    };
    // With two columns the drawn count is rows x 2: 10 rows show 20 of the 25 series and 12 rows
    // show 24; the rest are left out. A left legend keeps to one column, and its 25 rows of 13
    // need 325 pixels, which fit below y 40.
    const Row rows[] = {
        {"bottom, no limit given: 10", laBottom, 0, 10, 2, 20}, {"top, no limit given: 10", laTop, 0, 10, 2, 20},
        {"bottom, limit 12", laBottom, 12, 12, 2, 24},          {"bottom, limit 3", laBottom, 3, 3, 2, 6},
        {"left: as many as fit", laLeft, 0, 25, 1, 25},         {"left, limit 4", laLeft, 4, 4, 1, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The narrow chart is what holds the legend to two columns; at 600 wide more would fit and
        // the row limit would not be reached.
        TLegendTestChart chart(150, 400);
        for (int i = 0; i < 25; ++i) SeriesWith(chart, "S" + std::to_string(i), {1});
        chart.Legend.SetAlignment(row.alignment);
        chart.Legend.SetMaxNumRows(row.maxNumRows);
        chart.DrawLegendPass();
        EXPECT_EQ(chart.Legend.NumRows, row.rows);
        EXPECT_EQ(chart.Legend.NumCols, row.cols);
        EXPECT_EQ(chart.ItemsDrawn(), row.drawn);
        // LastValue is an index and not a count; as listing starts at value 0, 20 drawn items end
        // at 19.
        EXPECT_EQ(chart.Legend.LastValue, row.drawn - 1);
    }
}

TEST(LegendLayout, BottomLegendWithTopPosZeroIsCentredAndTakesItsStrip) {
    TLegendTestChart chart;
    SeriesWith(chart, "A", {1});
    SeriesWith(chart, "B", {2});
    chart.Legend.SetAlignment(laBottom);
    // Takes away the offset from the plot's edge, so that the box's bottom depends on nothing but
    // frame and shadow.
    chart.Legend.SetTopPos(0);
    chart.DrawLegendPass();
    const TRect& box = chart.Legend.BoxBounds;
    EXPECT_EQ((box.Left + box.Right) / 2, (18 + 582) / 2);
    // Above the plot's bottom by frame 1 + 1 + shadow 3.
    EXPECT_EQ(box.Bottom, 384 - 5);
    // The plot ends 4 % of its height (368) above the box.
    EXPECT_EQ(chart.PlotAfter.Bottom, box.Top - 14);
    // Two items in one row, side by side.
    const auto a = chart.ItemTexts(0), b = chart.ItemTexts(1);
    // Without labels there is one text for each item. The sizes are asserted because the next
    // lines index into the vectors.
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].Y, b[0].Y);
    EXPECT_LT(a[0].X, b[0].X);
}

// Drawing slot and value index run in opposite directions here: slot 0 shows value 2 with the text
// "30", slot 2 shows value 0 with "10". ItemTexts takes the slot, Items().Existing the value
// index.
TEST(LegendLayout, InvertedBottomLegendKeepsEachTextBesideItsOwnSymbol) {
    TLegendTestChart chart;
    SeriesWith(chart, "A", {10, 20, 30});
    chart.Legend.SetAlignment(laBottom);
    chart.Legend.SetInverted(true);
    chart.DrawLegendPass();
    ASSERT_EQ(chart.ItemsDrawn(), 3);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const int value = 2 - k;
        const auto texts = chart.ItemTexts(k);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].Text, std::to_string((value + 1) * 10));
        const TLegendItem* item = chart.Legend.Items().Existing(value);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetText(), texts[0].Text);
        // Same slot: the symbol sits just left of its text.
        EXPECT_LT(item->SymbolRect.Right, texts[0].X);
        // Together the two bounds pin the symbol to its slot: one from a slot to the right fails
        // the first, one from the left the second. The outer items carry the proof, since the
        // middle one has the same slot in both orders.
        EXPECT_GT(item->SymbolRect.Right, texts[0].X - 30);
    }
}

// ---- hit test ---------------------------------------------------------------------------------
TEST(LegendHitTest, LeftLegendFromTheFourthValueAnswersRowsAndMinusOneBesideThem) {
    TLegendTestChart chart;
    SeriesWith(chart, "A", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    chart.Legend.SetAlignment(laLeft);
    // Of ten points those from index 3 on are listed, so seven rows remain and row r answers with
    // value 3 + r. The hit test returns the value index, not the row.
    chart.Legend.SetFirstValue(3);
    chart.DrawLegendPass();
    // Seven rows of 13 from y 40; row r spans 41 + 13r .. 54 + 13r.
    ASSERT_EQ(chart.Legend.NumRows, 7);
    const TRect box = chart.Legend.BoxBounds;
    ASSERT_EQ(box.Top, 40);
    ASSERT_EQ(box.Bottom, 40 + 7 * 13 + 4 + 1);
    const int x = (box.Left + box.Right) / 2;
    struct Row {
        const char* name;
        int x, y, expected;
    };
    // The third row covers y 67 to 80, so 71 hits row 2 and gives 3 + 2 = 5. The rows end at 41 +
    // 91 = 132 while the box ends at 136; y 135 is therefore inside the box and yet on no item.
    const Row rows[] = {
        {"first row", x, 45, 3},
        {"third row", x, 45 + 26, 5},
        {"last row", x, 41 + 6 * 13 + 5, 9},
        {"top edge, above the rows", x, 40, -1},
        {"below the last row, inside the box", x, box.Bottom - 1, -1},
        {"left of the box", box.Left - 1, 45, -1},
        {"below the box", x, box.Bottom + 1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(chart.Legend.ItemAtPoint(row.x, row.y), row.expected);
    }
}

TEST(LegendHitTest, BottomLegendFindsTheColumn) {
    TLegendTestChart chart;
    for (const char* t : {"A", "B", "C"}) SeriesWith(chart, t, {1});
    chart.Legend.SetAlignment(laBottom);
    chart.DrawLegendPass();
    ASSERT_EQ(chart.Legend.NumCols, 3);
    const TRect box = chart.Legend.BoxBounds;
    // The division may drop a pixel or two. Probing the middle of each column keeps that rounding
    // from moving a point into the neighbouring column.
    const int colWidth = (box.Right - box.Left) / 3;
    const int y = chart.Legend.FirstRowY() + 5;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(chart.Legend.ItemAtPoint(box.Left + c * colWidth + colWidth / 2, y), c);
}

// ---- check boxes ------------------------------------------------------------------------------
TEST(LegendCheckBoxes, RadioStyleLeavesOneSeriesActiveAndAClickMovesIt) {
    TLegendTestChart chart;
    auto& a = SeriesWith(chart, "A", {1});
    auto& b = SeriesWith(chart, "B", {2});
    auto& c = SeriesWith(chart, "C", {3});
    chart.Legend.SetCheckBoxes(true);
    // Choosing the radio style already enforces its rule, with no drawing or click needed: the
    // first active series stays on and the others are switched off.
    chart.Legend.SetCheckBoxesStyle(cbsRadio);
    EXPECT_TRUE(a.GetActive());
    EXPECT_FALSE(b.GetActive());
    EXPECT_FALSE(c.GetActive());

    chart.DrawLegendPass();
    // All three listed (check boxes count inactive series): three radio
    // buttons, the first one ticked (its dot a second ellipse).
    EXPECT_EQ(chart.ItemsDrawn(), 3);
    // Three button outlines and one dot make four ellipses.
    EXPECT_EQ(chart.Recording.Recorder().Calls("Ellipse").size(), 4u);

    // The click point is taken from the place where the third text was drawn, so drawing and hit
    // test have to agree about the row. With all three series listed, item index and series index
    // are the same.
    const TEntityText third = chart.ItemTexts(2).at(0);
    const int index = chart.Legend.ItemAtPoint(third.X + 2, third.Y + 4);
    ASSERT_EQ(index, 2);
    EXPECT_TRUE(chart.Legend.ClickCheckBox(index));
    EXPECT_FALSE(a.GetActive());
    EXPECT_FALSE(b.GetActive());
    EXPECT_TRUE(c.GetActive());
}

TEST(LegendCheckBoxes, CheckStyleTogglesOneSeriesAndNeedsShownBoxes) {
    TLegendTestChart chart;
    auto& a = SeriesWith(chart, "A", {1});
    auto& b = SeriesWith(chart, "B", {2});
    // A click is judged by the resolved style. Nothing has been drawn yet in this test, so the
    // style is resolved by hand, and again after the boxes are turned on.
    chart.Legend.ResolveStyle();
    EXPECT_FALSE(chart.Legend.ClickCheckBox(0));  // no check boxes
    chart.Legend.SetCheckBoxes(true);
    chart.Legend.ResolveStyle();
    // -1 is what ItemAtPoint gives for a point on no item. ClickCheckBox refuses it, so a caller
    // can pass the result of the hit test straight on.
    EXPECT_FALSE(chart.Legend.ClickCheckBox(-1));
    EXPECT_TRUE(chart.Legend.ClickCheckBox(1));
    EXPECT_TRUE(a.GetActive());
    // Unlike the radio style, a click here changes the clicked series alone: A stays active while
    // B goes off and, with the second click, on again.
    EXPECT_FALSE(b.GetActive());
    EXPECT_TRUE(chart.Legend.ClickCheckBox(1));
    EXPECT_TRUE(b.GetActive());

    chart.DrawLegendPass();
    // Two 13 x 13 check boxes, both ticked (a tick is three polylines).
    EXPECT_EQ(chart.Recording.Recorder().Calls("Polyline").size(), 6u);
}

// ---- symbol ---------------------------------------------------------------------------------
TEST(LegendSymbol, WidthByUnitsAndSquared) {
    TLegendTestChart chart;
    chart.DrawLegendPass();  // the canvas measures on the recording device
    TLegendSymbol& s = chart.Legend.Symbol();
    struct Row {
        const char* name;
        bool visible, squared;
        TLegendSymbolSize units;
        int width, textWidth, expected;
    };
    // The percentage is rounded: 20 % of 114 is 22.8 and gives 23. A squared symbol ignores width
    // and units and takes the row height less 5. A hidden one is 0 wide whatever else is set, so
    // that no room is kept for it.
    const Row rows[] = {
        {"20 % of 114", true, false, lcsPercent, 20, 114, 23},
        {"20 % of 65", true, false, lcsPercent, 20, 65, 13},
        {"30 pixels", true, false, lcsPixels, 30, 114, 30},
        {"squared: row height 13 - 5", true, true, lcsPercent, 20, 114, 8},
        {"hidden", false, true, lcsPixels, 30, 114, 0},
    };
    // All rows share one symbol, so each has to set all four properties or it would inherit those
    // of the row before.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        s.SetVisible(row.visible);
        s.SetSquared(row.squared);
        s.SetWidthUnits(row.units);
        s.SetWidth(row.width);
        EXPECT_EQ(s.CalcWidth(row.textWidth), row.expected);
    }
}

// CalcWidth is tested above by itself; here the same 13 - 5 = 8 has to arrive in the rectangle
// that the drawing stores in the item.
TEST(LegendSymbol, SquaredSymbolIsDrawnRowHeightMinusFiveWide) {
    TLegendTestChart chart;
    SeriesWith(chart, "A", {1});
    SeriesWith(chart, "B", {2});
    chart.Legend.Symbol().SetSquared(true);
    chart.DrawLegendPass();
    const TLegendItem* item = chart.Legend.Items().Existing(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->SymbolRect.Right - item->SymbolRect.Left, 8);
}

// A black outline would vanish on a black legend, so the default pen changes to white in that one
// case. The canvas pen starts out red and the symbol's own pen is blue, so the colour found
// afterwards tells which of the three was used.
TEST(LegendSymbol, DefaultPenTurnsWhiteForABlackSymbolOnABlackLegend) {
    struct Row {
        const char* name;
        bool defaultPen;
        TColor legendColor, symbolColor, pen;
    };
    const Row rows[] = {
        {"black on black", true, kColorBlack, kColorBlack, clWhite},
        {"black on white keeps the pen", true, clWhite, kColorBlack, clRed},
        {"own pen", false, kColorBlack, kColorBlack, clBlue},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TLegendTestChart chart;
        TCanvas3D& c = chart.Canvas3D();
        c.Pen().SetColor(clRed);
        // The symbol learns the legend's colour through the chart, so the test sets it there and
        // not on the legend.
        chart.SetLegendSymbolBackColor(row.legendColor);
        TLegendSymbol& s = chart.Legend.Symbol();
        // Without a shadow, the pen and brush read back at the end are those of the symbol itself.
        s.Shadow().SetVisible(false);
        s.SetDefaultPen(row.defaultPen);
        s.Pen().SetColor(clBlue);
        s.Draw(row.symbolColor, TRect{10, 10, 30, 20});
        EXPECT_EQ(c.Pen().GetColor(), row.pen);
        EXPECT_EQ(c.Brush().GetColor(), row.symbolColor);
    }
}

// ---- title ------------------------------------------------------------------------------------
TEST(LegendTitle, ThreeLinesAreThreeRowsTallPlusTheFrameWhenOpaque) {
    TLegendTestChart chart;
    chart.DrawLegendPass();  // the canvas measures on the recording device
    TLegendTitle& t = chart.Legend.Title();
    // The carriage returns split the text into three lines, 3 x 13 = 39 high.
    t.Text().SetText("One\rTwo\rThree");
    ASSERT_EQ(t.Text().Count(), 3);
    EXPECT_EQ(t.CalcHeight(), 39);
    t.SetTransparent(false);
    t.Pen().SetVisible(false);
    // An opaque title is 2 higher than its text even without a frame; the visible pen below adds
    // its width of 1 at the top and at the bottom.
    EXPECT_EQ(t.CalcHeight(), 41);
    t.Pen().SetVisible(true);
    EXPECT_EQ(t.CalcHeight(), 43);
    // Widest line and one "W": 5 x 7 + 7, + 2 x frame 1 (no shadow: none visible).
    t.GetShadow()->SetVisible(false);
    EXPECT_EQ(t.CalcWidth(), 35 + 7 + 2);
}

// The title takes its height from the top of the box, and the rows, their texts and the hit test
// start from FirstRowY below it.
TEST(LegendTitle, ShownTitlePushesTheRowsDown) {
    TLegendTestChart chart;
    SeriesWith(chart, "A", {5});
    chart.Legend.Title().Text().SetText("Values");
    chart.DrawLegendPass();
    EXPECT_TRUE(chart.Legend.TitleShown);
    // Title 13 high (transparent), + 2: the row starts at 40 + 15.
    EXPECT_EQ(chart.Legend.FirstRowY(), 55);
    const auto texts = chart.ItemTexts(0);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Y, 55 + 1 + 1);
    // Item texts are recorded under names of their own below "Legend", so the title is the single
    // text found directly there.
    const auto title = chart.Canvas().TextsIn("Legend");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].Text, "Values");
}

// ---- items ------------------------------------------------------------------------------------
TEST(LegendItems, ATextOfTheUserMakesTheItemsCustomTheSameTextDoesNot) {
    TLegendTestChart chart;
    SeriesWith(chart, "A", {12}, {"Jan"});
    chart.DrawLegendPass();
    // The reference is kept across the second drawing, which is valid only as long as a drawing
    // reuses the items instead of building new ones; the last line of the test checks that.
    TLegendItem& item = chart.Legend.Items().Item(0);
    // Setting the text an item already has is no change and must not mark the items as custom, as
    // custom items keep their texts and are placed by their own Left.
    item.SetText("12");
    EXPECT_FALSE(chart.Legend.Items().Custom);
    item.SetText("Twelve");
    EXPECT_TRUE(chart.Legend.Items().Custom);
    chart.DrawLegendPass();
    const auto texts = chart.ItemTexts(0);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Text, "Twelve");
    EXPECT_EQ(texts[0].X, item.Left);
    // Only the first column was replaced; the label in the second is still drawn.
    EXPECT_EQ(texts[1].Text, "Jan");
    // The items survive the drawing.
    EXPECT_EQ(chart.Legend.Items().Existing(0), &item);
}

// ---- settings ---------------------------------------------------------------------------------
TEST(LegendSettings, FirstValueRefusesNegativesAndTakesZero) {
    // A legend can be built without a chart, which is enough for testing its plain settings.
    TChartLegend legend;
    legend.SetFirstValue(4);
    try {
        legend.SetFirstValue(-1);
        FAIL() << "no exception";
    } catch (const LegendException& e) {
        EXPECT_STREQ(e.what(), "First Legend Value must be > 0");
    }
    // The refused call must not have stored anything: the 4 set before it is still there. 0 is the
    // lowest value accepted.
    EXPECT_EQ(legend.GetFirstValue(), 4);
    legend.SetFirstValue(0);
    EXPECT_EQ(legend.GetFirstValue(), 0);
}

TEST(LegendSettings, ColorWidthIsTheSymbolWidthAndAssignCopiesAllButTheGap) {
    TChartLegend a, b;
    a.SetColorWidth(35);
    EXPECT_EQ(a.Symbol().GetWidth(), 35);
    a.SetAlignment(laTop);
    a.SetInverted(true);
    a.SetMaxNumRows(4);
    // The one setting that Assign leaves out: b keeps its default of 2.
    a.SetTextSymbolGap(9);
    a.Title().Text().SetText("T");
    // Setting a coordinate also switches the legend to a custom position, which is why b reports
    // one although the test never asks for it by name.
    a.SetLeft(12);
    b.Assign(a);
    EXPECT_EQ(b.GetColorWidth(), 35);
    EXPECT_EQ(b.GetAlignment(), laTop);
    EXPECT_TRUE(b.GetInverted());
    EXPECT_EQ(b.GetMaxNumRows(), 4);
    EXPECT_EQ(b.GetTextSymbolGap(), 2);
    EXPECT_EQ(b.Title().Text().Get(0), "T");
    EXPECT_TRUE(b.GetCustomPosition());
    EXPECT_EQ(b.GetLeft(), 12);
}

namespace {

// Streams start from a component, so this one carries a legend as its only published part. The
// legend has no chart, and the tests using it need neither canvas nor drawing.
class TLegendHolder : public TComponent {
    QMX_DECLARE_CLASS(TLegendHolder)
public:
    explicit TLegendHolder(TComponent* owner = nullptr) : TComponent(owner) {}
    TChartLegend Legend;
};

std::string ToText(TComponent& c) { return test::ObjectTextOf(c); }

}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TLegendHolder, TComponent)
    .Obj("Legend", [](const TLegendHolder& h) { return const_cast<TChartLegend*>(&h.Legend); })
QMX_END_CLASS()
// clang-format on

TEST(LegendStream, MaxNumRowsZeroIsAlwaysWrittenThePositionOnlyWhenCustom) {
    // The value the stream leaves out as default is 10, while a new legend starts with 0. The 0
    // therefore has to be written, and a 10 is omitted.
    TLegendHolder h;
    h.SetName("H");
    // A calculated box alone is no reason to write a position, or each legend once drawn would be
    // read back as a custom one.
    h.Legend.BoxBounds = TRect{5, 6, 50, 60};  // as a drawing leaves it
    std::string text = ToText(h);
    EXPECT_NE(text.find("Legend.MaxNumRows = 0"), std::string::npos) << text;
    // "Legend.Top " ends in a space so that it matches that property alone and not the longer name
    // TopPos.
    for (const char* absent : {"Legend.Alignment", "Legend.TopPos", "Legend.FirstValue", "Legend.TextStyle",
                               "Legend.LegendStyle", "Legend.CustomPosition", "Legend.Left", "Legend.Top ",
                               "Legend.ColorWidth", "Legend.Symbol.Width", "Legend.Title.Transparent"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;

    h.Legend.SetMaxNumRows(10);
    // Sets one coordinate only. Left is then written as well, with the 5 taken from BoxBounds, so
    // the legend read back has a complete position.
    h.Legend.SetTop(30);
    text = ToText(h);
    EXPECT_EQ(text.find("Legend.MaxNumRows"), std::string::npos) << text;
    EXPECT_NE(text.find("Legend.CustomPosition = True"), std::string::npos) << text;
    EXPECT_NE(text.find("Legend.Top = 30"), std::string::npos) << text;
    EXPECT_NE(text.find("Legend.Left = 5"), std::string::npos) << text;
}

TEST(LegendStream, SettingsSurviveARoundTrip) {
    TClassRegistry registry;
    // The registry is local to the test, so the class has to be registered before the reader can
    // resolve its name.
    registry.RegisterClass(TLegendHolder::StaticClassInfo());
    TLegendHolder h;
    h.SetName("H");
    h.Legend.SetAlignment(laBottom);
    h.Legend.SetLegendStyle(lsLastValues);
    h.Legend.SetCheckBoxesStyle(cbsRadio);
    h.Legend.SetTopPos(0);
    h.Legend.Symbol().SetSquared(true);
    h.Legend.Title().Text().SetText("Axes");
    TMemoryStream m;
    WriteComponentToStream(h, m);
    // Writing leaves the stream at its end; reading has to start from the front.
    m.SetPosition(0);
    TLegendHolder r;
    // The target is a fresh holder with default settings, so the changed values checked below can
    // have come only from the stream.
    ReadComponentFromStream(m, registry, &r);
    EXPECT_EQ(r.Legend.GetAlignment(), laBottom);
    EXPECT_EQ(r.Legend.GetLegendStyle(), lsLastValues);
    EXPECT_EQ(r.Legend.GetCheckBoxesStyle(), cbsRadio);
    EXPECT_EQ(r.Legend.GetTopPos(), 0);
    EXPECT_EQ(r.Legend.GetMaxNumRows(), 0);
    EXPECT_TRUE(r.Legend.Symbol().GetSquared());
    EXPECT_EQ(r.Legend.Title().Text().Get(0), "Axes");
    // Reading must not turn the position into a custom one, which would happen if a coordinate
    // went through its setter.
    EXPECT_FALSE(r.Legend.GetCustomPosition());
}

}  // namespace qmx

namespace qmx {

// In this style an item stands for a whole group, so the three series make two rows. Clicking a
// box switches the group, and through it each of its series: choosing Optics turns C on and A off.
TEST(LegendGroups, GroupsAreListedWithCheckBoxesAndARadioClickKeepsOneGroup) {
    TLegendTestChart chart;
    auto& a = SeriesWith(chart, "A", {1});
    auto& b = SeriesWith(chart, "B", {2});
    auto& c = SeriesWith(chart, "C", {3});
    TSeriesGroup& lasers = chart.SeriesListObject().AddGroup("Lasers");
    lasers.Add(a);
    lasers.Add(b);
    TSeriesGroup& optics = chart.SeriesListObject().AddGroup("Optics");
    optics.Add(c);
    chart.Legend.SetLegendStyle(lsSeriesGroups);
    chart.Legend.SetCheckBoxes(true);
    chart.DrawLegendPass();
    ASSERT_EQ(chart.ItemsDrawn(), 2);
    EXPECT_EQ(chart.ItemTexts(0).at(0).Text, "Lasers");
    EXPECT_EQ(chart.ItemTexts(1).at(0).Text, "Optics");
    // A group has no symbol of its own, so no width is reserved beside the boxes.
    EXPECT_EQ(chart.Legend.SymbolAreaWidth, 0);
    EXPECT_EQ(chart.Recording.Recorder().Calls("Polyline").size(), 6u);  // two ticked boxes

    chart.Legend.SetCheckBoxesStyle(cbsRadio);
    EXPECT_TRUE(chart.Legend.ClickCheckBox(1));
    EXPECT_EQ(lasers.GetActive(), gaNo);
    EXPECT_EQ(optics.GetActive(), gaYes);
    EXPECT_FALSE(a.GetActive());
    EXPECT_TRUE(c.GetActive());
    // Back in the check style a click toggles the clicked group alone, so Lasers, switched off by
    // the radio click, comes on again.
    chart.Legend.SetCheckBoxesStyle(cbsCheck);
    EXPECT_TRUE(chart.Legend.ClickCheckBox(0));
    EXPECT_EQ(lasers.GetActive(), gaYes);
}

TEST(LegendPaging, AValuesLegendListsThePointsOfTheCurrentPage) {
    TLegendTestChart chart;
    SeriesWith(chart, "A", {0, 10, 20, 30, 40, 50, 60, 70});
    // Pages count from 1. With three points a page, page 2 starts at index (2 - 1) x 3 = 3 and
    // lists the values 30, 40 and 50.
    chart.Pages().SetMaxPointsPerPage(3);
    chart.Pages().SetCurrent(2);
    chart.DrawLegendPass();
    // The test never sets a first value: paging moves it to the start of the page.
    EXPECT_EQ(chart.Legend.GetFirstValue(), 3);
    EXPECT_EQ(chart.Legend.TotalItems, 3);
    ASSERT_EQ(chart.ItemsDrawn(), 3);
    EXPECT_EQ(chart.ItemTexts(0).at(0).Text, "30");
    EXPECT_EQ(chart.ItemTexts(2).at(0).Text, "50");
}

TEST(LegendHitTest, EmptyCellsOfAnInvertedBottomLegendAreNoItemAlsoFromALaterFirstValue) {
    // Values 3..6 in three columns, inverted: row 0 shows 6 5 4, row 1 shows
    // 3 and two empty cells.
    // On a chart 100 wide the plot is 94; an item is symbol 3 + text 13 + 8
    // = 24 wide, so (94 - 2 - 8) div 24 = 3 columns.
    TLegendTestChart chart(100, 400);
    SeriesWith(chart, "A", {0, 1, 2, 3, 4, 5, 6});
    chart.Legend.SetAlignment(laBottom);
    chart.Legend.SetInverted(true);
    chart.Legend.SetFirstValue(3);
    // The gap is part of the item width; with the default of 2 the sum of 24 above would not hold.
    chart.Legend.SetTextSymbolGap(0);
    chart.DrawLegendPass();
    ASSERT_EQ(chart.Legend.NumCols, 3);
    ASSERT_EQ(chart.Legend.NumRows, 2);
    ASSERT_EQ(chart.Legend.LastValue, 6);
    const TRect box = chart.Legend.BoxBounds;
    const int colWidth = (box.Right - box.Left) / 3;
    const int row0 = chart.Legend.FirstRowY() + 5, row1 = row0 + chart.Legend.LineHeight();
    auto at = [&](int col, int y) { return chart.Legend.ItemAtPoint(box.Left + col * colWidth + colWidth / 2, y); };
    EXPECT_EQ(at(0, row0), 6);
    EXPECT_EQ(at(1, row0), 5);
    EXPECT_EQ(at(2, row0), 4);
    EXPECT_EQ(at(0, row1), 3);
    // Inverted, cell n shows value 6 - n. The two empty cells would give 2 and 1, which are real
    // points of the series but lie before the first value, so the hit test has to check the lower
    // bound as well.
    EXPECT_EQ(at(1, row1), -1);
    EXPECT_EQ(at(2, row1), -1);
}

// The percentages are of the chart and not of the plot: 25 % of 400 is 100, whereas counting from
// the plot would give 16 + 92 = 108. Left alone would not show this, as both ways lead to 300.
TEST(LegendLayout, CustomPositionInPercentTakesNoStrip) {
    TLegendTestChart chart;
    SeriesWith(chart, "A", {1});
    chart.Legend.SetCustomPosition(true);
    chart.Legend.SetPositionUnits(muPercent);
    chart.Legend.SetLeftPercent(50);
    chart.Legend.SetTopPercent(25);
    chart.DrawLegendPass();
    EXPECT_EQ(chart.Legend.BoxBounds.Left, 300);
    EXPECT_EQ(chart.Legend.BoxBounds.Top, 100);
    EXPECT_EQ(chart.PlotAfter, chart.PlotBefore);
}

TEST(LegendLayout, LeftAndTopLegendsTakeTheirStripWithTheDefaultGap) {
    struct Row {
        TLegendAlignment alignment;
        int horizMargin, vertMargin;
        // A pointer to member, so that one table covers both sides: the plot's left edge for a
        // left legend and its top edge for a top one.
        int TRect::*edge;
        int gap;  // beyond the box edge
    };
    // Gaps: 3 % of 564 = 16, 4 % of 368 = 14, or the margin given.
    const Row rows[] = {
        {laLeft, 0, 0, &TRect::Left, 16},
        {laLeft, 7, 0, &TRect::Left, 7},
        {laTop, 0, 0, &TRect::Top, 14},
        {laTop, 0, 9, &TRect::Top, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.alignment));
        TLegendTestChart chart;
        SeriesWith(chart, "A", {1});
        chart.Legend.SetAlignment(row.alignment);
        chart.Legend.SetHorizMargin(row.horizMargin);
        chart.Legend.SetVertMargin(row.vertMargin);
        chart.DrawLegendPass();
        const TRect& box = chart.Legend.BoxBounds;
        // The edge of the box that faces the plot: the plot has to begin the given gap beyond it.
        const int boxEdge = row.alignment == laLeft ? box.Right : box.Bottom;
        EXPECT_EQ(chart.PlotAfter.*row.edge, boxEdge + row.gap);
    }
}

TEST(LegendLayout, ResizeChartOffLeavesThePlotAlone) {
    TLegendTestChart chart;
    SeriesWith(chart, "A", {1});
    chart.Legend.SetResizeChart(false);
    chart.DrawLegendPass();
    // Shows that the legend really was drawn; without this check an unchanged plot could also mean
    // that there was no legend.
    EXPECT_EQ(chart.ItemsDrawn(), 1);
    EXPECT_EQ(chart.PlotAfter, chart.PlotBefore);
}

}  // namespace qmx

namespace qmx {

TEST(LegendLayout, DividingLinesSeparateTheRowsOfARightLegend) {
    TLegendTestChart chart;
    for (const char* t : {"A", "B", "C"}) SeriesWith(chart, t, {1});
    chart.Legend.DividingLines().SetVisible(true);
    chart.DrawLegendPass();
    // Rows 13 + 1 (line width) high; the line of item k lies at its text's y,
    // across the box inside half the frame width (1).
    const TRect& box = chart.Legend.BoxBounds;
    // The symbols draw lines of their own: a dividing line spans the box.
    auto dividers = [&](int k) {
        // Keeps horizontal lines longer than 20 pixels. The limit has to stay above the symbol
        // width and below the box width, or symbol lines are counted or dividers missed.
        std::vector<test::TEntityLine> out;
        for (const auto& l : chart.Canvas().LinesIn("Legend/Items/" + std::to_string(k)))
            if (l.Y0 == l.Y1 && l.X1 - l.X0 > 20) out.push_back(l);
        return out;
    };
    // Lines stand between rows, so the first item has none and three items have two, at y 56 and
    // 70.
    EXPECT_TRUE(dividers(0).empty());
    for (int k = 1; k < 3; ++k) {
        SCOPED_TRACE(k);
        const auto lines = dividers(k);
        ASSERT_EQ(lines.size(), 1u);
        const int y = chart.ItemTexts(k).at(0).Y;
        EXPECT_EQ(y, 40 + 1 + 1 + 14 * k);
        EXPECT_EQ(lines[0].Y0, y);
        EXPECT_EQ(lines[0].X0, box.Left + 1);
        EXPECT_EQ(lines[0].X1, box.Right - 1);
    }
}

}  // namespace qmx

namespace qmx {

TEST(LegendStyle, ShownSeriesIsListedWhileItBelongsToTheChart) {
    TLegendTestChart chart;
    SeriesWith(chart, "A", {1, 2});
    // A pointer rather than a reference, because the series is deleted halfway through the test.
    auto* b = &SeriesWith(chart, "B", {7, 8, 9});
    b->SetActive(false);
    // A series chosen explicitly is listed even though it is inactive; lsAuto would otherwise have
    // taken the points of A.
    chart.Legend.SetShownSeries(b);
    chart.DrawLegendPass();
    EXPECT_EQ(chart.ItemsDrawn(), 3);
    EXPECT_EQ(chart.ItemTexts(0).at(0).Text, "7");
    // The legend must let go of its pointer when the series is destroyed, since the next drawing
    // would otherwise read freed memory.
    delete b;  // leaves the chart; the legend falls back to the first series
    chart.DrawLegendPass();
    EXPECT_EQ(chart.ItemsDrawn(), 2);
    EXPECT_EQ(chart.ItemTexts(0).at(0).Text, "1");
}

}  // namespace qmx

namespace qmx {

TEST(LegendStyle, ShouldDrawWithNoActiveSeriesOnlyWhenCheckBoxesShow) {
    struct Row {
        const char* name;
        TLegendStyle style;
        bool checkBoxes, visible, expected;
    };
    // With the only series switched off, the boxes are the one reason left to draw: they are
    // needed to switch it on again. A values legend shows no boxes, and a hidden legend stays
    // hidden in any case.
    const Row rows[] = {
        {"no boxes", lsSeries, false, true, false},
        {"boxes on a series legend", lsSeries, true, true, true},
        {"boxes on a values legend are not shown", lsValues, true, true, false},
        {"hidden", lsSeries, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TLegendTestChart chart;
        SeriesWith(chart, "A", {1}).SetActive(false);
        // A drawing under another style first: the answer must not lag.
        chart.Legend.SetLegendStyle(row.style == lsValues ? lsSeries : lsValues);
        chart.DrawLegendPass();
        chart.Legend.SetLegendStyle(row.style);
        chart.Legend.SetCheckBoxes(row.checkBoxes);
        chart.Legend.SetVisible(row.visible);
        EXPECT_EQ(chart.Legend.ShouldDraw(), row.expected);
    }
}

}  // namespace qmx

namespace qmx {

// The legend inside the real chart: its events, and its strip inside the
// foot title's.
TEST(LegendInChart, EventsOfTheChartReachTheLegendAndTheFootTakesTheOuterStrip) {
    // This test builds a TChart directly, without the TGuiFirst base, so it has to open the
    // session itself before the constructor runs.
    test::EnsureGuiSession();
    TChart chart(nullptr);
    chart.ReplaceCanvas(std::make_unique<TEntityCanvas>());
    chart.SetBevelOuter(bvNone);
    chart.SetBufferedDisplay(false);
    chart.SetBounds(0, 0, 600, 400);
    chart.SetView3D(false);
    auto& s = NewSeries(chart, &chart);
    s.AddPointXY(0, 12, "Jan", clDefault);
    s.AddPointXY(1, 13, "Feb", clDefault);
    chart.Foot().Text().Add("Foot");
    chart.Legend().SetAlignment(laBottom);
    std::vector<TLegendStyle> styles;
    // Runs once for each item with the style already resolved: lsAuto arrives as lsValues.
    // Assigning the text replaces the whole item, so "13" and "Feb" give way to the single text
    // "Second".
    chart.OnGetLegendText = [&](TCustomAxisPanel&, TLegendStyle style, int index, std::string& text) {
        styles.push_back(style);
        if (index == 1) text = "Second";
    };
    int rectCalls = 0;
    // Called once for each drawing with the finished box, which the handler may still change; here
    // it grows by 5 to the left.
    chart.OnGetLegendRect = [&](TCustomChart&, TRect& r) {
        ++rectCalls;
        r.Left -= 5;
    };
    TRecordingCanvas rec(1000, 1000);
    auto& canvas = static_cast<TEntityCanvas&>(chart.Canvas3D());
    chart.Draw(&rec, chart.GetPanelRect());

    EXPECT_EQ(styles, (std::vector<TLegendStyle>{lsValues, lsValues}));
    EXPECT_EQ(rectCalls, 1);
    const auto first = canvas.TextsIn("Legend/Items/0");
    const auto second = canvas.TextsIn("Legend/Items/1");
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[1].Text, "Jan");
    EXPECT_EQ(second[0].Text, "Second");
    const auto foot = canvas.TextsIn("Titles/Foot");
    ASSERT_EQ(foot.size(), 1u);
    // The foot title takes its strip at the bottom edge first, and the legend is then laid out in
    // what remains above it.
    EXPECT_LT(chart.Legend().BoxBounds.Bottom, foot[0].Y);
    // The symbol colour the legend handed over is its own colour.
    EXPECT_EQ(chart.GetLegendSymbolBackColor(), chart.Legend().GetColor());
    EXPECT_EQ(chart.GetLegendSymbolPen(), nullptr);
}

}  // namespace qmx
