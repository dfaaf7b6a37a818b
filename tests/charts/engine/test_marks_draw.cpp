// Drawing of series marks, read off a recording canvas: each mark is drawn
// inside a canvas entity named by its point index, so the assertions say
// "the mark of point 2 has its box at ...". The recording device measures
// every character 7 x 13 pixels, so the height of "W" is 13.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/panel.h"
#include "charts/engine/chart.h"
#include "charts/engine/marks_symbol_p.h"
#include "charts/engine/series.h"
#include "charts/engine/series_marks_p.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/recording_canvas.h"
#include "platform/rtl/streams.h"
#include "series_test_chart.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// A chart canvas that records named entities: for each, its name and the
// device calls made while it was open.
class TEntityCanvas : public TPlotCanvas3D {
public:
    explicit TEntityCanvas(TRecordingCanvas& rec) : rec_(rec) { SupportsEntities = true; }
    struct Entity {
        std::string Name;
        size_t First = 0, Last = 0;  // log lines [First, Last)
    };
    std::vector<Entity> Entities;
    void BeginEntity(std::string_view name, const void*) override {
        open_.push_back(Entities.size());
        Entities.push_back({std::string(name), rec_.Log().size(), 0});
    }
    void EndEntity() override {
        Entities[open_.back()].Last = rec_.Log().size();
        open_.pop_back();
    }
    int OpenEntities() const { return static_cast<int>(open_.size()); }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const Entity& e : Entities) out.push_back(e.Name);
        return out;
    }
    // The calls of the entity named name that begin with one of prefixes.
    std::vector<std::string> Calls(const std::string& name, std::vector<std::string> prefixes) const {
        std::vector<std::string> out;
        for (const Entity& e : Entities) {
            if (e.Name != name) continue;
            for (size_t i = e.First; i < e.Last; ++i) {
                const std::string& line = rec_.Log()[i];
                for (const std::string& p : prefixes)
                    if (line.rfind(p + " ", 0) == 0) out.push_back(line);
            }
        }
        return out;
    }

private:
    TRecordingCanvas& rec_;
    std::vector<size_t> open_;
};

// A chart as far as a series sees it, with a panel to draw on.
class TMarksChart : public test::TSeriesTestChart {
public:
    TMarksChart() : Panel(nullptr) {
        FreeColor = clRed;
        auto canvas = std::make_unique<TEntityCanvas>(Rec);
        Canvas = canvas.get();
        Panel.ReplaceCanvas(std::move(canvas));
        Canvas->SetBufferedDisplay(false);
        Project(false);
    }
    // A fresh pass over (0, 0, 400, 300), flat or in the default 3D view.
    void Project(bool is3D) {
        Panel.SetView3D(is3D);
        Panel.PassBounds = Canvas->InitProjection(&Rec, &Panel.View3DOptions(), clWhite, is3D, TRect{0, 0, 400, 300});
        Canvas->ResetDrawingState();
        Rec.Clear();
        Canvas->Entities.clear();
        Invalidations = 0;
    }
    TCustomPlotPanel* ChartPanel() override { return &Panel; }
    TCanvas3D& ChartCanvas() const override { return Panel.Canvas3D(); }
    TRect GetPlotRect() const override { return Panel.PassBounds; }
    bool GetView3D() const override { return Panel.GetView3D(); }
    // "legend <index>": the text marks of style smsLegend show.
    std::string LegendTextOf(const TChartSeries&, int index) const override {
        return "legend\x06" + std::to_string(index);
    }
    // Measured on the panel's canvas as the chart measures.
    int MultiLineTextWidth(const std::string& text, int& lines, bool html) const override {
        return TCustomAxisPanel::MultiLineTextWidthOn(Panel.Canvas3D(), text, lines, html);
    }

    TCustomPlotPanel Panel;
    TEntityCanvas* Canvas = nullptr;
};

// Point i at the screen position (100 + 50 i, 200), value 10 i. The
// callout moves the mark off its point as the series types do.
class TMarkedSeries : public TChartSeries {
public:
    using TChartSeries::TChartSeries;
    int ScreenXOfPoint(int i) const override { return 100 + 50 * i; }
    int ScreenYOfPoint(int) const override { return 200; }
    int FailAt = -1;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override {
        if (index == FailAt) throw ChartException("drawing failed");
        Marks().ApplyCalloutOffset(position);
        TChartSeries::DrawPointMark(index, text, position);
    }
};

