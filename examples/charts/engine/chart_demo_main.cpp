// The charts of the measurement pages, built in code as a page builds them,
// drawn without a window into one PNG (named on the command line), with a
// JSON beside it of what each chart computed. This is the template a page
// copies: make the TChart on the page, create its series with the page as
// owner and attach them, set the axis titles, fill the series, and leave the
// axes to the evaluation's requests (modes/pages/common/chart_step.h).
//
//   positioning  a replayed positioning run through the report rebuild:
//                mean, band and reversal lines, single readings, a live
//                measurement line with pointers and a skipped point (null
//                gap), two titled axes, the legend at the bottom, the main
//                axes scaled by ScaleMainAxes
//   fastline     a fast line of 10^6 points decimated by min/max per column
//   walls3d      a rotated 3D chart: walls, two line ribbons and an area
//   pointers     a point series per pointer style
//   stacked      three stacked areas
//   zoomed       a line chart after a scripted zoom and a pan
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "charts/canvas/effects.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/main_state.h"
#include "evaluation/positioning_report.h"
#include "modes/pages/common/chart_step.h"
#include "platform/controls/gui_session.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "test_util/json_text.h"
#include "test_util/png_sheet.h"

namespace qmx {
namespace {

constexpr int kCellW = 600;
constexpr int kCellH = 420;
constexpr int kCols = 3;
constexpr int kRows = 2;

constexpr TColor kBlue = 0xC00000, kRed = 0x0000C0, kGreen = 0x008000, kGrey = 0x909090;

// What the JSON says of one chart.
struct TFacts {
    std::map<std::string, double> Numbers;
    std::map<std::string, std::string> Texts;
};

// ---- the positioning report page's main chart ----------------------------------------------

// The page's side of the report rebuild for its main chart: a series per
// kind, made as the page's form makes them; the side charts and tables are
// not part of this sheet.
class TPositioningChartView : public IPositioningReportView {
public:
    TPositioningChartView(TComponent* page, TChart& chart) : chart_(chart) {
        using K = TReportSeriesKind;
        for (int k = 0; k < kReportSeriesKinds; ++k) {
            const auto kind = static_cast<K>(k);
            if (kind == K::ArrowForward || kind == K::ArrowBackward) continue;  // arrow series: not here
            TCustomSeries* s = (kind == K::ReadingsForward || kind == K::ReadingsBackward)
                ? static_cast<TCustomSeries*>(new TPointSeries(page))
                : new TLineSeries(page);
            s->SetName(ReportSeriesName(0, kind));
            chart_.AttachSeries(*s);
            series_[k] = s;
            Style(kind, *s);
        }
    }
    TCustomSeries& Of(TReportSeriesKind kind) const { return *series_.at(static_cast<int>(kind)); }

    void ClearSeries(int chart, TReportSeriesKind kind) override {
        if (auto* s = Main(chart, kind)) s->ClearPoints();
    }
    void SetSeriesActive(int chart, TReportSeriesKind kind, bool active) override {
        if (auto* s = Main(chart, kind)) s->SetActive(active);
    }
    void AddXY(int chart, TReportSeriesKind kind, double x, double y) override {
        if (auto* s = Main(chart, kind)) s->AddPointXY(x, y);
    }
    void AddArrow(int, TReportSeriesKind, double, double, double, double) override {}
    void SetLegendVisible(int chart, bool visible) override {
        if (chart == 0) chart_.Legend().SetVisible(visible);
    }
    void SetChartTitle(int chart, const std::string& title) override {
        if (chart != 0) return;
        chart_.Title().Text().Clear();
        if (!title.empty()) chart_.Title().Text().Add(title);
    }
    void SetAxisTitles(int chart, const std::string& left, const std::string& bottom) override {
        if (chart != 0) return;
        chart_.LeftAxis().Title().SetCaption(left);
        chart_.BottomAxis().Title().SetCaption(bottom);
    }
    void ClearTable(int) override {}
    void SetCell(int, int, int, const std::string&) override {}
    void SetRowCount(int, int) override {}
    void ScaleMainAxes(bool autoMin, bool autoMax, double minY, double maxY, bool anyPoint,
                       bool pointNumberAxis) override {
        MinY = minY, MaxY = maxY;
        qmx::ScaleMainAxes(chart_, Of(TReportSeriesKind::ZeroLine), autoMin, autoMax, minY, maxY, anyPoint,
                           pointNumberAxis);
    }
    void ShowSideAxisSpans() override {}
    void SetBarSkipMoves(int) override {}
    void ShowProgress() override {}

