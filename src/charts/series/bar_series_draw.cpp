// Drawing the bars (shapes, shadow and emboss, gradient, bevel, tick lines),
// placing their marks, the hit test and the legend symbol.
#include <algorithm>
#include <cmath>

#include "charts/canvas/panel.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "charts/series/bar_series.h"

namespace qmx {

namespace {

// These styles share the plain box in 3D, so a tick line can run over the full width of the front
// face and on along a side. DrawTickLine relies on this when it decides what to draw.
bool IsBoxStyle(TBarStyle s) {
    return s == bsRectangle || s == bsRectGradient || s == bsBevel || s == bsRoundRectangle;
}

// Keeps the marks' arrow hidden for one mark.
class TArrowHider {
public:
    // The pen's visibility is read before it is switched off, so an arrow that was already hidden
    // stays hidden afterwards.
    explicit TArrowHider(TSeriesMarks& marks) : pen_(marks.GetCallout()->Arrow()), visible_(pen_.GetVisible()) {
        pen_.SetVisible(false);
    }
    // Restoring in the destructor covers every way out of the drawing scope, an exception
    // included. Copying is deleted because a second holder would restore the pen a second time.
    ~TArrowHider() { pen_.SetVisible(visible_); }
    TArrowHider(const TArrowHider&) = delete;
    TArrowHider& operator=(const TArrowHider&) = delete;

private:
    // A reference, not a copy: the marks object must outlive the hider.
    TChartPen& pen_;
    bool visible_;
};

// The canvas' cylinder with four sides instead of its sixteen: a box
// standing on an edge (the side count set for this one call).
void DrawFourSidedCylinder(TCanvas3D& canvas, bool vertical, int l, int t, int r, int b, int z0, int z1,
                           bool darkSides) {
    const int was = canvas.CylinderSideCount;
    canvas.CylinderSideCount = 4;
    canvas.DrawCylinder(vertical, l, t, r, b, z0, z1, darkSides);
    canvas.CylinderSideCount = was;
}

}  // namespace

// ---- one point -------------------------------------------------------------------------------
void TCustomBarSeries::DrawPoint(int index) {
    // barColor_ and barBounds_ are working state for the bar being drawn. The effect, brush,
    // gradient and bevel steps read them from the series instead of taking parameters, so they
    // must be set here first. A point coloured clNone leaves before any shadow or emboss is drawn.
    barColor_ = PointColor(index);
    if (barColor_ == clNone) return;
    barBounds_ = CalcBarBounds(index);
    // A point with its own visual object is drawn by it alone.
    if (TSeriesPointVisual* visual = Visuals().GetItem(index)) {
        ISeriesParentChart* chart = ParentChart();
        if (!chart) return;
        const TCustomPlotPanel* panel = chart->ChartPanel();
        visual->SetBlockFromRect(barBounds_, panel ? panel->GetHeight() : 0, DepthEnd(), DepthStart());
        visual->Draw(chart->ChartCanvas(), BarPen(), BarBrush(), transparency_, barColor_);
        return;
    }
    DrawBarWithEffects(index);
}

// Moves barBounds_ in place for an effect copy; the caller restores it. Across the bar both edges
// shift, along it a single end does, so the copy changes length. With sizes 3 and 3 and sign 1, a
// vertical bar with Left 10, Right 30, Top 50, Bottom 100 becomes 13, 33, 53, 100: its foot stays
// at 100.
void TCustomBarSeries::OffsetBounds(const TPlotShadow& effect, int sign) {
    const int h = sign * effect.GetHorizSize(), v = sign * effect.GetVertSize();
    TRect& r = barBounds_;
    if (Vertical()) {
        r.Left += h;
        r.Right += h;
        if (r.Top < r.Bottom) r.Top += v;
        else r.Bottom -= v;
    } else {
        r.Top += v;
        r.Bottom += v;
        if (r.Left < r.Right) r.Right += h;
        else r.Left -= h;
    }
}

void TCustomBarSeries::DrawBarWithEffects(int index) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->ChartCanvas();
    const TBarStyle style = barStyle_;
    // Painting order matters: the shadow comes first, the emboss next and the bar last, so that
    // the bar lies over both. The index also picks the direction, as the shadow is offset by +1
    // times its sizes and the emboss by -1 times.
    const TPlotShadow* effects[2] = {shadow_.get(), emboss_.get()};
    for (int k = 0; k < 2; ++k) {
        const TPlotShadow& effect = *effects[k];
        // With both sizes zero the copy would land exactly on the bar's own bounds, so it is
        // skipped like a hidden effect.
        if (!effect.GetVisible() || (effect.GetHorizSize() == 0 && effect.GetVertSize() == 0)) continue;
        const TRect saved = barBounds_;
        // The effect borrows the normal bar drawing by replacing the face colour and overriding
        // the pen colour, which SelectBarBrush then picks up. All the borrowed state is put back
        // at the end of the pass; otherwise the next effect and the bar itself would inherit it.
        barColor_ = effect.GetColor();
        penColorOverride_ = effect.GetColor();
        OffsetBounds(effect, k == 0 ? 1 : -1);
        if (effect.GetSmooth() && (style == bsRectangle || style == bsRectGradient || style == bsBevel)) {
            // The effect draws itself blurred around the bar's place.
            auto& e = const_cast<TPlotShadow&>(effect);
            // The blurred form starts from the saved bounds, not the offset ones. In 3D it lies on
            // the plane of DepthEnd. An orthogonal projection keeps the rectangle a rectangle,
            // while any other view may skew it, so there the four projected corners are drawn as a
            // polygon.
            const TRect r = NormalizeRect(saved);
            if (!chart->GetView3D()) {
                e.DrawRect(canvas, r);
            } else if (canvas.IsOrthogonal()) {
                e.DrawRect(canvas, canvas.ProjectRect(r, DepthEnd()));
            } else {
                const TFourPoints p = canvas.ProjectRectCorners(r, DepthEnd());
                e.DrawPolygon(canvas, p.P);
            }
        } else {
            DrawBarTransparent(index, effect.GetTransparency());
        }
        barBounds_ = saved;
        barColor_ = PointColor(index);
        penColorOverride_ = clNone;
    }
    DrawBarTransparent(index, transparency_);
}