struct MarksDraw : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    TMarksChart chart;
    TMarkedSeries series{nullptr};
    void SetUp() override {
        for (int i = 0; i < 5; ++i) series.AddPointXY(i, 10 * i);
        series.SetParentChart(&chart);
        series.SetSeriesColor(clBlue);
        series.Marks().SetVisible(true);
        series.Marks().SetStyle(smsValue);
        series.FirstVisibleIndex = 0;
        series.LastVisibleIndex = 4;
        chart.Project(false);
    }
    TEntityCanvas& canvas() { return *chart.Canvas; }
};

// The mark of point 2, text "20" (14 x 13): margins of 20 % and 5 % of the
// font height 13 give 5 and 1 pixels a side; the 1-pixel frame adds
// nothing. A box 24 x 15 centred over (200, 200) with its bottom on it.
constexpr int kBoxW = 14 + 2 * 5, kBoxH = 13 + 2 * 1;

TEST_F(MarksDraw, EveryDrawEveryThVisiblePointCountedFromZeroInItsOwnEntity) {
    series.Marks().SetDrawEvery(2);
    series.DrawAllMarks();
    EXPECT_EQ(canvas().Names(), (std::vector<std::string>{"0", "2", "4"}));
    EXPECT_EQ(canvas().OpenEntities(), 0);

    canvas().Entities.clear();
    series.FirstVisibleIndex = 1;  // still the even indexes, not every second visible one
    series.DrawAllMarks();
    EXPECT_EQ(canvas().Names(), (std::vector<std::string>{"2", "4"}));

    canvas().Entities.clear();
    series.SetStoredPointColor(4, clNone);  // a null point has no mark
    series.DrawAllMarks();
    EXPECT_EQ(canvas().Names(), std::vector<std::string>{"2"});

    canvas().Entities.clear();
    series.SetStoredPointColor(4, clDefault);
    series.FirstVisibleIndex = 0;
    series.Marks().Items().GetItem(2).SetVisible(false);  // a hidden format hides the mark
    series.OnGetMarkText = [](TChartSeries&, int i, std::string& t) {
        if (i == 0) t.clear();
    };
    series.DrawAllMarks();
    EXPECT_EQ(canvas().Names(), std::vector<std::string>{"4"});

    // Nothing visible: nothing drawn.
    canvas().Entities.clear();
    series.FirstVisibleIndex = series.LastVisibleIndex = -1;
    series.DrawAllMarks();
    EXPECT_TRUE(canvas().Entities.empty());
}

