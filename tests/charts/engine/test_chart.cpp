// The chart: titles (line order, strips taken from the chart rectangle,
// custom position, hit tests), walls (which are drawn, the flat back wall's
// extra pixel, blending), FitChartRectToWalls, the chart's colour, text and
// scale services, the palette number in the stream, and the whole chart
// printed to PDF (read back with pdftotext and pdfinfo) and drawn into an
// EMF (read back with emf2svg-conv).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "charts/canvas/effects.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/engine/chart_p.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "engine_test_chart.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/memory_clipboard.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"
#include "test_util/fpc_objtext.h"
#include "test_util/object_text.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

// A chart canvas that records, with the canvas groups open at the time,
// the texts, rectangles, planes and cubes that reach it.
class TChartRecordCanvas : public TPlotCanvas3D {
public:
    // The names in Path() come from the BeginEntity calls, so this canvas declares that it
    // supports them. Every record below depends on those groups.
    explicit TChartRecordCanvas(const TChartCanvasLibrary* library) : TPlotCanvas3D(library) {
        SupportsEntities = true;
    }
    // The name is pushed before the path is taken, so the entry holds the group itself:
    // "+Titles/Title" for Title inside Titles. Order thus lists the groups in the order they were
    // opened; closing one leaves no entry.
    void BeginEntity(std::string_view name, const void*) override {
        path_.emplace_back(name);
        Order.push_back("+" + Path());
    }
    // An end without a beginning is ignored, since pop_back on an empty vector is undefined.
    void EndEntity() override {
        if (!path_.empty()) path_.pop_back();
    }
    // Joins the open groups from the outside in, and is empty when none is open.
    std::string Path() const {
        std::string s;
        for (const std::string& p : path_) s += (s.empty() ? "" : "/") + p;
        return s;
    }
    // Like the overrides below, it makes its record first and then calls the base, so the drawing
    // itself goes on as it would without the recording.
    void TextOut(int x, int y, std::string_view text) override {
        Texts.push_back({Path(), x, y, std::string(text)});
        TPlotCanvas3D::TextOut(x, y, text);
    }
    // The number of groups opened so far places the line in time. Comparing it with the index of a
    // group in Order tells whether the line came before or after that group.
    void LineTo(int x, int y) override {
        Lines.push_back(std::to_string(Order.size()) + " " + Path());
        TPlotCanvas3D::LineTo(x, y);
    }
    void Rectangle(int l, int t, int r, int b) override {
        Shapes.push_back(Path() + " Rect " + Nums({l, t, r, b}));
        TPlotCanvas3D::Rectangle(l, t, r, b);
    }
    void RectangleAtDepth(const TRect& r, int z) override {
        Shapes.push_back(Path() + " RectZ " + Nums({r.Left, r.Top, r.Right, r.Bottom, z}));
        TPlotCanvas3D::RectangleAtDepth(r, z);
    }
    void SidePlane(int x, int y0, int y1, int z0, int z1) override {
        Shapes.push_back(Path() + " Side " + Nums({x, y0, y1, z0, z1}));
        TPlotCanvas3D::SidePlane(x, y0, y1, z0, z1);
    }
    void HorizontalPlane(int x0, int y, int x1, int z0, int z1) override {
        Shapes.push_back(Path() + " Floor " + Nums({x0, y, x1, z0, z1}));
        TPlotCanvas3D::HorizontalPlane(x0, y, x1, z0, z1);
    }
    // The numbers keep the order of the arguments: left, right, top, bottom, then the two depths.
    // The rectangles put top before right, so expected texts for the two kinds differ in order.
    void DrawCube(int l, int r, int t, int b, int z0, int z1, bool dark) override {
        Shapes.push_back(Path() + " Cube " + Nums({l, r, t, b, z0, z1}));
        TPlotCanvas3D::DrawCube(l, r, t, b, z0, z1, dark);
    }
    // Shapes drawn in the group path (exactly).
    std::vector<std::string> ShapesIn(std::string_view path) const {
        std::vector<std::string> out;
        // The space after the path makes the match exact: "Walls/Back" does not find shapes of a
        // group nested inside it. The path is cut off the result, so "Walls/Left Side 5 10 90 0
        // 20" is returned as "Side 5 10 90 0 20".
        for (const std::string& s : Shapes)
            if (s.rfind(std::string(path) + " ", 0) == 0) out.push_back(s.substr(path.size() + 1));
        return out;
    }
    struct Text {
        std::string Path;
        int X, Y;
        std::string Value;
    };
    // Returns copies in drawing order, so a multi-line title gives several entries under the same
    // path.
    std::vector<Text> TextsIn(std::string_view path) const {
        std::vector<Text> out;
        for (const Text& t : Texts)
            if (t.Path == path) out.push_back(t);
        return out;
    }
    // Empties the records but leaves the stack of open groups alone, as that belongs to the
    // BeginEntity and EndEntity calls and not to one drawing.
    void Clear() {
        Lines.clear();
        Texts.clear();
        Shapes.clear();
        Order.clear();
    }
    std::vector<Text> Texts;
    // "n path" of every line: n groups had been opened before it.
    std::vector<std::string> Lines;
    std::vector<std::string> Shapes;
    std::vector<std::string> Order;

private:
    // Joins the numbers with single spaces and none at the ends. The expected strings in the wall
    // tests are built the same way, so both must change together.
    static std::string Nums(std::initializer_list<int> v) {
        std::string s;
        for (int n : v) s += (s.empty() ? "" : " ") + std::to_string(n);
        return s;
    }
    std::vector<std::string> path_;
};

// A chart that notes its rectangle once the titles (and legend) took their
// strips, before the walls and axes take theirs.
class TProbeChart : public TChart {
public:
    using TChart::TChart;
    // Takes the copy before calling the base, because the base may shrink PlotRect. Tests compare
    // AfterTitles with the rectangle at the start to see how much the titles took.
    void FitChartRectToWalls() override {
        AfterTitles = PlotRect;
        TChart::FitChartRectToWalls();
    }
    TRect AfterTitles;
};

// The library and the blend counter are declared before the chart that uses them, so they are
// destroyed after it.
struct Chart : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TChartCanvasLibrary lib;
    TBlendCounter blends;
    std::unique_ptr<TProbeChart> chart;
    // Points into the canvas handed over to the chart, which owns it from then on. It is valid
    // until the next SetUp replaces the chart.
    TChartRecordCanvas* canvas = nullptr;
    TRecordingCanvas rec{1000, 1000};
    // The chart rectangle when the titles begin and when the series begin.
    TRect beforeTitles, beforeSeries;

    // Runs before every test, and some tests call it again for each row to start from a new chart.
    // Everything a row may change on the chart is thereby back at its initial state.
    void SetUp() override {
        InstallChartEffects(lib);
        blends.Install(lib);
        chart = std::make_unique<TProbeChart>(nullptr, &lib);
        auto c = std::make_unique<TChartRecordCanvas>(&lib);
        canvas = c.get();
        chart->ReplaceCanvas(std::move(c));
        chart->SetBevelOuter(bvNone);
        // Unbuffered, so that the drawing goes straight to rec, whose log one of the tests
        // searches, and not by way of a buffered picture.
        chart->SetBufferedDisplay(false);
        chart->SetBounds(0, 0, 600, 400);
        chart->SetView3D(false);
        // The two hooks copy PlotRect at fixed moments of the drawing, since the rectangle shrinks
        // as titles, legend and axes take their share. The expected positions are worked out from
        // these copies and not from constants.
        chart->OnBeforeDrawChart = [this](TObject&) { beforeTitles = chart->PlotRect; };
        chart->OnBeforeDrawSeries = [this](TObject&) { beforeSeries = chart->PlotRect; };
    }
    // Both recorders are emptied first, so what a test reads belongs to the latest drawing alone,
    // also when it draws several times.
    void Draw() {
        canvas->Clear();
        rec.Clear();
        chart->Draw(&rec, chart->GetPanelRect());
    }
    // The points are (0, 0), (1, 1), (2, 4), (3, 9) and so on. With a single point both axes have
    // just one value to show.
    TEngineTestSeries& Series(int points) {
        auto& s = NewSeries(*chart);
        for (int i = 0; i < points; ++i) s.AddPointXY(i, i * i);
        return s;
    }
};

