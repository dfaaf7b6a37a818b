// What a series needs of the chart it belongs to: repainting, the chart's
// list of series, the palette, the broadcast of series events to the chart's
// listeners and the refresh of a series from its source; for drawing, the
// axes a series chooses from, the canvas and chart rectangle, the 3D and
// depth-slot state of the current pass, the paging, the cursor and the
// legend's symbol settings. The axis panel implements it; tests use small
// charts that record what they are told. Window thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/graphics/graphics.h"

namespace qmx {

class IDialogService;
class TCanvas3D;
class TChartAxis;
class TChartBrush;
class TChartPen;
class TChartRandom;
class TChartSeries;
class TComponent;
class TCustomPlotPanel;
class TPlotFunction;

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
    // ---- data sources (defaults in series_sources.cpp) ----
    // The series accepts source (another series its function takes), or it
    // is a series source that can serve this chart.
    virtual bool IsValidDataSource(TChartSeries& series, TComponent& source);
    // ChartException "Circular Series dependences are not allowed" when
    // source already takes its points from dest, directly or through others.
    virtual void CheckOtherSeries(TChartSeries& dest, TChartSeries* source);
    // A component left series' sources while series still had a current
    // one: a series source bound to series lets it go.
    virtual void DataSourceRemoved(TChartSeries& series, TComponent& source);
    // Where messages shown while reading a stream go; nullptr shows nothing.
    virtual IDialogService* LoadDialogs() = 0;

    // ---- engine services ----
    // The random numbers sample values draw from; nullptr: the series uses
    // its own.
    virtual TChartRandom* SampleRandom() const { return nullptr; }
    // The program installed a smoothing function (smoothed lines).
    virtual bool HasSmoothingFunction() const { return false; }
    // A new smoothing function owned by the chart; only when
    // HasSmoothingFunction.
    virtual TPlotFunction* NewSmoothingFunction(bool interpolate, int factor) {
        (void)interpolate;
        (void)factor;
        return nullptr;
    }

    // ---- marks ----
    // The panel the series' marks, callouts and symbols draw on (its canvas,
    // 3D view and options, drawing bounds); nullptr: marks draw nothing.
    virtual TCustomPlotPanel* ChartPanel() = 0;

    // ---- axes ----
    // The four standard axes a series can choose from.
    virtual TChartAxis& BottomAxis() const = 0;
    virtual TChartAxis& TopAxis() const = 0;
    virtual TChartAxis& LeftAxis() const = 0;
    virtual TChartAxis& RightAxis() const = 0;
    // The chart's custom axes, in collection order.
    virtual int CustomAxisCount() const = 0;
    virtual TChartAxis& CustomAxisAt(int index) const = 0;

    // ---- drawing ----
    // The canvas the pass draws on.
    virtual TCanvas3D& ChartCanvas() const = 0;
    // The chart rectangle the axes span (the panel's PlotRect).
    virtual TRect GetPlotRect() const = 0;
    virtual bool GetView3D() const = 0;
    // The chart gives its series depth slots (SeriesDepthOrder).
    virtual bool GetSeriesDepthOrder() const = 0;
    // The highest depth slot handed out in this pass; series taking an
    // automatic slot raise it.
    virtual int GetLastDepthSlot() const = 0;
    virtual void SetLastDepthSlot(int slot) = 0;
    // Depth of one slot in pixels.
    virtual int GetSlotDepthPixels() const = 0;
    // The 3D box is seen from behind in this pass (ViewedFromLeft).
    virtual bool GetViewedFromLeft() const = 0;
    // Off while the chart is read or drawn: setters then do not repaint.
    virtual bool GetRepaintEnabled() const = 0;
    virtual void SetRepaintEnabled(bool enabled) = 0;
    // Tells the active tools bound to series of a drawing step of series
    // (1 before its values, 4 after them).
    virtual void NotifySeriesTools(TChartSeries& series, int code) = 0;

    // ---- paging ----
    // Points per page, 0 or less: no paging.
    virtual int GetMaxPointsPerPage() const = 0;
    // The page shown, counted from 1.
    virtual int CurrentPage() const = 0;

    // ---- cursor ----
    virtual TCursor GetChartCursor() const = 0;
    virtual void SetChartCursor(TCursor cursor) = 0;
    // The cursor the chart had before a series changed it.
    virtual TCursor GetSavedCursor() const = 0;

    // ---- legend symbols ----
    // The chart's own colour (behind a symbol whose background is clDefault).
    virtual TColor GetChartColor() const = 0;
    // The symbol background the legend hands to the chart while it draws its
    // items; clDefault: none.
    virtual TColor GetLegendSymbolBackColor() const = 0;
    // The symbol pen the legend hands to the chart likewise; nullptr: none.
    virtual const TChartPen* GetLegendSymbolPen() const = 0;
    // The canvas brush for a fill colour of a brush over a background.
    virtual void SetBrushCanvas(TColor fill, const TChartBrush& brush, TColor background) = 0;
    // The default legend symbol in r with the canvas' brush colour.
    virtual void DrawLegendSymbolAt(const TRect& r) = 0;

    // ---- texts ----
    // The legend's text of point index of series (empty for index -1), as
    // the marks of style smsLegend show it.
    virtual std::string LegendTextOf(const TChartSeries& series, int index) const = 0;
    // The widest of the lines of text (split at CR) on the chart canvas;
    // lines gets their number (0 for an empty text, a trailing CR adds none).
    virtual int MultiLineTextWidth(const std::string& text, int& lines, bool html) const = 0;

    // ==== what the line series ask of the chart (lines block) ====
    // Vertical 3D shift of one depth slot in pixels; equal to the slot's
    // depth unless the view is orthogonal with another ratio.
    virtual int GetSlotDepthRise() const { return GetSlotDepthPixels(); }
    // ==== end of the lines block ====

protected:
    ~ISeriesParentChart() = default;
};

}  // namespace qmx
