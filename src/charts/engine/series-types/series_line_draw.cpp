// Drawing of the line, point and area series: the shadow, emboss and
// outline passes, the walk over the visible points with its null
// treatments, 2D line pieces, 3D ribbons and stairs, area polygons down to
// the origin, the pointers on top, and the legend symbol.
#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "charts/canvas/panel.h"
#include "charts/engine/chart.h"
#include "charts/engine/series-types/bitmap_target_p.h"
#include "charts/engine/series_types.h"

namespace qmx {

namespace {

// What DarkenColor takes off each channel of faces seen from the side.
constexpr int kDarkAmount = 64;

TRect BoundsOf(std::initializer_list<TPoint> pts) { return CalcPolygonBounds({pts.begin(), pts.size()}); }

// Grows the rectangle by d on each side: {10, 10, 20, 20} with d 2 becomes {8, 8, 22, 22}. Blends
// use it to take in the width of the pen drawn along the edge.
TRect Inflated(TRect r, int d) {
    r.Left -= d;
    r.Top -= d;
    r.Right += d;
    r.Bottom += d;
    return r;
}

// A blend only when transparency > 0, always ended.
std::unique_ptr<TBlendGuard> BlendIf(TPlotCanvas& canvas, int transparency, const TRect& r) {
    // An empty pointer serves for opaque drawing: callers keep the result for the length of the
    // drawing, and destroying a null one does nothing.
    if (transparency <= 0) return nullptr;
    return std::make_unique<TBlendGuard>(canvas, r, transparency);
}

// Puts a value back when the scope ends, also when drawing fails.
template <class F>
class TRestorer {
public:
    explicit TRestorer(F f) : f_(std::move(f)) {}
    ~TRestorer() { f_(); }
    // Not copyable, since a copy would run the restoring function a second time.
    TRestorer(const TRestorer&) = delete;
    TRestorer& operator=(const TRestorer&) = delete;

private:
    F f_;
};

}  // namespace

// A colour stored with the point wins, even during a pass, so a stored clNone still reaches the
// callers that test for it. Next comes the pass colour, unless ColorEachPoint is on, and last the
// usual colour of the point.
TColor TCustomSeries::DrawPointColor(int index) const {
    const TColor stored = GetStoredPointColor(index);
    if (stored != clDefault) return stored;
    if (passColor_ != clNone && !GetColorEachPoint()) return passColor_;
    return PointColor(index);
}

// ---- the passes ----------------------------------------------------------------------------
void TCustomSeries::RunShadowPass(TPlotShadow& effect, int direction) {
    if (!effect.GetVisible() || effect.GetSize() == 0) return;
    TChartAxis* horiz = HorizAxisRef();
    TChartAxis* vert = VertAxisRef();
    // The direction is 1 for the shadow and -1 for the emboss: with a HorizSize of 3 the shadow
    // lies 3 pixels to the right and the emboss 3 to the left.
    const int dx = direction * effect.GetHorizSize(), dy = direction * effect.GetVertSize();
    // Moves the pixel range of the axes instead of the points, so positions computed from the axes
    // follow without further work. The axes are not the series' own, so the same shift with sign
    // -1 must undo it before anything else reads them.
    auto shift = [&](int sign) {
        if (horiz) {
            horiz->PixelStart += sign * dx;
            horiz->PixelEnd += sign * dx;
        }
        if (vert) {
            vert->PixelStart += sign * dy;
            vert->PixelEnd += sign * dy;
        }
    };
    const bool pointerVisible = pointer_->GetVisible();
    const TColor savedPass = passColor_;
    // Set up before the first change below, so a failure half way through the drawing still puts
    // back axes, pointer and pass colour.
    TRestorer restore([&] {
        shift(-1);
        pointer_->SetVisible(pointerVisible);
        passColor_ = savedPass;
    });
    passColor_ = effect.GetColor();
    // The walk below would otherwise draw the pointers in this pass as well; the effect is for the
    // line and the area.
    pointer_->SetVisible(false);
    shift(1);
    // Calls the inherited walk. The override in this class runs the passes itself and would
    // recurse without end.
    TCustomLineSeries::DrawVisiblePoints();
}

// Draws the series once in the outline's pen, wider than the line, before the series' own pass
// draws over the middle of it. What stays visible is a border on both sides of the line.
void TCustomSeries::RunOutlinePass() {
    if (!outLine_->GetVisible()) return;
    TChartPen savedLine, savedOutline;
    savedLine.Assign(LinePen());
    savedOutline.Assign(*outLine_);
    // A hidden line adds one pixel to the outline's width.
    const int lineWidth = savedLine.GetVisible() ? savedLine.GetWidth() : 1;
    const TColor savedPass = passColor_;
    {
        // Runs at the end of the inner block, so the line pen read after it is the series' own
        // again and not the outline's.
        TRestorer restore([&] {
            LinePen().Assign(savedLine);
            outLine_->Assign(savedOutline);
            passColor_ = savedPass;
        });
        passColor_ = outLine_->GetColor();
        LinePen().Assign(*outLine_);
        // The outline's width counts once for each side: an outline of 2 around a line of 3 gives
        // 2 * 2 + 3 = 7, which leaves 2 pixels on either side of the line.
        LinePen().SetWidth(outLine_->GetWidth() * 2 + lineWidth);
        TCustomLineSeries::DrawVisiblePoints();
    }
    // In 2D the series takes its line's colour, as the 2D pieces make it do;
    // a black (unset) line pen leaves it as it was.
    ISeriesParentChart* chart = ParentChart();
    if (chart && !chart->GetView3D() && LinePen().GetColor() != kColorBlack) SetSeriesColor(LinePen().GetColor());
}

// Paints the series from back to front: shadow, emboss, outline, then the series itself with its
// pointers. The cached positions, the covered pointers and the merging of columns serve the last
// of these walks and are dropped when the method leaves, also through an exception.
void TCustomSeries::DrawVisiblePoints() {
    ISeriesParentChart* chart = ParentChart();
    // Visual templates come from a part of the library this program does
    // not build: the series draws itself.
    HasVisualTemplate = false;
    // Taken once, ahead of the first pass, and emptied again on leaving.
    passOrder_ = DrawOrder();
    TRestorer forgetOrder([this] { passOrder_ = {}; });
    RunShadowPass(*shadow_, 1);
    RunShadowPass(*emboss_, -1);
    RunOutlinePass();
    // Starts the series' own pass from its element brush, whatever the passes before it left
    // selected on the canvas.
    if (chart) chart->ChartCanvas().SelectBrushColors(Brush(), Brush().GetBackColor(), Brush().GetColor());
    // Freed, not only emptied: a long series would keep a point's worth of
    // room for each of its points between paints.
    TRestorer forget([this] {
        std::vector<bool>().swap(coveredPointers_);
        std::vector<TPoint>().swap(screenPoints_);
        mergingLines_ = false;
        lineColumn_.Open = false;
    });
    // Must come after the passes. It fills screenPoints_, and ScreenPointOf would hand these
    // unshifted positions to a shadow or emboss pass, which relies on the shifted axes.
    coveredPointers_ = CoveredPointers();
    mergingLines_ = CanMergeLineColumns();
    TCustomLineSeries::DrawVisiblePoints();
    // Vertical pieces are held back until another piece or a pointer closes their column. Without
    // this call a column still open at the last point would be missing from the picture.
    FlushLineColumn();
    mergingLines_ = false;
    // Comes after the walk because smoothing may change the points, and the positions cached for
    // the walk belong to the points as they were.
    UpdateSmoothing();
}

// Pointers drawn again at one place: where points are denser than the
// pixels, most pointers are drawn where a later one of the same colour is
// drawn too. The later one paints the same pixels over whatever was drawn
// between them, so the earlier one changes nothing on the bitmap and is left
// out. That holds for an opaque pointer in copy mode, drawn flat with
// neither effects nor a per-point style, on a bitmap at one pixel a unit
// and on a metafile (the same shape at the same place, at whatever size it
// is played); a printer or a canvas of entities keeps every pointer.
bool TCustomSeries::RepeatedPointersCovered() const {
    ISeriesParentChart* chart = ParentChart();
    if (!chart || chart->GetView3D() || OnGetPointerStyle) return false;
    const TSeriesPointer& p = *pointer_;
    if (!p.GetVisible() || p.GetStyle() == psVisual || p.GetTransparency() != 0) return false;
    if (!p.Pen().GetVisible() || p.Pen().GetMode() != pmCopy) return false;
    for (const TPlotShadow* effect :
         {static_cast<const TPlotShadow*>(p.GetShadow()), static_cast<const TPlotShadow*>(p.GetEmboss())})
        if (effect && effect->GetVisible() && effect->GetSize() != 0) return false;
    return LeftOutPiecesLeaveThePicture(*chart);
}

// Whether leaving out a piece that later drawing covers gives the same picture on this canvas. It
// follows the chain from canvas to target to device, and a missing link answers false, so that
// everything is drawn. Both the covered pointers and the merged line columns depend on the answer.
bool LeftOutPiecesLeaveThePicture(const ISeriesParentChart& chart) {
    const auto* canvas = dynamic_cast<const TPlotCanvas3D*>(&chart.ChartCanvas());
    const TCanvas* target = canvas && !canvas->SupportsEntities ? canvas->ReferenceCanvas() : nullptr;
    ICanvasDevice* device = target ? target->Device() : nullptr;
    if (!device) return false;
    // A recording device has no bitmap to ask for, so it has to be accepted before the test for
    // one.
    if (device->RecordsDrawing()) return true;
    TDibView dib;
    if (!device->GetDib(dib)) return false;
    const TMapping& m = device->Mapping();
    // One unit must be one pixel. MM_TEXT maps that way by definition; in another mode equal
    // extents do, such as a window of 800 by 600 on a viewport of 800 by 600.
    return m.Mode == MM_TEXT || (m.WindowExt == m.ViewportExt);
}

// Per visible point, in index order from FirstVisibleIndex: whether its
// pointer is drawn again later at the same place in the same colour. Walks
// the points backwards in drawing order over a bit per pixel of the plot
// rectangle; a null point, a point off the rectangle or of another colour
// than the first one met is never covered and covers nothing.
std::vector<bool> TCustomSeries::CoveredPointers() {
    std::vector<bool> covered;
    // With one or two visible points there is nothing to gain. An empty result counts as no
    // pointer covered, and screenPoints_ stays empty, so ScreenPointOf computes the positions
    // itself.
    if (FirstVisibleIndex < 0 || LastVisibleIndex - FirstVisibleIndex < 2 || !RepeatedPointersCovered()) return covered;
    const TRect plot = ParentChart()->GetPlotRect();
    // Both edges count as pixels: Left 10 and Right 19 make 10 columns.
    const int w = plot.Right - plot.Left + 1, h = plot.Bottom - plot.Top + 1;
    if (w <= 0 || h <= 0) return covered;
    // Holds one entry per visible point, at index minus FirstVisibleIndex. The walk that follows
    // reads the same entries through ScreenPointOf, so they are filled for null points too.
    screenPoints_.resize(static_cast<size_t>(LastVisibleIndex - FirstVisibleIndex + 1));
    const TChartAxis* horiz = HorizAxisRef();
    const TChartAxis* vert = VertAxisRef();
    // Compares the exact type, since a descendant may override the position methods. Stacked
    // series are kept out because their positions also depend on the values of other series.
    if (horiz && vert && !IsStacked() &&
        (typeid(*this) == typeid(TLineSeries) || typeid(*this) == typeid(TPointSeries))) {
        // Where ScreenXOfPoint and ScreenYOfPoint are those of every series:
        // straight from the axes, without the two calls per point.
        const TChartValueList& xs = XValues();
        const TChartValueList& ys = YValues();
        for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i)
            screenPoints_[static_cast<size_t>(i - FirstVisibleIndex)] = {horiz->HorizPixelOf(xs.GetValueAt(i)),
                                                                         vert->VertPixelOf(ys.GetValueAt(i))};
    } else {
        for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i)
            screenPoints_[static_cast<size_t>(i - FirstVisibleIndex)] = {ScreenXOfPoint(i), ScreenYOfPoint(i)};
    }
    std::vector<bool> taken(static_cast<size_t>(w) * static_cast<size_t>(h));
    covered.assign(static_cast<size_t>(LastVisibleIndex - FirstVisibleIndex + 1), false);
    // Must choose the colour as DrawPoint does, or a pointer could be taken for covered by one of
    // another colour.
    const bool areaAhead = GetDrawArea() && !ValuesDrawnForward();
    TColor colour = clNone;
    // Runs against the drawing direction, and end lies one step beyond the first point drawn.
    // Points 5 to 9 drawn forward are visited from 9 down to 5, with end at 4.
    const int step = ValuesDrawnForward() ? -1 : 1;
    for (int i = LastDrawnIndex(), end = FirstDrawnIndex() + step; i != end; i += step) {
        if (IsNullPoint(i)) continue;
        const TColor pc = areaAhead ? DrawPointColor(i + 1) : DrawPointColor(i);
        if (pc == clNone) continue;
        if (colour == clNone) colour = pc;
        // One bit per pixel cannot tell colours apart, so the map serves a single colour. Points
        // of other colours are drawn in full.
        if (pc != colour) continue;
        const TPoint& point = screenPoints_[static_cast<size_t>(i - FirstVisibleIndex)];
        const int x = point.X - plot.Left, y = point.Y - plot.Top;
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        // Rows follow one another: with w 100 the point at x 3, y 2 has the bit 2 * 100 + 3 = 203.
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
        // The first point to reach a pixel in this backward walk is the last one drawn there, so
        // it keeps its pointer. If points 4, 7 and 9 share a pixel in a forward drawing, 9 takes
        // it and 7 and 4 are covered.
        if (taken[at]) covered[static_cast<size_t>(i - FirstVisibleIndex)] = true;
        else taken[at] = true;
    }
    return covered;
}

