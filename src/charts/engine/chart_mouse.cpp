/*
 * Turns mouse and wheel input on a chart into tool events, click events, zooming, panning and
 * scrolling. A press goes to the tools first, then to the handlers of the part that was hit, and
 * starts a drag only if they leave it free. Moves then update the zoom band or pan the axes, and
 * the release applies or cancels the zoom. The state lives in the chart: its zoom and pan records,
 * StopMouse, by which tools and handlers claim an event, and ScalesUnsaved, which has the axis
 * scales saved before the first change so that UndoZoom can restore them.
 */
#include "charts/engine/chart_mouse_p.h"

#include <algorithm>
#include <cmath>

#include "charts/canvas/canvas.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"

namespace qmx {

namespace {

// The history without its last snapshot.
void DropLastSnapshot(TListOfZoomSnapshots& list) {
    // Keeps copies of all but the last entry, empties the list and adds them back. A list with one
    // entry or none ends up empty.
    std::vector<std::vector<TZoomSnapshot>> keep;
    for (int i = 0; i + 1 < list.Count(); ++i) keep.push_back(list.GetSnapshot(i));
    list.Clear();
    for (auto& s : keep) list.Add(std::move(s));
}

// Every key of need is held in have.
bool Holds(TShiftState have, TShiftState need) { return (need - have).Empty(); }

// The zoom animation moves each end by this part of what remains.
constexpr double kZoomAnimationFactor = 3.0;
// The wheel scrolls by this part of the range.
constexpr double kWheelScrollPart = 0.03;

}  // namespace

// ---- settings of the engine ------------------------------------------------------------------
TShiftState TChartMouse::PanKeyShift() const {
    // Without an engine context no key is required, since Holds is true for an empty set.
    return chart_.EngineContext() ? chart_.EngineContext()->PanKeyShift : TShiftState{};
}

// Without an engine context the wheel scrolls, as far as AllowPanning permits.
bool TChartMouse::WheelScrolls() const { return chart_.EngineContext() ? chart_.EngineContext()->WheelScrolls : true; }

// ---- hit test ----------------------------------------------------------------------------------
TClickedPart TChartMouse::CalcClickedPart(int x, int y, bool onlyClickable) {
    // The first hit wins, so the order of the tests is the rule: a legend at a custom position,
    // which may lie over the plot, then the series, the axes and their titles, a docked legend,
    // the chart titles and last the plot itself.
    TClickedPart r;
    TChartLegend& legend = chart_.Legend();
    if (legend.GetVisible() && legend.GetCustomPosition()) {
        const int row = legend.ItemAtPoint(x, y);
        if (row != -1) {
            r.Part = cpLegend;
            r.PointIndex = row;
            return r;
        }
    }

    const auto& list = chart_.SeriesList();
    // Runs from the last series to the first, so where two overlap the later one gets the click.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        TChartSeries& s = **it;
        if (!s.GetActive()) continue;
        // A series nobody listens to is passed over, which lets the click reach a series below it
        // or the plot.
        if (onlyClickable && !s.HasClickEvents() && !chart_.OnClickSeries) continue;
        int index = s.PointIndexAt(x, y);
        // Marks are tried only when the click missed the series' own points.
        if (index == -1 && s.Marks().GetVisible()) {
            index = s.Marks().Clicked(x, y);
            if (index != -1) {
                r.Part = cpSeriesMarks;
                r.Series = &s;
                r.PointIndex = index;
                return r;
            }
        }
        if (index != -1) {
            r.Part = cpSeries;
            r.Series = &s;
            r.PointIndex = index;
            // A pointer under the click makes it a pointer click, whichever
            // point the line test found. Only pointers that are shown: a
            // click near a corner of a plain line stays a series click.
            const auto* custom = dynamic_cast<const TCustomSeries*>(&s);
            // A series that is not a TCustomSeries has no such switch here, so its pointers are
            // always tested.
            const bool pointers = !custom || custom->Pointer().GetVisible();
            for (int i = 0; pointers && i < s.PointCount(); ++i) {
                if (s.PointerHit(i, x, y, s.ScreenXOfPoint(i), s.ScreenYOfPoint(i))) {
                    r.Part = cpSeriesPointer;
                    // The pointer's own index replaces the one found by the line test.
                    r.PointIndex = i;
                    break;
                }
            }
            return r;
        }
    }