// The recording device measures every character 7 x 13: "W" is 7 wide and
// 13 high.
constexpr int kW = 7, kH = 13;

// ---- titles ---------------------------------------------------------------------------------
TEST_F(Chart, TitlesStackFromTheOutsideInFootLinesLastLowest) {
    chart->Title().Text().SetText("Main");
    chart->SubTitle().Text().SetText("Sub");
    chart->Foot().Text().SetText("F1\nF2");
    chart->SubFoot().Text().SetText("S");
    Draw();
    // Known only after the drawing: it is the rectangle as it was when the chart began, before the
    // titles took anything.
    const TRect r = beforeTitles;
    // Frame pen visible, width 1: every box grows by one pixel and the gap
    // below it is VertMargin 5 + 1.
    struct Row {
        const char* path;
        const char* text;
        int y;
    };
    // Counted from r.Top: the title's text is at +1 and its box ends at +15 (13 for the line and 1
    // on either side). The gap of 6 and the subtitle's own frame put its text at +22 and the end
    // of its box at +36. The plot then starts at +42.
    const int titleTop = r.Top + 1;  // top edge moved down by the frame
    const int titleBoxBottom = titleTop + kH + 1;  // one line, inflated
    const int subTop = titleBoxBottom + 6 + 1;  // chart top after the title, plus frame
    const int subBoxBottom = subTop + kH + 1;
    const int footBoxBottom = r.Bottom + 1;
    // Counted from r.Bottom: the foot's box ends at +1, its lines are at -26 and -13, and the two
    // lines with the gap leave -31. The subfoot's box then ends at -30 and its text is at -44,
    // nearer the plot than the foot.
    const int afterFoot = footBoxBottom - 6 - 2 * kH;
    const int subFootBoxBottom = afterFoot + 1;
    const Row rows[] = {
        {"Titles/Title", "Main", titleTop},
        {"Titles/Subtitle", "Sub", subTop},
        // Foot: line i at Bottom - LineHeight - (LineHeight * (lines - i - 1) + FrameWidth).
        {"Titles/Foot", "F1", footBoxBottom - kH - (kH + 1)},
        {"Titles/Foot", "F2", footBoxBottom - kH - 1},
        {"Titles/Subfoot", "S", subFootBoxBottom - kH - 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto texts = canvas->TextsIn(row.path);
        // Looked up by value, because the two lines of the foot are recorded under one path.
        const auto it = std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t.Value == row.text; });
        ASSERT_NE(it, texts.end());
        EXPECT_EQ(it->Y, row.y);
        // Centred on the chart rectangle (inflated by the frame).
        EXPECT_EQ(
            it->X,
            (r.Left - 1 + r.Right + 1) / 2 -
                static_cast<int>(row.text == std::string("Main") ? 4 * kW : std::string(row.text).size() * kW) / 2);
    }
    // What is left for the plot lies between the inner title and foot.
    EXPECT_EQ(chart->AfterTitles.Top, subBoxBottom + 6);
    // From r.Bottom this is -30 - 6 - 13 = -49, five pixels above the subfoot's text.
    EXPECT_EQ(chart->AfterTitles.Bottom, subFootBoxBottom - 6 - kH);
    // Drawing order: Title, Subtitle, Foot, Subfoot, all inside "Titles".
    std::vector<std::string> groups;
    // The slash in the prefix leaves out the outer "+Titles" group, so just the four titles
    // remain.
    for (const std::string& g : canvas->Order)
        if (g.rfind("+Titles/", 0) == 0) groups.push_back(g);
    EXPECT_EQ(groups,
              (std::vector<std::string>{"+Titles/Title", "+Titles/Subtitle", "+Titles/Foot", "+Titles/Subfoot"}));
}

TEST_F(Chart, TitleBoxGeometryByFrameAlignmentAndPosition) {
    struct Row {
        const char* name;
        // The changes and the expected positions are functions: the title exists only after SetUp
        // has run for the row, and the rectangle only after the drawing.
        std::function<void(TChartTitle&)> set;
        // Expected x of the text and y, from the chart rectangle r at the start.
        std::function<int(const TRect&)> x, y;
    };
    const int textW = 5 * kW;  // "Hello"
    const Row rows[] = {
        {"frame pen of clDefault adds no frame width", [](TChartTitle& t) { t.Pen().SetColor(clDefault); },
         [&](const TRect& r) { return (r.Left + r.Right) / 2 - textW / 2; }, [](const TRect& r) { return r.Top; }},
        {"hidden frame", [](TChartTitle& t) { t.Pen().SetVisible(false); },
         [&](const TRect& r) { return (r.Left + r.Right) / 2 - textW / 2; }, [](const TRect& r) { return r.Top; }},
        {"bevel width replaces the pen",
         [](TChartTitle& t) {
             // The box grows by the 4 pixels of the bevel and not by the pen's 1, which moves the
             // text down by 4. Sideways it grows equally on both sides, so the centred x stays
             // where it was.
             t.SetBevel(bvRaised);
             t.SetBevelWidth(4);
         },
         [&](const TRect& r) { return (r.Left - 4 + r.Right + 4) / 2 - textW / 2; },
         [](const TRect& r) { return r.Top + 4; }},
        {"left aligned", [](TChartTitle& t) { t.SetAlignment(taLeftJustify); },
         [](const TRect& r) { return r.Left - 1 + kW / 2; }, [](const TRect& r) { return r.Top + 1; }},
        {"right aligned", [](TChartTitle& t) { t.SetAlignment(taRightJustify); },
         [&](const TRect& r) { return r.Right + 1 - textW - kW / 2; }, [](const TRect& r) { return r.Top + 1; }},
        // At a custom position the box starts at Left, Top and is as wide
        // as the text: centred in it.
        {"custom position",
         [](TChartTitle& t) {
             // Traced: the box is 7 + 1 + 35 = 43 wide, its middle is (100 + 143) / 2 = 121, and
             // half the text is 17, so the text starts at x = 104. The frame moves it down one
             // pixel, to 51.
             t.SetLeft(100);
             t.SetTop(50);
         },
         [&](const TRect&) {
             const int width = kW + 1 + textW;
             return (100 + 100 + width) / 2 - textW / 2;
         },
         [](const TRect&) { return 50 + 1; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Builds a new chart for the row; otherwise a bevel or a custom position set by an earlier
        // row would still be in force.
        SetUp();
        chart->Title().Text().SetText("Hello");
        row.set(chart->Title());
        Draw();
        const auto texts = canvas->TextsIn("Titles/Title");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].X, row.x(beforeTitles));
        EXPECT_EQ(texts[0].Y, row.y(beforeTitles));
    }
}

TEST_F(Chart, CustomPositionTitleDrawnAfterTheSeriesAndTakesNoStrip) {
    Series(3);
    chart->Title().Text().SetText("Free");
    EXPECT_FALSE(chart->Title().GetCustomPosition());
    chart->Title().SetTop(20);  // switches it to a custom position
    EXPECT_TRUE(chart->Title().GetCustomPosition());
    Draw();
    // The top of the rectangle is the same before and after the titles: a title at a position of
    // its own takes no space from the plot.
    EXPECT_EQ(chart->AfterTitles.Top, beforeTitles.Top);
    const auto& order = canvas->Order;
    const auto series = std::find(order.begin(), order.end(), "+Series");
    const auto title = std::find(order.begin(), order.end(), "+Titles/Title");
    ASSERT_NE(series, order.end());
    ASSERT_NE(title, order.end());
    // Both iterators point into the same vector, so the greater one is the group opened later.
    EXPECT_GT(title, series);
    // Without the custom position the same title takes its strip before.
    chart->Title().SetCustomPosition(false);
    Draw();
    EXPECT_GT(chart->AfterTitles.Top, beforeTitles.Top);
    EXPECT_LT(std::find(canvas->Order.begin(), canvas->Order.end(), "+Titles/Title"),
              std::find(canvas->Order.begin(), canvas->Order.end(), "+Series"));
}