// Only a plain line series: the other types draw more around their points.
// The pieces must be single-pixel, opaque and flat, each colour's pixels the
// union of its pieces.
bool TCustomSeries::CanMergeLineColumns() const {
    ISeriesParentChart* chart = ParentChart();
    // The exact type is asked for, so descendants such as THorizLineSeries draw piece by piece.
    if (!MergeColumns || !chart || typeid(*this) != typeid(TLineSeries)) return false;
    if (chart->GetView3D() || !YIsMandatory() || !GetDrawLine() || GetDrawArea() || stairs_ || GetTransparency() != 0)
        return false;
    const TChartPen& pen = LinePen();
    if (!pen.GetVisible() || pen.GetSmallDots() || pen.GetStyle() != psSolid || pen.GetWidth() > 1 ||
        pen.GetMode() != pmCopy)
        return false;
    return LeftOutPiecesLeaveThePicture(*chart);
}

// Draws what the open column has collected as at most three strokes along one x, in place of one
// stroke per piece. Whoever draws something that must lie over the line, or changes the pen for
// another line, has to call it first.
void TCustomSeries::FlushLineColumn() {
    if (!lineColumn_.Open) return;
    // Closed before drawing, so a second call finds nothing left to draw.
    lineColumn_.Open = false;
    int rows[3];
    const int n = lineColumn_.Path(rows);
    // The piece that led into the column was already drawn by DrawLine2D, so an empty path leaves
    // nothing to add.
    if (n == 0) return;
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    // The pen is chosen again because the pieces were only recorded and the canvas may have been
    // given another pen or brush since.
    PrepareLinePen(canvas, lineColumnColor_);
    canvas.MoveTo(lineColumn_.X, lineColumn_.First);
    for (int k = 0; k < n; ++k) canvas.LineTo(lineColumn_.X, rows[k]);
}

