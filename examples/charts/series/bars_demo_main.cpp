// Bar charts built in code as a chart file or the editor would leave them,
// drawn without a window into one PNG (named on the command line), with a
// JSON beside it of each chart's axis ranges and bar layout:
//
//   side       three series side by side, marks above (and below) the bars
//   stacked    three series stacked, negative values stacking downward
//   percent    two series stacked to 100 %
//   horizontal horizontal bars with marks on the bars (centred)
//   styles3d   one 3D series per shape, each in its own depth slot:
//              pyramid, cylinder, cone, ellipse, arrow, diamond
//   effects    gradient bars with a shadow, bevelled bars, rounded bars with
//              tick lines
//   selfstack  three series, each stacked on itself at its own category
//   sideall    two series one after the other along the axis
//   stacked3d  stacked bars in 3D, the top series half transparent
//
// With --window [seconds] it shows the side-by-side and the 3D chart in a
// form instead, for a screenshot on a (virtual) display.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "charts/canvas/effects.h"
#include "charts/engine/chart.h"
#include "charts/series/bar_series.h"
#include "platform/controls/forms.h"
#include "platform/controls/gui_session.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "test_util/json_text.h"
#include "test_util/png_sheet.h"

namespace qmx {
namespace {

// Builds nine small bar charts, each by its own function, and tiles them into a single sheet.
// RunSheet walks a table of builders, gives each a fresh chart and an empty map of facts, draws
// the result into its cell and appends the axis range and facts to the JSON text. Builders that
// report layout values draw the chart once themselves first, so that the values are read from a
// chart that has been laid out. RunWindow reuses two of the same builders on a live form.
constexpr int kCellW = 600;
constexpr int kCellH = 420;
constexpr int kCols = 3;
constexpr int kRows = 3;

// BuildStyles3D indexes this with 0 to 5, so it needs at least six entries.
const TColor kColors[] = {0xC06020, 0x2080E0, 0x30A050, 0x6040C0, 0x2060A0, 0xA0A020};

template <class S = TBarSeries>
S& NewBars(TComponent& page, TChart& chart, const std::string& title, TColor color,
           std::initializer_list<double> values) {
    // The series is created with the page as its owner and is not deleted here; callers only
    // borrow the returned reference. It is attached before the values go in, and each value
    // becomes one bar, so lists of different lengths give series with different bar counts.
    auto& s = *new S(&page);
    s.SetTitle(title);
    s.SetSeriesColor(color);
    chart.AttachSeries(s);
    for (double v : values) s.AddValue(v);
    return s;
}

void BuildSide(TComponent& page, TChart& chart, std::map<std::string, double>& facts) {
    chart.SetView3D(false);
    chart.Title().Text().Add("Side by side");
    auto& a = NewBars(page, chart, "X axis", kColors[0], {4.2, 3.1, -1.5, 2.8, 5.0});
    NewBars(page, chart, "Y axis", kColors[1], {2.0, 4.4, 1.2, -2.2, 3.3});
    NewBars(page, chart, "Z axis", kColors[2], {1.1, 2.5, 3.6, 1.9, -0.8});
    chart.LeftAxis().Title().SetCaption("Deviation [\u00B5m]");
    chart.BottomAxis().Title().SetCaption("Target");
    // This bitmap is thrown away. The draw is made for its layout, which the two facts below
    // report; RunSheet draws the chart again for the sheet.
    chart.MakeBitmap(clWhite, TRect{0, 0, kCellW, kCellH});
    facts["barWidth"] = a.BarWidth();
    facts["numBars"] = a.NumBars();
}

void BuildStacked(TComponent& page, TChart& chart, std::map<std::string, double>& facts) {
    chart.SetView3D(false);
    chart.Title().Text().Add("Stacked");
    auto& a = NewBars(page, chart, "Geometry", kColors[0], {3, 2, 4, 1, 2});
    auto& b = NewBars(page, chart, "Thermal", kColors[1], {-2, 1, -1, 2, -3});
    auto& c = NewBars(page, chart, "Backlash", kColors[2], {4, 3, 2, 2, 1});
    // The mode is set on the first series only, after all three are attached, and the chart relies
    // on it holding for the whole group. With negatives stacking downward, the first category
    // reaches 3 + 4 = 7 above zero and 2 below it, and the last reaches 3 above and 3 below.
    a.SetMultiBar(mbStacked);
    for (TBarSeries* s : {&a, &b, &c}) s->Marks().SetVisible(false);
    chart.MakeBitmap(clWhite, TRect{0, 0, kCellW, kCellH});
    facts["numBars"] = a.NumBars();
}

void BuildPercent(TComponent& page, TChart& chart, std::map<std::string, double>&) {
    chart.SetView3D(false);
    chart.Title().Text().Add("Stacked 100 %");
    auto& a = NewBars(page, chart, "Within tolerance", kColors[2], {1, 3, 5, 2});
    auto& b = NewBars(page, chart, "Outside", kColors[4], {3, 1, 1, 2});
    // Each category is scaled to its own total: 1 and 3 become 25 % and 75 %, while 2 and 2 become
    // 50 % each.
    a.SetMultiBar(mbStacked100);
    a.Marks().SetVisible(false);
    b.Marks().SetVisible(false);
    a.SetBarWidthPercent(90);
}

void BuildHorizontal(TComponent& page, TChart& chart, std::map<std::string, double>&) {
    chart.SetView3D(false);
    chart.Title().Text().Add("Horizontal, marks on bars");
    chart.Legend().SetVisible(false);
    auto& s = NewBars<THorizBarSeries>(page, chart, "Span", kColors[3], {42, 78, 15, 60, 33});
    s.SetColorEachPoint(true);
    // Both settings are needed for centred marks: this one puts them on the bars, the next chooses
    // where along the bar.
    s.SetMarksOnBar(true);
    s.SetMarksLocation(mlCenter);
}

void BuildStyles3D(TComponent& page, TChart& chart, std::map<std::string, double>& facts) {
    chart.SetView3D(true);
    chart.SetChart3DPercent(40);
    chart.View3DOptions().SetOrthogonal(false);
    chart.View3DOptions().SetRotation(340);
    chart.View3DOptions().SetElevation(345);
    chart.Title().Text().Add("3D shapes");
    const TBarStyle styles[] = {bsPyramid, bsCilinder, bsCone, bsEllipse, bsArrow, bsDiamond};
    const char* names[] = {"Pyramid", "Cylinder", "Cone", "Ellipse", "Arrow", "Diamond"};
    for (int k = 0; k < 6; ++k) {
        // The formulas vary the heights so that the shapes can be told apart at different sizes.
        // For k = 4 the values are 4, 5 and 4; for k = 5 they are 5, 4 and 4.5.
        auto& s = NewBars(page, chart, names[k], kColors[k], {3.0 + k % 3, 5.0 - k % 2, 2.0 + k * 0.5});
        s.SetBarStyle(styles[k]);
        // Without grouping, each series stands in its own depth slot instead of sharing the
        // category width with the others.
        s.SetMultiBar(mbNone);
        s.Marks().SetVisible(false);
    }
    facts["series"] = 6;
}

void BuildEffects(TComponent& page, TChart& chart, std::map<std::string, double>&) {
    chart.SetView3D(false);
    chart.Title().Text().Add("Gradient and shadow, bevel, rounded");
    auto& grad = NewBars(page, chart, "Gradient", kColors[1], {6, 4, 7});
    grad.SetBarStyle(bsRectGradient);
    grad.Shadow().SetVisible(true);
    grad.Shadow().SetHorizSize(5);
    grad.Shadow().SetVertSize(5);
    grad.Shadow().SetSmooth(false);
    auto& bevel = NewBars(page, chart, "Bevel", kColors[0], {5, 6, 3});
    bevel.SetBarStyle(bsBevel);
    bevel.SetBevelSize(3);
    auto& round = NewBars(page, chart, "Rounded", kColors[2], {8, 3, 5});
    round.SetBarStyle(bsRoundRectangle);
    round.SetBarRound(brAtValue);
    round.TickLines().SetVisible(true);
    round.TickLines().SetColor(clWhite);
    for (TBarSeries* s : {&grad, &bevel, &round}) s->Marks().SetVisible(false);
}

void BuildSelfStack(TComponent& page, TChart& chart, std::map<std::string, double>& facts) {
    chart.SetView3D(false);
    chart.Title().Text().Add("Self stacked");
    auto& a = NewBars(page, chart, "Run 1", kColors[0], {2, 3, 5});
    auto& b = NewBars(page, chart, "Run 2", kColors[1], {4, 1, 2, 2});
    auto& c = NewBars(page, chart, "Run 3", kColors[2], {1, 1, 1, 1, 1});
    // Each series piles its own values into one bar, so the unequal list lengths do no harm: the
    // totals are 2 + 3 + 5 = 10, 4 + 1 + 2 + 2 = 9 and 5.
    a.SetMultiBar(mbSelfStack);
    for (TBarSeries* s : {&a, &b, &c}) {
        s->SetColorEachPoint(true);
        s->Marks().SetVisible(false);
    }
    chart.Legend().SetVisible(false);
    chart.MakeBitmap(clWhite, TRect{0, 0, kCellW, kCellH});
    // Read after the draw above, like the bar width. The first series has the highest total, 10.
    facts["selfStackMaximum"] = a.LargestYValue();
    facts["barWidth"] = a.BarWidth();
}

void BuildSideAll(TComponent& page, TChart& chart, std::map<std::string, double>& facts) {
    chart.SetView3D(false);
    chart.Title().Text().Add("Side all");
    auto& a = NewBars(page, chart, "First", kColors[4], {3, 4, 2, 5, 1});
    auto& b = NewBars(page, chart, "Second", kColors[5], {2, 6, 3, 4});
    // The second series continues along the axis where the first ends, so five and four values
    // take up nine places.
    a.SetMultiBar(mbSideAll);
    for (TBarSeries* s : {&a, &b}) s->Marks().SetVisible(false);
    chart.MakeBitmap(clWhite, TRect{0, 0, kCellW, kCellH});
    facts["categoryMaximum"] = chart.BottomAxis().ScaleMaximum;
    facts["secondLargestX"] = b.LargestXValue();
}

void BuildStacked3D(TComponent& page, TChart& chart, std::map<std::string, double>&) {
    chart.SetView3D(true);
    chart.Title().Text().Add("Stacked 3D, top half transparent");
    auto& a = NewBars(page, chart, "Base", kColors[0], {3, 4, 2, 5});
    auto& b = NewBars(page, chart, "Middle", kColors[1], {2, 1, 3, 1});
    auto& c = NewBars(page, chart, "Top", kColors[2], {1, 2, 2, 3});
    a.SetMultiBar(mbStacked);
    // Only the top series is see-through, so the solid bars behind and below it can be checked
    // through it. The tallest stack is the last, 5 + 1 + 3 = 9.
    c.SetTransparency(50);
    for (TBarSeries* s : {&a, &b, &c}) s->Marks().SetVisible(false);
}

using TBuild = std::function<void(TComponent&, TChart&, std::map<std::string, double>&)>;

int RunSheet(const std::string& path) {
    TGuiSession session(true);
    TChartCanvasLibrary library;
    InstallChartEffects(library);
    const std::pair<const char*, TBuild> cells[] = {{"side", BuildSide},           {"stacked", BuildStacked},
                                                    {"percent", BuildPercent},     {"horizontal", BuildHorizontal},
                                                    {"styles3d", BuildStyles3D},   {"effects", BuildEffects},
                                                    {"selfstack", BuildSelfStack}, {"sideall", BuildSideAll},
                                                    {"stacked3d", BuildStacked3D}};
    TBitmap sheet;
    sheet.SetSize(kCellW * kCols, kCellH * kRows);
    std::ostringstream json;
    json << "{\"cellWidth\": " << kCellW << ", \"cellHeight\": " << kCellH << ", \"charts\": [";
    for (size_t k = 0; k < std::size(cells); ++k) {
        // A new page for each cell keeps the charts apart: it owns the chart and its series, and
        // goes out of scope once the cell is drawn and reported.
        TComponent page(nullptr);
        auto& chart = *new TChart(&page, &library);
        chart.SetBounds(0, 0, kCellW, kCellH);
        chart.SetColor(clWhite);
        std::map<std::string, double> facts;
        cells[k].second(page, chart, facts);
        // Must come before the axis limits are read below, so that they describe the picture just
        // drawn.
        auto bmp = chart.MakeBitmap(clWhite, TRect{0, 0, kCellW, kCellH});
        // Cells fill row by row: k = 5 goes to column 2, row 1, which is x 1200, y 420.
        sheet.Canvas().Draw(static_cast<int>(k % kCols) * kCellW, static_cast<int>(k / kCols) * kCellH, *bmp);
        // The first series decides which axis carries the values: the left one for upright bars,
        // the bottom one for horizontal bars. Every builder must therefore attach a bar series
        // first, as the reference cast throws on any other type.
        const TChartAxis& value =
            dynamic_cast<TCustomBarSeries&>(*chart.SeriesAt(0)).YIsMandatory() ? chart.LeftAxis() : chart.BottomAxis();
        json << (k ? ",\n" : "\n") << "{\"name\": " << test::JsonQuote(cells[k].first)
             << ", \"series\": " << chart.NumberOfSeries()
             << ", \"valueMinimum\": " << test::JsonNumber(value.ScaleMinimum)
             << ", \"valueMaximum\": " << test::JsonNumber(value.ScaleMaximum);
        // The map is sorted by key, so the facts come out in the same order on every run.
        for (const auto& [key, v] : facts) json << ", " << test::JsonQuote(key) << ": " << test::JsonNumber(v);
        json << "}";
    }
    json << "\n]}\n";
    test::SavePngFile(sheet, path);
    std::string jsonPath = path;
    // Swaps the extension for the JSON name: "bars.png" gives "bars.json", and a path without
    // ".png" just gets ".json" added.
    const auto dot = jsonPath.rfind(".png");
    jsonPath = (dot == std::string::npos ? jsonPath : jsonPath.substr(0, dot)) + ".json";
    std::ofstream(jsonPath) << json.str();
    return 0;
}

int RunWindow(double seconds) {
    TGuiSession session(false);
    TChartCanvasLibrary library;
    InstallChartEffects(library);
    TApplication app;
    auto* form = new TForm(&app);
    form->SetBounds(0, 0, 1220, 460);
    form->SetCaption("Bar series");
    std::map<std::string, double> facts;
    auto* side = new TChart(form, &library);
    side->SetParent(form);
    side->SetBounds(10, 10, kCellW, kCellH);
    BuildSide(*form, *side, facts);
    auto* shapes = new TChart(form, &library);
    shapes->SetParent(form);
    // Leaves a 10 pixel gap: the first chart ends at 610 and this one starts at 620.
    shapes->SetBounds(20 + kCellW, 10, kCellW, kCellH);
    BuildStyles3D(*form, *shapes, facts);
    form->Show();
    // A steady clock keeps the duration right if the system time changes. Events are handled about
    // every 10 ms until the deadline, and zero or negative seconds skip the loop.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        test_input::ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
    try {
        // The window option has to be caught before SheetMain, which takes the same arguments for
        // the PNG run. The default is 10 seconds, and text that is not a number counts as 0.
        if (argc >= 2 && std::strcmp(argv[1], "--window") == 0)
            return qmx::RunWindow(argc >= 3 ? std::atof(argv[2]) : 10.0);
        return qmx::test::SheetMain(argc, argv, "bar demonstration", qmx::RunSheet);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bar demonstration failed: %s\n", e.what());
        return 1;
    }
}