    TChartAxes& axes = chart_.AxesList();
    for (int i = 0; i < axes.Count(); ++i) {
        TChartAxis& a = axes[i];
        if (a.GetVisible() && a.HitTest(x, y)) {
            r.Part = cpAxis;
            r.Axis = &a;
            return r;
        }
        if (a.Title().HitTest(x, y)) {
            r.Part = cpAxisTitle;
            r.Axis = &a;
            return r;
        }
    }

    if (legend.GetVisible() && !legend.GetCustomPosition()) {
        const int row = legend.ItemAtPoint(x, y);
        if (row != -1) {
            r.Part = cpLegend;
            r.PointIndex = row;
            return r;
        }
    }

    // Titles come before the plot, so one that overlaps it still gets its click. The plot counts
    // only while some series is active.
    if (chart_.Title().Clicked(x, y)) r.Part = cpTitle;
    else if (chart_.SubTitle().Clicked(x, y)) r.Part = cpSubTitle;
    else if (chart_.Foot().Clicked(x, y)) r.Part = cpFoot;
    else if (chart_.SubFoot().Clicked(x, y)) r.Part = cpSubFoot;
    else if (IsXYInRect(x, y, chart_.PlotRect) && chart_.CountActiveSeries() > 0) r.Part = cpChartRect;
    return r;
}

// ---- tools -------------------------------------------------------------------------------------
void TChartMouse::NotifyToolsMouse(TChartMouseEventKind kind, TMouseButton button, TShiftState shift, int x, int y) {
    // Tools hear the event before animations. The first one that sets StopMouse ends the round,
    // and those after it are not told.
    TChartTools* lists[] = {&chart_.Tools(), &chart_.Animations()};
    for (TChartTools* list : lists) {
        for (int i = 0; i < list->Count(); ++i) {
            TChartTool& t = list->GetTool(i);
            if (!t.GetActive()) continue;
            if (auto* in = dynamic_cast<IChartToolInput*>(&t)) {
                in->ToolMouseEvent(kind, button, shift, x, y);
                if (chart_.StopMouse) return;
            }
        }
    }
}

// Unlike mouse events, wheel, key and drag events go to every active tool that takes input,
// without a look at StopMouse, and animations do not get them.
void TChartMouse::NotifyToolsWheel(TChartWheelEventKind kind, int wheelDelta, int x, int y) {
    TChartTools& tools = chart_.Tools();
    for (int i = 0; i < tools.Count(); ++i)
        if (auto* in = dynamic_cast<IChartToolInput*>(&tools.GetTool(i)); in && tools.GetTool(i).GetActive())
            in->ToolWheelEvent(kind, wheelDelta, x, y);
}

void TChartMouse::NotifyToolsKey(TChartKeyEventKind kind, uint16_t key, TShiftState shift) {
    TChartTools& tools = chart_.Tools();
    for (int i = 0; i < tools.Count(); ++i)
        if (auto* in = dynamic_cast<IChartToolInput*>(&tools.GetTool(i)); in && tools.GetTool(i).GetActive())
            in->ToolKeyEvent(kind, key, shift);
}

void TChartMouse::NotifyToolsDrag(TChartDragEventKind kind, TObject* source, bool& accept, int dragState, int x,
                                  int y) {
    TChartTools& tools = chart_.Tools();
    for (int i = 0; i < tools.Count(); ++i)
        if (auto* in = dynamic_cast<IChartToolInput*>(&tools.GetTool(i)); in && tools.GetTool(i).GetActive())
            in->ToolDragEvent(kind, source, accept, dragState, x, y);
}