void TCustomSeries::ScreenPointOf(int index, int& x, int& y) const {
    // The cache starts at the first visible point: with FirstVisibleIndex 5, index 7 is entry 2.
    // An index outside it, or an empty cache as in the shadow, emboss and outline passes, is
    // computed instead.
    const int k = index - FirstVisibleIndex;
    if (k >= 0 && k < static_cast<int>(screenPoints_.size())) {
        x = screenPoints_[static_cast<size_t>(k)].X;
        y = screenPoints_[static_cast<size_t>(k)].Y;
        return;
    }
    x = ScreenXOfPoint(index);
    y = ScreenYOfPoint(index);
}

bool TCustomSeries::PointerCovered(int index) const {
    const int k = index - FirstVisibleIndex;
    // An index outside the visible range, or an empty list, answers false, and the pointer is
    // drawn.
    return k >= 0 && k < static_cast<int>(coveredPointers_.size()) && coveredPointers_[static_cast<size_t>(k)];
}

// ---- one point -----------------------------------------------------------------------------
int TCustomSeries::InterpolatedY(int index, int prevX) const {
    // Finds where the line from the previous point to this one crosses the column prevX. Needs
    // index to be at least 1, which DrawPoint checks before it asks for a continuation.
    const int j = index - 1;
    const double x0 = XValues().GetValueAt(j), x1 = XValues().GetValueAt(index);
    const double d = x1 - x0;
    // Two points with the same x have no slope, and the division below would be by zero; the
    // previous point's position stands in.
    if (d == 0) return ScreenYOfPoint(j);
    const double x = ValueAtScreenX(prevX);
    const double y0 = YValues().GetValueAt(j), y1 = YValues().GetValueAt(index);
    const TChartAxis* axis = VertAxisRef();
    double v;
    // On a logarithmic axis the straight line on the screen is straight in the logarithms: half
    // way from 1 to 100 the value is 10. A value of 0 or less has no logarithm, and the result is
    // then 0. On a linear axis, from (0, 10) to (10, 30) at x 4, it is 10 + 4 * 20 / 10 = 18.
    if (axis && axis->GetLogarithmic())
        v = y0 > 0 && y1 > 0 ? std::exp(std::log(y0) + (std::log(y1) - std::log(y0)) * (x - x0) / d) : 0;
    else v = y0 + (x - x0) * (y1 - y0) / d;
    return ScreenYOfValue(v);
}