TEST_F(MarksDraw, FailingMarkClosesItsEntity) {
    series.FailAt = 2;
    EXPECT_THROW(series.DrawAllMarks(), ChartException);
    EXPECT_EQ(canvas().Names(), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(canvas().OpenEntities(), 0);
}

TEST_F(MarksDraw, MarkOfPointTwoHasItsBoxOverThePointAndItsTextInside) {
    series.DrawAllMarks();
    ASSERT_EQ(canvas().Names(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    const int left = 200 - kBoxW / 2, top = 200 - kBoxH + 1;
    EXPECT_EQ(canvas().Calls("2", {"Rectangle"}),
              std::vector<std::string>{"Rectangle (" + std::to_string(left) + "," + std::to_string(top) + "," +
                                       std::to_string(left + kBoxW) + "," + std::to_string(top + kBoxH) + ")"});
    // Centred between the margins of the box shifted 2 to the right; the
    // top margin below the box top.
    const int x = (left + 2 + 5 + left + kBoxW - 5) / 2;
    const std::vector<std::string> text = canvas().Calls("2", {"ExtTextOut"});
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].rfind("ExtTextOut " + std::to_string(x) + " " + std::to_string(top + 1) + " ", 0), 0u) << text[0];
    EXPECT_NE(text[0].find("\"20\""), std::string::npos);
    // The position is remembered for the hit test.
    const TSeriesMarkPosition* p = series.Marks().Positions().GetPosition(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->TopLeft, (TPoint{left, top}));
    EXPECT_EQ(series.Marks().Clicked(left + 1, top + 1), 2);
    EXPECT_EQ(series.Marks().Clicked(200, 150), -1);
}

TEST_F(MarksDraw, MarkWithCalloutAndSymbol) {
    TSeriesMarks& marks = series.Marks();
    marks.GetCallout()->SetVisible(true);
    marks.SetArrowLength(10);
    marks.GetArrow()->SetColor(clRed);
    marks.GetSymbol()->SetVisible(true);
    chart.Project(false);
    series.DrawAllMarks();

    // The symbol widens the box by the height of "W" less 4; the callout
    // lifts it 10 pixels.
    const int w = kBoxW + 13 - 4, left = 200 - w / 2, top = 200 - 10 - kBoxH + 1;
    const auto rect = [](int l, int t, int r, int b) {
        return "Rectangle (" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
            std::to_string(b) + ")";
    };
    // The box's and the symbol's shadows lie between; only the outlines here.
    const std::vector<std::string> arrow = canvas().Calls("2", {"MoveTo", "LineTo"});
    ASSERT_GE(arrow.size(), 2u);
    EXPECT_EQ(arrow[0], "MoveTo 200 200");  // the arrow from the point up to the box
    EXPECT_EQ(arrow[1], "LineTo 200 190");
    EXPECT_EQ(canvas().Calls("2", {"Rectangle"}),
              (std::vector<std::string>{
                  rect(196, 196, 205, 205),  // the callout's square on the point
                  rect(left, top, left + w, top + kBoxH),  // the box
                  rect(left + 4, top + 3, left + 13 - 1, top + 13 - 2),  // the symbol in the point's colour
              }));
    // The text starts right of the symbol (its width 9, plus 4).
    const int textLeft = left + 2 + 9 + 4;
    const int x = (textLeft + 5 + left + w - 5) / 2;
    const std::vector<std::string> text = canvas().Calls("2", {"ExtTextOut"});
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].rfind("ExtTextOut " + std::to_string(x) + " " + std::to_string(top + 1) + " ", 0), 0u) << text[0];
    // The arrow is drawn with the arrow pen, the symbol filled with the point colour.
    const std::vector<std::string> brushes = canvas().Calls("2", {"SelectBrush"});
    EXPECT_TRUE(std::any_of(brushes.begin(), brushes.end(), [](const std::string& b) {
        return b.find("$FF0000") != std::string::npos;
    })) << "no brush of the point colour";
    EXPECT_EQ(marks.GetSymbol()->GetColor(), clBlue);
    // Drawing changed no setting that repaints.
    EXPECT_EQ(chart.Invalidations, 0);

    // A transparent symbol keeps its room but is not drawn.
    marks.GetSymbol()->SetTransparent(true);
    chart.Project(false);
    series.DrawAllMarks();
    EXPECT_EQ(canvas().Calls("2", {"Rectangle"}).size(), 2u);
}

TEST_F(MarksDraw, AlignmentAndLinesPlaceTheText) {
    // "Label\r20": two lines, the widest 5 characters (35 pixels).
    series.SetPointLabel(2, "Label");
    series.Marks().SetStyle(smsLabelValue);
    series.Marks().SetMultiLine(true);
    const int w = 35 + 10, h = 2 * 13 + 2, left = 200 - w / 2, top = 200 - h + 1;
    struct Case {
        TAlignment align;
        int x;
        unsigned textAlign;
    } cases[] = {
        {taCenter, (left + 2 + 5 + left + w - 5) / 2, TA_CENTER},
        {taLeftJustify, left + 2 + 5, TA_LEFT},
        {taRightJustify, left + w - 5, TA_RIGHT},
    };
    for (const Case& c : cases) {
        series.Marks().SetTextAlign(c.align);
        chart.Project(false);
        series.DrawAllMarks();
        const std::vector<std::string> text = canvas().Calls("2", {"ExtTextOut"});
        ASSERT_EQ(text.size(), 2u);
        const std::string at = "ExtTextOut " + std::to_string(c.x) + " ";
        EXPECT_EQ(text[0].rfind(at + std::to_string(top + 1) + " ", 0), 0u) << text[0];
        EXPECT_EQ(text[1].rfind(at + std::to_string(top + 1 + 13) + " ", 0), 0u) << text[1];
        const std::vector<std::string> aligns = canvas().Calls("2", {"SetTextAlign"});
        ASSERT_FALSE(aligns.empty());
        EXPECT_EQ(aligns.back(), "SetTextAlign " + std::to_string(c.textAlign));
    }
    // A wide frame moves the lines down by half its extra width.
    series.Marks().Pen().SetWidth(5);
    chart.Project(false);
    series.DrawAllMarks();
    const std::vector<std::string> text = canvas().Calls("2", {"ExtTextOut"});
    ASSERT_EQ(text.size(), 2u);
    // The box grew by 4 in both directions; the text 2 further down.
    const int top5 = 200 - (h + 4) + 1;
    EXPECT_NE(text[0].find(" " + std::to_string(top5 + 1 + 2) + " "), std::string::npos) << text[0];
}

