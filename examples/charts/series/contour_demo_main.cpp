// Contour, iso-surface, tower and vector series drawn without a window into
// one PNG (named on the command line), with a JSON beside it of the level
// and polyline counts each chart computed:
//
//   lines     contour lines of a sloped bump, labelled along their run
//   filled    the same filled between the levels, pointers and frame
//   smoothed  smoothed lines, levels in 3D at their own heights
//   iso       an iso-surface standing in 3D, band pen on
//   towers    a 6 x 5 block of cylinders from the colour range
//   vectors   a vector field on a 3D chart
//
// With --window [seconds] it shows the lines chart on a form instead.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "charts/canvas/effects.h"
#include "charts/engine/chart.h"
#include "charts/series/contour_series_p.h"
#include "charts/series/iso_surface_series_p.h"
#include "charts/series/vector_tower_series_p.h"
#include "platform/controls/forms.h"
#include "platform/controls/gui_session.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "test_util/png_sheet.h"

namespace qmx {
namespace {

// Draws six kinds of surface and vector chart from computed data and tiles them into one sheet.
// Most builders sample the same Height function through FillBump, then set the options that make
// their picture different; the towers sample it directly and the vectors use their own formula.
// RunSheet takes the builders from kCells, draws each chart, and only then counts contour levels
// and polylines for the JSON. RunWindow shows the first of these charts on a form.
constexpr int kCellW = 420, kCellH = 320, kCols = 3, kRows = 2;

// A bump on a slope over 21 x 21 nodes, X and Z from 0 to 20.
double Height(double x, double z) {
    // The bump is centred at x 12, z 9 and is wider along x than along z. At the centre the result
    // is 6 + 1.8 - 0.9 = 6.9; at the origin the bump has all but vanished and the result is close
    // to 0.
    const double dx = (x - 12) / 5, dz = (z - 9) / 4;
    return 6 * std::exp(-(dx * dx + dz * dz)) + 0.15 * x - 0.1 * z;
}

template <class S>
S& FillBump(TChart& chart, int n = 21) {
    auto* s = new S(&chart);
    s->SetParentChart(&chart);
    // Points are stored at whole grid positions 0 to n - 1, while the height is always sampled
    // over 0 to 20. With n = 11, grid position 6 samples Height at 12, so a coarser grid shows the
    // same bump on shorter axes. n must be at least 2, or the division is by zero.
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) s->AppendXYZ(x, Height(x * 20.0 / (n - 1), z * 20.0 / (n - 1)), z);
    return *s;
}

void Flat(TChart& chart, const char* title) {
    chart.SetView3D(false);
    chart.Title().Text().SetText(title);
}

void Turned(TChart& chart, const char* title) {
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(false);
    chart.View3DOptions().SetRotation(335);
    chart.View3DOptions().SetElevation(340);
    chart.View3DOptions().SetPerspective(30);
    chart.View3DOptions().SetZoom(80);
    chart.Title().Text().SetText(title);
}

struct TFacts {
    int Levels = 0;
    int Polylines = 0;
};

// Call this after the chart has been drawn, as RunSheet does, so that the levels hold the segments
// of that drawing. With no levels both counts stay 0.
TFacts Count(const TContourSeries& s) {
    TFacts f;
    f.Levels = s.Levels().Count();
    for (int i = 0; i < f.Levels; ++i) f.Polylines += static_cast<int>(s.Levels().Items(i)->Segments.size());
    return f;
}

void BuildLines(TChart& chart, TFacts& facts) {
    Flat(chart, "Contour lines");
    auto& s = FillBump<TContourSeries>(chart);
    s.SetNumLevels(12);
    s.SetColorEachPoint(false);
    s.Marks().SetVisible(true);
    s.ContourMarks().SetDensity(3);
    s.ContourMarks().SetAntiOverlap(true);
    s.ValueFormat = "0.0";
    (void)facts;
}

void BuildFilled(TChart& chart, TFacts&) {
    Flat(chart, "Filled contours");
    // A coarser grid of 11 x 11, 121 points, keeps the visible pointers from crowding the cell.
    auto& s = FillBump<TContourSeries>(chart, 11);
    s.SetNumLevels(8);
    s.SetColorEachPoint(true);
    s.Brush().SetStyle(bsSolid);
    s.Pointer().SetVisible(true);
    s.Frame().SetVisible(true);
}

void BuildSmoothed(TChart& chart, TFacts&) {
    Turned(chart, "Smoothed, each level at its height");
    auto& s = FillBump<TContourSeries>(chart, 11);
    s.SetNumLevels(9);
    s.SetColorEachPoint(false);
    s.Smoothing().SetActive(true);
    // Lifts each contour line to the height of its level, which is why this chart needs the turned
    // 3D view.
    s.SetYPositionLevel(true);
}

void BuildIso(TChart& chart, TFacts&) {
    Turned(chart, "Iso-surface");
    auto& s = FillBump<TIsoSurfaceSeries>(chart, 15);
    s.SetPaletteStyle(psStrong);
    s.SetPaletteSteps(10);
    s.SideBrush().SetStyle(bsSolid);
}

void BuildTowers(TChart& chart, TFacts&) {
    Turned(chart, "Towers");
    auto* s = new TTowerSeries(&chart);
    s->SetParentChart(&chart);
    for (int z = 1; z <= 5; ++z)
        for (int x = 1; x <= 6; ++x) s->AppendXYZ(x, Height(x * 3.0, z * 3.5), z);
    s->SetTowerStyle(tsCylinder);
    s->SetPercentWidth(70);
    s->SetPercentDepth(70);
    // These replace the angles set by Turned, so they must come after that call.
    chart.View3DOptions().SetRotation(320);
    chart.View3DOptions().SetElevation(330);
    chart.SetChart3DPercent(60);
}

void BuildVectors(TChart& chart, TFacts&) {
    Turned(chart, "Vector field");
    auto* s = new TVector3DSeries(&chart);
    s->SetParentChart(&chart);
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 7; ++x) {
            // The angle turns steadily across the grid, so neighbouring arrows differ a little.
            // Each arrow covers 0.8 in the x-z plane and rises or falls by at most 0.5; at x 0, z
            // 0 the angle is 0 and it runs from the origin to (0.8, 0, 0).
            const double a = 0.5 * x + 0.8 * z;
            // Coloured by their start height, from the colour range.
            const double y = 0.1 * x + 0.2 * z;
            s->AddVector(x, y, z, x + 0.8 * std::cos(a), y + 0.5 * std::sin(a), z + 0.8 * std::sin(a));
        }
}