// The piece from outside the visible range to its first point.
void TCustomSeries::DrawContinuation(int index, int x, int y, TColor color) {
    ISeriesParentChart* chart = ParentChart();
    // An area starts from the hidden point itself, since its polygon needs that point's origin as
    // well as its position. A plain line starts at the edge of the plot rectangle.
    if (GetDrawArea()) {
        PrevX = ScreenXOfPoint(index - 1);
        PrevY = ScreenYOfPoint(index - 1);
        PrevOriginPos = OriginPosition(index - 1);
    } else {
        const TRect r = chart ? chart->GetPlotRect() : TRect{};
        const TChartAxis* other = YIsMandatory() ? HorizAxisRef() : VertAxisRef();
        // On an inverted axis the earlier points lie to the right, so the line enters from that
        // edge.
        PrevX = other && other->GetInverted() ? r.Right : r.Left;
        // Stairs keep the level of the previous point up to the step, so nothing needs
        // interpolating.
        PrevY = GetStairs() ? ScreenYOfPoint(index - 1) : InterpolatedY(index, PrevX);
    }
    // Pointers are off because the point this piece comes from is outside the visible range. A
    // null point there has no line leading out of it.
    if (!IsNullPoint(index - 1)) DrawPiece(index, x, y, color, false);
}

// Works out the point's position, colour and origin, draws the piece that leads to it from the
// previous one, and leaves its own values in the Prev fields for the next call. The points must
// therefore come in drawing order, beginning with the first, which also sets SlopeLimit.
void TCustomSeries::DrawPoint(int i) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->ChartCanvas();
    const TDrawOrder order = DrawOrder();
    const int first = order.First, last = order.Last;
    // Keeps an area piece in one colour for both drawing directions. The piece between points 4
    // and 5 is drawn at 5 when going forward and at 4 when going backward, and takes the colour of
    // 5 either way.
    TColor pc = GetDrawArea() && !order.Forward ? DrawPointColor(i + 1) : DrawPointColor(i);
    int x = 0, y = 0;
    ScreenPointOf(i, x, y);

    // A skipped null takes over the position of the point before it, so its own piece has no
    // length and the next point is joined straight across the gap. A null at the start has nothing
    // before it and borrows the position of the next point with a value, if there is one.
    if (GetTreatNulls() == tnSkip && IsNullPoint(i)) {
        if (i == first) {
            for (int j = i; j < PointCount(); ++j)
                if (!IsNullPoint(j)) {
                    x = ScreenXOfPoint(j);
                    y = ScreenYOfPoint(j);
                    break;
                }
        } else {
            x = PrevX;
            y = PrevY;
        }
    }
    // After a null that is not painted the line starts afresh: with the previous position set to
    // this point's, the piece has no length and DrawPiece leaves it out.
    if (PrevColor == clNone && GetTreatNulls() == tnDontPaint) {
        PrevX = x;
        PrevY = y;
    }
    OriginPos = OriginPosition(i);
    if (canvas.Pen().GetColor() != kColorBlack) canvas.Pen().SetColor(kColorBlack);
    if (canvas.Brush().GetColor() != pc) canvas.Brush().SetColor(pc);

    if (i == first) {
        if (dark3D_) {
            // Pixels the depth direction rises per pixel it goes sideways: a rise of 10 over a
            // width of 20 gives 0.5. Without a width, 1 avoids the division by zero. DrawRibbon3D
            // compares each piece with it.
            const int w = chart->GetSlotDepthPixels();
            SlopeLimit = w == 0 ? 1.0 : std::abs(static_cast<double>(chart->GetSlotDepthRise()) / w);
        }
        // Going forward, the piece from the hidden point on the left belongs to the first point
        // drawn.
        if (first == FirstVisibleIndex && i > 0) DrawContinuation(i, x, y, pc);
        // A pointer is otherwise drawn along with the following piece. A point that is first and
        // last at once has none, so it gets its pointer here.
        if (i == last && pointer_->GetVisible() && pc != clNone) DrawPointerAt(x, y, i, pc);
        // Closes the area at the end where the drawing begins; DrawArea closes the other end.
        if (GetDrawArea() && chart->GetView3D() && canvas.IsTrue3DCanvas())
            canvas.SidePlane(x, y, OriginPos, DepthStart(), DepthEnd());
    } else if (i == last) {
        DrawPiece(i, x, y, pc, true);
        // Going backward, the leftmost visible point comes last, so the piece from the hidden
        // point before it is due here.
        if (first == LastVisibleIndex && i > 0) DrawContinuation(i, x, y, pc);
    } else {
        DrawPiece(i, x, y, pc, true);
    }
    PrevX = x;
    PrevY = y;
    PrevOriginPos = OriginPos;
    PrevColor = pc;
}

