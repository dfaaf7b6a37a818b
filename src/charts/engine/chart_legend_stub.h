// STAND-IN for the chart legend while it is built on its own branch: the
// few members the chart calls (whether it is shown, its side, its text
// style, its item texts, Draw), drawing nothing. When the legend
// (chart_legend.h) lands, this file is deleted, chart.h includes
// chart_legend.h instead, and the chart's calls stay as they are.
#pragma once

#include <string>

#include "charts/engine/chart_titles.h"
#include "charts/engine/series.h"

namespace qmx {

class TCustomChart;

enum TLegendAlignment : uint8_t { laLeft, laRight, laTop, laBottom };
QMX_ENUM_NAMES(TLegendAlignment, "laLeft", "laRight", "laTop", "laBottom")
enum TLegendStyle : uint8_t { lsAuto, lsSeries, lsValues, lsLastValues, lsSeriesGroups };
QMX_ENUM_NAMES(TLegendStyle, "lsAuto", "lsSeries", "lsValues", "lsLastValues", "lsSeriesGroups")

class TChartLegend : public TPlotCustomShapePosition {
    QMX_DECLARE_CLASS(TChartLegend)
public:
    explicit TChartLegend(TCustomChart* chart = nullptr);
    void Assign(const TPersistent& source) override;

    TLegendAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TLegendAlignment v);
    TLegendTextStyle GetTextStyle() const { return textStyle_; }
    void SetTextStyle(TLegendTextStyle v);
    TLegendStyle GetLegendStyle() const { return legendStyle_; }
    void SetLegendStyle(TLegendStyle v);

    bool AlignedLeftOrRight() const { return alignment_ == laLeft || alignment_ == laRight; }
    // Visible and some series active.
    bool ShouldDraw() const;
    TLegendStyle CurrentStyle() const;
    // The item text by the current style.
    std::string ItemText(int index) const;
    // Draws nothing yet.
    void Draw() {}
    // The row under (x, y) and its check box: none yet.
    int ItemAtPoint(int, int) { return -1; }
    bool ClickCheckBox(int) { return false; }

private:
    TCustomChart* chart_;
    TLegendAlignment alignment_ = laRight;
    TLegendTextStyle textStyle_ = ltsLeftValue;
    TLegendStyle legendStyle_ = lsAuto;
};

}  // namespace qmx