void TCustomBarSeries::DrawBarTransparent(int index, int transparency) {
    ISeriesParentChart* chart = ParentChart();
    TCanvas3D& canvas = chart->ChartCanvas();
    const TRect& r = barBounds_;
    // a and b are the smaller and larger pixel along the value direction. barBounds_ may run
    // either way, but the shape code in DrawBar can count on a <= b.
    const int a = Vertical() ? std::min(r.Top, r.Bottom) : std::min(r.Left, r.Right);
    const int b = Vertical() ? std::max(r.Top, r.Bottom) : std::max(r.Left, r.Right);
    if (transparency <= 0) {
        DrawBar(index, a, b);
        return;
    }
    // The blend has to cover all that DrawBar will paint. In 3D that is the union of the projected
    // front and back faces: with a front from 10 to 30 and a back from 18 to 38, the area spans 10
    // to 38. A visible pen adds its width at the right and bottom.
    TRect area = NormalizeRect(r);
    if (chart->GetView3D()) {
        const TRect front = NormalizeRect(canvas.ProjectRect(area, DepthStart()));
        const TRect back = NormalizeRect(canvas.ProjectRect(area, DepthEnd()));
        area = TRect{std::min(front.Left, back.Left), std::min(front.Top, back.Top), std::max(front.Right, back.Right),
                     std::max(front.Bottom, back.Bottom)};
        if (BarPen().GetVisible()) {
            area.Right += BarPen().GetWidth();
            area.Bottom += BarPen().GetWidth();
        }
    }
    // The guard lives until the function returns, so the whole of DrawBar, bevel and tick lines
    // included, falls within one blend.
    TBlendGuard blend(canvas, area, transparency);
    DrawBar(index, a, b);
}

// The handler receives the series' style and may replace it for this one point. Both DrawBar and
// BarHit ask here, so a handler should give the same answer for the same index, or the clickable
// shape will differ from the painted one.
TBarStyle TCustomBarSeries::BarStyleOfPoint(int index) {
    TBarStyle style = barStyle_;
    if (OnGetBarStyle) OnGetBarStyle(*this, index, style);
    return style;
}

TColor TCustomBarSeries::BarPenColor(int index) const {
    // A darkPen_ of 55 passes 200 to DarkenColor and 255 passes 0, so a higher setting means a
    // smaller darkening amount. An index of -1 stands for no particular point and falls back to
    // the pen's own colour, as does a darkPen_ of 0.
    if (darkPen_ > 0 && index != -1) return DarkenColor(PointColor(index), (255 - darkPen_) % 256);
    return BarPen().GetColor();
}

TColor TCustomBarSeries::RelativeGradientEnd(int index) const { return RelativeGradientEnd(index, PointColor(index)); }

