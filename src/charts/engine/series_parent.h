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

    // ==== what the series' drawing asks of the chart (panel block) ====
    // Defaults for a chart that neither pages nor draws in 3D.
    virtual int PageMaxPoints() const { return 0; }
    virtual int PageCurrent() const { return 1; }
    // Depth ordering of the series applies (SeriesDepthOrder and View3D).
    virtual bool DepthOrdered() const { return false; }
    virtual bool ChartView3D() const { return false; }
    // Highest depth slot of the pass; series raise it in AssignZOrder.
    virtual int GetLastDepthSlot() const { return 0; }
    virtual void SetLastDepthSlot(int) {}
    virtual int SlotDepth() const { return 0; }
    // The 3D box is seen from behind.
    virtual bool ViewReversed() const { return false; }
    // ==== end of the panel block ====

protected:
    ~ISeriesParentChart() = default;
};

}  // namespace qmx