TEST_F(MarksDraw, TurnedMarkIsAPolygonWithTurnedText) {
    series.Marks().SetAngle(90);
    chart.Project(false);
    series.DrawAllMarks();
    const int left = 200 - kBoxW / 2, top = 200 - kBoxH + 1;
    const TRect box{left, top, left + kBoxW, top + kBoxH};
    const TFourPoints turned = RotateRectCorners(box, 90);
    std::string polygon = "Polygon";
    for (const TPoint& p : turned.P) polygon += " " + std::to_string(p.X) + "," + std::to_string(p.Y);
    EXPECT_EQ(canvas().Calls("2", {"Polygon"}), std::vector<std::string>{polygon});
    EXPECT_TRUE(canvas().Calls("2", {"Rectangle"}).empty());
    // The line's anchor turns about the middle of the text area: d is the
    // distance from the middle row up to the text top.
    const int middleX = (left + 2 + 5 + box.Right - 5) / 2, middleY = (top + 1 + box.Bottom - 1) / 2;
    const int d = middleY - box.Bottom - 1;
    const std::vector<std::string> text = canvas().Calls("2", {"ExtTextOut"});
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].rfind("ExtTextOut " + std::to_string(middleX + d + 1) + " " + std::to_string(middleY) + " ", 0),
              0u)
        << text[0];
    const std::vector<std::string> fonts = canvas().Calls("2", {"SelectFont"});
    EXPECT_TRUE(std::any_of(fonts.begin(), fonts.end(),
                            [](const std::string& f) { return f.find("esc=900") != std::string::npos; }));
    // The hit test finds the standing box, not the lying one.
    EXPECT_EQ(series.Marks().Clicked(200, top - 3), 2);
    EXPECT_EQ(series.Marks().Clicked(left + 1, top + 1), -1);
}

// HTML marks are measured by the HTML interpreter and drawn whole at the
// top margin, not split into lines.
TEST_F(MarksDraw, HtmlMarkIsMeasuredAndDrawnWhole) {
    series.Marks().SetTextFormat(ttfHtml);
    series.OnGetMarkText = [](TChartSeries&, int, std::string& t) { t = "a<b>bc</b>\rd"; };
    TSeriesMarkPosition p;
    series.PrepareMarkPosition(series.Marks(), "a<b>bc</b>", p, 200, 200);
    EXPECT_EQ(p.Width, 3 * 7 + 10);  // the tags take no room
    EXPECT_EQ(p.Height, 13 + 2);
    chart.Project(false);
    series.DrawAllMarks();
    // Without the library's HTML painter the canvas writes the text as it is.
    const std::vector<std::string> text = canvas().Calls("2", {"ExtTextOut"});
    ASSERT_EQ(text.size(), 1u);
    EXPECT_NE(text[0].find("a<b>bc</b>"), std::string::npos) << text[0];
}

// A transparent format draws no box, only the text.
TEST_F(MarksDraw, TransparentFormatDrawsOnlyTheText) {
    series.Marks().Items().GetItem(2).SetTransparent(true);
    chart.Project(false);
    series.DrawAllMarks();
    EXPECT_TRUE(canvas().Calls("2", {"Rectangle"}).empty());
    EXPECT_EQ(canvas().Calls("2", {"ExtTextOut"}).size(), 1u);
    EXPECT_EQ(canvas().Calls("1", {"Rectangle"}).size(), 1u);
}

// Legend-style marks show the chart's legend text of the point, its
// columns joined by a blank on one line or kept for a multi-line mark.
TEST_F(MarksDraw, LegendStyleShowsTheChartsLegendText) {
    series.Marks().SetStyle(smsLegend);
    EXPECT_EQ(BuildMarkText(series, 3), "legend 3");
    series.Marks().SetMultiLine(true);
    EXPECT_EQ(BuildMarkText(series, 3),
              "legend\x06"
              "3");
    series.SetParentChart(nullptr);
    EXPECT_EQ(BuildMarkText(series, 3), "");  // no legend without a chart: no mark
}

// X marks show the X value as the horizontal axis labels it.
TEST_F(MarksDraw, XStylesFormatXAsTheHorizontalAxisDoes) {
    ASSERT_NE(series.HorizAxisRef(), nullptr);
    series.HorizAxisRef()->SetAxisValuesFormat("0.00");
    series.Marks().SetStyle(smsXValue);
    EXPECT_EQ(BuildMarkText(series, 3), "3.00");
    series.Marks().SetStyle(smsXY);
    EXPECT_EQ(BuildMarkText(series, 3), "3.00 30");
    // Without a chart there is no axis: the series' value format.
    series.SetParentChart(nullptr);
    EXPECT_EQ(BuildMarkText(series, 3), "3 30");
}

