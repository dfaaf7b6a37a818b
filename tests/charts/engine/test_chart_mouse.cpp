// The operator's mouse on a chart: rubber-band zoom (minimum drag, undo by a
// backward drag, zoom directions), ZoomToScreenRect, the zoom history and
// animation, panning, wheel scrolling, the hit test of every part, the click
// events and the tools' input; last, a real chart window driven through the
// platform's synthetic input.
//
// Expected ranges come from the linear pixel-to-value formula of the axes
// applied to the axis state of the last drawing pass (value = minimum +
// (pixel - start) * range / size, from the top down on vertical axes).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/effects.h"
#include "charts/engine/chart.h"
#include "charts/engine/chart_mouse_p.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/recording_canvas.h"
#include "test_util/gui_test_env.h"

namespace qmx::test {
namespace {

// Each product is formed in double before the division, so the integer pixel widths lose nothing.
// With an axis of 0..100 drawn from pixel 50 to 550, pixel 150 gives 0 + 100 * 100 / 500 = 20.
// PixelStart and PixelEnd must differ, so the chart has to be drawn before this is called.
double HorizValue(const TChartAxis& a, int px) {
    return a.ScaleMinimum + (px - a.PixelStart) * (a.ScaleMaximum - a.ScaleMinimum) / (a.PixelEnd - a.PixelStart);
}
double VertValue(const TChartAxis& a, int py) {
    return a.ScaleMaximum - (py - a.PixelStart) * (a.ScaleMaximum - a.ScaleMinimum) / (a.PixelEnd - a.PixelStart);
}

// A copy of an axis' two ends. The tests hold axes by reference, so a range needed after a gesture
// has to be copied out before it.
struct TRange {
    double Min, Max;
};
// Reads the getters, whereas the two converters above read ScaleMinimum and ScaleMaximum. Tests
// that go on to convert pixels after changing a range draw in between, so that both agree.
TRange RangeOf(const TChartAxis& a) { return {a.GetMinimum(), a.GetMaximum()}; }

// A chart that notes the bottom axis' range at every immediate repaint (the
// steps of an animated zoom).
class TStepChart : public TChart {
public:
    using TChart::TChart;
    // The range is noted before the inherited repaint runs, so each entry is the range this
    // repaint was asked to show.
    void Repaint() override {
        Steps.push_back(RangeOf(BottomAxis()));
        TChart::Repaint();
    }
    std::vector<TRange> Steps;
};

// Y values with a flat piece (points 2 and 3) and a peak (point 5).
constexpr double kY[] = {0, 5, 20, 20, 10, 40, 10, 5, 0, 5, 0};

// A 600 x 400 flat chart with a line series over X 0..100, drawn once.
struct TRig {
    // Members are destroyed in reverse order, so the library, declared before the chart that
    // points to it, outlives that chart.
    TChartCanvasLibrary lib;
    std::unique_ptr<TStepChart> chart;
    std::unique_ptr<TLineSeries> series;
    TRecordingCanvas rec{1000, 1000};