// ---- mouse down ------------------------------------------------------------------------------
bool TChartMouse::FireClickEvents(const TClickedPart& part, TMouseButton button, TShiftState shift, int x, int y) {
    // Runs the handlers for the part that was hit and returns whether a drag may start. The
    // chart's own handlers are called with StopMouse already true, so a click counts as handled
    // unless the handler sets it to false.
    TCustomChart& c = chart_;
    bool handled = false;
    bool backgroundRan = false;
    bool dragAllowed = false;
    auto background = [&] {
        // Noted even without a handler, so that a click on the plot does not run the background
        // step a second time below.
        backgroundRan = true;
        if (c.OnClickBackground) {
            c.StopMouse = true;
            c.OnClickBackground(c, button, shift, x, y);
            handled = c.StopMouse;
        }
    };
    switch (part.Part) {
        case cpLegend:
            // A click that hit a check box counts as handled, but an OnClickLegend handler has the
            // last word. Either way dragAllowed stays false, so no drag starts from the legend.
            handled = c.Legend().ClickCheckBox(part.PointIndex);
            if (c.OnClickLegend) {
                c.StopMouse = true;
                c.OnClickLegend(c, button, shift, x, y);
                handled = c.StopMouse;
            }
            break;
        case cpAxis:
            if (c.OnClickAxis) {
                c.StopMouse = true;
                c.OnClickAxis(c, *part.Axis, button, shift, x, y);
                handled = c.StopMouse;
            }
            dragAllowed = !handled;
            break;
        case cpSeries: {
            TChartSeries& s = *part.Series;
            // The series' own handler works the other way round from the chart's: StopMouse starts
            // false, and the handler must set it to claim the click. OnClickSeries runs after it
            // in any case, and its answer replaces the first.
            c.StopMouse = false;
            // One of the two handlers runs, not both: ssDouble in the shift state selects the
            // double-click one.
            TChartSeries::TSeriesClick& own = shift.Contains(ssDouble) ? s.OnDblClick : s.OnClick;
            if (own) own(s, part.PointIndex, button, shift, x, y);
            handled = c.StopMouse;
            if (c.OnClickSeries) {
                c.StopMouse = true;
                c.OnClickSeries(c, s, part.PointIndex, button, shift, x, y);
                handled = c.StopMouse;
            }
            dragAllowed = !handled;
            break;
        }
        case cpTitle:
        case cpFoot:
        case cpSubTitle:
        case cpSubFoot: {
            TChartTitle& t = part.Part == cpTitle ? c.Title()
                : part.Part == cpSubTitle         ? c.SubTitle()
                : part.Part == cpFoot             ? static_cast<TChartTitle&>(c.Foot())
                                                  : static_cast<TChartTitle&>(c.SubFoot());
            if (c.OnClickTitle) {
                c.StopMouse = true;
                c.OnClickTitle(c, t, button, shift, x, y);
                handled = c.StopMouse;
            }
            dragAllowed = !handled;
            break;
        }
        case cpChartRect:
            background();
            dragAllowed = !handled;
            break;
        default:
            // Marks, pointers, axis titles and nothing: only the background
            // click below (kept so: a click on a pointer is a background
            // click).
            break;
    }
    // A click that nobody claimed is offered to the background handler as well. The answer no
    // longer affects dragAllowed, which was settled above.
    if (!handled && !backgroundRan) background();
    // Cleared because MouseDown and MouseMove both give up while it is set.
    c.StopMouse = false;
    return dragAllowed;
}