// Draws what lies between the previous point and this one: in 3D the ribbon or stairs first, then
// the area's faces, or in 2D the line. The previous point's pointer follows, so that it lies over
// the ends of both lines meeting there.
void TCustomSeries::DrawPiece(int i, int x, int y, TColor pc, bool pointers) {
    ISeriesParentChart* chart = ParentChart();
    TCanvas3D& canvas = chart->ChartCanvas();
    const bool is3D = chart->GetView3D();
    // Two points at the same pixel have no piece between them, but the pointers below are still
    // drawn.
    if ((x != PrevX || y != PrevY) && (GetTreatNulls() == tnIgnore || pc != clNone)) {
        // Ignored nulls are joined like other points: in the series colour,
        // not in the null colour.
        TColor piece = pc == clNone ? DrawSeriesColor() : pc;
        if (is3D && (GetDrawArea() || GetDrawLine())) {
            const TColor k = colorEachLine_ || GetDrawArea() ? AreaColorFor(piece) : DrawSeriesColor();
            if (Brush().HasImageGraphic()) {
                chart->SetBrushCanvas(k, Brush(), clWhite);
            } else {
                if (canvas.Brush().GetColor() != k) canvas.Brush().SetColor(k);
                if (canvas.Brush().GetStyle() != GetLineBrush()) canvas.Brush().SetStyle(GetLineBrush());
            }
            canvas.SelectPenWithColor(LinePen(), LinePen().GetColor());
            if (stairs_) DrawStairs3D(x, y);
            else DrawRibbon3D(i, x, y);
        }
        if (GetDrawArea()) {
            const TColor fill = AreaColorFor(piece);
            canvas.Brush().SetColor(fill);
            const TChartPen& lines = *areaLinesPen_;
            canvas.SelectPenWithColor(lines,
                                      lines.GetColor() != clDefault && lines.GetVisible() ? lines.GetColor() : piece);
            DrawArea(i, x, y, fill);
        } else if (!is3D && GetDrawLine()) {
            // The line pen's colour and the series colour follow each other:
            // an unset (black) pen takes the series colour, another colour
            // becomes the series colour. The passes draw in their own colour.
            if (passColor_ == clNone) {
                if (LinePen().GetColor() == kColorBlack) {
                    LinePen().SetColor(GetSeriesColor());
                } else if (LinePen().GetColor() != GetSeriesColor()) {
                    // Both colours change, so the pointer of the last point, drawn below with pc,
                    // matches the line.
                    piece = pc = LinePen().GetColor();
                    SetSeriesColor(LinePen().GetColor());
                }
            }
            DrawLine2D(i, x, y, piece);
        }
    }
    if (!pointers || !pointer_->GetVisible()) return;
    const int prevIndex = PrevDrawnIndex(i);
    if (PrevColor != clNone) {
        // Tests the point whose pointer is drawn, which is the previous one in drawing order and
        // not i.
        if (!PointerCovered(prevIndex)) DrawPointerAt(PrevX, PrevY, prevIndex, PrevColor);
    } else if (GetTreatNulls() != tnDontPaint) {
        DrawPointerAt(PrevX, PrevY, prevIndex, pc);
    }
    // No further piece will bring this pointer. It needs no covering test, because CoveredPointers
    // starts its walk at this point and so cannot mark it.
    if (IsLastDrawn(i) && pc != clNone) DrawPointerAt(x, y, i, pc);
}

// ---- 2D line -------------------------------------------------------------------------------
void TCustomSeries::PrepareLinePen(TPlotCanvas& canvas, TColor color) {
    if (canvas.GetMonochrome()) color = clWhite;
    ISeriesParentChart* chart = ParentChart();
    // In 3D the line is a surface: the colour goes to the brush and the line pen keeps its own
    // colour for the edges. In 2D the colour goes to the pen and the brush is cleared.
    if (chart && chart->GetView3D()) {
        if (Brush().HasImageGraphic()) {
            canvas.SelectBrushColors(Brush(), color, color);
        } else {
            canvas.Brush().SetStyle(GetLineBrush());
            canvas.Brush().SetColor(color);
        }
        canvas.SelectPenWithColor(LinePen(), LinePen().GetColor());
    } else {
        canvas.Brush().SetStyle(bsClear);
        canvas.SelectPenWithColor(LinePen(), color);
    }
}

void TCustomSeries::DrawLine2D(int i, int x, int y, TColor pc) {
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    // With ColorEachPoint on and the pointers hidden, the line is what remains to show the points'
    // colours, so it takes them even when ColorEachLine is off.
    const bool ownColor = colorEachLine_ || (GetColorEachPoint() && !pointer_->GetVisible());
    const TColor color = ownColor ? pc : DrawSeriesColor();
    if (mergingLines_) {
        // A vertical piece on from where the open column's path ends, in its
        // colour, joins it; anything else closes it.
        if (lineColumn_.Open && x == PrevX && x == lineColumn_.X && PrevY == lineColumn_.Last &&
            color == lineColumnColor_) {
            lineColumn_.Add(y);
            return;
        }
        FlushLineColumn();
    }
    PrepareLinePen(canvas, color);
    auto blend = BlendIf(canvas, GetTransparency(), Inflated(BoundsOf({{PrevX, PrevY}, {x, y}}), LinePen().GetWidth()));
    canvas.MoveTo(PrevX, PrevY);
    // From (10, 50) to (30, 20) stairs turn at (30, 50), level first and then the step. Inverted
    // stairs turn at (10, 20), the step first.
    if (stairs_) {
        if (invertedStairs_) canvas.LineTo(PrevX, y);
        else canvas.LineTo(x, PrevY);
    }
    canvas.LineTo(x, y);
    if (mergingLines_) {
        // This piece is on the canvas already. The column opens at its end, so vertical pieces
        // that follow at the same x are recorded and not drawn at once.
        lineColumn_.Start(x, y);
        lineColumnColor_ = color;
    }
}