    // Builds the chart without 3D and legend, attaches the series and ends with a drawing pass.
    // That pass is what gives the axes their pixel ends and the chart its PlotRect; without it the
    // converters would have nothing to divide by.
    TRig() {
        EnsureGuiSession();
        InstallChartEffects(lib);
        chart = std::make_unique<TStepChart>(nullptr, &lib);
        chart->SetBevelOuter(bvNone);
        chart->SetBufferedDisplay(false);
        chart->SetBounds(0, 0, 600, 400);
        chart->SetView3D(false);
        chart->Legend().SetVisible(false);
        series = std::make_unique<TLineSeries>(nullptr);
        // X runs 0, 10, ... 100. The bound of 11 has to match the length of kY, so change both
        // together.
        for (int i = 0; i < 11; ++i) series->AddPointXY(i * 10, kY[i]);
        chart->AttachSeries(*series);
        Draw();
    }
    ~TRig() {
        // The series leaves the chart before the chart goes.
        chart->RemoveSeries(*series);
    }
    // Call this after a change of scales and before the next pixel conversion or screen position,
    // as those rely on what the last pass left behind.
    void Draw() { chart->Draw(&rec, chart->GetPanelRect()); }
    TChartAxis& Bottom() { return chart->BottomAxis(); }
    TChartAxis& Left() { return chart->LeftAxis(); }
    // Returns the chart's live rectangle, not a copy. Tests that keep using the same pixels take a
    // TRect copy first, so a later layout cannot move their coordinates.
    const TRect& Plot() { return chart->PlotRect; }
    // A press, two moves and the release, as the operator drags.
    void Drag(TMouseButton b, int x0, int y0, int x1, int y1) {
        // Any button other than the left one is treated as the right one. The set goes with the
        // press and the moves, while the release passes an empty set because the button is up by
        // then.
        const TShiftState held{b == mbLeft ? ssLeft : ssRight};
        chart->DoMouseDown(b, held, x0, y0);
        // The halfway move makes the gesture arrive in two parts, so the result must depend on
        // where the drag ends and not on the first move alone.
        chart->DoMouseMove(held, (x0 + x1) / 2, (y0 + y1) / 2);
        chart->DoMouseMove(held, x1, y1);
        chart->DoMouseUp(b, {}, x1, y1);
    }
};

// Also demands that the axis is no longer automatic, so it suits axes that were given an explicit
// range. The tolerance absorbs rounding, since the expected ends are worked out separately from
// the chart's own arithmetic.
void ExpectRange(const TChartAxis& a, double mn, double mx) {
    EXPECT_NEAR(a.GetMinimum(), mn, 1e-9);
    EXPECT_NEAR(a.GetMaximum(), mx, 1e-9);
    EXPECT_FALSE(a.GetAutomatic());
}

// ---- rubber band -----------------------------------------------------------------------------
TEST(ChartZoom, DragsZoomUndoOrDoNothingByLengthDirectionAndSettings) {
    // The three outcomes decide which block of checks runs after the drag. Zoom and undo are told
    // apart by their events as well as by the axes.
    enum Outcome { kNothing, kZoom, kUndo };
    struct Case {
        const char* name;
        TPlotZoomDirection direction;
        bool upLeftZooms;
        int minimumPixels;
        // Signed distance from the press to the release: negative dx is leftward, negative dy is
        // upward.
        int dx, dy;
        // When set, the chart is zoomed in code before the drag. The rows that expect an undo set
        // it, so that there is something to go back from.
        bool zoomedBefore;
        Outcome outcome;
    };
    // The rows around the limit show that it must be exceeded: with a minimum of 16, a side of 17
    // zooms and a side of 16 does not, even if the other side is 40. The same 10-pixel drag
    // appears with minimums of 16 and 5, so only the setting can explain the different outcome.
    const Case cases[] = {
        {"10-pixel drag", tzdBoth, false, 16, 10, 10, false, kNothing},
        {"17-pixel drag", tzdBoth, false, 16, 17, 17, false, kZoom},
        {"16 pixels is not longer than 16", tzdBoth, false, 16, 16, 40, false, kNothing},
        {"wide but 10 high", tzdBoth, false, 16, 200, 10, false, kNothing},
        {"minimum 5, 10-pixel drag", tzdBoth, false, 5, 10, 10, false, kZoom},
        {"right to left undoes", tzdBoth, false, 16, -150, 100, true, kUndo},
        {"right to left and upward undoes", tzdBoth, false, 16, -150, -100, true, kUndo},
        {"right to left zooms with UpLeftZooms", tzdBoth, true, 16, -150, 100, false, kZoom},
        {"horizontal: only the width counts", tzdHorizontal, false, 16, 150, 3, false, kZoom},
        {"horizontal: leftward undoes", tzdHorizontal, false, 16, -150, 100, true, kUndo},
        {"vertical: only the height counts", tzdVertical, false, 16, 3, 150, false, kZoom},
        {"vertical: upward undoes", tzdVertical, false, 16, 150, -150, true, kUndo},
        {"vertical: a wide flat drag is nothing", tzdVertical, false, 16, 200, 10, false, kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new chart for each row, so no range, zoom flag or setting carries over from the row
        // before.
        TRig rig;
        TPlotZoom& z = rig.chart->Zoom();
        z.Direction = c.direction;
        z.UpLeftZooms = c.upLeftZooms;
        z.MinimumPixels = c.minimumPixels;
        // The automatic ranges before any zoom. An undo is compared with these, not with the
        // ranges just before the drag.
        const TRange bottom0 = RangeOf(rig.Bottom()), left0 = RangeOf(rig.Left());
        if (c.zoomedBefore) {
            rig.chart->ZoomToScreenRect(
                {rig.Plot().Left + 20, rig.Plot().Top + 20, rig.Plot().Left + 300, rig.Plot().Top + 250});
            // Brings the axes' drawing state up to the new scales, which the pixel conversions
            // further down depend on.
            rig.Draw();
        }
        // The counters are connected after the preparing zoom, so they count what the drag causes
        // and nothing else.
        int undos = 0, zooms = 0;
        rig.chart->OnUndoZoom = [&](TObject&) { ++undos; };
        rig.chart->OnZoom = [&](TObject&) { ++zooms; };
        const TChartAxis& b = rig.Bottom();
        const TChartAxis& l = rig.Left();
        // The state just before the drag, which may already be zoomed. The rows where nothing
        // should happen compare with it.
        const TRange bottomBefore = RangeOf(b), leftBefore = RangeOf(l);
        const bool bottomAutoBefore = b.GetAutomatic(), leftAutoBefore = l.GetAutomatic();
        // The press lies far enough inside the plot for drags of 150 pixels to the left or upward
        // to stay within it; 150 pixels upward end exactly on the top edge.
        const int x0 = rig.Plot().Left + 200, y0 = rig.Plot().Top + 150;
        const int x1 = x0 + c.dx, y1 = y0 + c.dy;
        // Where the band's corners end up on the axes of the last pass.
        const double bx0 = HorizValue(b, std::min(x0, x1)), bx1 = HorizValue(b, std::max(x0, x1));
        // The larger y is lower on the screen and gives the minimum. A drag of dy = 17 from Top +
        // 150 takes the minimum at Top + 167 and the maximum at Top + 150. These values must be
        // taken before the drag, since b and l refer to the live axes.
        const double ly0 = VertValue(l, std::max(y0, y1)), ly1 = VertValue(l, std::min(y0, y1));
        rig.Drag(mbLeft, x0, y0, x1, y1);
        EXPECT_FALSE(z.Dragging);
        switch (c.outcome) {
            case kNothing:
                // Neither counter ever goes down, so a sum of zero means that neither event fired.
                EXPECT_EQ(zooms + undos, 0);
                EXPECT_EQ(b.GetAutomatic(), bottomAutoBefore);
                EXPECT_EQ(l.GetAutomatic(), leftAutoBefore);
                EXPECT_EQ(RangeOf(b).Min, bottomBefore.Min);
                EXPECT_EQ(RangeOf(l).Max, leftBefore.Max);
                EXPECT_EQ(rig.chart->ZoomApplied, c.zoomedBefore);
                break;
            case kZoom:
                EXPECT_EQ(zooms, 1);
                EXPECT_TRUE(rig.chart->ZoomApplied);
                // The bottom axis takes part in every direction except the vertical one, where it
                // has to stay automatic. The top axis must receive the same range as the bottom
                // one, and the right axis the same as the left.
                if (c.direction != tzdVertical) {
                    ExpectRange(b, bx0, bx1);
                    ExpectRange(rig.chart->TopAxis(), bx0, bx1);
                } else {
                    EXPECT_TRUE(b.GetAutomatic());
                }
                if (c.direction != tzdHorizontal) {
                    ExpectRange(l, ly0, ly1);
                    ExpectRange(rig.chart->RightAxis(), ly0, ly1);
                } else {
                    EXPECT_TRUE(l.GetAutomatic());
                }
                break;
            case kUndo:
                EXPECT_EQ(undos, 1);
                EXPECT_EQ(zooms, 0);
                EXPECT_FALSE(rig.chart->ZoomApplied);
                EXPECT_TRUE(b.GetAutomatic());
                EXPECT_TRUE(l.GetAutomatic());
                // The axes are automatic again, but their ranges are compared after a new pass has
                // worked them out from the data. Exact equality is fair here, because the same
                // data gives the same ends.
                rig.Draw();
                EXPECT_EQ(RangeOf(b).Min, bottom0.Min);
                EXPECT_EQ(RangeOf(b).Max, bottom0.Max);
                EXPECT_EQ(RangeOf(l).Max, left0.Max);
                break;
        }
    }
}

// Stops in the middle of the drag, because the band's corners are what is checked here and not the
// resulting zoom.
TEST(ChartZoom, BandSpansTheFullHeightWhenHorizontalAndTheFullWidthWhenVertical) {
    for (TPlotZoomDirection d : {tzdHorizontal, tzdVertical}) {
        TRig rig;
        TPlotZoom& z = rig.chart->Zoom();
        z.Direction = d;
        const TRect p = rig.Plot();
        rig.chart->DoMouseDown(mbLeft, {ssLeft}, p.Left + 50, p.Top + 60);
        rig.chart->DoMouseMove({ssLeft}, p.Left + 250, p.Top + 160);
        // The corners below describe a band in progress, so there is no point in comparing them if
        // the drag never began.
        ASSERT_TRUE(z.Dragging);
        // The pointer went from Top + 60 to Top + 160, yet a horizontal band must reach from Top
        // to Bottom. Along the zoomed direction the corners keep the pointer's own positions.
        if (d == tzdHorizontal) {
            EXPECT_EQ(z.AnchorY, p.Top);
            EXPECT_EQ(z.DragY, p.Bottom);
            EXPECT_EQ(z.AnchorX, p.Left + 50);
            EXPECT_EQ(z.DragX, p.Left + 250);
        } else {
            EXPECT_EQ(z.AnchorX, p.Left);
            EXPECT_EQ(z.DragX, p.Right);
            EXPECT_EQ(z.AnchorY, p.Top + 60);
            EXPECT_EQ(z.DragY, p.Top + 160);
        }
        // Finishes the gesture so that the chart is not destroyed with a drag still open.
        rig.chart->DoMouseUp(mbLeft, {}, p.Left + 250, p.Top + 160);
    }
}

TEST(ChartZoom, ZoomToScreenRectGivesTheSameRangesInAnyCornerOrder) {
    // The expected values come from a chart that is never zoomed. They hold for the charts in the
    // loop because every TRig is built and laid out alike.
    TRig probe;
    const TRect p = probe.Plot();
    const int l = p.Left + 40, t = p.Top + 30, r = p.Left + 320, b = p.Top + 210;
    const double x0 = HorizValue(probe.Bottom(), l), x1 = HorizValue(probe.Bottom(), r);
    const double y0 = VertValue(probe.Left(), b), y1 = VertValue(probe.Left(), t);
    // The rectangle as it is, with both pairs swapped, with left and right swapped, and with top
    // and bottom swapped.
    const TRect orders[] = {{l, t, r, b}, {r, b, l, t}, {r, t, l, b}, {l, b, r, t}};
    for (const TRect& o : orders) {
        // Zooming the same chart again would map the same pixels through scales that are already
        // zoomed and give different values, so each order gets its own chart.
        TRig rig;
        rig.chart->ZoomToScreenRect(o);
        EXPECT_TRUE(rig.chart->ZoomApplied);
        ExpectRange(rig.Bottom(), x0, x1);
        ExpectRange(rig.Left(), y0, y1);
    }
}

// Runs the same two zooms with and without history. With it, two cancels are needed to get back to
// the automatic scales; without it, one is enough. The checks after the branch are shared by both.
TEST(ChartZoom, WithHistoryEachUndoGoesBackOneZoomAndTheLastToTheAutomaticScales) {
    for (bool history : {true, false}) {
        SCOPED_TRACE(history ? "history" : "no history");
        TRig rig;
        rig.chart->Zoom().SetHistory(history);
        const TRange b0 = RangeOf(rig.Bottom()), l0 = RangeOf(rig.Left());
        const TRect p = rig.Plot();
        rig.chart->ZoomToScreenRect({p.Left + 50, p.Top + 50, p.Left + 400, p.Top + 300});
        // Taken between the two zooms, as this is the state the first cancel has to bring back.
        const TRange first = RangeOf(rig.Bottom()), firstLeft = RangeOf(rig.Left());
        rig.Draw();
        rig.chart->ZoomToScreenRect({p.Left + 100, p.Top + 100, p.Left + 200, p.Top + 200});
        rig.Draw();
        // The second rectangle covers 100 pixels of the plot's width, so the range must be
        // narrower than after the first. This makes sure there really are two different zooms to
        // undo.
        EXPECT_LT(RangeOf(rig.Bottom()).Max - RangeOf(rig.Bottom()).Min, first.Max - first.Min);
        EXPECT_EQ(rig.chart->Zoom().HistoryCount, history ? 2 : 0);

        rig.chart->CancelZoom();
        if (history) {
            ExpectRange(rig.Bottom(), first.Min, first.Max);
            ExpectRange(rig.Left(), firstLeft.Min, firstLeft.Max);
            EXPECT_EQ(rig.chart->Zoom().HistoryCount, 1);
            // Draws the restored zoom before the second cancel, which then takes the last entry
            // off the history.
            rig.Draw();
            rig.chart->CancelZoom();
        }
        EXPECT_EQ(rig.chart->Zoom().HistoryCount, 0);
        EXPECT_TRUE(rig.Bottom().GetAutomatic());
        EXPECT_TRUE(rig.Left().GetAutomatic());
        EXPECT_TRUE(rig.chart->ScalesUnsaved);
        rig.Draw();
        EXPECT_EQ(RangeOf(rig.Bottom()).Min, b0.Min);
        EXPECT_EQ(RangeOf(rig.Bottom()).Max, b0.Max);
        EXPECT_EQ(RangeOf(rig.Left()).Max, l0.Max);
    }
}

TEST(ChartZoom, AnimatedZoomRepaintsAtEveryStepEachEndAThirdOfTheWayOn) {
    TRig rig;
    TPlotZoom& z = rig.chart->Zoom();
    z.Animated = true;
    z.AnimatedSteps = 4;
    // Start and target are both read before the zoom, because afterwards the axis holds the final
    // range.
    const TRange start = RangeOf(rig.Bottom());
    const TRect p = rig.Plot();
    const int l = p.Left + 100, r = p.Left + 300;
    const double t0 = HorizValue(rig.Bottom(), l), t1 = HorizValue(rig.Bottom(), r);
    rig.chart->ZoomToScreenRect({l, p.Top + 20, r, p.Top + 200});
    // The loop below runs over the recorded steps and would pass without checking anything if
    // there were none.
    ASSERT_EQ(rig.chart->Steps.size(), 3u);
    double mn = start.Min, mx = start.Max;
    for (const TRange& s : rig.chart->Steps) {
        // Each step covers a third of what is left, not of the whole way, so the expected value
        // has to be carried from one step to the next.
        mn += (t0 - mn) / 3;
        mx -= (mx - t1) / 3;
        EXPECT_NEAR(s.Min, mn, 1e-9);
        EXPECT_NEAR(s.Max, mx, 1e-9);
    }
    // After three such steps 8/27 of the distance still remains, so the last step must set the
    // target itself and not move another third.
    ExpectRange(rig.Bottom(), t0, t1);
}

// ---- panning ---------------------------------------------------------------------------------
TEST(ChartPan, RightDragMovesTheAxesOfTheAllowedDirections) {
    struct Case {
        TPanningMode mode;
        // Which axes the mode lets move. An axis that is not allowed to move must stay automatic,
        // not merely keep its values.
        bool horizontal, vertical;
    };
    for (const Case& c : {Case{pmBoth, true, true}, Case{pmHorizontal, true, false}, Case{pmVertical, false, true},
                          Case{pmNone, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TRig rig;
        rig.chart->AllowPanning = c.mode;
        int scrolls = 0;
        rig.chart->OnScroll = [&](TObject&) { ++scrolls; };
        const TRange b0 = RangeOf(rig.Bottom()), l0 = RangeOf(rig.Left());
        const TRect p = rig.Plot();
        // The pointer goes 60 pixels left and 45 down. The data follows it, so both ranges shift
        // toward higher values.
        const int x0 = p.Left + 200, y0 = p.Top + 100, x1 = x0 - 60, y1 = y0 + 45;
        // The worth of the movement in axis units. On 0..100 over 500 pixels, 60 pixels are 12 and
        // the range becomes 12..112. On a vertical 0..40 over 200 pixels, 45 pixels are 9 and it
        // becomes 9..49.
        const double dx = HorizValue(rig.Bottom(), x0) - HorizValue(rig.Bottom(), x1);
        const double dy = VertValue(rig.Left(), y0) - VertValue(rig.Left(), y1);
        rig.chart->DoMouseDown(mbRight, {ssRight}, x0, y0);
        // A single move instead of the rig's Drag helper, which sends two, because the test
        // expects exactly one OnScroll.
        rig.chart->DoMouseMove({ssRight}, x1, y1);
        rig.chart->DoMouseUp(mbRight, {}, x1, y1);
        EXPECT_FALSE(rig.chart->PanDrag().Dragging);
        // One move gives one event even when it shifts axes in both directions, and no event when
        // the mode allows neither.
        EXPECT_EQ(scrolls, c.horizontal || c.vertical ? 1 : 0);
        if (c.horizontal) ExpectRange(rig.Bottom(), b0.Min + dx, b0.Max + dx);
        else EXPECT_TRUE(rig.Bottom().GetAutomatic());
        if (c.vertical) ExpectRange(rig.Left(), l0.Min + dy, l0.Max + dy);
        else EXPECT_TRUE(rig.Left().GetAutomatic());
        // A pan changes the scales but does not count as a zoom, although CancelZoom can take it
        // back.
        EXPECT_FALSE(rig.chart->ZoomApplied);
        // A pan is undone like a zoom: the scales saved before it return.
        if (c.horizontal || c.vertical) {
            rig.chart->CancelZoom();
            EXPECT_TRUE(rig.Bottom().GetAutomatic());
            EXPECT_TRUE(rig.Left().GetAutomatic());
        }
    }
}

TEST(ChartPan, StartsOnlyWithTheEngineContextsPanKeysHeld) {
    TClassRegistry registry;
    TChartEngineContext context(registry);
    // The keys that must be held along with the right button for a pan to start. The context is
    // created outside the loop, so it outlives each chart that is given it.
    context.PanKeyShift = TShiftState{ssCtrl};
    for (bool ctrl : {false, true}) {
        TRig rig;
        rig.chart->SetEngineContext(&context);
        const TRect p = rig.Plot();
        TShiftState held{ssRight};
        if (ctrl) held = held + TShiftState{ssCtrl};
        rig.chart->DoMouseDown(mbRight, held, p.Left + 200, p.Top + 100);
        rig.chart->DoMouseMove(held, p.Left + 150, p.Top + 100);
        rig.chart->DoMouseUp(mbRight, {}, p.Left + 150, p.Top + 100);
        // The drag is purely horizontal, so the bottom axis tells the whole story: it stays
        // automatic without Ctrl and gets a fixed range with it.
        EXPECT_EQ(rig.Bottom().GetAutomatic(), !ctrl);
    }
}

TEST(ChartPan, LeavingTheChartRectangleEndsTheDrag) {
    TRig rig;
    const TRect p = rig.Plot();
    const int x0 = p.Left + 200, y0 = p.Top + 100;
    rig.chart->DoMouseDown(mbRight, {ssRight}, x0, y0);
    // A small move first, so that a pan is really under way before the pointer leaves.
    rig.chart->DoMouseMove({ssRight}, x0 - 10, y0);
    rig.Draw();
    const TRange after = RangeOf(rig.Bottom());
    // Five pixels past the right edge of the plot is enough to end the drag, although the button
    // is still held.
    rig.chart->DoMouseMove({ssRight}, p.Right + 5, y0);
    EXPECT_FALSE(rig.chart->PanDrag().Dragging);
    // The pointer is back inside with the button still down. The pan must not resume, so the range
    // has to be exactly what it was before the pointer left.
    rig.chart->DoMouseMove({ssRight}, x0 - 100, y0 + 50);
    EXPECT_EQ(RangeOf(rig.Bottom()).Min, after.Min);
    EXPECT_EQ(RangeOf(rig.Bottom()).Max, after.Max);
}

TEST(ChartPan, AllowScrollVetoesOrReplacesTheRangeOfAnAxis) {
    TRig rig;
    const TRange l0 = RangeOf(rig.Left());
    // The range is passed by reference, so the handler can replace it, and the flag lets it refuse
    // the move for one axis without affecting the others.
    rig.chart->OnAllowScroll = [&](TChartAxis& a, double& mn, double& mx, bool& allow) {
        if (&a == &rig.chart->BottomAxis()) allow = false;
        if (&a == &rig.chart->LeftAxis()) {
            mn = -7;
            mx = 70;
        }
    };
    const TRect p = rig.Plot();
    // The drag sends two moves, and the replaced range does not depend on how far the pointer
    // went, so the left axis still ends at -7..70.
    rig.Drag(mbRight, p.Left + 200, p.Top + 100, p.Left + 150, p.Top + 150);
    EXPECT_TRUE(rig.Bottom().GetAutomatic());
    ExpectRange(rig.Left(), -7, 70);
    // The wheel asks the same handler but only takes its veto.
    rig.Draw();
    const TRange l1 = RangeOf(rig.Left());
    rig.chart->DoMouseWheel({}, -120, {p.Left + 10, p.Top + 10});
    // The handler writes -7 and 70 again here, but the wheel must not use them. From -7..70 the
    // shift is 0.03 * 77 = 2.31, giving -4.69..72.31.
    ExpectRange(rig.Left(), l1.Min + 0.03 * (l1.Max - l1.Min), l1.Max + 0.03 * (l1.Max - l1.Min));
    (void)l0;
}

// ---- wheel -----------------------------------------------------------------------------------
TEST(ChartWheel, ScrollsTheVerticalAxesByThreePercentWhenAllowed) {
    TClassRegistry registry;
    TChartEngineContext context(registry);
    // Each row sets two conditions that must both hold for the wheel to scroll: the context allows
    // it, and the panning mode includes the vertical direction.
    struct Case {
        TPanningMode mode;
        bool wheelScrolls;
        int delta;
        int sign;  // of the shift; 0: none
    };
    // A negative delta raises the range and a positive one lowers it, so the sign of the shift is
    // opposite to that of the delta.
    const Case cases[] = {
        {pmBoth, true, -120, +1},      {pmBoth, true, 120, -1}, {pmVertical, true, -120, +1},
        {pmHorizontal, true, -120, 0}, {pmNone, true, 120, 0},  {pmBoth, false, -120, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.wheelScrolls) + " " + std::to_string(c.delta));
        TRig rig;
        // The context is shared by all rows, so it is set again before each new chart receives it.
        context.WheelScrolls = c.wheelScrolls;
        rig.chart->SetEngineContext(&context);
        rig.chart->AllowPanning = c.mode;
        const TRange l0 = RangeOf(rig.Left()), r0 = RangeOf(rig.chart->RightAxis());
        const bool handled = rig.chart->DoMouseWheel({}, c.delta, {100, 100});
        // The return value tells the caller whether the wheel was used, so it has to be false
        // whenever nothing scrolls.
        EXPECT_EQ(handled, c.sign != 0);
        EXPECT_TRUE(rig.Bottom().GetAutomatic());
        if (c.sign == 0) {
            EXPECT_TRUE(rig.Left().GetAutomatic());
            continue;
        }
        // The step is a share of the visible span, not a fixed amount: 0..40 moves by 1.2 to
        // 1.2..41.2 and keeps its span. The right axis is checked against its own span below.
        const double d = c.sign * 0.03 * (l0.Max - l0.Min);
        ExpectRange(rig.Left(), l0.Min + d, l0.Max + d);
        const double dr = c.sign * 0.03 * (r0.Max - r0.Min);
        ExpectRange(rig.chart->RightAxis(), r0.Min + dr, r0.Max + dr);
    }
}

// ---- hit test and click events ---------------------------------------------------------------
struct ClickRig : TRig {
    // The base constructor has already drawn a bare chart. The second pass is needed because the
    // titles, pointers and marks added here take up room and only then get their positions on the
    // screen.
    ClickRig() {
        chart->Title().Text().SetText("Title");
        chart->SubTitle().Text().SetText("Subtitle");
        chart->Foot().Text().SetText("Foot");
        chart->SubFoot().Text().SetText("Subfoot");
        chart->LeftAxis().Title().SetCaption("Metres");
        series->Pointer().SetVisible(true);
        series->Marks().SetVisible(true);
        Draw();
    }
    static TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
    // Valid for the scales of the last pass, so ask again after a zoom or a new layout.
    TPoint PointOf(int i) { return {series->ScreenXOfPoint(i), series->ScreenYOfPoint(i)}; }
    // Halfway along the flat piece between points 2 and 3.
    TPoint OnLine() { return {(PointOf(2).X + PointOf(3).X) / 2, PointOf(2).Y}; }
};

TEST(ChartClickedPart, EveryKindIsFoundWhereItIsDrawn) {
    ClickRig rig;
    TCustomChart& c = *rig.chart;
    const TChartAxis& bottom = c.BottomAxis();
    // Point 5 is the peak of the data.
    const TSeriesMarkPosition* mark = rig.series->Marks().Positions().GetPosition(5);
    ASSERT_NE(mark, nullptr);
    struct Row {
        const char* name;
        TPoint at;
        TChartClickedPartStyle part;
        // The point found, or -1 for parts that have none. For the line itself it is the point
        // where the hit piece starts, so halfway between points 2 and 3 gives 2.
        int index;
        const void* target;  // series or axis, when one
    };
    const Row rows[] = {
        {"nothing", {1, 1}, cpNone, -1, nullptr},
        {"axis", {c.PlotXCenter + 7, (bottom.AxisLinePos + bottom.LabelBandPos) / 2}, cpAxis, -1, &bottom},
        {"axis title", ClickRig::Centre(c.LeftAxis().Title().BoxBounds), cpAxisTitle, -1, &c.LeftAxis()},
        {"series line", rig.OnLine(), cpSeries, 2, rig.series.get()},
        {"series pointer", rig.PointOf(7), cpSeriesPointer, 7, rig.series.get()},
        {"series marks", ClickRig::Centre(mark->Bounds()), cpSeriesMarks, 5, rig.series.get()},
        {"title", ClickRig::Centre(c.Title().BoxBounds), cpTitle, -1, nullptr},
        {"subtitle", ClickRig::Centre(c.SubTitle().BoxBounds), cpSubTitle, -1, nullptr},
        {"foot", ClickRig::Centre(c.Foot().BoxBounds), cpFoot, -1, nullptr},
        {"subfoot", ClickRig::Centre(c.SubFoot().BoxBounds), cpSubFoot, -1, nullptr},
        {"chart rectangle", {c.PlotRect.Left + 8, c.PlotRect.Top + 8}, cpChartRect, -1, nullptr},
        {"chart rectangle edge", {c.PlotRect.Right, c.PlotRect.Top + 8}, cpChartRect, -1, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // With false as the second argument, series count even if nobody listens to their clicks.
        // The checks after the loop pass true to show the difference.
        const TClickedPart p = c.CalcClickedPart(r.at, false);
        EXPECT_EQ(p.Part, r.part);
        EXPECT_EQ(p.PointIndex, r.index);
        // For parts that are neither an axis nor a series the expected target is null, so this
        // also checks that no series is reported by mistake.
        if (r.part == cpAxis || r.part == cpAxisTitle) EXPECT_EQ(p.Axis, r.target);
        else EXPECT_EQ(p.Series, r.target);
    }
    // Only clickable series: a series without click events is passed over.
    EXPECT_EQ(c.CalcClickedPart(rig.OnLine(), true).Part, cpChartRect);
    // An empty handler is enough: being assigned is what makes the series clickable, not what it
    // does.
    rig.series->OnClick = [](TChartSeries&, int, TMouseButton, TShiftState, int, int) {};
    EXPECT_EQ(c.CalcClickedPart(rig.OnLine(), true).Part, cpSeries);
    // A corner of a line without shown pointers is the line's: the piece
    // from point 1 ends there.
    rig.series->Pointer().SetVisible(false);
    // Point 2 belongs both to the piece from point 1 and to the piece from point 2. The earlier
    // piece must win, hence index 1.
    const TClickedPart corner = c.CalcClickedPart(rig.PointOf(2), false);
    EXPECT_EQ(corner.Part, cpSeries);
    EXPECT_EQ(corner.PointIndex, 1);
    // Without an active series the chart rectangle is nothing.
    rig.series->SetActive(false);
    EXPECT_EQ(c.CalcClickedPart({c.PlotRect.Left + 8, c.PlotRect.Top + 8}, false).Part, cpNone);
}

TEST(ChartClickedPart, ALegendRowIsTheLegendsAndItsClickFiresOnClickLegend) {
    ClickRig rig;
    TChartLegend& legend = rig.chart->Legend();
    legend.SetVisible(true);
    // The legend was hidden during the earlier passes, so its box and rows have to be laid out
    // before a row can be aimed at.
    rig.Draw();
    // The middle of the first row: halfway across the box and half a line below the row's top.
    const TPoint row{(legend.BoxBounds.Left + legend.BoxBounds.Right) / 2,
                     legend.FirstRowY() + legend.LineHeight() / 2};
    const int index = legend.ItemAtPoint(row.X, row.Y);
    ASSERT_NE(index, -1);
    // The series has no click handler here, and the legend must be found even though only
    // clickable series are asked for.
    const TClickedPart p = rig.chart->CalcClickedPart(row, true);
    EXPECT_EQ(p.Part, cpLegend);
    EXPECT_EQ(p.PointIndex, index);
    int clicks = 0;
    rig.chart->OnClickLegend = [&](TCustomChart&, TMouseButton, TShiftState, int, int) { ++clicks; };
    rig.chart->DoMouseDown(mbLeft, {ssLeft}, row.X, row.Y);
    rig.chart->DoMouseUp(mbLeft, {}, row.X, row.Y);
    EXPECT_EQ(clicks, 1);
    // A legend row starts no zoom.
    EXPECT_FALSE(rig.chart->Zoom().Dragging);
}

// All handlers write to one log, so both the order and the number of events are checked. A press
// on the pointer of point 7 must not reach the series' OnClick, whereas a press on the line
// reaches it before the background handler.
TEST(ChartClick, APointerClickIsABackgroundClickAndALineClickTheSeriesFirst) {
    ClickRig rig;
    std::vector<std::string> log;
    rig.series->OnClick = [&](TChartSeries&, int i, TMouseButton, TShiftState, int, int) {
        log.push_back("click " + std::to_string(i));
    };
    rig.series->OnDblClick = [&](TChartSeries&, int i, TMouseButton, TShiftState, int, int) {
        log.push_back("dblclick " + std::to_string(i));
    };
    rig.chart->OnClickBackground = [&](TCustomChart&, TMouseButton, TShiftState, int, int) {
        log.push_back("background");
    };
    // Press and release fall on the same pixel, so the gesture stays a click and has no length to
    // zoom by.
    auto press = [&](TPoint p) {
        rig.chart->DoMouseDown(mbLeft, {ssLeft}, p.X, p.Y);
        rig.chart->DoMouseUp(mbLeft, {}, p.X, p.Y);
    };
    press(rig.PointOf(7));
    press(rig.OnLine());
    press({rig.Plot().Left + 8, rig.Plot().Top + 8});
    // DblClick takes no position, so this move tells the chart where the pointer is. Without it
    // the double click would be judged at the place of the last press.
    rig.chart->DoMouseMove({}, rig.OnLine().X, rig.OnLine().Y);
    rig.chart->DblClick();
    // A series handler that leaves StopMouse clear lets the background click
    // follow.
    EXPECT_EQ(
        log,
        (std::vector<std::string>{"background", "click 2", "background", "background", "dblclick 2", "background"}));
}

TEST(ChartClick, AClickSeriesHandlerThatKeepsStopMouseStartsNoZoom) {
    for (bool keep : {true, false}) {
        ClickRig rig;
        int fired = 0;
        // StopMouse is already set when this handler runs. Doing nothing therefore keeps the press
        // from starting a zoom, and the handler has to clear the flag to let the zoom begin.
        rig.chart->OnClickSeries = [&](TCustomChart& c, TChartSeries&, int, TMouseButton, TShiftState, int, int) {
            ++fired;
            if (!keep) c.StopMouse = false;
        };
        const TPoint p = rig.OnLine();
        rig.chart->DoMouseDown(mbLeft, {ssLeft}, p.X, p.Y);
        EXPECT_EQ(fired, 1);
        // Checked before the release, while a zoom that was started is still in progress.
        EXPECT_EQ(rig.chart->Zoom().Dragging, !keep);
        rig.chart->DoMouseUp(mbLeft, {}, p.X, p.Y);
    }
}

// A tool that hears the operator's input and may swallow the press.
class TInputTool : public TChartTool, public IChartToolInput {
public:
    // The chart is kept so that the tool can set its StopMouse, and the log belongs to the test,
    // which reads it after the events.
    TInputTool(TCustomChart& chart, std::vector<std::string>& log) : TChartTool(nullptr), chart_(chart), log_(log) {}
    void ChartEvent(TChartToolEvent) override {}
    // The event is logged before it is swallowed, so a swallowed press still shows up in the log.
    // Only a press sets StopMouse; moves and releases are merely noted.
    void ToolMouseEvent(TChartMouseEventKind kind, TMouseButton, TShiftState, int x, int y) override {
        log_.push_back("mouse " + std::to_string(static_cast<int>(kind)) + " " + std::to_string(x) + "," +
                       std::to_string(y));
        if (kind == TChartMouseEventKind::Down && Swallow) chart_.StopMouse = true;
    }
    void ToolWheelEvent(TChartWheelEventKind kind, int delta, int, int) override {
        log_.push_back("wheel " + std::to_string(static_cast<int>(kind)) + " " + std::to_string(delta));
    }
    void ToolKeyEvent(TChartKeyEventKind kind, uint16_t key, TShiftState) override {
        log_.push_back("key " + std::to_string(static_cast<int>(kind)) + " " + std::to_string(key));
    }
    // The line is written before accept is changed, so it shows the answer the tool was given and
    // not the one it returns.
    void ToolDragEvent(TChartDragEventKind kind, TObject* source, bool& accept, int state, int x, int y) override {
        // The cast yields null for a null source as well as for an object that is not a component;
        // both are logged as a dash.
        const auto* c = dynamic_cast<TComponent*>(source);
        log_.push_back("drag " + std::to_string(static_cast<int>(kind)) + " " + (c ? c->GetName() : "-") + " " +
                       std::to_string(state) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                       (accept ? "yes" : "no"));
        // For a drag over the chart the tool overrides the answer either way, so TakeDrops = false
        // refuses as well. For the other kinds accept is left alone.
        if (kind == TChartDragEventKind::Over) accept = TakeDrops;
    }
    bool Swallow = false;
    bool TakeDrops = false;

private:
    TCustomChart& chart_;
    std::vector<std::string>& log_;
};

TEST(ChartTools, HearMouseWheelAndKeysAndASwallowedPressStartsNothing) {
    TRig rig;
    std::vector<std::string> log;
    auto* tool = new TInputTool(*rig.chart, log);  // the list frees it
    rig.chart->Tools().AddTool(*tool);
    tool->Swallow = true;
    const TRect p = rig.Plot();
    rig.chart->DoMouseDown(mbLeft, {ssLeft}, p.Left + 50, p.Top + 50);
    // The same press without the tool would open a rubber band, as it falls inside the plot with
    // the left button.
    EXPECT_FALSE(rig.chart->Zoom().Dragging);
    rig.chart->DoMouseUp(mbLeft, {}, p.Left + 50, p.Top + 50);
    rig.chart->DoMouseWheel({}, -120, {5, 6});
    uint16_t key = 'A';
    rig.chart->DoKeyDown(key, {});
    const std::string down = "mouse 0 " + std::to_string(p.Left + 50) + "," + std::to_string(p.Top + 50);
    const std::string up = "mouse 2 " + std::to_string(p.Left + 50) + "," + std::to_string(p.Top + 50);
    // The release is heard although the press was swallowed. One turn of the wheel reaches the
    // tool as two events, the first with a delta of 0, and the key 'A' is logged as its code 65.
    EXPECT_EQ(log, (std::vector<std::string>{down, up, "wheel 0 0", "wheel 1 -120", "key 0 65"}));
}

// A panel dragged onto a chart of the same window: the tools hear the drag
// over the chart and may take it; the drop reaches them after the chart's
// own OnDragDrop. The chart dragged itself: its start and end.
TEST(ChartTools, HearDragsOverTheChartAndOfIt) {
    EnsureGuiSession();
    using namespace test_input;
    // Declared before the application, so it is destroyed after the form and the chart that uses
    // it.
    TChartCanvasLibrary lib;
    TApplication app;
    auto* form = new TForm(&app);
    form->SetBounds(0, 0, 640, 480);
    auto* panel = MakeControl<TPanel>(form, form, "Panel1", 0, 0, 100, 100);
    auto* chart = new TChart(form, &lib);
    chart->SetName("Chart1");
    chart->SetParent(form);
    // Lies beside the panel, which ends at x = 100, so the drag has to cross from one control to
    // the other.
    chart->SetBounds(200, 0, 400, 300);
    std::vector<std::string> log;
    auto* tool = new TInputTool(*chart, log);
    chart->Tools().AddTool(*tool);
    tool->TakeDrops = true;
    chart->OnDragDrop = [&](TObject&, TObject&, int x, int y) {
        log.push_back("chart drop " + std::to_string(x) + "," + std::to_string(y));
    };
    bool dropped = false;
    // The drag begins inside the panel's own press handler, so the move and the release sent next
    // already belong to it.
    panel->OnMouseDown = [&](TObject&, TMouseButton, TShiftState, int, int) { panel->BeginDrag(true); };
    panel->OnEndDrag = [&](TObject&, TObject* target, int, int) { dropped = target == chart; };
    SendMouseDown(*panel, mbLeft, {}, 10, 10);
    // The position is relative to the chart, not to the panel or the form, which is why 30,40
    // turns up unchanged in the log.
    SendMouseMoveOver(*panel, *chart, {ssLeft}, 30, 40);
    SendMouseUpOver(*panel, mbLeft, *chart, {}, 30, 40);
    // True only if the panel's end-of-drag event names the chart as its target, so it shows that
    // the tool's acceptance was honoured.
    EXPECT_TRUE(dropped);
    // dsDragEnter 0, dsDragLeave 1, dsDragMove 2; the chart has no
    // OnDragOver, so it refuses until its tool says otherwise.
    EXPECT_EQ(log,
              (std::vector<std::string>{"drag 0 Panel1 0 30,40 no", "drag 0 Panel1 2 30,40 no",
                                        "drag 0 Panel1 1 30,40 no", "chart drop 30,40", "drag 1 Panel1 0 30,40 yes"}));

    log.clear();
    tool->SetActive(false);  // inactive tools hear nothing
    // The same start and end are run twice, first with the tool inactive and then active, so the
    // empty log can only be due to the tool's state.
    chart->BeginDrag(false);
    chart->EndDrag(false);
    EXPECT_TRUE(log.empty());
    tool->SetActive(true);
    chart->BeginDrag(false);
    chart->EndDrag(false);
    // The chart's own drag reaches the tool as kinds 2 and 3 with no source, hence the dash, and
    // with a position of 0,0.
    EXPECT_EQ(log, (std::vector<std::string>{"drag 2 - 0 0,0 yes", "drag 3 - 0 0,0 no"}));
}

// ---- a real chart window ---------------------------------------------------------------------
TEST(ChartMouseWindow, OperatorZoomsUndoesPansAndScrollsAShownChart) {
    // Repeats the main gestures through the platform's input path instead of calling the chart's
    // mouse methods directly. The steps build on one another, each starting from the scales the
    // previous one left.
    EnsureGuiSession();
    using namespace test_input;
    TChartCanvasLibrary lib;
    InstallChartEffects(lib);
    TApplication app;
    auto* form = new TForm(&app);
    form->SetBounds(0, 0, 640, 480);
    auto* chart = new TChart(form, &lib);
    chart->SetParent(form);
    chart->SetBounds(10, 10, 600, 420);
    chart->SetView3D(false);
    chart->Legend().SetVisible(false);
    auto* line = new TLineSeries(form);
    for (int i = 0; i < 11; ++i) line->AddPointXY(i * 10, kY[i]);
    chart->AttachSeries(*line);
    form->Show();
    // Lets the window paint itself. No recording canvas is used here, so the axes get their pixel
    // ends from this real paint.
    ProcessEvents();
    const TChartAxis& b = chart->BottomAxis();
    const TChartAxis& l = chart->LeftAxis();
    // The converters divide by this difference, so the rest of the test would be meaningless on a
    // chart that has not been drawn.
    ASSERT_GT(b.PixelEnd, b.PixelStart);
    const TRange b0 = RangeOf(b), l0 = RangeOf(l);
    const TRect p = chart->PlotRect;

    // Rubber band to the right and down: zoomed to the band.
    const int x0 = p.Left + 60, y0 = p.Top + 40, x1 = p.Left + 360, y1 = p.Top + 260;
    // Worked out before the mouse is sent, because b and l refer to the live axes and would
    // already be zoomed afterwards.
    const double zx0 = HorizValue(b, x0), zx1 = HorizValue(b, x1);
    const double zy0 = VertValue(l, y1), zy1 = VertValue(l, y0);
    SendMouseDown(*chart, mbLeft, {}, x0, y0);
    SendMouseMove(*chart, mbLeft, {ssLeft}, (x0 + x1) / 2, (y0 + y1) / 2);
    SendMouseMove(*chart, mbLeft, {ssLeft}, x1, y1);
    SendMouseUp(*chart, mbLeft, {}, x1, y1);
    // Besides handling the input, this lets the chart repaint with the new scales, on which the
    // next gesture relies.
    ProcessEvents();
    EXPECT_TRUE(chart->ZoomApplied);
    ExpectRange(b, zx0, zx1);
    ExpectRange(l, zy0, zy1);

    // Right to left: back to the automatic scales.
    SendMouseDown(*chart, mbLeft, {}, x1, y0);
    // The drag goes leftward but down. The leftward part alone makes it an undo, as in the table
    // of the first test.
    SendMouseMove(*chart, mbLeft, {ssLeft}, x0, y1);
    SendMouseUp(*chart, mbLeft, {}, x0, y1);
    ProcessEvents();
    EXPECT_FALSE(chart->ZoomApplied);
    EXPECT_TRUE(b.GetAutomatic());
    EXPECT_EQ(RangeOf(b).Min, b0.Min);
    EXPECT_EQ(RangeOf(b).Max, b0.Max);
    EXPECT_EQ(RangeOf(l).Max, l0.Max);

    // Right-button pan 80 pixels left and 30 down.
    const int px = p.Left + 300, py = p.Top + 150;
    // Taken after the undo, so the shift is measured on the automatic scales and can be added to
    // b0 and l0 below.
    const double dx = HorizValue(b, px) - HorizValue(b, px - 80);
    const double dy = VertValue(l, py) - VertValue(l, py + 30);
    SendMouseDown(*chart, mbRight, {}, px, py);
    SendMouseMove(*chart, mbRight, {ssRight}, px - 80, py + 30);
    SendMouseUp(*chart, mbRight, {}, px - 80, py + 30);
    ProcessEvents();
    ExpectRange(b, b0.Min + dx, b0.Max + dx);
    ExpectRange(l, l0.Min + dy, l0.Max + dy);

    // One wheel notch toward the operator scrolls the vertical axes up 3 %.
    const TRange l1 = RangeOf(l), b1 = RangeOf(b);
    SendWheel(*chart, -120, {}, px, py);
    ProcessEvents();
    const double w = 0.03 * (l1.Max - l1.Min);
    ExpectRange(l, l1.Min + w, l1.Max + w);
    // The wheel leaves the horizontal range where the pan put it.
    EXPECT_EQ(RangeOf(b).Min, b1.Min);

    // A double click on the line reaches the series' OnDblClick once.
    chart->CancelZoom();
    // The cancel changes the scales, so the chart has to repaint before the line's screen position
    // is read.
    ProcessEvents();
    int dbl = 0;
    line->OnDblClick = [&](TChartSeries&, int, TMouseButton, TShiftState, int, int) { ++dbl; };
    // Points 2 and 3 have the same Y value, so the middle between them lies on the line at the
    // height of point 2.
    const int lx = (line->ScreenXOfPoint(2) + line->ScreenXOfPoint(3)) / 2, ly = line->ScreenYOfPoint(2);
    // A full double click as the platform delivers it: press, release, double click, release. The
    // first press must not count toward OnDblClick.
    SendMouseDown(*chart, mbLeft, {}, lx, ly);
    SendMouseUp(*chart, mbLeft, {}, lx, ly);
    SendDoubleClick(*chart, mbLeft, {}, lx, ly);
    SendMouseUp(*chart, mbLeft, {}, lx, ly);
    ProcessEvents();
    EXPECT_EQ(dbl, 1);
    // The form owns both the series and the chart, so the series is detached here and neither
    // depends on the order in which the form frees them.
    chart->RemoveSeries(*line);
}

}  // namespace
}  // namespace qmx::test