// Returns the colour a fraction f of the way from the gradient's start colour to the bar's colour,
// so larger values come closer to the full bar colour. Without relative gradients the bar colour
// itself is the end.
TColor TCustomBarSeries::RelativeGradientEnd(int index, TColor bar) const {
    if (!gradientRelative_) return bar;
    const TChartValueList& list = MandatoryList();
    const double v = list.GetValueAt(index);
    const double largest = list.LargestValue(), smallest = list.SmallestValue();
    double f;
    // Without an origin, f is the value's place between smallest and largest: for a list from 10
    // to 50, the value 20 gives 1 - 30/40 = 0.25. Equal values would divide by zero, so they take
    // the full colour.
    if (!useYOrigin_) {
        const double range = largest - smallest;
        f = range == 0 ? 1 : 1 - (largest - v) / range;
    } else if (v >= yOrigin_) {
        f = largest == yOrigin_ ? 1 : (v - yOrigin_) / (largest - yOrigin_);
    } else {
        f = smallest == yOrigin_ ? 1 : (yOrigin_ - v) / (yOrigin_ - smallest);
    }
    const TColor start = const_cast<TCustomBarSeries*>(this)->Gradient().GetStartColor();
    int sr, sg, sb, br, bg, bb;
    SplitRGB(start, sr, sg, sb);
    SplitRGB(bar, br, bg, bb);
    // Each channel is mixed separately: from 200 to 100 with f 0.25 gives 200 - 25 = 175. The
    // clamp keeps the result within a colour channel's 0 to 255.
    auto mix = [f](int s, int e) { return std::clamp(s + RoundHalfEven((e - s) * f), 0, 255); };
    return RGB(mix(sr, br), mix(sg, bg), mix(sb, bb));
}

// Two reasons to turn the gradient round cancel each other: a value below the origin and an
// inverted axis. Exactly one of them swaps the colours, both or neither leave them. Being below
// counts only when the origin is in use and the gradient is relative.
bool TCustomBarSeries::GradientSwapped(int index) const {
    const bool below = useYOrigin_ && gradientRelative_ && MandatoryValueAt(index) < yOrigin_;
    const TChartAxis* axis = ValueAxis();
    return below != (axis && axis->GetInverted());
}

void TCustomBarSeries::SelectBarBrush(int index) {
    ISeriesParentChart* chart = ParentChart();
    TCanvas3D& canvas = chart->ChartCanvas();
    // clNone means that no effect is being drawn; any other override wins over the point's pen
    // colour, so a shadow's outline matches its face.
    const TColor penColor = penColorOverride_ != clNone ? penColorOverride_ : BarPenColor(index);
    canvas.SelectPenWithColor(BarPen(), penColor);
    const TColor brushColor = BarBrush().GetColor();
    chart->SetBrushCanvas(barColor_, BarBrush(), brushColor == clDefault ? chart->GetChartColor() : brushColor);
}

std::vector<int> TCustomBarSeries::TickPositionsBetween(int a, int b) const {
    std::vector<int> out;
    const TChartAxis* axis = ValueAxis();
    if (!axis) return out;
    // Both comparisons are strict, as a line at an end would fall on the bar's own edge. For a =
    // 50 and b = 100, ticks at 50, 75 and 100 leave just 75. The test needs a <= b, which
    // DrawBarTransparent provides.
    for (int p : axis->TickPixels)
        if (a < p && p < b) out.push_back(p);
    return out;
}

void TCustomBarSeries::DrawTickLines(int a, int b, TBarStyle style) {
    if (!tickLines_->GetVisible()) return;
    ParentChart()->ChartCanvas().SelectPen(*tickLines_);
    for (int p : TickPositionsBetween(a, b)) DrawTickLine(p, style);
}

