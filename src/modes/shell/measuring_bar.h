// The measuring bar: a red dashed cross that follows the mouse over a result
// chart, a box with the axis values under it, and zooming by dragging with
// the left button. Window-free: it works on a chart through IBarChart, which
// the window implements over a real chart and its window image. Runs in the
// window thread; the main window owns one and hands it the mouse events of
// every chart the pages attach it to.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qmx {

struct TMainFields;

struct TPlotBox {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TPlotBox&) const = default;
};

// Chart pixels saved from under the cross or the box; only the chart that
// saved them knows what is inside.
class TBarBackground {
public:
    virtual ~TBarBackground() = default;
};

// What the bar needs of a chart, in chart pixels.
class IBarChart {
public:
    virtual ~IBarChart() = default;
    virtual std::string Name() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual TPlotBox PlotArea() const = 0;
    // The label texts the bottom and left axes would print for their values
    // at that pixel.
    virtual std::string BottomAxisTextAt(int x) = 0;
    virtual std::string LeftAxisTextAt(int y) = 0;
    virtual int TextWidth(const std::string& text) = 0;
    virtual int TextHeight(const std::string& text) = 0;
    // The pixels of the rectangle at (x, y) of that size, clipped to the
    // chart; nullptr when nothing of it lies on the chart.
    virtual std::unique_ptr<TBarBackground> Save(int x, int y, int width, int height) = 0;
    // Puts pixels this chart saved back where they came from, (x, y) being
    // the corner they were saved at.
    virtual void Restore(const TBarBackground& saved, int x, int y) = 0;
    // Black solid frame on white.
    virtual void DrawBox(const TPlotBox& r) = 0;
    virtual void DrawText(int x, int y, const std::string& text) = 0;
    // Red dashed line.
    virtual void DrawCrossLine(int x0, int y0, int x1, int y1) = 0;
    virtual void Repaint() = 0;
    virtual void ZoomToRect(const TPlotBox& r) = 0;
    virtual void UndoZoom() = 0;
};

enum class TBarButton { Left, Right, Middle };

class TMeasuringBar {
public:
    static constexpr int kSkipAfterRedraw = 3;

    // fields: the window's shared fields (WindowActive, MeasuringBarReset).
    explicit TMeasuringBar(TMainFields& fields) : fields_(fields) {}

    // Whether the coordinate box is drawn (the cursor-position menu item).
    std::function<bool()> BoxShown;

    // ---- state, start values as the window is created ----
    int CursorX = -1, CursorY = -1;
    int BoxLeft = -1, BoxTop = -1;
    // Mouse moves still skipped before the cross is drawn; every redraw of
    // a result chart sets it to kSkipAfterRedraw.
    int SkipMoves = kSkipAfterRedraw;
    int PressX = -1, PressY = -1;
    // A left-button release may zoom; the mode readers clear it after a
    // file is read, so the first release then only undoes a zoom.
    bool ZoomEnabled = true;
    // Set while the window is inactive: the next move repaints the charts.
    bool RepaintPending = false;
    // The chart the cross was last drawn on (none: nullptr).
    IBarChart* Chart() const { return chart_; }

    // The mouse handlers. MouseDown returns the name of the page's chart
    // menu to open at the pointer (right button on the axes or margins).
    std::optional<std::string> MouseDown(IBarChart& chart, int page, TBarButton button, int x, int y);
    void MouseMove(IBarChart& chart, int x, int y, bool leftHeld);
    void MouseUp(IBarChart& chart, TBarButton button, int x, int y);

    // A chart going away: the bar no longer draws on it or restores it.
    void ForgetChart(const IBarChart& chart);

private:
    void Move(IBarChart& chart, int x, int y, bool leftHeld);
    void RestoreBackgrounds(IBarChart& on);
    void Draw(IBarChart& chart, bool leftHeld);

    TMainFields& fields_;
    IBarChart* chart_ = nullptr;
    // Horizontal strip, vertical strip, box.
    std::unique_ptr<TBarBackground> horizontal_, vertical_, box_;
    std::string textX_, textY_;
    int boxWidth_ = 0, boxHeight_ = 0;
};

// The smallest drag, horizontally and vertically, that zooms to the dragged
// rectangle: 4 % of the chart's width.
int MinimumZoomDrag(int chartWidth);

}  // namespace qmx