void TChartMouse::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomChart& c = chart_;
    // A second button pressed during a drag is ignored, so it cannot restart the drag or fire
    // clicks.
    if (c.StopMouse || c.Zoom().Dragging || c.PanDrag().Dragging) return;
    c.StopMouse = false;
    NotifyToolsMouse(TChartMouseEventKind::Down, button, shift, x, y);
    // A tool that claims the press keeps it from the click handlers and from starting a drag.
    if (c.StopMouse) return;
    const TClickedPart part = CalcClickedPart(x, y, true);
    // The handlers run first because their answer decides whether the drag may start.
    if (FireClickEvents(part, button, shift, x, y)) StartDrag(x, y, button, shift);
}

void TChartMouse::DoubleClick(int x, int y) {
    // The ssDouble flag makes FireClickEvents choose OnDblClick. Its result is dropped, so a
    // double click starts no drag from here.
    const TShiftState shift = TShiftState{ssLeft} + TShiftState{ssDouble};
    FireClickEvents(CalcClickedPart(x, y, true), mbLeft, shift, x, y);
}

// Zoom and pan are tested separately, each with its own button and keys, so settings that match
// both start both. MouseMove then follows the zoom first.
void TChartMouse::StartDrag(int x, int y, TMouseButton button, TShiftState shift) {
    TCustomChart& c = chart_;
    if (!c.ActiveSeriesAllowZoom()) return;
    bool started = false;
    TPlotZoom& z = c.Zoom();
    if (z.Allow && button == z.MouseButton && Holds(shift, z.KeyShift)) {
        // A zoom in one direction spans the whole plot in the other. For a vertical zoom x runs
        // from the plot's left to its right edge, and only y comes from the mouse.
        if (z.Direction == tzdVertical) x = c.PlotRect.Left;
        else if (z.Direction == tzdHorizontal) y = c.PlotRect.Top;
        z.Start(x, y);
        if (z.Direction == tzdVertical) z.DragX = c.PlotRect.Right;
        else if (z.Direction == tzdHorizontal) z.DragY = c.PlotRect.Bottom;
        // The drawing pass draws the band while the drag lasts.
        c.Invalidate();
        started = true;
    }
    if (c.AllowPanning != pmNone && button == c.ScrollMouseButton && Holds(shift, PanKeyShift())) {
        c.PanDrag().Start(x, y);
        started = true;
    }
    if (started) c.SetCursor(c.SavedCursor);
}

// ---- mouse move ------------------------------------------------------------------------------
void TChartMouse::SaveScalesOnce() {
    // Saves once, before the first zoom or pan. Saving again later would overwrite the original
    // scales with ranges already moved, and UndoZoom could not get back to them. UndoZoom sets the
    // flag again after restoring.
    if (!chart_.ScalesUnsaved) return;
    chart_.SaveAxisScales();
    chart_.ScalesUnsaved = false;
}

// Moves the axes of one direction by the distance between two mouse positions. The result says
// that the mouse moved and this direction may be panned, even if handlers refused the move on some
// axes.
bool TChartMouse::PanAxes(bool horizontal, int from, int to) {
    TCustomChart& c = chart_;
    if (from == to) return false;
    const TPanningMode want = horizontal ? pmHorizontal : pmVertical;
    if (c.AllowPanning != want && c.AllowPanning != pmBoth) return false;
    TChartAxes& axes = c.AxesList();
    for (int i = 0; i < axes.Count(); ++i) {
        TChartAxis& a = axes[i];
        if (a.IsDepth || a.GetHorizontal() != horizontal) continue;
        // Keeps the value under the mouse in place. On a linear axis from 0 to 100 over 200
        // pixels, a move from pixel 50 to 70 gives 25 - 35 = -10, so the range becomes -10 to 90.
        const double delta = a.ScreenToValue(from) - a.ScreenToValue(to);
        // An axis never laid out has no scale to move by.
        if (!std::isfinite(delta)) continue;
        double aMin = a.GetMinimum() + delta;
        double aMax = a.GetMaximum() + delta;
        bool allow = true;
        if (c.OnAllowScroll) c.OnAllowScroll(a, aMin, aMax, allow);
        // Uses aMin and aMax as they stand after the handler, so a range it changed is the one
        // applied.
        if (allow) a.FixRange(aMin, aMax);
    }
    return true;
}