// Title-style marks show the title with its columns as blanks, or the
// chart's name for an untitled series.
TEST_F(MarksDraw, TitleStyleShowsTheTitleOrTheSeriesName) {
    series.Marks().SetStyle(smsSeriesTitle);
    EXPECT_EQ(BuildMarkText(series, 0), "Series1");
    series.SetTitle(
        "Run\x06"
        "A");
    EXPECT_EQ(BuildMarkText(series, 0), "Run A");
}

TEST_F(MarksDraw, FontSeriesColorWritesInThePointColour) {
    const auto textColors = [&] {
        chart.Project(false);
        series.DrawAllMarks();
        return canvas().Calls("2", {"SetTextColor"});
    };
    std::vector<std::string> colors = textColors();
    ASSERT_FALSE(colors.empty());
    EXPECT_EQ(colors.back(), "SetTextColor $000000");
    series.Marks().SetFontSeriesColor(true);
    EXPECT_EQ(chart.Invalidations, 1);
    colors = textColors();
    ASSERT_FALSE(colors.empty());
    EXPECT_EQ(colors.back(), "SetTextColor $FF0000");
    EXPECT_EQ(series.Marks().Font().GetColor(), clBlack);  // the format itself is unchanged
}

TEST_F(MarksDraw, In3DTheBoxFollowsItsProjectedPointAtTheMarksDepth) {
    series.Marks().ZPosition = 40;
    chart.Project(true);
    ASSERT_FALSE(canvas().ZoomsFonts());
    series.DrawAllMarks();
    const TPoint end = canvas().ProjectPoint(TPoint{200, 200}, 40);
    ASSERT_NE(end, (TPoint{200, 200})) << "the default 3D view moves points at depth 40";
    const int left = end.X - kBoxW / 2, top = end.Y - kBoxH + 1;
    EXPECT_EQ(canvas().Calls("2", {"Rectangle"}),
              std::vector<std::string>{"Rectangle (" + std::to_string(left) + "," + std::to_string(top) + "," +
                                       std::to_string(left + kBoxW) + "," + std::to_string(top + kBoxH) + ")"});
    // The stored position is the unprojected one; the hit test projects it.
    EXPECT_EQ(series.Marks().Positions().GetPosition(2)->ArrowEnd, (TPoint{200, 200}));
    EXPECT_EQ(series.Marks().Clicked(left + 1, top + 1), 2);
}

// The text is measured in the zoomed font (the canvas zooms the text it
// draws itself).
TEST_F(MarksDraw, ZoomedTextIn3DIsMeasuredInTheZoomedFont) {
    series.Marks().Font().SetSize(9);
    const auto measuredSize = [&](bool is3D) {
        chart.Project(is3D);
        TSeriesMarkPosition p;
        series.PrepareMarkPosition(series.Marks(), "20", p, 200, 200);
        return canvas().Font().GetSize();
    };
    EXPECT_EQ(measuredSize(true), 9);
    chart.Panel.View3DOptions().SetZoom(150);
    EXPECT_EQ(measuredSize(true), 14);  // 13.5 to even
    EXPECT_EQ(measuredSize(false), 9);  // flat charts do not zoom
    chart.Panel.View3DOptions().SetZoom(1);
    EXPECT_EQ(measuredSize(true), 1);  // never below 1
    chart.Panel.View3DOptions().SetZoomText(false);
    chart.Panel.View3DOptions().SetZoom(300);
    EXPECT_EQ(measuredSize(true), 9);
}

TEST_F(MarksDraw, CustomPositionIsKeptRelativeToTheDrawingBounds) {
    TSeriesMarkPosition placed;
    TSeriesMarks::PlaceMark(placed, kBoxW, kBoxH, 50, 60);
    placed.Custom = true;
    series.Marks().Positions().SetPosition(2, placed);
    chart.Panel.PassBounds = TRect{10, 20, 410, 320};
    series.DrawAllMarks();
    const TRect r = placed.Bounds();
    EXPECT_EQ(canvas().Calls("2", {"Rectangle"}),
              std::vector<std::string>{"Rectangle (" + std::to_string(r.Left + 10) + "," + std::to_string(r.Top + 20) +
                                       "," + std::to_string(r.Right + 10) + "," + std::to_string(r.Bottom + 20) + ")"});
    // The next point's mark is not custom: it follows its own point, in the
    // bounds as they are.
    const TSeriesMarkPosition* next = series.Marks().Positions().GetPosition(3);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->Custom);
    const int left = 250 - kBoxW / 2, top = 200 - kBoxH + 1;
    EXPECT_EQ(next->TopLeft, (TPoint{left, top}));
    EXPECT_EQ(canvas().Calls("3", {"Rectangle"}),
              std::vector<std::string>{"Rectangle (" + std::to_string(left) + "," + std::to_string(top) + "," +
                                       std::to_string(left + kBoxW) + "," + std::to_string(top + kBoxH) + ")"});
}