TEST_F(Chart, LegendAtTheSidesGoesBeforeTheTitlesAtTopAndBottomAfterThem) {
    Series(3).SetTitle("A");
    Series(3).SetTitle("B");
    chart->Title().Text().SetText("Main");
    chart->Foot().Text().SetText("Foot");
    struct Row {
        // The alignment and the custom position together decide the place of the legend. At the
        // sides it takes its strip before the titles, so they are laid out in the narrower
        // rectangle; at a custom position it takes none and is drawn last.
        TLegendAlignment alignment;
        bool custom;
        std::vector<std::string> order;
    };
    const Row rows[] = {
        {laLeft, false, {"+Legend", "+Titles/Title", "+Titles/Foot", "+Series"}},
        {laRight, false, {"+Legend", "+Titles/Title", "+Titles/Foot", "+Series"}},
        {laTop, false, {"+Titles/Title", "+Titles/Foot", "+Legend", "+Series"}},
        {laBottom, false, {"+Titles/Title", "+Titles/Foot", "+Legend", "+Series"}},
        {laRight, true, {"+Titles/Title", "+Titles/Foot", "+Series", "+Legend"}},
    };
    for (const Row& row : rows) {
        // Alignment times ten plus the flag, so the two rows with laRight can be told apart in a
        // failure.
        SCOPED_TRACE(static_cast<int>(row.alignment) * 10 + row.custom);
        chart->Legend().SetAlignment(row.alignment);
        chart->Legend().SetCustomPosition(row.custom);
        Draw();
        std::vector<std::string> order;
        // Compares whole names, so the groups nested in the legend or the series do not add
        // entries to the list.
        for (const std::string& g : canvas->Order)
            if (g == "+Legend" || g == "+Series" || g == "+Titles/Title" || g == "+Titles/Foot") order.push_back(g);
        EXPECT_EQ(order, row.order);
    }
    // A bottom legend sits inside the foot: the foot's text lies below the
    // legend's items.
    chart->Legend().SetAlignment(laBottom);
    // The last row of the table left the custom position on. With it the legend would take no
    // strip, and the comparison with the foot would mean nothing.
    chart->Legend().SetCustomPosition(false);
    Draw();
    const auto foot = canvas->TextsIn("Titles/Foot");
    ASSERT_EQ(foot.size(), 1u);
    // The greatest Y among the legend's texts. It stays 0 when there are none, which the check
    // below rules out before the foot is compared with it.
    int legendLowest = 0;
    for (const auto& t : canvas->Texts)
        if (t.Path.rfind("Legend", 0) == 0) legendLowest = std::max(legendLowest, t.Y);
    EXPECT_GT(legendLowest, 0);
    EXPECT_GT(foot[0].Y, legendLowest);
}

TEST_F(Chart, TitlesWithoutTextOrHiddenDrawNothingAndKeepTheRectangle) {
    // First a title without text, which is visible; then a foot that has text but is hidden.
    // Either condition alone has to keep the rectangle whole.
    Draw();
    EXPECT_TRUE(canvas->TextsIn("Titles/Title").empty());
    EXPECT_EQ(chart->AfterTitles, beforeTitles);
    chart->Foot().Text().SetText("gone");
    chart->Foot().SetVisible(false);
    Draw();
    EXPECT_TRUE(canvas->TextsIn("Titles/Foot").empty());
    EXPECT_EQ(chart->AfterTitles, beforeTitles);
}

TEST_F(Chart, HtmlTitleWritesItsLinesOnceAtTheLeftMargin) {
    chart->Title().Text().SetText("<b>Bold</b>\nplain");
    chart->Title().SetTextFormat(ttfHtml);
    chart->Title().SetAlignment(taLeftJustify);
    Draw();
    const auto texts = canvas->TextsIn("Titles/Title");
    ASSERT_FALSE(texts.empty());
    std::string all;
    // The formatted text may reach the canvas in several pieces, so they are joined before the
    // search. A '<' left in the result would mean that a tag was written as text.
    for (const auto& t : texts) all += t.Value;
    EXPECT_EQ(all.find('<'), std::string::npos) << all;
    EXPECT_NE(all.find("Bold"), std::string::npos);
    EXPECT_NE(all.find("plain"), std::string::npos);
    // The same place as for a plain left-aligned title: one pixel left for the frame, then half a
    // character, 7 / 2 = 3, which makes r.Left + 2.
    EXPECT_EQ(texts.front().X, beforeTitles.Left - 1 + kW / 2);
    EXPECT_EQ(texts.front().Y, beforeTitles.Top + 1);
}

TEST_F(Chart, TitleHitTestIncludesTheEdgesAndNeedsVisibility) {
    TChartTitle& t = chart->Title();
    // The box is set by hand, so the test needs no drawing. Its right edge 110 and bottom edge 40
    // still count as hits; 111 and 41 are outside.
    t.BoxBounds = TRect{10, 20, 110, 40};
    struct Row {
        int x, y;
        bool hit;
    };
    for (const Row& r : {Row{10, 20, true}, Row{110, 40, true}, Row{60, 30, true}, Row{9, 30, false},
                         Row{111, 30, false}, Row{60, 41, false}}) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
        EXPECT_EQ(t.Clicked(r.x, r.y), r.hit);
    }
    t.SetVisible(false);
    // The same point was a hit while the title was visible, so the hidden state alone makes the
    // difference.
    EXPECT_FALSE(t.Clicked(60, 30));
}

TEST_F(Chart, TitleDefaultsAndCopies) {
    EXPECT_TRUE(chart->Title().AtTop());
    EXPECT_FALSE(chart->Foot().AtTop());
    // Colours are stored with blue in the high byte and red in the low one: 0xFF0000 is blue and
    // 0x0000FF is red.
    EXPECT_EQ(chart->Title().Font().GetColor(), 0xFF0000);
    EXPECT_EQ(chart->Foot().Font().GetColor(), 0x0000FF);
    EXPECT_TRUE(chart->Foot().Font().GetStyle().Contains(fsItalic));
    EXPECT_TRUE(chart->Title().GetTransparent());
    EXPECT_EQ(chart->Title().GetVertMargin(), 5);
    EXPECT_EQ(chart->Title().GetAlignment(), taCenter);
    // Run time: no text; a chart a designer creates is titled by its class.
    EXPECT_EQ(chart->Title().Text().Count(), 0);
    // The owner is put into the designing state before the chart is created, because the chart
    // gets its initial title while it is being constructed.
    TComponent designer(nullptr);
    designer.SetDesigning(true);
    TChart designed(&designer);
    ASSERT_EQ(designed.Title().Text().Count(), 1);
    EXPECT_EQ(designed.Title().Text()[0], "TChart");
    // Assign copies the position only with CustomPosition.
    TChartTitle src;
    src.Text().SetText("x");
    src.SetAlignment(taRightJustify);
    // The box lies at 7, 8, but src has no custom position, so dst must keep Left at 0 after the
    // first Assign.
    src.BoxBounds = TRect{7, 8, 9, 10};
    TChartTitle dst;
    dst.Assign(src);
    EXPECT_EQ(dst.Text()[0], "x");
    EXPECT_EQ(dst.GetAlignment(), taRightJustify);
    EXPECT_EQ(dst.GetLeft(), 0);
    // Setting Left also switches src to a custom position, which is why the second Assign carries
    // both the flag and the 33.
    src.SetLeft(33);
    dst.Assign(src);
    EXPECT_TRUE(dst.GetCustomPosition());
    EXPECT_EQ(dst.GetLeft(), 33);
}