void TChartMouse::MouseMove(TShiftState shift, int x, int y) {
    TCustomChart& c = chart_;
    // Tools get no move events while the chart is being designed.
    if (!c.IsDesigning()) NotifyToolsMouse(TChartMouseEventKind::Move, mbLeft, shift, x, y);
    if (c.StopMouse) return;
    TPlotZoom& z = c.Zoom();
    TZoomPanning& pan = c.PanDrag();
    if (z.Dragging) {
        // Holds the free coordinate at the plot's edge, so the band keeps its full width or height
        // wherever the mouse goes.
        if (z.Direction == tzdVertical) x = c.PlotRect.Right;
        else if (z.Direction == tzdHorizontal) y = c.PlotRect.Bottom;
        // Redraws only when the corner really moved.
        if (x != z.DragX || y != z.DragY) {
            z.DragX = x;
            z.DragY = y;
            c.Invalidate();
        }
    } else if (pan.Dragging) {
        if (!IsXYInRect(x, y, c.PlotRect)) {
            // Leaving the plot ends the pan for good. Coming back with the button still down does
            // not resume it.
            pan.Dragging = false;
            return;
        }
        if (x == pan.DragX && y == pan.DragY) return;
        SaveScalesOnce();
        const bool movedX = PanAxes(true, pan.DragX, x);
        const bool movedY = PanAxes(false, pan.DragY, y);
        // The next step is measured from here, because the axes have already moved for this one.
        pan.DragX = x;
        pan.DragY = y;
        if (movedX || movedY) {
            if (c.OnScroll) c.OnScroll(c);
            c.Invalidate();
        }
    } else if (!c.CheckMouseOverSeries(x, y)) {
        c.SetCursor(c.SavedCursor);
    }
}

// ---- mouse up --------------------------------------------------------------------------------
void TChartMouse::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomChart& c = chart_;
    TPlotZoom& z = c.Zoom();
    // Only the button that belongs to zooming ends the zoom, whereas the release of any button
    // ends a pan below.
    if (z.Dragging && button == z.MouseButton) {
        z.Dragging = false;
        c.Canvas3D().Pen().SetMode(pmCopy);
        // A zoom in one direction leaves the other coordinate at the plot's edge, where the drag
        // put it.
        if (z.Direction != tzdVertical) z.DragX = x;
        if (z.Direction != tzdHorizontal) z.DragY = y;
        // The distance must exceed the minimum: with MinimumPixels at 5, a drag from 100 to 105
        // does nothing and one to 106 zooms. That keeps a plain click from zooming. The direction
        // that is not zoomed is not tested.
        const bool wide = z.Direction == tzdVertical || std::abs(z.DragX - z.AnchorX) > z.MinimumPixels;
        const bool tall = z.Direction == tzdHorizontal || std::abs(z.DragY - z.AnchorY) > z.MinimumPixels;
        if (wide && tall) {
            // A drag to the left, or upwards in a vertical zoom, cancels the zoom unless
            // UpLeftZooms is set. When both directions zoom, only the horizontal movement decides.
            const bool forward = z.Direction == tzdVertical ? z.AnchorY < z.DragY : z.AnchorX < z.DragX;
            if (z.UpLeftZooms || forward) c.ApplyZoomRect();
            else c.CancelZoom();
        }
        // Takes the band away (and shows the new ranges).
        c.Invalidate();
    }
    c.PanDrag().Dragging = false;
    // Tools hear of the release last, after the zoom has been applied and both drags have ended.
    NotifyToolsMouse(TChartMouseEventKind::Up, button, shift, x, y);
}

