// The measuring pages' charts filled from what the evaluations compute for
// synthetic runs, drawn without a window: one PNG of the page charts (named
// on the command line) and one of the series gallery beside it
// ("<name>_gallery.png"), and a JSON of what was drawn ("<name>.json"). The
// charts are the template a mode page copies: the page owns its TChart and
// series, sets them up as its form does, runs the evaluation and moves what
// it computed into the series and the axes (modes/pages/common/chart_step.h).
//
//   flatness       the flatness map of an envelope run over an 800 x 600 mm
//                  plate: the highlight series and the sixteen line series
//   flatnessGrid   the same plate measured by a 4 x 3 grid
//   mps            the MPS volume of a 3 x 3 x 2 node run: five 3D point
//                  series
//   circularity    the circularity page's polar chart of a run round the
//                  15 mm circle: forward, backward and ideal profiles
//   alignmentInside, alignmentOutside
//                  the readout page's beam-alignment chart with both spots
//                  on the chart, then with both off it (arrows shown)
//
// The gallery sheet: one thumbnail per sub-type of every series type the
// application registers, each made as the gallery makes it.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "charts/canvas/effects.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "charts/series/application_chart_types.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "evaluation/circularity.h"
#include "evaluation/flatness_map.h"
#include "evaluation/flatness_run.h"
#include "evaluation/mps_volume.h"
#include "evaluation/point_statistics.h"
#include "evaluation/straightness_run.h"
#include "modes/pages/common/chart_step.h"
#include "platform/controls/gui_session.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "test_util/json_text.h"
#include "test_util/png_sheet.h"