void TCustomBarSeries::DrawBarRectangle(TCanvas3D& canvas, TBarStyle style) {
    const TRect r = NormalizeRect(barBounds_);
    TPen& pen = canvas.Pen();
    // An invisible pen counts as width 0, so a bar without an outline is not taken for one that is
    // thinner than its outline.
    const int penWidth = pen.GetStyle() == psClear ? 0 : pen.GetWidth();
    if (canvas.Brush().GetStyle() == bsSolid) {
        const int w = r.Right - r.Left, h = r.Bottom - r.Top;
        // A bar with no extent has no face to fill, so a line in the face colour keeps it visible,
        // even when the pen was clear. These changes touch the canvas pen and brush, which
        // SelectBarBrush selects anew for the next bar.
        if (w == 0 || h == 0) {
            pen.SetColor(canvas.Brush().GetColor());
            if (pen.GetStyle() == psClear) pen.SetStyle(psSolid);
            canvas.Line(r.Left, r.Top, r.Right, r.Bottom);
        } else if (w < penWidth || h < penWidth) {
            pen.SetColor(canvas.Brush().GetColor());
            if (pen.GetStyle() == psClear) pen.SetStyle(psSolid);
            canvas.Brush().SetStyle(bsClear);
        }
    }
    // Flat cylinders and slant cubes come through here as well and get plain corners, whatever
    // barRound_ says.
    if (style != bsRoundRectangle || barRound_ == brNone) {
        canvas.RectangleOfRect(r);
        return;
    }
    if (barRound_ == brBothEnds) {
        canvas.RoundRectOfRect(r, RoundSize, RoundSize);
        return;
    }
    // Only the value end is rounded: a plain part from the origin end and a
    // rounded part at the value end, their clips overlapping by a pixel.
    const int length = Vertical() ? r.Bottom - r.Top : r.Right - r.Left;
    // The cap stops the split from passing the far end of a short bar. With a round of 20 on a bar
    // from 100 to 140 whose value end is at the top, half is 10: the plain clip covers 110 to 140
    // and the rounded one 100 to 111.
    const int round = std::min(RoundSize, length);
    const int half = RoundHalfEven(round / 2.0);
    TRect plain = r, rounded = r;
    if (Vertical()) {
        // The direction has to be read from barBounds_, because r is normalized and no longer
        // tells which end holds the value.
        const bool up = barBounds_.Top <= barBounds_.Bottom;  // value end at the top
        if (up) {
            plain.Top = r.Top + half;
            rounded.Bottom = r.Top + half + 1;
        } else {
            plain.Bottom = r.Bottom - half;
            rounded.Top = r.Bottom - half - 1;
        }
    } else {
        const bool right = barBounds_.Left <= barBounds_.Right;  // value end at the right
        if (right) {
            plain.Right = r.Right - half;
            rounded.Left = r.Right - half - 1;
        } else {
            plain.Left = r.Left + half;
            rounded.Right = r.Left + half + 1;
        }
    }
    {
        // Both parts draw the full rectangle r and let the clip cut it, so their side edges line
        // up at the seam. The inner block ends the first guard before the second clip is set.
        canvas.ClipToRect(plain);
        TClipGuard guard(canvas);
        canvas.RectangleOfRect(r);
    }
    canvas.ClipToRect(rounded);
    TClipGuard guard(canvas);
    canvas.RoundRectOfRect(r, round, round);
}

void TCustomBarSeries::DrawBevel(TCanvas3D& canvas) {
    ISeriesParentChart* chart = ParentChart();
    // The frame is an upright rectangle, which cannot follow a face skewed by a perspective or
    // freely rotated view.
    if (chart->GetView3D() && !canvas.IsOrthogonal()) return;
    TRect r = NormalizeRect(barBounds_);
    // The frame moves inside the outline so that it does not paint over it: a pen of width 2 takes
    // 2 pixels off each side, and in 3D one pixel is given back at the right and bottom. The
    // colours derive from barColor_, so an effect copy gets a bevel in the effect's colour.
    if (BarPen().GetVisible()) {
        const int w = BarPen().GetWidth();
        r = TRect{r.Left + w, r.Top + w, r.Right - w, r.Bottom - w};
        if (chart->GetView3D()) {
            ++r.Right;
            ++r.Bottom;
        }
    }
    canvas.DrawFrame3D(r, BrightenColor(barColor_, 128), DarkenColor(barColor_, 64), bevelSize_);
}