// ---- areas ---------------------------------------------------------------------------------
void TCustomSeries::DrawArea(int i, int x, int y, TColor fill) {
    ISeriesParentChart* chart = ParentChart();
    TCanvas3D& canvas = chart->ChartCanvas();
    const bool is3D = chart->GetView3D();
    const bool vertical = YIsMandatory();
    const int z0 = DepthStart(), z1 = DepthEnd();
    // The brush's second colour. Unset, it is the series colour; where an image would get two
    // equal colours it could not be seen, so white replaces one of them.
    TColor back = areaChartBrush_->GetColor();
    if (back == clDefault) back = DrawSeriesColor();
    if (areaChartBrush_->HasImageGraphic() && back == fill) back = clWhite;
    chart->SetBrushCanvas(fill, *areaChartBrush_, back);

    if (is3D) {
        const bool dontPaint = GetTreatNulls() == tnDontPaint;
        // The area needs a side wall where it ends: at the last point drawn, and beside a null
        // point that is left unpainted.
        const bool closes = IsLastDrawn(i) || (i + 1 < PointCount() && dontPaint && IsNullPoint(i + 1)) ||
            (i > 0 && dontPaint && IsNullPoint(i - 1));
        if (closes) {
            if (dark3D_) canvas.SetDarkerBrushColor(canvas.Brush().GetColor(), kDarkAmount);
            if (vertical) canvas.SidePlane(x, y, OriginPos, z0, z1);
            else canvas.HorizontalPlane(x, y, OriginPos, z0, z1);
            // The wall left its darker colour on the brush, and the front face needs the plain
            // fill again.
            if (dark3D_) chart->SetBrushCanvas(fill, *areaChartBrush_, back);
        }
    }

    const bool linePen = LinePen().GetVisible();
    if (!stairs_) {
        // The corners run from the previous origin over the two points to this point's origin. In
        // a horizontal series the origin is a position along x, so there the origin corners share
        // the points' y.
        TFourPoints face;
        if (vertical) face = {{{PrevX, PrevOriginPos}, {PrevX, PrevY}, {x, y}, {x, OriginPos}}};
        else face = {{{PrevOriginPos, PrevY}, {PrevX, PrevY}, {x, y}, {OriginPos, y}}};
        {
            TRect bounds = CalcPolygonBounds(face.P);
            // The blend works on the area as it appears on the screen, so in 3D the bounds have to
            // be projected first.
            if (is3D) bounds = canvas.ProjectRectBounds(bounds, z0);
            auto blend = BlendIf(canvas, GetTransparency(), bounds);
            if (!is3D) {
                canvas.Polygon(face.P);
            } else {
                // The face turned to the viewer is the one to draw: at a rotation of 30 that is
                // the front at z0, at 180 the back at z1. Without view options the rotation counts
                // as 0.
                const double rotation = canvas.View3DOptions() ? canvas.View3DOptions()->Rotation() : 0;
                canvas.PlaneAtDepthOfPoints(face, rotation <= 90 || rotation >= 270 ? z0 : z1);
            }
        }
        if (is3D && canvas.IsTrue3DCanvas()) canvas.PlaneAtDepthOfPoints(face, z1);
        if (linePen) {
            canvas.SelectPenWithColor(LinePen(), LinePen().GetColor());
            canvas.LineAtDepth(PrevX, PrevY, x, y, z0);
        }
        return;
    }

    TRect r;
    if (vertical) {
        // Ordinary stairs hold the previous level and origin up to x; inverted ones take the new
        // ones at once. From (10, 50) to (30, 20) with both origins at 100 the rectangle is {10,
        // 50, 31, 100}, or {10, 20, 31, 100} when inverted.
        const int step = invertedStairs_ ? y : PrevY;
        const int origin = invertedStairs_ ? OriginPos : PrevOriginPos;
        r = {PrevX, step, x + 1, origin};
    } else {
        const int step = invertedStairs_ ? x : PrevX;
        const int origin = invertedStairs_ ? OriginPos : PrevOriginPos;
        r = {origin, PrevY + 1, step + 1, y};
    }
    {
        auto blend = BlendIf(canvas, GetTransparency(), is3D ? canvas.ProjectRectBounds(r, z0) : r);
        if (!is3D) {
            canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
        } else {
            canvas.RectangleAtDepth(r, z0);
            if (canvas.IsTrue3DCanvas()) canvas.RectangleAtDepth(r, z1);
        }
    }
    if (!linePen) return;
    canvas.SelectPenWithColor(LinePen(), LinePen().GetColor());
    const int f = FirstDrawnIndex();
    if (vertical) {
        if (!invertedStairs_) {
            canvas.HorizontalLineAtDepth(PrevX, x, PrevY, z0);
            if (i < LastVisibleIndex) canvas.VerticalLineAtDepth(x, PrevY, y, z0);
            // Draws the previous step's edge again, since the rectangle just filled begins on it.
            // The test keeps i - 2 from falling before the first point drawn: with f 0, point 1
            // has no earlier step and point 2 reads point 0.
            if (i > f + 1) canvas.VerticalLineAtDepth(PrevX, PrevY, ScreenYOfPoint(i - 2), z0);
        } else {
            canvas.HorizontalLineAtDepth(PrevX, x, y, z0);
            if (i > FirstVisibleIndex + 1) canvas.VerticalLineAtDepth(PrevX, PrevY, y, z0);
        }
    } else {
        if (!invertedStairs_) {
            canvas.VerticalLineAtDepth(PrevX, PrevY, y, z0);
            if (i < LastVisibleIndex) canvas.HorizontalLineAtDepth(PrevX, x, y, z0);
            if (i > f + 1) canvas.HorizontalLineAtDepth(PrevX, ScreenXOfPoint(i - 2), PrevY, z0);
        } else {
            canvas.VerticalLineAtDepth(x, PrevY, y, z0);
            if (i > FirstVisibleIndex + 1) canvas.HorizontalLineAtDepth(PrevX, x, PrevY, z0);
        }
    }
}