using TBuild = std::function<void(TChart&, TFacts&)>;
struct TCell {
    const char* Name;
    TBuild Build;
};
// The order here sets both the place in the sheet and the order in the JSON. The sheet has room
// for six cells, so a seventh entry needs a larger kRows or kCols.
const TCell kCells[] = {{"lines", BuildLines}, {"filled", BuildFilled}, {"smoothed", BuildSmoothed},
                        {"iso", BuildIso},     {"towers", BuildTowers}, {"vectors", BuildVectors}};

TChart& NewChart(TComponent& owner, const TChartCanvasLibrary& library) {
    auto& chart = *new TChart(&owner, &library);
    chart.SetBounds(0, 0, kCellW, kCellH);
    chart.SetColor(clWhite);
    chart.Legend().SetVisible(false);
    return chart;
}

int RunSheet(const std::string& path) {
    TGuiSession session(true);
    TChartCanvasLibrary library;
    InstallChartEffects(library);
    TBitmap sheet;
    sheet.SetSize(kCellW * kCols, kCellH * kRows);
    sheet.Canvas().Brush().SetColor(clWhite);
    sheet.Canvas().FillRect(TRect{0, 0, kCellW * kCols, kCellH * kRows});
    std::ostringstream json;
    json << "{\"charts\": [";
    for (size_t k = 0; k < std::size(kCells); ++k) {
        TComponent page(nullptr);
        TChart& chart = NewChart(page, library);
        TFacts facts;
        kCells[k].Build(chart, facts);
        auto bmp = chart.MakeBitmap(clWhite, TRect{0, 0, kCellW, kCellH});
        sheet.Canvas().Draw(static_cast<int>(k % kCols) * kCellW, static_cast<int>(k / kCols) * kCellH, *bmp);
        // Names are written without escaping, so those in kCells must not contain quotes or
        // backslashes.
        json << (k ? ",\n" : "\n") << "{\"name\": \"" << kCells[k].Name << "\"";
        // Only contour series report levels and polylines; the others leave both keys out. The
        // builder must have added a series, since at(0) throws on an empty list.
        if (auto* c = dynamic_cast<TContourSeries*>(chart.SeriesList().at(0))) {
            const TFacts f = Count(*c);
            json << ", \"levels\": " << f.Levels << ", \"polylines\": " << f.Polylines;
        }
        json << ", \"points\": " << chart.SeriesList().at(0)->PointCount() << "}";
    }
    json << "\n]}\n";
    test::SavePngFile(sheet, path);
    std::string jsonPath = path;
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
    form->SetBounds(0, 0, 640, 480);
    form->SetCaption("Contour chart");
    TChart& chart = NewChart(*form, library);
    chart.SetParent(form);
    // Replaces the cell size from NewChart so that the chart matches the form.
    chart.SetBounds(0, 0, 640, 480);
    TFacts facts;
    BuildLines(chart, facts);
    // NewChart hides the legend to save space in the small cells; the window has room for it.
    chart.Legend().SetVisible(true);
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
        // An optional third argument gives the seconds to show the window. Exceptions from either
        // mode that get this far end in a message and exit code 1.
        if (argc >= 2 && std::strcmp(argv[1], "--window") == 0)
            return qmx::RunWindow(argc >= 3 ? std::atof(argv[2]) : 10.0);
        return qmx::test::SheetMain(argc, argv, "contour demonstration", qmx::RunSheet);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "contour demonstration failed: %s\n", e.what());
        return 1;
    }
}