    double MinY = 0, MaxY = 0;

private:
    TCustomSeries* Main(int chart, TReportSeriesKind kind) const {
        auto it = series_.find(static_cast<int>(kind));
        return chart == 0 && it != series_.end() ? it->second : nullptr;
    }
    // Forward blue, backward red, bidirectional green; the ±3 sigma curves
    // dotted and out of the legend, whose band entry stands for them.
    static void Style(TReportSeriesKind kind, TCustomSeries& s) {
        using K = TReportSeriesKind;
        TColor color = kGrey;
        std::string title;
        switch (kind) {
            case K::MeasurementForward:
            case K::ReadingsForward:
            case K::MeanForward:
            case K::PlusForward:
            case K::MinusForward:
            case K::BandForward: color = kBlue; break;
            case K::MeasurementBackward:
            case K::ReadingsBackward:
            case K::MeanBackward:
            case K::PlusBackward:
            case K::MinusBackward:
            case K::BandBackward: color = kRed; break;
            case K::MeanBidirectional:
            case K::PlusBidirectional:
            case K::MinusBidirectional:
            case K::BandBidirectional: color = kGreen; break;
            case K::Reversal: color = 0x008080; break;
            default: break;
        }
        s.SetSeriesColor(color);
        const std::map<K, const char*> titles = {
            {K::MeanForward, "Mean forward"},
            {K::BandForward, "Forward \u00B13\u03C3"},
            {K::MeanBackward, "Mean backward"},
            {K::BandBackward, "Backward \u00B13\u03C3"},
            {K::ReadingsForward, "Readings forward"},
            {K::ReadingsBackward, "Readings backward"},
            {K::Reversal, "Reversal"},
            {K::MeanBidirectional, "Bidirectional"},
        };
        if (auto it = titles.find(kind); it != titles.end()) s.SetTitle(it->second);
        const bool band = kind == K::PlusForward || kind == K::MinusForward || kind == K::PlusBackward ||
            kind == K::MinusBackward || kind == K::PlusBidirectional || kind == K::MinusBidirectional;
        if (band) s.LinePen().SetStyle(psDot);
        s.SetShowInLegend(titles.count(kind) > 0);
        if (kind == K::ReadingsForward || kind == K::ReadingsBackward) {
            s.Pointer().SetStyle(kind == K::ReadingsForward ? psTriangle : psDownTriangle);
            s.Pointer().SetHorizSize(3);
            s.Pointer().SetVertSize(3);
        }
        if (kind == K::MeanForward || kind == K::MeanBackward) {
            s.Pointer().SetVisible(true);
            s.Pointer().SetStyle(psCircle);
            s.Pointer().SetHorizSize(3);
            s.Pointer().SetVertSize(3);
        }
    }