// ---- 3D ribbons and stairs -----------------------------------------------------------------
void TCustomSeries::DrawRibbon3D(int i, int x, int y) {
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    const int z0 = DepthStart(), z1 = DepthEnd();
    const int penWidth = LinePen().GetWidth();
    const int transparency = GetTransparency();
    // A line with a height gets a front face hanging lineHeight_ below it, and at the last point a
    // side that closes it. Areas have their own front face and skip this.
    if (lineHeight_ != 0 && !GetDrawArea()) {
        const TPoint p0{x, y}, p1{PrevX, PrevY}, p2{PrevX, PrevY + lineHeight_}, p3{x, y + lineHeight_};
        {
            auto blend = BlendIf(canvas, transparency, Inflated(BoundsOf({p0, p1, p2, p3}), penWidth));
            canvas.PlaneXYZFloat(p0, p1, p2, p3, z0, z0);
        }
        if (IsLastDrawn(i)) {
            auto blend = BlendIf(canvas, transparency,
                                 Inflated(canvas.ProjectRectBounds(TRect{x, y, x + 1, y + lineHeight_}, z0), penWidth));
            canvas.SidePlane(x, y, y + lineHeight_, z0, z1);
        }
    }
    // A piece rising faster than the depth direction shows its underside.
    const TColor brushColor = canvas.Brush().GetColor();
    // From (0, 100) to (10, 90) the rise is 10 / 10 = 1; with a SlopeLimit of 0.5 the piece counts
    // as steep and is darkened, while ending at y 97 gives 0.3 and does not. A vertical piece is
    // left out, as it would divide by zero.
    const bool steep = dark3D_ && !canvas.IsTrue3DCanvas() && x != PrevX && SlopeLimit != 0 &&
        static_cast<double>(PrevY - y) / (x - PrevX) > SlopeLimit;
    TRestorer restore([&] {
        if (steep) canvas.Brush().SetColor(brushColor);
    });
    if (steep) canvas.SetDarkerBrushColor(brushColor, kDarkAmount);
    if (canvas.GetMonochrome()) canvas.Brush().SetColor(clWhite);
    std::unique_ptr<TBlendGuard> blend;
    if (transparency > 0) {
        // The ribbon's four corners are projected one by one, each moved out in depth by the pen's
        // width, so that the blend also takes in the edges.
        const TPoint a = canvas.ProjectToScreen(x, y, z0 - penWidth),
                     b = canvas.ProjectToScreen(PrevX, PrevY, z0 - penWidth);
        const TPoint c = canvas.ProjectToScreen(x, y, z1 + penWidth),
                     d = canvas.ProjectToScreen(PrevX, PrevY, z1 + penWidth);
        blend = BlendIf(canvas, transparency, BoundsOf({a, b, c, d}));
    }
    // Comes after the darkening above, so that the gradient starts from the colour the piece
    // really has.
    if (canvas.IsGradientActive())
        if (auto* g = dynamic_cast<TCustomPlotGradient*>(canvas.GetGradient()))
            g->SetStartColor(canvas.Brush().GetColor());
    canvas.PlaneBetweenDepths(TPoint{x, y}, TPoint{PrevX, PrevY}, z1, z0);
}

void TCustomSeries::DrawStairs3D(int x, int y) {
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    const int z0 = DepthStart(), z1 = DepthEnd();
    const TColor brushColor = canvas.Brush().GetColor();
    // Draws one face in a darker shade and puts the brush back at once, so the face drawn next has
    // the plain colour. It is used for the step, the face that runs along the value axis.
    auto darker = [&](auto draw) {
        if (dark3D_) canvas.SetDarkerBrushColor(brushColor, kDarkAmount);
        TRestorer restore([&] { canvas.Brush().SetColor(brushColor); });
        draw();
    };
    if (YIsMandatory()) {
        if (!invertedStairs_) {
            canvas.HorizontalPlane(PrevX, PrevY, x, z0, z1);
            darker([&] { canvas.SidePlane(x, y, PrevY, z0, z1); });
        } else {
            darker([&] { canvas.SidePlane(PrevX, PrevY, y, z0, z1); });
            canvas.HorizontalPlane(PrevX, y, x, z0, z1);
        }
    } else if (!invertedStairs_) {
        canvas.SidePlane(PrevX, PrevY, y, z0, z1);
        darker([&] { canvas.HorizontalPlane(PrevX, y, x, z0, z1); });
    } else {
        darker([&] { canvas.HorizontalPlane(x, y, PrevX, z0, z1); });
        canvas.SidePlane(x, PrevY, y, z0, z1);
    }
}

// ---- pointers ------------------------------------------------------------------------------
void TCustomSeries::DrawPointerAt(int x, int y, int index, TColor color) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    // The line drawn so far lies under the pointer.
    if (mergingLines_) FlushLineColumn();
    TCanvas3D& canvas = chart->ChartCanvas();
    pointer_->PrepareCanvas(canvas, color);
    const TSeriesPointerStyle style = PointerStyleFor(index);
    // The event may have changed the pointer.
    if (OnGetPointerStyle) pointer_->PrepareCanvas(canvas, color);
    TEntityScope group(canvas, "SeriesPointer", nullptr, canvas.SupportsEntities);
    // A psVisual pointer is drawn by the point's visual object, if any.
    if (style == psVisual) {
        if (TSeriesPointVisual* visual = Visuals().GetItem(index)) {
            // The pointer's sizes reach out from the centre to each side: x 50 with a size of 4
            // spans 46 to 54.
            const int h = pointer_->GetHorizSize(), v = pointer_->GetVertSize();
            const TCustomPlotPanel* panel = chart->ChartPanel();
            visual->SetBlockFromRect(TRect{x - h, y - v, x + h, y + v}, panel ? panel->GetHeight() : 0,
                                     pointer_->BackDepth(), pointer_->FrontDepth());
            visual->Draw(canvas, Pen(), Brush(), GetTransparency(), color);
        }
        return;
    }
    pointer_->DrawShape(canvas, chart->GetView3D(), x, y, pointer_->GetHorizSize(), pointer_->GetVertSize(), style,
                        color);
}

