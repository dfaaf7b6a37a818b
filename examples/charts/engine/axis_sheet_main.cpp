// Renders an axis sheet into a PNG named on the command line and writes
// beside it (same name, ".json") the ranges, label values, label texts,
// pixel spans and plot rectangles of every chart, for a test to compare:
// numeric, date-time and logarithmic axes, two custom axes sharing the left
// side (0-50 % and 50-100 %), inverted axes, an orthogonal 3D box with its
// depth axis, a series drawing pointers of all fourteen styles, marks with
// callouts, label angles 0, 45, 90, 180 and 270, multi-line and exponent
// labels. Each chart is built in code as the pages build theirs and drawn
// through the panel's MakeBitmap.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "charts/canvas/effects.h"
#include "charts/engine/bare_axis_chart.h"
#include "platform/controls/gui_session.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/sysutils.h"
#include "test_util/png_sheet.h"

namespace qmx {
namespace {

// Run takes the cells in order: each cell's Build callback fills a new chart, the chart is drawn
// to a bitmap, and the bitmap is copied into its place on the sheet. The JSON is then read back
// from the same chart, because label lists, pixel spans and the plot rectangle are results of
// drawing. Build, draw and read must therefore stay in that order within one pass of the loop. The
// charts share the canvas library and the sheet but no series or axes. The PNG and the JSON are
// written once, after the last cell.
constexpr int kCellW = 440;
constexpr int kCellH = 300;
constexpr int kCols = 3;
// Columns times rows must cover the list in Cells(), which now fills all nine places. A tenth cell
// would be drawn at y = 900, just below the bitmap's edge, while still appearing in the JSON.
constexpr int kRows = 3;

// The sheet's chart: a light back wall over the plot rectangle; no legend
// or titles.
class TSheetChart : public test::TBareAxisChart {
public:
    using TBareAxisChart::TBareAxisChart;
    // The rectangle takes its fill and outline from the canvas's current brush and pen, so both
    // are set before it is drawn. DepthPixels puts it at the back of the box, behind the points.
    void DrawAllWalls() override {
        TCanvas3D& c = Canvas3D();
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(RGB(248, 248, 240));
        c.Pen().SetStyle(psSolid);
        c.Pen().SetColor(RGB(160, 160, 160));
        c.RectangleAtDepth(PlotRect, DepthPixels);
    }
};

// Points drawn as pointers; with AllStyles point i takes style i mod 14.
class TSheetPointSeries : public test::TPointerTestSeries {
public:
    explicit TSheetPointSeries(TCustomAxisPanel& chart) : TPointerTestSeries(chart, 5) {}
    void DrawPoint(int i) override {
        if (!AllStyles) return TPointerTestSeries::DrawPoint(i);
        // Colour and style repeat at different rates: point 9 takes palette colour 2 and style 9.
        // The cast needs the style enumeration to run from 0 to 13 without gaps.
        DrawPointer(i, chart_.PaletteColorFor(i % 7), static_cast<TSeriesPointerStyle>(i % 14));
    }
    // The mark stands on its callout above the pointer, as point series put it.
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override {
        // The offset changes position in place, so it has to come before the base call that draws
        // the mark there.
        Marks().ApplyCalloutOffset(position);
        TChartSeries::DrawPointMark(index, text, position);
    }
    // Off by default, which leaves the drawing to the base class. A cell must set it before the
    // chart is drawn.
    bool AllStyles = false;
};

// ---- JSON ----------------------------------------------------------------------------------------
std::string Quote(const std::string& s) {
    std::string o = "\"";
    for (char ch : s) {
        // Only the backslash is added here; the character itself follows at the end of the loop
        // body.
        if (ch == '"' || ch == '\\') o += '\\';
        if (static_cast<unsigned char>(ch) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", ch);
            o += buf;
            continue;
        }
        o += ch;
    }
    return o + "\"";
}

std::string Number(double v) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(v)) return "null";
    char buf[40];
    // Seventeen significant digits let a reader recover the exact double, at the price of longer
    // text: 0.1 is written as 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Gives the four edges in the order left, top, right, bottom, not a width and height.
std::string Rect(const TRect& r) {
    return "[" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " + std::to_string(r.Right) + ", " +
        std::to_string(r.Bottom) + "]";
}

std::string AxisJson(TChartAxis& a) {
    // The labels the pass drew, in the order it made them.
    std::vector<double> values;
    std::vector<int> pixels;
    std::vector<std::string> texts;
    // The three lists are filled together, so entry i of ticks, tickPixels and labels in the JSON
    // describes one and the same label.
    for (const auto& l : a.PendingLabels) {
        values.push_back(l.Value);
        pixels.push_back(l.Pixel);
        texts.push_back(l.Text);
    }
    std::ostringstream o;
    // An axis without a name is reported as "Custom", so cells that add several axes name them to
    // keep them apart. PixelOf is asked for both scale limits so that the output shows which end
    // of the pixel span each one maps to, as matters for an inverted axis.
    o << "{\"name\": " << Quote(a.EntityName.empty() ? "Custom" : a.EntityName)
      << ", \"horizontal\": " << (a.GetHorizontal() ? "true" : "false")
      << ", \"drawn\": " << (a.DrawnVisible ? "true" : "false")
      << ", \"inverted\": " << (a.GetInverted() ? "true" : "false")
      << ", \"logarithmic\": " << (a.GetLogarithmic() ? "true" : "false")
      << ", \"datetime\": " << (a.ShowsDateTime ? "true" : "false") << ", \"angle\": " << a.GetLabelsAngle()
      << ", \"minimum\": " << Number(a.ScaleMinimum) << ", \"maximum\": " << Number(a.ScaleMaximum)
      << ", \"pixelStart\": " << a.PixelStart << ", \"pixelEnd\": " << a.PixelEnd
      << ", \"pixelOfMinimum\": " << a.PixelOf(a.ScaleMinimum) << ", \"pixelOfMaximum\": " << a.PixelOf(a.ScaleMaximum)
      << ", \"ticks\": [";
    for (size_t i = 0; i < values.size(); ++i) o << (i ? ", " : "") << Number(values[i]);
    o << "], \"tickPixels\": [";
    for (size_t i = 0; i < pixels.size(); ++i) o << (i ? ", " : "") << pixels[i];
    o << "], \"labels\": [";
    for (size_t i = 0; i < texts.size(); ++i) o << (i ? ", " : "") << Quote(texts[i]);
    o << "]}";
    return o.str();
}

struct TCell {
    std::string Name;
    // Called once, on a chart that already has its size, its colour and a flat view, so a cell
    // sets only what differs from that.
    std::function<void(TSheetChart&)> Build;
};

std::vector<TCell> Cells() {
    std::vector<TCell> cells;
    cells.push_back({"numeric", [](TSheetChart& c) {
                         auto& s = *new TSheetPointSeries(c);
                         c.AttachSeries(s);
                         // The values swing between about -37 and 43, so the left axis has labels
                         // on both sides of zero.
                         for (int i = 0; i <= 20; ++i) s.AddPointXY(i * 5, 3 + std::sin(i * 0.4) * 40);
                         c.BottomAxis().SetAxisValuesFormat("0");
                     }});
    cells.push_back({"datetime", [](TSheetChart& c) {
                         auto& s = *new TSheetPointSeries(c);
                         s.XValues().SetDateTime(true);
                         c.AttachSeries(s);
                         const double start = EncodeDate(2024, 1, 1);
                         // Dates count in days, so twelve points 30.5 days apart run from 1
                         // January to noon on 1 December 2024. The remainder scatters the values
                         // between 10 and 30.
                         for (int i = 0; i < 12; ++i) s.AddPointXY(start + i * 30.5, 10 + (i * 37) % 23);
                         c.BottomAxis().SetDateTimeFormat("dd.mm.yyyy");
                     }});
    cells.push_back({"logarithmic", [](TSheetChart& c) {
                         auto& s = *new TSheetPointSeries(c);
                         c.AttachSeries(s);
                         // Covers exactly three decades, 1 to 1000, and stays above zero, as a
                         // logarithmic scale requires.
                         for (int i = 0; i <= 30; ++i) s.AddPointXY(i, std::pow(10.0, i / 10.0));
                         c.LeftAxis().SetLogarithmic(true);
                     }});
    cells.push_back({"custom", [](TSheetChart& c) {
                         // Custom axes take no room of their own: a wider margin holds their labels.
                         c.SetMargin(0, 10);
                         // The reference is still used after the second axis is added, so it must
                         // remain valid across AddCustomAxis calls.
                         TChartAxis& upper = c.AddCustomAxis(false);
                         upper.SetStartPosition(0);
                         upper.SetEndPosition(50);
                         upper.EntityName = "Custom0-50";
                         TChartAxis& lower = c.AddCustomAxis(false);
                         lower.SetStartPosition(50);
                         lower.SetEndPosition(100);
                         lower.EntityName = "Custom50-100";
                         auto& a = *new TSheetPointSeries(c);
                         auto& b = *new TSheetPointSeries(c);
                         c.AttachSeries(a);
                         c.AttachSeries(b);
                         // Ties each series to its own half of the height. The first runs from 0
                         // to 100 and the second from 0 down to -35, so the two axes carry
                         // different scales.
                         a.SetCustomVertAxis(&upper);
                         b.SetCustomVertAxis(&lower);
                         b.Pointer().SetStyle(psCircle);
                         for (int i = 0; i <= 10; ++i) {
                             a.AddPointXY(i, i * i);
                             b.AddPointXY(i, -i * 3.5);
                         }
                     }});
    cells.push_back({"inverted", [](TSheetChart& c) {
                         auto& s = *new TSheetPointSeries(c);
                         c.AttachSeries(s);
                         for (int i = 0; i <= 10; ++i) s.AddPointXY(i, i * 10);
                         // The values rise with x, so the points should fall from left to right on
                         // the sheet.
                         c.BottomAxis().SetInverted(true);
                     }});
    cells.push_back({"styles3d", [](TSheetChart& c) {
                         c.SetView3D(true);
                         c.View3DOptions().SetOrthogonal(true);
                         c.SetChart3DPercent(40);
                         c.DepthAxis().SetVisible(true);
                         auto& s = *new TSheetPointSeries(c);
                         s.AllStyles = true;
                         c.AttachSeries(s);
                         // Fourteen points show each style once, and heights cycling through 1, 3,
                         // 5, 7 and 9 keep neighbours apart.
                         for (int i = 0; i < 14; ++i) s.AddPointXY(i, (i % 5) * 2 + 1);
                         // Marks clear of the pointers, on callouts.
                         s.Marks().SetVisible(true);
                         s.Marks().SetArrowLength(12);
                         c.LeftAxis().SetMaximumOffset(30);
                     }});
    cells.push_back({"angles", [](TSheetChart& c) {
                         auto& s = *new TSheetPointSeries(c);
                         // Using both horizontal and both vertical axes gives all four sides
                         // labels from one series, so each side can show a different angle.
                         s.SetHorizAxis(aBothHorizAxis);
                         s.SetVertAxis(aBothVertAxis);
                         c.AttachSeries(s);
                         for (int i = 0; i <= 8; ++i) s.AddPointXY(i * 125, i * i * 10);
                         c.BottomAxis().SetLabelsAngle(45);
                         c.LeftAxis().SetLabelsAngle(90);
                         c.TopAxis().SetLabelsAngle(180);
                         c.RightAxis().SetLabelsAngle(270);
                     }});
    cells.push_back({"multiline", [](TSheetChart& c) {
                         auto& s = *new TSheetPointSeries(c);
                         c.AttachSeries(s);
                         const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun"};
                         for (int i = 0; i < 6; ++i)
                             s.AddPointXY(i, std::pow(10.0, i - 2) * 2.5, std::string(months[i]) + "\r2024");
                         // The bottom axis takes its labels from the point texts, whose carriage
                         // return separates month and year. The values, 0.025 to 2500, give the
                         // left axis exponents of both signs.
                         c.BottomAxis().SetLabelStyle(talText);
                         c.LeftAxis().SetLogarithmic(true);
                         c.LeftAxis().SetAxisValuesFormat("0.0E+0");
                         c.LeftAxis().SetLabelsExponent(true);
                     }});
    cells.push_back({"marks", [](TSheetChart& c) {
                         auto& s = *new TSheetPointSeries(c);
                         c.AttachSeries(s);
                         for (int i = 0; i < 6; ++i) s.AddPointXY(i, 10 + (i * 7) % 11, "P" + std::to_string(i));
                         s.Marks().SetVisible(true);
                         s.Marks().SetStyle(smsLabelValue);
                         s.Marks().SetArrowLength(14);
                         // Extra room past the axis maximum at the top and on the right, for the
                         // marks of the highest point, P3 at 20, and of the last one.
                         c.LeftAxis().SetMaximumOffset(30);
                         c.BottomAxis().SetMaximumOffset(20);
                     }});
    return cells;
}

int Run(const std::string& path) {
    // Declared first and so destroyed last, after the library, the sheet and the charts.
    TGuiSession session(true);
    TChartCanvasLibrary lib;
    // Comes before the first chart, since every chart draws through this one library.
    InstallChartEffects(lib);
    TBitmap sheet;
    sheet.SetSize(kCols * kCellW, kRows * kCellH);
    sheet.Canvas().Brush().SetColor(kColorWhite);
    sheet.Canvas().FillRect(TRect{0, 0, kCols * kCellW, kRows * kCellH});
    std::ostringstream json;
    json << "{\"cellWidth\": " << kCellW << ", \"cellHeight\": " << kCellH << ", \"charts\": [\n";
    const auto cells = Cells();
    for (size_t k = 0; k < cells.size(); ++k) {
        // The chart lives for one pass of the loop, so everything the JSON needs from it must be
        // read before the closing brace.
        TSheetChart chart(nullptr, &lib);
        chart.SetBounds(0, 0, kCellW, kCellH);
        chart.SetView3D(false);
        chart.SetColor(kColorWhite);
        cells[k].Build(chart);
        auto bmp = chart.MakeBitmap(kColorWhite, TRect{0, 0, kCellW, kCellH});
        // Cells fill the sheet row by row: k = 5 lands in column 2, row 1, at pixel (880, 300).
        sheet.Canvas().Draw(static_cast<int>(k % kCols) * kCellW, static_cast<int>(k / kCols) * kCellH, *bmp);
        // The axes are read while the chart's canvas still has its bitmap.
        json << (k ? ",\n" : "") << "{\"name\": " << Quote(cells[k].Name) << ", \"plotRect\": " << Rect(chart.PlotRect)
             << ", \"depthPixels\": " << chart.DepthPixels << ", \"axes\": [";
        for (int i = 0; i < chart.AxesList().Count(); ++i)
            json << (i ? ",\n  " : "\n  ") << AxisJson(chart.AxesList()[i]);
        // The points of the first series and where their marks were drawn.
        json << "],\n \"points\": [";
        // Every cell must attach at least one series. In the custom cell only the series on the
        // upper axis is reported here.
        TChartSeries& s = *chart.SeriesAt(0);
        for (int i = 0; i < s.PointCount(); ++i) {
            int x = 0, y = 0;
            s.ScreenPosOfPoint(i, x, y);
            json << (i ? ", " : "") << "[" << x << ", " << y << "]";
        }
        json << "],\n \"visible\": [" << s.FirstVisibleIndex << ", " << s.LastVisibleIndex << "]";
        json << ",\n \"marks\": [";
        // The index cannot decide about the comma, because positions may be null and are skipped:
        // with position 0 missing, entry 1 is the first one written. Each entry carries its index
        // for the same reason.
        bool first = true;
        for (int i = 0; i < s.Marks().Positions().Count(); ++i) {
            const TSeriesMarkPosition* p = s.Marks().Positions().GetPosition(i);
            if (!p) continue;
            json << (first ? "" : ", ") << "[" << i << ", " << p->Bounds().Left << ", " << p->Bounds().Top << ", "
                 << p->Bounds().Right << ", " << p->Bounds().Bottom << "]";
            first = false;
        }
        json << "]}";
    }
    json << "\n]}\n";
    test::SavePngFile(sheet, path);
    std::string jsonPath = path;
    const size_t dot = jsonPath.rfind('.');
    // Only the text after the last dot is replaced, so "a.b.png" gives "a.b.json"; a name without
    // a dot just gets the ending added.
    jsonPath = (dot == std::string::npos ? jsonPath : jsonPath.substr(0, dot)) + ".json";
    // The temporary stream is flushed and closed at the end of this statement.
    std::ofstream(jsonPath) << json.str();
    return 0;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
    // Run sits in an unnamed namespace, yet qmx::Run still finds it from within this source file.
    return qmx::test::SheetMain(argc, argv, "axis sheet", [](const std::string& path) { return qmx::Run(path); });
}