// ---- walls ----------------------------------------------------------------------------------
TEST_F(Chart, WhichWallsAreDrawn) {
    struct Row {
        const char* name;
        bool view3D, walls, rightVisible;
        std::vector<std::string> groups;
    };
    // "+Walls/..." are the walls drawn behind the series. A visible right wall in 3D does not
    // appear among them but as "+Right", after the series. Switching the walls off takes away the
    // right one too, although it is still set visible.
    const Row rows[] = {
        {"2D: the back wall only", false, true, true, {"+Walls/Back"}},
        {"2D without 3D walls: none", false, false, true, {}},
        {"3D: back, left, bottom", true, true, false, {"+Walls/Back", "+Walls/Left", "+Walls/Bottom"}},
        // Seen from the right, the right wall faces the viewer: drawn over
        // the series.
        {"3D with a visible right wall", true, true, true, {"+Walls/Back", "+Walls/Left", "+Walls/Bottom", "+Right"}},
        {"3D without walls", true, false, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        Series(4);
        chart->SetView3D(row.view3D);
        chart->SetView3DWalls(row.walls);
        chart->RightWall().SetVisible(row.rightVisible);
        Draw();
        std::vector<std::string> groups;
        for (const std::string& g : canvas->Order)
            if (g.rfind("+Walls/", 0) == 0 || g == "+Right" || g == "+Left" || g == "+Back") groups.push_back(g);
        EXPECT_EQ(groups, row.groups);
    }
}

TEST_F(Chart, FacingRightSideIsDrawnAgainOverTheSeriesWithoutTheBackGrid) {
    auto& s = Series(10);
    s.SetVertAxis(aRightAxis);
    chart->SetView3D(true);
    chart->RightWall().SetVisible(true);
    Draw();
    const auto& order = canvas->Order;
    const auto series = std::find(order.begin(), order.end(), "+Series");
    ASSERT_NE(series, order.end());
    // The index of "+Series" in Order equals the number of groups opened before it, which is the
    // number LineTo writes down. With the series at index 5, a line marked 5 came before it and
    // one marked 6 after.
    const size_t seriesAt = static_cast<size_t>(series - order.begin());
    // After the series: the right wall, then the right axis.
    std::vector<std::string> later(series + 1, order.end());
    // Removes the groups of the series themselves and of titles drawn late, so what is left starts
    // with the side drawn over the series.
    std::erase_if(later, [](const std::string& g) { return g.rfind("+Series", 0) == 0 || g.rfind("+Titles", 0) == 0; });
    ASSERT_GE(later.size(), 2u);
    EXPECT_EQ(later[0], "+Right");
    EXPECT_EQ(later[1], "+Right");
    // Its grid lines lie on the back wall: drawn before the series, not again.
    int gridBefore = 0, gridAfter = 0;
    // Each record is a number and a path; the path has no spaces, so reading it as one word is
    // enough. Lines of the right axis's grid are counted on either side of the moment the series
    // began.
    for (const std::string& l : canvas->Lines) {
        std::istringstream in(l);
        size_t at = 0;
        std::string path;
        in >> at >> path;
        if (path.find("Right/Grid") == std::string::npos) continue;
        (at <= seriesAt ? gridBefore : gridAfter)++;
    }
    EXPECT_GT(gridBefore, 0);
    EXPECT_EQ(gridAfter, 0);
    // The grid is suppressed just for the second drawing of the axis. Were the flag left set, the
    // next drawing would lack the grid.
    EXPECT_FALSE(chart->RightAxis().SuppressBackGrid);
}

TEST_F(Chart, FlatBackWallIsOnePixelLargerAtTheRightAndBottom) {
    Series(4);
    struct Row {
        int endPosition, startPosition;
        int dRight, dBottom;
    };
    // Positions are percentages of the plot's height from the top. In a plot 300 high a start of
    // 25 moves the top edge down 75, and an end of 50 moves the bottom edge up 150. The extra
    // pixel at the bottom is there when the wall reaches the full 100; the one at the right is
    // there in all three rows.
    for (const Row& row : {Row{100, 0, 1, 1}, Row{50, 0, 1, 0}, Row{100, 25, 1, 1}}) {
        SCOPED_TRACE(row.endPosition);
        chart->BackWall().SetEndPosition(row.endPosition);
        chart->BackWall().SetStartPosition(row.startPosition);
        Draw();
        // The rectangle when the series begin, after the axes took their strips: the walls are
        // drawn to this one and not to that of the titles.
        const TRect p = beforeSeries;
        const int h = p.Bottom - p.Top;
        const int top = p.Top + (row.startPosition ? RoundHalfEven(row.startPosition * h * 0.01) : 0);
        const int bottom = p.Bottom - (row.endPosition != 100 ? RoundHalfEven((100 - row.endPosition) * h * 0.01) : 0);
        const auto shapes = canvas->ShapesIn("Walls/Back");
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0],
                  "Rect " + std::to_string(p.Left) + " " + std::to_string(top) + " " +
                      std::to_string(p.Right + row.dRight) + " " + std::to_string(bottom + row.dBottom));
    }
}

TEST_F(Chart, TransparentWallsNeverBlend) {
    Series(4);
    chart->SetView3D(true);
    chart->RightWall().SetVisible(true);
    struct Row {
        bool transparent;
        int transparency;
        int blends;
    };
    // With opaque walls of transparency 50 each of the four walls blends once. Transparent walls
    // have nothing to blend, and a transparency of 0 needs no blending.
    for (const Row& row : {Row{true, 50, 0}, Row{false, 0, 0}, Row{false, 50, 4}}) {
        SCOPED_TRACE(std::to_string(row.transparent) + " " + std::to_string(row.transparency));
        for (TChartWall* w : std::initializer_list<TChartWall*>{&chart->BackWall(), &chart->LeftWall(),
                                                                &chart->BottomWall(), &chart->RightWall()}) {
            w->SetTransparent(row.transparent);
            w->SetTransparency(static_cast<TPlotTransparency>(row.transparency));
        }
        // The counter runs on over the drawings, so it is set back for each row.
        blends.Made = 0;
        Draw();
        // The walls' blends; the rest of the chart blends nothing here.
        EXPECT_EQ(blends.Made, row.blends);
        // Every blend that was begun has been ended, also in the rows that blend.
        EXPECT_EQ(blends.Open, 0);
    }
}