namespace qmx {
namespace {

constexpr int kCellW = 640;
constexpr int kCellH = 480;
constexpr int kCols = 3;

constexpr TColor kBlue = 0xFF0000, kRed = 0x0000FF, kGreen = 0x00C000;

// ---- JSON ----------------------------------------------------------------------------------

using test::JsonNumber;
using test::JsonQuote;

// One JSON object written member by member.
class TJson {
public:
    TJson& Num(const std::string& key, double v) { return Raw(key, JsonNumber(v)); }
    TJson& Text(const std::string& key, const std::string& v) { return Raw(key, JsonQuote(v)); }
    TJson& Bool(const std::string& key, bool v) { return Raw(key, v ? "true" : "false"); }
    TJson& Raw(const std::string& key, const std::string& json) {
        body_ += (body_.empty() ? "" : ", ") + JsonQuote(key) + ": " + json;
        return *this;
    }
    std::string Str() const { return "{" + body_ + "}"; }

private:
    std::string body_;
};

template <class T, class F>
std::string Array(const std::vector<T>& items, F each) {
    std::string o = "[";
    for (size_t i = 0; i < items.size(); ++i) o += (i ? ", " : "") + each(items[i]);
    return o + "]";
}

std::string AxisJson(const TChartAxis& a) {
    return TJson()
        .Num("minimum", a.GetMinimum())
        .Num("maximum", a.GetMaximum())
        .Bool("automatic", a.GetAutomatic())
        .Num("increment", a.GetIncrement())
        .Text("format", a.GetAxisValuesFormat())
        .Text("title", a.Title().GetCaption())
        .Num("pixelStart", a.PixelStart)
        .Num("pixelEnd", a.PixelEnd)
        .Bool("inverted", a.GetInverted())
        .Num("scaleMinimum", a.ScaleMinimum)
        .Num("scaleMaximum", a.ScaleMaximum)
        .Num("pixelSize", a.PixelSize)
        .Str();
}

// What the projection of a drawn 3D chart depends on: the plot rectangle,
// the box depth and the view, as the projection oracle reads them.
std::string ProjectionJson(TChart& chart) {
    const TView3DOptions& v = chart.View3DOptions();
    const TRect& r = chart.PlotRect;
    return TJson()
        .Raw("rect",
             "[" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " + std::to_string(r.Right) + ", " +
                 std::to_string(r.Bottom) + "]")
        .Num("depth", chart.DepthPixels)
        .Num("horizOffset", v.GetHorizOffset())
        .Num("vertOffset", v.GetVertOffset())
        .Num("zoom", v.GetZoom())
        .Num("elevation", v.GetElevation())
        .Num("rotation", v.GetRotation())
        .Num("tilt", v.GetTilt())
        .Num("perspective", v.GetPerspective())
        .Num("orthoAngle", v.GetOrthoAngle())
        .Str();
}

// ---- the beam-alignment chart of the readout page ------------------------------------------

// What the head's table reply 1 and the settings give the chart.
struct TBeamInput {
    double AverageX = 0, AverageY = 0;  // BeamAverageX/Y
    double ReadingX = 0, ReadingY = 0;  // BeamReadingX/Y
    double ScaleX = 0, ScaleY = 0;  // BeamScaleX/Y
    int PowerX = 0, PowerY = 0;  // BeamPowerX/Y
};

// The chart and its series as the readout page's form holds them.
struct TAlignmentChart {
    TChart* Chart = nullptr;
    TChartShape* HorizontalBlue = nullptr;
    TChartShape* VerticalBlue = nullptr;
    TChartShape* HorizontalRed = nullptr;
    TChartShape* VerticalRed = nullptr;
    TPointSeries* BluePoint = nullptr;
    TPointSeries* RedPoint = nullptr;
    TArrowSeries* BlueArrow = nullptr;
    TArrowSeries* RedArrow = nullptr;
};

TChartShape* MakeGuideLine(TComponent& page, TChart& chart, const char* name, TChartShapeStyle style, TColor color) {
    auto* s = new TChartShape(&page);
    s->SetName(name);
    s->SetStyle(style);
    s->Pen().SetColor(color);
    s->SetShowInLegend(false);
    chart.AttachSeries(*s);
    // The corners the form stores; the chart moves them.
    s->SetX0(0);
    s->SetY0(0);
    s->SetX1(0);
    s->SetY1(0);
    return s;
}

TPointSeries* MakeSpot(TComponent& page, TChart& chart, const char* name, const char* title, TColor color) {
    auto* s = new TPointSeries(&page);
    s->SetName(name);
    s->SetTitle(title);
    s->SetSeriesColor(color);
    s->Pointer().SetStyle(psCircle);
    s->Pointer().SetHorizSize(6);
    s->Pointer().SetVertSize(6);
    chart.AttachSeries(*s);
    s->AddPointXY(0, 0);  // the one point the chart moves (window creation)
    return s;
}

TArrowSeries* MakeArrow(TComponent& page, TChart& chart, const char* name, const char* title, TColor color, int width,
                        int height, int penWidth) {
    auto* s = new TArrowSeries(&page);
    s->SetName(name);
    s->SetTitle(title);
    s->SetSeriesColor(color);
    s->SetArrowWidth(width);
    s->SetArrowHeight(height);
    s->Pointer().Pen().SetWidth(penWidth);  // the arrow is drawn with the pointer's pen
    s->XValues().SetOrder(loAscending);
    chart.AttachSeries(*s);
    s->AppendArrow(0, 0, 0, 0);  // zero length until a spot leaves the chart
    return s;
}

TAlignmentChart MakeAlignmentChart(TComponent& page, TChart& chart) {
    chart.SetView3D(false);
    chart.Legend().SetVisible(false);
    // Both axes fixed at ±1000 µm.
    for (TChartAxis* axis : {&chart.BottomAxis(), &chart.LeftAxis()}) {
        axis->SetAutomatic(false);
        axis->SetMinimum(-1000);
        axis->SetMaximum(1000);
        axis->SetIncrement(250);
    }
    chart.BottomAxis().Title().SetCaption("um");
    TAlignmentChart a;
    a.Chart = &chart;
    a.HorizontalRed = MakeGuideLine(page, chart, "LinioweJustowanieHorizontalRedLineChartShape", chasHorizLine, kRed);
    a.VerticalRed = MakeGuideLine(page, chart, "LinioweJustowanieVerticalRedLineChartShape", chasVertLine, kRed);
    a.HorizontalBlue =
        MakeGuideLine(page, chart, "LinioweJustowanieHorizontalBlueLineChartShape", chasHorizLine, kBlue);
    a.VerticalBlue = MakeGuideLine(page, chart, "LinioweJustowanieVerticalBlueLineChartShape", chasVertLine, kBlue);
    a.RedPoint = MakeSpot(page, chart, "LinioweJustowanieRedPointSeries", "Punkt - czerwona", kRed);
    a.BluePoint = MakeSpot(page, chart, "LinioweJustowanieBluePointSeries", "Punkt - niebieska", kBlue);
    a.RedArrow = MakeArrow(page, chart, "LinioweJustowanieRedArrowSeries", "Strza\u0142ka - czerwona", kRed, 6, 6, 2);
    a.BlueArrow =
        MakeArrow(page, chart, "LinioweJustowanieBlueArrowSeries", "Strza\u0142ka - niebieska", kBlue, 10, 20, 3);
    return a;
}

// One spot: the point, its two cross lines over the whole axis ranges, and
// the arrow from the origin toward a spot outside the chart, its tip at
// `reach` of the axis limit the spot lies beyond.
void PlaceSpot(TAlignmentChart& a, double x, double y, TPointSeries& point, TChartShape& horizontal,
               TChartShape& vertical, TArrowSeries& arrow, double reach, TColor color) {
    const TChartAxis& bottom = a.Chart->BottomAxis();
    const TChartAxis& left = a.Chart->LeftAxis();
    const double xMin = bottom.GetMinimum(), xMax = bottom.GetMaximum();
    const double yMin = left.GetMinimum(), yMax = left.GetMaximum();
    point.XValues().SetValueAt(0, x);
    point.YValues().SetValueAt(0, y);
    horizontal.SetX0(xMin);
    horizontal.SetX1(xMax);
    horizontal.SetY0(y);
    horizontal.SetY1(y);
    vertical.SetX0(x);
    vertical.SetX1(x);
    vertical.SetY0(yMin);
    vertical.SetY1(yMax);
    const bool outside = x < xMin || x > xMax || y < yMin || y > yMax;
    if (outside) {
        double tipX, tipY;
        if (std::fabs(x / (xMax - xMin)) > std::fabs(y / (yMax - yMin))) {
            tipX = reach * (x >= xMin ? xMax : xMin);
            tipY = tipX * y / x;
        } else {
            tipY = reach * (y >= yMin ? yMax : yMin);
            tipX = tipY * x / y;
        }
        arrow.GetStartXValues().SetValueAt(0, 0);
        arrow.GetStartYValues().SetValueAt(0, 0);
        arrow.EndXValues().SetValueAt(0, tipX);
        arrow.EndYValues().SetValueAt(0, tipY);
    }
    arrow.SetActive(outside);
    point.SetSeriesColor(color);
    horizontal.Pen().SetColor(color);
    vertical.Pen().SetColor(color);
    arrow.SetSeriesColor(color);
}

// The readout page's chart update after a table reply: the blue spot at the
// averaged position, the red one the reading further on; a spot whose
// signal is 10 or below is drawn red.
void UpdateAlignmentChart(TAlignmentChart& a, const TBeamInput& in) {
    double bx = 0, by = 0, rx = 0, ry = 0;
    if (in.ScaleX != 0 && in.ScaleY != 0) {
        bx = in.AverageX / in.ScaleX;
        by = in.AverageY / in.ScaleY;
        rx = bx + in.ReadingX / in.ScaleX;
        ry = by + in.ReadingY / in.ScaleY;
    }
    PlaceSpot(a, bx, by, *a.BluePoint, *a.HorizontalBlue, *a.VerticalBlue, *a.BlueArrow, 0.75,
              in.PowerX > 10 ? kBlue : kRed);
    PlaceSpot(a, rx, ry, *a.RedPoint, *a.HorizontalRed, *a.VerticalRed, *a.RedArrow, 0.5,
              in.PowerY > 10 ? kGreen : kRed);
    a.Chart->Repaint();
}

std::string ShapeJson(TChartShape& s) {
    return TJson()
        .Text("name", s.GetName())
        .Text("style", std::string(qmxEnumNames_TChartShapeStyle[s.GetStyle()]))
        .Num("x0", s.GetX0())
        .Num("y0", s.GetY0())
        .Num("x1", s.GetX1())
        .Num("y1", s.GetY1())
        .Num("penColor", s.Pen().GetColor())
        .Str();
}

std::string ArrowJson(TArrowSeries& s) {
    return TJson()
        .Text("name", s.GetName())
        .Bool("active", s.GetActive())
        .Num("x0", s.GetStartXValues()[0])
        .Num("y0", s.GetStartYValues()[0])
        .Num("x1", s.EndXValues()[0])
        .Num("y1", s.EndYValues()[0])
        .Num("width", s.GetArrowWidth())
        .Num("height", s.GetArrowHeight())
        .Num("penWidth", s.Pointer().Pen().GetWidth())
        .Num("color", s.GetSeriesColor())
        .Str();
}

std::string SpotJson(TPointSeries& s) {
    return TJson()
        .Text("name", s.GetName())
        .Num("x", s.XValues()[0])
        .Num("y", s.YValues()[0])
        .Num("color", s.GetSeriesColor())
        .Str();
}

void BuildAlignment(TComponent& page, TChart& chart, const TBeamInput& in, const char* title, TJson& facts) {
    TAlignmentChart a = MakeAlignmentChart(page, chart);
    chart.Title().Text().Add(title);
    UpdateAlignmentChart(a, in);
    facts.Raw("input",
              TJson()
                  .Num("averageX", in.AverageX)
                  .Num("averageY", in.AverageY)
                  .Num("readingX", in.ReadingX)
                  .Num("readingY", in.ReadingY)
                  .Num("scaleX", in.ScaleX)
                  .Num("scaleY", in.ScaleY)
                  .Num("powerX", in.PowerX)
                  .Num("powerY", in.PowerY)
                  .Str());
    facts.Raw("shapes",
              "[" + ShapeJson(*a.HorizontalBlue) + ", " + ShapeJson(*a.VerticalBlue) + ", " +
                  ShapeJson(*a.HorizontalRed) + ", " + ShapeJson(*a.VerticalRed) + "]");
    facts.Raw("spots", "[" + SpotJson(*a.BluePoint) + ", " + SpotJson(*a.RedPoint) + "]");
    facts.Raw("arrows", "[" + ArrowJson(*a.BlueArrow) + ", " + ArrowJson(*a.RedArrow) + "]");
}

// Both spots on the chart: the cross lines show, the arrows are hidden.
void BuildAlignmentInside(TComponent& page, TChart& chart, TChartEngineContext&, TJson& facts) {
    TBeamInput in;
    in.ScaleX = in.ScaleY = 2.0;
    in.AverageX = -400, in.AverageY = 300;  // blue (-200, 150)
    in.ReadingX = 1100, in.ReadingY = -1140;  // red (350, -420)
    in.PowerX = 40, in.PowerY = 8;
    BuildAlignment(page, chart, in, "Alignment: both spots on the chart", facts);
}

// Both spots off the chart: the blue one beyond the left edge, the red one
// above the top; each arrow points toward its spot.
void BuildAlignmentOutside(TComponent& page, TChart& chart, TChartEngineContext&, TJson& facts) {
    TBeamInput in;
    in.ScaleX = in.ScaleY = 2.0;
    in.AverageX = -2800, in.AverageY = 1200;  // blue (-1400, 600)
    in.ReadingX = 3400, in.ReadingY = 1800;  // red (300, 1500)
    in.PowerX = 40, in.PowerY = 8;
    BuildAlignment(page, chart, in, "Alignment: both spots off the chart", facts);
}

// ---- the texts the evaluations look up -----------------------------------------------------

// A language folder of its own with the few texts the charts show.
class TDemoLanguage {
public:
    TDemoLanguage() {
        folder_ = std::filesystem::temp_directory_path() /
            ("qmx_page_charts_" + std::to_string(static_cast<long>(::getpid())));
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "Qmx50_3D_en.lng")
            << "[ID]\nId_Jezyk=en\nNazwa_Jezyk=English\n\n[Strings]\nInfoBlad=Error\nInfoDyst=Distance\n"
               "InfoElew=Flatness\nErrInfo=Information\nErrZaDuzLiczPunkt=Too many points: %d\n";
        language = std::make_unique<TLanguage>(folder_.string() + "/");
        language->LoadLanguageStrings("en");
    }
    ~TDemoLanguage() {
        language.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::unique_ptr<TLanguage> language;

private:
    std::filesystem::path folder_;
};

std::string Point3DJson(TCustom3DSeries& s) {
    std::string o = "[";
    for (int i = 0; i < s.PointCount(); ++i)
        o += (i ? ", [" : "[") + JsonNumber(s.XValues()[i]) + ", " + JsonNumber(s.YValues()[i]) + ", " +
            JsonNumber(s.ZValues()[i]) + (s.GetPointLabel(i).empty() ? "" : ", " + JsonQuote(s.GetPointLabel(i))) + "]";
    return o + "]";
}

std::string View3DJson(TChart& chart) {
    TView3DOptions& v = chart.View3DOptions();
    return TJson()
        .Bool("view3D", chart.GetView3D())
        .Bool("orthogonal", v.GetOrthogonal())
        .Num("elevation", v.GetElevation())
        .Num("rotation", v.GetRotation())
        .Num("perspective", v.GetPerspective())
        .Num("zoom", v.GetZoom())
        .Num("depthPercent", chart.GetChart3DPercent())
        .Str();
}

// ---- the flatness map ----------------------------------------------------------------------

// The plate the demonstration measures (mm) and its surface: a bowl of
// 6 µm with a 3 µm twist, heights in mm.
constexpr double kPlateW = 800, kPlateH = 600;
double PlateSurface(double x, double y) {
    const double u = x / kPlateW, v = y / kPlateH;
    return 0.006 * std::sin(std::numbers::pi * u) * std::sin(std::numbers::pi * v) + 0.003 * (u - 0.5) * (v - 0.5);
}

struct TPlateLine {
    double X0, Y0, X1, Y1;
};

// The lines in the order of the page's line numbers, in mm.
std::vector<TPlateLine> PlateLines(bool grid, int nH, int nV) {
    const double W = kPlateW, H = kPlateH;
    if (!grid)
        return {{0, 0, W, 0}, {0, 0, W, H}, {0, 0, 0, H},         {0, H, W, 0},
                {0, H, W, H}, {W, 0, W, H}, {0, H / 2, W, H / 2}, {W / 2, 0, W / 2, H}};
    std::vector<TPlateLine> lines;
    for (int i = 0; i < nH; ++i) lines.push_back({0, H * i / (nH - 1), W, H * i / (nH - 1)});
    for (int j = 0; j < nV; ++j) lines.push_back({W * j / (nV - 1), 0, W * j / (nV - 1), H});
    return lines;
}

// The flatness page's chart as its form and start-up make it: the highlight
// series first, then the sixteen line series.
void BuildFlatness(TComponent& page, TChart& chart, bool grid, TJson& facts) {
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(false);
    chart.View3DOptions().SetElevation(335);
    chart.View3DOptions().SetRotation(310);
    chart.View3DOptions().SetPerspective(0);
    chart.SetChart3DPercent(75);
    // The form's zoom is not given; at 100 the turned box runs past the
    // chart's edges, so the page needs one that keeps it inside.
    chart.View3DOptions().SetZoom(55);
    chart.Legend().SetVisible(false);
    // The plate's Y runs along the depth axis, which shows its scale and
    // the title the map gives it.
    chart.DepthAxis().SetVisible(true);
    auto& highlight = *new TPoint3DSeries(&page);
    highlight.SetName("MapaPlaskosciPomiarPoint3DSeries");
    highlight.LinePen().SetColor(clRed);
    highlight.LinePen().SetWidth(2);
    highlight.Pointer().SetVisible(false);
    highlight.SetDepthSize(4);
    chart.AttachSeries(highlight);
    std::vector<TPoint3DSeries*> lines;
    for (int i = 0; i < kFlatnessLineCount; ++i) {
        auto* s = new TPoint3DSeries(&page);
        s->LinePen().SetColor(clBlack);
        s->LinePen().SetWidth(2);
        s->Pointer().SetVisible(false);
        s->SetDepthSize(0);
        chart.AttachSeries(*s);
        lines.push_back(s);
    }

    // The run: every line measured in 8 steps, each stored as deviations
    // from the line through its end points.
    TDemoLanguage texts;
    TFlatnessRun flatness;
    TStraightnessRun& run = flatness.Lines;
    TUnitSettings units;
    units.ProgramMode = pgFlatness;
    TFlatnessMap map(flatness, units);
    map.ClearStraightnessCycle(-1);
    TFlatnessOptions options;
    options.Method = grid ? fmGrid : fmEnvelope;
    options.HorizontalLines = 4;
    options.VerticalLines = 3;
    const int highlightLine = grid ? 1 : 6;
    const auto plate = PlateLines(grid, options.HorizontalLines, options.VerticalLines);
    const int steps = 8;
    for (size_t k = 0; k < plate.size(); ++k) {
        const TPlateLine& l = plate[k];
        const double length = std::hypot(l.X1 - l.X0, l.Y1 - l.Y0);
        TPunkt& raw = run.CurrentCycles[static_cast<int>(k)].Punkt;
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            raw.Add() = {t * length, PlateSurface(l.X0 + t * (l.X1 - l.X0), l.Y0 + t * (l.Y1 - l.Y0)), 0};
        }
        RemoveEndPointLine(raw, run.StraightnessCycles[static_cast<int>(k)].Punkt);
    }
    map.RedrawFlatnessMap(highlightLine, options, *texts.language);

