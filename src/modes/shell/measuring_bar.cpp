/*
 * Draws a cross and a value box straight onto a chart and removes them by putting saved pixels
 * back. Each move that isn't skipped restores what the last one covered, saves the clean pixels at
 * the new place and only then draws. SkipMoves holds this off for a few moves after a redraw, and
 * chart_ tells whose pixels the saved backgrounds are. A left press stores a corner that the
 * release turns into a zoom or an undo.
 */
#include "modes/shell/measuring_bar.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/main_pages.h"
#include "core/main_state.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

// Strips under the cross lines are this thick.
constexpr int kStrip = 3;

// The edges count as inside, so a right click exactly on the frame opens no menu.
bool Inside(const TPlotBox& r, int x, int y) { return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom; }

// std::clamp is undefined when hi is below lo, which an empty plot area could give; lo is returned
// then.
int Clamp(int v, int lo, int hi) { return lo <= hi ? std::clamp(v, lo, hi) : lo; }

// The chart menu a right click on the axes opens, by page and chart.
std::optional<std::string> ChartMenu(int page, const std::string& chartName) {
    switch (page) {
        case pgVelocity: return "PredkoscPopupMenu";
        case pgStraightness:
            if (chartName == "ProstoliniowoscWykresPionowyChart") return "ProstoliniowoscPionowyPopupMenu";
            if (chartName == "ProstoliniowoscWykresPoziomyChart") return "ProstoliniowoscPoziomyPopupMenu";
            return std::nullopt;
        case pgFFT:
            if (chartName == "FFTWykresCzasChart") return "FFTCzasPopupMenu";
            return std::nullopt;
        case pgDynamic: return "DynamicWykresPopupMenu";
        default: return std::nullopt;
    }
}

}  // namespace

// A chart 800 pixels wide gives 4.0 * 800 / 100 = 32.
int MinimumZoomDrag(int chartWidth) { return static_cast<int>(Round(4.0 * chartWidth / 100.0)); }

std::optional<std::string> TMeasuringBar::MouseDown(IBarChart& chart, int page, TBarButton button, int x, int y) {
    if (!fields_.WindowActive) return std::nullopt;
    const TPlotBox plot = chart.PlotArea();
    if (button == TBarButton::Left) {
        // A press beside the plot counts from the nearest edge: with plot.Left at 60, a press at x
        // = 20 stores 60.
        PressX = Clamp(x, plot.Left, plot.Right);
        PressY = Clamp(y, plot.Top, plot.Bottom);
        SkipMoves = kSkipAfterRedraw;
    } else if (button == TBarButton::Right && !Inside(plot, x, y)) {
        return ChartMenu(page, chart.Name());
    }
    return std::nullopt;
}

void TMeasuringBar::MouseUp(IBarChart& chart, TBarButton button, int x, int y) {
    if (!fields_.WindowActive) return;
    if (button == TBarButton::Right) {
        SkipMoves = kSkipAfterRedraw;
        // Without a chart the next drawn move restores nothing, so pixels saved before a redraw
        // can't be pasted over the new picture.
        chart_ = nullptr;
        return;
    }
    if (button != TBarButton::Left) return;
    SkipMoves = kSkipAfterRedraw;
    chart_ = nullptr;
    // Earlier versions zoomed from the corner (-1, -1) when the button went
    // down before the window was active; with no press there is no drag.
    const bool pressed = PressX >= 0 && PressY >= 0;
    if (!ZoomEnabled) {
        chart.UndoZoom();
    } else if (pressed) {
        // Only a drag down and to the right zooms; a plain click or a drag in another direction
        // undoes the zoom.
        if (x > PressX && y > PressY) {
            const int least = MinimumZoomDrag(chart.Width());
            // Both sides must reach the minimum. At a width of 800, a drag of 31 by 200 pixels
            // falls short and passes the whole plot area instead.
            if (x - PressX >= least && y - PressY >= least) chart.ZoomToRect({PressX, PressY, x, y});
            else chart.ZoomToRect(chart.PlotArea());
        } else {
            chart.UndoZoom();
        }
    }
    // Clearing the corner keeps a release without its own press from zooming, and enabling the
    // zoom again limits the block to one release.
    PressX = PressY = -1;
    ZoomEnabled = true;
}

void TMeasuringBar::ForgetChart(const IBarChart& chart) {
    // Charts are compared by address; if another chart holds the cross, its saved pixels must
    // stay.
    if (chart_ != &chart) return;
    chart_ = nullptr;
    horizontal_.reset();
    vertical_.reset();
    box_.reset();
}

