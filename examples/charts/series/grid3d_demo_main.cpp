// The 3D grid series drawn for looking at: a sheet of four charts in one PNG
// named on the command line (a rotated surface with its colour range and
// sides, a water fall, a flat colour grid with grid lines and a hole, and a
// colour grid lying on the floor of a 3D chart), with a JSON beside it of
// each series' grid, values and extents and its chart's axis ranges; or with
// --window [seconds] a form showing a surface, a colour grid and a tower
// chart side by side for the given time (default 10 s), for screenshots
// under a virtual display: a click on a tower puts its index in the title.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "charts/canvas/effects.h"
#include "charts/engine/chart.h"
#include "charts/series/surface_series.h"
#include "charts/series/vector_tower_series_p.h"
#include "platform/controls/forms.h"
#include "platform/controls/gui_session.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/bitmap.h"
#include "test_util/json_text.h"
#include "test_util/png_sheet.h"

namespace qmx {
namespace {

constexpr int kW = 480;
constexpr int kH = 360;

// A dome with a ripple: the flatness of a plate, in micrometres.
double Height(int x, int z, int n) {
    const double u = (x - n / 2.0) / n, v = (z - n / 2.0) / n;
    return 10 * std::exp(-4 * (u * u + v * v)) + 1.5 * std::sin(9 * u) * std::cos(7 * v);
}

void Fill(TCustom3DGridSeries& s, int n, double x0 = 0, double z0 = 0) {
    s.BeginPointUpdate();
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) s.AppendXYZ(x0 + x, Height(x, z, n), z0 + z);
    s.EndPointUpdate();
}

TChart& NewChart(TComponent* owner, const TChartCanvasLibrary& lib, const char* title, bool view3D) {
    auto* chart = new TChart(owner, &lib);
    chart->SetBounds(0, 0, kW, kH);
    chart->Title().Text().SetText(title);
    chart->SetView3D(view3D);
    TView3DOptions& v = chart->View3DOptions();
    v.SetOrthogonal(false);
    v.SetRotation(335);
    v.SetElevation(340);
    v.SetPerspective(20);
    v.SetZoom(90);
    chart->Legend().SetVisible(true);
    return *chart;
}

TSurfaceSeries& Surface(TChart& chart) {
    auto* s = new TSurfaceSeries(&chart);
    chart.AttachSeries(*s);
    Fill(*s, 24);
    s->SetStartColor(0x0000C0);
    s->SetMidColor(0x00E0FF);
    s->SetEndColor(0xC06000);
    s->SideBrush().SetStyle(bsSolid);
    s->SideBrush().SetColor(0xB0B0B0);
    s->Pen().SetColor(0x404040);
    s->SetLegendEvery(4);
    return *s;
}

TColorGridSeries& ColorGrid(TChart& chart) {
    auto* s = new TColorGridSeries(&chart);
    chart.AttachSeries(*s);
    Fill(*s, 16);
    s->SetUseColorRange(false);
    s->SetUsePalette(true);
    s->SetPaletteStyle(psStrong);
    s->SetPaletteSteps(12);
    s->Pen().SetColor(0x303030);
    s->SetXGridEvery(2);
    s->SetZGridEvery(2);
    s->Frame().SetVisible(true);
    // A hole: the chart shows through.
    s->SetStoredPointColor(5 * 16 + 5, clNone);
    return *s;
}

// What the check compares: the grid, the values, the extents the series
// gives its axes and the ranges the axes took when drawn.
std::string Facts(const char* name, TChart& chart) {
    auto& s = dynamic_cast<TCustom3DGridSeries&>(*chart.SeriesList().at(0));
    int holes = 0;
    for (int i = 0; i < s.PointCount(); ++i) holes += s.PointColor(i) == clNone;
    const std::pair<const char*, double> facts[] = {
        {"points", s.PointCount()},
        {"numX", s.GetNumXValues()},
        {"numZ", s.GetNumZValues()},
        {"minY", s.YValues().SmallestValue()},
        {"maxY", s.YValues().LargestValue()},
        {"smallestX", s.SmallestXValue()},
        {"largestX", s.LargestXValue()},
        {"smallestZ", s.SmallestZValue()},
        {"largestZ", s.LargestZValue()},
        {"bottomMinimum", chart.BottomAxis().GetMinimum()},
        {"bottomMaximum", chart.BottomAxis().GetMaximum()},
        {"leftMinimum", chart.LeftAxis().GetMinimum()},
        {"leftMaximum", chart.LeftAxis().GetMaximum()},
        {"holes", holes},
    };
    std::ostringstream json;
    json << "{\"name\": " << test::JsonQuote(name);
    for (const auto& [key, v] : facts) json << ", " << test::JsonQuote(key) << ": " << test::JsonNumber(v);
    json << "}";
    return json.str();
}

TTowerSeries& Towers(TChart& chart) {
    auto* s = new TTowerSeries(&chart);
    chart.AttachSeries(*s);
    s->BeginPointUpdate();
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 5; ++x) s->AppendXYZ(x, 2 + Height(x, z, 5), z);
    s->EndPointUpdate();
    return *s;
}