void TCustomBarSeries::DrawBar(int index, int a, int b) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->ChartCanvas();
    const TBarStyle style = BarStyleOfPoint(index);
    bool swapped = false;
    // The style can change from point to point, so a gradient that already exists is switched on
    // or off for each bar. Otherwise one left visible by a gradient bar would also fill the next
    // plain one.
    if (style == bsRectGradient || Brush().GradientIfAny()) {
        TPlotGradient& g = Gradient();
        g.SetVisible(style == bsRectGradient);
        if (g.GetVisible()) {
            // The end colour is computed before any swap, because RelativeGradientEnd mixes from
            // the start colour. Passing barColor_ instead of the point's colour lets a shadow or
            // emboss run its gradient towards its own colour.
            g.SetEndColor(RelativeGradientEnd(index, barColor_));
            swapped = GradientSwapped(index);
            if (swapped) {
                const TColor s = g.GetStartColor();
                g.SetStartColor(g.GetEndColor());
                g.SetEndColor(s);
            }
        }
    }
    SelectBarBrush(index);

    const bool is3D = chart->GetView3D();
    const bool vertical = Vertical();
    const int z0 = DepthStart(), zm = DepthMiddle(), z1 = DepthEnd();
    // Across the bar: L..R (top..bottom of horizontal bars) and its middle.
    const int L = vertical ? barBounds_.Left : std::min(barBounds_.Top, barBounds_.Bottom);
    // L, R and M run across the bar and a, b along it, so each shape is written once for both
    // orientations and pt puts the pair in x, y order.
    const int R = vertical ? barBounds_.Right : std::max(barBounds_.Top, barBounds_.Bottom);
    const int M = (L + R) / 2;
    // A point of the bar's plane: across, along.
    auto pt = [vertical](int across, int along) { return vertical ? TPoint{across, along} : TPoint{along, across}; };
    auto polygon = [&](std::span<const TPoint> pts) {
        if (is3D) canvas.PolygonAtDepth(pts, zm);
        else canvas.Polygon(pts);
    };
    auto triangle = [&](int baseAt, int apexAt) {
        const TPoint pts[3] = {pt(L, baseAt), pt(M, apexAt), pt(R, baseAt)};
        if (is3D) canvas.PolygonAtDepth(pts, z0);
        else canvas.Polygon(pts);
    };
    auto box = [&] {
        if (vertical) canvas.DrawCube(L, R, a, b, z0, z1, dark3D_);
        else canvas.DrawCube(a, b, L, R, z0, z1, dark3D_);
    };
    // The canvas' solids: vertical ones from t (apex) down to b (base),
    // horizontal ones from l (base) to r (apex).
    auto pyramid = [&](int baseAt, int apexAt) {
        if (vertical) canvas.DrawPyramid(true, L, apexAt, R, baseAt, z0, z1, dark3D_);
        else canvas.DrawPyramid(false, baseAt, L, apexAt, R, z0, z1, dark3D_);
    };
    auto cone = [&](int baseAt, int apexAt) {
        if (vertical) canvas.DrawCone(true, L, apexAt, R, baseAt, z0, z1, dark3D_, ConeTopPercent);
        else canvas.DrawCone(false, baseAt, L, apexAt, R, z0, z1, dark3D_, ConeTopPercent);
    };
    auto cylinder = [&] {
        if (vertical) canvas.DrawCylinder(true, L, a, R, b, z0, z1, dark3D_);
        else canvas.DrawCylinder(false, a, L, b, R, z0, z1, dark3D_);
    };
    const int w = R - L;

    switch (style) {
        case bsRectangle:
        case bsRectGradient:
        case bsBevel:
        case bsRoundRectangle:
            if (is3D) box();
            else DrawBarRectangle(canvas, style);
            break;
        case bsPyramid:
            if (is3D) pyramid(b, a);
            else triangle(b, a);
            break;
        case bsInvPyramid:
            if (is3D) pyramid(a, b);
            else triangle(a, b);
            break;
        case bsCone:
            if (is3D) cone(b, a);
            else triangle(b, a);
            break;
        case bsInvCone:
            if (is3D) cone(a, b);
            else triangle(a, b);
            break;
        case bsCilinder:
            if (is3D) cylinder();
            else DrawBarRectangle(canvas, style);
            break;
        case bsSlantCube:
            if (is3D) {
                if (vertical) DrawFourSidedCylinder(canvas, true, L, a, R, b, z0, z1, dark3D_);
                else DrawFourSidedCylinder(canvas, false, a, L, b, R, z0, z1, dark3D_);
            } else {
                // The flat form hints at the edge the box stands on with a line along the middle
                // of the rectangle.
                DrawBarRectangle(canvas, style);
                if (vertical) canvas.VerticalLine(M, a, b);
                else canvas.HorizontalLine(a, b, M);
            }
            break;
        case bsEllipse: {
            const TPoint p0 = pt(L, a), p1 = pt(R, b);
            if (is3D) canvas.EllipseAtDepth(p0.X, p0.Y, p1.X, p1.Y, zm);
            else canvas.Ellipse(p0.X, p0.Y, p1.X, p1.Y);
            break;
        }
        case bsArrow: canvas.ArrowHalfBody(true, pt(M, b), pt(M, a), w / 2, w, zm); break;
        case bsInvArrow: canvas.ArrowHalfBody(true, pt(M, a), pt(M, b), w / 2, w, zm); break;
        case bsDiamond: {
            // The side corners sit halfway along the bar: for a = 50 and b = 100 they are at 75.
            const int c = (a + b) / 2;
            const TPoint pts[4] = {pt(M, a), pt(R, c), pt(M, b), pt(L, c)};
            polygon(pts);
            break;
        }
        case bsCustom: break;
    }

    // The start colour is a lasting setting that the next bar's RelativeGradientEnd reads, so the
    // swap must be undone once the shape is painted.
    if (swapped) {
        TPlotGradient& g = Gradient();
        const TColor s = g.GetStartColor();
        g.SetStartColor(g.GetEndColor());
        g.SetEndColor(s);
    }
    // The bevel lies on the finished face, and the tick lines go last so that neither covers them.
    if (style == bsBevel) DrawBevel(canvas);
    DrawTickLines(a, b, style);
}