TEST_F(MarksDraw, WidestMarkTextOfVisibleFormats) {
    series.AddPointXY(5, 12345);  // "12,345": 6 characters
    EXPECT_EQ(series.MaxMarkWidth(), 6 * 7);
    series.Marks().Items().GetItem(5).SetVisible(false);
    EXPECT_EQ(series.MaxMarkWidth(), 2 * 7);  // "40"
    series.SetPointLabel(1, "A\rlonger");
    series.Marks().SetStyle(smsLabel);
    EXPECT_EQ(series.Marks().MarkTextWidth(1), 6 * 7);  // lines measured apart
    series.SetParentChart(nullptr);
    EXPECT_EQ(series.MaxMarkWidth(), 0);
}

// ---- settings -------------------------------------------------------------------------------
TEST_F(MarksDraw, SettingsRepaintTheSeriesOnlyWhenChanged) {
    TSeriesMarks& m = series.Marks();
    m.SetAngle(0);
    m.SetClip(false);
    m.SetMultiLine(false);
    m.SetStyle(smsValue);
    m.SetTextAlign(taCenter);
    m.SetDrawEvery(1);
    m.SetFontSeriesColor(false);
    m.SetArrowLength(8);
    EXPECT_EQ(chart.Invalidations, 0);
    m.SetAngle(45);
    m.SetClip(true);
    m.SetMultiLine(true);
    m.SetStyle(smsXY);
    m.SetTextAlign(taLeftJustify);
    m.SetDrawEvery(3);
    m.SetFontSeriesColor(true);
    m.SetArrowLength(20);
    EXPECT_EQ(chart.Invalidations, 8);
}

TEST(MarksCallout, DefaultsOffsetAndAssign) {
    TChartSeries s(nullptr);
    TSeriesMarks& marks = s.Marks();
    EXPECT_EQ(marks.CalloutIfAny(), nullptr);
    TMarksCallout& c = *marks.GetCallout();
    EXPECT_EQ(marks.CalloutIfAny(), &c);
    EXPECT_FALSE(c.GetVisible());
    EXPECT_EQ(c.GetLength(), 8);
    EXPECT_EQ(c.LengthDefault, 8);
    EXPECT_EQ(c.Arrow().GetColor(), clWhite);
    EXPECT_EQ(c.GetArrowHead(), ahNone);
    EXPECT_EQ(c.GetArrowHeadSize(), 8);
    EXPECT_EQ(c.GetDistance(), 0);
    EXPECT_FALSE(c.GetDraw3D());
    EXPECT_TRUE(c.GetInflateMargins());
    EXPECT_TRUE(c.FixedGradient);
    EXPECT_EQ(c.GetStyle(), psRectangle);
    EXPECT_EQ(c.Brush().GetColor(), clBlack);
    TCallout plain;
    EXPECT_TRUE(plain.GetVisible());

    // Up by Length + Distance; the arrow starts Distance above the point.
    c.SetLength(12);
    c.SetDistance(3);
    TSeriesMarkPosition p;
    TSeriesMarks::PlaceMark(p, 20, 10, 100, 100);
    marks.ApplyCalloutOffset(p);
    EXPECT_EQ(p.TopLeft.Y, 91 - 15);
    EXPECT_EQ(p.ArrowEnd.Y, 100 - 15);
    EXPECT_EQ(p.ArrowStart.Y, 100 - 3);

    c.SetArrowHead(ahSolid);
    c.Arrow().SetWidth(2);
    TChartSeries t(nullptr);
    t.Marks().Assign(marks);
    ASSERT_NE(t.Marks().CalloutIfAny(), nullptr);
    EXPECT_EQ(t.Marks().GetArrowLength(), 12);
    EXPECT_EQ(t.Marks().CalloutIfAny()->GetDistance(), 3);
    EXPECT_EQ(t.Marks().CalloutIfAny()->GetArrowHead(), ahSolid);
    EXPECT_EQ(t.Marks().GetArrow()->GetWidth(), 2);
    // Assigning nothing frees it; so does assigning marks without one.
    t.Marks().SetCallout(nullptr);
    EXPECT_EQ(t.Marks().CalloutIfAny(), nullptr);
    t.Marks().GetCallout();
    TChartSeries u(nullptr);
    t.Marks().Assign(u.Marks());
    EXPECT_EQ(t.Marks().CalloutIfAny(), nullptr);
    // Without a callout the offset changes nothing.
    TSeriesMarkPosition q = p;
    t.Marks().ApplyCalloutOffset(q);
    EXPECT_EQ(q.TopLeft, p.TopLeft);
}