    // What the map computed goes into the series and the axes.
    const TFlatnessMapView& view = map.View;
    for (const TFlatness3DPoint& p : view.Highlight) highlight.AddPointXYZ(p.X, p.Y, p.Z);
    for (int i = 0; i < kFlatnessLineCount; ++i)
        for (const TFlatness3DPoint& p : view.Lines[static_cast<size_t>(i)])
            lines[static_cast<size_t>(i)]->AddPointXYZ(p.X, p.Y, p.Z);
    chart.LeftAxis().Title().SetCaption(view.LeftAxisTitle);
    chart.BottomAxis().Title().SetCaption(view.BottomAxisTitle);
    chart.DepthAxis().Title().SetCaption(view.DepthAxisTitle);
    ApplyAxisRange(chart.BottomAxis(), view.BottomRange);
    ApplyAxisRange(chart.LeftAxis(), view.LeftRange);
    ApplyAxisRange(chart.DepthAxis(), view.DepthRange);
    ApplyAxisFormat(chart.BottomAxis(), view.BottomAxis);
    ApplyAxisFormat(chart.LeftAxis(), view.LeftAxis);
    ApplyAxisFormat(chart.DepthAxis(), view.DepthAxis);
    chart.Title().Text().Add(std::string(grid ? "Flatness map, grid 4 x 3: " : "Flatness map, envelope: ") +
                             map.FlatnessValueText(*texts.language, TFormatSettings::Invariant()));