// ---- tick lines ------------------------------------------------------------------------------
void TBarSeries::DrawTickLine(int p, TBarStyle style) {
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    const TRect& r = BarBounds();
    const bool is3D = ParentChart()->GetView3D();
    if (style == bsArrow) {
        // The line spans the middle half of the width, at the depth where the arrow is drawn: on a
        // bar 40 wide, q is 10 and the line runs from 10 to 30.
        const int q = (r.Right - r.Left) / 4;
        canvas.HorizontalLineAtDepth(r.Left + q, r.Right - q, p, DepthMiddle());
        return;
    }
    if (!IsBoxStyle(style)) return;
    canvas.HorizontalLineAtDepth(r.Left, r.Right, p, DepthStart());
    if (!is3D) return;
    // Projects three corners of the side face at x and judges from their winding which way it
    // faces. Equal first points mean that the depth has no length on the screen. The left side
    // takes the negated result because it faces the opposite way with the same corner order.
    auto faceVisible = [&](int x) {
        const TPoint a = canvas.ProjectToScreen(x, r.Top, DepthStart());
        const TPoint b = canvas.ProjectToScreen(x, r.Top, DepthEnd());
        const TPoint c = canvas.ProjectToScreen(x, r.Bottom, DepthEnd());
        return a != b && !IsBackFace(a, b, c);
    };
    if (faceVisible(r.Right)) canvas.DepthLine(r.Right, p, DepthStart(), DepthEnd());
    else if (!faceVisible(r.Left)) canvas.DepthLine(r.Left, p, DepthStart(), DepthEnd());
}

void THorizBarSeries::DrawTickLine(int p, TBarStyle style) {
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    const TRect& r = BarBounds();
    const bool is3D = ParentChart()->GetView3D();
    if (style == bsArrow) {
        // Here p is an x position, so the quarter inset is taken from the bar's height and the
        // line stands upright.
        const int q = (r.Bottom - r.Top) / 4;
        canvas.VerticalLineAtDepth(p, r.Top + q, r.Bottom - q, DepthMiddle());
        return;
    }
    if (!IsBoxStyle(style)) return;
    canvas.VerticalLineAtDepth(p, r.Top, r.Bottom, DepthStart());
    if (!is3D) return;
    auto faceVisible = [&](int y) {
        const TPoint a = canvas.ProjectToScreen(r.Left, y, DepthStart());
        const TPoint b = canvas.ProjectToScreen(r.Left, y, DepthEnd());
        const TPoint c = canvas.ProjectToScreen(r.Right, y, DepthEnd());
        return a != b && IsBackFace(a, b, c);
    };
    if (faceVisible(r.Top)) canvas.DepthLine(p, r.Top, DepthStart(), DepthEnd());
    else if (!faceVisible(r.Bottom)) canvas.DepthLine(p, r.Bottom, DepthStart(), DepthEnd());
}

// ---- marks -----------------------------------------------------------------------------------
int TBarSeries::MarkExtent() {
    // Vertical bars need room for one line of text in the value direction, horizontal ones for the
    // widest mark. Without a panel there is no canvas to measure on, hence 0.
    TCustomPlotPanel* panel = Marks().GetParent();
    return panel ? panel->Canvas3D().TextHeight("W") : 0;
}

int THorizBarSeries::MarkExtent() { return MaxMarkWidth(); }

