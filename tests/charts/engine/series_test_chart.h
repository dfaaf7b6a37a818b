// A chart as far as its series see it, for tests and benchmarks that drive
// series without an axis panel: the list of series, four standard axes and
// any custom ones, a canvas, the chart rectangle and settable 3D,
// depth-slot, paging, cursor and legend state. It records what it is told
// (events, repaints, tool notices, legend brushes and symbols) unless Record
// is off. A test sets the fields it needs and overrides the answers it
// checks in a small subclass.
//
//   test::TSeriesTestChart chart;
//   series.SetParentChart(&chart);
//   test::ScaleAxis(chart.Bottom, 0, 10, chart.Plot.Left, chart.Plot.Right);
//   chart.Project();                 // the canvas flat over Plot onto chart.Rec
#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/canvas.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/recording_canvas.h"
#include "scaled_axis.h"

namespace qmx::test {

class TSeriesTestChart : public ISeriesParentChart {
public:
    struct Event {
        TChartSeries* Series;
        TChartSeriesEvent What;
        bool operator==(const Event&) const = default;
    };

    TSeriesTestChart() : TSeriesTestChart(std::make_unique<TPlotCanvas3D>()) {}
    explicit TSeriesTestChart(std::unique_ptr<TPlotCanvas3D> canvas) : canvas_(std::move(canvas)) {}
    virtual ~TSeriesTestChart() = default;

    // The chart canvas drawn flat onto dest (Rec by default) over area (Plot
    // by default), unbuffered, in the canvas' initial drawing state.
    void Project() { Project(&Rec, Plot); }
    void Project(TCanvas* dest, const TRect& area) {
        canvas_->SetBufferedDisplay(false);
        canvas_->InitProjection(dest, nullptr, clWhite, false, area);
        canvas_->ResetDrawingState();
    }
    TPlotCanvas3D& Canvas() const { return *canvas_; }

    // Events of kind e recorded.
    int Count(TChartSeriesEvent e) const {
        return static_cast<int>(
            std::count_if(Events.begin(), Events.end(), [&](const Event& x) { return x.What == e; }));
    }

    void Invalidate() override {
        if (RepaintEnabled) ++Invalidations;
    }
    const std::vector<TChartSeries*>& SeriesList() const override { return series_; }
    void AddSeries(TChartSeries& s) override { series_.push_back(&s); }
    void RemoveSeries(TChartSeries& s) override { std::erase(series_, &s); }
    void BroadcastSeriesEvent(TChartSeries& s, TChartSeriesEvent e) override {
        if (Record) Events.push_back({&s, e});
    }
    TColor PaletteColorFor(int index) const override { return 0x100 + index; }
    TColor FreeSeriesColor() const override { return FreeColor; }
    void RefreshSeriesSource(TChartSeries&) override { ++Refreshes; }
    IDialogService* LoadDialogs() override { return nullptr; }
    TCustomPlotPanel* ChartPanel() override { return nullptr; }

    TChartAxis& BottomAxis() const override { return Bottom; }
    TChartAxis& TopAxis() const override { return Top; }
    TChartAxis& LeftAxis() const override { return Left; }
    TChartAxis& RightAxis() const override { return Right; }
    int CustomAxisCount() const override { return static_cast<int>(Custom.size()); }
    TChartAxis& CustomAxisAt(int index) const override { return *Custom.at(static_cast<size_t>(index)); }

    TCanvas3D& ChartCanvas() const override { return *canvas_; }
    TRect GetPlotRect() const override { return Plot; }
    bool GetView3D() const override { return View3D; }
    bool GetSeriesDepthOrder() const override { return DepthOrder; }
    int GetLastDepthSlot() const override { return LastDepthSlot; }
    void SetLastDepthSlot(int slot) override { LastDepthSlot = slot; }
    int GetSlotDepthPixels() const override { return SlotDepth; }
    bool GetViewedFromLeft() const override { return ViewedFromLeft; }
    bool GetRepaintEnabled() const override { return RepaintEnabled; }
    void SetRepaintEnabled(bool enabled) override { RepaintEnabled = enabled; }
    void NotifySeriesTools(TChartSeries&, int code) override {
        if (Record) Calls.push_back("tools " + std::to_string(code));
    }
    int GetMaxPointsPerPage() const override { return PerPage; }
    int CurrentPage() const override { return Page; }
    TCursor GetChartCursor() const override { return Cursor; }
    void SetChartCursor(TCursor c) override { Cursor = c; }
    TCursor GetSavedCursor() const override { return SavedCursor; }
    TColor GetChartColor() const override { return ChartColor; }
    TColor GetLegendSymbolBackColor() const override { return LegendBack; }
    const TChartPen* GetLegendSymbolPen() const override { return SymbolPen; }
    void SetBrushCanvas(TColor fill, const TChartBrush& brush, TColor background) override {
        if (!Record) return;
        char buf[80];
        std::snprintf(buf, sizeof buf, "brush %06X style %d back %06X", static_cast<unsigned>(fill),
                      static_cast<int>(brush.GetStyle()), static_cast<unsigned>(background));
        Calls.push_back(buf);
    }
    void DrawLegendSymbolAt(const TRect& r) override {
        if (Record)
            Calls.push_back("symbol " + std::to_string(r.Left) + "," + std::to_string(r.Top) +
                            (RepaintEnabled ? " repainting" : ""));
    }
    // "legend <index>", nothing for index -1.
    std::string LegendTextOf(const TChartSeries&, int index) const override {
        return index < 0 ? std::string() : "legend " + std::to_string(index);
    }
    // One line of CharWidth pixels a character.
    int MultiLineTextWidth(const std::string& text, int& lines, bool) const override {
        lines = text.empty() ? 0 : 1;
        return static_cast<int>(text.size()) * CharWidth;
    }

    // The device a test's chart draws on; every character 7 x 13 pixels.
    mutable TRecordingCanvas Rec{1000, 1000};
    TRect Plot = Rect(100, 50, 600, 450);
    mutable TChartAxis Bottom{nullptr, true}, Top{nullptr, true}, Left{nullptr, false}, Right{nullptr, false};
    std::vector<std::unique_ptr<TChartAxis>> Custom;
    bool View3D = false;
    bool DepthOrder = true;
    int LastDepthSlot = -1;
    int SlotDepth = 0;
    bool ViewedFromLeft = false;
    bool RepaintEnabled = true;
    int PerPage = 0;
    int Page = 1;
    TCursor Cursor = crDefault;
    TCursor SavedCursor = crDefault;
    TColor FreeColor = clGreen;
    TColor ChartColor = clWhite;
    TColor LegendBack = clDefault;
    const TChartPen* SymbolPen = nullptr;
    int CharWidth = TRecordingDevice::kCharWidth;

    // What the chart was told.
    bool Record = true;
    int Invalidations = 0;
    int Refreshes = 0;
    std::vector<Event> Events;
    std::vector<std::string> Calls;

private:
    std::vector<TChartSeries*> series_;
    std::unique_ptr<TPlotCanvas3D> canvas_;
};

}  // namespace qmx::test
