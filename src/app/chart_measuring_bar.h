// A result chart as the measuring bar sees it: its plot area and axes, and
// its window image, which the bar draws on between the chart's own paints
// (what it draws shows at once and stays until the chart paints again).
// The main window makes one per chart it attaches the bar to.
#pragma once

#include "modes/shell/measuring_bar.h"

namespace qmx {

class TCustomChart;
class TCanvas;

class TChartBarSurface : public IBarChart {
public:
    explicit TChartBarSurface(TCustomChart& chart) : chart_(chart) {}
    TCustomChart& Chart() const { return chart_; }

    std::string Name() const override;
    int Width() const override;
    int Height() const override;
    TPlotBox PlotArea() const override;
    std::string BottomAxisTextAt(int x) override;
    std::string LeftAxisTextAt(int y) override;
    int TextWidth(const std::string& text) override;
    int TextHeight(const std::string& text) override;
    std::unique_ptr<TBarBackground> Save(int x, int y, int width, int height) override;
    void Restore(const TBarBackground& saved, int x, int y) override;
    void DrawBox(const TPlotBox& r) override;
    void DrawText(int x, int y, const std::string& text) override;
    void DrawCrossLine(int x0, int y0, int x1, int y1) override;
    void Repaint() override;
    void ZoomToRect(const TPlotBox& r) override;
    void UndoZoom() override;

private:
    TCanvas& Canvas() const;
    TCustomChart& chart_;
};

}  // namespace qmx