// Adjusts the given position in place; h carries it from the bar's edge to its middle. On the bar
// the callout's length and distance play no part.
void TCustomBarSeries::PlaceVerticalMark(int index, TSeriesMarkPosition& position) {
    const int h = BarWidth() / 2;
    TSeriesMarks& marks = Marks();
    const TMarksCallout& callout = *marks.GetCallout();
    int l = callout.GetLength() + callout.GetDistance();
    const int fontSize = marks.Font().GetSize();
    const bool upright = marks.Angle == 90 || marks.Angle == 270;
    if (marksOnBar_) {
        position.TopLeft.X += h;
        position.ArrowEnd.X += h;
        position.ArrowStart.X += h;
        const int y = ScreenYOfPoint(index), y0 = ValuePixelOf(0);
        // d is negative for a bar that rises from zero, as pixels grow downwards. With y 60, y0
        // 160 and level text of size 10, d is -100: mlStart moves the mark down by 95, and
        // mlCenter sets its top to 110 - 5 = 105. Upright text uses its width where level text
        // uses the font size.
        const int d = y - y0;
        switch (marksLocation_) {
            case mlStart: {
                const int k = upright ? RoundHalfEven(fontSize * 0.8) + 10 : fontSize / 2;
                position.TopLeft.Y -= d + k;
                break;
            }
            case mlCenter:
                position.TopLeft.Y = y - d / 2 - (upright ? marks.MarkTextWidth(index) / 2 : fontSize / 2);
                break;
            case mlEnd:
                position.TopLeft.Y += upright ? marks.MarkTextWidth(index) + 5 : RoundHalfEven(fontSize * 2.2);
                break;
        }
        return;
    }
    // A bar hanging below its origin gets its mark underneath, so the move reverses and grows by
    // the mark's height. With length 10, distance 2 and height 15, the mark goes up 12 over a
    // rising bar and down 27 under a hanging one.
    if (OriginPosition(index) < position.ArrowStart.Y) {
        position.ArrowStart.Y += callout.GetDistance();
        l = -l - position.Height;
    } else {
        position.ArrowStart.Y -= callout.GetDistance();
    }
    position.TopLeft.Y -= l;
    position.ArrowEnd.Y -= l;
    position.TopLeft.X += h;
    position.ArrowEnd.X += h;
    position.ArrowStart.X += h;
}

void TCustomBarSeries::PlaceHorizontalMark(int index, TSeriesMarkPosition& position) {
    const int h = BarWidth() / 2;
    TSeriesMarks& marks = Marks();
    const TMarksCallout& callout = *marks.GetCallout();
    int l = callout.GetLength() + callout.GetDistance();
    if (marksOnBar_) {
        position.TopLeft.Y += h + position.Height / 2;
        const int p0 = ValuePixelOf(0), pv = ScreenXOfPoint(index);
        // For zero at 100, the value at 200, a text width of 30 and font size 10, the left edge
        // becomes 101 at the start, 150 - 15 = 135 in the centre and 200 - 30 - 12 = 158 at the
        // end.
        switch (marksLocation_) {
            case mlStart: position.TopLeft.X = p0 + 1; break;
            case mlCenter: position.TopLeft.X = (p0 + pv) / 2 - marks.MarkTextWidth(index) / 2; break;
            case mlEnd:
                position.TopLeft.X = pv - marks.MarkTextWidth(index) - RoundHalfEven(marks.Font().GetSize() * 1.2);
                break;
        }
        return;
    }
    // A bar running left of its origin gets the mark on its left. With length 10, distance 2 and
    // width 30, l is 12 or -42, and adding half the width shifts the mark by 27 or -27, the same
    // amount to either side.
    if (position.ArrowStart.X < OriginPosition(index)) {
        l = -l - position.Width;
        position.ArrowStart.X -= callout.GetDistance();
    } else {
        position.ArrowStart.X += callout.GetDistance();
    }
    position.TopLeft.X += l + position.Width / 2;
    position.TopLeft.Y += h + position.Height / 2;
    position.ArrowEnd.X += l;
    position.ArrowEnd.Y += h;
    position.ArrowStart.Y += h;
}

void TBarSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    PlaceVerticalMark(index, position);
    // Overlaps can be judged only after the mark has its place, and drawing must wait for the
    // final position. FirstVisibleIndex may be negative when nothing is visible, so the search
    // starts at 0 at the lowest.
    if (GetAutoMarkPosition()) Marks().MoveAboveOverlaps(std::max(FirstVisibleIndex, 0), index, position);
    if (GetMarksOnBar()) {
        TArrowHider hide(Marks());
        TChartSeries::DrawPointMark(index, text, position);
    } else {
        TChartSeries::DrawPointMark(index, text, position);
    }
}

void THorizBarSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    PlaceHorizontalMark(index, position);
    if (GetMarksOnBar()) {
        TArrowHider hide(Marks());
        TChartSeries::DrawPointMark(index, text, position);
    } else {
        TChartSeries::DrawPointMark(index, text, position);
    }
}