// ---- zoom ------------------------------------------------------------------------------------
void TChartMouse::ZoomToScreenRect(const TRect& r) {
    // Writes the rectangle into the corners a mouse drag would have set, then takes the same path
    // as the end of a drag.
    TPlotZoom& z = chart_.Zoom();
    z.AnchorX = r.Left;
    z.AnchorY = r.Top;
    z.DragX = r.Right;
    z.DragY = r.Bottom;
    chart_.ApplyZoomRect();
}

void TChartMouse::ApplyZoomRect() {
    TCustomChart& c = chart_;
    TPlotZoom& z = c.Zoom();
    z.OrderCorners();
    // The last active series that supports zooming converts the pixels to values, and its x range
    // then serves both top and bottom, its y range both left and right. Without such a series each
    // axis converts the corners by its own scale.
    const TChartSeries* conv = nullptr;
    const auto& list = c.SeriesList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->GetActive() && (*it)->SupportsAxisZoom()) {
            conv = *it;
            break;
        }
    if (conv) {
        const double x0 = conv->ValueAtScreenX(z.AnchorX), x1 = conv->ValueAtScreenX(z.DragX);
        const double y1 = conv->ValueAtScreenY(z.DragY), y0 = conv->ValueAtScreenY(z.AnchorY);
        ZoomValues(x0, x1, x0, x1, y1, y0, y1, y0);
    } else {
        ZoomValues(c.TopAxis().ScreenToValue(z.AnchorX), c.TopAxis().ScreenToValue(z.DragX),
                   c.BottomAxis().ScreenToValue(z.AnchorX), c.BottomAxis().ScreenToValue(z.DragX),
                   c.LeftAxis().ScreenToValue(z.DragY), c.LeftAxis().ScreenToValue(z.AnchorY),
                   c.RightAxis().ScreenToValue(z.DragY), c.RightAxis().ScreenToValue(z.AnchorY));
    }
    if (z.GetHistory()) {
        // Taken after the zoom, so the newest snapshot equals the current view. UndoZoom reads the
        // four ranges back by position, so the order left, top, right, bottom must match there.
        z.Snapshots().Add({{c.LeftAxis().GetMinimum(), c.LeftAxis().GetMaximum()},
                           {c.TopAxis().GetMinimum(), c.TopAxis().GetMaximum()},
                           {c.RightAxis().GetMinimum(), c.RightAxis().GetMaximum()},
                           {c.BottomAxis().GetMinimum(), c.BottomAxis().GetMaximum()}});
        z.HistoryCount = z.Snapshots().Count();
    }
}

void TChartMouse::ZoomValues(double topA, double topB, double bottomA, double bottomB, double leftA, double leftB,
                             double rightA, double rightB) {
    TCustomChart& c = chart_;
    TPlotZoom& z = c.Zoom();
    // Must come before the first FixRange, or the original scales would be lost.
    SaveScalesOnce();
    struct Target {
        TChartAxis& Axis;
        double Min, Max;
    };
    std::vector<Target> targets;
    // A horizontal zoom leaves the left and right axes alone, and a vertical one the top and
    // bottom. The two ends may arrive in either order, so each pair is sorted here.
    if (z.Direction != tzdHorizontal) {
        targets.push_back({c.LeftAxis(), std::min(leftA, leftB), std::max(leftA, leftB)});
        targets.push_back({c.RightAxis(), std::min(rightA, rightB), std::max(rightA, rightB)});
    }
    if (z.Direction != tzdVertical) {
        targets.push_back({c.TopAxis(), std::min(topA, topB), std::max(topA, topB)});
        targets.push_back({c.BottomAxis(), std::min(bottomA, bottomB), std::max(bottomA, bottomB)});
    }
    if (z.Animated) {
        // Draws AnimatedSteps - 1 frames, each closing a third of the remaining distance. From 0
        // to 100 towards 40 to 70, the first frame shows about 13.3 to 90 and the second 22.2 to
        // 83.3.
        for (int step = 1; step < z.AnimatedSteps; ++step) {
            for (Target& t : targets) {
                const double mn = t.Axis.GetMinimum(), mx = t.Axis.GetMaximum();
                t.Axis.FixRange(mn + (t.Min - mn) / kZoomAnimationFactor, mx - (mx - t.Max) / kZoomAnimationFactor);
            }
            c.Repaint();
        }
    }
    // The animation only comes near its goal, so the exact ranges are set at the end. Without
    // animation this is the whole zoom.
    for (Target& t : targets) t.Axis.FixRange(t.Min, t.Max);
    c.ZoomApplied = true;
    if (c.OnZoom) c.OnZoom(c);
}