TEST_F(Chart, ThreeDWallsAsPlanesOrCubes) {
    Series(4);
    chart->SetView3D(true);
    chart->View3DOptions().SetOrthogonal(true);
    chart->RightWall().SetVisible(true);
    Draw();
    // The rectangle and the depth are taken from the drawing just made. The depth must be above 0,
    // or planes running from 0 to it would show nothing about the third dimension.
    const TRect p = beforeSeries;
    const int d = chart->DepthPixels;
    ASSERT_GT(d, 0);
    auto n = [](int v) { return std::to_string(v); };
    // Without a size: planes; the right wall one pixel deeper, the back wall
    // a rectangle at the box' depth.
    EXPECT_EQ(canvas->ShapesIn("Walls/Left"),
              (std::vector<std::string>{"Side " + n(p.Left) + " " + n(p.Top) + " " + n(p.Bottom) + " 0 " + n(d)}));
    EXPECT_EQ(canvas->ShapesIn("Walls/Bottom"),
              (std::vector<std::string>{"Floor " + n(p.Left) + " " + n(p.Bottom) + " " + n(p.Right) + " 0 " + n(d)}));
    EXPECT_EQ(canvas->ShapesIn("Walls/Back"),
              (std::vector<std::string>{"RectZ " + n(p.Left) + " " + n(p.Top) + " " + n(p.Right) + " " + n(p.Bottom) +
                                        " " + n(d)}));
    const auto right = canvas->ShapesIn("Right");
    ASSERT_FALSE(right.empty());
    // The right wall is looked up under "Right", since it is drawn over the series and not with
    // the other walls. Other shapes may follow in that group, so just the first is compared.
    EXPECT_EQ(right[0], "Side " + n(p.Right) + " " + n(p.Top) + " " + n(p.Bottom) + " 0 " + n(d + 1));
    // With a size: cubes; the back wall's lies behind the box.
    chart->Walls().SetSize(6);
    Draw();
    // Wall sizes change the layout, so rectangle and depth are read again after the second
    // drawing.
    const TRect q = beforeSeries;
    const int d2 = chart->DepthPixels;
    const int bottom = q.Bottom + 6;  // the bottom wall's thickness
    // The back cube starts 6 further left and ends 6 lower than the plot, so it closes the corners
    // with the left and bottom walls. Its depth runs from d2 to d2 + 6, behind the space of the
    // series.
    EXPECT_EQ(canvas->ShapesIn("Walls/Back"),
              (std::vector<std::string>{"Cube " + n(q.Left - 6) + " " + n(q.Right) + " " + n(q.Top) + " " + n(bottom) +
                                        " " + n(d2) + " " + n(d2 + 6)}));
    // The left cube lies outside the plot, from Left - 6 to Left, and reaches down over the
    // thickness of the bottom wall.
    EXPECT_EQ(canvas->ShapesIn("Walls/Left"),
              (std::vector<std::string>{"Cube " + n(q.Left - 6) + " " + n(q.Left) + " " + n(q.Top) + " " + n(bottom) +
                                        " 0 " + n(d2)}));
}

