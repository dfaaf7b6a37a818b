// Making, cloning and replacing series on a chart, and drawing a series'
// legend symbol on any canvas: the factories over the registry of series
// and function types. Kept apart from the registry, which the series types
// register with and so must not know the chart. Window thread only.
#pragma once

#include <string>

#include "charts/engine/series_registry.h"
#include "platform/graphics/graphics.h"

namespace qmx {

class TCanvas;
class TChartSeries;
class TChartTool;
class TClassBitmapLibrary;
class TComponent;
class TCustomAxisPanel;

// "Series" and the lowest number not yet used among owner's components.
std::string SeriesDefaultName(const TComponent* owner);

// The class of the series' function, nullptr without one.
TFunctionClassRef SeriesFunctionClass(const TChartSeries& series);

// A function of the class owned by the series' owner, calculating into the
// series, named "PlotFunction" and a free number.
TComponent& CreateSeriesFunction(TChartSeries& series, TFunctionClassRef functionClass);

// A new series of the class, named SeriesDefaultName. Its owner is owner,
// or the chart when owner is nullptr or a series of the chart is owned by
// the chart itself; without either the caller owns it. It is attached to
// the chart (when one is given) and gets a function of functionClass (when
// one is given). EInvalidOperation when the class is not a series class.
TChartSeries& CreateNewSeries(TComponent* owner, TCustomAxisPanel* chart, TSeriesClassRef seriesClass,
                              TFunctionClassRef functionClass = nullptr);

// A copy of the series (class, function class, settings and points) with a
// new name, owned by owner and attached to chart; the one-argument form
// puts it beside the source (the source's owner and chart). The source is
// untouched.
TChartSeries& CloneChartSeries(TChartSeries& series);
TChartSeries& CloneChartSeries(TChartSeries& series, TCustomAxisPanel* chart);
TChartSeries& CloneChartSeries(TChartSeries& series, TComponent* owner, TCustomAxisPanel* chart);

// A tool of the same class owned by owner, named "ChartTool" and a free
// number, assigned from tool.
TChartTool& CloneChartTool(TChartTool& tool, TComponent* owner);

// Nothing when the series already is of newClass; otherwise a new series of
// newClass (same owner and chart) replaces it and series points to it.
void ChangeSeriesClass(TChartSeries*& series, TSeriesClassRef newClass);

// Nothing when they are the same series. Otherwise replacement takes over
// old: its settings and points, its data and mouse events, its dependants,
// its place in the chart's list and its name; old is freed and then points
// to replacement.
void ReplaceSeries(TChartSeries*& old, TChartSeries& replacement);

// Draws the series' legend symbol into r of canvas. A series without a chart
// joins chart for the call, or a chart made for the purpose when chart is
// nullptr, and is without one again afterwards.
void DrawSeriesSymbolOn(TChartSeries& series, TCanvas& canvas, const TRect& r, TCustomAxisPanel* chart = nullptr);

// The bitmap resource named after the component's class, drawn at (x, y);
// nothing when the library has none.
void DrawComponentClassBitmap(const TClassBitmapLibrary& bitmaps, TCanvas& canvas, const TComponent& component, int x,
                              int y);

}  // namespace qmx
