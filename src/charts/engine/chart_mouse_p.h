// The operator's mouse on a chart: which part lies under a point, the click
// events, the rubber-band zoom and its undo (with an optional history of
// zoom steps), zooming to a screen rectangle, dragging the axes (panning),
// scrolling the vertical axes with the wheel, and passing mouse, wheel, key
// and drag events on to the chart's tools.
//
// TChartMouse holds no window: it works on the chart's axes, series and
// settings from the positions it is given, so tests drive it (or the
// chart's handlers, which call it) without any display.
//
//   chart.DoMouseDown(mbLeft, {ssLeft}, 100, 80);    // the chart's handlers
//   chart.DoMouseMove({ssLeft}, 300, 200);
//   chart.DoMouseUp(mbLeft, {}, 300, 200);          // zoomed
//   chart.ZoomToScreenRect({300, 200, 100, 80});     // the same, any corner order
//
// Window thread only.
#pragma once

#include <cstdint>

#include "platform/controls/controls.h"

namespace qmx {

class TChartAxis;
class TChartSeries;
class TCustomChart;

// Kinds of a hit test, in their stored order.
enum TChartClickedPartStyle : uint8_t {
    cpNone,
    cpLegend,
    cpAxis,
    cpSeries,
    cpTitle,
    cpFoot,
    cpChartRect,
    cpSeriesMarks,
    cpSeriesPointer,
    cpSubTitle,
    cpSubFoot,
    cpAxisTitle,
};

// What lies under a point.
struct TClickedPart {
    TChartClickedPartStyle Part = cpNone;
    int PointIndex = -1;
    TChartSeries* Series = nullptr;
    TChartAxis* Axis = nullptr;
};

enum class TChartMouseEventKind : uint8_t { Down, Move, Up };
enum class TChartWheelEventKind : uint8_t { WheelDown, Wheel, WheelUp };
enum class TChartKeyEventKind : uint8_t { Down, Up, Press };
enum class TChartDragEventKind : uint8_t { Over, Drop, Start, End };

// A chart tool (or animation) that wants the operator's input implements
// this beside TChartTool; no such tool exists in this program. A mouse
// handler that sets the chart's StopMouse ends the broadcast.
class IChartToolInput {
public:
    virtual void ToolMouseEvent(TChartMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) = 0;
    virtual void ToolWheelEvent(TChartWheelEventKind kind, int wheelDelta, int x, int y) = 0;
    virtual void ToolKeyEvent(TChartKeyEventKind kind, uint16_t key, TShiftState shift) = 0;
    virtual void ToolDragEvent(TChartDragEventKind kind, TObject* source, bool& accept, int dragState, int x,
                               int y) = 0;

protected:
    ~IChartToolInput() = default;
};

class TChartMouse {
public:
    explicit TChartMouse(TCustomChart& chart) : chart_(chart) {}
    TChartMouse(const TChartMouse&) = delete;
    TChartMouse& operator=(const TChartMouse&) = delete;

    // The part under (x, y). onlyClickable skips series without click
    // events of their own while the chart has no OnClickSeries.
    TClickedPart CalcClickedPart(int x, int y, bool onlyClickable);

    // The chart's handlers after the inherited ones ran.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // A double click at (x, y): the click events with ssDouble (series fire
    // OnDblClick); it starts no drag.
    void DoubleClick(int x, int y);
    // Scrolls the vertical axes by 3 % of their range (down: upward values);
    // answers whether any axis moved. Then the tools hear it.
    bool WheelScroll(bool down, int x, int y);

    // The zoom rectangle's corners become r's, then the chart applies it.
    void ZoomToScreenRect(const TRect& r);
    // The zoom rectangle turned into axis ranges and zoomed (with History a
    // snapshot of the new ranges is kept).
    void ApplyZoomRect();
    // Two values per axis, top, bottom, left, right; animated when the zoom
    // says so. The axes the zoom direction leaves out keep their ranges.
    void ZoomValues(double topA, double topB, double bottomA, double bottomB, double leftA, double leftB, double rightA,
                    double rightB);
    // One step back in the history, else the scales saved before the first
    // zoom or scroll; then the panel's undo notification.
    void UndoZoom();

    // ---- the chart's tools ----
    // Every active tool, then every active animation, until one sets
    // StopMouse.
    void NotifyToolsMouse(TChartMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y);
    void NotifyToolsWheel(TChartWheelEventKind kind, int wheelDelta, int x, int y);
    void NotifyToolsKey(TChartKeyEventKind kind, uint16_t key, TShiftState shift);
    void NotifyToolsDrag(TChartDragEventKind kind, TObject* source, bool& accept, int dragState, int x, int y);

private:
    // The click events of the part under (x, y); answers whether a drag may
    // start from it (the events left the press unhandled).
    bool FireClickEvents(const TClickedPart& part, TMouseButton button, TShiftState shift, int x, int y);
    void StartDrag(int x, int y, TMouseButton button, TShiftState shift);
    // Pans the axes of one orientation from pixel `from` to `to`; answers
    // whether that direction counted as moved.
    bool PanAxes(bool horizontal, int from, int to);
    void SaveScalesOnce();
    TShiftState PanKeyShift() const;
    bool WheelScrolls() const;

    TCustomChart& chart_;
};

}  // namespace qmx