    facts.Text("method", grid ? "grid" : "envelope").Num("highlightLine", highlightLine);
    facts.Num("horizontalLines", options.HorizontalLines).Num("verticalLines", options.VerticalLines);
    facts.Raw("view", View3DJson(chart)).Raw("depth", AxisJson(chart.DepthAxis()));
    facts.Raw("highlight",
              TJson()
                  .Text("name", highlight.GetName())
                  .Num("penColor", highlight.LinePen().GetColor())
                  .Num("penWidth", highlight.LinePen().GetWidth())
                  .Bool("pointer", highlight.Pointer().GetVisible())
                  .Num("depthSize", highlight.GetDepthSize())
                  .Raw("points", Point3DJson(highlight))
                  .Str());
    facts.Raw("lines", Array(lines, [](TPoint3DSeries* s) {
                  return TJson()
                      .Text("class", s->ClassName())
                      .Num("penColor", s->LinePen().GetColor())
                      .Num("penWidth", s->LinePen().GetWidth())
                      .Bool("pointer", s->Pointer().GetVisible())
                      .Num("depthSize", s->GetDepthSize())
                      .Raw("points", Point3DJson(*s))
                      .Str();
              }));
    facts.Raw("requests",
              TJson().Num("leftMinimum", view.LeftRange.Minimum).Num("leftMaximum", view.LeftRange.Maximum).Str());
    facts.Text("flatnessText", map.FlatnessValueText(*texts.language, TFormatSettings::Invariant()));
}

void BuildFlatnessEnvelope(TComponent& page, TChart& chart, TChartEngineContext&, TJson& facts) {
    BuildFlatness(page, chart, false, facts);
}
void BuildFlatnessGrid(TComponent& page, TChart& chart, TChartEngineContext&, TJson& facts) {
    BuildFlatness(page, chart, true, facts);
}

// ---- the MPS volume ------------------------------------------------------------------------

// One target of an axis: (target, then forward and backward deviation along
// the axis, in the first and in the second other direction), mm.
struct TMPSAxisPoint {
    double Target, PXa, PXr, XXa, XXr, YXa, YXr;
};

// Axis a (0 x, 1 y, 2 z) with targets 0, step, ...: deviations of some tens
// of µm that grow along the axis, the backward run 4 µm behind; cycle c
// shifts every deviation by c µm.
std::vector<TMPSAxisPoint> MPSAxis(int a, int targets, double step, int c) {
    std::vector<TMPSAxisPoint> v;
    for (int i = 0; i < targets; ++i) {
        const double u = static_cast<double>(i) / (targets - 1);
        const double shift = 0.001 * c;
        const double p = 0.02 * u * (a + 1) + shift, x = 0.012 * u * u - 0.004 * a + shift,
                     y = -0.01 * u + 0.003 * a * u + shift;
        v.push_back({i * step, p, p + 0.004, x, x - 0.002, y, y + 0.003});
    }
    return v;
}

void BuildMPS(TComponent& page, TChart& chart, TChartEngineContext&, TJson& facts) {
    // The page's form: a rotated perspective view, axis steps of 50, its
    // own zoom and panning off.
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(false);
    chart.View3DOptions().SetPerspective(15);
    chart.View3DOptions().SetRotation(300);
    chart.View3DOptions().SetElevation(360);
    chart.View3DOptions().SetZoom(70);
    chart.Legend().SetVisible(false);
    chart.Zoom().Allow = false;
    chart.AllowPanning = pmNone;
    for (TChartAxis* axis : {&chart.BottomAxis(), &chart.LeftAxis(), static_cast<TChartAxis*>(&chart.DepthAxis())})
        axis->SetIncrement(50);
    struct TLook {
        const char* Name;
        TColor Color;
    };
    const TLook looks[] = {{"MPSWPrzod1Series", kBlue},
                           {"MPSWPrzod2Series", kBlue},
                           {"MPSWTyl1Series", kRed},
                           {"MPSWTyl2Series", kRed},
                           {"BladMPSSeries", clLime}};
    std::vector<TPoint3DSeries*> series;
    for (const TLook& look : looks) {
        auto* s = new TPoint3DSeries(&page);
        s->SetName(look.Name);
        s->SetSeriesColor(look.Color);
        s->LinePen().SetColor(look.Color);
        s->LinePen().SetWidth(2);
        s->Pointer().SetVisible(true);
        if (series.size() == 4) s->Pointer().SetStyle(psCircle);
        chart.AttachSeries(*s);
        series.push_back(s);
    }

    // The run: x 0..400 mm in 3 targets, y 0..300 in 3, z 0..200 in 2, each
    // axis measured in two cycles.
    TDemoLanguage texts;
    TMPSRun run;
    std::string input = "1000 0\n";  // µm per mm, forward and backward
    const int targets[3] = {3, 3, 2};
    const double steps[3] = {200, 150, 200};
    TCykl* axes[3] = {&run.Axis(0), &run.Axis(1), &run.Axis(2)};
    for (int a = 0; a < 3; ++a) {
        input += "2 " + std::to_string(targets[a]) + "\n";
        for (int c = 0; c < 2; ++c) {
            TCyklItem& cycle = axes[a]->Add();
            for (const TMPSAxisPoint& p : MPSAxis(a, targets[a], steps[a], c)) {
                cycle.Punkt.Add() = {p.Target, p.PXa, p.PXr};
                cycle.Punkt_X.Add() = {p.Target, p.XXa, p.XXr};
                cycle.Punkt_Y.Add() = {p.Target, p.YXa, p.YXr};
                for (double v : {p.Target, p.PXa, p.PXr, p.XXa, p.XXr, p.YXa, p.YXr}) input += JsonNumber(v) + " ";
                input += "\n";
            }
        }
    }
    std::vector<std::string> memo;
    TMPSVolumeMap map(
        run, *texts.language, [&memo](const std::string& line) { memo.push_back(line); }, nullptr);
    map.Format = TFormatSettings::Invariant();
    map.Settings.Units.DistanceUnit = 0;
    map.Settings.Units.ProgramMode = pgMPS;
    const TMPSDrawResult drawn = map.DrawMPSSurfaces();

    const std::vector<TMPSChartPoint>* lists[5] = {&map.Chart.Forward1, &map.Chart.Forward2, &map.Chart.Backward1,
                                                   &map.Chart.Backward2, &map.Chart.Error};
    for (int k = 0; k < 5; ++k)
        for (const TMPSChartPoint& p : *lists[k]) series[static_cast<size_t>(k)]->AddPointXYZ(p.X, p.Y, p.Z, p.Label);
    chart.Title().Text().Add("MPS volume 3 x 3 x 2 nodes");

    facts.Bool("drawn", drawn == TMPSDrawResult::Drawn).Text("input", input);
    facts.Raw("view", View3DJson(chart)).Raw("depth", AxisJson(chart.DepthAxis()));
    facts.Raw("mpsSeries", Array(series, [](TPoint3DSeries* s) {
                  return TJson()
                      .Text("name", s->GetName())
                      .Num("color", s->GetSeriesColor())
                      .Num("penWidth", s->LinePen().GetWidth())
                      .Bool("pointer", s->Pointer().GetVisible())
                      .Raw("points", Point3DJson(*s))
                      .Str();
              }));
    facts.Num("largestError", map.LargestError.Error);
    facts.Raw("memo", Array(memo, [](const std::string& m) { return JsonQuote(m); }));
}

// ---- circularity ---------------------------------------------------------------------------

// A run of n = 4q + 1 samples round the 15 mm circle whose marks at 30 mm
// lie at samples a - 1 and b - 1: the first pass deviates from the ideal
// path by eps·cos 2θ, the return pass by -eps·cos 2θ + offset (mm); outside
// the circle the readings stay at 1 mm.
constexpr int kCircleQ = 1002;
constexpr double kCircleEps = 0.01, kCircleOffset = 0.005;

void BuildCircularity(TComponent& page, TChart& chart, TChartEngineContext&, TJson& facts) {
    chart.SetView3D(false);
    chart.Legend().SetAlignment(laBottom);
    const int q = kCircleQ, n = 4 * q + 1;
    const int a = static_cast<int>(std::nearbyint(0.9 * q)) + 201, b = static_cast<int>(std::nearbyint(3.1 * q)) - 199;
    TCykl cycles;
    TCyklItem& cycle = cycles.Add();
    for (int i = 0; i < n; ++i) cycle.Punkt.Add() = TPunktItem{1.0, 1.0, 0};
    for (int i = a; i <= b; ++i) {
        const double theta = (i - a) * 2 * std::numbers::pi / (b - a);
        cycle.Punkt[i].Dystans = IdealCircleReading(theta) - kCircleEps * std::cos(2 * theta);
        cycle.Punkt[i].Xa = IdealCircleReading(theta) + kCircleEps * std::cos(2 * theta) - kCircleOffset;
    }
    cycle.Punkt[a - 1].Dystans = -30.0003;
    cycle.Punkt[b - 1].Dystans = -30.0004;
    const TCircularityResult r = DrawCircularityChart(cycles, true);

    // The page's three polar series: Circled, 10° between the angle lines,
    // no fill, no pointers, angle labels round the circle.
    struct TLook {
        const char* Name;
        const char* Title;
        TColor Color;
        const std::vector<TPolarPoint>* Points;
    };
    const TLook looks[] = {{"WykresKolowoscWPrzodSeries", "Forward", kBlue, &r.PolarForward},
                           {"WykresKolowoscWTylSeries", "Backward", kRed, &r.PolarBackward},
                           {"WykresKolowoscIdealneSeries", "Ideal", kGreen, &r.PolarIdeal}};
    std::vector<TPolarSeries*> series;
    for (const TLook& look : looks) {
        auto* s = new TPolarSeries(&page);
        s->SetName(look.Name);
        s->SetTitle(look.Title);
        s->SetSeriesColor(look.Color);
        s->SetCircled(true);
        s->Brush().SetStyle(bsClear);
        s->Pointer().SetVisible(false);
        s->SetCircleLabels(true);
        chart.AttachSeries(*s);
        s->SetAngleIncrement(10);
        series.push_back(s);
    }
    for (size_t k = 0; k < series.size(); ++k)
        for (const TPolarPoint& p : *looks[k].Points) series[k]->AddPolar(p.Angle, p.Radius);
    // The four axes hold 0..0.25 mm.
    for (TChartAxis* axis : {&chart.LeftAxis(), &chart.RightAxis(), &chart.TopAxis(), &chart.BottomAxis()}) {
        axis->SetAutomatic(false);
        axis->SetMinimum(0);
        axis->SetMaximum(0.25);
    }
    chart.Title().Text().Add("Circularity");

    // Drawn once more so the circle and the positions are those of the sheet.
    chart.MakeBitmap(clWhite, TRect{0, 0, kCellW, kCellH});
    facts.Num("q", q).Num("eps", kCircleEps).Num("offset", kCircleOffset).Num("a", a).Num("b", b);
    facts.Num("resultA", r.A).Num("resultB", r.B).Num("meanGap", r.MeanGap);
    facts.Raw("polar", Array(series, [](TPolarSeries* s) {
                  std::string sample = "[";
                  for (int i = 0; i < s->PointCount(); i += 97)
                      sample += std::string(i ? ", " : "") + "[" + std::to_string(i) + ", " +
                          JsonNumber(s->AngleValues()[i]) + ", " + JsonNumber(s->YValues()[i]) + ", " +
                          std::to_string(s->ScreenXOfPoint(i)) + ", " + std::to_string(s->ScreenYOfPoint(i)) + "]";
                  sample += "]";
                  return TJson()
                      .Text("name", s->GetName())
                      .Num("color", s->GetSeriesColor())
                      .Num("points", s->PointCount())
                      .Bool("circled", s->GetCircled())
                      .Num("angleIncrement", s->GetAngleIncrement())
                      .Bool("brushClear", s->Brush().GetStyle() == bsClear)
                      .Bool("pointer", s->Pointer().GetVisible())
                      .Bool("circleLabels", s->GetCircleLabels())
                      .Num("centerX", s->CircleXCenter())
                      .Num("centerY", s->CircleYCenter())
                      .Num("radiusX", s->XRadius())
                      .Num("radiusY", s->YRadius())
                      .Num("rotation", s->GetRotationAngle())
                      .Raw("sample", sample)
                      .Str();
              }));
    facts.Raw("right", AxisJson(chart.RightAxis())).Raw("top", AxisJson(chart.TopAxis()));
}

// ---- the gallery ---------------------------------------------------------------------------

constexpr int kThumbW = 200;
constexpr int kThumbH = 150;
constexpr int kThumbCols = 8;

struct TGalleryCell {
    std::string Type;
    std::string SubType;
    int SeriesCount = 0;
    int Points = 0;
};

// The thumbnails of every sub-type of every registered series type, in the
// registry's order; function entries have no series type of their own and
// are left out.
void DrawGallery(TChartEngineContext& context, TChartCanvasLibrary& library, const std::string& path,
                 std::vector<TGalleryCell>& cells) {
    const TPlotSeriesTypes& types = context.SeriesTypes();
    struct TItem {
        const TPlotSeriesType* Type;
        int SubType;
        std::string Name;
    };
    std::vector<TItem> items;
    for (int t = 0; t < types.Count(); ++t) {
        const TPlotSeriesType& type = types.GetType(t);
        if (!type.SeriesClassRef || type.FunctionClassRef) continue;
        // The sub-type names of the class.
        TComponent probeOwner(nullptr);
        auto& probe = dynamic_cast<TChartSeries&>(*type.SeriesClassRef->CreateInstance(&probeOwner));
        int index = 0;
        probe.AddGallerySubTypes([&](const std::string& name) { items.push_back({&type, index++, name}); });
    }
    const int rows = (static_cast<int>(items.size()) + kThumbCols - 1) / kThumbCols;
    TBitmap sheet;
    sheet.SetSize(kThumbW * kThumbCols, kThumbH * std::max(rows, 1));
    sheet.Canvas().Brush().SetColor(clWhite);
    sheet.Canvas().FillRect(TRect{0, 0, kThumbW * kThumbCols, kThumbH * std::max(rows, 1)});
    for (size_t k = 0; k < items.size(); ++k) {
        const TItem& item = items[k];
        TComponent page(nullptr);
        auto& chart = *new TChart(&page, &library);
        chart.SetEngineContext(&context);
        chart.SetBounds(0, 0, kThumbW, kThumbH);
        chart.SetColor(clWhite);
        chart.Legend().SetVisible(false);
        const std::string typeName = item.Type->Description.Text(types.Texts());
        chart.Title().Text().Add(typeName + ": " + item.Name);
        TGalleryCell cell{typeName, item.Name, 0, 0};
        for (int i = 0; i < item.Type->PreviewSeriesCount; ++i) {
            TChartSeries& s = CreateNewSeries(&page, &chart, item.Type->SeriesClassRef);
            s.FillSampleValues(context.Random(), 4);
            s.SetupAsGalleryThumbnail(true, i);
            if (item.SubType > 0) s.ApplyGallerySubType(item.SubType);
            ++cell.SeriesCount;
            cell.Points += s.PointCount();
        }
        auto bmp = chart.MakeBitmap(clWhite, TRect{0, 0, kThumbW, kThumbH});
        sheet.Canvas().Draw(static_cast<int>(k % kThumbCols) * kThumbW, static_cast<int>(k / kThumbCols) * kThumbH,
                            *bmp);
        cells.push_back(cell);
    }
    test::SavePngFile(sheet, path);
}

// ---- the sheet -----------------------------------------------------------------------------

std::string WithoutPng(const std::string& path) {
    const auto dot = path.rfind(".png");
    return dot == std::string::npos ? path : path.substr(0, dot);
}

int Run(const std::string& path) {
    TGuiSession session(true);
    TChartCanvasLibrary library;
    InstallChartEffects(library);
    TClassRegistry classes;
    TChartEngineContext context(classes);
    TChartTexts texts;
    test::RegisterApplicationChartTypes(context, texts);

    struct TCell {
        const char* Name;
        std::function<void(TComponent&, TChart&, TChartEngineContext&, TJson&)> Build;
    };
    const TCell cells[] = {
        {"flatness", BuildFlatnessEnvelope},
        {"flatnessGrid", BuildFlatnessGrid},
        {"mps", BuildMPS},
        {"circularity", BuildCircularity},
        {"alignmentInside", BuildAlignmentInside},
        {"alignmentOutside", BuildAlignmentOutside},
    };
    const int n = static_cast<int>(std::size(cells));
    const int rows = (n + kCols - 1) / kCols;
    TBitmap sheet;
    sheet.SetSize(kCellW * kCols, kCellH * rows);
    sheet.Canvas().Brush().SetColor(clWhite);
    sheet.Canvas().FillRect(TRect{0, 0, kCellW * kCols, kCellH * rows});
    std::string charts;
    for (int k = 0; k < n; ++k) {
        // The page owns its chart and series; freeing it frees them.
        TComponent page(nullptr);
        auto& chart = *new TChart(&page, &library);
        chart.SetEngineContext(&context);
        chart.SetBounds(0, 0, kCellW, kCellH);
        chart.SetColor(clWhite);
        TJson facts;
        facts.Text("name", cells[k].Name);
        cells[k].Build(page, chart, context, facts);
        auto bmp = chart.MakeBitmap(clWhite, TRect{0, 0, kCellW, kCellH});
        sheet.Canvas().Draw((k % kCols) * kCellW, (k / kCols) * kCellH, *bmp);
        facts.Num("series", chart.NumberOfSeries())
            .Raw("plotRect",
                 "[" + std::to_string(chart.PlotRect.Left) + ", " + std::to_string(chart.PlotRect.Top) + ", " +
                     std::to_string(chart.PlotRect.Right) + ", " + std::to_string(chart.PlotRect.Bottom) + "]")
            .Raw("left", AxisJson(chart.LeftAxis()))
            .Raw("bottom", AxisJson(chart.BottomAxis()));
        if (chart.GetView3D())
            facts.Raw("drawnDepth", AxisJson(chart.DepthAxis())).Raw("projection", ProjectionJson(chart));
        charts += (k ? ",\n" : "\n") + facts.Str();
    }
    test::SavePngFile(sheet, path);

    std::vector<TGalleryCell> gallery;
    DrawGallery(context, library, WithoutPng(path) + "_gallery.png", gallery);
    const std::string galleryJson = Array(gallery, [](const TGalleryCell& c) {
        return TJson()
            .Text("type", c.Type)
            .Text("subType", c.SubType)
            .Num("series", c.SeriesCount)
            .Num("points", c.Points)
            .Str();
    });
    std::ofstream(WithoutPng(path) + ".json")
        << "{\"cellWidth\": " << kCellW << ", \"cellHeight\": " << kCellH << ", \"columns\": " << kCols
        << ", \"thumbWidth\": " << kThumbW << ", \"thumbHeight\": " << kThumbH << ", \"thumbColumns\": " << kThumbCols
        << ", \"charts\": [" << charts << "\n], \"gallery\": " << galleryJson << "}\n";
    return 0;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) { return qmx::test::SheetMain(argc, argv, "page charts demonstration", qmx::Run); }