struct CalloutFixture : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
};

TEST_F(CalloutFixture, ArrowAndSymbolWithBendHeadAndDrawingBounds) {
    TMarksChart chart;
    TCallout c;
    c.SetParent(&chart.Panel);
    c.SetVisible(false);
    const auto lines = [&] {
        std::vector<std::string> out;
        for (const std::string& l : chart.Rec.Log())
            if (l.rfind("MoveTo ", 0) == 0 || l.rfind("LineTo ", 0) == 0 || l.rfind("Polygon ", 0) == 0 ||
                l.rfind("Rectangle ", 0) == 0)
                out.push_back(l);
        chart.Rec.Clear();
        return out;
    };
    c.Draw(clRed, {10, 50}, true, 0, {40, 20}, {10, 20});
    EXPECT_EQ(lines(), (std::vector<std::string>{"MoveTo 10 50", "LineTo 10 20", "MoveTo 10 20", "LineTo 40 20"}));
    // Points are in the drawing bounds.
    chart.Panel.PassBounds = TRect{5, 7, 405, 307};
    c.Draw(clRed, {10, 50}, false, 0, {40, 20}, {});
    EXPECT_EQ(lines(), (std::vector<std::string>{"MoveTo 15 57", "LineTo 45 27"}));
    // A head is drawn instead of the line and of the symbol.
    c.SetVisible(true);
    c.SetArrowHead(ahSolid);
    c.Draw(clRed, {10, 50}, false, 0, {40, 20}, {});
    const std::vector<std::string> head = lines();
    ASSERT_FALSE(head.empty());
    EXPECT_EQ(head[0].rfind("Polygon ", 0), 0u) << head[0];
    EXPECT_TRUE(std::none_of(head.begin(), head.end(), [](const std::string& l) { return l.rfind("Rect", 0) == 0; }));
    // No head: the symbol sits on the point end.
    c.SetArrowHead(ahNone);
    c.Arrow().SetVisible(false);
    c.Draw(clRed, {10, 50}, false, 0, {40, 20}, {});
    EXPECT_EQ(lines(), std::vector<std::string>{"Rectangle (11,53,20,62)"});
}

// In a 3D chart the arrow lies at the marks' depth and the symbol sits on
// the projected point end.
TEST_F(CalloutFixture, In3DTheArrowAndSymbolLieAtTheGivenDepth) {
    TMarksChart chart;
    chart.Project(true);
    TCallout c;
    c.SetParent(&chart.Panel);
    c.Draw(clRed, {100, 150}, false, 30, {100, 120}, {});
    TCanvas3D& canvas = *chart.Canvas;
    const TPoint from = canvas.ProjectPoint({100, 150}, 30), to = canvas.ProjectPoint({100, 120}, 30);
    ASSERT_NE(from, (TPoint{100, 150}));
    const auto pt = [](const char* call, TPoint p) {
        return std::string(call) + " " + std::to_string(p.X) + " " + std::to_string(p.Y);
    };
    std::vector<std::string> calls;
    for (const std::string& l : chart.Rec.Log())
        if (l.rfind("MoveTo ", 0) == 0 || l.rfind("LineTo ", 0) == 0 || l.rfind("Rectangle ", 0) == 0)
            calls.push_back(l);
    const std::string square = "Rectangle (" + std::to_string(from.X - 4) + "," + std::to_string(from.Y - 4) + "," +
        std::to_string(from.X + 5) + "," + std::to_string(from.Y + 5) + ")";
    EXPECT_EQ(calls, (std::vector<std::string>{pt("MoveTo", from), pt("LineTo", to), square}));
}

