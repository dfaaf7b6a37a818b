// What a series needs of the chart it belongs to: repainting, the chart's
// list of series, the palette, the broadcast of series events to the chart's
// listeners and the refresh of a series from its source. The axis panel
// implements it; tests use a small chart that records what it is told.
// Window thread only.
#pragma once

#include <vector>

#include "platform/graphics/graphics.h"

namespace qmx {

class IDialogService;
class TChartSeries;
class TCustomPlotPanel;

// Series events a chart announces to its listeners.
enum class TChartSeriesEvent : int {
    Added = 0,
    Removed = 1,
    TitleChanged = 2,
    ColorChanged = 3,
    Exchanged = 4,
    ActiveChanged = 5,
    DataChanged = 6,
};

class ISeriesParentChart {
public:
    // The chart draws again at the next paint.
    virtual void Invalidate() = 0;
    // The chart's series in drawing order.
    virtual const std::vector<TChartSeries*>& SeriesList() const = 0;
    // Appends a series whose ParentChart is already this chart (it has been
    // told Added); the chart announces TChartSeriesEvent::Added and repaints.
    virtual void AddSeries(TChartSeries& series) = 0;
    // Takes a series out of the list; the chart announces Removed and repaints.
    virtual void RemoveSeries(TChartSeries& series) = 0;
    // Tells the chart's listeners of a change of one series.
    virtual void BroadcastSeriesEvent(TChartSeries& series, TChartSeriesEvent event) = 0;
    // Colour of point index of a series that colours each point.
    virtual TColor PaletteColorFor(int index) const = 0;
    // The first palette colour no other series of the chart uses.
    virtual TColor FreeSeriesColor() const = 0;
    // Re-reads a series from its data source.
    virtual void RefreshSeriesSource(TChartSeries& series) = 0;
    // Where messages shown while reading a stream go; nullptr shows nothing.
    virtual IDialogService* LoadDialogs() = 0;

    // ---- marks ----
    // The panel the series' marks, callouts and symbols draw on (its canvas,
    // 3D view and options, drawing bounds); nullptr: marks draw nothing.
    virtual TCustomPlotPanel* ChartPanel() = 0;

protected:
    ~ISeriesParentChart() = default;
};

}  // namespace qmx