// Goes back one zoom while the history holds more than one snapshot, otherwise to the scales saved
// before the first change.
void TChartMouse::UndoZoom() {
    TCustomChart& c = chart_;
    TPlotZoom& z = c.Zoom();
    const bool history = z.GetHistory();
    if (history && z.HasSnapshots() && z.Snapshots().Count() > 1) {
        TListOfZoomSnapshots& list = z.Snapshots();
        // The last snapshot is the current view, so the one before it is the goal. With three
        // snapshots the second is shown and two remain.
        const std::vector<TZoomSnapshot> back = list.GetSnapshot(list.Count() - 2);
        TChartAxis* axes[4] = {&c.LeftAxis(), &c.TopAxis(), &c.RightAxis(), &c.BottomAxis()};
        for (size_t i = 0; i < 4 && i < back.size(); ++i) axes[i]->FixRange(back[i].Minimum, back[i].Maximum);
        DropLastSnapshot(list);
        z.HistoryCount = list.Count();
    } else {
        if (history && z.HasSnapshots() && z.Snapshots().Count() == 1) {
            // A single snapshot is the current view with no zoom before it, so it is dropped and
            // the saved scales are restored below.
            DropLastSnapshot(z.Snapshots());
            z.HistoryCount = 0;
        }
        // Restores only scales that were really saved. Setting the flag afterwards makes the next
        // zoom or pan save them afresh.
        if (!c.ScalesUnsaved) {
            c.RestoreAxisScales();
            c.ScalesUnsaved = true;
        }
    }
    c.ZoomApplied = false;
    // Naming the base class calls its version directly, past any override in the chart.
    c.TCustomPlotPanelExtended::CancelZoom();
}

// ---- wheel -----------------------------------------------------------------------------------
bool TChartMouse::WheelScroll(bool down, int x, int y) {
    // Scrolls the vertical axes by a small part of their range and returns whether at least one
    // moved.
    TCustomChart& c = chart_;
    bool moved = false;
    if (WheelScrolls() && (c.AllowPanning == pmVertical || c.AllowPanning == pmBoth)) {
        TChartAxes& axes = c.AxesList();
        for (int i = 0; i < axes.Count(); ++i) {
            TChartAxis& a = axes[i];
            if (a.GetHorizontal()) continue;
            const double range = a.GetMaximum() - a.GetMinimum();
            // A range of 0 to 200 moves by 6 per call, so scrolling down gives 6 to 206.
            const double delta = (down ? 1 : -1) * kWheelScrollPart * range;
            // The handler may only veto: the range it is shown is a copy.
            double aMin = a.GetMinimum() + delta, aMax = a.GetMaximum() + delta;
            bool allow = true;
            if (c.OnAllowScroll) c.OnAllowScroll(a, aMin, aMax, allow);
            if (!allow) continue;
            a.ShiftRange(delta, false);
            moved = true;
        }
        if (moved) c.Invalidate();
    }
    // Tools are told in every case, also when wheel scrolling is off or a handler refused it.
    NotifyToolsWheel(down ? TChartWheelEventKind::WheelDown : TChartWheelEventKind::WheelUp, 0, x, y);
    return moved;
}

}  // namespace qmx