// ---- hit test --------------------------------------------------------------------------------
bool TCustomBarSeries::BarHit(int index, int x, int y) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return false;
    TCanvas3D& canvas = chart->ChartCanvas();
    const bool is3D = chart->GetView3D();
    const bool vertical = Vertical();
    // The bar's place is worked out again from the index, since barBounds_ holds whichever bar was
    // drawn last.
    const int L = CategoryPosition(index);
    const int e0 = OriginPosition(index), e1 = ValueEndPosition(index);
    const int y0 = std::min(e0, e1), y1 = std::max(e0, e1);
    const TPoint p{x, y};
    const TBarStyle style = BarStyleOfPoint(index);
    const bool pointed = style == bsPyramid || style == bsCone;
    const bool inverted = style == bsInvPyramid || style == bsInvCone;
    if (pointed || inverted) {
        // Base and apex follow the same pixel order as in DrawBar; a change to one needs the same
        // change in the other.
        const int baseAt = pointed ? y1 : y0, apexAt = pointed ? y0 : y1;
        const int R = L + BarWidth(), M = (L + R) / 2;
        if (!is3D) {
            if (vertical) return IsPointInVertTriangle(p, L, R, baseAt, apexAt);
            return IsPointInHorizTriangle(p, L, R, baseAt, apexAt);
        }
        const TPoint a = vertical ? TPoint{L, baseAt} : TPoint{baseAt, L};
        const TPoint b = vertical ? TPoint{R, baseAt} : TPoint{baseAt, R};
        const TPoint c = vertical ? TPoint{M, apexAt} : TPoint{apexAt, M};
        // In 3D the tip stands at the middle of the depth while the base edge is taken at the
        // front, so the corners are projected and compared with the mouse position on the screen.
        const TPoint pts[3] = {canvas.ProjectPoint(a, DepthStart()), canvas.ProjectPoint(b, DepthStart()),
                               canvas.ProjectPoint(c, DepthMiddle())};
        return IsPointInPolygon(p, pts);
    }
    int px = x, py = y;
    // For the remaining shapes the mouse position is brought back to the front plane instead, so
    // it can be compared with unprojected bar coordinates.
    if (is3D) canvas.UnprojectXY(px, py, DepthStart());
    const int across = vertical ? px : py, along = vertical ? py : px;
    if (across < L || across > L + BarWidth()) return false;
    if (style == bsEllipse) {
        if (vertical) return IsPointInEllipseXY(TPoint{px, py}, L, y0, L + BarWidth(), y1);
        return IsPointInEllipseXY(TPoint{px, py}, y0, L, y1, L + BarWidth());
    }
    // Both ends count as hits, so a bar of zero length still answers on its single pixel line.
    // Styles without a test of their own, such as diamonds and arrows, respond over their whole
    // rectangle.
    return y0 <= along && along <= y1;
}

int TCustomBarSeries::PointIndexAt(int x, int y) {
    if (FirstVisibleIndex < 0 || LastVisibleIndex < 0) return -1;
    // The cap keeps the loop inside the list should the visible range reach past the last point.
    // Where bars overlap, the lowest index wins.
    const int last = std::min(LastVisibleIndex, PointCount() - 1);
    for (int i = FirstVisibleIndex; i <= last; ++i)
        if (BarHit(i, x, y)) return i;
    return -1;
}

// ---- legend ----------------------------------------------------------------------------------
void TCustomBarSeries::PrepareLegendCanvas(int index, TColor& backColor, TBrushStyle& brushStyle) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    chart->ChartCanvas().SelectPenWithColor(BarPen(), BarPenColor(index));
    const TColor brushColor = BarBrush().GetColor();
    // clDefault gives way to the chart's colour, as in SelectBarBrush, so the symbol's background
    // matches the bars.
    backColor = brushColor == clDefault ? chart->GetChartColor() : brushColor;
    brushStyle = BarBrush().GetStyle();
}

void TCustomBarSeries::DrawLegendSymbol(int index, const TRect& r) {
    ISeriesParentChart* chart = ParentChart();
    // The image goes onto the canvas brush before the base class draws the symbol, which can then
    // be filled with it.
    if (chart && BarBrush().HasImageGraphic())
        chart->ChartCanvas().Brush().SetBitmap(BarBrush().ImageIfAny()->GetGraphic());
    TChartSeries::DrawLegendSymbol(index, r);
}

}  // namespace qmx