TEST(MarksSymbol, DefaultsAndWhenItIsDrawn) {
    TSeriesMarksSymbol s;
    EXPECT_FALSE(s.GetVisible());
    EXPECT_FALSE(s.GetTransparent());
    EXPECT_EQ(s.GetShadow()->GetSize(), 1);
    EXPECT_EQ(s.GetShadow()->DefaultSize(), 1);
    EXPECT_EQ(s.GetEmboss()->GetSize(), 1);
    struct Case {
        bool visible, transparent, drawn;
    } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}, {false, true, false}};
    for (const Case& c : cases) {
        s.SetVisible(c.visible);
        s.SetTransparent(c.transparent);
        EXPECT_EQ(s.ShouldDraw(), c.drawn) << c.visible << c.transparent;
    }
    TChartSeries series(nullptr);
    EXPECT_EQ(series.Marks().SymbolIfAny(), nullptr);
    series.Marks().GetSymbol()->SetVisible(true);
    series.Marks().SetSymbol(nullptr);
    EXPECT_EQ(series.Marks().SymbolIfAny(), nullptr);
}

TEST(MarksEffects, MarksAndTheirItemsHaveGreyEffectsOfSizeThree) {
    TChartSeries s(nullptr);
    for (TPlotCustomShape* shape :
         {static_cast<TPlotCustomShape*>(&s.Marks()), static_cast<TPlotCustomShape*>(&s.Marks().Items().GetItem(0))}) {
        EXPECT_EQ(shape->GetShadow()->GetColor(), static_cast<TColor>(0x808080));
        EXPECT_EQ(shape->GetShadow()->GetSize(), 3);
        EXPECT_EQ(shape->GetShadow()->GetVisible(), TPlotShadow().GetVisible());  // visibility untouched
        EXPECT_EQ(shape->GetEmboss()->GetColor(), static_cast<TColor>(0x808080));
        EXPECT_EQ(shape->GetEmboss()->GetSize(), 3);
    }
}

// ---- stream ---------------------------------------------------------------------------------
std::string SeriesText(TChartSeries& s) {
    TMemoryStream m;
    WriteComponentToStream(s, m);
    return ObjectBinaryToText(m.DataString());
}

TEST(MarksEffects, GradientRunsRightToLeftFromSilverToWhiteByDefault) {
    TChartSeries s(nullptr);
    s.SetName("Series1");
    auto* g = dynamic_cast<TPlotGradient*>(s.Marks().GetGradient());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetDirection(), gdRightLeft);
    EXPECT_EQ(g->GetStartColor(), static_cast<TColor>(0xC0C0C0));
    EXPECT_EQ(g->GetEndColor(), static_cast<TColor>(0xFFFFFF));
    std::string text = SeriesText(s);
    EXPECT_EQ(text.find("Gradient.Direction"), std::string::npos) << text;
    EXPECT_EQ(text.find("Gradient.StartColor"), std::string::npos) << text;
    g->SetDirection(gdTopBottom);
    text = SeriesText(s);
    EXPECT_NE(text.find("Gradient.Direction = gdTopBottom"), std::string::npos) << text;
}

TEST(MarksCalloutStream, LengthIsWrittenOnlyWhenItDiffersFromItsDefault) {
    TChartSeries s(nullptr);
    s.SetName("Series1");
    EXPECT_EQ(SeriesText(s).find("Callout"), std::string::npos);  // none made: none written
    TMarksCallout& c = *s.Marks().GetCallout();
    EXPECT_EQ(SeriesText(s).find("Length"), std::string::npos);
    c.LengthDefault = 0;  // as the point series sets it
    c.SetLength(0);
    EXPECT_EQ(SeriesText(s).find("Length"), std::string::npos);
    c.SetLength(8);
    EXPECT_NE(SeriesText(s).find("Callout.Length = 8"), std::string::npos) << SeriesText(s);

    c.SetLength(15);
    c.SetArrowHead(ahLine);
    c.SetDistance(4);
    s.Marks().GetSymbol()->SetVisible(true);
    const std::string text = SeriesText(s);
    EXPECT_EQ(text.find("Marks.Arrow."), std::string::npos) << "the callout keeps the arrow";
    EXPECT_EQ(text.find("ArrowLength"), std::string::npos);
    TMemoryStream m;
    WriteComponentToStream(s, m);
    m.SetPosition(0);
    TClassRegistry reg;
    reg.Register<TChartSeries>();
    TChartSeries r(nullptr);
    ReadComponentFromStream(m, reg, &r);
    ASSERT_NE(r.Marks().CalloutIfAny(), nullptr);
    EXPECT_EQ(r.Marks().CalloutIfAny()->GetLength(), 15);
    EXPECT_EQ(r.Marks().CalloutIfAny()->GetArrowHead(), ahLine);
    EXPECT_EQ(r.Marks().CalloutIfAny()->GetDistance(), 4);
    ASSERT_NE(r.Marks().SymbolIfAny(), nullptr);
    EXPECT_TRUE(r.Marks().SymbolIfAny()->GetVisible());
}

}  // namespace
}  // namespace qmx