    TChart& chart_;
    std::map<int, TCustomSeries*> series_;
};

void BuildPositioning(TComponent& page, TChart& chart, TFacts& facts) {
    chart.SetView3D(false);
    chart.Legend().SetAlignment(laBottom);
    TPositioningChartView view(&page, chart);

    // The run: three cycles over targets 0..100 mm, deviations in µm.
    TMainState state;
    state.CreateCollections();
    TPositioningRun run;
    for (TReportSeriesSet& s : state.Fields.ReportSeries) {
        s = {};
        s.ForwardMean = s.ForwardBand = s.BackwardMean = s.BackwardBand = s.Reversal = true;
    }
    for (int c = 0; c < 3; ++c) {
        TCyklItem& cycle = run.CurrentCycles.Add();
        for (int j = 0; j <= 10; ++j) {
            TPunktItem& p = cycle.Punkt.Add();
            p.Dystans = 10.0 * j;
            const double drift = 0.25 * j - 0.02 * j * j;
            p.Xa = (drift + 0.4 * std::sin(j + c)) / 1000;
            p.Xr = (drift + 1.5 + 0.4 * std::cos(j * 1.3 + c)) / 1000;
        }
    }
    TPositioningReport report(state, run, view);
    const std::map<std::string, std::string> english = {
        {"InfoBlad", "Error"}, {"InfoDyst", "Distance"}, {"InfoWykPoz", "Positioning"}};
    report.Options.Text = [english](std::string_view key) {
        auto it = english.find(std::string(key));
        return it != english.end() ? it->second : std::string(key);
    };
    report.WykresRaportuPozycjonowania(0, 1);

    // The live measurement line the page draws while a run goes on: the
    // point at 50 mm was skipped, so the line breaks there.
    auto& live = *new TLineSeries(&page);
    live.SetName("PozycjonowaniePomiarLineSeries");
    live.SetTitle("Cycle 1 (live)");
    live.SetSeriesColor(0x800080);
    live.Pointer().SetVisible(true);
    live.Pointer().SetStyle(psRectangle);
    live.Pointer().SetHorizSize(3);
    live.Pointer().SetVertSize(3);
    chart.AttachSeries(live);
    for (const TPunktItem& p : run.CurrentCycles[0].Punkt) {
        if (p.Dystans == 50) live.AddNullPointXY(p.Dystans, 0);
        else live.AddPointXY(p.Dystans, p.Xa * 1000);
    }
    facts.Numbers["recordedMinY"] = view.MinY;
    facts.Numbers["recordedMaxY"] = view.MaxY;
    facts.Numbers["zeroLinePoints"] = view.Of(TReportSeriesKind::ZeroLine).PointCount();
    facts.Numbers["livePoints"] = live.PointCount();
    facts.Numbers["liveNulls"] = live.IsNullPoint(5) ? 1 : 0;
    facts.Texts["leftTitle"] = chart.LeftAxis().Title().GetCaption();
    facts.Texts["bottomTitle"] = chart.BottomAxis().Title().GetCaption();
    facts.Texts["legendAlignment"] = chart.Legend().GetAlignment() == laBottom ? "bottom" : "other";
}

// ---- the other charts ----------------------------------------------------------------------

void BuildFastLine(TComponent& page, TChart& chart, TFacts& facts) {
    chart.SetView3D(false);
    chart.Title().Text().Add("Dynamic: 1 000 000 samples");
    chart.Legend().SetVisible(false);
    auto& s = *new TFastLineSeries(&page);
    s.SetName("DynamicFastLineSeries");
    s.SetSeriesColor(kBlue);
    s.SetDrawAllPoints(false);
    s.SetDrawAllPointsStyle(daMinMax);
    chart.AttachSeries(s);
    const int n = 1000000;
    // A block of samples goes in as one update: the chart repaints once.
    s.BeginPointUpdate();
    for (int i = 0; i < n; ++i) {
        const double t = i / 1000.0;  // ms
        s.AddPointXY(t, 50 * std::sin(t / 80) * std::exp(-t / 700) + ((i * 7919LL) % 1000) / 100.0 - 5);
    }
    s.EndPointUpdate();
    chart.LeftAxis().Title().SetCaption("Velocity [mm/s]");
    chart.BottomAxis().Title().SetCaption("Time [ms]");
    TDynamicAxisFormat bottom;
    bottom.FromRange = true;
    bottom.RangeFrom = 0;
    bottom.RangeTo = (n - 1) / 1000.0;
    ApplyAxisFormat(chart.BottomAxis(), bottom);
    facts.Numbers["points"] = s.PointCount();
}

void BuildWalls3D(TComponent& page, TChart& chart, TFacts&) {
    chart.SetView3D(true);
    chart.View3DOptions().SetOrthogonal(false);
    chart.View3DOptions().SetRotation(335);
    chart.View3DOptions().SetElevation(340);
    chart.View3DOptions().SetPerspective(15);
    chart.SetChart3DPercent(25);
    chart.Title().Text().Add("3D: walls, ribbons, area");
    chart.BackWall().SetColor(0xF0F8FF);
    chart.LeftWall().SetColor(0xE0F0E0);
    chart.BottomWall().SetColor(0xE0E0F0);
    auto& area = *new TAreaSeries(&page);
    auto& a = *new TLineSeries(&page);
    auto& b = *new TLineSeries(&page);
    area.SetTitle("Area");
    a.SetTitle("Ribbon A");
    b.SetTitle("Ribbon B");
    area.SetSeriesColor(0x40A0FF);
    a.SetSeriesColor(kBlue);
    b.SetSeriesColor(kRed);
    for (TChartSeries* s :
         {static_cast<TChartSeries*>(&area), static_cast<TChartSeries*>(&a), static_cast<TChartSeries*>(&b)})
        chart.AttachSeries(*s);
    for (int i = 0; i <= 12; ++i) {
        area.AddPointXY(i, 4 + 2 * std::sin(i / 2.0));
        a.AddPointXY(i, 6 + 3 * std::cos(i / 3.0));
        b.AddPointXY(i, 2 + i * 0.5);
    }
    chart.BottomAxis().Title().SetCaption("Point");
}

void BuildPointers(TComponent& page, TChart& chart, TFacts& facts) {
    chart.SetView3D(false);
    chart.Title().Text().Add("Pointer styles");
    int styles = 0;
    for (int st = psRectangle; st <= psHexagon; ++st) {
        if (st == psNothing) continue;  // draws nothing by design
        auto& s = *new TPointSeries(&page);
        s.SetTitle(std::string(qmxEnumNames_TSeriesPointerStyle[st]));
        s.Pointer().SetStyle(static_cast<TSeriesPointerStyle>(st));
        s.Pointer().SetHorizSize(6);
        s.Pointer().SetVertSize(6);
        chart.AttachSeries(s);
        for (int i = 0; i < 6; ++i) s.AddPointXY(i, st);
        ++styles;
    }
    chart.LeftAxis().Title().SetCaption("Style");
    facts.Numbers["styles"] = styles;
}

void BuildStacked(TComponent& page, TChart& chart, TFacts&) {
    chart.SetView3D(false);
    chart.Title().Text().Add("Stacked areas");
    const TColor colors[3] = {0x3070E0, 0x30B060, 0xD08030};
    TAreaSeries* first = nullptr;
    for (int k = 0; k < 3; ++k) {
        auto& s = *new TAreaSeries(&page);
        s.SetTitle("Layer " + std::to_string(k + 1));
        s.SetSeriesColor(colors[k]);
        chart.AttachSeries(s);
        for (int i = 0; i <= 20; ++i) s.AddPointXY(i, 2 + k + std::sin(i / 3.0 + k));
        if (!first) first = &s;
    }
    first->SetMultiArea(maStacked);  // every area of the chart stacks
}

// The zoom and pan an operator does with the mouse, scripted through the
// chart's own handlers: drawn once so the axes know their pixels, a rubber
// band dragged with the left button, then a drag with the right button
// (panning) to the left, so later values come into view.
void BuildZoomed(TComponent& page, TChart& chart, TFacts& facts) {
    chart.SetView3D(false);
    chart.Title().Text().Add("After zoom and pan");
    chart.Legend().SetVisible(false);
    auto& s = *new TLineSeries(&page);
    s.SetSeriesColor(kBlue);
    chart.AttachSeries(s);
    for (int i = 0; i <= 200; ++i) s.AddPointXY(i, 10 * std::sin(i / 10.0) + i / 20.0);
    chart.MakeBitmap(clWhite, TRect{0, 0, kCellW, kCellH});
    const TChartAxis& bottom = chart.BottomAxis();
    const TChartAxis& left = chart.LeftAxis();
    facts.Numbers["fullFrom"] = bottom.ScaleMinimum;
    facts.Numbers["fullTo"] = bottom.ScaleMaximum;
    // The band from x 40..90 and y 12..-5, in pixels of the drawn axes.
    const int x0 = bottom.PixelOf(40), x1 = bottom.PixelOf(90), y0 = left.PixelOf(12), y1 = left.PixelOf(-5);
    chart.DoMouseDown(mbLeft, {ssLeft}, x0, y0);
    chart.DoMouseMove({ssLeft}, (x0 + x1) / 2, (y0 + y1) / 2);
    chart.DoMouseMove({ssLeft}, x1, y1);
    chart.DoMouseUp(mbLeft, {}, x1, y1);
    facts.Numbers["zoomFrom"] = bottom.GetMinimum();
    facts.Numbers["zoomTo"] = bottom.GetMaximum();
    facts.Numbers["zoomLeftFrom"] = left.GetMinimum();
    facts.Numbers["zoomLeftTo"] = left.GetMaximum();
    // Panning by a quarter of the plot width to the left.
    chart.MakeBitmap(clWhite, TRect{0, 0, kCellW, kCellH});
    const int px = (chart.PlotRect.Left + chart.PlotRect.Right) / 2,
              py = (chart.PlotRect.Top + chart.PlotRect.Bottom) / 2;
    const int dx = (chart.PlotRect.Right - chart.PlotRect.Left) / 4;
    const double perPixel = (bottom.GetMaximum() - bottom.GetMinimum()) / (bottom.PixelEnd - bottom.PixelStart);
    chart.DoMouseDown(mbRight, {ssRight}, px, py);
    chart.DoMouseMove({ssRight}, px - dx / 2, py);
    chart.DoMouseMove({ssRight}, px - dx, py);
    chart.DoMouseUp(mbRight, {}, px - dx, py);
    facts.Numbers["panExpected"] = dx * perPixel;
    facts.Numbers["pan"] = bottom.GetMinimum() - facts.Numbers["zoomFrom"];
}

using test::JsonNumber;
using test::JsonQuote;

std::string AxisJson(const TChartAxis& a) {
    return "{\"minimum\": " + JsonNumber(a.ScaleMinimum) + ", \"maximum\": " + JsonNumber(a.ScaleMaximum) +
        ", \"automatic\": " + (a.GetAutomatic() ? "true" : "false") +
        ", \"increment\": " + JsonNumber(a.GetIncrement()) + ", \"format\": " + JsonQuote(a.GetAxisValuesFormat()) +
        "}";
}

int Run(const std::string& path) {
    TGuiSession session(true);
    TChartCanvasLibrary library;
    InstallChartEffects(library);
    struct TCell {
        const char* Name;
        std::function<void(TComponent&, TChart&, TFacts&)> Build;
    };
    const TCell cells[] = {{"positioning", BuildPositioning}, {"fastline", BuildFastLine}, {"walls3d", BuildWalls3D},
                           {"pointers", BuildPointers},       {"stacked", BuildStacked},   {"zoomed", BuildZoomed}};
    TBitmap sheet;
    sheet.SetSize(kCellW * kCols, kCellH * kRows);
    sheet.Canvas().Brush().SetColor(clWhite);
    sheet.Canvas().FillRect(TRect{0, 0, kCellW * kCols, kCellH * kRows});
    std::ostringstream json;
    json << "{\"cellWidth\": " << kCellW << ", \"cellHeight\": " << kCellH << ", \"charts\": [";
    for (size_t k = 0; k < std::size(cells); ++k) {
        // The page owns its chart and series; freeing it frees them.
        TComponent page(nullptr);
        auto& chart = *new TChart(&page, &library);
        chart.SetBounds(0, 0, kCellW, kCellH);
        chart.SetColor(clWhite);
        TFacts facts;
        cells[k].Build(page, chart, facts);
        auto bmp = chart.MakeBitmap(clWhite, TRect{0, 0, kCellW, kCellH});
        sheet.Canvas().Draw(static_cast<int>(k % kCols) * kCellW, static_cast<int>(k / kCols) * kCellH, *bmp);
        json << (k ? ",\n" : "\n") << "{\"name\": " << JsonQuote(cells[k].Name)
             << ", \"series\": " << chart.NumberOfSeries() << ", \"plotRect\": [" << chart.PlotRect.Left << ", "
             << chart.PlotRect.Top << ", " << chart.PlotRect.Right << ", " << chart.PlotRect.Bottom
             << "], \"left\": " << AxisJson(chart.LeftAxis()) << ", \"bottom\": " << AxisJson(chart.BottomAxis());
        for (const auto& [key, v] : facts.Numbers) json << ", " << JsonQuote(key) << ": " << JsonNumber(v);
        for (const auto& [key, v] : facts.Texts) json << ", " << JsonQuote(key) << ": " << JsonQuote(v);
        json << "}";
    }
    json << "\n]}\n";
    test::SavePngFile(sheet, path);
    std::string jsonPath = path;
    const auto dot = jsonPath.rfind(".png");
    jsonPath = (dot == std::string::npos ? jsonPath : jsonPath.substr(0, dot)) + ".json";
    std::ofstream(jsonPath) << json.str();
    return 0;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) { return qmx::test::SheetMain(argc, argv, "chart demonstration", qmx::Run); }