TEST_F(Chart, FitChartRectToWallsShrinksOnlyOrthogonal3D) {
    struct Row {
        const char* name;
        bool view3D, orthogonal, fixed, rightVisible;
        int orthoAngle, backSize, sideSize;
    };
    const Row rows[] = {
        {"2D", false, true, false, false, 45, 4, 3},
        {"rotated 3D", true, false, false, false, 45, 4, 3},
        {"fixed rectangle", true, true, true, false, 45, 4, 3},
        {"orthogonal, right wall hidden", true, true, false, false, 45, 4, 3},
        {"orthogonal, right wall visible", true, true, false, true, 45, 4, 3},
        {"orthogonal from the left", true, true, false, false, 135, 4, 3},
        {"orthogonal from the left, thin walls", true, true, false, false, 135, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        Series(3);
        chart->SetView3D(row.view3D);
        chart->View3DOptions().SetOrthogonal(row.orthogonal);
        chart->View3DOptions().SetOrthoAngle(row.orthoAngle);
        chart->BackWall().SetSize(row.backSize);
        chart->LeftWall().SetSize(row.sideSize);
        chart->RightWall().SetSize(row.sideSize);
        chart->RightWall().SetVisible(row.rightVisible);
        chart->FixedPlotRect = row.fixed;
        const TRect start{20, 30, 520, 330};
        // The rectangle is set by hand and FitChartRectToWalls called directly, without a drawing.
        // ChartRectChanged has to come in between, so that the values derived from the rectangle
        // belong to the new one.
        chart->PlotRect = start;
        chart->ChartRectChanged();
        chart->FitChartRectToWalls();
        // For the 2D, the rotated and the fixed row this stays the rectangle at the start: nothing
        // may be taken from it.
        TRect want = start;
        if (row.view3D && row.orthogonal && !row.fixed) {
            // With a depth of D, the 45 degree row loses D + 4 at the right, and 3 + 1 more with
            // the right wall visible. At 135 degrees the left side gives way instead, by D + 4 + 3
            // + 1. With thin walls D + 1 remains, as the extra pixel does not depend on the size.
            const int dx = std::abs(chart->DepthPixels) + row.backSize;
            if (row.orthoAngle <= 90) want.Right -= dx + (row.rightVisible ? row.sideSize + 1 : 0);
            else want.Left += dx + row.sideSize + 1;  // the left wall is visible
            // The top comes down by the back wall's size and the height the depth adds, whichever
            // side it leans to.
            want.Top += row.backSize + std::abs(chart->DepthRise);
            EXPECT_GT(chart->DepthPixels, 0);
        }
        EXPECT_EQ(chart->PlotRect, want);
        EXPECT_EQ(chart->PlotWidth, want.Right - want.Left);
    }
}

TEST_F(Chart, WallSizeAtEachAxis) {
    // Four different sizes, so the number returned tells which wall was asked: the top, depth and
    // custom axes get 4, the back wall's.
    chart->LeftWall().SetSize(1);
    chart->BottomWall().SetSize(2);
    chart->RightWall().SetSize(3);
    chart->BackWall().SetSize(4);
    struct Row {
        TChartAxis* axis;
        int size3D, hiddenRight;
    };
    TChartAxis& custom = chart->AddCustomAxis(false);
    const Row rows[] = {{&chart->LeftAxis(), 1, 1}, {&chart->BottomAxis(), 2, 2}, {&chart->RightAxis(), 3, 0},
                        {&chart->TopAxis(), 4, 4},  {&chart->DepthAxis(), 4, 4},  {&custom, 4, 4}};
    for (const Row& r : rows) {
        chart->SetView3D(false);
        EXPECT_EQ(chart->WallSizeAtAxis(*r.axis), 0);
        chart->SetView3D(true);
        chart->RightWall().SetVisible(true);
        EXPECT_EQ(chart->WallSizeAtAxis(*r.axis), r.size3D);
        chart->RightWall().SetVisible(false);
        // Hiding the right wall turns the right axis's 3 into 0 and leaves the others as they
        // were.
        EXPECT_EQ(chart->WallSizeAtAxis(*r.axis), r.hiddenRight);
        chart->SetView3DWalls(false);
        EXPECT_EQ(chart->WallSizeAtAxis(*r.axis), 0);
        // The next row expects the walls to be on, so they are switched on again here.
        chart->SetView3DWalls(true);
    }
}

TEST_F(Chart, WallDefaultsAndStream) {
    EXPECT_EQ(chart->BackWall().GetColor(), 0xC0C0C0);
    EXPECT_TRUE(chart->BackWall().GetTransparent());
    EXPECT_EQ(chart->LeftWall().GetColor(), 0x80FFFF);
    EXPECT_EQ(chart->BottomWall().GetColor(), 0xFFFFFF);
    EXPECT_EQ(chart->RightWall().GetColor(), 0xC0C0C0);
    EXPECT_FALSE(chart->RightWall().GetVisible());
    EXPECT_TRUE(chart->LeftWall().GetVisible());
    EXPECT_EQ(chart->LeftWall().GetEndPosition(), 100);
    EXPECT_TRUE(chart->LeftWall().GetDark3D());
    ASSERT_NE(chart->BackWall().GetShadow(), nullptr);
    EXPECT_FALSE(chart->BackWall().GetShadow()->GetVisible());
    EXPECT_EQ(chart->BackWall().GetShadow()->GetColor(), 0x808080);
    // Frame is the back wall's pen.
    EXPECT_EQ(&chart->Frame(), &chart->BackWall().Pen());
    EXPECT_TRUE(chart->BackWall().DarkSides());
    chart->BackWall().Brush().SetStyle(bsClear);
    // A clear brush leaves no surface to darken, so the dark sides go off although the wall itself
    // is not changed.
    EXPECT_FALSE(chart->BackWall().DarkSides());
}

// ---- colours, texts, scales -------------------------------------------------------------------
TEST_F(Chart, BackgroundColourAndFreeColours) {
    chart->SetColor(0x123456);
    EXPECT_EQ(chart->GetPanelColor(), 0x123456);  // transparent back wall
    chart->BackWall().SetTransparent(false);
    chart->BackWall().SetColor(0x00FF00);
    // Once the back wall is opaque, its colour is the one behind the plot and replaces the panel's
    // in the answer.
    EXPECT_EQ(chart->GetPanelColor(), 0x00FF00);
    auto& a = Series(1);
    a.SetSeriesColor(0x0000FF);
    EXPECT_FALSE(chart->ColorIsUnused(0x0000FF, false, nullptr));
    // The series named in the last argument is left out of the search, so its own colour does not
    // count as used by another.
    EXPECT_TRUE(chart->ColorIsUnused(0x0000FF, false, &a));
    EXPECT_TRUE(chart->ColorIsUnused(0x00FF00, false, nullptr));
    // The second argument adds the background to the colours in use. Both the wall's and the
    // panel's colour are then taken, while with false the wall's still counted as unused.
    EXPECT_FALSE(chart->ColorIsUnused(0x00FF00, true, nullptr));
    EXPECT_FALSE(chart->ColorIsUnused(0x123456, true, nullptr));
    // An opaque back wall still leaves the panel's own colour around the plot.
    Draw();
    bool panelFill = false;
    // The colour 0x123456 has red 56 and blue 12, so a log that writes red first shows 563412.
    // Either order is accepted.
    for (const std::string& l : rec.Log())
        if (l.find("563412") != std::string::npos || l.find("123456") != std::string::npos) panelFill = true;
    EXPECT_TRUE(panelFill);
}

TEST_F(Chart, BackColorOfOldFormsSolidOnlyInAWindow) {
    chart->SetBackColor(0x00FFFF);
    EXPECT_EQ(chart->BackWall().GetColor(), 0x00FFFF);
    EXPECT_EQ(chart->BackWall().Brush().GetStyle(), bsSolid);
    // A clear brush before the second call shows that the colour is set without making the wall
    // solid while the chart has no parent. With a parent, the third call does make it solid.
    chart->BackWall().Brush().SetStyle(bsClear);
    chart->SetBackColor(0x0000FF);
    EXPECT_EQ(chart->BackWall().Brush().GetStyle(), bsClear);  // no parent window
    TCustomPanel window(nullptr);
    chart->SetParent(&window);
    chart->SetBackColor(0x00FF00);
    EXPECT_EQ(chart->BackWall().Brush().GetStyle(), bsSolid);
    // The window is a local and goes away before the fixture's chart, so the chart is taken out of
    // it first.
    chart->SetParent(nullptr);
    TClassRegistry reg;
    TChartEngineContext ctx(reg);
    // The old property is read from a form's text. ctx is not used by name afterwards; it is
    // created over reg so that the reader finds TChart there.
    TMemoryStream m(ObjectTextToBinary("object C: TChart\n  BackColor = clRed\nend\n"));
    std::unique_ptr<TChart> r(static_cast<TChart*>(ReadComponentFromStream(m, reg)));
    EXPECT_EQ(r->BackWall().GetColor(), 0x0000FF);
}

TEST_F(Chart, LegendTextsAndAxisNames) {
    auto& s = Series(2);
    s.SetPointLabel(1, "two\rlines");
    EXPECT_EQ(chart->LegendTextOf(s, -1), "");
    // The line break in the label becomes a space, which keeps a legend entry on one line.
    EXPECT_EQ(chart->LegendTextOf(s, 1).find('\r'), std::string::npos);
    EXPECT_NE(chart->LegendTextOf(s, 1).find("two lines"), std::string::npos);
    // The text is passed by reference and arrives filled in, so the handler can extend it; here it
    // puts the index in front.
    chart->OnGetLegendText = [](TCustomAxisPanel&, TLegendStyle, int index, std::string& text) {
        text = "#" + std::to_string(index) + text;
    };
    EXPECT_EQ(chart->FormattedLegendText(chart->Legend(), 1).substr(0, 2), "#1");

    struct Row {
        TChartAxis* axis;
        const char* name;
    };
    // The caption of the axis title comes first; these names are the answer while it is empty, as
    // the check with "mm" shows.
    const Row rows[] = {{&chart->LeftAxis(), "Left Axis"},    {&chart->RightAxis(), "Right Axis"},
                        {&chart->TopAxis(), "Top Axis"},      {&chart->BottomAxis(), "Bottom Axis"},
                        {&chart->DepthAxis(), "Depth Right"}, {&chart->DepthTopAxis(), "Depth Top"}};
    for (const Row& r : rows) EXPECT_EQ(chart->AxisTitleOrName(*r.axis), r.name);
    chart->LeftAxis().Title().SetCaption("mm");
    EXPECT_EQ(chart->AxisTitleOrName(chart->LeftAxis()), "mm");
}

TEST_F(Chart, SavedScalesComeBackWhateverTheRangeInBetween) {
    TChartAxis& left = chart->LeftAxis();
    // The left axis is fixed and the bottom one left automatic, so that both states have to come
    // back and not just the numbers.
    left.FixRange(-5, 5);
    chart->SaveAxisScales();
    EXPECT_EQ(chart->SavedScales().size(), 6u);
    // Zoomed far above the old range, then far below it.
    for (auto range : {std::pair{100.0, 200.0}, std::pair{-300.0, -200.0}}) {
        left.FixRange(range.first, range.second);
        chart->BottomAxis().FixRange(range.first, range.second);
        chart->RestoreAxisScales();
        EXPECT_EQ(left.GetMinimum(), -5);
        EXPECT_EQ(left.GetMaximum(), 5);
        EXPECT_FALSE(left.GetAutomatic());
        EXPECT_TRUE(chart->BottomAxis().GetAutomatic());
        EXPECT_TRUE(chart->SavedScales().empty());
        // Restoring empties the saved scales, so they are saved again for the next range.
        chart->SaveAxisScales();
    }
}

TEST_F(Chart, ChildrenAreSeriesThenToolsThenAnimations) {
    // A tool that ignores the chart's events, enough to have a component for either list.
    struct TQuietTool : TChartTool {
        using TChartTool::TChartTool;
        void ChartEvent(TChartToolEvent) override {}
    };
    TQuietTool tool(nullptr), animation(nullptr);
    // The animation is added first and the series last, the opposite of the expected order: the
    // result follows the kinds and not the order of adding.
    chart->Animations().AddTool(animation);
    chart->Tools().AddTool(tool);
    auto& s = Series(1);
    std::vector<TComponent*> children;
    chart->GetChildren([&](TComponent* c) { children.push_back(c); }, chart.get());
    EXPECT_EQ(children, (std::vector<TComponent*>{&s, &tool, &animation}));
}

// ---- palette number in the stream --------------------------------------------------------------
std::string StreamText(TComponent& c) { return ObjectTextOf(c); }

TEST_F(Chart, PaletteNumberIsWrittenSoThatZeroComesBack) {
    TClassRegistry reg;
    TChartEngineContext ctx(reg);
    // The number a chart starts with when it was given no editor options.
    EXPECT_EQ(chart->GetColorPaletteIndex(), 13);  // no editor options
    for (int n : {0, -1, 9, 13, 17}) {
        SCOPED_TRACE(n);
        chart->SetName("C");
        chart->SetColorPaletteIndex(n);
        const std::string text = StreamText(*chart);
        // The number is written for 13 as well, although that is the initial value. With 0 left
        // out of the text, a chart read back would have 13.
        EXPECT_NE(text.find("ColorPaletteIndex = " + std::to_string(n)), std::string::npos) << text;
        TMemoryStream m(ObjectTextToBinary(text));
        std::unique_ptr<TChart> r(static_cast<TChart*>(ReadComponentFromStream(m, reg)));
        EXPECT_EQ(r->GetColorPaletteIndex(), n);
    }
    // Files without the entry load as before: the default palette.
    TMemoryStream m(ObjectTextToBinary("object C: TChart\nend\n"));
    std::unique_ptr<TChart> r(static_cast<TChart*>(ReadComponentFromStream(m, reg)));
    EXPECT_EQ(r->GetColorPaletteIndex(), 13);
}

TEST_F(Chart, NewChartColoursItsSeriesFromTheOperaPalette) {
    auto& a = Series(1);
    auto& b = Series(1);
    // Two series in a row get two different colours, the first ones of the palette.
    EXPECT_EQ(a.GetSeriesColor(), 0xA36644);
    EXPECT_EQ(b.GetSeriesColor(), 0x359CF3);
    // Palette 0: the chart's own list is emptied, the number kept.
    chart->SetColorPaletteIndex(0);
    // The empty list and the kept number are separate: the number 0 is what goes to the stream.
    EXPECT_TRUE(chart->Palette.empty());
    EXPECT_EQ(chart->GetColorPaletteIndex(), 0);
}

// Writes down what DefineProperties offers.
class TDefineRecorder : public TFiler {
public:
    TDefineRecorder() : TFiler(stream_) {}
    void DefineProperty(const std::string& name, const TReaderProc&, const TWriterProc& write, bool hasData) override {
        // Marks a property as offered when it has data and something to write it with. The writer
        // is not called, so no value is produced.
        Offered[name] = hasData && write != nullptr;
    }
    void DefineBinaryProperty(const std::string&, const TStreamProc&, const TStreamProc&, bool) override {}
    // operator[] gives false for a name that was not offered, so a missing entry and one without
    // data look the same to the tests.
    std::map<std::string, bool> Offered;

private:
    TMemoryStream stream_;
};

TEST_F(Chart, PaletteNumberAgainstAnAncestorOnlyWhenItDiffers) {
    TChart ancestor(nullptr);
    struct Row {
        int ancestorNumber, number;
        bool written;
    };
    // What counts is the difference from the ancestor: 0 against 0 is not written, while 13
    // against 9 is, although 13 is the initial number.
    for (const Row& r : {Row{13, 13, false}, Row{13, 0, true}, Row{0, 0, false}, Row{9, 13, true}}) {
        ancestor.SetColorPaletteIndex(r.ancestorNumber);
        chart->SetColorPaletteIndex(r.number);
        TDefineRecorder filer;
        filer.Ancestor = &ancestor;
        chart->DefineProperties(filer);
        EXPECT_EQ(filer.Offered["ColorPaletteIndex"], r.written) << r.ancestorNumber << " " << r.number;
        EXPECT_FALSE(filer.Offered["BackColor"]);
    }
    TDefineRecorder alone;
    chart->DefineProperties(alone);
    // Without an ancestor there is nothing to compare with, so the number is written even if it is
    // the initial one.
    EXPECT_TRUE(alone.Offered["ColorPaletteIndex"]);
}

TEST_F(Chart, DefaultPaletteFromTheEditorOptions) {
    TTempFolder temp;
    // The settings file lies in the temporary folder. The folder object is declared first and so
    // outlives the options.
    TEditorOptions options(temp.Path() + "editor.ini");
    TChart absent(nullptr, &lib, &options);
    EXPECT_EQ(absent.GetColorPaletteIndex(), 13);
    // The first chart was created before this value was saved, the second after it: the number is
    // read when a chart is constructed.
    options.SaveEditorInteger(kOptDefaultPalette, 9);
    TChart nine(nullptr, &lib, &options);
    EXPECT_EQ(nine.GetColorPaletteIndex(), 9);
}

TEST_F(Chart, TitleStreamWritesThePositionOnlyWhenCustom) {
    chart->SetName("C");
    chart->Title().Text().SetText("Hello");
    std::string text = StreamText(*chart);
    EXPECT_NE(text.find("Title.Text.Strings"), std::string::npos) << text;
    // "SubTitle.Left" contains the same letters, so this search covers the subtitle's position as
    // well.
    EXPECT_EQ(text.find("Title.Left"), std::string::npos) << text;
    EXPECT_EQ(text.find("Title.CustomPosition"), std::string::npos) << text;
    // Setting Left and Top makes the position custom, and from here on the text has to hold it.
    // The foot is left alone, to check that its position is not affected.
    chart->Title().SetLeft(40);
    chart->Title().SetTop(12);
    chart->LeftWall().SetColor(0x00FF00);
    chart->RightWall().SetVisible(true);
    text = StreamText(*chart);
    TClassRegistry reg;
    TChartEngineContext ctx(reg);
    TMemoryStream m(ObjectTextToBinary(text));
    std::unique_ptr<TChart> r(static_cast<TChart*>(ReadComponentFromStream(m, reg)));
    EXPECT_EQ(r->Title().Text()[0], "Hello");
    EXPECT_TRUE(r->Title().GetCustomPosition());
    EXPECT_EQ(r->Title().GetLeft(), 40);
    EXPECT_EQ(r->Title().GetTop(), 12);
    EXPECT_EQ(r->LeftWall().GetColor(), 0x00FF00);
    EXPECT_TRUE(r->RightWall().GetVisible());
    EXPECT_FALSE(r->Foot().GetCustomPosition());
    // Assign copies the whole chart part.
    TChart copy(nullptr);
    // Copies from the chart that was read and not from the fixture's, so the values have been
    // through the stream before they are assigned.
    copy.Assign(*r);
    EXPECT_EQ(copy.Title().GetLeft(), 40);
    EXPECT_EQ(copy.LeftWall().GetColor(), 0x00FF00);
    EXPECT_EQ(copy.GetColorPaletteIndex(), r->GetColorPaletteIndex());
}

// The Free Pascal runtime's converters read the chart's titles, walls and
// palette number as we write them, and give back the same bytes.
TEST_F(Chart, TheRuntimeReadsTitlesWallsAndThePaletteNumber) {
    TFpcObjText fpc(QMX_FPC, QMX_SOURCE_DIR);
    // A runtime that is not installed skips the test; one that is installed but does not work
    // fails it on the next line.
    if (!fpc.Installed()) GTEST_SKIP() << fpc.Why();
    ASSERT_TRUE(fpc.Available()) << fpc.Why();
    chart->SetName("C");
    chart->SetColorPaletteIndex(0);
    chart->Title().Text().SetText("Main\nSecond");
    // Either of these two calls makes the foot's position custom, which the text below shows as
    // Foot.CustomPosition = True.
    chart->Foot().SetLeft(40);
    chart->Foot().SetTop(300);
    chart->LeftWall().SetColor(0x00FF00);
    chart->RightWall().SetVisible(true);
    chart->BackWall().SetTransparent(false);
    chart->BackWall().SetSize(3);
    TMemoryStream m;
    WriteComponentToStream(*chart, m);
    // The bytes are kept, since the text made from them is converted back at the end and must give
    // exactly the same ones.
    const std::string binary = m.DataString();
    const auto text = fpc.Convert("b2t", std::vector<std::string>{binary}).at(0);
    ASSERT_TRUE(text.Ok) << text.Output;
    const std::string& t = text.Output;
    for (const char* line :
         {"object C: TChart", "Title.Text.Strings = (", "'Main'", "'Second'", "Foot.CustomPosition = True",
          "Foot.Left = 40", "Foot.Top = 300", "LeftWall.Color = clLime", "RightWall.Visible = True",
          "BackWall.Transparent = False", "BackWall.Size = 3", "ColorPaletteIndex = 0"})
        EXPECT_NE(t.find(line), std::string::npos) << line << "\n" << t;
    // Defaults stay out: the other titles' positions, the left wall's size.
    for (const char* absent : {"Title.Left", "Title.CustomPosition", "LeftWall.Size", "BottomWall.Color"})
        EXPECT_EQ(t.find(absent), std::string::npos) << absent << "\n" << t;
    const auto back = fpc.Convert("t2b", std::vector<std::string>{t}).at(0);
    ASSERT_TRUE(back.Ok) << back.Output;
    // Compared inside EXPECT_TRUE, so a failure does not print the two binary streams.
    EXPECT_TRUE(back.Output == binary);
    TClassRegistry reg;
    TChartEngineContext ctx(reg);
    // The bytes the runtime produced are then read by our own reader, which closes the circle.
    TMemoryStream in(back.Output);
    std::unique_ptr<TChart> r(static_cast<TChart*>(ReadComponentFromStream(in, reg)));
    EXPECT_EQ(r->GetColorPaletteIndex(), 0);
    EXPECT_EQ(r->Title().Text().Count(), 2);
    EXPECT_EQ(r->Foot().GetTop(), 300);
    EXPECT_EQ(r->BackWall().GetSize(), 3);
}

// ---- the chart on paper and in a metafile --------------------------------------------------------
std::string ShellChart(const std::string& cmd) { return RunCommand(cmd).Out; }

// A chart as the pages build it: titles, a foot, axis titles, one series.
void BuildPageChart(TChart& chart) {
    chart.SetBounds(0, 0, 640, 420);
    chart.SetView3D(false);
    chart.Title().Text().SetText("Positioning");
    chart.SubTitle().Text().SetText("Axis X");
    chart.Foot().Text().SetText("Operator");
    chart.LeftAxis().Title().SetCaption("Deviation");
    chart.BottomAxis().Title().SetCaption("Target");
    // Created with the chart as its owner, so the series is freed with it and the callers need not
    // keep it.
    auto* s = new TLineSeries(&chart);
    s->SetTitle("Measured");
    chart.AttachSeries(*s);
    // x runs from 0 to 1000 and y repeats 0, 2, 4. The labels 500, 1,000 and 4 that the PDF test
    // looks for come from these ranges. The second series is a flat line at 1.5.
    for (int i = 0; i <= 10; ++i) s->AddPointXY(i * 100, (i % 3) * 2.0);
    auto* n = new TLineSeries(&chart);
    n->SetTitle("Nominal");
    chart.AttachSeries(*n);
    for (int i = 0; i <= 10; ++i) n->AddPointXY(i * 100, 1.5);
    // At the bottom the legend comes between the axis labels and the foot, which the PDF test
    // checks.
    chart.Legend().SetAlignment(laBottom);
}

TEST_F(Chart, PrintedToPdfShowsTitlesAndAxisLabels) {
    if (std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler tools missing";
    TTempFolder temp;
    const std::string pdf = temp.Path() + "chart.pdf";
    // A printer whose output goes to a file, so the test needs no device. The library hands it to
    // the charts created with it.
    TPrinters printers{{{"PDF", pdf, 0, true}}};
    lib.Printers = &printers;
    TChart page(nullptr, &lib);
    page.SetName("PositioningChart");
    BuildPageChart(page);
    page.PrintPages(0, 0);
    EXPECT_NE(ShellChart("pdfinfo " + pdf).find("Pages:           1"), std::string::npos);
    // Plain text extraction is enough for single words. The second call below keeps the layout of
    // the page, because there the order counts.
    const auto words = WordsOf(ShellChart("pdftotext " + pdf + " -"));
    for (const char* w :
         {"Positioning", "Axis", "Operator", "Deviation", "Target", "500", "1,000", "4", "Measured", "Nominal"})
        EXPECT_EQ(words.count(w), 1u) << w;
    // The foot lies below the axis labels, the title above them.
    const std::string layout = ShellChart("pdftotext -layout " + pdf + " -");
    // In the text with layout a greater offset means lower on the page, so the offsets stand for
    // heights. The order wanted is title, axis labels, legend, foot.
    const size_t title = layout.find("Positioning"), foot = layout.find("Operator"), label = layout.find("1,000");
    const size_t legend = layout.find("Measured");
    ASSERT_NE(label, std::string::npos);
    ASSERT_NE(legend, std::string::npos);
    EXPECT_LT(title, label);
    // The bottom legend lies between the axis labels and the foot.
    EXPECT_GT(legend, label);
    EXPECT_GT(foot, legend);
}

TEST_F(Chart, EnhancedMetafileReadByAnIndependentConverter) {
    if (std::system("command -v emf2svg-conv >/dev/null 2>&1") != 0) GTEST_SKIP() << "emf2svg-conv missing";
    TChart page(nullptr, &lib);
    BuildPageChart(page);
    // A title is transparent unless told otherwise. With an opaque yellow one the converted
    // picture must hold a filled box: 0x00FFFF here is #FFFF00 in the SVG, as the order of red and
    // blue is reversed.
    page.Title().SetTransparent(false);
    page.Title().SetColor(0x00FFFF);
    const std::unique_ptr<TMetafile> emf = page.MakeMetafile(true, page.GetPanelRect());
    TTempFolder temp;
    emf->SaveToFile(temp.Path() + "chart.emf");
    // The converter's own messages are thrown away and its exit code decides; the file it wrote is
    // read after that.
    ASSERT_EQ(
        std::system(("emf2svg-conv -i '" + temp.Path() + "chart.emf' -o '" + temp.Path() + "chart.svg' >/dev/null 2>&1")
                        .c_str()),
        0);
    std::ifstream in(temp.Path() + "chart.svg");
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* w : {"Positioning", "Operator", "Deviation", "Target", "1,000", "Measured", "Nominal"})
        EXPECT_NE(svg.find(w), std::string::npos) << w;
    // The opaque title box in yellow.
    EXPECT_NE(svg.find("fill=\"#FFFF00\""), std::string::npos);
}

TEST_F(Chart, MetafileOnTheClipboardCarriesTheChart) {
    TChart page(nullptr, &lib);
    BuildPageChart(page);
    TMemoryClipboard clip;
    lib.Clipboard = &clip;
    page.PutMetafileOnClipboard(true);
    // clip is a local and is gone before the fixture's library, so the library must not keep its
    // address.
    lib.Clipboard = nullptr;
    ASSERT_TRUE(clip.HasMetafile());
    // The picture places text character by character: join the pieces.
    const std::string svg = clip.GetMetafile();
    std::string text;
    // For every closing tag the nearest '>' before it ends the opening tag, and what lies between
    // is the text: "<text x=\"5\">P</text>" gives P. Moving on by one character afterwards keeps
    // the search from finding the same tag again.
    for (size_t at = 0; (at = svg.find("</text>", at)) != std::string::npos; ++at) {
        const size_t open = svg.rfind('>', at);
        text += svg.substr(open + 1, at - open - 1);
    }
    for (const char* w : {"Positioning", "Operator", "Deviation", "Target", "1,000", "Measured", "Nominal"})
        EXPECT_NE(text.find(w), std::string::npos) << w << " in " << text;
}

// A chart painted onto one canvas and then onto another shows on the second:
// the buffered picture goes to the canvas of this paint, never to the one an
// earlier PaintTo left behind (freed by then, as a picture for the clipboard).
TEST(ChartPaintTo, EachPaintGoesToItsOwnCanvas) {
    // A plain TEST without the fixture, so nothing else has set up the GUI session.
    EnsureGuiSession();
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    TChart chart(nullptr, &lib);
    chart.SetBounds(0, 0, 120, 90);
    chart.SetColor(0x123456);
    // The test is about the buffered way of painting, so it stops here if a new chart does not
    // buffer.
    ASSERT_TRUE(chart.GetBufferedDisplay());
    auto blank = [] {
        auto b = std::make_unique<TBitmap>(120, 90);
        // White differs from the chart's colour, so a bitmap the chart did not reach is recognised
        // by its pixels.
        b->Canvas().Brush().SetColor(0xFFFFFF);
        b->Canvas().FillRect({0, 0, 120, 90});
        return b;
    };
    auto first = blank(), second = blank();
    chart.PaintTo(first->Canvas());
    // Halfway across and two pixels below the top edge, where the panel's own colour is expected.
    // Checked before the second painting, as without it the rest would prove nothing.
    ASSERT_EQ(first->GetPixel(60, 2), 0x123456);
    chart.PaintTo(second->Canvas());
    // Had the buffer gone to the first canvas again, this pixel would still be white.
    EXPECT_EQ(second->GetPixel(60, 2), 0x123456);
    EXPECT_EQ(first->GetPixel(60, 2), 0x123456);
}

}  // namespace
}  // namespace qmx::test