int RunSheet(const std::string& path) {
    TGuiSession session(true);
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    TComponent owner(nullptr);
    TBitmap sheet(2 * kW, 2 * kH, pf24bit);
    sheet.Canvas().Brush().SetColor(clWhite);
    sheet.Canvas().FillRect(TRect{0, 0, 2 * kW, 2 * kH});
    auto place = [&](TChart& chart, int col, int row) {
        auto bmp = chart.MakeBitmap(clWhite, TRect{0, 0, kW, kH});
        sheet.Canvas().Draw(col * kW, row * kH, *bmp);
    };
    TChart& surface = NewChart(&owner, lib, "Surface", true);
    Surface(surface);
    place(surface, 0, 0);
    TChart& fall = NewChart(&owner, lib, "Water fall", true);
    auto* w = new TWaterFallSeries(&owner);
    fall.AttachSeries(*w);
    Fill(*w, 12);
    w->WaterLines().SetColor(0x202020);
    place(fall, 1, 0);
    TChart& flat = NewChart(&owner, lib, "Colour grid", false);
    ColorGrid(flat);
    place(flat, 0, 1);
    TChart& floor = NewChart(&owner, lib, "Colour grid on the floor", true);
    TColorGridSeries& onFloor = ColorGrid(floor);
    onFloor.SetDrawPlane3D(cpY);
    place(floor, 1, 1);
    test::SavePngFile(sheet, path);
    std::string jsonPath = path;
    const auto dot = jsonPath.rfind(".png");
    jsonPath = (dot == std::string::npos ? jsonPath : jsonPath.substr(0, dot)) + ".json";
    std::ofstream(jsonPath) << "{\"cellWidth\": " << kW << ", \"cellHeight\": " << kH << ", \"charts\": [\n"
                            << Facts("surface", surface) << ",\n"
                            << Facts("waterfall", fall) << ",\n"
                            << Facts("colorgrid", flat) << ",\n"
                            << Facts("floor", floor) << "\n]}\n";
    std::printf("%s: surface %d x %d, water fall %d rows, colour grid %d x %d\n", path.c_str(), 24, 24, 12, 16, 16);
    return 0;
}

int RunWindow(double seconds) {
    TGuiSession session(false);
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    TApplication app;
    auto* form = new TForm(&app);
    form->SetBounds(0, 0, 3 * kW + 40, kH + 20);
    form->SetCaption("3D grid series");
    TChart& surface = NewChart(form, lib, "Surface", true);
    surface.SetParent(form);
    surface.SetBounds(5, 5, kW, kH);
    Surface(surface);
    TChart& grid = NewChart(form, lib, "Colour grid", false);
    grid.SetParent(form);
    grid.SetBounds(kW + 15, 5, kW, kH);
    ColorGrid(grid);
    TChart& towers = NewChart(form, lib, "Towers", true);
    towers.SetParent(form);
    towers.SetBounds(2 * kW + 25, 5, kW, kH);
    Towers(towers);
    towers.OnClickSeries = [](TCustomChart& sender, TChartSeries&, int index, TMouseButton, TShiftState, int, int) {
        sender.Title().Text().SetText("Tower " + std::to_string(index));
    };
    form->Show();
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
        if (argc >= 2 && std::strcmp(argv[1], "--window") == 0)
            return qmx::RunWindow(argc >= 3 ? std::atof(argv[2]) : 10.0);
        if (argc != 2) {
            std::fprintf(stderr, "usage: %s output.png | --window [seconds]\n", argv[0]);
            return 2;
        }
        return qmx::RunSheet(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "3D grid demonstration failed: %s\n", e.what());
        return 1;
    }
}