void TMeasuringBar::MouseMove(IBarChart& chart, int x, int y, bool leftHeld) {
    try {
        Move(chart, x, y, leftHeld);
    } catch (const std::exception&) {
        // The next move starts afresh.
    }
}

void TMeasuringBar::RestoreBackgrounds(IBarChart& on) {
    // Save may have returned nullptr, hence the checks. The corners must still be those of the
    // save, so this runs before Move changes the cursor and box positions.
    if (horizontal_) on.Restore(*horizontal_, 0, CursorY);
    if (vertical_) on.Restore(*vertical_, CursorX, 0);
    if (box_) on.Restore(*box_, BoxLeft, BoxTop);
}

void TMeasuringBar::Move(IBarChart& chart, int x, int y, bool leftHeld) {
    if (!fields_.WindowActive) {
        RepaintPending = true;
        return;
    }
    // Inactive meanwhile, or a dialog closed over the chart: whatever is
    // drawn on the charts is drawn afresh.
    if (RepaintPending || fields_.MeasuringBarReset) {
        chart.Repaint();
        // The cross may still stand on another chart than the one under the mouse, so that one is
        // repainted too.
        if (chart_ && chart_ != &chart) chart_->Repaint();
        SkipMoves = kSkipAfterRedraw;
        chart_ = nullptr;
        RepaintPending = false;
        fields_.MeasuringBarReset = false;
    }
    const TPlotBox plot = chart.PlotArea();
    x = Clamp(x, plot.Left, plot.Right);
    y = Clamp(y, plot.Top, plot.Bottom);

    if (SkipMoves == 0) {
        if (chart_ == &chart) {
            RestoreBackgrounds(chart);
        } else if (chart_) {
            // The old chart gets its pixels back before chart_ changes, because only the chart
            // that saved them can restore them.
            RestoreBackgrounds(*chart_);
            // The new chart's pixels are saved during this same move, but drawing waits: this move
            // and the next two count down from 3, and the one after draws.
            SkipMoves = kSkipAfterRedraw;
            chart.Repaint();
            chart_ = &chart;
        } else {
            chart_ = &chart;
        }
        // Dropped before the calls below, so that an exception there leaves no old pixels to be
        // restored at a new position.
        horizontal_.reset();
        vertical_.reset();
        box_.reset();
        textX_ = "X = " + chart.BottomAxisTextAt(x);
        textY_ = "Y = " + chart.LeftAxisTextAt(y);
        // Of the four X widths, two are the left margin that Draw uses and two remain on the right
        // of the longer text.
        boxWidth_ = std::max(chart.TextWidth(textX_), chart.TextWidth(textY_)) + chart.TextWidth("XXXX");
        boxHeight_ = 3 * chart.TextHeight("W");
        CursorX = x;
        CursorY = y;
        BoxLeft = plot.Right - boxWidth_;
        BoxTop = plot.Top;
        // All three areas are saved before anything is drawn, so none holds a piece of the cross
        // and they can be restored in any order.
        horizontal_ = chart.Save(0, CursorY, chart.Width(), kStrip);
        vertical_ = chart.Save(CursorX, 0, kStrip, chart.Height());
        box_ = chart.Save(BoxLeft, BoxTop, boxWidth_, boxHeight_);
    }
    if (SkipMoves == 0) Draw(chart, leftHeld);
    else --SkipMoves;
}

void TMeasuringBar::Draw(IBarChart& chart, bool leftHeld) {
    const TPlotBox plot = chart.PlotArea();
    if (!BoxShown || BoxShown()) {
        chart.DrawBox({BoxLeft, BoxTop, BoxLeft + boxWidth_, BoxTop + boxHeight_});
        const int h = chart.TextHeight("W");
        const int textX = BoxLeft + chart.TextWidth("XX");
        // With a text height of 16 the box is 48 high and the lines start 8 and 24 below its top,
        // leaving 8 free at the bottom.
        chart.DrawText(textX, BoxTop + static_cast<int>(Round(0.5 * h)), textX_);
        chart.DrawText(textX, BoxTop + static_cast<int>(Round(1.5 * h)), textY_);
    }
    chart.DrawCrossLine(plot.Left, CursorY, plot.Right, CursorY);
    chart.DrawCrossLine(CursorX, plot.Top, CursorX, plot.Bottom);
    if (leftHeld && PressX >= 0 && PressY >= 0) {
        chart.DrawCrossLine(plot.Left, PressY, plot.Right, PressY);
        chart.DrawCrossLine(PressX, plot.Top, PressX, plot.Bottom);
    }
}

}  // namespace qmx