void TCustomSeries::DrawPointAgainstAxis(int index, int size, const TChartAxis& axis, double value0, double value1) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->ChartCanvas();
    int x = ScreenXOfPoint(index), y = ScreenYOfPoint(index);
    const bool horizontal = axis.GetHorizontal();
    const bool horizInverted = HorizAxisRef() && HorizAxisRef()->GetInverted();
    const bool vertInverted = VertAxisRef() && VertAxisRef()->GetInverted();
    // Half the size, signed so that it leads toward larger values on the screen. Pixels count
    // downward, so on a plain vertical axis a size of 20 gives -10, which is up; inverting the
    // axis turns the sign round.
    int h = size / 2;
    if (!((horizontal || vertInverted) && !(horizontal && horizInverted))) h = -h;
    if (horizontal) x = ScreenXOfValue(value1) + h;
    else y = ScreenYOfValue(value1) + h;
    // From here on index means the previous point, whose value is compared and whose pointer is
    // drawn. Before the first point it is -1, and the value counts as 0.
    --index;
    const double v = index >= 0 ? (horizontal ? XValues().GetValueAt(index) : YValues().GetValueAt(index)) : 0;
    const double lo = std::min(value0, value1), hi = std::max(value0, value1);
    // Must precede the choice of pen below, because flushing selects the line's own pen.
    if (mergingLines_) FlushLineColumn();
    // When the previous value lies between the two given values the connecting line is drawn with
    // a clear pen and so does not show.
    if (v >= lo && v <= hi) canvas.Pen().SetStyle(psClear);
    else canvas.SelectPen(Pen());
    canvas.Line(PrevX, PrevY, x, y);
    if (pointer_->GetVisible()) {
        if (PrevColor != clNone) DrawPointerAt(PrevX, PrevY, index, PrevColor);
        else if (GetTreatNulls() != tnDontPaint) DrawPointerAt(PrevX, PrevY, index, Brush().GetColor());
    }
    PrevX = x;
    PrevY = y;
}

// ---- legend symbol -------------------------------------------------------------------------
void TCustomSeries::DrawLegendLine(const TRect& r, TColor color) {
    ISeriesParentChart* chart = ParentChart();
    TCanvas3D& canvas = chart->ChartCanvas();
    // A symbol pen set by the chart stays in force; otherwise the line pen is used, and a black
    // one counts as unset and takes the item's colour.
    if (chart->GetLegendSymbolPen() == nullptr)
        PrepareLinePen(canvas, LinePen().GetColor() == kColorBlack ? color : LinePen().GetColor());
    if (chart->GetView3D()) canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    else canvas.HorizontalLine(r.Left, r.Right, (r.Top + r.Bottom) / 2);
}

void TCustomSeries::DrawLegendSymbol(int index, const TRect& r) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    // An index of -1 stands for the series as a whole rather than one of its points.
    TColor color = index == -1 ? GetSeriesColor() : LegendItemColor(index);
    if (!pointer_->GetVisible()) {
        if (!GetDrawLine() || GetDrawArea()) TCustomLineSeries::DrawLegendSymbol(index, r);
        else DrawLegendLine(r, color);
        return;
    }
    if (GetDrawLine()) {
        // The line is always the horizontal one under the pointer.
        TCanvas3D& canvas = chart->ChartCanvas();
        if (chart->GetLegendSymbolPen() == nullptr)
            PrepareLinePen(canvas, LinePen().GetColor() == kColorBlack ? color : LinePen().GetColor());
        canvas.HorizontalLine(r.Left, r.Right, (r.Top + r.Bottom) / 2);
    }
    TSeriesPointerStyle style = pointer_->GetStyle();
    // The event is asked for a real point only. It may recolour the pointer, so the colour is read
    // back from the pointer's brush afterwards.
    if (OnGetPointerStyle && index != -1) {
        style = PointerStyleFor(index);
        color = pointer_->Brush().GetColor();
    }
    // A visual pointer has no legend shape here; the line, if the series draws one, is already in
    // place.
    if (style == psVisual) return;
    TCanvas3D& canvas = chart->ChartCanvas();
    pointer_->PrepareCanvas(canvas, color);
    bool lineShown;
    if (const TChartPen* symbolPen = chart->GetLegendSymbolPen()) {
        canvas.SelectPenWithColor(*symbolPen, symbolPen->GetColor());
        lineShown = symbolPen->GetVisible();
    } else {
        lineShown = LinePen().GetVisible();
    }
    pointer_->DrawLegendShape(canvas, r, lineShown, style, color);
}

// Puts the area's image brush on the canvas before the inherited method draws the symbol, so that
// the legend shows the same image as the area. Other area brushes go straight to the inherited
// drawing.
void TAreaSeries::DrawLegendSymbol(int index, const TRect& r) {
    ISeriesParentChart* chart = ParentChart();
    if (chart && AreaChartBrush().HasImageGraphic()) {
        TCanvas3D& canvas = chart->ChartCanvas();
        TColor fill = AreaChartBrush().GetColor();
        if (fill == clDefault) fill = LegendItemColor(index);
        // Reads the colour the canvas brush holds on entry, so it has to come before the brush is
        // selected anew.
        TColor back = AreaColorFor(canvas.Brush().GetColor());
        if (back == fill) back = clWhite;
        canvas.SelectBrushColors(AreaChartBrush(), fill, back);
    }
    TCustomSeries::DrawLegendSymbol(index, r);
}

}  // namespace qmx
